// The create-geometry tool: modes, evaluation, previews, creation.
#include "app/geometry/creategeo.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/undoredo.h"
#include "app/geometry/creategeo_special.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/geodir.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/pointpick.h"
#include "app/toolkit/select.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/refroutines.h"
#include "base/str.h"
#include "geom/evalbyid.h"
#include "geom/geofacet.h"
#include "geom/groupobjects.h"
#include "geom/id.h"
#include "geom/kgs.h"
#include "geomkvs/convertTriangleLists.h"
#include "geomkvs/kvsutilfunc.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "miscgeom/proptools.h"

namespace {

constexpr int kOk = 0;
constexpr int kNoResult = 1;
constexpr int kMemory = 8;
constexpr int kLookup = 23;
constexpr int kNothingCreated = 26;
// The status line after objects were made (their names).
constexpr long kCreatedStatus = 4120;
constexpr int kProtected = 41;
constexpr int kBadValue = 43;
constexpr int kWrongType = 47;
constexpr int kRefused = 54;
constexpr int kUnknownName = 132;
constexpr int kBadName = 156;
constexpr int kMeshType = 251;
constexpr int kZeroDirection = 332;
constexpr int kRenameFailed = 412;
constexpr int kNoLine = 548;
constexpr int kTrimQuestion = 73;
// The row of CreatePoint in the macro command table (its code less 1).
constexpr int kMacroCreatePoint = 63;
constexpr int kNameRoom = 49;
constexpr double kTwoPi = 6.283185307179586;
constexpr const char* kTitle = "TX_KV_CreateGeo";
constexpr const char* kTrimTitle = "TX_KV_Trim";
constexpr const char* kTools = "W_KV_CADTools";
constexpr const char* kMain = "W_KV_Main";
// Update masks of a change of environment geometry.
constexpr int kWorkspaceMask = 8;
constexpr int kAnalysisMask = 16;
// The protection against deletion.
constexpr int kNoDelete = 4;

enum Role { kOutPoint, kOutPlane, kOutObject, kInPointOut };

struct Output {
  const char* box;
  Role role;
};

struct ModeDef {
  int mode;
  const char* window;
  const char* object;               // the object input box, or null
  std::vector<const char*> points;  // input point boxes
  const char* direction;            // the direction box, or null
  std::vector<Output> outputs;
  int flags;
};

const std::vector<ModeDef>& Modes() {
  static const std::vector<ModeDef> kModes = {
      {1,
       "W_KV_CreatePointFromCoords",
       nullptr,
       {"GB_Point"},
       nullptr,
       {{"GB_Point", kOutPoint}},
       1},
      {2, "W_KV_CreateIndexedPoint", "GB_Object", {}, nullptr, {{"GB_Point", kOutPoint}}, 118},
      {3,
       "W_KV_CreateEndPointsFromCurve",
       "GB_Object",
       {},
       nullptr,
       {{"GB_Point1", kOutPoint}, {"GB_Point2", kOutPoint}},
       2},
      {4,
       "W_KV_CreateVertexPoints",
       "GB_Object",
       {},
       nullptr,
       {{"GB_Point1", kOutPoint},
        {"GB_Point2", kOutPoint},
        {"GB_Point3", kOutPoint},
        {"GB_Point4", kOutPoint}},
       4},
      {5,
       "W_KV_CreatePointProjected",
       "GB_Object",
       {"GB_InputPoint"},
       nullptr,
       {{"GB_Point", kOutPoint}},
       119},
      {6,
       "W_KV_CreateLine2P",
       nullptr,
       {"GB_Point1", "GB_Point2"},
       nullptr,
       {{"GB_Object", kOutObject}},
       1},
      {7,
       "W_KV_CreateParLine",
       nullptr,
       {"GB_Point"},
       "GB_Direction",
       {{"GB_Object", kOutObject}},
       9},
      {8,
       "W_KV_CreateLineSegment",
       nullptr,
       {"GB_Point1", "GB_Point2"},
       nullptr,
       {{"GB_Object", kOutObject}},
       1},
      {9,
       "W_KV_CreatePlane3P",
       nullptr,
       {"GB_Point1", "GB_Point2", "GB_Point3"},
       nullptr,
       {{"GB_Plane", kOutPlane}},
       1},
      {10, "W_KV_CreateAxisPlane", nullptr, {"GB_Point"}, nullptr, {{"GB_Plane", kOutPlane}}, 1},
      {11,
       "W_KV_CreateParPlane",
       "GB_Object",
       {"GB_Point"},
       nullptr,
       {{"GB_Plane", kOutPlane}},
       17},
      {12,
       "W_KV_CreateNormalPlane",
       nullptr,
       {"GB_Point"},
       "GB_Direction",
       {{"GB_Plane", kOutPlane}},
       9},
      {13,
       "W_KV_CreateSurface4Points",
       nullptr,
       {"GB_Point1", "GB_Point2", "GB_Point3", "GB_Point4"},
       nullptr,
       {{"GB_Object", kOutObject}},
       1},
      {14, "W_KV_CreateSurfaceOffset", "GB_Surface", {}, nullptr, {}, 4},
      {15,
       "W_KV_CreateCircle3P",
       nullptr,
       {"GB_Point1", "GB_Point2", "GB_Point3"},
       nullptr,
       {{"GB_Circle", kOutObject}},
       1},
      {16, "W_KV_CreateCircle", "GB_Plane", {"GB_Point"}, nullptr, {{"GB_Circle", kOutObject}}, 17},
      {17,
       "W_KV_TrimLine",
       "GB_Line",
       {},
       nullptr,
       {{"GB_Point1", kInPointOut}, {"GB_Point2", kInPointOut}, {"GB_LineSegment", kOutObject}},
       32},
      {18,
       "W_KV_CreateTMFrom3Points",
       nullptr,
       {"GB_Point1", "GB_Point2", "GB_Point3"},
       nullptr,
       {{"GB_Object", kOutObject}},
       1},
      {19, "W_KV_CreateTriangleMeshPoints", "GB_Object", {}, nullptr, {}, 192},
      {20, "W_KV_CreateTMFromSurface", "GB_Object", {}, nullptr, {}, 132},
  };
  return kModes;
}

// The result buffer of an output box.
struct Buffer {
  DM_ID box = 0;
  Role role = kOutObject;
  unsigned long global = 0;
  kvs_geometry_object result{};
  bool preview = false;
  // The name the user typed into the box, and the one the program wrote
  // there for the preview (so that the typed one is known at Create).
  std::string typed, written;
  void Clear() {
    DestroyGeoObjCont(&result);
    result = kvs_geometry_object{};
  }
};

struct State {
  const ModeDef* def = nullptr;
  DM_ID window = 0;
  std::vector<Buffer> buffers;
  DM_ID focus = 0;            // the point box of the next pick
  unsigned long picking = 0;  // the object picked on (modes 2, 17)
  int trimNext = 0;           // 0: the next trim pick goes to GB_Point1
  // The direction from two points: 1 waiting for the first point, 2 the
  // first point stored in `dirFirst`.
  int dirState = 1;
  t3DPoint dirFirst{};
  bool qualitySet = false;
};

State& S() {
  static State s;
  return s;
}

DM_ID Box(const char* name) { return name && S().window ? BdmGetObjectID(0, S().window, name) : 0; }
DM_ID Field(DM_ID box, const char* name) { return box ? BdmGetObjectID(0, box, name) : 0; }

std::string Text(DM_ID box, const char* field) {
  DM_ID f = Field(box, field);
  const char* t = f ? BdmGetString(f, DMA_content, 0) : nullptr;
  return t ? t : "";
}
void SetText(DM_ID box, const char* field, const std::string& text) {
  if (DM_ID f = Field(box, field)) KV_SetStringNoRule(f, DMA_content, 0, text.c_str());
}

// The name of a box, cut at 49 characters and in upper case.
std::string NameIn(DM_ID box) {
  std::string n = Text(box, "ET_Name");
  if (n.size() > static_cast<std::size_t>(kNameRoom)) n.resize(kNameRoom);
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

Buffer* BufferOf(DM_ID box) {
  for (Buffer& b : S().buffers)
    if (b.box == box) return &b;
  return nullptr;
}

int CallRule(const char* rule, const DM_Value* args, int count) {
  return DM_CallRule(KV_GetDialogID(), rule, static_cast<DM_UInt>(count), args, nullptr) ? 0 : 1;
}
void AllowCreate(bool allowed) {
  DM_Value a{};
  a.type = DT_boolean;
  a.value.boolean = allowed ? DM_TRUE : DM_FALSE;
  CallRule("CreateGeoAllowCreate", &a, 1);
}
void ObjectRule(const char* rule, DM_ID object) {
  DM_Value a{};
  a.type = DT_object;
  a.value.object = object;
  CallRule(rule, &a, 1);
}

long Find(const std::string& name, unsigned long* id, long* type) {
  unsigned long local = 0;
  long notFound = 1;
  *id = 0;
  *type = 0;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, type, id, &notFound) != 0) return -1;
  return notFound ? 1 : 0;
}

