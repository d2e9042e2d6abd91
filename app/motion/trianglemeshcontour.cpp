// Triangle-mesh contours: surfaces broken into triangles, each projected
// centrally from a point onto a plane, merged into their hull polygons and
// stored as polylines and planar faces.
#include "app/motion/trianglemeshcontour.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "app/analysis/contourplot.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/kvpointselect.h"
#include "base/kgsconvutil.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/geofacet.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "misc/sight/hull_polygons.h"
#include "misc/sight/sight_geometry.h"

namespace {

constexpr const char* kWin = "W_KV_TriangleMeshContour";
constexpr const char* kShadowWin = "W_KV_ShadowAnalysis";
constexpr const char* kModule = "TMC";
constexpr long kPlaneMask = 0x4000;
constexpr long kGeometryMask = 5931008;  // 0x5A8000
// B-spline surfaces, faces and triangle lists.
constexpr long kObjectMask = 9472;

struct State {
  long run = 1;
  bool initialised = false;
} g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWin) + "." + path).c_str()); }

void Error(const char* owner, long number, const char* name = nullptr) {
  if (name)
    KV_MessageModule(owner, number == 132 ? nullptr : kModule, KV_SEV_ERROR, KV_MB_OK, number,
                     nullptr, MSG_PAR_STRING, name, 0);
  else
    KV_MessageModule(owner, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, 0);
}

// The named object's global index and type; false when there is none.
bool Lookup(const char* name, unsigned long* global, long* type) {
  unsigned long local = 0;
  long notFound = 1;
  KGS_GetTypeAndIdsByName(name, &local, type, global, &notFound);
  return !notFound;
}

int ReadPlane(CPlane* plane, unsigned long* planeId) {
  const char* name = nullptr;
  if (KV_GeometryNameSelectGetGeoName(Obj("GB_ProjectionPlane"), &name) != 0 || !name) return 2;
  const std::string copy = name;
  KV_GeometryNameSelectCancel();
  if (copy.empty()) {
    Error(kShadowWin, 10060);
    return 10060;
  }
  long type = 0;
  if (!Lookup(copy.c_str(), planeId, &type)) {
    Error(kShadowWin, 132, copy.c_str());
    return 132;
  }
  if (type != GT_PLANE) {
    Error(kShadowWin, 10060);
    return 47;
  }
  kvs_geometry_object record{};
  if (KGS_GetData(GT_PLANE, *planeId, &record) != 0) return 23;
  const int rc = CPlanePVToCPlane(&record.data.planePV, plane);
  DestroyGeoObjCont(&record);
  if (rc != 0) return 23;
  const double l = std::sqrt(plane->nx * plane->nx + plane->ny * plane->ny + plane->nz * plane->nz);
  if (!(l > 0)) return 23;
  *plane = {plane->nx / l, plane->ny / l, plane->nz / l, plane->d / l};
  return 0;
}

void AddTriangle(const t3DPoint& a, const t3DPoint& b, const t3DPoint& c,
                 std::vector<std::vector<t3DPoint>>* out) {
  out->push_back({a, b, c, a});
}

int ReadTriangles(std::vector<std::vector<t3DPoint>>* polygons) {
  const char* name = nullptr;
  if (KV_GeometryNameSelectGetGeoName(Obj("GB_ProjectionGeometry"), &name) != 0 || !name) return 2;
  const std::string copy = name;
  unsigned long id = 0;
  long type = 0;
  if (!Lookup(copy.c_str(), &id, &type)) {
    KV_GeometryNameSelectCancel();
    Error(kShadowWin, 132, copy.c_str());
    return 132;
  }
  KV_SetGUIWaitCursor(1);
  tIDList objects{0, nullptr};
  if (KGSU_GetObjectsOfGroup(id, kObjectMask, &objects) != 0) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&objects), LT_IDS);
    KV_GeometryNameSelectCancel();
    KV_SetGUIWaitCursor(0);
    return 23;
  }
  for (int i = 0; i < objects.count; ++i) {
    const unsigned long object = static_cast<unsigned long>(objects.ids[i]);
    kvs_geometry_object record{};
    if (KGSU_GetData(object, &record) != 0) continue;
    if (record.type == GT_BSPLINE_SURFACE || record.type == GT_FACE) {
      auto* facets =
          static_cast<tGeoTriangleList*>(MemAlloc0F2(sizeof(tGeoTriangleList), __FILE__, __LINE__));
      if (facets && ExtGeoFacet_GetTriangles(object, -1, facets) == 0)
        for (int t = 0; t < facets->numOfTriangles; ++t) {
          const tGeoTriangle& tri = facets->triangles[t];
          t3DPoint p[3];
          for (int k = 0; k < 3; ++k)
            p[k] = {tri.vertices[k]->x, tri.vertices[k]->y, tri.vertices[k]->z};
          AddTriangle(p[0], p[1], p[2], polygons);
        }
      GeoFacet_DeleteTriangleList(&facets);
    } else if (record.type == GT_TRIANGLE_LIST) {
      const tTriangleListData& list = record.data.triangleList;
      for (int t = 0; t < list.numOfTriangles; ++t) {
        const t3DTriangle& tri = list.listOfTriangles[t];
        if (tri.vertices[0] && tri.vertices[1] && tri.vertices[2])
          AddTriangle(*tri.vertices[0], *tri.vertices[1], *tri.vertices[2], polygons);
      }
    }
    DestroyGeoObjCont(&record);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&objects), LT_IDS);
  KV_GeometryNameSelectCancel();
  KV_SetGUIWaitCursor(0);
  return 0;
}

