// The posture computation through the flat interface on a standing Man of
// the shipped data: a reach is found within the target's tolerance and the
// joints' limits, the states that compute nothing, an abort, abort
// functions that try to pull the manikin away under the computation, the
// equilibrium records and the standard chain.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_restriction.h"
#include "ngkernel/flat_interface/kvs_func_failure.h"
#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/posture_models.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/planar_arm.h"

namespace KORVEL_UNITY_ID {

using kvs_test::KvsSession;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IPelvisTranslationRestriction;
using NSKorvel::NSInterface::IPostureModel;
using NSKorvel::NSInterface::ITargetRestriction;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::DegreeOfFreedom;

// The tests vary the animation type and the state; the remaining settings stay fixed, so a
// differing result comes from those two or from the manikin's own setup. The values are positional
// and must follow the order of the fields in tAnimParam.
tAnimParam Param(long type = AT_LINK_CHAIN, long state = AS_START) {
  return tAnimParam{type,        state,   COMFORT_OPT_ON,    RESTR_INACTIVE,
                    FB_DISABLED, LOG_OFF, PS_PREPOSITION_ON, SPF_GRID_SEARCH};
}

// What the abort functions below did, for the test to check.
struct AbortLog {
  long manikin = 0;
  int calls = 0;
  long delete_code = 0;
  long end_code = 0;
  long nested_code = 0;
  long load_code = 0;
  // A running computation reports 1, so a -1 left here shows that the abort function was not
  // reached.
  long running = -1;
  float percent = -1;
  // Starts as true because each poll combines its own check with it; one percentage out of range
  // turns it false for good.
  bool percent_in_range = true;
  bool geometry_refused = false;
};
// Global because the abort functions take no arguments and have no other way to reach the running
// test.
AbortLog g_log;

int StopAtOnce() {
  ++g_log.calls;
  // A value other than 0 asks the computation to stop.
  return 1;
}

// Tries everything that would free what the computation holds, then lets
// it go on.
int PullTheRugAway() {
  // Runs at each poll. The codes kept below are those of the latest poll, while calls and
  // percent_in_range cover the whole computation.
  ++g_log.calls;
  g_log.delete_code = KVS_DeleteManikin(g_log.manikin);
  g_log.end_code = KVS_End();
  const tAnimParam param = Param();
  // A diagnostic of its own, so that the nested call cannot touch the one the outer computation
  // was given.
  long diag = 0;
  g_log.nested_code = KVS_Animate(g_log.manikin, &param, &diag);
  g_log.load_code = KVS_LoadDataSet(g_log.manikin, "/nonexistent", DST_POSTURE);
  // The geometry store refuses by exception, not by return code. It is caught here so that it does
  // not travel up through the computation that called this function.
  try {
    KvsGeoObjects::getInstance().removeAllObjects();
  } catch (const NSKorvel::NSInterface::InterfaceException&) {
    g_log.geometry_refused = true;
  }
  long running = 0;
  float percent = -1;
  KVS_GetAnimateState(&running, &percent);
  g_log.running = running;
  g_log.percent = percent;
  g_log.percent_in_range = g_log.percent_in_range && percent >= 0 && percent <= 100;
  return 0;
}

// Builds the scene the tests share: a standing manikin held at four foot points, with a target for
// the hand. Tests that need another model or more restrictions add them on top.
class KvsAnimateTest : public KvsSession {
 protected:
  void SetUp() override {
    // The log outlives a test, so counts and codes of the previous one have to go first.
    g_log = AbortLog();
    id_ = Create("a");
    ASSERT_GT(id_, 0);
    g_log.manikin = id_;
    ASSERT_EQ(KVS_SetPostureModel(id_, PM_STANDING), KVSERR_OK);
    ASSERT_EQ(KVS_SetPreAdjustmentPoint(id_, "FUR_3_6"), KVSERR_OK);
    Manikin m = Facade();
    // Has to come before the foot points are read: the restrictions below hold the feet at the
    // places they have in this posture.
    IPostureModel::find("steh").setNeutralPosture(m);
    for (const char* foot : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"}) {
      m.createFixedPointRestriction(foot, m.getWorldCoordinates(foot), "", 0);
    }
    // The goal is set relative to a point of the manikin, not to the world's origin. The offset
    // (450, -50, -300) is about 543 long.
    const Point3d goal = m.getWorldCoordinates("GSR") + Vector3d(450, -50, -300);
    kvs_geometry_object point{};
    point.name = const_cast<char*>("Goal");
    point.type = GT_POINT;
    point.data.point = {goal.x(), goal.y(), goal.z()};
    bool healed = false;
    KvsGeoObjects::getInstance().createObject(&point, healed);
    // Refers to the geometry object by its name, which is why the object is created first. With
    // the four foot points this makes five restrictions.
    target_ = m.createTargetRestriction("RG1R_0_6", "Goal", "", 0);
    goal_ = goal;
  }
  // The abort function is not tied to a manikin, so one left installed would be called in the next
  // test's computation.
  void TearDown() override { KVS_SetAnimateCheckAbortFunc(nullptr); }
  Manikin Facade() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }
  tEquilibrationInfo Fetch() {
    tEquilibrationInfo info{};
    // No valid count is negative, so a later 0 or 3 must have been written by the call.
    info.numCouplings = -5;
    // EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(KVS_GetEquilibrationInfo(id_, &info), KVSERR_OK);
    return info;
  }

