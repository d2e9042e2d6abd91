// The kernel object: construction with its environment switches, the FPCP,
// the test circle and boundary with their rasters, progress and the exports
// of the final shadow.
#include <cmath>
#include <cstring>

#include "base/env.h"
#include "base/fname.h"
#include "misc/assess/rest_time.h"
#include "misc/autonom/proc_base.h"
#include "misc/iso5006/Iso5006Kern.h"

namespace NSIso5006Kern {
// Shared by every kernel of the process; only ever switched off.
bool useNewIntersectionMethod = true;
}  // namespace NSIso5006Kern

using NSIso5006Kern::useNewIntersectionMethod;

VTCIgnorePointRadius::VTCIgnorePointRadius(const VisibilityTestCircle& circle,
                                           const ScanLineAlgPoly& raster)
    : radiusSquared_(sqr(circle.getRadius())) {
  int sizeX = 0, sizeY = 0;
  raster.getInternalSize(sizeX, sizeY);
  // Takes the centre from the raster itself. A row of sizeX points has sizeX - 1 gaps, so with a
  // minimum of -1000, a resolution of 10 and 201 points the centre is -1000 + 10 * 200 * 0.5 = 0.
  cx_ = raster.getMinX() + raster.getRealResolutionX() * (sizeX - 1) * 0.5;
  cy_ = raster.getMinY() + raster.getRealResolutionY() * (sizeY - 1) * 0.5;
}

// Compares squares and so needs no root. A point exactly on the circle is kept; the corners of the
// square raster fall outside and are ignored.
bool VTCIgnorePointRadius::ignorePoint(double x, double y) const {
  return sqr(x - cx_) + sqr(y - cy_) > radiusSquared_;
}

VTCIgnorePointSector::VTCIgnorePointSector(const VisibilityTestCircle& circle,
                                           const std::set<ISO_5006::VTCSector>& sectors)
    : circle_(circle), sectors_(sectors) {}

// Ignores points that lie in none of the given sectors, so inactive sectors of the circle stay out
// of the work.
bool VTCIgnorePointSector::ignorePoint(double x, double y) const {
  return !circle_.pointIsInSectors(t2DPoint{x, y}, sectors_, true);
}

Iso5006Kern::tResult::tResult() = default;
Iso5006Kern::tResult::tResult(const tResult& other) = default;
Iso5006Kern::tResult& Iso5006Kern::tResult::operator=(const tResult& other) = default;
Iso5006Kern::tResult::~tResult() = default;

// Both switches react to the presence of their variable. The first one's value names the directory
// for the dumps, the second one's value is not looked at.
Iso5006Kern::Iso5006Kern() {
  char buffer[256];
  if (EnvGet("KORVEL_ISO5006_WRITE_SHADOWS_AS_PGMS", buffer, sizeof buffer) == 0) {
    writePGMs = true;
    FlnEvaluatePath(buffer, static_cast<int>(sizeof buffer));
    pgmDirectory = buffer;
    const std::string sep = ProcBase::getFileSeperator();
    // Ends the directory with a separator, since the dumps append the file name directly. An empty
    // path stays empty, which makes the names relative to the current directory.
    if (!pgmDirectory.empty() && !sep.empty() && pgmDirectory.back() != sep[0])
      pgmDirectory += sep[0];
  }
  // Affects the kernels that already exist too, and a kernel built later without the variable does
  // not switch the new method back on.
  if (EnvGet("KORVEL_ISO5006_USE_OLD_RAY_INTERSECTION_METHOD", buffer, sizeof buffer) == 0)
    useNewIntersectionMethod = false;
}

Iso5006Kern::~Iso5006Kern() {
  discardVTC();
  discardRB();
}

bool Iso5006Kern::usesNewIntersectionMethod() { return useNewIntersectionMethod; }

// Resets both pointers, so it can be called repeatedly and with nothing allocated. The kernel owns
// both objects.
void Iso5006Kern::discardVTC() {
  delete visibilityTestCircle;
  visibilityTestCircle = nullptr;
  delete vtcRaster;
  vtcRaster = nullptr;
}

void Iso5006Kern::discardRB() {
  delete rectangularBoundary;
  rectangularBoundary = nullptr;
  // The rasters are held by value in the map, so clearing it destroys them along with the boundary
  // they belong to.
  rbRasters.clear();
}

// The pointer leads into the map and becomes invalid with the next discardRB, hence also with the
// next calculation. Null means that the side has no raster.
const ScanLineAlgPoly* Iso5006Kern::getRBRaster(RBSide side) const {
  auto it = rbRasters.find(side);
  return it == rbRasters.end() ? nullptr : &it->second;
}

