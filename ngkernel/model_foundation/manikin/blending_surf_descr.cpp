/*
 * Builds a ruled patch between edge pieces of two other surfaces: linear in u, cubic in v, both
 * parameters running from 0 to 1. The constructor looks up both reference surfaces and checks the
 * edge data; fillBlendDescr keeps pointers to them, which later calls dereference, so they must
 * outlive the patch. Evaluation goes through getCtrlPoints to computeNet, which takes the edge
 * curves afresh from those surfaces and brings them to one common knot vector. That run also fills
 * v_knots_, so the net has to be computed before the knots are read.
 */
#include "ngkernel/model_foundation/manikin/blending_surf_descr.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_base.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterBlending("BlendingSurfDescr", &BlendingSurfDescr::create,
                                         typeid(BlendingSurfDescr));

// The additional information stays empty, so the line passed by the caller is what tells the
// failing checks apart.
[[noreturn]] void fail(int line, int error) {
  throw BasicManikinException("BlendingSurfDescr", line, error, "");
}

// One edge curve: knots and, when asked, control points.
struct Curve {
  std::vector<double> knots;
  std::vector<Point3d> points;
  // When false, insert refines the knots alone, which is enough for getVKnots.
  bool with_points = false;
};

// Boehm's insertion of x into a curve of the given order.
void insert(Curve& curve, double x, int order) {
  std::vector<double>& t = curve.knots;
  const long s = std::lower_bound(t.begin(), t.end(), x) - t.begin();
  // k is the last knot strictly below x, also when x already occurs, so the denominators below are
  // positive: t[i] <= t[k] < x <= t[i + p].
  const long k = s - 1;
  const long p = order - 1;
  const long n = static_cast<long>(t.size()) - order;  // control points
  // At least `order` knots must lie below x and at least `order` at or above it; otherwise the
  // points blended below would not all exist.
  if (k - p < 0 || k >= n || !(t[k] < x))
    fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
  if (curve.with_points) {
    std::vector<Point3d>& P = curve.points;
    std::vector<Point3d> q;
    for (long i = k - p + 1; i <= k; ++i) {
      const double alpha = (x - t[i]) / (t[i + p] - t[i]);
      q.push_back(P[i - 1] * (1 - alpha) + P[i] * alpha);
    }
    // The p new points replace p - 1 old ones. With knots 0,0,0,0,1,1,1,1 and x = 0.5, k is 3 and
    // every alpha 0.5: P1 and P2 give way to three midpoints, P0 and P3 stay, and four points
    // become five.
    for (long i = k - p + 1; i < k; ++i) P[i] = q[i - (k - p + 1)];
    P.insert(P.begin() + k, q.back());
  }
  t.insert(t.begin() + s, x);
}

long count(const std::vector<double>& knots, double x) {
  return std::count(knots.begin(), knots.end(), x);
}

}  // namespace

BlendingSurfDescr::BlendingSurfDescr(const IModelNode& node, const std::string& prefix)
    : SurfDescr(node.getStringAttribute("Name"), prefix) {
  std::cout << "Loading BlendingSurfDescr for " << getName() << std::endl;
  readIsPrimaryAttribute(node);
  const std::list<IModelNode> edges = node.getMemberNodes("BlendDescr");
  // The order of the two members matters: the first edge becomes the side u = 0, the second the
  // side u = 1.
  if (edges.size() != 2) fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
  fillBlendDescr(edges.front(), first_);
  fillBlendDescr(edges.back(), second_);
  // Order 2 with two rows of control points: this makes the patch linear across.
  u_knots_ = {0, 0, 1, 1};
  // save can only write the element kept here.
  keepElement(node);
}

BlendingSurfDescr::~BlendingSurfDescr() = default;

Storable* BlendingSurfDescr::create(const IModelNode& node, const std::string& prefix) {
  return new BlendingSurfDescr(node, prefix);
}

