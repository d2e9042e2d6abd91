/*
 * Keeps the joint angle limits of the active manikin in step between the kernel, a list in memory,
 * the W_KV_MoveJoint window, range files and a configuration section. One State object behind S()
 * holds the list, the joint being edited and the window settings. An edited limit is checked, sent
 * to the kernel, optionally mirrored to the symmetrical joint, and then read back into list and
 * window. Files and sections share one parser and one formatter, and parsed records replace the
 * list only after a successful parse. A loaded file is applied to the kernel at once, a section
 * only when KV_MotionRangeSetUserDefined is called.
 */
#include "app/posture/motionranges.h"

#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/optsections.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_scanner.h"
#include "misc/tools/lumbar_symmetry.h"
#include "misc/tools/write_beside.h"

namespace {

constexpr const char* kWindow = "W_KV_MoveJoint";
// Bound in both directions for an accepted limit, and also the range to which joints are opened
// while a posture data set is loaded.
constexpr double kLimit = 180.0;
// Passed to KVS_SetFlexibilityPercentile in place of a percentile, after the limits of the wanted
// percentile have been read.
constexpr long kFlexFree = -2;

struct State {
  std::vector<JointRange> list;
  // Tells a list that has been filled, even with no records, from one never filled;
  // KV_MotionRangeSetUserDefined refuses to run and the section writer first asks the kernel while
  // it is false.
  bool exists = false;
  bool hasCurrent = false;
  JointRange current;
  JointRange displayed;
  int status = 0;
  int keepSymmetrical = 0;
  // Set only around the load hook in KV_AdjustJointsRangesToPostureDataSet, so a call arriving
  // from inside that load can be recognised.
  bool adjusting = false;  // re-entry flag of the posture data set load
  char directory[256] = "";
  tMotionRangesHooks hooks;
};
State& S() {
  static State s;
  return s;
}

// Objects are looked up by path on each call, so no id is kept that could outlive the window. The
// setters below skip a null id, which lets the range logic run when an object is not found.
DM_ID Obj(const std::string& sub) {
  return KV_FindObject((std::string(kWindow) + "." + sub).c_str());
}

const char kAxis[3] = {'X', 'Y', 'Z'};
// Builds the path below the window for axis k: "ET_Min" with k = 1 gives "GB_Box.Y_Box.ET_MinY". k
// must be 0 to 2, as it indexes kAxis unchecked.
std::string Sub(const char* kind, int k) {
  return std::string("GB_Box.") + kAxis[k] + "_Box." + kind + kAxis[k];
}

std::string OneDecimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

void SetEntry(DM_ID entry, const std::string& text) {
  if (entry) KV_SetStringNoRule(entry, DMA_content, 0, text.c_str());
}
void SetSensitive(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_sensitive, 0, on ? 1 : 0);
}

// Takes ownership of a name handed out by the kernel: copies it and frees the original. Null gives
// an empty string, so it can also be called after a failed lookup to release whatever was
// returned.
std::string TakeName(char* name) {
  std::string out = name ? name : "";
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK ? id : 0;
}

void Clear(JointRange* r) { *r = JointRange(); }

// Fills the record from the kernel: by its generic name when it has one,
// else by its identifier.
int FillRangeFromKernel(long manikin, JointRange* r) {
  if (manikin == 0 && KVS_GetActiveManikin(&manikin) != KVSERR_OK) return 1;
  if (!r->generic.empty()) {
    long joint = 0, start = 0;
    if (KVS_IsJoint(manikin, r->generic.c_str(), &joint) != KVSERR_OK) {
      r->valid = 0;
      return 1;
    }
    if (!joint) {
      r->valid = 0;
      return 0;
    }
    if (KVS_IsModelStart(manikin, r->generic.c_str(), &start) != KVSERR_OK || start) {
      r->valid = 0;
      return start ? 0 : 1;
    }
    if (KVS_MapName2Id(manikin, MPM_JOINT, r->generic.c_str(), &r->id) != KVSERR_OK) {
      r->valid = 0;
      return 1;
    }
  } else if (r->id == -1) {
    r->valid = 0;
    return 1;
  }
  // Both names are dropped only now that the id is known; from here on the record is rebuilt from
  // the id, so the spelling ends up as the kernel's own.
  r->generic.clear();
  r->individual.clear();
  char* generic = nullptr;
  char* individual = nullptr;
  if (KVS_GetJointAngleLimits(manikin, r->id, &r->limits) != KVSERR_OK ||
      KVS_MapId2Name(manikin, MPM_JOINT, r->id, OF_GENERIC, &generic) != KVSERR_OK) {
    TakeName(generic);
    r->valid = 0;
    return 1;
  }
  r->generic = TakeName(generic);
  if (KVS_MapId2Name(manikin, MPM_JOINT, r->id, OF_INDIVIDUAL, &individual) != KVSERR_OK) {
    TakeName(individual);
    r->valid = 0;
    return 1;
  }
  r->individual = TakeName(individual);
  r->valid = 1;
  return 0;
}

