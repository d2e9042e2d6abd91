// The geometry of one store object to and from its plain record: the
// reader and writer of every type, and KGS_GetData / KGS_SetData over them.
//
// Readers and writers answer 0, 1 (no such object), 2 (another kind), 3
// (no geometry yet; inconsistent bounds for bounded lines), 4 (no reader or
// writer for the type) and 5 (the modeller failed, or the record is
// inconsistent).  Writers check the whole record before they change
// anything.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/matfunc.h"
#include "geom/cad_services.h"
#include "geom/kgs.h"
#include "geom/kgs_frame.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/queries.h"

using kgs_frame::Guarded;
using kgs_frame::kModellerFailed;
using kgs_frame::NewArray;
using kgs_frame::NewString;
using kgs_frame::Store;

namespace {

const char kModule[] = "wrapper";

constexpr long kOk = 0, kNoObject = 1, kOtherKind = 2, kNoGeometry = 3, kNoCode = 4, kBad = 5;

// The two process-wide sign switches of the coincident-point rule.
int g_polygonSign = 1;
int g_bsplineSign = 1;

// The object's record and entity when it is of the kind (0), else 1 or 2
// (5 when the entity is not what the kind holds).
template <class E>
long Typed(GEOMETRY_MANAGER* gm, unsigned long id, int kind, ID*& record, E*& entity) {
  record = gm->Id(id);
  entity = nullptr;
  if (record == nullptr) return kNoObject;
  if (record->Type() != kind) return kOtherKind;
  entity = dynamic_cast<E*>(record->Entity());
  return entity != nullptr ? kOk : kBad;
}

// A point closer to its (already moved) predecessor than the tolerance is
// moved off it by the tolerance in x, y and z, the way the switch says; the
// switch then flips.
void Separate(const SPAposition& previous, SPAposition& point, int& sign) {
  if (distance_to_point(previous, point) >= SPAresabs) return;
  const double d = sign * SPAresabs;
  point = SPAposition(previous.x() + d, previous.y() + d, previous.z() + d);
  sign = -sign;
}

SPAposition Pos(const t3DPoint& p) { return SPAposition(p.x, p.y, p.z); }
t3DPoint Pt(const SPAposition& p) { return t3DPoint{p.x(), p.y(), p.z()}; }
bool Finite(const t3DPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

SPAposition VertexPos(const VERTEX* v) {
  return v != nullptr && v->geometry() != nullptr ? v->geometry()->coords() : SPAposition();
}

// The index of `p` in the array of n elements of `stride` T each that
// starts at `base`; -1 when p does not point at an element's start.
template <class T, class P>
long IndexIn(const P* p, const T* base, long n, long stride = 1) {
  if (p == nullptr || base == nullptr) return -1;
  const auto a = reinterpret_cast<std::uintptr_t>(p), b = reinterpret_cast<std::uintptr_t>(base);
  const std::uintptr_t size = sizeof(T) * static_cast<std::uintptr_t>(stride);
  if (a < b || (a - b) % size != 0) return -1;
  const std::uintptr_t i = (a - b) / size;
  return i < static_cast<std::uintptr_t>(n) ? static_cast<long>(i) : -1;
}

double Env3(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return -99;
  char digits[4] = {0, 0, 0, 0};
  std::strncpy(digits, v, 3);
  return std::atoi(digits);
}

// Copies a spline's data into tracked arrays.
template <class T>
T* Copy(const std::vector<T>& v) {
  T* out = NewArray<T>(static_cast<long>(v.size()), kModule);
  for (size_t i = 0; i < v.size(); ++i) out[i] = v[i];
  return out;
}

t3DPoint* CopyPoints(const std::vector<SPAposition>& v) {
  t3DPoint* out = NewArray<t3DPoint>(static_cast<long>(v.size()), kModule);
  for (size_t i = 0; i < v.size(); ++i) out[i] = Pt(v[i]);
  return out;
}

// A B-spline curve's arrays as the readers hand them out (5 without knots
// and control points).
long HandOutCurve(bs3_curve c, int& order, int& rational, int& numKnots, double*& knots,
                  std::vector<SPAposition>& pts, std::vector<double>& weights) {
  int degree = 0;
  bool rat = false;
  std::vector<double> k;
  if (!bs3_curve_to_array(c, degree, rat, pts, weights, k)) return kBad;
  if (k.empty() && pts.empty()) return kBad;
  order = degree + 1;
  rational = rat ? 1 : 0;
  numKnots = k.empty() ? degree + static_cast<int>(pts.size()) + 1 : static_cast<int>(k.size());
  knots = Copy(k);
  if (!rat) weights.assign(pts.size(), 1.0);
  return kOk;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- point

long get_point(unsigned long id, double* x, double* y, double* z) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    APOINT* p;
    if (const long c = Typed(gm.get(), id, KORVEL_POINT, r, p)) return c;
    *x = p->coords().x();
    *y = p->coords().y();
    *z = p->coords().z();
    return kOk;
  });
}

long set_point(unsigned long id, double x, double y, double z) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    APOINT* p;
    if (const long c = Typed(gm.get(), id, KORVEL_POINT, r, p)) return c;
    p->set_coords(SPAposition(x, y, z));
    return kOk;
  });
}

// ---------------------------------------------------------------- lines

long get_Line(unsigned long id, t3DPoint* point, t3DVector* direction) {
  return Guarded(kModellerFailed, [&] {
    if (point == nullptr || direction == nullptr) return kBad;
    Store gm;
    ID* r;
    STRAIGHT* s;
    if (const long c = Typed(gm.get(), id, KORVEL_LINE, r, s)) return c;
    *point = Pt(s->root_point());
    const SPAunit_vector d = normalise(s->direction());
    *direction = t3DVector{d.x(), d.y(), d.z()};
    return kOk;
  });
}

long set_Line(unsigned long id, const t3DPoint* point, const t3DVector* direction) {
  return Guarded(kModellerFailed, [&] {
    if (point == nullptr || direction == nullptr || !Finite(*point) || !Finite(*direction))
      return kBad;
    const SPAvector d(direction->x, direction->y, direction->z);
    if (!(std::sqrt(d % d) > SPAresnor)) return kBad;
    Store gm;
    ID* r;
    STRAIGHT* s;
    if (const long c = Typed(gm.get(), id, KORVEL_LINE, r, s)) return c;
    s->set_root_point(Pos(*point));
    s->set_direction(d);
    s->unlimit();
    return kOk;
  });
}

