// The force editor: tables, arrows, the forces and support points file.
#include "app/geometry/forceedit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/toolkit/select.h"
#include "base/file_detail.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/cfg_scanner.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_mass.h"
#include "ngkernel/flat_interface/kvs_func_names.h"
#include "ngkernel/flat_interface/kvs_func_points.h"

namespace {

constexpr const char* kWindow = "W_KV_ForceEditor";
constexpr const char* kForces = "W_KV_ForceEditor.GB_Forces.TF_Forces";
constexpr const char* kSupports = "W_KV_ForceEditor.GB_SupportPoints.TF_SupportPoints";
constexpr const char* kVersion = "FORCES_AND_SUPPORT_POINTS_V1_0";
constexpr int kArrowKind = 2;
constexpr int kUpdateForces = 0x8000;
constexpr int kArrowMask = 256;
constexpr std::size_t kFileName = 29;

const tForceKernel kKernel = {KVS_GetExternalForces,  KVS_DefineExternalForce,
                              KVS_DelExternalForce,   KVS_GetSupportPoints,
                              KVS_DefineSupportPoint, KVS_DeleteSupportPoint};
tForceKernel gKernel = kKernel;
bool gRegistered = false;

DM_ID Table(const char* path) { return KV_FindObject(path); }
DM_UInt U(int v) { return static_cast<DM_UInt>(v); }
int Rows(DM_ID t) { return t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 0; }
std::string Cell(DM_ID t, int row, int col) {
  const char* s = t ? BdmGetStringIdx(t, DMA_content, U(row), U(col)) : nullptr;
  return s ? s : "";
}
void SetCell(DM_ID t, int row, int col, const std::string& text) {
  KV_SetStringIdxNoRule(t, DMA_content, U(row), U(col), text.c_str());
}
long Data(DM_ID t, int row) {
  return static_cast<long>(BdmGetIntegerIdx(t, DMA_userdata, U(row), 1));
}
void SetData(DM_ID t, int row, long v) {
  BdmSetIntegerIdx(t, DMA_userdata, U(row), 1, static_cast<DM_Int>(v));
}
void ClearRow(DM_ID t, int row) {
  for (int c = 1; c <= 3; ++c) SetCell(t, row, c, "");
  SetData(t, row, 0);
}

long Manikin() {
  long m = 0;
  return KVS_GetActiveManikin(&m) == 0 && m > 0 ? m : 0;
}
int Show(int number, const char* parameter = nullptr) {
  if (parameter)
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, parameter,
               MSG_PAR_END);
  else
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}

// A force file that was not loaded: the message names it and why ("%1%
// cannot be opened: %2%."); the result is `number`.
int NotLoaded(int number, const char* path, const std::string& why) {
  KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 4105, nullptr, MSG_PAR_STRING, path,
             MSG_PAR_STRING, why.c_str(), MSG_PAR_END);
  return number;
}

// The kernel's lists, freed when they go.  The list release leaves an empty
// list as it is, so the arrays a kernel hands over with no entries are freed
// here.  The union is value-initialised, every byte zero: "{}" on a union
// member sets only its first member (clang leaves the rest as the stack
// had it), and a kernel that refuses a list writes nothing into it.
template <class T>
void FreeArray(T** p) {
  if (*p) MemFreeF2(p, __FILE__, __LINE__);
  *p = nullptr;
}
struct Forces {
  tListObject list = tListObject();
  ~Forces() {
    DestroyListObjectCont(&list, LT_FORCES);
    FreeArray(&list.forces.bodyPointIds);
    FreeArray(&list.forces.forces);
    FreeArray(&list.forces.forceIds);
  }
};
struct Supports {
  tListObject list = tListObject();
  ~Supports() {
    DestroyListObjectCont(&list, LT_IDS);
    FreeArray(&list.ids.ids);
  }
};

