// The playback clock of the autonomous-manikin dialogs: real milliseconds
// scaled by an integer factor and a speed, started, paused, resumed and set
// to a time; and the dialogs' controller that holds it.
#ifndef KORVEL_APP_TOOLKIT_PLAYCLOCK_H
#define KORVEL_APP_TOOLKIT_PLAYCLOCK_H

#include <cstdint>
#include <functional>

#include "base/stopwatch.h"

// A clock time: days, hours, minutes, milliseconds.
struct tClockTime {
  int days = 0;
  int hours = 0;
  int minutes = 0;
  int milliseconds = 0;
};

class PlaybackClock {
 public:
  // Milliseconds of real time; a test hands in its own clock, the default
  // reads the clock's MilliSecTime.
  using tTimeSource = std::function<std::int32_t()>;

  PlaybackClock() = default;
  explicit PlaybackClock(tTimeSource source) : source_(std::move(source)) {}

  // Back to the new state (the millisecond timer a fresh one; a handed-in
  // source is kept).
  void reset();
  void start(int factor, double speed);
  void resume();
  void pause();
  void setSpeed(double speed);
  void setElapsed(const tClockTime& time);
  // Scaled milliseconds since the start tick.
  int elapsedSinceStart() const;
  // Accumulated time plus, while running, the scaled time since the start
  // tick; all zero when never started.
  tClockTime getElapsed() const;

  bool started() const { return started_; }
  bool running() const { return running_; }
  int factor() const { return factor_; }
  double speed() const { return speed_; }

  // A time in milliseconds split into days, hours, minutes, milliseconds.
  static tClockTime split(int milliseconds);

 private:
  int now() const { return source_ ? source_() : timer_.now(); }

  bool started_ = false;
  bool running_ = false;
  int startTick_ = 0;
  int accumulated_ = 0;
  int factor_ = 1;
  double speed_ = 1.0;
  MilliSecTime timer_;
  tTimeSource source_;
};

// The controller of the autonomous-manikin dialogs (its clock and active
// manikin so far).
class AutonomGui {
 public:
  AutonomGui() = default;
  explicit AutonomGui(PlaybackClock::tTimeSource source) : clock_(std::move(source)) {}

  void resetClock() { clock_.reset(); }
  // Takes the kernel's active manikin; true when there is one.
  bool getActiveManikin();

  PlaybackClock& clock() { return clock_; }
  long activeManikin() const { return manikin_; }

 private:
  PlaybackClock clock_;
  long manikin_ = 0;
};

#endif  // KORVEL_APP_TOOLKIT_PLAYCLOCK_H
