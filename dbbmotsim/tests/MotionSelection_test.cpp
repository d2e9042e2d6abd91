// The motion selection document and its rules interpreted against a task:
// the reading defaults, deep copies, every rule kind's criterion (the
// mockup frame against scipy's rotation, numbers rounded through text for
// selections only) and the failure codes of selection and similarity
// rules; the extraction's parameter records built from them.
#include "dbbmotsim/MotionSelection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/ControlRestriction.h"
#include "dbbmotsim/MiscFunctionality.h"
#include "dbbmotsim/MotionSelectionExtraction.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "dbbmotsim/tests/model_xml.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/motion_fixtures.h"

namespace KORVEL_UNITY_ID {

using namespace NSAnimCore;
using MS = MotionSelection;

// The root element is added here so that each test spells out only the children it is about; an
// empty body gives a selection without any element.
std::string Document(const std::string& body) {
  return "<MOTION_SELECTION>" + body + "</MOTION_SELECTION>";
}

// The parsed XML is a local of this call and is gone when the result is used, so whatever the
// tests read later has to be held by the selection itself.
std::unique_ptr<MS> Read(const std::string& body) {
  motion_test::ModelXml xml(Document(body));
  return std::make_unique<MS>(xml.node());
}

// The order and the duplicates matter: the control selection stands before the common one, the
// common similarity before the constant one, and the access and the neutral prefix occur twice.
// Sorting the elements or dropping the repeats would leave the group order and the
// first-one-counts checks without effect.
const char kFull[] =
    "<DATABASE_ACCESS Path='reach' FileExtension='csv' FrameDuration='0.04'>"
    "  <ENVIRONMENT_TO_MOCKUP MockupOrigin='SEAT' Rotxyz='0, 0, 90'/>"
    "  <MOTION_TO_ENVIRONMENT Rotxyz='1 2 3'/></DATABASE_ACCESS>"
    "<DATABASE_ACCESS Path='second' FileExtension='txt' FrameDuration='1'/>"
    "<RESULT Table='trials' Name='Trial' Type='TRIAL'/>"
    "<RESULT Table='trials' Name='Path' Type='PATH'/>"
    "<RESULT_NEUTRAL Prefix='N_'/><RESULT_NEUTRAL Prefix='X_'/>"
    "<OBJECTIVE Table='trials' Name='Level' Optimum='MAX'/>"
    "<SIMILARITY Table='trials' Name='TX' Sigma='10' Weight='1'>"
    "  <EXTRACTION Type='CONSTANT' Source='' Extract='1'/></SIMILARITY>"
    "<SELECTION_CONTROL Table='trials' Name='CX' Tolerance='2' BodyPointName='HAND' "
    "  KeyFrameName='END' Coordinate='X' IgnoreNeutral='NO'/>"
    "<SELECTION Table='subjects' Name='Gender' Tolerance='' IgnoreNeutral='yes'>"
    "  <EXTRACTION Type='TEXT' Source='' Extract='MALE'/></SELECTION>"
    "<SIMILARITY_CONSTANT Table='trials' Name='K' Sigma='1' Weight='2' Constant='7' "
    "  IgnoreNeutral='NO'/>"
    "<DATABASE_LINK Table='trials' Name='Subject' ToTable='subjects' ToName='Id'/>";

// Reads the full document once and checks per element what the attributes become, then reads two
// sparse documents for the values that stand in for absent elements.
TEST(MotionSelectionReading, ElementsDefaultsAndGroupOrder) {
  const auto selection = Read(kFull);
  const auto* access = selection->getDatabaseAccess();
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->getPath(), "reach");  // only the first access counts
  EXPECT_EQ(access->getFileExtension(), "csv");
  EXPECT_DOUBLE_EQ(access->getFrameDuration(), 0.04);
  EXPECT_EQ(access->getMockupOrigin(), "SEAT");
  // The angles parse with either separator: this one is written with commas and blanks, the next
  // one with blanks alone.
  EXPECT_EQ(access->getEnvironmentToMockupRotation(), (MS::tAngles{0, 0, 90}));
  EXPECT_EQ(access->getMotionToEnvironmentRotation(), (MS::tAngles{1, 2, 3}));
  ASSERT_EQ(selection->getResults().size(), 2u);
  EXPECT_EQ(selection->getResults().back().getType(), MS::PATH);
  // As with the access, the first prefix wins; the later X_ is dropped.
  EXPECT_EQ(selection->getNeutralPrefix(), "N_");
  ASSERT_NE(selection->getObjective(), nullptr);
  EXPECT_EQ(selection->getObjective()->getOptimum(), MS::MAX);
  // Common selection rules before control ones, whatever the document order.
  const auto& selections = selection->getSelectionRules();
  ASSERT_EQ(selections.size(), 2u);
  EXPECT_EQ(selections.front()->getName(), "Gender");
  // An empty Tolerance attribute is allowed and becomes -1, the value with which the selection
  // kernel compares cells as text. A missing attribute is an error instead, see the failure cases.
  EXPECT_EQ(selections.front()->getTolerance(), -1.0);
  EXPECT_FALSE(selections.front()->getIgnoreNeutral());  // "yes" is not "YES"
  EXPECT_EQ(selections.back()->getName(), "CX");
  EXPECT_EQ(selections.back()->getTolerance(), 2.0);
  // Constant, then common, then control similarity rules.
  const auto& similarities = selection->getSimilarityRules();
  ASSERT_EQ(similarities.size(), 2u);
  EXPECT_EQ(similarities.front()->getName(), "K");
  // Absent and unrecognised differ: without the attribute the flag is true, while a present value
  // in the wrong case, such as the yes above, gives false.
  EXPECT_TRUE(similarities.back()->getIgnoreNeutral());  // missing means yes
  ASSERT_EQ(selection->getDatabaseLinks().size(), 1u);
  EXPECT_EQ(selection->getDatabaseLinks().front().getToName(), "Id");