std::string BodyPointName(long manikin, long id, long form) {
  char* n = nullptr;
  if (KVS_MapId2Name(manikin, MPM_BODYPOINT, id, form, &n) != 0 || !n) {
    kvsFreeString(&n);
    return std::string();
  }
  std::string out = n;
  kvsFreeString(&n);
  return out;
}

int ArrowGraph(long forceId) {
  int graph = 0;
  return KV_GraphAdminGetVectorGraphID(static_cast<int>(forceId), kArrowKind, &graph) == 0 ? graph
                                                                                           : 0;
}
void DeleteArrow(long forceId) {
  if (const int graph = ArrowGraph(forceId)) {
    KV_GraphAdminDeleteVector(graph);
    KV_DisplayVectorDelete(graph);
  }
}

// Fills a row with the body point's two names; false when the generic
// name cannot be found.
bool FillNames(DM_ID t, int row, long manikin, long bodyPoint) {
  const std::string generic = BodyPointName(manikin, bodyPoint, OF_GENERIC);
  if (generic.empty()) return false;
  SetCell(t, row, 1, generic);
  SetCell(t, row, 2, BodyPointName(manikin, bodyPoint, OF_INDIVIDUAL));
  return true;
}

void Raise() { KV_UpdateAnalysis(kUpdateForces); }
void UpdateOnReason(int) { KV_ForceEditUpdateVectors(); }
void InitOnReason(int) { KV_ForceEditInit(); }

int MaskRule(int value) {
  DM_Value a{};
  a.type = DT_integer;
  a.value.integer = value;
  return DM_CallRule(KV_GetDialogID(), "ForceEditMaskInit", 1, &a, nullptr) ? 0 : 1;
}

int gPickKind = 0;  // 0 a force, 1 a support point
int Picked(KDS_InputList* s) { return KV_ForceEditPicked(s); }
int PickCancelled(int) { return KV_ForceEditSelectForceStop(); }

// The name of a row as the file takes it: individual, else generic.
std::string FileName(DM_ID t, int row) {
  std::string n = Cell(t, row, 2);
  if (n.empty()) n = Cell(t, row, 1);
  if (n.size() > kFileName) n.resize(kFileName);
  return n;
}

int WriteFile(FILE* f) {
  DM_ID forces = Table(kForces), supports = Table(kSupports);
  if (std::fprintf(f, "%s\n", kVersion) < 0) return 68;
  const int n = Rows(forces) - 2;
  std::fprintf(f, "%d\n", n < 0 ? 0 : n);
  for (int r = 2; r < n + 2; ++r) {
    const std::string name = FileName(forces, r);
    if (name.empty()) return 23;
    t3DVector v{};
    const std::string text = Cell(forces, r, 3);
    if (text.empty() || StringToVector(text.c_str(), &v) != 0) return 204;
    std::fprintf(f, "\"%s\", %f, %f, %f\n", name.c_str(), v.x, v.y, v.z);
  }
  const int m = Rows(supports) - 2;
  std::fprintf(f, "%d\n", m < 0 ? 0 : m);
  for (int r = 2; r < m + 2; ++r) {
    const std::string name = FileName(supports, r);
    if (name.empty()) return 23;
    std::fprintf(f, "\"%s\"\n", name.c_str());
  }
  return std::ferror(f) ? 68 : 0;
}

