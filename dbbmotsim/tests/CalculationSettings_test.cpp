// The calculation settings: defaults, each step element with its
// flag, repeats (flags stay set, joints accumulate, the first key frame of
// a name wins), the word tables and the key-frame numbers of the table.
#include "dbbmotsim/CalculationSettings.h"

#include <gtest/gtest.h>

#include <memory>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/tests/model_xml.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

using NSAnimCore::BaseException;
using Settings = NSAnimCore::CalculationSettings;

// The XML document lives until this function returns, so the settings must have copied what they
// need from the node by then. Exceptions from the constructor pass through to the caller, which
// the tests of malformed input rely on.
std::unique_ptr<Settings> Read(const std::string& children) {
  motion_test::ModelXml xml("<SPECIFICATION_CALCULATION_PROCESS>" + children +
                            "</SPECIFICATION_CALCULATION_PROCESS>");
  return std::make_unique<Settings>(xml.node());
}

TEST(CalculationSettingsTest, WithoutChildrenEverythingIsDefault) {
  // An element that is not known is skipped without an error and changes no default.
  const auto s = Read("<UNKNOWN_STEP/>");
  EXPECT_FALSE(s->doJointAngleInterpolation() || s->doGenerationBodyPointTrajectories() ||
               s->doTrajectoryAdaption() || s->doInverseKinematicAdaption());
  EXPECT_EQ(s->getSelectionKernel(), "");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s->getPercentageProgress(i), 0);
  EXPECT_TRUE(s->getKeyFrameIdentification().keyFrames.empty());
  EXPECT_EQ(s->getInverseKinematicAdaption().getBasisPostureModel(), PM_UNKNOWN);
  // Rate 1 as the default means that the inverse-kinematic adaption works on the frames without
  // leaving some out.
  EXPECT_EQ(s->getInverseKinematicAdaption().getFrameFilterRate(), 1);
  // Empty as long as there is no TRAJECTORY_ADAPTION element. Once there is one without
  // KEY_POSTURES, the direction is FORWARD, as the next test shows.
  EXPECT_EQ(s->getTrajectoryAdaption().getDirection(), "");
  EXPECT_EQ(s->getNumberInterpolatedPostures(), 0);
}

