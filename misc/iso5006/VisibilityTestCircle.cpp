/*
 * Lays six sectors around a circle by adding up their widths from 0 degrees, then samples a raster
 * plane along that circle and turns consecutive hits into shadows. The ranges fixed in the
 * constructor serve the point tests, the triangle tests and the scans alike. For the sector
 * evaluation, each active sector is scanned on its own, runs touching at a border are joined,
 * narrow ones are marked, and gaps are filled last; each step depends on the types and list order
 * left by the one before. Shadows that drop out stay in their list under another type.
 */
#include "misc/iso5006/VisibilityTestCircle.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "base/matfunc.h"

namespace {

// Degrees per radian: multiplying gives degrees, dividing gives radians. Sector ranges and shadows
// hold degrees, while tArc and createPointOnVTC take radians.
constexpr double kDeg = 180.0 / M_PI;

double Distance(const t3DPoint& a, const t3DPoint& b) { return MAT_DistancePointPoint(&a.x, &b.x); }

// Counter-clockwise order starting at the machine's right. The constructor pairs this array with
// its widths by index, so both must change together.
const ISO_5006::VTCSector kAllSectors[6] = {ISO_5006::SECTOR_C, ISO_5006::SECTOR_A,
                                            ISO_5006::SECTOR_B, ISO_5006::SECTOR_D,
                                            ISO_5006::SECTOR_F, ISO_5006::SECTOR_E};

}  // namespace

// ---------------------------------------------------------------- shadows

VisibilityTestCircle::Shadow::Shadow(ShadowType type, const t3DPoint& startPoint,
                                     const t3DPoint& endPoint, double startAngle, double endAngle,
                                     const tArc& arc)
    : type_(type),
      startPoint_(startPoint),
      endPoint_(endPoint),
      startAngle_(startAngle),
      endAngle_(endAngle),
      width_(Distance(startPoint, endPoint)),
      arc_(arc) {}

// The middle of the chord, not of the arc, so it lies inside the circle: for a run from 0 to 90
// degrees at radius 12 it is about 8.49 from the centre.
t3DPoint VisibilityTestCircle::Shadow::getMiddlePoint() const {
  return {(startPoint_.x + endPoint_.x) / 2, (startPoint_.y + endPoint_.y) / 2,
          (startPoint_.z + endPoint_.z) / 2};
}

// The list starts with two entries, so index 3 grows it to four and leaves entry 2 false.
void VisibilityTestCircle::Shadow::setCriteriaSatisfied(int index, bool satisfied) {
  // One flag per width alternative of the sector: the list grows to the
  // index (new entries false), so that no alternative's outcome is lost.
  if (index < 0) return;
  while (static_cast<int>(criteriaSatisfied_.size()) <= index) criteriaSatisfied_.push_back(false);
  auto it = criteriaSatisfied_.begin();
  std::advance(it, index);
  *it = satisfied;
}

const char* VisibilityTestCircle::Shadow::typeText(ShadowType type) {
  switch (type) {
    case SHADOW_VISIBLE:
      return "visible";
    case SHADOW_NORMAL:
      return "normal";
    case SHADOW_IGNORE_SMALL_WIDTH:
      return "ignore small width";
    case SHADOW_NEIGHBOUR_SECTOR_BOUNDARY:
      return "neighbour sector boundary";
    case SHADOW_FILLING_CLOSE:
      return "filling between close shadows";
    case SHADOW_FILLING_SMALL:
      return "filling between small shadows";
    case SHADOW_FILLED:
      return "filled shadow";
    case SHADOW_IGNORE:
      return "ignore shadow";
  }
  return "";
}

