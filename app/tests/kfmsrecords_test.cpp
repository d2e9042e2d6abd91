// The shared records: end-effectors ordered by name only, zeroed frames,
// empty stiffness entries, and the kinds of stiffness choices.
#include "app/core/kfmsrecords.h"

#include <gtest/gtest.h>

#include <set>

namespace KORVEL_UNITY_ID {

TEST(KfmsRecords, EndEffectorsByNameOnly) {
  std::set<KFMSEndEffector> set;
  set.insert(KFMSEndEffector("GHAR", 0, true, 1, 0.5, 2.0));
  set.insert(KFMSEndEffector("GHAR", 1, false, 2, 9.0, 1.0));
  set.insert(KFMSEndEffector("FUSSL", 1, false, 0, 0, 0));
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set.begin()->name, "FUSSL") << "byte-wise order";
  const KFMSEndEffector& kept = *set.find(KFMSEndEffector("GHAR", 2, false, 0, 0, 0));
  EXPECT_EQ(kept.kind, 0) << "the first one inserted stays";
  EXPECT_EQ(kept.startTime, 0.5);
  EXPECT_TRUE(KFMSEndEffector("a", 0, 0, 0, 0, 0) == KFMSEndEffector("a", 2, 1, 2, 1, 1));
  const KFMSBodyPointFrame frame;
  const double* d = &frame.point.x;
  for (int k = 0; k < 12; ++k) EXPECT_EQ(d[k], 0.0);
  const SeatStiffnessEntry entry;
  EXPECT_TRUE(entry.name.empty() && entry.key.empty() && entry.identifier.empty() &&
              entry.file.empty());
}

TEST(KfmsRecords, StiffnessNameKinds) {
  const struct {
    const char* name;
    int kind;
  } kCases[] = {{"undefined", 1}, {"user defined", 0}, {"Undefined", 2},
                {"UNDEFINED", 2}, {"undefined ", 2},   {"", 2},
                {"Soft foam", 2}, {"user defined ", 2}};
  for (const auto& c : kCases) EXPECT_EQ(KV_SeatStiffnessNameKind(c.name), c.kind) << c.name;
}

}  // namespace KORVEL_UNITY_ID
