// Snapshots of body points and element axes against the kernel's values
// read through its C interface.
#include "misc/tools/posture_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/fname.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

const char* const kPoints[] = {"GHB",  "GSBR", "GSR",  "GELR", "GHAR", "GM1R",
                               "GSBL", "GSL",  "GELL", "GHAL", "GM1L", "GAUM"};
const char* const kElements[] = {"OBW", "UAR", "UAL"};
const double kUnset = -12345.0;

struct Snapshot {
  std::vector<double> matrices = std::vector<double>(48, kUnset);
  std::vector<double> coords = std::vector<double>(36, kUnset);
};

// The snapshot as the kernel gives it, point by point and axis by axis.
Snapshot Expected(long man) {
  Snapshot s;
  for (int i = 0; i < 12; ++i) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, kPoints[i], &id), KVSERR_OK) << kPoints[i];
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man, id, &p), KVSERR_OK);
    s.coords[3 * i] = p.x;
    s.coords[3 * i + 1] = p.y;
    s.coords[3 * i + 2] = p.z;
  }
  for (int e = 0; e < 3; ++e) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_ELEMENT, kElements[e], &id), KVSERR_OK);
    t3DPoint o{};
    t3DVector axes[3]{};
    EXPECT_EQ(KVS_GetElementCoordSys(man, id, &o, &axes[0], &axes[1], &axes[2]), KVSERR_OK);
    double* m = &s.matrices[16 * e];
    for (int c = 0; c < 3; ++c) {
      m[c] = axes[c].x;
      m[4 + c] = axes[c].y;
      m[8 + c] = axes[c].z;
    }
    m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0;
    m[15] = 1.0;
  }
  return s;
}

// Every joint angle and the pelvis, for bitwise comparison.
std::vector<double> PostureOf(long man) {
  tListObject object{};
  tJointAngleList& list = object.joints;
  EXPECT_EQ(KVS_GetJointAngleList(man, &list), KVSERR_OK);
  std::vector<double> values;
  for (int i = 0; i < list.count; ++i)
    values.insert(values.end(), list.angles[i], list.angles[i] + 3);
  DestroyListObjectCont(&object, LT_JOINTS);
  t3DPoint pos{};
  t3DAngle angles = {};
  EXPECT_EQ(KVS_GetStartElementCoordSys(man, &pos, &angles), KVSERR_OK);
  values.insert(values.end(), {pos.x, pos.y, pos.z, angles[0], angles[1], angles[2]});
  return values;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class PostureSnapshot : public kvs_test::KvsSession {
 protected:
  PostureSnapshot() : man_(Create("Probe")) {}
  // Bends the right elbow and raises the left arm, away from the reference.
  void Bend() {
    long elbow = 0, shoulder = 0;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GSL", &shoulder), KVSERR_OK);
    t3DAngle a = {};
    ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &a), KVSERR_OK);
    a[2] += 40.0;
    ASSERT_EQ(KVS_MoveJoint(man_, elbow, &a, AM_ABSOLUTE), KVSERR_OK);
    ASSERT_EQ(KVS_GetJointAngles(man_, shoulder, &a), KVSERR_OK);
    a[0] += 30.0;
    ASSERT_EQ(KVS_MoveJoint(man_, shoulder, &a, AM_ABSOLUTE), KVSERR_OK);
  }
  long man_;
};

TEST_F(PostureSnapshot, CurrentPostureAsTheKernelGivesIt) {
  ASSERT_GT(man_, 0);
  Bend();
  Snapshot got;
  ASSERT_EQ(HoleAktuelleHaltung(man_, got.matrices.data(), got.coords.data()), 0);
  const Snapshot want = Expected(man_);
  EXPECT_EQ(got.coords, want.coords);
  EXPECT_EQ(got.matrices, want.matrices);
}

TEST_F(PostureSnapshot, ReferencePostureLeavesThePostureAsItWas) {
  ASSERT_GT(man_, 0);
  Bend();
  const std::vector<double> before = PostureOf(man_);
  Snapshot current;
  ASSERT_EQ(HoleAktuelleHaltung(man_, current.matrices.data(), current.coords.data()), 0);

  Snapshot got;
  ASSERT_EQ(HoleAnthropometrie(man_, got.matrices.data(), got.coords.data()), 0);
  EXPECT_TRUE(SameBits(PostureOf(man_), before));
  Snapshot again;
  HoleAktuelleHaltung(man_, again.matrices.data(), again.coords.data());
  EXPECT_TRUE(SameBits(again.coords, current.coords));

  // The reference posture loaded directly gives the same snapshot, and it
  // differs from the bent one.
  char path[500];
  std::strcpy(path, SNAPSHOT_REFERENCE_POSTURE);
  ASSERT_EQ(FlnEvaluatePath(path, sizeof path), 0);
  ASSERT_EQ(KVS_LoadDataSet(man_, path, DST_POSTURE), KVSERR_OK);
  const Snapshot want = Expected(man_);
  EXPECT_EQ(got.coords, want.coords);
  EXPECT_EQ(got.matrices, want.matrices);
  EXPECT_NE(got.coords, current.coords);
}

// Fault mended: the reference snapshot keeps the posture in memory, which
// needs no cipher settings (it gave -1 without them).
TEST_F(PostureSnapshot, TheReferenceSnapshotNeedsNoCipherSettings) {
  ASSERT_GT(man_, 0);
  korvel_test::ScopedEnv key("KORVEL_MODEL_KEY", std::nullopt);
  korvel_test::ScopedEnv iv("KORVEL_MODEL_IV", std::nullopt);
  Bend();
  const std::vector<double> before = PostureOf(man_);
  Snapshot got;
  ASSERT_EQ(HoleAnthropometrie(man_, got.matrices.data(), got.coords.data()), 0);
  EXPECT_NE(got.coords, Snapshot().coords);
  EXPECT_TRUE(SameBits(PostureOf(man_), before));
}

TEST_F(PostureSnapshot, FailuresPassTheKernelResultThrough) {
  ASSERT_GT(man_, 0);
  Bend();
  const std::vector<double> before = PostureOf(man_);
  {
    // No reference posture in the installation: the load's error, nothing
    // filled, the posture kept.
    korvel_test::ScopedEnv rt("KORVEL_RT", temp_.path());
    Snapshot got;
    const int rc = HoleAnthropometrie(man_, got.matrices.data(), got.coords.data());
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, -1);
    EXPECT_EQ(got.coords, Snapshot().coords);
    EXPECT_EQ(got.matrices, Snapshot().matrices);
    EXPECT_TRUE(SameBits(PostureOf(man_), before));
  }
  // A manikin that does not exist: its posture cannot be saved (-1); the
  // current snapshot ends at the first point with the kernel's result.
  Snapshot got;
  EXPECT_EQ(HoleAnthropometrie(man_ + 99, got.matrices.data(), got.coords.data()), -1);
  long dummy = 0;
  const long want = KVS_MapName2Id(man_ + 99, MPM_BODYPOINT, "GHB", &dummy);
  ASSERT_NE(want, KVSERR_OK);
  EXPECT_EQ(HoleAktuelleHaltung(man_ + 99, got.matrices.data(), got.coords.data()), want);
  EXPECT_EQ(got.coords, Snapshot().coords);
}

}  // namespace KORVEL_UNITY_ID
