#include "ngkernel/model_foundation/manikin/coupled_limits.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <system_error>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {

namespace {

const char* const kSource = "CoupledLimits";
constexpr double kPi = 3.14159265358979323846;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::mutex& Guard() {
  static auto* guard = new std::mutex;
  return *guard;
}

std::map<std::string, std::vector<CoupledLimit>>& Cache() {
  static auto* cache = new std::map<std::string, std::vector<CoupledLimit>>;
  return *cache;
}

const std::vector<CoupledLimit>& None() {
  static const auto* none = new std::vector<CoupledLimit>;
  return *none;
}

}  // namespace

namespace {

// The elevation (radians) of the line points[0] -> points[1] above the
// plane square to the axis points[2] -> points[3]; with `line` and `axis`
// their unit vectors and lengths.
struct Elevation {
  Vector3d line, axis;
  double lineLength = 0.0, axisLength = 0.0, sine = 0.0;
  explicit Elevation(const std::vector<const BodyPoint*>& p) {
    line = p[1]->getWorldCoordinates() - p[0]->getWorldCoordinates();
    axis = p[3]->getWorldCoordinates() - p[2]->getWorldCoordinates();
    lineLength = line.length();
    axisLength = axis.length();
    if (lineLength > 0.0) line = line * (1.0 / lineLength);
    if (axisLength > 0.0) axis = axis * (1.0 / axisLength);
    sine = std::max(-1.0, std::min(1.0, line * axis));
  }
  double angle() const { return std::asin(sine); }
};

// The deviation (radians) of the line points[2] -> points[3] in the frame
// of the segment whose axis runs points[0] -> points[1] and whose side
// points[4] -> points[5] shows (made square to the axis): atan2 of the
// line's share along the side (or along axis x side, the normal) and its
// share along the axis.
struct Deviation {
  Vector3d axis, side, line, towards;
  Vector3d rawSide;  // the side before it was made square to the axis
  double axisLength = 0.0, sideLength = 0.0, lineLength = 0.0;
  double along = 0.0, across = 0.0;
  bool normal = false, usable = false;
  Deviation(const std::vector<const BodyPoint*>& p, bool towardsNormal) : normal(towardsNormal) {
    axis = p[1]->getWorldCoordinates() - p[0]->getWorldCoordinates();
    line = p[3]->getWorldCoordinates() - p[2]->getWorldCoordinates();
    rawSide = p[5]->getWorldCoordinates() - p[4]->getWorldCoordinates();
    axisLength = axis.length();
    lineLength = line.length();
    if (!(axisLength > 0.0) || !(lineLength > 0.0)) return;
    axis = axis * (1.0 / axisLength);
    line = line * (1.0 / lineLength);
    side = rawSide - axis * (rawSide * axis);
    sideLength = side.length();
    if (!(sideLength > 0.0)) return;
    side = side * (1.0 / sideLength);
    towards = normal ? axis ^ side : side;
    along = line * axis;
    across = line * towards;
    usable = along != 0.0 || across != 0.0;
  }
  double angle() const { return usable ? std::atan2(across, along) : 0.0; }
};

}  // namespace

double BoundCoupledLimit::value() const {
  if (limit->kind == CoupledLimit::Kind::kDeviation)
    return Deviation(points, limit->towardsNormal).angle() - neutral;
  if (!points.empty()) return Elevation(points).angle() - neutral;
  double sum = 0.0;
  for (const auto& [dof, coefficient] : terms) sum += coefficient * dof.getCurrentValue();
  return sum;
}

void BoundCoupledLimit::gradient(std::vector<std::pair<DegreeOfFreedom, double>>& out) const {
  out.clear();
  if (points.empty()) {
    out.assign(terms.begin(), terms.end());
    return;
  }
  if (limit->kind == CoupledLimit::Kind::kDeviation) {
    deviationGradient(out);
    return;
  }
  const Elevation e(points);
  const double cosine = std::sqrt(std::max(0.0, 1.0 - e.sine * e.sine));
  if (!(cosine > 1e-9) || !(e.lineLength > 0.0) || !(e.axisLength > 0.0)) return;
  const std::size_t n = movingList.size();
  // The points' derivatives by the moving degrees of freedom, densely; the
  // axis's start moves with none of them.
  std::vector<Point3d> d(4 * n);
  for (std::size_t k : {0, 1, 3})
    points[k]->getDenseDerivatives(movingList, moving, d.data() + k * n);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3d dl = d[n + i] - d[i];
    const Vector3d da = d[3 * n + i] - d[2 * n + i];
    // d(unit) = (d - unit (unit . d)) / length
    const Vector3d ul = (dl - e.line * (e.line * dl)) * (1.0 / e.lineLength);
    const Vector3d ua = (da - e.axis * (e.axis * da)) * (1.0 / e.axisLength);
    out.emplace_back(movingList[i], (ul * e.axis + e.line * ua) / cosine);
  }
}

