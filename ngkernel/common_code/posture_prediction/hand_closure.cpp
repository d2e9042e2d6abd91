#include "ngkernel/common_code/posture_prediction/hand_closure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>
#include <limits>

#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/face.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/common_code/posture_prediction/restrictions/group.h"
#include "ngkernel/common_code/posture_prediction/restrictions/hand_separation_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/pad_clearance_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SimpleBodyPart;

namespace {

// The fingers in closing order, the thumb last (it closes over the others),
// by their letter in the parts' ("ZG1R") and joints' ("GZ1R") names.
const char kFingers[] = {'Z', 'M', 'R', 'K', 'D'};
// Samples of a surface along each parameter, for the start of the nearest
// point's search.
constexpr int kSamples = 64;
// Skin beyond this distance from the grasp point (mm) is not the hand's.
constexpr double kHandReach = 300.0;
// How far a held surface is continued beyond its edges (mm): a hand's
// length.
constexpr double kExtension = 200.0;
// ... and by at most this many times its domain's length (the end spans'
// polynomials drift away from the surface they approximate far out).
constexpr double kMostExtension = 2.0;
// A point counts as touching within this distance (mm) of the surface.
constexpr double kContact = 0.2;
// Steps of a closing joint's search (radians) and of its bisection.
constexpr double kCloseStep = 2.0 * M_PI / 180.0;
constexpr int kBisections = 12;

template <class T>
T* Find(BasicManikin& manikin, const std::string& name) {
  try {
    return manikin.find<T>(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The surfaces (two-parameter objects) of `object`, groups opened.
void CollectSurfaces(const GeometryObject& object,
                     std::vector<const ParametrizedGeometryObject*>& out, int depth) {
  if (depth > 8) return;
  if (const auto* group = dynamic_cast<const Group*>(&object)) {
    for (const GeometryObject* member : group->getSubObjects())
      if (member != nullptr) CollectSurfaces(*member, out, depth + 1);
    return;
  }
  const auto* surface = dynamic_cast<const ParametrizedGeometryObject*>(&object);
  if (surface != nullptr && surface->getParamDimension() == 2 &&
      std::find(out.begin(), out.end(), surface) == out.end())
    out.push_back(surface);
}

// The solid `held` is a face of: the smallest group of the archive that
// names it as a member (an imported solid is the group of its faces), or
// the object itself.
std::vector<const ParametrizedGeometryObject*> SolidOf(const GeometryObject& held) {
  const Group* smallest = nullptr;
  std::size_t members = 0;
  for (const GeometryObject& object : GeometryArchive::getInstance()) {
    const auto* group = dynamic_cast<const Group*>(&object);
    if (group == nullptr || group == &held) continue;
    const std::vector<std::string>& names = group->getMemberNames();
    if (std::find(names.begin(), names.end(), held.getName()) == names.end()) continue;
    if (smallest == nullptr || names.size() < members) {
      smallest = group;
      members = names.size();
    }
  }
  std::vector<const ParametrizedGeometryObject*> surfaces;
  CollectSurfaces(smallest != nullptr ? *smallest : held, surfaces, 0);
  return surfaces;
}

// Solves the symmetric n x n system a x = b in place (Gauss, partial
// pivoting); false when singular.
bool Solve(std::vector<double>& a, std::vector<double>& b, std::size_t n) {
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c])) pivot = r;
    if (!(std::fabs(a[pivot * n + c]) > 1e-300)) return false;
    if (pivot != c) {
      for (std::size_t k = 0; k < n; ++k) std::swap(a[c * n + k], a[pivot * n + k]);
      std::swap(b[c], b[pivot]);
    }
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r * n + c] / a[c * n + c];
      for (std::size_t k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
      b[r] -= f * b[c];
    }
  }
  for (std::size_t c = n; c-- > 0;) {
    double s = b[c];
    for (std::size_t k = c + 1; k < n; ++k) s -= a[c * n + k] * b[k];
    b[c] = s / a[c * n + c];
  }
  return true;
}

