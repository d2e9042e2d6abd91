/*
 * Builds edges, curves and surfaces from plain numbers, hands B-splines back as arrays, edits
 * lines and ellipses in place on an edge, and judges which way a face's loops run. B-spline input
 * comes with a full knot vector, which SplitKnots turns into the distinct knots and multiplicities
 * that Open CASCADE takes; FlatKnots undoes this on the way out. The B-spline functions signal bad
 * input with null or false and the api functions with an outcome, while make_edge and the
 * bounded_arc made from an edge raise through sys_error. LoopArea serves both api_check_face_loops
 * and api_loop_type, and it reads the parameter-space curves over the parameter range of their
 * edges.
 */
#include "platform/modeller/construct.h"

#include <algorithm>

#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <vector>

#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"

namespace {

// Distinct knots and their multiplicities of a full knot vector; false when
// it decreases or does not add up to num + degree + 1.
bool SplitKnots(const double* knots, int count, int num, int degree, double tol,
                std::vector<double>& values, std::vector<int>& mults) {
  // With 4 points of degree 3 the count must be 8: the knots 0 0 0 0 1 1 1 1 give the values 0, 1
  // and the multiplicities 4, 4. Both vectors must come in empty, since results are appended.
  if (knots == nullptr || count != num + degree + 1) return false;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(knots[i])) return false;
    if (!values.empty() && knots[i] < values.back() - tol) return false;
    // Each knot is compared with the first knot of the current run, not with its neighbour, so a
    // chain of tiny steps cannot drift into one long run. A knot that falls back by no more than
    // tol also joins the run.
    if (!values.empty() && knots[i] - values.back() <= tol) {
      ++mults.back();
    } else {
      values.push_back(knots[i]);
      mults.push_back(1);
    }
  }
  // A single distinct value would leave the curve no parameter range.
  return values.size() >= 2;
}

template <class T>
void Fill(const std::vector<T>& in, NCollection_Array1<T>& out) {
  // Shifts from vector positions counted from 0 to array positions counted from 1; the target must
  // start at 1 and hold at least as many items.
  for (size_t i = 0; i < in.size(); ++i) out.SetValue(static_cast<int>(i) + 1, in[i]);
}

}  // namespace

