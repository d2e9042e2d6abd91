/*
 * Computes body measures from a manikin's geometry: a distance between two body points, and a
 * closed perimeter over the points of a skin slice. Objects are built from model nodes through the
 * create functions registered here and keep only names, codes and correction numbers. Points and
 * slices are looked up by name again on each call, in the manikin the measure belongs to. getValue
 * first applies the measuring posture and only then reads coordinates, while isValid and
 * determineInfluencingDOFs do not apply it.
 */
#include "ngkernel/common_code/anthropometry/body_measures.h"

#include <cmath>
#include <optional>
#include <typeinfo>

#include "base/vector.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin_exception.h"
#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "ngkernel/model_foundation/manikin/posture.h"

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;
using NSModelFoundation::Posture;
using NSModelFoundation::RegisterStorable;

namespace {

const RegisterStorable kRegisterLength(NSCommonCode::LengthBodyMeasure::getClassName(),
                                       &NSCommonCode::LengthBodyMeasure::create,
                                       typeid(NSCommonCode::LengthBodyMeasure));
const RegisterStorable kRegisterCircumference(NSKorvel::CircumferenceBodyMeasure::getClassName(),
                                              &NSKorvel::CircumferenceBodyMeasure::create,
                                              typeid(NSKorvel::CircumferenceBodyMeasure));

// The codes 1 to 3 are the case labels in LengthBodyMeasure::getValue, so both must change
// together. Any other text, "X" or an empty string included, gives 0, which selects the straight
// distance there.
int axisOf(const std::string& value) {
  if (value == "x") return 1;
  if (value == "y") return 2;
  if (value == "z") return 3;
  return 0;
}

// The codes are tested in CircumferenceBodyMeasure::getValue. The letter order counts: "yx" gives
// 0, so nothing is projected.
int planeOf(const std::string& value) {
  if (value == "xy") return 1;
  if (value == "yz") return 2;
  if (value == "xz") return 3;
  return 0;
}

}  // namespace

namespace NSCommonCode {

LengthBodyMeasure::LengthBodyMeasure(const IModelNode& node, const std::string& prefix)
    : BodyMeasure(node.getBaseClassNode("BodyMeasureAdmin::BodyMeasure"), prefix),
      point1Name(node.getStringAttribute("P1")),
      point2Name(node.getStringAttribute("P2")),
      measureAxis(axisOf(node.getStringAttribute("MeasureAxis"))),
      correctionAddend(node.getDoubleAttribute("CorrectionAddend")) {}

NSModelFoundation::Storable* LengthBodyMeasure::create(const IModelNode& node,
                                                       const std::string& prefix) {
  return new LengthBodyMeasure(node, prefix);
}

void LengthBodyMeasure::save(OModelNode&, OModelNode::SaveType, bool) const {
  throw BodyMeasureAdminException("LengthBodyMeasure", __LINE__, 2, "");
}

void LengthBodyMeasure::restore(const IModelNode&) {
  throw BodyMeasureAdminException("LengthBodyMeasure", __LINE__, 3, "");
}

// With points that differ by (3, -4, 0) and an addend of 2, axis code 2 gives |-4| + 2 = 6, and
// code 0 gives 5 + 2 = 7. The absolute value makes the order of the two points irrelevant.
double LengthBodyMeasure::getValue(bool restorePosture) const {
  BasicManikin& manikin = getManikin();
  std::optional<Posture> guard;
  // The guard must exist before applyMeasurePosture changes the posture. Being a local object, it
  // is also destroyed when a missing point makes the method throw.
  if (restorePosture) guard.emplace(manikin, true);
  applyMeasurePosture();
  const BodyPoint* p1 = manikin.find<BodyPoint>(point1Name);
  const BodyPoint* p2 = manikin.find<BodyPoint>(point2Name);
  if (!p1 || !p2) throw CommonCodeException("LengthBodyMeasure", __LINE__, 9, "");
  const Vector3d d = p2->getWorldCoordinates() - p1->getWorldCoordinates();
  double raw = 0;
  switch (measureAxis) {
    case 1:
      raw = std::fabs(d.x());
      break;
    case 2:
      raw = std::fabs(d.y());
      break;
    case 3:
      raw = std::fabs(d.z());
      break;
    default:
      raw = d.length();
  }
  // The addend is a constant outside the geometry. KorvelBodyMeasureAdmin::adjustOne subtracts it
  // again before it forms ratios, so the two must stay in step.
  return raw + correctionAddend;
}

bool LengthBodyMeasure::isValid() const {
  const BasicManikin& manikin = getManikin();
  return manikin.find<BodyPoint>(point1Name) && manikin.find<BodyPoint>(point2Name);
}

// The union over both points. It is not narrowed by the measure axis, so a degree of freedom that
// moves a point only across that axis is still reported.
DOFSet LengthBodyMeasure::determineInfluencingDOFs(DegreeOfFreedom::Type type) const {
  if (type != DegreeOfFreedom::kAnthropometry) return {};
  const BasicManikin& manikin = getManikin();
  const BodyPoint* p1 = manikin.find<BodyPoint>(point1Name);
  const BodyPoint* p2 = manikin.find<BodyPoint>(point2Name);
  if (!p1 || !p2) {
    throw BasicManikinException("LengthBodyMeasure", __LINE__, 3, "");
  }
  DOFSet result = p1->getInfluencingDOFs(type);
  const DOFSet second = p2->getInfluencingDOFs(type);
  result.insert(second.begin(), second.end());
  return result;
}

}  // namespace NSCommonCode

