// The body measure administration handle on the standard Man (measures,
// anthropometric degrees of freedom, shoe sizes, geometry scaling, the
// typology adjustment), the free typology and the shoe library handle.
// Expected values come from the shipped tables, read here with patterns of
// their own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/roles.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::IBodyMeasureAdmin;
using NSKorvel::NSInterface::IShoeLibrary;
using NSKorvel::NSInterface::ITypology;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;

// A file that cannot be opened gives an empty string and no error, so a caller has to check that
// it found what it expected.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the manikin's typology information: the type code, USA, 18-70.
void SetTypology(KorvelManikin& manikin, const std::string& type) {
  auto* info = new NSKorvel::Typology::TypologyInfo;
  // The gender comes from the manikin itself, so the typology information always fits the body it
  // is attached to.
  info->setGender(manikin.getGender());
  info->setNation("USA");
  info->setAgeGroup("18-70");
  info->setAccelerationYear(2012);
  info->setType(type, -1, -1, -1);
  manikin.getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
}

// Every test gets a newly created manikin and the administration handle belonging to it. The
// installation is the first member, so it exists before SetUp creates the manikin and is still
// there when TearDown destroys it.
class BodyMeasureAdminFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manikin_ = KorvelFactory::getInstance()->createManikin("Adam", "Man");
    ASSERT_TRUE(manikin_.isValid());
    admin_ = manikin_.getBMAdmin();
    ASSERT_TRUE(admin_.isValid());
  }
  void TearDown() override { manikin_.destroy(); }

  // The index is valid even for a misspelt name: the facade returns one value per requested name,
  // and -1 for one it does not know.
  double Measure(const std::string& name) { return admin_.getBodyMeasureValues({name})[0]; }

  korvel_test::StandardBodyInstallation installation_;
  Manikin manikin_{nullptr, false};
  IBodyMeasureAdmin admin_{nullptr, false};
};

TEST_F(BodyMeasureAdminFacadeTest, MeasuresAndAnthropometricDegreesOfFreedom) {
  const NSKorvel::KorvelBodyMeasureAdmin& kernel = *admin_.getObject();
  const std::vector<std::string> names = admin_.getBodyMeasureNames();
  // Equal sizes are required before the loop, which advances the kernel iterator once per name
  // without testing for its end.
  ASSERT_EQ(names.size(), kernel.size());
  ASSERT_GE(names.size(), 2u);
  auto it = kernel.begin();
  for (const std::string& name : names) EXPECT_EQ(name, (*it++)->getName());

  // Values by name, -1 for an unknown one; an empty list gives none.
  EXPECT_TRUE(admin_.getBodyMeasureValues({}).empty());
  // The unknown name stands in the middle to show that it keeps its place: the result is first
  // value, -1, second value, not a shortened list.
  const std::vector<double> values = admin_.getBodyMeasureValues({names[0], "NoSuch", names[1]});
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], kernel.getBodyMeasureValue(names[0], true));
  EXPECT_EQ(values[1], -1);
  EXPECT_EQ(values[2], kernel.getBodyMeasureValue(names[1], true));

  std::string text;
  // The type number is checked and refused with 90017, both above the range and below zero. An
  // unknown measure with a valid type is no error and gives an empty list.
  EXPECT_EQ(ErrorOf([&] { admin_.getInfluencingDOFsForMeasure("KPH", 4); }, &text), 90017);
  EXPECT_EQ(text, "Unknown DegreeOfFreedom Type");
  EXPECT_EQ(ErrorOf([&] { admin_.getInfluencingDOFsForMeasure("KPH", -1); }), 90017);
  EXPECT_TRUE(admin_.getInfluencingDOFsForMeasure("NoSuch", 2).empty());
  // Type 2 has to select the same degrees of freedom as the kernel's kAnthropometry; the facade
  // takes a plain number, so this comparison pins the mapping.
  const std::vector<std::string> kph = admin_.getInfluencingDOFsForMeasure("KPH", 2);
  EXPECT_FALSE(kph.empty());
  EXPECT_EQ(kph, kernel.getInfluencingDOFsForMeasure(
                     "KPH", NSModelFoundation::DegreeOfFreedom::kAnthropometry));

  // Setting a degree of freedom within its limits is read back; an unknown
  // one is the administration's error 10.
  const std::vector<std::string> dofs = admin_.getInfluencingAnthroDOFs();
  ASSERT_FALSE(dofs.empty());
  EXPECT_EQ(dofs, kernel.getInfluencingAnthroDOFs());
  double value = 0, lower = 0, upper = 0;
  admin_.getAnthroDOFData(kph[0], value, lower, upper);
  ASSERT_LT(lower, upper);
  // With lower below upper, the midpoint is certain to lie within the limits. It is calculated
  // before the second read overwrites both of them.
  const double middle = (lower + upper) / 2;
  admin_.adjustAnthroDOF(kph[0], middle);
  admin_.getAnthroDOFData(kph[0], value, lower, upper);
  EXPECT_DOUBLE_EQ(value, middle);
  // The administration's error 10 arrives through the facade as 110010, for writing and for
  // reading alike.
  EXPECT_EQ(ErrorOf([&] { admin_.adjustAnthroDOF("NoSuchDOF", 1); }), 110010);
  EXPECT_EQ(ErrorOf([&] { admin_.getAnthroDOFData("NoSuchDOF", value, lower, upper); }), 110010);
}

