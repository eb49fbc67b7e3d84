// Seeded random sequences of user commands on the real window, its real timers and the real
// engine, checked after every step against a small model of the player.
//
// STILLMARK_MODEL_STEPS and STILLMARK_MODEL_SEED run longer or other sequences
// (tools/run_player_model.sh).

#include "formstillmark.h"

#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "framecode.h"
#include "imageview.h"
#include "mediaengine.h"
#include "playback/timetext.h"
#include "playertesting.h"
#include "ui_formstillmark.h"

using stillmark::media::GraphState;

namespace
{
std::optional<FrameCode> codeOf(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return decodeFrameCode(
        rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()), PixelLayout::Bgra32);
}

int envInt(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

/// What the player should be doing, as a user would describe it.
struct Model
{
    GraphState mode = GraphState::Stopped;
    QString disc;
    int speed = 100;
    /// A paused player must show exactly this frame (nullopt: whatever it showed).
    std::optional<FrameCode> expected;
    /// A running player jumped here: its pictures go on from this frame.
    std::optional<FrameCode> landing;
};

class PlayerModelTest : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<TForm_Stillmark>(
            SettingsStore(m_dir.path() + "/user.conf", m_dir.path() + "/machine.conf", m_dir.path() + "/Pictures"));
        m_window->Settings.FirstStart = false;
        m_window->Settings.SaveMode = false;
        m_window->Settings.Extension = QStringLiteral("bmp");
        m_window->Settings.Path = m_dir.path() + "/shots/";
        m_window->show();
    }

    static QString disc(const char *name) { return QStringLiteral(STILLMARK_DISC_DIR "/") + name; }
    Ui::TForm_Stillmark &ui() { return *m_window->ui(); }
    stillmark::media::MediaEngine &engine() { return engineOf(m_window->Player()); }
    // A snapshot puts the captured picture on screen in place of the frame it was taken from.
    std::optional<FrameCode> onScreen()
    {
        const ImageView *view = ui().ImageEnView1;
        return codeOf(view->videoFrame().isNull() && view->hasContent() ? view->picture() : view->videoFrame());
    }
    bool menuShown() { return engine().IsMenuShown(); }

    /// Lets the event loop (timers, frames, graph events) run for `ms`.
    void pump(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    /// Runs one user command; it must come back within 200 ms.
    void command(const std::string &what, const std::function<void()> &action)
    {
        m_log << what << "; ";
        QElapsedTimer clock;
        clock.start();
        action();
        // Sanitizer builds run several times slower; they say so in the environment.
        static const int limit = envInt("STILLMARK_MODEL_COMMAND_MS", 200);
        EXPECT_LT(clock.elapsed(), limit) << what << " took too long. Steps: " << m_log.str();
    }
    std::string trail() const { return m_log.str(); }

    void checkState();
    void checkPicture();
    bool pictureArrived();
    /// The disc may end by itself (a title or a menu runs out): the player stops; backwards
    /// play may reach a title's start: the player pauses.
    void followEndOfDisc()
    {
        // Only the disc's end takes the graph away without a Stop; in a menu it can come at
        // any speed.
        if (m_model.mode == GraphState::Running && !engine().GetGraphCreated()) {
            m_model.mode = GraphState::Stopped;
            m_log << "[the disc ended] ";
        }
        // Backwards play that reaches a title's first frame pauses there, the speed turned
        // forwards for the next Play.
        const auto shown = engine().GetGraphCreated() ? engine().CurrentFrame() : nullptr;
        if (m_model.mode == GraphState::Running && m_model.speed < 0 && engine().State() == GraphState::Paused && shown
            && shown->frameIndex == 0) {
            m_model.mode = GraphState::Paused;
            m_model.speed = -m_model.speed;
            m_model.expected.reset();
            m_log << "[paused at the title's start] ";
            EXPECT_EQ(ui().SpeedEdit->value(), m_model.speed) << trail();
        }
    }
    /// Where a jump to `target` leads: exactly there when paused, onwards from there when running.
    void jumpedTo(std::optional<FrameCode> target)
    {
        m_model.expected.reset();
        m_model.landing.reset();
        if (m_model.mode == GraphState::Paused)
            m_model.expected = target;
        else
            m_model.landing = target;
    }
    void step(std::mt19937 &random);

    QTemporaryDir m_dir;
    std::unique_ptr<TForm_Stillmark> m_window;
    Model m_model;
    std::ostringstream m_log;
};

