// Clipping distances of the workspace groups; see clipplane.h.
#include "app/core/clipplane.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/cfg_scanner.h"

namespace {

// Keeps the front and back clipping distances of four workspace groups and applies them to the
// open views. A value from an option field, a setter or the options file passes through FrontRule
// or BackRule, which round and bound it and mark the set as changed. ShowAndPush then writes the
// result into the option fields and, if marked, walks the workspaces to move their planes.
// Functions that use the sets call Setup first, because the table starts with zeros. The public
// getters and setters reach the first set alone, under id 1.
constexpr double kMinFront = 10;
constexpr double kMaxBack = 100000;
constexpr double kDefaultProjectDistance = 7500;
// The result of a rule that had to alter the value; KV_ClipPlaneModified also uses it as the
// message number for text that is not a number.
constexpr int kCorrected = 508;
constexpr int kNoSet = 903;
constexpr const char* kOptionsWindow = "W_KV_Options";

// Distances are measured from the projection centre, so a larger value lies further away.
// FrontRule and BackRule keep front below back.
struct ClipPlaneSet {
  double projectDistance;
  double minFront;
  double front;
  double back;
  double maxBack;
  // Dialog paths (null: the set has no field or text).
  const char* frontField;
  const char* backField;
  const char* frontLimit;
  const char* backLimit;
  const char* frontPlaneText;
  const char* frontLimitText;
  const char* backPlaneText;
  const char* backLimitText;
  // Set when a rule moves a plane and cleared by Push; while it is 0, ShowAndPush leaves the
  // workspaces alone.
  int changed;
  int id;
  // Limits how many entries of kinds count: {1, 2, 0} with a count of 2 covers kinds 1 and 2, and
  // the trailing 0 is not a match for kind 0.
  int kindCount;
  int kinds[3];
};

// Wsp3D relies on the 3D set being first. The others have null paths, so ShowSet writes nothing
// for them.
ClipPlaneSet g_sets[4] = {
    {0,
     0,
     0,
     0,
     0,
     "W_KV_Options.GB_OptMisc.GB_Wsp3DFrontClip.ET_Value",
     "W_KV_Options.GB_OptMisc.GB_Wsp3DBackClip.ET_Value",
     "W_KV_Options.GB_OptMisc.GB_Wsp3DFrontClip.ST_Limit",
     "W_KV_Options.GB_OptMisc.GB_Wsp3DBackClip.ST_Limit",
     "TX_KV_FrontClipPlane",
     "TX_KV_FrontClipLimit",
     "TX_KV_BackClipPlane",
     "TX_KV_BackClipLimit",
     0,
     1,
     1,
     {0, 0, 0}},
    {0,
     0,
     0,
     0,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     0,
     0,
     1,
     {3, 0, 0}},
    {0,
     0,
     0,
     0,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     0,
     0,
     2,
     {1, 2, 0}},
    {0,
     0,
     0,
     0,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     0,
     0,
     1,
     {4, 0, 0}},
};
ClipPlaneSet& Wsp3D() { return g_sets[0]; }

KV_ClipPlaneWalkFn g_walk = nullptr;

// Halves round up for positive input: 12.34 gives 123.9, cut to 123, so 12.3; 12.36 gives 12.4.
double RoundTenth(double x) { return std::trunc(x * 10 + 0.5) / 10; }

// The front rule; comparisons are written so that NaN falls to the bound.
int FrontRule(ClipPlaneSet& s, double x) {
  // With back at 15000, an input of 20000 becomes 14999.9 and returns kCorrected. An input of
  // 25.04 becomes 25 and returns 0, because the comparison at the end is with the rounded value:
  // rounding alone is no correction.
  const double a = RoundTenth(x);
  double b = a >= kMinFront ? a : kMinFront;
  if (!(b >= s.minFront)) b = s.minFront;
  if (!(b < s.back)) b = s.back - 0.1;
  if (b != s.front) s.changed = 1;
  s.front = b;
  return b != a ? kCorrected : 0;
}

int BackRule(ClipPlaneSet& s, double x) {
  const double a = RoundTenth(x);
  // Mirrors the front rule: with front at 10, an input of 5 becomes 10.1, and NaN becomes the
  // upper bound.
  double b = a <= kMaxBack ? a : kMaxBack;
  if (!(b <= s.maxBack)) b = s.maxBack;
  if (!(b > s.front)) b = s.front + 0.1;
  if (b != s.back) s.changed = 1;
  s.back = b;
  return b != a ? kCorrected : 0;
}

// Unlike the plane rules, this neither rounds nor marks the set as changed, so a new project
// distance alone moves no planes.
int ClampProjectDistance(ClipPlaneSet& s, double d) {
  double c = d;
  if (!(c >= kMinFront)) c = kMinFront;
  if (c > kMaxBack) c = kMaxBack;
  s.projectDistance = c;
  return c != d ? kCorrected : 0;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  // The bounds must be in place before the rules run, since each rule limits its plane by the
  // other one: with back still 0, a front of 10 would end as -0.1.
  for (ClipPlaneSet& s : g_sets) {
    s.projectDistance = kMinFront;
    s.minFront = kMinFront;
    s.front = kMinFront;
    s.back = kMaxBack;
    s.maxBack = kMaxBack;
  }
  ClipPlaneSet& s = Wsp3D();
  ClampProjectDistance(s, kDefaultProjectDistance);
  FrontRule(s, kMinFront);
  BackRule(s, 15000);
  // The rules mark only a real difference, and the other sets have not been through them, so all
  // are marked here for the first push.
  for (ClipPlaneSet& each : g_sets) each.changed = 1;
}

std::string OneDecimal(double value) {
  char text[64];
  StrFromDoubleDP(text, sizeof text, value, 1);
  return text;
}

// Writes `text` into the attribute when it differs.
void WriteIfDiffers(DM_ID object, DM_Attribute attr, const std::string& text) {
  if (!object) return;
  const char* now = BdmGetStringEx(object, attr, 0, 0);
  // A null reading counts as different and the text is written.
  if (now && text == now) return;
  BdmSetString(object, attr, 0, text.c_str());
}

std::string LimitText(const char* planeName, const char* limitName, double limit) {
  std::string text;
  // Either text may be missing; the remaining parts are still joined and filled in.
  if (const char* plane = KV_GetStringFromISA(planeName)) text = plane;
  text += "  ";
  if (const char* lim = KV_GetStringFromISA(limitName)) text += lim;
  std::string value = OneDecimal(limit);
  char buffer[512];
  // The parameter is replaced in place, so the text needs a writable buffer; it is cut at 511
  // characters.
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  int size = static_cast<int>(sizeof buffer);
  MsgReplaceParameter(buffer, &size, MSG_PAR_STRING, value.c_str(), MSG_PAR_END);
  return buffer;
}

void ShowSet(const ClipPlaneSet& s) {
  if (s.frontField) WriteIfDiffers(KV_FindObject(s.frontField), DMA_content, OneDecimal(s.front));
  if (s.backField) WriteIfDiffers(KV_FindObject(s.backField), DMA_content, OneDecimal(s.back));
  if (s.frontLimit)
    WriteIfDiffers(KV_FindObject(s.frontLimit), DMA_text,
                   LimitText(s.frontPlaneText, s.frontLimitText, s.minFront));
  if (s.backLimit)
    WriteIfDiffers(KV_FindObject(s.backLimit), DMA_text,
                   LimitText(s.backPlaneText, s.backLimitText, s.maxBack));
}

int VisitWorkspace(const tKvClipWorkspace* w, void* arg) {
  const ClipPlaneSet& s = *static_cast<const ClipPlaneSet*>(arg);
  if (!w) return 0;
  bool ours = false;
  for (int k = 0; k < s.kindCount; ++k) ours = ours || s.kinds[k] == w->kind;
  // Workspaces of other groups, or without an existing workstation, are skipped with 0.
  if (!ours || !KDS_Workst_Exist(w->workst)) return 0;
  float planes[3];
  float centre[3];
  int32_t type = 0;
  if (KDS_View_InqPlanes(w->view, planes) != 0 ||
      KDS_View_InqProjCenter(w->view, &type, centre) != 0)
    return 23;
  // A projection centre off the view axis: the planes cannot be placed.
  if (std::fabs(centre[0]) >= 0.01f || std::fabs(centre[1]) >= 0.01f) return 1;
  // Distances become positions on the view axis: with the centre at 7500, a front of 10 gives 7490
  // and a back of 15000 gives -7500.
  const float front = static_cast<float>(centre[2] - s.front);
  const float back = static_cast<float>(centre[2] - s.back);
  // Nothing moved, so the view is not set and redrawn again.
  if (planes[2] == front && planes[1] == back) return 0;
  // The view plane is held between back and front: with the planes above, 0 stays 0 and 8000
  // becomes 7490.
  float viewPlane = planes[0] < front ? planes[0] : front;
  if (viewPlane < back) viewPlane = back;
  const float next[3] = {viewPlane, back, front};
  if (KDS_View_NewPlanes(w->view, next) != 0) return 23;
  KDS_Workst_View(w->workst, w->view);
  KDS_Workst_Update(w->workst);
  return 0;
}

void Push(ClipPlaneSet& s) {
  if (g_walk) g_walk(VisitWorkspace, &s);
  s.changed = 0;
}

void ShowAndPush(ClipPlaneSet& s) {
  // Shown even when nothing changed, so that a field holding 25.04 or a rejected text goes back to
  // the stored value.
  ShowSet(s);
  if (s.changed) Push(s);
}

int Get(int setId, double* out, double ClipPlaneSet::*field) {
  Setup();
  // The id is checked before the pointer, so an unknown id gives kNoSet even with a null out.
  if (setId != 1) return kNoSet;
  if (!out) return 3;
  *out = Wsp3D().*field;
  return 0;
}

void ErrorBox(long number, const char* entered) {
  int answer = 0;
  if (entered)
    KV_Message(kOptionsWindow, KV_SEV_ERROR, KV_MB_OK, number, &answer, MSG_PAR_STRING, entered,
               MSG_PAR_END);
  else
    KV_Message(kOptionsWindow, KV_SEV_ERROR, KV_MB_OK, number, &answer, MSG_PAR_END);
}

// Reads a number after "=" in a section; false when the pattern breaks.
bool ReadAssignment(double* value) {
  char token[CFG_TOKEN_BUFFER_SIZE];
  if (CFG_GetToken(token) != CFG_TOKEN_EQUALS) return false;
  if (CFG_GetToken(token) != CFG_TOKEN_NUMBER) return false;
  // For a number token the scanner puts the binary double into the buffer, not its digits; copying
  // the bytes avoids reading a char array through a double pointer.
  std::memcpy(value, token, sizeof *value);
  return true;
}

// Passes over a word of another setting with its "= value", when one
// follows; the next token is left in `token` and its kind returned.
int SkipWord(char* token) {
  int kind = CFG_GetToken(token);
  // A word without "=" has already brought in the token that follows, which the caller handles
  // next.
  if (kind != CFG_TOKEN_EQUALS) return kind;
  kind = CFG_GetToken(token);
  // After a value one more token is read, so both ways out leave the caller on an unread setting.
  // Anything else after "=" gives -1, which ends the caller's loop as an error.
  if (kind == CFG_TOKEN_NUMBER || kind == CFG_TOKEN_STRING || kind == CFG_TOKEN_WORD)
    kind = CFG_GetToken(token);
  else
    kind = -1;
  return kind;
}

}  // namespace

