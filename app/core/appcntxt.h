// The application context: the one record through which all mouse and
// keyboard input of the 3D workspaces reaches the current interaction mode,
// the external dialog events the program posts to its own dialog, and the
// accessors of the dialog's root object and main window.
//
// Results: 0 success, 2 null record (AppCntxtClear), 3 null argument,
// 8 no memory, 26 no application context.  GUI thread only.
//
// The application context (the current interaction mode), input dispatch of
// the workspaces (each input event carried in its own dispatch event, so input
// queued faster than it is handled keeps its order and places), the program's
// external events, the dialog's root and main window.
#ifndef KORVEL_APP_APPCNTXT_H
#define KORVEL_APP_APPCNTXT_H

#include "platform/dialog/dm.h"

struct KDS_InputList;
struct KDS_InputObjectList;

extern "C" {

// External dialog events of the program.
enum {
  KV_EXTEVENT_WSPINPUT = 2001,
  KV_EXTEVENT_UPDATEANALYSIS = 3001,
  KV_EXTEVENT_INBETWEEN = 6001,
  KV_EXTEVENT_RECORDEND = 6666,
  KV_EXTEVENT_SELECTPOLL = 7001,
};

// Input event kinds, buttons and key codes as the display layer delivers them.
enum {
  KV_INPUT_PRESS = 1,
  KV_INPUT_RELEASE = 2,
  KV_INPUT_MOTION = 3,
  KV_INPUT_LEAVE = 5,
  KV_INPUT_KEY = 6,
};
enum { KV_BUTTON_LEFT = 1, KV_BUTTON_MIDDLE = 2, KV_BUTTON_RIGHT = 3 };
enum {
  KV_KEY_ESCAPE = 65307,
  KV_KEY_UP = 65362,
  KV_KEY_DOWN = 65364,
  KV_KEY_F3 = 65472,
};

struct tAppCntxt;
using tAppCntxtFunc = int (*)(tAppCntxt* context);

// The input event of a workspace.
struct tWspInputEvent {
  int kind;   // KV_INPUT_...
  int state;  // key code (key events) or button state
  int x, y;   // window pixels
  unsigned long time;
  int button;  // KV_BUTTON_...
  int control;
  int shift;
};

// A workspace's own handlers (used instead of the context's when set).
struct tWspHandlers {
  tAppCntxtFunc press[3];    // left, middle, right
  tAppCntxtFunc release[3];  // left, middle, right
  tAppCntxtFunc motion;
  tAppCntxtFunc escape;
};

// The part of a workspace context that the input dispatch reads.  The
// workspaces keep the rest of their record beside it.
struct tWspCntxt {
  int type;         // 0 3D workspace, 1..8 special views, 9 3D workspace
  DM_ID canvas;     // the canvas the input came from
  int ownHandlers;  // non-zero: `handlers` are used
  tWspHandlers handlers;
  tWspInputEvent event;
};

// The application context, in this field order.
struct tAppCntxt {
  tWspCntxt* workspace;  // where the last input came from
  tAppCntxtFunc releaseLeft;
  tAppCntxtFunc releaseRight;
  tAppCntxtFunc releaseMiddle;  // workspaces of types 0 and 9 only
  tAppCntxtFunc pressLeft;
  tAppCntxtFunc pressRight;
  tAppCntxtFunc pressMiddle;  // workspaces of types 0 and 9 only
  tAppCntxtFunc exitMode;     // ends the mode
  tAppCntxtFunc motion;
  void* modeData;  // owned by the mode
  DM_ID cursor;    // the application cursor
};

// Creates the context and starts the input handling in the selection mode
// (app/toolkit/select), with Escape returning to it and the macros' picks
// made through it.  0, or 4 when the context or the selection cannot be
// created.
int KV_InitEventHandling();
// Allocates the context with every field zero.  0, or 8.
int CreateAppCntxt();
// Fields 1 to 8 null, the cursor that of type 0; motion handler and mode
// data stay.  0, or 2 for a null record.
int AppCntxtClear(tAppCntxt* context);
// Copies the record into the context; a changed cursor is shown by every
// workspace in the application-cursor state.  0, 3, 26.
int KV_AppCntxtSet(const tAppCntxt* context);
// The context itself (read and written in place).  0, 3, 26.
int KV_AppCntxtGet(tAppCntxt** context);
int KV_AppCntxtSetCursorID(DM_ID cursor);
int KV_AppCntxtGetCursorID(DM_ID* cursor);
// Dispatches a workspace input event (external event 2001).  Returns what the
// handler returns; 0 when nothing applies.
long KV_HandleExtEvent(tAppCntxt* context);
// The arguments of the input event 2001 as the workspaces queue it: the
// context, then the workspace's input event (kind, state, x, y, button,
// control | shift << 1, time), which the dispatch writes back into the
// workspace before the handlers run, so that events queued one after the
// other are each seen as they were.  An event of one argument (the context
// alone) dispatches the workspace's event as it stands.
enum { KV_WSPINPUT_ARGC = 8 };
void KV_AppCntxtPackInput(tAppCntxt* context, const tWspInputEvent* event, DM_Value* argv);
// Queues external event 3001 with the mask on the dialog.  0.
int KV_SendUpdateAnalysisEvent(int mask);
// The callback of the dialog's external events 2001 and 3001.
void KV_ExtEventCallback(DM_CallBackArgs* args);

// The dialog object "KORVEL" and its window "W_KV_Main", looked up once.
DM_ID KV_GetDialogID();
DM_ID KV_GetMainWindowID();
DM_ID KV_GetObjectIDFromMainDialog(const char* path);

// Called by the workspaces when one is destroyed: a context that names it
// forgets it, so that input events of it still queued are dropped.
void KV_AppCntxtWorkspaceDestroyed(const tWspCntxt* workspace);

// The workspaces' side, installed by the workspace module: shows a new
// application cursor in every workspace of the application-cursor state.
using tAppCursorNotify = void (*)(DM_ID cursor);
void KV_AppCntxtSetCursorNotify(tAppCursorNotify notify);

// The actions of the workspace keys; the view modules install theirs.
enum {
  KV_KEYACTION_ZOOMIN,
  KV_KEYACTION_ZOOMOUT,
  KV_KEYACTION_FITSCENE,  // fit the view, mode 1
  KV_KEYACTION_FITWIDE,   // fit the view, mode 3
  KV_KEYACTION_ESCAPE,    // end the mode, back to selection
  KV_KEYACTION_CENTRE,    // pick a new centre of rotation
  KV_KEYACTION_GLOBE,     // the globe view's own keys
  KV_KEYACTION_COUNT
};
using tKeyAction = int (*)(tWspCntxt* workspace, int key);
void KV_AppCntxtSetKeyAction(int action, tKeyAction function);
// The action of a key in a workspace of the type, or -1 for none.
int KV_AppCntxtKeyAction(int type, int key);

// Calls upwards: the selection, the workspaces' default interaction mode
// (app/toolkit/select), which the services return to and pick through: its
// start when the event handling starts (with the Escape key and the macros'
// pick; the assembly installs it), its initialisation, its timer, the
// objects picked, and a pick of the services' own (filter, work and cancel
// functions).  The toolkit installs the rest while the program loads.  An
// entry not installed does nothing and gives 0.
typedef struct KV_SelectionOps {
  int (*start)(void);
  int (*init)(void);
  int (*timerExpired)(void);
  int (*selectedObjects)(KDS_InputList** list);
  int (*setFilter)(const KDS_InputObjectList* filter);
  int (*setWorkFunc)(int (*work)(KDS_InputList* selected));
  int (*setCancelFunc)(int (*cancel)(int reason));
} KV_SelectionOps;
// The entries in force (never null).
const KV_SelectionOps* KV_GetSelectionOps(void);
// Sets the entries of `ops` that are not null.
void KV_SetSelectionOps(const KV_SelectionOps* ops);

}  // extern "C"

#endif  // KORVEL_APP_APPCNTXT_H
