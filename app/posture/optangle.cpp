/*
 * Keeps a list of optimal joint angles with the posture model they belong to, and carries it
 * between the kernel, the dialog table and the configuration section. The kernel holds the angles
 * in force; the list in the single State is a separate copy that Apply fills from the current
 * posture, the section reader replaces and SetUserdefined writes back to a manikin. Loading,
 * applying and undoing finish by refreshing the table through KV_OptimalAnglesUpdate, which also
 * notes the base posture model. SetUserdefined therefore needs an earlier refresh or section read
 * that supplied a model. Undo works with records of the kernel's angles, not with the list.
 */
#include "app/posture/optangle.h"

#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <new>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/optsections.h"
#include "app/core/undoredo.h"
#include "app/posture/movejointwin.h"
#include "app/posture/rotman.h"
#include "base/baseutils.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_scanner.h"
#include "misc/report/report_text.h"
#include "misc/tools/enum_texts.h"
#include "misc/tools/optimal_angles_io.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Replaced as a whole by KV_OptimalAnglesSetTools; KV_OptimalAnglesMoveJoint tests each member for
// null before it calls it.
tOptimalAnglesTools g_tools{KV_RotateManikin, KV_MoveJointSelectInit, KV_MoveJointSetJoint};

constexpr const char* kWindow = "W_KV_OptimalAngles";
// kPmUserDef is not taken over as base model, kPmUnknown is the start value that SetUserdefined
// refuses, and kPmH30 takes its name from a function of its own.
constexpr long kPmUserDef = 20937, kPmUnknown = 20938, kPmH30 = 20939;

// The directory stays empty until the first file selection and is then kept for both opening and
// saving. The source is the text shown in the status line.
struct State {
  long baseModel = kPmUnknown;
  std::vector<OptimalAngleEntry> list;  // front first
  std::string source = "----";
  char directory[256] = "";
};
State& S() {
  static State s;
  return s;
}

DM_ID Obj(const char* sub) { return KV_FindObject((std::string(kWindow) + "." + sub).c_str()); }

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK ? id : 0;
}

// Shows the message and hands its number back, so that a caller can report and return in one
// statement. The owner is the main window where this window may not be up.
int Fail(long number, const char* name = nullptr, const char* owner = kWindow) {
  if (name)
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, name, MSG_PAR_END);
  else
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

std::string Text(const char* name, const char* fallback, std::size_t max) {
  const char* t = KV_GetStringFromISA(name);
  return std::string(t ? t : fallback).substr(0, max);
}