bs3_surface bs3_surface_from_ctrlpts(int degree_u, bool rational_u, int form_u, int num_u,
                                     int degree_v, bool rational_v, int form_v, int num_v,
                                     const SPAposition* ctrlpts, const double* weights,
                                     double /*point_tol*/, int num_knots_u, const double* knots_u,
                                     int num_knots_v, const double* knots_v, double knot_tol) {
  // One rational direction makes the whole net rational, and weights are then required for every
  // point. Otherwise the weights argument is ignored and may be null.
  const bool rational = rational_u || rational_v;
  if (form_u == BS_PERIODIC || form_v == BS_PERIODIC || ctrlpts == nullptr ||
      (rational && weights == nullptr))
    return nullptr;
  if (degree_u < 1 || degree_v < 1 || num_u <= degree_u || num_v <= degree_v ||
      degree_u > Geom_BSplineSurface::MaxDegree() || degree_v > Geom_BSplineSurface::MaxDegree())
    return nullptr;
  std::vector<double> uk, vk;
  std::vector<int> um, vm;
  if (!SplitKnots(knots_u, num_knots_u, num_u, degree_u, knot_tol, uk, um) ||
      !SplitKnots(knots_v, num_knots_v, num_v, degree_v, knot_tol, vk, vm))
    return nullptr;
  TColgp_Array2OfPnt poles(1, num_u, 1, num_v);
  TColStd_Array2OfReal w(1, num_u, 1, num_v);
  for (int i = 0; i < num_u; ++i)
    for (int j = 0; j < num_v; ++j) {
      // Points and weights lie with v running fastest: with num_v = 4, the point at i = 2, j = 1
      // is item 9. bs3_surface_to_array writes the same order.
      const SPAposition& p = ctrlpts[static_cast<size_t>(i) * num_v + j];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p.x(), p.y(), p.z()));
      const double wt = rational ? weights[static_cast<size_t>(i) * num_v + j] : 1.0;
      // Written as a negated comparison so that a NaN weight is refused along with zero and
      // negative ones.
      if (!(wt > 0.0) || !std::isfinite(wt)) return nullptr;
      w.SetValue(i + 1, j + 1, wt);
    }
  TColStd_Array1OfReal ukn(1, static_cast<int>(uk.size())), vkn(1, static_cast<int>(vk.size()));
  TColStd_Array1OfInteger umu(1, static_cast<int>(um.size())), vmu(1, static_cast<int>(vm.size()));
  Fill(uk, ukn);
  Fill(vk, vkn);
  Fill(um, umu);
  Fill(vm, vmu);
  try {
    Handle(Geom_BSplineSurface) s =
        rational ? new Geom_BSplineSurface(poles, w, ukn, vkn, umu, vmu, degree_u, degree_v)
                 : new Geom_BSplineSurface(poles, ukn, vkn, umu, vmu, degree_u, degree_v);
    // Open CASCADE makes its own checks in the constructor, for example on multiplicities too high
    // for the degree, which SplitKnots does not look at. Its exceptions end here as null.
    return bs3_surface_of(s);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

namespace {
template <class Knots, class Mults>
void FlatKnots(const Knots& k, const Mults& m, std::vector<double>& out) {
  // Repeats each knot by its multiplicity: the knots 0, 1 with multiplicities 4, 4 become eight
  // values. The two arrays must share their index bounds.
  out.clear();
  for (int i = k.Lower(); i <= k.Upper(); ++i)
    for (int j = 0; j < m(i); ++j) out.push_back(k(i));
}
}  // namespace

bool bs3_curve_to_array(bs3_curve c, int& degree, bool& rational, std::vector<SPAposition>& ctrlpts,
                        std::vector<double>& weights, std::vector<double>& knots) {
  // On failure the outputs keep their old contents; on success the vectors are cleared before
  // filling.
  if (c == nullptr || c->curve.IsNull()) return false;
  const Handle(Geom_BSplineCurve)& g = c->curve;
  degree = g->Degree();
  rational = g->IsRational();
  ctrlpts.clear();
  weights.clear();
  for (int i = 1; i <= g->NbPoles(); ++i) {
    const gp_Pnt p = g->Pole(i);
    ctrlpts.emplace_back(p.X(), p.Y(), p.Z());
    // Weights are written for non-rational curves too, as 1.0 each, so weights and ctrlpts have
    // the same length.
    weights.push_back(g->Weight(i));
  }
  FlatKnots(g->Knots(), g->Multiplicities(), knots);
  return true;
}

bool bs3_surface_to_array(bs3_surface s, int& degree_u, int& degree_v, bool& rational, int& num_u,
                          int& num_v, std::vector<SPAposition>& ctrlpts,
                          std::vector<double>& weights, std::vector<double>& knots_u,
                          std::vector<double>& knots_v) {
  if (s == nullptr || s->surface.IsNull()) return false;
  const Handle(Geom_BSplineSurface)& g = s->surface;
  degree_u = g->UDegree();
  degree_v = g->VDegree();
  rational = g->IsURational() || g->IsVRational();
  num_u = g->NbUPoles();
  num_v = g->NbVPoles();
  ctrlpts.clear();
  weights.clear();
  // Keeps u outside and v inside, so the arrays can go straight back into
  // bs3_surface_from_ctrlpts.
  for (int i = 1; i <= num_u; ++i)
    for (int j = 1; j <= num_v; ++j) {
      const gp_Pnt p = g->Pole(i, j);
      ctrlpts.emplace_back(p.X(), p.Y(), p.Z());
      weights.push_back(g->Weight(i, j));
    }
  FlatKnots(g->UKnots(), g->UMultiplicities(), knots_u);
  FlatKnots(g->VKnots(), g->VMultiplicities(), knots_v);
  return true;
}

outcome api_mk_ed_int_ctrlpts(int degree, bool rational, bool closed, bool periodic, int num_pts,
                              const SPAposition* ctrlpts, const double* weights,
                              double /*point_tol*/, int num_knots, const double* knots,
                              double knot_tol, EDGE*& edge) {
  // Cleared before any test, so the caller sees null after every failure.
  edge = nullptr;
  if (closed || periodic || ctrlpts == nullptr || (rational && weights == nullptr) || degree < 1 ||
      num_pts <= degree || degree > Geom_BSplineCurve::MaxDegree())
    return outcome(BAD_GEOMETRY);
  std::vector<double> values;
  std::vector<int> mults;
  if (!SplitKnots(knots, num_knots, num_pts, degree, knot_tol, values, mults))
    return outcome(BAD_GEOMETRY);
  TColgp_Array1OfPnt poles(1, num_pts);
  TColStd_Array1OfReal w(1, num_pts);
  for (int i = 0; i < num_pts; ++i) {
    poles.SetValue(i + 1, gp_Pnt(ctrlpts[i].x(), ctrlpts[i].y(), ctrlpts[i].z()));
    const double wt = rational ? weights[i] : 1.0;
    if (!(wt > 0.0) || !std::isfinite(wt)) return outcome(BAD_GEOMETRY);
    w.SetValue(i + 1, wt);
  }
  TColStd_Array1OfReal k(1, static_cast<int>(values.size()));
  TColStd_Array1OfInteger m(1, static_cast<int>(mults.size()));
  Fill(values, k);
  Fill(mults, m);
  try {
    Handle(Geom_BSplineCurve) c = rational ? new Geom_BSplineCurve(poles, w, k, m, degree)
                                           : new Geom_BSplineCurve(poles, k, m, degree);
    auto* curve = new INTCURVE(bs3_curve_of(c));
    // The vertices come from evaluating the curve, not from the first and last control points,
    // because a curve whose end knots are not fully repeated does not reach those points.
    const gp_Pnt a = c->Value(c->FirstParameter()), b = c->Value(c->LastParameter());
    edge = new EDGE(new VERTEX(new APOINT(SPAposition(a.X(), a.Y(), a.Z()))),
                    new VERTEX(new APOINT(SPAposition(b.X(), b.Y(), b.Z()))), curve, false,
                    c->FirstParameter(), c->LastParameter());
  } catch (const Standard_Failure&) {
    return outcome(BAD_GEOMETRY);
  }
  return outcome();
}

// ---------------------------------------------------------------- straight edges

outcome api_mk_ed_line(const SPAposition& start, const SPAposition& end, EDGE*& edge) {
  edge = nullptr;
  const SPAvector d = end - start;
  const double length = std::sqrt(d % d);
  // Refuses ends that coincide within SPAresabs, which give no direction, and the negated form
  // also catches a NaN length.
  if (!(length > SPAresabs)) return outcome(BAD_GEOMETRY);
  auto* curve = new STRAIGHT(start, normalise(d));
  // With a unit direction the parameter is the distance from the start. From (0,0,0) to (3,4,0)
  // the direction is (0.6,0.8,0) and the range is 0 to 5.
  edge = new EDGE(new VERTEX(new APOINT(start)), new VERTEX(new APOINT(end)), curve, false, 0.0,
                  length);
  return outcome();
}

outcome api_modify_line(EDGE* edge, const SPAposition& start, const SPAposition& end) {
  if (edge == nullptr) return outcome(NULL_ENTITY);
  auto* curve = dynamic_cast<STRAIGHT*>(edge->geometry());
  if (curve == nullptr) return outcome(WRONG_TYPE);
  const SPAvector d = end - start;
  const double length = std::sqrt(d % d);
  // This is the last test; nothing has been changed before it, so a failed call leaves the edge as
  // it was.
  if (!(length > SPAresabs)) return outcome(BAD_GEOMETRY);
  curve->set_root_point(start);
  curve->set_direction(d);
  curve->unlimit();
  const bool reversed = edge->sense();
  // a is the vertex at the low end of the curve and b the one at the high end, which on a reversed
  // edge are its end and its start.
  VERTEX* a = reversed ? edge->end() : edge->start();
  VERTEX* b = reversed ? edge->start() : edge->end();
  if (a == nullptr) {
    a = new VERTEX(new APOINT(start));
    reversed ? edge->set_end(a) : edge->set_start(a);
  }
  if (b == nullptr) {
    b = new VERTEX(new APOINT(end));
    reversed ? edge->set_start(b) : edge->set_end(b);
  }
  if (a->geometry() == nullptr) a->set_geometry(new APOINT());
  if (b->geometry() == nullptr) b->set_geometry(new APOINT());
  // The points are moved in place, so other edges that share these vertices see them move as well.
  a->geometry()->set_coords(start);
  b->geometry()->set_coords(end);
  // The edge comes out running forward along its line. If it was reversed, its two vertices trade
  // places, so a still sits at parameter 0 and b at length.
  edge->set_sense(false);
  if (reversed) {
    edge->set_start(a);
    edge->set_end(b);
  }
  edge->set_param_range(0.0, length);
  return outcome();
}

// ---------------------------------------------------------------- arcs

bounded_arc::bounded_arc(const SPAposition& centre, const SPAunit_vector& normal,
                         const SPAvector& major, double start_angle, double end_angle,
                         double radius_ratio)
    : centre_(centre),
      normal_(normal),
      major_(major),
      start_(start_angle),
      end_(end_angle),
      ratio_(radius_ratio) {}

bounded_arc::bounded_arc(const EDGE* edge) {
  const auto* e = edge != nullptr ? dynamic_cast<const ELLIPSE*>(edge->geometry()) : nullptr;
  // Covers a null edge as well as a curve of another kind. The lines below dereference e and so
  // rely on sys_error not returning.
  if (e == nullptr) sys_error(WRONG_TYPE);
  centre_ = e->centre();
  normal_ = normalise(e->normal());
  major_ = e->major_axis();
  ratio_ = e->radius_ratio();
  start_ = edge->start_param();
  end_ = edge->end_param();
}

namespace {
SPAposition ArcPoint(const SPAposition& centre, const SPAunit_vector& normal,
                     const SPAvector& major, double ratio, double t) {
  // The minor axis is the cross product of normal and major, scaled by the ratio, so major must
  // already lie across the normal. With normal (0,0,1), major (2,0,0) and ratio 0.5 it is (0,1,0),
  // and t = pi/2 gives the centre plus (0,1,0).
  const SPAvector minor = ratio * (normal * major);
  return centre + std::cos(t) * major + std::sin(t) * minor;
}
}  // namespace

SPAposition bounded_arc::start_point() const {
  return ArcPoint(centre_, normal_, major_, ratio_, start_);
}
SPAposition bounded_arc::end_point() const {
  return ArcPoint(centre_, normal_, major_, ratio_, end_);
}

EDGE* make_edge(const bounded_arc& arc) {
  const SPAvector& n = arc.normal();
  const SPAvector& m = arc.major_axis();
  const double span = arc.subtended_angle();
  const double full = 2.0 * M_PI;
  // A unit normal has a squared length of 1, so the 0.5 limit turns away zero or unset normals
  // without minding rounding. The span must exceed SPAresnor and may pass a full turn by no more
  // than SPAresnor.
  if (!((n % n) > 0.5) || !(std::sqrt(m % m) > SPAresabs) || !(arc.radius_ratio() > 0.0) ||
      arc.radius_ratio() > 1.0 || !std::isfinite(arc.start_angle()) || !(span > SPAresnor) ||
      span > full + SPAresnor)
    sys_error(BAD_GEOMETRY);
  // The major axis is kept across the normal.
  const SPAvector major = m - (m % n) * n;
  // An axis parallel to the normal passes the first length test but shrinks to nothing here, so
  // the length is tested again.
  if (!(std::sqrt(major % major) > SPAresabs)) sys_error(BAD_GEOMETRY);
  auto* curve = new ELLIPSE(arc.centre(), arc.normal(), major, arc.radius_ratio());
  auto* a = new VERTEX(new APOINT(curve->eval_position(arc.start_angle())));
  // A full turn uses one vertex for both ends, which closes the edge through its topology and not
  // merely by equal coordinates.
  VERTEX* b = std::fabs(span - full) <= SPAresnor
                  ? a
                  : new VERTEX(new APOINT(curve->eval_position(arc.end_angle())));
  return new EDGE(a, b, curve, false, arc.start_angle(), arc.end_angle());
}

// ---------------------------------------------------------------- B-splines

bs2_curve bs2_curve_from_ctrlpts(int degree, bool rational, bool closed, bool periodic, int num_pts,
                                 const SPAposition* ctrlpts, const double* weights,
                                 double point_tol, int num_knots, const double* knots,
                                 double knot_tol) {
  if (periodic || ctrlpts == nullptr || (rational && weights == nullptr) || degree < 1 ||
      num_pts <= degree || degree > Geom2d_BSplineCurve::MaxDegree())
    return nullptr;
  // The closed flag serves only as a test that the first and last control points meet within
  // point_tol; the curve is built the same way with or without it.
  if (closed && !same_point(ctrlpts[0], ctrlpts[num_pts - 1], point_tol)) return nullptr;
  std::vector<double> values;
  std::vector<int> mults;
  if (!SplitKnots(knots, num_knots, num_pts, degree, knot_tol, values, mults)) return nullptr;
  TColgp_Array1OfPnt2d poles(1, num_pts);
  TColStd_Array1OfReal w(1, num_pts);
  for (int i = 0; i < num_pts; ++i) {
    // Only x and y are read, as u and v; z is ignored.
    if (!std::isfinite(ctrlpts[i].x()) || !std::isfinite(ctrlpts[i].y())) return nullptr;
    poles.SetValue(i + 1, gp_Pnt2d(ctrlpts[i].x(), ctrlpts[i].y()));
    const double wt = rational ? weights[i] : 1.0;
    if (!(wt > 0.0) || !std::isfinite(wt)) return nullptr;
    w.SetValue(i + 1, wt);
  }
  TColStd_Array1OfReal k(1, static_cast<int>(values.size()));
  TColStd_Array1OfInteger m(1, static_cast<int>(mults.size()));
  Fill(values, k);
  Fill(mults, m);
  try {
    Handle(Geom2d_BSplineCurve) c = rational ? new Geom2d_BSplineCurve(poles, w, k, m, degree)
                                             : new Geom2d_BSplineCurve(poles, k, m, degree);
    return bs2_curve_of(c);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

bool bs2_curve_to_array(bs2_curve c, bool reverse, int& degree, bool& rational,
                        std::vector<SPApar_pos>& ctrlpts, std::vector<double>& weights,
                        std::vector<double>& knots) {
  if (c == nullptr || c->curve.IsNull()) return false;
  Handle(Geom2d_BSplineCurve) g = c->curve;
  // Reversed gives a new curve, so the caller's stays unchanged. It keeps the parameter range: the
  // knots 0, 1, 3 become 0, 2, 3, whereas bs2_curve_negate would give -3, -1, 0.
  if (reverse) g = Handle(Geom2d_BSplineCurve)::DownCast(g->Reversed());
  degree = g->Degree();
  rational = g->IsRational();
  ctrlpts.clear();
  weights.clear();
  for (int i = 1; i <= g->NbPoles(); ++i) {
    const gp_Pnt2d p = g->Pole(i);
    ctrlpts.emplace_back(p.X(), p.Y());
    weights.push_back(g->Weight(i));
  }
  FlatKnots(g->Knots(), g->Multiplicities(), knots);
  return true;
}

// The result is a new curve in each case, and null for a null curve or a kind not handled below.
bs3_curve bs3_curve_make_cur(const CURVE* curve, const SPAinterval& range, double /*tol*/) {
  if (const auto* ic = dynamic_cast<const INTCURVE*>(curve)) {
    if (ic->def() == nullptr || ic->def()->curve.IsNull()) return nullptr;
    // Segment changes the curve it is called on, so the work is done on a copy and the entity
    // keeps its full curve.
    Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(ic->def()->curve->Copy());
    // Cut down to a range that lies inside the curve's own.
    const double lo = std::max(range.start_pt(), c->FirstParameter());
    // A curve over 0 to 10 asked for 2 to 20 is cut to 2 to 10. When the range covers the whole
    // curve, the copy goes back uncut.
    const double hi = std::min(range.end_pt(), c->LastParameter());
    if (hi > lo && (lo > c->FirstParameter() || hi < c->LastParameter())) {
      try {
        c->Segment(lo, hi);
      } catch (const Standard_Failure&) {
        return nullptr;
      }
    }
    return bs3_curve_of(c);
  }
  if (const auto* el = dynamic_cast<const ELLIPSE*>(curve)) {
    if (!range.finite_below() || !range.finite_above() || !(range.end_pt() > range.start_pt()))
      return nullptr;
    try {
      Handle(Geom_Curve) c = occt_curve_of(el);
      // The ends of the parameter range correspond to the given angles, but a rational B-spline
      // cannot follow an arc at constant angular speed, so parameters in between need not equal
      // the ellipse's angles.
      return bs3_curve_of(GeomConvert::CurveToBSplineCurve(
          new Geom_TrimmedCurve(c, range.start_pt(), range.end_pt())));
    } catch (const modeller_error&) {
      return nullptr;
    } catch (const Standard_Failure&) {
      return nullptr;
    }
  }
  const auto* st = dynamic_cast<const STRAIGHT*>(curve);
  if (st == nullptr || !range.finite_below() || !range.finite_above() ||
      !(range.end_pt() > range.start_pt()))
    return nullptr;
  TColgp_Array1OfPnt poles(1, 2);
  const SPAposition a = st->eval_position(range.start_pt()), b = st->eval_position(range.end_pt());
  poles.SetValue(1, gp_Pnt(a.x(), a.y(), a.z()));
  poles.SetValue(2, gp_Pnt(b.x(), b.y(), b.z()));
  TColStd_Array1OfReal k(1, 2);
  // Using the range ends as knots keeps the line's own parameters. For the range 2 to 5, parameter
  // 3 lies a third of the way between the poles, which is the line's point at 3.
  k.SetValue(1, range.start_pt());
  k.SetValue(2, range.end_pt());
  TColStd_Array1OfInteger m(1, 2);
  // Multiplicity 2 at degree 1 makes the curve start and end exactly on its poles.
  m.SetValue(1, 2);
  m.SetValue(2, 2);
  return bs3_curve_of(new Geom_BSplineCurve(poles, k, m, 1));
}

// ---------------------------------------------------------------- faces

namespace {

// Twice the signed area of the loop in parameter space (positive:
// counter-clockwise), sampled along each coedge in its own direction; false
// when the loop does not close or a coedge lacks its curve.
bool LoopArea(const LOOP* loop, double& area) {
  area = 0.0;
  const COEDGE* start = loop->start();
  if (start == nullptr) return false;
  std::vector<gp_Pnt2d> pts;
  const COEDGE* c = start;
  int guard = 0;
  do {
    // The counter ends the walk when the next links run into a circle that does not contain the
    // first coedge, which the test against start would never notice.
    if (c == nullptr || c->edge() == nullptr || c->geometry() == nullptr ||
        c->geometry()->def() == nullptr || ++guard > 100000)
      return false;
    const Handle(Geom2d_BSplineCurve)& g = c->geometry()->def()->curve;
    const SPAinterval r = c->edge()->param_range();
    // Edge and coedge can each be reversed; two reversals cancel out, so the coedge runs against
    // the curve only when the two senses differ.
    const bool backwards = c->edge()->sense() != c->sense();
    const int n = 16;
    // Sixteen points are taken per coedge and its end is left out, because the next coedge
    // supplies that point as its start.
    for (int i = 0; i < n; ++i) {
      const double s = static_cast<double>(i) / n;
      const double t = backwards ? r.end_pt() + s * (r.start_pt() - r.end_pt())
                                 : r.start_pt() + s * (r.end_pt() - r.start_pt());
      pts.push_back(g->Value(t));
    }
    c = c->next();
  } while (c != start);
  // Sums the cross products of neighbouring points, with the last point joined to the first. The
  // unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, twice its area.
  for (size_t i = 0; i < pts.size(); ++i) {
    const gp_Pnt2d& p = pts[i];
    const gp_Pnt2d& q = pts[(i + 1) % pts.size()];
    area += p.X() * q.Y() - q.X() * p.Y();
  }
  return true;
}

}  // namespace

outcome api_check_face_loops(const FACE* face) {
  if (face == nullptr || face->loop() == nullptr) return outcome(NULL_ENTITY);
  std::vector<double> areas;
  for (const LOOP* l = face->loop(); l != nullptr; l = l->next()) {
    double a = 0.0;
    if (!LoopArea(l, a)) return outcome(FACE_LOOP_OPEN);
    // A reversed face is seen from the other side of its surface, where counter-clockwise in
    // parameter space looks clockwise, so the sign is turned.
    areas.push_back(face->sense() ? -a : a);
  }
  // A lone loop has to be the outer one, so only its direction matters; an area of exactly zero
  // passes.
  if (areas.size() == 1) return areas[0] < 0.0 ? outcome(FACE_LOOP_CLOCKWISE) : outcome();
  size_t outer = 0, ccw = 0;
  for (size_t i = 0; i < areas.size(); ++i) {
    // The loop with the largest area in size, whatever its sign, is taken as the outer one.
    if (std::fabs(areas[i]) > std::fabs(areas[outer])) outer = i;
    if (areas[i] > 0.0) ++ccw;
  }
  // The order of these tests decides the code. Areas 8, -1, -1 pass, as one loop is
  // counter-clockwise and it is the largest. Areas -8, 1, 1 report a clockwise outer loop, and 8,
  // 1, -1 fit no named case and end in API_FAILED.
  if (ccw == 0) return outcome(FACE_NO_OUTER_LOOP);
  if (ccw == areas.size()) return outcome(FACE_NO_INNER_LOOP);
  if (areas[outer] < 0.0 && ccw == areas.size() - 1) return outcome(FACE_OUTER_LOOP_CLOCKWISE);
  if (areas[outer] > 0.0 && ccw == 1) return outcome();
  return outcome(API_FAILED);
}

outcome api_get_ellipse_parameters(const EDGE* edge, SPAposition& centre, SPAunit_vector& normal,
                                   SPAvector& major_axis, double& radius_ratio, double& start_angle,
                                   double& end_angle) {
  const auto* e = edge != nullptr ? dynamic_cast<const ELLIPSE*>(edge->geometry()) : nullptr;
  // The outputs are written only after this test, so on failure the caller's values stay as they
  // were.
  if (e == nullptr) return outcome(edge == nullptr ? NULL_ENTITY : WRONG_TYPE);
  centre = e->centre();
  normal = normalise(e->normal());
  major_axis = e->major_axis();
  radius_ratio = e->radius_ratio();
  start_angle = edge->start_param();
  end_angle = edge->end_param();
  return outcome();
}

outcome api_modify_ellipse(EDGE* edge, const SPAposition& centre, const SPAunit_vector& normal,
                           const SPAvector& major_axis, double radius_ratio, double start_angle,
                           double end_angle) {
  if (edge == nullptr) return outcome(NULL_ENTITY);
  if (dynamic_cast<const ELLIPSE*>(edge->geometry()) == nullptr) return outcome(WRONG_TYPE);
  const double span = end_angle - start_angle;
  // All tests come before the first change, so a refused call leaves the edge and its vertices
  // untouched.
  if (normal.len() < SPAresnor || major_axis.len() < SPAresabs || !(radius_ratio > 0.0) ||
      radius_ratio > 1.0 || !(span > 0.0) || span > 2.0 * M_PI + SPAresnor)
    return outcome(BAD_GEOMETRY);
  // The edge gets a new ELLIPSE in place of edits to the old one, so code still holding the former
  // curve pointer does not see the new shape.
  auto* curve = new ELLIPSE(centre, normal, major_axis, radius_ratio);
  edge->set_geometry(curve);
  edge->set_param_range(start_angle, end_angle);
  if (edge->start() != nullptr && edge->start()->geometry() != nullptr)
    edge->start()->geometry()->set_coords(curve->eval_position(start_angle));
  if (edge->end() != nullptr && edge->end()->geometry() != nullptr)
    edge->end()->geometry()->set_coords(curve->eval_position(end_angle));
  return outcome();
}

// ---------------------------------------------------------------- rational queries

bool bs3_curve_rational(bs3_curve c) {
  return c != nullptr && !c->curve.IsNull() && c->curve->IsRational();
}
bool bs2_curve_rational(bs2_curve c) {
  return c != nullptr && !c->curve.IsNull() && c->curve->IsRational();
}
bool bs3_surface_rational_u(bs3_surface s) {
  return s != nullptr && !s->surface.IsNull() && s->surface->IsURational();
}
bool bs3_surface_rational_v(bs3_surface s) {
  return s != nullptr && !s->surface.IsNull() && s->surface->IsVRational();
}
std::vector<double> bs3_curve_weights(bs3_curve c) {
  std::vector<double> w;
  // Non-rational curves give an empty list here, unlike bs3_curve_to_array, which fills in weights
  // of 1.0.
  if (!bs3_curve_rational(c)) return w;
  for (int i = 1; i <= c->curve->NbPoles(); ++i) w.push_back(c->curve->Weight(i));
  return w;
}
std::vector<double> bs2_curve_weights(bs2_curve c) {
  std::vector<double> w;
  if (!bs2_curve_rational(c)) return w;
  for (int i = 1; i <= c->curve->NbPoles(); ++i) w.push_back(c->curve->Weight(i));
  return w;
}
std::vector<double> bs3_surface_weights(bs3_surface s) {
  std::vector<double> w;
  // One rational direction is enough for the full list, in the order of bs3_surface_to_array with
  // v running fastest.
  if (!bs3_surface_rational_u(s) && !bs3_surface_rational_v(s)) return w;
  for (int i = 1; i <= s->surface->NbUPoles(); ++i)
    for (int j = 1; j <= s->surface->NbVPoles(); ++j) w.push_back(s->surface->Weight(i, j));
  return w;
}

// The result at t is the given curve at -t, so the same path is run backwards over the negated
// range.
bs2_curve bs2_curve_negate(bs2_curve c) {
  if (c == nullptr || c->curve.IsNull()) return nullptr;
  const Handle(Geom2d_BSplineCurve)& g = c->curve;
  const int np = g->NbPoles(), nk = g->NbKnots();
  TColgp_Array1OfPnt2d poles(1, np);
  TColStd_Array1OfReal w(1, np);
  for (int i = 1; i <= np; ++i) {
    poles.SetValue(i, g->Pole(np + 1 - i));
    w.SetValue(i, g->Weight(np + 1 - i));
  }
  TColStd_Array1OfReal k(1, nk);
  TColStd_Array1OfInteger m(1, nk);
  for (int i = 1; i <= nk; ++i) {
    // Negating alone would make the knots decrease, so they are also taken from the back: 0, 1, 3
    // becomes -3, -1, 0. Multiplicities, poles and weights are reversed in step to stay with their
    // knots.
    k.SetValue(i, -g->Knot(nk + 1 - i));
    m.SetValue(i, g->Multiplicity(nk + 1 - i));
  }
  try {
    Handle(Geom2d_BSplineCurve) r = g->IsRational()
                                        ? new Geom2d_BSplineCurve(poles, w, k, m, g->Degree())
                                        : new Geom2d_BSplineCurve(poles, k, m, g->Degree());
    return bs2_curve_of(r);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// Keeps the two pointers without copying; the unnamed arguments are ignored.
pcurve::pcurve(bs2_curve curve, double, bs3_surface surface, int, int, int, int, int, double)
    : curve_(curve), surface_(surface) {}

// The object owns its curve and releases it here, so the caller must not delete that curve as
// well. The surface is not released here.
pcurve::~pcurve() { bs2_curve_delete(curve_); }

PCURVE* pcurve::make_entity() const {
  if (curve_ == nullptr || curve_->curve.IsNull() || surface_ == nullptr) return nullptr;
  // The entity gets copies of both, so it does not depend on this object, whose destructor deletes
  // the original curve.
  return new PCURVE(bs2_curve_of(Handle(Geom2d_BSplineCurve)::DownCast(curve_->curve->Copy())),
                    bs3_surface_copy(surface_));
}

outcome api_loop_type(const LOOP* loop, int& type) {
  type = 0;
  if (loop == nullptr) return outcome(NULL_ENTITY);
  double area = 0.0;
  // A loop whose area cannot be taken is no error here: the outcome is good and type stays 0.
  if (!LoopArea(loop, area)) return outcome();
  // 1 stands for counter-clockwise and 2 for clockwise in parameter space. The sense of the face
  // is not applied, so for a reversed face this can disagree with the signs used in
  // api_check_face_loops.
  type = area > 0.0 ? 1 : area < 0.0 ? 2 : 0;
  return outcome();
}

void LOOP::reverse() {
  COEDGE* start = coedge_;
  if (start == nullptr) return;
  // The ring is collected before any link changes, since next links already swapped would lead the
  // walk back the way it came.
  std::vector<COEDGE*> ring;
  COEDGE* c = start;
  do {
    ring.push_back(c);
    c = c->next();
  } while (c != nullptr && c != start && ring.size() < 1000000);
  for (COEDGE* e : ring) {
    // The old successor is held while the links are swapped. A ring A, B, C becomes A, C, B, and
    // the loop still starts at the same coedge.
    COEDGE* n = e->next();
    e->set_next(e->previous());
    e->set_previous(n);
    // The sense has to turn with the links, so that each coedge ends where its new successor
    // starts. The parameter-space curves stay as they are; LoopArea reads them through the senses,
    // so its sign turns too.
    e->set_sense(!e->sense());
  }
}