KDS_EnvironObjRec* DisplayOf(unsigned long id) {
  int env = 0, graph = 0;
  long type = 0, layer = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0 ||
      KGS_GetTypeAndLayer(id, &type, &layer) != 0 ||
      KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(id), &graph) != 0)
    return nullptr;
  return KV_DisplayEnvObjectRecord(graph);
}
void HighLight(unsigned long id, int mode) {
  if (KDS_EnvironObjRec* r = DisplayOf(id)) KDS_EnvironObj_HighLight(r, mode);
}

void Updates() {
  UpdateExistingWorkspaces(kWorkspaceMask);
  KV_UpdateAnalysis(kAnalysisMask);
}

// Reads a point box; its code otherwise.
int PointOf(const char* boxName, t3DPoint* p) {
  DM_ID box = Box(boxName);
  if (!box) return kLookup;
  return KV_GetPointFromETs(box, p);
}

void SetPoint(kvs_geometry_object* r, const t3DPoint& p) {
  DestroyGeoObjCont(r);
  *r = kvs_geometry_object{};
  r->type = GT_POINT;
  r->data.point = p;
}

// The point boxes get the result and one or four decimals.
void ShowPoint(const char* boxName, const t3DPoint& p, int decimals) {
  if (DM_ID box = Box(boxName)) KV_InsertPointIntoETsP(box, &p, decimals);
}

void StartSelection();

// ---- previews

// A preview is no change of the study: while one is made or taken away the
// environment keeps the save state it had (Create marks what it makes as
// changed).
struct KeepSaveState {
  const long version = KV_GeoStatVersion();
  KeepSaveState() = default;
  KeepSaveState(const KeepSaveState&) = delete;
  KeepSaveState& operator=(const KeepSaveState&) = delete;
  ~KeepSaveState() { KV_RestoreGeoStatVersion(version); }
};

void DeletePreviews() {
  const KeepSaveState kept;
  int env = 0;
  bool any = false;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return;
  for (Buffer& b : S().buffers) {
    if (!b.preview) {
      b.Clear();
      continue;
    }
    const std::string name = [&] {
      char* n = nullptr;
      KGS_GetName(b.global, &n);
      std::string out = n ? n : "";
      StrFreeF2(&n, __FILE__, __LINE__);
      return out;
    }();
    if (name.empty() || KV_UtilDeleteGeoObject(name.c_str()) != 0) break;
    b.preview = false;
    b.global = 0;
    b.Clear();
    any = true;
  }
  if (any) Updates();
}

// The largest coordinate a typed point may have (mm): 1 km, far beyond any
// vehicle or workplace, and short of where the view's clipping fails.
constexpr double kFarthest = 1.0e6;
constexpr int kNotANumber = 960;
constexpr int kTooFar = 961;
constexpr int kNameChanged = 964;

// The refusal of a point box's typed coordinates: the first field whose
// text is no number, or a number beyond kFarthest, named by its label with
// the text it holds; empty when every field reads (or is empty).
std::string RefusedCoordinate(DM_ID box, int* message, std::string* label, std::string* text,
                              DM_ID* refused) {
  for (const char* name : {"ET_x", "ET_y", "ET_z"}) {
    const DM_ID field = Field(box, name);
    if (!field) continue;
    std::string typed = Text(box, name);
    const std::size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    typed = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    double value = 0;
    int why = 0;
    // x may hold all three ("x y z" or "x, y, z"), as a pasted point does.
    double three[3];
    const bool all =
        name == std::string("ET_x") &&
        (std::sscanf(typed.c_str(), "%lf %lf %lf", &three[0], &three[1], &three[2]) == 3 ||
         std::sscanf(typed.c_str(), "%lf,%lf,%lf", &three[0], &three[1], &three[2]) == 3 ||
         std::sscanf(typed.c_str(), "%lf, %lf, %lf", &three[0], &three[1], &three[2]) == 3);
    if (all) {
      for (double v : three)
        if (!std::isfinite(v) || std::fabs(v) > kFarthest) why = kTooFar;
    } else if (StrToDouble(typed.c_str(), &value) != 0 || !std::isfinite(value)) {
      why = kNotANumber;
    } else if (std::fabs(value) > kFarthest) {
      why = kTooFar;
    }
    if (all && !why) return "";
    if (!why) continue;
    *label = KV_FieldLabel(field);
    *text = typed;
    *refused = field;
    *message = why;
    return *label + "\n" + typed;
  }
  return "";
}

// The boxes of points typed in (their Create ticked) whose coordinates are
// refused: the first refusal is shown, unless it is `quietFor`, the one the
// field showed as it was left on the way to the button, or belongs to
// another field than `left`, the field just left.  The refusal (empty when
// every typed point reads).
std::string RefuseTypedPoints(const std::string& quietFor, DM_ID left = 0,
                              DM_ID* refusedField = nullptr) {
  for (Buffer& b : S().buffers) {
    if (b.role != kOutPoint) continue;
    DM_ID cb = Field(b.box, "CB_Create");
    if (cb && !BdmGetBoolean(cb, DMA_active, 0)) continue;
    int message = 0;
    std::string label, text;
    DM_ID field = 0;
    const std::string refusal = RefusedCoordinate(b.box, &message, &label, &text, &field);
    if (refusal.empty()) continue;
    if (refusedField) *refusedField = field;
    // Leaving one field does not speak for another the user may be about
    // to mend.
    if (refusal == quietFor || (left && left != field)) return refusal;
    if (message == kTooFar)
      KV_Message(kTools, KV_SEV_ERROR, KV_MB_OK, message, nullptr, MSG_PAR_STRING, label.c_str(),
                 MSG_PAR_STRING, text.c_str(), MSG_PAR_STRING, "1 000 000", MSG_PAR_END);
    else
      KV_Message(kTools, KV_SEV_ERROR, KV_MB_OK, message, nullptr, MSG_PAR_STRING, label.c_str(),
                 MSG_PAR_STRING, text.c_str(), MSG_PAR_END);
    return refusal;
  }
  return "";
}

