// Hand postures on the fixture hands (testsupport/fixture_hand.h) with grasp
// files written into a private GRASP_POSTURE_PATH: file names, applying a
// posture, fingers, and the grasping centre with the posture given back.
#include "ngkernel/common_code/posture_models/hand_posture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/fixture_hand.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::CommonCodeException;
using NSCommonCode::HandPosture;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;

const char* kDefinitions =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
    "<BGraspDefinitions>"
    "<MGraspingType Name=\"GraspFirmly\">"
    "<MGraspingFinger Name=\"Index\"/><MGraspingFinger Name=\"Thumb\"/>"
    "<MGraspingFinger Name=\"Ring\"/><MNonGraspingFinger Name=\"Little\"/>"
    "<MCenter BodyPoint1=\"GHA\" BodyPoint2=\"GD1\" Weight=\"0.25\"/></MGraspingType>"
    "<MGraspingType Name=\"TouchWithThumb\">"
    "<MGraspingFinger Name=\"Thumb\"/><MNonGraspingFinger Name=\"Index\"/>"
    "<MCenter BodyPoint1=\"GD1\" BodyPoint2=\"GHA\" Weight=\"1\"/></MGraspingType>"
    "<MGraspingType Name=\"Press\">"
    "<MCenter BodyPoint1=\"GD1\" BodyPoint2=\"GHA\" Weight=\"0\"/></MGraspingType>"
    "<MGraspingType Name=\"Pull\">"
    "<MCenter BodyPoint1=\"Nowhere\" BodyPoint2=\"GHA\" Weight=\"0.5\"/></MGraspingType>"
    "</BGraspDefinitions></KORVELModelNode>";

// Builds one posture file from name and value pairs, in the given order. std::to_string writes six
// decimals, so a value needing more would be rounded and an exact comparison after reading would
// fail. Names go in unescaped.
std::string PostureFile(const std::vector<std::pair<std::string, double>>& values) {
  std::string text =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BPosture><BDOFBackup-double->";
  for (const auto& v : values) {
    text += "<MDOFInfo Name=\"" + v.first + "\" Value=\"" + std::to_string(v.second) + "\"/>";
  }
  return text + "<MAttrList/></BDOFBackup-double-></BPosture></KORVELModelNode>";
}

// The error number of the exception `f` throws, 0 when none.
long ErrorOf(const std::function<void()>& f) {
  // Only BaseException and its subclasses are turned into a number; any other exception leaves the
  // helper and fails the test.
  try {
    f();
  } catch (const NSModelFoundation::BaseException& e) {
    return e.getErrorNum();
  }
  return 0;
}

class HandPostureTest : public ::testing::Test {
 protected:
  // The installation is built first, with the path of a still empty grasp directory; the body then
  // fills that directory. Each test gets its own set of files, so one may delete a file without
  // harming another.
  HandPostureTest()
      : installation_(
            ini_.write("korvelng.ini", "RUNTIME \"" + korvel_test::SourceDir() +
                                           "/runtime\"\n"
                                           "ERR_MSG \"$RUNTIME/msg\"\n"
                                           "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                           "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                                           "GRASP_POSTURE_PATH \"" +
                                           grasp_.path() + "\"\n")),
        manikin_(korvel_test::MakeFixtureHands()) {
    grasp_.write("GraspDefinitions.def", kDefinitions);
    // A firm grasp of the right hand: an index value beyond its limit, a
    // value of the left hand, a name the manikin lacks; the wrist and the
    // thumb are not mentioned.
    grasp_.write(
        "RGP_GraspFirmly.RDT",
        PostureFile(
            {{"IndexR1-y", 1.2}, {"IndexR2-y", 2.5}, {"IndexL1-y", 0.7}, {"RingR1-y", 0.4}}));
    // The left index value 0.9 differs from the 0.7 in the right hand's file, so a test can tell
    // which file a value came from.
    grasp_.write("LGP_GraspFirmly.RDT", PostureFile({{"IndexL1-y", 0.9}, {"ThumbL1-x", 0.3}}));
    // These three get a right-hand file only. GraspSoftly gets none, which the missing-file check
    // relies on.
    for (const char* word : {"TouchWithThumb", "Press", "Pull"}) {
      grasp_.write(std::string("RGP_") + word + ".RDT", PostureFile({{"IndexR1-y", 0.5}}));
    }
  }

