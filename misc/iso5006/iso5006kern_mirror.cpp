// Mirror and camera views: each device clears, in flag plane 1, the points
// it shows; the accumulated shadow (plane 0) keeps only the points that no
// view shows.
#include <cmath>

#include "base/matfunc.h"
#include "misc/iso5006/Iso5006Kern.h"
#include "misc/sight/camera.h"

using namespace NSIso5006Kern;

namespace {
t3DPoint Centroid(const t3DTriangle& t) {
  return {(t.vertices[0]->x + t.vertices[1]->x + t.vertices[2]->x) / 3.0,
          (t.vertices[0]->y + t.vertices[1]->y + t.vertices[2]->y) / 3.0,
          (t.vertices[0]->z + t.vertices[1]->z + t.vertices[2]->z) / 3.0};
}

// Sums the vertex normals that are present and skips null ones; normalizing makes a division by
// their number unnecessary. Passing &n.x relies on x, y and z lying one after the other in the
// struct.
t3DVector MeanNormal(const t3DTriangle& t) {
  t3DVector n = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    if (!t.normals[k]) continue;
    n.x += t.normals[k]->x;
    n.y += t.normals[k]->y;
    n.z += t.normals[k]->z;
  }
  MAT_NormalizeVector(&n.x);
  return n;
}

t3DPoint Offset(const t3DPoint& p, const t3DVector& v, double s) {
  return {p.x + s * v.x, p.y + s * v.y, p.z + s * v.z};
}
}  // namespace

// For each active mirror, plane 1 starts fully set, loses the points the mirror shows, is read for
// the visible ranges and is then ANDed into plane 0. The ranges therefore describe one mirror
// alone, while plane 0 must hold the shadows so far on entry and is narrowed from mirror to
// mirror.
void Iso5006Kern::calcMirrorView(const Iso5006SimulParams& input,
                                 std::map<std::string, SectorRanges>& vtc,
                                 std::map<std::string, RBRanges>& rb) {
  // Keyed by name, so of two active mirrors with the same name the later one is used. The pointers
  // refer into input.
  std::map<std::string, const t3DTriangleList*> mirrors;
  for (const auto& m : input.mirrors)
    if (m.status == Iso5006SimulParams::ACTIVE) mirrors[m.name] = &m.triangles;
  if (mirrors.empty()) {
    nextProgressStep(shareMirrors);
    return;
  }
  // The mask 0xFE leaves out plane 0, so the accumulated shadow survives.
  if (vtcRaster) vtcRaster->clearRaster(0xFE, true);
  for (auto& r : rbRasters) r.second.clearRaster(0xFE, true);
  const int n = (static_cast<int>(activeSectors.size()) + (input.limitRBDistances.active ? 4 : 0)) *
                static_cast<int>(mirrors.size());
  // Each sector and each of the four sides takes two lamp passes, hence the half. A share of 10
  // with six sectors, four sides and two mirrors gives n = 20 and steps of 0.25.
  stepShare = shareMirrors / std::max(n, 1) * 0.5;
  const double dL = input.limitRBDistances.distLeftLamp.getValueMM();
  const double dR = input.limitRBDistances.distRightLamp.getValueMM();
  for (const auto& m : mirrors) {
    // A mirror without triangles has no lamp axis: it is skipped.
    if (m.second->numOfTriangles < 1 || !m.second->listOfTriangles) continue;
    calcShadowsMirror(m.first, *m.second, input.sectorDistances, dL, dR, input.parts);
    writeShadowsAsPGMs("MirrorView", m.first, 1);
    if (visibilityTestCircle && vtcRaster)
      vtc[m.first] =
          toVector(visibilityTestCircle->calcVisibleRanges(activeSectors, *vtcRaster, 1));
    if (rectangularBoundary)
      rb[m.first] = toVector(rectangularBoundary->calcVisibleRanges(fpcp, rbRasters, 1));
    if (vtcRaster) vtcRaster->conjunct(0, 0, 1);
    for (auto& r : rbRasters) r.second.conjunct(0, 0, 1);
  }
  writeShadowsAsPGMs("MirrorView", "All", 1);
}

void Iso5006Kern::calcShadowsMirror(const std::string& /*name*/, const t3DTriangleList& mirror,
                                    const SectorDists& dists, double dL, double dR,
                                    const Parts& parts) {
  // Without triangles the mirror has no centre and so no lamp axis: it
  // shows nothing (its plane 1 stays set).
  if (mirror.numOfTriangles < 1 || !mirror.listOfTriangles) return;
  t3DPoint c = {0, 0, 0};
  // The centre is the plain mean of the centroids: a small triangle counts as much as a large one.
  for (int i = 0; i < mirror.numOfTriangles; ++i)
    c = Offset(c, Centroid(mirror.listOfTriangles[i]), 1.0 / mirror.numOfTriangles);
  t3DVector u = {c.x - fpcp.x, c.y - fpcp.y, c.z - fpcp.z};
  MAT_NormalizeVector(&u.x);
  t3DVector p = {-u.y, u.x, 0.0};  // (0, 0, 1) × u
  // u may slope, which makes its horizontal part shorter than 1; without this second normalizing
  // the lamp distances would shrink.
  MAT_NormalizeVector(&p.x);
  if (visibilityTestCircle && vtcRaster) calcShadowsMirrorVTC(mirror, p, dists, parts);
  calcShadowsMirrorRB(mirror, p, dL, dR, parts);
}

