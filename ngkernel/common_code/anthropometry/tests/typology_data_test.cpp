// Reading the typology data: nations, acceleration settings, scalable
// measures, measure tables, body-dimension sets, and the queries on them.
#include <gtest/gtest.h>

#include <string>

#include "ngkernel/common_code/anthropometry/tests/typology_fixture.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::AccelerationXml;
using korvel_test::AnthroErrorOf;
using korvel_test::ErrorOf;
using korvel_test::ModelXml;
using korvel_test::NationsXml;
using korvel_test::NationXml;
using korvel_test::TableXml;
using korvel_test::TypologyInstallation;
using NSKorvel::MeasureMap;
using NSKorvel::Typology;

// The full row shared by the tests. Other tables use rows with KPH alone, so a lookup shows by its
// content which file answered. Its STL/KPH is 900/1700, about 0.53, inside the 0.45 to 0.60 that
// the ratio test names as limits.
const MeasureMap kRow = {{"KPH", 1700.0}, {"STL", 900.0}, {"TU", 850.0}};

// One nations file carries four nations, each for its own reading rule. Element order inside a
// nation matters, because an age group takes the acceleration in force at the point where it
// stands.
TEST(TypologyData, NationsFileKeepsTheAccelerationInForceForEachAgeGroup) {
  TypologyInstallation inst;
  // The numbers after a nation's body are start year, end year, reference year, then the lower and
  // upper STL/KPH limit; the checks on "Twice" read them back in that order.
  inst.write("Man.nations",
             NationsXml({
                 // The Acceleration element only reaches the age groups after it.
                 NationXml("Gen", "Generic",
                           "<MAgeGroup Name='early' AccelEnd='2015'/>"
                           "<MAcceleration Measure='KPH' Value='1.5'/>"
                           "<MAgeGroup Name='late'/><MOther Name='x'/>",
                           2000, 2020, 2010),
                 // Without years the nation's RefYear and EndYear; a group's
                 // own coefficient file replaces the nation's.
                 NationXml("Ind", "Indiv",
                           "<MAcceleration CoeffFile='c.xml'/><MAgeGroup Name='a'/>"
                           "<MAgeGroup Name='b' AccelCoeffFile='own.xml'/>"
                           "<MAcceleration CoeffFile='d.xml' YearStartTypology='1990' "
                           "YearEndTypology='2030'/><MAgeGroup Name='c'/>",
                           1980, 2025, 2001),
                 // Lower case is no type: its Acceleration is ignored.
                 NationXml("Low", "generic",
                           "<MAcceleration Measure='KPH' Value='3'/>"
                           "<MAgeGroup Name='x'/>"),
                 // The later of two nations of a name wins as a whole.
                 NationXml("Twice", "none", "<MAgeGroup Name='old'/>", 1, 2, 3, 0.1, 0.2),
                 NationXml("Twice", "none", "<MAgeGroup Name='new'/>", 4, 5, 6, 0.3, 0.4),
             }));
  // Must exist before the constructor runs, which fails without it.
  inst.write("Man.acceleration", AccelerationXml({{"KPH", true}}));
  Typology t("Man");
  const auto& nations = t.getNations();

  const Typology::AgeGroup& early = nations.at("Gen").ageGroups.at("early");
  // The type comes from the nation, so it is already 1 for "Generic" although no MAcceleration
  // precedes this group; measure and value are still unset.
  EXPECT_EQ(early.acceleration.type, 1);
  EXPECT_EQ(early.acceleration.measure, "");
  EXPECT_EQ(early.acceleration.value, 0.0);
  EXPECT_EQ(early.accelEnd, 2015);
  const Typology::AgeGroup& late = nations.at("Gen").ageGroups.at("late");
  EXPECT_EQ(late.acceleration.measure, "KPH");
  EXPECT_EQ(late.acceleration.value, 1.5);
  // -1 marks a group without an AccelEnd attribute.
  EXPECT_EQ(late.accelEnd, -1);
  // MOther is skipped and not taken for an age group.
  EXPECT_EQ(nations.at("Gen").ageGroups.size(), 2u);

  // The data names bare coefficient files; reading completes them with the nation's directory in
  // the installation.
  const std::string dir = inst.dir().path() + "/anthro/typology/Ind/";
  const auto& ind = nations.at("Ind").ageGroups;
  EXPECT_EQ(ind.at("a").acceleration.type, 2);
  EXPECT_EQ(ind.at("a").acceleration.coeffFile, dir + "c.xml");
  // With no years on the element, the start is the reference year 2001, not the nation's StartYear
  // 1980.
  EXPECT_EQ(ind.at("a").acceleration.yearStartTypology, 2001);
  EXPECT_EQ(ind.at("a").acceleration.yearEndTypology, 2025);
  EXPECT_EQ(ind.at("b").acceleration.coeffFile, dir + "own.xml");
  EXPECT_EQ(ind.at("c").acceleration.coeffFile, dir + "d.xml");
  EXPECT_EQ(ind.at("c").acceleration.yearStartTypology, 1990);
  EXPECT_EQ(ind.at("c").acceleration.yearEndTypology, 2030);

  EXPECT_EQ(nations.at("Low").ageGroups.at("x").acceleration.type, 0);
  EXPECT_EQ(nations.at("Low").ageGroups.at("x").acceleration.measure, "");

  // The first "Twice" is replaced, not merged: "old" is gone, and the years and limits below also
  // come from the second entry.
  EXPECT_EQ(t.getListOfAgeGroups("Twice"), std::set<std::string>{"new"});
  int s = 0, e = 0, r = 0;
  t.getAccelerationRange("Twice", s, e, r);
  EXPECT_EQ((std::vector<int>{s, e, r}), (std::vector<int>{4, 5, 6}));
  double lo = 0, hi = 0;
  t.getSTL2KPHLimitsForNation("Twice", lo, hi);
  EXPECT_EQ(lo, 0.3);
  EXPECT_EQ(hi, 0.4);

  EXPECT_EQ(t.getListOfNations(), (std::set<std::string>{"Gen", "Ind", "Low", "Twice"}));
  // An unknown nation gives an empty set here, whereas the range and limit queries throw error 10
  // with the nation's name as text.
  EXPECT_TRUE(t.getListOfAgeGroups("Nowhere").empty());
  std::string text;
  EXPECT_EQ(AnthroErrorOf([&] { t.getAccelerationRange("Nowhere", s, e, r); }, &text), 10);
  EXPECT_EQ(text, "Nowhere");
  EXPECT_EQ(AnthroErrorOf([&] { t.getSTL2KPHLimitsForNation("Nowhere", lo, hi); }), 10);

  // Copies hold the same data.
  std::unique_ptr<Typology> copy(t.clone());
  EXPECT_EQ(copy->getListOfNations(), t.getListOfNations());
  std::unique_ptr<Typology::AgeGroup> group(late.clone());
  EXPECT_EQ(group->acceleration.measure, "KPH");
}

