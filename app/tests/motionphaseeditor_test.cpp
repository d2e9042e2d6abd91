// The motion phase editor's parameter curves on the standard Man: the
// derivatives against numpy's gradient and second differences, the values
// against the kernel read after posing each key frame, the joints and points
// the parameter list offers, the texts and descriptions (with the bounded
// name), and the diagram's range and view window.
#include "app/motion/motionphaseeditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/geoenv_fixture.h"
#include "base/str.h"
#include "misc/motion/inbetween.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"

namespace motionphaseeditor_test {

class MotionPhaseEditorTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TW_InitInBetweening(man_), 0);
    tListObject list{};
    ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    shoulder_ = list.joints.ids[5];
    DestroyListObjectCont(&list, LT_JOINTS);
  }
  void TearDown() override {
    TW_DeleteAllKeyFrames(man_);
    TW_DeInitInBetweening(man_);
    GeoEnvTest::TearDown();
  }
  // n key frames of the shoulder's x angle drawn at random inside its
  // limits, at the frame rate; the angles the kernel took for each.
  std::vector<double> RandomMotion(int n, double rate, unsigned seed) {
    t3DDof limits{};
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, shoulder_, &limits), 0);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(limits.dofLimits[0][0] + 1,
                                             limits.dofLimits[0][1] - 1);
    std::vector<double> taken;
    for (int k = 0; k < n; ++k) {
      t3DAngle a = {0, 0, 0};
      KVS_GetJointAngles(man_, shoulder_, &a);
      a[0] = u(random);
      KVS_MoveJoint(man_, shoulder_, &a, AM_ABSOLUTE);
      KVS_GetJointAngles(man_, shoulder_, &a);
      taken.push_back(a[0]);
      EXPECT_EQ(TW_DefineKeyFrame(man_, -1, 3), 0);
    }
    EXPECT_EQ(TW_SetTimeInformation(man_, 0, rate, 1), 0);
    return taken;
  }
  MotionPhaseParameter Joint(long id, int dof, int dynamics) {
    MotionPhaseParameter p;
    p.type = MPP_JOINT;
    p.objectId = id;
    p.dof = dof;
    p.dynamics = dynamics;
    return p;
  }
  long shoulder_ = 0;
};

TEST(MotionPhaseCurves, DerivativesAreCentralInsideAndOneSidedAtTheEnds) {
  MotionPhaseCurves c;
  MPP_Derivatives({5, 7, 6}, 0.1, &c);
  const std::vector<double> velocity = {20, 5, -10}, acceleration = {-300, -300, -300};
  ASSERT_EQ(c.velocity.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c.velocity[i], velocity[i], 1e-9);
    EXPECT_NEAR(c.acceleration[i], acceleration[i], 1e-9);
  }
  MPP_Derivatives({5, 7}, 0.1, &c);
  EXPECT_TRUE(c.velocity.empty());
  EXPECT_TRUE(c.acceleration.empty());
}

TEST_F(MotionPhaseEditorTest, JointCurvesAreTheKeyAnglesAndNumpysDifferences) {
  const std::vector<double> taken = RandomMotion(20, 25, 7);
  MotionPhaseCurves c;
  MPP_ComputeCurves(man_, Joint(shoulder_, MPP_DOF_X, MPP_VALUE), &c);
  ASSERT_EQ(c.value.size(), 20u);
  for (int k = 0; k < 20; ++k) EXPECT_NEAR(c.value[k], taken[k], 1e-9) << "key frame " << k + 1;
  std::ostringstream data;
  data.precision(17);
  for (double v : c.value) data << v << ' ';
  const std::string script =
      "import sys\nimport numpy as np\n"
      "v=np.array([float(x) for x in sys.argv[1].split()]); dt=1/25.0\n"
      "g=np.gradient(v,dt)\n"
      "a=np.diff(v,2)/dt**2; a=np.concatenate(([a[0]],a,[a[-1]]))\n"
      "print(' '.join(repr(float(x)) for x in np.concatenate((g,a))))\n";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, data.str()}, &out), 0)
      << out;
  std::istringstream in(out);
  for (int i = 0; i < 40; ++i) {
    double expected = 0;
    ASSERT_TRUE(in >> expected) << out;
    const double got = i < 20 ? c.velocity[i] : c.acceleration[i - 20];
    EXPECT_NEAR(got, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << "element " << i;
  }
  EXPECT_EQ(&MPP_SelectCurve(c, MPP_ACCELERATION), &c.acceleration);
  EXPECT_TRUE(MPP_SelectCurve(c, 4).empty());
}

