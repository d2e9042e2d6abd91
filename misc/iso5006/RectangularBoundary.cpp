/*
 * Places a box around the vehicle and turns rasters of its four upright faces into shadows or
 * visible ranges. The constructor fixes corners, face coordinates and planes, which the other
 * methods read. Raster columns of each face are gathered into runs with end points in model
 * coordinates; joinFaces links runs that meet at corners, and lengths are measured and judged
 * after that, because joining moves the ends. Angles start at the vehicle's right and grow
 * counter-clockwise. Bad input is reported by throwing string literals, so handlers must catch
 * const char*.
 */
#include "misc/iso5006/RectangularBoundary.h"

#include <cmath>
#include <limits>
#include <vector>

#include "base/matfunc.h"
#include "geomkvs/kvsutilfunc.h"

namespace {

double Distance(const t3DPoint& a, const t3DPoint& b) { return MAT_DistancePointPoint(&a.x, &b.x); }

// Faces are joined through this test, so their runs must end within 1e-7 of each other to link up.
bool Same(const t3DPoint& a, const t3DPoint& b) { return Distance(a, b) < 1e-7; }

t3DPoint Add(t3DPoint a, const t3DVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

double Dot(const t3DPoint& a, const t3DPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr double kDeg = 180.0 / M_PI;
constexpr double kLargest = std::numeric_limits<double>::max();

}  // namespace

t3DPoint RectangularBoundary::Shadow::calculateCenter() const {
  if (points.empty()) throw "Invalid Shadow";
  std::vector<t3DPoint> p(points.begin(), points.end());
  const std::size_t n = p.size();
  t3DPoint m = p[0];
  if (n == 2) MAT_MiddlePoint(&m.x, &p[0].x, &p[1].x);
  if (n == 3) MAT_PolygonMiddlePoint(&m.x, &p[0].x, &p[1].x, &p[2].x);
  // Two joined runs give four points with p[1] and p[2] both at the shared corner, so the centre
  // lies on that corner and not inside the box.
  if (n >= 4) MAT_MiddlePoint(&m.x, &p[n / 2 - 1].x, &p[n / 2].x);
  return m;
}

// axis_ is set before the body because isXAxis and getOffsetVectors depend on it. For POS_X_AXIS,
// front.x 3000, left.y 1000, distFront 1000 and distLeft 500 put the front left bottom corner at
// (4000, 1500, baseZ).
RectangularBoundary::RectangularBoundary(t3DPoint front, t3DPoint rear, t3DPoint left,
                                         t3DPoint right, ISO_5006::VehicleLongitudinalAxis axis,
                                         double baseZ, double distFront, double distRear,
                                         double distLeft, double distRight, double height)
    : axis_(axis) {
  // Written so that a value that is no number fails too.
  if (!(height > 0)) throw "Invalid Height";
  if (!(distFront >= 0)) throw "Invalid Distance To Vehicle Front";
  if (!(distRear >= 0)) throw "Invalid Distance To Vehicle Rear";
  if (!(distLeft >= 0)) throw "Invalid Distance To Vehicle Left";
  if (!(distRight >= 0)) throw "Invalid Distance To Vehicle Right";
  longitudinal_ = ISO_5006::calculateLongitudinalVector(axis);
  // A value that is neither an X axis nor POS_Y_AXIS counts as NEG_Y_AXIS, as in the default
  // branch of getOffsetVectors, so direction and offsets agree.
  if (!isXAxis() && axis != ISO_5006::POS_Y_AXIS) longitudinal_ = {0.0, -1.0};
  // The front direction turned clockwise by 90 degrees, which is the vehicle's right: (1, 0) gives
  // (0, -1).
  side_ = {longitudinal_.y, -longitudinal_.x};

  if (isXAxis()) {
    vehicleCorners_[FRONT_LEFT] = {front.x, left.y, baseZ};
    vehicleCorners_[FRONT_RIGHT] = {front.x, right.y, baseZ};
    vehicleCorners_[REAR_LEFT] = {rear.x, left.y, baseZ};
    vehicleCorners_[REAR_RIGHT] = {rear.x, right.y, baseZ};
  } else {
    vehicleCorners_[FRONT_LEFT] = {left.x, front.y, baseZ};
    vehicleCorners_[FRONT_RIGHT] = {right.x, front.y, baseZ};
    vehicleCorners_[REAR_LEFT] = {left.x, rear.y, baseZ};
    vehicleCorners_[REAR_RIGHT] = {right.x, rear.y, baseZ};
  }
  auto o = getOffsetVectors(distFront, distRear, distLeft, distRight);
  using namespace ISO_5006;
  bottomCorners_[FRONT_LEFT] = Add(Add(vehicleCorners_[FRONT_LEFT], o[RB_FRONT]), o[RB_LEFT]);
  bottomCorners_[FRONT_RIGHT] = Add(Add(vehicleCorners_[FRONT_RIGHT], o[RB_FRONT]), o[RB_RIGHT]);
  bottomCorners_[REAR_LEFT] = Add(Add(vehicleCorners_[REAR_LEFT], o[RB_REAR]), o[RB_LEFT]);
  bottomCorners_[REAR_RIGHT] = Add(Add(vehicleCorners_[REAR_RIGHT], o[RB_REAR]), o[RB_RIGHT]);
  for (int i = 0; i < 4; ++i) {
    bottomCorners_[i].z = baseZ;
    topCorners_[i] = bottomCorners_[i];
    topCorners_[i].z = baseZ + height;
  }
  auto longitudinalOf = [this](const t3DPoint& p) { return isXAxis() ? p.x : p.y; };
  auto lateralOf = [this](const t3DPoint& p) { return isXAxis() ? p.y : p.x; };
  frontCoordinate_ = longitudinalOf(bottomCorners_[FRONT_LEFT]);
  rearCoordinate_ = longitudinalOf(bottomCorners_[REAR_LEFT]);
  leftCoordinate_ = lateralOf(bottomCorners_[FRONT_LEFT]);
  rightCoordinate_ = lateralOf(bottomCorners_[FRONT_RIGHT]);
  bottomCoordinate_ = baseZ;
  topCoordinate_ = baseZ + height;

  // Each plane holds an outward unit normal n and a value d, with n dot p equal to d on the face.
  // Facing +x, a front at x = 4000 gives (1, 0, 0, 4000) and a rear at x = -1000 gives (-1, 0, 0,
  // 1000).
  const t3DPoint f = {longitudinal_.x, longitudinal_.y, 0.0};
  const t3DPoint l = {-f.y, f.x, 0.0};
  planes_[RB_FRONT] = {f.x, f.y, f.z, Dot(f, topCorners_[FRONT_LEFT])};
  planes_[RB_REAR] = {-f.x, -f.y, -f.z, -Dot(f, topCorners_[REAR_LEFT])};
  planes_[RB_LEFT] = {l.x, l.y, l.z, Dot(l, topCorners_[FRONT_LEFT])};
  planes_[RB_RIGHT] = {-l.x, -l.y, -l.z, -Dot(l, topCorners_[FRONT_RIGHT])};
}

bool RectangularBoundary::isXAxis() const {
  return axis_ == ISO_5006::POS_X_AXIS || axis_ == ISO_5006::NEG_X_AXIS;
}

std::map<RectangularBoundary::RBSide, t3DVector> RectangularBoundary::getOffsetVectors(
    double f, double r, double l, double rt) const {
  using namespace ISO_5006;
  // The vectors point outwards for positive distances and inwards for negative ones. Left and
  // right depend on the heading: left is +y for a vehicle facing +x and -y for one facing -x.
  switch (axis_) {
    case POS_X_AXIS:
      return {{RB_FRONT, {f, 0, 0}},
              {RB_REAR, {-r, 0, 0}},
              {RB_LEFT, {0, l, 0}},
              {RB_RIGHT, {0, -rt, 0}}};
    case NEG_X_AXIS:
      return {{RB_FRONT, {-f, 0, 0}},
              {RB_REAR, {r, 0, 0}},
              {RB_LEFT, {0, -l, 0}},
              {RB_RIGHT, {0, rt, 0}}};
    case POS_Y_AXIS:
      return {{RB_FRONT, {0, f, 0}},
              {RB_REAR, {0, -r, 0}},
              {RB_LEFT, {-l, 0, 0}},
              {RB_RIGHT, {rt, 0, 0}}};
    default:
      return {{RB_FRONT, {0, -f, 0}},
              {RB_REAR, {0, r, 0}},
              {RB_LEFT, {l, 0, 0}},
              {RB_RIGHT, {-rt, 0, 0}}};
  }
}

tPlane RectangularBoundary::getPlane(RBSide side) const {
  const auto it = planes_.find(side);
  return it == planes_.end() ? tPlane{0, 0, 0, 0} : it->second;
}

std::list<t3DPoint> RectangularBoundary::getVehicleBoundary() const {
  const t3DPoint* c = vehicleCorners_;
  // The first corner comes again as the fifth point to close the outline.
  return {c[FRONT_LEFT], c[FRONT_RIGHT], c[REAR_RIGHT], c[REAR_LEFT], c[FRONT_LEFT]};
}

std::list<t3DPoint> RectangularBoundary::getRectangularBoundaryBottom() const {
  const t3DPoint* c = bottomCorners_;
  return {c[FRONT_LEFT], c[FRONT_RIGHT], c[REAR_RIGHT], c[REAR_LEFT], c[FRONT_LEFT]};
}

std::list<t3DPoint> RectangularBoundary::getRectangularBoundary(RBSide side) const {
  const t3DPoint* t = topCorners_;
  const t3DPoint* b = bottomCorners_;
  // Seen from outside the box, each face runs clockwise from its top left corner back to it.
  switch (side) {
    case ISO_5006::RB_FRONT:
      return {t[FRONT_RIGHT], t[FRONT_LEFT], b[FRONT_LEFT], b[FRONT_RIGHT], t[FRONT_RIGHT]};
    case ISO_5006::RB_REAR:
      return {t[REAR_LEFT], t[REAR_RIGHT], b[REAR_RIGHT], b[REAR_LEFT], t[REAR_LEFT]};
    case ISO_5006::RB_LEFT:
      return {t[FRONT_LEFT], t[REAR_LEFT], b[REAR_LEFT], b[FRONT_LEFT], t[FRONT_LEFT]};
    case ISO_5006::RB_RIGHT:
      return {t[REAR_RIGHT], t[FRONT_RIGHT], b[FRONT_RIGHT], b[REAR_RIGHT], t[REAR_RIGHT]};
  }
  return {};
}

tBSplineSurface RectangularBoundary::getSurface(RBSide side, double inset) const {
  using namespace ISO_5006;
  // Negated distances turn the offsets inwards. Each corner is moved by both faces that meet
  // there, so a positive inset shifts the face in and also shortens it at both ends, while its
  // height stays.
  auto o = getOffsetVectors(-inset, -inset, -inset, -inset);
  auto moved = [&](const t3DPoint& p, RBSide a, RBSide b) { return Add(Add(p, o[a]), o[b]); };
  const t3DPoint* t = topCorners_;
  const t3DPoint* b = bottomCorners_;
  t3DPoint corners[4];
  switch (side) {
    case RB_FRONT:
      corners[0] = moved(b[FRONT_RIGHT], RB_FRONT, RB_RIGHT);
      corners[1] = moved(b[FRONT_LEFT], RB_FRONT, RB_LEFT);
      corners[2] = moved(t[FRONT_LEFT], RB_FRONT, RB_LEFT);
      corners[3] = moved(t[FRONT_RIGHT], RB_FRONT, RB_RIGHT);
      break;
    case RB_REAR:
      corners[0] = moved(b[REAR_LEFT], RB_REAR, RB_LEFT);
      corners[1] = moved(b[REAR_RIGHT], RB_REAR, RB_RIGHT);
      corners[2] = moved(t[REAR_RIGHT], RB_REAR, RB_RIGHT);
      corners[3] = moved(t[REAR_LEFT], RB_REAR, RB_LEFT);
      break;
    case RB_LEFT:
      corners[0] = moved(b[FRONT_LEFT], RB_FRONT, RB_LEFT);
      corners[1] = moved(b[REAR_LEFT], RB_REAR, RB_LEFT);
      corners[2] = moved(t[REAR_LEFT], RB_REAR, RB_LEFT);
      corners[3] = moved(t[FRONT_LEFT], RB_FRONT, RB_LEFT);
      break;
    case RB_RIGHT:
      corners[0] = moved(b[REAR_RIGHT], RB_REAR, RB_RIGHT);
      corners[1] = moved(b[FRONT_RIGHT], RB_FRONT, RB_RIGHT);
      corners[2] = moved(t[FRONT_RIGHT], RB_FRONT, RB_RIGHT);
      corners[3] = moved(t[REAR_RIGHT], RB_REAR, RB_RIGHT);
      break;
    default:
      return tBSplineSurface{};
  }
  kvs_geometry_object object = {};
  KVSU_ComputeSurfaceThroughPoints(corners, &object);
  return object.data.bsplineSurface;
}

std::string RectangularBoundary::getSideString(RBSide side) {
  switch (side) {
    case ISO_5006::RB_FRONT:
      return "Front";
    case ISO_5006::RB_REAR:
      return "Rear";
    case ISO_5006::RB_LEFT:
      return "Left";
    case ISO_5006::RB_RIGHT:
      return "Right";
  }
  return "";
}

t3DPoint RectangularBoundary::getGlobalCoordinates(double u, double v, RBSide side) const {
  // Both start as u, and the switch replaces the one that is constant on the face; v is the
  // height. Facing +x with the front at x = 4000, u = 300 and v = 50 on RB_FRONT give (4000, 300,
  // 50).
  double longitudinal = u, lateral = u;
  switch (side) {
    case ISO_5006::RB_FRONT:
      longitudinal = frontCoordinate_;
      break;
    case ISO_5006::RB_REAR:
      longitudinal = rearCoordinate_;
      break;
    case ISO_5006::RB_LEFT:
      lateral = leftCoordinate_;
      break;
    case ISO_5006::RB_RIGHT:
      lateral = rightCoordinate_;
      break;
  }
  return isXAxis() ? t3DPoint{longitudinal, lateral, v} : t3DPoint{lateral, longitudinal, v};
}

// ---------------------------------------------------------------- angles

double RectangularBoundary::calcAngleOfPoint(t3DPoint origin, t3DPoint p) const {
  const t2DVector v = {p.x - origin.x, p.y - origin.y};
  const double a = ISO_5006::angle(v, side_) * kDeg;
  // The unsigned angle covers only 0 to 180, so points towards the rear take the other half: right
  // is 0, front 90, left 180 and rear 270, and 30 degrees from the right towards the rear becomes
  // 330.
  return ISO_5006::scalarProduct(v, longitudinal_) < 0 ? 360.0 - a : a;
}

t3DPoint RectangularBoundary::createPointOnCircle(t3DPoint center, double angleRad,
                                                  double radius) const {
  // Reverses calcAngleOfPoint, but takes radians: 0 lies to the right of center and pi / 2 in
  // front of it.
  const t2DVector d = ISO_5006::rotate(side_, angleRad);
  return {center.x + radius * d.x, center.y + radius * d.y, center.z};
}

bool RectangularBoundary::triangleNotInSector(t3DPoint origin, t3DPoint p1, t3DPoint p2,
                                              t3DPoint p3, double startDeg, double endDeg) const {
  // An end that is not above the start wraps through 0: from 330 to 30, 350 and 10 are inside and
  // 180 is outside. Equal limits take in the full circle, whereas angleInRange then matches a
  // single value.
  for (const t3DPoint& p : {p1, p2, p3}) {
    const double a = calcAngleOfPoint(origin, p);
    const bool inside =
        endDeg > startDeg ? (a >= startDeg && a <= endDeg) : (a >= startDeg || a <= endDeg);
    if (inside) return false;
  }
  return true;
}

// ---------------------------------------------------------------- shadows

RectangularBoundary::tShadows RectangularBoundary::calcShadows(const Rasters& rasters, RBSide side,
                                                               int bit, bool visible,
                                                               double minVisibleHeight) const {
  // Reduces one face to runs of neighbouring columns. For shadows a column is covered when the bit
  // is set in its top row, for visible ranges when it is not. A side missing from rasters throws,
  // while a raster without cells gives an empty result.
  const auto it = rasters.find(side);
  if (it == rasters.end()) throw "invalid parameter";
  const ScanLineAlgPoly& raster = it->second;
  int sizeX = 0, sizeY = 0;
  raster.getInternalSize(sizeX, sizeY);
  tShadows result;
  if (sizeX <= 0 || sizeY <= 0) return result;
  const int top = sizeY - 1;
  const double rowHeight = raster.getRealResolutionY();
  const Shadow::ShadowType type = visible ? Shadow::RB_SHADOW_VISIBLE : Shadow::RB_SHADOW_NORMAL;
  auto foot = [&](int i) {
    const auto uv = raster.getExternalCoords(i, 0);
    return getGlobalCoordinates(uv.first, uv.second, side);
  };
  auto store = [&](ShadowList& list, int from, int to, bool gap) {
    Shadow s(gap ? Shadow::RB_SHADOW_NORMAL : type);
    s.points = {foot(from), foot(to)};
    // Gaps of 0.05 or less are dropped; shadows and visible ranges are kept at any length.
    if (gap && !(Distance(s.points.front(), s.points.back()) > 0.05)) return;
    list.push_back(s);
  };
  int runStart = -1, gapStart = -1;
  for (int i = 0; i < sizeX; ++i) {
    const bool topSet = raster.isSet(i, top, bit);
    bool gapColumn = false;
    if (!visible && topSet) {
      // A covered column becomes a gap when enough adjoining rows below its top are free. The sum
      // restarts at each set cell: with rows of 10 and a minimum of 25, three free rows in
      // sequence are needed.
      double free = 0.0;
      for (int j = 0; j <= top && !gapColumn; ++j) {
        free = raster.isSet(i, j, bit) ? 0.0 : free + rowHeight;
        if (free >= minVisibleHeight) gapColumn = true;
      }
    }
    const bool covered = visible ? !topSet : topSet;
    const bool last = i == sizeX - 1;
    if (runStart >= 0) {
      // A gap column ends the run too, so a gap in the middle splits a shadow in two and is itself
      // reported in gapShadows.
      if (!covered || gapColumn || last) {
        store(result.shadows, runStart, last ? i : i - 1, false);
        runStart = -1;
      }
    } else if (covered && !gapColumn) {
      runStart = i;
    }
    if (gapStart >= 0) {
      if (!gapColumn || last) {
        store(result.gapShadows, gapStart, last ? i : i - 1, true);
        gapStart = -1;
      }
    } else if (gapColumn) {
      gapStart = i;
    }
  }
  return result;
}

RectangularBoundary::ShadowList RectangularBoundary::mergeShadows(const ShadowList& a,
                                                                  const ShadowList& b) {
  auto same = [](const Shadow& x, const Shadow& y) {
    if (x.points.size() != y.points.size() || x.points.empty()) return false;
    return (Same(x.points.front(), y.points.front()) && Same(x.points.back(), y.points.back())) ||
           (Same(x.points.front(), y.points.back()) && Same(x.points.back(), y.points.front()));
  };
  // Each run of a is extended by at most one run of b, and runs of b left unused are appended at
  // the end. Neither list is changed, so both arguments may be the same list, as joinFaces needs.
  std::vector<const Shadow*> bs;
  for (const Shadow& s : b) bs.push_back(&s);
  std::vector<bool> taken(bs.size(), false);
  ShadowList result;
  for (const Shadow& p : a) {
    bool skip = false;
    // In a merge of a list with itself, a run already absorbed by an earlier one turns up again
    // here and must not be added twice.
    for (std::size_t k = 0; k < bs.size() && !skip; ++k) skip = taken[k] && same(p, *bs[k]);
    if (skip || p.points.empty()) {
      if (!skip) result.push_back(p);
      continue;
    }
    Shadow copy = p;
    const t3DPoint first = p.points.front();
    const t3DPoint last = p.points.back();
    for (std::size_t k = 0; k < bs.size(); ++k) {
      if (taken[k] || bs[k]->points.empty()) continue;
      const Shadow& s = *bs[k];
      // An equal run is used up without ending the search, so in a self-merge a run passes over
      // itself and can still find a neighbour.
      if (same(p, s)) {
        taken[k] = true;
        continue;
      }
      std::list<t3DPoint> pts = s.points;
      bool joined = true;
      // A run that meets p with the wrong end is reversed first, so the shared points become
      // neighbours: p from A to B and s from A to C give C, A, A, B.
      if (Same(first, s.points.front())) {
        pts.reverse();
        copy.points.splice(copy.points.begin(), pts);
      } else if (Same(first, s.points.back())) {
        copy.points.splice(copy.points.begin(), pts);
      } else if (Same(last, s.points.front())) {
        copy.points.splice(copy.points.end(), pts);
      } else if (Same(last, s.points.back())) {
        pts.reverse();
        copy.points.splice(copy.points.end(), pts);
      } else {
        joined = false;
      }
      if (joined) {
        taken[k] = true;
        break;
      }
    }
    result.push_back(copy);
  }
  for (std::size_t k = 0; k < bs.size(); ++k)
    if (!taken[k]) result.push_back(*bs[k]);
  return result;
}

double RectangularBoundary::calcEffectiveShadowLength(t3DPoint origin, t3DPoint first,
                                                      t3DPoint last) const {
  // Measures the width seen from origin: both ends move along their sight lines onto the line
  // through their midpoint at right angles to the view. From (0, 0), ends (1000, 1000) and (3000,
  // 1000) are 2000 apart, but move to about (1667, 1667) and (2143, 714), which gives about 1065.
  origin.z = first.z = last.z = 0.0;
  t3DPoint m;
  MAT_MiddlePoint(&m.x, &first.x, &last.x);
  const t3DPoint n = {m.x - origin.x, m.y - origin.y, 0.0};
  const double nLength = std::sqrt(Dot(n, n));
  auto project = [&](t3DPoint p) {
    t3DPoint dir = {p.x - origin.x, p.y - origin.y, 0.0};
    const double dirLength = std::sqrt(Dot(dir, dir));
    // Without a sight line or a view direction nothing can be projected, so the end stays where it
    // is; the cosine test below likewise avoids dividing by zero.
    if (!(dirLength > 0) || !(nLength > 0)) return p;
    const double cosine = Dot(dir, n) / (dirLength * nLength);
    if (std::fabs(cosine) < 1e-8) return p;
    // origin + t·dir on the plane n·(x − m) = 0.
    const double t = Dot(n, {m.x - origin.x, m.y - origin.y, 0.0}) / Dot(n, dir);
    return t3DPoint{origin.x + t * dir.x, origin.y + t * dir.y, 0.0};
  };
  const t3DPoint a = project(first), b = project(last);
  return Distance(a, b);
}

void RectangularBoundary::calculateShadowLengths(t3DPoint origin, ShadowList& shadows) const {
  for (Shadow& s : shadows) {
    s.length = 0.0;
    for (auto it = s.points.begin(); it != s.points.end(); ++it) {
      auto next = std::next(it);
      if (next != s.points.end()) s.length += Distance(*it, *next);
    }
    if (s.points.empty()) {
      s.effectiveLength = 0.0;
    } else if (s.points.size() > 1 && Distance(s.points.front(), s.points.back()) < 0.0001) {
      // A run round the whole box ends where it began, so measuring between its ends would give
      // about 0; the full path is used instead.
      s.effectiveLength = s.length;
    } else {
      s.effectiveLength = calcEffectiveShadowLength(origin, s.points.front(), s.points.back());
    }
  }
}

void RectangularBoundary::evaluateShadowLength(ShadowList& shadows, double lengthLimit,
                                               double lowerLimit) {
  for (Shadow& s : shadows) {
    // Only runs longer than lengthLimit are judged by their width from the origin. With limits
    // 1000 and 300, length 1200 and effective length 250 make a run small, while length 900 with
    // the same effective length leaves its type alone.
    s.useEffectiveLength = s.length > lengthLimit;
    const double judged = s.useEffectiveLength ? s.effectiveLength : s.length;
    if (judged < lowerLimit) s.type = Shadow::RB_SHADOW_SMALL;
  }
}

RectangularBoundary::ShadowList RectangularBoundary::joinFaces(const tShadows faces[4],
                                                               bool gaps) const {
  // The array is indexed by RBSide, so callers must fill it in the order of that enum's values.
  auto of = [&](int i) { return gaps ? faces[i].gapShadows : faces[i].shadows; };
  using namespace ISO_5006;
  // The order goes round the box, so each face added meets the one before it at a corner.
  ShadowList joined = mergeShadows(
      mergeShadows(mergeShadows(of(RB_FRONT), of(RB_LEFT)), of(RB_REAR)), of(RB_RIGHT));
  // A run along the whole right face touches both a front and a rear run but is joined to only one
  // of them; merging the list with itself links the other.
  return mergeShadows(joined, joined);
}

RectangularBoundary::tShadows RectangularBoundary::calcShadows(
    t3DPoint origin, const Rasters& rasters, int bit, double minVertHeightVisFieldOnTestObj,
    double maxShadowWidthRB, double minShadowWidthRB) const {
  tShadows faces[4] = {
      calcShadows(rasters, ISO_5006::RB_FRONT, bit, false, minVertHeightVisFieldOnTestObj),
      calcShadows(rasters, ISO_5006::RB_REAR, bit, false, minVertHeightVisFieldOnTestObj),
      calcShadows(rasters, ISO_5006::RB_LEFT, bit, false, minVertHeightVisFieldOnTestObj),
      calcShadows(rasters, ISO_5006::RB_RIGHT, bit, false, minVertHeightVisFieldOnTestObj)};
  tShadows result;
  result.shadows = joinFaces(faces, false);
  result.gapShadows = joinFaces(faces, true);
  // Lengths must come before evaluateShadowLength, which reads them. Gap runs get lengths too but
  // are not judged by the limits.
  calculateShadowLengths(origin, result.shadows);
  calculateShadowLengths(origin, result.gapShadows);
  // The lower limit is the boundary's minimal shadow width, as the test
  // circle compares with its own.
  evaluateShadowLength(result.shadows, maxShadowWidthRB, minShadowWidthRB);
  return result;
}

RectangularBoundary::ShadowList RectangularBoundary::calcVisibleRanges(t3DPoint origin,
                                                                       const Rasters& rasters,
                                                                       int bit) const {
  tShadows faces[4] = {calcShadows(rasters, ISO_5006::RB_FRONT, bit, true, kLargest),
                       calcShadows(rasters, ISO_5006::RB_REAR, bit, true, kLargest),
                       calcShadows(rasters, ISO_5006::RB_LEFT, bit, true, kLargest),
                       calcShadows(rasters, ISO_5006::RB_RIGHT, bit, true, kLargest)};
  ShadowList result = joinFaces(faces, false);
  calculateShadowLengths(origin, result);
  // No length exceeds kLargest or lies below 0, so each range is judged by its plain length and
  // keeps its type.
  evaluateShadowLength(result, kLargest, 0.0);
  return result;
}

RectangularBoundary::ShadowList RectangularBoundary::calcRawShadows(t3DPoint origin,
                                                                    const Rasters& rasters, int bit,
                                                                    bool) const {
  // These limits rule out gap columns and small shadows, so each covered stretch comes back whole;
  // the unnamed flag has no effect.
  const tShadows all = calcShadows(origin, rasters, bit, kLargest, kLargest, 0.0);
  return sortShadows({origin.x, origin.y, bottomCoordinate_}, all.shadows);
}

RectangularBoundary::ShadowList RectangularBoundary::sortShadows(t3DPoint origin,
                                                                 const ShadowList& shadows) const {
  std::map<double, Shadow> byAngle;
  for (Shadow s : shadows) {
    if (s.points.empty()) continue;
    const t3DPoint c = s.calculateCenter();
    const double first = calcAngleOfPoint(origin, s.points.front());
    const double centre = calcAngleOfPoint(origin, c);
    const double last = calcAngleOfPoint(origin, s.points.back());
    // Turns a run whose angles fall from first to last: 120, 100, 80 becomes 80, 100, 120. The
    // loop works on copies, so the caller's list keeps its order.
    if (centre < first && last < centre) s.points.reverse();
    // The map sorts by centre angle, and of two shadows with exactly the same one the later
    // replaces the earlier.
    byAngle.insert_or_assign(centre, s);
  }
  ShadowList result;
  for (auto& entry : byAngle) result.push_back(entry.second);
  return result;
}
