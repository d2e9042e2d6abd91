// Trajectories in the scene, the trajectory editor's support point table and
// the list of trajectories with its file commands.
#include "app/motion/traject.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/motion/animsim.h"
#include "app/motion/phaseedit.h"
#include "app/posture/restrutil.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvprogress.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectjoints.h"
#include "app/toolkit/trackview.h"
#include "base/file_detail.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"
#include "geomkvs/konvGOD.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdskorsys.h"
#include "misc/tools/kv_utils.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The editor is reached through dialog paths, and the objects behind them are looked up again at
// each use. No dialog object is kept between calls, so a closed editor shows up as a zero object,
// which the helpers below treat as an empty table.
constexpr const char* kWindow = "W_KV_TrajectoryEditor";
constexpr const char* kModule = "TED";
constexpr const char* kTablePath = "W_KV_TrajectoryEditor.GB_GroupSuppPts.TF_PointsOfSupport";
constexpr const char* kListPath = "W_KV_TrajectoryEditor.GB_Trajectories.TF_Trajectories";
constexpr const char* kNamePath = "W_KV_TrajectoryEditor.ET_TrajectoryName";
// The key of this module's updates: KV_TrajectoriesInit registers UpdateFunction under it, and the
// commands pass it to KV_UpdateAnalysis after changing trajectories. Both uses must keep the same
// value.
constexpr int kUpdateTrajectories = 16;

// One drawn trajectory: its curve object.
struct Drawn {
  // This is the key FindDrawn compares, so it must follow a change of the trajectory's name;
  // KV_ReplaceSelTrajectory renames it for that reason.
  std::string trajectory;
  // KV_UndrawTrajectory deletes the curve by this name and not by the record's geometry name.
  std::string curve;
  unsigned long curveId = 0;
  long renderKind = 0;
};

// The module's one shared state. The three property sets are built by KV_TrajectoriesInit and
// outlive KV_TrajResetModule, as do the folders, the saved file's name and the installed flag.
struct State {
  PM_Property* groupSet = nullptr;
  PM_Property* curveSet = nullptr;
  PM_Property* pointSet = nullptr;
  std::vector<Drawn> drawn;  // drawing order
  // An ID and not a list row or a pointer: users search the store for it again, and -1 means none.
  // Discard and RemoveOne set it back to -1 before the record is freed.
  int current = -1;          // trajectID shown from the list
  // Cleared when the user ticks the "never show" box in CopyPoint; KV_TrajShowCopyMessage with a
  // nonzero argument switches it on again.
  int showCopyMessage = 1;
  // Row 2 of the table is support point 0 of the record, so row 5 gives 3 here; -1 means that no
  // point is being turned.
  int trackballPoint = -1;  // row - 2 of the row the trackball turns
  int adding = 2;           // 0 while picking support points
  bool manikinPick = false;
  bool trackball = false;
  // Its address is handed to KV_TrackballDataInit, so it lives here and not on the stack.
  // KV_TrajTrackballAxes takes the origin from it for each redraw.
  TrackballData trackData{};
  int trackGraph = 0;  // the trackball's coordinate system display
  int trackRow = 0;
  // The file selection's callback receives a file name and nothing else, so KV_ExportTrajectories
  // leaves the chosen format here for ChosenForExport.
  int exportFormat = 0;
  // Where the file selection starts: for trajectory files (saved, opened,
  // imported) the folder one was last saved to or opened from, at first the
  // private geometry folder of the options (the environment's, which the
  // trajectories belong to); for exports the folder of the last export.
  char trajDirectory[256] = "";
  char directory[256] = "";
  // The trajectory file last written.
  std::string savedFile;
  // Set once the update function, the clear-all callback and the macro commands are in place, so
  // that later calls of KV_TrajectoriesInit do not register them a second time.
  bool installed = false;
};
State g;

// ---- small helpers

DM_ID Obj(const char* path) { return KV_FindObject(path); }
DM_ID Table() { return Obj(kTablePath); }
DM_ID List() { return Obj(kListPath); }

// A missing table and a cell without text both read as an empty string, so callers need to test
// for emptiness alone. Rows and columns count from 1, and the data starts in row 2.
std::string CellText(DM_ID table, int row, int column) {
  if (!table) return "";
  const char* s =
      BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column));
  return s ? s : "";
}
void SetCell(DM_ID table, int row, int column, const std::string& text) {
  if (table)
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                    text.c_str());
}
int RowCount(DM_ID table) { return table ? BdmGetInteger(table, DMA_rowcount, 0) : 0; }
void SetRowCount(DM_ID table, int n) {
  if (table) BdmSetInteger(table, DMA_rowcount, 0, n);
}
bool RowSelected(DM_ID table, int row, int column) {
  return table && BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(row),
                                   static_cast<DM_UInt>(column)) != 0;
}