void BlendingSurfDescr::fillBlendDescr(const IModelNode& node, BlendDescr& edge) {
  const ObjectNameMapper* mapper = getObjectNameMapper();
  if (!mapper) fail(__LINE__, BasicManikinException::NAME_NOT_FOUND);
  const std::string name = node.getStringAttribute("RefSurf");
  // The lookup happens during construction, so the mapper must already know the reference surface.
  edge.ref_surf = mapper->find<SurfDescr>(name);
  if (!edge.ref_surf) throw ModelBaseException("BlendingSurfDescr", __LINE__, 56, name);
  const std::string kind = node.getStringAttribute("Edge");
  // Any text other than "Min" selects the upper end.
  const bool min = node.getStringAttribute("Where") == "Min";
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  edge.ref_surf->getLimits(u0, u1, v0, v1);
  double along_min = 0, along_max = 0;
  if (kind == "U") {
    edge.direction = 0;
    edge.edge_param = min ? u0 : u1;
    // Row of control points on the edge. At the upper end it is the last one: 8 knots of order 4
    // give 8 - 4 - 1 = 3.
    edge.index =
        min ? 0
            : static_cast<int>(edge.ref_surf->getUKnots().size()) - edge.ref_surf->getUOrder() - 1;
    edge.order = edge.ref_surf->getVOrder();
    along_min = v0;
    along_max = v1;
  } else if (kind == "V") {
    edge.direction = 1;
    edge.edge_param = min ? v0 : v1;
    edge.index =
        min ? 0
            : static_cast<int>(edge.ref_surf->getVKnots().size()) - edge.ref_surf->getVOrder() - 1;
    edge.order = edge.ref_surf->getUOrder();
    along_min = u0;
    along_max = u1;
  } else {
    fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
  }
  // Lower may be greater than Upper; computeNet then runs along the edge backwards.
  edge.lower = node.getDoubleAttribute("Lower");
  edge.upper = node.getDoubleAttribute("Upper");
  // The construction makes the edge curves cubic; the piece must lie on the
  // reference edge and have a length.
  auto inside = [&](double t) { return along_min <= t && t <= along_max; };
  if (edge.order != 4 || edge.index < 0 || !inside(edge.lower) || !inside(edge.upper) ||
      edge.lower == edge.upper)
    fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
}

void BlendingSurfDescr::computeNet(PointNet* net) const {
  Curve curves[2];
  const BlendDescr* edges[2] = {&first_, &second_};
  for (int e = 0; e < 2; ++e) {
    const BlendDescr& edge = *edges[e];
    Curve& curve = curves[e];
    curve.knots = edge.direction == 0 ? edge.ref_surf->getVKnots() : edge.ref_surf->getUKnots();
    if (net) {
      curve.with_points = true;
      const PointNet ref = edge.ref_surf->getCtrlPoints();
      if (edge.direction == 0) {
        if (edge.index >= static_cast<int>(ref.size()))
          fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
        curve.points = ref[edge.index];
      } else {
        for (const auto& row : ref) {
          if (edge.index >= static_cast<int>(row.size()))
            fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
          curve.points.push_back(row[edge.index]);
        }
      }
      // insert derives the number of points from the knots and indexes with it, so the two must
      // agree from the start.
      if (curve.points.size() + edge.order != curve.knots.size())
        fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
    }
    const double span = edge.upper - edge.lower;
    // Lower lands exactly on 0 and Upper exactly on 1, which the exact comparisons below rely on.
    // With Lower 3 and Upper 1, the knots 1, 2, 3 become 1, 0.5, 0, hence the reversal of knots
    // and points.
    for (double& t : curve.knots) t = (t - edge.lower) / span;
    if (edge.lower > edge.upper) {
      std::reverse(curve.knots.begin(), curve.knots.end());
      std::reverse(curve.points.begin(), curve.points.end());
    }
  }
  // Equal knots on [0, 1]: every value of either curve, as often as in the
  // curve where it occurs more often.
  std::vector<double> values;
  for (const Curve& curve : curves) {
    for (double t : curve.knots) {
      if (t > 0 && t < 1 && std::find(values.begin(), values.end(), t) == values.end())
        values.push_back(t);
    }
  }
  std::sort(values.begin(), values.end());
  for (double x : values) {
    // A value held once by one curve and twice by the other is wanted twice, so only the first
    // curve gets an insertion.
    const long want = std::max(count(curves[0].knots, x), count(curves[1].knots, x));
    for (int e = 0; e < 2; ++e) {
      for (long c = count(curves[e].knots, x); c < want; ++c) insert(curves[e], x, edges[e]->order);
    }
  }
  // Clamp both at 0 and 1, then drop what lies outside.
  for (int e = 0; e < 2; ++e) {
    Curve& curve = curves[e];
    const int order = edges[e]->order;
    for (double x : {0.0, 1.0}) {
      // Four equal knots make a cubic start or end in a control point, so the piece can be cut
      // there without changing its shape.
      for (long c = count(curve.knots, x); c < 4; ++c) insert(curve, x, order);
    }
    std::size_t below = 0;
    while (below < curve.knots.size() && curve.knots[below] < 0) ++below;
    curve.knots.erase(curve.knots.begin(), curve.knots.begin() + static_cast<long>(below));
    if (curve.with_points) {
      if (below > curve.points.size())
        fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
      // As many points go as knots. For knots 0 and 1, four times each, with the piece 0.25 to
      // 0.75, clamping gives 16 knots and 12 points; four of each go here, then four knots above
      // 1, and the resize leaves 8 knots and 4 points.
      curve.points.erase(curve.points.begin(), curve.points.begin() + static_cast<long>(below));
    }
    if (!curve.knots.empty() && curve.knots.back() > 1) {
      while (!curve.knots.empty() && curve.knots.back() > 1) curve.knots.pop_back();
      if (curve.with_points && curve.knots.size() >= static_cast<std::size_t>(order))
        curve.points.resize(curve.knots.size() - order);
    }
  }
  // Both rows of the net share one v knot vector, so any remaining difference is an error.
  if (curves[0].knots != curves[1].knots ||
      (net && curves[0].points.size() != curves[1].points.size()))
    fail(__LINE__, BasicManikinException::INVALID_BLENDING_SURFACE);
  v_knots_ = curves[0].knots;
  v_knots_valid_ = true;
  if (net) *net = {curves[0].points, curves[1].points};
}