  // The returned object refers to the manikin's own degree of freedom, so setting a value through
  // this temporary changes manikin_.
  DegreeOfFreedom dof(const std::string& name) {
    return manikin_->getInnerModel().findRef<DegreeOfFreedom>(name);
  }
  // The values come in the manikin's iteration order, so two snapshots of the same manikin can be
  // compared element by element.
  std::vector<double> values() {
    std::vector<double> out;
    for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>();
         ++it) {
      out.push_back(it->getCurrentValue());
    }
    return out;
  }

  // Declaration order matters: the initializer of installation_ writes into ini_ and reads the
  // path of grasp_, so both must be constructed before it. They are also destroyed after it.
  korvel_test::TempDir ini_;
  korvel_test::TempDir grasp_;
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(HandPostureTest, FileNamesFromHandAndGraspType) {
  // Hand 1 gives the prefix R and hand 0 gives L. No such file was written, so the name is built
  // without the file having to exist.
  EXPECT_EQ(HandPosture(1, HandPosture::GripWithHand).getPostureFileName(),
            grasp_.path() + "/RGP_GripWithHand.RDT");
  EXPECT_EQ(HandPosture(0, HandPosture::StretchedHand).getPostureFileName(),
            grasp_.path() + "/LGP_StretchedHand.RDT");
  EXPECT_EQ(HandPosture(1, HandPosture::SurroundWithHand).getPostureFileName(),
            grasp_.path() + "/RGP_SurroundWithHand.RDT");
  // Bad hands and grasp types.
  EXPECT_EQ(ErrorOf([] { HandPosture(2, HandPosture::Press).getPostureFileName(); }), 30007);
  EXPECT_EQ(ErrorOf([] { HandPosture(-1, HandPosture::Press).getPostureFileName(); }), 30007);
  EXPECT_EQ(
      ErrorOf([] { HandPosture(1, static_cast<HandPosture::GraspType>(29)).getPostureFileName(); }),
      30007);
  // load and getGraspingCenter must refuse a bad hand with the same number as the file name does.
  EXPECT_EQ(ErrorOf([&] { HandPosture(2, HandPosture::Press).load(*manikin_); }), 30007);
  EXPECT_EQ(ErrorOf([&] { HandPosture(2, HandPosture::Press).getGraspingCenter(*manikin_); }),
            30007);
}

