// A line's lean in space as an entry of the probability-based posture model:
// its cost on a posed standard body against the angle measured here from the
// body points' world coordinates, the exact gradient of both gradient paths,
// and the file form's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_models/tests/posture_model_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/finite_diff.h"
#include "testsupport/model_error.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace NSModelFoundation;
using NSCommonCode::PostureModel;
using NSCommonCode::PostureModelException;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSKorvel::KorvelManikin;
using posture_model_testing::Number;

constexpr double kEps = 1e-6;  // bw:ProbabilityBasedPostureModel.Epsilon of runtime/
const double kPi = std::acos(-1.0);

// An asymmetric function: the right side (r > 0) dearer than the left.
const std::vector<std::pair<double, double>> kFunction = {
    {-1, 1}, {-0.5, 0.3}, {0, 0}, {0.1, 0.4}, {0.4, 0.8}, {1, 1}};

struct Lean {
  std::string name, from, to, view;
  double lower, opt, upper;
  std::vector<std::pair<double, double>> points = kFunction;
};

std::string LeanText(const Lean& lean) {
  std::string text = "<MLineLean Name=\"" + lean.name + "\" From=\"" + lean.from + "\" To=\"" +
                     lean.to + "\" View=\"" + lean.view + "\" Lower=\"" + Number(lean.lower) +
                     "\" OptAngle=\"" + Number(lean.opt) + "\" Upper=\"" + Number(lean.upper) +
                     "\">";
  for (const auto& p : lean.points)
    text += "<MItem RelDofVal=\"" + Number(p.first) + "\" FuncVal=\"" + Number(p.second) + "\"/>";
  return text + "</MLineLean>";
}

// A model file of class `kind` holding `members` and a knee's function.
std::string ModelText(const std::string& kind, const std::string& members) {
  return "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/><M" +
         kind + "><BPostureModel Name=\"m\"/><MDOFInfo Name=\"GKNR-y\" OptAngle=\"0\">"
                "<MItem RelDofVal=\"-1\" FuncVal=\"1\"/><MItem RelDofVal=\"0\" FuncVal=\"0\"/>"
                "<MItem RelDofVal=\"1\" FuncVal=\"1\"/></MDOFInfo>" +
         members + "</M" + kind + "></KORVELModelNode>";
}

const std::string kWithLeans = "ProbabilityBasedPostureModelWithLeans";

class PostureModelLineLean : public ::testing::Test {
 protected:
  PostureModelLineLean() : manikin_("M", "Woman") {}

  std::unique_ptr<ProbabilityBasedPostureModel> read(const std::string& text) {
    const std::string path = dir_.write("m.pm", text);
    std::unique_ptr<Storable> object(ModelFile(path).create(nullptr));
    auto* model = dynamic_cast<ProbabilityBasedPostureModel*>(object.get());
    if (model) object.release();
    return std::unique_ptr<ProbabilityBasedPostureModel>(model);
  }
  // The PostureModelException (code, information) of reading `text` by the
  // reader of a file of class `kind`; code -1 when it reads.
  std::pair<long, std::string> readError(const std::string& kind, const std::string& text) {
    ModelFile file(dir_.write("m.pm", text));
    try {
      const IModelNode top = file.getTopNode();
      std::unique_ptr<Storable> model(kind == kWithLeans
                                          ? ProbabilityBasedPostureModel::createWithLeans(top, "")
                                          : ProbabilityBasedPostureModel::create(top, ""));
    } catch (const PostureModelException& e) {
      return {e.getErrorNum() - 40000, e.getAddInfo()};
    }
    return {-1, ""};
  }
  void set(const std::string& name, double degrees) {
    manikin_.findRef<DegreeOfFreedom>(name).setCurrentValue(degrees * kPi / 180.0);
  }
  // A trunk bent forward and turned, with a little side bend and a tilted
  // pelvis, every angle inside its limits: its upper thoracic line leans sideways in the front view
  // although no joint bends far sideways.
  void poseBentAndTurned() {
    set("GHZ-z", 25.0);
    set("GHZ-y", -3.0);
    set("GLK-z", 15.0);
    set("GLL-z", 10.0);
    set("GBL-z", 12.0);
    set("GBB-z", 20.0);
    set("GBB-x", 30.0);
    set("GBL-x", 5.0);
    set("GBB-y", -2.0);
    set("GHUR-z", 20.0);
    set("GKNR-y", 10.0);
  }
  // The lean (radians) of FROM>TO in the view, measured from the points.
  double measured(const Lean& lean) const {
    const Point3d a = manikin_.findRef<BodyPoint>(lean.from).getWorldCoordinates();
    const Point3d b = manikin_.findRef<BodyPoint>(lean.to).getWorldCoordinates();
    const double across = lean.view == "front" ? -(b.y() - a.y()) : b.x() - a.x();
    return std::atan2(across, b.z() - a.z());
  }
  // The squared cost of the lean at the angle measured from the points.
  double expectedCost(const Lean& lean) const {
    const double phi = measured(lean) * 180.0 / kPi;
    double r = phi < lean.opt ? (phi - lean.opt) / (lean.opt - lean.lower)
                              : (phi - lean.opt) / (lean.upper - lean.opt);
    r = std::max(-1.0, std::min(1.0, r));
    ProbabilityBasedPostureModel::_dummy2 f;
    for (const auto& p : lean.points) f.points.push_back({p.first, p.second});
    f.coefficients = ProbabilityBasedPostureModel::computeCoefficients(f.points);
    double p = 0, dp = 0;
    ProbabilityBasedPostureModel::interpolate(f, r, &p, &dp);
    const double cost = -std::log(1.0 - (1.0 - kEps) * p);
    return cost * cost;
  }

  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir dir_;
  KorvelManikin manikin_;
};

