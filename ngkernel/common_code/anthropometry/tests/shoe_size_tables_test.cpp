// Shoe size tables: the size for a foot length, equal dimensions, the gender
// fall-backs, rows dropped on loading, the single loading per process and
// the errors.
#include "ngkernel/common_code/anthropometry/shoe_size_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/mass/tests/mass_fixture.h"

namespace KORVEL_UNITY_ID {

using namespace mass_testing;
using NSKorvel::ShoeSizeTables;

// Writes a table file, lets the first ShoeSizeTables object load it, and checks which size a
// manikin's foot length selects. The loaded tables are shared by all objects in the process, so
// the file must be written before the first load and the tables reset before another file can take
// effect. The foot length and the gender come from attributes put on the manikin. Errors are
// compared as a number reduced by 120000 together with the added text, and {0, ""} means that
// nothing was thrown.
std::pair<long, std::string> Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const KorvelAnthropometryException& e) {
    return {e.getErrorNum() - 120000, e.getAddInfo()};
  }
  return {0, ""};
}

// std::to_string writes six decimals, so 240 becomes '240.000000'. That is exact enough for the
// whole numbers used here.
std::string Mapping(double dimension, double size) {
  return "<MSizeMapping dimension='" + std::to_string(dimension) + "' size='" +
         std::to_string(size) + "'/>";
}

std::string Table(const std::string& name, const std::string& gender_tables) {
  return "<MSizeTable name='" + name + "'>" + gender_tables + "</MSizeTable>";
}

std::string Gender(const std::string& gender, const std::string& mappings) {
  return "<MGenderRelatedTable gender='" + gender + "'>" + mappings + "</MGenderRelatedTable>";
}

// Resets the shared tables before and after every test. Without this, the first test to load a
// file would fix the tables for all the others.
class ShoeSizeTablesTest : public MassFixture {
 protected:
  ShoeSizeTablesTest() { ShoeSizeTables::resetSizeTables(); }
  ~ShoeSizeTablesTest() override { ShoeSizeTables::resetSizeTables(); }

  void writeTables(const std::string& tables) {
    data_.write("ShoeSizeTable.xml", ModelXml("<BShoeSizeTables>" + tables + "</BShoeSizeTables>"));
  }
  // The manikin of that gender with a foot length "LFUL" of `length`: a
  // length measure from a point to itself whose addend is the length.
  void setFoot(double length, const std::string& gender = "Man") {
    // Called repeatedly on the same manikin within a test, so each call has to take the place of
    // the gender and the measures set before.
    manikin_->getAttrList().addAttribute(new StringAttr(kAttrGender, gender), true);
    data_.write("foot.def",
                ModelXml("<BBodyMeasureAdmin><MLengthBodyMeasure P1='Head' P2='Head' "
                         "MeasureAxis='none' CorrectionAddend='" +
                         std::to_string(length) +
                         "'><BBodyMeasureAdmin::BodyMeasure Name='LFUL' Posture='standing'/>"
                         "</MLengthBodyMeasure></BBodyMeasureAdmin>"));
    manikin_->getAttrList().addAttribute(
        new NSCommonCode::BMAdminAttr(
            kAttrBMAdmin, new NSCommonCode::BodyMeasureAdmin(*manikin_, data_.file("foot.def")),
            false),
        true);
  }
};

