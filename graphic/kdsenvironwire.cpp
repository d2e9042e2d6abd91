// Wire representation of environment objects: primitive lists from the
// geometry, adaptive sampling per knot span, face boundaries and iso-lines
// clipped by scan lines in parameter space, merging, boxes, compilation.
#include "graphic/kdsenvironwire.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory.h"
#include "geom/evalbyid.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdserror.h"
#include "graphic/kdsmarker.h"

namespace {

using kds_environ::module;

// ---------------------------------------------------------------- work areas

KDS_EnvironPrim gNodes[KDS_ENVWIRE_NODES];
// Headers and points are handed out in order, like the nodes, and each request that no longer fits
// goes to a memory pool instead. An entry's address therefore tells where it came from, and the
// give functions test it before freeing.
KDS_EnvironPolyline gHeaders[KDS_ENVWIRE_HEADERS];
KDS_Float3 gPoints[KDS_ENVWIRE_POINTS];
// Entries taken so far from each static area. They grow with each take and fall back to zero in
// resetAreas alone, so giving back a single static entry does not make its room usable again.
int32_t gNodeCount = 0;
int32_t gHeaderCount = 0;
int32_t gPointCount = 0;
// Trial polylines: B-spline curve, curve on surface, line of constant v,
// line of constant u.
enum { kTrialCurve = 0, kTrialCons = 1, kTrialConstV = 2, kTrialConstU = 3 };
KDS_Float3 gTrial[4][KDS_ENVWIRE_TRIAL];
// Parameter pairs of surface lines: trial and line.
double gParams[2][KDS_ENVWIRE_PARAMS][2];

// Makes all static entries available again at once. A list still held by a caller would then be
// overwritten by the next one, so at most one list may be in use at a time.
void resetAreas() { gNodeCount = gHeaderCount = gPointCount = 0; }

// True for an address inside the static node array. The end address is excluded, since it is one
// past the last node.
bool inNodes(const void* p) {
  return p >= static_cast<const void*>(gNodes) &&
         p < static_cast<const void*>(gNodes + KDS_ENVWIRE_NODES);
}
bool inHeaders(const void* p) {
  return p >= static_cast<const void*>(gHeaders) &&
         p < static_cast<const void*>(gHeaders + KDS_ENVWIRE_HEADERS);
}
bool inPoints(const void* p) {
  return p >= static_cast<const void*>(gPoints) &&
         p < static_cast<const void*>(gPoints + KDS_ENVWIRE_POINTS);
}

// A block from a pool; null when the pool has none to give.
void* poolAlloc(KDS_MemList* pool, int32_t count, int32_t size) {
  void* block = nullptr;
  // A count of zero gives null just as a failed allocation does, so callers with a possibly empty
  // array test the count first and do not take null for a shortage of memory.
  if (count <= 0) return nullptr;
  if (KDS_IntUtil_MemList_Alloc(pool, count, size, &block) != KDS_OK) return nullptr;
  return block;
}
// Accepts null, which lets clean-up code run over partly built structures. The pool gets the
// address of the local copy, so the caller's own pointer keeps its old value and must be dropped
// or overwritten.
void poolFree(KDS_MemList* pool, void* block) {
  if (block != nullptr) KDS_IntUtil_MemList_Free(pool, &block);
}

// n points from the static area (all of them fit) or the pool.
KDS_Float3* takePoints(int32_t n) {
  if (n <= 0) return nullptr;
  // A request is not split between the two sources. With 10 points left, a request for 12 goes
  // whole to the pool and leaves the counter alone, so a later request for 8 still fits in the
  // area.
  if (gPointCount + n <= KDS_ENVWIRE_POINTS) {
    KDS_Float3* p = gPoints + gPointCount;
    gPointCount += n;
    return p;
  }
  return static_cast<KDS_Float3*>(poolAlloc(&module().allocPool, n, sizeof(KDS_Float3)));
}
void givePoints(KDS_Float3* p) {
  if (p != nullptr && !inPoints(p)) poolFree(&module().allocPool, p);
}

KDS_EnvironPolyline* takeHeader() {
  if (gHeaderCount < KDS_ENVWIRE_HEADERS) return &gHeaders[gHeaderCount++];
  return static_cast<KDS_EnvironPolyline*>(
      poolAlloc(&module().allocPool, 1, sizeof(KDS_EnvironPolyline)));
}
// Frees the points before the header, because the header holds the one pointer to them. Static
// parts are skipped one by one, so a static header with pool points, or the reverse, is handled
// correctly.
void giveHeader(KDS_EnvironPolyline* h) {
  if (h == nullptr) return;
  givePoints(h->points);
  if (!inHeaders(h)) poolFree(&module().allocPool, h);
}

KDS_EnvironPrim* takeNode() {
  if (gNodeCount < KDS_ENVWIRE_NODES) return &gNodes[gNodeCount++];
  return static_cast<KDS_EnvironPrim*>(poolAlloc(&module().primPool, 1, sizeof(KDS_EnvironPrim)));
}
// Does not unlink the node. The caller must have read its next pointer beforehand, as the node's
// block may be gone afterwards. Nodes come from primPool, while headers and points come from
// allocPool.
void giveNode(KDS_EnvironPrim* n) {
  giveHeader(n->data);
  if (!inNodes(n)) poolFree(&module().primPool, n);
}

// The kinds whose nodes carry a polyline header. For the head and attribute nodes the data pointer
// stays null, so code that walks a list must check the kind before it reads data.
bool hasData(int32_t kind) {
  return kind == KDS_ENVPRIM_POLYLINE || kind == KDS_ENVPRIM_MARKERS || kind == KDS_ENVPRIM_POLYGON;
}

KDS_Float3 toFloat(const t3DPoint& p) {
  return KDS_Float3{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// An array of trivially copyable records in a pool (face work data and
// crossing records).
template <typename T>
struct PoolArray {
  KDS_MemList* pool;
  T* data = nullptr;
  int32_t size = 0;
  int32_t capacity = 0;
  explicit PoolArray(KDS_MemList* p) : pool(p) {}
  // Copying is forbidden because two copies would hold the same block and both destructors would
  // free it.
  PoolArray(const PoolArray&) = delete;
  PoolArray& operator=(const PoolArray&) = delete;
  // Frees the array's own block and nothing that its elements point to. Elements that own memory,
  // such as cache entries, must be released before this runs.
  ~PoolArray() { poolFree(pool, data); }
  // Appends a copy, growing the block 16, 32, 64 and so on. When memory is short it returns false
  // and leaves the contents as they were. Growth moves the elements, so pointers into data taken
  // earlier are invalid after a push, and v must not refer to an element of this array.
  bool push(const T& v) {
    if (size == capacity) {
      const int32_t grown = capacity == 0 ? 16 : capacity * 2;
      T* fresh = static_cast<T*>(poolAlloc(pool, grown, sizeof(T)));
      if (fresh == nullptr) return false;
      if (size > 0) std::memcpy(static_cast<void*>(fresh), data, sizeof(T) * size);
      poolFree(pool, data);
      data = fresh;
      capacity = grown;
    }
    data[size++] = v;
    return true;
  }
};

// ---------------------------------------------------------------- list building

struct Builder {
  // The builder does not own the list: it has no destructor, and MakePrims releases from head when
  // a step fails.
  KDS_EnvironPrim* head = nullptr;
  KDS_EnvironPrim* tail = nullptr;
  // A new node (kinds 2 to 4 with a polyline of n points); null when memory
  // is short.
  KDS_EnvironPrim* add(int32_t kind, int32_t n = 0) {
    // The tail moves only on success, so after a failure the list is still well formed up to the
    // last good node and can be released from the head.
    KDS_EnvironPrim* node = KDS_IntUtil_EnvironWire_Append(tail, kind, n);
    if (node != nullptr) tail = node;
    return node;
  }
};

// Evaluates a sampler at n equally spaced parameters from a to b (the last
// one at b itself).  A failed evaluation gives the origin for the first
// point and the previous point for the others.
template <typename Eval>
void fillPoints(KDS_Float3* p, int32_t n, double a, double b, Eval eval) {
  if (n <= 0) return;
  // Reads p[i - 1] when an evaluation fails, so the points must be produced in ascending order of
  // i.
  auto store = [&](int32_t i, double t) {
    t3DPoint q;
    if (eval(i, t, &q))
      p[i] = toFloat(q);
    else
      p[i] = i == 0 ? KDS_Float3{0.0f, 0.0f, 0.0f} : p[i - 1];
  };
  KDS_IntUtil_ForEachParameter(n, a, b, store);
}

// The point count of a piece from its 6-point trial polyline.
int32_t pointsOfTrial(KDS_Float3* trial) {
  // Wraps the trial array, which must hold KDS_ENVWIRE_TRIAL points, and derives the final count
  // from two measures of it: its length and its largest coordinate difference. A longer piece is
  // thus measured before any memory is taken for it.
  KDS_Polyline line{KDS_ENVWIRE_TRIAL, trial};
  return KDS_IntUtil_NumPointsOfCurve(KDS_Laenge_Polygonzug(&line),
                                      KDS_MaxKoordDiff_Polygonzug(&line));
}

// The knot-interval pieces of [a, b]: callback(lo, hi) for every pair of
// consecutive knots k(i-1) < k(i) whose part inside [a, b] has length.
template <typename Fn>
int32_t forEachPiece(int32_t count, const double* knots, double a, double b, Fn fn) {
  // A missing knot array counts as having no pieces, not as an error. The callers then add no
  // polylines.
  if (knots == nullptr) return KDS_OK;
  for (int32_t i = 1; i < count; ++i) {
    // Repeated knots enclose no length and are skipped. For knots 0, 0, 1, 2, 2 and the range 0.5
    // to 2 the callback gets (0.5, 1) and then (1, 2). A nonzero result from the callback ends the
    // loop and is handed on.
    if (!(knots[i - 1] < knots[i])) continue;
    const double lo = std::max(knots[i - 1], a), hi = std::min(knots[i], b);
    if (!(lo < hi)) continue;
    if (const int32_t rc = fn(lo, hi)) return rc;
  }
  return KDS_OK;
}

// B-spline curve: one sampled polyline per knot span.
int32_t curveLines(Builder& b, unsigned long id, const tBSplineCurve& c) {
  // The infinite bounds leave the knots themselves as limits, so the whole curve is covered. Each
  // span gets its own point count, and the polylines that meet at a knot are joined later by
  // Merge.
  return forEachPiece(c.numOfKnots, c.knots, -HUGE_VAL, HUGE_VAL, [&](double lo, double hi) {
    KDS_Polyline trial{KDS_ENVWIRE_TRIAL, gTrial[kTrialCurve]};
    KDS_IntUtil_SampleBSplineCurve(&trial, id, lo, hi);
    // The span is sampled twice: first coarsely into the trial area to find n, then with n points
    // straight into the new node.
    const int32_t n = pointsOfTrial(gTrial[kTrialCurve]);
    KDS_EnvironPrim* node = b.add(KDS_ENVPRIM_POLYLINE, n);
    if (node == nullptr) return static_cast<int32_t>(KDS_NULL_POINTER_ASSIGNED);
    KDS_IntUtil_SampleBSplineCurve(node->data, id, lo, hi);
    return static_cast<int32_t>(KDS_OK);
  });
}

// Curve on surface in space: one polyline per knot span of its own knots.
int32_t consLines(Builder& b, unsigned long id, const tCurveOnSurface& c) {
  // The store's evaluator reports success as 0, while fillPoints expects true, hence the
  // comparison. The index argument is not needed here.
  auto eval = [id](int32_t, double t, t3DPoint* q) { return EvalConS3DById(id, t, q) == 0; };
  return forEachPiece(c.numKnots, c.knots, -HUGE_VAL, HUGE_VAL, [&](double lo, double hi) {
    fillPoints(gTrial[kTrialCons], KDS_ENVWIRE_TRIAL, lo, hi, eval);
    const int32_t n = pointsOfTrial(gTrial[kTrialCons]);
    KDS_EnvironPrim* node = b.add(KDS_ENVPRIM_POLYLINE, n);
    if (node == nullptr) return static_cast<int32_t>(KDS_NULL_POINTER_ASSIGNED);
    fillPoints(node->data->points, n, lo, hi, eval);
    return static_cast<int32_t>(KDS_OK);
  });
}

// The surface's first and last knots.
struct Domain {
  double u0, u1, v0, v1;
};
// A direction without knots keeps the range 0 to 0. Lines running in that direction then have no
// length, and forEachPiece yields nothing for them.
Domain domainOf(const tBSplineSurface& s) {
  Domain d{0, 0, 0, 0};
  if (s.numOfKnotsU > 0 && s.knotsU != nullptr) {
    d.u0 = s.knotsU[0];
    d.u1 = s.knotsU[s.numOfKnotsU - 1];
  }
  if (s.numOfKnotsV > 0 && s.knotsV != nullptr) {
    d.v0 = s.knotsV[0];
    d.v1 = s.knotsV[s.numOfKnotsV - 1];
  }
  return d;
}

// Fills n (u, v) pairs of a line of constant v (constU false: u runs from a
// to b) or constant u.
void fillPairs(double (*uv)[2], int32_t n, bool constU, double fixed, double a, double b) {
  // The pair is stored as (u, v) whichever parameter runs. For constant v = 2 and u from 0 to 1
  // with three points this gives (0, 2), (0.5, 2), (1, 2).
  auto put = [&](int32_t i, double t) {
    uv[i][0] = constU ? fixed : t;
    uv[i][1] = constU ? t : fixed;
  };
  KDS_IntUtil_ForEachParameter(n, a, b, put);
}

// Evaluates the surface at the pairs into the points.
void evalPairs(unsigned long surface, double (*uv)[2], int32_t n, KDS_Float3* p) {
  for (int32_t i = 0; i < n; ++i) {
    t3DPoint q;
    if (EvalBSplineSurfaceById(surface, uv[i][0], uv[i][1], &q) == 0)
      p[i] = toFloat(q);
    else
      p[i] = i == 0 ? KDS_Float3{0.0f, 0.0f, 0.0f} : p[i - 1];
  }
}

// A line of constant v (u from a to b) or of constant u (v from a to b) on
// the surface, cut at the knots of the running parameter.
int32_t surfaceLine(Builder& b, unsigned long surface, const tBSplineSurface& s, bool constU,
                    double fixed, double a, double c) {
  // The line is cut at the knots of the parameter that changes: a line of constant u runs along v
  // and needs the V knots, and the other way round.
  const int32_t count = constU ? s.numOfKnotsV : s.numOfKnotsU;
  const double* knots = constU ? s.knotsV : s.knotsU;
  KDS_Float3* trial = gTrial[constU ? kTrialConstU : kTrialConstV];
  return forEachPiece(count, knots, a, c, [&](double lo, double hi) {
    fillPairs(gParams[0], KDS_ENVWIRE_TRIAL, constU, fixed, lo, hi);
    evalPairs(surface, gParams[0], KDS_ENVWIRE_TRIAL, trial);
    const int32_t n = pointsOfTrial(trial);
    double(*uv)[2] = gParams[1];
    // Short pieces use the static pair array, longer ones a temporary block. The block is freed
    // further down whether or not the node could be made, so the failure of add must not return
    // early.
    if (n > KDS_ENVWIRE_PARAMS) {
      uv = static_cast<double(*)[2]>(poolAlloc(&module().tempPool, n, sizeof(double[2])));
      if (uv == nullptr) return static_cast<int32_t>(KDS_ERR_MEMORY_ALLOC);
    }
    KDS_EnvironPrim* node = b.add(KDS_ENVPRIM_POLYLINE, n);
    if (node != nullptr) {
      fillPairs(uv, n, constU, fixed, lo, hi);
      evalPairs(surface, uv, n, node->data->points);
    }
    if (uv != gParams[1]) poolFree(&module().tempPool, uv);
    return static_cast<int32_t>(node == nullptr ? KDS_NULL_POINTER_ASSIGNED : KDS_OK);
  });
}

// Boundary and iso-lines of a B-spline surface.
int32_t surfaceLines(Builder& b, unsigned long id, const tBSplineSurface& s,
                     const int32_t* counts) {
  const Domain d = domainOf(s);
  // The first attribute node opens the boundary and the second one the iso-lines. Compile counts
  // these nodes to choose between the two line attributes, so both are added even when no
  // iso-lines follow.
  if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  int32_t rc = KDS_OK;
  // All four sides run towards the larger parameter. The side at u0 ends at (u0, v1), where the
  // side at v1 starts, so Merge can join these two. A different order here changes which sides
  // become one polyline.
  if ((rc = surfaceLine(b, id, s, false, d.v0, d.u0, d.u1)) != KDS_OK) return rc;
  if ((rc = surfaceLine(b, id, s, true, d.u0, d.v0, d.v1)) != KDS_OK) return rc;
  if ((rc = surfaceLine(b, id, s, false, d.v1, d.u0, d.u1)) != KDS_OK) return rc;
  if ((rc = surfaceLine(b, id, s, true, d.u1, d.v0, d.v1)) != KDS_OK) return rc;
  if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // The counts include the two boundary lines. A count of 5 leaves 3 inner lines, at 1/4, 1/2 and
  // 3/4 of the range; a count of 2 or less, or a null array, leaves none. The first count is for
  // lines of constant v, the second for constant u.
  const int32_t n1 = counts != nullptr ? counts[0] - 2 : 0;
  const int32_t n2 = counts != nullptr ? counts[1] - 2 : 0;
  for (int32_t k = 1; k <= n1; ++k) {
    const double v = d.v0 + k * (d.v1 - d.v0) / (n1 + 1);
    if ((rc = surfaceLine(b, id, s, false, v, d.u0, d.u1)) != KDS_OK) return rc;
  }
  for (int32_t k = 1; k <= n2; ++k) {
    const double u = d.u0 + k * (d.u1 - d.u0) / (n2 + 1);
    if ((rc = surfaceLine(b, id, s, true, u, d.v0, d.v1)) != KDS_OK) return rc;
  }
  return KDS_OK;
}

// A circle or arc as one polyline.
int32_t circleLine(Builder& b, const KDS_CircleDef& c) {
  // The point count is computed first and used both for the node and for the fill, so the two must
  // come from the same circle definition.
  const int32_t n = KDS_IntUtil_NumPointsOfCircle(&c);
  KDS_EnvironPrim* node = b.add(KDS_ENVPRIM_POLYLINE, n);
  if (node == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  return KDS_IntUtil_CirclePoints(&c, n, node->data->points);
}

int32_t sphereLines(Builder& b, const tSphere& s, const int32_t* counts) {
  if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // Unlike the surface counts, these are used as they are, with nothing taken off for boundary
  // lines, because a sphere has none.
  const int32_t c1 = counts != nullptr ? counts[0] : 0;
  const int32_t c2 = counts != nullptr ? counts[1] : 0;
  const double r = s.radius;
  constexpr double kPi = 3.14159265358979323846;
  for (int32_t k = 1; k <= c1; ++k) {
    // Heights of the horizontal circles, strictly between the poles. For radius 10 and 3 circles
    // they are -5, 0 and 5.
    const double h = -r + k * 2.0 * r / (c1 + 1);
    // The radius at height h follows from r² = h² + radius². The max keeps a slightly negative
    // rounding result away from the square root.
    const KDS_CircleDef c{std::sqrt(std::max(0.0, r * r - h * h)),  0.0,       2.0 * kPi,
                          {s.center.x, s.center.y, s.center.z + h}, {1, 0, 0}, {0, 1, 0}};
    if (const int32_t rc = circleLine(b, c)) return rc;
  }
  for (int32_t i = 0; i < c2; ++i) {
    // Half circles from the top pole to the bottom one: angle 0 lies on +z and pi on -z. With 4 of
    // them the planes are turned by 0, 90, 180 and 270 degrees, which covers both halves of each
    // full circle.
    const double phi = i * 2.0 * kPi / c2;
    const KDS_CircleDef c{r,         0.0,
                          kPi,       {s.center.x, s.center.y, s.center.z},
                          {0, 0, 1}, {std::sin(phi), std::cos(phi), 0}};
    if (const int32_t rc = circleLine(b, c)) return rc;
  }
  return KDS_OK;
}

// ---------------------------------------------------------------- faces

// One fetched curve on surface of the face's cache.
struct ConsEntry {
  // The first three fields are the key, copied from the reference's type, local and global
  // identifier; `third` is the global one. The entry owns data: both its contents and its block
  // from faceConsPool.
  int32_t type;
  int32_t id;
  long third;
  kvs_geometry_object* data;
};

// Releases the curve-on-surface cache.
void releaseCache(PoolArray<ConsEntry>& cache) {
  // Destroys the contents of each object before its block, which holds the pointers to them.
  // Setting the size to zero makes a second call do nothing, which matters because faceLines
  // releases early and its guard calls again.
  for (int32_t i = 0; i < cache.size; ++i) {
    if (cache.data[i].data == nullptr) continue;
    DestroyGeoObjCont(cache.data[i].data);
    poolFree(&module().faceConsPool, cache.data[i].data);
    cache.data[i].data = nullptr;
  }
  cache.size = 0;
}

// The parameter-space loops, with the pools they live in.
struct FaceLoops {
  KDS_EnvironParamFace face{0, nullptr, {0, 0, 0, 0}};
  ~FaceLoops() {
    // Relies on two habits of the code that builds the loops: arrays are zeroed when taken, and a
    // count is set only once its array exists. A build that stops half way then holds null
    // pointers, which poolFree skips.
    KDS_MemList* pool = &module().faceIntsectPool;
    for (int32_t l = 0; l < face.count; ++l) {
      KDS_EnvironParamLoop& loop = face.loops[l];
      for (int32_t c = 0; c < loop.count; ++c) {
        KDS_EnvironParamCoedge& co = loop.coedges[c];
        for (int32_t p = 0; p < co.count; ++p) poolFree(pool, co.lines[p].uv);
        poolFree(pool, co.lines);
      }
      poolFree(pool, loop.coedges);
    }
    poolFree(pool, face.loops);
  }
};

template <typename T>
T* zeroed(KDS_MemList* pool, int32_t n) {
  // The zeros are needed by the clean-up code, which walks these records even when they were never
  // filled.
  T* p = static_cast<T*>(poolAlloc(pool, n, sizeof(T)));
  if (p != nullptr) std::memset(static_cast<void*>(p), 0, sizeof(T) * n);
  return p;
}

// The parameter-space polylines of one coedge of the curve on surface.
int32_t coedgeLines(unsigned long id, const tCurveOnSurface& c, double t0, double t1,
                    KDS_EnvironParamCoedge* out) {
  KDS_MemList* pool = &module().faceIntsectPool;
  // A start parameter above the end one means that the coedge runs against its curve. The pieces
  // are always enumerated upwards and turned round when stored. Equal parameters give no pieces
  // and end in KDS_ERR_INVALID_DATA.
  const bool forward = t1 > t0;
  const double lo = forward ? t0 : t1, hi = forward ? t1 : t0;
  // The first pass only counts. The second pass uses the same knots and bounds, so it finds the
  // same number of pieces and stays inside the array.
  int32_t pieces = 0;
  forEachPiece(c.numKnots, c.knots, lo, hi, [&](double, double) {
    ++pieces;
    return static_cast<int32_t>(KDS_OK);
  });
  if (pieces == 0) return KDS_ERR_INVALID_DATA;
  out->lines = zeroed<KDS_EnvironParamLine>(pool, pieces);
  if (out->lines == nullptr) return KDS_ERR_MEMORY_ALLOC;
  // Set together with the array and before any line is filled, so that FaceLoops frees the array
  // and its lines if a later allocation fails.
  out->count = pieces;
  int32_t k = 0;
  auto eval3 = [id](int32_t, double t, t3DPoint* q) { return EvalConS3DById(id, t, q) == 0; };
  return forEachPiece(c.numKnots, c.knots, lo, hi, [&](double a, double b) {
    // The point count comes from the curve's shape in space, although the stored points are
    // parameter pairs. The boundary is later drawn from exactly these pairs, so this decides how
    // smooth it looks.
    fillPoints(gTrial[kTrialCons], KDS_ENVWIRE_TRIAL, a, b, eval3);
    const int32_t n = pointsOfTrial(gTrial[kTrialCons]);
    // Of three pieces in a backward coedge, the first enumerated goes to place 2 and the last to
    // place 0. With the points inside each piece reversed too, the lines run from t0 to t1.
    KDS_EnvironParamLine& line = out->lines[forward ? k : pieces - 1 - k];
    ++k;
    line.uv = static_cast<double*>(poolAlloc(pool, n, sizeof(double[2])));
    if (line.uv == nullptr) return static_cast<int32_t>(KDS_ERR_MEMORY_ALLOC);
    line.count = n;
    // A backward coedge stores its points in reverse.
    auto slot = [&](int32_t i) { return line.uv + 2 * (forward ? i : n - 1 - i); };
    // A failed evaluation repeats the previous sample. That sample is found through slot, since in
    // a backward coedge it lies one place higher, not lower.
    auto store = [&](int32_t i, double t) {
      double u = 0.0, v = 0.0;
      double* dst = slot(i);
      if (EvalConS2DById(id, t, &u, &v) == 0) {
        dst[0] = u;
        dst[1] = v;
      } else if (i == 0) {
        dst[0] = dst[1] = 0.0;
      } else {
        dst[0] = slot(i - 1)[0];
        dst[1] = slot(i - 1)[1];
      }
    };
    KDS_IntUtil_ForEachParameter(n, a, b, store);
    return static_cast<int32_t>(KDS_OK);
  });
}

// The box is laid out as u min, u max, v min, v max. Starting inverted lets widen work without a
// special first case, and widening by an empty box changes nothing.
void emptyBox(double* box) {
  box[0] = box[2] = HUGE_VAL;
  box[1] = box[3] = -HUGE_VAL;
}
void widen(double* box, const double* other) {
  box[0] = std::min(box[0], other[0]);
  box[1] = std::max(box[1], other[1]);
  box[2] = std::min(box[2], other[2]);
  box[3] = std::max(box[3], other[3]);
}

bool sameRef(const kvs_geometry_object_ref& a, const kvs_geometry_object_ref& b) {
  return a.typeOfObj == b.typeOfObj && a.objLocalID == b.objLocalID &&
         a.objGlobalID == b.objGlobalID;
}

// Boundary and clipped iso-lines of a face.
int32_t faceLines(Builder& b, const tFace& face, const int32_t* counts) {
  // The surface.
  kvs_geometry_object surface{};
  const unsigned long sid = static_cast<unsigned long>(face.actualSurface.objLocalID);
  if (KGS_GetData(face.actualSurface.typeOfObj, sid, &surface) != 0) {
    // The guard below does not exist yet at this point, so whatever a failed call left in the
    // object is destroyed here.
    DestroyGeoObjCont(&surface);
    return KDS_ERR_KGSCALL;
  }
  // From here on each return destroys the surface's contents. The reference s points into them and
  // is valid until the function ends.
  struct SurfaceGuard {
    kvs_geometry_object* s;
    ~SurfaceGuard() { DestroyGeoObjCont(s); }
  } surfaceGuard{&surface};
  const tBSplineSurface& s = surface.data.bsplineSurface;

  // The curve-on-surface cache.
  PoolArray<ConsEntry> cache(&module().faceConsPool);
  // Declared after the cache and therefore destroyed before it, so the fetched curves are released
  // while the array that lists them still exists.
  struct CacheGuard {
    PoolArray<ConsEntry>* c;
    ~CacheGuard() { releaseCache(*c); }
  } cacheGuard{&cache};
  // Finds a fetched curve by all three parts of its reference. The pointer is valid until the next
  // push, which may move the entries; the second loop uses it when pushing has ended.
  auto lookup = [&](const kvs_geometry_object_ref& r) -> ConsEntry* {
    for (int32_t i = 0; i < cache.size; ++i) {
      const ConsEntry& e = cache.data[i];
      if (e.type == r.typeOfObj && e.id == r.objLocalID && e.third == r.objGlobalID)
        return &cache.data[i];
    }
    return nullptr;
  };
  for (int32_t l = 0; l < face.numOfBoundaries; ++l) {
    const tFaceBoundary& loop = face.boundaries[l];
    for (int32_t k = 0; k < loop.numOfCurveOnSurface; ++k) {
      const kvs_geometry_object_ref& r = loop.curveOnSurfaceParts[k].curveOnSurfaceId;
      // A curve used by several coedges, such as both sides of a seam, is fetched once and shared.
      if (lookup(r) != nullptr) continue;
      auto* g = zeroed<kvs_geometry_object>(&module().faceConsPool, 1);
      if (g == nullptr) return KDS_ERR_MEMORY_ALLOC;
      // The entry joins the cache before its data is fetched, so the guard cleans up if the fetch
      // fails. Only when the push itself fails does the block have to be freed by hand.
      if (!cache.push(ConsEntry{r.typeOfObj, r.objLocalID, r.objGlobalID, g})) {
        poolFree(&module().faceConsPool, g);
        return KDS_ERR_MEMORY_ALLOC;
      }
      if (KGS_GetData(r.typeOfObj, static_cast<unsigned long>(r.objLocalID), g) != 0)
        return KDS_ERR_KGSCALL;
      // The curve's parameter pairs are evaluated on the face's surface below. Pairs belonging to
      // another surface would give meaningless points, so the whole face is refused.
      if (!sameRef(g->data.cons.actualSurface, face.actualSurface))
        return KDS_ERR_WRONG_CONS_IN_FACE;
    }
  }

  // The parameter-space loops.
  KDS_MemList* pool = &module().faceIntsectPool;
  FaceLoops loops;
  KDS_EnvironParamFace& pf = loops.face;
  if (face.numOfBoundaries > 0) {
    pf.loops = zeroed<KDS_EnvironParamLoop>(pool, face.numOfBoundaries);
    if (pf.loops == nullptr) return KDS_ERR_MEMORY_ALLOC;
    pf.count = face.numOfBoundaries;
  }
  for (int32_t l = 0; l < face.numOfBoundaries; ++l) {
    const tFaceBoundary& loop = face.boundaries[l];
    KDS_EnvironParamLoop& pl = pf.loops[l];
    if (loop.numOfCurveOnSurface > 0) {
      pl.coedges = zeroed<KDS_EnvironParamCoedge>(pool, loop.numOfCurveOnSurface);
      if (pl.coedges == nullptr) return KDS_ERR_MEMORY_ALLOC;
      pl.count = loop.numOfCurveOnSurface;
    }
    for (int32_t k = 0; k < loop.numOfCurveOnSurface; ++k) {
      const tCurveOnSurfacePart& part = loop.curveOnSurfaceParts[k];
      // Not null, because the loop above has either cached each reference of the face or returned.
      const ConsEntry* e = lookup(part.curveOnSurfaceId);
      if (const int32_t rc =
              coedgeLines(static_cast<unsigned long>(e->id), e->data->data.cons,
                          part.curveOnSurfaceLower, part.curveOnSurfaceUpper, &pl.coedges[k]))
        return rc;
    }
  }
  // The boxes must be filled before the scan lines, which use them to skip loops and coedges. The
  // copy taken next sets the spacing of the iso-lines.
  KDS_IntUtil_EnvironWire_ParamBoxes(&pf);
  double box[4];
  std::memcpy(box, pf.box, sizeof box);
  // Clamped to the surface's domain.
  const Domain d = domainOf(s);
  for (int32_t l = 0; l < pf.count; ++l)
    for (int32_t c = 0; c < pf.loops[l].count; ++c)
      for (int32_t p = 0; p < pf.loops[l].coedges[c].count; ++p) {
        KDS_EnvironParamLine& line = pf.loops[l].coedges[c].lines[p];
        for (int32_t i = 0; i < line.count; ++i) {
          // Keeps evaluation inside the knot range. With a domain of 0 to 1, a u of 1.0000001
          // becomes 1 and a u of -0.2 becomes 0.
          line.uv[2 * i] = std::min(std::max(line.uv[2 * i], d.u0), d.u1);
          line.uv[2 * i + 1] = std::min(std::max(line.uv[2 * i + 1], d.v0), d.v1);
        }
      }
  // The boundary and the iso-lines need just the surface and the stored pairs, so the curves are
  // given back before more memory is taken.
  releaseCache(cache);

  // Boundary.
  if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  for (int32_t l = 0; l < pf.count; ++l)
    for (int32_t c = 0; c < pf.loops[l].count; ++c)
      for (int32_t p = 0; p < pf.loops[l].coedges[c].count; ++p) {
        const KDS_EnvironParamLine& line = pf.loops[l].coedges[c].lines[p];
        KDS_EnvironPrim* node = b.add(KDS_ENVPRIM_POLYLINE, line.count);
        if (node == nullptr) return KDS_NULL_POINTER_ASSIGNED;
        // The boundary is evaluated on the surface from the stored pairs, not from the curve in
        // space, so it lies on the same surface as the iso-lines. The flat u, v array is read as
        // pairs.
        evalPairs(sid, reinterpret_cast<double(*)[2]>(line.uv), line.count, node->data->points);
      }

  // Iso-lines over the intervals inside the face.
  if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // Without loops there is nothing to clip against, and the face gets its two attribute nodes
  // alone.
  if (pf.count == 0) return KDS_OK;
  const int32_t n1 = counts != nullptr ? counts[0] - 2 : 0;
  const int32_t n2 = counts != nullptr ? counts[1] - 2 : 0;
  std::vector<std::pair<double, double>> intervals;
  // Pass 0 draws lines of constant v and pass 1 lines of constant u, the order in which the counts
  // are given.
  for (int32_t pass = 0; pass < 2; ++pass) {
    const bool constU = pass == 1;
    const int32_t n = constU ? n2 : n1;
    const double lo = constU ? box[0] : box[2], hi = constU ? box[1] : box[3];
    for (int32_t k = 1; k <= n; ++k) {
      // The lines are spread over the extent of the loops and not over the whole surface. For
      // loops reaching from v = 2 to 6 and three lines these are v = 3, 4 and 5.
      const double x = lo + k * (hi - lo) / (n + 1);
      // ScanLine appends to the vector, so intervals of the previous line would otherwise be drawn
      // again at the new x.
      intervals.clear();
      if (const int32_t rc = KDS_IntUtil_EnvironWire_ScanLine(&pf, constU, x, &intervals))
        return rc;
      for (const auto& iv : intervals)
        if (const int32_t rc = surfaceLine(b, sid, s, constU, x, iv.first, iv.second)) return rc;
    }
  }
  return KDS_OK;
}

// ---------------------------------------------------------------- scan line

enum Side { kBelow = -1, kOn = 0, kAbove = 1 };
// How a segment or a box range lies relative to the scan line: wholly to one side, through it, on
// it, or with one end on it and the other below or above.
enum SegClass { kNone, kCross, kAlong, kTouchBelow, kTouchAbove };

// Values within 1e-8 of the line count as on it. For x = 0.5, a value of 0.500000001 is kOn and
// 0.6 is kAbove. The tolerance keeps a corner on the line from being seen as two separate
// crossings.
Side classify(double w, double x) {
  if (w > x + 1e-8) return kAbove;
  if (w < x - 1e-8) return kBelow;
  return kOn;
}
SegClass classOf(Side a, Side b) {
  if (a == b) return a == kOn ? kAlong : kNone;
  if (a != kOn && b != kOn) return kCross;
  const Side off = a == kOn ? b : a;
  return off == kBelow ? kTouchBelow : kTouchAbove;
}

// A crossing record: a point (start = end) or a run.
struct Crossing {
  int32_t kind;  // 1 point, 2 run
  // While a loop is walked, start and end follow the direction of the walk, so start may be the
  // larger. They are put in order just before sorting.
  double start;
  double end;
  int32_t flag;  // 1 crossing, 2 touch
};
enum { kPoint = 1, kRun = 2, kCrossFlag = 1, kTouchFlag = 2 };

}  // namespace

// Builds the boxes from the coedges up to the face. A loop or coedge without points keeps an
// inverted box, which does not read as lying to one side of a scan line; ScanLine therefore tests
// for an empty loop separately.
void KDS_IntUtil_EnvironWire_ParamBoxes(KDS_EnvironParamFace* face) {
  emptyBox(face->box);
  for (int32_t l = 0; l < face->count; ++l) {
    KDS_EnvironParamLoop& loop = face->loops[l];
    emptyBox(loop.box);
    for (int32_t c = 0; c < loop.count; ++c) {
      KDS_EnvironParamCoedge& co = loop.coedges[c];
      emptyBox(co.box);
      for (int32_t p = 0; p < co.count; ++p)
        for (int32_t i = 0; i < co.lines[p].count; ++i) {
          const double u = co.lines[p].uv[2 * i], v = co.lines[p].uv[2 * i + 1];
          const double pt[4] = {u, u, v, v};
          widen(co.box, pt);
        }
      widen(loop.box, co.box);
    }
    widen(face->box, loop.box);
  }
}

// Appends to out the parts of the line that lie inside the face. Each loop is walked once and
// leaves records where it meets the line; the records of all loops are then sorted, and each
// crossing switches between outside and inside. Outer loops and holes need no distinction. On an
// error out may be left unchanged while the caller stops.
int32_t KDS_IntUtil_EnvironWire_ScanLine(const KDS_EnvironParamFace* face, int32_t constantU,
                                         double x, std::vector<std::pair<double, double>>* out) {
  // wi is the place in a pair of the coordinate held constant, 0 for u and 1 for v; ti is that of
  // the running one. In a box, 2 * wi and 2 * wi + 1 are the matching limits.
  const int wi = constantU ? 0 : 1, ti = 1 - wi;
  // The class of a w range [lo, hi].
  auto rangeClass = [x](double lo, double hi) { return classOf(classify(lo, x), classify(hi, x)); };
  const double* fb = face->box;
  if (rangeClass(fb[2 * wi], fb[2 * wi + 1]) == kNone) return KDS_OK;
  PoolArray<Crossing> records(&module().allocPool);
  for (int32_t l = 0; l < face->count; ++l) {
    const KDS_EnvironParamLoop& loop = face->loops[l];
    if (loop.count == 0 || rangeClass(loop.box[2 * wi], loop.box[2 * wi + 1]) == kNone) continue;
    // The loop's last point.
    const double* prev = nullptr;
    // Starting from the last point of the last non-empty line makes the closing segment part of
    // the walk, so a loop need not repeat its first point.
    for (int32_t c = loop.count - 1; c >= 0 && prev == nullptr; --c)
      for (int32_t p = loop.coedges[c].count - 1; p >= 0 && prev == nullptr; --p)
        if (loop.coedges[c].lines[p].count > 0)
          prev = loop.coedges[c].lines[p].uv + 2 * (loop.coedges[c].lines[p].count - 1);
    if (prev == nullptr) continue;
    // kStart means nothing has been walked yet, kOff that the last step stayed to one side,
    // kAtPoint that the last step made or used a point record, and kAlongLine that the walk is on
    // the line within a run.
    enum State { kStart, kOff, kAtPoint, kAlongLine } state = kStart;
    // The side from which the walk last came to the line, or on which it now is. Comparing it with
    // the side it leaves to tells a crossing from a touch.
    Side side = kOn;  // none
    const int32_t first = records.size;
    // A record made at the very start of the walk and the side to which
    // the walk first leaves the line there.
    bool startMade = false;
    Side firstLeave = kOn;
    for (int32_t c = 0; c < loop.count; ++c) {
      const KDS_EnvironParamCoedge& co = loop.coedges[c];
      // The previous point is included because the segment leading into the coedge may meet the
      // line even when the coedge itself does not.
      const double lo = std::min(co.box[2 * wi], prev[wi]);
      const double hi = std::max(co.box[2 * wi + 1], prev[wi]);
      if (rangeClass(lo, hi) == kNone) {
        // Leaves state, side and previous point as a full walk of the coedge would have, so the
        // next coedge continues correctly.
        state = kOff;
        side = classify(lo, x);
        for (int32_t p = co.count - 1; p >= 0; --p)
          if (co.lines[p].count > 0) {
            prev = co.lines[p].uv + 2 * (co.lines[p].count - 1);
            break;
          }
        continue;
      }
      for (int32_t p = 0; p < co.count; ++p)
        for (int32_t i = 0; i < co.lines[p].count; ++i) {
          const double* next = co.lines[p].uv + 2 * i;
          // Points repeated where lines and coedges join are skipped. The previous point stays, so
          // a chain of tiny steps is taken as one segment once it has grown long enough.
          if (std::fabs(next[0] - prev[0]) <= 1e-8 && std::fabs(next[1] - prev[1]) <= 1e-8)
            continue;
          const Side a = classify(prev[wi], x), e = classify(next[wi], x);
          const SegClass k = classOf(a, e);
          Crossing* last = records.size > first ? &records.data[records.size - 1] : nullptr;
          if (k == kNone) {
            state = kOff;
            side = a;
          } else if (k == kCross) {
            // Linear interpolation along the segment. From t = 2 at w = 1 to t = 6 at w = 3, a
            // line at x = 1.5 is met at t = 3. The divisor is not zero, as the two ends lie on
            // opposite sides of the tolerance band.
            const double t =
                prev[ti] + (x - prev[wi]) * (next[ti] - prev[ti]) / (next[wi] - prev[wi]);
            if (!records.push(Crossing{kPoint, t, t, kCrossFlag})) return KDS_ERR_MEMORY_ALLOC;
            state = kAtPoint;
            side = e;
          } else if (e == kOn && a != kOn) {
            // Ends on the line.
            if (!records.push(Crossing{kPoint, next[ti], next[ti], kCrossFlag}))
              return KDS_ERR_MEMORY_ALLOC;
            state = kAtPoint;
            // The record is taken as a crossing for now. The side of arrival is kept so that the
            // segment leaving the line can turn it into a touch.
            side = a;
          } else if (a == kOn && e != kOn) {
            // Starts on the line.
            if (state == kStart) {
              if (!records.push(Crossing{kPoint, prev[ti], prev[ti], kCrossFlag}))
                return KDS_ERR_MEMORY_ALLOC;
              // The walk began on the line, so its side of arrival is still unknown. It is settled
              // after the last segment, with the help of firstLeave.
              startMade = true;
              firstLeave = e;
            } else if ((state == kAtPoint || state == kAlongLine) && last != nullptr) {
              // Arriving from below and leaving to below again is a touch, which does not switch
              // between inside and outside. Leaving to the other side keeps the crossing flag.
              if (e == side) last->flag = kTouchFlag;
              // A run that began at the start of the walk leaves the line here for the first time.
              // The size test makes sure that this is still the loop's first record.
              if (startMade && firstLeave == kOn && records.size - 1 == first) firstLeave = e;
            } else {
              return KDS_ERR_INVALID_CASE;
            }
            state = kAtPoint;
            side = e;
          } else {
            // Along the line.
            if (state == kAtPoint && last != nullptr) {
              // The point where the walk reached the line becomes the start of a run. Its flag
              // stays until the walk leaves the line.
              last->kind = kRun;
              last->end = next[ti];
            } else if (state == kStart) {
              if (!records.push(Crossing{kRun, prev[ti], next[ti], kCrossFlag}))
                return KDS_ERR_MEMORY_ALLOC;
              startMade = true;
            } else if (state == kAlongLine && last != nullptr) {
              // Further segments on the line lengthen the same run, so a straight edge of many
              // points gives one record.
              last->end = next[ti];
            } else {
              return KDS_ERR_INVALID_CASE;
            }
            state = kAlongLine;
          }
          prev = next;
        }
    }
    // The loop's closing point.
    if (records.size - first >= 2) {
      Crossing& head = records.data[first];
      const Crossing& tail = records.data[records.size - 1];
      // Both values are read from the loop's last stored point when the walk begins and ends on
      // the line there, so an exact comparison is enough. The place was then recorded twice, and
      // the two records must become one or the crossing would count double.
      if (tail.end == head.start) {
        // A run through the closing point is entered from the side the walk
        // arrived from (`side`) and left to the side it first left to: a
        // touch when both agree.  A point there keeps its crossing flag.
        const bool run = head.kind == kRun || tail.kind == kRun;
        const int32_t flag =
            startMade && run && firstLeave != kOn && firstLeave == side ? kTouchFlag : head.flag;
        // A run at the tail replaces a point at the head, and two runs are joined from the tail's
        // start to the head's end. With a run at the head and a point at the tail, the head
        // already covers both.
        if (head.kind == kPoint && tail.kind == kRun)
          head = tail;
        else if (head.kind == kRun && tail.kind == kRun)
          head.start = tail.start;
        // Written after the replacement above, which would otherwise bring in the tail's flag.
        if (startMade) head.flag = flag;
        --records.size;
      }
    }
  }
  // Runs from their smaller to their larger end, then ascending.
  for (int32_t i = 0; i < records.size; ++i)
    if (records.data[i].start > records.data[i].end)
      std::swap(records.data[i].start, records.data[i].end);
  // Sorts the records of all loops together, so the hole's records fall between those of the outer
  // loop. Records with equal starts keep the order of the walk.
  std::stable_sort(records.data, records.data + records.size,
                   [](const Crossing& a, const Crossing& b) { return a.start < b.start; });
  // Crossings at 1, 3, 5 and 8 give the intervals 1 to 3 and 5 to 8. Crossings at 1 and 6 with a
  // touching run from 3 to 4 give 1 to 3 and 4 to 6, as the run belongs to the boundary. A
  // touching point does not split an interval, and touches outside are ignored.
  bool inside = false;
  double enter = 0.0;
  for (int32_t i = 0; i < records.size; ++i) {
    const Crossing& r = records.data[i];
    if (!inside) {
      if (r.flag == kCrossFlag) {
        inside = true;
        // After a run the interval begins at its far end, so the stretch along the boundary is not
        // drawn a second time as an iso-line.
        enter = r.end;
      }
    } else if (r.flag == kCrossFlag) {
      out->emplace_back(enter, r.start);
      inside = false;
    } else if (r.kind == kRun) {
      out->emplace_back(enter, r.start);
      enter = r.end;
    }
  }
  return KDS_OK;
}

// ---------------------------------------------------------------- list functions

KDS_EnvironPrim* KDS_IntUtil_EnvironWire_NewList(void) {
  // Starting a list reuses the static areas, so a list made earlier must have been released or no
  // longer be needed.
  resetAreas();
  KDS_EnvironPrim* head = takeNode();
  // The head carries no data and is not drawn. It gives the builder a tail to append to from the
  // beginning.
  if (head != nullptr) *head = KDS_EnvironPrim{KDS_ENVPRIM_HEAD, nullptr, nullptr};
  return head;
}

// Makes a node, with header and points for the kinds that carry them, and links it behind tail if
// there is one. The points are not initialised, so the caller must fill all n of them. On failure
// all that was taken is given back, the list is unchanged and the result is null.
KDS_EnvironPrim* KDS_IntUtil_EnvironWire_Append(KDS_EnvironPrim* tail, int32_t kind, int32_t n) {
  KDS_EnvironPrim* node = takeNode();
  if (node == nullptr) return nullptr;
  *node = KDS_EnvironPrim{kind, nullptr, nullptr};
  if (hasData(kind)) {
    KDS_EnvironPolyline* h = takeHeader();
    if (h == nullptr) {
      giveNode(node);
      return nullptr;
    }
    *h = KDS_EnvironPolyline{0, nullptr};
    if (n > 0) {
      h->points = takePoints(n);
      if (h->points == nullptr) {
        // The header is not attached to the node yet, so it has to be given back separately.
        giveHeader(h);
        giveNode(node);
        return nullptr;
      }
      h->count = n;
    }
    node->data = h;
  }
  // Linking comes last, so the list never contains a node whose memory is incomplete.
  if (tail != nullptr) tail->next = node;
  return node;
}

void KDS_IntUtil_EnvironWire_Release(KDS_EnvironPrim** head) {
  if (head != nullptr) {
    for (KDS_EnvironPrim* n = *head; n != nullptr;) {
      // Read before the node is given back, as its block may not be readable afterwards.
      KDS_EnvironPrim* next = n->next;
      giveNode(n);
      n = next;
    }
    *head = nullptr;
  }
  resetAreas();
}

int32_t KDS_IntUtil_EnvironWire_MakePrims(int32_t type, unsigned long id,
                                          const kvs_geometry_object* data, const int32_t* counts,
                                          KDS_EnvironPrim** head) {
  *head = nullptr;
  // The builder starts with the head as its tail. Any failure below sets rc and leads to the
  // common release at the end, so head stays null for the caller unless the whole list was built.
  Builder b;
  b.head = b.tail = KDS_IntUtil_EnvironWire_NewList();
  if (b.head == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const bool needsData = type != KDS_ENV_GROUP;
  int32_t rc = KDS_OK;
  // Missing data is reported as a failed store call. Only a group can do without it, because its
  // primitives do not depend on any geometry.
  if (needsData && data == nullptr) {
    rc = KDS_ERR_KGSCALL;
  } else {
    // Adds the attribute node and then the polyline. Null from either step is reported as one
    // failure; an attribute node already linked is released with the list.
    auto line = [&](int32_t n) -> KDS_EnvironPrim* {
      if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr) return nullptr;
      return b.add(KDS_ENVPRIM_POLYLINE, n);
    };
    switch (type) {
      case KDS_ENV_POINT: {
        KDS_EnvironPrim* node = b.add(KDS_ENVPRIM_MARKATTR);
        if (node != nullptr) node = b.add(KDS_ENVPRIM_MARKERS, 1);
        if (node == nullptr) {
          rc = KDS_NULL_POINTER_ASSIGNED;
          break;
        }
        node->data->points[0] = toFloat(data->data.point);
        break;
      }
      case KDS_ENV_LINE: {
        // 17 points: 8 on one side, the base point, and 8 on the other side.
        KDS_EnvironPrim* node = line(17);
        if (node == nullptr) {
          rc = KDS_NULL_POINTER_ASSIGNED;
          break;
        }
        const t3DPoint& p = data->data.line.p1;
        float d[3] = {static_cast<float>(data->data.line.p2.x),
                      static_cast<float>(data->data.line.p2.y),
                      static_cast<float>(data->data.line.p2.z)};
        // p2 is used here as a direction, not as a second point, and is brought to unit length so
        // that the steps below are distances.
        KDS_Normalize_Vector3D(d);
        // The points run from 50000 ahead of p1 through 50 ahead, p1 itself and 50 behind, to
        // 50000 behind. The spacing is thus finest around the base point.
        static const double kSteps[8] = {50000, 10000, 5000, 1000, 500, 300, 100, 50};
        KDS_Float3* q = node->data->points;
        for (int i = 0; i < 8; ++i)
          q[i] = toFloat(
              t3DPoint{p.x + kSteps[i] * d[0], p.y + kSteps[i] * d[1], p.z + kSteps[i] * d[2]});
        q[8] = toFloat(p);
        for (int i = 0; i < 8; ++i) {
          const double s = kSteps[7 - i];
          q[9 + i] = toFloat(t3DPoint{p.x - s * d[0], p.y - s * d[1], p.z - s * d[2]});
        }
        break;
      }
      case KDS_ENV_LINE_SEGMENT: {
        KDS_EnvironPrim* node = line(2);
        if (node == nullptr) {
          rc = KDS_NULL_POINTER_ASSIGNED;
          break;
        }
        node->data->points[0] = toFloat(data->data.line.p1);
        node->data->points[1] = toFloat(data->data.line.p2);
        break;
      }
      case KDS_ENV_POLYLINE:
      case KDS_ENV_FILLED_POLYGON: {
        const tPolyline& pl = data->data.polyline;
        // A null array or a negative count gives n = 0: a node with no points, which draws nothing
        // and is no error.
        const int32_t n = pl.points != nullptr ? std::max(pl.numOfPoints, 0) : 0;
        KDS_EnvironPrim* node = nullptr;
        if (type == KDS_ENV_POLYLINE) {
          node = line(n);
        } else if (b.add(KDS_ENVPRIM_FILLATTR) != nullptr) {
          node = b.add(KDS_ENVPRIM_POLYGON, n);
        }
        if (node == nullptr) {
          rc = KDS_NULL_POINTER_ASSIGNED;
          break;
        }
        for (int32_t i = 0; i < n; ++i) node->data->points[i] = toFloat(pl.points[i]);
        break;
      }
      case KDS_ENV_CIRCLE: {
        const tCircle& c = data->data.circle;
        const KDS_CircleDef def{c.radius,
                                c.startAngle,
                                c.endAngle,
                                {c.center.x, c.center.y, c.center.z},
                                {c.majorAxis.x, c.majorAxis.y, c.majorAxis.z},
                                {c.minorAxis.x, c.minorAxis.y, c.minorAxis.z}};
        if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr)
          rc = KDS_NULL_POINTER_ASSIGNED;
        else
          rc = circleLine(b, def);
        break;
      }
      case KDS_ENV_PLANE: {
        const CPlanePV& pv = data->data.planePV;
        // The square must come before the normal, because the box of a plane is taken from the
        // first polyline alone.
        KDS_EnvironPrim* square = line(5);
        KDS_EnvironPrim* normal = square != nullptr ? b.add(KDS_ENVPRIM_POLYLINE, 2) : nullptr;
        if (normal == nullptr) {
          rc = KDS_NULL_POINTER_ASSIGNED;
          break;
        }
        float u[3] = {static_cast<float>(pv.u.x), static_cast<float>(pv.u.y),
                      static_cast<float>(pv.u.z)};
        float v[3] = {static_cast<float>(pv.v.x), static_cast<float>(pv.v.y),
                      static_cast<float>(pv.v.z)};
        // Both axes are brought to unit length, so for perpendicular axes the square measures 120
        // by 120 about the point, whatever their original lengths. The normal is used as given, so
        // its line is 60 times its length.
        KDS_Normalize_Vector3D(u);
        KDS_Normalize_Vector3D(v);
        const t3DPoint& p = pv.point;
        auto at = [&](double a, double c) {
          return toFloat(t3DPoint{p.x + 60.0 * (a * u[0] + c * v[0]),
                                  p.y + 60.0 * (a * u[1] + c * v[1]),
                                  p.z + 60.0 * (a * u[2] + c * v[2])});
        };
        KDS_Float3* q = square->data->points;
        q[0] = at(1, 1);
        q[1] = at(-1, 1);
        q[2] = at(-1, -1);
        q[3] = at(1, -1);
        q[4] = at(1, 1);
        normal->data->points[0] = toFloat(p);
        normal->data->points[1] = toFloat(
            t3DPoint{p.x + 60.0 * pv.normal.x, p.y + 60.0 * pv.normal.y, p.z + 60.0 * pv.normal.z});
        break;
      }
      case KDS_ENV_BSPLINE_CURVE:
        if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr)
          rc = KDS_NULL_POINTER_ASSIGNED;
        else
          rc = curveLines(b, id, data->data.bsplineCurve);
        break;
      case KDS_ENV_BSPLINE_SURFACE:
        rc = surfaceLines(b, id, data->data.bsplineSurface, counts);
        break;
      case KDS_ENV_CONS:
        if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr)
          rc = KDS_NULL_POINTER_ASSIGNED;
        else
          rc = consLines(b, id, data->data.cons);
        break;
      case KDS_ENV_FACE:
        rc = faceLines(b, data->data.face, counts);
        break;
      case KDS_ENV_GROUP: {
        KDS_EnvironPrim* node = b.add(KDS_ENVPRIM_FILLATTR);
        if (node != nullptr) node = b.add(KDS_ENVPRIM_POLYGON, 4);
        if (node == nullptr) {
          rc = KDS_NULL_POINTER_ASSIGNED;
          break;
        }
        // Four corners at the origin enclose no area. For a store group BuildWire takes the box
        // from the members and not from these points.
        for (int i = 0; i < 4; ++i) node->data->points[i] = KDS_Float3{0.0f, 0.0f, 0.0f};
        break;
      }
      case KDS_ENV_TRIANGLE_LIST: {
        const tTriangleListData& t = data->data.triangleList;
        if (b.add(KDS_ENVPRIM_LINEATTR) == nullptr) {
          rc = KDS_NULL_POINTER_ASSIGNED;
          break;
        }
        for (int32_t i = 0; i < t.numOfTriangles && t.listOfTriangles != nullptr; ++i) {
          const t3DTriangle& tri = t.listOfTriangles[i];
          // A triangle with a missing corner is left out and the rest are still drawn.
          if (tri.vertices[0] == nullptr || tri.vertices[1] == nullptr ||
              tri.vertices[2] == nullptr)
            continue;
          KDS_EnvironPrim* node = b.add(KDS_ENVPRIM_POLYLINE, 4);
          if (node == nullptr) {
            rc = KDS_NULL_POINTER_ASSIGNED;
            break;
          }
          // k % 3 runs 0, 1, 2, 0, so the fourth point closes the outline.
          for (int k = 0; k < 4; ++k) node->data->points[k] = toFloat(*tri.vertices[k % 3]);
        }
        break;
      }
      case KDS_ENV_SPHERE:
        rc = sphereLines(b, data->data.sphere, counts);
        break;
      default:
        rc = KDS_ERR_WRONG_OBJECT_TYPE;
        break;
    }
  }
  if (rc != KDS_OK) {
    KDS_IntUtil_EnvironWire_Release(&b.head);
    return rc;
  }
  *head = b.head;
  return KDS_OK;
}

