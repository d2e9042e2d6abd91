/*
 * Moves one hand of a manikin to an object and closes its fingers around it. A try of grasp has up
 * to three steps: inverse kinematics brings the grasp centre to the target, a second inverse
 * kinematics backs the open hand out of a collision, and the fingers are closed joint by joint by
 * bisection against the collision test. The steps share handPosture_, the two restriction sets
 * with their lazily built solvers, and the collision approximations. Those are switched on and off
 * per step, so the wanted parts must be activated before collidesAny is asked. Numeric settings
 * come from the parameter file, body part lists and joint choices from definition files.
 */
#include "ngkernel/common_code/posture_prediction/semi_auto_grasp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "base/distance.h"

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/ref_point/ref_point_container.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/inner_model/compound_body_part.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/symmetry_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::AbstractBodyPart;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::CompoundBodyPart;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;
using NSModelFoundation::Joint;
using NSModelFoundation::ModelFile;
using NSModelFoundation::NumericalParamFile;
using NSModelFoundation::PathMap;
using NSModelFoundation::Posture;
using NSModelFoundation::SimpleBodyPart;
using NSRefPoint::RefPoint;

namespace {

constexpr char kSource[] = "SemiAutoGrasp.cxx";
// The constructor, the destructor and the reference point methods find the temporary container on
// the manikin by this name alone, so it must be the same in all of them.
constexpr char kTmpContainer[] = "TMP_GRASP_REF_POINT_CONTAINER";
constexpr char kTmpPoint[] = "TMP_GRASP_POINT";
constexpr char kGraspPath[] = "GRASP_POSTURE_PATH";
// Radians per degree, for the angles that the parameter file gives in degrees.
constexpr double kDegree = M_PI / 180.0;

// The prefix is added here, so callers pass the bare key: "simulation.nrTries" is looked up as
// "sag:simulation.nrTries".
int IntParam(const std::string& key) { return NumericalParamFile::getIntParam("sag:" + key); }
double DoubleParam(const std::string& key) {
  return NumericalParamFile::getDoubleParam("sag:" + key);
}

// The simple body parts of `part` (itself when simple), depth first.
void CollectSimple(const AbstractBodyPart& part, std::vector<const SimpleBodyPart*>& simple_parts) {
  if (const auto* simple = dynamic_cast<const SimpleBodyPart*>(&part)) {
    // A part may be reached through more than one compound. It is kept once, at its first place,
    // because closeFinger relies on the front entry being the first part of the finger.
    if (std::find(simple_parts.begin(), simple_parts.end(), simple) == simple_parts.end()) {
      simple_parts.push_back(simple);
    }
    return;
  }
  if (const auto* compound = dynamic_cast<const CompoundBodyPart*>(&part)) {
    for (const AbstractBodyPart* child : compound->getChildren())
      CollectSimple(*child, simple_parts);
  }
}

void AddUnique(SemiAutoGrasp::PartList& parts, const AbstractBodyPart* part) {
  if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
}

// The first joint among the body points of `part`, or null.
Joint* FirstJoint(SimpleBodyPart& part) {
  for (BodyPoint* point : part.getBodyPoints()) {
    if (auto* joint = dynamic_cast<Joint*>(point)) return joint;
  }
  return nullptr;
}

}  // namespace