// Reads the file's content after its version; the first error's number.
int ReadFile(long manikin) {
  char token[CFG_TOKEN_BUFFER_SIZE];
  auto number = [&](double* v) {
    if (CFG_GetToken(token) != CFG_TOKEN_NUMBER) return false;
    std::memcpy(v, token, sizeof *v);
    return true;
  };
  auto bodyPoint = [&](long* id) { return KVS_MapName2Id(manikin, MPM_BODYPOINT, token, id) == 0; };
  if (CFG_GetToken(token) != CFG_TOKEN_WORD || std::strcmp(token, kVersion) != 0) return 83;
  double count = 0;
  if (!number(&count)) return 83;
  for (long k = 0; k < static_cast<long>(count); ++k) {
    if (CFG_GetToken(token) != CFG_TOKEN_STRING) return 83;
    const std::string name = token;
    double xyz[3] = {0, 0, 0};
    for (double& c : xyz)
      if (CFG_GetToken(token) != CFG_TOKEN_COMMA || !number(&c)) return 83;
    std::snprintf(token, sizeof token, "%s", name.c_str());
    long id = 0, force = 0;
    if (!bodyPoint(&id)) return 99;
    const t3DVector v{xyz[0], xyz[1], xyz[2]};
    if (gKernel.defineForce(manikin, id, &v, &force) != 0) return 206;
  }
  if (!number(&count)) return 83;
  for (long k = 0; k < static_cast<long>(count); ++k) {
    if (CFG_GetToken(token) != CFG_TOKEN_STRING) return 83;
    long id = 0, support = 0;
    if (!bodyPoint(&id)) return 99;
    if (gKernel.defineSupportPoint(manikin, id, &support) != 0) return 81;
  }
  return 0;
}

// The macro command OpenForceDataSet.
bool Command(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "OpenForceDataSet") return false;
  if (rc) *rc = KV_ForceEditLoadForces(argv[1]);
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(Command); }
} g_installCommands;

}  // namespace

