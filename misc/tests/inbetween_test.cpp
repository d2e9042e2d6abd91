// Key-frame in-betweening: frame tables, blends, forces, times and the
// editing operations, on stores filled directly and on the standard Man.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/inbetween_path.h"
#include "misc/motion/inbetween_store.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvelMisc::TwFindStore;
using NSKorvelMisc::TwKeyFrame;
using NSKorvelMisc::TwStore;

// A store of an identifier no kernel manikin has: the blends are plain
// (no joint limits can be read) and nothing touches the kernel.
constexpr long kLoose = 900001;

// A key frame of two joints whose first angle is `angle`, located at
// (angle, 0, 0), with optional forces and torques per joint.
TwKeyFrame Frame(long count, double angle, bool dynamics = false, const char* name = nullptr) {
  TwKeyFrame k;
  k.numOfFrames = count;
  k.jointIds = {11, 12};
  k.angles = {{angle, 0, 0}, {0, angle, 0}};
  k.location = {angle, 0, 0};
  k.lengthLOV = angle * 10;
  if (dynamics) {
    k.dynamics.jointIds = {11, 12};
    k.dynamics.forces = {{angle, 0, 0}, {0, 0, angle}};
    k.dynamics.torques = {{0, angle, 0}, {angle, angle, angle}};
  }
  if (name) k.name = name;
  return k;
}

class InBetweenStore : public ::testing::Test {
 protected:
  InBetweenStore() {
    EXPECT_EQ(TW_InitInBetweening(kLoose), 0);
    store_ = TwFindStore(kLoose);
  }
  ~InBetweenStore() override { TW_DeInitInBetweening(kLoose); }

  // Interpolated dynamics of a frame: first force component of each entry.
  std::vector<double> Forces(long frame, long* code = nullptr) {
    tTWDynamicParameter p;
    TW_InitDynamicParameter(&p);
    const long c = TW_GetDynamicParameter(kLoose, frame, &p);
    if (code) *code = c;
    std::vector<double> out;
    for (long i = 0; i < p.count; ++i) out.push_back(p.forces[i][0] + p.forces[i][2]);
    TW_DeleteDynamicParameter(&p);
    return out;
  }

  void Set(std::vector<TwKeyFrame> frames) {
    store_->keyFrames = std::move(frames);
    store_->initialized = false;
  }

  TwStore* store_ = nullptr;
};

