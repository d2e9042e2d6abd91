// The SAE template's values, the dialog helpers of the module and the
// template file "SAE_TEMPL_1_0".
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/kvpointselect.h"
#include "app/vehicle/saetempl_internal.h"
#include "base/cm_interface.h"
#include "base/filestat.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "misc/cfg_scanner.h"
#include "misc/tools/write_beside.h"

namespace sae {

// The table order counts: the first five names are groups and the last five are points, and
// EnsureLoaded compares each row's kind with the type found in the store. The ids stay 0 until it
// fills them.
State::State() {
  static const char* const kNames[10] = {"SAETEMPL", "TORSO",  "LEG",   "LOWERLEG",   "FOOT",
                                         "KNEE",     "HPOINT", "ANKLE", "BALLOFFOOT", "HEEL"};
  for (int i = 0; i < 10; ++i) objects[i] = {kNames[i], i < 5 ? GT_GROUP : GT_POINT, 0, 0, 0};
  // The wanted values in templ and the values in placed start out equal. MoveGeometry turns a
  // group by the difference between the two, so a fresh state asks for no rotation.
  templ.torso = placed.torso = kDefaultAngles[0];
  templ.hip = placed.hip = kDefaultAngles[1];
  templ.knee = placed.knee = kDefaultAngles[2];
  templ.foot = placed.foot = kDefaultAngles[3];
  design.h30 = 266;
  design.l40 = 25;
  design.tolerance = 0.005;
  j941.h30 = 266;
  j941.l40 = 25;
}

State& G() {
  // The object is built on the first call, so static initialisers elsewhere can use it as well.
  // KV_SAETemplClear assigns into this same object, so references and the pointers handed out by
  // the getters stay valid.
  static State state;
  return state;
}

// A null or empty path gives the window itself, otherwise the two parts are joined with a dot, as
// in "W_KV_SAEDesign.GB_SAEExtent.ET_H30".
DM_ID Obj(const char* window, const char* path) {
  std::string full = window;
  if (path && *path) full += std::string(".") + path;
  return KV_FindObject(full.c_str());
}

void SetText(DM_ID object, const std::string& text) {
  if (object) BdmSetString(object, DMA_content, 0, text.c_str());
}

std::string GetText(DM_ID object) {
  // A missing object and a null content both end as an empty string, which ParseNumber rejects, so
  // callers need no separate check.
  const char* t = object ? BdmGetStringEx(object, DMA_content, 0, 0) : nullptr;
  return t ? t : "";
}

void Sensitive(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_sensitive, 0, on ? 1 : 0);
}
void Visible(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_visible, 0, on ? 1 : 0);
}
bool Checked(DM_ID object) { return object && BdmGetBoolean(object, DMA_active, 0) != 0; }
void SetChecked(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_active, 0, on ? 1 : 0);
}

int ActiveItem(DM_ID menu) {
  return menu ? static_cast<int>(BdmGetInteger(menu, DMA_activeitem, 0)) : 0;
}
void SetActiveItem(DM_ID menu, int item) {
  if (menu) BdmSetInteger(menu, DMA_activeitem, 0, item);
}
// The user value is stored per item, with the item number as index. Without a menu or an active
// item there is no valid index, and the fallback is returned.
int ItemValue(DM_ID menu, int fallback) {
  const int item = ActiveItem(menu);
  if (item <= 0) return fallback;
  return static_cast<int>(BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item)));
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // No "-0.0".
  if (std::strtod(text, nullptr) == 0.0) std::snprintf(text, sizeof text, "%.*f", decimals, 0.0);
  return text;
}

