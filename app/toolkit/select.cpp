// The selection framework.
#include "app/toolkit/select.h"

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/core/zoomlights.h"
#include "app/toolkit/trackview.h"
#include "base/memory.h"
#include "graphic/bdm.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kBandPixels = 5;  // bands up to this size pick at their centre
constexpr const char* kTimer = "TI_KV_SelectPoll";

KDS_InputList g_selected{0, nullptr};
KDS_InputList g_candidates{0, nullptr};
// True only after the timer object accepted its activation, so StopTimer leaves the dialog alone
// when no hold is being timed.
bool g_timerRuns = false;

// Where the last pick looked: its workstation and window pixel, and whether
// it was a point pick (a band's elements lie under no one pixel).
struct LastPick {
  KDS_Workst workstation = nullptr;
  uint32_t x = 0, y = 0;
  bool point = false;
};
LastPick g_lastPick;

// The display's records behind the graph identifiers (app/core/kvdisplay).
void* DisplayRecord(int kind, int graphID) {
  if (kind == KV_SELECT_MANIKIN) return KV_DisplayManikinRecord(graphID);
  if (kind == KV_SELECT_ENVIRONMENT) return KV_DisplayEnvironmentRecord(graphID);
  return nullptr;
}
tSelectGraphLookup g_lookup = DisplayRecord;
// The state whose exit handler runs (a cancel function that installs a new
// interaction calls the exit handler again).
tSelectState* g_exiting = nullptr;
// Counts the states freed, so that a handler sees whether the functions it
// called ended its interaction.
unsigned g_freed = 0;

int PressLeft(tAppCntxt* context);
int ReleaseLeft(tAppCntxt* context);
int BandMotion(tAppCntxt* context);
int Exit(tAppCntxt* context);

// The selection state of the current interaction, when it is this
// framework's.
tSelectState* StateOf(const tAppCntxt* context) {
  // The address of Exit serves as the type tag: modeData is cast only when this framework's
  // handler is installed. An interaction of another module yields null here, and the callers then
  // return 3.
  if (!context || context->exitMode != Exit) return nullptr;
  return static_cast<tSelectState*>(context->modeData);
}

tSelectState* Current(tAppCntxt** context) {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0) return nullptr;
  if (context) *context = c;
  return StateOf(c);
}

// The upper bound is applied first and the lower bound last, so a canvas of size 0 still gives 0.
// With size 800, 805 becomes 799 and -3 becomes 0.
int Clamp(int v, int size) {
  if (v > size - 1) v = size - 1;
  return v < 0 ? 0 : v;
}

DM_ID Timer() {
  DM_ID dialog = KV_GetDialogID();
  return dialog ? BdmGetObjectID(dialog, 0, kTimer) : 0;
}

void StartTimer() {
  DM_ID t = Timer();
  g_timerRuns = t && t != BDM_NO_OBJECT && BdmSetBoolean(t, DMA_active, 0, 1) == 0;
}

// The state is marked done before the timer is looked at, so this happens even when no timer ran.
// Callers pass null when the state has already been freed; then only the timer is stopped.
void StopTimer(tSelectState* s) {
  if (s) s->state = KV_SELECT_STATE_DONE;
  if (!g_timerRuns) return;
  if (DM_ID t = Timer(); t && t != BDM_NO_OBJECT) BdmSetBoolean(t, DMA_active, 0, 0);
  g_timerRuns = false;
}

void FreeFilter(tSelectState* s) {
  if (s->filter) MemFreeF2(&s->filter, __FILE__, __LINE__);
  s->filter = nullptr;
  s->filterCount = 0;
}

