// Posture limits: the lower and upper limits of a manikin's posture degrees
// of freedom (type 1), by name: its range of motion, its flexibility.  A
// backup of a whole manikin also copies the attribute "Flexibility" (the
// name of the range of motion in use), which is saved with the limits; as
// it is no additional manikin information, applying the limits does not
// give it back.
//
// Stored form: "PostureLimits" holding the DOFBackup<DOFInterval> content
// as its base-class part "DOFBackup-DOFInterval-".  A predefined range of
// motion (".flex" file) holds one posture-limits object.
//
// The predefined ranges of motion are the master list "PostureLimits" of
// the directory "FLEXIBILITY" (suffix ".flex"), built on first use;
// user-defined ranges of motion register their names here.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_POSTURE_LIMITS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_POSTURE_LIMITS_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/master_list.h"
#include "ngkernel/model_foundation/manikin/dof_backup.h"

namespace NSModelFoundation {

class PostureLimits : public DOFBackup<DOFInterval> {
 public:
  static WatchedAttributes watchedAttributes();

  PostureLimits();
  PostureLimits(CompoundBodyPart& part, bool reset_on_destroy);
  PostureLimits(BasicManikin& manikin, bool reset_on_destroy);
  // From the "PostureLimits" element (the context is not used).
  PostureLimits(const IModelNode& node, const std::string& context);
  PostureLimits(const PostureLimits& other) = default;

  static std::string getClassName() { return "PostureLimits"; }
  static Storable* create(const IModelNode& node, const std::string& context);
  std::string getClassNameForObject() const override { return getClassName(); }

  void backup(CompoundBodyPart& part) { DOFBackup::backup(part, DegreeOfFreedom::kPosture); }
  void backup(BasicManikin& manikin) { DOFBackup::backup(manikin, DegreeOfFreedom::kPosture); }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;

  // The predefined ranges of motion, read on first use (ModelBaseException
  // 54 when the list file is missing; the next use tries again).
  static MasterList<PostureLimits>& getPostureLimitsList();
  // The names of the predefined ranges of motion in name order, then the
  // user-defined names in registration order.
  static std::vector<std::string> getPostureLimits();
  static bool isUserDefinedPostureLimit(const std::string& name);

  // For tests: forgets the list and the user-defined names, so that the
  // next use reads the installation again.
  static void resetPostureLimitsList();

 protected:
  // Appends the name unless it is there already.
  static void registerUserDefinedPostureLimit(const std::string& name);
  // Removes the name; nothing when it is absent.
  static void deregisterUserDefinedPostureLimit(const std::string& name);
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_POSTURE_LIMITS_H