// All white space removed, upper case.
std::string Clean(const std::string& text) {
  std::string out;
  // Names typed with spaces or in lower case must match the names in the store and in the list: "
  // p 1" becomes "P1". The cast to unsigned char is needed because isspace and toupper are
  // undefined for negative char values.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

// A whole text as one finite number.
bool ParseNumber(const std::string& text, double* value) {
  // strtod converts nothing in an empty text and leaves the end pointer on its terminating zero,
  // which would pass the test below as the number 0. Empty cells are therefore refused first.
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The end pointer must stand at the end of the text: "12 mm" stops at the blank and is refused,
  // and "1e999" overflows to infinity and is refused too. On failure the caller's value stays as
  // it was, which KV_TrajRecordFromTable uses for its default time of 0.
  if (!end || *end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// The result is written after all three components have proved finite, so a refused text leaves
// the caller's vector untouched.
bool ParseVector(const std::string& text, double v[3]) {
  if (text.empty()) return false;
  t3DVector p{};
  if (StringToVector(text.c_str(), &p) != 0) return false;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
  return true;
}

// Components that show as 0.00 are written as 0 (the text form would
// otherwise carry an exponent the cell's reader refuses).
std::string VectorText(const double v[3]) {
  // 0.005 is half a unit of the second decimal. A component of -0.004 becomes 0, while 0.006 stays
  // and shows as 0.01.
  const auto shown = [](double x) { return std::fabs(x) < 0.005 ? 0.0 : x; };
  t3DVector p{shown(v[0]), shown(v[1]), shown(v[2])};
  char* text = nullptr;
  VectorToString(&p, &text, 2);
  std::string out = text ? text : "";
  // VectorToString hands over an allocated text; it is copied into the string above and released
  // here.
  StrFreeF2(&text, __FILE__, __LINE__);
  return out;
}

// Three decimals, in step with the 0.001 within which TimeEdited takes two times for equal.
std::string TimeText(double t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", t);
  return buffer;
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// Scaled by the largest component first, so that huge components give a
// unit vector and no infinity.
void Normalise(double v[3]) {
  const double m = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
  // The negated comparison catches a NaN as well as zero. Such a vector is left as it came, so
  // callers that need a unit vector test the length beforehand.
  if (!(m > 0) || !std::isfinite(m)) return;
  // With (3e200, 4e200, 0) the squares would overflow. Divided by 4e200 it is (0.75, 1, 0) with
  // length 1.25, and the result is (0.6, 0.8, 0).
  for (int i = 0; i < 3; ++i) v[i] /= m;
  const double n = Length(v);
  for (int i = 0; i < 3; ++i) v[i] /= n;
}
void Cross(const double a[3], const double b[3], double out[3]) {
  // The product is built in a local array first, so the output may be one of the two inputs.
  const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  for (int i = 0; i < 3; ++i) out[i] = r[i];
}
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The number of text parameters decides which call is made. A second text without a first sends an
// empty first one, so that the second keeps its place in the message.
int Message(int severity, int kind, long number, int* answer = nullptr,
            const char* parameter = nullptr, const char* second = nullptr,
            const char* owner = kWindow) {
  if (second)
    return KV_MessageModule(owner, kModule, severity, kind, number, answer, MSG_PAR_STRING,
                            parameter ? parameter : "", MSG_PAR_STRING, second, MSG_PAR_END);
  if (parameter)
    return KV_MessageModule(owner, kModule, severity, kind, number, answer, MSG_PAR_STRING,
                            parameter, MSG_PAR_END);
  return KV_MessageModule(owner, kModule, severity, kind, number, answer, MSG_PAR_END);
}
// Returning the number shown lets a caller report and leave in one statement, as in "return
// Error(23)". Callers further up may add a message of their own.
int Error(long number, const char* parameter = nullptr, const char* owner = kWindow) {
  Message(KV_SEV_ERROR, KV_MB_OK, number, nullptr, parameter, nullptr, owner);
  return static_cast<int>(number);
}

// A rule that cannot be run is tolerated: the pending error codes are read out until none is left,
// and the caller is not told. The rule's own result is not used.
void CallRule(const char* rule, int argument, bool withArgument = true) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = argument;
  DM_Value result{};
  result.type = DT_integer;
  if (!DM_CallRule(KV_GetDialogID(), rule, withArgument ? 1 : 0, withArgument ? &arg : nullptr,
                   &result)) {
    DM_ErrorCode codes[16];
    while (DM_QueryError(codes, 16, 0)) {
    }
  }
}

// A window that does not exist counts as hidden, so callers need no separate check before asking.
bool Visible(const char* window) {
  DM_ID w = Obj(window);
  return w && BdmGetBoolean(w, DMA_visible, 0) != 0;
}

// Store look-ups by name: the global index and type; false when absent.
bool Lookup(const char* name, unsigned long* global, long* type, unsigned long* local = nullptr) {
  if (!name || !*name) return false;
  unsigned long l = 0, gl = 0;
  // notFound starts at 1, so a look-up that returns without setting it counts as absent. The
  // outputs are optional and are written on success alone.
  long t = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &l, &t, &gl, &notFound) != 0 || notFound) return false;
  if (global) *global = gl;
  if (type) *type = t;
  if (local) *local = l;
  return true;
}

// 0 stands for "no environment". KV_UpdateTrajectory and KV_UpdateTrajectories discard
// trajectories in that case, since there is no scene to hold them.
int EnvGraph() {
  int graph = 0;
  return KV_GraphAdminGetEnvironmentGraphID(1, &graph) == 0 ? graph : 0;
}

// The scene display of a store object redrawn from the store.
int UpdateObjectDisplay(unsigned long global) {
  long type = 0;
  unsigned long local = 0;
  // The way from the store to the display takes three steps: the global index gives type and local
  // index, these give the display object, and that gives the record to update. 23 is the number
  // this module uses for a general failure.
  if (KGS_GetLocalIndex(global, &type, &local) != 0) return 23;
  int graph = 0;
  const int rc = KV_GraphAdminGetEnvObjGraphID(EnvGraph(), static_cast<int>(type),
                                               static_cast<int>(local), &graph);
  if (rc != 0) return rc;
  KDS_EnvironObjRec* record = KV_DisplayEnvObjectRecord(graph);
  if (!record || KDS_EnvironObj_Update(record) != 0) return 23;
  return 0;
}

// The type is a set of two bits, as KV_TrajRecordFromTable builds it: 1 for positions, 2 for
// orientations, and 3 for both. Other values give an empty text.
const char* TypeText(int type) {
  const char* name = type == 1   ? "TX_KV_TrajectoryType3DPos"
                     : type == 2 ? "TX_KV_TrajectoryType3DOri"
                     : type == 3 ? "TX_KV_TrajectoryType6D"
                                 : nullptr;
  if (!name) return "";
  const char* text = KV_GetStringFromISA(name);
  return text ? text : "";
}

char* NewString(const std::string& s) { return StrNewF2(s.c_str(), __FILE__, __LINE__); }
// The new text arrives as a std::string, so it is already a copy of its own when the old field is
// freed. A caller may therefore pass text taken from the same field.
void SetString(char** field, const std::string& s) {
  StrFreeF2(field, __FILE__, __LINE__);
  *field = NewString(s);
}

// The pointer leads into g.drawn and is valid until the next entry is added or erased.
Drawn* FindDrawn(const char* name) {
  if (!name) return nullptr;
  for (Drawn& d : g.drawn)
    if (d.trajectory == name) return &d;
  return nullptr;
}

// ---- coordinate systems and label

void DeleteCoorSys(tSupportPoint& s, bool fromScene) {
  // An ID of 0 means that nothing is displayed, which makes repeated calls harmless. fromScene is
  // false for the point the trackball turns, because its system has already been taken out of the
  // graph administration.
  if (!s.KorSysID) return;
  if (fromScene) KV_GraphAdminDeleteCoorSys(s.KorSysID);
  KV_DisplayCoorSysDelete(s.KorSysID);
  s.KorSysID = 0;
}

bool IsTrackballTrajectory(const tTrajectory* t) {
  return g.trackball && t && t->trajectID == g.current;
}

void DeleteAllCoorSys(tTrajectory* t) {
  // While the trackball turns a point, that point's stored system is out of the scene but still
  // exists in the display. It is deleted from the display alone, the others from both.
  for (int i = 0; i < t->numSupportPoints; ++i)
    DeleteCoorSys(t->suppPtList[i], !(IsTrackballTrajectory(t) && i == g.trackballPoint));
}

// These two adapters fit the trackball functions to the callback form that
// KV_CallFuncForAllWorkspaces takes.
int HideInWorkspace(tWspContext* w, void* handle) { return KV_TrackballKorSysUnDisplay(w, handle); }
int ShowInWorkspace(tWspContext* w, void* handle) { return KV_TrackballKorSysDisplay(w, handle); }

void ShowCoorSys(tTrajectory* t) {
  // Coordinate systems belong to the open editor. With its window hidden nothing is created, so
  // callers may call this after any change without checking the window themselves.
  if (!KV_TrajAdminTrajectoryIsDrawable(t) || !Visible(kWindow)) return;
  for (int i = 0; i < t->numSupportPoints; ++i) {
    tSupportPoint& s = t->suppPtList[i];
    if (!s.pointUsed || !s.name) continue;
    const bool trackball = IsTrackballTrajectory(t) && i == g.trackballPoint;
    // A system is replaced and not moved. The deletion stands before the test for directions, so a
    // point that has lost its directions loses its old system as well.
    DeleteCoorSys(s, !trackball);
    if (s.specifiedDirections == 0) continue;
    double x = 0, y = 0, z = 0;
    if (TrajAdmin_GetPointCoords(s.name, &x, &y, &z) != 0) continue;
    float o[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, a[3][3];
    for (int k = 0; k < 3; ++k) {
      a[0][k] = static_cast<float>(s.tangent[k]);
      a[1][k] = static_cast<float>(s.normal[k]);
      a[2][k] = static_cast<float>(s.binormal[k]);
    }
    int graph = 0;
    if (KV_DisplayCoorSysCreate(o, a[0], a[1], a[2], &graph) != 0) continue;
    const tGACoorSys entry{0, graph};
    // If the scene does not accept the system, the display object just made is deleted again.
    // KorSysID is set only after both steps, so a nonzero ID means a complete entry.
    if (KV_GraphAdminInsertCoorSys(&entry) != 0) {
      KV_DisplayCoorSysDelete(graph);
      continue;
    }
    s.KorSysID = graph;
    // The rebuilt system of the point being turned gets the same state KV_DirectionTrackball gave
    // the old one: hidden in the workspaces and out of the graph administration, with its ID kept.
    // KV_StopSelectingDirectionT relies on this when it inserts and shows the system again.
    if (trackball) {
      KDS_KorSys record = KV_DisplayCoorSysRecord(graph);
      KV_CallFuncForAllWorkspaces(HideInWorkspace, record);
      KV_GraphAdminDeleteCoorSys(graph);
    }
  }
}

// The first support point that names an existing object.
unsigned long LabelObject(const tTrajectory* t) {
  // The label hangs on this object, and setting and removing it both search for it here. A label
  // must therefore be removed before the support points are renamed or deleted, or the search ends
  // at another object. 0 means that the trajectory has no point to carry a label.
  for (int i = 0; i < t->numSupportPoints; ++i) {
    const tSupportPoint& s = t->suppPtList[i];
    unsigned long id = 0;
    if (s.pointUsed && Lookup(s.name, &id, nullptr)) return id;
  }
  return 0;
}

void SetTrajLabel(const tTrajectory* t) {
  const unsigned long id = LabelObject(t);
  if (!id || !t->name) return;
  tGeoLabel label{t->name, {5.0, 5.0, 5.0}, 1, 12};
  // The display is updated afterwards because the label is changed at the store object and the
  // scene has to pick it up from there.
  SetLabel(id, label);
  UpdateObjectDisplay(id);
}

void RemoveTrajLabel(const tTrajectory* t) {
  const unsigned long id = LabelObject(t);
  if (!id) return;
  RemoveLabel(id);
  UpdateObjectDisplay(id);
}

// ---- grouping

enum class Decision { kAsk, kCopy, kRegroup };

// A copy of the point object on the layer; the support point names it.
int CopyPoint(tTrajectory* t, tSupportPoint& s) {
  unsigned long id = 0;
  long type = 0;
  if (!Lookup(s.name, &id, &type)) return 1;
  kvs_geometry_object o{};
  if (KGS_GetData(type, id, &o) != 0) {
    DestroyGeoObjCont(&o);
    return 1;
  }
  // Support points must be point objects. Another type is refused with 23, while a name that is
  // not in the store gives 1.
  if (o.type != GT_POINT) {
    DestroyGeoObjCont(&o);
    return 23;
  }
  long global = 0, local = 0;
  const int rc = KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o, t->suppPtLayerIndex, &global, &local,
                                                          nullptr, 0);
  DestroyGeoObjCont(&o);
  // KV_GEO_NAME_TAKEN is no failure here: the name the copy really received is read back from the
  // store just below, whatever it is.
  if (rc != 0 && rc != KV_GEO_NAME_TAKEN) return 23;
  char* name = nullptr;
  KGS_GetName(static_cast<unsigned long>(global), &name);
  if (!name) return 23;
  StrFreeF2(&s.name, __FILE__, __LINE__);
  // The text from KGS_GetName now belongs to the support point, which frees it with the record.
  // From here on the trajectory refers to the copy and no longer to the original object.
  s.name = name;
  if (g.showCopyMessage) {
    unsigned pressed = 0;
    int never = 0;
    KV_ExtMessageModule(kWindow, kModule, KV_SEV_INFO, "TX_OK", nullptr, nullptr, nullptr, nullptr,
                        "TX_KV_NeverShowCopyMessage", 44, 1, &pressed, &never, MSG_PAR_STRING,
                        t->name ? t->name : "", MSG_PAR_END);
    // The choice holds for the session's later copies too, until it is reset.
    if (never) g.showCopyMessage = 0;
  }
  return 0;
}

// Puts the curve, if it exists, and the named support points into one group and registers their
// protecting properties. With `ask`, points used elsewhere are copied or moved by the user's
// choice; without it they are taken as they are. Returns 118 when the user cancels.
int Group(tTrajectory* t, bool ask) {
  if (!KV_TrajAdminTrajectoryIsDrawable(t)) return 0;
  unsigned long group = 0;
  bool curvePresent = false;
  unsigned long curveId = 0;
  long curveType = 0;
  if (t->geomName && Lookup(t->geomName, &curveId, &curveType)) {
    curvePresent = true;
    int has = 0;
    char* parent = nullptr;
    unsigned long parentId = 0;
    if (const int rc = KV_TrajGeoObjectHasParent(t->geomName, &has, &parent, &parentId)) return rc;
    // A curve that already stands in a group brings that group along, so grouping a trajectory
    // again does not create a second one.
    if (has && parent && *parent) group = parentId;
    StrFreeF2(&parent, __FILE__, __LINE__);
  }
  if (!group) {
    std::string name = Clean(std::string(t->name ? t->name : "") + "_GROUP");
    // Group names are cut to 49 characters, and StaleDrawing makes the same cut before it
    // compares. A name of 45 letters with "_GROUP" has 51 characters and ends in "_GRO" after the
    // cut.
    if (name.size() > 49) name.resize(49);
    long global = 0;
    if (const int rc = KV_CreateGeoGroup(name.c_str(), nullptr, &global)) return rc;
    group = static_cast<unsigned long>(global);
    if (PM_ManagerRegisterPropByIndex(group, g.groupSet) != 0) return 23;
  }
  // Stored before the members are added: when a later step fails, KV_UndrawTrajectory finds the
  // group through this index and can dissolve it.
  t->globalIndexOfGroup = static_cast<int32_t>(group);
  if (curvePresent) {
    if (const int rc = KV_AddElementToGeoGroup(t->geomName, static_cast<long>(group))) return rc;
    if (PM_ManagerRegisterPropByName(t->geomName, g.curveSet) != 0) return 23;
  }
  // Holds the answer of the "all" buttons for the remaining points; kAsk means that the next
  // doubtful point brings up the question again.
  Decision rest = Decision::kAsk;
  bool copied = false;
  for (int i = 0; i < t->numSupportPoints; ++i) {
    tSupportPoint& s = t->suppPtList[i];
    if (!s.pointUsed || !s.name || !*s.name) continue;
    bool copy = false;
    if (ask) {
      int registered = 0;
      PM_ManagerIsNameRegistered(s.name, &registered);
      int has = 0;
      char* parent = nullptr;
      unsigned long parentId = 0;
      KV_TrajGeoObjectHasParent(s.name, &has, &parent, &parentId);
      StrFreeF2(&parent, __FILE__, __LINE__);
      // Already in this group, so there is nothing to add. This also covers a point that the
      // trajectory uses twice, since its first use put it here.
      if (has && parentId == group) continue;
      // A point in a foreign group without protection is the user's to decide. Otherwise a
      // registered point is copied without a question, because another object's protection rests
      // on it, and a free, unregistered point is used directly.
      if (has && !registered) {
        Decision d = rest;
        if (d == Decision::kAsk) {
          unsigned pressed = 0;
          KV_ExtMessageModule(kWindow, kModule, KV_SEV_QUERY, "TX_Copy", "TX_Regroup", "TX_CopyAll",
                              "TX_RegroupAll", "TX_Cancel", nullptr, 53, 1, &pressed, nullptr,
                              MSG_PAR_STRING, s.name, MSG_PAR_END);
          switch (pressed) {
            case 1:
              d = Decision::kCopy;
              break;
            case 2:
              d = Decision::kRegroup;
              break;
            case 3:
              // The answer for all is also the answer for the present point, so both variables are
              // set in one go.
              d = rest = Decision::kCopy;
              break;
            case 4:
              d = rest = Decision::kRegroup;
              break;
            // Cancel, or a closed box, ends the grouping here. Points handled before stay in the
            // group until the caller undraws the trajectory.
            default:
              return 118;
          }
        }
        copy = d == Decision::kCopy;
      } else {
        copy = registered != 0;
      }
    }
    if (copy) {
      // CopyPoint changes the support point's name, so the two calls below act on the copy and
      // leave the original in its own group.
      if (const int rc = CopyPoint(t, s)) return rc;
      copied = true;
    }
    if (KV_AddElementToGeoGroup(s.name, static_cast<long>(group)) != 0) return 23;
    if (PM_ManagerRegisterPropByName(s.name, g.pointSet) != 0) return 23;
  }
  // Copies carry new names. The curve and the editor's table were made from the old ones, so both
  // are brought up to date.
  if (curvePresent && copied) {
    if (const int rc = KV_UpdateTrajectory(t)) return rc;
    if (const int rc = KV_ShowTrajectInfo(t->name)) return rc;
  }
  return 0;
}

// Undoes the registration made in Group and leaves the point objects in the store, for
// trajectories that are removed or replaced while their points are kept.
void WithdrawPointProtection(tTrajectory* t) {
  for (int i = 0; i < t->numSupportPoints; ++i)
    if (t->suppPtList[i].pointUsed && t->suppPtList[i].name)
      PM_ManagerDeregisterPropByName(t->suppPtList[i].name);
}

int DissolveGroup(tTrajectory* t) {
  // An index of 0 or less means that there is no group; the call then succeeds without doing
  // anything.
  if (t->globalIndexOfGroup <= 0) return 0;
  const unsigned long group = static_cast<unsigned long>(t->globalIndexOfGroup);
  // The highlight goes first, while the group still exists to be addressed.
  KV_SetHighlight_Element(group, 0);
  // The group record alone: its members keep their own properties.
  char* name = nullptr;
  KGS_GetName(group, &name);
  const int withdrawn = name ? PM_ManagerDeregisterPropByName(name) : 0;
  StrFreeF2(&name, __FILE__, __LINE__);
  if (withdrawn != 0 && withdrawn != 99) return 23;
  // The index is cleared only after the ungrouping has succeeded, so after a failure the record
  // still knows its group.
  if (KGS_UngroupEntity(group) != 0) return 145;
  t->globalIndexOfGroup = 0;
  return 0;
}

// Point check: every named support point is a point object.
int CheckSupportPoints(const tTrajectory* t, bool report) {
  // Rows that hold an orientation without a point pass. The search stops at the first bad point,
  // so `report` shows at most one message per call.
  for (int i = 0; i < t->numSupportPoints; ++i) {
    const tSupportPoint& s = t->suppPtList[i];
    if (!s.pointUsed) continue;
    long type = 0;
    if (!s.name || !Lookup(s.name, nullptr, &type) || type != GT_POINT) {
      if (report)
        Message(KV_SEV_INFO, KV_MB_OK, 18, nullptr, t->name ? t->name : "", s.name ? s.name : "");
      return 1;
    }
  }
  return 0;
}

// Undrawn, out of the store, freed.
void Discard(tTrajectory* t) {
  // The steps need this order: undrawing uses the record's names and leaves the store's entry
  // alone, removal uses its ID, and freeing comes last. Afterwards the caller's pointer no longer
  // refers to a record.
  if (t->trajectID == g.current) g.current = -1;
  KV_UndrawTrajectory(t);
  KV_TrajAdminRemoveTrajectory(t->trajectID);
  KV_TrajAdminFreeTrajectory(&t);
}

// Render data into the curve object and its display; 0 or the message shown.
int RefreshCurve(tTrajectory* t, unsigned long curveId, bool* discarded) {
  kvs_geometry_object render{};
  // Both containers start out empty, so each way out can destroy them without knowing how far the
  // work came.
  if (KV_TrajAdminGetRender(t, &render) != 0) {
    DestroyGeoObjCont(&render);
    return Error(23, "KV_TrajAdminGetRender");
  }
  kvs_geometry_object* data = &render;
  kvs_geometry_object converted{};
  // The curve is kept in the store as a B-spline, the form in which KV_DrawTrajectory creates it
  // and StaleDrawing looks for it. A polynomial curve is converted before it is stored.
  if (render.type == GT_POLYNOMIAL_CURVE) {
    if (konvGeoObjDataC(&render, GT_BSPLINE_CURVE, &converted) != 0) {
      DestroyGeoObjCont(&render);
      DestroyGeoObjCont(&converted);
      return Error(23, "konvGeoObjDataC");
    }
    data = &converted;
  }
  // The store is changed first and the display then updated from it. The data can be destroyed
  // right after this call, since the steps below use indices alone.
  const long set = KGS_SetData(curveId, data);
  DestroyGeoObjCont(&render);
  DestroyGeoObjCont(&converted);
  if (set != 0) return Error(23, "KGS_SetData");
  long type = 0;
  unsigned long local = 0;
  KGS_GetLocalIndex(curveId, &type, &local);
  int graph = 0;
  if (const int rc = KV_GraphAdminGetEnvObjGraphID(EnvGraph(), static_cast<int>(type),
                                                   static_cast<int>(local), &graph)) {
    Error(rc, "KV_GraphAdminGetEnvObjGraphID");
    return rc;
  }
  KDS_EnvironObjRec* record = KV_DisplayEnvObjectRecord(graph);
  if (!record || KDS_EnvironObj_Update(record) != 0) return Error(23, " KDS_EnvironObj_Update");
  (void)discarded;
  return 0;
}

}  // namespace