  long id_ = -1;
  ITargetRestriction target_{nullptr, false};
  Point3d goal_;
};

TEST_F(KvsAnimateTest, AReachIsFoundWithinTheToleranceAndTheLimits) {
  const tAnimParam param = Param();
  long diag = 0;
  ASSERT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_OK);
  EXPECT_EQ(diag, MD_OK);
  IBodyPoint hand = Facade().findBodyPoint("RG1R_0_6");
  // The bound is read from the restriction itself, so the test follows a changed default
  // tolerance.
  EXPECT_LE((hand.getWorldCoordinates() - goal_).length(), target_.getTolerance() + 1e-9);
  NSKorvel::KorvelManikin* kernel = Facade().getObject();
  for (auto it = kernel->begin<DegreeOfFreedom>(); it != kernel->end<DegreeOfFreedom>(); ++it) {
    // The limits are checked for the posture's degrees of freedom; other types are passed over.
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    double lo = 0, hi = 0;
    it->getLimits(lo, hi);
    EXPECT_GE(it->getCurrentValue(), lo) << it->getName();
    EXPECT_LE(it->getCurrentValue(), hi) << it->getName();
  }
  // Outside a computation nothing runs.
  long running = -1;
  float percent = -1;
  EXPECT_EQ(KVS_GetAnimateState(&running, &percent), KVSERR_OK);
  EXPECT_EQ(running, 0);
  EXPECT_EQ(percent, 0);

  // Two fetches of one record hand out copies of their own, both freed.
  tEquilibrationInfo first = Fetch();
  tEquilibrationInfo second = Fetch();
  EXPECT_EQ(first.numCouplings, 0);
  tListObject a{}, b{};
  // DestroyListObjectCont frees by list type, so the record is put into the list object's matching
  // member first.
  a.equilibration = first;
  b.equilibration = second;
  EXPECT_EQ(DestroyListObjectCont(&a, LT_EQUILIBRATION_INFO), 0);
  EXPECT_EQ(DestroyListObjectCont(&b, LT_EQUILIBRATION_INFO), 0);
}