TEST_F(ShoeSizeTablesTest, SizeOfTheSmallestDimensionNotBelowTheFoot) {
  // Two rows share the dimension 250. The first in the file wins, so a foot of 245 gets size 39
  // and not 40.
  writeTables(Table("EU", Gender("Man", Mapping(240, 38) + Mapping(250, 39) + Mapping(250, 40))));
  ShoeSizeTables shoes;
  struct Case {
    double foot;
    double addition;
    double size;
  };
  // The addition is added to the foot before the search: 235 + 5 = 240 fits the row 240 exactly
  // and gives 38, and 249 + 1 = 250 gives 39. A foot far below the smallest row still gets that
  // row.
  for (const Case& c :
       {Case{245, 0, 39}, Case{240, 0, 38}, Case{235, 5, 38}, Case{249, 1, 39}, Case{100, 0, 38}}) {
    SCOPED_TRACE(c.foot);
    setFoot(c.foot);
    EXPECT_EQ(shoes.getShoeSize(*manikin_, "EU", c.addition), c.size);
  }
  // One above the largest dimension: there is no rounding down to the last row.
  setFoot(251);
  EXPECT_EQ(Error([&] { shoes.getShoeSize(*manikin_, "EU", 0); }),
            std::make_pair(14L, std::string("No matching shoe size found")));
  // Back to a foot that fits, so the unknown table name is the only cause of the next error.
  setFoot(245);
  EXPECT_EQ(Error([&] { shoes.getShoeSize(*manikin_, "US", 0); }),
            std::make_pair(10L, std::string("Size Table not found: US")));
  // Without a foot length measure.
  manikin_->getAttrList().addAttribute(new NSCommonCode::BMAdminAttr(kAttrBMAdmin, nullptr, false),
                                       true);
  EXPECT_EQ(Error([&] { shoes.getShoeSize(*manikin_, "EU", 0); }),
            std::make_pair(3L, std::string("Foot Length LFUL not found")));
}

TEST_F(ShoeSizeTablesTest, GenderFallBacks) {
  // Table "T" has two entries for Man, of which the first counts. It has no Unisex entry, so a
  // child finds nothing there.
  writeTables(Table("T", Gender("Adult", Mapping(300, 2)) + Gender("Man", Mapping(300, 1)) +
                             Gender("Man", Mapping(300, 9))) +
              Table("U", Gender("Adult", Mapping(300, 2)) + Gender("Unisex", Mapping(300, 3))));
  ShoeSizeTables shoes;
  struct Case {
    const char* gender;
    const char* table;
    double size;  // 0: error 7
  };
  // The own gender comes first, then Adult for Man and Woman, then Unisex. So Man in "U" gets 2
  // from Adult although Unisex is there too. Child skips Adult, and "man" in lower case is no
  // known adult and ends at Unisex.
  for (const Case& c : {Case{"Man", "T", 1}, Case{"Woman", "T", 2}, Case{"Child", "T", 0},
                        Case{"Man", "U", 2}, Case{"Child", "U", 3}, Case{"man", "U", 3}}) {
    SCOPED_TRACE(std::string(c.gender) + " " + c.table);
    // Every row has the dimension 300, so a foot of 250 fits them all and only the choice of the
    // gender table decides the size.
    setFoot(250, c.gender);
    if (c.size == 0) {
      EXPECT_EQ(Error([&] { shoes.getShoeSize(*manikin_, c.table, 0); }),
                std::make_pair(7L, "Size Table for gender not found: " + std::string(c.gender)));
    } else {
      EXPECT_EQ(shoes.getShoeSize(*manikin_, c.table, 0), c.size);
    }
  }
  EXPECT_EQ(shoes.getAllShoeSizesForTable("Child", "U").front().size, 3);
  // Error 7 means that the table exists but has nothing for the gender; error 10 means that there
  // is no such table.
  EXPECT_EQ(Error([&] { shoes.getAllShoeSizesForTable("Child", "T"); }).first, 7);
  EXPECT_EQ(Error([&] { shoes.getAllShoeSizesForTable("Man", "V"); }).first, 10);
}

