// The animation manager on the standard Man with the installed run-time
// data: posture state, joints by name, headings, floor level, activities,
// the last-defined-postures file, body measures and limb placement.
#include "misc/autonom/ObjectAnimationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/str.h"
#include "geom/kgs.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/EnvObject.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

std::string Data(const std::string& file) {
  return korvel_test::SourceDir() + "/runtime/autonomsystem/" + file;
}

// Every joint angle, the position and angles of the hip centre and the line
// of sight, for bitwise comparison.
std::vector<double> StateOf(long man) {
  tListObject object{};
  EXPECT_EQ(KVS_GetJointAngleList(man, &object.joints), KVSERR_OK);
  std::vector<double> values;
  for (int i = 0; i < object.joints.count; ++i)
    values.insert(values.end(), object.joints.angles[i], object.joints.angles[i] + 3);
  DestroyListObjectCont(&object, LT_JOINTS);
  t3DPoint pos{};
  t3DAngle angles = {};
  EXPECT_EQ(KVS_GetStartElementCoordSys(man, &pos, &angles), KVSERR_OK);
  values.insert(values.end(), {pos.x, pos.y, pos.z, angles[0], angles[1], angles[2]});
  long eye = 0;
  double length = 0;
  const long sight = KVS_GetSightInfo(man, &eye, &angles, &length);
  EXPECT_TRUE(sight == KVSERR_OK || sight == 1902) << sight;
  values.insert(values.end(), {angles[0], angles[1], angles[2], length});
  return values;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

CVector3D Point(long man, const char* name) {
  long id = -1;
  t3DPoint p{};
  EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
  EXPECT_EQ(KVS_GetBodyPointCoords(man, id, &p), KVSERR_OK) << name;
  return CVector3D(p.x, p.y, p.z);
}

// Turns the ankle of one side until heel and ball of that foot are level
// (bisection on the ankle's third angle from the zero posture's limit): the
// foot stands flat as on a floor.
void StandFlat(CObjectAnimationManager* ani, long man, bool left) {
  const std::string side = left ? "LEFT" : "RIGHT";
  const std::string heel = "AUTONOM_RP_" + side + "_HEEL", ball = "AUTONOM_RP_" + side + "_BOF";
  const char* ankle = left ? "GSPL" : "GSPR";
  const CAngle3D start = ani->getKorvelJointAngles(ankle);
  const auto tilt = [&](double z) {
    ani->setKorvelJointAngles(ankle, CAngle3D(start.x, start.y, z));
    return Point(man, heel.c_str()).z - Point(man, ball.c_str()).z;
  };
  double lo = start.z, hi = 150;
  ASSERT_GT(tilt(lo), 0);
  ASSERT_LT(tilt(hi), 0);
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (lo + hi);
    (tilt(mid) > 0 ? lo : hi) = mid;
  }
  tilt(0.5 * (lo + hi));
}

int g_calls = 0;
void Count(tAutonomCallbackMode mode) {
  if (mode == MODE_NEEDS_UPDATE) ++g_calls;
}

class AnimationManager : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    objects_.setPathName(Data(""));
    objects_.setCallback(Count);
    ani_ = new CObjectAnimationManager;
    objects_.setObjAniManager(ani_);
    ASSERT_EQ(ani_->init(&objects_, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
                         Data("hypermobility.flex")),
              ED_TRUE);
    ASSERT_EQ(ani_->initManikin(man_, Data("refpoints.Naked")), ED_OK);
    // A posture away from zero, turned about the vertical (the hip
    // centre's x angle) and moved.
    ani_->setKorvelJointAngles("GKNL", CAngle3D(0, 30, 0));
    ani_->setKorvelJointAngles("GELR", CAngle3D(0, 0, 40));
    ani_->setKorvelRotation(CAngle3D(20, 0, 0));
    ani_->setKorvelPosition(CVector3D(100, -50, 1000));
  }
  void TearDown() override { objects_.setObjAniManager(nullptr); }

  long man_ = -1;
  CAutonomObjectManager objects_;
  CObjectAnimationManager* ani_ = nullptr;
};

TEST_F(AnimationManager, BindsTheManikin) {
  long id = -1;
  EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "AUTONOM_RP_LEFT_HEEL", &id), KVSERR_OK);
  EXPECT_EQ(ani_->getStickFigure(), man_);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
  EXPECT_EQ(ani_->getActionState().getValue(), AA_WAITING);
  // The link list is the kernel's joint order.
  tListObject object{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &object.joints), KVSERR_OK);
  const std::vector<std::string>& links = ani_->getLinkIDVec();
  ASSERT_EQ(links.size(), static_cast<size_t>(object.joints.count));
  for (int i = 0; i < object.joints.count; ++i) {
    long joint = -1;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, links[i].c_str(), &joint), KVSERR_OK);
    EXPECT_EQ(joint, object.joints.ids[i]) << links[i];
  }
  DestroyListObjectCont(&object, LT_JOINTS);
  // The postures of the installed list in its order, then the SITTING end.
  // STANDING, EASY_STANDING, SQUATING, HALF_KNEELING, KNEELING, SITTING_ON_FLOOR,
  // LYING_ON_BACK, SITTING.
  const int kinds[] = {41, 42, 10, 1, 2, 9, 4, ASV_SITTING};
  ASSERT_EQ(ani_->getPostureVec().size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(ani_->getPostureVec()[i]->getPostureType().getValue(), kinds[i]) << i;
    if (i < 7) {
      EXPECT_FALSE(ani_->getPostureVec()[i]->getKeyFrameVec()[0]->getJointDataVec().empty());
    }
  }
  // No shoes: the standing ankle itself.
  EXPECT_EQ(ani_->getKorvelAnkleOffset(), CObjectAnimationManager::kStandingAnkle);
  // Missing data files.
  CObjectAnimationManager other;
  other.init(&objects_, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
             Data("missing.flex"));
  EXPECT_EQ(other.initManikin(man_, Data("refpoints.Naked")), ED_POSTURE_NOT_LOADED);
  other.init(&objects_, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
             Data("hypermobility.flex"));
  EXPECT_EQ(other.initManikin(man_, Data("refpoints.none")), ED_REFPOINTS_NOT_LOADED);
  other.init(&objects_, Data("Keys/none.txt"), Data("Null.posture"), Data("hypermobility.flex"));
  EXPECT_EQ(other.initManikin(man_, Data("refpoints.Naked")), ED_FAILED);
}

