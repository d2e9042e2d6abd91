// Target lines and target vectors of a manikin's task on the standard Man,
// Woman and Child: each line measured against the body points and target
// geometry computed here, the group order and selection, the single-line
// and vector functions, the link chain's line, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/posture_models.h"
#include "ngkernel/interface/task.h"

namespace KORVEL_UNITY_ID {

using kvs_test::KvsSession;
using namespace NSKorvel::NSInterface;

// Builds a small task on a manikin and compares the lines and vectors that the KVS calls return
// with values read straight from the restrictions, body points and plane data. SetUp creates the
// geometry objects first and then the restrictions that name them, and the tests take the expected
// list order from the groups of restrictions. Results come back in lists that the caller owns and
// releases through FreeLines or DestroyListObjectCont. A list that already holds something is
// refused, so a calculation has to start from an empty one.
constexpr long kForceCouplingType = 20858;
constexpr long kForceCouplingLine = 20767;
const char* const kFeet[] = {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"};

Point3d P(const t3DPoint& p) { return Point3d(p.x, p.y, p.z); }
Vector3d V(const t3DVector& v) { return Vector3d(v.x, v.y, v.z); }

// The caller fills the member of data that belongs to type, a point for GT_POINT or a plane for
// GT_PLANE. Name and type are set on a local copy because data is const and createObject gets a
// pointer to a non-const object.
void MakeObject(const char* name, long type, const kvs_geometry_object& data) {
  kvs_geometry_object object = data;
  object.name = const_cast<char*>(name);
  object.type = type;
  bool healed = false;
  KvsGeoObjects::getInstance().createObject(&object, healed);
}

// DestroyListObjectCont works on the list inside a tListObject, so the list is copied in and
// copied back out; without the last step the caller would keep its old count and a pointer to
// freed memory.
void FreeLines(tTargetLineList& list) {
  tListObject object{};
  object.targetLines = list;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_TARGET_LINES), 0);
  list = object.targetLines;
}

// A task of every kind a target line shows on a manikin of `gender`: the
// feet fixed where they stand, the right hand aimed at a point, the left
// hand above a floor plane and below a ceiling (both with a fixed
// direction), a coupling without geometry, an inactive target and three
// direction restrictions of the pelvis.
class KvsTargetLines : public KvsSession, public ::testing::WithParamInterface<long> {
 protected:
  void SetUp() override {
    const bool child = GetParam() == GENDER_CHILD;
    id_ = Create("a", GetParam(), child ? 0 : TH_MEDIUM_BODY_HEIGHT, child ? AGE_CHILD : AGE_ALL);
    ASSERT_GT(id_, 0);
    Manikin m = Facade();
    for (const char* foot : kFeet) {
      fixed_.push_back(m.createFixedPointRestriction(foot, m.getWorldCoordinates(foot), "", 0));
    }
    goal_ = m.getWorldCoordinates("GSR") + Vector3d(300, -50, -250);
    kvs_geometry_object point{};
    point.data.point = {goal_.x(), goal_.y(), goal_.z()};
    MakeObject("Goal", GT_POINT, point);
    target_ = m.createTargetRestriction("RG1R_0_6", "Goal", "", 0);

    const Point3d left = m.getWorldCoordinates("RG1L_0_6");
    kvs_geometry_object floor{};
    // Plane data is the normal followed by the distance d along it. With the hand at z = 1000, d
    // is 880 here and 1080 for the ceiling, which gives signed distances of 120 and -80.
    floor.data.plane = {0, 0, 1, left.z() - 120};  // 120 mm below the hand
    MakeObject("Floor", GT_PLANE, floor);
    kvs_geometry_object ceiling{};
    ceiling.data.plane = {0, 0, 1, left.z() + 80};  // the hand lies below it
    MakeObject("Ceiling", GT_PLANE, ceiling);
    above_ = m.createLimitSurfaceRestriction("RG1L_0_6", "Floor", Vector3d(0, 0, 1), 0, "");
    below_ = m.createLimitSurfaceRestriction("RG1L_0_6", "Ceiling", Vector3d(0, 0, 1), 0, "");

    const IForceCouplingDefinition load(Vector3d(0, 0, -1), 20);
    coupling_ = m.createForceCouplingRestriction("RG1R_0_6", "", load, "");
    // It names an existing body point and object, so its absence from the line list comes from
    // setActive(false) alone.
    inactive_ = m.createTargetRestriction("RG1L_0_6", "Goal", "", 0);
    inactive_.setActive(false);
    // The order tangent, normal, binormal is the order in which the vector test expects the body
    // part's x, y and z axes.
    for (auto axis : {IDirectionRestriction::TANGENT, IDirectionRestriction::NORMAL,
                      IDirectionRestriction::BINORMAL}) {
      directions_.push_back(m.createDirectionRestriction("BEC", axis, Vector3d(1, 2, 2),
                                                         IDirectionRestriction::PARALLEL, "", 0));
    }
  }
  Manikin Facade() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }
  Point3d World(const char* name) { return Facade().getWorldCoordinates(name); }

  long id_ = -1;
  Point3d goal_;
  std::vector<IFixedPointRestriction> fixed_;
  // Placeholder until SetUp assigns the created restriction; the same holds for the four members
  // below that start this way.
  ITargetRestriction target_{nullptr, false};
  ITargetRestriction inactive_{nullptr, false};
  ILimitSurfaceRestriction above_{nullptr, false};
  ILimitSurfaceRestriction below_{nullptr, false};
  IForceCouplingRestriction coupling_{nullptr, false};
  std::vector<IDirectionRestriction> directions_;
};

