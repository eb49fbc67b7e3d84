/*
 * Puts obstacles in the way of saving a picture and checks that the error names the path and the
 * reason, and that the folder still holds just what it held before. The fixture's expectFailure
 * does the saving and reads the message; the tests that call it set up the obstacle first and look
 * at the folder afterwards. The full-disk case hands writeAll a descriptor directly instead. The
 * Save tests cover writes that succeed: replacement of an old file, permissions and symbolic
 * links.
 */
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "atomicfile.h"
#include "errors.h"
#include "imageformats.h"
#include "testpictures.h"
#include "toolrun.h"

namespace stillmark
{
namespace
{
const std::vector<uint8_t> oldContent = { 'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e' };

class SaveFailure : public ::testing::Test
{
protected:
    // Expects writeImage to fail with a message naming the path and the reason.
    void expectFailure(
        const std::string &path, const std::string &reason, const RgbImage &picture = test::naturalPicture(21, 13))
    {
        try {
            writeImage(picture, path);
            // ADD_FAILURE records the failure without leaving the function, so the caller's checks
            // of the folder still run.
            ADD_FAILURE() << "writing " << path << " succeeded";
        } catch (const Exception &error) {
            EXPECT_NE(error.message().find("\"" + path + "\""), std::string::npos) << error.message();
            EXPECT_NE(error.message().find(reason), std::string::npos) << error.message();
        }
    }

    // GoogleTest builds a new fixture object for each test, so no test sees another's files.
    test::TempFolder m_folder;
};

TEST_F(SaveFailure, ReportsAMissingFolder)
{
    expectFailure(m_folder.file("no such folder/frame.png"), std::strerror(ENOENT));
    EXPECT_TRUE(m_folder.entries().empty());
}

TEST_F(SaveFailure, ReportsAFileStandingWhereTheFolderShouldBe)
{
    test::writeFile(m_folder.file("plain"), oldContent);
    expectFailure(m_folder.file("plain/frame.png"), std::strerror(ENOTDIR));
    EXPECT_EQ(m_folder.entries(), std::vector<std::string> { "plain" });
}

TEST_F(SaveFailure, ReportsANameTheFileSystemRejectsAndLeavesNoTemporaryFile)
{
    // With its extension the name is 304 bytes long, past the 255 that common Linux file systems
    // allow.
    const std::string name = std::string(300, 'x') + ".jpg";
    expectFailure(m_folder.file(name), std::strerror(ENAMETOOLONG));
    EXPECT_TRUE(m_folder.entries().empty());
}

TEST_F(SaveFailure, ReportsAFolderInTheWayAndLeavesNoTemporaryFile)
{
    std::filesystem::create_directory(m_folder.file("frame.png"));
    expectFailure(m_folder.file("frame.png"), std::strerror(EISDIR));
    EXPECT_EQ(m_folder.entries(), std::vector<std::string> { "frame.png" });
}

TEST_F(SaveFailure, KeepsTheOldFileWhenTheFolderIsReadOnly)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const std::string path = m_folder.file("frame.tga");
    test::writeFile(path, oldContent);
    // A folder without write permission accepts no new or renamed entries, though the old file
    // itself could still be overwritten. Expecting EACCES thus also shows that saving does not
    // write into the old file directly. The execute bit stays, as looking up the path needs it.
    std::filesystem::permissions(
        m_folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    expectFailure(path, std::strerror(EACCES));
    // Write permission has to come back before anything in the folder can be removed again.
    std::filesystem::permissions(m_folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(test::readFile(path), oldContent);
    EXPECT_EQ(m_folder.entries(), std::vector<std::string> { "frame.tga" });
}

TEST_F(SaveFailure, KeepsTheOldFileWhenThePictureCannotBeEncoded)
{
    const std::string path = m_folder.file("frame.pcx");
    test::writeFile(path, oldContent);
    // PCX keeps its dimensions in 16-bit fields, so 70000 columns do not fit. The buffer has the
    // full 70000 * 3 bytes, leaving the width as the reason for refusal.
    expectFailure(path, "PCX", RgbImage { 70000, 1, std::vector<uint8_t>(70000 * 3) });
    expectFailure(path, "empty", RgbImage {});
    EXPECT_EQ(test::readFile(path), oldContent);
    EXPECT_EQ(m_folder.entries(), std::vector<std::string> { "frame.pcx" });
}

TEST_F(SaveFailure, ReportsAFullDiskWithThePath)
{
    // Linux answers every write to this device with ENOSPC. The path passed to writeAll below only
    // has to turn up in the message.
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    const std::vector<uint8_t> bytes(100000, 7);
    try {
        writeAll(fd, bytes, "/pics/frame.png");
        ADD_FAILURE() << "writing to a full disk succeeded";
    } catch (const RuntimeError &error) {
        EXPECT_EQ(error.message(), std::string("Cannot save \"/pics/frame.png\": ") + std::strerror(ENOSPC));
    }
    close(fd);
}

TEST(Save, ReplacesAnExistingFileAndLeavesNothingElseBehind)
{
    test::TempFolder folder;
    const std::string path = folder.file("frame.bmp");
    test::writeFile(path, oldContent);
    const RgbImage picture = test::naturalPicture(21, 13);
    writeImage(picture, path);
    EXPECT_EQ(test::readFile(path), encodeImage(picture, *formatForExtension("bmp")));
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "frame.bmp" });
}

TEST(Save, CreatesTheFileWithThePermissionsTheUmaskAllows)
{
    test::TempFolder folder;
    // The umask belongs to the whole process, so it is put back right after the write, before any
    // assertion can leave the test.
    const mode_t previous = umask(027);
    writeImage(test::naturalPicture(5, 5), folder.file("frame.gif"));
    umask(previous);
    struct stat info
    {
    };
    ASSERT_EQ(stat(folder.file("frame.gif").c_str(), &info), 0);
    // 0666 without the bits of 027 is 0640. A file left with the 0600 that mkstemp gives would
    // fail here.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(Save, WritesThroughASymbolicLinkAndKeepsTheLink)
{
    test::TempFolder folder;
    std::filesystem::create_directory(folder.file("real"));
    test::writeFile(folder.file("real/frame.ppm"), oldContent);
    // A relative target is resolved from the link's own folder, not from the working directory.
    std::filesystem::create_symlink("real/frame.ppm", folder.file("link.ppm"));
    writeImage(test::naturalPicture(4, 3), folder.file("link.ppm"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.ppm")));
    const std::vector<uint8_t> written = test::readFile(folder.file("real/frame.ppm"));
    EXPECT_EQ(std::string(written.begin(), written.begin() + 2), "P6");
    // The -A option lists hidden names too, so a temporary file left beside the link's target
    // would show.
    EXPECT_EQ(test::runTool("ls -A " + test::quoted(folder.file("real"))).output, "frame.ppm\n");
}
}
}