extern "C" {

void KV_ForceEditSetKernel(const tForceKernel* kernel) { gKernel = kernel ? *kernel : kKernel; }

int KV_ForceEditArrowOf(long forceId) { return ArrowGraph(forceId); }

int KV_ForceEditInit(void) {
  if (!gRegistered) {
    gRegistered = true;
    KV_AddUpdateFunction(kWindow, 0x103, UpdateOnReason);
    KV_AddUpdateFunction(kWindow, 0x228, InitOnReason);
  }
  const long manikin = Manikin();
  if (!manikin) return Show(10);
  DM_ID forces = Table(kForces), supports = Table(kSupports);
  if (!forces || !supports) return 23;
  {
    Forces f;
    if (gKernel.getForces(manikin, &f.list.forces) != 0) return Show(204);
    const int n = f.list.forces.count;
    BdmSetInteger(forces, DMA_rowcount, 0, n + 2);
    for (int k = 0; k < n; ++k) {
      if (!FillNames(forces, k + 2, manikin, f.list.forces.bodyPointIds[k])) return Show(98);
      char* text = nullptr;
      VectorToString(&f.list.forces.forces[k], &text, 2);
      SetCell(forces, k + 2, 3, text ? text : "");
      StrFreeF2(&text, __FILE__, __LINE__);
      SetData(forces, k + 2, f.list.forces.forceIds[k]);
    }
    ClearRow(forces, n + 2);
  }
  {
    Supports s;
    if (gKernel.getSupportPoints(manikin, &s.list.ids) != 0) return Show(204);
    const int m = s.list.ids.count;
    BdmSetInteger(supports, DMA_rowcount, 0, m + 2);
    for (int k = 0; k < m; ++k) {
      if (!FillNames(supports, k + 2, manikin, s.list.ids.ids[k])) return Show(98);
      SetData(supports, k + 2, s.list.ids.ids[k]);
    }
    ClearRow(supports, m + 2);
  }
  return KV_ForceEditUpdateVectors();
}

int KV_ForceEditUpdateVectors(void) {
  const long manikin = Manikin();
  if (!manikin) return 0;
  Forces f;
  if (gKernel.getForces(manikin, &f.list.forces) != 0) return Show(204);
  int rc = 0;
  for (int k = 0; k < f.list.forces.count; ++k) {
    t3DPoint at{};
    if (KVS_GetBodyPointCoords(manikin, f.list.forces.bodyPointIds[k], &at) != 0) {
      rc = Show(55);
      continue;
    }
    const t3DVector& v = f.list.forces.forces[k];
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float s[3] = {float(at.x), float(at.y), float(at.z)};
    const float d[3] = {float(v.x), float(v.y), float(v.z)};
    const long id = f.list.forces.forceIds[k];
    if (const int graph = ArrowGraph(id)) {
      if (KV_DisplayVectorUpdate(graph, s, d, 10 * length) != 0) rc = Show(23);
      continue;
    }
    int graph = 0;
    if (KV_DisplayVectorCreate(kArrowKind, s, d, 10 * length, nullptr, &graph) != 0) {
      rc = Show(23);
      continue;
    }
    const tGAVector entry{static_cast<int>(id), kArrowKind, graph};
    if (KV_GraphAdminInsertVector(&entry) != 0) {
      KV_DisplayVectorDelete(graph);
      rc = Show(23);
    }
  }
  UpdateExistingWorkspaces(kArrowMask);
  return rc;
}

int KV_ForceEditDeInit(void) {
  KV_ForceEditSelectForceStop();
  const long manikin = Manikin();
  if (!manikin) return 10;
  Forces f;
  if (gKernel.getForces(manikin, &f.list.forces) != 0) return Show(204);
  for (int k = 0; k < f.list.forces.count; ++k) DeleteArrow(f.list.forces.forceIds[k]);
  UpdateExistingWorkspaces(kArrowMask);
  return 0;
}

int KV_ForceEditNewForce(void) {
  gPickKind = 0;
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (const int rc = KV_InitSelection(KV_SELECT_MANIKIN, 0, 0x20, 0, Picked, PickCancelled, 6))
    return Show(rc);
  MaskRule(0);
  return 0;
}

int KV_ForceEditNewSupportPoint(void) {
  gPickKind = 1;
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (const int rc = KV_InitSelection(KV_SELECT_MANIKIN, 0, 0x20, 0, Picked, PickCancelled, 6))
    return Show(rc);
  MaskRule(1);
  return 0;
}

int KV_ForceEditSelectForceStop(void) {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  MaskRule(2);
  return 0;
}
int KV_ForceEditSelectSPStop(void) { return KV_ForceEditSelectForceStop(); }

int KV_ForceEditPicked(KDS_InputList* selection) {
  const long manikin = Manikin();
  if (!manikin) return Show(10);
  const KDS_InputElem* e = selection && selection->count > 0 ? selection->first : nullptr;
  long bodyPoint = 0;
  if (!e || e->kind != KDS_INPUT_MANIKIN || !e->payload.manikin.name ||
      KVS_MapName2Id(manikin, MPM_BODYPOINT, e->payload.manikin.name, &bodyPoint) != 0)
    return Show(38);
  if (gPickKind == 0) {
    const t3DVector v{1, 0, 0};
    long id = 0;
    if (gKernel.defineForce(manikin, bodyPoint, &v, &id) != 0) return Show(206);
  } else {
    long id = 0;
    if (gKernel.defineSupportPoint(manikin, bodyPoint, &id) != 0) return Show(81);
  }
  const int rc = KV_ForceEditInit();
  Raise();
  return rc;
}

int KV_ForceEditForceModified(int row, int column) {
  const long manikin = Manikin();
  if (!manikin) return Show(10);
  DM_ID t = Table(kForces);
  if (!t || row < 2 || row > Rows(t)) return 23;
  const long force = Data(t, row);
  std::string name = Cell(t, row, column == 3 ? 1 : column);
  if (column == 1 || column == 2) {
    long kind = 0;
    char* other = nullptr;
    const int r = GenOrIndName(manikin, name.c_str(), MPM_BODYPOINT, &kind, &other);
    const std::string o = other ? other : "";
    StrFreeF2(&other, __FILE__, __LINE__);
    if (r == 0) {
      SetCell(t, row, kind == OF_GENERIC ? 1 : 2, name);
      SetCell(t, row, kind == OF_GENERIC ? 2 : 1, o);
    } else if (r == 1) {
      SetCell(t, row, 1, name);
      SetCell(t, row, 2, "");
    } else if (r == 2) {
      SetCell(t, row, 1, "");
      SetCell(t, row, 2, name);
    } else {
      Show(38);
      KV_ForceEditInit();
      return 38;
    }
  }
  long bodyPoint = 0;
  const bool named = KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &bodyPoint) == 0;
  const std::string text = Cell(t, row, 3);
  t3DVector v{};
  const bool vector = !text.empty() && StringToVector(text.c_str(), &v) == 0;
  if (column == 3 && !text.empty() && !vector) return Show(43);
  if (!named || !vector) return 0;
  if (force) {
    gKernel.deleteForce(manikin, force);
    // The replaced force's arrow goes with it.
    DeleteArrow(force);
    SetData(t, row, 0);
  } else {
    BdmSetInteger(t, DMA_rowcount, 0, row + 1);
    ClearRow(t, row + 1);
  }
  long id = 0;
  if (gKernel.defineForce(manikin, bodyPoint, &v, &id) != 0) return Show(206);
  SetData(t, row, id);
  KV_ForceEditUpdateVectors();
  Raise();
  return 0;
}