TEST_P(KvsTargetLines, AllLinesInGroupOrderMeasuredAgainstTheGeometry) {
  tTargetLineList list{};
  ASSERT_EQ(KVS_CalcTargetLines(id_, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &list), KVSERR_OK);
  // Target points, fixations, limit surfaces on points, then the coupling;
  // the inactive target is left out.
  ASSERT_EQ(list.count, 8);
  const auto* lines = static_cast<const tTargetLine*>(list.lines);
  // 1 target, 4 fixations, 2 limit surfaces and 1 coupling make the 8 lines; the three direction
  // restrictions yield vectors instead and do not appear here. ids and types run parallel to the
  // list.
  const std::vector<long> ids = {KvsId::getId(target_),   KvsId::getId(fixed_[0]),
                                 KvsId::getId(fixed_[1]), KvsId::getId(fixed_[2]),
                                 KvsId::getId(fixed_[3]), KvsId::getId(above_),
                                 KvsId::getId(below_),    KvsId::getId(coupling_)};
  const std::vector<long> types = {TLT_TARGET_POINT,     TLT_FIXATION,      TLT_FIXATION,
                                   TLT_FIXATION,         TLT_FIXATION,      TLT_LIMIT_SURF_POINT,
                                   TLT_LIMIT_SURF_POINT, kForceCouplingLine};
  for (int i = 0; i < list.count; ++i) {
    EXPECT_EQ(lines[i].restrictionId, ids[i]) << i;
    EXPECT_EQ(lines[i].lineType, types[i]) << i;
  }

  const tTargetLine& target = lines[0];
  EXPECT_EQ(target.status, TLS_OK);
  EXPECT_LT((P(target.bodyPoint) - World("RG1R_0_6")).length(), 1e-9);
  EXPECT_LT((P(target.targetPoint) - goal_).length(), 1e-9);
  EXPECT_NEAR(target.distance, (World("RG1R_0_6") - goal_).length(), 1e-9);
  EXPECT_EQ(target.fulfilled, target_.isFulfilled() ? 1 : 0);
  EXPECT_EQ(target.fulfilled, 0);  // the goal is out of reach in this posture

  for (int i = 1; i <= 4; ++i) {
    const tTargetLine& line = lines[i];
    EXPECT_LT((P(line.bodyPoint) - World(kFeet[i - 1])).length(), 1e-9);
    EXPECT_LT((P(line.targetPoint) - fixed_[i - 1].getFixedPoint()).length(), 1e-9);
    EXPECT_NEAR(line.distance, 0, 1e-9);
    EXPECT_EQ(line.fulfilled, fixed_[i - 1].isFulfilled() ? 1 : 0);
  }

  // The signed distance is the plane equation n·p - d of the hand.
  const Point3d left = World("RG1L_0_6");
  EXPECT_LT((P(lines[5].bodyPoint) - left).length(), 1e-9);
  EXPECT_NEAR(lines[5].distance, 120, 1e-9);
  EXPECT_NEAR(lines[6].distance, -80, 1e-9);
  // The nearest point on the floor lies straight below the hand, 120 lower, since the plane is
  // horizontal.
  EXPECT_NEAR(P(lines[5].targetPoint).z(), left.z() - 120, 1e-9);
  EXPECT_EQ(lines[5].fulfilled, above_.isFulfilled() ? 1 : 0);
  EXPECT_EQ(lines[6].fulfilled, below_.isFulfilled() ? 1 : 0);
  // The hand lies on opposite sides of two planes that share one direction, so one restriction is
  // fulfilled and the other is not; a constant flag would fail here.
  EXPECT_NE(lines[5].fulfilled, lines[6].fulfilled);

  // A coupling without geometry object has no points.
  const tTargetLine& coupling = lines[7];
  // The line is still delivered, with a status that marks its points as undefined and with zeros
  // in distance, points and flag, so a reader has to look at status before using the numbers.
  EXPECT_EQ(coupling.status, TLS_UNDEF_DIST_POINTS);
  EXPECT_EQ(coupling.distance, 0);
  EXPECT_EQ(coupling.fulfilled, 0);
  EXPECT_EQ(P(coupling.bodyPoint), Point3d(0, 0, 0));
  EXPECT_EQ(P(coupling.targetPoint), Point3d(0, 0, 0));

  // Each single line equals its list entry, with either start-point flag.
  const std::vector<long> restriction_types = {
      RT_TARGET_POINT,   RT_POINT_FIXATION,   RT_POINT_FIXATION,   RT_POINT_FIXATION,
      RT_POINT_FIXATION, RT_LIMIT_SURF_POINT, RT_LIMIT_SURF_POINT, kForceCouplingType};
  for (int i = 0; i < list.count; ++i) {
    // Point and plane targets have to give the same result whichever flag is passed, hence the
    // exact comparison of distance.
    for (long flag : {SPF_GRID_SEARCH, SPF_LAST_STARTPOINT}) {
      tTargetLine one{};
      ASSERT_EQ(KVS_CalcTargetLine(id_, ids[i], restriction_types[i], flag, &one), KVSERR_OK) << i;
      EXPECT_EQ(one.restrictionId, lines[i].restrictionId);
      EXPECT_EQ(one.lineType, lines[i].lineType);
      EXPECT_EQ(one.status, lines[i].status);
      EXPECT_EQ(P(one.bodyPoint), P(lines[i].bodyPoint));
      EXPECT_EQ(P(one.targetPoint), P(lines[i].targetPoint));
      EXPECT_EQ(one.distance, lines[i].distance);
      EXPECT_EQ(one.fulfilled, lines[i].fulfilled);
    }
  }
  FreeLines(list);
  EXPECT_EQ(list.count, 0);
}