long get_LineExtended(unsigned long id, t3DPoint* root, t3DVector* direction, long* startOpen,
                      double* startParam, t3DPoint* startPoint, long* endOpen, double* endParam,
                      t3DPoint* endPoint) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    STRAIGHT* s;
    if (const long c = Typed(gm.get(), id, KORVEL_LINE, r, s)) return c;
    const SPAunit_vector d = normalise(s->direction());
    if (root != nullptr) *root = Pt(s->root_point());
    if (direction != nullptr) *direction = t3DVector{d.x(), d.y(), d.z()};
    if (startOpen != nullptr) *startOpen = 1;
    if (endOpen != nullptr) *endOpen = 1;
    const SPAinterval b = s->subset_range();
    if (b.finite_below()) {
      if (startOpen != nullptr) *startOpen = 0;
      if (startParam != nullptr) *startParam = b.start_pt();
      if (startPoint != nullptr) *startPoint = Pt(s->eval_position(b.start_pt()));
    }
    if (b.finite_above()) {
      if (endOpen != nullptr) *endOpen = 0;
      if (endParam != nullptr) *endParam = b.end_pt();
      if (endPoint != nullptr) *endPoint = Pt(s->eval_position(b.end_pt()));
    }
    return kOk;
  });
}

long set_LineExtended(unsigned long id, const t3DPoint* root, const t3DVector* direction,
                      long startOpen, const t3DPoint* startPoint, long endOpen,
                      const t3DPoint* endPoint) {
  return Guarded(kModellerFailed, [&] {
    if (root == nullptr || direction == nullptr) return kBad;
    if ((startPoint != nullptr && !Finite(*startPoint)) ||
        (endPoint != nullptr && !Finite(*endPoint)))
      return kBad;
    Store gm;
    ID* r;
    STRAIGHT* s;
    if (const long c = set_Line(id, root, direction)) return c;
    Typed(gm.get(), id, KORVEL_LINE, r, s);
    const SPAposition o = s->root_point();
    SPAvector d = s->direction();
    auto param = [&](const t3DPoint* p) { return (Pos(*p) - o) % d; };
    if (startOpen != 0 && endOpen != 0) return kOk;
    if (startOpen != 0) {
      if (endPoint == nullptr) return kNoGeometry;
      s->limit(SPAinterval(-HUGE_VAL, param(endPoint)));
      return kOk;
    }
    if (startPoint == nullptr || (endOpen == 0 && endPoint == nullptr)) return kNoGeometry;
    double a = param(startPoint);
    if (endOpen != 0) {
      s->limit(SPAinterval(a, HUGE_VAL));
      return kOk;
    }
    double b = param(endPoint);
    if (b < a) {
      s->set_direction(-d);
      a = a == 0.0 ? 0.0 : -a;
      b = b == 0.0 ? 0.0 : -b;
    }
    s->limit(SPAinterval(a, b));
    return kOk;
  });
}

long get_LineSection(unsigned long id, t3DPoint* start, t3DPoint* end) {
  return Guarded(kModellerFailed, [&] {
    if (start == nullptr || end == nullptr) return kBad;
    Store gm;
    ID* r;
    EDGE* e;
    if (const long c = Typed(gm.get(), id, KORVEL_LINE_SEGMENT, r, e)) return c;
    if (e->geometry() == nullptr) {
      *start = *end = t3DPoint{0.0, 0.0, 0.0};
      return kOk;
    }
    *start = Pt(VertexPos(e->sense() ? e->end() : e->start()));
    *end = Pt(VertexPos(e->sense() ? e->start() : e->end()));
    return kOk;
  });
}

long set_LineSection(unsigned long id, const t3DPoint* start, const t3DPoint* end) {
  return Guarded(kModellerFailed, [&] {
    if (start == nullptr || end == nullptr || !Finite(*start) || !Finite(*end)) return kBad;
    Store gm;
    ID* r;
    EDGE* e;
    if (const long c = Typed(gm.get(), id, KORVEL_LINE_SEGMENT, r, e)) return c;
    if (e->geometry() == nullptr) {
      EDGE* made = nullptr;
      if (!api_mk_ed_line(Pos(*start), Pos(*end), made).ok()) return kBad;
      r->ReplaceEntity(made);
      return kOk;
    }
    return api_modify_line(e, Pos(*start), Pos(*end)).ok() ? kOk : kBad;
  });
}

// ---------------------------------------------------------------- polygon

long get_Polygon(unsigned long id, int* count, t3DPoint** points) {
  return Guarded(kModellerFailed, [&] {
    if (count == nullptr || points == nullptr) return kBad;
    Store gm;
    ID* r;
    LOOP* l;
    if (const long c = Typed(gm.get(), id, KORVEL_POLYGON, r, l)) return c;
    std::vector<const COEDGE*> chain;
    for (const COEDGE* c = l->start(); c != nullptr && chain.size() < 100000000; c = c->next()) {
      chain.push_back(c);
      if (c->next() == l->start()) break;
    }
    *count = static_cast<int>(chain.size()) + 1;
    *points = NewArray<t3DPoint>(*count, kModule);
    if (chain.empty()) return kOk;
    (*points)[0] = Pt(VertexPos(chain[0]->start()));
    for (size_t i = 0; i < chain.size(); ++i) (*points)[i + 1] = Pt(VertexPos(chain[i]->end()));
    return kOk;
  });
}

long set_Polygon(unsigned long id, int count, const t3DPoint* points) {
  return Guarded(kModellerFailed, [&] {
    if (count < 0 || (count > 0 && points == nullptr)) return kBad;
    for (int i = 0; i < count; ++i)
      if (!Finite(points[i])) return kBad;
    Store gm;
    ID* r;
    LOOP* l;
    if (const long c = Typed(gm.get(), id, KORVEL_POLYGON, r, l)) return c;
    gm->CleanPolygon(id);
    if (count < 2) return kOk;
    SPAposition start = Pos(points[0]);
    COEDGE* last = nullptr;
    for (int i = 1; i < count; ++i) {
      SPAposition p = Pos(points[i]);
      Separate(start, p, g_polygonSign);
      EDGE* e = nullptr;
      if (!api_mk_ed_line(start, p, e).ok()) continue;
      auto* c = new COEDGE(e, false, last, nullptr);
      c->set_owner(l);
      if (last == nullptr) l->set_start(c);
      last = c;
      start = p;
    }
    return kOk;
  });
}

// ---------------------------------------------------------------- arc

