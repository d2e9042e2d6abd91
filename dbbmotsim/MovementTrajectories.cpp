/*
 * Keeps a trajectory in a map ordered by time and reads it back by time or by index. addSample and
 * hasSample treat times within the tolerance as equal, while getValue interpolates between exact
 * keys.
 */
#include "dbbmotsim/MovementTrajectories.h"

#include <cmath>
#include <iterator>

namespace {
constexpr double kTimeTolerance = 1e-6;
}

void tTrajectory::addSample(double t, const Triple& value) {
  auto it = samples_.lower_bound(t - kTimeTolerance);
  while (it != samples_.end() && it->first <= t + kTimeTolerance) {
    // The window ends are rounded sums, so the distance itself decides whether a sample is
    // replaced.
    if (std::fabs(it->first - t) <= kTimeTolerance)
      it = samples_.erase(it);
    else
      ++it;
  }
  samples_[t] = value;
}

tTrajectory::Triple tTrajectory::getValue(double t) const {
  if (samples_.empty()) return Triple{0.0, 0.0, 0.0};
  if (t <= samples_.begin()->first) return samples_.begin()->second;
  if (t >= samples_.rbegin()->first) return samples_.rbegin()->second;
  const auto upper = samples_.upper_bound(t);
  const auto lower = std::prev(upper);
  const double t0 = lower->first, t1 = upper->first;
  // The end checks above leave t strictly between two keys, so the divisor is positive: keys 1.0
  // and 3.0 with t 1.5 give w 0.25.
  const double w = (t - t0) / (t1 - t0);
  Triple r;
  for (int k = 0; k < 3; ++k) r[k] = lower->second[k] + (upper->second[k] - lower->second[k]) * w;
  return r;
}

tTrajectory::Triple tTrajectory::getSample(int i) const {
  if (samples_.empty()) return Triple{0.0, 0.0, 0.0};
  const int n = static_cast<int>(samples_.size());
  if (i < 0) i = 0;
  if (i >= n) i = n - 1;
  return std::next(samples_.begin(), i)->second;
}

// Unlike getSample, an index outside the samples is not clamped.
double tTrajectory::getTime(int i) const {
  if (i < 0 || i >= static_cast<int>(samples_.size())) return 0.0;
  return std::next(samples_.begin(), i)->first;
}

bool tTrajectory::hasSample(double t) const {
  auto it = samples_.lower_bound(t - kTimeTolerance);
  return it != samples_.end() && it->first <= t + kTimeTolerance;
}
