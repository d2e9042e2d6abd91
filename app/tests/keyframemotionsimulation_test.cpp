// The key-frame motion simulation: the parameter file (defaults, the local
// copy, the end-effector attributes, a partial read), the key postures on
// the standard Man (capture and apply, names, order, undo), the trajectory
// geometry against closed forms, the trajectory records and restriction
// rows, and the computation through the animation simulator (frame counts,
// key-frame names and postures, an abort, the simulator restored, and a
// missing skin-point file undone).
#include "app/autonomy/keyframemotionsimulation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/motion/animsim.h"
#include "app/motion/inbetween.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvprogress.h"
#include "base/str.h"
#include "misc/motion/inbetween.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"

namespace keyframemotionsimulation_test {

// Checks the key-frame motion simulation at three depths, each needing more of the program than
// the one before. Plain tests build a KeyFrameMotionSimulation directly and compare file values
// and geometry with hand-computed numbers, with no manikin. KfmsTest adds the Man, the dialog
// table and the trajectory store, which its SetUp and TearDown reset because that state is
// module-wide and would leak between tests. KfmsComputeTest runs the full computation and compares
// a snapshot of the simulator window taken before it with one taken after. Both environment
// variables must be set before a parameter file is read, since they decide which file is found.
const std::string kRuntime = std::string(KORVEL_SOURCE_DIR) + "/runtime";

std::string TempDir(const std::string& name) {
  // The process id keeps test processes that run at the same time out of each other's directories.
  // Nothing removes the directory, and the result of mkdir is ignored, so a second call with the
  // same name in one process returns the same directory with whatever was written there.
  const std::string dir = ::testing::TempDir() + "kfms_" + name + "_" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

// A parameter file with the given end effectors and scalar nodes.
std::string ParameterFile(const std::string& effectors, bool withDebug = true,
                          const std::string& my1 = "0.2") {
  // The numbers differ on purpose from the installed file, for example MinDistanceCriteria 11
  // against 10 and SecurityDistanceFoot 56 against 55, so a value read shows which file it came
  // from. The effectors text goes in verbatim and has to be complete XML elements.
  std::string s =
      "<KORVELModelNode>\n<VersionInfoNode PATCHLVL=\"0\" REVISION=\"0\" VERSION=\"1\"/>\n"
      "<AnyName>\n<EndEffectors>\n" +
      effectors +
      "</EndEffectors>\n"
      "<FingerMotionSequence StartOpeningHandTimeOffset=\"0.01\" OpeningHandDuration=\"0.15\" "
      "EndClosingHandTimeOffset=\"0.02\" ClosingHandDuration=\"0.25\"/>\n"
      "<BoundaryPostureSimulation My1=\"" +
      my1 +
      "\" My2=\"0.25\"/>\n"
      "<EndEffectorTrajectory MinDistanceCriteria=\"11\" SecurityDistanceFoot=\"56\" "
      "HandOffset=\"43\" HandAwayAngle=\"47\" HandApproxAngle=\"62\"/>\n"
      "<TrajectoryTimeFoot FootQuickMotionTimeA=\"0.0007\" FootQuickMotionTimeB=\"0.3\" "
      "FootMotionSlowSlowdown=\"2\" FootMotionNormalSlowdown=\"1.25\"/>\n"
      "<TrajectoryTimeHand HandQuickMotionTimeA=\"0.0008\" HandQuickMotionTimeB=\"0.4\" "
      "HandMotionSlowSlowdown=\"3\" HandMotionNormalSlowdown=\"2\"/>\n";
  // Debug is the last node, so leaving it out gives a file whose earlier nodes can still be read;
  // the partial-read test relies on this order.
  if (withDebug) s += "<Debug DeleteAnimSimRestrictions=\"0\"/>\n";
  return s + "</AnyName>\n</KORVELModelNode>\n";
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before the next read. An existing file is replaced.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// ---- parameters (no manikin needed) ----------------------------------------

TEST(KfmsParameters, TheInstalledFileHoldsTheDefaultsAndTheMotionSkinPoints) {
  korvel_test::ScopedEnv rt("KORVEL_RT", kRuntime);
  // An empty local directory keeps a local parameter file from taking the place of the installed
  // one.
  korvel_test::ScopedEnv local("LOCAL_DIR", TempDir("empty"));
  KeyFrameMotionSimulation s;
  const KFMSParameters defaults;
  s.parameters.my1 = 9;  // overwritten by the read
  ASSERT_TRUE(s.readParameters());
  std::vector<std::string> names;
  for (const KFMSEndEffector& e : s.endEffectors) {
    names.push_back(e.name);
    // The kind follows from the name here: LHANDCENTER contains HAND and must be kind 0,
    // LFOOTCENTER does not and must be kind 1.
    EXPECT_EQ(e.kind, e.name.find("HAND") != std::string::npos ? 0 : 1) << e.name;
    EXPECT_TRUE(e.parabolicTrajectory);
    EXPECT_EQ(e.timeDefinition, 0);
  }
  // The container keeps the end effectors sorted by name, so this list is alphabetical whatever
  // the order in the file.
  EXPECT_EQ(names,
            (std::vector<std::string>{"LFOOTCENTER", "LHANDCENTER", "RFOOTCENTER", "RHANDCENTER"}));
  const KFMSParameters& p = s.parameters;
  // This array and the expected one run in parallel; a value added to one needs its partner at the
  // same index in the other. A failure prints only that index.
  const double read[] = {p.openingHandDuration,
                         p.closingHandDuration,
                         p.my1,
                         p.my2,
                         p.minDistanceCriteria,
                         p.securityDistanceFoot,
                         p.handOffset,
                         p.handAwayAngle,
                         p.handApproxAngle,
                         p.footQuickMotionTimeA,
                         p.footQuickMotionTimeB,
                         p.handMotionSlowSlowdown,
                         p.handMotionNormalSlowdown};
  const double expected[] = {0.1482, 0.2, 0.2, 0.2, 10, 55, 42, 46, 61, 0.0006, 0.214, 3.06, 1.7};
  for (size_t k = 0; k < sizeof read / sizeof *read; ++k) EXPECT_EQ(read[k], expected[k]) << k;
  EXPECT_EQ(p.deleteAnimSimRestrictions, defaults.deleteAnimSimRestrictions);
}

TEST(KfmsParameters, EndEffectorAttributesAndALocalFile) {
  const std::string dir = TempDir("local");
  korvel_test::ScopedEnv rt("KORVEL_RT", kRuntime);
  korvel_test::ScopedEnv local("LOCAL_DIR", dir);
  // The six elements cover a repeated name, wrong letter case, an inactive entry and missing
  // attributes. A stands last in the file but is expected first, which shows the sorting by name.
  Write(dir + "/KFMSParameter.xml",
        ParameterFile("<EndEffector Name=\"B\" Type=\"Hand\" TimeDef=\"Rel\" StartTime=\"0.5\" "
                      "Duration=\"0.25\" ParabolicTrajectory=\"1\"/>\n"
                      "<EndEffector Name=\"B\" Type=\"Foot\"/>\n"
                      "<EndEffector Name=\"C\" Type=\"hand\" TimeDef=\"abs\"/>\n"
                      "<EndEffector Name=\"D\" Type=\"Foot\" TimeDef=\"Abs\" Active=\"1\" "
                      "ParabolicTrajectory=\"0\"/>\n"
                      "<EndEffector Name=\"E\" Active=\"0\"/>\n"
                      "<EndEffector Name=\"A\"/>\n"));
  KeyFrameMotionSimulation s;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(s.readParameters());
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The notice with the full path is compared character by character, so a change to its wording
  // or blank lines breaks this test.
  EXPECT_EQ(out, "Using local KFMS-Parameter file\n\n" + dir + "/KFMSParameter.xml\n\n");
  struct Row {
    const char* name;
    int kind, timeDefinition;
    bool parabolic;
    double start, duration;
  };
  // E is inactive; the first B wins; lower-case "hand" and "abs" are not
  // recognised; no attributes: other, estimated.
  const Row rows[] = {{"A", 2, 0, false, 0, 0},
                      {"B", 0, 2, true, 0.5, 0.25},
                      {"C", 2, 0, false, 0, 0},
                      {"D", 1, 1, false, 0, 0}};
  // Six elements less the inactive E and the second B leave four. This must be an ASSERT, because
  // the loop below advances the iterator once per row and would run past the end of a shorter set.
  ASSERT_EQ(s.endEffectors.size(), 4u);
  auto it = s.endEffectors.begin();
  for (const Row& r : rows) {
    EXPECT_EQ(it->name, r.name);
    EXPECT_EQ(it->kind, r.kind) << r.name;
    EXPECT_EQ(it->timeDefinition, r.timeDefinition) << r.name;
    EXPECT_EQ(it->parabolicTrajectory, r.parabolic) << r.name;
    EXPECT_EQ(it->startTime, r.start) << r.name;
    EXPECT_EQ(it->duration, r.duration) << r.name;
    ++it;
  }
  EXPECT_EQ(s.parameters.footMotionNormalSlowdown, 1.25);
  // The file says 0 while a fresh object holds true, so false here proves that the Debug node was
  // read.
  EXPECT_FALSE(s.parameters.deleteAnimSimRestrictions);
}

TEST(KfmsParameters, AFileWithoutDebugFailsAfterItsEndEffectorsAndWeights) {
  const std::string dir = TempDir("partial");
  // Both directories are empty at this point, so neither an installed nor a local file can supply
  // values until the test writes one.
  korvel_test::ScopedEnv rt("KORVEL_RT", TempDir("nort"));
  korvel_test::ScopedEnv local("LOCAL_DIR", dir);
  // No file anywhere: the weights in force are the constructor's.
  double first = 0, second = 0;
  // The getter works on the module's own object, which may hold weights from an earlier test; the
  // reset brings back the constructor's values.
  KV_KFMSResetModule();
  EXPECT_EQ(KV_KFMSGetBoundaryPosturesMys(&first, &second), 0);
  EXPECT_EQ(first, 0.2);
  EXPECT_EQ(second, 0.2);
  Write(dir + "/KFMSParameter.xml",
        ParameterFile("<EndEffector Name=\"X\" Type=\"Foot\"/>\n", false, "0.3"));
  KeyFrameMotionSimulation s;
  ::testing::internal::CaptureStdout();
  // The read stores values as it goes and does not roll back: the result is false, yet the end
  // effector X, my1 and the hand slowdown from the nodes before the missing one are in place.
  EXPECT_FALSE(s.readParameters());
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(s.endEffectors.size(), 1u);
  EXPECT_EQ(s.endEffectors.begin()->name, "X");
  EXPECT_EQ(s.parameters.my1, 0.3);
  EXPECT_EQ(s.parameters.handMotionNormalSlowdown, 2);
  EXPECT_TRUE(s.parameters.deleteAnimSimRestrictions) << "not read: the value before";
  // The weights of the failed read stay in force; an unreadable file then
  // changes nothing.
  ::testing::internal::CaptureStdout();
  // The module's object is separate from s, so getting 0.3 and 0.25 shows that this call reads the
  // file itself. It returns 0 although that read fails for want of the Debug node.
  EXPECT_EQ(KV_KFMSGetBoundaryPosturesMys(&first, &second), 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(first, 0.3);
  EXPECT_EQ(second, 0.25);
  Write(dir + "/KFMSParameter.xml", "<KORVELModelNode><broken");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(s.readParameters());
  ::testing::internal::GetCapturedStdout();
  // A file that cannot be parsed still empties the end effectors, while the numeric parameters
  // keep their last values. Callers cannot count on the old effectors after a failed read.
  EXPECT_TRUE(s.endEffectors.empty());
  EXPECT_EQ(s.parameters.my1, 0.3);
  std::remove((dir + "/KFMSParameter.xml").c_str());
  // The module object now holds 0.3 from this test's file; without the reset the next user of the
  // module would start with it.
  KV_KFMSResetModule();
}

// ---- trajectory geometry (closed forms) ----------------------------------

t3DVector V(double x, double y, double z) { return t3DVector{x, y, z}; }

TEST(KfmsTrajectoryGeometry, MotionTimesAndTurning) {
  KeyFrameMotionSimulation s;
  // The distance is sqrt(600² + 800²) = 1000, which makes the times easy to check by hand: time =
  // distance * A + B, then times a slowdown factor that depends on the last argument.
  const t3DPoint o{0, 0, 0}, far{600, 0, 800};  // 1000 apart
  // For a foot 1000 * 0.0006 + 0.214 = 0.814. Argument 2 applies no slowdown; 0 and 1 both give
  // 0.814 * 1.5 = 1.221, as the two foot factors are equal by default.
  EXPECT_NEAR(s.estimateMotionTime(1, o, far, 2), 0.814, 1e-12);
  EXPECT_NEAR(s.estimateMotionTime(1, o, far, 0), 1.221, 1e-12);
  EXPECT_NEAR(s.estimateMotionTime(1, o, far, 1), 1.221, 1e-12);
  // For a hand 1000 * 0.00068 + 0.289 = 0.969. The slow factor 3.06 gives about 2.965 and the
  // normal factor 1.7 about 1.647, so unlike for the foot the two arguments can be told apart.
  EXPECT_NEAR(s.estimateMotionTime(0, o, far, 0), (0.68 + 0.289) * 3.06, 1e-12);
  EXPECT_NEAR(s.estimateMotionTime(0, o, far, 1), (0.68 + 0.289) * 1.7, 1e-12);
  // Kinds other than hand and foot have no time formula, and -1 says so. A caller must test for it
  // before using the result as a duration.
  EXPECT_EQ(s.estimateMotionTime(2, o, far, 2), -1);
  // a along x, b along y with length 2: turned by 30 degrees with b's length.
  const t3DVector t = KeyFrameMotionSimulation::turnTowards(V(1, 0, 0), V(0, 2, 0), 30);
  // With length 2 and 30 degrees the result is about (1.732, 1, 0): it lies in the plane of a and
  // b, on b's side of a.
  EXPECT_NEAR(t.x, 2 * std::cos(M_PI / 6), 1e-12);
  EXPECT_NEAR(t.y, 2 * std::sin(M_PI / 6), 1e-12);
  EXPECT_NEAR(t.z, 0, 1e-12);
  // An oblique pair: the angle to a is phi, the length |b|.
  const t3DVector a = V(3, 1, -2), b = V(-1, 4, 2);
  // The dot product of a and b is -3 + 4 - 4 = -3, so they are about 100 degrees apart and the
  // vector really has to be turned to come within 20.
  const t3DVector u = KeyFrameMotionSimulation::turnTowards(a, b, 20);
  const double la = std::sqrt(14.0), lb = std::sqrt(21.0),
               lu = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  EXPECT_NEAR(lu, lb, 1e-12);
  EXPECT_NEAR(std::acos((u.x * a.x + u.y * a.y + u.z * a.z) / (lu * la)), 20 * M_PI / 180, 1e-12);
  // Within phi already: b itself.
  const t3DVector w = KeyFrameMotionSimulation::turnTowards(V(1, 0, 0), V(5, 1, 0), 40);
  EXPECT_EQ(w.x, 5);
  EXPECT_EQ(w.y, 1);
}

// Leaves the y axis at its default. The trajectory record test depends on that: it expects
// direction bits for x and z only.
KFMSBodyPointFrame Frame(t3DPoint p, t3DVector x, t3DVector z) {
  KFMSBodyPointFrame f;
  f.point = p;
  f.xAxis = x;
  f.zAxis = z;
  return f;
}

TEST(KfmsTrajectoryGeometry, ViaPointsRestPointsAndHandTiming) {
  KeyFrameMotionSimulation s;
  // The arguments are name, kind, parabolic trajectory, time definition, start and duration. REL
  // has time definition 2, so its 0.5 and 0.25 are fractions of the segment's duration.
  const KFMSEndEffector foot("LFOOT", 1, true, 0, 0, 0), hand("RHAND", 0, true, 0, 0, 0),
      shortHand("LHAND", 0, true, 0, 0, 0), rel("REL", 1, false, 2, 0.5, 0.25);
  s.endEffectors = {foot, hand, shortHand, rel};
  KFMSFrameMap a, b;
  // The foot steps 400 along x; its x axes point along y.
  a.emplace(foot, Frame({0, 0, 0}, V(0, 1, 0), V(0, 0, 1)));
  b.emplace(foot, Frame({400, 0, 0}, V(0, 1, 0), V(0, 0, 1)));
  // The right hand moves 500 along y; its z axes along x.
  a.emplace(hand, Frame({100, 0, 1000}, V(0, 0, 1), V(1, 0, 0)));
  b.emplace(hand, Frame({100, 500, 1000}, V(0, 0, 1), V(1, 0, 0)));
  // The left hand moves 5 (below MinDistanceCriteria): no via point.
  a.emplace(shortHand, Frame({0, 0, 900}, V(1, 0, 0), V(0, 0, 1)));
  b.emplace(shortHand, Frame({5, 0, 900}, V(1, 0, 0), V(0, 0, 1)));
  a.emplace(rel, Frame({0, 0, 0}, V(1, 0, 0), V(0, 0, 1)));
  b.emplace(rel, Frame({100, 0, 0}, V(1, 0, 0), V(0, 0, 1)));
  // One frame map belongs to each key posture, and segment i runs from map i to map i + 1. The
  // maps are copied into the vector, so later changes to a and b do not reach the simulation.
  s.endEffectorFrames = {a, b};
  KFMSHandTiming timing{};
  double T = 0;
  const KFMSPointLists lists = s.buildSegmentPoints(0, 2, &timing, &T);
  // The slowest end effector sets the segment's duration: the foot needs 0.454, the right hand
  // 0.629 and the left hand 0.2924, so T is 0.629 and the others wait at their end points.
  const double footTime = 400 * 0.0006 + 0.214, handTime = 500 * 0.00068 + 0.289;
  ASSERT_NEAR(T, std::max(footTime, handTime), 1e-12);
  // Foot: (x0 + x1) x D = (0, 2, 0) x (400, 0, 0) points down, so it is
  // turned up: the via point lies 55 above the middle.
  const auto& f = lists.at("LFOOT");
  // The foot arrives at 0.454 but the segment lasts 0.629, so a fourth point repeats the end
  // position at T and holds it there. The times are 0, 0.227, 0.454 and 0.629.
  ASSERT_EQ(f.size(), 4u) << "start, via, end, rest at T";
  EXPECT_NEAR(f[1].frame.point.x, 200, 1e-9);
  EXPECT_NEAR(f[1].frame.point.z, 55, 1e-9);
  EXPECT_NEAR(f[1].time, footTime / 2, 1e-12);
  EXPECT_EQ(f[3].time, T);
  EXPECT_TRUE(f[3].tangentGiven);
  EXPECT_EQ(f[3].frame.point.x, 400);
  // Hand "R": e negated, n = D x (D x e) normalised, m = 42 n + D/2.
  const auto& h = lists.at("RHAND");
  // The right hand is the one that sets T, so it arrives exactly at the end and gets no rest
  // point: start, via and end are three points.
  ASSERT_EQ(h.size(), 3u);
  const t3DVector D = V(0, 500, 0), e = V(-1, 0, 0);
  // The products are written out here so that the expected value does not come from the code under
  // test. D x e is (0, 0, 500) and D x (D x e) is (250000, 0, 0), so n is (1, 0, 0).
  const t3DVector de = V(D.y * e.z - D.z * e.y, D.z * e.x - D.x * e.z, D.x * e.y - D.y * e.x);
  t3DVector n = V(D.y * de.z - D.z * de.y, D.z * de.x - D.x * de.z, D.x * de.y - D.y * de.x);
  const double ln = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  n = V(n.x / ln, n.y / ln, n.z / ln);
  // With n along x the via point is (142, 250, 1000): halfway along the path and 42, the default
  // hand offset, to the side.
  EXPECT_NEAR(h[1].frame.point.x, 100 + 42 * n.x, 1e-9);
  EXPECT_NEAR(h[1].frame.point.y, 250 + 42 * n.y, 1e-9);
  EXPECT_NEAR(h[1].frame.point.z, 1000 + 42 * n.z, 1e-9);
  EXPECT_TRUE(h[0].tangentGiven);
  const double speed = std::sqrt(h[0].tangent.x * h[0].tangent.x + h[0].tangent.y * h[0].tangent.y +
                                 h[0].tangent.z * h[0].tangent.z);
  // The start tangent is a velocity, so its length depends on the travel time: here 300 / 0.629,
  // about 477. A slower motion gets a shorter tangent.
  EXPECT_NEAR(speed, 300 / handTime, 1e-9);
  // The short left hand: start, end, rest point.
  EXPECT_EQ(lists.at("LHAND").size(), 3u);
  // Relative timing: moves during the third quarter, rests at 0 and T.
  const auto& r = lists.at("REL");
  // With T = 0.629 the points are at 0, 0.3145, 0.47175 and 0.629. REL is not parabolic, so the
  // two inner points are the start and end of its motion and neither is a via point.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].time, 0);
  EXPECT_NEAR(r[1].time, 0.5 * T, 1e-12);
  EXPECT_NEAR(r[2].time, 0.75 * T, 1e-12);
  EXPECT_EQ(r[3].time, T);
  // The right hand got a via point, the left did not; arrival times.
  EXPECT_EQ(timing.rightLinear, 0);
  // The flag is 1 when a hand got no via point. The left hand moves 5, less than the default
  // criterion of 10, and so goes straight.
  EXPECT_EQ(timing.leftLinear, 1);
  // Closing is timed to finish on arrival, so it starts one closing duration earlier: 0.629 - 0.2
  // = 0.429 for the right hand and 0.2924 - 0.2 = 0.0924 for the left.
  EXPECT_NEAR(timing.rightGrasp, handTime - 0.2, 1e-12);
  EXPECT_NEAR(timing.leftGrasp, (5 * 0.00068 + 0.289) - 0.2, 1e-12);
  EXPECT_EQ(timing.releaseDuration, 0.1482);
  EXPECT_EQ(timing.graspDuration, 0.2);
}

TEST(KfmsTrajectoryGeometry, OtherKindsTakeTheSegmentDuration) {
  KeyFrameMotionSimulation s;
  const KFMSEndEffector other("O", 2, true, 0, 0, 0), foot("F", 1, false, 0, 0, 0);
  s.endEffectors = {other};
  KFMSFrameMap a, b;
  a.emplace(other, Frame({0, 0, 0}, V(1, 0, 0), V(0, 0, 1)));
  b.emplace(other, Frame({0, 0, 100}, V(1, 0, 0), V(0, 0, 1)));
  s.endEffectorFrames = {a, b};
  double T = 0;
  KFMSHandTiming timing{};
  // Kind 2 has no estimated time of its own. When nothing else in the segment has one either, the
  // duration falls back to 1.
  EXPECT_EQ(s.buildSegmentPoints(0, 1, &timing, &T).at("O").back().time, 1);
  EXPECT_EQ(T, 1);
  EXPECT_NEAR(timing.leftGrasp, 1 - 0.2, 1e-12) << "no left hand: arrives at T";
  s.endEffectors.insert(foot);
  a.emplace(foot, Frame({0, 0, 0}, V(1, 0, 0), V(0, 0, 1)));
  b.emplace(foot, Frame({1000, 0, 0}, V(1, 0, 0), V(0, 0, 1)));
  // The vector holds copies, so it has to be assigned again after the foot was added to a and b;
  // otherwise the segment would still lack the foot's frames.
  s.endEffectorFrames = {a, b};
  const KFMSPointLists lists = s.buildSegmentPoints(0, 2, &timing, &T);
  // The foot's 1000 * 0.0006 + 0.214 = 0.814 replaces the fallback of 1, and the kind 2 effector
  // stretches or shrinks to that duration.
  EXPECT_NEAR(T, 0.814, 1e-12);
  EXPECT_EQ(lists.at("O").back().time, T);
  EXPECT_EQ(lists.at("O").size(), 2u) << "kind 2 gets no via point";
}

// ---- with the standard Man and the dialog -----------------------------------

class KfmsTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // lines below would run on a half-built environment.
    if (HasFatalFailure()) return;
    PM_ManagerClear();
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    KV_AnimSimResetModule();
    KV_KFMSResetModule();
    ASSERT_EQ(KV_TrajectoriesInit(), 0);
    ASSERT_EQ(KV_AnimSimInit(), 0);
    // Collects the static texts of a message box into one string, so a test can count the boxes
    // and print their text. Children are numbered from 1.
    answer_ = [this](DM_ID box) {
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      std::string text;
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(text);
    };
    table_ = Id("W_KV_KeyFramMotionSim.GB_KeyFramePostures.TF_KeyFramePostures");
    ASSERT_NE(table_, 0u);
  }
  void TearDown() override {
    // The callback holds a pointer to this fixture, so it is dropped first; a box raised during
    // the cleanup is then no longer recorded. The simulator's rows go before the trajectories that
    // they name.
    answer_ = nullptr;
    KV_KFMSResetModule();
    KV_AnimSimClearAll();
    KV_AnimSimResetModule();
    KV_DeleteAllTrajectories(nullptr);
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    KV_InBetweenResetModule();
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  // Row 1 is the table's header, so posture i stands in row i + 2. A null content is returned as
  // an empty string.
  std::string Cell(int row) {
    const char* s = BdmGetStringIdxEx(table_, DMA_content, static_cast<DM_UInt>(row), 1, 0);
    return s ? s : "";
  }
  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (const KFMSPosture& p : KV_KFMSObject().postures) n.push_back(p.name);
    return n;
  }
  // Sets the cell's active flag directly, as a click would, without telling the simulation. The
  // row is a table row, so 3 selects posture index 1.
  void Select(int row, bool on = true) {
    BdmSetBooleanIdx(table_, DMA_active, static_cast<DM_UInt>(row), 1, on);
  }
  // Uses EXPECT because an ASSERT cannot return from a function with a value. If the lookup fails
  // the test is marked failed and the zeroed angles are used.
  double Angle(const char* joint, int k = 0) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, joint, &id), KVSERR_OK);
    t3DAngle a{};
    KVS_GetJointAngles(man_, id, &a);
    return a[k];
  }
  // Adds to the joint's present angles, so repeated calls accumulate. An ASSERT that fails here
  // leaves only this helper; the calling test goes on.
  void Turn(const char* joint, double x, double y = 0, double z = 0) {
    long id = 0;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, joint, &id), KVSERR_OK);
    const t3DAngle turn{x, y, z};
    ASSERT_EQ(KVS_MoveJoint(man_, id, &turn, AM_INCREMENTAL), KVSERR_OK);
  }
  // This body point stands for the manikin's position: its x is what a captured posture stores as
  // Translation-x.
  t3DPoint Ghz() {
    long id = 0;
    KVS_MapName2Id(man_, MPM_BODYPOINT, "GHZ", &id);
    t3DPoint p{};
    KVS_GetBodyPointCoords(man_, id, &p);
    return p;
  }
  // Every joint angle of the manikin against the posture's values.
  void ExpectPosture(const KFMSPostureValues& v, double tolerance, const std::string& where) {
    // Takes a fresh capture and reports just the largest deviation and its joint. Equal sizes do
    // not prove equal names; a missing name makes at() throw, which also fails the test. LFIX
    // counts in the size but its value is not compared.
    KFMSPostureValues now;
    ASSERT_TRUE(KeyFrameMotionSimulation::captureManikinPosture(man_, &now));
    ASSERT_EQ(now.size(), v.size()) << where;
    double worst = 0;
    std::string at;
    for (const auto& [name, value] : v) {
      if (name == "LFIX") continue;
      const double d = std::fabs(now.at(name) - value);
      if (d > worst) {
        worst = d;
        at = name;
      }
    }
    EXPECT_LE(worst, tolerance) << where << ": " << at;
  }
  // A posture of the arms and legs apart from the standing one.
  void Pose(double amount) {
    // Moves four joints by different shares of the amount, so a mixed-up joint or axis shows.
    // Successive calls add up: Pose(20) followed by Pose(-35) asks for a net -15 at GELR.
    Turn("GSR", amount, amount / 2);
    Turn("GELR", amount);
    Turn("GSL", amount / 2);
    Turn("GKNL", amount / 3);
  }

  // Members are constructed before SetUp runs and destroyed after TearDown, so the environment
  // holds for both. The local directory is empty and lets the installed parameter file be used.
  korvel_test::ScopedEnv rt_{"KORVEL_RT", kRuntime};
  korvel_test::ScopedEnv local_{"LOCAL_DIR", TempDir("fixture")};
  DM_ID table_ = 0;
  std::vector<std::string> boxes_;
};