TEST(CalculationSettingsTest, StepsFlagsAndRepeats) {
  // Repeated elements are not all treated alike: joints of the interpolation are added to the
  // earlier ones, while the body points and the IK settings of a later element replace them. The
  // percentage is taken from the last element.
  const auto s = Read(
      "<REFERENCE_MOTION_GENERATION SelectionKernel=\"MOTION_SELECTION\" "
      "PercentageProgress=\"40\"/>"
      "<JOINT_ANGLE_INTERPOLATION PercentageProgress=\"5\"><JOINT_LIST><JOINT Name=\"A\"/>"
      "</JOINT_LIST></JOINT_ANGLE_INTERPOLATION>"
      "<JOINT_ANGLE_INTERPOLATION PercentageProgress=\"6\"><JOINT_LIST><JOINT Name=\"B\"/>"
      "</JOINT_LIST><JOINT_LIST><JOINT Name=\"C\"/></JOINT_LIST></JOINT_ANGLE_INTERPOLATION>"
      "<JOINT_ANGLE_INTERPOLATION PercentageProgress=\"7\"/>"
      "<GENERATION_BODY_POINT_TRAJECTORIES PercentageProgress=\"10\" ReferenceBodyPoint=\"GHZ\">"
      "<BODY_POINT_LIST><BODY_POINT Name=\"P2\"/><BODY_POINT Name=\"P1\"/></BODY_POINT_LIST>"
      "</GENERATION_BODY_POINT_TRAJECTORIES>"
      "<GENERATION_BODY_POINT_TRAJECTORIES PercentageProgress=\"11\" ReferenceBodyPoint=\"\">"
      "<BODY_POINT_LIST><BODY_POINT Name=\"Q\"/></BODY_POINT_LIST>"
      "</GENERATION_BODY_POINT_TRAJECTORIES>"
      "<TRAJECTORY_ADAPTION PercentageProgress=\"20\" AdaptationMethod=\"ACCELERATION_PRESERVING\""
      " DoJointAngleAdaption=\"YES\"><BODY_POINT_LIST><BODY_POINT Name=\"N\"/>"
      "<BODY_POINT Name=\"K\" Reference=\"KEY_POSTURE\"/>"
      "<BODY_POINT Name=\"C\" Reference=\"CONTROL_POINT\"/>"
      "<BODY_POINT Name=\"B\" Reference=\"KEY_POSTURE_AND_CONTROL_POINT\"/>"
      "<BODY_POINT Name=\"O\" Reference=\"other\"/></BODY_POINT_LIST></TRAJECTORY_ADAPTION>"
      "<IK_ADAPTION PercentageProgress=\"15\" PreAdjustmentPoint=\"GHZ\" BasisPostureModel=\"AUTO\""
      " FrameFilterRate=\"3\"><TARGET_BODY_POINT_LIST><BODY_POINT Name=\"T\"/>"
      "</TARGET_BODY_POINT_LIST><JOINT_LIST><JOINT Name=\"J\"/></JOINT_LIST></IK_ADAPTION>"
      "<IK_ADAPTION PercentageProgress=\"16\" PreAdjustmentPoint=\"GHZ\" BasisPostureModel=\"car\""
      " FrameFilterRate=\"2\"><TARGET_BODY_POINT_LIST><BODY_POINT Name=\"T\"/>"
      "</TARGET_BODY_POINT_LIST></IK_ADAPTION>"
      "<POSTURE_INTERPOLATION NumberInterpolatedPostures=\"4\"/>");
  EXPECT_EQ(s->getSelectionKernel(), "MOTION_SELECTION");
  EXPECT_TRUE(s->doJointAngleInterpolation());
  EXPECT_EQ(s->getJointList(), (Settings::tNameList{"A", "B"}));  // only the first JOINT_LIST
  EXPECT_TRUE(s->doGenerationBodyPointTrajectories());        // stays set over the repeat
  // The second element replaces the reference GHZ by an empty one and the points P1 and P2 by Q.
  // An empty reference would not set the flag by itself, so the flag checked above is the first
  // element's.
  EXPECT_EQ(s->getGenBodyPointTrajectories().getReferenceBodyPoint(), "");
  ASSERT_EQ(s->getGenBodyPointTrajectories().getTrajectoryBodyPoints().size(), 1u);
  EXPECT_EQ(s->getGenBodyPointTrajectories().getBodyPointMap().count("Q"), 1u);
  const auto& adaption = s->getTrajectoryAdaption();
  EXPECT_TRUE(s->doTrajectoryAdaption());
  EXPECT_TRUE(adaption.getDoJointAngleAdaption());
  EXPECT_EQ(adaption.getDirection(), "FORWARD");
  EXPECT_TRUE(adaption.getKeyPostures().empty());
  // The full list takes the points whatever their Reference says. N, without the attribute, counts
  // as a key-posture point, B belongs to both partial lists, and O, whose word is not known, to
  // neither.
  EXPECT_EQ(adaption.getBodyPointList(), (Settings::tNameList{"B", "C", "K", "N", "O"}));
  EXPECT_EQ(adaption.getKeyPostureBodyPointList(), (Settings::tNameList{"B", "K", "N"}));
  EXPECT_EQ(adaption.getControlPointBodyPointList(), (Settings::tNameList{"B", "C"}));
  EXPECT_TRUE(s->doInverseKinematicAdaption());  // set by the first, kept over the second
  // The words are case-sensitive: "car" is not one of them and gives PM_UNKNOWN without an
  // exception. It replaces the model that AUTO had set.
  EXPECT_EQ(s->getInverseKinematicAdaption().getBasisPostureModel(), PM_UNKNOWN);
  EXPECT_EQ(s->getInverseKinematicAdaption().getFrameFilterRate(), 2);
  // The second IK_ADAPTION has no JOINT_LIST, and the J of the first one is not kept.
  EXPECT_TRUE(s->getInverseKinematicAdaption().getJointList().empty());
  // The order is that of the step indexes. The repeats give 7 from 5, 6, 7, then 11 from 10, 11
  // and 16 from 15, 16. The last entry, key-frame identification, stays 0 because its element is
  // absent.
  const int shares[6] = {40, 7, 11, 20, 16, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s->getPercentageProgress(i), shares[i]) << i;
  EXPECT_EQ(s->getNumberInterpolatedPostures(), 4);
  // clone() returns a raw pointer that the caller owns, hence the smart pointer.
  std::unique_ptr<Settings> copy(s->clone());
  EXPECT_EQ(copy->getJointList(), s->getJointList());
  EXPECT_TRUE(copy->doInverseKinematicAdaption());
}

