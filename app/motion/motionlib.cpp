// The motion library's services to other modules.
#include "app/motion/motionlib.h"

#include "ngkernel/flat_interface/kvs.h"

extern "C" int KV_MotionLibGetBodyPointCoords(const char* name, long manikin, double* position) {
  if (!name || !position) return 23;
  long id = 0;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) != KVSERR_OK) return 23;
  t3DPoint at{0, 0, 0};
  if (KVS_GetBodyPointCoords(manikin, id, &at) != KVSERR_OK) return 23;
  position[0] = at.x;
  position[1] = at.y;
  position[2] = at.z;
  return 0;
}