// The span of knot vector t (count control points, degree p) that x lies
// in; beyond the ends the first or last span of non-zero length.
int Span(const std::vector<double>& t, int count, int p, double x) {
  int first = p, last = count - 1;
  while (first < last && !(t[first + 1] > t[first])) ++first;
  while (last > first && !(t[last + 1] > t[last])) --last;
  if (x <= t[first + 1]) return first;
  if (x >= t[last]) return last;
  int i = first;
  while (i < last && !(x < t[i + 1])) ++i;
  return i;
}

// The p + 1 basis functions of span i at x (Piegl and Tiller, The NURBS
// Book, A2.2): the span's polynomials, which hold beyond the knots as well.
void Basis(const std::vector<double>& t, int i, int p, double x, std::vector<double>& n) {
  n.assign(static_cast<std::size_t>(p + 1), 0.0);
  std::vector<double> left(static_cast<std::size_t>(p + 1)), right(static_cast<std::size_t>(p + 1));
  n[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = x - t[i + 1 - j];
    right[j] = t[i + j] - x;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double temp = n[r] / (right[r + 1] + left[j - r]);
      n[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    n[j] = saved;
  }
}

}  // namespace

// The surface continued beyond its parameters' domain by the polynomials of
// its end spans: a grip region cut from a rim goes on as the rim does (a
// rational arc continues its circle).
Point3d HandClosure::at(const Surface& s, double u, double v) const {
  if (s.spline == nullptr) return s.object->evalAt({u, v});
  const BSplineSurface& b = *s.spline;
  const auto& net = b.getControlNet();
  const auto& weights = b.getWeightNet();
  const int rows = static_cast<int>(net.size()), columns = static_cast<int>(net.front().size());
  const int p = b.getUOrder() - 1, q = b.getVOrder() - 1;
  const int iu = Span(b.getUKnots(), rows, p, u), iv = Span(b.getVKnots(), columns, q, v);
  std::vector<double> nu, nv;
  Basis(b.getUKnots(), iu, p, u, nu);
  Basis(b.getVKnots(), iv, q, v, nv);
  double x = 0, y = 0, z = 0, w = 0;
  for (int a = 0; a <= p; ++a)
    for (int c = 0; c <= q; ++c) {
      const int r = iu - p + a, k = iv - q + c;
      const double weight = weights.empty() ? 1.0 : weights[r][k];
      const double f = nu[a] * nv[c] * weight;
      x += f * net[r][k].x();
      y += f * net[r][k].y();
      z += f * net[r][k].z();
      w += f;
    }
  return Point3d(x / w, y / w, z / w);
}

bool HandClosure::onHand(const std::string& name, char side) {
  if (name.size() >= 3 && name[0] == 'H' && name[1] == 'A' && name[2] == side) return true;
  return name.size() >= 4 && std::find(std::begin(kFingers), std::end(kFingers), name[0]) !=
                                 std::end(kFingers) &&
         name[1] == 'G' && name[2] >= '1' && name[2] <= '3' && name[3] == side;
}

