// Body dimensions: the values of a manikin's anthropometric degrees of
// freedom (type 2), by name, with copies of the manikin attributes that say
// where the anthropometry came from ("TypologyInfo", "BodyMeasureFileName";
// both listen for "The anthropometry has changed" when given back).
//
// Used as a data set (body-measure files, applied by name to any manikin),
// as a guard around operations that change the anthropometry, and as the
// snapshots of the measure adjustment.
//
// Stored form: "BodyDimensions" holding the DOFBackup<double> content as its
// base-class part "DOFBackup-double-".
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BODY_DIMENSIONS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BODY_DIMENSIONS_H

#include <string>

#include "ngkernel/model_foundation/manikin/dof_backup.h"

namespace NSModelFoundation {

class BodyDimensions : public DOFBackup<double> {
 public:
  // The watched attributes of a manikin backup, in this order.
  static WatchedAttributes watchedAttributes();

  // Nothing backed up.
  BodyDimensions();
  // The manikin's type-2 values and the watched attributes.
  BodyDimensions(BasicManikin& manikin, bool reset_on_destroy);
  // The part's type-2 values; no attributes.
  BodyDimensions(CompoundBodyPart& part, bool reset_on_destroy);
  // From the "BodyDimensions" element (the name is not used).
  BodyDimensions(const IModelNode& node, const std::string& name);
  BodyDimensions(const BodyDimensions& other) = default;

  static std::string getClassName() { return "BodyDimensions"; }
  static Storable* create(const IModelNode& node, const std::string& name);
  std::string getClassNameForObject() const override { return getClassName(); }

  void backup(BasicManikin& manikin) {
    DOFBackup::backup(manikin, DegreeOfFreedom::kAnthropometry);
  }
  void backup(CompoundBodyPart& part) { DOFBackup::backup(part, DegreeOfFreedom::kAnthropometry); }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BODY_DIMENSIONS_H
