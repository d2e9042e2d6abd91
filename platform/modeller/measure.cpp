/*
 * Turns modeller entities into Open CASCADE shapes and measures those. Ray tests and areas share
 * one conversion that also takes bare curves and surfaces, mass properties use the body's own
 * shape, and list boxes unite the results of the single-entity box call. Outputs are reset before
 * the arguments are checked, so a refused call leaves no old values behind. The Open CASCADE work
 * runs inside Run, which turns raised errors into outcomes.
 */
#include "platform/modeller/measure.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>

#include "platform/modeller/bodies.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/occt_util.h"
#include "platform/modeller/operations.h"

namespace {

using occt_util::Run;
using occt_util::ToPnt;
using occt_util::ToPos;

// The shape an entity is measured as: a bounded surface becomes a face over
// its whole parameter range, a curve an edge over its bounds.
TopoDS_Shape ShapeOf(const ENTITY* e) {
  if (const auto* s = dynamic_cast<const SURFACE*>(e)) {
    return occt_util::FaceOverBounds(occt_surface_of(s));
  }
  TopoDS_Shape shape;
  if (const auto* c = dynamic_cast<const CURVE*>(e)) {
    EDGE* edge = nullptr;
    check_outcome(api_make_edge_from_curve(c, edge));
    // The outcome is held until the temporary edge is deleted; checking it at once could raise and
    // skip the deletion.
    const outcome r = occt_shape_of(edge, shape);
    api_del_entity(edge);
    check_outcome(r);
    return shape;
  }
  check_outcome(occt_shape_of(e, shape));
  return shape;
}

void RayHits(const ray& r, const TopoDS_Shape& shape, std::vector<ray_hit>& hits) {
  const gp_Pnt root = ToPnt(r.root);
  const gp_Dir dir(r.direction.x(), r.direction.y(), r.direction.z());
  // The floor keeps a zero radius usable, since the radius serves as intersection tolerance, as
  // reach behind the root and as merging distance.
  const double radius = std::max(r.radius, Precision::Confusion());
  // One face is enough to choose this branch; the edges of such a shape are then not tested on
  // their own.
  if (TopExp_Explorer(shape, TopAbs_FACE).More()) {
    IntCurvesFace_ShapeIntersector in;
    in.Load(shape, radius);
    in.Perform(gp_Lin(root, dir), -radius, RealLast());
    if (in.IsDone())
      for (int i = 1; i <= in.NbPnt(); ++i) hits.push_back({in.WParameter(i), ToPos(in.Pnt(i))});
  } else {
    // Curves and points: where the ray passes within its radius, measured
    // against the ray's piece that reaches past the shape's box.
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    if (box.IsVoid()) return;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // The furthest box corner along the direction bounds the whole shape. With the root at the
    // origin, direction +x and a box over x from 2 to 5, far is 5 and the test segment ends at 6.
    double far = -HUGE_VAL;
    for (double x : {x0, x1})
      for (double y : {y0, y1})
        for (double z : {z0, z1}) far = std::max(far, gp_Vec(root, gp_Pnt(x, y, z)).Dot(dir));
    if (far < -radius) return;
    const gp_Pnt a = root.Translated(gp_Vec(dir) * -radius);
    // The extra 1.0 keeps the segment from collapsing to a point when far is close to -radius.
    const gp_Pnt b = root.Translated(gp_Vec(dir) * (far + 1.0));
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeEdge(a, b).Edge(), shape);
    // The solutions all lie at the minimum distance, so one comparison with the radius decides for
    // the lot.
    if (d.IsDone() && d.Value() <= radius)
      for (int i = 1; i <= d.NbSolution(); ++i) {
        const gp_Pnt p = d.PointOnShape2(i);
        hits.push_back({gp_Vec(root, p).Dot(dir), ToPos(p)});
      }
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const ray_hit& x, const ray_hit& y) { return x.param < y.param; });
  // One hit per place (the intersector reports a point on a shared edge once
  // per face).
  std::vector<ray_hit> kept;
  // Comparing with the last kept hit works only on sorted hits. With radius 0.01, parameters 5.0,
  // 5.005 and 5.02 leave 5.0 and 5.02.
  for (const ray_hit& h : hits)
    if (kept.empty() || std::fabs(h.param - kept.back().param) > radius) kept.push_back(h);
  hits.swap(kept);
}

}  // namespace