TEST_F(AnimationManager, JointsPostureStoreAndZeroPosture) {
  ASSERT_EQ(ani_->setKorvelJointAngles("GSL", CAngle3D(10, 20, 30)), ED_TRUE);
  ASSERT_EQ(ani_->setKorvelJointAnglesRel("GSL", CAngle3D(1, -2, 0.5)), ED_TRUE);
  const CAngle3D a = ani_->getKorvelJointAngles("GSL");
  EXPECT_NEAR(a.x, 11, 1e-9);
  EXPECT_NEAR(a.y, 18, 1e-9);
  EXPECT_NEAR(a.z, 30.5, 1e-9);
  EXPECT_EQ(ani_->setKorvelJointAnglesRel("NOJOINT", CAngle3D(1, 1, 1)), ED_FALSE);
  EXPECT_EQ(ani_->getKorvelAbsJointPosition("NOJOINT"), CVector3D());
  const CVector3D p = ani_->getKorvelPosition();
  EXPECT_NEAR(p.z, 1000, 1e-6);
  EXPECT_EQ(ani_->getFatherOf("GKNL"), "GHUL");

  const std::vector<double> before = StateOf(man_);
  ASSERT_EQ(ani_->storePosture(), ED_OK);
  ani_->setKorvelJointAngles("GSL", CAngle3D(0, 0, 0));
  ASSERT_EQ(ani_->storePosture(), ED_OK);  // keeps the first
  // The zero posture: every angle 0 that the joint's limits allow (the
  // ankles stop at theirs), as the data set gives them.
  ASSERT_EQ(ani_->setNullPosture(), ED_OK);
  const std::vector<double> zero = StateOf(man_);
  int zeros = 0;
  for (size_t i = 0; i + 10 < zero.size(); ++i) zeros += zero[i] == 0.0;
  EXPECT_GT(zeros, static_cast<int>(zero.size()) - 20);
  // What the limits clip is named: the ankles, each angle off 0 at one of
  // its joint's limits.
  std::vector<std::string> clipped = ani_->getNullPostureClipped();
  std::sort(clipped.begin(), clipped.end());
  EXPECT_EQ(clipped, (std::vector<std::string>{"GSPL", "GSPR"}));
  for (const std::string& joint : clipped) {
    long id = -1;
    t3DDof dof{};
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, joint.c_str(), &id), KVSERR_OK);
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, id, &dof), KVSERR_OK);
    const CAngle3D a = ani_->getKorvelJointAngles(joint);
    const double angle[3] = {a.x, a.y, a.z};
    for (int k = 0; k < 3; ++k) {
      if (angle[k] == 0.0) continue;
      EXPECT_TRUE(std::fabs(angle[k] - dof.dofLimits[k][0]) < 1e-9 ||
                  std::fabs(angle[k] - dof.dofLimits[k][1]) < 1e-9)
          << joint << " " << k << ": " << angle[k];
      EXPECT_GT(dof.dofLimits[k][0] * dof.dofLimits[k][1], 0.0) << "0 lies outside the limits";
    }
  }
  ani_->setKorvelJointAngles("GSL", CAngle3D(5, 5, 5));
  ASSERT_EQ(ani_->setNullPosture(), ED_OK);  // the cached angles
  ASSERT_EQ(KVS_LoadDataSet(man_, Data("Null.posture").c_str(), DST_POSTURE), KVSERR_OK);
  const std::vector<double> loaded = StateOf(man_);
  EXPECT_TRUE(std::equal(zero.begin(), zero.end() - 10, loaded.begin()));
  ani_->setKorvelPosition(CVector3D(0, 0, 0));
  ASSERT_EQ(ani_->restorePosture(), ED_OK);
  EXPECT_TRUE(SameBits(StateOf(man_), before));
  EXPECT_EQ(ani_->restorePosture(), ED_OK);
  EXPECT_TRUE(SameBits(StateOf(man_), before));
}

