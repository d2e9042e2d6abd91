// The collision check: configuration, part boxes, and the distances of
// points, lines, segments, planes, circles, B-spline curves and facetted
// B-spline surfaces to the skin triangles of each configured body part.
#include "miscgeom/collisionsutil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "base/baseutils.h"
#include "base/distance.h"
#include "base/fname.h"
#include "base/korvelpartnames.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/geofacet.h"
#include "geom/kgs.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kModule = "collisionsutil.cxx";
constexpr int kParts = 63;
constexpr std::size_t kMaxWord = 255;
// Starting value of each minimum search. A part with nothing to measure keeps it, and as it lies
// above a tolerance of ordinary size, Report then adds no record.
constexpr double kFar = 1e12;
// Widens the box tests a little, so that rounding cannot prune a point that lies just on the
// border.
constexpr double kSlack = 1e-6;
// Measured in the curve's parameter, not in length.
constexpr double kSampleSpan = 10.0;

enum : int {
  kOk = 0,
  kNoPathMemory = 1,
  kNoRecordMemory = 8,
  kNoManikin = 10,
  kNoTriangles = 23,
  kNoObjects = 104,
  kNoConfigFile = 293,
  kNoMatch = 392,
  kCannotMeasure = 393,
  kNoValidRecord = 394,
};

// Shared by the whole file: CD_CheckCollision resets it on entry, and OverTriangles, Point and
// Facets add to it while objects are measured.
CollisionCheckStats g_stats;
long (*g_facet_init)() = nullptr;

typedef std::array<t3DPoint, 3> Tri;

// An axis-parallel box that starts inside out (lo above hi), so the first point added sets both
// bounds. Until then valid is false and the box neither contains nor overlaps anything.
struct Box {
  bool valid = false;
  double lo[3] = {kFar, kFar, kFar};
  double hi[3] = {-kFar, -kFar, -kFar};
  void add(const t3DPoint& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], c[i]);
      hi[i] = std::max(hi[i], c[i]);
    }
    valid = true;
  }
  // Applied once per configured part with its tolerance, which is what lets Point and Facets prune
  // by box alone. With x from 0 to 10 and tolerance 5 the box spans -5 to 15; a point at x = 16 is
  // at least 6 from every triangle and cannot be reported.
  void grow(double by) {
    for (int i = 0; i < 3; ++i) {
      lo[i] -= by;
      hi[i] += by;
    }
  }
  bool contains(const t3DPoint& p) const {
    const double c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i)
      if (c[i] < lo[i] - kSlack || c[i] > hi[i] + kSlack) return false;
    return valid;
  }
  // Separation along one axis is enough to rule out contact; boxes that merely touch still count
  // as overlapping.
  bool overlaps(const Box& o) const {
    if (!valid || !o.valid) return false;
    for (int i = 0; i < 3; ++i)
      if (o.hi[i] < lo[i] - kSlack || o.lo[i] > hi[i] + kSlack) return false;
    return true;
  }
};

// Two vertices that coincide (within 1e-6 summed over the coordinates)
// make a triangle degenerate; such triangles are never measured.
bool Coincide(const t3DPoint& a, const t3DPoint& b) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-6;
}
bool Degenerate(const Tri& t) {
  return Coincide(t[0], t[1]) || Coincide(t[1], t[2]) || Coincide(t[0], t[2]);
}

// The result points into the triangle passed in, so that triangle must outlive the reference.
tTriangleRef Ref(const Tri& t) { return tTriangleRef{&t[0], &t[1], &t[2], {0, 0, 0}}; }

