#pragma once

#include <functional>

#include <QApplication>

/// The application object: keeps the application title and shows any exception that escapes
/// an event handler in a message box, after which the program goes on.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    static QString title();
    static void setTitle(const QString &title);

    bool notify(QObject *receiver, QEvent *event) override;

    /// The error display used for escaped exceptions and for start-up failures.
    static void showException(const QString &message);

    using ErrorDisplay = std::function<void(const QString &message)>;
    /// Replaces the message box of showException (an empty function brings it back), so that
    /// tests can watch errors; returns the display it replaces.
    static ErrorDisplay setErrorDisplay(ErrorDisplay display);

    /// Makes SIGTERM (logout, kill) close the main windows the normal way.
    void closeWindowsOnTerminate();

private:
    void onTerminateSignal();
};