HandClosure::HandClosure(BasicManikin& manikin, char side, const BodyPoint& grasp,
                         const GeometryObject& held)
    : manikin_(manikin), side_(side), grasp_(grasp) {
  if (PadClearanceRestriction::flatPlane(held)) return;
  const std::string s(1, side);
  const BodyPoint* wrist = Find<BodyPoint>(manikin, "GHA" + s);
  if (wrist == nullptr || grasp.getParentPtr() == nullptr) return;
  const Point3d held_at = grasp.getWorldCoordinates();
  Point3d reference = wrist->getWorldCoordinates();
  {
    const std::string& name = grasp.getName();
    const std::size_t cut = name.rfind('_');
    int count = 0;
    Point3d sum;
    for (int k = 1; cut != std::string::npos; ++k) {
      const BodyPoint* point = Find<BodyPoint>(manikin, name.substr(0, cut + 1) + std::to_string(k));
      if (point == nullptr) break;
      sum += point->getWorldCoordinates();
      ++count;
    }
    if (count >= 3) reference = sum / count;
  }
  for (const ParametrizedGeometryObject* object : SolidOf(held)) {
    Surface surface;
    surface.object = object;
    if (const auto* face = dynamic_cast<const Face*>(object)) surface.spline = face->getSurface();
    if (surface.spline == nullptr) surface.spline = dynamic_cast<const BSplineSurface*>(object);
    if (surface.spline != nullptr &&
        (surface.spline->getControlNet().empty() ||
         surface.spline->getUKnots().size() !=
             surface.spline->getControlNet().size() + surface.spline->getUOrder() ||
         surface.spline->getVKnots().size() !=
             surface.spline->getControlNet().front().size() + surface.spline->getVOrder()))
      surface.spline = nullptr;
    object->getParamLimits(0, surface.u0, surface.u1);
    object->getParamLimits(1, surface.v0, surface.v1);
    if (!(surface.u1 > surface.u0) || !(surface.v1 > surface.v0)) continue;
    if (surface.spline != nullptr) {
      // Continued by up to a hand's length (or twice the domain) each way.
      const double um = 0.5 * (surface.u0 + surface.u1), vm = 0.5 * (surface.v0 + surface.v1);
      double uLength = 0.0, vLength = 0.0;
      for (int k = 0; k < 16; ++k) {
        uLength += dist(at(surface, surface.u0 + (surface.u1 - surface.u0) * k / 16, vm),
                        at(surface, surface.u0 + (surface.u1 - surface.u0) * (k + 1) / 16, vm));
        vLength += dist(at(surface, um, surface.v0 + (surface.v1 - surface.v0) * k / 16),
                        at(surface, um, surface.v0 + (surface.v1 - surface.v0) * (k + 1) / 16));
      }
      // A closed direction (a tube round its axis) is not continued.
      const auto closed = [&](bool inU) {
        for (int k = 0; k <= 4; ++k) {
          const double w = inU ? surface.v0 + (surface.v1 - surface.v0) * k / 4
                               : surface.u0 + (surface.u1 - surface.u0) * k / 4;
          const Point3d a = inU ? at(surface, surface.u0, w) : at(surface, w, surface.v0);
          const Point3d b = inU ? at(surface, surface.u1, w) : at(surface, w, surface.v1);
          if (dist(a, b) > 1e-3) return false;
        }
        return true;
      };
      surface.closedU = closed(true);
      surface.closedV = closed(false);
      const double du = surface.u1 - surface.u0, dv = surface.v1 - surface.v0;
      const double eu =
          uLength > 0.0 && !surface.closedU ? std::min(kMostExtension, kExtension / uLength) * du : 0.0;
      const double ev =
          vLength > 0.0 && !surface.closedV ? std::min(kMostExtension, kExtension / vLength) * dv : 0.0;
      surface.u0 -= eu;
      surface.u1 += eu;
      surface.v0 -= ev;
      surface.v1 += ev;
    }
    surface.nu = surface.nv = kSamples;
    surface.samples.reserve(static_cast<std::size_t>(kSamples * kSamples));
    for (int i = 0; i < kSamples; ++i)
      for (int j = 0; j < kSamples; ++j)
        surface.samples.push_back(at(surface,
                                     surface.u0 + (surface.u1 - surface.u0) * i / (kSamples - 1),
                                     surface.v0 + (surface.v1 - surface.v0) * j / (kSamples - 1)));
    // A surface wholly beyond the hand's reach does not touch it.
    const bool near = std::any_of(surface.samples.begin(), surface.samples.end(),
                                  [&](const Point3d& q) { return dist(q, held_at) < kHandReach; });
    if (!near) continue;
    // Outside is where the hand is: the centre of the grasp point's skin
    // ring (inside the finger or palm that rests on the surface), else the
    // wrist, seen from the surface's point nearest the grasp point.
    // A surface closed round one direction (a tube, a handle) has its
    // inside where it curves to.
    const Nearest n = nearestOn(surface, held_at);
    surface.orientation = n.normal * (reference - n.point) < 0.0 ? -1.0 : 1.0;
    if (surface.closedU || surface.closedV) {
      const double h = 1e-3 * (surface.closedV ? surface.v1 - surface.v0 : surface.u1 - surface.u0);
      const Vector3d bend =
          surface.closedV
              ? (at(surface, n.u, n.v + h) - n.point) + (at(surface, n.u, n.v - h) - n.point)
              : (at(surface, n.u + h, n.v) - n.point) + (at(surface, n.u - h, n.v) - n.point);
      if (std::fabs(bend * n.normal) > 1e-12) surface.orientation = bend * n.normal > 0.0 ? -1.0 : 1.0;
    }
    surfaces_.push_back(std::move(surface));
  }
  if (surfaces_.empty()) return;

  // The parts between the palm and the grasp point carry it.
  for (const SimpleBodyPart* part = grasp.getParentPtr(); part != nullptr;
       part = part->getHoldingPart()) {
    if (!onHand(part->getName(), side)) break;
    carriers_.push_back(part->getName());
  }
  const auto carried = [this](const std::string& part) {
    return std::find(carriers_.begin(), carriers_.end(), part) != carriers_.end();
  };
  std::vector<std::string> parts{"HA" + s};
  for (const char f : kFingers)
    for (int k = 1; k <= 3; ++k) parts.push_back(std::string(1, f) + "G" + std::to_string(k) + s);
  for (const std::string& name : parts) {
    // The skin points "<part>_<ring>_<k>", rings from 0, points from 1.
    for (int ring = 0;; ++ring) {
      const std::string base = name + "_" + std::to_string(ring) + "_";
      if (Find<BodyPoint>(manikin, base + "1") == nullptr) break;
      for (int k = 1;; ++k) {
        const BodyPoint* point = Find<BodyPoint>(manikin, base + std::to_string(k));
        if (point == nullptr) break;
        skin_.push_back(point);
        // The palm lifts the knuckles' skin too: the base ring of each
        // finger's first segment, which its own joint hardly moves.
        const bool knuckle = ring == 0 && name.size() == 4 && name[2] == '1';
        if ((name == "HA" + s || carried(name) || knuckle) && point != &grasp)
          palm_.push_back(point);
      }
    }
  }
  for (const char* dof : {"GS%-x", "GS%-y", "GS%-z", "GEL%-x", "GEL%-y", "GHA%-y", "GHA%-z"}) {
    std::string name(dof);
    name.replace(name.find('%'), 1, s);
    if (const DegreeOfFreedom* found = Find<DegreeOfFreedom>(manikin, name))
      arm_.push_back(*found);
  }
  usable_ = !palm_.empty() && arm_.size() == 7;
}

