#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/arc.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bounded_line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/face.h"
#include "ngkernel/common_code/posture_prediction/restrictions/group.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_segment.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/polygon.h"
#include "ngkernel/common_code/posture_prediction/restrictions/quasi_newton_search.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tangentiality_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

namespace {
const char* const kSource = "TargetRestriction";
const char* const kToleranceKey = "bw:TargetRestriction.Tolerance";
const char* const kScaleKey = "bw:TargetRestriction.Scale";
const char* const kBasePart = "GeomDepRestriction";
constexpr double kHuge = std::numeric_limits<double>::max();

const NSModelFoundation::RegisterStorable kRegister(TargetRestriction::getClassName(),
                                                    &TargetRestriction::create,
                                                    typeid(TargetRestriction));

ValueVector Values(const Vector3d& v) { return {v.x(), v.y(), v.z()}; }

// The nearest point of the line start + t * direction to p, t limited to
// [lower, upper]; `inner` tells whether t lies strictly inside, i.e. the
// foot moves with p.  A zero direction has no foot: the start point.
Point3d NearestOnLine(const Point3d& p, const Point3d& start, const Vector3d& direction,
                      double lower, double upper, bool& inner) {
  const double dd = direction * direction;
  inner = false;
  if (!(dd > 0.0)) return start;
  const double t = (direction * (p - start)) / dd;
  if (t <= lower) return start + lower * direction;
  if (t >= upper) return start + upper * direction;
  inner = true;
  return start + t * direction;
}

// dp less its part along `direction` (the foot's motion), or dp.
Vector3d LineDerivative(const Vector3d& dp, const Vector3d& direction, bool inner) {
  if (!inner) return dp;
  return dp - ((direction * dp) / (direction * direction)) * direction;
}

// The nearest edge of a polygon (lower index on ties) and its foot.
int NearestEdge(const Polygon& polygon, const Point3d& p, Point3d& q, bool& inner) {
  int best_edge = -1;
  double best = kHuge;
  for (int i = 0; i < polygon.getNumSegments(); ++i) {
    bool edge_inner = false;
    const Point3d foot =
        NearestOnLine(p, polygon.getStartPoint(i), polygon.getDir(i), 0.0, 1.0, edge_inner);
    const double d = dist(p, foot);
    if (best_edge < 0 || d < best) {
      best = d;
      best_edge = i;
      q = foot;
      inner = edge_inner;
    }
  }
  if (best_edge < 0) {  // a single corner: the point itself
    q = polygon.getCorners().front();
    inner = false;
  }
  return best_edge;
}

const QuasiNewtonSettings& GroupSettings() {
  static const auto* settings = new QuasiNewtonSettings(
      "bw:TargetRestriction.MaxIterForGroupDist", "bw:TargetRestriction.MsgLevelForGroupDist",
      "bw:TargetRestriction.EpsilonForGroupDist", "bw:TargetRestriction.LineSearchEpsForGroupDist",
      "bw:TargetRestriction.ToleranceForGroupDist");
  return *settings;
}
}  // namespace

// ---- DistCalculator ----

TargetRestriction::DistCalculator::DistCalculator(const ParametrizedGeometryObject* target,
                                                  const Point3d& point)
    : target_(target), face_(dynamic_cast<const Face*>(target)), point_(point) {}

double TargetRestriction::DistCalculator::computeFunc(const std::vector<double>& x) const {
  const Vector3d d = point_ - target_->evalAt(x);
  double f = d * d;
  if (face_) {
    const Vector3d c = face_->calcInside(x[0], x[1]);
    f += c * c;
  }
  return f;
}

std::vector<double> TargetRestriction::DistCalculator::computeDerivative(
    const std::vector<double>& x) const {
  const Vector3d d = point_ - target_->evalAt(x);
  std::vector<double> g(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    g[i] = -2.0 * (target_->evalDerAt(x, static_cast<int>(i)) * d);
  }
  if (face_) {
    const Vector3d c = face_->calcInside(x[0], x[1]);
    if (!(c == Vector3d())) {
      const auto dc = face_->calcInsideDer(x[0], x[1]);
      g[0] += 2.0 * (c * dc.first);
      g[1] += 2.0 * (c * dc.second);
    }
  }
  return g;
}

