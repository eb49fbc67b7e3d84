#include "discinfo.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include "dvdlogging.h"
#include "ifocheck.h"
#include "medialog.h"

namespace stillmark::media
{

namespace
{

int fromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

/// Frames in a BCD playback time, at the rate its two top frame bits name (3 = 30, else 25).
int64_t timeToFrames(const dvd_time_t &time)
{
    const int fps = (time.frame_u >> 6) == 3 ? 30 : 25;
    const int64_t seconds = (int64_t(fromBcd(time.hour)) * 60 + fromBcd(time.minute)) * 60 + fromBcd(time.second);
    return seconds * fps + fromBcd(time.frame_u & 0x3f);
}

bool isSkippedAngleCell(const cell_playback_t &cell)
{
    return cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL;
}

/// The cell starts of a title whose chapters share one program chain (checked by the caller's
/// walk over the same parts).
void fillCellStarts(ifo_handle_t *vts, const ttu_t &parts, TitleInfo &title)
{
    const int chain = parts.nr_of_ptts > 0 ? parts.ptt[0].pgcn : 0;
    for (int part = 0; part < parts.nr_of_ptts; ++part) {
        if (parts.ptt[part].pgcn != chain)
            return;
    }
    if (chain < 1 || chain > vts->vts_pgcit->nr_of_pgci_srp)
        return;
    const pgc_t *pgc = vts->vts_pgcit->pgci_srp[chain - 1].pgc;
    if (!pgc || !pgc->cell_playback)
        return;
    int64_t position = 0;
    int64_t blockStart = 0;
    for (int cell = 0; cell < pgc->nr_of_cells; ++cell) {
        const cell_playback_t &playback = pgc->cell_playback[cell];
        if (!isSkippedAngleCell(playback)) {
            blockStart = position;
            position += timeToFrames(playback.playback_time);
        }
        title.cellStarts.push_back(blockStart);
    }
    title.programChain = chain;
}

struct IfoCloser
{
    void operator()(ifo_handle_t *ifo) const { ifoClose(ifo); }
};
using IfoPtr = std::unique_ptr<ifo_handle_t, IfoCloser>;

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

bool fillTitle(ifo_handle_t *vts, const title_info_t &entry, TitleInfo &title)
{
    if (!vts->vtsi_mat || !vts->vts_ptt_srpt || !vts->vts_pgcit)
        return false;
    const video_attr_t &video = vts->vtsi_mat->vts_video_attr;
    title.framesPerSecond = video.video_format == 1 ? 25 : 30;
    title.height = video.video_format == 1 ? 576 : 480;
    static const int widths[] = { 720, 704, 352, 352 };
    title.width = widths[video.picture_size & 3];
    if (video.picture_size == 3)
        title.height /= 2;
    // 3 is 16:9; 0 is 4:3 and the reserved values 1 and 2 are read as it too.
    title.displayAspect = video.display_aspect_ratio == 3 ? DisplayAspect::SixteenByNine : DisplayAspect::FourByThree;

    const int ttn = entry.vts_ttn;
    if (ttn < 1 || ttn > vts->vts_ptt_srpt->nr_of_srpts)
        return false;
    const ttu_t &parts = vts->vts_ptt_srpt->title[ttn - 1];
    int64_t position = 0;
    for (int part = 0; part < parts.nr_of_ptts; ++part) {
        const int pgcn = parts.ptt[part].pgcn;
        const int pgn = parts.ptt[part].pgn;
        if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp)
            return false;
        const pgc_t *pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
        if (!pgc || pgn < 1 || pgn > pgc->nr_of_programs || !pgc->program_map || !pgc->cell_playback)
            return false;
        const int firstCell = pgc->program_map[pgn - 1];
        const int lastCell = pgn < pgc->nr_of_programs ? pgc->program_map[pgn] - 1 : pgc->nr_of_cells;
        title.chapterStarts.push_back(position);
        for (int cell = firstCell; cell <= lastCell && cell <= pgc->nr_of_cells; ++cell) {
            if (cell >= 1 && !isSkippedAngleCell(pgc->cell_playback[cell - 1]))
                position += timeToFrames(pgc->cell_playback[cell - 1].playback_time);
        }
    }
    title.lengthFrames = position;
    title.angleCount = std::clamp(int(entry.nr_of_angles), 1, 9);
    fillCellStarts(vts, parts, title);
    return !title.chapterStarts.empty();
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
        bool managerFound = false;
        const NavigationCheck check = checkNavigation([&](int titleSet, bool backup) {
            auto bytes = readIfoBytes(reader.get(), titleSet, backup);
            managerFound = managerFound || (titleSet == 0 && bytes);
            return bytes;
        });
        // Without any navigation file this is no DVD-Video; with a damaged one it is a damaged one.
        if (!managerFound)
            return fail("no readable VIDEO_TS.IFO");
        if (!check.discSound()) {
            if (damaged)
                *damaged = true;
            return fail("damaged navigation data: " + check.discProblem);
        }
        IfoPtr vmg(ifoOpen(reader.get(), 0));
        if (!vmg || !vmg->tt_srpt)
            return fail("no readable VIDEO_TS.IFO");

        DiscInfo info;
        info.path = path;
        info.volumeLabel = volumeLabel(reader.get());
        std::map<int, IfoPtr> titleSets;
        for (int i = 0; i < vmg->tt_srpt->nr_of_srpts; ++i) {
            const title_info_t &entry = vmg->tt_srpt->title[i];
            TitleInfo title;
            title.number = i + 1;
            if (const auto found = check.titleProblems.find(title.number); found != check.titleProblems.end()) {
                // Its title set is never handed to the library: opening it could be what crashes.
                title.damage = found->second;
            } else {
                auto &vts = titleSets[entry.title_set_nr];
                if (!vts)
                    vts.reset(ifoOpen(reader.get(), entry.title_set_nr));
                if (!vts || !fillTitle(vts.get(), entry, title)) {
                    title = TitleInfo {};
                    title.number = i + 1;
                    title.damage = "the title's chapters cannot be read";
                }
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
