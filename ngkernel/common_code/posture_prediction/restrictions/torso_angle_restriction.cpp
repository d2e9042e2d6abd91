/*
 * Turns one stored angle into an alignment that does the actual work during posture prediction.
 * Construction, restore and updateTorsoAngle set angle_ first and then call buildSubRestriction,
 * which reads it and ends in bindSubRestrictions. updateManRef enters at that last step, so a
 * change of manikin keeps the alignment and only binds it again. The manikin consistency bit is
 * decided there, from the status of the sub-restriction.
 */
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_restriction.h"

#include <cmath>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

namespace {
// Runs at static initialisation and ties the class name to create, under the same name that save
// gives the element.
const NSModelFoundation::RegisterStorable kRegister(TorsoAngleRestriction::getClassName(),
                                                    &TorsoAngleRestriction::create,
                                                    typeid(TorsoAngleRestriction));

// A missing attribute reads as false, which matches save: it writes the flag only when it is set.
bool ReadFlag(const IModelNode& node) {
  return node.attributeExists("toBeUpdated") && node.getIntAttribute("toBeUpdated") != 0;
}
}  // namespace

TorsoAngleRestriction::TorsoAngleRestriction(double angle) : Restriction("", ""), angle_(angle) {
  buildSubRestriction();
}

TorsoAngleRestriction::TorsoAngleRestriction(const IModelNode& node, const std::string&)
    : Restriction(node.getBaseClassNode("Restriction"), "", ""),
      angle_(node.getDoubleAttribute("TorsoAngle")),
      to_be_updated_(ReadFlag(node)) {
  buildSubRestriction();
}

// The owned pointers cannot be shared, so the copy builds its own alignment. manikin_ has to be
// copied before that, because the build binds to it.
TorsoAngleRestriction::TorsoAngleRestriction(const TorsoAngleRestriction& other)
    : Restriction(other),
      angle_(other.angle_),
      to_be_updated_(other.to_be_updated_),
      manikin_(other.manikin_) {
  buildSubRestriction();
}

TorsoAngleRestriction::~TorsoAngleRestriction() = default;

NSModelFoundation::Storable* TorsoAngleRestriction::create(const IModelNode& node,
                                                           const std::string& name) {
  return new TorsoAngleRestriction(node, name);
}

// The direction has unit length: angle 0 gives (0, 0, 1), pi/2 gives (1, 0, 0), and a negative
// angle leans to -x. Clearing the list destroys the old alignment, so pointers obtained earlier
// from getSubRestrictions must not be used after this.
void TorsoAngleRestriction::buildSubRestriction() {
  sub_restrictions_.clear();
  sub_restrictions_.push_back(std::make_unique<AlignmentRestriction>(
      "GHZ", "PTN", Vector3d(std::sin(angle_), 0.0, std::cos(angle_))));
  bindSubRestrictions();
}

void TorsoAngleRestriction::save(OModelNode& node, OModelNode::SaveType type,
                                 bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  own.setAttribute("TorsoAngle", angle_);
  if (to_be_updated_) own.setAttribute("toBeUpdated", 1);
  Restriction::save(own, OModelNode::BaseClass, qualified);
}

void TorsoAngleRestriction::restore(const IModelNode& node) {
  // Everything is read before anything changes.
  const IModelNode base = node.getBaseClassNode("Restriction");
  const double angle = node.getDoubleAttribute("TorsoAngle");
  const bool flag = ReadFlag(node);
  angle_ = angle;
  to_be_updated_ = flag;
  // The base's restore sets both consistency bits; the new sub-restriction
  // decides the manikin's.
  Restriction::restore(base);
  buildSubRestriction();
}

DOFSet TorsoAngleRestriction::getInfluencingDOFs() const {
  DOFSet dofs;
  for (const auto& sub : sub_restrictions_) {
    const DOFSet own = sub->getInfluencingDOFs();
    dofs.insert(own.begin(), own.end());
  }
  return dofs;
}

bool TorsoAngleRestriction::lessThan(const Restriction& other) const {
  if (!dynamic_cast<const TorsoAngleRestriction*>(&other)) return lessRestrOfDifferentTypes(other);
  return lessBySerial(other);
}

std::list<Restriction*> TorsoAngleRestriction::getSubRestrictions() {
  std::list<Restriction*> list;
  for (const auto& sub : sub_restrictions_) list.push_back(sub.get());
  return list;
}

void TorsoAngleRestriction::updateManRef(NSModelFoundation::BasicManikin* manikin) {
  Restriction::updateManRef(manikin);
  manikin_ = manikin;
  bindSubRestrictions();
}

// Status 2 from one sub-restriction is enough to make the whole inconsistent, and so is an empty
// list.
void TorsoAngleRestriction::bindSubRestrictions() {
  bool consistent = !sub_restrictions_.empty();
  for (const auto& sub : sub_restrictions_) {
    sub->updateManRef(manikin_);
    if (sub->getStatus(manikin_) == 2) consistent = false;
  }
  setManConsistent(consistent);
}

bool TorsoAngleRestriction::isFulfilled() const {
  for (const auto& sub : sub_restrictions_) {
    if (!sub->isFulfilled()) return false;
  }
  return true;
}

// The message goes out last, so a receiver already finds the new angle and the new alignment.
void TorsoAngleRestriction::updateTorsoAngle(double angle) {
  angle_ = angle;
  buildSubRestriction();
  notifyModified();
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
