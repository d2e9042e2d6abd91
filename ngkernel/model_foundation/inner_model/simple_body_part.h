// One rigid segment of a manikin's body-part tree (upper arm, hand segment,
// vertebra).  It owns the body points that lie on it, carries degrees of
// freedom of its own (among them the values that scale it along its axes),
// takes its coordinate system from its start joint, scales that system axis
// by axis, knows which degrees of freedom of the model move it, caches the
// derivatives of its coordinate system by them and announces its changes.
//
// Coordinate system and derivatives are computed lazily and dropped by
// invalidateTrafo, which runs down the tree through the joints whenever a
// value of this part, of its start joint or of anything above it changes.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_BODY_PART_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_BODY_PART_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/matrix.h"
#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"
#include "ngkernel/model_foundation/inner_model/abstract_body_part.h"
#include "ngkernel/model_foundation/inner_model/dof_definition.h"

namespace NSModelFoundation {

class BodyPoint;
class Joint;
struct PartMotions;

class SimpleBodyPart : public AbstractBodyPart, public Modifiable {
 public:
  // Builds the part from its "SimpleBodyPart" node: its degrees of freedom,
  // start joint ("StartJoint", looked up by name), scale indices and body
  // points (one per member node; a member that is no body point throws
  // InnerModelException 3).  The prefix is not used.
  SimpleBodyPart(const IModelNode& node, const std::string& prefix);
  // A part built in code, hanging on `start_joint` (null for none), with
  // unscaled axes; the caller links the joint with setSuccessorBodyPart
  // through this constructor.
  SimpleBodyPart(const std::string& name, const std::vector<DOFDefinition>& dofs,
                 Joint* start_joint);
  // Deletes the body points.
  ~SimpleBodyPart() override;

  SimpleBodyPart* clone() const override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "SimpleBodyPart"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  const CoordSys& getCoordSys() const override;
  // The coordinate system times the scaling matrix.
  virtual CoordSys getScaledCoordSys() const;
  Matrix3d getScalingTrafo() const { return scaling_; }

  const DOFMatrixMap& getCoordSysDerivatives(const DOFSet& dofs) const override;
  virtual DOFMatrixMap getScaledCoordSysDerivatives(const DOFSet& dofs) const;
  // getScaledCoordSysDerivatives(dofs) applied to the local point `local`,
  // entry by entry, without building the matrices.
  DOFPointMap getPointDerivatives(const DOFSet& dofs, const Point3d& local) const;
  // The same densely (DerivablePoint::getDenseDerivatives): out[i] for
  // dofs[i], the degrees of freedom of `set` in ascending order.
  void getDensePointDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                                const Point3d& local, Point3d* out) const;
  // Whether `dofs` holds a degree of freedom that scales this part or a part
  // above it.  Without one, every point that moves with the part moves
  // rigidly by `dofs`, and setRigidDerivatives gives its derivatives.
  bool asksAnthropometry(const DOFSet& dofs) const;
  // The same for the degrees of freedom in ascending order.
  bool asksAnthropometry(const std::vector<DegreeOfFreedom>& sorted) const;
  // For a point at `world` that moves rigidly with the part: sets the
  // entries of `derivatives` whose degree of freedom lies on the way to the
  // root, axis x (world - origin) for a turn, the axis for a shift, from the
  // world axes and origins cached until the posture changes.  Other entries
  // are left as they are; no entry is added.
  void setRigidDerivatives(const Point3d& world, DOFPointMap& derivatives) const;
  // How one posture degree of freedom on the way to the root moves the part
  // in the current posture: a turn about the world `axis` through the world
  // point `origin`, or (turn false) a shift along `axis`.
  struct RigidMotion {
    DegreeOfFreedom dof;
    Vector3d axis;
    Point3d origin;
    bool turn;
  };
  // Those motions from this part up to the root, the part's own first, into
  // `result` (emptied first; callers keep its room from call to call).
  void getRigidMotions(std::vector<RigidMotion>& result) const;
  // The part's own of those motions (its start joint's turns, the start
  // part's shifts), kept in the part until its coordinate system changes,
  // and the part it hangs on (null for the root): getRigidMotions without
  // the copy is the own motions of this part and of each holding part up.
  const std::vector<RigidMotion>& getOwnRigidMotions() const;
  const SimpleBodyPart* getHoldingPart() const;
  // The column `axis` (0, 1, 2) of getCoordSysDerivatives densely: out[i]
  // the derivative of the unscaled axis by dofs[i] (ascending), a x axis
  // for a turn about a on the way to the root, zero otherwise, from the
  // cached motions.  False, with nothing written, where the derivatives
  // take another way (no start joint, a scale degree of freedom asked).
  bool getDenseAxisDerivatives(const std::vector<DegreeOfFreedom>& dofs, int axis,
                               Vector3d* out) const;

  const DOFSet& getInfluencingDOFs(DegreeOfFreedom::Type type) const override;