long get_Arc(unsigned long id, double* cx, double* cy, double* cz, double* radius, double* mx,
             double* my, double* mz, double* nx, double* ny, double* nz, double* startAngle,
             double* endAngle) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    EDGE* e;
    if (const long c = Typed(gm.get(), id, KORVEL_CIRCLE, r, e)) return c;
    if (e->geometry() == nullptr) return kNoGeometry;
    const bounded_arc arc(e);
    const SPAvector& major = arc.major_axis();
    const SPAunit_vector m = normalise(major);
    const SPAunit_vector n = arc.normal();
    const SPAunit_vector minor = normalise(n * m);
    const SPAvector toStart = arc.start_point() - arc.centre();
    double a = std::atan2((m * toStart) % n, m % toStart);
    if (a < 0.0) a += 2.0 * M_PI;
    *cx = arc.centre().x();
    *cy = arc.centre().y();
    *cz = arc.centre().z();
    *radius = std::sqrt(major % major);
    *mx = m.x();
    *my = m.y();
    *mz = m.z();
    *nx = minor.x();
    *ny = minor.y();
    *nz = minor.z();
    *startAngle = a;
    *endAngle = a + arc.subtended_angle();
    return kOk;
  });
}

long set_Arc(unsigned long id, double cx, double cy, double cz, double radius, double mx, double my,
             double mz, double nx, double ny, double nz, double startAngle, double endAngle) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r = gm->Id(id);
    if (r == nullptr) return kNoObject;
    EDGE* e;
    if (const long c = Typed(gm.get(), id, KORVEL_CIRCLE, r, e)) return c;
    const SPAvector major(mx, my, mz), minor(nx, ny, nz);
    const SPAunit_vector normal = normalise(major * minor);
    if (!(radius > 0.0) || !std::isfinite(radius)) return kBad;
    EDGE* made =
        make_edge(bounded_arc(SPAposition(cx, cy, cz), normal, radius * SPAvector(normalise(major)),
                              startAngle, endAngle, 1.0));
    r->ReplaceEntity(made);
    return kOk;
  });
}

// ---------------------------------------------------------------- plane, sphere

long get_Plane(unsigned long id, double* nx, double* ny, double* nz, double* px, double* py,
               double* pz) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    PLANE* p;
    if (const long c = Typed(gm.get(), id, KORVEL_PLANE, r, p)) return c;
    const SPAunit_vector n = normalise(p->normal());
    *nx = n.x();
    *ny = n.y();
    *nz = n.z();
    *px = p->root_point().x();
    *py = p->root_point().y();
    *pz = p->root_point().z();
    return kOk;
  });
}

long set_Plane(unsigned long id, double nx, double ny, double nz, double px, double py, double pz) {
  return Guarded(kModellerFailed, [&] {
    const SPAvector n(nx, ny, nz);
    if (!(std::sqrt(n % n) > SPAresnor) || !std::isfinite(n % n) || !std::isfinite(px) ||
        !std::isfinite(py) || !std::isfinite(pz))
      return kBad;
    Store gm;
    ID* r;
    PLANE* p;
    if (const long c = Typed(gm.get(), id, KORVEL_PLANE, r, p)) return c;
    p->set_root_point(SPAposition(px, py, pz));
    p->set_normal(n);
    return kOk;
  });
}

long get_Sphere(unsigned long id, double* cx, double* cy, double* cz, double* radius) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    SPHERE* s;
    if (const long c = Typed(gm.get(), id, KORVEL_SPHERE, r, s)) return c;
    *cx = s->centre().x();
    *cy = s->centre().y();
    *cz = s->centre().z();
    *radius = s->radius();
    return kOk;
  });
}

long set_Sphere(unsigned long id, double cx, double cy, double cz, double radius) {
  return Guarded(kModellerFailed, [&] {
    if (!(radius > 0.0) || !std::isfinite(radius)) return kBad;
    Store gm;
    ID* r;
    SPHERE* s;
    if (const long c = Typed(gm.get(), id, KORVEL_SPHERE, r, s)) return c;
    s->set_centre(SPAposition(cx, cy, cz));
    s->set_radius(radius);
    return kOk;
  });
}

// ---------------------------------------------------------------- wire

long get_Mdi(unsigned long id, int* count, double* x1, double* y1, double* z1, double* x2,
             double* y2, double* z2) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    WIRE* w;
    if (const long c = Typed(gm.get(), id, KORVEL_WIRE, r, w)) return c;
    *count = 0;
    for (const WIRE* x = w; x != nullptr; x = x->next()) {
      const COEDGE* c = x->coedge();
      if (c == nullptr || c->edge() == nullptr) continue;
      const SPAposition a = VertexPos(c->start()), b = VertexPos(c->end());
      const int i = (*count)++;
      x1[i] = a.x();
      y1[i] = a.y();
      z1[i] = a.z();
      x2[i] = b.x();
      y2[i] = b.y();
      z2[i] = b.z();
    }
    return kOk;
  });
}

long set_Mdi(unsigned long id, int count, const double* x1, const double* y1, const double* z1,
             const double* x2, const double* y2, const double* z2) {
  return Guarded(kModellerFailed, [&] {
    if (count < 0) return kBad;
    if (count > 0 && (x1 == nullptr || y1 == nullptr || z1 == nullptr || x2 == nullptr ||
                      y2 == nullptr || z2 == nullptr))
      return kBad;
    for (int i = 0; i < count; ++i) {
      const SPAposition a(x1[i], y1[i], z1[i]), b(x2[i], y2[i], z2[i]);
      if (!Finite(Pt(a)) || !Finite(Pt(b)) || distance_to_point(a, b) <= SPAresabs) return kBad;
    }
    Store gm;
    ID* r;
    WIRE* w;
    if (const long c = Typed(gm.get(), id, KORVEL_WIRE, r, w)) return c;
    auto release = [](WIRE* x) {
      if (COEDGE* c = x->coedge()) {
        x->set_coedge(nullptr);
        c->set_owner(nullptr);
        CheckAcisOutcome(api_del_entity(c));
      }
    };
    release(w);
    for (WIRE* x = w->next(); x != nullptr;) {
      WIRE* next = x->next();
      release(x);
      x->set_next(nullptr);
      x->lose();
      x = next;
    }
    w->set_next(nullptr);
    WIRE* tail = w;
    for (int i = 0; i < count; ++i) {
      EDGE* e = nullptr;
      check_outcome(
          api_mk_ed_line(SPAposition(x1[i], y1[i], z1[i]), SPAposition(x2[i], y2[i], z2[i]), e));
      auto* c = new COEDGE(e, false, nullptr, nullptr);
      WIRE* x = i == 0 ? w : new WIRE(nullptr, nullptr);
      x->set_coedge(c);
      c->set_wire(x);
      if (i > 0) {
        tail->set_next(x);
        tail = x;
      }
    }
    return kOk;
  });
}

