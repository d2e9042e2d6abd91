/*
 * Checks how CSV text becomes rows and cells, through both the CSVFileReader class and the plain
 * functions that share one current table. Each test writes its input to a temporary directory,
 * loads it and compares sizes, cell texts and conversions. The last test runs a Python script over
 * the same file as an independent reference and is skipped when that run fails.
 */
#include "base/CSVFileReader.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "testsupport/scoped_env.h"

// POSIX leaves this declaration to the program; it is passed on so that the Python child inherits
// the environment.
extern char** environ;

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// A comma in a cell serves as decimal separator for getAsDouble and getAsPoint, but isANumber
// judges the raw text. Positions outside the table read as empty strings rather than failing.
TEST(CSVFileReader, SeparatorsNumbersAndTrailingEmptyRows) {
  TempDir dir;
  const std::string file = dir.write("t.csv", "x;y;z\n1,5;2;3\n\n");
  CSVFileReader r(file);
  EXPECT_EQ(r.getNrRows(), 2);
  EXPECT_EQ(r.getNrColumns(), 3);
  EXPECT_EQ(r.getFilename(), file);
  EXPECT_DOUBLE_EQ(r.getAsDouble(1, 0), 1.5);
  const t3DPoint p = r.getAsPoint(1, 0);
  EXPECT_DOUBLE_EQ(p.x, 1.5);
  EXPECT_DOUBLE_EQ(p.y, 2.0);
  EXPECT_DOUBLE_EQ(p.z, 3.0);
  EXPECT_FALSE(r.isANumber(1, 0));  // "1,5" is not a number without the replacement
  EXPECT_TRUE(r.isANumber(1, 1));
  EXPECT_FALSE(r.isANumber(0, 0));
  EXPECT_EQ(r.getAsString(5, 0), "");
  EXPECT_TRUE(r.isEmpty(5, 0));
  EXPECT_EQ(r.getAsInt(1, 0), 1);
  EXPECT_EQ(r.getNrColumns(2), 0);  // the trailing empty row is read but outside the table
  EXPECT_EQ(r.getAsString(2, 0), "");
  // The whole cell must be the number, also past a zero byte.
  CSVFileReader z(dir.write("z.csv", std::string("22.\f\0FL,7\0,8 \n", 14)));
  // The explicit length 14 keeps the zero bytes in the file. Cell 1 is "7" plus a zero byte, so a
  // check that stopped at the terminator would wrongly accept it; cell 2 passes because its
  // trailing blank is trimmed.
  EXPECT_FALSE(z.isANumber(0, 0));
  EXPECT_FALSE(z.isANumber(0, 1));
  EXPECT_TRUE(z.isANumber(0, 2));
}

// One semicolon anywhere makes it the separator of that line, so "1,5;2" has two cells. Quotes are
// ordinary characters, blanks and tabs around a cell go, and just one empty piece at the end is
// dropped: "a;b;" gives two cells and ";" one empty cell.
TEST(CSVFileReader, CellsOfALine) {
  TempDir dir;
  struct Case {
    const char* line;
    std::vector<std::string> cells;
  } cases[] = {
      {"1,2,3", {"1", "2", "3"}},  {"1,5;2", {"1,5", "2"}},
      {"  abc\t;x", {"abc", "x"}}, {"a;b;", {"a", "b"}},
      {"a;;b", {"a", "", "b"}},    {"\"q;r\";s", {"\"q", "r\"", "s"}},
      {"a;b;\r", {"a", "b"}},      {";", {""}},
      {"only", {"only"}},
  };
  for (const auto& c : cases) {
    CSVFileReader r(dir.write("l.csv", std::string(c.line) + "\nend\n"));
    // Must be an ASSERT: with a wrong count the loop below would compare cells that do not exist.
    ASSERT_EQ(r.getNrColumns(0), static_cast<int>(c.cells.size())) << c.line;
    for (size_t i = 0; i < c.cells.size(); ++i)
      EXPECT_EQ(r.getAsString(0, static_cast<int>(i)), c.cells[i]) << c.line;
  }
}