void PlayerModelTest::checkState()
{
    const GraphState state = engine().State();
    ASSERT_EQ(state, m_model.mode) << trail();
    const int tag = ui().ButtonPlayPause->property("Tag").toInt();
    EXPECT_EQ(tag == 1, state == GraphState::Running) << trail();
    EXPECT_EQ(ui().ButtonPlayPause->text(), state == GraphState::Running ? "Pause" : "Play") << trail();
    EXPECT_EQ(ui().JvSpeedButtonLeft->isEnabled(), state == GraphState::Paused) << trail();
    EXPECT_EQ(ui().JvSpeedButtonRight->isEnabled(), state == GraphState::Paused) << trail();
}

bool PlayerModelTest::pictureArrived()
{
    followEndOfDisc();
    if (menuShown() || m_model.mode == GraphState::Stopped)
        return true;
    const auto code = onScreen();
    if (!code)
        return false;
    if (m_model.expected)
        return *code == *m_model.expected;
    if (m_model.landing) {
        const int reach = 75 + std::abs(m_model.speed) / 2;
        return code->title == m_model.landing->title && std::abs(code->frame - m_model.landing->frame) <= reach
            && (m_model.speed >= 0 ? code->frame >= m_model.landing->frame : code->frame <= m_model.landing->frame);
    }
    return true;
}

void PlayerModelTest::checkPicture()
{
    if (m_model.mode == GraphState::Stopped)
        return;
    // A picture (a title's frame or a menu) arrives within two seconds.
    ASSERT_TRUE(waitUntil([this] { return pictureArrived(); }, 2000))
        << "no picture" << (m_model.expected ? " of the expected frame " + std::to_string(m_model.expected->frame) : "")
        << (m_model.landing ? " near the landing " + std::to_string(m_model.landing->frame) : "")
        << "; on screen: " << (onScreen() ? std::to_string(onScreen()->frame) : "none") << " (engine: "
        << (engine().CurrentFrame() ? "title " + std::to_string(engine().CurrentFrame()->title) + " frame "
                       + std::to_string(engine().CurrentFrame()->frameIndex)
                                    : std::string("no frame"))
        << "); view: " << (ui().ImageEnView1->videoFrame().isNull() ? "no video frame" : "video frame") << ", picture "
        << ui().ImageEnView1->picture().width() << "x" << ui().ImageEnView1->picture().height()
        << (ui().ImageEnView1->hasContent() ? " captured" : " blank") << ". Steps: " << trail();
    m_model.landing.reset();
    if (menuShown() || m_model.mode == GraphState::Stopped)
        return;
    // The view shows a frame once its notification is handled.
    pump(50);
    const auto first = *onScreen();
    if (m_model.mode == GraphState::Paused) {
        // Paused: the frame stays, across the position poll too.
        pump(600);
        const auto later = onScreen();
        ASSERT_TRUE(later) << trail();
        EXPECT_EQ(*later, first) << "paused picture moved. Steps: " << trail();
        m_model.expected = first;
        return;
    }
    const double rate = m_model.speed / 100.0;
    if (rate == 0.0)
        return;
    const int span = std::abs(rate) < 0.5 ? 900 : 500;
    QElapsedTimer clock;
    clock.start();
    pump(span);
    followEndOfDisc();
    const auto later = onScreen();
    if (!later || later->title != first.title || m_model.mode != engine().State())
        return; // the title ended, a menu came, or the disc ended
    const double seconds = clock.elapsed() / 1000.0;
    const int moved = later->frame - first.frame;
    const auto info = engine().GetDiscInfo();
    const int64_t length = info && first.title >= 1 && first.title <= int(info->titles.size())
        ? info->titles[size_t(first.title - 1)].lengthFrames
        : 0;
    // In a title's last second at the rate, fast play may have no further key picture to show.
    if (rate > 0 && first.frame + 25 * std::max(1.0, rate) >= length)
        return;
    if (rate > 0) {
        EXPECT_GT(moved, 0) << "running forwards, yet frame " << first.frame << " stayed. Steps: " << trail();
        if (rate <= 2.0 && first.frame > 0) {
            EXPECT_LT(moved, rate * 25 * seconds * 1.8 + 6) << "too fast. Steps: " << trail();
        }
    } else if (first.frame > 0) {
        EXPECT_LT(moved, 0) << "running backwards, yet frame " << first.frame << " did not fall. Steps: " << trail();
    }
}

