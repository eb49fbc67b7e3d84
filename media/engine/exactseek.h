#pragma once

// The exact seek: a jump that shows one frame of a title, whether the player runs or not, and
// the base of frame steps. Its target, how far it has got, its retries and how it ended live
// here and nowhere else.

#include <cstdint>
#include <optional>

namespace stillmark::media::engine
{

/// How often a search may start again earlier because it landed past its target.
inline constexpr int MaxSeekRetries = 8;

/**
 * One exact seek at a time, guarded by Shared's mutex. The facade begins and cancels it; the
 * reader thread alone acts on the disc for it (enters the title, searches, starts again
 * earlier); the decoding thread says when the target decoded, failed, or came too late, and
 * the presenter when it is on screen.
 */
class ExactSeek
{
public:
    enum class Phase
    {
        /// No seek, or the last one has ended.
        Idle,
        /// Waiting for the reader to enter the title; it searches at the title's first unit.
        Entering,
        /// The reader has searched and checks where the search landed; no data goes out yet.
        Searching,
        /// Data goes out from the landing; the decoder looks for the target.
        Decoding,
        /// The decoder's first picture came after the target: the reader must start earlier.
        Restarting,
        /// The target, or the picture standing in for it, is on its way to the screen.
        Presenting
    };

    /// What the reader does at a navigation unit of the seek's title.
    enum class Step
    {
        /// Nothing: the seek is not the reader's now.
        None,
        /// Search for searchFrame().
        Search,
        /// Play the title from its start: no search reaches its first unit (titles with angles).
        TitleStart,
        /// The landing holds: data goes out from here.
        Accept
    };

    // The facade.
    void begin(uint64_t generation, int title, int64_t target);
    /// Ends a seek still in progress unshown: a newer jump replaced it, or the disc cannot
    /// deliver it.
    void cancel();

    // The reader.
    /// The reader plays the seek's title for `generation`: the frame to enter the title at
    /// (chapter and search), or nothing when the seek is no longer that generation's.
    std::optional<int64_t> enter(uint64_t generation);
    /// True while the seek waits for the reader in `generation`: what it reads belongs to the
    /// old place.
    bool withReader(uint64_t generation) const;
    /// The reader has reached a navigation unit starting at `unitFrame` of the seek's title.
    Step atUnit(int64_t unitFrame, int fps);
    /// The decoder asked for an earlier start, which the reader makes in a new generation.
    bool restartDue() const { return m_phase == Phase::Restarting; }
    void restart(uint64_t generation);

    // The decoding thread.
    /// True while the decoder looks for the target of `generation`.
    bool decodingFor(uint64_t generation) const { return m_phase == Phase::Decoding && m_generation == generation; }
    /// True while the pictures of `generation` are of no use: the reader starts again earlier.
    bool restartingFor(uint64_t generation) const { return m_phase == Phase::Restarting && m_generation == generation; }
    /// The first picture decoded lies after the target (an open group of pictures lost its
    /// leading pictures): true when the reader will start earlier, false when the retries are
    /// spent and the nearest picture must do.
    bool startEarlier(int fps);
    void targetDecoded();

    // The presenter.
    void shown();

    // Anyone holding the mutex.
    bool active() const { return m_phase != Phase::Idle; }
    Phase phase() const { return m_phase; }
    /// The last seek begun has shown its frame or failed.
    bool settled() const { return m_finished == m_requested; }
    bool lastShown() const { return m_lastShown; }
    uint64_t generation() const { return m_generation; }
    int title() const { return m_title; }
    int64_t target() const { return m_target; }
    int64_t searchFrame() const { return m_searchFrame; }
    int attempt() const { return m_attempt; }

private:
    enum class Retry
    {
        None,
        Earlier,
        TitleStart
    };
    /// The one rule for a search that landed past its target.
    Retry landedLate(int fps);
    void finish(bool shown);

    Phase m_phase = Phase::Idle;
    uint64_t m_generation = 0;
    int m_title = 0;
    int64_t m_target = 0;
    /// Where the search starts: the target at first, earlier after each retry.
    int64_t m_searchFrame = 0;
    int m_attempt = 0;
    /// The search cannot start early enough: enter the title at its start instead.
    bool m_fromTitleStart = false;
    uint64_t m_requested = 0;
    uint64_t m_finished = 0;
    bool m_lastShown = false;
};

} // namespace stillmark::media::engine