TEST_F(AnimationManager, HeadingsAndFloorLevel) {
  ani_->setKorvelRotation(CAngle3D(0, 0, 0));
  const CVector3D h0 = ani_->getHeading(false);
  EXPECT_NEAR(h0.length(), 1.0, 1e-9);
  EXPECT_NEAR(h0.z, 0.0, 1e-12);
  // The body faces the way its feet point: from the heels to the toes.
  for (const char* side : {"L", "R"}) {
    long heel = -1, toe = -1;
    t3DPoint h{}, t{};
    ASSERT_EQ(
        KVS_MapName2Id(man_, MPM_BODYPOINT, (std::string("FU") + side + "_3_6").c_str(), &heel),
        KVSERR_OK);
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, (std::string("GFB") + side).c_str(), &toe),
              KVSERR_OK);
    ASSERT_EQ(KVS_GetBodyPointCoords(man_, heel, &h), KVSERR_OK);
    ASSERT_EQ(KVS_GetBodyPointCoords(man_, toe, &t), KVSERR_OK);
    CVector3D foot(t.x - h.x, t.y - h.y, 0.0);
    foot.normalize();
    EXPECT_GT(foot * h0, 0.95) << side;
  }
  CMovement turn;
  turn.link = "GHZ";
  turn.rotation = true;
  turn.relative = true;
  turn.angles = CAngle3D(90, 0, 0);
  EXPECT_TRUE(ani_->moveLink("GHZ", turn));
  EXPECT_FALSE(ani_->isHeadingUpToDate());
  const CVector3D h1 = ani_->getHeading(false);
  // A quarter turn to the left about the vertical.
  EXPECT_NEAR(h1.x, -h0.y, 1e-6);
  EXPECT_NEAR(h1.y, h0.x, 1e-6);
  const CVector3D left = ani_->getPelvisHeading("GHUL");
  EXPECT_NEAR(left.x, -h1.y, 1e-6);
  EXPECT_NEAR(left.y, h1.x, 1e-6);
  const CVector3D right = ani_->getPelvisHeading("GHUR");
  EXPECT_NEAR(right.x, h1.y, 1e-6);
  EXPECT_NEAR(right.y, -h1.x, 1e-6);

  // Without a floor: the hip centre's height less the longer leg.
  double l = 0, r = 0;
  ASSERT_EQ(ani_->getKorvelLeftLegLength(l), ED_OK);
  ASSERT_EQ(ani_->getKorvelRightLegLength(r), ED_OK);
  ani_->resetFloorLevelUpToDate();
  EXPECT_NEAR(ani_->getFloorLevel(), ani_->getKorvelPosition().z - std::max(l, r), 1e-9);
  // A floor on a plane at z = 12.
  ASSERT_EQ(KGS_Init(), 0);
  long changed;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  ASSERT_EQ(
      KGS_CreateGeoObjectEntry(GT_PLANE, "Ground", 0, 0, 0, &changed, &local, &global, &unique), 0);
  StrFreeF2(&unique, nullptr, 0);
  ASSERT_EQ(set_Plane(global, 0, 0, 1, 30, 40, 12), 0);
  CBaseFloor floor("F", "Ground");
  ani_->setFloor(&floor);
  EXPECT_NEAR(ani_->getFloorLevel(), 12.0, 1e-9);
  ani_->setFloorLevelByFoot(true);
  EXPECT_EQ(ani_->getFloor(), nullptr);
  EXPECT_NEAR(ani_->getFloorLevel(), Point(man_, "AUTONOM_RP_LEFT_BOF").z, 1e-9);
  EXPECT_EQ(KGS_End(), 0);
}

// Standing on flat feet with straight legs, a manikin without a floor
// object has its floor at its heels.
TEST_F(AnimationManager, WithoutAFloorObjectTheFloorLiesAtTheHeels) {
  ASSERT_EQ(KVS_LoadDataSet(man_, Data("Null.posture").c_str(), DST_POSTURE), 0);
  StandFlat(ani_, man_, true);
  StandFlat(ani_, man_, false);
  const double heels =
      std::min(Point(man_, "AUTONOM_RP_LEFT_HEEL").z, Point(man_, "AUTONOM_RP_RIGHT_HEEL").z);
  ani_->resetFloorLevelUpToDate();
  EXPECT_NEAR(ani_->getFloorLevel(), heels, 0.05);
}

// An activity that hands out its movements once and then removes itself.
class TestActivity : public CActivity {
 public:
  TestActivity(CObjectAnimationManager* ani, std::vector<CMovement> moves)
      : ani_(ani), moves_(std::move(moves)) {}
  bool update(const CVHTime&, std::vector<CMovement*>& out) override {
    ++updates;
    if (done_) {
      ani_->addToDeleteList(this);
      return false;
    }
    for (const CMovement& m : moves_) out.push_back(new CMovement(m));
    done_ = true;
    return !moves_.empty();
  }
  int updates = 0;

 private:
  CObjectAnimationManager* ani_;
  std::vector<CMovement> moves_;
  bool done_ = false;
};

TEST_F(AnimationManager, ActivitiesApplyTheirMovementsInOrder) {
  CMovement first, invalid, second, move;
  first.link = second.link = "GKNR";
  first.rotation = second.rotation = true;
  first.angles = CAngle3D(0, 10, 0);
  second.relative = true;
  second.angles = CAngle3D(0, 5, 0);
  invalid.link = "GHZ";  // a translation without a valid vector: skipped
  invalid.translation = CVector3D(9999, 0, 0);
  move.link = "GHZ";
  move.relative = true;
  move.translation_valid = true;
  move.translation = CVector3D(0, 0, 25);
  const CVector3D p0 = ani_->getKorvelPosition();
  auto* moving = new TestActivity(ani_, {first, invalid, second, move});
  auto* idle = new TestActivity(ani_, {});
  EXPECT_EQ(ani_->addActivity(moving), 1);
  EXPECT_EQ(ani_->addActivity(idle), 2);
  EXPECT_EQ(ani_->getActivity(2), idle);
  g_calls = 0;
  CVHTime now;
  ASSERT_EQ(ani_->update(now, true), ED_TRUE);
  EXPECT_EQ(g_calls, 1);
  EXPECT_NEAR(ani_->getKorvelJointAngles("GKNR").y, 15, 1e-9);
  const CVector3D p1 = ani_->getKorvelPosition();
  EXPECT_NEAR(p1.x, p0.x, 1e-9);
  EXPECT_NEAR(p1.z, p0.z + 25, 1e-9);
  // Nothing moves: no callback; both activities remove themselves.
  ASSERT_EQ(ani_->update(now, true), ED_TRUE);
  EXPECT_EQ(g_calls, 1);
  EXPECT_TRUE(ani_->getActivityVec().empty());
  EXPECT_EQ(ani_->getActivity(1), nullptr);
  // setLinkAngle tells the callback.
  ani_->setLinkAngle("GKNR", CAngle3D(0, 1, 0));
  EXPECT_EQ(g_calls, 2);
}

