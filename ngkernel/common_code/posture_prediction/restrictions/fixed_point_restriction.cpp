/*
 * Measures how far a bound body point lies from a fixed target and offers that gap as values,
 * squared error and derivatives. The gap starts from boundPoint, which throws while no body point
 * is bound, so binding has to come before these calls. The target is a constant, so the
 * derivatives of the gap are simply those of the body point. The dense variants pass their rows
 * through the scratch vector dense_, which belongs to the object and is overwritten by each of
 * them. Replacing the target, by restore or updateSpacePoint, ends with a modification notice.
 */
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

namespace {
const char* const kSource = "FixedPointRestriction";
const char* const kToleranceKey = "bw:FixedPointRestriction.Tolerance";
const char* const kScaleKey = "bw:FixedPointRestriction.Scale";
// The node constructor and restore both look up the base part under this name, so reading stored
// elements depends on its exact text.
const char* const kBasePart = "BodyObjectDepRestriction-BodyPoint-";

// Exists for what its constructor does during static initialization: it hands over the class name,
// the factory and the type.
const NSModelFoundation::RegisterStorable kRegister(FixedPointRestriction::getClassName(),
                                                    &FixedPointRestriction::create,
                                                    typeid(FixedPointRestriction));

Point3d ReadPoint(const IModelNode& node) {
  return Point3d(node.getDoubleAttribute("X"), node.getDoubleAttribute("Y"),
                 node.getDoubleAttribute("Z"));
}

// Three-way comparison of two coordinates that orders NaN after every
// number, so that sorted sets stay ordered whatever a file holds.
int CompareCoordinate(double a, double b) {
  // NaN is the only value unequal to itself. NaN against 5 gives 1 - 0 = 1, so NaN sorts last; two
  // NaNs give 0 and tie.
  const bool a_nan = a != a;
  const bool b_nan = b != b;
  if (a_nan || b_nan) return static_cast<int>(a_nan) - static_cast<int>(b_nan);
  return a < b ? -1 : (b < a ? 1 : 0);
}

// An absent attribute means false, which matches save: it writes the attribute only for a set
// flag.
bool ReadFlag(const IModelNode& node) {
  return node.attributeExists("toBeUpdated") && node.getIntAttribute("toBeUpdated") != 0;
}
}  // namespace

FixedPointRestriction::FixedPointRestriction(const std::string& body_object_name,
                                             const Point3d& fixed_point)
    : BodyObjectDepRestriction(body_object_name, kToleranceKey, kScaleKey),
      fixed_point_(fixed_point) {}

FixedPointRestriction::FixedPointRestriction(const IModelNode& node, const std::string&)
    : BodyObjectDepRestriction(node.getBaseClassNode(kBasePart), kToleranceKey, kScaleKey),
      fixed_point_(ReadPoint(node)),
      to_be_updated_(ReadFlag(node)) {}

FixedPointRestriction::FixedPointRestriction(const FixedPointRestriction& other) = default;

FixedPointRestriction::~FixedPointRestriction() = default;

// The caller receives a plain new object and has to take ownership of it.
NSModelFoundation::Storable* FixedPointRestriction::create(const IModelNode& node,
                                                           const std::string& name) {
  return new FixedPointRestriction(node, name);
}

void FixedPointRestriction::save(OModelNode& node, OModelNode::SaveType type,
                                 bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  BodyObjectDepRestriction::save(own, OModelNode::BaseClass, qualified);
  own.setAttribute("X", fixed_point_.x());
  own.setAttribute("Y", fixed_point_.y());
  own.setAttribute("Z", fixed_point_.z());
  if (to_be_updated_) own.setAttribute("toBeUpdated", 1);
}

void FixedPointRestriction::restore(const IModelNode& node) {
  // Everything is read before anything changes.
  const IModelNode base = node.getBaseClassNode(kBasePart);
  const Point3d point = ReadPoint(node);
  const bool flag = ReadFlag(node);
  BodyObjectDepRestriction::restore(base);
  fixed_point_ = point;
  to_be_updated_ = flag;
  // Sent last, so that whoever reacts to it already sees the new point and the new flag together.
  notifyModified();
}

// Callers pass their own __LINE__, so the exception names the place that needed the point and not
// this helper.
const BodyPoint& FixedPointRestriction::boundPoint(int line) const {
  const BodyPoint* point = getBodyObject();
  if (!point) throw PosturePredictionException(kSource, line, 1, getBodyObjectName());
  return *point;
}

// The sign is bound minus fixed: a bound point (1, 2, 3) and a fixed point (1, 0, 5) give (0, 2,
// -2).
void FixedPointRestriction::difference(double (&out)[3]) const {
  const Point3d p = boundPoint(__LINE__).getWorldCoordinates();
  out[0] = p.x() - fixed_point_.x();
  out[1] = p.y() - fixed_point_.y();
  out[2] = p.z() - fixed_point_.z();
}