// Sets up everything that later grasps reuse: restrictions, the temporary point container, the
// collision meshes, the definition files and the posture model. A failure on the way undoes the
// changes made to the manikin and passes the exception on.
SemiAutoGrasp::SemiAutoGrasp(BasicManikin& manikin, int hand, const Joint* startJoint,
                             const NSModelFoundation::TriangleMesh& object)
    : manikin_(&manikin), handPosture_(hand, HandPosture::StretchedHand) {
  NumericalParamFile::resetCache();
  try {
    if (startJoint != nullptr) {
      // The degrees of freedom that influence the start joint are pinned to their present values,
      // so the solvers do not move the body before that joint. Each set gets its own object, hence
      // the clone. A null start joint pins nothing.
      for (const DegreeOfFreedom& dof : startJoint->getInfluencingDOFs(DegreeOfFreedom::kPosture)) {
        auto* reach = new StiffDOFRestriction(dof.getName(), dof.getCurrentValue());
        reachRestrictions_.addRestriction(reach);
        avoidRestrictions_.addRestriction(reach->clone());
      }
    }
    reachRestrictions_.setManikin(&manikin);
    avoidRestrictions_.setManikin(&manikin);

    handName_ = hand == 1 ? "HAR" : "HAL";
    // The origin is a placeholder. startIKAvoidCollision moves this point to each position it
    // tests before it runs the solver.
    avoidFixedPoint_ = new FixedPointRestriction("G" + handName_, Point3d(0, 0, 0));
    avoidRestrictions_.addRestriction(avoidFixedPoint_);

    // A container still attached under this name is taken off and deleted first, so lookups by
    // name reach the new one.
    if (auto* old = manikin.findAttachedObject(kTmpContainer)) {
      manikin.removeAttachedObject(old);
      delete old;
    }
    new TransientRefPointContainer(kTmpContainer, manikin);

    collisionTest_.addCollisionMesh("OBJECT_TO_GRASP", new NSModelFoundation::TriangleMesh(object));
    objectPoints_ = object.points;
    setObjectTriangles(object);

    const auto* attribute = dynamic_cast<const CDApproxFactoryAttr*>(
        manikin.getAttrList().findAttribute(NSModelFoundation::kAttrCDApproxFactory));
    const CDApproxFactory* factory = attribute ? attribute->get() : nullptr;
    // Without approximations no collision could be tested, so a manikin that lacks the factory
    // attribute is refused.
    if (factory == nullptr) throw CommonCodeException(kSource, __LINE__, 7, "");
    CollisionTest::ApproxList list;
    // The same approximations go to the collision test and to approximations_, through which
    // setSBPForCollisionTest later switches them on and off.
    for (CollisionDetectApproximation* a : factory->createApproximations(manikin, true)) {
      approximations_.emplace_back(a);
      list.push_back(a);
    }
    avoidSelfCollision_ = IntParam("general.avoidSelfCollision") != 0;
    collisionTest_.addCollisionObjects(list, avoidSelfCollision_, true);

    loadJointDOFsToClose();
    loadABP(hand, selfCollisionParts_, "ABPForSelfCollisionTest.def");

    // The flag is set only after the listener has been added, so the cleanup here and the
    // destructor remove it only when it is registered.
    manikin.addListener(this, NSModelFoundation::ChangeSender::kObjectDestroyed);
    listening_ = true;
    postureModel_ = getGraspPostureModel();
  } catch (...) {
    // The destructor does not run: leave the manikin as it was found.
    if (listening_) manikin.removeListener(this);
    reachRestrictions_.detachManikin(&manikin);
    avoidRestrictions_.detachManikin(&manikin);
    if (auto* tmp = manikin.findAttachedObject(kTmpContainer)) {
      manikin.removeAttachedObject(tmp);
      delete tmp;
    }
    throw;
  }
}

// Copying is refused at run time, since the solvers, restrictions and temporary container belong
// to one object.
SemiAutoGrasp::SemiAutoGrasp(const SemiAutoGrasp& other)
    : NSModelFoundation::ChangeListener(other),
      manikin_(nullptr),
      handPosture_(other.handPosture_) {
  throw CommonCodeException(kSource, __LINE__, 7, "");
}

// The solvers were built on the restriction sets and go first. When the manikin was destroyed
// earlier, receiveMsg has set manikin_ to null and nothing on it is touched here.
SemiAutoGrasp::~SemiAutoGrasp() {
  reachIK_.reset();
  avoidIK_.reset();
  if (manikin_ != nullptr) {
    reachRestrictions_.detachManikin(manikin_);
    avoidRestrictions_.detachManikin(manikin_);
    if (auto* tmp = manikin_->findAttachedObject(kTmpContainer)) {
      manikin_->removeAttachedObject(tmp);
      delete tmp;
    }
    if (listening_) manikin_->removeListener(this);
  }
}

void SemiAutoGrasp::receiveMsg(const NSModelFoundation::ChangeSender& sender,
                               const NSModelFoundation::Change& change) {
  // The sender is compared as a ChangeSender address, because a base class part can lie at another
  // address than the manikin itself. After this, grasp and closeHand return 3.
  if (change == NSModelFoundation::ChangeSender::kObjectDestroyed &&
      &sender == static_cast<const NSModelFoundation::ChangeSender*>(manikin_)) {
    // The restriction sets must not reach a manikin that is going away.
    reachIK_.reset();
    avoidIK_.reset();
    manikin_ = nullptr;
    listening_ = false;
  }
}

// Null means that the solvers work without a posture model: the parameter switches it off, the
// manikin names none, or the named one is not probability based.
const ProbabilityBasedPostureModel* SemiAutoGrasp::getGraspPostureModel() const {
  if (IntParam("ik.usePostureModel") == 0) return nullptr;
  const auto* name = dynamic_cast<const NSModelFoundation::StringAttr*>(
      manikin_->getAttrList().findAttribute(NSModelFoundation::kAttrPostureModel));
  if (name == nullptr) return nullptr;
  return dynamic_cast<const ProbabilityBasedPostureModel*>(PostureModel::find(name->get()));
}

// An existing solver is kept as it is. Code that adds or removes a restriction or changes the
// model must therefore reset the solver first, or the old one would go on being used.
void SemiAutoGrasp::makeIK(std::unique_ptr<InverseKinematics>& ik, RestrSet& set) {
  if (ik) return;
  ik = std::make_unique<InverseKinematics>(set, InverseKinematics::DOFValues(),
                                           InverseKinematics::DOFValues(), postureModel_, true,
                                           true);
}

