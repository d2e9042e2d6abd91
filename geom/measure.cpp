// Boxes, ray tests, closest points in a direction, mass properties and
// areas of store objects, on the modeller's measuring calls.
#include "geom/measure.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/baseutils.h"
#include "base/planegeom.h"
#include "base/sym_eigen.h"
#include "geom/kgs.h"
#include "geom/kgs_frame.h"
#include "geom/mask_members.h"
#include "geom/modeller_util.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/measure.h"
#include "platform/modeller/operations.h"

using kgs_frame::Guarded;
using kgs_frame::Store;

namespace {

// Members for the box: every kind but planes, groups and triangle lists.
constexpr long kBoxMask = 6111;
// By the bit rule of OfMask, 1280 is 256 + 1024, bits 8 and 10, so it asks for type codes 20309
// and 20311.
constexpr long kSurfaceMask = 1280;  // B-spline surfaces and faces
// 8192 is bit 13, type code 20314. It shares no bit with kSurfaceMask, so the two look-ups of
// KGSU_CalcMassProperties never return the same kind of object.
constexpr long kMeshMask = 8192;     // triangle lists

using Record = ScopedGeoObject;

// Grows the box to take in p. The two tests are independent rather than an else-if because callers
// start from an inverted box (+infinity, -infinity), where the first point has to set both ends.
void Widen(double lo[3], double hi[3], const t3DPoint& p) {
  const double c[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) {
    if (c[i] < lo[i]) lo[i] = c[i];
    if (c[i] > hi[i]) hi[i] = c[i];
  }
}

// Fetches only the type of an object; the local index is required by the call and dropped. The
// type is zeroed first, so it is defined even when the look-up fails and a non-zero code comes
// back.
long TypeOf(unsigned long id, long& type) {
  unsigned long local = 0;
  type = 0;
  return KGS_GetLocalIndex(id, &type, &local);
}

// The mass properties of triangle lists: vertices as unit point masses,
// volume as thickness times area.
int MeshMassProperties(const std::vector<unsigned long>& meshes, double thickness, int selector,
                       double* volume, double centroid[3], double moments[3], double axes[9]) {
  // Vertices of all the meshes are pooled before anything is computed, so centroid and moments
  // refer to the whole set. A corner that two meshes both list counts twice, and a listed point
  // counts even if no triangle uses it.
  std::vector<t3DPoint> points;
  double area = 0.0;
  for (unsigned long id : meshes) {
    Record rec;
    // A mesh that cannot be read is left out and does not fail the call; only a completely empty
    // pool gives -7 below.
    if (KGS_GetData(GT_TRIANGLE_LIST, id, &rec.r) != 0) continue;
    const tTriangleListData& m = rec.r.data.triangleList;
    for (int i = 0; i < m.numOfPoints; ++i) points.push_back(m.listOfPoints[i]);
    for (int i = 0; i < m.numOfTriangles; ++i) {
      const t3DPoint* const* v = m.listOfTriangles[i].vertices;
      if (v[0] == nullptr || v[1] == nullptr || v[2] == nullptr) continue;
      // Half the length of the cross product of two sides is the triangle's area. Corners (0,0,0),
      // (2,0,0), (0,3,0) give the product (0,0,6) and the area 3.
      const double ax = v[1]->x - v[0]->x, ay = v[1]->y - v[0]->y, az = v[1]->z - v[0]->z;
      const double bx = v[2]->x - v[0]->x, by = v[2]->y - v[0]->y, bz = v[2]->z - v[0]->z;
      const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
      area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
  }
  int code = 0;
  // Selector 2 skips this block, leaving centroid, moments and axes untouched. The volume is
  // written after it in every case, also when the code is -7.
  if (selector == 0 || selector == 1) {
    if (points.empty()) {
      code = -7;
    } else {
      double c[3] = {0, 0, 0};
      for (const t3DPoint& p : points) {
        c[0] += p.x;
        c[1] += p.y;
        c[2] += p.z;
      }
      for (double& v : c) v /= static_cast<double>(points.size());
      for (int i = 0; i < 3; ++i) centroid[i] = c[i];
      if (selector == 0) {
        // The inertia tensor about the centroid just found, with unit mass per point: squared
        // distances from each axis on the diagonal, negated products off it. Only the upper half
        // is summed, then mirrored. The moments are sums, not means, so they grow with the number
        // of vertices.
        double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (const t3DPoint& p : points) {
          const double dx = p.x - c[0], dy = p.y - c[1], dz = p.z - c[2];
          m[0][0] += dy * dy + dz * dz;
          m[1][1] += dx * dx + dz * dz;
          m[2][2] += dx * dx + dy * dy;
          m[0][1] -= dx * dy;
          m[0][2] -= dx * dz;
          m[1][2] -= dy * dz;
        }
        m[1][0] = m[0][1];
        m[2][0] = m[0][2];
        m[2][1] = m[1][2];
        double* rows[3] = {m[0], m[1], m[2]};
        double d[3], e[3];
        Diag_SymMat(3, rows, d, e);
        for (int k = 0; k < 3; ++k) {
          moments[k] = d[k];
          // Axis k is read from column k of the matrix that Diag_SymMat worked on in place, hence
          // m[i][k]. It is stored as three consecutive values, so axis 1 fills axes[3] to axes[5].
          for (int i = 0; i < 3; ++i) axes[3 * k + i] = m[i][k];
        }
      }
    }
  }
  *volume = thickness * area;
  return code;
}

}  // namespace

extern "C" {

int KGSU_CalcBoundingBox(int nGroups, const unsigned long* groups, double minCorner[3],
                         double maxCorner[3]) {
  // Cleared before any check, because the early returns below rely on the corners already being at
  // the origin.
  for (int i = 0; i < 3; ++i) minCorner[i] = maxCorner[i] = 0.0;
  if (nGroups <= 0 || groups == nullptr) return 1;
  return static_cast<int>(Guarded(2L, [&]() -> long {
    std::vector<unsigned long> members;
    for (int g = 0; g < nGroups; ++g) {
      std::vector<unsigned long> some;
      if (const long rc = kgs_members::OfMask(groups[g], kBoxMask, some)) return rc;
      // An object that belongs to several of the groups is listed several times. That costs time
      // but cannot change the box.
      members.insert(members.end(), some.begin(), some.end());
    }
    if (members.empty()) return 1;
    Store gm;
    ENTITY_LIST bodies;
    // Objects the modeller makes no body from are kept by identifier and boxed from their stored
    // coordinates further down.
    std::vector<unsigned long> leftover;
    for (unsigned long id : members) {
      ENTITY* e = gm->GetEntity(id);
      BODY* b = e != nullptr ? makeBodyFromEntity(e) : nullptr;
      if (b != nullptr)
        bodies.add(b);
      else
        leftover.push_back(id);
    }
    SPAbox box;
    if (!api_get_entity_box(bodies, box).ok()) return 2;
    api_del_entity_list(bodies);
    // An inverted box: any finite point replaces both ends, and lo greater than hi later shows
    // that nothing was added. Points (1,2,3) and (4,0,5) turn it into (1,0,3) to (4,2,5).
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    if (!box.empty()) {
      lo[0] = box.x_range().start_pt();
      lo[1] = box.y_range().start_pt();
      lo[2] = box.z_range().start_pt();
      hi[0] = box.x_range().end_pt();
      hi[1] = box.y_range().end_pt();
      hi[2] = box.z_range().end_pt();
    }
    // Points, polylines and line segments widen the box here. A leftover of another type, or one
    // whose data cannot be read, is passed over without failing the call.
    for (unsigned long id : leftover) {
      long type = 0;
      if (TypeOf(id, type) != 0) continue;
      Record rec;
      if (KGS_GetData(type, id, &rec.r) != 0) continue;
      if (type == GT_POINT) {
        Widen(lo, hi, rec.r.data.point);
      } else if (type == GT_POLYLINE) {
        for (int i = 0; i < rec.r.data.polyline.numOfPoints; ++i)
          Widen(lo, hi, rec.r.data.polyline.points[i]);
      } else if (type == GT_LINE_SEGMENT) {
        Widen(lo, hi, rec.r.data.line.p1);
        Widen(lo, hi, rec.r.data.line.p2);
      }
    }
    // Nothing at all to box: the corners stay at the origin.
    if (lo[0] > hi[0]) return 0;
    for (int i = 0; i < 3; ++i) {
      minCorner[i] = lo[i];
      maxCorner[i] = hi[i];
    }
    return 0;
  }));
}

int KGS_RayTest(const double start[3], const double direction[3], unsigned long id, double hit[3],
                double* param) {
  // Set ahead of the look-ups so that every return of 0 leaves the largest double behind.
  if (param != nullptr) *param = DBL_MAX;
  return static_cast<int>(Guarded(0L, [&]() -> long {
    long type = 0;
    if (TypeOf(id, type) != 0 || type == 0) return 0;
    if (type == GT_TRIANGLE_LIST) {
      Record rec;
      if (KGS_GetData(GT_TRIANGLE_LIST, id, &rec.r) != 0) return 0;
      const tTriangleListData& m = rec.r.data.triangleList;
      CLine line;
      line.p1 = {start[0], start[1], start[2]};
      // p2 carries the direction vector, not a second point on the line. The parameter s therefore
      // counts multiples of the direction, as the hit computed below assumes.
      line.p2 = {direction[0], direction[1], direction[2]};
      bool found = false;
      double best = DBL_MAX;
      for (int i = 0; i < m.numOfTriangles; ++i) {
        const t3DTriangle& t = m.listOfTriangles[i];
        if (t.vertices[0] == nullptr || t.vertices[1] == nullptr || t.vertices[2] == nullptr)
          continue;
        tTriangleRef ref{t.vertices[0], t.vertices[1], t.vertices[2], {0, 0, 0}};
        double s = 0.0;
        // Hits behind the start are rejected, and the strict comparison keeps the earlier triangle
        // when two are hit at the same parameter, as on a shared edge.
        if (CalcLineTriangleIntersection(&line, ref, &s) == 1 && s >= 0.0 && s < best) {
          best = s;
          found = true;
        }
      }
      if (!found) return 0;
      // With start (0,0,0), direction (0,0,2) and a triangle at z = 6, best is 3 and the hit
      // (0,0,6). An object handled by the lower branch would report 6 for the same place.
      for (int i = 0; i < 3; ++i) hit[i] = start[i] + best * direction[i];
      if (param != nullptr) *param = best;
      return 1;
    }
    ENTITY* e = nullptr;
    {
      // The inner block limits the life of the store handle to the look-up; the tests below work
      // on the entity pointer alone.
      Store gm;
      e = gm->GetEntity(id);
    }
    if (e == nullptr) return 0;
    const double len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                 direction[2] * direction[2]);
    // Written as a negation so that a NaN length is refused along with zero; the division below
    // needs a positive length.
    if (!(len > 0.0)) return 0;
    const SPAposition root(start[0], start[1], start[2]);
    const SPAunit_vector dir(direction[0] / len, direction[1] / len, direction[2] / len);
    double p = 0.0;
    if (const auto* plane = dynamic_cast<const PLANE*>(e)) {
      SPAposition at;
      if (!intersect_line_plane(root, dir, plane->root_point(), plane->normal(), p, at)) return 0;
    } else {
      std::vector<ray_hit> hits;
      if (!raytest(ray(root, dir, SPAresabs), e, hits).ok() || hits.empty()) return 0;
      // The first entry of the list is taken as it stands; the others are not compared with it.
      p = hits.front().param;
    }
    // p is a length along the unit vector, so the hit must be built from dir. Using direction
    // would scale it by len.
    for (int i = 0; i < 3; ++i)
      hit[i] = start[i] + p * (i == 0 ? dir.x() : i == 1 ? dir.y() : dir.z());
    if (param != nullptr) *param = p;
    return 1;
  }));
}

int KGSU_CalcClosestPointInDirection(const double start[3], const double direction[3],
                                     unsigned long id, double point[3]) {
  double p = 0.0;
  // A direct hit settles the matter. For a plane this includes a hit behind the start. Any other
  // result, including an object the ray test could not look up, goes on to the distance
  // computation.
  if (KGS_RayTest(start, direction, id, point, &p) == 1) return 0;
  return static_cast<int>(Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    // The distance call works on store objects, so the line needs a temporary one. From here on
    // each way out has to delete that line by its name and then free the name, in this order,
    // because the deletion still needs the string.
    long changed = 0;
    unsigned long local = 0, line = 0;
    char* name = nullptr;
    if (const long rc =
            KGS_Create(GT_LINE, -99, "TMP_LINE_FOR_INDEXING", &changed, &local, &line, &name))
      return rc;
    Record rec;
    rec.r.type = GT_LINE;
    rec.r.data.line.p1 = {start[0], start[1], start[2]};
    rec.r.data.line.p2 = {direction[0], direction[1], direction[2]};
    const long set = KGS_SetData(line, &rec.r);
    if (set != 0) {
      KGS_DeleteByName(name);
      StrFreeF2(&name, __FILE__, __LINE__);
      return set;
    }
    // Line and object are both entered in the archive before they are measured, and taken out
    // again before the result is examined, so a failed measurement leaves neither of them there.
    KGS_GtmpArchAddGeomObject(GT_LINE, line);
    KGS_GtmpArchAddGeomObject(0, id);
    double dx, dy, dz, d, pa[3], pb[3];
    unsigned long ida = 0, idb = 0;
    const long rc = KGS_GtmpArchCompDistance(line, id, 0, &dx, &dy, &dz, &d, &ida, &idb, &pa[0],
                                             &pa[1], &pa[2], &pb[0], &pb[1], &pb[2]);
    KGS_GtmpArchDeleteObject(line);
    KGS_GtmpArchDeleteObject(id);
    // The two point objects the measurement left in the archive go too.
    if (rc == 0) {
      KGS_GtmpArchDeleteObject(ida);
      KGS_GtmpArchDeleteObject(idb);
    }
    KGS_DeleteByName(name);
    StrFreeF2(&name, __FILE__, __LINE__);
    if (rc != 0) return rc;
    // The line was passed first and the object second, so pa lies on the line and pb on the
    // object; pb is the answer.
    for (int i = 0; i < 3; ++i) point[i] = pb[i];
    return 0;
  }));
}

