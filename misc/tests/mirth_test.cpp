// Body sides and joint names, the state guard, RULA's tables and detail
// scores, the OCRA posture checks and finger positions, the OCRA parameters
// and the OCRA index, on the standard Man of the shipped installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "misc/man_name.h"
#include "misc/motion/inbetween.h"
#include "misc/process/errors.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "misc/process/mirth/MirthFingerPos.h"
#include "misc/process/mirth/MirthManName.h"
#include "misc/process/mirth/MirthSave.h"
#include "misc/process/mirth/OcraCalc.h"
#include "misc/process/mirth/OcraParam.h"
#include "misc/process/mirth/RulaCalc.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

// The code of a MirthError thrown by f, or 0.
template <class F>
long MirthCode(F f) {
  // Other exception types pass through and fail the test. Since 0 stands for no exception,
  // comparing with an expected code also catches a call that wrongly succeeds.
  try {
    f();
  } catch (const MirthError& e) {
    return e.getErrorNumber();
  }
  return 0;
}

template <class F>
long ProcessCode(F f) {
  try {
    f();
  } catch (const ProcessError& e) {
    return e.getErrorCode();
  }
  return 0;
}

// ------------------------------------------------------------ sides and names

TEST(MirthNames, SideNamesAndFingerLists) {
  // Each row holds a getter and its two expected names, so one loop checks both sides and the
  // refusal of a missing side.
  const struct {
    const std::string& (*get)(tMirthBodySide);
    const char* right;
    const char* left;
  } cases[] = {{MirthManName::getEllbowJointName, "GELR", "GELL"},
               {MirthManName::getShoulderJointName, "GSR", "GSL"},
               {MirthManName::getHandJointName, "GHAR", "GHAL"},
               {MirthManName::getClavicleJointName, "GSBR", "GSBL"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.get(MIRTH_RIGHT_SIDE), c.right);
    EXPECT_EQ(c.get(MIRTH_LEFT_SIDE), c.left);
    EXPECT_EQ(MirthCode([&] { c.get(MIRTH_NO_SIDE); }), MIRTH_INVALID_BODY_SIDE);
  }
  const std::vector<std::string> right = {"GD1R", "GD2R", "GD3R", "GZ1R", "GZ2R",
                                          "GZ3R", "GM1R", "GM2R", "GM3R", "GR1R",
                                          "GR2R", "GR3R", "GK1R", "GK2R", "GK3R"};
  const auto& first = MirthManName::getFingerJointNames(MIRTH_RIGHT_SIDE);
  EXPECT_EQ(first, right);
  const auto& again = MirthManName::getFingerJointNames(MIRTH_RIGHT_SIDE);
  // Both calls must return the same object: the list is built once and shared, also with ManName.
  // The size check after it would show a second call appending the names again.
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(again.size(), 15u);
  EXPECT_EQ(&first, &ManName::getRightFingerJointNames());
  const auto& left = MirthManName::getFingerJointNames(MIRTH_LEFT_SIDE);
  ASSERT_EQ(left.size(), 15u);
  // Left names differ from the right ones in the last letter alone: "GD1R" is cut to "GD1" and
  // gets an "L".
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(left[i], right[i].substr(0, 3) + "L");
  EXPECT_EQ(right[6], ManName::getRightFirstMiddleFingerJointName());
  EXPECT_EQ(left[6], ManName::getLeftFirstMiddleFingerJointName());
  EXPECT_EQ(MirthCode([] { MirthManName::getFingerJointNames(MIRTH_NO_SIDE); }),
            MIRTH_INVALID_BODY_SIDE);

  t3DPoint p{1.0, 2.0, 3.0};
  // The operator must change p in place and return p itself, not a copy. The numbers are exact in
  // binary, so plain equality is sufficient.
  t3DPoint& r = (p -= t3DVector{0.5, -1.0, 3.0});
  EXPECT_EQ(&r, &p);
  EXPECT_EQ(p.x, 0.5);
  EXPECT_EQ(p.y, 3.0);
  EXPECT_EQ(p.z, 0.0);
}

// The whole state is refused before the kernel is asked (it is not even
// open here).
TEST(MirthSaveGuard, WholeStateIsRefusedWithoutTheKernel) {
  // The error leaves the constructor, so no guard object comes into being and no destructor runs
  // to restore anything.
  EXPECT_EQ(MirthCode([] { MirthSave guard(TAC_ALL); }), MIRTH_SAVE_STATE_FAILED);
}

// ------------------------------------------------------------ RULA tables

