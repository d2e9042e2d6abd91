#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSKorvel {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;

namespace {

const char* const kTorsoAngleSource = "TorsoAngle";
const char* const kCurvatureSource = "TotalLumbarCurvature";
constexpr double kPi = 3.14159265358979323846;

double ToRadians(double degrees) { return degrees / 180.0 * kPi; }

// The manikin's gender name.  It becomes part of a file name, so a name
// that could lead out of the definition folder is refused like a missing
// one.
std::string GenderOf(const BasicManikin& manikin, const char* source) {
  const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrGender));
  if (!attribute) throw KorvelException(source, __LINE__, 1, NSModelFoundation::kAttrGender);
  const std::string& gender = attribute->get();
  if (gender.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    throw KorvelException(source, __LINE__, 1, NSModelFoundation::kAttrGender);
  }
  return gender;
}

// The definition file of `gender`.
std::string DefinitionFile(const std::string& gender, const char* suffix) {
  return NSModelFoundation::PathMap::getFile("MODEL_DEFINITION", gender + suffix);
}

// A range (radians) cached for the gender it was last read for.
struct RangeCache {
  const char* suffix;
  std::string gender;
  double lower;
  double upper;

  std::pair<double, double> get(const std::string& asked) {
    if (asked != gender) {
      ModelFile file(DefinitionFile(asked, suffix));
      const IModelNode top = file.getTopNode();
      const double minimum = ToRadians(top.getDoubleAttribute("MinimumDegrees"));
      const double maximum = ToRadians(top.getDoubleAttribute("MaximumDegrees"));
      lower = minimum;
      upper = maximum;
      gender = asked;
    }
    return {lower, upper};
  }
};

// -60 and +60 degrees.
const RangeCache kTorsoAngleDefault{"_torsoanglelimits.def", "", -1.0471975511965976,
                                    1.0471975511965976};
// -32 and +47 degrees.
const RangeCache kCurvatureDefault{"_lumbarcurlimits.def", "", -0.5585053606381855,
                                   0.8203047484373349};

RangeCache& TorsoAngleRange() {
  static RangeCache cache = kTorsoAngleDefault;
  return cache;
}

RangeCache& CurvatureRange() {
  static RangeCache cache = kCurvatureDefault;
  return cache;
}

struct JointCache {
  std::string gender;
  TLCJointList joints;
};

JointCache& Joints() {
  static JointCache cache;
  return cache;
}

// The joint list of the manikin's gender, read into a new list that
// replaces the cache only when the whole file was read.
// The caches are shared by the threads: one reads or replaces them at a time
// (recursive: the curvature limits read the joint list).
std::recursive_mutex& CacheGuard() {
  static auto* guard = new std::recursive_mutex;
  return *guard;
}

TLCJointList CachedJoints(BasicManikin& manikin) {
  std::lock_guard<std::recursive_mutex> lock(CacheGuard());
  JointCache& cache = Joints();
  const std::string gender = GenderOf(manikin, kCurvatureSource);
  if (gender != cache.gender) {
    ModelFile file(DefinitionFile(gender, "_lumbarcurjoints.def"));
    const IModelNode top = file.getTopNode();
    TLCJointList joints;
    for (const IModelNode& node : top.getMemberNodes("TLCJoint")) {
      TLCJoint joint;
      joint.dofName = node.getStringAttribute("DOFName");
      joint.offset = ToRadians(node.getDoubleAttribute("ConstantCoefficient"));
      joint.factor = node.getDoubleAttribute("LinearCoefficient");
      joints.insert(joint);
    }
    cache.joints = std::move(joints);
    cache.gender = gender;
  }
  return cache.joints;
}

// The degree of freedom of a listed name; KorvelException 35 when the
// manikin has none.
DegreeOfFreedom& FindDOF(BasicManikin& manikin, const std::string& name) {
  DegreeOfFreedom* dof = nullptr;
  try {
    dof = manikin.find<DegreeOfFreedom>(name);
  } catch (const BasicManikinException&) {
    dof = nullptr;
  }
  if (!dof) throw KorvelException(kCurvatureSource, __LINE__, 35, name);
  return *dof;
}