// Joins neighbouring polylines whose end and start meet, turning the pieces cut at knots into one
// line strip. On a shortage of memory it returns an error before changing the chain at hand, so
// the list can still be released.
int32_t KDS_IntUtil_EnvironWire_Merge(KDS_EnvironPrim* head) {
  auto touches = [](const KDS_EnvironPrim* a, const KDS_EnvironPrim* b) {
    // Attribute nodes end a chain, so the boundary is not joined with the iso-lines that have a
    // different attribute.
    if (b == nullptr || a->kind != KDS_ENVPRIM_POLYLINE || b->kind != KDS_ENVPRIM_POLYLINE)
      return false;
    if (a->data->count < 1 || b->data->count < 1) return false;
    // Only the end of one line against the start of the next is tested; lines that meet in another
    // way stay apart.
    const KDS_Float3& e = a->data->points[a->data->count - 1];
    const KDS_Float3& s = b->data->points[0];
    const float d[3] = {e.x - s.x, e.y - s.y, e.z - s.z};
    return KDS_VectorNorm_3D(d) < 0.001;
  };
  for (KDS_EnvironPrim* n = head; n != nullptr; n = n->next) {
    if (n->kind != KDS_ENVPRIM_POLYLINE) continue;
    int32_t total = n->data->count;
    KDS_EnvironPrim* last = n;
    while (touches(last, last->next)) {
      last = last->next;
      // The shared point is counted once. Lines of 5, 4 and 3 points give 5 + 3 + 2 = 10.
      total += last->data->count - 1;
    }
    if (last == n) continue;
    // Taken while the old points are still held, because they are the source of the copy.
    KDS_Float3* points = takePoints(total);
    if (points == nullptr) return KDS_NULL_POINTER_ASSIGNED;
    int32_t k = 0;
    for (KDS_EnvironPrim* m = n;; m = m->next) {
      const int32_t skip = m == n ? 0 : 1;
      std::memcpy(points + k, m->data->points + skip, sizeof(KDS_Float3) * (m->data->count - skip));
      k += m->data->count - skip;
      if (m == last) break;
    }
    for (KDS_EnvironPrim* m = n->next; m != last->next;) {
      KDS_EnvironPrim* next = m->next;
      giveNode(m);
      m = next;
    }
    n->next = last->next;
    givePoints(n->data->points);
    n->data->points = points;
    n->data->count = total;
  }
  return KDS_OK;
}

