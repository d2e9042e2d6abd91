// The direct view: a raw pass from the FPCP finds the shadows, then each
// shadow is drawn again from two lamps placed across its direction, and the
// points hidden from both stay in shadow.
#include <cmath>

#include "misc/iso5006/Iso5006Kern.h"
#include "misc/sight/camera.h"

using namespace NSIso5006Kern;

namespace {
const double kPi = 3.141592653589793;

// Gives the horizontal unit vector a quarter turn from the direction between the two points:
// looking along (1, 0) yields (0, 1). If one point lies straight above the other, u stays zero,
// the result is zero and both lamps fall on the same spot.
t3DVector LampAxis(const t3DPoint& from, const t3DPoint& to) {
  t3DVector u = {to.x - from.x, to.y - from.y, 0.0};
  const double len = std::sqrt(u.x * u.x + u.y * u.y);
  if (len > 0) {
    u.x /= len;
    u.y /= len;
  }
  return {-u.y, u.x, 0.0};  // (0, 0, 1) × u
}

t3DPoint Offset(const t3DPoint& p, const t3DVector& v, double s) {
  return {p.x + s * v.x, p.y + s * v.y, p.z + s * v.z};
}

// Opens the range by 2 degrees at each end, so neighbouring ranges overlap. A negative start is
// wrapped because the drawing methods read start < 0 as "no range": 1 to 20 becomes 359 to 22.
// When the two numbers differ by 1 or less, the range is left alone.
void Widen(double& start, double& end) {
  if (std::fabs(end - start) > 1.0) {
    start -= 2.0;
    end += 2.0;
    if (start < 0) start += 360.0;
  }
}

// Degrees left outside the range, going from end round to start. A start above end means that the
// range crosses 0, so 329 to 131 covers 162 degrees and leaves 198.
double Sweep(double start, double end) {
  return end > start ? 360.0 - (end - start) : std::fabs(end - start);
}
}  // namespace

// Projects the triangles from the eye onto the ground and sets them in one plane; the result
// counts triangles that drew at least one piece. An empty sector set switches off the sector
// filter, and a negative start or useAllParts switches off the angle filter. Pieces are tested but
// not clipped, so one that straddles a border is drawn whole.
int Iso5006Kern::calcShadowsVTC(const t3DPoint& eye, const ListPtrs& lists,
                                const std::set<VTCSector>& sectors, int bit, double start,
                                double end, const Camera* camera) const {
  int count = 0;
  for (const t3DTriangleList* list : lists) {
    for (int i = 0; i < list->numOfTriangles; ++i) {
      const t3DTriangle& tr = list->listOfTriangles[i];
      const t3DPoint tri[3] = {*tr.vertices[0], *tr.vertices[1], *tr.vertices[2]};
      if (camera && camera->triangleOutsideViewFrustum(tri[0], tri[1], tri[2])) continue;
      bool drawn = false;
      for (const auto& piece : projectTriangle(eye, groundPlane, tri)) {
        const t2DPoint a = planeCoordinates(groundPlane, piece.corners[0]);
        const t2DPoint b = planeCoordinates(groundPlane, piece.corners[1]);
        const t2DPoint c = planeCoordinates(groundPlane, piece.corners[2]);
        if (!sectors.empty() && visibilityTestCircle->triangleNotInSectors(a, b, c, sectors))
          continue;
        if (!(start < 0 || useAllParts ||
              !visibilityTestCircle->triangleNotInSector(a, b, c, start, end)))
          continue;
        vtcRaster->addTriangle(a, b, c, bit, false);
        drawn = true;
      }
      if (drawn) ++count;
    }
  }
  return count;
}

// Plane 1 has to be emptied first because drawing only adds to it. The crop comes last because
// pieces drawn whole can reach beyond the active sectors.
void Iso5006Kern::calcShadowsVTC(const Parts& parts) const {
  vtcRaster->clearRaster(0x02, false);
  for (const auto& part : parts) {
    ListPtrs lists;
    for (const auto& l : part.second) lists.push_back(&l);
    calcShadowsVTC(fpcp, lists, activeSectors, 1, -1.0, -1.0, nullptr);
  }
  vtcRaster->cropRaster(VTCIgnorePointSector(*visibilityTestCircle, activeSectors), 1);
}

