// The application context and the program's external events.
#include "app/core/appcntxt.h"

#include "app/core/kvdlgutil.h"
#include "app/core/kvhooks.h"
#include "app/core/kvupdate.h"
#include "app/core/macroplay.h"
#include "app/core/zoomlights.h"
#include "base/memory.h"
#include "graphic/bdm.h"

namespace {

// Routes workspace input and the program's own dialog events to the code that handles them. Input
// queued as event 2001 enters KV_ExtEventCallback, which writes the packed fields back into the
// workspace and lets KV_HandleExtEvent pick a handler from the workspace, the context or the key
// action table. The single context is shared state: CreateAppCntxt has to run before the
// KV_AppCntxt getters and setters stop giving 26. Other modules plug in through the cursor notify,
// the key actions and the selection entries, which may stay null. The dialog and main window
// identifiers are cached here and checked again on use.
tAppCntxt* g_context = nullptr;
// Null until installed; a cursor change is then stored in the context without being shown.
tAppCursorNotify g_cursorNotify = nullptr;
// Indexed by the KV_KEYACTION_ values; a null entry makes its key do nothing.
tKeyAction g_keyActions[KV_KEYACTION_COUNT] = {};
DM_ID g_dialog = 0;
DM_ID g_main = 0;

// A cached identifier that still names a live object.
bool Alive(DM_ID id) {
  // Reading the class serves as the existence test. When it fails, the error codes it left are
  // fetched and discarded, because a dead identifier is an expected case here.
  if (!id) return false;
  DM_Value v{};
  v.type = DT_class;
  if (DM_GetValue(id, DMA_class, 0, &v, 0)) return true;
  DM_ErrorCode codes[8];
  DM_QueryError(codes, 8, 0);
  return false;
}

// A mode leaves the handlers it does not need null; such input counts as not handled and gives 0.
long Call(tAppCntxtFunc f, tAppCntxt* context) { return f ? f(context) : 0; }

}  // namespace

