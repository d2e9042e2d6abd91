// Feeds arbitrary cell texts of the restriction tables into their readers
// and into the task editor's edit routine.
//
// The readers: the vectors of the limit-surface, orientation and
// force-coupling tables (ResUtil_GetVector), the direction angles
// (ResUtil_GetDirAngles), the minimum distance (ResUtil_GetMinimumDistance),
// the force-coupling record (ResUtil_GetForceCouplingDef), and the
// fixed-format step (ResUtil_FixedFormat) on a buffer of an arbitrary size.
// The first byte chooses the reader (modulo 8); for the force coupling the
// second byte chooses the coupling type, for the fixed-format step it is the
// buffer size.  The rest is the text (up to an embedded NUL for the cells;
// as raw bytes, terminated or not, for the buffer).  A reader gives its
// value or its documented default, never a value that is not finite, and the
// fixed-format step never reads or writes outside its buffer (the buffer is
// a heap block of exactly the size, so the sanitizer build sees any overrun).
//
// The edits (first byte 7 modulo 8): a task of the standard Man (two
// targets, one on a skin surface, a fixed point, a limit surface and a joint
// fixation) loaded into the task editor; then up to 16 edits, each an
// arbitrary text (names of the scene, numbers or random bytes) written into
// an arbitrary cell of one of the six tables and reported with
// KV_RestrTfModified and the text the cell held before.  After every edit
// each data row's identifier is -1 or one the kernel lists for its table.
// Every input starts from the same task.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include <fuzzer/FuzzedDataProvider.h>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvupdate.h"
#include "app/posture/restrdef.h"
#include "app/posture/restrfix.h"
#include "app/posture/restriction.h"
#include "app/posture/restrrows.h"
#include "app/posture/restrtarget.h"
#include "app/posture/restrutil.h"
#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"

namespace {

struct Tables {
  DM_ID orDist = 0, orient = 0, coupling = 0;
};

// Every message box answered with its first button.
void Answer(DM_ID box, void*) {
  if (const DM_ID button = DM_PathToID(box, "PB_Button1")) DM_QueueEvent(button, DM_EV_select, 0);
}

// The scene of the edits: the standard Man shown by the display (no
// workspace), a point and a plane in the geometry store, and the name of
// one of the Man's skin surfaces.
struct Scene {
  long man = 0;
  std::string skin;
};
Scene g_scene;

unsigned long MakeGeometry(long type, const char* name) {
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  if (KGS_CreateGeoObjectEntry(type, name, 0, 0, 0, &changed, &local, &global, &unique) != 0)
    return 0;
  StrFreeF2(&unique, nullptr, 0);
  return global;
}

bool SetUpScene() {
  fuzz_support::UseRepositoryInstallation("restriction_cell");
  KV_InitEventHandling();
  DM_SetAnswerer(Answer, nullptr);
  KV_SetGetStringFunc(KV_GetStringFromISA);
  if (KVS_Init() != KVSERR_OK || KGS_Init() != 0) return false;
  if (korvel_test::CreateTypologyManikin("Man", &g_scene.man) != KVSERR_OK ||
      KVS_SetActiveManikin(g_scene.man) != KVSERR_OK)
    return false;
  const unsigned long point = MakeGeometry(GT_POINT, "POINT");
  const unsigned long plane = MakeGeometry(GT_PLANE, "PLANE");
  if (!point || !plane || set_point(point, 400, -250, 900) != 0 ||
      set_Plane(plane, 0, 0, 1, 0, 0, 0) != 0)
    return false;
  if (KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 || KV_DisplayInstall() != 0) return false;
  int graph = 0;
  if (KV_DisplayManikinCreate(g_scene.man, &graph) != 0) return false;
  const tGAManikin record{static_cast<int>(g_scene.man), graph};
  if (KV_GraphAdminInsertManikin(&record) != 0) return false;
  tNameList elements{};
  if (KVS_GetElementNames(g_scene.man, &elements) != KVSERR_OK) return false;
  for (int i = 0; i < elements.count && g_scene.skin.empty(); ++i) {
    tNameList surfaces{};
    if (KVS_GetSkinSurfaces(g_scene.man, elements.names[i], &surfaces) == KVSERR_OK &&
        surfaces.count > 0)
      g_scene.skin = surfaces.names[0];
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&surfaces), LT_NAMES);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&elements), LT_NAMES);
  KV_RestrFixInstall();
  KV_RestrTargetInstall();
  return !g_scene.skin.empty();
}