// Writes a small "Woman" installation anew for each test, since gtest builds a fresh fixture
// object every time. A test may therefore overwrite or delete data files without touching the
// others, but must write its extra files before the selection that reads them.
class TypologySelection : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.write(
        "Woman.nations",
        NationsXml({NationXml("Land", "none", "<MAgeGroup Name='all'/><MAgeGroup Name='young'/>"),
                    NationXml("StartLand", "Indiv",
                              "<MAcceleration CoeffFile='c.xml'/>"
                              "<MAgeGroup Name='a'/>")}));
    // TU is listed but not scalable, which differs from a measure that is not listed at all: the
    // first answers false, the second throws.
    inst_.write("Woman.acceleration",
                AccelerationXml({{"KPH", true}, {"STL", true}, {"TU", false}}));
    inst_.write("Land/Womanall.typology", TableXml({{"322", kRow}, {"111", kRow}}));
    // Overlaps the "all" table in type 322 and adds 333, so that loading both shows replacing,
    // keeping and adding.
    inst_.write("Land/Womanyoung.typology",
                TableXml({{"322", {{"KPH", 1.0}}}, {"333", {{"KPH", 2.0}}}}));
  }
  TypologyInstallation inst_;
};

// Selecting again merges by body type: a type in the new table replaces the old row, others stay.
TEST_F(TypologySelection, LoadsTablesAndAddsToThemOnASecondSelection) {
  Typology t("Woman");
  EXPECT_EQ(t.getLoadMode(), 0);
  t.setNationAndAgeGroup("Land", "all", 0);
  EXPECT_EQ(t.getNation(), "Land");
  EXPECT_EQ(t.getAgeGroup(), "all");
  EXPECT_EQ(t.getMeasuresOfType("322", 2010), kRow);
  t.setNationAndAgeGroup("Land", "young", 0);
  // The row is replaced as a whole; STL and TU of the first table do not survive in it.
  EXPECT_EQ(t.getMeasuresOfType("322", 2010), (MeasureMap{{"KPH", 1.0}}));
  EXPECT_EQ(t.getMeasuresOfType("111", 2010), kRow);  // kept from the first
  EXPECT_EQ(t.getMeasuresOfType("333", 2010).at("KPH"), 2.0);
}