// The whole text must be one finite number; blanks before and after it are allowed. "12.5 " gives
// 12.5, while "12 mm", an empty field and "inf" fail. On failure *value keeps its old content.
bool ParseNumber(const std::string& text, double* value) {
  const char* s = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  if (!*s) return false;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (!end || *end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// Returns the message number it was given, so a caller can report an error and return its code in
// one statement.
int Message(const char* window, int severity, int buttons, long number, int* answer) {
  KV_MessageModule(window, kModule, severity, buttons, number, answer, MSG_PAR_END);
  return static_cast<int>(number);
}

int MessageText(const char* window, int severity, int buttons, long number, const char* text,
                int* answer) {
  KV_MessageModule(window, kModule, severity, buttons, number, answer, MSG_PAR_STRING, text,
                   MSG_PAR_END);
  return static_cast<int>(number);
}

void ShowPoint(DM_ID group, const t3DPoint& p, int decimals) {
  if (!group) return;
  SetText(DM_PathToID(group, "ET_x"), Fixed(p.x, decimals));
  SetText(DM_PathToID(group, "ET_y"), Fixed(p.y, decimals));
  SetText(DM_PathToID(group, "ET_z"), Fixed(p.z, decimals));
}

}  // namespace sae

using namespace sae;

namespace {

// The file's keywords: the four point lines, then the seventeen values.
const char* const kPointWords[4] = {"HPOINT", "DESIGN_SGRP", "DESIGN_AHP", "DESIGN_BoF"};
// The position of each word is its index in read, given and State::holding, and the enum below
// names the same positions. A new keyword needs a matching entry in both places and larger arrays.
const char* const kValueWords[17] = {
    "TORSO_ANGLE",      "FOOT_ANGLE",        "KNEE_ANGLE",        "HIP_ANGLE",
    "DESIGN_H30",       "DESIGN_L40",        "DISPLAY_HEADPOS",   "DISPLAY_EYEELLIPSE",
    "DISPLAY_EYEPIVOT", "DISPLAY_EYEPOINTS", "DISPLAY_REFPOINT",  "DISPLAY_DRIVERSEAT",
    "SEATTRACKTRAVEL",  "EYEPERCENTIL",      "HEADROOMPERCENTIL", "MANTOFEMALERATIO",
    "LEFTRIGHTDRIVER"};
enum {
  kTorso,
  kFoot,
  kKnee,
  kHip,
  kH30,
  kL40,
  kHead,
  kEye,
  kPivot,
  kEyePts,
  kRef,
  kSeat,
  kTravel,
  kEyePct,
  kHeadPct,
  kRatio,
  kSide
};

bool SameWord(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b)))
      return false;
  // The loop stops at the end of the shorter word, so this is true only when both have ended.
  // "HEEL" against "HEELS" compares the terminator with 'S' and fails.
  return *a == *b;
}

// The scanner leaves a number token as the raw bytes of a double in the character buffer. Copying
// them avoids reading a double through a pointer that may be misaligned.
double Value(const char* buffer) {
  double v = 0;
  std::memcpy(&v, buffer, sizeof v);
  return v;
}

// Converting a double outside the int range is undefined in C++, so such values and non-finite
// ones become 0. The fraction is dropped towards zero: 2.9 gives 2.
int ToInt(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return 0;
  return static_cast<int>(v);
}

// A dialog text cut to 80 characters.
std::string Isa(const char* name) {
  const char* text = KV_GetStringFromISA(name);
  return std::string(text ? text : "").substr(0, 80);
}

}  // namespace

extern "C" {

// These getters return pointers into the live state, not snapshots, so what they point at changes
// with each edit of the template or the design.
const SAETemplData* KV_SAETemplGetData(void) { return &G().templ; }
const SAETemplPlacement* KV_SAETemplGetPlacement(void) { return &G().placed; }
const SAEDesignData* KV_SAETemplGetDesign(void) { return &G().design; }
const SAEJ941Data* KV_SAETemplGetJ941(void) { return &G().j941; }
void KV_SAETemplSetJ941(const SAEJ941Data* data) {
  if (data) G().j941 = *data;
}

void KV_SAETemplClear(void) {
  State& g = G();
  // The colours must be destroyed before the assignment below, which overwrites their pointers
  // with null. That assignment also empties the remembered directory and the reader's holding
  // values.
  for (ColorMaterial*& c : g.colours)
    if (c) CM_Destroy(&c);
  g = State();
}

int KV_SAETemplSetAlreadyLoaded(int loaded) {
  G().placed.loaded = loaded;
  return 0;
}
int KV_SAETemplUpdate(void) {
  G().placed.loaded = 0;
  return 0;
}
int IsTemplAlreadyLoaded(void) { return G().placed.loaded; }

// Serves as the callback of the save dialog. It returns 0 when the file is written and also when
// the user declines to overwrite, 322 for a refused path and 1 when writing fails.
int SAETemplWriteFile(const char* path) {
  if (!path || !*path) return MessageText(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 322, "");
  State& g = G();
  if (!FileExists(path) && !FileAccess(path, 4 | 2))
    return MessageText(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 322, path);
  if (FileExists(path) && FileAccess(path, 3)) {
    int answer = 0;
    MessageText(kTemplWin, KV_SEV_QUERY, KV_MB_YESNO, 2, path, &answer);
    if (answer != 36) return 0;
  }
  // Must run before the switches are put into text below, since s is a reference to the g.sw it
  // works on.
  ReadSwitches();
  const Switches& s = g.sw;
  const int ratio = ItemValue(Obj(kDisplayWin, "MT_MaleFemaleRatio"), s.ratioItem);
  std::string out;
  char line[256];
  auto add = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    out += line;
  };
  auto point = [&](const char* word, const t3DPoint& p) {
    add("%s = %lf, %lf, %lf\n", word, p.x, p.y, p.z);
  };
  // The reader accepts this word only as the very first token, so nothing may be added before it.
  out += "SAE_TEMPL_1_0\n";
  point("HPOINT", g.templ.hpoint);
  add("TORSO_ANGLE = %lf\n", g.templ.torso);
  add("FOOT_ANGLE = %lf\n", g.templ.foot);
  add("KNEE_ANGLE = %lf\n", g.templ.knee);
  add("HIP_ANGLE = %lf\n", g.templ.hip);
  add("DESIGN_H30 = %lf\n", g.design.h30);
  add("DESIGN_L40 = %lf\n", g.design.l40);
  point("DESIGN_SGRP", g.design.sgrp);
  point("DESIGN_AHP", g.design.ahp);
  point("DESIGN_BoF", g.design.bof);
  add("DISPLAY_HEADPOS = %d\n", s.headroom);
  add("DISPLAY_EYEELLIPSE = %d\n", s.eye);
  add("DISPLAY_EYEPIVOT = %d\n", s.pivot);
  add("DISPLAY_EYEPOINTS = %d\n", s.eyePoints);
  // This keyword carries the atr switch and the next one allCurves. SAETemplReadFile uses the same
  // pairing, so change both functions together.
  add("DISPLAY_REFPOINT = %d\n", s.atr);
  add("DISPLAY_DRIVERSEAT = %d\n", s.allCurves);
  add("SEATTRACKTRAVEL = %d\n", s.travelItem);
  add("EYEPERCENTIL = %d\n", s.eyeItem);
  add("HEADROOMPERCENTIL = %d\n", s.headroomItem);
  // A ratio outside 1 to 4 is stored as 0, and the reader turns 0 into item 1.
  add("MANTOFEMALERATIO = %d\n", ratio >= 1 && ratio <= 4 ? ratio : 0);
  add("LEFTRIGHTDRIVER = %d\n", s.side == -1 ? -1 : 1);
  // The text is complete in memory before the target is touched, and it is handed over in one
  // call.
  if (!NSKorvelMisc::WriteFileBeside(path, out)) {
    MessageText(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 24, path);
    return 1;
  }
  return 0;
}