// The program's dialog once; the scene of the edits with it.
const Tables* SetUp() {
  static Tables tables;
  static bool ready = [] {
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(path.c_str(), 0)) return false;
    if (!SetUpScene()) std::abort();
    return ResUtil_GetTableFieldId(RESUTIL_TF_ORDIST, &tables.orDist) == 0 &&
           ResUtil_GetTableFieldId(RESUTIL_TF_ORIENTATION, &tables.orient) == 0 &&
           ResUtil_GetTableFieldId(RESUTIL_TF_FORCECOUPLING, &tables.coupling) == 0;
  }();
  return ready ? &tables : nullptr;
}

bool Finite(double a, double b = 0, double c = 0) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

void Put(DM_ID table, int col, const std::string& text) {
  BdmSetStringIdx(table, DMA_content, 2, static_cast<DM_UInt>(col), text.c_str());
}

// A vector reader: 0 with a finite value, or 23 with the kind's default.
void Vector(int kind, DM_ID table, int col, const std::string& text) {
  Put(table, col, text);
  double x = 7, y = 7, z = 7;
  const int rc = ResUtil_GetVector(kind, table, 2, &x, &y, &z);
  if (rc == 0) {
    if (!Finite(x, y, z)) std::abort();
    fuzz_floor::Reached();
    return;
  }
  if (rc != 23) std::abort();
  // The defaults go by the cell as the table reads it (leading blanks off).
  const char* read = BdmGetStringIdx(table, DMA_content, 2, static_cast<DM_UInt>(col));
  const std::string cell = read ? read : "";
  const bool ok = kind == RESUTIL_TF_ORDIST ? x == 1 && y == 1 && z == 1
                  : kind == RESUTIL_TF_FORCECOUPLING && (cell.empty() || cell == "-")
                      ? x == 0 && y == 0 && z == 0
                      : x == -1 && y == 0 && z == 0;
  if (!ok) std::abort();
}

void FixedFormat(int size, const uint8_t* bytes, std::size_t count) {
  if (size < 1) return;
  std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
  std::memset(buffer.get(), 'x', static_cast<std::size_t>(size));
  std::memcpy(buffer.get(), bytes, count < static_cast<std::size_t>(size) ? count : size);
  const std::string before(buffer.get(), static_cast<std::size_t>(size));
  const int rc = ResUtil_FixedFormat(buffer.get(), size);
  const std::string after(buffer.get(), static_cast<std::size_t>(size));
  if (rc == 23) {
    if (after != before) std::abort();
    return;
  }
  if (rc != 0) std::abort();
  // Unchanged, or ".00" appended within the buffer.
  const std::size_t length = std::strlen(before.c_str());
  if (after != before) {
    if (length + 3 >= static_cast<std::size_t>(size)) std::abort();
    if (after.compare(0, length, before, 0, length) != 0 ||
        std::strcmp(after.c_str() + length, ".00") != 0)
      std::abort();
  }
  fuzz_floor::Reached();
}

// ---- The edits ---------------------------------------------------------------

// The identifiers of the kernel's restriction lists.
void AddIds(const tRestrictionList& list, std::set<long>* ids) {
  for (int i = 0; i < list.count; ++i) {
    switch (list.type) {
      case RT_POINT_FIXATION:
        ids->insert(static_cast<const tFixRestri*>(list.entries)[i].id);
        break;
      case RT_JOINT_FIXATION:
        ids->insert(static_cast<const tJointFixRestri*>(list.entries)[i].id);
        break;
      case RT_ORIENTATION:
        ids->insert(static_cast<const tObjOrientRestri*>(list.entries)[i].id);
        break;
      case RESUTIL_RT_FORCE_COUPLING:
        ids->insert(static_cast<const tForceCouplingRestri*>(list.entries)[i].id);
        break;
      case RT_LIMIT_SURF_POINT:
      case RT_LIMIT_SURF_SKIN_SURF:
      case RT_LIMIT_SURF_LIN_BODYPART:
        ids->insert(static_cast<const tOrDistRestri*>(list.entries)[i].id);
        break;
      default:  // the target kinds
        ids->insert(static_cast<const tTargetRestri*>(list.entries)[i].id);
        break;
    }
  }
  tListObject object{};
  object.restrictions = list;
  DestroyListObjectCont(&object, LT_RESTRICTIONS);
}

