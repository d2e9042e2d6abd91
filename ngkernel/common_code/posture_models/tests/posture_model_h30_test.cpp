// The H30 posture model: the blend in closed form, its limits, refused
// blends that change nothing, end models that are missing, of another kind
// or the model itself, and the gradient of the blend on a manikin.
#include "ngkernel/common_code/posture_models/posture_model_h30.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_models/tests/posture_model_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/finite_diff.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
using NSCommonCode::PostureModel;
using NSCommonCode::PostureModelException;
using NSCommonCode::PostureModelH30;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::ModelFile;
using posture_model_testing::DofText;
using posture_model_testing::Number;
using posture_model_testing::PostureModelInstallation;
using posture_model_testing::ProbabilityModelFile;
using Points = ProbabilityBasedPostureModel::Points;

// The code and additional information of the PostureModelException that f
// throws; code -1 when it throws none.
std::pair<long, std::string> PostureError(const std::function<void()>& f) {
  try {
    f();
  } catch (const PostureModelException& e) {
    // Error numbers carry an offset of 40000, so 40007 comes back as 7 and can be compared with
    // the small codes in the case tables.
    return {e.getErrorNum() - 40000, e.getAddInfo()};
  }
  // The code -1 lets a case table expect success too. Exceptions of other types are not caught
  // here and reach the test.
  return {-1, ""};
}

// The defaults describe a model that can be built: "a" at 250, "b" at 350, limits 127 to 405,
// start value 250. A test overrides just the fields it is about.
struct H30Text {
  std::string first = "a";
  double h1 = 250;
  std::string second = "b";
  double h2 = 350;
  double min = 127;
  double max = 405;
  double def = 250;
  std::vector<DofText> own;  // the H30 file's own functions
};

// The model-file text of an H30 model.
std::string H30File(const std::string& name, const H30Text& h) {
  // The base part is the top element of a probability-based model's file.
  std::string base = ProbabilityModelFile(name, h.own);
  const std::string open = "<MProbabilityBasedPostureModel>",
                    close = "</MProbabilityBasedPostureModel>";
  // Drops the text up to and including the opening tag; the next line cuts before the closing one.
  // The name and the functions remain and go into the H30 model's base-class node.
  base = base.substr(base.find(open) + open.size());
  base = base.substr(0, base.find(close));
  return "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
         "<MPostureModelH30 FirstPostureModel=\"" +
         h.first + "\" FirstH30Value=\"" + Number(h.h1) + "\" SecondPostureModel=\"" + h.second +
         "\" SecondH30Value=\"" + Number(h.h2) + "\" MinH30Value=\"" + Number(h.min) +
         "\" MaxH30Value=\"" + Number(h.max) + "\" DefH30Value=\"" + Number(h.def) +
         "\"><BProbabilityBasedPostureModel>" + base +
         "</BProbabilityBasedPostureModel></MPostureModelH30></KORVELModelNode>";
}

// End models at 250 and 350; "b" has a function that "a" lacks.
const std::vector<DofText> kFirst = {
    {"KneeL-y", 10, {{-1, 1}, {-0.5, 0.3}, {0, 0}, {0.6, 0.4}, {1, 1}}},
    {"HipL-y", -20, {{-1, 1}, {0, 0}, {1, 1}}},
};
// Points are blended by position, so functions of the same name have equal counts here: five for
// "KneeL-y", three for "HipL-y". Each function of kFirst also occurs in kSecond, as construction
// requires; swapping the two breaks that.
const std::vector<DofText> kSecond = {
    {"KneeL-y", 40, {{-1, 1}, {-0.3, 0.2}, {0, 0.05}, {0.4, 0.3}, {1, 1}}},
    {"HipL-y", 5, {{-1, 1}, {0.2, 0.1}, {1, 1}}},
    {"HipR-z", 0, {{-1, 1}, {0, 0}, {1, 1}}},
};
const double kPi = std::acos(-1.0);

