// The interface utilities: the typology of body-dimension files saved from
// the standard Man, the nation functions against the shipped nation data,
// manikin filters, and file-name records that empty themselves on the
// first change of the part they were loaded for.
#include "ngkernel/interface/if_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/nation_info.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/condition/interpreter.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/ref_point/ref_point_container.h"
#include "ngkernel/common_code/skin/skin.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/move_posture.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::KorvelManikin;
using NSKorvel::Typology;
using NSKorvel::NSInterface::IfUtil;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::AddManikinInfoAttr;
using NSModelFoundation::AddStringInfo;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;

using interface_test::ErrorOf;

// The text of the file-name record `name`; "<none>" without one.
std::string Record(const BasicManikin& manikin, const std::string& name) {
  const auto* attribute =
      dynamic_cast<const AddManikinInfoAttr*>(manikin.getAttrList().findAttribute(name));
  // get() is reached only with a non-null attribute. The second cast rejects information that
  // isn't a string.
  const auto* info = attribute ? dynamic_cast<const AddStringInfo*>(attribute->get()) : nullptr;
  return info ? info->getInfoString() : "<none>";
}

// Gives every test its own Man, a temporary directory and the installed standard body. The Man is
// changed in place by the helpers, so within one test the effects of earlier calls stay on it.
class IfUtilTest : public ::testing::Test {
 protected:
  // Nation data is shared static state, so it is reset after each test to keep one test's data out
  // of the next. GoogleTest calls this before the fixture's members are destroyed, while the
  // installation still exists.
  void TearDown() override { NSCommonCode::NationInfo::reset(); }