TEST_F(KvsAnimateTest, AFixedPelvisTranslationKeepsThePelvisWhereItIs) {
  Manikin m = Facade();
  const Point3d hip = m.getWorldCoordinates("PHPT");
  const Point3d root = m.findBodyPoint("GHZ").getWorldCoordinates();
  // The first three entries leave the rotations free, the last three fix the translation. The id
  // of the translation restriction comes back in ids[1].
  tPelvisDOFs flags{{JF_FREE, JF_FREE, JF_FREE}, {JF_FIXED, JF_FIXED, JF_FIXED}};
  long ids[2] = {0, 0};
  ASSERT_EQ(KVS_SetPelvisDOFs(id_, &flags, "", ids), KVSERR_OK);
  ASSERT_GT(ids[1], 0);
  // Held already before the computation: the restriction names the place
  // the pelvis has.
  IPelvisTranslationRestriction held = m.getTask().getListOfPelvisTranslationRestriction().front();
  EXPECT_TRUE(held.isFulfilled());
  const tAnimParam param = Param();
  long diag = 0;
  ASSERT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_OK);
  // Compared with places noted before the call. Both points must stay within 1e-6 although the
  // hand still has its target to reach.
  EXPECT_LE((m.getWorldCoordinates("PHPT") - hip).length(), 1e-6);
  EXPECT_LE((m.findBodyPoint("GHZ").getWorldCoordinates() - root).length(), 1e-6);
}

TEST_F(KvsAnimateTest, StatesThatComputeNothingAndBadTypes) {
  // The values are collected in a lambda that is called at once, which lets the vector be const.
  const std::vector<double> before = [&] {
    std::vector<double> v;
    for (auto it = Facade().getObject()->begin<DegreeOfFreedom>();
         it != Facade().getObject()->end<DegreeOfFreedom>(); ++it) {
      v.push_back(it->getCurrentValue());
    }
    return v;
  }();
  // Three states with two types give six calls. The standard chain succeeds here although no link
  // chain is stored, while with AS_START the same lack is an error.
  for (long state : {long{AS_END}, long{AS_ABORT}, long{AS_STEP_BACK}}) {
    for (long type : {long{AT_LINK_CHAIN}, long{AT_STD_CHAIN}}) {
      const tAnimParam param = Param(type, state);
      long diag = 0;
      EXPECT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_OK);
      EXPECT_EQ(diag, MD_UNKNOWN);
    }
  }
  std::vector<double> after;
  for (auto it = Facade().getObject()->begin<DegreeOfFreedom>();
       it != Facade().getObject()->end<DegreeOfFreedom>(); ++it) {
    after.push_back(it->getCurrentValue());
  }
  // Compared without a tolerance: these states must not write to the joints at all.
  EXPECT_EQ(after, before);

  tAnimParam param = Param(AT_SIGHT);
  // A marker that must still be there after a refused call; the diagnostic is written once the
  // type and the state are accepted.
  long diag = 4711;
  EXPECT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_INVALID_ANIMATION_TYPE);
  EXPECT_EQ(diag, 4711);
  param = Param(AT_LINK_CHAIN, 12);
  EXPECT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(diag, 4711);
  EXPECT_EQ(KVS_Animate(id_, nullptr, &diag), KVSERR_NULL_POINTER);
  // The parameters still hold the refused state 12, so this result also shows that the null check
  // comes before the check of the state.
  EXPECT_EQ(KVS_Animate(id_, &param, nullptr), KVSERR_NULL_POINTER);

  // No record for a manikin never computed: only the flag is set.
  tEquilibrationInfo info{};
  info.equilibrationUsed = 7;
  info.numCouplings = 3;
  // The call succeeds even without a record. A caller must look at equilibrationUsed before
  // reading the rest, because numCouplings keeps whatever it held before, here 3.
  EXPECT_EQ(KVS_GetEquilibrationInfo(999, &info), KVSERR_OK);
  EXPECT_EQ(info.equilibrationUsed, 0);
  EXPECT_EQ(info.numCouplings, 3);
}