// Exact comparison without a tolerance, for results that must agree bit for bit. The sizes are
// compared first because the loop indexes both vectors.
bool SamePoints(const Points& a, const Points& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].relDofVal != b[k].relDofVal || a[k].funcVal != b[k].funcVal) return false;
  }
  return true;
}

// A probability-based model of the registry.
ProbabilityBasedPostureModel& model(const std::string& name) {
  // Looks the name up on each call, so a model that a test has deleted is read again. The name
  // must be listed and of this kind: find() gives null for an unlisted name, and the reference
  // cast throws std::bad_cast for another class.
  return dynamic_cast<ProbabilityBasedPostureModel&>(*PostureModel::find(name));
}

// Tests do not see each other's models: installation_ empties the registry both when it is made
// and when it is destroyed.
class H30Test : public testing::Test {
 protected:
  H30Test() {
    // "c", "h", "p" and "q" are listed without a file; a test that needs one writes its file
    // before the name is first looked up.
    dir().write("PostureModels", "a b c h p q t");
    dir().write("a.pm", ProbabilityModelFile("a", kFirst));
    dir().write("b.pm", ProbabilityModelFile("b", kSecond));
    dir().write("t.pm",
                "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
                "PATCHLVL=\"0\"/><MTestPostureModel><BPostureModel Name=\"t\"/>"
                "</MTestPostureModel></KORVELModelNode>");
  }
  const TempDir& dir() const { return installation_.models(); }

  // An H30 model built directly from its file (not through the registry),
  // so that its own exceptions arrive unwrapped.
  std::unique_ptr<PostureModelH30> build(const H30Text& text) {
    // "built" is not in the list, so find() does not return this model and the caller owns it.
    // Each call overwrites the file.
    dir().write("built.pm", H30File("built", text));
    ModelFile file(dir().file("built.pm"));
    return std::make_unique<PostureModelH30>(file.getTopNode(), "");
  }
  // The registry keeps the model; callers do not delete it, but check for null in case the cast
  // fails. A loaded name is not read again, so a second call in one test would return the first
  // model, not one made from the new text.
  PostureModelH30* loadH(const H30Text& text) {
    dir().write("h.pm", H30File("h", text));
    return dynamic_cast<PostureModelH30*>(PostureModel::find("h"));
  }

  PostureModelInstallation installation_;
};

// Every point and optimum of `actual` is w1 * first + w2 * second.
void ExpectBlend(const PostureModelH30& actual, double w1, double w2, double tolerance) {
  // Takes the end models as the registry holds them now, so a reloaded or changed function enters
  // the expected values.
  const auto& first = model("a").getEntries();
  const auto& second = model("b").getEntries();
  // The first model's functions decide what is blended. Functions that come from the H30 file
  // alone, such as "GHZ-x", are not checked here.
  for (const auto& [name, one] : first) {
    SCOPED_TRACE(name);
    const auto& two = second.at(name);
    const auto& got = actual.getEntries().at(name);
    EXPECT_NEAR(got.optAngle, w1 * one.optAngle + w2 * two.optAngle, tolerance);
    // Must hold before the loop indexes the points. A failure returns from this helper, while the
    // calling test goes on.
    ASSERT_EQ(got.points.size(), one.points.size());
    for (std::size_t k = 0; k < one.points.size(); ++k) {
      EXPECT_NEAR(got.points[k].relDofVal,
                  w1 * one.points[k].relDofVal + w2 * two.points[k].relDofVal, tolerance);
      EXPECT_NEAR(got.points[k].funcVal, w1 * one.points[k].funcVal + w2 * two.points[k].funcVal,
                  tolerance);
    }
  }
}