TEST_P(KvsTargetLines, ALineTypeSelectsItsGroupOnly) {
  struct Case {
    long line_type;
    std::vector<long> ids;
  };
  // The last two groups have no restriction in the task; a valid type without lines is a success
  // with count 0 and a null pointer, not an error.
  const std::vector<Case> cases = {
      {TLT_FIXATION,
       {KvsId::getId(fixed_[0]), KvsId::getId(fixed_[1]), KvsId::getId(fixed_[2]),
        KvsId::getId(fixed_[3])}},
      {TLT_TARGET_POINT, {KvsId::getId(target_)}},
      {TLT_LIMIT_SURF_POINT, {KvsId::getId(above_), KvsId::getId(below_)}},
      {kForceCouplingLine, {KvsId::getId(coupling_)}},
      {TLT_TARGET_SKIN_SURF, {}},
      {TLT_LIMIT_SURF_LIN_BODYPART, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line_type);
    tTargetLineList list{};
    ASSERT_EQ(KVS_CalcTargetLines(id_, AT_LINK_CHAIN, c.line_type, SPF_LAST_STARTPOINT, &list),
              KVSERR_OK);
    ASSERT_EQ(list.count, static_cast<int>(c.ids.size()));
    if (c.ids.empty()) {
      EXPECT_EQ(list.lines, nullptr);
    }
    for (int i = 0; i < list.count; ++i) {
      EXPECT_EQ(static_cast<const tTargetLine*>(list.lines)[i].restrictionId, c.ids[i]);
    }
    FreeLines(list);
  }
}