// Shifts the seat point along the vehicle's axis and upwards. With the axis vector (1, 0), a
// horizontal distance of 100 and a height of 700, the point (0, 0, 500) becomes (100, 0, 1200).
t3DPoint Iso5006Kern::calculateFPCP(const t3DPoint& sip, ISO_5006::VehicleLongitudinalAxis axis,
                                    const Iso5006ConfigParam& config) {
  const t2DVector v = ISO_5006::calculateLongitudinalVector(axis);
  const double h = config.horizDistFPCPtoSIP().getValueMM();
  const double z = config.heightFPCPaboveSIP().getValueMM();
  return t3DPoint{sip.x + v.x * h, sip.y + v.y * h, sip.z + z};
}

// The raster covers the square of side 2r around the circle. The circle takes over activeSectors,
// which must therefore be filled before the call.
void Iso5006Kern::initVTC(const t3DPoint& centre, const Iso5006ConfigParam& config,
                          const Iso5006SimulParams& input) {
  const double r = config.radiusVTC().getValueMM();
  delete vtcRaster;
  vtcRaster = nullptr;
  auto* raster = new ScanLineAlgPoly(input.accuracyVTC);
  // Handed to the member before init runs, so the destructor still frees the raster if init
  // throws.
  vtcRaster = raster;
  raster->init(centre.x - r, centre.x + r, centre.y - r, centre.y + r);
  delete visibilityTestCircle;
  // Cleared before the new object is built: if its construction throws, the member must not keep
  // pointing at the deleted circle.
  visibilityTestCircle = nullptr;
  visibilityTestCircle = new VisibilityTestCircle(
      t2DPoint{centre.x, centre.y}, ISO_5006::calculateLongitudinalVector(input.longitudinalAxis),
      input.groundLevelPoint.z, r, config.chordLenSectorA().getValueMM(),
      config.angleSectorsDandE().getValueDeg(), activeSectors);
}

void Iso5006Kern::initRB(const Iso5006ConfigParam& config, const Iso5006SimulParams& input) {
  const Iso5006VehicleParam& vp = config.vehicleParam();
  const double fallback = config.distRBVehicle().getValueMM();
  // Each side falls back to the common distance on its own, so a vehicle can override, say, just
  // the rear.
  auto pick = [fallback](const Iso5006ValueMM& v) { return v.isSet() ? v.getValueMM() : fallback; };
  const double front = pick(vp.distRBFront()), rear = pick(vp.distRBBack());
  const double left = pick(vp.distRBLeft()), right = pick(vp.distRBRight());
  // Must come before the emplace calls below, because emplace leaves an existing entry for a side
  // untouched and would keep the old raster.
  discardRB();
  rectangularBoundary = new RectangularBoundary(
      input.vehicleEdgeFront, input.vehicleEdgeBack, input.vehicleEdgeLeft, input.vehicleEdgeRight,
      input.longitudinalAxis, input.groundLevelPoint.z, front, rear, left, right,
      config.heightVertTestObj().getValueMM());
  const RectangularBoundary& rb = *rectangularBoundary;
  const double F = rb.getFrontCoordinate(), B = rb.getRearCoordinate();
  const double L = rb.getLeftCoordinate(), R = rb.getRightCoordinate();
  // Front can be the smaller coordinate, depending on the direction of the vehicle: a front at
  // -3000 and a rear at 2000 give the range -3000 to 2000.
  const double lo1 = std::fmin(F, B), hi1 = std::fmax(F, B);
  const double lo2 = std::fmin(L, R), hi2 = std::fmax(L, R);
  const double bottom = rb.getBottomCoordinate(), top = rb.getTopCoordinate();
  for (RBSide side :
       {ISO_5006::RB_FRONT, ISO_5006::RB_REAR, ISO_5006::RB_LEFT, ISO_5006::RB_RIGHT}) {
    ScanLineAlgPoly& raster =
        rbRasters.emplace(side, ScanLineAlgPoly(input.accuracyRB)).first->second;
    // Front and rear faces extend from left to right, the side faces from front to rear.
    // Vertically they share the same range.
    if (side == ISO_5006::RB_FRONT || side == ISO_5006::RB_REAR)
      raster.init(lo2, hi2, bottom, top);
    else
      raster.init(lo1, hi1, bottom, top);
  }
}

