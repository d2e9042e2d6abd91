// The animation sequence's stages on synthetic trajectories and the
// standard Man: progress shares; the two adaption methods against their
// closed forms (method 1 keeps the source's second differences inside an
// interval, method 2 is the affine map through both key values) and the
// fall-backs; joint-angle interpolation against numpy.interp over key-frame
// numbers; body-point trajectories against placing the manikin by hand; the
// inverse-kinematic adaption's frame filter (rate 1, beyond the count, 0);
// the key posture's report lines and the dump names with their counters.
#include "dbbmotsim/AnimSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "dbbmotsim/CalculationSettings.h"
#include "dbbmotsim/FixationRestriction.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/KeyFrameInterpretation.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace anim_sequence_test {

using NSAnimCore::tRestrictionRefs;
using Triple = tTrajectory::Triple;

// Shares are multiplied by 98 over their sum and cut to whole numbers. With the sum 95, 40 gives
// 41.26 and so 41, while 20 gives 20.63 and stays 20, where rounding to nearest would give 21.
// Because of the cut the results can add up to less than 98: the first row still adds up to 95. A
// sum of zero or below (second and third row, 0 and -3) falls back to five equal shares, 98 / 5 =
// 19.6, cut to 19.
TEST(AnimSequenceProgress, SharesScaleToNinetyEight) {
  const struct {
    std::array<int, 5> in, out;
  } cases[] = {{{20, 20, 20, 20, 15}, {20, 20, 20, 20, 15}},
               {{0, 0, 0, 0, 0}, {19, 19, 19, 19, 19}},
               {{-5, 2, 0, 0, 0}, {19, 19, 19, 19, 19}},
               {{95, 0, 0, 0, 0}, {98, 0, 0, 0, 0}},
               {{40, 20, 5, 10, 20}, {41, 20, 5, 10, 20}}};
  for (const auto& c : cases) {
    AC_SetAnimSequenceProgressShares(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4]);
    EXPECT_EQ(AC_GetAnimSequenceProgressShares(), c.out);
  }
}

// Sample times equal the sample indexes, so the tests below can pass an integer t to getValue()
// and hit a sample. The plain function pointer accepts lambdas without captures.
tTrajectory Source(const std::string& name, int n, Triple (*f)(double)) {
  tTrajectory r(name);
  for (int i = 0; i < n; ++i) r.addSample(i, f(i));
  return r;
}

// The trajectory is left unnamed on purpose for the checks below: a name found on it after an
// adaption can come from nowhere but the source.
tTrajectory Keys(const std::vector<std::pair<double, Triple>>& keys) {
  tTrajectory q;
  for (const auto& [t, v] : keys) q.addSample(t, v);
  return q;
}

// Method 1 adds a straight line to the source in each interval: the key
// values are met and the second differences inside the interval are the
// source's.
TEST(TrajectoryAdaption, AccelerationPreservingAddsALinePerInterval) {
  // The three coordinates cover a constant, a varying and a zero second difference. As z is
  // constant at 2, the adapted z must be two straight pieces, 1 to 2 and then 2 to 9.
  const tTrajectory r = Source("PMSR", 9, [](double t) {
    return Triple{t * t, std::sin(t) + 3.0, 2.0};
  });
  // Worked for x in the first interval: the source has 0 and 16 at the key times, the keys ask for
  // 1 and 20, so the corrections are 1 and 4. At t = 2 the source value 4 gets the correction
  // halfway between them, 2.5, and becomes 6.5.
  tTrajectory q = Keys({{0, {1, 1, 1}}, {4, {20, -3, 2}}, {8, {50, 7, 9}}});
  // AC_AdaptTrajectory() takes q as the key values and gives the result back in it, so the keys
  // must be copied before the call.
  const tTrajectory keys = q;
  AC_AdaptTrajectory(q, r, 1);
  EXPECT_EQ(q.getName(), "PMSR");
  ASSERT_EQ(q.size(), 9u);
  for (const auto& [t, k] : keys.getSamples())
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(q.getValue(t)[i], k[i], 1e-12) << t;
  for (int t = 1; t < 8; ++t) {
    // The lines of the two intervals meet at the inner key with different slopes, so the second
    // difference there is not the source's. For x the correction rises by 0.75 per step before t =
    // 4 and falls by 4.5 per step after it, which makes the two second differences differ by 5.25.
    if (t == 4) continue;
    for (int i = 0; i < 3; ++i) {
      const double dq = q.getValue(t + 1)[i] - 2 * q.getValue(t)[i] + q.getValue(t - 1)[i];
      const double dr = r.getValue(t + 1)[i] - 2 * r.getValue(t)[i] + r.getValue(t - 1)[i];
      EXPECT_NEAR(dq, dr, 1e-9) << t << " " << i;
    }
  }
}