// McAtamney L, Corlett EN (1993) RULA: a survey method for the
// investigation of work-related upper limb disorders.  Applied Ergonomics
// 24(2):91-99, Tables A, B and C, as read from two public readings that
// agree cell for cell (../shared/data/rula_mcatamney_corlett_1993).  Table
// A's cells (1,1,1,1) = 1 and (5,2,3,2) = 7 are the published ones.
// Table A: rows upper arm 1..6 x lower arm 1..3; columns wrist 1..4 x twist 1..2.
const int kPublishedA[18][8] = {
    {1, 2, 2, 2, 2, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 3, 3}, {2, 3, 3, 3, 3, 3, 4, 4},
    {2, 3, 3, 3, 3, 4, 4, 4}, {3, 3, 3, 3, 3, 4, 4, 4}, {3, 4, 4, 4, 4, 4, 5, 5},
    {3, 3, 4, 4, 4, 4, 5, 5}, {3, 4, 4, 4, 4, 4, 5, 5}, {4, 4, 4, 4, 4, 5, 5, 5},
    {4, 4, 4, 4, 4, 5, 5, 5}, {4, 4, 4, 4, 4, 5, 5, 5}, {4, 4, 4, 5, 5, 5, 6, 6},
    {5, 5, 5, 5, 5, 6, 6, 7}, {5, 6, 6, 6, 6, 7, 7, 7}, {6, 6, 6, 7, 7, 7, 7, 8},
    {7, 7, 7, 7, 7, 8, 8, 9}, {8, 8, 8, 8, 8, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9},
};
// Rows are neck 1..6; columns are trunk 1..6, each split into legs 1..2. Neck 3, trunk 2, legs 1
// is row index 2 and column index 2, which holds 3.
const int kPublishedB[6][12] = {
    {1, 3, 2, 3, 3, 4, 5, 5, 6, 6, 7, 7}, {2, 3, 2, 3, 4, 5, 5, 5, 6, 7, 7, 7},
    {3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7}, {5, 5, 5, 6, 6, 7, 7, 7, 7, 7, 8, 8},
    {7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9},
};
// Rows are the upper-limb total 1..8, columns the neck, trunk and legs total 1..7. Totals 7 and 5
// meet in a 7.
const int kPublishedC[8][7] = {
    {1, 2, 3, 3, 4, 5, 5}, {2, 2, 3, 4, 4, 5, 5}, {3, 3, 3, 4, 4, 5, 6}, {3, 3, 3, 4, 5, 6, 6},
    {4, 4, 4, 5, 6, 7, 7}, {4, 4, 5, 6, 6, 7, 7}, {5, 5, 6, 6, 7, 7, 7}, {5, 5, 6, 7, 7, 7, 7},
};

TEST(RulaTables, EveryCellAgainstThePublishedTables) {
  const RulaCalc rula(0, MIRTH_RIGHT_SIDE);  // the tables need no manikin
  // The four scores fold into two indices. For 5, 2, 3, 2 the row is 4 * 3 + 1 = 13 and the column
  // 2 * 2 + 1 = 5, where the table holds 7.
  for (int u = 1; u <= 6; ++u)
    for (int l = 1; l <= 3; ++l)
      for (int w = 1; w <= 4; ++w)
        for (int t = 1; t <= 2; ++t)
          EXPECT_EQ(rula.calcResultDetailUpperLimbsPosture(u, l, w, t),
                    kPublishedA[(u - 1) * 3 + l - 1][(w - 1) * 2 + t - 1])
              << u << l << w << t;
  for (int n = 1; n <= 6; ++n)
    for (int k = 1; k <= 6; ++k)
      for (int g = 1; g <= 2; ++g)
        EXPECT_EQ(rula.calcResultDetailNeckTrunkLegsPosture(n, k, g),
                  kPublishedB[n - 1][(k - 1) * 2 + g - 1])
            << n << k << g;
  for (int a = 1; a <= 8; ++a)
    for (int b = 1; b <= 7; ++b)
      EXPECT_EQ(rula.calcGrandScoreResult(a, b), kPublishedC[a - 1][b - 1]) << a << b;
  // The force score by frequency and amplitude.
  const int force[3][5] = {{0, 0, 1, 2, 3}, {0, 0, 2, 3, 3}, {0, 0, 2, 3, 3}};
  // The casts walk through the valid enumerators, three frequencies and five amplitudes. Both
  // halves of the body share this one force table.
  for (int f = 0; f < 3; ++f)
    for (int m = 0; m < 5; ++m) {
      const auto F = static_cast<tMirthFrequency>(f);
      const auto M = static_cast<tMirthAmplitude>(m);
      EXPECT_EQ(rula.calcResultDetailUpperLimbsForce(F, M), force[f][m]);
      EXPECT_EQ(rula.calcResultDetailNeckTrunkLegsForce(F, M), force[f][m]);
    }
}

