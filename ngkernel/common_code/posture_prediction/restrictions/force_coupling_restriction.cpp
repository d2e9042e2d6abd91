/*
 * Builds a force as the sum of two tangential parts and a normal part, each a magnitude times a
 * direction, and differentiates that sum. The method directions picks the three directions, and
 * calcVariableForce weights them with the live variables in force_ or, once storeForceValues has
 * emptied those, with the numbers in stored_. calcForceDerivative repeats the choice of directions
 * analytically, so the two have to be changed together. The embedded target_ keeps the names and
 * bindings of body point and geometry. updateManRef has to run before updateGeomRef, which
 * collects the surface parameters only when the body point is bound.
 */
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"

#include <cmath>
#include <iostream>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

namespace {
const char* const kSource = "ForceCouplingRestriction";

const NSModelFoundation::RegisterStorable kRegister(ForceCouplingRestriction::getClassName(),
                                                    &ForceCouplingRestriction::create,
                                                    typeid(ForceCouplingRestriction));

// A zero vector comes back unchanged, which avoids a division by zero; (0, 3, 4) becomes (0, 0.6,
// 0.8).
Vector3d Normalized(Vector3d v) {
  if (v.sqrlen() > 0.0) v /= v.length();
  return v;
}
// The threshold is absolute, so the axis tests in tangentDirections make sense for normals of
// about unit length.
bool Small(double x) { return std::fabs(x) < 0.001; }
// An empty reference counts as 0, so force sums need no test of their own for unset variables.
double ValueOf(const std::optional<DegreeOfFreedom>& dof) {
  return dof ? dof->getCurrentValue() : 0.0;
}
// An empty reference matches no degree of freedom, so a derivative for an unset variable falls
// through to the later cases.
bool Is(const std::optional<DegreeOfFreedom>& dof, const DegreeOfFreedom& q) {
  return dof && *dof == q;
}
}  // namespace

// ---- ForceCouplingDefinition ----

ForceCouplingDefinition::ForceCouplingDefinition(const Vector3d& direction, double value)
    : const_direction_(direction), const_value_(value) {}

// Type 0 is rejected here and in the next two constructors: a constant force is built from a
// direction and a value instead.
ForceCouplingDefinition::ForceCouplingDefinition(int type) : type_(type), direction_type_(1) {
  if (type != 1 && type != 2)
    throw PosturePredictionException("ForceCouplingDefinition", __LINE__, 65, "");
}

ForceCouplingDefinition::ForceCouplingDefinition(int type, bool invert)
    : type_(type), invert_(invert), direction_type_(2) {
  if (type != 1 && type != 2)
    throw PosturePredictionException("ForceCouplingDefinition", __LINE__, 65, "");
}

ForceCouplingDefinition::ForceCouplingDefinition(int type, const Vector3d& direction)
    : type_(type), var_direction_(direction), direction_type_(3) {
  if (type != 1 && type != 2)
    throw PosturePredictionException("ForceCouplingDefinition", __LINE__, 65, "");
}

std::string ForceCouplingDefinition::getForceCouplingTypeName() const {
  switch (type_) {
    case 0:
      return "constant force";
    case 1:
      return "variable normal-force";
    case 2:
      return "variable adhesion-force";
    default:
      return "[unknown force type]";
  }
}

// ---- construction and persistence ----

ForceCouplingRestriction::ForceCouplingRestriction(const std::string& body_point,
                                                   const std::string& geom_object,
                                                   const ForceCouplingDefinition& definition)
    : Restriction("", ""),
      target_(std::make_unique<TargetRestriction>(body_point, geom_object, false)),
      has_geometry_(!geom_object.empty()),
      definition_(definition) {
  // Without geometry the target has nothing to hold the point on, so it is switched off and the
  // geometry side counts as consistent at once. The body point still has to be bound by
  // updateManRef.
  if (!has_geometry_) target_->setActive(false);
  setGeomConsistent(!has_geometry_);
  setManConsistent(false);
}

// The target with empty names is a placeholder that restore replaces; it keeps target_ non-null,
// which the accessors rely on.
ForceCouplingRestriction::ForceCouplingRestriction(const IModelNode& node, const std::string&)
    : Restriction("", ""), target_(std::make_unique<TargetRestriction>("", "", false)) {
  setManConsistent(false);
  restore(node);
}

ForceCouplingRestriction::~ForceCouplingRestriction() = default;

NSModelFoundation::Storable* ForceCouplingRestriction::create(const IModelNode& node,
                                                              const std::string& name) {
  return new ForceCouplingRestriction(node, name);
}