Vector3d WorldOf(BasicManikin& manikin, const char* name) {
  BodyPoint* point = nullptr;
  try {
    point = manikin.find<BodyPoint>(name);
  } catch (const BasicManikinException&) {
    point = nullptr;
  }
  if (!point) throw KorvelException(kTorsoAngleSource, __LINE__, 35, name);
  const Point3d p = point->getWorldCoordinates();
  return Vector3d(p.x(), p.y(), p.z());
}

}  // namespace

void TorsoAngleLumbarCurvatureResetCaches() {
  std::lock_guard<std::recursive_mutex> lock(CacheGuard());
  TorsoAngleRange() = kTorsoAngleDefault;
  CurvatureRange() = kCurvatureDefault;
  Joints() = JointCache();
}

void TorsoAngleGetLimits(BasicManikin& manikin, double& lower, double& upper) {
  const std::string gender = GenderOf(manikin, kTorsoAngleSource);
  std::lock_guard<std::recursive_mutex> lock(CacheGuard());
  const std::pair<double, double> range = TorsoAngleRange().get(gender);
  lower = range.first;
  upper = range.second;
}

void TorsoAngleCalcValue(BasicManikin& manikin, double& angle) {
  const Vector3d ptn = WorldOf(manikin, "PTN");
  const Vector3d ghz = WorldOf(manikin, "GHZ");
  const Vector3d v = ptn - ghz;
  // The angle to the z axis of v with its y component dropped, in [0, pi];
  // negative on the -x side.  A vector that projects to nothing gives 0.
  const double magnitude = std::atan2(std::fabs(v.x()), v.z());
  angle = v.x() < 0.0 ? -magnitude : magnitude;
}

TLCJointList TotalLumbarCurvatureGetJoints(BasicManikin& manikin) { return CachedJoints(manikin); }

std::map<std::string, double> TotalLumbarCurvatureGetDOFValues(BasicManikin& manikin, double t) {
  std::map<std::string, double> values;
  for (const TLCJoint& joint : CachedJoints(manikin)) {
    values[joint.dofName] = joint.factor * t + joint.offset;
  }
  return values;
}

std::map<std::string, double> TotalLumbarCurvatureGetDOFDerivatives(BasicManikin& manikin, double) {
  std::map<std::string, double> derivatives;
  for (const TLCJoint& joint : CachedJoints(manikin)) derivatives[joint.dofName] = joint.factor;
  return derivatives;
}

void TotalLumbarCurvatureGetLimits(BasicManikin& manikin, double& lower, double& upper) {
  const std::string gender = GenderOf(manikin, kCurvatureSource);
  std::lock_guard<std::recursive_mutex> lock(CacheGuard());
  const std::pair<double, double> range = CurvatureRange().get(gender);
  double low = range.first;
  double high = range.second;
  for (const TLCJoint& joint : CachedJoints(manikin)) {
    const DegreeOfFreedom& dof = FindDOF(manikin, joint.dofName);
    // A degree of freedom that does not follow the curvature bounds
    // nothing (and would divide by zero).
    if (joint.factor == 0.0) continue;
    double dof_lower = 0.0, dof_upper = 0.0;
    dof.getLimits(dof_lower, dof_upper);
    double a = (dof_lower - joint.offset) / joint.factor;
    double b = (dof_upper - joint.offset) / joint.factor;
    if (b < a) std::swap(a, b);
    low = std::max(low, a);
    high = std::min(high, b);
  }
  if (!(low < high)) throw KorvelException(kCurvatureSource, __LINE__, 86, "");
  lower = low;
  upper = high;
}

void TotalLumbarCurvatureCalcValue(BasicManikin& manikin, double& t) {
  double sum = 0.0;
  int count = 0;
  for (const TLCJoint& joint : CachedJoints(manikin)) {
    const DegreeOfFreedom& dof = FindDOF(manikin, joint.dofName);
    if (joint.factor == 0.0) continue;
    sum += (dof.getCurrentValue() - joint.offset) / joint.factor;
    ++count;
  }
  t = count > 0 ? sum / count : 0.0;
}

}  // namespace NSKorvel
