/*
 * Measures a manikin through the kernel for the REFA calculation. The load point lies in the right
 * hand or midway between both hands; its depth is taken along the pelvis y axis and its height
 * from the midpoint of the heels. Failed kernel queries become a RefaError carrying the module
 * name and line. The overloads without a manikin id look up the active manikin first and then take
 * the same path.
 */
#include "misc/process/RefaManUtil.h"

#include <cmath>

#include "base/str.h"
#include "misc/man_name.h"
#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
const char kModule[] = "RefaManUtil";

[[noreturn]] void Fail(tRefaError code, int line) { throw RefaError(code, kModule, line); }

// Success alone is not enough: the call must also report a found element, or the zeroed centre
// would pass for a real position.
t3DPoint HandCentre(long manId, const std::string& element) {
  long found = 0;
  t3DPoint centre{};
  if (KVS_CalcMassAndCOG(manId, KVS_COG_ONLY, element.c_str(), &found, nullptr, &centre) !=
          KVSERR_OK ||
      found == 0) {
    Fail(REFAERR_HAND_COG, __LINE__);
  }
  return centre;
}
}  // namespace

RefaManUtil* RefaManUtil::getInstance() {
  // Built on the first call and owned by this function, so callers must not delete the pointer.
  static RefaManUtil instance;
  return &instance;
}

long RefaManUtil::activeManikin() {
  long id = 0;
  if (KVS_GetActiveManikin(&id) != KVSERR_OK) Fail(REFAERR_NO_ACTIVE_MANIKIN, __LINE__);
  return id;
}

tRefaManData RefaManUtil::getManData() const { return getManData(activeManikin()); }

tRefaManData RefaManUtil::getManData(long manId) const {
  tManState state{};
  state.model = MODEL_UNKNOWN;
  state.gender = GENDER_UNKNOWN;
  const long result = KVS_GetManState(manId, &state);
  // Freed before the result is checked, so a failing call does not leak the text.
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  if (result != KVSERR_OK) Fail(REFAERR_MANIKIN_STATE, __LINE__);
  tRefaManData data{};
  data.sex = state.gender;
  data.bodyHeight = state.leadMeasures[0];
  return data;
}

// Hands at z 1000 and 1100 give a point at z 1050 in mode 2.
t3DPoint RefaManUtil::calcManParamP(long manId, int handMode) const {
  if (handMode == 1) return HandCentre(manId, ManName::getRightHandElementName());
  if (handMode != 2) throw ProcessError(PROCERR_CALCULATION_FAILED, kModule, __LINE__);
  const t3DPoint r = HandCentre(manId, ManName::getRightHandElementName());
  const t3DPoint l = HandCentre(manId, ManName::getLeftHandElementName());
  return {(r.x + l.x) * 0.5, (r.y + l.y) * 0.5, (r.z + l.z) * 0.5};
}

t3DPoint RefaManUtil::calcManParamQ(long manId) const {
  t3DPoint p[2] = {};
  const std::string* names[2] = {&ManName::getRightHeelName(), &ManName::getLeftHeelName()};
  for (int i = 0; i < 2; ++i) {
    long id = 0;
    if (KVS_MapName2Id(manId, MPM_BODYPOINT, names[i]->c_str(), &id) != KVSERR_OK ||
        KVS_GetBodyPointCoords(manId, id, &p[i]) != KVSERR_OK) {
      Fail(REFAERR_HEEL, __LINE__);
    }
  }
  return {(p[0].x + p[1].x) * 0.5, (p[0].y + p[1].y) * 0.5, (p[0].z + p[1].z) * 0.5};
}

void RefaManUtil::getManPelvisParam(long manId, t3DPoint& origin, t3DVector& y) const {
  long element = 0;
  // The kernel call fills all three axes; only y is handed on.
  t3DVector x{}, z{};
  if (KVS_MapName2Id(manId, MPM_ELEMENT, ManName::getPelvisElementName().c_str(), &element) !=
          KVSERR_OK ||
      KVS_GetElementCoordSys(manId, element, &origin, &x, &y, &z) != KVSERR_OK) {
    Fail(REFAERR_PELVIS, __LINE__);
  }
}

void RefaManUtil::calcDepthHeight(int handMode, double& depth, double& height) const {
  calcDepthHeight(activeManikin(), handMode, depth, height);
}

void RefaManUtil::calcDepthHeight(long manId, int handMode, double& depth, double& height) const {
  const t3DPoint p = calcManParamP(manId, handMode);
  const t3DPoint q = calcManParamQ(manId);
  t3DPoint o{};
  t3DVector y{};
  getManPelvisParam(manId, o, y);
  double vx = y.x, vy = y.y;
  const double length = std::sqrt(vx * vx + vy * vy);
  // A y axis that is almost vertical has no usable ground direction. The negated comparison also
  // catches NaN.
  if (!(length >= 0.001)) Fail(REFAERR_PELVIS_DIRECTION, __LINE__);
  vx /= length;
  vy /= length;
  // Only the horizontal part along the axis counts. With y = (0, 0.8, 0.6) the direction becomes
  // (0, 1), so a load 100 sideways and 400 along it has depth 400; without the division it would
  // be 320. The sign is dropped.
  depth = std::fabs((p.x - o.x) * vx + (p.y - o.y) * vy);
  height = std::fabs(p.z - q.z);
}
