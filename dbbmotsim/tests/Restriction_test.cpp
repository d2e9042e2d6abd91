// The restrictions of the motion simulation on the standard Man: each kind
// defines exactly its one kernel restriction (read back directly), joint
// and pelvis restrictions leave the posture as it was (also when the kernel
// refuses), the error codes and the byte-exact descriptions.
#include "dbbmotsim/Restriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <list>
#include <sstream>

#include "base/str.h"
#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/ControlRestriction.h"
#include "dbbmotsim/FixationRestriction.h"
#include "dbbmotsim/HandRestriction.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/LimitRestriction.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/PelvisRestriction.h"
#include "dbbmotsim/PostureRestriction.h"
#include "dbbmotsim/TargetRestriction.h"
#include "dbbmotsim/tests/model_xml.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/motion_fixtures.h"

namespace KORVEL_UNITY_ID {

using namespace NSAnimCore;

// Applies restriction objects to a manikin in a live kernel session and compares what the kernel
// then holds with what was asked for. The fixture starts the kernel, fills the store and makes one
// manikin active; a test calls applyToManikin and fetches the outcome with Read into a Snapshot,
// whose List members release the kernel's arrays when it goes out of scope. AllAngles and Same
// show whether the posture moved on the way. The last two tests need no kernel: they check text,
// copies and coordinate lookup on plain objects.
struct List {
  tRestrictionList list{};
  // The release function takes a tListObject, so the list is put into an otherwise empty one and
  // LT_RESTRICTIONS picks the member to release. Don't copy a List: both copies would release the
  // same entries.
  ~List() {
    tListObject object{};
    object.restrictions = list;
    DestroyListObjectCont(&object, LT_RESTRICTIONS);
  }
  // The entries are untyped, so R has to be the struct that belongs to this kind of list. The
  // index is not checked; the tests assert the count first.
  template <class R>
  R& at(int i) {
    return static_cast<R*>(list.entries)[i];
  }
};

// Starts zeroed, so the destructor finds null texts and skips them if Read never filled it. The
// condition texts are freed one by one here, while the four lists free themselves.
struct Snapshot {
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  List joints, fixes, targets, limits;
  ~Snapshot() {
    for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                        &grips.right.condition, &grips.left.condition})
      if (*text) StrFreeF2(text, __FILE__, __LINE__);
  }
};

std::string Text(const Restriction& r) {
  std::ostringstream out;
  r.print(out);
  return out.str();
}

class Restrictions : public kvs_test::KvsSession {
 protected:
  // The order matters: the kernel must run before anything is created, and the manikin must be
  // active because restrictions read from XML take their missing angles from the active one.
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    store_.Fill();
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }

  // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
  // whatever the snapshot holds.
  void Read(Snapshot& s) {
    ASSERT_EQ(KVS_GetRestrictions(man_, &s.pelvis, &s.joints.list, &s.grips, &s.fixes.list,
                                  &s.targets.list, &s.limits.list),
              KVSERR_OK);
  }
  // Copies the angles out before the kernel's list is released, so a result can be kept and
  // compared after later kernel calls.
  std::vector<std::array<double, 3>> AllAngles() {
    tListObject object{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &object.joints), KVSERR_OK);
    std::vector<std::array<double, 3>> angles;
    for (int i = 0; i < object.joints.count; ++i)
      angles.push_back(
          {object.joints.angles[i][0], object.joints.angles[i][1], object.joints.angles[i][2]});
    DestroyListObjectCont(&object, LT_JOINTS);
    return angles;
  }
  // Compares bits, not values: 0.0 and -0.0 count as different, and no tolerance hides a small
  // drift. The sizes are compared first so that memcmp stays inside both vectors.
  static bool Same(const std::vector<std::array<double, 3>>& a,
                   const std::vector<std::array<double, 3>>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
  }

  korvel_test::MotionStore store_;
  long man_ = 0;
};