TEST(RulaTables, ClampsRefusalsAndTheWorkedExample) {
  const RulaCalc rula(0, MIRTH_LEFT_SIDE);
  // Too large an upper arm score is clamped to the last row, 6. The other three scores of this
  // table are refused when too large, as the list below shows.
  EXPECT_EQ(rula.calcResultDetailUpperLimbsPosture(7, 2, 3, 1),
            rula.calcResultDetailUpperLimbsPosture(6, 2, 3, 1));
  // Both totals are clamped, 12 to 8 and 9 to 7, and end in the last cell of the table.
  EXPECT_EQ(rula.calcGrandScoreResult(12, 9), 7);
  // One point for each flag that is set, so two flags give 2, one gives 1 and none gives 0.
  EXPECT_EQ(rula.calcResultDetailUpperLimbsMuscle(true, true), 2);
  EXPECT_EQ(rula.calcResultDetailNeckTrunkLegsMuscle(false, true), 1);
  EXPECT_EQ(rula.calcResultDetailNeckTrunkLegsMuscle(false, false), 0);
  EXPECT_EQ(rula.calcResultDetailLegs(true), 1);
  EXPECT_EQ(rula.calcResultDetailLegs(false), 2);
  const struct {
    int u, l, w, t;
  } outsideA[] = {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 4, 1, 1}, {1, 1, 0, 1},
                  {1, 1, 5, 1}, {1, 1, 1, 0}, {1, 1, 1, 3}};
  for (const auto& c : outsideA)
    EXPECT_EQ(MirthCode([&] { rula.calcResultDetailUpperLimbsPosture(c.u, c.l, c.w, c.t); }),
              MIRTH_SCORE_OUT_OF_RANGE)
        << c.u << c.l << c.w << c.t;
  // Neck and trunk are not clamped like the upper arm: a 7 is refused just as a 0 is.
  const struct {
    int n, k, g;
  } outsideB[] = {{0, 1, 1}, {7, 1, 1}, {1, 0, 1}, {1, 7, 1}, {1, 1, 0}, {1, 1, 3}};
  for (const auto& c : outsideB)
    EXPECT_EQ(MirthCode([&] { rula.calcResultDetailNeckTrunkLegsPosture(c.n, c.k, c.g); }),
              MIRTH_SCORE_OUT_OF_RANGE);
  EXPECT_EQ(MirthCode([&] { rula.calcGrandScoreResult(0, 3); }), MIRTH_SCORE_OUT_OF_RANGE);
  EXPECT_EQ(MirthCode([&] { rula.calcGrandScoreResult(3, 0); }), MIRTH_SCORE_OUT_OF_RANGE);
  // A bad enumerator gives MIRTH_INVALID_ARGUMENT, while a bad score gives
  // MIRTH_SCORE_OUT_OF_RANGE. Callers can tell the two apart.
  EXPECT_EQ(MirthCode([&] {
              rula.calcResultDetailUpperLimbsForce(static_cast<tMirthFrequency>(3),
                                                   MIRTH_AMPLITUDE_0);
            }),
            MIRTH_INVALID_ARGUMENT);
  EXPECT_EQ(MirthCode([&] {
              rula.calcResultDetailNeckTrunkLegsForce(MIRTH_FREQUENCY_0,
                                                      static_cast<tMirthAmplitude>(-1));
            }),
            MIRTH_INVALID_ARGUMENT);
  EXPECT_EQ(MirthCode([] { RulaCalc(0, MIRTH_NO_SIDE); }), MIRTH_INVALID_BODY_SIDE);

  // The published worked example: upper arm 4, lower arm 2, wrist 4, twist
  // 1, no muscle use, force 2; neck 3, trunk 2, legs 1, no muscle use, force
  // 2: A 5, C 7, B 3, D 5, grand score 7.
  const int a = rula.calcResultDetailUpperLimbsPosture(4, 2, 4, 1);
  EXPECT_EQ(a, 5);
  const int force = rula.calcResultDetailUpperLimbsForce(MIRTH_FREQUENCY_1, MIRTH_AMPLITUDE_2);
  const int muscle = rula.calcResultDetailUpperLimbsMuscle(false, false);
  // The total is a plain sum: posture 5, muscle 0 and force 2 give 7. The other half adds 3, 0 and
  // 2 to 5 with the same force score.
  const int c = rula.calcTotalResultDetailUpperLimbs(a, muscle, force);
  EXPECT_EQ(c, 7);
  const int b = rula.calcResultDetailNeckTrunkLegsPosture(3, 2, 1);
  EXPECT_EQ(b, 3);
  const int d = rula.calcTotalResultDetailNeckTrunkLegs(b, 0, force);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(rula.calcGrandScoreResult(c, d), 7);
}

// ------------------------------------------------------------ on the Man

class MirthMan : public kvs_test::KvsSession {
 protected:
  // The manikin must be active because MirthSave works on the active one. The finger cache is a
  // singleton that outlives a test, so it is cleared here and again in the destructor. EXPECT is
  // used because ASSERT returns from its function, which a constructor does not allow.
  MirthMan() {
    man_ = Create("Man");
    EXPECT_GT(man_, 0);
    EXPECT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    MirthFingerPos::getInstance().clear();
  }
  ~MirthMan() override { MirthFingerPos::getInstance().clear(); }

