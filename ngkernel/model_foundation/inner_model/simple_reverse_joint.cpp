/*
 * Supplies the one thing that sets this joint apart from SimpleJoint, the order in which the three
 * axis rotations are multiplied, through the virtual axisOrder(); no rotation is computed here.
 * The rest is storage: save nests the base data inside a node of its own, and the node constructor
 * and restore step through that level again before handing over to SimpleJoint.
 */
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterSimpleReverseJoint("SimpleReverseJoint",
                                                   &SimpleReverseJoint::create,
                                                   typeid(SimpleReverseJoint));

// Static storage, because axisOrder() hands out a bare pointer that must outlive the call. Read
// from left to right, 0, 1, 2 stands for Rx · Ry · Rz.
constexpr int kXYZ[3] = {0, 1, 2};

}  // namespace

SimpleReverseJoint::SimpleReverseJoint(const IModelNode& node, const std::string& /*prefix*/)
    : SimpleJoint(node.getBaseClassNode("SimpleJoint"), "") {}

SimpleReverseJoint::SimpleReverseJoint(SimpleBodyPart& holder, const std::string& name,
                                       const std::vector<DOFDefinition>& dofs, int x, int y, int z,
                                       const std::string& in_tangent, const std::string& in_normal,
                                       const std::string& out_tangent,
                                       const std::string& out_normal)
    : SimpleJoint(holder, name, dofs, x, y, z, in_tangent, in_normal, out_tangent, out_normal) {}

SimpleReverseJoint* SimpleReverseJoint::clone() const { return new SimpleReverseJoint(*this); }

Storable* SimpleReverseJoint::create(const IModelNode& node, const std::string& prefix) {
  return new SimpleReverseJoint(node, prefix);
}

void SimpleReverseJoint::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("SimpleReverseJoint", type);
  SimpleJoint::save(own, OModelNode::BaseClass, true);
}

void SimpleReverseJoint::restore(const IModelNode& node) {
  SimpleJoint::restore(node.getBaseClassNode("SimpleJoint"));
}

const int* SimpleReverseJoint::axisOrder() const { return kXYZ; }

}  // namespace NSModelFoundation
