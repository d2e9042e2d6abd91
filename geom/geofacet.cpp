// Facetting of the store's surfaces, faces, spheres and curves through the
// modeller's facetter.
#include "geom/geofacet.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/memory.h"
#include "geom/geofacet_detail.h"
#include "geom/kgs.h"
#include "geom/kgs_frame.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

using kgs_frame::Store;

namespace {

// Turns store objects into triangles or polylines by handing them to the modeller's facetter and
// copying the result into tracked arrays or vectors. The quality and edge length are process-wide
// settings that GeoFacet_Init builds into a default refinement, so they have to be set before it,
// and GeoFacet_End takes that refinement away again. Both triangle readers go through Prepare,
// Facet, a read of the mesh and CleanUp, in that order. The curve and isoline calls share Polyline
// instead and take their tolerances from the options passed in.
constexpr const char* kModule = "geofacet";

// Read by GeoFacet_Init alone, as is the edge length: a change made after Init has no effect on
// facetting until the next Init.
long g_quality = 0;
double g_max_edge_length = 0.0;
// Owned here from Init to End and null outside that span, like the template.
REFINEMENT* g_refinement = nullptr;
VERTEX_TEMPLATE* g_template = nullptr;
// Made with the first surface facetted and kept for the process.
INDEXED_MESH_MANAGER* g_manager = nullptr;

// Out-of-range values are pulled in without an error: -3 becomes 0 and 12 becomes 10.
long Clamp(long q) { return q < 0 ? 0 : q > 10 ? 10 : q; }

// The defaults are reset before the entities are deleted, so the modeller is not left with
// pointers to deleted ones. The null checks allow a call without a preceding Init.
void Uninstall() {
  api_set_default_vertex_template(nullptr);
  api_set_default_refinement(nullptr);
  if (g_template != nullptr) api_del_entity(g_template);
  if (g_refinement != nullptr) api_del_entity(g_refinement);
  g_template = nullptr;
  g_refinement = nullptr;
}

// The face handed to the facetter and the temporaries made for it.
struct Prepared {
  // Not owned: it is either the store's own face or part of a body listed in temporaries.
  FACE* face = nullptr;
  std::vector<ENTITY*> temporaries;  // deleted in this order
};

// Results of the preparing step: 0, 1, 2 or 3.
long Prepare(GEOMETRY_MANAGER* gm, unsigned long id, Prepared& p) {
  // 1 means no such object, 2 a type that cannot be facetted, 3 a failure in the modeller.
  // Temporaries are listed as soon as they exist, so CleanUp can remove them after a failure too.
  const ID* record = gm->Id(id);
  if (record == nullptr) return 1;
  ENTITY* e = record->Entity();
  auto body_face = [&](const SPLINE* spline) -> long {
    BODY* body = nullptr;
    if (!api_make_spline(spline, body).ok()) return 3;
    // Put in front so that the body is deleted before the spline it was made from: a sphere ends
    // up with body, then spline.
    p.temporaries.insert(p.temporaries.begin(), body);
    ENTITY_LIST faces;
    if (!api_get_faces(body, faces).ok() || faces.count() == 0) return 3;
    p.face = static_cast<FACE*>(faces[0]);
    return 0;
  };
  switch (record->Type()) {
    case KORVEL_BSPLINE_SURFACE: {
      const auto* spline = dynamic_cast<const SPLINE*>(e);
      if (spline == nullptr) return 3;
      return body_face(spline);
    }
    case KORVEL_FACE:
      // The store's own face is facetted in place, which is why CleanUp has to take the facets off
      // it again.
      p.face = dynamic_cast<FACE*>(e);
      return p.face != nullptr ? 0 : 3;
    case KORVEL_SPHERE: {
      const auto* sphere = dynamic_cast<const SPHERE*>(e);
      bs3_surface b = sphere != nullptr ? bs3_surface_make_sur(sphere, SPAinterval(1.0, 0.0),
                                                               SPAinterval(1.0, 0.0), 0.0)
                                        : nullptr;
      if (b == nullptr) return 3;
      auto* spline = new SPLINE(b);
      p.temporaries.push_back(spline);
      return body_face(spline);
    }
    default:
      return 2;
  }
}

// Facets the prepared face: 0 or 3.
long Facet(Prepared& p) {
  // A manager that is already installed is left in place.
  if (get_mesh_manager() == nullptr) {
    if (g_manager == nullptr) g_manager = new INDEXED_MESH_MANAGER();
    if (!api_set_mesh_manager(g_manager).ok()) return 3;
  }
  // No refinement is passed here, so the one installed by GeoFacet_Init as the default applies.
  facet_options_expert options;
  options.tolerance_mode = 0;
  return api_facet_entity(p.face, &options).ok() ? 0 : 3;
}

// Deletes the facets and the temporaries; 3 when a deletion failed.
long CleanUp(Prepared& p) {
  // Runs after the mesh has been read. The facets go before the temporaries, since the face may be
  // part of a body in that list. Clearing the list keeps a second call from deleting twice.
  long result = 0;
  if (p.face != nullptr && !api_delete_entity_facets(p.face).ok()) result = 3;
  for (ENTITY* t : p.temporaries)
    if (!api_del_entity(t).ok()) result = 3;
  p.temporaries.clear();
  return result;
}

template <class T>
T* Tracked(std::size_t n, const char* module, int line) {
  return static_cast<T*>(MemAlloc0F2(n * sizeof(T), module, line));
}

// Reads the mesh into a list record handed out at once: 0 or 4.
long ReadTriangles(const FACE* face, tGeoTriangleList** out) {
  // The list is handed out before it is filled, so after a 4 the caller can still release what was
  // made. A mesh without polygons gives an empty list and 0.
  auto* list = Tracked<tGeoTriangleList>(1, kModule, __LINE__);
  if (list == nullptr) return 4;
  *out = list;
  const INDEXED_MESH* mesh = GetSequentialMesh(face);
  const int polygons = mesh != nullptr ? mesh->num_polygon() : 0;
  if (polygons == 0) return 0;
  // Sized for the full polygon count; polygons without exactly three nodes are skipped, so the
  // array may be longer than numOfTriangles.
  list->triangles = Tracked<tGeoTriangle>(static_cast<std::size_t>(polygons), kModule, __LINE__);
  if (list->triangles == nullptr) return 4;
  int filled = 0;
  for (int p = 0; p < polygons; ++p) {
    const std::vector<int>& nodes = mesh->polygon(p);
    if (nodes.size() != 3) continue;
    tGeoTriangle& t = list->triangles[filled];
    for (int k = 0; k < 3; ++k) {
      auto* v = static_cast<tShadingPointWithNormale*>(
          MemAllocF2(sizeof(tShadingPointWithNormale), kModule, __LINE__));
      if (v == nullptr) {
        // A triangle begun but not finished is counted so that its vertices get released: with 5
        // filled, a failure at k = 2 gives 6, at k = 0 it stays 5. The vertices not reached must
        // be null, which the zeroed array provides.
        list->numOfTriangles = filled + (k > 0 ? 1 : 0);
        return 4;
      }
      const SPAposition& x = mesh->node_position(nodes[k]);
      const SPAunit_vector& n = mesh->node_normal(nodes[k]);
      *v = tShadingPointWithNormale{x.x(), x.y(), x.z(), n.x(), n.y(), n.z()};
      t.vertices[k] = v;
    }
    list->numOfTriangles = ++filled;
  }
  return 0;
}

}  // namespace

