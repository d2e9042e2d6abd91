// The range-of-motion editing in the move-joint window: the window's range
// steps go to app/posture/motionranges, which in turn sets the shown joint
// again, redraws its arcs and ends the mode through the window.
#include "app/posture/motionranges.h"
#include "app/posture/movejointwin.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The current range record follows the joint the window shows.
int StartRanges(int mode) {
  KV_MotionRangesSetCurrent("", 0);
  if (mode == 1) KV_MotionRangesSetStatus(KV_MotionRangesGetStatus());
  return 0;
}

// A name that is no joint leaves the window's own handling (message 261
// and the cleared window) to the window.
int RefreshRanges(const char* name, int reselect) {
  const int rc = KV_MotionRangesSetCurrent(name, reselect);
  return rc == 261 ? 0 : rc;
}

void ClearRanges() { KV_MotionRangesSetCurrent("", 0); }

// A joint set by its typed name: its record becomes the current one.
void JointSet(long manikin, long joint) {
  const JointRange* current = KV_MotionRangesCurrent();
  if (current && current->valid && current->id == joint) return;
  char* generic = nullptr;
  if (KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_GENERIC, &generic) == KVSERR_OK && generic &&
      *generic)
    KV_MotionRangesSetCurrent(generic, 0);
  if (generic) StrFreeF2(&generic, __FILE__, __LINE__);
}

int LimitEntry(int field) { return KV_MotionRangesLimitChanged(field); }

}  // namespace

void KV_MoveJointInstallRanges() {
  static const tMoveJointRangeOps ops{StartRanges, RefreshRanges, ClearRanges, JointSet,
                                      LimitEntry};
  KV_MoveJointSetRangeOps(&ops);
  tMotionRangesHooks hooks;
  hooks.reselect = KV_MoveJointReselect;
  hooks.redrawArcs = KV_MoveJointRedrawArcs;
  hooks.endMode = KV_MoveJointSelectCancel;
  KV_MotionRangesSetHooks(hooks);
}
