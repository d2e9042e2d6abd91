// Contact contour geometry: points, grids, adjustment, stitching, surfaces.
#include "app/vehicle/korvel_sitzt_geom_process.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/cm_interface.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/gridsurface.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "miscgeom/properties.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kSource = "korvel_sitzt_geom_process.c";
// The group name ties the steps together: a failed load and the later removal delete the geometry
// by it, and KTCont_ReadGridsFile takes the permitted point names from its members.
constexpr const char* kContourGroup = "KTC_CONTACT_CONTOUR";

// Module-wide state shared by the functions below. The working order is load the geometry, build
// `points` and `grids` in the default state, adjust them to the posture, then make surfaces.
// `points` holds the fixed reference data, while the coordinates in `grids` are recomputed for
// each posture.
struct State {
  // Becomes 1 after both the file load and the entry into the display environment succeeded.
  // Building the lists and moving the point objects return 74 without it.
  int loaded = 0;
  // Selects the static copy: surfaces go to `layer` in `geomColor`, keep their numbered names and
  // are left alone by KTCont_process_DeVisualizeContactContour.
  int onlyContour = 0;
  int layer = 0;
  int pointsVisible = 0;
  ColorMaterial* defaultColor = nullptr;
  ColorMaterial* geomColor = nullptr;
  PM_Property* properties = nullptr;
  // Raised once per visualisation and built into group and surface names, so the names of
  // successive runs differ.
  long counter = 0;
  TamberContourPointList points{};
  TamberContourGridList grids{};
};
State g;

// Zero elements are raised to one, so an empty request still asks for real memory. Callers leave
// entries unset, such as the flags of UNDEF positions, and depend on the memory arriving zeroed.
template <typename T>
T* Alloc(std::size_t n) {
  return static_cast<T*>(MemAlloc0F2(sizeof(T) * (n ? n : 1), kSource, __LINE__));
}

// Frees the arrays inside the lists, not the list structures, which live on the callers' stacks.
// Either argument may be null, so the function also serves for a single id list.
void FreeGeoIds(tGeoIDList* objects, tIDList* groups) {
  if (objects) {
    MemFreeF2(&objects->types, kSource, __LINE__);
    MemFreeF2(&objects->localIDs, kSource, __LINE__);
    MemFreeF2(&objects->globalIDs, kSource, __LINE__);
    objects->count = 0;
  }
  if (groups) {
    MemFreeF2(&groups->ids, kSource, __LINE__);
    groups->count = 0;
  }
}

// Returns the global id, or 0 for a null name, a failed query or an unknown name. `notFound`
// starts at 1, so an answer that is not filled in counts as not found. `type` and `local` are
// written on success alone.
unsigned long LookUp(const char* name, long* type = nullptr, unsigned long* local = nullptr) {
  unsigned long l = 0, global = 0;
  long t = 0, notFound = 1;
  if (!name || KGS_GetTypeAndIdsByName(name, &l, &t, &global, &notFound) != 0 || notFound) return 0;
  if (type) *type = t;
  if (local) *local = l;
  return global;
}

void MakeColors() {
  // The default colour doubles as the "already made" mark. Without this return a later call would
  // overwrite a colour chosen by the user with the default again.
  if (g.defaultColor) return;
  tFullMaterial m{};
  KTCont_process_RGB2Material(0.9961f, 0.4492f, 0.9961f, &m);
  CMU_ColorFullMaterial(&m, &g.defaultColor);
  CMU_ColorCM(g.defaultColor, &g.geomColor);
}

double Coord(const t3DPoint& p, int axis) {
  return axis == COORD_X ? p.x : axis == COORD_Y ? p.y : p.z;
}

// One line of at most size - 1 characters, significant as the contour's
// files count them, with its line end removed; false at the end.
bool NextLine(std::FILE* f, std::vector<char>* buffer) {
  if (KTCont_GetFileString(f, static_cast<int>(buffer->size()), buffer->data()) != 0) return false;
  char* b = buffer->data();
  // An empty line is reported like the end of the file, so the grid readers treat it as a content
  // error.
  if (b[0] == '\n' || b[0] == '\0') return false;
  std::size_t n = std::strlen(b);
  while (n > 0 && (b[n - 1] == '\n' || b[n - 1] == '\r')) b[--n] = '\0';
  return true;
}

bool ReadInt(std::FILE* f, int* value) {
  std::vector<char> line(500);
  char rest[2];
  // The extra "%1s" catches trailing text: "12" converts one item and is accepted, "12 a" converts
  // two and is refused, "abc" converts none. `value` may have been written even when the result is
  // false.
  return NextLine(f, &line) && std::sscanf(line.data(), "%d %1s", value, rest) == 1;
}

// Does nothing when the object has no graph id or no display record; the geometry itself has
// already been changed by then.
void UpdateDisplay(long type, unsigned long local) {
  int env = 0, graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return;
  if (KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(local), &graph) !=
      0)
    return;
  if (KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(graph)) KDS_EnvironObj_Update(o);
}

