// Restrictions through the flat interface: every kind defined, listed,
// asked for its state and deleted again, checked against the manikin's
// task; identifiers that name nothing (deleted, random, -1, another kind)
// answered with their codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/kernel_misc.h"
#include "ngkernel/interface/task.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvel::NSInterface;

// Converts between the degrees of the interface and the radians of the kernel in the tolerance,
// torso and pelvis checks.
constexpr double kPi = 3.141592653589793;

// A list released at the end of the scope.
struct List {
  // Zeroed at the start, so a list that was not filled reaches the release with count 0 and no
  // entries.
  tRestrictionList list{};
  // LT_RESTRICTIONS says which member of the list object is in use. An EXPECT is needed because
  // the ASSERT macros return from the function and cannot be used in a destructor. A List must not
  // be copied, as both copies would release the same entries.
  ~List() {
    tListObject object{};
    object.restrictions = list;
    EXPECT_EQ(DestroyListObjectCont(&object, LT_RESTRICTIONS), 0);
  }
  // entries carries no type, so the caller has to name the record that fits list.type, for example
  // tTargetRestri for RT_TARGET_POINT. The index is not checked; the count has to be asserted
  // first.
  template <class R>
  R& at(int i) {
    return static_cast<R*>(list.entries)[i];
  }
};

// Holds the six outputs of KVS_GetRestrictions and releases them at the end of the scope: the four
// lists through List, the four condition strings in the destructor. Fill it successfully once
// only, since a second fill would overwrite pointers that still need releasing.
struct Snapshot {
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  List joints, fixes, targets, limits;
  ~Snapshot() {
    for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                        &grips.right.condition, &grips.left.condition}) {
      // A pelvis or grip record without a restriction has a null condition, so null is skipped.
      if (*text) StrFreeF2(text, __FILE__, __LINE__);
    }
  }
};

// Sets up one manikin and two geometry objects that restrictions refer to by name, the point
// "Goal" and the plane "Floor". The helpers define restrictions through the interface and return
// their identifiers; task() gives the kernel's own view to compare with.
class KvsRestrTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("Man");
    ASSERT_GT(id_, 0);
    kvs_geometry_object goal{};
    // The C structure has a plain char* here, so the literal needs a cast.
    goal.name = const_cast<char*>("Goal");
    goal.type = GT_POINT;
    goal.data.point = {300, 200, 900};
    // The identifier is kept, because a later test needs the number of a living object that is not
    // a restriction.
    ASSERT_EQ(KVS_DefineTargetRestriObject(id_, &goal, &goal_), KVSERR_OK);
    kvs_geometry_object floor{};
    floor.name = const_cast<char*>("Floor");
    floor.type = GT_PLANE;
    floor.data.plane = {0, 0, 1, 0};
    // Not kept after the set-up: the tests refer to the plane by its name.
    long floor_id = 0;
    ASSERT_EQ(KVS_DefineTargetRestriObject(id_, &floor, &floor_id), KVSERR_OK);
  }

  // Looked up through id_ on every call, so the fixture holds no manikin handle of its own.
  Manikin manikin() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }
  Task task() { return manikin().getTask(); }
  // The name a body object is stored under: the generic name of an object
  // of the inner model or the H-point container, any other as given.
  std::string Stored(const std::string& name) {
    std::string owner, local;
    manikin().mapNameToGenName(name, owner, local);
    // Once "MyHip" is set as the user name of "PHPT", asking for "MyHip" returns "PHPT" here. With
    // an owner other than these two the name comes back unchanged.
    return owner == "InnerModel" || owner == "HPointContainer" ? local : name;
  }

  // Defines a target on "Goal" with an empty condition. The body name is not looked up first, so a
  // test can also pass one that the manikin does not know.
  long Target(const char* body = "RG1R_0_6", double dispersion = 0) {
    long id = 0;
    EXPECT_EQ(KVS_DefineTargetRestri(id_, body, "Goal", "", dispersion, &id), KVSERR_OK);
    return id;
  }
  // Holds a body point at the coordinates p, where Target refers to a geometry object by name
  // instead.
  long Fix(const char* body, const Point3d& p) {
    long id = 0;
    EXPECT_EQ(KVS_DefineFixRestri(id_, body, p.x(), p.y(), p.z(), 0, "", 3, &id), KVSERR_OK);
    return id;
  }
  // The return code is not looked at, because an angle beyond the range gives a code other than
  // KVSERR_OK although the restriction is made; 75 degrees is such a case further down.
  long Torso(double degrees) {
    long id = 0;
    KVS_DefineTorsoAngleRestri(id_, degrees, "", &id);
    return id;
  }
  // For living restrictions only: an identifier that names nothing makes the EXPECT fail.
  long State(long restriction) {
    long state = 0;
    EXPECT_EQ(KVS_GetRestriState(id_, 0, restriction, &state), KVSERR_OK);
    return state;
  }
  // Hands the code back unchecked, so that callers can assert on it before they read counts and
  // entries.
  long Snap(Snapshot& s) {
    return KVS_GetRestrictions(id_, &s.pelvis, &s.joints.list, &s.grips, &s.fixes.list,
                               &s.targets.list, &s.limits.list);
  }
  long JointId(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapPointName2Id(id_, name, &id), KVSERR_OK) << name;
    return id;
  }
  // A qualified skin-surface name the manikin finds: of a surface over
  // several body parts (carried by none), or with `carried` of one part.
  std::string SkinSurface(bool carried = false) {
    Manikin m = manikin();
    std::vector<IRenderable> renderables;
    m.getListOfRenderables(renderables);
    // The search runs over the kernel's surface descriptions, because their parent tells whether
    // one body part carries the surface.
    auto& kernel = *m.getObject();
    for (auto it = kernel.begin<NSModelFoundation::SurfDescr>();
         it != kernel.end<NSModelFoundation::SurfDescr>(); ++it) {
      // A null parent means that no single body part carries the surface. With carried false and a
      // null parent this compares false with false and keeps the surface; a surface with a parent
      // is skipped.
      if ((it->getParent() != nullptr) != carried) continue;
      // The qualified name is "renderable.surface". Which renderable fits is found by trying them
      // in turn until the manikin accepts the name.
      for (const IRenderable& r : renderables) {
        const std::string name = r.getName() + "." + it->getName();
        // An InterfaceException from findManSurf counts as a miss, and the search goes on with the
        // next renderable.
        try {
          if (m.findManSurf(name).isValid()) return name;
        } catch (const InterfaceException&) {
        }
      }
    }
    // An empty string means that no surface of the wanted sort was found.
    return "";
  }
  // The list points into the vector and copies nothing. The vector must outlive it and must not
  // grow meanwhile, and a changed element changes the list too. Such a list must not be given to a
  // function that releases memory.
  tIDList Ids(std::vector<long>& ids) { return tIDList{static_cast<int>(ids.size()), ids.data()}; }

  long id_ = 0;
  // Identifier of the geometry object "Goal", which lives but is no restriction.
  long goal_ = 0;
};