TEST_F(KfmsTest, CaptureAndApplyRoundTrip) {
  Pose(20);
  KFMSPostureValues captured;
  ASSERT_TRUE(KeyFrameMotionSimulation::captureManikinPosture(man_, &captured));
  EXPECT_TRUE(captured.count("LFIX"));
  EXPECT_TRUE(captured.count("GELR-x"));
  const t3DPoint ghz = Ghz();
  // Compared exactly, not within a tolerance: the translation has to be the body point's
  // coordinate itself, so that applying it brings the manikin back to the same place.
  EXPECT_EQ(captured.at("Translation-x"), ghz.x);
  Pose(-35);
  const t3DPoint moved{ghz.x + 250, ghz.y - 40, ghz.z};
  long id = 0;
  KVS_MapName2Id(man_, MPM_BODYPOINT, "GHZ", &id);
  // Joints and position are both disturbed before the posture is applied, since otherwise a
  // posture that restored only one of them could pass.
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_ABSOLUTE, &moved, id), KVSERR_OK);
  KeyFrameMotionSimulation::applyPosture(man_, captured);
  ExpectPosture(captured, 1e-12, "applied");
  const t3DPoint back = Ghz();
  EXPECT_EQ(back.x, ghz.x);
  EXPECT_EQ(back.y, ghz.y);
  EXPECT_EQ(back.z, ghz.z);
  // Values of joints the manikin lacks are ignored; no translation means
  // the origin.
  KFMSPostureValues foreign{{"NOSUCHJOINT-x", 12}, {"GELR-x", 31}};
  KeyFrameMotionSimulation::applyPosture(man_, foreign);
  EXPECT_NEAR(Angle("GELR"), 31, 1e-12);
  const t3DPoint origin = Ghz();
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.z, 0);
}