// Method 2 maps the source affinely through both key values per
// coordinate; a coordinate that does not change (or a factor outside
// (0, 10)) falls back to method 1, for it and the later coordinates.
TEST(TrajectoryAdaption, VelocityAccelerationPreservingAndItsFallBacks) {
  // Maps ra to qa and rb to qb. It divides by rb - ra, so it must not be evaluated for a
  // coordinate whose source has the same value at both ends; the flags in the table keep such
  // coordinates away from it.
  auto affine = [](double qa, double qb, double ra, double rb, double v) {
    return qa + (v - ra) * (qb - qa) / (rb - ra);
  };
  // Closed form of method 1: the correction is qa - ra at time a, qb - rb at time b, and linear in
  // between.
  auto line = [](double qa, double qb, double ra, double rb, double a, double b, double t,
                 double v) { return v + (qa - ra) + ((qb - rb) - (qa - ra)) * (t - a) / (b - a); };
  struct Case {
    const char* what;
    Triple (*source)(double);
    Triple qa, qb;
    // Tells which closed form applies per coordinate. Once an entry is false the later ones must
    // be false too, because a fall-back carries on to the coordinates that follow.
    std::array<bool, 3> affine;
  } cases[] = {
      {"all change",
       [](double t) {
         // The factors (qb - qa) / (rb - ra) are about 1.11 for x, 2.47 for y and 0.92 for z, so
         // all three lie inside the accepted range.
         return Triple{t * t, 2 * t + std::sin(t), 1 + t * t * t};
       },
       {0, 1, 2},
       {40, 30, 200},
       {true, true, true}},
      {"x constant",
       [](double t) {
         // y and z are the same as in the first case and would have usable factors of their own;
         // they still fall back because x comes before them.
         return Triple{5.0, 2 * t + std::sin(t), 1 + t * t * t};
       },
       {0, 1, 2},
       {40, 30, 200},
       {false, false, false}},
      {"z constant",
       [](double t) {
         // The last coordinate is the one that fails, so x and y, handled before it, keep the
         // affine map.
         return Triple{t * t, 2 * t + std::sin(t), 7.0};
       },
       {0, 1, 2},
       {40, 30, 200},
       {true, true, false}},
      {"y factor negative",
       [](double t) {
         // The source's y rises from 0 to about 11.72 while the keys fall from 30 to 1, a factor
         // of about -2.47. z would be usable with 0.92 but comes after y.
         return Triple{t * t, 2 * t + std::sin(t), 1 + t * t * t};
       },
       {0, 30, 2},
       {40, 1, 200},
       {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tTrajectory r = Source("X", 7, c.source);
    // Keys at the first and the last sample give a single interval, so one closed form with the
    // ends 0 and 6 covers the whole result.
    tTrajectory q = Keys({{0, c.qa}, {6, c.qb}});
    AC_AdaptTrajectory(q, r, 2);
    ASSERT_EQ(q.size(), 7u);
    const Triple ra = r.getValue(0), rb = r.getValue(6);
    for (int t = 0; t <= 6; ++t)
      for (int i = 0; i < 3; ++i) {
        const double v = r.getValue(t)[i];
        // The conditional evaluates just the chosen form, which keeps the division by zero in the
        // affine one from being reached for a constant coordinate.
        const double expected = c.affine[i] ? affine(c.qa[i], c.qb[i], ra[i], rb[i], v)
                                            : line(c.qa[i], c.qb[i], ra[i], rb[i], 0, 6, t, v);
        EXPECT_NEAR(q.getValue(t)[i], expected, 1e-9) << t << " " << i;
      }
  }
}

TEST(TrajectoryAdaption, ShortSourcesAndUnknownMethods) {
  // With two samples there is nothing between the keys to fill in, so the key values themselves
  // must come out and the count stays two.
  const tTrajectory two = Source("R", 2, [](double t) { return Triple{t, t, t}; });
  tTrajectory q = Keys({{0, {5, 5, 5}}, {1, {9, 9, 9}}});
  AC_AdaptTrajectory(q, two, 1);
  EXPECT_EQ(q.size(), 2u);
  EXPECT_EQ(q.getValue(1), (Triple{9, 9, 9}));
  const tTrajectory r = Source("R", 5, [](double t) { return Triple{t, t, t}; });
  tTrajectory untouched = Keys({{0, {5, 5, 5}}, {4, {9, 9, 9}}});
  // A method number other than 1 and 2, here 3, must leave the argument as it was: no samples
  // filled in between the keys and no name taken over from the source.
  AC_AdaptTrajectory(untouched, r, 3);
  EXPECT_EQ(untouched.size(), 2u);
  EXPECT_EQ(untouched.getName(), "");
}

// Fixtures on the standard Man with a key-frame table START 3, K1 5, K2 9,
// END 12 (frame indexes 2, 4, 8, 11).
class Stages : public kvs_test::KvsSession {
 protected:
  // A fatal failure in here makes Google Test skip the test body, so the tests can rely on a
  // valid, active manikin and a filled key-frame table.
  void SetUp() override {
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    NSAnimCore::KeyFrameIdentification id;
    id.importFunction = "TRIAL_KEY_FRAME_TABLE";
    AC_InterpretKeyFrames(
        id, 12,
        temp_.write("keys.csv", "KeyFrameName,KeyFrameNumber\nSTART,3\nK1,5\nK2,9\nEND,12\n"));
    // The file counts frames from 1 and the lookup from 0, so the 9 written for K2 must come back
    // as 8.
    ASSERT_EQ(AC_GetKeyFrameNumber("K2"), 8);
  }
  // The key-frame table is reached through free functions and outlives the fixture object.
  // Interpreting an empty identification with no frames replaces it, so K1 or K2 do not carry over
  // into a later test.
  void TearDown() override { AC_InterpretKeyFrames(NSAnimCore::KeyFrameIdentification(), 0, ""); }
  // Reads the point's position in the manikin's present posture, so the result depends on what was
  // last done to man_. The checks are EXPECT because the fatal ASSERT macros cannot be used in a
  // function that returns a value; if a call fails, the test is marked as failed and goes on.
  Triple Point(const char* name) {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapPointName2Id(man_, name, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return {p.x, p.y, p.z};
  }
  long man_ = 0;
};

TEST_F(Stages, JointAnglesInterpolatedOverKeyFrameNumbersAsNumpyDoes) {
  NSAnimCore::JointAngleRestriction k1("GELR", {10, 20, 30}, "K1"), k2("GELR", {40, -20, 0}, "K2"),
      single("GKNL", {5, 6, 7}, "K2");
  // The list holds pointers to the local restrictions, which must stay alive during the calls. K2
  // is put before K1 so that the interpolation has to order the keys by their frame numbers and
  // not by their place in the list.
  const tRestrictionRefs restrictions{&k2, &single, &k1};
  std::list<double> stamps;
  // The first time stamp belongs to START, frame index 2, so stamp i stands for frame 2 + i and
  // the ten stamps reach exactly to END at index 11.
  for (int i = 0; i < 10; ++i) stamps.push_back(0.04 * i);
  const auto out = AC_InterpolateJointAngles(restrictions, stamps);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.front().getName(), "GELR");
  // numpy.interp holds the end values outside the keys: frames 2 and 3 get K1's angles and frames
  // 9 to 11 get K2's. Between them it is linear, so at frame 6, halfway from 4 to 8, the angles
  // are 25, 0 and 15.
  const char script[] = R"(
import numpy as np
x = [2 + i for i in range(10)]
for c in range(3):
    print(' '.join('%.12g' % v for v in np.interp(x, [4, 8], [[10, 20, 30][c], [40, -20, 0][c]])))
)";
  std::string expected;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script}, &expected), 0);
  std::ostringstream got;
  // Twelve digits in the default stream format print like Python's '%.12g', which is what allows
  // the two outputs to be compared as text.
  got.precision(12);
  for (int c = 0; c < 3; ++c) {
    int i = 0;
    for (const auto& [t, v] : out.front().getSamples()) got << (i++ ? " " : "") << v[c];
    got << "\n";
  }
  EXPECT_EQ(got.str(), expected);
  // GKNL has one key, so its angles are held constant over the full range of stamps.
  for (const auto& [t, v] : out.back().getSamples()) EXPECT_EQ(v, (Triple{5, 6, 7}));
  EXPECT_EQ(out.back().size(), 10u);

  // One time stamp gives empty trajectories.
  for (const tTrajectory& t : AC_InterpolateJointAngles(restrictions, {0.0}))
    EXPECT_TRUE(t.empty());
}

