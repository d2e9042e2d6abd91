// Curves on surfaces and the boundary loops of surface parts, on the
// modeller's parameter-space projection and the store's faces and areas.
#include "geom/faceboundaries.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "geom/evalbyid.h"
#include "geom/faceboundaries_detail.h"
#include "geom/kgs.h"
#include "geom/kgs_frame.h"
#include "geom/measure.h"
#include "geomkvs/kvsutilfunc.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/fitting.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/queries.h"

using kgs_frame::Guarded;
using kgs_frame::NewArray;
using kgs_frame::Store;

namespace {

// Projects a B-spline curve into a surface's parameter space and closes it into boundary loops for
// the parts of the surface on either side. The exported calls lead to SingleCons, which yields the
// bare 2D curve, or to FaceBoundaries, which has Side build the loops of both sides, measures them
// with Area and keeps one. closeAlongRectangle is pure geometry and supplies the closing path. The
// rest goes through the store, where temporary objects are made on the construction layer and
// removed again. Records are copied shallowly, so passing one on means giving up the old copy, or
// else not destroying the new one.
constexpr const char* kModule = "faceboundaries.cxx";
// Half of the surplus goes on each side: an extent of 10 gains 1.5 at both ends and becomes 13.
constexpr double kPatchFactor = 1.3;
// An absolute distance in parameter units, not scaled to the size of the rectangle: 0.00009 counts
// as equal, 0.0002 does not.
constexpr double kEqual = 0.0001;
constexpr long kConstructionLayer = -99;

using Records = std::vector<kvs_geometry_object>;

// For loops that are not handed out. The records own their arrays, so a loop sharing arrays with
// another record may go through here once at most.
void Free(Records& records) {
  for (kvs_geometry_object& r : records) DestroyGeoObjCont(&r);
  records.clear();
}

long TypeOf(unsigned long id, long& type) {
  unsigned long local = 0;
  type = 0;
  return KGS_GetLocalIndex(id, &type, &local);
}

// A new empty store object on the construction layer: 0 or the store's
// code, with its identifier and name.
long CreateObject(long type, unsigned long& id, std::string& name) {
  // The name is copied before the store's text is released, because these objects are later
  // removed by name. An empty name tells SingleConsBody and Side that there is nothing to delete.
  long changed = 0;
  unsigned long local = 0;
  char* unique = nullptr;
  const long rc = KGS_Create(type, kConstructionLayer, nullptr, &changed, &local, &id, &unique);
  name = unique != nullptr ? unique : "";
  StrFreeF2(&unique, kModule, __LINE__);
  return rc;
}

// Null when the entity is no INTCURVE; PlanePatch turns that into 15. The definition is used
// without being freed, as it belongs to the store's entity.
bs3_curve CurveOf(unsigned long id) {
  Store gm;
  const auto* ic = dynamic_cast<const INTCURVE*>(gm->GetEntity(id));
  return ic != nullptr ? ic->def() : nullptr;
}

bs3_surface SurfaceOf(unsigned long id) {
  Store gm;
  const auto* s = dynamic_cast<const SPLINE*>(gm->GetEntity(id));
  return s != nullptr ? s->def() : nullptr;
}

t3DPoint T(const SPAposition& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

// The curve's point farthest along the direction: its ends and the best of
// dense samples, refined by golden-section search.
SPAposition Extreme(bs3_curve c, const SPAvector& d) {
  const SPAinterval r = bs3_curve_range(c);
  // Dividing by d % d scales the projection without moving its maximum. The direction must not
  // have zero length, which PlanePatch checks beforehand.
  const double dd = d % d;
  auto value = [&](double t) { return (bs3_curve_eval(c, t) - SPAposition(0, 0, 0)) % d / dd; };
  const int n = 400;
  const double h = r.length() / n;
  // The ends first; a later point replaces the kept one only when larger.
  double best_t = r.start_pt(), best = value(best_t);
  if (value(r.end_pt()) > best) {
    best_t = r.end_pt();
    best = value(best_t);
  }
  // Stays -1 while an end is still the best, and the refinement is then skipped. Otherwise i lies
  // between 1 and 399, so a bracket of one step on both sides stays within the curve's range.
  int best_i = -1;
  for (int i = 1; i < n; ++i) {
    const double t = r.start_pt() + i * h;
    if (value(t) > best) {
      best = value(t);
      best_t = t;
      best_i = i;
    }
  }
  if (best_i > 0) {
    double a = best_t - h, b = best_t + h;
    // Each pass keeps about 0.618 of the bracket, so 60 passes shrink its width of 2h by a factor
    // of roughly 3e-13.
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 60; ++k) {
      const double x1 = b - g * (b - a), x2 = a + g * (b - a);
      if (value(x1) > value(x2))
        b = x2;
      else
        a = x1;
    }
    // With several humps inside the bracket the search may settle on a lower one, so its result
    // replaces the sample only when it is larger.
    const double t = (a + b) / 2;
    if (value(t) > best) best_t = t;
  }
  return bs3_curve_eval(c, best_t);
}

// The patch around a curve on a plane (the plane's axes U and V), grown to
// 1.3 times the curve's extent; 0 or 15.
int PlanePatch(bs3_curve curve, const CPlanePV& plane, kvs_geometry_object& patch) {
  const SPAunit_vector U(plane.u.x, plane.u.y, plane.u.z), V(plane.v.x, plane.v.y, plane.v.z);
  // A zero axis would make Extreme divide by zero, and a null curve cannot be evaluated.
  if (curve == nullptr || U.is_zero() || V.is_zero()) return 15;
  const SPAposition pu = Extreme(curve, U), mu = Extreme(curve, -U);
  const SPAposition pv = Extreme(curve, V), mv = Extreme(curve, -V);
  // Each corner: an extreme point moved along the other axis to the level
  // of the neighbouring one.
  SPAposition c[4] = {pu + ((pv - pu) % V) * V, pv + ((mu - pv) % U) * U, mu + ((mv - mu) % V) * V,
                      mv + ((pu - mv) % U) * U};
  // With perpendicular axes the corners are (max U, max V), (min U, max V), (min U, min V) and
  // (max U, min V), so w is the extent along U and h along V. A curve measuring 10 by 4 gets 1.5
  // more on both sides in U and 0.6 in V, which gives 13 by 5.2.
  const double w = distance_to_point(c[0], c[1]), h = distance_to_point(c[0], c[3]);
  const double grow = (kPatchFactor - 1) / 2;
  c[0] = c[0] + (grow * w) * U + (grow * h) * V;
  c[1] = c[1] - (grow * w) * U + (grow * h) * V;
  c[2] = c[2] - (grow * w) * U - (grow * h) * V;
  c[3] = c[3] + (grow * w) * U - (grow * h) * V;
  const t3DPoint corners[4] = {T(c[0]), T(c[1]), T(c[2]), T(c[3])};
  // Cleared first so that DestroyGeoObjCont finds no stray pointers if the surface cannot be
  // computed.
  std::memset(&patch, 0, sizeof patch);
  patch.type = GT_BSPLINE_SURFACE;
  patch.data.bsplineSurface.bspType = BT_POLYNOMIAL;
  if (KVSU_ComputeSurfaceThroughPoints(corners, &patch) != 0) {
    DestroyGeoObjCont(&patch);
    return 15;
  }
  return 0;
}

// Stores the patch as a construction object: 0 or 15.
int StorePatch(const kvs_geometry_object& patch, unsigned long& id, std::string& name) {
  // The patch record stays with the caller. If the store refuses the data, the empty object is
  // removed again and id goes back to 0.
  id = 0;
  if (CreateObject(GT_BSPLINE_SURFACE, id, name) != 0) return 15;
  if (KGS_SetData(id, &patch) != 0) {
    KGS_DeleteByName(name.c_str());
    id = 0;
    return 15;
  }
  return 0;
}

// The GT_CONS record of a 2D B-spline.
void FillCons(bs2_curve c, kvs_geometry_object& cons) {
  int degree = 0;
  bool rational = false;
  std::vector<SPApar_pos> pts;
  std::vector<double> weights, knots;
  bs2_curve_to_array(c, false, degree, rational, pts, weights, knots);
  // Clearing leaves the name null and the surface reference zero. Side fills in the reference
  // later with SetSurface.
  std::memset(&cons, 0, sizeof cons);
  cons.type = GT_CONS;
  tCurveOnSurface& s = cons.data.cons;
  s.numKnots = static_cast<int>(knots.size());
  s.knots = NewArray<double>(s.numKnots, kModule);
  for (int i = 0; i < s.numKnots; ++i) s.knots[i] = knots[static_cast<std::size_t>(i)];
  s.numCtrlPoints = static_cast<int>(pts.size());
  s.ctrlPoints = NewArray<tParamPoint>(s.numCtrlPoints, kModule);
  s.weights = NewArray<double>(s.numCtrlPoints, kModule);
  for (int i = 0; i < s.numCtrlPoints; ++i) {
    const auto k = static_cast<std::size_t>(i);
    s.ctrlPoints[i] = tParamPoint{pts[k].u, pts[k].v};
    // A non-rational curve gets unit weights, so readers need not tell the two kinds apart.
    s.weights[i] = rational ? weights[k] : 1.0;
  }
  s.order = degree + 1;
}

// A straight segment in parameter space as a GT_CONS record.
kvs_geometry_object Segment(const tParamPoint& a, const tParamPoint& b) {
  kvs_geometry_object r;
  std::memset(&r, 0, sizeof r);
  r.type = GT_CONS;
  tCurveOnSurface& s = r.data.cons;
  s.numKnots = 4;
  s.knots = NewArray<double>(4, kModule);
  // Only the upper two knots are written: the knot vector 0, 0, 1, 1 rests on NewArray returning
  // zeroed memory.
  s.knots[2] = s.knots[3] = 1.0;
  s.numCtrlPoints = 2;
  s.ctrlPoints = NewArray<tParamPoint>(2, kModule);
  s.ctrlPoints[0] = a;
  s.ctrlPoints[1] = b;
  s.weights = NewArray<double>(2, kModule);
  s.weights[0] = s.weights[1] = 1.0;
  s.order = 2;
  return r;
}

// Side names the surface in its loops with this; LoopsArea uses it on copies of the records to
// point them at its temporary surface instead.
void SetSurface(kvs_geometry_object& cons, unsigned long surface) {
  cons.data.cons.actualSurface.typeOfObj = GT_BSPLINE_SURFACE;
  cons.data.cons.actualSurface.objLocalID = static_cast<int>(surface);
  cons.data.cons.actualSurface.objGlobalID = static_cast<long>(surface);
}

// The curve on surface; usedSurface receives the B-spline surface it lies
// on (for a face its underlying surface).
int SingleConsBody(unsigned long curveId, unsigned long surfaceId, kvs_geometry_object& cons,
                   kvs_geometry_object& surface, unsigned long& usedSurface) {
  // The curve is checked before the surface, so 10 wins over 11 when both are of the wrong kind. A
  // failure may leave arrays in surface, which SingleCons releases; cons is written as the last
  // step, after the failing returns.
  long type = 0;
  if (const long rc = TypeOf(curveId, type)) return static_cast<int>(rc);
  if (type != GT_BSPLINE_CURVE) return 10;
  const bs3_curve curve = CurveOf(curveId);
  long stype = 0;
  if (const long rc = TypeOf(surfaceId, stype)) return static_cast<int>(rc);
  std::memset(&surface, 0, sizeof surface);
  if (stype != GT_FACE && stype != GT_PLANE && stype != GT_BSPLINE_SURFACE) return 11;
  if (const long rc = KGS_GetData(stype, surfaceId, &surface)) return static_cast<int>(rc);
  unsigned long sid = surfaceId;
  if (stype == GT_FACE) {
    // The identifier is read before the face's record is destroyed. What lies beneath must again
    // be a plane or a B-spline surface, and it then takes the same path as one passed in directly.
    sid = static_cast<unsigned long>(surface.data.face.actualSurface.objGlobalID);
    DestroyGeoObjCont(&surface);
    std::memset(&surface, 0, sizeof surface);
    if (const long rc = TypeOf(sid, stype)) return static_cast<int>(rc);
    if (stype != GT_PLANE && stype != GT_BSPLINE_SURFACE) return 11;
    if (const long rc = KGS_GetData(stype, sid, &surface)) return static_cast<int>(rc);
  }
  std::string patchName;
  if (stype == GT_PLANE) {
    kvs_geometry_object patch;
    const int rc = PlanePatch(curve, surface.data.planePV, patch);
    DestroyGeoObjCont(&surface);
    std::memset(&surface, 0, sizeof surface);
    if (rc != 0) return rc;
    // From here the patch's arrays belong to surface, so patch itself is not destroyed, even when
    // storing it fails.
    surface = patch;
    if (StorePatch(patch, sid, patchName) != 0) return 15;
  }
  StrFreeF2(&surface.name, kModule, __LINE__);
  surface.name = nullptr;
  // Has to come before the patch is deleted, since SurfaceOf reads the stored object.
  pcurve pc(curve, SurfaceOf(sid), 0.001);
  // The patch goes on every path, also when no curve could be made.
  if (!patchName.empty()) KGS_DeleteByName(patchName.c_str());
  if (pc.cur() == nullptr) return 14;
  FillCons(pc.cur(), cons);
  usedSurface = sid;
  return 0;
}

// The same; on failure the surface record is released and cleared.
int SingleCons(unsigned long curveId, unsigned long surfaceId, kvs_geometry_object& cons,
               kvs_geometry_object& surface, unsigned long& usedSurface) {
  // The body can return before it clears the record itself, for instance with 10 for a wrong
  // curve, and the release below needs a cleared record even then.
  std::memset(&surface, 0, sizeof surface);
  const int rc = SingleConsBody(curveId, surfaceId, cons, surface, usedSurface);
  if (rc != 0) {
    DestroyGeoObjCont(&surface);
    std::memset(&surface, 0, sizeof surface);
  }
  return rc;
}

bool Same(double a, double b) { return std::fabs(a - b) < kEqual; }

// The loops of one side: outer and inner (empty when none).
int Side(unsigned long curve, unsigned long surface, int side, kvs_geometry_object& surfRec,
         Records& outer, Records& inner) {
  // Side 1 is bounded by the curve and its closing path. Side 0 closes the other way round, or is
  // the full rectangle with the curve as a hole. On failure nothing is left for the caller to
  // release.
  kvs_geometry_object cons;
  unsigned long sid = 0;
  if (const int rc = SingleCons(curve, surface, cons, surfRec, sid)) return rc;
  SetSurface(cons, sid);
  // Its ends in parameter space, through a construction object.
  tParamPoint S{0, 0}, E{0, 0};
  {
    unsigned long tmp = 0;
    std::string name;
    long rc = CreateObject(GT_CONS, tmp, name);
    if (rc == 0) rc = KGS_SetData(tmp, &cons);
    if (rc == 0) {
      const tCurveOnSurface& c = cons.data.cons;
      // The evaluation takes an identifier, hence the temporary object. The first and last knots
      // serve as the parameters of the curve's start and end.
      rc = EvalConS2DById(tmp, c.knots[0], &S.u, &S.v);
      if (rc == 0) rc = EvalConS2DById(tmp, c.knots[c.numKnots - 1], &E.u, &E.v);
    }
    if (!name.empty()) KGS_DeleteByName(name.c_str());
    if (rc != 0) {
      DestroyGeoObjCont(&cons);
      DestroyGeoObjCont(&surfRec);
      std::memset(&surfRec, 0, sizeof surfRec);
      return static_cast<int>(rc);
    }
  }
  const tBSplineSurface& b = surfRec.data.bsplineSurface;
  const ParamRect rect{b.umin, b.umax, b.vmin, b.vmax};
  std::vector<tParamPoint> path;
  const int closed = closeAlongRectangle(rect, S, E, side, path);
  // The loop takes over the arrays of cons. A path of n points adds n - 1 segments: E, one corner
  // and S give two, so the loop holds three records. A closed curve has an empty path and stays
  // alone.
  Records loop{cons};
  for (std::size_t i = 1; i < path.size(); ++i) {
    loop.push_back(Segment(path[i - 1], path[i]));
    SetSurface(loop.back(), sid);
  }
  // Here the curve does not divide the rectangle, so side 0 is the whole rectangle with the
  // curve's loop as its inner one. After the shallow copy inner is the owner, because loop goes
  // out of scope without destroying its records.
  if (closed == 0 && side == 0) {
    const tParamPoint k[4] = {{rect.umin, rect.vmin},
                              {rect.umax, rect.vmin},
                              {rect.umax, rect.vmax},
                              {rect.umin, rect.vmax}};
    for (int i = 0; i < 4; ++i) {
      outer.push_back(Segment(k[i], k[(i + 1) % 4]));
      SetSurface(outer.back(), sid);
    }
    inner = loop;
  } else {
    outer = loop;
  }
  return 0;
}

// The area of the face bounded by the loops on a copy of the surface (0
// when it cannot be stored); every object made is removed again.
double LoopsArea(const kvs_geometry_object& surfRec, const Records& outer, const Records& inner) {
  // The names drive the removal at the end, so an object has to be made through create to be
  // cleaned up.
  std::vector<unsigned long> made;
  std::vector<std::string> names;
  auto create = [&](long type) -> unsigned long {
    unsigned long id = 0;
    std::string name;
    if (CreateObject(type, id, name) != 0) return 0;
    made.push_back(id);
    names.push_back(name);
    return id;
  };
  double area = 0.0;
  const unsigned long copy = create(GT_BSPLINE_SURFACE);
  bool ok = copy != 0 && KGS_SetData(copy, &surfRec) == 0;
  std::vector<std::vector<tCurveOnSurfacePart>> parts;
  for (const Records* loop : {&outer, &inner}) {
    // An empty loop adds no boundary, so a face without a hole has its outer border alone.
    if (loop->empty()) continue;
    parts.emplace_back();
    for (const kvs_geometry_object& r : *loop) {
      if (!ok) break;
      // A shallow copy that differs from r only in the surface it names. It must not be destroyed,
      // as its arrays are still those of the caller's record.
      kvs_geometry_object c = r;
      SetSurface(c, copy);
      const unsigned long id = create(GT_CONS);
      ok = id != 0 && KGS_SetData(id, &c) == 0;
      tCurveOnSurfacePart part;
      std::memset(&part, 0, sizeof part);
      part.curveOnSurfaceId.typeOfObj = GT_CONS;
      part.curveOnSurfaceId.objLocalID = static_cast<int>(id);
      part.curveOnSurfaceId.objGlobalID = static_cast<long>(id);
      part.curveOnSurfaceLower = r.data.cons.knots[0];
      part.curveOnSurfaceUpper = r.data.cons.knots[r.data.cons.numKnots - 1];
      parts.back().push_back(part);
    }
  }
  unsigned long face = 0;
  // After a failed step no face is made and the area stays 0, but control still reaches the
  // removal below.
  if (ok) face = create(GT_FACE);
  if (face != 0) {
    std::vector<tFaceBoundary> bounds;
    // The boundaries point into parts, and f points into bounds. Both vectors must stay unchanged
    // until the store has taken the face, and f must not go to DestroyGeoObjCont.
    for (auto& p : parts) bounds.push_back(tFaceBoundary{static_cast<int>(p.size()), p.data()});
    kvs_geometry_object f;
    std::memset(&f, 0, sizeof f);
    f.type = GT_FACE;
    f.data.face.numOfBoundaries = static_cast<int>(bounds.size());
    f.data.face.boundaries = bounds.data();
    f.data.face.actualSurface.typeOfObj = GT_BSPLINE_SURFACE;
    f.data.face.actualSurface.objLocalID = static_cast<int>(copy);
    f.data.face.actualSurface.objGlobalID = static_cast<long>(copy);
    double a = 0.0;
    if (KGS_SetData(face, &f) == 0 && KGS_CalculateArea(face, 0.1, &a) == 0) area = std::fabs(a);
    // The face goes first because it refers to the curves and the surface; the loop below then
    // works backwards, curves before the surface copy.
    KGS_RemoveGeoObject(face);
  }
  // Whatever the face's removal left.
  for (std::size_t i = made.size(); i-- > 0;) KGS_DeleteByName(names[i].c_str());
  return area;
}

// The area of a side: its outer loop's face less its inner loop's, each
// measured on its own, so that the area does not depend on the direction
// in which the hole runs (the curve keeps its own).
double Area(const kvs_geometry_object& surfRec, const Records& outer, const Records& inner) {
  // A rectangle of area 100 with a hole of area 20 gives 80, whichever way the hole's curve runs.
  const double whole = LoopsArea(surfRec, outer, Records());
  if (inner.empty()) return whole;
  return std::fabs(whole - LoopsArea(surfRec, inner, Records()));
}

// The vector is cleared without destroying the records, so their arrays pass to the returned
// array, and a later Free on the vector does nothing.
kvs_geometry_object* HandOut(Records& records) {
  kvs_geometry_object* out =
      NewArray<kvs_geometry_object>(static_cast<long>(records.size()), kModule);
  for (std::size_t i = 0; i < records.size(); ++i) out[i] = records[i];
  records.clear();
  return out;
}

int FaceBoundaries(unsigned long curve, unsigned long surface, int split, int smaller,
                   kvs_geometry_object* surfaceRecord, int* outerCount, kvs_geometry_object** outer,
                   int* innerCount, kvs_geometry_object** inner) {
  // A plane is turned into one stored patch up front, so both sides are computed on the same
  // surface and SingleCons, seeing a B-spline surface, makes no patch of its own.
  long type = 0;
  if (const long rc = TypeOf(surface, type)) return static_cast<int>(rc);
  unsigned long sid = surface;
  unsigned long patchId = 0;
  std::string patchName;
  if (type == GT_PLANE) {
    long ctype = 0;
    if (const long rc = TypeOf(curve, ctype)) return static_cast<int>(rc);
    if (ctype != GT_BSPLINE_CURVE) return 10;
    ScopedGeoObject plane;
    if (KGS_GetData(GT_PLANE, surface, &plane.r) != 0) return 15;
    kvs_geometry_object patch;
    if (PlanePatch(CurveOf(curve), plane.r.data.planePV, patch) != 0) return 15;
    const int rc = StorePatch(patch, patchId, patchName);
    // SingleCons reads the patch back from the store, so the local record is released whether
    // storing it worked or not.
    DestroyGeoObjCont(&patch);
    if (rc != 0) return 15;
    sid = patchId;
  }
  // Removes the patch on early returns and exceptions too. An id of 0 means that the surface was
  // no plane.
  struct PatchGuard {
    unsigned long id;
    ~PatchGuard() {
      if (id != 0) KGS_RemoveGeoObject(id);
    }
  } guard{patchId};
  if (split == 0) {
    kvs_geometry_object cons, surf;
    unsigned long used = 0;
    const int rc = SingleCons(curve, sid, cons, surf, used);
    if (rc != 0) return rc;
    *surfaceRecord = surf;
    Records one{cons};
    *outer = HandOut(one);
    *outerCount = 1;
    return 0;
  }
  kvs_geometry_object surf[2];
  Records outs[2], ins[2];
  double area[2] = {0, 0};
  // Side 1 runs first, so a failure on side 0 has to release side 1's results, while a failure on
  // side 1 leaves nothing to undo.
  for (int side : {1, 0}) {
    const int rc = Side(curve, sid, side, surf[side], outs[side], ins[side]);
    if (rc != 0) {
      if (side == 0) {
        DestroyGeoObjCont(&surf[1]);
        Free(outs[1]);
        Free(ins[1]);
      }
      return rc;
    }
    area[side] = Area(surf[side], outs[side], ins[side]);
  }
  // The default of 1 also settles a tie. With areas 30 for side 0 and 70 for side 1, zeroLarger is
  // false: smaller = 0 compares true with false and picks side 1, while smaller = 1 compares false
  // with false and picks side 0.
  int chosen = 1;
  if (area[0] == 0.0 && area[1] == 0.0) {
    chosen = -1;
  } else if (area[0] != area[1]) {
    const bool zeroLarger = area[0] > area[1];
    chosen = (smaller == 0) == zeroLarger ? 0 : 1;
  }
  // With chosen at -1 both sides are released here.
  for (int side = 0; side < 2; ++side)
    if (side != chosen) {
      DestroyGeoObjCont(&surf[side]);
      Free(outs[side]);
      Free(ins[side]);
    }
  // The counts below are read before HandOut, which empties the vector it is given.
  if (chosen < 0) return 20;
  *surfaceRecord = surf[chosen];
  *outerCount = static_cast<int>(outs[chosen].size());
  *outer = HandOut(outs[chosen]);
  *innerCount = static_cast<int>(ins[chosen].size());
  *inner = ins[chosen].empty() ? nullptr : HandOut(ins[chosen]);
  return 0;
}

}  // namespace

