// Coupled limits: ranges of motion that tie several degrees of freedom
// together, beside each degree of freedom's own limits.  A chain of joints
// bends no further in all than the region it models (the neck's joints
// together, the neck and the thoracic spine together), and a muscle that
// spans two joints stops one of them by the angle of the other (the
// hamstrings stop the hip's flexion while the knee is straight).  Each
// limit bounds a weighted sum of joint angles,
//
//   lower <= sum over its terms of coefficient * value <= upper,
//
// the values in the kernel's radians, and names its publication.  The
// limits of a gender are the file "<gender>_coupledlimits.def" in the model
// definition (written by the body generator); a gender without the file has
// none.
//
// A limit may bound an angle instead that no sum of joint coordinates
// measures: the elevation of a body line (the clavicle, sternoclavicular
// joint to shoulder joint) above the plane square to a body axis (the
// thorax, T12/L1 to C7/T1), less the same elevation with the joints
// between them at zero, so that it counts from the neutral posture as the
// published range does.
//
// Or the deviation of one body line (the forearm, elbow to wrist) seen in
// a segment's frame (the hand's: its axis along the third metacarpal, and
// its side along the knuckles towards the index finger, square to the
// axis): the angle of the line towards the side (radial and ulnar
// deviation) or towards the segment's normal, the axis crossed with the
// side (flexion and extension), less the same angle with the joints
// between them at zero.  The joint coordinates of a wrist need not be
// these angles: turned far to the ulnar side and flexed, its hand's axis
// leaves the forearm's line by more than the coordinate says.
//
// They are the body's: every solver that moves joints reads them here (the
// posture prediction's stages, the inverse kinematics, the manual joint
// moves), so that no posture a solver leaves passes them.  A limit is
// linear in the values, so a straight blend between two postures within
// the limits stays within them.
//
// File: <BCoupledLimits> holding <MLimit Name=".." Source=".."
// MinimumDegrees=".." MaximumDegrees=".."> elements (a missing bound is
// open), each holding <MTerm DOFName=".." Coefficient=".."/> elements, or
// instead an elevation's <MLine From=".." To=".." AxisFrom=".."
// AxisTo=".."/> or a deviation's <MDeviation From=".." To=".."
// AgainstFrom=".." AgainstTo=".." SideFrom=".." SideTo=".."
// Towards="Side|Normal"/> (body point names: the segment's axis, the line
// measured, the segment's side; Towards is Side where missing).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_COUPLED_LIMITS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_COUPLED_LIMITS_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {

class BasicManikin;
class BodyPoint;

struct CoupledLimit {
  enum class Kind { kSum, kElevation, kDeviation };
  Kind kind = Kind::kSum;
  // A deviation towards the segment's normal instead of its side.
  bool towardsNormal = false;
  std::string name;
  std::string source;
  // Degree of freedom by name, and its coefficient.
  std::vector<std::pair<std::string, double>> terms;
  // An elevation's points (line from, line to, axis from, axis to), or a
  // deviation's (axis from, axis to, line from, line to, side from, side
  // to); empty for a sum.
  std::vector<std::string> points;
  // Radians; infinite where the file gives no bound.
  double lower = 0.0;
  double upper = 0.0;
};

// One limit bound to a manikin's degrees of freedom.
struct BoundCoupledLimit {
  const CoupledLimit* limit = nullptr;
  std::vector<std::pair<DegreeOfFreedom, double>> terms;
  // An elevation's or a deviation's points, its angle at the neutral
  // posture (radians) and the degrees of freedom that change it.
  std::vector<const BodyPoint*> points;
  double neutral = 0.0;
  DOFSet moving;
  std::vector<DegreeOfFreedom> movingList;  // `moving` in ascending order

  // The weighted sum, or the elevation or deviation from the neutral one,
  // at the current posture (radians).
  double value() const;
  // Its derivatives by the degrees of freedom that change it (a sum's
  // terms, the moving ones of an elevation or a deviation), into `out`
  // (emptied first).
  void gradient(std::vector<std::pair<DegreeOfFreedom, double>>& out) const;
  // How far the sum lies outside the limit (0 inside).
  double excess() const;
  bool involves(const DegreeOfFreedom& dof) const;

 private:
  void deviationGradient(std::vector<std::pair<DegreeOfFreedom, double>>& out) const;
};

class CoupledLimits {
 public:
  // The limits of a file; nullopt when there is no such file.
  // ModelBaseException 51 (the path) for a file that names no degree of
  // freedom in a limit, gives a bound or coefficient that is no finite
  // number, or a lower bound above the upper one; the reader's own codes
  // for an unreadable file.
  static std::optional<std::vector<CoupledLimit>> read(const std::string& path);
  // The limits of the manikin's gender (read once per file; empty without
  // a gender or a file).
  static const std::vector<CoupledLimit>& ofManikin(const BasicManikin& manikin);
  // The manikin's limits bound to its degrees of freedom; a limit that
  // names a degree of freedom the manikin lacks is left out.
  static std::vector<BoundCoupledLimit> bind(BasicManikin& manikin);

  // The values `dof` may take within its own limits and every bound limit
  // that involves it, the other values held as they are.  Where the others
  // already put a limit out of reach, the interval shrinks to the end
  // nearest to it.
  static void rangeOf(const std::vector<BoundCoupledLimit>& limits, const DegreeOfFreedom& dof,
                      double& lower, double& upper);
  // Moves each of `moved` in turn into its range (rangeOf) so that the
  // limits that involve them hold again; the others stay.  An elevation
  // or a deviation that a moved value passes takes that value back towards
  // its zero, to where the angle meets its bound (to zero where it does
  // not).
  // Nothing without limits.
  static void keepWithin(BasicManikin& manikin, const std::vector<DegreeOfFreedom>& moved);
  // The limits the current posture passes by more than `tolerance`
  // (radians).
  static std::vector<const BoundCoupledLimit*> passed(const std::vector<BoundCoupledLimit>& limits,
                                                      double tolerance);

  // For tests: forgets the files read.
  static void resetCache();

 private:
  // Finds an elevation's or a deviation's points and its neutral value;
  // false when the manikin lacks a point.
  static bool bindPoints(BasicManikin& manikin, BoundCoupledLimit& b);
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_COUPLED_LIMITS_H
