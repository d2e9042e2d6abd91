// The posture prediction on a planar arm: reaches against closed forms, a
// KKT point of the posture model, exact repetition, the posture restored on
// every failure, the driver's edge cases, and the stages' users (weights,
// bounds, offsets and derivatives against finite differences).
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_users.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "testsupport/finite_diff.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/kkt_lsq.h"
#include "testsupport/planar_arm.h"

namespace KORVEL_UNITY_ID {

using namespace NSCommonCode::NSPosturePrediction;
using korvel_test::QuadraticPostureModel;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;
using NSModelFoundation::SQPWrapper;

// ------------------------------------------------------------ test restrictions
// A restriction built from functions of the manikin: values, bounds and the
// degrees of freedom it depends on; derivatives by central differences are
// not needed, callers give them.  Counts the objects alive, and can throw
// from getValues or own sub-restrictions.
class FnRestriction : public Restriction {
 public:
  FnRestriction() : Restriction("", "") { ++alive; }
  ~FnRestriction() override {
    deleteSubRestrictions();
    --alive;
  }
  inline static int alive = 0;

  void save(OModelNode&, OModelNode::SaveType, bool) const override {}
  void restore(const IModelNode&) override {}
  std::string getClassNameForObject() const override { return "FnRestriction"; }
  ValueVector getValues() const override {
    if (throwing) throw std::runtime_error("restriction failed");
    return values();
  }
  DerivativeMap getDerivatives(const DOFSet& dofs) const override {
    DerivativeMap out;
    for (const auto& [dof, d] : derivatives()) {
      if (dofs.count(dof)) out[dof] = DerivativeVector(d.begin(), d.end());
    }
    return out;
  }
  BoundVector getBounds() const override { return bounds; }
  int getNumOfValues() const override { return static_cast<int>(bounds.size()); }
  DOFSet getInfluencingDOFs() const override { return influencing; }
  Restriction* clone() const override { return nullptr; }
  bool lessThan(const Restriction& other) const override { return lessBySerial(other); }
  bool isRelevantForLowerHalf() const override { return lowerHalf; }
  std::list<Restriction*> getSubRestrictions() override {
    std::list<Restriction*> out;
    for (int i = 0; i < subCount; ++i) {
      subs.push_back(new FnRestriction());
      out.push_back(subs.back());
    }
    return out;
  }
  void deleteSubRestrictions() override {
    for (Restriction* r : subs) delete r;
    subs.clear();
  }

  std::function<ValueVector()> values = [] { return ValueVector{}; };
  std::function<std::vector<std::pair<DegreeOfFreedom, std::vector<double>>>()> derivatives = [] {
    return std::vector<std::pair<DegreeOfFreedom, std::vector<double>>>{};
  };
  BoundVector bounds;
  DOFSet influencing;
  bool lowerHalf = false;
  bool throwing = false;
  int subCount = 0;
  std::vector<Restriction*> subs;
};

// x ↦ (2x, x²) onto two degrees of freedom.
class SquareReplacement : public DOFReplacementRestriction {
 public:
  explicit SquareReplacement(const std::vector<DegreeOfFreedom>& dofs) {
    setReplacementInfo(dofs, {-1.0, 1.0});
  }
  void save(OModelNode&, OModelNode::SaveType, bool) const override {}
  void restore(const IModelNode&) override {}
  std::vector<double> calcReplacedDOFValues(double x) const override { return {2 * x, x * x}; }
  std::vector<double> calcReplacedDOFDerivatives(double x) const override { return {2.0, 2 * x}; }
};

// ------------------------------------------------------------ fixture
class PosturePredictionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NSModelFoundation::NumericalParamFile::resetCache();
  }
  void TearDown() override {
    PosturePrediction::setEquilibrationAccess(PosturePrediction::defaultEquilibrationAccess());
  }

  // An arm with the task "Base" fixed at the origin and "Tip" on `target`.
  void makeArm(const std::vector<double>& lengths, const Point3d& target, bool fixBase = true) {
    task_.reset();
    arm_ = korvel_test::MakePlanarArm(lengths);
    task_ = std::make_unique<RestrSet>();
    task_->setManikin(arm_.get());
    if (fixBase) task_->addRestriction(new FixedPointRestriction("Base", Point3d(0, 0, 0)));
    tip_ = new FixedPointRestriction("Tip", target);
    tip_->setTolerance(1e-3);
    task_->addRestriction(tip_);
  }
  DegreeOfFreedom dof(const std::string& name) const {
    return arm_->getInnerModel().findRef<DegreeOfFreedom>(name);
  }
  std::vector<double> angles() const {
    std::vector<double> v;
    for (auto it = arm_->begin<DegreeOfFreedom>(); it != arm_->end<DegreeOfFreedom>(); ++it) {
      v.push_back(it->getCurrentValue());
    }
    return v;
  }
  static bool Bitwise(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  }
  // The threaded predictions' check with one posture model for all.
  void PredictOnThreads(NSCommonCode::PostureModel& model);
  std::unique_ptr<QuadraticPostureModel> smoothModel() const {
    return std::make_unique<QuadraticPostureModel>(
        "smooth", std::map<std::string, std::pair<double, double>>{
                      {"J1-z", {0.3, 1.0}}, {"J2-z", {0.5, 2.0}}, {"J3-z", {0.2, 3.0}}});
  }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> arm_;
  std::unique_ptr<RestrSet> task_;
  FixedPointRestriction* tip_ = nullptr;
};

