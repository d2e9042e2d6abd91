// The autonomous-manikin controller: its dialog objects, starting and ending
// the autonomous system, the playback clock with its control buttons, speed
// factor and timer, the core's notifications, and the windows.
#include <cmath>
#include <cstdio>

#include "app/autonomy/AutonomGuiUtil.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "misc/autonom/AutonomCInterface.h"

namespace autonom_gui {

// Turns a core return code into an exception: ED_OK passes, and every other value leaves through
// Fail() as an AutonomError carrying the caller's line. Nothing is shown to the user here, so a
// caller that wants a message has to show it before the check, as initAutonomous() does.
void Check(int result, int line) {
  if (result != ED_OK) Fail(result, line);
}
void Fail(int result, int line) { throw AutonomError(result, __FILE__, line); }
void Process(tProcessError code, int line) { throw ProcessError(code, __FILE__, line); }
// The topology code calls this straight after showing the message with the same number. The
// exception therefore ends the operation and tells which message the user has already seen.
void Shown(int number, int line) { throw GuiKorvelError(number, __FILE__, line); }

void Message(int severity, int number) {
  KV_MessageModule(kMainWindow, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
}
// The trailing arguments are pairs of type tag and value, closed by MSG_PAR_END. They are not
// checked by the language, so a tag and its value must be changed together and the end mark must
// stay last.
void MessageInt(int severity, int number, int value) {
  KV_MessageModule(kMainWindow, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_INT, value,
                   MSG_PAR_END);
}
// A std::string object cannot stand in the untyped argument list, hence c_str(). The reference
// keeps the characters alive for the length of the call.
void MessageText(int severity, int number, const std::string& text) {
  KV_MessageModule(kMainWindow, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                   text.c_str(), MSG_PAR_END);
}
void MessageTexts(int severity, int number, const std::string& a, const std::string& b) {
  KV_MessageModule(kMainWindow, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                   a.c_str(), MSG_PAR_STRING, b.c_str(), MSG_PAR_END);
}

// Looks up a text object by its dialog name. A missing object and an object without text both give
// an empty string, so callers can use the result without a null test.
std::string Text(const std::string& name) {
  const DM_ID t = KV_FindObject(name.c_str());
  const char* s = t ? BdmGetString(t, DMA_text, 0) : nullptr;
  return s ? s : "";
}

// Built at the first call and shared by the playback and the topology code, which reach the dialog
// through this one object.
BaseGui& Gui() {
  static BaseGui gui;
  return gui;
}

void SetTimer(bool active) { Gui().setActivity(AutonomGui::getInstance().id(kTimer), active); }

}  // namespace autonom_gui

using namespace autonom_gui;

namespace {

// The position in this table is the object's index, so an entry may not be moved or inserted
// without changing the matching constants and the literal numbers 45 to 63 in the topology code.
// Paths starting with W_ can be looked up alone; entries such as GB_Normal repeat and have meaning
// only below a parent, through child(). For example, index 50 is looked up below
// W_AutonomTopologyEdit.GB_SeatData.
const char* const kPaths[99] = {"W_Autonom",
                                "W_AutonomEdit",
                                "W_AutonomEditPoint",
                                "W_AutonomTopology",
                                "W_AutonomTopologyEdit",
                                "W_KV_AutonomTopologyObjSelect",
                                "W_Autonom.GB_Control.BI_Pause",
                                "W_Autonom.GB_Control.BI_Stop",
                                "W_Autonom.GB_Control.BI_Forward_Step",
                                "W_Autonom.GB_Control.BI_Forward",
                                "W_Autonom.GB_Control.BI_Forward_Fast",
                                "W_Autonom.GB_Control.ET_CurrentTime",
                                "W_Autonom.GB_Control.ET_SpeedFactor",
                                "W_AutonomEdit.GB_Time.ET_UserDef",
                                "W_AutonomEdit.GB_PushButtonSwitchData.GB_Offset.ET_Offset",
                                "W_AutonomTopologyEdit.ET_ObjectName",
                                "W_AutonomTopologyEdit.GB_StepRungData.GB_Size.ET_Width",
                                "W_AutonomTopologyEdit.GB_StepRungData.GB_Size.ET_Depth",
                                "W_AutonomTopologyEdit.GB_StairsData.GB_OffsetFactor.ET_Factor",
                                "W_AutonomTopologyEdit.GB_StairsData.GB_Number.ET_Number",
                                "W_AutonomTopologyEdit.GB_LadderData.GB_OffsetFactor.ET_Factor",
                                "W_AutonomTopologyEdit.GB_LadderData.GB_Number.ET_Number",
                                "W_Autonom.GB_Behaviours",
                                "W_Autonom.GB_Control",
                                "W_AutonomEdit.GB_Time",
                                "W_AutonomEdit.GB_BeamTranslateData",
                                "W_AutonomEdit.GB_MoveIntoPostureData",
                                "W_AutonomEdit.GB_MoveToPositionData",
                                "W_AutonomEdit.GB_PushButtonSwitchData",
                                "W_AutonomEdit.GB_ReInitPostureData",
                                "W_AutonomEdit.GB_SitOnData",
                                "W_AutonomEdit.GB_TurnData",
                                "W_AutonomEdit.GB_WalkData",
                                "W_AutonomEdit.GB_ClimbLadderData",
                                "W_AutonomEdit.GB_UseStairsData",
                                "GB_Coords",
                                "W_AutonomEditPoint.GB_Point",
                                "GB_Coords",
                                "GB_Coords",
                                "W_AutonomTopologyEdit.GB_PushButtonData",
                                "W_AutonomTopologyEdit.GB_FloorData",
                                "W_AutonomTopologyEdit.GB_SeatData",
                                "W_AutonomTopologyEdit.GB_LadderData",
                                "W_AutonomTopologyEdit.GB_StairsData",
                                "W_AutonomTopologyEdit.GB_StepRungData",
                                "GB_ReferGeo",
                                "GB_ReferGeo",
                                "GB_ReferGeo",
                                "GB_ReferGeo",
                                "GB_Direction",
                                "GB_Normal",
                                "GB_Orientation",
                                "GB_RelativePosition",
                                "GB_Floor",
                                "GB_Normal",
                                "GB_Orientation",
                                "GB_Base",
                                "GB_StartFloor",
                                "GB_EndFloor",
                                "GB_Offset",
                                "GB_Base",
                                "GB_StartFloor",
                                "GB_EndFloor",
                                "GB_Offset",
                                "GB_Object",
                                "GB_Object",
                                "GB_Object",
                                "GB_Object",
                                "W_KV_AutonomTopologyObjSelect.LB_TopologyObjects",
                                "W_AutonomEdit.MT_BehaviourType",
                                "MT_TargetPosture",
                                "GB_Direction.MT_Direction",
                                "GB_NumberSteps.MT_Number",
                                "GB_Direction.MT_Direction",
                                "GB_NumberRungs.MT_Number",
                                "GB_Hand.MT_Side",
                                "W_AutonomTopologyEdit.MT_ObjectType",
                                "W_Autonom.GB_Behaviours.PB_Save",
                                "W_Autonom.GB_Behaviours.PB_Edit",
                                "W_Autonom.GB_Behaviours.PB_Delete",
                                "W_AutonomEdit.PB_Apply",
                                "W_AutonomEdit.GB_WalkData.PB_Add",
                                "W_AutonomEdit.GB_WalkData.PB_Edit",
                                "W_AutonomEdit.GB_WalkData.PB_Delete",
                                "W_AutonomEdit.GB_WalkData.PB_Up",
                                "W_AutonomEdit.GB_WalkData.PB_Down",
                                "W_AutonomTopology.GB_Topologies.PB_Save",
                                "W_AutonomTopology.GB_Topologies.PB_Edit",
                                "W_AutonomTopology.GB_Topologies.PB_Delete",
                                "W_AutonomTopologyEdit.PB_Apply",
                                "RB_Automatic",
                                "RB_UserDef",
                                "W_Autonom.GB_Control.SB_SpeedFactor",
                                "W_AutonomEdit.ST_DataDescr",
                                "W_Autonom.GB_Behaviours.TF_Behaviours",
                                "W_AutonomEdit.GB_WalkData.TF_Path",
                                "TF_Path",
                                "W_AutonomTopology.GB_Topologies.TF_Topologies",
                                "T_Autonom"};

const char* ModeName(int mode) {
  static const char* const kNames[5] = {"MODE_NEEDS_UPDATE", "MODE_ANIMATION_FINISHED",
                                        "MODE_COLLISION_DETECTED", "MODE_ACTION_TERMINATED",
                                        "MODE_TRIGGER_ACTIVATED"};
  return mode >= 0 && mode < 5 ? kNames[mode] : "???";
}

// Notified, ManikinChanged and ClearAll are plain functions because they are registered as
// callbacks; each forwards to a static method of the controller.
void Notified(tAutonomCallbackMode mode) { AutonomGui::onAutonomCallback(mode); }
void ManikinChanged(int) { AutonomGui::onManikinChanged(); }
void ClearAll(void*) { AutonomGui::onClearAll(); }

std::string TwoDecimals(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

}  // namespace

AutonomGui& AutonomGui::getInstance() {
  static AutonomGui instance;
  return instance;
}

// The valid range is 0 to 98, the bounds of the 99 paths. Any other index throws through
// Process(), so the array is not read outside its limits.
std::string AutonomGui::getObjectPath(int index) {
  if (index < 0 || index > 98) Process(PROCERR_CALCULATION_FAILED, __LINE__);
  return kPaths[index];
}

unsigned long AutonomGui::id(int index) const { return Gui().getId(getObjectPath(index)); }

// Resolves a path relative to a parent. This is how the same short path, for instance GB_ReferGeo,
// reaches a different object in each data group.
unsigned long AutonomGui::child(unsigned long parent, int index) const {
  return Gui().getId(parent, getObjectPath(index));
}

// The milliseconds field holds the whole part below a minute, seconds included, and is split here.
// One hour, 2 minutes and 3456 milliseconds give "01:02:03:456". Days are not displayed.
std::string AutonomGui::formatTime(const tClockTime& t) {
  char b[48];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d:%03d", t.hours, t.minutes, t.milliseconds / 1000,
                t.milliseconds % 1000);
  return b;
}

// May be called again: the two flags keep the update function and the clear-all callback from
// being registered twice. The clock is reset before the core starts, and the control group becomes
// usable only when there is an active manikin.
void AutonomGui::init(bool showWindow) {
  clock_.reset();
  if (!updateRegistered_) {
    KV_AddUpdateFunction(kMainWindow, KV_UPD_MANIKINS, ManikinChanged);
    updateRegistered_ = true;
  }
  if (!clearAllRegistered_) {
    KV_RegisterClearAllCallback(ClearAll, nullptr);
    clearAllRegistered_ = true;
  }
  const bool withManikin = getActiveManikin();
  initAutonomous(withManikin, manikin_, false);
  setControlSensitive(withManikin);
  if (showWindow) showMainWindow(true);
  // Set last, so it becomes true only after all steps above have succeeded. deInit() does nothing
  // while it is false.
  initialised_ = true;
}

// Starts the core, then attaches the manikin if there is one. keepSystem skips the first step for
// a core that is already running. Failures are shown and then thrown; without a manikin the core
// still starts and the method succeeds.
void AutonomGui::initAutonomous(bool withManikin, long manikin, bool keepSystem) {
  if (!keepSystem) {
    const int rc = KVAutonomInit(Notified);
    if (rc != ED_OK) {
      MessageInt(KV_SEV_ERROR, 610, rc);
      Fail(rc, __LINE__);
    }
  }
  if (withManikin) {
    const int rc = KVAutonomInitManikin(manikin);
    // A missing manikin has its own message, while other failures show 610 with the return code.
    // Check() then throws in both cases and lets ED_OK through.
    if (rc == ED_NO_ACTIVE_MANIKIN)
      Message(KV_SEV_ERROR, 10);
    else if (rc != ED_OK)
      MessageInt(KV_SEV_ERROR, 610, rc);
    Check(rc, __LINE__);
  }
  // A default tClockTime shows as "00:00:00:000", matching a clock that has not started.
  Gui().setEtContent(id(kCurrentTime), formatTime(tClockTime{}));
}

void AutonomGui::deInitAutonomous() { KVAutonomDeInit(); }

void AutonomGui::deleteAllBehaviours() { Check(KVAutonomDeleteBehaviours(), __LINE__); }

// Restarts the core with no behaviours. They are deleted and the list is refreshed while the old
// core is still running; only then is it ended and initialised again for the manikin active now.
void AutonomGui::reset() {
  deleteAllBehaviours();
  refreshBehaviourList();
  updateEditButtons();
  KVAutonomDeInit();
  const bool withManikin = getActiveManikin();
  initAutonomous(withManikin, manikin_, false);
  setControlSensitive(withManikin);
}

void AutonomGui::deInit() {
  if (!initialised_) return;
  showMainWindow(false);
  // The windows may be gone already at the program's end: the core is
  // ended in every case.
  try {
    deleteAllBehaviours();
    refreshBehaviourList();
    updateEditButtons();
  } catch (...) {
    // Ends the core on the failure path as well and clears the flag before passing the exception
    // on, so a second deInit() returns at once.
    KVAutonomDeInit();
    initialised_ = false;
    throw;
  }
  KVAutonomDeInit();
  initialised_ = false;
}

void AutonomGui::close() { showMainWindow(false); }

void AutonomGui::setControlSensitive(bool sensitive) {
  Gui().setSensitivity(id(kControlGroup), sensitive);
}

// Finds the start time to which the step button jumps, in milliseconds; 0 means there is nothing
// to jump to. Row 1 of the table is no behaviour, so data begins at row 2, with the start time in
// column 3.
int AutonomGui::nextStartTime() {
  const unsigned long table = id(kBehaviourTable);
  const int rows = Gui().getTfRowCount(table);
  if (clock_.started()) {
    const tClockTime t = clock_.getElapsed();
    // Brings the clock time to the unit of the table: 1 minute and 2500 milliseconds become 62500.
    const int now = t.hours * 3600000 + t.minutes * 60000 + t.milliseconds;
    for (int r = 2; r <= rows; ++r) {
      // The first later start wins, which is the nearest one as long as the rows are in ascending
      // order. With starts at 5000 and 12000 and the clock at exactly 5000, the result is 12000,
      // because the comparison is strict and does not return the current position again.
      const int start = Gui().getTfEntryData(table, r, 3);
      if (start > now) return start;
    }
    return 0;
  }
  return rows > 1 ? Gui().getTfEntryData(table, 2, 3) : 0;
}

// Carries out one playback button: 0 pause, 1 stop, 2 step forward, 3 forward, 4 fast forward.
// With pressButton the dialog rule for that button is called too, which callers in the program use
// when no user has pressed it.
void AutonomGui::control(int type, bool pressButton) {
  switch (type) {
    case 0:
      // Pausing a clock that does not run changes nothing, so the timer is left as it is.
      if (clock_.running()) {
        clock_.pause();
        SetTimer(false);
      }
      break;
    case 1:
      if (clock_.running()) SetTimer(false);
      clock_.reset();
      break;
    case 2: {
      const int t = nextStartTime();
      // A result of 0 leaves the clock where it is. The jump itself does not start the timer.
      if (t != 0) clock_.setElapsed(PlaybackClock::split(t));
      break;
    }
    case 3:
    case 4: {
      // A running clock is paused before it is started again, so changing between forward and fast
      // forward goes through the same start() call as resuming.
      if (clock_.running()) clock_.pause();
      double speed = 1.0;
      try {
        speed = Gui().getEtDouble(id(kSpeedText));
      } catch (const GuiError&) {
        // An entry that cannot be read as a number does not prevent playback; normal speed is used
        // instead.
        speed = 1.0;
      }
      // Fast forward hands over 3 and plain forward 1, next to the speed factor from the entry.
      clock_.start(type == 4 ? 3 : 1, speed);
      SetTimer(true);
      break;
    }
    default:
      Process(PROCERR_INVALID_VALUE, __LINE__);
  }
  if (pressButton) {
    DM_Value arg{};
    arg.type = DT_object;
    // Adding the type to kPause relies on the five buttons standing together in kPaths in the
    // order of the type numbers: type 3 gives the path ending in BI_Forward.
    arg.value.object = static_cast<DM_ID>(id(kPause + type));
    DM_CallRule(KV_GetDialogID(), "AutonomControlButtonPressed", 1, &arg, nullptr);
  }
}

void AutonomGui::timerTick() {
  // The passes below may find the timer due again (a slow tick): that tick
  // is skipped rather than nested.
  static bool ticking = false;
  if (ticking) return;
  // Clears the flag on every way out, including an exception from the core update. Otherwise a
  // single failure would make all later ticks return at the top.
  struct Guard {
    bool& on;
    ~Guard() { on = false; }
  } guard{ticking = true};
  // Lets waiting dialog events run before the time is taken, so the buttons respond during
  // playback.
  for (int k = 0; k < 10; ++k) DM_EventLoop(1);
  // Tested after the event passes because a handler run there may have reset the clock. Time is
  // read once, so the display and the core get the same moment.
  if (!clock_.started()) return;
  const tClockTime t = clock_.getElapsed();
  Gui().setEtContent(id(kCurrentTime), formatTime(t));
  Check(KVAutonomUpdate(tAutonomTime{t.days, t.hours, t.minutes, t.milliseconds}), __LINE__);
}

// The scroll bar works in hundredths: a position of 150 writes "1.50" into the entry and sets the
// clock to 1.5.
void AutonomGui::speedScrolled() {
  const double factor = Gui().getSbCurValue(id(kSpeedBar)) / 100.0;
  Gui().setEtContent(id(kSpeedText), TwoDecimals(factor));
  clock_.setSpeed(factor);
}

// Counterpart of speedScrolled() for typed input: entry, scroll bar and clock are brought to the
// same factor.
void AutonomGui::speedModified() {
  const unsigned long entry = id(kSpeedText), bar = id(kSpeedBar);
  double factor = 0;
  try {
    factor = Gui().getEtDouble(entry);
  } catch (const GuiError&) {
    // Unreadable input puts all three back to normal speed; the bar position 100 stands for 1.00.
    Gui().setEtContent(entry, TwoDecimals(1.0));
    Gui().setSbCurValue(bar, 100);
    clock_.setSpeed(1.0);
    return;
  }
  const double low = Gui().getSbMinValue(bar) / 100.0, high = Gui().getSbMaxValue(bar) / 100.0;
  // The limits come from the scroll bar. If its maximum were 300, a typed 7.5 would become 3.00 in
  // the entry and 300 on the bar.
  factor = std::fmin(std::fmax(factor, low), high);
  const std::string text = TwoDecimals(factor);
  // The entry is written only if its text differs, as when "2" has to become "2.00".
  if (Gui().getEtContent(entry) != text) Gui().setEtContent(entry, text);
  Gui().setSbCurValue(bar, static_cast<int>(factor * 100));
  clock_.setSpeed(factor);
}

// Entry point for the core's notifications. Exceptions end here and do not travel back into the
// core that made the call.
void AutonomGui::onAutonomCallback(int mode) {
  AutonomGui& g = getInstance();
  try {
    switch (mode) {
      case MODE_NEEDS_UPDATE: {
        // manikin_ is used only after getActiveManikin() has confirmed that there is one. The
        // manikin is then mapped to its graph, the graph to its display record, and the record is
        // updated before analyses and workspaces follow.
        if (!g.getActiveManikin()) Fail(ED_NO_ACTIVE_MANIKIN, __LINE__);
        int graph = 0;
        if (KV_GraphAdminGetManikinGraphID(static_cast<int>(g.manikin_), &graph) != 0)
          Fail(ED_NO_ACTIVE_MANIKIN, __LINE__);
        KDS_Manikin record = KV_DisplayManikinRecord(graph);
        if (!record || KDS_Manikin_Update(record) != 0) Process(PROCERR_INVALID_VALUE, __LINE__);
        KV_UpdateAnalysis(257);
        UpdateExistingWorkspaces(4);
        break;
      }
      case MODE_ANIMATION_FINISHED:
        // The end of the animation is handled like a press of the stop button, so the clock, the
        // timer and the dialog rule all take part.
        g.control(1, true);
        break;
      case MODE_ACTION_TERMINATED:
      case MODE_TRIGGER_ACTIVATED:
        break;
      default:
        // The time the message is open is not played.
        g.clock_.pause();
        SetTimer(false);
        MessageText(KV_SEV_ERROR, 1, std::string("tAutonomCallbackMode == ") + ModeName(mode));
        g.clock_.resume();
        SetTimer(true);
        break;
    }
  } catch (...) {
  }
}

// Behaviours do not survive a change of manikin: they are deleted, the core is ended and started
// for the new one, and playback is stopped. KV_RunGuiCallback() runs the steps, and its result is
// reduced to 0 for success and 1 for anything else.
int AutonomGui::onManikinChanged() {
  return KV_RunGuiCallback([] {
           AutonomGui& g = getInstance();
           const bool withManikin = g.getActiveManikin();
           g.deleteAllBehaviours();
           g.refreshBehaviourList();
           g.updateEditButtons();
           KVAutonomDeInit();
           g.initAutonomous(withManikin, g.manikin_, false);
           g.control(1, true);
           g.setControlSensitive(withManikin);
         }) == 0
             ? 0
             : 1;
}

// Removes the topology objects first, then the behaviours, refreshing each list and its buttons
// after the deletion. Both edit windows are closed because what they show may no longer exist. The
// core itself keeps running.
int AutonomGui::onClearAll() {
  return KV_RunGuiCallback([] {
           AutonomGui& g = getInstance();
           g.removeAllTopologies();
           g.refreshTopologyList();
           g.updateTopologyButtons();
           Gui().setInvisible(g.id(kTopologyEdit));
           g.deleteAllBehaviours();
           g.refreshBehaviourList();
           g.updateEditButtons();
           g.showEditWindow(false);
         }) == 0
             ? 0
             : 1;
}

// Hiding the main window takes the edit and topology windows with it; showing it again does not
// bring them back.
void AutonomGui::showMainWindow(bool show) {
  if (!show) {
    showEditWindow(false);
    showTopologyWindow(false);
  }
  Gui().setVisibility(id(kMain), show);
}

// The point window belongs to the edit window and is hidden first, so it is not left standing
// alone.
void AutonomGui::showEditWindow(bool show) {
  if (!show) Gui().setInvisible(id(kEditPoint));
  Gui().setVisibility(id(kEdit), show);
}

void AutonomGui::showTopologyWindow(bool show) {
  if (!show) {
    Gui().setInvisible(id(kTopologyEdit));
    Gui().setInvisible(id(kObjSelect));
  }
  Gui().setVisibility(id(kTopology), show);
}