HandClosure::Nearest HandClosure::nearestOn(const Surface& s, const Point3d& p) const {
  std::size_t best = 0;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < s.samples.size(); ++k) {
    const double d = (s.samples[k] - p).sqrlen();
    if (d < least) {
      least = d;
      best = k;
    }
  }
  const int i = static_cast<int>(best) / s.nv, j = static_cast<int>(best) % s.nv;
  double u = s.u0 + (s.u1 - s.u0) * i / (s.nu - 1), v = s.v0 + (s.v1 - s.v0) * j / (s.nv - 1);
  // Gauss-Newton on |S(u, v) - p|^2, kept in the parameters' domain.
  bool clamped = false;
  for (int it = 0; it < 12; ++it) {
    const Vector3d r = p - at(s, u, v);
    const Vector3d su = derivative(s, u, v, 0), sv = derivative(s, u, v, 1);
    const double a = su * su, b = su * sv, c = sv * sv, det = a * c - b * b;
    if (!(std::fabs(det) > 1e-18)) break;
    const double du = (c * (su * r) - b * (sv * r)) / det, dv = (a * (sv * r) - b * (su * r)) / det;
    const auto wrap = [](double x, double lo, double hi) {
      const double period = hi - lo;
      return lo + std::fmod(std::fmod(x - lo, period) + period, period);
    };
    const double nu = s.closedU ? wrap(u + du, s.u0, s.u1) : std::clamp(u + du, s.u0, s.u1);
    const double nv = s.closedV ? wrap(v + dv, s.v0, s.v1) : std::clamp(v + dv, s.v0, s.v1);
    clamped = (!s.closedU && nu != u + du) || (!s.closedV && nv != v + dv);
    const bool small = std::fabs(du) <= 1e-10 * (s.u1 - s.u0) && std::fabs(dv) <= 1e-10 * (s.v1 - s.v0);
    u = nu;
    v = nv;
    if (small) break;
  }
  Nearest n;
  n.u = u;
  n.v = v;
  n.point = at(s, u, v);
  n.normal = derivative(s, u, v, 0) ^ derivative(s, u, v, 1);
  const double length = n.normal.length();
  if (length > 0.0 && std::isfinite(length)) n.normal /= length;
  // Inside only by a foot of the perpendicular on the surface: beyond a
  // surface's edge the side of its normal says nothing, nor does a search
  // that ended farther than where it started (on the far side of a tube).
  n.interior = !clamped && dist(n.point, p) <= std::sqrt(least) + 1e-6;
  if (dist(n.point, p) > std::sqrt(least)) n.point = s.samples[best];
  return n;
}