namespace geofacet_detail {

// Quality 0, 5 and 10 give 40, 22.5 and 5.
double NormalDeviation(long quality) { return 40.0 - static_cast<double>(quality) / 10.0 * 35.0; }
// Quality 0, 5 and 10 give 10, 5.25 and 0.5.
double SurfaceTolerance(long quality) { return 10.0 - static_cast<double>(quality) / 10.0 * 9.5; }
const REFINEMENT* InstalledRefinement() { return g_refinement; }

}  // namespace geofacet_detail

extern "C" {

long GeoFacet_SetTriangulationQuality(long quality) {
  g_quality = Clamp(quality);
  return 0;
}

long GeoFacet_GetTriangulationQuality(long* quality) {
  if (quality != nullptr) *quality = g_quality;
  return 0;
}

long GeoFacet_SetMaxEdgeLength(double length) {
  g_max_edge_length = length;
  return 0;
}

long GeoFacet_GetMaxEdgeLength(double* length) {
  if (length != nullptr) *length = g_max_edge_length;
  return 0;
}

long GeoFacet_Init(void) {
  return kgs_frame::Guarded(3, [&]() -> long {
    Uninstall();  // a second Init replaces the first one's entities
    auto* r = new REFINEMENT();
    r->set_surf_mode(AF_SURF_MODE_0);
    r->set_normal_tol(geofacet_detail::NormalDeviation(g_quality));
    r->set_triang_mode(AF_TRIANG_MODE_1);
    r->set_surface_tol(geofacet_detail::SurfaceTolerance(g_quality));
    r->set_adjust_mode(AF_ADJUST_MODE_2);
    r->set_grid_mode(AF_GRID_MODE_2);
    r->set_max_edge_length(g_max_edge_length);
    const int tokens[2] = {VERTEX_TEMPLATE::POSITION, VERTEX_TEMPLATE::NORMAL};
    auto* vt = new VERTEX_TEMPLATE(2, tokens);
    // Stored before the installing calls so that Uninstall can delete both when one of them fails.
    g_refinement = r;
    g_template = vt;
    if (!api_set_default_vertex_template(vt).ok() || !api_set_default_refinement(r).ok()) {
      Uninstall();
      return 3;
    }
    return 0;
  });
}

long GeoFacet_End(void) {
  Uninstall();
  return 0;
}

long GeoFacet_GetTriangles(unsigned long id, tGeoTriangleList** list) {
  if (list == nullptr) return KVSERR_NULL_POINTER;
  // Declared outside the try block so that the handlers can still reach the temporaries.
  Prepared p;
  return kgs_frame::Guarded(3, [&]() -> long {
    try {
      Store gm;
      long result = Prepare(gm.get(), id, p);
      if (result == 0) result = Facet(p);
      if (result == 0) result = ReadTriangles(p.face, list);
      const long cleaned = CleanUp(p);
      // An earlier error outranks a failed clean-up. With 3 from the clean-up alone the list has
      // already been handed out, so the caller has to release it after an error as well. If
      // reading is not reached, *list is left untouched, so it should start as null.
      return result != 0 ? result : cleaned;
    } catch (const std::bad_alloc&) {
      CleanUp(p);
      return 4L;
    } catch (...) {
      CleanUp(p);
      throw;
    }
  });
}

long GeoFacet_DeleteTriangleList(tGeoTriangleList** list) {
  if (list == nullptr || *list == nullptr) return 0;
  tGeoTriangleList* l = *list;
  if (l->triangles != nullptr) {
    // Vertices are separate allocations, released one by one; the null check covers a last
    // triangle that was only partly filled.
    for (int i = 0; i < l->numOfTriangles; ++i)
      for (tShadingPointWithNormale*& v : l->triangles[i].vertices)
        if (v != nullptr) MemFreeF2(&v, kModule, __LINE__);
    MemFreeF2(&l->triangles, kModule, __LINE__);
  }
  MemFreeF2(list, kModule, __LINE__);
  return 0;
}

long GeoFacet_GetDiscretizedCurve(unsigned long id, const tCurveFacetOptions* options, long* count,
                                  t3DPoint** points, double** parameters) {
  if (count == nullptr) return KVSERR_NULL_POINTER;
  return kgs_frame::Guarded(4, [&]() -> long {
    Store gm;
    const ID* record = gm->Id(id);
    if (record == nullptr) return 1;
    const CURVE* curve = nullptr;
    double lo = 0.0, hi = 0.0;
    if (record->Type() == KORVEL_BSPLINE_CURVE) {
      curve = dynamic_cast<const CURVE*>(record->Entity());
    } else if (record->Type() == KORVEL_CONS) {
      const auto* c = dynamic_cast<const COEDGE*>(record->Entity());
      if (c == nullptr) return 4;
      // The edge's range is the starting point; the two named attributes, where present, replace
      // its ends independently of each other. A plain B-spline curve passes 0 for both.
      const SPAinterval range = c->param_range();
      lo = range.start_pt();
      hi = range.end_pt();
      ATTRIB_GEN_NAME* a = nullptr;
      if (api_find_named_attribute(c, "curveOnSurfaceLower", a).ok())
        if (const auto* r = dynamic_cast<const ATTRIB_GEN_REAL*>(a)) lo = r->value();
      a = nullptr;
      if (api_find_named_attribute(c, "curveOnSurfaceUpper", a).ok())
        if (const auto* r = dynamic_cast<const ATTRIB_GEN_REAL*>(a)) hi = r->value();
      curve = c->edge() != nullptr ? c->edge()->geometry() : nullptr;
    } else {
      return 2;
    }
    *count = 0;
    if (curve == nullptr) return 4;
    return geofacet_detail::Polyline(curve, lo, hi, options, count, points, parameters);
  });
}

long GeoFacet_GetDiscretizedSurfaceIsoline(unsigned long id, long direction, double value,
                                           const tCurveFacetOptions* options, long* count,
                                           t3DPoint** points, double** parameters) {
  if (count == nullptr) return KVSERR_NULL_POINTER;
  *count = 0;
  return kgs_frame::Guarded(4, [&]() -> long {
    Store gm;
    const ID* record = gm->Id(id);
    if (record == nullptr) return 1;
    const auto* spline = dynamic_cast<const SPLINE*>(record->Entity());
    if (record->Type() != KORVEL_BSPLINE_SURFACE || spline == nullptr) return 2;
    const int dir = direction == 0 ? 0 : 1;
    if (direction == 0 || direction == 1) {
      // A line of direction 1 is placed by a u value and one of direction 0 by a v value, so the
      // value is checked against that range. The negated test also turns down a NaN.
      const SPAinterval r =
          dir == 1 ? bs3_surface_range_u(spline->def()) : bs3_surface_range_v(spline->def());
      if (!(value >= r.start_pt() && value <= r.end_pt())) return 3;
    }
    bs3_curve iso = bs3_surface_param_line(spline->def(), dir, value);
    if (iso == nullptr) return 4;
    // A temporary wrapper, deleted after success and on an exception alike; the points have been
    // copied into arrays by then.
    auto* curve = new INTCURVE(iso);
    long result = 4;
    try {
      result = geofacet_detail::Polyline(curve, 0.0, 0.0, options, count, points, parameters);
    } catch (...) {
      api_del_entity(curve);
      throw;
    }
    api_del_entity(curve);
    return result;
  });
}

}  // extern "C"