  // The rotation element here has no MockupOrigin. It is then ignored as a whole: the origin stays
  // empty and the angles stay 0, although Rotxyz says 1 1 1.
  const auto empty = Read(
      "<DATABASE_ACCESS Path='p' FileExtension='e' FrameDuration='1'>"
      "<ENVIRONMENT_TO_MOCKUP Rotxyz='1 1 1'/></DATABASE_ACCESS>");
  EXPECT_EQ(empty->getObjective(), nullptr);
  EXPECT_EQ(empty->getDatabaseAccess()->getMockupOrigin(), "");
  EXPECT_EQ(empty->getDatabaseAccess()->getEnvironmentToMockupRotation(), (MS::tAngles{0, 0, 0}));
  // A document without an access yields a null pointer, not a default record, so callers have to
  // check before they use it.
  EXPECT_EQ(Read("")->getDatabaseAccess(), nullptr);
}

// Two kinds of failure: an enumeration string that does not match exactly, case included, raises
// BaseException 57 with the string in its message; a missing attribute or EXTRACTION child raises
// the exception of the XML layer.
TEST(MotionSelectionReading, FailuresOfTheDocument) {
  const struct {
    const char* body;
    int code;  // BaseException code, -1 for the XML layer's exception
    const char* message;
  } cases[] = {
      {"<RESULT Table='t' Name='n' Type='Trial'/>", 57, "Unknown result string ( Trial )"},
      {"<OBJECTIVE Table='t' Name='n' Optimum='max'/>", 57, "Unknown optimum string ( max )"},
      {"<SELECTION_CONTROL Table='t' Name='n' Tolerance='1' BodyPointName='B' "
       "KeyFrameName='K' Coordinate='x'/>",
       57, "Unknown coordinate string ( x )"},
      {"<SELECTION Table='t' Name='n'><EXTRACTION Type='TEXT' Source='' Extract='a'/>"
       "</SELECTION>",
       -1, nullptr},
      {"<SIMILARITY Table='t' Name='n' Sigma='1' Weight='1'/>", -1, nullptr},
      {"<DATABASE_ACCESS Path='p' FileExtension='e'/>", -1, nullptr},
  };
  for (const auto& c : cases) {
    // A rule read before the failing element is released again (leak check
    // under the sanitizers).
    const std::string body =
        "<SIMILARITY_CONSTANT Table='t' Name='k' Sigma='1' Weight='1' Constant='1'/>" +
        std::string(c.body);
    // The XML layer's exception is of another type and has no expected text in the table, so these
    // rows check the type alone and skip the code and message comparison.
    if (c.code < 0) {
      EXPECT_THROW(Read(body), NS_XMLInputOutput::XMLInputOutputException) << c.body;
      continue;
    }
    try {
      Read(body);
      // Reached only if the document was read without an exception, which would otherwise let the
      // row pass unnoticed.
      ADD_FAILURE() << c.body;
    } catch (const BaseException& e) {
      EXPECT_EQ(e.getErrorCode(), c.code);
      EXPECT_EQ(e.getMessage(), c.message);
    }
  }
}

