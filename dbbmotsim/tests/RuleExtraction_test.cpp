// Rule extractions of every source and extract kind on the standard Man
// and Woman and a fixture store, and the restriction rules built on them:
// control values from formulas (six decimals), the addend kinds, the task
// entries of target, limit and fixation rules.
#include "dbbmotsim/RuleExtraction.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/ControlRestriction.h"
#include "dbbmotsim/ControlRestrictionRule.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/FixationRestriction.h"
#include "dbbmotsim/FixationRestrictionRule.h"
#include "dbbmotsim/LimitRestriction.h"
#include "dbbmotsim/LimitRestrictionRule.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "dbbmotsim/TargetRestriction.h"
#include "dbbmotsim/TargetRestrictionRule.h"
#include "dbbmotsim/tests/model_xml.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/motion_fixtures.h"

namespace KORVEL_UNITY_ID {

using namespace NSAnimCore;

// Evaluates rule extractions against a simulation task and then the restriction rules that use
// them, comparing the texts, numbers and points that come out. Extract runs one extraction into a
// Result; Control builds a rule from XML and returns the restriction it yields. Both draw on
// task_, which the Extractions fixture fills and Rules inherits, and which one test replaces in
// part. Extractions from the manikin also depend on the kernel's active one, so Active has to be
// called before they can succeed.
struct Result {
  bool ok = false;
  // The maps start with a leftover entry, so a call that adds to them instead of clearing them
  // first is noticed, also when it fails.
  RuleExtraction::tTexts texts{{"stale", "x"}};
  RuleExtraction::tValues values{{"stale", 1}};
  RuleExtraction::tPoints points{{"stale", {1, 1, 1}}};
};

// Without design parameters a DESIGN extraction has nothing to find; the table test passes one in.
Result Extract(const RuleExtraction& e, const MotionSimulationTask& task,
               const std::vector<const DesignParameter*>& design = {}) {
  Result r;
  r.ok = e.interpretation(task, design, r.texts, r.values, r.points);
  return r;
}

double BodyHeight(long man) {
  tManState state{};
  EXPECT_EQ(KVS_GetManState(man, &state), KVSERR_OK);
  // The state carries a text of its own that has to be freed, although only the measure is wanted.
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  return state.leadMeasures[0];
}

// Creates no manikin itself, which lets a test check first what happens without an active one.
class Extractions : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    store_.Fill();
    task_.strategy = "ONE_HAND";
    task_.subStrategies = {{"HAND", "RIGHT"}};
    task_.environment = {{"target", "P"}, {"other", "S"}};
    // Rebinds "other" from S to P: an entry here wins over the environment. The flag beside the
    // name becomes the active state of a restriction built from the entry.
    task_.restrictions = {{"other", {"P", true}}};
  }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }
  // The new manikin takes over as the active one; earlier ones stay in the kernel. A failure is
  // recorded but does not stop the test.
  long Active(const char* name, long gender = GENDER_MAN, long age = AGE_ALL) {
    const long man = Create(name, gender, TH_MEDIUM_BODY_HEIGHT, age);
    EXPECT_GT(man, 0);
    EXPECT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
    return man;
  }

  korvel_test::MotionStore store_;
  MotionSimulationTask task_;
};