outcome api_get_entity_box(const ENTITY_LIST& list, SPAbox& box) {
  box = SPAbox();
  SPAbox all;
  for (int i = 0; i < list.count(); ++i) {
    const ENTITY* e = list[i];
    if (e == nullptr) continue;
    SPAbox one;
    const outcome r = api_get_entity_box(e, one);
    if (!r.ok()) return r;
    // Entities without extent add nothing; the union reaches the caller's box only after the last
    // entity succeeded.
    if (!one.empty()) all |= one;
  }
  box = all;
  return outcome();
}

outcome raytest(const ray& r, const ENTITY* entity, std::vector<ray_hit>& hits) {
  hits.clear();
  if (entity == nullptr) return outcome(NULL_ENTITY);
  return Run([&] { RayHits(r, ShapeOf(entity), hits); });
}

outcome raytest_face(const ray& r, const FACE* face, std::vector<ray_hit>& hits) {
  return raytest(r, face, hits);
}

outcome api_body_mass_pr(const BODY* body, int selector, double req_rel_accy,
                         double sheet_thickness, mass_props& props) {
  props = mass_props();
  if (body == nullptr) return outcome(NULL_ENTITY);
  if (selector < 0 || selector > 2) return outcome(WRONG_TYPE);
  return Run([&] {
    TopoDS_Shape shape;
    check_outcome(occt_shape_of(body, shape));
    GProp_GProps total;
    double error = 0.0;
    // Faces already counted through a solid, so that the second loop measures just the remaining
    // ones as sheets.
    TopTools_IndexedMapOfShape inSolids;
    for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) {
      GProp_GProps p;
      // The overload with a tolerance returns its error estimate; the worst one over the parts is
      // reported.
      if (req_rel_accy > 0.0)
        error = std::max(error, BRepGProp::VolumeProperties(x.Current(), p, req_rel_accy, true));
      else
        BRepGProp::VolumeProperties(x.Current(), p, true);
      total.Add(p);
      TopExp::MapShapes(x.Current(), TopAbs_FACE, inSolids);
    }
    bool any = inSolids.Extent() > 0;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
      if (inSolids.Contains(x.Current())) continue;
      GProp_GProps p;
      if (req_rel_accy > 0.0)
        error = std::max(error, BRepGProp::SurfaceProperties(x.Current(), p, req_rel_accy));
      else
        BRepGProp::SurfaceProperties(x.Current(), p);
      // The thickness acts as density: an area of 6 at thickness 0.5 adds 3 to the volume. Add
      // raises on a density that is not positive, which ends as BAD_GEOMETRY.
      total.Add(p, sheet_thickness);
      any = true;
    }
    if (!any) sys_error(BAD_GEOMETRY);
    props.volume = total.Mass();
    props.accuracy = error;
    // Results are stored from cheapest to dearest, and fields past the selector's stop keep their
    // defaults.
    if (selector == MASS_PROPS_VOLUME) return;
    props.centroid = ToPos(total.CentreOfMass());
    if (selector == MASS_PROPS_CENTROID) return;
    const GProp_PrincipalProps pp = total.PrincipalProperties();
    pp.Moments(props.moments[0], props.moments[1], props.moments[2]);
    const gp_Vec axes[3] = {pp.FirstAxisOfInertia(), pp.SecondAxisOfInertia(),
                            pp.ThirdAxisOfInertia()};
    for (int i = 0; i < 3; ++i)
      props.axes[i] = SPAunit_vector(axes[i].X(), axes[i].Y(), axes[i].Z());
  });
}

outcome api_ent_area(const ENTITY* entity, double req_rel_accy, double& area,
                     double& est_rel_accy) {
  area = 0.0;
  est_rel_accy = 0.0;
  if (entity == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    const TopoDS_Shape shape = ShapeOf(entity);
    // Without this test a curve or point would report a successful area of 0.
    if (!TopExp_Explorer(shape, TopAbs_FACE).More()) sys_error(WRONG_TYPE);
    GProp_GProps p;
    if (req_rel_accy > 0.0)
      est_rel_accy = BRepGProp::SurfaceProperties(shape, p, req_rel_accy);
    else
      BRepGProp::SurfaceProperties(shape, p);
    area = p.Mass();
  });
}