TEST_F(KvsAnimateTest, AnAbortAtTheFirstPollKeepsTheEarlierRecord) {
  const tAnimParam param = Param();
  long diag = 0;
  target_.setDispersion(0);
  ASSERT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_OK);
  tEquilibrationInfo earlier = Fetch();
  earlier.resultingForce.x = 0;

  // Moves the joint away from the posture just found, so the second computation does not start
  // from a finished result.
  Facade().findJoint("GSR").setCurrentValue(0, 0.3);
  ASSERT_EQ(KVS_SetAnimateCheckAbortFunc(StopAtOnce), KVSERR_OK);
  diag = 0;
  // An abort is not an error to the interface: the return code stays KVSERR_OK and the diagnostic
  // alone tells of it.
  EXPECT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_OK);
  EXPECT_EQ(diag, MD_ABORTED);
  EXPECT_GE(g_log.calls, 1);
  const tEquilibrationInfo kept = Fetch();
  EXPECT_EQ(kept.equilibrationUsed, earlier.equilibrationUsed);
  EXPECT_EQ(kept.numCouplings, 0);
  long running = -1;
  float percent = -1;
  KVS_GetAnimateState(&running, &percent);
  // The running state must be cleared on the way out through an abort as well.
  EXPECT_EQ(running, 0);
}

TEST_F(KvsAnimateTest, AnAbortFunctionCannotPullTheManikinAwayUnderTheComputation) {
  ASSERT_EQ(KVS_SetAnimateCheckAbortFunc(PullTheRugAway), KVSERR_OK);
  const tAnimParam param = Param();
  long diag = 0;
  ASSERT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_OK);
  // Needed for the checks that follow: percent_in_range starts as true and would pass without a
  // single call.
  ASSERT_GE(g_log.calls, 1);
  EXPECT_EQ(g_log.delete_code, KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(g_log.end_code, KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(g_log.nested_code, KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(g_log.load_code, KVSERR_UNSPECIFIED_ERROR);
  EXPECT_TRUE(g_log.geometry_refused);
  EXPECT_EQ(g_log.running, 1);
  EXPECT_TRUE(g_log.percent_in_range);
  // The refused attempts must not be taken for an abort, since the function returned 0.
  EXPECT_NE(diag, MD_ABORTED);
  // Everything is still there, and goes once the computation is over.
  EXPECT_TRUE(KvsGeoObjects::getInstance().findObject("Goal").isValid());
  // Four fixed foot points and one target, as SetUp created them.
  EXPECT_EQ(Facade().getTask().getNumOfRestrictions(), 5);
  // The same call that was refused during the computation succeeds now, so the refusal ended with
  // it.
  EXPECT_EQ(KVS_DeleteManikin(id_), KVSERR_OK);
}

TEST_F(KvsAnimateTest, TheStandardChainMovesTheStoredLinkChain) {
  tAnimParam param = Param(AT_STD_CHAIN);
  long diag = 4711;
  // No link chain has been stored yet, so there is nothing to move; the diagnostic keeps its
  // marker.
  EXPECT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(diag, 4711);

  KvsMan& record = KvsInterf::getInstance().getKvsManikin(id_);
  Manikin m = Facade();
  // Writes the chain straight into the manikin's record: the joint it starts at, the point to move
  // and the name of the target object.
  record.setLinkChain(KvsId::getId(m.findJoint("GSR")), KvsId::getId(m.findBodyPoint("RG1R_0_6")),
                      "Goal");
  const double before = (m.getWorldCoordinates("RG1R_0_6") - goal_).length();
  const std::vector<double> spine = {m.findJoint("GLK").getCurrentValue(0)};
  ASSERT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_OK);
  EXPECT_NE(diag, MD_INTERNAL_ERROR);
  EXPECT_NE(diag, 4711);
  // Asks that the hand comes nearer, not that it arrives within the tolerance.
  EXPECT_LT((m.getWorldCoordinates("RG1R_0_6") - goal_).length(), before);
  // Exact equality, since a joint above the chain's first one must not be written at all.
  EXPECT_EQ(m.findJoint("GLK").getCurrentValue(0), spine[0]);  // above the chain
  // The standard chain keeps no record.
  tEquilibrationInfo info{};
  info.equilibrationUsed = 9;
  KVS_GetEquilibrationInfo(id_, &info);
  EXPECT_EQ(info.equilibrationUsed, 0);
}

TEST_F(KvsAnimateTest, FailedComputationsLeaveNothingRunning) {
  const tAnimParam param = Param();
  long running = -1;
  float percent = -1;
  // A pre-adjustment point the manikin lacks: pre-positioning impossible.
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(id_, "NOPOINT"), KVSERR_OK);
  long diag = 4711;
  // The unknown name was accepted when it was set and is found out here. This failure does write
  // the diagnostic, unlike the posture error further down.
  EXPECT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_PREPOSITION_IMPOSSIBLE);
  EXPECT_EQ(diag, MD_PREPOSITION_IMPOSSIBLE);
  // The caller can say why: the kernel's text of the cause names the point.
  EXPECT_STREQ(kvsLastKernelInfo(),
               "the pre-adjustment point \"NOPOINT\" is not a body point of the manikin");
  KVS_GetAnimateState(&running, &percent);
  // A computation that fails must clear the running state just as a finished one does.
  EXPECT_EQ(running, 0);

  // An unknown pre-adjustment posture: the kernel's own error, the
  // diagnostic untouched, no record.
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(id_, "FUR_3_6"), KVSERR_OK);
  // The valid point was put back first; otherwise the missing point would still be the cause of
  // the failure.
  ASSERT_EQ(KVS_SetPreAdjustmentPosture(id_, "NoSuchPosture"), KVSERR_OK);
  diag = 4711;
  EXPECT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(diag, 4711);
  KVS_GetAnimateState(&running, &percent);
  EXPECT_EQ(running, 0);
  tEquilibrationInfo info{};
  info.equilibrationUsed = 9;
  KVS_GetEquilibrationInfo(id_, &info);
  EXPECT_EQ(info.equilibrationUsed, 0);
  // The prediction is gone and the manikin is no longer marked busy.
  EXPECT_EQ(KVS_DeleteManikin(id_), KVSERR_OK);
}

