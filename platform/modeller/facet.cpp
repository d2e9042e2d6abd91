/*
 * Turns faces into indexed triangle meshes and curves into polylines, and builds B-spline
 * surfaces, isolines and one-face sheet bodies. For a face, SurfaceOf picks the surface, OcctFace
 * trims it with the wires from LoopWire, and MeshFace runs the mesher and copies nodes and
 * triangles out, with normals from NormalNear. The installed manager then owns the mesh and
 * GetSequentialMesh looks it up, so a manager must be installed before api_facet_entity is called.
 * The refinement is read at meshing time; a later change does not touch meshes already kept.
 */
#include "platform/modeller/facet.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformAbscissa.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Poly_HArray1OfTriangle.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/occt_util.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

SPA_ENTITY_CLASS_DEF(REFINEMENT, "refinement", 1, ENTITY::class_info(), nullptr)
SPA_ENTITY_CLASS_DEF(VERTEX_TEMPLATE, "vertex_template", 1, ENTITY::class_info(), nullptr)

namespace {

using occt_util::Run;
using occt_util::ToDir;
using occt_util::ToPnt;
using occt_util::ToPos;

// Shared by the whole process and not owned: the setters just store the pointer, so an installed
// object must be replaced or uninstalled before it is deleted.
REFINEMENT* g_refinement = nullptr;
VERTEX_TEMPLATE* g_template = nullptr;
INDEXED_MESH_MANAGER* g_manager = nullptr;

// Rings and loop chains of restored data are bounded (the restore refuses
// open chains, but a ring may still be very long).
constexpr int kMaxRing = 1 << 20;

// The B-spline surface under a face and whether its normal is turned.
Handle(Geom_BSplineSurface) SurfaceOf(const FACE* face, bool& turned) {
  // The two reversals cancel: a reversed face on a reversed spline gives turned = false.
  turned = face->sense();
  if (const auto* s = dynamic_cast<const SPLINE*>(face->geometry())) {
    if (s->def() == nullptr) sys_error(BAD_GEOMETRY);
    turned = turned != s->reversed();
    return s->def()->surface;
  }
  if (const auto* sphere = dynamic_cast<const SPHERE*>(face->geometry())) {
    // Only a whole sphere: its loops would be in the sphere's parameters.
    if (face->loop() != nullptr) sys_error(BAD_GEOMETRY);
    // Both intervals run from 1 down to 0, which makes them empty and so asks for the whole
    // sphere.
    bs3_surface b = bs3_surface_make_sur(sphere, SPAinterval(1.0, 0.0), SPAinterval(1.0, 0.0), 0.0);
    if (b == nullptr) sys_error(BAD_GEOMETRY);
    // The handle is taken before the record is deleted; its reference count keeps the surface
    // alive afterwards.
    Handle(Geom_BSplineSurface) h = b->surface;
    bs3_surface_delete(b);
    return h;
  }
  sys_error(BAD_GEOMETRY);
  return nullptr;
}

// One loop as an OCCT wire along its coedges, with its signed area in the
// parameter plane (positive: counter-clockwise).
TopoDS_Wire LoopWire(const LOOP* loop, const Handle(Geom_BSplineSurface) & surface, double& area) {
  BRepBuilderAPI_MakeWire wire;
  area = 0.0;
  // Ends the walk at the first coedge met twice, so a ring that runs back into its own middle
  // cannot go round forever. The test after the loop tells that case from a ring closed at its
  // start.
  std::unordered_set<const COEDGE*> seen;
  const COEDGE* c = loop->start();
  for (int n = 0; c != nullptr && n < kMaxRing && seen.insert(c).second; ++n, c = c->next()) {
    const PCURVE* pc = c->geometry();
    if (pc == nullptr || pc->def() == nullptr) sys_error(BAD_GEOMETRY);
    const Handle(Geom2d_BSplineCurve)& c2 = pc->def()->curve;
    SPAinterval range =
        c->edge() != nullptr ? c->edge()->param_range() : bs2_curve_range(pc->def());
    // The traversal runs against the curve when exactly one of edge and coedge is reversed; when
    // both are, the reversals cancel.
    const bool backwards = (c->edge() != nullptr && c->edge()->sense()) != c->sense();
    const double lo = std::min(range.start_pt(), range.end_pt());
    const double hi = std::max(range.start_pt(), range.end_pt());
    // Written as a negation so that NaN bounds are refused along with an empty range.
    if (!(hi > lo)) sys_error(BAD_GEOMETRY);
    BRepBuilderAPI_MakeEdge edge(c2, surface, lo, hi);
    if (!edge.IsDone()) sys_error(BAD_GEOMETRY);
    TopoDS_Edge e = edge.Edge();
    if (backwards) e.Reverse();
    wire.Add(e);
    if (!wire.IsDone()) sys_error(BAD_GEOMETRY);
    // Shoelace over samples along the traversal.
    constexpr int kSamples = 16;
    // Sampling starts where the traversal starts. With lo = 0, hi = 2 and i = 4, t is 0.5, and a
    // backwards coedge is evaluated at 1.5 instead.
    gp_Pnt2d prev = c2->Value(backwards ? hi : lo);
    for (int i = 1; i <= kSamples; ++i) {
      const double t = lo + (hi - lo) * i / kSamples;
      const gp_Pnt2d p = c2->Value(backwards ? lo + hi - t : t);
      // Each term is the signed triangle between the origin and one chord. Round a closed loop
      // they add up to the enclosed area, +1 for a counter-clockwise unit square. Sixteen chords
      // per coedge make it an estimate, which is enough for its sign and for comparing loops.
      area += 0.5 * (prev.X() * p.Y() - p.X() * prev.Y());
      prev = p;
    }
  }
  if (c != loop->start()) sys_error(BAD_GEOMETRY);  // the ring does not close
  return wire.Wire();
}

// The OCCT face of the face: the surface trimmed by its loops, the outer
// (largest) loop counter-clockwise and the holes clockwise.
TopoDS_Face OcctFace(const FACE* face, const Handle(Geom_BSplineSurface) & surface) {
  std::vector<TopoDS_Wire> wires;
  std::vector<double> areas;
  std::unordered_set<const LOOP*> seen;
  for (const LOOP* l = face->loop(); l != nullptr && seen.insert(l).second; l = l->next()) {
    if (static_cast<int>(wires.size()) >= kMaxRing) sys_error(BAD_GEOMETRY);
    double area = 0.0;
    wires.push_back(LoopWire(l, surface, area));
    areas.push_back(area);
  }
  if (wires.empty()) {
    // Without loops the natural bounds of the surface become the face's border; 1e-7 is the
    // tolerance for recognising borders that collapse to a point.
    BRepBuilderAPI_MakeFace whole(surface, 1e-7);
    if (!whole.IsDone()) sys_error(BAD_GEOMETRY);
    return whole.Face();
  }
  // Sizes are compared without their sign, because a loop may arrive wound either way.
  std::size_t outer = 0;
  for (std::size_t i = 1; i < wires.size(); ++i)
    if (std::fabs(areas[i]) > std::fabs(areas[outer])) outer = i;
  // Reverses a wire just when its winding differs from the one asked for. A hole of area +2 is
  // requested with ccw = false and gets reversed; one of area -2 is used as it is.
  auto oriented = [&](std::size_t i, bool ccw) {
    return (areas[i] > 0.0) == ccw ? wires[i] : TopoDS::Wire(wires[i].Reversed());
  };
  BRepBuilderAPI_MakeFace made(surface, oriented(outer, true), true);
  for (std::size_t i = 0; i < wires.size(); ++i)
    if (i != outer) made.Add(oriented(i, false));
  if (!made.IsDone()) sys_error(BAD_GEOMETRY);
  TopoDS_Face f = made.Face();
  // The edges carry just parameter-plane curves so far. The mesher works on their space curves, so
  // these have to be built before the face is returned.
  BRepLib::BuildCurves3d(f);
  return f;
}

// The unit normal at (u, v); at a degenerate point (a pole, where one
// derivative vanishes) the limit, taken a little way towards the middle of
// the parameter range.
bool NormalNear(const Handle(Geom_BSplineSurface) & s, double u, double v, gp_Vec& n) {
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  gp_Pnt p;
  gp_Vec du, dv;
  s->D1((u0 + u1) / 2, (v0 + v1) / 2, p, du, dv);
  // The longer derivative at the middle of the surface is the yardstick for a vanishing one, so
  // the test does not depend on the model's units.
  const double ref = std::max(du.Magnitude(), dv.Magnitude());
  auto at = [&](double uu, double vv) {
    s->D1(uu, vv, p, du, dv);
    const gp_Vec c = du.Crossed(dv);
    // The first test catches a vanishing derivative, the second two derivatives that are nearly
    // parallel. In both cases the direction of the cross product would be mostly rounding noise.
    if (std::min(du.Magnitude(), dv.Magnitude()) <= 1e-7 * ref ||
        c.Magnitude() <= 1e-9 * du.Magnitude() * dv.Magnitude())
      return false;
    n = c.Normalized();
    return true;
  };
  if (at(u, v)) return true;
  // The offset grows tenfold per round and points to the middle, so it stays inside the range.
  // With v running from 0 to 10 and v = 0, the first round tries v = 5e-7. One parameter is moved
  // at a time before both, since at a pole a step along the collapsed direction stays on the pole
  // and the other one is needed.
  for (double f = 1e-7; f < 1e-2; f *= 10.0) {
    const double uu = u + f * ((u0 + u1) / 2 - u), vv = v + f * ((v0 + v1) / 2 - v);
    if (at(u, vv) || at(uu, v) || at(uu, vv)) return true;
  }
  return false;
}

// Builds the surface and the trimmed face, meshes it and copies the result. The mesher's 1-based
// node numbers are kept while normals are gathered and are shifted to 0-based just when the
// polygons are added.
std::unique_ptr<INDEXED_MESH> MeshFace(const FACE* face) {
  bool turned = false;
  Handle(Geom_BSplineSurface) surface = SurfaceOf(face, turned);
  TopoDS_Face f = OcctFace(face, surface);
  const REFINEMENT* r = g_refinement;
  // In degrees, converted to radians for the mesher below. Without a refinement, or with a value
  // of 0 or less, 15 degrees apply.
  const double normal_tol = r != nullptr && r->get_normal_tol() > 0.0 ? r->get_normal_tol() : 15.0;
  const double surface_tol = r != nullptr ? r->get_surface_tol() : -1.0;
  const bool relative = !(surface_tol > 0.0);
  // In relative mode the 0.01 is a fraction of the edge size; otherwise surface_tol is a distance
  // in model units.
  BRepMesh_IncrementalMesh mesher(f, relative ? 0.01 : surface_tol, relative,
                                  normal_tol * M_PI / 180.0, false);
  auto mesh = std::make_unique<INDEXED_MESH>();
  TopLoc_Location where;
  const Handle(Poly_Triangulation)& t = BRep_Tool::Triangulation(f, where);
  // A face without a triangulation gives an empty mesh, not a failure.
  if (t.IsNull()) return mesh;
  // Read through the library's copies only (see occt_compat/).
  const Handle(TColgp_HArray1OfPnt) xyz = t->MapNodeArray();
  const Handle(TColgp_HArray1OfPnt2d) uvs = t->MapUVNodeArray();
  const Handle(Poly_HArray1OfTriangle) triangles = t->MapTriangleArray();
  if (xyz.IsNull() || uvs.IsNull() || triangles.IsNull() || uvs->Length() != xyz->Length())
    sys_error(BAD_GEOMETRY);
  const int nodes = xyz->Length();
  auto node = [&](int i) { return xyz->Value(xyz->Lower() + i - 1); };
  // One slot more than there are nodes, because triangle indices start at 1; slot 0 stays unused.
  std::vector<gp_Vec> fallback(static_cast<std::size_t>(nodes) + 1, gp_Vec(0, 0, 0));
  std::vector<std::array<int, 3>> tris;
  for (int i = triangles->Lower(); i <= triangles->Upper(); ++i) {
    int a = 0, b = 0, c = 0;
    triangles->Value(i).Get(a, b, c);
    // These indices address fallback and the node array directly, so one out of range fails the
    // face before it is used.
    if (a < 1 || b < 1 || c < 1 || a > nodes || b > nodes || c > nodes) sys_error(BAD_GEOMETRY);
    if (f.Orientation() == TopAbs_REVERSED) std::swap(b, c);
    tris.push_back({a, b, c});
    // The cross product is twice as long as the triangle's area, so larger triangles weigh more in
    // the sum at a node.
    const gp_Vec n = gp_Vec(node(a), node(b)).Crossed(gp_Vec(node(a), node(c)));
    for (int k : {a, b, c}) fallback[k] += n;
  }
  for (int i = 1; i <= nodes; ++i) {
    const gp_Pnt2d uv = uvs->Value(uvs->Lower() + i - 1);
    gp_Vec n;
    if (!NormalNear(surface, uv.X(), uv.Y(), n)) {
      // Reached where the surface has no normal even close by. If the triangles at the node add up
      // to nothing, the zero vector stays and must not be normalised.
      n = fallback[i];
      if (n.Magnitude() > 0.0) n.Normalize();
    }
    if (turned) n.Reverse();
    mesh->add_node(ToPos(node(i)), SPAunit_vector(n.X(), n.Y(), n.Z()), SPApar_pos(uv.X(), uv.Y()));
  }
  // The winding has to turn together with the normals above: triangle (1, 2, 3) is stored as 0, 1,
  // 2, or as 0, 2, 1 when turned.
  for (const auto& tri : tris) {
    if (turned)
      mesh->add_polygon({tri[0] - 1, tri[2] - 1, tri[1] - 1});
    else
      mesh->add_polygon({tri[0] - 1, tri[1] - 1, tri[2] - 1});
  }
  return mesh;
}

// A failure is reported as NULL_ENTITY, whatever code api_get_faces returned.
void FacesOf(ENTITY* entity, ENTITY_LIST& faces) {
  if (!api_get_faces(entity, faces).ok()) sys_error(NULL_ENTITY);
}

}  // namespace