// A lean costs its angle in its view, read on the function between its own
// limits, whatever joints make it; beyond a limit it costs the limit's.
TEST_F(PostureModelLineLean, ALeanCostsTheAngleOfItsLineInItsView) {
  const Lean cases[] = {
      {"upper thorax, front", "GBB", "GHB", "front", -180, 0, 180},
      {"whole thorax, front", "GBL", "GHB", "front", -180, 0, 180},
      {"upper thorax, side", "GBB", "GHB", "side", -180, 0, 180},
      {"optimum off the vertical", "GBB", "GHB", "front", -90, 4, 120},
      {"narrow limits: the side lean beyond them", "GBB", "GHB", "front", -2, 0, 2},
      {"narrow limits: forward beyond them", "GHUR", "GHB", "side", -20, 0, 10},
  };
  const double knee_before = [&] {
    auto knee_only = read(ModelText("ProbabilityBasedPostureModel", ""));
    poseBentAndTurned();
    return knee_only->evaluate(manikin_);
  }();
  ASSERT_GT(knee_before, 0.0);
  for (const Lean& lean : cases) {
    SCOPED_TRACE(lean.name);
    auto model = read(ModelText(kWithLeans, LeanText(lean)));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getLineLeans().size(), 1u);
    // In the anatomical zero posture, and bent and turned.
    for (auto it = manikin_.begin<DegreeOfFreedom>(); it != manikin_.end<DegreeOfFreedom>(); ++it)
      if (it->getType() == DegreeOfFreedom::kPosture) it->setCurrentValue(0.0);
    EXPECT_NEAR(model->evaluate(manikin_), expectedCost(lean), 1e-12);
    poseBentAndTurned();
    const double phi = measured(lean) * 180.0 / kPi;
    EXPECT_GT(std::fabs(phi - lean.opt), 1.0) << phi;  // the pose moves every line
    EXPECT_NEAR(model->evaluate(manikin_), knee_before + expectedCost(lean),
                1e-9 * (knee_before + expectedCost(lean)))
        << phi;
  }
  // The bent and turned trunk leans its upper thoracic line sideways.
  EXPECT_GT(std::fabs(measured(cases[0])) * 180.0 / kPi, 3.0);
}

// Both gradient paths are the derivatives of evaluate, for every degree of
// freedom that moves the line (pelvis, spine, legs), and the same to the bit.
TEST_F(PostureModelLineLean, BothGradientPathsMatchDifferences) {
  const std::string leans = LeanText({"front", "GBB", "GHB", "front", -180, 0, 180}) +
                            LeanText({"side", "GBL", "GHB", "side", -90, 5, 90});
  auto model = read(ModelText(kWithLeans, leans));
  ASSERT_NE(model, nullptr);
  poseBentAndTurned();
  std::vector<DegreeOfFreedom> dofs;
  for (const char* name :
       {"GHZ-x", "GHZ-y", "GHZ-z", "GLK-x", "GLK-y", "GLK-z", "GLL-y", "GBL-x", "GBL-y", "GBL-z",
        "GBB-x", "GBB-y", "GBB-z", "GHB-y", "GHUR-z", "GKNR-y", "GELR-y"})
    dofs.push_back(manikin_.findRef<DegreeOfFreedom>(name));
  std::sort(dofs.begin(), dofs.end());
  const DOFSet set(dofs.begin(), dofs.end());
  const PostureModel::Gradient map = model->evaluateGradient(manikin_, set);
  std::vector<double> dense(dofs.size(), 0.0);
  model->addDenseGradient(manikin_, dofs, set, dense.data());
  int moved = 0;
  for (std::size_t i = 0; i < dofs.size(); ++i) {
    const DegreeOfFreedom& d = dofs[i];
    const double start = d.getCurrentValue();
    auto f = [&](double v) {
      d.setCurrentValue(v);
      return std::vector<double>{model->evaluate(manikin_)};
    };
    const auto it = map.find(d);
    const double analytic = it == map.end() ? 0.0 : it->second;
    EXPECT_TRUE(korvel_test::MatchesCentralDifference({analytic}, f, start, d.getName(),
                                                      {1e-5, 1e-5, 1e-3, 1e-9}));
    EXPECT_EQ(dense[i], analytic) << d.getName();
    EXPECT_EQ(d.getCurrentValue(), start);
    if (std::fabs(analytic) > 1e-6) ++moved;
  }
  // The elbow moves neither line; the pelvis's turn and the spine's do.
  EXPECT_EQ(map.count(manikin_.findRef<DegreeOfFreedom>("GELR-y")), 0u);
  EXPECT_NE(map.at(manikin_.findRef<DegreeOfFreedom>("GBB-x")), 0.0);
  EXPECT_GE(moved, 10);
}