TEST_F(TypologySelection, UnknownNationOrAgeGroupChangesNothing) {
  Typology t("Woman");
  t.setNationAndAgeGroup("Land", "all", 0);
  std::string text;
  // The refused calls pass load mode 1 while 0 is in force, so a mode stored before the names are
  // checked would show up below.
  EXPECT_EQ(AnthroErrorOf([&] { t.setNationAndAgeGroup("Nowhere", "all", 1); }, &text), 10);
  EXPECT_EQ(text, "Nowhere");
  EXPECT_EQ(AnthroErrorOf([&] { t.setNationAndAgeGroup("Land", "old", 1); }, &text), 12);
  EXPECT_EQ(text, "old");
  EXPECT_EQ(t.getLoadMode(), 0);
  EXPECT_EQ(t.getAgeGroup(), "all");
}

// A failed load must be all or nothing: rows may reach the stored tables only after the whole file
// has been read.
TEST_F(TypologySelection, BadTablesFailInTheReaderAndLeaveTheSelection) {
  Typology t("Woman");
  t.setNationAndAgeGroup("Land", "all", 0);
  // A missing file, broken XML, a type without Value half way: the reader's
  // error; nothing of the file is stored and the selection stays.
  for (const std::string& content :
       {std::string(), std::string("<KORVELModelNode><Vers"),
        ModelXml("<BT><MType Code='999'><MMeasure Name='KPH' Value='1'/></MType>"
                 "<MType Code='322'><MMeasure Name='KPH'/></MType></BT>")}) {
    // The entry without content stands for the missing file; the next round's write creates it
    // again.
    if (content.empty())
      std::remove((inst_.dir().path() + "/anthro/typology/Land/Womanyoung.typology").c_str());
    else
      inst_.write("Land/Womanyoung.typology", content);
    EXPECT_GT(ErrorOf([&] { t.setNationAndAgeGroup("Land", "young", 0); }), 0);
    EXPECT_EQ(t.getAgeGroup(), "all");
    EXPECT_EQ(t.getMeasuresOfType("322", 2010), kRow);
    // In the third content the valid type 999 comes before the broken 322, so storing rows while
    // reading would leave 999 behind.
    EXPECT_EQ(AnthroErrorOf([&] { t.getMeasuresOfType("999", 2010); }), 13);
  }
  // A value that is not a finite number is refused with the measure's name.
  inst_.write("Land/Womanyoung.typology",
              ModelXml("<BT><MType Code='999'><MMeasure Name='TU' Value='nan'/></MType></BT>"));
  std::string text;
  EXPECT_EQ(AnthroErrorOf([&] { t.setNationAndAgeGroup("Land", "young", 0); }, &text), 14);
  // The text names the measure, not the body type 999 that holds it.
  EXPECT_EQ(text, "TU");
  EXPECT_EQ(AnthroErrorOf([&] { t.getMeasuresOfType("999", 2010); }), 13);
}

TEST_F(TypologySelection, IndividualAccelerationReadsTheLastStartAsEnd) {
  // The path holds "Start" twice (nation "StartLand"); only the last one
  // becomes "End".
  inst_.write("StartLand/WomanaStart.typology", TableXml({{"322", kRow}}));
  // Replacing the first "Start" instead would change the directory to "EndLand" and miss this
  // file.
  inst_.write("StartLand/WomanaEnd.typology", TableXml({{"322", {{"KPH", 1.0}}}}));
  Typology t("Woman");
  t.setNationAndAgeGroup("StartLand", "a", 0);
  // The start year (RefYear 2010) gives the start row, the end year (2020) the end row.
  EXPECT_EQ(t.getMeasuresOfType("322", 2010), kRow);
  // The end row stands alone: STL and TU are not filled in from the start row.
  EXPECT_EQ(t.getMeasuresOfType("322", 2020), (MeasureMap{{"KPH", 1.0}}));
}

// A storable that records the node it is restored from.
class RecordingStorable : public NSModelFoundation::Storable {
 public:
  RecordingStorable() : Storable("", "") {}
  void save(NSModelFoundation::OModelNode&, NSModelFoundation::OModelNode::SaveType,
            bool) const override {}
  // Joins node name and value so that one comparison proves both which node was handed over and
  // that its attributes are readable. For BBodyDimensions with 42 this gives "BodyDimensions:42",
  // without the leading B of the element.
  void restore(const NSModelFoundation::IModelNode& node) override {
    restored = node.getNodeName() + ":" + node.getStringAttribute("Value");
  }
  std::string getClassNameForObject() const override { return "RecordingStorable"; }
  std::string restored;
};