// The refusal a field showed when it was last left, until the next Create:
// a Create pressed in that field says it once.
std::string g_refusedShown;

int CreatePreviews(bool planesFromTexts) {
  const KeepSaveState kept;
  std::vector<long> made;
  for (Buffer& b : S().buffers) {
    kvs_geometry_object record{};
    bool take = false;
    if (b.role == kOutPoint || b.role == kInPointOut) {
      DM_ID cb = Field(b.box, "CB_Create");
      if (b.role == kOutPoint && cb && !BdmGetBoolean(cb, DMA_active, 0)) continue;
      if (b.role == kInPointOut && b.result.type == 0) continue;
      t3DPoint p{};
      if (KV_GetPointFromETs(b.box, &p) != 0) continue;
      SetPoint(&record, p);
      take = true;
    } else if (b.role == kOutPlane) {
      if (planesFromTexts) {
        if (KV_GetPlaneFromETs(b.box, 1, &record) != 0) continue;
        take = true;
      } else if (b.result.type != 0) {
        record = b.result;
        b.result = kvs_geometry_object{};
        take = true;
      }
    } else if (b.result.type != 0) {
      record = b.result;
      b.result = kvs_geometry_object{};
      take = true;
    }
    if (!take) continue;
    const std::string name = NameIn(b.box);
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    if (KGS_Create(record.type, KV_GetDefaultLayer(KV_LAYER_KIND_ENVIRONMENT), name.c_str(),
                   &changed, &local, &global, &unique) != 0 ||
        !unique) {
      StrFreeF2(&unique, __FILE__, __LINE__);
      DestroyGeoObjCont(&record);
      return kRefused;
    }
    if (KGS_SetData(global, &record) != 0) {
      KGS_DeleteByName(unique);
      StrFreeF2(&unique, __FILE__, __LINE__);
      DestroyGeoObjCont(&record);
      return kRefused;
    }
    if (const std::string now = Text(b.box, "ET_Name"); now != b.written) b.typed = now;
    SetText(b.box, "ET_Name", unique);
    b.written = unique;
    StrFreeF2(&unique, __FILE__, __LINE__);
    b.Clear();
    b.result = record;  // kept: the buffer holds the result
    b.global = global;
    b.preview = true;
    made.push_back(static_cast<long>(global));
  }
  if (made.empty()) return kOk;
  const tGeoIDList none{0, nullptr, nullptr, nullptr};
  const tIDList all{static_cast<int>(made.size()), made.data()};
  if (KV_AddObjectsToEnvironment(&none, &all) != 0) return kRefused;
  for (long id : made) HighLight(static_cast<unsigned long>(id), 0);
  Updates();
  return kOk;
}

// ---- the computations of the modes

Buffer* Out(const char* box) { return BufferOf(Box(box)); }

int ReadObject(const std::string& name, unsigned long* id, long* type, kvs_geometry_object* data) {
  const long f = Find(name, id, type);
  if (f != 0) return kUnknownName;
  if (data && *type != GT_GROUP && KGS_GetData(*type, *id, data) != 0) return kLookup;
  return kOk;
}

// The two in-plane axes of a plane or circle.
int AxesOf(const std::string& name, t3DVector* u, t3DVector* v) {
  if (name.empty()) return kBadName;
  unsigned long id = 0;
  long type = 0;
  ScopedGeoObject d;
  const long f = Find(name, &id, &type);
  if (f != 0) return kUnknownName;
  if (type != GT_PLANE && type != GT_CIRCLE) return kWrongType;
  if (KGS_GetData(type, id, &d.r) != 0) return kRefused;
  if (type == GT_PLANE) {
    *u = d.r.data.planePV.u;
    *v = d.r.data.planePV.v;
  } else {
    *u = d.r.data.circle.majorAxis;
    *v = d.r.data.circle.minorAxis;
  }
  return kOk;
}

