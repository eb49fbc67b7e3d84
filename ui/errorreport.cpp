/*
 * Reports a failure through a replaceable callback, or through a warning box while none is set.
 * Both show overloads end in the first one, which reads the callback from the function-local
 * static that setDisplay swaps.
 */
#include "errorreport.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace
{
ErrorReport::Display &display()
{
    static ErrorReport::Display current;
    return current;
}
}

namespace ErrorReport
{
void show(QWidget *parent, const QString &what, const QString &detail)
{
    if (display()) {
        display()(what, detail);
        return;
    }
    const QString title
        = parent && parent->window() ? parent->window()->windowTitle() : QApplication::applicationName();
    QMessageBox::warning(parent, title, detail.isEmpty() ? what : what + QStringLiteral("\n\n") + detail);
}

void show(QWidget *parent, const QString &what, const std::exception &error)
{
    show(parent, what, QString::fromUtf8(error.what()));
}

Display setDisplay(Display replacement)
{
    // Moving leaves the old std::function in an unspecified state, so the next line must assign
    // it.
    Display previous = std::move(display());
    display() = std::move(replacement);
    return previous;
}
}