TEST_F(HandPostureTest, LoadSetsOnlyTheHandsNamedDegreesOfFreedom) {
  // These starting values differ from those in the right hand's file, so an unwanted write would
  // show: IndexL1-y, for example, would go from 0.1 to 0.7.
  dof("WristR-x").setCurrentValue(0.3);
  dof("ThumbR1-x").setCurrentValue(0.2);
  dof("IndexL1-y").setCurrentValue(0.1);
  const HandPosture firm(1, HandPosture::GraspFirmly);
  // The posture keeps the file's raw numbers; 2.5 is limited to 1.8 only when load sets it on a
  // manikin. All four entries are kept, including the left-hand one and the unknown RingR1-y.
  EXPECT_EQ(firm.getPostureValues().at("IndexR2-y"), 2.5);
  EXPECT_EQ(firm.getPostureValues().size(), 4u);

  firm.load(*manikin_);
  EXPECT_DOUBLE_EQ(dof("IndexR1-y").getCurrentValue(), 1.2);
  EXPECT_DOUBLE_EQ(dof("IndexR2-y").getCurrentValue(), 1.8);  // clamped to its limit
  EXPECT_DOUBLE_EQ(dof("WristR-x").getCurrentValue(), 0.3);   // not in the file
  EXPECT_DOUBLE_EQ(dof("ThumbR1-x").getCurrentValue(), 0.2);
  EXPECT_DOUBLE_EQ(dof("IndexL1-y").getCurrentValue(), 0.1);  // other hand: not touched

  HandPosture(0, HandPosture::GraspFirmly).load(*manikin_);
  EXPECT_DOUBLE_EQ(dof("IndexL1-y").getCurrentValue(), 0.9);
  EXPECT_DOUBLE_EQ(dof("ThumbL1-x").getCurrentValue(), 0.3);

  // A missing file is the model file's error; a manikin without hands the
  // manikin's error 1.
  const long missing = ErrorOf([&] { HandPosture(1, HandPosture::GraspSoftly).load(*manikin_); });
  // A number below 100 shows that the model file's own error comes through, not one from the 30000
  // range that HandPosture uses.
  EXPECT_GT(missing, 0);
  EXPECT_LT(missing, 100);
  BasicManikin handless(
      "Handless", "Body",
      NSModelFoundation::CompoundBodyPart::Children{new NSModelFoundation::StartBodyPart(
          "STE", {korvel_test::HandDOF("Translation-x", -1, 1),
                  korvel_test::HandDOF("Translation-y", -1, 1),
                  korvel_test::HandDOF("Translation-z", -1, 1)})});
  // ErrorOf would drop the additional information, which is what names the absent hand part here.
  try {
    firm.load(handless);
    ADD_FAILURE() << "no exception";
  } catch (const BasicManikinException& e) {
    EXPECT_EQ(e.getAddInfo(), "C_RHAND");
  }
}

TEST_F(HandPostureTest, FingersOfTheGrasp) {
  const HandPosture firm(1, HandPosture::GraspFirmly);
  std::vector<std::string> names;
  for (const auto* part : firm.getFingers(*manikin_, HandPosture::GraspingFingers)) {
    names.push_back(part->getName());
  }
  // "Ring" is not in the manikin and is left out.
  EXPECT_EQ(names, (std::vector<std::string>{"C_RIndex", "C_RThumb"}));
  // Little is defined for this grasp but absent from the manikin, so the result is empty and no
  // error is raised.
  EXPECT_TRUE(firm.getFingers(*manikin_, HandPosture::NonGraspingFingers).empty());
  const auto left = HandPosture(0, HandPosture::TouchWithThumb)
                        .getFingers(*manikin_, HandPosture::NonGraspingFingers);
  // An assertion, because the next line dereferences begin().
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ((*left.begin())->getName(), "C_LIndex");

  // Finger type 2 reads no file: it works without a definitions file.
  std::remove(grasp_.file("GraspDefinitions.def").c_str());
  EXPECT_TRUE(firm.getFingers(*manikin_, 2).empty());
  // The same object read the definitions successfully above, so failing now shows that they are
  // read again on each call.
  EXPECT_NE(ErrorOf([&] { firm.getFingers(*manikin_, 0); }), 0);
}