  // Saves the body dimensions of the Man, with typology information of
  // that gender and type when `gender` is not empty.
  std::string SaveBodyDims(const std::string& name, const std::string& gender,
                           const std::string& type, ModelFile::StoreMethod method) {
    // An empty gender adds nothing but also removes nothing: typology information from an earlier
    // call would still be saved. A case that needs a Man without it has to run before any other.
    if (!gender.empty()) {
      auto* info = new Typology::TypologyInfo;
      info->setGender(gender);
      info->setNation("Germany");
      info->setAgeGroup("18-29");
      info->setAccelerationYear(2012);
      info->setType(type, 1754.5, 880.25, 912.0);
      man_.getAttrList().addAttribute(
          new AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
    }
    // Built only after the attribute is in place, because the typology information has to be on
    // the Man when his dimensions are taken for the file.
    const NSModelFoundation::BodyDimensions dims(man_, false);
    const std::string path = dir_.file(name);
    ModelFile(path).save(dims, method);
    return path;
  }

  void MovePosture() { interface_test::MovePosture(man_); }

  // Members are constructed in this order and destroyed in reverse, so the installation is there
  // before the Man is created and outlasts him.
  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir dir_;
  KorvelManikin man_{"Adam", "Man"};
};

// Writes each type string to a file and reads it back through the facade. For adults the three
// characters are height, corpulence and proportion, a digit giving the class one below it: "2-3"
// reads as 1, 3, 2, where the dash is corpulence 3. In "---" the dashes give 5, 3, 3. For a child
// the string is an age in months, with or without " m": "48" and "30 m" give 48 and 30.
TEST_F(IfUtilTest, TypologyOfBodyDimensionFiles) {
  struct Case {
    const char* gender;
    const char* type;
    int error;  // 0: read
    // Compared only when error is 0; the zeros in the failing rows are fillers.
    int height, corpulence, proportion, months;
  };
  // Classes 2, 1, 0 and months -9: the presets, left as they were.
  const Case cases[] = {
      {"", "", 90074, 0, 0, 0, 0},  // first: the Man has no typology information yet
      {"Man", "2-3", 0, 1, 3, 2, -9},     {"Woman", "513", 0, 4, 0, 2, -9},
      {"Man", "---", 0, 5, 3, 3, -9},     {"Man", "6-1", 90070, 0, 0, 0, 0},
      {"Man", "21", 90070, 0, 0, 0, 0},   {"Man", "14-", 90070, 0, 0, 0, 0},
      {"Man", "", 90070, 0, 0, 0, 0},     {"Child", "48", 0, 2, 1, 0, 48},
      {"Child", "4x", 90070, 0, 0, 0, 0}, {"Child", "", 90070, 0, 0, 0, 0},
      {"Child", "30 m", 0, 2, 1, 0, 30},  {"Child", "30 mm", 90070, 0, 0, 0, 0},
      {"Child", " m", 90070, 0, 0, 0, 0},
  };
  // Numbers the files across both loops, so that no save reuses a name: 14 cases with two store
  // methods give dims0.bdm to dims27.bdm.
  int n = 0;
  for (const Case& c : cases) {
    for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::Zipped}) {
      SCOPED_TRACE(std::string(c.gender) + " '" + c.type + "' method " + std::to_string(method));
      const std::string path =
          SaveBodyDims("dims" + std::to_string(n++) + ".bdm", c.gender, c.type, method);
      std::string gender, nation, age_group;
      // These presets show which outputs a read leaves alone. A child's file must keep the classes
      // 2, 1, 0, and an adult's file must keep months at -9, a value no age can have.
      auto height = Manikin::MEDIUM_BODY_HEIGHT;
      auto corpulence = Manikin::MEDIUM_WAIST;
      auto proportion = Manikin::SHORT_TORSO;
      int months = -9, year = 0;
      double body_height = 0, waist = 0, sitting = 0;
      std::string text;
      // ErrorOf gives 0 when the call throws nothing, so successful and failing rows share one
      // check; text then explains an unexpected code.
      const int error = ErrorOf(
          [&] {
            IfUtil::getInfoFromBodyDimFile(path, gender, nation, age_group, height, corpulence,
                                           proportion, months, year, body_height, waist, sitting);
          },
          &text);
      EXPECT_EQ(error, c.error) << text;
      if (c.error == 90070) {
        EXPECT_EQ(text, "Invalid type string");
      }
      if (c.error == 90074) {
        EXPECT_EQ(text, "Body dimension data set is missing its typology info");
      }
      // Outputs are meaningful only after an expected success. If just one of the two codes is
      // set, the mismatch has already been reported above, and comparing values would only add
      // noise.
      if (error || c.error) continue;
      EXPECT_EQ(gender, c.gender);
      EXPECT_EQ(nation, "Germany");
      EXPECT_EQ(age_group, "18-29");
      EXPECT_EQ(year, 2012);
      // Exact comparison is intended: 1754.5, 880.25 and 912 have exact binary forms, so a correct
      // trip through the file loses nothing.
      EXPECT_EQ(body_height, 1754.5);
      EXPECT_EQ(waist, 880.25);
      EXPECT_EQ(sitting, 912.0);
      EXPECT_EQ(static_cast<int>(height), c.height);
      EXPECT_EQ(static_cast<int>(corpulence), c.corpulence);
      EXPECT_EQ(static_cast<int>(proportion), c.proportion);
      EXPECT_EQ(months, c.months);
    }
  }
  std::string a, b, c;
  Manikin::TypologyHeight h{};
  Manikin::TypologyCorpulence w{};
  Manikin::TypologyProportion p{};
  int m = 0, y = 0;
  double d1 = 0, d2 = 0, d3 = 0;
  const int missing = ErrorOf([&] {
    IfUtil::getInfoFromBodyDimFile(dir_.file("none.bdm"), a, b, c, h, w, p, m, y, d1, d2, d3);
  });
  // A file that doesn't exist must fail, yet not with the code for a readable data set that lacks
  // typology information.
  EXPECT_NE(missing, 0);  // the reader's failure, converted
  EXPECT_NE(missing, 90074);
}

