#include "ngkernel/common_code/anthropometry/seat_definition.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/corpulence_adj_params.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"

namespace NSKorvel {

using NSCommonCode::BodyMeasureAdmin;
using NSModelFoundation::IModelNode;
using NSModelFoundation::MasterList;
using NSModelFoundation::OModelNode;
using NSModelFoundation::RegisterStorable;

namespace {

const RegisterStorable kRegisterSeat(SeatDefinition::getClassName(), &SeatDefinition::create,
                                     typeid(SeatDefinition));
const RegisterStorable kRegisterUserSeat(UserDefinedSeat::getClassName(), &UserDefinedSeat::create,
                                         typeid(UserDefinedSeat));

// A normal regression flatter than this counts as none for the corpulence
// adjustment.
constexpr double kFlatNormal = 0.00001;

struct SeatState {
  std::unique_ptr<MasterList<SeatDefinition>> list;
  std::vector<std::string> user_names;
  bool corpulence = false;
  // The seats go first: a user-defined seat's destructor still reads the
  // names (the members would otherwise go in reverse order, names first).
  ~SeatState() { list.reset(); }
};

SeatState& state() {
  static SeatState s;
  return s;
}

// The master list, built on first use (a missing master file throws and the
// next use tries again).
MasterList<SeatDefinition>& seatList() {
  std::unique_ptr<MasterList<SeatDefinition>>& list = state().list;
  if (!list) list = std::make_unique<MasterList<SeatDefinition>>("SEATS", "Master", ".seat");
  return *list;
}

double measureValue(const BodyMeasureAdmin& admin, const std::string& name) {
  const BodyMeasureAdmin::BodyMeasure* measure = admin.findBodyMeasure(name);
  if (!measure) throw KorvelException("SeatDefinition", __LINE__, 4, name);
  return measure->getValue(true);
}

// Whether the seat list holds a loaded user-defined seat under `name` (no
// file is read).
bool listsUserDefinedSeat(const std::string& name) {
  if (!state().list) return false;
  const auto& entries = state().list->getEntries();
  auto it = entries.find(name);
  return it != entries.end() && dynamic_cast<const UserDefinedSeat*>(it->second.object);
}

void checkAxis(int axis) {
  if (axis < 0 || axis > 2) throw KorvelException("SeatDefinition", __LINE__, 1, "axis");
}

}  // namespace

const NSModelFoundation::ChangeId SeatDefinition::kSeatModified("The seat definition was modified");

SeatDefinition::SeatDefinition(const IModelNode& node, const std::string&)
    : Storable(node.getStringAttribute("Name"), "") {
  restore(node);
}

SeatDefinition::SeatDefinition(const std::string& name, const SeatDefinition& other)
    : Storable(name, ""), ChangeSender(), params_(other.params_) {}

SeatDefinition::~SeatDefinition() = default;

NSModelFoundation::Storable* SeatDefinition::create(const IModelNode& node,
                                                    const std::string& unused) {
  return new SeatDefinition(node, unused);
}

// ----------------------------------------------------------------- catalogue

SeatDefinition* SeatDefinition::find(const std::string& name) { return seatList().get(name); }

SeatDefinition& SeatDefinition::findRef(const std::string& name) {
  SeatDefinition* definition = find(name);
  if (!definition) throw KorvelException("SeatDefinition", __LINE__, 3, name);
  return *definition;
}

std::vector<std::string> SeatDefinition::getSeatDefinitions() { return seatList().getNames(); }

void SeatDefinition::doCorpulenceAdjustment(bool on) { state().corpulence = on; }

bool SeatDefinition::getCorpulenceAdjustment() { return state().corpulence; }

bool SeatDefinition::isUserDefinedSeat(const std::string& name) {
  const std::vector<std::string>& names = state().user_names;
  return std::find(names.begin(), names.end(), name) != names.end();
}

void SeatDefinition::registerUserDefinedSeat(const std::string& name) {
  if (!isUserDefinedSeat(name)) state().user_names.push_back(name);
}

void SeatDefinition::deregisterUserDefinedSeat(const std::string& name) {
  std::vector<std::string>& names = state().user_names;
  auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) names.erase(it);
}

void SeatDefinition::addToMasterList(const std::string& name, SeatDefinition* definition) {
  seatList().add(name, definition);
}

void SeatDefinition::removeFromMasterList(const std::string& name) {
  // Nothing to do while no list exists (or while the list itself is being
  // destroyed and deletes its definitions).
  if (state().list) state().list->remove(name);
}

