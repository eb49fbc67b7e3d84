// The window's side of a still's source: the Options check box in each shipped language, the
// saver writing the place of the picture captured (or nothing when the box is off or the place
// unknown), and the place turned into what the file records.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include "capture.h"
#include "formoptions.h"
#include "frametime.h"
#include "imageview.h"
#include "langchanger.h"
#include "langfile.h"
#include "qtreflection.h"
#include "savedialog.h"
#include "snapshotsaver.h"
#include "sourcereader.h"

namespace stillmark
{
// GoogleTest finds this through argument-dependent lookup, so it must live in the namespace of
// SourceField; failed comparisons then print names and values instead of raw bytes.
void PrintTo(const SourceField &field, std::ostream *os)
{
    *os << field.name << ": " << field.value;
}
}

namespace
{
using stillmark::SourceField;
using stillmark::SourceFields;

TEST(SourceCheckBoxTest, IsOnByDefaultAndStoredByOk)
{
    SnapshotOptions options;
    EXPECT_TRUE(options.RecordSource);
    bool useSkin = false;
    // The dialog keeps hold of the options passed in, since OK writes into them and a later show
    // reads them again. The identity function stands in for the translator, so the English caption
    // is expected.
    TFormOptions dialog(options, useSkin, [](const QString &text) { return text; });
    dialog.show();
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("CheckBoxSource"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), QStringLiteral("Record the source in the picture"));

    box->setChecked(false);
    dialog.BtnOkClick();
    EXPECT_FALSE(options.RecordSource);
    // The dialog has to be hidden first, because showing a visible one would not refill it. The
    // box is then set against the option, so the checked state can only come from the option.
    dialog.hide();
    options.RecordSource = true;
    box->setChecked(false);
    dialog.show();
    EXPECT_TRUE(box->isChecked()) << "showing the dialog fills the box from the options";
}

class SourceCheckBoxLanguageTest : public ::testing::TestWithParam<const char *>
{
};

// Looks up the expected caption in the language file itself, then checks that translating the form
// gives the same words and that they fit the box.
TEST_P(SourceCheckBoxLanguageTest, ShowsTheTranslationWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QString::fromLatin1(GetParam()) + QStringLiteral(".lng");
    // The language file is copied from the build folder and loaded from there, so the test works
    // on a private copy.
    const QString copy = folder.filePath(file);
    ASSERT_TRUE(QFile::copy(QStringLiteral(STILLMARK_BIN_DIR "/") + file, copy));
    stillmark::i18n::TLangChanger language;
    language.SetLangFile(copy);
    const QString english = QStringLiteral("Record the source in the picture");
    // Captions are keyed by their English text. A missing entry falls back to English, which the
    // check below reports for the other languages.
    const QString expected
        = stillmark::i18n::LangFile::load(copy).value(QStringLiteral("LngCaptions"), english).value_or(english);
    if (QString::fromLatin1(GetParam()) != QStringLiteral("English")) {
        EXPECT_NE(expected, english) << "the file has no translation of the check box";
    }

    SnapshotOptions options;
    bool useSkin = false;
    TFormOptions dialog(options, useSkin, [&](const QString &text) { return language.TranslateMessage(text); });
    // Translation works on the finished child widgets, so it follows the construction of the
    // dialog.
    language.TranslateForm(stillmark::i18n::reflectWindow(&dialog));
    dialog.show();
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("CheckBoxSource"));
    EXPECT_EQ(box->text(), expected);
    // The size hint is the width the box needs for its indicator and text; a larger hint than the
    // actual width means clipped words.
    EXPECT_LE(box->sizeHint().width(), box->width()) << box->text().toStdString() << " is cut off";
}

// The language becomes part of the test name, so a failure shows at once which file is concerned.
INSTANTIATE_TEST_SUITE_P(Languages, SourceCheckBoxLanguageTest,
    ::testing::Values("English", "German", "Russian", "Arabic"),
    [](const auto &info) { return std::string(info.param); });