TEST_F(BodyMeasureAdminFacadeTest, ShoeSizesFollowTheShippedTable) {
  // The shipped table, read here: one Unisex table "Mondopoint".
  const std::string xml =
      ReadFile(korvel_test::SourceDir() + "/runtime/data/anthropometry/ShoeSizeTable.xml");
  std::vector<std::pair<double, double>> rows;
  // The search relies on the size attribute directly following the dimension, separated by one
  // space. An entry written in another way would be missed or misread.
  const std::string dimension = "<MSizeMapping dimension=\"", size = "\" size=\"";
  for (auto at = xml.find(dimension); at != std::string::npos; at = xml.find(dimension, at + 1)) {
    const auto from = at + dimension.size();
    const auto middle = xml.find(size, from);
    rows.emplace_back(std::stod(xml.substr(from, middle - from)),
                      std::stod(xml.substr(middle + size.size())));
  }
  // An unreadable file or a changed notation leaves no rows; without this check, the comparisons
  // below would have nothing to compare with.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(IBodyMeasureAdmin::getShoeSizeTableNames(), std::list<std::string>{"Mondopoint"});
  const auto table = IBodyMeasureAdmin::getAllShoeSizesForTable("Unisex", "Mondopoint");
  ASSERT_EQ(table.size(), rows.size());
  // Both sequences are walked together, so the facade must return the mappings in file order.
  auto row = rows.begin();
  for (const auto& mapping : table) {
    EXPECT_EQ(mapping.dimension, row->first);
    EXPECT_EQ(mapping.size, row->second);
    ++row;
  }

  // The smallest dimension not below the foot length plus the addition.
  const double foot = Measure("LFUL");
  // An unknown measure would come back as -1 and make every expected size meaningless.
  ASSERT_GT(foot, 0);
  // The addition may be zero, positive or negative; a negative one lowers the dimension that is
  // looked for.
  for (double addition : {0.0, 12.5, -40.0}) {
    double expected = -1;
    for (const auto& r : rows) {
      if (r.first >= foot + addition && (expected < 0 || r.first < expected)) expected = r.second;
    }
    EXPECT_EQ(admin_.getShoeSize("Mondopoint", addition), expected) << addition;
  }
  // Beyond the table; an unknown table.
  EXPECT_EQ(ErrorOf([&] { admin_.getShoeSize("Mondopoint", 1e6); }), 120014);
  EXPECT_EQ(ErrorOf([&] { admin_.getShoeSize("NoTable", 0); }), 120010);
}

