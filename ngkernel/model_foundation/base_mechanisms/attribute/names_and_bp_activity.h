// The storable object of a names-and-activity file: a copy of a manikin's
// user-defined names and a record of its active body points, saved and
// restored together.
//
// Stored form: "MNamesAndBPActivity" (always a member element, also as the
// top object of a model file) holding "MNameBackup" and "MBPActivityBackup".
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_NAMES_AND_BP_ACTIVITY_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_NAMES_AND_BP_ACTIVITY_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/name_backup.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/manikin/bp_activity_backup.h"

namespace NSModelFoundation {

class NamesAndBPActivity : public Storable {
 public:
  // Empty name and activity backups.
  NamesAndBPActivity();
  // Copies of both backups (the name backup's copy starts without
  // attributes).
  NamesAndBPActivity(const NameBackup& names, const BPActivityBackup& activity);
  NamesAndBPActivity(const NamesAndBPActivity&) = delete;
  NamesAndBPActivity& operator=(const NamesAndBPActivity&) = delete;
  // Empty backups, then restore (the prefix is not used).
  NamesAndBPActivity(const IModelNode& node, const std::string& prefix);
  ~NamesAndBPActivity() override;

  static std::string getClassName() { return "NamesAndBPActivity"; }
  static Storable* create(const IModelNode& node, const std::string& prefix);

  // Writes a member element whatever `type` asks for, holding both backups
  // as members.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  // Restores the backups from the member nodes "NameBackup" and
  // "BPActivityBackup" of `node`.
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return getClassName(); }

  NameBackup& getNameBackup() { return names_; }
  const NameBackup& getNameBackup() const { return names_; }
  BPActivityBackup& getBPActivityBackup() { return activity_; }
  const BPActivityBackup& getBPActivityBackup() const { return activity_; }

 private:
  NameBackup names_;
  BPActivityBackup activity_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_NAMES_AND_BP_ACTIVITY_H