void KDS_IntUtil_EnvironWire_Box(const KDS_EnvironPrim* head, int32_t firstOnly,
                                 KDS_MinMaxBox* box) {
  // Extends the caller's box, which must be set to an inverted or already valid box beforehand.
  // With firstOnly the walk ends after the first polyline.
  for (const KDS_EnvironPrim* n = head; n != nullptr; n = n->next) {
    if (!hasData(n->kind) || n->data == nullptr) continue;
    KDS_IntUtil_ExtendMinMaxBox(box, n->data);
    if (firstOnly && n->kind == KDS_ENVPRIM_POLYLINE) break;
  }
}

namespace {

void tessBegin(GLenum mode) { glBegin(mode); }
void tessVertex(const GLdouble* v) { glVertex3dv(v); }
void tessEnd() { glEnd(); }

void drawPolygon(const KDS_EnvironPolyline* p) {
  if (p->count < 3) return;
  // GLU expects double coordinates and refers to them until the polygon has ended, so all points
  // are stored in one block that is freed after gluEndPolygon.
  auto* xyz = static_cast<GLdouble*>(poolAlloc(&module().tempPool, p->count, sizeof(GLdouble[3])));
  if (xyz == nullptr) return;
  for (int32_t i = 0; i < p->count; ++i) {
    xyz[3 * i] = p->points[i].x;
    xyz[3 * i + 1] = p->points[i].y;
    xyz[3 * i + 2] = p->points[i].z;
  }
  GLUtesselator* tess = gluNewTess();
  if (tess != nullptr) {
    using Fn = void (*)();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Fn>(tessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Fn>(tessVertex));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Fn>(tessEnd));
    gluBeginPolygon(tess);
    // Each address is passed twice: as the position for the tessellator and as the data that it
    // hands back to tessVertex.
    for (int32_t i = 0; i < p->count; ++i) gluTessVertex(tess, xyz + 3 * i, xyz + 3 * i);
    gluEndPolygon(tess);
    gluDeleteTess(tess);
  }
  poolFree(&module().tempPool, xyz);
}

}  // namespace