// Runs each row through construction and evaluation. An extract kind of -1 does not by itself mean
// failure: the constant "none" is not recognised as a number, yet evaluates to 0.
TEST_F(Extractions, TaskTextConstantAndDesignSources) {
  // Measures from "target" to "other". The task binds both to P, so the distance is 0.
  const DesignParameter height("H", "target", "other", "DIST");
  // An empty key means failure with empty maps. With a key, a null text says that the number is to
  // be compared instead. Type names are case-sensitive, as the "Design" row shows.
  const struct {
    const char *type, *source, *extract;
    int source_kind, extract_kind;
    bool ok;
    const char* key;  // a text or value key, "" for none
    const char* text;
    double value;
  } cases[] = {
      {"STRATEGY", "", "ignored", 2, 0, true, "STRATEGY", "ONE_HAND", 0},
      {"SUBSTRATEGY", "", "HAND", 3, 12, true, "SUBSTRATEGY", "RIGHT", 0},
      {"SUBSTRATEGY", "", "FOOT", 3, 12, false, "", "", 0},
      {"TEXT", "", "abc", 4, 13, true, "TEXT", "abc", 0},
      {"CONSTANT", "", "2.5", 5, 14, true, "CONSTANT", nullptr, 2.5},
      {"CONSTANT", "", "none", 5, -1, true, "CONSTANT", nullptr, 0.0},
      {"DESIGN", "H", "", 6, 0, true, "DESIGN", nullptr, 0.0},  // both roles give P
      {"DESIGN", "NONE", "", 6, 0, false, "", "", 0},
      {"Design", "H", "", -1, -1, false, "", "", 0},
      {"GEOMETRY", "target", "POS_W", 0, -1, false, "", "", 0},
      {"GEOMETRY", "nobody", "POS_X", 0, 1, false, "", "", 0},
      {"MANIKIN", "", "WEIGHT", 1, -1, false, "", "", 0},
  };
  for (const auto& c : cases) {
    const RuleExtraction e(c.type, c.source, c.extract);
    EXPECT_EQ(e.getSourceKind(), c.source_kind) << c.type << c.extract;
    EXPECT_EQ(e.getExtractKind(), c.extract_kind) << c.type << c.extract;
    const Result r = Extract(e, task_, {&height});
    EXPECT_EQ(r.ok, c.ok) << c.type << c.extract;
    // Adds up all three maps, so a leftover or surplus entry in any of them shows, not just one
    // under the expected key.
    const size_t entries = r.texts.size() + r.values.size() + r.points.size();
    if (!*c.key) {
      EXPECT_EQ(entries, 0u) << c.type << c.extract;
    } else if (c.text) {
      EXPECT_EQ(r.texts.at(c.key), c.text);
      EXPECT_EQ(entries, 1u);
    } else {
      EXPECT_DOUBLE_EQ(r.values.at(c.key), c.value) << c.type << c.extract;
      EXPECT_EQ(entries, 1u);
    }
  }
  // The text is kept as written even where no number could be read from it.
  EXPECT_EQ(RuleExtraction("CONSTANT", "", "none").getText(), "none");
  EXPECT_EQ(RuleExtraction("CONSTANT", "", "none").getConstant(), 0.0);
}

TEST_F(Extractions, GeometryCoordinatesOfTheBoundObject) {
  for (const auto& c :
       {std::make_pair("POS_X", 1.0), std::make_pair("POS_Y", 2.0), std::make_pair("POS_Z", 3.0)}) {
    // "other" is bound to the segment but overridden by the restriction's P.
    const Result r = Extract(RuleExtraction("GEOMETRY", "other", c.first), task_);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.texts.at("GEOMETRY"), "P");
    EXPECT_DOUBLE_EQ(r.values.at("GEOMETRY_VALUE"), c.second);
    EXPECT_EQ(r.points.at("GEOMETRY_POINT"), (std::array<double, 3>{1, 2, 3}));
  }
}

