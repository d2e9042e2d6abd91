// A posture: the current values of a manikin's posture degrees of freedom
// (type 1), by name, with a copy of the manikin attribute "PostureFileName"
// (given back listening for "The posture has changed").
//
// Kept around computations as a guard, saved in model files, reloaded and
// applied to the same or another manikin by name.
//
// Stored form: "Posture" holding the DOFBackup<double> content as its
// base-class part "DOFBackup-double-".
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_POSTURE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_POSTURE_H

#include <string>

#include "ngkernel/model_foundation/manikin/dof_backup.h"

namespace NSModelFoundation {

class Posture : public DOFBackup<double> {
 public:
  static WatchedAttributes watchedAttributes();

  // Empty.
  Posture();
  // The type-1 values of the part and its sub-parts; no attributes.
  Posture(CompoundBodyPart& part, bool reset_on_destroy);
  // The type-1 values of the whole manikin and "PostureFileName".
  Posture(BasicManikin& manikin, bool reset_on_destroy);
  // From the "Posture" element (the context is not used).
  Posture(const IModelNode& node, const std::string& context);
  // From the "Posture" element, reading only the named degrees of freedom
  // (`skip_named` false) or all but them (`skip_named` true).
  Posture(const IModelNode& node, const NameSet& names, bool skip_named);
  Posture(const Posture& other) = default;

  static std::string getClassName() { return "Posture"; }
  static Storable* create(const IModelNode& node, const std::string& context);
  std::string getClassNameForObject() const override { return getClassName(); }

  void backup(CompoundBodyPart& part) { DOFBackup::backup(part, DegreeOfFreedom::kPosture); }
  void backup(BasicManikin& manikin) { DOFBackup::backup(manikin, DegreeOfFreedom::kPosture); }

  // A copy of the values by name.
  ValuesByName getIndirectValues() const { return getValuesByName(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_POSTURE_H