void ForceCouplingRestriction::save(OModelNode& node, OModelNode::SaveType type,
                                    bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  // Left out when there is no geometry; restore takes the missing attribute as exactly that.
  if (has_geometry_ && !target_->getGeomObjName().empty())
    own.setAttribute("GeomObject", target_->getGeomObjName());
  own.setAttribute("BodyObjectName", target_->getBodyObjectName());
  own.setAttribute("Tangential", target_->getTangentialRestriction() ? 1 : 0);
  own.setAttribute("ForceCouplingType", definition_.type_);
  // Only the attributes of the chosen kind of force are written. restore asks for them under the
  // same conditions, so a change to one branch needs the same change there.
  if (definition_.type_ == 0) {
    own.setAttribute("Const-Force-U", definition_.const_direction_.x());
    own.setAttribute("Const-Force-V", definition_.const_direction_.y());
    own.setAttribute("Const-Force-W", definition_.const_direction_.z());
    own.setAttribute("Const-Force-Value", definition_.const_value_);
  } else {
    own.setAttribute("Var-Force-Direction-Type", definition_.direction_type_);
    if (definition_.direction_type_ == 2)
      own.setAttribute("Invert-Direction", definition_.invert_ ? 1 : 0);
    if (definition_.direction_type_ == 3) {
      own.setAttribute("Var-Force-U", definition_.var_direction_.x());
      own.setAttribute("Var-Force-V", definition_.var_direction_.y());
      own.setAttribute("Var-Force-W", definition_.var_direction_.z());
    }
  }
  Restriction::save(own, OModelNode::BaseClass, qualified);
}

void ForceCouplingRestriction::restore(const IModelNode& node) {
  // The definition is read and checked before anything changes.
  ForceCouplingDefinition definition;
  definition.type_ = node.getIntAttribute("ForceCouplingType");
  if (definition.type_ < 0 || definition.type_ > 2)
    throw PosturePredictionException(kSource, __LINE__, 2, "");
  if (definition.type_ == 0) {
    definition.const_direction_ =
        Vector3d(node.getDoubleAttribute("Const-Force-U"), node.getDoubleAttribute("Const-Force-V"),
                 node.getDoubleAttribute("Const-Force-W"));
    definition.const_value_ = node.getDoubleAttribute("Const-Force-Value");
  } else {
    definition.direction_type_ = node.getIntAttribute("Var-Force-Direction-Type");
    if (definition.direction_type_ < 1 || definition.direction_type_ > 3)
      throw PosturePredictionException(kSource, __LINE__, 2, "");
    if (definition.direction_type_ == 2)
      definition.invert_ = node.getIntAttribute("Invert-Direction") != 0;
    if (definition.direction_type_ == 3) {
      definition.var_direction_ =
          Vector3d(node.getDoubleAttribute("Var-Force-U"), node.getDoubleAttribute("Var-Force-V"),
                   node.getDoubleAttribute("Var-Force-W"));
    }
  }
  // Up to the base class restore below, values go into locals only, so the exceptions thrown above
  // leave the object as it was.
  const std::string body_point = node.getStringAttribute("BodyObjectName");
  const std::string geom =
      node.attributeExists("GeomObject") ? node.getStringAttribute("GeomObject") : "";
  const bool tangential = node.getIntAttribute("Tangential") != 0;
  Restriction::restore(node.getBaseClassNode("Restriction"));
  // The old target is destroyed here, so pointers obtained earlier from getSubRestrictions become
  // invalid.
  target_ = std::make_unique<TargetRestriction>(body_point, geom, false);
  has_geometry_ = !geom.empty();
  target_->setTangentialRestriction(tangential);
  // Asked after the base part has been restored, so the new target follows the current activity;
  // without geometry it stays off.
  target_->setActive(isActive() && has_geometry_);
  definition_ = definition;
  // These parameters came from the old target and are collected again by updateGeomRef.
  geometry_[0].reset();
  geometry_[1].reset();
  setManConsistent(false);
  setGeomConsistent(!has_geometry_);
}

// ---- restriction contract ----

DOFSet ForceCouplingRestriction::getInfluencingDOFs() const {
  // Empty references are skipped, so after storeForceValues the force variables no longer count as
  // influencing.
  DOFSet dofs;
  for (const auto& dof : force_) {
    if (dof) dofs.insert(*dof);
  }
  for (const auto& dof : geometry_) {
    if (dof) dofs.insert(*dof);
  }
  return dofs;
}