TEST_F(KfmsTest, NamesOrderAndTheTable) {
  ASSERT_EQ(KV_KFMSInit(), 0);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(KV_KFMSAppendPosture(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Posture 01", "Posture 02", "Posture 03"}));
  // Three postures and the header row make 4, and the top item is set to the newest row so that it
  // is in view.
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 4);
  EXPECT_EQ(BdmGetInteger(table_, DMA_topitem, 0), 4);
  Select(3);
  EXPECT_EQ(KV_KFMSActiveIndex(), 1);
  EXPECT_EQ(KV_KFMSDeletePostures(), 0);
  ASSERT_EQ(KV_KFMSAppendPosture(), 0);
  // Posture 02 was deleted, but its number is not used again: the counter goes on to 04, and the
  // new posture goes to the end of the list.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Posture 01", "Posture 03", "Posture 04"}));
  // A user's "Posture 05" makes the counter skip it.
  BdmSetStringIdx(table_, DMA_content, 2, 1, "Posture 05");
  // The dialog has already changed the cell when a rename is requested, so the test writes the
  // cell first. Row 2 belongs to index 0.
  EXPECT_EQ(KV_KFMSRenamePosture(0, "Posture 05"), 0);
  // Insertion puts the new posture before the given index. The counter would give 05, finds that
  // name taken and moves on to 06.
  ASSERT_EQ(KV_KFMSInsertPosture(0), 0);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Posture 06", "Posture 05", "Posture 03", "Posture 04"}));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(r + 2), Names()[static_cast<size_t>(r)]);
  // Refused renames put the stored name back into the cell.
  struct Rename {
    const char* typed;
    int result;
  };
  // Index 1 already is Posture 05, so the first case shows that even a posture's own unchanged
  // name is refused as a duplicate. An empty name has a result of its own.
  for (const Rename& c : {Rename{"Posture 05", 1658}, Rename{"", 38}, Rename{"Posture 03", 1658}}) {
    BdmSetStringIdx(table_, DMA_content, 3, 1, c.typed);
    EXPECT_EQ(KV_KFMSRenamePosture(1, c.typed), c.result) << c.typed;
    EXPECT_EQ(Cell(3), "Posture 05") << c.typed;
  }
  // One box for each refused rename. It also shows that the appends, the deletion, the insertion
  // and the accepted rename before raised none.
  EXPECT_EQ(boxes_.size(), 3u);
  // Up on the first and down on the last change nothing.
  EXPECT_EQ(KV_KFMSPostureUp(0), 23);
  EXPECT_EQ(KV_KFMSPostureDown(3), 23);
  // From 06, 05, 03, 04 the first move down gives 05, 06, 03, 04, and the move up of the last
  // gives 05, 06, 04, 03. The table has to follow both moves.
  EXPECT_EQ(KV_KFMSPostureDown(0), 0);
  EXPECT_EQ(KV_KFMSPostureUp(3), 0);
  const std::vector<std::string> order{"Posture 05", "Posture 06", "Posture 04", "Posture 03"};
  EXPECT_EQ(Names(), order);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(r + 2), order[static_cast<size_t>(r)]);
  // The dialog's sort, then the list follows; twice changes nothing more.
  // (The rule's own call of KV_KFMSSortPostures needs the program's
  // binding.)
  DM_CallRule(KV_GetDialogID(), "KFMSSortTable", 0, nullptr, nullptr);
  // After the rule only the table is sorted; the stored list changes when KV_KFMSSortPostures
  // takes over the table's order. Between the two calls rows and indices do not match.
  const std::vector<std::string> sorted{"Posture 03", "Posture 04", "Posture 05", "Posture 06"};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(r + 2), sorted[static_cast<size_t>(r)]);
  EXPECT_EQ(KV_KFMSSortPostures(), 0);
  EXPECT_EQ(Names(), sorted);
  EXPECT_EQ(KV_KFMSSortPostures(), 0);
  EXPECT_EQ(Names(), sorted);
  EXPECT_EQ(KV_KFMSDeleteAllPostures(), 0);
  EXPECT_EQ(KV_KFMSObject().postureCount(), 0);
  // The header row survives when everything is deleted, so an empty list has a row count of 1.
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 1);
  EXPECT_EQ(KV_KFMSShowPosture(0), 23);
}