TEST_F(Extractions, ManikinPropertiesOfTheStandardManAndWoman) {
  const RuleExtraction height("MANIKIN", "", "BODY_HEIGHT");
  // Must run before Active, while no manikin exists.
  EXPECT_FALSE(Extract(height, task_).ok);  // no active manikin
  const long man = Active("Man");
  Result r = Extract(height, task_);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.values.at("BODY_HEIGHT"), BodyHeight(man));
  EXPECT_EQ(r.values.size(), 1u);
  EXPECT_EQ(Extract(RuleExtraction("MANIKIN", "", "GENDER"), task_).texts.at("GENDER"), "MALE");
  // AGE_ALL, the default of Active, is reported as 0; the loop at the end expects 1 to 3 for
  // young, medium and old.
  EXPECT_EQ(Extract(RuleExtraction("MANIKIN", "", "AGE_GROUP"), task_).values.at("AGE_GROUP"), 0);
  for (const char* measure : {"SHOULDER_WIDTH_DELTOIDAL", "UPPER_ARM_LENGTH",
                              "LOWER_ARM_LENGTH_WITH_HAND", "SITTING_HEIGHT"}) {
    r = Extract(RuleExtraction("MANIKIN", "", measure), task_);
    EXPECT_TRUE(r.ok) << measure;
    EXPECT_LE(r.values.size(), 1u);
    // Pairs each extraction name with the kernel's name for the measure, so the expected value can
    // be fetched directly. SITTING_HEIGHT is the same in both.
    static const std::map<std::string, std::string> kernel = {
        {"SHOULDER_WIDTH_DELTOIDAL", "LSBD"},
        {"UPPER_ARM_LENGTH", "LOAL"},
        {"LOWER_ARM_LENGTH_WITH_HAND", "LUALHD"},
        {"SITTING_HEIGHT", "SITTING_HEIGHT"}};
    double value = 0;
    // The manikin may lack a measure. The extraction then still succeeds but leaves its values
    // empty, so callers can't take success as proof of a value.
    if (AC_GetBodyMeasure(man, kernel.at(measure), value) == 0)
      EXPECT_EQ(r.values.at(measure), value) << measure;
    else
      EXPECT_TRUE(r.values.empty()) << measure;  // still true without the measure
  }
  r = Extract(RuleExtraction("MANIKIN", "", "CURRENT_POSTURE"), task_);
  ASSERT_TRUE(r.ok);
  long ghz = 0;
  t3DPoint p{};
  ASSERT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, "GHZ", &ghz), KVSERR_OK);
  ASSERT_EQ(KVS_GetBodyPointCoords(man, ghz, &p), KVSERR_OK);
  // The position of a posture is the body point "GHZ"; the joints are filed under their own names
  // beside it.
  EXPECT_EQ(r.points.at("POSITION"), (std::array<double, 3>{p.x, p.y, p.z}));
  const t3DVector elbow = AC_GetJointAngles(man, "GELR");
  EXPECT_EQ(r.points.at("GELR"), (std::array<double, 3>{elbow.x, elbow.y, elbow.z}));
  tListObject joints{};
  ASSERT_EQ(KVS_GetJointAngleList(man, &joints.joints), KVSERR_OK);
  // One point per joint plus "POSITION".
  EXPECT_EQ(r.points.size(), static_cast<size_t>(joints.joints.count) + 1);
  DestroyListObjectCont(&joints, LT_JOINTS);

  // From here on the woman is active, so the same extraction gives a different answer without any
  // change to the task.
  Active("Woman", GENDER_WOMAN);
  EXPECT_EQ(Extract(RuleExtraction("MANIKIN", "", "GENDER"), task_).texts.at("GENDER"), "FEMALE");
  for (const auto& c : {std::make_pair(AGE_YOUNG, 1.0), std::make_pair(AGE_MEDIUM, 2.0),
                        std::make_pair(AGE_OLD, 3.0)}) {
    // Only age groups the shipped typology data hold can be created.
    const long aged = Create("Aged", GENDER_MAN, TH_MEDIUM_BODY_HEIGHT, c.first);
    // A group that can't be created is passed over, not failed, so the loop may check fewer than
    // three.
    if (aged <= 0) continue;
    ASSERT_EQ(KVS_SetActiveManikin(aged), KVSERR_OK);
    EXPECT_EQ(Extract(RuleExtraction("MANIKIN", "", "AGE_GROUP"), task_).values.at("AGE_GROUP"),
              c.second);
  }
}

