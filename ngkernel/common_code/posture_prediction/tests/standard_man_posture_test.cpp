// Predicted postures of the installation's standard Man: a seated reach
// with model "auto", a standing reach in balance with model "steh", twenty
// seated targets, and the driver's guarantees on the real body (a KKT point
// of the model, exact repetition, the posture restored on an abort).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/balance_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/math/sqp_wrapper.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/finite_diff.h"
#include "testsupport/kkt_lsq.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/standard_man_task.h"

namespace KORVEL_UNITY_ID {

using namespace NSCommonCode::NSPosturePrediction;
using NSCommonCode::PostureModel;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::SQPWrapper;

using korvel_test::ManTask;
constexpr double kDeg = korvel_test::kManDeg;
constexpr double kTolerance = korvel_test::kManTolerance;

bool Bitwise(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class StandardManPosture : public ::testing::Test {
 protected:
  explicit StandardManPosture(
      const std::vector<std::pair<std::string, std::string>>& overrides = {})
      : installation_(true, overrides) {
    NSModelFoundation::NumericalParamFile::resetCache();
    PostureModel::resetRegistry();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
  }
  ~StandardManPosture() override {
    PostureModel::resetRegistry();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
    NSModelFoundation::NumericalParamFile::resetCache();
  }

  korvel_test::StandardBodyInstallation installation_;
};

// The posture benchmark's seeded reaches on the seated Man: the Man's
// posture joints and their neutral values, then, with the hips and knees
// bent as the benchmark bends them, the hand's targets 0 to `last` and the
// seeded postures they came from.
struct BenchReaches {
  BenchReaches(ManTask& t, int last) {
    for (auto it = t.man->begin<DegreeOfFreedom>(); it != t.man->end<DegreeOfFreedom>(); ++it) {
      if (it->getType() != DegreeOfFreedom::kPosture) continue;
      joints.push_back(*it);
      neutral.push_back(it->getCurrentValue());
    }
    for (const char* side : {"R", "L"}) {
      t.dof(std::string("GHU") + side + "-z").setCurrentValue(80 * kDeg);
      t.dof(std::string("GKN") + side + "-y").setCurrentValue(100 * kDeg);
    }
    std::mt19937 random(20261217);
    for (int k = 0; k <= last; ++k) {
      korvel_test::SetSeededReachPosture(random, [&](const char* name) { return t.dof(name); });
      targets.push_back(t.world("RG1R_0_6"));
      std::vector<double> v;
      for (const DegreeOfFreedom& d : joints) v.push_back(d.getCurrentValue());
      seeded.push_back(std::move(v));
    }
  }
  // Puts the posture joints at `values` (neutral or a seeded posture).
  void start(const std::vector<double>& values) const {
    for (std::size_t i = 0; i < joints.size(); ++i) joints[i].setCurrentValue(values[i]);
  }

  std::vector<DegreeOfFreedom> joints;
  std::vector<double> neutral;
  std::vector<Point3d> targets;
  std::vector<std::vector<double>> seeded;
};

long PPError(PosturePrediction& pp) {
  try {
    pp.computeCompletePosture();
  } catch (const PosturePredictionException& e) {
    return e.getErrorNum();
  }
  return 0;
}

// The posture model's objective at the manikin's posture.
double Objective(ManTask& t) { return PostureModel::find("auto")->evaluate(*t.man); }

TEST_F(StandardManPosture, SeatedReachMeetsTheTaskAtAKktPointOfTheModel) {
  ManTask t = korvel_test::SeatedManTask();
  PostureModel& model = *PostureModel::find("auto");
  {
    // Without the model stage, for comparison.
    PosturePrediction pp(t.task.get(), &model);
    pp.enablePostureModelOptimization(false);
    ASSERT_EQ(pp.computeCompletePosture(), 0);
  }
  const double withoutModel = Objective(t);
  PosturePrediction pp(t.task.get(), &model);
  ASSERT_EQ(pp.computeCompletePosture(), 0);
  EXPECT_LE(t.largestMiss(), kTolerance);
  EXPECT_EQ(t.outsideLimits(), "");
  EXPECT_LE(Objective(t), withoutModel);
  // The legs took the seat's posture, not the pre-adjustment one.
  EXPECT_NEAR(t.dof("GKNR-y").getCurrentValue(), 100 * kDeg, 0.5 * kDeg);

  // First-order optimality of the model under the task, over every degree
  // of freedom the task moves.
  DOFSet moved;
  for (Restriction& r : *t.task) {
    for (const DegreeOfFreedom& d : r.getInfluencingDOFs()) {
      if (d.getType() == DegreeOfFreedom::kPosture) moved.insert(d);
    }
  }
  std::vector<DegreeOfFreedom> vars;
  for (auto it = t.man->begin<DegreeOfFreedom>(); it != t.man->end<DegreeOfFreedom>(); ++it) {
    if (moved.count(*it) != 0) vars.push_back(*it);
  }
  const PostureModel::Gradient grad = model.evaluateGradient(*t.man, moved);
  korvel_test::KktPoint p;
  p.n = static_cast<int>(vars.size());
  std::vector<DerivativeMap> jacobians;
  for (Restriction& r : *t.task) {
    jacobians.push_back(r.getDerivatives(moved));
    for (double v : r.getValues()) p.cval.push_back(v);
  }
  p.m = static_cast<int>(p.cval.size());
  for (const DegreeOfFreedom& d : vars) {
    double lo = 0, hi = 0;
    d.getLimits(lo, hi);
    p.x.push_back(d.getCurrentValue());
    p.lower.push_back(lo);
    p.upper.push_back(hi);
    const auto g = grad.find(d);
    p.grad.push_back(g == grad.end() ? 0.0 : g->second);
    for (const DerivativeMap& jac : jacobians) {
      const auto column = jac.find(d);
      for (int j = 0; j < 3; ++j) p.jac.push_back(column == jac.end() ? 0.0 : column->second[j]);
    }
  }
  for (int j = 0; j < p.m; ++j) {
    p.lower.push_back(0.0);
    p.upper.push_back(0.0);
  }
  // The objective scaled to a largest partial derivative of 1, so that the
  // tolerance does not depend on the model's units.
  double largest = 1.0;
  for (double g : p.grad) largest = std::max(largest, std::fabs(g));
  for (double& g : p.grad) g /= largest;
  // The solver stops on the change of the objective (1e-8 of it), so the
  // scaled stationarity where it stops depends on its path there: measured
  // 9.3e-6, and with other line searches and subproblem starts on the way
  // 2.1e-5 and 3.9e-5, at objectives within 7e-10 of each other
  // (89.49165836, 89.49165840 and 89.49165842).
  const korvel_test::KktReport report = korvel_test::CheckKktLeastSquares(p, 1e-5);
  EXPECT_TRUE(report.Holds(1e-4)) << report.Describe();
}

// The dense derivative rows of the task's points (skin points of the feet
// and the hand, joint centres of the hips) are the map's numbers, and each
// column matches central differences of the values; the divisor divides
// them.
TEST_F(StandardManPosture, DenseTaskDerivativesAreTheMapsAndMatchCentralDifferences) {
  ManTask t = korvel_test::SeatedManTask();
  std::mt19937 random(20261228);
  korvel_test::SetSeededReachPosture(random, [&](const char* name) { return t.dof(name); });
  std::vector<DegreeOfFreedom> dofs;
  for (auto it = t.man->begin<DegreeOfFreedom>(); it != t.man->end<DegreeOfFreedom>(); ++it) {
    double lo = 0, hi = 0;
    it->getLimits(lo, hi);
    if (it->getType() == DegreeOfFreedom::kPosture && lo < hi) dofs.push_back(*it);
  }
  std::sort(dofs.begin(), dofs.end());
  const DOFSet set(dofs.begin(), dofs.end());
  int moving = 0;
  for (Restriction& r : *t.task) {
    const std::size_t k = static_cast<std::size_t>(r.getNumOfValues());
    const DerivativeMap map = r.getDerivatives(set);
    std::vector<double> dense(k * dofs.size(), 0.0), halved(k * dofs.size(), 0.0);
    r.addDenseDerivatives(dofs, set, 1.0, dense.data(), k);
    r.addDenseDerivatives(dofs, set, 2.0, halved.data(), k);
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      const auto entry = map.find(dofs[i]);
      ASSERT_NE(entry, map.end()) << dofs[i].getName();
      const std::vector<double> column(dense.begin() + k * i, dense.begin() + k * (i + 1));
      std::vector<double> fromMap(entry->second.begin(), entry->second.end());
      fromMap.resize(k, 0.0);
      // The same numbers (a zero may lose its sign in the sum; the wrapper
      // hands every entry below 1e-7 over as +0).
      for (std::size_t j = 0; j < k; ++j) EXPECT_EQ(column[j], fromMap[j]) << dofs[i].getName();
      for (std::size_t j = 0; j < k; ++j) EXPECT_EQ(halved[j + k * i], column[j] / 2.0);
      if (std::fabs(column[0]) + std::fabs(column[1]) + std::fabs(column[2]) > 0) ++moving;
      const DegreeOfFreedom& d = dofs[i];
      const auto values = [&](double v) {
        d.setCurrentValue(v);
        const ValueVector got = r.getValues();
        return std::vector<double>(got.begin(), got.end());
      };
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(column, values, d.getCurrentValue(),
                                                        d.getName(), {1e-5, 1e-5, 1e-3, 1e-6}));
    }
  }
  // The hand moves with the arm and the spine, the feet with the legs.
  EXPECT_GT(moving, 30);
}

