// Prescribes the torso angle (radians) during posture prediction.  The
// restriction has no values of its own: it owns one alignment restriction
// of the axis from "GHZ" to "PTN" with the direction (sin a, 0, cos a) and
// hands it to the posture prediction as its sub-restriction.  The
// sub-restriction is not saved; construction, restore and updateTorsoAngle
// build it anew and bind it to the manikin the restriction is bound to.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TORSO_ANGLE_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TORSO_ANGLE_RESTRICTION_H

#include <list>
#include <memory>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/alignment_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class TorsoAngleRestriction : public Restriction {
 public:
  explicit TorsoAngleRestriction(double angle);
  // From the "TorsoAngleRestriction" element `node`.
  TorsoAngleRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  // The angle and flag; a new sub-restriction bound as the original's.
  TorsoAngleRestriction(const TorsoAngleRestriction& other);
  TorsoAngleRestriction& operator=(const TorsoAngleRestriction&) = delete;
  ~TorsoAngleRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "TorsoAngleRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "TorsoAngleRestriction" with "TorsoAngle", "toBeUpdated" (only
  // when set) and the "Restriction" part.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads the element back and builds a new sub-restriction.
  void restore(const NSModelFoundation::IModelNode& node) override;

  ValueVector getValues() const override { return {}; }
  DerivativeMap getDerivatives(const DOFSet&) const override { return {}; }
  BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  // Those of the sub-restrictions.
  DOFSet getInfluencingDOFs() const override;
  TorsoAngleRestriction* clone() const override { return new TorsoAngleRestriction(*this); }
  // By creation serial.
  bool lessThan(const Restriction& other) const override;
  // The owned sub-restrictions (the restriction keeps them).
  std::list<Restriction*> getSubRestrictions() override;
  // Binds the sub-restrictions too; consistent when there is one and none
  // is left without its body points.
  void updateManRef(NSModelFoundation::BasicManikin* manikin) override;
  // Every sub-restriction fulfilled.
  bool isFulfilled() const override;
  bool isRelevantForLowerHalf() const override { return false; }

  // Stores the angle, replaces the sub-restriction and sends
  // kRestrictionModified.
  void updateTorsoAngle(double angle);
  double getTorsoAngle() const { return angle_; }
  bool toBeUpdated() const { return to_be_updated_; }
  void setToBeUpdated(bool value) { to_be_updated_ = value; }

 private:
  // A new alignment for the current angle, bound to `manikin_` (unbound and
  // manikin-inconsistent while there is none).
  void buildSubRestriction();
  // Binds the sub-restrictions to `manikin_` and sets the consistency.
  void bindSubRestrictions();

  double angle_ = 0.0;
  bool to_be_updated_ = false;
  std::list<std::unique_ptr<Restriction>> sub_restrictions_;
  // The manikin of the last binding (null while unbound).
  NSModelFoundation::BasicManikin* manikin_ = nullptr;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TORSO_ANGLE_RESTRICTION_H
