// What the REFA calculation takes from a manikin: sex and body height, and
// the depth (in front of the pelvis) and height (above the heels) of the
// load in its hands.
#ifndef KORVEL_MISC_PROCESS_REFAMANUTIL_H
#define KORVEL_MISC_PROCESS_REFAMANUTIL_H

#include "base/geomtypes.h"
#include "misc/process/refakernel.h"

class RefaManUtil {
 public:
  static RefaManUtil* getInstance();
  // RefaError 1002 (state), 1007 (no active manikin).
  tRefaManData getManData(long manId) const;
  tRefaManData getManData() const;
  // Millimetres; hand mode 1 the right hand, 2 both.  RefaError 1008, 1010,
  // 1011, 1012; ProcessError 1 for another hand mode.
  void calcDepthHeight(long manId, int handMode, double& depth, double& height) const;
  void calcDepthHeight(int handMode, double& depth, double& height) const;

 private:
  RefaManUtil() = default;
  static long activeManikin();
  t3DPoint calcManParamP(long manId, int handMode) const;
  t3DPoint calcManParamQ(long manId) const;
  void getManPelvisParam(long manId, t3DPoint& origin, t3DVector& y) const;
};

#endif  // KORVEL_MISC_PROCESS_REFAMANUTIL_H