// The world point of a local point l of system c, scaled by the lengths
// measured now against those of the default state.
t3DPoint Place(const TamberContourCoordSys& c, const t3DPoint& l, const t3DPoint& ref) {
  const double fx = KTCont_InterpolateAxisScale(&c.scaleX, l);
  const double fy = KTCont_InterpolateAxisScale(&c.scaleY, l);
  const double fz = KTCont_InterpolateAxisScale(&c.scaleZ, l);
  // Scales each axis by current length over reference length. With a local x of 0.1, a reference
  // length of 0.4 and a current length of 0.5, the result is 0.125. Equal lengths leave the point
  // where it was.
  const t3DPoint scaled{fx / ref.x * l.x, fy / ref.y * l.y, fz / ref.z * l.z};
  double t[16], r[16];
  MAT_MakeTranslation(t, &c.origin.x);
  KTCont_VectorsTo3Dmatrix(c.xAxis.x, c.xAxis.y, c.xAxis.z, c.yAxis.x, c.yAxis.y, c.yAxis.z,
                           c.zAxis.x, c.zAxis.y, c.zAxis.z, r);
  // Combines the system's axes and origin to go from local to world coordinates. This is the
  // reverse of KTCont_process_CalcInitGeomPointCoords, which subtracts the origin and then applies
  // the transposed axes; the two must stay matched.
  MAT_MulMat(t, r);
  t3DPoint w{};
  MAT_MulMV(&w.x, t, &scaled.x);
  return w;
}

// Also handles a grid whose reading stopped halfway: `rowCount` is still 0 if the outer arrays
// could not be allocated, and rows not yet reached hold null pointers.
void FreeGrid(TamberContourGrid* grid) {
  StrFreeF2(&grid->name, kSource, __LINE__);
  for (int r = 0; r < grid->rowCount; ++r) {
    if (grid->rowPoints) MemFreeF2(&grid->rowPoints[r], kSource, __LINE__);
    if (grid->rowPointIds) MemFreeF2(&grid->rowPointIds[r], kSource, __LINE__);
    if (grid->rowDefined) MemFreeF2(&grid->rowDefined[r], kSource, __LINE__);
  }
  MemFreeF2(&grid->rowPoints, kSource, __LINE__);
  MemFreeF2(&grid->rowPointIds, kSource, __LINE__);
  MemFreeF2(&grid->rowDefined, kSource, __LINE__);
  MemFreeF2(&grid->pointsPerRow, kSource, __LINE__);
  grid->rowCount = 0;
}

// The contour group's point objects (global index → local index).
struct ContourPoints {
  // Global ids, to be compared with the result of LookUp. The grids themselves store local ids.
  std::vector<long> ids;
  bool Has(unsigned long id) const {
    for (long i : ids)
      if (static_cast<unsigned long>(i) == id) return true;
    return false;
  }
};

// Reads one grid after its name line; false on any content error.
bool ReadGrid(std::FILE* f, const ContourPoints& members, TamberContourGrid* grid) {
  int kind = 0, rows = 0;
  // The row count is checked before it is used as an allocation size.
  if (!ReadInt(f, &kind) || !ReadInt(f, &rows) || rows < 1 || rows > KTCONT_MAX_ROWS) return false;
  grid->kind = kind;
  grid->pointsPerRow = Alloc<int>(static_cast<std::size_t>(rows));
  grid->rowPoints = Alloc<t3DPoint*>(static_cast<std::size_t>(rows));
  grid->rowPointIds = Alloc<long*>(static_cast<std::size_t>(rows));
  grid->rowDefined = Alloc<int*>(static_cast<std::size_t>(rows));
  if (!grid->pointsPerRow || !grid->rowPoints || !grid->rowPointIds || !grid->rowDefined)
    return false;
  // Set after the four arrays are known to exist, because FreeGrid and the adjustment walk the
  // rows by this count.
  grid->rowCount = rows;
  std::vector<char> line(500);
  for (int r = 0; r < rows; ++r) {
    if (!NextLine(f, &line)) return false;
    // The first token counts the positions; the names may continue on the
    // following lines.
    std::vector<std::string> tokens;
    auto split = [&tokens](const char* text) {
      const char* p = text;
      while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
        if (p > start) tokens.emplace_back(start, p);
      }
    };
    split(line.data());
    if (tokens.empty()) return false;
    char* end = nullptr;
    const long n = std::strtol(tokens[0].c_str(), &end, 10);
    if (*end || n < 1 || n > KTCONT_MAX_ROW_POSITIONS) return false;
    tokens.erase(tokens.begin());
    // Collects names over several lines until the row is full. "4 P1 P2" followed by "UNDEF P3 P4"
    // gives a complete row of four.
    while (static_cast<long>(tokens.size()) < n) {
      if (!NextLine(f, &line)) return false;
      split(line.data());
    }
    // A line may not run past the row's end: "3 P1 P2" followed by "P3 P4" gives four names for
    // three positions and fails.
    if (static_cast<long>(tokens.size()) != n) return false;
    const auto count = static_cast<std::size_t>(n);
    grid->pointsPerRow[r] = static_cast<int>(n);
    grid->rowPoints[r] = Alloc<t3DPoint>(count);
    grid->rowPointIds[r] = Alloc<long>(count);
    grid->rowDefined[r] = Alloc<int>(count);
    if (!grid->rowPoints[r] || !grid->rowPointIds[r] || !grid->rowDefined[r]) return false;
    for (std::size_t j = 0; j < count; ++j) {
      // An undefined position keeps its zero point, zero id and zero flag. The flag makes the
      // adjustment skip it and is handed on to the surface creation.
      if (tokens[j] == "UNDEF") continue;
      long type = 0;
      unsigned long local = 0;
      const unsigned long id = LookUp(tokens[j].c_str(), &type, &local);
      // The name must belong to a point that is a member of the contour group; a point of the same
      // name elsewhere in the model is refused.
      if (!id || type != GT_POINT || !members.Has(id)) return false;
      kvs_geometry_object rec{};
      const long rc = KGS_GetData(GT_POINT, local, &rec);
      if (rc == 0) grid->rowPoints[r][j] = rec.data.point;
      // Released before the result is tested, so the failure path does not leak; the coordinates
      // have been copied out by then.
      DestroyGeoObjCont(&rec);
      if (rc != 0) return false;
      // The local id is stored because FindPoint later compares it with the local ids in the point
      // groups.
      grid->rowPointIds[r][j] = static_cast<long>(local);
      grid->rowDefined[r][j] = 1;
    }
  }
  return true;
}