void TargetRestriction::DistCalculator::getLimits(int index, double& lower, double& upper) const {
  target_->getParamLimits(index, lower, upper);
}

// ---- construction, persistence, ordering ----

TargetRestriction::TargetRestriction(const std::string& body_point_name,
                                     const std::string& target_name, bool tangential)
    : GeomDepRestriction(body_point_name, target_name, "TA", kToleranceKey, kScaleKey),
      tangential_(tangential) {}

TargetRestriction::TargetRestriction(const IModelNode& node, const std::string&)
    : GeomDepRestriction(node.getBaseClassNode(kBasePart), "TA", kToleranceKey, kScaleKey),
      tangential_(node.attributeExists("Tangential")) {}

TargetRestriction::~TargetRestriction() { deleteSubRestrictions(); }

NSModelFoundation::Storable* TargetRestriction::create(const IModelNode& node,
                                                       const std::string& name) {
  return new TargetRestriction(node, name);
}

void TargetRestriction::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild(getClassName(), type);
  if (tangential_) own.setAttribute("Tangential", std::string("YES"));
  GeomDepRestriction::save(own, OModelNode::BaseClass, true);
}

void TargetRestriction::restore(const IModelNode& node) {
  const IModelNode base = node.getBaseClassNode(kBasePart);
  const bool tangential = node.attributeExists("Tangential");
  GeomDepRestriction::restore(base, "TA");
  tangential_ = tangential;
  notifyModified();
}

DOFSet TargetRestriction::getInfluencingDOFs() const {
  if (!getGeomObject()) throw PosturePredictionException(kSource, __LINE__, 1, getGeomObjName());
  DOFSet dofs = GeomDepRestriction::getInfluencingDOFs();
  for (const DegreeOfFreedom& dof : getDOFs()) dofs.insert(dof);
  return dofs;
}

TargetRestriction* TargetRestriction::clone() const {
  std::cout << "Method TargetRestriction::clone not yet implemented in file TargetRestriction, "
               "line 140"
            << std::endl;
  return nullptr;
}

bool TargetRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const TargetRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  const int by_names = compare(*o);
  if (by_names != 0) return by_names < 0;
  if (tangential_ != o->tangential_) return tangential_;
  return lessBySerial(other);
}

void TargetRestriction::setTangentialRestriction(bool tangential) {
  tangential_ = tangential;
  notifyModified();
}

// ---- sub-restrictions and target points ----

std::list<Restriction*> TargetRestriction::getSubRestrictions() {
  deleteSubRestrictions();
  GeometryObject* target = getGeomObject();
  const auto* face = dynamic_cast<const Face*>(target);
  if (face && getNumDOFs() == 2) {
    sub_restrictions_.push_back(
        new FaceRestriction("TAFR-" + getBodyObjectName() + "-" + getGeomObjName() + "-T-" +
                                (tangential_ ? "ON" : "OFF") + "-" + std::to_string(getSerial()),
                            face, getDOF(0), getDOF(1)));
  }
  const NSModelFoundation::BodyPoint* point = getBodyObject();
  if (tangential_ && point && !(point->getNormal() == Vector3d())) {
    const auto* surface = dynamic_cast<const ParametrizedGeometryObject*>(target);
    if ((face || dynamic_cast<const BSplineSurface*>(target)) && getNumDOFs() == 2) {
      sub_restrictions_.push_back(
          new TangentialityRestriction(surface, &getDOF(0), &getDOF(1), point));
    } else if (const auto* plane = dynamic_cast<const Plane*>(target)) {
      sub_restrictions_.push_back(new TangentialityRestriction(plane->getNormal(), point));
    }
  }
  return sub_restrictions_;
}

void TargetRestriction::deleteSubRestrictions() {
  for (Restriction* r : sub_restrictions_) delete r;
  sub_restrictions_.clear();
}

std::pair<Point3d, Point3d> TargetRestriction::getDistPoints() const {
  const Point3d p = bodyPosition(__LINE__);
  if (dynamic_cast<const ParametrizedGeometryObject*>(getGeomObject())) {
    return {p, evalTargetObject()};
  }
  const ValueVector v = getValues();
  return {p, p - Vector3d(v[0], v[1], v[2])};
}

