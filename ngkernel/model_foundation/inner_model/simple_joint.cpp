/*
 * Turns a joint's angles into a rotation matrix, its derivative by one angle, and the world
 * directions of its turning axes. The methods walk the axes in the order given by axisOrder and
 * skip an axis whose index is -1, so a subclass that overrides the order changes all of these
 * results together. Construction and restore let the base set up the degrees of freedom first,
 * because the axis indices are checked against their number. calcRotation leaves its single-axis
 * matrices in the joint, and getTransformationAxes reuses them.
 */
#include "ngkernel/model_foundation/inner_model/simple_joint.h"

#include <algorithm>
#include <typeinfo>

#include "ngkernel/common_code/posture_prediction/restrictions/perm_codes.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

using NSCommonCode::NSPosturePrediction::PermCodeToVector;
using NSCommonCode::NSPosturePrediction::VectorToPermCode;

namespace {

const RegisterStorable kRegisterSimpleJoint("SimpleJoint", &SimpleJoint::create,
                                            typeid(SimpleJoint));

// Left to right, this is the order of the factors in the matrix product, so x turns a successor's
// vector first and z last.
constexpr int kZYX[3] = {2, 1, 0};
const char* const kAxisAttributes[3] = {"X", "Y", "Z"};

Matrix4d derivativeRotation(int axis, double angle) {
  switch (axis) {
    case 0:
      return Matrix4d::derRotX(angle);
    case 1:
      return Matrix4d::derRotY(angle);
    default:
      return Matrix4d::derRotZ(angle);
  }
}

}  // namespace

SimpleJoint::SimpleJoint(const IModelNode& node, const std::string& /*prefix*/)
    : Joint(node.getBaseClassNode("Joint"), "") {
  readAxes(node);
  setFrames(node.getStringAttribute("InTangent"), node.getStringAttribute("InNormal"),
            node.getStringAttribute("OutTangent"), node.getStringAttribute("OutNormal"));
}

SimpleJoint::SimpleJoint(SimpleBodyPart& holder, const std::string& name,
                         const std::vector<DOFDefinition>& dofs, int x, int y, int z,
                         const std::string& in_tangent, const std::string& in_normal,
                         const std::string& out_tangent, const std::string& out_normal)
    : Joint(holder, name, dofs), axis_{x, y, z} {
  checkAxes(axis_);
  setFrames(in_tangent, in_normal, out_tangent, out_normal);
}

SimpleJoint* SimpleJoint::clone() const { return new SimpleJoint(*this); }

Storable* SimpleJoint::create(const IModelNode& node, const std::string& prefix) {
  return new SimpleJoint(node, prefix);
}

// Needs the degrees of freedom already loaded, since the indices are checked against them and the
// conversion changes their values.
void SimpleJoint::readAxes(const IModelNode& node) {
  // Read and checked before any is taken: a restore that fails on them
  // leaves the joint with the axes it had (an index beyond its degrees of
  // freedom would be read on the next rotation).
  int axes[3];
  for (int k = 0; k < 3; ++k) axes[k] = node.getIntAttribute(kAxisAttributes[k]);
  checkAxes(axes);
  std::copy(axes, axes + 3, axis_);
  if (!node.attributeExists("Rad")) {
    for (int k = 0; k < 3; ++k) {
      // The check has ruled out two axes sharing an index, so no angle is converted twice.
      if (axis_[k] != -1) convertToRadians(axis_[k]);
    }
  }
}

// Only -1 may repeat. With X=0, Y=0, Z=-1 the first pass finds axes[0] equal to axes[1] and throws
// with "X=0".
void SimpleJoint::checkAxes(const int (&axes)[3]) const {
  for (int k = 0; k < 3; ++k) {
    const bool valid =
        axes[k] == -1 || (axes[k] >= 0 && axes[k] < getNumDOFs() && axes[k] != axes[(k + 1) % 3] &&
                          axes[k] != axes[(k + 2) % 3]);
    if (!valid) {
      throw InnerModelException(moduleName(), __LINE__, InnerModelException::INVALID_AXIS,
                                std::string(kAxisAttributes[k]) + "=" + std::to_string(axes[k]));
    }
  }
}

void SimpleJoint::setFrames(const std::string& in_tangent, const std::string& in_normal,
                            const std::string& out_tangent, const std::string& out_normal) {
  const Vector3d ti = PermCodeToVector(in_tangent), ni = PermCodeToVector(in_normal);
  const Vector3d to = PermCodeToVector(out_tangent), no = PermCodeToVector(out_normal);
  // The vectors go in as columns and the transpose makes them rows, which for perpendicular unit
  // vectors is also the inverse. The exit matrix keeps its columns.
  in_ = Matrix3d(ti, ni, ti ^ ni);
  in_.transpose();
  out_ = Matrix3d(to, no, to ^ no);
}