int closeAlongRectangle(const ParamRect& r, const tParamPoint& S, const tParamPoint& E, int side,
                        std::vector<tParamPoint>& path) {
  path.clear();
  // The corners go round the border, so neighbouring indices modulo 4 are neighbouring corners.
  // The path runs from E to S and so continues the curve from its end.
  const tParamPoint K[4] = {{r.umin, r.vmin}, {r.umin, r.vmax}, {r.umax, r.vmax}, {r.umax, r.vmin}};
  auto corners = [&](std::initializer_list<int> ks) {
    for (int k : ks) path.push_back(K[k]);
  };
  const bool eqU = Same(S.u, E.u), eqV = Same(S.v, E.v);
  if (eqU && eqV) return 0;  // C1
  if (eqV) {                 // C2
    path.push_back(E);
    // On a rectangle of 0 to 10 by 0 to 5, S (2, 0) and E (8, 0) give side 1 the segment from E to
    // S. Side 0 goes on from E through (10, 0), (10, 5), (0, 5) and (0, 0) to S.
    if (side == 0) {
      const bool sNearer = std::fabs(S.u - r.umin) <= std::fabs(E.u - r.umin);
      const bool sAtMin = Same(S.v, r.vmin);
      if (sNearer && sAtMin) corners({3, 2, 1, 0});
      if (sNearer && !sAtMin) corners({2, 3, 0, 1});
      if (!sNearer && sAtMin) corners({0, 1, 2, 3});
      if (!sNearer && !sAtMin) corners({1, 0, 3, 2});
    }
    path.push_back(S);
    return 1;
  }
  if (eqU) {  // C3
    path.push_back(E);
    // The same with u and v exchanged: S (0, 1) and E (0, 4) on that rectangle lead from E through
    // (0, 5), (10, 5), (10, 0) and (0, 0) to S.
    if (side == 0) {
      const bool sNearer = std::fabs(S.v - r.vmin) <= std::fabs(E.v - r.vmin);
      const bool sAtMin = Same(S.u, r.umin);
      if (sAtMin && sNearer) corners({1, 2, 3, 0});
      if (sAtMin && !sNearer) corners({0, 3, 2, 1});
      if (!sAtMin && sNearer) corners({2, 1, 0, 3});
      if (!sAtMin && !sNearer) corners({3, 0, 1, 2});
    }
    path.push_back(S);
    return 1;
  }
  // The ends lie on two sides that meet in corner k. For S (0, 2) and E (3, 0) that is (0, 0):
  // side 1 goes through it alone, side 0 through (10, 0), (10, 5) and (0, 5). The first match
  // wins, so ends in the opposite corners (0, 0) and (10, 5) use (0, 5).
  for (int i = 0; i < 4; ++i) {  // C4
    const tParamPoint& k = K[i];
    if ((Same(S.u, k.u) && Same(E.v, k.v)) || (Same(E.u, k.u) && Same(S.v, k.v))) {
      path.push_back(E);
      if (side == 1) {
        path.push_back(k);
      } else {
        // The side from Ki to K(i+1): u = umin, v = vmax, u = umax, v = vmin.
        const bool onNext = i == 0   ? Same(E.u, r.umin)
                            : i == 1 ? Same(E.v, r.vmax)
                            : i == 2 ? Same(E.u, r.umax)
                                     : Same(E.v, r.vmin);
        if (onNext)
          corners({(i + 1) % 4, (i + 2) % 4, (i + 3) % 4});
        else
          corners({(i + 3) % 4, (i + 2) % 4, (i + 1) % 4});
      }
      path.push_back(S);
      return 1;
    }
  }
  // C5: opposite sides.
  struct Opposite {
    bool match;
    std::initializer_list<int> one, zero;
  };
  // For S (0, 1) and E (10, 3) side 1 returns through (10, 0) and (0, 0), side 0 through (10, 5)
  // and (0, 5). The corner next to E comes first in each list.
  const Opposite cases[] = {
      {Same(S.u, r.umin) && Same(E.u, r.umax), {3, 0}, {2, 1}},
      {Same(S.u, r.umax) && Same(E.u, r.umin), {0, 3}, {1, 2}},
      {Same(S.v, r.vmin) && Same(E.v, r.vmax), {1, 0}, {2, 3}},
      {Same(S.v, r.vmax) && Same(E.v, r.vmin), {0, 1}, {3, 2}},
  };
  for (const Opposite& c : cases)
    if (c.match) {
      path.push_back(E);
      corners(side == 1 ? c.one : c.zero);
      path.push_back(S);
      return 1;
    }
  // The two points still close the loop with a straight segment, but the 0 tells Side to treat the
  // result as a hole.
  path.push_back(E);  // C6
  path.push_back(S);
  return 0;
}