// Clone, copy construction and assignment are checked after the source is gone, so a copy that
// shared a rule or the access with it would show up as use of freed memory.
TEST(MotionSelectionReading, CopiesAreDeep) {
  auto original = Read(kFull);
  std::unique_ptr<MS> cloned(original->clone());
  // Starts from a selection with no access, objective or rules, so the assignment below has to
  // create all of them and cannot just overwrite existing ones.
  MS assigned = *Read("");
  assigned = *original;
  MS& self = assigned;
  // Self-assignment must leave the content intact; an operator that released its own rules before
  // copying would lose them here.
  assigned = self;
  // Destroying the source before the loop is what gives the checks their force; after them it
  // would prove nothing.
  original.reset();
  for (const MS* copy : {static_cast<const MS*>(cloned.get()), static_cast<const MS*>(&assigned)}) {
    EXPECT_EQ(copy->getDatabaseAccess()->getPath(), "reach");
    EXPECT_EQ(copy->getObjective()->getName(), "Level");
    ASSERT_EQ(copy->getSelectionRules().size(), 2u);
    EXPECT_EQ(copy->getSelectionRules().back()->getName(), "CX");
    ASSERT_EQ(copy->getSimilarityRules().size(), 2u);
    const MotionSimulationTask task;
    // The copied rule must still be interpreted as its own kind: the first similarity is the
    // constant one, so it gives 7 from an empty task and without an access. The caller owns the
    // returned criterion.
    std::unique_ptr<MS::Similarity> s(
        copy->getSimilarityRules().front()->interpretation(task, {}, {}, nullptr));
    EXPECT_EQ(s->getValue(), 7.0);
  }
}

// Gives the rules all they can draw on: geometry in the kernel, a task with strategy, substrategy
// and environment, and an active manikin. The order in SetUp counts, since points can be made only
// once the geometry kernel is initialised.
class Interpretations : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    store_.Fill();
    // The mockup origin O lies at (0.5, -1, 2); the scipy test subtracts the same numbers, so both
    // places have to change together.
    const unsigned long origin = korvel_test::MotionStore::Make(GT_POINT, "O");
    ASSERT_EQ(set_point(origin, 0.5, -1, 2), 0);
    task_.strategy = "RIGHT_HAND";
    task_.subStrategies = {{"SPEED", "NORMAL"}};
    // Rules and access name the keys on the left, TARGET and SEAT; the task maps them to the
    // geometry names P and O.
    task_.environment = {{"TARGET", "P"}, {"SEAT", "O"}};
    const long man = Create("Man");
    ASSERT_GT(man, 0);
    // The interpretation gets no manikin argument; manikin rules read the active one, so it has to
    // be set before any of them runs.
    ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
  }
  // Runs even when SetUp stopped at a failed assertion, so the kernel is ended in that case too.
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }

  korvel_test::MotionStore store_;
  MotionSimulationTask task_;
};

// The rule's element with an EXTRACTION (or the attributes of a control
// rule); the element name decides selection or similarity.
struct RuleCase {
  const char* element;
  const char* extraction;  // Type, Extract ("" for a control rule)
  int code;                // 0 success, else the BaseException code
  const char* message;     // the failure message, or the criterion's text value
  // Compared for rows that succeed; in failure rows this and the selection type are just filled
  // with 0.
  int textFlag;
  int selectionType;
};