long PPError(const std::function<void()>& f) {
  try {
    f();
  } catch (const PosturePredictionException& e) {
    return e.getErrorNum();
  } catch (const NSModelFoundation::ModelBaseException& e) {
    return e.getErrorNum();
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

// The additional text of the posture prediction's failure, empty without one.
std::string PPWhy(const std::function<void()>& f) {
  try {
    f();
  } catch (const PosturePredictionException& e) {
    return e.getAddInfo();
  }
  return "";
}

// ------------------------------------------------------------ oracles
TEST_F(PosturePredictionTest, TwoLinkReachAgreesWithItsClosedForm) {
  const double l1 = 300, l2 = 250;
  {
    makeArm({l1, l2}, Point3d(400, 200, 0));
    PosturePrediction pp(task_.get(), nullptr);
    ASSERT_EQ(pp.computeCompletePosture(), 0);
    const double c2 = (400.0 * 400 + 200.0 * 200 - l1 * l1 - l2 * l2) / (2 * l1 * l2);
    const double q2 = dof("J2-z").getCurrentValue();
    EXPECT_NEAR(std::fabs(q2), std::acos(c2), 1e-6);
    const double q1 =
        std::atan2(200.0, 400.0) - std::atan2(l2 * std::sin(q2), l1 + l2 * std::cos(q2));
    EXPECT_NEAR(dof("J1-z").getCurrentValue(), q1, 1e-6);
    EXPECT_TRUE(tip_->isFulfilled());
  }
  {
    // Out of reach: the arm stretches towards the target, the task fails.
    makeArm({l1, l2}, Point3d(700, 300, 0));
    PosturePrediction pp(task_.get(), nullptr);
    EXPECT_EQ(pp.computeCompletePosture(), 3);
    EXPECT_NEAR(dof("J2-z").getCurrentValue(), 0.0, 1e-4);
    EXPECT_NEAR(dof("J1-z").getCurrentValue(), std::atan2(300.0, 700.0), 1e-5);
  }
}

TEST_F(PosturePredictionTest, SmoothModelEndsAtAKktPointAndRepeatsBitwise) {
  auto model = smoothModel();
  std::vector<std::vector<double>> finals;
  for (int run = 0; run < 3; ++run) {
    // Runs 0 and 1 on one arm, 2 on a fresh one.
    if (run != 1) makeArm({300, 250, 100}, Point3d(350, 300, 0));
    for (auto it = arm_->begin<DegreeOfFreedom>(); it != arm_->end<DegreeOfFreedom>(); ++it) {
      it->setCurrentValue(0.0);
    }
    PosturePrediction pp(task_.get(), model.get());
    ASSERT_EQ(pp.computeCompletePosture(), 0) << run;
    finals.push_back(angles());
  }
  EXPECT_TRUE(Bitwise(finals[0], finals[1]));
  EXPECT_TRUE(Bitwise(finals[0], finals[2]));

  // KKT of the model under the tip restriction and the joint limits.
  const std::vector<DegreeOfFreedom> q = {dof("J1-z"), dof("J2-z"), dof("J3-z")};
  korvel_test::KktPoint p;
  p.n = 3;
  p.m = 3;
  const DOFSet set(q.begin(), q.end());
  const auto grad = model->evaluateGradient(*arm_, set);
  const DerivativeMap jac = tip_->getDerivatives(set);
  p.cval = tip_->getValues();
  for (int i = 0; i < 3; ++i) {
    double lo, hi;
    q[i].getLimits(lo, hi);
    p.x.push_back(q[i].getCurrentValue());
    p.grad.push_back(grad.at(q[i]));
    p.lower.push_back(lo);
    p.upper.push_back(hi);
    for (int j = 0; j < 3; ++j) p.jac.push_back(jac.at(q[i])[j]);
  }
  for (int j = 0; j < 3; ++j) {
    p.lower.push_back(0.0);
    p.upper.push_back(0.0);
  }
  const korvel_test::KktReport report = korvel_test::CheckKktLeastSquares(p, 1e-6);
  EXPECT_TRUE(report.Holds(1e-6)) << report.Describe();
}

// Independent predictions on several threads: each gives the posture and
// result it gives alone, whatever thread runs it and in whatever order; one
// that throws leaves the others to finish.  The predictions share their
// posture model: the smooth one, and a probability-based one (which looks
// its degrees of freedom up in the manikin it evaluates).
TEST_F(PosturePredictionTest, PredictionsOnThreadsGiveTheirSerialPostures) {
  auto smooth = smoothModel();
  NSCommonCode::ProbabilityBasedPostureModel probability("probability");
  for (const char* name : {"J1-z", "J2-z", "J3-z", "J4-z"})
    probability.setProbFunction(name, {{-1, 1}, {-0.3, 0.2}, {0, 0}, {0.5, 0.3}, {1, 1}}, 0.2);
  for (NSCommonCode::PostureModel* model :
       std::vector<NSCommonCode::PostureModel*>{smooth.get(), &probability}) {
    SCOPED_TRACE(model->getName());
    PredictOnThreads(*model);
  }
}

void PosturePredictionTest::PredictOnThreads(NSCommonCode::PostureModel& shared) {
  NSCommonCode::PostureModel* model = &shared;
  struct Job {
    std::unique_ptr<BasicManikin> arm;
    std::unique_ptr<RestrSet> task;
    std::unique_ptr<PosturePrediction> prediction;
  };
  std::vector<Job> jobs(12);
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    Job& job = jobs[k];
    job.arm = korvel_test::MakePlanarArm({300, 250, 100, 80});
    job.task = std::make_unique<RestrSet>();
    job.task->setManikin(job.arm.get());
    job.task->addRestriction(new FixedPointRestriction("Base", Point3d(0, 0, 0)));
    // Targets around the arm, some out of reach (result 3).
    const double angle = 0.5 * static_cast<double>(k), radius = k % 4 == 3 ? 800.0 : 300.0 + 20 * k;
    auto* tip = new FixedPointRestriction(
        "Tip", Point3d(radius * std::cos(angle), radius * std::sin(angle), 0));
    tip->setTolerance(1e-3);
    job.task->addRestriction(tip);
    job.prediction = std::make_unique<PosturePrediction>(job.task.get(), model);
  }
  // The last one has no manikin: it throws 52.
  RestrSet empty;
  PosturePrediction broken(&empty, model);
  std::vector<PosturePrediction*> predictions;
  for (Job& job : jobs) predictions.push_back(job.prediction.get());
  predictions.push_back(&broken);

  const auto start = [&] {
    for (Job& job : jobs) {
      for (auto it = job.arm->begin<DegreeOfFreedom>(); it != job.arm->end<DegreeOfFreedom>(); ++it)
        it->setCurrentValue(0.0);
    }
  };
  const auto finals = [&] {
    std::vector<std::vector<double>> out;
    for (Job& job : jobs) {
      std::vector<double> v;
      for (auto it = job.arm->begin<DegreeOfFreedom>(); it != job.arm->end<DegreeOfFreedom>(); ++it)
        v.push_back(it->getCurrentValue());
      out.push_back(v);
    }
    return out;
  };
  std::vector<std::exception_ptr> errors;
  start();
  const std::vector<int> serial =
      PosturePrediction::computeCompletePostures(predictions, 1, &errors);
  const auto alone = finals();
  ASSERT_EQ(serial.size(), predictions.size());
  EXPECT_EQ(serial.back(), -1);
  EXPECT_EQ(PPError([&] { std::rethrow_exception(errors.back()); }), 50052);
  EXPECT_NE(std::count(serial.begin(), serial.end(), 0), 0);
  EXPECT_NE(std::count(serial.begin(), serial.end(), 3), 0);

  for (int threads : {2, 5, 64}) {
    start();
    errors.clear();
    EXPECT_EQ(PosturePrediction::computeCompletePostures(predictions, threads, &errors), serial)
        << threads;
    const auto parallel = finals();
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      EXPECT_TRUE(Bitwise(parallel[k], alone[k])) << threads << " threads, posture " << k;
      EXPECT_FALSE(errors[k]) << k;
    }
    ASSERT_TRUE(errors.back());
  }
  // Without an error list the exception is rethrown once all have ended.
  start();
  EXPECT_EQ(PPError([&] { PosturePrediction::computeCompletePostures(predictions, 3); }), 50052);
  const auto afterThrow = finals();
  for (std::size_t k = 0; k < jobs.size(); ++k) EXPECT_TRUE(Bitwise(afterThrow[k], alone[k])) << k;
}