// The caller must have opened the file with CFG_OpenFile, because the tokens come from the scanner
// and the path is unused. Any syntax error returns 83, and closing is left to the caller.
int SAETemplReadFile(const char* /*path*/) {
  State& g = G();
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  if (CFG_GetToken(buffer) != CFG_TOKEN_WORD || !SameWord(buffer, "SAE_TEMPL_1_0")) return 83;
  double read[17];
  // The read array is not initialised, so given records which entries hold a value and may be
  // copied. The keywords may come in any order, and a repeated one takes its last value.
  bool given[17] = {};
  for (;;) {
    const int kind = CFG_GetToken(buffer);
    if (kind == CFG_TOKEN_EOF) break;
    if (kind != CFG_TOKEN_WORD) return 83;
    int pointWord = -1, valueWord = -1;
    for (int i = 0; i < 4; ++i)
      if (SameWord(buffer, kPointWords[i])) pointWord = i;
    for (int i = 0; i < 17; ++i)
      if (SameWord(buffer, kValueWords[i])) valueWord = i;
    if (pointWord < 0 && valueWord < 0) return 83;
    if (CFG_GetToken(buffer) != CFG_TOKEN_EQUALS) return 83;
    if (pointWord >= 0) {
      t3DPoint* target = pointWord == 0   ? &g.templ.hpoint
                         : pointWord == 1 ? &g.design.sgrp
                         : pointWord == 2 ? &g.design.ahp
                                          : &g.design.bof;
      double* c[3] = {&target->x, &target->y, &target->z};
      for (int k = 0; k < 3; ++k) {
        // A comma is required before the second and third coordinate only, so the tokens of a
        // point run number, comma, number, comma, number.
        if (k > 0 && CFG_GetToken(buffer) != CFG_TOKEN_COMMA) return 83;
        if (CFG_GetToken(buffer) != CFG_TOKEN_NUMBER) return 83;
        *c[k] = Value(buffer);
      }
    } else {
      if (CFG_GetToken(buffer) != CFG_TOKEN_NUMBER) return 83;
      read[valueWord] = Value(buffer);
      given[valueWord] = true;
    }
  }
  // The loop also ends on an end-of-file token, so the scanner's error state is checked before any
  // value goes into holding.
  if (CFG_ScanFailed()) return 83;
  // The values of this file replace those kept from the last one read.
  for (int i = 0; i < 17; ++i)
    if (given[i]) g.holding[i] = read[i];
  // A keyword the file leaves out takes the value of the last file that gave it, or 0 if none has
  // since the state was created or cleared.
  const double* h = g.holding;
  // The template.
  ShowAngleGroup("GB_Always.GB_TorsoAngle", h[kTorso], false);
  ShowAngleGroup("GB_Always.GB_FootAngle", h[kFoot], false);
  ShowAngleGroup("GB_Direct.GB_KneeAngle", h[kKnee], false);
  ShowAngleGroup("GB_Direct.GB_HipAngle", h[kHip], false);
  ShowPoint(Obj(kTemplWin, "GB_Always.GB_HPoint"), g.templ.hpoint);
  // In indirect mode KV_SAETemplModified would recompute hip and knee from the heel, but here the
  // angles of the file are to be used as given. They are assigned after this call, so they stand
  // whatever the mode switch does to templ.
  SetInputMode(true);
  g.templ.torso = h[kTorso];
  g.templ.foot = h[kFoot];
  g.templ.knee = h[kKnee];
  g.templ.hip = h[kHip];
  // The design.
  g.design.h30 = h[kH30];
  g.design.l40 = h[kL40];
  SetText(Obj(kDesignWin, "GB_SAEExtent.ET_H30"), Fixed(h[kH30], 1));
  SetText(Obj(kDesignWin, "GB_SAEExtent.ET_L40"), Fixed(h[kL40], 1));
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_AHP"), g.design.ahp);
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_BOF"), g.design.bof);
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_SGRP"), g.design.sgrp);
  // The switches.
  Switches& s = g.sw;
  s.eye = ToInt(h[kEye]);
  s.pivot = ToInt(h[kPivot]);
  s.eyePoints = ToInt(h[kEyePts]);
  s.headroom = ToInt(h[kHead]);
  s.atr = ToInt(h[kRef]);
  s.allCurves = ToInt(h[kSeat]);
  s.travelItem = ToInt(h[kTravel]);
  s.eyeItem = ToInt(h[kEyePct]);
  s.headroomItem = ToInt(h[kHeadPct]);
  const int ratio = ToInt(h[kRatio]);
  // Both 0 and 1 select item 1, 2 to 4 are kept, and anything else becomes 0, the value for no
  // item. A stored 3 gives item 3, a stored 7 gives 0.
  s.ratioItem = ratio == 0 || ratio == 1 ? 1 : (ratio >= 2 && ratio <= 4 ? ratio : 0);
  s.side = ToInt(h[kSide]) == -1 ? -1 : 1;
  ApplySwitches();
  if (s.eye) {
    Sensitive(Obj(kJ941Win, "GB_SAEDetailsEye.MT_EyePercentil"), true);
    Sensitive(Obj(kJ941Win, "GB_Misc.MT_SeatTrackTravel"), true);
    Sensitive(Obj(kJ941Win, "GB_Misc.MT_LeftRightDrive"), true);
    std::printf("Sensitive Eyeellipse Percentil = %d\n", 1);
  }
  if (s.headroom) {
    Sensitive(Obj(kJ941Win, "GB_SAEDetailsHeadroom.MT_HeadroomPercentil"), true);
    Sensitive(Obj(kJ941Win, "GB_Misc.MT_SeatTrackTravel"), true);
    Sensitive(Obj(kJ941Win, "GB_Misc.MT_LeftRightDrive"), true);
  }
  // Geometry is moved only when a template is present. Otherwise the values just read wait in
  // templ until one is created.
  if (IsTemplAlreadyLoaded() || TemplateExists()) {
    EnsureLoaded();
    KV_SAETemplModified(0);
  }
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  return 0;
}

