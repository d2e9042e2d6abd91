// Drag by guide through the flat interface: reference-point data sets, the
// guide made from a measured person's files, its elements and joint limits,
// the posture and anchor copied onto the real manikin, and the failures
// with what they leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::Manikin;

// The wrists and an elbow of the measured person, as points on body points.
const char* const kMeasured[][2] = {{"GHAR", "RWrist"}, {"GHAL", "LWrist"}, {"GELR", "RElbow"}};

class KvsDragGuideTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    // The measured person: a very tall man whose body measures and
    // reference points are saved as model files, then deleted.
    const long measured = Create("measured", GENDER_MAN, TH_VERY_TALL_BODY_HEIGHT);
    ASSERT_GT(measured, 0);
    Manikin m = KvsInterf::getInstance().getKvsManikin(measured).getManikin();
    body_file_ = temp_.file("person.bm");
    ref_file_ = temp_.file("person.ref");
    m.saveBodyMeasure(body_file_);
    for (const auto& point : kMeasured) {
      std::string name = point[1];
      long id = 0, state = 0;
      ASSERT_EQ(KVS_CreateBPRefPoint(measured, point[0], name.data(), &id, &state), KVSERR_OK);
    }
    m.saveRefPoint(ref_file_);
    ASSERT_EQ(KVS_DeleteManikin(measured), KVSERR_OK);
    real_ = Create("real");
    ASSERT_GT(real_, 0);
  }
  ~KvsDragGuideTest() override {
    KVS_DragByGuideDeInit(real_, AS_END, &guide_);
    KVS_DragLinkChainResetDOFParameters(0, 0);
    KVS_DragLinkChainResetDOFParameters(0, 1);
  }

  tDragGuide Guide(long follow = 0) const {
    tDragGuide g{};
    g.refPointDataSet = ref_file_.c_str();
    g.bodyMeasDataSet = body_file_.c_str();
    g.anchorPointName = "GHZ";
    g.gender = GENDER_MAN;
    g.nation = NATION_USA;
    g.createGuide = 1;
    g.deleteGuideAtEnd = 1;
    g.followGuideAnchor = follow;
    return g;
  }
  static std::vector<long> Manikins() {
    tManikinList list{};
    EXPECT_EQ(KVS_GetAllManikins(&list), KVSERR_OK);
    std::vector<long> ids(list.ids, list.ids + list.count);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_MANIKINS);
    return ids;
  }
  static t3DPoint Where(long manikin, const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(manikin, id, &p), KVSERR_OK) << name;
    return p;
  }
  static double Distance(const t3DPoint& a, const t3DPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
  }
  // The angles of every joint, by generic name.
  static std::vector<std::pair<std::string, std::vector<double>>> Angles(long manikin) {
    tJointAngleList list{};
    EXPECT_EQ(KVS_GetJointAngleList(manikin, &list), KVSERR_OK);
    std::vector<std::pair<std::string, std::vector<double>>> out;
    for (int i = 0; i < list.count; ++i) {
      char* name = nullptr;
      EXPECT_EQ(KVS_MapId2Name(manikin, MPM_JOINT, list.ids[i], OF_GENERIC, &name), KVSERR_OK);
      out.emplace_back(name ? name : "", std::vector<double>(list.angles[i], list.angles[i] + 3));
      kvsFreeString(&name);
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    return out;
  }

  std::string body_file_, ref_file_;
  long real_ = -1;
  tDragGuide guide_{};
};