TEST_F(KfmsTest, ShowingAPostureIsOneUndoStep) {
  ASSERT_EQ(KV_KFMSAppendPosture(), 0);
  const double kept = Angle("GELR");
  Pose(25);
  const double moved = Angle("GELR");
  // Guards the test against passing for nothing: if the joint had not moved, showing the posture
  // and undoing it would both look right.
  ASSERT_NE(moved, kept);
  ASSERT_EQ(KV_KFMSShowPosture(0), 0);
  EXPECT_NEAR(Angle("GELR"), kept, 1e-12);
  // A single undo has to bring back the state before the posture was shown, although applying it
  // sets many joints and the position.
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_NEAR(Angle("GELR"), moved, 1e-12);
  EXPECT_EQ(KV_KFMSShowPosture(5), 23);
}

TEST_F(KfmsTest, TrajectoryRecordsNamesAndRestrictionRows) {
  // The test calls computeSegmentTrajectories directly and not the whole computation, so it loads
  // the motion skin points for the hand itself.
  ASSERT_EQ(KVS_LoadDataSet(man_, (kRuntime + "/motion_simulation/Man_MOTION.skinpoints").c_str(),
                            DST_SKINPOINTS),
            KVSERR_OK);
  const KFMSEndEffector hand("RHANDCENTER", 0, true, 0, 0, 0);
  auto& s = KV_KFMSObject();
  s.endEffectors = {hand};
  KFMSFrameMap a, b;
  a.emplace(hand, Frame({0, -300, 1000}, V(0, 0, 1), V(1, 0, 0)));
  b.emplace(hand, Frame({200, -300, 1100}, V(0, 0, 1), V(1, 0, 0)));
  s.endEffectorFrames = {a, b};
  KFMSHandTiming timing{};
  const KFMSTrajectoryPairs first = s.computeSegmentTrajectories(man_, 0, 2, &timing);
  // The same segment is computed twice to provoke a name clash; the second trajectory gets the
  // suffix -1, so names in the store stay unique across segments.
  const KFMSTrajectoryPairs second = s.computeSegmentTrajectories(man_, 0, 2, &timing);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].second, "KFMS-TRAJ-RHANDCENTER");
  EXPECT_EQ(second[0].second, "KFMS-TRAJ-RHANDCENTER-1");
  tTrajectory* t = nullptr;
  ASSERT_EQ(KV_TrajAdminSearchTrajectName(first[0].second.c_str(), &t), 0);
  // The hand moves sqrt(200² + 100²), about 224, which is above the minimum distance, so it gets a
  // via point. It is alone and sets the duration, so no rest point follows.
  ASSERT_EQ(t->numSupportPoints, 3);
  // Support points: objects at the points, tangents given at the ends,
  // axis bits of the frames (x, z given; y zero).
  const KFMSPointLists lists = s.buildSegmentPoints(0, 2, &timing);
  for (int i = 0; i < 3; ++i) {
    const tSupportPoint& p = t->suppPtList[i];
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(TrajAdmin_GetPointCoords(p.name, &x, &y, &z), 0);
    const KFMSTrajectoryPoint& q = lists.at("RHANDCENTER")[static_cast<size_t>(i)];
    EXPECT_EQ(x, q.frame.point.x);
    EXPECT_EQ(z, q.frame.point.z);
    EXPECT_EQ(p.time, q.time);
    EXPECT_EQ(p.orient_specified, i != 1);
    // 5 is 1 + 4, the bits for the x and z axes. The via point gives no directions and leaves the
    // orientation free between the two ends.
    EXPECT_EQ(p.specifiedDirections, i == 1 ? 0 : 5);
  }
  KeyFrameMotionSimulation::insertTrajectoryRestrictions(man_, first);
  const DM_ID rows = Id("W_KV_AnimationSimulator.GB_Restrictions.TF_Animation");
  // Row 2 is the first below the header. Column 3 shows the trajectory's name, and the state of
  // the row is kept as user data on column 7.
  const char* cell = BdmGetStringIdxEx(rows, DMA_content, 2, 3, 0);
  EXPECT_EQ(std::string(cell ? cell : ""), "KFMS-TRAJ-RHANDCENTER");
  EXPECT_EQ(BdmGetIntegerIdx(rows, DMA_userdata, 2, 7), RESTR_ACTIVE);
}