TEST_F(KvsRestrTest, ATargetGoesRoundDefineListStateDelete) {
  const long id = Target("RG1R_0_6", 5);
  ASSERT_NE(id, -1);
  ASSERT_EQ(task().getListOfTargetRestriction(Task::ALL).size(), 1u);
  // The interface's identifier must be the number KvsId gives for the very object in the task.
  EXPECT_EQ(id, KvsId::getId(task().getListOfTargetRestriction(Task::ALL)[0]));
  {
    // The block releases the snapshot before the restriction is changed and deleted below.
    Snapshot s;
    ASSERT_EQ(Snap(s), KVSERR_OK);
    ASSERT_EQ(s.targets.list.count, 1);
    EXPECT_EQ(s.targets.list.type, RT_TARGET_POINT);
    const tTargetRestri& r = s.targets.at<tTargetRestri>(0);
    EXPECT_STREQ(r.condition, "");
    EXPECT_EQ(r.bodyObjectName, Stored("RG1R_0_6"));
    EXPECT_STREQ(r.geomObjName, "Goal");
    EXPECT_EQ(r.dispersion, 0);  // stored as 5, listed as 0
    EXPECT_EQ(r.addConstraint, ATC_NONE);
    EXPECT_EQ(r.state, State(id));
    EXPECT_EQ(r.id, id);
  }
  // The task still holds 5, so the 0 above comes from the listing and not from the definition.
  EXPECT_EQ(task().getListOfTargetRestriction(Task::ALL)[0].getDispersion(), 5);
  EXPECT_EQ(State(id), RESTR_ACTIVE);

  // Switched off, it reports inactive; any value other than active keeps it off.
  EXPECT_EQ(KVS_SetRestriState(0, 0, id, RESTR_INACTIVE), KVSERR_OK);
  EXPECT_EQ(State(id), RESTR_INACTIVE);
  EXPECT_EQ(KVS_SetRestriState(0, 0, id, RESTR_GEOM_INCONSISTENT), KVSERR_OK);
  EXPECT_EQ(State(id), RESTR_INACTIVE);
  EXPECT_EQ(KVS_SetRestriState(0, 0, id, RESTR_ACTIVE), KVSERR_OK);
  EXPECT_EQ(State(id), RESTR_ACTIVE);

  // Tangential contact.
  EXPECT_EQ(KVS_DefineTargetRestriAddConstraint(0, id, ATC_TANGENTIAL), KVSERR_OK);
  EXPECT_TRUE(task().getListOfTargetRestriction(Task::ALL)[0].getTangentialRestriction());
  EXPECT_EQ(KVS_DefineTargetRestriAddConstraint(0, id, 0), KVSERR_INVALID_PARAMETER);
  // A living restriction of another kind: it is found, but refused for its type.
  const long fix = Fix("PHPT", Point3d(0, 0, 0));
  EXPECT_EQ(KVS_DefineTargetRestriAddConstraint(0, fix, ATC_NONE), KVSERR_INVALID_RESTRICTION_TYPE);

  std::vector<long> ids{id};
  tIDList list = Ids(ids);
  EXPECT_EQ(KVS_DelTargetRestri(id_, TEM_DEL_SPECIFIED, &list), KVSERR_OK);
  EXPECT_TRUE(task().getListOfTargetRestriction(Task::ALL).empty());
  long state = 0;
  // The state is written even though the call fails. A deleted restriction and one switched off
  // both read inactive, and only the code tells them apart: the latter gives KVSERR_OK.
  EXPECT_EQ(KVS_GetRestriState(id_, 0, id, &state), KVSERR_INQUIRE_RESTRICTION);
  EXPECT_EQ(state, RESTR_INACTIVE);
}

// Identifiers that name no living restriction are answered like 0, and
// never followed.
TEST_F(KvsRestrTest, IdentifiersThatNameNothingGiveTheirCodes) {
  // Stays alive through the loop and stands in the delete lists beside the identifiers that name
  // nothing. Neither the target nor the balance delete may take it.
  const long torso = Torso(10);
  long other_target = 0;
  const long other = Create("Other");
  ASSERT_EQ(KVS_DefineTargetRestri(other, "RG1R_0_6", "Goal", "", 0, &other_target), KVSERR_OK);
  const long deleted = Target();
  // Defined and deleted at once, so the loop also tries a number that was valid a moment ago.
  std::vector<long> gone{deleted};
  tIDList gone_list = Ids(gone);
  ASSERT_EQ(KVS_DelTargetRestri(id_, TEM_DEL_SPECIFIED, &gone_list), KVSERR_OK);
  // goal_ names a living object, so finding something under the number is not enough; its kind has
  // to be checked as well.
  for (long id : {-1L, 0L, deleted, 123456789L, goal_}) {
    SCOPED_TRACE(id);
    // value starts at 7, which is neither 0 nor 1, so the 1 checked below must have been written
    // by one of the calls.
    long state = 0, value = 7;
    char* text = nullptr;
    EXPECT_EQ(KVS_GetRestriState(id_, 0, id, &state), KVSERR_INQUIRE_RESTRICTION);
    EXPECT_EQ(state, RESTR_INACTIVE);
    EXPECT_EQ(KVS_SetRestriState(id_, 0, id, RESTR_ACTIVE), KVSERR_INQUIRE_RESTRICTION);
    EXPECT_EQ(KVS_IsFulfilled(id_, id, &value), KVSERR_INVALID_RESTRICTION_TYPE);
    EXPECT_EQ(KVS_GetRestriConditionString(id_, id, &text), KVSERR_INQUIRE_RESTRICTION);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(KVS_SetRestriConditionString(id_, id, "1"), KVSERR_INQUIRE_RESTRICTION);
    EXPECT_EQ(KVS_TestRestriCondition(id_, id, &value), KVSERR_INQUIRE_RESTRICTION);
    // A restriction that is not found still answers as if its condition held; only the code
    // reports the failure.
    EXPECT_EQ(value, 1);
    EXPECT_EQ(KVS_DefineTargetRestriAddConstraint(id_, id, ATC_NONE),
              KVSERR_INVALID_RESTRICTION_TYPE);
    EXPECT_EQ(KVS_DefineForceCouplingRestriAddConstraint(id_, id, ATC_NONE),
              KVSERR_INVALID_RESTRICTION_TYPE);
    // Listed deletes skip them.
    std::vector<long> ids{id, torso};
    tIDList list = Ids(ids);
    EXPECT_EQ(KVS_DelTargetRestri(id_, TEM_DEL_SPECIFIED, &list), KVSERR_OK);
    EXPECT_EQ(KVS_DelBalanceRestri(id_, &list), KVSERR_OK);
  }
  EXPECT_EQ(State(torso), RESTR_ACTIVE);  // another kind: left in place
  // Another manikin's restriction in a listed delete: refused, its own kept.
  std::vector<long> ids{other_target};
  tIDList list = Ids(ids);
  EXPECT_EQ(KVS_DelTargetRestri(id_, TEM_DEL_SPECIFIED, &list), KVSERR_NOT_THAT_MANIKIN);
  // ids[0] serves as the output for the state here. The list above reads the same storage, but it
  // is not used again.
  EXPECT_EQ(KVS_GetRestriState(other, 0, other_target, &ids[0]), KVSERR_OK);
}

// Identifiers are creation numbers: one freed and defined again, over and
// over (the allocator hands the same block back), never names the new one.
TEST_F(KvsRestrTest, ADeletedRestrictionsIdentifierIsNeverTakenAgain) {
  std::vector<long> seen;
  for (int round = 0; round < 4; ++round) {
    const long id = Target();
    ASSERT_GT(id, 0);
    // All earlier identifiers are compared, not just the last one, since a number could also come
    // back after several rounds.
    for (long earlier : seen) EXPECT_NE(id, earlier);
    seen.push_back(id);
    std::vector<long> ids{id};
    tIDList list = Ids(ids);
    ASSERT_EQ(KVS_DelTargetRestri(id_, TEM_DEL_SPECIFIED, &list), KVSERR_OK);
  }
  // A living target exists while the old identifiers are asked for, so one that led to it would be
  // answered with KVSERR_OK.
  const long last = Target();
  for (long earlier : seen) {
    long state = 0;
    EXPECT_EQ(KVS_GetRestriState(id_, 0, earlier, &state), KVSERR_INQUIRE_RESTRICTION);
  }
  EXPECT_EQ(State(last), RESTR_ACTIVE);
}