TEST_F(BodyMeasureAdminFacadeTest, AdjustingToTheTypologyMovesTheLeadMeasures) {
  KorvelManikin& man = *manikin_.getObject();
  const auto row = korvel_test::TypologyRow("Man18-70.typology", "322");
  // Later lines read these entries with at(), which throws for a missing key; checking here gives
  // a clear failure instead.
  ASSERT_TRUE(row.count("KPH") && row.count("STL") && row.count("TU"));

  // All three classes known: the values given are ignored.
  SetTypology(man, "322");
  // The arguments are height, waist and sitting height. A value of 1 is far from any body, so if
  // one were used in place of its class, the checks below would fail.
  admin_.adjustManikin(manikin_, 1, 1, 1, {});
  EXPECT_NEAR(Measure("KPH"), row.at("KPH"), 1.0);
  EXPECT_NEAR(Measure("STL"), row.at("STL"), 1.0);

  // Unknown classes take the values given.
  SetTypology(man, "---");
  // The body still has the measures of row 322 from the call before. Targets 40 and 15 away from
  // it, against a tolerance of 1, make sure that a call that changes nothing is noticed.
  const double height = row.at("KPH") + 40, sitting = row.at("STL") + 15;
  admin_.adjustManikin(manikin_, height, row.at("TU"), sitting, {});
  EXPECT_NEAR(Measure("KPH"), height, 1.0);
  EXPECT_NEAR(Measure("STL"), sitting, 1.0);

  // Fixed measures come last; a map without "STL" is not ratio-checked.
  SetTypology(man, "322");
  // The zeros are ignored because all three classes are known. The typology alone would give the
  // row's height, 30 more than the fixed value, so the result shows that the fixed measure wins.
  admin_.adjustManikin(manikin_, 0, 0, 0, {{"KPH", row.at("KPH") - 30}});
  EXPECT_NEAR(Measure("KPH"), row.at("KPH") - 30, 1.0);

  // Refusals leave the body as it was.
  const double before = Measure("KPH");
  struct Refusal {
    const char* type;
    double waist;
    std::map<std::string, double> fixed;
    // Zero stands for an error whose exact number is left open; the loop then asks only for one
    // above 120000.
    int error;
  };
  const Refusal refusals[] = {
      // A waist value that is not positive for an unknown corpulence class.
      {"3-2", 0, {}, 0},
      // Fixed measures whose ratio lies far outside the nation's limits.
      {"322", 1, {{"KPH", 1700}, {"STL", 1500}}, 120019},
      // A class letter the corpulence does not have.
      {"352", 1, {}, 90078},
  };
  for (const Refusal& refusal : refusals) {
    // The middle character is the corpulence class. In "3-2" it is unknown, so the waist of 0 is
    // used and refused, while the zero heights do not matter. In "352" the waist is 1, so the
    // refusal comes from the class itself. The fixed measures of the second case have a ratio of
    // 1500 / 1700, about 0.88.
    SetTypology(man, refusal.type);
    const int error =
        ErrorOf([&] { admin_.adjustManikin(manikin_, 0, refusal.waist, 0, refusal.fixed); });
    if (refusal.error) {
      EXPECT_EQ(error, refusal.error) << refusal.type;
    } else {
      EXPECT_GT(error, 120000) << refusal.type;
    }
    // Compared exactly, not within the tolerance of 1 used above: a refused adjustment must not
    // leave even a small change behind.
    EXPECT_EQ(Measure("KPH"), before) << refusal.type;
  }

  // A manikin without typology information: 90074.
  KorvelManikin bare("Bare", "Man");
  // The administration belongs to a manikin that does have typology information, so the error
  // shows that the information is looked up on the manikin passed in. The handle does not own
  // bare, which is a local object.
  EXPECT_EQ(ErrorOf([&] { admin_.adjustManikin(Manikin(&bare, false), 0, 0, 0, {}); }), 90074);
}