// The equilibrium restriction of a calculation with the model "kraft",
// stood in for: it reports, for each force coupling of the calculation in
// its order, a force (i, 0, 0) and a moment (0, i, 0).
std::vector<NSCommonCode::NSPosturePrediction::ForceCouplingRestriction*> g_couplings;

// Derives from an existing restriction to get a complete class at little cost. The reported forces
// do not come from it but from the read function of the test below.
struct EquilibriumDouble : NSCommonCode::NSPosturePrediction::TorsoAngleRestriction {
  EquilibriumDouble() : TorsoAngleRestriction(0.0) {}
};

TEST_F(KvsAnimateTest, CouplingsOfTheRecordAreTheTasksInItsOrder) {
  namespace pp = NSCommonCode::NSPosturePrediction;
  pp::PosturePrediction::EquilibrationAccess access;
  // Receives the restrictions of the calculation in their order. The cast picks out the force
  // couplings, so g_couplings keeps that order without the other kinds.
  access.create = [](const pp::PosturePrediction::RestrictionList& list) -> pp::Restriction* {
    // Drops the pointers of an earlier calculation, whose restrictions may no longer exist.
    g_couplings.clear();
    for (pp::Restriction* r : list) {
      if (auto* c = dynamic_cast<pp::ForceCouplingRestriction*>(r)) g_couplings.push_back(c);
    }
    // Handed over to the calculation; the test keeps no pointer to it.
    return new EquilibriumDouble();
  };
  access.read = [](const pp::Restriction&, bool& fulfilled, Vector3d& force, Vector3d& moment,
                   pp::PosturePrediction::CouplingLoads& loads) {
    fulfilled = true;
    force = Vector3d(1, 2, 3);
    moment = Vector3d(4, 5, 6);
    loads.clear();
    for (std::size_t i = 0; i < g_couplings.size(); ++i) {
      // Counts from 1, so that the three couplings get the loads 1, 2 and 3 and a swapped pair or
      // an unset 0 shows up.
      const double n = static_cast<double>(i + 1);
      loads.push_back({g_couplings[i], {Vector3d(n, 0, 0), Vector3d(0, n, 0)}});
    }
  };
  // A smooth stand-in named "kraft": the prediction treats it as the force
  // model and adds the equilibrium restriction.  Both go again at the end,
  // whatever happens.
  struct Installed {
    explicit Installed(const pp::PosturePrediction::EquilibrationAccess& access)
        : model("kraft", std::map<std::string, std::pair<double, double>>{{"GELR-x", {0.5, 1.0}}}) {
      pp::PosturePrediction::setEquilibrationAccess(access);
      // Registers the address of a member, so the model has to live as long as the registration
      // does.
      NSCommonCode::PostureModel::registerPostureModel("kraft", &model);
    }
    // Runs on a failed ASSERT too, which leaves the test early. The body ends before the member
    // model is destroyed, so the registry never points to a dead model.
    ~Installed() {
      pp::PosturePrediction::setEquilibrationAccess(
          pp::PosturePrediction::defaultEquilibrationAccess());
      NSCommonCode::PostureModel::unregisterPostureModel("kraft");
    }
    korvel_test::QuadraticPostureModel model;
  } installed(access);
  ASSERT_EQ(KVS_SetPostureModel(id_, PM_FORCE), KVSERR_OK);

  Manikin m = Facade();
  const NSKorvel::NSInterface::IForceCouplingDefinition load(Vector3d(0, 0, -1), 20);
  const NSKorvel::NSInterface::IForceCouplingDefinition support(
      NSKorvel::NSInterface::IForceCouplingDefinition::VARIABLE_NORMAL_FORCE);
  // Collects the ids in the order of creation, which is the order the record has to report.
  std::vector<long> expected;
  expected.push_back(KvsId::getId(m.createForceCouplingRestriction("RG1R_0_6", "", load, "")));
  // A restriction that is no coupling stands between the first and the second one. If the record
  // counted restrictions instead of couplings, the ids after it would be shifted.
  m.createTorsoAngleRestriction(0.0, "ManikinID() = \"nobody\"");
  expected.push_back(KvsId::getId(m.createForceCouplingRestriction("FUR_3_6", "", support, "")));
  expected.push_back(KvsId::getId(m.createForceCouplingRestriction("FUL_3_6", "", support, "")));

  const tAnimParam param = Param(AT_LINK_CHAIN, AS_START);
  long diag = 0;
  ASSERT_EQ(KVS_Animate(id_, &param, &diag), KVSERR_OK);
  tEquilibrationInfo info = Fetch();
  EXPECT_EQ(info.equilibrationUsed, 1);
  EXPECT_EQ(info.equilibrationFulfilled, 1);
  // The z component of the moment (4, 5, 6) given by the read function, so the total is passed
  // through unchanged.
  EXPECT_EQ(info.resultingMoment.z, 6);
  // Fatal, because the loop below reads three entries from the record's arrays.
  ASSERT_EQ(info.numCouplings, 3);
  for (long i = 0; i < 3; ++i) {
    // Ids and loads are checked under the same index: entry 0 must pair the first coupling's id
    // with force 1, entry 2 the third one's with force 3.
    EXPECT_EQ(info.couplingIds[i], expected[i]) << i;
    EXPECT_EQ(info.couplingForces[i].x, i + 1);
    EXPECT_EQ(info.couplingMoments[i].y, i + 1);
  }
  tListObject object{};
  object.equilibration = info;
  DestroyListObjectCont(&object, LT_EQUILIBRATION_INFO);
  // Takes the manikin off the force model before the destructor of installed removes that model
  // from the registry.
  KVS_SetPostureModel(id_, PM_STANDING);
}

}  // namespace KORVEL_UNITY_ID
