// Pick predicates and angle conversion.
#include "app/toolkit/pickpred.h"

#include <cmath>

#include "ngkernel/flat_interface/kvs.h"

namespace {

bool IsManikinHit(const tPickHit* hit) { return hit && hit->kind == KDS_INPUT_MANIKIN; }
int Type(const tPickManikinPart* part) { return part ? part->selType : -1; }
bool PointType(int t) { return t >= KV_PICK_SKINPOINT && t <= KV_PICK_INACTIVE_SKINPOINT; }
bool SkelType(int t) { return t == KV_PICK_JOINT || t == KV_PICK_BODYPOINT; }
bool SkinType(int t) {
  return t == KV_PICK_SKINPOINT || t == KV_PICK_ACTIVE_SKINPOINT || t == KV_PICK_INACTIVE_SKINPOINT;
}

}  // namespace

extern "C" {

int KV_Pick_IsEnvSel(const tPickHit* hit) { return hit && hit->kind == KDS_INPUT_ENVIRON; }
int KV_Pick_IsPointSel(const tPickManikinPart* part) { return PointType(Type(part)); }
int KV_Pick_IsSkelPointSel(const tPickManikinPart* part) { return SkelType(Type(part)); }
int KV_Pick_IsJointSel(const tPickManikinPart* part) { return Type(part) == KV_PICK_JOINT; }
int KV_Pick_IsSkinPointSel(const tPickManikinPart* part) { return SkinType(Type(part)); }
int KV_Pick_IsManPointSel(const tPickHit* hit) {
  return IsManikinHit(hit) && KV_Pick_IsPointSel(&hit->payload.manikin);
}
int KV_Pick_IsManSkelPointSel(const tPickHit* hit) {
  return IsManikinHit(hit) && KV_Pick_IsSkelPointSel(&hit->payload.manikin);
}
int KV_Pick_IsManJointSel(const tPickHit* hit) {
  return IsManikinHit(hit) && KV_Pick_IsJointSel(&hit->payload.manikin);
}
int KV_Pick_IsManSkinPointSel(const tPickHit* hit) {
  return IsManikinHit(hit) && KV_Pick_IsSkinPointSel(&hit->payload.manikin);
}

int KV_Pick_GetManSkinPts(long manikin, int mode) {
  long active = 0, named = 0;
  if (KVS_GetNumSkinPoints(manikin, &active, &named) == 0 && active > 0) {
    if (mode == 1 || mode == 2) return KV_PICKMASK_ACTIVE_SKINPOINTS;
    if (mode == 3) return KV_PICKMASK_ACTIVE_SKINPOINTS | KV_PICKMASK_SKINPOINTS;
    return 0;
  }
  return (mode == 2 || mode == 3) ? KV_PICKMASK_SKINPOINTS : 0;
}

int KV_Pick_GetManReferPts(long manikin) {
  long count = 0;
  return KVS_GetNumRefPoints(manikin, &count) == 0 && count > 0 ? KV_PICKMASK_REFPOINTS : 0;
}

int KV_Pick_GetManAllPts(long manikin, int mode) {
  return KV_Pick_GetManSkinPts(manikin, mode) | KV_PICKMASK_JOINTS | KV_PICKMASK_BODYPOINTS |
         KV_Pick_GetManReferPts(manikin);
}

int KV_Pick_GetActiveManAllPts(int mode) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != 0 || manikin <= 0) return 0;
  return KV_Pick_GetManAllPts(manikin, mode);
}

int AnglesToVector(double azimuth, double elevation, double* vector) {
  if (!vector) return 23;
  // The unit x vector turned about y by minus the elevation, then about z by
  // the azimuth.
  const double ce = std::cos(elevation), se = std::sin(elevation);
  const double ca = std::cos(azimuth), sa = std::sin(azimuth);
  double v[3] = {ca * ce, sa * ce, se};
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; ++k) vector[k] = length > 0 ? v[k] / length : v[k];
  return 0;
}

int VectorToAngles(const double* vector, double* azimuth, double* elevation) {
  if (!vector || !azimuth || !elevation) return 23;
  const double x = vector[0], y = vector[1], z = vector[2];
  const double l = std::sqrt(x * x + y * y);
  if (l > 0) {
    const double a = std::acos(std::fmax(-1.0, std::fmin(1.0, x / l)));
    *azimuth = y > 0 ? a : -a;
  } else {
    *azimuth = 0;
  }
  const double L = std::sqrt(x * x + y * y + z * z);
  *elevation = L > 0 ? M_PI / 2 - std::acos(std::fmax(-1.0, std::fmin(1.0, z / L))) : 0;
  return 0;
}

int KV_ClearGeoAutoMove() {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != 0 || manikin <= 0) return 1;
  return KVS_DelAllTargetRestriObject() == 0 ? 0 : 1;
}

int KV_ClearElementSurfs() {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != 0 || manikin <= 0) return 1;
  return KVS_DelAllSkinSurf() == 0 ? 0 : 1;
}

}  // extern "C"
