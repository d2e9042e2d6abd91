/*
 * Evaluates, measures, reparametrises and projects onto B-spline geometry by reaching through the
 * wrappers to the Open CASCADE handles they hold. Unusable input is answered according to the
 * return type: copies give null, ranges 0 to 0, reparametrising false and the projections an error
 * outcome, while evaluation raises sys_error because it has no value to spare for failure.
 * Reparametrising changes the geometry in place; the other queries only read it. Analytic curves
 * reach the projection code through occt_curve_of, whose errors closest_point turns back into
 * outcomes.
 */
#include "platform/modeller/queries.h"

#include <cmath>

#include <BSplCLib.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/occt_util.h"

namespace {

using occt_util::ToPnt;
using occt_util::ToPos;
// A wrapper can exist with a null handle inside, so both are tested, the pointer first.
bool Usable(bs3_curve c) { return c != nullptr && !c->curve.IsNull(); }
bool Usable(bs3_surface s) { return s != nullptr && !s->surface.IsNull(); }
bool Usable(bs2_curve c) { return c != nullptr && !c->curve.IsNull(); }
}  // namespace

bs2_curve bs2_curve_copy(bs2_curve c) {
  if (!Usable(c)) return nullptr;
  // The geometry itself is duplicated, not just the handle, so reparametrising the copy leaves the
  // source as it was. Copy returns a handle to the base class, hence the cast.
  return bs2_curve_of(Handle(Geom2d_BSplineCurve)::DownCast(c->curve->Copy()));
}

bs3_surface bs3_surface_copy(bs3_surface s) {
  if (!Usable(s)) return nullptr;
  return bs3_surface_of(Handle(Geom_BSplineSurface)::DownCast(s->surface->Copy()));
}

SPAinterval bs2_curve_range(bs2_curve c) {
  // The knots of a real B-spline increase, so a range of zero length can only mean that there is
  // no curve.
  if (!Usable(c)) return SPAinterval(0.0, 0.0);
  return SPAinterval(c->curve->FirstParameter(), c->curve->LastParameter());
}

SPAinterval bs3_curve_range(bs3_curve c) {
  if (!Usable(c)) return SPAinterval(0.0, 0.0);
  return SPAinterval(c->curve->FirstParameter(), c->curve->LastParameter());
}

SPAposition bs3_curve_eval(bs3_curve c, double t) {
  // The parameter is passed on without clamping; keeping it inside the curve's range is up to the
  // caller.
  if (!Usable(c)) sys_error(BAD_GEOMETRY);
  return ToPos(c->curve->Value(t));
}

SPApar_pos bs2_curve_eval(bs2_curve c, double t) {
  if (!Usable(c)) sys_error(BAD_GEOMETRY);
  const gp_Pnt2d p = c->curve->Value(t);
  return SPApar_pos(p.X(), p.Y());
}

SPAposition bs3_surface_eval(bs3_surface s, const SPApar_pos& uv) {
  if (!Usable(s)) sys_error(BAD_GEOMETRY);
  return ToPos(s->surface->Value(uv.u, uv.v));
}

SPAvector bs2_curve_deriv(bs2_curve c, double t) {
  if (!Usable(c)) sys_error(BAD_GEOMETRY);
  // The derivative is not normalised and depends on the parametrisation: stretching a curve from 0
  // to 1 onto 0 to 2 halves it. The third component is 0 because the vector lives in the parameter
  // plane.
  const gp_Vec2d d = c->curve->DN(t, 1);
  return SPAvector(d.X(), d.Y(), 0.0);
}

SPAvector bs3_surface_deriv_u(bs3_surface s, const SPApar_pos& uv) {
  if (!Usable(s)) sys_error(BAD_GEOMETRY);
  const gp_Vec d = s->surface->DN(uv.u, uv.v, 1, 0);
  return SPAvector(d.X(), d.Y(), d.Z());
}

int bs3_curve_num_ctlpts(bs3_curve c) { return Usable(c) ? c->curve->NbPoles() : 0; }
int bs3_surface_ncu(bs3_surface s) { return Usable(s) ? s->surface->NbUPoles() : 0; }
int bs3_surface_ncv(bs3_surface s) { return Usable(s) ? s->surface->NbVPoles() : 0; }

void bs3_surface_range(bs3_surface s, SPAinterval& u, SPAinterval& v) {
  // Both outputs are set before the test, so they are defined even for an unusable surface.
  u = v = SPAinterval(0.0, 0.0);
  if (!Usable(s)) return;
  double u0, u1, v0, v1;
  s->surface->Bounds(u0, u1, v0, v1);
  u = SPAinterval(u0, u1);
  v = SPAinterval(v0, v1);
}

namespace {

// The knots moved affinely onto [start, end]; false for an empty range.
bool Reparametrised(TColStd_Array1OfReal& knots, double start, double end) {
  if (!(end > start) || knots.Length() < 2) return false;
  // Spacing is kept in proportion: knots 0, 1, 4 moved onto 10 to 12 become 10, 10.5, 12.
  BSplCLib::Reparametrize(start, end, knots);
  return true;
}

}  // namespace