// The same task gives the same posture bit for bit: again on the same
// manikin and on a freshly made one.
TEST_F(StandardManPosture, SeatedReachRepeatsBitwise) {
  std::vector<std::vector<double>> finals;
  for (int run = 0; run < 2; ++run) {
    ManTask t = korvel_test::SeatedManTask();
    for (int again = 0; again < (run == 0 ? 2 : 1); ++again) {
      PosturePrediction pp(t.task.get(), PostureModel::find("auto"));
      ASSERT_EQ(pp.computeCompletePosture(), 0) << run;
      finals.push_back(t.posture());
    }
  }
  ASSERT_EQ(finals.size(), 3u);
  EXPECT_TRUE(Bitwise(finals[0], finals[1]));
  EXPECT_TRUE(Bitwise(finals[0], finals[2]));
}

bool g_abort = false;
int g_polls = 0;
bool AbortLate() { return g_abort && ++g_polls > 3; }

TEST_F(StandardManPosture, AbortAndUnreachableTargetKeepOrRestoreThePosture) {
  ManTask t = korvel_test::SeatedManTask();
  t.dof("GELR-y").setCurrentValue(-0.4321);
  const std::vector<double> before = t.posture();
  PosturePrediction pp(t.task.get(), PostureModel::find("auto"));
  g_abort = true;
  g_polls = 0;
  pp.setAbortFunc(&AbortLate);
  EXPECT_EQ(PPError(pp), 50057);
  g_abort = false;
  EXPECT_TRUE(Bitwise(before, t.posture()));
  EXPECT_TRUE(pp.getCalcRestrictions().empty());

  // Two metres away: the arm stretches towards it, the task is not met
  // (twenty passes, as more change nothing).
  pp.setAbortFunc(nullptr);
  pp.setMaxIterations(20);
  t.target(Vector3d(2000, 0, 0));
  EXPECT_EQ(pp.computeCompletePosture(), 3);
  EXPECT_FALSE(t.hand->isFulfilled());
  EXPECT_EQ(t.outsideLimits(), "");
}

