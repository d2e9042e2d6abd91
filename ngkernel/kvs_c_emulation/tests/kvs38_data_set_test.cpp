// Summary files of version-3.8 body-measure data sets, read without a
// manikin, and the file-name rules of the old data sets.
#include "ngkernel/kvs_c_emulation/kvs38_data_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/interface_exception.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::InterfaceException;

const std::string kMale = " 30 00 00 0 M";
const std::string kFemale = " 30 00 10 0 F";

// The 26 lines of a summary file: a barefoot man with detailed hands, or a
// woman with simple hands and shoe model 2.
std::vector<std::string> Lines(bool woman, const std::string& nation = "  4",
                               const std::string& age = "  1") {
  const std::string g = woman ? kFemale : kMale;
  return {"KMASZGES 2.2        ",
          "m0597 ",
          " 1 1 1 1 1 1 1 1 1 1 1 1 1",
          " 00 00 00    ",
          g,
          g,
          woman ? " 30 00 10 0 N" : " 29 00 00 0 N",
          g,
          woman ? " 29 00 10 0 N" : " 31 00 01 0 N",
          g,
          woman ? " 29 00 10 0 N" : " 31 00 01 0 N",
          woman ? " 30 01 10 1 N" : " 30 01 00 1 N",
          g,
          woman ? " 30 00 12 2 F" : " 30 00 00 0 N",
          g,
          woman ? " 30 00 12 2 F" : " 30 00 00 0 N",
          age,
          nation,
          woman ? " Frau  " : " Mann  ",
          "1755.0",
          "940.2",
          "917.8",
          "2012",
          "not interpreted",
          "not interpreted",
          " Sitz 1"};
}

