// The playback state alone, without a disc: each row starts from a state, applies one command
// or event, and says which state follows and what the pipeline is told to do.

#include "engine/playbackstate.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

using namespace stillmark::media;
using namespace stillmark::media::engine;

namespace
{

// Frames count from 0, so the last one is 999; the row that goes forwards from there has no next
// picture to move to.
constexpr int64_t TitleLength = 1000;

// The state a row starts from. Rows fill it by position and leave out trailing fields, so the
// order of the fields is part of the table: a new field belongs at the end, with a default that
// keeps the existing rows true. The defaults describe a paused player set to normal forward speed.
struct Before
{
    GraphState mode = GraphState::Paused;
    bool forward = true;
    // Speed 0 is a rate and not a mode: the player stays Running, yet a jump is then cued as if it
    // were paused.
    double rate = 1.0;
    bool walkingBack = false;
    // The kind of walk under way, which reconciling compares with what the rate asks for. An
    // every-frame walk goes on unchanged at 1.5, but at 3.0 it is replaced by one over key
    // pictures.
    bool walkingKeyOnly = false;
    // Sound is collected at normal forward speed. When this disagrees with the rate, reconciling a
    // running player whose picture is already shown also repositions: at frame 100, a change to
    // 2.0 restarts reading at 101.
    bool collectingSound = true;
    /// A jump to frame 50 of title 1 waits for its first picture.
    bool jumpPending = false;
    // Asks for one picture to be shown although the player is not moving. Pausing from Stopped
    // sets it, while pausing from Running does not, as a picture is already there.
    bool cue = false;
};

// One command or event. apply() reads forward and rate for SetRate alone, and place for Reconcile
// and JumpTo alone; the other kinds ignore all three.
struct Action
{
    enum class Kind
    {
        Run,
        Pause,
        Stop,
        SetRate,
        Reconcile,
        JumpTo,
        NavigatorJumped,
        Landed
    };
    Kind kind = Kind::Run;
    /// SetRate.
    bool forward = true;
    double rate = 1.0;
    /// Reconcile: where playback is; JumpTo: the landing.
    std::optional<FramePlace> place;
};

// What must hold after the action, again filled by position. The defaults match those of Before,
// so a row that ends paused with nothing else going on needs just its mode. The kind of walk has
// no field here; it shows only as keyOnly in the expected change.
struct After
{
    GraphState mode = GraphState::Paused;
    bool walkingBack = false;
    bool collectingSound = true;
    bool cue = false;
    bool jumpPending = false;
    /// The clock must re-anchor.
    bool rateChanged = false;
    // For Forward the frame is the first to show, for Backward it is one past the first to show.
    // From frame 100 already on screen, backwards therefore starts at 100 and shows 99 next,
    // whereas a landing on 100 not yet shown gives 101, so that 100 itself comes first. Backward
    // at 0 leaves nothing to show and so holds the picture.
    Reposition change {};
};

struct Row
{
    const char *name;
    Before before;
    Action action;
    After after;
};

using K = Action::Kind;
using R = Reposition::Kind;
constexpr GraphState Stopped = GraphState::Stopped;
constexpr GraphState Paused = GraphState::Paused;
constexpr GraphState Running = GraphState::Running;

// For actions that carry no data. JumpTo must not be built this way, because apply() dereferences
// its place.
Action act(K kind)
{
    return { kind, true, 1.0, std::nullopt };
}
Action rate(bool forward, double rate)
{
    return { K::SetRate, forward, rate, std::nullopt };
}
// Passing false for shown means that playback has landed on the frame but its picture is not on
// screen yet, which moves the expected start by one frame.
Action reconcileAt(int title, int64_t frame, bool shown = true)
{
    return { K::Reconcile, true, 1.0, FramePlace { title, frame, shown } };
}
Action jumpTo(int title, int64_t frame)
{
    return { K::JumpTo, true, 1.0, FramePlace { title, frame } };
}

// clang-format off
const Row rows[] = {
    // Only Run, Pause and Stop change the mode.
    { "RunFromStopped", { Stopped }, act(K::Run), { Running } },
    { "PauseFromStoppedCuesTheNextPicture", { Stopped }, act(K::Pause), { Paused, false, true, true } },
    { "PauseWhileRunningHoldsWithoutCue", { Running }, act(K::Pause), { Paused } },
    { "StopDropsTheCue", { Paused, true, 1.0, false, false, true, false, true }, act(K::Stop), { Stopped } },
    { "RunKeepsAPendingJump", { Paused, true, 1.0, false, false, true, true, true }, act(K::Run),
        { Running, false, true, true, true } },

    // Rates and directions are recorded, never acted on by themselves.
    { "NewRateWhilePausedOnlyRecords", { Paused }, rate(false, 2.0), { Paused, false, true, false, false, true } },
    { "TheSameRateAgainChangesNothing", { Running }, rate(true, 1.0), { Running } },

    // Reconciling a running player with direction and rate.
    { "NothingToReconcileWhilePaused", { Paused, false }, reconcileAt(1, 100), { Paused } },
    { "BackwardsStartsFromTheFrameShown", { Running, false }, reconcileAt(1, 100),
        { Running, true, false, false, false, false, { R::Backward, 1, 100, false } } },
    { "FastBackwardsWalksKeyPicturesOnly", { Running, false, 4.0 }, reconcileAt(1, 100),
        { Running, true, false, false, false, false, { R::Backward, 1, 100, true } } },
    { "BackwardsFromALandingNotYetShownShowsItFirst", { Running, false }, reconcileAt(1, 100, false),
        { Running, true, false, false, false, false, { R::Backward, 1, 101, false } } },
    { "BackwardsAgainAtTheSameKindOfWalkChangesNothing", { Running, false, 1.5, true, false, false },
        reconcileAt(1, 100), { Running, true, false } },
    { "BackwardsPastTheEveryFrameRateSwitchesToKeyPictures", { Running, false, 3.0, true, false, false },
        reconcileAt(1, 100), { Running, true, false, false, false, false, { R::Backward, 1, 100, true } } },
    { "ForwardsAfterBackwardsGoesOnAfterTheFrameShown", { Running, true, 1.0, true, false, false },
        reconcileAt(1, 100), { Running, false, true, false, false, false, { R::Forward, 1, 101, false } } },
    { "ForwardsAfterBackwardsFromALandingStartsAtIt", { Running, true, 1.0, true, false, false },
        reconcileAt(1, 100, false), { Running, false, true, false, false, false, { R::Forward, 1, 100, false } } },
    { "ForwardsAtTheTitlesLastFrameHoldsIt", { Running, true, 1.0, true, false, false },
        reconcileAt(1, TitleLength - 1), { Running, true, true, false, false, false, { R::Backward, 1, 0, false } } },
    { "FasterForwardsDropsTheSound", { Running, true, 2.0 }, reconcileAt(1, 100),
        { Running, false, false, false, false, false, { R::Forward, 1, 101, false } } },
    { "NormalSpeedAgainTakesTheSoundBack", { Running, true, 1.0, false, false, false }, reconcileAt(1, 100),
        { Running, false, true, false, false, false, { R::Forward, 1, 101, false } } },
    { "ARateChangeBeforeALandingLeavesTheReadAheadAlone", { Running, true, 2.0 }, reconcileAt(1, 100, false),
        { Running, false, false } },
    { "BackwardsInAMenuPlaysOnForwards", { Running, false }, reconcileAt(0, 30), { Running, false, false } },

    // Our own jumps.
    { "AJumpWhilePausedCuesItsLanding", { Paused }, jumpTo(1, 50),
        { Paused, false, true, true, true, false, { R::Forward, 1, 50, false } } },
    { "AJumpWhilePlayingForwardsNeedsNoCue", { Running, true, 2.0 }, jumpTo(1, 50),
        { Running, false, false, false, true, false, { R::Forward, 1, 50, false } } },
    { "AJumpWhileWalkingBackWalksBackFromItsTarget", { Running, false, 1.0, true, false, false }, jumpTo(1, 50),
        { Running, true, false, false, true, false, { R::Backward, 1, 51, false } } },
    { "AJumpWhileFastBackwardsKeepsKeyPictures", { Running, false, 8.0, true, true, false }, jumpTo(1, 50),
        { Running, true, false, false, true, false, { R::Backward, 1, 51, true } } },
    { "AJumpAtSpeedZeroIsCuedLikeAPausedOne", { Running, false, 0.0 }, jumpTo(1, 50),
        { Running, false, false, true, true, false, { R::Forward, 1, 50, false } } },

    // Events of the pipeline.
    { "TheLandingOnScreenEndsTheJump", { Paused, true, 1.0, false, false, true, true, true }, act(K::Landed),
        { Paused } },
    { "TheNavigatorsOwnJumpEndsTheWalkBack", { Running, false, 1.0, true, false, false, true },
        act(K::NavigatorJumped), { Running, false, false } },
    { "TheNavigatorsOwnJumpWhilePausedIsShown", { Paused, true, 1.0, false, false, true, true }, act(K::NavigatorJumped),
        { Paused, false, true, true } },
};
// clang-format on

PlaybackState stateFrom(const Before &before)
{
    // The fields are set directly instead of through commands, so a row tests one transition and
    // does not depend on the others being right.
    PlaybackState state;
    state.mode = before.mode;
    // Derived and not given by the rows: every mode but Stopped counts as started.
    state.started = before.mode != GraphState::Stopped;
    state.forward = before.forward;
    state.rate = before.rate;
    state.walkingBack = before.walkingBack;
    state.walkingKeyOnly = before.walkingKeyOnly;
    state.collectingSound = before.collectingSound;
    state.cue = before.cue;
    // The frame matches the one the rows' own jumps use, and it is unshown because a pending jump
    // is one whose picture has not appeared.
    if (before.jumpPending)
        state.jump = FramePlace { 1, 50, false };
    return state;
}

// Reconcile and JumpTo are the two calls that hand back a reposition. The others return a default
// one, which a row matches by leaving out its change.
Reposition apply(PlaybackState &state, const Action &action)
{
    switch (action.kind) {
    case K::Run:
        state.run();
        break;
    case K::Pause:
        state.pause();
        break;
    case K::Stop:
        state.stop();
        break;
    case K::SetRate:
        state.setRate(action.forward, action.rate);
        break;
    case K::Reconcile:
        return state.reconcile(action.place, TitleLength);
    case K::JumpTo:
        // The place must be set here, which jumpTo() sees to.
        return state.jumpTo(*action.place);
    case K::NavigatorJumped:
        state.navigatorJumped();
        break;
    case K::Landed:
        state.landed();
        break;
    }
    return {};
}

// Repositions are compared as text, so a failing row prints both in words, such as "backward title
// 1 frame 51 key pictures". For None the title and frame are left out, so leftover values in them
// cannot fail a row.
std::string describe(const Reposition &change)
{
    if (change.kind == R::None)
        return "none";
    return std::string(change.kind == R::Forward ? "forward" : "backward") + " title " + std::to_string(change.title)
        + " frame " + std::to_string(change.frame) + (change.keyOnly ? " key pictures" : "");
}

class PlaybackStateTransition : public ::testing::TestWithParam<Row>
{
};

TEST_P(PlaybackStateTransition, LeadsToTheExpectedStateAndReposition)
{
    const Row &row = GetParam();
    PlaybackState state = stateFrom(row.before);
    // Taken before the action, since a row says whether the serial moves and not by how much.
    // Setting backwards at 2.0 must move it; setting the same direction and rate again must not,
    // or the clock would re-anchor for nothing.
    const uint64_t serial = state.rateSerial;
    const Reposition change = apply(state, row.action);

    EXPECT_EQ(state.mode, row.after.mode);
    EXPECT_EQ(state.walkingBack, row.after.walkingBack);
    EXPECT_EQ(state.collectingSound, row.after.collectingSound);
    EXPECT_EQ(state.cue, row.after.cue);
    EXPECT_EQ(state.jump.has_value(), row.after.jumpPending);
    EXPECT_EQ(state.rateSerial != serial, row.after.rateChanged);
    EXPECT_EQ(describe(change), describe(row.after.change));
    // Limited to JumpTo because a jump can also be pending from the start, as in the row where Run
    // keeps it; that action has no place to compare with.
    if (row.after.jumpPending && row.action.kind == K::JumpTo) {
        // The landing is pending until its first picture is on screen.
        EXPECT_EQ(state.jump->frame, row.action.place->frame);
        EXPECT_FALSE(state.jump->shown);
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PlaybackStateTransition, ::testing::ValuesIn(rows),
    [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// Crosses the three modes with five actions, including pairs the table has no row for, such as a
// jump while stopped. Each pair gets a fresh state, so no action sees the effects of another.
TEST(PlaybackStateTest, OnlyRunPauseAndStopChangeTheMode)
{
    for (const GraphState mode : { Stopped, Paused, Running }) {
        for (const Action &action :
            { rate(false, 4.0), reconcileAt(1, 100), jumpTo(1, 50), act(K::NavigatorJumped), act(K::Landed) }) {
            Before before;
            before.mode = mode;
            PlaybackState state = stateFrom(before);
            apply(state, action);
            EXPECT_EQ(state.mode, mode) << "action " << int(action.kind);
        }
    }
}

} // namespace