TEST_F(Stages, BodyPointsRecordedAsPlacingTheManikinByHand) {
  const Triple ghz = Point("GHZ");
  tTrajectory reference("GHZ"), elbow("GELR");
  for (int i = 0; i < 3; ++i) {
    // Both the reference point and the elbow change from frame to frame, so a result that left out
    // the translation or the joint angles would not agree with the placement by hand.
    reference.addSample(0.04 * i, {ghz[0] + 10 * i, ghz[1] - 5 * i, ghz[2] + 2 * i});
    elbow.addSample(0.04 * i, {10.0 * i, 5.0, -15.0 * i});
  }
  // A non-empty second entry marks a point whose trajectory has another source: it gets a named
  // but empty trajectory. The map is ordered by name, which puts GKNL first in the result and PMSR
  // last.
  const std::map<std::string, std::string> points{{"PMSR", ""}, {"GKNL", "taken elsewhere"}};
  const auto out = AC_CreateBodyPointsTrajectories(man_, points, reference, {elbow});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.front().getName(), "GKNL");
  EXPECT_TRUE(out.front().empty());
  ASSERT_EQ(out.back().size(), 3u);
  long ghzId = 0, elbowId = 0;
  ASSERT_EQ(KVS_MapPointName2Id(man_, "GHZ", &ghzId), KVSERR_OK);
  ASSERT_EQ(KVS_MapPointName2Id(man_, "GELR", &elbowId), KVSERR_OK);
  // Repeats for one frame what the function is expected to do: shift the manikin until GHZ lies on
  // the reference sample, set the elbow angles of the same time stamp, then read the hand.
  for (const auto& [t, p] : reference.getSamples()) {
    const t3DPoint at{p[0], p[1], p[2]};
    ASSERT_EQ(KVS_TranslateManikin(man_, AM_ABSOLUTE, &at, ghzId), KVSERR_OK);
    const Triple a = elbow.getValue(t);
    t3DAngle angles = {a[0], a[1], a[2]};
    long ids[1] = {elbowId};
    // The list carries a count and pointers to the angles and ids, so both locals have to live
    // until the call below has returned.
    tJointAngleList list{1, &angles, ids};
    ASSERT_EQ(KVS_SetJointAngles(man_, &list, 0, nullptr), KVSERR_OK);
    const Triple hand = Point("PMSR");
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.back().getValue(t)[c], hand[c], 1e-9) << t;
  }

  // An unknown reference point moves nothing.
  const Triple before = Point("GHZ");
  EXPECT_TRUE(AC_CreateBodyPointsTrajectories(man_, points, tTrajectory("NOPE"), {elbow}).empty());
  // Exact comparison is right here: a manikin that was not moved gives back identical numbers,
  // with no rounding to allow for.
  EXPECT_EQ(Point("GHZ"), before);
}

