// Macro recording.
#include "app/shell/macrorec.h"

#include "app/shell/macroedit.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include <tcl.h>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/macroplay.h"
#include "app/shell/macrocmd.h"
#include "base/memory.h"
#include "base/str.h"
#include "graphic/bdm.h"

namespace {

constexpr int kStep = 1024;

// The pending buffer.
char* g_buffer = nullptr;
int g_capacity = 0;
int g_length = 0;
bool g_pending = false;

void Append(const char* text) {
  if (!text || !g_pending) return;
  const int length = static_cast<int>(std::strlen(text));
  if (g_length + length < g_capacity) {
    std::memcpy(g_buffer + g_length, text, length + 1);
    g_length += length;
    return;
  }
  const int capacity = g_capacity + (length > kStep - 1 ? length + kStep : kStep);
  auto* grown = static_cast<char*>(MemAllocF2(capacity, __FILE__, __LINE__));
  if (!grown) return;  // the piece is dropped
  std::memcpy(grown, g_buffer, g_length);
  std::memcpy(grown + g_length, text, length + 1);
  MemFreeF2(&g_buffer, __FILE__, __LINE__);
  g_buffer = grown;
  g_capacity = capacity;
  g_length += length;
}
void Append(const std::string& text) { Append(text.c_str()); }

bool Begin() {
  if (!g_pending) {
    g_buffer = static_cast<char*>(MemAllocF2(kStep, __FILE__, __LINE__));
    if (!g_buffer) return false;
    g_buffer[0] = '\0';
    g_capacity = kStep;
    g_length = 0;
    g_pending = true;
  }
  Append("#\n# Begin recorded function\n#\n");
  return true;
}

// A text as one Tcl word: the value comes back unchanged when the line is
// evaluated, whatever it holds ("{a b}", "a\$b" ...).
std::string Word(const char* text) {
  const char* element = text ? text : "";
  char* merged = Tcl_Merge(1, &element);
  std::string word = merged ? merged : "{}";
  if (merged) Tcl_Free(merged);
  return word;
}

std::string Real(double value) {
  char text[64];
  StrFromDoubleDP(text, sizeof text, value, 4);
  return text;
}

// A recorded form: the set lines, by a kind letter and the variable's name
// ("i" integer, "r" real, "t" text, "f" file name from the values; "z" an
// integer output set to 0, "a" an angle output set to 0.0000), then the
// command line's text behind the command name.
struct Form {
  const char* sets;
  const char* line;
};

const char* kFile = "fFileName";

Form FormOf(int number) {
  switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 35:
    case 69:
    case 70:
    case 72:
    case 74:
    case 81:
    case 85:
    case 87:
    case 128:
      return {"", " "};
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 34:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 83:
    case 84:
    case 129:
    case 132:
      return {kFile, " $FileName "};
    case 42:
      return {"iKorvel iJoint rX rY rZ", " $Korvel $Joint $X $Y $Z "};
    case 43:
      return {"iKorvel iJoint iBodyPoint iGeoObj", " $Korvel $Joint $BodyPoint $GeoObj "};
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
      return {"iKorvel", " $Korvel "};
    case 49:
    case 53:
      return {"iKorvel rX rY rZ", " $Korvel $X $Y $Z "};
    case 50:
      return {"iKorvel rX rY rZ rAlpha rBeta rGamma", " $Korvel $X $Y $Z $Alpha $Beta $Gamma "};
    case 51:
      return {"rX rY rZ", " $X $Y $Z "};
    case 52:
      return {"iHand iMode", " $Hand $Mode "};
    case 54:
      return {"iKorvel iJointID iBodypointID", " $Korvel $JointID $BodypointID "};
    case 55:
      return {"iKorvel iFaceBound iSelfColl iOptComfort iPrePosition",
              " $Korvel $FaceBound $SelfColl $OptComfort $PrePosition "};
    case 56:
      return {"zKorvel", " $Korvel "};
    case 57:
      return {"iKorvel tJointName zJoint", " $Korvel $JointName $Joint "};
    case 58:
      return {"iKorvel tBodyPntName zBodyPoint", " $Korvel $BodyPntName $BodyPoint "};
    case 59:
      return {"tGeoObjName zGeoObj", " $GeoObjName $GeoObj "};
    case 60:
      return {"iKorvel iJointID aAngleX aAngleY aAngleZ",
              " $Korvel $JointID $AngleX $AngleY $AngleZ "};
    case 61:
      return {
          "tName iHand tFoot iSex tPosture iDirType iApplMode rHPointX rHPointY rHPointZ "
          "iSkin iHeight iCorpulence iProportion iAgeGroup iAgeInMonths iAcceleration "
          "iNation zKorvel",
          " $Name $Hand $Foot $Sex $Posture $DirType \\\n"
          "      $ApplMode $HPointX $HPointY $HPointZ \\\n"
          "      $Skin $Height $Corpulence $Proportion \\\n"
          "      $AgeGroup $AgeInMonths $Acceleration $Nation \\\n"
          "      $Korvel "};
    case 62:
      return {
          "tName iBase iHand iFoot iSex tPosture iDirType iApplMode rHPointX rHPointY "
          "rHPointZ iSkin tDefFile iDefDir zKorvel",
          " $Name $Base $Hand $Foot $Sex $Posture $DirType \\\n"
          "     $ApplMode $HPointX $HPointY $HPointZ $Skin \\\n"
          "     $DefFile $DefDir $Korvel "};
    case 63:
    case 64:
      return {"rCoordX rCoordY rCoordZ tName iGlobalIndex iLocalIndex",
              " $CoordX $CoordY $CoordZ $Name $GlobalIndex $LocalIndex "};
    case 65:
    case 73:
      return {"tName", " $Name "};
    case 66:
      return {"tGeoObj rX rY rZ", " $GeoObj $X $Y $Z "};
    case 67:
      return {"tAxis tGeoObj rAngle", " $Axis $GeoObj $Angle "};
    case 68:
      return {"tGeoObj rAngle rX rY rZ rU rV rW", " $GeoObj $Angle $X $Y $Z $U $V $W "};
    case 71:
      return {"iSeat", " $Seat "};
    case 77:
    case 78:
      return {"tName", " $Korvel $Name "};
    case 79:
      return {"iKorvel rLockX rLockY rLockZ rTargetX rTargetY rTargetZ",
              " $Korvel $LockX $LockY $LockZ $TargetX $TargetY $TargetZ "};
    case 80:
      return {"tJoint tBodypoint", " $Joint $Bodypoint "};
    case 131:
      return {
          "fSubjectMeasurementFilename fProtocolFilename iFlexibility "
          "iPostureSimulationType iCreateRefPoints iCalcFlagPelvis iCalcFlagFoot "
          "iCalcFlagThorax iCreateMarkerAndLandmarks iCreateBodyCoordinateSystems "
          "iCreateLocalCoordinateSystems",
          " $SubjectMeasurementFilename $ProtocolFilename $Flexibility "
          "$PostureSimulationType $CreateRefPoints $CalcFlagPelvis $CalcFlagFoot "
          "$CalcFlagThorax  $CreateMarkerAndLandmarks $CreateBodyCoordinateSystems "
          "$CreateLocalCoordinateSystems "};
    default:
      return {nullptr, nullptr};
  }
}

