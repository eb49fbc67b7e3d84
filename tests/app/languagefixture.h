#pragma once

// Windows started in a language from a folder of their own that holds copies of the shipped
// language files; refused entries are caught instead of shown. Shared by the language tests.
#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "application.h"
#include "formstillmark.h"

class LanguageFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = m_dir.path() + "/languages/";
        QDir().mkpath(m_folder);
        for (const char *shipped : { "English", "German", "Russian", "Arabic" }) {
            const QString name = QString::fromLatin1(shipped) + ".lng";
            ASSERT_TRUE(QFile::copy(TForm_Stillmark::programFolder() + name, m_folder + name)) << shipped;
        }
        TForm_Stillmark::setLanguageFolder(m_folder);
        m_previousDisplay = Application::setErrorDisplay([this](const QString &message) { m_errors << message; });
    }

    void TearDown() override
    {
        Application::setErrorDisplay(m_previousDisplay);
        TForm_Stillmark::setLanguageFolder(QString());
    }

    /// A window whose stored settings name `language`, past its first start.
    std::unique_ptr<TForm_Stillmark> start(const QString &language)
    {
        QSettings user(m_dir.path() + "/user.conf", QSettings::IniFormat);
        user.setValue("Options/Language", language);
        user.setValue("Options/FirstStart", "0");
        user.sync();
        return std::make_unique<TForm_Stillmark>(
            SettingsStore(m_dir.path() + "/user.conf", m_dir.path() + "/machine.conf", m_dir.path() + "/Pictures"));
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QStringList m_errors;
    Application::ErrorDisplay m_previousDisplay;
};
