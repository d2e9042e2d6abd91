// What the three modules of the autonomous-manikin controller share: the
// dialog object indices, the throwing helpers and the messages (all shown on
// the main window "W_Autonom").  Internal to app/autonomy.
//
// The controller `AutonomGui` (declared in `app/toolkit/playclock.h`): its
// dialog objects, start and end of the autonomous system, the playback clock
// with its controls, speed factor and timer "T_Autonom", the core's
// notifications, the windows.
//
// The behaviour table, the behaviour edit window with its data groups and
// start time, the walk path and its point window, behaviour files.
//
// The topology table, the topology edit window with its checks and entry
// checks, topology files (a failed load gives the previous objects back).
#ifndef KORVEL_APP_AUTONOMY_AUTONOMGUIUTIL_H
#define KORVEL_APP_AUTONOMY_AUTONOMGUIUTIL_H

#include <string>

#include "app/toolkit/BaseGui.h"
#include "app/toolkit/playclock.h"
#include "misc/autonom/proc_base.h"

namespace autonom_gui {

// Dialog object indices of AutonomGui::getObjectPath (the ones used by name).
enum : int {
  kMain = 0,
  kEdit = 1,
  kEditPoint = 2,
  kTopology = 3,
  kTopologyEdit = 4,
  kObjSelect = 5,
  kPause = 6,
  kStop = 7,
  kForwardStep = 8,
  kForward = 9,
  kForwardFast = 10,
  kCurrentTime = 11,
  kSpeedText = 12,
  kUserDef = 13,
  kPushOffset = 14,
  kTopoName = 15,
  kStepWidth = 16,
  kStepDepth = 17,
  kStairsFactor = 18,
  kStairsNumber = 19,
  kLadderFactor = 20,
  kLadderNumber = 21,
  kControlGroup = 23,
  kTimeGroup = 24,
  kBeamData = 25,
  kPostureData = 26,
  kPositionData = 27,
  kPushData = 28,
  kReInitData = 29,
  kSitData = 30,
  kTurnData = 31,
  kWalkData = 32,
  kLadderData = 33,
  kStairsData = 34,
  kBeamCoords = 35,
  kPointGroup = 36,
  kPointCoords = 37,
  kTurnCoords = 38,
  kTPushData = 39,
  kTFloorData = 40,
  kTSeatData = 41,
  kTLadderData = 42,
  kTStairsData = 43,
  kTStepData = 44,
  kSitObject = 64,
  kLadderObject = 65,
  kStairsObject = 66,
  kPushObject = 67,
  kObjList = 68,
  kTypeMenu = 69,
  kPostureMenu = 70,
  kStairsDir = 71,
  kStairsCount = 72,
  kLadderDir = 73,
  kLadderCount = 74,
  kHandMenu = 75,
  kKindMenu = 76,
  kSaveBehaviours = 77,
  kEditBehaviour = 78,
  kDeleteBehaviour = 79,
  kApply = 80,
  kWalkEdit = 82,
  kWalkDelete = 83,
  kWalkUp = 84,
  kWalkDown = 85,
  kSaveTopologies = 86,
  kEditTopology = 87,
  kDeleteTopology = 88,
  kTopoApply = 89,
  kAutomatic = 90,
  kUserDefButton = 91,
  kSpeedBar = 92,
  kDataDescr = 93,
  kBehaviourTable = 94,
  kPathTable = 96,
  kTopologyTable = 97,
  kTimer = 98
};

inline const char* kMainWindow = "W_Autonom";
// The messages' module: texts "TX_KV_ERR_AUT_<n>", "TX_KV_INFO_AUT_<n>" ...
inline const char* kModule = "AUT";

// A core result other than 3 as AutonomError.
void Check(int result, int line);
[[noreturn]] void Fail(int result, int line);
[[noreturn]] void Process(tProcessError code, int line);
[[noreturn]] void Shown(int number, int line);

// Numbered messages on the main window (error kind, OK).
void Message(int severity, int number);
void MessageInt(int severity, int number, int value);
void MessageText(int severity, int number, const std::string& text);
void MessageTexts(int severity, int number, const std::string& a, const std::string& b);

// The dialog text of a text object ("" when there is none).
std::string Text(const std::string& name);
// The stateless dialog access the three modules share.
BaseGui& Gui();

// Switches the playback timer.
void SetTimer(bool active);

}  // namespace autonom_gui

#endif  // KORVEL_APP_AUTONOMY_AUTONOMGUIUTIL_H