// Fault mended: a task load that fails leaves the task as it was, the same
// restrictions under the same identifiers in the same order, and its save
// state; it used to rebuild the task from a copy, and the copies took the
// freed addresses in another order.
TEST_F(KvsRestrTest, AFailedTaskLoadKeepsTheRestrictionsAndTheirIdentifiers) {
  const long a = Target("RG1R_0_6");
  const long b = Target("RG1L_0_6");
  // Pairs of identifier and body name in listed order, so a single comparison covers content and
  // order. The names are copied into strings before the snapshot releases its memory.
  auto listed = [&] {
    Snapshot s;
    EXPECT_EQ(Snap(s), KVSERR_OK);
    std::vector<std::pair<long, std::string>> out;
    for (int i = 0; i < s.targets.list.count; ++i) {
      const tTargetRestri& r = s.targets.at<tTargetRestri>(i);
      out.emplace_back(r.id, r.bodyObjectName);
    }
    return out;
  };
  auto saveState = [&] {
    long state = 0;
    char* name = nullptr;
    EXPECT_EQ(KVS_GetDataSetSaveState(id_, DST_TASK, &state, &name), KVSERR_OK);
    // The call may hand out a name as well. It is not needed here, but it has to be released.
    if (name) StrFreeF2(&name, __FILE__, __LINE__);
    return state;
  };
  const auto before = listed();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].first, a);
  EXPECT_EQ(before[1].first, b);
  const long state = saveState();

  // The path does not exist, so the load fails. Listing and save state are then compared with what
  // was read before the call.
  EXPECT_EQ(KVS_LoadDataSet(id_, "/nonexistent/x.task", DST_TASK), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(listed(), before);
  EXPECT_EQ(saveState(), state);

  // a's identifier still names the right hand's restriction.
  std::vector<long> ids{a};
  tIDList list = Ids(ids);
  ASSERT_EQ(KVS_DelTargetRestri(id_, TEM_DEL_SPECIFIED, &list), KVSERR_OK);
  const auto after = listed();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].first, b);
  // The left hand's name under b shows that deleting a took away the right hand's restriction and
  // not the other one.
  EXPECT_EQ(after[0].second, Stored("RG1L_0_6"));
}

TEST_F(KvsRestrTest, ConditionsStartEmptyAndCanBeSet) {
  const long id = Target();
  // Starts as a pointer that is neither null nor usable, so the null checked below must have been
  // written by the call. It must not be read or released before that.
  char* text = reinterpret_cast<char*>(1);
  long result = 0;
  EXPECT_EQ(KVS_GetRestriConditionString(0, id, &text), KVSERR_OK);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(KVS_TestRestriCondition(id_, id, &result), KVSERR_OK);
  // A restriction without a condition counts as fulfilled: result goes from 0 to 1.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(KVS_SetRestriConditionString(0, id, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_SetRestriConditionString(0, id, "1 == 0"), KVSERR_OK);
  ASSERT_EQ(KVS_GetRestriConditionString(0, id, &text), KVSERR_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "1 == 0");
  StrFreeF2(&text, __FILE__, __LINE__);
  EXPECT_EQ(task().getListOfTargetRestriction(Task::ALL)[0].getConditionString(), "1 == 0");
}