// A search compares whole cells, so "AB" does not find "abc"; the second argument true ignores
// case. Hits are (row, column) pairs counted from 0.
TEST(CSVFileReader, FindContentAndPrint) {
  TempDir dir;
  CSVFileReader r(dir.write("f.csv", "abc;x\nABC;abc\n"));
  EXPECT_EQ(r.findContent("ABC", true), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(r.findContent("ABC", false), (std::set<std::pair<int, int>>{{1, 0}}));
  EXPECT_TRUE(r.findContent("AB", true).empty());
  std::ostringstream out;
  out << r;
  EXPECT_EQ(out.str(), "filename of table ='" + r.getFilename() +
                           "'\nnrRows = 2, nrColumns = 2\n'abc' 'x' \n'ABC' 'abc' \n");
}

TEST(CSVFileReader, MissingFileAndJunk) {
  CSVFileReader missing("/nonexistent/t.csv");
  EXPECT_EQ(missing.getNrRows(), 0);
  EXPECT_EQ(missing.getNrColumns(), 0);
  EXPECT_EQ(missing.getFilename(), "");
  TempDir dir;
  std::string junk;
  // 131 is odd, so i * 131 % 256 runs through all 256 byte values, 16 times each in 4096 steps;
  // zero bytes, line feeds and both separators are among them.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>(i * 131 % 256);
  junk += std::string(200000, 'x');  // one very long line
  CSVFileReader r(dir.write("junk.csv", junk));
  EXPECT_GT(r.getNrRows(), 0);
  // The values do not matter here; reading up to three columns past the end of each row must
  // merely not crash.
  for (int row = 0; row < r.getNrRows(); ++row)
    for (int col = 0; col < r.getNrColumns(row) + 3; ++col) r.getAsPoint(row, col);
  EXPECT_DOUBLE_EQ(r.getAsDouble(-1, -1), 0.0);
}

TEST(CSVFileReaderPlain, CurrentTable) {
  // The current table is process-wide, so anything left by an earlier test is dropped first. The
  // result is ignored because it depends on whether a table was loaded; the second unload below
  // must return 0.
  CSVFileReader_unload();
  EXPECT_EQ(CSVFileReader_getNrRows(), 0);
  EXPECT_EQ(CSVFileReader_getAsString(0, 0), nullptr);
  EXPECT_EQ(CSVFileReader_getFilename(), nullptr);
  EXPECT_EQ(CSVFileReader_unload(), 0);
  TempDir dir;
  const std::string file = dir.write("p.csv", "a;b;c\n1;2;3\nabc;;dup\ndup\n");
  ASSERT_EQ(CSVFileReader_load(file.c_str()), 1);
  EXPECT_EQ(CSVFileReader_load("/nonexistent.csv"), 0);  // keeps the table
  EXPECT_STREQ(CSVFileReader_getFilename(), file.c_str());
  EXPECT_EQ(CSVFileReader_getNrRows(), 4);
  EXPECT_EQ(CSVFileReader_getMaxNrColumns(), 3);
  EXPECT_EQ(CSVFileReader_getNrColumns(3), 1);
  EXPECT_EQ(CSVFileReader_getAsInt(1, 2), 3);
  EXPECT_DOUBLE_EQ(CSVFileReader_getAsPoint(1, 0).z, 3.0);
  EXPECT_EQ(CSVFileReader_isEmpty(2, 1), 1);
  // The returned string belongs to the caller, who frees it with MemFreeF2. An empty cell gives
  // null instead of an empty string, so there is nothing to free for (2, 1).
  char* s = CSVFileReader_getAsString(0, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "b");
  MemFreeF2(&s, __FILE__, __LINE__);
  EXPECT_EQ(CSVFileReader_getAsString(2, 1), nullptr);
  int row = -1, col = -1;
  EXPECT_EQ(CSVFileReader_findContent("ABC", &row, &col), 1);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 0);
  // "dup" stands at (2, 2) and (3, 0). An ambiguous text counts as not found, and row and col are
  // set to 0, overwriting the earlier hit, so the return value must be checked before they are
  // used.
  EXPECT_EQ(CSVFileReader_findContent("dup", &row, &col), 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
  testing::internal::CaptureStdout();
  CSVFileReader_print();
  EXPECT_NE(
      testing::internal::GetCapturedStdout().find("nrRows = 4, nrColumns = 3\n'a' 'b' 'c' \n"),
      std::string::npos);
  EXPECT_EQ(CSVFileReader_unload(), 1);
}

// Python's csv module, with quoting off and the per-line separator, splits
// a line the same way; trimming and the empty last piece are applied after.
const char kPythonReader[] = R"(
import csv, sys
data = open(sys.argv[1], newline='').read()
lines = data.split('\n')
if data.endswith('\n'):
    lines.pop()
with open(sys.argv[2], 'w', newline='') as out:
    for line in lines:
        if line.endswith('\r'):
            line = line[:-1]
        sep = ';' if ';' in line else ','
        cells = next(csv.reader([line], delimiter=sep, quoting=csv.QUOTE_NONE)) if line else []
        if cells and cells[-1] == '':
            cells.pop()
        out.write('\x1f'.join(c.strip(' \t') for c in cells) + '\n')
)";

// The table mixes decimal commas, a carriage return, unbalanced quotes, empty cells and an empty
// line in the middle, which still counts as a row because a filled one follows.
TEST(CSVFileReader, AgreesWithPythonCsv) {
  TempDir dir;
  const std::string table =
      "name;value;unit\n"
      "  height ; 1,75;m\r\n"
      "a,b,c\n"
      "\"quoted;text\";\"x\"\n"
      "'single',\"open\n"
      ";;\n"
      "a;;b;;\n"
      "\t\tx\t;\n"
      ",,\n"
      "1.5,2.5 , 3.5\n"
      "\n"
      "last;row\n";
  const std::string file = dir.write("t.csv", table);
  const std::string script = dir.write("reader.py", kPythonReader);
  const std::string expected_file = dir.file("expected.txt");
  const char* argv[] = {"python3", script.c_str(), file.c_str(), expected_file.c_str(), nullptr};
  pid_t pid;
  int status = -1;
  // The order matters: pid is valid only after a successful spawn, and status only after waitpid
  // returned that child. Any nonzero exit of the script, not just a missing interpreter, also ends
  // in the skip.
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    GTEST_SKIP() << "python3 not available";
  std::istringstream expected(TempDir::read(expected_file));
  CSVFileReader r(file);
  std::string line;
  int row = 0;
  while (std::getline(expected, line)) {
    std::string ours;
    // Joins the cells with the same 0x1F character the script writes; it does not occur in the
    // table, so equal lines mean equal cell boundaries.
    for (int c = 0; c < r.getNrColumns(row); ++c) ours += (c ? "\x1f" : "") + r.getAsString(row, c);
    EXPECT_EQ(ours, line) << "row " << row;
    ++row;
  }
  // Also catches an empty reference file, for which the loop above would compare nothing.
  EXPECT_EQ(row, 12);
  EXPECT_EQ(r.getNrRows(), 12);
}

}  // namespace KORVEL_UNITY_ID
