// The activity framework and the posture activities on the standard Man:
// time range and life cycle, reports to the animation manager, key-frame
// files, interpolation, the anchor correction and the stored postures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "misc/autonom/ActivityPrecalc.h"
#include "misc/autonom/AcvAttention.h"
#include "misc/autonom/AcvEndStepLeft.h"
#include "misc/autonom/AcvEndStepRight.h"
#include "misc/autonom/AcvHalfKneelDown.h"
#include "misc/autonom/AcvHalfKneelUp.h"
#include "misc/autonom/AcvKneelDownFromHK.h"
#include "misc/autonom/AcvKneelDownFromSQ.h"
#include "misc/autonom/AcvKneelUpToHK.h"
#include "misc/autonom/AcvKneelUpToSQ.h"
#include "misc/autonom/AcvLayOnBackDown.h"
#include "misc/autonom/AcvLayOnBackUp.h"
#include "misc/autonom/AcvReturnToLastDefinedPosture.h"
#include "misc/autonom/AcvSetPosture.h"
#include "misc/autonom/AcvSitDown.h"
#include "misc/autonom/AcvSitOnFloorDown.h"
#include "misc/autonom/AcvSitOnFloorUp.h"
#include "misc/autonom/AcvSitSRP.h"
#include "misc/autonom/AcvSitUp.h"
#include "misc/autonom/AcvSquatDown.h"
#include "misc/autonom/AcvSquatUp.h"
#include "misc/autonom/AcvStanding.h"
#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "misc/autonom/RoundingFunctions.h"
#include "misc/tests/autonom_test_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/autonom_fixtures.h"
#include "testsupport/scoped_env.h"

namespace activity_test {

using autonom_fixture::Frame;
using autonom_fixture::WriteKeyFrames;

CVHTime Ms(int ms) {
  CVHTime t;
  t.set(ms, 0, 0, 0);
  return t;
}

std::string Data(const std::string& file) {
  return korvel_test::SourceDir() + "/runtime/autonomsystem/" + file;
}

TEST(ActivityType, TextsAndReaders) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"TURN", 4},      {"ACTIVITY_TURN", 4}, {"turn", 0},
               {"TURN ", 0},     {"SHAKE_HEAD", 23},   {"SET_POSTURE", 15},
               {"ACTIVITY_", 0}, {"WALK_LADDER", 7},   {"TARGETMOVE", 3}};
  for (const Case& c : cases) {
    CActivityType t;
    t = c.text;
    EXPECT_EQ(t.getValue(), c.value) << c.text;
  }
  const std::pair<int, const char*> texts[] = {{1, "MoveIntoPosture"}, {6, "Walk Stairs"},
                                               {9, "Turn Head"},       {8, "Undefined"},
                                               {14, "Undefined"},      {0, "Undefined"}};
  for (const auto& t : texts) {
    char buffer[16];
    CActivityType(static_cast<EActivityType>(t.first)).t2s(buffer);
    EXPECT_STREQ(buffer, t.second);
  }
  EXPECT_TRUE(ACTIVITY_TURN == CActivityType(ACTIVITY_TURN));
  EXPECT_EQ(CActivityType().getSecond(), 1);
  auto f = autonom_test::Text("ActivityType WALK ActivityTyp WALK FOO");
  CActivityType t;
  EXPECT_EQ(t.readP(f.get()), ED_TRUE);
  EXPECT_EQ(t.getValue(), ACTIVITY_WALK);
  EXPECT_EQ(t.readP(f.get()), ED_FALSE);
}

// An activity that counts its activations.
class Count : public CActivity {
 public:
  explicit Count(CAction* owner = nullptr) : CActivity(owner) {
    reporting_ = true;
    end_posture_ = ASV_STANDING;
  }
  void setAniType(int t) { ani_type_ = t; }
  std::vector<CVHTime> at;

 protected:
  bool activate(const CVHTime& now, std::vector<CMovement*>&) override {
    at.push_back(now);
    return true;
  }
};

class Bare : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ani_->init(&objects_, "", "", ""), ED_TRUE);
    objects_.setObjAniManager(ani_);
  }
  CAutonomObjectManager objects_;
  CObjectAnimationManager* ani_ = new CObjectAnimationManager;  // the object manager's
  CObjectTimeManager time_;
};