ForceCouplingRestriction* ForceCouplingRestriction::clone() const {
  std::cout << "Method ForceCouplingRestriction::clone not yet implemented in file "
               "ForceCouplingRestriction, line "
            << __LINE__ << std::endl;
  return nullptr;
}

// Sorts by body point name first. For equal names two couplings with geometry are ordered by their
// targets, one with geometry comes before one without, and two without fall back to the serial.
bool ForceCouplingRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const ForceCouplingRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  if (getBodyPointName() != o->getBodyPointName())
    return getBodyPointName() < o->getBodyPointName();
  if (has_geometry_ && o->has_geometry_) return target_->lessThan(*o->target_);
  if (has_geometry_ != o->has_geometry_) return has_geometry_;
  return lessBySerial(other);
}

// The pointer stays owned by this object; the caller must not delete it or keep it across restore.
std::list<Restriction*> ForceCouplingRestriction::getSubRestrictions() {
  if (!has_geometry_) return {};
  return {target_.get()};
}

// The target is updated even without geometry, because it holds the body point's name and binding.
void ForceCouplingRestriction::updateManRef(NSModelFoundation::BasicManikin* manikin) {
  Restriction::updateManRef(manikin);
  target_->updateManRef(manikin);
  setManConsistent(target_->getBodyObject() != nullptr);
}

void ForceCouplingRestriction::updateGeomRef() {
  if (!has_geometry_) return;
  target_->updateGeomRef();
  setGeomConsistent(target_->getGeomObject() != nullptr);
  geometry_[0].reset();
  geometry_[1].reset();
  // Both ends must be bound before the parameters are collected. If the body point is missing,
  // geometry_ stays empty and calcForceDerivative finds no surface parameter to match.
  if (!target_->getGeomObject() || !target_->getBodyObject()) return;
  int found = 0;
  // Keeps the first two geometry variables in iteration order. calcForceDerivative takes slot j as
  // surface parameter j, so this order matters.
  for (const DegreeOfFreedom& dof : target_->getInfluencingDOFs()) {
    if (found < 2 && dof.getType() == DegreeOfFreedom::kGeometry) geometry_[found++] = dof;
  }
}

bool ForceCouplingRestriction::isFulfilled() const {
  return Restriction::isFulfilled() && (!has_geometry_ || target_->isFulfilled());
}

// Without geometry the target is left inactive, whatever the coupling itself is set to.
void ForceCouplingRestriction::setActive(bool active) {
  if (has_geometry_) target_->setActive(active);
  Restriction::setActive(active);
}

// An unbound coupling yields a default point, which looks like any other position; getBodyPoint
// tells the two cases apart.
Point3d ForceCouplingRestriction::getBodyPointPosition() const {
  const NSModelFoundation::BodyPoint* point = target_->getBodyObject();
  return point ? point->getWorldCoordinates() : Point3d();
}

bool ForceCouplingRestriction::getTangentialRestriction() const {
  return has_geometry_ && target_->getTangentialRestriction();
}

// Has no effect without geometry, in line with the getter, which then reports false.
void ForceCouplingRestriction::setTangentialRestriction(bool tangential) {
  if (has_geometry_) target_->setTangentialRestriction(tangential);
}

// ---- forces ----

void ForceCouplingRestriction::setForceDOFs(const DegreeOfFreedom& normal) {
  // stored_ is not touched: non-zero stored tangential values still enter calcVariableForce until
  // resetForceValues clears them.
  force_[0].reset();
  force_[1].reset();
  force_[2] = normal;
}

void ForceCouplingRestriction::setForceDOFs(const DegreeOfFreedom& first,
                                            const DegreeOfFreedom& second,
                                            const DegreeOfFreedom& normal) {
  force_[0] = first;
  force_[1] = second;
  force_[2] = normal;
}

// Freezes the force: variables at 10, unset and 50 leave (10, 0, 50) in stored_. Since the
// references are emptied, a second call without new ones stores zeros.
void ForceCouplingRestriction::storeForceValues() {
  for (int i = 0; i < 3; ++i) {
    stored_[static_cast<std::size_t>(i)] = ValueOf(force_[i]);
    force_[i].reset();
  }
}

