// User-model files read without the kernel: the document's sections, units
// and malformed values, the joint-limit table, the flare angle, the
// vision-field parameters and the run-time file lookup.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "misc/autonom/proc_base.h"
#include "misc/palomir/palomir_functions.h"
#include "misc/palomir/palomir_user_model.h"
#include "misc/tests/palomir_test_document.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

// A user-model document with the given general, anthropometric, motor and
// vision contents ("-" leaves the section out).
std::string Document(const std::string& anthropometric, const std::string& motor = "",
                     const std::string& vision = "", const std::string& gender = "male",
                     const std::string& age = "18-29") {
  // Motor and vision default to the empty string, not "-", so Document("") still has both
  // sections, present but empty. A test that needs a section missing has to pass "-" itself.
  return korvel_test::UserModelDocument(anthropometric, motor, vision, gender, age);
}

// The acuity goes in as raw text, so blanks or a word such as " 0.6 " or "good" reach the reader
// unchanged.
std::string Eye(const std::string& acuity) {
  return "<eye><visualAcuity>" + acuity + "</visualAcuity></eye>";
}

// The run-time directory is kept for the rest of the process once found:
// the lookup runs in a fresh process of its own.
bool LookupInAFreshProcess() {
  {
    // The failing lookup has to come first: once a directory is found it is kept, and an unset
    // variable would no longer be noticed. The failure itself is not kept, as the next block
    // succeeds in the same process.
    ScopedEnv unset("KORVEL_RT", std::nullopt);
    try {
      ProcBase::getRuntimeFileName("palomir", "x");
      return false;
    } catch (const ProcessError& e) {
      if (e.getErrorCode() != PROC_ENV_NOT_SET || e.getErrorNumber() != 4 ||
          e.getErrorClass() != "ProcessError" || e.getMessage() != "ProcBase")
        return false;
    }
  }
  {
    // The first successful lookup fixes the directory. The path is directory, component and file
    // name: "/opt/rt", "palomir" and "x" give "/opt/rt/palomir/x".
    ScopedEnv set("KORVEL_RT", std::string("/opt/rt"));
    if (ProcBase::getRuntimeFileName("palomir", "x") != "/opt/rt/palomir/x") return false;
  }
  // A later change of the variable must have no effect, so the answer stays "/opt/rt" and not
  // "/elsewhere".
  ScopedEnv other("KORVEL_RT", std::string("/elsewhere"));
  return ProcBase::getRuntimeDir() == "/opt/rt";
}

TEST(RuntimeFiles, LookupThroughKorvelRtAndErrorClasses) {
  // The threadsafe style starts the test binary anew for the child instead of just forking. A fork
  // would inherit a run-time directory that an earlier test in this process had already found.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A failed check inside the child does not reach the parent, so the result travels as the exit
  // code: 0 for success, 1 for a mismatch.
  EXPECT_EXIT(std::exit(LookupInAFreshProcess() ? 0 : 1), ::testing::ExitedWithCode(0), "");
  // A drive letter with its colon is enough, even with no slash after it, and so is a leading
  // slash. A single letter and the empty string must be answered without relying on a second
  // character.
  for (const auto& row : {std::pair<const char*, bool>{"C:", true},
                          {"c:\\rt", true},
                          {"/usr", true},
                          {"dir/file", false},
                          {"a", false},
                          {"", false}})
    EXPECT_EQ(ProcBase::isAbsolute(row.first), row.second) << row.first;

  // Plain overrides nothing, so the checks see what BaseError itself supplies: number -1 and its
  // own class name, where ProcessError above reports 4 and "ProcessError".
  struct Plain : BaseError {
    Plain() : BaseError("Test", 1) {}
  };
  EXPECT_EQ(Plain().getErrorNumber(), -1);
  EXPECT_EQ(Plain().getErrorClass(), "BaseError");
}

// Every test gets its own fixture object and so its own directory. Write uses one fixed file name,
// so a second call in a test replaces the document of the first, and a model must be built from it
// before the next Write.
class UserModelFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& content) { return dir_.write("model.usi", content); }
  TempDir dir_;
};