// Picks into the candidate list (what it held is freed first).
void Pick(tWspContext* w, const tSelectState* s, const KDS_PickArea& area, int x, int y) {
  KDS_Input_DeleteList(&g_candidates);
  // Reset before the workstation check, so a pick that cannot run leaves no old pixel behind for
  // KV_SelectPickedPoint.
  g_lastPick = LastPick{};
  if (!w->workstation) return;
  // The list only borrows the state's filter array for the duration of the pick; the state keeps
  // ownership.
  const KDS_InputObjectList filter{s->filterCount, s->filter};
  const KDS_PickPoint at{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  g_lastPick = LastPick{w->workstation, at.x, at.y, area.mode == KDS_PICK_POINT};
  KDS_Input_Pick(w->workstation, &area, &filter, &at, &g_candidates);
}

// The candidates replace the selection.
void Replace() {
  // The elements change owner: the struct copy takes over the pointer, and the candidates are then
  // emptied without being freed. Without that last step the next Pick would free elements the
  // selection still holds.
  KDS_Input_DeleteList(&g_selected);
  g_selected = g_candidates;
  g_candidates = KDS_InputList{0, nullptr};
}

// The candidates already selected leave the selection, the others join it.
void Toggle() {
  KDS_Input_SplittList(&g_selected, &g_candidates);
  KDS_Input_DeleteList(&g_candidates);
}

// Drawing the same frame a second time removes it from the screen. Each change of the corner
// therefore needs one call with the old corner and one with the new, and the end of a band needs
// one more.
void DrawBand(tWspContext* w, const tSelectState* s) {
  KV_DrawFrame(w, s->startX, s->startY, s->currentX - s->startX, s->currentY - s->startY);
}

// Picks already at the press and leaves the hits in g_candidates. They join the selection later,
// in ReleaseLeft or, if the button is held long enough, in KV_SelectTimerExpired.
int PressLeft(tAppCntxt* c) {
  tSelectState* s = StateOf(c);
  if (!s || !c->workspace) return 3;
  tWspContext* w = KV_WspOfInput(c->workspace);
  const tWspInputEvent& e = w->input.event;
  s->state = e.shift || e.control ? KV_SELECT_STATE_TOGGLE : KV_SELECT_STATE_REPLACE;
  // The pick uses the clamped position: a pixel outside the canvas has no
  // place in the display's unsigned window coordinates.
  s->startX = Clamp(e.x, w->clientWidth);
  s->startY = Clamp(e.y, w->clientHeight);
  const KDS_PickArea point{KDS_PICK_POINT, static_cast<uint32_t>(s->startX),
                           static_cast<uint32_t>(s->startY), static_cast<uint32_t>(s->startX),
                           static_cast<uint32_t>(s->startY)};
  Pick(w, s, point, s->startX, s->startY);
  // Nothing under the cursor turns the press into a band that keeps its replace or toggle meaning.
  // The opposite corner starts at the press, so the first frame has no extent and gives BandMotion
  // something to remove.
  if (g_candidates.count == 0) {
    s->state = s->state == KV_SELECT_STATE_REPLACE ? KV_SELECT_STATE_BAND_REPLACE
                                                   : KV_SELECT_STATE_BAND_TOGGLE;
    c->motion = BandMotion;
    s->currentX = s->startX;
    s->currentY = s->startY;
    DrawBand(w, s);
  } else if (s->move) {
    // Without a move function no timer is started, and holding the button then has no effect of
    // its own.
    StartTimer();
  }
  return 0;
}

int BandMotion(tAppCntxt* c) {
  tSelectState* s = StateOf(c);
  if (!s || !c->workspace) return 3;
  tWspContext* w = KV_WspOfInput(c->workspace);
  // Removes the frame at the old corner; this has to come before currentX and currentY change, or
  // the old frame would stay on the screen.
  DrawBand(w, s);
  s->currentX = Clamp(w->input.event.x, w->clientWidth);
  s->currentY = Clamp(w->input.event.y, w->clientHeight);
  DrawBand(w, s);
  return 0;
}

// Turns the candidates, or a finished band, into the new selection and then calls the work
// function with it. The selection is updated even when no work function is set.
int ReleaseLeft(tAppCntxt* c) {
  tSelectState* s = StateOf(c);
  if (!s || !c->workspace) return 3;
  tWspContext* w = KV_WspOfInput(c->workspace);
  switch (s->state) {
    case KV_SELECT_STATE_TOGGLE:
      Toggle();
      break;
    case KV_SELECT_STATE_REPLACE:
      Replace();
      break;
    case KV_SELECT_STATE_BAND_TOGGLE:
    case KV_SELECT_STATE_BAND_REPLACE: {
      // Also tells Exit that no band is on the screen any more. If the work function ends the
      // interaction, Exit would otherwise draw the frame again, because the state still names a
      // band.
      c->motion = nullptr;
      DrawBand(w, s);
      // Orders the corners, since a band may be dragged in any direction: from (120, 80) to (100,
      // 83) gives x 100 to 120 and y 80 to 83.
      const int x0 = s->startX < s->currentX ? s->startX : s->currentX;
      const int x1 = s->startX < s->currentX ? s->currentX : s->startX;
      const int y0 = s->startY < s->currentY ? s->startY : s->currentY;
      const int y1 = s->startY < s->currentY ? s->currentY : s->startY;
      // One long side is enough for a region, so a band of 20 by 3 picks its rectangle. One of 4
      // by 4 from (100, 100) becomes a point pick at (102, 102), and KV_SelectPickedPoint accepts
      // it.
      const bool region = y1 - y0 > kBandPixels || x1 - x0 > kBandPixels;
      const KDS_PickArea area{region ? KDS_PICK_RECT : KDS_PICK_POINT, static_cast<uint32_t>(x0),
                              static_cast<uint32_t>(y0), static_cast<uint32_t>(x1),
                              static_cast<uint32_t>(y1)};
      KV_SetGUIWaitCursor(1);
      Pick(w, s, area, (x0 + x1) / 2, (y0 + y1) / 2);
      KV_SetGUIWaitCursor(0);
      if (s->state == KV_SELECT_STATE_BAND_REPLACE)
        Replace();
      else
        Toggle();
      break;
    }
    default:
      // Handed over already: the selection stays.
      KDS_Input_DeleteList(&g_candidates);
      break;
  }
  // The work function may end this interaction (and free its state).
  const bool move = s->move != nullptr;
  const tSelectWorkFunc work = s->work;
  // Compared again after the work function returns. If the count went from 4 to 5, a state was
  // freed meanwhile and s may be dangling, so StopTimer gets null and does not write to it. For
  // the same reason s->move is read before the call.
  const unsigned freed = g_freed;
  const int rc = work ? work(&g_selected) : 0;
  if (move) StopTimer(g_freed == freed ? s : nullptr);
  return rc;
}

// Ends the interaction: stops the timer, tells the owner through its cancel function, clears the
// context and frees the state. The state stays allocated while the cancel function runs, because
// nested calls still compare against it.
int Exit(tAppCntxt* c) {
  tSelectState* s = StateOf(c);
  if (!s) return 3;
  // A nested call for the state already being left does nothing; the outer call does the freeing,
  // so it happens once.
  if (s == g_exiting) return 0;
  // A band left in the middle of its drag is erased from the screen.
  if (c->motion == BandMotion && c->workspace &&
      (s->state == KV_SELECT_STATE_BAND_TOGGLE || s->state == KV_SELECT_STATE_BAND_REPLACE))
    DrawBand(KV_WspOfInput(c->workspace), s);
  StopTimer(s);
  g_exiting = s;
  const tSelectCancelFunc cancel = s->cancel;
  // Taken out of the state before it is called, so this state cannot cancel twice.
  s->cancel = nullptr;
  if (cancel) cancel(0);
  g_exiting = nullptr;
  // A cancel function that installed the next interaction itself has
  // replaced this one already.
  if (c->modeData == s) {
    c->releaseLeft = c->releaseRight = c->releaseMiddle = nullptr;
    c->pressLeft = c->pressRight = c->pressMiddle = nullptr;
    c->exitMode = nullptr;
    c->motion = nullptr;
    c->modeData = nullptr;
  }
  FreeFilter(s);
  // Counted so that a ReleaseLeft still waiting for its work function learns that its state is
  // gone.
  ++g_freed;
  return MemFreeF2(&s, __FILE__, __LINE__) == 0 ? 0 : 1;
}

// The macro pick in progress.
tMacroSelection g_macro{};
// Guards both callbacks: once it is false, a late MacroPicked or MacroCancelled returns 0 without
// calling the macro.
bool g_macroRuns = false;

// Ends the macro's pick: its functions go first, so that the plain
// selection installed next does not cancel it again.
void EndMacroPick() {
  g_macroRuns = false;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, 0);
}