int Iso5006Kern::calcShadowsMirrorVTC(const t3DTriangleList& mirror, const t3DVector& p,
                                      const SectorDists& dists, const Parts& parts) {
  // Set once before the loop and not per sector, so that the visible areas of all active sectors
  // gather in plane 1.
  vtcRaster->clearRaster(0x02, true);
  int count = 0;
  for (const auto& d : dists) {
    if (!d.second.active) continue;
    const tSectorGeometry g = visibilityTestCircle->getSectorGeometry(d.first);
    const t3DPoint C = g.startRadius[0];
    t3DVector a1 = {g.startRadius[1].x - C.x, g.startRadius[1].y - C.y, 0};
    t3DVector a2 = {g.endRadius[1].x - C.x, g.endRadius[1].y - C.y, 0};
    MAT_NormalizeVector(&a1.x);
    MAT_NormalizeVector(&a2.x);
    // Rounding can push the product of two unit vectors just past 1, where acos returns NaN.
    const double cosPhi = std::fmax(-1.0, std::fmin(1.0, a1.x * a2.x + a1.y * a2.y));
    // Places the two outer corners so that the line between them just touches the circle of this
    // radius round C. For 60 degrees between the radii, k is 1.155 times the radius; with the bare
    // radius the triangle would cut off the arc. The angle must stay below 180 degrees, where the
    // cosine reaches zero.
    const double k = visibilityTestCircle->getRadius() / std::cos(std::acos(cosPhi) / 2.0);
    const std::vector<t3DPoint> region = {C, Offset(C, a1, k), Offset(C, a2, k), C};
    const double l = d.second.distLeftLamp.getValueMM();
    const double r = d.second.distRightLamp.getValueMM();
    count += calcShadowsMirror(Offset(fpcp, p, -l), mirror, groundPlane, parts, *vtcRaster, region);
    count += calcShadowsMirror(Offset(fpcp, p, r), mirror, groundPlane, parts, *vtcRaster, region);
  }
  return count;
}

int Iso5006Kern::calcShadowsMirrorRB(const t3DTriangleList& mirror, const t3DVector& p, double dL,
                                     double dR, const Parts& parts) {
  int count = 0;
  for (auto& r : rbRasters) {
    const tPlane plane = rectangularBoundary->getPlane(r.first);
    r.second.clearRaster(0x02, true);
    const std::list<t3DPoint> rl = rectangularBoundary->getRectangularBoundary(r.first);
    const std::vector<t3DPoint> region(rl.begin(), rl.end());
    count += calcShadowsMirror(Offset(fpcp, p, -dL), mirror, plane, parts, r.second, region);
    count += calcShadowsMirror(Offset(fpcp, p, dR), mirror, plane, parts, r.second, region);
  }
  return count;
}

// Follows the path from the lamp over each mirror triangle to the plane and clears plane 1 where
// it arrives. One ray through the centroid decides for the whole triangle, so the fineness of the
// mirror's mesh sets the accuracy. The result counts drawn pieces, not triangles.
int Iso5006Kern::calcShadowsMirror(const t3DPoint& lamp, const t3DTriangleList& mirror,
                                   const tPlane& plane, const Parts& parts, ScanLineAlgPoly& raster,
                                   const std::vector<t3DPoint>& region) const {
  int count = 0;
  for (int i = 0; i < mirror.numOfTriangles; ++i) {
    const t3DTriangle& tri = mirror.listOfTriangles[i];
    const t3DPoint c = Centroid(tri);
    const t3DVector n = MeanNormal(tri);
    const t3DVector d = {c.x - lamp.x, c.y - lamp.y, c.z - lamp.z};
    const double dn = d.x * n.x + d.y * n.y + d.z * n.z;
    // Mirrors d at the triangle: d = (1, 0, -1) and n = (0, 0, 1) give dn = -1 and r = (1, 0, 1).
    t3DVector r = {d.x - 2 * dn * n.x, d.y - 2 * dn * n.y, d.z - 2 * dn * n.z};
    MAT_NormalizeVector(&r.x);
    t3DPoint R = Offset(c, r, 1.0);
    // R lies one unit along the reflected ray. If it is farther from the plane than c, the ray
    // leads away and cannot arrive there.
    if (std::fabs(MAT_SignedDistancePointPlane(&plane, &c.x)) <
        std::fabs(MAT_SignedDistancePointPlane(&plane, &R.x)))
      continue;
    if (projectPointFromEye(c, R, plane) != PE_NONE) continue;
    const Pieces pieces = projectMirrorTriangle(tri, lamp, plane);
    // The region only decides whether the triangle matters; one piece touching it is enough, and
    // then all pieces are drawn whole.
    bool inside = false;
    for (const auto& piece : pieces)
      if (!triangleOutsideRegion(piece, region)) {
        inside = true;
        break;
      }
    if (!inside) continue;
    // Both legs of the path must be free of parts, from the lamp to the mirror and from the mirror
    // on to R.
    if (rayIntersectsTriangleMeshes(lamp, c, parts) || rayIntersectsTriangleMeshes(c, R, parts))
      continue;
    for (const auto& piece : pieces) {
      raster.addTriangle(planeCoordinates(plane, piece.corners[0]),
                         planeCoordinates(plane, piece.corners[1]),
                         planeCoordinates(plane, piece.corners[2]), 1, true);
      ++count;
    }
  }
  nextProgressStep(-1);
  return count;
}

