/*
 * Writes small CSV files to a temporary directory and checks how SourceTable reads them by
 * zero-based data row and column name, and which exception each unreadable input raises.
 */
#include "base/source_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

TEST(SourceTable, QuotedFieldsCarriageReturnsAndShortRows) {
  TempDir dir;
  const std::string file = dir.write(
      "t.csv", "gender,value_mm,source\r\nMan,1.5,\"Gordon et al., 2014; table 3\"\r\n\nWoman,2\n");
  const SourceTable table(file);
  ASSERT_EQ(table.rows(), 2);
  EXPECT_EQ(table.text(0, "source"), "Gordon et al., 2014; table 3");
  EXPECT_DOUBLE_EQ(table.number(0, "value_mm"), 1.5);
  EXPECT_EQ(table.text(1, "gender"), "Woman");
  EXPECT_EQ(table.text(1, "source"), "");  // the row ends early
  // The short row holds no entry for the column, though text() returns an empty string because the
  // header names it; an unknown column throws instead.
  EXPECT_EQ(table.row(1).count("source"), 0u);
  EXPECT_TRUE(table.hasColumn("gender"));
  EXPECT_FALSE(table.hasColumn("sd_mm"));
}

TEST(SourceTable, RefusesWhatItCannotRead) {
  TempDir dir;
  const SourceTable table(dir.write("t.csv", "a,b\nx,2.5mm\n"));
  EXPECT_THROW(table.number(0, "a"), std::runtime_error);
  EXPECT_THROW(table.number(0, "b"), std::runtime_error);  // trailing text
  EXPECT_THROW(table.text(0, "c"), std::runtime_error);
  // std::out_of_range does not derive from std::runtime_error, so a handler for the latter misses
  // a bad row index.
  EXPECT_THROW(table.text(1, "a"), std::out_of_range);
  EXPECT_THROW(SourceTable(dir.path() + "/missing.csv"), std::runtime_error);
  EXPECT_THROW(SourceTable(dir.write("empty.csv", "\n\n")), std::runtime_error);
}

}  // namespace KORVEL_UNITY_ID