std::string NameOf(long id) {
  char* n = nullptr;
  KGS_GetName(static_cast<unsigned long>(id), &n);
  std::string out = n ? n : "";
  StrFreeF2(&n, __FILE__, __LINE__);
  return out;
}

// The top group "HPnn": an existing group of that name, else a new one in
// the environment and the undo step.
long TopGroup(long run) {
  char name[32];
  std::snprintf(name, sizeof name, "HP%02ld", run);
  unsigned long global = 0;
  long type = 0;
  if (Lookup(name, &global, &type) && type == GT_GROUP) return static_cast<long>(global);
  long changed = 0;
  unsigned long local = 0;
  char* unique = nullptr;
  if (KGS_CreateGeoObjectEntry(GT_GROUP, name, 0, 0, 1, &changed, &local, &global, &unique) != 0) {
    StrFreeF2(&unique, __FILE__, __LINE__);
    return 0;
  }
  StrFreeF2(&unique, __FILE__, __LINE__);
  tIDList list{1, nullptr};
  long ids[1] = {static_cast<long>(global)};
  list.ids = ids;
  KV_AddObjectsToEnvironment(nullptr, &list);
  KV_GeoUndoAddObjectByGlobInd(global);
  return static_cast<long>(global);
}

void Store(const std::vector<t3DPolygon>& hull, unsigned long planeId) {
  const long run = g.run;
  KV_GeoUndoInit(0);
  const long top = TopGroup(run);
  char base[40];
  std::snprintf(base, sizeof base, "HP_POLY_%02ld_", run);
  long counter = run, polyGroup = 0;
  if (KV_CreateGeoGroup(base, &counter, &polyGroup) == 0) {
    KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(polyGroup));
    if (top) KV_AddElementToGeoGroup(NameOf(polyGroup).c_str(), top);
  }
  std::vector<t3DPolygon> closed;
  for (std::size_t j = 0; j < hull.size(); ++j) {
    const t3DPolygon& p = hull[j];
    if (p.numOfPoints < 2 || !p.points) continue;
    kvs_geometry_object line{};
    line.type = GT_POLYLINE;
    line.data.polyline.numOfPoints = p.numOfPoints;
    line.data.polyline.points = p.points;  // borrowed for the creation
    char name[64];
    std::snprintf(name, sizeof name, "HULL_POLY_%02ld_%02d", counter, static_cast<int>(j + 1));
    long global = 0, local = 0;
    if (KV_UtilCreateGeoObjectWithName(&line, 2, &global, &local, name, 0) == 0) {
      if (polyGroup) KV_AddElementToGeoGroup(NameOf(global).c_str(), polyGroup);
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(global));
    }
    StrFreeF2(&line.name, __FILE__, __LINE__);
    if (MAT_DistancePointPoint(&p.points[0].x, &p.points[p.numOfPoints - 1].x) < 0.0001)
      closed.push_back(p);
  }
  int numFaces = 0;
  int* numBoundaries = nullptr;
  t3DPolygon*** faces = nullptr;
  if (closed.empty() || CalcFaceBoundaries(static_cast<int>(closed.size()), closed.data(),
                                           &numFaces, &numBoundaries, &faces) != 0)
    numFaces = 0;
  if (numFaces > 0) {
    std::snprintf(base, sizeof base, "HP_FACE_%02ld_", run);
    long faceCounter = run, faceGroup = 0;
    kvs_geometry_object record{};
    if (KV_CreateGeoGroup(base, &faceCounter, &faceGroup) == 0 &&
        KGS_GetData(GT_PLANE, planeId, &record) == 0) {
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(faceGroup));
      const std::string groupName = NameOf(faceGroup);
      if (top) KV_AddElementToGeoGroup(groupName.c_str(), top);
      for (int f = 0; f < numFaces; ++f) {
        std::vector<t3DPolygon> lines;
        for (int b = 0; b < numBoundaries[f]; ++b) lines.push_back(*faces[f][b]);
        long face = 0;
        const int rc = KV_ContourPlotCreateFace(static_cast<int>(lines.size()), lines.data(),
                                                &record.data.planePV, static_cast<int>(run), &face);
        if ((rc != 0 && rc != 1102) || !face) continue;
        char name[300];
        std::snprintf(name, sizeof name, "%s_%02d", groupName.c_str(), f + 1);
        KGS_SetName(static_cast<unsigned long>(face), name);
        KV_AddElementToGeoGroup(name, faceGroup);
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(face));
      }
    }
    DestroyGeoObjCont(&record);
  }
  DeleteFaceBoundaries(numFaces, numBoundaries, faces);
  KV_GeoUndoSetUndo("TX_KV_CreateTriangleMeshContour");
  ++g.run;
}

}  // namespace