// Applies four kinds in a row and reads once at the end. A count of one per list shows that no
// restriction was defined twice and none replaced another.
TEST_F(Restrictions, FixationHandLimitAndTargetEachDefineTheirOne) {
  FixationRestriction fix("RG1R_0_6", {100, 200, 900}, "START", true);
  EXPECT_EQ(fix.applyToManikin(man_), 0);
  EXPECT_EQ(HandRestriction(HT_RIGHT, GRIP_MITTEN_LIKE_FIRMLY, "START", true).applyToManikin(man_),
            0);
  EXPECT_EQ(LimitRestriction("RG1L_0_6", "E", 25, {0, 0, 1}, "END", true).applyToManikin(man_), 0);
  EXPECT_EQ(TargetRestriction("RG1R_0_6", "P", "END", true).applyToManikin(man_), 0);
  Snapshot s;
  Read(s);
  ASSERT_EQ(s.fixes.list.count, 1);
  EXPECT_STREQ(s.fixes.at<tFixRestri>(0).bodyPointName, "RG1R_0_6");
  EXPECT_DOUBLE_EQ(s.fixes.at<tFixRestri>(0).point.y, 200);
  EXPECT_EQ(s.grips.right.gripMode, GRIP_MITTEN_LIKE_FIRMLY);
  ASSERT_EQ(s.limits.list.count, 1);
  EXPECT_STREQ(s.limits.at<tOrDistRestri>(0).geomObjName, "E");
  EXPECT_DOUBLE_EQ(s.limits.at<tOrDistRestri>(0).minDist, 25);
  ASSERT_EQ(s.targets.list.count, 1);
  EXPECT_STREQ(s.targets.at<tTargetRestri>(0).geomObjName, "P");
  EXPECT_EQ(s.joints.list.count, 0);
  // An id of -1 marks a pelvis restriction that is not set.
  EXPECT_EQ(s.pelvis.rotation.id, -1);
}

// An unknown object gives code 35 with the object's name. Otherwise the code tells the kind (60
// fixation, 61 target, 62 limit) and the message is the body point.
TEST_F(Restrictions, FailuresThrowTheirCodes) {
  const struct {
    const Restriction* r;
    bool otherManikin;
    int code;
    const char* message;
  } cases[] = {
      {new LimitRestriction("RG1L_0_6", "NoObject", 5, {0, 0, 1}, "K", true), false, 35,
       "NoObject"},
      {new LimitRestriction("RG1L_0_6", "E", 5, {0, 0, 0}, "K", true), false, 62, "RG1L_0_6"},
      {new LimitRestriction("RG1L_0_6", "E", 5, {0, 0, 1}, "K", true), true, 62, "RG1L_0_6"},
      {new TargetRestriction("RG1R_0_6", "[unknown]", "K", true), false, 35, "[unknown]"},
      {new TargetRestriction("RG1R_0_6", "P", "K", true), true, 61, "RG1R_0_6"},
      {new FixationRestriction("RG1R_0_6", {0, 0, 0}, "K", true), true, 60, "RG1R_0_6"},
  };
  for (const auto& c : cases) {
    try {
      // The shifted handle names no manikin of this test, so valid arguments still end in a
      // refusal. The object names in those rows exist, which keeps code 35 out of the way.
      c.r->applyToManikin(c.otherManikin ? man_ + 1000 : man_);
      ADD_FAILURE() << c.message;
    } catch (const BaseException& e) {
      EXPECT_EQ(e.getErrorCode(), c.code) << c.message;
      EXPECT_EQ(e.getMessage(), c.message);
    }
    // The table owns its objects through raw pointers; the delete stands after the try block so
    // that it runs whether or not the expected exception came.
    delete c.r;
  }
  Snapshot s;
  Read(s);
  // One sum covers three lists, since counts are not negative: a refused call must leave nothing
  // defined.
  EXPECT_EQ(s.limits.list.count + s.targets.list.count + s.fixes.list.count, 0);
  // A control restriction reports -1 by return value instead of throwing.
  EXPECT_EQ(ControlRestriction("RG1R_0_6", "1", "", "", "K").applyToManikin(man_), -1);
}

// The wanted angle lies 20 degrees from the current one. With an elbow at 10, the kernel
// restriction has to say 30 while the posture still reads 10 afterwards.
TEST_F(Restrictions, AJointIsFixedAtItsAnglesWhileThePostureKeepsThePrevious) {
  const t3DVector before = AC_GetJointAngles(man_, "GELR");
  const JointAngleRestriction r("GELR", {before.x + 20, before.y, before.z}, "GRASP");
  const auto all = AllAngles();
  ASSERT_EQ(r.applyToManikin(man_), 0);
  EXPECT_TRUE(Same(AllAngles(), all));
  Snapshot s;
  Read(s);
  ASSERT_EQ(s.joints.list.count, 1);
  EXPECT_STREQ(s.joints.at<tJointFixRestri>(0).jointName, "GELR");
  // Turns radians into degrees: a stored 0.5236 reads as about 30. The round trip costs some bits,
  // hence a tolerance below instead of equality.
  const double kDeg = 180.0 / M_PI;
  // The kernel keeps the fixed joint's angles in radians.
  EXPECT_NEAR(s.joints.at<tJointFixRestri>(0).angles[0] * kDeg, before.x + 20, 1e-6);
}