TEST_F(KvsDragGuideTest, ReferencePointDataSets) {
  const long other = Create("other");
  ASSERT_GT(other, 0);
  ASSERT_EQ(KVS_LoadDataSet(other, ref_file_.c_str(), DST_REFPOINTS), KVSERR_OK);
  tIDList points{};
  ASSERT_EQ(KVS_GetRefPoints(other, &points), KVSERR_OK);
  EXPECT_EQ(points.count, 3);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_IDS);
  // The points stand on the loading manikin's body points.
  EXPECT_LT(Distance(Where(other, "RWrist"), Where(other, "GHAR")), 1e-9);

  // A file with a point named like a body point of the manikin: that point
  // is skipped, the others load, and the result says so.
  Manikin m = KvsInterf::getInstance().getKvsManikin(other).getManikin();
  BodyPart part = m.findBodyPart("BEC");
  m.createRefPoint(part, Point3d(0, 0, 0), "GHZ", true);
  const std::string clash = temp_.file("clash.ref");
  m.saveRefPoint(clash);
  EXPECT_EQ(KVS_LoadDataSet(other, clash.c_str(), DST_REFPOINTS), KVSERR_DATASET_PARTIALLY_READ);
  points = tIDList{};
  ASSERT_EQ(KVS_GetRefPoints(other, &points), KVSERR_OK);
  EXPECT_EQ(points.count, 3);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_IDS);

  // Files of another kind, missing files and null paths are failures.
  EXPECT_NE(KVS_LoadDataSet(other, body_file_.c_str(), DST_REFPOINTS), KVSERR_OK);
  EXPECT_NE(KVS_LoadDataSet(other, temp_.file("missing").c_str(), DST_REFPOINTS), KVSERR_OK);
  EXPECT_EQ(KVS_LoadDataSet(other, nullptr, DST_REFPOINTS), KVSERR_NULL_POINTER);
}

// A set saved from a manikin that still exists loads into another one, and
// back into its own manikin, whole: points on body points and on body parts.
TEST_F(KvsDragGuideTest, ReferencePointsLoadWhileTheirManikinLives) {
  const long first = Create("first");
  const long second = Create("second");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  std::string name = "OnWrist";
  long id = 0, state = 0;
  ASSERT_EQ(KVS_CreateBPRefPoint(first, "GHAR", name.data(), &id, &state), KVSERR_OK);
  Manikin m = KvsInterf::getInstance().getKvsManikin(first).getManikin();
  BodyPart part = m.findBodyPart("BEC");
  m.createRefPoint(part, Point3d(1, 2, 3), "OnPelvis", true);
  const std::string file = temp_.file("first.ref");
  m.saveRefPoint(file);
  for (long into : {second, first}) {
    SCOPED_TRACE(into == first ? "its own manikin" : "another manikin");
    ASSERT_EQ(KVS_LoadDataSet(into, file.c_str(), DST_REFPOINTS), KVSERR_OK) << kvsLastErrorInfo();
    tIDList points{};
    ASSERT_EQ(KVS_GetRefPoints(into, &points), KVSERR_OK);
    EXPECT_EQ(points.count, 2);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_IDS);
    EXPECT_LT(Distance(Where(into, "OnWrist"), Where(into, "GHAR")), 1e-9);
  }
}

TEST_F(KvsDragGuideTest, CreateGuideOnceWithElementsAndLimits) {
  guide_ = Guide();
  ASSERT_EQ(KVS_DragByGuideCreateGuide(real_, &guide_), KVSERR_OK);
  const long guide = guide_.guideManikinId;
  EXPECT_EQ(Manikins(), (std::vector<long>{real_, guide}));
  long active = 0;
  EXPECT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_EQ(active, real_);
  char* name = nullptr;
  tManikinList list{};
  ASSERT_EQ(KVS_GetAllManikins(&list), KVSERR_OK);
  EXPECT_STREQ(list.names[1], "KVGUIDE");
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_MANIKINS);
  kvsFreeString(&name);

  // One element per reference point, in their order.
  tIDList points{};
  ASSERT_EQ(KVS_GetRefPoints(guide, &points), KVSERR_OK);
  ASSERT_EQ(guide_.numElements, 3);
  ASSERT_EQ(points.count, 3);
  for (int i = 0; i < 3; ++i) {
    const tDragLinkChainElement& e = guide_.elements[i];
    EXPECT_EQ(e.bodyPointId, points.ids[i]);
    EXPECT_EQ(e.usePosition, 1);
    EXPECT_EQ(e.orientationAxes, 0);
    EXPECT_EQ(e.orientationTolerance, 0.0);
    EXPECT_EQ(e.positionTolerance, 1.0);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_IDS);
  // The guide has the measured person's build.
  EXPECT_GT(Distance(Where(guide, "GHZ"), Where(guide, "GHAR")),
            Distance(Where(real_, "GHZ"), Where(real_, "GHAR")) + 10);

  // Every guide joint carries the real joint's limits: narrow one first.
  long elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(real_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
  t3DDof before{};
  ASSERT_EQ(KVS_GetJointAngleLimits(real_, elbow, &before), KVSERR_OK);
  int dof = 0;
  while (dof < 3 && !before.dofExists[dof]) ++dof;
  ASSERT_LT(dof, 3);
  long outside = 0;
  const double lower = before.dofLimits[dof][0] + 5, upper = before.dofLimits[dof][1] - 5;
  ASSERT_EQ(KVS_SetJointAngleLimits(real_, elbow, DOF_X + dof, lower, upper, &outside), KVSERR_OK);

  // A second call makes no second guide and works on the first.
  ASSERT_EQ(KVS_DragByGuideCreateGuide(real_, &guide_), KVSERR_OK);
  EXPECT_EQ(guide_.guideManikinId, guide);
  EXPECT_EQ(Manikins(), (std::vector<long>{real_, guide}));
  EXPECT_EQ(guide_.numElements, 3);
  long guide_elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(guide, MPM_JOINT, "GELR", &guide_elbow), KVSERR_OK);
  t3DDof limits{};
  ASSERT_EQ(KVS_GetJointAngleLimits(guide, guide_elbow, &limits), KVSERR_OK);
  EXPECT_NEAR(limits.dofLimits[dof][0], lower, 1e-9);
  EXPECT_NEAR(limits.dofLimits[dof][1], upper, 1e-9);

  // DeInit without Init ends no chain, frees the elements, deletes the guide.
  ASSERT_EQ(KVS_DragByGuideDeInit(real_, AS_END, &guide_), KVSERR_OK);
  EXPECT_EQ(guide_.elements, nullptr);
  EXPECT_EQ(guide_.numElements, 0);
  EXPECT_EQ(guide_.guideManikinId, 0);
  EXPECT_EQ(Manikins(), (std::vector<long>{real_}));
}