TEST_F(Bare, TimeRangeAndLifeCycle) {
  // Speed 2 doubles the 2000 ms; the end tick both activates and
  // terminates, and is reported.
  auto* a = new Count;
  a->setStdDuration(Ms(2000));
  a->setSpeed(2.0);
  a->setStartIndex(Ms(100));
  EXPECT_EQ(a->init(nullptr, &time_), ED_FALSE);
  ASSERT_EQ(a->init(ani_, &time_), ED_TRUE);
  ani_->addActivity(a);
  ani_->setStandingMarker(true);
  ani_->update(Ms(100), false);
  EXPECT_EQ(a->getEndIndex(), Ms(4100));
  EXPECT_EQ(a->getState().getValue(), AA_RUNNING);
  EXPECT_EQ(ani_->getActionState().getValue(), 1);  // running
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), 0);
  EXPECT_FALSE(ani_->getStandingMarker());
  ani_->update(Ms(4100), false);
  ASSERT_EQ(ani_->getActivity(1), nullptr);  // destroyed after the tick
  EXPECT_EQ(ani_->getActionState().getValue(), 2);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
  EXPECT_FALSE(ani_->getStandingMarker());  // not the standing transition
  // The clock ticks at the start, the end and once after the end.
  const auto& t = time_.getTimeIndexVec();
  for (const CVHTime& want : {Ms(100), Ms(4100), Ms(4101)})
    EXPECT_NE(std::find(t.begin(), t.end(), want), t.end());

  // An instant owner: 1 ms whatever the duration and speed.
  autonom_fixture::ScriptAction owner(nullptr);
  owner.setImmediate(true);
  auto* b = new Count(&owner);
  b->setStdDuration(Ms(5000));
  b->setSpeed(3.0);
  b->setStartIndex(Ms(200));
  b->setAniType(ASE_STANDING);
  b->init(ani_, &time_);
  ani_->addActivity(b);
  ani_->update(Ms(200), false);
  EXPECT_EQ(b->getEndIndex(), Ms(201));
  ani_->update(Ms(201), false);
  EXPECT_TRUE(ani_->getStandingMarker());  // the standing transition ended
  EXPECT_TRUE(ani_->getActivityVec().empty());

  // A first tick before the start aborts, reports and removes it.
  auto* c = new Count;
  c->setStartIndex(Ms(500));
  c->init(ani_, &time_);
  ani_->addActivity(c);
  ani_->setLastDefinedPosture(10);
  ani_->update(Ms(400), false);
  EXPECT_TRUE(ani_->getActivityVec().empty());
  EXPECT_EQ(ani_->getActionState().getValue(), 0);
  EXPECT_EQ(ani_->getLastDefinedPosture().getValue(), 10);
}

class Sets : public CActivityPrecalc {
 public:
  explicit Sets(int n) : n_(n) {}

 protected:
  ErrorData preCalculate() override {
    for (int i = 0; i < n_; ++i) {
      auto* set = new std::vector<CMovement*>;
      set->push_back(new CMovement);
      sets_.push_back(set);
    }
    return ED_TRUE;
  }
  int n_;
};

TEST_F(Bare, PrecalculatedSets) {
  for (int n : {0, 2}) {
    Sets s(n);
    s.setStdDuration(Ms(10));
    s.init(ani_, &time_);
    for (int tick = 0; tick < 4; ++tick) {
      std::vector<CMovement*> m;
      EXPECT_TRUE(s.update(Ms(tick), m));
      EXPECT_EQ(m.size(), tick < n ? 1u : 0u);
      for (CMovement* x : m) delete x;
    }
  }
  Sets unused(3);  // destroys its sets untouched
}

TEST(KeyFramePaths, BuildPathName) {
  struct Case {
    int type;
    const char* master;
  } cases[] = {{25, "/Squating/Down/MasterSquatDownFile.vhs"},
               {35, "/Standing/MasterStandingFile.vhs"},
               {34, "/Standing/MasterAttentionFile.vhs"},
               {30, "/Walking/End/Left/MasterWalkingEndLeftFile.vhs"},
               {98, "/Walking/End/Right/MasterWalkingEndRightFile.vhs"},
               {19, "/Kneeling/OnAllFours/Up/MasterOnAllFoursUpFile.vhs"},
               {27, "/"}};
  for (const Case& c : cases) {
    struct Probe : CActivityKeyFrame {
      explicit Probe(int t) { ani_type_ = t; }
    } p(c.type);
    EXPECT_EQ(p.buildPathName(), c.type == 27 ? ED_FALSE : ED_TRUE);
    EXPECT_EQ(p.getMasterFilePath(), c.master);
  }
}

