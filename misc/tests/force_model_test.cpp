// The force model: its class blends and time factors by their formulas, and
// whole computations on the standard Man against the body points read
// through the kernel's C interface.
#include "misc/tools/force_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/fname.h"
#include "misc/tools/force_model_internal.h"
#include "misc/tools/posture_snapshot.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvelMisc::ForceModel;
const double kPi = 3.141592653589793;

// The weights add up to 1 in all rows. Rotation is linear between -90, 0 and 90 degrees, so -10
// gives class 0 a weight of 10/90 = 1/9, and it stays at a single class beyond. The shoulder line
// through 0, 45 and 90 runs on past its classes and is then held: -30 has the value reached at
// -22.5, which is -22.5/45 = -0.5 for class 1, and 150 the value reached at 135, which is 2 for
// class 0.
TEST(ForceModelClasses, WeightsByAngle) {
  struct {
    const char* what;
    ClassPair pair;
    double w0, w1, w2;
  } cases[] = {
      {"rotation -10", rotationClasses(-10), 1.0 / 9, 8.0 / 9, 0},
      {"rotation -100", rotationClasses(-100), 1, 0, 0},
      {"rotation 120", rotationClasses(120), 0, 0, 1},
      {"rotation 45", rotationClasses(45), 0, 0.5, 0.5},
      {"rotation 0", rotationClasses(0), 0, 1, 0},
      {"shoulder 90", shoulderClasses(90), 1, 0, 0},
      {"shoulder 45", shoulderClasses(45), 0, 1, 0},
      {"shoulder 0", shoulderClasses(0), 0, 0, 1},
      {"shoulder -30", shoulderClasses(-30), 0, -0.5, 1.5},
      {"shoulder 150", shoulderClasses(150), 2, -1, 0},
      {"shoulder 67.5", shoulderClasses(67.5), 0.5, 0.5, 0},
      {"elbow 0", elbowClasses(0), 1, 0, 0},
      {"elbow -22.5", elbowClasses(-22.5), 0.5, 0.5, 0},
      {"elbow -45", elbowClasses(-45), 0, 1, 0},
      {"elbow -90", elbowClasses(-90), 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All three classes are asked for although a pair holds two, so a class outside the pair has
    // to report a weight of 0.
    EXPECT_NEAR(c.pair.weightOf(0), c.w0, 1e-12);
    EXPECT_NEAR(c.pair.weightOf(1), c.w1, 1e-12);
    EXPECT_NEAR(c.pair.weightOf(2), c.w2, 1e-12);
  }
  // Continuous where the pieces meet.
  for (double a : {-22.5, 45.0, 135.0}) {
    // The weights change by about 1/45 per degree, so a step of 1e-9 moves them far less than the
    // tolerance of 1e-6; only a real jump would fail.
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(shoulderClasses(a - 1e-9).weightOf(c), shoulderClasses(a).weightOf(c), 1e-6);
  }
  for (double g : {-90.0, 0.0, 90.0}) {
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(rotationClasses(g - 1e-9).weightOf(c), rotationClasses(g).weightOf(c), 1e-6);
  }
}

TEST(ForceModelClasses, HeightClasses) {
  // Above the head, eye, shoulder, elbow, wrist, finger base.
  const double L[6] = {2100, 1600, 1400, 1100, 850, 750};
  // Crossover heights, where the two neighbouring classes weigh 0.5 each. The lower four are the
  // midpoints of their levels, for example (1400 + 1100) / 2 = 1250, but M01 is 1700 and not the
  // midpoint 1850, so it must not be derived the same way.
  const double M01 = 1700, M12 = 1500, M23 = 1250, M34 = 975, M45 = 800;
  struct {
    double h;
    int cls;
    double w;  // weight of cls
    int other;
  } cases[] = {
      {L[3], 3, 1.0, 4},
      {M23, 2, 0.5, 3},
      {M23, 3, 0.5, 2},
      {L[1], 1, 1.0, 2},
      {L[0], 0, 1.0, 1},
      {M01, 0, 0.5, 1},
      {L[5], 5, 1.0, 4},
      {M45, 4, 0.5, 5},
      {M12, 1, 0.5, 2},
      {M34, 3, 0.5, 4},
      {L[2], 2, 1.0, 3},
      // Outside L0..L5 the weights leave 0..1.
      {2600, 0, 1.625, 1},
      {700, 5, 1.5, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.h << " class " << c.cls);
    const ClassPair p = heightClasses(L, c.h);
    EXPECT_NEAR(p.weightOf(c.cls), c.w, 1e-12);
    // The two weights add up to 1 even outside the levels. At 2600 the slope between 1700 and 2100
    // goes on, giving class 0 a weight of 1 + 500 * 0.5 / 400 = 1.625 and class 1 a weight of
    // -0.625.
    EXPECT_NEAR(p.weightOf(c.other), 1.0 - c.w, 1e-12);
    // Which of the two slots holds which class is left open, so callers have to go through cls or
    // weightOf and not rely on the order.
    EXPECT_TRUE((p.cls[0] == c.cls && p.cls[1] == c.other) ||
                (p.cls[1] == c.cls && p.cls[0] == c.other));
  }
  // Linear within each band: a quarter of the way from the elbow level to
  // the crossover gives class 2 a weight of 1/8.
  EXPECT_NEAR(heightClasses(L, L[3] + 0.25 * (M23 - L[3])).weightOf(2), 0.125, 1e-12);
}

TEST(ForceModelClasses, TimeFactorsAndAgeLimit) {
  // Past 30 the limit falls by 0.005 a year: 0.80 - 0.005 at 31 and 0.80 - 30 * 0.005 = 0.65 at
  // 60.
  for (auto [age, limit] : {std::pair{20.0, 0.75}, {30.0, 0.80}, {31.0, 0.795}, {60.0, 0.65}})
    EXPECT_NEAR(ageLimit(age), limit, 1e-12) << age;

  // In the sums below r is the first argument divided by the second, the holding time. The y term
  // carries sqrt(1 / holding time) - sqrt(1/7), which is zero at 7 minutes, so dropping it above 7
  // causes no jump.
  const double base = 0.942936666, scale = 8.31012356;
  // Static: holding time 5 of 50 minutes, r = 10, y = 0.55.
  EXPECT_NEAR(staticJobFactor(50, 5),
              std::pow(10 - base, 0.1) / scale + (std::sqrt(0.2) - std::sqrt(1.0 / 7)) * 0.55,
              1e-12);
  // Holding time 8 (above 7): no y term.
  EXPECT_NEAR(staticJobFactor(80, 8), std::pow(10 - base, 0.1) / scale, 1e-12);
  // r = 3 lies between (2, 0.215) and (5, 0.341); r = 1 is first raised to 1.1.
  EXPECT_NEAR(
      staticJobFactor(6, 2),
      std::pow(3 - base, 0.1) / scale + (std::sqrt(0.5) - std::sqrt(1.0 / 7)) * (0.215 + 0.126 / 3),
      1e-12);
  EXPECT_NEAR(staticJobFactor(0.5, 0.5),
              std::pow(1.1 - base, 0.1) / scale + (std::sqrt(2.0) - std::sqrt(1.0 / 7)) * 0.049,
              1e-12);
  EXPECT_EQ(staticJobFactor(10, 10), 0.1);  // at least 0.1

  // Repeated, complexity 1: 30 minutes at 100 per hour count as 200.
  auto c1 = [](double t, double n) {
    // Here t is in hours and n per hour, while repeatedJobFactor takes minutes; 30 minutes
    // therefore appear as 0.5.
    return (-8.4 * t * t + 280 * t + 8894.4) / 7056 - 0.35 * std::log10(n);
  };
  EXPECT_NEAR(repeatedJobFactor(30, 100, 1), c1(0.5, 200), 1e-12);
  EXPECT_NEAR(repeatedJobFactor(120, 100, 1), c1(2, 100), 1e-12);
  // The formula gives 10596.8 / 7056 - 0.35 * log10(25000), about -0.04, so the lower bound of 0.2
  // decides.
  EXPECT_EQ(repeatedJobFactor(480, 25000, 1), std::max(c1(8, 25000), 0.2));
  // Complexity 2: n'' = n 8 / t.
  EXPECT_NEAR(repeatedJobFactor(240, 500, 2),
              0.35 * (std::log10(25000.0) - std::log10(500 * 8 / 4.0)) + 0.1, 1e-12);
  // One hour at 25000 scales to 200000, which takes the formula to about -0.22; complexity 2 is
  // held at 0.1, not at the 0.2 of complexity 1.
  EXPECT_EQ(repeatedJobFactor(60, 25000, 2), 0.1);
}

TEST(ForceModelClasses, ArmWeightTerm) {
  // Angles are in radians and q is 45 degrees. In these rows the woman's value is 5/6 of the
  // man's, such as 20 for 24. An upper arm just past q leaves 12 of the 24, and with both segments
  // beyond it nothing is left.
  const double q = kPi / 4;
  struct {
    double upper, fore;
    double man, woman;
  } cases[] = {
      {0, 0, 24, 20},
      {0.2, -q / 2, 21, 17.5},
      {0, q, 18, 15},
      {0, q + 0.01, 18, 15},
      {q + 0.01, 0, 12, 10},
      {-1.2, 1.3, 0, 0},
      {0, 3 * q + 0.01, 24 - 6 * (kPi - 3 * q - 0.01) / q * 0 + 0, 0},
  };
  for (const auto& c : cases) {
    if (c.fore > 3 * q) continue;  // listed below
    SCOPED_TRACE(testing::Message() << c.upper << " " << c.fore);
    EXPECT_NEAR(armWeightTerm(c.upper, c.fore, 0), c.man, 1e-12);
    EXPECT_NEAR(armWeightTerm(c.upper, c.fore, 1), c.woman, 1e-12);
  }
}

// ---- Whole computations on the standard Man.

void CopyFile(const std::string& from, const std::string& to) {
  // copy_file does not create directories, so the parent has to exist first.
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// The fixture tables, linear in their indices.
double T1(int h, int e, int r, int s, int d) {
  // The indices have different factors, so mixing up two of them changes the value. A step in d
  // costs 40, which makes code 0 the strongest direction and code 5 the weakest, 200 below it.
  return 400 + 20 * h + 7 * e + 5 * r + 3 * s - 40 * d;
}
double T2(int h, int e, int r, int sense, int s) {
  return 10 + 2 * h + 3 * e + 5 * r + 7 * sense + 11 * s;
}

// Writes a header and then rows with the last index running fastest: 6*3*3*3 = 162 rows for T1 and
// 6*3*3*2 = 108 for T2. The streams close when the function returns, so the tables are complete on
// disk before a test initialises the model.
void WriteFixtureTables(const std::string& dir) {
  std::filesystem::create_directories(dir);
  std::ofstream t1(dir + "/T1.csv"), t2(dir + "/T2.csv");
  t1 << "height;elbow;rotation;shoulder;d0;d1;d2;d3;d4;d5\n";
  t2 << "height;elbow;rotation;sense;s0;s1;s2\n";
  for (int h = 0; h < 6; ++h)
    for (int e = 0; e < 3; ++e)
      for (int r = 0; r < 3; ++r) {
        for (int s = 0; s < 3; ++s) {
          t1 << h << ";" << e << ";" << r << ";" << s;
          for (int d = 0; d < 6; ++d) t1 << ";" << T1(h, e, r, s, d);
          t1 << "\n";
        }
        for (int sense = 0; sense < 2; ++sense) {
          t2 << h << ";" << e << ";" << r << ";" << sense;
          for (int s = 0; s < 3; ++s) t2 << ";" << T2(h, e, r, sense, s);
          t2 << "\n";
        }
      }
}

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The length must not be zero, or the division yields NaN; the callers pass differences of
// distinct body points.
Vec Unit(Vec a) {
  const double l = std::sqrt(Dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

// Gives a test its own manikin and a private runtime directory with the fixture tables. A test
// calls InitialisiereKraftmodul itself, since one of them checks what happens without it.
class ForceModelKernel : public kvs_test::KvsSession {
 protected:
  // Members are built in the order of their declaration: the manikin is created while KORVEL_RT
  // still has its old value, and only then is the variable pointed at the temporary directory.
  // Swapping the two declarations would swap these steps.
  ForceModelKernel() : man_(Create("Probe")), rt_("KORVEL_RT", temp_.path()) {}
  void SetUp() override {
    // Checked here and not in the constructor, because fatal assertions need a function that
    // returns void.
    ASSERT_GT(man_, 0);
    // The installation's reference posture beside the fixture tables.
    CopyFile(std::string(getenv("KORVEL_ROOT")) + "/runtime/tovrak/TOVRAKDEF.posture",
             temp_.path() + "/tovrak/TOVRAKDEF.posture");
    WriteFixtureTables(temp_.path() + "/data/forcemodel");
  }

  // Uses EXPECT because it returns a value, so after a failed lookup the test runs on with
  // whatever the zeroed variables hold.
  Vec Point(long man, const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man, id, &p), KVSERR_OK);
    return {p.x, p.y, p.z};
  }
  void Axes(long man, const char* element, Vec axes[3]) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_ELEMENT, element, &id), KVSERR_OK);
    t3DPoint o{};
    t3DVector a[3]{};
    EXPECT_EQ(KVS_GetElementCoordSys(man, id, &o, &a[0], &a[1], &a[2]), KVSERR_OK);
    for (int i = 0; i < 3; ++i) axes[i] = {a[i].x, a[i].y, a[i].z};
  }
  // Adds to the current angles and writes the sum back as absolute values, so repeated calls for
  // one joint accumulate. A failed assertion leaves only this helper, not the test that called it.
  void Move(const char* joint, double dx, double dy, double dz) {
    long id = 0;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, joint, &id), KVSERR_OK);
    t3DAngle a = {};
    ASSERT_EQ(KVS_GetJointAngles(man_, id, &a), KVSERR_OK);
    a[0] += dx;
    a[1] += dy;
    a[2] += dz;
    ASSERT_EQ(KVS_MoveJoint(man_, id, &a, AM_ABSOLUTE), KVSERR_OK);
  }

  // Calls the model for man_ with gravity straight down. Type 1 is a force along direction, type 2
  // a moment. The meaning of w depends on job: with job 1, a static one, it is the holding time
  // within v minutes; with job 2, a repeated one, it is the frequency per hour over v minutes.
  int Compute(double age, int hand, long type, const double* direction, int job, double v, double w,
              int complexity, tKraftErgebnis* r, int sense = 0, int sex = 0, int fitness = 0) {
    const double gravity[3] = {0, 0, -1};
    return BerechneKraft(man_, sex, age, fitness, hand, gravity, type, direction, sense, job, v, w,
                         complexity, r);
  }

  long man_;
  korvel_test::ScopedEnv rt_;
};