Vector3d HandClosure::derivative(const Surface& s, double u, double v, int index) const {
  const double h = 1e-6 * (index == 0 ? s.u1 - s.u0 : s.v1 - s.v0);
  if (index == 0) return (at(s, u + h, v) - at(s, u - h, v)) / (2.0 * h);
  return (at(s, u, v + h) - at(s, u, v - h)) / (2.0 * h);
}

double HandClosure::signedDistanceTo(const Surface& s, const Point3d& p) const {
  const Nearest n = nearestOn(s, p);
  const Vector3d off = p - n.point;
  const double d = off.length();
  if (!n.interior) return d;
  return s.orientation * (off * n.normal) < 0.0 ? -d : d;
}

double HandClosure::signedDistance(const Point3d& p) const {
  double least = std::numeric_limits<double>::infinity();
  // Inside any of the solid's surfaces is inside the solid; outside all,
  // the nearest counts.
  for (const Surface& s : surfaces_) least = std::min(least, signedDistanceTo(s, p));
  return least;
}

double HandClosure::deepestSkin() const {
  double least = std::numeric_limits<double>::infinity();
  std::string w;
  for (const BodyPoint* point : skin_) {
    const double d = signedDistance(point->getWorldCoordinates());
    if (d < least) { least = d; w = point->getName(); }
  }
  std::fprintf(stderr, "DBG deepest at %s\n", w.c_str());
  return least;
}

double HandClosure::depthSquares(const std::vector<const BodyPoint*>& points) const {
  double sum = 0.0;
  for (const BodyPoint* point : points) {
    const double d = signedDistance(point->getWorldCoordinates());
    if (d < 0.0) sum += d * d;
  }
  return sum;
}

void HandClosure::close() {
  if (!usable_) return;
  seatPalm();
  closeFingers();
}

