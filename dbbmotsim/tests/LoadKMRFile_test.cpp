// Reference motions from motion recorder files of the standard Man: the
// recorded trajectories against the in-betweening and the kernel asked
// directly, the placement about the hip centre, progress and abort, the
// one-frame file and the trimming to key frames.
#include "dbbmotsim/LoadKMRFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbbmotsim/BaseException.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/motion_fixtures.h"

namespace KORVEL_UNITY_ID {

// Checks the loading of motion recorder files into trajectories and the trimming of the loaded key
// frames. The fixture writes a motion of 51 frames and one of a single frame; tests load them and
// compare the result with postures computed frame by frame through the in-betweening. When
// trajectories are recorded the loader de-initialises the in-betweening afterwards, otherwise the
// motion stays loaded for further calls. These globals carry the progress reports and the abort
// point between the tests and the callback, which takes nothing but a percentage.
std::vector<int> g_reports;
int g_abortAt = -1;

// A non-zero result asks for an abort. It comes once more than g_abortAt reports have arrived:
// with 5, the sixth call returns 1. A negative g_abortAt lets the load run through.
int Record(int percentage) {
  g_reports.push_back(percentage);
  return g_abortAt >= 0 && static_cast<int>(g_reports.size()) > g_abortAt ? 1 : 0;
}

class MotionRecorderFiles : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Reference");
    ASSERT_GT(man_, 0);
    korvel_test::WriteFixtureMotion(man_, motion_, 51, true);
    korvel_test::WriteFixtureMotion(man_, single_, 1, false);
    // The reports, the callback and its range are global and outlive a test, so they are put back
    // to a known state here.
    g_reports.clear();
    g_abortAt = -1;
    AC_SetMotionRecorderProgressCallback(nullptr);
    AC_SetMotionRecorderProgressRange(0, 0);
  }
  void TearDown() override {
    AC_SetMotionRecorderProgressCallback(nullptr);
    // Tests that load without recording leave the in-betweening initialised for this manikin, so
    // it is released here.
    TW_DeInitInBetweening(man_);
    TW_ClearMapContainer(man_);
  }

  // Returns the current coordinates in the order of the names. A failed lookup still adds a point
  // at the origin, so the indices keep matching the names; ASSERT cannot be used in a function
  // that returns a value.
  std::vector<t3DPoint> BodyPoints(const std::vector<const char*>& names) {
    std::vector<t3DPoint> points;
    for (const char* name : names) {
      long id = 0;
      t3DPoint p{};
      EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK);
      EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
      points.push_back(p);
    }
    return points;
  }

  long man_ = 0;
  // temp_ belongs to the base class, which is constructed before these initialisers run.
  std::string motion_ = temp_.file("reference.xml");
  std::string single_ = temp_.file("single.kfr");
};

TEST_F(MotionRecorderFiles, RecordedTrajectoriesEqualTheFramesAskedDirectly) {
  NSAnimCore::tMovementTrajectories m;
  const double dt = 0.04;
  ASSERT_EQ(AC_LoadKorvelMotionRecorderFile(man_, motion_, dt, t3DVector{0, 0, 0}, m, true), 0);
  // 51 frames have 50 steps between them: 50 * 0.04 = 2.0.
  EXPECT_DOUBLE_EQ(m.duration, 50 * dt);
  EXPECT_EQ(TW_InBetweeningIsInitialized(man_), 0);
  ASSERT_EQ(m.bodyPointTrajectories.size(), 1u);
  const tTrajectory& ghzTrajectory = m.bodyPointTrajectories.front();
  EXPECT_EQ(ghzTrajectory.getName(), "GHZ");
  ASSERT_EQ(ghzTrajectory.size(), 51u);

  // The same file through the in-betweening and the kernel directly.
  ASSERT_EQ(TW_InitInBetweening(man_), 0);
  ASSERT_EQ(TW_LoadKeyFramesModelCheck(man_, motion_.c_str(), -2, 0), 0);
  ASSERT_EQ(TW_GetNumOfFrames(man_), 51);
  tJointAngleList first{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &first), KVSERR_OK);
  ASSERT_EQ(m.jointTrajectories.size(), static_cast<size_t>(first.count));
  // Walks in step with the kernel's joint list, so the order of the trajectories is checked along
  // with their names.
  auto trajectory = m.jointTrajectories.begin();
  for (int j = 0; j < first.count; ++j, ++trajectory) {
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, first.ids[j], OF_GENERIC, &name), KVSERR_OK);
    EXPECT_EQ(trajectory->getName(), name);
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  // The list's contents are allocated by the call that fills it and must be freed each time, as in
  // the loop below.
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&first), LT_JOINTS);
  double largest = 0;  // the motion really moves
  for (long i = 1; i <= 51; ++i) {
    ASSERT_EQ(TW_CalcPosture(man_, i), 0);
    tJointAngleList list{};
    ASSERT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
    // Frames count from 1 and times from 0: frame 1 is at 0, frame 51 at 2.0.
    const double t = (i - 1) * dt;
    auto tr = m.jointTrajectories.begin();
    for (int j = 0; j < list.count; ++j, ++tr) {
      ASSERT_TRUE(tr->hasSample(t)) << i;
      const tTrajectory::Triple v = tr->getValue(t);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], list.angles[j][k], 1e-6) << tr->getName();
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    const t3DPoint ghz = BodyPoints({"GHZ"})[0];
    const tTrajectory::Triple g = ghzTrajectory.getValue(t);
    EXPECT_NEAR(g[0], ghz.x, 1e-6);
    EXPECT_NEAR(g[1], ghz.y, 1e-6);
    EXPECT_NEAR(g[2], ghz.z, 1e-6);
    // Collects the largest shift of GHZ along x from the first frame. Without it, a motion that
    // stands still would pass the comparisons too.
    largest = std::max(largest, std::fabs(g[0] - ghzTrajectory.getSample(0)[0]));
  }
  EXPECT_NEAR(largest, 100.0, 1e-6);
  EXPECT_NEAR(ghzTrajectory.getTime(50), 50 * dt, 1e-12);
}

