/*
 * Carries the engine from one playback position to the next by numbering them as generations. A
 * jump raises the generation and empties the queues under the mutex, and pushPacket then refuses
 * what the reader still delivers for the old position. The picture on screen stays in `current`
 * until a new one replaces it. Functions ending in Locked expect the caller to hold the mutex.
 */
#include "shared.h"

#include <algorithm>

namespace stillmark::media::engine
{

uint64_t Shared::nextSerial()
{
    // Atomic, so no mutex is needed; the first serial handed out is 1.
    static std::atomic<uint64_t> serial { 0 };
    return ++serial;
}

uint64_t Shared::beginGenerationLocked()
{
    const uint64_t next = ++generation;
    packets.clear();
    packetBytes = 0;
    pictures.clear();
    audioPackets.clear();
    audioBytes = 0;
    subpictures.clear();
    keptSubpictures.clear();
    highlight = {};
    menuShown = false;
    ++overlaySerial;
    return next;
}

uint64_t Shared::beginNavigatorJumpLocked()
{
    const uint64_t next = beginGenerationLocked();
    seek.cancel();
    playback.navigatorJumped();
    changed.notify_all();
    return next;
}

// Does not notify `changed`; waking the reader is left to the caller.
uint64_t Shared::queueJumpLocked(Command command)
{
    command.generation = beginGenerationLocked();
    // A newer jump replaces every jump still waiting; the first-play start stays, and so do
    // stream choices, which the jump may be there to show.
    std::erase_if(commands, [](const Command &c) { return c.kind != Command::Kind::Start && !c.isStreamChoice(); });
    seek.cancel();
    commands.push_back(command);
    return command.generation;
}

void Shared::repositionLocked(const Reposition &change)
{
    Command command;
    command.title = change.title;
    switch (change.kind) {
    case Reposition::Kind::None:
        return;
    case Reposition::Kind::Forward:
        command.kind = Command::Kind::PlayTime;
        playback.jump = FramePlace { change.title, change.frame, false };
        // queueJumpLocked cancels any seek and runs first, as an argument, so the new seek begins
        // after that and under the jump's generation.
        seek.begin(queueJumpLocked(command), change.title, change.frame);
        return;
    case Reposition::Kind::Backward:
        command.kind = Command::Kind::Reverse;
        command.targetFrame = change.frame;
        command.keyOnly = change.keyOnly;
        break;
    }
    queueJumpLocked(command);
}

void Shared::pushPacket(Packet packet, std::unique_lock<std::mutex> &lock)
{
    // The lock stays held on return, whoever took it.
    if (!lock.owns_lock())
        lock.lock();
    if (packet.generation != generation)
        return;
    const bool wasEmpty = packets.empty();
    // Counted before the move below, which takes the data out of `packet`.
    packetBytes += packet.data.size();
    packets.push_back(std::move(packet));
    // Waking everyone per 2 KB packet costs more than decoding; only an empty queue has waiters.
    if (wasEmpty)
        changed.notify_all();
}

// Must be called without the mutex, which it locks itself; `wakeup` runs after the unlock, so it
// may lock the mutex too.
void Shared::postEvent(int event)
{
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    changed.notify_all();
    notify();
}

int64_t Shared::titleLength(int title) const
{
    return title >= 1 && size_t(title) <= info.titles.size() ? info.titles[size_t(title - 1)].lengthFrames : 0;
}

std::optional<FramePlace> Shared::placeLocked() const
{
    // A pending jump wins, since `current` may still show the frame from before it.
    if (playback.jump)
        return playback.jump;
    if (current)
        return FramePlace { current->title, current->frameIndex, true };
    return std::nullopt;
}

} // namespace stillmark::media::engine
