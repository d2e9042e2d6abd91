#include "ngkernel/common_code/posture_prediction/restrictions/arm_cone_restriction.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;

namespace {

const char* const kSource = "ArmConeRestriction";
constexpr double kPi = 3.14159265358979323846;

Vector3d Change(const NSModelFoundation::DOFPointMap& map, const DegreeOfFreedom& dof) {
  const auto hit = map.find(dof);
  return hit != map.end() ? hit->second - Point3d() : Vector3d(0.0, 0.0, 0.0);
}

// A unit vector and the change of it from the change of the vector.
Vector3d UnitChange(const Vector3d& unit, double length, const Vector3d& change) {
  return (1.0 / length) * (change - (unit * change) * unit);
}

}  // namespace

std::optional<ArmConeRestriction::Cone> ArmConeRestriction::read(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  ModelFile file(path);
  const IModelNode top = file.getTopNode();
  if (top.getNodeName() != "ArmCone") throw PosturePredictionException(kSource, __LINE__, 6, path);
  const auto number = [&top, &path](const char* name) {
    if (!top.attributeExists(name)) throw PosturePredictionException(kSource, __LINE__, 6, path);
    const double value = top.getDoubleAttribute(name);
    if (!std::isfinite(value)) throw PosturePredictionException(kSource, __LINE__, 6, path);
    return value;
  };
  Cone cone;
  cone.lateral = number("AxisLateral");
  cone.forward = number("AxisForward");
  cone.up = number("AxisUp");
  const double degrees = number("HalfAngleDegrees");
  const double length =
      std::sqrt(cone.lateral * cone.lateral + cone.forward * cone.forward + cone.up * cone.up);
  if (!(length > 1e-9) || !std::isfinite(length) || !(degrees > 0.0) || !(degrees < 180.0))
    throw PosturePredictionException(kSource, __LINE__, 6, path);
  cone.lateral /= length;
  cone.forward /= length;
  cone.up /= length;
  cone.halfAngle = degrees / 180.0 * kPi;
  return cone;
}

std::optional<ArmConeRestriction::Cone> ArmConeRestriction::ofManikin(
    const NSModelFoundation::BasicManikin& manikin) {
  const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrGender));
  if (attribute == nullptr) return std::nullopt;
  const std::string& gender = attribute->get();
  if (gender.empty() || gender.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    return std::nullopt;
  std::string path;
  if (!NSModelFoundation::PathMap::findFile("MODEL_DEFINITION", gender + "_armcone.def", &path))
    return std::nullopt;
  static std::mutex* guard = new std::mutex;
  static auto* cache = new std::map<std::string, std::optional<Cone>>;
  std::lock_guard<std::mutex> lock(*guard);
  const auto hit = cache->find(path);
  if (hit != cache->end()) return hit->second;
  const std::optional<Cone> cone = read(path);
  cache->emplace(path, cone);
  return cone;
}

ArmConeRestriction::ArmConeRestriction(const BodyPoint& shoulder, const BodyPoint& elbow,
                                       const BodyPoint& lowerThorax, const BodyPoint& upperThorax,
                                       const BodyPoint& rightClavicle,
                                       const BodyPoint& leftClavicle, char side, const Cone& cone)
    : MemoryOnlyRestriction(kSource, "", ""),
      shoulder_(shoulder),
      elbow_(elbow),
      lowerThorax_(lowerThorax),
      upperThorax_(upperThorax),
      rightClavicle_(rightClavicle),
      leftClavicle_(leftClavicle),
      lateralSign_(side == 'R' ? -1.0 : 1.0),
      cone_(cone) {
  setManConsistent(true);
  setGeomConsistent(true);
  setTolerance(1e-3);
}