bool SeatDefinition::masterListHolds(const std::string& name, const SeatDefinition* definition) {
  if (!state().list) return false;
  const auto& entries = state().list->getEntries();
  auto it = entries.find(name);
  return it != entries.end() && it->second.object == definition;
}

void SeatDefinition::resetSeatDefinitions() {
  state().list.reset();
  state().user_names.clear();
  state().corpulence = false;
}

// ------------------------------------------------------------------ queries

SeatDefinition::LocalCoordParams& SeatDefinition::getParams(const std::string& gender) {
  auto it = params_.find(gender);
  if (it == params_.end()) throw KorvelException("SeatDefinition", __LINE__, 1, gender);
  return it->second;
}

const SeatDefinition::LocalCoordParams& SeatDefinition::getParams(const std::string& gender) const {
  return const_cast<SeatDefinition*>(this)->getParams(gender);
}

bool SeatDefinition::isFixed(const std::string& gender, int axis) const {
  checkAxis(axis);
  return getParams(gender).fixed[axis];
}

double SeatDefinition::getFixedLocalCoord(const std::string& gender, int axis) const {
  checkAxis(axis);
  return getParams(gender).fixedCoeff[axis];
}

void SeatDefinition::getLocalCoordRegression(const std::string& gender, int axis, double& linear,
                                             double& constant, std::string& measure) const {
  checkAxis(axis);
  const LocalCoordParams& params = getParams(gender);
  linear = params.linearCoeff[axis];
  constant = params.fixedCoeff[axis];
  measure = params.bodyMeasure;
}

void SeatDefinition::setFixedLocalCoord(const std::string& gender, int axis, double location) {
  checkAxis(axis);
  LocalCoordParams& params = getParams(gender);
  params.fixed[axis] = true;
  params.fixedCoeff[axis] = location;
  notifyListeners(kSeatModified);
}

void SeatDefinition::setLocalCoordRegression(const std::string& gender, int axis, double linear,
                                             double constant, const std::string& measure) {
  checkAxis(axis);
  LocalCoordParams& params = getParams(gender);
  params.fixed[axis] = false;
  params.linearCoeff[axis] = linear;
  params.fixedCoeff[axis] = constant;
  params.bodyMeasure = measure;
  notifyListeners(kSeatModified);
}

std::vector<double> SeatDefinition::calcLocalCoords(const BodyMeasureAdmin& admin,
                                                    const std::string& gender,
                                                    double body_mass) const {
  const LocalCoordParams& p = getParams(gender);
  const double m = p.bodyMeasure.empty() ? 0.0 : measureValue(admin, p.bodyMeasure);
  // The coordinate of an axis for a measure value.
  auto at = [&p](int axis, double value) {
    return p.fixed[axis] ? p.fixedCoeff[axis] : p.linearCoeff[axis] * value + p.fixedCoeff[axis];
  };
  std::vector<double> coords = {at(0, m), at(1, m), at(2, m)};

  const bool tangent_ok = p.fixed[0] || p.bodyMeasure == "TU";
  const bool normal_ok = p.fixed[1] || std::fabs(p.linearCoeff[1]) < kFlatNormal;
  if (!getCorpulenceAdjustment() || !tangent_ok || !normal_ok) return coords;

  CorpulenceAdjParams file;
  const CorpulenceAdjParams::tCorpulenceAdjParams* c = file.getParams(gender);
  // Equal reference values leave both formulas without a slope: no
  // adjustment for that gender rather than a division by zero.
  if (!c || c->BMIUpper == c->BMILower || c->W2 == c->W1) return coords;

  const double height = measureValue(admin, "KPH") / 1000.0;
  if (height == 0.0) throw KorvelException("SeatDefinition", __LINE__, 4, "KPH");
  const double bmi = body_mass / (height * height);
  coords[1] -= c->OffsetLower + (c->OffsetUpper - c->OffsetLower) * (bmi - c->BMILower) /
                                    (c->BMIUpper - c->BMILower);

  const double v = measureValue(admin, "TU");
  const double w = at(0, c->W1);
  const double a = at(0, c->W2);
  const double d = w - a;
  if (c->W1 <= v && v <= c->W2) {
    const double s = (v - c->W1) / (c->W2 - c->W1);
    coords[0] = w - d * s + d * s * s / 2;
  } else if (v > c->W2) {
    coords[0] = (w + a) / 2;
  }
  return coords;
}

// -------------------------------------------------------------- persistence