// ---------------------------------------------------------------- B-spline curve

long get_BSplineCurve(unsigned long id, int* order, int* rational, int* numOfKnots, double** knots,
                      t3DPoint** controlPts, double** weights) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    INTCURVE* ic;
    if (const long c = Typed(gm.get(), id, KORVEL_BSPLINE_CURVE, r, ic)) return c;
    bs3_curve own = ic->def();
    bs3_curve made = nullptr;
    if (own == nullptr) made = bs3_curve_make_cur(ic, ic->subset_range(), SPAresabs);
    if (own == nullptr && made == nullptr) return kNoGeometry;
    std::vector<SPAposition> pts;
    std::vector<double> w;
    const long code =
        HandOutCurve(own != nullptr ? own : made, *order, *rational, *numOfKnots, *knots, pts, w);
    bs3_curve_delete(made);
    if (code != kOk) return code;
    *controlPts = CopyPoints(pts);
    *weights = Copy(w);
    return kOk;
  });
}

long set_BSplineCurve(unsigned long id, int order, int rational, int numOfKnots,
                      const double* knots, const t3DPoint* controlPts, const double* weights) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    INTCURVE* ic;
    if (const long c = Typed(gm.get(), id, KORVEL_BSPLINE_CURVE, r, ic)) return c;
    const int n = numOfKnots - order;
    if (order < 2 || n <= 0 || knots == nullptr || controlPts == nullptr ||
        (rational != 0 && weights == nullptr))
      return kBad;
    std::vector<SPAposition> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      SPAposition p = Pos(controlPts[i]);
      if (i > 0) Separate(pts.back(), p, g_bsplineSign);
      pts.push_back(p);
    }
    EDGE* e = nullptr;
    if (!api_mk_ed_int_ctrlpts(order - 1, rational != 0, false, false, n, pts.data(), weights,
                               SPAresabs, numOfKnots, knots, SPAresabs, e)
             .ok())
      return kBad;
    CURVE* curve = e->geometry();
    curve->add();  // the record's use
    r->ReplaceEntity(curve);
    e->set_geometry(nullptr);  // the temporary edge goes with its vertices
    CheckAcisOutcome(api_del_entity(e));
    return kOk;
  });
}

// ---------------------------------------------------------------- B-spline surface

long get_BSplineSurface(unsigned long id, int* ordU, int* ordV, int* rationalU, int* rationalV,
                        int* numOfKnotsU, int* numOfKnotsV, double** knotsU, double** knotsV,
                        t3DPoint*** controlPts, double*** weights) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    SPLINE* s;
    if (const long c = Typed(gm.get(), id, KORVEL_BSPLINE_SURFACE, r, s)) return c;
    int du = 0, dv = 0, nu = 0, nv = 0;
    bool rat = false;
    std::vector<SPAposition> pts;
    std::vector<double> w, ku, kv;
    if (s->def() == nullptr) return kNoGeometry;
    if (!bs3_surface_to_array(s->def(), du, dv, rat, nu, nv, pts, w, ku, kv)) return kBad;
    if ((ku.empty() && nu == 0) || (kv.empty() && nv == 0)) return kBad;
    *ordU = du + 1;
    *ordV = dv + 1;
    *rationalU = *rationalV = rat ? 1 : 0;
    *numOfKnotsU = ku.empty() ? nu + *ordU : static_cast<int>(ku.size());
    *numOfKnotsV = kv.empty() ? nv + *ordV : static_cast<int>(kv.size());
    if (nu == 0) nu = *numOfKnotsU - *ordU;
    if (nv == 0) nv = *numOfKnotsV - *ordV;
    *knotsU = Copy(ku);
    *knotsV = Copy(kv);
    *controlPts = NewArray<t3DPoint*>(nu, kModule);
    *weights = NewArray<double*>(nu, kModule);
    for (int i = 0; i < nu; ++i) {
      (*controlPts)[i] = NewArray<t3DPoint>(nv, kModule);
      (*weights)[i] = NewArray<double>(nv, kModule);
      for (int j = 0; j < nv; ++j) {
        const size_t k = static_cast<size_t>(i) * nv + j;
        (*controlPts)[i][j] = k < pts.size() ? Pt(pts[k]) : t3DPoint{0, 0, 0};
        (*weights)[i][j] = rat && k < w.size() ? w[k] : 1.0;
      }
    }
    return kOk;
  });
}

long set_BSplineSurface(unsigned long id, int ordU, int ordV, int rationalU, int rationalV,
                        int numOfKnotsU, int numOfKnotsV, const double* knotsU,
                        const double* knotsV, t3DPoint* const* controlPts, double* const* weights) {
  return Guarded(kModellerFailed, [&] {
    Store gm;
    ID* r;
    SPLINE* old;
    if (const long c = Typed(gm.get(), id, KORVEL_BSPLINE_SURFACE, r, old)) return c;
    const int nu = numOfKnotsU - ordU, nv = numOfKnotsV - ordV;
    const bool rational = rationalU != 0 || rationalV != 0;
    if (ordU < 2 || ordV < 2 || nu <= 0 || nv <= 0 || knotsU == nullptr || knotsV == nullptr ||
        controlPts == nullptr || (rational && weights == nullptr))
      return kBad;
    std::vector<SPAposition> net;
    std::vector<double> w;
    net.reserve(static_cast<size_t>(nu) * nv);
    for (int i = 0; i < nu; ++i) {
      if (controlPts[i] == nullptr || (rational && weights[i] == nullptr)) return kBad;
      for (int j = 0; j < nv; ++j) {
        net.push_back(Pos(controlPts[i][j]));
        w.push_back(rational ? weights[i][j] : 1.0);
      }
    }
    auto at = [&](int i, int j) -> const SPAposition& {
      return net[static_cast<size_t>(i) * nv + j];
    };
    bool closedU = true, closedV = true;
    for (int j = 0; j < nv && closedU; ++j)
      closedU = distance_to_point(at(0, j), at(nu - 1, j)) < SPAresabs;
    for (int i = 0; i < nu && closedV; ++i)
      closedV = distance_to_point(at(i, 0), at(i, nv - 1)) < SPAresabs;
    bs3_surface made =
        bs3_surface_from_ctrlpts(ordU - 1, rational, closedU ? BS_CLOSED : BS_OPEN, nu, ordV - 1,
                                 rational, closedV ? BS_CLOSED : BS_OPEN, nv, net.data(), w.data(),
                                 SPAresabs, numOfKnotsU, knotsU, numOfKnotsV, knotsV, SPAresabs);
    if (made == nullptr) return kBad;
    auto* spline = new SPLINE(made);
    spline->add();
    bool failed = false;
    try {
      failed = gm->ReCalcAllFaces(r, spline) != 0;
    } catch (const modeller_error&) {
      failed = true;
    }
    try {
      failed = gm->ReCalcAllEdges(r, spline) != 0 || failed;
    } catch (const modeller_error&) {
      failed = true;
    }
    r->ReplaceEntity(spline);
    return failed ? kBad : kOk;
  });
}

