/*
 * Reads body points and the pelvis axes of a manikin through the KVS interface and works out
 * distance and angle in the horizontal x-y plane, height along z. The calculation collects its
 * inputs in locals and assigns the outputs last, so an error in a lookup leaves them as they were.
 * The shared instance holds no data between calls.
 */
#include "misc/process/NioshManUtil.h"

#include <cmath>
#include <string>

#include "misc/man_name.h"
#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
const char kModule[] = "NioshManUtil";

t3DPoint Midpoint(long manId, const std::string& right, const std::string& left) {
  t3DPoint p[2] = {};
  const std::string* names[2] = {&right, &left};
  for (int i = 0; i < 2; ++i) {
    long id = 0;
    // The order matters: the coordinates are asked for only once the name has given a valid id.
    if (KVS_MapName2Id(manId, MPM_BODYPOINT, names[i]->c_str(), &id) != KVSERR_OK ||
        KVS_GetBodyPointCoords(manId, id, &p[i]) != KVSERR_OK) {
      throw NioshError(NIOSHERR_BODY_POINT, kModule, __LINE__);
    }
  }
  return {(p[0].x + p[1].x) * 0.5, (p[0].y + p[1].y) * 0.5, (p[0].z + p[1].z) * 0.5};
}
}  // namespace

NioshManUtil& NioshManUtil::getInstance() {
  static NioshManUtil instance;
  return instance;
}

void NioshManUtil::getManPelvisParam(long manId, t3DVector& y) const {
  long element = 0;
  t3DPoint origin{};
  t3DVector x{}, axisY{}, z{};
  if (KVS_MapName2Id(manId, MPM_ELEMENT, ManName::getPelvisElementName().c_str(), &element) !=
          KVSERR_OK ||
      KVS_GetElementCoordSys(manId, element, &origin, &x, &axisY, &z) != KVSERR_OK) {
    throw NioshError(NIOSHERR_PELVIS, kModule, __LINE__);
  }
  y = axisY;
}

t3DPoint NioshManUtil::calcManParamB(long manId) const {
  return Midpoint(manId, ManName::getRightHeelName(), ManName::getLeftHeelName());
}

t3DPoint NioshManUtil::calcManParamF(long manId) const {
  return Midpoint(manId, ManName::getRightAnkleJointName(), ManName::getLeftAnkleJointName());
}

t3DPoint NioshManUtil::calcManParamO(long manId) const {
  return Midpoint(manId, ManName::getRightFirstMiddleFingerJointName(),
                  ManName::getLeftFirstMiddleFingerJointName());
}

void NioshManUtil::calcLocationAndAsymmetryAngle(long manId, double& h, double& v,
                                                 double& a) const {
  t3DVector y{};
  getManPelvisParam(manId, y);
  const t3DPoint b = calcManParamB(manId);
  const t3DPoint f = calcManParamF(manId);
  const t3DPoint o = calcManParamO(manId);
  double rx = y.x, ry = y.y;
  const double length = std::sqrt(rx * rx + ry * ry);
  // A pelvis axis that is almost vertical has no usable horizontal direction. The negated test
  // also catches a length that is not a number.
  if (!(length >= 0.001)) throw NioshError(NIOSHERR_PELVIS_DIRECTION, kModule, __LINE__);
  rx /= length;
  ry /= length;
  // Counts only the part along the pelvis direction. With direction (1, 0) and hands at (300, 400)
  // from the ankles, this gives 300, and the angle below is acos(0.6), about 0.93.
  const double horizontal = std::fabs((f.x - o.x) * rx + (f.y - o.y) * ry);
  const double vertical = std::fabs(o.z - b.z);
  double dx = o.x - f.x, dy = o.y - f.y;
  const double dl = std::sqrt(dx * dx + dy * dy);
  if (dl > 0.0) {
    dx /= dl;
    dy /= dl;
  }
  const double c = dx * rx + dy * ry;
  h = horizontal;
  v = vertical;
  // Rounding can push the cosine just past 1 or -1, where acos would return not-a-number.
  a = c >= 1.0 ? 0.0 : c <= -1.0 ? M_PI : std::acos(c);
}
