// The object-interface handle of a drag-link chain: a start joint and a
// list of body points, each with the conditions it is to meet.  The handle
// builds one fixed-point restriction and up to three direction restrictions
// per element, a restriction set bound to the manikin and an inverse
// kinematics solver over it; each computeCompletePosture hands new targets
// to the restrictions and lets the solver move the manikin.
//
// Unlike the other facades the handle owns what it built (solver,
// restriction set and restrictions) whatever its flag, and deletes it when
// it is destroyed; it must be destroyed before its manikin.  Because two
// handles sharing one solver would both delete it, handles cannot be copied
// or assigned: both throw InterfaceException 20003.
#ifndef KORVEL_NGKERNEL_INTERFACE_INVERSE_KINEMATICS_H
#define KORVEL_NGKERNEL_INTERFACE_INVERSE_KINEMATICS_H

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include "base/vector.h"
#include "ngkernel/common_code/posture_prediction/inverse_kinematics.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/manikin.h"

namespace NSKorvel {
namespace NSInterface {

class IInverseKinematics {
 public:
  // One chain element.
  struct DragLinkChainElement {
    IBodyPoint bodyPoint{nullptr, false};
    // Bit 1: hold the direction of the tangent (x) axis of the body part
    // that carries the point; bit 2 the normal (y) axis, bit 4 the binormal
    // (z) axis.
    std::int32_t directionMask = 0;
    // Hold the body point at a point in space.
    bool fixPoint = false;
    // Carried along, not read by the handle.
    bool secondFlag = false;
    // The allowed angle of the direction restrictions, radians.
    double angleTolerance = 0.0;
    // The tolerance of the fixed-point restriction.
    double distanceTolerance = 0.0;
  };

  // The targets of one element for one computation.
  struct DragLinkChainTarget {
    Point3d position;
    Vector3d tangentDirection;
    Vector3d normalDirection;
    Vector3d binormalDirection;
  };

  // The kind of restriction an element holds; a direction type t uses the
  // body part's axis t - 1.
  enum RestrictionType {
    FIXED_POINT = 0,
    TANGENT_DIRECTION = 1,
    NORMAL_DIRECTION = 2,
    BINORMAL_DIRECTION = 3,
  };

  // The solver's result, values as the solver gives them.
  enum Result {
    FULFILLED = NSCommonCode::NSPosturePrediction::InverseKinematics::Fulfilled,
    ITERATION_LIMIT_REACHED =
        NSCommonCode::NSPosturePrediction::InverseKinematics::IterationLimitReached,
    NOT_FULFILLED = NSCommonCode::NSPosturePrediction::InverseKinematics::NotFulfilled,
  };

  using Restrictions =
      std::map<std::pair<int, RestrictionType>, NSCommonCode::NSPosturePrediction::Restriction*>;

  // Builds the chain on `manikin`.  With a joint in `start_joint` every
  // element's body point must hang below it (InterfaceException 30001
  // "Ungueltige Kette" otherwise), and the posture degrees of freedom that
  // move the joint are held at their current values.  Per element i, in
  // order: with fixPoint a fixed-point restriction (tolerance and scale
  // distanceTolerance) under (i, FIXED_POINT); for each mask bit 1, 2, 4 a
  // direction restriction (tolerance and scale 1 - cos(angleTolerance))
  // under (i, TANGENT/NORMAL/BINORMAL_DIRECTION).  `weights` and
  // `dispersions` map degree-of-freedom names to the solver's per-DOF
  // values; names the manikin does not have are skipped.  With
  // `use_posture_model` the manikin's posture model steers the solver when it
  // is probability based; with `refer_to_current` (and no such model) the
  // posture the manikin holds now is the solver's reference.  Kernel
  // failures arrive converted (a tolerance that is 0 as 50043), an element
  // holding no body point gives 90011; a failing constructor frees
  // everything it built.
  IInverseKinematics(Manikin& manikin, const IJoint& start_joint,
                     const std::list<DragLinkChainElement>& elements,
                     const std::map<std::string, double>& weights,
                     const std::map<std::string, double>& dispersions, bool use_posture_model,
                     bool model_two_switch, bool refer_to_current = false);
  // Takes `solver` over (it is deleted with the handle whatever the flag);
  // no restriction set.
  IInverseKinematics(NSCommonCode::NSPosturePrediction::InverseKinematics* solver, bool flag);
  // Both throw InterfaceException 20003 "Trying to create an uncreateable
  // object" (nothing is shared or changed); self-assignment does nothing.
  IInverseKinematics(const IInverseKinematics& other);
  IInverseKinematics& operator=(const IInverseKinematics& other);
  // Deletes the solver, the restriction set and its restrictions.
  virtual ~IInverseKinematics();

  NSCommonCode::NSPosturePrediction::InverseKinematics* getObject() const { return solver_; }
  bool isValid() const { return solver_ != nullptr; }

  // Target i goes to the restrictions of element i: the position to its
  // fixed point, the three directions to its direction restrictions (only
  // those it has); targets beyond the elements change nothing, elements
  // beyond the targets keep their previous targets.  Then the solver moves
  // the manikin.  Kernel exceptions pass unconverted.
  Result computeCompletePosture(const std::list<DragLinkChainTarget>& targets);

  // The restrictions built for the elements, keyed by element index and
  // type (the held degrees of freedom are not among them).
  const Restrictions& getRestrictions() const { return restrictions_; }
  // The restriction set of the chain; null for a handle made from a solver.
  NSCommonCode::NSPosturePrediction::RestrSet* getRestrictionSet() const { return set_; }

 private:
  // Whether every element's body point hangs below `start_joint`'s joint:
  // walking from the point to its body part's start joint, and on from
  // there, reaches it.  An empty list is correct.
  bool checkForCorrectChain(const IJoint& start_joint,
                            const std::list<DragLinkChainElement>& elements) const;
  // Adds a direction restriction of `body_part_name`'s axis type - 1 under
  // (index, type); nothing for FIXED_POINT.
  void insertDirectionRestriction(const std::string& body_part_name, int index,
                                  RestrictionType type, double angle);
  // Builds the chain (the constructor's work, unconverted).
  void build(Manikin& manikin, const IJoint& start_joint,
             const std::list<DragLinkChainElement>& elements,
             const std::map<std::string, double>& weights,
             const std::map<std::string, double>& dispersions, bool use_posture_model,
             bool model_two_switch, bool refer_to_current);
  // Deletes what the handle owns and leaves it empty.
  void release() noexcept;

  NSCommonCode::NSPosturePrediction::InverseKinematics* solver_ = nullptr;
  [[maybe_unused]] bool flag_ = false;  // as the caller gave it; nothing reads it
  NSCommonCode::NSPosturePrediction::RestrSet* set_ = nullptr;
  Restrictions restrictions_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_INVERSE_KINEMATICS_H
