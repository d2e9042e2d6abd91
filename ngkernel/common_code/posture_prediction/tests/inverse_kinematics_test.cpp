// Inverse kinematics on the fixture manikin: the derivative matrix against
// central differences, the choice of restrictions and variables, the
// parameter keys, the reference posture, a call after a direction changed,
// and the solver's evaluation budget (a run ends at the same point however
// slow the machine is, and a run it stops is not fulfilled).
#include "ngkernel/common_code/posture_prediction/inverse_kinematics.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"

#ifdef KORVEL_HAVE_NLOPT
#include <nlopt.h>
#endif

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::NumericalParamFile;
using NSModelFoundation::manikin_testing::MakeManikin;
using IK = InverseKinematics;
using Vector = IK::Method::Vector;

// Tests add restrictions to task_ first and call make() afterwards, because the variables and the
// numerical parameters are settled while the solver object is built. Members are made in the order
// they are declared: the installation and the archive guard exist before the manikin. task_ holds
// a raw pointer to the manikin, so it is declared last and destroyed first.
class InverseKinematicsTest : public ::testing::Test {
 protected:
  InverseKinematicsTest() : manikin_(MakeManikin()) {
    for (const char* name : {"Translation-x", "Translation-y", "Translation-z"}) {
      // Relative values run from -1 to 1 across the limits, so with a span of 200 a translation of
      // 1.0 is 0.01 as a variable, and the relative value 0 is the position 0.
      dof(name).setLimits(-100.0, 100.0);
    }
    task_ = std::make_unique<RestrSet>();
    task_->setManikin(manikin_.get());
  }
  // Some tests rewrite ik.par, so values parsed by an earlier test must not be carried into the
  // next.
  void SetUp() override { NumericalParamFile::resetCache(); }

  // Returned by value, yet it refers to the manikin's own degree of freedom: limits or values set
  // through the result take effect in the manikin.
  DegreeOfFreedom dof(const std::string& name) {
    return manikin_->getInnerModel().findRef<DegreeOfFreedom>(name);
  }
  Point3d world(const std::string& point) const { return manikin_->getWorldCoordinates(point); }
  // Hands the pointer back so that a test can go on changing the restriction while it belongs to
  // the set. A test deletes a restriction only after taking it out with removeRestriction.
  template <class R>
  R* add(R* restriction) {
    task_->addRestriction(restriction);
    return restriction;
  }
  // The arguments are in another order than the constructor's, with the ones tests change most at
  // the front. Each call builds a new object over the same task_ and manikin, which starts from
  // whatever posture the manikin is in, and errors in the task are thrown from here.
  std::unique_ptr<IK> make(const ProbabilityBasedPostureModel* model = nullptr,
                           bool use_model2 = true, bool interactive = true,
                           const IK::DOFValues& weights = {},
                           const IK::DOFValues& dispersions = {}) {
    return std::make_unique<IK>(*task_, weights, dispersions, model, use_model2, interactive);
  }
  // The error number of the InverseKinematicsException that `f` throws.
  static long IKError(const std::function<void()>& f) {
    // Only InverseKinematicsException is turned into a number; another exception type passes
    // through and fails the test.
    try {
      f();
    } catch (const InverseKinematicsException& e) {
      return e.getErrorNum();
    }
    // 0 means that nothing was thrown.
    return 0;
  }
  // The order is that of PostureDOFs, so two results from the same manikin can be compared element
  // by element, without a tolerance.
  std::vector<double> postureValues() {
    std::vector<double> values;
    for (const DegreeOfFreedom& d : NSModelFoundation::manikin_testing::PostureDOFs(*manikin_)) {
      values.push_back(d.getCurrentValue());
    }
    return values;
  }

  korvel_test::KernelInstallation installation_;
  ArchiveGuard archive_;
  std::unique_ptr<BasicManikin> manikin_;
  std::unique_ptr<RestrSet> task_;
};

