// The point at which a simple body part (the successor) hangs on its
// predecessor, with up to three rotation angles between the two.  A joint is
// a skeleton point of the predecessor and the start joint of the successor;
// its angles turn the successor and everything further down the chain.  The
// concrete joints define the fixed frames and how the angles make up the
// rotation; this class keeps the cached rotation, the successor link, the
// invalidation of the successor, the change messages and the coordinate
// system at the joint with its derivatives.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_JOINT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_JOINT_H

#include <string>
#include <vector>

#include "base/matrix.h"
#include "ngkernel/model_foundation/base_mechanisms/math/coord_sys.h"
#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"
#include "ngkernel/model_foundation/inner_model/dof_definition.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"

namespace NSModelFoundation {

class Joint : public SkeletonPoint, public Modifiable {
 public:
  ~Joint() override;

  Joint* clone() const override = 0;
  static std::string getClassName() { return "Joint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Class node "Joint" holding the "SkeletonPoint" and "Modifiable" base
  // nodes.  Pure, with a body that the concrete joints call.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  void restore(const IModelNode& node) override = 0;

  // The joint frame before its rotation, in world coordinates.
  virtual CoordSys getRotationCoordSys() const = 0;
  // The world direction of the axis about which degree of freedom `index`
  // turns in the current posture; InnerModelException 8 for an index that
  // is none of the joint's axes.
  virtual Vector3d getTransformationAxis(int index) const = 0;
  virtual Matrix3d getEntryPermutation() const = 0;
  virtual Matrix3d getExitPermutation() const = 0;
  // Computes the rotation into the cache and marks it valid.
  virtual void calcRotation() const = 0;
  // The derivative of the rotation by one of the joint's own degrees of
  // freedom, as a 4×4 matrix with zero fourth row and column.
  virtual Matrix4d getRotationDerivative(const DegreeOfFreedom& dof) const = 0;

  // The same operations under the names the body model uses for them.
  CoordSys getIncomingCoordSys() const { return getRotationCoordSys(); }
  Vector3d getRotationAxis(int index) const { return getTransformationAxis(index); }
  Matrix3d getInFrame() const { return getEntryPermutation(); }
  Matrix3d getOutFrame() const { return getExitPermutation(); }
  void updateRotation() const { calcRotation(); }

  // The cached rotation (computed when not valid).
  const Matrix3d& getRotation() const;

  void setSuccessorBodyPart(SimpleBodyPart& part) { successor_ = &part; }
  SimpleBodyPart& getSuccessorBodyPart() { return *successor_; }
  const SimpleBodyPart& getSuccessorBodyPart() const { return *successor_; }
  SimpleBodyPart* getSuccessorPtr() const { return successor_; }

  // Posture: the holder's posture degrees of freedom plus the joint's own;
  // other types: the holder's set of that type.
  const DOFSet& getOutgoingCoordSysInfluencingDOFs(DegreeOfFreedom::Type type) const;

  // The successor's coordinate system before scaling: the holder's axes
  // with the joint position as origin, turned by the rotation.
  CoordSys calcCoordSys() const;
  // Derivatives of calcCoordSys by the degrees of freedom of `dofs` (and
  // every one the holder's cache holds) and by the joint's own ones.
  DOFMatrixMap getCoordSysDerivatives(const DOFSet& dofs) const;

  // Clamped value, invalidation of the successor and the rotation, then
  // kPostureModified.
  void setCurrentValue(int index, double value) override;
  // New limits (a value outside moves through setCurrentValue), then
  // kLimitsModified.
  void setLimits(int index, double lower, double upper) override;

  // Invalidates the point and then the successor's coordinate system.
  void invalidateCoords() override;

  // Recomputes the outgoing posture set from the holder's posture set and
  // the joint's own degrees of freedom (a copied tree relinks its joints).
  void initInflPostureDOFs();

 protected:
  // A joint on `holder`, appended to it, with the given degrees of freedom.
  Joint(SimpleBodyPart& holder, const std::string& name, const std::vector<DOFDefinition>& dofs);
  // From the "Joint" node.
  Joint(const IModelNode& node, const std::string& prefix);
  // Copies point and degrees of freedom; no successor, rotation invalid.
  Joint(const Joint& other);

  void setRotation(const Matrix3d& rotation) const {
    rotation_ = rotation;
    rotation_valid_ = true;
  }
  void invalidateRotation() { rotation_valid_ = false; }
  bool rotationValid() const { return rotation_valid_; }

 protected:
  // The holder's (unscaled) coordinate system.
  CoordSys holderFrame() const;

 private:
  mutable Matrix3d rotation_;
  mutable bool rotation_valid_ = false;
  SimpleBodyPart* successor_ = nullptr;
  DOFSet infl_posture_dofs_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_JOINT_H
