// The motion phase editor's parameter curves on the standard Man: the
// derivatives against numpy's gradient and second differences, the values
// against the kernel read after posing each key frame, the joints and points
// the parameter list offers, the texts and descriptions (with the bounded
// name), and the diagram's range and view window.
#include "app/motion/motionphaseeditor.h"
#include "app/motion/motionphaseeditor_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/core/kvdlgutil.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/tests/geoenv_fixture.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsworkst.h"
#include "misc/motion/inbetween.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"

namespace motionphaseeditor_test {

// Checks the editor in layers over one motion of random shoulder angles: the curves computed from
// the key frames, the list of key frame definitions whose numbers are derived from each other and
// from those curves, the file format, and finally the window that edits the same list. The fixture
// prepares the in-betweening and the definition list for the manikin, and RandomMotion then adds
// the key frames a test needs. Definitions live in a store shared by the MPK_ functions, so a test
// that starts over calls MPK_Reset and MPK_SetManikin again. After inserting definitions that
// depend on others, it calls MPK_RecomputeAll before reading numbers.
class MotionPhaseEditorTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    // In-betweening has to be set up before key frames can be defined; TearDown undoes the steps
    // in the opposite order, the window and the definitions first, then the key frames and the
    // in-betweening they belong to.
    ASSERT_EQ(TW_InitInBetweening(man_), 0);
    MPK_Reset();
    MPK_SetManikin(man_);
    tListObject list{};
    ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    // The id is copied out before the list is freed. The tests rely on the sixth joint of the
    // kernel's list having an x angle.
    shoulder_ = list.joints.ids[5];
    DestroyListObjectCont(&list, LT_JOINTS);
  }
  void TearDown() override {
    MotPhaseEdit_Reset();
    MPK_Reset();
    TW_DeleteAllKeyFrames(man_);
    TW_DeInitInBetweening(man_);
    GeoEnvTest::TearDown();
  }
  // n key frames of the shoulder's x angle drawn at random inside its
  // limits, at the frame rate; the angles the kernel took for each.
  std::vector<double> RandomMotion(int n, double rate, unsigned seed) {
    // EXPECT is used here instead of ASSERT because the function returns a value, and gtest's
    // fatal assertions compile only in functions returning void.
    t3DDof limits{};
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, shoulder_, &limits), 0);
    std::mt19937 random(seed);
    // One unit of distance from both limits keeps the drawn angles away from the ends of the
    // joint's range. The fixed seed makes a run repeatable.
    std::uniform_real_distribution<double> u(limits.dofLimits[0][0] + 1,
                                             limits.dofLimits[0][1] - 1);
    std::vector<double> taken;
    for (int k = 0; k < n; ++k) {
      t3DAngle a = {0, 0, 0};
      KVS_GetJointAngles(man_, shoulder_, &a);
      a[0] = u(random);
      KVS_MoveJoint(man_, shoulder_, &a, AM_ABSOLUTE);
      // The angle is read back after the move, so the tests compare with what the kernel holds and
      // not with the number drawn.
      KVS_GetJointAngles(man_, shoulder_, &a);
      taken.push_back(a[0]);
      // Key frames are appended: a second call of RandomMotion adds to the frames already there,
      // as the test with 2 and then 1 key frame uses. The time information is set once they exist.
      EXPECT_EQ(TW_DefineKeyFrame(man_, -1, 3), 0);
    }
    EXPECT_EQ(TW_SetTimeInformation(man_, 0, rate, 1), 0);
    return taken;
  }
  // Sets the id but no name, which is enough for the curve functions; what works with names, such
  // as the descriptions and the files, needs p.name filled as well.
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
  // Velocity by hand: (7 - 5) / 0.1 = 20 at the start, (6 - 5) / 0.2 = 5 inside, (6 - 7) / 0.1 =
  // -10 at the end. The one second difference, (5 - 2 * 7 + 6) / 0.01 = -300, is repeated at both
  // ends so that the curves have equal length.
  MPP_Derivatives({5, 7, 6}, 0.1, &c);
  const std::vector<double> velocity = {20, 5, -10}, acceleration = {-300, -300, -300};
  ASSERT_EQ(c.velocity.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c.velocity[i], velocity[i], 1e-9);
    EXPECT_NEAR(c.acceleration[i], acceleration[i], 1e-9);
  }
  // The same object is passed again with its old curves still in it: too few values must clear
  // them and not leave the previous result behind.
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
  // 17 significant digits carry a double through text without loss, so the comparison measures the
  // formulas and not the printing.
  data.precision(17);
  for (double v : c.value) data << v << ' ';
  // The script takes the values as one argument and prints 40 numbers, the 20 velocities and then
  // the 20 accelerations. Its time step of 1/25 has to match the rate given to RandomMotion, and
  // concatenating the first and last second difference copies the repetition at the ends.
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
    // The tolerance is 1e-9 for small values and grows with the expected value above 1, since
    // dividing twice by a step of 0.04 makes the accelerations large.
    EXPECT_NEAR(got, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << "element " << i;
  }
  // The selection returns a reference into the curves passed in, so the result may be used only as
  // long as that object lives. An unknown kind such as 4 gives an empty curve.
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
  // Type and dynamics stay at their defaults, which the expected values below show to be a body
  // point and the plain value.
  p.objectId = points.back().id;
  for (int dof : {MPP_DOF_Y, MPP_DOF_MAGNITUDE}) {
    p.dof = dof;
    MotionPhaseCurves c;
    MPP_ComputeCurves(man_, p, &c);
    ASSERT_EQ(c.value.size(), 5u);
    for (long k = 1; k <= 5; ++k) {
      // The manikin is posed anew for each key frame and its number first mapped to a frame
      // number, since TW_CalcPosture counts frames and not key frames. This gives an expected
      // value that does not pass through the curve code.
      ASSERT_EQ(TW_CalcPosture(man_, TW_MapKeyFrameNumToFrameNum(man_, k)), 0);
      t3DPoint at{};
      ASSERT_EQ(KVS_GetBodyPointCoords(man_, p.objectId, &at), 0);
      // Magnitude of a point is its distance from the origin of the coordinates, not a path length
      // between key frames.
      const double expected =
          dof == MPP_DOF_Y ? at.y : std::sqrt(at.x * at.x + at.y * at.y + at.z * at.z);
      EXPECT_NEAR(c.value[k - 1], expected, 1e-9) << "dof " << dof << " key frame " << k;
    }
  }
}

