// The pelvis restrictions hold up to three degrees of freedom of the pelvis
// at target values: PelvisRotationRestriction the rotations "GHZ-x",
// "GHZ-y", "GHZ-z" of the pelvis joint "GHZ", PelvisTranslationRestriction
// the translations "Translation-x", "Translation-y", "Translation-z" of the
// root body part "STE", which move the whole manikin.  They add no values
// to the optimisation: they name the held degrees of freedom (getFixedDOFs),
// set them to their targets before a computation (applyFixedDOFs) and tell
// afterwards whether they still hold them (isFulfilled, within the
// tolerance).
//
// Both share PelvisRestriction<T>; the stored form is the class's element
// with "X", "Y", "Z" (each written only when that axis is held: presence
// marks an axis as held), "toBeUpdated" (only when set) and the body-object
// part as base-class child.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PELVIS_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PELVIS_RESTRICTION_H

#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/body_object_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

template <class T>
class PelvisRestriction : public BodyObjectDepRestriction<T> {
 public:
  ~PelvisRestriction() override = default;

  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads the element back: the template part (unbinding the restriction),
  // then the axes; an axis without attribute is no longer held and keeps
  // its target.
  void restore(const NSModelFoundation::IModelNode& node) override;

  ValueVector getValues() const override { return {}; }
  DerivativeMap getDerivatives(const DOFSet&) const override { return {}; }
  BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  DOFSet getInfluencingDOFs() const override { return {}; }
  // The held degrees of freedom; PosturePredictionException 1 while unbound.
  DOFSet getFixedDOFs() const override;
  // Sets each held degree of freedom to its target (clamped to its limits);
  // code 1 while unbound.
  void applyFixedDOFs() override;
  // Every held degree of freedom within the tolerance of its target; code 1
  // while unbound.
  bool isFulfilled() const override;
  // Held x first, then held y, held z; then the targets x, y, z; then
  // creation serial.  The body object name takes no part.
  bool lessThan(const Restriction& other) const override;
  bool isRelevantForLowerHalf() const override { return this->lowerHalf(traits_->source); }

  // The three targets, whether held or not.
  void getTargets(double& x, double& y, double& z) const;
  void isFixed(bool& x, bool& y, bool& z) const;
  bool toBeUpdated() const { return to_be_updated_; }
  void setToBeUpdated(bool value) { to_be_updated_ = value; }

 protected:
  struct Traits {
    const char* class_name;
    const char* source;
    const char* tolerance_key;
    const char* base_part;
    const char* axis_names[3];
  };

  PelvisRestriction(const Traits& traits, const std::string& body_object_name, double x, bool fix_x,
                    double y, bool fix_y, double z, bool fix_z);
  PelvisRestriction(const Traits& traits, const NSModelFoundation::IModelNode& node);
  PelvisRestriction(const PelvisRestriction& other) = default;

  // Replaces targets and flags and sends kRestrictionModified.
  void setTargets(double x, bool fix_x, double y, bool fix_y, double z, bool fix_z);

 private:
  PelvisRestriction& operator=(const PelvisRestriction&) = delete;

  // The held degrees of freedom of the bound object, each with its axis.
  template <class F>
  void forEachHeld(int line, F f) const;
  // Reads "X", "Y", "Z" and "toBeUpdated" of `node`; an absent axis keeps
  // the target in `target`.
  void readAxes(const NSModelFoundation::IModelNode& node, double target[3], bool fixed[3],
                bool& to_be_updated) const;

  const Traits* traits_;
  double target_[3] = {0.0, 0.0, 0.0};
  bool fixed_[3] = {false, false, false};
  bool to_be_updated_ = false;
};

class PelvisRotationRestriction : public PelvisRestriction<NSModelFoundation::Joint> {
 public:
  // Holds the axes with the flag set at their targets (radians) on "GHZ".
  PelvisRotationRestriction(double x, bool fix_x, double y, bool fix_y, double z, bool fix_z);
  PelvisRotationRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  PelvisRotationRestriction(const PelvisRotationRestriction& other) = default;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "PelvisRotationRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }
  PelvisRotationRestriction* clone() const override { return new PelvisRotationRestriction(*this); }

  void updateRotation(double x, bool fix_x, double y, bool fix_y, double z, bool fix_z) {
    setTargets(x, fix_x, y, fix_y, z, fix_z);
  }
  void getRotation(double& x, double& y, double& z) const { getTargets(x, y, z); }

 private:
  static const Traits kTraits;
};

class PelvisTranslationRestriction : public PelvisRestriction<NSModelFoundation::AbstractBodyPart> {
 public:
  // Holds the axes with the flag set at their targets (mm) on "STE".
  PelvisTranslationRestriction(double x, bool fix_x, double y, bool fix_y, double z, bool fix_z);
  PelvisTranslationRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  PelvisTranslationRestriction(const PelvisTranslationRestriction& other) = default;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "PelvisTranslationRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }
  PelvisTranslationRestriction* clone() const override {
    return new PelvisTranslationRestriction(*this);
  }

  void updateTranslation(double x, bool fix_x, double y, bool fix_y, double z, bool fix_z) {
    setTargets(x, fix_x, y, fix_y, z, fix_z);
  }
  void getTranslation(double& x, double& y, double& z) const { getTargets(x, y, z); }

 private:
  static const Traits kTraits;
};

extern template class PelvisRestriction<NSModelFoundation::Joint>;
extern template class PelvisRestriction<NSModelFoundation::AbstractBodyPart>;

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PELVIS_RESTRICTION_H
