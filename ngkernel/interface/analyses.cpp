#include "ngkernel/interface/analyses.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

// The joint of a joint handle; 90014 when it holds none.
const NSModelFoundation::Joint& jointOf(const IJoint& joint) {
  if (joint.getObject() == nullptr) {
    throw InterfaceException(InterfaceException::INVALID_JOINT_ID, "invalid joint");
  }
  return *joint.getObject();
}

}  // namespace

// ---- IPosturePrediction ----

void IPosturePrediction::enablePreadjustment(bool on) {
  guarded([&] { prediction_.get()->enablePreadjustment(on); });
}

void IPosturePrediction::enablePostureModelOptimization(bool on) {
  guarded([&] { prediction_.get()->enablePostureModelOptimization(on); });
}

int IPosturePrediction::getMaxIter() {
  return guarded([&] { return prediction_.get()->getMaxIter(); });
}

int IPosturePrediction::getNumIter() {
  return guarded([&] { return prediction_.get()->getNumIter(); });
}

// ---- IForceAnalysis ----

Vector3d IForceAnalysis::getForceBasedMoment(IJoint& joint) {
  const NSModelFoundation::Joint& kernel_joint = jointOf(joint);
  return guarded([&] { return analysis_.get()->getForceBasedMoment(kernel_joint); });
}

double IForceAnalysis::getMaximumMoment(IJoint& joint, const Vector3d& axis) const {
  const NSModelFoundation::Joint& kernel_joint = jointOf(joint);
  return guarded([&] { return analysis_.get()->getMaximumMoment(kernel_joint, axis); });
}

double IForceAnalysis::getMaxMaxMoment(IJoint& joint) const {
  const NSModelFoundation::Joint& kernel_joint = jointOf(joint);
  return guarded([&] { return analysis_.get()->getMaxMaxMoment(kernel_joint); });
}

// ---- ICollisionTest ----

NSCommonCode::CollisionTest* ICollisionTest::RefuseCopy::copy(const NSCommonCode::CollisionTest&) {
  facade_detail::throwUncreateable();
}

ICollisionTest& ICollisionTest::operator=(const ICollisionTest& other) {
  // Refused before the level would delete the target's own test.
  if (this != &other && other.collision_test_.owns()) facade_detail::throwUncreateable();
  collision_test_ = other.collision_test_;
  approximations_ = other.approximations_;
  return *this;
}

void IReachSurface::destroy() {
  NSCommonCode::ReachSurface* surface = reach_surface_.get();
  if (!surface) return;
  reach_surface_.set(nullptr);
  forget();
  delete surface;
}

}  // namespace NSInterface
}  // namespace NSKorvel
