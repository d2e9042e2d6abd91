/*
 * Treats the straight segment from a body part's start joint to its end point as a track for a
 * point whose place on it is one degree of freedom, held in the Modifiable base. Position and
 * derivatives are worked out on each call from the two end points and the current lambda, so the
 * adapter stores no coordinates of its own. The constructor checks that both ends exist, and the
 * other methods build on that check.
 */
#include "ngkernel/common_code/ref_point/body_part_2_body_point_adapter.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/model_foundation/inner_model/joint.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::DOFSet;

namespace {
const char* const kSource = "BodyPart2BodyPointAdapter";

// A part named "Arm" with id 3 gives "Arm-Adapter-3".
std::string adapterName(const NSModelFoundation::SimpleBodyPart& part, int id) {
  return part.getName() + "-Adapter-" + std::to_string(id);
}
}  // namespace

BodyPart2BodyPointAdapter::BodyPart2BodyPointAdapter(NSModelFoundation::SimpleBodyPart& part)
    : BodyPoint(part, adapterName(part, next_id_), ""), Modifiable(1), part_(&part) {
  // The base initializer has already read the current number for the name, so the step comes after
  // it. It also comes before the check below, so a rejected part still uses up a number.
  ++next_id_;
  // startPoint() and endPoint() dereference these pointers without testing them again.
  if (!part.getStartJoint() || !part.getEndPoint()) {
    throw PosturePredictionException(kSource, __LINE__, 1, part.getName());
  }
  setDOFName(0, getName() + "-lambda");
  setDOFType(0, DegreeOfFreedom::kPosture);
  Modifiable::setLimits(0, 0.0, 1.0);
  Modifiable::setCurrentValue(0, 0.5);
}

BodyPart2BodyPointAdapter::~BodyPart2BodyPointAdapter() = default;

const BodyPoint& BodyPart2BodyPointAdapter::startPoint() const { return *part_->getStartJoint(); }

const BodyPoint& BodyPart2BodyPointAdapter::endPoint() const { return *part_->getEndPoint(); }

Point3d BodyPart2BodyPointAdapter::eval(double t) const {
  const Point3d s = startPoint().getWorldCoordinates();
  // Values outside the range are clamped, not extrapolated. With s = (0,0,0) and e = (0,0,40), t =
  // 0.25 gives (0,0,10) and t = 1.5 gives (0,0,40).
  if (t <= 0.0) return s;
  const Point3d e = endPoint().getWorldCoordinates();
  if (t >= 1.0) return e;
  return s + t * (e - s);
}

Point3d BodyPart2BodyPointAdapter::evalDer(double) const {
  // The difference is a vector, but derivatives travel as points, so it is added to a default
  // Point3d. getDerivatives subtracts the same base to get vectors back.
  return Point3d() + (endPoint().getWorldCoordinates() - startPoint().getWorldCoordinates());
}

void BodyPart2BodyPointAdapter::setNeutral() { setCurrentValue(0, 0.5); }

Point3d BodyPart2BodyPointAdapter::getWorldCoordinates() const { return eval(getCurrentValue(0)); }

DOFSet BodyPart2BodyPointAdapter::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  DOFSet result = endPoint().getInfluencingDOFs(type);
  result.insert(getDOF(0));
  return result;
}

DOFPointMap BodyPart2BodyPointAdapter::getDerivatives(const DOFSet& dofs) const {
  const double lambda = getCurrentValue(0);
  DOFPointMap result;
  // The ends follow the clamping in eval: only the end that determines the position is asked.
  if (lambda <= 0.0) {
    result = startPoint().getDerivatives(dofs);
  } else if (lambda >= 1.0) {
    result = endPoint().getDerivatives(dofs);
  } else {
    const DOFPointMap ds = startPoint().getDerivatives(dofs);
    const DOFPointMap de = endPoint().getDerivatives(dofs);
    // A degree of freedom missing from one map counts as a zero vector there, so each requested
    // one gets an entry. With no entry in ds, ve = (0,4,0) and lambda 0.5, the result is (0,2,0).
    for (const DegreeOfFreedom& dof : dofs) {
      const auto s = ds.find(dof);
      const auto e = de.find(dof);
      const Vector3d vs = s == ds.end() ? Vector3d() : s->second - Point3d();
      const Vector3d ve = e == de.end() ? Vector3d() : e->second - Point3d();
      result[dof] = Point3d() + (vs + lambda * (ve - vs));
    }
  }
  // This has to come last, because it replaces whatever the branches above stored for lambda
  // itself.
  if (dofs.count(getDOF(0))) result[getDOF(0)] = evalDer(lambda);
  return result;
}

void BodyPart2BodyPointAdapter::invalidateCoords() {
  throw PosturePredictionException(kSource, __LINE__, 2, "invalidateCoords");
}

BodyPart2BodyPointAdapter* BodyPart2BodyPointAdapter::clone() const {
  throw PosturePredictionException(kSource, __LINE__, 2, "clone");
}

void BodyPart2BodyPointAdapter::save(NSModelFoundation::OModelNode&,
                                     NSModelFoundation::OModelNode::SaveType, bool) const {
  throw PosturePredictionException(kSource, __LINE__, 2, "save");
}

void BodyPart2BodyPointAdapter::restore(const NSModelFoundation::IModelNode&) {
  throw PosturePredictionException(kSource, __LINE__, 2, "restore");
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