// The nations of a shipped nation file, each with its age groups and
// acceleration years, read with a regular expression.
struct NationRecord {
  std::vector<std::string> groups;
  int start = 0, end = 0, ref = 0;
};
// Reads the file without the nation classes, so the test has an independent source to compare
// with. A file that can't be opened gives empty text and thus an empty map, which the caller has
// to check for.
std::map<std::string, NationRecord> ReadNations(const std::string& gender) {
  std::ifstream in(korvel_test::SourceDir() + "/runtime/data/anthropometry/typology/" + gender +
                   ".nations");
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  std::map<std::string, NationRecord> out;
  // The attributes must stand in exactly this order. The body is matched with [\s\S] because a dot
  // stops at line ends, and lazily, so that a match ends at the first closing tag instead of
  // swallowing the following nations.
  const std::regex nation(
      "<MNation Name=\"([^\"]*)\" StartYear=\"([0-9]+)\" EndYear=\"([0-9]+)\" "
      "RefYear=\"([0-9]+)\"[^>]*>([\\s\\S]*?)</MNation>");
  const std::regex group("<MAgeGroup Name=\"([^\"]*)\"");
  // The default-constructed `end` serves both loops. The iterators refer into `text`, which is why
  // it is a named string that outlives them.
  for (std::sregex_iterator it(text.begin(), text.end(), nation), end; it != end; ++it) {
    NationRecord& record = out[(*it)[1]];
    record.start = std::stoi((*it)[2]);
    record.end = std::stoi((*it)[3]);
    record.ref = std::stoi((*it)[4]);
    // Copied into a named string for the same reason: the inner iterator would dangle on a
    // temporary.
    const std::string body = (*it)[5];
    for (std::sregex_iterator g(body.begin(), body.end(), group); g != end; ++g) {
      record.groups.push_back((*g)[1]);
    }
  }
  return out;
}

// Walks all listed nations, checking that the mappings invert each other, then compares age groups
// and years with the file for men. Unknown nations come last.
TEST_F(IfUtilTest, NationFunctionsAnswerFromTheNationData) {
  const std::map<std::string, NationRecord> men = ReadNations("Man");
  ASSERT_FALSE(men.empty());
  const std::vector<tNation> nations = IfUtil::listNations();
  const std::vector<std::string> names = IfUtil::listNationTypologyStrings();
  ASSERT_EQ(nations.size(), names.size());
  ASSERT_FALSE(nations.empty());
  // Counts the nations that got as far as the file comparison. Without it, a loop that skipped
  // every nation would pass unnoticed.
  int compared = 0;
  for (std::size_t i = 0; i < nations.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(IfUtil::mapNation(nations[i]), names[i]);
    EXPECT_EQ(IfUtil::mapNation(names[i]), nations[i]);
    std::string typology;
    EXPECT_TRUE(IfUtil::getNationTypologyString(nations[i], typology));
    EXPECT_EQ(typology, names[i]);
    // The id's value is not fixed by the test; what counts is that it leads back to the same
    // constant.
    long id = 0;
    tNation back = NATION_UNKNOWN;
    ASSERT_TRUE(IfUtil::getIdForNation(nations[i], id));
    ASSERT_TRUE(IfUtil::getNationForId(id, back));
    EXPECT_EQ(back, nations[i]);

    const auto found = men.find(names[i]);
    std::vector<IfUtil::TAgeGroup> by_name, by_constant;
    // Nations absent from the men's file, or without age groups for men, have nothing to compare
    // and are skipped after the mapping checks.
    if (found == men.end() || !IfUtil::getNationAgeGroups(names[i], GENDER_MAN, by_name)) continue;
    // Access by constant must give the same groups in the same order as access by name.
    ASSERT_TRUE(IfUtil::getNationAgeGroupsFortNation(nations[i], GENDER_MAN, by_constant));
    ASSERT_EQ(by_name.size(), by_constant.size());
    std::vector<std::string> group_names;
    for (std::size_t g = 0; g < by_name.size(); ++g) {
      EXPECT_EQ(by_name[g].name, by_constant[g].name);
      EXPECT_EQ(by_name[g].ageGroup, by_constant[g].ageGroup);
      EXPECT_EQ(IfUtil::mapAgeGroup(by_name[g].ageGroup, nations[i], GENDER_MAN), by_name[g].name);
      EXPECT_EQ(IfUtil::mapAgeGroup(by_name[g].name, nations[i], GENDER_MAN), by_name[g].ageGroup);
      group_names.push_back(by_name[g].name);
    }
    // Every group the table keeps is one of the file's.
    for (const std::string& g : group_names) {
      // Checked in one direction only: the file may list groups that the table doesn't return.
      EXPECT_NE(std::find(found->second.groups.begin(), found->second.groups.end(), g),
                found->second.groups.end())
          << g;
    }
    int start = 0, end = 0, ref = 0;
    ASSERT_TRUE(IfUtil::getNationAccelerationRange(names[i], GENDER_MAN, start, end, ref));
    EXPECT_EQ(start, found->second.start);
    EXPECT_EQ(end, found->second.end);
    EXPECT_EQ(ref, found->second.ref);
    ++compared;
  }
  EXPECT_GT(compared, 0);
  EXPECT_NE(men.find("Germany"), men.end());

  // Filled beforehand, so that a failed query that cleared or overwrote the caller's list would
  // show.
  std::vector<IfUtil::TAgeGroup> untouched(1);
  untouched[0].name = "kept";
  EXPECT_FALSE(IfUtil::getNationAgeGroups("Atlantis", GENDER_MAN, untouched));
  EXPECT_FALSE(IfUtil::getNationAgeGroupsFortNation(NATION_UNKNOWN, GENDER_MAN, untouched));
  ASSERT_EQ(untouched.size(), 1u);
  EXPECT_EQ(untouched[0].name, "kept");
  std::string typology = "kept";
  EXPECT_FALSE(IfUtil::getNationTypologyString(NATION_UNKNOWN, typology));
  int start = 0, end = 0, ref = 0;
  EXPECT_FALSE(IfUtil::getNationAccelerationRange("Atlantis", GENDER_MAN, start, end, ref));
  EXPECT_EQ(IfUtil::mapNation("Atlantis"), NATION_UNKNOWN);

  std::vector<tNation> all;
  std::vector<std::string> enum_names;
  IfUtil::getAllNationEnumStrings(all, enum_names);
  EXPECT_EQ(all.size(), enum_names.size());
  EXPECT_FALSE(all.empty());
}

