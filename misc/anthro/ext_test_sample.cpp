// Extended test-sample record.
#include "misc/anthro/ext_test_sample.h"

#include <cstdio>

#include "base/memory.h"
#include "misc/tools/enum_texts.h"

namespace {
// Manages a plain C record of test-sample statistics: setting its defaults, freeing it, computing
// its clusters and printing it. The cluster functions derive everything from the interval lists,
// treating a cluster number as a mixed-radix number with one digit per measure, and the report
// uses them to label each percentage. A record has to be initialised before it is filled or freed,
// since freeing follows its counts and pointers.
template <typename T>
void Free(T** p) {
  MemFreeF2(reinterpret_cast<void**>(p), __FILE__, __LINE__);
}
}  // namespace

extern "C" {

tExtendedTestSampleInfo* initExtendedTestSampleInfo(tExtendedTestSampleInfo* info) {
  if (info == nullptr) return nullptr;
  *info = tExtendedTestSampleInfo{};
  info->nation = 21400;
  info->ageGroup = 21045;
  return info;
}

// Inner allocations go before the arrays that hold their pointers, because the loops read those
// arrays. The final initialisation clears the counts and pointers, so the record can be filled
// again and no longer refers to freed memory.
void freeExtendedTestSampleInfo(tExtendedTestSampleInfo* info) {
  if (info == nullptr) return;
  if (info->measureNames != nullptr)
    for (int i = 0; i < info->measureCount; ++i) Free(&info->measureNames[i]);
  Free(&info->measureNames);
  for (int s = 0; s < info->dataSetCount; ++s) {
    if (info->values != nullptr) Free(&info->values[s]);
    if (info->secondValues != nullptr) Free(&info->secondValues[s]);
  }
  Free(&info->values);
  Free(&info->secondValues);
  Free(&info->dataSetValues);
  if (info->intervals != nullptr)
    for (int k = 0; k < info->intervalCount; ++k) Free(&info->intervals[k].bounds);
  Free(&info->intervals);
  Free(&info->clusterPercentages);
  initExtendedTestSampleInfo(info);
}

int ExtendedTestSampleClusterCount(const tExtendedTestSampleInfo* info) {
  if (info == nullptr || info->intervalCount <= 0 || info->intervals == nullptr) return 0;
  // The 64-bit product cannot overflow: it is at most 2147483647 before each step, and so is the
  // factor. A total too large for int gives 0. Bound counts 4 and 3 give 3 * 2 = 6 clusters.
  long long count = 1;
  for (int k = 0; k < info->intervalCount; ++k) {
    const int n = info->intervals[k].boundCount - 1;
    // Fewer than two bounds enclose no interval, so the whole grid has no cluster.
    if (n <= 0) return 0;
    count *= n;
    if (count > 2147483647LL) return 0;
  }
  return static_cast<int>(count);
}

int ExtendedTestSampleClusterInterval(const tExtendedTestSampleInfo* info, int cluster,
                                      int measure) {
  if (info == nullptr || info->intervals == nullptr || measure < 0 ||
      measure >= info->intervalCount || cluster < 0)
    return 0;
  long long a = 1;
  // Multiplies the interval counts of the earlier measures, which is how many consecutive clusters
  // share one interval of this measure.
  for (int k = 0; k < measure; ++k) {
    const int n = info->intervals[k].boundCount - 1;
    if (n <= 0) return 0;
    a *= n;
  }
  const int n = info->intervals[measure].boundCount - 1;
  if (n <= 0) return 0;
  // With bound counts 4 and 3, cluster 4 lies in interval 4 % 3 + 1 = 2 of measure 0 and, with a =
  // 3, in interval (4 / 3) % 2 + 1 = 2 of measure 1.
  return static_cast<int>((cluster / a) % n) + 1;
}

// Absent arrays do not stop the report: missing names print as empty text and missing numbers as
// 0.0.
void printExtendedTestSampleInfo(const tExtendedTestSampleInfo* info) {
  if (info == nullptr) return;
  std::printf("Extended Test Sample Information\n\n");
  std::printf("   Nation:    %s\n", KV_GetNationStr(info->nation));
  std::printf("   Age Group: %d\n", info->ageGroup);
  std::printf("   Year:      %d\n", info->year);
  std::printf("\n");
  std::printf("   Nr of Body Measures: %d\n", info->measureCount);
  for (int i = 0; i < info->measureCount; ++i)
    std::printf("      %d. %s\n", i + 1,
                info->measureNames != nullptr && info->measureNames[i] != nullptr
                    ? info->measureNames[i]
                    : "");
  std::printf("\n");
  std::printf("   Nr of Data Sets: %d\n", info->dataSetCount);
  // Without measures the subject rows are left out, though their number is still printed above.
  if (info->measureCount > 0) {
    for (int s = 0; s < info->dataSetCount; ++s) {
      std::printf("      %3d.   ", s + 1);
      for (int i = 0; i < info->measureCount; ++i)
        std::printf("%6.1f ", info->values != nullptr && info->values[s] != nullptr
                                  ? info->values[s][i]
                                  : 0.0);
      std::printf("  ");
      for (int i = 0; i < info->measureCount; ++i)
        std::printf("%6.1f ", info->secondValues != nullptr && info->secondValues[s] != nullptr
                                  ? info->secondValues[s][i]
                                  : 0.0);
      std::printf("  %4.1f\n", info->dataSetValues != nullptr ? info->dataSetValues[s] : 0.0);
    }
  }
  std::printf("\n");
  std::printf("   Intervals of the %d Body Measures:\n", info->intervalCount);
  for (int k = 0; k < info->intervalCount && info->intervals != nullptr; ++k) {
    // Interval list k belongs to measure k; a list beyond the named measures is printed with an
    // empty name.
    const char* name =
        k < info->measureCount && info->measureNames != nullptr && info->measureNames[k] != nullptr
            ? info->measureNames[k]
            : "";
    std::printf("     %-5.5s (%2d):  ", name, info->intervals[k].boundCount);
    for (int b = 0; b < info->intervals[k].boundCount && info->intervals[k].bounds != nullptr; ++b)
      std::printf(" %7.1f", info->intervals[k].bounds[b]);
    std::printf("\n");
  }
  std::printf("\n");
  std::printf("   Percentile for each of the %d Clusters:\n", info->clusterCount);
  // Uses the stored cluster count, not a newly computed one, so whoever fills the record must keep
  // it in step with the interval lists.
  for (int c = 0; c < info->clusterCount; ++c) {
    std::printf("     [");
    for (int k = 0; k < info->intervalCount; ++k)
      std::printf("%s %2d", k > 0 ? "," : "", ExtendedTestSampleClusterInterval(info, c, k));
    std::printf("]: %5.2f\n",
                info->clusterPercentages != nullptr ? info->clusterPercentages[c] : 0.0);
  }
  // Pushes the report out at once, even when the standard output is a file or pipe and therefore
  // fully buffered.
  std::fflush(stdout);
}

}  // extern "C"