  // Returns -1 after a failed lookup: the expectation records the failure but does not stop the
  // test.
  long Id(const std::string& name, long kind = MPM_JOINT) const {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man_, kind, name.c_str(), &id), KVSERR_OK) << name;
    return id;
  }
  tMirthAngles Angles(const std::string& joint) const {
    t3DAngle a = {0, 0, 0};
    EXPECT_EQ(KVS_GetJointAngles(man_, Id(joint), &a), KVSERR_OK) << joint;
    return {a[0], a[1], a[2]};
  }
  // Reads the three angles, replaces one and moves the joint to absolute values, so the other two
  // axes stay where they were. Writing a single angle into a zeroed triple would reset them.
  void Set(const std::string& joint, int axis, double value) const {
    t3DAngle a = {0, 0, 0};
    const long id = Id(joint);
    ASSERT_EQ(KVS_GetJointAngles(man_, id, &a), KVSERR_OK);
    a[axis] = value;
    ASSERT_EQ(KVS_MoveJoint(man_, id, &a, AM_ABSOLUTE), KVSERR_OK) << joint;
  }
  t3DDof Limits(const std::string& joint) const {
    t3DDof d{};
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, Id(joint), &d), KVSERR_OK);
    return d;
  }
  t3DPoint Point(const std::string& name) const {
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, Id(name, MPM_BODYPOINT), &p), KVSERR_OK) << name;
    return p;
  }
  // Every joint angle of the manikin, for bitwise comparisons.
  std::vector<double> Posture() const {
    // The kernel fills the list and the caller has to release it, so the angles are copied out
    // before DestroyListObjectCont is called. The result holds three numbers per joint.
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    std::vector<double> all;
    for (int i = 0; i < list.joints.count; ++i)
      all.insert(all.end(), list.joints.angles[i], list.joints.angles[i] + 3);
    DestroyListObjectCont(&list, LT_JOINTS);
    return all;
  }

  // ---- the rules, evaluated here on the kernel's angles and points
  struct V {
    // The trunk oracle lets the kernel write axis vectors straight into this struct, so it must
    // stay three doubles in the order x, y, z.
    double x, y, z;
  };
  static V Sub(const t3DPoint& a, const t3DPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  static double Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static V Mul(const V& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
  static V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  static double Len(const V& a) { return std::sqrt(Dot(a, a)); }
  // The cosine is clamped because rounding can push it just past 1, where acos gives NaN. Both
  // lengths divide, so neither vector may be zero. The factor 45 / atan(1) equals 180 / pi.
  static double Deg(const V& a, const V& b) {
    const double c = std::max(-1.0, std::min(1.0, Dot(a, b) / (Len(a) * Len(b))));
    return std::acos(c) * 45.0 / std::atan(1.0);
  }
  static int Sign(double v) { return (v > 0) - (v < 0); }
  // A right-angled frame of unit vectors fixed to the body. With none set, Q and N are zero and
  // must not be used.
  struct Plane {
    bool none;
    V T, Q, N;
  };
  // T points from GBRK to POBE. Q is the direction from GBRK to GHZ with its part along T taken
  // away, and N is the cross product of T and Q. If GHZ lies on the line through the other two
  // points, no direction is left for Q and the frame is marked as missing.
  Plane BodyPlane() const {
    const t3DPoint C = Point("GBRK"), O = Point("POBE"), H = Point("GHZ");
    Plane p{};
    p.T = Sub(O, C);
    p.T = Mul(p.T, 1.0 / Len(p.T));
    const V W = Sub(H, C);
    const V R = Add(W, Mul(p.T, -Dot(W, p.T)));
    p.none = Len(R) <= 1e-10;
    if (p.none) return p;
    p.Q = Mul(R, 1.0 / Len(R));
    p.N = {p.T.y * p.Q.z - p.T.z * p.Q.y, p.T.z * p.Q.x - p.T.x * p.Q.z,
           p.T.x * p.Q.y - p.T.y * p.Q.x};
    return p;
  }
  // The pointer leads into one static string that the next call overwrites. Callers hand it
  // straight to a std::string parameter, which copies it; it must not be kept.
  static const char* Name(const char* right, bool isRight) {
    static std::string name;
    name = right;
    if (!isRight) name.back() = 'L';
    return name.c_str();
  }
  // The upper arm is projected into the plane of T and Q and its angle to Q is graded. At 60
  // degrees the score is 3 on the positive side of T but 2 on the negative one. Without a frame,
  // or with the arm along N, the grade stays 1; the clavicle and support steps still apply.
  int OracleUpperArm(bool right, bool supported) const {
    const int s = right ? 1 : -1;
    int score = 1;
    const Plane pl = BodyPlane();
    if (!pl.none) {
      const V D = Sub(Point(Name("GELR", right)), Point(right ? "GSR" : "GSL"));
      const V P = Add(Mul(pl.T, Dot(D, pl.T)), Mul(pl.Q, Dot(D, pl.Q)));
      if (Len(P) > 1e-10) {
        const double a = Deg(P, pl.Q);
        // An arm exactly across T has sign 0 and is treated as the positive side.
        // OracleOcraShoulder keeps the 0 as a case of its own.
        const int e = s * Sign(Dot(D, pl.T)) == -1 ? -1 : 1;
        score = a <= 20.0001 ? 1 : e == -1 ? 2 : a <= 45.0001 ? 2 : a <= 90.0001 ? 3 : 4;
        if (s * Sign(Dot(D, pl.N)) == -1) ++score;
      }
    }
    const double y = Angles(right ? "GSBR" : "GSBL")[1];
    // The left clavicle is the mirror image of the right one, so both the sign and the direction
    // of the comparison flip.
    if (right ? y <= 10.0001 : y >= -10.0001) ++score;
    return supported ? score - 1 : score;
  }
  // The elbow angle gives 1 or 2. One more point is added unless the forearm has a positive part
  // along T and also lies on the required side along N. Without a frame the position cannot be
  // judged and the angle alone counts.
  int OracleLowerArm(bool right) const {
    const double y = Angles(Name("GELR", right))[1];
    const int base = (y >= -100.0001 && y <= -59.9999) ? 1 : 2;
    const Plane pl = BodyPlane();
    if (pl.none) return base;
    const V F = Sub(Point(Name("GHAR", right)), Point(Name("GELR", right)));
    return Dot(F, pl.T) > 0 && (right ? 1 : -1) * Sign(Dot(F, pl.N)) == -1 ? base : base + 1;
  }
  // The 0.0001 margin lets an angle that is zero up to rounding count as neutral. Angles of 10 on
  // axis 1 and 5 on axis 2 give 2 + 1 = 3.
  int OracleWrist(bool right) const {
    const tMirthAngles a = Angles(Name("GHAR", right));
    int w = std::fabs(a[1]) <= 0.0001 ? 1 : std::fabs(a[1]) <= 15.0001 ? 2 : 3;
    return std::fabs(a[2]) > 0.0001 ? w + 1 : w;
  }
  // The range is mirrored for the left arm: -50 to 23 becomes -23 to 50.
  int OracleTwist(bool right) const {
    const double x = Angles(Name("GELR", right))[0];
    return (right ? (x >= -50.0001 && x <= 23.0001) : (x >= -23.0001 && x <= 50.0001)) ? 1 : 2;
  }
  // The angles of two joints are added before grading, so bending spread over both counts like
  // bending in one. A Z sum of 15 with an X sum of 4 gives 2 + 1 = 3.
  int OracleNeck() const {
    const tMirthAngles h = Angles("GKH"), c = Angles("GHH");
    const double X = h[0] + c[0], Y = h[1] + c[1], Z = h[2] + c[2];
    int n = Z < -0.0001 ? 4 : Z <= 10.0001 ? 1 : Z <= 20.0001 ? 2 : 3;
    return n + (std::fabs(X) > 3.0001) + (std::fabs(Y) > 3.0001);
  }
  // The torso angle is graded after 6.1 is subtracted: -10 becomes -16.1 and scores 2. Support
  // fixes this part at 1, but the two extra points still apply, one each when the y axes or the z
  // axes of the elements UHW and ULW differ by more than 5 degrees.
  int OracleTrunk(bool supported) const {
    double lo, hi, torso;
    long state;
    EXPECT_EQ(KVS_GetTorsoAngleData(man_, &lo, &hi, &torso, &state), KVSERR_OK);
    const double t = torso - 6.1;
    int k = supported || t >= -0.0001 ? 1 : t >= -20.0001 ? 2 : t >= -60.0001 ? 3 : 4;
    t3DPoint o;
    V ux, uy, uz, lx, ly, lz;
    EXPECT_EQ(KVS_GetElementCoordSys(
                  man_, Id("UHW", MPM_ELEMENT), &o, reinterpret_cast<t3DVector*>(&ux),
                  reinterpret_cast<t3DVector*>(&uy), reinterpret_cast<t3DVector*>(&uz)),
              KVSERR_OK);
    EXPECT_EQ(KVS_GetElementCoordSys(
                  man_, Id("ULW", MPM_ELEMENT), &o, reinterpret_cast<t3DVector*>(&lx),
                  reinterpret_cast<t3DVector*>(&ly), reinterpret_cast<t3DVector*>(&lz)),
              KVSERR_OK);
    return k + (Deg(uy, ly) > 5.0001) + (Deg(uz, lz) > 5.0001);
  }
  // An arm along N has no projection and is reported directly. Otherwise the limit is about 20
  // degrees on one side of T and 80 on the other, and sign 0 triggers neither. The last test uses
  // the angle between arm and projection, which is how far the arm leaves the plane.
  bool OracleOcraShoulder(bool right) const {
    const int s = right ? 1 : -1;
    const Plane pl = BodyPlane();
    if (pl.none) return false;
    const V D = Sub(Point(Name("GELR", right)), Point(right ? "GSR" : "GSL"));
    const V P = Add(Mul(pl.T, Dot(D, pl.T)), Mul(pl.Q, Dot(D, pl.Q)));
    if (Len(P) <= 1e-10) return true;
    const double a = Deg(P, pl.Q);
    const int e = s * Sign(Dot(D, pl.T));
    if ((a > 19.9999 && e == -1) || (a > 79.9999 && e == 1)) return true;
    return Deg(D, P) > 44.9999 && s * Sign(Dot(D, pl.N)) == 1;
  }
  // Type 1 looks at the joint angle alone. Types 2 and 3 project the forearm into the plane of T
  // and N; once it is more than 60 degrees from N with a positive part along T, they differ in
  // which side along N is accepted.
  bool OracleOcraElbow(bool right, int type) const {
    if (type == 1) {
      const double y = Angles(Name("GELR", right))[1];
      return y >= -60.0001 && y <= 0.0001;
    }
    const Plane pl = BodyPlane();
    if (pl.none) return false;
    const V F = Sub(Point(Name("GHAR", right)), Point(Name("GELR", right)));
    const double f1 = Dot(F, pl.T), f3 = Dot(F, pl.N);
    const V R = Add(Mul(pl.T, f1), Mul(pl.N, f3));
    if (Len(R) <= 1e-10) return false;
    if (Deg(R, pl.N) <= 59.9999 || f1 <= 0) return true;
    return (right ? 1 : -1) * Sign(f3) != (type == 2 ? -1 : 1);
  }
  // Types 1 and 2 test opposite ends of axis 1. Type 3 tests axis 2 with unequal limits, about -20
  // and 15, which are the same for both hands.
  bool OracleOcraWrist(bool right, int type) const {
    const tMirthAngles a = Angles(Name("GHAR", right));
    return type == 1   ? a[1] <= -44.9999
           : type == 2 ? a[1] >= 44.9999
                       : a[2] <= -19.9999 || a[2] >= 14.9999;
  }

  // All detail scores and checks of both sides against the rules.
  void ExpectRules(const std::string& what) const {
    // Neck and trunk do not depend on the side but are checked through both calculators, so a
    // dependence that creeps in would show. The text in what names the posture in failure
    // messages.
    for (const bool right : {true, false}) {
      const RulaCalc rula(man_, right ? MIRTH_RIGHT_SIDE : MIRTH_LEFT_SIDE);
      const std::string side = what + (right ? " right" : " left");
      for (const bool support : {false, true}) {
        EXPECT_EQ(rula.calcResultDetailUpperArm(support), OracleUpperArm(right, support)) << side;
        EXPECT_EQ(rula.calcResultDetailTrunk(support), OracleTrunk(support)) << side;
      }
      EXPECT_EQ(rula.calcResultDetailLowerArm(), OracleLowerArm(right)) << side;
      EXPECT_EQ(rula.calcResultDetailWrist(), OracleWrist(right)) << side;
      EXPECT_EQ(rula.calcResultDetailWristTwist(), OracleTwist(right)) << side;
      EXPECT_EQ(rula.calcResultDetailNeck(), OracleNeck()) << side;
      EXPECT_EQ(rula.calcOcraUpperArm(), OracleOcraShoulder(right)) << side;
      for (int type = 1; type <= 3; ++type) {
        EXPECT_EQ(rula.calcOcraLowerArm(type), OracleOcraElbow(right, type)) << side << type;
        EXPECT_EQ(rula.calcOcraHand(type), OracleOcraWrist(right, type)) << side << type;
      }
    }
  }

  long man_ = -1;
};

TEST_F(MirthMan, GuardPutsThePostureBackBitwise) {
  const std::vector<double> before = Posture();
  // The exception leaves the block while the guard is alive, so its destructor must restore the
  // posture during unwinding. The inequality check proves that the posture had really changed by
  // then.
  try {
    MirthSave guard(TAC_POSTURE);
    Set("GELR", 1, -80.0);
    Set("GKH", 2, 12.0);
    EXPECT_NE(Posture(), before);
    throw MirthError(MIRTH_INVALID_ARGUMENT, __FILE__, __LINE__);
  } catch (const MirthError&) {
  }
  EXPECT_EQ(Posture(), before);
  {
    MirthSave guard(TAC_POSTURE);
    Set("GSR", 1, 30.0);
    guard.restore();
    EXPECT_EQ(Posture(), before);
    Set("GSR", 1, 35.0);  // after restore() the guard holds nothing more
  }
  // The move made after restore() survives the end of the block, so the destructor did not restore
  // a second time.
  EXPECT_NE(Posture(), before);
  // No active manikin: nothing saved, nothing restored.
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(MirthCode([] { MirthSave guard(TAC_POSTURE); }), MIRTH_NO_ACTIVE_MANIKIN);
}

TEST_F(MirthMan, DetailScoresAndChecksFollowTheRules) {
  const std::vector<double> start = Posture();
  ExpectRules("standing");
  EXPECT_EQ(Posture(), start);  // no operation changes the manikin

  // Each angle threshold from just below and just above.
  const struct {
    const char* joint;
    int axis;
    double at;
  } edges[] = {
      {"GHAR", 1, 0.0},      {"GHAR", 1, 15.0001},   {"GHAR", 1, -15.0001}, {"GHAR", 2, 0.0001},
      {"GHAR", 2, -0.0001},  {"GHAR", 1, -44.9999},  {"GHAR", 1, 44.9999},  {"GHAR", 2, 14.9999},
      {"GHAR", 2, -19.9999}, {"GELR", 0, -50.0001},  {"GELR", 0, 23.0001},  {"GELL", 0, -23.0001},
      {"GELL", 0, 50.0001},  {"GELR", 1, -100.0001}, {"GELR", 1, -59.9999}, {"GELR", 1, -60.0001},
      {"GELR", 1, 0.0001},   {"GSBR", 1, 10.0001},   {"GSBL", 1, -10.0001}, {"GKH", 2, -0.0001},
      {"GKH", 2, 10.0001},   {"GKH", 2, 20.0001},    {"GKH", 0, 3.0001},    {"GKH", 1, -3.0001},
  };
  int crossed = 0;
  for (const auto& e : edges) {
    const t3DDof d = Limits(e.joint);
    const tMirthAngles rest = Angles(e.joint);
    if (!d.dofExists[e.axis]) continue;
    for (const double delta : {-0.001, 0.001}) {
      const double value = e.at + delta;
      // Values outside the joint's range are skipped, because the kernel may not take the joint
      // there. The counter crossed makes sure enough of the 48 possible postures remain.
      if (value < d.dofLimits[e.axis][0] || value > d.dofLimits[e.axis][1]) continue;
      Set(e.joint, e.axis, value);
      ExpectRules(std::string(e.joint) + " " + std::to_string(value));
      ++crossed;
    }
    // Puts the joint back before the next edge, so that each posture differs from the start in one
    // angle.
    for (int k = 0; k < 3; ++k) Set(e.joint, k, rest[k]);
  }
  EXPECT_GT(crossed, 30);

  // The arm through its range: every score class of the upper arm.
  std::set<int> classes;
  const t3DDof shoulder = Limits("GSR");
  for (int axis = 0; axis < 3; ++axis) {
    if (!shoulder.dofExists[axis]) continue;
    // Seven samples from 5 % to 95 % of the range. An axis is not reset afterwards, so the later
    // axes are swept with the earlier ones near their upper end.
    for (double u = 0.05; u < 1.0; u += 0.15) {
      Set("GSR", axis,
          shoulder.dofLimits[axis][0] +
              u * (shoulder.dofLimits[axis][1] - shoulder.dofLimits[axis][0]));
      // The left shoulder gets the negated angle, which gives the left-hand rules varied postures
      // in the same pass.
      Set("GSL", axis, -Angles("GSR")[axis]);
      ExpectRules("shoulder axis " + std::to_string(axis));
      classes.insert(RulaCalc(man_, MIRTH_RIGHT_SIDE).calcResultDetailUpperArm(false));
    }
  }
  EXPECT_GE(classes.size(), 3u);
}

// The arm's geometric thresholds: along straight paths in the joint's
// angles from its rest to the farthest postures of a grid, the point where
// the rule's own angle lies 0.001 degrees below and above each threshold is
// found by bisection; the scores there are held against the rules.
TEST_F(MirthMan, GeometricThresholdsFromBothSides) {
  // Returns the whole vector between two points and its part in the plane of T and Q, or of T and
  // N. The frame is computed anew at each call because the joints move between calls.
  const auto projection = [this](const char* from, const char* to, bool withQ) {
    const Plane pl = BodyPlane();
    const V D = Sub(Point(to), Point(from));
    const V other = withQ ? pl.Q : pl.N;
    return std::make_pair(D, Add(Mul(pl.T, Dot(D, pl.T)), Mul(other, Dot(D, other))));
  };
  const auto alpha = [&] {
    const auto dp = projection("GSR", "GELR", true);
    return Deg(dp.second, BodyPlane().Q);
  };
  const auto beta = [&] {
    const auto dp = projection("GSR", "GELR", true);
    return Deg(dp.first, dp.second);
  };
  const auto forearm = [&] {
    const auto dp = projection("GELR", "GHAR", false);
    return Deg(dp.second, BodyPlane().N);
  };
  const auto along = [this] { return Sign(Dot(Sub(Point("GELR"), Point("GSR")), BodyPlane().T)); };
  const auto setAll = [this](const char* joint, const tMirthAngles& a) {
    for (int k = 0; k < 3; ++k) Set(joint, k, a[k]);
  };
  // Each row pairs a measured angle with the limits the rules apply to it and the joint that
  // changes it. For alpha, 20.0001, 45.0001 and 90.0001 belong to the upper arm score, 19.9999 and
  // 79.9999 to the shoulder check.
  const struct {
    const char* what;
    std::function<double()> f;
    std::vector<double> thresholds;
    const char* joint;
  } quantities[] = {
      {"alpha", alpha, {19.9999, 20.0001, 45.0001, 79.9999, 90.0001}, "GSR"},
      {"beta", beta, {44.9999}, "GSR"},
      {"forearm", forearm, {59.9999}, "GELR"},
  };
  int crossed = 0;
  for (const auto& q : quantities) {
    const t3DDof d = Limits(q.joint);
    const tMirthAngles rest = Angles(q.joint);
    // The grid postures of the largest value, forwards and backwards.
    std::vector<tMirthAngles> ends;
    // The limits for alpha depend on the side of T, so the farthest posture is sought separately
    // for each side among 7 x 7 x 7 = 343 grid points. If no point lies on a side, best stays at
    // rest, the path does not move and no crossing is found.
    for (const int side : {1, -1}) {
      tMirthAngles best = rest;
      double largest = -1;
      for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j)
          for (int k = 0; k <= 6; ++k) {
            tMirthAngles a = rest;
            const int step[3] = {i, j, k};
            // Missing or immovable axes keep their rest angle. Step 3 of 6 is the middle of the
            // joint's range.
            for (int c = 0; c < 3; ++c)
              if (d.dofExists[c] && d.dofMovable[c])
                a[c] = d.dofLimits[c][0] + (d.dofLimits[c][1] - d.dofLimits[c][0]) * step[c] / 6;
            setAll(q.joint, a);
            const double v = q.f();
            if (along() == side && v > largest) {
              largest = v;
              best = a;
            }
          }
      ends.push_back(best);
    }
    for (const tMirthAngles& end : ends) {
      // Besides returning the angle, this moves the manikin to the fraction t of the path. Whoever
      // calls it last decides the posture that remains.
      const auto at = [&](double t) {
        tMirthAngles a;
        for (int c = 0; c < 3; ++c) a[c] = rest[c] + t * (end[c] - rest[c]);
        setAll(q.joint, a);
        return q.f();
      };
      for (const double threshold : q.thresholds) {
        for (const double target : {threshold - 0.001, threshold + 0.001}) {
          bool found = false;
          double a = 0, fa = at(0) - target;
          // Scans the path in 40 steps for a change of sign, since bisection needs a target
          // enclosed between two points. A path that does not reach the target leaves found false
          // and the target is skipped.
          for (int k = 1; k <= 40 && !found; ++k) {
            const double b = k / 40.0, fb = at(b) - target;
            if ((fa <= 0) != (fb <= 0)) {
              double l = a, r = b, fl = fa;
              for (int it = 0; it < 60; ++it) {
                const double m = (l + r) / 2, fm = at(m) - target;
                // Keeps the half where the sign changes. Sixty halvings shrink an interval of 1/40
                // to the limits of double precision.
                if ((fm <= 0) == (fl <= 0)) {
                  l = m;
                  fl = fm;
                } else {
                  r = m;
                }
              }
              // The last call to at() leaves the manikin in the posture found, which ExpectRules
              // then examines. The tolerance discards places where the angle jumps over the target
              // instead of passing through it.
              found = std::fabs(at((l + r) / 2) - target) < 1e-4;
            }
            a = b;
            fa = fb;
          }
          if (!found) continue;
          ExpectRules(std::string(q.what) + " " + std::to_string(target));
          ++crossed;
        }
      }
    }
    setAll(q.joint, rest);
  }
  EXPECT_GE(crossed, 10);
}