// With end values 250 and 350 the weights are w1 = (350 - value) / 100 and w2 = (value - 250) /
// 100. The model starts at its default value and is then moved to both ends, the middle and a
// value outside them.
TEST_F(H30Test, EndsEqualTheEndModelsAndTheMiddleIsTheMean) {
  H30Text text;
  // "KneeL-y" has two points here but five in the end models, so a leftover of the file's own
  // function would fail the point count in ExpectBlend. "GHZ-x" is in neither end model.
  text.own = {{"KneeL-y", 77, {{-1, 0.5}, {1, 0.5}}}, {"GHZ-x", 3, {{-1, 1}, {0, 0}, {1, 1}}}};
  PostureModelH30* h = loadH(text);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->getClassNameForObject(), "PostureModelH30");
  EXPECT_EQ(h->getH30Value(), 250);
  double lo = 0, hi = 0;
  h->getLimits(lo, hi);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(127.0, 405.0));
  // The file's own "KneeL-y" is replaced, "GHZ-x" stays; "HipR-z" of the
  // second model only is not used.
  EXPECT_EQ(h->getEntries().size(), 3u);
  // The file gives degrees and the model returns radians: 3 degrees become about 0.0524.
  EXPECT_NEAR(h->getOptimalAngle("GHZ-x"), 3 * kPi / 180, 1e-15);
  EXPECT_EQ(h->getEntries().count("HipR-z"), 0u);

  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  DegreeOfFreedom knee = manikin->getInnerModel().findRef<DegreeOfFreedom>("KneeL-y");
  // The angle stays at 1.1 through the whole loop, so a result kept from an earlier value of the
  // model would show as a wrong probability.
  knee.setCurrentValue(1.1);
  struct Case {
    double h30, w1, w2;
    const char* same_as;  // the end model it equals exactly, if any
  };
  // Values outside the ends extrapolate: 127 gives w1 = 223 / 100 = 2.23 and w2 = -123 / 100 =
  // -1.23. The return to 250 shows that a blend starts from the end models and not from the blend
  // before it.
  for (const Case& c : {Case{250, 1, 0, "a"}, Case{350, 0, 1, "b"}, Case{300, 0.5, 0.5, nullptr},
                        Case{127, 2.23, -1.23, nullptr}, Case{250, 1, 0, "a"}}) {
    SCOPED_TRACE(c.h30);
    h->setH30Value(c.h30);
    EXPECT_EQ(h->getH30Value(), c.h30);
    ExpectBlend(*h, c.w1, c.w2, 1e-14);
    // At an end the weights are exactly 1 and 0, so the comparison is exact and not within a
    // tolerance.
    if (c.same_as) {
      // The same manikin as before: the new functions are evaluated.
      EXPECT_EQ(h->evalProbabilityFunction(*manikin, "KneeL-y"),
                model(c.same_as).evalProbabilityFunction(*manikin, "KneeL-y"));
      EXPECT_TRUE(SamePoints(h->getEntries().at("HipL-y").points,
                             model(c.same_as).getEntries().at("HipL-y").points));
    }
  }
}

// Every point, optimum and the value of the model.
struct Snapshot {
  // Copies the points and angles, so a later change of the model does not reach the snapshot.
  explicit Snapshot(const PostureModelH30& h) : value(h.getH30Value()) {
    for (const auto& [name, entry] : h.getEntries()) {
      functions.emplace_back(name, entry.points);
      optima.push_back(entry.optAngle);
    }
  }
  // Exact on purpose: a refused blend must not move a value even by rounding. The sizes are
  // compared before the loop indexes both sides.
  bool operator==(const Snapshot& o) const {
    if (value != o.value || optima != o.optima || functions.size() != o.functions.size())
      return false;
    for (std::size_t k = 0; k < functions.size(); ++k) {
      if (functions[k].first != o.functions[k].first ||
          !SamePoints(functions[k].second, o.functions[k].second))
        return false;
    }
    return true;
  }
  double value;
  std::vector<std::pair<std::string, Points>> functions;
  std::vector<double> optima;
};