void TargetRestriction::correctTargetParams() {
  const auto* face = dynamic_cast<const Face*>(getGeomObject());
  if (!face || getNumDOFs() != 2) return;
  const double u = getCurrentValue(0), v = getCurrentValue(1);
  double u_in = u, v_in = v;
  if (face->calcInside(u, v, u_in, v_in) == Vector3d()) return;
  setCurrentValue(0, u_in);
  setCurrentValue(1, v_in);
}

// ---- helpers ----

Point3d TargetRestriction::bodyPosition(int line) const {
  const NSModelFoundation::BodyPoint* point = getBodyObject();
  if (!point) throw PosturePredictionException(kSource, line, 1, getBodyObjectName());
  return point->getWorldCoordinates();
}

DerivativeMap TargetRestriction::derive(const DOFSet& dofs, int line,
                                        const DerivativeRule& rule) const {
  const NSModelFoundation::BodyPoint* point = getBodyObject();
  if (!point) throw PosturePredictionException(kSource, line, 1, getBodyObjectName());
  if (const DenseBlock* block = takeDenseBlock()) {
    dense_.resize(block->dofs.size());
    point->getDenseDerivatives(block->dofs, block->set, dense_.data());
    for (std::size_t i = 0; i < block->dofs.size(); ++i) {
      const Vector3d dv = rule(block->dofs[i], dense_[i] - Point3d());
      double* column = block->out + block->ld * i;
      column[0] += dv.x() / block->divisor;
      column[1] += dv.y() / block->divisor;
      column[2] += dv.z() / block->divisor;
    }
    return DerivativeMap();
  }
  const NSModelFoundation::DOFPointMap point_derivatives = point->getDerivatives(dofs);
  DerivativeMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    const auto hit = point_derivatives.find(dof);
    const Vector3d dp = hit == point_derivatives.end() ? Vector3d() : hit->second - Point3d();
    const Vector3d dv = rule(dof, dp);
    result.emplace_hint(result.end(), dof, DerivativeVector{dv.x(), dv.y(), dv.z()});
  }
  return result;
}

ValueVector TargetRestriction::parametrizedValues() const {
  return Values(bodyPosition(__LINE__) - evalTargetObject());
}

DerivativeMap TargetRestriction::parametrizedDerivatives(const DOFSet& dofs) const {
  return derive(dofs, __LINE__, [this](const DegreeOfFreedom& dof, const Vector3d& dp) {
    return dp - evalTargetObjectDer(dof);
  });
}

namespace {

// Grid intervals per parameter of a group member's start search: surfaces,
// then curves and the boundary segments of faces.
constexpr int kSurfaceIntervals = 8;
constexpr int kCurveIntervals = 16;

// A member point found by the group search and its parameters.
struct Found {
  double square = kHuge;  // squared distance to the body point
  Point3d point;
  std::vector<double> x;
  void offer(double d, const Point3d& q, const std::vector<double>& at) {
    if (d < square) {
      square = d;
      point = q;
      x = at;
    }
  }
};

// The grid point of `object` nearest to p over the parameter box
// [lower, upper], with `intervals` steps per parameter; with `face` only
// grid points on the face count.
void BestGridPoint(const ParametrizedGeometryObject& object, const Point3d& p,
                   const std::vector<double>& lower, const std::vector<double>& upper,
                   const Face* face, Found& found) {
  const int n = static_cast<int>(lower.size());
  const int intervals = n == 1 ? kCurveIntervals : kSurfaceIntervals;
  std::vector<double> x(lower.size());
  auto at = [&](int i, int k) {
    const std::size_t j = static_cast<std::size_t>(i);
    return k == intervals ? upper[j] : lower[j] + (upper[j] - lower[j]) * k / intervals;
  };
  for (int a = 0; a <= intervals; ++a) {
    x[0] = at(0, a);
    for (int b = 0; b <= (n == 2 ? intervals : 0); ++b) {
      if (n == 2) x[1] = at(1, b);
      if (face && !face->isOnFace(x[0], x[1])) continue;
      const Point3d q = object.evalAt(x);
      found.offer(sqrDist(p, q), q, x);
    }
  }
}

// The squared distance to `object` with the parameters bounded to a box.
class BoxedDistance : public NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser {
 public:
  BoxedDistance(const ParametrizedGeometryObject& object, const Point3d& p,
                const std::vector<double>& lower, const std::vector<double>& upper)
      : distance_(&object, p), lower_(lower), upper_(upper) {}
  double computeFunc(const std::vector<double>& x) const override {
    return distance_.computeFunc(x);
  }
  std::vector<double> computeDerivative(const std::vector<double>& x) const override {
    return distance_.computeDerivative(x);
  }
  void getLimits(int index, double& lower, double& upper) const override {
    lower = lower_[static_cast<std::size_t>(index)];
    upper = upper_[static_cast<std::size_t>(index)];
  }