// No joint name is written down here; the test probes the kernel for one and then asks for angles
// that differ wherever the joint can move.
TEST_F(Restrictions, ARefusedJointFixationLeavesEveryAngleBitwise) {
  // A joint whose fixation the kernel refuses.
  tListObject object{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &object.joints), KVSERR_OK);
  std::string refused;
  t3DDof limits{};
  for (int i = 0; i < object.joints.count && refused.empty(); ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(man_, MPM_JOINT, object.joints.ids[i], OF_GENERIC, &name) != KVSERR_OK)
      continue;
    // The name is copied before the kernel's text is freed, as it is still needed below.
    const std::string joint = name;
    StrFreeF2(&name, __FILE__, __LINE__);
    t3DDof dofs{};
    // "GHZ" is left out because JointAngleRestriction turns it into a pelvis restriction, which is
    // not the path under test.
    if (joint == "GHZ" || KVS_GetJointAngleLimits(man_, object.joints.ids[i], &dofs) != KVSERR_OK)
      continue;
    long id = -1;
    // Probes by really defining the fixation. If the kernel accepts, the same joint is set
    // inactive again, so that no probe stays in force for the next joint or the check below.
    if (KVS_DefineJointFixRestri(man_, object.joints.ids[i], RESTR_ACTIVE, "", &id) != KVSERR_OK)
      refused = joint, limits = dofs;
    else
      KVS_DefineJointFixRestri(man_, object.joints.ids[i], RESTR_INACTIVE, "", &id);
  }
  DestroyListObjectCont(&object, LT_JOINTS);
  ASSERT_FALSE(refused.empty());
  // Taken after the probing, so the comparison covers the call under test alone.
  const auto all = AllAngles();
  // Angles at a limit other than the current one where the joint can move.
  // (On the standard Man the kernel refuses only joints without movable
  // degrees of freedom, so there the move changes nothing by itself; the
  // restoring call is made on this path all the same.)
  const t3DVector a = AC_GetJointAngles(man_, refused);
  const double now[3] = {a.x, a.y, a.z};
  tVector3 wanted{a.x, a.y, a.z};
  // Picks the first limit unless the joint already stands there, then the second. With limits 0
  // and 90, a joint at 30 is sent to 0 and a joint at 0 to 90. Fixed degrees of freedom keep their
  // current value.
  for (int d = 0; d < 3; ++d)
    if (limits.dofMovable[d])
      wanted[d] =
          now[d] != limits.dofLimits[d][0] ? limits.dofLimits[d][0] : limits.dofLimits[d][1];
  // A refusal by the kernel comes back as a nonzero result here, not as an exception as with
  // limits, targets and fixations.
  EXPECT_NE(JointAngleRestriction(refused, wanted, "K").applyToManikin(man_), 0);
  EXPECT_TRUE(Same(AllAngles(), all)) << refused;
}

// The joint name "GHZ" leads to the pelvis: its rotation gets fixed about three axes, no
// translation restriction arises and the joint list stays empty.
TEST_F(Restrictions, ThePelvisJointGivesRotationFixedTranslationFree) {
  t3DPoint p0{};
  t3DVector a0{};
  ASSERT_EQ(AC_GetStartElementCoordSys(man_, p0, a0), 0);
  const JointAngleRestriction r("GHZ", {a0.x, a0.y, a0.z + 5}, "START");
  ASSERT_EQ(r.applyToManikin(man_), 0);
  Snapshot s;
  Read(s);
  EXPECT_NE(s.pelvis.rotation.id, -1);
  EXPECT_EQ(s.pelvis.translation.id, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.pelvis.rotation.fixed[i], 1);
  EXPECT_EQ(s.joints.list.count, 0);
  t3DPoint p1{};
  t3DVector a1{};
  ASSERT_EQ(AC_GetStartElementCoordSys(man_, p1, a1), 0);
  EXPECT_NEAR(p1.x, p0.x, 1e-9);
  EXPECT_NEAR(p1.z, p0.z, 1e-9);
  // The restriction asked for 5 more on this angle, so a posture that was not put back would miss
  // by 5. Unlike the joint tests, this one allows a tiny rounding error.
  EXPECT_NEAR(a1.z, a0.z, 1e-9);
}