void BoundCoupledLimit::deviationGradient(
    std::vector<std::pair<DegreeOfFreedom, double>>& out) const {
  const Deviation e(points, limit->towardsNormal);
  const double square = e.along * e.along + e.across * e.across;
  if (!e.usable || !(square > 1e-18)) return;
  const std::size_t n = movingList.size();
  // The points' derivatives by the moving degrees of freedom, densely; the
  // line's start moves with none of them.
  std::vector<Point3d> d(6 * n);
  for (std::size_t k : {0, 1, 3, 4, 5})
    points[k]->getDenseDerivatives(movingList, moving, d.data() + k * n);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3d da = d[n + i] - d[i];
    const Vector3d dl = d[3 * n + i] - d[2 * n + i];
    const Vector3d ds = d[5 * n + i] - d[4 * n + i];
    // d(unit) = (d - unit (unit . d)) / length
    const Vector3d ua = (da - e.axis * (e.axis * da)) * (1.0 / e.axisLength);
    const Vector3d ul = (dl - e.line * (e.line * dl)) * (1.0 / e.lineLength);
    // The side made square: s' = r - a (r . a).
    const Vector3d dsq =
        ds - e.axis * (ds * e.axis) - ua * (e.rawSide * e.axis) - e.axis * (e.rawSide * ua);
    const Vector3d us = (dsq - e.side * (e.side * dsq)) * (1.0 / e.sideLength);
    const Vector3d ut = e.normal ? (ua ^ e.side) + (e.axis ^ us) : us;
    const double dAlong = ul * e.axis + e.line * ua;
    const double dAcross = ul * e.towards + e.line * ut;
    out.emplace_back(movingList[i], (e.along * dAcross - e.across * dAlong) / square);
  }
}

double BoundCoupledLimit::excess() const {
  const double v = value();
  return v < limit->lower ? limit->lower - v : v > limit->upper ? v - limit->upper : 0.0;
}

bool BoundCoupledLimit::involves(const DegreeOfFreedom& dof) const {
  if (!points.empty()) return moving.count(dof) != 0;
  return std::any_of(terms.begin(), terms.end(), [&dof](const auto& t) { return t.first == dof; });
}