long GeoFacet_GetGeoTriangleList(long id, std::vector<Point3d>& points,
                                 std::vector<Vector3d>& normals) {
  points.clear();
  normals.clear();
  Prepared p;
  return kgs_frame::Guarded(3, [&]() -> long {
    try {
      Store gm;
      long result = Prepare(gm.get(), static_cast<unsigned long>(id), p);
      if (result == 0) result = Facet(p);
      if (result == 0) {
        const INDEXED_MESH* mesh = GetSequentialMesh(p.face);
        const int polygons = mesh != nullptr ? mesh->num_polygon() : 0;
        // An upper bound, since non-triangles are skipped. Three consecutive entries make one
        // triangle, and normals[i] belongs to points[i].
        points.reserve(3 * static_cast<std::size_t>(polygons));
        normals.reserve(3 * static_cast<std::size_t>(polygons));
        for (int i = 0; i < polygons; ++i) {
          const std::vector<int>& nodes = mesh->polygon(i);
          if (nodes.size() != 3) continue;
          for (int k : nodes) {
            const SPAposition& x = mesh->node_position(k);
            const SPAunit_vector& n = mesh->node_normal(k);
            points.emplace_back(x.x(), x.y(), x.z());
            normals.emplace_back(n.x(), n.y(), n.z());
          }
        }
      }
      const long cleaned = CleanUp(p);
      return result != 0 ? result : cleaned;
    } catch (const std::bad_alloc&) {
      CleanUp(p);
      return 4L;
    } catch (...) {
      CleanUp(p);
      throw;
    }
  });
}