TEST_F(AnimationManager, LastDefinedPostureFiles) {
  korvel_test::TempDir dir;
  const struct {
    const char* name;
    std::string text;
    ErrorData result;
    std::vector<int> types;
  } cases[] = {
      {"no entry", "MasterPostureFiles PostureStart\n", ED_TRUE, {8}},
      {"entries",
       "MasterPostureFiles PostureStart Posture STANDING Standing.key "
       "Posture ASVT_SITTING Standing.key End\n",
       ED_TRUE,
       {41, 8}},  // the listed sitting posture in place of the empty one
      {"bad keyword kept the earlier",
       "MasterPostureFiles PostureStart "
       "Posture STANDING Standing.key Posture LEANING x.key\n",
       ED_FALSE,
       {41}},
      {"missing key frame",
       "MasterPostureFiles PostureStart Posture STANDING none.key\n",
       ED_FALSE,
       {}},
      {"no opening", "PostureStart\n", ED_FALSE, {}},
  };
  for (const auto& c : cases) {
    CObjectAnimationManager ani;
    ani.init(&objects_, "", "", "");
    EXPECT_EQ(ani.initLastPostures(dir.write("ldp.txt", c.text)), c.result) << c.name;
    std::vector<int> types;
    for (const CPosture* p : ani.getPostureVec()) types.push_back(p->getPostureType().getValue());
    EXPECT_EQ(types, c.types) << c.name;
  }
  CObjectAnimationManager ani;
  EXPECT_EQ(ani.initLastPostures(dir.file("missing.txt")), ED_FALSE);
}

TEST_F(AnimationManager, MeasuresAgainstThePointsAndLeaveThePosture) {
  const std::vector<double> before = StateOf(man_);
  ASSERT_EQ(ani_->storePosture(), ED_OK);
  struct Measure {
    const char* name;
    ErrorData (CObjectAnimationManager::*get)(double&);
    const char* a;
    const char* b;
    bool height;
    bool zero;
  };
  const Measure measures[] = {
      {"left foot", &CObjectAnimationManager::getKorvelLeftFootLength, "AUTONOM_RP_LEFT_BOF",
       "AUTONOM_RP_LEFT_HEEL", false, false},
      {"right arm", &CObjectAnimationManager::getKorvelRightArmLength,
       "AUTONOM_RP_RIGHT_SHOULDER_JOINT", "AUTONOM_RP_RIGHT_HAND_JOINT", false, true},
      {"left leg", &CObjectAnimationManager::getKorvelLeftLegLength, "AUTONOM_RP_LEFT_HIP_JOINT",
       "AUTONOM_RP_LEFT_HEEL", true, true},
      {"right thigh", &CObjectAnimationManager::getKorvelRightThighLength,
       "AUTONOM_RP_RIGHT_HIP_JOINT", "AUTONOM_RP_RIGHT_KNEE_JOINT", false, true},
      {"left lower leg", &CObjectAnimationManager::getKorvelLeftLowerLegLength,
       "AUTONOM_RP_LEFT_KNEE_JOINT", "AUTONOM_RP_LEFT_ANKLE_JOINT", false, true},
      {"right foot height", &CObjectAnimationManager::getKorvelRightFootHeight,
       "AUTONOM_RP_RIGHT_ANKLE_JOINT", "AUTONOM_RP_RIGHT_HEEL", true, true},
  };
  // The points read in the current posture and in the zero posture; the
  // heights down to the heel with that foot turned flat (heel and ball
  // level, found by bisection on the ankle), as it stands on a floor.
  std::vector<double> expected;
  for (bool zero : {false, true}) {
    if (zero) {
      ASSERT_EQ(KVS_LoadDataSet(man_, Data("Null.posture").c_str(), DST_POSTURE), 0);
    }
    for (const Measure& m : measures) {
      if (m.zero != zero) continue;
      const bool to_heel = std::string(m.b).find("HEEL") != std::string::npos;
      if (zero && to_heel)
        StandFlat(ani_, man_, std::string(m.b).find("LEFT") != std::string::npos);
      CVector3D a = Point(man_, m.a), b = Point(man_, m.b);
      if (!zero) a.z = b.z;
      expected.push_back(m.height ? std::fabs(a.z - b.z) : (a - b).length());
      if (zero && to_heel) {
        ASSERT_EQ(KVS_LoadDataSet(man_, Data("Null.posture").c_str(), DST_POSTURE), 0);
      }
    }
  }
  ASSERT_EQ(ani_->restorePosture(), ED_OK);
  ASSERT_TRUE(SameBits(StateOf(man_), before));
  for (size_t i = 0; i < 6; ++i) {
    double v = -1;
    ASSERT_EQ((ani_->*measures[i].get)(v), ED_OK) << measures[i].name;
    const bool to_heel = std::string(measures[i].b).find("HEEL") != std::string::npos;
    EXPECT_NEAR(v, expected[i], measures[i].zero && to_heel ? 0.05 : 1e-9) << measures[i].name;
    EXPECT_GT(v, 10.0) << measures[i].name;
    EXPECT_TRUE(SameBits(StateOf(man_), before)) << measures[i].name;
  }
  double heel = 0, ball = 0, hip = 0;
  EXPECT_EQ(ani_->getKorvelFootInfos(heel, ball, hip), ED_OK);
  EXPECT_GT(ball, 0);
  // Heel behind and ball ahead of the hip make up the foot, as it stands
  // flat on the floor: the distance of its two points in any posture.
  const double foot =
      (Point(man_, "AUTONOM_RP_LEFT_BOF") - Point(man_, "AUTONOM_RP_LEFT_HEEL")).length();
  EXPECT_NEAR(heel + ball, foot, 1e-9);
  CVector3D offset;
  EXPECT_EQ(ani_->getKorvelHPointGHZOffset(offset), ED_OK);
  EXPECT_EQ(offset.y, 0.0);
  EXPECT_TRUE(SameBits(StateOf(man_), before));
  // Without the left heel the measure fails, gives 0 and leaves the posture.
  long heel_id = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "AUTONOM_RP_LEFT_HEEL", &heel_id), KVSERR_OK);
  ASSERT_EQ(KVS_DelRefPoint(man_, heel_id), KVSERR_OK);
  double v = 5;
  EXPECT_EQ(ani_->getKorvelLeftLegLength(v), ED_FAILED);
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(SameBits(StateOf(man_), before));
  CAngle3D h, k, a;
  EXPECT_EQ(ani_->calcKorvelLegValues(true, CVector3D(), CVector3D(100, 0, 0), CAngle3D(),
                                      CVector3D(), h, k, a, true, false, false),
            ED_FALSE);
  EXPECT_TRUE(SameBits(StateOf(man_), before));
}