std::optional<std::vector<CoupledLimit>> CoupledLimits::read(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  ModelFile file(path);
  const IModelNode top = file.getTopNode();
  if (top.getNodeName() != "CoupledLimits") throw ModelBaseException(kSource, __LINE__, 51, path);
  std::vector<CoupledLimit> limits;
  for (const IModelNode& node : top.getMemberNodes("Limit")) {
    CoupledLimit limit;
    limit.name = node.getStringAttribute("Name");
    if (node.attributeExists("Source")) limit.source = node.getStringAttribute("Source");
    const auto bound = [&node, &path](const char* name, double open) {
      if (!node.attributeExists(name)) return open;
      const double degrees = node.getDoubleAttribute(name);
      if (!std::isfinite(degrees)) throw ModelBaseException(kSource, __LINE__, 51, path);
      return degrees / 180.0 * kPi;
    };
    limit.lower = bound("MinimumDegrees", -kInfinity);
    limit.upper = bound("MaximumDegrees", kInfinity);
    if (!(limit.lower <= limit.upper)) throw ModelBaseException(kSource, __LINE__, 51, path);
    for (const IModelNode& term : node.getMemberNodes("Term")) {
      const double coefficient = term.getDoubleAttribute("Coefficient");
      if (!std::isfinite(coefficient)) throw ModelBaseException(kSource, __LINE__, 51, path);
      limit.terms.emplace_back(term.getStringAttribute("DOFName"), coefficient);
    }
    const std::list<IModelNode> lines = node.getMemberNodes("Line");
    if (!lines.empty()) {
      const IModelNode& line = lines.front();
      limit.kind = CoupledLimit::Kind::kElevation;
      for (const char* name : {"From", "To", "AxisFrom", "AxisTo"})
        limit.points.push_back(line.getStringAttribute(name));
    }
    const std::list<IModelNode> deviations = node.getMemberNodes("Deviation");
    if (!deviations.empty() && lines.empty()) {
      const IModelNode& deviation = deviations.front();
      limit.kind = CoupledLimit::Kind::kDeviation;
      for (const char* name : {"From", "To", "AgainstFrom", "AgainstTo", "SideFrom", "SideTo"})
        limit.points.push_back(deviation.getStringAttribute(name));
      if (deviation.attributeExists("Towards")) {
        const std::string towards = deviation.getStringAttribute("Towards");
        if (towards != "Side" && towards != "Normal")
          throw ModelBaseException(kSource, __LINE__, 51, path);
        limit.towardsNormal = towards == "Normal";
      }
    }
    // A sum, an elevation or a deviation, one of them.
    if (limit.terms.empty() == limit.points.empty() || lines.size() + deviations.size() > 1)
      throw ModelBaseException(kSource, __LINE__, 51, path);
    limits.push_back(std::move(limit));
  }
  return limits;
}