extern "C" {

int CreateAppCntxt() {
  // A second call keeps the existing context and its mode, so pointers handed out by
  // KV_AppCntxtGet stay valid.
  if (g_context) return 0;
  g_context = static_cast<tAppCntxt*>(MemAlloc0F2(sizeof(tAppCntxt), __FILE__, __LINE__));
  return g_context ? 0 : 8;
}

int KV_InitEventHandling() {
  // The context comes first, because KV_AppCntxtSet refuses a mode with 26 while there is none.
  if (CreateAppCntxt() != 0) return 4;
  // The program's external events on the dialog (3001) reach the shell here;
  // the canvases of the workspaces carry the same callback for 2001.
  static const DM_CallBackMap callbacks[] = {{"KV_ExtEventCallback", KV_ExtEventCallback}};
  // The function is bound to its name before the dialog's callback attribute refers to that name.
  DM_BindCallBacks(callbacks, 1, 0, 0);
  if (DM_ID dialog = KV_GetDialogID()) BdmSetString(dialog, DMA_callback, 0, "KV_ExtEventCallback");
  // The program starts in the selection mode; Escape returns to it, and the
  // macros' SelectObject picks through it.
  if (KV_CallHook(KV_GetSelectionOps()->start) != 0) return 4;
  // The zoom keys and F3 (the new view centre).
  KV_ZoomInstallKeyActions();
  return 0;
}

// Works on the caller's record and tells nobody about the cursor; the result takes effect through
// KV_AppCntxtSet.
int AppCntxtClear(tAppCntxt* context) {
  if (!context) return 2;
  context->workspace = nullptr;
  context->releaseLeft = context->releaseRight = context->releaseMiddle = nullptr;
  context->pressLeft = context->pressRight = context->pressMiddle = nullptr;
  context->exitMode = nullptr;
  DM_ID cursor = 0;
  KV_GetCursorIDForType(0, &cursor);
  context->cursor = cursor;
  return 0;
}

int KV_AppCntxtSet(const tAppCntxt* context) {
  if (!context) return 3;
  if (!g_context) return 26;
  // Read before the copy overwrites it. A caller that edited the live record from KV_AppCntxtGet
  // in place has already replaced the old cursor, so no change is seen here;
  // KV_AppCntxtSetCursorID is the way to change the cursor with a notify.
  const DM_ID old = g_context->cursor;
  *g_context = *context;
  if (context->cursor != old && g_cursorNotify) g_cursorNotify(context->cursor);
  return 0;
}

int KV_AppCntxtGet(tAppCntxt** context) {
  if (!context) return 3;
  *context = g_context;
  return g_context ? 0 : 26;
}

int KV_AppCntxtSetCursorID(DM_ID cursor) {
  if (!g_context) return 26;
  if (g_context->cursor == cursor) return 0;
  g_context->cursor = cursor;
  if (g_cursorNotify) g_cursorNotify(cursor);
  return 0;
}

int KV_AppCntxtGetCursorID(DM_ID* cursor) {
  if (!cursor) return 3;
  if (!g_context) return 26;
  *cursor = g_context->cursor;
  return 0;
}

void KV_AppCntxtSetCursorNotify(tAppCursorNotify notify) { g_cursorNotify = notify; }

void KV_AppCntxtSetKeyAction(int action, tKeyAction function) {
  // An action outside the table is ignored; a null function removes the installed one.
  if (action >= 0 && action < KV_KEYACTION_COUNT) g_keyActions[action] = function;
}

int KV_AppCntxtKeyAction(int type, int key) {
  // The workspace type matters only for keys not listed: 'x' gives KV_KEYACTION_GLOBE in type 9
  // and -1 in type 3, while '+' gives KV_KEYACTION_ZOOMIN for both.
  switch (key) {
    case '+':
    case KV_KEY_UP:
      return KV_KEYACTION_ZOOMIN;
    case '-':
    case KV_KEY_DOWN:
      return KV_KEYACTION_ZOOMOUT;
    case 'M':
    case 'm':
      return KV_KEYACTION_FITSCENE;
    case 'W':
    case 'w':
      return KV_KEYACTION_FITWIDE;
    case KV_KEY_ESCAPE:
      return KV_KEYACTION_ESCAPE;
    case KV_KEY_F3:
      return KV_KEYACTION_CENTRE;
    default:
      return type == 0 || type == 9 ? KV_KEYACTION_GLOBE : -1;
  }
}

void KV_AppCntxtWorkspaceDestroyed(const tWspCntxt* workspace) {
  // Only the addresses are compared, so the workspace's content is not read while it is being
  // destroyed.
  if (g_context && workspace && g_context->workspace == workspace) g_context->workspace = nullptr;
}

long KV_HandleExtEvent(tAppCntxt* context) {
  // A workspace destroyed after its input was queued: the event is dropped.
  if (!context || !context->workspace) return 0;
  tWspCntxt* w = context->workspace;
  const tWspInputEvent& e = w->event;
  const int b = e.button;
  // Guards the index b - 1 into the three-entry arrays below: the middle button, 2, uses entry 1,
  // and a button of 0 or 4 gives 0.
  const bool known = b >= KV_BUTTON_LEFT && b <= KV_BUTTON_RIGHT;
  // Own handlers replace the context's completely: a null entry gives 0 and does not fall back to
  // the current mode.
  if (w->ownHandlers) {
    const tWspHandlers& h = w->handlers;
    switch (e.kind) {
      case KV_INPUT_PRESS:
        return known ? Call(h.press[b - 1], context) : 0;
      case KV_INPUT_RELEASE:
        return known ? Call(h.release[b - 1], context) : 0;
      case KV_INPUT_MOTION:
        return Call(h.motion, context);
      case KV_INPUT_KEY:
        return e.state == KV_KEY_ESCAPE ? Call(h.escape, context) : 0;
      default:
        return 0;
    }
  }
  // Types 0 and 9 get the middle button and the keys as well; types 1 to 8 get left, right and
  // motion; another type gets nothing.
  const bool full = w->type == 0 || w->type == 9;
  if (!full && (w->type < 1 || w->type > 8)) return 0;
  switch (e.kind) {
    case KV_INPUT_PRESS:
      if (b == KV_BUTTON_LEFT) return Call(context->pressLeft, context);
      if (b == KV_BUTTON_RIGHT) return Call(context->pressRight, context);
      if (b == KV_BUTTON_MIDDLE && full) return Call(context->pressMiddle, context);
      return 0;
    case KV_INPUT_RELEASE:
      if (b == KV_BUTTON_LEFT) return Call(context->releaseLeft, context);
      if (b == KV_BUTTON_RIGHT) return Call(context->releaseRight, context);
      if (b == KV_BUTTON_MIDDLE && full) return Call(context->releaseMiddle, context);
      return 0;
    case KV_INPUT_MOTION:
      return Call(context->motion, context);
    case KV_INPUT_KEY: {
      if (!full) return 0;
      const int action = KV_AppCntxtKeyAction(w->type, e.state);
      // The -1 for "no action" has to be caught before it is used as an index.
      if (action < 0 || !g_keyActions[action]) return 0;
      return g_keyActions[action](w, e.state);
    }
    default:
      return 0;
  }
}

// Returns before the analysis is updated: the mask comes back later as argv[0] in
// KV_ExtEventCallback. The result 0 says nothing about the queueing.
int KV_SendUpdateAnalysisEvent(int mask) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = mask;
  DM_QueueExtEvent(KV_GetDialogID(), 1, KV_EXTEVENT_UPDATEANALYSIS, &arg, 2048);
  return 0;
}