void BlendingSurfDescr::getLimits(double& u_min, double& u_max, double& v_min,
                                  double& v_max) const {
  u_min = 0;
  u_max = 1;
  v_min = 0;
  v_max = 1;
}

const BSplineSurfaceIf::Knots& BlendingSurfDescr::getVKnots() const {
  // Needs no control points, so the reference surfaces are asked for knots only.
  if (!v_knots_valid_) computeNet(nullptr);
  return v_knots_;
}

BSplineSurfaceIf::PointNet BlendingSurfDescr::getCtrlPoints() const {
  PointNet net;
  computeNet(&net);
  return net;
}

Point3d BlendingSurfDescr::eval(double u, double v) const {
  // Must come before v_knots_ is used, since this call sets it.
  const PointNet net = getCtrlPoints();
  return BSplineSurfaceBase<Point3d>(net, {}, u_knots_, v_knots_, 2, 4).eval(u, v);
}

SurfDescr::Derivatives BlendingSurfDescr::evalDer(double u, double v) const {
  const PointNet net = getCtrlPoints();
  return BSplineSurfaceBase<Point3d>(net, {}, u_knots_, v_knots_, 2, 4).getFirstDerivatives(u, v);
}

DOFSet BlendingSurfDescr::getInfluencingDOFs() const {
  // A point of the patch blends both edges, so it moves with the degrees of freedom of either
  // surface.
  DOFSet result = first_.ref_surf->getInfluencingDOFs();
  DOFSet other = second_.ref_surf->getInfluencingDOFs();
  result.insert(other.begin(), other.end());
  return result;
}

void BlendingSurfDescr::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  // Writes back the element read at construction, not the current members.
  if (hasKeptElement()) {
    writeKeptElement(node, type);
  } else {
    reportNotImplemented("BlendingSurfDescr", "save", __FILE__, __LINE__);
  }
}

void BlendingSurfDescr::restore(const IModelNode&) {
  reportNotImplemented("BlendingSurfDescr", "restore", __FILE__, __LINE__);
}

}  // namespace NSModelFoundation