extern "C" {

// On success the parent's name is an allocated text in either case, empty when there is no parent,
// and the caller frees it. When the object is unknown the result is 1 and the outputs are cleared.
int KV_TrajGeoObjectHasParent(const char* name, int* hasParent, char** parentName,
                              unsigned long* parentId) {
  if (!name || !*name || !hasParent || !parentName || !parentId) return 3;
  *hasParent = 0;
  *parentName = nullptr;
  *parentId = 0;
  unsigned long id = 0;
  if (!Lookup(name, &id, nullptr)) return 1;
  unsigned long local = 0, global = 0;
  char* father = nullptr;
  KGS_GetFather(id, &local, &global, &father);
  if (global) {
    *hasParent = 1;
    *parentName = father;
    *parentId = global;
  } else {
    StrFreeF2(&father, __FILE__, __LINE__);
    *parentName = NewString("");
  }
  return 0;
}

// A trajectory that is missing or has no group counts as done, so callers can switch the highlight
// without testing for a group first.
int KV_TrajHighlightGroup(const tTrajectory* t, int on) {
  if (!t || t->globalIndexOfGroup <= 0) return 0;
  return KV_SetHighlight_Element(static_cast<unsigned long>(t->globalIndexOfGroup), on ? 1 : 0);
}

int KV_TrajShowCopyMessage(int reset) {
  if (reset) g.showCopyMessage = 1;
  return g.showCopyMessage;
}

void KV_TrajResetModule(void) {
  // The state is forgotten and nothing more: no curve is deleted and no group dissolved. This
  // suits a moment at which the scene itself no longer holds these objects.
  g.drawn.clear();
  g.current = -1;
  g.showCopyMessage = 1;
  g.trackballPoint = -1;
  g.adding = 2;
  g.manikinPick = false;
  g.trackball = false;
  g.trackGraph = 0;
}

// Drawing runs in a fixed order: group the points, compute the curve, create its object, add
// label, group and protection, and finally enter it in the drawn list. A trajectory that is not
// drawable succeeds without a drawing.
int KV_DrawTrajectory(tTrajectory* t) {
  if (!t) return 3;
  if (!KV_TrajAdminTrajectoryIsDrawable(t)) return 0;
  int rc = 0;
  // The format decides whether points in use elsewhere lead to a question. Trajectories made in
  // the editor have format 0 and ask; formats 2, 4, 5 and 6 take the points as they are, and a
  // format outside 0 to 6 is not grouped at all.
  switch (t->format) {
    case 0:
    case 1:
    case 3:
      rc = Group(t, true);
      break;
    case 2:
    case 4:
    case 5:
    case 6:
      rc = Group(t, false);
      break;
    default:
      break;
  }
  if (rc) return rc;
  // The curve is computed after the grouping, because the grouping may have put copies under new
  // names in place of support points.
  kvs_geometry_object render{};
  if (KV_TrajAdminGetRender(t, &render) != 0) {
    DestroyGeoObjCont(&render);
    return 1;
  }
  const long kind = render.type;
  kvs_geometry_object* data = &render;
  kvs_geometry_object converted{};
  if (render.type == GT_POLYNOMIAL_CURVE) {
    if (konvGeoObjDataC(&render, GT_BSPLINE_CURVE, &converted) != 0) {
      DestroyGeoObjCont(&render);
      DestroyGeoObjCont(&converted);
      return 1;
    }
    data = &converted;
  }
  long global = 0, local = 0;
  // An empty geometry name is passed as no wish at all, so that the object is not asked to carry
  // an empty name.
  const char* wanted = t->geomName && *t->geomName ? t->geomName : nullptr;
  rc = KV_UtilCreateGeoObjectWithNameOnAnyLayer(data, t->trajectLayerIndex, &global, &local, wanted,
                                                0);
  DestroyGeoObjCont(&render);
  DestroyGeoObjCont(&converted);
  if (rc == KV_GEO_NAME_TAKEN) {
    // The name is another object's: the curve made under a variant of it
    // goes again, and the trajectory stays undrawn.
    char* variant = nullptr;
    KGS_GetName(static_cast<unsigned long>(global), &variant);
    if (variant) KV_UtilDeleteGeoObject(variant);
    StrFreeF2(&variant, __FILE__, __LINE__);
    return rc;
  }
  if (rc != 0) return rc;
  // The name is read back and not assumed, because it may have been chosen by the store; the
  // record and the drawn list must both hold the real one.
  char* created = nullptr;
  KGS_GetName(static_cast<unsigned long>(global), &created);
  if (!created) return 8;
  // A trajectory of pure orientations has no point objects, so it gets neither label nor group nor
  // curve protection.
  if (t->numSupportPoints6D + t->numSupportPoints3DPos > 0) {
    SetTrajLabel(t);
    // The curve joins the group of the first used support point. The loop ends there with its
    // break, since after the grouping the used points share one group.
    for (int i = 0; i < t->numSupportPoints; ++i) {
      const tSupportPoint& s = t->suppPtList[i];
      if (!s.pointUsed || !s.name) continue;
      int has = 0;
      char* parent = nullptr;
      unsigned long parentId = 0;
      KV_TrajGeoObjectHasParent(s.name, &has, &parent, &parentId);
      const bool named = has && parent && *parent;
      StrFreeF2(&parent, __FILE__, __LINE__);
      if (named &&
          KGS_InsertGeoObjectIntoGroup(static_cast<unsigned long>(global), parentId, 1) != 0) {
        StrFreeF2(&created, __FILE__, __LINE__);
        return 1;
      }
      break;
    }
    if (PM_ManagerRegisterPropByName(created, g.curveSet) != 0) {
      StrFreeF2(&created, __FILE__, __LINE__);
      return 23;
    }
  }
  // The entry copies the texts, so the order matters little for them, but the record then takes
  // over `created` itself. It must not be freed after this point.
  g.drawn.push_back(
      Drawn{t->name ? t->name : "", created, static_cast<unsigned long>(global), kind});
  StrFreeF2(&t->geomName, __FILE__, __LINE__);
  t->geomName = created;
  ShowCoorSys(t);
  return 0;
}

int KV_UndrawTrajectory(tTrajectory* t) {
  if (!t) return 3;
  // The group is dissolved even when no drawing is found below, because grouping may have
  // succeeded in a drawing that failed later on.
  if (KV_TrajAdminTrajectoryIsDrawable(t))
    if (const int rc = DissolveGroup(t)) return rc;
  Drawn* d = FindDrawn(t->name);
  if (!d) return 0;
  const int withdrawn = PM_ManagerDeregisterPropByName(d->curve.c_str());
  if (withdrawn != 0 && withdrawn != 99) return 23;
  // The label is removed while the support points still have the names it was set under.
  RemoveTrajLabel(t);
  KV_UtilDeleteGeoObject(d->curve.c_str());
  // Turns the pointer from FindDrawn into a position. After the erase that pointer is no longer
  // valid.
  g.drawn.erase(g.drawn.begin() + (d - g.drawn.data()));
  StrFreeF2(&t->geomName, __FILE__, __LINE__);
  // The geometry name becomes empty and not null. A caller that wants to draw again under the old
  // name must save it first, as KV_TrajTakeBackEnvironmentCopies does.
  t->geomName = NewString("");
  DeleteAllCoorSys(t);
  return 0;
}

int KV_UpdateTrajectory(tTrajectory* t) {
  if (!t) return 3;
  // Without a scene, or with a support point that is gone, the trajectory cannot exist any longer:
  // it is discarded, which frees the record, and the result is 1. A lost curve further down has
  // the same outcome.
  if (!EnvGraph() || CheckSupportPoints(t, true) != 0) {
    Discard(t);
    return 1;
  }
  if (!KV_TrajAdminTrajectoryIsDrawable(t)) return 0;
  ShowCoorSys(t);
  unsigned long curve = 0;
  if (!t->geomName || !Lookup(t->geomName, &curve, nullptr)) {
    Message(KV_SEV_INFO, KV_MB_OK, 29, nullptr, t->name ? t->name : "",
            t->geomName ? t->geomName : "");
    Discard(t);
    return 1;
  }
  return RefreshCurve(t, curve, nullptr);
}

// Brings the trajectories in line with the store: those that lost a support point or their curve
// are discarded, the others get a new curve. The list in the editor is corrected on the way and at
// the end shortened to the trajectories kept.
int KV_UpdateTrajectories(void) {
  int count = 0;
  tTrajectory** all = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &all, 0) != 0)
    return Error(23, "KV_TrajAdminGetAllTrajectories");
  if (count == 0) {
    MemFreeF2(&all, __FILE__, __LINE__);
    return 0;
  }
  DM_ID list = List();
  // k is the list row for the next trajectory kept, and row 2 is the first. It moves on only for
  // trajectories that survive, so gaps close by themselves.
  int k = 2, kept = 0, result = 0;
  bool rewrite = false;
  // Without an environment the first half of the test below is enough to discard, and no message
  // appears for the single trajectories.
  const bool haveScene = EnvGraph() != 0;
  for (int i = 0; i < count; ++i) {
    tTrajectory* t = all[i];
    if (!haveScene || CheckSupportPoints(t, haveScene) != 0) {
      // The phase editor is closed before the record is freed, so that it is not left open on a
      // trajectory that has gone.
      if (Visible("W_KV_PhaseEdit")) KV_PhaseEditClose();
      Discard(t);
      rewrite = true;
      continue;
    }
    if (KV_TrajAdminTrajectoryIsDrawable(t)) {
      unsigned long curve = 0;
      if (!t->geomName || !Lookup(t->geomName, &curve, nullptr)) {
        Message(KV_SEV_INFO, KV_MB_OK, 29, nullptr, t->name ? t->name : "",
                t->geomName ? t->geomName : "");
        if (Visible("W_KV_PhaseEdit")) KV_PhaseEditClose();
        Discard(t);
        rewrite = true;
        continue;
      }
      if ((result = RefreshCurve(t, curve, nullptr)) != 0) break;
    }
    // Rows that already hold the right ID are left alone. With IDs 4, 7 and 9 in rows 2 to 4 and 7
    // discarded, row 2 stays, row 3 receives 9, and the list is cut to three rows below.
    if (list && (k > RowCount(list) || BdmGetIntegerIdx(list, DMA_userdata, static_cast<DM_UInt>(k),
                                                        1) != t->trajectID)) {
      if (k > RowCount(list)) SetRowCount(list, k);
      SetCell(list, k, 1, t->name ? t->name : "");
      BdmSetIntegerIdx(list, DMA_userdata, static_cast<DM_UInt>(k), 1, t->trajectID);
      SetCell(list, k, 2, TypeText(t->type));
      rewrite = true;
    }
    ShowCoorSys(t);
    ++k;
    ++kept;
  }
  MemFreeF2(&all, __FILE__, __LINE__);
  // After a failed refresh the list is left at the state reached, and the remaining trajectories
  // are not looked at.
  if (result) return result;
  if (rewrite && list) {
    // k stands one behind the last row filled. With no trajectory kept it is still 2, and the
    // heading row alone remains.
    SetRowCount(list, k - 1);
    const int selected = KV_TrajListSelectedRow();
    if (selected)
      KV_ShowSelTrajectInfo(selected);
    else
      CallRule("TrajectoryETInit", 0);
  }
  UpdateExistingWorkspaces(kept ? 24 : 8);
  return 0;
}

int KV_DeleteTrajectorySupportPoints(tTrajectory* t) {
  if (!t) return 3;
  int result = 0;
  for (int i = 0; i < t->numSupportPoints; ++i) {
    tSupportPoint& s = t->suppPtList[i];
    if (!s.pointUsed || !s.name || !*s.name) continue;
    // The protection is withdrawn before the object is deleted. A failing withdrawal stops the
    // work, while a failing deletion is remembered and the remaining points are still tried.
    const int withdrawn = PM_ManagerDeregisterPropByName(s.name);
    if (withdrawn != 0 && withdrawn != 99) return 23;
    const int rc = KV_UtilDeleteGeoObject(s.name);
    if (rc != 0 && rc != 132) result = rc;
  }
  return result;
}

}  // extern "C"

// ---- the trajectory editor's support point table

namespace {

// The columns are time, point name, orientation, and then tangent, normal and binormal in 4 to 6.
// The code below reaches an axis as column 4 + k with k from 0 to 2.
constexpr int kColumns = 6;

struct RowCells {
  std::string cell[kColumns];
};

RowCells ReadRow(DM_ID table, int row) {
  RowCells r;
  for (int c = 0; c < kColumns; ++c) r.cell[c] = CellText(table, row, c + 1);
  return r;
}
void WriteRow(DM_ID table, int row, const RowCells& r) {
  for (int c = 0; c < kColumns; ++c) SetCell(table, row, c + 1, r.cell[c]);
}
// Moves the row to the target place (before the row now at `target`).
void MoveRow(DM_ID table, int row, int target) {
  if (row == target) return;
  // The cells are read before the table changes. Inserting shifts the rows from `target` on down
  // by one, so the old row stands at row + 1 if the target was above it. Moving 5 to 3 deletes row
  // 6; moving 3 to 6 deletes row 3, and the contents end up in row 5.
  const RowCells cells = ReadRow(table, row);
  KV_InsertTFRow(table, target);
  WriteRow(table, target, cells);
  KV_DeleteTFRow(table, target < row ? row + 1 : row);
}

// The last support point row (the row count less the empty last row).
int LastPointRow(DM_ID table) { return RowCount(table) - 1; }

// The time cell of a row edited: 0, 1 (tie cancelled) or 87.
int TimeEdited(DM_ID table, int row, const std::string& previous, bool appended) {
  const std::string text = Clean(CellText(table, row, 1));
  SetCell(table, row, 1, text);
  // An emptied time is accepted and the row keeps its place; there is nothing to sort it by.
  if (text.empty()) return 0;
  double t = 0;
  if (!ParseNumber(text, &t) || t < 0) {
    Error(87);
    SetCell(table, row, 1, previous);
    return 87;
  }
  const int last = LastPointRow(table);
  int target = 0;
  bool haveCompared = false;
  double compared = 0;
  // Searches upwards for the nearest row whose time is not later than the new one; the row belongs
  // right behind it. Rows without a readable time are passed over.
  for (int r = last; r >= 2; --r) {
    if (r == row) continue;
    double other = 0;
    if (!ParseNumber(CellText(table, r, 1), &other)) continue;
    haveCompared = true;
    compared = other;
    if (other <= t) {
      target = r + 1;
      break;
    }
  }
  // No earlier time was found: the row goes to the top if there were later ones, and stays where
  // it is if there was nothing to compare with.
  if (target == 0) target = haveCompared ? 2 : row;
  // `compared` is the time the search stopped at. With 0, 1, 2 in rows 2 to 4 and a 1 entered in
  // row 5, the target is row 4 and the times tie. After OK the new row stands in row 4, and it and
  // those behind it gain one second, giving 0, 1, 2, 3.
  if (haveCompared && std::fabs(t - compared) < 0.001) {
    int answer = 0;
    Message(KV_SEV_QUERY, KV_MB_OKCANCEL, 12, &answer);
    if (answer != KV_ANS_OK) {
      // Cancelling takes a newly begun row away altogether, while a row that existed before gets
      // its former time back.
      if (appended)
        KV_DeleteTFRow(table, row);
      else
        SetCell(table, row, 1, previous);
      return 1;
    }
    // The row's own place counts out: a target behind it moves up by one.
    MoveRow(table, row, target);
    const int at = target > row ? target - 1 : target;
    for (int r = at; r <= LastPointRow(table); ++r) {
      double v = 0;
      if (ParseNumber(CellText(table, r, 1), &v)) SetCell(table, r, 1, TimeText(v + 1.0));
    }
    return 0;
  }
  // Inserting a row before itself or before its direct follower would leave the order as it is, so
  // neither case moves anything.
  if (target != row && target != row + 1) MoveRow(table, row, target);
  return 0;
}

// Axes of a row: which parse.
int ReadAxes(DM_ID table, int row, double axes[3][3], bool given[3]) {
  int h = 0;
  for (int k = 0; k < 3; ++k) {
    // An axis counts as given if it can be read and has a length. The others are set to zero, so
    // the array holds unit vectors and zeros, and the return value is the number of unit vectors.
    given[k] = ParseVector(CellText(table, row, 4 + k), axes[k]) && Length(axes[k]) > 0;
    if (given[k])
      Normalise(axes[k]);
    else
      axes[k][0] = axes[k][1] = axes[k][2] = 0;
    h += given[k] ? 1 : 0;
  }
  return h;
}

void AppendEmptyRow(DM_ID table) {
  // The table ends with one empty row for the next entry. LastPointRow counts on it, so a command
  // that fills the last row must append a new one.
  const int n = RowCount(table) + 1;
  SetRowCount(table, n);
  KV_ClearTFRow(table, n);
}

// The pick mode of the support points ended.
int CancelAdding(int) { return KV_StopAddingSupportPoints(); }
int CancelManikin(int) { return KV_StopSelectingDirectionM(); }

int ManikinPicked(KDS_InputList* selected) {
  if (!selected) return 1;
  // The first manikin element with a name is used and the rest of the selection ignored, because
  // one element already supplies a full set of axes.
  for (KDS_InputElem* e = selected->first; e; e = e->next)
    if (e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.name)
      return KV_TrajDirectionFromElement(e->payload.manikin.manId, e->payload.manikin.name);
  return 1;
}

void TrackballMoved(TrackballData* data) {
  if (!data) return;
  // The trackball's vectors are repacked as arrays; KV_TrajTrackballAxes does the work on the
  // table and the scene.
  const double x[3] = {data->xAxis.x, data->xAxis.y, data->xAxis.z};
  const double y[3] = {data->yAxis.x, data->yAxis.y, data->yAxis.z};
  const double z[3] = {data->zAxis.x, data->zAxis.y, data->zAxis.z};
  KV_TrajTrackballAxes(x, y, z);
}

// Besides ending the mode, this function's address marks the mode: KV_DirectionTrackball and
// KV_StopSelectingDirectionT compare exitMode with it to tell whether the trackball mode is the
// one in force.
int TrackballExit(tAppCntxt*) { return KV_StopSelectingDirectionT(); }

}  // namespace