// Empties the list before asking the kernel and stops at the first joint that fails, so after a
// return of 1 the list may be empty or partial. A caller that must keep its old list on failure
// reads into a local vector, as KV_MotionRangesSaveFile does.
int ReadRangeListFromKernel(std::vector<JointRange>* list) {
  list->clear();
  const long manikin = ActiveManikin();
  tListObject joints{};
  if (!manikin || KVS_GetJointAngleList(manikin, &joints.joints) != KVSERR_OK) return 1;
  int rc = 0;
  for (long i = 0; i < joints.joints.count && rc == 0; ++i) {
    JointRange r;
    r.id = joints.joints.ids[i];
    if (FillRangeFromKernel(manikin, &r) != 0)
      rc = 1;
    else
      list->push_back(r);
  }
  DestroyListObjectCont(&joints, LT_JOINTS);
  return rc;
}

// Resolves the joint by generic name each time, because records from a file carry id -1. *changed
// is only ever raised, never cleared, so one flag can collect the result over many joints; the
// caller has to start it at false.
int SetRangeInKernel(long manikin, JointRange* r, bool update, bool* changed) {
  if (!r->valid) return 1;
  if (r->generic.empty()) {
    r->id = -1;
    return 261;
  }
  if (KVS_MapName2Id(manikin, MPM_JOINT, r->generic.c_str(), &r->id) != KVSERR_OK) return 261;
  for (int k = 0; k < 3; ++k) {
    // Axes the joint does not have are passed over; their limits in the record mean nothing to the
    // kernel.
    if (!r->limits.dofExists[k]) continue;
    long outside = 0;
    if (KVS_SetJointAngleLimits(manikin, r->id, DOF_X + k, r->limits.dofLimits[k][0],
                                r->limits.dofLimits[k][1], &outside) != KVSERR_OK)
      return 1;
    if (outside) *changed = true;
  }
  if (update) KV_UpdateAnalysis(8192);
  return 0;
}

int ApplyRangeList(std::vector<JointRange>* list, bool* changed) {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  // The result for a single joint is not looked at, so a name this manikin does not know leaves
  // the remaining records to be applied. The analysis update is held back and done once for the
  // whole list.
  for (JointRange& r : *list) SetRangeInKernel(manikin, &r, false, changed);
  if (*changed) KV_UpdateAnalysis(8192);
  return 0;
}

// Replaces the entry with the same generic name; when there is none, the whole list is read again
// from the kernel, which by then already has the new limits.
void StoreRangeInList(const JointRange& r) {
  for (JointRange& e : S().list) {
    if (e.generic == r.generic) {
      e = r;
      return;
    }
  }
  ReadRangeListFromKernel(&S().list);
}

// Callers run this only when the kernel reported a nonzero "outside" while limits were being set;
// it brings the displayed manikin, the arcs, the analysis and the open workspaces up to date.
void RefreshAfterRangeChange() {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(ActiveManikin()), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  if (S().hooks.redrawArcs) S().hooks.redrawArcs();
  KV_UpdateAnalysis(1);
  UpdateExistingWorkspaces(442);
}

// Checks the limits: every one within [-180, 180] (348), lower not above
// upper (349; lenient: swapped).
int CheckJointRange(JointRange* r, bool strict) {
  for (int k = 0; k < 3; ++k) {
    double* l = r->limits.dofLimits[k];
    if (std::fabs(l[0]) > kLimit || std::fabs(l[1]) > kLimit) return 348;
  }
  for (int k = 0; k < 3; ++k) {
    double* l = r->limits.dofLimits[k];
    if (l[0] > l[1]) {
      if (strict) return 349;
      std::swap(l[0], l[1]);
    }
  }
  return 0;
}