t3DVector Cross(const t3DVector& a, const t3DVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const t3DVector& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

int PlaneResult(const CPlane& plane, const t3DPoint& base, Buffer* out) {
  kvs_geometry_object normal{};
  normal.type = GT_PLANE;
  normal.data.plane = plane;
  kvs_geometry_object result{};
  result.type = GT_PLANE;
  if (rbrenaC(&normal, &result) != 0) return kLookup;
  result.type = GT_PLANE;
  result.data.planePV.point = base;
  out->Clear();
  out->result = result;
  KV_InsertPlaneIntoETs(out->box, &out->result, 1);
  SetText(out->box, "ET_Name", "");
  return kOk;
}

// The point of the object nearest to p (temporary point on the
// construction layer).
int Project(unsigned long object, const t3DPoint& p, t3DPoint* out) {
  long objectType = 0, layer = 0;
  if (KGS_GetTypeAndLayer(object, &objectType, &layer) == 0 && objectType == GT_LINE) {
    // An unbounded line: the foot of the perpendicular.
    ScopedGeoObject l;
    if (KGS_GetData(GT_LINE, object, &l.r) != 0) return kLookup;
    const t3DPoint& o = l.r.data.line.p1;
    const t3DVector& d = l.r.data.line.p2;
    const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
    if (dd <= 0) return kLookup;
    const double t = ((p.x - o.x) * d.x + (p.y - o.y) * d.y + (p.z - o.z) * d.z) / dd;
    *out = t3DPoint{o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
    return kOk;
  }
  ScopedGeoObject tmp;
  tmp.r.type = GT_POINT;
  tmp.r.data.point = p;
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  if (KGS_Create(GT_POINT, KV_LAYER_CONSTRUCTION, "", &changed, &local, &global, &unique) != 0) {
    StrFreeF2(&unique, __FILE__, __LINE__);
    return kRefused;
  }
  int rc = KGS_SetData(global, &tmp.r) == 0 ? kOk : kRefused;
  if (rc == kOk) {
    t3DPoint onPoint{};
    rc = KV_CalcDistance(global, object, &onPoint, out, nullptr) == 0 ? kOk : kLookup;
  }
  KGS_GtmpArchDeleteGtmpArch();
  KGS_DeleteByName(unique);
  StrFreeF2(&unique, __FILE__, __LINE__);
  return rc;
}

int PrepareObjectPick(const std::string& name);

int Compute() {
  const ModeDef& m = *S().def;
  t3DPoint p[4]{};
  for (std::size_t k = 0; k < m.points.size(); ++k)
    if (const int rc = PointOf(m.points[k], &p[k])) return rc;
  switch (m.mode) {
    case 1: {
      Buffer* o = Out("GB_Point");
      if (!o) return kLookup;
      SetPoint(&o->result, p[0]);
      return kOk;
    }
    case 2:
    case 17: {
      const std::string name = NameIn(Box(m.object));
      if (name.empty()) {
        if (m.mode == 17) KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, kNoLine, nullptr, MSG_PAR_END);
        return kNoResult;
      }
      if (const int rc = PrepareObjectPick(name)) {
        KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_STRING, name.c_str(),
                   MSG_PAR_END);
      }
      return kNoResult;
    }
    case 3: {
      unsigned long id = 0;
      long type = 0;
      ScopedGeoObject d;
      if (const int rc = ReadObject(NameIn(Box(m.object)), &id, &type, &d.r)) return rc;
      t3DPoint s{}, e{};
      switch (type) {
        case GT_POLYLINE:
          if (d.r.data.polyline.numOfPoints < 1) return kLookup;
          s = d.r.data.polyline.points[0];
          e = d.r.data.polyline.points[d.r.data.polyline.numOfPoints - 1];
          break;
        case GT_CIRCLE: {
          const tCircle& c = d.r.data.circle;
          const double la = Length(c.majorAxis), lb = Length(c.minorAxis);
          if (la <= 0 || lb <= 0) return kLookup;
          auto at = [&](double t) {
            return t3DPoint{c.center.x + c.radius * (std::cos(t) * c.majorAxis.x / la +
                                                     std::sin(t) * c.minorAxis.x / lb),
                            c.center.y + c.radius * (std::cos(t) * c.majorAxis.y / la +
                                                     std::sin(t) * c.minorAxis.y / lb),
                            c.center.z + c.radius * (std::cos(t) * c.majorAxis.z / la +
                                                     std::sin(t) * c.minorAxis.z / lb)};
          };
          s = at(c.startAngle);
          e = at(c.endAngle);
          break;
        }
        case GT_BSPLINE_CURVE:
          if (EvalBSplineCurveById(id, d.r.data.bsplineCurve.tmin, &s) != 0 ||
              EvalBSplineCurveById(id, d.r.data.bsplineCurve.tmax, &e) != 0)
            return kLookup;
          break;
        case GT_CONS: {
          const tCurveOnSurface& c = d.r.data.cons;
          if (c.numKnots < 1 || EvalConS3DById(id, c.knots[0], &s) != 0 ||
              EvalConS3DById(id, c.knots[c.numKnots - 1], &e) != 0)
            return kLookup;
          break;
        }
        case GT_LINE_SEGMENT:
          s = d.r.data.line.p1;
          e = d.r.data.line.p2;
          break;
        default:
          return kWrongType;
      }
      ShowPoint("GB_Point1", s, 1);
      ShowPoint("GB_Point2", e, 1);
      return kOk;
    }
    case 4: {
      unsigned long id = 0;
      long type = 0;
      ScopedGeoObject d;
      if (const int rc = ReadObject(NameIn(Box(m.object)), &id, &type, &d.r)) return rc;
      if (type != GT_BSPLINE_SURFACE) return kWrongType;
      const tBSplineSurface& s = d.r.data.bsplineSurface;
      const double uv[4][2] = {
          {s.umin, s.vmin}, {s.umin, s.vmax}, {s.umax, s.vmin}, {s.umax, s.vmax}};
      const char* boxes[4] = {"GB_Point1", "GB_Point2", "GB_Point3", "GB_Point4"};
      for (int k = 0; k < 4; ++k) {
        t3DPoint q{};
        if (EvalBSplineSurfaceById(id, uv[k][0], uv[k][1], &q) != 0) return kLookup;
        ShowPoint(boxes[k], q, 1);
      }
      return kOk;
    }
    case 5: {
      unsigned long id = 0;
      long type = 0;
      if (Find(NameIn(Box(m.object)), &id, &type) != 0) return kUnknownName;
      t3DPoint q{};
      if (const int rc = Project(id, p[0], &q)) return rc;
      ShowPoint("GB_Point", q, 4);
      return kOk;
    }
    case 6: {
      tPointList pts{2, p};
      Buffer* o = Out("GB_Object");
      kvs_geometry_object line{};
      line.type = GT_LINE;
      if (!o || KGSU_ComputeLineThroughPoints(&pts, &line) != 0) return kRefused;
      line.type = GT_LINE;
      o->Clear();
      o->result = line;
      return kOk;
    }
    case 7: {
      t3DPoint d{};
      if (const int rc = PointOf(m.direction, &d)) return rc;
      Buffer* o = Out("GB_Object");
      if (!o) return kLookup;
      o->Clear();
      o->result.type = GT_LINE;
      o->result.data.line = CLine{p[0], d};
      return kOk;
    }
    case 8:
    case 18: {
      Buffer* o = Out("GB_Object");
      if (!o) return kLookup;
      o->Clear();
      if (m.mode == 8) {
        o->result.type = GT_LINE_SEGMENT;
        o->result.data.line = CLine{p[0], p[1]};
        return kOk;
      }
      o->result.type = GT_TRIANGLE_LIST;
      tTriangleListData& t = o->result.data.triangleList;
      t.listOfPoints =
          static_cast<t3DPoint*>(MemAlloc0F2(3 * sizeof(t3DPoint), __FILE__, __LINE__));
      t.listOfTriangles =
          static_cast<t3DTriangle*>(MemAlloc0F2(sizeof(t3DTriangle), __FILE__, __LINE__));
      if (!t.listOfPoints || !t.listOfTriangles) return kMemory;
      t.numOfPoints = 3;
      t.numOfTriangles = 1;
      for (int k = 0; k < 3; ++k) {
        t.listOfPoints[k] = p[k];
        t.listOfTriangles[0].vertices[k] = &t.listOfPoints[k];
      }
      return kOk;
    }
    case 9: {
      tPointList pts{3, p};
      kvs_geometry_object plane{};
      plane.type = GT_PLANE;
      Buffer* o = Out("GB_Plane");
      if (!o || KGSU_ComputePlaneThroughPoints(&pts, &plane) != 0) return kRefused;
      plane.type = GT_PLANE;
      plane.data.planePV.point = p[0];
      o->Clear();
      o->result = plane;
      KV_InsertPlaneIntoETs(o->box, &o->result, 1);
      SetText(o->box, "ET_Name", "");
      return kOk;
    }
    case 10: {
      ShowPoint("GB_Point", p[0], 1);
      CPlane c{};
      auto checked = [](const char* name) {
        DM_ID rb = Box(name);
        return rb && BdmGetBoolean(rb, DMA_active, 0);
      };
      if (checked("RB_xyPlane"))
        c = CPlane{0, 0, 1, p[0].z};
      else if (checked("RB_yzPlane"))
        c = CPlane{1, 0, 0, p[0].x};
      else if (checked("RB_xzPlane"))
        c = CPlane{0, 1, 0, p[0].y};
      else
        return kLookup;
      Buffer* o = Out("GB_Plane");
      return o ? PlaneResult(c, p[0], o) : kLookup;
    }
    case 11: {
      t3DVector u{}, v{};
      if (const int rc = AxesOf(NameIn(Box(m.object)), &u, &v)) return rc;
      Buffer* o = Out("GB_Plane");
      if (!o) return kLookup;
      o->Clear();
      o->result.type = GT_PLANE;
      o->result.data.planePV = CPlanePV{p[0], u, v, Cross(u, v)};
      KV_InsertPlaneIntoETs(o->box, &o->result, 1);
      SetText(o->box, "ET_Name", "");
      return kOk;
    }
    case 12: {
      t3DPoint d{};
      if (const int rc = PointOf(m.direction, &d)) return rc;
      const double l = Length(d);
      if (l < 0.00001) return kZeroDirection;
      const t3DVector n{d.x / l, d.y / l, d.z / l};
      Buffer* o = Out("GB_Plane");
      return o ? PlaneResult(CPlane{n.x, n.y, n.z, n.x * p[0].x + n.y * p[0].y + n.z * p[0].z},
                             p[0], o)
               : kLookup;
    }
    case 13: {
      // The corners in the order the user gives them around the outline.
      const t3DPoint corners[4] = {p[0], p[1], p[2], p[3]};
      Buffer* o = Out("GB_Object");
      if (!o) return kLookup;
      o->Clear();
      o->result.type = GT_BSPLINE_SURFACE;
      o->result.data.bsplineSurface.bspType = BT_POLYNOMIAL;
      if (KVSU_ComputeSurfaceThroughPoints(corners, &o->result) != 0) return kRefused;
      o->result.type = GT_BSPLINE_SURFACE;
      return kOk;
    }
    case 15:
    case 16: {
      double radius = 0;
      t3DPoint centre{};
      t3DVector u{}, v{};
      if (m.mode == 15) {
        tPointList pts{3, p};
        kvs_geometry_object plane{};
        plane.type = GT_PLANE;
        if (KGSU_ComputeCircleThroughPoints(&pts, &radius, &centre) != 0 ||
            KGSU_ComputePlaneThroughPoints(&pts, &plane) != 0)
          return kRefused;
        u = plane.data.planePV.u;
        v = plane.data.planePV.v;
      } else {
        const std::string r = Text(Box("GB_Radius"), "ET_Radius");
        char* end = nullptr;
        radius = std::strtod(r.c_str(), &end);
        while (end && *end == ' ') ++end;
        if (r.empty() || !end || *end || !(radius > 0) || !std::isfinite(radius)) return kBadValue;
        centre = p[0];
        if (const int rc = AxesOf(NameIn(Box(m.object)), &u, &v)) return rc;
      }
      Buffer* o = Out("GB_Circle");
      if (!o) return kLookup;
      o->Clear();
      o->result.type = GT_CIRCLE;
      o->result.data.circle = tCircle{radius, 0.0, kTwoPi, centre, u, v};
      return kOk;
    }
    case 20: {
      unsigned long id = 0;
      long type = 0;
      if (Find(NameIn(Box(m.object)), &id, &type) != 0) return kUnknownName;
      if (type != GT_FACE && type != GT_BSPLINE_SURFACE && type != GT_GROUP) return kMeshType;
      return kOk;
    }
    default:
      return kLookup;
  }
}