TEST_F(PostureModelLineLean, BadLeansAndUnknownKindsAreRefusedWithTheirNames) {
  const Lean good{"t", "GBB", "GHB", "front", -180, 0, 180};
  auto with = [&](auto change) {
    Lean lean = good;
    change(lean);
    return LeanText(lean);
  };
  struct Case {
    const char* what;
    std::string kind;
    std::string members;
    std::pair<long, std::string> error;
  };
  const Case cases[] = {
      // The reader of the plain class (that of a program without leans)
      // does not leave a lean out.
      {"a lean in a file of the plain class", "ProbabilityBasedPostureModel", LeanText(good),
       {8, "LineLean"}},
      {"an unknown kind", kWithLeans, "<MSegmentTwist Name=\"t\"/>", {8, "SegmentTwist"}},
      {"an unknown kind, plain class", "ProbabilityBasedPostureModel", "<MSegmentTwist/>",
       {8, "SegmentTwist"}},
      {"an unknown view", kWithLeans, with([](Lean& l) { l.view = "top"; }), {8, "t: view top"}},
      {"one point for both ends", kWithLeans, with([](Lean& l) { l.to = "GBB"; }), {8, "t"}},
      {"no point", kWithLeans, with([](Lean& l) { l.from = ""; }), {8, "t"}},
      {"lower limit past a half turn", kWithLeans, with([](Lean& l) { l.lower = -181; }),
       {8, "t"}},
      {"optimum at the upper limit", kWithLeans, with([](Lean& l) { l.opt = 180; }), {8, "t"}},
      {"limits swapped", kWithLeans, with([](Lean& l) { std::swap(l.lower, l.upper); }),
       {8, "t"}},
      {"one point of the function", kWithLeans, with([](Lean& l) { l.points = {{0, 0}}; }),
       {4, "t"}},
      {"descending points", kWithLeans,
       with([](Lean& l) { l.points = {{1, 1}, {0, 0}, {-1, 1}}; }), {4, "t"}},
      {"a valid lean", kWithLeans, LeanText(good), {-1, ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readError(c.kind, ModelText(c.kind, c.members)), c.error) << c.what;
    // Through the registry the file is refused as a whole (the model
    // file's 51), never read without the entry.
    if (c.error.first >= 0) {
      EXPECT_EQ(korvel_test::AnyErrorOf([&] { read(ModelText(c.kind, c.members)); }), 51)
          << c.what;
    }
  }
  // A lean without its end points' names is the model file's error 33.
  const std::string no_to = "<MLineLean Name=\"t\" From=\"GBB\" View=\"front\" Lower=\"-180\" "
                            "OptAngle=\"0\" Upper=\"180\"/>";
  ModelFile file(dir_.write("m.pm", ModelText(kWithLeans, no_to)));
  EXPECT_EQ(korvel_test::ErrorOf(
                [&] { delete ProbabilityBasedPostureModel::createWithLeans(file.getTopNode(), ""); }),
            33);

  // A point the manikin lacks: evaluating names the lean and the point.
  auto model = read(ModelText(kWithLeans, with([](Lean& l) { l.to = "GXX"; })));
  ASSERT_NE(model, nullptr);
  const std::vector<DegreeOfFreedom> dofs = {manikin_.findRef<DegreeOfFreedom>("GBB-y")};
  const DOFSet set(dofs.begin(), dofs.end());
  double out = 0;
  auto error = [](const std::function<void()>& f) -> std::pair<long, std::string> {
    try {
      f();
    } catch (const PostureModelException& e) {
      return {e.getErrorNum() - 40000, e.getAddInfo()};
    }
    return {-1, ""};
  };
  const std::pair<long, std::string> lacks{3, "t: point GXX"};
  EXPECT_EQ(error([&] { model->evaluate(manikin_); }), lacks);
  EXPECT_EQ(error([&] { model->evaluateGradient(manikin_, set); }), lacks);
  EXPECT_EQ(error([&] { model->addDenseGradient(manikin_, dofs, set, &out); }), lacks);
}

// A copy and an assignment keep the leans.
TEST_F(PostureModelLineLean, CopiesKeepTheLeans) {
  auto model = read(ModelText(kWithLeans, LeanText({"t", "GBB", "GHB", "front", -180, 0, 180})));
  ASSERT_NE(model, nullptr);
  poseBentAndTurned();
  const double cost = model->evaluate(manikin_);
  ProbabilityBasedPostureModel copy("copy", *model);
  EXPECT_EQ(copy.evaluate(manikin_), cost);
  ProbabilityBasedPostureModel assigned("assigned");
  assigned = *model;
  EXPECT_EQ(assigned.evaluate(manikin_), cost);
  EXPECT_EQ(assigned.getLineLeans().size(), 1u);
}

}  // namespace KORVEL_UNITY_ID