TEST_F(AnimationManager, OutsideBallTargets) {
  CVector3D l, r;
  CObjectAnimationManager::outsideBallTargets(CVector3D(200, 0, 0), CVector3D(0, 0, 0), 40, 55, l,
                                              r);
  EXPECT_NEAR(l.x, 200, 1e-12);
  EXPECT_NEAR(l.y, 40, 1e-12);
  EXPECT_NEAR(r.y, -55, 1e-12);
  EXPECT_EQ(l.z, 0.0);
}

// A foot target out of reach (300 mm below where the standing foot is)
// fails and says by how much the ball misses: no less than each outside
// ball point's distance from the hip joint beyond what thigh, shank and
// foot can span, and by no more than some millimetres beyond it for a leg
// stretched straight down (the ankle stops at its 50 degrees of
// plantarflexion, short of the foot continuing the leg's line: 11 mm).  A
// reachable target misses by the solution's tolerance.
TEST_F(AnimationManager, PlacementOutOfReachFailsWithItsMiss) {
  const std::vector<double> before = StateOf(man_);
  const CVector3D down(0, 0, -300);
  const CVector3D heel = Point(man_, "AUTONOM_RP_LEFT_HEEL") + down;
  const CVector3D ball = Point(man_, "AUTONOM_RP_LEFT_BOF") + down;
  const CVector3D hip = Point(man_, "AUTONOM_RP_LEFT_HIP_JOINT");
  const CVector3D ankle = Point(man_, "AUTONOM_RP_LEFT_ANKLE_JOINT");
  double thigh = 0, shank = 0;
  ASSERT_EQ(ani_->getKorvelLeftThighLength(thigh), ED_OK);
  ASSERT_EQ(ani_->getKorvelLeftLowerLegLength(shank), ED_OK);
  const CVector3D bof = Point(man_, "AUTONOM_RP_LEFT_BOF");
  const CVector3D outside[2] = {Point(man_, "AUTONOM_RP_LEFT_BOF_LEFT_OUTSIDE"),
                                Point(man_, "AUTONOM_RP_LEFT_BOF_RIGHT_OUTSIDE")};
  CVector3D targets[2];
  CObjectAnimationManager::outsideBallTargets(ball, heel, (outside[0] - bof).length(),
                                              (outside[1] - bof).length(), targets[0], targets[1]);
  double bound = 0;
  for (int i = 0; i < 2; ++i)
    bound = std::max(bound,
                     (targets[i] - hip).length() - (thigh + shank + (outside[i] - ankle).length()));
  ASSERT_GT(bound, 100.0);
  CAngle3D h, k, a;
  double miss = -1;
  EXPECT_EQ(ani_->calcKorvelLegValues(true, ball, heel, ani_->getKorvelRotation(), CVector3D(), h,
                                      k, a, true, false, false, &miss),
            ED_FALSE);
  EXPECT_GE(miss, bound - 0.5);
  EXPECT_LT(miss, bound + 15.0);
  EXPECT_TRUE(SameBits(StateOf(man_), before));
  // Where the foot stands now it is reached.
  EXPECT_EQ(ani_->calcKorvelLegValues(true, ball - down, heel - down, ani_->getKorvelRotation(),
                                      CVector3D(), h, k, a, true, false, false, &miss),
            ED_TRUE);
  EXPECT_LT(miss, 0.2);
}