TEST_F(KvsRestrTest, CountsFollowTheTaskForEveryKind) {
  Target();
  Target();
  const Point3d hip = manikin().findBodyPoint("PHPT").getWorldCoordinates();
  Fix("PHPT", hip);
  long id = 0;
  ASSERT_EQ(KVS_DefineBalanceRestri(id_, FT_BOTH_FEET, "", &id), KVSERR_OK);
  Torso(5);
  // One fixed axis in the rotation and one in the translation make two restrictions, which is why
  // RT_PELVIS expects 2 below.
  tPelvisDOFs flags{{JF_FIXED, JF_FREE, JF_FREE}, {JF_FREE, JF_FIXED, JF_FREE}};
  long pelvis[2];
  ASSERT_EQ(KVS_SetPelvisDOFs(id_, &flags, "", pelvis), KVSERR_OK);
  ASSERT_EQ(KVS_SetGraspingRestri(id_, HT_RIGHT, 21301, "", &id), KVSERR_OK);
  tOrDistRestri limit{};
  limit.bodyObjectName = const_cast<char*>("RG1R_0_6");
  limit.geomObjName = const_cast<char*>("Floor");
  limit.direction = {0, 0, 1};
  ASSERT_EQ(KVS_DefineOrDistRestri(id_, &limit), KVSERR_OK);
  ASSERT_EQ(KVS_DefineLumbSpineFixRestri(id_, "", &id), KVSERR_OK);

  Task t = task();
  // The expected numbers come from the task's own lists or are written out for the restrictions
  // defined above.
  const struct {
    long type;
    std::size_t expected;
  } cases[] = {
      {RT_POINT_FIXATION, t.getListOfFixedPointRestriction(Task::ALL).size()},
      {RT_LIMIT_SURF_POINT, t.getListOfLimitSurfaceRestriction(Task::BODY_POINTS).size()},
      {RT_GRIP_MODE, t.getListOfGraspRestriction().size()},
      {RT_TARGET_POINT, t.getListOfTargetRestriction(Task::BODY_POINTS).size()},
      {RT_PELVIS, 2},
      {RT_JOINT_FIXATION, t.getListOfStiffJointRestriction().size()},
      {RT_TARGET_SKIN_SURF, t.getListOfTargetRestriction(Task::SKIN_SURFACES).size()},
      {RT_LIMIT_SURF_SKIN_SURF, t.getListOfLimitSurfaceRestriction(Task::SKIN_SURFACES).size()},
      {RT_BALANCE, 1},
      {RT_ORIENTATION, 0},
      {RT_TORSO_ANGLE, 1},
      {20858, 0},
      {RT_LIMIT_SURF_LIN_BODYPART, t.getListOfLimitSurfaceRestriction(Task::BODY_PARTS).size()},
      {RT_TARGET_LIN_BODYPART, t.getListOfTargetRestriction(Task::BODY_PARTS).size()},
      {RT_ALL, static_cast<std::size_t>(t.getNumOfRestrictions())},
  };
  // The numbers in brackets are rows of the table counted from 0: row 3 is RT_TARGET_POINT, row 14
  // is RT_ALL. A row put in before them moves both.
  EXPECT_EQ(cases[3].expected, 2u);
  // Two targets, one fixation, one balance, one torso angle, two for the pelvis, one grasp, one
  // limit surface and one lumbar spine fixation make 10.
  EXPECT_EQ(cases[14].expected, 10u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    long count = -1, plus = -1;
    EXPECT_EQ(KVS_GetNumRestrictions(id_, c.type, &count, &plus), KVSERR_OK);
    EXPECT_EQ(count, static_cast<long>(c.expected));
    // The second output is one more than the count: two targets give 2 and 3. A type that is
    // refused gives 0 and 0 instead, as the next loop checks.
    EXPECT_EQ(plus, count + 1);
  }
  // RT_LUMBAR_SPINE_FIXATION is refused although one such restriction exists at this point; it is
  // counted under RT_ALL.
  for (long type :
       {long{RT_POINT_TARGET_W_TANGENT}, long{RT_TARGET_SKIN_SURF_W_TANGENT}, long{RT_EXT_GRIP},
        long{RT_LUMBAR_CURVATURE}, long{RT_LUMBAR_SPINE_FIXATION}, 20854L, 0L}) {
    SCOPED_TRACE(type);
    long count = -1, plus = -1;
    EXPECT_EQ(KVS_GetNumRestrictions(id_, type, &count, &plus), KVSERR_INVALID_RESTRICTION_TYPE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(plus, 0);
  }
  long count = 0;
  // One variable serves both outputs, as only the code matters here.
  EXPECT_EQ(KVS_GetNumRestrictions(id_ + 100, RT_ALL, &count, &count), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_DelAllRestrictions(id_), KVSERR_OK);
  EXPECT_EQ(task().getNumOfRestrictions(), 0);
}

TEST_F(KvsRestrTest, FixedPointsAndTheirUpdate) {
  const Point3d hip = manikin().findBodyPoint("PHPT").getWorldCoordinates();
  const long a = Fix("PHPT", hip);
  // The point is given freely and not read from the posture, so the update to the current position
  // can be seen to change it.
  const long b = Fix("RG1R_0_6", Point3d(1, 2, 3));
  {
    Snapshot s;
    ASSERT_EQ(Snap(s), KVSERR_OK);
    ASSERT_EQ(s.fixes.list.count, 2);
    const tFixRestri& r = s.fixes.at<tFixRestri>(0);
    EXPECT_EQ(r.bodyPointName, Stored("PHPT"));
    EXPECT_EQ(r.point.x, hip.x());
    EXPECT_EQ(r.point.y, hip.y());
    EXPECT_EQ(r.point.z, hip.z());
    EXPECT_EQ(r.dispersion, 0);
    EXPECT_EQ(r.id, a);
    EXPECT_EQ(s.fixes.at<tFixRestri>(1).id, b);
  }
  const Point3d hand = manikin().findBodyPoint("RG1R_0_6").getWorldCoordinates();
  // One listed: only that one moves.
  std::vector<long> ids{b};
  tIDList list = Ids(ids);
  ASSERT_EQ(KVS_DefineFixRestri(id_, "PHPT", 9, 9, 9, 0, "", 0, &ids[0]), KVSERR_OK);
  // The definition above wrote the new identifier into ids[0], which is the storage the list
  // reads. Without putting b back, the update would move the new fixation instead.
  ids[0] = b;
  ASSERT_EQ(KVS_UpdateFixResToCurrentPosition(id_, &list), KVSERR_OK);
  auto fixes = task().getListOfFixedPointRestriction(Task::ALL);
  ASSERT_EQ(fixes.size(), 3u);
  EXPECT_EQ(fixes[1].getFixedPoint(), hand);
  // The new fixation keeps its point although the body point lies elsewhere, so the update kept to
  // the list.
  EXPECT_EQ(fixes[2].getFixedPoint(), Point3d(9, 9, 9));
  // An empty list: all move.
  tIDList empty{0, nullptr};
  ASSERT_EQ(KVS_UpdateFixResToCurrentPosition(id_, &empty), KVSERR_OK);
  // The third fixation is on "PHPT", so it goes from (9, 9, 9) to the hip.
  EXPECT_EQ(task().getListOfFixedPointRestriction(Task::ALL)[2].getFixedPoint(), hip);

  // Fixations have erase modes of their own, and the one for targets is refused. The null list is
  // refused when listed entries are to go and accepted when all are.
  EXPECT_EQ(KVS_DelFixRestr(id_, TEM_DEL_ALL, nullptr), KVSERR_INVALID_ERASE_MODE);
  EXPECT_EQ(KVS_DelFixRestr(id_, FEM_DEL_SPECIFIED, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DelFixRestr(id_, FEM_DEL_ALL, nullptr), KVSERR_OK);
  EXPECT_TRUE(task().getListOfFixedPointRestriction(Task::ALL).empty());
}

// A skin surface over several body parts is carried by none of them, so
// the kernel refuses restrictions on it (50044); one of a single part takes
// them.  The name check in front of it is what is tested here.
TEST_F(KvsRestrTest, TargetsOnPointsAndBodyPartsAreKeptApartFromSkinSurfaces) {
  const long p1 = Target("RG1R_0_6");
  // The body part after the joint "GSR" serves as a target on a whole body part, beside the two on
  // points.
  const std::string arm = manikin().findJoint("GSR").getSuccessorBodyPart().getName();
  const long part = Target(arm.c_str());
  const long p2 = Target("PHPT");
  const std::string skin = SkinSurface();
  ASSERT_FALSE(skin.empty());
  long s = 0;
  // A point's name fails the check of the surface name, which has its own code.
  EXPECT_EQ(KVS_DefineSkinSurfTargetRestri(id_, "RG1R_0_6", "Goal", "", &s),
            KVSERR_INVALID_SKIN_SURF_NAME);
  EXPECT_EQ(s, -1);
  // This name is that of a real surface and passes the check, so the refusal comes later and has
  // the unspecified code.
  EXPECT_EQ(KVS_DefineSkinSurfTargetRestri(id_, skin.c_str(), "Goal", "", &s),
            KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(s, -1);
  {
    Snapshot snap;
    ASSERT_EQ(Snap(snap), KVSERR_OK);
    ASSERT_EQ(snap.targets.list.count, 3);
    // Defined in the order p1, part, p2 but listed as p1, p2, part: points come before body parts.
    EXPECT_EQ(snap.targets.at<tTargetRestri>(0).id, p1);
    EXPECT_EQ(snap.targets.at<tTargetRestri>(1).id, p2);
    EXPECT_EQ(snap.targets.at<tTargetRestri>(2).id, part);
    EXPECT_EQ(snap.targets.at<tTargetRestri>(2).bodyObjectName, Stored(arm));
    List skins;
    ASSERT_EQ(KVS_GetSkinSurfTargetRestri(id_, &skins.list), KVSERR_OK);
    EXPECT_EQ(skins.list.count, 0);
    EXPECT_EQ(skins.list.type, RT_TARGET_SKIN_SURF);
  }
  // The skin-surface delete leaves point and body-part targets alone.
  std::vector<long> ids{p1, part};
  tIDList list = Ids(ids);
  ASSERT_EQ(KVS_DelSkinSurfTargetRestri(id_, TEM_DEL_SPECIFIED, &list), KVSERR_OK);
  ASSERT_EQ(KVS_DelSkinSurfTargetRestri(id_, TEM_DEL_ALL, nullptr), KVSERR_OK);
  // Neither the listed delete nor the delete of all skin surfaces touched the three targets.
  EXPECT_EQ(task().getListOfTargetRestriction(Task::ALL).size(), 3u);
  // One list may mix a point and a body part; this delete takes both and leaves p2.
  ASSERT_EQ(KVS_DelTargetRestri(id_, TEM_DEL_SPECIFIED, &list), KVSERR_OK);
  EXPECT_EQ(State(p2), RESTR_ACTIVE);
  EXPECT_EQ(task().getListOfTargetRestriction(Task::ALL).size(), 1u);
  ASSERT_EQ(KVS_DelTargetRestri(id_, TEM_DEL_ALL, nullptr), KVSERR_OK);
  EXPECT_TRUE(task().getListOfTargetRestriction(Task::ALL).empty());

  // The same calls on a surface that one body part carries: the definition succeeds, and the
  // listing has one entry where it had none before.
  const std::string carried = SkinSurface(true);
  ASSERT_FALSE(carried.empty());
  ASSERT_EQ(KVS_DefineSkinSurfTargetRestri(id_, carried.c_str(), "Goal", "", &s), KVSERR_OK);
  EXPECT_GT(s, 0);
  List skins;
  ASSERT_EQ(KVS_GetSkinSurfTargetRestri(id_, &skins.list), KVSERR_OK);
  EXPECT_EQ(skins.list.count, 1);
  ASSERT_EQ(KVS_DelSkinSurfTargetRestri(id_, TEM_DEL_ALL, nullptr), KVSERR_OK);
  EXPECT_TRUE(task().getListOfTargetRestriction(Task::ALL).empty());
}

// A user-defined name is stored under the generic name.
TEST_F(KvsRestrTest, UserDefinedNamesAreStoredGeneric) {
  manikin().setUserdefName("PHPT", "MyHip");
  ASSERT_EQ(Stored("MyHip"), "PHPT");
  Fix("MyHip", Point3d(0, 0, 0));
  // Target expects KVSERR_OK, so an unknown body name does not make the definition fail.
  Target("NoSuchPoint");
  auto fixes = task().getListOfFixedPointRestriction(Task::ALL);
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_EQ(fixes[0].getBodyObjectName(), "PHPT");
  // A name the manikin does not know is passed on as given.
  EXPECT_EQ(task().getListOfTargetRestriction(Task::ALL)[0].getBodyObjectName(), "NoSuchPoint");
}

TEST_F(KvsRestrTest, LimitSurfacesAndOrientations) {
  tOrDistRestri limit{};
  limit.bodyObjectName = const_cast<char*>("RG1R_0_6");
  limit.geomObjName = const_cast<char*>("Floor");
  // Length 2, to show that the direction is brought to length 1: (0, 0, 2) has to be listed with z
  // equal to 1.
  limit.direction = {0, 0, 2};
  limit.minDist = 15;
  ASSERT_EQ(KVS_DefineOrDistRestri(id_, &limit), KVSERR_OK);
  // The identifier comes back inside limit, and the next definition overwrites it, so it is copied
  // out here.
  const long fixed = limit.id;
  // Type 0 refuses a direction that is nearly null, while types 1 and 2 accept (0, 0, 0.000001)
  // and the null vector. Type 3 is not accepted at all.
  const struct {
    long type;
    t3DVector direction;
    long code;
  } cases[] = {
      {0, {0, 0, 0.000001}, KVSERR_INVALID_DIRECTION_VECTOR},
      {1, {0, 0, 0.000001}, KVSERR_OK},
      {2, {0, 0, 0}, KVSERR_OK},
      {3, {0, 0, 1}, KVSERR_UNSPECIFIED_ERROR},
  };
  std::vector<long> made;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    limit.orientationType = c.type;
    limit.direction = c.direction;
    EXPECT_EQ(KVS_DefineOrDistRestri(id_, &limit), c.code);
    // Both sides are truth values: the identifier is -1 exactly when the call failed.
    EXPECT_EQ(limit.id == -1, c.code != KVSERR_OK);
    if (limit.id != -1) made.push_back(limit.id);
  }
  const std::string skin = SkinSurface();
  // limit borrows the buffer of skin, so the string must not change until another name is set.
  limit.bodyObjectName = const_cast<char*>(skin.c_str());
  limit.orientationType = 1;
  EXPECT_EQ(KVS_DefineOrDistRestri(id_, &limit), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(limit.id, -1);
  limit.bodyObjectName = const_cast<char*>("RG1R_0_6");
  EXPECT_EQ(KVS_DefineSkinSurfOrDistRestri(id_, &limit), KVSERR_INVALID_SKIN_SURF_NAME);
  EXPECT_EQ(limit.id, -1);
  {
    Snapshot s;
    ASSERT_EQ(Snap(s), KVSERR_OK);
    // The first restriction and those of types 1 and 2; the refused definitions left nothing
    // behind.
    ASSERT_EQ(s.limits.list.count, 3);
    const tOrDistRestri& r = s.limits.at<tOrDistRestri>(0);
    EXPECT_EQ(r.id, fixed);
    EXPECT_EQ(r.direction.z, 1);
    EXPECT_EQ(r.direction.x, 0);
    EXPECT_EQ(r.orientationType, 0);
    EXPECT_EQ(r.minDist, 15);
    EXPECT_STREQ(r.geomObjName, "Floor");
    EXPECT_EQ(s.limits.at<tOrDistRestri>(2).orientationType, 2);
    List skins;
    ASSERT_EQ(KVS_GetSkinSurfOrDistRestri(id_, &skins.list), KVSERR_OK);
    EXPECT_EQ(skins.list.count, 0);
    EXPECT_EQ(skins.list.type, RT_LIMIT_SURF_SKIN_SURF);
  }
  // -1 is skipped, the others go.
  std::vector<long> ids{-1, fixed, made[0]};
  tIDList list = Ids(ids);
  ASSERT_EQ(KVS_DelSkinSurfOrDistRestri(id_, REM_DEL_SPECIFIED, &list), KVSERR_OK);
  EXPECT_EQ(task().getListOfLimitSurfaceRestriction(Task::ALL).size(), 3u);
  ASSERT_EQ(KVS_DelOrDistRestri(id_, REM_DEL_SPECIFIED, &list), KVSERR_OK);
  // Of the three, fixed and made[0] are gone, and the one of type 2 remains.
  EXPECT_EQ(task().getListOfLimitSurfaceRestriction(Task::ALL).size(), 1u);
  ASSERT_EQ(KVS_DelSkinSurfOrDistRestri(id_, REM_DEL_ALL, nullptr), KVSERR_OK);
  ASSERT_EQ(KVS_DelOrDistRestri(id_, REM_DEL_ALL, nullptr), KVSERR_OK);
  EXPECT_TRUE(task().getListOfLimitSurfaceRestriction(Task::ALL).empty());

  tObjOrientRestri orient{};
  orient.elementName = const_cast<char*>("HAR");
  orient.axis = EA_NORMAL;
  orient.direction = {0, 3, 0};
  orient.dispersion = 4;
  ASSERT_EQ(KVS_DefineObjOrientRestri(id_, &orient), KVSERR_OK);
  const long o = orient.id;
  // Set on the kernel object directly. It is in radians: pi / 18 is 10 degrees, which the listing
  // has to show as toleranceDeg.
  task().getListOfDirectionRestriction(Task::ALL)[0].getObject()->setTolerance(kPi / 18);
  orient.axis = EA_TANGENT - 1;
  EXPECT_EQ(KVS_DefineObjOrientRestri(id_, &orient), KVSERR_INVALID_ELEMENT_AXIS);
  EXPECT_EQ(orient.id, -1);
  // The axis is valid again, so the null direction alone causes the refusal below.
  orient.axis = EA_BINORMAL;
  orient.direction = {0, 0, 0};
  EXPECT_EQ(KVS_DefineObjOrientRestri(id_, &orient), KVSERR_INVALID_DIRECTION_VECTOR);
  {
    List list_o;
    ASSERT_EQ(KVS_GetObjOrientRestri(id_, &list_o.list), KVSERR_OK);
    ASSERT_EQ(list_o.list.count, 1);
    const tObjOrientRestri& r = list_o.at<tObjOrientRestri>(0);
    EXPECT_EQ(r.elementName, Stored("HAR"));
    EXPECT_EQ(r.axis, EA_NORMAL);
    EXPECT_NEAR(r.toleranceDeg, 10, 1e-12);
    // The direction (0, 3, 0) is listed with length 1, and the dispersion of 4 is listed as 0.
    EXPECT_EQ(r.direction.y, 1);
    EXPECT_EQ(r.dispersion, 0);
    EXPECT_EQ(r.id, o);
  }
  // Orientations have erase modes of their own too; the one for limit surfaces is refused.
  EXPECT_EQ(KVS_DelObjOrientRestri(id_, REM_DEL_ALL, nullptr), KVSERR_INVALID_ERASE_MODE);
  ASSERT_EQ(KVS_DelObjOrientRestri(id_, OOEM_DEL_ALL, nullptr), KVSERR_OK);
  EXPECT_TRUE(task().getListOfDirectionRestriction(Task::ALL).empty());
}

TEST_F(KvsRestrTest, ForceCouplingsListTheirDefinitions) {
  tForceCouplingDef constant{};
  constant.couplingType = 21780;
  // For this coupling type the constant member of force is filled; the one defined next uses the
  // variable member.
  constant.force.constant.direction = {0, 0, -1};
  constant.force.constant.value = 100;
  long a = 0, b = 0, c = 0;
  // Accepted without a geometry object; its name is then null in the listing, not an empty string.
  ASSERT_EQ(KVS_DefineForceCouplingRestri(id_, "RG1R_0_6", nullptr, &constant, "", &a), KVSERR_OK);
  tForceCouplingDef adhesion{};
  adhesion.couplingType = 21782;
  adhesion.force.variable.directionType = 21791;
  // Kept as a yes or no: 5 has to come back as 1.
  adhesion.force.variable.invertDirection = 5;
  ASSERT_EQ(KVS_DefineForceCouplingRestri(id_, "RG1R_0_6", "Floor", &adhesion, "", &b), KVSERR_OK);
  // Differs from the accepted definition in the coupling type and the direction type. That
  // direction type is refused with both coupling types tried.
  tForceCouplingDef bad = adhesion;
  bad.couplingType = 21781;
  bad.force.variable.directionType = 21793;
  EXPECT_EQ(KVS_DefineForceCouplingRestri(id_, "RG1R_0_6", "Floor", &bad, "", &c),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(c, -1);
  bad.couplingType = 21783;
  EXPECT_EQ(KVS_DefineForceCouplingRestri(id_, "RG1R_0_6", "Floor", &bad, "", &c),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KVS_DefineForceCouplingRestriAddConstraint(0, b, ATC_TANGENTIAL), KVSERR_OK);
  // Target() defines a target on the way. It is refused for its type and does not add to the two
  // force couplings listed below.
  EXPECT_EQ(KVS_DefineForceCouplingRestriAddConstraint(0, Target(), ATC_TANGENTIAL),
            KVSERR_INVALID_RESTRICTION_TYPE);
  {
    List list;
    ASSERT_EQ(KVS_GetForceCouplingRestri(id_, &list.list), KVSERR_OK);
    ASSERT_EQ(list.list.count, 2);
    EXPECT_EQ(list.list.type, 20858);
    const tForceCouplingRestri& r = list.at<tForceCouplingRestri>(0);
    EXPECT_EQ(r.id, a);
    EXPECT_EQ(r.geomObjName, nullptr);
    EXPECT_EQ(r.bodyPointName, Stored("RG1R_0_6"));
    EXPECT_EQ(r.definition.couplingType, 21780);
    EXPECT_EQ(r.definition.force.constant.direction.z, -1);
    EXPECT_EQ(r.definition.force.constant.value, 100);
    const tForceCouplingRestri& v = list.at<tForceCouplingRestri>(1);
    EXPECT_EQ(v.id, b);
    EXPECT_STREQ(v.geomObjName, "Floor");
    EXPECT_EQ(v.addConstraint, ATC_TANGENTIAL);
    EXPECT_EQ(v.definition.couplingType, 21782);
    EXPECT_EQ(v.definition.force.variable.directionType, 21791);
    EXPECT_EQ(v.definition.force.variable.invertDirection, 1);
  }
  std::vector<long> ids{a};
  tIDList list = Ids(ids);
  ASSERT_EQ(KVS_DelForceCouplingRestri(id_, REM_DEL_SPECIFIED, &list), KVSERR_OK);
  // a is gone, and b, which was not listed, remains.
  EXPECT_EQ(task().getListOfForceCouplingRestriction(Task::ALL).size(), 1u);
  ASSERT_EQ(KVS_DelForceCouplingRestri(id_, REM_DEL_ALL, nullptr), KVSERR_OK);
  EXPECT_TRUE(task().getListOfForceCouplingRestriction(Task::ALL).empty());
}

TEST_F(KvsRestrTest, BalanceTorsoAngleAndLumbar) {
  long balance = 0;
  EXPECT_EQ(KVS_DefineBalanceRestri(id_, FT_BOTH_FEET + 1, "", &balance),
            KVSERR_INQUIRE_RESTRICTION);
  EXPECT_EQ(balance, -1);
  ASSERT_EQ(KVS_DefineBalanceRestri(id_, FT_LEFT_FOOT, "", &balance), KVSERR_OK);

  double lower = 0, upper = 0;
  TorsoAngleGetRange(manikin(), lower, upper);
  long torso = 0;
  // 75 degrees lies above the range, so the angle is cut to the upper limit. The restriction is
  // still made, and the code reports the change. The listing below must show upper, converted from
  // radians, and not 75.
  EXPECT_EQ(KVS_DefineTorsoAngleRestri(id_, 75, "", &torso), KVSERR_VALUE_MODIFIED_TO_LIMIT);
  ASSERT_NE(torso, -1);
  // Refused before anything is defined: the listing below still has a single torso angle.
  EXPECT_EQ(KVS_DefineTorsoAngleRestri(id_, 10, "", nullptr), KVSERR_NULL_POINTER);

  long curvature = 0, second = 0, spine1 = 0, spine2 = 0;
  ASSERT_EQ(KVS_DefineLumbCurvRestri(id_, "", &curvature), KVSERR_OK);
  // The task takes one lumbar curvature and refuses a second, while two lumbar spine fixations may
  // stand side by side, as the next lines show.
  EXPECT_EQ(KVS_DefineLumbCurvRestri(id_, "", &second), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(second, -1);
  ASSERT_EQ(KVS_DefineLumbSpineFixRestri(id_, "", &spine1), KVSERR_OK);
  ASSERT_EQ(KVS_DefineLumbSpineFixRestri(id_, "", &spine2), KVSERR_OK);
  EXPECT_NE(spine1, spine2);
  {
    List b, t, c, s;
    ASSERT_EQ(KVS_GetBalanceRestri(id_, &b.list), KVSERR_OK);
    ASSERT_EQ(b.list.count, 1);
    EXPECT_EQ(b.at<tBalanceRestri>(0).footType, FT_LEFT_FOOT);
    EXPECT_EQ(b.at<tBalanceRestri>(0).id, balance);
    ASSERT_EQ(KVS_GetTorsoAngleRestri(id_, &t.list), KVSERR_OK);
    ASSERT_EQ(t.list.count, 1);
    EXPECT_DOUBLE_EQ(t.at<tTorsoAngleRestri>(0).angle, upper * 180 / kPi);
    EXPECT_EQ(t.at<tTorsoAngleRestri>(0).id, torso);
    ASSERT_EQ(KVS_GetLumbCurvRestri(id_, &c.list), KVSERR_OK);
    ASSERT_EQ(c.list.count, 1);
    EXPECT_EQ(c.at<tLumbarRestri>(0).id, curvature);
    ASSERT_EQ(KVS_GetLumbSpineFixRestri(id_, &s.list), KVSERR_OK);
    ASSERT_EQ(s.list.count, 2);
    EXPECT_EQ(s.list.type, RT_LUMBAR_SPINE_FIXATION);
    EXPECT_EQ(s.at<tLumbarRestri>(1).id, spine2);
  }
  // Each delete takes its own kind only.
  std::vector<long> ids{torso, curvature, spine1, balance};
  tIDList list = Ids(ids);
  EXPECT_EQ(KVS_DelBalanceRestri(id_, nullptr), KVSERR_NULL_POINTER);
  ASSERT_EQ(KVS_DelBalanceRestri(id_, &list), KVSERR_OK);
  EXPECT_TRUE(task().getListOfBalanceRestriction().empty());
  EXPECT_EQ(task().getListOfTorsoAngleRestriction().size(), 1u);
  ASSERT_EQ(KVS_DelLumbSpineFixRestri(id_, &list), KVSERR_OK);
  EXPECT_EQ(task().getListOfStiffLumbarSpineRestriction().size(), 1u);
  ASSERT_EQ(KVS_DelTorsoAngleRestri(id_, &list), KVSERR_OK);
  ASSERT_EQ(KVS_DelLumbCurvRestri(id_, &list), KVSERR_OK);
  // spine2 was not in the list and is the one left.
  EXPECT_EQ(task().getNumOfRestrictions(), 1);
}

// Uses no fixture, hence no session and no manikin; 0 serves as the manikin's identifier.
TEST(KvsBalanceFixations, NeedNoInitialisation) {
  tNameList left{}, right{};
  EXPECT_EQ(KVS_GetBalanceFixations(0, nullptr, &right), KVSERR_NULL_POINTER);
  ASSERT_EQ(KVS_GetBalanceFixations(0, &left, &right), KVSERR_OK);
  ASSERT_EQ(left.count, 2);
  ASSERT_EQ(right.count, 2);
  EXPECT_STREQ(left.names[0], "FUL_3_6");
  EXPECT_STREQ(left.names[1], "FBL_0_5");
  EXPECT_STREQ(right.names[0], "FUR_3_6");
  EXPECT_STREQ(right.names[1], "FBR_0_5");
  tListObject object{};
  // Two separate lists, so each is put into the object and released by itself.
  object.names = left;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_NAMES), 0);
  object.names = right;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_NAMES), 0);
}

TEST_F(KvsRestrTest, JointFixationsKeepOnePerJoint) {
  const long knee = JointId("GSR");
  long first = 0, again = 0, none = 0;
  // Asking for an inactive fixation where there is none succeeds and makes nothing, so the
  // identifier is -1.
  ASSERT_EQ(KVS_DefineJointFixRestri(id_, knee, RESTR_INACTIVE, "", &none), KVSERR_OK);
  EXPECT_EQ(none, -1);
  ASSERT_EQ(KVS_DefineJointFixRestri(id_, knee, RESTR_ACTIVE, "", &first), KVSERR_OK);
  t3DAngle moved{};
  ASSERT_EQ(KVS_GetJointAngles(id_, knee, &moved), KVSERR_OK);
  // Moves the joint, so that the second definition has new angles to take over. Absolute mode
  // fits, because moved holds the current angles plus 5.
  for (double& a : moved) a += 5;
  ASSERT_EQ(KVS_MoveJoint(id_, knee, &moved, AM_ABSOLUTE), KVSERR_OK);
  ASSERT_EQ(KVS_DefineJointFixRestri(id_, knee, RESTR_ACTIVE, "", &again), KVSERR_OK);
  // A second definition on the same joint updates the fixation that is there and keeps its
  // identifier.
  EXPECT_EQ(again, first);
  ASSERT_EQ(task().getListOfStiffJointRestriction().size(), 1u);
  IJoint joint = manikin().findJoint("GSR");
  {
    Snapshot s;
    ASSERT_EQ(Snap(s), KVSERR_OK);
    ASSERT_EQ(s.joints.list.count, 1);
    const tJointFixRestri& r = s.joints.at<tJointFixRestri>(0);
    EXPECT_EQ(r.id, first);
    EXPECT_STREQ(r.jointName, "GSR");
    t3DAngle expected{0, 0, 0};
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      // The angle index counts from 1: a degree of freedom with index 3 goes to expected[2].
      // Angles the joint does not have stay 0.
      expected[KvsJointAngle::getAngleIndex(joint, i) - 1] = joint.getCurrentValue(i);
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.angles[k], expected[k]) << k;
  }
  // The update takes the current angles again.
  t3DAngle back{};
  ASSERT_EQ(KVS_GetJointAngles(id_, knee, &back), KVSERR_OK);
  // Takes back the 5 degrees, so the values kept in the fixation no longer match the posture until
  // the update.
  for (double& a : back) a -= 5;
  ASSERT_EQ(KVS_MoveJoint(id_, knee, &back, AM_ABSOLUTE), KVSERR_OK);
  // A null list means all joint fixations.
  ASSERT_EQ(KVS_UpdateJointResToCurrentJointAngles(id_, nullptr), KVSERR_OK);
  EXPECT_EQ(task().getListOfStiffJointRestriction()[0].getJointValues()[0],
            joint.getCurrentValue(0));

  long id = 0;
  // The second manikin has a joint of the same name, whose identifier must be refused for this
  // one.
  const long other = Create("Other");
  long other_knee = 0;
  ASSERT_EQ(KVS_MapPointName2Id(other, "GSR", &other_knee), KVSERR_OK);
  const struct {
    long joint;
    long state;
    long code;
  } cases[] = {
      {0, RESTR_ACTIVE, KVSERR_INVALID_JOINT_ID},
      {123456789, RESTR_ACTIVE, KVSERR_INVALID_JOINT_ID},
      {JointId("GHZ"), RESTR_ACTIVE, KVSERR_INVALID_JOINT_ID},  // on the start body part
      {other_knee, RESTR_ACTIVE, KVSERR_NOT_THAT_MANIKIN},
      {knee, RESTR_GEOM_INCONSISTENT, KVSERR_INVALID_APPL_MODE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joint);
    EXPECT_EQ(KVS_DefineJointFixRestri(id_, c.joint, c.state, "", &id), c.code);
    // id is written on failure too, so a caller cannot go on with an old identifier.
    EXPECT_EQ(id, -1);
  }
  std::vector<long> ids{-1, first};
  tIDList list = Ids(ids);
  // Takes the listed fixation with this mode and passes over the -1; the mode tried next is
  // refused.
  EXPECT_EQ(KVS_DelJointFixRestri(id_, 20524, &list), KVSERR_OK);
  EXPECT_TRUE(task().getListOfStiffJointRestriction().empty());
  EXPECT_EQ(KVS_DelJointFixRestri(id_, 20525, &list), KVSERR_INVALID_ERASE_MODE);
  ASSERT_EQ(KVS_DefineJointFixRestri(id_, knee, RESTR_ACTIVE, "", &id), KVSERR_OK);
  // An inactive definition on a joint that has a fixation removes it.
  ASSERT_EQ(KVS_DefineJointFixRestri(id_, knee, RESTR_INACTIVE, "", &id), KVSERR_OK);
  EXPECT_TRUE(task().getListOfStiffJointRestriction().empty());
}