// ---------------------------------------------------------------- curve on surface

long get_CurveOnSurface(unsigned long id, tCurveOnSurface* cons) {
  return Guarded(kModellerFailed, [&] {
    if (cons == nullptr) return kBad;
    Store gm;
    ID* r;
    COEDGE* c;
    if (const long code = Typed(gm.get(), id, KORVEL_CONS, r, c)) return code;
    const PCURVE* pc = c->geometry();
    if (c->owner() == nullptr || pc == nullptr || pc->def() == nullptr) return kNoObject;
    const ID* surface = gm->GetUnderlyingSurfaceOfConsOrFace(r);
    if (surface == nullptr) return kNoObject;
    cons->actualSurface.typeOfObj = GT_BSPLINE_SURFACE;
    cons->actualSurface.objLocalID = cons->actualSurface.objGlobalID =
        static_cast<int>(surface->Identifier());
    cons->actualSurface.objName = nullptr;
    int degree = 0;
    bool rational = false;
    std::vector<SPApar_pos> pts;
    std::vector<double> w, k;
    if (!bs2_curve_to_array(pc->def(), pc->reversed(), degree, rational, pts, w, k)) return kBad;
    cons->numKnots = static_cast<int>(k.size());
    cons->knots = Copy(k);
    cons->numCtrlPoints = static_cast<int>(pts.size());
    cons->ctrlPoints = NewArray<tParamPoint>(cons->numCtrlPoints, kModule);
    for (size_t i = 0; i < pts.size(); ++i) cons->ctrlPoints[i] = tParamPoint{pts[i].u, pts[i].v};
    cons->weights = rational ? Copy(w) : nullptr;
    cons->order = degree + 1;
    return kOk;
  });
}

long set_CurveOnSurface(unsigned long id, const tCurveOnSurface* cons) {
  return Guarded(kModellerFailed, [&] {
    if (cons == nullptr) return kBad;
    Store gm;
    ID* r;
    COEDGE* old;
    if (const long code = Typed(gm.get(), id, KORVEL_CONS, r, old)) return code;
    ID* sr;
    SPLINE* spline;
    if (const long code =
            Typed(gm.get(), static_cast<unsigned long>(cons->actualSurface.objGlobalID),
                  KORVEL_BSPLINE_SURFACE, sr, spline))
      return code == kBad ? kBad : code;
    const int n = cons->numKnots - cons->order;
    if (cons->order < 2 || n <= 0 || n > cons->numCtrlPoints || cons->knots == nullptr ||
        cons->ctrlPoints == nullptr || spline->def() == nullptr)
      return kBad;
    std::vector<SPAposition> pos;
    bool rational = false;
    for (int i = 0; i < n; ++i) {
      pos.emplace_back(cons->ctrlPoints[i].u, cons->ctrlPoints[i].v, 0.0);
      if (cons->weights != nullptr && std::fabs(cons->weights[i] - 1.0) > SPAresabs)
        rational = true;
    }
    bs2_curve curve =
        bs2_curve_from_ctrlpts(cons->order - 1, rational, false, false, n, pos.data(),
                               cons->weights, SPAresabs, cons->numKnots, cons->knots, SPAresabs);
    if (curve == nullptr) return kBad;
    auto* fresh = new COEDGE();
    fresh->set_geometry(new PCURVE(curve, bs3_surface_copy(spline->def())));
    const SPAinterval range = bs2_curve_range(curve);
    int built = 1;
    try {
      built = insertEdge(fresh, range.start_pt(), range.end_pt(), nullptr, nullptr);
    } catch (const modeller_error&) {
      built = 1;
    }
    if (built != 0) {
      fresh->lose();
      return kBad;
    }
    ENTITY* owner = old->owner() != nullptr ? old->owner() : spline;
    fresh->set_owner(owner);
    COEDGE* next = old->next() == old ? fresh : old->next();
    COEDGE* prev = old->previous() == old ? fresh : old->previous();
    fresh->set_next(next);
    fresh->set_previous(prev);
    if (next != nullptr && next != fresh) next->set_previous(fresh);
    if (prev != nullptr && prev != fresh) prev->set_next(fresh);
    if (auto* loop = dynamic_cast<LOOP*>(owner))
      if (loop->start() == old) loop->set_start(fresh);
    old->set_owner(nullptr);
    old->set_next(nullptr);
    old->set_previous(nullptr);
    gm->DeleteCurveEdge(old);
    r->ReplaceEntity(fresh);
    return kOk;
  });
}

// ---------------------------------------------------------------- face