// The posture activities on the standard Man over a fixture key-frame
// directory.
class OnMan : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    objects_.setPathName(dir_.path() + "/");
    ::mkdir((dir_.path() + "/Keys").c_str(), 0755);
    // The stored postures of the installation, without its key-frame
    // directories: each test writes its own.
    for (const auto& f : std::filesystem::directory_iterator(Data("Keys")))
      if (f.is_regular_file())
        dir_.write("Keys/" + f.path().filename().string(),
                   korvel_test::TempDir::read(f.path().string()));
    ani_ = new CObjectAnimationManager;
    objects_.setObjAniManager(ani_);
    ASSERT_EQ(ani_->init(&objects_, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
                         Data("hypermobility.flex")),
              ED_TRUE);
    ASSERT_EQ(ani_->initManikin(man_, Data("refpoints.Naked")), ED_OK);
    ani_->setKorvelJointAngles("GKNL", CAngle3D(0, 10, 0));
    ani_->setKorvelRotation(CAngle3D(20, 0, 0));
    ani_->setKorvelPosition(CVector3D(100, -50, 1000));
  }
  std::string root() const { return dir_.path() + "/Keys"; }
  CVector3D point(const char* name) const {
    long id = -1;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK) << name;
    return CVector3D(p.x, p.y, p.z);
  }
  // Registers and runs the activity from 0 in steps; the anchor's largest
  // drift and whether a joint movement of the root was ever made.
  double run(CActivity* a, int step_ms, const char* anchor, bool* root_moved = nullptr) {
    a->setStartIndex(Ms(0));
    EXPECT_EQ(a->init(ani_, &time_), ED_TRUE);
    ani_->addActivity(a);
    const CVector3D start = anchor != nullptr ? point(anchor) : CVector3D();
    const CVector3D root0 = ani_->getKorvelAbsJointPosition("GHZ");
    const CAngle3D rot0 = ani_->getRotation();
    double drift = 0.0;
    for (int t = 0; !ani_->getActivityVec().empty() && t <= 100000; t += step_ms) {
      ani_->update(Ms(t), false);
      if (anchor != nullptr) drift = std::max(drift, (point(anchor) - start).length());
    }
    if (root_moved != nullptr)
      *root_moved = (ani_->getKorvelAbsJointPosition("GHZ") - root0).length() > 1e-9 ||
                    !gCirca(ani_->getRotation(), rot0, 1e-9);
    return drift;
  }
  long man_ = -1;
  korvel_test::TempDir dir_;
  CAutonomObjectManager objects_;
  CObjectAnimationManager* ani_ = nullptr;
  CObjectTimeManager time_;
};

const std::vector<Frame> kSquat = {{0.5, {{"GHZ", 5, 5, 5}, {"GKNL", 0, 40, 0}}},
                                   {1.0, {{"GHZ", 9, 9, 9}, {"GKNL", 0, 70, 0}}}};

// Hip and knee change together, the hip about each of its axes in turn (a
// wrong frame for the chain matrices shows only when the rotations do not
// share one axis).
TEST_F(OnMan, SquatKeepsItsAnchorAndEndsInTheLastKeyFrame) {
  const CAngle3D hips[] = {CAngle3D(0, 0, 30), CAngle3D(30, 0, 0), CAngle3D(0, 30, 0),
                           CAngle3D(10, 20, 30)};
  for (const CAngle3D& hip : hips) {
    ani_->setKorvelJointAngles("GHUL", CAngle3D());
    ani_->setKorvelJointAngles("GKNL", CAngle3D(0, 10, 0));
    const std::vector<Frame> frames = {
        {0.5, {{"GHZ", 5, 5, 5}, {"GHUL", hip.x / 2, hip.y / 2, hip.z / 2}, {"GKNL", 0, 40, 0}}},
        {1.0, {{"GHZ", 9, 9, 9}, {"GHUL", hip.x, hip.y, hip.z}, {"GKNL", 0, 70, 0}}}};
    WriteKeyFrames(root(), "Squating/Down", "MasterSquatDownFile.vhs", frames);
    const double drift = run(new CAcvSquatDown(nullptr), 250, "PFSL");
    EXPECT_LT(drift, 0.01) << hip.x << " " << hip.y << " " << hip.z;
    EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles("GHUL"), hip, 1e-6));
    EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles("GKNL"), CAngle3D(0, 70, 0), 1e-6));
  }
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), 10);
  EXPECT_EQ(ani_->getLastDefinedPosture().getValue(), 10);
  EXPECT_EQ(ani_->getLastDefinedAnchor(), "PFSL");
}