TEST_F(InverseKinematicsTest, DerivativesMatchCentralDifferences) {
  add(new FixedPointRestriction("Head", Point3d(20, 5, 40)));
  add(new DirectionRestriction("Trunk", DirectionRestriction::XAxis, Vector3d(0, 1, 1), 0));
  NSCommonCode::NSPosturePrediction::GeometryArchive::getInstance().addGeometryObject(
      new Point("target", Point3d(0, 30, -60)));
  add(new TargetRestriction("LAnkle", "target", false));
  auto ik = make();
  auto& user = ik->getUser();
  const std::size_t n = ik->getDOFs().size();
  ASSERT_GE(n, 9u);

  Vector x = ik->currentPoint();
  // Moves each variable by a different amount of at most 0.05, with mixed signs (about 0.042 for j
  // = 0, -0.038 for j = 3), so the check is not made at the initial posture, where a wrong entry
  // might happen to vanish.
  for (std::size_t j = 0; j < n; ++j) x(j) += 0.05 * std::sin(1.0 + j);
  const auto J = user.computeResiduumDerivative(x);
  // A compromise: a smaller step would raise the rounding part of the quotient. An error of 1e-14
  // in a residual becomes 5e-9 after the division by 2h, still well below the bound of 1e-6.
  const double h = 1e-6;
  double worst = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    Vector plus = x, minus = x;
    plus(j) += h;
    minus(j) -= h;
    // The type must be Vector and not auto: ublas would otherwise keep an unevaluated expression
    // that refers to the two temporary residuals after they are gone.
    const Vector diff = (user.computeResiduum(plus) - user.computeResiduum(minus)) / (2 * h);
    ASSERT_EQ(diff.size(), J.size1());
    for (std::size_t i = 0; i < diff.size(); ++i) {
      // Absolute for small entries and relative for large ones: an entry of 0 may be off by 1e-6,
      // an entry of 50 by 5.1e-5.
      worst = std::max(worst, std::fabs(diff(i) - J(i, j)) / (1.0 + std::fabs(J(i, j))));
    }
  }
  EXPECT_LT(worst, 1e-6);
  // Three of the rows belong to the fixed point; the direction and the target share the other
  // four.
  EXPECT_EQ(J.size1(), 7u);
}

TEST_F(InverseKinematicsTest, ReachesAFixedPointAndADirection) {
  // Taken from the present position, about 11.2 away (the root of 64 + 36 + 25), so the target
  // does not depend on the manikin's absolute dimensions.
  const Point3d target = world("Head") + Vector3d(8, -6, -5);
  auto* fixed = add(new FixedPointRestriction("Head", target));
  fixed->setTolerance(1e-3);
  // With the translation held, the head has to be brought to the target by the joint angles;
  // otherwise shifting the whole body would be enough.
  add(new StiffDOFRestriction("Translation-x", 1.0));
  add(new StiffDOFRestriction("Translation-y", 0.0));
  add(new StiffDOFRestriction("Translation-z", 0.0));
  auto ik = make();
  EXPECT_EQ(ik->computeCompletePosture(), IK::Fulfilled);
  // The tolerance holds for each coordinate. Three coordinates that are each 1e-3 off give a
  // distance of 1e-3 times the root of 3, about 1.73e-3.
  EXPECT_LT((world("Head") - target).length(), 1e-3 * std::sqrt(3.0));
  for (const DegreeOfFreedom& d : ik->getDOFs()) {
    // rfind with position 0 looks only at the start of the name, so npos means that the name does
    // not begin with "Translation".
    EXPECT_EQ(d.getName().rfind("Translation", 0), std::string::npos) << d.getName();
  }

  // Again with nothing changed: fulfilled at once, nothing moves.
  const std::vector<double> before = postureValues();
  EXPECT_EQ(ik->computeCompletePosture(), IK::Fulfilled);
  // Compared exactly, so even a tiny step in the second call would show.
  EXPECT_EQ(postureValues(), before);
}