long get_Face(unsigned long id, kvs_geometry_object_ref* surface, int* numOfBoundaries,
              tFaceBoundary** boundaries) {
  return Guarded(kModellerFailed, [&] {
    if (surface == nullptr || numOfBoundaries == nullptr || boundaries == nullptr) return kBad;
    Store gm;
    ID* r;
    FACE* f;
    if (const long code = Typed(gm.get(), id, KORVEL_FACE, r, f)) return code;
    if (f->geometry() == nullptr) return kNoGeometry;
    const ID* sr = gm->Id(f->geometry());
    if (sr == nullptr) return kBad;
    *surface = kvs_geometry_object_ref{static_cast<int>(KindToInterfaceCode(sr->Type())),
                                       static_cast<int>(sr->Identifier()),
                                       static_cast<int>(sr->Identifier()), nullptr};
    std::vector<std::vector<const COEDGE*>> rings;
    for (const LOOP* l = f->loop(); l != nullptr && rings.size() < 1000000; l = l->next()) {
      rings.emplace_back();
      for (const COEDGE* c = l->start(); c != nullptr; c = c->next()) {
        rings.back().push_back(c);
        if (c->next() == l->start() || rings.back().size() > 10000000) break;
      }
    }
    *numOfBoundaries = static_cast<int>(rings.size());
    *boundaries = NewArray<tFaceBoundary>(*numOfBoundaries, kModule);
    auto fail = [&] {
      for (int i = 0; i < *numOfBoundaries; ++i)
        MemFreeF2(&(*boundaries)[i].curveOnSurfaceParts, kModule, __LINE__);
      MemFreeF2(boundaries, kModule, __LINE__);
      *numOfBoundaries = 0;
      surface->objLocalID = surface->objGlobalID = 0;
      return kBad;
    };
    for (size_t i = 0; i < rings.size(); ++i) {
      tFaceBoundary& b = (*boundaries)[i];
      b.numOfCurveOnSurface = static_cast<int>(rings[i].size());
      b.curveOnSurfaceParts = NewArray<tCurveOnSurfacePart>(b.numOfCurveOnSurface, kModule);
      for (size_t k = 0; k < rings[i].size(); ++k) {
        auto* c = const_cast<COEDGE*>(rings[i][k]);
        const ID* cr = gm->Id(c);
        if (cr == nullptr) return fail();
        const int cid = static_cast<int>(cr->Identifier());
        b.curveOnSurfaceParts[k] =
            tCurveOnSurfacePart{kvs_geometry_object_ref{GT_CONS, cid, cid, nullptr},
                                gm->FindLowerBoundary(c), gm->FindUpperBoundary(c)};
      }
    }
    return kOk;
  });
}

long set_Face(unsigned long id, unsigned long surface, int numOfBoundaries,
              const tFaceBoundary* boundaries) {
  return Guarded(kModellerFailed, [&] {
    const int consLayer = static_cast<int>(Env3("KORVEL_CONS_LAYER"));
    const int ssLayer = static_cast<int>(Env3("KORVEL_SS_LAYER"));
    Store gm;
    ID* r;
    FACE* f;
    if (const long code = Typed(gm.get(), id, KORVEL_FACE, r, f)) return code;
    if (numOfBoundaries < 0 || (numOfBoundaries > 0 && boundaries == nullptr)) return kBad;
    ID* sr;
    SPLINE* spline;
    if (const long code = Typed(gm.get(), surface, KORVEL_BSPLINE_SURFACE, sr, spline)) return code;
    std::vector<std::vector<std::pair<ID*, const tCurveOnSurfacePart*>>> parts;
    for (int i = 0; i < numOfBoundaries; ++i) {
      const tFaceBoundary& b = boundaries[i];
      if (b.numOfCurveOnSurface < 0 ||
          (b.numOfCurveOnSurface > 0 && b.curveOnSurfaceParts == nullptr))
        return kBad;
      parts.emplace_back();
      for (int k = 0; k < b.numOfCurveOnSurface; ++k) {
        const tCurveOnSurfacePart& p = b.curveOnSurfaceParts[k];
        ID* cr;
        COEDGE* c;
        const long code =
            Typed(gm.get(), static_cast<unsigned long>(p.curveOnSurfaceId.objGlobalID), KORVEL_CONS,
                  cr, c);
        if (code != kOk) return code;
        if (!std::isfinite(p.curveOnSurfaceLower) || !std::isfinite(p.curveOnSurfaceUpper))
          return kBad;
        parts.back().emplace_back(cr, &p);
      }
    }
    gm->CleanFace(id);
    for (LOOP* l = f->loop(); l != nullptr;) {
      LOOP* next = l->next();
      l->lose();
      l = next;
    }
    f->set_loop(nullptr);
    f->set_geometry(spline);
    sr->SetLayer(ssLayer);
    f->set_sides(true);
    f->set_cont(false);
    LOOP* firstLoop = nullptr;
    LOOP* lastLoop = nullptr;
    long result = kOk;
    for (const auto& ring : parts) {
      auto* loop = new LOOP(nullptr, nullptr);
      loop->set_face(f);
      if (lastLoop != nullptr)
        lastLoop->set_next(loop);
      else
        firstLoop = loop;
      lastLoop = loop;
      COEDGE* first = nullptr;
      COEDGE* prev = nullptr;
      for (size_t k = 0; k < ring.size() && result == kOk; ++k) {
        ID* cr = ring[k].first;
        const tCurveOnSurfacePart& p = *ring[k].second;
        auto* c = dynamic_cast<COEDGE*>(cr->Entity());
        cr->SetLayer(consLayer);
        VERTEX* from = prev != nullptr ? prev->end() : nullptr;
        VERTEX* to = k + 1 == ring.size() && first != nullptr ? first->start() : nullptr;
        if (insertEdge(c, p.curveOnSurfaceLower, p.curveOnSurfaceUpper, from, to) != 0) {
          result = kBad;
          break;
        }
        CheckAcisOutcome(
            api_add_generic_named_attribute(c, "curveOnSurfaceUpper", p.curveOnSurfaceUpper));
        CheckAcisOutcome(
            api_add_generic_named_attribute(c, "curveOnSurfaceLower", p.curveOnSurfaceLower));
        c->set_owner(loop);
        c->set_previous(prev);
        c->set_next(nullptr);
        if (prev != nullptr) prev->set_next(c);
        if (first == nullptr) {
          first = c;
          loop->set_start(c);
        }
        prev = c;
      }
      if (first != nullptr) {
        prev->set_next(first);
        first->set_previous(prev);
      }
      if (result != kOk) break;
    }
    f->set_loop(firstLoop);
    f->set_geometry(spline);
    if (result != kOk) return result;
    const err_mess_type check = api_check_face_loops(f).error_number();
    if (check == FACE_LOOP_CLOCKWISE || check == FACE_OUTER_LOOP_CLOCKWISE ||
        check == FACE_NO_OUTER_LOOP || check == FACE_NO_INNER_LOOP)
      f->set_sense(!f->sense());
    return kOk;
  });
}

// ---------------------------------------------------------------- triangle mesh