// A Man in shoes stands on a tilted foot: the ankle offset, the standing
// ankle and the shoes' tilt, is added to the third angle of both ankles in
// every loaded key frame, and to nothing else.
TEST_F(OnMan, TheAnkleOffsetGoesOnBothAnkles) {
  EXPECT_EQ(ani_->getKorvelAnkleOffset(), CObjectAnimationManager::kStandingAnkle);
  ASSERT_EQ(KVS_AttachShoes(man_, "Standard"), KVSERR_OK);
  ASSERT_EQ(ani_->initManikin(man_, Data("refpoints.Standard")), ED_OK);
  const double offset = ani_->getKorvelAnkleOffset();
  ASSERT_NE(offset, CObjectAnimationManager::kStandingAnkle);
  WriteKeyFrames(root(), "HalfKneeling/Down", "MasterHalfKneelDownFile.vhs",
                 {{0.5, {{"GSPL", 0, 0, -6}, {"GSPR", 0, 0, -4}, {"GKNL", 0, 20, 0}}},
                  {1.0, {{"GSPL", 0, 0, -10}, {"GSPR", 0, 0, -5}, {"GKNL", 0, 30, 0}}}});
  const double drift = run(new CAcvHalfKneelDown(nullptr), 250, "PFSL");
  EXPECT_LT(drift, 0.01);
  EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles("GSPL"), CAngle3D(0, 0, offset - 10), 1e-6));
  EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles("GSPR"), CAngle3D(0, 0, offset - 5), 1e-6));
  EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles("GKNL"), CAngle3D(0, 30, 0), 1e-6));
}

TEST_F(OnMan, SpeedHalvesTheDuration) {
  WriteKeyFrames(root(), "Kneeling/KneelDownFromSQ", "MasterKneelDownFromSQFile.vhs", kSquat);
  auto* a = new CAcvKneelDownFromSQ(nullptr);
  a->setSpeed(0.5);
  run(a, 750, nullptr);
  const auto& t = time_.getTimeIndexVec();
  EXPECT_NE(std::find(t.begin(), t.end(), Ms(750)), t.end());
  EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles("GKNL"), CAngle3D(0, 70, 0), 1e-6));
}