TEST_F(MotionPhaseEditorTest, EmptyCurvesForFewKeyFramesAndAMissingAngle) {
  MotionPhaseCurves c;
  RandomMotion(2, 10, 1);
  // Two key frames are too few for a second difference, so the value curve is withheld too; the
  // next call adds the third, which is the smallest number that gives curves.
  MPP_ComputeCurves(man_, Joint(shoulder_, MPP_DOF_X, MPP_VALUE), &c);
  EXPECT_TRUE(c.value.empty());
  RandomMotion(1, 10, 2);
  // A joint without a z angle: z gives nothing, Magnitude a curve.
  tListObject list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
  long noZ = 0;
  // The first joint without a z angle is taken; noZ doubles as the loop's end mark, so 0
  // afterwards means that none was found and the test stops.
  for (int k = 0; k < list.joints.count && !noZ; ++k) {
    t3DDof limits{};
    if (KVS_GetJointAngleLimits(man_, list.joints.ids[k], &limits) == 0 && !limits.dofExists[2])
      noZ = list.joints.ids[k];
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  ASSERT_NE(noZ, 0);
  MPP_ComputeCurves(man_, Joint(noZ, MPP_DOF_Z, MPP_VALUE), &c);
  EXPECT_TRUE(c.value.empty());
  // Magnitude is still defined when an axis is missing, so the same joint gives a full set of
  // three values, derivatives included.
  MPP_ComputeCurves(man_, Joint(noZ, MPP_DOF_MAGNITUDE, MPP_VALUE), &c);
  EXPECT_EQ(c.value.size(), 3u);
  EXPECT_EQ(c.acceleration.size(), 3u);
}

TEST_F(MotionPhaseEditorTest, TheListLeavesOutHandJointsAndFingerPoints) {
  std::vector<MotionPhaseItem> joints, points;
  ASSERT_EQ(MPP_ParameterList(man_, MPP_JOINT_TORQUE, &joints), 0);
  tListObject all{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &all.joints), 0);
  // Without this check the loop below could pass on a list from which nothing had been left out.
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
    // The count starts at 1 because the chain's first entry is passed over: points on that element
    // are expected to stay in the list, only those further down the chain to be left out.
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
    // The element's name is allocated for the caller; it is copied into a string and freed at
    // once, so the checks further down need no clean-up. Points without an element are not judged.
    if (KVS_MapElement2Type(man_, bodyPoints.pointNames.genericNames[k], &element, &kind) != 0)
      continue;
    const std::string e = element ? element : "";
    StrFreeF2(&element, __FILE__, __LINE__);
    bool finger = false;
    for (const std::string& f : fingers) finger = finger || f == e;
    const char* ind = bodyPoints.pointNames.individualNames[k];
    // The individual name is shown when the point has one, otherwise the generic name. The list is
    // searched by this shown name, as that is what its items carry.
    const std::string shown = ind && *ind ? ind : bodyPoints.pointNames.genericNames[k];
    bool listed = false;
    for (const MotionPhaseItem& p : points) listed = listed || p.name == shown;
    // A shown name that maps to no point is passed over as well.
    long probe = 0;
    const bool maps = KVS_MapName2Id(man_, MPM_SKELETON, shown.c_str(), &probe) == 0;
    // The equality works both ways: a finger point in the list fails, and so does another point
    // with a valid name that is missing from it.
    EXPECT_EQ(listed, !finger && maps) << shown << " on " << e;
    left += finger;
  }
  DestroyListObjectCont(&bodyPoints, LT_POINT_NAMES);
  // At least one finger point must have been met, otherwise the loop has proved nothing about
  // leaving them out.
  EXPECT_GT(left, 0);
}

TEST(MotionPhaseTexts, TextsUnitsAndDescriptions) {
  EXPECT_STREQ(MPP_TypeText(3), "Joint Force");
  EXPECT_STREQ(MPP_TypeText(5), "[UNKNOWN]");
  EXPECT_STREQ(MPP_DofText(4), "Magnitude");
  EXPECT_STREQ(MPP_DynamicsText(0), "[UNKNOWN]");
  // The second argument of the text functions is the fallback: "w" names no axis, so the 2 passed
  // in comes back, while a known text ignores it.
  EXPECT_EQ(MPP_TypeFromText("Joint Torque", 1), 4);
  EXPECT_EQ(MPP_DofFromText("w", 2), 2);
  EXPECT_EQ(MPP_DynamicsFromText("Acceleration", 1), 3);
  // The degree sign and the raised two are written as their UTF-8 bytes, so the test does not
  // depend on the encoding of the source.
  EXPECT_EQ(MPP_UnitText(MPP_JOINT, MPP_ACCELERATION), "[\xc2\xb0/s\xc2\xb2]");
  EXPECT_EQ(MPP_UnitText(MPP_JOINT_TORQUE, MPP_VELOCITY), "[Nmm/s]");
  EXPECT_EQ(MPP_UnitText(MPP_BODYPOINT, 4), "[UNKNOWN]");
  MotionPhaseParameter p;
  p.name = "ELBOW";
  p.type = MPP_JOINT;
  p.dof = MPP_DOF_Z;
  p.dynamics = MPP_VELOCITY;
  // The bracket holds a letter for the type, the axis and a digit for the dynamics, here 1 for
  // velocity.
  EXPECT_EQ(MPP_Description(p), "ELBOW (j-z-1)");
  EXPECT_EQ(MPP_AxisLabel(p), "Velocity [\xc2\xb0/s]");
  p.dof = 7;
  // An unknown axis drops its part together with the dash, so the text has two fields instead of
  // three.
  EXPECT_EQ(MPP_Description(p), "ELBOW (j-1)");
}