extern "C" {

int KV_TrajCurrentTrajectory(void) { return g.current; }

int KV_TrajETActiveColumn(void) {
  DM_UInt row = 0, column = 0;
  if (BdmGetTFActiveitem(Table(), &row, &column) != 0) return 0;
  return static_cast<int>(column);
}

int KV_InitTrajectoryEditor(void) {
  CallRule("TrajectoryETInit", 0);
  // This comes before the coordinate systems are made, because it discards trajectories whose
  // objects are gone. The array of trajectories is fetched afterwards and so holds the survivors.
  KV_UpdateTrajectories();
  tTrajectory* t = nullptr;
  if (g.current >= 0 && KV_TrajAdminSearchTrajectID(g.current, &t) == 0 && t)
    KV_TrajHighlightGroup(t, 1);
  // The coordinate systems show while the editor is open.
  int count = 0;
  tTrajectory** all = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &all, 0) == 0)
    for (int i = 0; i < count; ++i) ShowCoorSys(all[i]);
  MemFreeF2(&all, __FILE__, __LINE__);
  UpdateExistingWorkspaces(24);
  return 0;
}

int KV_DeinitTrajectoryEditor(void) {
  // The pick modes end first. Ending the trackball mode puts the turned point's system back into
  // the scene and resets trackballPoint, after which the loop below can delete that system like
  // the others.
  if (g.trackball) KV_StopSelectingDirectionT();
  if (g.adding == 0) KV_StopAddingSupportPoints();
  if (g.manikinPick) KV_StopSelectingDirectionM();
  tTrajectory* t = nullptr;
  if (g.current >= 0 && KV_TrajAdminSearchTrajectID(g.current, &t) == 0 && t)
    KV_TrajHighlightGroup(t, 0);
  int count = 0;
  tTrajectory** all = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &all, 0) != 0) return Error(135);
  for (int i = 0; i < count; ++i) DeleteAllCoorSys(all[i]);
  MemFreeF2(&all, __FILE__, __LINE__);
  UpdateExistingWorkspaces(25);
  KV_UpdateTrajectories();
  return 0;
}

int KV_SupportPointsModified(int row, int column, const char* previousText) {
  DM_ID table = Table();
  if (!table || row < 2 || row > RowCount(table) || column < 1 || column > kColumns) return 1;
  const std::string previous = previousText ? previousText : "";
  const std::string cleaned = Clean(CellText(table, row, column));
  // An edit that leaves the same text after cleaning does nothing, so leaving a cell without a
  // change neither sorts rows nor asks questions.
  if (cleaned == previous) return 0;
  const bool appended = row == RowCount(table);
  // Typing into the empty last row turns it into a support point. The new empty row is added
  // before the cell is handled, so that LastPointRow already includes the edited row.
  if (appended) AppendEmptyRow(table);
  switch (column) {
    case 1:
      return TimeEdited(table, row, previous, appended);
    case 2:
      if (!cleaned.empty()) SetCell(table, row, 2, cleaned);
      return 0;
    case 3:
      // An orientation belongs to a named point. Without a name in column 2 the entry is taken out
      // again.
      if (!CellText(table, row, 3).empty() && CellText(table, row, 2).empty())
        SetCell(table, row, 3, "");
      return 0;
    default: {
      double v[3];
      // An axis that cannot be read or has no length is cleared and not reported. A good one is
      // written back as a unit vector and then fitted to the other two.
      if (!ParseVector(CellText(table, row, column), v) || Length(v) == 0) {
        SetCell(table, row, column, "");
        return 0;
      }
      Normalise(v);
      SetCell(table, row, column, VectorText(v));
      return KV_CheckDirectionConsistency(row, column);
    }
  }
}

// Keeps the axes in columns 4 to 6 a right-handed frame after one of them was edited. With one
// axis there is nothing to do; with two, the edited one is made perpendicular and the third
// computed; with three, the whole frame is turned to follow the edited one.
int KV_CheckDirectionConsistency(int row, int column) {
  if (column < 4 || column > 6) return 1;
  DM_ID table = Table();
  if (!table) return 1;
  double axes[3][3];
  bool given[3];
  const int h = ReadAxes(table, row, axes, given);
  const int e = column - 4;
  if (h < 2 || !given[e]) return 0;
  if (h == 2) {
    // The indices 0, 1 and 2 add up to 3, so the missing one is 3 - e - o. With the tangent (0)
    // edited and the binormal (2) given, the normal (1) is computed.
    const int o = given[(e + 1) % 3] ? (e + 1) % 3 : (e + 2) % 3;
    const int m = 3 - e - o;
    // Two axes along one line span no plane, so no third one follows from them. The edited cell is
    // emptied and the other stays.
    if (MAT_Collinear(axes[e], axes[o])) {
      Error(303);
      SetCell(table, row, column, "");
      return 303;
    }
    // The part of the edited axis that lies along the other is taken off, so the older axis keeps
    // its direction. With (0.71, 0.71, 0) edited and (1, 0, 0) given, the edited axis becomes (0,
    // 1, 0).
    const double f = Dot(axes[e], axes[o]) / Dot(axes[o], axes[o]);
    for (int i = 0; i < 3; ++i) axes[e][i] -= f * axes[o][i];
    Normalise(axes[e]);
    Normalise(axes[o]);
    SetCell(table, row, column, VectorText(axes[e]));
    // T = N x B, N = B x T, B = T x N.
    Cross(axes[(m + 1) % 3], axes[(m + 2) % 3], axes[m]);
    Normalise(axes[m]);
    SetCell(table, row, 4 + m, VectorText(axes[m]));
    return 0;
  }
  // All three: the frame turns rigidly until its implied axis meets e.
  double n[3], axis[3];
  // The product of the two other axes is the direction the edited one would have in the frame as
  // it stood. The turn from there to the new direction is then applied to the two others, while
  // the edited axis keeps what the user entered.
  Cross(axes[(e + 1) % 3], axes[(e + 2) % 3], n);
  const double angle = MAT_Angle(n, axes[e]);
  Cross(n, axes[e], axis);
  // If the new direction is the same as the old or opposite to it, the product gives no axis to
  // turn about, and one perpendicular to the edited axis is used. With tangent (1, 0, 0), normal
  // (0, 1, 0) and the binormal edited to (0, 0, -1), the frame makes a half turn about (0, 1, 0):
  // the tangent becomes (-1, 0, 0) and the normal stays.
  if (Length(axis) < 0.0001) {
    const int o = e == 0 ? 1 : 0;
    Cross(axes[o], axes[e], axis);
  }
  if (Length(axis) >= 1e-12) {
    Normalise(axis);
    double m[16];
    MAT_MakeRot(m, axis, angle);
    for (int k = 1; k <= 2; ++k) {
      double r[3];
      MAT_MulMDirV(r, m, axes[(e + k) % 3]);
      for (int i = 0; i < 3; ++i) axes[(e + k) % 3][i] = r[i];
    }
  }
  for (int k = 0; k < 3; ++k) {
    // The rotation leaves tiny remainders where a component should be zero. They are cleared
    // before the axis is normalised and written.
    for (int i = 0; i < 3; ++i)
      if (std::fabs(axes[k][i]) < 0.0001) axes[k][i] = 0;
    Normalise(axes[k]);
    SetCell(table, row, 4 + k, VectorText(axes[k]));
  }
  return 0;
}

int KV_DeleteSupportPoints(void) {
  DM_ID table = Table();
  if (!table) return 0;
  // Deleting runs from the bottom up, because each deletion moves the rows below it and would make
  // a downward loop skip some.
  for (int r = LastPointRow(table); r >= 2; --r)
    if (RowSelected(table, r, 2)) KV_DeleteTFRow(table, r);
  // The table keeps at least its empty entry row.
  if (RowCount(table) < 2) AppendEmptyRow(table);
  return 0;
}

int KV_InvertSupportPoints(void) {
  DM_ID table = Table();
  if (!table) return 0;
  const int first = 2, last = LastPointRow(table);
  if (last < first) return 0;
  // Rows are exchanged pairwise from both ends; the empty last row stays out of it.
  for (int a = first, b = last; a < b; ++a, --b) KV_ExchangeTFRows(table, a, b);
  std::vector<double> t(static_cast<size_t>(last + 1), 0.0);
  std::vector<bool> ok(static_cast<size_t>(last + 1), false);
  for (int r = first; r <= last; ++r) ok[r] = ParseNumber(CellText(table, r, 1), &t[r]);
  std::vector<double> fresh(t);
  // The start time stays and the intervals are reversed with the points. Times 0, 1, 3 stand as 3,
  // 1, 0 after the exchange; the first becomes 0, the next 0 + (3 - 1) = 2 and the last 2 + (1 -
  // 0) = 3.
  fresh[first] = t[last];
  for (int r = first + 1; r <= last; ++r) fresh[r] = fresh[r - 1] + (t[r - 1] - t[r]);
  for (int r = first; r <= last; ++r) {
    // A cell that held no readable time is left as it is; it took part in the sums as 0.
    if (ok[r]) SetCell(table, r, 1, TimeText(fresh[r]));
    double v[3];
    if (ParseVector(CellText(table, r, 3), v)) {
      // The orientation in column 3 is turned round for the opposite way of travel. The axes in
      // columns 4 to 6 move with their rows unchanged.
      for (double& x : v) x = -x;
      SetCell(table, r, 3, VectorText(v));
    }
  }
  return 0;
}

int KV_TrajAppendSupportPoint(const char* name) {
  DM_ID table = Table();
  if (!table || !name || !*name) return 1;
  // Starting from 0, the first point of an empty table gets the time 1.000. A new point is one
  // second later than the latest time, so it belongs at the end and needs no sorting.
  double greatest = 0;
  for (int r = 2; r <= LastPointRow(table); ++r) {
    double t = 0;
    if (ParseNumber(CellText(table, r, 1), &t) && t > greatest) greatest = t;
  }
  // The name goes into the present empty row, and a new empty row follows below it.
  const int row = RowCount(table);
  SetCell(table, row, 2, Clean(name));
  SetCell(table, row, 1, TimeText(greatest + 1.0));
  AppendEmptyRow(table);
  const int visible = BdmGetInteger(table, DMA_height, 0) - 1;
  // Scrolls so that the new row is the last one in view. With a height of 11 and one line for the
  // heading, 10 rows fit, and row 15 makes row 6 the top one.
  if (visible > 0 && row > visible) BdmSetInteger(table, DMA_topitem, 0, row - visible + 1);
  CallRule("UpdateTrajButtonStates", 0, false);
  return 0;
}

int KV_TrajAddPickedPoint(KDS_InputList* selected) {
  if (!selected) return 1;
  for (KDS_InputElem* e = selected->first; e; e = e->next) {
    // The first environment element for which a name can be found is used, and the rest of the
    // selection is ignored.
    if (e->kind != KDS_INPUT_ENVIRON) continue;
    const KDS_EnvironSelection& s = e->payload.environ;
    std::string name = s.name ? s.name : "";
    // A selection without a name still carries type and local index; the store turns these into
    // the global index and then into the name.
    if (name.empty() && s.payloadKind == 0) {
      unsigned long global = 0;
      if (KGS_GetGlobalIndex(s.storeType, static_cast<unsigned long>(s.storeId), &global) == 0) {
        char* n = nullptr;
        KGS_GetName(global, &n);
        if (n) name = n;
        StrFreeF2(&n, __FILE__, __LINE__);
      }
    }
    if (!name.empty()) return KV_TrajAppendSupportPoint(name.c_str());
  }
  return 0;
}