long get_TriangleMesh(unsigned long id, tTriangleListData* m) {
  return Guarded(kModellerFailed, [&] {
    if (m == nullptr) return kBad;
    Store gm;
    ID* r;
    TRIANGLEMESH* mesh;
    if (const long code = Typed(gm.get(), id, KORVEL_TRIANGLE_MESH, r, mesh)) return code;
    const long nt = mesh->get_num_of_triangles(), np = mesh->get_num_of_vertices(),
               nn = mesh->get_num_of_normals(), nx = mesh->get_num_of_textures();
    m->numOfTriangles = static_cast<int>(nt);
    m->numOfPoints = static_cast<int>(np);
    m->numOfNormals = static_cast<int>(nn);
    m->numOfTexCoords = static_cast<int>(nx);
    m->listOfPoints = NewArray<t3DPoint>(np, kModule);
    m->listOfNormals = NewArray<t3DVector>(nn, kModule);
    m->listOfTexCoords = NewArray<double>(2 * nx, kModule);
    m->listOfTriangles = NewArray<t3DTriangle>(nt, kModule);
    m->textureFile = nullptr;
    for (long i = 0; i < np; ++i) m->listOfPoints[i] = Pt(mesh->get_vertex(i));
    for (long i = 0; i < nn; ++i) {
      const SPAvector v = mesh->get_normal(i);
      m->listOfNormals[i] = t3DVector{v.x(), v.y(), v.z()};
    }
    for (long i = 0; i < nx; ++i) {
      const SPApar_pos t = mesh->get_texture(i);
      m->listOfTexCoords[2 * i] = t.u;
      m->listOfTexCoords[2 * i + 1] = t.v;
    }
    for (long i = 0; i < nt; ++i) {
      const TRIANGLE* t = mesh->get_triangle(i);
      if (t == nullptr) return kBad;
      long v[3], n[3], x[3];
      t->get_vertex_indices(v[0], v[1], v[2]);
      t->get_normal_indices(n[0], n[1], n[2]);
      t->get_texture_indices(x[0], x[1], x[2]);
      t3DTriangle& out = m->listOfTriangles[i];
      const bool normals =
          n[0] >= 0 && n[1] >= 0 && n[2] >= 0 && n[0] < nn && n[1] < nn && n[2] < nn;
      const bool textures =
          x[0] >= 0 && x[1] >= 0 && x[2] >= 0 && x[0] < nx && x[1] < nx && x[2] < nx;
      for (int k = 0; k < 3; ++k) {
        if (v[k] < 0 || v[k] >= np) return kBad;
        out.vertices[k] = &m->listOfPoints[v[k]];
        if (normals) out.normals[k] = &m->listOfNormals[n[k]];
        if (textures) out.texCoords[k] = &m->listOfTexCoords[2 * x[k]];
      }
    }
    const std::string& file = mesh->get_texture_filename();
    if (!file.empty()) m->textureFile = NewString(file, kModule);
    return kOk;
  });
}

long set_TriangleMesh(unsigned long id, const tTriangleListData* m) {
  return Guarded(kModellerFailed, [&] {
    if (m == nullptr) return kBad;
    const long nt = m->numOfTriangles, np = m->numOfPoints, nn = m->numOfNormals,
               nx = m->numOfTexCoords;
    if (nt < 0 || np < 0 || nn < 0 || nx < 0 || (nt > 0 && m->listOfTriangles == nullptr) ||
        (np > 0 && m->listOfPoints == nullptr) || (nn > 0 && m->listOfNormals == nullptr) ||
        (nx > 0 && m->listOfTexCoords == nullptr))
      return kBad;
    // Every triangle's pointers must point into the record's own lists.
    std::vector<long> idx(static_cast<size_t>(nt) * 9, -1);
    for (long i = 0; i < nt; ++i) {
      const t3DTriangle& t = m->listOfTriangles[i];
      const bool normals = t.normals[0] && t.normals[1] && t.normals[2];
      const bool textures = t.texCoords[0] && t.texCoords[1] && t.texCoords[2];
      for (int k = 0; k < 3; ++k) {
        long* slot = &idx[static_cast<size_t>(i) * 9];
        slot[k] = IndexIn(t.vertices[k], m->listOfPoints, np);
        if (slot[k] < 0) return kBad;
        if (normals) {
          slot[3 + k] = IndexIn(t.normals[k], m->listOfNormals, nn);
          if (slot[3 + k] < 0) return kBad;
        }
        if (textures) {
          slot[6 + k] = IndexIn(t.texCoords[k], m->listOfTexCoords, nx, 2);
          if (slot[6 + k] < 0) return kBad;
        }
      }
    }
    Store gm;
    ID* r;
    TRIANGLEMESH* mesh;
    if (const long code = Typed(gm.get(), id, KORVEL_TRIANGLE_MESH, r, mesh)) return code;
    mesh->set_num_of_vertices(np);
    mesh->set_num_of_normals(nn);
    mesh->set_num_of_textures(nx);
    for (long i = 0; i < np; ++i) mesh->set_vertex(i, Pos(m->listOfPoints[i]));
    for (long i = 0; i < nn; ++i)
      mesh->set_normal(
          i, SPAvector(m->listOfNormals[i].x, m->listOfNormals[i].y, m->listOfNormals[i].z));
    for (long i = 0; i < nx; ++i)
      mesh->set_texture(i, SPApar_pos(m->listOfTexCoords[2 * i], m->listOfTexCoords[2 * i + 1]));
    std::vector<TRIANGLE*> made;
    made.reserve(static_cast<size_t>(nt));
    try {
      for (long i = 0; i < nt; ++i) {
        const long* s = &idx[static_cast<size_t>(i) * 9];
        auto* t = new TRIANGLE();
        made.push_back(t);
        t->set_vertex_indices(s[0], s[1], s[2]);
        if (s[3] >= 0) t->set_normal_indices(s[3], s[4], s[5]);
        if (s[6] >= 0) t->set_texture_indices(s[6], s[7], s[8]);
      }
    } catch (...) {
      for (TRIANGLE* t : made) t->lose();
      throw;
    }
    mesh->set_triangles(made);
    mesh->set_texture_filename(m->textureFile != nullptr ? m->textureFile : "");
    return kOk;
  });
}

// ---------------------------------------------------------------- entry functions