TEST_F(UserModelFile, ParametersSideGroupsAndUnits) {
  // Lengths come out in millimetres and weight in kilograms: 19.5 cm becomes 195 and 81500 g
  // becomes 81.5. The stature of 1.75 m would be 1750, but the 176 cm at the end leaves 1760.
  // bideltoidBreadth has a value but no unit and is dropped, so an element needs both.
  // extraParameter is kept although no other test knows it.
  const std::string file = Write(
      Document("<stature measureUnits=\"m\" value=\"1.75\"/>"
               "<weight measureUnits=\"g\" value=\"81500\"/>"
               "<headLength measureUnits=\"cm\" value=\"19.5\"/>"
               "<headBreadth measureUnits=\"mm\" value=\"152\"/>"
               "<sittingHeight measureUnits=\"cm\" value=\"\"/>"
               "<bideltoidBreadth value=\"45\"/>"
               "<waistCircumference measureUnits=\"cm\" value=\"eighty\"/>"
               "<upperLimbAnthropometric leftRight=\"left\">"
               "<shoulderElbowLength measureUnits=\"cm\" value=\"36\"><deep measureUnits=\"cm\" "
               "value=\"1\"/></shoulderElbowLength></upperLimbAnthropometric>"
               "<upperLimbAnthropometric leftRight=\"right\">"
               "<shoulderElbowLength measureUnits=\"cm\" value=\"37\"/></upperLimbAnthropometric>"
               "<extraParameter measureUnits=\"cm\" value=\"2\"/>"
               "<stature measureUnits=\"cm\" value=\"176\"/>"));
  const PalomirUserModel model(file, false, false);
  EXPECT_EQ(model.getGender(), "male");
  EXPECT_EQ(model.getAgeGroup(), "18-29");
  // Parameters of a side group get a composed key of group, side and element, so the left and
  // right shoulderElbowLength do not overwrite each other as the two statures do.
  const std::map<std::string, double> expected = {
      {"extraParameter", 20.0},
      {"headBreadth", 152.0},  // an unknown unit is taken as it is
      {"headLength", 195.0},
      // A later element of the same name replaces an earlier one.
      {"stature", 1760.0},
      {"upperLimbAnthropometric-left-shoulderElbowLength", 360.0},
      {"upperLimbAnthropometric-right-shoulderElbowLength", 370.0},
      {"weight", 81.5},
  };
  // Empty, missing and non-numeric values are skipped; nothing below a side
  // group's children is read.
  ASSERT_EQ(model.getParameterValues().size(), expected.size());
  for (const auto& entry : expected)
    EXPECT_DOUBLE_EQ(model.getParameterValues().at(entry.first), entry.second) << entry.first;
  // Both flags were false, so the limits stay empty and the acuity keeps its 0.0.
  EXPECT_TRUE(model.getUpperJointLimits().empty());
  EXPECT_EQ(model.getVisualAcuity(), 0.0);
}

TEST_F(UserModelFile, MotorSectionGivesJointLimitNames) {
  // Three entries must be dropped: the neck extension because "Degrees" differs in case from
  // "degrees", the lateral flexion because it has no maxValue, and the elbow flexion because
  // radians are not converted.
  const std::string file =
      Write(Document("",
                     "<neck><flexion measureUnits=\"degrees\" maxValue=\"60\"/>"
                     "<extension measureUnits=\"Degrees\" maxValue=\"50\"/>"
                     "<leftLateralFlexion measureUnits=\"degrees\"/></neck>"
                     "<upper leftRight=\"left\"><shoulder><abduction measureUnits=\"degrees\" "
                     "maxValue=\"150\"/></shoulder><elbow><flexion measureUnits=\"rad\" "
                     "maxValue=\"2\"/></elbow></upper>"
                     "<upper leftRight=\"right\"><shoulder><flexion measureUnits=\"degrees\" "
                     "maxValue=\"170\"/></shoulder></upper>"));
  const PalomirUserModel with(file, true, false);
  // The key is joint, movement and then the side, if there is one. The enclosing "upper" does not
  // appear in it, and the side stands last, unlike in the anthropometric keys.
  const std::map<std::string, double> expected = {{"neck-flexion", 60.0},
                                                  {"shoulder-abduction-left", 150.0},
                                                  {"shoulder-flexion-right", 170.0}};
  EXPECT_EQ(with.getUpperJointLimits(), expected);
  // The same file without the joint flag: a filled motor section is ignored.
  const PalomirUserModel without(file, false, false);
  EXPECT_TRUE(without.getUpperJointLimits().empty());
}