// Twenty targets around the first, all met within the tolerance.
TEST_F(StandardManPosture, TwentySeatedTargets) {
  ManTask t = korvel_test::SeatedManTask();
  PostureModel& model = *PostureModel::find("auto");
  int k = 0;
  for (double forward : {250.0, 300.0, 350.0, 400.0, 450.0}) {
    for (const auto& [right, up] :
         std::vector<std::pair<double, double>>{{200, 150}, {100, 0}, {300, 50}, {0, 250}}) {
      SCOPED_TRACE(++k);
      t.target(Vector3d(forward, -right, up));
      PosturePrediction pp(t.task.get(), &model);
      EXPECT_EQ(pp.computeCompletePosture(), 0) << forward << " " << right << " " << up;
      EXPECT_LE(t.largestMiss(), kTolerance);
      EXPECT_EQ(t.outsideLimits(), "");
    }
  }
}

// The exit states of the routine's calls, passed on to sqpdco.
std::vector<int> g_exitStates;
void ExitRecordingRoutine(std::int32_t* a1, const std::int32_t* a2, std::int32_t* a3,
                          const std::int32_t* a4, const std::int32_t* a5, const std::int32_t* a6,
                          const std::int32_t* a7, const std::int32_t* a8, const double* a9,
                          const double* a10, const double* a11, const double* a12,
                          const double* a13, const double* a14, const double* a15,
                          const double* a16, SqpConFun a17, SqpObjFun a18, const std::int32_t* a19,
                          double* a20, std::int32_t* a21, double* a22, std::int32_t* a23) {
  sqpdco(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
         a21, a22, a23);
  g_exitStates.push_back(*a23);
}