// ---- the computation ------------------------------------------------------

// The simulator's window as the user left it.
struct SimulatorView {
  std::vector<int> boxes;
  std::string frames;
  std::vector<int> rows;
  bool operator==(const SimulatorView& o) const {
    return boxes == o.boxes && frames == o.frames && rows == o.rows;
  }
  // The tests compare this text rather than the struct, so that a mismatch prints both states: the
  // frame count, the option boxes and then the restriction rows.
  std::string Text() const {
    std::string t = frames + " |";
    for (int b : boxes) t += " " + std::to_string(b);
    t += " |";
    for (int r : rows) t += " " + std::to_string(r);
    return t;
  }
};

class KfmsComputeTest : public KfmsTest {
 protected:
  SimulatorView View() {
    SimulatorView v;
    for (const char* b :
         {"GB_Options.CB_OptComfort", "GB_Options.CB_DynPosOptimization",
          "GB_Options.CB_ConsiderBoundaryPostures", "GB_Options.CB_CheckSelfPenetration",
          "GB_Options.CB_PrePosition", "GB_Options.CB_PrePositionFirstTimeOnly",
          "GB_Options.CB_UseMDLC", "GB_Options.CB_FixGHZ", "GB_Options.CB_UseSecondModel",
          "GB_Options.GB_OptimizeSpinalColumn.CB_OptimizeSpinalColumn",
          "GB_Postures.CB_StartPosture", "GB_Postures.CB_EndPosture"}) {
      const DM_ID o = Id((std::string("W_KV_AnimationSimulator.") + b).c_str());
      // Packs two flags into one number: 3 is ticked and enabled, 2 ticked but greyed out, 1
      // enabled but not ticked. A computation that leaves a box greyed out is caught as well as
      // one that changes its tick.
      v.boxes.push_back(BdmGetBoolean(o, DMA_active, 0) * 2 + BdmGetBoolean(o, DMA_sensitive, 0));
    }
    const char* f =
        BdmGetStringEx(Id("W_KV_AnimationSimulator.GB_Frames.ET_Frames"), DMA_content, 0, 0);
    v.frames = f ? f : "";
    const DM_ID t = Id("W_KV_AnimationSimulator.GB_Restrictions.TF_Animation");
    for (int r = 2; r <= BdmGetInteger(t, DMA_rowcount, 0); ++r)
      v.rows.push_back(
          static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 7)));
    return v;
  }
  // A user's restriction row, a kernel restriction and an unusual option set.
  void UserState() {
    // The two points are 50 apart in z and one time unit apart. The trajectory must be in the
    // store before the restriction row can refer to it by name.
    std::vector<KFMSTrajectoryPoint> points(2);
    points[0].frame.point = Ghz();
    points[1].frame.point = Ghz();
    points[1].frame.point.z += 50;
    points[1].time = 1;
    tTrajectory* user = KeyFrameMotionSimulation::createTrajectory("USER", points);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(KV_TrajAdminInsertTrajectory(user), 0);
    ASSERT_EQ(KV_DrawTrajectory(user), 0);
    ASSERT_EQ(KV_InsertAnimRestriction(man_, "GHZ", user->name, 1, 0, -1, RESTR_INACTIVE), 0);
    BdmSetBoolean(Id("W_KV_AnimationSimulator.GB_Options.CB_PrePosition"), DMA_active, 0, 1);
    BdmSetBoolean(Id("W_KV_AnimationSimulator.GB_Options.CB_OptComfort"), DMA_active, 0, 0);
    // These settings are chosen so that the restore can be seen: a frame count of 7 matches none
    // of the counts the tests compute with, so a value left behind by the computation would show.
    BdmSetString(Id("W_KV_AnimationSimulator.GB_Frames.ET_Frames"), DMA_content, 0, "7");
  }
  long KernelRestrictions() {
    long n = 0, plus = 0;
    KVS_GetNumRestrictions(man_, RT_ALL, &n, &plus);
    return n;
  }
  // The first posture is the manikin's present one and each later one is 12 further, so
  // Postures(3) asks for GELR offsets of 0, 12 and 24. The manikin is left standing in the last
  // posture.
  void Postures(int n) {
    KV_KFMSInit();
    for (int k = 0; k < n; ++k) {
      if (k) Pose(12);
      ASSERT_EQ(KV_KFMSAppendPosture(), 0);
    }
  }
  void Frames(int a) {
    BdmSetString(Id("W_KV_KeyFramMotionSim.ET_NrFrames"), DMA_content, 0,
                 std::to_string(a).c_str());
  }
};

