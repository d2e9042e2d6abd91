#include "ngkernel/common_code/ergonomics/userdef_range_of_motion.h"

#include <algorithm>
#include <utility>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSKorvel {

using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;
using NSModelFoundation::PathMap;
using NSModelFoundation::PostureLimits;

namespace {

constexpr char kClassName[] = "UserdefRangeOfMotion";
constexpr char kAttrName[] = "Name";

[[noreturn]] void ThrowNameInUse(int line) {
  throw BasicManikinException("UserdefRangeOfMotionFactory", line,
                              BasicManikinException::NAME_IN_USE, "");
}

}  // namespace

// ------------------------------------------------------------------ range

UserdefRangeOfMotion::UserdefRangeOfMotion(const std::string& name) : name_(name) {
  if (!name_.empty()) registerUserDefinedPostureLimit(name_);
}

UserdefRangeOfMotion::~UserdefRangeOfMotion() {
  if (!name_.empty()) deregisterUserDefinedPostureLimit(name_);
}

bool UserdefRangeOfMotion::getLimits(const std::string& dof_name, double& lower,
                                     double& upper) const {
  const ValuesByName& values = getValuesByName();
  auto found = values.find(dof_name);
  if (found == values.end()) return false;
  lower = found->second.first;
  upper = found->second.second;
  return true;
}

void UserdefRangeOfMotion::setLimits(const std::string& dof_name, double lower, double upper) {
  setValueByName(dof_name, {lower, upper});
  modified_ = true;
}

std::map<std::string, std::pair<double, double>> UserdefRangeOfMotion::getAllLimits() const {
  return getValuesByName();
}

void UserdefRangeOfMotion::getFromManikin(NSModelFoundation::BasicManikin& manikin) {
  backup(manikin);
}

void UserdefRangeOfMotion::applyToManikin(KorvelManikin& manikin) const {
  manikin.setFlexibility(name_);
}

void UserdefRangeOfMotion::loadFromPredefinedModel(const std::string& name) {
  ModelFile file(PathMap::getFile("FLEXIBILITY", name + ".flex"));
  PostureLimits::restore(file.getTopNode());
}

void UserdefRangeOfMotion::saveToFile(const std::string& path) {
  ModelFile(path).save(*this, ModelFile::Automatic);
  modified_ = false;
}

void UserdefRangeOfMotion::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode self = node.createChild(kClassName, type);
  self.setAttribute(kAttrName, name_);
  PostureLimits::save(self, OModelNode::BaseClass, qualified);
}

std::string UserdefRangeOfMotion::readLimitsAndName(const IModelNode& node) {
  // The name first: a node without it leaves the limits untouched.
  std::string name = node.getStringAttribute(kAttrName);
  PostureLimits::restore(node.getBaseClassNode(PostureLimits::getClassName()));
  return name;
}

void UserdefRangeOfMotion::restore(const IModelNode& node) {
  std::string name = readLimitsAndName(node);
  modified_ = false;
  if (name == name_) {
    if (!name_.empty()) registerUserDefinedPostureLimit(name_);
    return;
  }
  // The former name would otherwise stay registered with no range behind it.
  if (!name_.empty()) deregisterUserDefinedPostureLimit(name_);
  name_ = std::move(name);
  if (!name_.empty()) registerUserDefinedPostureLimit(name_);
}

// ---------------------------------------------------------------- factory

UserdefRangeOfMotionFactory& UserdefRangeOfMotionFactory::instance() {
  // Never destroyed: ranges deregister their names in static lists that may
  // already be gone at exit.
  static UserdefRangeOfMotionFactory* factory = new UserdefRangeOfMotionFactory();
  return *factory;
}

void UserdefRangeOfMotionFactory::checkNewName(const std::string& name,
                                               const std::vector<std::string>& taken) const {
  if (name.empty() || ranges_.count(name) != 0 ||
      std::find(taken.begin(), taken.end(), name) != taken.end()) {
    ThrowNameInUse(__LINE__);
  }
}

UserdefRangeOfMotion& UserdefRangeOfMotionFactory::createNew(const std::string& name) {
  checkNewName(name, PostureLimits::getPostureLimits());
  auto range = std::make_unique<UserdefRangeOfMotion>(name);
  UserdefRangeOfMotion& result = *range;
  ranges_.emplace(name, std::move(range));
  return result;
}

UserdefRangeOfMotion& UserdefRangeOfMotionFactory::loadFromFile(const std::string& path) {
  const std::vector<std::string> taken = PostureLimits::getPostureLimits();
  // The range is read without its name, so that discarding a refused range
  // (or one whose file fails) deregisters nothing: the name read may be
  // that of an existing range.
  auto range = std::make_unique<UserdefRangeOfMotion>("");
  ModelFile file(path);
  std::string name = range->readLimitsAndName(file.getTopNode());
  checkNewName(name, taken);
  range->name_ = name;
  range->file_path_ = path;
  range->modified_ = false;
  UserdefRangeOfMotion::registerUserDefinedPostureLimit(name);
  UserdefRangeOfMotion& result = *range;
  ranges_.emplace(std::move(name), std::move(range));
  return result;
}

UserdefRangeOfMotion* UserdefRangeOfMotionFactory::findByName(const std::string& name) const {
  auto found = ranges_.find(name);
  return found == ranges_.end() ? nullptr : found->second.get();
}

void UserdefRangeOfMotionFactory::deleteRange(const std::string& name) {
  auto found = ranges_.find(name);
  if (found == ranges_.end()) return;
  // Out of the map first, so that the destructor meets a consistent factory.
  std::unique_ptr<UserdefRangeOfMotion> range = std::move(found->second);
  ranges_.erase(found);
}

void UserdefRangeOfMotionFactory::clear() {
  std::map<std::string, std::unique_ptr<UserdefRangeOfMotion>> ranges;
  ranges.swap(ranges_);
}

std::vector<std::string> UserdefRangeOfMotionFactory::listRanges() const {
  std::vector<std::string> names;
  names.reserve(ranges_.size());
  for (const auto& entry : ranges_) names.push_back(entry.first);
  return names;
}

}  // namespace NSKorvel