// ---- picking on an object (modes 2 and 17)

int PickOnObjectWork(KDS_InputList* selection);

void ResetPick() {
  ObjectRule("ClearAllETs", S().window);
  AllowCreate(false);
  if (S().picking) HighLight(S().picking, 1);
  S().picking = 0;
  S().trimNext = 0;
  UpdateExistingWorkspaces(kWorkspaceMask);
  KV_SelectSetAbortFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  StartSelection();
}

int AbortPick(tAppCntxt*) {
  ResetPick();
  return 0;
}

int PrepareObjectPick(const std::string& name) {
  unsigned long id = 0;
  long type = 0;
  if (Find(name, &id, &type) != 0) return kUnknownName;
  switch (type) {
    case GT_LINE:
    case GT_POLYLINE:
    case GT_CIRCLE:
    case GT_PLANE:
    case GT_BSPLINE_CURVE:
    case GT_BSPLINE_SURFACE:
    case GT_CONS:
    case GT_FACE:
    case GT_LINE_SEGMENT:
    case GT_TRIANGLE_LIST:
      break;
    default:
      return kWrongType;
  }
  S().picking = id;
  HighLight(id, 0);
  // A reset of the selection calls its cancel function: not ours here.
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_SelectSetAbortFunc(AbortPick);
  KV_InitSelection(4, 0, 194, 0x100, PickOnObjectWork, nullptr, 44);
  return kOk;
}

// The picked (or given) point on the picked-on object.
int PickOnObjectPoint(const t3DPoint& p) {
  const ModeDef& m = *S().def;
  if (m.mode == 2) {
    double in[3] = {p.x, p.y, p.z}, out[3] = {0, 0, 0};
    t3DPoint q = p;
    if (KV_GetPointClosestPointOnObject(in, S().picking, out) == 0)
      q = t3DPoint{out[0], out[1], out[2]};
    static const bool showUV = std::getenv("KORVEL_GEOM_SHOW_UV_PARAMS") != nullptr;
    if (showUV) {
      double u = 0, v = 0;
      if (EstimateBSplineSurfaceParameterById(S().picking, q.x, q.y, q.z, &u, &v) == 0)
        std::printf("u = %f, v = %f for point %.1f %.1f %.1f \n", u, v, q.x, q.y, q.z);
    }
    ShowPoint("GB_Point", q, 1);
  } else {
    t3DPoint q{};
    if (const int rc = Project(S().picking, p, &q)) {
      KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
      return rc;
    }
    const char* box = S().trimNext == 0 ? "GB_Point1" : "GB_Point2";
    ShowPoint(box, q, 1);
    if (Buffer* b = Out(box)) SetPoint(&b->result, q);
    S().trimNext = 1 - S().trimNext;
    Buffer* a = Out("GB_Point1");
    Buffer* b = Out("GB_Point2");
    Buffer* seg = Out("GB_LineSegment");
    if (a && b && seg && a->result.type == GT_POINT && b->result.type == GT_POINT) {
      seg->Clear();
      seg->result.type = GT_LINE_SEGMENT;
      seg->result.data.line = CLine{a->result.data.point, b->result.data.point};
    }
  }
  // The previews again; the point buffers keep their results.
  for (Buffer& b : S().buffers)
    if (const KeepSaveState kept; b.preview) {
      kvs_geometry_object keep = b.result;
      b.result = kvs_geometry_object{};
      const unsigned long id = b.global;
      char* n = nullptr;
      KGS_GetName(id, &n);
      if (n) KV_UtilDeleteGeoObject(n);
      StrFreeF2(&n, __FILE__, __LINE__);
      b.preview = false;
      b.global = 0;
      b.result = keep;
    }
  const bool ready = m.mode == 2 || (Out("GB_Point1")->result.type == GT_POINT &&
                                     Out("GB_Point2")->result.type == GT_POINT);
  const int rc = CreatePreviews(false);
  AllowCreate(ready && rc == kOk);
  return rc;
}

int PickOnObjectWork(KDS_InputList* selection) {
  double p[3] = {0, 0, 0};
  int found = 0;
  KV_GetPointFromSelection(1, selection, p, &found);
  if (!found) {
    if (selection && selection->count > 0)
      KV_Message(kTools, KV_SEV_ERROR, KV_MB_OK, kRefused, nullptr, MSG_PAR_END);
    return 1;
  }
  return PickOnObjectPoint(t3DPoint{p[0], p[1], p[2]});
}

// ---- the selection