// The accented label must survive as UTF-8. Frame 2087 at 25 per second is 83 seconds and 12
// frames, hence 0:01:23.12.
TEST(StillSourceOfPlaceTest, RecordsThePlaceButNoPath)
{
    Snapshot::DiscPlace place;
    place.volumeLabel = QStringLiteral("FÊTE");
    place.title = 2;
    place.chapter = 3;
    place.frameIndex = 2087;
    place.framesPerSecond = 25;
    place.displayAspect = QStringLiteral("16:9");
    const SourceFields fields
        = stillmark::sourceFields(Snapshot::stillSource(place, QStringLiteral("Stillmark 1.0.0.0"), true));
    EXPECT_EQ(fields,
        (SourceFields { { "Program", "Stillmark 1.0.0.0" }, { "Disc", "FÊTE" }, { "Title", "2" }, { "Chapter", "3" },
            { "Time", "0:01:23.12" }, { "Frame", "2087" }, { "Display aspect", "16:9" }, { "Deinterlaced", "yes" } }));

    // With title and chapter left at their defaults the place counts as a menu. Items without a
    // value, here the disc, the chapter and the display aspect, are left out and not written
    // empty.
    Snapshot::DiscPlace menu;
    menu.frameIndex = 5;
    EXPECT_EQ(stillmark::sourceFields(Snapshot::stillSource(menu, QStringLiteral("Stillmark 1.0.0.0"), false)),
        (SourceFields { { "Program", "Stillmark 1.0.0.0" }, { "Title", "menu" }, { "Time", "0:00:00.05" },
            { "Frame", "5" }, { "Deinterlaced", "no" } }));
}

// Two separate functions format the time, one for the file and one for the window, and they must
// not drift apart. Frames 29 and 30 straddle a full second at 30 per second, and 90061 at 25
// passes the hour: 3602 seconds and 11 frames.
TEST(StillSourceOfPlaceTest, TimesAreThoseThePositionFieldShows)
{
    for (const int fps : { 25, 30 }) {
        for (const int64_t frame : { 0, 1, 29, 30, 2087, 90061 })
            EXPECT_EQ(stillmark::sourceTimeText(frame, fps), frameTimeText(frame, fps).toStdString()) << frame;
    }
}

// The saver on its own: a grabber that hands out one frame, automatic naming into a folder.
class SaverSourceTest : public ::testing::Test
{
protected:
    // The callbacks read the members when the saver calls them, so a test may replace m_frame
    // afterwards. The saver also points at the view, which is therefore declared before it and
    // destroyed after it.
    SaverSourceTest()
        : m_dialog([](const QString &text) { return text; })
        , m_saver(
              &m_view, [this] { return &m_dialog; }, [this] { return m_frame; })
    {
        m_frame = QImage(64, 48, QImage::Format_RGB32);
        m_frame.fill(qRgb(40, 90, 160));
        // A grab takes the size of the view's picture, as after Play.
        m_view.setPicture(m_frame);
        // Turns off the save dialog, so a snapshot is named and written without a user.
        m_options.SaveMode = false;
        m_options.Extension = QStringLiteral("png");
        m_options.Path = m_folder.path() + QLatin1Char('/');
        m_saver.setSourceOf([this](bool picked) -> std::optional<stillmark::StillSource> {
            // The question is noted before the place is looked at, so m_asked also counts requests
            // answered with nothing.
            m_asked.push_back(picked);
            if (!m_placeKnown)
                return std::nullopt;
            Snapshot::DiscPlace place;
            place.title = 1;
            place.chapter = 1;
            // Different frames for a picked and a grabbed picture, so the number in the file tells
            // which one the saver asked for.
            place.frameIndex = picked ? 7 : 85;
            place.displayAspect = QStringLiteral("4:3");
            return Snapshot::stillSource(place, QStringLiteral("Stillmark 1.0.0.0"), false);
        });
    }

    // Returns a marker for a missing item, which keeps it apart from an item that is present but
    // empty.
    static std::string valueOf(const SourceFields &fields, const std::string &name)
    {
        for (const SourceField &field : fields) {
            if (field.name == name)
                return field.value;
        }
        return "(none)";
    }

