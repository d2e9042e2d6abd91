// The generator of the fixture installation's model files
// (testsupport/installation/): the manikin of the gender "Fixture", its
// Tamber points, its measure posture, the measuring posture "standing" and
// its base body dimensions.  The files are committed; a test checks that
// they equal what this generator writes, and rewrites them when the
// environment variable KORVEL_WRITE_FIXTURE is set.
//
// The skeleton is the one of the manikin tests with feet and more scaling:
//
//   STE (start part, translations x, y, z)
//    └ GHZ reverse joint, angles x, y, z
//       └ BEC pelvis: HipL (0, 10, 0), HipR (0, -10, 0), LWS (0, 0, 10)
//          ├ Trunk on LWS (angles x, y, z; scaled along z by Trunk-sz),
//          │   point Head (0, 0, 50)
//          ├ LeftLeg:  LThigh on HipL (x, y, z; LThigh-sz), KneeL (0, 0, -40)
//          │           LShank on KneeL (y; LShank-sz), AnkleL (0, 0, -40)
//          │           LFoot on AnkleL (y; LFoot-sx), LHeel (-5, 0, -8),
//          │             LToe (20, 0, -8); the shank keeps LAnkle (0, 0, -40)
//          └ RightLeg: the mirror image
//
// with the fixture skin (testsupport/fixture_skin.h) over BEC, Trunk, the
// thighs and the shanks.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MISC_TESTS_FIXTURE_GENERATOR_H
#define KORVEL_NGKERNEL_COMMON_CODE_MISC_TESTS_FIXTURE_GENERATOR_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/ref_point/point_container.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/fixture_skin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/xml_document.h"