TEST_F(InBetweenStore, FrameNumbersFollowTheInBetweenCounts) {
  ASSERT_NE(store_, nullptr);
  EXPECT_EQ(TW_GetNumOfFrames(kLoose), 0);
  EXPECT_EQ(TW_MapKeyFrameNumToFrameNum(kLoose, 1), 0);
  Set({Frame(2, 0, true), Frame(0, 30, true), Frame(3, 60, true)});
  EXPECT_EQ(TW_GetNumOfKeyFrames(kLoose), 3);
  EXPECT_EQ(TW_GetNumOfFrames(kLoose), 5);
  EXPECT_EQ(TW_MapKeyFrameNumToFrameNum(kLoose, 1), 1);
  EXPECT_EQ(TW_MapKeyFrameNumToFrameNum(kLoose, 2), 4);
  EXPECT_EQ(TW_MapKeyFrameNumToFrameNum(kLoose, 3), 5);
  EXPECT_EQ(TW_MapKeyFrameNumToFrameNum(kLoose, 4), -1);
  EXPECT_EQ(store_->accumFrames, (std::vector<long>{3, 4, 8}));

  // Force of entry 1 = blend of the key frames' first angle.  Frames 6..8
  // run from key frame 3 back to key frame 1.
  const double expected[] = {0, 10, 20, 30, 60, 45, 30, 15};
  std::vector<double> increasing, decreasing;
  for (long f = 1; f <= 8; ++f) {
    const std::vector<double> v = Forces(f);
    ASSERT_EQ(v.size(), 2u) << f;
    EXPECT_NEAR(v[0], expected[f - 1], 1e-12) << f;
    increasing.push_back(v[0]);
  }
  for (long f = 8; f >= 1; --f) decreasing.insert(decreasing.begin(), Forces(f)[0]);
  EXPECT_EQ(increasing, decreasing);
  for (long f : {0L, 9L, -1L}) {
    long code = 0;
    EXPECT_TRUE(Forces(f, &code).empty());
    EXPECT_EQ(code, 2) << f;
  }

  // A changed count rebuilds the tables; an unchanged one keeps them.
  EXPECT_EQ(TW_SetNumFramesForKeyFrame(kLoose, 2, 0), 0);
  EXPECT_TRUE(store_->initialized);
  EXPECT_EQ(TW_SetNumFramesForKeyFrame(kLoose, 2, 4), 0);
  EXPECT_FALSE(store_->initialized);
  EXPECT_EQ(TW_MapKeyFrameNumToFrameNum(kLoose, 3), 9);
  long count = -1;
  EXPECT_EQ(TW_GetNumFramesForKeyFrame(kLoose, 2, &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(TW_SetNumFramesForKeyFrame(kLoose, 2, -1), 2);
  EXPECT_EQ(TW_SetNumFramesForKeyFrame(kLoose, 4, 1), 2);
  EXPECT_EQ(TW_GetNumFramesForKeyFrame(kLoose, 2, nullptr), 3);
}

TEST_F(InBetweenStore, OneKeyFrameIsItsOwnNeighbour) {
  Set({Frame(0, 40, true)});
  EXPECT_EQ(TW_GetNumOfFrames(kLoose), 1);
  EXPECT_EQ(Forces(1), (std::vector<double>{40, 40}));
  long code = 0;
  Forces(2, &code);
  EXPECT_EQ(code, 2);
}

TEST_F(InBetweenStore, ForcesWithoutEntriesInTheNextKeyFrameHoldOnlyAtTheKeyFrame) {
  Set({Frame(2, 30, true), Frame(1, 60, false), Frame(0, 90, true)});
  EXPECT_EQ(Forces(1), (std::vector<double>{30, 30}));
  EXPECT_EQ(Forces(2), (std::vector<double>{0, 0}));
  EXPECT_EQ(Forces(3), (std::vector<double>{0, 0}));
  // A key frame without entries gives frames without entries.
  EXPECT_TRUE(Forces(4).empty());
  EXPECT_TRUE(Forces(5).empty());
  // Torques follow the same rule; at the key frame, as stored.
  tTWDynamicParameter p;
  TW_InitDynamicParameter(&p);
  ASSERT_EQ(TW_GetDynamicParameter(kLoose, 6, &p), 0);
  ASSERT_EQ(p.count, 2);
  EXPECT_EQ(p.jointIds[1], 12);
  EXPECT_EQ(p.torques[1][2], 90.0);
  TW_DeleteDynamicParameter(&p);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(TW_GetDynamicParameter(kLoose, 1, nullptr), 3);
}

TEST_F(InBetweenStore, NeighboursOfDifferentLengthsAreInconsistent) {
  TwKeyFrame shorter = Frame(0, 10, true);
  shorter.jointIds.pop_back();
  shorter.angles.pop_back();
  Set({Frame(1, 0, true), shorter});
  long code = 0;
  Forces(1, &code);
  EXPECT_EQ(code, 23);
  TwKeyFrame fewer = Frame(0, 10, true);
  fewer.dynamics.jointIds.pop_back();
  fewer.dynamics.forces.pop_back();
  fewer.dynamics.torques.pop_back();
  Set({Frame(1, 0, true), fewer});
  store_->initialized = false;
  Forces(2, &code);
  EXPECT_EQ(code, 23);
}

TEST(InBetweenAngles, FullyRotatingJointsBlendOnTheShortSide) {
  struct Case {
    double a, b, lower, upper, expected;
  };
  // Weights 0.5, 0.5 throughout.
  const Case cases[] = {
      {-180, 170, -180, 180, 175},   // not through 0
      {180, -170, -180, 180, -175},  //
      {170, -180, -180, 180, 175},   //
      {-170, 180, -180, 180, -175},  //
      {-180, -90, -180, 180, -135},  // same sign: plain blend
      {-180, 0, -180, 180, -90},     //
      {-180, 170, -180, 179, -5},    // not fully rotating: plain blend
      {20, 40, -180, 180, 30},       //
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TW_InterpolateJointAngle(c.a, c.b, 0.5, 0.5, c.lower, c.upper), c.expected)
        << c.a << " " << c.b << " " << c.upper;
  EXPECT_DOUBLE_EQ(TW_InterpolateJointAngle(-180, 170, 0.75, 0.25, -180, 180), 177.5);
}

TEST(InBetweenAngles, SeamValuesAndWeights) {
  struct Case {
    double a, b, wa, wb, lower, upper, expected;
  };
  const Case cases[] = {
      {-180, 90, 0.5, 0.5, -180, 180, 135},                  // not -45
      {180, -90, 0.25, 0.75, -180, 180, -112.5},             //
      {-180, 0, 0.3, 0.7, -180, 180, -54},                   // b not positive: plain
      {-180, -180, 0.3, 0.6, -180, 180, -162},               // plain, weights not normalised
      {30, 180, 0.5, 0.5, -180, 180, 105},                   // a not negative: plain
      {-30, 180, 0.5, 0.5, -180, 180, -105},                 //
      {170, -170, 0.5, 0.5, -180, 180, 0},                   // off the seam: through 0
      {-180, 90, 0.5, 0.5, -180, 179.9, -45},                // not the full circle
      {-180, 90, 0.5, 0.5, -179.9, 180, -45},                //
      {90, 180, 0.5, 0.5, -179.9, 180, 135},                 //
      {-180.0000005, 90, 0.5, 0.5, -180, 180, 135},          // within the tolerance: +180
      {-180.000002, 90, 0.5, 0.5, -180, 180, -45.000001},    // outside it
      {-180, 90, 0.5, 0.5, -180.0000005, 180.0000005, 135},  // limits within the tolerance
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TW_InterpolateJointAngle(c.a, c.b, c.wa, c.wb, c.lower, c.upper), c.expected, 1e-9)
        << c.a << " " << c.b << " " << c.lower << " " << c.upper;
}

TEST_F(InBetweenStore, TimesOfAllFrames) {
  double start = -1, rate = -1;
  long context = -1;
  EXPECT_EQ(TW_GetTimeInformation(kLoose, &start, &rate, &context), 0);
  EXPECT_EQ(start, 0.0);
  EXPECT_EQ(rate, 1.0);
  EXPECT_EQ(context, 1);
  EXPECT_EQ(TW_GetTimeInformation(kLoose, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(TW_SetTimeInformation(kLoose, 0.0, 1.0, 1), 0);
  EXPECT_FALSE(store_->timeInfoSet);
  EXPECT_EQ(TW_SetTimeInformation(kLoose, 0.0, 1.0, 0), 0);
  EXPECT_TRUE(store_->timeInfoSet);

  long count = -1;
  double* times = nullptr;
  EXPECT_EQ(TW_GetTimeForAllFrames(kLoose, &count, &times), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(times, nullptr);

  struct Case {
    std::vector<long> counts;
    double start, rate;
    long context;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {{1, 0}, 0.0, 2.0, 0, {0, 1, 2}},
      {{2, 0, 5}, 1.0, 3.0, 0, {1, 2, 3, 4, 7}},
      {{2, 0, 5}, 0.5, 0.25, 1, {0.5, 0.75, 1.0, 1.25, 1.5}},
  };
  for (const Case& c : cases) {
    store_->keyFrames.clear();
    for (long n : c.counts) store_->keyFrames.push_back(Frame(n, 0));
    store_->initialized = false;
    TW_SetTimeInformation(kLoose, c.start, c.rate, c.context);
    // The array passed in is freed first (the sanitizer sees a leak else).
    ASSERT_EQ(TW_GetTimeForAllFrames(kLoose, &count, &times), 0);
    ASSERT_EQ(count, static_cast<long>(c.expected.size()));
    for (long i = 0; i < count; ++i) EXPECT_DOUBLE_EQ(times[i], c.expected[i]) << i;
  }
  TW_SetTimeInformation(kLoose, 0, 1, 7);
  EXPECT_EQ(TW_GetTimeForAllFrames(kLoose, &count, &times), 2);
  EXPECT_EQ(times, nullptr);
  EXPECT_EQ(TW_GetTimeForAllFrames(kLoose, nullptr, &times), 3);
}

TEST_F(InBetweenStore, EditingKeepsCopiesApart) {
  Set({Frame(1, 1, false, "one"), Frame(2, 2), Frame(3, 3, true, "three")});
  EXPECT_EQ(TW_AppendKeyFrameToBuffer(kLoose, 3), 0);
  EXPECT_EQ(TW_AppendKeyFrameToBuffer(kLoose, 1), 0);
  EXPECT_EQ(TW_AppendKeyFrameToBuffer(kLoose, 9), 0);  // nothing appended
  EXPECT_EQ(TW_GetBufferSize(kLoose), 2);
  EXPECT_EQ(TW_GetNumOfFramesBuffer(kLoose, 1), 3);
  EXPECT_EQ(TW_GetNumOfFramesBuffer(kLoose, 3), -1);

  EXPECT_EQ(TW_PasteKeyFrames(kLoose, 5), 2);
  EXPECT_EQ(TW_PasteKeyFrames(kLoose, -1), 2);
  EXPECT_EQ(TW_PasteKeyFrames(kLoose, 2), 0);
  std::vector<long> counts;
  for (const TwKeyFrame& k : store_->keyFrames) counts.push_back(k.numOfFrames);
  EXPECT_EQ(counts, (std::vector<long>{1, 3, 1, 2, 3}));
  EXPECT_EQ(TW_GetBufferSize(kLoose), 2);  // kept after the paste

  // Names are copies: renaming the pasted copy leaves the original.
  EXPECT_EQ(TW_SetKeyFrameName(kLoose, 2, "pasted"), 0);
  char* name = nullptr;
  EXPECT_EQ(TW_GetKeyFrameName(kLoose, 5, &name), 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "three");
  StrFreeF2(&name, __FILE__, __LINE__);
  EXPECT_EQ(TW_SetKeyFrameName(kLoose, 5, nullptr), 0);
  EXPECT_EQ(TW_GetKeyFrameName(kLoose, 5, &name), 0);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(TW_GetKeyFrameName(kLoose, 6, &name), 2);

  EXPECT_EQ(TW_ExchangeKeyFrames(kLoose, 1, 4), 0);
  EXPECT_EQ(store_->keyFrames[0].numOfFrames, 2);
  EXPECT_EQ(store_->keyFrames[3].name.value_or(""), "one");
  EXPECT_EQ(TW_ExchangeKeyFrames(kLoose, 1, 9), 0);  // no change
  EXPECT_EQ(store_->keyFrames[0].numOfFrames, 2);

  EXPECT_EQ(TW_DeleteKeyFrame(kLoose, 6), 2);
  EXPECT_EQ(TW_DeleteKeyFrame(kLoose, 1), 0);
  EXPECT_EQ(TW_GetNumOfKeyFrames(kLoose), 4);
  EXPECT_EQ(TW_ClearBuffer(kLoose), 0);
  EXPECT_EQ(TW_GetBufferSize(kLoose), 0);
  EXPECT_EQ(TW_PasteKeyFrames(kLoose, 99), 0);  // empty buffer
  EXPECT_EQ(TW_DeleteAllKeyFrames(kLoose), 0);
  EXPECT_EQ(TW_GetNumOfFrames(kLoose), 0);
}

TEST_F(InBetweenStore, MergingTheImportListAtEachPosition) {
  struct Case {
    long position;
    long code;
    std::vector<long> counts;
  };
  const Case cases[] = {
      {-2, 0, {7, 8}},      {-1, 0, {1, 2, 7, 8}}, {1, 0, {7, 8, 1, 2}}, {3, 0, {1, 2, 7, 8}},
      {2, 0, {1, 7, 8, 2}}, {4, 2, {1, 2}},        {0, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    Set({Frame(1, 0), Frame(2, 0)});
    store_->importList = {Frame(7, 0), Frame(8, 0)};
    EXPECT_EQ(NSKorvelMisc::TwMergeImport(*store_, c.position), c.code) << c.position;
    std::vector<long> counts;
    for (const TwKeyFrame& k : store_->keyFrames) counts.push_back(k.numOfFrames);
    EXPECT_EQ(counts, c.counts) << c.position;
  }
}

TEST(InBetweenRegistry, FunctionsWithoutStore) {
  constexpr long none = 900002;
  EXPECT_EQ(TW_InBetweeningIsInitialized(none), 0);
  struct Case {
    const char* what;
    long result, expected;
  };
  tTWDynamicParameter p;
  TW_InitDynamicParameter(&p);
  long out = 0;
  char* name = nullptr;
  const Case cases[] = {
      {"define", TW_DefineKeyFrame(none, -1, 0), 182},
      {"replace", TW_ReplaceKeyFrame(none, 1), 182},
      {"delete", TW_DeleteKeyFrame(none, 1), 182},
      {"delete all", TW_DeleteAllKeyFrames(none), 182},
      {"set time", TW_SetTimeInformation(none, 0, 1, 1), 182},
      {"get time", TW_GetTimeInformation(none, nullptr, nullptr, nullptr), 182},
      {"set name", TW_SetKeyFrameName(none, 1, "x"), 182},
      {"get name", TW_GetKeyFrameName(none, 1, &name), 182},
      {"dump", TW_DumpKeyFrame(none, 1), 182},
      {"dump list", TW_DumpList(none), 182},
      {"exchange", TW_ExchangeKeyFrames(none, 1, 2), 3},
      {"append", TW_AppendKeyFrameToBuffer(none, 1), 3},
      {"paste", TW_PasteKeyFrames(none, 1), 3},
      {"clear", TW_ClearBuffer(none), 3},
      {"set count", TW_SetNumFramesForKeyFrame(none, 1, 1), 3},
      {"get count", TW_GetNumFramesForKeyFrame(none, 1, &out), 3},
      {"posture", TW_CalcPosture(none, 1), 3},
      {"dynamics", TW_GetDynamicParameter(none, 1, &p), 3},
      {"key frames", TW_GetNumOfKeyFrames(none), -1},
      {"frames", TW_GetNumOfFrames(none), -1},
      {"buffer", TW_GetBufferSize(none), -1},
      {"map", TW_MapKeyFrameNumToFrameNum(none, 1), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(TW_InitInBetweening(none), 0);
  EXPECT_EQ(TW_InBetweeningIsInitialized(none), 1);
  EXPECT_EQ(TW_InitInBetweening(none), 0);  // keeps the store
  EXPECT_EQ(TW_DeInitInBetweening(none), 0);
  EXPECT_EQ(TW_InBetweeningIsInitialized(none), 0);
}

// The skin distance of a part on a fixture: a cylinder of radius 100 mm
// along z from 0 to 200, three rings of 64 points.
TEST(InBetweenSkin, DistanceFromARingedPart) {
  std::vector<std::vector<t3DPoint>> rings;
  for (double z : {0.0, 100.0, 200.0}) {
    std::vector<t3DPoint> ring;
    for (int k = 0; k < 64; ++k) {
      const double a = 2 * 3.14159265358979 * k / 64;
      ring.push_back({100 * std::cos(a), 100 * std::sin(a), z});
    }
    rings.push_back(ring);
  }
  struct Case {
    t3DPoint p;
    double expected;
  };
  // The polygon of 64 corners lies up to 0.12 mm inside the circle.
  const Case cases[] = {
      {{0, 0, 50}, -100},                   // on the axis: inside by the radius
      {{130, 0, 150}, 30},                  // beside the part
      {{0, -90, 100}, -10},                 // just inside, at a ring
      {{0, 0, 230}, 30},                    // beyond the top cap
      {{0, 0, -40}, 40},                    // beyond the bottom cap
      {{130, 0, 240}, std::hypot(30, 40)},  // beyond the cap and outside
  };
  for (const Case& c : cases)
    EXPECT_NEAR(NSKorvelMisc::TwSkinDistance(rings, c.p), c.expected, 0.2)
        << c.p.x << " " << c.p.y << " " << c.p.z;
  EXPECT_TRUE(std::isinf(NSKorvelMisc::TwSkinDistance({rings[0]}, {0, 0, 0})));
}

struct ArmAngles {
  const char* joint;
  t3DAngle reach;
};
struct ArmReach {
  const char* what;
  std::vector<ArmAngles> joints;
  bool standing;  // the standing posture model, the hip centre moved
  bool round;     // its straight blend runs into the body: the arm takes a way round
  long frames = 12;
  // its straight blend runs into the body, and its way round keeps the
  // elbow at an even pace too
  bool into_body = false;
};

// On the standard Man: postures read into key frames and applied again.
class InBetweenMan : public kvs_test::KvsSession {
 protected:
  InBetweenMan() : id_(Create("Mover")) {
    EXPECT_GT(id_, 0);
    EXPECT_EQ(TW_InitInBetweening(id_), 0);
  }
  ~InBetweenMan() override {
    TW_DeInitInBetweening(id_);
    TW_ClearMapContainer(id_);
  }

  // The first joint with a movable x whose limits are not a full turn.
  long PickJoint(double* lower, double* upper) {
    tJointAngleList list{};
    EXPECT_EQ(KVS_GetJointAngleList(id_, &list), KVSERR_OK);
    long found = -1;
    for (int i = 0; i < list.count && found < 0; ++i) {
      t3DDof dof{};
      if (KVS_GetJointAngleLimits(id_, list.ids[i], &dof) != KVSERR_OK) continue;
      if (dof.dofExists[0] && dof.dofMovable[0] && dof.dofLimits[0][1] - dof.dofLimits[0][0] > 20 &&
          dof.dofLimits[0][1] - dof.dofLimits[0][0] < 300) {
        found = list.ids[i];
        *lower = dof.dofLimits[0][0];
        *upper = dof.dofLimits[0][1];
      }
    }
    tListObject object{};
    object.joints = list;
    DestroyListObjectCont(&object, LT_JOINTS);
    return found;
  }
  void SetX(long joint, double x) {
    t3DAngle a{};
    ASSERT_EQ(KVS_GetJointAngles(id_, joint, &a), KVSERR_OK);
    a[0] = x;
    ASSERT_EQ(KVS_MoveJoint(id_, joint, &a, AM_ABSOLUTE), KVSERR_OK);
  }
  double GetX(long joint) {
    t3DAngle a{};
    EXPECT_EQ(KVS_GetJointAngles(id_, joint, &a), KVSERR_OK);
    return a[0];
  }
  long Root() {
    long root = -1;
    EXPECT_EQ(KVS_MapName2Id(id_, MPM_BODYPOINT, "GHZ", &root), KVSERR_OK);
    return root;
  }
  t3DPoint RootAt() {
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(id_, Root(), &p), KVSERR_OK);
    return p;
  }
  void MoveRootTo(double x) {
    t3DPoint p = RootAt();
    p.x = x;
    ASSERT_EQ(KVS_TranslateManikin(id_, AM_ABSOLUTE, &p, Root()), KVSERR_OK);
  }

  void ExpectArmsWays(const std::vector<ArmReach>& reaches);

  long id_;
};

TEST_F(InBetweenMan, KeyPosturesAreBlendedAndApplied) {
  double lo = 0, hi = 0;
  const long joint = PickJoint(&lo, &hi);
  ASSERT_GE(joint, 0);
  const double r = hi - lo;
  const double x[] = {lo + 0.2 * r, lo + 0.8 * r, lo + 0.5 * r};
  const double root[] = {100, 400, 250};
  const long counts[] = {2, 0, 3};
  for (int k = 0; k < 3; ++k) {
    SetX(joint, x[k]);
    MoveRootTo(root[k]);
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, counts[k]), 0);
  }
  EXPECT_EQ(TW_GetNumOfFrames(id_), 5);
  EXPECT_EQ(TW_MapKeyFrameNumToFrameNum(id_, 2), 4);

  struct Case {
    long frame;
    int a, b;
    double u;
  };
  const Case cases[] = {{2, 0, 1, 1.0 / 3}, {3, 0, 1, 2.0 / 3}, {4, 1, 2, 0.0}, {5, 2, 0, 0.0},
                        {6, 2, 0, 0.25},    {8, 2, 0, 0.75},    {1, 0, 1, 0.0}};
  for (const Case& c : cases) {
    ASSERT_EQ(TW_CalcPosture(id_, c.frame), 0) << c.frame;
    // A joint of three axes is turned along its body part's own arc (see
    // AReachBlendsToTheHangingArmOnTheShortWay), within a few thousandths
    // of a degree of the one angle blended by itself.
    EXPECT_NEAR(GetX(joint), (1 - c.u) * x[c.a] + c.u * x[c.b], 5e-3) << c.frame;
    EXPECT_NEAR(RootAt().x, (1 - c.u) * root[c.a] + c.u * root[c.b], 1e-6) << c.frame;
  }
  EXPECT_EQ(TW_CalcPosture(id_, 9), 2);

  // A replaced key frame takes the current posture and keeps its count.
  SetX(joint, lo + 0.1 * r);
  ASSERT_EQ(TW_ReplaceKeyFrame(id_, 2), 0);
  long count = -1;
  TW_GetNumFramesForKeyFrame(id_, 1, &count);
  EXPECT_EQ(count, 2);
  SetX(joint, x[0]);
  ASSERT_EQ(TW_CalcPosture(id_, 4), 0);
  EXPECT_NEAR(GetX(joint), lo + 0.1 * r, 1e-6);
  EXPECT_EQ(TW_ReplaceKeyFrame(id_, 4), 2);
}

TEST_F(InBetweenMan, KeyFramesFollowTheJointIndexMap) {
  // An empty store takes position 2 as the first key frame.
  EXPECT_EQ(TW_DefineKeyFrame(id_, 3, 0), 2);
  EXPECT_EQ(TW_DefineKeyFrame(id_, 2, -1), 2);
  ASSERT_EQ(TW_DefineKeyFrame(id_, 2, 0), 0);
  EXPECT_EQ(TW_GetNumOfKeyFrames(id_), 1);
  const TwStore* s = TwFindStore(id_);
  ASSERT_NE(s, nullptr);
  const TwKeyFrame& k = s->keyFrames.at(0);
  ASSERT_GT(k.jointIds.size(), 20u);
  for (size_t i = 0; i < k.jointIds.size(); ++i) {
    long index = -7;
    EXPECT_EQ(TW_FindIndexByJointID(id_, k.jointIds[i], &index), 0);
    EXPECT_EQ(index, static_cast<long>(i));
  }
  long index = 0;
  EXPECT_EQ(TW_FindIndexByName(id_, "no such joint", &index), 2);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(TW_FindIndexByName(id_, nullptr, &index), 4);
  EXPECT_EQ(TW_FindIndexByJointID(id_, -5, &index), 1);
  // A manikin the kernel does not have gets no map.
  EXPECT_EQ(TW_FindIndexByName(id_ + 1000, "GHUL", &index), 2);
  // Frame 1 of one key frame is that key frame.
  EXPECT_EQ(TW_CalcPosture(id_, 1), 0);
  // A manikin that is gone: its posture can neither be read nor applied.
  ASSERT_EQ(KVS_DeleteManikin(id_), KVSERR_OK);
  EXPECT_EQ(TW_DefineKeyFrame(id_, -1, 0), 175);
  EXPECT_EQ(TW_ReplaceKeyFrame(id_, 1), 175);
  EXPECT_EQ(TW_GetNumOfKeyFrames(id_), 1);
  EXPECT_EQ(TW_CalcPosture(id_, 1), 180);
}

// Key frames that turn only the right forearm of the manikin in the
// posture he was made in (the arm hanging at his side): its elbow's first
// angle at 10, 40 and 70 degrees with 2, 0 and 3 frames between, the last
// section running back from 70 to 10 degrees.  Nothing lies in the way of
// the turning forearm, and the hand comes no nearer to the thigh than the
// blend of the keys takes it: every frame is the straight blend, the one
// angle blended by itself and every other joint as the key frames hold it
// (the way round the body gave the elbow 45.6 degrees on frame 7 where the
// blend gives 40, and swung the shoulder by up to 32 degrees).
TEST_F(InBetweenMan, AForearmTurningAtTheSideStaysOnTheStraightBlend) {
  long elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(id_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
  t3DDof limits{};
  ASSERT_EQ(KVS_GetJointAngleLimits(id_, elbow, &limits), KVSERR_OK);
  ASSERT_TRUE(limits.dofExists[0] && limits.dofLimits[0][0] <= 10 && limits.dofLimits[0][1] >= 70);
  tJointAngleList made{};
  ASSERT_EQ(KVS_GetJointAngleList(id_, &made), KVSERR_OK);
  struct Held {
    long id;
    std::string name;
    std::array<double, 3> angles;
  };
  std::vector<Held> held;
  for (int i = 0; i < made.count; ++i) {
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(id_, MPM_JOINT, made.ids[i], OF_GENERIC, &name), KVSERR_OK);
    held.push_back({made.ids[i], name, {made.angles[i][0], made.angles[i][1], made.angles[i][2]}});
    StrFreeF2(&name, nullptr, 0);
  }
  tListObject madeList{};
  madeList.joints = made;
  DestroyListObjectCont(&madeList, LT_JOINTS);

  const double turns[] = {10, 40, 70};
  const long counts[] = {2, 0, 3};
  for (int k = 0; k < 3; ++k) {
    t3DAngle a{};
    ASSERT_EQ(KVS_GetJointAngles(id_, elbow, &a), KVSERR_OK);
    a[0] = turns[k];
    ASSERT_EQ(KVS_MoveJoint(id_, elbow, &a, AM_ABSOLUTE), KVSERR_OK);
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, counts[k]), 0);
  }
  ASSERT_EQ(TW_GetNumOfFrames(id_), 5);
  // Each frame: its section's key frames and the fraction of the way.
  struct Frame {
    long frame;
    int a, b;
    double u;
  };
  const Frame frames[] = {{1, 0, 1, 0}, {2, 0, 1, 1.0 / 3}, {3, 0, 1, 2.0 / 3}, {4, 1, 2, 0},
                          {5, 2, 0, 0}, {6, 2, 0, 0.25},    {7, 2, 0, 0.5},     {8, 2, 0, 0.75}};
  for (const Frame& f : frames) {
    // The frame is the straight blend to the bit.
    TwKeyFrame straight, taken;
    ASSERT_EQ(NSKorvelMisc::TwInterpolate(*TwFindStore(id_), f.frame, straight), 0);
    ASSERT_EQ(NSKorvelMisc::TwInterpolate(*TwFindStore(id_), f.frame, taken, true), 0);
    EXPECT_TRUE(taken.angles == straight.angles) << "frame " << f.frame;
    ASSERT_EQ(TW_CalcPosture(id_, f.frame), 0) << f.frame;
    for (const Held& joint : held) {
      t3DAngle now{};
      ASSERT_EQ(KVS_GetJointAngles(id_, joint.id, &now), KVSERR_OK);
      for (int d = 0; d < 3; ++d) {
        const double want = joint.id == elbow && d == 0 ? (1 - f.u) * turns[f.a] + f.u * turns[f.b]
                                                        : joint.angles[static_cast<size_t>(d)];
        EXPECT_NEAR(now[d], want, 1e-6)
            << "frame " << f.frame << ": " << joint.name << ", angle " << d;
      }
    }
  }
}

// From a standing forward reach to the upright posture with the arms
// hanging (the right shoulder's angles (0, 90, 0), where two of its axes
// line up).  Reaches the standing model predicts: the shipped example's
// woman (her hand 500 mm ahead, on the right at shoulder height) and a
// man's hand across his body, left of his middle (his grasp point at
// (562.7, 131.8, 1329.4)).  In the straight blend (without the way round
// the body) the upper arm, seen from the shoulder's own frame (so the
// collar bone's part is left out), goes along the great circle from its
// reaching to its hanging direction, evenly: blended one by one, the
// shoulder's three angles swing it off that circle (the man's wrist then
// passes 245 mm left of his middle).  The woman's wrist stays on her right
// in every frame.
TEST_F(InBetweenMan, AReachBlendsToTheHangingArmOnTheShortWay) {
  struct Angles {
    const char* joint;
    t3DAngle reach, upright;
  };
  const std::vector<std::vector<Angles>> reaches = {
      {{"GSBR", {0, -34.86, 22.99}, {0, 0, 0}},
       {"GSR", {66.48, 37.56, 61.19}, {0, 90, 0}},
       {"GELR", {2.36, -24.47, 0}, {0, 0, 0}},
       {"GHAR", {0, -2.52, -0.83}, {0, 0, 0}}},
      {{"GSBR", {0, 57.79, -18.85}, {0, 0, 0}},
       {"GSR", {-66.82, 140.39, -60.00}, {0, 90, 0}},
       {"GELR", {4.72, -23.14, 0}, {0, 0, 0}},
       {"GHAR", {0, 7.09, -0.75}, {0, 0, 0}}}};
  auto id = [&](long type, const char* name) {
    long found = 0;
    EXPECT_EQ(KVS_MapName2Id(id_, type, name, &found), KVSERR_OK) << name;
    return found;
  };
  auto at = [&](const char* name) {
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(id_, id(MPM_BODYPOINT, name), &p), KVSERR_OK) << name;
    return p;
  };
  // The upper arm's direction in the frame the shoulder turns in.
  auto upperArm = [&]() {
    double m[16];
    EXPECT_EQ(KVS_GetHomogeneJointTrafo(id_, id(MPM_JOINT, "GSR"), m), KVSERR_OK);
    const t3DPoint s = at("GSR"), e = at("GELR");
    const double w[3] = {e.x - s.x, e.y - s.y, e.z - s.z};
    std::array<double, 3> d{};
    for (int c = 0; c < 3; ++c) d[c] = m[c] * w[0] + m[4 + c] * w[1] + m[8 + c] * w[2];
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& v : d) v /= n;
    return d;
  };
  auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  auto angle = [&](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::acos(std::max(-1.0, std::min(1.0, dot(a, b)))) * 180 / 3.14159265358979;
  };
  for (std::size_t r = 0; r < reaches.size(); ++r) {
    SCOPED_TRACE(r == 0 ? "the woman's reach" : "the man's reach");
    const std::vector<Angles>& arm = reaches[r];
    ASSERT_EQ(TW_DeleteAllKeyFrames(id_), 0);
    auto pose = [&](bool reach) {
      for (const Angles& j : arm)
        ASSERT_EQ(KVS_MoveJoint(id_, id(MPM_JOINT, j.joint), reach ? &j.reach : &j.upright,
                                AM_ABSOLUTE),
                  KVSERR_OK);
    };
    pose(true);
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 12), 0);
    const t3DPoint reached = at("GHAR");
    const std::array<double, 3> from = upperArm();
    pose(false);
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 0), 0);
    const t3DPoint hanging = at("GHAR"), shoulder = at("GSR"), hip = at("GHZ");
    const std::array<double, 3> to = upperArm();
    ASSERT_GT(reached.x - shoulder.x, 250) << "the reach is ahead of the shoulder";
    ASSERT_LT(hanging.z, shoulder.z - 400) << "the arm hangs";
    const double whole = angle(from, to);
    ASSERT_GT(whole, 45);
    std::array<double, 3> normal = {from[1] * to[2] - from[2] * to[1],
                                    from[2] * to[0] - from[0] * to[2],
                                    from[0] * to[1] - from[1] * to[0]};
    const double length = std::sqrt(dot(normal, normal));
    for (double& v : normal) v /= length;
    for (long frame = 1; frame <= 14; ++frame) {
      // The straight blend, without the way round the body.
      TwKeyFrame blended;
      ASSERT_EQ(NSKorvelMisc::TwInterpolate(*TwFindStore(id_), frame, blended), 0) << frame;
      ASSERT_TRUE(NSKorvelMisc::TwApplyPosture(id_, blended)) << frame;
      const std::array<double, 3> d = upperArm();
      const double u = (frame - 1) / 13.0;
      EXPECT_NEAR(std::asin(dot(d, normal)) * 180 / 3.14159265358979, 0, 0.5)
          << "frame " << frame << ": the upper arm leaves the great circle";
      EXPECT_NEAR(angle(from, d), u * whole, 0.5) << "frame " << frame;
      if (r == 0)
        EXPECT_LT(at("GHAR").y, hip.y - 100) << "frame " << frame << ": the wrist is not on the right";
    }
  }
}