// Reads restrictions from XML elements with attributes left out, to pin down which gaps are
// filled, from where, and which ones throw.
TEST_F(Restrictions, ElementsOfTheAdditionalRestrictions) {
  motion_test::ModelXml joint("<JOINT_RESTRICTION KeyFrameName=\"K\" JointName=\"GELR\"/>");
  const t3DVector now = AC_GetJointAngles(man_, "GELR");
  const JointAngleRestriction j(joint.node());
  // The element gives no angles, so the constructor takes those of the active manikin; nothing
  // moves it in between, hence exact equality.
  EXPECT_EQ(j.getJointAngles(), (tVector3{now.x, now.y, now.z}));
  EXPECT_TRUE(j.isActive());
  motion_test::ModelXml hand(
      "<HAND_RESTRICTION KeyFrameName=\"K\" HandName=\"LEFT_HAND\" GraspingMode=\"PULL\"/>");
  EXPECT_EQ(HandRestriction(hand.node()).getGripMode(), GRIP_MITTEN_LIKE_PULL);
  motion_test::ModelXml grab(
      "<HAND_RESTRICTION KeyFrameName=\"K\" HandName=\"LEFT_HAND\" GraspingMode=\"GRAB\"/>");
  try {
    HandRestriction h(grab.node());
    ADD_FAILURE();
  } catch (const BaseException& e) {
    EXPECT_EQ(e.getErrorCode(), 24);
    EXPECT_EQ(e.getMessage(), "Unknown grip string ( GRAB )");
  }
  motion_test::ModelXml foot(
      "<HAND_RESTRICTION KeyFrameName=\"K\" HandName=\"FOOT\" GraspingMode=\"PULL\"/>");
  EXPECT_THROW(HandRestriction{foot.node()}, BaseException);
  motion_test::ModelXml target("<TARGET_RESTRICTION KeyFrameName=\"END\"/>");
  // Reading succeeds without a target and fills in "[unknown]"; the failure comes later, with code
  // 35, when it is applied.
  const TargetRestriction t(target.node());
  EXPECT_EQ(Text(t),
            "TargetRestriction: BodyPointName=><, TargetName=>[unknown]<, "
            "KeyFrameName=>END< ");
  motion_test::ModelXml limit("<LIMIT_RESTRICTION KeyFrameName=\"END\"/>");
  const LimitRestriction l(limit.node());
  EXPECT_EQ(l.getLimitDistance(), 0);
  // A missing direction becomes the zero vector, which can be read but is refused with code 62
  // when applied.
  EXPECT_EQ(l.getLimitDirection(), (tVector3{0, 0, 0}));
  motion_test::ModelXml none("<JOINT_RESTRICTION KeyFrameName=\"K\"/>");
  EXPECT_THROW(JointAngleRestriction{none.node()}, NS_XMLInputOutput::XMLInputOutputException);

  // The posture: one pelvis restriction and one per joint other than "GHZ".
  motion_test::ModelXml posture("<POSTURE_RESTRICTION KeyFrameName=\"P\"/>");
  const PostureRestriction snapshot(posture.node());
  ASSERT_TRUE(snapshot.getJointAngles().count("GHZ"));
  const auto expanded = snapshot.expand();
  // The sizes agree because "GHZ" becomes the pelvis restriction and each other joint its own: n
  // angles give 1 + (n - 1) restrictions. The pelvis comes first, so the loop below starts at 1.
  ASSERT_EQ(expanded.size(), snapshot.getJointAngles().size());
  const auto* pelvis = dynamic_cast<const PelvisRestriction*>(expanded.front().get());
  ASSERT_NE(pelvis, nullptr);
  // A posture holds the pelvis in all six degrees of freedom, whereas a single "GHZ" joint
  // restriction leaves translation free.
  EXPECT_EQ(pelvis->getDOFs(), (std::array<bool, 6>{true, true, true, true, true, true}));
  EXPECT_EQ(pelvis->getRotationAngles(), snapshot.getJointAngles().at("GHZ"));
  long ghz = 0;
  t3DPoint p{};
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "GHZ", &ghz), KVSERR_OK);
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, ghz, &p), KVSERR_OK);
  // The origin comes from the body point "GHZ", its angles from the joint of the same name.
  EXPECT_EQ(pelvis->getOrigin(), (tVector3{p.x, p.y, p.z}));
  for (size_t i = 1; i < expanded.size(); ++i)
    EXPECT_NE(dynamic_cast<const JointAngleRestriction&>(*expanded[i]).getJointName(), "GHZ");

  // Without an active manikin: zeros, and just the pelvis restriction.
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(JointAngleRestriction(joint.node()).getJointAngles(), (tVector3{0, 0, 0}));
  const PostureRestriction empty(posture.node());
  EXPECT_EQ(empty.getPosition(), (tVector3{0, 0, 0}));
  EXPECT_EQ(empty.expand().size(), 1u);
}