void SeatDefinition::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild(getClassName(), type);
  own.setAttribute("Name", getName());
  for (const auto& entry : params_) {
    OModelNode child = own.createChild("Params", OModelNode::Member);
    child.setAttribute("Gender", entry.first);
    saveParams(child, entry.second);
  }
}

void SeatDefinition::saveParams(OModelNode& node, const LocalCoordParams& p) {
  if (!p.fixed[2] || p.fixedCoeff[2] != 0.0) {
    throw KorvelException("SeatDefinition", __LINE__, 5, "");
  }
  node.setAttribute("TangentFixed", p.fixed[0] ? 1 : 0);
  node.setAttribute("NormalFixed", p.fixed[1] ? 1 : 0);
  node.setAttribute("BodyMeasure", p.bodyMeasure);
  if (p.fixed[0]) {
    node.setAttribute("TangentLocation", p.fixedCoeff[0]);
  } else {
    node.setAttribute("TangentFixedCoeff", p.fixedCoeff[0]);
    node.setAttribute("TangentLinearCoeff", p.linearCoeff[0]);
  }
  if (p.fixed[1]) {
    node.setAttribute("NormalLocation", p.fixedCoeff[1]);
  } else {
    node.setAttribute("NormalFixedCoeff", p.fixedCoeff[1]);
    node.setAttribute("NormalLinearCoeff", p.linearCoeff[1]);
  }
}

void SeatDefinition::restore(const IModelNode& node) {
  std::map<std::string, LocalCoordParams> params = params_;
  for (const IModelNode& member : node.getMemberNodes("Params")) {
    std::string gender;
    LocalCoordParams read = restoreParams(member, gender);
    params[gender] = read;
  }
  params_.swap(params);
}

SeatDefinition::LocalCoordParams SeatDefinition::restoreParams(const IModelNode& node,
                                                               std::string& gender) {
  LocalCoordParams p;
  gender = node.getStringAttribute("Gender");
  p.fixed[0] = node.getIntAttribute("TangentFixed") != 0;
  p.fixed[1] = node.getIntAttribute("NormalFixed") != 0;
  p.fixed[2] = true;
  p.bodyMeasure = node.getStringAttribute("BodyMeasure");
  if (p.fixed[0]) {
    p.fixedCoeff[0] = node.getDoubleAttribute("TangentLocation");
  } else {
    p.fixedCoeff[0] = node.getDoubleAttribute("TangentFixedCoeff");
    p.linearCoeff[0] = node.getDoubleAttribute("TangentLinearCoeff");
  }
  if (p.fixed[1]) {
    p.fixedCoeff[1] = node.getDoubleAttribute("NormalLocation");
  } else {
    p.fixedCoeff[1] = node.getDoubleAttribute("NormalFixedCoeff");
    p.linearCoeff[1] = node.getDoubleAttribute("NormalLinearCoeff");
  }
  if (p.fixed[0] && p.fixed[1]) p.bodyMeasure.clear();
  p.linearCoeff[2] = 0.0;
  p.fixedCoeff[2] = 0.0;
  return p;
}

// ----------------------------------------------------------- UserDefinedSeat

UserDefinedSeat::UserDefinedSeat(const std::string& name, const SeatDefinition& base)
    : SeatDefinition(name, base) {
  addToMasterList(name, this);
  registerUserDefinedSeat(name);
}

UserDefinedSeat::UserDefinedSeat(const IModelNode& node, const std::string& unused)
    : SeatDefinition(node.getBaseClassNode(SeatDefinition::getClassName()), unused) {
  registerUserDefinedSeat(getName());
}

UserDefinedSeat::~UserDefinedSeat() {
  // Another definition under the same name (an original this seat was
  // copied from, say) keeps its entry.  When that definition is itself a
  // user-defined seat, this one is a copy of it (a handle's deep copy): the
  // name stays user-defined, as the listed seat still is.
  if (masterListHolds(getName(), this)) {
    removeFromMasterList(getName());
  } else if (listsUserDefinedSeat(getName())) {
    return;
  }
  while (isUserDefinedSeat(getName())) deregisterUserDefinedSeat(getName());
}

NSModelFoundation::Storable* UserDefinedSeat::create(const IModelNode& node,
                                                     const std::string& unused) {
  return new UserDefinedSeat(node, unused);
}

void UserDefinedSeat::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  SeatDefinition::save(own, OModelNode::BaseClass, qualified);
}

void UserDefinedSeat::restore(const IModelNode& node) {
  SeatDefinition::restore(node.getBaseClassNode(SeatDefinition::getClassName()));
}

}  // namespace NSKorvel