int KV_AddSupportPoints(void) {
  KV_SelectInit();
  const int graph = EnvGraph();
  if (graph) {
    KDS_InputObject entry{KV_SELECT_ENVIRONMENT, KV_DisplayEnvironmentRecord(graph), 256};
    KDS_InputObjectList filter{1, &entry};
    // The filter limits picking to the objects of the environment. Without a scene no filter is
    // set, and the pick mode starts all the same.
    if (entry.object) KV_SelectSetSelectFilter(&filter);
  }
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetWorkFunc(KV_TrajAddPickedPoint);
  KV_SelectSetCancelFunc(CancelAdding);
  CallRule("TrajChangeMaskState", 0);
  KV_StatuslineModule(kModule, 2, MSG_PAR_END);
  // From here on KV_StopAddingSupportPoints has something to end; it returns at once for any other
  // value.
  g.adding = 0;
  return 0;
}

int KV_StopAddingSupportPoints(void) {
  // Ending a mode that is not running does nothing, so the cancel callback and the closing editor
  // can both call this. The flag changes before the callbacks are cleared.
  if (g.adding != 0) return 0;
  g.adding = 2;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  CallRule("TrajChangeMaskState", 1);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_DirectionManikin(void) {
  long manikin = 0;
  // The axes come from an element of the active manikin, so without one the mode is not entered
  // and the dialog keeps its state.
  if (ResUtil_GetActiveManikinId(0, &manikin) != 0 || manikin <= 0) return Error(10);
  CallRule("TrajChangeMaskState", 2);
  ResUtil_SetSelectState(1, 25, nullptr);
  ResUtil_SetSelectCursor();
  KV_SelectSetWorkFunc(ManikinPicked);
  KV_SelectSetCancelFunc(CancelManikin);
  // Set last, once the callbacks are in place; KV_DeinitTrajectoryEditor looks at it to end the
  // mode.
  g.manikinPick = true;
  return 0;
}

int KV_TrajDirectionFromElement(long manikin, const char* element) {
  DM_ID table = Table();
  long id = -1;
  if (!table || !element || KVS_MapName2Id(manikin, MPM_ELEMENT, element, &id) != KVSERR_OK ||
      id < 0)
    return 1;
  t3DPoint origin{};
  t3DVector x{}, y{}, z{};
  if (KVS_GetElementCoordSys(manikin, id, &origin, &x, &y, &z) != KVSERR_OK) return 1;
  // The element's x, y and z axes become tangent, normal and binormal of the selected rows, the
  // same for each of them.
  const double axes[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
  for (int r = 2; r <= LastPointRow(table); ++r)
    if (RowSelected(table, r, 2))
      for (int k = 0; k < 3; ++k) SetCell(table, r, 4 + k, VectorText(axes[k]));
  // One successful pick ends the mode. After a failed one it stays on, and the user can pick
  // another element.
  KV_StopSelectingDirectionM();
  return 0;
}

int KV_StopSelectingDirectionM(void) {
  // As with the point picking, the flag makes a second call harmless.
  if (!g.manikinPick) return 0;
  g.manikinPick = false;
  ResUtil_SetSelectState(1, 1, nullptr);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  CallRule("TrajChangeMaskState", 3);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_DirectionTrackball(int row) {
  DM_ID table = Table();
  // The empty last row holds no support point and cannot be turned.
  if (!table || row < 2 || row > LastPointRow(table)) return 1;
  KV_Statusline(1, MSG_PAR_END);
  double origin[3] = {0, 0, 0};
  const std::string point = CellText(table, row, 2);
  // A row with an orientation but no point is turned about the origin of the scene, since there is
  // no other place for it.
  if (!point.empty()) TrajAdmin_GetPointCoords(point.c_str(), &origin[0], &origin[1], &origin[2]);
  double axes[3][3];
  bool given[3];
  // Without any axis the trackball would have nothing to turn. The row is given the scene's own
  // axes, and they are read back through the same path as typed ones.
  if (ReadAxes(table, row, axes, given) == 0) {
    SetCell(table, row, 4, "1, 0, 0");
    SetCell(table, row, 5, "0, 1, 0");
    SetCell(table, row, 6, "0, 0, 1");
    ReadAxes(table, row, axes, given);
  }
  CallRule("TrajChangeMaskState", 4);
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) == 0 && c)
    for (int k = 0; k < 3 && c->exitMode && c->exitMode != TrackballExit; ++k) c->exitMode(c);
  // A trackball still at work on another row is ended before g is filled for this one, since both
  // would use the same fields.
  if (g.trackball) KV_StopSelectingDirectionT();
  tTrajectory* t = nullptr;
  if (g.current < 0 || KV_TrajAdminSearchTrajectID(g.current, &t) != 0 || !t) {
    // The mask state set above is given back with the same argument that
    // KV_StopSelectingDirectionT uses, because the mode was not entered.
    CallRule("TrajChangeMaskState", 5);
    return Error(135);
  }
  g.trackData = TrackballData{};
  g.trackData.origin = t3DPoint{origin[0], origin[1], origin[2]};
  g.trackData.xAxis = t3DVector{axes[0][0], axes[0][1], axes[0][2]};
  g.trackData.yAxis = t3DVector{axes[1][0], axes[1][1], axes[1][2]};
  g.trackData.zAxis = t3DVector{axes[2][0], axes[2][1], axes[2][2]};
  KV_TrackballDataInit(&g.trackData, TrackballMoved);
  if (c) {
    // The application's context is copied and only its mouse handling and mode fields are
    // replaced, so its other settings carry over. The left button turns the axes and the middle
    // one works the view.
    tAppCntxt record = *c;
    record.pressLeft = KV_TrackballDirectionBegin;
    record.releaseLeft = KV_TrackballDirectionEnd;
    record.pressMiddle = KV_TrackViewInit;
    record.releaseMiddle = KV_TrackViewDeInit;
    record.pressRight = nullptr;
    record.releaseRight = nullptr;
    record.exitMode = TrackballExit;
    record.motion = nullptr;
    record.modeData = nullptr;
    KV_AppCntxtSet(&record);
  }
  g.trackball = true;
  g.trackRow = row;
  g.trackballPoint = row - 2;
  // A row typed in but not yet stored lies beyond the record's support points and has no system to
  // hide.
  if (g.trackballPoint < t->numSupportPoints) {
    tSupportPoint& s = t->suppPtList[g.trackballPoint];
    if (s.KorSysID) {
      KV_CallFuncForAllWorkspaces(HideInWorkspace, KV_DisplayCoorSysRecord(s.KorSysID));
      // The stored system leaves the scene but keeps its ID, since KV_StopSelectingDirectionT
      // inserts and shows it again. Meanwhile the display in g.trackGraph stands in for it.
      KV_GraphAdminDeleteCoorSys(s.KorSysID);
    }
  }
  float o[3], a[3][3];
  for (int i = 0; i < 3; ++i) {
    o[i] = static_cast<float>(origin[i]);
    for (int k = 0; k < 3; ++k) a[k][i] = static_cast<float>(axes[k][i]);
  }
  int graph = 0;
  if (KV_DisplayCoorSysCreate(o, a[0], a[1], a[2], &graph) != 0) return 1;
  const tGACoorSys entry{0, graph};
  if (KV_GraphAdminInsertCoorSys(&entry) != 0) {
    KV_DisplayCoorSysDelete(graph);
    return 1;
  }
  g.trackGraph = graph;
  // Each workspace takes the support point as its new centre for turning the view. The lambda
  // captures nothing, so it converts to the plain function pointer wanted here.
  KV_CallFuncForAllWorkspaces(
      [](tWspContext* w, void* p) { return KV_TrackballViewNewCenter(w, static_cast<float*>(p)); },
      o);
  KV_StatuslineModule(kModule, 41, MSG_PAR_END);
  UpdateExistingWorkspaces(17);
  return 0;
}

int KV_TrajTrackballAxes(const double x[3], const double y[3], const double z[3]) {
  DM_ID table = Table();
  if (!table || !g.trackball) return 1;
  const double* axes[3] = {x, y, z};
  for (int k = 0; k < 3; ++k)
    if (Length(axes[k]) > 0.0001) SetCell(table, g.trackRow, 4 + k, VectorText(axes[k]));
  if (g.trackGraph) {
    KV_GraphAdminDeleteCoorSys(g.trackGraph);
    KV_DisplayCoorSysDelete(g.trackGraph);
    // The ID is cleared before the new system is made and set only after the scene has accepted
    // it, so it cannot point to a deleted one.
    g.trackGraph = 0;
    float o[3] = {static_cast<float>(g.trackData.origin.x),
                  static_cast<float>(g.trackData.origin.y),
                  static_cast<float>(g.trackData.origin.z)},
          a[3][3];
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) a[k][i] = static_cast<float>(axes[k][i]);
    int graph = 0;
    if (KV_DisplayCoorSysCreate(o, a[0], a[1], a[2], &graph) == 0) {
      const tGACoorSys entry{0, graph};
      if (KV_GraphAdminInsertCoorSys(&entry) == 0)
        g.trackGraph = graph;
      else
        KV_DisplayCoorSysDelete(graph);
    }
  }
  UpdateExistingWorkspaces(16);
  return 0;
}

int KV_StopSelectingDirectionT(void) {
  if (!g.trackball) return 0;
  // The flag is cleared before anything else, so a call that comes back here through the exit
  // function or a dialog rule returns at once.
  g.trackball = false;
  CallRule("TrajChangeMaskState", 5);
  KV_Statusline(1, MSG_PAR_END);
  KV_TrackballDataDeInit();
  tAppCntxt* c = nullptr;
  // The mouse handlers are taken out only if the trackball's mode is still in force. Another mode
  // that has replaced it keeps its own.
  if (KV_AppCntxtGet(&c) == 0 && c && c->exitMode == TrackballExit) {
    c->pressLeft = c->releaseLeft = nullptr;
    c->pressMiddle = c->releaseMiddle = nullptr;
    c->exitMode = nullptr;
  }
  if (g.trackGraph) {
    KV_GraphAdminDeleteCoorSys(g.trackGraph);
    KV_DisplayCoorSysDelete(g.trackGraph);
    g.trackGraph = 0;
  }
  // The index is saved before it is reset, for the restoring below. From the reset on, the point's
  // system counts as an ordinary one again.
  const int point = g.trackballPoint;
  g.trackballPoint = -1;
  tTrajectory* t = nullptr;
  if (g.current < 0 || KV_TrajAdminSearchTrajectID(g.current, &t) != 0 || !t) return Error(135);
  DM_ID table = Table();
  // A row without a stored support point keeps its cells.
  if (point >= 0 && point < t->numSupportPoints) {
    tSupportPoint& s = t->suppPtList[point];
    if (s.KorSysID) {
      // Reverses the hiding done by KV_DirectionTrackball: first back into the graph
      // administration, then shown in the workspaces.
      const tGACoorSys entry{0, s.KorSysID};
      KV_GraphAdminInsertCoorSys(&entry);
      KV_CallFuncForAllWorkspaces(ShowInWorkspace, KV_DisplayCoorSysRecord(s.KorSysID));
    }
    double* stored[3] = {s.tangent, s.normal, s.binormal};
    // The direction bits and the cells are set anew from the axes in the record, so a stored point
    // shows its recorded axes again. An axis no longer than 0.01 counts as absent; tangent and
    // binormal alone give the bits 1 and 4, together 5.
    s.specifiedDirections = 0;
    for (int k = 0; k < 3; ++k) {
      if (Length(stored[k]) > 0.01) {
        SetCell(table, point + 2, 4 + k, VectorText(stored[k]));
        s.specifiedDirections = static_cast<uint8_t>(s.specifiedDirections | (1 << k));
      } else {
        SetCell(table, point + 2, 4 + k, "");
      }
    }
  }
  UpdateExistingWorkspaces(16);
  return 0;
}

int KV_CheckTrajCreateConsistency(void) {
  DM_ID table = Table();
  const int n = RowCount(table);
  // Four rows are the least a trajectory needs: the heading, two support points and the empty last
  // row.
  if (n < 4) return 0;
  int points = 0, frames = 0;
  for (int r = 2; r <= n; ++r) {
    if (!CellText(table, r, 2).empty()) ++points;
    if (!CellText(table, r, 4).empty() && !CellText(table, r, 5).empty() &&
        !CellText(table, r, 6).empty())
      ++frames;
  }
  // Two points or two complete frames are enough for creating. This is a quick check for the
  // dialog; KV_TrajRecordFromTable applies the full rules row by row.
  return points >= 2 || frames >= 2 ? 1 : 0;
}

// Builds a new record from the table and the name field. With the result 0 the caller owns it and
// must insert or free it; after an error the pointer is null and nothing remains allocated.
// Cleaned names and cleared axes are written back to the dialog on the way.
int KV_TrajRecordFromTable(tTrajectory** record) {
  if (!record) return 3;
  *record = nullptr;
  DM_ID table = Table(), edit = Obj(kNamePath);
  // The memory is zeroed, and the code below counts on it: type, the counters and the direction
  // bits are only added to, and a half-filled record can be freed.
  auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
  if (!t) return 8;
  std::string name;
  if (edit) {
    const char* s = BdmGetString(edit, DMA_content, 0);
    name = Clean(s ? s : "");
  }
  // Without a name the trajectory is named after its ID, and IDs are drawn until the name is free.
  // ID 7 gives "TRJ7" and the geometry name "BRCTRJ7". With a name of the user's own the geometry
  // name stays empty until the curve is drawn.
  if (name.empty()) {
    tTrajectory* other = nullptr;
    do {
      KV_TrajAdminGenerateTrajectoryID(t);
      name = "TRJ" + std::to_string(t->trajectID);
    } while (KV_TrajAdminSearchTrajectName(name.c_str(), &other) == 0 && other);
    t->geomName = NewString("BRC" + name);
  } else {
    KV_TrajAdminGenerateTrajectoryID(t);
    t->geomName = NewString("");
  }
  t->name = NewString(name);
  if (edit) BdmSetString(edit, DMA_content, 0, name.c_str());
  const int last = LastPointRow(table);
  // The last point row must be at least 3, which makes two support points. Rows 2 to `last` become
  // last - 1 support points.
  if (RowCount(table) < 4 || last < 3) {
    KV_TrajAdminFreeTrajectory(&t);
    return 194;
  }
  const int n = last - 1;
  t->suppPtList = static_cast<tSupportPoint*>(
      MemAlloc0F2(sizeof(tSupportPoint) * static_cast<size_t>(n), __FILE__, __LINE__));
  if (!t->suppPtList) {
    KV_TrajAdminFreeTrajectory(&t);
    return 8;
  }
  t->numSupportPoints = n;
  for (int r = 2; r <= last; ++r) {
    tSupportPoint& s = t->suppPtList[r - 2];
    double time = 0;
    // A time that cannot be read leaves the 0 set above.
    ParseNumber(CellText(table, r, 1), &time);
    s.time = time;
    const std::string point = Clean(CellText(table, r, 2));
    SetCell(table, r, 2, point);
    if (!point.empty()) {
      s.pointUsed = 1;
      s.name = NewString(point);
      // The orientation is read for named points alone, the same rule KV_SupportPointsModified
      // applies to the table.
      s.orient_specified = ParseVector(CellText(table, r, 3), s.orient) ? 1 : 0;
    }
    double* axes[3] = {s.tangent, s.normal, s.binormal};
    for (int k = 0; k < 3; ++k) {
      if (ParseVector(CellText(table, r, 4 + k), axes[k]) && Length(axes[k]) > 0) {
        // Cells hold two decimals, so an axis read back is no longer exactly of length 1: (0.71,
        // 0.71, 0) has about 1.004. It is normalised again, and its bit k is set.
        Normalise(axes[k]);
        s.specifiedDirections = static_cast<uint8_t>(s.specifiedDirections | (1 << k));
      } else {
        SetCell(table, r, 4 + k, "");
        axes[k][0] = axes[k][1] = axes[k][2] = 0;
      }
    }
    s.KorSysID = 0;
    if (s.pointUsed) {
      if (s.specifiedDirections) {
        // The bits gather over the rows: a point with directions adds both, a bare point adds 1
        // and a bare frame adds 2. Bare points and bare frames mixed therefore also end at type 3.
        t->type |= 3;
        ++t->numSupportPoints6D;
      } else {
        t->type |= 1;
        ++t->numSupportPoints3DPos;
      }
    } else {
      // A row without a point must define a full frame, which is 1 + 2 + 4 = 7. One incomplete row
      // rejects the whole table with 534.
      if (s.specifiedDirections != 7) {
        KV_TrajAdminFreeTrajectory(&t);
        return 534;
      }
      t->type |= 2;
      ++t->numSupportPoints3DOri;
    }
  }
  *record = t;
  return 0;
}

}  // extern "C"