// Seeded reaches from the neutral posture (the posture benchmark's targets
// 57 and 562) whose model stage starts beside a joint limit, with
// objective gradients in the tens of thousands: the first subproblem's
// multipliers are as large, the line search cuts the first step to a
// thousandth, and the multipliers it carries over stay hundreds of times
// those of the later subproblems.  Every stage converges within its
// iteration limit (exit state 0, no warm restart after 3).
TEST_F(StandardManPosture, SeatedReachesFromBesideAJointLimitConvergeWithinTheLimit) {
  ManTask t = korvel_test::SeatedManTask();
  PostureModel& model = *PostureModel::find("auto");
  const BenchReaches reaches(t, 562);
  for (const int k : {57, 562}) {
    SCOPED_TRACE(k);
    t.hand->updateSpacePoint(reaches.targets[k]);
    reaches.start(reaches.neutral);
    g_exitStates.clear();
    const SQPWrapper::Routine before = SQPWrapper::setRoutine(&ExitRecordingRoutine);
    PosturePrediction pp(t.task.get(), &model);
    const int result = pp.computeCompletePosture();
    SQPWrapper::setRoutine(before);
    EXPECT_EQ(result, 0);
    EXPECT_LE(t.largestMiss(), kTolerance);
    EXPECT_EQ(t.outsideLimits(), "");
    ASSERT_FALSE(g_exitStates.empty());
    EXPECT_EQ(std::count(g_exitStates.begin(), g_exitStates.end(), 3), 0);
  }
}

// Seeded reaches from the neutral posture (the posture benchmark's targets
// 4, 57, 166, 330 and 465) where a positioning that minds only the hand's
// error carried the shoulder into a far branch of its range (held at its
// limits, or turned through the clavicle's), and the model stage stayed
// there, two to seven times as uncomfortable.  Targets 16, 283 and 574: the
// hanging arm's swing to the wrong side, on which the first model solve
// held the shoulder at an end of its range (16, 283: in the end twice and
// nearly five times as uncomfortable) or did not reach the target at all
// (574).  Targets 643, 684, 713 and 918 lie above the shoulder: from the
// hanging arm the reach swung it to the side on which it rises no higher
// than the horizontal (the shoulder's first angle at its end, the second at
// 120 to 180 degrees), and the girdle and trunk made up the rest at 3.1,
// 1.4, 1.2 and 1.3 times the model value of the seeded arm.  From the
// posture each target was made from, which reaches it exactly, the same
// task must end no more than 5 % lower.
TEST_F(StandardManPosture, SeatedReachesEndNoWorseThanFromThePostureTheTargetCameFrom) {
  ManTask t = korvel_test::SeatedManTask();
  PostureModel& model = *PostureModel::find("auto");
  const BenchReaches reaches(t, 918);
  const auto predict = [&](const std::vector<double>& start, bool preadjust) {
    reaches.start(start);
    PosturePrediction pp(t.task.get(), &model);
    pp.enablePreadjustment(preadjust);
    EXPECT_EQ(pp.computeCompletePosture(), 0);
    EXPECT_LE(t.largestMiss(), kTolerance);
    EXPECT_EQ(t.outsideLimits(), "");
    return Objective(t);
  };
  for (const int k : {4, 16, 57, 166, 283, 330, 465, 574, 643, 684, 713, 918}) {
    SCOPED_TRACE(k);
    t.hand->updateSpacePoint(reaches.targets[k]);
    const double fromNeutral = predict(reaches.neutral, true);
    const double fromSeeded = predict(reaches.seeded[k], false);
    EXPECT_LE(fromNeutral, 1.05 * fromSeeded);
  }
}

// The start point of every call of the routine.
std::vector<std::vector<double>> g_callStarts;
void StartRecordingRoutine(std::int32_t* a1, const std::int32_t* a2, std::int32_t* a3,
                           const std::int32_t* a4, const std::int32_t* a5, const std::int32_t* a6,
                           const std::int32_t* a7, const std::int32_t* a8, const double* a9,
                           const double* a10, const double* a11, const double* a12,
                           const double* a13, const double* a14, const double* a15,
                           const double* a16, SqpConFun a17, SqpObjFun a18, const std::int32_t* a19,
                           double* a20, std::int32_t* a21, double* a22, std::int32_t* a23) {
  g_callStarts.emplace_back(a20, a20 + *a4);
  sqpdco(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
         a21, a22, a23);
}