// Copies a name received from the kernel and frees the original; null gives an empty string. It is
// also called after a failed mapping, so that a name written before the failure is released.
std::string TakeName(char* name) {
  std::string out = name ? name : "";
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

// The kind picks the text: 0 not modified, 1 modified, 2 loaded, 3 saved. A null name keeps the
// source shown before, as Apply needs it. In an application other than number 1 nothing happens,
// and the source stays unchanged too.
void SetStatus(int kind, const char* name) {
  if (GetApplicationName() != 1) return;
  static const char* const kTexts[] = {"TX_KV_StatusNotModified", "TX_KV_StatusModified",
                                       "TX_KV_StatusLoaded", "TX_KV_StatusSaved"};
  if (kind < 0 || kind > 3) return;
  State& s = S();
  if (name) s.source = std::string(name).substr(0, 49);
  // Exchanging the first letter is enough for the German word: "Configuration" becomes
  // "Konfiguration".
  if (s.source == "Configuration" && KV_IsLanguageGerman()) s.source[0] = 'K';
  char text[700] = "";
  std::snprintf(text, sizeof text, "%s", Text(kTexts[kind], "%1%", 699).c_str());
  int size = sizeof text;
  MsgReplaceParameter(text, &size, MSG_PAR_STRING, s.source.c_str(), MSG_PAR_END);
  if (DM_ID status = Obj("ST_Status")) BdmSetString(status, DMA_text, 0, text);
}

std::string ModelName(long model) {
  const char* name =
      model == kPmH30 ? KV_GetCurrentH30Str() : KV_MapPostureModel(static_cast<int>(model));
  return name ? name : "";
}

void ShowBaseModel() {
  const std::string name = ModelName(S().baseModel);
  if (DM_ID field = Obj("ST_BasePostureModel")) BdmSetString(field, DMA_text, 0, name.c_str());
  SetStatus(0, name.c_str());
}

std::string OneDecimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// The undo record: the manikin's joints with the optimal angles to restore.
struct UndoRecord {
  tListObject list{};
};
// The free function handed to the undo module together with the record. It clears the caller's
// pointer, so a second call with the same pointer does nothing.
void FreeRecord(void** data) {
  if (!data || !*data) return;
  auto* r = static_cast<UndoRecord*>(*data);
  if (r->list.joints.count > 0 || r->list.joints.ids) DestroyListObjectCont(&r->list, LT_JOINTS);
  delete r;
  *data = nullptr;
}

// A record of the joints' current optimal angles; null when one cannot be
// read.
UndoRecord* RecordOptimalAngles(long manikin) {
  auto* r = new (std::nothrow) UndoRecord;
  if (!r) return nullptr;
  if (KVS_GetJointAngleList(manikin, &r->list.joints) != KVSERR_OK) {
    delete r;
    return nullptr;
  }
  for (long i = 0; i < r->list.joints.count; ++i) {
    t3DAngle optimal{}, base{};
    if (KVS_GetOptimalAngles(manikin, r->list.joints.ids[i], &optimal, &base) != KVSERR_OK) {
      void* data = r;
      FreeRecord(&data);
      return nullptr;
    }
    // The list arrives with the current angles; they are overwritten with the optimal ones, so the
    // joint list doubles as the storage of the record.
    std::memcpy(r->list.joints.angles[i], optimal, sizeof(t3DAngle));
  }
  return r;
}

// Serves undo and redo alike: it writes the given angles and registers itself again with a record
// of the angles it replaced.
int UndoStep(void* data) {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  auto* given = static_cast<UndoRecord*>(data);
  // Read before the loop writes; taken later, the record would hold the angles just restored and
  // the redo would change nothing.
  UndoRecord* opposite = RecordOptimalAngles(manikin);
  for (long i = 0; given && i < given->list.joints.count; ++i) {
    t3DDof limits{};
    const long joint = given->list.joints.ids[i];
    if (KVS_GetJointAngleLimits(manikin, joint, &limits) != KVSERR_OK) {
      void* o = opposite;
      FreeRecord(&o);
      Fail(23, "KVS_GetJointAngleLimits");
      return 1;
    }
    for (int k = 0; k < 3; ++k) {
      // A joint may lack some of its three degrees of freedom; those are left out, as in Apply.
      if (limits.dofExists[k] &&
          KVS_SetOptimalAngle(manikin, joint, DOF_X + k, given->list.joints.angles[i][k]) !=
              KVSERR_OK) {
        void* o = opposite;
        FreeRecord(&o);
        return Fail(23, "KVS_SetOptimalAngle");
      }
    }
  }
  if (!opposite || KV_SetRedo(UndoStep, opposite, FreeRecord, "TX_KV_OptimalJointAngles") != 0) {
    void* o = opposite;
    FreeRecord(&o);
    return Fail(23, "KV_SetRedo");
  }
  KV_OptimalAnglesUpdate();
  KV_UpdateAnalysis(0x80000);
  return 0;
}

void RefreshFromUpdate(int) { KV_OptimalAnglesUpdate(); }

// Reads "= n, n, n" after a joint name; false on a token out of place.
struct Tokens {
  char value[CFG_TOKEN_BUFFER_SIZE];
  int kind = CFG_TOKEN_EOF;
  int next() { return kind = CFG_GetToken(value); }
  // A number token carries the bytes of a double in the buffer, not its digits. The value is valid
  // just after next() returned CFG_TOKEN_NUMBER.
  double number() const {
    double d = 0;
    std::memcpy(&d, value, sizeof d);
    return d;
  }
};

}  // namespace

