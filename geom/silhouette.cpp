// Silhouettes of store surfaces and faces: sheet bodies through the
// modeller's hidden-line removal, the pieces turned into edges, cleaned up
// and handed back as B-spline curve records.
#include "geom/silhouette.h"
#include "geom/silhouette_detail.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "geom/conversions.h"
#include "geom/kgs.h"
#include "geom/kgs_frame.h"
#include "geom/mask_members.h"
#include "geom/measure.h"
#include "geom/silhouette_params.h"
#include "geom/silhouette_post.h"
#include "geom/silhouette_progress.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/fitting.h"
#include "platform/modeller/hidden_line.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"

using kgs_frame::Store;
using silhouette_progress::kAbort;
using silhouette_progress::kFinished;
using silhouette_progress::kGoOn;

namespace {

// Computes the silhouette curves of groups seen from an eye point and returns them as B-spline
// curve records. CalcSilhouettes gathers the groups' surfaces and faces, makes a temporary sheet
// body of each, runs the hidden-line removal on them and passes the result to
// postProcessSilhouettes. There the pieces become a work list of edges, which is split, filtered,
// cleaned and converted to records. Between the stages a progress answer is asked for; anything
// but kGoOn ends the work, and the temporary entities are still deleted. The bodies and
// hidden-line edges must live until the post-processing is over, as it reads both.
constexpr const char* kModule = "silhouette.cxx";
constexpr long kSurfaceMask = 1280;   // B-spline surfaces and faces
constexpr long kCurveMask = 128;      // B-spline curves
constexpr long kStraightMask = 4100;  // polylines and line segments

// The error code for a stopped calculation: -10 for an abort, -20 for every other answer. Call it
// only when the answer is not kGoOn, because it has no code for success.
int Code(int answer) { return answer == kAbort ? -10 : -20; }

// The list is emptied too, so no pointer to a deleted body stays behind.
void DeleteBodies(std::vector<BODY*>& bodies) {
  for (BODY* b : bodies) api_del_entity(b);
  bodies.clear();
}

// The vertices at p and q: one shared vertex when they are the same point.
void Vertices(const SPAposition& p, const SPAposition& q, VERTEX*& vp, VERTEX*& vq) {
  vp = new VERTEX(new APOINT(p));
  vq = same_point(p, q, SPAresabs) ? vp : new VERTEX(new APOINT(q));
}

// An edge for which no spline can be made has length 0, so Keep throws it away. The spline is a
// temporary one and is deleted here.
double Length(const EDGE* e) {
  bs3_curve c = edgeSpline(e, SPAresabs);
  if (c == nullptr) return 0.0;
  const double len = std::fabs(bs3_curve_length(c, bs3_curve_range(c)));
  bs3_curve_delete(c);
  return len;
}

// Takes over the edge: it either joins the work list or is deleted at once. The caller must not
// use the pointer afterwards.
void Keep(EDGE* e, std::vector<EDGE*>& work) {
  if (Length(e) > SPAresabs)
    work.push_back(e);
  else
    api_del_entity(e);
}

// The point of a curve entity at t.
bool CurvePoint(const CURVE* c, double t, SPAposition& p) {
  // The spline is made over one parameter unit on either side of t, so that t lies inside its
  // range. If that fails, an interpolated curve can still be evaluated directly from its
  // definition.
  bs3_curve b = bs3_curve_make_cur(c, SPAinterval(t - 1.0, t + 1.0), SPAresabs);
  if (b == nullptr) {
    if (const auto* ic = dynamic_cast<const INTCURVE*>(c); ic != nullptr && ic->def() != nullptr) {
      p = bs3_curve_eval(ic->def(), t);
      return true;
    }
    return false;
  }
  p = bs3_curve_eval(b, t);
  bs3_curve_delete(b);
  return true;
}

// The work list of model edges from the hidden-line edges.
int convertPhlEdges(const std::vector<phlv5_edge*>& phl, std::vector<EDGE*>& work) {
  // The settings are read once, so all segments of a run are filtered alike.
  const PhlShowSegment show = readPhlShowSegment();
  for (const phlv5_edge* h : phl) {
    // Progress is stepped before the null test, so the number of steps matches the total given. On
    // an early return the edges made so far stay in work, and postProcessSilhouettes deletes them.
    const int answer = silhouette_progress::step(static_cast<int>(phl.size()), 1);
    if (answer != kGoOn) return answer;
    if (h == nullptr) continue;
    for (const phlv5_segment& s : h->segments()) {
      // A segment must pass both settings. With outer shown and hidden not shown, first_class 0
      // with second_class 1 is skipped. Class values other than 0 and 1 are not filtered.
      if ((s.first_class == 0 && !show.outer) || (s.first_class == 1 && !show.inner) ||
          (s.second_class == 0 && !show.visible) || (s.second_class == 1 && !show.hidden))
        continue;
      // The geometry is taken from the first source there is: the model edge, then the hidden-line
      // edge's own curve, then its points.
      if (EDGE* m = h->model_edge()) {
        SPAposition ps, pe;
        if (!CurvePoint(m->geometry(), s.start, ps) || !CurvePoint(m->geometry(), s.end, pe))
          continue;
        VERTEX *vs = nullptr, *ve = nullptr;
        Vertices(ps, pe, vs, ve);
        // The new edge covers just the segment's parameter range but uses the model edge's curve
        // and sense.
        Keep(new EDGE(vs, ve, m->geometry(), m->sense(), s.start, s.end), work);
      } else if (bs3_curve c = h->curve()) {
        double a = s.start, b = s.end;
        if (h->sense() > 0) {
          // For a positive sense the range is negated and its ends swapped to keep it ascending: 2
          // to 5 becomes -5 to -2.
          a = -s.end;
          b = -s.start;
        }
        VERTEX *vs = nullptr, *ve = nullptr;
        Vertices(bs3_curve_eval(c, a), bs3_curve_eval(c, b), vs, ve);
        // The curve is copied because h keeps its own, which goes when the hidden-line edges are
        // deleted.
        auto* ic = new INTCURVE(bs3_curve_copy(c));
        auto* e = new EDGE(vs, ve, ic, false, a, b);
        Keep(e, work);
      } else {
        const auto& pts = h->points();
        std::vector<SPAposition> p;
        for (const auto& q : pts) p.emplace_back(q[0], q[1], q[2]);
        // Points are interpolated only if there are at least two and no neighbours lie closer than
        // SPAresabs; otherwise they give no edge.
        bool apart = p.size() >= 2;
        for (std::size_t i = 1; i < p.size() && apart; ++i)
          apart = distance_to_point(p[i - 1], p[i]) >= SPAresabs;
        if (!apart) continue;
        const SPAunit_vector none(0, 0, 0);
        bs3_curve fit = bs3_curve_interp(static_cast<int>(p.size()), p.data(), &none, &none, 0.0);
        EDGE* e = nullptr;
        if (fit != nullptr && api_mk_ed_bs3_curve(fit, e).ok() && e != nullptr) work.push_back(e);
        bs3_curve_delete(fit);
      }
    }
  }
  return 0;
}

// The records of the work list's edges (a tracked array, or null).
void edgesToBSplineCurveRecords(const std::vector<EDGE*>& work, int& count,
                                kvs_geometry_object*& records) {
  count = 0;
  records = nullptr;
  std::vector<bs3_curve> curves;
  // Edges without a spline are left out here, so there can be fewer records than edges.
  for (const EDGE* e : work)
    if (bs3_curve c = edgeSpline(e, SPAresabs)) curves.push_back(c);
  if (!curves.empty()) {
    records = kgs_frame::NewArray<kvs_geometry_object>(static_cast<long>(curves.size()), kModule);
    for (bs3_curve c : curves)
      if (bs3CurveToKgsBSplineCurve(c, &records[count]) == 1) ++count;
  }
  for (bs3_curve& c : curves) bs3_curve_delete(c);
  // With no record made, the caller gets a null pointer and a count of 0, not an empty array.
  if (count == 0) {
    MemFreeF2(&records, kModule, __LINE__);
    records = nullptr;
  }
}

// Runs the stages in a fixed order: crossing edges are split first, so that the removal of inner
// edges works on the pieces, and the clean-up sees what remains. Each stage runs only while the
// answer is kGoOn. Records are made last, so an early stop returns a count of 0 and null.
int postProcessSilhouettes(const std::vector<phlv5_edge*>& phl, const std::vector<BODY*>& bodies,
                           const SPAposition& eye, int& count, kvs_geometry_object*& records) {
  const CalcSilParameters p = readCalcSilParameters();
  count = 0;
  records = nullptr;
  std::vector<EDGE*> work;
  int answer = convertPhlEdges(phl, work);
  if (answer == kGoOn) answer = silhouette_progress::milestone();
  if (answer == kGoOn) answer = splitCrossedEdges(work, p, eye);
  if (answer == kGoOn) answer = silhouette_progress::milestone();
  if (answer == kGoOn) answer = dropInnerEdges(eye, p, work, bodies);
  if (answer == kGoOn) answer = silhouette_progress::milestone();
  if (answer == kGoOn) cleanUpCurves(work, p);
  if (answer == kGoOn) answer = silhouette_progress::milestone();
  if (answer == kGoOn) edgesToBSplineCurveRecords(work, count, records);
  // Runs for every answer, as work may hold edges after a stop too. The records have been made by
  // then.
  deleteEdges(work);
  return answer;
}

}  // namespace

