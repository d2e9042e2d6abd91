#include "ngkernel/common_code/misc/h_point.h"

#include <typeinfo>
#include <vector>

#include "base/matrix.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSCommonCode {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::Change;
using NSModelFoundation::ChangeSender;
using NSModelFoundation::Joint;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::SimpleReverseJoint;

namespace {

const NSModelFoundation::RegisterStorable kRegisterHPoint("HPoint", &HPoint::create,
                                                          typeid(HPoint));

constexpr const char* kSource = "HPoint";
constexpr const char* kRotationDOF = "GHZ-z";
constexpr const char* kBodyCOG = "STE-COG";

// The manikin of the open object-creation scope.
BasicManikin& ScopeManikin() {
  BasicManikin* manikin = SaveRestoreRegistry::getInstance().findEntity<BasicManikin>("");
  if (!manikin)
    throw BasicManikinException(kSource, __LINE__, BasicManikinException::NO_MANIKIN, "");
  return *manikin;
}

}  // namespace

HPoint::HPoint(SimpleBodyPart& part, const std::string& name, const std::string& seat_name,
               const std::string& gender, BasicManikin& manikin)
    : BodyPoint(part, name, ""), seat_name_(seat_name), gender_(gender), manikin_(&manikin) {
  connect();
}

HPoint::HPoint(const IModelNode& node, const std::string& /*prefix*/)
    : BodyPoint(node.getBaseClassNode("BodyPoint"), ""),
      seat_name_(node.getStringAttribute("SeatName")),
      gender_(node.getStringAttribute("Gender")),
      manikin_(&ScopeManikin()) {
  connect();
}

HPoint::HPoint(const HPoint& other)
    : BodyPoint(other),
      ChangeListener(other),
      seat_name_(other.seat_name_),
      gender_(other.gender_),
      manikin_(other.manikin_) {
  // The copy may sit on another manikin's pelvis: it computes its own
  // position.  It has no listeners yet, so this sends nothing.
  invalidateCoords();
  connect();
}

HPoint::~HPoint() { disconnect(); }

HPoint* HPoint::clone() const { return new HPoint(*this); }

NSModelFoundation::Storable* HPoint::create(const IModelNode& node, const std::string& prefix) {
  return new HPoint(node, prefix);
}

void HPoint::connect() {
  SimpleBodyPart* part = getParentPtr();
  Joint* joint = part ? part->getStartJoint() : nullptr;
  const auto* reverse = dynamic_cast<const SimpleReverseJoint*>(joint);
  const DegreeOfFreedom* rotation = reverse ? reverse->findDOF(kRotationDOF) : nullptr;
  if (!rotation) throw CommonCodeException(kSource, __LINE__, 3, "");
  // The point also hears of the destruction of the joint and the manikin, so
  // that it never unregisters from, or reads, an object that is gone.
  joint->addListenerForChanges(this, {NSModelFoundation::DegreeOfFreedom::kPostureModified,
                                      BodyPoint::kObjectMoved, ChangeSender::kObjectDestroyed});
  joint_ = joint;
  if (manikin_) {
    manikin_->addListenerForChanges(
        this, {BasicManikin::kAnthropometryChanged, ChangeSender::kObjectDestroyed});
  }
  rotation_dof_ = *rotation;
}

void HPoint::disconnect() {
  if (joint_) joint_->removeListener(this);
  if (manikin_) manikin_->removeListener(this);
  joint_ = nullptr;
}

void HPoint::setSeat(const std::string& seat_name) {
  seat_name_ = seat_name;
  invalidateCoords();
}

void HPoint::receiveMsg(const ChangeSender& sender, const Change& change) {
  if (change.getId() == ChangeSender::kObjectDestroyed) {
    if (joint_ && &sender == static_cast<const ChangeSender*>(joint_)) joint_ = nullptr;
    if (manikin_ && &sender == static_cast<const ChangeSender*>(manikin_)) manikin_ = nullptr;
  }
  invalidateCoords();
}

double HPoint::rotationAngle() const {
  // The pelvis or its start joint was destroyed before this point.
  if (!joint_ || !getParentPtr()) throw CommonCodeException(kSource, __LINE__, 3, "");
  return rotation_dof_.getCurrentValue();
}

void HPoint::computePosition() const {
  if (!manikin_) {
    throw BasicManikinException(kSource, __LINE__, BasicManikinException::NO_MANIKIN, "");
  }
  auto* manikin = dynamic_cast<NSKorvel::KorvelManikin*>(manikin_);
  if (!manikin) {
    throw BasicManikinException(kSource, __LINE__, BasicManikinException::NO_MANIKIN,
                                "KorvelManikin");
  }
  const BodyMeasureAdmin& admin = manikin->getBMAdmin();
  const NSKorvel::SeatDefinition& seat = NSKorvel::SeatDefinition::findRef(seat_name_);
  const auto* body_cog = dynamic_cast<const CenterOfGravity*>(manikin->find<BodyPoint>(kBodyCOG));
  if (!body_cog) {
    throw BasicManikinException(kSource, __LINE__, BasicManikinException::NO_MANIKIN, kBodyCOG);
  }
  const std::vector<double> local = seat.calcLocalCoords(admin, gender_, body_cog->getMass());
  // The measures and the mass may have run in their own postures; the pelvis
  // frame is taken after them, in the posture of the call.
  const double angle = rotationAngle();
  const ::Point3d offset(local.at(0), local.at(1), local.at(2));
  const ::Point3d world = getParent().getCoordSys() * (Matrix3d::rotZ(-angle) * offset);
  offset_ = offset;
  cacheWorldCoordinates(world);
}

::Point3d HPoint::getWorldCoordinates() const {
  if (!coordsValid()) computePosition();
  return cachedWorldCoordinates();
}

HPoint::DOFSet HPoint::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  if (type != DegreeOfFreedom::kPosture || !getParentPtr()) return {};
  DOFSet result = getParent().getInfluencingDOFs(type);
  result.erase(rotation_dof_);
  return result;
}

HPoint::DOFPointMap HPoint::getDerivatives(const DOFSet& dofs) const {
  // Position first: its computation may run measures in other postures,
  // which drops the pelvis's derivative cache.
  if (!coordsValid()) computePosition();
  const ::Point3d turned = Matrix3d::rotZ(-rotationAngle()) * offset_;
  DOFPointMap result;
  for (const auto& entry : getParent().getCoordSysDerivatives(dofs)) {
    if (entry.first == rotation_dof_) continue;
    result.emplace_hint(result.end(), entry.first, entry.second * turned);
  }
  return result;
}

void HPoint::save(OModelNode& node, OModelNode::SaveType type, bool /*full_name*/) const {
  getWorldCoordinates();
  OModelNode own = node.createChild(getClassName(), type);
  BodyPoint::save(own, OModelNode::BaseClass, true);
  own.setAttribute("SeatName", seat_name_);
  own.setAttribute("Gender", gender_);
}

void HPoint::restore(const IModelNode& node) {
  BasicManikin& manikin = ScopeManikin();
  const IModelNode base = node.getBaseClassNode("BodyPoint");
  const std::string seat_name = node.getStringAttribute("SeatName");
  const std::string gender = node.getStringAttribute("Gender");
  // Seat, gender, manikin or parent may change: the cached position is no
  // longer the point's.
  invalidateCoords();
  disconnect();
  BodyPoint::restore(base);
  seat_name_ = seat_name;
  gender_ = gender;
  manikin_ = &manikin;
  connect();
}

}  // namespace NSCommonCode
