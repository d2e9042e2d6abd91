/*
 * Answers geometry queries by turning an identifier into an entity, taking the B-spline from it
 * and handing the evaluation to the modeller. The look-up helpers return 0 or an error code, which
 * the public functions pass straight on; the curve-on-surface pair folds every look-up failure
 * into 1. Each public body runs inside Guarded with the code meant for a failure there. Outputs
 * are written last, after the checks have passed.
 */
#include "geom/evalbyid.h"

#include "geom/kgs_frame.h"
#include "platform/modeller/evaluate.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"

namespace {

using kgs_frame::Guarded;
using kgs_frame::Store;

// The object's entity as E: 0, 3012 without an object, 3006 for another
// entity.  The store is held only for the look-up.
template <class E>
long EntityOf(unsigned long id, E*& entity) {
  ENTITY* found = nullptr;
  {
    // Testing the object first keeps two cases apart: an unknown identifier gives
    // KVSERR_ELEMENT_NOT_FOUND, while an object whose entity is null fails the cast below and
    // gives KVSERR_UNKNOWN_GEOM_TYPE. The pointer is used after this block ends, so the entity
    // must stay alive until the caller has finished.
    Store gm;
    if (gm->Id(id) == nullptr) return KVSERR_ELEMENT_NOT_FOUND;
    found = gm->GetEntity(id);
  }
  entity = dynamic_cast<E*>(found);
  return entity != nullptr ? 0 : KVSERR_UNKNOWN_GEOM_TYPE;
}

// The B-spline curve of a curve object and its range.
long CurveOf(unsigned long id, bs3_curve& curve, SPAinterval& range) {
  INTCURVE* ic = nullptr;
  if (const long code = EntityOf(id, ic)) return code;
  curve = ic->def();
  // A curve entity without a B-spline gets the same code as a missing object. The test must
  // precede the range query, which needs a curve.
  if (curve == nullptr) return KVSERR_ELEMENT_NOT_FOUND;
  range = bs3_curve_range(curve);
  return 0;
}

// The B-spline surface of a surface object.
long SurfaceOf(unsigned long id, bs3_surface& surface) {
  SPLINE* spline = nullptr;
  if (const long code = EntityOf(id, spline)) return code;
  surface = spline->def();
  return surface != nullptr ? 0 : KVSERR_ELEMENT_NOT_FOUND;
}

// Compares without tolerance: for a range of 0 to 1, the value 1 passes and 1.000001 does not. A
// NaN fails both comparisons and is refused too.
bool Within(const SPAinterval& r, double t) { return t >= r.start_pt() && t <= r.end_pt(); }

bool WithinSurface(bs3_surface s, double u, double v) {
  return Within(bs3_surface_range_u(s), u) && Within(bs3_surface_range_v(s), v);
}

// The coedge's parameter-space curve, or null.
const PCURVE* ParameterCurveOf(unsigned long id) {
  // A missing object, another kind of entity and a coedge without a usable parameter-space curve
  // all end as null, so callers need one test.
  COEDGE* coedge = nullptr;
  if (EntityOf(id, coedge) != 0) return nullptr;
  const PCURVE* pc = coedge->geometry();
  return pc != nullptr && pc->def() != nullptr ? pc : nullptr;
}

t3DPoint Point(const SPAposition& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

}  // namespace

int EvalBSplineCurveById(unsigned long id, double t, t3DPoint* point) {
  return static_cast<int>(Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    bs3_curve c = nullptr;
    SPAinterval r;
    if (const long code = CurveOf(id, c, r)) return code;
    if (!Within(r, t)) return KVSERR_INVALID_PARAMETER;
    *point = Point(bs3_curve_eval(c, t));
    return 0;
  }));
}

int LengthBSplineCurveById(unsigned long id, double t1, double t2, double* length) {
  return static_cast<int>(Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    bs3_curve c = nullptr;
    SPAinterval r;
    if (const long code = CurveOf(id, c, r)) return code;
    // The order of t1 and t2 is free: 3 and 1 go to the modeller as the interval from 3 to 1.
    // Equal values give 0 without a modeller call.
    if (!Within(r, t1) || !Within(r, t2)) return KVSERR_INVALID_PARAMETER;
    *length = t1 == t2 ? 0.0 : bs3_curve_length(c, SPAinterval(t1, t2));
    return 0;
  }));
}

int LengthParamBSplineCurveById(unsigned long id, double t0, double length, double* t) {
  return static_cast<int>(Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    bs3_curve c = nullptr;
    SPAinterval r;
    if (const long code = CurveOf(id, c, r)) return code;
    if (!Within(r, t0)) return KVSERR_INVALID_PARAMETER;
    // The result goes into a local first, so the caller's t keeps its value when the modeller
    // cannot reach the length.
    double reached = t0;
    if (!bs3_curve_length_param(c, t0, length, reached)) return KVSERR_INVALID_PARAMETER;
    *t = reached;
    return 0;
  }));
}

int EvalBSplineSurfaceById(unsigned long id, double u, double v, t3DPoint* point) {
  return static_cast<int>(Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    bs3_surface s = nullptr;
    if (const long code = SurfaceOf(id, s)) return code;
    if (!WithinSurface(s, u, v)) return KVSERR_INVALID_PARAMETER;
    *point = Point(bs3_surface_eval(s, SPApar_pos(u, v)));
    return 0;
  }));
}

int GetBSplineSurfaceNormalById(unsigned long id, double u, double v, t3DVector* normal) {
  return static_cast<int>(Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    bs3_surface s = nullptr;
    if (const long code = SurfaceOf(id, s)) return code;
    if (!WithinSurface(s, u, v)) return KVSERR_INVALID_PARAMETER;
    const SPAvector n = bs3_surface_normal(s, SPApar_pos(u, v));
    *normal = t3DVector{n.x(), n.y(), n.z()};
    return 0;
  }));
}

int EstimateBSplineSurfaceParameterById(unsigned long id, double x, double y, double z, double* u,
                                        double* v) {
  return static_cast<int>(Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    bs3_surface s = nullptr;
    if (const long code = SurfaceOf(id, s)) return code;
    const SPApar_pos uv = bs3_surface_estimate_param(s, SPAposition(x, y, z));
    *u = uv.u;
    *v = uv.v;
    return 0;
  }));
}

int EvalConS2DById(unsigned long id, double t, double* u, double* v) {
  return static_cast<int>(Guarded(1, [&]() -> long {
    const PCURVE* pc = ParameterCurveOf(id);
    if (pc == nullptr) return 1;
    // The curve's position is its B-spline's point shifted by the offset;
    // the offset is taken off again.
    const SPApar_pos p = bs2_curve_eval(pc->def(), t);
    *u = p.u;
    *v = p.v;
    return 0;
  }));
}

int EvalConS3DById(unsigned long id, double t, t3DPoint* point) {
  return static_cast<int>(Guarded(1, [&]() -> long {
    const PCURVE* pc = ParameterCurveOf(id);
    // Unlike the two-dimensional query, this one also needs the surface, since the parameter point
    // is mapped through it.
    if (pc == nullptr || pc->surface() == nullptr) return 1;
    SPApar_pos p = bs2_curve_eval(pc->def(), t);
    // The offset must be added before the surface is evaluated. A curve point (0.2, 0.5) with
    // offset (1, 0) is evaluated at (1.2, 0.5), whereas EvalConS2DById reports (0.2, 0.5) for it.
    p.u += pc->offset_u();
    p.v += pc->offset_v();
    *point = Point(bs3_surface_eval(pc->surface(), p));
    return 0;
  }));
}