// A null or invalid record blanks and disables the limit fields and also blanks the angle fields.
// With a valid record the angle fields are left alone, and only axes the joint has become
// editable.
int ShowJointRange(const JointRange* r, bool reselect) {
  const bool shown = r && r->valid;
  for (int k = 0; k < 3; ++k) {
    const bool present = shown && r->limits.dofExists[k];
    DM_ID lower = Obj(Sub("ET_Min", k)), upper = Obj(Sub("ET_Max", k));
    if (!shown) SetEntry(Obj(Sub("ET_Angle", k)), "");
    SetEntry(lower, present ? OneDecimal(r->limits.dofLimits[k][0]) : "");
    SetEntry(upper, present ? OneDecimal(r->limits.dofLimits[k][1]) : "");
    SetSensitive(lower, present);
    SetSensitive(upper, present);
    SetSensitive(Obj(std::string("GB_MinMaxCopyBtn.PB_JointCopyMin") + kAxis[k]), present);
    SetSensitive(Obj(std::string("GB_MinMaxCopyBtn.PB_JointCopyMax") + kAxis[k]), present);
  }
  if (shown) {
    S().displayed = *r;
    if (reselect && S().hooks.reselect) S().hooks.reselect(r->generic.c_str());
  }
  return 0;
}

// Copies the limits of a joint to its counterpart, with the sign turned on the axes that
// SYM_GetSymmetricalInfo flags. Returns 3 when the joint has no counterpart.
int ApplySymmetricalRange(const JointRange& source) {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  const char* other = SYM_FindSymmetricalJoint(manikin, source.generic.c_str());
  if (!other) return 3;
  JointRange mirror;
  mirror.generic = other;
  // The kernel supplies id and names of the counterpart; its limits are overwritten axis by axis
  // below.
  if (FillRangeFromKernel(manikin, &mirror) != 0 || !mirror.valid) return 1;
  int flags[3] = {0, 0, 0};
  if (SYM_GetSymmetricalInfo(manikin, source.generic.c_str(), flags) != 0) return 1;
  for (int k = 0; k < 3; ++k) {
    const double* l = source.limits.dofLimits[k];
    if (source.limits.dofExists[k]) {
      mirror.limits.dofExists[k] = 1;
      mirror.limits.dofLimits[k][0] = flags[k] ? -l[0] : l[0];
      // Negating keeps the slots, so the order is reversed: a source of -20 to 45 becomes 20, -45
      // here, and the lenient check below swaps it to -45 to 20.
      mirror.limits.dofLimits[k][1] = flags[k] ? -l[1] : l[1];
    } else {
      mirror.limits.dofExists[k] = 0;
      mirror.limits.dofLimits[k][0] = mirror.limits.dofLimits[k][1] = 0;
    }
  }
  if (int rc = CheckJointRange(&mirror, false)) return rc;
  // Has to follow the check, since before the swap a negated pair has its upper value below its
  // lower one and would count as not movable.
  for (int k = 0; k < 3; ++k)
    mirror.limits.dofMovable[k] =
        mirror.limits.dofExists[k] && mirror.limits.dofLimits[k][1] > mirror.limits.dofLimits[k][0];
  mirror.valid = 1;
  bool changed = false;
  if (int rc = SetRangeInKernel(manikin, &mirror, true, &changed)) return rc;
  StoreRangeInList(mirror);
  if (changed) RefreshAfterRangeChange();
  return 0;
}

// ---- the token reader of the file and the section ----------------------------

struct Tokens {
  char value[CFG_TOKEN_BUFFER_SIZE];
  int kind = CFG_TOKEN_EOF;
  int next() { return kind = CFG_GetToken(value); }
  // For a number token the buffer holds the bytes of a double, not text; memcpy reads them without
  // an alignment demand on the char array. Meaningful only while kind is CFG_TOKEN_NUMBER.
  double number() const {
    double d = 0;
    std::memcpy(&d, value, sizeof d);
    return d;
  }
  bool word(const char* w) const { return kind == CFG_TOKEN_WORD && strcasecmp(value, w) == 0; }
};

// The finiteness test also turns away NaN and infinity, which strtod accepts as text.
bool InRange(double v) { return std::isfinite(v) && v >= -kLimit && v <= kLimit; }

void Write(std::string* out, const char* format, double a, double b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  *out += text;
}

}  // namespace

