#include "misc/sight/mirror_view_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>

#include "base/stopwatch.h"
#include "base/timefunc.h"
#include "misc/assess/rest_time.h"
#include "misc/sight/obj_header.h"

namespace {

double dot(const t3DVector& a, const t3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DVector sub(const t3DPoint& a, const t3DPoint& b) {
  return t3DVector{a.x - b.x, a.y - b.y, a.z - b.z};
}
double length(const t3DVector& v) { return std::sqrt(dot(v, v)); }
t3DVector scaled(const t3DVector& v, double s) { return t3DVector{v.x * s, v.y * s, v.z * s}; }

constexpr tHitRecord kNoHit{0, {0, 0, 0}};
constexpr t3DPoint kOrigin{0, 0, 0};

unsigned long now() { return static_cast<unsigned long>(TimeNow()); }

// Reports progress and the remaining time; true when the caller cancels.
bool report(tProgressFunction progress, tMessageFunction message, long done, long total,
            unsigned long start) {
  if (progress) {
    int cancel = 0;
    progress(static_cast<float>(done) * 100.0f / static_cast<float>(total), &cancel);
    if (cancel) return true;
  }
  if (message)
    message(getRestTimeString(static_cast<int>(done), static_cast<int>(total), start).c_str());
  return false;
}

}  // namespace

t3DVector mirrorDirection(const t3DVector& d, const t3DVector& n) {
  const double k = 2 * dot(n, d);
  return t3DVector{d.x - k * n.x, d.y - k * n.y, d.z - k * n.z};
}

tHitRecord testVertexRay(const t3DPoint& source, const t3DPoint& vertex, const t3DVector* normal,
                         const std::vector<ViewObjectsRay*>& objects, bool surfaceHit,
                         double tolerance) {
  t3DVector d = sub(vertex, source);
  const double maxLength = normal ? 0 : length(d);
  const double dl = length(d);
  if (dl > 0) d = scaled(d, 1 / dl);
  const t3DPoint origin = normal ? vertex : source;
  const t3DVector direction = normal ? mirrorDirection(d, *normal) : d;
  for (ViewObjectsRay* object : objects) {
    const tHitRecord hit = object->intersect(origin, direction, surfaceHit, tolerance, maxLength);
    if (hit.objectIndex == 0) continue;
    if (!normal) {
      const t3DVector w = sub(hit.point, vertex);
      const double wl = length(w);
      if (!surfaceHit && wl <= tolerance) continue;
      // The angle between the way back to the source and the hit: up to 90
      // degrees (below with the flag off) the obstacle lies between them.
      double c = wl > 0 ? -dot(d, w) / wl : 0;
      c = std::max(-1.0, std::min(1.0, c));
      const double alpha = std::acos(c);
      const bool keep = surfaceHit ? alpha <= M_PI / 2 : alpha < M_PI / 2;
      if (!keep) continue;
    }
    return hit;
  }
  return kNoHit;
}

MVA_Errorcode computeMirrorInformation(const t3DPoint* eye1, const t3DPoint* eye2,
                                       const std::vector<ViewObjectsRay*>& objects,
                                       MirrorTriangleMesh& mesh, bool reflect,
                                       tProgressFunction progress, tMessageFunction message,
                                       bool surfaceHit, double tolerance) {
  if (!eye1 && !eye2) return MVA_INVALID_INPUT;
  const bool binocular = eye1 && eye2;
  t3DPoint middle{};
  if (binocular)
    middle = t3DPoint{eye1->x + (eye2->x - eye1->x) / 2, eye1->y + (eye2->y - eye1->y) / 2,
                      eye1->z + (eye2->z - eye1->z) / 2};
  std::unique_ptr<PerfMeasure> watch;
  if (std::getenv("KORVEL_PERFORM_MEASURE_MIRROR_VIEW_ANALYSIS")) {
    watch.reset(new PerfMeasure(1));
    watch->start("computeMirrorInformation");
  }
  const unsigned long start = now();
  const long n = static_cast<long>(mesh.vertices().size());
  const long step = std::max(1L, n / 500);
  for (long i = 0; i < n; ++i) {
    if (i % step == 0 && report(progress, message, i, n, start)) return MVA_CANCELLED;
    t3DPoint point;
    t3DVector normal;
    mesh.getMirrorVertex(i, point, normal);
    const t3DVector* used = reflect ? &normal : nullptr;
    tHitRecord r1 = kNoHit, r2 = kNoHit, result = kNoHit;
    if (eye1) r1 = testVertexRay(*eye1, point, used, objects, surfaceHit, tolerance);
    if (eye2) r2 = testVertexRay(*eye2, point, used, objects, surfaceHit, tolerance);
    if (!binocular)
      result = eye1 ? r1 : r2;
    else if (r1.objectIndex != 0 && r1.objectIndex == r2.objectIndex)
      result = testVertexRay(middle, point, used, objects, surfaceHit, tolerance);
    mesh.setMirrorVertexInformation(i, result.objectIndex, result.point);
  }
  if (watch) watch->end();
  return MVA_OK;
}

MVA_Errorcode computeVisibleAreaInformation(const t3DPoint& /*eye*/,
                                            const std::vector<ViewObjectsProjectionOSF*>& objects,
                                            MirrorTriangleMesh& mesh, tProgressFunction progress,
                                            tMessageFunction message) {
  const long n = static_cast<long>(mesh.vertices().size());
  if (n == 0) return MVA_OK;
  const unsigned long start = now();
  for (long i = 0; i < n; ++i) {
    if (i % 10 == 0 && report(progress, message, i, n, start)) return MVA_CANCELLED;
    const t3DPoint& point = mesh.vertices()[i].point;
    const bool hidden =
        std::any_of(objects.begin(), objects.end(),
                    [&](ViewObjectsProjectionOSF* o) { return o->isHidden(point); });
    mesh.setMirrorVertexInformation(i, hidden ? 1 : 0, kOrigin);
  }
  mesh.invertIntersectionInformations();
  return MVA_OK;
}

MVA_Errorcode calcPlaneFromTriangleMesh(const MirrorTriangleMesh& mesh, tPlane& plane) {
  const auto& vertices = mesh.vertices();
  if (vertices.size() < 3) return MVA_TOO_FEW_VERTICES;
  const t3DPoint& p0 = vertices[0].point;
  const t3DVector e1 = sub(vertices[1].point, p0), e2 = sub(vertices[2].point, p0);
  t3DVector n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
  const double nl = length(n);
  if (nl > 0) n = scaled(n, 1 / nl);
  plane = tPlane{n.x, n.y, n.z, dot(n, p0)};
  for (const auto& entry : vertices)
    if (dot(n, entry.second.point) - plane.d > 0.0001) return MVA_NOT_PLANAR;
  return MVA_OK;
}

SingleShadowCalculation::SingleShadowCalculation(
    MirrorTriangleMesh& mesh, int requiredLamps, double requiredPercentage, unsigned long startTime,
    int totalTests, const std::vector<ViewObjectsProjection*>& projections,
    const std::vector<ViewObjectsRay*>& rays, tProgressFunction progress, tMessageFunction message,
    bool verbose, const std::string& name, bool surfaceHit, double tolerance)
    : mesh_(mesh),
      requiredLamps_(requiredLamps),
      requiredPercentage_(requiredPercentage),
      startTime_(startTime),
      totalTests_(totalTests),
      projections_(projections),
      rays_(rays),
      progress_(progress),
      message_(message),
      verbose_(verbose),
      name_(name),
      surfaceHit_(surfaceHit),
      tolerance_(tolerance) {}

bool SingleShadowCalculation::calculateShadow(const t3DPoint& lamp, int& counter, int& testsMade) {
  testsMade = 0;
  const long n = static_cast<long>(mesh_.vertices().size());
  if (n == 0) return false;
  const int step = std::max(1, totalTests_ / 500);
  for (long i = 0; i < n; ++i) {
    if (counter % step == 0 && report(progress_, message_, counter, totalTests_, startTime_))
      return true;
    if (mesh_.getNrHitsOfVertex(i) < requiredLamps_) {
      t3DPoint point;
      t3DVector normal;
      mesh_.getMirrorVertex(i, point, normal);
      tHitRecord hit = kNoHit;
      const bool shadowed =
          std::any_of(projections_.begin(), projections_.end(),
                      [&](ViewObjectsProjection* o) { return o->isShadowed(point); });
      if (shadowed)
        hit = tHitRecord{1, kOrigin};
      else
        hit = testVertexRay(lamp, point, nullptr, rays_, surfaceHit_, tolerance_);
      ++testsMade;
      mesh_.setMirrorVertexInformation(i, hit.objectIndex, hit.point);
    }
    ++counter;
  }
  if (verbose_)
    std::cout << "   " << testsMade << " Intersection Tests for " << name_ << " made" << std::endl;
  return false;
}

bool SingleShadowCalculation::illuminationCriteriaFulfilled() const {
  double shadow = 0, total = 0;
  mesh_.calculateAreas(shadow, total, BoundingBoxTest(), {});
  const double percentage = total > 0.0001 ? shadow / total * 100 : -1;
  if (verbose_)
    std::cout << "   shadow area: " << shadow / 1e6 << "m\u00b2 / " << total / 1e6 << "m\u00b2 ("
              << percentage << " %  <->  " << 100 - percentage << " %)" << std::endl;
  const bool fulfilled = 100 - percentage >= requiredPercentage_;
  if (fulfilled && verbose_)
    std::cout << "   Shadow Criteria for " << name_ << " fulfilled" << std::endl;
  return fulfilled;
}

MVA_Errorcode computeShadowInformation(const std::vector<tLampDefinition>& lamps,
                                       const std::vector<ViewObjects*>& objects, int requiredLamps,
                                       double horizontalPercentage, double verticalPercentage,
                                       bool reset, MirrorTriangleMesh& horizontal,
                                       MirrorTriangleMesh& vertical,
                                       const IlluminationCriteria* criteria, int& lampsTested,
                                       tProgressFunction progress, tMessageFunction message,
                                       bool surfaceHit, double tolerance) {
  if (lamps.empty() || objects.empty()) return MVA_INVALID_INPUT;
  horizontal.resetVerticesInformations();
  vertical.resetVerticesInformations();
  const unsigned long start = now();
  const int nh = static_cast<int>(horizontal.vertices().size());
  const int nv = static_cast<int>(vertical.vertices().size());
  const int count = static_cast<int>(lamps.size());
  const int total = count * nh + count * nv;
  lampsTested = 0;
  int made = 0;

  std::vector<ViewObjectsRay*> raysH, raysV;
  std::vector<ViewObjectsProjection*> projectionsH, projectionsV;
  for (ViewObjects* object : objects) {
    if (auto* ray = dynamic_cast<ViewObjectsRay*>(object)) {
      if (nh) raysH.push_back(ray);
      if (nv) raysV.push_back(ray);
    }
    if (auto* projection = dynamic_cast<ViewObjectsProjection*>(object)) {
      if (nh) projectionsH.push_back(projection);
      if (nv) projectionsV.push_back(projection);
    }
  }
  tPlane planeH{1, 0, 0, 0}, planeV{1, 0, 0, 0};
  if (!projectionsH.empty() && calcPlaneFromTriangleMesh(horizontal, planeH) != MVA_OK)
    return MVA_NOT_PLANAR;
  if (!projectionsV.empty() && calcPlaneFromTriangleMesh(vertical, planeV) != MVA_OK)
    return MVA_NOT_PLANAR;

  const bool verbose = std::getenv("KORVEL_PERFORM_MEASURE_SHADOW_ANALYSIS") != nullptr;
  std::unique_ptr<PerfMeasure> watch;
  if (verbose) {
    watch.reset(new PerfMeasure(1));
    watch->setTimeUnit(PerfMeasure::MINUTES);
    watch->setDecimalPlaces(3);
    std::cout << nh << " Horizontal Test Vertices" << std::endl;
    std::cout << nv << " Vertical Test Vertices" << std::endl;
  }
  SingleShadowCalculation h(horizontal, requiredLamps, horizontalPercentage, start, total,
                            projectionsH, raysH, progress, message, verbose, "Horizontal Surface",
                            surfaceHit, tolerance);
  SingleShadowCalculation v(vertical, requiredLamps, verticalPercentage, start, total, projectionsV,
                            raysV, progress, message, verbose, "Vertical Surface", surfaceHit,
                            tolerance);
  int counter = 0;
  for (int i = 0; i < count; ++i) {
    const tLampDefinition& lamp = lamps[i];
    if (verbose) {
      std::cout << std::endl
                << " testing lamp " << i + 1 << " / " << count << ", Order: " << lamp.order
                << ", Type: " << lamp.type << " Position: " << lamp.position.x << " "
                << lamp.position.y << " " << lamp.position.z << std::endl;
      char label[64];
      std::snprintf(label, sizeof label, "   computeShadowInformation Lamp %d", i + 1);
      watch->start(label);
    }
    if (i > 0 && reset && lamp.order != lamps[i - 1].order) {
      horizontal.resetVerticesInformations();
      vertical.resetVerticesInformations();
      if (verbose) std::cout << "   resetting illumination" << std::endl;
    }
    int tests = 0;
    for (ViewObjectsProjection* p : projectionsH)
      p->prepare(lamp.position, planeH, *horizontal.getBoundingBoxTest(), surfaceHit, tolerance);
    if (h.calculateShadow(lamp.position, counter, tests)) return MVA_CANCELLED;
    made += tests;
    for (ViewObjectsProjection* p : projectionsV)
      p->prepare(lamp.position, planeV, *vertical.getBoundingBoxTest(), surfaceHit, tolerance);
    if (v.calculateShadow(lamp.position, counter, tests)) return MVA_CANCELLED;
    made += tests;
    ++lampsTested;
    if (watch) watch->end();
    if (i + 1 < count && lamps[i + 1].order == lamp.order) continue;
    const bool fulfilled =
        criteria ? criteria->illuminationCriteriaFulfilled()
                 : h.illuminationCriteriaFulfilled() && v.illuminationCriteriaFulfilled();
    if (fulfilled) {
      if (verbose)
        std::cout << "   * Total Shadow Criteria fulfilled, stopping test *" << std::endl;
      break;
    }
  }
  if (verbose)
    std::cout << std::endl
              << "Total Number of Intersection Tests made: " << made << " / " << total << " ("
              << (total > 0 ? made * 100.0 / total : 0.0) << " %)" << std::endl;
  return MVA_OK;
}

// ---- The facade

MirrorTriangleMeshCatia::MirrorTriangleMeshCatia(const tGeoTriangleList& list)
    : mesh_(new MirrorTriangleMesh(list)) {}

MirrorTriangleMeshCatia::~MirrorTriangleMeshCatia() {
  try {
    CleanUp();
  } catch (...) {
  }
}

void MirrorTriangleMeshCatia::CleanUp() { mesh_.reset(); }

MVA_Errorcode MirrorTriangleMeshCatia::computeMirrorInformation(
    const t3DPoint* eye1, const t3DPoint* eye2, const std::vector<ViewObjectsRay*>& objects,
    bool reflect, tProgressFunction progress, tMessageFunction message, bool surfaceHit,
    double tolerance) {
  if (!mesh_) return MVA_INVALID_INPUT;
  return ::computeMirrorInformation(eye1, eye2, objects, *mesh_, reflect, progress, message,
                                    surfaceHit, tolerance);
}

MVA_Errorcode MirrorTriangleMeshCatia::computeVisibleAreaInformation(
    const t3DPoint& eye, const std::vector<ViewObjectsProjectionOSF*>& objects,
    tProgressFunction progress, tMessageFunction message) {
  if (!mesh_) return MVA_INVALID_INPUT;
  return ::computeVisibleAreaInformation(eye, objects, *mesh_, progress, message);
}

MVA_Errorcode MirrorTriangleMeshCatia::computeShadowInformation(
    const std::vector<tLampDefinition>& lamps, const std::vector<ViewObjects*>& objects,
    int requiredLamps, double requiredPercentage, bool reset, int& lampsTested,
    tProgressFunction progress, tMessageFunction message, bool surfaceHit, double tolerance) {
  if (!mesh_) return MVA_INVALID_INPUT;
  MirrorTriangleMesh empty(tGeoTriangleList{0, nullptr});
  return ::computeShadowInformation(lamps, objects, requiredLamps, requiredPercentage, 0, reset,
                                    *mesh_, empty, nullptr, lampsTested, progress, message,
                                    surfaceHit, tolerance);
}

void MirrorTriangleMeshCatia::applyISO13564Norm(double minShadowArea, double minWidth,
                                                std::list<t3DLineSection>* sections, bool prepare,
                                                bool stitch) {
  if (mesh_) mesh_->applyISO13564Norm(minShadowArea, minWidth, sections, prepare, stitch);
}

double MirrorTriangleMeshCatia::calculateArea(const BoundingBoxTest& box) const {
  if (!mesh_) return 0;
  std::set<long> present;
  for (const auto& entry : mesh_->vertices())
    if (entry.second.objectIndex != 0) present.insert(entry.second.objectIndex);
  return mesh_->calculateArea(box, present);
}

double MirrorTriangleMeshCatia::calculateShadowProportion(const BoundingBoxTest& box) const {
  return mesh_ ? mesh_->calculateShadowProportion(box, {}) : 0;
}

void MirrorTriangleMeshCatia::calculateAreas(double& shadowArea, double& totalArea,
                                             const BoundingBoxTest& box) const {
  shadowArea = totalArea = 0;
  if (mesh_) mesh_->calculateAreas(shadowArea, totalArea, box, {});
}

MirrorTriangleMeshCatia::tIndexedPoints MirrorTriangleMeshCatia::getAllIntersectionPoints(
    MirrorTriangleMesh::tIntersectionType type, const std::vector<long>& objects) const {
  if (!mesh_) return {};
  const auto points =
      mesh_->getAllIntersectionPoints(type, std::set<long>(objects.begin(), objects.end()));
  return tIndexedPoints(points.begin(), points.end());
}

MirrorTriangleMeshCatia::tIndexedPoints MirrorTriangleMeshCatia::getBoundaryIntersectionPoints(
    MirrorTriangleMesh::tIntersectionType type, const BoundingBoxTest& box,
    const std::vector<long>& objects) const {
  if (!mesh_) return {};
  const auto points = mesh_->getBoundaryIntersectionPoints(
      type, box, std::set<long>(objects.begin(), objects.end()));
  return tIndexedPoints(points.begin(), points.end());
}

std::pair<std::vector<MirrorTriangleMeshCatia::tPointVector>,
          std::vector<MirrorTriangleMeshCatia::tPointVector>>
MirrorTriangleMeshCatia::computePolygons(const std::vector<long>& objects,
                                         const BoundingBoxTest& box, bool smooth) const {
  if (!mesh_) return {};
  const auto polygons =
      mesh_->computePolygons(std::set<long>(objects.begin(), objects.end()), box, smooth, false);
  return {convertPolygons(convertPolygons(polygons.first)),
          convertPolygons(convertPolygons(polygons.second))};
}

std::vector<MirrorTriangleMesh::tFace> MirrorTriangleMeshCatia::computeFacesBoundaries(
    const std::vector<long>& objects, const BoundingBoxTest& box, bool smooth, bool prepare,
    bool stitch) const {
  if (!mesh_) return {};
  return mesh_->computeFacesBoundaries(std::set<long>(objects.begin(), objects.end()), box, smooth,
                                       prepare, stitch);
}

void MirrorTriangleMeshCatia::writeVerticesAsOBJ(const std::string& fileName,
                                                 const std::vector<long>& objects) const {
  if (mesh_) mesh_->writeVerticesAsOBJ(fileName, objects);
}