TEST_F(KvsDragGuideTest, CalcCopiesThePostureAndPlacesTheAnchor) {
  for (const long follow : {0L, 1L}) {
    SCOPED_TRACE(follow);
    guide_ = Guide(follow);
    ASSERT_EQ(KVS_DragByGuideCreateGuide(real_, &guide_), KVSERR_OK);
    const long guide = guide_.guideManikinId;
    ASSERT_EQ(KVS_DragByGuideInit(real_, 0, 0, 0, &guide_), KVSERR_OK);
    const t3DPoint anchor = Where(real_, "GHZ");
    // The right wrist is pulled towards the body, the others stay.
    std::vector<tDragLinkChainTarget> targets;
    for (const auto& point : kMeasured) targets.push_back({Where(guide, point[1]), {}, {}, {}});
    const t3DPoint start = targets[0].position;
    targets[0].position.x += 60;
    targets[0].position.z += 80;
    ASSERT_EQ(KVS_DragByGuideCalc(real_, targets.data(), 3, &guide_), KVSERR_OK);
    EXPECT_GT(Distance(Where(guide, "RWrist"), start), 20);

    // Every real joint has its namesake's angles.
    const auto from = Angles(guide), to = Angles(real_);
    ASSERT_EQ(from.size(), to.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
      ASSERT_EQ(from[i].first, to[i].first);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(to[i].second[k], from[i].second[k], 1e-9) << to[i].first << " " << k;
    }
    long eye = 0;
    t3DAngle guide_sight{}, real_sight{};
    double guide_length = 0, real_length = 0;
    ASSERT_EQ(KVS_GetSightInfo(guide, &eye, &guide_sight, &guide_length), KVSERR_OK);
    ASSERT_EQ(KVS_GetSightInfo(real_, &eye, &real_sight, &real_length), KVSERR_OK);
    EXPECT_NEAR(real_length, guide_length, 1e-9);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(real_sight[k], guide_sight[k], 1e-9);

    if (follow == 0) {
      EXPECT_LT(Distance(Where(real_, "GHZ"), anchor), 1e-6);
    } else {
      EXPECT_LT(Distance(Where(real_, "GHZ"), Where(guide, "GHZ")), 1e-6);
    }
    ASSERT_EQ(KVS_DragByGuideDeInit(real_, AS_END, &guide_), KVSERR_OK);
    EXPECT_EQ(Manikins(), (std::vector<long>{real_}));
  }
}