// Linear search through the reference points. The returned group points into `g.points` and is
// valid until that list is destroyed. The outputs stay untouched when the id is missing.
bool FindPoint(long id, const TamberContourPointGroup** group, int* index) {
  for (int k = 0; k < g.points.count; ++k) {
    const TamberContourPointGroup& pg = g.points.records[k];
    for (int i = 0; i < pg.count; ++i) {
      if (pg.pointIds[i] == id) {
        *group = &pg;
        *index = i;
        return true;
      }
    }
  }
  return false;
}

// Both names must match. A record left empty because its part had no points has null names and
// therefore matches no system. The result points into `systems`, so it must not outlive that list.
const TamberContourCoordSys* SystemOf(const TamberContourCoordSystemsList& systems,
                                      const TamberContourPointGroup& pg) {
  for (int c = 0; c < systems.count; ++c) {
    const TamberContourCoordSys& s = systems.records[c];
    if (pg.partName && pg.elementName && std::strcmp(s.partName, pg.partName) == 0 &&
        std::strcmp(s.elementName, pg.elementName) == 0)
      return &s;
  }
  return nullptr;
}

void FreeCurves(std::vector<kvs_geometry_object>* curves) {
  for (kvs_geometry_object& c : *curves) DestroyGeoObjCont(&c);
  curves->clear();
}

}  // namespace

// All or nothing: on a bad count, a short file or a bad number the curve list comes back empty. A
// text such as "nrConses = 1 nrParams = 2 0 0 1 1" yields one curve from (0, 0) to (1, 1).
bool KTCont_ReadTrimParams(const char* path, std::vector<std::vector<tParamPoint>>* curves) {
  curves->clear();
  if (!path) return false;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  int count = 0;
  bool ok = std::fscanf(f, " nrConses = %d ", &count) == 1 && count >= 0 &&
            count <= KTCONT_MAX_TRIM_CURVES;
  for (int c = 0; ok && c < count; ++c) {
    int n = 0;
    if (std::fscanf(f, " nrParams = %d ", &n) != 1 || n < 0 || n > KTCONT_MAX_TRIM_PARAMS) {
      ok = false;
      break;
    }
    std::vector<tParamPoint> curve(static_cast<std::size_t>(n));
    for (tParamPoint& p : curve) {
      // "%lf" also accepts "nan" and "inf", so the finite check is needed on top of the conversion
      // count.
      if (std::fscanf(f, " %lf %lf ", &p.u, &p.v) != 2 || !std::isfinite(p.u) ||
          !std::isfinite(p.v)) {
        ok = false;
        break;
      }
    }
    curves->push_back(std::move(curve));
  }
  std::fclose(f);
  if (!ok) curves->clear();
  return ok;
}

// Turns fractions of the surface's parameter range into a B-spline curve on that surface. Two
// points give a straight segment, four or more a cubic. The caller recognises an unusable curve by
// its zero control points and owns the record's arrays.
void KTCont_MakeTrimCurve(const std::vector<tParamPoint>& fractions, double umin, double umax,
                          double vmin, double vmax, kvs_geometry_object* out) {
  *out = kvs_geometry_object{};
  out->type = GT_CONS;
  const int k = static_cast<int>(fractions.size());
  // Order 4 needs at least four control points, and order 2 is used for exactly two, so three
  // points fit neither case.
  if (k < 2 || k == 3) return;  // an empty record
  tCurveOnSurface& c = out->data.cons;
  c.order = k == 2 ? 2 : 4;
  c.numCtrlPoints = k;
  // A B-spline has as many knots as control points plus its order: five points of order 4 need
  // nine knots.
  c.numKnots = k + c.order;
  c.ctrlPoints = Alloc<tParamPoint>(static_cast<std::size_t>(k));
  c.knots = Alloc<double>(static_cast<std::size_t>(c.numKnots));
  c.weights = Alloc<double>(static_cast<std::size_t>(k));
  if (!c.ctrlPoints || !c.knots || !c.weights) {
    DestroyGeoObjCont(out);
    out->type = GT_CONS;
    return;
  }
  for (int i = 0; i < k; ++i) {
    // Fractions are mapped linearly: with a u range of 2 to 6, the fraction 0.25 becomes 3.
    c.ctrlPoints[i] = {umin + (umax - umin) * fractions[static_cast<std::size_t>(i)].u,
                       vmin + (vmax - vmin) * fractions[static_cast<std::size_t>(i)].v};
    // Equal weights make the curve an ordinary, non-rational B-spline.
    c.weights[i] = 1.0;
  }
  if (k == 2) {
    const double knots[4] = {0, 0, 1, 1};
    std::memcpy(c.knots, knots, sizeof knots);
    return;
  }
  // Clamped uniform: 0 0 0 0 1 2 ... k-4 k-3 k-3 k-3 k-3.
  for (int i = 0; i < c.numKnots; ++i) {
    const int v = i - 3;
    // For k = 5 the nine knots become 0 0 0 0 1 2 2 2 2. The fourfold end knots make the curve
    // start and end exactly on its first and last control points.
    c.knots[i] = v < 0 ? 0.0 : v > k - 3 ? static_cast<double>(k - 3) : static_cast<double>(v);
  }
}