// ---- the list of trajectories and the file commands

namespace {

void AppendListRow(const tTrajectory* t) {
  DM_ID list = List();
  if (!list) return;
  const int row = RowCount(list) + 1;
  SetRowCount(list, row);
  SetCell(list, row, 1, t->name ? t->name : "");
  // The trajectory's ID is stored with the row. ByRow and KV_UpdateTrajectories go by it and not
  // by the name shown.
  BdmSetIntegerIdx(list, DMA_userdata, static_cast<DM_UInt>(row), 1, t->trajectID);
  SetCell(list, row, 2, TypeText(t->type));
}

void SetListButtons(bool on) {
  // Both buttons act on existing trajectories, so the commands switch them with the list being
  // filled or empty.
  if (DM_ID b = Obj("W_KV_TrajectoryEditor.PB_PhaseEdit")) BdmSetBoolean(b, DMA_sensitive, 0, on);
  if (DM_ID b = Obj("W_KV_TrajectoryEditor.GB_Trajectories.PB_DeleteAll"))
    BdmSetBoolean(b, DMA_sensitive, 0, on);
}

// The editor after the list changed: the selected trajectory, or empty.
void RefreshEditor() {
  const int selected = KV_TrajListSelectedRow();
  if (selected)
    KV_ShowSelTrajectInfo(selected);
  else
    CallRule("TrajectoryETInit", 0);
}

tTrajectory* ByRow(int row) {
  DM_ID list = List();
  // Row 1 is the heading. It, rows outside the list and IDs missing from the store all give a null
  // pointer, which callers turn into their own message.
  if (!list || row < 2 || row > RowCount(list)) return nullptr;
  tTrajectory* t = nullptr;
  const int id = BdmGetIntegerIdx(list, DMA_userdata, static_cast<DM_UInt>(row), 1);
  return KV_TrajAdminSearchTrajectID(id, &t) == 0 ? t : nullptr;
}

// The table's support points written from the record.
int FillTable(const tTrajectory* t) {
  DM_ID table = Table();
  if (!table) return 1;
  if (DM_ID edit = Obj(kNamePath)) BdmSetString(edit, DMA_content, 0, t->name ? t->name : "");
  KV_DeleteAllTFRows(table);
  // Two rows more than support points: the heading and the empty last row. Three points fill rows
  // 2 to 4, and row 5 stays empty.
  SetRowCount(table, t->numSupportPoints + 2);
  for (int i = 0; i < t->numSupportPoints; ++i) {
    const tSupportPoint& s = t->suppPtList[i];
    const int r = i + 2;
    SetCell(table, r, 1, TimeText(s.time));
    SetCell(table, r, 2, s.pointUsed && s.name ? s.name : "");
    SetCell(table, r, 3, s.pointUsed && s.orient_specified ? VectorText(s.orient) : "");
    const double* axes[3] = {s.tangent, s.normal, s.binormal};
    // The direction bits decide whether an axis is shown, not the numbers in it.
    for (int k = 0; k < 3; ++k)
      SetCell(table, r, 4 + k, (s.specifiedDirections & (1 << k)) ? VectorText(axes[k]) : "");
  }
  KV_ClearTFRow(table, t->numSupportPoints + 2);
  return 0;
}

// Undrawn and removed; with `deletePoints` the support point geometry goes
// too, else its protection is withdrawn.  The record is freed.
int RemoveOne(tTrajectory* t, bool deletePoints, const char* owner) {
  // The highlight is taken off while the group still exists, and g.current is reset because its
  // record is about to go.
  if (t->trajectID == g.current) {
    KV_TrajHighlightGroup(t, 0);
    g.current = -1;
  }
  // If undrawing or removing fails, the function leaves before the points are touched and before
  // the record is freed.
  if (KV_UndrawTrajectory(t) != 0 || KV_TrajAdminRemoveTrajectory(t->trajectID) != 0)
    return Error(137, nullptr, owner);
  int result = 0;
  // The record is still needed here, since it holds the names of the points. They go after the
  // undrawing, when the group is dissolved and the curve deleted.
  if (deletePoints) {
    if (KV_DeleteTrajectorySupportPoints(t) != 0) result = Error(137, nullptr, owner);
  } else {
    WithdrawPointProtection(t);
  }
  if (KV_TrajAdminFreeTrajectory(&t) != 0) return Error(137, nullptr, owner);
  return result;
}

bool AskDeletePoints(const char* owner) {
  int answer = 0;
  // The owner is a parameter because the question can also come from the main window, with the
  // editor closed.
  Message(KV_SEV_QUERY, KV_MB_YESNO, 52, &answer, nullptr, nullptr, owner);
  return answer == KV_ANS_YES;
}

// A trajectory file's extension.
constexpr const char* kTrajExtension = ".trj";

// The name with the trajectory file's extension when its file part has none.
std::string WithTrajExtension(const char* file) {
  const std::string path = file ? file : "";
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot counts only in the file part. "/a.b/run" has its dot before the last slash and becomes
  // "/a.b/run.trj", while "run.csv" stays as it is.
  return dot == std::string::npos || (slash != std::string::npos && dot < slash)
             ? path + kTrajExtension
             : path;
}

// The file selection hands its callback a file name and nothing more, so open and import have a
// function each that supplies the mode.
int ChosenForLoad(const char* file) { return KV_ReadTrajectories(file, 0); }
int ChosenForImport(const char* file) { return KV_ReadTrajectories(file, 1); }
int ChosenForSave(const char* file) { return KV_TrajSaveToFile(WithTrajExtension(file).c_str()); }
int ChosenForExport(const char* file) { return KV_TrajExportToFile(file, g.exportFormat); }

const char* Text(const char* name, const char* fallback) {
  const char* t = KV_GetStringFromISA(name);
  return t && *t ? t : fallback;
}

int OpenFileSelect(const char* button, const char* title, tFileSelectCallback callback,
                   bool trajectoryFile) {
  // The selection works on the module's own buffer, one for trajectory files and one for exports,
  // so the two kinds of folder do not disturb each other.
  char* folder = trajectoryFile ? g.trajDirectory : g.directory;
  const int size = static_cast<int>(trajectoryFile ? sizeof g.trajDirectory : sizeof g.directory);
  // The options' folder is consulted only while no folder is remembered, and only if it exists;
  // otherwise the user's profile folder below is the start.
  if (!folder[0] && trajectoryFile)
    if (const char* own = std::getenv("ARCHIVP"); own && *own && access(own, F_OK) == 0)
      std::snprintf(folder, static_cast<std::size_t>(size), "%s/", own);
  if (!folder[0]) KV_UserProfileDir(folder, size);
  if (KV_FileSelect(button, title, 0, 0, callback, folder, size, trajectoryFile ? "*.trj" : "*") ==
      3)
    return Error(15);
  return 0;
}

bool FileExists(const char* file) {
  FILE* f = std::fopen(file, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool MayOverwrite(const char* file) {
  if (!FileExists(file)) return true;
  int answer = 0;
  Message(KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, file, nullptr, "W_OpenSaveDlg");
  return answer == KV_ANS_YES;
}

// The drawing of `t` that an environment file brought back: its curve by
// the trajectory file's geometry name, standing in the trajectory's own
// group ("<NAME>_GROUP"), with no stored trajectory drawn on it.  The
// group's global index; 0 when there is none.
unsigned long StaleDrawing(const tTrajectory* t) {
  long type = 0;
  if (!t->geomName || !*t->geomName || !Lookup(t->geomName, nullptr, &type) ||
      type != GT_BSPLINE_CURVE)
    return 0;
  tTrajectory* owner = nullptr;
  // A curve that a stored trajectory claims as its own is in use and not left over, even if the
  // names fit.
  if (KV_TrajAdminSearchTrajectGeoName(t->geomName, &owner) == 0 && owner) return 0;
  int has = 0;
  char* parent = nullptr;
  unsigned long group = 0;
  if (KV_TrajGeoObjectHasParent(t->geomName, &has, &parent, &group) != 0) has = 0;
  const std::string in = parent ? parent : "";
  StrFreeF2(&parent, __FILE__, __LINE__);
  // Builds the name exactly as Group does, including the cut at 49 characters. A change in one
  // place needs the same change in the other.
  std::string own = Clean(std::string(t->name ? t->name : "") + "_GROUP");
  if (own.size() > 49) own.resize(49);
  return has && in == own ? group : 0;
}

// The points of `group` (its own children) with their positions, and
// whether it holds a B-spline curve: its curves' names into `curves`.
void PointsOfGroup(unsigned long group, std::vector<std::pair<std::string, t3DPoint>>* points,
                   std::vector<std::string>* curves) {
  tIDList children{0, nullptr};
  if (KGS_GetChildren(group, &children) == 0)
    for (int k = 0; k < children.count && children.ids; ++k) {
      const unsigned long id = static_cast<unsigned long>(children.ids[k]);
      long type = 0;
      unsigned long local = 0;
      char* name = nullptr;
      t3DPoint at{};
      if (KGS_GetLocalIndex(id, &type, &local) == 0 && KGS_GetName(id, &name) == 0 && name) {
        // A child is listed only if its name and, for points, its position can be read. Children
        // of other types are passed over.
        if (type == GT_POINT && TrajAdmin_GetPointCoords(name, &at.x, &at.y, &at.z) == 0)
          points->emplace_back(name, at);
        else if (type == GT_BSPLINE_CURVE && curves)
          curves->emplace_back(name);
      }
      StrFreeF2(&name, __FILE__, __LINE__);
    }
  // The array from KGS_GetChildren belongs to this function and is released here, after a failed
  // call too.
  MemFreeF2(&children.ids, __FILE__, __LINE__);
}

bool SamePosition(const t3DPoint& a, const t3DPoint& b) {
  // The file keeps positions to a millionth of a millimetre.
  constexpr double kSame = 1e-5;
  return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame &&
         std::fabs(a.z - b.z) <= kSame;
}

// The trajectory read takes its stale drawing back, so that a study opened
// from its environment and its trajectory files holds each trajectory
// once: a support point read as a position that a point of the drawing's
// group holds is that point again (the point made for it goes), and the
// old curve and group go, to be drawn again under their names.  True when
// every used support point is a point of the drawing's group afterwards:
// the trajectory is then drawn again exactly where it stood, and the
// environment holds nothing it did not hold before.
bool TakeBackDrawing(tTrajectory* t, unsigned long group) {
  std::vector<std::pair<std::string, t3DPoint>> points;
  PointsOfGroup(group, &points, nullptr);
  bool same = true;
  for (int i = 0; i < t->numSupportPoints; ++i) {
    tSupportPoint& s = t->suppPtList[i];
    t3DPoint at{};
    if (!s.pointUsed) continue;
    if (!s.name || TrajAdmin_GetPointCoords(s.name, &at.x, &at.y, &at.z) != 0) {
      // The loop goes on after a missing point, because the other points should still be matched
      // with those of the drawing.
      same = false;
      continue;
    }
    bool held = false;
    for (const auto& [name, kept] : points) {
      // The support point already is the group's own point, so nothing has to be exchanged.
      if (name == s.name) {
        held = true;
        break;
      }
      if (!SamePosition(kept, at)) continue;
      // The point made while reading is deleted and the support point takes the name of the one
      // the environment held. That point stays where it is, so other uses of it are not disturbed.
      KV_UtilDeleteGeoObject(s.name);
      SetString(&s.name, name);
      held = true;
      break;
    }
    same = same && held;
  }
  char* groupName = nullptr;
  KGS_GetName(group, &groupName);
  // The protection of group and curve is withdrawn first. Then the curve is deleted and the group
  // dissolved, which leaves the points free for Group to collect when the trajectory is drawn
  // again.
  if (groupName) PM_ManagerDeregisterPropByName(groupName);
  StrFreeF2(&groupName, __FILE__, __LINE__);
  PM_ManagerDeregisterPropByName(t->geomName);
  KV_UtilDeleteGeoObject(t->geomName);
  KGS_UngroupEntity(group);
  return same;
}

// For the trajectory `t` drawn in its group `own`: the first other group
// (in the order the environment holds them) with a curve and a point at
// the position of each used support point of `t`, no more points than
// those, and none of them a support point of `t`.  Its global index, and
// for each support point the name of its point there; 0 when none.
unsigned long CopyOfDrawing(const tTrajectory* t, unsigned long own,
                            std::vector<std::string>* matched) {
  // The positions are kept by support point index, with unused entries left at zero. If a used
  // point has no readable position there is no comparison, and the answer is 0.
  std::vector<t3DPoint> wanted(static_cast<std::size_t>(t->numSupportPoints));
  std::size_t used = 0;
  for (int i = 0; i < t->numSupportPoints; ++i) {
    const tSupportPoint& s = t->suppPtList[i];
    if (!s.pointUsed) continue;
    t3DPoint& at = wanted[static_cast<std::size_t>(i)];
    if (!s.name || TrajAdmin_GetPointCoords(s.name, &at.x, &at.y, &at.z) != 0) return 0;
    ++used;
  }
  if (used == 0) return 0;
  tIDList ids{0, nullptr};
  tNameList names{0, nullptr};
  if (KGS_GetGlobalIndicesOfType(GT_GROUP, &ids, &names) != 0) return 0;
  unsigned long found = 0;
  for (int k = 0; k < ids.count; ++k) {
    StrFreeF2(&names.names[k], __FILE__, __LINE__);
    const unsigned long group = static_cast<unsigned long>(ids.ids[k]);
    // The loop runs on after a find, because the names handed over with the list are freed one by
    // one at its top.
    if (found || group == own) continue;
    std::vector<std::pair<std::string, t3DPoint>> points;
    std::vector<std::string> curves;
    PointsOfGroup(group, &points, &curves);
    // Cheap tests first: a copy has a curve, and it has no more points than the trajectory uses.
    if (curves.empty() || points.empty() || points.size() > used) continue;
    std::vector<std::string> held(static_cast<std::size_t>(t->numSupportPoints));
    bool all = true;
    for (int i = 0; i < t->numSupportPoints && all; ++i) {
      const tSupportPoint& s = t->suppPtList[i];
      if (!s.pointUsed) continue;
      all = false;
      for (const auto& [name, at] : points) {
        // A group holding one of the trajectory's own points is no copy. Leaving the loop here
        // with `all` still false rules the group out.
        if (name == s.name) break;
        if (!SamePosition(at, wanted[static_cast<std::size_t>(i)])) continue;
        held[static_cast<std::size_t>(i)] = name;
        all = true;
        break;
      }
    }
    if (!all) continue;
    found = group;
    *matched = std::move(held);
  }
  MemFreeF2(&names.names, __FILE__, __LINE__);
  MemFreeF2(&ids.ids, __FILE__, __LINE__);
  return found;
}

// True tells the macro player that the command is dealt with; other names are passed on with
// false. A missing file argument becomes an empty name, which the reader then has to judge.
bool LoadCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "LoadTrajectories") return false;
  if (rc) {
    *rc = KV_ReadTrajectories(argv && argv[1] ? argv[1] : "", 0);
    // The animation simulator's rows follow the trajectories read.
    KV_UpdateAnimRestrictions();
  }
  return true;
}

void UpdateFunction(int) { KV_UpdateTrajectories(); }
// The null context means that no question is asked: the support point geometry is deleted along
// with the trajectories.
void ClearAll(void*) { KV_DeleteAllTrajectories(nullptr); }

PM_Property* MakeSet(std::initializer_list<int> keys) {
  // A null result stands for a failed creation; KV_TrajectoriesInit tests for it and stops with an
  // error.
  PM_Property* set = nullptr;
  if (PM_PropertyNew(&set) != 0 || !set) return nullptr;
  for (int k : keys) PM_PropertyAdd(set, k);
  return set;
}

}  // namespace