// Any nonzero centreOnBox replaces the target by the centre of the groups' bounding box: corners
// (0, 0, 0) and (4, 2, 6) give (2, 1, 3). If the box cannot be computed, the given target is used.
SPAposition silhouetteViewTarget(int nGroups, const unsigned long* groups,
                                 const SPAposition& target, int centreOnBox) {
  if (centreOnBox == 0) return target;
  double lo[3], hi[3];
  if (KGSU_CalcBoundingBox(nGroups, groups, lo, hi) != 0) return target;
  return SPAposition((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
}

// Rewrites a segment or polyline as a curve of order 2 through the same points. The points are
// copied into new arrays, so in can be freed afterwards. For another type or fewer than two points
// it returns false and leaves out untouched.
bool lineToBSplineCurveRecord(const kvs_geometry_object& in, kvs_geometry_object& out) {
  std::vector<t3DPoint> pts;
  if (in.type == GT_LINE_SEGMENT) {
    pts = {in.data.line.p1, in.data.line.p2};
  } else if (in.type == GT_POLYLINE && in.data.polyline.points != nullptr) {
    pts.assign(in.data.polyline.points, in.data.polyline.points + in.data.polyline.numOfPoints);
  } else {
    return false;
  }
  if (pts.size() < 2) return false;
  const int n = static_cast<int>(pts.size());
  std::memset(&out, 0, sizeof out);
  out.type = GT_BSPLINE_CURVE;
  tBSplineCurve& b = out.data.bsplineCurve;
  b.bspType = 0;
  b.order = 2;
  b.numOfKnots = n + 2;
  b.knots = kgs_frame::NewArray<double>(n + 2, kModule);
  // Evenly spaced knots put control point i at knot i + 1. Three points give the knots 0, 0.25,
  // 0.5, 0.75, 1 and are reached at 0.25, 0.5 and 0.75. This is why the valid range set below
  // leaves out the first and last knot.
  for (int i = 0; i < n + 2; ++i) b.knots[i] = static_cast<double>(i) / (n + 1);
  b.numOfControlPts = n;
  b.controlPts = kgs_frame::NewArray<t3DPoint>(n, kModule);
  b.weights = kgs_frame::NewArray<double>(n, kModule);
  for (int i = 0; i < n; ++i) {
    b.controlPts[i] = pts[static_cast<std::size_t>(i)];
    b.weights[i] = 1.0;
  }
  b.tmin = b.knots[1];
  b.tmax = b.knots[n];
  return true;
}

namespace {

// Appends the groups' curves, polylines and line segments to the array.
void appendGroupCurves(int nGroups, const unsigned long* groups, int& count,
                       kvs_geometry_object*& records) {
  std::vector<kvs_geometry_object> add;
  for (int g = 0; g < nGroups; ++g) {
    std::vector<unsigned long> ids;
    kgs_members::OfMask(groups[g], kCurveMask, ids);
    for (unsigned long id : ids) {
      kvs_geometry_object rec;
      std::memset(&rec, 0, sizeof rec);
      if (KGS_GetData(GT_BSPLINE_CURVE, id, &rec) == 0)
        add.push_back(rec);
      else
        DestroyGeoObjCont(&rec);
    }
    kgs_members::OfMask(groups[g], kStraightMask, ids);
    for (unsigned long id : ids) {
      long type = 0;
      unsigned long local = 0;
      // The type has to be looked up because one mask covers both polylines and segments, while
      // KGS_GetData must be told which to read.
      if (KGS_GetLocalIndex(id, &type, &local) != 0) continue;
      ScopedGeoObject rec;
      if (KGS_GetData(type, id, &rec.r) != 0) continue;
      kvs_geometry_object out;
      if (lineToBSplineCurveRecord(rec.r, out)) add.push_back(out);
    }
  }
  if (add.empty()) return;
  // The new size is counted from the filled records, not from the array's length: 2 silhouettes
  // and 3 group curves need 5 slots.
  const std::size_t total = static_cast<std::size_t>(count) + add.size();
  auto* grown = static_cast<kvs_geometry_object*>(MemReAllocF2(
      reinterpret_cast<void**>(&records), total * sizeof(kvs_geometry_object), kModule, __LINE__));
  if (grown == nullptr) {
    // Without room the group curves are dropped and their arrays freed; the silhouette records and
    // their count stay as they were.
    for (kvs_geometry_object& r : add) DestroyGeoObjCont(&r);
    return;
  }
  records = grown;
  for (const kvs_geometry_object& r : add) records[count++] = r;
}

int CalcSilhouettes(int nGroups, const unsigned long* groups, const SPAposition& eye,
                    const SPAposition& givenTarget, int centreOnBox, int withoutGroupCurves,
                    int* nCurves, kvs_geometry_object** curves) {
  silhouette_progress::reset();
  int answer = silhouette_progress::milestone();
  if (answer != kGoOn) return Code(answer);
  // The members and their sheet bodies.
  std::vector<unsigned long> members;
  for (int g = 0; g < nGroups && groups != nullptr; ++g) {
    std::vector<unsigned long> some;
    kgs_members::OfMask(groups[g], kSurfaceMask, some);
    members.insert(members.end(), some.begin(), some.end());
  }
  std::vector<BODY*> bodies;
  for (unsigned long id : members) {
    ENTITY* entity = nullptr;
    {
      // The store is held only for the lookup; the block ends before the modeller work starts.
      Store gm;
      entity = gm->GetEntity(id);
    }
    long type = 0;
    unsigned long local = 0;
    KGS_GetLocalIndex(id, &type, &local);
    // A member that yields no body is passed over, and the silhouettes are computed from the
    // others.
    BODY* body = nullptr;
    if (type == GT_BSPLINE_SURFACE) {
      const auto* spline = dynamic_cast<const SPLINE*>(entity);
      if (spline == nullptr || !api_make_spline(spline, body).ok()) body = nullptr;
    } else if (type == GT_FACE) {
      ENTITY* copy = nullptr;
      // The body is built from a copy, so the store's own face does not become part of a temporary
      // body that is deleted later. If no body can be made, the copy has to be deleted here.
      if (entity != nullptr && api_copy_entity_contents(entity, copy).ok()) {
        FACE* f = dynamic_cast<FACE*>(copy);
        if (f == nullptr || !api_mk_by_faces(nullptr, 1, &f, body).ok()) {
          api_del_entity(copy);
          body = nullptr;
        }
      }
    }
    if (body != nullptr) bodies.push_back(body);
  }
  answer = silhouette_progress::milestone();
  if (answer != kGoOn) {
    DeleteBodies(bodies);
    return Code(answer);
  }
  const SPAposition target = silhouetteViewTarget(nGroups, groups, givenTarget, centreOnBox);
  // Hidden lines.
  std::vector<phlv5_edge*> phl;
  {
    api_initialize_hidden_line_removal();
    const PhlParameters hp = readPhlParameters();
    phlv5_options options;
    options.set_resolution(hp.resolution);
    options.set_sag_resolution(hp.sagResolution);
    options.set_self_calibrate(hp.selfCalibrate != 0);
    options.set_self_approx_surface(hp.selfApproxSurface != 0);
    options.set_smooth_cosine(hp.smoothCosine);
    ENTITY_LIST input;
    for (BODY* b : bodies) input.add(b);
    // A centreOnBox of 1 moves the target and also sets this flag; another nonzero value moves the
    // target only.
    api_phlv5_compute(input, 0, eye, target, centreOnBox == 1 ? 1 : 0, phl, &options);
    api_terminate_hidden_line_removal();
  }
  answer = silhouette_progress::milestone();
  if (answer == kGoOn) {
    int count = 0;
    kvs_geometry_object* records = nullptr;
    answer = postProcessSilhouettes(phl, bodies, eye, count, records);
    if (answer == kGoOn) {
      // Group curves are added after the post-processing, so they are neither split nor filtered
      // with the silhouettes. They go in unless withoutGroupCurves is set.
      if (withoutGroupCurves == 0) appendGroupCurves(nGroups, groups, count, records);
      *nCurves = count;
      *curves = records;
    } else {
      for (int i = 0; i < count; ++i) DestroyGeoObjCont(&records[i]);
      MemFreeF2(&records, kModule, __LINE__);
    }
  }
  // Only now may these go: the edge conversion reads the hidden-line edges and dropInnerEdges is
  // given the bodies. Stops during the post-processing come through here too.
  api_del_phlv5_edges(phl);
  DeleteBodies(bodies);
  return answer == kGoOn ? 0 : Code(answer);
}

}  // namespace

// Clears whichever outputs it is given before doing anything else, so that a failed run leaves a
// count of 0 and null. If either output pointer is null, it returns 0 without calculating. On
// success the caller receives the record array together with the arrays inside the records.
extern "C" int KGSU_CalcSilhouettes(int nGroups, const unsigned long* groups, double eyeX,
                                    double eyeY, double eyeZ, double targetX, double targetY,
                                    double targetZ, int centreOnBox, int withoutGroupCurves,
                                    int* nCurves, kvs_geometry_object** curves) {
  if (nCurves != nullptr) *nCurves = 0;
  if (curves != nullptr) *curves = nullptr;
  if (nCurves == nullptr || curves == nullptr) return 0;
  return static_cast<int>(kgs_frame::Guarded(-20L, [&]() -> long {
    return CalcSilhouettes(nGroups, groups, SPAposition(eyeX, eyeY, eyeZ),
                           SPAposition(targetX, targetY, targetZ), centreOnBox, withoutGroupCurves,
                           nCurves, curves);
  }));
}
