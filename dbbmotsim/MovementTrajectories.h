// The movement records every stage of the motion simulation passes on: a
// named time series of triples, a movement of body-point and joint
// trajectories with its duration, and a selected reference motion.
#ifndef KORVEL_DBBMOTSIM_MOVEMENTTRAJECTORIES_H
#define KORVEL_DBBMOTSIM_MOVEMENTTRAJECTORIES_H

#include <array>
#include <cstddef>
#include <list>
#include <map>
#include <string>

// A named time series: body-point samples are world coordinates, joint
// samples three angles in degrees.  At most one sample per time (within
// 1e-6).
class tTrajectory {
 public:
  using Triple = std::array<double, 3>;

  tTrajectory() = default;
  explicit tTrajectory(const std::string& name) : name_(name) {}

  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }

  // Removes any sample within 1e-6 of t, then inserts (t, value).
  void addSample(double t, const Triple& value);
  // Linear interpolation; (0, 0, 0) without samples, the end samples'
  // triples before the first and from the last sample on.
  Triple getValue(double t) const;
  // The sample of index i clamped into the samples; (0, 0, 0) without any.
  Triple getSample(int i) const;
  // The time of sample i (counted from the first); 0 outside the samples.
  double getTime(int i) const;
  bool hasSample(double t) const;
  std::size_t size() const { return samples_.size(); }
  bool empty() const { return samples_.empty(); }
  const std::map<double, Triple>& getSamples() const { return samples_; }
  void clear() { samples_.clear(); }

 private:
  std::string name_;
  std::map<double, Triple> samples_;
};

namespace NSAnimCore {

class tMovementTrajectories {
 public:
  tMovementTrajectories() = default;
  tMovementTrajectories(const tMovementTrajectories&) = default;
  tMovementTrajectories& operator=(const tMovementTrajectories&) = default;
  virtual ~tMovementTrajectories() = default;

  std::list<tTrajectory> bodyPointTrajectories;
  std::list<tTrajectory> jointTrajectories;
  double duration = 0.0;
};

// A reference motion as the motion selection returns it: the movement and
// its result information (text keys to text values).
struct tReferenceMotion {
  tMovementTrajectories movement;
  std::map<std::string, std::string> information;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_MOVEMENTTRAJECTORIES_H
