#include "ngkernel/common_code/posture_prediction/hand_closure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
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
constexpr int kSamples = 32;
// Skin beyond this distance from the grasp point (mm) is not the hand's.
constexpr double kHandReach = 300.0;
// How far a held surface is continued beyond its edges (mm): a hand's
// length.
constexpr double kExtension = 200.0;
// ... and by at most this many times its domain's length (the end spans'
// polynomials drift away from the surface they approximate far out).
constexpr double kMostExtension = 2.0;
// The palm counts as seated with its skin this deep at most (mm, the root
// of the squared depths' sum).
constexpr double kSeated = 0.5;
// Skin this far (mm) outside a surface beyond its samples' spacing is
// taken as far as its nearest sample: a touch and the depth of the palm
// are measured closer in.
constexpr double kFar = 8.0;
// A point counts as touching within this distance (mm) of the surface.
constexpr double kContact = 0.2;
// Steps of a closing joint's search (radians) and of its bisection.
constexpr double kCloseStep = 6.0 * M_PI / 180.0;
constexpr int kBisections = 10;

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

// Span() by halving, with the knot vector's first and last spans of
// non-zero length found before (SpanEnds); for knots that are finite and
// never decrease, where it is the same span.
void SpanEnds(const std::vector<double>& t, int count, int p, int& first, int& last) {
  first = p;
  last = count - 1;
  while (first < last && !(t[first + 1] > t[first])) ++first;
  while (last > first && !(t[last + 1] > t[last])) --last;
}
int SortedSpan(const std::vector<double>& t, int first, int last, double x) {
  if (x <= t[first + 1]) return first;
  if (x >= t[last]) return last;
  // The first i from `first` on with x < t[i + 1] (none: `last`).
  const auto above = std::upper_bound(t.begin() + first + 1, t.begin() + last + 1, x);
  return static_cast<int>(above - t.begin()) - 1;
}
bool Sorted(const std::vector<double>& t) {
  return std::all_of(t.begin(), t.end(), [](double k) { return std::isfinite(k); }) &&
         std::is_sorted(t.begin(), t.end());
}

// The most basis functions a span has that the hand is closed round (a
// surface of a higher degree is evaluated within its domain only).
constexpr int kMostOrder = 16;
using BasisValues = std::array<double, kMostOrder>;

// The p + 1 basis functions of span i at x (Piegl and Tiller, The NURBS
// Book, A2.2): the span's polynomials, which hold beyond the knots as well.
void Basis(const std::vector<double>& t, int i, int p, double x, BasisValues& n) {
  BasisValues left{}, right{};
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

// Two doubles side by side (the compilers' vector extension): each lane
// is computed as the same operations on one double would compute it.
using Pair = double __attribute__((vector_size(16)));

// Basis() at three values x0, x1, x2 at once, each in its own span: the
// same operations in the same order for each, in two pairs of lanes,
// `first` (x0, x1) and `second` (x2, and x0 again).
struct BasisPairs {
  Pair first[kMostOrder], second[kMostOrder];
};
void Basis3(const std::vector<double>& t, const int (&i)[3], int p, const double (&x)[3],
            BasisPairs& n) {
  const Pair x01 = {x[0], x[1]}, x20 = {x[2], x[0]};
  Pair left01[kMostOrder], right01[kMostOrder], left20[kMostOrder], right20[kMostOrder];
  n.first[0] = Pair{1.0, 1.0};
  n.second[0] = Pair{1.0, 1.0};
  for (int j = 1; j <= p; ++j) {
    left01[j] = x01 - Pair{t[i[0] + 1 - j], t[i[1] + 1 - j]};
    right01[j] = Pair{t[i[0] + j], t[i[1] + j]} - x01;
    left20[j] = x20 - Pair{t[i[2] + 1 - j], t[i[0] + 1 - j]};
    right20[j] = Pair{t[i[2] + j], t[i[0] + j]} - x20;
    Pair saved01 = {0.0, 0.0}, saved20 = {0.0, 0.0};
    for (int r = 0; r < j; ++r) {
      const Pair temp01 = n.first[r] / (right01[r + 1] + left01[j - r]);
      const Pair temp20 = n.second[r] / (right20[r + 1] + left20[j - r]);
      n.first[r] = saved01 + right01[r + 1] * temp01;
      n.second[r] = saved20 + right20[r + 1] * temp20;
      saved01 = left01[j - r] * temp01;
      saved20 = left20[j - r] * temp20;
    }
    n.first[j] = saved01;
    n.second[j] = saved20;
  }
}
// The basis function r at x_k (k 0, 1, 2).
double BasisAt(const BasisPairs& n, int k, int r) {
  return k == 0 ? n.first[r][0] : k == 1 ? n.first[r][1] : n.second[r][0];
}

}  // namespace

void HandClosure::flattenNets(Surface& s) {
  const auto& net = s.spline->getControlNet();
  const auto& weights = s.spline->getWeightNet();
  const std::size_t columns = net.front().size();
  const auto rectangular = [&](const auto& rows) {
    return rows.size() == net.size() &&
           std::all_of(rows.begin(), rows.end(),
                       [&](const auto& row) { return row.size() == columns; });
  };
  if (!rectangular(net) || (!weights.empty() && !rectangular(weights))) return;
  s.columns = static_cast<int>(columns);
  for (const auto& row : net) s.net.insert(s.net.end(), row.begin(), row.end());
  for (const auto& row : weights) s.weights.insert(s.weights.end(), row.begin(), row.end());
  const int p = s.spline->getUOrder() - 1, q = s.spline->getVOrder() - 1;
  SpanEnds(s.spline->getUKnots(), static_cast<int>(net.size()), p, s.uSpans[0], s.uSpans[1]);
  SpanEnds(s.spline->getVKnots(), s.columns, q, s.vSpans[0], s.vSpans[1]);
  s.sortedKnots = Sorted(s.spline->getUKnots()) && Sorted(s.spline->getVKnots());
}