namespace {

// The thorax's frame and the humerus's direction at one posture, with the
// lengths that their changes need.
struct Frame {
  Vector3d up, across, left, forward, arm;
  double upLength = 0.0, acrossLength = 0.0, armLength = 0.0;
  double acrossUp = 0.0;  // the clavicles' line along up, before it is made square
  Vector3d rawAcross;
};

Frame FrameOf(const BodyPoint& shoulder, const BodyPoint& elbow, const BodyPoint& lower,
              const BodyPoint& upper, const BodyPoint& right, const BodyPoint& left) {
  Frame f;
  f.up = upper.getWorldCoordinates() - lower.getWorldCoordinates();
  f.upLength = f.up.length();
  if (f.upLength > 0.0) f.up = (1.0 / f.upLength) * f.up;
  f.rawAcross = left.getWorldCoordinates() - right.getWorldCoordinates();
  f.acrossUp = f.rawAcross * f.up;
  f.across = f.rawAcross - f.acrossUp * f.up;
  f.acrossLength = f.across.length();
  f.left = f.acrossLength > 0.0 ? (1.0 / f.acrossLength) * f.across : Vector3d(0.0, 0.0, 0.0);
  f.forward = f.left ^ f.up;
  f.arm = elbow.getWorldCoordinates() - shoulder.getWorldCoordinates();
  f.armLength = f.arm.length();
  if (f.armLength > 0.0) f.arm = (1.0 / f.armLength) * f.arm;
  return f;
}

}  // namespace

ValueVector ArmConeRestriction::getValues() const {
  // Not yet engaged: as far clear of the cone as an arm can be.
  if (!engaged_) return {3.14159265358979323846 - cone_.halfAngle};
  return {shortfall()};
}

bool ArmConeRestriction::isFulfilled() const {
  if (!engaged_ && shortfall() < kEngageMargin) engaged_ = true;
  return MemoryOnlyRestriction::isFulfilled();
}

double ArmConeRestriction::shortfall() const {
  const Frame f =
      FrameOf(shoulder_, elbow_, lowerThorax_, upperThorax_, rightClavicle_, leftClavicle_);
  const Vector3d axis =
      (lateralSign_ * cone_.lateral) * f.left + cone_.forward * f.forward + cone_.up * f.up;
  return std::atan2((axis ^ f.arm).length(), axis * f.arm) - cone_.halfAngle;
}

double ArmConeRestriction::shortfallTowards(const Point3d& place) const {
  const Frame f =
      FrameOf(shoulder_, elbow_, lowerThorax_, upperThorax_, rightClavicle_, leftClavicle_);
  Vector3d towards = place - shoulder_.getWorldCoordinates();
  const double length = towards.length();
  if (!(length > 0.0) || !(f.upLength > 0.0) || !(f.acrossLength > 0.0)) return kPi;
  towards = (1.0 / length) * towards;
  const Vector3d axis =
      (lateralSign_ * cone_.lateral) * f.left + cone_.forward * f.forward + cone_.up * f.up;
  return std::atan2((axis ^ towards).length(), axis * towards) - cone_.halfAngle;
}

DerivativeMap ArmConeRestriction::getDerivatives(const DOFSet& dofs) const {
  if (!engaged_) {
    DerivativeMap none;
    for (const DegreeOfFreedom& dof : dofs)
      none.emplace_hint(none.end(), dof, DerivativeVector{0.0});
    return none;
  }
  const Frame f =
      FrameOf(shoulder_, elbow_, lowerThorax_, upperThorax_, rightClavicle_, leftClavicle_);
  const Vector3d axis =
      (lateralSign_ * cone_.lateral) * f.left + cone_.forward * f.forward + cone_.up * f.up;
  const NSModelFoundation::DOFPointMap s = shoulder_.getDerivatives(dofs),
                                       e = elbow_.getDerivatives(dofs),
                                       lo = lowerThorax_.getDerivatives(dofs),
                                       hi = upperThorax_.getDerivatives(dofs),
                                       r = rightClavicle_.getDerivatives(dofs),
                                       l = leftClavicle_.getDerivatives(dofs);
  // The angle's change, -d(a . d) / sin of the angle; none on the axis.
  const double sine = (axis ^ f.arm).length();
  DerivativeMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    // Degenerate frames (points on one spot) have no derivative.
    double value = 0.0;
    if (f.upLength > 0.0 && f.acrossLength > 0.0 && f.armLength > 0.0 && sine > 1e-12) {
      const Vector3d dUp = UnitChange(f.up, f.upLength, Change(hi, dof) - Change(lo, dof));
      const Vector3d dRaw = Change(l, dof) - Change(r, dof);
      const Vector3d dAcross = dRaw - (dRaw * f.up + f.rawAcross * dUp) * f.up - f.acrossUp * dUp;
      const Vector3d dLeft = UnitChange(f.left, f.acrossLength, dAcross);
      const Vector3d dForward = (dLeft ^ f.up) + (f.left ^ dUp);
      const Vector3d dAxis =
          (lateralSign_ * cone_.lateral) * dLeft + cone_.forward * dForward + cone_.up * dUp;
      const Vector3d dArm = UnitChange(f.arm, f.armLength, Change(e, dof) - Change(s, dof));
      value = -(dAxis * f.arm + axis * dArm) / sine;
    }
    result.emplace_hint(result.end(), dof, DerivativeVector{value});
  }
  return result;
}