std::ostream& operator<<(std::ostream& out, const VisibilityTestCircle::Shadow& shadow) {
  const t3DPoint& s = shadow.getStartPoint();
  const t3DPoint& e = shadow.getEndPoint();
  out << "    Type: " << VisibilityTestCircle::Shadow::typeText(shadow.getShadowType()) << "\n";
  out << "    From  " << s.x << " " << s.y << " " << s.z << " to " << e.x << " " << e.y << " "
      << e.z << "\n";
  // The degree sign is written as the single Latin-1 byte B0, not as UTF-8. A hex escape takes in
  // all hex digits that follow, so the next character must not be one.
  out << "          (" << shadow.getStartAngle() << "\xB0 to " << shadow.getEndAngle() << "\xB0)\n";
  out << "    Width " << shadow.getShadowWidth() << "mm";
  return out;
}

// ---------------------------------------------------------------- geometry

VisibilityTestCircle::VisibilityTestCircle(t2DPoint center, t2DVector forward, double groundZ,
                                           double radius, double chordLengthA, double angleDE,
                                           const SectorSet& active)
    : center_(center),
      groundZ_(groundZ),
      radius_(radius),
      radiusSquared_(radius * radius),
      chordLengthA_(chordLengthA),
      angleDE_(angleDE),
      forward_(forward),
      side_({forward.y, -forward.x}),
      activeSectors_(active) {
  // Written so that a value that is no number fails too.
  if (!(radius >= 0.1) || !std::isfinite(radius)) throw "Invalid Radius";
  if (!(chordLengthA >= 0.1)) throw "Invalid Chord Length Sector A";
  if (!(angleDE >= 0.1 && angleDE <= 89.9)) throw "Invalid Angle Sector D/E";
  // Keeps the asin argument below 1 and with it sector A narrower than 180 degrees, so that B and
  // C keep a positive width.
  if (!(chordLengthA * 0.5 / radius < 1.0)) throw "Invalid Ratio Radius <-> Chord Length Sector A";
  // The default scan step is the angle of one length unit along the circumference, about 4.77
  // degrees at radius 12. setDeltaAngle can replace it with any value, which is why calcShadows
  // checks it again.
  deltaAngle_ = 180.0 / (M_PI * radius);
  angleA_ = 2.0 * std::asin(chordLengthA / (2.0 * radius)) * kDeg;
  angleBC_ = 90.0 - angleA_ / 2.0;
  angleF_ = 180.0 - 2.0 * angleDE;
  // With radius 12, chord 12 and angle D/E 50, A is 60 degrees wide, B and C 60 each and F 80. The
  // ranges become C 0-60, A 60-120, B 120-180, D 180-230, F 230-310 and E 310-360. All six are
  // stored, active or not.
  const double widths[6] = {angleBC_, angleA_, angleBC_, angleDE_, angleF_, angleDE_};
  double at = 0.0;
  for (int i = 0; i < 6; ++i) {
    sectorRanges_[kAllSectors[i]] = {at, at + widths[i]};
    at += widths[i];
  }
}

// The axes are the machine's right and forward, so arc angles agree with the sector angles. A run
// across 0 degrees gives an arc whose end angle is smaller than its start angle.
tArc VisibilityTestCircle::createArc(double startDeg, double endDeg) const {
  return {radius_,
          startDeg / kDeg,
          endDeg / kDeg,
          {center_.x, center_.y, groundZ_},
          {side_.x, side_.y, 0.0},
          {forward_.x, forward_.y, 0.0}};
}

tArc VisibilityTestCircle::getCircle() const {
  tArc arc = createArc(0.0, 0.0);
  arc.endAngle = 2.0 * M_PI;
  return arc;
}

// Scales the rotated side_ by the radius without normalising it, so the point lies on the circle
// only if the forward vector given to the constructor has unit length.
t3DPoint VisibilityTestCircle::createPointOnVTC(double angleRad) const {
  const t2DVector d = ISO_5006::rotate(side_, angleRad);
  return {center_.x + radius_ * d.x, center_.y + radius_ * d.y, groundZ_};
}

// The angle to side_ alone can't tell front from rear; the sign of the product with forward_
// decides. A point 30 degrees off the right gives 30 in front and 330 behind.
double VisibilityTestCircle::calcAngleOfPoint(t2DPoint p) const {
  const t2DVector v = {p.x - center_.x, p.y - center_.y};
  const double a = ISO_5006::angle(v, side_) * kDeg;
  return ISO_5006::scalarProduct(v, forward_) < 0 ? 360.0 - a : a;
}