void KV_OptimalAnglesSetTools(const tOptimalAnglesTools& tools) { g_tools = tools; }
const std::vector<OptimalAngleEntry>& KV_OptimalAnglesList() { return S().list; }
long KV_OptimalAnglesBaseModel() { return S().baseModel; }
void KV_OptimalAnglesResetState() { S() = State(); }

// Turns the reader's result into a status or a message: 1 gives 10, 2 gives 83, 3 gives 62 with
// the path, 6 gives 23, and an unlisted result gives 23 with its number as text. The table is
// refreshed in all cases, and the reader's own result is returned.
int KV_OptimalAnglesLoadStep(const char* path) {
  const long rc = OAIO_LoadAngles(path);
  FlnComponents parts{};
  std::string base = "???";
  if (path && FlnSplit(path, &parts) == 0)
    base = std::string("'") + parts.fnc_name + parts.fnc_ext + "'";
  switch (rc) {
    case 0:
      SetStatus(2, base.c_str());
      break;
    case 1:
      Fail(10);
      break;
    case 2:
      Fail(83);
      break;
    case 3:
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 62, nullptr, MSG_PAR_STRING, path ? path : "",
                 MSG_PAR_STRING, "", MSG_PAR_END);
      break;
    case 6:
      Fail(23);
      break;
    default: {
      const std::string number = std::to_string(rc);
      Fail(23, number.c_str());
    }
  }
  KV_OptimalAnglesUpdate();
  return static_cast<int>(rc);
}

