/*
 * Builds small free topology bottom up: points become vertices, vertices are joined by straight
 * edges, and each edge gets a coedge linked to the one before it. A closed chain also needs its
 * last and first coedges tied together by hand before it goes into a loop or wire. The makers that
 * can fail set their result to null first and test their input before allocating topology. The
 * curve helpers at the end leave their input alone and return new parameter-space curves.
 */
#include "platform/modeller/primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <Geom2d_BSplineCurve.hxx>

#include "platform/modeller/construct.h"
#include "platform/modeller/occt_geometry.h"

namespace {

double Distance(const SPAposition& a, const SPAposition& b) {
  const SPAvector d = b - a;
  return std::sqrt(d % d);
}

// A straight edge between the vertices (parameters 0 to its length).
EDGE* Straight(VERTEX* a, VERTEX* b) {
  // The two vertices must lie apart, since the direction comes from normalising their difference.
  // With a unit direction the parameter is the distance from the first vertex, so ends 5 apart
  // give the range 0 to 5.
  const SPAposition& p = a->geometry()->coords();
  const SPAposition& q = b->geometry()->coords();
  return new EDGE(a, b, new STRAIGHT(p, normalise(q - p)), false, 0.0, Distance(p, q));
}

}  // namespace

outcome api_create_point(const SPAposition& position, APOINT*& point) {
  point = new APOINT(position);
  return outcome();
}

outcome api_make_wire(BODY*, int count, const SPAposition points[], BODY*& body) {
  body = nullptr;
  if (count < 2) return outcome(NEGATIVE_COUNT);
  if (points == nullptr) return outcome(NULL_ENTITY);
  // The negated test also refuses a distance that is not a number. It runs over all neighbours
  // before anything is allocated, so a bad point leaves no half-built wire.
  for (int i = 1; i < count; ++i)
    if (!(Distance(points[i - 1], points[i]) > SPAresabs)) return outcome(BAD_GEOMETRY);
  // Points A, B, C, A give three vertices and three edges: the last entry of the list is the first
  // vertex again, so the edge from C ends on it.
  const bool closed = count > 2 && Distance(points[0], points[count - 1]) <= SPAresabs;
  std::vector<VERTEX*> vertices;
  for (int i = 0; i < count; ++i)
    vertices.push_back(closed && i == count - 1 ? vertices.front()
                                                : new VERTEX(new APOINT(points[i])));
  COEDGE* first = nullptr;
  COEDGE* last = nullptr;
  for (int i = 1; i < count; ++i) {
    // The old value of last is read as an argument before the assignment replaces it, so the new
    // coedge receives its predecessor, or null for the first.
    last = new COEDGE(Straight(vertices[i - 1], vertices[i]), false, last, nullptr);
    if (first == nullptr) first = last;
  }
  if (closed) {
    last->set_next(first);
    first->set_previous(last);
  }
  auto* wire = new WIRE(first, nullptr);
  body = new BODY();
  body->set_wire(wire);
  wire->set_owner(body);
  return outcome();
}

SPAunit_vector ortho_of(const SPAvector& v) {
  const double ax = std::fabs(v.x()), ay = std::fabs(v.y()), az = std::fabs(v.z());
  // Crossing with the axis of the smallest component keeps the product well away from zero: for a
  // unit v its length is at least about 0.81. Ties go to x before y before z, so (0, 0, 1) picks x
  // and gives (0, 1, 0). A zero v has no answer and must be excluded by the caller.
  const SPAvector axis = ax <= ay && ax <= az   ? SPAvector(1, 0, 0)
                         : ay <= ax && ay <= az ? SPAvector(0, 1, 0)
                                                : SPAvector(0, 0, 1);
  return normalise(v * axis);
}

