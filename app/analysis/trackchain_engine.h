// The engine the track chain and the multi track chain share: selection
// of the joint and the points, the workspace mouse handlers of the drag,
// the end of a session and its undo step.  Each module keeps one
// TrackChainModule and supplies its chain definition and its drag step.
// Internal to app/analysis; GUI thread only.
#ifndef KORVEL_APP_ANALYSIS_TRACKCHAIN_ENGINE_H
#define KORVEL_APP_ANALYSIS_TRACKCHAIN_ENGINE_H

#include <cstdint>
#include <vector>

#include "app/core/manstate.h"
#include "ngkernel/flat_interface/kvs_func_dragchain.h"

struct KDS_InputList;

namespace trackchain {

// States (the multi track chain's numbering; the track chain has no
// collecting state).
enum { kJoint = 0, kPoint = 1, kCollect = 2, kDefined = 3, kDragging = 4, kEnded = 5 };
constexpr int kMaxPoints = 20;

struct Module {
  Module(bool isMulti, const char* win, const char* maskRule, const char* undo,
         int (*define)(Module&), int (*step)(long, double, double, double),
         int (*picked)(KDS_InputList*), int (*closeFn)(), int (*cancelFn)(int),
         void (*updateFn)(int))
      : multi(isMulti),
        window(win),
        rule(maskRule),
        playUndo(undo),
        defineChain(define),
        dragStep(step),
        pick(picked),
        close(closeFn),
        cancelPick(cancelFn),
        update(updateFn) {}
  bool multi;
  const char* window;             // "W_KV_TrackChain" ...
  const char* rule;               // its mask-state rule
  const char* playUndo;           // undo text of a replayed drag
  int (*defineChain)(Module& m);  // after the point (or Stop)
  int (*dragStep)(long manikin, double x, double y, double z);
  int (*pick)(KDS_InputList* selected);
  int (*close)();
  int (*cancelPick)(int);  // the selection's cancel function
  void (*update)(int);

  long manikin = 0, joint = 0, point = 0;
  int graph = 0;
  int state = kEnded;
  bool modified = false, reinit = false, busy = false, registered = false;
  bool ending = false;
  tKvManState* block = nullptr;
  uint32_t depth = 0;
  std::vector<long> points;  // multi: the dragged point first
  std::vector<tDragLinkChainTarget> targets;
  long lastChainJoint = -1;
};

int Init(Module& m);
int ReInit(Module& m);
int Cancel(Module& m);
int Ok(Module& m);
int Close(Module& m);
int Update(Module& m);
int Pick(Module& m, KDS_InputList* selected);
// The drag's mouse handlers, installed on the workspaces.
int StartTracking(Module& m);
// The posture into the module's state block; 0, 8 or the save's code.
int SaveBlock(Module& m);
// What follows a drag step: the display, the workspaces, the analyses, the
// macro line and, during playback, the undo step.
int AfterDragStep(Module& m, long manikin, double x, double y, double z);
// Records the four commands of a chain definition while recording.
void RecordDefinition(long manikin, long joint, long point);
void Reset(Module& m);

}  // namespace trackchain

#endif  // KORVEL_APP_ANALYSIS_TRACKCHAIN_ENGINE_H