// The three vectors grow together; their common index is the node number that the polygons refer
// to.
void INDEXED_MESH::add_node(const SPAposition& p, const SPAunit_vector& n, const SPApar_pos& uv) {
  positions_.push_back(p);
  normals_.push_back(n);
  uvs_.push_back(uv);
}

const INDEXED_MESH* INDEXED_MESH_MANAGER::mesh(const ENTITY* face) const {
  auto it = meshes_.find(face);
  return it != meshes_.end() ? it->second.get() : nullptr;
}

// Facetting a face again destroys its earlier mesh, so pointers that GetSequentialMesh gave out
// for it become invalid.
void INDEXED_MESH_MANAGER::keep(const ENTITY* face, std::unique_ptr<INDEXED_MESH> mesh) {
  meshes_[face] = std::move(mesh);
}

void INDEXED_MESH_MANAGER::forget(const ENTITY* face) { meshes_.erase(face); }

outcome api_set_default_refinement(REFINEMENT* refinement) {
  g_refinement = refinement;
  return outcome();
}

outcome api_set_default_vertex_template(VERTEX_TEMPLATE* vertex_template) {
  g_template = vertex_template;
  return outcome();
}

// Meshes stay with the manager that received them. After a switch, GetSequentialMesh and
// api_delete_entity_facets look in the new one alone.
outcome api_set_mesh_manager(INDEXED_MESH_MANAGER* manager) {
  g_manager = manager;
  return outcome();
}