ValueVector FixedPointRestriction::getValues() const {
  double d[3];
  difference(d);
  return {d[0], d[1], d[2]};
}

// The gap (0, 2, -2) gives 0 + 4 + 4 = 8.
double FixedPointRestriction::getSqrError() const {
  double d[3];
  difference(d);
  double sum = 0.0;
  for (double v : d) sum += v * v;
  return sum;
}

DerivativeMap FixedPointRestriction::getDerivatives(const DOFSet& dofs) const {
  const NSModelFoundation::DOFPointMap point_derivatives =
      boundPoint(__LINE__).getDerivatives(dofs);
  DerivativeMap result;
  for (const auto& entry : point_derivatives) {
    // Entries arrive in the source map's order, so the end hint spares a search when both maps
    // sort alike; a poor hint would cost time but not change the result.
    result.emplace_hint(result.end(), entry.first,
                        DerivativeVector{entry.second.x(), entry.second.y(), entry.second.z()});
  }
  return result;
}

// Column i of the output starts at out + ld * i and takes x, y, z in its first three rows, so ld
// must be at least 3: with ld = 5, column 2 fills out[10] to out[12]. Values are added to what is
// there, so the caller prepares the block. Since dense_ is shared, two threads must not run this
// on the same object at once.
void FixedPointRestriction::addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs,
                                                const DOFSet& set, double divisor, double* out,
                                                std::size_t ld) const {
  const BodyPoint& point = boundPoint(__LINE__);
  dense_.resize(dofs.size());
  point.getDenseDerivatives(dofs, set, dense_.data());
  if (divisor == 1.0) {
    // x / 1 is x: the same sums without the divisions.
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      double* column = out + ld * i;
      column[0] += dense_[i].x();
      column[1] += dense_[i].y();
      column[2] += dense_[i].z();
    }
    return;
  }
  for (std::size_t i = 0; i < dofs.size(); ++i) {
    double* column = out + ld * i;
    column[0] += dense_[i].x() / divisor;
    column[1] += dense_[i].y() / divisor;
    column[2] += dense_[i].z() / divisor;
  }
}

// The chain rule on the sum of squares gives 2 * gap * derivative per axis. With the gap (0, 2,
// -2) and a point derivative (1, 0.5, 0) the entry is 0 + 2 + 0 = 2. Unlike addDenseDerivatives,
// this overwrites out.
bool FixedPointRestriction::getDenseSqrErrorDer(const std::vector<DegreeOfFreedom>& dofs,
                                                const DOFSet& set, double* out) const {
  // The point has a derivative for every degree of freedom asked for (zero
  // where it does not move): getSqrErrorDer's entries, term for term.
  const BodyPoint& point = boundPoint(__LINE__);
  dense_.resize(dofs.size());
  point.getDenseDerivatives(dofs, set, dense_.data());
  double values[3];
  difference(values);
  for (std::size_t i = 0; i < dofs.size(); ++i) {
    double sum = 0.0;
    sum += values[0] * 2.0 * dense_[i].x();
    sum += values[1] * 2.0 * dense_[i].y();
    sum += values[2] * 2.0 * dense_[i].z();
    out[i] = sum;
  }
  return true;
}

BoundVector FixedPointRestriction::getBounds() const { return BoundVector(3, {0.0, 0.0}); }

FixedPointRestriction* FixedPointRestriction::clone() const {
  return new FixedPointRestriction(*this);
}

// Orders by name, then by the first coordinate that differs: for equal names (1, 2, 3) comes
// before (1, 5, 0), as x ties and 2 < 5.
bool FixedPointRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const FixedPointRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  const int by_name = compare(*o);
  if (by_name != 0) return by_name < 0;
  const double mine[3] = {fixed_point_.x(), fixed_point_.y(), fixed_point_.z()};
  const double theirs[3] = {o->fixed_point_.x(), o->fixed_point_.y(), o->fixed_point_.z()};
  for (int axis = 0; axis < 3; ++axis) {
    const int c = CompareCoordinate(mine[axis], theirs[axis]);
    if (c != 0) return c < 0;
  }
  // Restrictions with equal names and points are still told apart by serial, so a sorted set can
  // hold both.
  return lessBySerial(other);
}

// Stores the point before notifying, so a listener that evaluates the restriction works with the
// new target.
void FixedPointRestriction::updateSpacePoint(const Point3d& point) {
  fixed_point_ = point;
  notifyModified();
}

std::pair<Point3d, Point3d> FixedPointRestriction::getPointAndTarget() const {
  const Point3d p = boundPoint(__LINE__).getWorldCoordinates();
  // Position minus gap leads back to the fixed point, up to rounding. Going through getValues
  // keeps the pair in step with what the restriction reports.
  const ValueVector v = getValues();
  return {p, Point3d(p.x() - v[0], p.y() - v[1], p.z() - v[2])};
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
