#include "misc/sight/shadow_raster_mesh.h"

#include <cmath>
#include <new>

#include "misc/sight/face_boundaries.h"
#include "misc/sight/obj_header.h"

namespace {

t3DPoint at(const tTestLineDefinitionData& d, double u, double v) {
  const t3DVector& a = d.firstDirection;
  const t3DVector& b = d.secondDirection;
  return t3DPoint{d.origin.x + u * a.x + v * b.x, d.origin.y + u * a.y + v * b.y,
                  d.origin.z + u * a.z + v * b.z};
}

}  // namespace

ShadowRasterMesh::ShadowRasterMesh(const tTestLineDefinitionData* horizontal,
                                   const tTestLineDefinitionData* vertical, tTestType type)
    : type_(type) {
  if (horizontal) {
    horizontal_.definition.reset(new tTestLineDefinitionData(*horizontal));
    buildRaster(horizontal_);
  }
  if (vertical) {
    vertical_.definition.reset(new tTestLineDefinitionData(*vertical));
    buildRaster(vertical_);
  }
}

ShadowRasterMesh::~ShadowRasterMesh() = default;

void ShadowRasterMesh::buildRaster(Surface& surface) {
  const tTestLineDefinitionData& d = *surface.definition;
  const double s1 = calcEpsilon(d.rectangleLength, d.raster);
  const double s2 = calcEpsilon(d.rectangleWidth, d.raster);
  const long c1 = static_cast<long>(std::ceil(d.length / s1));
  const long c2 = static_cast<long>(std::ceil(d.width / s2));
  const t3DVector& a = d.firstDirection;
  const t3DVector& b = d.secondDirection;
  const t3DVector n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  try {
    std::vector<tShadingPointWithNormale> points;
    try {
      points.reserve(static_cast<std::size_t>((c1 + 1) * (c2 + 1)));
    } catch (const std::bad_alloc&) {
      throw "Too low memory";
    } catch (const std::length_error&) {
      throw "Too low memory";
    }
    for (long i = 0; i <= c1; ++i)
      for (long j = 0; j <= c2; ++j) {
        const double u = i < c1 ? i * s1 : d.length;
        const double v = j < c2 ? j * s2 : d.width;
        const t3DPoint p = at(d, u, v);
        points.push_back(tShadingPointWithNormale{p.x, p.y, p.z, n.x, n.y, n.z});
      }
    surface.mesh = meshOfRaster(points, c1, c2);
  } catch (const std::bad_alloc&) {
    surface.mesh.reset();
    throw "Too low memory";
  } catch (...) {
    surface.mesh.reset();
    throw;
  }
  surface.step[0] = s1;
  surface.step[1] = s2;
  surface.positions[0] = static_cast<int>((d.length - d.rectangleLength) / s1 + 0.999) + 1;
  surface.positions[1] = static_cast<int>((d.width - d.rectangleWidth) / s2 + 0.999) + 1;
}

const ShadowRasterMesh::Surface* ShadowRasterMesh::surface(tPosition position) const {
  if (position == HORIZONTAL) return &horizontal_;
  if (position == VERTICAL) return &vertical_;
  return nullptr;
}

void ShadowRasterMesh::setISO13564Parameter(double minShadowArea, double minWidth) {
  minShadowArea_ = minShadowArea;
  minWidth_ = minWidth;
}

MVA_Errorcode ShadowRasterMesh::computeShadowInformation(
    const std::vector<tLampDefinition>& lamps, const std::vector<ViewObjects*>& objects,
    int requiredLamps, int& lampsTested, tProgressFunction progress, tMessageFunction message,
    std::list<t3DLineSection>* horizontalSections, std::list<t3DLineSection>* verticalSections,
    bool surfaceHit, double tolerance, bool prepare, bool stitch) {
  bool horizontalLamp = false, verticalLamp = false;
  for (const tLampDefinition& lamp : lamps) {
    horizontalLamp = horizontalLamp || lamp.type == 0;
    verticalLamp = verticalLamp || lamp.type == 1;
  }
  if (horizontalLamp && !horizontal_.mesh) return MVA_NO_HORIZONTAL_SURFACE;
  if (verticalLamp && !vertical_.mesh) return MVA_NO_VERTICAL_SURFACE;
  MirrorTriangleMesh empty(tGeoTriangleList{0, nullptr});
  MirrorTriangleMesh& h = horizontal_.mesh ? *horizontal_.mesh : empty;
  MirrorTriangleMesh& v = vertical_.mesh ? *vertical_.mesh : empty;
  const double hp = horizontal_.definition ? horizontal_.definition->illuminatedPercentage : 0;
  const double vp = vertical_.definition ? vertical_.definition->illuminatedPercentage : 0;
  const MVA_Errorcode result =
      ::computeShadowInformation(lamps, objects, requiredLamps, hp, vp, type_ == RESET_PER_ORDER, h,
                                 v, this, lampsTested, progress, message, surfaceHit, tolerance);
  if (result != MVA_OK) return result;
  if (minShadowArea_ > 0 || minWidth_ > 0) {
    if (horizontal_.mesh)
      horizontal_.mesh->applyISO13564Norm(minShadowArea_, minWidth_, horizontalSections, prepare,
                                          stitch);
    if (vertical_.mesh)
      vertical_.mesh->applyISO13564Norm(minShadowArea_, minWidth_, verticalSections, prepare,
                                        stitch);
  }
  return MVA_OK;
}

bool ShadowRasterMesh::illuminationCriteriaFulfilled() const {
  return illuminationCriteriaFulfilled(HORIZONTAL) && illuminationCriteriaFulfilled(VERTICAL);
}