// The fourteen transitions with the installation's key frames: the anchor
// stays on every tick, and at the end index the listed joints hold the
// angles of the last key frame (the ankles counted from standing); the
// stored posture of the end posture is the same one.
TEST_F(OnMan, ShippedTransitions) {
  objects_.setPathName(Data(""));
  const struct {
    CActivityKeyFrame* (*make)();
    const char* file;  // the last key frame, under Keys/
    const char* anchor;
  } cases[] = {
      {[]() -> CActivityKeyFrame* { return new CAcvStanding(nullptr); }, "Standing/Attention.key",
       nullptr},
      {[]() -> CActivityKeyFrame* { return new CAcvAttention(nullptr); }, "Standing/Standing.key",
       nullptr},
      {[]() -> CActivityKeyFrame* { return new CAcvHalfKneelDown(nullptr); },
       "HalfKneeling/Down/HalfKneelDown.key", "PFSL"},
      {[]() -> CActivityKeyFrame* { return new CAcvHalfKneelUp(nullptr); },
       "HalfKneeling/Up/HalfKneelUp.key", "PFSL"},
      {[]() -> CActivityKeyFrame* { return new CAcvKneelDownFromHK(nullptr); },
       "Kneeling/KneelDownFromHK/KneelDownFromHK.key", "PFSR"},
      {[]() -> CActivityKeyFrame* { return new CAcvKneelDownFromSQ(nullptr); },
       "Kneeling/KneelDownFromSQ/KneelDownFromSQ.key", "PFSR"},
      {[]() -> CActivityKeyFrame* { return new CAcvKneelUpToHK(nullptr); },
       "Kneeling/KneelUpToHK/KneelUpToHK.key", "PFSR"},
      {[]() -> CActivityKeyFrame* { return new CAcvKneelUpToSQ(nullptr); },
       "Kneeling/KneelUpToSQ/KneelUpToSQ.key", "PFSR"},
      {[]() -> CActivityKeyFrame* { return new CAcvLayOnBackDown(nullptr); },
       "Laying/Down/LayOnBackDown.key", "PFSL"},
      {[]() -> CActivityKeyFrame* { return new CAcvLayOnBackUp(nullptr); },
       "Laying/Up/LayOnBackUp.key", "PFSL"},
      {[]() -> CActivityKeyFrame* { return new CAcvSitOnFloorDown(nullptr); },
       "SitOnFloor/Down/SitOnFloorDown.key", "PFSL"},
      {[]() -> CActivityKeyFrame* { return new CAcvSitOnFloorUp(nullptr); },
       "SitOnFloor/Up/SitOnFloorUp.key", "PFSL"},
      {[]() -> CActivityKeyFrame* { return new CAcvSquatDown(nullptr); },
       "Squating/Down/SquatDown.key", "PFSL"},
      {[]() -> CActivityKeyFrame* { return new CAcvSquatUp(nullptr); }, "Squating/Up/SquatUp.key",
       "PFSL"},
      {[]() -> CActivityKeyFrame* { return new CAcvEndStepLeft(nullptr); },
       "Walking/End/Left/WalkingEndLeft.key", "GFBR"},
      {[]() -> CActivityKeyFrame* { return new CAcvEndStepRight(nullptr); },
       "Walking/End/Right/WalkingEndRight.key", "GFBL"},
  };
  for (const auto& c : cases) {
    CKeyFrame last;
    ASSERT_EQ(last.loadKeyFrame(Data("Keys/") + c.file), ED_TRUE) << c.file;
    CActivityKeyFrame* a = c.make();
    const int end = a->getEndAniState().getValue();
    const double drift = run(a, 100, c.anchor);
    if (c.anchor != nullptr) {
      EXPECT_LT(drift, 0.01) << c.file;
    }
    EXPECT_EQ(ani_->getCurrentPosture().getValue(), end) << c.file;
    ASSERT_GT(last.getJointDataVec().size(), 20u) << c.file;
    const CPosture* stored = nullptr;
    for (const CPosture* p : ani_->getPostureVec())
      if (p->getPostureType().getValue() == end) stored = p;
    ASSERT_NE(stored, nullptr) << c.file;
    const auto& kept = stored->getKeyFrameVec().front()->getJointDataVec();
    for (const CKeyFrameJointData* j : last.getJointDataVec()) {
      CAngle3D want = j->angles;
      if (j->name == "GSPL" || j->name == "GSPR") want.z += ani_->getKorvelAnkleOffset();
      EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles(j->name), want, 1e-6))
          << c.file << " " << j->name;
      const auto same = std::find_if(kept.begin(), kept.end(), [&](const CKeyFrameJointData* k) {
        return k->name == j->name;
      });
      ASSERT_NE(same, kept.end()) << c.file << " " << j->name;
      EXPECT_TRUE(gCirca((*same)->angles, want, 1e-9)) << c.file << " " << j->name;
    }
    for (CKeyFrameJointData* j : last.getJointDataVec()) delete j;
  }
}

TEST(SittingActivities, Settings) {
  CAcvSitDown down(nullptr);
  CAcvSitUp up(nullptr);
  CAcvSitSRP settle(nullptr);
  const struct {
    const CActivityKeyFrame* a;
    int edge, start, end, ms, interpolation;
    const char* anchor;
  } cases[] = {{&down, 21, 41, 8, 2000, 2, "GFBR"},
               {&up, 22, 8, 41, 2000, 1, "GFBL"},
               {&settle, 102, 8, 8, 200, 2, "GHZ"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.a->getType().getValue(), ACTIVITY_MOVE_INTO_POSTURE) << c.edge;
    EXPECT_EQ(c.a->getAniType().getValue(), c.edge);
    EXPECT_EQ(c.a->getStartAniState().getValue(), c.start) << c.edge;
    EXPECT_EQ(c.a->getEndAniState().getValue(), c.end) << c.edge;
    EXPECT_EQ(c.a->getStdDuration(), Ms(c.ms)) << c.edge;
    EXPECT_EQ(c.a->getInterpolationType(), c.interpolation) << c.edge;
    EXPECT_EQ(c.a->getAnchorLink(), c.anchor) << c.edge;
  }
}