 private:
  TargetRestriction::DistCalculator distance_;
  std::vector<double> lower_, upper_;
};

// The quasi-Newton search of the squared distance from the start found,
// within one grid step of it: a search over the whole domain of a closed
// member (a ring) may step across its seam onto the far side of the
// domain and stop there.  When it stops on the edge of its box inside the
// domain, it goes on from there (a few times).  Its point replaces the
// start when it is nearer (and, with `face`, on the face).
void Refine(const ParametrizedGeometryObject& object, const Point3d& p,
            const std::vector<double>& domain_lower, const std::vector<double>& domain_upper,
            const Face* face, Found& found) {
  if (found.x.empty()) return;
  const std::size_t n = found.x.size();
  const int intervals = n == 1 ? kCurveIntervals : kSurfaceIntervals;
  std::vector<double> x = found.x;
  for (int round = 0; round < 4; ++round) {
    std::vector<double> lower(n), upper(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double step = (domain_upper[i] - domain_lower[i]) / intervals;
      lower[i] = std::max(domain_lower[i], x[i] - step);
      upper[i] = std::min(domain_upper[i], x[i] + step);
    }
    const BoxedDistance user(object, p, lower, upper);
    const int result = GroupSettings().minimizeFrom(user, x);
    // 0 converged, 2 iteration limit: the point reached is used.
    if (result != 0 && result != 2)
      throw PosturePredictionException(kSource, __LINE__, 2, object.getName());
    bool on_edge = false;
    for (std::size_t i = 0; i < n; ++i) {
      on_edge = on_edge || (x[i] <= lower[i] && lower[i] > domain_lower[i]) ||
                (x[i] >= upper[i] && upper[i] < domain_upper[i]);
    }
    if (!on_edge) break;
  }
  if (face && !face->isOnFace(x[0], x[1])) return;
  const Point3d q = object.evalAt(x);
  found.offer(sqrDist(p, q), q, x);
}

// The nearest point of a face's boundary curves to p: on each segment the
// nearest of a grid of curve points, refined by the curve's own search
// between its neighbours on the grid.  x gets the plane point.
void NearestOnBoundary(const Face& face, const Point3d& p, Found& found) {
  for (const Face::Loop& loop : face.getBoundaries()) {
    for (const Face::_dummy& segment : loop) {
      const double lo = std::min(segment.lowerLimit, segment.upperLimit);
      const double hi = std::max(segment.lowerLimit, segment.upperLimit);
      int best_k = 0;
      double best = kHuge;
      for (int k = 0; k <= kCurveIntervals; ++k) {
        const double t = k == kCurveIntervals ? hi : lo + (hi - lo) * k / kCurveIntervals;
        const double d = sqrDist(p, segment.cons->pointAt(t));
        if (d < best) {
          best = d;
          best_k = k;
        }
      }
      const double a = lo + (hi - lo) * std::max(best_k - 1, 0) / kCurveIntervals;
      const double b = lo + (hi - lo) * std::min(best_k + 1, kCurveIntervals) / kCurveIntervals;
      for (double t : {lo + (hi - lo) * best_k / kCurveIntervals,
                       segment.cons->getClosestParam(p, a, std::min(b, hi))}) {
        const Point2d plane = segment.cons->getPoint(t);
        const Point3d q = segment.cons->pointAt(t);
        found.offer(sqrDist(p, q), q, {plane.x(), plane.y()});
      }
    }
  }
}

// The parameter box of a face: that of its outer loop's plane points,
// inside the surface's domain.
void FaceBox(const Face& face, std::vector<double>& lower, std::vector<double>& upper) {
  lower.assign(2, kHuge);
  upper.assign(2, -kHuge);
  for (const Face::_dummy& segment : face.getBoundaries().front()) {
    for (int k = 0; k <= kCurveIntervals; ++k) {
      const double t =
          segment.lowerLimit + (segment.upperLimit - segment.lowerLimit) * k / kCurveIntervals;
      const Point2d q = segment.cons->getPoint(t);
      lower[0] = std::min(lower[0], q.x());
      upper[0] = std::max(upper[0], q.x());
      lower[1] = std::min(lower[1], q.y());
      upper[1] = std::max(upper[1], q.y());
    }
  }
  for (int i = 0; i < 2; ++i) {
    double lo = 0.0, hi = 0.0;
    face.getParamLimits(i, lo, hi);
    const std::size_t j = static_cast<std::size_t>(i);
    lower[j] = std::max(lower[j], lo);
    upper[j] = std::min(upper[j], hi);
    if (!(lower[j] <= upper[j])) {
      lower[j] = lo;
      upper[j] = hi;
    }
  }
}

}  // namespace