int KGSU_CalcMassProperties(unsigned long id, double thickness, double accuracy, int selector,
                            double* volume, double centroid[3], double moments[3], double axes[9],
                            double* achievedAccuracy) {
  *volume = 0.0;
  *achievedAccuracy = 0.0;
  // The checks run in the order type, accuracy, selector, so the first wrong argument decides the
  // code. Each of these returns leaves centroid, moments and axes unwritten.
  long type = 0;
  if (const long rc = TypeOf(id, type)) return static_cast<int>(rc);
  if (type != GT_BSPLINE_SURFACE && type != GT_FACE && type != GT_GROUP && type != GT_TRIANGLE_LIST)
    return -1;
  if (accuracy < 0.0) return -2;
  if (selector > 2) return -3;
  return static_cast<int>(Guarded(-4L, [&]() -> long {
    std::vector<unsigned long> surfaces, meshes;
    if (kgs_members::OfMask(id, kSurfaceMask, surfaces) != 0 ||
        kgs_members::OfMask(id, kMeshMask, meshes) != 0)
      return -7;
    // Sheets are measured by the modeller and meshes by their vertices; the two kinds of result
    // cannot be added up, so a mixed group is refused.
    if (!surfaces.empty() && !meshes.empty()) return -6;
    if (!meshes.empty())
      return MeshMassProperties(meshes, thickness, selector, volume, centroid, moments, axes);
    Store gm;
    BODY* all = nullptr;
    // Collects one face per surface into a single body. The face is copied because the body it
    // comes from is deleted at the end of the pass. A surface that yields no face, or whose face
    // cannot be joined, is left out, and the body built so far stays in use.
    for (unsigned long s : surfaces) {
      ENTITY* e = gm->GetEntity(s);
      BODY* body = e != nullptr ? makeBodyFromEntity(e) : nullptr;
      FACE* first = firstFaceOfBody(body);
      ENTITY* copy = nullptr;
      if (first != nullptr && api_copy_entity_contents(first, copy).ok()) {
        FACE* f = static_cast<FACE*>(copy);
        BODY* grown = nullptr;
        if (api_mk_by_faces(all, 1, &f, grown).ok())
          all = grown;
        else
          api_del_entity(copy);
      }
      if (body != nullptr) api_del_entity(body);
    }
    mass_props props;
    const outcome r = api_body_mass_pr(all, selector, accuracy, thickness, props);
    // The body is deleted before the outcome is tested, so failure and success release it alike;
    // props keeps its own numbers.
    if (all != nullptr) api_del_entity(all);
    if (!r.ok()) return -4;
    *volume = props.volume;
    *achievedAccuracy = props.accuracy;
    centroid[0] = props.centroid.x();
    centroid[1] = props.centroid.y();
    centroid[2] = props.centroid.z();
    for (int k = 0; k < 3; ++k) {
      moments[k] = props.moments[k];
      axes[3 * k] = props.axes[k].x();
      axes[3 * k + 1] = props.axes[k].y();
      axes[3 * k + 2] = props.axes[k].z();
    }
    return 0;
  }));
}

