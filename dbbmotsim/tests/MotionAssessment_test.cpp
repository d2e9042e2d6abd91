// The motion assessment: the measures against closed forms and numpy's
// shifted Legendre polynomials, the comparison's ratings and statuses, the
// resampling onto the neutral motion's key-frame spacing, and motions of
// the standard Man stored from its in-betweening.
#include "dbbmotsim/MotionAssessment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/motion_fixtures.h"

namespace KORVEL_UNITY_ID {

const double kNo = AC_NO_RATING;

TEST(MotionMeasures, TriangularWeight) {
  const struct {
    double lo, hi, mid, v;
    bool on;
    double w;
  } cases[] = {
      {0, 10, 4, 4, true, 1},    {0, 10, 4, 2, true, 0.5},  {0, 10, 4, 7, true, 0.5},
      {0, 10, 4, 11, true, kNo}, {0, 10, 4, -1, true, kNo}, {0, 10, 4, 4, false, kNo},
      {0, 4, 4, 4, true, 0},     {4, 10, 4, 4, true, 1},    {0, 10, 4, 10, true, 0},
      {0, 10, 4, 0, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(AC_TriangularWeight({c.lo, c.hi}, c.mid, c.v, c.on), c.w)
        << c.lo << " " << c.hi << " " << c.mid << " " << c.v;
}

TEST(MotionMeasures, DofSelection) {
  EXPECT_TRUE(AC_IsDOFSelected("GHUR", {}, 'y'));
  const std::set<std::string> only = {"GHUR-x"};
  EXPECT_TRUE(AC_IsDOFSelected("GHUR", only, 'x'));
  EXPECT_FALSE(AC_IsDOFSelected("GHUR", only, 'y'));
  EXPECT_FALSE(AC_IsDOFSelected("GHUL", only, 'x'));
}

TEST(MotionMeasures, LegendreFunctionsAgreeWithNumpyAndAreOrthonormal) {
  const double L = 2.5;
  // numpy's Legendre basis on the domain [0, L] is the shifted polynomial;
  // leggauss gives the nodes and weights of a 12-point rule on [0, L].
  const std::string script = R"(
import numpy as np
from numpy.polynomial import legendre as leg
L = 2.5
xs = np.linspace(0, L, 7)
for n in range(1, 5):
    p = leg.Legendre.basis(n, domain=[0, L])
    print(' '.join('%.17g' % (np.sqrt((2*n+1)/L) * p(x)) for x in xs))
x, w = leg.leggauss(12)
print(' '.join('%.17g' % ((v + 1) * L / 2) for v in x))
print(' '.join('%.17g' % (v * L / 2) for v in w))
)";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script}, &out), 0);
  std::istringstream in(out);
  for (int n = 1; n <= 4; ++n)
    for (int i = 0; i < 7; ++i) {
      double v;
      ASSERT_TRUE(in >> v);
      EXPECT_NEAR(AC_OrthonormalLegendre(L * i / 6.0, L, n), v, 1e-12) << n << " " << i;
    }
  std::vector<double> nodes(12), weights(12);
  for (double& x : nodes) ASSERT_TRUE(in >> x);
  for (double& w : weights) ASSERT_TRUE(in >> w);
  for (int m = 1; m <= 4; ++m)
    for (int n = 1; n <= 4; ++n) {
      double s = 0;
      for (int k = 0; k < 12; ++k)
        s += weights[k] * AC_OrthonormalLegendre(nodes[k], L, m) *
             AC_OrthonormalLegendre(nodes[k], L, n);
      EXPECT_NEAR(s, m == n ? 1.0 : 0.0, 1e-12) << m << " " << n;
    }
  EXPECT_NEAR(AC_OrthonormalLegendre(0, 1, 1), -std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(AC_OrthonormalLegendre(1, 1, 1), std::sqrt(3.0), 1e-15);
  EXPECT_EQ(AC_OrthonormalLegendre(0.5, 1, 5), 0.0);
  EXPECT_EQ(AC_OrthonormalLegendre(0.5, 1, 0), 0.0);
  EXPECT_EQ(AC_OrthonormalLegendre(0.5, 1e-8, 1), 0.0);
}

TEST(MotionMeasures, CorrelationShapeAndTrace) {
  const struct {
    std::vector<double> a, b;
    double r;
  } cases[] = {
      {{1, 2, 3}, {2, 4, 6}, 1},
      {{1, 0}, {0, 1}, 0},
      {{0, 0}, {0, 0}, 1},
      {{0, 0}, {1, 2}, 0},
      {{1, 2}, {-1, -2}, -1},
      {{3, 4}, {4, 3}, 24.0 / 25},
      // A shorter second sequence: the common length only.
      {{1, 2, 3}, {2, 4}, 1},
      {{1, 1}, {0}, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(AC_NormalizedCorrelation(c.a, c.b), c.r, 1e-15);

  // A straight rising curve: degree 1 dominates (it is the degree-1 function
  // plus a constant, orthogonal to degrees 2 to 4 only in the integral).
  std::map<double, double> line;
  for (int i = 0; i <= 20; ++i) line[i * 0.1] = 3 + 2.0 * i;
  const std::vector<double> d = AC_LegendreShapeCoefficients(line);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(std::max_element(d.begin(), d.end(),
                             [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
                d.begin(),
            0);
  EXPECT_EQ(AC_LegendreShapeCoefficients({}), (std::vector<double>{1, 1, 1, 1}));
  // Length 0: every basis value is 0, so a zero curve gives 1s, another 0s.
  EXPECT_EQ(AC_LegendreShapeCoefficients({{0.0, 0.0}}), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_EQ(AC_LegendreShapeCoefficients({{0.0, 5.0}}), (std::vector<double>{0, 0, 0, 0}));

  const std::vector<std::vector<double>> m = {{1, 2, 3, 4, 100}, {-1, 0, 2, 0.5, 100}};
  EXPECT_DOUBLE_EQ(AC_TraceOfProduct(m, m), 1 + 4 + 9 + 16 + 1 + 0 + 4 + 0.25);
  EXPECT_DOUBLE_EQ(AC_TraceOfProduct(m, {{1, 1, 1, 1}, {2, 0, 0, 2}}), 10 + -2 + 1);
  EXPECT_DOUBLE_EQ(AC_TraceOfProduct({}, {}), 0.0);
  try {
    AC_TraceOfProduct({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}, {{1, 2, 3, 4}});
    ADD_FAILURE();
  } catch (const char* text) {
    EXPECT_STREQ(text, "*** Error calculating trace of M1 and M2, size differs");
  }
}

// A synthetic motion: two joints with x, y (and for the second z) and
// limits [-90, 90]; key frames at the given positions; posture q's angles
// from f(joint, axis, q).
template <class F>
tStoredMotion Synthetic(const std::vector<int>& keys, int postures, double duration, F f) {
  tStoredMotion m;
  const char* names[3] = {"START", "MID", "END"};
  for (size_t k = 0; k < keys.size(); ++k) m.keyFrameNames[keys[k]] = k < 3 ? names[k] : "K";
  m.jointNames = {"GHUR", "GKNR"};
  tJointInformation a;
  a.hasX = a.hasY = a.hasAny = true;
  a.lowerX = a.lowerY = -90;
  a.upperX = a.upperY = 90;
  tJointInformation b = a;
  b.hasZ = true;
  b.lowerZ = -90;
  b.upperZ = 90;
  m.jointInformation = {a, b};
  m.frameRate = 25;
  m.duration = duration;
  for (int q = 0; q < postures; ++q) {
    tPosture p(2);
    for (int j = 0; j < 2; ++j)
      for (int axis = 0; axis < 3; ++axis) p[j][axis] = f(j, axis, q);
    m.postures.push_back(p);
  }
  return m;
}

double Wave(int j, int axis, int q) { return 10 * std::sin(0.3 * q + j + axis) + 5 * j; }

TEST(MotionComparison, IdenticalMotionsRateOneEverywhere) {
  const tStoredMotion m = Synthetic({1, 5, 9}, 9, 2.0, Wave);
  const tAssessmentData r = AC_CompareMotions(m, m, {});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.jointNames, (std::vector<std::string>{"GHUR", "GKNR"}));
  EXPECT_EQ(r.keyFrameNumbers, (std::vector<int>{1, 5, 9}));
  EXPECT_EQ(r.keyFrameNames, (std::vector<std::string>{"START", "MID", "END"}));
  ASSERT_EQ(r.keyFrameRatings.size(), 2u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(r.keyFrameRatings[0][k], (tRating{1, 1, kNo, 1}));  // no z axis: not rated
    EXPECT_EQ(r.keyFrameRatings[1][k], (tRating{1, 1, 1, 1}));
  }
  EXPECT_NEAR(r.jointRatings[0][0], 1, 1e-12);
  EXPECT_EQ(r.jointRatings[0][2], 0.0);  // no z axis: not considered
  EXPECT_NEAR(r.jointRatings[0][3], 1, 1e-12);
  EXPECT_NEAR(r.totalRating, 1, 1e-12);
  EXPECT_EQ(r.jointFlags[0], (std::array<bool, 4>{true, true, false, true}));
}

TEST(MotionComparison, RatingsOfLimitsSelectionsAndZeroCurves) {
  const tStoredMotion neutral = Synthetic({1, 5, 9}, 9, 2.0, Wave);
  // The regular motion: at the upper x limit, beyond the lower y limit at
  // every key frame; the second joint's z axis zero in the regular motion
  // only, and both motions' second-joint y zero.
  auto zeroY = [](int j, int axis, int q) { return j == 1 && axis == 1 ? 0.0 : Wave(j, axis, q); };
  const tStoredMotion n2 = Synthetic({1, 5, 9}, 9, 2.0, zeroY);
  tStoredMotion regular = Synthetic({1, 5, 9}, 9, 2.0, [&](int j, int axis, int q) {
    if (j == 0 && axis == 0) return 90.0;
    if (j == 0 && axis == 1) return -91.0;
    if (j == 1 && axis == 2) return 0.0;
    return zeroY(j, axis, q);
  });
  const tAssessmentData r = AC_CompareMotions(n2, regular, {});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.keyFrameRatings[0][1][0], 0.0);  // at the limit
  EXPECT_EQ(r.keyFrameRatings[0][1][1], kNo);  // outside
  EXPECT_EQ(r.keyFrameRatings[0][1][3], 0.0);
  EXPECT_NEAR(r.jointRatings[1][1], 1.0, 1e-12);  // zero in both
  EXPECT_NEAR(r.jointRatings[1][2], 0.5, 1e-12);  // zero in one
  EXPECT_LT(r.totalRating, 1.0);

  // Only GHUR-x considered: the other joint's record is all zeros, its
  // key-frame ratings are still there.
  const tAssessmentData s = AC_CompareMotions(neutral, neutral, {"GHUR-x"});
  EXPECT_NEAR(s.jointRatings[0][0], 1, 1e-12);
  EXPECT_EQ(s.jointRatings[0][1], 0.0);
  EXPECT_EQ(s.jointRatings[1], (tRating{0, 0, 0, 0}));
  EXPECT_EQ(s.keyFrameRatings[1][0], (tRating{1, 1, 1, 1}));
  EXPECT_NEAR(s.totalRating, 1, 1e-12);
  // Nothing considered: total 0.
  EXPECT_EQ(AC_CompareMotions(neutral, neutral, {"NONE-x"}).totalRating, 0.0);
  // Duration 0 and one posture still rate (no NaN).
  const tStoredMotion still = Synthetic({1, 3}, 3, 0.0, Wave);
  const tAssessmentData z = AC_CompareMotions(still, still, {});
  EXPECT_EQ(z.status, 0);
  EXPECT_FALSE(std::isnan(z.totalRating));
  const tStoredMotion one = Synthetic({1}, 1, 0.0, Wave);
  EXPECT_NEAR(AC_CompareMotions(one, one, {}).totalRating, 1.0, 1e-12);
}

TEST(MotionComparison, StatusesOfIncomparableMotions) {
  const tStoredMotion three = Synthetic({1, 5, 9}, 9, 1, Wave);
  const tStoredMotion four = Synthetic({1, 3, 5, 9}, 9, 1, Wave);
  tStoredMotion fewerJoints = three;
  fewerJoints.jointNames.pop_back();
  tStoredMotion noKeys = three;
  noKeys.keyFrameNames.clear();
  EXPECT_EQ(AC_CompareMotions(three, four, {}).status, 4);
  EXPECT_EQ(AC_CompareMotions(three, fewerJoints, {}).status, 6);
  const tAssessmentData seven = AC_CompareMotions(noKeys, noKeys, {});
  EXPECT_EQ(seven.status, 7);
  EXPECT_TRUE(seven.jointNames.empty() && seven.jointRatings.empty());
  EXPECT_EQ(tAssessmentData().status, 1);

  int status = 0;
  tStoredMotion copy = four;
  EXPECT_FALSE(AC_CheckStoredMotions(status, three, copy));
  EXPECT_EQ(status, 4);
  tStoredMotion empty;
  EXPECT_FALSE(AC_CheckStoredMotions(status, three, empty));
  EXPECT_EQ(status, 3);
}

TEST(MotionComparison, ResamplingFollowsTheLinearMapOfKeyFrames) {
  // Neutral key frames at 1, 5, 9; regular ones at 1, 3, 11 with angles
  // linear in the posture index (2q + 1): the resampled angle at neutral
  // position i is 2 (x - 1) + 1 with x the closed-form map of i.
  const tStoredMotion neutral = Synthetic({1, 5, 9}, 9, 1, Wave);
  tStoredMotion regular = Synthetic({1, 3, 11}, 11, 1, [](int, int, int q) { return 2.0 * q + 1; });
  int status = 0;
  ASSERT_TRUE(AC_CheckStoredMotions(status, neutral, regular));
  ASSERT_EQ(regular.postures.size(), 9u);
  for (int i = 1; i <= 9; ++i) {
    const double x = i <= 5 ? (i - 1) / 4.0 * 2 + 1 : (i - 5) / 4.0 * 8 + 3;
    EXPECT_NEAR(regular.postures[i - 1][1][2], 2 * (x - 1) + 1, 1e-12) << i;
  }
  // Equal spacing leaves the postures as they were.
  tStoredMotion same = Synthetic({1, 5, 9}, 9, 1, Wave);
  const std::vector<tPosture> before = same.postures;
  ASSERT_TRUE(AC_CheckStoredMotions(status, neutral, same));
  EXPECT_EQ(same.postures, before);
}

class StoredMotions : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Assessed");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  }
  void TearDown() override {
    TW_DeInitInBetweening(man_);
    TW_ClearMapContainer(man_);
  }
  void Load(const std::string& path) {
    ASSERT_EQ(TW_InitInBetweening(man_), 0);
    ASSERT_EQ(TW_LoadKeyFramesModelCheck(man_, path.c_str(), -2, 0), 0);
  }
  long man_ = 0;
};

TEST_F(StoredMotions, StoredFromTheInBetweeningAndComparedAgain) {
  // Nothing stored yet.
  EXPECT_EQ(AC_GetAssessmentResult({}).status, 1);
  const std::string a = temp_.file("a.xml"), b = temp_.file("b.xml");
  korvel_test::WriteFixtureMotion(man_, a, 21, true, 5);
  korvel_test::WriteFixtureMotion(man_, b, 21, true, 12);
  Load(a);
  ASSERT_EQ(TW_SetTimeInformation(man_, 0, 20, 1), 0);
  ASSERT_TRUE(AC_StoreMotionForAssessment(man_, 1));
  ASSERT_TRUE(AC_StoreMotionForAssessment(man_, 0));
  const tStoredMotion& stored = AC_GetStoredMotion(1);
  EXPECT_EQ(stored.keyFrameNames,
            (std::map<int, std::string>{{1, "START"}, {11, "GRASP"}, {21, "END"}}));
  EXPECT_EQ(stored.postures.size(), 21u);
  EXPECT_DOUBLE_EQ(stored.duration, 20 / 20.0);
  // The hand joints are left out, every other joint is kept.
  tJointAngleList list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
  const int all = list.count;
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
  EXPECT_LT(stored.jointNames.size(), static_cast<size_t>(all));
  EXPECT_GT(stored.jointNames.size(), 20u);
  for (const std::string& name : stored.jointNames)
    for (const char* finger : {"GD1R", "GZ2L", "GK3R", "GM1L"}) EXPECT_NE(name, finger);
  EXPECT_NE(std::find(stored.jointNames.begin(), stored.jointNames.end(), "GELR"),
            stored.jointNames.end());

  const tAssessmentData same = AC_GetAssessmentResult({});
  ASSERT_EQ(same.status, 0);
  EXPECT_NEAR(same.totalRating, 1.0, 1e-9);
  // Without new data the kept result comes back whatever is asked.
  EXPECT_NEAR(AC_GetAssessmentResult({"NONE-x"}).totalRating, 1.0, 1e-9);

  // Storing the regular motion again recomputes.
  Load(b);
  ASSERT_EQ(TW_SetTimeInformation(man_, 0, 20, 1), 0);
  ASSERT_TRUE(AC_StoreMotionForAssessment(man_, 0));
  const tAssessmentData other = AC_GetAssessmentResult({});
  ASSERT_EQ(other.status, 0);
  EXPECT_LT(other.totalRating, 1.0 - 1e-6);

  // A motion without named key frames: an empty slot, status 3 after.
  ASSERT_EQ(TW_DeleteAllKeyFrames(man_), 0);
  ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 3), 0);
  ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 0), 0);
  EXPECT_FALSE(AC_StoreMotionForAssessment(man_, 0));
  EXPECT_EQ(AC_GetAssessmentResult({}).status, 3);
}

TEST_F(StoredMotions, FrameRatesThatAreNoPositiveNumberGiveDurationZero) {
  const std::string a = temp_.file("a.xml");
  korvel_test::WriteFixtureMotion(man_, a, 5, true);
  Load(a);
  for (const double rate : {0.0, -4.0, std::nan(""), HUGE_VAL}) {
    ASSERT_EQ(TW_SetTimeInformation(man_, 0, rate, 1), 0);
    const tStoredMotion m = AC_ComputeMotionAssessmentData(man_);
    EXPECT_EQ(m.duration, 0.0) << rate;
    const tAssessmentData r = AC_CompareMotions(m, m, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::isnan(r.totalRating)) << rate;
  }
  ASSERT_EQ(TW_SetTimeInformation(man_, 0, 8, 2), 0);
  EXPECT_EQ(AC_ComputeMotionAssessmentData(man_).duration, 0.0);
  ASSERT_EQ(TW_SetTimeInformation(man_, 0, 8, 0), 0);
  EXPECT_DOUBLE_EQ(AC_ComputeMotionAssessmentData(man_).duration, 4 / 8.0);
}

}  // namespace KORVEL_UNITY_ID