TEST_F(MotionPhaseEditorTest, ADescriptionReadsBackOnlyWhenWhole) {
  // The joints' shown names have blanks; skeleton points' mostly not.
  std::vector<MotionPhaseItem> joints, points;
  ASSERT_EQ(MPP_ParameterList(man_, MPP_JOINT, &joints), 0);
  ASSERT_EQ(MPP_ParameterList(man_, MPP_BODYPOINT, &points), 0);
  // Both pointers refer to elements of the vectors above, which therefore must not change until
  // the end of the test.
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
  // The parse has to fail as a whole: kept still holds the body point read before, which shows
  // that no field is written until the text has been accepted.
  ASSERT_NE(spaced, nullptr);
  p.name = spaced->name;
  p.type = MPP_JOINT_TORQUE;
  EXPECT_FALSE(MPP_ParseDescription(man_, MPP_Description(p).c_str(), &kept));
  EXPECT_EQ(kept.name, back.name);
  EXPECT_EQ(back.type, MPP_BODYPOINT);
  EXPECT_EQ(back.name, plain->name);
  // The description carries only the shown name; the id and the generic name are looked up again
  // on the manikin, so the round trip needs the same points to be there.
  EXPECT_EQ(back.objectId, plain->id);
  EXPECT_EQ(back.genericName, MPP_GenericName(man_, MPP_BODYPOINT, plain->id));
  EXPECT_EQ(back.dof, MPP_DOF_MAGNITUDE);
  EXPECT_EQ(back.dynamics, MPP_ACCELERATION);
  // Not whole, a blank in the name, a name past the bound: unchanged.
  p.name = plain->name;
  p.type = MPP_BODYPOINT;
  // One character more than MPP_NAME_MAX, the shortest name that has to be refused.
  const std::string longName(MPP_NAME_MAX + 1, 'A');
  for (const std::string& text : {std::string("ELBOW (j-z)"), std::string("LEFT ELBOW (j-z-1)"),
                                  longName + " (s-x-0)", std::string("")}) {
    // A fresh copy for each text, so that a change made by one of them cannot hide behind the
    // next.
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
  // A constant curve is widened by 1 on each side, and an empty one gets 0 to 1, so the diagram
  // never has to divide by a range of zero.
  MPP_ValueRange({4, 4, 4}, &lo, &hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 5);
  std::vector<double> curve(20);
  for (int k = 0; k < 20; ++k) curve[k] = 10.0 * std::sin(k * 0.4);
  MPP_ValueRange(curve, &lo, &hi);
  // Among the 20 samples the largest is sin(1.6) at k = 4, close to but below 10: the range takes
  // the samples themselves, without rounding or a margin.
  EXPECT_DOUBLE_EQ(hi, 10.0 * std::sin(4 * 0.4));
  // A canvas of 605 by 250 pixels: 500 pixels for the key frames.
  const MPP_Window w = MPP_DiagramWindow(20, 0, 10, 605, 250);
  // 605 pixels less 75 on the left and 30 on the right leave 500 for the 19 steps between key
  // frames, 0.038 per pixel. The window thus runs from 1 - 2.85 = -1.85 to 20 + 1.14 = 21.14, and
  // vertically 2 beyond the range 0 to 10 on either side.
  EXPECT_DOUBLE_EQ(w.left, 1 - 19 * 75.0 / 500);
  EXPECT_DOUBLE_EQ(w.right, 20 + 19 * 30.0 / 500);
  EXPECT_DOUBLE_EQ(w.bottom, -2);
  EXPECT_DOUBLE_EQ(w.top, 12);
  // The nearest key frame is picked, and a place left of the first one gives 1. The function is
  // not told the number of frames, so the upper bound is not covered here.
  EXPECT_EQ(MPP_FrameAtX(4.6), 5);
  EXPECT_EQ(MPP_FrameAtX(4.4), 4);
  EXPECT_EQ(MPP_FrameAtX(-3), 1);
}

// Builds a definition directly, past MPK_NewDefinition. Its ids start at 1001 and so keep clear of
// the small ones handed out by that function; tests that mix both kinds depend on this. The
// formula stays at its default, which is the explicit one.
MotionPhaseKeyFrame Explicit(const std::string& name, double factor, const std::string& start,
                             const std::string& end) {
  static int id = 1000;
  MotionPhaseKeyFrame d;
  d.id = ++id;
  d.name = name;
  d.factor = factor;
  d.startFrame = start;
  d.endFrame = end;
  return d;
}

// Keyed by name, so the order of the list is lost and of two definitions with the same name only
// the later one would be seen.
std::map<std::string, int> Numbers() {
  std::map<std::string, int> n;
  for (const MotionPhaseKeyFrame& d : MPK_List()) n[d.name] = d.keyFrameNumber;
  return n;
}

TEST_F(MotionPhaseEditorTest, ExplicitNumbersRangesAndCycles) {
  RandomMotion(11, 10, 4);
  EXPECT_EQ(MPK_StartName(), "START");
  EXPECT_EQ(MPK_EndName(), "END");
  MPK_Insert(Explicit("A", 0.5, "START", "END"));
  MPK_Insert(Explicit("B", 0.5, "START", "END"));
  MPK_Insert(Explicit("C", 0.5, "A", "END"));
  MPK_Insert(Explicit("Reversed", 0.5, "C", "A"));
  MPK_Insert(Explicit("Self", 0.5, "Self", "END"));
  MPK_Insert(Explicit("Wide", 1.5, "START", "END"));
  MPK_Insert(Explicit("Lost", 0.5, "Nowhere", "END"));
  MPK_RecomputeAll();
  std::map<std::string, int> n = Numbers();
  // START is 1 and END 11. A and B give 1 + (int)(0.5 * 10 + 0.5) = 6, C from A gives 6 +
  // (int)(0.5 * 5 + 0.5) = 9. -1 marks what has no number: a range running backwards from 9 to 6,
  // a reference to itself, a factor above 1 and an unknown start.
  const std::map<std::string, int> expected = {
      {"A", 6}, {"B", 6}, {"C", 9}, {"Reversed", -1}, {"Self", -1}, {"Wide", -1}, {"Lost", -1}};
  EXPECT_EQ(n, expected);
  // -1 sorts first, equal numbers keep their order.
  EXPECT_EQ(MPK_List()[4].name, "A");
  EXPECT_EQ(MPK_List()[5].name, "B");
  // Ranks are places in the sorted list counted from 1, and the four definitions without a number
  // take up places too, so C at index 6 has rank 7.
  EXPECT_EQ(MPK_List()[6].rank, 7);
  // A, C from A, B2 from A to C: X from B2 reaches A twice.
  MPK_Reset();
  MPK_SetManikin(man_);
  MPK_Insert(Explicit("A", 0.5, "START", "END"));
  MPK_Insert(Explicit("C", 0.5, "A", "END"));
  MPK_Insert(Explicit("B", 0.5, "A", "C"));
  MPK_Insert(Explicit("X", 0.5, "B", "END"));
  MPK_RecomputeAll();
  n = Numbers();
  // Computed from B alone, X would be 8 + (int)(0.5 * 3 + 0.5) = 10; the repeated reference takes
  // its number away although B itself keeps one.
  EXPECT_EQ(n["X"], -1);
  EXPECT_EQ(n["C"], 9);
  EXPECT_EQ(n["B"], 8);  // 6 + (int)(0.5 * 3 + 0.5)
}

TEST_F(MotionPhaseEditorTest, AChainDefinedBackwardsSettlesWithinThePasses) {
  RandomMotion(11, 10, 5);
  // K1 hangs on K2 ... on K4, listed first: one pass settles one link.
  MPK_Insert(Explicit("K1", 0.5, "K2", "END"));
  MPK_Insert(Explicit("K2", 0.5, "K3", "END"));
  MPK_Insert(Explicit("K3", 0.5, "K4", "END"));
  MPK_Insert(Explicit("K4", 0.0, "START", "END"));
  // The return value is the number of passes used. Four links listed in the worst order need at
  // least four of them, and MPK_MAX_PASSES bounds the work, so a longer chain in this order could
  // run into that bound.
  const int passes = MPK_RecomputeAll();
  EXPECT_GE(passes, 4);
  EXPECT_LE(passes, MPK_MAX_PASSES);
  // From the far end: K4 is 1, K3 = 1 + (int)(5 + 0.5) = 6, K2 = 6 + (int)(2.5 + 0.5) = 9, K1 = 9
  // + (int)(1 + 0.5) = 10.
  const std::map<std::string, int> expected = {{"K4", 1}, {"K3", 6}, {"K2", 9}, {"K1", 10}};
  EXPECT_EQ(Numbers(), expected);
}

TEST_F(MotionPhaseEditorTest, MinAndMaxAreNumpysFirstExtremes) {
  const std::vector<double> taken = RandomMotion(11, 10, 6);
  MotionPhaseKeyFrame range = Explicit("From", 0.2, "START", "END");  // key frame 3
  MPK_Insert(range);
  // "From" must be in the list with its number before the extremes are asked for, because
  // MPK_ComputeNumber looks the start frame up by name: 1 + (int)(0.2 * 10 + 0.5) = 3.
  MPK_RecomputeAll();
  MotionPhaseCurves c;
  MPP_ComputeCurves(man_, Joint(shoulder_, MPP_DOF_X, MPP_VALUE), &c);
  std::ostringstream data;
  data.precision(17);
  for (double v : c.value) data << v << ' ';
  // The slice from index 2 begins at key frame 3, so adding 3 turns its index back into a key
  // frame number; the velocity is searched over the whole motion and needs only 1 added.
  const std::string script =
      "import sys\nimport numpy as np\n"
      "v=np.array([float(x) for x in sys.argv[1].split()]); dt=0.1; g=np.gradient(v,dt)\n"
      "print(int(np.argmin(v[2:]))+3, int(np.argmax(v[2:]))+3, int(np.argmax(g))+1)\n";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, data.str()}, &out), 0)
      << out;
  std::istringstream in(out);
  int minAt = 0, maxAt = 0, fastest = 0;
  ASSERT_TRUE(in >> minAt >> maxAt >> fastest) << out;
  for (int formula : {MPK_MIN, MPK_MAX}) {
    // The definition is only computed, never inserted, so the list stays the same for both
    // formulas.
    MotionPhaseKeyFrame d = Explicit("E", -1, "From", "END");
    d.formula = formula;
    d.parameter = Joint(shoulder_, MPP_DOF_X, MPP_VALUE);
    EXPECT_EQ(MPK_ComputeNumber(d), formula == MPK_MIN ? minAt : maxAt);
    d.parameter.dynamics = MPP_VELOCITY;
    d.startFrame = "START";
    if (formula == MPK_MAX) {
      EXPECT_EQ(MPK_ComputeNumber(d), fastest);
    }
    d.parameter.dof = MPP_DOF_Z;  // the shoulder's z: a curve if it has one
    t3DDof limits{};
    KVS_GetJointAngleLimits(man_, shoulder_, &limits);
    if (!limits.dofExists[2]) {
      EXPECT_EQ(MPK_ComputeNumber(d), -1);
    }
  }
  // Two equal smallest values: the earlier key frame wins.
  MPK_Reset();
  MPK_SetManikin(man_);
  // The random frames have to go before the four new ones, which would otherwise be appended after
  // them.
  TW_DeleteAllKeyFrames(man_);
  t3DAngle a = {0, 0, 0};
  KVS_GetJointAngles(man_, shoulder_, &a);
  for (double x : {taken[0], taken[1], taken[1], taken[0]}) {
    a[0] = x;
    KVS_MoveJoint(man_, shoulder_, &a, AM_ABSOLUTE);
    ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 3), 0);
  }
  MotionPhaseKeyFrame d = Explicit("E", -1, "START", "END");
  // taken[1] stands at key frames 2 and 3. Whether it is the smaller or the larger of the two
  // values depends on the draw, so the formula is chosen to make it the extreme, and 2 is the
  // answer either way.
  d.formula = taken[1] < taken[0] ? MPK_MIN : MPK_MAX;
  d.parameter = Joint(shoulder_, MPP_DOF_X, MPP_VALUE);
  EXPECT_EQ(MPK_ComputeNumber(d), 2);
}

