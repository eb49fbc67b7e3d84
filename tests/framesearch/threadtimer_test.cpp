/*
 * Checks when a timer ticks, and how a frame rate becomes its interval. Ticks are received through
 * the event loop, so a helper pumps events for a given time and counts them. The time limits are
 * loose on the side where a busy machine could delay a tick.
 */
#include "threadtimer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "formfindframe.h"

namespace
{
int ticksWithin(ThreadTimer &timer, int ms)
{
    int ticks = 0;
    const auto connection = QObject::connect(&timer, &ThreadTimer::timeout, [&] { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The lambda refers to the local counter, so the connection must not outlive this call.
    QObject::disconnect(connection);
    return ticks;
}

TEST(ThreadTimer, IntervalFollowsFramesPerSecondAndAZeroIntervalNeverTicks)
{
    // Whole division of 1000 by the rate: 3 gives 333 and 1001 gives 0. Rates below 1 are taken as
    // 1.
    const struct
    {
        int framesPerSec;
        int interval;
    } cases[] = { { 25, 40 }, { 3, 333 }, { 1000, 1 }, { 1001, 0 }, { 99999, 0 }, { 0, 1000 }, { -4, 1000 } };
    for (const auto &c : cases)
        EXPECT_EQ(TFormFindFrame::intervalFor(c.framesPerSec), c.interval) << c.framesPerSec;

    ThreadTimer timer;
    timer.setInterval(0);
    timer.setEnabled(true);
    EXPECT_EQ(ticksWithin(timer, 150), 0);
    // The timer stayed enabled at interval 0, so a new interval is enough to start the ticks.
    timer.setInterval(5);
    EXPECT_GT(ticksWithin(timer, 150), 0) << "a usable interval ticks again";
    timer.setEnabled(false);
    EXPECT_EQ(ticksWithin(timer, 100), 0);
}

TEST(ThreadTimer, FirstTickComesOneIntervalAfterEnablingAndANewIntervalWaitsAfresh)
{
    ThreadTimer timer;
    timer.setInterval(150);
    QElapsedTimer clock;
    qint64 firstTick = -1;
    QObject::connect(&timer, &ThreadTimer::timeout, [&] {
        if (firstTick < 0)
            firstTick = clock.elapsed();
    });
    clock.start();
    timer.setEnabled(true);
    // Shorter than the interval, so no tick is due yet.
    ticksWithin(timer, 100);
    // Restarting the wait 100 ms in puts the first tick at 250 ms at the earliest.
    timer.setInterval(150);
    ticksWithin(timer, 400);
    ASSERT_GE(firstTick, 0);
    // Without a fresh wait the tick would come at about 150 ms; the 5 ms below 250 allow for timer
    // rounding.
    EXPECT_GE(firstTick, 245);
}

TEST(ThreadTimer, AHandlerThatDisablesTheTimerGetsNoFurtherTicks)
{
    ThreadTimer timer;
    timer.setInterval(5);
    int ticks = 0;
    QObject::connect(&timer, &ThreadTimer::timeout, [&] {
        if (++ticks == 3)
            timer.setEnabled(false);
    });
    timer.setEnabled(true);
    ticksWithin(timer, 200);
    // Some 40 ticks would fit into 200 ms, so exactly 3 shows that none arrives after the handler
    // disables the timer.
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isEnabled());
}
}