// Per table kind the identifiers the kernel lists for it.
std::vector<std::set<long>> KernelIds() {
  std::vector<std::set<long>> ids(11);
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tRestrictionList joints{}, fixes{}, targets{}, limits{}, skinTargets{}, skinLimits{}, orient{},
      couplings{};
  if (KVS_GetRestrictions(g_scene.man, &pelvis, &joints, &grips, &fixes, &targets, &limits) !=
          KVSERR_OK ||
      KVS_GetSkinSurfTargetRestri(g_scene.man, &skinTargets) != KVSERR_OK ||
      KVS_GetSkinSurfOrDistRestri(g_scene.man, &skinLimits) != KVSERR_OK ||
      KVS_GetObjOrientRestri(g_scene.man, &orient) != KVSERR_OK ||
      KVS_GetForceCouplingRestri(g_scene.man, &couplings) != KVSERR_OK)
    std::abort();
  AddIds(targets, &ids[RESUTIL_TF_TARGET]);
  AddIds(skinTargets, &ids[RESUTIL_TF_TARGET]);
  AddIds(fixes, &ids[RESUTIL_TF_FIX]);
  AddIds(limits, &ids[RESUTIL_TF_ORDIST]);
  AddIds(skinLimits, &ids[RESUTIL_TF_ORDIST]);
  AddIds(joints, &ids[RESUTIL_TF_JOINT]);
  AddIds(orient, &ids[RESUTIL_TF_ORIENTATION]);
  AddIds(couplings, &ids[RESUTIL_TF_FORCECOUPLING]);
  return ids;
}

constexpr int kKinds[6] = {RESUTIL_TF_TARGET, RESUTIL_TF_FIX,         RESUTIL_TF_ORDIST,
                           RESUTIL_TF_JOINT,  RESUTIL_TF_ORIENTATION, RESUTIL_TF_FORCECOUPLING};

// Every data row's identifier is -1 or one of its table's kernel list.
void CheckIdentifiers() {
  const std::vector<std::set<long>> ids = KernelIds();
  for (int kind : kKinds) {
    DM_ID table = 0;
    int rows = 0;
    if (ResUtil_GetTableFieldId(kind, &table) != 0 || ResUtil_GetNumOfRows(table, &rows) != 0)
      std::abort();
    for (int row = 2; row <= rows; ++row) {
      long id = -1;
      if (ResUtil_GetRestrictId(kind, table, row, &id) != 0) std::abort();
      if (id != -1 && !ids[kind].count(id)) std::abort();
    }
  }
}

// The same task at the start of every input, loaded into the editor.
void LoadTask() {
  KV_DeInitRestrict();
  if (KVS_DelAllRestrictions(g_scene.man) != KVSERR_OK) std::abort();
  for (int kind : kKinds) ResUtil_EmptyTable(kind);
  DM_ID target = 0, fix = 0, limit = 0, joint = 0;
  ResUtil_GetTableFieldId(RESUTIL_TF_TARGET, &target);
  ResUtil_GetTableFieldId(RESUTIL_TF_FIX, &fix);
  ResUtil_GetTableFieldId(RESUTIL_TF_ORDIST, &limit);
  ResUtil_GetTableFieldId(RESUTIL_TF_JOINT, &joint);
  const long m = g_scene.man;
  long id = -1;
  if (ResUtil_DefineTargetRestr(target, 2, m, RT_TARGET_POINT, "RG1R_0_6", "POINT", &id) != 0 ||
      ResUtil_DefineTargetRestr(target, 2, m, RT_TARGET_SKIN_SURF, g_scene.skin.c_str(), "PLANE",
                                &id) != 0 ||
      ResUtil_DefineFixRestr(fix, 2, 2, m, "PHPT", 0, 0, 0, &id) != 0 ||
      ResUtil_DefineOrDistRestr(limit, 2, m, RT_LIMIT_SURF_POINT, "RG1L_0_6", "PLANE", 0, 0, 1, 0,
                                25.0, &id) != 0 ||
      ResUtil_DefineJointRestr(joint, 2, m, "GELR", &id) != 0)
    std::abort();
  if (KV_InitRestrict() != 0) std::abort();
}

void Pump() {
  for (int k = 0; k < 20 && DM_PendingEvents() > 0; ++k) DM_EventLoop(1);
}