// ------------------------------------------------------------ failures
bool g_abort = false;
int g_polls = 0;
bool AbortAfterTwoPolls() { return g_abort && ++g_polls > 2; }

TEST_F(PosturePredictionTest, AbortRestoresThePostureBitwise) {
  auto model = smoothModel();
  makeArm({300, 250, 100}, Point3d(350, 300, 0));
  dof("J1-z").setCurrentValue(0.1234567);
  dof("J2-z").setCurrentValue(-0.7654321);
  const std::vector<double> before = angles();
  PosturePrediction pp(task_.get(), model.get());
  g_abort = true;
  g_polls = 0;
  pp.setAbortFunc(&AbortAfterTwoPolls);
  EXPECT_EQ(PPError([&] { pp.computeCompletePosture(); }), 50057);
  g_abort = false;
  EXPECT_TRUE(Bitwise(before, angles()));
  EXPECT_TRUE(pp.getCalcRestrictions().empty());
  // Usable again.
  pp.setAbortFunc(nullptr);
  EXPECT_EQ(pp.computeCompletePosture(), 0);
}

TEST_F(PosturePredictionTest, ExceptionInARestrictionRestoresAndReleasesEverything) {
  makeArm({300, 250, 100}, Point3d(350, 300, 0));
  const int aliveBefore = FnRestriction::alive;
  auto* bad = new FnRestriction();
  const DegreeOfFreedom j1 = dof("J1-z");
  bad->values = [j1] { return ValueVector{j1.getCurrentValue()}; };
  bad->bounds = {{-1.0, -0.9}};
  bad->influencing = {j1};
  bad->subCount = 2;
  task_->addRestriction(bad);
  dof("J2-z").setCurrentValue(0.25);
  const std::vector<double> before = angles();
  PosturePrediction pp(task_.get(), nullptr);
  bad->throwing = true;
  // Passed on unchanged (inside the solver's callbacks it would become the
  // wrapper's 51).
  EXPECT_EQ(PPError([&] { pp.computeCompletePosture(); }), -1);
  EXPECT_TRUE(Bitwise(before, angles()));
  EXPECT_TRUE(bad->subs.empty());
  EXPECT_EQ(FnRestriction::alive, aliveBefore + 1);
  EXPECT_TRUE(pp.getCalcRestrictions().empty());
  EXPECT_TRUE(pp.getVariables().empty());
}

