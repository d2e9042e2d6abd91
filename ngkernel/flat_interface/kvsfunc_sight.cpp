// The line of sight and the vision circles.
#include <cmath>
#include <string>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_sight.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_shared.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IInnerModel;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

constexpr double kPi = 3.141592653589793;
constexpr double kToRad = kPi / 180;
constexpr double kToDeg = 180 / kPi;

// The cone angles of the vision circles, for all manikins and sessions.
constexpr double kDefaultAngles[3] = {2.5, 15, 50};
double g_angles[3] = {kDefaultAngles[0], kDefaultAngles[1], kDefaultAngles[2]};

void put(t3DPoint& out, const Point3d& p) {
  out.x = p.x();
  out.y = p.y();
  out.z = p.z();
}
void put(t3DPoint& out, const Vector3d& v) {
  out.x = v.x();
  out.y = v.y();
  out.z = v.z();
}

// The manikin's line of sight and the eye it starts at.
struct Sight {
  IInnerModel model;
  BodyPart line;
  IJoint eye;
};

Sight sightOf(long manikinId) {
  KvsInterf::getInstance().checkInitFlag(true);
  IInnerModel model =
      KvsInterf::getInstance().getKvsManikin(manikinId).getManikin().getInnerModel();
  BodyPart line = model.findBodyPart("SEH");
  if (!line.isValid()) RAISE(LINE_OF_SIGHT_NOT_FOUND);
  IJoint eye = line.getStartJoint();
  return Sight{model, line, eye};
}

IBodyPoint fixation(const Sight& sight) {
  IBodyPoint point = sight.model.findBodyPoint("PFIX");
  if (!point.isValid()) RAISE(SIGHT_PARAMETER);
  return point;
}

long eyeConstant(const IJoint& eye) {
  const std::string name = eye.isValid() ? eye.getName() : std::string();
  if (name == "GAUM") return EYE_MID;
  if (name == "GAUR") return EYE_RIGHT;
  if (name == "GAUL") return EYE_LEFT;
  RAISE(SIGHT_PARAMETER);
}

// The index of the degree of freedom "LFIX" of the line, -1 without one.
int lengthDof(const BodyPart& line) {
  for (int i = 0; i < line.getNumDOFs(); ++i) {
    if (line.getDOFName(i) == "LFIX") return i;
  }
  return -1;
}

void checkMode(long mode) {
  if (mode != AM_ABSOLUTE && mode != AM_INCREMENTAL) RAISE(INVALID_APPL_MODE);
}

}  // namespace

extern "C" long KVS_GetSightInfo(long manikinId, long* eye, t3DAngle* angles, double* length) {
  return kvsFrame("KVS_GetSightInfo", [&] {
    kvsCheckPointers(eye, angles, length);
    KvsInterf::getInstance().checkInitFlag(true);
    (*angles)[0] = (*angles)[1] = (*angles)[2] = 0;
    *length = 0;
    Sight sight = sightOf(manikinId);
    fixation(sight);
    *eye = eyeConstant(sight.eye);
    for (int i = 0; i < sight.eye.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(sight.eye, i);
      if (k != 0) (*angles)[k - 1] = sight.eye.getCurrentValue(i) * kToDeg;
    }
    *length = sight.line.getCurrentValue(0);
  });
}

extern "C" long KVS_GetSightState(long manikinId, long* state) {
  return kvsFrame("KVS_GetSightState", [&] {
    kvsCheckPointers(state);
    sightOf(manikinId);
    *state = 0;
  });
}

extern "C" long KVS_GetSightAngleLimits(long manikinId, tSightAngleLimits* limits,
                                        double* lowerLength, double* upperLength) {
  return kvsFrame("KVS_GetSightAngleLimits", [&] {
    kvsCheckPointers(limits, lowerLength, upperLength);
    *limits = tSightAngleLimits{};
    Sight sight = sightOf(manikinId);
    for (int i = 0; i < sight.eye.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(sight.eye, i);
      if (k == 0) continue;
      double lo = 0, hi = 0;
      sight.eye.getLimits(i, lo, hi);
      limits->defined[k - 1] = 1;
      limits->limited[k - 1] = hi > lo ? 1 : 0;
      limits->limits[k - 1][0] = lo * kToDeg;
      limits->limits[k - 1][1] = hi * kToDeg;
    }
    const int dof = lengthDof(sight.line);
    if (dof >= 0) sight.line.getLimits(dof, *lowerLength, *upperLength);
  });
}

