// The animation manager's kept postures, shared by its two source files.
#ifndef KORVEL_MISC_AUTONOM_OBJECTANIMATIONMANAGERINTERNAL_H
#define KORVEL_MISC_AUTONOM_OBJECTANIMATIONMANAGERINTERNAL_H

#include "base/baseutils.h"
#include "misc/autonom/Vector3D.h"

namespace autonom_animation {

// A joint angle list of the kernel, the line of sight and the position.
struct StoredPostureData {
  StoredPostureData() : joints() {}
  ~StoredPostureData();
  StoredPostureData(const StoredPostureData&) = delete;
  StoredPostureData& operator=(const StoredPostureData&) = delete;

  tListObject joints;
  long eye = 0;
  t3DAngle sight_angles = {0, 0, 0};
  double sight_length = 0.0;
  CVector3D position;
};

// 0 and 1902 (no body part carries the eyes) both count as success.
bool SightOk(long result);

}  // namespace autonom_animation

#endif  // KORVEL_MISC_AUTONOM_OBJECTANIMATIONMANAGERINTERNAL_H