// The root joint turned by less than a hundredth of a degree: placing the
// frames without rotation keeps that angle, so the recorded trajectory is
// what a replay of the file gives (it used to snap to 0).
TEST_F(MotionRecorderFiles, ASmallRootRotationIsRecordedAsReplayed) {
  long ghz = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GHZ", &ghz), KVSERR_OK);
  t3DAngle start{};
  ASSERT_EQ(KVS_GetJointAngles(man_, ghz, &start), KVSERR_OK);
  const std::string path = temp_.file("small_root.xml");
  ASSERT_EQ(TW_InitInBetweening(man_), 0);
  ASSERT_EQ(TW_DeleteAllKeyFrames(man_), 0);
  for (int k = 0; k < 2; ++k) {
    // Offsets are taken from the starting angle, not from the previous key frame: 0.00878 for the
    // first and 0.01756 for the second.
    t3DAngle a = {start[0] + 0.00878 * (k + 1), start[1], start[2]};
    ASSERT_EQ(KVS_MoveJoint(man_, ghz, &a, AM_ABSOLUTE), KVSERR_OK);
    // Three frames are placed after the first key frame, none after the second; with the two key
    // frames that makes the 5 frames expected below.
    ASSERT_EQ(TW_DefineKeyFrame(man_, -1, k == 0 ? 3 : 0), 0);
  }
  ASSERT_EQ(TW_SaveKeyFrames(man_, path.c_str(), 1), 0);
  // The key frames are removed once saved, so what is loaded next comes from the file.
  TW_DeleteAllKeyFrames(man_);
  TW_DeInitInBetweening(man_);

  NSAnimCore::tMovementTrajectories m;
  ASSERT_EQ(AC_LoadKorvelMotionRecorderFile(man_, path, 0.04, t3DVector{0, 0, 0}, m, true), 0);
  const tTrajectory* root = nullptr;
  for (const tTrajectory& t : m.jointTrajectories)
    if (t.getName() == "GHZ") root = &t;
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(TW_InitInBetweening(man_), 0);
  ASSERT_EQ(TW_LoadKeyFramesModelCheck(man_, path.c_str(), -2, 0), 0);
  ASSERT_EQ(TW_GetNumOfFrames(man_), 5);
  for (long i = 1; i <= 5; ++i) {
    ASSERT_EQ(TW_CalcPosture(man_, i), 0);
    t3DAngle replayed{};
    ASSERT_EQ(KVS_GetJointAngles(man_, ghz, &replayed), KVSERR_OK);
    const tTrajectory::Triple recorded = root->getValue((i - 1) * 0.04);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(recorded[k], replayed[k], 1e-9) << i << " " << k;
  }
  // The fourth frame lies between the key frames with offsets 0.00878 and 0.01756. The check is
  // needed because the loop above would also pass if recording and replay both lost the angle.
  EXPECT_GT(std::fabs(root->getValue(3 * 0.04)[0] - start[0]), 0.005);
}

