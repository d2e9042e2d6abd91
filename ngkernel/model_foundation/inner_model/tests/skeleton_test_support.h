// The skeleton of the inner-model and manikin tests, built in code.
//
//   STE (start part, translations x, y, z; at (1, 0, 0))
//    └ GHZ reverse joint, angles x, y, z
//       └ BEC pelvis: points HipL (0, 10, 0), HipR (0, -10, 0), LWS (0, 0, 10)
//          ├ Trunk on LWS (angles x, y, z), point Head (0, 0, 50)
//          ├ LeftLeg:  LThigh on HipL (x, y, z; scaled along z by LThigh-sz)
//          │             KneeL (0, 0, -40), angle y
//          │           LShank on KneeL, point LAnkle (0, 0, -40)
//          └ RightLeg: the mirror with HipR, RThigh, KneeR, RShank, RAnkle
//
// Tree order of the inner model "Body": STE, BEC, Trunk, LeftLeg, RightLeg.
// Mirror information: LeftLeg/RightLeg as compounds, HipL/HipR and the hip
// angles as other pairs, "HipL-z" inverted.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TESTS_SKELETON_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TESTS_SKELETON_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"

namespace NSModelFoundation {
namespace manikin_testing {

inline DOFDefinition Posture(const std::string& name, double lower, double upper, double current = 0) {
  return DOFDefinition{name, DegreeOfFreedom::kPosture, lower, upper, current};
}
inline DOFDefinition Anthro(const std::string& name, double lower, double upper, double current = 1) {
  return DOFDefinition{name, DegreeOfFreedom::kAnthropometry, lower, upper, current};
}

inline std::vector<DOFDefinition> Angles(const std::string& joint, double limit = 3.0) {
  return {Posture(joint + "-x", -limit, limit), Posture(joint + "-y", -limit, limit),
          Posture(joint + "-z", -limit, limit)};
}

// One leg: thigh on the hip joint, knee, shank with its ankle point.
inline CompoundBodyPart* MakeLeg(SimpleJoint* hip, const std::string& side) {
  auto* thigh = new SimpleBodyPart(side + "Thigh", {Anthro(side + "Thigh-sz", 0.5, 2.0)}, hip);
  thigh->setScaleDOF(2, 0);
  auto* knee =
      new SimpleJoint(*thigh, "Knee" + side, {Posture("Knee" + side + "-y", -2.5, 2.5)}, -1, 0, -1);
  knee->setLocalCoordinates(Point3d(0, 0, -40));
  auto* shank = new SimpleBodyPart(side + "Shank", {}, knee);
  (new SkeletonPoint(*shank, side + "Ankle"))->setLocalCoordinates(Point3d(0, 0, -40));
  return new CompoundBodyPart(side == "L" ? "LeftLeg" : "RightLeg",
                              CompoundBodyPart::Children{thigh, shank});
}

// The parts of the skeleton, ready for an inner model or a manikin.
inline CompoundBodyPart::Children MakeSkeleton() {
  auto* ste = new StartBodyPart(
      "STE", {Posture("Translation-x", -1e4, 1e4, 1), Posture("Translation-y", -1e4, 1e4, 0),
              Posture("Translation-z", -1e4, 1e4, 0)});
  auto* ghz = new SimpleReverseJoint(*ste, "GHZ", Angles("GHZ", 4.0), 0, 1, 2);
  auto* bec = new SimpleBodyPart("BEC", {}, ghz);
  auto* hip_l = new SimpleJoint(*bec, "HipL", Angles("HipL"), 0, 1, 2);
  hip_l->setLocalCoordinates(Point3d(0, 10, 0));
  auto* hip_r = new SimpleJoint(*bec, "HipR", Angles("HipR"), 0, 1, 2);
  hip_r->setLocalCoordinates(Point3d(0, -10, 0));
  auto* lws = new SimpleJoint(*bec, "LWS", Angles("LWS"), 0, 1, 2);
  lws->setLocalCoordinates(Point3d(0, 0, 10));
  auto* trunk = new SimpleBodyPart("Trunk", {}, lws);
  (new SkeletonPoint(*trunk, "Head"))->setLocalCoordinates(Point3d(0, 0, 50));
  return {ste, bec, trunk, MakeLeg(hip_l, "L"), MakeLeg(hip_r, "R")};
}

inline void AddMirrorInfo(InnerModel& model) {
  model.addSymmetricCompounds("LeftLeg", "RightLeg");
  model.addSymmetricOthers("HipL", "HipR");
  for (const char* axis : {"-x", "-y", "-z"}) {
    model.addSymmetricOthers(std::string("HipL") + axis, std::string("HipR") + axis);
  }
  model.addInvertedDOF("HipL-z");
}

}  // namespace manikin_testing
}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TESTS_SKELETON_TEST_SUPPORT_H