void Iso5006Kern::calcDirectViewVTC(const Iso5006SimulParams& input) {
  if (input.parts.empty() || !visibilityTestCircle || !vtcRaster) {
    nextProgressStep(shareDirectVTC);
    return;
  }
  calcShadowsVTC(input.parts);
  const VisibilityTestCircle::ShadowList rawList =
      visibilityTestCircle->calcRawShadows(*vtcRaster, 1, false);
  const std::vector<VisibilityTestCircle::Shadow> raw(rawList.begin(), rawList.end());
  nextProgressStep(shareDirectVTC / 10.0);
  const int m = static_cast<int>(raw.size());
  // A tenth of the share went to the raw pass; the rest is split over m shadows with two lamp
  // passes each. A share of 10 with 3 shadows gives steps of 1.5.
  stepShare = shareDirectVTC * 0.9 / std::max(m, 1) * 0.5;
  ListPtrs all;
  for (const auto& part : input.parts)
    for (const auto& l : part.second) all.push_back(&l);
  if (onlyRawShadows || m == 0) {
    nextProgressStep(shareDirectVTC);
    return;
  }
  // The raw shadows are already copied out, so the raster can be reused. All planes start set, and
  // each shadow's pass then removes points from plane 1 by AND.
  vtcRaster->clearRaster(0xFF, true);
  for (int i = 0; i < m; ++i) {
    double start, end;
    if (m > 1) {
      // Each border lies halfway to the neighbouring shadow, so the ranges together go round the
      // circle. With shadows at 10-20, 40-60 and 100-110 the second one gets 30 to 80.
      start = calcMeanAngle(raw[(i - 1 + m) % m].getEndAngle(), raw[i].getStartAngle());
      end = calcMeanAngle(raw[i].getEndAngle(), raw[(i + 1) % m].getStartAngle());
    } else {
      // A lone shadow has no neighbours to share borders with, so it gets 79 degrees on each side
      // of its middle: a middle of 50 gives 331 to 129.
      const double c = calcMeanAngle(raw[i].getStartAngle(), raw[i].getEndAngle());
      start = c - 79.0;
      if (start < 0) start += 360.0;
      end = c + 79.0;
      if (end > 360.0) end -= 360.0;
    }
    const t3DPoint mid = raw[i].getMiddlePoint();
    const t3DVector p = LampAxis(fpcp, mid);
    // (p.y, -p.x) turns the lamp axis back into the viewing direction, which selects the sector
    // whose lamp distances apply.
    const VTCSector sector = visibilityTestCircle->getSectorFromDirection(t2DVector{p.y, -p.x});
    calcShadowsVTC(all, p, sector, start, end, input.sectorDistances);
  }
  vtcRaster->cropRaster(VTCIgnorePointSector(*visibilityTestCircle, activeSectors), 1);
}

void Iso5006Kern::calcShadowsVTC(const ListPtrs& lists, const t3DVector& p, VTCSector sector,
                                 double start, double end, const SectorDists& dists) const {
  auto it = dists.find(sector);
  if (it == dists.end() || !it->second.active) return;
  Widen(start, end);
  // Planes 2 and 3 take one lamp each and are scratch space for a single shadow, so the previous
  // shadow's drawing must go first.
  vtcRaster->clearRaster(0x0C, false);
  const double dL = it->second.distLeftLamp.getValueMM();
  const double dR = it->second.distRightLamp.getValueMM();
  calcShadowsVTC(Offset(fpcp, p, -dL), lists, activeSectors, 2, start, end, nullptr);
  nextProgressStep(-1);
  calcShadowsVTC(Offset(fpcp, p, dR), lists, activeSectors, 3, start, end, nullptr);
  nextProgressStep(-1);
  vtcRaster->conjunct(4, 2, 3);
  // Triangles outside the range were skipped, so plane 4 is right only inside it. The rest of the
  // circle is now set in plane 4, so that the AND into plane 1 leaves the other shadows' results
  // alone. Without a range, or with useAllParts, nothing was skipped for its angle and no filling
  // is needed.
  if (!useAllParts && start >= 0) {
    const double sweep = Sweep(start, end);
    const t2DPoint f = {fpcp.x, fpcp.y};
    for (int k = 0; k < 7; ++k) {
      t3DPoint q0 = visibilityTestCircle->createPointOnVTC((end + sweep * k / 7.0) * kPi / 180.0);
      t3DPoint q1 =
          visibilityTestCircle->createPointOnVTC((end + sweep * (k + 1) / 7.0) * kPi / 180.0);
      // The corners move out by a tenth because a chord runs inside its arc. With a sweep of 198 a
      // slice spans 28.3 degrees and its chord comes as near as 0.97 of the radius; times 1.1 that
      // is 1.07, past the circle if the FPCP is its centre.
      q0 = {q0.x + 0.1 * (q0.x - fpcp.x), q0.y + 0.1 * (q0.y - fpcp.y), q0.z};
      q1 = {q1.x + 0.1 * (q1.x - fpcp.x), q1.y + 0.1 * (q1.y - fpcp.y), q1.z};
      vtcRaster->addTriangle(f, t2DPoint{q0.x, q0.y}, t2DPoint{q1.x, q1.y}, 4, false);
    }
  }
  vtcRaster->conjunct(1, 1, 4);
}

