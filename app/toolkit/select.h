// The selection framework: the default mouse mode of the 3D workspaces.
//
// A left click picks the manikin elements and environment objects under
// the cursor that the filter admits; a plain click replaces the selection,
// a click with Shift or Control toggles the picked objects in and out of it.
// A press on empty space starts a rubber band; its release picks
// everything inside the band (or, for a band of at most 5 × 5 pixels, at
// its centre).  A press on an object held for 200 ms hands the selection
// to the move function: the press starts the dialog timer "TI_KV_SelectPoll"
// (runtime/dialog/toolkit.dlg), which queues external event 7001
// (KV_EXTEVENT_SELECTPOLL) on the dialog every 200 ms; the application
// context hands the event to KV_SelectTimerExpired.
//
// A module that wants a pick installs the framework (KV_SelectInit, or
// KV_InitSelection in one call from a selection kind) and sets its work
// function (called with the selected list at each release), its cancel
// function (called with 0 when the next interaction replaces this one),
// optionally a move function, and the filter.  The selected list survives
// interactions; callers get a pointer to it and never free it.
//
// Results: 0 success, 3 missing argument, no application context or no
// selection state, 8 out of memory; KV_InitSelection also 10 (no active
// manikin), 23 (a manikin without display), 104 (no or an empty geometry
// environment) and 535 (neither).  GUI thread only.
//
// The selection framework, the workspaces' default mouse mode: clicks pick
// what the filter admits (Shift or Control toggle, a plain click replaces),
// rubber bands from empty space pick what lies inside (bands up to 5 × 5
// pixels at their centre), press and hold hands the selection to a move
// function after 200 ms (timer "TI_KV_SelectPoll", external event 7001);
// `KV_InitSelection` installs it from a selection kind over the display's
// records; the start of the macros' `SelectObject`.
#ifndef KORVEL_APP_TOOLKIT_SELECT_H
#define KORVEL_APP_TOOLKIT_SELECT_H

#include "app/core/appcntxt.h"
#include "graphic/kdsinput.h"
#include "graphic/kdspick.h"

extern "C" {

// Kinds of pick filter entries (those of the display's candidates).
enum {
  KV_SELECT_MANIKIN = KDS_INPUT_MANIKIN,      // a manikin's display record
  KV_SELECT_ENVIRONMENT = KDS_INPUT_ENVIRON,  // an environment's display record
  KV_SELECT_OBJECT = KDS_INPUT_ANIMARC,       // one display object, such as an arc
};

// States of a press.
enum {
  KV_SELECT_STATE_TOGGLE = 0,
  KV_SELECT_STATE_REPLACE = 1,
  KV_SELECT_STATE_BAND_TOGGLE = 2,
  KV_SELECT_STATE_BAND_REPLACE = 3,
  KV_SELECT_STATE_DONE = 4,  // the selection was handed over
};

// The press-and-hold period of the timer, in milliseconds.
enum { KV_SELECT_HOLD_MS = 200 };

using tSelectWorkFunc = int (*)(KDS_InputList* selected);
using tSelectCancelFunc = int (*)(int reason);

// The mode data of a selection interaction (the context's module data).
struct tSelectState {
  int startX, startY;      // the press, clamped into the canvas
  int currentX, currentY;  // the band's opposite corner
  int state;               // KV_SELECT_STATE_...
  tSelectWorkFunc work;
  tSelectCancelFunc cancel;
  tSelectWorkFunc move;
  int filterCount;
  KDS_InputObject* filter;  // owned copy
};

// Leaves the current interaction (its exit handler runs) and installs plain
// selection: empty filter, no work, cancel or move function, the cursor of
// type 1.  0, 3 without application context, 8.
int KV_SelectInit();
// Replaces the filter by a copy of `filter` (none for a count below 1 or a
// null filter).  8 leaves the filter empty; 3 without selection state.
int KV_SelectSetSelectFilter(const KDS_InputObjectList* filter);
int KV_SelectSetWorkFunc(tSelectWorkFunc work);
int KV_SelectSetCancelFunc(tSelectCancelFunc cancel);
int KV_SelectSetMoveFunc(tSelectWorkFunc move);
// The right-button release handler of the current interaction.
int KV_SelectSetAbortFunc(tAppCntxtFunc abort);
// The selected list (never freed by the caller); always 0.
int KV_GetListOfSelectedObjects(KDS_InputList** list);
// External event 7001: the press was held.  0, 3.
int KV_SelectTimerExpired();

// Installs selection for a kind of what may be picked:
//   0 the active manikin, 1 all manikins, 2 the environment (each required,
//   optional when mode is 1); 3 (5) the active (all) manikin(s) and the
//   environment, both required; 4 (6) the same, both optional; above 6 the
//   environment only, required when mode is 2, optional when 1, else none.
// A required part that fails returns its code (10, 23, 104); when both an
// optional manikin and environment part failed, 535 unless the environment
// mask is 256 or mode is 1.  Then plain selection with the cursor of type 2,
// the work and cancel functions, the filter, and status text `status`.
int KV_InitSelection(int kind, int mode, int manikinMask, int environmentMask, tSelectWorkFunc work,
                     tSelectCancelFunc cancel, long status);

// The display records behind the graphic administration's graph
// identifiers, for KV_InitSelection: kind KV_SELECT_MANIKIN or
// KV_SELECT_ENVIRONMENT and the graph identifier; null when the display has
// none (the manikin part then fails with 23, the environment with 104).
// By default the display's records (app/core/kvdisplay); null restores
// that.
using tSelectGraphLookup = void* (*)(int kind, int graphID);
void KV_SelectSetGraphLookup(tSelectGraphLookup lookup);

// The press-and-hold timer runs.
int KV_SelectTimerRunning();

// The world point (millimetres) on a picked element under the cursor of the
// last pick: the front of the element's hits at the pick's pixel.  Meant for
// the work function's elements of the pick that called it; 3 for a band
// pick, before any pick, or when the view cannot map the point.
int KV_SelectPickedPoint(const KDS_InputElem* elem, double world[3]);

// Empties the selected and the candidate list (before the display ends,
// whose end frees what the lists still hold); 0.
int KV_SelectClear();

// The workspaces' Escape key (KV_KEYACTION_ESCAPE): plain selection.
int KV_SelectEscapeKey(tWspCntxt* workspace, int key);

// What an interactive pick is asked for: the selection mode (3 geometry and
// manikins, 2 geometry only, 0 manikins only), the display library's two
// selection masks, the callbacks the pick answers through and the prompt
// kind.
typedef struct tMacroSelection {
  int mode;
  long manikinMask;
  long geometryMask;
  // A manikin element was picked: the display library's selection kind and
  // the element's name.
  void (*pickedManikin)(long kind, const char* name);
  // A geometry object was picked: its type code and name.
  void (*pickedGeometry)(long type, const char* name);
  // The pick was cancelled.
  void (*cancelled)(void);
  int prompt;
} tMacroSelection;

// The start of a macro's pick (KV_CmdSelectObjectSetStarter): selection of
// the macro's kind and masks; the first element of the selection at a
// release answers the pick (a release that selects nothing keeps waiting),
// the end of the interaction cancels it.  Either way the pick's
// interaction then ends (plain selection, status line reset).
int KV_SelectMacroStart(const tMacroSelection* selection);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_SELECT_H