namespace geofacet_detail {

long Polyline(const CURVE* curve, double lo, double hi, const tCurveFacetOptions* options,
              long* count, t3DPoint** points, double** parameters) {
  const tCurveFacetOptions none{0.0, 0.0, 0.0, 0};
  const tCurveFacetOptions& o = options != nullptr ? *options : none;
  std::vector<SPAposition> pts;
  std::vector<double> ts;
  // Brings the long into the range of int: -5 becomes 0, and anything above 2147483647 becomes
  // that value.
  const int max_points =
      o.maxPoints > 0x7fffffffL ? 0x7fffffff : static_cast<int>(std::max(0L, o.maxPoints));
  if (!api_facet_curve(curve, lo, hi, o.tolerance, o.maxLength, o.maxAngle, max_points, pts, ts)
           .ok())
    return 4;
  const std::size_t n = pts.size();
  t3DPoint* p = nullptr;
  double* t = nullptr;
  // Both arrays are optional, and both are allocated before the outputs are set, so a failure
  // hands out nothing. Without points the pointers are set to null, the count to 0, and the call
  // succeeds.
  if (points != nullptr && n > 0 && (p = Tracked<t3DPoint>(n, kModule, __LINE__)) == nullptr)
    return 4;
  if (parameters != nullptr && n > 0 && (t = Tracked<double>(n, kModule, __LINE__)) == nullptr) {
    MemFreeF2(&p, kModule, __LINE__);
    return 4;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (p != nullptr) p[i] = t3DPoint{pts[i].x(), pts[i].y(), pts[i].z()};
    if (t != nullptr) t[i] = ts[i];
  }
  if (points != nullptr) *points = p;
  if (parameters != nullptr) *parameters = t;
  *count = static_cast<long>(n);
  return 0;
}

}  // namespace geofacet_detail