REFINEMENT* get_default_refinement() { return g_refinement; }
INDEXED_MESH_MANAGER* get_mesh_manager() { return g_manager; }

outcome api_facet_entity(ENTITY* entity, const facet_options_expert*) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  if (g_manager == nullptr) return outcome(NOT_STARTED);
  return Run([&] {
    ENTITY_LIST faces;
    FacesOf(entity, faces);
    // An entity that has no faces, such as a wire body, is an error here and not an empty success.
    if (faces.count() == 0) sys_error(WRONG_TYPE);
    // All faces first, so that a failure keeps nothing of this call.
    std::vector<std::pair<const FACE*, std::unique_ptr<INDEXED_MESH>>> made;
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
      const auto* f = dynamic_cast<const FACE*>(e);
      made.emplace_back(f, MeshFace(f));
    }
    for (auto& m : made) g_manager->keep(m.first, std::move(m.second));
  });
}

const INDEXED_MESH* GetSequentialMesh(const ENTITY* face) {
  return g_manager != nullptr && face != nullptr ? g_manager->mesh(face) : nullptr;
}

outcome api_delete_entity_facets(ENTITY* entity) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    ENTITY_LIST faces;
    FacesOf(entity, faces);
    // The faces are collected before this test, so an unsuitable entity fails even while no
    // manager is installed.
    if (g_manager == nullptr) return;
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) g_manager->forget(e);
  });
}