int32_t KDS_IntUtil_EnvironWire_Compile(const KDS_EnvironPrim* head, uint32_t list,
                                        uint32_t pickName, const KDS_EnvironWireAttrs* attrs,
                                        int32_t* attrSeen) {
  *attrSeen = 0;
  glNewList(list, GL_COMPILE);
  // Pushed on top of the environment's and the type's names, which are in place when the list is
  // called during picking. InterpPick reads it as the third of the three names and looks up the
  // object by it.
  glPushName(pickName);
  int32_t lineIndex = 0;
  const KDS_PolymarkerAttr* marker = nullptr;
  for (const KDS_EnvironPrim* n = head; n != nullptr; n = n->next) {
    switch (n->kind) {
      case KDS_ENVPRIM_POLYLINE:
        glBegin(GL_LINE_STRIP);
        for (int32_t i = 0; i < n->data->count; ++i) {
          const KDS_Float3& p = n->data->points[i];
          glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        break;
      case KDS_ENVPRIM_MARKERS:
        // Without a marker attribute there is neither type nor size, so nothing is drawn. The
        // attribute node must therefore precede the markers in the list.
        if (marker == nullptr) break;
        for (int32_t i = 0; i < n->data->count; ++i)
          KDS_IntUtil_Marker_Draw(&n->data->points[i].x, marker->markerType, marker->markerSize);
        break;
      case KDS_ENVPRIM_POLYGON:
        drawPolygon(n->data);
        break;
      case KDS_ENVPRIM_LINEATTR: {
        const KDS_PolylineAttr* a = attrs->lines[std::min(lineIndex, 1)];
        if (a != nullptr) KDS_IntUtil_Attr_SetPolylineNoCol(a);
        ++lineIndex;
        *attrSeen = 1;
        break;
      }
      case KDS_ENVPRIM_MARKATTR:
        marker = attrs->marker;
        if (marker != nullptr) KDS_IntUtil_Attr_SetPolymarkerNoCol(marker);
        *attrSeen = 1;
        break;
      case KDS_ENVPRIM_FILLATTR:
        *attrSeen = 1;
        break;
      default:
        break;
    }
  }
  // Balances the push within the list itself, so calling the list leaves the name stack as it was.
  glPopName();
  glEndList();
  return KDS_OK;
}

namespace {

// The members of a store group (every type but groups), or an error.
int32_t groupMembers(const KDS_EnvironObjRec* group, tIDList* list) {
  // Turns the group's local identifier into the global one that the member query takes. On success
  // the caller owns the list and must destroy it; on failure it has been destroyed here.
  unsigned long global = 0;
  if (KGS_GetGlobalIndex(group->key[0], static_cast<unsigned long>(group->key[1]), &global) != 0)
    return KDS_ERR_KGSCALL;
  if (KGSU_GetObjectsOfGroup(global, 30719, list) != 0) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(list), LT_IDS);
    return KDS_ERR_KGSCALL;
  }
  return KDS_OK;
}