TEST_F(KvsRestrTest, GraspsKeepOnePerHand) {
  long id = 0;
  // Freeing a hand that has no grasp succeeds and gives no identifier.
  ASSERT_EQ(KVS_SetGraspingRestri(id_, HT_RIGHT, GRIP_FREE, "", &id), KVSERR_OK);
  EXPECT_EQ(id, -1);
  long right = 0, left = 0;
  ASSERT_EQ(KVS_SetGraspingRestri(id_, HT_RIGHT, 21301, "", &right), KVSERR_OK);
  ASSERT_EQ(KVS_SetGraspingRestri(id_, HT_LEFT, 21312, "", &left), KVSERR_OK);
  ASSERT_EQ(KVS_SetGraspingRestri(id_, HT_RIGHT, 21335, "", &id), KVSERR_OK);
  // A new mode for the same hand changes the grasp that is there: the identifier stays, and the
  // task still has one grasp per hand.
  EXPECT_EQ(id, right);
  EXPECT_EQ(task().getListOfGraspRestriction().size(), 2u);
  for (long bad_hand : {20509L, 20512L}) {
    EXPECT_EQ(KVS_SetGraspingRestri(id_, bad_hand, 21301, "", &id), KVSERR_INQUIRE_RESTRICTION);
  }
  for (long bad_mode : {21306L, 21330L, 21336L}) {
    EXPECT_EQ(KVS_SetGraspingRestri(id_, HT_LEFT, bad_mode, "", &id), KVSERR_INQUIRE_RESTRICTION);
    EXPECT_EQ(id, -1);
  }
  {
    Snapshot s;
    ASSERT_EQ(Snap(s), KVSERR_OK);
    EXPECT_EQ(s.grips.right.id, right);
    EXPECT_EQ(s.grips.right.gripMode, 21335);
    EXPECT_EQ(s.grips.left.id, left);
    EXPECT_EQ(s.grips.left.gripMode, 21312);
    EXPECT_STREQ(s.grips.left.condition, "");
  }
  // Freeing the hand removes its grasp, so one of the two is left.
  ASSERT_EQ(KVS_SetGraspingRestri(id_, HT_LEFT, GRIP_FREE, "", &id), KVSERR_OK);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(task().getListOfGraspRestriction().size(), 1u);
}