int MacroPicked(KDS_InputList* selected) {
  if (!g_macroRuns || !selected || !selected->first) return 0;
  // Only the first element answers the macro. If its kind has no callback, the pick stays in
  // progress and the next release tries again.
  const KDS_InputElem& e = *selected->first;
  const tMacroSelection m = g_macro;
  if (e.kind == KDS_INPUT_MANIKIN && m.pickedManikin)
    m.pickedManikin(e.payload.manikin.selType, e.payload.manikin.name);
  else if (e.kind == KDS_INPUT_ENVIRON && m.pickedGeometry)
    m.pickedGeometry(e.payload.environ.storeType, e.payload.environ.name);
  else
    return 0;  // nothing the macro asked for
  EndMacroPick();
  return 0;
}

int MacroCancelled(int) {
  if (!g_macroRuns) return 0;
  const tMacroSelection m = g_macro;
  // Cleared before the callback, so a further cancel arriving from inside it is ignored. Unlike
  // EndMacroPick, this does not install plain selection, because it runs inside the exit handler
  // of an interaction that is already ending.
  g_macroRuns = false;
  if (m.cancelled) m.cancelled();
  KV_Statusline(1, 0);
  return 0;
}

}  // namespace

extern "C" {

int KV_SelectPickedPoint(const KDS_InputElem* elem, double world[3]) {
  if (!elem || !world || !g_lastPick.point || !g_lastPick.workstation) return 3;
  // Written as a negated range test so that a depth that is not a number is refused too.
  if (!(elem->zmin >= 0.0 && elem->zmin <= 1.0)) return 3;
  // The pick's depths are fractions of the depth buffer's range.
  const double scaled = elem->zmin * 4294967295.0 + 0.5;
  const uint32_t depth = scaled >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(scaled);
  float at[3] = {0, 0, 0};
  if (KDS_Workst_Map_X_to_World(g_lastPick.workstation, g_lastPick.x, g_lastPick.y, depth, at) != 0)
    return 3;
  for (int i = 0; i < 3; ++i) world[i] = at[i];
  return 0;
}

int KV_SelectClear() {
  KDS_Input_DeleteList(&g_selected);
  KDS_Input_DeleteList(&g_candidates);
  // Drops the remembered workstation as well, so KV_SelectPickedPoint returns 3 until the next
  // pick.
  g_lastPick = LastPick{};
  return 0;
}

int KV_SelectEscapeKey(tWspCntxt*, int) { return KV_SelectInit(); }

int KV_SelectMacroStart(const tMacroSelection* selection) {
  if (!selection) return 3;
  g_macro = *selection;
  g_macroRuns = true;
  const int rc = KV_InitSelection(selection->mode, 0, static_cast<int>(selection->manikinMask),
                                  static_cast<int>(selection->geometryMask), MacroPicked,
                                  MacroCancelled, selection->prompt);
  // A start that failed leaves no macro pending, so the two callbacks ignore whatever interaction
  // is current.
  if (rc) g_macroRuns = false;
  return rc;
}

int KV_SelectInit() {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0) return 3;
  if (tAppCntxtFunc leave = c->exitMode) {
    // Kept only for comparison, as the exit handler may free what it points to. A different state
    // under the same handler afterwards means that a new selection is already in place, and
    // installing another would discard it.
    void* before = c->modeData;
    leave(c);
    // The interaction's cancel function installed plain selection itself.
    if (c->exitMode == Exit && c->modeData && c->modeData != before) return 0;
  }
  // Zeroed memory provides the empty filter and the null work, cancel and move functions, so these
  // must be set after this call, not before it.
  auto* s = static_cast<tSelectState*>(MemAlloc0F2(sizeof(tSelectState), __FILE__, __LINE__));
  if (!s) return 8;
  // Starts from a copy of the context, so fields not assigned below, such as the workspace, carry
  // over. The cursor also stays as it was when type 1 has none.
  tAppCntxt record = *c;
  record.releaseLeft = ReleaseLeft;
  record.releaseRight = nullptr;
  // The middle button drags the track view.
  record.releaseMiddle = KV_TrackViewDeInit;
  record.pressLeft = PressLeft;
  record.pressRight = nullptr;
  record.pressMiddle = KV_TrackViewInit;
  record.exitMode = Exit;
  record.motion = nullptr;
  record.modeData = s;
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(1, &cursor) == 0) record.cursor = cursor;
  return KV_AppCntxtSet(&record);
}