extern "C" {

// Frees the contents and leaves an empty list that can be filled again. The point objects in the
// geometry kernel are not touched, and a null list is accepted.
void DestroyTamberContourPointListCont(TamberContourPointList* list) {
  if (!list) return;
  for (int i = 0; i < list->count && list->records; ++i) {
    TamberContourPointGroup& pg = list->records[i];
    StrFreeF2(&pg.partName, kSource, __LINE__);
    StrFreeF2(&pg.elementName, kSource, __LINE__);
    MemFreeF2(&pg.initCoords, kSource, __LINE__);
    MemFreeF2(&pg.pointIds, kSource, __LINE__);
    MemFreeF2(&pg.refLengths, kSource, __LINE__);
  }
  MemFreeF2(&list->records, kSource, __LINE__);
  list->count = 0;
}

// Also frees the list structure itself, so it suits a separately allocated list and not the
// module's own `g.points`.
int DestroyTamberContourPointList(TamberContourPointList** list) {
  if (!list || !*list) return 101;
  DestroyTamberContourPointListCont(*list);
  MemFreeF2(list, kSource, __LINE__);
  return 0;
}

void DestroyTamberContourGridListCont(TamberContourGridList* list) {
  if (!list) return;
  for (int i = 0; i < list->count && list->records; ++i) FreeGrid(&list->records[i]);
  MemFreeF2(&list->records, kSource, __LINE__);
  list->count = 0;
}

// Interpolates the length linearly along one axis between two measuring places. With midA at 0.4,
// midB at 0, lengths 0.3 and 0.5 and a point at 0.1, m is 0.25 and the result 0.45. An undefined
// scale gives 1, so it has no effect when undefined both now and in the reference.
double KTCont_InterpolateAxisScale(const TamberContourAxisScale* r, t3DPoint q) {
  if (!r || !r->defined) return 1.0;
  if (r->axis != COORD_X && r->axis != COORD_Y && r->axis != COORD_Z) return 1.0;
  const double a = Coord(r->midA, r->axis), b = Coord(r->midB, r->axis), p = Coord(q, r->axis);
  // When the two places nearly coincide along the axis, the mean is used; the division below would
  // otherwise blow up.
  if (std::fabs(a - b) <= 0.0001) return 0.5 * r->lengthA + 0.5 * r->lengthB;
  const double m = (p - b) / (a - b);
  // Outside the two places the nearer end's length holds, so lengths are not extrapolated.
  if (m > 1) return r->lengthA;
  if (m < 0) return r->lengthB;
  return m * r->lengthA + (1 - m) * r->lengthB;
}

int KTCont_process_LoadDefaultGeometry() {
  // Cleared first, so that a failed reload does not leave the flag of an earlier load standing.
  g.loaded = 0;
  char path[286];
  if (int rc = KTCont_FullFileName(KTCONT_DIR_GEOMETRY, KTCONT_SAT_FILE, path)) return rc;
  tGeoIDList objects{};
  tIDList groups{};
  if (KGS_LoadFromFile(path, &objects, &groups, nullptr) != 0) {
    FreeGeoIds(&objects, &groups);
    return 72;
  }
  const int rc = KV_AddObjectsToEnvironment(&objects, &groups);
  FreeGeoIds(&objects, &groups);
  if (rc != 0) {
    // The file's objects are already in the kernel at this point. Removing the group keeps a
    // failed load from leaving its contour group behind.
    KGS_DeleteByName(kContourGroup);
    return 72;
  }
  g.loaded = 1;
  return 0;
}

int KTCont_process_DeleteDefaultGeometry() {
  // Makes repeated calls harmless: without loaded geometry nothing is deleted and the result is
  // still 0.
  if (g.loaded) {
    KV_UtilDeleteGeoObject(kContourGroup);
    g.loaded = 0;
    UpdateExistingWorkspaces(442);
  }
  return 0;
}

int KTCont_process_DefaultGeometryLoaded() { return g.loaded; }

int KTCont_process_DefineLayerForContactContour(int layer) {
  // Valid layers run from 0 to the number of layers minus one; on 81 the previous layer stays in
  // force.
  if (layer < 0 || layer >= KV_GetNumOfLayers()) return 81;
  g.layer = layer;
  return 0;
}

int KTCont_process_GetDefinedLayer(int* layer) {
  if (!layer) return 101;
  *layer = g.layer;
  return 0;
}

int KTCont_process_CreateOnlyContourGeometry(int flag) {
  g.onlyContour = flag ? 1 : 0;
  return 0;
}

// A null colour is ignored and still returns 0. The new colour takes effect for surfaces made
// afterwards in static copy mode; existing ones are not recoloured here.
int KTCont_process_ContactContourGeomSetColor(const ColorMaterial* colour) {
  if (!colour) return 0;
  // Must come first: if the colours were created later, MakeColors would replace the chosen colour
  // with the default.
  MakeColors();
  CMU_ColorCM(colour, &g.geomColor);
  return 0;
}

// Hands out the module's own material, creating it on first use. The caller must not free it.
int KTCont_process_GetDefaultColor(const ColorMaterial** out) {
  if (!out) return 101;
  MakeColors();
  *out = g.defaultColor;
  return 0;
}

const ColorMaterial* KTCont_process_GetGeomColor() {
  MakeColors();
  return g.geomColor;
}

int KTCont_process_RGB2Material(float r, float gr, float b, tFullMaterial* out) {
  if (!out) return 101;
  // Rows are ambient (5 % of the colour), diffuse (the colour), specular (white) and emission
  // (black), with the fourth component 1. A red of 0.8 gives an ambient red of 0.04. Other parts
  // of the material are not written.
  const float rows[4][4] = {
      {0.05f * r, 0.05f * gr, 0.05f * b, 1}, {r, gr, b, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};
  std::memcpy(out->ambient, rows[0], sizeof rows[0]);
  std::memcpy(out->diffuse, rows[1], sizeof rows[1]);
  std::memcpy(out->specular, rows[2], sizeof rows[2]);
  std::memcpy(out->emission, rows[3], sizeof rows[3]);
  return 0;
}

// Records the points in local coordinates with the lengths measured now, which Place later takes
// as its reference, so the manikin must be in its default state. `out` must be empty, as its
// pointer is overwritten without being freed. On failure the list is emptied again.
int KTCont_process_CalcInitGeomPointCoords(TamberContourPointList* out) {
  if (!out) return 101;
  TamberContourCoordSystemsList systems{};
  if (int rc = KTCont_process_InqCoordSystems(&systems)) return rc;
  if (systems.count <= 0) return 32;
  out->records = Alloc<TamberContourPointGroup>(static_cast<std::size_t>(systems.count));
  if (!out->records) {
    DestroyTamberContourCoordSystemsListCont(&systems);
    return 100;
  }
  // Set before the records are filled, so that the cleanup at the end also reaches partly filled
  // ones; unfilled records are zero.
  out->count = systems.count;
  int rc = 0;
  for (int c = 0; c < systems.count && rc == 0; ++c) {
    TamberContourCoordSys& s = systems.records[c];
    const unsigned long group = LookUp(s.partName);
    tGeoIDList objects{};
    tIDList fathers{}, layers{};
    if (!group ||
        KGS_InquireGeomObjects(group, KGS_SELECT_TYPE, KGS_MATCH_EQUAL, GT_POINT, KGS_MATCH_EQUAL,
                               0, KGS_MEMBERS_ALL_LEVELS, &objects, &fathers, &layers) != 0) {
      FreeGeoIds(&objects, &fathers);
      FreeGeoIds(nullptr, &layers);
      rc = 8;
      break;
    }
    std::vector<long> ids;
    for (long i = 0; i < objects.count; ++i)
      if (objects.types[i] == GT_POINT) ids.push_back(objects.localIDs[i]);
    FreeGeoIds(&objects, &fathers);
    FreeGeoIds(nullptr, &layers);
    // The record keeps its place with count 0 and null names, so record c still corresponds to
    // system c.
    if (ids.empty()) continue;
    TamberContourPointGroup& pg = out->records[c];
    const auto n = ids.size();
    pg.partName = StrNewF2(s.partName, kSource, __LINE__);
    pg.elementName = StrNewF2(s.elementName, kSource, __LINE__);
    pg.initCoords = Alloc<t3DPoint>(n);
    pg.pointIds = Alloc<long>(n);
    pg.refLengths = Alloc<t3DPoint>(n);
    if (!pg.partName || !pg.elementName || !pg.initCoords || !pg.pointIds || !pg.refLengths) {
      rc = 8;
      break;
    }
    pg.count = static_cast<int>(n);
    double r[16], rt[16];
    KTCont_VectorsTo3Dmatrix(s.xAxis.x, s.xAxis.y, s.xAxis.z, s.yAxis.x, s.yAxis.y, s.yAxis.z,
                             s.zAxis.x, s.zAxis.y, s.zAxis.z, r);
    // For perpendicular unit axes the transposed matrix is the inverse, which turns world
    // directions into local ones.
    MAT_Transpose(rt, r);
    // These lengths become divisors in Place, so a measured zero is replaced by 1.
    for (TamberContourAxisScale* a : {&s.scaleX, &s.scaleY, &s.scaleZ}) {
      if (a->lengthA == 0) a->lengthA = 1;
      if (a->lengthB == 0) a->lengthB = 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
      kvs_geometry_object rec{};
      const long got = KGS_GetData(GT_POINT, static_cast<unsigned long>(ids[i]), &rec);
      const t3DPoint w = rec.data.point;
      DestroyGeoObjCont(&rec);
      if (got != 0) {
        rc = 8;
        break;
      }
      const double d[3] = {w.x - s.origin.x, w.y - s.origin.y, w.z - s.origin.z};
      t3DPoint l{};
      MAT_MulMDirV(&l.x, rt, d);
      pg.initCoords[i] = l;
      // The lengths are read at the same local point that Place uses later, so the ratio compares
      // like with like.
      pg.refLengths[i] = {KTCont_InterpolateAxisScale(&s.scaleX, l),
                          KTCont_InterpolateAxisScale(&s.scaleY, l),
                          KTCont_InterpolateAxisScale(&s.scaleZ, l)};
      pg.pointIds[i] = ids[i];
    }
  }
  DestroyTamberContourCoordSystemsListCont(&systems);
  if (rc) DestroyTamberContourPointListCont(out);
  return rc;
}

int KTCont_ReadGridsFile(const char* path, TamberContourGridList* out) {
  if (!out || !path) return 101;
  // A filled list is refused, since reading over it would lose its memory.
  if (out->count > 0 || out->records) return 102;
  long type = 0;
  const unsigned long group = LookUp(kContourGroup, &type);
  if (!group) return 70;
  if (type != GT_GROUP) return 71;
  tIDList members{};
  if (KGS_GetObjListOfGroup(group, KGS_SELECT_TYPE, KGS_MATCH_EQUAL, GT_POINT, KGS_MATCH_EQUAL, 0,
                            KGS_MEMBERS_ALL_LEVELS, &members) != 0 ||
      members.count <= 0) {
    FreeGeoIds(nullptr, &members);
    return 70;
  }
  ContourPoints points;
  // The ids are copied so that the kernel's list can be freed before the file is opened, which
  // keeps the later error exits short.
  points.ids.assign(members.ids, members.ids + members.count);
  FreeGeoIds(nullptr, &members);
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 10;
  int count = 0;
  if (!ReadInt(f, &count) || count < 1 || count > KTCONT_MAX_GRIDS) {
    std::fclose(f);
    return 11;
  }
  out->records = Alloc<TamberContourGrid>(static_cast<std::size_t>(count));
  if (!out->records) {
    std::fclose(f);
    return 100;
  }
  // Set before reading, so that a failure in a later grid also frees those already read.
  out->count = count;
  std::vector<char> name(257);
  for (int i = 0; i < count; ++i) {
    TamberContourGrid& grid = out->records[i];
    if (!NextLine(f, &name) || !(grid.name = StrNewF2(name.data(), kSource, __LINE__)) ||
        !ReadGrid(f, points, &grid)) {
      std::fclose(f);
      DestroyTamberContourGridListCont(out);
      return 11;
    }
  }
  std::fclose(f);
  return 0;
}

int KTCont_ReadGrids(TamberContourGridList* out) {
  if (!out) return 101;
  char path[286];
  if (int rc = KTCont_FullFileName(KTCONT_DIR_DATA, KTCONT_GRIDS_FILE, path)) return rc;
  return KTCont_ReadGridsFile(path, out);
}

int KTCont_process_CreateInitCoordsListForContourPoints() {
  if (!g.loaded) return 74;
  // Needed before refilling: the point calculation overwrites its list pointer and
  // KTCont_ReadGridsFile refuses a filled list.
  KTCont_process_DestroyAllGlobalLists();
  if (int rc = KTCont_process_CalcInitGeomPointCoords(&g.points)) return rc;
  if (int rc = KTCont_ReadGrids(&g.grids)) {
    // The two lists belong together, as grid positions refer to the points by id, so neither is
    // kept without the other.
    DestroyTamberContourPointListCont(&g.points);
    return rc;
  }
  return 0;
}

// Works in one of two ways. With points visible or requested it moves the point objects in the
// kernel; otherwise it recomputes the grid coordinates for the next surfaces and leaves the point
// objects alone.
int KTCont_process_AdjustContourGeometryToPosture(int pointMode) {
  const bool points = g.pointsVisible || pointMode != 0;
  // Moving points needs the loaded objects; the grid branch works from the stored lists and does
  // not.
  if (points && !g.loaded) return 74;
  int env = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return 102;
  TamberContourCoordSystemsList systems{};
  if (int rc = KTCont_process_InqCoordSystems(&systems)) return rc;
  if (systems.count <= 0) return 32;
  int rc = 0;
  if (points) {
    for (int k = 0; k < g.points.count && rc == 0; ++k) {
      const TamberContourPointGroup& pg = g.points.records[k];
      const TamberContourCoordSys* c = SystemOf(systems, pg);
      // A group without a matching system is passed over here, whereas the grid branch reports 75,
      // because a surface cannot do without a defined position.
      if (!c) continue;
      for (int i = 0; i < pg.count; ++i) {
        const auto id = static_cast<unsigned long>(pg.pointIds[i]);
        kvs_geometry_object rec{};
        if (KGS_GetData(GT_POINT, id, &rec) != 0) {
          DestroyGeoObjCont(&rec);
          rc = 75;
          break;
        }
        // Computed from the stored reference and not from the point's present position, so
        // repeated updates do not add up errors.
        rec.data.point = Place(*c, pg.initCoords[i], pg.refLengths[i]);
        const long set = KGS_SetData(id, &rec);
        DestroyGeoObjCont(&rec);
        if (set != 0) {
          rc = 75;
          break;
        }
        UpdateDisplay(GT_POINT, id);
      }
    }
  } else {
    for (int k = 0; k < g.grids.count && rc == 0; ++k) {
      TamberContourGrid& grid = g.grids.records[k];
      for (int r = 0; r < grid.rowCount && rc == 0; ++r) {
        for (int j = 0; j < grid.pointsPerRow[r]; ++j) {
          if (!grid.rowDefined[r][j]) continue;
          const TamberContourPointGroup* pg = nullptr;
          int index = 0;
          const TamberContourCoordSys* c = nullptr;
          if (!FindPoint(grid.rowPointIds[r][j], &pg, &index) || !(c = SystemOf(systems, *pg))) {
            rc = 75;
            break;
          }
          // Starting again from the reference also undoes what the previous stitching did to this
          // position.
          grid.rowPoints[r][j] = Place(*c, pg->initCoords[index], pg->refLengths[index]);
        }
      }
    }
    // Stitching changes points in place and compares neighbours from different grids, so it has to
    // wait until the grids are completely placed.
    if (rc == 0) rc = KTCont_StitchGrids(&g.grids);
  }
  DestroyTamberContourCoordSystemsListCont(&systems);
  return rc;
}

// Joins the side grids (kinds 2 and 3) to the row ends of the first grid of kind 1. The end of a
// main row is redirected towards the side's second row, and the side's first row is then laid on
// the new row end, giving both grids a common edge.
int KTCont_StitchGrids(TamberContourGridList* list) {
  if (!list) return 101;
  const TamberContourGrid* main = nullptr;
  for (int i = 0; i < list->count && !main; ++i)
    if (list->records[i].kind == 1) main = &list->records[i];
  if (!main) return 82;
  for (int i = 0; i < list->count; ++i) {
    TamberContourGrid& side = list->records[i];
    if (side.kind != 2 && side.kind != 3) continue;
    // Ensures that row 1 of the side exists and that the main grid has a row for each of its
    // positions; the indexing below relies on both.
    if (side.rowCount < 2 || side.pointsPerRow[1] > main->rowCount) return 0;
    for (int j = 0; j < side.pointsPerRow[1]; ++j) {
      // Kind 2 pairs positions with main rows from the front, kind 3 from the back: with ten main
      // rows, position 2 meets row 2 or row 7.
      const int row = side.kind == 2 ? j : main->rowCount - 1 - j;
      t3DPoint* pts = main->rowPoints[row];
      const int e = main->pointsPerRow[row] - 1;
      const t3DPoint p = side.rowPoints[1][j];
      int v = e;
      double best = 0;
      // Looks at no more than the last seven points of the row and stops at index 1, because the
      // previous point is needed. The point with the widest angle between its predecessor and p is
      // where the row bends least on its way to p.
      for (int k = e; k >= 1 && k > e - 7; --k) {
        const double a[3] = {p.x - pts[k].x, p.y - pts[k].y, p.z - pts[k].z};
        const double b[3] = {pts[k - 1].x - pts[k].x, pts[k - 1].y - pts[k].y,
                             pts[k - 1].z - pts[k].z};
        double angle = MAT_Angle(a, b);
        // An undefined angle, as with a zero-length direction, counts as 0 and cannot win; if no
        // angle exceeds 0, the row end itself is kept.
        if (std::isnan(angle)) angle = 0;
        if (std::fabs(angle) > std::fabs(best)) {
          best = angle;
          v = k;
        }
      }
      const int n = e - v;
      const t3DPoint q = pts[v];
      for (int s = 1; s <= n; ++s) {
        // Spreads the points behind v evenly between p and q. With e = 9 and v = 6, points 9, 8
        // and 7 land at 0.25, 0.5 and 0.75 of the way from p to q. Point v itself does not move,
        // and with v = e nothing does.
        const double t = static_cast<double>(s) / (n + 1);
        pts[e - s + 1] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t};
      }
      // Copies the row end after it has been moved, so the two grids meet in the same point; the
      // test covers a first row shorter than the second.
      if (side.pointsPerRow[0] > j) side.rowPoints[0][j] = pts[e];
    }
  }
  return 0;
}

int KTCont_process_VisualizeContactContour() {
  MakeColors();
  ++g.counter;
  const std::string groupName = "CONTACT_CONTOUR_" + std::to_string(g.counter);
  long changed = 0;
  unsigned long gl = 0, gg = 0;
  char* unique = nullptr;
  unsigned long group = 0;
  // The group is optional: if it cannot be created, `group` stays 0 and the surfaces are made
  // without it.
  if (KGS_CreateGeoObjectEntry(GT_GROUP, groupName.c_str(), 0, 0, 1, &changed, &gl, &gg, &unique) ==
      0) {
    group = gg;
    long one = static_cast<long>(gg);
    tIDList ids{1, &one};
    KV_AddObjectsToEnvironment(nullptr, &ids);
  }
  StrFreeF2(&unique, kSource, __LINE__);
  std::vector<std::vector<tParamPoint>> trim;
  char trimPath[512] = KTCONT_TRIMM_FILE;
  // Trimming is optional too; with a missing or unreadable file the first surface is created
  // whole.
  const bool haveTrim =
      FlnEvaluatePath(trimPath, sizeof trimPath) == 0 && KTCont_ReadTrimParams(trimPath, &trim);
  for (int i = 0; i < g.grids.count; ++i) {
    TamberContourGrid& grid = g.grids.records[i];
    std::vector<double*> rows(static_cast<std::size_t>(grid.rowCount));
    for (int r = 0; r < grid.rowCount; ++r)
      rows[static_cast<std::size_t>(r)] = &grid.rowPoints[r][0].x;
    kvs_geometry_object surface{};
    // The rows are passed as plain coordinates, which relies on t3DPoint being three consecutive
    // doubles. Each row has at least one position, as ReadGrid ensures, so taking its first
    // element is valid.
    if (CreateSurfaceFromGridPoints(grid.rowCount, grid.pointsPerRow, rows.data(), grid.rowDefined,
                                    &surface, 0.1, 1) != 0) {
      DestroyGeoObjCont(&surface);
      return 78;
    }
    const std::string name =
        "CC_SURFACE_" + std::to_string(g.counter) + "_" + std::to_string(i + 1);
    long global = 0, local = 0;
    int made = 0;
    // The trim curves apply to the first grid alone, so the order of grids in the file matters.
    if (i == 0 && haveTrim) {
      const tBSplineSurface& s = surface.data.bsplineSurface;
      std::vector<kvs_geometry_object> curves;
      for (const auto& c : trim) {
        kvs_geometry_object rec{};
        KTCont_MakeTrimCurve(c, s.umin, s.umax, s.vmin, s.vmax, &rec);
        // An empty record stands for a curve that cannot be made; it takes
        // no part in the boundary.
        if (rec.data.cons.numCtrlPoints > 0)
          curves.push_back(rec);
        else
          DestroyGeoObjCont(&rec);
      }
      made = KV_UtilCreateFaceWithNameOnAnyLayer(
          &surface, static_cast<int>(curves.size()), curves.data(), 0, nullptr,
          KV_GetDefaultLayer(KV_LAYER_KIND_ANALYSIS), &global, &local, name.c_str(), 1, 0);
      FreeCurves(&curves);
    } else {
      made = KV_UtilCreateGeoObjectWithName(&surface, KV_LAYER_KIND_ANALYSIS, &global, &local,
                                            name.c_str(), 1);
    }
    // Released before the result is examined, so a failed creation does not leak the surface data.
    DestroyGeoObjCont(&surface);
    if (made != 0) return 79;
    const auto id = static_cast<unsigned long>(global);
    if (group) KGS_InsertGeoObjectIntoGroup(id, group, 1);
    const ColorMaterial* colour = g.defaultColor;
    if (g.onlyContour) {
      KGS_SetLayer(id, g.layer);
      colour = g.geomColor;
    } else {
      // The surface takes the grid's name because KTCont_process_DeVisualizeContactContour deletes
      // by that name. The static copy keeps its numbered name and so escapes that deletion.
      KGS_SetName(id, grid.name);
      // The property set is created once, on first need, and then shared by later surfaces.
      if (!g.properties && PM_PropertyNew(&g.properties) == 0) {
        for (int key : {1, 2, 3, 4, 8, 12, 11, 5, 6, 10}) PM_PropertyAdd(g.properties, key);
      }
      if (g.properties) PM_ManagerRegisterPropByGroupIndex(id, g.properties);
    }
    long type = 0;
    unsigned long li = 0;
    // Colour and display lookup work with type and local index, unlike the layer and name calls
    // above, which take the global id.
    KGS_GetLocalIndex(id, &type, &li);
    KGS_SetColorMaterial(type, li, colour);
    int env = 0, graph = 0;
    if (KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0 &&
        KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(li), &graph) ==
            0) {
      // The display record is given colour and layer as well, so the view follows the kernel data;
      // a missing record is not an error.
      if (KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(graph)) {
        KDS_EnvironObj_SetColorMaterial(o, colour);
        KDS_EnvironObj_Update(o);
        KDS_EnvironObj_UpdateLayer(o);
      }
    }
  }
  return 0;
}