TEST_F(MirthMan, FingerChecksAgainstCachedGrips) {
  const RulaCalc rula(man_, MIRTH_RIGHT_SIDE);
  const std::vector<double> before = Posture();
  // The counter is static and carries over from other tests, so only differences are compared.
  const long calls = RulaCalc::getGraspCalls();
  for (int type = 1; type <= 5; ++type) rula.calcOcraFinger(type);
  EXPECT_EQ(RulaCalc::getGraspCalls(), calls + 5);
  // The reference is built under its own guard: the hand is the user's.
  EXPECT_EQ(Posture(), before);
  // The second round finds the five references in the cache, hence no further grasp calls.
  for (int type = 1; type <= 5; ++type) rula.calcOcraFinger(type);
  EXPECT_EQ(RulaCalc::getGraspCalls(), calls + 5);
  EXPECT_EQ(MirthCode([&] { rula.calcOcraFinger(0); }), MIRTH_INVALID_ARGUMENT);
  EXPECT_EQ(MirthCode([&] { rula.calcOcraFinger(6); }), MIRTH_INVALID_ARGUMENT);
  MirthFingerPos& cache = MirthFingerPos::getInstance();
  EXPECT_TRUE(cache.postureExists(MIRTH_RIGHT_SIDE, GRIP_MITTEN_LIKE_PULL));
  EXPECT_FALSE(cache.postureExists(MIRTH_LEFT_SIDE, GRIP_MITTEN_LIKE_PULL));
  EXPECT_EQ(MirthCode([&] { cache.getPosture(MIRTH_LEFT_SIDE, GRIP_MITTEN_LIKE_PULL); }),
            MIRTH_INVALID_ARGUMENT);
  EXPECT_EQ(MirthCode([&] { cache.postureExists(MIRTH_NO_SIDE, GRIP_MITTEN_LIKE_PULL); }),
            MIRTH_INVALID_BODY_SIDE);

  // The grip's own posture counts as that grip; a reference that differs
  // by less than 10 degrees everywhere still does, one of exactly 10 not.
  const auto& names = MirthManName::getFingerJointNames(MIRTH_RIGHT_SIDE);
  // Taken from the hand as it is now. Stored as the reference for type 1, it makes the check
  // compare the hand with itself, shifted by a chosen amount.
  tMirthAngleList current;
  for (const auto& n : names) current.push_back(Angles(n));
  tMirthAngleList near = current;
  for (auto& a : near)
    for (double& v : a) v += 9.99;
  cache.savePosture(MIRTH_RIGHT_SIDE, GRIP_MITTEN_LIKE_SOFTLY, near);
  EXPECT_TRUE(rula.calcOcraFinger(1));
  tMirthAngleList ten = current;
  // Adding 10 can round, so the difference may miss 10 by a bit. The loops step through
  // neighbouring doubles, down and then up, until the difference is exactly 10, where the
  // comparison changes its answer.
  double r = current[6][1] + 10.0;
  while (std::fabs(r - current[6][1]) > 10.0) r = std::nextafter(r, 0.0);
  while (std::fabs(r - current[6][1]) < 10.0) r = std::nextafter(r, 1e9);
  ASSERT_EQ(std::fabs(r - current[6][1]), 10.0);
  // One angle of one joint is changed, which shows that a single deviation is enough to reject the
  // grip.
  ten[6][1] = r;
  cache.savePosture(MIRTH_RIGHT_SIDE, GRIP_MITTEN_LIKE_SOFTLY, ten);
  EXPECT_FALSE(rula.calcOcraFinger(1));
  cache.savePosture(MIRTH_RIGHT_SIDE, GRIP_MITTEN_LIKE_SOFTLY, current);
  EXPECT_TRUE(rula.calcOcraFinger(1));
  // The references saved by hand were used as they were; none was built again.
  EXPECT_EQ(RulaCalc::getGraspCalls(), calls + 5);

  // The left hand has its own references.
  const RulaCalc left(man_, MIRTH_LEFT_SIDE);
  left.calcOcraFinger(4);
  EXPECT_EQ(RulaCalc::getGraspCalls(), calls + 6);
  EXPECT_EQ(Posture(), before);
}