TEST_F(InverseKinematicsTest, EdgeCasesOfTheSetUp) {
  // A held degree of freedom alone: relevant, but it keeps its own degree
  // of freedom out of the variables.
  auto* stiff = add(new StiffDOFRestriction("LWS-x", 0.1));
  // 130002 means that there are restrictions to work with but no variable is left to move; 130001,
  // further down, means that no usable restriction is left at all.
  EXPECT_EQ(IKError([&] { make(); }), 130002);
  try {
    make();
  } catch (const InverseKinematicsException& e) {
    // The text comes from the class's message file.
    EXPECT_EQ(std::string(e.what()), "\"The restrictions of the task move no degree of freedom.\"");
    EXPECT_EQ(e.getFile(), "InverseKinematics");
  }
  // Taken out of the set before it is deleted, so that the set is not left with a dangling
  // pointer.
  task_->removeRestriction(stiff);
  delete stiff;

  // A target on a line is not used; with nothing else the task is empty.
  GeometryArchive::getInstance().addGeometryObject(
      new Line("line", Vector3d(1, 0, 0), Point3d(0, 0, 100)));
  add(new TargetRestriction("Head", "line", false));
  EXPECT_EQ(IKError([&] { make(); }), 130001);
  // An inactive fixed point neither.
  auto* inactive = add(new FixedPointRestriction("Head", Point3d()));
  // The inactive point and the line target both stay in the set for the rest of the test, so the
  // variables found below come from the active fixed point alone.
  inactive->setActive(false);
  EXPECT_EQ(IKError([&] { make(); }), 130001);

  // A degree of freedom whose limits coincide never becomes a variable.
  dof("LWS-y").setLimits(0.2, 0.2);
  add(new FixedPointRestriction("Head", world("Head") + Vector3d(1, 0, 0)));
  auto ik = make();
  std::vector<std::string> names;
  for (const DegreeOfFreedom& d : ik->getDOFs()) names.push_back(d.getName());
  // The order counts as well as the names: GHZ-z is third, which is why x(2) addresses it below.
  EXPECT_EQ(names, (std::vector<std::string>{"GHZ-x", "GHZ-y", "GHZ-z", "LWS-x", "LWS-z",
                                             "Translation-x", "Translation-y", "Translation-z"}));

  // Periodic variables wrap once: GHZ-z at 1.2 is applied as −0.8.
  Vector x = ik->currentPoint();
  x(2) = 1.2;
  ik->getUser().setPosture(x);
  // The limits are -4 and 4. The wrapped value -0.8 lies (-0.8 + 1) / 2 = 0.1 of the way between
  // them, which gives -3.2.
  EXPECT_NEAR(dof("GHZ-z").getCurrentValue(), -4.0 + 8.0 * 0.1, 1e-12);
  x(2) = -1.3;
  ik->getUser().setPosture(x);
  // The same from the other side: -1.3 plus the period of 2 is 0.7, or 0.85 of the way, which
  // gives 2.8.
  EXPECT_NEAR(dof("GHZ-z").getCurrentValue(), -4.0 + 8.0 * (0.7 + 1.0) / 2.0, 1e-12);

  // Keys: interactive or "NonIA" directly after the class; without model 2
  // both of its counts are 0.
  const auto& p = ik->getNumericalParameters();
  EXPECT_EQ(p.MaxIterationNumberModel1,
            NumericalParamFile::getIntParam("ik:InverseKinematics.MaxIterationNumberModel1"));
  EXPECT_EQ(p.MaxIterationNumberModel2Switch,
            NumericalParamFile::getIntParam("ik:InverseKinematics.MaxIterationNumberModel2Switch"));
  auto batch = make(nullptr, true, false);
  EXPECT_EQ(batch->getNumericalParameters().MaxIterationNumberModel1,
            NumericalParamFile::getIntParam("ik:InverseKinematics.NonIAMaxIterationNumberModel1"));
  // Makes sure that the two keys give different values; if they were equal, the checks above could
  // not tell which one was read.
  EXPECT_NE(batch->getNumericalParameters().MaxIterationNumberModel1, p.MaxIterationNumberModel1);
  auto one_model = make(nullptr, false, true);
  EXPECT_EQ(one_model->getNumericalParameters().MaxIterationNumberModel2Switch, 0);
  EXPECT_EQ(one_model->getNumericalParameters().MaxIterationNumberModel2maxIterat, 0);
  // The zeros without model 2 mean something only if the parameter file itself gives a positive
  // count.
  EXPECT_GT(p.MaxIterationNumberModel2Switch, 0);
}

// A run of the solver with the shipped settings ends where it ends however
// long its evaluations take: on a slow machine (valgrind, sanitizers, a
// loaded core) a reach or a drag gives the posture of a fast one.
double ProcessCpuMs() {
  timespec ts{};
  // Counts CPU time of this process and not elapsed time, so other load on the machine does not
  // use up the delay.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  // Seconds and nanoseconds to milliseconds: 2 s and 500000 ns give 2000.5.
  return 1e3 * static_cast<double>(ts.tv_sec) + 1e-6 * static_cast<double>(ts.tv_nsec);
}

