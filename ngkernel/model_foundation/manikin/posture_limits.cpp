/*
 * Backs up, stores and reloads the limit intervals of posture degrees of freedom, and keeps the
 * catalogue of named ranges of motion. The object side only selects arguments for DOFBackup and
 * nests its content in an element of its own. The catalogue side rests on two function-level
 * statics shared by the whole process: the lazily built list of predefined ranges and the
 * user-defined names. getPostureLimits joins the two, and resetPostureLimitsList empties both.
 */
#include "ngkernel/model_foundation/manikin/posture_limits.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterPostureLimits(PostureLimits::getClassName(), &PostureLimits::create,
                                              typeid(PostureLimits));

// Built on first use, never while the library loads: reading the list file
// needs the installation, which a program sets up in main.
std::unique_ptr<MasterList<PostureLimits>>& postureLimitsList() {
  static std::unique_ptr<MasterList<PostureLimits>> list;
  return list;
}

std::vector<std::string>& userDefinedNames() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

PostureLimits::WatchedAttributes PostureLimits::watchedAttributes() {
  return {{kAttrFlexibility, BasicManikin::kPostureLimitsChanged}};
}

PostureLimits::PostureLimits() : DOFBackup(watchedAttributes()) {}

PostureLimits::PostureLimits(CompoundBodyPart& part, bool reset_on_destroy)
    : DOFBackup(part, DegreeOfFreedom::kPosture, reset_on_destroy) {}

PostureLimits::PostureLimits(BasicManikin& manikin, bool reset_on_destroy)
    : DOFBackup(manikin, DegreeOfFreedom::kPosture, watchedAttributes(), reset_on_destroy) {}

PostureLimits::PostureLimits(const IModelNode& node, const std::string&)
    : DOFBackup(watchedAttributes()) {
  PostureLimits::restore(node);
}

Storable* PostureLimits::create(const IModelNode& node, const std::string& context) {
  return new PostureLimits(node, context);
}

void PostureLimits::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode self = node.createChild(getClassName(), type);
  DOFBackup::save(self, OModelNode::BaseClass, qualified);
}

void PostureLimits::restore(const IModelNode& node) {
  // Reads the part that save wrote with OModelNode::BaseClass.
  DOFBackup::restore(node.getBaseClassNode(DOFBackup::getClassName()));
}

MasterList<PostureLimits>& PostureLimits::getPostureLimitsList() {
  std::unique_ptr<MasterList<PostureLimits>>& list = postureLimitsList();
  // The pointer is set only after the list is fully built, so an exception leaves it null and the
  // next call builds again.
  if (!list)
    list = std::make_unique<MasterList<PostureLimits>>("FLEXIBILITY", "PostureLimits", ".flex");
  return *list;
}

std::vector<std::string> PostureLimits::getPostureLimits() {
  std::vector<std::string> names = getPostureLimitsList().getNames();
  const std::vector<std::string>& user = userDefinedNames();
  // Appended to a local copy, so the master list itself does not gain the user names.
  names.insert(names.end(), user.begin(), user.end());
  return names;
}

bool PostureLimits::isUserDefinedPostureLimit(const std::string& name) {
  const std::vector<std::string>& user = userDefinedNames();
  return std::find(user.begin(), user.end(), name) != user.end();
}

void PostureLimits::registerUserDefinedPostureLimit(const std::string& name) {
  // Keeps each user name unique, which lets deregistering stop at the first match. The predefined
  // list is neither searched nor loaded here.
  if (!isUserDefinedPostureLimit(name)) userDefinedNames().push_back(name);
}

void PostureLimits::deregisterUserDefinedPostureLimit(const std::string& name) {
  std::vector<std::string>& user = userDefinedNames();
  auto it = std::find(user.begin(), user.end(), name);
  if (it != user.end()) user.erase(it);
}

void PostureLimits::resetPostureLimitsList() {
  // Destroys the list, so a reference obtained earlier from getPostureLimitsList must not be used
  // after this.
  postureLimitsList().reset();
  userDefinedNames().clear();
}

}  // namespace NSModelFoundation