int KTCont_process_DeVisualizeContactContour() {
  // The static copy is meant to stay, so in that mode neither surfaces nor default geometry are
  // removed.
  if (g.onlyContour) return 0;
  for (int i = 0; i < g.grids.count; ++i)
    if (g.grids.records[i].name) KV_UtilDeleteGeoObject(g.grids.records[i].name);
  // The surfaces are found through the names in `g.grids`, so this function has to run before
  // KTCont_process_DestroyAllGlobalLists.
  KTCont_process_DeleteDefaultGeometry();
  return 0;
}

// Clears the lists alone; kernel objects, colours, the load flag and the counter remain.
int KTCont_process_DestroyAllGlobalLists() {
  DestroyTamberContourPointListCont(&g.points);
  DestroyTamberContourGridListCont(&g.grids);
  return 0;
}

// Read access to the module's own list: the contents change or vanish when the lists are rebuilt,
// so callers should not keep pointers into them.
const TamberContourPointList* KTCont_process_PointList() { return &g.points; }
const TamberContourGridList* KTCont_process_GridList() { return &g.grids; }
long KTCont_process_SurfaceCounter() { return g.counter; }
// While set, KTCont_process_AdjustContourGeometryToPosture takes the point branch whatever its
// argument.
void KTCont_process_SetPointsVisible(int on) { g.pointsVisible = on ? 1 : 0; }

