/*
 * Evaluates a surface at two parameters held by the Modifiable base and presents the result as a
 * body point. The constructor takes parent and name from the surface, then sets up slot 0 for u
 * and slot 1 for v. Position, normal and derivatives read both slots anew at each call, so a
 * changed value shows at once. Derivatives have two sources: the parent's scaled frame for what
 * moves the part, the surface's tangents for u and v. The surface is held by plain pointer and
 * must outlive the adapter.
 */
#include "ngkernel/common_code/ref_point/man_surf_2_body_point_adapter.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::DOFSet;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::SurfDescr;

namespace {

const char* const kSource = "ManSurf2BodyPointAdapter";

// The body part that carries the adapter: the surface's parent.
SimpleBodyPart& parentOf(const SurfDescr& surface) {
  SimpleBodyPart* parent = surface.getParent();
  // Runs while the BodyPoint base is being built, so a throw here leaves no adapter and does not
  // use up a number.
  if (!parent) throw PosturePredictionException(kSource, __LINE__, 1, surface.getName());
  return *parent;
}

}  // namespace

ManSurf2BodyPointAdapter::ManSurf2BodyPointAdapter(SurfDescr& surface)
    : BodyPoint(parentOf(surface), surface.getName() + "-Adapter-" + std::to_string(next_id_), ""),
      Modifiable(2),
      surface_(&surface) {
  // The name above was built with the old value: at 4 this is "...-Adapter-4" and the next one
  // gets 5.
  ++next_id_;
  double u_min = 0, u_max = 0, v_min = 0, v_max = 0;
  surface.getLimits(u_min, u_max, v_min, v_max);
  setDOFName(0, getName() + "-u");
  setDOFName(1, getName() + "-v");
  setDOFType(0, DegreeOfFreedom::kPosture);
  setDOFType(1, DegreeOfFreedom::kPosture);
  Modifiable::setLimits(0, u_min, u_max);
  Modifiable::setLimits(1, v_min, v_max);
  // Must follow both setLimits calls, whose ranges it reads back.
  setNeutral();
}

ManSurf2BodyPointAdapter::~ManSurf2BodyPointAdapter() = default;

void ManSurf2BodyPointAdapter::setNeutral() {
  for (int i = 0; i < 2; ++i) {
    double lower = 0, upper = 0;
    getLimits(i, lower, upper);
    setCurrentValue(i, (lower + upper) * 0.5);
  }
}

Point3d ManSurf2BodyPointAdapter::getWorldCoordinates() const {
  return surface_->eval(getCurrentValue(0), getCurrentValue(1));
}

Vector3d ManSurf2BodyPointAdapter::getNormal() const {
  const SurfDescr::Derivatives d = surface_->evalDer(getCurrentValue(0), getCurrentValue(1));
  // The factor order fixes the side the normal points to; swapping them would flip it.
  return (d.first ^ d.second).normalize();
}

DOFPointMap ManSurf2BodyPointAdapter::getNormalDerivatives(const DOFSet& dofs) const {
  const SimpleBodyPart& parent = getParent();
  // Each derivative of the frame acts on coordinates in that frame, so the world normal is first
  // taken back into it.
  const Vector3d local_normal = parent.getScaledCoordSys().inverse() * getNormal();
  DOFPointMap result;
  for (const auto& entry : parent.getScaledCoordSysDerivatives(dofs)) {
    result.emplace_hint(result.end(), entry.first, Point3d() + entry.second * local_normal);
  }
  // The parameters move the point over the surface, not with the part.
  result.erase(getDOF(0));
  result.erase(getDOF(1));
  return result;
}

DOFSet ManSurf2BodyPointAdapter::getInfluencingDOFs(DegreeOfFreedom::Type) const {
  DOFSet result = surface_->getInfluencingDOFs();
  result.insert(getDOF(0));
  result.insert(getDOF(1));
  return result;
}

DOFPointMap ManSurf2BodyPointAdapter::getDerivatives(const DOFSet& dofs) const {
  const double u = getCurrentValue(0), v = getCurrentValue(1);
  const SimpleBodyPart& parent = getParent();
  // Held constant below, so only the motion of the frame enters these entries.
  const Point3d local = parent.getScaledCoordSys().inverse() * surface_->eval(u, v);
  DOFPointMap result = parent.getPointDerivatives(dofs, local);
  const bool has_u = dofs.count(getDOF(0)) != 0, has_v = dofs.count(getDOF(1)) != 0;
  if (has_u || has_v) {
    // The tangents are evaluated only on request; the assignments replace an entry the parent may
    // have given for u or v.
    const SurfDescr::Derivatives d = surface_->evalDer(u, v);
    if (has_u) result[getDOF(0)] = Point3d() + d.first;
    if (has_v) result[getDOF(1)] = Point3d() + d.second;
  }
  return result;
}

void ManSurf2BodyPointAdapter::invalidateCoords() {
  throw PosturePredictionException(kSource, __LINE__, 2, "invalidateCoords");
}

ManSurf2BodyPointAdapter* ManSurf2BodyPointAdapter::clone() const {
  throw PosturePredictionException(kSource, __LINE__, 2, "clone");
}

void ManSurf2BodyPointAdapter::save(NSModelFoundation::OModelNode&,
                                    NSModelFoundation::OModelNode::SaveType, bool) const {
  throw PosturePredictionException(kSource, __LINE__, 2, "save");
}

void ManSurf2BodyPointAdapter::restore(const NSModelFoundation::IModelNode&) {
  throw PosturePredictionException(kSource, __LINE__, 2, "restore");
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
