// The point selection model.
#include "app/toolkit/kvpointselect.h"

#include <string>

#include "app/core/kvmessage.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/pointpick.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"

namespace {

const char* const kFields[3] = {"ET_x", "ET_y", "ET_z"};
const char* const kSingle = "ET_Coords";

// The record and entry of the one running pick. KV_PointSelectInitSel sets both and Finish clears
// both, so null means no pick is running.
tPointSelectRecord* g_active = nullptr;
DM_ID g_object = 0;
// 1 just while KV_PointSelectCancel runs Finish, which passes it to the cancel callback to tell an
// explicit cancel from a replaced pick.
int g_cancelledByCall = 0;

tPointSelectRecord* Rec(DM_ID object) {
  return static_cast<tPointSelectRecord*>(KV_SelectUtilGetRecord(object));
}
// Falls back to style 1, the three separate fields, when the entry has no record.
int StyleOf(DM_ID object) {
  const tPointSelectRecord* r = Rec(object);
  return r ? r->style : 1;
}

// The point of the picked whole geometry element closest to the line of
// sight through the cursor.
int ClosestPointRule(double* point, const KDS_InputElem* picked) {
  if (!picked || !KV_Pick_IsEnvSel(picked) || picked->payload.environ.payloadKind != 0) return 1;
  return KV_GetPointClosestOnObject(picked->payload.environ.storeType,
                                    static_cast<unsigned long>(picked->payload.environ.storeId),
                                    point);
}

void Error(tPointSelectRecord* r, int number) {
  if (r->error) r->error(number, r->user);
}

// Ends the running pick: the buttons, the status line, the cancel callback.
void Finish() {
  tPointSelectRecord* r = g_active;
  if (!r || !r->running) return;
  const DM_ID object = g_object;
  KV_SelectUtilSetVisible(object, "PB_Stop", 0);
  KV_SelectUtilSetVisible(object, "PB_Select", 1);
  KV_Statusline(1, MSG_PAR_END);
  // The pick is cleared completely before the callback runs. A callback that starts a new pick
  // therefore does not have it wiped out afterwards, and a nested Finish returns at once.
  g_active = nullptr;
  g_object = 0;
  r->running = 0;
  if (r->cancel) r->cancel(g_cancelledByCall, r->user);
}

// Handles one selection from the framework: finds a point, shows it in the entry and informs the
// callbacks. It leaves the pick running; ending it is up to Finish.
int Work(KDS_InputList* selected) {
  tPointSelectRecord* r = g_active;
  if (!r) return 1;
  double p[3] = {0, 0, 0};
  int found = 0;
  if (int rc = KV_GetPointFromSelection(r->useCanvasPoint, selected, p, &found)) {
    Error(r, rc);
    return rc;
  }
  // With no direct point, flag 16 lets the environment rule derive one from the first picked
  // element. An element that does not qualify is refused with 1 and without an error callback,
  // whereas a failing rule reports 55.
  if (!found) {
    const KDS_InputElem* first = selected && selected->count > 0 ? selected->first : nullptr;
    if (!first || !KV_Pick_IsEnvSel(first) || !(r->flags & 16) || !r->environmentRule) return 1;
    if (r->environmentRule(p, first) != 0) {
      Error(r, 55);
      return 55;
    }
  }
  if (r->prePoint) r->prePoint(p, r->user);
  KV_SelectUtilShow(g_object, r->style, kFields, kSingle, p, 1);
  if (r->point) r->point(p, r->user);
  return 0;
}

// The framework's cancel function: the next interaction replaced the pick.
int Cancel(int) {
  Finish();
  return 0;
}

}  // namespace