void KV_MotionRangesSetHooks(const tMotionRangesHooks& hooks) { S().hooks = hooks; }
const std::vector<JointRange>& KV_MotionRangesList() { return S().list; }
bool KV_MotionRangesListExists() { return S().exists; }
// Hooks are wired in from outside and survive the reset; everything else returns to its initial
// value.
void KV_MotionRangesReset() {
  tMotionRangesHooks hooks = S().hooks;
  S() = State();
  S().hooks = hooks;
}
void KV_MotionRangesSetKeepSymmetrical(int on) { S().keepSymmetrical = on ? 1 : 0; }
// The pointer leads into the shared state, so its content changes with the next selection or edit;
// null when no joint is selected.
JointRange* KV_MotionRangesCurrent() { return S().hasCurrent ? &S().current : nullptr; }

// A null or empty name clears the selection and the window and counts as success. Otherwise the
// name is tried as given and then in upper case, so "gspl" finds "GSPL". An unknown name drops the
// selection and returns 261.
int KV_MotionRangesSetCurrent(const char* name, int reselect) {
  State& s = S();
  if (!name || !*name) {
    s.hasCurrent = false;
    Clear(&s.current);
    Clear(&s.displayed);
    ShowJointRange(nullptr, false);
    return 0;
  }
  JointRange r;
  r.generic = name;
  int rc = FillRangeFromKernel(0, &r);
  if (rc == 0 && !r.valid) {
    // A lower-case name of a joint.
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for negative char values,
    // as accented letters can be.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    r = JointRange();
    r.generic = upper;
    rc = FillRangeFromKernel(0, &r);
  }
  if (rc != 0 || !r.valid) {
    s.hasCurrent = false;
    Clear(&s.current);
    return rc ? rc : 261;
  }
  s.current = r;
  s.hasCurrent = true;
  return ShowJointRange(&s.current, reselect != 0);
}

// Reads records up to the word EOF or ENDSECTION, with an optional MotionRangesName = "..." in
// front. Records are appended as they are read, so after an 83 the list may hold some of them;
// both callers pass a fresh vector and adopt it only on 0. No records before ENDSECTION gives 913,
// before EOF it gives 0.
int KV_MotionRangesParseRecords(std::vector<JointRange>* list, int correction) {
  if (!list) return 3;
  Tokens t;
  if (t.next() != CFG_TOKEN_WORD) return 83;
  if (t.word("MotionRangesName")) {
    if (t.next() != CFG_TOKEN_EQUALS || t.next() != CFG_TOKEN_STRING || t.next() != CFG_TOKEN_WORD)
      return 83;
  }
  int read = 0;
  while (!t.word("EOF") && !t.word("ENDSECTION")) {
    JointRange r;
    r.generic = t.value;
    if (t.next() != CFG_TOKEN_EQUALS) return 83;
    // A present axis is "lower, upper", a missing one a lone comma, with a further comma between
    // axes. A joint with only Y from -10 to 30 reads "= , , -10, 30, ,": one comma stands for X,
    // one separates, then come the two numbers, a separator and the comma for Z.
    for (int k = 0; k < 3; ++k) {
      if (t.next() == CFG_TOKEN_NUMBER) {
        const double lower = t.number();
        if (!InRange(lower) || t.next() != CFG_TOKEN_COMMA || t.next() != CFG_TOKEN_NUMBER)
          return 83;
        const double upper = t.number();
        if (!InRange(upper)) return 83;
        r.limits.dofExists[k] = 1;
        r.limits.dofMovable[k] = lower != upper;
        r.limits.dofLimits[k][0] = lower;
        r.limits.dofLimits[k][1] = upper;
      }
      if (k < 2 && t.next() != CFG_TOKEN_COMMA) return 83;
    }
    r.valid = 1;
    // The file knows joints by name only; SetRangeInKernel fills in the id when the record is
    // applied.
    r.id = -1;
    // In the older formats the Z limits of these two joints are 90 higher than in the current one:
    // 60 to 120 is stored as -30 to 30.
    if (correction && r.limits.dofExists[2] &&
        (strcasecmp(r.generic.c_str(), "GSPL") == 0 ||
         strcasecmp(r.generic.c_str(), "GSPR") == 0)) {
      r.limits.dofLimits[2][0] -= 90;
      r.limits.dofLimits[2][1] -= 90;
    }
    list->push_back(r);
    ++read;
    if (t.next() != CFG_TOKEN_WORD) return 83;
  }
  if (read > 0) return 0;
  return t.word("ENDSECTION") ? 913 : 0;
}