// Returns 0 when the target was reached and the hand steps succeeded, 1 when the target was not
// reached, 2 when it was reached but the hand steps failed in the last try, and 3 when the manikin
// is gone. Steps switched off by parameters count as successful, and with nrTries below 1 the
// result is 0 with nothing moved.
int SemiAutoGrasp::grasp(HandPosture::GraspType graspType, const Point3d& centre,
                         const Vector3d* direction0, const Vector3d* direction1,
                         const Vector3d* direction2) {
  // Drops cached parameter values, so that this call sees the present content of the parameter
  // file.
  NumericalParamFile::resetCache();
  if (manikin_ == nullptr) return 3;
  const ProbabilityBasedPostureModel* model = getGraspPostureModel();
  const bool modelChanged = model != postureModel_;
  if (modelChanged) {
    postureModel_ = model;
    // Both objects hold the old model: neither may be used again.
    reachIK_.reset();
    avoidIK_.reset();
  }
  const int nrTries = IntParam("simulation.nrTries");
  const bool reachCenter = IntParam("simulation.reachCenter") != 0;
  const bool avoidCollision = IntParam("simulation.avoidCollision") != 0;
  const bool closeHand = IntParam("simulation.closeHand") != 0;
  if (nrTries < 1) return 0;

  bool reached = true;
  bool handOk = true;
  for (int i = 1; i <= nrTries; ++i) {
    if (reachCenter) {
      reached =
          startIKReachCenter(graspType, centre, direction0, direction1, direction2, modelChanged);
    }
    if (avoidCollision) {
      // Each try has its own part list: the second one reads ABPForCollisionAvoiding2.def. A
      // definition file is thus needed for every try up to nrTries when collisions are to be
      // avoided.
      loadABP(handPosture_.getHand(), avoidingParts_,
              "ABPForCollisionAvoiding" + std::to_string(i) + ".def");
      handOk = startIKAvoidCollision(modelChanged);
    }
    if (closeHand) handOk = handOk && closeFingers();
    // The collision-avoiding step carries the grasp point with the hand: a
    // try whose hand steps took it off the object has not grasped it.
    if (handOk && reachCenter && reached) handOk = graspPointAtObject(centre);
    // A further try is made only for a failed hand step. When the hand is fine but the target was
    // missed, the loop ends at once with 1.
    if (handOk) return reached ? 0 : 1;
  }
  return reached ? 2 : 1;
}

// Closes the fingers where the hand is now, without any reaching. Returns 0 on success, 2 when a
// finger could not be closed and 3 when the manikin is gone.
int SemiAutoGrasp::closeHand(HandPosture::GraspType graspType) {
  if (manikin_ == nullptr) return 3;
  handPosture_ = HandPosture(handPosture_.getHand(), graspType);
  return closeFingers() ? 0 : 2;
}

bool SemiAutoGrasp::startIKReachCenter(HandPosture::GraspType graspType, const Point3d& centre,
                                       const Vector3d* d0, const Vector3d* d1, const Vector3d* d2,
                                       bool modelChanged) {
  // The grasp shape is loaded first, because the grasp centre used for the reference point is
  // computed from the manikin's current hand.
  HandPosture(handPosture_.getHand(), graspType).load(*manikin_);
  const bool typeChanged = graspType != handPosture_.getGraspType();
  if (typeChanged) handPosture_ = HandPosture(handPosture_.getHand(), graspType);
  const double tolerance = DoubleParam("ik.fixedPointRestrictionTolerance");

  // The reference point lies at the centre of one grasp type, so another type needs a new point
  // and a new restriction on it. With the same type only the target moves, and the solver can be
  // kept.
  if (typeChanged || reachFixedPoint_ == nullptr) {
    if (reachFixedPoint_ != nullptr) {
      // The object points at the restriction: drop both together.
      reachIK_.reset();
      reachRestrictions_.removeRestriction(reachFixedPoint_);
      delete reachFixedPoint_;
      reachFixedPoint_ = nullptr;
    }
    const std::string name = createGraspReferencePoint();
    auto* fixed = new FixedPointRestriction(name, centre);
    fixed->setTolerance(tolerance);
    reachRestrictions_.addRestriction(fixed);
    reachFixedPoint_ = fixed;
    reachIK_.reset();
  } else {
    reachFixedPoint_->updateSpacePoint(centre);
  }
  const bool c0 = updateDirectionRestriction(0, d0, modelChanged, ReachIK);
  const bool c1 = updateDirectionRestriction(1, d1, modelChanged, ReachIK);
  const bool c2 = updateDirectionRestriction(2, d2, modelChanged, ReachIK);
  if (modelChanged || c0 || c1 || c2) reachIK_.reset();
  makeIK(reachIK_, reachRestrictions_);
  reachIK_->computeCompletePosture();
  // The result is measured on the manikin and not taken from the solver. A miss of up to five
  // tolerances still counts as reached: with a tolerance of 0.002 that is 0.01.
  return (centre - getGraspPointPosition()).length() <= 5 * tolerance;
}