TEST_F(KfmsComputeTest, RefusalsBeforeTheComputation) {
  Postures(1);
  // The frame count is acceptable here, so the refusal can only come from there being a single
  // posture.
  Frames(10);
  EXPECT_EQ(KV_KFMSCompute(), 1660);
  // The second posture equals the first, which is enough to pass the count check and reach the
  // check of the frame field. A count of 2 is refused like text that is no number.
  ASSERT_EQ(KV_KFMSAppendPosture(), 0);
  for (const char* text : {"2", "x", ""}) {
    BdmSetString(Id("W_KV_KeyFramMotionSim.ET_NrFrames"), DMA_content, 0, text);
    EXPECT_EQ(KV_KFMSCompute(), 1659) << text;
  }
}

TEST_F(KfmsComputeTest, ThreePosturesGiveOneNamedAnimationAndTheSimulatorIsRestored) {
  UserState();
  // Taken after the user's settings and before the computation; a snapshot taken later would
  // compare the simulator with itself.
  const SimulatorView before = View();
  const long restrictions = KernelRestrictions();
  Postures(3);
  Frames(4);
  ASSERT_EQ(KV_KFMSCompute(), 0) << (boxes_.empty() ? "" : boxes_.back());
  // (3 - 1) * (4 - 1) + 1 key frames, the key postures at 1, 4 and 7.
  ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 7);
  const auto& postures = KV_KFMSObject().postures;
  for (int i = 0; i < 3; ++i) {
    const long position = i * 3 + 1;
    char* name = nullptr;
    ASSERT_EQ(TW_GetKeyFrameName(man_, position, &name), 0);
    EXPECT_EQ(std::string(name ? name : ""), postures[static_cast<size_t>(i)].name);
    // The name is handed over to the caller, so it is freed in each pass of the loop, after the
    // comparison has copied it.
    StrFreeF2(&name, __FILE__, __LINE__);
    // Key frames and animation frames are numbered separately, so the position is mapped before
    // the posture is calculated. This call moves the manikin, and ExpectPosture then reads it
    // back.
    ASSERT_EQ(TW_CalcPosture(man_, TW_MapKeyFrameNumToFrameNum(man_, position)), 0);
    ExpectPosture(postures[static_cast<size_t>(i)].values, 1e-9,
                  "key frame " + std::to_string(position));
  }
  EXPECT_EQ(View().Text(), before.Text());
  EXPECT_EQ(KernelRestrictions(), restrictions);
  int count = 0;
  tTrajectory** all = nullptr;
  ASSERT_EQ(KV_TrajAdminGetAllTrajectories(&count, &all, 0), 0);
  EXPECT_EQ(count, 1) << "the generated trajectories went, the user's stayed";
  // Only the array of pointers is freed; the trajectories in it still belong to the store.
  MemFreeF2(reinterpret_cast<void**>(&all), __FILE__, __LINE__);
}