TEST_P(KvsTargetLines, TargetVectorsPairTheBodyPartsAxesWithTheDirection) {
  BodyPart pelvis = Facade().findBodyPart("BEC");
  ICoordSys system = pelvis.getCoordSys();
  const std::vector<Vector3d> axes = {system.getXAxis(), system.getYAxis(), system.getZAxis()};
  // (1, 2, 2) has length 3, so the unit vector expected back is (1/3, 2/3, 2/3), although the
  // restriction was created with the unnormalised one.
  const Vector3d direction = Vector3d(1, 2, 2) * (1.0 / 3.0);

  tTargetVectorList list{};
  ASSERT_EQ(KVS_CalcObjOrientRestriVectors(id_, &list), KVSERR_OK);
  ASSERT_EQ(list.count, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const tTargetVector& v = static_cast<const tTargetVector*>(list.vectors)[i];
    EXPECT_EQ(v.restrictionId, KvsId::getId(directions_[i]));
    EXPECT_EQ(v.tolerance, directions_[i].getTolerance());
    EXPECT_LT((P(v.origin) - system.getOrigin()).length(), 1e-9);
    EXPECT_LT((V(v.direction) - direction).length(), 1e-9);
    EXPECT_LT((V(v.axis) - axes[i]).length(), 1e-9);
    EXPECT_EQ(v.fulfilled, directions_[i].isFulfilled() ? 1 : 0);

    tTargetVector one{};
    ASSERT_EQ(KVS_CalcObjOrientRestriVector(id_, v.restrictionId, &one), KVSERR_OK);
    EXPECT_EQ(V(one.axis), V(v.axis));
    EXPECT_EQ(P(one.origin), P(v.origin));
    EXPECT_EQ(one.fulfilled, v.fulfilled);
  }
  tListObject object{};
  object.targetVectors = list;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_TARGET_VECTORS), 0);

  // A list that still holds a result is refused and left as it is.
  tTargetVectorList held{};
  // The count alone marks the list as held; its pointer is null here, so there is nothing to
  // release afterwards.
  held.count = 1;
  EXPECT_EQ(KVS_CalcObjOrientRestriVectors(id_, &held), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(held.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Genders, KvsTargetLines,
                         ::testing::Values(GENDER_MAN, GENDER_WOMAN, GENDER_CHILD));

// The Man's task of the previous fixture, for the refusals and the link
// chain.
class KvsTargetLineErrors : public KvsTargetLines {};

TEST_P(KvsTargetLineErrors, RefusalsAndTheirCodes) {
  const long target = KvsId::getId(target_);
  const long fixed = KvsId::getId(fixed_[0]);
  tTargetLine line{};
  // A marker value that a calculation would overwrite; the struct is shared by the whole loop, so
  // a write in an early case shows up in the later ones too.
  line.distance = 42;
  struct Case {
    const char* what;
    long restriction;
    long type;
    long flag;
    long code;
  };
  // An unknown id and an id of a different kind give the same code as an unsuitable type, so a
  // caller cannot tell the three apart; an inactive restriction has a code of its own.
  const std::vector<Case> cases = {
      {"balance type", target, RT_BALANCE, SPF_GRID_SEARCH, KVSERR_INVALID_RESTRICTION_TYPE},
      {"another kind", fixed, RT_TARGET_POINT, SPF_GRID_SEARCH, KVSERR_INVALID_RESTRICTION_TYPE},
      {"unknown id", 12345, RT_TARGET_POINT, SPF_GRID_SEARCH, KVSERR_INVALID_RESTRICTION_TYPE},
      {"inactive", KvsId::getId(inactive_), RT_TARGET_POINT, SPF_GRID_SEARCH,
       KVSERR_INVALID_RESTRICTION_STATE},
      {"start point flag", target, RT_TARGET_POINT, 21443, KVSERR_INVALID_STARTPOINT_FLAG},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KVS_CalcTargetLine(id_, c.restriction, c.type, c.flag, &line), c.code) << c.what;
    EXPECT_EQ(line.distance, 42) << c.what;  // untouched
  }
  EXPECT_EQ(KVS_CalcTargetLine(id_, target, RT_TARGET_POINT, SPF_GRID_SEARCH, nullptr),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcTargetLine(id_ + 100, target, RT_TARGET_POINT, SPF_GRID_SEARCH, &line),
            KVSERR_NO_ACTIVE_MANIKIN);

  struct ListCase {
    long animation;
    long line_type;
    long flag;
    long code;
  };
  // Each case starts with an empty list and must leave it empty, which is why nothing is released
  // here.
  for (const ListCase& c : std::vector<ListCase>{
           {20260, TLT_ALL, SPF_GRID_SEARCH, KVSERR_INVALID_ANIMATION_TYPE},
           {20264, TLT_ALL, SPF_GRID_SEARCH, KVSERR_INVALID_ANIMATION_TYPE},
           {AT_LINK_CHAIN, 20760, SPF_GRID_SEARCH, KVSERR_INVALID_TARGETLINE_TYPE},
           {AT_LINK_CHAIN, 20770, SPF_GRID_SEARCH, KVSERR_INVALID_TARGETLINE_TYPE},
           {AT_LINK_CHAIN, TLT_ALL, 0, KVSERR_INVALID_STARTPOINT_FLAG},
       }) {
    tTargetLineList list{};
    EXPECT_EQ(KVS_CalcTargetLines(id_, c.animation, c.line_type, c.flag, &list), c.code);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.lines, nullptr);
  }
  tTargetLine kept{};
  // Points at a local variable, so this list must never reach FreeLines. The refusal also has to
  // keep the pointer, as overwriting it would lose the holder's lines.
  tTargetLineList held{1, &kept};
  EXPECT_EQ(KVS_CalcTargetLines(id_, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &held),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(held.count, 1);
  EXPECT_EQ(held.lines, &kept);
  EXPECT_EQ(KVS_CalcTargetLines(id_, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, nullptr),
            KVSERR_NULL_POINTER);

  tTargetVector vector{};
  EXPECT_EQ(KVS_CalcObjOrientRestriVector(id_, target, &vector), KVSERR_INVALID_RESTRICTION_TYPE);
  // Deactivated without being restored, as GoogleTest builds a new fixture for each test.
  directions_[0].setActive(false);
  EXPECT_EQ(KVS_CalcObjOrientRestriVector(id_, KvsId::getId(directions_[0]), &vector),
            KVSERR_INVALID_RESTRICTION_STATE);

  // The normal of a limit surface is the direction computed now.
  t3DVector normal{};
  // This one is created without a direction vector, unlike above_ and below_, so the normal is
  // compared with what calcDir yields.
  ILimitSurfaceRestriction along =
      Facade().createLimitSurfaceRestriction("RG1L_0_6", "Floor", false, 0, "");
  ASSERT_EQ(KVS_CalcOrDistRestriNormal(id_, KvsId::getId(along), &normal), KVSERR_OK);
  EXPECT_LT((V(normal) - along.calcDir()).length(), 1e-12);
  // The floor is horizontal, so its normal is (0, 0, 1) or (0, 0, -1); the absolute value leaves
  // the sign open.
  EXPECT_NEAR(std::fabs(normal.z), 1, 1e-9);
  EXPECT_EQ(KVS_CalcOrDistRestriNormal(id_, target, &normal), KVSERR_INVALID_RESTRICTION_TYPE);

  EXPECT_EQ(KVS_DelTargetLine(id_, target, RT_TARGET_POINT), KVSERR_OK);
  EXPECT_EQ(KVS_DelTargetLine(0, 0, 0), KVSERR_OK);
}