TEST_F(UserModelFile, VisionIsTheMeanAcuity) {
  // The mean is (0.4 + 0.6) / 2 = 0.5, and the blanks around 0.6 must not spoil the number.
  EXPECT_DOUBLE_EQ(PalomirUserModel(Write(Document("", "", Eye("0.4") + Eye(" 0.6 "))), false, true)
                       .getVisualAcuity(),
                   0.5);
  // Without any eye the mean is undefined: no acuity, never NaN.
  EXPECT_EQ(PalomirUserModel(Write(Document("", "", "")), false, true).getVisualAcuity(), 0.0);
  // The eye is valid here, but vision is not asked for, so the acuity stays 0.0.
  EXPECT_EQ(PalomirUserModel(Write(Document("", "", Eye("0.4"))), false, false).getVisualAcuity(),
            0.0);
}

TEST_F(UserModelFile, IncompleteDocumentsFailAndAnEmptyGenderDoesNot) {
  // joints and vision are the two flags handed to the constructor; fails tells whether the
  // constructor has to throw.
  struct Row {
    const char* what;
    std::string document;
    bool joints, vision, fails;
  };
  // The general and anthropometric sections are required whatever the flags, though an empty
  // anthropometric section will do. Motor and vision are required when their flag asks for them.
  // The row without a general section spells out its document, because Document puts that section
  // in every time.
  const Row rows[] = {
      {"no anthropometric section", Document("-"), false, false, true},
      {"no motor section, not asked for", Document("", "-"), false, false, false},
      {"no motor section, asked for", Document("", "-"), true, false, true},
      {"no vision section, asked for", Document("", "", "-"), false, true, true},
      {"an eye without acuity", Document("", "", "<eye/>"), false, true, true},
      {"an acuity that is not a number", Document("", "", Eye("good")), false, true, true},
      {"no general section", "<u><capabilityModel><anthropometric/></capabilityModel></u>", false,
       false, true},
      {"not XML", "<u><capabilityModel>", false, false, true},
      {"empty gender", Document("", "", "", ""), false, false, false},
  };
  for (const Row& row : rows) {
    const std::string file = Write(row.document);
    bool failed = false;
    // The start value differs from the empty string, so an empty gender that was really read can
    // be told from one never assigned.
    std::string gender = "-";
    try {
      gender = PalomirUserModel(file, row.joints, row.vision).getGender();
    } catch (...) {
      failed = true;
    }
    EXPECT_EQ(failed, row.fails) << row.what;
    if (!row.fails) {
      // The expected gender comes from the document text: empty if the element is empty, otherwise
      // the "male" that Document fills in.
      const bool empty = row.document.find("<gender></gender>") != std::string::npos;
      EXPECT_EQ(gender, empty ? "" : "male") << row.what;
    }
  }
  // A missing file has to throw as well, not give a model without parameters.
  EXPECT_ANY_THROW(PalomirUserModel(dir_.file("missing.usi"), false, false));
}