TEST_F(KvsDragGuideTest, DataSetAndAnchorFailures) {
  const std::string missing = temp_.file("missing");
  struct Case {
    const char* what;
    bool own_guide;      // the caller gives the guide
    const char* body;    // null: the good file
    const char* refs;    // null: the good file
    const char* anchor;  // the anchor's name
    long follow;
    long code;
  };
  const Case cases[] = {
      {"body measures", false, missing.c_str(), nullptr, "GHZ", 0, 3036},
      {"reference points", false, nullptr, missing.c_str(), "GHZ", 0, 3037},
      {"anchor", false, nullptr, nullptr, "NoSuchPoint", 1, 3038},
      {"own guide, body measures", true, missing.c_str(), nullptr, "GHZ", 0, 3036},
      {"own guide, reference points", true, nullptr, missing.c_str(), "GHZ", 0, 3037},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    guide_ = Guide(c.follow);
    if (c.body) guide_.bodyMeasDataSet = c.body;
    if (c.refs) guide_.refPointDataSet = c.refs;
    guide_.anchorPointName = c.anchor;
    long own = 0;
    if (c.own_guide) {
      own = Create("own");
      guide_.createGuide = 0;
      guide_.guideManikinId = own;
    }
    EXPECT_EQ(KVS_DragByGuideCreateGuide(real_, &guide_), c.code);
    if (c.own_guide) {
      EXPECT_EQ(Manikins(), (std::vector<long>{real_, own}));
      EXPECT_EQ(guide_.guideManikinId, own);
      ASSERT_EQ(KVS_DeleteManikin(own), KVSERR_OK);
    } else {
      EXPECT_EQ(Manikins(), (std::vector<long>{real_}));
      EXPECT_EQ(guide_.guideManikinId, 0);
    }
  }

  // While a made guide exists, a failure with the caller's guide deletes
  // neither.
  guide_ = Guide();
  ASSERT_EQ(KVS_DragByGuideCreateGuide(real_, &guide_), KVSERR_OK);
  tDragGuide own = Guide();
  own.createGuide = 0;
  own.guideManikinId = Create("own");
  own.bodyMeasDataSet = missing.c_str();
  EXPECT_EQ(KVS_DragByGuideCreateGuide(real_, &own), 3036);
  EXPECT_EQ(Manikins(), (std::vector<long>{real_, guide_.guideManikinId, own.guideManikinId}));
}

TEST_F(KvsDragGuideTest, ChainFailuresAndTheGuideGoingAway) {
  // A chain that cannot be made: the points do not hang from the joint.
  guide_ = Guide();
  ASSERT_EQ(KVS_DragByGuideCreateGuide(real_, &guide_), KVSERR_OK);
  long knee = 0;
  ASSERT_EQ(KVS_MapName2Id(guide_.guideManikinId, MPM_JOINT, "GKNL", &knee), KVSERR_OK);
  EXPECT_EQ(KVS_DragByGuideInit(real_, knee, 0, 0, &guide_), 3040);
  EXPECT_EQ(guide_.elements, nullptr);
  EXPECT_EQ(guide_.numElements, 0);
  EXPECT_EQ(Manikins(), (std::vector<long>{real_}));

  // Deleting the guide ends its chain: Calc fails and DeInit reports it;
  // a new guide is made afterwards.
  guide_ = Guide();
  ASSERT_EQ(KVS_DragByGuideCreateGuide(real_, &guide_), KVSERR_OK);
  ASSERT_EQ(KVS_DragByGuideInit(real_, 0, 0, 0, &guide_), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(guide_.guideManikinId), KVSERR_OK);
  const tDragLinkChainTarget target{Where(real_, "GHAR"), {}, {}, {}};
  EXPECT_EQ(KVS_DragByGuideCalc(real_, &target, 1, &guide_), 3041);
  EXPECT_EQ(KVS_DragByGuideDeInit(real_, AS_END, &guide_), KVSERR_OK);
  guide_ = Guide();
  ASSERT_EQ(KVS_DragByGuideCreateGuide(real_, &guide_), KVSERR_OK);
  EXPECT_EQ(Manikins().size(), 2u);

  EXPECT_EQ(KVS_DragByGuideCreateGuide(real_, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DragByGuideCalc(real_, &target, 1, nullptr), KVSERR_NULL_POINTER);
}

}  // namespace KORVEL_UNITY_ID