t3DPoint Sub(const t3DPoint& a, const t3DPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const t3DPoint& a, const t3DPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DPoint Cross(const t3DPoint& a, const t3DPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const t3DPoint& a) { return std::sqrt(Dot(a, a)); }
bool Finite(const t3DPoint& a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// The exchange sort of the configuration and the report: for each position
// from the last down to the second, every earlier position in order is
// swapped with it when the later one has the smaller identifier.
template <class T, class Key>
void ExchangeSort(std::vector<T>& v, Key key) {
  // Keys 3, 1, 2 become 2, 1, 3 after the pass for the last position and 1, 2, 3 after the next.
  // Equal keys can change their order, so records of one part need not follow the order of the
  // objects. The test comes before the loop body, so an empty vector does nothing.
  for (std::size_t a = v.size(); a-- > 1;)
    for (std::size_t j = 0; j < a; ++j)
      if (key(v[a]) < key(v[j])) std::swap(v[a], v[j]);
}

using Record = ScopedGeoObject;

// The manikin's triangles by part, and the part boxes.
struct Skin {
  std::vector<Tri> measured[kParts];  // non-degenerate triangles per part
  // Corners of all the part's triangles, degenerate ones included and shared ones repeated; Plane
  // and Circle measure these instead of the triangles.
  std::vector<t3DPoint> vertices[kParts];
  Box boxes[kParts];
};

// Measures one object at a time against every configured part and gathers the hits of all objects
// in one report. Each measuring method adds at most one record per part and returns a status, 0
// when the object could be measured. Parts and skin are held by reference and must outlive it;
// part identifiers index the skin's arrays directly, so they must lie in 0 to 62.
struct Check {
  const std::vector<CollisionPart>& parts;
  const Skin& skin;
  std::vector<tCollisionRecord> report;

  // The minimum of f over the part's triangles (kFar for none).
  template <class F>
  double OverTriangles(int part, F f) {
    double best = kFar;
    for (const Tri& t : skin.measured[part]) best = std::min(best, f(t));
    g_stats.trianglesMeasured += static_cast<long long>(skin.measured[part].size());
    return best;
  }
  // A distance equal to the tolerance is reported too.
  void Report(const CollisionPart& p, unsigned long object, double d) {
    if (d <= p.tolerance) report.push_back({p.id, static_cast<int>(object), d, p.tolerance});
  }

  // The part's box already includes its tolerance, so a point outside it is too far away and its
  // triangles are counted as pruned, not measured.
  int Point(unsigned long id, const t3DPoint& q) {
    for (const CollisionPart& p : parts) {
      if (!skin.boxes[p.id].contains(q)) {
        g_stats.trianglesPruned += static_cast<long long>(skin.measured[p.id].size());
        continue;
      }
      Report(p, id, OverTriangles(p.id, [&](const Tri& t) {
               return distancePointTriangle(&q, &t[0], &t[1], &t[2], nullptr, nullptr, nullptr);
             }));
    }
    return kOk;
  }
  // A line has no end, so there is no box to prune with and every triangle is measured. Bad input
  // is refused before the first part, so a refused line leaves no records.
  int Line(unsigned long id, const t3DPoint& root, const t3DPoint& dir) {
    if (!Finite(root) || !Finite(dir) || !(Norm(dir) > 1e-12)) return kCannotMeasure;
    for (const CollisionPart& p : parts)
      Report(p, id, OverTriangles(p.id, [&](const Tri& t) {
               double r, s, u;
               return DistanceLineTriangle(root, dir, Ref(t), &r, &s, &u);
             }));
    return kOk;
  }
  // The segments between successive points that differ.
  int Segments(unsigned long id, const std::vector<t3DPoint>& pts) {
    for (const CollisionPart& p : parts) {
      double best = kFar;
      // Writing i + 1 < size keeps the unsigned arithmetic from wrapping for an empty list. With
      // fewer than two points best stays at kFar.
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const t3DPoint dir = Sub(pts[i + 1], pts[i]);
        if (dir.x == 0 && dir.y == 0 && dir.z == 0) continue;
        best = std::min(best, OverTriangles(p.id, [&](const Tri& t) {
                          double r, s, u;
                          return DistanceSegmentTriangle(pts[i], dir, Ref(t), &r, &s, &u);
                        }));
      }
      Report(p, id, best);
    }
    return kOk;
  }
  int Plane(unsigned long id, const t3DPoint& root, const t3DPoint& normal) {
    // The normal may have any length, as it is scaled to one here; the negated test also refuses a
    // length that is not a number. For normal (0, 0, 2), a root at z = 1 and a vertex at z = 4, u
    // is (0, 0, 1) and the distance is 3, the same as from the other side.
    const double n = Norm(normal);
    if (!(n > 0)) return kCannotMeasure;
    const t3DPoint u{normal.x / n, normal.y / n, normal.z / n};
    for (const CollisionPart& p : parts) {
      double best = kFar;
      for (const t3DPoint& v : skin.vertices[p.id])
        best = std::min(best, std::fabs(Dot(Sub(v, root), u)));
      Report(p, id, best);
    }
    return kOk;
  }
  int Circle(unsigned long id, const tCircle& c) {
    // The cross product gives the direction perpendicular to the circle's plane. It vanishes when
    // the two axes are parallel or one is zero, and then there is no plane to project onto.
    const t3DPoint axis = Cross(c.majorAxis, c.minorAxis);
    const double n = Norm(axis);
    if (!(n > 0)) return kCannotMeasure;
    const t3DPoint u{axis.x / n, axis.y / n, axis.z / n};
    for (const CollisionPart& p : parts) {
      double best = kFar;
      for (const t3DPoint& v : skin.vertices[p.id]) {
        const t3DPoint d = Sub(v, c.center);
        const double h = Dot(d, u);
        // Removing the height h along the axis projects the vertex into the circle's plane. With
        // the centre at the origin, axis z and radius 5, vertex (3, 0, 4) has h = 4 and projects
        // to (3, 0, 0), which passes the radius test with length 3.
        const t3DPoint inPlane{d.x - h * u.x, d.y - h * u.y, d.z - h * u.z};
        if (Norm(inPlane) <= c.radius) best = std::min(best, Norm(d));
      }
      Report(p, id, best);
    }
    return kOk;
  }
  int Facets(unsigned long id, const std::vector<Tri>& facets) {
    // One box round all facets decides per part whether any pair can be close enough. Without
    // facets the box stays invalid, every part is skipped and the object counts as checked.
    Box box;
    for (const Tri& f : facets)
      for (const t3DPoint& v : f) box.add(v);
    for (const CollisionPart& p : parts) {
      if (!skin.boxes[p.id].overlaps(box)) {
        // Counted in pairs, as the measuring would be: 200 skin triangles and 50 facets add 10000.
        g_stats.trianglesPruned +=
            static_cast<long long>(skin.measured[p.id].size() * facets.size());
        continue;
      }
      double best = kFar;
      for (const Tri& f : facets)
        best = std::min(best, OverTriangles(p.id, [&](const Tri& t) {
                          double s0, t0, s1, t1;
                          return DistanceTriangleTriangle(Ref(f), Ref(t), &s0, &t0, &s1, &t1);
                        }));
      Report(p, id, best);
    }
    return kOk;
  }
};

// The samples of a B-spline curve: both ends, then the midpoint of every
// interval longer than the span, recursively; by parameter.
void Sample(const kvs_geometry_object& curve, double t0, double t1,
            std::vector<std::pair<double, t3DPoint>>& out, int depth = 0) {
  // For parameters 0 to 25 the midpoint 12.5 is taken, then 6.25 and 18.75; the remaining
  // intervals of 6.25 are short enough. The negated comparison also stops at an interval that is
  // not a number, and the depth limit bounds the recursion.
  if (!(t1 - t0 > kSampleSpan) || depth > 40) return;
  const double m = 0.5 * (t0 + t1);
  t3DPoint p{0, 0, 0};
  // A parameter that cannot be evaluated is left out, but both halves are still sampled, so the
  // polyline then joins its neighbours directly.
  if (EvalBSplineCurve(&curve, m, &p) == 0) out.push_back({m, p});
  Sample(curve, t0, m, out, depth + 1);
  Sample(curve, m, t1, out, depth + 1);
}

std::vector<t3DPoint> CurvePolyline(const kvs_geometry_object& curve) {
  const double t0 = curve.data.bsplineCurve.tmin, t1 = curve.data.bsplineCurve.tmax;
  std::vector<std::pair<double, t3DPoint>> s;
  for (double t : {t0, t1}) {
    t3DPoint p{0, 0, 0};
    if (EvalBSplineCurve(&curve, t, &p) == 0) s.push_back({t, p});
  }
  Sample(curve, t0, t1, s);
  // The samples arrive as both ends first and then each midpoint before its halves, for example 0,
  // 25, 12.5, 6.25, 18.75. They must be in parameter order before Segments joins successive
  // points.
  std::stable_sort(s.begin(), s.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<t3DPoint> pts;
  for (const auto& e : s) pts.push_back(e.second);
  return pts;
}

// The first switch sorts out the types before any data is read: surfaces are measured by their
// facets and return from there, and types not listed count as checked without a record. The second
// switch hands the record's data to the matching method.
int CheckObject(Check& check, unsigned long id) {
  long type = 0;
  unsigned long local = 0;
  KGS_GetLocalIndex(id, &type, &local);
  switch (type) {
    case GT_POINT:
    case GT_LINE:
    case GT_LINE_SEGMENT:
    case GT_PLANE:
    case GT_POLYNOMIAL_SURFACE:
    case GT_CIRCLE:
    case GT_BSPLINE_CURVE:
      break;
    case GT_BSPLINE_SURFACE: {
      tGeoTriangleList* list = nullptr;
      const long rc = GeoFacet_GetTriangles(id, &list);
      std::vector<Tri> facets;
      if (rc == 0 && list != nullptr)
        for (int i = 0; i < list->numOfTriangles; ++i) {
          const tGeoTriangle& g = list->triangles[i];
          Tri t;
          // The corners are copied by value, so the facet list can be released before the
          // measuring starts.
          for (int k = 0; k < 3; ++k) t[k] = {g.vertices[k]->x, g.vertices[k]->y, g.vertices[k]->z};
          if (!Degenerate(t)) facets.push_back(t);
        }
      // Released ahead of the test of rc, so a failed facetting gives its list back as well.
      GeoFacet_DeleteTriangleList(&list);
      if (rc != 0) return kCannotMeasure;
      return check.Facets(id, facets);
    }
    default:
      return kOk;
  }
  Record rec;
  if (KGS_GetData(type, id, &rec.r) != 0) return kCannotMeasure;
  const auto& d = rec.r.data;
  switch (type) {
    case GT_POINT:
      return check.Point(id, d.point);
    // For a line p2 is passed as the direction, while for a segment it is the second end point.
    case GT_LINE:
      return check.Line(id, d.line.p1, d.line.p2);
    case GT_LINE_SEGMENT:
      return check.Segments(id, {d.line.p1, d.line.p2});
    case GT_PLANE:
      return check.Plane(id, d.planePV.point, d.planePV.normal);
    case GT_CIRCLE:
      return check.Circle(id, d.circle);
    case GT_BSPLINE_CURVE:
      return check.Segments(id, CurvePolyline(rec.r));
    default:
      return kCannotMeasure;  // polynomial surfaces have no reader
  }
}

// An empty file still reads successfully; readCollisionConfig then finds no valid record in it.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A fixed set of characters, so the reading does not depend on the locale as std::isspace does.
bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Restores the facetting quality on every path.
struct QualityScope {
  long saved = 0;
  explicit QualityScope(long quality) {
    GeoFacet_GetTriangulationQuality(&saved);
    GeoFacet_SetTriangulationQuality(quality);
  }
  // The module is ended before the old quality is put back. As the scope is created before the
  // module is started, this also runs when the start fails.
  ~QualityScope() {
    GeoFacet_End();
    GeoFacet_SetTriangulationQuality(saved);
  }
};

// Copies the bytes, so T must be trivially copyable. Null means either an empty vector or a failed
// allocation; the caller tells them apart by looking at the vector.
template <class T>
T* TrackedCopy(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  void* p = MemAllocF2(sizeof(T) * v.size(), kModule, __LINE__);
  if (p == nullptr) return nullptr;
  std::memcpy(p, v.data(), sizeof(T) * v.size());
  return static_cast<T*>(p);
}

}  // namespace

// Each pass takes a pattern word and then a number. Every pass moves pos at least past the pattern
// word, so the loop ends; a last word with nothing after it is dropped.
int readCollisionConfig(const char* text, std::size_t size, std::vector<CollisionPart>& parts) {
  parts.clear();
  std::size_t pos = 0;
  auto skipSpace = [&] {
    while (pos < size && Space(text[pos])) ++pos;
  };
  int status = 0;
  bool anyValid = false;
  // Makes the first record that names a part win, and so keeps the identifiers in parts distinct.
  bool seen[kParts] = {};
  while (true) {
    skipSpace();
    if (pos >= size) break;
    const std::size_t wordStart = pos;
    while (pos < size && !Space(text[pos])) ++pos;
    const std::size_t wordLength = pos - wordStart;
    // The number: the longest prefix of the next word that reads as one.
    skipSpace();
    if (pos >= size) break;
    std::size_t end = pos;
    while (end < size && !Space(text[end])) ++end;
    // strtof needs a terminated string and text has only a size, hence the copy, cut at 512
    // characters.
    const std::string token(text + pos, std::min<std::size_t>(end - pos, 512));
    char* stop = nullptr;
    const float tolerance = std::strtof(token.c_str(), &stop);
    const std::size_t used = static_cast<std::size_t>(stop - token.c_str());
    // In "arm leg 5" the word "leg" is no number, so "arm" is dropped and "leg" is read again as
    // the pattern for 5.
    if (used == 0) continue;  // no number: that word starts the next record
    // Only the characters of the number are consumed: after "12abc" the tolerance is 12 and "abc"
    // begins the next record.
    pos += used;
    int error = 0;
    char* names[kParts] = {};
    int count = 0;
    // A zero byte inside the word would end the C string early and match a shorter pattern than
    // the one written.
    if (wordLength > kMaxWord || std::memchr(text + wordStart, '\0', wordLength) != nullptr) {
      error = kNoMatch;
    } else {
      const std::string pattern(text + wordStart, wordLength);
      if (getAllMatchingNames(pattern.c_str(), names, &count) != 0 || count == 0) error = kNoMatch;
    }
    // Runs after a failed match too, because names handed out must be released whether or not they
    // are used.
    for (int i = 0; i < count; ++i) {
      const int id = getIDByGenericPartName(names[i]);
      if (error == 0 && id >= 0 && id < kParts && !seen[id]) {
        seen[id] = true;
        parts.push_back({id, names[i], static_cast<double>(tolerance)});
      }
      StrFreeF2(&names[i], kModule, __LINE__);
    }
    if (error == 0)
      anyValid = true;
    else if (status == 0)
      status = error;
  }
  // Replaces an earlier 392: a file whose only record matches nothing gives 394, while one with a
  // valid record beside it gives 392 and keeps the parts found.
  if (!anyValid) {
    parts.clear();
    return kNoValidRecord;
  }
  // CD_CheckCollision relies on this ascending order when it grows the boxes.
  ExchangeSort(parts, [](const CollisionPart& p) { return p.id; });
  return status;
}

const CollisionCheckStats& lastCollisionCheckStats() { return g_stats; }

void setCollisionFacetInit(long (*init)()) { g_facet_init = init; }

// Everything shared by the objects is set up first: manikin, skin, facetting, configuration, part
// boxes. A failure there ends the call with empty outputs, whereas a failure of a single object is
// noted and the rest are still checked. The order of the steps decides which code is returned when
// several things are missing.
extern "C" int CD_CheckCollision(const unsigned long* ids, int count, int quality,
                                 tCollisionRecordList* records, tCollisionFailedList* failed) {
  if (records != nullptr) *records = tCollisionRecordList{0, nullptr};
  if (failed != nullptr) *failed = tCollisionFailedList{0, nullptr};
  g_stats = CollisionCheckStats();
  try {
    long manikin = 0;
    if (KVS_GetActiveManikin(&manikin) != KVSERR_OK) return kNoManikin;
    tTriangleList* skinList = nullptr;
    if (KVS_InitTriangleList(manikin, &skinList) != KVSERR_OK || skinList == nullptr) {
      KVS_DeleteTriangleList(&skinList);
      return kNoTriangles;
    }
    // Releases the skin list on each return below and when an exception passes. Being declared
    // before the quality scope, it runs after the facetting has ended.
    struct SkinRelease {
      tTriangleList*& list;
      ~SkinRelease() { KVS_DeleteTriangleList(&list); }
    } release{skinList};
    if (ids == nullptr || count < 1 || records == nullptr || failed == nullptr) return kNoObjects;

    QualityScope scope(5 * static_cast<long>(quality) - 5);
    // Read back from the module, so the statistics show the quality it reports and not the one
    // asked for.
    GeoFacet_GetTriangulationQuality(&g_stats.qualityUsed);
    // Without the facetting module no surface can be checked: nothing is
    // reported as free of collisions then.
    if ((g_facet_init != nullptr ? g_facet_init() : GeoFacet_Init()) != 0) return kNoTriangles;

    // The path is evaluated in place, so this must be a writable array with room for the expanded
    // text.
    char path[256] = "%KORVEL_RT%/numerik/collision.cfg";
    std::string text;
    if (FlnEvaluatePath(path, sizeof path) != 0 || !ReadFile(path, text)) return kNoConfigFile;
    std::vector<CollisionPart> parts;
    // A single pattern without a match stops the whole check here, even if other records are
    // valid.
    if (const int status = readCollisionConfig(text.data(), text.size(), parts)) return status;

    auto skin = std::make_unique<Skin>();
    for (long i = 0; i < skinList->numOfTriangles; ++i) {
      const tSkinTriangle& s = skinList->triangles[i];
      // The identifier indexes the arrays of the skin, so triangles of other parts are passed
      // over.
      if (s.partId < 0 || s.partId >= kParts) continue;
      Tri t;
      for (int k = 0; k < 3; ++k) t[k] = {s.vertices[k]->x, s.vertices[k]->y, s.vertices[k]->z};
      const int part = static_cast<int>(s.partId);
      for (const t3DPoint& v : t) {
        skin->boxes[part].add(v);
        skin->vertices[part].push_back(v);
      }
      // A degenerate triangle has already given its corners to the box and the vertex list; it is
      // only kept out of the distance measurements.
      if (!Degenerate(t)) skin->measured[part].push_back(t);
    }
    std::size_t next = 0;
    // Walks the part numbers and the sorted configuration side by side, so each configured box
    // grows once. With parts 3 and 7, next stays 0 until part 3, then 1 until part 7, where the
    // loop ends.
    for (int part = 0; part < kParts && next < parts.size(); ++part) {
      if (parts[next].id != part) continue;
      if (skin->boxes[part].valid) skin->boxes[part].grow(parts[next].tolerance);
      ++next;
    }

    Check check{parts, *skin, {}};
    std::vector<unsigned long> failedIds;
    int result = 0;
    for (int i = 0; i < count; ++i) {
      int status = 0;
      // Lack of memory fails this one object only; records it had already added stay in the
      // report.
      try {
        status = CheckObject(check, ids[i]);
      } catch (const std::bad_alloc&) {
        status = kNoRecordMemory;
      }
      if (status != 0) {
        failedIds.push_back(ids[i]);
        if (result == 0) result = status;
      }
    }
    ExchangeSort(check.report, [](const tCollisionRecord& r) { return r.partId; });
    records->records = TrackedCopy(check.report);
    records->count = records->records != nullptr ? static_cast<int>(check.report.size()) : 0;
    failed->ids = TrackedCopy(failedIds);
    failed->count = failed->ids != nullptr ? static_cast<int>(failedIds.size()) : 0;
    // An empty report also gives a null array, so only a report with entries counts as a failed
    // copy, and an earlier object's failure keeps its code.
    if (!check.report.empty() && records->records == nullptr && result == 0)
      result = kNoRecordMemory;
    return result;
  } catch (const std::bad_alloc&) {
    return kNoRecordMemory;
  }
}
