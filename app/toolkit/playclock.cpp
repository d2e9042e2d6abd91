// The playback clock and the autonomous-manikin dialogs' controller.
#include "app/toolkit/playclock.h"

#include "ngkernel/flat_interface/kvs.h"

void PlaybackClock::reset() {
  started_ = running_ = false;
  startTick_ = accumulated_ = 0;
  factor_ = 1;
  speed_ = 1.0;
  timer_ = MilliSecTime();
}

void PlaybackClock::start(int factor, double speed) {
  started_ = running_ = true;
  startTick_ = now();
  factor_ = factor;
  speed_ = speed;
}

void PlaybackClock::resume() {
  started_ = running_ = true;
  startTick_ = now();
}

void PlaybackClock::pause() {
  if (!running_) return;
  accumulated_ += elapsedSinceStart();
  running_ = false;
}

void PlaybackClock::setSpeed(double speed) {
  if (!running_) return;
  accumulated_ += elapsedSinceStart();
  startTick_ = now();
  speed_ = speed;
}

void PlaybackClock::setElapsed(const tClockTime& t) {
  accumulated_ = ((t.days * 1440 + t.hours * 60 + t.minutes) * 60000) + t.milliseconds;
  if (running_) startTick_ = now();
}

int PlaybackClock::elapsedSinceStart() const {
  const int d = now() - startTick_;
  const int scaled = factor_ == 1 ? d : factor_ * d;
  if (speed_ == 1.0) return scaled;
  return static_cast<int>(scaled * speed_ + 0.5);
}

tClockTime PlaybackClock::split(int t) {
  tClockTime r;
  if (t >= 86400000) r.days = t / 86400000;
  int rest = t % 86400000;
  if (rest >= 3600000) r.hours = rest / 3600000;
  rest %= 3600000;
  if (rest >= 60000) r.minutes = rest / 60000;
  r.milliseconds = rest % 60000;
  return r;
}

tClockTime PlaybackClock::getElapsed() const {
  if (!started_) return tClockTime{};
  return split(accumulated_ + (running_ ? elapsedSinceStart() : 0));
}

bool AutonomGui::getActiveManikin() {
  long id = 0;
  manikin_ = KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
  return manikin_ != 0;
}