TEST_F(MotionPhaseEditorTest, NewDefinitionsRenamingRanksAndFrameSteps) {
  RandomMotion(11, 10, 8);
  std::vector<int> ids;
  for (int frame : {8, 3, 5}) {
    MotionPhaseKeyFrame d = MPK_NewDefinition(frame, MotionPhaseParameter());
    EXPECT_EQ(d.keyFrameNumber, frame);
    MPK_Insert(d);
    ids.push_back(d.id);
  }
  // Created for frames 8, 3 and 5, they are ranked by frame number and not by creation: 3, 1 and
  // 2. The names follow creation, so the definition at frame 3 is "KeyFrame 2".
  EXPECT_EQ(MPK_FindId(ids[0])->rank, 3);
  EXPECT_EQ(MPK_FindId(ids[1])->rank, 1);
  EXPECT_EQ(MPK_FindId(ids[2])->rank, 2);
  EXPECT_EQ(MPK_FindId(ids[1])->name, "KeyFrame 2");
  // The inverse of the explicit formula: (3 - 1) / (11 - 1) = 0.2. A range of no length has no
  // factor and gives -1, and a frame beyond the end is held at 1.
  EXPECT_NEAR(MPK_DefaultFactor(3, "START", "END"), 0.2, 1e-12);
  EXPECT_EQ(MPK_DefaultFactor(3, "START", "START"), -1);
  EXPECT_EQ(MPK_DefaultFactor(20, "START", "END"), 1);
  // A definition hanging on "KeyFrame 2" follows its renaming.
  MotionPhaseKeyFrame after = Explicit("After", 0.5, "KeyFrame 2", "END");
  MPK_Insert(after);
  // A copy, so the list sees the new name only through MPK_Replace, which finds the entry by id
  // and can then also rename the references to it.
  MotionPhaseKeyFrame renamed = *MPK_FindId(ids[1]);
  // The id passed in is left out of the search, so a definition may keep its own name; START and
  // END count as taken as well.
  EXPECT_TRUE(MPK_NameTaken("KeyFrame 1", renamed.id));
  EXPECT_TRUE(MPK_NameTaken("END", renamed.id));
  EXPECT_FALSE(MPK_NameTaken("KeyFrame 2", renamed.id));
  renamed.name = "Reach";
  MPK_Replace(renamed);
  EXPECT_EQ(MPK_FindId(after.id)->startFrame, "Reach");
  MPK_RecomputeAll();
  EXPECT_EQ(MPK_FindId(after.id)->keyFrameNumber, 7);  // 3 + (int)(0.5 * 8 + 0.5)
  // "KeyFrame 4" taken by a typed name: the counter passes over it.
  renamed.name = "KeyFrame 4";
  MPK_Replace(renamed);
  const MotionPhaseKeyFrame next = MPK_NewDefinition(1, MotionPhaseParameter());
  EXPECT_EQ(next.name, "KeyFrame 5");
  // Name and id come from one counter, so passing over "KeyFrame 4" skips id 4 too. The id above
  // 1000 of "After" does not push the counter up.
  EXPECT_EQ(next.id, 5);
  // Frame steps among 11 key frames with definitions at 2, 5 and 8 (and 7).
  MPK_Reset();
  MPK_SetManikin(man_);
  // Among 11 key frames the factors give 1 + (int)(1 + 0.5) = 2, 1 + (int)(4 + 0.5) = 5 and 1 +
  // (int)(7 + 0.5) = 8.
  for (double f : {0.1, 0.4, 0.7}) MPK_Insert(Explicit("F" + std::to_string(f), f, "START", "END"));
  MPK_RecomputeAll();
  struct Step {
    int c, step, expected;
  };
  // Steps of 1 move by one key frame and stop at 1 and 11. Steps of 2 jump to the nearest
  // definition in that direction, from 5 to 8 or back to 2, and to the end of the motion when
  // there is none further on, from 9 to 11 and from 2 to 1.
  for (const Step& s :
       {Step{11, 1, 11}, Step{1, -1, 1}, Step{0, 0, 1}, Step{5, -2, 2}, Step{5, 2, 8},
        Step{9, 2, 11}, Step{2, -2, 1}, Step{1, 2, 2}, Step{10, -2, 8}, Step{4, 1, 5}})
    EXPECT_EQ(MPK_FrameStep(s.c, s.step, 11), s.expected) << s.c << " " << s.step;
  MPK_Reset();
  // With an empty list a step of 2 goes straight to the last or the first key frame.
  EXPECT_EQ(MPK_FrameStep(5, 2, 11), 11);
  EXPECT_EQ(MPK_FrameStep(5, -2, 11), 1);
}

