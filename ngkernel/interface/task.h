// The object-interface facade of a manikin's task (its restriction set).
// Non-owning: the facade never deletes the set (see facade.h for the copy,
// assignment and destruction rules of undestroyable facades).
#ifndef KORVEL_NGKERNEL_INTERFACE_TASK_H
#define KORVEL_NGKERNEL_INTERFACE_TASK_H

#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/interface/restrictions.h"

namespace NSKorvel {
namespace NSInterface {

class Manikin;

class Task {
 public:
  // Which point-bound restrictions (target, fixed point, limit surface) a
  // list passes, by what their body object was resolved to.  Consistent:
  // status ACTIVE for the manikin.  Any other value passes none.  Direction
  // and force-coupling lists pass all for ALL and BODY_PARTS, the
  // consistent ones for CONSISTENT_BODY_PARTS, and none otherwise.  The
  // underlying type is fixed, so every int is a value a caller may pass.
  enum RestrictionMode : int {
    ALL = 0,
    BODY_POINTS = 1,  // a plain body point, or not resolved yet
    BODY_PARTS = 2,
    SKIN_SURFACES = 3,
    NO_RESTRICTIONS = 4,
    CONSISTENT_BODY_POINTS = 5,
    CONSISTENT_BODY_PARTS = 6,
    CONSISTENT_SKIN_SURFACES = 7
  };

  Task(NSCommonCode::NSPosturePrediction::RestrSet* set, bool undestroyable)
      : task_(set, undestroyable) {}
  Task(const Task&) = default;
  Task& operator=(const Task&) = default;
  virtual ~Task() = default;

  NSCommonCode::NSPosturePrediction::RestrSet* getObject() const { return task_.get(); }
  bool isValid() const { return task_.get() != nullptr; }

  // Restrictions of every kind.
  long getNumOfRestrictions() const;
  // The restrictions of one kind in the order of the set; with a mode only
  // those that pass it, consistency judged for the set's own manikin.
  std::vector<ITargetRestriction> getListOfTargetRestriction(RestrictionMode mode) const;
  std::vector<IFixedPointRestriction> getListOfFixedPointRestriction(RestrictionMode mode) const;
  std::vector<ILimitSurfaceRestriction> getListOfLimitSurfaceRestriction(
      RestrictionMode mode) const;
  std::vector<IDirectionRestriction> getListOfDirectionRestriction(RestrictionMode mode) const;
  std::vector<IForceCouplingRestriction> getListOfForceCouplingRestriction(
      RestrictionMode mode) const;
  std::vector<IStiffJointRestriction> getListOfStiffJointRestriction() const;
  std::vector<IPelvisRotationRestriction> getListOfPelvisRotationRestriction() const;
  std::vector<IPelvisTranslationRestriction> getListOfPelvisTranslationRestriction() const;
  std::vector<IGraspRestriction> getListOfGraspRestriction() const;
  std::vector<IExtendedGraspRestriction> getListOfExtendedGraspRestriction() const;
  std::vector<IBalanceRestriction> getListOfBalanceRestriction() const;
  std::vector<ITorsoAngleRestriction> getListOfTorsoAngleRestriction() const;
  std::vector<ILumbarCurvatureRestriction> getListOfLumbarCurvatureRestriction() const;
  std::vector<IStiffLumbarSpineRestriction> getListOfStiffLumbarSpineRestriction() const;
  // Whether a point-bound restriction passes `mode`, consistency judged for
  // `manikin` (may be null).
  static bool isRestrFromRestrictionMode(const Manikin* manikin, const IRestriction& restriction,
                                         RestrictionMode mode);

 private:
  FacadeRef<NSCommonCode::NSPosturePrediction::RestrSet> task_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_TASK_H