TEST_F(TypologySelection, BodyDimensionSetsNeedLoadModeOneAndAKnownType) {
  // The index lists the known types; MOther is not an entry, so "x" stays unknown.
  inst_.write("Land/Womanall.anthromaster",
              ModelXml("<BIndex><MAnthro Type='slim'/><MAnthro Type='tall'/><MOther Type='x'/>"
                       "</BIndex>"));
  inst_.write("Land/Womanall-tall.anthro", ModelXml("<BBodyDimensions Value='42'/>"));
  Typology t("Woman");
  RecordingStorable target;
  t.setNationAndAgeGroup("Land", "all", 0);
  // Fails although "tall" is indexed and its file exists: mode 0 alone rules the call out.
  EXPECT_EQ(AnthroErrorOf([&] { t.restoreFromAnthroFile("tall", target); }), 33);

  Typology dims("Woman");
  // Mode 1 makes the selection serve body-dimension sets instead of measure tables.
  dims.setNationAndAgeGroup("Land", "all", 1);
  EXPECT_EQ(dims.getLoadMode(), 1);
  EXPECT_EQ(AnthroErrorOf([&] { dims.restoreFromAnthroFile("x", target); }), 34);
  dims.restoreFromAnthroFile("tall", target);
  EXPECT_EQ(target.restored, "BodyDimensions:42");
  // No table was loaded: measures fail.
  EXPECT_EQ(AnthroErrorOf([&] { dims.getMeasuresOfType("322", 2010); }), 13);
  // The set of "slim" exists in the index but not as a file: the reader's error.
  EXPECT_GT(ErrorOf([&] { dims.restoreFromAnthroFile("slim", target); }), 0);
}

TEST_F(TypologySelection, RatioCheckAndScalableMeasures) {
  Typology t("Woman");
  std::string text;
  double ratio = 0;
  // Nothing selected: the selected nation "" is unknown.
  EXPECT_EQ(AnthroErrorOf([&] { t.checkSTL2KPH(kRow, ratio, false); }, &text), 10);
  EXPECT_EQ(text, "");
  t.setNationAndAgeGroup("Land", "all", 0);  // limits 0.45 and 0.60
  // Both limits count as inside: 450/1000 is exactly the double nearest to 0.45, and 449.9 gives
  // 0.4499, just below.
  struct Case {
    double stl;
    bool inside;
  } cases[] = {{450.0, true}, {600.0, true}, {449.9, false}, {600.1, false}, {500.0, true}};
  for (const Case& c : cases) {
    MeasureMap m = {{"KPH", 1000.0}, {"STL", c.stl}};
    EXPECT_EQ(t.checkSTL2KPH(m, ratio, false), c.inside) << c.stl;
    // The ratio is delivered for values outside the limits too.
    EXPECT_DOUBLE_EQ(ratio, c.stl / 1000.0);
    // The flag turns an outside ratio from a false result into error 19; -1 means that nothing was
    // thrown.
    EXPECT_EQ(AnthroErrorOf([&] { t.checkSTL2KPH(m, true); }), c.inside ? -1 : 19) << c.stl;
  }
  // A missing measure is error 3 even with the flag off, because no ratio can be formed; first STL
  // is absent, then KPH.
  EXPECT_EQ(AnthroErrorOf([&] { t.checkSTL2KPH({{"KPH", 1.0}}, false); }), 3);
  EXPECT_EQ(AnthroErrorOf([&] { t.checkSTL2KPH({{"STL", 1.0}}, false); }), 3);

  EXPECT_TRUE(t.isMeasureScalable("KPH"));
  EXPECT_FALSE(t.isMeasureScalable("TU"));
  EXPECT_EQ(AnthroErrorOf([&] { t.isMeasureScalable("LFUL"); }, &text), 8);
  EXPECT_EQ(text, "LFUL");
}

// Adds one file at a time to show that the constructor needs both. Files with no entries are valid
// and give an empty typology.
TEST(TypologyData, MissingDataFilesFailInTheReader) {
  TypologyInstallation inst;
  EXPECT_GT(ErrorOf([] { Typology("Man"); }), 0);
  inst.write("Man.nations", NationsXml({}));
  EXPECT_GT(ErrorOf([] { Typology("Man"); }), 0);  // no .acceleration
  inst.write("Man.acceleration", AccelerationXml({}));
  EXPECT_TRUE(Typology("Man").getListOfNations().empty());
  // A nation without its required attributes.
  inst.write("Man.nations", ModelXml("<BN><MNation Name='X' StartYear='1'/></BN>"));
  // This 33 is read through ErrorOf; the 33 that AnthroErrorOf returns in the body-dimension test
  // reports the load mode instead.
  EXPECT_EQ(ErrorOf([] { Typology("Man"); }), 33);
}

}  // namespace KORVEL_UNITY_ID