  // The scale degree of freedom of axis 0 (x), 1 (y) or 2 (z), or null.
  const DegreeOfFreedom* getDOFForAxis(int axis) const;
  // Makes own degree of freedom `index` (negative: none) scale `axis`;
  // InnerModelException 8 for an axis or index that does not exist.
  void setScaleDOF(int axis, int index);

  Joint* getStartJoint() override { return start_joint_; }
  const Joint* getStartJoint() const override { return start_joint_; }
  // Sets the pointer only; the influencing sets stay as they are.
  void setStartJoint(Joint& joint) { start_joint_ = &joint; }

  // Appends a body point (the part owns it) and sends kBodyPointAdded.
  void push_back(BodyPoint* point);
  // Removes the first entry equal to `point` without deleting it and sends
  // kBodyPointRemoved; a point that is not in the part is ignored.
  void remove(BodyPoint*& point);
  const std::vector<BodyPoint*>& getBodyPoints() const { return points_; }

  // Every simple body part below this one (depth first through the joints).
  std::set<SimpleBodyPart*> getSuccessors();
  std::set<const SimpleBodyPart*> getSuccessors() const;

  // The part's end point: its only point, or "GHB" on "OBW", "GHH" on "UHW";
  // null otherwise and for "STE".
  virtual const BodyPoint* getEndPoint() const;

  // Clamped value, invalidation, new scaling, then the posture or
  // anthropometry message by the type of the degree of freedom.
  void setCurrentValue(int index, double value) override;
  // New limits; when they moved the value, invalidation and the type
  // message; always kLimitsModified.
  void setLimits(int index, double lower, double upper) override;

  // Drops the coordinate system, the derivatives and the positions of every
  // body point (and so of every part below); nothing when not valid.
  virtual void invalidateTrafo();

  ConstIteratorImp<BodyPoint>* beginBodyPoint() const override;
  IteratorImp<BodyPoint>* beginBodyPoint() override;
  ConstIteratorImp<BodyPoint>* endBodyPoint() const override;
  IteratorImp<BodyPoint>* endBodyPoint() override;
  ConstIteratorImp<SimpleBodyPart>* beginSimpleBodyPart() const override;
  IteratorImp<SimpleBodyPart>* beginSimpleBodyPart() override;
  ConstIteratorImp<SimpleBodyPart>* endSimpleBodyPart() const override;
  IteratorImp<SimpleBodyPart>* endSimpleBodyPart() override;
  ConstIteratorImp<AbstractBodyPart>* beginAbstractBodyPart() const override;
  IteratorImp<AbstractBodyPart>* beginAbstractBodyPart() override;
  ConstIteratorImp<AbstractBodyPart>* endAbstractBodyPart() const override;
  IteratorImp<AbstractBodyPart>* endAbstractBodyPart() override;
  ConstIteratorImp<CompoundBodyPart>* beginCompoundBodyPart() const override;
  IteratorImp<CompoundBodyPart>* beginCompoundBodyPart() override;
  ConstIteratorImp<CompoundBodyPart>* endCompoundBodyPart() const override;
  IteratorImp<CompoundBodyPart>* endCompoundBodyPart() override;
  ConstIteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() const override;
  IteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() override;
  ConstIteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() const override;
  IteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() override;

 protected:
  // Copies everything and clones the body points; the start joint is the
  // joint the registry finds under the source joint's name.
  SimpleBodyPart(const SimpleBodyPart& other);

  // Recomputes the scaling matrix from the scale degrees of freedom.
  void updateScaling();
  // The part's own influencing sets, from its start joint and own DOFs.
  void initInflDOFs();
  // Sends the posture or anthropometry message for degree of freedom i.
  void sendTypeMessage(int index) const;

  mutable bool coordsys_valid_ = false;
  mutable CoordSys coordsys_;
  mutable CoordSys scaled_coordsys_;
  mutable bool derivatives_valid_ = false;
  mutable DOFMatrixMap derivatives_;

 private:
  template <class Part, class Point, class Imp>
  class BodyPointIteratorT;
  template <class Part, class Imp, class Ref>
  class DegreeOfFreedomIteratorT;

  SimpleBodyPart& operator=(const SimpleBodyPart&) = delete;

  void updateCoordSys() const;
  // Recomputes the outgoing sets of the joints on this part.
  void relinkJoints();
  void deletePoints();
  // Reads "ScaleX2DOF" ... ; an index that names no degree of freedom
  // throws InnerModelException 8.
  void readScaleIndices(const IModelNode& node);
  // The joint of that name that lies on a part; null when there is none.
  // A joint on this part or below it throws InnerModelException 4.
  Joint* findStartJoint(const std::string& name);
  bool derivativesHold(const DOFSet& dofs) const;

  std::vector<BodyPoint*> points_;
  int scale_dof_[3] = {-1, -1, -1};
  Matrix3d scaling_;
  Joint* start_joint_ = nullptr;
  DOFSet posture_dofs_;
  DOFSet anthro_dofs_;
  // The motions the part adds to those of the part it hangs on, kept while
  // its coordinate system is valid (null when not computed).
  friend struct PartMotions;
  mutable std::unique_ptr<PartMotions> motions_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SIMPLE_BODY_PART_H