int KV_SelectSetSelectFilter(const KDS_InputObjectList* filter) {
  tSelectState* s = Current(nullptr);
  if (!s) return 3;
  // The old filter goes first, so a null or empty argument simply leaves the state without one.
  FreeFilter(s);
  if (!filter || filter->count < 1 || !filter->objects) return 0;
  const std::size_t size = sizeof(KDS_InputObject) * static_cast<std::size_t>(filter->count);
  s->filter = static_cast<KDS_InputObject*>(MemAllocF2(size, __FILE__, __LINE__));
  if (!s->filter) return 8;
  // Copies the entries, which lets the caller free its array right after the call, as
  // KV_InitSelection does. The display records the entries point to are shared, not copied.
  for (int k = 0; k < filter->count; ++k) s->filter[k] = filter->objects[k];
  s->filterCount = filter->count;
  return 0;
}

int KV_SelectSetWorkFunc(tSelectWorkFunc work) {
  tSelectState* s = Current(nullptr);
  if (!s) return 3;
  s->work = work;
  return 0;
}

int KV_SelectSetCancelFunc(tSelectCancelFunc cancel) {
  tSelectState* s = Current(nullptr);
  if (!s) return 3;
  s->cancel = cancel;
  return 0;
}

int KV_SelectSetMoveFunc(tSelectWorkFunc move) {
  tSelectState* s = Current(nullptr);
  if (!s) return 3;
  s->move = move;
  return 0;
}

