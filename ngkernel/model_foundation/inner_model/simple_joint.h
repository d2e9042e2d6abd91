// The joint of the body model: up to three rotation angles about the axes of
// a joint frame that fixed entry and exit permutations turn into place.
//
//   R = In · Rz(z) · Ry(y) · Rx(x) · Out
//
// In has the rows t_in, n_in, t_in × n_in and Out the columns t_out, n_out,
// t_out × n_out, each tangent and normal one of the six signed unit axes; a
// rotation factor is left out for an axis the joint does not have.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_JOINT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_JOINT_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/inner_model/joint.h"

namespace NSModelFoundation {

class SimpleJoint : public Joint {
 public:
  // From the "SimpleJoint" node: axis indices "X", "Y", "Z", the axis codes
  // "InTangent", "InNormal", "OutTangent", "OutNormal"; without "Rad" the
  // axis angles are read as degrees.
  SimpleJoint(const IModelNode& node, const std::string& prefix);
  // A joint built in code on `holder`; x, y and z are indices into `dofs`
  // (-1 for an axis the joint does not have).
  SimpleJoint(SimpleBodyPart& holder, const std::string& name,
              const std::vector<DOFDefinition>& dofs, int x, int y, int z,
              const std::string& in_tangent = "+x", const std::string& in_normal = "+y",
              const std::string& out_tangent = "+x", const std::string& out_normal = "+y");

  SimpleJoint* clone() const override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "SimpleJoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Writes "Rad" = 1 and the angles in radians.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  CoordSys getRotationCoordSys() const override;
  Vector3d getTransformationAxis(int index) const override;
  // getTransformationAxis for every axis at once (axes[k] for the axis k =
  // 0 x, 1 y, 2 z; untouched where that axis has no degree of freedom): the
  // same numbers, the frame and the rotations before each axis made once.
  void getTransformationAxes(Vector3d axes[3]) const;
  Matrix3d getEntryPermutation() const override { return in_; }
  Matrix3d getExitPermutation() const override { return out_; }
  void calcRotation() const override;
  Matrix4d getRotationDerivative(const DegreeOfFreedom& dof) const override;

  int getXIndex() const { return axis_[0]; }
  int getYIndex() const { return axis_[1]; }
  int getZIndex() const { return axis_[2]; }

 protected:
  SimpleJoint(const SimpleJoint& other) = default;

  // The axes (0 x, 1 y, 2 z) in the order in which their rotations follow
  // each other: z, y, x here.
  virtual const int* axisOrder() const;
  // The source module named by the joint's exceptions.
  virtual const char* moduleName() const { return "SimpleJoint"; }

  // The rotation of one axis (0 x, 1 y, 2 z) by the axis's current angle.
  Matrix3d axisRotation(int axis) const;

  int axis_[3] = {-1, -1, -1};
  // The rotations of the axes that calcRotation made (valid with the
  // joint's rotation): getTransformationAxes turns by the same matrices.
  mutable Matrix3d axis_rotations_[3];

 private:
  void readAxes(const IModelNode& node);
  // Each axis index is -1 or one degree of freedom of its own; others throw
  // InnerModelException 8.
  void checkAxes(const int (&axes)[3]) const;
  void setFrames(const std::string& in_tangent, const std::string& in_normal,
                 const std::string& out_tangent, const std::string& out_normal);

  Matrix3d in_;
  Matrix3d out_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_JOINT_H