// Brings one direction restriction in line with the request: a null direction removes it, an
// existing one is only turned, and otherwise a new one is added. Returns true when the set itself
// changed, which tells the caller that the solver has to be built again. An unknown axis or solver
// type changes nothing and gives false.
bool SemiAutoGrasp::updateDirectionRestriction(int axisType, const Vector3d* direction, bool force,
                                               IkType ikType) {
  DirectionRestriction** slot = nullptr;
  RestrSet* set = nullptr;
  std::unique_ptr<InverseKinematics>* ik = nullptr;
  if (ikType == ReachIK && axisType >= 0 && axisType <= 2) {
    slot = &reachDirections_[axisType];
    set = &reachRestrictions_;
    ik = &reachIK_;
  } else if (ikType == AvoidIK && axisType >= 0 && axisType <= 2) {
    // The avoid set has two slots: axis 2 uses the second, and its caller passes axes 1 and 2.
    slot = &avoidDirections_[axisType == 2 ? 1 : 0];
    set = &avoidRestrictions_;
    ik = &avoidIK_;
  } else {
    return false;
  }
  bool changed = false;
  // The solver is dropped before the restriction it was built on is deleted. With force set, this
  // also makes room for a fresh restriction below.
  if (*slot != nullptr && (direction == nullptr || force)) {
    ik->reset();
    set->removeRestriction(*slot);
    delete *slot;
    *slot = nullptr;
    changed = true;
  }
  if (direction == nullptr) return changed;
  if (*slot != nullptr) {
    (*slot)->updateDirection(*direction);
    return changed;
  }
  const double angle = DoubleParam("ik.directionRestrictionTolerance") * kDegree;
  auto* restriction = new DirectionRestriction(handName_, axisType, *direction, 0);
  // The tolerance is one minus the cosine of the allowed angle, so 60 degrees would give 0.5 and 0
  // degrees gives 0.
  restriction->setTolerance(1 - std::cos(angle));
  ik->reset();
  set->addRestriction(restriction);
  *slot = restriction;
  return true;
}

// Puts a reference point at the current grasp centre and returns its name for the fixed point
// restriction. It is attached to the hand, so it follows the hand while the solver moves the arm.
// The previous point is removed first, and without a skin or a hand part the name is empty and no
// point is made.
std::string SemiAutoGrasp::createGraspReferencePoint() {
  auto* skin = manikin_->find<NSSkin::SlicedSkin>("");
  auto* hand = manikin_->find<SimpleBodyPart>(handName_);
  if (skin == nullptr || hand == nullptr) return std::string();
  removeGraspReferencePoint();
  const Point3d centre = handPosture_.getGraspingCenter(*manikin_);
  // The second point is only for display. It lives in the manikin's regular container under a name
  // of its own and replaces the one left by an earlier call.
  if (IntParam("general.showRefPoint") != 0) {
    if (auto* visible = manikin_->find<RefPointContainer>("RefPointContainer")) {
      const std::string name = std::string(kTmpPoint) + "_VIS";
      std::unique_ptr<RefPoint> point(skin->createReferencePoint(centre, name, "Stiff", hand, ""));
      for (RefPoint* old : visible->getPoints()) {
        if (old->getName() == name) {
          visible->removePoint(old);
          delete old;
          break;
        }
      }
      visible->addPoint(point.release());
    }
  }
  auto* tmp = manikin_->find<TransientRefPointContainer>(kTmpContainer);
  if (tmp == nullptr) return std::string();
  std::unique_ptr<RefPoint> point(skin->createReferencePoint(centre, kTmpPoint, "Stiff", hand, ""));
  tmp->addPoint(point.release());
  return kTmpPoint;
}

void SemiAutoGrasp::removeGraspReferencePoint() {
  auto* tmp = manikin_->find<TransientRefPointContainer>(kTmpContainer);
  if (tmp == nullptr || tmp->getPoints().empty()) return;
  RefPoint* first = tmp->getPoints().front();
  tmp->removePoint(first);
  delete first;
}

// The position is read from the point on the manikin at each call, so it reflects the posture as
// it is now. Having no such point is an error.
Point3d SemiAutoGrasp::getGraspPointPosition() const {
  const auto* tmp = manikin_->find<TransientRefPointContainer>(kTmpContainer);
  if (tmp != nullptr) {
    for (const RefPoint* point : tmp->getPoints()) {
      if (point->getName() == kTmpPoint) return point->getWorldCoordinates();
    }
  }
  throw CommonCodeException(kSource, __LINE__, 7, "");
}