// Ranges exclude their start and include their end, so a shared border belongs to one sector only:
// with C 0-60 and A 60-120, 60 is in C. Exactly 0 matches no range and falls through to C.
VisibilityTestCircle::VTCSector VisibilityTestCircle::getSectorOfAngle(double a) const {
  for (VTCSector s : kAllSectors) {
    const auto it = sectorRanges_.find(s);
    if (it != sectorRanges_.end() && it->second.start < a && a <= it->second.end) return s;
  }
  return ISO_5006::SECTOR_C;
}

VisibilityTestCircle::VTCSector VisibilityTestCircle::getSectorFromDirection(t2DVector d) const {
  const double a = ISO_5006::angle(d, side_) * kDeg;
  return getSectorOfAngle(ISO_5006::scalarProduct(d, forward_) < 0 ? 360.0 - a : a);
}

const VisibilityTestCircle::tAngleRange& VisibilityTestCircle::rangeOf(VTCSector sector) const {
  const auto it = sectorRanges_.find(sector);
  if (it == sectorRanges_.end()) throw "Sector not found";
  return it->second;
}

tSectorGeometry VisibilityTestCircle::getSectorGeometry(VTCSector sector) const {
  const tAngleRange& r = rangeOf(sector);
  const t3DPoint c = {center_.x, center_.y, groundZ_};
  return {createArc(r.start, r.end),
          {c, createPointOnVTC(r.start / kDeg)},
          {c, createPointOnVTC(r.end / kDeg)}};
}

std::string VisibilityTestCircle::getSectorString(VTCSector sector) {
  switch (sector) {
    case ISO_5006::SECTOR_C:
      return "Sector C";
    case ISO_5006::SECTOR_A:
      return "Sector A";
    case ISO_5006::SECTOR_B:
      return "Sector B";
    case ISO_5006::SECTOR_D:
      return "Sector D";
    case ISO_5006::SECTOR_F:
      return "Sector F";
    case ISO_5006::SECTOR_E:
      return "Sector E";
  }
  return "";
}

// ---------------------------------------------------------------- tests for the kernel

bool VisibilityTestCircle::pointIsInSectors(t2DPoint p, const SectorSet& sectors,
                                            bool ignoreRadius) const {
  if (sectors.empty()) return false;
  if (!ignoreRadius) {
    const double dx = p.x - center_.x, dy = p.y - center_.y;
    if (dx * dx + dy * dy > radiusSquared_) return false;
  }
  // The six ranges cover the full turn, so the angle need not be computed.
  if (sectors.size() == 6) return true;
  return sectors.count(getSectorOfAngle(calcAngleOfPoint(p))) > 0;
}

bool VisibilityTestCircle::pointIsInSector(t2DPoint p, VTCSector sector, bool) const {
  return pointIsInSectors(p, {sector}, false);
}

bool VisibilityTestCircle::triangleNotInVTCBoundingBox(t2DPoint p1, t2DPoint p2,
                                                       t2DPoint p3) const {
  // Out of reach only when all three corners lie beyond the radius on the
  // same side: corners on both sides may well span the circle.
  const t2DPoint p[3] = {p1, p2, p3};
  bool right = true, left = true, above = true, below = true;
  for (const t2DPoint& q : p) {
    right = right && q.x - center_.x > radius_;
    left = left && center_.x - q.x > radius_;
    above = above && q.y - center_.y > radius_;
    below = below && center_.y - q.y > radius_;
  }
  return right || left || above || below;
}

