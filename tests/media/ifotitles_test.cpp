// The titles as the program reads them from the checked navigation bytes, against libdvdread's
// own parse of the same files on every generated disc.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include "discinfo.h"

using namespace stillmark::media;

namespace
{

// The top two bits of frame_u give the rate, 3 for 30 frames a second and otherwise 25, and the
// low six bits the frames in BCD. Five seconds with frame_u 0xd2 is 5 * 30 + 12 = 162 frames.
int64_t framesOf(const dvd_time_t &time)
{
    const auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0f); };
    const int fps = (time.frame_u >> 6) == 3 ? 30 : 25;
    return ((int64_t(bcd(time.hour)) * 60 + bcd(time.minute)) * 60 + bcd(time.second)) * fps + bcd(time.frame_u & 0x3f);
}

// Angles of one block run side by side in time, so a title's length counts just the block's first
// cell; adding the others would count the same stretch again.
bool otherAngle(const cell_playback_t &cell)
{
    return cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL;
}

/// What libdvdread says of title `number`: fps, size, aspect, chapter starts, length.
struct Expected
{
    int fps = 0, width = 0, height = 0;
    bool wide = false;
    std::vector<int64_t> chapters;
    int64_t length = 0;
};

// Titles, chapters, programs and cells are numbered from 1 in the disc's tables, hence the
// subtractions at each index. If the title set does not open, the result keeps its zeros and the
// caller's comparisons fail.
Expected fromLibrary(dvd_reader_t *reader, ifo_handle_t *vmg, int number)
{
    Expected e;
    const title_info_t &entry = vmg->tt_srpt->title[number - 1];
    std::unique_ptr<ifo_handle_t, decltype(&ifoClose)> vts(ifoOpen(reader, entry.title_set_nr), &ifoClose);
    if (!vts)
        return e;
    const video_attr_t &video = vts->vtsi_mat->vts_video_attr;
    e.fps = video.video_format == 1 ? 25 : 30;
    e.height = video.video_format == 1 ? 576 : 480;
    static const int widths[] = { 720, 704, 352, 352 };
    // Sizes 2 and 3 are both 352 wide; 3 also halves the height, 576 to 288 or 480 to 240.
    e.width = widths[video.picture_size & 3];
    if (video.picture_size == 3)
        e.height /= 2;
    e.wide = video.display_aspect_ratio == 3;
    const ttu_t &parts = vts->vts_ptt_srpt->title[entry.vts_ttn - 1];
    for (int part = 0; part < parts.nr_of_ptts; ++part) {
        const pgc_t *pgc = vts->vts_pgcit->pgci_srp[parts.ptt[part].pgcn - 1].pgc;
        const int pgn = parts.ptt[part].pgn;
        const int first = pgc->program_map[pgn - 1];
        // A program ends one cell before the next begins, and the last one at the chain's last
        // cell. With a map of 1, 3 and four cells, program 1 has cells 1 to 2 and program 2 has 3
        // to 4.
        const int last = pgn < pgc->nr_of_programs ? pgc->program_map[pgn] - 1 : pgc->nr_of_cells;
        // Pushed before the chapter's own cells are added, so the first chapter starts at 0.
        e.chapters.push_back(e.length);
        for (int cell = first; cell <= last; ++cell) {
            if (!otherAngle(pgc->cell_playback[cell - 1]))
                e.length += framesOf(pgc->cell_playback[cell - 1].playback_time);
        }
    }
    return e;
}

} // namespace

TEST(IfoTitles, AgreeWithTheLibrarysParseOnEveryGeneratedDisc)
{
    int checked = 0;
    for (const char *name : { "pal", "ntsc", "wide", "langs", "menu", "subs", "sharp", "long", "pal.iso" }) {
        const std::string path = std::string(STILLMARK_DISC_DIR "/") + name;
        if (!std::filesystem::exists(path))
            continue;
        SCOPED_TRACE(name);
        const auto info = ReadDiscInfo(path);
        ASSERT_TRUE(info);
        std::unique_ptr<dvd_reader_t, decltype(&DVDClose)> reader(DVDOpen(path.c_str()), &DVDClose);
        ASSERT_TRUE(reader);
        // Declared after the reader and so destroyed before it: the handle is closed while its
        // disc is still open.
        std::unique_ptr<ifo_handle_t, decltype(&ifoClose)> vmg(ifoOpen(reader.get(), 0), &ifoClose);
        ASSERT_TRUE(vmg && vmg->tt_srpt);
        ASSERT_EQ(info->titles.size(), size_t(vmg->tt_srpt->nr_of_srpts));
        for (const TitleInfo &title : info->titles) {
            SCOPED_TRACE(title.number);
            const Expected e = fromLibrary(reader.get(), vmg.get(), title.number);
            EXPECT_EQ(title.framesPerSecond, e.fps);
            EXPECT_EQ(title.width, e.width);
            EXPECT_EQ(title.height, e.height);
            EXPECT_EQ(title.displayAspect == DisplayAspect::SixteenByNine, e.wide);
            EXPECT_EQ(title.chapterStarts, e.chapters);
            EXPECT_EQ(title.lengthFrames, e.length);
            EXPECT_EQ(title.angleCount, std::max(1, int(vmg->tt_srpt->title[title.number - 1].nr_of_angles)));
            ++checked;
        }
    }
    // Discs not on the machine are skipped, so this count of compared titles keeps a run that
    // found none from passing.
    EXPECT_GE(checked, 8);
}