// Works on ascending parameters throughout: tangent and sag limits first, then chord length, then
// the number of points. The list is turned round at the very end when start lies above end.
outcome api_facet_curve(const CURVE* curve, double start, double end, double tol, double max_length,
                        double max_angle, int max_points, std::vector<SPAposition>& points,
                        std::vector<double>& params) {
  // Cleared before the first check, so a failed call does not leave the points of an earlier one
  // behind.
  points.clear();
  params.clear();
  if (curve == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    Handle(Geom_Curve) c = occt_curve_of(curve);
    bool backwards = start > end;
    double lo = std::min(start, end), hi = std::max(start, end);
    if (lo == hi) {
      lo = c->FirstParameter();
      hi = c->LastParameter();
      backwards = false;
      // An unbounded line or an ellipse without bounds: its record's bounds.
      const SPAinterval bounds = curve->subset_range();
      if (Precision::IsInfinite(lo) || Precision::IsInfinite(hi)) {
        lo = bounds.start_pt();
        hi = bounds.end_pt();
      }
      if (Precision::IsInfinite(lo) || Precision::IsInfinite(hi)) sys_error(BAD_GEOMETRY);
    }
    if (!(hi > lo) || Precision::IsInfinite(lo) || Precision::IsInfinite(hi))
      sys_error(BAD_GEOMETRY);
    GeomAdaptor_Curve a(c, lo, hi);
    // A limit that is switched off becomes one that hardly constrains: pi for the angle, 1e100 for
    // the sag.
    const double angle = max_angle > 0.0 ? std::min(max_angle, M_PI) : M_PI;
    const double sag = tol > 0.0 ? tol : 1e100;
    GCPnts_TangentialDeflection td(a, lo, hi, angle, sag, 2, 1e-12, 0.0);
    std::vector<double> t;
    for (int i = 1; i <= td.NbPoints(); ++i) t.push_back(td.Parameter(i));
    if (t.size() < 2) t = {lo, hi};
    // Pins both ends to the exact bounds, since the sampler's own end parameters may be off by
    // rounding.
    t.front() = lo;
    t.back() = hi;
    // Chords longer than the maximum are halved in parameter until short.
    if (max_length > 0.0) {
      std::vector<double> split{t.front()};
      for (std::size_t i = 1; i < t.size(); ++i) {
        // A stack of end parameters still to be reached, nearest on top, each with its halving
        // depth. On a unit-speed line from 0 to 8 with max_length 3, 8 is too far and pushes 4,
        // which pushes 2. Then 2 and 4 are accepted, 8 pushes 6, and the result is 0, 2, 4, 6, 8.
        std::vector<std::pair<double, int>> todo{{t[i], 0}};
        double from = t[i - 1];
        while (!todo.empty()) {
          const auto [to, depth] = todo.back();
          // Thirty halvings shrink an interval to about a billionth, which bounds the depth for a
          // very small max_length.
          if (depth < 30 && c->Value(from).Distance(c->Value(to)) > max_length) {
            todo.push_back({0.5 * (from + to), depth + 1});
            continue;
          }
          split.push_back(to);
          from = to;
          todo.pop_back();
        }
      }
      t = std::move(split);
    }
    // The number of points has the last word: the samples so far are dropped for max_points spread
    // about evenly by arc length, and the other limits are not checked again.
    if (max_points >= 2 && static_cast<int>(t.size()) > max_points) {
      GCPnts_QuasiUniformAbscissa even(a, max_points, lo, hi);
      if (!even.IsDone()) sys_error(BAD_GEOMETRY);
      t.clear();
      for (int i = 1; i <= even.NbPoints(); ++i) t.push_back(even.Parameter(i));
    }
    if (backwards) std::reverse(t.begin(), t.end());
    for (double p : t) {
      points.push_back(ToPos(c->Value(p)));
      params.push_back(p);
    }
  });
}