// The surface continued beyond its parameters' domain by the polynomials of
// its end spans: a grip region cut from a rim goes on as the rim does (a
// rational arc continues its circle).
Point3d HandClosure::at(const Surface& s, double u, double v) {
  if (s.spline == nullptr) return s.object->evalAt({u, v});
  const BSplineSurface& b = *s.spline;
  const auto& net = b.getControlNet();
  const auto& weights = b.getWeightNet();
  const int rows = static_cast<int>(net.size()), columns = static_cast<int>(net.front().size());
  const int p = b.getUOrder() - 1, q = b.getVOrder() - 1;
  const int iu = Span(b.getUKnots(), rows, p, u), iv = Span(b.getVKnots(), columns, q, v);
  BasisValues nu, nv;
  Basis(b.getUKnots(), iu, p, u, nu);
  Basis(b.getVKnots(), iv, q, v, nv);
  double x = 0, y = 0, z = 0, w = 0;
  if (!s.net.empty()) {
    // The same sums over the nets laid out flat.
    for (int a = 0; a <= p; ++a)
      for (int c = 0; c <= q; ++c) {
        const std::size_t k = static_cast<std::size_t>((iu - p + a) * s.columns + iv - q + c);
        const double weight = s.weights.empty() ? 1.0 : s.weights[k];
        const double f = nu[a] * nv[c] * weight;
        const Point3d& point = s.net[k];
        x += f * point.x();
        y += f * point.y();
        z += f * point.z();
        w += f;
      }
    return Point3d(x / w, y / w, z / w);
  }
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
    : manikin_(manikin), side_(side), grasp_(grasp), held_(&held) {
  if (PadClearanceRestriction::flatPlane(held)) return;
  const std::string s(1, side);
  const BodyPoint* wrist = Find<BodyPoint>(manikin, "GHA" + s);
  if (wrist == nullptr || grasp.getParentPtr() == nullptr) return;
  wrist_ = wrist;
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
      ring_.push_back(point);
      ++count;
    }
    if (count >= 3) reference = sum / count;
    if (count < 3) ring_.clear();
  }
  for (const ParametrizedGeometryObject* object : SolidOf(held)) {
    Surface surface;
    surface.object = object;
    if (const auto* face = dynamic_cast<const Face*>(object)) surface.spline = face->getSurface();
    if (surface.spline == nullptr) surface.spline = dynamic_cast<const BSplineSurface*>(object);
    if (surface.spline != nullptr &&
        (surface.spline->getControlNet().empty() || surface.spline->getUOrder() < 1 ||
         surface.spline->getVOrder() < 1 || surface.spline->getUOrder() > kMostOrder ||
         surface.spline->getVOrder() > kMostOrder ||
         surface.spline->getUKnots().size() !=
             surface.spline->getControlNet().size() + surface.spline->getUOrder() ||
         surface.spline->getVKnots().size() !=
             surface.spline->getControlNet().front().size() + surface.spline->getVOrder()))
      surface.spline = nullptr;
    if (surface.spline != nullptr) flattenNets(surface);
    object->getParamLimits(0, surface.u0, surface.u1);
    object->getParamLimits(1, surface.v0, surface.v1);
    if (!(surface.u1 > surface.u0) || !(surface.v1 > surface.v0)) continue;
    if (surface.spline != nullptr) {
      // Continued by up to a hand's length (or twice the domain) each way:
      // the held face alone, the solid's other faces (a wheel's rim and
      // spoke round its grip region) measured as they are.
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
      const bool continued = object == &held;
      const double eu = continued && uLength > 0.0 && !surface.closedU
                            ? std::min(kMostExtension, kExtension / uLength) * du
                            : 0.0;
      const double ev = continued && vLength > 0.0 && !surface.closedV
                            ? std::min(kMostExtension, kExtension / vLength) * dv
                            : 0.0;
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
    // Each sample's unit normal (u x v), and how far apart neighbouring
    // samples lie at most.
    surface.normals.reserve(surface.samples.size());
    for (int i = 0; i < kSamples; ++i)
      for (int j = 0; j < kSamples; ++j) {
        const double u = surface.u0 + (surface.u1 - surface.u0) * i / (kSamples - 1);
        const double v = surface.v0 + (surface.v1 - surface.v0) * j / (kSamples - 1);
        surface.tangentsU.push_back(derivative(surface, u, v, 0));
        surface.tangentsV.push_back(derivative(surface, u, v, 1));
        Vector3d normal = surface.tangentsU.back() ^ surface.tangentsV.back();
        const double length = normal.length();
        if (length > 0.0 && std::isfinite(length)) normal /= length;
        surface.normals.push_back(normal);
        const Point3d& here = surface.samples[static_cast<std::size_t>(i * kSamples + j)];
        if (i > 0)
          surface.spacing = std::max(
              surface.spacing, dist(here, surface.samples[static_cast<std::size_t>((i - 1) * kSamples + j)]));
        if (j > 0)
          surface.spacing = std::max(
              surface.spacing, dist(here, surface.samples[static_cast<std::size_t>(i * kSamples + j - 1)]));
      }
    tileSamples(surface);
    // A surface wholly beyond the hand's reach does not touch it.
    const bool near = std::any_of(surface.samples.begin(), surface.samples.end(),
                                  [&](const Point3d& q) { return dist(q, held_at) < kHandReach; });
    if (!near) continue;
    // Outside is where the hand is: the centre of the grasp point's skin
    // ring (inside the finger or palm that rests on the surface), else the
    // wrist, seen from the surface's point nearest the grasp point.
    // A surface closed round one direction (a tube, a handle) has its
    // inside where it curves to; one closed round both (a torus) where it
    // curves the more tightly (round its tube, not round its axis).
    const Nearest n = nearestOn(surface, held_at);
    surface.orientation = n.normal * (reference - n.point) < 0.0 ? -1.0 : 1.0;
    // (Measured at the foot's parameters: the foot's point may be the
    // nearest sample where the search ended farther out.)
    const Point3d foot = at(surface, n.u, n.v);
    double tightest = 0.0;
    for (const bool inV : {false, true}) {
      if (!(inV ? surface.closedV : surface.closedU)) continue;
      const double h = 1e-3 * (inV ? surface.v1 - surface.v0 : surface.u1 - surface.u0);
      const Point3d ahead = inV ? at(surface, n.u, n.v + h) : at(surface, n.u + h, n.v);
      const Point3d behind = inV ? at(surface, n.u, n.v - h) : at(surface, n.u - h, n.v);
      const double bend = ((ahead - foot) + (behind - foot)) * n.normal;
      const double step = dist(ahead, behind);
      if (!(std::fabs(bend) > 1e-12) || !(step > 0.0)) continue;
      const double curvature = bend / (step * step);
      if (std::fabs(curvature) <= std::fabs(tightest)) continue;
      tightest = curvature;
      surface.orientation = curvature > 0.0 ? -1.0 : 1.0;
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
        // The palm lifts each finger's first segment too, the fingers
        // open: a segment its own joint could not lift clear.
        const bool knuckle = name.size() == 4 && name[2] == '1';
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
  for (NSModelFoundation::BoundCoupledLimit& b : NSModelFoundation::CoupledLimits::bind(manikin)) {
    if (std::any_of(arm_.begin(), arm_.end(),
                    [&b](const DegreeOfFreedom& d) { return b.involves(d); }))
      coupled_.push_back(std::move(b));
  }
}

void HandClosure::tileSamples(Surface& s) {
  constexpr int kTile = 4;
  s.tiles.clear();
  for (int i0 = 0; i0 < s.nu; i0 += kTile)
    for (int j0 = 0; j0 < s.nv; j0 += kTile) {
      Surface::Tile tile;
      double x = 0, y = 0, z = 0;
      for (int i = i0; i < std::min(s.nu, i0 + kTile); ++i)
        for (int j = j0; j < std::min(s.nv, j0 + kTile); ++j) {
          const std::size_t k = static_cast<std::size_t>(i * s.nv + j);
          tile.samples.push_back(k);
          x += s.samples[k].x();
          y += s.samples[k].y();
          z += s.samples[k].z();
        }
      const double n = static_cast<double>(tile.samples.size());
      tile.centre = Point3d(x / n, y / n, z / n);
      for (const std::size_t k : tile.samples)
        tile.radius = std::max(tile.radius, dist(tile.centre, s.samples[k]));
      s.tiles.push_back(std::move(tile));
    }
}

std::size_t HandClosure::nearestSample(const Surface& s, const Point3d& p, double& least) {
  std::size_t best = 0;
  least = std::numeric_limits<double>::infinity();
  // Of equally near samples the first, whatever the order they are met in.
  const Point3d* samples = s.samples.data();
  const double px = p.x(), py = p.y(), pz = p.z();
  const auto visit = [&](const std::size_t* k, const std::size_t* end) {
    double nearest = least;
    std::size_t at = best;
    for (; k != end; ++k) {
      // (samples[k] - p).sqrlen(), term by term.
      const double dx = samples[*k].x() - px, dy = samples[*k].y() - py, dz = samples[*k].z() - pz;
      const double d = dx * dx + dy * dy + dz * dz;
      if (d < nearest || (d == nearest && *k < at)) {
        nearest = d;
        at = *k;
      }
    }
    least = nearest;
    best = at;
  };
  const auto visitTile = [&](const Surface::Tile& tile) {
    visit(tile.samples.data(), tile.samples.data() + tile.samples.size());
  };
  if (s.tiles.empty()) {
    for (std::size_t k = 0; k < s.samples.size(); ++k) visit(&k, &k + 1);
    return best;
  }
  // No sample of a tile is nearer p than its gap, with room for the
  // roundings of the distances (a few parts in 1e16 each): a tile passed
  // over holds no sample as near as the nearest found, nor one as near.
  const auto gap = [&p](const Surface::Tile& tile) {
    return dist(tile.centre, p) * (1.0 - 1e-12) - tile.radius * (1.0 + 1e-12);
  };
  const auto passed = [&least](double gap) { return gap > 0.0 && gap * gap > least * (1.0 + 1e-9); };
  constexpr std::size_t kMostTiles = 64;
  if (s.tiles.size() > kMostTiles) {
    for (const Surface::Tile& tile : s.tiles) {
      if (passed(gap(tile))) continue;
      visitTile(tile);
    }
    return best;
  }
  // The tile that may come nearest first: what it holds passes over most
  // of the others.
  double gaps[kMostTiles];
  std::size_t first = 0;
  for (std::size_t t = 0; t < s.tiles.size(); ++t) {
    gaps[t] = gap(s.tiles[t]);
    if (gaps[t] < gaps[first]) first = t;
  }
  visitTile(s.tiles[first]);
  for (std::size_t t = 0; t < s.tiles.size(); ++t) {
    if (t == first || passed(gaps[t])) continue;
    visitTile(s.tiles[t]);
  }
  return best;
}

HandClosure::Nearest HandClosure::nearestOn(const Surface& s, const Point3d& p) const {
  double least = 0.0;
  const std::size_t best = nearestSample(s, p, least);
  return nearestOn(s, p, best, least);
}

HandClosure::Nearest HandClosure::nearestOn(const Surface& s, const Point3d& p, std::size_t best,
                                            double least) const {
  const int i = static_cast<int>(best) / s.nv, j = static_cast<int>(best) % s.nv;
  double u = s.u0 + (s.u1 - s.u0) * i / (s.nu - 1), v = s.v0 + (s.v1 - s.v0) * j / (s.nv - 1);
  // Gauss-Newton on |S(u, v) - p|^2, kept in the parameters' domain.
  bool clamped = false;
  for (int it = 0; it < 12; ++it) {
    Point3d here;
    Vector3d su, sv;
    if (it == 0) {
      // The search starts on the sample.
      here = s.samples[best];
      su = s.tangentsU[best];
      sv = s.tangentsV[best];
    } else {
      atWithDerivatives(s, u, v, here, su, sv);
    }
    const Vector3d r = p - here;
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
    const bool small = std::fabs(du) <= 1e-7 * (s.u1 - s.u0) && std::fabs(dv) <= 1e-7 * (s.v1 - s.v0);
    u = nu;
    v = nv;
    if (small) break;
  }
  Nearest n;
  n.u = u;
  n.v = v;
  Vector3d su, sv;
  atWithDerivatives(s, u, v, n.point, su, sv);
  n.normal = su ^ sv;
  const double length = n.normal.length();
  if (length > 0.0 && std::isfinite(length)) n.normal /= length;
  // Inside only by a foot of the perpendicular on the surface: beyond a
  // surface's edge the side of its normal says nothing, nor does a search
  // that ended farther than where it started (on the far side of a tube).
  n.interior = !clamped && dist(n.point, p) <= std::sqrt(least) + 1e-6;
  if (dist(n.point, p) > std::sqrt(least)) n.point = s.samples[best];
  return n;
}

// The five points derivative() takes at (u, v) and the point itself, summed
// side by side: the basis functions of u, u +- h and of v, v +- h each
// taken once, and each point's sums in at()'s order.
void HandClosure::atWithDerivatives(const Surface& s, double u, double v, Point3d& point,
                                    Vector3d& su, Vector3d& sv) {
  if (s.spline == nullptr || s.net.empty()) {
    point = at(s, u, v);
    su = derivative(s, u, v, 0);
    sv = derivative(s, u, v, 1);
    return;
  }
  const BSplineSurface& b = *s.spline;
  const std::vector<double>& uKnots = b.getUKnots();
  const std::vector<double>& vKnots = b.getVKnots();
  const int rows = static_cast<int>(s.net.size()) / s.columns;
  const int p = b.getUOrder() - 1, q = b.getVOrder() - 1;
  const double hu = 1e-6 * (s.u1 - s.u0), hv = 1e-6 * (s.v1 - s.v0);
  const double us[3] = {u, u + hu, u - hu}, vs[3] = {v, v + hv, v - hv};
  int iu[3], iv[3];
  for (int e = 0; e < 3; ++e) {
    iu[e] = s.sortedKnots ? SortedSpan(uKnots, s.uSpans[0], s.uSpans[1], us[e])
                          : Span(uKnots, rows, p, us[e]);
    iv[e] = s.sortedKnots ? SortedSpan(vKnots, s.vSpans[0], s.vSpans[1], vs[e])
                          : Span(vKnots, s.columns, q, vs[e]);
  }
  BasisPairs nu, nv;
  Basis3(uKnots, iu, p, us, nu);
  Basis3(vKnots, iv, q, vs, nv);
  // The points (u, v), (u + h, v), (u - h, v), (u, v + h), (u, v - h): the
  // basis functions' lanes e of u and v for each.
  constexpr int kPoints = 5;
  constexpr int eu[kPoints] = {0, 1, 2, 0, 0}, ev[kPoints] = {0, 0, 0, 1, 2};
  double x[kPoints], y[kPoints], z[kPoints], w[kPoints];
  const bool weighted = !s.weights.empty();
  if (iu[1] == iu[0] && iu[2] == iu[0] && iv[1] == iv[0] && iv[2] == iv[0]) {
    // All in one span (as nearly always): each control point and weight
    // read once, the five sums in three pairs of lanes, (u, v) with
    // (u + h, v), (u - h, v) with (u, v + h), and (u, v - h) with (u, v)
    // once more.
    Pair x0 = {}, x1 = {}, x2 = {}, y0 = {}, y1 = {}, y2 = {};
    Pair z0 = {}, z1 = {}, z2 = {}, w0 = {}, w1 = {}, w2 = {};
    const int first = (iu[0] - p) * s.columns + iv[0] - q;
    for (int a = 0; a <= p; ++a) {
      const Pair u0 = nu.first[a], u1 = nu.second[a];
      const double uu = nu.first[a][0];
      const Pair u2 = {uu, uu};
      const std::size_t row = static_cast<std::size_t>(first + a * s.columns);
      for (int c = 0; c <= q; ++c) {
        const std::size_t k = row + static_cast<std::size_t>(c);
        const double weight = weighted ? s.weights[k] : 1.0;
        const Point3d& control = s.net[k];
        const double cx = control.x(), cy = control.y(), cz = control.z();
        const double vv = nv.first[c][0];
        const Pair v0 = {vv, vv}, v1 = nv.first[c], v2 = nv.second[c];
        const Pair f0 = u0 * v0 * weight, f1 = u1 * v1 * weight, f2 = u2 * v2 * weight;
        x0 += f0 * cx;
        x1 += f1 * cx;
        x2 += f2 * cx;
        y0 += f0 * cy;
        y1 += f1 * cy;
        y2 += f2 * cy;
        z0 += f0 * cz;
        z1 += f1 * cz;
        z2 += f2 * cz;
        w0 += f0;
        w1 += f1;
        w2 += f2;
      }
    }
    // (The sums by value: an accumulator whose address is taken is kept in
    // memory.)
    const auto spread = [](double (&out)[kPoints], Pair a, Pair b, Pair c) {
      out[0] = a[0];
      out[1] = a[1];
      out[2] = b[0];
      out[3] = b[1];
      out[4] = c[0];
    };
    spread(x, x0, x1, x2);
    spread(y, y0, y1, y2);
    spread(z, z0, z1, z2);
    spread(w, w0, w1, w2);
  } else {
    int first[kPoints];
    for (int e = 0; e < kPoints; ++e) {
      first[e] = (iu[eu[e]] - p) * s.columns + iv[ev[e]] - q;
      x[e] = y[e] = z[e] = w[e] = 0.0;
    }
    for (int a = 0; a <= p; ++a)
      for (int c = 0; c <= q; ++c)
        for (int e = 0; e < kPoints; ++e) {
          const std::size_t k = static_cast<std::size_t>(first[e] + a * s.columns + c);
          const double weight = weighted ? s.weights[k] : 1.0;
          const double f = BasisAt(nu, eu[e], a) * BasisAt(nv, ev[e], c) * weight;
          const Point3d& control = s.net[k];
          x[e] += f * control.x();
          y[e] += f * control.y();
          z[e] += f * control.z();
          w[e] += f;
        }
  }
  Point3d at[kPoints];
  for (int e = 0; e < kPoints; ++e) at[e] = Point3d(x[e] / w[e], y[e] / w[e], z[e] / w[e]);
  point = at[0];
  su = (at[1] - at[2]) / (2.0 * hu);
  sv = (at[3] - at[4]) / (2.0 * hv);
}

Vector3d HandClosure::derivative(const Surface& s, double u, double v, int index) {
  const double h = 1e-6 * (index == 0 ? s.u1 - s.u0 : s.v1 - s.v0);
  if (index == 0) return (at(s, u + h, v) - at(s, u - h, v)) / (2.0 * h);
  return (at(s, u, v + h) - at(s, u, v - h)) / (2.0 * h);
}

HandClosure::Contact HandClosure::contactWith(const Surface& s, const Point3d& p) const {
  // A point well outside, farther from every sample than the samples lie
  // apart, is as far from the surface as from its nearest sample within
  // that spacing: only a point near the surface or inside it is searched
  // for its foot.
  double least = 0.0;
  const std::size_t best = nearestSample(s, p, least);
  const Vector3d toSample = p - s.samples[best];
  if (std::sqrt(least) > kFar + s.spacing && s.orientation * (toSample * s.normals[best]) > 0.0) {
    Contact c;
    c.distance = std::sqrt(least);
    c.outward = toSample / c.distance;
    return c;
  }
  const Nearest n = nearestOn(s, p, best, least);
  const Vector3d off = p - n.point;
  Contact c;
  c.distance = off.length();
  // Away from the surface, out of the object.
  c.outward = c.distance > 1e-9 ? off / c.distance : s.orientation * n.normal;
  if (n.interior && s.orientation * (off * n.normal) < 0.0) {
    c.distance = -c.distance;
    c.outward = -1.0 * c.outward;
  }
  return c;
}

std::size_t HandClosure::PointHash::operator()(const PointKey& k) const {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  for (const std::uint64_t bits : k) {
    h ^= bits + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  return static_cast<std::size_t>(h);
}

HandClosure::Contact HandClosure::contact(const Point3d& p) const {
  // The same point is measured again and again (the seating's Jacobian
  // starts where its last step ended, a joint's search comes back to where
  // it was): a point's contact depends on nothing else, and is kept by the
  // point's exact coordinates.
  PointKey key;
  const double coordinates[3] = {p.x(), p.y(), p.z()};
  static_assert(sizeof(key) == sizeof(coordinates), "a key holds a point's bits");
  std::memcpy(key.data(), coordinates, sizeof(coordinates));
  const auto known = contacts_.find(key);
  if (known != contacts_.end()) return known->second;
  // Inside any of the solid's surfaces is inside the solid; outside all,
  // the nearest counts.
  Contact least;
  for (const Surface& s : surfaces_) {
    const Contact c = contactWith(s, p);
    if (c.distance < least.distance) least = c;
  }
  // A bound on the memory kept: the closing measures some ten thousand
  // points of its postures.
  constexpr std::size_t kMostKept = std::size_t{1} << 17;
  if (contacts_.size() >= kMostKept) contacts_.clear();
  contacts_.emplace(key, least);
  return least;
}

double HandClosure::signedDistance(const Point3d& p) const { return contact(p).distance; }

double HandClosure::deepestSkin() const {
  double least = std::numeric_limits<double>::infinity();
  for (const BodyPoint* point : skin_)
    least = std::min(least, signedDistance(point->getWorldCoordinates()));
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
  closeFingers(true);
  seatPalm();
  closeFingers(false);
}

void HandClosure::seatPalm() {
  if (depthSquares(palm_) <= 0.0) return;
  const std::vector<double> start = armValues();
  // As little as the arm can turn.
  if (seatPalmFrom(start, false) || !ring_.size()) return;
  // Where the palm cannot come free so, it is turned first to lie on the
  // surface as a hand round a tube does: the palm's face at the grasp point
  // along the surface's outward normal, the fingers round the tube (the
  // hand's length across its axis), then lifted out again.
  setArm(start);
  if (!alignPalm()) {
    setArm(start);
    return;
  }
  if (!seatPalmFrom(armValues(), true)) {
    // Neither frees it: the way with the shallower palm stays.
    const double aligned = depthSquares(palm_);
    const std::vector<double> alignedAt = armValues();
    setArm(start);
    seatPalmFrom(start, false);
    if (aligned < depthSquares(palm_)) setArm(alignedAt);
  }
}

std::vector<double> HandClosure::armValues() const {
  std::vector<double> x;
  for (const DegreeOfFreedom& dof : arm_) x.push_back(dof.getCurrentValue());
  return x;
}

void HandClosure::setArm(const std::vector<double>& x) const {
  for (std::size_t j = 0; j < arm_.size(); ++j) arm_[j].setCurrentValue(x[j]);
}

Point3d HandClosure::ringCentre() const {
  Point3d sum;
  for (const BodyPoint* point : ring_) sum += point->getWorldCoordinates();
  return sum / static_cast<double>(ring_.size());
}

// Levenberg-Marquardt over the arm's degrees of freedom (radians) with the
// residuals `evaluate` gives; the Jacobian from the points' motion that
// `jacobian` reads off (the arm set to each step in turn).  Each coupled
// limit the arm changes adds a residual, heavy beyond its bounds, with its
// own derivatives.  Returns the cost reached.
double HandClosure::leastSquares(
    const std::function<void(std::vector<double>&)>& evaluateTask,
    const std::function<void(const std::vector<double>& x, std::vector<double>& jac)>& jacobianTask)
    const {
  // A radian beyond a limit weighs as 10 m of a palm point's depth: the
  // palm stays in the object rather than the limit being passed.
  constexpr double kCoupledWeight = 1e4;
  const auto beyond = [](const NSModelFoundation::BoundCoupledLimit& b) {
    const double v = b.value();
    return v < b.limit->lower ? v - b.limit->lower : v > b.limit->upper ? v - b.limit->upper : 0.0;
  };
  std::size_t taskRows = 0;
  const auto evaluate = [&](std::vector<double>& r) {
    evaluateTask(r);
    taskRows = r.size();
    for (const NSModelFoundation::BoundCoupledLimit& b : coupled_)
      r.push_back(kCoupledWeight * beyond(b));
  };
  std::vector<std::pair<DegreeOfFreedom, double>> gradient;
  const auto jacobian = [&](const std::vector<double>& x, std::vector<double>& jac) {
    jacobianTask(x, jac);
    setArm(x);
    const std::size_t n = arm_.size();
    for (std::size_t k = 0; k < coupled_.size(); ++k) {
      const std::size_t row = taskRows + k;
      if (beyond(coupled_[k]) == 0.0) continue;
      coupled_[k].gradient(gradient);
      for (const auto& [dof, d] : gradient) {
        const auto at = std::find(arm_.begin(), arm_.end(), dof);
        if (at != arm_.end())
          jac[row * n + static_cast<std::size_t>(at - arm_.begin())] = kCoupledWeight * d;
      }
    }
  };
  const std::size_t n = arm_.size();
  std::vector<double> lo(n), hi(n);
  for (std::size_t j = 0; j < n; ++j) arm_[j].getLimits(lo[j], hi[j]);
  const auto cost = [](const std::vector<double>& r) {
    double c = 0.0;
    for (const double v : r) c += v * v;
    return c;
  };
  std::vector<double> x = armValues();
  std::vector<double> r;
  evaluate(r);
  double c = cost(r);
  double mu = 1e-3;
  for (int it = 0; it < 40; ++it) {
    const std::size_t m = r.size();
    std::vector<double> jac(m * n, 0.0);
    jacobian(x, jac);
    setArm(x);
    std::vector<double> jtj(n * n, 0.0), jtr(n, 0.0);
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t a = 0; a < n; ++a) {
        jtr[a] -= jac[i * n + a] * r[i];
        for (std::size_t b = 0; b < n; ++b) jtj[a * n + b] += jac[i * n + a] * jac[i * n + b];
      }
    bool improved = false, done = false;
    for (int tries = 0; tries < 10 && !improved; ++tries) {
      std::vector<double> a = jtj, step = jtr;
      for (std::size_t k = 0; k < n; ++k) a[k * n + k] += mu * (1.0 + jtj[k * n + k]);
      if (!Solve(a, step, n)) break;
      std::vector<double> y(n);
      for (std::size_t k = 0; k < n; ++k) y[k] = std::clamp(x[k] + step[k], lo[k], hi[k]);
      setArm(y);
      std::vector<double> ry;
      evaluate(ry);
      const double cy = cost(ry);
      if (cy < c) {
        done = c - cy < 1e-9 * (1.0 + c);
        x = y;
        r.swap(ry);
        c = cy;
        mu = std::max(mu / 3.0, 1e-9);
        improved = true;
      } else {
        mu *= 4.0;
      }
    }
    if (!improved || done) break;
  }
  setArm(x);
  return c;
}

// The grasp point's displacement (weighted as a hard condition), each palm
// point's depth in the object, and the change of each degree of freedom
// from `start` (lightly: the least turn that frees the palm).  Whether the
// palm came free.
bool HandClosure::seatPalmFrom(const std::vector<double>& start, bool slide) {
  const Point3d anchor = grasp_.getWorldCoordinates();
  const std::size_t n = arm_.size(), p = palm_.size();
  // Weights: the grasp point per mm, a degree of freedom per radian.
  constexpr double kTurn = 0.5;
  Vector3d axis, roll;
  if (slide && !heldFrame(anchor, axis, roll)) slide = false;
  // The direction out of the object of each palm point inside it (zero for
  // one outside), where the residuals were last taken.
  std::vector<Vector3d> outward(p);
  const auto evaluate = [&](std::vector<double>& r) {
    r.clear();
    anchorResiduals(anchor, slide ? &axis : nullptr, roll, r);
    for (std::size_t i = 0; i < p; ++i) {
      const Contact c = contact(palm_[i]->getWorldCoordinates());
      r.push_back(std::min(0.0, c.distance));
      outward[i] = c.distance < 0.0 ? c.outward : Vector3d(0, 0, 0);
    }
    for (std::size_t j = 0; j < n; ++j) r.push_back(kTurn * (arm_[j].getCurrentValue() - start[j]));
  };
  const auto jacobian = [&](const std::vector<double>& x, std::vector<double>& jac) {
    // A depth changes by the point's displacement along its way out.
    constexpr double kH = 1e-5;
    setArm(x);
    std::vector<double> base;
    evaluate(base);
    std::vector<double> anchored, moved;
    anchorResiduals(anchor, slide ? &axis : nullptr, roll, anchored);
    std::vector<Point3d> at(p);
    for (std::size_t i = 0; i < p; ++i) at[i] = palm_[i]->getWorldCoordinates();
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<double> y = x;
      y[j] += kH;
      setArm(y);
      anchorResiduals(anchor, slide ? &axis : nullptr, roll, moved);
      for (std::size_t i = 0; i < 3; ++i) jac[i * n + j] = (moved[i] - anchored[i]) / kH;
      for (std::size_t i = 0; i < p; ++i)
        jac[(3 + i) * n + j] = outward[i] * (palm_[i]->getWorldCoordinates() - at[i]) / kH;
      jac[(3 + p + j) * n + j] = kTurn;
    }
  };
  leastSquares(evaluate, jacobian);
  return depthSquares(palm_) <= kSeated * kSeated;
}

// The face the grasp point is put on; without it (a solid's face the task
// does not name) the surface nearest p.
const HandClosure::Surface* HandClosure::heldSurface(const Point3d& p) const {
  for (const Surface& s : surfaces_)
    if (s.object == held_) return &s;
  const Surface* held = nullptr;
  double least = std::numeric_limits<double>::infinity();
  for (const Surface& s : surfaces_) {
    const double d = std::fabs(contactWith(s, p).distance);
    if (d < least) {
      least = d;
      held = &s;
    }
  }
  return held;
}

// The surface's tube axis at p (the direction the held surface is open
// in) and the way round it.
bool HandClosure::heldFrame(const Point3d& p, Vector3d& axis, Vector3d& roll) const {
  const Surface* held = heldSurface(p);
  if (held == nullptr || held->closedU == held->closedV) return false;
  const Nearest foot = nearestOn(*held, p);
  axis = derivative(*held, foot.u, foot.v, held->closedV ? 0 : 1);
  if (!(axis.length() > 0.0)) return false;
  axis /= axis.length();
  roll = foot.normal ^ axis;
  if (!(roll.length() > 0.0)) return false;
  roll /= roll.length();
  return true;
}

// The grasp point held where `anchor` is: fixed, or, with a tube's `axis`,
// on the surface, in place along the axis and rolled round it a little
// (as lightly as the arm's turns are weighed).
void HandClosure::anchorResiduals(const Point3d& anchor, const Vector3d* axis,
                                  const Vector3d& roll, std::vector<double>& r) const {
  constexpr double kAnchor = 30.0, kRoll = 0.3;
  const Point3d at = grasp_.getWorldCoordinates();
  const Vector3d shift = at - anchor;
  r.clear();
  if (axis == nullptr) {
    r.push_back(kAnchor * shift.x());
    r.push_back(kAnchor * shift.y());
    r.push_back(kAnchor * shift.z());
    return;
  }
  r.push_back(kAnchor * signedDistance(at));
  r.push_back(kAnchor * (shift * *axis));
  r.push_back(kRoll * (shift * roll));
}

// The palm's face at the grasp point (from the centre of the grasp point's
// skin ring out through the point) along the surface's outward normal
// there, and the hand's length (wrist to that centre) across the direction
// the surface is open in (along a tube's axis), the grasp point in place.
bool HandClosure::alignPalm() {
  const Point3d anchor = grasp_.getWorldCoordinates();
  Vector3d axis, roll;
  if (!heldFrame(anchor, axis, roll)) return false;
  const Surface* held = heldSurface(anchor);
  const std::size_t n = arm_.size();
  constexpr double kAlign = 50.0;
  const auto evaluate = [&](std::vector<double>& r) {
    anchorResiduals(anchor, &axis, roll, r);
    const Point3d grasp = grasp_.getWorldCoordinates();
    const Nearest foot = nearestOn(*held, grasp);
    const Vector3d out = held->orientation * foot.normal;
    const Point3d centre = ringCentre();
    Vector3d face = grasp - centre, length = centre - wrist_->getWorldCoordinates();
    if (face.length() > 0.0) face /= face.length();
    if (length.length() > 0.0) length /= length.length();
    const Vector3d off = face - out;
    for (const double v : {kAlign * off.x(), kAlign * off.y(), kAlign * off.z(), kAlign * (length * axis)})
      r.push_back(v);
  };
  const auto jacobian = [&](const std::vector<double>& x, std::vector<double>& jac) {
    constexpr double kH = 1e-5;
    setArm(x);
    std::vector<double> base;
    evaluate(base);
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<double> y = x;
      y[j] += kH;
      setArm(y);
      std::vector<double> r;
      evaluate(r);
      for (std::size_t i = 0; i < r.size(); ++i) jac[i * n + j] = (r[i] - base[i]) / kH;
    }
  };
  leastSquares(evaluate, jacobian);
  return std::fabs(signedDistance(grasp_.getWorldCoordinates())) < 0.5;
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
  // Between a free and a blocked value, the free end of the last halving.
  const auto settle = [&](double free, double blocked) {
    for (int k = 0; k < kBisections; ++k) {
      const double mid = 0.5 * (free + blocked);
      dof.setCurrentValue(mid);
      (touching() ? blocked : free) = mid;
    }
    dof.setCurrentValue(free);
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
        settle(to, blocked);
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
      settle(from, to);
      return;
    }
    from = to;
  }
}