TEST_F(PosturePredictionTest, HeldDegreesOfFreedomAreCollectedAfreshInEveryRun) {
  auto model = smoothModel();
  makeArm({300, 250, 100}, Point3d(350, 300, 0));
  auto* stiff = new StiffDOFRestriction("J2-z", 0.7);
  task_->addRestriction(stiff);
  PosturePrediction pp(task_.get(), model.get());
  pp.computeCompletePosture();
  EXPECT_EQ(dof("J2-z").getCurrentValue(), 0.7);
  stiff->setActive(false);
  ASSERT_EQ(pp.computeCompletePosture(), 0);
  EXPECT_GT(std::fabs(dof("J2-z").getCurrentValue() - 0.7), 1e-3);
}

// ------------------------------------------------------------ edge cases
// A point target that reports itself unbounded.
class UnboundedPoint : public Point {
 public:
  using Point::Point;
  int getDimension() const override { return 3; }
};

TEST_F(PosturePredictionTest, DriverEdgeCases) {
  struct ArchiveGuard {
    ArchiveGuard() { GeometryArchive::getInstance().clear(); }
    ~ArchiveGuard() { GeometryArchive::getInstance().clear(); }
  } archive;
  makeArm({300, 250}, Point3d(400, 200, 0));
  {
    PosturePrediction pp(task_.get(), nullptr);
    pp.setMaxIterations(5);
    EXPECT_EQ(pp.getMaxIter(), 100);
    EXPECT_EQ(pp.getNumIter(), -1);
    EXPECT_EQ(pp.computeCompletePosture(), 0);
    EXPECT_EQ(pp.getNumIter(), 100);
  }
  {
    // No manikin: 52, and the object stays usable.
    RestrSet empty;
    PosturePrediction pp(&empty, nullptr);
    EXPECT_EQ(PPError([&] { pp.computeCompletePosture(); }), 50052);
    empty.setManikin(arm_.get());
    empty.addRestriction(new FixedPointRestriction("Base", Point3d(0, 0, 0)));
    EXPECT_EQ(pp.computeCompletePosture(), 0);
    empty.setManikin(nullptr);
  }
  {
    // No pass at all: the unfulfilled tip gives 3.
    makeArm({300, 250}, Point3d(400, 200, 0));
    PosturePrediction pp(task_.get(), nullptr);
    pp.setMaxIterations(0);
    EXPECT_EQ(pp.computeCompletePosture(), 3);
  }
  {
    // A pre-adjustment point that names nothing, or that no restriction
    // uses: 54, unless pre-adjustment is off or the posture is partial; the
    // failure's text says which of the causes it is.
    const std::map<std::string, std::string> why = {
        {"", "no pre-adjustment point is set"},
        {"Nowhere", "the pre-adjustment point \"Nowhere\" is not a body point of the manikin"},
        {"Tip2",
         "the task neither fixes the pre-adjustment point \"Tip2\" nor gives it a target; the "
         "task places \"Base\", \"Tip\""}};
    for (const char* name : {"", "Nowhere", "Tip2"}) {
      makeArm({300, 250}, Point3d(400, 200, 0));
      if (std::string(name) == "Tip2") {
        new NSModelFoundation::SkeletonPoint(
            arm_->getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>("L2"), "Tip2");
      }
      arm_->getAttrList().addAttribute(
          new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPreadjustmentPoint, name),
          true);
      PosturePrediction pp(task_.get(), nullptr);
      EXPECT_EQ(PPError([&] { pp.computeCompletePosture(); }), 50054) << name;
      EXPECT_EQ(PPWhy([&] { pp.computeCompletePosture(); }), why.at(name));
      pp.enablePreadjustment(false);
      EXPECT_EQ(pp.computeCompletePosture(), 0) << name;
      pp.enablePreadjustment(true);
      const DOFSet all = {dof("J1-z"), dof("J2-z")};
      EXPECT_EQ(pp.computePartialPosture(all), 0) << name;
    }
    // A point the text names as placed serves: the tip pre-positions on
    // its fixation.
    arm_->getAttrList().addAttribute(
        new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPreadjustmentPoint, "Tip"), true);
    PosturePrediction pp(task_.get(), nullptr);
    EXPECT_EQ(pp.computeCompletePosture(), 0);
    // With nothing placed the text says so.
    makeArm({300, 250}, Point3d(400, 200, 0), false);
    task_->removeRestriction(tip_);
    delete tip_;
    tip_ = nullptr;
    arm_->getAttrList().addAttribute(
        new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPreadjustmentPoint, "Tip"), true);
    PosturePrediction bare(task_.get(), nullptr);
    EXPECT_EQ(PPWhy([&] { bare.computeCompletePosture(); }),
              "the task neither fixes the pre-adjustment point \"Tip\" nor gives it a target, and "
              "it places no other body point either");
    // A point aimed only at a target that gives no position does not serve,
    // and the text says at what it aims.
    GeometryArchive::getInstance().addGeometryObject(new UnboundedPoint("away", Point3d(9, 9, 9)));
    task_->addRestriction(new TargetRestriction("Base", "away", false));
    EXPECT_EQ(PPWhy([&] { bare.computeCompletePosture(); }),
              "the task neither fixes the pre-adjustment point \"Tip\" nor gives it a target; no "
              "other point of the task gives a start position (\"Base\" aims at \"away\": a group "
              "or an unbounded object)");
  }
  {
    // Only an unbounded target answers for the pre-adjustment point: no
    // position, so 54 rather than a move to the origin.
    makeArm({300, 250}, Point3d(400, 200, 0), false);
    GeometryArchive::getInstance().addGeometryObject(new UnboundedPoint("far", Point3d(9, 9, 9)));
    auto* far = new TargetRestriction("Base", "far", false);
    task_->addRestriction(far);
    PosturePrediction pp(task_.get(), nullptr);
    EXPECT_EQ(PPError([&] { pp.computeCompletePosture(); }), 50054);
    EXPECT_EQ(PPWhy([&] { pp.computeCompletePosture(); }),
              "no target of the pre-adjustment point \"Base\" gives a start position (\"far\": "
              "a group or an unbounded object)");
    // A bounded one is taken.
    task_->removeRestriction(far);
    delete far;
    GeometryArchive::getInstance().addGeometryObject(new Point("near", Point3d(0, 0, 0)));
    task_->addRestriction(new TargetRestriction("Base", "near", false));
    EXPECT_EQ(pp.computeCompletePosture(), 0);
  }
  {
    // Self-penetration test without a collision factory: 59.
    makeArm({300, 250}, Point3d(400, 200, 0));
    PosturePrediction pp(task_.get(), nullptr);
    pp.enableSelfPenetrationTest(true);
    EXPECT_EQ(PPError([&] { pp.computeCompletePosture(); }), 50059);
  }
  {
    // Nothing to move: every stage returns 0 at once.
    makeArm({300, 250}, Point3d(400, 200, 0));
    task_->removeRestriction(tip_);
    delete tip_;
    const long evaluations = SQPWrapper::getEvaluationCount();
    PosturePrediction pp(task_.get(), nullptr);
    EXPECT_EQ(pp.computeCompletePosture(), 0);
    EXPECT_EQ(SQPWrapper::getEvaluationCount(), evaluations);
  }
}