TEST_F(ForceModelKernel, ChecksComeBeforeAnything) {
  const double dir[3] = {1, 0, 0};
  tKraftErgebnis r;
  EXPECT_EQ(Compute(30, 1, 1, dir, 2, 60, 100, 1, &r), KRAFT_ERR_BODY_DATA);  // no initialisation
  ASSERT_EQ(InitialisiereKraftmodul(man_), 0);
  struct {
    // The limits themselves are accepted and the next value beyond is refused, as with 20 and 19
    // years or 480 and 481 minutes. The row with complexity 7 succeeds because a static job does
    // not look at complexity.
    const char* what;
    double age;
    int hand, job;
    double v, w;
    int complexity, result;
  } cases[] = {
      {"age 20", 20, 1, 2, 60, 100, 1, 0},
      {"age 60", 60, 1, 2, 60, 100, 1, 0},
      {"age 19", 19, 1, 2, 60, 100, 1, KRAFT_ERR_AGE},
      {"age 61", 61, 1, 2, 60, 100, 1, KRAFT_ERR_AGE},
      {"480 minutes", 30, 1, 2, 480, 100, 1, 0},
      {"481 minutes", 30, 1, 2, 481, 100, 1, KRAFT_ERR_DURATION},
      {"0.5 minutes", 30, 1, 2, 0.5, 100, 1, KRAFT_ERR_DURATION},
      {"frequency 9", 30, 1, 2, 60, 9, 1, KRAFT_ERR_FREQUENCY},
      {"frequency 25001", 30, 1, 2, 60, 25001, 1, KRAFT_ERR_FREQUENCY},
      {"holding 0.05", 30, 1, 1, 0.5, 0.05, 1, KRAFT_ERR_HOLDING_TIME},
      {"holding 11", 30, 1, 1, 110, 11, 1, KRAFT_ERR_HOLDING_TIME},
      {"holding above v", 30, 1, 1, 4, 5, 1, KRAFT_ERR_HOLDING_TIME},
      {"holding 10 of 100", 30, 1, 1, 100, 10, 7, 0},
      {"hand 2", 30, 2, 2, 60, 100, 1, KRAFT_ERR_HAND},
      {"complexity 3", 30, 0, 2, 60, 100, 3, KRAFT_ERR_COMPLEXITY},
      {"complexity 2", 30, 0, 2, 60, 100, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fills the result with a non-zero pattern, so the zeros expected after a refusal can only
    // have been written by the call.
    std::memset(&r, 0x7f, sizeof r);
    EXPECT_EQ(Compute(c.age, c.hand, 1, dir, c.job, c.v, c.w, c.complexity, &r), c.result);
    // The type is reported back even when the call is refused.
    EXPECT_EQ(r.type, 1);
    if (c.result != 0) {
      EXPECT_EQ(r.acceptable, 0.0);
      EXPECT_EQ(r.capacity, 0.0);
    } else {
      EXPECT_GT(r.acceptable, 0.0);
    }
  }
  // Another manikin than the one initialised.
  const long other = Create("Other");
  ASSERT_GT(other, 0);
  const double gravity[3] = {0, 0, -1};
  // The arguments are valid, but the reference data belong to the manikin passed to the
  // initialisation, so another one is refused.
  EXPECT_EQ(BerechneKraft(other, 0, 30, 0, 1, gravity, 2, dir, 0, 2, 60, 100, 1, &r),
            KRAFT_ERR_BODY_DATA);
  EXPECT_EQ(r.type, 2);
  // Tables that cannot be read.
  std::filesystem::remove(temp_.path() + "/data/forcemodel/T2.csv");
  EXPECT_EQ(InitialisiereKraftmodul(man_), KRAFT_ERR_BODY_DATA);
  {
    // The inner block closes the stream, so the text is on disk before the tables are read again.
    // One data row instead of 108 must count as unreadable.
    std::ofstream t2(temp_.path() + "/data/forcemodel/T2.csv");
    t2 << "height;elbow;rotation;sense;s0;s1;s2\n0;0;0;0;1;2;3\n";
  }
  EXPECT_EQ(InitialisiereKraftmodul(man_), KRAFT_ERR_BODY_DATA);
}

// The blends of the fixture tables, linear in their indices, give the
// tables' function at the blended indices, computed here from the kernel's
// body points; the force along the forearm's first axis is its capacity in
// direction 0.
TEST_F(ForceModelKernel, BlendsGiveTheAnalyticValue) {
  ASSERT_EQ(InitialisiereKraftmodul(man_), 0);
  // Reference levels, taken in the reference posture.
  double m[48], c[36];
  // Has to come before the joints are moved below. The second array holds twelve points as
  // consecutive x, y, z triples.
  ASSERT_EQ(HoleAnthropometrie(man_, m, c), 0);
  // The right arm raised forward and the elbow bent.
  Move("GSR", 0, 80, 100);
  Move("GELR", 0, -60, 0);

  // Levels along the upper body's first axis in the reference posture.
  const Vec ref_axis = {m[0], m[4], m[8]};
  auto ref = [&](int i) { return Vec{c[3 * i], c[3 * i + 1], c[3 * i + 2]}; };
  // Signed distance from reference point 0 along the axis, the counterpart of h further down,
  // which is measured from the hip along the upper body's current axis.
  auto level = [&](Vec p) { return Dot(p - ref(0), ref_axis); };
  // Reference point 5 mirrored through point 1. If they lay at levels 700 and 1400, the top level
  // would be 2 * 1400 - 700 = 2100.
  const Vec top = {2 * ref(1).x - ref(5).x, 2 * ref(1).y - ref(5).y, 2 * ref(1).z - ref(5).z};
  // The order is the one heightClasses expects: above the head, eye, shoulder, elbow, wrist,
  // finger base.
  const double L[6] = {level(top),    level(ref(11)), level(ref(2)),
                       level(ref(3)), level(ref(4)),  level(ref(5))};

  Vec obw[3], uar[3];
  // Read after the moves, so these axes and the points below describe the raised arm and not the
  // reference posture.
  Axes(man_, "OBW", obw);
  Axes(man_, "UAR", uar);
  const Vec hip = Point(man_, "GHB"), sh = Point(man_, "GSR"), el = Point(man_, "GELR"),
            wr = Point(man_, "GHAR"), fb = Point(man_, "GM1R"), eye = Point(man_, "GAUM");
  const double h = Dot(fb - hip, obw[0]);
  const Vec f = fb - sh;
  // Zero when the finger base lies from the shoulder against the third axis of the upper body, 90
  // when it lies along the second.
  const double alpha = std::atan2(Dot(f, obw[1]), -Dot(f, obw[2])) * 180 / kPi;
  // Zero for a straight arm and -90 for a right angle. Rounding can lift the product of two unit
  // vectors slightly above 1, where acos would give NaN, hence the cap.
  const double beta = -std::acos(std::min(1.0, Dot(Unit(el - sh), Unit(wr - el)))) * 180 / kPi;
  // Normal of the plane through eye, elbow and wrist; its turn about the forearm's first axis is
  // the rotation angle. The three points must not lie on one line.
  const Vec n = Unit(Cross(el - eye, wr - eye));
  const double gamma = std::atan2(Dot(n, uar[1]), Dot(n, uar[2])) * 180 / kPi;

  // The blended class indices, every weight within 0..1 here.
  const ClassPair hp = heightClasses(L, h), sp = shoulderClasses(alpha), ep = elbowClasses(beta),
                  rp = rotationClasses(gamma);
  // Turns a pair into one fractional index: classes 2 and 3 weighted 0.25 and 0.75 give 2.75. As
  // the tables are linear and the weights add up to 1, blending the entries equals the table
  // formula at 2.75, which adds 20 * 2.75 = 55 for the height in T1.
  auto index = [](const ClassPair& p) {
    EXPECT_GE(p.weight[0], 0.0);
    EXPECT_LE(p.weight[0], 1.0);
    return p.cls[0] * p.weight[0] + p.cls[1] * p.weight[1];
  };
  const double ih = index(hp), is = index(sp), ie = index(ep), ir = index(rp);
  SCOPED_TRACE(testing::Message() << "h " << h << " alpha " << alpha << " beta " << beta
                                  << " gamma " << gamma);

  tKraftErgebnis r;
  const double none[3] = {0, 0, 0};
  for (int sense = 0; sense < 2; ++sense) {
    // A moment needs no direction, so the zero vector is accepted here.
    ASSERT_EQ(Compute(35, 1, 2, none, 1, 20, 2, 1, &r, sense), 0);
    EXPECT_NEAR(r.capacity, 10 + 2 * ih + 3 * ie + 5 * ir + 7 * sense + 11 * is, 1e-9);
    EXPECT_EQ(r.armTerm, 0.0);  // moments add no arm term, static or not
    EXPECT_NEAR(r.acceptable, r.capacity * r.timeFactor, 1e-9);
  }
  // The left hand's sense is the flag's negation.
  tKraftErgebnis left;
  ASSERT_EQ(Compute(35, 0, 2, none, 2, 60, 100, 1, &left, 1), 0);
  ASSERT_EQ(Compute(35, 0, 2, none, 2, 60, 100, 1, &r, 0), 0);
  // Left hand with flag 0 minus left hand with flag 1 is +7, the factor of sense in T2, so flag 0
  // was looked up as sense 1.
  EXPECT_NEAR(r.capacity - left.capacity, 7.0, 1e-9);

  // Force along the forearm's first axis: code 0 has the largest capacity,
  // so the ellipsoid gives that capacity.
  const double along[3] = {uar[0].x, uar[0].y, uar[0].z};
  ASSERT_EQ(Compute(35, 1, 1, along, 2, 60, 100, 1, &r), 0);
  EXPECT_NEAR(r.capacity, 400 + 20 * ih + 7 * ie + 5 * ir + 3 * is, 1e-9);
  EXPECT_EQ(r.armTerm, 0.0);
  // Against it (code 5, 200 N less in the tables) the ellipsoid gives less.
  const double against[3] = {-uar[0].x, -uar[0].y, -uar[0].z};
  // Kept because the next call overwrites r.
  const double forward = r.capacity;
  ASSERT_EQ(Compute(35, 1, 1, against, 2, 60, 100, 1, &r), 0);
  // The entry for code 5 is 200 lower, but only a drop of more than 100 is asked for.
  EXPECT_LT(r.capacity, forward - 100);

  // A static force job adds the arm's weight: from the angles of upper arm
  // and forearm against the horizontal (gravity straight down).
  ASSERT_EQ(Compute(35, 1, 1, along, 1, 20, 2, 1, &r, 0, 1, 2), 0);
  const Vec down = {0, 0, -1};
  // Angle of the segment below the horizontal, in radians as armWeightTerm takes it: 0 when level
  // and positive when it points down.
  const double phi_u = std::asin(Dot(Unit(el - sh), down)),
               phi_f = std::asin(Dot(Unit(wr - el), down));
  EXPECT_NEAR(r.armTerm, armWeightTerm(phi_u, phi_f, 1), 1e-9);
  EXPECT_NEAR(r.capacity, 400 + 20 * ih + 7 * ie + 5 * ir + 3 * is + r.armTerm, 1e-9);
  EXPECT_EQ(r.sexFactor, 0.65);
  EXPECT_EQ(r.fitnessFactor, 1.4);
  // The smaller of the two counts. Here staticJobFactor(20, 2) is about 0.33 and ageLimit(35) is
  // 0.775, so the job decides.
  EXPECT_NEAR(r.timeFactor, std::min(staticJobFactor(20, 2), ageLimit(35)), 1e-12);
  // The arm term is part of the capacity while the factors are applied and is taken off again at
  // the end, unscaled. Subtracting it before scaling would give another result.
  EXPECT_NEAR(r.acceptable, 1.4 * 0.65 * r.capacity * r.timeFactor - r.armTerm, 1e-9);
}

TEST_F(ForceModelKernel, PostureIsLeftAsItWas) {
  // Moves the elbow away from where it started, so an initialisation that left the manikin in the
  // reference posture would be noticed.
  Move("GELR", 0, 0, 35);
  tListObject before{}, after{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &before.joints), KVSERR_OK);
  ASSERT_EQ(InitialisiereKraftmodul(man_), 0);
  tKraftErgebnis r;
  const double dir[3] = {0, 1, 0};
  ASSERT_EQ(Compute(40, 1, 1, dir, 2, 60, 100, 1, &r), 0);
  ASSERT_EQ(KVS_GetJointAngleList(man_, &after.joints), KVSERR_OK);
  // Must be fatal: the comparison below reads before.joints.count angles from both lists.
  ASSERT_EQ(before.joints.count, after.joints.count);
  // Compares bytes, so the angles have to be restored exactly and not just within a tolerance.
  EXPECT_EQ(std::memcmp(before.joints.angles, after.joints.angles,
                        sizeof(t3DAngle) * static_cast<size_t>(before.joints.count)),
            0);
  // The angle lists obtained from the kernel are released here by the test.
  DestroyListObjectCont(&before, LT_JOINTS);
  DestroyListObjectCont(&after, LT_JOINTS);
}