TEST_F(MotionPhaseEditorTest, PhaseFilesSaveLoadAndSkipUnknownLines) {
  RandomMotion(11, 10, 9);
  EXPECT_EQ(MPK_FileName("phases"), "phases.mpd");
  // Only the ending in small letters is recognised, so one in capitals gets a second ending.
  EXPECT_EQ(MPK_FileName("phases.MPD"), "phases.MPD.mpd");
  EXPECT_EQ(MPK_FileName("a/phases.mpd"), "a/phases.mpd");
  std::vector<MotionPhaseItem> joints;
  ASSERT_EQ(MPP_ParameterList(man_, MPP_JOINT, &joints), 0);
  MotionPhaseParameter p;
  p.type = MPP_JOINT;
  p.name = joints[0].name;
  p.objectId = joints[0].id;
  p.dof = MPP_DOF_Y;
  p.dynamics = MPP_VELOCITY;
  MPK_Insert(MPK_NewDefinition(4, p));
  // A Min or Max definition carries the factor -1, which the file shows as "-". Its number follows
  // from the curve, so it must be recomputed before the list is copied and saved.
  MotionPhaseKeyFrame m = MPK_NewDefinition(6, p);
  m.formula = MPK_MAX;
  m.factor = -1;
  MPK_Insert(m);
  MPK_RecomputeAll();
  const std::vector<MotionPhaseKeyFrame> saved = MPK_List();
  // mkdtemp writes the chosen name into the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char dir[] = "/tmp/mpdtestXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/phases.mpd";
  ASSERT_EQ(MPK_Save(path, 11), 0);
  // Python's csv: ten fields per line of a definition.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],newline=''),skipinitialspace=True))\n"
      "print(len(rows)); print('|'.join(rows[0])); print('|'.join(rows[1]))\n"
      "for r in rows[2:]: print(len(r), '|'.join(r))\n";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, path}, &out), 0);
  std::ostringstream expected;
  expected << "5\nKeyFrameName|KeyFrameNumber|Formula|ExplicitValue|StartFrame|EndFrame|"
              "ParameterType|Parameter|ParameterDOF|ParameterDynamics\nSTART|1\n";
  // The first definition was made for frame 4, hence its factor (4 - 1) / 10 = 0.3. The five rows
  // are the title, START, the two definitions in list order and END with the count passed to
  // MPK_Save.
  for (const MotionPhaseKeyFrame& d : saved)
    expected << "10 " << d.name << "|" << d.keyFrameNumber << "|"
             << (d.formula == MPK_MAX ? "Max|-" : "Explicit|0.3") << "|START|END|Joint|" << p.name
             << "|y|Velocity\n";
  expected << "2 END|11\n";
  EXPECT_EQ(out, expected.str());
  // Loaded back: the same definitions, ids from the line positions; a new
  // definition afterwards gets an id above them.
  MPK_Reset();
  MPK_SetManikin(man_);
  ASSERT_EQ(MPK_Load(path), 0);
  ASSERT_EQ(MPK_List().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const MotionPhaseKeyFrame& d = MPK_List()[i];
    EXPECT_EQ(d.id, static_cast<int>(i) + 1);
    EXPECT_EQ(d.name, saved[i].name);
    EXPECT_EQ(d.keyFrameNumber, saved[i].keyFrameNumber);
    EXPECT_EQ(d.formula, saved[i].formula);
    // The file holds the parameter's name but no id, so an equal id shows that the name was looked
    // up on the manikin while loading.
    EXPECT_EQ(d.parameter.objectId, p.objectId);
    EXPECT_EQ(d.parameter.name, p.name);
    EXPECT_EQ(d.parameter.dof, MPP_DOF_Y);
  }
  EXPECT_EQ(MPK_NewDefinition(3, p).id, 3);
  // Unknown parameter name, formula or texts: those lines are left out; a
  // file of title, start and end only gives an empty list.
  const std::string other = std::string(dir) + "/other.mpd";
  FILE* f = fopen(other.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fprintf(f,
          "KeyFrameName, KeyFrameNumber, Formula, ExplicitValue, StartFrame, EndFrame, "
          "ParameterType, Parameter, ParameterDOF, ParameterDynamics\nSTART, 1\n"
          "P, 3, Explicit, 0.2, START, END, Joint, NoSuchJoint, x, Value\n"
          "Q, 3, Median, 0.2, START, END, Joint, %s, x, Value\n"
          "R, 3, Min, -, START, END, Joint, %s, w, Value\n"
          "S, 4, Explizit, 0.3, START, END, Joint, %s, x, Value\n"
          "T, 4, Explicit, half, START, END, Joint, %s, x, Value\nEND, 11\n",
          p.name.c_str(), p.name.c_str(), p.name.c_str(), p.name.c_str());
  fclose(f);
  ASSERT_EQ(MPK_Load(other), 0);
  ASSERT_EQ(MPK_List().size(), 2u);
  // The id is the line's position among the definitions, with the lines left out counted as well:
  // P, Q and R are 1 to 3, so S is 4. Its formula "Explizit" is read as Explicit, while "Median"
  // loses the line.
  EXPECT_EQ(MPK_FindName("S")->id, 4);
  EXPECT_NEAR(MPK_FindName("S")->factor, 0.3, 1e-12);
  EXPECT_EQ(MPK_FindName("T")->factor, -1);  // no number
  // A file that cannot be opened gives 13 and leaves the list loaded before as it was.
  EXPECT_EQ(MPK_Load(std::string(dir) + "/missing.mpd"), 13);
  EXPECT_EQ(MPK_List().size(), 2u);
  std::remove(path.c_str());
  std::remove(other.c_str());
  rmdir(dir);
}

}  // namespace motionphaseeditor_test

