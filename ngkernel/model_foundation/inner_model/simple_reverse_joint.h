// A simple joint with its rotations in the opposite order:
//
//   R = In · Rx(x) · Ry(y) · Rz(z) · Out
//
// Everything else (frames, axis indices, degree-of-freedom handling) is that
// of SimpleJoint.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_REVERSE_JOINT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_REVERSE_JOINT_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/inner_model/simple_joint.h"

namespace NSModelFoundation {

class SimpleReverseJoint : public SimpleJoint {
 public:
  // From the "SimpleReverseJoint" node, whose base node is a complete
  // "SimpleJoint" node.
  SimpleReverseJoint(const IModelNode& node, const std::string& prefix);
  SimpleReverseJoint(SimpleBodyPart& holder, const std::string& name,
                     const std::vector<DOFDefinition>& dofs, int x, int y, int z,
                     const std::string& in_tangent = "+x", const std::string& in_normal = "+y",
                     const std::string& out_tangent = "+x", const std::string& out_normal = "+y");

  SimpleReverseJoint* clone() const override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "SimpleReverseJoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

 protected:
  SimpleReverseJoint(const SimpleReverseJoint& other) = default;
  const int* axisOrder() const override;
  const char* moduleName() const override { return "SimpleReverseJoint"; }
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_REVERSE_JOINT_H