TEST(ExtractionReading, AllThreeAttributesRequired) {
  motion_test::ModelXml ok("<EXTRACTION Type=\"CONSTANT\" Source=\"s\" Extract=\"-4e2\"/>");
  const RuleExtraction e(ok.node());
  // Exponent notation is read as a number: "-4e2" gives -400.
  EXPECT_EQ(e.getConstant(), -400);
  EXPECT_EQ(e.getSource(), "s");
  std::unique_ptr<RuleExtraction> copy(e.clone());
  EXPECT_EQ(copy->getExtractKind(), RuleExtraction::EXTRACT_CONSTANT);
  // Each row leaves out one attribute. A missing Source throws, while an empty one is accepted, as
  // the elements written by Addend show.
  for (const char* text :
       {"<EXTRACTION Source=\"s\" Extract=\"1\"/>", "<EXTRACTION Type=\"TEXT\" Extract=\"1\"/>",
        "<EXTRACTION Type=\"TEXT\" Source=\"s\"/>"}) {
    motion_test::ModelXml bad(text);
    EXPECT_THROW(RuleExtraction{bad.node()}, NS_XMLInputOutput::XMLInputOutputException) << text;
  }
}

// --- restriction rules -----------------------------------------------------

std::string Addend(double factor, const char* type, const char* extract, const char* source = "") {
  // Source is written even when empty, because reading the element requires the attribute.
  std::ostringstream out;
  out << "<ADDEND Factor=\"" << factor << "\"><EXTRACTION Type=\"" << type << "\" Source=\""
      << source << "\" Extract=\"" << extract << "\"/></ADDEND>";
  return out.str();
}

// The rule and its XML are gone when this returns, so the restriction must hold its own data. The
// result is null if the rule gave nothing or another kind, which callers check or rely on not
// happening.
std::unique_ptr<ControlRestriction> Control(const std::string& components,
                                            const MotionSimulationTask& task) {
  motion_test::ModelXml xml("<CONTROL_RESTRICTION KeyFrameName=\"END\" BodyPointName=\"GHZ\">" +
                            components + "</CONTROL_RESTRICTION>");
  const ControlRestrictionRule rule(xml.node());
  std::unique_ptr<Restriction> r(rule.interpretation(task));
  return std::unique_ptr<ControlRestriction>(dynamic_cast<ControlRestriction*>(r.release()));
}

// Adds nothing to the fixture; it gives the rule tests a suite name of their own.
class Rules : public Extractions {};