extern "C" {

int KV_PointSelectInit(DM_ID object, tPointSelectPointFunc point, tPointSelectPointFunc prePoint,
                       tPointSelectErrorFunc error, tPointSelectCancelFunc cancel, void* user,
                       int flags) {
  if (!object) return 3;
  // Keeps the low five bits, so 33 becomes 1. The conflict test then refuses combinations such as
  // 3, 9 and 18 before a record is created or changed.
  flags &= 0x1f;
  if (((flags & 1) && (flags & 2)) || ((flags & 1) && (flags & 8)) || ((flags & 2) && (flags & 16)))
    return 1;
  tPointSelectRecord* r = Rec(object);
  // A repeated call reuses the entry's record and overwrites its settings; only the first call
  // allocates one.
  if (!r) {
    r = static_cast<tPointSelectRecord*>(MemAlloc0F2(sizeof *r, __FILE__, __LINE__));
    if (!r) return 8;
    KV_SelectUtilKeep(r);
  }
  r->style = KV_SelectUtilStyle(object, kSingle);
  r->point = point;
  r->prePoint = prePoint;
  r->error = error;
  r->cancel = cancel;
  // Flags 16 and 20 get the rule. Combined with other bits, as in 24, the rule stays null and Work
  // accepts direct points only.
  r->environmentRule = (flags & ~4) == 16 ? ClosestPointRule : nullptr;
  r->beingInitialized = 0;
  r->running = 0;
  r->useCanvasPoint = (flags & 4) ? 1 : 0;
  r->user = user;
  r->flags = flags;
  return KV_SelectUtilSetRecord(object, r);
}

int KV_PointSelectInitSel(DM_ID object) {
  tPointSelectRecord* r = Rec(object);
  if (!r) return 1;
  int kind = 4, manikinMask = 0xd3, environmentMask = 0x100;
  long status = 44;
  // Flag 4 is masked out here because it does not affect what may be picked; it goes to
  // KV_InitSelection as a separate argument. Flags 5 thus take the same case as 1, while 0, 8 and
  // 24 use the defaults.
  switch (r->flags & ~4) {
    case 1:
      kind = 2, manikinMask = 0, environmentMask = 0x100, status = 2;
      break;
    case 2:
      kind = 0, manikinMask = 0xd3, environmentMask = 0, status = 6;
      break;
    case 16:
      kind = 4, manikinMask = 0xd3, environmentMask = KV_GEOMASK_ALL, status = 3;
      break;
    default:
      break;
  }
  // Set just around the framework call, so code running inside it can ask
  // KV_PointSelectIsBeingInitialized.
  r->beingInitialized = 1;
  const int rc = KV_InitSelection(kind, (r->flags & 4) ? 1 : 0, manikinMask, environmentMask, Work,
                                  Cancel, status);
  r->beingInitialized = 0;
  if (rc != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // Recorded only after the framework accepted the pick. If the call above cancels a former pick,
  // Finish still finds that pick's own record and entry in the globals.
  r->running = 1;
  g_active = r;
  g_object = object;
  KV_SelectUtilSetVisible(object, "PB_Select", 0);
  KV_SelectUtilSetVisible(object, "PB_Stop", 1);
  return 0;
}

// The argument is ignored: whichever pick is running gets ended, whatever entry it belongs to.
// Without one the call does nothing and returns 0.
int KV_PointSelectCancel(DM_ID) {
  if (!g_active || !g_active->running) return 0;
  // The framework forgets this pick first, so that going back to plain
  // selection does not end it a second time.
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  g_cancelledByCall = 1;
  Finish();
  g_cancelledByCall = 0;
  // Returns to plain selection last, after the cancel callback has run.
  KV_SelectInit();
  return 0;
}

int KV_PointSelectGetPoint(DM_ID object, double* point) {
  if (!point) return 3;
  return KV_SelectUtilRead(object, StyleOf(object), kFields, kSingle, point) == 0 ? 0 : 1;
}

int KV_PointSelectSetPoint(DM_ID object, const double* point) {
  return KV_SelectUtilShow(object, StyleOf(object), kFields, kSingle, point, 1);
}

// The null point makes the shared display function empty the fields.
int KV_PointSelectClearPoint(DM_ID object) {
  return KV_SelectUtilShow(object, StyleOf(object), kFields, kSingle, nullptr, 1);
}

int KV_PointSelectIsEmpty(DM_ID object) {
  for (const char* name : kFields) {
    // Without an object no field is looked up, and the result is 1.
    DM_ID et = object ? DM_PathToID(object, name) : 0;
    const char* text = et ? BdmGetString(et, DMA_content, 0) : nullptr;
    if (text && *text) return 0;
  }
  return 1;
}

// Tells whether this entry's pick is running, not whether KV_PointSelectInit was called.
int KV_PointSelectIsInit(DM_ID object) {
  const tPointSelectRecord* r = Rec(object);
  return r ? r->running : 0;
}

int KV_PointSelectIsBeingInitialized(DM_ID object) {
  const tPointSelectRecord* r = Rec(object);
  return r ? r->beingInitialized : 0;
}

int KV_PointSelectETModified(DM_ID object) {
  tPointSelectRecord* r = Rec(object);
  if (!r) return 1;
  double p[3];
  // Unreadable text is reported with 43 but still returns 0; the typed text stays and neither
  // point callback runs.
  if (KV_SelectUtilRead(object, r->style, kFields, kSingle, p) != 0) {
    Error(r, 43);
    return 0;
  }
  if (r->prePoint) r->prePoint(p, r->user);
  if (r->point) r->point(p, r->user);
  // Written back after both callbacks, unlike in Work, which updates the fields between them.
  KV_SelectUtilShow(object, r->style, kFields, kSingle, p, 1);
  return 0;
}

}  // extern "C"