extern "C" {

int KV_TrajectoriesInit(void) {
  // Each set is made only if it is missing, so the function can be called again. The group and
  // curve sets hold keys that the point set does not, so the three are not interchangeable.
  if (!g.groupSet) g.groupSet = MakeSet({3, 4, 8, 10, 11, 12, 1, 2});
  if (!g.curveSet) g.curveSet = MakeSet({3, 4, 8, 11, 1, 2});
  if (!g.pointSet) g.pointSet = MakeSet({3, 4, 8, 11});
  if (!g.groupSet || !g.curveSet || !g.pointSet) return Error(23);
  if (!g.installed) {
    if (const int rc = KV_AddUpdateFunction("", kUpdateTrajectories, UpdateFunction))
      return Error(rc);
    if (const int rc = KV_RegisterClearAllCallback(ClearAll, nullptr)) return Error(rc);
    KV_MacroAddCommandHook(LoadCommand);
    KV_AnimSimInstallCommands();
    g.installed = true;
  }
  return 0;
}

int KV_TrajListSelectedRow(void) {
  DM_ID list = List();
  // The first selected row counts. 0 is no valid data row and so can mean "none".
  for (int r = 2; r <= RowCount(list); ++r)
    if (RowSelected(list, r, 1)) return r;
  return 0;
}

int KV_TrajSelectedSupportRow(void) {
  DM_ID table = Table();
  for (int r = 2; r <= LastPointRow(table); ++r)
    if (RowSelected(table, r, 2)) return r;
  return 0;
}

int KV_TrajDeleteAllFromList(void) {
  // The variable's value is of no interest. Its address is a context that is not null, which makes
  // KV_DeleteAllTrajectories ask about the support points.
  static int dialog = 1;
  return KV_DeleteAllTrajectories(&dialog);
}

int KV_CreateTrajectory(void) {
  tTrajectory* t = nullptr;
  if (const int rc = KV_TrajRecordFromTable(&t)) {
    // Two messages follow each other: the particular reason from the table, then the general one
    // that the trajectory was not created.
    Error(rc);
    return Error(136);
  }
  tTrajectory* other = nullptr;
  // Names must be unique, since FindDrawn and KV_ShowTrajectInfo find a trajectory by its name.
  if (KV_TrajAdminSearchTrajectName(t->name, &other) == 0 && other) {
    KV_TrajAdminFreeTrajectory(&t);
    return Error(120);
  }
  // If no layers of its own can be had, curve and points both go to the default layer.
  if (KV_TrajAdminGenerateTrajectoryLayerIndices(&t->suppPtLayerIndex, &t->trajectLayerIndex) != 0)
    t->suppPtLayerIndex = t->trajectLayerIndex = static_cast<int32_t>(KV_GetDefaultLayer(1));
  t->format = 0;
  // The record enters the store before it is drawn, because grouping with copied points looks it
  // up there by name to refill the table.
  if (KV_TrajAdminInsertTrajectory(t) != 0) {
    KV_TrajAdminFreeTrajectory(&t);
    return Error(136);
  }
  if (KV_DrawTrajectory(t) != 0) {
    // The steps are taken back in order: drawing, store entry, point protection, and at last the
    // record. The point objects themselves remain.
    KV_UndrawTrajectory(t);
    KV_TrajAdminRemoveTrajectory(t->trajectID);
    WithdrawPointProtection(t);
    KV_TrajAdminFreeTrajectory(&t);
    g.current = -1;
    return Error(136);
  }
  AppendListRow(t);
  SetListButtons(true);
  UpdateExistingWorkspaces(24);
  KV_UpdateAnalysis(kUpdateTrajectories);
  return 0;
}

int KV_ReplaceSelTrajectory(int row) {
  DM_ID list = List();
  if (!list || row < 2 || row > RowCount(list)) return Error(129);
  std::string name;
  if (DM_ID edit = Obj(kNamePath)) {
    const char* s = BdmGetString(edit, DMA_content, 0);
    name = Clean(s ? s : "");
  }
  int index = 0;
  // An index of 2 or more means that a data row of the list already carries the name, and
  // replacing would make it ambiguous.
  if (KV_GetIndexOfEntryInTFColumn(list, 1, name.c_str(), row, &index) == 0 && index >= 2)
    return Error(120);
  tTrajectory* old = ByRow(row);
  if (!old) return Error(23);
  tTrajectory* t = nullptr;
  if (const int rc = KV_TrajRecordFromTable(&t)) {
    Error(rc);
    return Error(136);
  }
  // The old record's highlight, label, group, protection and coordinate systems go while it still
  // has the names they hang on. The curve object stays, because the new record takes it over by
  // name and refills it.
  KV_TrajHighlightGroup(old, 0);
  RemoveTrajLabel(old);
  DissolveGroup(old);
  WithdrawPointProtection(old);
  DeleteAllCoorSys(old);
  // The new record steps into the old one's place. Keeping the ID leaves the list row and
  // g.current valid, and the new ID drawn by KV_TrajRecordFromTable is given up.
  t->trajectID = old->trajectID;
  t->suppPtLayerIndex = old->suppPtLayerIndex;
  t->trajectLayerIndex = old->trajectLayerIndex;
  SetString(&t->geomName, old->geomName ? old->geomName : "");
  t->format = old->format;
  Group(t, false);
  // The drawn list follows the record's name.
  if (Drawn* d = FindDrawn(old->name)) d->trajectory = t->name;
  // The store releases the record it replaces.
  if (KV_TrajAdminReplaceTrajectory(old->trajectID, t) != 0) {
    KV_TrajAdminFreeTrajectory(&t);
    return Error(138);
  }
  // The store has released the old record, so the pointer is cleared to keep it from being used
  // below.
  old = nullptr;
  SetCell(list, row, 1, t->name);
  SetCell(list, row, 2, TypeText(t->type));
  KV_UpdateTrajectory(t);
  if (KV_TrajAdminTrajValid(t)) {
    KV_TrajHighlightGroup(t, 1);
    SetTrajLabel(t);
  }
  UpdateExistingWorkspaces(24);
  KV_UpdateAnalysis(kUpdateTrajectories);
  return 0;
}

int KV_DeleteSelTrajectory(int row) {
  DM_ID list = List();
  if (!list || row < 2 || row > RowCount(list)) return Error(129);
  tTrajectory* t = ByRow(row);
  if (!t) return Error(137);
  // Only types 1 and 3 have point objects, so a trajectory of pure orientations is deleted without
  // the question.
  const bool positions = t->type == 1 || t->type == 3;
  const bool deletePoints = positions && AskDeletePoints(kWindow);
  // Read before the removal, because afterwards the row is deleted and its selection can no longer
  // be asked for.
  const bool wasSelected = RowSelected(list, row, 1);
  const int result = RemoveOne(t, deletePoints, kWindow);
  if (wasSelected) KV_TFSelDeselectAll(0, list);
  KV_DeleteTFRow(list, row);
  if (RowCount(list) < 2) SetListButtons(false);
  RefreshEditor();
  UpdateExistingWorkspaces(24);
  KV_UpdateAnalysis(kUpdateTrajectories);
  return result;
}

int KV_DeleteAllTrajectories(void* context) {
  const char* owner = "W_KV_Main";
  // If the phase editor refuses to close, nothing is deleted, since it may still be at work on one
  // of the trajectories.
  if (Visible("W_KV_PhaseEdit") && KV_PhaseEditClose() != 0) return Error(137, nullptr, owner);
  int count = 0;
  tTrajectory** all = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &all, 0) != 0)
    return Error(23, "KV_TrajAdminGetAllTrajectories", owner);
  int result = 0;
  // Without a context the geometry is deleted unasked. With one, the first trajectory that has
  // positions brings up the question, and the answer holds for all the others.
  bool asked = false, deletePoints = true;
  for (int i = 0; i < count; ++i) {
    tTrajectory* t = all[i];
    const bool positions = t->type == 1 || t->type == 3;
    if (context && positions && !asked) {
      deletePoints = AskDeletePoints(owner);
      asked = true;
    }
    // RemoveOne frees the record, so the array alone is left to release below. A failure is
    // remembered and the loop goes on to the next trajectory.
    if (const int rc = RemoveOne(t, positions && deletePoints, owner)) result = rc;
  }
  MemFreeF2(&all, __FILE__, __LINE__);
  if (DM_ID list = List()) {
    KV_TFSelDeselectAll(0, list);
    SetRowCount(list, 1);
  }
  SetListButtons(false);
  RefreshEditor();
  UpdateExistingWorkspaces(24);
  KV_UpdateAnalysis(kUpdateTrajectories);
  return result;
}

int KV_ShowTrajectInfo(const char* name) {
  if (!name) return 0;
  const std::string key = Clean(name);
  tTrajectory* t = nullptr;
  // An unknown name is no error: there is nothing to show, and the table keeps its contents.
  if (KV_TrajAdminSearchTrajectName(key.c_str(), &t) != 0 || !t) return 0;
  if (FillTable(t) != 0) return Error(138);
  return 0;
}

int KV_ShowSelTrajectInfo(int row) {
  DM_ID list = List();
  if (!list || row < 2 || row > RowCount(list)) return 129;
  tTrajectory* t = ByRow(row);
  if (!t) return Error(135);
  if (FillTable(t) != 0) return Error(138);
  // The table is filled first. Then the highlight moves from the trajectory shown before to this
  // one, and g.current follows last, because it is needed to find the former one.
  tTrajectory* previous = nullptr;
  if (g.current >= 0 && KV_TrajAdminSearchTrajectID(g.current, &previous) == 0 && previous)
    KV_TrajHighlightGroup(previous, 0);
  KV_TrajHighlightGroup(t, 1);
  UpdateExistingWorkspaces(8);
  g.current = t->trajectID;
  return 0;
}