TEST(CalculationSettingsTest, FlagsThatStayClear) {
  // Joint interpolation is switched on by the presence of a JOINT_LIST, even an empty one.
  // Body-point generation needs a list and a reference point, and the rows leave out one at a
  // time. Inverse kinematics likewise needs its list and a pre-adjustment point that is not empty.
  const struct {
    const char* xml;
    bool joints, trajectories, ik;
  } cases[] = {
      {"<JOINT_ANGLE_INTERPOLATION PercentageProgress=\"1\"><JOINT_LIST/>"
       "</JOINT_ANGLE_INTERPOLATION>",
       true, false, false},
      {"<JOINT_ANGLE_INTERPOLATION PercentageProgress=\"1\"/>", false, false, false},
      {"<GENERATION_BODY_POINT_TRAJECTORIES PercentageProgress=\"1\" ReferenceBodyPoint=\"\">"
       "<BODY_POINT_LIST><BODY_POINT Name=\"A\"/></BODY_POINT_LIST>"
       "</GENERATION_BODY_POINT_TRAJECTORIES>",
       false, false, false},
      {"<GENERATION_BODY_POINT_TRAJECTORIES PercentageProgress=\"1\" ReferenceBodyPoint=\"G\"/>",
       false, false, false},
      {"<IK_ADAPTION PercentageProgress=\"1\" PreAdjustmentPoint=\"G\" BasisPostureModel=\"STEH\""
       " FrameFilterRate=\"1\"><TRAJECTORY_BODY_POINT_LIST><BODY_POINT Name=\"T\"/>"
       "</TRAJECTORY_BODY_POINT_LIST></IK_ADAPTION>",
       false, false, true},
      {"<IK_ADAPTION PercentageProgress=\"1\" PreAdjustmentPoint=\"\" BasisPostureModel=\"STEH\""
       " FrameFilterRate=\"1\"><TRAJECTORY_BODY_POINT_LIST><BODY_POINT Name=\"T\"/>"
       "</TRAJECTORY_BODY_POINT_LIST></IK_ADAPTION>",
       false, false, false},
      {"<IK_ADAPTION PercentageProgress=\"1\" PreAdjustmentPoint=\"G\" BasisPostureModel=\"AUTO\""
       " FrameFilterRate=\"1\"/>",
       false, false, false},
  };
  for (const auto& c : cases) {
    // Each row gets new settings, because a flag that was once set would stay set and hide a later
    // row's result.
    const auto s = Read(c.xml);
    EXPECT_EQ(s->doJointAngleInterpolation(), c.joints) << c.xml;
    EXPECT_EQ(s->doGenerationBodyPointTrajectories(), c.trajectories) << c.xml;
    EXPECT_EQ(s->doInverseKinematicAdaption(), c.ik) << c.xml;
  }
  // The two known words of the posture table. The fallback to PM_UNKNOWN for other words is
  // covered by the repeats test above.
  EXPECT_EQ(Settings::postureModel("STEH"), PM_STANDING);
  EXPECT_EQ(Settings::postureModel("AUTO"), PM_CAR);
}