// Backs the opened hand out of the object along the z axis of the grasp frame, looking by
// bisection for a position close to the start that is free of collision. Returns true at once when
// the opened hand touches nothing.
bool SemiAutoGrasp::startIKAvoidCollision(bool modelChanged) {
  setABPForCollisionTest(avoidingParts_);
  openHand();
  if (!collisionTest_.collidesAny()) return true;
  // The grasp point's frame: the joint's own, or for a plain body point the
  // frame of its part moved to the point.
  NSModelFoundation::CoordSys m;
  if (const Joint* grasp_joint = manikin_->find<Joint>("G" + handName_)) {
    m = grasp_joint->calcCoordSys();
  } else {
    const BodyPoint& point = manikin_->findRef<BodyPoint>("G" + handName_);
    m = point.getParent().getCoordSys();
    m.setOrigin(point.getWorldCoordinates());
  }
  const Vector3d y = m.getYAxis();
  const Vector3d z = m.getZAxis();
  // The current y and z axes become the wanted directions, so the hand keeps its orientation while
  // it is moved.
  updateDirectionRestriction(1, &y, false, AvoidIK);
  updateDirectionRestriction(2, &z, false, AvoidIK);
  if (modelChanged) avoidIK_.reset();
  makeIK(avoidIK_, avoidRestrictions_);

  NumericalParamFile::resetCache();
  const double offsetMaximum = DoubleParam("avoidStartCollision.offsetMaximum");
  const int maxIteration = IntParam("avoidStartCollision.maxIteration");
  const double accuracy = DoubleParam("avoidStartCollision.accuracyDistance");
  // The axis is reversed for hand 0, so that both hands back away in mirrored directions.
  const Vector3d dir = handPosture_.getHand() == 0 ? z * -1.0 : z;
  Point3d near = m.getOrigin();
  // The far end lies beyond the last object point in that direction: if the object reaches 0.08
  // ahead of the grasp point and offsetMaximum is 0.02, the search covers 0.1.
  Point3d far = getMaximumInDirection(objectPoints_, near, dir) + dir * offsetMaximum;
  if (maxIteration < 1) return false;
  for (int step = 1;; ++step) {
    Posture backup(*manikin_, true);
    // near stands for the colliding end and far for the free end, and each step halves the gap. A
    // gap of 0.1 with an accuracy of 0.01 needs four steps: 0.05, 0.025, 0.0125, 0.00625.
    const Point3d mid = near + (far - near) * 0.5;
    avoidFixedPoint_->updateSpacePoint(mid);
    avoidIK_->computeCompletePosture();
    const bool colliding = collisionTest_.collidesAny();
    if (colliding) {
      near = mid;
    } else {
      backup.backup(*manikin_);
      far = mid;
    }
    if ((far - near).sqrlen() < accuracy * accuracy) {
      if (!colliding) return true;
      // The last position collided, so the posture saved in this step is put back. That one need
      // not be free of collision either, hence the new test.
      backup.reset();
      return !collisionTest_.collidesAny();
    }
    if (step >= maxIteration) return false;
  }
}

// Collects the triangles with valid vertex indices and finds out whether they form a closed
// surface, which signedDistanceToObject needs to tell inside from outside.
void SemiAutoGrasp::setObjectTriangles(const NSModelFoundation::TriangleMesh& object) {
  const int n = static_cast<int>(object.points.size());
  std::map<std::pair<int, int>, int> edges;
  for (const auto& t : object.triangles) {
    const std::array<int, 3> v{t.vertex1, t.vertex2, t.vertex3};
    if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= n || v[1] >= n || v[2] >= n) continue;
    objectTriangles_.push_back(v);
    // The smaller index comes first, so both neighbours count the same edge whatever their
    // winding. In a closed mesh each edge is counted twice: a tetrahedron has 4 triangles with 12
    // sides, which make 6 edges of count 2.
    for (int k = 0; k < 3; ++k) ++edges[std::minmax(v[k], v[(k + 1) % 3])];
  }
  objectClosed_ = !edges.empty() && std::all_of(edges.begin(), edges.end(),
                                                [](const auto& e) { return e.second == 2; });
}

// The distance to the nearest triangle, negative when p lies inside a closed mesh. For an open
// mesh it is not signed, and without triangles it is infinite.
double SemiAutoGrasp::signedDistanceToObject(const Point3d& p) const {
  double best = std::numeric_limits<double>::infinity();
  const t3DPoint q{p.x(), p.y(), p.z()};
  for (const auto& t : objectTriangles_) {
    const Point3d& a = objectPoints_[t[0]];
    const Point3d& b = objectPoints_[t[1]];
    const Point3d& c = objectPoints_[t[2]];
    const t3DPoint v0{a.x(), a.y(), a.z()}, v1{b.x(), b.y(), b.z()}, v2{c.x(), c.y(), c.z()};
    best = std::min(best, distancePointTriangle(&q, &v0, &v1, &v2, nullptr, nullptr, nullptr));
  }
  if (!objectClosed_) return best;
  // Inside a closed mesh when a ray from p crosses it an odd number of
  // times; the ray's direction is one that meshes are hardly aligned to.
  const Vector3d dir(1.0, 0.6180339887, 0.4142135623);
  int crossings = 0;
  for (const auto& t : objectTriangles_) {
    const Point3d& a = objectPoints_[t[0]];
    const Vector3d e1 = objectPoints_[t[1]] - a;
    const Vector3d e2 = objectPoints_[t[2]] - a;
    // Ray and triangle intersection, with ^ as cross and * as dot product: u and v place the hit
    // within the triangle, and the last quotient is its position along the ray, where only hits
    // ahead of p count. A determinant near zero means that the ray runs parallel to the triangle.
    const Vector3d h = dir ^ e2;
    const double det = e1 * h;
    if (std::fabs(det) < 1e-12) continue;
    const Vector3d s = p - a;
    const double u = (s * h) / det;
    if (u < 0 || u > 1) continue;
    const Vector3d qv = s ^ e1;
    const double v = (dir * qv) / det;
    if (v < 0 || u + v > 1) continue;
    if ((e2 * qv) / det > 0) ++crossings;
  }
  return crossings % 2 == 1 ? -best : best;
}