int KV_SelectSetAbortFunc(tAppCntxtFunc abort) {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0) return 3;
  // Written straight into the context, so it does not need a selection state. KV_SelectInit sets
  // this handler back to null, so it has to be set after that call.
  c->releaseRight = abort;
  return 0;
}

int KV_GetListOfSelectedObjects(KDS_InputList** list) {
  if (list) *list = &g_selected;
  return 0;
}

int KV_SelectTimerExpired() {
  tSelectState* s = Current(nullptr);
  if (!s) return 3;
  const int state = s->state;
  // A press that was already handed over is not handed over twice.
  if (state >= KV_SELECT_STATE_DONE) return 0;
  // Only the first candidate is checked. Holding an object that is already selected leaves the
  // whole selection as it is, so several selected objects go to the move function together; with
  // Shift or Control the held object is not toggled out.
  const bool fresh = g_candidates.first && !KDS_Input_IsInList(g_candidates.first, &g_selected);
  if (state == KV_SELECT_STATE_TOGGLE && fresh)
    KDS_Input_JoinList(&g_selected, &g_candidates);
  else if (state == KV_SELECT_STATE_REPLACE && fresh)
    Replace();
  // Handed over: later ticks of this press change nothing, so the timer
  // stops here (the release then keeps the selection).
  StopTimer(s);
  return s->move ? s->move(&g_selected) : 0;
}

int KV_SelectTimerRunning() { return g_timerRuns ? 1 : 0; }

void KV_SelectSetGraphLookup(tSelectGraphLookup lookup) {
  g_lookup = lookup ? lookup : DisplayRecord;
}