// The whole arm's way from a reach to the arm hanging (the posture the
// manikin was made in; 12 frames between), measured at every frame against
// the manikin's own skin there: the elbow, three points along the forearm,
// the wrist, the grasp point and the middle fingertip keep the clearance
// (the wrist skin's mean radius and 10 mm) from the trunk (pelvis to
// chest) and from both thighs, or as much as they have at the closer key
// posture where that is less (the hanging hand is close to its thigh).
// The skin is measured here as a dense cloud of points on its rings and
// between them, each with the way out from its ring's centre.  A hand on
// its own side of the body's middle at both key postures stays on it, and
// the hand moves on steadily: no step between frames longer than 1.5
// times its mean step, and where the arm takes a way round (its frames
// leave the straight blend) none longer than 1.25 or shorter than 0.75
// times it (the frames were spread evenly in time, not along the way, and
// the man's hand across his body stopped and rushed: 29 to 174 mm, mean
// 120).  The reaches: the two above, and the standing
// model's prediction for a man whose right grasp point is held at
// (493.7, 40.1, 1274.5) with his soles on the floor (his whole posture,
// the hip centre moved to (-62.39, -19.35, 897.02) from (0, 0, 900.19)).
// Blended straight, the first man's elbow runs 58 mm into his waist and
// his wrist 33 mm into his right thigh; the second's blend jumped 205 mm
// where the shoulder's angles ran beyond their limits, the wrist 60 mm
// into his thigh.  And the standing man's grasp point dragged with the
// mouse to (500, 0, 1300) on a chain from his right shoulder girdle (it
// reaches (499.1, 0.6, 1299.3)), 10 frames between: where the arm takes a
// way round, it takes one no longer than it needs, the hand's way at most
// 1.5 times the straight line (it was 1,189 mm for 770, swinging out to
// his right, back in front of his pelvis and out again).  On a way round
// the elbow and the wrist move on steadily too, each no step longer than
// 1.5 times its own mean step (the frames were paced for the hand alone,
// and the dragged hand's elbow swung 132 mm in one frame for a mean of 46;
// from the arm raised overhead, 76 for 43; the man's hand across his body
// swung his elbow 114 mm for 44, where the way round drew the shoulder
// girdle up to 71 degrees forward and the shoulder joint 200 mm in two
// frames).  And a shoulder girdle drawn forward or back no more than
// 30 degrees at both key postures (the sternoclavicular joint's
// protraction and retraction, Neumann 2010) stays so on the way.
// Each reach against the aims of the arms' ways (see the test below).
void InBetweenMan::ExpectArmsWays(const std::vector<ArmReach>& reaches) {
  using P = std::array<double, 3>;
  auto id = [&](long type, const char* name) {
    long found = 0;
    EXPECT_EQ(KVS_MapName2Id(id_, type, name, &found), KVSERR_OK) << name;
    return found;
  };
  auto at = [&](const char* name) {
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(id_, id(MPM_BODYPOINT, name), &p), KVSERR_OK) << name;
    return P{p.x, p.y, p.z};
  };
  auto lerp = [](const P& a, const P& b, double t) {
    return P{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
  };
  auto ring = [&](const char* section) {
    tIDPointList list{};
    EXPECT_EQ(KVS_MapCrossSection2SkinPoints(id_, section, &list), KVSERR_OK) << section;
    std::vector<P> points;
    for (int k = 0; k < list.count; ++k)
      points.push_back({list.points[k].x, list.points[k].y, list.points[k].z});
    tListObject object{};
    object.idPoints = list;
    DestroyListObjectCont(&object, LT_POINTS_AND_IDS);
    return points;
  };
  // The skin of some parts now: each ring's edges (between each two of its
  // points) and centre, with 8 rings between each two.  (The edges, not
  // points along them: a ring's points lie up to 150 mm apart over the
  // chest, and points a quarter of that apart would put the elbow near
  // the chest's front several millimetres farther off than it is.)
  struct Skin {
    std::vector<std::array<P, 3>> edges;  // from, to, the ring's centre
  };
  auto skinOf = [&](std::vector<const char*> parts) {
    std::vector<std::vector<P>> rings;
    for (const char* part : parts) {
      tNameList names{};
      EXPECT_EQ(KVS_MapElement2CrossSections(id_, part, &names), KVSERR_OK) << part;
      for (int i = 0; i < names.count; ++i) rings.push_back(ring(names.names[i]));
      tListObject object{};
      object.names = names;
      DestroyListObjectCont(&object, LT_NAMES);
    }
    Skin skin;
    for (size_t r = 0; r + 1 < rings.size(); ++r)
      for (int s = 0; s <= 8; ++s) {
        const size_t n = std::min(rings[r].size(), rings[r + 1].size());
        std::vector<P> between;
        P centre{0, 0, 0};
        for (size_t k = 0; k < n; ++k) {
          between.push_back(lerp(rings[r][k], rings[r + 1][k], s / 8.0));
          for (int c = 0; c < 3; ++c) centre[c] += between.back()[c] / n;
        }
        for (size_t k = 0; k < n; ++k)
          skin.edges.push_back({between[k], between[(k + 1) % n], centre});
      }
    return skin;
  };
  // The point's distance from the skin: negative when it lies nearer the
  // centre of the nearest edge's ring than the edge's nearest point does.
  // (Beyond a part's end ring, as the elbow passing high over the hip
  // joint, the nearest point's outward side points away from the point,
  // though the point is far outside.)
  auto distance = [&](const Skin& skin, const P& p) {
    double best = 1e300;
    P q{}, c{};
    for (const auto& [a, b, centre] : skin.edges) {
      const P ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
      const double t =
          l2 > 0 ? std::clamp(
                       ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1] + (p[2] - a[2]) * ab[2]) / l2,
                       0.0, 1.0)
                 : 0.0;
      const P on = lerp(a, b, t);
      const double d = std::hypot(p[0] - on[0], p[1] - on[1], p[2] - on[2]);
      if (d < best) best = d, q = on, c = centre;
    }
    const double inward = std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]);
    return inward < std::hypot(q[0] - c[0], q[1] - c[1], q[2] - c[2]) ? -best : best;
  };
  const std::vector<std::vector<const char*>> parts = {
      {"BEC", "ULW", "OLW", "UBW", "OBW"}, {"OSR"}, {"OSL"}};
  const char* partNames[] = {"trunk", "right thigh", "left thigh"};
  const char* pointNames[] = {"elbow",  "forearm 1/4",  "forearm 1/2",      "forearm 3/4",
                              "wrist", "grasp point", "middle fingertip"};
  constexpr size_t kPoints = 7;
  // The arm's points now.
  auto points = [&]() {
    const P elbow = at("GELR"), wrist = at("GHAR");
    return std::array<P, kPoints>{elbow,
                                  lerp(elbow, wrist, 0.25),
                                  lerp(elbow, wrist, 0.5),
                                  lerp(elbow, wrist, 0.75),
                                  wrist,
                                  at("RG1R_0_6"),
                                  at("PMSR")};
  };
  // distances[point][part] and how far each hand point is on the right of
  // the body's middle (between the hip joints), at the posture as it stands.
  struct Measure {
    std::array<std::array<double, 3>, kPoints> distances{};
    std::array<double, 3> right{};
  };
  auto measure = [&]() {
    Measure m;
    const std::array<P, kPoints> now = points();
    for (size_t o = 0; o < parts.size(); ++o) {
      const Skin skin = skinOf(parts[o]);
      for (size_t i = 0; i < kPoints; ++i) m.distances[i][o] = distance(skin, now[i]);
    }
    const P r = at("GHUR"), l = at("GHUL");
    const P mid = lerp(r, l, 0.5);
    const double width = std::hypot(r[0] - l[0], r[1] - l[1], r[2] - l[2]);
    for (size_t i = 0; i < 3; ++i) {
      double side = 0;
      for (int c = 0; c < 3; ++c) side += (now[4 + i][c] - mid[c]) * (r[c] - l[c]) / width;
      m.right[i] = side;
    }
    return m;
  };
  // The clearance: the wrist ring's mean radius and 10 mm.
  const std::vector<P> wristRing = ring("HAR_0");
  ASSERT_GE(wristRing.size(), 3u);
  P centre{0, 0, 0};
  for (const P& q : wristRing)
    for (int c = 0; c < 3; ++c) centre[c] += q[c] / wristRing.size();
  double clearance = 10;
  for (const P& q : wristRing)
    clearance += std::hypot(q[0] - centre[0], q[1] - centre[1], q[2] - centre[2]) /
                 wristRing.size();
  ASSERT_GT(clearance, 25);

  // The posture the manikin was made in.
  tJointAngleList made{};
  ASSERT_EQ(KVS_GetJointAngleList(id_, &made), KVSERR_OK);
  std::vector<std::pair<long, std::array<double, 3>>> upright;
  for (int i = 0; i < made.count; ++i)
    upright.push_back({made.ids[i], {made.angles[i][0], made.angles[i][1], made.angles[i][2]}});
  tListObject madeList{};
  madeList.joints = made;
  DestroyListObjectCont(&madeList, LT_JOINTS);
  const t3DPoint madeRoot = RootAt();
  auto rootTo = [&](const t3DPoint& p) {
    t3DPoint to = p;
    ASSERT_EQ(KVS_TranslateManikin(id_, AM_ABSOLUTE, &to, Root()), KVSERR_OK);
  };
  auto toUpright = [&](const t3DPoint& root) {
    for (const auto& [joint, angles] : upright) {
      const t3DAngle a{angles[0], angles[1], angles[2]};
      ASSERT_EQ(KVS_MoveJoint(id_, joint, &a, AM_ABSOLUTE), KVSERR_OK);
    }
    rootTo(root);
  };

  // Each reach starts from the posture the manikin was made in, whatever
  // the reach before it left, and its frames are shown in the order they
  // play.
  for (const ArmReach& reach : reaches) {
    SCOPED_TRACE(reach.what);
    ASSERT_EQ(TW_DeleteAllKeyFrames(id_), 0);
    if (reach.standing) ASSERT_EQ(KVS_SetPostureModel(id_, PM_STANDING), KVSERR_OK);
    toUpright(madeRoot);
    for (const ArmAngles& j : reach.joints)
      ASSERT_EQ(KVS_MoveJoint(id_, id(MPM_JOINT, j.joint), &j.reach, AM_ABSOLUTE), KVSERR_OK)
          << j.joint;
    if (reach.standing) {
      rootTo({-62.39, -19.35, 897.02});
      const P grasp = at("RG1R_0_6");
      const P target{493.7, 40.1, 1274.5};
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(grasp[c], target[c], 1.0) << "the reach's target";
    }
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, reach.frames), 0);
    toUpright(reach.standing ? t3DPoint{0, 0, 900.19} : madeRoot);
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 0), 0);

    const long last = reach.frames + 2;
    // The girdle's protraction (its angle about z).
    auto protraction = [&]() {
      t3DAngle girdle{};
      EXPECT_EQ(KVS_GetJointAngles(id_, id(MPM_JOINT, "GSBR"), &girdle), KVSERR_OK);
      return girdle[2];
    };
    ASSERT_EQ(TW_CalcPosture(id_, last), 0);
    const Measure atHanging = measure();
    const double hangingProtraction = protraction();
    EXPECT_NEAR(at("GHAR")[2], at("GSR")[2] - 532, 5) << "the hanging wrist";
    ASSERT_EQ(TW_CalcPosture(id_, 1), 0);
    const Measure atReach = measure();
    const P reachGrasp = at("RG1R_0_6");
    const bool girdleInRange =
        std::max(std::fabs(protraction()), std::fabs(hangingProtraction)) <= 30;
    // The elbow and the wrist at each frame.
    std::vector<std::array<P, 2>> joints = {{at("GELR"), at("GHAR")}};
    std::vector<P> hand = {reachGrasp};
    for (long frame = 2; frame < last; ++frame) {
      ASSERT_EQ(TW_CalcPosture(id_, frame), 0) << frame;
      const Measure now = measure();
      hand.push_back(at("RG1R_0_6"));
      joints.push_back({at("GELR"), at("GHAR")});
      if (girdleInRange)
        EXPECT_LE(std::fabs(protraction()), 30) << "frame " << frame << ": the shoulder girdle";
      for (size_t i = 0; i < kPoints; ++i)
        for (size_t o = 0; o < parts.size(); ++o) {
          const double asked =
              std::min({clearance, atReach.distances[i][o], atHanging.distances[i][o]});
          EXPECT_GE(now.distances[i][o], asked - 2)
              << "frame " << frame << ": the " << pointNames[i] << " and the " << partNames[o];
        }
      for (size_t i = 0; i < 3; ++i)
        if (atReach.right[i] > 0 && atHanging.right[i] > 0)
          EXPECT_GT(now.right[i], 0)
              << "frame " << frame << ": the " << pointNames[4 + i] << " crosses to the left";
    }
    ASSERT_EQ(TW_CalcPosture(id_, last), 0);
    hand.push_back(at("RG1R_0_6"));
    joints.push_back({at("GELR"), at("GHAR")});
    double whole = 0, longest = 0, shortest = 1e300;
    std::string steps;
    for (size_t k = 1; k < hand.size(); ++k) {
      const P& a = hand[k - 1];
      const P& b = hand[k];
      const double step = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
      whole += step;
      longest = std::max(longest, step);
      shortest = std::min(shortest, step);
      steps += " " + std::to_string(std::lround(step));
    }
    const double mean = whole / static_cast<double>(hand.size() - 1);
    EXPECT_LE(longest, 1.5 * mean) << "the hand jumps: its longest step against its mean;" << steps;
    // Nor does it go far out of its way: its way at most 1.5 times the
    // straight line between the key postures.
    const P& from = hand.front();
    const P& to = hand.back();
    const double line = std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
    EXPECT_LE(whole, 1.5 * line) << "the hand's way against the straight line;" << steps;
    // Where the frames leave the straight blend (a way round), the hand
    // moves on at an even pace: no step far longer or shorter than the mean.
    bool round = false, into = false;
    for (long frame = 2; frame < last; ++frame) {
      TwKeyFrame blended;
      ASSERT_EQ(NSKorvelMisc::TwInterpolate(*TwFindStore(id_), frame, blended), 0) << frame;
      ASSERT_TRUE(NSKorvelMisc::TwApplyPosture(id_, blended)) << frame;
      const P straight = at("RG1R_0_6");
      const P& taken = hand[static_cast<size_t>(frame - 1)];
      round = round || std::hypot(straight[0] - taken[0], straight[1] - taken[1],
                                  straight[2] - taken[2]) > 1;
      if (reach.into_body) {
        const Measure plain = measure();
        for (size_t i = 0; i < kPoints; ++i)
          for (size_t o = 0; o < parts.size(); ++o)
            into = into || plain.distances[i][o] < std::min({clearance, atReach.distances[i][o],
                                                             atHanging.distances[i][o]}) -
                                                       2;
      }
    }
    if (reach.into_body) EXPECT_TRUE(into) << "the straight blend runs into the body";
    EXPECT_EQ(round, reach.round) << "the way round";
    if (round) {
      EXPECT_LE(longest, 1.25 * mean) << "the hand rushes on its way round;" << steps;
      EXPECT_GE(shortest, 0.75 * mean) << "the hand stops on its way round;" << steps;
    }
    if (round)
      for (size_t j = 0; j < 2; ++j) {
        double sum = 0, most = 0;
        std::string each;
        for (size_t k = 1; k < joints.size(); ++k) {
          const P& a = joints[k - 1][j];
          const P& b = joints[k][j];
          const double step = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
          sum += step;
          most = std::max(most, step);
          each += " " + std::to_string(std::lround(step));
        }
        EXPECT_LE(most, 1.5 * sum / static_cast<double>(joints.size() - 1))
            << "the " << (j == 0 ? "elbow" : "wrist") << " rushes on its way round;" << each;
        if (reach.into_body && j == 0) {
          const double mean_step = sum / static_cast<double>(joints.size() - 1);
          for (size_t k = 1; k < joints.size(); ++k) {
            const P& a = joints[k - 1][0];
            const P& b = joints[k][0];
            const double step = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
            EXPECT_LE(step, 1.25 * mean_step) << "the elbow rushes on its way round;" << each;
            EXPECT_GE(step, 0.75 * mean_step) << "the elbow stops on its way round;" << each;
          }
        }
      }
    // The key postures are as they were.
    ASSERT_EQ(TW_CalcPosture(id_, 1), 0);
    const P again = at("RG1R_0_6");
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(again[c], reachGrasp[c], 1e-6) << "the reach";
    rootTo(madeRoot);
  }
}