// r(x) = (e^x₀, e^x₁ − 1): never zero, so that the run goes on to its own
// limits; each residual evaluation first spends `burnMs` of CPU time.
class SlowUser : public IK::Method::CGQNMUser {
 public:
  explicit SlowUser(double burnMs) : burnMs_(burnMs) {}
  Vector computeResiduum(const Vector& x) override {
    // Counts residual evaluations only; calls for the derivative or the objective are not
    // included.
    ++evaluations;
    const double until = ProcessCpuMs() + burnMs_;
    // Has to be a busy loop: a sleeping process gains no CPU time, so the clock it waits for would
    // hardly advance. With a delay of 0 the loop ends at once. The delay has no influence on the
    // figures returned.
    while (ProcessCpuMs() < until) {
    }
    Vector r(2);
    r(0) = std::exp(x(0));
    r(1) = std::exp(x(1)) - 1.0 + 0.5 * x(0) * x(0);
    return r;
  }
  IK::Method::Matrix computeResiduumDerivative(const Vector& x) override {
    IK::Method::Matrix J(2, 2);
    J(0, 0) = std::exp(x(0));
    J(0, 1) = 0.0;
    // The derivative of the term 0.5·x₀² in the second residual, which couples the two variables.
    J(1, 0) = x(0);
    J(1, 1) = std::exp(x(1));
    return J;
  }
  double computeObjectiveFunc(const Vector& r) override {
    // Half the squared length of r, so that its gradient is Jᵀr, as computeObjectiveDerivative
    // returns it. For r = (2, 1) the value is 2.5.
    return 0.5 * boost::numeric::ublas::inner_prod(r, r);
  }
  Vector computeObjectiveDerivative(const Vector& r, const IK::Method::Matrix& J) override {
    return boost::numeric::ublas::prod(boost::numeric::ublas::trans(J), r);
  }
  // Never asks for a stop, so the run ends by the solver's own criteria.
  bool stopCriteriaFullfilled() override { return false; }
  long evaluations = 0;

 private:
  double burnMs_;
};

TEST_F(InverseKinematicsTest, TheShippedSettingsGiveTheSameRunOnASlowMachine) {
  // Needed only so that make() below does not throw for an empty task; the runs themselves use
  // SlowUser's function.
  add(new FixedPointRestriction("Head", world("Head") + Vector3d(1, 0, 0)));
  for (const bool interactive : {true, false}) {
    SCOPED_TRACE(interactive ? "interactive" : "batch");
    const IK::Method::NumericalParameters p =
        make(nullptr, true, interactive)->getNumericalParameters();
    const IK::Method::Bounds box(2, {-50.0, 50.0});
    IK::Method fast(p, box);
    SlowUser quick(0.0);
    Vector x_fast(2);
    x_fast(0) = 20.0;
    x_fast(1) = 10.0;
    // Copied before the first run, because startOptimization leaves its end point in the vector it
    // is given.
    Vector x_slow = x_fast;
    const auto fast_result = fast.startOptimization(x_fast, &quick);
    // A run of a few evaluations would say little about a limit, and the count is the divisor for
    // the delay below.
    ASSERT_GT(quick.evaluations, 20);
    // A quarter longer in all than the CPU time a run of these settings was
    // once allowed (200 ms interactive, 1 s in batch): a solver that watched
    // a clock would stop this run early, one that counts evaluations does not.
    const double allowed_ms = interactive ? 200.0 : 1000.0;
    IK::Method slow(p, box);
    // Spreads the extra time evenly over the run: with 50 evaluations in interactive mode each
    // would take 1.25 · 200 / 50 = 5 ms, 250 ms together.
    SlowUser lagging(1.25 * allowed_ms / static_cast<double>(quick.evaluations));
    EXPECT_EQ(slow.startOptimization(x_slow, &lagging), fast_result);
    EXPECT_EQ(lagging.evaluations, quick.evaluations);
    // Exact equality is intended: the same sequence of evaluations gives the same bits, whatever
    // the time between them.
    EXPECT_EQ(x_slow(0), x_fast(0));
    EXPECT_EQ(x_slow(1), x_fast(1));
  }
}