int KV_InitSelection(int kind, int mode, int manikinMask, int environmentMask, tSelectWorkFunc work,
                     tSelectCancelFunc cancel, long status) {
  enum Need { kNone, kOptional, kRequired };
  enum Who { kNobody, kActive, kAll };
  if (kind < 0) return 3;
  // Mode 1 softens only kinds 0 to 2. Kinds 3 to 6 fix their own need, and higher kinds read the
  // mode in the default branch.
  const Need loose = mode == 1 ? kOptional : kRequired;
  Who who = kNobody;
  Need man = kNone, env = kNone;
  switch (kind) {
    case 0:
      who = kActive, man = loose;
      break;
    case 1:
      who = kAll, man = loose;
      break;
    case 2:
      env = loose;
      break;
    case 3:
      who = kActive, man = env = kRequired;
      break;
    case 4:
      who = kActive, man = env = kOptional;
      break;
    case 5:
      who = kAll, man = env = kRequired;
      break;
    case 6:
      who = kAll, man = env = kOptional;
      break;
    default:
      env = mode == 2 ? kRequired : mode == 1 ? kOptional : kNone;
      break;
  }

  tListObject all{};
  const bool listed = KVS_GetAllManikins(&all.manikins) == KVSERR_OK;
  const int manikins = listed && all.manikins.count > 0 ? static_cast<int>(all.manikins.count) : 0;
  auto* entries = static_cast<KDS_InputObject*>(MemAllocF2(
      sizeof(KDS_InputObject) * static_cast<std::size_t>(manikins + 1), __FILE__, __LINE__));
  // Every return from here on goes through this, success included: it frees the kernel's list if
  // one was obtained and the temporary entries, which the filter has copied by then.
  auto done = [&](int rc) {
    if (listed) DestroyListObjectCont(&all, LT_MANIKINS);
    if (entries) MemFreeF2(&entries, __FILE__, __LINE__);
    return rc;
  };
  if (!entries) return done(8);
  int count = 0;
  int manFailed = 0, envFailed = 0;

  // One manikin's entry: 0, or 23 when it has no display.
  auto addManikin = [&](long id) {
    int graph = 0;
    void* record = nullptr;
    // The graph administration takes an int, so an identifier that changes when narrowed is
    // refused instead of naming another manikin.
    if (id != static_cast<int>(id) ||
        KV_GraphAdminGetManikinGraphID(static_cast<int>(id), &graph) != 0 || !g_lookup ||
        !(record = g_lookup(KV_SELECT_MANIKIN, graph)))
      return 23;
    entries[count++] = KDS_InputObject{KV_SELECT_MANIKIN, record, manikinMask};
    return 0;
  };
  if (man != kNone && who == kActive) {
    long active = 0;
    if (KVS_GetActiveManikin(&active) != KVSERR_OK || active <= 0)
      manFailed = 10;
    else
      manFailed = addManikin(active);
    // A required part fails before KV_SelectInit is reached, so the previous interaction carries
    // on undisturbed.
    if (manFailed && man == kRequired) return done(manFailed);
  } else if (man != kNone && who == kAll) {
    // No manikin at all counts as a failure of an optional part too:
    // nothing of it can be picked.
    if (manikins == 0) {
      if (man == kRequired) return done(10);
      manFailed = 10;
    }
    for (int k = 0; k < manikins; ++k) {
      const int rc = addManikin(all.manikins.ids[k]);
      if (rc && man == kRequired) return done(rc);
      // An optional manikin without a display is left out and the others stay. With three manikins
      // and the second failing, two entries remain and manFailed is 23.
      if (rc) manFailed = rc;
    }
  }

  if (env != kNone) {
    int graph = 0;
    if (KV_GraphAdminGetEnvironmentGraphID(1, &graph) != 0) {
      envFailed = 104;
    } else {
      int empty = 1;
      // A failure of the query itself is returned even when the environment is optional; only an
      // empty or missing environment counts as a failed part.
      if (const int rc = KV_GraphAdminEnvIsEmpty(graph, &empty)) return done(rc);
      void* record = empty || !g_lookup ? nullptr : g_lookup(KV_SELECT_ENVIRONMENT, graph);
      if (!record)
        envFailed = 104;
      else
        entries[count++] = KDS_InputObject{KV_SELECT_ENVIRONMENT, record, environmentMask};
    }
    if (envFailed && env == kRequired) return done(envFailed);
  }
  // A part that was not asked for keeps the code 0, so this needs a kind with both. Kind 4 in mode
  // 0 with codes 10 and 104 gives 535; in mode 1 it goes on with no entries, which leaves the
  // filter empty.
  if (manFailed && envFailed && environmentMask != 256 && mode != 1) return done(535);

  // The previous interaction ends here and a fresh state is installed. The cursor, the functions
  // and the filter below belong to that state and would be lost if set earlier.
  if (const int rc = KV_SelectInit()) return done(rc);
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetWorkFunc(work);
  KV_SelectSetCancelFunc(cancel);
  const KDS_InputObjectList filter{count, entries};
  if (const int rc = KV_SelectSetSelectFilter(&filter)) return done(rc);
  KV_Statusline(status, 0);
  return done(0);
}

}  // extern "C"
