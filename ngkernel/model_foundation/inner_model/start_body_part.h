// The root of a manikin's body-part tree, the part "STE".  It has no start
// joint: its axes are fixed by two axis codes, and its own degrees of
// freedom 0, 1 and 2 are the world x, y and z of its origin (the translation
// of the whole manikin).  It is never scaled.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_START_BODY_PART_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_START_BODY_PART_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

class StartBodyPart : public SimpleBodyPart {
 public:
  // From the "StartBodyPart" node: the "SimpleBodyPart" base node and the
  // axis codes "Tangent" (x axis) and "Normal" (y axis).
  StartBodyPart(const IModelNode& node, const std::string& prefix);
  // A start part built in code; dofs[0..2] are the translations.
  StartBodyPart(const std::string& name, const std::vector<DOFDefinition>& dofs,
                const std::string& tangent = "+x", const std::string& normal = "+y");

  StartBodyPart* clone() const override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "StartBodyPart"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  const CoordSys& getCoordSys() const override;
  CoordSys getScaledCoordSys() const override { return getCoordSys(); }
  // Zero for every degree of freedom but the translations, whose
  // derivatives are the unit origin shifts.
  const DOFMatrixMap& getCoordSysDerivatives(const DOFSet& dofs) const override;
  DOFMatrixMap getScaledCoordSysDerivatives(const DOFSet& dofs) const override {
    return getCoordSysDerivatives(dofs);
  }

  // As for every simple body part; a change also drops the derivatives.
  void setCurrentValue(int index, double value) override;
  void setLimits(int index, double lower, double upper) override {
    SimpleBodyPart::setLimits(index, lower, upper);
  }

 private:
  // Copies the axes; the origin follows the copied translation.
  StartBodyPart(const StartBodyPart& other);

  // Axes t, n, t × n; origin from degrees of freedom 0, 1, 2; valid.
  void buildCoordSys(const std::string& tangent, const std::string& normal);
  Point3d translation() const;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_START_BODY_PART_H