namespace motionphaseeditor_test {

// The window over a motion of 20 key frames: the diagram's black curve and
// red cursor on the white background, the view window, a Shift-click at
// x 4.6 that sets frame 5 and adds a definition there, and the table's rank
// column.
TEST_F(MotionPhaseEditorTest, TheDiagramShowsTheCurveAndCursorAndTakesAShiftClick) {
  RandomMotion(20, 10, 11);
  // Init takes no manikin, so the active one has to be set before the window opens.
  KVS_SetActiveManikin(man_);
  ASSERT_EQ(KV_MotPhaseEditInit(), 0);
  tWspContext* w = MotPhaseEdit_Workspace();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->workstation, nullptr) << "the canvas has no workstation";
  // The shoulder's angle is the selected parameter.
  DM_ID type = KV_FindObject("W_KV_MotionPhaseEditor.GB_ParameterSelection.MT_Type");
  ASSERT_NE(type, 0u);
  BdmSetInteger(type, DMA_activeitem, 0, MPP_JOINT);
  // Setting an attribute from the program is followed by a call of the function that handles the
  // choice; it fills the parameter list for the new type, from which the shoulder is then picked.
  ASSERT_EQ(KV_MotPhaseEditSelParamChgd(1), 0);
  DM_ID list = KV_FindObject("W_KV_MotionPhaseEditor.GB_ParameterSelection.MT_Parameter");
  std::vector<MotionPhaseItem> joints;
  ASSERT_EQ(MPP_ParameterList(man_, MPP_JOINT, &joints), 0);
  // The list shows the items in the order of MPP_ParameterList and counts from 1, so index k is
  // entry k + 1.
  for (std::size_t k = 0; k < joints.size(); ++k)
    if (joints[k].id == shoulder_)
      BdmSetInteger(list, DMA_activeitem, 0, static_cast<DM_Int>(k + 1));
  ASSERT_EQ(KV_MotPhaseEditSetFrame(3), 0);
  ASSERT_EQ(KV_MotPhaseEditUpdateDiagram(), 0);
  MotionPhaseCurves c;
  MPP_ComputeCurves(man_, Joint(shoulder_, MPP_DOF_X, MPP_VALUE), &c);
  double lo = 0, hi = 0, expectedLo = 0, expectedHi = 0;
  MotPhaseEdit_Range(&lo, &hi);
  MPP_ValueRange(c.value, &expectedLo, &expectedHi);
  EXPECT_EQ(lo, expectedLo);
  EXPECT_EQ(hi, expectedHi);
  const int width = w->clientWidth, height = w->clientHeight;
  // 75 and 30 pixels are margins beside the curve, so a canvas of about that width would leave no
  // room for it.
  ASSERT_GT(width, 120);
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  ASSERT_EQ(KDS_Workst_GetPixelData(w->workstation, width, height, 1.0, 0, rgb.data()), 0);
  long white = 0, black = 0, red = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const unsigned char* p = &rgb[i];
    // The colour bounds leave gaps between them, so blended pixels at the edges of lines count for
    // none of the three. A grey of 150, for example, is neither white nor black.
    if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
    if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++black;
    if (p[0] > 180 && p[1] < 80 && p[2] < 80) ++red;
  }
  EXPECT_GT(white, width * height / 2) << "the white background";
  EXPECT_GT(black, width / 2) << "the curve and the axes";
  EXPECT_GT(red, height / 2) << "the cursor";
  // The world x 4.6 under the pointer, with Shift.
  const MPP_Window win = MPP_DiagramWindow(20, lo, hi, width, height);
  w->input.event.kind = 1;
  w->input.event.state = 1 | 4;
  w->input.event.x = static_cast<int>((4.6 - win.left) / (win.right - win.left) * width + 0.5);
  w->input.event.y = height / 2;
  ASSERT_EQ(KV_MotPhaseEditExtEvent(w), 0);
  EXPECT_EQ(MotPhaseEdit_CurrentFrame(), 5);
  ASSERT_EQ(MPK_List().size(), 1u);
  EXPECT_EQ(MPK_List()[0].keyFrameNumber, 5);
  // A release is not handled; rows for definitions at 8, 3 (rank column).
  w->input.event.kind = 2;
  EXPECT_EQ(KV_MotPhaseEditExtEvent(w), 0);
  for (int f : {8, 3}) {
    ASSERT_EQ(KV_MotPhaseEditSetFrame(f), 0);
    ASSERT_EQ(KV_MotPhaseEditNewKeyFrame(), 0);
  }
  DM_ID table = KV_FindObject("W_KV_MotionPhaseEditor.GB_KeyFrames.TF_KeyFrames");
  // One title row and three definitions. Rows stay in the order of creation, frames 5, 8 and 3,
  // while the first column shows the rank by frame: 2, 3 and 1.
  ASSERT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 4);
  EXPECT_EQ(std::string(BdmGetStringIdxEx(table, DMA_content, 2, 1, 0)), "2");
  EXPECT_EQ(std::string(BdmGetStringIdxEx(table, DMA_content, 3, 1, 0)), "3");
  EXPECT_EQ(std::string(BdmGetStringIdxEx(table, DMA_content, 4, 1, 0)), "1");
  EXPECT_EQ(std::string(BdmGetStringIdxEx(table, DMA_content, 4, 8, 0)), "3");
  // Frame steps through the window: +2 from 3 goes to 5.
  ASSERT_EQ(KV_MotPhaseEditFrameCtrl(2), 0);
  EXPECT_EQ(MotPhaseEdit_CurrentFrame(), 5);
  MotPhaseEdit_Reset();
}

}  // namespace motionphaseeditor_test

namespace motionphaseeditor_test {

// Gives an empty string for a file that cannot be opened as well as for an empty one; read in
// binary mode, so the bytes compare exactly.
std::string FileText(const std::string& path) {
  std::string text;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    fclose(f);
  }
  return text;
}

// Presses Yes (1) or No (2) in the boxes, in the order given, recording
// each box's text.
struct Answers {
  // Used up from the front; once it is empty, boxes are answered with Yes. A test that needs a No
  // must therefore list the answers up to it in order.
  std::vector<int> buttons;
  std::vector<std::string> texts;
  void operator()(DM_ID box) {
    std::string lines;
    const int count = BdmGetInteger(box, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_statictext) lines += BdmGetStringEx(c, DMA_text, 0, 0);
    }
    texts.push_back(lines);
    const int button = buttons.empty() ? 1 : buttons.front();
    if (!buttons.empty()) buttons.erase(buttons.begin());
    // A box with a single button has no PB_Button2, so the answer falls back to PB_Button1 and the
    // box is still closed.
    DM_ID b = DM_PathToID(box, button == 2 ? "PB_Button2" : "PB_Button1");
    DM_QueueEvent(b ? b : DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  }
};