// Sets the layer of the group, then of its nested groups and finally of its points at all levels.
// A failure partway leaves the objects already handled on the new layer.
int KV_MoveGeometryGroupToLayer(const char* name, long layer) {
  if (!name) return 3;
  long type = 0;
  const unsigned long group = LookUp(name, &type);
  if (!group) return 133;
  if (type != GT_GROUP) return 47;
  KGS_SetLayer(group, layer);
  // Both kinds must be present: a group without nested groups or without points ends with 56.
  for (long kind : {static_cast<long>(GT_GROUP), static_cast<long>(GT_POINT)}) {
    tIDList ids{};
    if (KGS_GetObjListOfGroup(group, KGS_SELECT_TYPE, KGS_MATCH_EQUAL, kind, KGS_MATCH_EQUAL, 0,
                              KGS_MEMBERS_ALL_LEVELS, &ids) != 0 ||
        ids.count <= 0) {
      FreeGeoIds(nullptr, &ids);
      return 56;
    }
    for (int i = 0; i < ids.count; ++i) {
      const auto id = static_cast<unsigned long>(ids.ids[i]);
      if (KGS_SetLayer(id, layer) != 0) {
        FreeGeoIds(nullptr, &ids);
        return 162;
      }
      long t = 0;
      unsigned long local = 0;
      if (KGS_GetLocalIndex(id, &t, &local) != 0) {
        FreeGeoIds(nullptr, &ids);
        return 56;
      }
      // Objects that are not displayed are passed over; their layer in the kernel has already been
      // set.
      int env = 0, graph = 0;
      if (KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0 &&
          KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(t), static_cast<int>(local),
                                        &graph) == 0)
        if (KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(graph)) KDS_EnvironObj_UpdateLayer(o);
    }
    FreeGeoIds(nullptr, &ids);
  }
  return 0;
}

}  // extern "C"
