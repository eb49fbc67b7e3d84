#pragma once

// A shown main window with its own settings files, the error display caught, and a way to a
// paused disc; shared by the window tests.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "errorreport.h"
#include "formstillmark.h"
#include "imageview.h"
#include "ui_formstillmark.h"
#include "windowtesting.h"

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = makeWindow();
        m_window->Settings.FirstStart = false;
        m_window->Settings.Path = m_dir.path() + "/shots/";
        m_window->show();
        m_previousDisplay = ErrorReport::setDisplay(
            [this](const QString &what, const QString &detail) { m_errors << what + " | " + detail; });
    }
    void TearDown() override { ErrorReport::setDisplay(m_previousDisplay); }

    std::unique_ptr<TForm_Stillmark> makeWindow()
    {
        return std::make_unique<TForm_Stillmark>(
            SettingsStore(m_dir.path() + "/user.conf", m_dir.path() + "/machine.conf", m_dir.path() + "/Pictures"));
    }
    static QString disc(const char *name) { return QStringLiteral(STILLMARK_DISC_DIR "/") + name; }
    Ui::TForm_Stillmark &ui() { return *m_window->ui(); }
    QStringList shots() { return QDir(m_dir.path() + "/shots").entryList(QDir::Files, QDir::Name); }

    /// A paused pal disc with its frame on screen; returns that frame's code.
    std::optional<FrameCode> pausedOnAFrame()
    {
        m_window->OpenDisc(disc("pal"));
        if (!waitUntil([this] { return codeOf(ui().ImageEnView1->videoFrame()).has_value(); }))
            return std::nullopt;
        pumpFor(300);
        m_window->ButtonPlayPauseClick();
        pumpFor(100);
        return codeOf(ui().ImageEnView1->videoFrame());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TForm_Stillmark> m_window;
    QStringList m_errors;
    ErrorReport::Display m_previousDisplay;
};