// Counterpart of the parser and bound to its comma layout: a missing X or Y gives ", , " and a
// missing Z a single ",". Change the two together.
std::string KV_MotionRangesRecordLines(const std::vector<JointRange>& list, const char* lineEnd) {
  std::string out;
  for (const JointRange& r : list) {
    out += r.generic + " = ";
    for (int k = 0; k < 2; ++k) {
      if (r.limits.dofExists[k])
        Write(&out, "%f, %f, ", r.limits.dofLimits[k][0], r.limits.dofLimits[k][1]);
      else
        out += ", , ";
    }
    if (r.limits.dofExists[2])
      Write(&out, "%f, %f", r.limits.dofLimits[2][0], r.limits.dofLimits[2][1]);
    else
      out += ",";
    out += lineEnd;
  }
  return out;
}

// The tens digit of the code picks the side and the units digit the axis: 12 is the lower limit of
// Y, 23 the upper limit of Z. Returns 1 for other codes and 3 without a selected joint.
int KV_MotionRangesSetLimitText(int code, const char* text) {
  State& s = S();
  const int k = code % 10 - 1;
  if (!(code >= 11 && code <= 13) && !(code >= 21 && code <= 23)) return 1;
  if (!s.hasCurrent) return 3;
  const JointRange backup = s.current;
  const bool lower = code < 20;
  DM_ID entry = Obj(Sub(lower ? "ET_Min" : "ET_Max", k));
  char* end = nullptr;
  const char* start = text ? text : "";
  while (*start == ' ') ++start;
  // Blanks around the number are allowed, anything else is not: " 12.5 " passes, "12.5x" and an
  // empty text give 43, and 200 gives 348. On an error the field goes back to the stored limit and
  // the record is not touched.
  const double value = std::strtod(start, &end);
  int error = 0;
  if (!*start || end == start)
    error = 43;
  else {
    while (*end == ' ') ++end;
    if (*end)
      error = 43;
    else if (!InRange(value))
      error = 348;
  }
  if (error) {
    SetEntry(entry, OneDecimal(s.current.limits.dofLimits[k][lower ? 0 : 1]));
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, error, nullptr, MSG_PAR_END);
    return error;
  }
  SetEntry(entry, OneDecimal(value));
  s.current.limits.dofLimits[k][lower ? 0 : 1] = value;
  // Strict here, so a lower limit typed above the upper one is refused with 349 in the message and
  // the backup restored, rather than silently swapped. The caller gets 1.
  if (int rc = CheckJointRange(&s.current, true)) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    s.current = backup;
    s.displayed.valid = 0;
    ShowJointRange(&s.current, true);
    return 1;
  }
  const long manikin = ActiveManikin();
  if (!manikin) {
    s.current = backup;
    return 10;
  }
  bool changed = false;
  if (int rc = SetRangeInKernel(manikin, &s.current, true, &changed)) return rc;
  StoreRangeInList(s.current);
  if (changed) {
    RefreshAfterRangeChange();
    KV_Message(kWindow, KV_SEV_INFO, KV_MB_OK, 36, nullptr, MSG_PAR_END);
  }
  // The result is ignored, as a joint without a counterpart is an ordinary case and the edit
  // itself already stands.
  if (s.keepSymmetrical) ApplySymmetricalRange(s.current);
  // List, record and fields are taken from the kernel again, so they show the limits it actually
  // holds, including those of a mirrored joint.
  ReadRangeListFromKernel(&s.list);
  s.exists = true;
  FillRangeFromKernel(manikin, &s.current);
  ShowJointRange(&s.current, true);
  KV_MotionRangesSetStatus(1);
  return 0;
}

// Turns a flexibility percentile into explicit limits. The list is read while the percentile is in
// force, then the kernel is switched to kFlexFree and the same limits are sent back as individual
// ones. Reading after the switch would no longer be tied to the requested percentile. A
// flexibility of 0 returns 23 with no message.
int KV_MotionRangesResetToFlexibility(long flexibility) {
  const long manikin = ActiveManikin();
  if (!manikin) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  if (flexibility == 0) return 23;
  if (KVS_SetFlexibilityPercentile(manikin, flexibility) != KVSERR_OK) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "KVS_SetFlexibilityPercentile", MSG_PAR_END);
    return 23;
  }
  ReadRangeListFromKernel(&S().list);
  S().exists = true;
  if (KVS_SetFlexibilityPercentile(manikin, kFlexFree) != KVSERR_OK) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "KVS_SetFlexibilityPercentile FLEX_FREE", MSG_PAR_END);
    return 23;
  }
  bool changed = false;
  ApplyRangeList(&S().list, &changed);
  KV_MotionRangesSetStatus(0);
  KV_UpdateAnalysis(8192);
  return 0;
}