// A component is its constant plus the sum of its addends, each a factor times an extracted
// number. With a height of 1750, the first one gives 100 + 0.5 * 1750 = 975.
TEST_F(Rules, ControlValuesFromFormulas) {
  const long man = Active("Man");
  const double h = BodyHeight(man);
  auto r = Control("<COMPONENT Constant=\"100\" Coordinate=\"Z\">" +
                       Addend(0.5, "MANIKIN", "BODY_HEIGHT") + "</COMPONENT>",
                   task_);
  ASSERT_TRUE(r);
  double value = 0;
  EXPECT_FALSE(r->hasCoordinate(0));
  EXPECT_FALSE(r->hasCoordinate(1));
  ASSERT_TRUE(r->getCoordinateValue(2, value));
  char text[64];
  // The expected number takes the same way through six-decimal text as the value in the
  // restriction; comparing with the unrounded sum could fail in the last digits.
  std::snprintf(text, sizeof text, "%lf", 100 + 0.5 * h);
  EXPECT_EQ(value, std::atof(text));
  EXPECT_EQ(r->getKeyFrameName(), "END");
  EXPECT_TRUE(r->isActive());

  // Addends in a MULT are multiplied: 2 * (3 * 1) * (1 * 4) = 24. In an EXP they are summed in the
  // exponent: 2 * e^(0.5 + 0.5), about 5.436564. Without addends MULT gives 0, but EXP gives its
  // factor, since e^0 is 1.
  const struct {
    std::string inner;
    double value;
  } cases[] = {
      {Addend(1, "CONSTANT", "0.333333333333"), 0.333333},
      {Addend(2, "GEOMETRY", "POS_Y", "target"), 4},
      {Addend(3, "MANIKIN", "GENDER"), 0},  // succeeds, but no number
      {Addend(3, "TEXT", "12"), 0},
      {"<ADDEND_MULT Factor=\"5\"/>", 0},
      {"<ADDEND_EXP Factor=\"5\"/>", 5},
      {"<ADDEND_MULT Factor=\"2\">" + Addend(3, "CONSTANT", "1") + Addend(1, "CONSTANT", "4") +
           "</ADDEND_MULT>",
       24},
      {"<ADDEND_EXP Factor=\"2\">" + Addend(1, "CONSTANT", "0.5") + Addend(1, "CONSTANT", "0.5") +
           "</ADDEND_EXP>",
       2 * std::exp(1.0)},
  };
  for (const auto& c : cases) {
    // The constant is 0, so the value read back is the addend's alone.
    r = Control("<COMPONENT Constant=\"0\" Coordinate=\"X\">" + c.inner + "</COMPONENT>", task_);
    ASSERT_TRUE(r->getCoordinateValue(0, value)) << c.inner;
    EXPECT_NEAR(value, c.value, 1e-6) << c.inner;
    std::snprintf(text, sizeof text, "%lf", value);
    // Printing to six decimals and reading again must change nothing, which proves that the value
    // was already rounded.
    EXPECT_EQ(value, std::atof(text)) << "six decimals";
  }
  // A later component of a coordinate replaces the earlier one; a huge value
  // is carried whole.
  r = Control(
      "<COMPONENT Constant=\"1\" Coordinate=\"X\"/><COMPONENT Constant=\"2\" Coordinate=\"X\"/>"
      "<COMPONENT Constant=\"1e200\" Coordinate=\"Y\"/>",
      task_);
  ASSERT_TRUE(r->getCoordinateValue(0, value));
  // The result is 2, not 3: components of the same coordinate are not added up.
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(r->getCoordinateValue(1, value));
  // Written with six decimals, 1e200 takes over 200 characters, so whatever buffer carries the
  // text has to be that large. The ratio is compared because an absolute tolerance means nothing
  // at this size.
  EXPECT_NEAR(value / 1e200, 1, 1e-12);

  motion_test::ModelXml bad(
      "<CONTROL_RESTRICTION KeyFrameName=\"K\" BodyPointName=\"B\">"
      "<COMPONENT Constant=\"1\" Coordinate=\"x\"/></CONTROL_RESTRICTION>");
  try {
    // The lower-case "x" is refused while the rule is read, before any task comes into play.
    ControlRestrictionRule rule(bad.node());
    ADD_FAILURE();
  } catch (const BaseException& e) {
    EXPECT_EQ(e.getErrorCode(), 57);
  }
}

TEST_F(Rules, ComponentsCopyDeepAndPrint) {
  motion_test::ModelXml xml(
      "<CONTROL_RESTRICTION KeyFrameName=\"K\" BodyPointName=\"B\">"
      "<COMPONENT Constant=\"1\" Coordinate=\"Y\">" +
      Addend(2, "CONSTANT", "3") + "<ADDEND_EXP Factor=\"1\"/></COMPONENT></CONTROL_RESTRICTION>");
  // Declared outside the block so that it outlives the rule it was cloned from. A clone sharing
  // components with the original would be left with freed ones below.
  std::unique_ptr<RestrictionRule> copy;
  {
    const ControlRestrictionRule rule(xml.node());
    copy.reset(rule.clone());
    EXPECT_EQ(rule.getRestrictionName(), "");
  }
  const auto& control = dynamic_cast<const ControlRestrictionRule&>(*copy);
  EXPECT_FALSE(control.hasComponent(0));
  EXPECT_TRUE(control.hasComponent(1));
  // An index beyond the three coordinates is answered with false.
  EXPECT_FALSE(control.hasComponent(7));
  ASSERT_EQ(control.getComponents()[1]->getAddends().size(), 2u);
  double value = 0;
  EXPECT_TRUE(control.interpretation(task_, 1, value));
  // The constant 1, plus 2 * 3, plus 1 * e^0 from the empty EXP gives 8.
  EXPECT_EQ(value, 8);
  EXPECT_FALSE(control.interpretation(task_, 0, value));
  // A coordinate without a component not only returns false but also overwrites the 8 from before
  // with 0.
  EXPECT_EQ(value, 0);
  std::ostringstream out;
  // Printed through a base class reference, yet the text has to be that of the derived rule.
  out << *copy;
  EXPECT_EQ(out.str(), "ControlRestrictionRule: BodyPointName=>B<, KeyFrameName=>K< ");
}