extern "C" long KVS_MoveLineOfSight(long manikinId, double length, long lengthMode,
                                    const t3DAngle* angles, long angleMode) {
  return kvsFrame("KVS_MoveLineOfSight", [&] {
    kvsCheckPointers(angles);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsInterf::getInstance().getKvsManikin(manikinId);
    checkMode(lengthMode);
    checkMode(angleMode);
    Sight sight = sightOf(manikinId);
    for (int i = 0; i < sight.eye.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(sight.eye, i);
      if (k == 0) continue;
      double value = (*angles)[k - 1] * kToRad;
      if (angleMode == AM_INCREMENTAL) value += sight.eye.getCurrentValue(i);
      kvs_set_current_value(sight.eye, i, value, false);
    }
    if (sight.line.getNumDOFs() > 0) {
      double value = length;
      if (lengthMode == AM_INCREMENTAL) value += sight.line.getCurrentValue(0);
      kvs_set_current_value(sight.line, 0, value, false);
    }
  });
}

extern "C" long KVS_GetCurEyeCoordInfo(long manikinId, tEyeCoordInfo* info) {
  return kvsFrame("KVS_GetCurEyeCoordInfo", [&] {
    kvsCheckPointers(info);
    Sight sight = sightOf(manikinId);
    IBodyPoint fix = fixation(sight);
    put(info->eye, sight.eye.getWorldCoordinates());
    put(info->fixation, fix.getWorldCoordinates());
    put(info->direction, sight.line.getCoordSys().getYAxis());
  });
}

extern "C" long KVS_GetAllEyesCoordInfo(long manikinId, tAllEyesCoordInfo* info) {
  return kvsFrame("KVS_GetAllEyesCoordInfo", [&] {
    kvsCheckPointers(info);
    Sight sight = sightOf(manikinId);
    IBodyPoint fix = fixation(sight);
    IBodyPoint right = sight.model.findBodyPoint("GAUR");
    if (!right.isValid()) RAISE(SIGHT_PARAMETER);
    IBodyPoint left = sight.model.findBodyPoint("GAUL");
    if (!left.isValid()) RAISE(SIGHT_PARAMETER);
    put(info->leftEye, left.getWorldCoordinates());
    put(info->rightEye, right.getWorldCoordinates());
    put(info->fixation, fix.getWorldCoordinates());
    put(info->direction, sight.line.getCoordSys().getYAxis());
  });
}

extern "C" long KVS_GetCurVisCircles(long manikinId, long* eye, tVisCircles* circles) {
  return kvsFrame("KVS_GetCurVisCircles", [&] {
    kvsCheckPointers(eye, circles);
    Sight sight = sightOf(manikinId);
    IBodyPoint fix = fixation(sight);
    const long which = eyeConstant(sight.eye);
    const Point3d centre = fix.getWorldCoordinates();
    const Point3d from = sight.eye.getWorldCoordinates();
    const Vector3d v(centre.x() - from.x(), centre.y() - from.y(), centre.z() - from.z());
    const double d = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    if (d < 1e-6) RAISE(SIGHT_PARAMETER);
    *eye = which;
    put(circles->centre, centre);
    put(circles->normal, Vector3d(v.x() / d, v.y() / d, v.z() / d));
    for (int k = 0; k < 3; ++k) circles->radius[k] = std::tan(g_angles[k] * kToRad) * d;
    circles->distance = d;
  });
}

extern "C" long KVS_GetVisCircleAngles(double* first, double* second, double* third) {
  return kvsFrame("KVS_GetVisCircleAngles", [&] {
    kvsCheckPointers(first, second, third);
    KvsInterf::getInstance().checkInitFlag(true);
    *first = g_angles[0];
    *second = g_angles[1];
    *third = g_angles[2];
  });
}

extern "C" long KVS_SetVisCircleAngles(double first, double second, double third) {
  return kvsFrame("KVS_SetVisCircleAngles", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    for (double angle : {first, second, third}) {
      // Written so that NaN is refused too.
      if (!(angle >= 0.01 && angle <= 89.99)) RAISE(INVALID_VISIBILITY_ANGLE_1);
    }
    if (!(first < second - 0.001 && second < third - 0.001)) RAISE(INVALID_VISIBILITY_ANGLE_2);
    g_angles[0] = first;
    g_angles[1] = second;
    g_angles[2] = third;
  });
}

extern "C" long KVS_ResetVisCircleAngles(void) {
  return kvsFrame("KVS_ResetVisCircleAngles", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    for (int k = 0; k < 3; ++k) g_angles[k] = kDefaultAngles[k];
  });
}

extern "C" long KVS_SetLineOfVisionLength(long manikinId, double length) {
  return kvsFrame("KVS_SetLineOfVisionLength", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    if (!(length > 0)) RAISE(BODYDIM_OUT_OF_RANGE);
    Sight sight = sightOf(manikinId);
    const int dof = lengthDof(sight.line);
    if (dof >= 0) sight.line.setCurrentValue(dof, length);
  });
}