int KV_ForceEditSupportPointMod(int row, int column) {
  const long manikin = Manikin();
  if (!manikin) return Show(10);
  DM_ID t = Table(kSupports);
  if (!t || row < 2 || row > Rows(t) || column < 1 || column > 2) return 23;
  const std::string name = Cell(t, row, column);
  long kind = 0;
  char* other = nullptr;
  const int r = GenOrIndName(manikin, name.c_str(), MPM_BODYPOINT, &kind, &other);
  const std::string o = other ? other : "";
  StrFreeF2(&other, __FILE__, __LINE__);
  if (r == 0) {
    SetCell(t, row, kind == OF_GENERIC ? 1 : 2, name);
    SetCell(t, row, kind == OF_GENERIC ? 2 : 1, o);
  } else if (r == 1) {
    SetCell(t, row, 2, "");
  } else if (r == 2) {
    SetCell(t, row, 1, "");
  } else {
    SetCell(t, row, 1, "");
    SetCell(t, row, 2, "");
  }
  long bodyPoint = 0;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &bodyPoint) != 0) {
    Show(38);
    return 99;
  }
  if (const long old = Data(t, row)) {
    gKernel.deleteSupportPoint(manikin, old);
  } else {
    BdmSetInteger(t, DMA_rowcount, 0, row + 1);
    ClearRow(t, row + 1);
  }
  long id = 0;
  if (gKernel.defineSupportPoint(manikin, bodyPoint, &id) != 0) {
    Show(81);
    KV_ForceEditInit();
    return 81;
  }
  SetData(t, row, bodyPoint);
  Raise();
  return 0;
}

int KV_ForceEditDeleteForce(void) {
  const long manikin = Manikin();
  if (!manikin) return Show(10);
  DM_ID t = Table(kForces);
  for (int r = Rows(t); r >= 2; --r) {
    if (!BdmGetBooleanIdx(t, DMA_active, U(r), 1)) continue;
    const long force = Data(t, r);
    if (!force) continue;
    DeleteArrow(force);
    if (gKernel.deleteForce(manikin, force) != 0) return Show(207);
    KV_DeleteTFRow(t, r);
  }
  Raise();
  UpdateExistingWorkspaces(kArrowMask);
  return 0;
}

int KV_ForceEditDeleteSupportPoint(void) {
  const long manikin = Manikin();
  if (!manikin) return Show(10);
  DM_ID t = Table(kSupports);
  for (int r = Rows(t); r >= 2; --r) {
    if (!BdmGetBooleanIdx(t, DMA_active, U(r), 1)) continue;
    long bodyPoint = 0;
    if (KVS_MapName2Id(manikin, MPM_BODYPOINT, Cell(t, r, 1).c_str(), &bodyPoint) != 0)
      return Show(38);
    if (gKernel.deleteSupportPoint(manikin, bodyPoint) != 0) return Show(207);
    KV_DeleteTFRow(t, r);
  }
  Raise();
  return 0;
}