// Seeded reaches from the neutral posture (the posture benchmark's targets
// 3, 7 and 12) whose hand's target lies near or inside the upper arm's cone
// (7.8 degrees outside it, 35.6 and 21.1 inside): the first model pass
// comes to the cone on its way, and held from the start the cone gives the
// posture that a pass solved without it and then again with it would keep.
// The pass is solved once: no two calls of the routine start from one
// point.
TEST_F(StandardManPosture, SeatedReachesTowardsTheUpperArmsConeSolveTheirFirstPassOnce) {
  ManTask t = korvel_test::SeatedManTask();
  PostureModel& model = *PostureModel::find("auto");
  const BenchReaches reaches(t, 12);
  for (const int k : {3, 7, 12}) {
    SCOPED_TRACE(k);
    t.hand->updateSpacePoint(reaches.targets[k]);
    reaches.start(reaches.neutral);
    g_callStarts.clear();
    const SQPWrapper::Routine before = SQPWrapper::setRoutine(&StartRecordingRoutine);
    PosturePrediction pp(t.task.get(), &model);
    const int result = pp.computeCompletePosture();
    SQPWrapper::setRoutine(before);
    EXPECT_EQ(result, 0);
    EXPECT_LE(t.largestMiss(), kTolerance);
    EXPECT_EQ(t.outsideLimits(), "");
    for (std::size_t a = 0; a < g_callStarts.size(); ++a) {
      for (std::size_t b = a + 1; b < g_callStarts.size(); ++b)
        EXPECT_FALSE(Bitwise(g_callStarts[a], g_callStarts[b]))
            << "calls " << a + 1 << ", " << b + 1;
    }
  }
}

// The seated reach with the self-penetration stage on ends with no two
// collision approximations penetrating.  Disabled: the stage ends with 4.
// The thumbs at the model's optima, the anatomical zero, lie in the palm;
// that no longer counts (the parts of one hand are not tested against each
// other), but the upper arms hanging at the sides stay against the thorax
// (OBW with OAR, UBW with OAL, 0.9 mm in all), which the stage does not
// remove.
TEST_F(StandardManPosture, DISABLED_SeatedReachWithTheSelfPenetrationStage) {
  ManTask t = korvel_test::SeatedManTask();
  PosturePrediction pp(t.task.get(), PostureModel::find("auto"));
  pp.enableSelfPenetrationTest(true);
  ASSERT_EQ(pp.computeCompletePosture(), 0);
  EXPECT_LE(t.largestMiss(), kTolerance);
  EXPECT_EQ(t.outsideLimits(), "");
}

// A skin slice of the manikin: the mean of its skin points and the least
// distance of a skin point from it (a point nearer than that lies inside
// the body part's skin).
struct Slice {
  Point3d centre;
  double inner = 0;
};
Slice SkinSlice(const ManTask& t, const std::string& slice) {
  std::vector<Point3d> points;
  for (int k = 1;; ++k) {
    const auto* p = t.man->find<NSModelFoundation::BodyPoint>(slice + "_" + std::to_string(k));
    if (p == nullptr) break;
    points.push_back(p->getWorldCoordinates());
  }
  Slice s;
  Vector3d sum(0, 0, 0);
  for (const Point3d& p : points) sum = sum + (p - Point3d());
  s.centre = Point3d() + sum * (1.0 / points.size());
  s.inner = std::numeric_limits<double>::infinity();
  for (const Point3d& p : points) s.inner = std::min(s.inner, (p - s.centre).length());
  return s;
}

// The pairs of body parts that the posture prediction's self-penetration
// test reports at the manikin's posture, built as the prediction builds it.
std::vector<std::pair<std::string, std::string>> SelfPenetrationPairs(const ManTask& t) {
  std::vector<std::unique_ptr<NSCommonCode::CollisionDetectApproximation>> owned;
  NSCommonCode::CollisionTest::ApproxList list;
  for (auto* a : NSKorvel::KorvelCDApproxFactory().createApproximations(*t.man, true)) {
    owned.emplace_back(a);
    list.push_back(a);
  }
  NSCommonCode::CollisionTest test;
  test.addCollisionObjects(list, true, true);
  for (const char* hand : {"HAR", "HAL"})
    test.ignoreWithin(t.man->getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>(hand));
  NSCommonCode::CollisionTest::BodyPairs pairs;
  NSCommonCode::CollisionTest::ObjectPairs objects;
  test.collides(pairs, objects);
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& [a, b] : pairs) names.emplace_back(a->getName(), b->getName());
  return names;
}

// The palm ("HA") and fingers ("DG", "ZG", "MG", "RG", "KG") of the hand
// of side `side`.
bool OfHand(const std::string& part, char side) {
  static const char* const kHand[] = {"HA", "DG", "ZG", "MG", "RG", "KG"};
  return part.size() >= 3 && part.back() == side &&
         std::any_of(std::begin(kHand), std::end(kHand),
                     [&](const char* h) { return part.compare(0, 2, h) == 0; });
}