TEST_F(H30Test, LimitsAreInclusiveAndARefusedValueChangesNothing) {
  PostureModelH30* h = loadH({});
  ASSERT_NE(h, nullptr);
  // Neither the default nor an end value, so a refusal that fell back to one of those would differ
  // from the snapshot.
  h->setH30Value(300);
  const Snapshot before(*h);
  struct Case {
    double value;
    long code;
  };
  // Ordered comparisons with NaN are false, so a check of the form "below min or above max" would
  // let it pass; it has to be refused like a value out of range.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{127 - 1e-9, 6}, Case{405 + 1e-9, 6}, Case{nan, 6},
                        Case{-std::numeric_limits<double>::infinity(), 6}}) {
    SCOPED_TRACE(c.value);
    try {
      h->setH30Value(c.value);
      ADD_FAILURE() << "accepted";
    } catch (const PostureModelException& e) {
      EXPECT_EQ(e.getErrorNum(), 40000 + c.code);
    }
    EXPECT_TRUE(Snapshot(*h) == before);
  }
  // The limits themselves are accepted, and the blended points still ascend there: the middle
  // point of "HipL-y" lies at -1.23 * 0.2 = -0.246 for 127 and at 1.55 * 0.2 = 0.31 for 405.
  for (double limit : {127.0, 405.0}) {
    h->setH30Value(limit);
    EXPECT_EQ(h->getH30Value(), limit);
  }
}

TEST_F(H30Test, BlendsThatCannotBeMadeAreRefusedWithoutAChange) {
  PostureModelH30* h = loadH({});
  ASSERT_NE(h, nullptr);
  h->setH30Value(320);
  const Snapshot before(*h);
  ProbabilityBasedPostureModel& a = model("a");
  ProbabilityBasedPostureModel& b = model("b");
  // Each case damages an end model, expects the refusal of `value`, and then undoes the damage so
  // that the next case starts from sound end models.
  struct Case {
    const char* what;
    std::function<void()> change, undo;
    double value;
    std::pair<long, std::string> error;
  };
  // A copy, because the cases replace this function in "b" and their undo steps need the old
  // points and angle.
  const Points knee_b = b.getEntries().at("KneeL-y").points;
  const double knee_b_opt = b.getEntries().at("KneeL-y").optAngle;
  const Case cases[] = {
      // "GHZ-x" comes before "HipL-y" and "KneeL-y": nothing is installed.
      {"first model gains a function the second lacks",
       [&] {
         a.setProbFunction("GHZ-x", {{-1, 1}, {1, 1}}, 0);
       },
       [&] { delete &a; },  // read again from its file
       330,
       {7, ""}},
      {"point counts differ",
       [&] {
         // Three points against the five of "a" cannot be paired by position.
         b.setProbFunction("KneeL-y", {{-1, 1}, {0, 0}, {1, 1}}, 0);
       },
       [&] { b.setProbFunction("KneeL-y", knee_b, knee_b_opt); },
       330,
       {5, ""}},
      // Between 250 and 350 ascending points stay ascending; at 127
      // (weights 2.23 and -1.23) the second and third point cross.
      {"relative values no longer ascend",
       [&] {
         // At 127 the second point is 2.23 * -0.5 - 1.23 * -0.9 = -0.008 and the third is 2.23 * 0
         // - 1.23 * 0.9 = -1.107, so the order is lost.
         b.setProbFunction("KneeL-y", {{-1, 1}, {-0.9, 0.2}, {0.9, 0.25}, {0.95, 0.3}, {1, 1}}, 0);
       },
       [&] { b.setProbFunction("KneeL-y", knee_b, knee_b_opt); },
       127,
       {4, "KneeL-y"}},
  };
  // The undo step of the first case destroys the object behind `a`; the later cases touch only
  // `b`, so the order of the cases matters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(PostureError([&] { h->setH30Value(c.value); }), c.error);
    EXPECT_TRUE(Snapshot(*h) == before);
    c.undo();
  }
  // The deleted first model is read again by name: no stale pointer is used.
  h->setH30Value(330);
  // The value 330 was refused twice above and is accepted once the end models are restored: w1 =
  // 20 / 100 and w2 = 80 / 100.
  ExpectBlend(*h, 0.2, 0.8, 1e-14);
}