int KV_ForceEditSaveForces(const char* path) {
  if (!path || !*path) return Show(68, "");
  if (FILE* probe = std::fopen(path, "r")) {
    std::fclose(probe);
    int answer = 0;
    KV_Message("W_KV_Main", KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path,
               MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  // Written beside the file and moved over it once complete: a failing
  // write keeps the previous file.
  const std::string temporary = std::string(path) + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) return Show(68, path);
  int rc = WriteFile(f);
  if (std::fclose(f) != 0 && rc == 0) rc = 68;
  if (rc == 0 && std::rename(temporary.c_str(), path) != 0) rc = 68;
  if (rc != 0) {
    std::remove(temporary.c_str());
    return rc == 68 ? Show(68, path) : Show(rc);
  }
  return 0;
}

int KV_ForceEditLoadForces(const char* path) {
  const long manikin = Manikin();
  if (!manikin)
    return path && *path ? NotLoaded(10, path, "there is no manikin to take the forces; create or "
                                               "open a manikin first")
                         : Show(10);
  if (Rows(Table(kForces)) > 2 || Rows(Table(kSupports)) > 2) {
    unsigned pressed = 0;
    KV_ExtMessage("W_KV_Main", KV_SEV_QUERY, "TX_Replace", "TX_Merge", "TX_Cancel", nullptr,
                  nullptr, nullptr, 27, 1, &pressed, nullptr, MSG_PAR_END);
    if (pressed == 3 || pressed == 0) return 0;
    if (pressed == 1) {
      Forces f;
      if (gKernel.getForces(manikin, &f.list.forces) != 0) return Show(204);
      for (int k = 0; k < f.list.forces.count; ++k) {
        DeleteArrow(f.list.forces.forceIds[k]);
        if (gKernel.deleteForce(manikin, f.list.forces.forceIds[k]) != 0) return Show(207);
      }
      Supports s;
      if (gKernel.getSupportPoints(manikin, &s.list.ids) != 0) return Show(204);
      for (int k = 0; k < s.list.ids.count; ++k)
        if (gKernel.deleteSupportPoint(manikin, s.list.ids.ids[k]) != 0) return Show(207);
    }
  }
  if (!path || !*path) return NotLoaded(13, "", "no file was named");
  if (const std::string why = file_detail::ReadProblem(path); !why.empty())
    return NotLoaded(13, path, why);
  if (CFG_OpenFile(path) != 0) {
    CFG_CloseFile();
    return NotLoaded(13, path, "it cannot be opened");
  }
  const int rc = ReadFile(manikin);
  const int line = CFG_TokenLine();
  CFG_CloseFile();
  if (rc)
    NotLoaded(rc, path,
              "the forces or support points in it cannot be read (reading stopped on line " +
                  std::to_string(line) + ")");
  KV_ForceEditInit();
  Raise();
  return rc;
}

int KV_ForceEditSave(void) {
  char dir[1024];
  KV_UserProfileDir(dir, sizeof dir);
  if (KV_FileSelect("TX_KV_Save", "TX_KV_SaveForces", 0, 0, KV_ForceEditSaveForces, dir, sizeof dir,
                    nullptr) == 3) {
    Show(24);
    return 1;
  }
  return 0;
}

int KV_ForceEditOpen(void) {
  char dir[1024];
  KV_UserProfileDir(dir, sizeof dir);
  if (KV_FileSelect("TX_KV_Open", "TX_KV_LoadForces", 0, 0, KV_ForceEditLoadForces, dir, sizeof dir,
                    nullptr) == 3) {
    Show(13);
    return 1;
  }
  return 0;
}

}  // extern "C"