TEST_F(AnimationManager, PlacementReachesReachableTargets) {
  const std::vector<double> before = StateOf(man_);
  // A reachable heel target: where the heel is with the knee bent a little.
  ASSERT_EQ(ani_->storePosture(), ED_OK);
  ani_->setKorvelJointAngles("GHUL", CAngle3D(0, 0, 10));
  ani_->setKorvelJointAngles("GKNL", CAngle3D(0, 20, 0));
  const CVector3D heel = Point(man_, "AUTONOM_RP_LEFT_HEEL");
  const CVector3D ball = Point(man_, "AUTONOM_RP_LEFT_BOF");
  const CVector3D wrist_target = Point(man_, "AUTONOM_RP_RIGHT_HAND_JOINT") + CVector3D(20, 30, 40);
  ASSERT_EQ(ani_->restorePosture(), ED_OK);
  const CAngle3D rotation = ani_->getKorvelRotation();
  CAngle3D hip, knee, ankle;
  ASSERT_EQ(ani_->calcKorvelLegValues(true, ball, heel, rotation, CVector3D(), hip, knee, ankle,
                                      true, false, false),
            ED_TRUE);
  EXPECT_TRUE(SameBits(StateOf(man_), before));
  ani_->setKorvelJointAngles("GHUL", hip);
  ani_->setKorvelJointAngles("GKNL", knee);
  ani_->setKorvelJointAngles("GSPL", ankle);
  EXPECT_LT((Point(man_, "AUTONOM_RP_LEFT_HEEL") - heel).length(), 1.0);
  ASSERT_EQ(ani_->restorePosture(), ED_OK);

  // The right arm toward a point near the hand joint, its hand keeping the
  // direction of its third axis: the shoulder, elbow and wrist angles alone
  // bring the hand there (the shoulder girdle stays).
  {
    const std::vector<double> start = StateOf(man_);
    char* element = nullptr;
    long type = 0, id = -1;
    ASSERT_EQ(KVS_MapElement2Type(man_, "GM1R", &element, &type), KVSERR_OK);
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_ELEMENT, element, &id), KVSERR_OK);
    kvsFreeString(&element);
    t3DPoint o{};
    t3DVector x{}, y{}, z{};
    ASSERT_EQ(KVS_GetElementCoordSys(man_, id, &o, &x, &y, &z), KVSERR_OK);
    const CVector3D hand = Point(man_, "GM1R") + CVector3D(30, -20, 40);
    CAngle3D shoulder, elbow, wrist;
    ASSERT_EQ(ani_->calcKorvelArmValues(false, hand, CVector3D(), CVector3D(z.x, z.y, z.z),
                                        ani_->getKorvelRotation(), CVector3D(), {}, shoulder, elbow,
                                        wrist),
              ED_OK);
    EXPECT_TRUE(SameBits(StateOf(man_), start));
    ASSERT_EQ(ani_->storePosture(), ED_OK);
    ani_->setKorvelJointAngles("GSR", shoulder);
    ani_->setKorvelJointAngles("GELR", elbow);
    ani_->setKorvelJointAngles("GHAR", wrist);
    EXPECT_LT((Point(man_, "GM1R") - hand).length(), 1.0);
    ASSERT_EQ(ani_->restorePosture(), ED_OK);
  }

  // The reach: the records set on the manikin bring the point there.
  const std::vector<double> now = StateOf(man_);
  std::vector<CKeyFrameJointData*> joints;
  ASSERT_EQ(
      ani_->calcReachForJointData("GSBR", "AUTONOM_RP_RIGHT_HAND_JOINT", wrist_target, &joints),
      ED_TRUE);
  EXPECT_TRUE(SameBits(StateOf(man_), now));
  ASSERT_FALSE(joints.empty());
  for (CKeyFrameJointData* j : joints) {
    EXPECT_EQ(j->priority, PY_HIGH);
    ani_->setKorvelJointAngles(j->name, j->angles);
    delete j;
  }
  EXPECT_LT((Point(man_, "AUTONOM_RP_RIGHT_HAND_JOINT") - wrist_target).length(), 1.0);
  EXPECT_EQ(
      ani_->calcReachForJointData("NOJOINT", "AUTONOM_RP_RIGHT_HAND_JOINT", wrist_target, &joints),
      ED_FALSE);
  EXPECT_EQ(
      ani_->calcReachForJointData("GSBR", "AUTONOM_RP_RIGHT_HAND_JOINT", wrist_target, nullptr),
      ED_FALSE);
}

// Targets all round the shoulder as far as it points the arm: ahead,
// ahead and up, ahead and out, ahead and down, out, up, out and up (45
// degrees between the axes), each at 45 to 95 % of the straight arm's
// shoulder-to-point distance.  Every one of them is reached within 1 mm
// by the angles handed back (the success the function reports with
// them); 5 and 50 % beyond that distance the target fails, and the miss
// is where the angles put the point, no less than the target's distance
// beyond the straight arm.  Both arms for the arm solution (shoulder to
// metacarpal point); the right one for the reach from the shoulder joint
// to the hand joint.
struct ArmTarget {
  CVector3D target;
  double beyond;  // the target's distance beyond the straight arm (< 0: within)
};
std::vector<ArmTarget> TargetsAround(CObjectAnimationManager* ani, bool left, const CVector3D& s,
                                     double straight) {
  CVector3D ahead = ani->getHeading(false);
  ahead.z = 0;
  ahead.normalize();
  CVector3D out = CVector3D(0, 0, 1) | ahead;
  out.normalize();
  if (!left) out = out * -1.0;
  const CVector3D up(0, 0, 1);
  const double r = std::sqrt(0.5);
  const CVector3D directions[] = {ahead, (ahead + up) * r, (ahead + out) * r, (ahead - up) * r, out,
                                  up,    (out + up) * r};
  std::vector<ArmTarget> targets;
  for (const CVector3D& d : directions)
    for (double share : {0.45, 0.7, 0.86, 0.95, 1.05, 1.5})
      targets.push_back({s + d * (share * straight), (share - 1.0) * straight});
  return targets;
}