// An object without usable triangles cannot be judged and passes.
bool SemiAutoGrasp::graspPointAtObject(const Point3d& centre) const {
  if (objectTriangles_.empty()) return true;
  // Backing straight out of the object adds to the distance from it as much
  // as the grasp point moved; the rest of the move went along the object.
  // A grasp point carried farther along the object than away from it (and
  // farther than the reach tolerance) has left it.
  const Point3d at = getGraspPointPosition();
  const double moved = (at - centre).length();
  const double away = signedDistanceToObject(at) - signedDistanceToObject(centre);
  // By Pythagoras, a move of 5 that gains 4 in distance went 3 along the object and passes, while
  // one that gains 3 went 4 along it and fails unless five tolerances cover that. The lower bound
  // 0 keeps rounding from giving the root a negative argument.
  const double along = std::sqrt(std::max(0.0, moved * moved - away * away));
  return along <= std::max(away, 5 * DoubleParam("ik.fixedPointRestrictionTolerance"));
}

// Projects the points onto the line from p along dir, which has to be of unit length. The search
// starts at 0, so points behind p are ignored: projections of -2, 3 and 5 give p + 5 * dir, and
// with none ahead the result is p.
Point3d SemiAutoGrasp::getMaximumInDirection(const std::vector<Point3d>& points, const Point3d& p,
                                             const Vector3d& dir) {
  double a = 0;
  for (const Point3d& q : points) a = std::max(a, dir * (q - p));
  return p + dir * a;
}

// Opens the hand and then closes finger after finger, type 0 before type 1. Fingers that have not
// had their turn stay open, out of the way of the one being closed. One failing finger makes the
// result false, but the others are still closed.
bool SemiAutoGrasp::closeFingers() {
  handPosture_.load(*manikin_);
  std::map<std::string, std::vector<double>> recorded;
  for (int type = 0; type <= 1; ++type) {
    for (CompoundBodyPart* finger : handPosture_.getFingers(*manikin_, type)) {
      Joint* joint = nullptr;
      std::vector<double> values;
      if (const auto* first = dynamic_cast<SimpleBodyPart*>(finger->getChildren().front())) {
        joint = const_cast<SimpleBodyPart*>(first)->getStartJoint();
      }
      if (joint != nullptr) {
        // The start joint values are recorded while the grasp posture is loaded, since openHand is
        // about to overwrite them.
        for (int k = 0; k < joint->getNumDOFs(); ++k) values.push_back(joint->getCurrentValue(k));
      }
      recorded[finger->getName()] = values;
    }
  }
  openHand();
  NumericalParamFile::resetCache();
  const tCloseFingerParameter parameters{IntParam("closeDOF.maxIteration"),
                                         DoubleParam("closeDOF.accuracyAngle") * kDegree};
  bool result = true;
  const std::string thumb = handPosture_.getHand() == 0 ? "C_LTHUMB" : "C_RTHUMB";
  for (int type = 0; type <= 1; ++type) {
    const HandPosture::Fingers fingers = handPosture_.getFingers(*manikin_, type);
    std::vector<CompoundBodyPart*> order;
    CompoundBodyPart* thumb_part = nullptr;
    for (CompoundBodyPart* finger : fingers) {
      if (finger->getName() == thumb) {
        thumb_part = finger;
      } else {
        order.push_back(finger);
      }
    }
    // The thumb comes last within its type, so it closes against fingers that are already in
    // place.
    if (thumb_part != nullptr) order.push_back(thumb_part);
    for (CompoundBodyPart* finger : order) {
      handPosture_.load(*finger);
      auto* first = dynamic_cast<SimpleBodyPart*>(finger->getChildren().front());
      Joint* joint = first != nullptr ? first->getStartJoint() : nullptr;
      const std::vector<double>& values = recorded[finger->getName()];
      if (joint != nullptr) {
        for (int k = 0; k < joint->getNumDOFs() && k < static_cast<int>(values.size()); ++k) {
          joint->setCurrentValue(k, values[k]);
        }
      }
      if (!closeFinger(*finger, parameters, type == 1)) result = false;
    }
  }
  return result;
}