bs3_surface bs3_surface_make_sur(const SURFACE* surface, const SPAinterval& u, const SPAinterval& v,
                                 double, double* actual_fit) {
  // The conversion of a sphere is exact, so the reported fit is 0.
  if (actual_fit != nullptr) *actual_fit = 0.0;
  const auto* sphere = dynamic_cast<const SPHERE*>(surface);
  if (sphere == nullptr || !(sphere->radius() > 0.0)) return nullptr;
  try {
    // pole_dir becomes the axis through the poles, and uv_oridir fixes where u = 0 lies.
    const SPAvector& pole = sphere->pole_dir();
    const SPAvector& origin = sphere->uv_oridir();
    const gp_Ax3 axes(ToPnt(sphere->centre()), ToDir(pole), ToDir(origin));
    Handle(Geom_SphericalSurface) s = new Geom_SphericalSurface(axes, sphere->radius());
    double u0 = 0.0, u1 = 2.0 * M_PI, v0 = -M_PI / 2.0, v1 = M_PI / 2.0;
    // A box that is not empty is clipped to the sphere's own range: u from 1 to 10 becomes 1 to 2
    // pi. If nothing is left after clipping, the result is null.
    if (u.end_pt() >= u.start_pt()) {
      u0 = std::max(u0, u.start_pt());
      u1 = std::min(u1, u.end_pt());
    }
    if (v.end_pt() >= v.start_pt()) {
      v0 = std::max(v0, v.start_pt());
      v1 = std::min(v1, v.end_pt());
    }
    if (!(u1 > u0) || !(v1 > v0)) return nullptr;
    Handle(Geom_RectangularTrimmedSurface) trimmed =
        new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1);
    Handle(Geom_BSplineSurface) b = GeomConvert::SurfaceToBSplineSurface(trimmed);
    if (b.IsNull()) return nullptr;
    // Clamped like every other B-spline of the store: a record's knots then
    // count the poles and the order.
    if (b->IsUPeriodic()) b->SetUNotPeriodic();
    if (b->IsVPeriodic()) b->SetVNotPeriodic();
    return bs3_surface_of(b);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

bs3_curve bs3_surface_param_line(bs3_surface surface, int dir, double value) {
  if (surface == nullptr || surface->surface.IsNull()) return nullptr;
  try {
    // Open CASCADE names an isoline after the parameter held constant, so dir 0, which fixes v,
    // needs VIso.
    Handle(Geom_Curve) iso =
        dir == 0 ? surface->surface->VIso(value) : surface->surface->UIso(value);
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(iso);
    return b.IsNull() ? nullptr : bs3_curve_of(b);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

SPAinterval bs3_surface_range_u(bs3_surface s) {
  if (s == nullptr || s->surface.IsNull()) return SPAinterval(0.0, 0.0);
  double u0, u1, v0, v1;
  s->surface->Bounds(u0, u1, v0, v1);
  return SPAinterval(u0, u1);
}

SPAinterval bs3_surface_range_v(bs3_surface s) {
  if (s == nullptr || s->surface.IsNull()) return SPAinterval(0.0, 0.0);
  double u0, u1, v0, v1;
  s->surface->Bounds(u0, u1, v0, v1);
  return SPAinterval(v0, v1);
}

outcome api_make_spline(const SPLINE* surface, BODY*& body) {
  body = nullptr;
  if (surface == nullptr) return outcome(NULL_ENTITY);
  if (surface->def() == nullptr) return outcome(BAD_GEOMETRY);
  // The body gets a copy of the surface, so the caller's SPLINE stays independent of it.
  auto* spline = new SPLINE(bs3_surface_copy(surface->def()), surface->reversed());
  auto* face = new FACE(nullptr, nullptr, spline);
  auto* shell = new SHELL();
  auto* lump = new LUMP();
  body = new BODY();
  // Each link is set in both directions, from child to owner and from owner to child, so that
  // walks up and down the body both work.
  face->set_shell(shell);
  shell->set_face(face);
  shell->set_lump(lump);
  lump->set_shell(shell);
  lump->set_body(body);
  body->set_lump(lump);
  return outcome();
}
