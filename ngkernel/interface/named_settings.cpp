// The kernel's named settings that belong to no one manikin: roles,
// user-defined ranges of motion and the posture-limit names, hand postures,
// seat definitions and the installation's logical directories.
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/path_map.h"
#include "ngkernel/interface/roles.h"
#include "ngkernel/interface/seats.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

namespace NSKorvel {
namespace NSInterface {

// ---- IRole: the kernel role's fields, unconverted ----

const std::string& IRole::getName() const { return role_.get()->getRoleName(); }
void IRole::setName(const std::string& name) { role_.get()->setRoleName(name); }
const std::string& IRole::getPostureModel() const { return role_.get()->getPostureModel(); }
void IRole::setPostureModel(std::string posture_model) {
  role_.get()->setPostureModel(posture_model);
}
const std::string& IRole::getUserdefPostureModelName() const {
  return role_.get()->getUserdefPostureModel();
}
void IRole::setUserdefPostureModelName(const std::string& name) {
  role_.get()->setUserdefPostureModel(name);
}
const std::string& IRole::getFlexibility() const { return role_.get()->getFlexibility(); }
void IRole::setFlexibility(const std::string& flexibility) {
  role_.get()->setFlexibility(flexibility);
}
const std::string& IRole::getHPointDefinition() const { return role_.get()->getHPoint(); }
void IRole::setHPointDefinition(const std::string& definition) {
  role_.get()->setHPoint(definition);
}
const std::string& IRole::getPrepositioningPoint() const {
  return role_.get()->getPrepositioningPoint();
}
void IRole::setPrepositioningPoint(const std::string& point) {
  role_.get()->setPrepositioningPoint(point);
}
const std::string& IRole::getPrepositioningPosture() const {
  return role_.get()->getPrepositioningPosture();
}
void IRole::setPrepositioningPosture(const std::string& posture) {
  role_.get()->setPrepositioningPosture(posture);
}

// ---- IRoleFactory ----

IRoleFactory IRoleFactory::instance() { return IRoleFactory(&RoleFactory::instance(), false); }

IRole IRoleFactory::createRole(const std::string& name) {
  Role* role = role_factory_.get()->createRole(name);
  if (!role)
    throw InterfaceException(InterfaceException::INVALID_PARAMETER, "Failed to create role");
  return IRole(role, false);
}

IRole IRoleFactory::findRole(const std::string& name) {
  Role* role = role_factory_.get()->findRole(name);
  if (!role) throw InterfaceException(InterfaceException::INVALID_PARAMETER, "Role not found");
  return IRole(role, false);
}

void IRoleFactory::deleteRole(const std::string& name) { role_factory_.get()->deleteRole(name); }

std::list<IRole> IRoleFactory::listRoles() {
  std::list<IRole> roles;
  for (Role* role : role_factory_.get()->listRoles()) roles.emplace_back(role, false);
  return roles;
}

// ---- IUserdefRangeOfMotionFactory ----

IUserdefRangeOfMotionFactory IUserdefRangeOfMotionFactory::instance() {
  return guarded(
      [] { return IUserdefRangeOfMotionFactory(&UserdefRangeOfMotionFactory::instance(), false); });
}

IUserdefRangeOfMotion IUserdefRangeOfMotionFactory::createNew(const std::string& name) {
  return guarded([&] {
    return IUserdefRangeOfMotion(&range_of_motion_factory_.get()->createNew(name), false);
  });
}

IUserdefRangeOfMotion IUserdefRangeOfMotionFactory::loadFromFile(const std::string& path) {
  return guarded([&] {
    return IUserdefRangeOfMotion(&range_of_motion_factory_.get()->loadFromFile(path), false);
  });
}

void IUserdefRangeOfMotionFactory::deleteRange(const std::string& name) {
  range_of_motion_factory_.get()->deleteRange(name);
}

IUserdefRangeOfMotion IUserdefRangeOfMotionFactory::findByName(const std::string& name) {
  return guarded([&] {
    return IUserdefRangeOfMotion(range_of_motion_factory_.get()->findByName(name), false);
  });
}

std::vector<std::string> IUserdefRangeOfMotionFactory::listRanges() const {
  return range_of_motion_factory_.get()->listRanges();
}

// ---- IUserdefRangeOfMotion ----

std::string IUserdefRangeOfMotion::getName() const { return range_of_motion_.get()->getName(); }

void IUserdefRangeOfMotion::setLimits(const std::string& dof_name, double lower, double upper) {
  guarded([&] { range_of_motion_.get()->setLimits(dof_name, lower, upper); });
}

bool IUserdefRangeOfMotion::getLimits(const std::string& dof_name, double& lower,
                                      double& upper) const {
  return guarded([&] { return range_of_motion_.get()->getLimits(dof_name, lower, upper); });
}

std::map<std::string, std::pair<double, double>> IUserdefRangeOfMotion::getAllLimits() const {
  return guarded([&] { return range_of_motion_.get()->getAllLimits(); });
}

void IUserdefRangeOfMotion::getFromManikin(Manikin& manikin) {
  guarded([&] { range_of_motion_.get()->getFromManikin(*manikin.getObject()); });
}

void IUserdefRangeOfMotion::applyToManikin(Manikin& manikin) const {
  guarded([&] { range_of_motion_.get()->applyToManikin(*manikin.getObject()); });
}

void IUserdefRangeOfMotion::loadFromPredefinedModel(const std::string& name) {
  guarded([&] { range_of_motion_.get()->loadFromPredefinedModel(name); });
}

void IUserdefRangeOfMotion::saveToFile(const std::string& path) {
  guarded([&] { range_of_motion_.get()->saveToFile(path); });
}

std::string IUserdefRangeOfMotion::getFilepath() const {
  return range_of_motion_.get()->getFilePath();
}

// ---- IPostureLimits: the names, unconverted ----

bool IPostureLimits::isUserDefinedPostureLimits(const std::string& name) {
  return NSModelFoundation::PostureLimits::isUserDefinedPostureLimit(name);
}

std::list<std::string> IPostureLimits::getPostureLimits() {
  const std::vector<std::string> names = NSModelFoundation::PostureLimits::getPostureLimits();
  return std::list<std::string>(names.begin(), names.end());
}

// ---- IHandPosture ----

IHandPosture::IHandPosture(HandType hand, GraspType grasp)
    : hand_posture_(std::make_shared<NSCommonCode::HandPosture>(
          hand, static_cast<NSCommonCode::HandPosture::GraspType>(grasp))) {}

IHandPosture::HandType IHandPosture::getHandType() const {
  return guarded([&] { return static_cast<HandType>(hand_posture_.get()->getHand()); });
}

IHandPosture::GraspType IHandPosture::getGraspType() const {
  return guarded([&] { return static_cast<GraspType>(hand_posture_.get()->getGraspType()); });
}

void IHandPosture::load(Manikin& manikin) const {
  guarded([&] { hand_posture_.get()->load(*manikin.getObject()); });
}

Point3d IHandPosture::getLocalGraspingCenter(Manikin& manikin) {
  return guarded([&] { return hand_posture_.get()->getLocalGraspingCenter(*manikin.getObject()); });
}

// ---- ISeatDefinition, IUserDefinedSeat ----

ISeatDefinition ISeatDefinition::find(const std::string& name) {
  return guarded([&] { return ISeatDefinition(SeatDefinition::find(name), false); });
}

std::list<std::string> ISeatDefinition::getSeatDefinitions() {
  return guarded([] {
    const std::vector<std::string> names = SeatDefinition::getSeatDefinitions();
    return std::list<std::string>(names.begin(), names.end());
  });
}

void ISeatDefinition::doCorpulenceAdjustment(bool on) {
  guarded([&] { SeatDefinition::doCorpulenceAdjustment(on); });
}

bool ISeatDefinition::getCorpulenceAdjustment() {
  return guarded([] { return SeatDefinition::getCorpulenceAdjustment(); });
}

bool ISeatDefinition::isUserDefinedSeat(const std::string& name) {
  return SeatDefinition::isUserDefinedSeat(name);
}

bool ISeatDefinition::isUserDefinedSeat() const {
  return dynamic_cast<const UserDefinedSeat*>(seat_definition_.get()) != nullptr;
}

namespace {

// The own level of a user-defined seat handle made from `seat`: empty for a
// seat definition of another kind; a copy it owns when `seat` owned its
// definition; else the same seat, not owned.
OwningFacadeRef<UserDefinedSeat> userDefinedLevelOf(const ISeatDefinition& seat) {
  auto* typed = dynamic_cast<UserDefinedSeat*>(seat.getObject());
  if (typed && seat.ownsObject()) {
    return OwningFacadeRef<UserDefinedSeat>(guarded([&] { return new UserDefinedSeat(*typed); }),
                                            true);
  }
  return OwningFacadeRef<UserDefinedSeat>(typed, false);
}

}  // namespace

// Only the own level deletes; a seat definition of another kind is copied
// into the seat-definition level as it is.
IUserDefinedSeat::IUserDefinedSeat(const ISeatDefinition& seat)
    : ISeatDefinition(nullptr, false), user_defined_seat_(userDefinedLevelOf(seat)) {
  if (user_defined_seat_.get()) {
    referTo(user_defined_seat_.get());
  } else {
    ISeatDefinition::operator=(seat);
  }
}

// ---- IPathMap ----

std::string IPathMap::getDir(const std::string& key) {
  return NSModelFoundation::PathMap::getDir(key);
}

std::string IPathMap::getFile(const std::string& key, const std::string& file_name) {
  return NSModelFoundation::PathMap::getFile(key, file_name);
}

}  // namespace NSInterface
}  // namespace NSKorvel