TEST_F(MotionPhaseEditorTest, BodyPointValuesAreTheKernelsCoordinatesInEachKeyFrame) {
  RandomMotion(5, 10, 3);
  std::vector<MotionPhaseItem> points;
  ASSERT_EQ(MPP_ParameterList(man_, MPP_BODYPOINT, &points), 0);
  ASSERT_FALSE(points.empty());
  // A point the shoulder moves: the last one offered.
  MotionPhaseParameter p;
  p.objectId = points.back().id;
  for (int dof : {MPP_DOF_Y, MPP_DOF_MAGNITUDE}) {
    p.dof = dof;
    MotionPhaseCurves c;
    MPP_ComputeCurves(man_, p, &c);
    ASSERT_EQ(c.value.size(), 5u);
    for (long k = 1; k <= 5; ++k) {
      ASSERT_EQ(TW_CalcPosture(man_, TW_MapKeyFrameNumToFrameNum(man_, k)), 0);
      t3DPoint at{};
      ASSERT_EQ(KVS_GetBodyPointCoords(man_, p.objectId, &at), 0);
      const double expected =
          dof == MPP_DOF_Y ? at.y : std::sqrt(at.x * at.x + at.y * at.y + at.z * at.z);
      EXPECT_NEAR(c.value[k - 1], expected, 1e-9) << "dof " << dof << " key frame " << k;
    }
  }
}

TEST_F(MotionPhaseEditorTest, EmptyCurvesForFewKeyFramesAndAMissingAngle) {
  MotionPhaseCurves c;
  RandomMotion(2, 10, 1);
  MPP_ComputeCurves(man_, Joint(shoulder_, MPP_DOF_X, MPP_VALUE), &c);
  EXPECT_TRUE(c.value.empty());
  RandomMotion(1, 10, 2);
  // A joint without a z angle: z gives nothing, Magnitude a curve.
  tListObject list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
  long noZ = 0;
  for (int k = 0; k < list.joints.count && !noZ; ++k) {
    t3DDof limits{};
    if (KVS_GetJointAngleLimits(man_, list.joints.ids[k], &limits) == 0 && !limits.dofExists[2])
      noZ = list.joints.ids[k];
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  ASSERT_NE(noZ, 0);
  MPP_ComputeCurves(man_, Joint(noZ, MPP_DOF_Z, MPP_VALUE), &c);
  EXPECT_TRUE(c.value.empty());
  MPP_ComputeCurves(man_, Joint(noZ, MPP_DOF_MAGNITUDE, MPP_VALUE), &c);
  EXPECT_EQ(c.value.size(), 3u);
  EXPECT_EQ(c.acceleration.size(), 3u);
}

TEST_F(MotionPhaseEditorTest, TheListLeavesOutHandJointsAndFingerPoints) {
  std::vector<MotionPhaseItem> joints, points;
  ASSERT_EQ(MPP_ParameterList(man_, MPP_JOINT_TORQUE, &joints), 0);
  tListObject all{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &all.joints), 0);
  EXPECT_LT(joints.size(), static_cast<std::size_t>(all.joints.count));
  DestroyListObjectCont(&all, LT_JOINTS);
  ASSERT_FALSE(joints.empty());
  for (const MotionPhaseItem& j : joints) {
    EXPECT_FALSE(JointBelongsToElement(man_, j.name.c_str(), "HAL")) << j.name;
    EXPECT_FALSE(JointBelongsToElement(man_, j.name.c_str(), "HAR")) << j.name;
  }
  // Finger points: those whose element lies below a hand in its chain.
  ASSERT_EQ(MPP_ParameterList(man_, MPP_BODYPOINT, &points), 0);
  std::vector<std::string> fingers;
  for (const char* hand : {"HAL", "HAR"}) {
    tListObject chain{};
    ASSERT_EQ(KVS_CalcChainElements(man_, ECT_LINKCHAIN, hand, nullptr, &chain.names), 0);
    for (int i = 1; i < chain.names.count; ++i) fingers.push_back(chain.names.names[i]);
    DestroyListObjectCont(&chain, LT_NAMES);
  }
  ASSERT_FALSE(fingers.empty());
  tListObject bodyPoints{};
  ASSERT_EQ(KVS_GetBodyPoints(man_, &bodyPoints.pointNames), 0);
  int left = 0;
  for (int k = 0; k < bodyPoints.pointNames.count; ++k) {
    char* element = nullptr;
    long kind = 0;
    if (KVS_MapElement2Type(man_, bodyPoints.pointNames.genericNames[k], &element, &kind) != 0)
      continue;
    const std::string e = element ? element : "";
    StrFreeF2(&element, __FILE__, __LINE__);
    bool finger = false;
    for (const std::string& f : fingers) finger = finger || f == e;
    const char* ind = bodyPoints.pointNames.individualNames[k];
    const std::string shown = ind && *ind ? ind : bodyPoints.pointNames.genericNames[k];
    bool listed = false;
    for (const MotionPhaseItem& p : points) listed = listed || p.name == shown;
    // A shown name that maps to no point is passed over as well.
    long probe = 0;
    const bool maps = KVS_MapName2Id(man_, MPM_SKELETON, shown.c_str(), &probe) == 0;
    EXPECT_EQ(listed, !finger && maps) << shown << " on " << e;
    left += finger;
  }
  DestroyListObjectCont(&bodyPoints, LT_POINT_NAMES);
  EXPECT_GT(left, 0);
}