int KGS_CalculateArea(unsigned long id, double accuracy, double* area) {
  *area = 0.0;
  return static_cast<int>(Guarded(-4L, [&]() -> long {
    Store gm;
    long type = 0;
    if (const long rc = TypeOf(id, type)) return rc;
    if (type != GT_BSPLINE_SURFACE && type != GT_FACE) return -1;
    if (accuracy < 0.0) return -2;
    ENTITY* e = gm->GetEntity(id);
    // Stays null for a face, which is measured directly. A B-spline surface has no face of its
    // own, so a temporary sheet body is built to supply one.
    BODY* sheet = nullptr;
    const ENTITY* measured = e;
    if (type == GT_BSPLINE_SURFACE) {
      const auto* spline = dynamic_cast<const SPLINE*>(e);
      if (spline == nullptr || !api_make_spline(spline, sheet).ok() ||
          firstFaceOfBody(sheet) == nullptr) {
        // A body may exist even though it has no face, so it is deleted on this path too.
        if (sheet != nullptr) api_del_entity(sheet);
        return -3;
      }
      measured = firstFaceOfBody(sheet);
    }
    double achieved = 0.0;
    const outcome r = api_ent_area(measured, accuracy, *area, achieved);
    // measured may point into the sheet, so the sheet can go only after the area call. The area
    // was written straight to the caller's variable and is therefore reset when the call failed.
    if (sheet != nullptr) api_del_entity(sheet);
    if (!r.ok()) {
      *area = 0.0;
      return -4;
    }
    return 0;
  }));
}

}  // extern "C"