void SimpleJoint::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("SimpleJoint", type);
  Joint::save(own, OModelNode::BaseClass, true);
  // readAxes tests only that this attribute is present, not its value; without it the saved
  // radians would be converted again on loading.
  own.setAttribute("Rad", 1);
  for (int k = 0; k < 3; ++k) own.setAttribute(kAxisAttributes[k], axis_[k]);
  // Entry codes come from rows and exit codes from columns, matching setFrames. The third vector
  // is not stored because the cross product rebuilds it.
  own.setAttribute("InTangent", VectorToPermCode(in_.getRow(0)));
  own.setAttribute("InNormal", VectorToPermCode(in_.getRow(1)));
  own.setAttribute("OutTangent", VectorToPermCode(out_.getCol(0)));
  own.setAttribute("OutNormal", VectorToPermCode(out_.getCol(1)));
}

void SimpleJoint::restore(const IModelNode& node) {
  Joint::restore(node.getBaseClassNode("Joint"));
  readAxes(node);
  setFrames(node.getStringAttribute("InTangent"), node.getStringAttribute("InNormal"),
            node.getStringAttribute("OutTangent"), node.getStringAttribute("OutNormal"));
  // The restored angles and frames turn the successor anew.
  invalidateRotation();
  if (getSuccessorPtr()) getSuccessorPtr()->invalidateTrafo();
}

const int* SimpleJoint::axisOrder() const { return kZYX; }

Matrix3d SimpleJoint::axisRotation(int axis) const {
  const double angle = getCurrentValue(axis_[axis]);
  switch (axis) {
    case 0:
      return Matrix3d::rotX(angle);
    case 1:
      return Matrix3d::rotY(angle);
    default:
      return Matrix3d::rotZ(angle);
  }
}

void SimpleJoint::calcRotation() const {
  Matrix3d r = in_;
  for (int i = 0; i < 3; ++i) {
    const int axis = axisOrder()[i];
    if (axis_[axis] == -1) continue;
    axis_rotations_[axis] = axisRotation(axis);
    r *= axis_rotations_[axis];
  }
  setRotation(r * out_);
}

// Each angle enters exactly one factor, so the derivative is the same product with that factor
// replaced by its own derivative. For a degree of freedom that no axis uses, nothing is replaced
// and the plain rotation comes back.
Matrix4d SimpleJoint::getRotationDerivative(const DegreeOfFreedom& dof) const {
  Matrix4d m(in_);
  for (int i = 0; i < 3; ++i) {
    const int axis = axisOrder()[i];
    if (axis_[axis] == -1) continue;
    if (getDOF(axis_[axis]) == dof) {
      m *= derivativeRotation(axis, getCurrentValue(axis_[axis]));
    } else {
      m *= Matrix4d(axisRotation(axis));
    }
  }
  return m * Matrix4d(out_);
}

CoordSys SimpleJoint::getRotationCoordSys() const {
  // Takes the orientation from the holder but the origin from the joint's own position, then
  // applies the entry permutation; no joint angle enters here.
  CoordSys frame = holderFrame();
  frame.setOrigin(getWorldCoordinates());
  return CoordSys(frame * in_);
}

Vector3d SimpleJoint::getTransformationAxis(int index) const {
  // Without this test, -1 would match the first axis the joint lacks and return a direction for
  // it.
  if (index != -1) {
    Matrix3x4 m = getRotationCoordSys();
    for (int i = 0; i < 3; ++i) {
      const int axis = axisOrder()[i];
      // The column is read before the axis's own rotation, which would leave it unchanged anyway.
      // For y in z, y, x order, the frame has been turned by z only.
      if (index == axis_[axis]) return m.getCol(axis);
      if (axis_[axis] != -1) m *= axisRotation(axis);
    }
  }
  throw InnerModelException(moduleName(), __LINE__, InnerModelException::INVALID_AXIS, "");
}

void SimpleJoint::getTransformationAxes(Vector3d axes[3]) const {
  getRotation();  // the rotations of the axes for the current angles
  const int* order = axisOrder();
  // Finds the last axis present, since no later axis needs its rotation. With z and y but no x,
  // last is 1 and only the z rotation is multiplied in; with no axes it is -1 and nothing is
  // written.
  int last = 2;
  while (last >= 0 && axis_[order[last]] == -1) --last;
  Matrix3x4 m = getRotationCoordSys();
  for (int i = 0; i <= last; ++i) {
    const int axis = order[i];
    if (axis_[axis] == -1) continue;
    axes[axis] = m.getCol(axis);
    if (i < last) m *= axis_rotations_[axis];
  }
}

}  // namespace NSModelFoundation