int Iso5006Kern::calcShadowsRB(const t3DPoint& eye, const tPlane& plane, const ListPtrs& lists,
                               ScanLineAlgPoly& raster, int bit, double start, double end,
                               const Camera* camera) const {
  int count = 0;
  for (const t3DTriangleList* list : lists) {
    for (int i = 0; i < list->numOfTriangles; ++i) {
      const t3DTriangle& tr = list->listOfTriangles[i];
      const t3DPoint tri[3] = {*tr.vertices[0], *tr.vertices[1], *tr.vertices[2]};
      if (camera && camera->triangleOutsideViewFrustum(tri[0], tri[1], tri[2])) continue;
      bool drawn = false;
      for (const auto& piece : projectTriangle(eye, plane, tri)) {
        // The range is measured round the FPCP even when the eye is a lamp, because start and end
        // were derived from angles about the FPCP's vertical.
        if (!(start < 0 || useAllParts ||
              !rectangularBoundary->triangleNotInSector(fpcp, piece.corners[0], piece.corners[1],
                                                        piece.corners[2], start, end)))
          continue;
        raster.addTriangle(planeCoordinates(plane, piece.corners[0]),
                           planeCoordinates(plane, piece.corners[1]),
                           planeCoordinates(plane, piece.corners[2]), bit, false);
        drawn = true;
      }
      if (drawn) ++count;
    }
  }
  return count;
}

void Iso5006Kern::calcShadowsRB(const Parts& parts) {
  for (const auto& part : parts) {
    ListPtrs lists;
    for (const auto& l : part.second) lists.push_back(&l);
    // A zero axis puts both lamps on the FPCP, which leads to the single-eye branch of
    // calcShadowsRBSide. That branch ORs into plane 1, so the parts' shadows add up.
    calcShadowsRB(lists, t3DVector{0, 0, 0}, 0.0, 0.0, -1.0, -1.0);
    nextProgressStep(-1);
  }
}

void Iso5006Kern::calcDirectViewRB(const Iso5006SimulParams& input) {
  if (input.parts.empty() || !rectangularBoundary) {
    nextProgressStep(shareDirectRB);
    return;
  }
  stepShare = shareDirectRB / 10.0 / static_cast<double>(input.parts.size());
  const t3DPoint e = {fpcp.x, fpcp.y, rectangularBoundary->getBottomCoordinate()};
  calcShadowsRB(input.parts);
  const RectangularBoundary::ShadowList rawList =
      rectangularBoundary->calcRawShadows(fpcp, rbRasters, 1, false);
  const std::vector<RectangularBoundary::Shadow> raw(rawList.begin(), rawList.end());
  const int m = static_cast<int>(raw.size());
  const int n = input.limitRBDistances.active ? m * 4 : 0;
  stepShare = shareDirectRB * 0.9 / std::max(n, 1) * 0.5;
  ListPtrs all;
  for (const auto& part : input.parts)
    for (const auto& l : part.second) all.push_back(&l);
  if (onlyRawShadows || m == 0) {
    nextProgressStep(shareDirectRB);
    return;
  }
  for (auto& r : rbRasters) r.second.clearRaster(0xFF, true);
  const double dL = input.limitRBDistances.distLeftLamp.getValueMM();
  const double dR = input.limitRBDistances.distRightLamp.getValueMM();
  for (int i = 0; i < m; ++i) {
    const RectangularBoundary::Shadow& prev = raw[(i - 1 + m) % m];
    const RectangularBoundary::Shadow& cur = raw[i];
    const RectangularBoundary::Shadow& next = raw[(i + 1) % m];
    // The angles below use front() and back(), which need at least one point in each of the three
    // shadows.
    if (prev.points.empty() || cur.points.empty() || next.points.empty()) continue;
    const double a1 = rectangularBoundary->calcAngleOfPoint(e, prev.points.back());
    const double a2 = rectangularBoundary->calcAngleOfPoint(e, cur.points.front());
    const double a3 = rectangularBoundary->calcAngleOfPoint(e, cur.points.back());
    const double a4 = rectangularBoundary->calcAngleOfPoint(e, next.points.front());
    // With a single shadow, prev, cur and next are the same object, so start equals end; Widen
    // then leaves the range alone and Sweep returns 0.
    const double start = calcMeanAngle(a1, a2), end = calcMeanAngle(a3, a4);
    const t3DVector p = LampAxis(fpcp, cur.calculateCenter());
    calcShadowsRB(all, p, dL, dR, start, end);
  }
}