void PlayerModelTest::step(std::mt19937 &random)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // The disc may have ended since the last check (a short title playing on).
    followEndOfDisc();
    const bool haveGraph = engine().GetGraphCreated();
    switch (pick(haveGraph ? 14 : 3)) {
    case 0:
    case 1: { // Play / Pause
        const bool play = m_model.mode != GraphState::Running;
        command(play ? "play" : "pause", [this] { m_window->ButtonPlayPauseClick(); });
        if (play) {
            followEndOfDisc();
            m_model.expected.reset();
        }
        m_model.mode = play ? GraphState::Running : GraphState::Paused;
        break;
    }
    case 2: { // another disc
        const QString name = pick(3) == 0 ? QStringLiteral("menu") : QStringLiteral("pal");
        command("open " + name.toStdString(), [&] { m_window->OpenDisc(disc(name.toUtf8().constData())); });
        m_model.disc = name;
        m_model.mode = GraphState::Running;
        m_model.expected.reset();
        break;
    }
    case 3: { // speed
        static const int speeds[] = { 100, 200, 400, 1600, 50, 10, -100, -50, -400 };
        const int speed = speeds[pick(9)];
        command("speed " + std::to_string(speed), [&] { ui().SpeedEdit->setValue(speed); });
        m_model.speed = speed;
        break;
    }
    case 4: { // ruler click or arrow
        if (pick(2) == 0) {
            const int w = m_window->frameGeometry().width();
            const int x = 35 + pick(w - 70);
            command("ruler at " + std::to_string(x), [&] { m_window->PaintBox1MouseUp(x, 40); });
        } else {
            const bool right = pick(2) == 0;
            command(right ? "right arrow" : "left arrow",
                [&] { m_window->ImageEnView1SpecialKey(right ? Qt::Key_Right : Qt::Key_Left); });
        }
        if (m_window->CurrentTitle >= 1 && !menuShown())
            jumpedTo(FrameCode { m_window->PositionSeconds * 25, m_window->CurrentTitle });
        else
            jumpedTo(std::nullopt);
        break;
    }
    case 5: { // Set Position
        const int seconds = pick(8);
        const int frames = pick(25);
        command("set position 0:00:" + std::to_string(seconds) + "." + std::to_string(frames), [&] {
            m_window->Player().playAtTypedTime(TimeCode { 0, 0, seconds, frames });
        });
        const int title = m_window->CurrentTitle;
        const auto info = engine().GetDiscInfo();
        const bool fits = info && title >= 1 && title <= int(info->titles.size())
            && seconds * 25 + frames < info->titles[size_t(title - 1)].lengthFrames;
        if (fits)
            jumpedTo(menuShown() ? std::nullopt : std::optional(FrameCode { seconds * 25 + frames, title }));
        break;
    }
    case 6: { // chapter
        const int count = ui().BoxChapter->count();
        if (count == 0 || m_window->CurrentTitle < 1)
            break;
        const int index = pick(count);
        command("chapter " + std::to_string(index + 1), [&] { m_window->BoxChapterChange(index); });
        const auto info = engine().GetDiscInfo();
        const int title = m_window->CurrentTitle;
        // The list may still hold the previous title's chapters until the next poll; the
        // engine refuses a chapter the title lacks, and nothing changes.
        if (info && title <= int(info->titles.size()) && index < info->titles[size_t(title - 1)].chapterCount())
            jumpedTo(FrameCode { int(info->titles[size_t(title - 1)].chapterStarts[size_t(index)]), title });
        break;
    }
    case 7: { // title
        const int count = ui().BoxTitle->count();
        if (count == 0)
            break;
        const int index = pick(count);
        const bool same = index + 1 == m_window->CurrentTitle;
        command("title " + std::to_string(index + 1), [&] { m_window->BoxTitleChange(index); });
        if (!same)
            jumpedTo(FrameCode { 0, index + 1 });
        break;
    }
    case 8: { // disc menu
        const int menu = pick(6);
        const bool inTitle = onScreen().has_value() && !menuShown();
        command("menu " + std::to_string(menu), [&] { m_window->BoxMenuChange(menu); });
        if (m_model.disc == "menu" && inTitle && menu <= 1) {
            // The title and root menus of this disc lead to its button menu, paused or not.
            // Right after a jump the disc may refuse the call; then its title goes on, and
            // the disc never stops or goes blank for it.
            if (!waitUntil([this] { return menuShown(); }, 3000)) {
                ASSERT_TRUE(engine().GetGraphCreated()) << "the menu call stopped the disc. Steps: " << trail();
                ASSERT_TRUE(onScreen().has_value()) << "neither the menu nor the title. Steps: " << trail();
            }
            m_model.expected.reset();
        }
        break;
    }
    case 9: { // a menu button
        if (!menuShown())
            break;
        static const QPointF centres[] = { { 360, 160 }, { 360, 288 }, { 360, 416 } };
        // A click in the first moments of a menu may be lost (its buttons are not known yet).
        pump(300);
        if (!menuShown())
            break;
        const int button = pick(3);
        const QPointF at = ui().ImageEnView1->mapToView(centres[button]);
        command("button " + std::to_string(button + 1), [&] {
            m_window->ImageEnView1MouseMove(int(at.x()), int(at.y()));
            m_window->ImageEnView1MouseDown();
        });
        jumpedTo(FrameCode { 0, button + 1 });
        break;
    }
    case 10: { // snapshot: the file holds the frame on screen
        if (menuShown() || !onScreen())
            break;
        const auto shown = m_model.mode == GraphState::Paused ? onScreen() : std::nullopt;
        command("snapshot", [this] { m_window->ButtonSnapshotClick(); });
        const QString file = m_window->ui()->StatusBar1->text().section(QLatin1Char(' '), 4);
        const auto saved = codeOf(QImage(file));
        ASSERT_TRUE(saved) << "snapshot " << file.toStdString() << " has no frame. Steps: " << trail();
        EXPECT_EQ(*saved, *codeOf(ui().ImageEnView1->picture())) << trail();
        if (shown) {
            EXPECT_EQ(*saved, *shown) << trail();
        }
        break;
    }
    case 11: { // Stop
        command("stop", [this] { m_window->Stop1Click(); });
        m_model.mode = GraphState::Stopped;
        m_model.expected.reset();
        break;
    }
    case 12: { // play a short title to its end, fast
        if (m_model.disc != "pal" || m_model.mode != GraphState::Running)
            break;
        command("title 3 at x4", [this] {
            ui().SpeedEdit->setValue(400);
            m_window->BoxTitleChange(2);
        });
        m_model.speed = 400;
        ASSERT_TRUE(waitUntil([this] { return !engine().GetGraphCreated(); }, 8000)) << "no end. Steps: " << trail();
        m_model.mode = GraphState::Stopped;
        m_model.expected.reset();
        break;
    }
    case 13: { // Play, then Pause before the first position poll
        if (m_model.mode != GraphState::Paused)
            break;
        command("play", [this] { m_window->ButtonPlayPauseClick(); });
        m_model.mode = GraphState::Running;
        pump(50 + pick(400));
        // A title close to the disc's end may end in between; then the click plays again.
        followEndOfDisc();
        const bool ended = m_model.mode == GraphState::Stopped;
        command(ended ? "play after the end" : "pause", [this] { m_window->ButtonPlayPauseClick(); });
        m_model.mode = ended ? GraphState::Running : GraphState::Paused;
        m_model.expected.reset();
        break;
    }
    }
    if (HasFatalFailure())
        return;
    checkState();
    if (HasFatalFailure())
        return;
    checkPicture();
}

