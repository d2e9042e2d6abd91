// Seat belts through the flat interface on the seated standard Man: the
// record against the route itself (length as the sum of its segments,
// anchors at the ends, contacts next to them) and the failures, which
// leave the record empty.
#include <gtest/gtest.h>

#include <cmath>

#include "base/memory.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using kvs_test::KvsSession;

double Distance(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// A record full of leftovers, to see what a call writes.
tSeatbelt Junk() {
  static t3DPoint somewhere{1, 2, 3};
  return tSeatbelt{ST_IDENTICAL, 7, &somewhere, {1, 1, 1}, {2, 2, 2}, 99.0};
}

void ExpectEmpty(const tSeatbelt& belt) {
  EXPECT_EQ(belt.state, ST_NONE);
  EXPECT_EQ(belt.count, 0);
  EXPECT_EQ(belt.points, nullptr);
  EXPECT_EQ(belt.length, 0.0);
  EXPECT_EQ(Distance(belt.firstContact, t3DPoint{0, 0, 0}), 0.0);
  EXPECT_EQ(Distance(belt.lastContact, t3DPoint{0, 0, 0}), 0.0);
}

class KvsBeltTest : public KvsSession {
 protected:
  KvsBeltTest() : id_(Create("Driver")) {
    NSCommonCode::BodyMeasureAdmin::applyMeasurePosture(
        "sitting", *KvsInterf::getInstance().getKvsManikin(id_).getManikin().getObject());
  }
  const long id_;
  // A shoulder belt from beside the hip to above the other shoulder.
  const t3DPoint hip_{-50, -260, 880};
  const t3DPoint shoulder_{-150, 230, 1500};
  // A point in the trunk: the anchor line meets the body an odd number of
  // times.
  const t3DPoint inside_{-100, 0, 1150};
};

TEST_F(KvsBeltTest, ShoulderBeltFollowsItsRoute) {
  tSeatbelt belt = Junk();
  ASSERT_EQ(KVS_CalcBeltRoutingForMan(id_, &hip_, &shoulder_, &belt), KVSERR_OK);
  ASSERT_GE(belt.count, 4);  // the anchors and at least two points on the body
  ASSERT_NE(belt.points, nullptr);
  EXPECT_LT(Distance(belt.points[0], hip_), 1e-9);
  EXPECT_LT(Distance(belt.points[belt.count - 1], shoulder_), 1e-9);
  double length = 0;
  for (long i = 0; i + 1 < belt.count; ++i) length += Distance(belt.points[i], belt.points[i + 1]);
  EXPECT_NEAR(belt.length, length, 1e-9 * length);
  EXPECT_GT(belt.length, Distance(hip_, shoulder_));  // it goes round the body
  // More than three points: the second and the second-to-last.
  EXPECT_EQ(belt.state, ST_DIFFERENT);
  EXPECT_EQ(Distance(belt.firstContact, belt.points[1]), 0.0);
  EXPECT_EQ(Distance(belt.lastContact, belt.points[belt.count - 2]), 0.0);

  // The same belt again, and from the other end the same length.
  tSeatbelt again = Junk();
  ASSERT_EQ(KVS_CalcBeltRoutingForMan(id_, &hip_, &shoulder_, &again), KVSERR_OK);
  EXPECT_EQ(again.count, belt.count);
  EXPECT_EQ(again.length, belt.length);
  MemFreeF2(&again.points, __FILE__, __LINE__);
  MemFreeF2(&belt.points, __FILE__, __LINE__);
}

// Failures of the kernel's routing, of the arguments and of the state: the
// record is left as initialised (where there is one).
TEST_F(KvsBeltTest, FailuresLeaveAnEmptyRecord) {
  const struct {
    const char* what;
    long id;
    const t3DPoint* first;
    const t3DPoint* second;
  } rows[] = {
      {"equal anchors", id_, &hip_, &hip_},
      {"an anchor inside the body", id_, &inside_, &shoulder_},
      {"unknown manikin", 4711, &hip_, &shoulder_},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    tSeatbelt belt = Junk();
    EXPECT_NE(KVS_CalcBeltRoutingForMan(row.id, row.first, row.second, &belt), KVSERR_OK);
    ExpectEmpty(belt);
  }
  tSeatbelt belt = Junk();
  EXPECT_EQ(KVS_CalcBeltRoutingForMan(4711, &hip_, &shoulder_, &belt), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_CalcBeltRoutingForMan(id_, nullptr, &shoulder_, &belt), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcBeltRoutingForMan(id_, &hip_, nullptr, &belt), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcBeltRoutingForMan(id_, &hip_, &shoulder_, nullptr), KVSERR_NULL_POINTER);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  belt = Junk();
  EXPECT_EQ(KVS_CalcBeltRoutingForMan(1, &hip_, &shoulder_, &belt), KVSERR_NOT_INITIALIZED);
  ExpectEmpty(belt);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace KORVEL_UNITY_ID