outcome api_face_plane(const SPAposition& corner, double width, double height,
                       const SPAvector* normal, FACE*& face) {
  face = nullptr;
  const SPAvector n0 = normal != nullptr ? *normal : SPAvector(0, 0, 1);
  if (!(width > 0.0) || !(height > 0.0) || n0.is_zero(SPAresnor)) return outcome(BAD_GEOMETRY);
  const SPAunit_vector n = normalise(n0);
  const SPAunit_vector u = ortho_of(n);
  const SPAvector v = n * u;
  // With the default normal, u is (0, 1, 0) and v is (-1, 0, 0), so width 2 and height 1 from the
  // origin give (0, 0, 0), (0, 2, 0), (-1, 2, 0), (-1, 0, 0).
  const SPAposition corners[4] = {corner, corner + width * u, corner + width * u + height * v,
                                  corner + height * v};
  VERTEX* vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = new VERTEX(new APOINT(corners[i]));
  COEDGE* first = nullptr;
  COEDGE* last = nullptr;
  for (int i = 0; i < 4; ++i) {
    last = new COEDGE(Straight(vertices[i], vertices[(i + 1) % 4]), false, last, nullptr);
    if (first == nullptr) first = last;
  }
  last->set_next(first);
  first->set_previous(last);
  auto* loop = new LOOP(first, nullptr);
  face = new FACE(loop, nullptr, new PLANE(corner, n));
  return outcome();
}

outcome api_mk_fa_spl_ctrlpts(int degree_u, bool rational_u, bool closed_u, bool periodic_u,
                              int num_u, int degree_v, bool rational_v, bool closed_v,
                              bool periodic_v, int num_v, const SPAposition* ctrlpts,
                              const double* weights, double point_tol, int num_knots_u,
                              const double* knots_u, int num_knots_v, const double* knots_v,
                              double knot_tol, FACE*& face) {
  face = nullptr;
  // Periodic wins when both flags of a direction are set.
  const int form_u = periodic_u ? BS_PERIODIC : closed_u ? BS_CLOSED : BS_OPEN;
  const int form_v = periodic_v ? BS_PERIODIC : closed_v ? BS_CLOSED : BS_OPEN;
  bs3_surface s = bs3_surface_from_ctrlpts(degree_u, rational_u, form_u, num_u, degree_v,
                                           rational_v, form_v, num_v, ctrlpts, weights, point_tol,
                                           num_knots_u, knots_u, num_knots_v, knots_v, knot_tol);
  if (s == nullptr) return outcome(BAD_GEOMETRY);
  face = new FACE(nullptr, nullptr, new SPLINE(s));
  return outcome();
}

bs2_curve bs3_curve_to_bs2_curve(bs3_curve curve) {
  int degree = 0;
  bool rational = false;
  std::vector<SPAposition> points;
  std::vector<double> weights, knots;
  if (curve == nullptr || !bs3_curve_to_array(curve, degree, rational, points, weights, knots))
    return nullptr;
  // Only x and y carry over: a pole (3, 4, 7) goes on as (3, 4, 0), so a curve off the xy plane is
  // flattened along z.
  for (SPAposition& p : points) p.set_z(0.0);
  return bs2_curve_from_ctrlpts(degree, rational, false, false, static_cast<int>(points.size()),
                                points.data(), rational ? weights.data() : nullptr, SPAresabs,
                                static_cast<int>(knots.size()), knots.data(), SPAresnor);
}

bs2_curve bs2_curve_subset(bs2_curve curve, const SPAinterval& range) {
  if (curve == nullptr || curve->curve.IsNull()) return nullptr;
  const Handle(Geom2d_BSplineCurve)& c = curve->curve;
  const double lo = std::max(range.start_pt(), c->FirstParameter());
  const double hi = std::min(range.end_pt(), c->LastParameter());
  // For a curve over 0 to 10, the range 5 to 20 is clamped to 5 to 10, while 12 to 20 becomes 12
  // to 10 and is refused.
  if (!(hi - lo > SPAresnor)) return nullptr;
  // Segment cuts a curve in place, so it must work on a copy.
  Handle(Geom2d_BSplineCurve) copy = Handle(Geom2d_BSplineCurve)::DownCast(c->Copy());
  // Ends within SPAresnor of the curve's own count as the whole curve and are not cut.
  if (lo > c->FirstParameter() + SPAresnor || hi < c->LastParameter() - SPAresnor)
    copy->Segment(lo, hi);
  return bs2_curve_of(copy);
}