TEST_P(PlayerModelTest, RandomCommandsKeepStateButtonsAndPictureInStep)
{
    const unsigned seed = unsigned(envInt("STILLMARK_MODEL_SEED", int(GetParam())));
    const int steps = envInt("STILLMARK_MODEL_STEPS", 60);
    std::mt19937 random(seed);
    m_log << "seed " << seed << ": ";
    m_window->OpenDisc(disc("pal"));
    m_model.disc = QStringLiteral("pal");
    m_model.mode = GraphState::Running;
    for (int i = 0; i < steps && !HasFailure(); ++i)
        step(random);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayerModelTest, ::testing::Values(1u, 2u, 3u, 4u));
}

namespace
{
class PlayerInterplayTest : public PlayerModelTest
{
};

TEST_F(PlayerInterplayTest, ARulerClickWhilePausedInATitleStartedFromTheMenuShowsItsTarget)
{
    m_window->OpenDisc(disc("menu"));
    ASSERT_TRUE(waitUntil([this] { return menuShown(); }, 3000));
    const QPointF at = ui().ImageEnView1->mapToView(QPointF(360, 288));
    m_window->ImageEnView1MouseMove(int(at.x()), int(at.y()));
    m_window->ImageEnView1MouseDown();
    ASSERT_TRUE(waitUntil([this] { return onScreen() && onScreen()->title == 2 && onScreen()->frame > 5; }, 3000));
    pump(600);
    m_window->ButtonPlayPauseClick();
    pump(300);
    m_window->PositionSeconds = 2;
    m_window->SeekToPosition();
    ASSERT_TRUE(waitUntil([this] { return onScreen() && onScreen()->frame == 50; }, 3000))
        << "on screen: " << (onScreen() ? onScreen()->frame : -1);
}
}