TEST_F(MotionRecorderFiles, RotationTurnsEveryFrameAboutItsOwnHipCentre) {
  // GHZ has to stay first: index 0 is used as the centre of rotation below.
  const std::vector<const char*> names = {"GHZ", "GKNR", "GSL", "GHAR"};
  NSAnimCore::tMovementTrajectories plain, turned;
  ASSERT_EQ(AC_LoadKorvelMotionRecorderFile(man_, motion_, 1, t3DVector{0, 0, 0}, plain, false), 0);
  std::vector<std::vector<t3DPoint>> before;
  for (long i = 1; i <= 51; ++i) {
    // Works without initialising again because the load above did not record and left the motion
    // in place.
    ASSERT_EQ(TW_CalcPosture(man_, i), 0);
    before.push_back(BodyPoints(names));
  }
  ASSERT_EQ(AC_LoadKorvelMotionRecorderFile(man_, motion_, 1, t3DVector{0, 0, 90}, turned, false),
            0);
  EXPECT_DOUBLE_EQ(turned.duration, 50.0);
  EXPECT_TRUE(turned.jointTrajectories.empty());  // not recorded
  EXPECT_NE(TW_InBetweeningIsInitialized(man_), 0);
  for (long i = 1; i <= 51; ++i) {
    ASSERT_EQ(TW_CalcPosture(man_, i), 0);
    const std::vector<t3DPoint> after = BodyPoints(names);
    // The centre is taken anew for each frame, since the hip moves through the motion; one fixed
    // centre would shift the later frames.
    const t3DPoint c0 = before[i - 1][0], c1 = after[0];
    EXPECT_NEAR(c1.x, c0.x, 1e-6) << i;
    EXPECT_NEAR(c1.y, c0.y, 1e-6) << i;
    EXPECT_NEAR(c1.z, c0.z, 1e-6) << i;
    for (size_t p = 1; p < names.size(); ++p) {
      const t3DPoint a = before[i - 1][p], b = after[p];
      // A turn by 90 degrees about z takes an offset (dx, dy) from the centre to (-dy, dx) and
      // leaves dz alone.
      EXPECT_NEAR(b.x - c1.x, -(a.y - c0.y), 1e-6) << names[p] << " " << i;
      EXPECT_NEAR(b.y - c1.y, a.x - c0.x, 1e-6) << names[p] << " " << i;
      EXPECT_NEAR(b.z - c1.z, a.z - c0.z, 1e-6) << names[p] << " " << i;
    }
  }
  // The starting values differ from the expected ones, so an output that was not written would be
  // noticed.
  double start = -1, rate = 0;
  long mode = -1;
  ASSERT_EQ(TW_GetTimeInformation(man_, &start, &rate, &mode), 0);
  EXPECT_EQ(start, 0.0);
  EXPECT_EQ(rate, 1.0);
  EXPECT_EQ(mode, 0);
}

TEST_F(MotionRecorderFiles, ProgressAbortAndRanges) {
  AC_SetMotionRecorderProgressCallback(Record);
  AC_SetMotionRecorderProgressRange(30, 80);
  // Pairs outside 0 <= start <= end <= 100 leave the range.
  AC_SetMotionRecorderProgressRange(80, 30);
  AC_SetMotionRecorderProgressRange(-1, 50);
  AC_SetMotionRecorderProgressRange(0, 101);
  NSAnimCore::tMovementTrajectories m;
  ASSERT_EQ(AC_LoadKorvelMotionRecorderFile(man_, motion_, 0.1, t3DVector{0, 0, 0}, m, true), 0);
  // One report for the start, then one for each of the 51 frames: 30, followed by 31 up to 81.
  std::vector<int> expected = {30};
  for (int p = 31; p <= 81; ++p) expected.push_back(p);
  EXPECT_EQ(g_reports, expected);

  // An abort at the fifth frame: 55, the in-betweening emptied and
  // de-initialised.
  g_reports.clear();
  // The start is the first report, so the sixth one, which asks for the abort, belongs to the
  // fifth frame. The reports are cleared before because the callback counts them.
  g_abortAt = 5;
  NSAnimCore::tMovementTrajectories aborted;
  try {
    AC_LoadKorvelMotionRecorderFile(man_, motion_, 0.1, t3DVector{0, 0, 0}, aborted, true);
    ADD_FAILURE() << "no abort";
  } catch (const NSAnimCore::BaseException& e) {
    EXPECT_EQ(e.getErrorCode(), 55);
    EXPECT_EQ(e.getMessage(), "user abort in AC_LoadKorvelMotionRecorderFile()");
    EXPECT_EQ(e.getSourceFile(), "LoadKMRFile");
    EXPECT_EQ(e.getLine(), 156);
  }
  EXPECT_EQ(g_reports.size(), 6u);
  EXPECT_EQ(TW_InBetweeningIsInitialized(man_), 0);
  // Zero and negative results are both accepted, as the in-betweening is no longer initialised
  // when the count is asked.
  EXPECT_LE(TW_GetNumOfKeyFrames(man_), 0);
}