TEST_F(KvsRestrTest, PelvisFollowsTheFlagsAndThePosture) {
  const long pelvis_joint = JointId("GHZ");
  // In degrees, as the interface gives them. The restriction keeps radians in reverse order, so
  // values[0] is compared with angles[2] and values[2] with angles[0].
  t3DAngle angles{};
  ASSERT_EQ(KVS_GetJointAngles(id_, pelvis_joint, &angles), KVSERR_OK);
  tPelvisDOFs flags{{JF_FIXED, JF_FREE, JF_FREE}, {JF_FREE, JF_FIXED, 5}};
  // The first entry takes the identifier for the rotation, the second the one for the translation.
  long ids[2] = {0, 0};
  EXPECT_EQ(KVS_SetPelvisDOFs(id_, nullptr, "", ids), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_SetPelvisDOFs(id_, &flags, "", nullptr), KVSERR_NULL_POINTER);
  ASSERT_EQ(KVS_SetPelvisDOFs(id_, &flags, "", ids), KVSERR_OK);
  ASSERT_NE(ids[0], -1);
  ASSERT_NE(ids[1], -1);
  const Point3d ghz = manikin().getInnerModel().findBodyPoint("GHZ").getWorldCoordinates();
  {
    Snapshot s;
    ASSERT_EQ(Snap(s), KVSERR_OK);
    const tPelvisDOFRestri& r = s.pelvis.rotation;
    EXPECT_EQ(r.id, ids[0]);
    EXPECT_EQ(r.fixed[0], 1);
    EXPECT_EQ(r.fixed[1], 0);
    EXPECT_EQ(r.fixed[2], 0);
    // Reverse angle order, radians as kept.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.values[k], angles[2 - k] * kPi / 180, 1e-12) << k;
    const tPelvisDOFRestri& t = s.pelvis.translation;
    EXPECT_EQ(t.id, ids[1]);
    EXPECT_EQ(t.fixed[0], 0);
    EXPECT_EQ(t.fixed[1], 1);
    EXPECT_EQ(t.fixed[2], 0);  // any value but JF_FIXED is free
    // The values of the start body part's translations, which the
    // restriction holds (not the world place of "GHZ", which lies above).
    BodyPart start = manikin().findBodyPart("STE");
    ASSERT_TRUE(start.isValid());
    for (int i = 0; i < start.getNumDOFs(); ++i) {
      const std::string& dof = start.getDOFName(i);
      if (dof.rfind("Translation-", 0) == 0) {
        // The last letter gives the index: "Translation-x" gives 0, "Translation-y" 1 and
        // "Translation-z" 2.
        EXPECT_EQ(t.values[dof.back() - 'x'], start.getCurrentValue(i)) << dof;
      }
    }
    // The two heights do differ, so the check above can tell which place the restriction holds.
    EXPECT_NE(t.values[2], ghz.z());
  }
  // Again: the same restrictions are updated.
  long again[2] = {0, 0};
  ASSERT_EQ(KVS_SetPelvisDOFs(id_, &flags, "", again), KVSERR_OK);
  EXPECT_EQ(again[0], ids[0]);
  EXPECT_EQ(again[1], ids[1]);
  tPelvisDOFs free{{JF_FREE, JF_FREE, JF_FREE}, {JF_FREE, JF_FREE, JF_FREE}};
  // With no axis fixed, both restrictions are removed and both identifiers become -1.
  ASSERT_EQ(KVS_SetPelvisDOFs(id_, &free, "", again), KVSERR_OK);
  EXPECT_EQ(again[0], -1);
  EXPECT_EQ(again[1], -1);
  EXPECT_EQ(task().getNumOfRestrictions(), 0);
}