// Applies the stored open posture of the left or right hand to that hand only. The rest of the
// manikin stays as it is.
void SemiAutoGrasp::openHand() {
  const int hand = handPosture_.getHand();
  if (hand != 0 && hand != 1) throw CommonCodeException(kSource, __LINE__, 7, "");
  const std::string letter = hand == 0 ? "L" : "R";
  ModelFile file(PathMap::getFile(kGraspPath, letter + "GP_TotalOpenHand.RDT"));
  Posture posture(file.getTopNode(), "");
  posture.reset(manikin_->findRef<CompoundBodyPart>(hand == 0 ? "C_LHAND" : "C_RHAND"));
}

// Closes one finger from its start joint outwards. Only the finger's own parts, and with self
// collision the listed parts, take part in the collision test. A joint that cannot be closed makes
// the result false, yet the joints after it are still tried.
bool SemiAutoGrasp::closeFinger(CompoundBodyPart& finger, const tCloseFingerParameter& parameters,
                                bool nonGrasping) {
  PartList parts;
  std::vector<const SimpleBodyPart*> simple_parts;
  CollectSimple(finger, simple_parts);
  for (const SimpleBodyPart* part : simple_parts) AddUnique(parts, part);
  if (avoidSelfCollision_) {
    for (const AbstractBodyPart* part : selfCollisionParts_) AddUnique(parts, part);
  }
  setABPForCollisionTest(parts);
  // A finger that does not take part in the grasp may keep its posture if it touches nothing.
  if (nonGrasping && !collisionTest_.collidesAny()) return true;
  openFinger(finger);

  auto* first = simple_parts.empty() ? nullptr : const_cast<SimpleBodyPart*>(simple_parts.front());
  Joint* joint = first != nullptr ? first->getStartJoint() : nullptr;
  bool result = true;
  while (joint != nullptr) {
    const AbstractBodyPart* carrier = joint->getParentPtr();
    // The part that carries the joint does not move when the joint turns, so a contact of it could
    // not be solved here. It is left out from this joint on, and the list shrinks on the way to
    // the fingertip.
    parts.erase(std::remove(parts.begin(), parts.end(), carrier), parts.end());
    setABPForCollisionTest(parts);
    const std::optional<DegreeOfFreedom> dof = findDOFToClose(*joint);
    if (dof && !closeDOF(*dof, parameters)) {
      bool closed = false;
      const std::string& name = joint->getName();
      // For these two joints a failed closing is tried again with the third degree of freedom at
      // one limit and then at the other. The order is swapped for a mirrored range.
      if ((name == "GD1L" || name == "GD1R") && joint->getNumDOFs() > 2) {
        double lo = 0, hi = 0;
        joint->getLimits(2, lo, hi);
        const bool inverted = dOFInverted(DegreeOfFreedom(joint, 2));
        joint->setCurrentValue(2, inverted ? lo : hi);
        closed = closeDOF(*dof, parameters);
        if (!closed) {
          joint->setCurrentValue(2, inverted ? hi : lo);
          closed = closeDOF(*dof, parameters);
        }
      }
      if (!closed) result = false;
    }
    // The chain goes on with the first joint of the next part and ends at a part without one.
    joint = FirstJoint(joint->getSuccessorBodyPart());
  }
  return result;
}

void SemiAutoGrasp::openFinger(CompoundBodyPart& finger) {
  std::vector<const SimpleBodyPart*> simple_parts;
  CollectSimple(finger, simple_parts);
  for (const SimpleBodyPart* part : simple_parts) {
    const Joint* joint = part->getStartJoint();
    if (joint == nullptr) continue;
    const std::optional<DegreeOfFreedom> dof = findDOFToClose(*joint);
    if (!dof) continue;
    double lo = 0, hi = 0;
    dof->getLimits(lo, hi);
    // The open end is the lower limit, or the upper one where the range is mirrored. It is the
    // opposite of the end that closeDOF moves towards.
    dof->setCurrentValue(dOFInverted(*dof) ? hi : lo);
  }
}

// Picks the one degree of freedom that bends the joint. An entry in the definition file decides,
// and an index outside the joint's range means that this joint is not to be closed.
std::optional<DegreeOfFreedom> SemiAutoGrasp::findDOFToClose(const Joint& joint) const {
  auto* owner = const_cast<Joint*>(&joint);
  const auto hit = dofToClose_.find(joint.getName());
  if (hit != dofToClose_.end()) {
    if (hit->second < 0 || hit->second >= joint.getNumDOFs()) return std::nullopt;
    return DegreeOfFreedom(owner, hit->second);
  }
  int best = -1;
  double range = 0;
  for (int k = 0; k < joint.getNumDOFs(); ++k) {
    double lo = 0, hi = 0;
    joint.getLimits(k, lo, hi);
    // Without an entry the widest range wins, and the lower index on a tie: ranges of 0.2, 1.5 and
    // 1.5 give index 1. A joint whose ranges are all zero has nothing to close.
    if (hi - lo > range) {
      range = hi - lo;
      best = k;
    }
  }
  if (best < 0) return std::nullopt;
  return DegreeOfFreedom(owner, best);
}