int Work(KDS_InputList* selection) { return KV_CreateGeoWorkFunc(selection); }
// The pick ended by another interaction (an undo, another tool's pick):
// while the construction's window stays open the construction goes on, its
// previews gone (an undo may have taken what they showed), so that what is
// typed next is previewed and Create offered again; with the window closed
// the construction ends.
int Cancelled(int) {
  State& s = S();
  if (!s.def || !s.window || !BdmGetBoolean(s.window, DMA_visible, 0))
    return KV_CancelCollectingGeomEl();
  if (s.picking) HighLight(s.picking, 1);
  s.picking = 0;
  DeletePreviews();
  AllowCreate(false);
  return kOk;
}

void StartSelection() {
  const int flags = S().def ? S().def->flags : 0;
  if (!flags) return;
  const bool points = (flags & 1) || (flags & 8);
  int mask = points ? 0x100 : 0;
  if (flags & 2) mask |= 0x52c00;
  if (flags & 4) mask |= S().def->mode == 4 ? 0x80000 : 0xa0000;
  if (flags & 32) mask |= 0x600;
  if (flags & 16) mask |= 0x6000;
  if (flags & 8) mask |= 0x4600;
  if (flags & 64) mask |= 0x100000;
  long status = 9;
  if (mask == 0x100 && points)
    status = 44;
  else if (mask == 0x4700)
    status = 39;
  else if (mask == 0x20000 || mask == 0x80000)
    status = 17;
  else if (mask == 0x50c00)
    status = 35;
  else if (mask == 0x6100)
    status = 123;
  KV_SelectSetCancelFunc(nullptr);
  KV_InitSelection(4, 0, points ? 194 : 0, mask, Work, Cancelled, status);
}

// The input point box after `box` (the direction box, or the first, after
// the last).
DM_ID NextFocus(DM_ID box) {
  const ModeDef& m = *S().def;
  for (std::size_t k = 0; k < m.points.size(); ++k)
    if (Box(m.points[k]) == box) {
      if (k + 1 < m.points.size()) return Box(m.points[k + 1]);
      return m.direction ? Box(m.direction) : Box(m.points[0]);
    }
  return m.points.empty() ? 0 : Box(m.points[0]);
}

// Whether the next point goes to the direction from two points: the
// direction box has the focus.
bool FillingDirection() {
  const ModeDef* m = S().def;
  return m && m->direction && (m->flags & 8) && S().focus && S().focus == Box(m->direction);
}

// Back to the first point of the direction from two points and to the
// mode's own selection.
void ResetDirectionInput() {
  State& s = S();
  if (s.dirState == 2) {
    s.dirState = 1;
    StartSelection();
  }
}

// A point of the direction from two points.  The first is kept and the
// selection takes points only; the second sets the direction box to
// second minus first and hands the focus back to the first point box.
void TakeDirectionPoint(const t3DPoint& p) {
  State& s = S();
  const ModeDef& m = *s.def;
  if (s.dirState != 2) {
    s.dirFirst = p;
    s.dirState = 2;
    KV_SelectSetCancelFunc(nullptr);
    KV_InitSelection(4, 0, 194, 0x100, Work, Cancelled, 44);
    return;
  }
  const t3DPoint v{p.x - s.dirFirst.x, p.y - s.dirFirst.y, p.z - s.dirFirst.z};
  DM_ID box = Box(m.direction);
  KV_InsertPointIntoETsP(box, &v, 3);
  SetText(box, "ET_Name", "");
  s.dirState = 1;
  StartSelection();
  s.focus = m.points.empty() ? 0 : Box(m.points[0]);
}

// A picked or named object into the inputs.
int TakeObject(unsigned long id, long type, const std::string& name) {
  const ModeDef& m = *S().def;
  ScopedGeoObject d;
  if (type != GT_GROUP && KGS_GetData(type, id, &d.r) != 0) {
    KV_Message(kTools, KV_SEV_ERROR, KV_MB_OK, kRefused, nullptr, MSG_PAR_END);
    return 1;
  }
  // The name the input gave replaces the one the store handed over.
  StrFreeF2(&d.r.name, __FILE__, __LINE__);
  d.r.name = StrNewF2(name.c_str(), __FILE__, __LINE__);
  double dir[3] = {0, 0, 0};
  if ((m.flags & 8) && m.direction && type != GT_POINT && KV_ObjectSpecifiesDirection(&d.r, dir)) {
    const t3DPoint v{dir[0], dir[1], dir[2]};
    DM_ID box = Box(m.direction);
    KV_InsertPointIntoETsP(box, &v, 3);
    SetText(box, "ET_Name", name);
    ResetDirectionInput();
    return 0;
  }
  if (type == GT_POINT && FillingDirection()) {
    TakeDirectionPoint(d.r.data.point);
    return 0;
  }
  if (type == GT_POINT) {
    DM_ID box = S().focus ? S().focus : (m.points.empty() ? 0 : Box(m.points[0]));
    if (!box) return 0;
    KV_InsertPointIntoETs(box, &d.r.data.point);
    SetText(box, "ET_Name", name);
    S().focus = NextFocus(box);
    return 0;
  }
  if (type == GT_POLYNOMIAL_CURVE || type == GT_POLYNOMIAL_SURFACE) return 0;
  if (m.object) SetText(Box(m.object), "ET_Name", name);
  return 0;
}

std::string NameOfId(unsigned long id) {
  char* n = nullptr;
  KGS_GetName(id, &n);
  std::string out = n ? n : "";
  StrFreeF2(&n, __FILE__, __LINE__);
  return out;
}

int TakeByName(const char* name) {
  unsigned long id = 0;
  long type = 0;
  if (!name || Find(name, &id, &type) != 0) return kUnknownName;
  TakeObject(id, type, name);
  return KV_CreateGeoInputETChanged();
}

}  // namespace

