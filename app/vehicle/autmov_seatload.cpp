// Seat load evaluation and the buttock posture search: meshes of the seat
// parts over the contour's reference points, signed skin-to-seat distances,
// the pressure distribution of one part, the objective over the hip joint
// point "GHZ", and its simplex search and grid evaluation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/kvhooks.h"
#include "app/toolkit/kvprogress.h"
#include "app/toolkit/selectjoints.h"
#include "app/vehicle/autmov_seatinteraction.h"
#include "app/vehicle/korvel_sitzt.h"
#include "app/vehicle/seatstiffness.h"
#include "base/DownhillSimplexMethod.h"
#include "base/baseutils.h"
#include "base/distance.h"
#include "base/env.h"
#include "base/memory.h"
#include "geom/geofacet.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

t3DPoint Sub(t3DPoint a, t3DPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(t3DPoint a, t3DPoint b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DPoint Cross(t3DPoint a, t3DPoint b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(t3DPoint a) { return std::sqrt(Dot(a, a)); }

// Stands for "no usable posture". It is meant to rank behind real objective values, so a failed
// candidate can be returned as an ordinary number and still lose the comparison.
constexpr double kNoPosture = 1e10;

// Holds pointers into t, not copies, so the result must not outlive the triangle. The callers here
// use it within the same call expression.
tTriangleRef Ref(const SeatTriangle& t) {
  return tTriangleRef{&t.v[0], &t.v[1], &t.v[2], {0, 0, 0}};
}

}  // namespace

// `out` is cleared before anything can fail, so a return of 23 leaves an empty list and no
// triangles of an earlier group.
int KV_SeatTrianglesOf(unsigned long group, SeatTriangles* out) {
  out->clear();
  auto* list =
      static_cast<tGeoTriangleList*>(MemAlloc0F2(sizeof(tGeoTriangleList), __FILE__, __LINE__));
  const bool ok = list && ExtGeoFacet_GetTriangles(group, -1, list) == 0;
  if (ok) {
    for (int i = 0; i < list->numOfTriangles; ++i) {
      SeatTriangle t;
      for (int k = 0; k < 3; ++k) {
        const tShadingPointWithNormale* v = list->triangles[i].vertices[k];
        // Coordinates are copied by value because the facet list is deleted before the function
        // returns.
        t.v[k] = {v->x, v->y, v->z};
      }
      out->push_back(t);
    }
  }
  GeoFacet_DeleteTriangleList(&list);
  return ok ? 0 : 23;
}

// A net of R rows and C columns gives R·C points and 2·(R−1)·(C−1) triangles: 3 by 4 gives 12
// points and 12 triangles. A net with a single row or column has points but no triangles, hence no
// area.
void KV_SeatPartMeshBuild(const SurfaceReferenceNet& net, SeatPointLookup lookup, void* user,
                          SeatPartMesh* m) {
  *m = SeatPartMesh();
  m->rows = net.rows;
  m->cols = net.cols;
  for (int r = 0; r < net.rows; ++r)
    for (int c = 0; c < net.cols; ++c) {
      t3DPoint at{0, 0, 0};
      // The net's rows may be shorter than `cols`. A missing entry becomes number 0 and still adds
      // a point, because the index arithmetic below relies on exactly rows · cols points.
      const int number =
          r < static_cast<int>(net.points.size()) && c < static_cast<int>(net.points[r].size())
              ? net.points[r][c]
              : 0;
      // Resets the point as well when the lookup has written to it before giving false.
      if (!lookup || !lookup(number, &at, user)) at = {0, 0, 0};
      m->points.push_back(at);
    }
  for (int r = 0; r + 1 < net.rows; ++r)
    for (int c = 0; c + 1 < net.cols; ++c) {
      // Corner indices of the cell: with 4 columns, cell (1, 2) has a = 6, b = 7, d = 11, e = 10.
      const int a = r * net.cols + c, b = a + 1, d = a + net.cols + 1, e = a + net.cols;
      // Both triangles share the diagonal a–d but wind in opposite senses, so on a flat cell their
      // normals point to opposite sides. Use a normal for its length or as the direction of a
      // line, not as "outwards".
      const int cells[2][3] = {{a, b, d}, {a, e, d}};
      for (const int* tri : cells) {
        m->triangles.insert(m->triangles.end(), tri, tri + 3);
        const t3DPoint& p0 = m->points[tri[0]];
        // The cross product's length is twice the triangle's area; the area and pressure code
        // below depends on it staying unnormalised.
        m->normals.push_back(Cross(Sub(m->points[tri[1]], p0), Sub(m->points[tri[2]], p0)));
      }
    }
}

bool KV_SeatContourPoint(int number, t3DPoint* at, void*) {
  char name[48];
  std::snprintf(name, sizeof name, "KT_CONT_POINT%d", number);
  unsigned long local = 0, global = 0;
  // `notFound` starts at 1, so the name counts as missing unless the call clears it.
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound);
  if (notFound || type != GT_POINT) return false;
  ScopedGeoObject o;
  if (KGS_GetData(GT_POINT, global, &o.r) != 0) return false;
  *at = o.r.data.point;
  return true;
}

// Half the length of each normal, summed. An empty mesh gives 0, which the pressure distribution
// treats as "carries nothing".
double KV_SeatPartMeshArea(const SeatPartMesh& m) {
  double a = 0;
  for (const t3DPoint& n : m.normals) a += Norm(n) / 2;
  return a;
}

// Finds the nearest seat point over all the triangles, then takes the sign from the side on which
// the vertex lies. For the cushion, a vertex at z = 390 over a nearest point at z = 400 differs by
// (0, 0, −10); its product with (0, 0, −1) is 10, so the distance is +10. At z = 410 it is −10.
bool KV_SeatVertexDistance(const SeatTriangles& seat, t3DPoint v, const SeatPressureOptions& o,
                           double* distance) {
  if (seat.empty()) return false;
  const t3DPoint dir = o.element == 0 ? t3DPoint{1, 0, 0} : t3DPoint{0, 0, -1};
  double best = HUGE_VAL;
  t3DPoint nearest{0, 0, 0};
  for (const SeatTriangle& t : seat) {
    // The line along x through the vertex is compared with each triangle. As the direction has
    // unit length, r is the offset along x and becomes the distance. A triangle the line misses
    // can still win if it is the closest to the line. The offset has no z part, so its sign
    // carries meaning for element 0 only.
    if (o.xDirection) {
      double r = 0, s = 0, u = 0;
      const double d = SqrDistanceLineTriangle(v, {1, 0, 0}, Ref(t), &r, &s, &u);
      if (d < best) {
        best = d;
        nearest = {v.x + r, v.y, v.z};
      }
    } else {
      t3DPoint c{0, 0, 0};
      double s = 0, u = 0;
      const double d = sqrDistancePointTriangle(&v, &t.v[0], &t.v[1], &t.v[2], &c, &s, &u);
      // `best` and d are squared distances; the root is taken once, after the loop.
      if (d < best) {
        best = d;
        // A degenerate triangle writes no point: its first corner.
        nearest =
            (Norm(Sub(t.v[1], t.v[0])) < 1e-5 && Norm(Sub(t.v[2], t.v[0])) < 1e-5) ? t.v[0] : c;
      }
    }
  }
  const double magnitude = Norm(Sub(v, nearest));
  *distance = Dot(Sub(v, nearest), dir) >= 0 ? magnitude : -magnitude;
  return true;
}

// Examples without `useMax`: {−3, −3, −6} lies on one side and gives the mean −4; {6, −3, −3}
// gives 6 / 3 = 2; {6, 4, −2} gives (6 + 4) / 4 = 2.5.
double KV_SeatTriangleDistance(const double d[3], bool useMax) {
  if (useMax) return std::max(d[0], std::max(d[1], d[2]));
  int positive = 0, negative = 0;
  for (int i = 0; i < 3; ++i) {
    positive += d[i] > 0;
    negative += d[i] < 0;
  }
  // Zeros belong to neither side, so {4, 0, 0} is still averaged.
  if (positive == 0 || negative == 0) return (d[0] + d[1] + d[2]) / 3;
  // One vertex on the other side: a single one in the seat counts a third,
  // a single gap leaves the other two counted a quarter.
  if (positive == 1) {
    for (int i = 0; i < 3; ++i)
      if (d[i] > 0) return d[i] / 3;
  }
  for (int i = 0; i < 3; ++i)
    if (d[i] < 0) return (d[(i + 1) % 3] + d[(i + 2) % 3]) / 4;
  return 0;
}

// Spreads the force evenly over the mesh, asks the stiffness for the sinking at that pressure and
// compares it, triangle by triangle, with the measured distance. Triangles are not weighted by
// their area in the result.
double KV_SeatPressureDistribution(const SeatPartMesh& m, const SeatTriangles& seat, double force,
                                   const SeatPressureOptions& o) {
  const size_t n = m.normals.size();
  const double area = KV_SeatPartMeshArea(m);
  // A part without area carries no pressure: it contributes nothing.
  if (!(area > 0)) return 0;
  const double pressure = force / area;
  std::FILE* file = nullptr;
  if (o.write) {
    const std::string path = std::string(o.name) + ".csv";
    // Mode "w" replaces the file on each evaluation, so after a search it shows the last candidate
    // evaluated. A failed open is reported and the calculation goes on.
    file = std::fopen(path.c_str(), "w");
    if (file) {
      std::printf("writing pressure distribution '%s'\n", path.c_str());
      std::fprintf(file, "seat part; %s\nnumber of triangles; %d\ntotal force; %.1f\n", o.name,
                   static_cast<int>(n), force);
      std::fprintf(file, "total area; %.2f\n\n", area);
      std::fprintf(file, "x; y; z; pressure; force; area; delta; deltaM\n");
    } else {
      std::printf("*** Error opening '%s' for writing\n", path.c_str());
    }
  }
  double sum = 0, negativeSum = 0, smallest = HUGE_VAL;
  int counted = 0, negatives = 0, nonNegatives = 0;
  for (size_t i = 0; i < n; ++i) {
    const t3DPoint* v[3] = {&m.points[m.triangles[3 * i]], &m.points[m.triangles[3 * i + 1]],
                            &m.points[m.triangles[3 * i + 2]]};
    const t3DPoint centroid{(v[0]->x + v[1]->x + v[2]->x) / 3, (v[0]->y + v[1]->y + v[2]->y) / 3,
                            (v[0]->z + v[1]->z + v[2]->z) / 3};
    const double a = Norm(m.normals[i]) / 2;
    double delta = 0;
    // A failed stiffness query counts as no sinking; the triangle still takes part.
    if (KV_CalcSeatPenetration(o.element, centroid, pressure, &delta) != 0) delta = 0;
    bool ignored = false;
    // A triangle counts when the line through its centroid along its normal passes within 0.1 of
    // some seat triangle (0.01 is the squared distance).
    if (o.aboveBelow) {
      ignored = true;
      for (const SeatTriangle& t : seat) {
        double r = 0, s = 0, u = 0;
        if (SqrDistanceLineTriangle(centroid, m.normals[i], Ref(t), &r, &s, &u) <= 0.01) {
          ignored = false;
          break;
        }
      }
    }
    double d[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
      if (!KV_SeatVertexDistance(seat, *v[k], o, &d[k])) d[k] = 0;
    const double measured = KV_SeatTriangleDistance(d, o.useMax);
    // Ignored triangles are listed in the file with a remark, which is why they are skipped after
    // this block and not before.
    if (file) {
      std::fprintf(file, "%.1f; %.1f; %.1f; %.3f; %.2f; %.1f; %.1f; ", centroid.x, centroid.y,
                   centroid.z, pressure, a / area * force, a, delta);
      if (ignored)
        std::fprintf(file, " triangle ignored (not 'above/below' seat)\n");
      else
        std::fprintf(file, "%.2f\n", measured);
    }
    if (ignored) continue;
    // Negative when the skin lies deeper in the seat than the load explains: predicted 12,
    // measured 15 gives −3.
    const double e = delta - measured;
    sum += e;
    ++counted;
    if (e < 0) {
      ++negatives;
      negativeSum += -e;
    } else {
      ++nonNegatives;
      smallest = std::min(smallest, e);
    }
  }
  if (file) std::fclose(file);
  // With errors −3, −1, 2 and 5, method 1 gives 3 / 4 = 0.75, method 2 gives 4 / 2 + 2 = 4 and
  // method 3 gives 2. Only method 1 can be negative. The counters guard against dividing by zero
  // and against returning the initial HUGE_VAL.
  switch (o.method) {
    case 1:
      return counted ? sum / counted : 0;
    case 2:
      return (negatives ? negativeSum / negatives : 0) + (nonNegatives ? smallest : 0);
    case 3:
      return negatives ? negativeSum / negatives : 0;
    default:
      return 0;
  }
}

// ---- The buttock posture ----

namespace {

int KernelPosture(SeatSearchContext* c, t3DPoint h) {
  long restriction = 0;
  if (KVS_DefineFixRestri(c->manikin, "GHZ", h.x, h.y, h.z, 0, "", 0, &restriction) != KVSERR_OK)
    return 23;
  // Pre-positioning is on for this one call and is set to off afterwards, whatever it was before.
  c->options->prepositionMode = PS_PREPOSITION_ON;
  const int rc =
      KV_CallHook(KV_GetPostureComputation()->autoMove, c->manikin, c->options, c->diag, 0, 0, 0);
  c->options->prepositionMode = PS_PREPOSITION_OFF;
  tIDList ids{1, &restriction};
  // Removed before the result is looked at, so that a failed posture does not leave "GHZ" fixed
  // for the next candidate.
  KVS_DelFixRestr(c->manikin, FEM_DEL_SPECIFIED, &ids);
  if (rc != 0) return rc;
  return *c->diag == MD_OK ? 0 : 23;
}

// The reference points are created anew first, because the lookup reads them from the store and
// the posture has changed. Each mesh sits at its net's own index; nets outside first … last stay
// empty.
int KernelMeshes(SeatSearchContext* c, int first, int last, std::vector<SeatPartMesh>* out) {
  if (const int rc = KV_KTC_CreateRefPoints(0, 0)) return rc;
  out->assign(KS_NET_COUNT, SeatPartMesh());
  for (int i = first; i <= last && i < KS_NET_COUNT; ++i)
    KV_SeatPartMeshBuild(c->p->nets[i], KV_SeatContourPoint, nullptr, &(*out)[i]);
  return 0;
}

int KernelLoads(SeatSearchContext* c, double L[6]) {
  return KV_LoadDistributionCalculate(c->manikin, L);
}

// Part order of "used_parts" → net index.
const int kPartNets[KS_PART_COUNT] = {2, 3, 4, 5, 6, 8, 7, 9};
// Same order as the KS_PART_ indices and `kPartNets`; the names also become file names, such as
// "BL.csv".
const char* const kPartNames[KS_PART_COUNT] = {"P", "B", "BL", "BR", "TLB", "TRB", "TLF", "TRF"};

// The running simplex search's context (the objective has no user pointer).
SeatSearchContext* g_search = nullptr;

// The simplex works in two dimensions: x[0] is x and x[1] is z, while y stays at the start
// position.
double SimplexObjective(double* x, int* stop) {
  *stop = 0;
  SeatSearchContext* c = g_search;
  return KV_SeatButtockObjective(c, {x[0], c->start.y, x[1]});
}

// Gives true when the user has cancelled. A step of 0 just polls for that.
bool Progress(SeatSearchContext* c, double step) {
  c->progress += step;
  int aborted = 0;
  KV_UpdateProgress(static_cast<int>(c->progress), &aborted);
  return aborted != 0;
}

}  // namespace

void KV_SeatSearchUseKernel(SeatSearchContext* c) {
  c->posture = KernelPosture;
  c->meshes = KernelMeshes;
  c->loads = KernelLoads;
}

// The order is binding: the meshes and the loads belong to the posture computed first. Any failing
// hook gives 1e10, so one bad candidate does not end a search.
double KV_SeatButtockObjective(SeatSearchContext* c, t3DPoint h) {
  ++c->evaluations;
  if (!c->posture || c->posture(c, h) != 0) return kNoPosture;
  std::vector<SeatPartMesh> meshes;
  double L[6] = {0, 0, 0, 0, 0, 0};
  // Net indices up to 9 are read below, hence at least 10 entries.
  if (!c->meshes || c->meshes(c, 2, 9, &meshes) != 0 || static_cast<int>(meshes.size()) < 10)
    return kNoPosture;
  if (!c->loads || c->loads(c, L) != 0) return kNoPosture;
  const KinematicSimulationParameter& p = *c->p;
  // The two weights add up to 1. With L0 = 200 and L1 = 400 the mix is about 308.4, so TLB and TRB
  // get about 154.2 each.
  const double mix = 0.4580581 * L[0] + 0.5419419 * L[1];
  const double aB = KV_SeatPartMeshArea(meshes[3]), aBL = KV_SeatPartMeshArea(meshes[4]),
               aBR = KV_SeatPartMeshArea(meshes[5]);
  // The buttock load is shared by area, which gives B, BL and BR the same pressure. Areas 300, 100
  // and 100 with L1 = 500 give forces 300, 100 and 100. Parts switched off still count in the
  // total.
  const double total = aB + aBL + aBR;
  const double areas[3] = {aB, aBL, aBR};
  double r[KS_PART_COUNT] = {0};
  for (int i = 0; i < KS_PART_COUNT; ++i) {
    if (!p.usedParts[i]) continue;
    SeatPressureOptions o;
    o.method = p.partLoadMethods[i];
    o.useMax = p.useMaxDistanceToSeat != 0;
    o.write = p.writePressureDistribution != 0;
    o.name = kPartNames[i];
    double force = 0;
    if (i == KS_PART_P) {
      o.element = 0;
      o.xDirection = p.useDistanceInXDirectionForPelvisBack != 0;
      force = L[2];
    } else if (i <= KS_PART_BR) {
      // Depends on B, BL and BR following one another in the part order.
      force = total > 0 ? areas[i - KS_PART_B] / total * L[1] : 0;
    } else if (i == KS_PART_TLB || i == KS_PART_TRB) {
      force = mix / 2;
    } else {
      force = L[0] / 2;
      o.aboveBelow = true;
    }
    const SeatTriangles* seat = o.element == 0 ? c->back : c->cushion;
    const double v = seat ? KV_SeatPressureDistribution(meshes[kPartNets[i]], *seat, force, o) : 0;
    // Negative results, possible with method 1, are raised to the exponent by magnitude: with
    // exponent 2, −3 becomes 9 while +3 stays 3. Taking the magnitude first also avoids a NaN from
    // a fractional exponent.
    r[i] = v < 0 ? std::pow(std::fabs(v), p.exponent) : v;
  }
  // P and B count fully and the paired parts half, so a left and right pair together weighs as
  // much as one single part.
  return r[KS_PART_P] + r[KS_PART_B] +
         0.5 * (r[KS_PART_BL] + r[KS_PART_BR] + r[KS_PART_TLB] + r[KS_PART_TRB] + r[KS_PART_TLF] +
                r[KS_PART_TRF]);
}

int KV_SeatButtockSimplex(SeatSearchContext* c, t3DPoint* best) {
  const KinematicSimulationParameter& p = *c->p;
  // The optimiser keeps its settings between calls, so it is reset before being set up and again
  // after the run.
  DSM_deinit();
  if (DSM_init() != 0) return 23;
  DSM_setDimension(2);
  DSM_setMaxIterations(p.buttockMaxIterations);
  // The hip interval is relative to the start position; the optimiser gets absolute limits.
  const double lower[2] = {c->start.x + p.hipIntervalX[0], c->start.z + p.hipIntervalZ[0]};
  const double upper[2] = {c->start.x + p.hipIntervalX[1], c->start.z + p.hipIntervalZ[1]};
  DSM_setLimits(lower, upper);
  const double eps[2] = {p.epsGrid, p.epsGrid};
  DSM_setEpsilonX(eps);
  DSM_setEpsilonY(-1.0);
  const std::string level = KV_KSEnvSwitch("KORVEL_SITZT_DSM_DEBUG_LEVEL", 9);
  char* end = nullptr;
  const long n = std::strtol(level.c_str(), &end, 10);
  // Taken over only if the whole text is a number; "2x" is ignored.
  if (!level.empty() && end && *end == '\0') DSM_setDebugLevel(static_cast<int>(n));
  const std::string csv = KV_KSEnvSwitch("KORVEL_SITZT_PRINT_SEAT_LOADS_DS");
  if (!csv.empty()) DSM_setCSVFilename(csv.c_str());
  double x[2] = {c->start.x, c->start.z}, y = 0;
  // Set just for the run, since the objective reads it. A second search started inside this one
  // would overwrite it.
  g_search = c;
  const int rc = DSM_startOptimization(&x[0], &y, SimplexObjective, p.offset);
  g_search = nullptr;
  DSM_deinit();
  // Codes 3 to 6 also leave a position to use; 6 is then reported as cancelled, with `best`
  // already filled.
  if (rc != 0 && rc != 3 && rc != 4 && rc != 5 && rc != 6) return 23;
  *best = {x[0], c->start.y, x[1]};
  // The last candidate tried need not be the best one. Evaluating again brings the posture, the
  // reference points and any pressure files back to the best position.
  KV_SeatButtockObjective(c, *best);
  if (rc == 6 || Progress(c, 0)) return 118;
  return 0;
}

int KV_SeatButtockGrid(SeatSearchContext* c, t3DPoint* best) {
  const KinematicSimulationParameter& p = *c->p;
  // Points per axis, both ends counted: −20 … 20 with a step of 10 gives 5. A remainder is not
  // visited: a width of 25 gives 3 points covering 20. `epsGrid` must not be 0.
  const int nx =
      static_cast<int>(std::floor(std::fabs(p.hipIntervalX[1] - p.hipIntervalX[0]) / p.epsGrid)) +
      1;
  const int nz =
      static_cast<int>(std::floor(std::fabs(p.hipIntervalZ[1] - p.hipIntervalZ[0]) / p.epsGrid)) +
      1;
  std::vector<double> values(static_cast<size_t>(nx) * nz, kNoPosture);
  double bestValue = kNoPosture;
  *best = {c->start.x + p.hipIntervalX[0], c->start.y, c->start.z + p.hipIntervalZ[1]};
  for (int row = 0; row < nz; ++row)
    for (int col = 0; col < nx; ++col) {
      const t3DPoint h{c->start.x + p.hipIntervalX[0] + col * p.epsGrid, c->start.y,
                       c->start.z + p.hipIntervalZ[1] - row * p.epsGrid};
      const double v = KV_SeatButtockObjective(c, h);
      values[static_cast<size_t>(row) * nx + col] = v;
      // Strictly smaller: among equal values the first visited wins, and a failed posture (1e10)
      // does not replace the starting corner.
      if (v < bestValue) {
        bestValue = v;
        *best = h;
      }
      // The steps add up to the stage's weight: 40 over 25 points is 1.6 each. Cancelling keeps
      // the best point so far but skips the report and the final evaluation.
      if (Progress(c, c->weight / (nx * nz))) return 118;
    }
  const std::string report = KV_KSEnvSwitch("KORVEL_SITZT_PRINT_SEAT_LOADS_TE");
  if (!report.empty()) {
    // Appends, so the tables of successive runs collect in one file.
    if (std::FILE* f = std::fopen(report.c_str(), "a+")) {
      std::printf("writing seat loads file '%s'\n", report.c_str());
      const t3DPoint s = c->start;
      const double x0 = p.hipIntervalX[0], x1 = p.hipIntervalX[1], z0 = p.hipIntervalZ[0],
                   z1 = p.hipIntervalZ[1];
      std::fprintf(f, "\n\n\nGHZ Startposition: ; %.1f ; %.1f; %.1f\n", s.x, s.y, s.z);
      std::fprintf(f, "GHZ best position: ; %.1f ; %.1f; %.1f;; d: ; %.1f\n", best->x, best->y,
                   best->z, bestValue);
      std::fprintf(f, "GHZ Intervall: ; %.1f ; %.1f; %.1f ; x ; %.1f; %.1f ; %.1f\n", s.x + x0, s.y,
                   s.z + z0, s.x + x1, s.y, s.z + z1);
      std::fprintf(f, "rel. Intervall: ; %.1f ; %.1f; %.1f ; x ; %.1f; %.1f ; %.1f\n", x0, 0.0, z0,
                   x1, 0.0, z1);
      std::fprintf(f, "epsilon: ; %.1f; interations: ; %d\n\n\n", p.epsGrid, nx * nz);
      for (int col = 0; col < nx; ++col)
        std::fprintf(f, col == 0 ? " ; ; %.1f" : " ; %.1f", s.x + x0 + col * p.epsGrid);
      std::fprintf(f, "\n\n");
      // Rows run from the largest z downwards and columns from the smallest x upwards, matching
      // the order in which `values` was filled.
      for (int row = 0; row < nz; ++row) {
        std::fprintf(f, "%.1f ; ; %.1f", s.z + z1 - row * p.epsGrid,
                     values[static_cast<size_t>(row) * nx]);
        for (int col = 1; col < nx; ++col)
          std::fprintf(f, " ; %.1f", values[static_cast<size_t>(row) * nx + col]);
        std::fprintf(f, "\n");
      }
      std::fclose(f);
    } else {
      std::printf("*** error creating/opening file '%s'\n    for output seat loads\n",
                  report.c_str());
    }
  }
  // Leaves the manikin at the best point instead of the last grid point, as the simplex search
  // does.
  KV_SeatButtockObjective(c, *best);
  return 0;
}
