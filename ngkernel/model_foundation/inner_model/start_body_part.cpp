/*
 * Gives the body-part tree its fixed root frame: the axes are set once from two axis codes, and
 * afterwards only the origin follows the three translation values. Value changes leave the frame
 * stale until getCoordSys() refreshes it on demand, and the derivative query goes through that
 * refresh first. Because the part is not scaled, the scaled frame is kept as a plain copy of the
 * unscaled one.
 */
#include "ngkernel/model_foundation/inner_model/start_body_part.h"

#include <typeinfo>

#include "ngkernel/common_code/posture_prediction/restrictions/perm_codes.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"

namespace NSModelFoundation {

using NSCommonCode::NSPosturePrediction::PermCodeToVector;
using NSCommonCode::NSPosturePrediction::VectorToPermCode;

namespace {
const RegisterStorable kRegisterStartBodyPart("StartBodyPart", &StartBodyPart::create,
                                              typeid(StartBodyPart));
}  // namespace

StartBodyPart::StartBodyPart(const IModelNode& node, const std::string& /*prefix*/)
    : SimpleBodyPart(node.getBaseClassNode("SimpleBodyPart"), "") {
  buildCoordSys(node.getStringAttribute("Tangent"), node.getStringAttribute("Normal"));
}

StartBodyPart::StartBodyPart(const std::string& name, const std::vector<DOFDefinition>& dofs,
                             const std::string& tangent, const std::string& normal)
    : SimpleBodyPart(name, dofs, nullptr) {
  buildCoordSys(tangent, normal);
}

StartBodyPart::StartBodyPart(const StartBodyPart& other) : SimpleBodyPart(other) {
  coordsys_ = other.coordsys_;
  coordsys_.setOrigin(translation());
  scaled_coordsys_ = coordsys_;
  coordsys_valid_ = true;
}

StartBodyPart* StartBodyPart::clone() const { return new StartBodyPart(*this); }

Storable* StartBodyPart::create(const IModelNode& node, const std::string& prefix) {
  return new StartBodyPart(node, prefix);
}

Point3d StartBodyPart::translation() const {
  return Point3d(getCurrentValue(0), getCurrentValue(1), getCurrentValue(2));
}

void StartBodyPart::buildCoordSys(const std::string& tangent, const std::string& normal) {
  // Degrees of freedom 0, 1 and 2 are the translation.
  if (getNumDOFs() < 3) {
    // Checked before translation() reads the values 0 to 2, which a part with fewer degrees of
    // freedom does not have.
    throw InnerModelException("StartBodyPart", __LINE__, InnerModelException::NOT_A_TRANSLATION,
                              getName());
  }
  const Vector3d t = PermCodeToVector(tangent), n = PermCodeToVector(normal);
  // The third axis is the cross product, which makes the frame right-handed for perpendicular
  // codes: "-y" and "+z" give (0, -1, 0) × (0, 0, 1) = (-1, 0, 0).
  coordsys_ = CoordSys(translation(), t, n, t ^ n);
  scaled_coordsys_ = coordsys_;
  coordsys_valid_ = true;
}

void StartBodyPart::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("StartBodyPart", type);
  SimpleBodyPart::save(own, OModelNode::BaseClass, true);
  // The codes are derived from the axes themselves, as the strings passed at construction are not
  // kept.
  own.setAttribute("Tangent", VectorToPermCode(coordsys_.getXAxis()));
  own.setAttribute("Normal", VectorToPermCode(coordsys_.getYAxis()));
}

void StartBodyPart::restore(const IModelNode& node) {
  SimpleBodyPart::restore(node.getBaseClassNode("SimpleBodyPart"));
  // Must follow the base restore, because the origin is built from the restored values.
  buildCoordSys(node.getStringAttribute("Tangent"), node.getStringAttribute("Normal"));
  derivatives_valid_ = false;
}

const CoordSys& StartBodyPart::getCoordSys() const {
  if (!coordsys_valid_) {
    // The axes do not depend on any value, so replacing the origin is enough.
    coordsys_.setOrigin(translation());
    scaled_coordsys_ = coordsys_;
    coordsys_valid_ = true;
  }
  return coordsys_;
}

const DOFMatrixMap& StartBodyPart::getCoordSysDerivatives(const DOFSet& dofs) const {
  getCoordSys();
  if (derivatives_valid_) {
    // The cache serves the request only if it holds every degree of freedom asked for; otherwise
    // the code below extends it. The returned map can therefore contain more entries than were
    // requested.
    bool holds = true;
    for (const DegreeOfFreedom& dof : dofs) holds = holds && derivatives_.count(dof) > 0;
    if (holds) return derivatives_;
  }
  // emplace leaves existing entries alone, so only new degrees of freedom start at zero.
  for (const DegreeOfFreedom& dof : dofs) derivatives_.emplace(dof, Matrix4d(Matrix3x4::null()));
  for (int k = 0; k < 3 && k < getNumDOFs(); ++k) {
    Matrix3x4 shift = Matrix3x4::null();
    // Column 3 holds the origin, and the comparisons become 1 or 0: k = 2 gives (0, 0, 1), the
    // shift that any point undergoes per unit of z translation.
    shift.setCol(3, Vector3d(k == 0, k == 1, k == 2));
    derivatives_[getDOF(k)] = Matrix4d(shift);
  }
  derivatives_valid_ = true;
  return derivatives_;
}

void StartBodyPart::setCurrentValue(int index, double value) {
  SimpleBodyPart::setCurrentValue(index, value);
  derivatives_valid_ = false;
}

}  // namespace NSModelFoundation