// The progress reports show which passes ran.  The wrapper asks the same
// callback at every 100th evaluation, so a value is recorded once however
// often it is seen in a row.
const PosturePrediction* g_watched = nullptr;
std::vector<int> g_progress;
bool RecordProgress() {
  const int p = g_watched->getProgressInfo();
  if (g_progress.empty() || g_progress.back() != p) g_progress.push_back(p);
  return false;
}

TEST_F(PosturePredictionTest, PassesFollowTheIterationLimitAndTheModelSwitch) {
  struct Case {
    int maxIterations;
    bool modelOptimization;
    std::vector<int> progress;
  };
  const Case cases[] = {
      // Lower-half pass skipped (the base holds), the tip in pass 1, done in
      // pass 2.
      {5, false, {0, 5, 40, 100}},
      // Optimisation on without a model: no early end, every pass runs.
      {5, true, {0, 5, 40, 60, 80, 100}},
      // One pass: every restriction takes part from the start.
      {1, false, {0, 5, 100}},
  };
  for (const Case& k : cases) {
    makeArm({300, 250}, Point3d(400, 200, 0));
    PosturePrediction pp(task_.get(), nullptr);
    pp.setMaxIterations(k.maxIterations);
    pp.enablePostureModelOptimization(k.modelOptimization);
    g_watched = &pp;
    g_progress.clear();
    pp.setAbortFunc(&RecordProgress);
    EXPECT_EQ(pp.computeCompletePosture(), 0);
    EXPECT_EQ(g_progress, k.progress) << k.maxIterations << " " << k.modelOptimization;
  }
}

