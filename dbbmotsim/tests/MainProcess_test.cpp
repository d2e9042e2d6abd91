// The main process's own parts: the map of an unknown model kernel; the
// trajectory list helpers and the cut to key frames; a movement loaded into
// the in-betweening frame by frame at its hip-centre positions; finger
// restrictions of the right and left hand only.
#include "dbbmotsim/MainProcess.h"

#include <gtest/gtest.h>

#include "base/str.h"
#include "dbbmotsim/CalculationSettings.h"
#include "dbbmotsim/HandRestriction.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/TrajectorySample.h"
#include "dbbmotsim/tests/model_xml.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace main_process_test {

using Triple = tTrajectory::Triple;

// Exercises the main process from plain data up to a live manikin. The first two tests need no
// manikin: they run on hand-built settings and on straight-line trajectories from Line, whose
// sample i is (i, 2i, 3i) at time dt * i, so counts and times can be worked out by hand. The other
// two use the Manikin fixture, which reads points and joint angles back from the kernel and takes
// its expected values from there.
tTrajectory Line(const std::string& name, int n, double dt = 0.04) {
  tTrajectory t(name);
  for (int i = 0; i < n; ++i) t.addSample(dt * i, {double(i), 2.0 * i, 3.0 * i});
  return t;
}

TEST(MainProcess, AnUnknownModelKernel) {
  motion_test::ModelXml xml(
      "<SPECIFICATION_CALCULATION_PROCESS><REFERENCE_MOTION_GENERATION SelectionKernel=\"OTHER\" "
      "PercentageProgress=\"40\" /></SPECIFICATION_CALCULATION_PROCESS>");
  const NSAnimCore::CalculationSettings settings(xml.node());
  NSAnimCore::tModelKernelParameters p;
  p.kernel = settings.getSelectionKernel();
  p.settings = &settings;
  std::ostringstream report;
  const NSAnimCore::tResultInformation expected{{"DURATION", "0.0"},
                                                {"ERROR CODE", "unknown model kernel: OTHER"},
                                                {"USER CODE", "unknown model kernel"}};
  // The whole map is compared, so an additional or missing entry fails as well as a wrong text.
  EXPECT_EQ(AC_RunModelKernel(p, report), expected);
  EXPECT_EQ(report.str(), "");
}

TEST(MainProcess, TrajectoryListsAndTheCut) {
  NSAnimCore::tTrajectoryList list{Line("A", 5), Line("B", 5)};
  // The incoming B replaces the five-sample B and C is new, so the list grows from 2 to 3 and not
  // to 4.
  AC_MergeTrajectories(list, {Line("B", 2), Line("C", 1)});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back().getName(), "C");
  EXPECT_EQ(AC_FindTrajectory(list, "B").size(), 2u);
  EXPECT_EQ(AC_FindTrajectory(list, "Z").getName(), "NULL");
  // The result follows the order of the list, not of the names asked for: C, A, Z gives A first,
  // and the unknown Z is dropped.
  const auto selected = AC_SelectTrajectories(list, {"C", "A", "Z"});
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected.front().getName(), "A");

  EXPECT_TRUE(AC_HaveSameTimeStamps(Line("A", 4), Line("B", 4)));
  EXPECT_FALSE(AC_HaveSameTimeStamps(Line("A", 4), Line("B", 3)));
  // Equal counts are not enough: the second samples lie at 0.04 and 0.05.
  EXPECT_FALSE(AC_HaveSameTimeStamps(Line("A", 4), Line("B", 4, 0.05)));

  // Both bounds are zero-based and inclusive. {1, 3} keeps samples 1 to 3, lasting 0.12 - 0.04 =
  // 0.08; {0, 9} stops at the last sample, 4; {2, -1} leaves nothing; {4, 4} keeps one sample and
  // so lasts 0.
  const struct {
    int first, last;
    std::size_t kept;
    double duration;
  } cuts[] = {{1, 3, 3, 0.08}, {0, 9, 5, 0.16}, {2, -1, 0, 0.0}, {4, 4, 1, 0.0}};
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.first * 10 + c.last);
    NSAnimCore::tMovementTrajectories m;
    m.bodyPointTrajectories = {Line("GHZ", 5)};
    m.jointTrajectories = {Line("GELR", 5)};
    AC_CutMovementTrajectories(m, c.first, c.last);
    EXPECT_EQ(m.bodyPointTrajectories.front().size(), c.kept);
    EXPECT_EQ(m.jointTrajectories.front().size(), c.kept);
    EXPECT_NEAR(m.duration, c.duration, 1e-12);
    // Kept samples retain their original times, so {1, 3} starts at 0.04 and not at 0. An emptied
    // trajectory has no first time to read.
    if (c.kept) {
      EXPECT_NEAR(m.jointTrajectories.front().getTime(0), 0.04 * c.first, 1e-12);
    }
  }

  NSAnimCore::JointAngleRestriction elbow("GELR", {1, 2, 3}, "END"), knee("GKNL", {1, 2, 3}, "END");
  EXPECT_EQ(AC_SelectJointAngleRestrictions({&elbow, &knee}, {"GKNL"}),
            NSAnimCore::tRestrictionRefs{&knee});
  // GKNL matches by name, yet both entries are joint angle restrictions, so none is selected as a
  // target.
  EXPECT_TRUE(AC_SelectTargetRestrictions({&elbow, &knee}, {"GKNL"}).empty());
}