// Each row is turned into a document with a single rule, read and interpreted. A failing selection
// rule gives code 65, a failing similarity rule 66, and the message names the part that could not
// be resolved.
TEST_F(Interpretations, EveryRuleKindAgainstTheStandardMan) {
  // Only X has a value and the key frame is END. So X at END gives 12.5, Y fails because its text
  // is empty, and START fails because no restriction has that key frame.
  const ControlRestriction control("HAND_R", "12.5", "", "", "END");
  // The list holds pointers, so the restriction has to outlive each interpretation below.
  const MS::tRestrictions restrictions = {&control};
  // No origin and zero rotations leave points unchanged, so POS_Y of P (1, 2, 3) comes out as 2.
  const MS::DatabaseAccess plain("p", "csv", 0.04, "", {0, 0, 0}, {0, 0, 0});
  // Numbers are kept to six significant digits as text: 1756.2345 becomes 1756.23.
  const RuleCase cases[] = {
      {"SELECTION", "Type='CONSTANT' Extract='1756.2345'", 0, "1756.23", 0, MS::DESIGN},
      {"SELECTION", "Type='TEXT' Extract='abc'", 0, "abc", 1, MS::DESIGN},
      {"SELECTION", "Type='STRATEGY' Extract=''", 0, "RIGHT_HAND", 1, MS::STRATEGY},
      {"SELECTION", "Type='SUBSTRATEGY' Extract='SPEED'", 0, "NORMAL", 1, MS::SUBSTRATEGY},
      {"SELECTION", "Type='SUBSTRATEGY' Extract='HAND'", 65, "Extraction", 0, 0},
      {"SELECTION", "Type='MANIKIN' Extract='GENDER'", 0, "MALE", 1, MS::MANIKIN},
      {"SELECTION", "Type='MANIKIN' Extract='CURRENT_POSTURE'", 65, "EXTRACTION_TYPE", 0, 0},
      {"SELECTION", "Type='GEOMETRY' Extract='POS_Y'", 0, "2", 0, MS::DESIGN},
      {"SELECTION", "Type='DESIGN' Extract=''", 65, "Extraction", 0, 0},
      {"SELECTION", "Type='Other' Extract=''", 65, "Extraction", 0, 0},
      {"SIMILARITY", "Type='MANIKIN' Extract='GENDER'", 66, "EXTRACTION_TYPE", 0, 0},
      {"SIMILARITY", "Type='STRATEGY' Extract=''", 66, "CONTROL_TYPE", 0, 0},
      {"SIMILARITY", "Type='TEXT' Extract='abc'", 66, "CONTROL_TYPE", 0, 0},
      {"SELECTION_CONTROL", "BodyPointName='HAND_R' KeyFrameName='END' Coordinate='X'", 0, "12.5",
       0, MS::DESIGN},
      {"SELECTION_CONTROL", "BodyPointName='HAND_R' KeyFrameName='END' Coordinate='Y'", 65,
       "CONTROL_RESTRICTION", 0, 0},
      {"SIMILARITY_CONTROL", "BodyPointName='HAND_R' KeyFrameName='START' Coordinate='X'", 66,
       "CONTROL_RESTRICTION", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string element = c.element;
    const bool control = element.find("CONTROL") != std::string::npos;
    // True when the name begins with SELECTION, which covers the common and the control form; the
    // rest are similarity rules with Sigma and Weight in place of Tolerance.
    const bool selection = element.rfind("SELECTION", 0) == 0;
    std::string xml = "<" + element + " Table='t' Name='n' IgnoreNeutral='NO' " +
                      (selection ? "Tolerance='0.5' " : "Sigma='2' Weight='3' ");
    // A control rule carries its data as attributes and closes at once; the others get an
    // EXTRACTION child. Its Source is TARGET in every row, though the geometry row is the one that
    // needs it to find P.
    xml += control ? std::string(c.extraction) + "/>"
                   : "><EXTRACTION Source='TARGET' " + std::string(c.extraction) + "/></" +
                         element + ">";
    // Stands outside the try block on purpose of the check: an unknown type such as Other must
    // still be read without an error and fail only when it is interpreted.
    const auto rules = Read(xml);
    try {
      if (selection) {
        std::unique_ptr<MS::Selection> s(
            rules->getSelectionRules().front()->interpretation(task_, restrictions, {}, &plain));
        // Fails a row that expected an error but was interpreted; the reverse, an exception in a
        // success row, is caught by the code comparison in the handler.
        ASSERT_EQ(c.code, 0) << xml;
        EXPECT_EQ(s->getValue(), c.message) << xml;
        EXPECT_EQ(s->isTextValue(), c.textFlag) << xml;
        EXPECT_EQ(s->getSelectionType(), c.selectionType) << xml;
        EXPECT_EQ(s->getTolerance(), 0.5);
        // The element says NO in every row. The common rule passes that on as false, while the
        // criterion from a control rule reports true regardless.
        EXPECT_EQ(s->getIgnoreNeutral(), control) << xml;
      } else {
        std::unique_ptr<MS::Similarity> s(
            rules->getSimilarityRules().front()->interpretation(task_, restrictions, {}, &plain));
        ASSERT_EQ(c.code, 0) << xml;
        EXPECT_EQ(s->getValue(), 12.5);
        EXPECT_TRUE(s->getIgnoreNeutral());
      }
    } catch (const BaseException& e) {
      EXPECT_EQ(e.getErrorCode(), c.code) << xml;
      EXPECT_EQ(e.getMessage(), c.message) << xml;
      EXPECT_EQ(e.getSourceFile(), "MotionSelection");
    }
  }
}

// One body height goes through both rule kinds: the selection carries it as shortened text, the
// similarity as the full double, so the two may differ in the later digits.
TEST_F(Interpretations, NumbersAreRoundedThroughTextForSelectionsOnly) {
  const auto rules = Read(
      "<SELECTION Table='t' Name='h' Tolerance='1'>"
      "<EXTRACTION Type='MANIKIN' Source='' Extract='BODY_HEIGHT'/></SELECTION>"
      "<SIMILARITY Table='t' Name='h' Sigma='1' Weight='1'>"
      "<EXTRACTION Type='MANIKIN' Source='' Extract='BODY_HEIGHT'/></SIMILARITY>");
  long man = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&man), KVSERR_OK);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(man, &state), KVSERR_OK);
  // The state comes with an allocated shoe model string that belongs to the caller; only the
  // measures are needed, so it is released right away.
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  const double height = state.leadMeasures[0];
  std::unique_ptr<MS::Selection> selection(
      rules->getSelectionRules().front()->interpretation(task_, {}, {}, nullptr));
  EXPECT_EQ(selection->getValue(), AC_DoubleToString(height));
  std::unique_ptr<MS::Similarity> similarity(
      rules->getSimilarityRules().front()->interpretation(task_, {}, {}, nullptr));
  // Exact comparison is intended: any detour through text would change the digits.
  EXPECT_EQ(similarity->getValue(), height);
}