extern "C" {

// Installing a walk pushes nothing, and Push clears the mark even without one, so the walk has to
// be set before KV_ClipPlaneInit for the first push to reach the workspaces.
void KV_ClipPlaneSetWorkspaceWalk(KV_ClipPlaneWalkFn walk) { g_walk = walk; }

int KV_ClipPlaneInit(void) {
  Setup();
  for (ClipPlaneSet& s : g_sets) ShowSet(s);
  for (ClipPlaneSet& s : g_sets)
    if (s.changed) Push(s);
  return 0;
}

int KV_ClipPlaneModified(DM_ID object) {
  Setup();
  if (!object) return 0;
  for (ClipPlaneSet& s : g_sets) {
    // The object is matched by looking up the paths of each set; an object that is no clipping
    // field falls through to the final 0.
    const bool front = s.frontField && KV_FindObject(s.frontField) == object;
    const bool back = !front && s.backField && KV_FindObject(s.backField) == object;
    if (!front && !back) continue;
    const char* read = BdmGetString(object, DMA_content, 0);
    if (!read) return 8;
    const std::string entered = read;
    double value = 0;
    // Text that is not a number leaves the stored planes alone, and ShowAndPush below puts the old
    // value back into the field.
    if (StrToDouble(entered.c_str(), &value) != 0) {
      ErrorBox(kCorrected, nullptr);
    } else {
      const int r = front ? FrontRule(s, value) : BackRule(s, value);
      if (r == kCorrected)
        ErrorBox(452, entered.c_str());
      else if (r != 0)
        ErrorBox(front ? 450 : 451, nullptr);
    }
    ShowAndPush(s);
    return 0;
  }
  return 0;
}

int KV_ClipPlaneGetProjectDistance(int setId, double* distance) {
  return Get(setId, distance, &ClipPlaneSet::projectDistance);
}
int KV_ClipPlaneGetFrontPlane(int setId, double* distance) {
  return Get(setId, distance, &ClipPlaneSet::front);
}
int KV_ClipPlaneGetBackPlane(int setId, double* distance) {
  return Get(setId, distance, &ClipPlaneSet::back);
}
int KV_ClipPlaneGetMinFrontPlane(int setId, double* distance) {
  return Get(setId, distance, &ClipPlaneSet::minFront);
}
int KV_ClipPlaneGetMaxBackPlane(int setId, double* distance) {
  return Get(setId, distance, &ClipPlaneSet::maxBack);
}

// Gives positions for a view whose centre lies at the project distance: the defaults 7500, 10 and
// 15000 give 7490 and -7500, by the same formula as in VisitWorkspace.
int KV_ClipPlaneGetKDSPlanes(int setId, float* front, float* back) {
  Setup();
  if (setId != 1) return kNoSet;
  if (!front || !back) return 3;
  const ClipPlaneSet& s = Wsp3D();
  *front = static_cast<float>(s.projectDistance - s.front);
  *back = static_cast<float>(s.projectDistance - s.back);
  return 0;
}

int KV_ClipPlaneGetWsp3DDefaultProjectDistance(double* distance) {
  if (!distance) return 3;
  *distance = kDefaultProjectDistance;
  return 0;
}

int KV_ClipPlaneSetWsp3DProjectDistance(double distance) {
  Setup();
  return ClampProjectDistance(Wsp3D(), distance);
}

int KV_ClipPlaneSetWsp3DFrontPlane(double distance) {
  Setup();
  // The rule's result is dropped: a bounded value still returns 0, and the caller learns the value
  // in force from KV_ClipPlaneGetFrontPlane.
  FrontRule(Wsp3D(), distance);
  ShowAndPush(Wsp3D());
  return 0;
}

int KV_ClipPlaneSetWsp3DBackPlane(double distance) {
  Setup();
  BackRule(Wsp3D(), distance);
  ShowAndPush(Wsp3D());
  return 0;
}

int KV_ClipPlaneSetWsp3DPlanes(double front, double back) {
  Setup();
  FrontRule(Wsp3D(), front);
  BackRule(Wsp3D(), back);
  // Both planes are shown and pushed once, so the views do not pass through a state with only one
  // of them moved.
  ShowAndPush(Wsp3D());
  return 0;
}

int KV_ClipPlaneWriteOptions(std::FILE* file) {
  Setup();
  if (!file) return 3;
  // The names must match those compared in KV_ClipPlaneReadOptions. The ENDSECTION word that the
  // reader needs is not written here, so it is up to the caller.
  std::fprintf(file, "WSP3D_FRONT = %f\n", Wsp3D().front);
  std::fprintf(file, "WSP3D_BACK = %f\n", Wsp3D().back);
  return 0;
}

int KV_ClipPlaneReadOptions(int /*early*/) {
  Setup();
  // The whole set is copied, with its changed mark, so that a section that breaks off can be
  // undone completely.
  const ClipPlaneSet saved = Wsp3D();
  char token[CFG_TOKEN_BUFFER_SIZE];
  int kind = CFG_GetToken(token);
  for (;;) {
    if (kind != CFG_TOKEN_WORD) break;
    if (std::strcmp(token, "ENDSECTION") == 0) {
      // Display and workspaces are touched only once the section is complete; a broken one leaves
      // no trace in them.
      ShowAndPush(Wsp3D());
      return 0;
    }
    const bool front = std::strcmp(token, "WSP3D_FRONT") == 0;
    const bool back = std::strcmp(token, "WSP3D_BACK") == 0;
    if (!front && !back) {
      // SkipWord has already read the next token, so the loop goes on without fetching another.
      kind = SkipWord(token);
      continue;
    }
    double value = 0;
    if (!ReadAssignment(&value)) break;
    if (front)
      FrontRule(Wsp3D(), value);
    else
      BackRule(Wsp3D(), value);
    kind = CFG_GetToken(token);
  }
  // Reached on a token that is not a word or a malformed assignment; planes accepted earlier in
  // the section are taken back too.
  Wsp3D() = saved;
  return 2;
}

}  // extern "C"
