#pragma once

#include <functional>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "framecode.h"

/// Pumps events until the condition holds; false after the timeout.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void pumpFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

/// The frame code burned into a picture of the generated discs.
inline std::optional<FrameCode> codeOf(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return decodeFrameCode(
        rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()), PixelLayout::Bgra32);
}

/// Runs `act` on every modal dialog that opens while this lives (a dialog's exec blocks the
/// test, so the test's answer must come from a timer).
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(QWidget *dialog)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++m_count;
            m_act(dialog);
            m_last = nullptr;
        });
        m_timer.start(20);
    }
    int count() const { return m_count; }

    /// Types `path` into a file dialog: its folder first, then the bare name, as a user does
    /// (a full path of a file that does not exist yet is not taken as the name).
    static void typeFileName(QFileDialog *dialog, const QString &path)
    {
        const QFileInfo info(path);
        dialog->setDirectory(info.absolutePath());
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(info.fileName());
    }

private:
    std::function<void(QWidget *)> m_act;
    QTimer m_timer;
    QWidget *m_last = nullptr;
    int m_count = 0;
};
