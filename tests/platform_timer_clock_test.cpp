// The timer clock: exact intervals, or ticks of a system clock with its 10 ms minimum interval.

#include <gtest/gtest.h>

#include <vector>

#include "test_adapters.h"
#include "platform/window/controls.h"
#include "platform/window/headless_host.h"

using namespace platform;

namespace {

struct ClockCase {
    const char* what;
    uint32_t tickMicros;  // 0: exact
    uint64_t startAt;     // when the timer is enabled
    int interval;
    std::vector<uint64_t> firings;  // the first ones, in virtual milliseconds
};

std::vector<uint64_t> firingsOf(const ClockCase& c) {
    HeadlessHost host{false, {}, testing_support::adapters()};
    host.loop().setTimerClock(c.tickMicros);
    Timer timer{"t"};
    timer.setInterval(c.interval);
    std::vector<uint64_t> fired;
    timer.onTimer = [&] { fired.push_back(host.nowMs()); };
    host.loop().addTimer(timer);
    host.advance(c.startAt);
    timer.setEnabled(true);
    while (fired.size() < c.firings.size() && host.nowMs() < 10000) host.advance(1);
    return fired;
}

}  // namespace

TEST(TimerClock, TimersFireOnTheClockTicksWithIntervalsRoundedUp) {
    const ClockCase cases[] = {
        {"exact keeps 5 ms literal", 0, 0, 5, {5, 10, 15, 20}},
        {"exact from an odd start", 0, 3, 80, {83, 163}},
        // 15.625 ms ticks fall at 15.625, 31.25, 46.875, 62.5 ...: a timer fires in the first whole
        // millisecond at or after its tick.
        {"5 ms is raised to 10 and fires on every tick", 15625, 0, 5, {16, 32, 47, 63, 79, 94, 110, 125}},
        {"80 ms takes six ticks", 15625, 0, 80, {94, 188, 282}},
        {"300 ms takes twenty ticks", 15625, 0, 300, {313, 625}},
        // Started between ticks, the interval counts from the tick before: 15.625 + 10 waits for 31.25.
        {"started between ticks", 15625, 20, 10, {32, 47}},
        // From 15.625 (seen at 16 ms), 31 ms expires at 46.625, before the tick of 46.875; counted from
        // the millisecond instead, it would wait a tick longer.
        {"counted from the tick, not the millisecond", 15625, 16, 31, {47, 79}},
        {"a 10 ms clock raises 5 ms to 10", 10000, 0, 5, {10, 20, 30}},
        {"a 1 ms clock keeps the 10 ms minimum", 1000, 0, 5, {10, 20}},
        {"a 1 ms clock keeps longer intervals", 1000, 2, 80, {82, 162}},
    };
    for (const ClockCase& c : cases) EXPECT_EQ(firingsOf(c), c.firings) << c.what;
}

TEST(TimerClock, ALateTimerFiresAtOnceThenBackOnTheTicks) {
    HeadlessHost host{false, {}, testing_support::adapters()};
    host.loop().setTimerClock(15625);
    Timer timer{"t"};
    timer.setInterval(5);
    bool idle = true;  // the loop does not wake for it, so it is overdue when the loop next runs, at 40 ms
    timer.idleWhen = [&] { return idle; };
    std::vector<uint64_t> fired;
    timer.onTimer = [&] { fired.push_back(host.nowMs()); };
    host.loop().addTimer(timer);
    timer.setEnabled(true);
    host.advance(40);
    idle = false;
    host.advance(30);
    // Once at 40, then from the tick of 31.25 (the last before 40) on: 46.875 and 62.5.
    EXPECT_EQ(fired, (std::vector<uint64_t>{40, 47, 63}));
}