bool ShadowRasterMesh::illuminationCriteriaFulfilled(tPosition position) const {
  const Surface* s = surface(position);
  if (!s || !s->definition) return true;
  const double required = s->definition->illuminatedPercentage;
  for (int i1 = 0; i1 < s->positions[0]; ++i1)
    for (int i2 = 0; i2 < s->positions[1]; ++i2) {
      double p = -1;
      getShadowProportion(i1, i2, position, p);
      if (p >= -0.5 && required > 100 - p) return false;
    }
  return true;
}

MVA_Errorcode ShadowRasterMesh::getNumberOfRasterPositions(tPosition position, int& first,
                                                           int& second) const {
  const Surface* s = surface(position);
  first = s ? s->positions[0] : 0;
  second = s ? s->positions[1] : 0;
  return MVA_OK;
}

MVA_Errorcode ShadowRasterMesh::getNrRasterPosBlock(tPosition position, int& first,
                                                    int& second) const {
  const Surface* s = surface(position);
  if (!s || !s->definition) return MVA_INVALID_INPUT;
  first = static_cast<int>(std::ceil(s->definition->rectangleLength / s->step[0])) + 1;
  second = static_cast<int>(std::ceil(s->definition->rectangleWidth / s->step[1])) + 1;
  return MVA_OK;
}

MVA_Errorcode ShadowRasterMesh::checkIndices(int first, int second, tPosition position) const {
  if (first < 0 || second < 0) return MVA_INVALID_INPUT;
  const Surface* s = surface(position);
  if (!s) return MVA_INVALID_POSITION;
  if (first >= s->positions[0] || second >= s->positions[1]) return MVA_INVALID_INPUT;
  return MVA_OK;
}

void ShadowRasterMesh::getEpsilons(tPosition position, double& first, double& second) const {
  const Surface* s = surface(position);
  first = s ? s->step[0] : 0;
  second = s ? s->step[1] : 0;
}

MirrorTriangleMesh* ShadowRasterMesh::getMirrorTriangleMesh(tPosition position) const {
  const Surface* s = surface(position);
  return s ? s->mesh.get() : nullptr;
}

const tTestLineDefinitionData* ShadowRasterMesh::getTestLineDefinition(tPosition position) const {
  const Surface* s = surface(position);
  return s ? s->definition.get() : nullptr;
}

double ShadowRasterMesh::calcEpsilon(double extent, double raster) const {
  return extent / std::ceil(extent / raster);
}

BoundingBoxTest ShadowRasterMesh::calcBoundingBox(int first, int second, tPosition position) const {
  const Surface* s = surface(position);
  if (!s || !s->definition) throw "No testline definition data";
  const tTestLineDefinitionData& d = *s->definition;
  return BoundingBoxTest(at(d, s->step[0] * first, s->step[1] * second), d.firstDirection,
                         d.secondDirection, d.rectangleLength, d.rectangleWidth, 0);
}

MVA_Errorcode ShadowRasterMesh::getTestRectangles(int first, int second, tPosition position,
                                                  std::vector<t3DPoint>& corners) const {
  corners.clear();
  const MVA_Errorcode check = checkIndices(first, second, position);
  if (check != MVA_OK) return check;
  const Surface* s = surface(position);
  if (!s->definition) return MVA_OK;
  const tTestLineDefinitionData& d = *s->definition;
  const double u0 = s->step[0] * first, v0 = s->step[1] * second;
  const double u1 = first == s->positions[0] - 1 ? d.length : u0 + d.rectangleLength;
  const double v1 = second == s->positions[1] - 1 ? d.width : v0 + d.rectangleWidth;
  corners = {at(d, u0, v0), at(d, u1, v0), at(d, u1, v1), at(d, u0, v1)};
  return MVA_OK;
}

MVA_Errorcode ShadowRasterMesh::getShadowProportion(int first, int second, tPosition position,
                                                    double& proportion) const {
  proportion = -1;
  const MVA_Errorcode check = checkIndices(first, second, position);
  if (check != MVA_OK) return check;
  const Surface* s = surface(position);
  if (s->mesh)
    proportion = s->mesh->calculateShadowProportion(calcBoundingBox(first, second, position), {});
  return MVA_OK;
}

MVA_Errorcode ShadowRasterMesh::computePolygons(int first, int second, tPosition position,
                                                tPolygonList& polygons, bool smooth) const {
  polygons.clear();
  const MVA_Errorcode check = checkIndices(first, second, position);
  if (check != MVA_OK) return check;
  const Surface* s = surface(position);
  if (!s->mesh) return MVA_OK;
  polygons =
      s->mesh->computePolygons({}, calcBoundingBox(first, second, position), smooth, false).first;
  return MVA_OK;
}

MVA_Errorcode ShadowRasterMesh::computePolygons(int first, int second, tPosition position,
                                                std::vector<std::vector<t3DPoint>>& polygons,
                                                bool smooth) const {
  polygons.clear();
  tPolygonList list;
  const MVA_Errorcode result = computePolygons(first, second, position, list, smooth);
  if (result == MVA_OK) polygons = convertPolygons(convertPolygons(list));
  return result;
}

MVA_Errorcode ShadowRasterMesh::computeFaceBoundaries(int first, int second, tPosition position,
                                                      std::vector<tFace>& faces, bool smooth,
                                                      bool prepare, bool stitch) const {
  faces.clear();
  std::vector<std::vector<t3DPoint>> rings;
  const MVA_Errorcode result = computePolygons(first, second, position, rings, smooth);
  if (result != MVA_OK) return result;
  if (prepare) rings = getPolygonsForFaces(rings, stitch);
  ComputeFaceBoundaries(rings, faces);
  return MVA_OK;
}