// Texts an edit is likely to take, besides random bytes.
std::string Word(FuzzedDataProvider& in) {
  static const char* const kWords[] = {"",         " ",       "RG1R_0_6",
                                       "RG1L_0_6", "PHPT",    "FUR_3_6",
                                       "GELR",     "GSR",     "GKH",
                                       "HAR",      "POINT",   "PLANE",
                                       "NOSUCH",   "1",       "-1",
                                       "0, 0, 0",  "0, 0, 1", "1,2,3",
                                       "25",       "12,5",    "1e308",
                                       "nan",      "-",       "Yes",
                                       "No",       "x, y, z", "999999999999999999999"};
  const std::size_t n = sizeof kWords / sizeof *kWords;
  const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, n);
  if (k == n) return g_scene.skin;
  return kWords[k];
}

void Edits(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  LoadTask();
  CheckIdentifiers();
  for (int n = 0; n < 16 && in.remaining_bytes() > 0; ++n) {
    const int kind = kKinds[in.ConsumeIntegralInRange(0, 5)];
    DM_ID table = 0;
    int rows = 0, cols = 0;
    ResUtil_GetTableFieldId(kind, &table);
    ResUtil_GetNumOfRows(table, &rows);
    ResUtil_GetNumOfCols(table, &cols);
    // Mostly a data cell, sometimes the titles or a cell beyond the table.
    const int row = in.ConsumeBool() ? in.ConsumeIntegralInRange(2, rows < 2 ? 2 : rows)
                                     : in.ConsumeIntegralInRange(0, rows + 1);
    const int col = in.ConsumeIntegralInRange(0, cols + 1);
    std::string text = in.ConsumeBool() ? Word(in) : in.ConsumeRandomLengthString(400);
    text = text.c_str();
    const char* held =
        BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    const std::string previous = held ? held : "";
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                    text.c_str());
    BdmSetTFActiveitem(table, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    KV_RestrTfModified(kind, row, col, previous.c_str());
    Pump();
    CheckIdentifiers();
    fuzz_floor::Reached();
  }
  KV_DeInitRestrict();
  Pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Tables* t = SetUp();
  if (!t || size < 2) return 0;
  // The cell text as a C caller hands it over: up to an embedded NUL.
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.c_str();
  if (data[0] % 8 == 7) {
    Edits(data + 1, size - 1);
    return 0;
  }
  switch (data[0] % 8) {
    case 0:
      Vector(RESUTIL_TF_ORDIST, t->orDist, 6, text);
      break;
    case 1:
      Vector(RESUTIL_TF_ORIENTATION, t->orient, 4, text);
      break;
    case 2:
      Vector(RESUTIL_TF_FORCECOUPLING, t->coupling, 7, text);
      break;
    case 3: {
      Put(t->orient, 5, text);
      double a = 7, b = 7;
      const int rc = ResUtil_GetDirAngles(RESUTIL_TF_ORIENTATION, t->orient, 2, &a, &b);
      if (rc == 0 && Finite(a, b)) {
        fuzz_floor::Reached();
      } else if (rc != 23 || a != 3.14159265358979323846 || b != 0) {
        std::abort();
      }
      break;
    }
    case 4: {
      Put(t->orDist, 4, text);
      double d = 7;
      if (ResUtil_GetMinimumDistance(RESUTIL_TF_ORDIST, t->orDist, 2, &d) != 0 || !Finite(d))
        std::abort();
      fuzz_floor::Reached();
      break;
    }
    case 5: {
      static const long kTypes[4] = {RESUTIL_FC_CONST, RESUTIL_FC_VAR_NORMAL,
                                     RESUTIL_FC_VAR_ADHESION, 0};
      const long type = kTypes[data[1] % 4];
      BdmSetIntegerIdx(t->coupling, DMA_userdata, 2, 6, static_cast<DM_Int>(type));
      // Direction and value from the two lines of the text.
      const std::size_t nl = text.find('\n');
      Put(t->coupling, 7, text.substr(0, nl));
      Put(t->coupling, 8, nl == std::string::npos ? std::string() : text.substr(nl + 1));
      tForceCouplingDef def{};
      const int rc = ResUtil_GetForceCouplingDef(t->coupling, 2, &def);
      if (type == 0) {
        if (rc != 23) std::abort();
        break;
      }
      if (rc != 0 || def.couplingType != type) std::abort();
      const t3DVector& v =
          type == RESUTIL_FC_CONST ? def.force.constant.direction : def.force.variable.direction;
      if (!Finite(v.x, v.y, v.z)) std::abort();
      if (type == RESUTIL_FC_CONST && !Finite(def.force.constant.value)) std::abort();
      fuzz_floor::Reached();
      break;
    }
    default:
      FixedFormat(data[1], data + 2, size - 2);
      break;
  }
  return 0;
}