void KV_TriangleMeshContourProject(const t3DPoint& centre, const CPlane& plane,
                                   std::vector<std::vector<t3DPoint>>* polygons) {
  const double n[3] = {plane.nx, plane.ny, plane.nz};
  const double c[3] = {centre.x, centre.y, centre.z};
  const double nc = n[0] * c[0] + n[1] * c[1] + n[2] * c[2];
  std::size_t kept = 0;
  for (std::size_t i = 0; i < polygons->size(); ++i) {
    std::vector<t3DPoint>& polygon = (*polygons)[i];
    bool projected = false;
    for (t3DPoint& r : polygon) {
      double v[3] = {r.x - c[0], r.y - c[1], r.z - c[2]};
      const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (l > 0)
        for (double& x : v) x /= l;
      const double o = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
      if (std::fabs(o) < 1e-8) break;  // parallel to the plane
      const double s = (plane.d - nc) / o;
      if (std::fabs(s) < 1e-7) break;  // the centre lies on the plane
      if (s >= 0 && s <= 1e5) {
        r = {c[0] + s * v[0], c[1] + s * v[1], c[2] + s * v[2]};
        projected = true;
      } else {
        double cp[3] = {c[0], c[1], c[2]}, rp[3] = {r.x, r.y, r.z};
        MAT_ProjectPointToPlane(cp, &plane);
        MAT_ProjectPointToPlane(rp, &plane);
        double d[3] = {rp[0] - cp[0], rp[1] - cp[1], rp[2] - cp[2]};
        const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (dl > 0)
          for (double& x : d) x /= dl;
        r = {cp[0] + 1e4 * d[0], cp[1] + 1e4 * d[1], cp[2] + 1e4 * d[2]};
      }
    }
    if (projected) {
      if (kept != i) (*polygons)[kept] = std::move(polygon);
      ++kept;
    }
  }
  polygons->resize(kept);
}

int KV_TriangleMeshContourInit() {
  if (g.initialised) return 0;
  if (const int rc =
          KV_PointSelectInit(Obj("GB_Center"), nullptr, nullptr, nullptr, nullptr, nullptr, 0))
    return rc;
  if (const int rc = KV_GeometryNameSelectInit(Obj("GB_ProjectionPlane"), nullptr, nullptr, nullptr,
                                               static_cast<int>(kPlaneMask)))
    return rc;
  if (const int rc = KV_GeometryNameSelectInit(Obj("GB_ProjectionGeometry"), nullptr, nullptr,
                                               nullptr, static_cast<int>(kGeometryMask)))
    return rc;
  g.initialised = true;
  return 0;
}

void KV_TriangleMeshContourResetCounter() { g.run = 1; }

int KV_TriangleMeshContourCompute() {
  double c[3] = {0, 0, 0};
  const DM_ID centre = Obj("GB_Center");
  const int point = KV_PointSelectGetPoint(centre, c);
  KV_PointSelectCancel(centre);
  if (point != 0) {
    Error(kWin, 1007);
    return 1007;
  }
  CPlane plane{};
  unsigned long planeId = 0;
  if (const int rc = ReadPlane(&plane, &planeId)) return rc;
  std::vector<std::vector<t3DPoint>> polygons;
  if (const int rc = ReadTriangles(&polygons)) return rc;
  if (polygons.empty()) {
    Error(kWin, 10061);
    return 10061;
  }
  KV_StatuslineModule(kModule, 502);
  KV_SetGUIWaitCursor(1);
  KV_TriangleMeshContourProject({c[0], c[1], c[2]}, plane, &polygons);
  std::vector<t3DPolygon> hull;
  if (!polygons.empty()) {
    try {
      HullPolygons merge;
      // The union computed by Clipper at the default tolerances: the edge
      // method loses area where many projected triangles overlap.
      std::istringstream clipper("algorithm = 1\n");
      merge.readParameter(clipper);
      const t3DVector normal{plane.nx, plane.ny, plane.nz};
      merge.addPolygons(polygons, &normal);
      hull = merge.getHullPolygons();
    } catch (...) {
      hull.clear();
    }
  }
  if (!hull.empty()) Store(hull, planeId);
  for (t3DPolygon& p : hull) MemFreeF2(&p.points, __FILE__, __LINE__);
  UpdateExistingWorkspaces(8);
  KV_Statusline(1, 0);
  KV_SetGUIWaitCursor(0);
  return 0;
}
