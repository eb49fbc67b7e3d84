/*
 * Checks where the program looks for its data files and which folder is chosen for a given file.
 * The first test pins the order and the shape of the folder list for the running executable. The
 * second builds a pair of temporary folders for each case and passes them, in order of preference,
 * to the search together with a test for the wanted file.
 */
#include <utility>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "datafolders.h"

namespace
{

// What the help dialog asks of a folder.
bool holdsFile(const QString &folder, const QString &name)
{
    // isFile() is false for a missing path and also for a directory of that name, so neither
    // counts as a hit.
    return QFileInfo(QDir(folder).filePath(name)).isFile();
}

TEST(DataFoldersTest, TheExecutablesFolderComesFirstThenTheDataFolderBesideItsBinThenTheConfiguredOne)
{
    const QStringList folders = dataFolders();
    const QString program = QCoreApplication::applicationDirPath();
    // The last two are one folder when the program runs from where it was configured to install.
    ASSERT_EQ(folders.size(), 3);
    // Paths are compared as std::string so that a failure prints them readably.
    EXPECT_EQ(folders[0].toStdString(), program.toStdString());
    // A package unpacked under another prefix still finds its data.
    EXPECT_EQ(folders[1].toStdString(), QDir::cleanPath(program + QStringLiteral("/../share/stillmark")).toStdString());
    EXPECT_TRUE(QDir::isAbsolutePath(folders[2])) << folders[2].toStdString();
    EXPECT_TRUE(folders[2].endsWith(QStringLiteral("/stillmark"))) << folders[2].toStdString();
}

TEST(DataFoldersTest, ThePreferredFolderThatHoldsTheFileWinsAndTheFirstStandsInForNone)
{
    struct Case
    {
        const char *what;
        bool besideProgram;
        bool installed;
        // When this is false the second folder is not created at all, so the search has to cope
        // with a path that does not exist.
        bool installedFolderExists;
        const char *expected;
    };
    const Case cases[] = {
        { "in both", true, true, true, "bin" },
        { "beside the program only", true, false, true, "bin" },
        { "installed only", false, true, true, "share" },
        { "nowhere", false, false, true, "bin" },
        { "no installed folder at all", false, false, false, "bin" },
    };
    const QString name = QStringLiteral("German.lng");
    for (const Case &c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString share = root.filePath(QStringLiteral("share"));
        ASSERT_TRUE(QDir().mkpath(bin));
        if (c.installedFolderExists) {
            ASSERT_TRUE(QDir().mkpath(share));
        }
        for (const auto &[folder, present] : { std::pair { bin, c.besideProgram }, std::pair { share, c.installed } }) {
            // Opening for writing is what creates the file. It stays empty, since only its
            // presence matters.
            QFile file(QDir(folder).filePath(name));
            if (present) {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.what;
            }
        }
        const QString found
            = dataFolderWith([&name](const QString &folder) { return holdsFile(folder, name); }, { bin, share });
        // With the file in neither folder the expected answer is still "bin", the first in the
        // list, rather than an empty string.
        EXPECT_EQ(found.toStdString(), root.filePath(QString::fromLatin1(c.expected)).toStdString()) << c.what;
    }
}

}
