#pragma once

#include <QApplication>

// Widget tests need one application object for the whole test binary.
inline QApplication &testApplication()
{
    static int argc = 1;
    static char name[] = "app_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
