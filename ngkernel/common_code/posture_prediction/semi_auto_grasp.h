// Lets one hand of a manikin grasp an object given as a triangle mesh: the
// arm reaches a point on the object by inverse kinematics, the hand backs
// off along its own axis until it is free of the object, and the fingers
// close joint by joint until each one touches it.  Each step is switched by
// the "sag:" numerical parameters, and the sequence is tried with growing
// sets of body parts that take part in the collision test.
//
// Files in the directory of "GRASP_POSTURE_PATH": "Joint2DOFToClose.def"
// (the closing degree of freedom of each finger joint),
// "ABPForSelfCollisionTest.def", "ABPForCollisionAvoiding<try>.def" (body
// parts of the left side; the right hand takes their mirror images) and the
// open-hand postures "<L|R>GP_TotalOpenHand.RDT".
//
// The inverse-kinematics objects point into their restriction sets: every
// change of a set drops the object at once, and the object is built again
// whenever it is missing, so that an error between the two never leaves an
// object pointing at deleted restrictions.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_SEMI_AUTO_GRASP_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_SEMI_AUTO_GRASP_H

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/common_code/posture_models/hand_posture.h"
#include "ngkernel/common_code/posture_prediction/inverse_kinematics.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"

namespace NSModelFoundation {
class AbstractBodyPart;
class BasicManikin;
class CompoundBodyPart;
class Joint;
class SimpleBodyPart;
}  // namespace NSModelFoundation

namespace NSCommonCode {

class CollisionDetectApproximation;
class ProbabilityBasedPostureModel;

namespace NSPosturePrediction {

class DirectionRestriction;
class FixedPointRestriction;

class SemiAutoGrasp : public NSModelFoundation::ChangeListener {
 public:
  enum IkType { ReachIK = 0, AvoidIK = 1 };
  struct tCloseFingerParameter {
    int maxIteration;
    double accuracyAngle;  // radians
  };
  // Body parts in the order they were found, each once.
  using PartList = std::vector<const NSModelFoundation::AbstractBodyPart*>;

  // CommonCodeException 7 when the manikin has no "CDApproxFactory".
  SemiAutoGrasp(NSModelFoundation::BasicManikin& manikin, int hand,
                const NSModelFoundation::Joint* startJoint,
                const NSModelFoundation::TriangleMesh& object);
  // Always CommonCodeException 7: a grasp cannot be copied.
  SemiAutoGrasp(const SemiAutoGrasp& other);
  SemiAutoGrasp& operator=(const SemiAutoGrasp&) = delete;
  ~SemiAutoGrasp() override;

  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;

  // 0 reached and hand steps done, 1 centre not reached, 2 reached but the
  // hand steps failed in every try, 3 no manikin.  With the reach step on,
  // a try counts as done only when the grasp point is still at the object
  // after the hand steps: the collision-avoiding step may back it out of
  // the object, not carry it along the object or off it.
  int grasp(HandPosture::GraspType graspType, const Point3d& centre, const Vector3d* direction0,
            const Vector3d* direction1, const Vector3d* direction2);
  // 0 every finger closed, 2 at least one did not, 3 no manikin.
  int closeHand(HandPosture::GraspType graspType);

  // For callers and tests.
  const InverseKinematics* getReachIK() const { return reachIK_.get(); }
  const InverseKinematics* getAvoidIK() const { return avoidIK_.get(); }
  const PartList& getAvoidingParts() const { return avoidingParts_; }
  const PartList& getSelfCollisionParts() const { return selfCollisionParts_; }
  const std::map<std::string, int>& getDOFsToClose() const { return dofToClose_; }
  const RestrSet& getReachRestrictions() const { return reachRestrictions_; }
  const RestrSet& getAvoidRestrictions() const { return avoidRestrictions_; }
  const std::vector<std::unique_ptr<CollisionDetectApproximation>>& getApproximations() const {
    return approximations_;
  }
  // The closing degree of freedom of `joint` (null when none).
  std::optional<NSModelFoundation::DegreeOfFreedom> findDOFToClose(
      const NSModelFoundation::Joint& joint) const;
  bool dOFInverted(const NSModelFoundation::DegreeOfFreedom& dof) const;
  // Reads a body-part file into `parts` (see the class comment).
  void loadABP(int hand, PartList& parts, const std::string& fileName) const;
  void loadJointDOFsToClose();
  // The farthest of `points` from p along dir, but not behind p.
  static Point3d getMaximumInDirection(const std::vector<Point3d>& points, const Point3d& p,
                                       const Vector3d& dir);

 private:
  bool startIKReachCenter(HandPosture::GraspType graspType, const Point3d& centre,
                          const Vector3d* d0, const Vector3d* d1, const Vector3d* d2,
                          bool modelChanged);
  bool startIKAvoidCollision(bool modelChanged);
  bool updateDirectionRestriction(int axisType, const Vector3d* direction, bool force,
                                  IkType ikType);
  bool closeFingers();
  bool closeFinger(NSModelFoundation::CompoundBodyPart& finger,
                   const tCloseFingerParameter& parameters, bool nonGrasping);
  void openFinger(NSModelFoundation::CompoundBodyPart& finger);
  void openHand();
  bool closeDOF(const NSModelFoundation::DegreeOfFreedom& dof,
                const tCloseFingerParameter& parameters);
  void setABPForCollisionTest(const PartList& parts);
  void setSBPForCollisionTest(const std::vector<const NSModelFoundation::SimpleBodyPart*>& parts);
  std::string createGraspReferencePoint();
  void removeGraspReferencePoint();
  Point3d getGraspPointPosition() const;
  // The object's triangles (valid corner indices only) and whether every
  // edge joins two of them (then the object has an inside).
  void setObjectTriangles(const NSModelFoundation::TriangleMesh& object);
  // The distance from p to the object's triangles, negative inside a
  // closed object.
  double signedDistanceToObject(const Point3d& p) const;
  // Whether the grasp point, since it was at `centre`, moved no farther
  // along the object than away from it (or at most 5 x the fixed-point
  // tolerance).
  bool graspPointAtObject(const Point3d& centre) const;
  const ProbabilityBasedPostureModel* getGraspPostureModel() const;
  void makeIK(std::unique_ptr<InverseKinematics>& ik, RestrSet& set);

  NSModelFoundation::BasicManikin* manikin_;
  HandPosture handPosture_;
  std::string handName_;
  CollisionTest collisionTest_;
  std::vector<Point3d> objectPoints_;
  std::vector<std::array<int, 3>> objectTriangles_;
  bool objectClosed_ = false;
  std::unique_ptr<InverseKinematics> reachIK_;
  RestrSet reachRestrictions_;
  FixedPointRestriction* reachFixedPoint_ = nullptr;
  DirectionRestriction* reachDirections_[3] = {nullptr, nullptr, nullptr};
  std::unique_ptr<InverseKinematics> avoidIK_;
  RestrSet avoidRestrictions_;
  FixedPointRestriction* avoidFixedPoint_ = nullptr;
  DirectionRestriction* avoidDirections_[2] = {nullptr, nullptr};
  std::vector<std::unique_ptr<CollisionDetectApproximation>> approximations_;
  const ProbabilityBasedPostureModel* postureModel_ = nullptr;
  PartList avoidingParts_;
  PartList selfCollisionParts_;
  std::map<std::string, int> dofToClose_;
  bool avoidSelfCollision_ = false;
  bool listening_ = false;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_SEMI_AUTO_GRASP_H