// Rejects a triangle whose corners all lie in the half circle before the range, or all in the one
// after it. For 60 to 120 these are 240 to 60 and 120 to 300. Such a half plane contains the whole
// triangle and meets the range at most along its border, provided the range is no wider than 180
// degrees. False only means that the triangle may reach it.
bool VisibilityTestCircle::triangleNotInSector(t2DPoint p1, t2DPoint p2, t2DPoint p3,
                                               double startDeg, double endDeg) const {
  if (triangleNotInVTCBoundingBox(p1, p2, p3)) return true;
  const double a[3] = {calcAngleOfPoint(p1), calcAngleOfPoint(p2), calcAngleOfPoint(p3)};
  double before = startDeg - 180.0;
  if (before < 0) before += 360.0;
  double after = endDeg + 180.0;
  if (after > 360.0) after -= 360.0;
  bool allBefore = true, allAfter = true;
  for (double alpha : a) {
    allBefore = allBefore && ISO_5006::angleInRange(alpha, before, startDeg);
    allAfter = allAfter && ISO_5006::angleInRange(alpha, endDeg, after);
  }
  return allBefore || allAfter;
}

// An empty set can't be reached, hence true. Otherwise one sector that may be reached is enough
// for false.
bool VisibilityTestCircle::triangleNotInSectors(t2DPoint p1, t2DPoint p2, t2DPoint p3,
                                                const SectorSet& sectors) const {
  if (sectors.empty() || triangleNotInVTCBoundingBox(p1, p2, p3)) return true;
  for (VTCSector s : sectors) {
    const tAngleRange& r = rangeOf(s);
    if (!triangleNotInSector(p1, p2, p3, r.start, r.end)) return false;
  }
  return true;
}

bool VisibilityTestCircle::triangleNotInSector(t2DPoint p1, t2DPoint p2, t2DPoint p3,
                                               VTCSector sector) const {
  return triangleNotInSectors(p1, p2, p3, SectorSet{sector});
}

// ---------------------------------------------------------------- scanning

VisibilityTestCircle::Shadow VisibilityTestCircle::makeShadow(Shadow::ShadowType type,
                                                              double startDeg,
                                                              double endDeg) const {
  return Shadow(type, createPointOnVTC(startDeg / kDeg), createPointOnVTC(endDeg / kDeg), startDeg,
                endDeg, createArc(startDeg, endDeg));
}

VisibilityTestCircle::ShadowList VisibilityTestCircle::calcShadows(double a, double b,
                                                                   const ScanLineAlgPoly& raster,
                                                                   int bit, bool visible) const {
  ShadowList result;
  const double span = b - a;
  // A step that is no positive number, or a range without extent, has no
  // samples (instead of dividing by zero or running without end).
  if (!(span > 0.0) || !(deltaAngle_ > 0.0) || !std::isfinite(deltaAngle_)) return result;
  // The small deduction keeps rounding noise from adding a step: a quotient of 12.000000001 still
  // gives 12 steps. The step is then stretched or shrunk to divide the range evenly.
  const double n = std::ceil(span / deltaAngle_ - 0.00001);
  // Rounds to nearest where n rounds up, so the last sample lies either on b or one step before
  // it. At radius 12 a full turn has a quotient of 75.4: n is 76, and 76 samples end near 355.3
  // degrees.
  const double samples = std::trunc(span / deltaAngle_ + 0.5) + 1.0;
  if (!(n >= 1.0) || !(samples <= 1e9)) return result;
  const double step = span / n;
  const long long m = static_cast<long long>(samples);
  // The runs found below all carry this arc of the scanned range; their own extent is in their
  // angles and points.
  const tArc arc = createArc(a, b);
  const Shadow::ShadowType type = visible ? Shadow::SHADOW_VISIBLE : Shadow::SHADOW_NORMAL;

  bool open = false;
  double runStart = 0.0, previous = 0.0;
  t3DPoint startPoint = {0, 0, 0};
  // Drops runs without extent. With samples every 5 degrees, hits at 70, 75 and 80 give a run from
  // 70 to 80, while a lone hit at 70 would start and end at 70.
  auto close = [&](double endAngle) {
    open = false;
    if (std::fabs(endAngle - runStart) > 1e-6)
      result.emplace_back(type, startPoint, createPointOnVTC(endAngle / kDeg), runStart, endAngle,
                          arc);
  };
  for (long long i = 0; i < m; ++i) {
    const double angleDeg = a + static_cast<double>(i) * step;
    const t3DPoint p = createPointOnVTC(angleDeg / kDeg);
    const bool set = raster.isSet(p.x, p.y, bit);
    const bool hit = visible ? !set : set;
    const bool last = i == m - 1;
    if (hit && !open) {
      open = true;
      runStart = angleDeg;
      startPoint = p;
    } else if (hit && last) {
      close(angleDeg);
    } else if (!hit && open) {
      close(last ? angleDeg : previous);
    }
    previous = angleDeg;
  }

  // A run across 0° comes out as a first run from 0° and a last run to 360°.
  if (result.size() >= 2 && std::fabs(result.front().getStartAngle()) < 0.00001 &&
      std::fabs(360.0 - result.back().getEndAngle()) <= 1.1 * step) {
    // Copies are taken before the pops destroy the originals. The merged run, say 350 to 10
    // degrees, has a start angle larger than its end angle and goes to the back, which keeps the
    // list ordered by start angle.
    const Shadow first = result.front();
    const Shadow lastRun = result.back();
    result.pop_front();
    result.pop_back();
    result.emplace_back(type, lastRun.getStartPoint(), first.getEndPoint(), lastRun.getStartAngle(),
                        first.getEndAngle(), arc);
  }
  return result;
}