// Near an axis t1 is set to an exact axis, so small noise in n cannot turn it. Along x and y this
// agrees with the general formula (-ny, nx, 0); along z that formula would shrink to almost
// nothing, so the x axis is used. For n = (0.6, 0, 0.8) the last branch gives t1 = (0, 1, 0) and
// t2 = (-0.8, 0, 0.6).
void ForceCouplingRestriction::tangentDirections(const Vector3d& n, Vector3d& t1, Vector3d& t2) {
  if (Small(n.x()) && Small(n.y())) {
    t1 = Vector3d(1, 0, 0);
  } else if (Small(n.x()) && Small(n.z())) {
    t1 = n.y() > 0 ? Vector3d(-1, 0, 0) : Vector3d(1, 0, 0);
  } else if (Small(n.y()) && Small(n.z())) {
    t1 = n.x() > 0 ? Vector3d(0, 1, 0) : Vector3d(0, -1, 0);
  } else {
    t1 = Normalized(Vector3d(-n.y(), n.x(), 0));
  }
  // A zero n lands in the first branch and gives a zero t2, as Normalized leaves the empty cross
  // product alone.
  t2 = Normalized(n ^ t1);
}

// Null when no geometry is bound or the bound object has no parameters; callers test it before
// asking for surfaceParams.
const ParametrizedGeometryObject* ForceCouplingRestriction::surface() const {
  return dynamic_cast<const ParametrizedGeometryObject*>(target_->getGeomObject());
}

// Needs a non-null surface(). The check keeps out curves and targets that do not carry exactly two
// variables.
std::vector<double> ForceCouplingRestriction::surfaceParams() const {
  const ParametrizedGeometryObject* s = surface();
  if (s->getParamDimension() != 2 || target_->getNumDOFs() != 2)
    throw PosturePredictionException(kSource, __LINE__, 2, "");
  return {target_->getCurrentValue(0), target_->getCurrentValue(1)};
}

void ForceCouplingRestriction::directions(Vector3d& t1, Vector3d& t2, Vector3d& n) const {
  // Starting from zero vectors means that a direction no case fills in adds nothing to the force.
  t1 = t2 = n = Vector3d();
  switch (definition_.direction_type_) {
    case 1:
      t1 = Vector3d(1, 0, 0);
      t2 = Vector3d(0, 1, 0);
      n = Vector3d(0, 0, 1);
      break;
    case 2:
      // Planes are tested first: their tangents come from the normal through tangentDirections,
      // not from parameter derivatives.
      if (const auto* plane = dynamic_cast<const Plane*>(target_->getGeomObject())) {
        n = plane->getNormal();
        tangentDirections(n, t1, t2);
      } else if (const ParametrizedGeometryObject* s = surface()) {
        const std::vector<double> x = surfaceParams();
        // The tangents follow the two parameter lines and need not be perpendicular to each other.
        // The normal's side depends on the parameter order: exchanging the parameters flips it.
        t1 = Normalized(s->evalDerAt(x, 0));
        t2 = Normalized(s->evalDerAt(x, 1));
        n = Normalized(t1 ^ t2);
      }
      break;
    case 3:
      // Used at its given length, so a direction (0, 0, 2) with a normal value of 10 gives a force
      // of 20.
      n = definition_.var_direction_;
      if ((force_[0] && force_[1]) || stored_[0] != 0.0 || stored_[1] != 0.0)
        tangentDirections(n, t1, t2);
      break;
    default:
      break;
  }
}

Vector3d ForceCouplingRestriction::calcVariableForce() const {
  if (definition_.direction_type_ == 0) return Vector3d();
  Vector3d t1, t2, n;
  directions(t1, t2, n);
  Vector3d f;
  // Live variables take precedence over stored values, and the tangential pair counts only when
  // both references are set.
  if (force_[0] && force_[1]) {
    f += ValueOf(force_[0]) * t1 + ValueOf(force_[1]) * t2;
  } else if (stored_[0] != 0.0 || stored_[1] != 0.0) {
    f += stored_[0] * t1 + stored_[1] * t2;
  }
  if (force_[2] || stored_[2] != 0.0) {
    // For a normal (0, 0, 1) and a value of 50 the inverted force is (0, 0, -50). The tangential
    // part, already added, keeps its sign.
    if (definition_.invert_) n = -n;
    f += (force_[2] ? ValueOf(force_[2]) : stored_[2]) * n;
  }
  return f;
}

// The direction is not normalised: (0, 0, -2) with value 10 gives (0, 0, -20).
Vector3d ForceCouplingRestriction::getConstantForce() const {
  return definition_.const_value_ * definition_.const_direction_;
}

Vector3d ForceCouplingRestriction::getForce() const {
  if (definition_.type_ == 0) return getConstantForce();
  if (definition_.type_ == 1 || definition_.type_ == 2) return calcVariableForce();
  return Vector3d();
}