TEST(GeometryScalingFacadeTest, RowsInFileOrderAndTheNearestRow) {
  // The shipped installation with ANTHROPOMETRY in a directory of its own.
  korvel_test::TempDir dir;
  std::istringstream shipped(ReadFile(korvel_test::SourceDir() + "/runtime/korvelng.ini"));
  std::string ini, line;
  while (std::getline(shipped, line)) {
    // rfind with position 0 matches only at the start of the line. Such a line is replaced whole;
    // the others are copied unchanged, so the rest of the shipped settings still apply.
    ini += line.rfind("ANTHROPOMETRY", 0) == 0 ? "ANTHROPOMETRY \"" + dir.path() + "\"" : line;
    ini += "\n";
  }
  // The directory is declared before the installation and therefore outlives it, which keeps the
  // ini file and the table in place for as long as the kernel may read them.
  korvel_test::KernelInstallation installation(dir.write("korvelng.ini", ini));

  // The longer entry comes first on purpose: if the table were sorted by length, index 0 would
  // hold 100 instead of 300.
  dir.write("GeometryScalingTable.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode>\n"
            "<VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>\n"
            "<BGeometryScalingTable>\n"
            "<MGeometryScalingEntry Bodypartlength=\"300\" Fy=\"1.5\" Fz=\"2.5\"/>\n"
            "<MGeometryScalingEntry Bodypartlength=\"100\" Fy=\"0.5\" Fz=\"0.25\"/>\n"
            "</BGeometryScalingTable>\n</KORVELModelNode>\n");
  const auto table = IBodyMeasureAdmin::getGeometryScalingTable();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].bodyPartLength, 300);
  EXPECT_EQ(table[0].fy, 1.5);
  EXPECT_EQ(table[0].fz, 2.5);
  EXPECT_EQ(table[1].bodyPartLength, 100);
  // Exactly between the two rows: the first in the file.
  EXPECT_EQ(IBodyMeasureAdmin::getGeometryScalingForLength(200).bodyPartLength, 300);
  // 199 is 101 away from 300 and 99 away from 100, so the second row is chosen; one unit decides
  // against the tie at 200.
  EXPECT_EQ(IBodyMeasureAdmin::getGeometryScalingForLength(199).fz, 0.25);

  // The table is replaced under the same installation, so the calls below succeed only if the file
  // is read again and not kept from the first time.
  dir.write("GeometryScalingTable.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode>\n"
            "<VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>\n"
            "<BGeometryScalingTable/>\n</KORVELModelNode>\n");
  EXPECT_TRUE(IBodyMeasureAdmin::getGeometryScalingTable().empty());
  // With no rows there is no nearest one; the result is a row of zeros, not an error, and callers
  // have to expect a scaling of 0.
  const auto none = IBodyMeasureAdmin::getGeometryScalingForLength(200);
  EXPECT_EQ(none.bodyPartLength, 0);
  EXPECT_EQ(none.fy, 0);
  EXPECT_EQ(none.fz, 0);
}

TEST(TypologyFacadeTest, OwnsItsTypologyAndSelectsNationAndAgeGroup) {
  korvel_test::StandardBodyInstallation installation;
  ITypology typology("Man");
  ASSERT_TRUE(typology.isValid());
  typology.setNationAndAgeGroup("Germany", "30-49", ITypology::TABLES);
  EXPECT_EQ(typology.getObject()->getNation(), "Germany");
  EXPECT_EQ(typology.getObject()->getAgeGroup(), "30-49");
  // The load mode passed as TABLES is read back from the kernel as the number 0.
  EXPECT_EQ(typology.getObject()->getLoadMode(), 0);
  // Copies own clones.
  const ITypology copy(typology);
  // Different objects with the same content: the copy was made after the selection and must carry
  // it along.
  EXPECT_NE(copy.getObject(), typology.getObject());
  EXPECT_EQ(copy.getObject()->getAgeGroup(), "30-49");

  // Each call has one wrong argument, so the nation and the age group are seen to have error
  // numbers of their own.
  EXPECT_EQ(ErrorOf([&] { typology.setNationAndAgeGroup("Atlantis", "18-70", ITypology::TABLES); }),
            120010);
  EXPECT_EQ(ErrorOf([&] { typology.setNationAndAgeGroup("USA", "1-2", ITypology::TABLES); }),
            120012);
}