TEST_F(InBetweenMan, TheWholeArmsWayKeepsClearOfTheTrunkAndThighs) {
  const ArmReach reaches[] = {
      {"the woman's reach",
       {{"GSBR", {0, -34.86, 22.99}},
        {"GSR", {66.48, 37.56, 61.19}},
        {"GELR", {2.36, -24.47, 0}},
        {"GHAR", {0, -2.52, -0.83}}},
       false, false},
      {"the man's reach across his body",
       {{"GSBR", {0, 57.79, -18.85}},
        {"GSR", {-66.82, 140.39, -60.00}},
        {"GELR", {4.72, -23.14, 0}},
        {"GHAR", {0, 7.09, -0.75}}},
       false, true},
      {"the man's predicted reach",
       {{"GHZ", {0.77, -0.03, -0.04}},   {"GHUR", {0.93, 1.12, 7.48}},
        {"GLK", {0.04, 0.27, -0.03}},    {"GHUL", {0.93, 1.27, 6.48}},
        {"GLL", {0.05, 0.44, -0.03}},    {"GBL", {0.14, 0.28, -0.03}},
        {"GBB", {1.35, 0.32, -0.03}},    {"GHB", {0.26, 0.05, 0.56}},
        {"GSBR", {0, -13.90, 22.83}},    {"GSBL", {0, -5.55, 9.84}},
        {"GHH", {0.53, 0.05, 0.45}},     {"GKH", {0.00, 0.03, 0.33}},
        {"GSR", {90.00, 33.01, 97.39}},  {"GELR", {4.76, -39.51, 0}},
        {"GHAR", {0, 5.32, -0.96}},      {"GD1R", {0.04, -0.07, 0.77}},
        {"GZ1R", {0, -0.18, 0.35}},      {"GM1R", {0, -0.15, 0.74}},
        {"GR1R", {0, 3.50, 3.65}},       {"GK1R", {0, -0.12, 0.30}},
        {"GD3R", {0, 0.03, 0}},          {"GZ2R", {0, 0.11, 0}},
        {"GR2R", {0, 0.05, 0}},          {"GK3R", {0, 0.02, 0}},
        {"GSL", {63.47, 78.69, 62.90}},  {"GELL", {0.21, -5.19, 0}},
        {"GHAL", {0, 0.44, -0.17}},      {"GD1L", {0.01, 0.03, -1.34}},
        {"GZ1L", {0, -0.14, -1.22}},     {"GM1L", {0, 0.13, -1.22}},
        {"GR1L", {0, -0.11, -1.25}},     {"GK1L", {0, 0.06, -1.06}},
        {"GD2L", {0, -0.06, 0}},         {"GD3L", {0, 0.02, 0}},
        {"GZ2L", {0, -0.04, 0}},         {"GM2L", {0, -0.28, 0}},
        {"GR2L", {0, -0.30, 0}},         {"GR3L", {0, -0.02, 0}},
        {"GK2L", {0, -0.01, 0}},         {"GKNR", {0, 6.41, 0}},
        {"GSPR", {0.43, 0, 88.68}},      {"GKNL", {0, 4.10, 0}},
        {"GSPL", {-1.34, 0, 87.61}}},
       true, false},
      {"the man's hand dragged to (500, 0, 1300) from his right shoulder girdle",
       {{"GSBR", {0, -3.90, -66.54}},
        {"GSR", {-3.84, 173.73, -12.42}},
        {"GELR", {5.84, -11.62, 0}},
        {"GHAR", {0, 6.63, 0.31}},
        {"GR1R", {0, 3.54, 1.60}}},
       false, true, 10},
      // From upright, this arm would hold the elbow 90 mm inside the chest:
      // the girdle drawn back takes the shoulder behind the chest and the
      // upper arm beside it.
      {"the arm raised overhead, its elbow bent",
       {{"GSBR", {0, -3.90, -66.54}}, {"GSR", {0, 175, 0}}, {"GELR", {0, -60, 0}}},
       false, true},
  };
  ExpectArmsWays(std::vector<ArmReach>(std::begin(reaches), std::end(reaches)));
}