TEST_F(InverseKinematicsTest, ARunStoppedByItsEvaluationBudgetIsNotFulfilled) {
  korvel_test::FixtureInstallation fixture({"NUMERICAL_PARAMS"});
  const std::string shipped =
      korvel_test::TempDir::read(fixture.privateDir("NUMERICAL_PARAMS") + "/ik.par");
  std::string par = shipped;
  // Matches the interactive key only, since the batch key has "NonIA" between the class and the
  // parameter name. make() is interactive by default and so reads this one.
  const std::string key = "InverseKinematics.MaxEvaluations = ";
  const std::size_t at = par.find(key);
  ASSERT_NE(at, std::string::npos);
  // Replaces everything from the key to the end of its line and leaves the newline in place.
  par.replace(at, par.find('\n', at) - at, key + "1");
  fixture.write("NUMERICAL_PARAMS", "ik.par", par);
  // Must come after the write and before make(), or the solver could be built with values parsed
  // earlier.
  NumericalParamFile::resetCache();
  // Reachable (the shipped budget fulfils the task), but not within this one.
  const Point3d target = world("Head") + Vector3d(25, -20, -15);
  auto* fixed = add(new FixedPointRestriction("Head", target));
  fixed->setTolerance(1e-3);
  add(new StiffDOFRestriction("Translation-x", 1.0));
  add(new StiffDOFRestriction("Translation-y", 0.0));
  add(new StiffDOFRestriction("Translation-z", 0.0));
  auto ik = make();
  EXPECT_EQ(ik->computeCompletePosture(), IK::IterationLimitReached);
  EXPECT_GT((world("Head") - target).length(), 1e-3 * std::sqrt(3.0));
  fixture.write("NUMERICAL_PARAMS", "ik.par", shipped);
  NumericalParamFile::resetCache();
  // A new object is needed because the old one was built with the budget of 1. It starts from the
  // posture at which the stopped run left the manikin.
  EXPECT_EQ(make()->computeCompletePosture(), IK::Fulfilled);
  EXPECT_LT((world("Head") - target).length(), 1e-3 * std::sqrt(3.0));
}

// A folder of parameters whose ik.par still gives the former time limit
// instead of the evaluation budget runs with the budget shipped in its
// place; one that gives neither is an error naming the missing key.
TEST_F(InverseKinematicsTest, AnIkParWithTheFormerTimeLimitGetsTheShippedBudget) {
  korvel_test::FixtureInstallation fixture({"NUMERICAL_PARAMS"});
  const std::string shipped =
      korvel_test::TempDir::read(fixture.privateDir("NUMERICAL_PARAMS") + "/ik.par");
  add(new FixedPointRestriction("Head", world("Head") + Vector3d(1, 0, 0)));
  struct Case {
    bool interactive;
    const char* prefix;
  };
  for (const Case k : {Case{true, "InverseKinematics."}, Case{false, "InverseKinematics.NonIA"}}) {
    SCOPED_TRACE(k.prefix);
    const std::string key = std::string(k.prefix) + "MaxEvaluations = ";
    // The leading newline ties the match to the start of a line, so at is the newline and the key
    // begins at at + 1.
    const std::size_t at = shipped.find("\n" + key);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = shipped.find('\n', at + 1);
    // Cuts out what follows the key up to the line end: a line ending in "= 500" gives 500. The
    // expected budget thus follows the shipped file and is not written down here.
    const int budget = std::stoi(shipped.substr(at + 1 + key.size(), end - at - 1 - key.size()));
    std::string old = shipped;
    old.replace(at + 1, end - at - 1, std::string(k.prefix) + "MaxIterationTime = 200");
    fixture.write("NUMERICAL_PARAMS", "ik.par", old);
    NumericalParamFile::resetCache();
    EXPECT_EQ(make(nullptr, true, k.interactive)->getNumericalParameters().MaxEvaluations, budget);
    // The count reaches from at + 1 through the newline, so the whole line goes and no empty line
    // is left.
    old.erase(at + 1, old.find('\n', at + 1) - at);
    fixture.write("NUMERICAL_PARAMS", "ik.par", old);
    NumericalParamFile::resetCache();
    try {
      make(nullptr, true, k.interactive);
      ADD_FAILURE() << "no budget and no time limit were accepted";
    } catch (const NSModelFoundation::ModelBaseException& e) {
      EXPECT_EQ(e.getErrorNum(), 40);
      // The last three characters of key are " = ", which are not part of the name reported.
      EXPECT_EQ(e.getAddInfo(), "ik:" + key.substr(0, key.size() - 3));
    }
  }
  fixture.write("NUMERICAL_PARAMS", "ik.par", shipped);
  NumericalParamFile::resetCache();
}

