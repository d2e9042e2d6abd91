// Csv tables of the motion database: the splitting rule, rows and cells as
// Python's csv module reads the same files, the row count's quirks, row
// search and the loading of a table set.
#include "dbbmotsim/CsvTable.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using NSAnimCore::CsvTable;

TEST(CsvTable, LinesSplitByTheirOwnSeparator) {
  const struct {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {" a , b ,c ", {"a", "b", "c"}},
      {"a;b,c", {"a;b", "c"}},
      {"a;b; c", {"a", "b", "c"}},
      {"a,,b,", {"a", "", "b", ""}},
      {"", {""}},
      {"\tx ,y", {"\tx", "y"}},
      {"a,b\r", {"a", "b"}},
      {"a,b\rjunk", {"a", "b"}},
      {"   ", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(AC_SplitCsvLine(c.line), c.fields) << c.line;
}

TEST(CsvTable, CellsAgreeWithPythonsCsvReader) {
  korvel_test::TempDir temp;
  const std::string text =
      "Trial,Subject,Height,Note\r\n"
      "t1,s1,1754.5,tall\r\n"
      "t2,s2,1650mm\r\n"
      "t3,s3,abc,x,extra\r\n";
  const std::string path = temp.write("trials.csv", text);
  const CsvTable table(path, "");
  EXPECT_EQ(table.getName(), path);
  ASSERT_EQ(table.getNumRows(), 3);
  // Python's csv reads the same rows; every cell it gives within the header
  // is ours, trimmed of blanks.
  const std::string script = R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='')))
head = rows[0]
for r, row in enumerate(rows[1:]):
    for c, v in enumerate(row[:len(head)]):
        print('%d\t%s\t%s' % (r, head[c], v.strip(' ')))
)";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, path}, &out), 0);
  std::istringstream lines(out);
  std::string line;
  int cells = 0;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string row, column, value;
    std::getline(f, row, '\t');
    std::getline(f, column, '\t');
    std::getline(f, value);
    EXPECT_EQ(table.getString(column, std::stoi(row)), value) << line;
    ++cells;
  }
  EXPECT_EQ(cells, 11);
  EXPECT_EQ(table.getString("Note", 1), "");  // no cell
  EXPECT_EQ(table.getString("Missing", 0), "");
  EXPECT_DOUBLE_EQ(table.getDouble("Height", 0), 1754.5);
  EXPECT_DOUBLE_EQ(table.getDouble("Height", 1), 1650.0);  // the number before the unit
  EXPECT_EQ(table.getDouble("Height", 2), 0.0);
  EXPECT_EQ(table.getInt("Height", 0), 1754);
  EXPECT_EQ(table.getColumnNames(), (std::set<std::string>{"Height", "Note", "Subject", "Trial"}));
  EXPECT_EQ(AC_FindCsvRow(table, "t2", "Trial"), 1);
  EXPECT_EQ(AC_FindCsvRow(table, "", "Note"), -1);
  EXPECT_EQ(AC_FindCsvRow(table, "t2", "Nope"), -1);
  EXPECT_EQ(AC_FindCsvRow(table, "t9", "Trial"), -1);
}

TEST(CsvTable, RowCountFollowsTheFirstColumnByName) {
  korvel_test::TempDir temp;
  // Age sorts before Name and has no cells: no rows.
  const CsvTable ages(temp.write("ages.csv", "Name,Age\nann\nbob\n"), "People");
  EXPECT_EQ(ages.getName(), "People");
  EXPECT_EQ(ages.getNumRows(), 0);
  // An empty line is a row; a missing final line end changes nothing.
  const CsvTable a(temp.write("a.csv", "K,V\nx,1\n\ny,2\n"), "");
  const CsvTable b(temp.write("b.csv", "K,V\nx,1\n\ny,2"), "");
  EXPECT_EQ(a.getNumRows(), 3);
  EXPECT_EQ(b.getNumRows(), 3);
  EXPECT_EQ(a.getString("K", 1), "");
  EXPECT_EQ(a.getString("V", 2), "2");
  EXPECT_EQ(AC_FindCsvRow(a, "x", "K"), 0);
  // Duplicated header column: the later field wins.
  const CsvTable dup(temp.write("d.csv", "K,K\n1,2\n"), "");
  EXPECT_EQ(dup.getString("K", 0), "2");
  // A file that does not open: no columns, no name.
  const CsvTable none(temp.file("missing.csv"), "Named");
  EXPECT_EQ(none.getNumRows(), 0);
  EXPECT_EQ(none.getName(), "");
}

TEST(CsvTable, TableSetsKeepOnlyTablesWithRows) {
  korvel_test::TempDir temp;
  ASSERT_EQ(mkdir(temp.file("db").c_str(), 0755), 0);
  temp.write("db/trials.tab", "Trial,File\nt1,a.kfr\n");
  temp.write("db/empty.tab", "Trial,File\n");
  korvel_test::ScopedEnv base("KORVEL_MOTION_TEST_BASE", temp.path());
  const auto tables =
      AC_LoadCsvTables("\\db", "tab", "%KORVEL_MOTION_TEST_BASE%", {"trials", "empty", "absent"});
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables.at("trials").getName(), "trials");
  EXPECT_EQ(tables.at("trials").getString("File", 0), "a.kfr");
}

}  // namespace KORVEL_UNITY_ID