// Reaches of the man across his body whose straight blend to the posture he
// was made in runs into his trunk or thighs, the shoulder turned on a grid
// about the reach above: on a way round the hand's way is at most 1.5
// times the straight line, and each step of the hand and of the elbow
// between 0.75 and 1.25 times its mean step.  These ten of the grid's 54
// are those where the way rushed the elbow or ran long before the last
// search paced its frames as they are shown; of the grid, the upper arm
// turned furthest in (the shoulder at -60 about its last axis, and at -40
// with the elbow bent to -50 at 120 degrees of elevation) does not keep
// the aims yet (misc/motion/README.md says so).
TEST_F(InBetweenMan, WaysRoundAcrossTheBodyKeepTheirPace) {
  const struct {
    double x, y, z, elbow;
  } kShoulders[] = {{-40, 120, -40, -23.14}, {-40, 135, -40, -23.14}, {-40, 135, -40, -50},
                    {-40, 150, -20, -50},    {-40, 150, -40, -50},    {-55, 120, -40, -23.14},
                    {-55, 120, -60, -23.14}, {-70, 120, -20, -23.14}, {-70, 120, -60, -23.14},
                    {-70, 135, -40, -50}};
  std::vector<ArmReach> reaches;
  static std::vector<std::string> names;
  names.clear();
  names.reserve(std::size(kShoulders));
  for (const auto& s : kShoulders) {
    char what[96];
    std::snprintf(what, sizeof what, "shoulder %.0f %.0f %.0f, elbow %.0f", s.x, s.y, s.z,
                  s.elbow);
    names.push_back(what);
    reaches.push_back({names.back().c_str(),
                       {{"GSBR", {0, 57.79, -18.85}},
                        {"GSR", {s.x, s.y, s.z}},
                        {"GELR", {4.72, s.elbow, 0}},
                        {"GHAR", {0, 7.09, -0.75}}},
                       false,
                       true,
                       12,
                       true});
  }
  ExpectArmsWays(reaches);
}