// The table and the conversion have to stay in step: DBL_MAX is the answer for a name without a
// conversion, so a name added to the table alone fails in the loop. Each entry also names exactly
// one axis, not a combination.
TEST(JointLimitTable, EveryNameHasItsConversion) {
  const auto& table = PalomirUserModel::jointLimitTable();
  EXPECT_EQ(table.size(), 60u);
  std::set<std::string> joints;
  for (const auto& entry : table) {
    EXPECT_NE(PalomirUserModel::calcKorvelBoundary(entry.first, 30.0), DBL_MAX) << entry.first;
    EXPECT_TRUE(entry.second.dof == DOF_X || entry.second.dof == DOF_Y ||
                entry.second.dof == DOF_Z);
    joints.insert(entry.second.jointNames);
  }
  // The 60 names share these 14 strings, as a joint has several movements. An entry that moves
  // several joints holds them in one string joined by underscores, such as "GKH_GHH".
  EXPECT_EQ(joints,
            (std::set<std::string>{"GELL", "GELR", "GHAL", "GHAR", "GHUL", "GHUR", "GKNL", "GKNR",
                                   "GSL", "GSR", "GSPL", "GSPR", "GKH_GHH", "GLK_GLL_GBL_GBB"}));
  struct Row {
    const char* name;
    double kernel;  // of a file angle of 30
    long dof;
    PalomirUserModel::DOFInfo::LowerUpper bound;
  };
  using D = PalomirUserModel::DOFInfo;
  // A file angle is a plain amount, while the kernel bound has a sign, an offset and a side of the
  // range. Wrist flexion of 30 is the lower bound -150 on the left but the upper bound 150 on the
  // right, so left and right cannot share an entry.
  const Row rows[] = {
      {"shoulder-abduction-left", -60.0, DOF_Y, D::LOWER},
      {"shoulder-adduction-right", 120.0, DOF_Y, D::UPPER},
      {"shoulder-internalRotation-right", -30.0, DOF_X, D::LOWER},
      {"wrist-flexion-left", -150.0, DOF_Y, D::LOWER},
      {"wrist-flexion-right", 150.0, DOF_Y, D::UPPER},
      {"wrist-radialDeviation-right", -30.0, DOF_Z, D::LOWER},
      {"hip-abduction-right", -30.0, DOF_Y, D::LOWER},
      {"ankle-plantarFlexion-left", -60.0, DOF_Z, D::LOWER},
      {"ankle-dorsiFlexion-right", 120.0, DOF_Z, D::UPPER},
      {"neck-flexion", 30.0, DOF_Z, D::UPPER},
      {"spinalColumn-rightLateralRotation", -30.0, DOF_X, D::LOWER},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PalomirUserModel::calcKorvelBoundary(row.name, 30.0), row.kernel) << row.name;
    EXPECT_EQ(table.at(row.name).dof, row.dof) << row.name;
    EXPECT_EQ(table.at(row.name).lowerUpper, row.bound) << row.name;
  }
  // This name has no conversion, and as every table name has one, it is not in the table either.
  EXPECT_EQ(PalomirUserModel::calcKorvelBoundary("elbow-extension-left", 30.0), DBL_MAX);
}

TEST(FlareAngle, BreakpointsInterpolationAndRefusals) {
  // The ratio of visus to max counts: 0.2 of 2.0 gives the same 24 degrees as 0.1 of 1.0, and a
  // visus equal to max gives 0. The answer -1 marks a refusal and cannot be taken for an angle, as
  // those here run from 0 to 24. Refused are a ratio of 0.05, a visus above max, NaN in either
  // place, and 2.5 of 3.0 although its ratio is in range.
  const struct {
    double visus, max, angle;
  } rows[] = {{0.1, 1.0, 24.0}, {0.25, 1.0, 8.75}, {1.0, 1.0, 0.0},  {0.5, 1.0, 2.0},
              {0.7, 1.0, 0.65}, {2.0, 2.0, 0.0},   {0.2, 2.0, 24.0}, {0.05, 1.0, -1.0},
              {1.2, 1.0, -1.0}, {0.5, 0.05, -1.0}, {2.5, 3.0, -1.0}, {NAN, 1.0, -1.0},
              {0.5, NAN, -1.0}};
  for (const auto& row : rows)
    EXPECT_NEAR(calcFlareAngle(row.visus, row.max), row.angle, 1e-12)
        << row.visus << " " << row.max;
}

bool DefaultVisionField() {
  // The function fills nine doubles in an array the caller supplies.
  double parameters[9] = {};
  const double expected[9] = {2.5, -15, 15, -30, 0, -60, 60, -60, 30};
  bool same = PALOMIR_GetVisionFieldParameters(parameters) == 0;
  for (int i = 0; i < 9; ++i) same = same && parameters[i] == expected[i];
  return same;
}

// Only an import changes them: a fresh process sees the defaults.
TEST(VisionFieldParameters, DefaultsBeforeAnyImport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A null array is refused with 3, while 0 means success.
  EXPECT_EQ(PALOMIR_GetVisionFieldParameters(nullptr), 3);
  EXPECT_EXIT(std::exit(DefaultVisionField() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace KORVEL_UNITY_ID
