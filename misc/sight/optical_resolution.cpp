#include "misc/sight/optical_resolution.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>

#include "base/timefunc.h"
#include "misc/assess/rest_time.h"
#include "misc/sight/face_boundaries.h"
#include "misc/sight/obj_header.h"

std::ostream& operator<<(std::ostream& out, const tShadingPointWithNormale& point) {
  return out << point.x << " " << point.y << " " << point.z << "  ";
}

OpticalResolutionRasterMesh::OpticalResolutionRasterMesh(const tRoadPlane& road) {
  const double theta = road.inclination * M_PI / 180;
  roadNormal_ = t3DVector{std::sin(theta), 0, -std::cos(theta)};
  const t3DPoint& e = road.eyePoint;
  eyeHeight_ = std::fabs(roadNormal_.x * e.x + roadNormal_.y * e.y +
                         roadNormal_.z * (e.z - road.roadHeight));
  if (eyeHeight_ < 0.0001) throw "Distance eyepoint to road plane is zero!";
  eyePoint_ = e;
  inclination_ = theta;

  const double h = road.raster;
  const long c = static_cast<long>(std::ceil(road.length / h));
  const long cl = static_cast<long>(std::ceil(road.widthNegativeY / h));
  const long cr = static_cast<long>(std::ceil(road.widthPositiveY / h));
  const long columns = cl + cr + 1;
  auto point = [&](long i, long j) { return t3DPoint{e.x - i * h, e.y + j * h, e.z}; };
  try {
    std::vector<tShadingPointWithNormale> points;
    try {
      points.reserve(static_cast<std::size_t>((c + 1) * columns));
    } catch (const std::bad_alloc&) {
      throw "Too low memory";
    } catch (const std::length_error&) {
      throw "Too low memory";
    }
    for (long i = 0; i <= c; ++i)
      for (long j = -cl; j <= cr; ++j) {
        const t3DPoint p = point(i, j);
        points.push_back(tShadingPointWithNormale{p.x, p.y, p.z, 0, 0, -1});
      }
    const t3DPoint corners[4] = {point(0, -cl), point(c, -cl), point(c, cr), point(0, cr)};
    for (int k = 0; k < 4; ++k) viewVertices_[k] = ontoRoad(corners[k]);
    mesh_ = meshOfRaster(points, c, columns - 1);
  } catch (const std::bad_alloc&) {
    mesh_.reset();
    throw "Too low memory";
  } catch (...) {
    mesh_.reset();
    throw;
  }
}

OpticalResolutionRasterMesh::~OpticalResolutionRasterMesh() = default;

void OpticalResolutionRasterMesh::rotateYPoint(t3DPoint& point, const t3DPoint& centre,
                                               double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double x = point.x - centre.x, z = point.z - centre.z;
  point.x = centre.x + c * x + s * z;
  point.z = centre.z - s * x + c * z;
}

void OpticalResolutionRasterMesh::rotateYPolygon(std::vector<t3DPoint>& polygon,
                                                 const t3DPoint& centre, double angle) {
  for (t3DPoint& p : polygon) rotateYPoint(p, centre, angle);
}

t3DPoint OpticalResolutionRasterMesh::ontoRoad(const t3DPoint& point) const {
  // The horizontal offsets become offsets along the road's own directions
  // (x along (cos, 0, sin), y along y), measured from the eye's foot on the
  // road.
  t3DPoint p = point;
  rotateYPoint(p, eyePoint_, -inclination_);
  return t3DPoint{p.x + eyeHeight_ * roadNormal_.x, p.y + eyeHeight_ * roadNormal_.y,
                  p.z + eyeHeight_ * roadNormal_.z};
}

double OpticalResolutionRasterMesh::computeNoticeableVelocity(
    double x, double y, const tOpticalResolutionDefinitionData& data) const {
  const double H = eyeHeight_, R = data.curveRadius, v = data.speed;
  double alpha;
  if (std::fabs(y) < 0.0001) {
    alpha = M_PI / 2;
  } else {
    alpha = std::atan(x / y);
    if (x * y < 0) alpha += M_PI;
  }
  const double D = std::sqrt(x * x + y * y + H * H);
  const double beta = std::asin(H / D);
  const double M = std::sqrt(x * x + (y - R) * (y - R));
  const double K = 1000 * v / std::fabs(R);
  const double gamma = std::fabs(y - R) < 0.0001 ? M_PI / 2 : std::acos((y - R) / M);
  const double delta = M_PI / 2 - (M_PI - gamma - alpha) - std::atan(-1000 * v / (2 * R));
  const double sb = std::sin(beta), cd = std::cos(delta), sd = std::sin(delta);
  return K * M * std::sqrt(sb * sb * cd * cd + sd * sd) / D;
}