extern "C" {

int KV_InitSelectGeoElement(int mode) {
  KV_CancelCollectingGeomEl();
  State& s = S();
  s.def = nullptr;
  for (const ModeDef& m : Modes())
    if (m.mode == mode) s.def = &m;
  if (!s.def) return kLookup;
  KV_SelectInit();
  s.picking = 0;
  s.trimNext = 0;
  s.dirState = 1;
  if (!s.qualitySet) {
    s.qualitySet = true;
    long quality = 0;
    GeoFacet_GetTriangulationQuality(&quality);
    if (DM_ID sb = KV_FindObject("W_KV_CreateTMFromSurface.SB_Value"))
      KV_SetStringNoRule(sb, DMA_content, 0, std::to_string(quality).c_str());
    if (DM_ID st = KV_FindObject("W_KV_CreateTMFromSurface.ST_Value"))
      BdmSetString(st, DMA_text, 0, std::to_string(quality).c_str());
  }
  s.window = KV_FindObject(s.def->window);
  if (!s.window) return kLookup;
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  StartSelection();
  for (const Output& o : s.def->outputs) {
    Buffer b;
    b.box = Box(o.box);
    b.role = o.role;
    if (!b.box) return kLookup;
    s.buffers.push_back(b);
  }
  s.focus = s.def->points.empty() ? 0 : Box(s.def->points[0]);
  return kOk;
}

int KV_CreateGeoSetFocus(DM_ID box) {
  State& s = S();
  s.focus = box;
  // Leaving the direction box drops a first point of two.
  if (!FillingDirection()) ResetDirectionInput();
  return kOk;
}

int KV_CreateGeoInputETChanged(void) {
  State& s = S();
  if (!s.def) return kLookup;
  if (s.picking && s.def->mode != 2 && s.def->mode != 17) {
    HighLight(s.picking, 1);
    s.picking = 0;
  }
  if (s.picking) {
    // A new object to pick on: start again.
    HighLight(s.picking, 1);
    s.picking = 0;
    s.trimNext = 0;
  }
  DeletePreviews();
  if (s.def->mode == 14 || s.def->mode == 19) {
    const bool offset = s.def->mode == 14;
    offset ? KV_CreateOffsetSurface(KV_SPECIAL_DISCARD) : KV_CreateMeshPoints(KV_SPECIAL_DISCARD);
    int rc = offset ? KV_CreateOffsetSurfaceEvaluate() : KV_CreateMeshPointsEvaluate();
    AllowCreate(rc == kOk);
    if (rc != kOk) return rc;
    rc = offset ? KV_CreateOffsetSurface(KV_SPECIAL_PREVIEW)
                : KV_CreateMeshPoints(KV_SPECIAL_PREVIEW);
    if (rc != kOk) AllowCreate(false);
    return rc;
  }
  const int rc = Compute();
  AllowCreate(rc == kOk);
  if (rc != kOk) return rc;
  if (s.def->mode == 20) return kOk;
  const int made = CreatePreviews(false);
  if (made != kOk) AllowCreate(false);
  return made;
}

int KV_CreateGeoOutputETChanged(void) {
  if (!S().def) return kLookup;
  DeletePreviews();
  // The field just left (its `modified`), when one was.
  DM_ID left = DM_DispatchedObject();
  if (left && BdmGetClass(left) != DMC_edittext) left = 0;
  DM_ID field = 0;
  const std::string refusal = RefuseTypedPoints("", left, &field);
  // Only a refusal shown counts as said.
  g_refusedShown = left && field != left ? "" : refusal;
  if (!refusal.empty()) {
    // Create stays offered: pressed after the field is mended, it takes the
    // mended text (and pressed before, it refuses again).
    AllowCreate(true);
    return kBadValue;
  }
  const int rc = CreatePreviews(true);
  AllowCreate(rc == kOk && KV_CreateGeoPreviewCount() > 0);
  return rc;
}

int KV_CreateGeoInputNameChanged(DM_ID box) {
  if (!S().def || !box) return kLookup;
  const std::string name = NameIn(box);
  unsigned long id = 0;
  long type = 0;
  int rc = kOk;
  if (Find(name, &id, &type) != 0) {
    KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, kUnknownName, nullptr, MSG_PAR_STRING, name.c_str(),
               MSG_PAR_END);
    rc = kUnknownName;
  } else {
    ScopedGeoObject d;
    if (KGS_GetData(type, id, &d.r) != 0) {
      rc = kLookup;
    } else if (type == GT_POINT && S().def->direction && (S().def->flags & 8) &&
               box == Box(S().def->direction)) {
      // A point named in the direction box is one of two points.
      S().focus = box;
      const bool second = S().dirState == 2;
      TakeDirectionPoint(d.r.data.point);
      if (!second) SetText(box, "ET_Name", name);
      return KV_CreateGeoInputETChanged();
    } else if (type == GT_POINT) {
      KV_InsertPointIntoETs(box, &d.r.data.point);
    } else if (type == GT_LINE) {
      KV_InsertPointIntoETsP(box, &d.r.data.line.p2, 3);
    } else {
      KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, kWrongType, nullptr, MSG_PAR_END);
      rc = kWrongType;
    }
  }
  if (rc != kOk) {
    ObjectRule("ClearPointETs", box);
    return rc;
  }
  SetText(box, "ET_Name", name);
  return KV_CreateGeoInputETChanged();
}

int KV_CreateGeoWorkFunc(KDS_InputList* selection) {
  State& s = S();
  if (!s.def) return kLookup;
  // While an object is picked on, every pick is a point on it.
  if (s.picking) return PickOnObjectWork(selection);
  const bool direct = s.def->mode == 1 || s.def->mode == 17;
  if ((!selection || selection->count == 0) && !direct) return KV_CreateGeoInputETChanged();
  const KDS_InputElem* first = selection && selection->count > 0 ? selection->first : nullptr;
  if (first && first->kind == KDS_INPUT_ENVIRON && first->payload.environ.payloadKind == 0) {
    const auto id = static_cast<unsigned long>(first->payload.environ.storeId);
    unsigned long father = 0, root = 0;
    char* fatherName = nullptr;
    char* rootName = nullptr;
    long top = 1;
    if (KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top) != 0) {
      KV_Message(kTools, KV_SEV_ERROR, KV_MB_OK, kRefused, nullptr, MSG_PAR_END);
      return 1;
    }
    StrFreeF2(&fatherName, __FILE__, __LINE__);
    StrFreeF2(&rootName, __FILE__, __LINE__);
    const std::string name = NameOfId(id);
    if (!top && (s.def->flags & 128)) return KV_SelectGeoParent(name.c_str(), TakeByName);
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(id, &type, &layer);
    TakeObject(id, type, name);
    return KV_CreateGeoInputETChanged();
  }
  double p[3] = {0, 0, 0};
  int found = 0;
  const int rc = KV_GetPointFromSelection(1, selection, p, &found);
  if (rc != 0 || !found) {
    KV_Message(kTools, KV_SEV_ERROR, KV_MB_OK, first ? 55 : kRefused, nullptr, MSG_PAR_END);
    return 1;
  }
  const t3DPoint q{p[0], p[1], p[2]};
  if (first && FillingDirection()) {
    TakeDirectionPoint(q);
    return KV_CreateGeoInputETChanged();
  }
  DM_ID box = s.focus ? s.focus : (s.def->points.empty() ? 0 : Box(s.def->points[0]));
  if (box) {
    KV_InsertPointIntoETs(box, &q);
    SetText(box, "ET_Name", "");
    s.focus = NextFocus(box);
  }
  return KV_CreateGeoInputETChanged();
}

int KV_CreateGeoPreviewCount(void) {
  int n = 0;
  for (const Buffer& b : S().buffers) n += b.preview ? 1 : 0;
  return n;
}