// A rule looks up its name in the task's restrictions: the entry supplies object and active flag,
// while the XML supplies body point, distance and direction.
TEST_F(Rules, TargetLimitAndFixationRulesTakeTheTaskEntry) {
  task_.restrictions = {{"reach", {"P", false}}, {"P-K", {"E", true}}};
  motion_test::ModelXml target(
      "<TARGET_RESTRICTION KeyFrameName=\"END\" RestrictionName=\"reach\" BodyPointName=\"B\" "
      "ObjectDescription=\"o\" TaskDescription=\"t\"/>");
  const TargetRestrictionRule t(target.node());
  std::unique_ptr<Restriction> r(t.interpretation(task_));
  const auto* tr = dynamic_cast<const TargetRestriction*>(r.get());
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->getTargetName(), "P");
  EXPECT_EQ(tr->getBodyPointName(), "B");
  EXPECT_FALSE(tr->isActive());
  // The descriptions can be read from the rule itself.
  EXPECT_EQ(t.getObjectDescription(), "o");
  EXPECT_EQ(t.getTaskDescription(), "t");

  motion_test::ModelXml limit(
      "<LIMIT_RESTRICTION KeyFrameName=\"K\" BodyPointName=\"P\" ObjectDescription=\"o\" "
      "TaskDescription=\"t\" LimitDistance=\"12.5\" LimitDirection=\"0, 1, 0\"/>");
  const LimitRestrictionRule l(limit.node());
  // Without a RestrictionName the rule forms one from body point, hyphen and key frame: "P" and
  // "K" give "P-K", which is the second entry above.
  EXPECT_EQ(l.getRestrictionName(), "P-K");
  // Frees the target restriction, so tr must not be used after this line.
  r.reset(l.interpretation(task_));
  const auto* lr = dynamic_cast<const LimitRestriction*>(r.get());
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->getLimitName(), "E");
  EXPECT_EQ(lr->getLimitDistance(), 12.5);
  EXPECT_EQ(lr->getLimitDirection(), (tVector3{0, 1, 0}));
  EXPECT_TRUE(lr->isActive());
  std::ostringstream out;
  out << l;
  EXPECT_EQ(out.str(), "LimitRestrictionRule: BodyPointName=>P<, KeyFrameName=>K< ");

  motion_test::ModelXml fix(
      "<FIXATION_RESTRICTION KeyFrameName=\"S\" BodyPointName=\"B\" ObjectDescription=\"o\" "
      "TaskDescription=\"t\"/>");
  const FixationRestrictionRule f(fix.node());
  // A missing entry is no error: the rule simply yields no restriction, and callers have to expect
  // a null pointer.
  EXPECT_EQ(f.interpretation(task_), nullptr);  // no entry "B-S"
  // With the entry added, the same rule object now yields a restriction, so it looks at the task
  // anew on each call.
  task_.restrictions.emplace("B-S", std::make_pair(std::string(), true));
  r.reset(f.interpretation(task_));
  const auto* fr = dynamic_cast<const FixationRestriction*>(r.get());
  ASSERT_NE(fr, nullptr);
  EXPECT_EQ(fr->getPosition(), (tVector3{0, 0, 0}));
  // TaskDescription is the attribute that is missed here; RestrictionName may be left out, as the
  // limit rule above shows.
  motion_test::ModelXml missing(
      "<TARGET_RESTRICTION KeyFrameName=\"END\" BodyPointName=\"B\" ObjectDescription=\"o\"/>");
  EXPECT_THROW(TargetRestrictionRule{missing.node()}, NS_XMLInputOutput::XMLInputOutputException);
}

}  // namespace KORVEL_UNITY_ID
