// The extended test-sample record: initialisation, release, cluster
// numbering and the report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/memory.h"
#include "base/str.h"
#include "misc/anthro/ext_test_sample.h"
#include "misc/tests/misc_test_support.h"
#include "misc/tools/enum_texts.h"

namespace KORVEL_UNITY_ID {

// Takes memory from the project's allocator, because freeExtendedTestSampleInfo later releases
// what Fill stores in the record. The count must not be negative, as it is converted to an
// unsigned size.
template <typename T>
T* Array(int n) {
  return static_cast<T*>(MemAlloc0F2(sizeof(T) * n, __FILE__, __LINE__));
}

// Two measures with 4 and 3 bounds, two subjects.
void Fill(tExtendedTestSampleInfo* info) {
  // Must come first: the record lives uninitialised on the caller's stack, and the release relies
  // on its pointers and counts.
  initExtendedTestSampleInfo(info);
  info->nation = 21401;
  info->ageGroup = 21041;
  info->year = 2012;
  info->measureCount = 2;
  info->measureNames = Array<char*>(2);
  // Each name is a separate heap copy, so the record owns the texts as well as the array that
  // holds them.
  info->measureNames[0] = StrNewF2("Koerperhoehe", __FILE__, __LINE__);
  info->measureNames[1] = StrNewF2("TU", __FILE__, __LINE__);
  info->dataSetCount = 2;
  info->dataSetValues = Array<double>(2);
  // One row per subject, one column per measure: values[s][k]. Both sizes are 2 here, so swapped
  // indices would stay in bounds and show up only as wrong numbers.
  info->values = Array<double*>(2);
  info->secondValues = Array<double*>(2);
  for (int s = 0; s < 2; ++s) {
    info->values[s] = Array<double>(2);
    info->secondValues[s] = Array<double>(2);
    // 1750.25 is exact in binary, so printing one decimal meets a true tie, which goes to the even
    // digit. The report therefore shows 1750.2, not 1750.3.
    info->values[s][0] = 1750.25 + 10 * s;
    info->values[s][1] = 880.0 - s;
    info->secondValues[s][0] = 50.0 + s;
    info->secondValues[s][1] = 12.34;
    info->dataSetValues[s] = 1.5 + s;
  }
  info->intervalCount = 2;
  info->intervals = Array<tTestSampleInterval>(2);
  // Neighbouring bounds enclose an interval, so 4 bounds make 3 intervals and 3 bounds make 2.
  const double b0[] = {1500, 1700, 1800, 2000}, b1[] = {700, 900, 1100};
  info->intervals[0].boundCount = 4;
  info->intervals[0].bounds = Array<double>(4);
  std::memcpy(info->intervals[0].bounds, b0, sizeof b0);
  info->intervals[1].boundCount = 3;
  info->intervals[1].bounds = Array<double>(3);
  std::memcpy(info->intervals[1].bounds, b1, sizeof b1);
  // Needs the bounds set above, as the number of clusters is the product of the intervals: 3 * 2 =
  // 6. The percentages are sized by this result, so the order cannot change.
  info->clusterCount = ExtendedTestSampleClusterCount(info);
  info->clusterPercentages = Array<double>(info->clusterCount);
  for (int c = 0; c < info->clusterCount; ++c) info->clusterPercentages[c] = 100.0 / 6;
}

TEST(ExtendedTestSample, ClusterNumbering) {
  tExtendedTestSampleInfo info;
  Fill(&info);
  EXPECT_EQ(info.clusterCount, 6);
  // The first measure runs fastest and interval numbers start at 1. Cluster 4 is (4 % 3 + 1, 4 / 3
  // + 1), which is {2, 2}.
  const int expected[6][2] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
  for (int c = 0; c < 6; ++c)
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(ExtendedTestSampleClusterInterval(&info, c, k), expected[c][k]) << c << " " << k;
  // A measure index beyond the two existing ones gives 0, which is no valid interval number.
  EXPECT_EQ(ExtendedTestSampleClusterInterval(&info, 0, 2), 0);
  freeExtendedTestSampleInfo(&info);
  tExtendedTestSampleInfo fresh;
  initExtendedTestSampleInfo(&fresh);
  // Compares raw bytes including any padding, so initialisation and release must both leave the
  // whole record in the same state.
  EXPECT_EQ(std::memcmp(&info, &fresh, sizeof info), 0) << "freed equals fresh";
  EXPECT_EQ(info.nation, 21400);
  EXPECT_EQ(info.ageGroup, 21045);
}

TEST(ExtendedTestSample, ReportOfAFilledAndAFreshRecord) {
  tExtendedTestSampleInfo info;
  Fill(&info);
  korvel_test::CapturedOutput out;
  printExtendedTestSampleInfo(&info);
  // The release leaves a valid empty record, so it can be printed again straight away. Both
  // reports go into the same capture and are compared as one text.
  freeExtendedTestSampleInfo(&info);
  printExtendedTestSampleInfo(&info);
  // A data row lists the subject's values, then the second values, then the data set value. The
  // interval lines shorten measure names to five characters, so "Koerperhoehe" appears as "Koerp".
  // The first nation text is fetched at run time because it depends on the installed lookup; 21400
  // in the fresh record gives "----" regardless.
  EXPECT_EQ(out.Out(),
            "Extended Test Sample Information\n\n"
            "   Nation:    " +
                std::string(KV_GetNationStr(21401)) +
                "\n"
                "   Age Group: 21041\n"
                "   Year:      2012\n"
                "\n"
                "   Nr of Body Measures: 2\n"
                "      1. Koerperhoehe\n"
                "      2. TU\n"
                "\n"
                "   Nr of Data Sets: 2\n"
                "        1.   1750.2  880.0     50.0   12.3    1.5\n"
                "        2.   1760.2  879.0     51.0   12.3    2.5\n"
                "\n"
                "   Intervals of the 2 Body Measures:\n"
                "     Koerp ( 4):    1500.0  1700.0  1800.0  2000.0\n"
                "     TU    ( 3):     700.0   900.0  1100.0\n"
                "\n"
                "   Percentile for each of the 6 Clusters:\n"
                "     [  1,  1]: 16.67\n"
                "     [  2,  1]: 16.67\n"
                "     [  3,  1]: 16.67\n"
                "     [  1,  2]: 16.67\n"
                "     [  2,  2]: 16.67\n"
                "     [  3,  2]: 16.67\n"
                "Extended Test Sample Information\n\n"
                "   Nation:    " +
                std::string("----") +
                "\n"
                "   Age Group: 21045\n"
                "   Year:      0\n"
                "\n"
                "   Nr of Body Measures: 0\n"
                "\n"
                "   Nr of Data Sets: 0\n"
                "\n"
                "   Intervals of the 0 Body Measures:\n"
                "\n"
                "   Percentile for each of the 0 Clusters:\n");
}

}  // namespace KORVEL_UNITY_ID