const std::vector<CoupledLimit>& CoupledLimits::ofManikin(const BasicManikin& manikin) {
  const auto* attribute =
      dynamic_cast<const StringAttr*>(manikin.getAttrList().findAttribute(kAttrGender));
  if (attribute == nullptr) return None();
  const std::string& gender = attribute->get();
  if (gender.empty() || gender.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    return None();
  std::string path;
  if (!PathMap::findFile("MODEL_DEFINITION", gender + "_coupledlimits.def", &path)) return None();
  std::lock_guard<std::mutex> lock(Guard());
  auto hit = Cache().find(path);
  if (hit == Cache().end()) {
    std::optional<std::vector<CoupledLimit>> read_limits = read(path);
    hit = Cache()
              .emplace(path, read_limits ? std::move(*read_limits) : std::vector<CoupledLimit>())
              .first;
  }
  // Entries are never removed but by resetCache, so the reference stays.
  return hit->second;
}

std::vector<BoundCoupledLimit> CoupledLimits::bind(BasicManikin& manikin) {
  std::vector<BoundCoupledLimit> bound;
  for (const CoupledLimit& limit : ofManikin(manikin)) {
    BoundCoupledLimit b;
    b.limit = &limit;
    if (!limit.points.empty()) {
      if (bindPoints(manikin, b)) bound.push_back(std::move(b));
      continue;
    }
    for (const auto& [name, coefficient] : limit.terms) {
      DegreeOfFreedom* dof = nullptr;
      try {
        dof = manikin.find<DegreeOfFreedom>(name);
      } catch (const BasicManikinException&) {
        dof = nullptr;
      }
      if (dof == nullptr) {
        b.terms.clear();
        break;
      }
      b.terms.emplace_back(*dof, coefficient);
    }
    if (!b.terms.empty()) bound.push_back(std::move(b));
  }
  return bound;
}

bool CoupledLimits::bindPoints(BasicManikin& manikin, BoundCoupledLimit& b) {
  for (const std::string& name : b.limit->points) {
    const BodyPoint* point = nullptr;
    try {
      point = manikin.find<BodyPoint>(name);
    } catch (const BasicManikinException&) {
      point = nullptr;
    }
    if (point == nullptr) return false;
    b.points.push_back(point);
  }
  // The degrees of freedom between the axis's start (a deviation's line's
  // start) and the others: those below it turn every line together.
  const DOFSet below = b.points[2]->getInfluencingDOFs(DegreeOfFreedom::kPosture);
  for (std::size_t k = 0; k < b.points.size(); ++k) {
    if (k == 2) continue;
    for (const DegreeOfFreedom& dof : b.points[k]->getInfluencingDOFs(DegreeOfFreedom::kPosture))
      if (below.count(dof) == 0) b.moving.insert(dof);
  }
  b.movingList.assign(b.moving.begin(), b.moving.end());
  // The neutral angle: with those at zero (within their limits), and the
  // ones below too, which turn every line together, so that the neutral
  // does not depend on the posture the limit is bound in by a rounding.
  std::vector<std::pair<DegreeOfFreedom, double>> held;
  DOFSet all = b.moving;
  all.insert(below.begin(), below.end());
  for (const DegreeOfFreedom& dof : all) {
    held.emplace_back(dof, dof.getCurrentValue());
    dof.setCurrentValue(0.0);
  }
  b.neutral = b.limit->kind == CoupledLimit::Kind::kDeviation
                  ? Deviation(b.points, b.limit->towardsNormal).angle()
                  : Elevation(b.points).angle();
  for (const auto& [dof, v] : held) dof.setCurrentValue(v);
  return true;
}

void CoupledLimits::rangeOf(const std::vector<BoundCoupledLimit>& limits,
                            const DegreeOfFreedom& dof, double& lower, double& upper) {
  dof.getLimits(lower, upper);
  const double own_lower = lower, own_upper = upper;
  for (const BoundCoupledLimit& b : limits) {
    if (!b.points.empty()) continue;
    double coefficient = 0.0, rest = 0.0;
    for (const auto& [d, c] : b.terms) {
      if (d == dof)
        coefficient += c;
      else
        rest += c * d.getCurrentValue();
    }
    if (coefficient == 0.0) continue;
    double a = (b.limit->lower - rest) / coefficient;
    double z = (b.limit->upper - rest) / coefficient;
    if (z < a) std::swap(a, z);
    lower = std::max(lower, a);
    upper = std::min(upper, z);
  }
  if (lower > upper) {
    // The other values put a limit beyond this one's own range: the end of
    // the range nearest to meeting it.
    const double end = upper < own_lower ? own_lower : lower > own_upper ? own_upper : upper;
    lower = upper = std::max(own_lower, std::min(own_upper, end));
  }
}

void CoupledLimits::keepWithin(BasicManikin& manikin, const std::vector<DegreeOfFreedom>& moved) {
  const std::vector<BoundCoupledLimit> limits = bind(manikin);
  if (limits.empty()) return;
  // Twice round: a limit the first value alone could not meet is met with
  // the next one's help.
  for (int round = 0; round < 2; ++round) {
    for (const DegreeOfFreedom& dof : moved) {
      double lower = 0.0, upper = 0.0;
      rangeOf(limits, dof, lower, upper);
      const double v = dof.getCurrentValue();
      const double kept = std::max(lower, std::min(upper, v));
      if (kept != v) dof.setCurrentValue(kept);
    }
  }
  // Elevations and deviations: each moved value that changes one beyond its
  // bounds goes back towards zero until it meets the bound.
  constexpr double kTolerance = 1e-6;
  for (const BoundCoupledLimit& b : limits) {
    if (b.points.empty()) continue;
    for (const DegreeOfFreedom& dof : moved) {
      if (!(b.excess() > kTolerance) || !b.involves(dof)) continue;
      const double from = dof.getCurrentValue();
      double lower = 0.0, upper = 0.0;
      dof.getLimits(lower, upper);
      const double to = std::max(lower, std::min(upper, 0.0));
      dof.setCurrentValue(to);
      if (b.excess() > kTolerance) continue;
      // Bisection between the passing value and the one within.
      double out = from, in = to;
      for (int k = 0; k < 50; ++k) {
        const double mid = 0.5 * (out + in);
        dof.setCurrentValue(mid);
        (b.excess() > kTolerance ? out : in) = mid;
      }
      dof.setCurrentValue(in);
    }
  }
}

std::vector<const BoundCoupledLimit*> CoupledLimits::passed(
    const std::vector<BoundCoupledLimit>& limits, double tolerance) {
  std::vector<const BoundCoupledLimit*> out;
  for (const BoundCoupledLimit& b : limits)
    if (b.excess() > tolerance) out.push_back(&b);
  return out;
}

void CoupledLimits::resetCache() {
  std::lock_guard<std::mutex> lock(Guard());
  Cache().clear();
}

}  // namespace NSModelFoundation