TEST_P(KvsTargetLineErrors, TheLinkChainGivesOneLineOnceSet) {
  // No link chain has been set yet, which counts as success with no lines rather than as an error.
  for (long type : {AT_STD_CHAIN, AT_SIGHT}) {
    tTargetLineList list{};
    ASSERT_EQ(KVS_CalcTargetLines(id_, type, TLT_FIXATION, SPF_GRID_SEARCH, &list), KVSERR_OK);
    EXPECT_EQ(list.count, 0);
  }
  KvsMan& record = KvsInterf::getInstance().getKvsManikin(id_);
  Manikin m = Facade();
  const IJoint shoulder = m.findJoint("GSR");
  const IBodyPoint hand = m.findBodyPoint("RG1R_0_6");
  // The record keeps the chain's start joint, end point and target object; the calculation below
  // gets none of them as arguments.
  record.setLinkChain(KvsId::getId(shoulder), KvsId::getId(hand), "Goal");
  std::pair<Point3d, Point3d> pair;
  // Computed apart from the flat call, as the reference for the flag below; pair only receives
  // output and is not read.
  const bool fulfilled =
      IPosturePrediction::isPartialPostureFulfilled(m, shoulder, hand, "Goal", pair);

  tTargetLineList list{};
  ASSERT_EQ(KVS_CalcTargetLines(id_, AT_STD_CHAIN, TLT_FIXATION, SPF_GRID_SEARCH, &list),
            KVSERR_OK);
  ASSERT_EQ(list.count, 1);
  const tTargetLine& line = *static_cast<const tTargetLine*>(list.lines);
  // The chain's line belongs to no restriction, hence id 0. Its type is TLT_TARGET_POINT although
  // TLT_FIXATION was requested: the line type does not filter in this mode.
  EXPECT_EQ(line.restrictionId, 0);
  EXPECT_EQ(line.lineType, TLT_TARGET_POINT);
  EXPECT_EQ(line.status, TLS_OK);
  EXPECT_LT((P(line.bodyPoint) - World("RG1R_0_6")).length(), 1e-9);
  EXPECT_LT((P(line.targetPoint) - goal_).length(), 1e-9);
  EXPECT_NEAR(line.distance, (World("RG1R_0_6") - goal_).length(), 1e-9);
  EXPECT_EQ(line.fulfilled, fulfilled ? 1 : 0);
  FreeLines(list);
}