void HandClosure::freeJoint(const DegreeOfFreedom& dof,
                            const std::vector<const BodyPoint*>& carried) const {
  const auto inside = [&]() {
    for (const BodyPoint* point : carried)
      if (signedDistance(point->getWorldCoordinates()) < 0.0) return true;
    return false;
  };
  if (!inside()) return;
  double lo = 0.0, hi = 0.0;
  dof.getLimits(lo, hi);
  const double from = dof.getCurrentValue();
  for (int k = 1; from - k * kCloseStep >= lo - kCloseStep || from + k * kCloseStep <= hi + kCloseStep;
       ++k) {
    for (const double sense : {1.0, -1.0}) {
      const double to = std::clamp(from + sense * k * kCloseStep, lo, hi);
      const double before = std::clamp(from + sense * (k - 1) * kCloseStep, lo, hi);
      if (to == before) continue;
      dof.setCurrentValue(to);
      if (inside()) continue;
      double free = to, blocked = before;
      for (int b = 0; b < kBisections; ++b) {
        const double mid = 0.5 * (free + blocked);
        dof.setCurrentValue(mid);
        (inside() ? blocked : free) = mid;
      }
      dof.setCurrentValue(free);
      return;
    }
  }
  dof.setCurrentValue(from);
}

void HandClosure::closeFingers(bool openOnly) {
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
      // The skin the joint moves: the segments it carries, and the skin
      // next to the joint that blends both segments' motion.
      std::vector<const BodyPoint*> carried;
      std::vector<Point3d> was;
      for (const BodyPoint* point : skin_) was.push_back(point->getWorldCoordinates());
      const Point3d grasp = grasp_.getWorldCoordinates();
      const double value = dof->getCurrentValue();
      double lo = 0.0, hi = 0.0;
      dof->getLimits(lo, hi);
      dof->setCurrentValue(value + (value + 0.1 <= hi ? 0.1 : -0.1));
      for (std::size_t i = 0; i < skin_.size(); ++i)
        if (dist(skin_[i]->getWorldCoordinates(), was[i]) > 1e-6) carried.push_back(skin_[i]);
      // A joint that moves the grasp point stays.
      const bool holds = dist(grasp_.getWorldCoordinates(), grasp) > 1e-6;
      dof->setCurrentValue(value);
      if (!carried.empty() && !holds) joints.emplace_back(*dof, std::move(carried));
    }
    // From the open hand: each joint at its extension end first.
    for (auto& [dof, carried] : joints) {
      double lo = 0.0, hi = 0.0;
      dof.getLimits(lo, hi);
      dof.setCurrentValue(sense > 0.0 ? std::max(lo, std::min(hi, 0.0)) : std::min(hi, std::max(lo, 0.0)));
    }
    if (openOnly) continue;
    for (auto& [dof, carried] : joints) closeJoint(dof, sense, carried);
    // A joint whose skin is still inside (the thumb's, which may start in
    // the object at its open end) turns the nearer way out.
    for (auto& [dof, carried] : joints) freeJoint(dof, carried);
    // ... and, where that does not free it, its other axes.
    for (auto& [dof, carried] : joints) {
      const std::string& name = dof.getName();
      for (const char* axis : {"-z", "-x"}) {
        const DegreeOfFreedom* other =
            Find<DegreeOfFreedom>(manikin_, name.substr(0, name.size() - 2) + axis);
        if (other != nullptr) freeJoint(*other, carried);
      }
    }
  }
}