// Sitting down onto a seat behind and below the pelvis and standing up
// again, with a fixture action as owner: the right ball joint stays while
// sitting, the pelvis lands on the seat, the stored
// sitting posture takes the end posture; standing up keeps the left ball
// joint and ends in the last defined standing posture.
TEST_F(OnMan, SittingDownAndStandingUp) {
  CObjectBehaviourManager bm;
  CObjectSensorManager sensor;
  bm.init(ani_, &sensor, &time_, "");
  autonom_fixture::ScriptAction owner(&bm);
  // A stored sitting posture to be replaced.
  auto* stored = new CPosture;
  stored->setPostureType(ASV_SITTING);
  for (int i = 0; i < 2; ++i) {
    auto* f = new CKeyFrame;
    auto* j = new CKeyFrameJointData;
    j->name = "GKNL";
    f->setJointDataVec({j});
    stored->addKeyFrame(f);
  }
  const_cast<std::vector<CPosture*>&>(ani_->getPostureVec()).push_back(stored);
  const std::vector<CLastDefinedPostureAngles> standing =
      ani_->getLastDefinedStandingPostureAngles();

  auto sit = [&](const CVector3D& pelvis, bool* moved) {
    CFootStep step;
    CVector3D ball, heel;
    ani_->getKorvelRefPointPos("AUTONOM_RP_RIGHT_BOF", ball);
    ani_->getKorvelRefPointPos("AUTONOM_RP_RIGHT_HEEL", heel);
    step.ball = ball;
    step.heel = heel;
    step.left = false;
    auto* a = new CAcvSitDown(&owner);
    a->setTargetFootStep(step);
    a->setPelvisPos(pelvis);
    a->setStartIndex(Ms(0));
    EXPECT_EQ(a->init(ani_, &time_), ED_TRUE);
    ani_->addActivity(a);
    const CVector3D ball0 = ani_->getKorvelAbsJointPosition("GFBR");
    const CAngle3D knee0 = ani_->getKorvelJointAngles("GKNL");
    double drift = 0.0;
    for (int t = 0; !ani_->getActivityVec().empty() && t <= 10000; t += 100) {
      ani_->update(Ms(t), false);
      drift = std::max(drift, (ani_->getKorvelAbsJointPosition("GFBR") - ball0).length());
    }
    *moved = !gCirca(ani_->getKorvelJointAngles("GKNL"), knee0, 1e-9);
    return drift;
  };
  bool moved = false;
  // A seat 300 mm lower and 380 mm behind the pelvis (the shank may lean
  // forward by at most the ankle's 12.7 degrees beyond standing).
  const CVector3D ahead = ani_->getHeading(false);
  const CVector3D start = ani_->getKorvelAbsJointPosition("GHZ");
  CVector3D seat = start - ahead * 380.0;
  seat.z -= 300.0;
  const double drift = sit(seat, &moved);
  EXPECT_FALSE(owner.getInverseKinematicsFailed());
  EXPECT_TRUE(moved);
  EXPECT_LT(drift, 0.01);
  // The pelvis lands on the seat.
  EXPECT_LT((ani_->getKorvelAbsJointPosition("GHZ") - seat).length(), 1.0);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_SITTING);
  ASSERT_EQ(stored->getKeyFrameVec().size(), 1u);
  const auto& kept = stored->getKeyFrameVec().front()->getJointDataVec();
  ASSERT_EQ(kept.size(), 12u);
  for (const CKeyFrameJointData* j : kept) {
    EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles(j->name), j->angles, 1e-6)) << j->name;
    EXPECT_EQ(j->priority.getValue(), 2);
  }
  EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles("GKNL"), ani_->getKorvelJointAngles("GKNR"), 1e-9));
  EXPECT_GT(ani_->getKorvelJointAngles("GKNL").y, 20.0);

  auto* up = new CAcvSitUp(&owner);
  up->setStartIndex(Ms(0));
  ASSERT_EQ(up->init(ani_, &time_), ED_TRUE);
  ani_->addActivity(up);
  const CVector3D left0 = ani_->getKorvelAbsJointPosition("GFBL");
  double left_drift = 0.0;
  for (int t = 0; !ani_->getActivityVec().empty() && t <= 10000; t += 100) {
    ani_->update(Ms(t), false);
    left_drift = std::max(left_drift, (ani_->getKorvelAbsJointPosition("GFBL") - left0).length());
  }
  EXPECT_LT(left_drift, 0.01);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
  for (const CLastDefinedPostureAngles& a : standing)
    EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles(a.name), a.angles, 1e-6)) << a.name;
}