// Levenberg-Marquardt over the arm's degrees of freedom (radians): the
// grasp point's displacement (weighted as a hard condition), each palm
// point's depth in the object, and the change of each degree of freedom
// (lightly: the least turn that frees the palm).
void HandClosure::seatPalm() {
  if (depthSquares(palm_) <= 0.0) return;
  const Point3d anchor = grasp_.getWorldCoordinates();
  const std::size_t n = arm_.size();
  std::vector<double> start(n), lo(n), hi(n);
  for (std::size_t j = 0; j < n; ++j) {
    start[j] = arm_[j].getCurrentValue();
    arm_[j].getLimits(lo[j], hi[j]);
  }
  // Weights: the grasp point per mm, a degree of freedom per radian.
  constexpr double kAnchor = 30.0, kTurn = 0.5;
  const auto set = [&](const std::vector<double>& x) {
    for (std::size_t j = 0; j < n; ++j) arm_[j].setCurrentValue(x[j]);
  };
  const auto residuals = [&](const std::vector<double>& x) {
    set(x);
    std::vector<double> r;
    const Vector3d shift = grasp_.getWorldCoordinates() - anchor;
    r.push_back(kAnchor * shift.x());
    r.push_back(kAnchor * shift.y());
    r.push_back(kAnchor * shift.z());
    for (const BodyPoint* point : palm_)
      r.push_back(std::min(0.0, signedDistance(point->getWorldCoordinates())));
    for (std::size_t j = 0; j < n; ++j) r.push_back(kTurn * (x[j] - start[j]));
    return r;
  };
  const auto cost = [](const std::vector<double>& r) {
    double c = 0.0;
    for (const double v : r) c += v * v;
    return c;
  };
  std::vector<double> x = start;
  std::vector<double> r = residuals(x);
  double c = cost(r);
  double mu = 1e-3;
  constexpr double kH = 1e-5;
  for (int it = 0; it < 40; ++it) {
    const std::size_t m = r.size();
    std::vector<double> jac(m * n);
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<double> y = x;
      y[j] += kH;
      const std::vector<double> ry = residuals(y);
      for (std::size_t i = 0; i < m; ++i) jac[i * n + j] = (ry[i] - r[i]) / kH;
    }
    std::vector<double> jtj(n * n, 0.0), jtr(n, 0.0);
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t a = 0; a < n; ++a) {
        jtr[a] -= jac[i * n + a] * r[i];
        for (std::size_t b = 0; b < n; ++b) jtj[a * n + b] += jac[i * n + a] * jac[i * n + b];
      }
    bool improved = false;
    for (int tries = 0; tries < 10 && !improved; ++tries) {
      std::vector<double> a = jtj, step = jtr;
      for (std::size_t k = 0; k < n; ++k) a[k * n + k] += mu * (1.0 + jtj[k * n + k]);
      if (!Solve(a, step, n)) break;
      std::vector<double> y(n);
      for (std::size_t k = 0; k < n; ++k) y[k] = std::clamp(x[k] + step[k], lo[k], hi[k]);
      const std::vector<double> ry = residuals(y);
      const double cy = cost(ry);
      if (cy < c) {
        const double gain = c - cy;
        x = y;
        r = ry;
        c = cy;
        mu = std::max(mu / 3.0, 1e-9);
        improved = true;
        if (gain < 1e-9 * (1.0 + c)) it = 40;
      } else {
        mu *= 4.0;
      }
    }
    if (!improved) break;
  }
  set(x);
}

void HandClosure::closeJoint(const DegreeOfFreedom& dof, double sense,
                             const std::vector<const BodyPoint*>& carried) const {
  double lo = 0.0, hi = 0.0;
  dof.getLimits(lo, hi);
  const double end = sense > 0.0 ? hi : lo;
  const auto touching = [&]() {
    for (const BodyPoint* point : carried)
      if (signedDistance(point->getWorldCoordinates()) <= kContact) return true;
    return false;
  };
  double from = dof.getCurrentValue();
  if (touching()) {
    // Already in the object: opened until it comes free, then back to the
    // contact.
    const double open = sense > 0.0 ? lo : hi;
    double blocked = from;
    for (;;) {
      const double to =
          sense > 0.0 ? std::max(open, blocked - kCloseStep) : std::min(open, blocked + kCloseStep);
      if (to == blocked) {
        dof.setCurrentValue(from);
        return;
      }
      dof.setCurrentValue(to);
      if (!touching()) {
        double free = to;
        for (int k = 0; k < kBisections; ++k) {
          const double mid = 0.5 * (free + blocked);
          dof.setCurrentValue(mid);
          (touching() ? blocked : free) = mid;
        }
        dof.setCurrentValue(free);
        return;
      }
      blocked = to;
    }
  }
  for (;;) {
    const double to = sense > 0.0 ? std::min(end, from + kCloseStep) : std::max(end, from - kCloseStep);
    if (to == from) return;
    dof.setCurrentValue(to);
    if (touching()) {
      double free = from, blocked = to;
      for (int k = 0; k < kBisections; ++k) {
        const double mid = 0.5 * (free + blocked);
        dof.setCurrentValue(mid);
        (touching() ? blocked : free) = mid;
      }
      dof.setCurrentValue(free);
      return;
    }
    from = to;
  }
}