Vector3d TargetRestriction::searchMember(const ParametrizedGeometryObject& member,
                                         const Point3d& p) const {
  // A search from the middle of the domain finds the local minimum of that
  // basin, which on a curved member (a ring, a tube) may lie on its far
  // side: the search starts from the nearest point of a parameter grid.
  Found found;
  const int n = member.getParamDimension();
  if (const auto* face = dynamic_cast<const Face*>(&member)) {
    // On a face the nearest point lies inside it, where the surface's
    // distance is least, or on its boundary.  The surface is searched
    // without the face's inside penalty: that penalty runs a search of its
    // own, which cannot run inside this one.
    const BSplineSurface& surface = *face->getSurface();
    std::vector<double> lower, upper;
    FaceBox(*face, lower, upper);
    BestGridPoint(surface, p, lower, upper, face, found);
    NearestOnBoundary(*face, p, found);
    Refine(surface, p, lower, upper, face, found);
  } else if (n == 1 || n == 2) {
    std::vector<double> lower(static_cast<std::size_t>(n)), upper(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      member.getParamLimits(i, lower[static_cast<std::size_t>(i)],
                            upper[static_cast<std::size_t>(i)]);
    BestGridPoint(member, p, lower, upper, nullptr, found);
    Refine(member, p, lower, upper, nullptr, found);
  } else {
    const DistCalculator user(&member, p);
    std::vector<double> x;
    const int result = GroupSettings().minimizeFromMiddle(user, n, x);
    if (result != 0 && result != 2)
      throw PosturePredictionException(kSource, __LINE__, 2, member.getName());
    return p - member.evalAt(x);
  }
  // No point of the member could be measured (its evaluations gave no
  // number): the search failed.
  if (found.x.empty()) throw PosturePredictionException(kSource, __LINE__, 2, member.getName());
  return p - found.point;
}

double TargetRestriction::arcAngle(const Arc& target, const Point3d& p, bool& replaced) const {
  double a1 = 0.0, a2 = 0.0;
  target.getAngles(a1, a2);
  const double start = a1;
  if (a1 > a2) std::swap(a1, a2);
  Vector3d n = target.getNormalVec();
  n.normalize();
  const Point3d c = target.getCenter();
  const Point3d projected = p - ((n * (p - c)) / (n * n)) * n;
  const Vector3d w = projected - c;
  const Vector3d e1 = target.getDir1();
  const double wl = w.length();
  double alpha = start;  // a point over the centre: every arc point is as near
  if (wl > 0.0) {
    double cosine = (e1 * w) / (e1.length() * wl);
    cosine = std::max(-1.0, std::min(1.0, cosine));
    alpha = std::acos(cosine);
    if (target.getDir2() * w < 0.0) alpha = 6.283185307179586 - alpha;
    // The arc may lie outside [0, 2 pi): take the angle's turn that falls
    // into the arc where there is one.
    const double turn = 6.283185307179586;
    const double shifted = alpha - turn * std::floor((alpha - a1) / turn);
    if ((alpha < a1 || alpha > a2) && shifted >= a1 && shifted <= a2) alpha = shifted;
  }
  replaced = false;
  if (alpha < a1 || alpha > a2) {
    replaced = true;
    const double to_a1 = dist(target.getPointAtAngle(a1), projected);
    const double to_a2 = dist(target.getPointAtAngle(a2), projected);
    alpha = to_a2 > to_a1 ? a1 : a2;
  }
  return alpha;
}

// ---- values ----

ValueVector TargetRestriction::getValuesForPoint(const Point& target) const {
  return Values(bodyPosition(__LINE__) - target.getCoords());
}

ValueVector TargetRestriction::getValuesForLine(const Line& target) const {
  const Point3d p = bodyPosition(__LINE__);
  bool inner = false;
  return Values(p -
                NearestOnLine(p, target.getPoint(), target.getDirection(), -kHuge, kHuge, inner));
}

ValueVector TargetRestriction::getValuesForBoundedLine(const BoundedLine& target) const {
  const Point3d p = bodyPosition(__LINE__);
  bool inner = false;
  return Values(p - NearestOnLine(p, target.getPoint(), target.getDir(), 0.0, kHuge, inner));
}

ValueVector TargetRestriction::getValuesForLineSegment(const LineSegment& target) const {
  const Point3d p = bodyPosition(__LINE__);
  bool inner = false;
  return Values(p -
                NearestOnLine(p, target.getStartPoint(), target.getDirection(), 0.0, 1.0, inner));
}

ValueVector TargetRestriction::getValuesForPolygon(const Polygon& target) const {
  const Point3d p = bodyPosition(__LINE__);
  Point3d q;
  bool inner = false;
  NearestEdge(target, p, q, inner);
  return Values(p - q);
}

ValueVector TargetRestriction::getValuesForArc(const Arc& target) const {
  const Point3d p = bodyPosition(__LINE__);
  bool replaced = false;
  return Values(p - target.getPointAtAngle(arcAngle(target, p, replaced)));
}

ValueVector TargetRestriction::getValuesForPlane(const Plane& target) const {
  const Point3d p = bodyPosition(__LINE__);
  const Vector3d& n = target.getNormal();
  return Values((n * p - target.getDistance()) * n);
}

ValueVector TargetRestriction::getValuesForBSplineCurve(const BSplineCurve&) const {
  return parametrizedValues();
}
ValueVector TargetRestriction::getValuesForBSplineSurface(const BSplineSurface&) const {
  return parametrizedValues();
}
ValueVector TargetRestriction::getValuesForCurveOnSurface(const CurveOnSurface&) const {
  return parametrizedValues();
}
ValueVector TargetRestriction::getValuesForFace(const Face&) const { return parametrizedValues(); }

ValueVector TargetRestriction::getValuesForGroup(const Group& target) const {
  const Point3d p = bodyPosition(__LINE__);
  std::vector<GeometryObject*> members = target.getSubObjects();
  std::vector<std::pair<double, GeometryObject*>> ordered;
  for (GeometryObject* member : members) {
    ordered.emplace_back(member->getBoundingBox().distance(p), member);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Vector3d v(kHuge, kHuge, kHuge);
  double best = kHuge;
  auto consider = [&](GeometryObject* member) {
    Vector3d candidate;
    if (const auto* parametrized = dynamic_cast<const ParametrizedGeometryObject*>(member)) {
      candidate = searchMember(*parametrized, p);
    } else {
      const ValueVector values = member->dispatchValues(*this);
      candidate = Vector3d(values[0], values[1], values[2]);
    }
    const double square = candidate * candidate;
    if (square < best) {
      best = square;
      v = candidate;
    }
  };
  bool found = false;
  for (const auto& entry : ordered) {
    if (entry.first * entry.first > best) continue;
    consider(entry.second);
    found = found || best < kHuge;
  }
  // Members with an unbounded box (lines, planes) are infinitely far by
  // their boxes; when no other member gave a value, they are measured too.
  if (!found) {
    for (const auto& entry : ordered) {
      if (!std::isfinite(entry.first)) consider(entry.second);
    }
  }
  return Values(v);
}

// ---- derivatives ----

DerivativeMap TargetRestriction::getDerivativesForPoint(const Point&, const DOFSet& dofs) const {
  return derive(dofs, __LINE__, [](const DegreeOfFreedom&, const Vector3d& dp) { return dp; });
}

DerivativeMap TargetRestriction::getDerivativesForLine(const Line& target,
                                                       const DOFSet& dofs) const {
  const Point3d p = bodyPosition(__LINE__);
  bool inner = false;
  NearestOnLine(p, target.getPoint(), target.getDirection(), -kHuge, kHuge, inner);
  const Vector3d d = target.getDirection();
  return derive(dofs, __LINE__, [&](const DegreeOfFreedom&, const Vector3d& dp) {
    return LineDerivative(dp, d, inner);
  });
}

DerivativeMap TargetRestriction::getDerivativesForBoundedLine(const BoundedLine& target,
                                                              const DOFSet& dofs) const {
  const Point3d p = bodyPosition(__LINE__);
  bool inner = false;
  NearestOnLine(p, target.getPoint(), target.getDir(), 0.0, kHuge, inner);
  const Vector3d d = target.getDir();
  return derive(dofs, __LINE__, [&](const DegreeOfFreedom&, const Vector3d& dp) {
    return LineDerivative(dp, d, inner);
  });
}

DerivativeMap TargetRestriction::getDerivativesForLineSegment(const LineSegment& target,
                                                              const DOFSet& dofs) const {
  const Point3d p = bodyPosition(__LINE__);
  bool inner = false;
  NearestOnLine(p, target.getStartPoint(), target.getDirection(), 0.0, 1.0, inner);
  const Vector3d d = target.getDirection();
  return derive(dofs, __LINE__, [&](const DegreeOfFreedom&, const Vector3d& dp) {
    return LineDerivative(dp, d, inner);
  });
}

DerivativeMap TargetRestriction::getDerivativesForPolygon(const Polygon& target,
                                                          const DOFSet& dofs) const {
  const Point3d p = bodyPosition(__LINE__);
  Point3d q;
  bool inner = false;
  const int edge = NearestEdge(target, p, q, inner);
  const Vector3d d = edge >= 0 ? target.getDir(edge) : Vector3d();
  return derive(dofs, __LINE__, [&](const DegreeOfFreedom&, const Vector3d& dp) {
    return LineDerivative(dp, d, inner);
  });
}

DerivativeMap TargetRestriction::getDerivativesForArc(const Arc& target, const DOFSet& dofs) const {
  const Point3d p = bodyPosition(__LINE__);
  bool replaced = false;
  arcAngle(target, p, replaced);
  if (replaced) {
    return derive(dofs, __LINE__, [](const DegreeOfFreedom&, const Vector3d& dp) { return dp; });
  }
  Vector3d n = target.getNormalVec();
  n.normalize();
  const Point3d c = target.getCenter();
  const Vector3d w = (p - ((n * (p - c)) / (n * n)) * n) - c;
  const double k = w.length();
  if (k > -1e-6 && k < 1e-6)
    throw PosturePredictionException(kSource, __LINE__, 48, getGeomObjName());
  const double r = target.getRadius();
  return derive(dofs, __LINE__, [&](const DegreeOfFreedom&, const Vector3d& dp) {
    const Vector3d dw = dp - ((n * dp) / (n * n)) * n;
    const double dk = (w * dw) / k;
    return dp - r * (k * dw - dk * w) / (k * k);
  });
}

DerivativeMap TargetRestriction::getDerivativesForPlane(const Plane& target,
                                                        const DOFSet& dofs) const {
  const Vector3d n = target.getNormal();
  return derive(dofs, __LINE__,
                [&](const DegreeOfFreedom&, const Vector3d& dp) { return (n * dp) * n; });
}

DerivativeMap TargetRestriction::getDerivativesForBSplineCurve(const BSplineCurve&,
                                                               const DOFSet& dofs) const {
  return parametrizedDerivatives(dofs);
}
DerivativeMap TargetRestriction::getDerivativesForBSplineSurface(const BSplineSurface&,
                                                                 const DOFSet& dofs) const {
  return parametrizedDerivatives(dofs);
}
DerivativeMap TargetRestriction::getDerivativesForCurveOnSurface(const CurveOnSurface&,
                                                                 const DOFSet& dofs) const {
  return parametrizedDerivatives(dofs);
}
DerivativeMap TargetRestriction::getDerivativesForFace(const Face&, const DOFSet& dofs) const {
  return parametrizedDerivatives(dofs);
}

DerivativeMap TargetRestriction::getDerivativesForGroup(const Group&, const DOFSet& dofs) const {
  // The chosen member point counts as fixed.
  return derive(dofs, __LINE__, [](const DegreeOfFreedom&, const Vector3d& dp) { return dp; });
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