// Counts the routine calls of the stages and passes them on to sqpdco.
int g_stallRoutineCalls = 0;
void StallCountingRoutine(std::int32_t* a1, const std::int32_t* a2, std::int32_t* a3,
                          const std::int32_t* a4, const std::int32_t* a5, const std::int32_t* a6,
                          const std::int32_t* a7, const std::int32_t* a8, const double* a9,
                          const double* a10, const double* a11, const double* a12,
                          const double* a13, const double* a14, const double* a15,
                          const double* a16, SqpConFun a17, SqpObjFun a18, const std::int32_t* a19,
                          double* a20, std::int32_t* a21, double* a22, std::int32_t* a23) {
  ++g_stallRoutineCalls;
  sqpdco(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
         a21, a22, a23);
}

// A target out of reach: once the passes leave the tip as far as before, the
// loop ends instead of repeating the same stages up to the iteration limit.
// Without a posture model the arm is stretched towards the target; with
// one, the tip stays within the installation's slack of the stretched arm's
// distance, and the model bends the elbow towards its preferred 0.5 rad
// (a few millimetres of reach for a posture the model prices lower), the
// base held where it was.
TEST_F(PosturePredictionTest, PassesEndWhenTheyLeaveAnUnfulfilledTaskAsItWas) {
  const std::unique_ptr<QuadraticPostureModel> model = smoothModel();
  for (const bool withModel : {false, true}) {
    makeArm({300, 250}, Point3d(700, 300, 0));
    PosturePrediction pp(task_.get(), withModel ? model.get() : nullptr);
    pp.setMaxIterations(200);
    g_stallRoutineCalls = 0;
    const SQPWrapper::Routine before = SQPWrapper::setRoutine(&StallCountingRoutine);
    const int result = pp.computeCompletePosture();
    SQPWrapper::setRoutine(before);
    EXPECT_EQ(result, 3) << withModel;
    // Two stages (one without a model) in each of at most six passes, a
    // stage retrying at most three times.
    EXPECT_GT(g_stallRoutineCalls, 0) << withModel;
    EXPECT_LE(g_stallRoutineCalls, 6 * 2 * 3 + (withModel ? 3 : 0)) << withModel;
    const Point3d tip = arm_->getWorldCoordinates("Tip");
    if (!withModel) {
      EXPECT_NEAR(dof("J2-z").getCurrentValue(), 0.0, 1e-4);
      EXPECT_NEAR(std::atan2(tip.y(), tip.x()), std::atan2(300.0, 700.0), 1e-4);
      continue;
    }
    const double nearest = std::hypot(700.0, 300.0) - 550.0;
    const double distance = (tip - Point3d(700.0, 300.0, 0.0)).length();
    EXPECT_GE(distance, nearest - 1e-6);
    const double slack =
        NumericalParamFile::getDoubleParam("bw:PosturePrediction.OutOfReachSlack");
    EXPECT_GT(slack, 0.0);
    EXPECT_LE(distance, nearest + slack + 1e-6);
    EXPECT_GT(dof("J2-z").getCurrentValue(), 0.05);
    EXPECT_LT((arm_->getWorldCoordinates("Base") - Point3d(0, 0, 0)).length(), 1e-3);
  }
}

// Out of reach the settle holds how near the tip came, not where: the
// target (700, 300) lies 211.6 mm beyond the stretched arm of 550 mm, and a
// model that wants the elbow straight and the shoulder turned 0.1 rad short
// of the target's direction gets the tip round the target, within the
// slack of the nearest distance but beside the line from the base to the
// target by more than the slack: no posture within the slack of the
// nearest point could put it there.  Before: the tip held within a box of
// the slack round the nearest point.
TEST_F(PosturePredictionTest, OutOfReachTheTipKeepsItsDistanceAnywhereRoundTheTarget) {
  QuadraticPostureModel model(
      "square", std::map<std::string, std::pair<double, double>>{
                    {"J1-z", {std::atan2(300.0, 700.0) - 0.1, 1.0}}, {"J2-z", {0.0, 100.0}}});
  makeArm({300, 250}, Point3d(700, 300, 0));
  PosturePrediction pp(task_.get(), &model);
  EXPECT_EQ(pp.computeCompletePosture(), 3);
  const double slack = NumericalParamFile::getDoubleParam("bw:PosturePrediction.OutOfReachSlack");
  ASSERT_GT(slack, 0.0);
  const Point3d tip = arm_->getWorldCoordinates("Tip");
  const double nearest = std::hypot(700.0, 300.0) - 550.0;
  const double distance = (tip - Point3d(700.0, 300.0, 0.0)).length();
  EXPECT_GE(distance, nearest - 1e-6);
  EXPECT_LE(distance, nearest + slack + 1e-3);
  // The tip's distance from the line through the base and the target.
  const double beside = std::fabs(tip.x() * 300.0 - tip.y() * 700.0) / std::hypot(700.0, 300.0);
  EXPECT_GT(beside, 2.0 * slack);
  EXPECT_LT((arm_->getWorldCoordinates("Base") - Point3d(0, 0, 0)).length(), 1e-3);
}

// ------------------------------------------------------------ equilibration
// A stand-in for the equilibrium restriction: no values, records whether it
// was active while the stages ran.
class EquilibriumDouble : public FnRestriction {
 public:
  EquilibriumDouble() { ++made; }
  ~EquilibriumDouble() override { ++deleted; }
  void setActive(bool on) override {
    Restriction::setActive(on);
    activations.push_back(on);
  }
  inline static int made = 0, deleted = 0;
  inline static std::vector<bool> activations;
};