int KV_CreateGeoElement(void) {
  State& s = S();
  if (!s.def) return kLookup;
  if (s.def->mode == 14) return KV_CreateOffsetSurface(KV_SPECIAL_CREATE);
  if (s.def->mode == 19) return KV_CreateMeshPoints(KV_SPECIAL_CREATE);
  if (s.def->mode == 20) {
    // Triangle meshes of the surfaces of the named object.
    unsigned long id = 0;
    long type = 0;
    if (Find(NameIn(Box(s.def->object)), &id, &type) != 0) return kUnknownName;
    tIDList surfaces{0, nullptr};
    if (KGSU_GetObjectsOfGroup(id, 0x540, &surfaces) != 0) return kLookup;
    if (surfaces.count == 0) return kNoResult;
    DM_ID sb = KV_FindObject("W_KV_CreateTMFromSurface.SB_Value");
    const char* typed = sb ? BdmGetString(sb, DMA_content, 0) : nullptr;
    const long quality = typed && *typed ? std::strtol(typed, nullptr, 10) : -1;
    KV_SetGUIWaitCursor(1);
    KV_GeoUndoInit(KV_GEOUNDO_CREATED);
    static const bool useColour = std::getenv("KORVEL_CREATE_TM_FROM_SURFACE_USE_ORG_COLOR");
    for (int k = 0; k < surfaces.count; ++k) {
      const auto sid = static_cast<unsigned long>(surfaces.ids[k]);
      auto* facets =
          static_cast<tGeoTriangleList*>(MemAlloc0F2(sizeof(tGeoTriangleList), __FILE__, __LINE__));
      if (!facets) continue;
      if (ExtGeoFacet_GetTriangles(sid, quality, facets) != 0) {
        GeoFacet_DeleteTriangleList(&facets);
        continue;
      }
      ScopedGeoObject mesh;
      mesh.r.type = GT_TRIANGLE_LIST;
      tGeoTriangleList2t3DTriangleList(facets, &mesh.r.data.triangleList);
      GeoFacet_DeleteTriangleList(&facets);
      long g = 0, l = 0;
      const int rc = KV_UtilCreateGeoObjectOnAnyLayer(
          &mesh.r, KV_GetDefaultLayer(KV_LAYER_KIND_ENVIRONMENT), &g, &l);
      if (rc == kOk || rc == KV_GEO_NAME_TAKEN) {
        if (useColour) {
          long st = 0, layer = 0;
          const ColorMaterial* colour = nullptr;
          KGS_GetTypeAndLayer(sid, &st, &layer);
          if (KGS_GetColorMaterial(st, sid, &colour) == 0 && colour)
            KV_SetColorLayer(g, -1, colour);
        }
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(g));
      }
    }
    MemFreeF2(&surfaces.ids, __FILE__, __LINE__);
    Updates();
    KV_GeoUndoSetUndo(kTitle);
    KV_SetGUIWaitCursor(0);
    return kOk;
  }
  // A typed coordinate that does not read makes nothing (its field said why
  // when it was left; said again only for another refusal).
  const std::string shown = g_refusedShown;
  g_refusedShown.clear();
  if (!RefuseTypedPoints(shown).empty()) return kBadValue;
  std::vector<Buffer*> outputs;
  for (Buffer& b : s.buffers)
    if (b.role != kInPointOut || s.def->mode == 17) outputs.push_back(&b);
  if (outputs.empty()) {
    KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, kRefused, nullptr, MSG_PAR_END);
    return kRefused;
  }
  bool removeSource = false;
  if (s.def->mode == 17) {
    int answer = 0;
    KV_Message(kMain, KV_SEV_QUERY, KV_MB_YESNOCANCEL, kTrimQuestion, &answer, MSG_PAR_END);
    if (answer == KV_ANS_CANCEL || answer == 0) {
      ResetPick();
      return kOk;
    }
    removeSource = answer == KV_ANS_YES;
  }
  int env = 0;
  if (const int rc = KV_GraphAdminGetEnvironmentGraphID(1, &env)) return rc;
  if (const int rc = KV_GeoUndoInit(KV_GEOUNDO_CREATED)) return rc;
  int created = 0;
  int failure = kOk;
  std::string names;  // what was made, for the status line
  for (Buffer* b : outputs) {
    if (!b->preview) continue;
    char given[256];
    std::snprintf(given, sizeof given, "%s", NameIn(b->box).c_str());
    StrTrim(given, 7);
    if (given[0] && !ValidGeoObjName(given)) {
      KV_Message(kTools, KV_SEV_ERROR, KV_MB_OK, kBadName, nullptr, MSG_PAR_STRING, given,
                 MSG_PAR_END);
      failure = kBadName;
      break;
    }
    std::string present = NameOfId(b->global);
    if (given[0] && std::strncmp(given, present.c_str(), 100) != 0) {
      if (KGS_SetName(b->global, given) != 0)
        KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, kRenameFailed, nullptr, MSG_PAR_STRING, given,
                   MSG_PAR_END);
      present = NameOfId(b->global);
    }
    // A name stored otherwise than typed (upper case, blanks dropped, a
    // suffix where the name was taken) is shown with both.
    std::string typed = Text(b->box, "ET_Name");
    if (typed == b->written) typed = b->typed;
    if (const std::size_t first = typed.find_first_not_of(" \t"); first != std::string::npos)
      typed = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    else
      typed.clear();
    SetText(b->box, "ET_Name", present);
    if (!typed.empty() && typed != present)
      KV_Message(kTools, KV_SEV_INFO, KV_MB_OK, kNameChanged, nullptr, MSG_PAR_STRING,
                 typed.c_str(), MSG_PAR_STRING, present.c_str(), MSG_PAR_END);
    HighLight(b->global, 1);
    b->preview = false;
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(b->global, &type, &layer);
    KV_GeoUndoAddObjectByLocInd(type, b->global);
    ++created;
    names += (names.empty() ? "" : ", ") + present;
    if (type == GT_POINT && KV_MacroRecordMode())
      KV_MacroRecordCommand(kMacroCreatePoint, b->result.data.point.x, b->result.data.point.y,
                            b->result.data.point.z, present.c_str(), static_cast<long>(b->global),
                            static_cast<long>(b->global));
    b->global = 0;
  }
  if (created) KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  int rc = created ? KV_GeoUndoSetUndo(kTitle) : (KV_GeoUndoCancelUndo(), kOk);
  if (failure == kOk && removeSource && created) {
    unsigned long id = 0;
    long type = 0;
    const std::string line = NameIn(Box(s.def->object));
    int isSet = 0;
    if (Find(line, &id, &type) != 0) {
      rc = kLookup;
    } else if (PM_ManagerIsPropertySetByIndex(id, kNoDelete, &isSet) == 0 && isSet) {
      KV_Message(kMain, KV_SEV_INFO, KV_MB_OK, kProtected, nullptr, MSG_PAR_END);
    } else if (KV_GeoUndoInit(KV_GEOUNDO_DELETED) == 0) {
      KV_GeoUndoAddObjectByGlobInd(id);
      KV_UtilDeleteGeoObject(line.c_str());
      KV_GeoUndoSetUndo(kTitle);
      KV_GroupUndoActions(2, kTrimTitle);
    }
  }
  if (s.picking) ResetPick();
  if (!created) KV_Message(kMain, KV_SEV_INFO, KV_MB_OK, kNothingCreated, nullptr, MSG_PAR_END);
  Updates();
  if (created) KV_Statusline(kCreatedStatus, MSG_PAR_STRING, names.c_str(), MSG_PAR_END);
  if (failure != kOk) return failure;
  return rc;
}

int KV_CancelCollectingGeomEl(void) {
  State& s = S();
  if (s.picking) HighLight(s.picking, 1);
  s.picking = 0;
  DeletePreviews();
  if (s.def && s.def->mode == 14) KV_CreateOffsetSurface(KV_SPECIAL_DISCARD);
  if (s.def && s.def->mode == 19) KV_CreateMeshPoints(KV_SPECIAL_DISCARD);
  for (Buffer& b : s.buffers) b.Clear();
  s.buffers.clear();
  if (!s.def) return kOk;
  KV_Statusline(1, MSG_PAR_END);
  CallRule("ResetGeometrySelection", nullptr, 0);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  s.def = nullptr;
  return kOk;
}

}  // extern "C"