void Iso5006Kern::calcShadowsRB(const ListPtrs& lists, const t3DVector& p, double dL, double dR,
                                double start, double end) {
  const t3DPoint a = Offset(fpcp, p, dL);
  const t3DPoint b = Offset(fpcp, p, -dR);
  for (auto& r : rbRasters) calcShadowsRBSide(a, b, r.first, lists, r.second, start, end);
}

void Iso5006Kern::calcShadowsRBSide(const t3DPoint& a, const t3DPoint& b, RBSide side,
                                    const ListPtrs& lists, ScanLineAlgPoly& raster, double start,
                                    double end) const {
  const tPlane plane = rectangularBoundary->getPlane(side);
  raster.clearRaster(0x0C, false);
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) < 1e-5) {
    const t3DPoint mid = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    calcShadowsRB(mid, plane, lists, raster, 2, start, end, nullptr);
    raster.disjunct(1, 1, 2);
    return;
  }
  Widen(start, end);
  calcShadowsRB(b, plane, lists, raster, 2, start, end, nullptr);
  nextProgressStep(-1);
  calcShadowsRB(a, plane, lists, raster, 3, start, end, nullptr);
  nextProgressStep(-1);
  raster.conjunct(4, 2, 3);
  // Sets the part of this side outside the range in plane 4, as on the test circle, but in columns
  // instead of wedges. The two directions of a slice are projected onto the side's plane, and the
  // rectangle between them is drawn from bottom to top as two triangles.
  if (!useAllParts && start >= 0) {
    const double sweep = Sweep(start, end);
    const double top = rectangularBoundary->getTopCoordinate();
    const double bottom = rectangularBoundary->getBottomCoordinate();
    for (int k = 0; k < 7; ++k) {
      t3DPoint c0 = rectangularBoundary->createPointOnCircle(
          fpcp, (end + sweep * k / 7.0) * kPi / 180.0, 2000.0);
      t3DPoint c1 = rectangularBoundary->createPointOnCircle(
          fpcp, (end + sweep * (k + 1) / 7.0) * kPi / 180.0, 2000.0);
      const ProjectionError s0 = projectPointFromEye(fpcp, c0, plane);
      const ProjectionError s1 = projectPointFromEye(fpcp, c1, plane);
      auto usable = [](ProjectionError s) { return s != PE_EYE_IN_PLANE && s != PE_NO_HIT; };
      // A slice is dropped only when neither of its directions meets the plane.
      if (!usable(s0) && !usable(s1)) continue;
      const t3DPoint t0 = {c0.x, c0.y, top}, t1 = {c1.x, c1.y, top};
      const t3DPoint b0 = {c0.x, c0.y, bottom}, b1 = {c1.x, c1.y, bottom};
      raster.addTriangle(planeCoordinates(plane, t0), planeCoordinates(plane, t1),
                         planeCoordinates(plane, b0), 4, false);
      raster.addTriangle(planeCoordinates(plane, t1), planeCoordinates(plane, b0),
                         planeCoordinates(plane, b1), 4, false);
    }
  }
  raster.conjunct(1, 1, 4);
}