long KGS_GetData(long type, unsigned long id, kvs_geometry_object* g) {
  if (g == nullptr) return KVSERR_NULL_POINTER;
  g->type = static_cast<int>(type);
  g->name = nullptr;
  long code = kNoCode;
  switch (type) {
    case GT_POINT:
      code = get_point(id, &g->data.point.x, &g->data.point.y, &g->data.point.z);
      break;
    case GT_LINE:
      code = get_Line(id, &g->data.line.p1, &g->data.line.p2);
      break;
    case GT_LINE_SEGMENT:
      code = get_LineSection(id, &g->data.line.p1, &g->data.line.p2);
      break;
    case GT_POLYLINE:
      code = get_Polygon(id, &g->data.polyline.numOfPoints, &g->data.polyline.points);
      break;
    case GT_CIRCLE: {
      tCircle& c = g->data.circle;
      code = get_Arc(id, &c.center.x, &c.center.y, &c.center.z, &c.radius, &c.majorAxis.x,
                     &c.majorAxis.y, &c.majorAxis.z, &c.minorAxis.x, &c.minorAxis.y, &c.minorAxis.z,
                     &c.startAngle, &c.endAngle);
      break;
    }
    case GT_PLANE: {
      CPlanePV& p = g->data.planePV;
      code =
          get_Plane(id, &p.normal.x, &p.normal.y, &p.normal.z, &p.point.x, &p.point.y, &p.point.z);
      if (code == kOk) MAT_SpanningVectorsFromNormal(&p.u.x, &p.v.x, &p.normal.x);
      break;
    }
    case GT_SPHERE: {
      tSphere& s = g->data.sphere;
      code = get_Sphere(id, &s.center.x, &s.center.y, &s.center.z, &s.radius);
      break;
    }
    case GT_BSPLINE_CURVE: {
      tBSplineCurve& c = g->data.bsplineCurve;
      int rational = 0;
      code = get_BSplineCurve(id, &c.order, &rational, &c.numOfKnots, &c.knots, &c.controlPts,
                              &c.weights);
      if (code == kOk && (c.knots == nullptr || c.numOfKnots <= c.order)) code = kBad;
      if (code == kOk) {
        c.bspType = rational ? BT_RATIONAL : BT_POLYNOMIAL;
        c.numOfControlPts = c.numOfKnots - c.order;
        c.tmin = c.knots[c.order - 1];
        c.tmax = c.knots[c.numOfKnots - c.order];
      }
      break;
    }
    case GT_BSPLINE_SURFACE: {
      tBSplineSurface& s = g->data.bsplineSurface;
      int ru = 0, rv = 0;
      code = get_BSplineSurface(id, &s.ordU, &s.ordV, &ru, &rv, &s.numOfKnotsU, &s.numOfKnotsV,
                                &s.knotsU, &s.knotsV, &s.controlPts, &s.weights);
      if (code == kOk && (s.knotsU == nullptr || s.knotsV == nullptr || s.numOfKnotsU <= s.ordU ||
                          s.numOfKnotsV <= s.ordV))
        code = kBad;
      if (code == kOk) {
        s.bspType = ru == 0 && rv == 0 ? BT_POLYNOMIAL : BT_RATIONAL;
        s.numOfControlPtsU = s.numOfKnotsU - s.ordU;
        s.numOfControlPtsV = s.numOfKnotsV - s.ordV;
        s.umin = s.knotsU[s.ordU - 1];
        s.umax = s.knotsU[s.numOfKnotsU - s.ordU];
        s.vmin = s.knotsV[s.ordV - 1];
        s.vmax = s.knotsV[s.numOfKnotsV - s.ordV];
      }
      break;
    }
    case GT_CONS: {
      tCurveOnSurface& c = g->data.cons;
      code = get_CurveOnSurface(id, &c);
      if (code == kOk) {
        c.sekCurveId = kvs_geometry_object_ref{0, 0, 0, nullptr};
        c.sekCurveLower = 0.0;
        c.sekCurveUpper = 1.0;
      }
      break;
    }
    case GT_FACE:
      code = get_Face(id, &g->data.face.actualSurface, &g->data.face.numOfBoundaries,
                      &g->data.face.boundaries);
      break;
    case GT_TRIANGLE_LIST:
      code = get_TriangleMesh(id, &g->data.triangleList);
      break;
    default:
      break;
  }
  switch (code) {
    case kOk:
      return Guarded(kModellerFailed, [&] {
        Store gm;
        g->name = NewString(gm->Name(id), kModule);
        return kOk;
      });
    case kNoObject:
    case kNoGeometry:
      return KVSERR_ELEMENT_NOT_FOUND;
    case kOtherKind:
      return KVSERR_UNKNOWN_GEOM_TYPE;
    case kNoCode:
      return KVSERR_NOT_YET_IMPLEMENTED;
    default:
      return code;
  }
}

long KGS_SetData(unsigned long id, const kvs_geometry_object* g) {
  if (g == nullptr) return KVSERR_NULL_POINTER;
  const auto& d = g->data;
  switch (g->type) {
    case GT_POINT:
      return set_point(id, d.point.x, d.point.y, d.point.z);
    case GT_LINE:
      return set_Line(id, &d.line.p1, &d.line.p2);
    case GT_LINE_SEGMENT:
      return set_LineSection(id, &d.line.p1, &d.line.p2);
    case GT_POLYLINE:
      return set_Polygon(id, d.polyline.numOfPoints, d.polyline.points);
    case GT_CIRCLE: {
      const tCircle& c = d.circle;
      return set_Arc(id, c.center.x, c.center.y, c.center.z, c.radius, c.majorAxis.x, c.majorAxis.y,
                     c.majorAxis.z, c.minorAxis.x, c.minorAxis.y, c.minorAxis.z, c.startAngle,
                     c.endAngle);
    }
    case GT_PLANE: {
      const CPlanePV& p = d.planePV;
      return set_Plane(id, p.normal.x, p.normal.y, p.normal.z, p.point.x, p.point.y, p.point.z);
    }
    case GT_SPHERE:
      return set_Sphere(id, d.sphere.center.x, d.sphere.center.y, d.sphere.center.z,
                        d.sphere.radius);
    case GT_BSPLINE_CURVE: {
      const tBSplineCurve& c = d.bsplineCurve;
      return set_BSplineCurve(id, c.order, c.bspType == BT_RATIONAL, c.numOfKnots, c.knots,
                              c.controlPts, c.weights);
    }
    case GT_BSPLINE_SURFACE: {
      const tBSplineSurface& s = d.bsplineSurface;
      const int rational = s.bspType == BT_RATIONAL;
      return set_BSplineSurface(id, s.ordU, s.ordV, rational, rational, s.numOfKnotsU,
                                s.numOfKnotsV, s.knotsU, s.knotsV, s.controlPts, s.weights);
    }
    case GT_CONS:
      return set_CurveOnSurface(id, &d.cons);
    case GT_FACE:
      return set_Face(id, static_cast<unsigned long>(d.face.actualSurface.objGlobalID),
                      d.face.numOfBoundaries, d.face.boundaries);
    case GT_TRIANGLE_LIST:
      return set_TriangleMesh(id, &d.triangleList);
    default:
      return Guarded(kModellerFailed, [&] {
        Store gm;
        return gm->Id(id) == nullptr ? kNoObject : kNoCode;
      });
  }
}

}  // extern "C"