void HandClosure::closeFingers() {
  const std::string s(1, side_);
  const double sense = side_ == 'R' ? 1.0 : -1.0;
  for (const char f : kFingers) {
    // The finger's joints from the base outwards, each with the skin of the
    // segments it carries.
    std::vector<std::pair<DegreeOfFreedom, std::vector<const BodyPoint*>>> joints;
    for (int k = 1; k <= 3; ++k) {
      const std::string part = std::string(1, f) + "G" + std::to_string(k) + s;
      if (std::find(carriers_.begin(), carriers_.end(), part) != carriers_.end()) {
        continue;
      }
      const DegreeOfFreedom* dof =
          Find<DegreeOfFreedom>(manikin_, "G" + std::string(1, f) + std::to_string(k) + s + "-y");
      if (dof == nullptr) continue;
      std::vector<const BodyPoint*> carried;
      for (int m = k; m <= 3; ++m) {
        const std::string out = std::string(1, f) + "G" + std::to_string(m) + s;
        for (const BodyPoint* point : skin_)
          if (point->getName().rfind(out + "_", 0) == 0) carried.push_back(point);
      }
      if (!carried.empty()) joints.emplace_back(*dof, std::move(carried));
    }
    // From the open hand: each joint at its extension end first.
    for (auto& [dof, carried] : joints) {
      double lo = 0.0, hi = 0.0;
      dof.getLimits(lo, hi);
      dof.setCurrentValue(sense > 0.0 ? std::max(lo, std::min(hi, 0.0)) : std::min(hi, std::max(lo, 0.0)));
    }
    for (auto& [dof, carried] : joints) closeJoint(dof, sense, carried);
  }
}

void CloseHandsRoundHeldObjects(BasicManikin& manikin,
                                const std::vector<Restriction*>& restrictions) {
  for (const char side : {'R', 'L'}) {
    for (const Restriction* r : restrictions) {
      const auto* target = dynamic_cast<const TargetRestriction*>(r);
      if (target == nullptr || target->getBodyObject() == nullptr ||
          target->getGeomObject() == nullptr ||
          !HandSeparationRestriction::onHand(*target->getBodyObject(), side))
        continue;
      HandClosure closure(manikin, side, *target->getBodyObject(), *target->getGeomObject());
      std::fprintf(stderr, "DBG closure %c %s usable %d surf %zu palm %zu skin %zu arm %zu\n", side, target->getGeomObject()->getName().c_str(), closure.usable(), closure.surfaces_.size(), closure.palm_.size(), closure.skin_.size(), closure.arm_.size());
      if (!closure.usable()) continue;
      std::fprintf(stderr, "DBG deepest before %.2f\n", closure.deepestSkin());
      std::vector<bool> fulfilled;
      for (const Restriction* each : restrictions) fulfilled.push_back(each->isFulfilled());
      NSModelFoundation::Posture before(manikin, false);
      closure.close();
      for (std::size_t k = 0; k < restrictions.size(); ++k)
        if (fulfilled[k] && !restrictions[k]->isFulfilled()) {
          std::fprintf(stderr, "DBG revert: %s\n", restrictions[k]->getClassNameForObject().c_str());
          before.copyTo(manikin);
          break;
        }
      std::fprintf(stderr, "DBG deepest after %.2f\n", closure.deepestSkin());
      // One object per hand: the first the task puts it on.
      break;
    }
  }
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