namespace
{
TEST_F(PlayerInterplayTest, ATypedTimeWhilePausedInTheLastTitleShowsItsFrame)
{
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return onScreen().has_value(); }, 3000));
    pump(600);
    m_window->ButtonPlayPauseClick();
    m_window->BoxTitleChange(2);
    ASSERT_TRUE(waitUntil([this] { return onScreen() && *onScreen() == FrameCode { 0, 3 }; }, 3000));
    pump(600);
    m_window->Player().playAtTypedTime(TimeCode { 0, 0, 3, 13 });
    ASSERT_TRUE(waitUntil(
        [this] {
            return onScreen() && *onScreen() == FrameCode { 88, 3 };
        },
        3000))
        << "on screen: " << (onScreen() ? onScreen()->frame : -1);
}
}

namespace
{
// A jump made while playing and a Pause that follows before its first picture: the landing
// must reach the screen, whichever of the two the engine takes first.
TEST_F(PlayerInterplayTest, PauseRightAfterAJumpWhilePlayingShowsTheLanding)
{
    m_window->OpenDisc(disc("menu"));
    ASSERT_TRUE(waitUntil([this] { return menuShown(); }, 3000));
    for (const int delayMs : { 0, 5, 20, 60 }) {
        const QPointF at = ui().ImageEnView1->mapToView(QPointF(360, 416));
        m_window->ImageEnView1MouseMove(int(at.x()), int(at.y()));
        m_window->ImageEnView1MouseDown();
        ASSERT_TRUE(waitUntil([this] { return onScreen() && onScreen()->title == 3; }, 3000)) << delayMs;
        m_window->BoxTitleChange(0);
        if (delayMs > 0)
            pump(delayMs);
        m_window->ButtonPlayPauseClick();
        ASSERT_EQ(engine().State(), GraphState::Paused);
        EXPECT_TRUE(waitUntil([this] { return onScreen() && onScreen()->title == 1; }, 3000))
            << "pause " << delayMs
            << " ms after the jump; on screen: " << (onScreen() ? onScreen()->title * 10000 + onScreen()->frame : -1);
        // Back to the menu, playing, for the next case.
        m_window->BoxMenuChange(1);
        m_window->ButtonPlayPauseClick();
        ASSERT_TRUE(waitUntil([this] { return menuShown(); }, 3000)) << delayMs;
    }
}
}

namespace
{
// A title chosen while the menu holds its still plays to its end, and the menu it returns to
// holds its still again and takes a press: the disc's program must not run off its end.
TEST_F(PlayerInterplayTest, TheMenuATitleReturnsToStaysAndTakesAPress)
{
    m_window->OpenDisc(disc("menu"));
    ASSERT_TRUE(waitUntil([this] { return menuShown(); }, 3000));
    pump(300);
    m_window->BoxTitleChange(2);
    ASSERT_TRUE(waitUntil([this] { return onScreen() && onScreen()->title == 3; }, 3000));
    ASSERT_TRUE(waitUntil([this] { return menuShown(); }, 8000)) << "back in the menu after the title";
    pump(1000);
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(engine().State(), GraphState::Running);
    // The root menu asked for from the menu itself stays too.
    m_window->BoxMenuChange(1);
    pump(1000);
    ASSERT_TRUE(menuShown());
    const QPointF at = ui().ImageEnView1->mapToView(QPointF(360, 160));
    m_window->ImageEnView1MouseMove(int(at.x()), int(at.y()));
    m_window->ImageEnView1MouseDown();
    EXPECT_TRUE(waitUntil([this] { return onScreen() && onScreen()->title == 1; }, 3000));
}
}