bool HandClosure::graspParameters(const GeometryObject& held, double& u, double& v) const {
  for (const Surface& s : surfaces_) {
    if (s.object != &held) continue;
    const Nearest foot = nearestOn(s, grasp_.getWorldCoordinates());
    if (!foot.interior) return false;
    u = foot.u;
    v = foot.v;
    return true;
  }
  return false;
}

void CloseHandsRoundHeldObjects(BasicManikin& manikin,
                                const std::vector<Restriction*>& restrictions) {
  for (const char side : {'R', 'L'}) {
    for (Restriction* r : restrictions) {
      auto* target = dynamic_cast<TargetRestriction*>(r);
      if (target == nullptr || target->getBodyObject() == nullptr ||
          target->getGeomObject() == nullptr ||
          !HandSeparationRestriction::onHand(*target->getBodyObject(), side))
        continue;
      HandClosure closure(manikin, side, *target->getBodyObject(), *target->getGeomObject());
      if (!closure.usable()) continue;
      std::vector<bool> fulfilled;
      for (const Restriction* each : restrictions) fulfilled.push_back(each->isFulfilled());
      // The body's coupled limits, as far as the posture kept them.
      constexpr double kLimitTolerance = 1e-3;  // radians
      const std::vector<NSModelFoundation::BoundCoupledLimit> limits =
          NSModelFoundation::CoupledLimits::bind(manikin);
      std::vector<double> excess;
      for (const NSModelFoundation::BoundCoupledLimit& b : limits) excess.push_back(b.excess());
      NSModelFoundation::Posture before(manikin, false);
      std::vector<double> parameters;
      for (int k = 0; k < target->getNumDOFs(); ++k) parameters.push_back(target->getCurrentValue(k));
      closure.close();
      // The grasp point may have rolled round the held surface: the target's
      // own parameters follow it.
      double u = 0.0, v = 0.0;
      if (target->getNumDOFs() == 2 && closure.graspParameters(*target->getGeomObject(), u, v)) {
        target->setCurrentValue(0, u);
        target->setCurrentValue(1, v);
      }
      bool broken = false;
      for (std::size_t k = 0; k < restrictions.size() && !broken; ++k)
        broken = fulfilled[k] && !restrictions[k]->isFulfilled();
      for (std::size_t k = 0; k < limits.size() && !broken; ++k)
        broken = limits[k].excess() > std::max(excess[k], kLimitTolerance);
      if (broken) {
        before.copyTo(manikin);
        for (std::size_t m = 0; m < parameters.size(); ++m)
          target->setCurrentValue(static_cast<int>(m), parameters[m]);
      }
      // One object per hand: the first the task puts it on.
      break;
    }
  }
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