TEST_F(IfUtilTest, FiltersAndTheirSyntax) {
  std::string error;
  EXPECT_EQ(IfUtil::createInterpreterForExpression("", error), nullptr);
  EXPECT_EQ(error, "Tokenizer:Empty expression!");

  // Both halves must hold for the fixture's Man: his name "Adam" fits the pattern "Ad*", and the
  // type "Man" counts as "male".
  NSCommonCode::Interpreter* interpreter = IfUtil::createInterpreterForExpression(
      "ManikinID() = \"Ad*\" and Gender() = \"male\"", error);
  ASSERT_NE(interpreter, nullptr) << error;
  // The facade must not own the manikin, which is a member of the fixture and is destroyed with
  // it.
  Manikin facade(&man_, false);
  bool result = false;
  EXPECT_TRUE(IfUtil::evaluate(interpreter, facade, result, error)) << error;
  EXPECT_TRUE(result);
  // An interpreter that was created is given back through this call; null is accepted as well.
  IfUtil::deleteInterpreter(interpreter);
  IfUtil::deleteInterpreter(nullptr);
  // Evaluating without an interpreter is reported through the return value and the message, not by
  // an exception.
  EXPECT_FALSE(IfUtil::evaluate(nullptr, facade, result, error));
  EXPECT_EQ(error, "Interpreter:No expression to evaluate!");

  IfUtil::TInterpreterSyntax syntax;
  IfUtil::getInterpreterSyntax(syntax);
  EXPECT_EQ(syntax.variables, "Role|Gender|Nation|Dim|Weight|ManikinID|Shoe");
  EXPECT_EQ(syntax.numbers, "\\b[0-9]+\\.?[0-9]+\\b");
  EXPECT_EQ(syntax.strings, "\"{1}[^\"]*\"{1}");
  EXPECT_EQ(syntax.logicalOperators, "and|or|not");
  EXPECT_EQ(syntax.comparisonOperators, "[<]|[>]|<=|>=|[=]|!=");
  EXPECT_EQ(syntax.parentheses, "[(]|[)]");
}