    // The items the file written by one snapshot records.
    SourceFields snapshot(bool picked = false)
    {
        bool framePicked = picked;
        const SnapshotOutcome outcome = m_saver.takeSnapshot(framePicked, m_options, m_folder.path());
        // Not fatal, because this function returns a value; reading the file goes ahead even after
        // a failure.
        EXPECT_EQ(outcome.result, SnapshotOutcome::Result::Saved);
        return stillmark::readStillSourceFile(outcome.fileName.toStdString());
    }

    QTemporaryDir m_folder;
    ImageView m_view;
    SaveImageDialog m_dialog;
    QImage m_frame;
    SnapshotSaver m_saver;
    SnapshotOptions m_options;
    // Cleared by a test to make the source callback answer that the place is unknown.
    bool m_placeKnown = true;
    // The picked flag of each request for a source, in order.
    std::vector<bool> m_asked;
};

TEST_F(SaverSourceTest, TheFileRecordsThePlaceOfTheFrameGrabbed)
{
    const SourceFields fields = snapshot();
    EXPECT_EQ(fields.size(), 7u) << "a folder has no volume label";
    // The place sets no frame rate, so its default of 25 applies: 85 frames are 3 seconds and 10
    // frames.
    EXPECT_EQ(valueOf(fields, "Time"), "0:00:03.10");
    EXPECT_EQ(valueOf(fields, "Frame"), "85");
    EXPECT_EQ(valueOf(fields, "Program"), "Stillmark 1.0.0.0");
    EXPECT_EQ(m_asked, std::vector<bool> { false });
}

TEST_F(SaverSourceTest, APickedFrameIsAskedForAsSuch)
{
    const SourceFields fields = snapshot(true);
    EXPECT_EQ(valueOf(fields, "Frame"), "7");
    EXPECT_EQ(m_asked, std::vector<bool> { true });
}

// Three ways to end up without a record: the option is off, the callback returns nothing, or there
// is no grabbed frame. In the first and the last the callback must not be called at all.
TEST_F(SaverSourceTest, NothingIsRecordedWithTheBoxOffOrThePlaceUnknown)
{
    m_options.RecordSource = false;
    EXPECT_TRUE(snapshot().empty());
    EXPECT_TRUE(m_asked.empty()) << "the place is not even asked for";

    m_options.RecordSource = true;
    m_placeKnown = false;
    EXPECT_TRUE(snapshot().empty());

    // A picture kept in the view, with no frame to grab, comes from no known place.
    m_placeKnown = true;
    // The previous snapshot did ask for a place, so the list is emptied before checking that this
    // one does not.
    m_asked.clear();
    // With a null frame the saver falls back to the picture set in the view, and the snapshot
    // still succeeds.
    m_frame = QImage();
    EXPECT_TRUE(snapshot().empty());
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(SaverSourceTest, AnEditedPictureRecordsThePlaceItWasTakenFrom)
{
    m_options.NeedEdit = true;
    // Mirrors the picture so that it differs from the grabbed frame; the recorded place must still
    // be that of the grab.
    m_saver.setEditor([](QImage &picture) {
        picture = picture.mirrored(true, false);
        return true;
    });
    EXPECT_EQ(valueOf(snapshot(), "Frame"), "85");
}

TEST_F(SaverSourceTest, ThePictureIsTheSameWithAndWithout)
{
    bool picked = false;
    const SnapshotOutcome with = m_saver.takeSnapshot(picked, m_options, m_folder.path());
    m_options.RecordSource = false;
    const SnapshotOutcome without = m_saver.takeSnapshot(picked, m_options, m_folder.path());
    const QImage a(with.fileName);
    const QImage b(without.fileName);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), m_frame.size());
    // A loaded file may come back in another pixel format, which alone would make QImage equality
    // fail. PNG is lossless, so the pixels can also be held against the original frame.
    EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), m_frame);
}
}