// The hip centre held where it is over five frames.
TEST_F(Stages, InverseKinematicsOnTheFilteredFrames) {
  const Triple ghz = Point("GHZ");
  tTrajectory hip("GHZ"), elbow("GELR");
  for (int i = 0; i < 5; ++i) {
    hip.addSample(0.04 * i, ghz);
    elbow.addSample(0.04 * i, {20.0, 0.0, 10.0});
  }
  // The filter keeps the frames at multiples of the rate and adds the last frame if it is not one
  // of them. Of frames 0 to 4, rate 3 keeps 0 and 3 and adds 4, and rate 10 leaves just the two
  // ends. Rate 0 counts as 1.
  const struct {
    int rate;
    std::vector<int> frames;
  } cases[] = {
      {1, {0, 1, 2, 3, 4}}, {2, {0, 2, 4}}, {3, {0, 3, 4}}, {10, {0, 4}}, {0, {0, 1, 2, 3, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    std::ostringstream report;
    const auto out =
        AC_InverseKinematicAdaption(man_, {hip}, {elbow}, PM_CAR, "GHZ", {}, {}, c.rate, report);
    // The report shows the rate in use: 0 is printed as 1, while 10 is printed unchanged although
    // there are just five frames.
    EXPECT_NE(report.str().find(
                  "\tFrame Filter Rate:   " + std::to_string(c.rate < 1 ? 1 : c.rate) + "\n"),
              std::string::npos)
        << report.str();
    ASSERT_EQ(out.bodyPointTrajectories.size(), 1u);
    const tTrajectory& got = out.bodyPointTrajectories.front();
    EXPECT_EQ(got.getName(), "GHZ");
    // Fatal on purpose, because the loop below indexes c.frames once per sample and would run past
    // its end if the result were longer.
    ASSERT_EQ(got.size(), c.frames.size());
    int k = 0;
    for (const auto& [t, p] : got.getSamples()) {
      // Kept frames keep their own time stamps and are not renumbered: with rate 3 the second
      // sample is at 0.12.
      EXPECT_NEAR(t, 0.04 * c.frames[k++], 1e-12);
      // The solver reaches its target approximately, so the tolerance is far wider than that of
      // the time stamps.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], ghz[i], 0.5);
    }
    ASSERT_EQ(out.jointTrajectories.size(), 1u);
    EXPECT_EQ(out.jointTrajectories.front().size(), c.frames.size());
  }
  // A pre-adjustment point without a trajectory: the section, no result.
  std::ostringstream report;
  // PMSR is asked for as the pre-adjustment point, but the one body-point trajectory handed in is
  // for GHZ.
  const auto none =
      AC_InverseKinematicAdaption(man_, {hip}, {elbow}, PM_CAR, "PMSR", {"GELR"}, {}, 1, report);
  EXPECT_TRUE(none.bodyPointTrajectories.empty() && none.jointTrajectories.empty());
  EXPECT_NE(report.str().find("4.) Inverse Kinematic\n======================\n\n\n"
                              "\tBase Posture Model:  "),
            std::string::npos);
  EXPECT_NE(report.str().find("\tPreadjustment Point: PMSR\n\tFrame Filter Rate:   1\n"
                              "\tTarget Restrictions:\n\tBody Point Trajectory Restrictions:\n"
                              "\t\tGHZ\n\tJoint Trajectory Restrictions:\n\t\tGELR\n"
                              "\tJoint Fixations:\n\t\tGELR\n"),
            std::string::npos)
      << report.str();
  // No frame was attempted, so the report must not list failed ones either.
  EXPECT_EQ(report.str().find("Failed Frames"), std::string::npos);
}

TEST_F(Stages, KeyPostureReachesItsFixation) {
  const Triple hand = Point("PMSR");
  // Both restrictions concern the same point but belong to different key frames. If the one for K2
  // were not filtered out, the hand would be given two contradicting targets.
  NSAnimCore::FixationRestriction there("PMSR", {hand[0] + 30, hand[1], hand[2] + 20}, "K1", true),
      elsewhere("PMSR", {0, 0, 0}, "K2", true);
  std::ostringstream report;
  AC_CalculateKeyPosture("K1", report, man_, {&there, &elsewhere}, false, PM_CAR, "", {});
  EXPECT_NE(report.str().find("\tFixation Restrictions:\n\t\t'PMSR' -> ("), std::string::npos)
      << report.str();
  // Only the key posture's own restriction was defined.
  EXPECT_EQ(report.str().find("\t\t'PMSR' -> (0"), std::string::npos);
  EXPECT_NE(report.str().find("\tResult: successfull\n"), std::string::npos) << report.str();
  // The manikin is left in the calculated posture, so reading the point now gives the position
  // that was reached.
  const Triple reached = Point("PMSR");
  EXPECT_NEAR(reached[0], hand[0] + 30, 1.0);
  EXPECT_NEAR(reached[2], hand[2] + 20, 1.0);

  // Key postures unknown to the key-frame table stop the adaption.
  tTrajectory joint("GELR"), point("PMSR");
  for (int i = 0; i < 5; ++i) {
    joint.addSample(i, {0, 0, 0});
    point.addSample(i, hand);
  }
  // K1 is in the table and LATER is not. One unknown name is enough to give up the whole adaption,
  // before a single line goes to the report.
  NSAnimCore::tKeyPostures postures{{"K1", {}}, {"LATER", {}}};
  std::ostringstream adaption;
  const auto out = AC_DoMovementAdjustmentWithAutomaticMovement(
      man_, {}, {joint}, {point}, postures, {}, {"PMSR"}, {}, true, 1, true, adaption);
  EXPECT_TRUE(out.jointTrajectories.empty() && out.bodyPointTrajectories.empty());
  EXPECT_EQ(adaption.str(), "");
}

// A control-point body point that no key posture names: its key values are
// the control values alone, at the samples of their key-frame numbers; the
// key postures come in the direction asked for.
TEST_F(Stages, ControlPointValuesBendTheTrajectory) {
  const Triple hand = Point("PMSR");
  tTrajectory joint("GELR"), point("PMSR");
  for (int i = 0; i < 12; ++i) {
    joint.addSample(0.04 * i, {0, 0, 0});
    // Sample i is frame i here, with no shift by START, so K1 and K2 fall on samples 4 and 8. The
    // square term in z gives the curve a bend that the adaption has to preserve.
    point.addSample(0.04 * i, {hand[0] + i, hand[1] - 2.0 * i, hand[2] + 0.5 * i * i});
  }
  const NSAnimCore::tKeyPostures postures{{"K1", {}}, {"K2", {}}};
  // Each entry holds key frame, coordinate index and value: z becomes 900 at K1 and x becomes -40
  // at K2. NOWHERE is not in the key-frame table, and its entry must have no effect.
  const NSAnimCore::tControlPointValues values{
      {"PMSR", {{"K1", 2, 900.0}, {"K2", 0, -40.0}, {"NOWHERE", 1, 5.0}}}};
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    std::ostringstream report;
    const auto out = AC_DoMovementAdjustmentWithAutomaticMovement(
        man_, {}, {joint}, {point}, postures, values, {}, {"PMSR"}, forward, 1, false, report);
    const std::size_t k1 = report.str().find("Key Posture 'K1' (#4)");
    const std::size_t k2 = report.str().find("Key Posture 'K2' (#8)");
    // These checks must be fatal, since the offsets below are computed from the positions found.
    // The letter stands four characters before the heading text, in front of the point, the
    // bracket and the blank.
    ASSERT_NE(k1, std::string::npos) << report.str();
    ASSERT_NE(k2, std::string::npos);
    // The first heading is "a.) ...".
    EXPECT_EQ(report.str()[(forward ? k1 : k2) - 4], 'a');
    EXPECT_EQ(report.str()[(forward ? k2 : k1) - 4], 'b');
    EXPECT_TRUE(out.jointTrajectories.empty());
    ASSERT_EQ(out.bodyPointTrajectories.size(), 1u);
    const tTrajectory& q = out.bodyPointTrajectories.front();
    ASSERT_EQ(q.size(), 5u);  // samples 4 to 8
    // A coordinate without a control value keeps the source value at its key, so its correction
    // there is zero. For z the correction is da at K1 and zero at K2.
    Triple at4 = point.getValue(0.16), at8 = point.getValue(0.32);
    at4[2] = 900.0;
    at8[0] = -40.0;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(q.getValue(0.16)[c], at4[c], 1e-9);
      EXPECT_NEAR(q.getValue(0.32)[c], at8[c], 1e-9);
      // In between: the source plus the line through both corrections.
      const double t = 0.24;
      // 0.24 lies halfway between the keys at 0.16 and 0.32, hence the factor 0.5. For z this
      // leaves half of K1's correction.
      const double da = at4[c] - point.getValue(0.16)[c], db = at8[c] - point.getValue(0.32)[c];
      EXPECT_NEAR(q.getValue(t)[c], point.getValue(t)[c] + da + (db - da) * 0.5, 1e-9);
    }
  }
}