TEST_F(H30Test, ConstructionRefusesBadEndModels) {
  dir().write("c.pm", H30File("c", {}));  // an H30 model is probability based
  struct Case {
    const char* what;
    H30Text text;
    std::pair<long, std::string> error;
  };
  // Starts from the valid defaults and applies one change, so that a refusal has a single cause.
  auto with = [](auto change) {
    H30Text text;
    change(text);
    return text;
  };
  // Equal end values would make the divisor of the weights zero. The swap puts "b" first, whose
  // "HipR-z" is missing in "a". A default of 1000 gives the weights -6.5 and 7.5, hence 7.5 * 0.2
  // = 1.5 for the middle point of "HipL-y".
  const Case cases[] = {
      {"second is an H30 model", with([](H30Text& t) { t.second = "c"; }), {-1, ""}},
      {"first unlisted", with([](H30Text& t) { t.first = "none"; }), {5, ""}},
      {"second not probability based", with([](H30Text& t) { t.second = "t"; }), {5, ""}},
      {"h1 = h2", with([](H30Text& t) { t.h2 = 250; }), {5, ""}},
      {"second lacks a function", with([](H30Text& t) { std::swap(t.first, t.second); }), {7, ""}},
      // At 1000 (not checked against the limits) the middle point of
      // "HipL-y" lies at 1.5, beyond the last one.
      {"default blend not ascending", with([](H30Text& t) { t.def = 1000; }), {4, "HipL-y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PostureError([&] { build(c.text); }), c.error);
  }
  // An end model that prices a line's lean, which a blend would leave out.
  std::string leaning = ProbabilityModelFile("b", kSecond);
  const std::string plain = "ProbabilityBasedPostureModel>";
  // The added 2 covers "<M" and the 3 below covers "</M", so whole tags are exchanged. The lean
  // goes in just before the closing tag.
  leaning.replace(leaning.find("<M" + plain), plain.size() + 2,
                  "<MProbabilityBasedPostureModelWithLeans>");
  leaning.replace(leaning.find("</M" + plain), plain.size() + 3,
                  "<MLineLean Name=\"t\" From=\"Head\" To=\"LAnkle\" View=\"front\" Lower=\"-180\" "
                  "OptAngle=\"0\" Upper=\"180\"><MItem RelDofVal=\"-1\" FuncVal=\"1\"/>"
                  "<MItem RelDofVal=\"1\" FuncVal=\"1\"/></MLineLean>"
                  "</MProbabilityBasedPostureModelWithLeans>");
  dir().write("b.pm", leaning);
  // "b" was loaded by the cases above; without the deletion the registry would go on returning
  // that model and ignore the new file.
  delete PostureModel::find("b");
  // Makes sure that the lean was really read, otherwise the refusal below could have another
  // cause.
  ASSERT_EQ(dynamic_cast<ProbabilityBasedPostureModel&>(*PostureModel::find("b")).getLineLeans().size(),
            1u);
  EXPECT_EQ(PostureError([&] { build({}); }), std::make_pair(5L, std::string()));
  // No lean this time, and both functions of "a" are present, but "KneeL-y" has three points
  // against five.
  dir().write("b.pm", ProbabilityModelFile("b", {{"KneeL-y", 40, {{-1, 1}, {0, 0}, {1, 1}}},
                                                 {"HipL-y", 5, {{-1, 1}, {0.2, 0.1}, {1, 1}}}}));
  delete PostureModel::find("b");  // read again from the new file
  EXPECT_EQ(PostureError([&] { build({}); }), std::make_pair(5L, std::string()));
}

TEST_F(H30Test, ASelfReferenceOrACycleRaisesFiveWithoutACrash) {
  // Counts occurrences in the whole log file. The search resumes one character after each hit, so
  // it ends.
  auto logCount = [](const std::string& text) {
    const std::string log = TempDir::read(NSModelFoundation::Log::getInstance().getFileName());
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++count;
    return count;
  };
  // The registry replaces the model's own error by 51, so code 5 can be seen only through its text
  // in the log.
  const std::string code5 = "Exception in file PostureModelH30";
  const std::string text5 = "The H30 model's end models are missing";
  H30Text self;
  self.second = "h";
  dir().write("h.pm", H30File("h", self));
  H30Text p, q;
  // "p" needs "q" and "q" needs "p"; their other end models stay valid, so the cycle is the one
  // thing wrong.
  p.first = "q";
  q.second = "p";
  dir().write("p.pm", H30File("p", p));
  dir().write("q.pm", H30File("q", q));
  // "h" is tried twice: a failed read must leave the entry in a state from which the next read
  // fails in the same way.
  for (const char* name : {"h", "p", "h"}) {
    SCOPED_TRACE(name);
    // The log keeps growing during the test, so the difference is checked and not the total.
    const int before = logCount(text5);
    // Reading through the registry wraps the model's error (51).
    EXPECT_EQ(korvel_test::ErrorOf([&] { PostureModel::find(name); }), 51);
    EXPECT_EQ(logCount(text5), before + 1);  // code 5, once: the recursion stopped
    EXPECT_EQ(PostureModel::getPostureModelList().getEntries().at(name).object, nullptr);
    EXPECT_FALSE(PostureModel::getPostureModelList().getEntries().at(name).loading);
  }
  EXPECT_GE(logCount(code5), 3);
}

// Compares the analytic gradient with central differences, first for one value and then for a
// second, so that derivatives kept from the first blend would be found.
TEST_F(H30Test, GradientMatchesDifferencesBeforeAndAfterAChangeOfValue) {
  PostureModelH30* h = loadH({});
  ASSERT_NE(h, nullptr);
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  const std::vector<std::string> names = {"HipL-y", "KneeL-y"};
  DOFSet dofs;
  for (const std::string& name : names)
    dofs.insert(manikin->getInnerModel().findRef<DegreeOfFreedom>(name));
  const double postures[][2] = {{-1.7, 2.0}, {0.9, -1.9}};
  // 280 lies between the ends (weights 0.7 and 0.3), 360 beyond the second one (-0.1 and 1.1).
  for (double value : {280.0, 360.0}) {
    h->setH30Value(value);
    for (const auto& row : postures) {
      SCOPED_TRACE(testing::Message() << value << " " << row[0]);
      std::size_t k = 0;
      // The angles are handed out in the iteration order of the set, which need not be the order
      // of `names`.
      for (const DegreeOfFreedom& d : dofs) d.setCurrentValue(row[k++]);
      const PostureModel::Gradient gradient = h->evaluateGradient(*manikin, dofs);
      ASSERT_EQ(gradient.size(), dofs.size());
      for (const DegreeOfFreedom& d : dofs) {
        // The difference check moves this degree of freedom through f, so its angle is saved here
        // and put back below. Otherwise the next one would be checked at a posture for which the
        // gradient was not computed.
        const double start = d.getCurrentValue();
        auto f = [&](double v) {
          d.setCurrentValue(v);
          return std::vector<double>{h->evaluate(*manikin)};
        };
        EXPECT_TRUE(korvel_test::MatchesCentralDifference({gradient.at(d)}, f, start, d.getName(),
                                                          {1e-3, 1e-6, 1e-3, 1e-3}));
        d.setCurrentValue(start);
      }
    }
  }
}

}  // namespace KORVEL_UNITY_ID
