/*
 * Turns two kinds of interruption into ordinary UI work. An exception that leaves an event handler
 * is caught in notify and passed to showException. SIGTERM becomes one byte in a socket pair,
 * which a notifier picks up in the event loop to close the windows. The title and error display
 * are file-level state without locking.
 */
#include "application.h"

#include <csignal>
#include <exception>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

#include <QMessageBox>
#include <QSocketNotifier>
#include <QWidget>

namespace
{
QString g_title;
Application::ErrorDisplay g_errorDisplay;
int g_signalPipe[2] = { -1, -1 };

void handleTerminate(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the UI thread reads the pipe.
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

QString Application::title()
{
    return g_title;
}

void Application::setTitle(const QString &title)
{
    g_title = title;
    // An explicitly empty display name keeps Qt from appending one to the window titles.
    QApplication::setApplicationDisplayName(QString());
}

Application::ErrorDisplay Application::setErrorDisplay(ErrorDisplay display)
{
    return std::exchange(g_errorDisplay, std::move(display));
}

void Application::showException(const QString &message)
{
    if (g_errorDisplay) {
        g_errorDisplay(message);
        return;
    }
    QMessageBox::critical(
        QApplication::activeWindow(), g_title.isEmpty() ? QStringLiteral("Stillmark") : g_title, message);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showException(QString::fromUtf8(e.what()));
    } catch (...) {
        showException(QString());
    }
    return false;
}

void Application::closeWindowsOnTerminate()
{
    // The pair must exist before the handler is installed, because the handler writes to it; on
    // failure SIGTERM keeps its previous effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Application::onTerminateSignal);
    struct sigaction action = {};
    action.sa_handler = handleTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void Application::onTerminateSignal()
{
    char byte = 0;
    // Takes the byte out, or the notifier would keep firing for data still waiting.
    [[maybe_unused]] const auto got = ::read(g_signalPipe[0], &byte, 1);
    // Closing the windows runs their close handlers, which write the settings.
    closeAllWindows();
    quit();
}
