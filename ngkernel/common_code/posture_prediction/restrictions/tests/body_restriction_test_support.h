// Helpers of the tests of the restrictions that orient body axes and hold
// degrees of freedom: the fixture's posture degrees of freedom, a round trip
// of a restriction through a model file, and added body points.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_BODY_RESTRICTION_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_BODY_RESTRICTION_TEST_SUPPORT_H

#include <memory>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace restriction_testing {

// Every posture degree of freedom of the manikin.
inline NSModelFoundation::DOFSet PostureDOFs(NSModelFoundation::BasicManikin& manikin) {
  NSModelFoundation::DOFSet dofs;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    if (it->getType() == DegreeOfFreedom::kPosture) dofs.insert(*it);
  }
  return dofs;
}

// The degree of freedom `name` of the manikin's inner model.
inline DegreeOfFreedom DOF(NSModelFoundation::BasicManikin& manikin, const std::string& name) {
  return manikin.getInnerModel().findRef<DegreeOfFreedom>(name);
}

// Keeps the translation small, so that the figures stay near the body.
inline void NarrowTranslation(NSModelFoundation::BasicManikin& manikin) {
  for (const char* name : {"Translation-x", "Translation-y", "Translation-z"}) {
    DOF(manikin, name).setLimits(-100.0, 100.0);
  }
}

// `object` saved in the form `method` and created again from the file.
template <class T>
std::unique_ptr<T> RoundTrip(const NSModelFoundation::Storable& object,
                             NSModelFoundation::ModelFile::StoreMethod method) {
  std::string content = SaveToString(object, method);
  NSModelFoundation::ModelFile file(content, NSModelFoundation::ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
  T* typed = dynamic_cast<T*>(created.get());
  if (typed) created.release();
  return std::unique_ptr<T>(typed);
}

// A skeleton point `name` on the simple body part `part` at `local`.
inline NSModelFoundation::BodyPoint& AddPoint(NSModelFoundation::BasicManikin& manikin,
                                              const std::string& part, const std::string& name,
                                              const Point3d& local) {
  auto* point = new NSModelFoundation::SkeletonPoint(
      manikin.getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>(part), name);
  point->setLocalCoordinates(local);
  return *point;
}

}  // namespace restriction_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_BODY_RESTRICTION_TEST_SUPPORT_H