// The update function is a plain function pointer without user data, so the counter has to be
// global and each test must set it to zero before use.
int g_frames = 0;
void AbortInTheSecondSegment(int) {
  if (++g_frames == 6) KV_UpdateProgressAbort(1);
}

TEST_F(KfmsComputeTest, AnAbortInTheSecondSegmentLeavesNoKeyFrames) {
  Postures(3);
  Frames(4);
  // Puts the manikin into a posture that is none of the key postures, so the check at the end can
  // tell a true restore from one that stops at a key posture.
  Pose(-8);
  KFMSPostureValues current;
  ASSERT_TRUE(KeyFrameMotionSimulation::captureManikinPosture(man_, &current));
  g_frames = 0;
  // The dynamic posture optimisation reports each frame (4 frames and the
  // end of the first segment): the sixth report is the second segment's.
  KV_AddUpdateFunction("", 0x400000, AbortInTheSecondSegment);
  bool aborted = false;
  // An abort counts as success in the return value and is reported only through the last argument,
  // so a caller has to look at both.
  EXPECT_TRUE(KV_KFMSObject().computeMotion(man_, 4, 1, &aborted));
  KV_RemUpdateFunction("", 0x400000, AbortInTheSecondSegment);
  // The abort flag belongs to the progress module and outlasts the computation; left set, it could
  // stop the next one.
  KV_UpdateProgressAbort(0);
  EXPECT_TRUE(aborted);
  EXPECT_GE(g_frames, 6) << "stopped in the second segment";
  // Five reports for each segment would make 10 in a full run, so fewer than 10 means that the
  // second segment was cut short.
  EXPECT_LT(g_frames, 10);
  // Key frames of the finished first segment must be gone too. Zero and a negative result both
  // count as none.
  EXPECT_LE(TW_GetNumOfKeyFrames(man_), 0);
  ExpectPosture(current, 1e-9, "after the abort");
}