// The factory: each transition with an activity class gives a new activity
// of that transition (its animation type), without owner; every other
// transition gives null; the stair and ladder steps are 42 to 65 but 49.
TEST(TransitionFactory, EveryTransition) {
  const std::vector<int> made = {1,  2,  6,  7,  8,  9,  10, 11, 21, 22, 23, 24, 25, 26,
                                 34, 35, 36, 37, 38, 39, 40, 41, 66, 28, 29, 30, 31};
  for (int t = 0; t <= 103; ++t) {
    std::unique_ptr<CActivity> a(CAniStateEdge(t).getActivity());
    const bool expected =
        std::find(made.begin(), made.end(), t) != made.end() || (t >= 42 && t <= 65 && t != 49);
    ASSERT_EQ(a != nullptr, expected) << t;
    if (!a) continue;
    EXPECT_EQ(a->getAniType().getValue(), t);
    EXPECT_EQ(a->getAction(), nullptr) << t;
    EXPECT_EQ(a->getState().getValue(), AA_NEW) << t;
  }
  std::unique_ptr<CActivity> a(CAniStateEdge(34).getActivity());
  EXPECT_NE(dynamic_cast<CAcvStanding*>(a.get()), nullptr);
  a.reset(CAniStateEdge(21).getActivity());
  EXPECT_NE(dynamic_cast<CAcvSitDown*>(a.get()), nullptr);
}

// Transition 66 made by the factory (no owner) returns to the last defined
// posture it finds at `init`.
TEST_F(OnMan, TheFactorysReturnNeedsNoOwner) {
  ani_->setLastDefinedPosture(10);
  ani_->setLastDefinedAnchor("PFSL");
  CActivity* back = CAniStateEdge(66).getActivity();
  ASSERT_NE(back, nullptr);
  const double drift = run(back, 5, "PFSL");
  EXPECT_LT(drift, 0.01);
  const CPosture* squat = nullptr;
  for (const CPosture* p : ani_->getPostureVec())
    if (p->getPostureType().getValue() == 10) squat = p;
  ASSERT_NE(squat, nullptr);
  for (const CKeyFrameJointData* j : squat->getKeyFrameVec().front()->getJointDataVec())
    EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles(j->name), j->angles, 1e-6)) << j->name;
}

// Type 1 interpolates linearly from the current angles; GHZ entries never
// become joint movements; an empty anchor moves no root.
TEST_F(OnMan, LinearInterpolationAndRoot) {
  WriteKeyFrames(root(), "HalfKneeling/Up", "MasterHalfKneelUpFile.vhs",
                 {{1.0, {{"GHZ", 30, 30, 30}, {"GKNL", 0, 50, 0}}}});
  struct Probe : CAcvHalfKneelUp {
    using CAcvHalfKneelUp::CAcvHalfKneelUp;
    void noAnchor() { anchor_link_.clear(); }
  };
  auto* a = new Probe(nullptr);
  a->noAnchor();
  a->setStartIndex(Ms(0));
  ASSERT_EQ(a->init(ani_, &time_), ED_TRUE);
  const CVector3D root0 = ani_->getKorvelAbsJointPosition("GHZ");
  for (int t : {0, 500}) {
    std::vector<CMovement*> m;
    a->update(Ms(t), m);
    ASSERT_EQ(m.size(), t == 0 ? 0u : 1u) << t;  // at 0 nothing changes
    for (CMovement* x : m) {
      EXPECT_EQ(x->link, "GKNL");
      EXPECT_NEAR(x->angles.y, 10 + 0.25 * (50 - 10), 1e-9);
      delete x;
    }
  }
  EXPECT_EQ((ani_->getKorvelAbsJointPosition("GHZ") - root0).length(), 0.0);
  delete a;
}

TEST_F(OnMan, AttentionMovesNoRootAndSetsTheStandingMarker) {
  WriteKeyFrames(root(), "Standing", "MasterStandingFile.vhs",
                 {{1.0, {{"GHUL", 0, 5, 0}, {"GKNL", 0, 0, 0}}}});
  bool root_moved = true;
  run(new CAcvAttention(nullptr), 100, nullptr, &root_moved);
  EXPECT_FALSE(root_moved);
  EXPECT_TRUE(ani_->getStandingMarker());
  WriteKeyFrames(root(), "Standing", "MasterAttentionFile.vhs",
                 {{1.0, {{"GHUL", 0, 0, 0}, {"GKNL", 0, 20, 0}}}}, "Att");
  // The anchor GHZ keeps the rotation and shifts nothing.
  run(new CAcvStanding(nullptr), 100, nullptr, &root_moved);
  EXPECT_FALSE(root_moved);
  EXPECT_FALSE(ani_->getStandingMarker());
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_EASY_STANDING);
}