int KV_ReadTrajectories(const char* file, int mode) {
  if (!file) return Error(13, "");
  // A file that cannot be read says why, before anything is asked or
  // changed: a pipe would keep the reader waiting for a writer for ever, a
  // device such as /dev/zero never ends.
  if (std::string why = file_detail::ReadProblem(file); !why.empty()) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 4105, nullptr, MSG_PAR_STRING, file, MSG_PAR_STRING,
               why.c_str(), MSG_PAR_END);
    return 13;
  }
  KV_UpdateProgressReset();
  int aborted = 0;
  KV_UpdateProgress(0, &aborted);
  int count = 0;
  tTrajectory** existing = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &existing, 0) != 0) return Error(15);
  // The environment's state before the read: a read that only takes back
  // the drawings the environment file brought (and draws them again in
  // their places) changes nothing the user would have to save.
  int geoStatus = KV_GEOSTAT_EMPTY;
  KV_GetGeoStat(&geoStatus);
  char* geoDataSet = nullptr;
  KV_GetGeoDataSetName(&geoDataSet);
  std::string geoName = geoDataSet ? geoDataSet : "";
  const bool geoNamed = geoDataSet != nullptr;
  StrFreeF2(&geoDataSet, __FILE__, __LINE__);
  // Starts as true only for an empty store and is set to false by whatever makes the environment
  // differ from what it was. If it is still true at the end, the saved geometry state is put back.
  bool onlyOwnDrawings = count == 0;
  // The trajectories there are replaced (with or without their geometry)
  // only once the file has been read: one that cannot be leaves them.
  bool replace = false, deleteGeometry = false;
  if (count > 0) {
    // The buttons give 1 for replacing, 2 for replacing and deleting the geometry, and 3 for
    // merging. Anything else cancels with 118 before the file is read.
    int answer = 2;  // replace and delete, without asking, during playback
    if (!KV_MacroPlayMode()) {
      unsigned pressed = 0;
      KV_ExtMessageModule(kWindow, kModule, KV_SEV_QUERY, "TX_Replace", "TX_ReplaceDelete",
                          "TX_Merge", "TX_Cancel", nullptr, nullptr, 21, 4, &pressed, nullptr,
                          MSG_PAR_END);
      answer = static_cast<int>(pressed);
    }
    if (answer != 1 && answer != 2 && answer != 3) {
      MemFreeF2(&existing, __FILE__, __LINE__);
      KV_UpdateProgressHide();
      return 118;
    }
    replace = answer != 3;
    deleteGeometry = answer == 2;
  }
  int loadedCount = 0;
  tTrajectory** loaded = nullptr;
  int rc = 1;
  // Mode 0 opens a trajectory file and mode 1 imports one. For another mode rc keeps its 1 and
  // ends in the error branch below.
  if (mode == 0)
    rc = KV_TrajAdminLoadTrajectories(file, &loadedCount, &loaded);
  else if (mode == 1)
    rc = KV_TrajAdminImportTrajectories(file, &loadedCount, &loaded, 1, 0);
  KV_UpdateProgress(50, &aborted);
  // Used by the ways out that come before the trajectories are handed over. It frees the records
  // read, but of the existing ones only the array, since those still belong to the store.
  auto release = [&] {
    for (int i = 0; i < loadedCount; ++i) KV_TrajAdminFreeTrajectory(&loaded[i]);
    MemFreeF2(&loaded, __FILE__, __LINE__);
    MemFreeF2(&existing, __FILE__, __LINE__);
    KV_UpdateProgressHide();
  };
  auto fail = [&](long number, const char* parameter) {
    release();
    return Error(number, parameter);
  };
  switch (rc) {
    case 0:
      break;
    case 19:
      return fail(118, file);
    case 22:
      // This result is reported but does not end the reading; the trajectories that were read are
      // used.
      Message(KV_SEV_INFO, KV_MB_OK, 33, nullptr, file);
      onlyOwnDrawings = false;
      break;
    case 31:
      return fail(570, nullptr);
    case 32:
      return fail(571, nullptr);
    default:
      // The file named with the reader's own reason, where it gave one.
      if (const char* why = mode == 0 ? KV_TrajAdminLoadProblem() : ""; *why) {
        // The reason is copied before the clean-up, so the message does not depend on memory that
        // the clean-up may touch.
        const std::string reason = why;
        release();
        KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 4105, nullptr, MSG_PAR_STRING, file,
                   MSG_PAR_STRING, reason.c_str(), MSG_PAR_END);
        return 13;
      }
      return fail(13, file);
  }
  if (replace) {
    // Here the file has been read successfully, and only now do the existing trajectories give
    // way.
    for (int i = 0; i < count; ++i) RemoveOne(existing[i], deleteGeometry, kWindow);
    if (DM_ID list = List()) {
      KV_TFSelDeselectAll(0, list);
      SetRowCount(list, 1);
    }
    SetListButtons(false);
  }
  MemFreeF2(&existing, __FILE__, __LINE__);
  // Trajectories without support points, by their place in the file.
  std::string empty;
  // Places count from 1 for the user. If the second and the fifth trajectory are empty, the text
  // gains " 2, 5,".
  for (int i = 0; i < loadedCount; ++i)
    if (loaded[i] && loaded[i]->numSupportPoints == 0) empty += " " + std::to_string(i + 1) + ",";
  if (!empty.empty()) {
    std::string text = Text("TX_KV_TrajNoSuppPoints", "Trajectories without support points:");
    text += empty + "\n";
    int answer = 0;
    KV_MessageBox(kWindow, Text("TX_KV_InfoMessage", "Information"), 15, KV_MB_OK, &answer,
                  text.c_str());
  }
  int result = 0;
  bool refresh = false;
  for (int i = 0; i < loadedCount; ++i) {
    // Placing the trajectories takes the bar from 50 to 90: with four of them, the third (i = 2)
    // shows 50 + 20 = 70.
    KV_UpdateProgress(50 + static_cast<int>(40.0 / loadedCount * i), &aborted);
    tTrajectory* t = loaded[i];
    // The record now belongs to t. The slot is cleared so that the array never refers to a record
    // that has been freed or stored.
    loaded[i] = nullptr;
    if (!t) continue;
    // Trajectories without points, or with a support point that is no point object, are dropped
    // without a message for each.
    if (t->numSupportPoints == 0 || CheckSupportPoints(t, false) != 0) {
      KV_TrajAdminFreeTrajectory(&t);
      onlyOwnDrawings = false;
      continue;
    }
    tTrajectory* other = nullptr;
    // A missing or taken name is replaced by "TRJ" and the new ID, tried until it is free. A name
    // that is still free is kept, and the record just gets a new ID.
    if (!t->name || (KV_TrajAdminSearchTrajectName(t->name, &other) == 0 && other)) {
      std::string name;
      do {
        KV_TrajAdminGenerateTrajectoryID(t);
        name = "TRJ" + std::to_string(t->trajectID);
        other = nullptr;
      } while (KV_TrajAdminSearchTrajectName(name.c_str(), &other) == 0 && other);
      SetString(&t->name, name);
    } else {
      KV_TrajAdminGenerateTrajectoryID(t);
    }
    // This must come before the geometry name is checked. Taking the old drawing back deletes its
    // curve, so the name from the file is free again and the curve returns under it.
    const unsigned long stale = StaleDrawing(t);
    if (!stale || !TakeBackDrawing(t, stale)) onlyOwnDrawings = false;
    // A geometry name that is missing or belongs to another object is replaced by "BRC" and the
    // trajectory's name.
    if (!t->geomName || !*t->geomName || Lookup(t->geomName, nullptr, nullptr))
      SetString(&t->geomName, std::string("BRC") + t->name);
    if (KV_TrajAdminInsertTrajectory(t) != 0) {
      KV_TrajAdminFreeTrajectory(&t);
      onlyOwnDrawings = false;
      continue;
    }
    // A free geometry name means that the curve has yet to be drawn. If even the replacement name
    // exists already, the curve is left to the common update after the loop.
    if (!Lookup(t->geomName, nullptr, nullptr))
      result = KV_DrawTrajectory(t);
    else
      refresh = true;
    AppendListRow(t);
  }
  MemFreeF2(&loaded, __FILE__, __LINE__);
  // Trajectories opened in place of all there were are those of the file;
  // merged or imported ones are in no trajectory file yet.
  if (mode == 0 && (replace || count == 0)) KV_TrajAdminMarkSaved();
  KV_UpdateProgress(90, &aborted);
  if (refresh) result = KV_UpdateTrajectories();
  // Drawing changes the geometry's status even if it only restores what was there. The status and
  // data set name from before the read are put back in that case.
  if (onlyOwnDrawings && result == 0)
    KV_SetGeoStat(geoStatus, geoNamed ? geoName.c_str() : nullptr);
  UpdateExistingWorkspaces(24);
  KV_UpdateAnalysis(kUpdateTrajectories);
  if (RowCount(List()) >= 2) SetListButtons(true);
  if (DM_ID table = Table()) {
    KV_DeleteAllTFRows(table);
    // The editor's table starts afresh with the heading and one empty row, because what it showed
    // may belong to a trajectory that was replaced.
    SetRowCount(table, 2);
    KV_ClearTFRow(table, 2);
  }
  KV_UpdateProgress(100, &aborted);
  KV_UpdateProgressHide();
  KV_SetGUIWaitCursor(0);
  // Opening alone is recorded in a macro; an import leaves no command.
  if (mode == 0 && KV_MacroRecordMode()) KV_MacroRecordCommand(83, file);
  return result;
}

// For drawn trajectories whose copy came back with an environment file, the copy's points take the
// place of the trajectory's own and the curve is drawn again. The result is the number of
// trajectories treated in this way.
int KV_TrajTakeBackEnvironmentCopies(void) {
  int count = 0;
  tTrajectory** all = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &all, 0) != 0) return 0;
  int geoStatus = KV_GEOSTAT_EMPTY;
  KV_GetGeoStat(&geoStatus);
  char* geoDataSet = nullptr;
  KV_GetGeoDataSetName(&geoDataSet);
  const std::string geoName = geoDataSet ? geoDataSet : "";
  const bool geoNamed = geoDataSet != nullptr;
  StrFreeF2(&geoDataSet, __FILE__, __LINE__);
  // Read before any change, because drawing again can make the trajectories count as changed
  // although they only go back to the same points.
  const bool trajectoriesSaved = KV_TrajAdminUnsaved() == 0;
  int taken = 0;
  bool clean = true;
  for (int i = 0; i < count; ++i) {
    tTrajectory* t = all[i];
    // A trajectory that is not drawn has nothing to compare with a copy and is left alone.
    if (!t || !KV_TrajAdminTrajectoryIsDrawable(t) || !FindDrawn(t->name)) continue;
    std::vector<std::string> matched;
    const unsigned long copy =
        CopyOfDrawing(t, static_cast<unsigned long>(t->globalIndexOfGroup), &matched);
    if (!copy) continue;
    // Saved here because undrawing empties the geometry name; it is set again before the curve is
    // drawn.
    const std::string curve = t->geomName ? t->geomName : "";
    std::vector<std::string> curves;
    std::vector<std::pair<std::string, t3DPoint>> points;
    // The copy's curves are listed while its group still exists. Once it is dissolved there is no
    // way to find them through it.
    PointsOfGroup(copy, &points, &curves);
    if (KV_UndrawTrajectory(t) != 0) {
      clean = false;
      continue;
    }
    // The points it was drawn with give way to the copy's, which the
    // environment keeps under the names it was saved with.
    for (int k = 0; k < t->numSupportPoints; ++k) {
      tSupportPoint& s = t->suppPtList[k];
      // Orientation rows have no point and no match, so they keep what they have.
      if (!s.pointUsed || matched[static_cast<std::size_t>(k)].empty()) continue;
      PM_ManagerDeregisterPropByName(s.name);
      KV_UtilDeleteGeoObject(s.name);
      SetString(&s.name, matched[static_cast<std::size_t>(k)]);
    }
    for (const std::string& c : curves) {
      // The copy's curves go before its group is dissolved; its points stay, now as the
      // trajectory's support points.
      PM_ManagerDeregisterPropByName(c.c_str());
      KV_UtilDeleteGeoObject(c.c_str());
    }
    char* groupName = nullptr;
    KGS_GetName(copy, &groupName);
    if (groupName) PM_ManagerDeregisterPropByName(groupName);
    StrFreeF2(&groupName, __FILE__, __LINE__);
    KGS_UngroupEntity(copy);
    SetString(&t->geomName, curve);
    // The drawing groups the points anew and creates the curve under its old name. A failure is
    // not reported here, but it keeps the geometry status from being put back.
    if (KV_DrawTrajectory(t) != 0) clean = false;
    ++taken;
  }
  MemFreeF2(&all, __FILE__, __LINE__);
  // Without an exchange nothing has changed, so status, workspaces and analysis are left as they
  // are.
  if (taken == 0) return 0;
  if (trajectoriesSaved) KV_TrajAdminMarkSaved();
  if (clean) KV_SetGeoStat(geoStatus, geoNamed ? geoName.c_str() : nullptr);
  UpdateExistingWorkspaces(24);
  KV_UpdateAnalysis(kUpdateTrajectories);
  return taken;
}

int KV_LoadTrajectories(int import) {
  return OpenFileSelect(Text("TX_KV_Open", "Open"),
                        import == 1 ? Text("TX_KV_ImportTrajectoriesTitle", "Import trajectories")
                                    : Text("TX_KV_OpenTrajectoriesTitle", "Open trajectories"),
                        import == 1 ? ChosenForImport : ChosenForLoad, true);
}

int KV_SaveTrajectories(void) {
  return OpenFileSelect(Text("TX_KV_Save", "Save"),
                        Text("TX_KV_SaveTrajectoriesTitle", "Save trajectories"), ChosenForSave,
                        true);
}

// The text belongs to the module and changes with the next successful save; it is empty before the
// first one.
const char* KV_TrajLastSavedFile(void) { return g.savedFile.c_str(); }

int KV_ExportTrajectories(int format) {
  if (format != 0 && format != 1 && format != 4) return Error(2);
  // Stored before the file selection opens, because its callback needs the format as soon as a
  // file is chosen.
  g.exportFormat = format;
  return OpenFileSelect(format == 1 ? Text("TX_KV_ExportTrajFormatTSV", "Export (TSV)")
                                    : Text("TX_KV_ExportTrajFormatCSV", "Export (CSV)"),
                        Text("TX_KV_ExportTrajectoriesTitle", "Export trajectories"),
                        ChosenForExport, false);
}

int KV_TrajSaveToFile(const char* file) {
  if (!file) return 3;
  int count = 0;
  tTrajectory** all = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &all, 0) != 0) return Error(24, file);
  int result = 0;
  // With no trajectories, or when the user declines to overwrite, no file is written and the
  // result is still 0. Callers cannot tell these cases from a save by the return value.
  if (count > 0 && MayOverwrite(file)) {
    if (KV_TrajAdminSaveTrajectories(file, count, all) != 0) {
      result = Error(24, file);
    } else {
      // The saved mark and the file name follow a successful write only; after an error the
      // trajectories still count as unsaved.
      KV_TrajAdminMarkSaved();
      g.savedFile = file;
    }
  }
  MemFreeF2(&all, __FILE__, __LINE__);
  return result;
}

int KV_TrajExportToFile(const char* file, int format) {
  if (!file) return 3;
  // The format is tested again here, since this function can be called directly and not only
  // through the file selection.
  if (format != 0 && format != 1 && format != 4) return Error(522, file);
  int count = 0;
  tTrajectory** all = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &all, 5) != 0) return Error(24, file);
  int result = 0;
  if (count > 0 && MayOverwrite(file)) {
    const int rc = KV_TrajAdminExportTrajectories(file, format, count, all);
    // The exporter's results 24 and 25 have messages of their own; every other failure is reported
    // as a file that could not be written.
    if (rc == 24)
      result = Error(521);
    else if (rc == 25)
      result = Error(522, file);
    else if (rc != 0)
      result = Error(24, file);
  }
  MemFreeF2(&all, __FILE__, __LINE__);
  return result;
}

}  // extern "C"