TEST_F(MirthMan, UnknownNamesAndSidesAreRefusedAndTheCacheStays) {
  const RulaCalc rula(man_, MIRTH_RIGHT_SIDE);
  RulaCalc copy = rula;
  // Asking the copy now makes it look up its identifiers while the manikin still exists, which the
  // last check relies on.
  EXPECT_EQ(copy.calcResultDetailWrist(), rula.calcResultDetailWrist());
  // A manikin that is gone: its names have no identifiers.
  const RulaCalc other(man_ + 100000, MIRTH_LEFT_SIDE);
  // The code names the lookup that failed: joints and body points give one, elements another. The
  // trunk fails even with support set, because the elements are still needed for the extra points.
  EXPECT_EQ(MirthCode([&] { other.calcResultDetailWrist(); }), MIRTH_NO_POINT_ID);
  EXPECT_EQ(MirthCode([&] { other.calcResultDetailTrunk(true); }), MIRTH_NO_ELEMENT_ID);
  EXPECT_EQ(MirthCode([&] { other.calcResultDetailUpperArm(false); }), MIRTH_NO_POINT_ID);
  EXPECT_EQ(MirthCode([&] { rula.calcOcraLowerArm(4); }), MIRTH_INVALID_ARGUMENT);
  EXPECT_EQ(MirthCode([&] { rula.calcOcraHand(0); }), MIRTH_INVALID_ARGUMENT);
  // Identifiers cached while the manikin lived stay in use: the angles of
  // a deleted manikin are refused by the kernel.
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  // The failure comes from reading the angles and not from the name lookup, which shows that the
  // copy used its stored identifier.
  EXPECT_EQ(MirthCode([&] { copy.calcResultDetailWrist(); }), MIRTH_JOINT_ANGLES_FAILED);
}

}  // namespace KORVEL_UNITY_ID
