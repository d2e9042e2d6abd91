// The playback clock on a test clock: scaling, pause and resume, speed
// changes, set times and the split into days, hours, minutes, milliseconds.
#include "app/toolkit/playclock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <tuple>

// Beside the type in the global namespace, where the assertions find them.
bool operator==(const tClockTime& a, const tClockTime& b) {
  // A field added to the type must be added to both ties, or values that differ only there compare
  // equal.
  return std::tie(a.days, a.hours, a.minutes, a.milliseconds) ==
         std::tie(b.days, b.hours, b.minutes, b.milliseconds);
}
std::ostream& operator<<(std::ostream& o, const tClockTime& t) {
  return o << t.days << "d " << t.hours << "h " << t.minutes << "m " << t.milliseconds << "ms";
}

namespace KORVEL_UNITY_ID {

// The tests move now_ by hand, so no real time enters the results and they can be compared
// exactly.
class PlaybackClockTest : public ::testing::Test {
 protected:
  std::int32_t now_ = 5000;
  // The lambda captures the fixture and not the number, so each reading sees the current now_. The
  // member now_ is declared first and so has its value before the clock is built.
  PlaybackClock clock_{[this] { return now_; }};
};

// The product of factor, speed and real time is rounded once at the end, with halves going up: 3 *
// 0.5 * 3 = 4.5 gives 5, and -1.5 gives -1, not -2. Rounding before the factor would give 6 for
// the first.
TEST_F(PlaybackClockTest, ScaledTimeByFactorAndSpeed) {
  const struct {
    int factor;
    double speed;
    int real, scaled;
  } cases[] = {
      {1, 1.0, 3, 3}, {1, 0.5, 3, 2},   {1, 0.5, 1, 1},   {1, 0.4, 1, 0},
      {1, 2.5, 3, 8}, {3, 1.0, 7, 21},  {3, 0.5, 3, 5},   {2, 0.25, 5, 3},
      {1, 1.0, 0, 0}, {-1, 1.0, 4, -4}, {1, -0.5, 3, -1},
  };
  for (const auto& c : cases) {
    // Starting keeps a time that was set before, so each case first goes back to zero.
    clock_.reset();
    clock_.start(c.factor, c.speed);
    now_ += c.real;
    EXPECT_EQ(clock_.elapsedSinceStart(), c.scaled) << c.factor << " " << c.speed << " " << c.real;
    EXPECT_EQ(clock_.getElapsed().milliseconds, c.scaled);
  }
}

TEST_F(PlaybackClockTest, NewAndResetState) {
  // Factor and speed differ from the defaults, so the checks below show that reset restores both.
  clock_.start(4, 0.5);
  now_ += 100;
  clock_.reset();
  EXPECT_FALSE(clock_.started());
  EXPECT_FALSE(clock_.running());
  EXPECT_EQ(clock_.factor(), 1);
  EXPECT_EQ(clock_.speed(), 1.0);
  EXPECT_EQ(clock_.getElapsed(), tClockTime{});
  // Never started: zeros also after a set time; start keeps the set time.
  clock_.setElapsed({0, 0, 1, 7});
  EXPECT_EQ(clock_.getElapsed(), tClockTime{});
  clock_.start(1, 1.0);
  now_ += 3;
  EXPECT_EQ(clock_.getElapsed(), (tClockTime{0, 0, 1, 10}));
}

TEST_F(PlaybackClockTest, SetElapsedThenResume) {
  // 75 minutes are carried over: 1 h 75 min reads back as 2 h 15 min. Resuming also starts a clock
  // that never ran.
  clock_.setElapsed({0, 1, 75, 3});
  clock_.resume();
  EXPECT_EQ(clock_.getElapsed(), (tClockTime{0, 2, 15, 3}));
  // While running, a set time restarts the run from now.
  now_ += 500;
  // The 500 ms run before this call is dropped; only the 20 ms after it count.
  clock_.setElapsed({1, 0, 0, 0});
  now_ += 20;
  EXPECT_EQ(clock_.getElapsed(), (tClockTime{1, 0, 0, 20}));
}

TEST_F(PlaybackClockTest, PauseFreezesAndSpeedChangesOnlyWhileRunning) {
  clock_.start(1, 1.0);
  now_ += 100;
  clock_.pause();
  now_ += 1000;
  EXPECT_EQ(clock_.getElapsed().milliseconds, 100) << "paused time stands";
  clock_.setSpeed(2.0);
  EXPECT_EQ(clock_.speed(), 1.0) << "ignored while paused";
  clock_.pause();
  EXPECT_EQ(clock_.getElapsed().milliseconds, 100) << "a second pause adds nothing";
  clock_.resume();
  now_ += 10;
  clock_.setSpeed(0.5);  // 10 ms at speed 1 kept
  now_ += 40;            // 20 more at speed 0.5
  // The total adds finished stretches, each at its own speed: 100 + 10 * 1 + 40 * 0.5 = 130.
  EXPECT_EQ(clock_.getElapsed().milliseconds, 130);
  clock_.pause();
  EXPECT_FALSE(clock_.running());
  EXPECT_TRUE(clock_.started());
  EXPECT_EQ(clock_.getElapsed().milliseconds, 130);
}

// There is no field for seconds, so the milliseconds run up to 59999 before a minute is carried.
TEST(PlaybackClockSplit, Boundaries) {
  const struct {
    int t;
    tClockTime r;
  } cases[] = {
      {0, {}},
      {59999, {0, 0, 0, 59999}},
      {60000, {0, 0, 1, 0}},
      {3599999, {0, 0, 59, 59999}},
      {3600000, {0, 1, 0, 0}},
      {86399999, {0, 23, 59, 59999}},
      {86400000, {1, 0, 0, 0}},
      {2 * 86400000 + 3 * 3600000 + 4 * 60000 + 5, {2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaybackClock::split(c.t), c.r) << c.t;
}

TEST(PlaybackClockReal, DefaultReadsTheMillisecondTimer) {
  PlaybackClock clock;
  clock.start(1, 1.0);
  const int first = clock.elapsedSinceStart();
  // The bounds are loose because real time passes between the two calls.
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 60000);
}

}  // namespace KORVEL_UNITY_ID