TEST_F(MotionRecorderFiles, OneFrameFileAndFailures) {
  AC_SetMotionRecorderProgressCallback(Record);
  AC_SetMotionRecorderProgressRange(10, 60);
  NSAnimCore::tMovementTrajectories m;
  // A value the load has to overwrite: one frame has no steps, so the duration becomes 0 whatever
  // the time step.
  m.duration = 99;
  ASSERT_EQ(AC_LoadKorvelMotionRecorderFile(man_, single_, 0.5, t3DVector{0, 0, 0}, m, true), 0);
  EXPECT_EQ(m.duration, 0.0);
  // The start, then the range end once.
  EXPECT_EQ(g_reports, (std::vector<int>{10, 60}));
  ASSERT_FALSE(m.jointTrajectories.empty());
  EXPECT_EQ(m.jointTrajectories.front().size(), 1u);
  EXPECT_TRUE(m.jointTrajectories.front().hasSample(0.0));
  EXPECT_TRUE(m.bodyPointTrajectories.front().hasSample(0.0));

  NSAnimCore::tMovementTrajectories none;
  // A file that cannot be read is reported by a non-zero result, not by an exception as for the
  // abort.
  EXPECT_NE(AC_LoadKorvelMotionRecorderFile(man_, temp_.file("missing.xml"), 0.5,
                                            t3DVector{0, 0, 0}, none, true),
            0);
  EXPECT_TRUE(none.jointTrajectories.empty());
  const std::string junk = temp_.write("junk.kfr", "ANIMATION_V2.1\nnothing useful\n");
  EXPECT_NE(AC_LoadKorvelMotionRecorderFile(man_, junk, 0.5, t3DVector{0, 0, 0}, none, true), 0);
  EXPECT_EQ(none.duration, 0.0);
}

TEST_F(MotionRecorderFiles, TrimmingToStartAndEndKeyFrames) {
  // Key frames count from 1 and the motion has three. Bounds outside are clamped: 0 acts as 1 and
  // 9 as 3. The duration counts the gaps between the kept key frames, 0.5 each, so (2, 3) gives
  // 0.5 and (2, 2) gives 0.
  const struct {
    int start, end;
    long keyFrames;
    double duration;
  } cases[] = {
      {0, 3, 3, 2 * 0.5}, {1, 9, 3, 2 * 0.5}, {2, 3, 2, 0.5}, {1, 2, 2, 0.5}, {2, 2, 1, 0.0},
  };
  for (const auto& c : cases) {
    NSAnimCore::tMovementTrajectories m;
    // Loaded again for each case because trimming deletes key frames from the loaded motion.
    ASSERT_EQ(AC_LoadKorvelMotionRecorderFile(man_, motion_, 0.5, t3DVector{0, 0, 0}, m, false), 0);
    ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 3);
    EXPECT_DOUBLE_EQ(AC_TrimReferenceKeyFrames(c.start, c.end, man_), c.duration)
        << c.start << " " << c.end;
    EXPECT_EQ(TW_GetNumOfKeyFrames(man_), c.keyFrames);
  }
  // What stays starts at the START key frame's name.
  NSAnimCore::tMovementTrajectories m;
  ASSERT_EQ(AC_LoadKorvelMotionRecorderFile(man_, motion_, 0.5, t3DVector{0, 0, 0}, m, false), 0);
  AC_TrimReferenceKeyFrames(2, 3, man_);
  char* name = nullptr;
  // The key frames are renumbered after trimming: the former second one is now number 1.
  ASSERT_EQ(TW_GetKeyFrameName(man_, 1, &name), 0);
  EXPECT_STREQ(name, "GRASP");
  StrFreeF2(&name, __FILE__, __LINE__);
}

}  // namespace KORVEL_UNITY_ID