double faceBoundaryArea(const kvs_geometry_object& surface, int nOuter,
                        const kvs_geometry_object* outer, int nInner,
                        const kvs_geometry_object* inner) {
  // A null array or a count below 1 gives an empty loop. The copies are shallow and are not
  // destroyed, so the records stay the caller's.
  const Records o(outer, outer + (outer != nullptr && nOuter > 0 ? nOuter : 0));
  const Records i(inner, inner + (inner != nullptr && nInner > 0 ? nInner : 0));
  return Area(surface, o, i);
}

extern "C" {

int KGSU_CreateSingleCons(unsigned long curve, unsigned long surface, kvs_geometry_object* cons,
                          kvs_geometry_object* surfaceRecord) {
  if (cons == nullptr) return 10;
  return static_cast<int>(Guarded(14L, [&]() -> long {
    kvs_geometry_object local, out;
    // A record passed in is cleared without being released first, so it must not own arrays.
    // Without one, local takes its place and is destroyed after success and failure alike, which
    // works because SingleCons leaves it cleared on failure.
    kvs_geometry_object& surf = surfaceRecord != nullptr ? *surfaceRecord : local;
    unsigned long used = 0;
    const int rc = SingleCons(curve, surface, out, surf, used);
    if (surfaceRecord == nullptr) DestroyGeoObjCont(&local);
    if (rc == 0) *cons = out;
    return rc;
  }));
}

int KGSU_CreateFaceBoundaries(unsigned long curve, unsigned long surface, int split, int smaller,
                              kvs_geometry_object* surfaceRecord, int* outerCount,
                              kvs_geometry_object** outer, int* innerCount,
                              kvs_geometry_object** inner) {
  // The outputs that are present are cleared before the null test, so they read as empty even when
  // the call is turned down.
  if (outerCount != nullptr) *outerCount = 0;
  if (outer != nullptr) *outer = nullptr;
  if (innerCount != nullptr) *innerCount = 0;
  if (inner != nullptr) *inner = nullptr;
  if (surfaceRecord == nullptr || outerCount == nullptr || outer == nullptr ||
      innerCount == nullptr || inner == nullptr)
    return 15;
  return static_cast<int>(Guarded(15L, [&]() -> long {
    return FaceBoundaries(curve, surface, split, smaller, surfaceRecord, outerCount, outer,
                          innerCount, inner);
  }));
}

}  // extern "C"