// Used directly and as the callback of the open dialog. A file that cannot be opened returns 13;
// after a successful open the scanner is closed whatever the reader returned.
int KV_SAETemplOpenFile(const char* path) {
  if (!path || CFG_OpenFile(path) != 0)
    return MessageText(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 13, path ? path : "");
  const int rc = SAETemplReadFile(path);
  if (rc != 0) Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, rc);
  CFG_CloseFile();
  if (IsTemplAlreadyLoaded()) KV_SAETemplModified(0);
  return rc;
}

int KV_SAETemplSave(void) {
  State& g = G();
  // Save and Open share this directory buffer in the state. Only an empty one is filled with the
  // user's profile directory. The return value is 0 in any case; the outcome of the write goes to
  // the callback.
  if (!g.directory[0]) KV_UserProfileDir(g.directory, sizeof g.directory);
  const std::string title = Isa("TX_KV_Save"), prompt = Isa("TX_KV_SaveSAETemplate");
  KV_FileSelect(title.c_str(), prompt.c_str(), 0, 0, SAETemplWriteFile, g.directory,
                sizeof g.directory, nullptr);
  return 0;
}

int KV_SAETemplOpen(void) {
  State& g = G();
  if (!g.directory[0]) KV_UserProfileDir(g.directory, sizeof g.directory);
  const std::string title = Isa("TX_KV_Open"), prompt = Isa("TX_KV_LoadSAETemplate");
  KV_FileSelect(title.c_str(), prompt.c_str(), 0, 0, KV_SAETemplOpenFile, g.directory,
                sizeof g.directory, nullptr);
  return 0;
}

}  // extern "C"