TEST_F(IfUtilTest, NameRecordsEmptyOnTheirFirstChangeOnly) {
  IfUtil::registerForNamesAndBPActivity(man_, "names.def");
  EXPECT_EQ(Record(man_, "NamesAndActivityFileName"), "names.def");
  man_.setUserDefName("STE", "Trunk0");
  EXPECT_EQ(Record(man_, "NamesAndActivityFileName"), "");

  // Two records waiting for different kinds of change. Moving the posture must empty the first and
  // leave the second, which shows that each one reacts to its own kind only.
  IfUtil::setStringInfo(man_, "PostureFileName", BasicManikin::kPostureChanged, "p.pos");
  IfUtil::setStringInfo(man_, "BodyMeasureFileName", BasicManikin::kAnthropometryChanged, "b");
  MovePosture();
  EXPECT_EQ(Record(man_, "PostureFileName"), "");
  EXPECT_EQ(Record(man_, "BodyMeasureFileName"), "b");  // another change

  // A second record replaces the first.
  IfUtil::setStringInfo(man_, "PostureFileName", BasicManikin::kPostureChanged, "q.pos");
  // The earlier posture record was already emptied by the move, so this also shows that a new
  // registration fills the name again.
  EXPECT_EQ(Record(man_, "PostureFileName"), "q.pos");
}

TEST_F(IfUtilTest, RefPointRecordEmptiesWhenAReferencePointMoves) {
  NSCommonCode::RefPointContainer* container = man_.getRefPointContainer();
  ASSERT_NE(container, nullptr);
  NSCommonCode::NSSkin::SlicedSkin* skin = nullptr;
  // The skin is found by its type among the attached objects; reference points are created from it
  // below.
  for (auto* object : man_.getAttachedObjects()) {
    if (auto* s = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object)) skin = s;
  }
  ASSERT_NE(skin, nullptr);
  std::vector<Point3d> places;
  // Takes the world coordinates of the first two skin points, one place to create the point at and
  // another to move it to.
  for (auto it = man_.begin<NSCommonCode::NSSkin::SkinPoint>();
       it != man_.end<NSCommonCode::NSSkin::SkinPoint>() && places.size() < 2; ++it) {
    places.push_back(it->getWorldCoordinates());
  }
  ASSERT_EQ(places.size(), 2u);
  // Added before the record is registered, because inserting a point counts as a change and would
  // empty the record at once.
  container->addPoint(skin->createReferencePoint(places[0], "P0", "", nullptr, ""));
  NSCommonCode::NSRefPoint::RefPoint* point = container->getPoints().front();

  IfUtil::registerForRefPoints(man_, "points.def");
  EXPECT_EQ(Record(man_, "RefPointFileName"), "points.def");
  point->updateConnection(places[1]);
  EXPECT_EQ(Record(man_, "RefPointFileName"), "");
  // The attribute itself must survive the change: only its text is emptied, so it can still be
  // looked up and asked for its senders.
  const auto* attribute =
      dynamic_cast<const AddManikinInfoAttr*>(man_.getAttrList().findAttribute("RefPointFileName"));
  ASSERT_NE(attribute, nullptr);
  EXPECT_TRUE(attribute->get()->getSenders().empty());  // stopped listening
  // A second change does not reach the record (nothing refills it).
  point->updateConnection(places[0]);
  EXPECT_EQ(Record(man_, "RefPointFileName"), "");

  // Inserting a point empties a fresh record too.
  IfUtil::registerForRefPoints(man_, "points2.def");
  container->addPoint(skin->createReferencePoint(places[1], "P1", "", nullptr, ""));
  EXPECT_EQ(Record(man_, "RefPointFileName"), "");
}

}  // namespace KORVEL_UNITY_ID