TEST(MotionPhaseTexts, TextsUnitsAndDescriptions) {
  EXPECT_STREQ(MPP_TypeText(3), "Joint Force");
  EXPECT_STREQ(MPP_TypeText(5), "[UNKNOWN]");
  EXPECT_STREQ(MPP_DofText(4), "Magnitude");
  EXPECT_STREQ(MPP_DynamicsText(0), "[UNKNOWN]");
  EXPECT_EQ(MPP_TypeFromText("Joint Torque", 1), 4);
  EXPECT_EQ(MPP_DofFromText("w", 2), 2);
  EXPECT_EQ(MPP_DynamicsFromText("Acceleration", 1), 3);
  EXPECT_EQ(MPP_UnitText(MPP_JOINT, MPP_ACCELERATION), "[\xc2\xb0/s\xc2\xb2]");
  EXPECT_EQ(MPP_UnitText(MPP_JOINT_TORQUE, MPP_VELOCITY), "[Nmm/s]");
  EXPECT_EQ(MPP_UnitText(MPP_BODYPOINT, 4), "[UNKNOWN]");
  MotionPhaseParameter p;
  p.name = "ELBOW";
  p.type = MPP_JOINT;
  p.dof = MPP_DOF_Z;
  p.dynamics = MPP_VELOCITY;
  EXPECT_EQ(MPP_Description(p), "ELBOW (j-z-1)");
  EXPECT_EQ(MPP_AxisLabel(p), "Velocity [\xc2\xb0/s]");
  p.dof = 7;
  EXPECT_EQ(MPP_Description(p), "ELBOW (j-1)");
}