// A frame's posture follows from the key frames and the frame alone,
// whichever frame was shown before it: played forward, played backward, or
// each reached from the last frame, every frame's joint angles and the
// arm's points come out the same (the way round planned afresh for each
// order, from the posture the manikin is in).  The shoulder's blend read
// the upper arm's direction from every joint beyond it, the elbow's and
// the hand's at their angles of the frame shown before: the overhead arm's
// grasp point at the second frame lay 23 mm apart after the first frame
// and after the last.
TEST_F(InBetweenMan, AFramesPostureDoesNotDependOnTheFrameShownBefore) {
  struct Angles {
    const char* joint;
    t3DAngle reach;
  };
  struct Case {
    const char* what;
    std::vector<Angles> joints;
  };
  const Case cases[] = {
      {"the woman's reach",
       {{"GSBR", {0, -34.86, 22.99}},
        {"GSR", {66.48, 37.56, 61.19}},
        {"GELR", {2.36, -24.47, 0}},
        {"GHAR", {0, -2.52, -0.83}}}},
      {"the arm raised overhead, its elbow bent", {{"GSR", {0, 175, 0}}, {"GELR", {0, -60, 0}}}},
  };
  const char* const pointNames[] = {"GHZ", "GSBR", "GSR", "GELR", "GHAR", "RG1R_0_6", "PMSR"};
  auto id = [&](long type, const char* name) {
    long found = 0;
    EXPECT_EQ(KVS_MapName2Id(id_, type, name, &found), KVSERR_OK) << name;
    return found;
  };
  // The joint angles (in the list's order) and the points at the posture
  // as it stands.
  struct Shown {
    std::vector<double> angles;
    std::vector<t3DPoint> points;
  };
  auto shown = [&]() {
    Shown out;
    tJointAngleList list{};
    EXPECT_EQ(KVS_GetJointAngleList(id_, &list), KVSERR_OK);
    for (int i = 0; i < list.count; ++i)
      for (int d = 0; d < 3; ++d) out.angles.push_back(list.angles[i][d]);
    tListObject object{};
    object.joints = list;
    DestroyListObjectCont(&object, LT_JOINTS);
    for (const char* name : pointNames) {
      t3DPoint p{};
      EXPECT_EQ(KVS_GetBodyPointCoords(id_, id(MPM_BODYPOINT, name), &p), KVSERR_OK) << name;
      out.points.push_back(p);
    }
    return out;
  };
  ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 0), 0);
  const TwKeyFrame upright = TwFindStore(id_)->keyFrames[0];
  constexpr long kFrames = 12, kLast = kFrames + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(TW_DeleteAllKeyFrames(id_), 0);
    ASSERT_TRUE(NSKorvelMisc::TwApplyPosture(id_, upright));
    for (const Angles& j : c.joints)
      ASSERT_EQ(KVS_MoveJoint(id_, id(MPM_JOINT, j.joint), &j.reach, AM_ABSOLUTE), KVSERR_OK)
          << j.joint;
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, kFrames), 0);
    ASSERT_TRUE(NSKorvelMisc::TwApplyPosture(id_, upright));
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 0), 0);
    ASSERT_EQ(TW_GetNumOfFrames(id_), kLast);
    TwStore* store = TwFindStore(id_);
    ASSERT_NE(store, nullptr);

    // Each order: the frames in the order shown, and the frame shown
    // before each (0: none).
    struct Order {
      const char* name;
      std::vector<std::pair<long, long>> steps;
    };
    std::vector<Order> orders(3);
    orders[0].name = "played forward";
    orders[1].name = "played backward";
    orders[2].name = "reached from the last frame";
    for (long f = 1; f <= kLast; ++f) {
      orders[0].steps.push_back({0, f});
      orders[1].steps.push_back({0, kLast + 1 - f});
      orders[2].steps.push_back({kLast, f});
    }
    std::vector<std::vector<Shown>> seen(orders.size(), std::vector<Shown>(kLast + 1));
    for (size_t o = 0; o < orders.size(); ++o) {
      store->plans.clear();
      for (const auto& [before, frame] : orders[o].steps) {
        if (before > 0) ASSERT_EQ(TW_CalcPosture(id_, before), 0);
        ASSERT_EQ(TW_CalcPosture(id_, frame), 0) << orders[o].name << ", frame " << frame;
        seen[o][static_cast<size_t>(frame)] = shown();
      }
    }
    for (size_t o = 1; o < orders.size(); ++o)
      for (long f = 1; f <= kLast; ++f) {
        const Shown& first = seen[0][static_cast<size_t>(f)];
        const Shown& other = seen[o][static_cast<size_t>(f)];
        ASSERT_EQ(first.angles.size(), other.angles.size());
        double angle = 0, point = 0;
        for (size_t k = 0; k < first.angles.size(); ++k)
          angle = std::max(angle, std::fabs(first.angles[k] - other.angles[k]));
        for (size_t k = 0; k < first.points.size(); ++k)
          point = std::max(point, std::hypot(first.points[k].x - other.points[k].x,
                                             first.points[k].y - other.points[k].y,
                                             first.points[k].z - other.points[k].z));
        EXPECT_LE(angle, 1e-9) << "frame " << f << " " << orders[o].name
                               << " against played forward: degrees";
        EXPECT_LE(point, 1e-6) << "frame " << f << " " << orders[o].name
                               << " against played forward: mm";
      }
  }
}

}  // namespace KORVEL_UNITY_ID