VisibilityTestCircle::ShadowList VisibilityTestCircle::calcRawShadows(const ScanLineAlgPoly& raster,
                                                                      int bit, bool visible) const {
  return calcShadows(0.0, 360.0, raster, bit, visible);
}

// Expects s2 to follow s1 counter-clockwise and both lists to be in scan order, as only the last
// shadow of s1 and the first of s2 can meet at the border.
void VisibilityTestCircle::testIgnoreBoundaryShadows(SectorShadows& shadows, VTCSector s1,
                                                     VTCSector s2) const {
  auto i1 = shadows.find(s1);
  auto i2 = shadows.find(s2);
  if (i1 == shadows.end() || i2 == shadows.end() || i1->second.empty() || i2->second.empty())
    return;
  Shadow& last = i1->second.back();
  Shadow& first = i2->second.front();
  if (last.getShadowType() != Shadow::SHADOW_NORMAL ||
      first.getShadowType() != Shadow::SHADOW_NORMAL)
    return;
  if (!(Distance(last.getEndPoint(), first.getStartPoint()) < 0.0001)) return;
  auto covers = [this](const Shadow& s, VTCSector sector) {
    const tAngleRange& r = rangeOf(sector);
    return std::fabs(s.getStartAngle() - r.start) < 0.0001 &&
           std::fabs(s.getEndAngle() - r.end) < 0.0001;
  };
  // A shadow filling its whole sector is left alone, so it stays with that sector.
  if (covers(last, s1) || covers(first, s2)) return;
  const Shadow joined(Shadow::SHADOW_NORMAL, last.getStartPoint(), first.getEndPoint(),
                      last.getStartAngle(), first.getEndAngle(),
                      createArc(last.getStartAngle(), first.getEndAngle()));
  // The wider part takes over the joined shadow and the other is only marked, so the shadow counts
  // once. On equal widths s1 keeps it.
  if (last.getShadowWidth() < first.getShadowWidth()) {
    first = joined;
    last.setShadowType(Shadow::SHADOW_NEIGHBOUR_SECTOR_BOUNDARY);
  } else {
    last = joined;
    first.setShadowType(Shadow::SHADOW_NEIGHBOUR_SECTOR_BOUNDARY);
  }
}

