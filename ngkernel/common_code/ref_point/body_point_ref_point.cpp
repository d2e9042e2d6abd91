#include "ngkernel/common_code/ref_point/body_point_ref_point.h"

#include <algorithm>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/ref_point/point_container.h"
#include "ngkernel/common_code/ref_point/ref_point_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace NSCommonCode {
namespace NSRefPoint {

using NSModelFoundation::ChangeSender;
using NSModelFoundation::SaveRestoreRegistry;

namespace {

const char* const kSource = "BodyPointRefPoint";

const NSModelFoundation::RegisterStorable kRegister(
    BodyPointRefPoint::getClassName(),
    static_cast<NSModelFoundation::Storable* (*)(const NSModelFoundation::IModelNode&,
                                                 const std::string&)>(&BodyPointRefPoint::create),
    typeid(BodyPointRefPoint));

}  // namespace

BodyPointRefPoint* BodyPointRefPoint::create(BodyPoint& point, const std::string& name,
                                             NSKorvel::KorvelManikin& manikin) {
  return new BodyPointRefPoint(point, name, manikin);
}

BodyPointRefPoint::BodyPointRefPoint(BodyPoint& point, const std::string& name,
                                     NSKorvel::KorvelManikin& manikin)
    : RefPoint(point.getParent(), name, ""),
      body_point_(&point),
      manikin_(&manikin),
      body_point_name_(point.getName()) {
  listenToBodyPoint();
}

BodyPointRefPoint::BodyPointRefPoint(const IModelNode& node, const std::string& prefix)
    : RefPoint(node.getBaseClassNode("RefPoint"), prefix) {
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  manikin_ = registry.findEntity<NSKorvel::KorvelManikin>("");
  const std::string name = node.getStringAttribute("BodyPoint");
  body_point_ = name.empty() ? nullptr : registry.findEntity<BodyPoint>(name);
  if (!body_point_) throw RefPointException(kSource, __LINE__, 2, name);
  body_point_name_ = body_point_->getName();
  listenToBodyPoint();
}

NSModelFoundation::Storable* BodyPointRefPoint::create(const IModelNode& node,
                                                       const std::string& prefix) {
  return new BodyPointRefPoint(node, prefix);
}

BodyPointRefPoint::BodyPointRefPoint(const BodyPointRefPoint& other)
    : RefPoint(other),
      ChangeListener(other),
      body_point_(other.body_point_),
      manikin_(other.manikin_),
      body_point_name_(other.body_point_name_) {
  // The body-point part took the parent that the registry knows under the
  // source parent's name.  When that is another part, the copy is made for
  // another manikin (a manikin being copied): the copy follows that
  // manikin's body point of the same name, not the source manikin's.
  if (body_point_ && getParentPtr() != other.getParentPtr()) {
    if (BodyPoint* same =
            SaveRestoreRegistry::getInstance().findEntity<BodyPoint>(body_point_->getName())) {
      body_point_ = same;
    }
  }
  listenToBodyPoint();
}

BodyPointRefPoint* BodyPointRefPoint::clone() const { return new BodyPointRefPoint(*this); }

BodyPointRefPoint::~BodyPointRefPoint() {
  if (body_point_) body_point_->removeListener(this);
}

void BodyPointRefPoint::listenToBodyPoint() {
  if (body_point_) body_point_->addListener(this, ChangeSender::kObjectDestroyed);
}

void BodyPointRefPoint::setManikinIfMissing(NSKorvel::KorvelManikin& manikin) {
  if (!manikin_) manikin_ = &manikin;
}

void BodyPointRefPoint::receiveMsg(const ChangeSender& sender,
                                   const NSModelFoundation::Change& change) {
  if (change.getId() != ChangeSender::kObjectDestroyed || &sender != body_point_) return;
  // The body point is being destroyed: its name is no longer readable.
  body_point_ = nullptr;
  // Only a point that its manikin's container holds can leave it; any
  // other (read without manikin, not yet handed to the container, held
  // elsewhere) belongs to someone else and only forgets its body point.
  if (!manikin_) return;
  PointContainer<RefPoint, true, true>* container = nullptr;
  try {
    container = manikin_->getRefPointContainer();
  } catch (const NSModelFoundation::BaseException&) {
    return;
  }
  const auto& points = container->getPoints();
  if (std::find(points.begin(), points.end(), this) == points.end()) return;
  container->removePoint(this);
  delete this;
}

void BodyPointRefPoint::updateConnection(const Point3d&) {}

void BodyPointRefPoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild(getClassName(), type);
  RefPoint::save(own, OModelNode::BaseClass, full_name);
  own.setAttribute("BodyPoint", body_point_ ? body_point_->getName() : body_point_name_);
}

void BodyPointRefPoint::restore(const IModelNode&) {
  throw RefPointException(kSource, __LINE__, 2, "restore");
}

Point3d BodyPointRefPoint::getWorldCoordinates() const {
  return body_point_ ? body_point_->getWorldCoordinates() : Point3d();
}

BodyPointRefPoint::DOFSet BodyPointRefPoint::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  return body_point_ ? body_point_->getInfluencingDOFs(type) : DOFSet();
}

BodyPointRefPoint::DOFPointMap BodyPointRefPoint::getDerivatives(const DOFSet& dofs) const {
  return body_point_ ? body_point_->getDerivatives(dofs) : DOFPointMap();
}

}  // namespace NSRefPoint
}  // namespace NSCommonCode