TEST_F(ShoeSizeTablesTest, EmptyRowsAndTablesAreDroppedAndTheFirstNameWins) {
  // A row with 0 as dimension or size is dropped. Of table "A" two rows remain for Man and none
  // for Woman; "B" loses its only row and vanishes with it.
  writeTables(Table("A", Gender("Man", Mapping(0, 3) + Mapping(240, 0) + Mapping(250, 39) +
                                           Mapping(260, 40)) +
                             Gender("Woman", Mapping(0, 1))) +
              Table("B", Gender("Man", Mapping(0, 0))) + Table("A", Gender("Man", Mapping(1, 1))) +
              "<MOther name='C'/>");
  ShoeSizeTables shoes;
  EXPECT_EQ(shoes.getShoeSizeTableNames(), std::list<std::string>{"A"});
  const auto man = shoes.getAllShoeSizesForTable("Man", "A");
  ASSERT_EQ(man.size(), 2u);
  EXPECT_EQ(man.front().dimension, 250);
  EXPECT_EQ(man.back().size, 40);
  // A gender table whose rows were all dropped counts as absent, hence the error and not an empty
  // list.
  EXPECT_EQ(Error([&] { shoes.getAllShoeSizesForTable("Woman", "A"); }).first, 7);
}

TEST_F(ShoeSizeTablesTest, LoadedOncePerProcess) {
  writeTables(Table("EU", Gender("Man", Mapping(250, 39))));
  setFoot(245);
  ShoeSizeTables shoes;
  EXPECT_EQ(shoes.getShoeSize(*manikin_, "EU", 0), 39);
  // A changed file is not read again.
  writeTables(Table("US", Gender("Man", Mapping(250, 7))));
  // A second object, built after the file has changed, still shows the tables loaded for the first
  // one.
  ShoeSizeTables again;
  EXPECT_EQ(again.getShoeSizeTableNames(), std::list<std::string>{"EU"});
}

TEST_F(ShoeSizeTablesTest, MissingOrBrokenFilesGiveWhatWasReadCompletely) {
  {
    ShoeSizeTables shoes;  // no file
    // A missing file gives empty tables without an error. The error comes only when a size is
    // asked for.
    EXPECT_TRUE(shoes.getShoeSizeTableNames().empty());
    setFoot(245);
    EXPECT_EQ(Error([&] { shoes.getShoeSize(*manikin_, "EU", 0); }).first, 10);
  }
  // Discards the outcome of the first part, so that the file written next is read.
  ShoeSizeTables::resetSizeTables();
  // The second table lacks an attribute: the first stays.
  writeTables(Table("A", Gender("Man", Mapping(250, 39))) +
              "<MSizeTable name='B'><MGenderRelatedTable><MSizeMapping dimension='1' size='1'/>"
              "</MGenderRelatedTable></MSizeTable>" +
              Table("C", Gender("Man", Mapping(250, 39))));
  ShoeSizeTables shoes;
  // Loading ends at the faulty table "B", so "C" is missing too, although it is well formed.
  EXPECT_EQ(shoes.getShoeSizeTableNames(), std::list<std::string>{"A"});
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Returns the rows by value, so they outlast the reset the caller does right afterwards.
std::list<ShoeSizeTables::TSizeMapping> KorvelShoeSizes() {
  ShoeSizeTables tables;
  EXPECT_EQ(tables.getShoeSizeTableNames(), std::list<std::string>{"Mondopoint"});
  return tables.getAllShoeSizesForTable("Woman", "Mondopoint");
}

TEST(InstalledShoeSizeTables, MondopointIsTheFootLengthInFiveMillimetreSteps) {
  korvel_test::KernelInstallation installation;
  ShoeSizeTables::resetSizeTables();
  const auto sizes = KorvelShoeSizes();
  ShoeSizeTables::resetSizeTables();
  // Needed before front and back, which must not be called on an empty list.
  ASSERT_FALSE(sizes.empty());
  // 0 marks the first row, which has no predecessor and is compared with itself in the loop.
  double previous = 0;
  for (const ShoeSizeTables::TSizeMapping& m : sizes) {
    EXPECT_EQ(m.size, m.dimension);
    EXPECT_EQ(m.dimension - previous, previous == 0 ? m.dimension : 5.0);
    previous = m.dimension;
  }
  EXPECT_EQ(sizes.front().dimension, 100);
  // From 100 to 350 in steps of 5 makes 51 rows.
  EXPECT_EQ(sizes.back().dimension, 350);
}

}  // namespace KORVEL_UNITY_ID