void VisibilityTestCircle::addFillingShadows(ShadowList& list, double closeDistance,
                                             double fillWidth) const {
  // Pointers into the list stay valid because std::list doesn't move its nodes. New shadows gather
  // in a separate list, so neither pass pairs them again.
  std::vector<Shadow*> s;
  for (Shadow& shadow : list) s.push_back(&shadow);
  ShadowList made;
  auto between = [this](Shadow::ShadowType type, const t3DPoint& from, const t3DPoint& to,
                        double fromDeg, double toDeg) {
    return Shadow(type, from, to, fromDeg, toDeg, createArc(fromDeg, toDeg));
  };
  for (int pass = 1; pass <= 2; ++pass) {
    for (std::size_t i = 1; i < s.size(); ++i) {
      Shadow& p = *s[i - 1];
      Shadow& c = *s[i];
      // Only direct neighbours pair up, so a shadow already marked as too small separates those on
      // either side of it.
      if (p.getShadowType() != Shadow::SHADOW_NORMAL || c.getShadowType() != Shadow::SHADOW_NORMAL)
        continue;
      const bool join = pass == 1
                            ? Distance(p.getEndPoint(), c.getStartPoint()) < closeDistance
                            : p.getShadowWidth() < fillWidth && c.getShadowWidth() < fillWidth;
      if (!join) continue;
      // Takes both out of further pairing: of three close shadows the first two are joined and the
      // third stays normal. Shadows at 62-66 and 68-72 add a filling from 66 to 68 and a filled
      // one from 62 to 72.
      p.setShadowType(Shadow::SHADOW_IGNORE);
      c.setShadowType(Shadow::SHADOW_IGNORE);
      made.push_back(
          between(pass == 1 ? Shadow::SHADOW_FILLING_CLOSE : Shadow::SHADOW_FILLING_SMALL,
                  p.getEndPoint(), c.getStartPoint(), p.getEndAngle(), c.getStartAngle()));
      made.push_back(between(Shadow::SHADOW_FILLED, p.getStartPoint(), c.getEndPoint(),
                             p.getStartAngle(), c.getEndAngle()));
    }
  }
  // Moves the new shadows behind the scanned ones, after which the list is no longer ordered by
  // angle. Steps relying on front and back must therefore run earlier.
  list.splice(list.end(), made);
}

VisibilityTestCircle::SectorShadows VisibilityTestCircle::calcShadows(
    const SectorSet& /*sectors*/, const ScanLineAlgPoly& raster, int bit, bool rawOnly,
    double minWidth, double closeDistance, double fillWidth) const {
  SectorShadows result;
  for (VTCSector s : activeSectors_) {
    const tAngleRange& r = rangeOf(s);
    result[s] = calcShadows(r.start, r.end, raster, bit, false);
  }
  if (rawOnly) return result;
  using namespace ISO_5006;
  // Neighbours in circle order; the last pair joins across 0 degrees. Pairs with an inactive
  // sector have no list and are passed over.
  const VTCSector pairs[6][2] = {{SECTOR_C, SECTOR_A}, {SECTOR_A, SECTOR_B}, {SECTOR_B, SECTOR_D},
                                 {SECTOR_D, SECTOR_F}, {SECTOR_F, SECTOR_E}, {SECTOR_E, SECTOR_C}};
  for (const auto& pair : pairs) testIgnoreBoundaryShadows(result, pair[0], pair[1]);
  // Must follow the joining, which lets a shadow cut by a border be measured as a whole: with a
  // minimum of 100, parts of 70 and 60 would each fail although together they pass.
  for (auto& entry : result)
    for (Shadow& shadow : entry.second)
      if (shadow.getShadowType() == Shadow::SHADOW_NORMAL && shadow.getShadowWidth() < minWidth)
        shadow.setShadowType(Shadow::SHADOW_IGNORE_SMALL_WIDTH);
  for (auto& entry : result) addFillingShadows(entry.second, closeDistance, fillWidth);
  return result;
}

// Returns the unset runs as scanned, without joining or width rules, so a visible range crossing a
// border appears once in each sector.
VisibilityTestCircle::SectorShadows VisibilityTestCircle::calcVisibleRanges(
    const SectorSet& /*sectors*/, const ScanLineAlgPoly& raster, int bit) const {
  SectorShadows result;
  for (VTCSector s : activeSectors_) {
    const tAngleRange& r = rangeOf(s);
    result[s] = calcShadows(r.start, r.end, raster, bit, true);
  }
  return result;
}