// GripWithHand has neither a definition nor a posture file. Expecting 30007 for it means the
// missing definition is reported, not the missing file.
TEST_F(HandPostureTest, GraspingCentreWithThePostureGivenBack) {
  // Nonzero starting values make the check meaningful: resetting the hand to zero would not pass
  // for giving the posture back.
  dof("WristR-z").setCurrentValue(0.4);
  dof("IndexR1-y").setCurrentValue(-0.2);
  const std::vector<double> before = values();

  // The expected points: the posture applied by hand, read, and undone.
  auto pointsInGrasp = [&](const HandPosture& h) {
    // keep restores the manikin when the lambda ends. The pair of points is built before that, so
    // it still holds the positions in the grasp.
    NSModelFoundation::Posture keep(*manikin_, true);
    h.load(*manikin_);
    return std::make_pair(manikin_->getWorldCoordinates("GHAR"),
                          manikin_->getWorldCoordinates("GD1R"));
  };
  struct Case {
    HandPosture::GraspType grasp;
    double w;  // weight of the first point
    bool hand_first;
  };
  // The rows must agree with kDefinitions. Weights 1 and 0 are the ends of the range, where the
  // centre falls on one of the two points.
  for (const Case& c :
       {Case{HandPosture::GraspFirmly, 0.25, true}, Case{HandPosture::TouchWithThumb, 1.0, false},
        Case{HandPosture::Press, 0.0, false}}) {
    const HandPosture h(1, c.grasp);
    const auto [hand, tip] = pointsInGrasp(h);
    const Point3d p1 = c.hand_first ? hand : tip;
    const Point3d p2 = c.hand_first ? tip : hand;
    const Point3d centre = h.getGraspingCenter(*manikin_);
    EXPECT_NEAR(centre.x(), c.w * p1.x() + (1 - c.w) * p2.x(), 1e-12) << c.grasp;
    EXPECT_NEAR(centre.y(), c.w * p1.y() + (1 - c.w) * p2.y(), 1e-12) << c.grasp;
    EXPECT_NEAR(centre.z(), c.w * p1.z() + (1 - c.w) * p2.z(), 1e-12) << c.grasp;
    // Compared exactly, without a tolerance: every degree of freedom must get back the very value
    // it had.
    EXPECT_EQ(values(), before) << c.grasp;

    // In hand coordinates: the inverse of HAR's frame applied to the centre.
    const Point3d local = h.getLocalGraspingCenter(*manikin_);
    // The frame is read after the posture was given back. That still fits the centre, as the
    // posture files set no wrist value.
    const auto& frame =
        manikin_->getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>("HAR").getCoordSys();
    const Point3d back = frame * local;
    // The tolerance is wider than above because going into hand coordinates and back adds
    // rounding.
    EXPECT_NEAR(back.x(), centre.x(), 1e-9);
    EXPECT_NEAR(back.y(), centre.y(), 1e-9);
    EXPECT_NEAR(back.z(), centre.z(), 1e-9);
    EXPECT_EQ(values(), before);
  }

  // A centre point the manikin lacks: error 7, and the posture is back.
  EXPECT_EQ(ErrorOf([&] { HandPosture(1, HandPosture::Pull).getGraspingCenter(*manikin_); }),
            30007);
  // The posture must also come back when the call ends by an exception.
  EXPECT_EQ(values(), before);
  // A grasp word missing from the definitions: error 7.
  EXPECT_EQ(
      ErrorOf([&] { HandPosture(1, HandPosture::GripWithHand).getGraspingCenter(*manikin_); }),
      30007);
  // The same for the fingers.
  EXPECT_EQ(ErrorOf([&] { HandPosture(1, HandPosture::GripWithHand).getFingers(*manikin_, 0); }),
            30007);
}

TEST_F(HandPostureTest, MissingGraspPathIsTheErrorOfTheOperation) {
  korvel_test::TempDir ini;
  // This installation takes over from the fixture's while it lives. Its file has no
  // GRASP_POSTURE_PATH, and HandPosture looks the path up at the time of the call.
  korvel_test::KernelInstallation without(ini.write(
      "korvelng.ini",
      "RUNTIME \"" + korvel_test::SourceDir() + "/runtime\"\nERR_MSG \"$RUNTIME/msg\"\n"));
  EXPECT_EQ(ErrorOf([] { HandPosture::definitionsPath(); }), 42);
  // Hand and grasp are valid here, so the missing path's own number must come through, not 30007.
  EXPECT_EQ(ErrorOf([] { HandPosture(1, HandPosture::Press).getPostureFileName(); }), 42);
}

}  // namespace KORVEL_UNITY_ID