extern "C" {

int KV_MotionRangesLimitChanged(int code) {
  const int k = code % 10 - 1;
  if (k < 0 || k > 2) return 1;
  DM_ID entry = Obj(Sub(code < 20 ? "ET_Min" : "ET_Max", k));
  const char* text = entry ? BdmGetStringEx(entry, DMA_content, 0, 0) : nullptr;
  // Copied first, because KV_MotionRangesSetLimitText writes into the same entry the text was read
  // from.
  const std::string copy = text ? text : "";
  return KV_MotionRangesSetLimitText(code, copy.c_str());
}

// Statuses 0 to 3 index the texts: not modified, modified, loaded, saved. Another value is stored
// but leaves the displayed text as it is.
int KV_MotionRangesSetStatus(int status) {
  static const char* const kTexts[] = {"TX_KV_MRStatusNotModified", "TX_KV_MRStatusModified",
                                       "TX_KV_MRStatusLoaded", "TX_KV_MRStatusSaved"};
  S().status = status;
  if (status >= 0 && status <= 3)
    if (DM_ID field = Obj("ST_Status"))
      if (const char* text = KV_GetStringFromISA(kTexts[status]))
        BdmSetString(field, DMA_text, 0, text);
  return 0;
}

int KV_MotionRangesGetStatus() { return S().status; }

int KV_MotionRangeSetUserDefined() {
  if (!S().exists) return 1;
  bool changed = false;
  return ApplyRangeList(&S().list, &changed);
}

int KV_MotionRangesWriteSection(std::FILE* file) {
  // For other users the section stays empty and the call still succeeds, so the rest of the
  // configuration is written.
  if (CFG_GetUserType() != 1 && !KV_OptionsAmIExpertUser()) return 0;
  State& s = S();
  // Without a list yet, the manikin's ranges (none without a manikin).
  if (!s.exists) s.exists = ReadRangeListFromKernel(&s.list) == 0;
  const std::string lines = KV_MotionRangesRecordLines(s.list, "\n");
  if (file && !lines.empty()) std::fputs(lines.c_str(), file);
  KV_MotionRangesSetStatus(3);
  return 0;
}

int KV_MotionRangesReadSection(int /*early*/) {
  int version = 0, revision = 0;
  CFG_GetCfgFileVersion(&version, &revision);
  // Only revisions of version 3 below 9 get the 90 degree shift: 3.8 does, 3.9 does not.
  const int old = version == 3 && revision < 9;
  std::vector<JointRange> fresh;
  const int rc = KV_MotionRangesParseRecords(&fresh, old);
  // An empty section is no error and keeps the list as it was.
  if (rc == 913) return 0;
  if (rc != 0) return 2;
  S().list = std::move(fresh);
  S().exists = true;
  KV_MotionRangesSetStatus(2);
  return 0;
}

int KV_MotionRangesSetupInit() {
  return CFG_RegisterCfgHandler("USER_RANGE_OF_MOTION", CFG_KIND_BOTH, KV_MotionRangesWriteSection,
                                KV_MotionRangesReadSection) == 0
             ? 0
             : 23;
}

// Saves what the kernel holds now, not the list in memory. An existing file is overwritten only
// after a yes; otherwise 292 comes back. The local vector keeps the stored list intact if reading
// from the kernel fails.
int KV_MotionRangesSaveFile(const char* path) {
  if (!path || !*path) return 347;
  struct stat st {};
  if (stat(path, &st) == 0) {
    int answer = 0;
    KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path, MSG_PAR_END);
    if (answer != KV_ANS_YES) return 292;
  }
  std::vector<JointRange> list;
  if (ReadRangeListFromKernel(&list) != 0) return 1;
  S().list = list;
  S().exists = true;
  const std::string content =
      "RANGE_OF_MOTION_1_1\r\n" + KV_MotionRangesRecordLines(list, "\r\n") + "EOF";
  // The new content goes beside the file and replaces it only when whole.
  if (!NSKorvelMisc::WriteFileBeside(path, content)) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 347, nullptr, MSG_PAR_STRING, path, MSG_PAR_END);
    return 347;
  }
  KV_MotionRangesSetStatus(3);
  return 0;
}

