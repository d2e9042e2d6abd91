// The lifting task's hand locations H and V and asymmetry angle A from a
// manikin's current posture: hands at the first middle-finger joints, feet
// at the heels and ankles, the forward direction from the pelvis.
#ifndef KORVEL_MISC_PROCESS_NIOSHMANUTIL_H
#define KORVEL_MISC_PROCESS_NIOSHMANUTIL_H

#include "base/geomtypes.h"

class NioshManUtil {
 public:
  static NioshManUtil& getInstance();
  // H and V in millimetres, A in radians; NioshError 102, 103 or 1001, the
  // outputs unchanged.
  void calcLocationAndAsymmetryAngle(long manId, double& h, double& v, double& a) const;

 private:
  NioshManUtil() = default;
  ~NioshManUtil() = default;
  void getManPelvisParam(long manId, t3DVector& y) const;
  t3DPoint calcManParamB(long manId) const;
  t3DPoint calcManParamF(long manId) const;
  t3DPoint calcManParamO(long manId) const;
};

#endif  // KORVEL_MISC_PROCESS_NIOSHMANUTIL_H