// Tells which world axes the raster's two directions stand for and the fixed coordinate of the
// face. For a vehicle along x, the front face has Y and Z as raster axes and its x position as
// third. Uses the longitudinalAxis stored by startCalculation.
void Iso5006Kern::determineTransformForRB(RBSide side, tCoord& first, tCoord& second,
                                          double& third) const {
  second = COORD_Z;
  const bool xAxis =
      longitudinalAxis == ISO_5006::POS_X_AXIS || longitudinalAxis == ISO_5006::NEG_X_AXIS;
  const bool frontRear = side == ISO_5006::RB_FRONT || side == ISO_5006::RB_REAR;
  const bool leftRight = side == ISO_5006::RB_LEFT || side == ISO_5006::RB_RIGHT;
  first = (frontRear && xAxis) || (leftRight && !xAxis) ? COORD_Y : COORD_X;
  // Without a boundary third is not written, so callers have to initialise it.
  if (!rectangularBoundary) return;
  switch (side) {
    case ISO_5006::RB_FRONT:
      third = rectangularBoundary->getFrontCoordinate();
      break;
    case ISO_5006::RB_REAR:
      third = rectangularBoundary->getRearCoordinate();
      break;
    case ISO_5006::RB_LEFT:
      third = rectangularBoundary->getLeftCoordinate();
      break;
    case ISO_5006::RB_RIGHT:
      third = rectangularBoundary->getRightCoordinate();
      break;
  }
}

namespace {
std::vector<std::vector<t3DPoint>> ToVectors(const ScanLineAlgPoly::PolygonList& polygons) {
  std::vector<std::vector<t3DPoint>> out;
  for (const auto& p : polygons) out.emplace_back(p.begin(), p.end());
  return out;
}
}  // namespace

// Exports bit 0, the final layer, at the height of the test circle. Without a circle or raster the
// list is empty.
t3DTriangleList Iso5006Kern::createTriangleListVTC() const {
  if (visibilityTestCircle && vtcRaster)
    return vtcRaster->createTriangleList(COORD_X, COORD_Y, visibilityTestCircle->getGroundZ(), 0);
  t3DTriangleList empty;
  // Sets the counts to zero as well as the pointers, so a loop over the empty list runs zero
  // times.
  std::memset(&empty, 0, sizeof empty);
  return empty;
}

// Same layer as for the circle, with the raster axes mapped back to the face of the given side.
t3DTriangleList Iso5006Kern::createTriangleListRB(RBSide side) const {
  auto it = rbRasters.find(side);
  if (it != rbRasters.end()) {
    tCoord first = COORD_X, second = COORD_Z;
    double third = 0.0;
    determineTransformForRB(side, first, second, third);
    return it->second.createTriangleList(first, second, third, 0);
  }
  t3DTriangleList empty;
  std::memset(&empty, 0, sizeof empty);
  return empty;
}

std::vector<std::vector<t3DPoint>> Iso5006Kern::calculateVTCShadowPolygons() const {
  if (!vtcRaster || !visibilityTestCircle) return {};
  return ToVectors(
      vtcRaster->calculatePolygons(COORD_X, COORD_Y, visibilityTestCircle->getGroundZ(), 0));
}

// Yields no polygons for a side without a raster, for instance before a calculation or with the
// boundary inactive.
std::vector<std::vector<t3DPoint>> Iso5006Kern::calculateRBShadowPolygons(RBSide side) const {
  auto it = rbRasters.find(side);
  if (it == rbRasters.end()) return {};
  tCoord first = COORD_X, second = COORD_Z;
  double third = 0.0;
  determineTransformForRB(side, first, second, third);
  return ToVectors(it->second.calculatePolygons(first, second, third, 0));
}

// The middle of the arc that runs from a up to b, in degrees, passing through 360 if b is not
// larger. From 350 to 10 it is 350 + 20 / 2 = 360, which becomes 0; from 10 to 350 it is 180.
// Equal angles count as a full circle, so 90 and 90 give 270.
double Iso5006Kern::calcMeanAngle(double a, double b) const {
  double m = b > a ? a + (b - a) / 2.0 : a + (b - a + 360.0) / 2.0;
  if (m >= 360.0) m -= 360.0;
  return m;
}

void Iso5006Kern::nextProgressStep(double share) const {
  // -1 selects the preset stepShare, for loops that advance in equal steps.
  if (share == -1.0) share = stepShare;
  progress += share;
  if (progressCallback) {
    bool abort = false;
    progressCallback(progress, abort);
    // Throws a string literal, so a handler has to catch const char*. The message callback is then
    // no longer reached.
    if (abort) throw "User Abort";
  }
  if (messageCallback) {
    const std::string text =
        getRestTimeString(static_cast<int>(std::trunc(progress * 100.0)), 10000, startTime);
    messageCallback(text.c_str());
  }
}

// The order is fixed by position, so callers that index the vector depend on it. The values are
// percentages once computeShares has run.
std::vector<double> Iso5006Kern::getShares() const {
  return {shareInit,    shareSetUp,   shareDirectVTC,  shareDirectRB,
          shareMirrors, shareCameras, shareEvaluation, shareFinal};
}
