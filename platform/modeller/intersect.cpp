/*
 * Turns modeller entities into Open CASCADE shapes, runs an offset or section algorithm on them
 * and turns the result back into new entities; the two curve functions work on the B-spline
 * geometry directly. The entity operations clear their output, refuse null input with an outcome,
 * and do the rest inside Run, where the helpers signal trouble through check_outcome and
 * sys_error. Both sections take one path: the section object is set up without computing, told to
 * approximate its curves, then built and converted by WireBodyOf.
 */
#include "platform/modeller/intersect.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include "platform/modeller/bridge.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/occt_util.h"

namespace {

using occt_util::Run;

// The face of a shape made from a FACE entity.
TopoDS_Face FaceOf(const FACE* face) {
  TopoDS_Shape s;
  check_outcome(occt_shape_of(face, s));
  // The first face found is used; a shape without one is an error, so callers need no null test.
  TopExp_Explorer x(s, TopAbs_FACE);
  if (!x.More()) sys_error(BAD_GEOMETRY);
  return TopoDS::Face(x.Current());
}

// A wire body of the section's edges; null when it has none.
BODY* WireBodyOf(BRepAlgoAPI_Section& section) {
  // The callers pass false as the section's last argument, so nothing is computed before this call
  // and their Approximation setting still takes effect.
  section.Build();
  if (!section.IsDone()) sys_error(BAD_GEOMETRY);
  const TopoDS_Shape result = section.Shape();
  if (!TopExp_Explorer(result, TopAbs_EDGE).More()) return nullptr;
  ENTITY* e = nullptr;
  check_outcome(entity_of_occt(result, e));
  if (auto* b = dynamic_cast<BODY*>(e)) return b;
  // A result of another kind is not handed out, so it is deleted here before the error is raised.
  api_del_entity(e);
  sys_error(BAD_GEOMETRY);
}

}  // namespace

outcome api_offset_face(const FACE* face, double distance, FACE*& offset) {
  offset = nullptr;
  if (face == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    const TopoDS_Face source = FaceOf(face);
    TopoDS_Shape moved = source;
    // At distance 0 the offset is skipped and the face only goes through the B-spline conversion
    // below.
    if (distance != 0.0) {
      BRepOffsetAPI_MakeOffsetShape maker;
      maker.PerformBySimple(source, distance);
      if (!maker.IsDone()) sys_error(BAD_GEOMETRY);
      moved = maker.Shape();
    }
    BRepBuilderAPI_NurbsConvert nurbs(moved, true);
    if (!nurbs.IsDone()) sys_error(BAD_GEOMETRY);
    TopExp_Explorer x(nurbs.Shape(), TopAbs_FACE);
    if (!x.More()) sys_error(BAD_GEOMETRY);
    ENTITY* e = nullptr;
    check_outcome(entity_of_occt(x.Current(), e));
    offset = dynamic_cast<FACE*>(e);
    if (offset == nullptr) {
      api_del_entity(e);
      sys_error(BAD_GEOMETRY);
    }
  });
}

outcome api_initialize_booleans() { return outcome(); }
outcome api_terminate_booleans() { return outcome(); }

outcome api_planar_slice(const BODY* body, const SPAposition& root, const SPAunit_vector& normal,
                         BODY*& slice) {
  slice = nullptr;
  if (body == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    TopoDS_Shape s;
    check_outcome(occt_shape_of(body, s));
    const gp_Pln plane(gp_Pnt(root.x(), root.y(), root.z()),
                       gp_Dir(normal.x(), normal.y(), normal.z()));
    BRepAlgoAPI_Section section(s, plane, false);
    section.Approximation(true);
    slice = WireBodyOf(section);
  });
}

outcome api_fafa_int(const FACE* a, const FACE* b, BODY*& intersection) {
  intersection = nullptr;
  if (a == nullptr || b == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    BRepAlgoAPI_Section section(FaceOf(a), FaceOf(b), false);
    section.Approximation(true);
    intersection = WireBodyOf(section);
  });
}

bs3_curve bs3_curve_subset(bs3_curve curve, const SPAinterval& range, double* fit) {
  if (fit != nullptr) *fit = 0.0;
  if (curve == nullptr || curve->curve.IsNull()) return nullptr;
  const Handle(Geom_BSplineCurve)& c = curve->curve;
  // The interval may be given in either order: for a curve over 0 to 10, the ends 12 and 4 give lo
  // = 4 and hi = 10.
  const double lo = std::max(std::min(range.start_pt(), range.end_pt()), c->FirstParameter());
  const double hi = std::min(std::max(range.start_pt(), range.end_pt()), c->LastParameter());
  // Written as a negation so that a NaN difference also answers null.
  if (!(hi - lo > Precision::PConfusion())) return nullptr;
  try {
    // Segment cuts the curve in place, so it works on a copy and the caller's curve keeps its
    // range.
    Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
    piece->Segment(lo, hi);
    return bs3_curve_of(piece);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

int bs3_curve_planar(bs3_curve curve, SPAunit_vector& normal, double tol) {
  if (curve == nullptr || curve->curve.IsNull()) return 0;
  const Handle(Geom_BSplineCurve)& c = curve->curve;
  // The curve lies in the hull of its poles, and a straight or planar curve
  // has its poles on its line or plane.
  const int n = c->NbPoles();
  const gp_Pnt p0 = c->Pole(1);
  int far = 1;
  for (int i = 2; i <= n; ++i)
    if (c->Pole(i).Distance(p0) > c->Pole(far).Distance(p0)) far = i;
  // With every pole within tol of the first there is no direction to test, and the curve counts as
  // straight.
  if (c->Pole(far).Distance(p0) <= tol) return -1;
  const gp_Dir axis(gp_Vec(p0, c->Pole(far)));
  // The axis has unit length, so the cross product's length is the distance from the line: for an
  // X axis and p - p0 = (3, 4, 0) it is 4.
  auto offLine = [&](const gp_Pnt& p) { return gp_Vec(p0, p).Crossed(gp_Vec(axis)).Magnitude(); };
  int side = 0;
  for (int i = 1; i <= n; ++i)
    if (offLine(c->Pole(i)) > tol && (side == 0 || offLine(c->Pole(i)) > offLine(c->Pole(side))))
      side = i;
  if (side == 0) return -1;
  // The chosen pole lies farther than tol from the line, so with a tolerance of 0 or more the
  // cross product has a direction.
  const gp_Dir nrm(gp_Vec(axis).Crossed(gp_Vec(p0, c->Pole(side))));
  for (int i = 1; i <= n; ++i)
    if (std::fabs(gp_Vec(p0, c->Pole(i)).Dot(gp_Vec(nrm))) > tol) return 0;
  normal = SPAunit_vector(nrm.X(), nrm.Y(), nrm.Z());
  return 1;
}