// The command name of a row of the command table.
const char* CommandName(int number) {
  return number >= 0 && number < MACRO_CMD_COUNT ? KV_MacroCmdTable()[number].name : "";
}
}  // namespace

extern "C" {

int KV_MacroRecordCommandList(int number, va_list args) {
  const Form form = FormOf(number);
  if (!form.sets) return 0;
  if (!Begin()) return 1;
  const char* p = form.sets;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const char kind = *p++;
    const char* end = std::strchr(p, ' ');
    const std::string name = end ? std::string(p, end) : std::string(p);
    p = end ? end : p + name.size();
    std::string value;
    switch (kind) {
      case 'i':
        value = std::to_string(va_arg(args, long));
        break;
      case 'r':
        value = Real(va_arg(args, double));
        break;
      case 't':
      case 'f':
        value = Word(va_arg(args, const char*));
        break;
      case 'z':
        value = "0";
        break;
      case 'a':
        value = "0.0000";
        break;
    }
    Append("set " + name + " " + value + "\n");
  }
  Append(std::string(CommandName(number)) + form.line + "\n");
  if (!g_pending) return 1;
  Append("# End recorded function\n\n");
  DM_QueueExtEvent(KV_GetDialogID(), 0, KV_EXTEVENT_RECORDEND, nullptr, 0);
  return 0;
}

int KV_MacroControlRecording(int action) {
  switch (action) {
    case 0:
    case 2:
      KV_MacroSetState(MACRO_STATE_RECORDING);
      break;
    case 1:
      KV_MacroSetState(MACRO_STATE_RECORD_PAUSED);
      break;
    case 3:
      KV_MacroSetState(MACRO_STATE_IDLE);
      break;
    default:
      return 0;
  }
  // The editor's title, menus and control bar show the new state (Stop
  // becomes available while recording).
  KV_MacroUpdateControlBar();
  KV_MacroUpdateMenu(0);
  KV_MacroUpdateTitleBar();
  return 0;
}

int KV_MacroPutExtEvent() {
  if (!g_pending) return 0;
  // The blocks replace the editor's selection (an empty one is the cursor);
  // the cursor goes behind them and the text counts as modified.
  if (KV_FindObject("W_KV_Macro.ET_Macro")) KV_MacroEditorInsertAtSelection(g_buffer);
  KV_MacroRecordDiscard();
  return 0;
}

const char* KV_MacroRecordPending() { return g_pending ? g_buffer : nullptr; }
int KV_MacroRecordCapacity() { return g_pending ? g_capacity : 0; }

void KV_MacroRecordDiscard() {
  if (g_buffer) MemFreeF2(&g_buffer, __FILE__, __LINE__);
  g_buffer = nullptr;
  g_capacity = g_length = 0;
  g_pending = false;
}

}  // extern "C"

std::string KV_MacroSpliceText(const std::string& text, long lower, long upper,
                               const std::string& block, long* cursor) {
  const long size = static_cast<long>(text.size());
  lower = std::clamp(lower, 0L, size);
  upper = std::clamp(upper, 0L, size);
  if (upper < lower) std::swap(lower, upper);
  if (cursor) *cursor = lower + static_cast<long>(block.size());
  return text.substr(0, lower) + block + text.substr(upper);
}