TEST(AnimSequenceDumps, NamesStayInTheTemporaryDirectory) {
  korvel_test::TempDir temp;
  korvel_test::ScopedEnv env("TEMP", temp.path());
  // Both dots, the slash and the blank each become an underscore. Together with the one in the
  // pattern this gives four underscores after MA, and the name can no longer lead out of the
  // directory.
  EXPECT_EQ(AC_DumpFilePath("Posture_MA_%s_%03d.pos", "../GR ASP", 7),
            temp.path() + "/Posture_MA____GR_ASP_007.pos");
  // A pattern without a name field skips the name, and the counter still lands in the number
  // field.
  EXPECT_EQ(AC_DumpFilePath("Restr_IK_%03d.res", "", 12), temp.path() + "/Restr_IK_012.res");
}

// The switch stays set for the life of the process: checked in a child.
TEST_F(Stages, PostureDumpsNumberEachKeyPosture) {
  // In this style the child process starts the test program anew and runs this test up to the
  // statement, so it goes through SetUp() and has its own manikin.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = temp_.path();
  // Failed expectations inside the child would not reach the parent, so the outcome is collected
  // in ok and handed over as the exit code. Calculating the same key posture twice must number the
  // files 001 and 002, each with one dump from before and one from after the calculation. No
  // restriction file is expected beside them.
  EXPECT_EXIT(
      {
        setenv("TEMP", dir.c_str(), 1);
        setenv("KORVEL_DBBMS_SAVE_POSTURES", "", 1);
        std::ostringstream report;
        AC_CalculateKeyPosture("GRASP", report, man_, {}, false, PM_CAR, "", {});
        AC_CalculateKeyPosture("GRASP", report, man_, {}, false, PM_CAR, "", {});
        bool ok = true;
        for (const char* f : {"Posture_MA_GRASP_001_Before.pos", "Posture_MA_GRASP_001.pos",
                              "Posture_MA_GRASP_002_Before.pos", "Posture_MA_GRASP_002.pos"})
          ok = ok && std::filesystem::exists(dir + "/" + f);
        ok = ok && !std::filesystem::exists(dir + "/Restr_MA_GRASP_001.res");
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace anim_sequence_test