// Tells whether closing runs towards the lower limit. The right hand is the reference, so the
// question arises only for hand 0.
bool SemiAutoGrasp::dOFInverted(const DegreeOfFreedom& dof) const {
  if (handPosture_.getHand() != 0) return false;
  const auto* info = manikin_->findSymmetryInfo<DegreeOfFreedom>(dof.getName());
  // A degree of freedom without a mirror image is not mirrored (the
  // symmetry information refuses the question for it).
  if (info == nullptr || info->findSymmetricItem(dof) == nullptr) return false;
  return info->isRangeInvertedForSymmetricItem(dof);
}

// Moves one degree of freedom towards its closed end until contact, by bisection between a free
// and a blocked value. Returns false when both limits collide as well as the start, or when
// maxIteration runs out before the accuracy is met.
bool SemiAutoGrasp::closeDOF(const DegreeOfFreedom& dof, const tCloseFingerParameter& parameters) {
  double lo = 0, hi = 0;
  dof.getLimits(lo, hi);
  const double v = dof.getCurrentValue();
  double free_value = 0, blocked = 0;
  // A start value that collides becomes the blocked end, and one of the limits has to serve as the
  // free end. If neither is free, the start value is put back.
  if (collisionTest_.collidesAny()) {
    dof.setCurrentValue(lo);
    if (!collisionTest_.collidesAny()) {
      free_value = lo;
    } else {
      dof.setCurrentValue(hi);
      if (collisionTest_.collidesAny()) {
        dof.setCurrentValue(v);
        return false;
      }
      free_value = hi;
    }
    blocked = v;
  } else {
    free_value = v;
    // The closed limit is taken as blocked without a test. If nothing is in the way, the midpoints
    // simply run up to that limit within the accuracy.
    blocked = dOFInverted(dof) ? lo : hi;
  }
  for (int i = 0; i < parameters.maxIteration; ++i) {
    const double c = 0.5 * (free_value + blocked);
    dof.setCurrentValue(c);
    const bool colliding = collisionTest_.collidesAny();
    if (colliding) {
      blocked = c;
    } else {
      free_value = c;
    }
    // From 0 and 1 with an accuracy of 0.1 this takes four rounds, with gaps of 0.5, 0.25, 0.125
    // and 0.0625. When the last midpoint collided, the value steps back to the free side.
    if (std::fabs(free_value - blocked) < parameters.accuracyAngle) {
      if (colliding) dof.setCurrentValue(free_value);
      return true;
    }
  }
  return false;
}

// The file names the parts of hand 0; for the other hand the symmetric counterpart of each is
// taken. The list is emptied first, so nothing of an earlier file remains, and names that yield no
// part are skipped.
void SemiAutoGrasp::loadABP(int hand, PartList& parts, const std::string& fileName) const {
  parts.clear();
  ModelFile file(PathMap::getFile(kGraspPath, fileName));
  for (const IModelNode& node : file.getTopNode().getMemberNodes("AbstractBodyPart")) {
    const std::string name = node.getStringAttribute("Name");
    const AbstractBodyPart* part = nullptr;
    if (hand == 0) {
      part = manikin_->find<AbstractBodyPart>(name);
    } else {
      part = manikin_->findSymmetricItem<AbstractBodyPart>(name);
    }
    if (part != nullptr) AddUnique(parts, part);
  }
}

void SemiAutoGrasp::loadJointDOFsToClose() {
  ModelFile file(PathMap::getFile(kGraspPath, "Joint2DOFToClose.def"));
  const std::string letter = handPosture_.getHand() == 1 ? "R" : "L";
  for (const IModelNode& node : file.getTopNode().getMemberNodes("Joint2DOFToClose")) {
    // The file gives joint names without the side: "GD1" is stored as "GD1R" for hand 1. If a name
    // occurs twice, the later entry counts.
    dofToClose_[node.getStringAttribute("JointName") + letter] = node.getIntAttribute("DOF");
  }
}

// Compounds are broken down into simple parts first, because each approximation is compared by its
// parent part.
void SemiAutoGrasp::setABPForCollisionTest(const PartList& parts) {
  std::vector<const SimpleBodyPart*> simple_parts;
  for (const AbstractBodyPart* part : parts) CollectSimple(*part, simple_parts);
  setSBPForCollisionTest(simple_parts);
}

// Replaces the previous selection completely: an approximation whose parent is not listed is
// switched off, so an empty list leaves none active.
void SemiAutoGrasp::setSBPForCollisionTest(const std::vector<const SimpleBodyPart*>& parts) {
  for (const auto& a : approximations_) {
    a->setActive(std::find(parts.begin(), parts.end(), a->getParent()) != parts.end());
  }
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