TEST(RestrictionText, EveryKindByteExact) {
  // Lives on the stack, so the loop must not delete it. The Y text "abc" is no number and does not
  // show up in the printed line.
  const ControlRestriction control("GHZ", "", "abc", "12.5", "END");
  const struct {
    const Restriction* r;
    const char* text;
  } cases[] = {
      {&control,
       "ControlRestriction: BodyPointName=>GHZ< , CoordinateZ=>12.5< KeyFrameName=>END< "},
      {new FixationRestriction("B", {1, 2.5, -3}, "S", true),
       "FixationRestriction: BodyPointName=>B<,Position=>1 2.5 -3<, KeyFrameName=>S< "},
      {new HandRestriction(HT_LEFT, GRIP_5F_TOUCH_W_INDEXFINGER_1, "S", true),
       "HandRestriction: HandType=>LEFT_HAND<, GripMode=>TIP_WITH_INDEX_FINGER<, "
       "KeyFrameName=>S< "},
      {new JointAngleRestriction("GELR", {10, 0, -5}, "S"),
       "JointAngleRestriction: JointName=>GELR<,JointAngles=>10 0 -5<, KeyFrameName=>S< "},
      {new LimitRestriction("B", "E", 12.25, {0, 0, 1}, "S", true),
       "LimitRestriction: BodyPointName=>B<, LimitDistance=>12.25<, KeyFrameName=>S< "},
      {new PelvisRestriction({true, true, true, false, false, false}, {1, 2, 3}, {0, 90, 0}, "S"),
       "PelvisRestriction: DOFs=>1 1 1 0 0 0<, Origin=> 1 2 3<, RotationAngles=> 0 90 0<, "
       "KeyFrameName=>S< "},
      {new TargetRestriction("B", "T", "S", false),
       "TargetRestriction: BodyPointName=>B<, TargetName=>T<, KeyFrameName=>S< "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(*c.r), c.text);
    std::unique_ptr<Restriction> copy(c.r->clone());
    EXPECT_EQ(Text(*copy), c.text);
    // The target row is created inactive, so a clone that forgot the flag and fell back to active
    // would show there.
    EXPECT_EQ(copy->isActive(), c.r->isActive());
    if (c.r != &control) delete c.r;
  }
  // Covers construction and printing in one statement: a hand type or grip mode without a text has
  // to throw somewhere along the way.
  EXPECT_THROW(Text(HandRestriction(20599, GRIP_MITTEN_LIKE_PULL, "S", true)), BaseException);
  EXPECT_THROW(Text(HandRestriction(HT_LEFT, 1, "S", true)), BaseException);
}

TEST(ControlRestrictions, CoordinatesAndTheFirstMatchOfAList) {
  const ControlRestriction only("GHZ", "", "abc", "12.5", "END");
  // Starts at -1 so that the zero written for an absent coordinate can be told from a value left
  // untouched.
  double value = -1;
  EXPECT_FALSE(only.getCoordinateValue(0, value));
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(only.hasCoordinate(1));
  EXPECT_TRUE(only.getCoordinateValue(2, value));
  EXPECT_EQ(value, 12.5);
  EXPECT_FALSE(only.hasCoordinate(3));
  const ControlRestriction second("GHZ", "", "", "7", "END");
  const ControlRestriction x("GHZ", "1", "", "", "END");
  const FixationRestriction other("GHZ", {0, 0, 0}, "END", true);
  // The order is part of the test. For Z, other is the wrong kind, x has no Z, only matches, and
  // second, which would match too, must not be returned.
  const std::list<const Restriction*> list = {&other, &x, &only, &second};
  EXPECT_EQ(AC_FindControlRestriction(list, "GHZ", 2, "END"), &only);
  EXPECT_EQ(AC_FindControlRestriction(list, "GHZ", 0, "END"), &x);
  // The "abc" in only does not count as a Y coordinate, so nothing in the list matches.
  EXPECT_EQ(AC_FindControlRestriction(list, "GHZ", 1, "END"), nullptr);
  EXPECT_EQ(AC_FindControlRestriction(list, "GHZ", 2, "START"), nullptr);
  EXPECT_EQ(AC_FindControlRestriction(list, "", 2, "END"), nullptr);
  EXPECT_EQ(AC_FindControlRestriction({}, "GHZ", 2, "END"), nullptr);
}

}  // namespace KORVEL_UNITY_ID