std::string Join(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The error number, or 0 with the state read.
long Read(const std::string& text, Kvs38ManState* state = nullptr) {
  std::istringstream in(text);
  Kvs38ManState read;
  try {
    Kvs38BodyMeas().readManStateFromSummaryFile(in, read);
  } catch (const InterfaceException& e) {
    return e.getErrorcode();
  }
  if (state) *state = read;
  return 0;
}

class Kvs38SummaryTest : public ::testing::Test {
 protected:
  korvel_test::StandardBodyInstallation installation_;
};

TEST_F(Kvs38SummaryTest, ReadsManAndWoman) {
  Kvs38ManState man;
  ASSERT_EQ(Read(Join(Lines(false)), &man), 0);
  EXPECT_EQ(man.gender, "Man");
  EXPECT_EQ(man.shoeModel, "");
  EXPECT_EQ(man.nation, "USA");
  EXPECT_EQ(man.ageGroup, "18-70");
  EXPECT_EQ(man.childAgeInMonth, -1);
  EXPECT_EQ(man.accelerationYear, 2012);
  EXPECT_DOUBLE_EQ(man.bodyHeight, 1755.0);
  EXPECT_DOUBLE_EQ(man.waistCircumference, 940.2);
  EXPECT_DOUBLE_EQ(man.sittingHeight, 917.8);

  // A woman of China's young group: the age group is named for her nation.
  Kvs38ManState woman;
  ASSERT_EQ(Read(Join(Lines(true, "  9", "  2"), "\r\n"), &woman), 0);  // CRLF alike
  EXPECT_EQ(woman.gender, "Woman");
  EXPECT_EQ(woman.shoeModel, "DIN");
  EXPECT_EQ(woman.nation, "China");
  EXPECT_EQ(woman.ageGroup, "18-25");
}

TEST_F(Kvs38SummaryTest, RefusesMalformedAndTruncatedFiles) {
  const std::vector<std::string> man = Lines(false);
  // Every truncation before the last required line is a read failure.
  for (std::size_t keep = 0; keep < man.size(); ++keep) {
    const std::vector<std::string> cut(man.begin(), man.begin() + keep);
    EXPECT_EQ(Read(Join(cut)), 90059) << keep;
  }
  // A last line without line end reads as empty, and is missing.
  EXPECT_EQ(Read(Join(man).substr(0, Join(man).size() - 1)), 90059);

  const struct {
    std::size_t line;  // 1-based
    std::string text;
    long code;
  } rows[] = {
      {1, "KMASZGES 2.1        ", 90060},
      {1, "KMASZGES 2.2    ", 90060},  // shorter than 20
      {1, "KMASZGES 2.2    XX  ", 90060},
      {2, "m0597", 90060},
      {3, " 1 1 1 1 1 1 1 1 1 1 1 1 0", 90060},
      {4, " 00 00 00", 90060},
      {6, kFemale, 90060},  // the male line made woman impossible
      {7, " 30 00 10 0 N", 90060},
      {9, " 29 00 10 0 N", 90060},
      {11, " 29 00 00 0 N", 90060},  // not the hand line of line 9
      {14, " 30 00 11 1 F", 90060},
      {16, " 30 00 01 1 M", 90060},
      {17, "  6", 90060},
      {17, "1", 90060},
      {17, " x ", 90060},
      {18, "  5", 90060},  // a nation without data
      {18, " 99", 90060},
      {18, "4", 90060},
      {19, " Frau  ", 90073},
      {19, " Mann", 90073},
  };
  for (const auto& row : rows) {
    std::vector<std::string> lines = man;
    lines[row.line - 1] = row.text;
    EXPECT_EQ(Read(Join(lines)), row.code) << row.line << " '" << row.text << "'";
  }
  // A woman's file that names a man.
  std::vector<std::string> woman = Lines(true);
  woman[18] = " Mann  ";
  EXPECT_EQ(Read(Join(woman)), 90073);
  // Shoe model 2 of a man excludes a child.
  std::vector<std::string> shod = man;
  shod[13] = shod[15] = " 30 00 02 2 M";
  shod[18] = " Kind  ";
  EXPECT_EQ(Read(Join(shod)), 90073);
  shod[18] = " Mann  ";
  Kvs38ManState state;
  ASSERT_EQ(Read(Join(shod), &state), 0);
  EXPECT_EQ(state.shoeModel, "DIN");
}

TEST_F(Kvs38SummaryTest, EndOfTheFile) {
  std::vector<std::string> lines = Lines(false);
  EXPECT_EQ(Read(Join(lines) + "\n"), 90060);  // even an empty line after the end
  EXPECT_EQ(Read(Join(lines) + "more\n"), 90060);
  EXPECT_EQ(Read(Join(lines) + "tail"), 0);  // a last piece without line end is dropped
  lines[0] = "KMASZGES 2.2    SD  ";
  EXPECT_EQ(Read(Join(lines)), 0);  // the seat line may be missing
  lines.push_back("seat line");
  EXPECT_EQ(Read(Join(lines)), 0);
  EXPECT_EQ(Read(Join(lines) + "x\n"), 90060);
}

TEST_F(Kvs38SummaryTest, AChildsAgeFromTheChildTables) {
  std::vector<std::string> lines = Lines(false, "  4", "  5");
  lines[18] = " Kind  ";
  lines[19] = "935.3415";  // the 36-month row of a barefoot child, within 0.001
  lines[20] = "492.6711";
  lines[21] = "565.2906";
  Kvs38ManState state;
  ASSERT_EQ(Read(Join(lines), &state), 0);
  EXPECT_EQ(state.gender, "Child");
  EXPECT_EQ(state.childAgeInMonth, 36);
  lines[19] = "935.343";
  ASSERT_EQ(Read(Join(lines), &state), 0);
  EXPECT_EQ(state.childAgeInMonth, 0);  // no row
}

TEST_F(Kvs38SummaryTest, ReadsTheFileOfADataSet) {
  korvel_test::TempDir dir;
  dir.write("OLD.GES", Join(Lines(false)));
  Kvs38ManState state;
  Kvs38DataSet::readManState(dir.path(), "OLD", state);
  EXPECT_EQ(state.gender, "Man");
  try {
    Kvs38DataSet::readManState(dir.path(), "MISSING", state);
    FAIL();
  } catch (const InterfaceException& e) {
    EXPECT_EQ(e.getErrorcode(), 90058);
  }
}

TEST(Kvs38FileNames, ExtensionsAndSplitting) {
  EXPECT_TRUE(Kvs38DataSet::hasDataSetExtension("a.b.GES", DST_BODYMEAS));
  EXPECT_FALSE(Kvs38DataSet::hasDataSetExtension("a.b.ges", DST_BODYMEAS));
  EXPECT_FALSE(Kvs38DataSet::hasDataSetExtension("GES", DST_BODYMEAS));
  EXPECT_FALSE(Kvs38DataSet::hasDataSetExtension("x.MAN", DST_TASK));
  EXPECT_TRUE(Kvs38DataSet::hasDataSetExtension("x.MAN", DST_POSTURE));
  EXPECT_TRUE(Kvs38DataSet::hasDataSetExtension("x.ADF", DST_BODYMEAS));
  EXPECT_FALSE(Kvs38DataSet::hasDataSetExtension("x.GES", DST_GEOMETRY));

  const struct {
    const char* path;
    const char* directory;
    const char* stem;
  } rows[] = {
      {"/x.GES", "", "x"},       {"a/b\\c.GES", "a/b", "c"}, {"a\\b/c.GES", "a\\b", "c"},
      {"d/a.b.GES", "d", "a.b"}, {"name.GES", "", "name"},   {"d/noext", "d", "noext"},
  };
  for (const auto& row : rows) {
    std::string directory = "?", stem = "?";
    Kvs38DataSet::splitFileName(row.path, directory, stem);
    EXPECT_EQ(directory, row.directory) << row.path;
    EXPECT_EQ(stem, row.stem) << row.path;
  }
  EXPECT_TRUE(Kvs38DataSet::is38ErrorCode(90058));
  EXPECT_TRUE(Kvs38DataSet::is38ErrorCode(1));
}

TEST(Kvs38Lines, LinesAndComments) {
  std::istringstream in(std::string(200, 'a') + "\r\n* note\n   \n\nEND");
  bool complete = false;
  EXPECT_EQ(Kvs38Base::readLine(in, &complete), std::string(200, 'a'));
  EXPECT_TRUE(complete);
  EXPECT_EQ(Kvs38Base::readDataLine(in), Kvs38Base::kAtEndOfFile);  // END has no line end
  EXPECT_TRUE(Kvs38Base::isCommentLine("*x"));
  EXPECT_TRUE(Kvs38Base::isCommentLine("   "));
  EXPECT_FALSE(Kvs38Base::isCommentLine(" x"));

  Kvs38ModFlag flags;
  flags.man = flags.detailedHands = true;
  EXPECT_NO_THROW(flags.checkGender());
  EXPECT_NO_THROW(flags.checkHandModel());
  try {
    flags.checkShoeModel();
    FAIL();
  } catch (const InterfaceException& e) {
    EXPECT_EQ(e.getErrorcode(), 90070);
  }
}

}  // namespace KORVEL_UNITY_ID