void ArmConeRestriction::addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs,
                                             const DOFSet& set, double divisor, double* out,
                                             std::size_t ld) const {
  // Not engaged, or with a degenerate frame, every derivative is zero.
  if (!engaged_ || dofs.empty()) return;
  const Frame f =
      FrameOf(shoulder_, elbow_, lowerThorax_, upperThorax_, rightClavicle_, leftClavicle_);
  const Vector3d axis =
      (lateralSign_ * cone_.lateral) * f.left + cone_.forward * f.forward + cone_.up * f.up;
  const double sine = (axis ^ f.arm).length();
  if (!(f.upLength > 0.0 && f.acrossLength > 0.0 && f.armLength > 0.0 && sine > 1e-12)) return;
  const std::size_t n = dofs.size();
  dense_.resize(6 * n);
  const BodyPoint* const points[6] = {&shoulder_,    &elbow_,         &lowerThorax_,
                                      &upperThorax_, &rightClavicle_, &leftClavicle_};
  for (std::size_t k = 0; k < 6; ++k) points[k]->getDenseDerivatives(dofs, set, &dense_[k * n]);
  const auto change = [this, n](std::size_t k, std::size_t i) {
    return dense_[k * n + i] - Point3d();
  };
  // As getDerivatives, entry by entry.
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3d dUp = UnitChange(f.up, f.upLength, change(3, i) - change(2, i));
    const Vector3d dRaw = change(5, i) - change(4, i);
    const Vector3d dAcross = dRaw - (dRaw * f.up + f.rawAcross * dUp) * f.up - f.acrossUp * dUp;
    const Vector3d dLeft = UnitChange(f.left, f.acrossLength, dAcross);
    const Vector3d dForward = (dLeft ^ f.up) + (f.left ^ dUp);
    const Vector3d dAxis =
        (lateralSign_ * cone_.lateral) * dLeft + cone_.forward * dForward + cone_.up * dUp;
    const Vector3d dArm = UnitChange(f.arm, f.armLength, change(1, i) - change(0, i));
    out[ld * i] += -(dAxis * f.arm + axis * dArm) / sine / divisor;
  }
}

double ArmConeRestriction::getSqrError() const {
  const double v = std::min(0.0, getValues()[0]);
  return v * v;
}

GradientMap ArmConeRestriction::getSqrErrorDer(const DOFSet& dofs) const {
  const double v = std::min(0.0, getValues()[0]);
  GradientMap result;
  for (const auto& [dof, d] : getDerivatives(dofs)) result.emplace(dof, 2.0 * v * d[0]);
  return result;
}

BoundVector ArmConeRestriction::getBounds() const {
  return BoundVector(1, {0.0, std::numeric_limits<double>::max()});
}

DOFSet ArmConeRestriction::getInfluencingDOFs() const {
  DOFSet dofs;
  for (const BodyPoint* p :
       {&shoulder_, &elbow_, &lowerThorax_, &upperThorax_, &rightClavicle_, &leftClavicle_}) {
    const DOFSet more = p->getInfluencingDOFs(DegreeOfFreedom::kPosture);
    dofs.insert(more.begin(), more.end());
  }
  return dofs;
}

bool ArmConeRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const ArmConeRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  if (shoulder_.getName() != o->shoulder_.getName())
    return shoulder_.getName() < o->shoulder_.getName();
  if (elbow_.getName() != o->elbow_.getName()) return elbow_.getName() < o->elbow_.getName();
  return lessBySerial(other);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