// For SEAT the vector to rotate is (1, 2, 3) - (0.5, -1, 2) = (0.5, 3, 1). An empty origin and one
// the task does not know, NOBODY, both subtract nothing and are no error.
TEST_F(Interpretations, GeometryInTheMockupFrameAgreesWithScipy) {
  // The script below repeats these angles as literals, so a change here needs the same change
  // there.
  const MS::tAngles rotation{30, -45, 110};
  const struct {
    const char* origin;
    double dx, dy, dz;  // the origin subtracted from P (1, 2, 3)
  } cases[] = {{"SEAT", 0.5, -1, 2}, {"", 0, 0, 0}, {"NOBODY", 0, 0, 0}};
  for (const auto& c : cases) {
    const MS::DatabaseAccess access("p", "csv", 0.04, c.origin, rotation, {0, 0, 0});
    // In scipy a lower-case xyz means turns about the fixed axes, x first, then y, then z; upper
    // case would turn about the moving axes and give other numbers.
    std::string script =
        "from scipy.spatial.transform import Rotation as R\n"
        "v = R.from_euler('xyz', [30, -45, 110], degrees=True).apply([" +
        std::to_string(1 - c.dx) + "," + std::to_string(2 - c.dy) + "," + std::to_string(3 - c.dz) +
        "])\nprint('%.12f %.12f %.12f' % tuple(v))\n";
    std::string out;
    ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script}, &out), 0);
    std::istringstream peer(out);
    // The script prints x, y and z on one line and each pass reads the next number, so the axes
    // must stay in this order.
    for (const char* axis : {"POS_X", "POS_Y", "POS_Z"}) {
      double expected = 0;
      peer >> expected;
      const auto rules = Read(std::string("<SIMILARITY Table='t' Name='n' Sigma='1' Weight='1'>"
                                          "<EXTRACTION Type='GEOMETRY' Source='TARGET' Extract='") +
                              axis + "'/></SIMILARITY>");
      std::unique_ptr<MS::Similarity> s(
          rules->getSimilarityRules().front()->interpretation(task_, {}, {}, &access));
      // The script prints twelve decimals, so its rounding stays well below the tolerance.
      EXPECT_NEAR(s->getValue(), expected, 1e-9) << c.origin << axis;
    }
  }
}