class Manikin : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  }
  void TearDown() override {
    TW_DeInitInBetweening(man_);
    TW_ClearMapContainer(man_);
  }
  // EXPECT is used because gtest's ASSERT macros cannot return from a function with a result;
  // after a failed call the test carries on with whatever p holds.
  Triple Point(const char* name) {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapPointName2Id(man_, name, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return {p.x, p.y, p.z};
  }
  Triple Joint(const std::string& name) {
    long id = 0;
    t3DAngle a = {0, 0, 0};
    EXPECT_EQ(KVS_MapPointName2Id(man_, name.c_str(), &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetJointAngles(man_, id, &a), KVSERR_OK);
    return {a[0], a[1], a[2]};
  }
  long man_ = 0;
};

TEST_F(Manikin, MovementLoadedFrameByFrameAtItsHipPositions) {
  const Triple ghz = Point("GHZ");
  NSAnimCore::tMovementTrajectories m;
  tTrajectory hip("GHZ"), elbow("GELR");
  for (int i = 0; i < 3; ++i) {
    // Offsets start from the manikin's present hip centre: sample 0 is that point, sample 2 lies
    // 100 further in x and 40 lower in z.
    hip.addSample(0.1 * i, {ghz[0] + 50 * i, ghz[1], ghz[2] - 20 * i});
    elbow.addSample(0.1 * i, {30.0 * i, 30.0 * i, 30.0 * i});
  }
  // The elbow's angles as the kernel takes each triple when set by hand.
  std::vector<Triple> expected;
  long elbowId = 0;
  ASSERT_EQ(KVS_MapPointName2Id(man_, "GELR", &elbowId), KVSERR_OK);
  for (const auto& [t, a] : elbow.getSamples()) {
    t3DAngle angles = {a[0], a[1], a[2]};
    long ids[1] = {elbowId};
    tJointAngleList list{1, &angles, ids};
    ASSERT_EQ(KVS_SetJointAngles(man_, &list, 0, nullptr), KVSERR_OK);
    // Reading the angles back puts any adjustment the kernel makes to a triple into the expected
    // value.
    expected.push_back(Joint("GELR"));
  }
  // If all triples ended at the same angles, the comparison per key frame below would prove
  // nothing.
  EXPECT_NE(expected.front(), expected.back());
  m.bodyPointTrajectories = {hip};
  m.jointTrajectories = {elbow};
  AC_LoadMovementIntoInBetweening(m, man_);
  ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 3);
  for (long k = 1; k <= 3; ++k) {
    // Point and Joint read the current posture, so it has to be calculated for the key frame
    // first. Key frames count from 1 and samples from 0, hence k - 1 below.
    ASSERT_EQ(TW_CalcPosture(man_, TW_MapKeyFrameNumToFrameNum(man_, k)), 0);
    const Triple at = Point("GHZ"), want = hip.getSample(k - 1);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(at[c], want[c], 1e-6) << k;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(Joint("GELR")[c], expected[k - 1][c], 1e-6) << k;
  }
  // Without a hip-centre trajectory the in-betweening stays as it is.
  m.bodyPointTrajectories = {Line("PMSR", 4)};
  AC_LoadMovementIntoInBetweening(m, man_);
  // The trajectory offered has four samples, so a load from it would show as a count other than 3.
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 3);
}

TEST_F(Manikin, FingerRestrictionsOfTheRightAndLeftHand) {
  const struct {
    long hand;
    const char* group;
  } cases[] = {{HT_RIGHT, "RIGHT_FINGERS"}, {HT_LEFT, "LEFT_FINGERS"}, {HT_LEFT + 7, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hand);
    const NSAnimCore::HandRestriction hand(c.hand, GRIP_MITTEN_LIKE_FIRMLY, "END", true);
    // Taken before the restrictions are created, as the reference for both the bending and the
    // restored posture.
    std::map<std::string, Triple> before;
    if (c.group)
      for (const std::string& j : AC_GetJointsOfGroup(c.group)) before[j] = Joint(j);
    const auto made = AC_CreateFingerJointRestrictions(hand, man_);
    if (!c.group) {
      EXPECT_TRUE(made.empty());
      continue;
    }
    ASSERT_EQ(made.size(), before.size());
    bool bent = false;
    for (const auto& r : made) {
      auto* j = dynamic_cast<const NSAnimCore::JointAngleRestriction*>(r.get());
      ASSERT_TRUE(j);
      EXPECT_EQ(j->getKeyFrameName(), "END");
      // Checked before the lookup below, because operator[] would insert a zero triple for an
      // unknown joint.
      ASSERT_TRUE(before.count(j->getJointName()));
      const auto& a = j->getJointAngles();
      const Triple& b = before[j->getJointName()];
      if (std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) > 1e-3)
        bent = true;
      EXPECT_EQ(Joint(j->getJointName()), b);  // put back
    }
    // One joint differing by more than 1e-3 in total is enough: the restrictions then carry grip
    // angles and not just the present posture.
    EXPECT_TRUE(bent);
  }
}

}  // namespace main_process_test