namespace fixture_generator {

using namespace NSModelFoundation;
using manikin_testing::Angles;
using manikin_testing::Anthro;
using manikin_testing::Posture;

inline CompoundBodyPart* MakeFixtureLeg(SimpleJoint* hip, const std::string& side) {
  auto* thigh = new SimpleBodyPart(side + "Thigh", {Anthro(side + "Thigh-sz", 0.5, 2.0)}, hip);
  thigh->setScaleDOF(2, 0);
  auto* knee =
      new SimpleJoint(*thigh, "Knee" + side, {Posture("Knee" + side + "-y", -2.5, 2.5)}, -1, 0, -1);
  knee->setLocalCoordinates(Point3d(0, 0, -40));
  auto* shank = new SimpleBodyPart(side + "Shank", {Anthro(side + "Shank-sz", 0.5, 2.0)}, knee);
  shank->setScaleDOF(2, 0);
  (new SkeletonPoint(*shank, side + "Ankle"))->setLocalCoordinates(Point3d(0, 0, -40));
  auto* ankle = new SimpleJoint(*shank, "Ankle" + side, {Posture("Ankle" + side + "-y", -1.0, 1.0)},
                                -1, 0, -1);
  ankle->setLocalCoordinates(Point3d(0, 0, -40));
  auto* foot = new SimpleBodyPart(side + "Foot", {Anthro(side + "Foot-sx", 0.5, 2.0)}, ankle);
  foot->setScaleDOF(0, 0);
  (new SkeletonPoint(*foot, side + "Heel"))->setLocalCoordinates(Point3d(-5, 0, -8));
  (new SkeletonPoint(*foot, side + "Toe"))->setLocalCoordinates(Point3d(20, 0, -8));
  return new CompoundBodyPart(side == "L" ? "LeftLeg" : "RightLeg",
                              CompoundBodyPart::Children{thigh, shank, foot});
}

inline std::unique_ptr<BasicManikin> MakeFixtureManikin() {
  auto* ste = new StartBodyPart(
      "STE", {Posture("Translation-x", -1e4, 1e4, 0), Posture("Translation-y", -1e4, 1e4, 0),
              Posture("Translation-z", -1e4, 1e4, 0)});
  auto* ghz = new SimpleReverseJoint(*ste, "GHZ", Angles("GHZ", 4.0), 0, 1, 2);
  auto* bec = new SimpleBodyPart("BEC", {}, ghz);
  auto* hip_l = new SimpleJoint(*bec, "HipL", Angles("HipL"), 0, 1, 2);
  hip_l->setLocalCoordinates(Point3d(0, 10, 0));
  auto* hip_r = new SimpleJoint(*bec, "HipR", Angles("HipR"), 0, 1, 2);
  hip_r->setLocalCoordinates(Point3d(0, -10, 0));
  auto* lws = new SimpleJoint(*bec, "LWS", Angles("LWS"), 0, 1, 2);
  lws->setLocalCoordinates(Point3d(0, 0, 10));
  auto* trunk = new SimpleBodyPart("Trunk", {Anthro("Trunk-sz", 0.5, 2.0)}, lws);
  trunk->setScaleDOF(2, 0);
  (new SkeletonPoint(*trunk, "Head"))->setLocalCoordinates(Point3d(0, 0, 50));
  auto manikin = std::make_unique<BasicManikin>(
      "Fixture", "Body",
      CompoundBodyPart::Children{ste, bec, trunk, MakeFixtureLeg(hip_l, "L"),
                                 MakeFixtureLeg(hip_r, "R")});
  InnerModel& model = manikin->getInnerModel();
  model.addSymmetricCompounds("LeftLeg", "RightLeg");
  model.addSymmetricOthers("HipL", "HipR");
  for (const char* axis : {"-x", "-y", "-z"}) {
    model.addSymmetricOthers(std::string("HipL") + axis, std::string("HipR") + axis);
  }
  model.addInvertedDOF("HipL-z");
  // Values that the construction by gender replaces.
  manikin->getAttrList().addAttribute(new StringAttr(kAttrGender, "Stored"), true);
  manikin->getAttrList().addAttribute(new StringAttr(kAttrSeat, "STORED"), true);
  korvel_test::FixtureSkinOptions options;
  options.scale_upper = 1e6;
  korvel_test::XmlDocument doc(korvel_test::FixtureSkinXml(options));
  SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
  SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
  return manikin;
}

// The measure posture: a posture unlike the others, so that the centres of
// gravity are taken in it.
inline std::map<std::string, double> MeasurePostureValues() {
  return {{"GHZ-y", 0.1}, {"LWS-x", 0.05}, {"HipL-y", 0.3}, {"KneeL-y", -0.5}, {"HipR-x", -0.2}};
}

// Writes the generated files into `dir`; returns their names.
inline std::vector<std::string> WriteFixtureFiles(const std::string& dir) {
  std::unique_ptr<BasicManikin> manikin = MakeFixtureManikin();
  auto path = [&dir](const std::string& name) { return dir + "/" + name; };
  ModelFile(path("model_definition/Fixture.def")).save(*manikin, ModelFile::Plain);
  {
    auto* tamber = new NSCommonCode::PointContainer<NSKorvel::TamberPoint, 1, 1>(
        "TamberPointContainer", *manikin);
    const struct {
      const char* name;
      const char* part;
      Point3d local;
    } points[] = {{"TPHead", "Trunk", Point3d(0, 0, 55)},
                  {"TPKneeL", "LThigh", Point3d(5, 0, -40)},
                  {"TPKneeR", "RThigh", Point3d(5, 0, -40)},
                  {"TPToeL", "LFoot", Point3d(22, 0, -6)}};
    for (const auto& p : points) {
      auto* point = new NSKorvel::TamberPoint(
          manikin->getInnerModel().findRef<SimpleBodyPart>(p.part), p.name);
      point->setLocalCoordinates(p.local);
      tamber->addPoint(point);
    }
    ModelFile(path("model_definition/Fixture_tamberpoints.def")).save(*tamber, ModelFile::Plain);
    delete tamber;
  }
  ModelFile(path("anthropometry/Fixture.basedims"))
      .save(BodyDimensions(*manikin, false), ModelFile::Plain);
  // The measuring posture "standing" of the measures, and the posture of
  // the smoothing.
  for (const char* file : {"anthropometry/standing", "anthropometry/standing.posture"}) {
    ModelFile(path(file)).save(NSModelFoundation::Posture(*manikin, false), ModelFile::Plain);
  }
  for (const auto& entry : MeasurePostureValues()) {
    manikin->findRef<DegreeOfFreedom>(entry.first).setCurrentValue(entry.second);
  }
  ModelFile(path("measure_postures/FixtureMeasurePosture.pos"))
      .save(NSModelFoundation::Posture(*manikin, false), ModelFile::Plain);
  return {"model_definition/Fixture.def",   "model_definition/Fixture_tamberpoints.def",
          "anthropometry/Fixture.basedims", "anthropometry/standing",
          "anthropometry/standing.posture", "measure_postures/FixtureMeasurePosture.pos"};
}

}  // namespace fixture_generator

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MISC_TESTS_FIXTURE_GENERATOR_H