TEST_F(MotionPhaseEditorTest, ADescriptionReadsBackOnlyWhenWhole) {
  // The joints' shown names have blanks; skeleton points' mostly not.
  std::vector<MotionPhaseItem> joints, points;
  ASSERT_EQ(MPP_ParameterList(man_, MPP_JOINT, &joints), 0);
  ASSERT_EQ(MPP_ParameterList(man_, MPP_BODYPOINT, &points), 0);
  const MotionPhaseItem *plain = nullptr, *spaced = nullptr;
  for (const MotionPhaseItem& j : joints)
    if (j.name.find(' ') != std::string::npos) spaced = &j;
  for (const MotionPhaseItem& j : points)
    if (j.name.find(' ') == std::string::npos) plain = &j;
  ASSERT_NE(plain, nullptr);
  MotionPhaseParameter p;
  p.type = MPP_BODYPOINT;
  p.name = plain->name;
  p.dof = MPP_DOF_MAGNITUDE;
  p.dynamics = MPP_ACCELERATION;
  MotionPhaseParameter back;
  ASSERT_TRUE(MPP_ParseDescription(man_, MPP_Description(p).c_str(), &back)) << MPP_Description(p);
  // A joint whose shown name has a blank cannot be read back.
  MotionPhaseParameter kept = back;
  ASSERT_NE(spaced, nullptr);
  p.name = spaced->name;
  p.type = MPP_JOINT_TORQUE;
  EXPECT_FALSE(MPP_ParseDescription(man_, MPP_Description(p).c_str(), &kept));
  EXPECT_EQ(kept.name, back.name);
  EXPECT_EQ(back.type, MPP_BODYPOINT);
  EXPECT_EQ(back.name, plain->name);
  EXPECT_EQ(back.objectId, plain->id);
  EXPECT_EQ(back.genericName, MPP_GenericName(man_, MPP_BODYPOINT, plain->id));
  EXPECT_EQ(back.dof, MPP_DOF_MAGNITUDE);
  EXPECT_EQ(back.dynamics, MPP_ACCELERATION);
  // Not whole, a blank in the name, a name past the bound: unchanged.
  p.name = plain->name;
  p.type = MPP_BODYPOINT;
  const std::string longName(MPP_NAME_MAX + 1, 'A');
  for (const std::string& text : {std::string("ELBOW (j-z)"), std::string("LEFT ELBOW (j-z-1)"),
                                  longName + " (s-x-0)", std::string("")}) {
    MotionPhaseParameter untouched = back;
    EXPECT_FALSE(MPP_ParseDescription(man_, text.c_str(), &untouched)) << text.substr(0, 20);
    EXPECT_EQ(untouched.name, back.name);
    EXPECT_EQ(untouched.type, back.type);
  }
  // An unknown letter keeps that field.
  kept = back;
  ASSERT_TRUE(MPP_ParseDescription(man_, (p.name + " (q-w-9)").c_str(), &kept));
  EXPECT_EQ(kept.type, MPP_BODYPOINT);
  EXPECT_EQ(kept.dof, MPP_DOF_MAGNITUDE);
  EXPECT_EQ(kept.dynamics, MPP_ACCELERATION);
}

TEST(MotionPhaseDiagram, RangeWindowAndPickedFrame) {
  double lo = 0, hi = 0;
  MPP_ValueRange({}, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1);
  MPP_ValueRange({4, 4, 4}, &lo, &hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 5);
  std::vector<double> curve(20);
  for (int k = 0; k < 20; ++k) curve[k] = 10.0 * std::sin(k * 0.4);
  MPP_ValueRange(curve, &lo, &hi);
  EXPECT_DOUBLE_EQ(hi, 10.0 * std::sin(4 * 0.4));
  // A canvas of 605 by 250 pixels: 500 pixels for the key frames.
  const MPP_Window w = MPP_DiagramWindow(20, 0, 10, 605, 250);
  EXPECT_DOUBLE_EQ(w.left, 1 - 19 * 75.0 / 500);
  EXPECT_DOUBLE_EQ(w.right, 20 + 19 * 30.0 / 500);
  EXPECT_DOUBLE_EQ(w.bottom, -2);
  EXPECT_DOUBLE_EQ(w.top, 12);
  EXPECT_EQ(MPP_FrameAtX(4.6), 5);
  EXPECT_EQ(MPP_FrameAtX(4.4), 4);
  EXPECT_EQ(MPP_FrameAtX(-3), 1);
}

}  // namespace motionphaseeditor_test