TEST_F(AnimationManager, ArmTargetsAllRoundTheShoulderWithinReachAreReached) {
  for (bool left : {false, true}) {
    SCOPED_TRACE(left);
    const char* shoulder_joint = left ? "GSL" : "GSR";
    const char* hand = left ? "GM1L" : "GM1R";
    const CVector3D s = ani_->getKorvelAbsJointPosition(shoulder_joint);
    const double straight = (ani_->getKorvelAbsJointPosition(hand) - s).length();
    ASSERT_GT(straight, 500.0);
    CVector3D across = CVector3D(0, 0, 1) | ani_->getHeading(false);
    across.normalize();
    for (const ArmTarget& t : TargetsAround(ani_, left, s, straight)) {
      SCOPED_TRACE(::testing::Message()
                   << (t.target - s).x << " " << (t.target - s).y << " " << (t.target - s).z);
      CAngle3D shoulder, elbow, wrist;
      double miss = -1;
      const ErrorData result =
          ani_->calcKorvelArmValues(left, t.target, CVector3D(), across, ani_->getKorvelRotation(),
                                    CVector3D(), {}, shoulder, elbow, wrist, &miss);
      ASSERT_EQ(ani_->storePosture(), ED_OK);
      ani_->setKorvelJointAngles(shoulder_joint, shoulder);
      ani_->setKorvelJointAngles(left ? "GELL" : "GELR", elbow);
      ani_->setKorvelJointAngles(left ? "GHAL" : "GHAR", wrist);
      const double off = (ani_->getKorvelAbsJointPosition(hand) - t.target).length();
      ASSERT_EQ(ani_->restorePosture(), ED_OK);
      EXPECT_NEAR(miss, off, 1e-6);
      if (t.beyond < 0) {
        EXPECT_EQ(result, ED_OK);
        EXPECT_LT(off, 1.0);
      } else {
        EXPECT_EQ(result, ED_FALSE);
        EXPECT_GE(off, t.beyond - 1.0);
      }
    }
  }
}

TEST_F(AnimationManager, ReachTargetsAllRoundTheShoulderWithinReachAreReached) {
  const CVector3D s = Point(man_, "AUTONOM_RP_RIGHT_SHOULDER_JOINT");
  const double straight = (Point(man_, "AUTONOM_RP_RIGHT_HAND_JOINT") - s).length();
  ASSERT_GT(straight, 450.0);
  for (const ArmTarget& t : TargetsAround(ani_, false, s, straight)) {
    SCOPED_TRACE(::testing::Message()
                 << (t.target - s).x << " " << (t.target - s).y << " " << (t.target - s).z);
    std::vector<CKeyFrameJointData*> joints;
    const ErrorData result =
        ani_->calcReachForJointData("GSR", "AUTONOM_RP_RIGHT_HAND_JOINT", t.target, &joints);
    ASSERT_EQ(ani_->storePosture(), ED_OK);
    for (CKeyFrameJointData* j : joints) {
      ani_->setKorvelJointAngles(j->name, j->angles);
      delete j;
    }
    const double off = (Point(man_, "AUTONOM_RP_RIGHT_HAND_JOINT") - t.target).length();
    ASSERT_EQ(ani_->restorePosture(), ED_OK);
    if (t.beyond < 0) {
      EXPECT_EQ(result, ED_TRUE);
      EXPECT_LT(off, 1.0);
    } else {
      EXPECT_EQ(result, ED_FALSE);
      EXPECT_TRUE(joints.empty());
    }
  }
}

// The arm solution toward hand targets straight ahead of the shoulder,
// 0, 400 and 1000 mm beyond the shoulder-to-hand length: the first is
// reached, the others fail and say by how much the hand misses, which is
// where the angles handed back put it, and no less than the target's
// distance from the shoulder beyond the sum of the arm's segments (upper
// arm, forearm, hand up to the metacarpal point), which no bend exceeds.
TEST_F(AnimationManager, AnArmTargetOutOfReachFailsWithItsMiss) {
  double arm = 0;
  ASSERT_EQ(ani_->getKorvelRightArmLength(arm), ED_OK);
  const CVector3D s = ani_->getKorvelAbsJointPosition("GSR");
  const CVector3D e = ani_->getKorvelAbsJointPosition("GELR");
  const CVector3D w = ani_->getKorvelAbsJointPosition("GHAR");
  const CVector3D m = ani_->getKorvelAbsJointPosition("GM1R");
  const double segments = (e - s).length() + (w - e).length() + (m - w).length();
  CVector3D forward = ani_->getHeading(false);
  forward.z = 0;
  forward.normalize();
  const CVector3D across = CVector3D(0, 0, 1) | forward;
  for (double beyond : {0.0, 400.0, 1000.0}) {
    SCOPED_TRACE(beyond);
    const std::vector<double> before = StateOf(man_);
    const CVector3D target = s + forward * (arm + beyond);
    CAngle3D shoulder, elbow, wrist;
    double miss = -1;
    const ErrorData result =
        ani_->calcKorvelArmValues(false, target, CVector3D(), across, ani_->getKorvelRotation(),
                                  CVector3D(), {}, shoulder, elbow, wrist, &miss);
    EXPECT_TRUE(SameBits(StateOf(man_), before));
    ASSERT_EQ(ani_->storePosture(), ED_OK);
    ani_->setKorvelJointAngles("GSR", shoulder);
    ani_->setKorvelJointAngles("GELR", elbow);
    ani_->setKorvelJointAngles("GHAR", wrist);
    const double off = (ani_->getKorvelAbsJointPosition("GM1R") - target).length();
    ASSERT_EQ(ani_->restorePosture(), ED_OK);
    EXPECT_NEAR(miss, off, 1e-6);
    if (beyond == 0.0) {
      EXPECT_EQ(result, ED_OK);
      EXPECT_LT(off, 0.2);
    } else {
      EXPECT_EQ(result, ED_FALSE);
      EXPECT_GE(off, (target - s).length() - segments - 1e-6);
    }
  }
}