// The table's cells edited, the menu's choices, the buttons, the files and
// the update functions, over a motion of 11 key frames.
TEST_F(MotionPhaseEditorTest, TheTableMenuButtonsAndFilesEditTheDefinitions) {
  RandomMotion(11, 10, 12);
  KVS_SetActiveManikin(man_);
  ASSERT_EQ(KV_MotPhaseEditInit(), 0);
  const DM_ID t = KV_FindObject("W_KV_MotionPhaseEditor.GB_KeyFrames.TF_KeyFrames");
  ASSERT_NE(t, 0u);
  auto cell = [&](int r, int c) { return std::string(BdmGetStringIdxEx(t, DMA_content, r, c, 0)); };
  // Writing a cell does not by itself run the editor's check, so the test calls
  // KV_MotPhaseEditKFParamChgd for the same row and column afterwards.
  auto set = [&](int r, int c, const std::string& text) {
    BdmSetStringIdx(t, DMA_content, r, c, text.c_str());
  };
  // Clears the mark in each row below the title before setting the wanted ones, so the selection
  // does not add up from call to call.
  auto select = [&](std::initializer_list<int> rows) {
    for (int r = 2; r <= BdmGetInteger(t, DMA_rowcount, 0); ++r)
      BdmSetBooleanIdx(t, DMA_active, r, 1, 0);
    for (int r : rows) BdmSetBooleanIdx(t, DMA_active, r, 1, 1);
  };
  for (int f : {3, 8}) {
    ASSERT_EQ(KV_MotPhaseEditSetFrame(f), 0);
    ASSERT_EQ(KV_MotPhaseEditNewKeyFrame(), 0);
  }
  Answers answers;
  // The handler refers to the local object, so it is taken away again before that object goes out
  // of scope.
  answer_ = [&answers](DM_ID box) { answers(box); };
  // A taken name (10050) and a factor out of range (10051) are put back.
  set(3, 2, "KeyFrame 1");
  // The function returns 1 when it refuses the entry and restores the cell from the definition,
  // and 0 when it takes it. Row 3 is "KeyFrame 2", made at frame 8, so the factor put back is (8 -
  // 1) / 10 = 0.7.
  EXPECT_EQ(KV_MotPhaseEditKFParamChgd(3, 2), 1);
  EXPECT_EQ(cell(3, 2), "KeyFrame 2");
  set(3, 4, "1.5");
  EXPECT_EQ(KV_MotPhaseEditKFParamChgd(3, 4), 1);
  EXPECT_EQ(cell(3, 4), "0.700");
  set(3, 4, "x");
  EXPECT_EQ(KV_MotPhaseEditKFParamChgd(3, 4), 1);
  ASSERT_EQ(answers.texts.size(), 3u);
  EXPECT_NE(answers.texts[0].find("KeyFrame 1"), std::string::npos) << answers.texts[0];
  EXPECT_NE(answers.texts[1].find("from 0 to 1"), std::string::npos) << answers.texts[1];
  set(3, 4, "0.5");
  EXPECT_EQ(KV_MotPhaseEditKFParamChgd(3, 4), 0);
  // The number column follows at once without a separate call: 1 + (int)(0.5 * 10 + 0.5) = 6.
  EXPECT_EQ(cell(3, 8), "6");
  // The start menu of row 3 offers START, the defined key frames by number
  // (3 and 6) and END; choosing "KeyFrame 1" makes it start at 3.
  const DM_ID menu = KV_FindObject("W_KV_MotionPhaseEditor.ME_KeyFrameMenu");
  // The second argument is the table's column, 5 for the start frame and 3 for the formula; one
  // menu is filled anew for each. Each entry keeps its key frame number as user data. The fill
  // knows no row, so "KeyFrame 2" is offered even for its own start.
  ASSERT_EQ(KV_MotPhaseEditKFMenuItem(menu, 5), 0);
  auto items = [&] {
    std::vector<std::pair<std::string, int>> v;
    for (int k = 1; k <= BdmGetInteger(menu, DMA_childcount, 0); ++k) {
      const DM_ID i = BdmGetObject(menu, DMA_child, k);
      v.emplace_back(BdmGetStringEx(i, DMA_text, 0, 0), BdmGetInteger(i, DMA_userdata, 0));
    }
    return v;
  };
  using Items = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(items(),
            (Items{{"START", 0}, {"KeyFrame 1", 3}, {"KeyFrame 2", 6}, {"END", MPK_END_MARKER}}));
  // The chosen entry is applied to the selected row, so the selection must be set before the menu
  // function is called. It stays in force for the parameter and formula steps below.
  select({3});
  EXPECT_EQ(KV_MotPhaseEditKFMenuSelect(BdmGetObject(menu, DMA_child, 2)), 1);
  EXPECT_EQ(cell(3, 5), "KeyFrame 1");
  EXPECT_EQ(cell(3, 8), "7");  // 3 + (int)(0.5 * 8 + 0.5)
  EXPECT_EQ(MPK_FindName("KeyFrame 2")->keyFrameNumber, 7);
  // Renaming row 2 renames row 3's start, in the list and in the table.
  set(2, 2, "Reach");
  EXPECT_EQ(KV_MotPhaseEditKFParamChgd(2, 2), 0);
  EXPECT_EQ(cell(3, 5), "Reach");
  EXPECT_EQ(MPK_FindName("KeyFrame 2")->startFrame, "Reach");
  // The formula menu: Max between Reach and END of the shoulder's angle;
  // the factor shows "-" and the number is numpy-free: the first largest
  // value in key frames 3 to 11.
  ASSERT_EQ(KV_MotPhaseEditKFMenuItem(menu, 3), 0);
  EXPECT_EQ(items(), (Items{{"Explicit", 1}, {"Min", 2}, {"Max", 3}}));
  DM_ID type = KV_FindObject("W_KV_MotionPhaseEditor.GB_ParameterSelection.MT_Type");
  BdmSetInteger(type, DMA_activeitem, 0, MPP_JOINT);
  ASSERT_EQ(KV_MotPhaseEditSelParamChgd(1), 0);
  std::vector<MotionPhaseItem> joints;
  ASSERT_EQ(MPP_ParameterList(man_, MPP_JOINT, &joints), 0);
  DM_ID list = KV_FindObject("W_KV_MotionPhaseEditor.GB_ParameterSelection.MT_Parameter");
  for (std::size_t k = 0; k < joints.size(); ++k)
    if (joints[k].id == shoulder_)
      BdmSetInteger(list, DMA_activeitem, 0, static_cast<DM_Int>(k + 1));
  // The parameter goes into the row before Max is chosen, since that formula needs a curve to
  // search.
  ASSERT_EQ(KV_MotPhaseEditSetParameter(), 0);
  EXPECT_EQ(cell(3, 7), MPP_Description(MPK_FindName("KeyFrame 2")->parameter));
  EXPECT_EQ(MPK_FindName("KeyFrame 2")->parameter.objectId, shoulder_);
  EXPECT_EQ(KV_MotPhaseEditKFMenuSelect(BdmGetObject(menu, DMA_child, 3)), 1);
  EXPECT_EQ(cell(3, 3), "Max");
  EXPECT_EQ(cell(3, 4), "-");
  MotionPhaseCurves c;
  MPP_ComputeCurves(man_, MPK_FindName("KeyFrame 2")->parameter, &c);
  int best = 3;
  // The strict comparison keeps the first of equal values, the same rule the definitions follow,
  // and the search begins at 3 because the row starts at Reach.
  for (int k = 3; k <= 11; ++k)
    if (c.value[k - 1] > c.value[best - 1]) best = k;
  EXPECT_EQ(MPK_FindName("KeyFrame 2")->keyFrameNumber, best);
  EXPECT_EQ(cell(3, 8), std::to_string(best));
  // Take frame: Explicit with the current frame's factor between Reach (3)
  // and END.
  ASSERT_EQ(KV_MotPhaseEditSetFrame(5), 0);
  ASSERT_EQ(KV_MotPhaseEditSetFactor(), 0);
  EXPECT_EQ(cell(3, 3), "Explicit");
  // (5 - 3) / (11 - 3) = 0.25, and back again 3 + (int)(0.25 * 8 + 0.5) = 5.
  EXPECT_EQ(cell(3, 4), "0.250");
  EXPECT_EQ(cell(3, 8), "5");
  // The row's parameter back into the selection, from another one.
  BdmSetInteger(type, DMA_activeitem, 0, MPP_BODYPOINT);
  ASSERT_EQ(KV_MotPhaseEditSelParamChgd(1), 0);
  ASSERT_EQ(KV_MotPhaseEditGetSelParam(3), 0);
  EXPECT_EQ(BdmGetInteger(type, DMA_activeitem, 0), MPP_JOINT);
  EXPECT_EQ(joints[BdmGetInteger(list, DMA_activeitem, 0) - 1].id, shoulder_);
  // Saved, then loaded: the table holds exactly the loaded rows; an
  // existing file is overwritten only after Yes.
  char dir[] = "/tmp/mpdwinXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string base = std::string(dir) + "/phases";
  ASSERT_EQ(MotPhaseEdit_SaveFile(base.c_str()), 0);
  const std::string saved = FileText(base + ".mpd");
  EXPECT_NE(saved.find("Reach, 3, Explicit, 0.2, START, END"), std::string::npos) << saved;
  FILE* f = fopen((base + ".mpd").c_str(), "w");
  fputs("old", f);
  fclose(f);
  answers.buttons = {2};
  answers.texts.clear();
  // Declining to overwrite is not an error: the result is 0 both times, and only the file's
  // content tells the two cases apart.
  ASSERT_EQ(MotPhaseEdit_SaveFile(base.c_str()), 0);
  EXPECT_EQ(FileText(base + ".mpd"), "old");
  answers.buttons = {1};
  ASSERT_EQ(MotPhaseEdit_SaveFile(base.c_str()), 0);
  EXPECT_EQ(FileText(base + ".mpd"), saved);
  ASSERT_EQ(answers.texts.size(), 2u);
  EXPECT_EQ(MotPhaseEdit_LoadFile((base + ".none").c_str()), 13);
  // The failed load has left the table with its title row and two definitions.
  ASSERT_EQ(BdmGetInteger(t, DMA_rowcount, 0), 3);
  ASSERT_EQ(KV_MotPhaseEditNewKeyFrame(), 0);  // a third row, gone after the load
  ASSERT_EQ(MotPhaseEdit_LoadFile((base + ".mpd").c_str()), 0);
  ASSERT_EQ(BdmGetInteger(t, DMA_rowcount, 0), 3);
  EXPECT_EQ(cell(2, 2), "Reach");
  EXPECT_EQ(cell(3, 5), "Reach");
  // The first column keeps the definition's id as user data; after a load it is the position of
  // the line, 2 for the second definition.
  EXPECT_EQ(BdmGetIntegerIdx(t, DMA_userdata, 3, 1), 2);
  // Remove the selected row: No keeps it, Yes removes it; Remove all
  // leaves no row and makes the button insensitive.
  select({2});
  // The answers serve three calls in turn: No and Yes for removing the selected row, then Yes for
  // removing all. Row 2 stays selected after the No, so the second call needs no new selection.
  answers.buttons = {2, 1, 1};
  answers.texts.clear();
  ASSERT_EQ(KV_MotPhaseEditRemoveKeyFrames(1), 0);
  EXPECT_EQ(BdmGetInteger(t, DMA_rowcount, 0), 3);
  ASSERT_EQ(KV_MotPhaseEditRemoveKeyFrames(1), 0);
  ASSERT_EQ(BdmGetInteger(t, DMA_rowcount, 0), 2);
  // The remaining row moves up and its rank is counted anew from 1.
  EXPECT_EQ(cell(2, 2), "KeyFrame 2");
  EXPECT_EQ(cell(2, 1), "1");
  ASSERT_EQ(MPK_List().size(), 1u);
  ASSERT_EQ(KV_MotPhaseEditRemoveKeyFrames(0), 0);
  EXPECT_EQ(BdmGetInteger(t, DMA_rowcount, 0), 1);
  EXPECT_TRUE(MPK_List().empty());
  EXPECT_FALSE(BdmGetBoolean(KV_FindObject("W_KV_MotionPhaseEditor.GB_KeyFrames.PB_Clear"),
                             DMA_sensitive, 0));
  ASSERT_EQ(answers.texts.size(), 3u);
  EXPECT_NE(answers.texts[0].find("selected"), std::string::npos) << answers.texts[0];
  EXPECT_NE(answers.texts[2].find("all"), std::string::npos) << answers.texts[2];
  answer_ = nullptr;
  // The update functions: the animation changed sets frame 1; the manikins
  // changed leaves the frame control at "-".
  ASSERT_EQ(KV_MotPhaseEditSetFrame(4), 0);
  // The frame was set to 4 just before, so that a 1 afterwards shows the reset and not a value
  // left over.
  KV_UpdateAnalysis(134217728);
  EXPECT_EQ(MotPhaseEdit_CurrentFrame(), 1);
  KV_UpdateAnalysis(32);
  // -1 is the state without a current frame; the definitions still belong to the same manikin.
  EXPECT_EQ(MotPhaseEdit_CurrentFrame(), -1);
  EXPECT_EQ(MPK_Manikin(), man_);
  // Emptied before the window is reset, so that a later update does not call functions registered
  // in this test.
  KV_ClearUpdateRegistry();
  std::remove((base + ".mpd").c_str());
  rmdir(dir);
  MotPhaseEdit_Reset();
}

}  // namespace motionphaseeditor_test