// Master files out of order, without key frames, naming a file outside
// their directory, or naming one file twice (two key frames at one time):
// no movement, the activity still ends on time.
TEST_F(OnMan, BadMasterFilesMoveNothing) {
  const char* masters[] = {"STD_DURATION 2000\n#AcvKeyFrameFile 1\nKEY_FRAME_FILE Frame0.key\n",
                           "#AcvKeyFrameFile 1\nSTD_DURATION 2000\n",
                           "#AcvKeyFrameFile 1\nSTD_DURATION 2000\nKEY_FRAME_FILE ../Frame0.key\n",
                           "#AcvKeyFrameFile 1\nSTD_DURATION 2000\nKEY_FRAME_FILE Missing.key\n",
                           // The same key frame twice: an interval of length 0.
                           ("#AcvKeyFrameFile 1.0\nSTD_DURATION 2000\nKEY_FRAME_FILE Frame0.key\n"
                            "KEY_FRAME_FILE Frame0.key\n")};
  WriteKeyFrames(root(), "Squating/Down", "MasterSquatDownFile.vhs", kSquat);
  const CAngle3D knee = ani_->getKorvelJointAngles("GKNL");
  for (const char* m : masters) {
    dir_.write("Keys/Squating/Down/MasterSquatDownFile.vhs", m);
    auto* a = new CAcvSquatDown(nullptr);
    run(a, 500, nullptr);
    EXPECT_TRUE(ani_->getActivityVec().empty()) << m;
    EXPECT_TRUE(gCirca(ani_->getKorvelJointAngles("GKNL"), knee, 1e-9)) << m;
    EXPECT_EQ(ani_->getCurrentPosture().getValue(), 10);
  }
}

// Two stored postures of one type (on all fours, which the installation
// does not store): taking one uses the first, returning uses the last (also
// when made without owner).
TEST_F(OnMan, StoredPostures) {
  auto add = [&](int type, double knee) {
    auto* p = new CPosture;
    p->setPostureType(type);
    auto* f = new CKeyFrame;
    auto* j = new CKeyFrameJointData;
    j->name = "GKNL";
    j->angles = CAngle3D(0, knee, 0);
    f->setJointDataVec({j});
    p->addKeyFrame(f);
    const_cast<std::vector<CPosture*>&>(ani_->getPostureVec()).push_back(p);
  };
  add(6, 33);
  add(6, 66);
  auto* set = new CAcvSetPosture(nullptr);
  set->setPostureType(6);
  set->setAniVType(6);
  set->setAnchor("PFSL");
  const double drift = run(set, 250, "PFSL");
  EXPECT_LT(drift, 0.01);
  EXPECT_NEAR(ani_->getKorvelJointAngles("GKNL").y, 33, 1e-6);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), 6);

  ani_->setKorvelJointAngles("GKNL", CAngle3D(0, 5, 0));
  ani_->setLastDefinedPosture(6);
  ani_->setLastDefinedAnchor("PFSL");
  for (bool owned : {true, false}) {
    ani_->setKorvelJointAngles("GKNL", CAngle3D(0, 5, 0));
    CObjectBehaviourManager bm;
    CObjectSensorManager sensor;
    bm.init(ani_, &sensor, &time_, "");
    autonom_fixture::ScriptAction owner(&bm);
    auto* back = new CAcvReturnToLastDefinedPosture(owned ? &owner : nullptr);
    back->setStartIndex(Ms(0));
    ASSERT_EQ(back->init(ani_, &time_), ED_TRUE);
    ani_->addActivity(back);
    const CVector3D anchor = point("PFSL");
    ani_->update(Ms(0), false);  // the full target already on the first tick
    EXPECT_NEAR(ani_->getKorvelJointAngles("GKNL").y, 66, 1e-6) << owned;
    EXPECT_LT((point("PFSL") - anchor).length(), 0.01);
    EXPECT_EQ(back->getEndIndex(), Ms(5));
    ani_->update(Ms(5), false);
    EXPECT_TRUE(ani_->getActivityVec().empty());
  }
}

}  // namespace activity_test