TEST_F(KvsRestrTest, AnEmptyTaskGivesAnEmptySnapshot) {
  Snapshot s;
  // Values that an empty task cannot have, so the defaults checked below must have been written by
  // the call.
  s.pelvis.rotation.id = 5;
  s.grips.left.gripMode = 3;
  // A single null output, here the list of fixations, is enough for the whole call to be refused.
  EXPECT_EQ(KVS_GetRestrictions(id_, &s.pelvis, &s.joints.list, &s.grips, nullptr, &s.targets.list,
                                &s.limits.list),
            KVSERR_NULL_POINTER);
  ASSERT_EQ(Snap(s), KVSERR_OK);
  for (const auto* l : {&s.joints.list, &s.fixes.list, &s.targets.list, &s.limits.list}) {
    EXPECT_EQ(l->count, 0);
    EXPECT_EQ(l->entries, nullptr);
  }
  // Even an empty list carries its type.
  EXPECT_EQ(s.joints.list.type, RT_JOINT_FIXATION);
  EXPECT_EQ(s.fixes.list.type, RT_POINT_FIXATION);
  EXPECT_EQ(s.targets.list.type, RT_TARGET_POINT);
  EXPECT_EQ(s.limits.list.type, RT_LIMIT_SURF_POINT);
  for (const tPelvisDOFRestri* h : {&s.pelvis.rotation, &s.pelvis.translation}) {
    EXPECT_EQ(h->id, -1);
    EXPECT_EQ(h->state, RESTR_INACTIVE);
    EXPECT_EQ(h->condition, nullptr);
  }
  for (const tGripRestri* g : {&s.grips.right, &s.grips.left}) {
    EXPECT_EQ(g->id, -1);
    EXPECT_EQ(g->gripMode, GRIP_FREE);
    EXPECT_EQ(g->state, RESTR_INACTIVE);
  }
}

// Uses no fixture, so no session has set up the interface for these calls.
TEST(KvsRestrFrame, CallsBeforeInitialisationAreRefused) {
  long value = 0;
  EXPECT_EQ(KVS_GetRestriState(1, 0, 1, &value), KVSERR_NOT_INITIALIZED);
  // The null output is found before the missing initialisation, so its code wins; the null name
  // below behaves the same way.
  EXPECT_EQ(KVS_GetRestriState(1, 0, 1, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DefineTargetRestri(1, "A", "B", "", 0, &value), KVSERR_NOT_INITIALIZED);
  // The identifier is set to -1 even when the call is refused this early.
  EXPECT_EQ(value, -1);
  EXPECT_EQ(KVS_DefineTargetRestri(1, "A", nullptr, "", 0, &value), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DelAllRestrictions(1), KVSERR_NOT_INITIALIZED);
}

}  // namespace KORVEL_UNITY_ID