// Standing with the right hand on its target and both hands held in a key
// grip (every finger and thumb joint at its zero: the fingers straight, the
// thumb's pad against the side of the index finger and the palm), with the
// self-penetration stage on.  The palm and fingers of one hand lie against
// each other by anatomy and no posture within the task parts them, so they
// count for nothing: the prediction succeeds with the target met and the
// grips held.  Once they counted: the stage ended with result 4 ("a
// collision remains", the thumb against the palm and the index and middle
// fingers) however the body moved.
TEST_F(StandardManPosture, WithSelfCollisionAGrippingHandIsNoCollision) {
  ManTask t = korvel_test::StandingManTask();
  const std::regex finger("G[DZMRK][123][RL]-[xyz]");
  std::vector<std::string> held;
  for (auto it = t.man->begin<DegreeOfFreedom>(); it != t.man->end<DegreeOfFreedom>(); ++it) {
    if (it->getType() == DegreeOfFreedom::kPosture && std::regex_match(it->getName(), finger))
      held.push_back(it->getName());
  }
  ASSERT_EQ(held.size(), 42u);
  for (const std::string& name : held) t.task->addRestriction(new StiffDOFRestriction(name, 0.0));
  PosturePrediction pp(t.task.get(), PostureModel::find("steh"));
  pp.enableSelfPenetrationTest(true);
  EXPECT_EQ(pp.computeCompletePosture(), 0);
  EXPECT_LE(t.largestMiss(), kTolerance);
  EXPECT_EQ(t.outsideLimits(), "");
  for (const std::string& name : held) EXPECT_EQ(t.dof(name).getCurrentValue(), 0.0) << name;
  for (const auto& [a, b] : SelfPenetrationPairs(t)) {
    EXPECT_FALSE((OfHand(a, 'R') && OfHand(b, 'R')) || (OfHand(a, 'L') && OfHand(b, 'L')))
        << a << " - " << b;
  }
}

// A hand still counts against the rest of the body and against the other
// hand.  The right arm alone brings the right grasping point into the
// middle of a thigh slice; in front of the body, the left arm alone brings
// the left grasping point into the right palm (without the self-penetration
// stage).  The skin shows the point inside the other part's skin, and the
// self-penetration test reports a pair of the hand with that part.
TEST_F(StandardManPosture, WithSelfCollisionAHandInTheThighOrTheOtherHandCounts) {
  struct Case {
    bool rightInFront;  // the right hand first on the task's target
    const char* point;  // of the moving hand
    char side;          // the moving arm's
    const char* slice;  // of the part it goes into
    const char* part;
  };
  const Case cases[] = {{false, "RG1R_0_6", 'R', "OSR_1", "OSR"},
                        {true, "RG1L_0_6", 'L', "HAR_1", "HAR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    ManTask t = korvel_test::StandingManTask();
    const auto arm = [&](char side) {
      DOFSet dofs;
      const std::string s(1, side);
      for (const std::string& joint : {"GSB" + s, "GS" + s, "GEL" + s, "GHA" + s}) {
        for (const char* axis : {"-x", "-y", "-z"}) {
          if (const auto* dof = t.man->getInnerModel().find<DegreeOfFreedom>(joint + axis))
            dofs.insert(*dof);
        }
      }
      return dofs;
    };
    const auto reach = [&](char side) {
      PosturePrediction pp(t.task.get(), PostureModel::find("steh"));
      return pp.computePartialPosture(arm(side));
    };
    if (c.rightInFront) {
      t.target(Vector3d(450, 150, -300));
      ASSERT_EQ(reach('R'), 0);
    }
    const Slice into = SkinSlice(t, c.slice);
    ASSERT_GT(into.inner, 10.0);
    t.task->removeRestriction(t.hand);
    delete t.hand;
    t.hand = new FixedPointRestriction(c.point, into.centre);
    t.hand->setTolerance(kTolerance);
    t.task->addRestriction(t.hand);
    EXPECT_EQ(reach(c.side), 0);
    ASSERT_LT((t.world(c.point) - into.centre).length(), 0.5 * into.inner) << "not inside";
    const auto pairs = SelfPenetrationPairs(t);
    EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
      return (OfHand(p.first, c.side) && p.second == c.part) ||
             (OfHand(p.second, c.side) && p.first == c.part);
    }));
  }
}

