// Sitting the standard Man down on a seat: the approach point from its own
// leg measures, the walk and the cases that end or fail at once, the
// H-point on the seat, and the sit-on lines and records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "misc/autonom/ActionSitOn.h"
#include "misc/autonom/AcvSitUp.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/tests/autonom_action_fixture.h"
#include "misc/tests/autonom_test_support.h"
#include "testsupport/autonom_fixtures.h"

namespace sit_on_action_test {

using autonom_action_fixture::Ms;

template <class A>
struct Open : A {
  using A::A;
  using A::act;
};

class SitOn : public autonom_action_fixture::OnMan {
 protected:
  void SetUp() override {
    OnMan::SetUp();
    if (HasFatalFailure()) return;
    level_ = ani_->getFloorLevel();
    unsigned long global = Make(GT_PLANE, "floor_pl");
    ASSERT_EQ(set_Plane(global, 0, 0, 1, 0, 0, level_), 0);
    env_.registerEnvObject(new CBaseFloor("Floor", "floor_pl"));
  }
  static unsigned long Make(int type, const char* name) {
    long changed;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_CreateGeoObjectEntry(type, name, 0, 0, 0, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
  // The distance of the approach point from the seat, from the measures.
  double Reach(double seat_z) {
    double t = 0, l = 0, f = 0;
    CVector3D o;
    EXPECT_EQ(ani_->getKorvelLeftThighLength(t), ED_OK);
    EXPECT_EQ(ani_->getKorvelLeftLowerLegLength(l), ED_OK);
    EXPECT_EQ(ani_->getKorvelLeftFootHeight(f), ED_OK);
    EXPECT_EQ(ani_->getKorvelHPointGHZOffset(o), ED_OK);
    const double d = std::fabs(seat_z - (f + l) - level_) + o.z;
    return std::sqrt(t * t - d * d) + o.x;
  }
  // A seat facing along the manikin's heading whose approach point lies
  // `ahead` in front of the manikin.
  CBaseSeat* Seat(const char* name, double ahead, double height = 450) {
    const CVector3D h = Heading();
    const double z = level_ + height;
    CVector3D s = ani_->getPosition() + h * (ahead - Reach(z));
    Point((std::string(name) + "_pt").c_str(), s.x, s.y, z);
    auto* seat = new CBaseSeat(name, std::string(name) + "_pt");
    seat->setNormalizedSitOnOrientation(h);
    seat->setBaseFloor("Floor");
    env_.registerEnvObject(seat);
    return seat;
  }
  double level_ = 0;
};

// 7 in front of the approach point: no lift, a walk, no turn, the one
// right foot step, SITTING with the H-point on the seat.
TEST_F(SitOn, WalksSevenSitsDownAndPlacesTheHPoint) {
  CBaseSeat* seat = Seat("Chair", 7);
  auto* sit = new CActionSitOn(&bm_);
  sit->setTargetName("Chair");
  sit->setSitOnSRPValue(true);
  Run(sit);
  EXPECT_TRUE(bm_.getActionQueue().empty());
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_SITTING);
  // Before sitting down: the walk (which places the manikin at its end),
  // no lift before it, no turn.
  size_t down = 0;
  while (down < edges_.size() && edges_[down] != ASE_SIT_DOWN) ++down;
  ASSERT_LT(down, edges_.size());
  EXPECT_GT(down, 0u);
  EXPECT_NE(types_[0], ACTIVITY_TRANSLATE);
  for (size_t i = 0; i < down; ++i) {
    EXPECT_NE(edges_[i], 28) << i;
    EXPECT_NE(edges_[i], 29) << i;
  }
  CVector3D hp;
  ASSERT_EQ(ani_->getKorvelHPointPos(hp), ED_OK);
  EXPECT_LT((hp - CVector3D(seat->getTranslation())).length(), 5.0 + 1e-9);
}

// The approach point against the closed form; within 10 nothing is
// lifted; the one foot step is the right one at the approach point.
TEST_F(SitOn, ApproachPointAndFootStep) {
  CBaseSeat* seat = Seat("Chair", 7);
  Open<CActionSitOn> sit(&bm_);
  sit.setTargetName("Chair");
  ASSERT_EQ(sit.getObjectData(sit.getTopoObject()), ED_TRUE);
  ASSERT_EQ(sit.checkPosition(), ED_TRUE);
  const CVector3D s = seat->getTranslation();
  const CVector3D o = seat->getNormalizedSitOnOrientation();
  const double f = Reach(s.z);
  EXPECT_NEAR(sit.getApproachPoint().x, s.x + o.x * f, 1e-6);
  EXPECT_NEAR(sit.getApproachPoint().y, s.y + o.y * f, 1e-6);
  EXPECT_EQ(sit.getApproachPoint().z, 0.0);
  ASSERT_EQ(sit.updateFootSteps(), ED_TRUE);
  ASSERT_EQ(sit.updateFootSteps(), ED_TRUE);  // replaced, not added
  ASSERT_EQ(sit.getFootSteps().size(), 1u);
  const CFootStep& step = sit.getFootSteps()[0];
  double a = 0, b = 0, c = 0;
  ASSERT_EQ(ani_->getKorvelFootInfos(a, b, c), ED_OK);
  const CVector3D side(-o.y, o.x, 0);  // (0,0,1) x o
  const CVector3D q = CVector3D(s.x + o.x * f, s.y + o.y * f, level_) - side * c;
  EXPECT_FALSE(step.left);
  EXPECT_NEAR((CVector3D(step.ball) - (q + o * b)).length(), 0.0, 1e-6);
  EXPECT_NEAR((CVector3D(step.heel) - (q - o * a)).length(), 0.0, 1e-6);
}

// Ends or fails at once: a seat by an id that names nothing, a seat too
// high for the legs, seat data from outside that name no object, another
// kind of object.
TEST_F(SitOn, EndsOrFailsAtOnce) {
  Seat("High", 0, 3000);
  Step("Stone", ani_->getPosition(), Heading());
  struct Case {
    const char* name;
    bool extern_init;
    ErrorData result;
    bool terminated;
  } cases[] = {
      {"UNDEFINED_NAME", false, ED_TRUE, true},
      {"High", false, ED_FALSE, false},
      {"Nowhere", true, ED_FALSE, false},
      {"Stone", false, ED_TRUE, true},
  };
  const CVector3D p = ani_->getPosition();
  for (const Case& c : cases) {
    Open<CActionSitOn> sit(&bm_);
    sit.setTargetName(c.name);
    sit.setTargetID(7);
    if (c.extern_init) {
      sit.setExternInit(true);
      sit.setObjectPosition(p + Heading() * 400);
      sit.setObjectSitOnOrientation(Heading());
    }
    sit.init(Ms(0), &time_, nullptr);
    EXPECT_EQ(sit.act(Ms(1)), c.result) << c.name;
    EXPECT_EQ(sit.getState() == AA_TERMINATED, c.terminated) << c.name;
    EXPECT_TRUE(ani_->getActivityVec().empty()) << c.name;
    EXPECT_TRUE(bm_.getActionQueue().empty()) << c.name;
    EXPECT_NEAR((ani_->getPosition() - p).length(), 0.0, 1e-9) << c.name;
  }
}

struct OpenSitUp : CAcvSitUp {
  using CAcvSitUp::CAcvSitUp;
  using CActivity::changeState;
};

// Standing up for a sit-on action puts the manikin on the seat's floor.
TEST_F(SitOn, StandingUpTakesTheSeatsFloor) {
  const unsigned long global = Make(GT_PLANE, "upper_pl");
  ASSERT_EQ(set_Plane(global, 0, 0, 1, 0, 0, level_ + 300), 0);
  env_.registerEnvObject(new CBaseFloor("Upper", "upper_pl"));
  Seat("Chair", 0)->setBaseFloor("Upper");
  CActionSitOn sit(&bm_);
  sit.setTargetName("Chair");
  OpenSitUp up(&sit);
  ASSERT_EQ(up.init(ani_, &time_), ED_TRUE);
  ASSERT_EQ(up.changeState(AA_TERMINATED), ED_TRUE);
  EXPECT_NEAR(ani_->getFloorLevel(), level_ + 300, 1e-9);
}

TEST_F(SitOn, LinesAndRecords) {
  const struct {
    const char* text;
    ErrorData result;
    bool use_hpoint;
    const char* name;
    int id;
  } cases[] = {
      {"UseHPoint TRUE TargetName Chair\n", ED_TRUE, true, "Chair", 0},
      {"TargetID 7\n", ED_TRUE, false, "UNDEFINED_NAME", 7},
      {"UseHPoint false TargetName Bench\n", ED_TRUE, false, "Bench", 0},
      {"UseHPoint yes TargetName Chair\n", ED_FALSE, false, nullptr, 0},
      {"TargetID x\n", ED_FALSE, false, nullptr, 0},
      {"SeatName Chair\n", ED_FALSE, false, nullptr, 0},
  };
  for (const auto& c : cases) {
    CActionSitOn s(&bm_);
    autonom_test::File f = autonom_test::Text(std::string("Delay 0 0 0 0 SpeedFactor 1 ") + c.text);
    EXPECT_EQ(s.readVHB(f.get()), c.result) << c.text;
    if (c.result != ED_TRUE) continue;
    EXPECT_EQ(s.getSitOnSRPValue(), c.use_hpoint) << c.text;
    EXPECT_EQ(s.getTargetName(), c.name) << c.text;
    EXPECT_EQ(s.getTargetID(), c.id) << c.text;
  }
  // The lines read back; the name is kept to 511 characters.
  CActionSitOn written(&bm_);
  written.setTargetName(std::string(600, 'n').c_str());
  EXPECT_EQ(written.getTargetName().size(), 511u);
  written.setTargetName("Chair");
  written.setSitOnSRPValue(true);
  autonom_test::File out = autonom_test::Text("");
  written.writeData(out.get());
  std::rewind(out.get());
  CActionType type;
  ASSERT_EQ(type.readP(out.get()), ED_TRUE);
  EXPECT_EQ(type.getValue(), ACTION_SIT_ON);
  CActionSitOn back(&bm_);
  ASSERT_EQ(back.readVHB(out.get()), ED_TRUE);
  EXPECT_TRUE(back.getSitOnSRPValue());
  EXPECT_EQ(back.getTargetName(), "Chair");

  tAutonomBehaviour r{};
  r.action_type = ACTION_SIT_ON;
  r.data.sit_on.seat_name = const_cast<char*>("Bench");
  r.data.sit_on.use_h_point = 1;
  CActionSitOn rec(&bm_);
  ASSERT_EQ(rec.setVHB(&r), ED_TRUE);
  tAutonomBehaviour o{};
  ASSERT_EQ(rec.getCIData(&o), ED_TRUE);
  EXPECT_STREQ(o.data.sit_on.seat_name, "Bench");
  EXPECT_EQ(o.data.sit_on.use_h_point, 1);
  EXPECT_EQ(o.action_type, ACTION_SIT_ON);
  KVAutonomFreeBehaviour(&o);
  std::unique_ptr<CAction> made(MakeAction(ACTION_SIT_ON, &bm_));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getType().getValue(), ACTION_SIT_ON);
}

}  // namespace sit_on_action_test