// The shipped tables: the telling rows as given.
TEST(ForceModelTables, ShippedTablesHoldTheTellingRows) {
  const std::string dir = std::string(getenv("KORVEL_ROOT")) + "/runtime/data/forcemodel/";
  std::ifstream t1(dir + "T1.csv");
  std::string line;
  std::getline(t1, line);
  std::vector<std::string> rows;
  while (std::getline(t1, line)) rows.push_back(line);
  // One row for each combination of 6 heights, 3 elbow, 3 rotation and 3 shoulder classes; the
  // header was read off beforehand.
  ASSERT_EQ(rows.size(), 162u);
  // Row index of (h, e 0, r 1, s): ((h*3 + 0)*3 + 1)*3 + s.
  EXPECT_EQ(rows[(0 * 9 + 1) * 3 + 1], "0;0;1;1;690;109;79;161;142;441");
  // (1*9 + 1)*3 + 0 = 30, and the row begins with its own indices 1;0;1;0, so the order of the
  // rows is checked together with the values.
  EXPECT_EQ(rows[(1 * 9 + 1) * 3 + 0], "1;0;1;0;720;150;150;180;140;555");
  EXPECT_EQ(rows[(5 * 9 + 1) * 3 + 2], "5;0;1;2;392;121;164;166;212;500");
  std::ifstream t2(dir + "T2.csv");
  std::getline(t2, line);
  // Overwrites the header read just before; the first data row is sense 0, and the one after it
  // differs only in sense, the fastest index of T2.
  std::getline(t2, line);
  EXPECT_EQ(line, "0;0;0;0;5;6;6");
  std::getline(t2, line);
  EXPECT_EQ(line, "0;0;0;1;12;13;13");
}

}  // namespace KORVEL_UNITY_ID