// Null when the store cannot resolve the identifier or no display object exists for the member, so
// callers must test the result.
KDS_EnvironObjRec* memberObject(long id) {
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(static_cast<unsigned long>(id), &type, &local) != 0) return nullptr;
  return kds_environ::findStoreObject(static_cast<int32_t>(type), static_cast<int32_t>(local));
}

}  // namespace

int32_t KDS_IntUtil_EnvironObj_BuildWire(KDS_EnvironObjRec* object) {
  if (const int32_t rc = kds_environ::checkObject(object)) return rc;
  // Nothing can be shown for such an object. The stale flag is left set, so the object is still
  // built if this changes later.
  if (object->layer == KDS_ENV_LAYER_NEVER_SHOWN || object->wireList < 0) return KDS_OK;
  const int32_t type = object->displayType;
  const bool storeGroup = type == KDS_ENV_GROUP && object->kind == KDS_ENV_STORE_OBJECT;
  if (storeGroup) {
    tIDList members{0, nullptr};
    // Stale members are built first, because the group's box is later formed from theirs. It has
    // to happen before this object's own list is started, as each nested build resets and uses the
    // same static areas.
    if (const int32_t rc = groupMembers(object, &members)) return rc;
    int32_t rc = KDS_OK;
    for (int32_t i = 0; i < members.count && rc == KDS_OK; ++i) {
      KDS_EnvironObjRec* m = memberObject(members.ids[i]);
      if (m != nullptr && m != object && (m->flags & KDS_ENV_FLAG_WIRE_STALE) != 0)
        rc = KDS_IntUtil_EnvironObj_BuildWire(m);
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&members), LT_IDS);
    if (rc != KDS_OK) return rc;
  }
  // Polynomial curves and surfaces have no wire representation: refused
  // before the store is asked for data it has no reader for.
  if (type < KDS_ENV_POINT || type > KDS_ENV_TYPE_COUNT || type == KDS_ENV_POLY_CURVE ||
      type == KDS_ENV_POLY_SURFACE)
    return KDS_ERR_WRONG_OBJECT_TYPE;
  resetAreas();
  kvs_geometry_object fetched{};
  // Own data is read directly from the object. For a store object other than a group, a fetched
  // copy takes its place and must be destroyed before returning.
  const kvs_geometry_object* data = object->data;
  bool ownFetch = false;
  if (object->kind == KDS_ENV_STORE_OBJECT && type != KDS_ENV_GROUP) {
    ownFetch = true;
    if (KGS_GetData(object->key[0], static_cast<unsigned long>(object->key[1]), &fetched) != 0) {
      DestroyGeoObjCont(&fetched);
      return KDS_ERR_KGSCALL;
    }
    data = &fetched;
  }
  const unsigned long id =
      object->kind == KDS_ENV_STORE_OBJECT ? static_cast<unsigned long>(object->key[1]) : 0UL;
  KDS_EnvironPrim* head = nullptr;
  int32_t rc = KDS_IntUtil_EnvironWire_MakePrims(type, id, data, object->isoLines, &head);
  if (rc == KDS_OK) rc = KDS_IntUtil_EnvironWire_Merge(head);
  // Starts inverted, with each minimum above its maximum, so the first point sets both. If nothing
  // extends it, it stays inverted and marks an object without extent.
  KDS_MinMaxBox box{1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f};
  if (rc == KDS_OK) {
    // Only the base point counts for an unbounded line. Its drawn points reach 50000 each way and
    // would swamp the box of the scene.
    if (type == KDS_ENV_LINE) {
      KDS_Float3 p = toFloat(data->data.line.p1);
      const KDS_Polyline one{1, &p};
      KDS_IntUtil_ExtendMinMaxBox(&box, &one);
    } else if (storeGroup) {
      tIDList members{0, nullptr};
      rc = groupMembers(object, &members);
      for (int32_t i = 0; i < members.count && rc == KDS_OK; ++i) {
        const KDS_EnvironObjRec* m = memberObject(members.ids[i]);
        // Members without a display object are passed over, and so is the group itself.
        if (m == nullptr || m == object) continue;
        const KDS_Float3 corners[2] = {{m->box.xmin, m->box.ymin, m->box.zmin},
                                       {m->box.xmax, m->box.ymax, m->box.zmax}};
        const KDS_Polyline two{2, const_cast<KDS_Float3*>(corners)};
        // An inverted box belongs to a member without extent. Adding its corners would blow the
        // group's box up to 1.0e20.
        if (m->box.xmin <= m->box.xmax) KDS_IntUtil_ExtendMinMaxBox(&box, &two);
      }
      if (rc == KDS_OK) DestroyListObjectCont(reinterpret_cast<tListObject*>(&members), LT_IDS);
    } else {
      KDS_IntUtil_EnvironWire_Box(head, type == KDS_ENV_PLANE, &box);
    }
  }
  if (rc == KDS_OK) {
    KDS_EnvironWireAttrs attrs{{nullptr, nullptr}, nullptr};
    if (object->attr != nullptr) {
      attrs.lines[0] = &object->attr->line[0];
      attrs.lines[1] = &object->attr->line[1];
      attrs.marker = &object->attr->marker;
    }
    int32_t attrSeen = 0;
    KDS_IntUtil_EnvironWire_Compile(head, static_cast<uint32_t>(object->wireList),
                                    static_cast<uint32_t>(object->pickName), &attrs, &attrSeen);
    // Rebuilding returns the object to its own colour, except while it is highlighted, when the
    // highlight colour must survive.
    if (attrSeen && (object->flags & KDS_ENV_FLAG_HIGHLIGHT) == 0)
      object->currentColour = object->ownColour;
    // Box and flag change only after success. A failed build leaves the old box and the stale
    // flag, so the next call tries again.
    object->box = box;
    object->flags &= ~static_cast<uint32_t>(KDS_ENV_FLAG_WIRE_STALE);
  }
  // Runs on success and failure alike; after a failed MakePrims head is null and just the static
  // areas are reset. The display list no longer needs the primitives.
  KDS_IntUtil_EnvironWire_Release(&head);
  if (ownFetch) DestroyGeoObjCont(&fetched);
  return rc;
}