// The caller provides room for KV_WSPINPUT_ARGC values. Their order must match the indices that
// KV_ExtEventCallback reads: fields[0] becomes argv[1], and so on.
void KV_AppCntxtPackInput(tAppCntxt* context, const tWspInputEvent* event, DM_Value* argv) {
  argv[0].type = DT_pointer;
  argv[0].value.pointer = context;
  // Control and shift share one value, so both held gives 3. The time keeps its low 31 bits to fit
  // a non-negative int: 0x80000005 travels as 5.
  const int fields[KV_WSPINPUT_ARGC - 1] = {event->kind,
                                            event->state,
                                            event->x,
                                            event->y,
                                            event->button,
                                            (event->control ? 1 : 0) | (event->shift ? 2 : 0),
                                            static_cast<int>(event->time & 0x7fffffff)};
  for (int k = 1; k < KV_WSPINPUT_ARGC; ++k) {
    argv[k].type = DT_integer;
    argv[k].value.integer = fields[k - 1];
  }
}

void KV_ExtEventCallback(DM_CallBackArgs* args) {
  if (!args || !(args->evmask & DM_EV_extevent)) return;
  if (args->event == KV_EXTEVENT_WSPINPUT && args->argc >= 1 && args->argv[0].type == DT_pointer) {
    auto* context = static_cast<tAppCntxt*>(args->argv[0].value.pointer);
    bool packed = args->argc >= KV_WSPINPUT_ARGC;
    // One missing or non-integer field rejects the whole set, so the workspace's event is never
    // overwritten in part.
    for (int k = 1; packed && k < KV_WSPINPUT_ARGC; ++k) packed = args->argv[k].type == DT_integer;
    if (packed && context && context->workspace) {
      tWspInputEvent& e = context->workspace->event;
      const DM_Value* a = args->argv;
      e.kind = static_cast<int>(a[1].value.integer);
      e.state = static_cast<int>(a[2].value.integer);
      e.x = static_cast<int>(a[3].value.integer);
      e.y = static_cast<int>(a[4].value.integer);
      e.button = static_cast<int>(a[5].value.integer);
      e.control = (a[6].value.integer & 1) ? 1 : 0;
      e.shift = (a[6].value.integer & 2) ? 1 : 0;
      e.time = static_cast<unsigned long>(a[7].value.integer);
    }
    // Also runs when nothing was unpacked; a null context or workspace is dropped there.
    KV_HandleExtEvent(context);
  } else if (args->event == KV_EXTEVENT_UPDATEANALYSIS && args->argc >= 1 &&
             args->argv[0].type == DT_integer)
    KV_UpdateAnalysis(args->argv[0].value.integer);
  else if (args->event == KV_EXTEVENT_RECORDEND)
    KV_CallHook(KV_GetMacroOps()->recordEnd);
  else if (args->event == KV_EXTEVENT_SELECTPOLL)
    KV_CallHook(KV_GetSelectionOps()->timerExpired);
}

DM_ID KV_GetDialogID() {
  // A new lookup of the dialog also drops the cached main window, which belonged to the dialog
  // that is gone.
  if (!Alive(g_dialog)) {
    g_dialog = DM_PathToID(0, "KORVEL");
    g_main = 0;
  }
  return g_dialog;
}

DM_ID KV_GetMainWindowID() {
  // Asked first, because this call may reset g_main, which the next line tests.
  DM_ID dialog = KV_GetDialogID();
  if (!Alive(g_main) && dialog) g_main = DM_DialogPathToID(dialog, 0, "W_KV_Main");
  return g_main;
}

DM_ID KV_GetObjectIDFromMainDialog(const char* path) {
  return BdmGetObjectID(KV_GetDialogID(), 0, path);
}

}  // extern "C"

namespace {
// Constant-initialised: empty before any library's initialisers run.
KV_SelectionOps g_upwardCalls{};
}  // namespace

extern "C" {

// The address stays the same, so a pointer kept by a caller sees entries installed later.
const KV_SelectionOps* KV_GetSelectionOps(void) { return &g_upwardCalls; }

void KV_SetSelectionOps(const KV_SelectionOps* ops) {
  // Entries are merged one by one, so several modules can each install their part in any order. A
  // null entry keeps what is there and cannot remove it. The pointers are copied, so the caller's
  // record need not outlive the call.
  if (!ops) return;
  if (ops->start) g_upwardCalls.start = ops->start;
  if (ops->init) g_upwardCalls.init = ops->init;
  if (ops->timerExpired) g_upwardCalls.timerExpired = ops->timerExpired;
  if (ops->selectedObjects) g_upwardCalls.selectedObjects = ops->selectedObjects;
  if (ops->setFilter) g_upwardCalls.setFilter = ops->setFilter;
  if (ops->setWorkFunc) g_upwardCalls.setWorkFunc = ops->setWorkFunc;
  if (ops->setCancelFunc) g_upwardCalls.setCancelFunc = ops->setCancelFunc;
}

}  // extern "C"