TEST_F(PosturePredictionTest, ForceModelAddsTheEquilibrationRestrictionLast) {
  PosturePrediction::EquilibrationAccess access;
  access.create = [](const PosturePrediction::RestrictionList&) -> Restriction* {
    return new EquilibriumDouble();
  };
  access.read = [](const Restriction&, bool& fulfilled, Vector3d& force, Vector3d& moment,
                   PosturePrediction::CouplingLoads&) {
    fulfilled = true;
    force = Vector3d(1, 2, 3);
    moment = Vector3d(0, 0, 1);
  };
  PosturePrediction::setEquilibrationAccess(access);
  auto kraft = std::make_unique<QuadraticPostureModel>(
      "kraft", std::map<std::string, std::pair<double, double>>{{"J1-z", {0.3, 1.0}}});
  makeArm({300, 250}, Point3d(400, 200, 0));
  EquilibriumDouble::activations.clear();
  const int made = EquilibriumDouble::made, deleted = EquilibriumDouble::deleted;
  PosturePrediction pp(task_.get(), kraft.get());
  EXPECT_EQ(pp.computeCompletePosture(), 0);
  EXPECT_EQ(EquilibriumDouble::made, made + 1);
  EXPECT_EQ(EquilibriumDouble::deleted, deleted + 1);
  // Switched off when added, on from the third pass.
  ASSERT_EQ(EquilibriumDouble::activations.size(), 2u);
  EXPECT_FALSE(EquilibriumDouble::activations[0]);
  EXPECT_TRUE(EquilibriumDouble::activations[1]);
  EXPECT_TRUE(pp.getEquilibrationInfo().valid);
  EXPECT_TRUE(pp.getEquilibrationInfo().fulfilled);
  EXPECT_EQ(pp.getEquilibrationInfo().force, Vector3d(1, 2, 3));

  // Without the access installed a force calculation cannot run.
  PosturePrediction::setEquilibrationAccess({});
  EXPECT_EQ(PPError([&] { pp.computeCompletePosture(); }), 50002);
}

// ------------------------------------------------------------ stage users
TEST_F(PosturePredictionTest, PositioningWeightsAndNormaliser) {
  makeArm({300, 250}, Point3d(400, 200, 0));
  struct Case {
    double dispersion, sqrError, weight;
  };
  const Case cases[] = {{0.0, 0.25, 1.0}, {0.0, 9.0, 9.0}, {2.0, 9.0, 2.0}, {2.0, 0.25, 2.0}};
  std::vector<std::unique_ptr<FnRestriction>> owned;
  PosturePrediction::RestrictionList objective;
  for (const Case& k : cases) {
    auto r = std::make_unique<FnRestriction>();
    const double v = std::sqrt(k.sqrError);
    r->values = [v] { return ValueVector{v}; };
    r->bounds = {{0.0, 0.0}};
    r->setDispersion(k.dispersion);
    objective.push_back(r.get());
    owned.push_back(std::move(r));
    PosturePrediction::SimplePositioning one({}, {objective.back()});
    EXPECT_EQ(one.getWeight(0), k.weight) << k.dispersion << " " << k.sqrError;
    // One restriction: error / weight, at most 1 after normalising.
    const double raw = k.sqrError / k.weight;
    EXPECT_DOUBLE_EQ(one.getObjectiveValue(), raw >= 1.0 ? 1.0 : raw);
  }
  PosturePrediction::SimplePositioning all({}, objective);
  EXPECT_DOUBLE_EQ(all.getObjectiveValue(), 1.0);
  EXPECT_DOUBLE_EQ(all.getNormaliser(), 0.25 + 1.0 + 4.5 + 0.125);
}

TEST_F(PosturePredictionTest, PostureModelStageBoundsAndOffset) {
  makeArm({300, 250, 100}, Point3d(350, 300, 0));
  auto model = smoothModel();
  const std::vector<DegreeOfFreedom> vars = {dof("J1-z"), dof("J2-z"), dof("J3-z")};
  // Unfulfilled: the bounds widen to the current value, then scale.
  tip_->setScale(2.0);
  const ValueVector v = tip_->getValues();
  PosturePrediction::PostureModelling user(*model, *arm_, {tip_}, vars, nullptr);
  const auto bounds = user.getConstraintBounds();
  ASSERT_EQ(bounds.size(), 3u);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(bounds[j].first, std::min(0.0, v[j]) / 2.0);
    EXPECT_EQ(bounds[j].second, std::max(0.0, v[j]) / 2.0);
  }
  EXPECT_EQ(user.getConstraintValues()[0], v[0] / 2.0);
  // The objective is 0 at the model's optimum; "kraft" has no offset.
  model->setNeutralPosture(*arm_);
  EXPECT_EQ(user.getObjectiveValue(), 0.0);
  QuadraticPostureModel kraft("kraft", {{"J1-z", {0.3, 1.0}}});
  PosturePrediction::PostureModelling force(kraft, *arm_, {tip_}, vars, nullptr);
  EXPECT_EQ(force.getObjectiveOffset(), 0.0);
  EXPECT_EQ(force.getObjectiveValue(), 0.5);
}