void Iso5006Kern::calcCameraView(const Iso5006SimulParams& input,
                                 std::map<std::string, SectorRanges>& vtc,
                                 std::map<std::string, RBRanges>& rb) {
  std::vector<Camera> cameras;
  for (const auto& c : input.cameras)
    if (c.status == Iso5006SimulParams::ACTIVE && c.camera) cameras.push_back(*c.camera);
  if (cameras.empty()) {
    nextProgressStep(shareCameras);
    return;
  }
  if (vtcRaster) vtcRaster->clearRaster(0x02, true);
  for (auto& r : rbRasters) r.second.clearRaster(0x02, true);
  const int n = static_cast<int>(cameras.size()) *
                (static_cast<int>(activeSectors.size()) + (input.limitRBDistances.active ? 4 : 0)) *
                static_cast<int>(input.parts.size());
  // There is no half here: a camera has one eye instead of two lamps, but it takes a separate pass
  // for each part.
  stepShare = shareCameras / std::max(n, 1);
  for (const Camera& cam : cameras) {
    calcShadowsCamera(cam, input.parts);
    const std::string name = cam.getName();
    writeShadowsAsPGMs("CameraView", name, 1);
    if (visibilityTestCircle && vtcRaster)
      vtc[name] = toVector(visibilityTestCircle->calcVisibleRanges(activeSectors, *vtcRaster, 1));
    if (rectangularBoundary)
      rb[name] = toVector(rectangularBoundary->calcVisibleRanges(fpcp, rbRasters, 1));
    if (vtcRaster) vtcRaster->conjunct(0, 0, 1);
    for (auto& r : rbRasters) r.second.conjunct(0, 0, 1);
  }
  writeShadowsAsPGMs("CameraView", "All", 1);
}

// The order matters: the footprint first clears what the camera's picture covers, then the parts
// seen from the camera set the points they hide again. The other way round, the footprint would
// wipe out those shadows. What stays set is outside the picture or behind a part.
void Iso5006Kern::calcShadowsCamera(const Camera& camera, const Parts& parts) {
  if (visibilityTestCircle && vtcRaster) {
    vtcRaster->clearRaster(0x02, true);
    for (const t2DTriangle& t : cameraFootprint(camera, groundPlane))
      vtcRaster->addTriangle(t.corners[0], t.corners[1], t.corners[2], 1, true);
  }
  for (auto& r : rbRasters) {
    const tPlane plane = rectangularBoundary->getPlane(r.first);
    r.second.clearRaster(0x02, true);
    for (const t2DTriangle& t : cameraFootprint(camera, plane))
      r.second.addTriangle(t.corners[0], t.corners[1], t.corners[2], 1, true);
  }
  const t3DPoint eye = camera.getCameraCenter();
  for (const auto& part : parts) {
    ListPtrs lists;
    for (const auto& l : part.second) lists.push_back(&l);
    if (visibilityTestCircle && vtcRaster) {
      for (VTCSector s : activeSectors) {
        // One sector per call allows a progress step for each. A piece reaching into two active
        // sectors is drawn twice, which only sets the same points again.
        calcShadowsVTC(eye, lists, std::set<VTCSector>{s}, 1, -1.0, -1.0, &camera);
        nextProgressStep(-1);
      }
    }
    for (auto& r : rbRasters) {
      calcShadowsRB(eye, rectangularBoundary->getPlane(r.first), lists, r.second, 1, -1.0, -1.0,
                    &camera);
      nextProgressStep(-1);
    }
  }
}