bool bs3_curve_reparam(bs3_curve c, double start, double end) {
  if (!Usable(c)) return false;
  // This is a copy of the distinct knots, so a refused range leaves the curve untouched. Poles and
  // multiplicities do not change, and so neither does the shape; but parameters noted earlier no
  // longer name the same points.
  TColStd_Array1OfReal k = c->curve->Knots();
  if (!Reparametrised(k, start, end)) return false;
  c->curve->SetKnots(k);
  return true;
}

bool bs2_curve_reparam(bs2_curve c, double start, double end) {
  if (!Usable(c)) return false;
  TColStd_Array1OfReal k = c->curve->Knots();
  if (!Reparametrised(k, start, end)) return false;
  c->curve->SetKnots(k);
  return true;
}

bool bs3_surface_reparam_u(bs3_surface s, double start, double end) {
  if (!Usable(s)) return false;
  // Only the u knots are rescaled. Parameter-space curves made for this surface are not adjusted,
  // so their u values still refer to the old range.
  TColStd_Array1OfReal k = s->surface->UKnots();
  if (!Reparametrised(k, start, end)) return false;
  s->surface->SetUKnots(k);
  return true;
}

bool bs3_surface_reparam_v(bs3_surface s, double start, double end) {
  if (!Usable(s)) return false;
  TColStd_Array1OfReal k = s->surface->VKnots();
  if (!Reparametrised(k, start, end)) return false;
  s->surface->SetVKnots(k);
  return true;
}

SPAinterval param_range(const PCURVE* p) {
  return p != nullptr ? bs2_curve_range(p->def()) : SPAinterval(0.0, 0.0);
}

// Lifts a parameter-space curve into space by sampling it evenly, mapping each sample through the
// surface and interpolating. The result meets the surface curve at the samples with the same
// parameter, and only approximates it in between, so more points bring it closer.
bs3_curve par_int_interp(bs2_curve curve, bs3_surface surface, int points, double tol) {
  if (!Usable(curve) || !Usable(surface) || points < 2) sys_error(BAD_GEOMETRY);
  const double t0 = curve->curve->FirstParameter(), t1 = curve->curve->LastParameter();
  if (!(t1 > t0)) sys_error(BAD_GEOMETRY);
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, points);
  Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, points);
  for (int i = 0; i < points; ++i) {
    // Five points over 0 to 1 fall at 0, 0.25, 0.5, 0.75 and 1. The last one takes t1 itself, so
    // rounding cannot move the end of the range.
    const double t = i + 1 == points ? t1 : t0 + (t1 - t0) * i / (points - 1);
    const gp_Pnt2d uv = curve->curve->Value(t);
    pts->SetValue(i + 1, surface->surface->Value(uv.X(), uv.Y()));
    params->SetValue(i + 1, t);
  }
  try {
    // The flag asks for a curve that is not periodic. Neighbouring points no further apart than
    // tol make Open CASCADE throw, which ends as BAD_GEOMETRY; this happens where the curve runs
    // along a collapsed side of the surface.
    GeomAPI_Interpolate interp(pts, params, false, tol);
    interp.Perform();
    if (!interp.IsDone()) sys_error(BAD_GEOMETRY);
    return bs3_curve_of(interp.Curve());
  } catch (const Standard_Failure&) {
    sys_error(BAD_GEOMETRY);
  }
}

outcome closest_point(bs3_curve curve, const SPAposition& point, SPAposition& foot, double& param) {
  if (!Usable(curve)) return outcome(BAD_GEOMETRY);
  try {
    GeomAPI_ProjectPointOnCurve proj(ToPnt(point), curve->curve);
    if (proj.NbPoints() == 0) {
      // No perpendicular foot: the nearer end.
      const double a = curve->curve->FirstParameter(), b = curve->curve->LastParameter();
      // For a segment from (0, 0, 0) to (10, 0, 0) and the point (12, 1, 0) the far end is taken.
      // Equal distances give the start.
      const bool first = curve->curve->Value(a).Distance(ToPnt(point)) <=
                         curve->curve->Value(b).Distance(ToPnt(point));
      param = first ? a : b;
      foot = ToPos(curve->curve->Value(param));
      return outcome();
    }
    param = proj.LowerDistanceParameter();
    foot = ToPos(proj.NearestPoint());
  } catch (const Standard_Failure&) {
    return outcome(BAD_GEOMETRY);
  }
  return outcome();
}