// Every user's derivatives against central differences of its values, with
// a replacement x ↦ (2x, x²) standing in for J2 and J3.
TEST_F(PosturePredictionTest, StageDerivativesMatchFiniteDifferences) {
  makeArm({300, 250, 100}, Point3d(350, 300, 0));
  auto model = smoothModel();
  SquareReplacement rep({dof("J2-z"), dof("J3-z")});
  const DegreeOfFreedom j1 = dof("J1-z"), x = rep.getReplacementDOF();
  j1.setCurrentValue(0.4);
  x.setCurrentValue(0.3);
  const std::vector<DegreeOfFreedom> vars = {j1, x};
  const DOFSet varSet(vars.begin(), vars.end());
  auto objective = std::make_unique<FixedPointRestriction>("Tip", Point3d(100, 500, 0));
  objective->updateManRef(arm_.get());
  PosturePrediction::SimplePositioning positioning({tip_, &rep}, {objective.get()});
  PosturePrediction::PostureModelling modelling(*model, *arm_, {tip_, &rep}, vars, nullptr);
  std::vector<SQPWrapper::SQPUser*> users = {&positioning, &modelling};
  for (SQPWrapper::SQPUser* user : users) {
    const auto g = user->getObjectiveDerivatives(varSet);
    const auto jac = user->getConstraintDerivatives(varSet);
    for (const DegreeOfFreedom& d : vars) {
      const double at = d.getCurrentValue();
      std::vector<double> analytic = {g.at(d)};
      analytic.insert(analytic.end(), jac.at(d).begin(), jac.at(d).end());
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          analytic,
          [&](double t) {
            d.setCurrentValue(t);
            std::vector<double> out = {user->getObjectiveValue()};
            const std::vector<double> c = user->getConstraintValues();
            out.insert(out.end(), c.begin(), c.end());
            return out;
          },
          at, d.getName()));
      EXPECT_EQ(g.count(dof("J2-z")), 0u);
    }
  }
}

// The stages' dense Jacobian and objective gradient hold the maps' numbers
// (the scale of the posture-model stage included); with a DOF
// replacement among the restrictions the users leave both to the maps.
TEST_F(PosturePredictionTest, StageDenseJacobianIsTheMapsJacobian) {
  makeArm({300, 250, 100}, Point3d(350, 300, 0));
  auto model = smoothModel();
  const std::vector<DegreeOfFreedom> vars = {dof("J1-z"), dof("J2-z"), dof("J3-z")};
  vars[0].setCurrentValue(0.4);
  vars[1].setCurrentValue(-0.7);
  vars[2].setCurrentValue(1.1);
  const DOFSet varSet(vars.begin(), vars.end());
  auto objective = std::make_unique<FixedPointRestriction>("Tip", Point3d(100, 500, 0));
  objective->updateManRef(arm_.get());
  auto base = std::make_unique<FixedPointRestriction>("Base", Point3d(0, 0, 0));
  base->updateManRef(arm_.get());
  tip_->setScale(4.0);
  PosturePrediction::SimplePositioning positioning({tip_, base.get()}, {objective.get()});
  PosturePrediction::PostureModelling modelling(*model, *arm_, {tip_, base.get()}, vars, nullptr);
  for (SQPWrapper::SQPUser* user : std::vector<SQPWrapper::SQPUser*>{&positioning, &modelling}) {
    const std::size_t m = static_cast<std::size_t>(user->getNumOfConstraints());
    std::vector<double> dense(m * vars.size(), -1.0);
    ASSERT_TRUE(user->getConstraintJacobian(vars, varSet, dense.data()));
    const auto map = user->getConstraintDerivatives(varSet);
    std::vector<double> gradient(vars.size(), -1.0);
    ASSERT_TRUE(user->getObjectiveGradient(vars, varSet, gradient.data()));
    const auto g = user->getObjectiveDerivatives(varSet);
    for (std::size_t i = 0; i < vars.size(); ++i) {
      // The same numbers (a zero may lose its sign in the sums).
      for (std::size_t j = 0; j < m; ++j) EXPECT_EQ(dense[j + m * i], map.at(vars[i])[j]);
      EXPECT_EQ(gradient[i], g.at(vars[i])) << vars[i].getName();
    }
  }
  SquareReplacement rep({dof("J2-z"), dof("J3-z")});
  PosturePrediction::SimplePositioning replaced({tip_, &rep}, {objective.get()});
  std::vector<double> unused(3 * 2, 0.0);
  const std::vector<DegreeOfFreedom> two = {vars[0], rep.getReplacementDOF()};
  EXPECT_FALSE(replaced.getConstraintJacobian(two, DOFSet(two.begin(), two.end()), unused.data()));
  EXPECT_FALSE(replaced.getObjectiveGradient(two, DOFSet(two.begin(), two.end()), unused.data()));
}

}  // namespace KORVEL_UNITY_ID
