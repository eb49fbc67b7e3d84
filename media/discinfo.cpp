#include "discinfo.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include <dvdread/dvd_reader.h>

#include "dvdlogging.h"
#include "ifocheck.h"
#include "ifotitles.h"
#include "medialog.h"

namespace stillmark::media
{

namespace
{

struct ReaderCloser
{
    void operator()(dvd_reader_t *reader) const { DVDClose(reader); }
};

struct FileCloser
{
    void operator()(dvd_file_t *file) const { DVDCloseFile(file); }
};

/// Navigation files are small (a long film's are under a megabyte); a larger size is damage.
constexpr ssize_t IfoBlockLimit = 8192;

/// The bytes of a navigation file as they lie on the disc; libdvdread only finds and reads
/// the file here, it parses nothing.
std::optional<std::vector<uint8_t>> readIfoBytes(dvd_reader_t *reader, int titleSet, bool backup)
{
    std::unique_ptr<dvd_file_t, FileCloser> file(
        DVDOpenFile(reader, titleSet, backup ? DVD_READ_INFO_BACKUP_FILE : DVD_READ_INFO_FILE));
    if (!file)
        return std::nullopt;
    const ssize_t blocks = std::min(DVDFileSize(file.get()), IfoBlockLimit);
    if (blocks <= 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(size_t(blocks) * DVD_VIDEO_LB_LEN);
    const ssize_t read = DVDReadBytes(file.get(), bytes.data(), bytes.size());
    if (read < 0)
        return std::nullopt;
    bytes.resize(size_t(read));
    return bytes;
}

std::string volumeLabel(dvd_reader_t *reader)
{
    char label[33] = {};
    // Every DVD-Video carries UDF; only a disc mastered without it names itself in ISO 9660.
    if (DVDUDFVolumeInfo(reader, label, sizeof label, nullptr, 0) != 0 || label[0] == '\0') {
        label[0] = '\0';
        if (DVDISOVolumeInfo(reader, label, sizeof label, nullptr, 0) != 0)
            return {};
    }
    std::string text(label);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

int TitleInfo::chapterAt(int64_t frame) const
{
    const auto after = std::upper_bound(chapterStarts.begin(), chapterStarts.end(), frame);
    return std::max(1, int(after - chapterStarts.begin()));
}

std::optional<DiscInfo> ReadDiscInfo(const std::string &path, std::string *error, bool *damaged)
{
    if (damaged)
        *damaged = false;
    auto fail = [&](const std::string &reason) -> std::optional<DiscInfo> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    try {
        std::error_code ec;
        if (path.empty() || !std::filesystem::exists(path, ec))
            return fail("the path does not exist");
        std::unique_ptr<dvd_reader_t, ReaderCloser> reader(DVDOpen2(nullptr, dvdReadLogger(), path.c_str()));
        if (!reader)
            return fail("libdvdread cannot open the path");
        // Each navigation file is read once: the check takes its bytes, and the titles are
        // read from the same bytes.
        std::map<std::pair<int, bool>, std::vector<uint8_t>> files;
        const NavigationCheck check = checkNavigation([&](int titleSet, bool backup) {
            auto bytes = readIfoBytes(reader.get(), titleSet, backup);
            if (bytes)
                files[{ titleSet, backup }] = *bytes;
            return bytes;
        });
        // Without any navigation file this is no DVD-Video; with a damaged one it is a damaged one.
        if (!files.contains({ 0, false }) && !files.contains({ 0, true }))
            return fail("no readable VIDEO_TS.IFO");
        if (!check.discSound()) {
            if (damaged)
                *damaged = true;
            return fail("damaged navigation data: " + check.discProblem);
        }
        // The library reads a title set's backup only when its main file is missing or unreadable.
        auto titleSetFile = [&](int titleSet) -> const std::vector<uint8_t> * {
            for (bool backup : { false, true }) {
                if (const auto found = files.find({ titleSet, backup }); found != files.end())
                    return &found->second;
            }
            return nullptr;
        };

        DiscInfo info;
        info.path = path;
        info.volumeLabel = volumeLabel(reader.get());
        for (size_t i = 0; i < check.titles.size(); ++i) {
            const TitleEntry &entry = check.titles[i];
            TitleInfo title;
            title.number = int(i + 1);
            if (const auto found = check.titleProblems.find(title.number); found != check.titleProblems.end()) {
                title.damage = found->second;
            } else if (const std::vector<uint8_t> *file = titleSetFile(entry.titleSet);
                       !file || !readTitle(*file, entry, title)) {
                title = TitleInfo {};
                title.number = int(i + 1);
                title.damage = "the title's chapters cannot be read";
            }
            if (title.damaged())
                mediaLog(LogLevel::Warning,
                    "title " + std::to_string(title.number) + " of '" + path + "' is damaged: " + title.damage);
            info.titles.push_back(std::move(title));
        }
        // Nothing on it can play: the disc as a whole is damaged.
        if (!info.titles.empty()
            && std::all_of(info.titles.begin(), info.titles.end(), [](const TitleInfo &t) { return t.damaged(); })) {
            if (damaged)
                *damaged = true;
            return fail("damaged navigation data in every title: " + info.titles.front().damage);
        }
        return info;
    } catch (const std::exception &e) {
        return fail(e.what());
    }
}

std::string FormatTimeText(int64_t frame, int framesPerSecond)
{
    if (frame < 0)
        frame = 0;
    if (framesPerSecond <= 0)
        framesPerSecond = 25;
    const int64_t seconds = frame / framesPerSecond;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld: %02lld: %02lld: %02lld", static_cast<long long>(seconds / 3600),
        static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
        static_cast<long long>(frame % framesPerSecond));
    return text;
}

} // namespace stillmark::media
