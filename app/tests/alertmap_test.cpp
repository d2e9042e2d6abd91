// The process-wide alert map and its flat interface.
#include "app/toolkit/alertmap.h"

#include <gtest/gtest.h>

namespace KORVEL_UNITY_ID {

// Exercises the alert map through its flat functions, where 0 means success and a lookup that
// finds nothing gives 2. The map is shared by the whole process, so it is emptied before and after
// each test to keep records from leaking between them.
class AlertMapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ClearAlertMapContainer(), 0); }
  void TearDown() override { ClearAlertMapContainer(); }
};

TEST_F(AlertMapTest, MarkerNumbersAsTheImportKeepsThem) {
  ASSERT_EQ(ConstructAlertMapContainer(), 0);
  const int markers[] = {1017, -3, 0, 2147483647, 42};
  // The value stored is the marker's position, so 1017 gives 0 and 42 gives 4.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(InsertAMCRecord(markers[k], k), 0);
  for (int k = 0; k < 5; ++k) {
    int value = -1;
    EXPECT_EQ(FindAMCRecord(markers[k], &value), 0);
    EXPECT_EQ(value, k);
  }
  int untouched = 99;
  // A miss leaves the output variable alone, which the preset 99 shows.
  EXPECT_EQ(FindAMCRecord(7, &untouched), 2);
  EXPECT_EQ(untouched, 99);
  EXPECT_EQ(FindAMCRecord(42, nullptr), 0);  // presence only
}

TEST_F(AlertMapTest, SecondInsertKeepsTheFirstValue) {
  EXPECT_EQ(InsertAMCRecord(5, 1), 0);
  // The return value does not reveal that the key was already present.
  EXPECT_EQ(InsertAMCRecord(5, 2), 0);
  int value = 0;
  ASSERT_EQ(FindAMCRecord(5, &value), 0);
  EXPECT_EQ(value, 1);
}

TEST_F(AlertMapTest, DeleteAndDestructLeaveAUsableContainer) {
  InsertAMCRecord(1, 10);
  InsertAMCRecord(2, 20);
  EXPECT_EQ(DeleteAMCRecord(1), 0);
  EXPECT_EQ(DeleteAMCRecord(1), 0);  // absent: still 0
  EXPECT_EQ(FindAMCRecord(1, nullptr), 2);
  EXPECT_EQ(FindAMCRecord(2, nullptr), 0);
  EXPECT_EQ(DestructAlertMapContainer(), 0);
  EXPECT_EQ(FindAMCRecord(2, nullptr), 2);
  // Inserting works straight after destruction, with no new construct call.
  EXPECT_EQ(InsertAMCRecord(2, 21), 0);
  int value = 0;
  EXPECT_EQ(FindAMCRecord(2, &value), 0);
  EXPECT_EQ(value, 21);
}

}  // namespace KORVEL_UNITY_ID