TEST(CalculationSettingsTest, KeyPosturesAndKeyFrames) {
  // END and GRASP are each defined twice with different contents, so that the checks below can
  // tell which definition was kept.
  const auto s = Read(
      "<TRAJECTORY_ADAPTION PercentageProgress=\"1\" AdaptationMethod=\"M\" "
      "DoJointAngleAdaption=\"yes\"><KEY_POSTURES Direction=\"BACKWARD\">"
      "<POSTURE KeyFrameName=\"END\" PreAdjustmentPoint=\"GHZ\" BasisPostureModel=\"STEH\">"
      "<JOINT_LIST><JOINT Name=\"GELR\"/></JOINT_LIST><BODY_POINT_LIST>"
      "<BODY_POINT Name=\"A\" Continue=\"YES\"/><BODY_POINT Name=\"B\" Continue=\"NO\"/>"
      "<BODY_POINT Name=\"C\"/></BODY_POINT_LIST></POSTURE>"
      "<POSTURE KeyFrameName=\"END\" PreAdjustmentPoint=\"X\" BasisPostureModel=\"AUTO\"/>"
      "</KEY_POSTURES></TRAJECTORY_ADAPTION>"
      "<KEY_FRAME_IDENTIFICATION PercentageProgress=\"9\" ImportFunction=\"TRIAL_KEY_FRAME_TABLE\">"
      "<DEFINITION><KEY_FRAME KeyFrameName=\"GRASP\" KeyFrameNumber=\"0.5\" "
      "KeyFrameNumberInterpretation=\"RELATIVE\"/><KEY_FRAME KeyFrameName=\"GRASP\" "
      "KeyFrameNumber=\"7\" KeyFrameNumberInterpretation=\"ABSOLUTE\"/><KEY_FRAME "
      "KeyFrameName=\"ANY\" KeyFrameNumber=\"0\" KeyFrameNumberInterpretation=\"ALL\"/>"
      "</DEFINITION></KEY_FRAME_IDENTIFICATION>");
  const auto& adaption = s->getTrajectoryAdaption();
  // "yes" in lower case does not count as YES, and it raises no error.
  EXPECT_FALSE(adaption.getDoJointAngleAdaption());
  EXPECT_EQ(adaption.getDirection(), "BACKWARD");
  // Two postures named END leave one entry, and its pre-adjustment point GHZ and standing model
  // are those of the first.
  ASSERT_EQ(adaption.getKeyPostures().size(), 1u);
  const auto& posture = adaption.getKeyPostures().at("END");
  EXPECT_EQ(posture.getPreAdjustmentPoint(), "GHZ");
  EXPECT_EQ(posture.getBasisPostureModel(), PM_STANDING);
  EXPECT_EQ(posture.getJointList(), (Settings::tNameList{"GELR"}));
  EXPECT_EQ(posture.getBodyPointList(), (Settings::tNameList{"A", "B", "C"}));
  // A point continues just for Continue="YES". NO and a missing attribute have the same effect,
  // but both points remain in the full list above.
  EXPECT_EQ(posture.getContinueBodyPointList(), (Settings::tNameList{"A"}));
  const auto& id = s->getKeyFrameIdentification();
  EXPECT_EQ(id.importFunction, "TRIAL_KEY_FRAME_TABLE");
  EXPECT_EQ(s->getPercentageProgress(Settings::KEY_FRAME_IDENTIFICATION), 9);
  // GRASP and ANY. The second GRASP, absolute 7, is dropped in favour of the relative 0.5.
  ASSERT_EQ(id.keyFrames.size(), 2u);
  EXPECT_EQ(id.keyFrames.at("GRASP").number, 0.5);
  EXPECT_EQ(id.keyFrames.at("GRASP").interpretation, NSAnimCore::KFI_RELATIVE);
  std::unique_ptr<Settings::KeyFrameIdentification> copy(Settings::clone(id));
  EXPECT_EQ(copy->keyFrames.size(), 2u);

  // Changed on the copy, so the identification inside the settings keeps its import function. With
  // NONE the numbers come from the definitions, and the table path, which does not exist, causes
  // no failure.
  copy->importFunction = "NONE";
  AC_InterpretKeyFrames(*copy, 11, "/no/such/table.csv");
  // With 11 frames the indexes run from 0 to 10, and the relative number 0.5 gives the middle one,
  // 5.
  EXPECT_EQ(AC_GetKeyFrameNumber("GRASP"), 5);
  // A key frame interpreted as ALL has no single index and gives -1. An unknown name gives the
  // same value, so a caller cannot tell the two apart by the number.
  EXPECT_EQ(AC_GetKeyFrameNumber("ANY"), -1);
  EXPECT_EQ(AC_GetKeyFrameNumber("NONE"), -1);

  // Unlike the posture model, an unknown interpretation word is an error. Wrong case and an empty
  // word are refused alike, with the code 57 that the coordinate letters use too.
  for (const char* word : {"relative", "Absolute", ""}) {
    try {
      Read(std::string("<KEY_FRAME_IDENTIFICATION PercentageProgress=\"1\" ImportFunction=\"\">"
                       "<DEFINITION><KEY_FRAME KeyFrameName=\"A\" KeyFrameNumber=\"1\" "
                       "KeyFrameNumberInterpretation=\"") +
           word + "\"/></DEFINITION></KEY_FRAME_IDENTIFICATION>");
      ADD_FAILURE() << word;
    } catch (const BaseException& e) {
      EXPECT_EQ(e.getErrorCode(), 57);
      EXPECT_EQ(e.getMessage(), std::string("Unknown interpretation type string ( ") + word + " )");
    }
  }
  // A missing attribute, here PercentageProgress, is reported by the XML layer with its own
  // exception type and not as a BaseException.
  EXPECT_THROW(Read("<REFERENCE_MOTION_GENERATION SelectionKernel=\"M\"/>"),
               NS_XMLInputOutput::XMLInputOutputException);
  // KEY_POSTURES may be left out, and the direction is then FORWARD. If the element is there,
  // however, it must not be bare as it is here, without its Direction.
  EXPECT_THROW(Read("<TRAJECTORY_ADAPTION PercentageProgress=\"1\" AdaptationMethod=\"M\" "
                    "DoJointAngleAdaption=\"YES\"><KEY_POSTURES/></TRAJECTORY_ADAPTION>"),
               NS_XMLInputOutput::XMLInputOutputException);
}

}  // namespace KORVEL_UNITY_ID