// Tests of the base fixture are not inherited by this suite, so it needs its own instantiation,
// here with one gender.
INSTANTIATE_TEST_SUITE_P(Man, KvsTargetLineErrors, ::testing::Values(GENDER_MAN));

// After a posture computation the lines follow the new posture: the hand's
// line ends on the goal within the target's tolerance and is fulfilled.
TEST_F(KvsSession, TargetLinesAfterAPrediction) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  ASSERT_EQ(KVS_SetPostureModel(id, PM_STANDING), KVSERR_OK);
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(id, "FUR_3_6"), KVSERR_OK);
  Manikin m = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  // The neutral posture has to be in place before the feet and the goal are read, otherwise the
  // restrictions would hold positions from the earlier posture.
  IPostureModel::find("steh").setNeutralPosture(m);
  for (const char* foot : kFeet) {
    m.createFixedPointRestriction(foot, m.getWorldCoordinates(foot), "", 0);
  }
  const Point3d goal = m.getWorldCoordinates("GSR") + Vector3d(450, -50, -300);
  kvs_geometry_object point{};
  point.data.point = {goal.x(), goal.y(), goal.z()};
  MakeObject("Goal", GT_POINT, point);
  ITargetRestriction target = m.createTargetRestriction("RG1R_0_6", "Goal", "", 0);
  const tAnimParam param{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON,    RESTR_INACTIVE,
                         FB_DISABLED,   LOG_OFF,  PS_PREPOSITION_ON, SPF_GRID_SEARCH};
  long diag = 0;
  ASSERT_EQ(KVS_Animate(id, &param, &diag), KVSERR_OK);
  ASSERT_EQ(diag, MD_OK);

  tTargetLineList list{};
  ASSERT_EQ(KVS_CalcTargetLines(id, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &list), KVSERR_OK);
  ASSERT_EQ(list.count, 5);
  const auto* lines = static_cast<const tTargetLine*>(list.lines);
  const Point3d hand = m.getWorldCoordinates("RG1R_0_6");
  EXPECT_LT((P(lines[0].bodyPoint) - hand).length(), 1e-9);
  EXPECT_NEAR(lines[0].distance, (hand - goal).length(), 1e-9);
  EXPECT_LE(lines[0].distance, target.getTolerance() + 1e-9);
  EXPECT_EQ(lines[0].fulfilled, 1);
  for (int i = 0; i < list.count; ++i) EXPECT_EQ(lines[i].fulfilled, 1) << i;
  FreeLines(list);
}

}  // namespace KORVEL_UNITY_ID