// A reach from the shoulder joint: the shoulder takes part, and success
// means the records bring the hand joint onto its target; a target out of
// the arm's reach fails.  Both arms hang straight as the Man stands: a
// target 141 mm from the hand, 100 ahead and 100 up, is well within reach
// (the drag cannot start from that singular arm); one 3 m from the
// shoulder, or 50 mm beyond the straight arm's shoulder-to-hand distance,
// is not.
TEST_F(AnimationManager, AReachFromTheShoulderReachesItsTarget) {
  CVector3D forward = ani_->getHeading(false);
  forward.z = 0;
  forward.normalize();
  for (bool left : {false, true}) {
    SCOPED_TRACE(left);
    const std::string side = left ? "LEFT" : "RIGHT";
    const std::string hand = "AUTONOM_RP_" + side + "_HAND_JOINT";
    const CVector3D start = Point(man_, hand.c_str());
    const CVector3D shoulder = Point(man_, ("AUTONOM_RP_" + side + "_SHOULDER_JOINT").c_str());
    double arm = 0;
    ASSERT_EQ(left ? ani_->getKorvelLeftArmLength(arm) : ani_->getKorvelRightArmLength(arm), ED_OK);
    struct Case {
      CVector3D target;
      ErrorData result;
    } cases[] = {{start + CVector3D(100, 0, 100), ED_TRUE},
                 {start + forward * 100 + CVector3D(0, 0, 100), ED_TRUE},
                 {shoulder + CVector3D(3000, 0, 0), ED_FALSE},
                 {shoulder + forward * (arm + 50), ED_FALSE}};
    for (const Case& c : cases) {
      const std::vector<double> now = StateOf(man_);
      std::vector<CKeyFrameJointData*> joints;
      const ErrorData result =
          ani_->calcReachForJointData(left ? "GSL" : "GSR", hand, c.target, &joints);
      EXPECT_TRUE(SameBits(StateOf(man_), now));
      ASSERT_EQ(ani_->storePosture(), ED_OK);
      for (CKeyFrameJointData* j : joints) {
        ani_->setKorvelJointAngles(j->name, j->angles);
        delete j;
      }
      const double off = (Point(man_, hand.c_str()) - c.target).length();
      EXPECT_EQ(result, c.result);
      if (c.result == ED_TRUE) {
        EXPECT_LT(off, 0.1 + 1e-9);
        EXPECT_FALSE(joints.empty());
      } else {
        EXPECT_TRUE(joints.empty());
      }
      ASSERT_EQ(ani_->restorePosture(), ED_OK);
    }
  }
}

TEST_F(AnimationManager, AnchorInformation) {
  long from = -1, to = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GHUL", &from), KVSERR_OK);
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GSPL", &to), KVSERR_OK);
  double now[16];
  t3DVector now_t{};
  ASSERT_EQ(KVS_GetChainTransformation(man_, from, to, now, &now_t), KVSERR_OK);
  const std::vector<double> before = StateOf(man_);
  CKeyFrameJointData knee;
  knee.name = "GHUL";
  knee.angles = CAngle3D(10, 0, 30);
  CMatrix4D m_now, m_target;
  CVector3D p_now, p_target;
  ASSERT_TRUE(
      ani_->getKorvelAnchorInfos("GHUL", "GSPL", {&knee}, m_now, p_now, m_target, p_target));
  EXPECT_TRUE(SameBits(StateOf(man_), before));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m_now.m[i / 4][i % 4], now[i]) << i;
  EXPECT_EQ(p_now.x, now_t.x);
  // The same through the kernel in the target posture.
  ani_->setKorvelJointAngles("GHUL", knee.angles);
  double target[16];
  t3DVector target_t{};
  ASSERT_EQ(KVS_GetChainTransformation(man_, from, to, target, &target_t), KVSERR_OK);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m_target.m[i / 4][i % 4], target[i], 1e-12) << i;
  EXPECT_NEAR(p_target.z, target_t.z, 1e-9);
  EXPECT_GT((p_target - p_now).length() + std::fabs(m_target.m[0][0] - m_now.m[0][0]), 1e-3);
  EXPECT_FALSE(ani_->getKorvelAnchorInfos("NOJOINT", "GKNL", {}, m_now, p_now, m_target, p_target));

  // The pelvis axes at a rotation applied to a vector.
  CVector3D out;
  ASSERT_EQ(ani_->getKorvelAnchorPosByPelvis(CAngle3D(0, 0, 0), CVector3D(1, 2, 3), out), ED_TRUE);
  ani_->setKorvelRotation(CAngle3D(0, 0, 0));
  long bec = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_ELEMENT, "BEC", &bec), KVSERR_OK);
  t3DPoint o{};
  t3DVector x{}, y{}, z{};
  ASSERT_EQ(KVS_GetElementCoordSys(man_, bec, &o, &x, &y, &z), KVSERR_OK);
  EXPECT_NEAR(out.x, x.x + 2 * y.x + 3 * z.x, 1e-9);
  EXPECT_NEAR(out.z, x.z + 2 * y.z + 3 * z.z, 1e-9);
}

}  // namespace KORVEL_UNITY_ID