// The parameter record exists only if the document has both an access and an objective; the rules
// alone, or the rules with an access, give a null pointer.
TEST_F(Interpretations, ExtractionParameters) {
  const char kRules[] =
      "<SELECTION Table='t' Name='g' Tolerance='3'>"
      "<EXTRACTION Type='MANIKIN' Source='' Extract='GENDER'/></SELECTION>"
      "<SELECTION Table='t' Name='c' Tolerance=''>"
      "<EXTRACTION Type='CONSTANT' Source='' Extract='4.25'/></SELECTION>"
      "<SIMILARITY_CONSTANT Table='t' Name='k' Sigma='1' Weight='2' Constant='7'/>"
      "<RESULT Table='t' Name='Trial' Type='TRIAL'/>"
      "<DATABASE_LINK Table='t' Name='S' ToTable='s' ToName='Id'/>";
  const char kAccess[] = "<DATABASE_ACCESS Path='reach' FileExtension='csv' FrameDuration='0.04'/>";
  const char kObjective[] = "<OBJECTIVE Table='t' Name='x' Optimum='MAX'/>";
  for (const std::string& body : {std::string(kRules), kRules + std::string(kAccess)}) {
    const MotionSelectionExtraction extraction(task_, "/base/", {}, {}, *Read(body), {});
    EXPECT_EQ(extraction.getMotionSelectionParameters(), nullptr) << body;
  }
  // The selection passed in is a temporary that dies with this statement, so the records checked
  // below cannot lean on it. The pointer fetched next belongs to the extraction and is not freed
  // here.
  const MotionSelectionExtraction extraction(task_, "/base/", {}, {},
                                             *Read(kRules + std::string(kAccess) + kObjective), {});
  const auto* p = extraction.getMotionSelectionParameters();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->baseDirectory, "/base/");
  EXPECT_TRUE(p->maximise);
  EXPECT_EQ(p->database.path, "reach");
  ASSERT_EQ(p->selections.size(), 2u);
  // The document gives Tolerance 3, but GENDER yields text, so the tolerance is replaced by -1 and
  // the number is 0; only the text value counts.
  EXPECT_EQ(p->selections[0].tolerance, -1.0);  // a text criterion
  EXPECT_EQ(p->selections[0].value, 0.0);
  EXPECT_EQ(p->selections[0].textValue, "MALE");
  EXPECT_EQ(p->selections[1].tolerance, -1.0);  // empty Tolerance
  // The constant is still converted to a number although the empty Tolerance asks for a text
  // comparison.
  EXPECT_EQ(p->selections[1].value, 4.25);
  ASSERT_EQ(p->similarities.size(), 1u);
  EXPECT_EQ(p->similarities[0].value, 7.0);
  EXPECT_EQ(p->results.size(), 1u);
  EXPECT_EQ(p->links.size(), 1u);
  // Numbers outside the known types, above as well as below, give a bracketed placeholder, not a
  // failure.
  EXPECT_EQ(AC_SelectionTypeName(7), "[unknown selection type]");
  EXPECT_EQ(AC_SelectionTypeName(4), "SUBSTRATEGY");
  EXPECT_EQ(AC_ResultTypeName(-1), "[unknown result type]");
  EXPECT_EQ(AC_ResultTypeName(3), "COMMAND_FILE");
}

}  // namespace KORVEL_UNITY_ID