TEST_F(KfmsComputeTest, AMissingSkinPointFileUndoesWhatWasDone) {
  // An installation with the parameters but without motion skin points.
  const std::string rt = TempDir("noskin");
  ::mkdir((rt + "/keyframemotionsimulation").c_str(), 0700);
  Write(rt + "/keyframemotionsimulation/KFMSParameter.xml",
        ParameterFile("<EndEffector Name=\"RHANDCENTER\" Type=\"Hand\"/>\n"));
  // Overrides the fixture's setting for this test only. It is set after SetUp, so the environment
  // was still built from the full installation.
  korvel_test::ScopedEnv other("KORVEL_RT", rt);
  UserState();
  long id = 0;
  const t3DPoint p = Ghz();
  // Pins the body point where it already is, so the restriction gives the kernel something to
  // delete and restore without moving the manikin.
  ASSERT_EQ(KVS_DefineFixRestri(man_, "GHZ", p.x, p.y, p.z, 1, "", 0, &id), KVSERR_OK);
  const SimulatorView before = View();
  const long restrictions = KernelRestrictions();
  Postures(2);
  Frames(5);
  EXPECT_EQ(KV_KFMSCompute(), 23);
  EXPECT_EQ(View().Text(), before.Text());
  EXPECT_EQ(KernelRestrictions(), restrictions);
  // Makes the comparison above mean something: with no restrictions at the start, 0 would equal 0
  // even if nothing were restored.
  EXPECT_GT(restrictions, 0);
}

}  // namespace keyframemotionsimulation_test

namespace keyframemotionsimulation_test {

// A segment the simulator refuses (a row of the user's names a trajectory
// that has gone): the computation fails after it deleted the manikin's
// restrictions and forced the simulator's options, and gives all of it back.
TEST_F(KfmsComputeTest, ARefusedSegmentUndoesWhatWasDone) {
  UserState();
  long id = 0;
  const t3DPoint p = Ghz();
  ASSERT_EQ(KVS_DefineFixRestri(man_, "GHZ", p.x, p.y, p.z, 1, "", 0, &id), KVSERR_OK);
  tTrajectory* user = nullptr;
  ASSERT_EQ(KV_TrajAdminSearchTrajectName("KFMS-TRAJ-USER", &user), 0);
  // Removal only takes the trajectory out of the store: the object stays valid, and the
  // restriction row still holds its name, which can no longer be found.
  ASSERT_EQ(KV_TrajAdminRemoveTrajectory(user->trajectID), 0);
  const SimulatorView before = View();
  const long restrictions = KernelRestrictions();
  Postures(2);
  // Moves the manikin away from the last key posture, so that the check for the restored posture
  // cannot be met by that key posture.
  Pose(5);
  KFMSPostureValues current;
  ASSERT_TRUE(KeyFrameMotionSimulation::captureManikinPosture(man_, &current));
  Frames(5);
  EXPECT_EQ(KV_KFMSCompute(), 23);
  EXPECT_EQ(View().Text(), before.Text());
  EXPECT_EQ(KernelRestrictions(), restrictions);
  EXPECT_LE(TW_GetNumOfKeyFrames(man_), 0);
  ExpectPosture(current, 1e-9, "after the failure");
  // Puts the object back into the store, so that the deletion of the trajectories in TearDown
  // finds it.
  ASSERT_EQ(KV_TrajAdminInsertTrajectory(user), 0);
}

}  // namespace keyframemotionsimulation_test