outcome point_perp(bs3_surface surface, const SPAposition& point, SPAposition& foot,
                   SPAunit_vector& normal, SPApar_pos& uv) {
  if (!Usable(surface)) return outcome(BAD_GEOMETRY);
  try {
    GeomAPI_ProjectPointOnSurf proj(ToPnt(point), surface->surface);
    // Unlike the curve version there is no fallback to the border: a point without a perpendicular
    // foot is an error.
    if (proj.NbPoints() == 0) return outcome(BAD_GEOMETRY);
    double u = 0, v = 0;
    proj.LowerDistanceParameters(u, v);
    uv = SPApar_pos(u, v);
    foot = ToPos(proj.NearestPoint());
    GeomLProp_SLProps props(surface->surface, u, v, 1, 1e-12);
    // The normal is undefined where the first derivatives vanish or are parallel. The foot and uv
    // are already written by then, so the outcome must be checked before using them. The direction
    // follows the surface's own u and v, as no face sense is known here.
    if (!props.IsNormalDefined()) return outcome(BAD_GEOMETRY);
    const gp_Dir n = props.Normal();
    normal = SPAunit_vector(n.X(), n.Y(), n.Z());
  } catch (const Standard_Failure&) {
    return outcome(BAD_GEOMETRY);
  }
  return outcome();
}

Handle(Geom_Curve) occt_curve_of(const CURVE* curve) {
  if (const auto* ic = dynamic_cast<const INTCURVE*>(curve)) {
    if (!Usable(ic->def())) sys_error(BAD_GEOMETRY);
    // The handle is shared, not copied, so a change made through it also changes the entity's
    // curve.
    return ic->def()->curve;
  }
  if (const auto* s = dynamic_cast<const STRAIGHT*>(curve)) {
    const SPAvector& d = s->direction();
    // A zero vector must be caught here because gp_Dir cannot normalise it. The resulting line is
    // measured in length from the root, whatever the length of the entity's direction.
    if (d % d <= 0.0) sys_error(BAD_GEOMETRY);
    return new Geom_Line(ToPnt(s->root_point()), gp_Dir(d.x(), d.y(), d.z()));
  }
  if (const auto* e = dynamic_cast<const ELLIPSE*>(curve)) {
    const SPAvector& major = e->major_axis();
    const SPAvector& n = e->normal();
    const double a = std::sqrt(major % major), ratio = e->radius_ratio();
    // The entity's parameter is the angle from the major axis; Open CASCADE
    // needs the major axis to be the longer one.
    if (!(a > 0.0) || !(ratio > 0.0) || ratio > 1.0) sys_error(BAD_GEOMETRY);
    // The x direction is the major axis, so angle 0 lies at its tip. A major axis of length 3 with
    // ratio 0.5 gives radii 3 and 1.5.
    const gp_Ax2 axes(ToPnt(e->centre()), gp_Dir(n.x(), n.y(), n.z()),
                      gp_Dir(major.x(), major.y(), major.z()));
    if (ratio == 1.0) return new Geom_Circle(axes, a);
    return new Geom_Ellipse(axes, a, a * ratio);
  }
  // Reached for a null curve as well as for other kinds, since a dynamic_cast of null yields null.
  sys_error(BAD_GEOMETRY);
  return nullptr;
}

outcome closest_point(const CURVE* curve, const SPAposition& point, SPAposition& foot) {
  if (curve == nullptr) return outcome(NULL_ENTITY);
  if (const auto* ic = dynamic_cast<const INTCURVE*>(curve)) {
    double t = 0.0;
    return closest_point(ic->def(), point, foot, t);
  }
  if (const auto* s = dynamic_cast<const STRAIGHT*>(curve)) {
    const SPAvector& d = s->direction();
    if (d % d <= 0.0) return outcome(BAD_GEOMETRY);
    // Dividing by d % d makes the formula hold for directions of any length: root (0, 0, 0), d (2,
    // 0, 0) and point (6, 5, 0) give 12 / 4 = 3 and the foot (6, 0, 0). The line counts as
    // unbounded.
    foot = s->root_point() + ((point - s->root_point()) % d / (d % d)) * d;
    return outcome();
  }
  try {
    const Handle(Geom_Curve) c = occt_curve_of(curve);
    GeomAPI_ProjectPointOnCurve proj(ToPnt(point), c);
    if (proj.NbPoints() == 0) return outcome(BAD_GEOMETRY);
    foot = ToPos(proj.NearestPoint());
  } catch (const modeller_error& e) {
    return outcome(e.number);
  } catch (const Standard_Failure&) {
    return outcome(BAD_GEOMETRY);
  }
  return outcome();
}

SPAposition proj_pt_to_plane(const SPAposition& point, const SPAposition& root,
                             const SPAunit_vector& normal) {
  // This is the signed height above the plane, correct only for a unit normal: height 5 over the
  // xy plane takes (1, 2, 5) to (1, 2, 0).
  const double d = (point - root) % normal;
  return point - d * static_cast<const SPAvector&>(normal);
}

void bs3_curve_delete(bs3_curve& c) {
  // Only the wrapper is destroyed outright. The geometry is reference counted and lives on while
  // another handle, such as one from occt_curve_of, holds it. Clearing the caller's pointer makes
  // a second call do nothing.
  delete c;
  c = nullptr;
}
void bs2_curve_delete(bs2_curve& c) {
  delete c;
  c = nullptr;
}
void bs3_surface_delete(bs3_surface& s) {
  delete s;
  s = nullptr;
}