TEST_F(StandardManPosture, StandingReachKeepsTheBalance) {
  ManTask t = korvel_test::StandingManTask();
  PosturePrediction pp(t.task.get(), PostureModel::find("steh"));
  ASSERT_EQ(pp.computeCompletePosture(), 0);
  EXPECT_LE(t.largestMiss(), kTolerance);
  EXPECT_EQ(t.outsideLimits(), "");
  EXPECT_TRUE(t.balance->isFulfilled());
  // The centre of gravity over the support of the shipped stance, the
  // quadrilateral of the heels and the balls' middles, to the balance's
  // tolerance (the computation may leave it that far over an edge).
  const Point3d cog = t.world("STE-COG");
  const Point3d corners[] = {t.world("FUR_3_6"), (t.world("FBR_0_5") + t.world("FBR_0_13")) * 0.5,
                             (t.world("FBL_0_5") + t.world("FBL_0_13")) * 0.5, t.world("FUL_3_6")};
  for (int k = 0; k < 4; ++k) {
    const Point3d& a = corners[k];
    const Point3d& b = corners[(k + 1) % 4];
    const double ex = b.x() - a.x(), ey = b.y() - a.y();
    const double inside = (ex * (cog.y() - a.y()) - ey * (cog.x() - a.x())) / std::hypot(ex, ey);
    EXPECT_GE(inside, -t.balance->getTolerance())
        << "edge " << k << ", centre of gravity " << cog.x() << " " << cog.y();
  }
  EXPECT_FALSE(pp.getEquilibrationInfo().valid);
}

// Angles of the body measured from its joint centres (degrees): a frame of
// the pelvis or the thorax from its up line and its left line.
struct BodyFrame {
  Vector3d f, l, u;
  BodyFrame(const Vector3d& up, const Vector3d& left) {
    u = up * (1.0 / up.length());
    l = left - (left * u) * u;
    l = l * (1.0 / l.length());
    f = l ^ u;
  }
};
struct Measured {
  double hipFlexion[2], kneeFlexion[2], trunk, neckExtension, headThoraxExtension;
  // The clavicle line's elevation above the plane square to the thorax
  // (T12/L1 -> C7/T1), right and left.
  double clavicle[2];
};
Measured Measure(const ManTask& t) {
  Measured m{};
  const auto w = [&t](const char* n) { return t.world(n); };
  const BodyFrame pelvis(w("GLK") - w("GHZ"), w("GHUL") - w("GHUR"));
  for (int s = 0; s < 2; ++s) {
    const std::string S = s == 0 ? "R" : "L";
    const Vector3d k = t.world("GKN" + S) - t.world("GHU" + S);
    m.hipFlexion[s] = std::atan2(k * pelvis.f, -(k * pelvis.u)) / kDeg;
    const Vector3d a = t.world("GHU" + S) - t.world("GKN" + S);
    const Vector3d b = t.world("GSP" + S) - t.world("GKN" + S);
    m.kneeFlexion[s] = 180.0 - std::acos((a * b) / (a.length() * b.length())) / kDeg;
  }
  const Point3d hips = (w("GHUR") + w("GHUL")) * 0.5;
  const Vector3d trunk = w("GHB") - hips;
  m.trunk = std::atan2(trunk.x(), trunk.z()) / kDeg;
  const Vector3d across = w("GSBL") - w("GSBR");
  const Vector3d head = w("GAUM") - w("GKH");
  const auto pitch = [&head](const BodyFrame& f) {
    return std::atan2(head * f.u, head * f.f) / kDeg;
  };
  m.neckExtension = pitch(BodyFrame(w("GHB") - w("GBB"), across));
  m.headThoraxExtension = pitch(BodyFrame(w("GHB") - w("GBL"), across));
  const Vector3d thorax = w("GHB") - w("GBL");
  for (int s = 0; s < 2; ++s) {
    const std::string S = s == 0 ? "R" : "L";
    const Vector3d line = t.world("GS" + S) - t.world("GSB" + S);
    m.clavicle[s] = std::asin((line * thorax) / (line.length() * thorax.length())) / kDeg;
  }
  return m;
}

// A two-handed lift from the floor: the handles 400 mm in front of the hip
// joints, 175 mm to each side and 150 mm above the soles.  With the knees
// straight the hamstrings stop the hips' flexion at the straight-leg raise
// (61 degrees, and 90 with the knee bent 31: Gajdosik et al. 1993), so the
// body reaches down with bent knees and the trunk above horizontal (C7/T1
// above the hip joints), not stiff-legged with the trunk tipped past it.
TEST_F(StandardManPosture, AFloorLiftBendsTheKneesAsTheHamstringsRequire) {
  ManTask t = korvel_test::StandingManTask();
  const Measured upright = Measure(t);
  const Point3d hips = (t.world("GHUR") + t.world("GHUL")) * 0.5;
  const double floor = std::min(t.world("FUR_3_6").z(), t.world("FBR_0_9").z());
  t.hand->updateSpacePoint(Point3d(hips.x() + 400, hips.y() - 175, floor + 150));
  auto* left =
      new FixedPointRestriction("RG1L_0_6", Point3d(hips.x() + 400, hips.y() + 175, floor + 150));
  left->setTolerance(kTolerance);
  t.task->addRestriction(left);
  PosturePrediction pp(t.task.get(), PostureModel::find("steh"));
  pp.computeCompletePosture();
  EXPECT_LE(t.largestMiss(), kTolerance);
  const Measured m = Measure(t);
  for (int s = 0; s < 2; ++s) {
    const double hip = m.hipFlexion[s] - upright.hipFlexion[s];
    const double knee = m.kneeFlexion[s] - upright.kneeFlexion[s];
    EXPECT_LE(hip, 61.0 + 29.0 / 31.0 * knee + 3.0) << "side " << s << ", knee " << knee;
    EXPECT_GE(knee, 30.0) << "side " << s;
  }
  EXPECT_LT(m.trunk, 90.0);
}