// A probability-based model that knows the trunk's and pelvis' angles.
std::unique_ptr<ProbabilityBasedPostureModel> AutoModel() {
  std::string text =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<MProbabilityBasedPostureModel><BPostureModel Name=\"auto\"/>";
  // The translations are absent on purpose: they stand for degrees of freedom the model knows
  // nothing about.
  const std::vector<std::pair<std::string, double>> optimal = {{"GHZ-x", 5.0},  {"GHZ-y", -10.0},
                                                               {"GHZ-z", 0.0},  {"LWS-x", -5.0},
                                                               {"LWS-y", 20.0}, {"LWS-z", 10.0}};
  for (const auto& o : optimal) {
    // Each angle gets a cost of 0 at the relative value 0 and of 1 at both ends, -1 and 1.
    text += "<MDOFInfo Name=\"" + o.first + "\" OptAngle=\"" + std::to_string(o.second) +
            "\"><MItem RelDofVal=\"-1\" FuncVal=\"1\"/><MItem RelDofVal=\"0\" FuncVal=\"0\"/>"
            "<MItem RelDofVal=\"1\" FuncVal=\"1\"/></MDOFInfo>";
  }
  text += "</MProbabilityBasedPostureModel></KORVELModelNode>";
  NSModelFoundation::ModelFile file(text, NSModelFoundation::ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
  auto* model = dynamic_cast<ProbabilityBasedPostureModel*>(created.get());
  // Ownership passes on only if the cast succeeded. Otherwise created still deletes the object and
  // the caller gets null, which the tests catch with ASSERT_TRUE.
  if (model) created.release();
  return std::unique_ptr<ProbabilityBasedPostureModel>(model);
}

TEST_F(InverseKinematicsTest, ReferenceFromTheModelAndTheKeys) {
  korvel_test::FixtureInstallation fixture({"NUMERICAL_PARAMS"});
  const std::string par =
      korvel_test::TempDir::read(fixture.privateDir("NUMERICAL_PARAMS") + "/ik.par");
  fixture.write("NUMERICAL_PARAMS", "ik.par",
                par +
                    "InverseKinematics.Dispersion-LWS-x = 4.0\n"
                    "InverseKinematics.Weight-LWS-z = 0.25\n"
                    "InverseKinematics.Dispersion-Translation-x = 8.0\n");
  NumericalParamFile::resetCache();
  const auto model = AutoModel();
  ASSERT_TRUE(model);
  add(new FixedPointRestriction("Head", world("Head") + Vector3d(1, 2, 3)));
  // The same figure 4.0 as in the LWS-x key, but given through the map: here it is used as it
  // stands, while the key yields 1 / 4 = 0.25.
  IK::DOFValues dispersions{{dof("LWS-y"), 4.0}};
  IK::DOFValues weights{{dof("GHZ-y"), 0.5}};
  auto ik = make(model.get(), true, true, weights, dispersions);
  const auto* ref = ik->getReferenceInformations();
  ASSERT_NE(ref, nullptr);
  // Runs along with the loop over getDOFs(), whose order is also that of the reference vectors.
  std::size_t j = 0;
  const double D = NumericalParamFile::getDoubleParam("ik:InverseKinematics.Dispersion-Default");
  const double W = NumericalParamFile::getDoubleParam("ik:InverseKinematics.Weight-Default");
  for (const DegreeOfFreedom& d : ik->getDOFs()) {
    const std::string& name = d.getName();
    double lo, hi;
    d.getLimits(lo, hi);
    const bool known = name.rfind("Translation", 0) != 0;
    if (known) {
      const double v = model->getOptimalAngle(name);
      // The optimal angle mapped from its limits to -1 to 1: GHZ-z with limits -4 and 4 and an
      // angle of 0 gives 2 · 4 / 8 - 1 = 0.
      EXPECT_NEAR(ref->referencePosture(j), 2 * (v - lo) / (hi - lo) - 1, 1e-15) << name;
    } else {
      EXPECT_EQ(ref->referencePosture(j), 0.0) << name;
    }
    // A map value is the inverse dispersion itself, a key its reciprocal.
    const double inverse = name == "LWS-y"           ? 4.0
                           : name == "LWS-x"         ? 0.25
                           : name == "Translation-x" ? 0.125
                                                     : 1.0 / D;
    EXPECT_DOUBLE_EQ(ref->inverseDispersions(j), inverse) << name;
    // Without an optimal angle there is nothing to be drawn to, so the weight is 0, even for
    // Translation-x, whose dispersion still comes from its key.
    const double weight = !known ? 0.0 : name == "GHZ-y" ? 0.5 : name == "LWS-z" ? 0.25 : W;
    EXPECT_DOUBLE_EQ(ref->weights(j), weight) << name;
    ++j;
  }
  NumericalParamFile::resetCache();
}

TEST_F(InverseKinematicsTest, ChangedDirectionIsSolvedWithFreshDerivativesAndResiduals) {
  auto* direction =
      add(new DirectionRestriction("Trunk", DirectionRestriction::ZAxis, Vector3d(0, 0.3, 1), 0));
  direction->setTolerance(1e-6);
  auto ik = make();
  ASSERT_EQ(ik->computeCompletePosture(), IK::Fulfilled);
  // The derivatives and the residual are kept for the current point, as
  // they are after a run that ended without a step.
  ik->getUser().computeResiduumDerivative(ik->currentPoint());
  ik->getUser().computeResiduum(ik->currentPoint());

  // Changes the residual while the variables stay the same. Values kept for the point alone would
  // now be out of date, and the next run must not use them.
  direction->updateDirection(Vector3d(0.4, -0.2, 1));
  const std::vector<double> start = postureValues();
  const IK::Result reused = ik->computeCompletePosture();
  const std::vector<double> after_reuse = postureValues();

  // A new object from the same start gives the same posture.
  const auto dofs = NSModelFoundation::manikin_testing::PostureDOFs(*manikin_);
  // Puts the manikin back to where the reused object started; otherwise the new one would begin at
  // the solution.
  for (std::size_t i = 0; i < dofs.size(); ++i) dofs[i].setCurrentValue(start[i]);
  auto fresh = make();
  EXPECT_EQ(fresh->computeCompletePosture(), reused);
  EXPECT_EQ(postureValues(), after_reuse);
  // Rules out that the two agree merely because both failed in the same way.
  EXPECT_EQ(reused, IK::Fulfilled);
}

// A fixed point whose derivative map can leave out one degree of freedom.
class ForgetfulFixedPoint : public FixedPointRestriction {
 public:
  using FixedPointRestriction::FixedPointRestriction;
  DerivativeMap getDerivatives(const DOFSet& dofs) const override {
    DerivativeMap map = FixedPointRestriction::getDerivatives(dofs);
    // While left_out is empty the map stays complete, so one object can serve for both the full
    // and the reduced matrix.
    if (left_out) map.erase(*left_out);
    return map;
  }
  std::optional<DegreeOfFreedom> left_out;
};

TEST_F(InverseKinematicsTest, EntriesLeftOutOfADerivativeMapAreZero) {
  auto* fixed = add(new ForgetfulFixedPoint("Head", Point3d(10, 0, 60)));
  auto ik = make();
  auto& user = ik->getUser();
  const Vector x = ik->currentPoint();
  const auto names = ik->getDOFs();
  // The position in the ordered set is the column in the matrix. If the name were missing, the
  // distance would equal the size and the next check would fail.
  const std::size_t ghz_x = std::distance(names.begin(), names.find(dof("GHZ-x")));
  ASSERT_LT(ghz_x, names.size());
  const auto full = user.computeResiduumDerivative(x);
  // The column must hold something first, or the zeros expected at the end would prove nothing.
  ASSERT_GT(std::fabs(full(0, ghz_x)) + std::fabs(full(1, ghz_x)) + std::fabs(full(2, ghz_x)), 0.1);
  fixed->left_out = dof("GHZ-x");
  Vector y = x;
  // A slightly different point, since the derivatives are kept for the current one and asking
  // again at x could return the full matrix.
  y(0) += 0.01;
  const auto partial = user.computeResiduumDerivative(y);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(partial(i, ghz_x), 0.0) << i;
}

#ifdef KORVEL_HAVE_NLOPT
// The weighted distance Σ d²·w·(x − x_ref)² of the variables, for NLopt.
struct Peer {
  IK* ik;
  const IK::Method::ReferenceInformations* ref;
  FixedPointRestriction* fixed;
};
// With d = 0.5, w = 2 and a distance of 0.2, c is 0.5, the term 0.02 and its derivative 0.2. NLopt
// passes a null grad when it needs the value alone.
double PeerObjective(unsigned n, const double* x, double* grad, void* data) {
  const auto* peer = static_cast<Peer*>(data);
  double f = 0.0;
  for (unsigned j = 0; j < n; ++j) {
    const double c =
        peer->ref->inverseDispersions(j) * peer->ref->inverseDispersions(j) * peer->ref->weights(j);
    const double e = x[j] - peer->ref->referencePosture(j);
    f += c * e * e;
    if (grad) grad[j] = 2.0 * c * e;
  }
  return f;
}
void PeerConstraint(unsigned m, double* result, unsigned n, const double* x, double* grad,
                    void* data) {
  auto* peer = static_cast<Peer*>(data);
  Vector v(n);
  std::copy(x, x + n, v.begin());
  const Vector r = peer->ik->getUser().computeResiduum(v);
  for (unsigned i = 0; i < m; ++i) result[i] = r(i);
  if (grad) {
    const auto J = peer->ik->getUser().computeResiduumDerivative(v);
    // NLopt expects the gradients row by row, with the n derivatives of constraint i starting at i
    // · n.
    for (unsigned i = 0; i < m; ++i)
      for (unsigned j = 0; j < n; ++j) grad[i * n + j] = J(i, j);
  }
}
#endif

TEST_F(InverseKinematicsTest, RedundantChainEndsNearestToTheReference) {
#ifndef KORVEL_HAVE_NLOPT
  GTEST_SKIP() << "NLopt is not installed";
#else
  const auto model = AutoModel();
  ASSERT_TRUE(model);
  // Head on a point with the translation held: six angles, three values.
  const Point3d target = world("Head") + Vector3d(6, 4, -3);
  auto* fixed = add(new FixedPointRestriction("Head", target));
  fixed->setTolerance(1e-9);
  for (const char* t : {"Translation-x", "Translation-y", "Translation-z"}) {
    // Held at the present values, so the target stays within reach of the six angles, and three of
    // their freedoms are left for the reference to decide.
    add(new StiffDOFRestriction(t, dof(t).getCurrentValue()));
  }
  auto ik = make(model.get(), false, true);
  ik->computeCompletePosture();
  EXPECT_LT((world("Head") - target).length(), 1e-6);
  // Copied before the peer starts, as its constraint evaluates residuals through the same ik.
  const Vector solved = ik->currentPoint();

  // The peer: min Σ d²·w·(x − x_ref)² with the fixed point as equality.
  Peer peer{ik.get(), ik->getReferenceInformations(), fixed};
  const unsigned n = static_cast<unsigned>(solved.size());
  nlopt_opt opt = nlopt_create(NLOPT_LD_SLSQP, n);
  std::vector<double> lower(n, -1.0), upper(n, 1.0);
  for (unsigned j = 0; j < n; ++j) {
    const std::string& name = std::next(ik->getDOFs().begin(), j)->getName();
    // Relative values beyond ±1 wrap round for a periodic variable, so the wider bounds let the
    // peer cross that seam and do not stop it there.
    if (name == "GHZ-x" || name == "GHZ-z") lower[j] = -1.5, upper[j] = 1.5;
  }
  nlopt_set_lower_bounds(opt, lower.data());
  nlopt_set_upper_bounds(opt, upper.data());
  nlopt_set_min_objective(opt, PeerObjective, &peer);
  const std::vector<double> tol(3, 1e-10);
  nlopt_add_equality_mconstraint(opt, 3, PeerConstraint, &peer, tol.data());
  nlopt_set_xtol_rel(opt, 1e-12);
  nlopt_set_maxeval(opt, 2000);
  std::vector<double> x(solved.begin(), solved.end());
  for (double& v : x) v *= 0.9;  // another start near the same branch
  double f = 0.0;
  const nlopt_result status = nlopt_optimize(opt, x.data(), &f);
  nlopt_destroy(opt);
  // NLopt's positive codes include reaching the evaluation limit, so the closeness of the result
  // is judged by the comparisons that follow.
  ASSERT_GT(status, 0);
  double own = 0.0;
  for (unsigned j = 0; j < n; ++j) {
    EXPECT_NEAR(solved(j), x[j], 1e-4) << j;
    own = PeerObjective(n, &solved(0), nullptr, &peer);
  }
  // Comparing the objective as well shows that the two points are equally near to the reference.
  // The bound is absolute for a small f and relative for a large one.
  EXPECT_NEAR(own, f, 1e-6 * (1 + f));
#endif
}

}  // namespace KORVEL_UNITY_ID