// The force is linear in each force variable, so the derivative there is just that variable's
// direction. A surface parameter changes the directions while the magnitudes stay fixed. A degree
// of freedom that matches nothing gives zero.
Vector3d ForceCouplingRestriction::calcForceDerivative(const DegreeOfFreedom& q) const {
  // Used in the geometry case only; the constructors and restore leave invert_ false for the other
  // direction types.
  const double sign = definition_.invert_ ? -1.0 : 1.0;
  switch (definition_.direction_type_) {
    case 0:
      return Vector3d();
    case 1:
      if (Is(force_[0], q)) return Vector3d(1, 0, 0);
      if (Is(force_[1], q)) return Vector3d(0, 1, 0);
      if (Is(force_[2], q)) return Vector3d(0, 0, 1);
      return Vector3d();
    case 2: {
      if (const auto* plane = dynamic_cast<const Plane*>(target_->getGeomObject())) {
        Vector3d t1, t2;
        tangentDirections(plane->getNormal(), t1, t2);
        if (Is(force_[0], q)) return t1;
        if (Is(force_[1], q)) return t2;
        if (Is(force_[2], q)) return sign * plane->getNormal();
        // A plane's normal is the same everywhere, so moving the point over the plane does not
        // change the force.
        return Vector3d();
      }
      const ParametrizedGeometryObject* s = surface();
      if (!s) return Vector3d();
      const std::vector<double> x = surfaceParams();
      // The raw derivatives e, the unit tangents u and the unnormalised cross product h are all
      // kept, since the quotient rule below needs vectors before scaling.
      const Vector3d e[2] = {s->evalDerAt(x, 0), s->evalDerAt(x, 1)};
      const Vector3d u[2] = {Normalized(e[0]), Normalized(e[1])};
      const Vector3d h = u[0] ^ u[1];
      if (Is(force_[0], q)) return u[0];
      if (Is(force_[1], q)) return u[1];
      if (Is(force_[2], q)) return sign * Normalized(h);
      for (int j = 0; j < 2; ++j) {
        if (!Is(geometry_[j], q)) continue;
        Vector3d du[2];
        for (int i = 0; i < 2; ++i) {
          // Change of the i-th surface derivative along parameter j.
          const Vector3d si = s->evalDer2At(x, i, j);
          const double l = e[i].length();
          // Derivative of e / |e|: the change of e scaled by its length, less the part that only
          // stretches e. For e = (2, 0, 0) and si = (1, 1, 0) this is (0.5, 0.5, 0) - (0.5, 0, 0)
          // = (0, 0.5, 0).
          du[i] = si / l - e[i] * ((e[i] * si) / (l * l * l));
        }
        // Product rule for the cross product; the factor order must stay, as swapping the factors
        // changes the sign.
        const Vector3d dh = (du[0] ^ u[1]) + (u[0] ^ du[1]);
        const double hl = h.length();
        const Vector3d dn = dh / hl - h * ((h * dh) / (hl * hl * hl));
        // Unset variables enter as 0, so a coupling with only a normal variable keeps just the
        // last term.
        return ValueOf(force_[0]) * du[0] + ValueOf(force_[1]) * du[1] +
               (sign * ValueOf(force_[2])) * dn;
      }
      return Vector3d();
    }
    case 3: {
      // Returned without normalising, to match calcVariableForce, which multiplies the same vector
      // by the value.
      if (Is(force_[2], q)) return definition_.var_direction_;
      Vector3d t1, t2;
      tangentDirections(definition_.var_direction_, t1, t2);
      if (Is(force_[0], q)) return t1;
      if (Is(force_[1], q)) return t2;
      return Vector3d();
    }
    default:
      throw PosturePredictionException(kSource, __LINE__, 2, "");
  }
}

// Works through the variable itself: it is moved, the force is evaluated, and the old value is put
// back at the end. Limits 0 and 2 give a step of 2e-7 to each side.
Vector3d ForceCouplingRestriction::calcForceDerivativeNumerically(const DegreeOfFreedom& q) const {
  const double v = q.getCurrentValue();
  double lo = 0.0, hi = 0.0;
  q.getLimits(lo, hi);
  const double h = (hi - lo) * 1e-7;
  q.setCurrentValue(v + h);
  // Read back, because the value held may differ from the one requested; dividing by a - b then
  // uses the step really taken.
  const double a = q.getCurrentValue();
  const Vector3d f1 = calcVariableForce();
  q.setCurrentValue(v - h);
  const double b = q.getCurrentValue();
  const Vector3d f2 = calcVariableForce();
  q.setCurrentValue(v);
  // Equal limits leave no room to differ: no derivative.
  if (a == b) return Vector3d();
  return (f1 - f2) / (a - b);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