TEST(ShoeLibraryFacadeTest, ModelsAreKeptByNameAndGendersAndSurviveAFile) {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir dir;
  IShoeLibrary library = IShoeLibrary::create();
  ASSERT_TRUE(library.isValid());

  // Every file field has a text of its own, so two fields swapped on the way to the kernel would
  // show up in the checks below.
  IShoeLibrary::TShoeModel boot{"Boot",   {"Man"},  "boot.png", "boots",   "bl.def",
                                "br.def", "bl.geo", "br.geo",   "bl.nice", "br.nice"};
  library.setShoeModel(boot);
  IShoeLibrary::TShoeModel both = boot;
  both.genders = {"Man", "Woman"};
  both.iconFile = "both.png";
  library.setShoeModel(both);  // same name, other genders: appended
  boot.directory = "boots2";
  // Name and genders together form the key. The list grows to one with the first boot and to two
  // with the model for both genders; this call overwrites the first entry in place, so the size
  // stays two and the order is kept.
  library.setShoeModel(boot);  // same name and genders: replaced
  const auto& models = library.getObject()->getShoeModels();
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].directory, "boots2");
  EXPECT_EQ(models[1].iconFile, "both.png");
  // Every field lands in its place.
  EXPECT_EQ(models[0].leftFileName, "bl.def");
  EXPECT_EQ(models[0].rightFileName, "br.def");
  EXPECT_EQ(models[0].leftGeomFileName, "bl.geo");
  EXPECT_EQ(models[0].rightGeomFileName, "br.geo");
  EXPECT_EQ(models[0].leftNiceGeomFileName, "bl.nice");
  EXPECT_EQ(models[0].rightNiceGeomFileName, "br.nice");
  // Both models are called "Boot", but only the second lists "Woman", so the name appears once.
  EXPECT_EQ(library.getShoeModelNamesForGender("Woman"), std::vector<std::string>{"Boot"});

  // Saved and loaded into another library, both models come back.
  const std::string file = dir.path() + "/shoes.lib";
  library.save(file);
  EXPECT_EQ(library.getFilename(), file);
  // A new library starts without these models, so whatever it holds after load() must come from
  // the file. Both save() and load() record the file name.
  IShoeLibrary other = IShoeLibrary::create();
  other.load(file);
  ASSERT_EQ(other.getObject()->getShoeModels().size(), 2u);
  EXPECT_EQ(other.getObject()->getShoeModels()[0].directory, "boots2");
  EXPECT_EQ(other.getObject()->getShoeModels()[1].genders, both.genders);
  EXPECT_EQ(other.getFilename(), file);
  // The model was stored with "Man" before "Woman" and is removed with the genders the other way
  // round, so their order does not matter. The model for "Man" alone has another key and stays, as
  // the two name lists below confirm.
  other.removeShoeModel("Boot", {"Woman", "Man"});
  other.removeShoeModel("Boot", {"Child"});  // no such model: nothing
  EXPECT_EQ(other.getShoeModelNamesForGender("Woman"), std::vector<std::string>{});
  EXPECT_EQ(other.getShoeModelNamesForGender("Man"), std::vector<std::string>{"Boot"});

  // A missing file must be reported; which number it gets is left open.
  EXPECT_NE(ErrorOf([&] { other.load(dir.path() + "/missing.lib"); }), 0);

  // destroy() takes the handle itself and empties it, which is what makes the repeated call
  // harmless. Both libraries are released while the installation still exists.
  IShoeLibrary::destroy(other);
  EXPECT_FALSE(other.isValid());
  IShoeLibrary::destroy(other);  // already empty: nothing
  IShoeLibrary::destroy(library);
  EXPECT_FALSE(library.isValid());
}

}  // namespace KORVEL_UNITY_ID