MVA_Errorcode OpticalResolutionRasterMesh::computeORInformation(
    const tOpticalResolutionDefinitionData& data, tProgressFunction progress,
    tMessageFunction message) {
  if (!mesh_) return MVA_INVALID_INPUT;
  const unsigned long start = static_cast<unsigned long>(TimeNow());
  const long n = static_cast<long>(mesh_->vertices().size());
  for (long i = 0; i < n; ++i) {
    if (i % 500 == 0) {
      if (progress) {
        int cancel = 0;
        progress(static_cast<float>(i) * 100.0f / static_cast<float>(n), &cancel);
        if (cancel) return MVA_CANCELLED;
      }
      if (message)
        message(getRestTimeString(static_cast<int>(i), static_cast<int>(n), start).c_str());
    }
    const t3DPoint& p = mesh_->vertices()[i].point;
    const double w = computeNoticeableVelocity(p.x - eyePoint_.x, p.y - eyePoint_.y, data);
    long area = OR_AREA_NONE;
    if (w > data.upperThreshold)
      area = OR_AREA_HAZINESS;
    else if (w < data.lowerThreshold)
      area = OR_AREA_MOTIONLESSNESS;
    mesh_->setMirrorVertexInformation(i, area, t3DPoint{0, 0, 0});
  }
  return MVA_OK;
}

MVA_Errorcode OpticalResolutionRasterMesh::getViewVertices(t3DPoint& v1, t3DPoint& v2, t3DPoint& v3,
                                                           t3DPoint& v4) const {
  v1 = viewVertices_[0];
  v2 = viewVertices_[1];
  v3 = viewVertices_[2];
  v4 = viewVertices_[3];
  return MVA_OK;
}

MVA_Errorcode OpticalResolutionRasterMesh::computeFaceBoundaries(
    tOpticalResolutionArea area, std::vector<MirrorTriangleMesh::tFace>& faces, bool smooth,
    bool prepare, bool stitch) const {
  if (!mesh_) return MVA_INVALID_INPUT;
  // The smallest turn, as everywhere else: the largest turn cuts across the
  // raster's diagonals and leaves the outline in open pieces.
  const auto outlines = mesh_->computePolygons(std::set<long>{static_cast<long>(area)},
                                               BoundingBoxTest(), smooth, false);
  std::vector<std::vector<t3DPoint>> rings = convertPolygons(convertPolygons(outlines.first));
  for (auto& ring : rings)
    for (t3DPoint& p : ring) p = ontoRoad(p);
  if (prepare) rings = getPolygonsForFaces(rings, stitch);
  ComputeFaceBoundaries(rings, faces);
  return MVA_OK;
}

void OpticalResolutionRasterMesh::writeVerticesAsOBJ(const std::string& fileName,
                                                     tOpticalResolutionArea area) const {
  if (mesh_) mesh_->writeVerticesAsOBJ(fileName, std::set<long>{static_cast<long>(area)});
}

void OpticalResolutionRasterMesh::writePGM(const std::string& fileName, double length,
                                           double widthNegativeY, double widthPositiveY,
                                           double raster,
                                           const tOpticalResolutionDefinitionData& data,
                                           double minimum, double maximum) const {
  const double e = raster;
  const long c = static_cast<long>(std::ceil(length / e));
  const long cl = static_cast<long>(std::ceil(widthNegativeY / e));
  const long cr = static_cast<long>(std::ceil(widthPositiveY / e));
  // The samples first: the maximum value line must hold the largest.
  std::vector<int> samples;
  samples.reserve(static_cast<std::size_t>((c + 1) * (cl + cr + 1)));
  int largest = 0;
  for (long i = -cl; i <= cr; ++i)
    for (long j = 0; j <= c; ++j) {
      double w = computeNoticeableVelocity(-e * j, e * i, data) * 180 / M_PI;
      if (w < minimum || w > maximum || std::isnan(w)) w = 0;
      const double scaled = std::trunc(100 * w);
      const int value = scaled >= INT_MAX ? INT_MAX : static_cast<int>(scaled);
      samples.push_back(value);
      largest = std::max(largest, value);
    }
  const bool written = writeTextFileReplacing(fileName, [&](std::ostream& out) {
    char line[64];
    out << "P2\n# Optical Resolution Raster Mesh\n"
        << "# Created by Korvel, omega_s scaled with 100.0\n"
        << "# Please adjust maximum value (100)\n";
    std::snprintf(line, sizeof line, "%d %d\n", static_cast<int>(c + 1),
                  static_cast<int>(cl + cr + 1));
    out << line << std::max(100, largest) << "\n";
    std::size_t k = 0;
    for (long i = -cl; i <= cr; ++i) {
      for (long j = 0; j <= c; ++j) {
        std::snprintf(line, sizeof line, "%d ", samples[k++]);
        out << line;
      }
      out << "\n";
    }
  });
  if (!written) {
    std::cout << "*** ERROR opening " << fileName << " for writing!" << std::endl;
    return;
  }
  std::cout << "PGM-File '" << fileName
            << "' for optical resolution written (max. value = " << largest << ")" << std::endl;
}