namespace NSKorvel {

using NSCommonCode::NSSkin::SkinSlice;
using NSCommonCode::NSSkin::SkinSlicePoint;
using NSCommonCode::NSSkin::SlicedSkin;

CircumferenceBodyMeasure::CircumferenceBodyMeasure(const IModelNode& node,
                                                   const std::string& prefix)
    : BodyMeasure(node.getBaseClassNode("BodyMeasureAdmin::BodyMeasure"), prefix),
      sliceName(node.getStringAttribute("Slice")),
      projectionPlane(planeOf(node.getStringAttribute("ProjectionPlane"))),
      correctionFactor(node.getDoubleAttribute("CorrectionFactor")) {}

NSModelFoundation::Storable* CircumferenceBodyMeasure::create(const IModelNode& node,
                                                              const std::string& prefix) {
  return new CircumferenceBodyMeasure(node, prefix);
}

void CircumferenceBodyMeasure::save(OModelNode&, OModelNode::SaveType, bool) const {
  throw BodyMeasureAdminException("CircumferenceBodyMeasure", __LINE__, 2, "");
}

void CircumferenceBodyMeasure::restore(const IModelNode&) {
  throw BodyMeasureAdminException("CircumferenceBodyMeasure", __LINE__, 3, "");
}

// Never returns null. The two error numbers must stay distinct, because getValue and isValid treat
// a missing slice differently from a missing skin.
SkinSlice* CircumferenceBodyMeasure::findSlice(const std::string& name) const {
  BasicManikin& manikin = getManikin();
  SlicedSkin* skin = manikin.find<SlicedSkin>("");
  if (!skin) throw KorvelAnthropometryException("CircumferenceBodyMeasure", __LINE__, 1, "");
  // An unqualified name is the slice's own name; a qualified one is split
  // by the manikin (an owner it cannot resolve names no slice).
  std::string owner, local = name;
  if (name.find('.') != std::string::npos) {
    try {
      manikin.splitQualifiedName(name, owner, local);
    } catch (const BasicManikinException&) {
      // Uses the same number as a slice that is not found, so callers handle an unresolvable name
      // as an unknown slice.
      throw KorvelAnthropometryException("CircumferenceBodyMeasure", __LINE__, 2, name);
    }
  }
  SkinSlice* slice = skin->findSlice(local);
  if (!slice) throw KorvelAnthropometryException("CircumferenceBodyMeasure", __LINE__, 2, name);
  return slice;
}

double CircumferenceBodyMeasure::getValue(bool restorePosture) const {
  BasicManikin& manikin = getManikin();
  std::optional<Posture> guard;
  if (restorePosture) guard.emplace(manikin, true);
  applyMeasurePosture();
  const SkinSlice* slice = nullptr;
  try {
    slice = findSlice(sliceName);
  } catch (const KorvelAnthropometryException& e) {
    // getErrorNum includes the class offset, so an unknown slice shows up as 120002. Other errors,
    // such as the missing skin, are passed on unchanged.
    if (e.getErrorNum() != KorvelAnthropometryException::kNumberOffset + 2) throw;
    throw NSCommonCode::CommonCodeException("CircumferenceBodyMeasure", __LINE__, 9, "");
  }
  const std::vector<SkinSlicePoint*>& points = slice->getPoints();
  double sum = 0;
  // The modulo closes the outline: with four points, the last step runs from point 3 back to point
  // 0. An empty slice never enters the loop, so there is no modulo by zero and the sum stays 0; a
  // single point is paired with itself and also gives 0.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const SkinSlicePoint* next = points[(i + 1) % points.size()];
    Vector3d d = next->getWorldCoordinates() - points[i]->getWorldCoordinates();
    // Projection drops the component perpendicular to the plane before the length is taken. A step
    // of (3, 4, 12) counts 5 in "xy" instead of 13.
    if (projectionPlane == 1) d = Vector3d(d.x(), d.y(), 0);
    if (projectionPlane == 2) d = Vector3d(0, d.y(), d.z());
    if (projectionPlane == 3) d = Vector3d(d.x(), 0, d.z());
    sum += d.length();
  }
  return sum * correctionFactor;
}

// False means only that the slice is unknown; a manikin without a sliced skin makes this method
// throw.
bool CircumferenceBodyMeasure::isValid() const {
  try {
    findSlice(sliceName);
    return true;
  } catch (const KorvelAnthropometryException& e) {
    if (e.getErrorNum() != KorvelAnthropometryException::kNumberOffset + 2) throw;
    return false;
  }
}

// Errors of findSlice reach the caller as they are here, without the translation that getValue
// makes.
DOFSet CircumferenceBodyMeasure::determineInfluencingDOFs(DegreeOfFreedom::Type type) const {
  if (type != DegreeOfFreedom::kAnthropometry) return {};
  const SkinSlice* slice = findSlice(sliceName);
  DOFSet result;
  for (const DegreeOfFreedom& dof : slice->getDOFs()) {
    if (dof.getType() == DegreeOfFreedom::kAnthropometry) result.insert(dof);
  }
  return result;
}

}  // namespace NSKorvel