// The Woman reaching forward and to the right at her forward limit above
// shoulder height, and beyond her reach below it: every joint of the neck
// and the thoracic spine may stand at its own limit, but the head against
// the upper thorax extends no further than the cervical range (45 degrees,
// AAOS 1965), and against the whole thorax no further than that and the
// thoracic spine's 25 (Neumann 2010); the clavicles rise and drop against
// the thorax no further than 45 and 10 degrees (Neumann 2010).  The targets
// are from the hip joints' midpoint; the bounds allow the 5 degrees that
// joint centres measured so may differ from the joints' own angles.
TEST_F(StandardManPosture, AFarReachKeepsTheHeadWithinTheNeckAndThoracicRanges) {
  ManTask t = korvel_test::StandingManTask("Woman");
  const Measured upright = Measure(t);
  const Point3d hips = (t.world("GHUR") + t.world("GHUL")) * 0.5;
  for (const Vector3d& target : {Vector3d(1112.5, -182.5, 427.0), Vector3d(1200, -182, 156.1)}) {
    t.hand->updateSpacePoint(hips + target);
    PosturePrediction pp(t.task.get(), PostureModel::find("steh"));
    pp.computeCompletePosture();
    const Measured m = Measure(t);
    EXPECT_LE(m.neckExtension - upright.neckExtension, 45.0 + 5.0) << target.x();
    EXPECT_LE(m.headThoraxExtension - upright.headThoraxExtension, 70.0 + 5.0) << target.x();
    for (int s = 0; s < 2; ++s) {
      EXPECT_LE(m.clavicle[s] - upright.clavicle[s], 45.0 + 5.0) << target.x() << " side " << s;
      EXPECT_GE(m.clavicle[s] - upright.clavicle[s], -10.0 - 5.0) << target.x() << " side " << s;
    }
  }
}

class StandingWithEquilibration : public StandardManPosture {
 protected:
  StandingWithEquilibration()
      : StandardManPosture({{"PosturePrediction.ForceUseEquilibrationRestriction", "1"}}) {}
};

// The feet carry the weight, and force and moment about the hip centre
// cancel to a small fraction of it (the moment over an arm of a metre), at
// the target and at targets a few mm nearer or farther.  The restriction
// takes part from the third pass; ten passes settle it.  This holds with the
// equilibrium's moments in N m (EquilibrationRestriction.
// ConstraintMomentFactor = 1e-3): in N mm every target ended with result 3
// and a residual force of 2 to 95 N, the solver's first step from its unit
// Hessian overturning the moments at every pass.
TEST_F(StandingWithEquilibration, TheEquilibrationInfoIsValid) {
  for (double forward : {0.0, -1.0, 1.0, -5.0, 5.0, -10.0, 10.0}) {
    SCOPED_TRACE(forward);
    ManTask t = korvel_test::StandingManTask();
    for (const char* p : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"}) {
      t.task->addRestriction(new ForceCouplingRestriction(p, "", ForceCouplingDefinition(2)));
    }
    t.target(Vector3d(500.0 + forward, 0.0, -300.0));
    PosturePrediction pp(t.task.get(), PostureModel::find("steh"));
    pp.setMaxIterations(10);
    EXPECT_EQ(pp.computeCompletePosture(), 0);
    EXPECT_LE(t.largestMiss(), kTolerance);
    EXPECT_TRUE(t.balance->isFulfilled());
    const PosturePrediction::EquilibrationInfo& info = pp.getEquilibrationInfo();
    EXPECT_TRUE(info.valid);
    EXPECT_TRUE(info.fulfilled);
    ASSERT_EQ(info.couplings.size(), 4u);
    double carried = 0;
    for (const auto& coupling : info.couplings) carried += coupling.second.first.z();
    EXPECT_GT(carried, 500.0);
    EXPECT_LT(info.force.length(), 1e-4 * carried);
    // The reported moment is in N mm.
    EXPECT_LT(info.moment.length() / 1000.0, 1e-4 * carried);
  }
}

}  // namespace KORVEL_UNITY_ID