// An existing file is overwritten unless the question is answered with no; that answer returns 0
// without writing, like a success.
int KV_OptimalAnglesSaveStep(const char* path) {
  if (!path) return 1;
  struct stat st {};
  if (stat(path, &st) == 0) {
    int answer = 0;
    KV_MessageModule("W_OpenSaveDlg", nullptr, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer,
                     MSG_PAR_STRING, path, MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  const long rc = OAIO_SaveAngles(path);
  FlnComponents parts{};
  std::string base = "???";
  if (FlnSplit(path, &parts) == 0) base = std::string("'") + parts.fnc_name + parts.fnc_ext + "'";
  if (rc == 0)
    SetStatus(3, base.c_str());
  else if (rc == 1)
    Fail(10);
  else if (rc == 5)
    Fail(24, path);
  else
    Fail(23);
  return static_cast<int>(rc);
}

extern "C" {

int KV_OptimalAnglesUpdate() {
  DM_ID table = Obj("TF_OptimalAngles");
  const long manikin = ActiveManikin();
  if (!manikin) {
    if (table) BdmSetInteger(table, DMA_rowcount, 0, 1);
    return 10;
  }
  long model = 0;
  if (KVS_GetPostureModel(manikin, &model) != KVSERR_OK) return Fail(23, "KVS_GetPostureModel");
  // While the manikin is in the user-defined model the base model noted earlier stays, since the
  // list is to be set on top of that one.
  if (model != kPmUserDef) {
    S().baseModel = model;
    ShowBaseModel();
  }
  tListObject list{};
  if (KVS_GetJointAngleList(manikin, &list.joints) != KVSERR_OK)
    return Fail(23, "KVS_GetJointAngleList");
  int rc = 0;
  // Row 1 is the heading, so joint i stands in row i + 2: 40 joints give 41 rows, the last joint
  // (i = 39) in row 41.
  if (table) BdmSetInteger(table, DMA_rowcount, 0, static_cast<DM_Int>(list.joints.count + 1));
  const std::string blank = Text("TX_KV_Blank", "", 29);
  for (long i = 0; i < list.joints.count && rc == 0; ++i) {
    const long joint = list.joints.ids[i];
    const DM_UInt row = static_cast<DM_UInt>(i + 2);
    char* generic = nullptr;
    char* individual = nullptr;
    if (KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_GENERIC, &generic) != KVSERR_OK) {
      TakeName(generic);
      rc = Fail(23, "KVS_MapId2Name");
      break;
    }
    const std::string name = TakeName(generic);
    std::string other;
    if (KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_INDIVIDUAL, &individual) == KVSERR_OK)
      other = TakeName(individual);
    else
      TakeName(individual);
    t3DDof limits{};
    if (KVS_GetJointAngleLimits(manikin, joint, &limits) != KVSERR_OK) {
      rc = Fail(23, "KVS_GetJointAngleLimits");
      break;
    }
    t3DAngle optimal{}, base{};
    const bool known = KVS_GetOptimalAngles(manikin, joint, &optimal, &base) == KVSERR_OK;
    // Without the window the kernel is still asked for each joint, so a failure is reported and
    // returned in either case.
    if (!table) continue;
    KV_SetStringIdxNoRule(table, DMA_content, row, 1, name.c_str());
    // The joint id is a handle wider than the dialog's integers: kept as text.
    const std::string id = std::to_string(joint);
    BdmSetStringIdx(table, DMA_userdata, row, 1, id.c_str());
    KV_SetStringIdxNoRule(table, DMA_content, row, 2, other.c_str());
    for (int k = 0; k < 3; ++k) {
      // A missing degree of freedom is blank even if the angles cannot be read; "xxx" marks an
      // existing one without a value, and that row is made insensitive below.
      const std::string cell = !limits.dofExists[k] ? blank
                               : known              ? OneDecimal(optimal[k])
                                                    : std::string("xxx");
      KV_SetStringIdxNoRule(table, DMA_content, row, static_cast<DM_UInt>(3 + k), cell.c_str());
    }
    BdmSetBooleanIdx(table, DMA_sensitive, row, 1, known ? 1 : 0);
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  return rc;
}

// The table is filled when the window was hidden; a visible one is left as it is. A failed refresh
// has shown its own message and does not change the result 0.
int KV_OptimalAnglesInitMask() {
  DM_ID window = KV_FindObject(kWindow);
  if (!ActiveManikin()) {
    if (window) BdmSetBoolean(window, DMA_visible, 0, 0);
    return Fail(10, nullptr, "W_KV_Main");
  }
  const bool wasVisible = window && BdmGetBoolean(window, DMA_visible, 0);
  if (window) BdmSetBoolean(window, DMA_visible, 0, 1);
  if (!wasVisible) KV_OptimalAnglesUpdate();
  return 0;
}

// Writes the current angles to the kernel as optimal angles and builds the user-defined list from
// the same values.
int KV_OptimalAnglesApply() {
  const long manikin = ActiveManikin();
  if (!manikin) return Fail(10);
  UndoRecord* record = RecordOptimalAngles(manikin);
  if (!record) return Fail(23, "KVS_GetJointAngleList");
  // On success the record belongs to the undo module; when it is refused, it is freed here and no
  // angle has been changed yet.
  if (KV_SetUndo(UndoStep, record, FreeRecord, "TX_KV_OptimalJointAngles") != 0) {
    void* r = record;
    FreeRecord(&r);
    return Fail(23, "KV_SetUndo");
  }
  State& s = S();
  s.list.clear();
  tListObject list{};
  if (KVS_GetJointAngleList(manikin, &list.joints) != KVSERR_OK)
    return Fail(23, "KVS_GetJointAngleList");
  int rc = 0;
  for (long i = 0; i < list.joints.count && rc == 0; ++i) {
    const long joint = list.joints.ids[i];
    char* generic = nullptr;
    if (KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_GENERIC, &generic) != KVSERR_OK) {
      TakeName(generic);
      rc = 23;
      break;
    }
    OptimalAngleEntry entry;
    entry.name = TakeName(generic);
    t3DDof limits{};
    if (KVS_GetJointAngleLimits(manikin, joint, &limits) != KVSERR_OK) {
      rc = Fail(23, "KVS_GetJointAngleLimits");
      break;
    }
    for (int k = 0; k < 3 && rc == 0; ++k) {
      // The entry keeps 0 for a degree of freedom the joint does not have.
      if (!limits.dofExists[k]) continue;
      entry.angle[k] = list.joints.angles[i][k];
      if (KVS_SetOptimalAngle(manikin, joint, DOF_X + k, entry.angle[k]) != KVSERR_OK)
        rc = Fail(23, "KVS_SetOptimalAngle");
    }
    // Inserted in front, so the kernel's last joint becomes the first entry.
    if (rc == 0) s.list.insert(s.list.begin(), entry);
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  if (rc != 0) return rc;
  KV_UpdateAnalysis(0x80000);
  KV_OptimalAnglesUpdate();
  // Has to follow the refresh, which sets the "not modified" status itself when the posture model
  // is not the user-defined one.
  SetStatus(1, nullptr);
  return 0;
}

// The base model goes first and the list on top of it. With an empty list the manikin has already
// got the base model when 545 is returned.
int KV_OptimalAnglesSetUserdefined() {
  State& s = S();
  if (s.baseModel == kPmUnknown) return Fail(23, "Unknown base posture model");
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  if (KVS_SetPostureModel(manikin, s.baseModel) != KVSERR_OK) return Fail(285);
  ShowBaseModel();
  if (s.list.empty()) return Fail(545, nullptr, "W_KV_Main");
  for (const OptimalAngleEntry& e : s.list) {
    long joint = 0;
    // An entry whose name this manikin does not know is passed over, so a list made with another
    // manikin can still be used in part.
    if (KVS_MapName2Id(manikin, MPM_JOINT, e.name.c_str(), &joint) != KVSERR_OK) continue;
    for (int k = 0; k < 3; ++k) KVS_SetOptimalAngle(manikin, joint, DOF_X + k, e.angle[k]);
  }
  return 0;
}

// Changes the list alone; the kernel gets the angle with the next KV_OptimalAnglesSetUserdefined.
// The name must match exactly, including case.
int KV_OptimalAnglesSetAngle(const char* name, long dof, double angle) {
  if (!name) return 261;
  if (dof != DOF_X && dof != DOF_Y && dof != DOF_Z) return 1;
  for (OptimalAngleEntry& e : S().list) {
    if (e.name == name) {
      e.angle[dof - DOF_X] = angle;
      return 0;
    }
  }
  return 261;
}

// The joint must be in the manikin's angle list, otherwise 261; the id from a table row may belong
// to a manikin that is no longer active.
int KV_OptimalAnglesMoveJoint(long joint) {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  tListObject list{};
  if (KVS_GetJointAngleList(manikin, &list.joints) != KVSERR_OK)
    return Fail(23, "KVS_GetJointAngleList");
  bool found = false;
  for (long i = 0; i < list.joints.count; ++i) found = found || list.joints.ids[i] == joint;
  DestroyListObjectCont(&list, LT_JOINTS);
  if (!found) return 261;
  char* generic = nullptr;
  if (KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_GENERIC, &generic) != KVSERR_OK) {
    TakeName(generic);
    return Fail(23, "KVS_MapId2Name");
  }
  const std::string name = TakeName(generic);
  long start = 0;
  if (KVS_IsModelStart(manikin, name.c_str(), &start) != KVSERR_OK) return 261;
  if (start) return g_tools.rotate ? g_tools.rotate() : 0;
  if (!g_tools.moveJointInit || !g_tools.moveJointSet) return 0;
  // The window has to be started before a joint can be set in it; a refused start is returned and
  // no joint is set.
  if (int rc = g_tools.moveJointInit(0)) return rc;
  return g_tools.moveJointSet(name.c_str());
}

int KV_OptimalAnglesOpen() {
  State& s = S();
  if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
  const std::string title = Text("TX_KV_Open", "Open", 79);
  const std::string prompt = Text("TX_KV_LoadOptimalAngles", "", 79);
  if (KV_FileSelect(title.c_str(), prompt.c_str(), 0, 0, KV_OptimalAnglesLoadStep, s.directory,
                    sizeof s.directory, nullptr) == 3)
    return Fail(15);
  return 0;
}

int KV_OptimalAnglesSave() {
  State& s = S();
  if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
  const std::string title = Text("TX_KV_Save", "Save", 79);
  const std::string prompt = Text("TX_KV_SaveOptimalAngles", "", 79);
  if (KV_FileSelect(title.c_str(), prompt.c_str(), 0, 0, KV_OptimalAnglesSaveStep, s.directory,
                    sizeof s.directory, nullptr) == 3)
    return Fail(15);
  return 0;
}

// Writes nothing, but still returns 0, for a user who is neither of type 1 nor an expert. Entries
// without a name are left out, as the reader needs a word at the start of each entry.
int KV_OptimalAnglesWriteSection(std::FILE* file) {
  if (CFG_GetUserType() != 1 && !KV_OptionsAmIExpertUser()) return 0;
  if (!file) return 0;
  const State& s = S();
  std::fprintf(file, "BASE_POSTURE_MODEL = %ld\n", s.baseModel);
  for (const OptimalAngleEntry& e : s.list)
    if (!e.name.empty())
      std::fprintf(file, "%s = %f, %f, %f\n", e.name.c_str(), e.angle[0], e.angle[1], e.angle[2]);
  SetStatus(3, "Configuration");
  return 0;
}

// Returns 0 at ENDSECTION, 2 for a token out of place or a section that ends without ENDSECTION,
// and 3 when memory runs out while an entry is stored.
int KV_OptimalAnglesReadSection(int /*early*/) {
  int version = 0, revision = 0;
  CFG_GetCfgFileVersion(&version, &revision);
  const bool old = version == 3 && revision < 9;
  // Read into a fresh list: a refused section leaves the list and the base
  // model as they were.
  State& s = S();
  Tokens t;
  std::vector<OptimalAngleEntry> fresh;
  long model = s.baseModel;
  bool any = false;  // an empty section keeps the list
  while (t.next() == CFG_TOKEN_WORD) {
    if (std::strcmp(t.value, "ENDSECTION") == 0) {
      if (any) s.list = std::move(fresh);
      s.baseModel = model;
      SetStatus(2, "Configuration");
      return 0;
    }
    any = true;
    if (std::strcmp(t.value, "BASE_POSTURE_MODEL") == 0) {
      if (t.next() != CFG_TOKEN_EQUALS || t.next() != CFG_TOKEN_NUMBER) return 2;
      const double value = t.number();
      // Tested before rounding, because std::lround has no defined result for NaN or a value that
      // does not fit a long.
      if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return 2;
      model = std::lround(value);
      continue;
    }
    OptimalAngleEntry e;
    e.name = t.value;
    if (t.next() != CFG_TOKEN_EQUALS) return 2;
    for (int k = 0; k < 3; ++k) {
      // The comma is asked for from the second number on; the short-circuit keeps next() from
      // consuming a token before the first.
      if ((k > 0 && t.next() != CFG_TOKEN_COMMA) || t.next() != CFG_TOKEN_NUMBER) return 2;
      e.angle[k] = t.number();
    }
    // Version 3 revision 8 is old, revision 9 is not: a third angle of 95 for "gspl" is then kept
    // as 5. The name is compared without regard to case.
    if (old && (strcasecmp(e.name.c_str(), "GSPL") == 0 || strcasecmp(e.name.c_str(), "GSPR") == 0))
      e.angle[2] -= 90;
    try {
      fresh.insert(fresh.begin(), e);
    } catch (const std::bad_alloc&) {
      return 3;
    }
  }
  return 2;
}

int KV_OptimalAnglesInit() {
  if (CFG_RegisterCfgHandler("OPTIMAL_ANGLES", CFG_KIND_BOTH, KV_OptimalAnglesWriteSection,
                             KV_OptimalAnglesReadSection) != 0)
    return 23;
  // The mask 0x480000 contains the bit 0x80000 that Apply and UndoStep report through
  // KV_UpdateAnalysis. The section is registered even when the window does not exist.
  if (KV_FindObject(kWindow)) KV_AddUpdateFunction(kWindow, 0x480000, RefreshFromUpdate);
  return 0;
}

}  // extern "C"