// The first word decides the format: RANGE_OF_MOTION_1_0 asks the parser for the shift, 1_1 does
// not, and anything else is refused with 83. Each path after a successful open closes the
// scanner's file.
int KV_MotionRangesLoadFile(const char* path) {
  if (!path || CFG_OpenFile(path) != 0) return 13;
  Tokens t;
  int correction = 0;
  if (t.next() == CFG_TOKEN_WORD && t.word("RANGE_OF_MOTION_1_0"))
    correction = 1;
  else if (!t.word("RANGE_OF_MOTION_1_1")) {
    CFG_CloseFile();
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 346, nullptr, MSG_PAR_STRING, path, MSG_PAR_END);
    return 83;
  }
  // A refused file leaves the list as it was.
  std::vector<JointRange> fresh;
  int rc = KV_MotionRangesParseRecords(&fresh, correction);
  // The scanner's failure flag is fetched before closing and overrules a parse that seemed to
  // succeed.
  const bool failed = CFG_ScanFailed() != 0;
  CFG_CloseFile();
  if (rc == 0 && failed) rc = 83;
  if (rc != 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 346, nullptr, MSG_PAR_STRING, path, MSG_PAR_END);
    return rc;
  }
  State& s = S();
  s.list = std::move(fresh);
  s.exists = true;
  bool changed = false;
  // Without an active manikin this returns 10, with the new list already in place.
  if (int apply = ApplyRangeList(&s.list, &changed)) return apply;
  if (s.hasCurrent && s.current.id != -1) {
    if (int fill = FillRangeFromKernel(0, &s.current)) return fill;
    ShowJointRange(&s.current, true);
  }
  if (changed) {
    RefreshAfterRangeChange();
    KV_Message(kWindow, KV_SEV_INFO, KV_MB_OK, 37, nullptr, MSG_PAR_END);
  }
  KV_MotionRangesSetStatus(2);
  return 0;
}

int KV_MotionRangesButtonPressed(int code) {
  State& s = S();
  // The user's profile directory is only the starting point; the buffer is then kept in the state
  // and handed to each file selection.
  if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
  auto title = [](const char* name) {
    std::string text = KV_GetStringFromISA(name) ? KV_GetStringFromISA(name) : "";
    return text.substr(0, 79);
  };
  switch (code) {
    case 0:
    case 1: {
      const std::string button = title(code == 0 ? "TX_KV_Save" : "TX_KV_Open");
      const std::string heading = title("TX_KV_MotionRangesTitle");
      tFileSelectCallback callback = code == 0
                                         ? [](const char* p) { return KV_MotionRangesSaveFile(p); }
                                         : [](const char* p) { return KV_MotionRangesLoadFile(p); };
      if (KV_FileSelect(button.c_str(), heading.c_str(), 0, 0, callback, s.directory,
                        sizeof s.directory, nullptr) == 3) {
        const int error = code == 0 ? 24 : 13;
        KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, error, nullptr, MSG_PAR_END);
        return error;
      }
      return 0;
    }
    case 2:
      if (s.hooks.endMode)
        s.hooks.endMode();
      else if (DM_ID window = KV_FindObject(kWindow))
        BdmSetBoolean(window, DMA_visible, 0, 0);
      return 0;
    case 3:
      if (DM_ID box = Obj("GB_Misc.CB_JointKeepSymetrical"))
        s.keepSymmetrical = BdmGetBoolean(box, DMA_active, 0) ? 1 : 0;
      return 0;
    case 5: {
      long flexibility = 0;
      DM_ID menu = Obj("GB_Misc.MT_Flexibility");
      const int item = menu ? BdmGetInteger(menu, DMA_activeitem, 0) : 0;
      if (item > 0) {
        DM_Value v{};
        // The type is preset so that only an integer found in the menu item counts. Otherwise
        // flexibility stays 0, which KV_MotionRangesResetToFlexibility answers with 23.
        v.type = DT_void;
        if (DM_GetValue(menu, DMA_userdata, static_cast<DM_UInt>(item), &v, 0) &&
            v.type == DT_integer)
          flexibility = v.value.integer;
      }
      return KV_MotionRangesResetToFlexibility(flexibility);
    }
    case 11:
    case 12:
    case 13:
    case 21:
    case 22:
    case 23: {
      // Takes the angle shown for the axis over as a limit, with the same code scheme as for typed
      // limits. The value is rounded first: with code 21 an angle of 37.46 becomes an upper X
      // limit of 37.5. An angle field without a number is ignored.
      const int k = code % 10 - 1;
      DM_ID angle = Obj(Sub("ET_Angle", k));
      const char* text = angle ? BdmGetStringEx(angle, DMA_content, 0, 0) : nullptr;
      char* end = nullptr;
      const double value = text ? std::strtod(text, &end) : 0;
      if (!text || end == text) return 0;
      SetEntry(Obj(Sub(code < 20 ? "ET_Min" : "ET_Max", k)), OneDecimal(value));
      KV_MotionRangesSetLimitText(code, OneDecimal(value).c_str());
      return 0;
    }
    default:
      return 0;
  }
}

// Opens the joints to the full range, loads the posture, then sets the former limits again,
// widened where the loaded angles need it. *result becomes 1 only after complete success, so a
// return of 0 with *result 0 means the user is no expert or did not agree.
int KV_AdjustJointsRangesToPostureDataSet(long manikin, const char* path, int* result) {
  State& s = S();
  if (result) *result = 0;
  // A call made from within the load hook ends here: it clears the flag and returns 13 without
  // asking the user again.
  if (s.adjusting) {
    s.adjusting = false;
    return 13;
  }
  if (!KV_OptionsAmIExpertUser()) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 517, nullptr, MSG_PAR_END);
    return 0;
  }
  unsigned pressed = 0;
  KV_ExtMessage("W_KV_Main", KV_SEV_QUERY, "TX_Yes", "TX_No", nullptr, nullptr, nullptr, nullptr,
                65, 1, &pressed, nullptr, MSG_PAR_END);
  if (pressed != 1) return 0;
  struct Memo {
    long id;
    t3DDof limits;
  };
  std::vector<Memo> memo;
  tListObject joints{};
  if (KVS_GetJointAngleList(manikin, &joints.joints) != KVSERR_OK) return 13;
  bool failed = false;
  for (long i = 0; i < joints.joints.count && !failed; ++i) {
    // The limits are remembered before they are opened, since the kernel's own copy is overwritten
    // in the next step.
    Memo m{joints.joints.ids[i], {}};
    if (KVS_GetJointAngleLimits(manikin, m.id, &m.limits) != KVSERR_OK) {
      failed = true;
      break;
    }
    for (int k = 0; k < 3 && !failed; ++k) {
      long outside = 0;
      if (m.limits.dofExists[k] &&
          KVS_SetJointAngleLimits(manikin, m.id, DOF_X + k, -kLimit, kLimit, &outside) != KVSERR_OK)
        failed = true;
    }
    memo.push_back(m);
  }
  DestroyListObjectCont(&joints, LT_JOINTS);
  if (failed) return 13;
  s.adjusting = true;
  const int loaded =
      KV_CallHook(KV_GetManikinDataOps()->loadDataSet, DST_POSTURE, path ? path : "");
  s.adjusting = false;
  tListObject after{};
  if (KVS_GetJointAngleList(manikin, &after.joints) != KVSERR_OK) failed = true;
  for (long i = 0; !failed && i < after.joints.count; ++i) {
    // Matched by id, so the second joint list need not have the order of the first.
    for (Memo& m : memo) {
      if (m.id != after.joints.ids[i]) continue;
      for (int k = 0; k < 3 && !failed; ++k) {
        if (!m.limits.dofExists[k]) continue;
        // A failed load leaves the posture as it was; the ranges come back.
        const double angle = after.joints.angles[i][k];
        double* l = m.limits.dofLimits[k];
        if (loaded == 0) {
          // Limits of -30 to 40 with a loaded angle of 55 become -30 to 55; an angle already
          // inside changes nothing.
          l[0] = std::min(l[0], angle);
          l[1] = std::max(l[1], angle);
        }
        long outside = 0;
        if (KVS_SetJointAngleLimits(manikin, m.id, DOF_X + k, l[0], l[1], &outside) != KVSERR_OK)
          failed = true;
      }
    }
  }
  if (after.joints.count > 0 || after.joints.ids) DestroyListObjectCont(&after, LT_JOINTS);
  if (failed || loaded != 0) return 13;
  if (DM_ID menu = KV_FindObject("W_KV_Options.GB_OptManModel.GB_Flexibility.MT_Flexibility")) {
    const int n = BdmGetInteger(menu, DMA_itemcount, 0);
    if (n > 0) BdmSetInteger(menu, DMA_activeitem, 0, n);
  }
  s.exists = true;
  if (int rc = ReadRangeListFromKernel(&s.list)) return rc;
  KV_UpdateAnalysis(8193);
  if (result) *result = 1;
  return 0;
}

}  // extern "C"
