// Drag-link chains through the flat interface: reaching a target, the
// elements and targets handed to the kernel, the parameter tables, and the
// chain's end with its manikin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/flat_interface/kvs_dragchain.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::NSPosturePrediction::DirectionRestriction;
using NSCommonCode::NSPosturePrediction::FixedPointRestriction;
using NSKorvel::NSInterface::IInverseKinematics;
using NSKorvel::NSInterface::Manikin;

constexpr double kPi = 3.141592653589793;

// Each test starts with a fresh manikin "a", held both as the identifier id_ for the KVS_ calls
// and as the handle man_ for looking into the model. The two must name the same manikin, so a test
// that replaces one has to replace the other.
class KvsDragChainTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    // A fatal failure here leaves SetUp at once, and gtest then skips the test body, so no test
    // runs with the null handle.
    ASSERT_GT(id_, 0);
    man_ = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
  }
  // The parameter tables outlive KVS_End, so entries left by one test would be seen by the next.
  // Types 0 and 1 are both cleared; the identifier 0 does not matter, as a reset reaches every
  // manikin's entries.
  ~KvsDragChainTest() override {
    KVS_DragLinkChainResetDOFParameters(0, 0);
    KVS_DragLinkChainResetDOFParameters(0, 1);
  }
  // The lookup goes through man_, so the identifier belongs to the manikin man_ holds at the time
  // of the call.
  long point(const char* name) { return KvsId::getId(man_.getInnerModel().findBodyPoint(name)); }
  long joint(const char* name) { return KvsId::getId(man_.findJoint(name)); }
  // Returns a copy of the position at the moment of the call: a stored result stays at the old
  // place, while a new call after a Calc shows where the point has moved.
  Point3d where(const char* name) {
    return man_.getInnerModel().findBodyPoint(name).getWorldCoordinates();
  }
  // The defaults ask for a position without axes. The angle is given in degrees here, unlike the
  // array form, which takes 1 - cos of it.
  static tDragLinkChainElement element(long point, long axes = 0, double angle = 90,
                                       double distance = 1.0) {
    return tDragLinkChainElement{point, 1, axes, 1, angle, distance};
  }
  static t3DPoint at(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }
  // Null when the manikin has no chain or the element has no restriction of that type. The cast is
  // unchecked, so R must fit the type: FixedPointRestriction for FIXED_POINT, DirectionRestriction
  // for the three directions. The pointer is the one in the chain's own map; fetch it again once a
  // chain has been ended and another made.
  template <class R>
  R* restriction(int element, IInverseKinematics::RestrictionType type) {
    IInverseKinematics* chain = kvsDragLinkChain(id_);
    if (!chain) return nullptr;
    const auto it = chain->getRestrictions().find({element, type});
    return it == chain->getRestrictions().end() ? nullptr : static_cast<R*>(it->second);
  }

  long id_ = -1;
  Manikin man_{nullptr, false};
};

TEST_F(KvsDragChainTest, WristReachesItsTarget) {
  // The shoulder-wrist chain: a reachable target within the tolerance.
  const double tolerance = 1.0;
  const tDragLinkChainElement wrist = element(point("GHAR"), 0, 90, tolerance);
  ASSERT_EQ(KVS_DragLinkChainInit(id_, point("GSR"), &wrist, 1, 0, 0), KVSERR_OK);
  const Point3d shoulder = where("GSR");
  // Both steps run on one chain. The second goal is measured from where the first solve left the
  // wrist, so it also covers a Calc that starts from a solved posture.
  for (const Vector3d& step : {Vector3d(150, -50, 200), Vector3d(60, 40, 120)}) {
    const Point3d goal = where("GHAR") + step;
    // The goal must lie nearer to the shoulder than the wrist does now, so the arm can reach it by
    // bending. If the manikin's starting posture changes, this stops the test before the solver is
    // blamed.
    ASSERT_LT((goal - shoulder).length(), (where("GHAR") - shoulder).length());
    const tDragLinkChainTarget target{at(goal), {}, {}, {}};
    ASSERT_EQ(KVS_DragLinkChainCalc(id_, &target, 1), KVSERR_OK);
    EXPECT_LE((where("GHAR") - goal).length(), tolerance + 1e-9);
    // The shoulder is the chain's start, so a solve must move the wrist without dragging the
    // shoulder along.
    EXPECT_LT((where("GSR") - shoulder).length(), 1e-9);
  }
  ASSERT_EQ(KVS_DragLinkChainDeInit(id_, AS_END), KVSERR_OK);
  EXPECT_EQ(kvsDragLinkChain(id_), nullptr);
}

// A chain made with usePostureModel 2 has the posture at its making as
// its reference.  The shoulder-wrist chain has more freedom than its one
// point fixes (the arm turns about the line from shoulder to wrist): solved
// from two starts half a degree apart, both end with the elbow in one
// place, drawn towards the reference; without it each end keeps its start's
// turn.
TEST_F(KvsDragChainTest, AChainWithAReferenceEndsAlikeFromStartsHalfADegreeApart) {
  const long shoulder = joint("GSR"), elbow = joint("GELR");
  const tDragLinkChainElement wrist = element(point("GHAR"), 0, 90, 0.1);
  // Fixed before any joint is moved, so every solve below aims at the same place whatever posture
  // it starts from.
  const Point3d goal = where("GHAR") + Vector3d(120, -40, 160);
  t3DAngle s0 = {0, 0, 0}, e0 = {0, 0, 0};
  ASSERT_EQ(KVS_GetJointAngles(id_, shoulder, &s0), KVSERR_OK);
  ASSERT_EQ(KVS_GetJointAngles(id_, elbow, &e0), KVSERR_OK);
  // Sets both joints absolutely, so the result does not depend on the posture before. The lambda
  // returns nothing because ASSERT_ needs a void function; a failure leaves only the lambda, not
  // the test.
  const auto pose = [&](const t3DAngle& s, const t3DAngle& e) {
    ASSERT_EQ(KVS_MoveJoint(id_, shoulder, &s, AM_ABSOLUTE), KVSERR_OK);
    ASSERT_EQ(KVS_MoveJoint(id_, elbow, &e, AM_ABSOLUTE), KVSERR_OK);
  };
  const tDragLinkChainTarget target{at(goal), {}, {}, {}};
  // A posture on the target, from the arm raised forward and bent.
  pose({s0[0] + 10, s0[1] + 25, s0[2]}, {e0[0], e0[1] - 40, e0[2]});
  ASSERT_EQ(KVS_DragLinkChainInit(id_, shoulder, &wrist, 1, 0, 0), KVSERR_OK);
  ASSERT_EQ(KVS_DragLinkChainCalc(id_, &target, 1), KVSERR_OK);
  ASSERT_EQ(KVS_DragLinkChainDeInit(id_, AS_END), KVSERR_OK);
  ASSERT_LE((where("GHAR") - goal).length(), 0.1 + 1e-9);
  // The solved angles, with the wrist already on the goal. Reference and starts are all small
  // turns of the shoulder away from this posture.
  t3DAngle s1 = {0, 0, 0}, e1 = {0, 0, 0};
  ASSERT_EQ(KVS_GetJointAngles(id_, shoulder, &s1), KVSERR_OK);
  ASSERT_EQ(KVS_GetJointAngles(id_, elbow, &e1), KVSERR_OK);
  // The elbow where a chain made at the reference (the shoulder turned 3
  // degrees from there) ends from a start turned 1 + `turn` degrees the
  // other way.
  const auto solve = [&](long mode, double turn, Point3d& end) {
    pose({s1[0], s1[1], s1[2] + 3}, e1);
    // The order matters: Init comes while the arm stands at +3 degrees, which makes that the
    // reference in mode 2. Posing again before Init would make the start its own reference.
    ASSERT_EQ(KVS_DragLinkChainInit(id_, shoulder, &wrist, 1, mode, 0), KVSERR_OK);
    // With turn 0 the start is at -1 degree, 4 away from the reference; with turn 0.5 it is at
    // -1.5, 4.5 away.
    pose({s1[0], s1[1], s1[2] - 1 - turn}, e1);
    ASSERT_EQ(KVS_DragLinkChainCalc(id_, &target, 1), KVSERR_OK);
    ASSERT_EQ(KVS_DragLinkChainDeInit(id_, AS_END), KVSERR_OK);
    EXPECT_LE((where("GHAR") - goal).length(), 0.1 + 1e-9) << mode;
    end = where("GELR");
  };
  // Mode 0 is the control. It shows that the two starts really lead to elbows more than 0.5 apart;
  // without that, the closeness below 0.05 in mode 2 would prove nothing.
  for (long mode : {0L, 2L}) {
    Point3d a, b;
    solve(mode, 0.0, a);
    solve(mode, 0.5, b);
    if (mode == 0)
      EXPECT_GT((a - b).length(), 0.5);
    else
      EXPECT_LT((a - b).length(), 0.05);
  }
}

TEST_F(KvsDragChainTest, FewerTargetsThanElementsKeepTheOldOnes) {
  const tDragLinkChainElement elements[2] = {element(point("GHAR")), element(point("GELR"))};
  ASSERT_EQ(KVS_DragLinkChainInit(id_, 0, elements, 2, 0, 0), KVSERR_OK);
  // Kept from before the first solve, as it is both the elbow's target and the value expected to
  // survive the second Calc.
  const Point3d elbow = where("GELR");
  tDragLinkChainTarget targets[2] = {{at(where("GHAR")), {}, {}, {}}, {at(elbow), {}, {}, {}}};
  ASSERT_EQ(KVS_DragLinkChainCalc(id_, targets, 2), KVSERR_OK);
  const Point3d next = where("GHAR") + Vector3d(0, 0, 40);
  targets[0].position = at(next);
  targets[1].position = at(Point3d(1, 2, 3));  // not handed over
  // With a count of 1 only targets[0] is taken. Element 1 must still hold the elbow position from
  // the first call; had the second entry been read, it would be (1, 2, 3).
  ASSERT_EQ(KVS_DragLinkChainCalc(id_, targets, 1), KVSERR_OK);
  auto* first = restriction<FixedPointRestriction>(0, IInverseKinematics::FIXED_POINT);
  auto* second = restriction<FixedPointRestriction>(1, IInverseKinematics::FIXED_POINT);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->getFixedPoint(), next);
  EXPECT_EQ(second->getFixedPoint(), elbow);
}

TEST_F(KvsDragChainTest, ShortFormsBuildTheirElements) {
  // One element with orientation: first and third axis, 5 degrees, 1 mm.
  ASSERT_EQ(KVS_InitDragLinkChain(id_, point("GSR"), point("GHAR"), 1), KVSERR_OK);
  auto* fixed = restriction<FixedPointRestriction>(0, IInverseKinematics::FIXED_POINT);
  auto* first = restriction<DirectionRestriction>(0, IInverseKinematics::TANGENT_DIRECTION);
  auto* third = restriction<DirectionRestriction>(0, IInverseKinematics::BINORMAL_DIRECTION);
  ASSERT_TRUE(fixed && first && third);
  // Orientation in the short form means the first and third axes only, so no restriction may exist
  // for the second.
  EXPECT_EQ(restriction<DirectionRestriction>(0, IInverseKinematics::NORMAL_DIRECTION), nullptr);
  EXPECT_EQ(fixed->getTolerance(), 1.0);
  // The restriction keeps its angle tolerance as 1 - cos: 5 degrees become about 0.0038.
  EXPECT_NEAR(first->getTolerance(), 1 - std::cos(5 * kPi / 180), 1e-15);
  // Null axes are zero directions.
  const t3DPoint goal = at(where("GHAR") + Vector3d(0, 0, 30));
  // Deliberately not of unit length: it must come back from the restriction as (0, 0, -1).
  const t3DVector down{0, 0, -2};
  ASSERT_EQ(KVS_CalcDragLinkChain(id_, &goal, &down, nullptr), KVSERR_OK);
  // The pointers were fetched before the Calc, so this also shows that a Calc updates the existing
  // restrictions instead of building new ones.
  EXPECT_EQ(fixed->getFixedPoint(), Point3d(goal.x, goal.y, goal.z));
  EXPECT_NEAR((first->getDirection() - Vector3d(0, 0, -1)).length(), 0, 1e-12);
  EXPECT_EQ(third->getDirection().length(), 0);
  ASSERT_EQ(KVS_EndDragLinkChain(id_, AS_END), KVSERR_OK);

  // The array form: the tolerance comes as 1 - cos of the angle.
  const long ids[2] = {point("GHAR"), point("GELR")};
  // Element 0 has position and orientation, element 1 position only, which is why no tangent
  // restriction is expected for index 1 below.
  const long orient[2] = {1, 0}, position[2] = {1, 1}, reserved[2] = {0, 1};
  // 10 degrees give about 0.0152, which must arrive in the restriction unchanged. The 0.5 belongs
  // to the element without orientation.
  const double angles[2] = {1 - std::cos(10 * kPi / 180), 0.5}, distances[2] = {2, 3};
  ASSERT_EQ(KVS_DefineMultiDragLinkChain(id_, 0, ids, orient, position, reserved, angles, distances,
                                         0, 0, 2),
            KVSERR_OK);
  first = restriction<DirectionRestriction>(0, IInverseKinematics::TANGENT_DIRECTION);
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->getTolerance(), angles[0], 1e-12);
  EXPECT_EQ(restriction<DirectionRestriction>(1, IInverseKinematics::TANGENT_DIRECTION), nullptr);
  EXPECT_EQ(restriction<FixedPointRestriction>(1, IInverseKinematics::FIXED_POINT)->getTolerance(),
            3);
  const t3DPoint points[2] = {at(where("GHAR")), at(where("GELR"))};
  const t3DVector a1[2] = {{1, 0, 0}, {0, 1, 0}}, a3[2] = {{0, 0, 1}, {0, 0, 1}};
  ASSERT_EQ(KVS_CalcMultiDragLinkChain(id_, points, a1, a3, 2), KVSERR_OK);
  EXPECT_EQ(first->getDirection(), Vector3d(1, 0, 0));
  // Unlike KVS_CalcDragLinkChain, the array form does not take a null axis array. Neither this
  // refusal nor the next ends the chain, so the End after them still succeeds.
  EXPECT_EQ(KVS_CalcMultiDragLinkChain(id_, points, nullptr, a3, 2), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcMultiDragLinkChain(id_, points, a1, a3, -1), KVSERR_INVALID_PARAMETER);
  ASSERT_EQ(KVS_EndMultiDragLinkChain(id_, AS_END), KVSERR_OK);
  EXPECT_EQ(KVS_EndMultiDragLinkChain(id_, AS_END), KVSERR_CHAIN_NOT_INIT);
  EXPECT_EQ(KVS_DefineMultiDragLinkChain(id_, 0, ids, orient, position, reserved, angles, distances,
                                         0, 0, -2),
            KVSERR_INVALID_PARAMETER);
}

TEST_F(KvsDragChainTest, ParameterTables) {
  const long shoulder = point("GSR");
  ASSERT_EQ(KVS_DragLinkChainSetDOFParameter(id_, shoulder, DOF_X, 1, 0.5), KVSERR_OK);
  // A second value for the same joint and axis replaces the first: the table holds 0.75 alone, not
  // two entries or a sum.
  ASSERT_EQ(KVS_DragLinkChainSetDOFParameter(id_, shoulder, DOF_X, 1, 0.75), KVSERR_OK);
  ASSERT_EQ(KVS_DragLinkChainSetDOFParameter(id_, shoulder, DOF_Z, 0, 3.0), KVSERR_OK);
  // For an identifier without manikin too.
  ASSERT_EQ(KVS_DragLinkChainSetDOFParameter(77, shoulder, DOF_Y, 0, 4.0), KVSERR_OK);
  // The type comes first here and the manikin second, the reverse of the setter's order. Type 1
  // holds the weights, type 0 the dispersions, each keyed by point name and axis.
  const auto* weights = kvsDragLinkChainParameters(1, id_);
  ASSERT_NE(weights, nullptr);
  EXPECT_EQ(*weights, (std::map<std::string, double>{{"GSR-x", 0.75}}));
  EXPECT_EQ(*kvsDragLinkChainParameters(0, id_), (std::map<std::string, double>{{"GSR-z", 3.0}}));
  EXPECT_EQ(kvsDragLinkChainParameters(0, 77)->at("GSR-y"), 4.0);

  struct Case {
    long joint, dof, type, result;
  };
  // The first case has a bad axis and a bad type and must report the axis, which pins the order of
  // those two checks.
  for (const Case& c : {Case{shoulder, 21624, 5, KVSERR_INVALID_DOF},
                        Case{shoulder, DOF_Y, 5, KVSERR_INVALID_JOINT_PARAM_TYPE},
                        Case{point("PHPT"), DOF_Y, 1, KVSERR_INVALID_JOINT_ID},
                        Case{12345, DOF_Y, 1, KVSERR_INVALID_JOINT_ID}}) {
    EXPECT_EQ(KVS_DragLinkChainSetDOFParameter(id_, c.joint, c.dof, c.type, 1), c.result);
  }
  // The refused calls must have added nothing: GSR-x is still the only weight.
  EXPECT_EQ(kvsDragLinkChainParameters(1, id_)->size(), 1u);

  // Reset one type for every manikin; the other stays.
  EXPECT_EQ(KVS_DragLinkChainResetDOFParameters(id_, 2), KVSERR_INVALID_JOINT_PARAM_TYPE);
  // 999 names no manikin, yet the entries of id_ and 77 both go. A cleared table is reported as a
  // null pointer, not as an empty map.
  ASSERT_EQ(KVS_DragLinkChainResetDOFParameters(999, 0), KVSERR_OK);
  EXPECT_EQ(kvsDragLinkChainParameters(0, id_), nullptr);
  EXPECT_EQ(kvsDragLinkChainParameters(0, 77), nullptr);
  EXPECT_NE(kvsDragLinkChainParameters(1, id_), nullptr);

  // The multi form's modes: 1 weights, 3 and any other dispersions, 0 and
  // 2 clear.
  const t3DVector values{1, 2, 3};
  ASSERT_EQ(KVS_InitMultiDragLinkChain(id_, 7, shoulder, &values), KVSERR_OK);
  EXPECT_EQ(*kvsDragLinkChainParameters(0, id_),
            (std::map<std::string, double>{{"GSR-x", 1}, {"GSR-y", 2}, {"GSR-z", 3}}));
  ASSERT_EQ(KVS_InitMultiDragLinkChain(id_, 1, shoulder, &values), KVSERR_OK);
  EXPECT_EQ(kvsDragLinkChainParameters(1, id_)->at("GSR-z"), 3);
  // Mode 2 clears the dispersions and mode 0 the weights, each leaving the other table alone.
  // Clearing needs no values, so null is accepted here, while mode 3 refuses it below.
  ASSERT_EQ(KVS_InitMultiDragLinkChain(id_, 2, shoulder, nullptr), KVSERR_OK);
  EXPECT_EQ(kvsDragLinkChainParameters(0, id_), nullptr);
  EXPECT_NE(kvsDragLinkChainParameters(1, id_), nullptr);
  ASSERT_EQ(KVS_InitMultiDragLinkChain(id_, 0, shoulder, nullptr), KVSERR_OK);
  EXPECT_EQ(kvsDragLinkChainParameters(1, id_), nullptr);
  EXPECT_EQ(KVS_InitMultiDragLinkChain(id_, 3, 4242, &values), KVSERR_INVALID_JOINT_ID);
  EXPECT_EQ(KVS_InitMultiDragLinkChain(id_, 3, shoulder, nullptr), KVSERR_NULL_POINTER);

  // The tables outlive the session.
  ASSERT_EQ(KVS_DragLinkChainSetDOFParameter(id_, shoulder, DOF_X, 1, 0.5), KVSERR_OK);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
  // The manikin is gone with its session; id_ serves only as the key of the table.
  EXPECT_NE(kvsDragLinkChainParameters(1, id_), nullptr);
}

TEST_F(KvsDragChainTest, RefusedChainsAndCalls) {
  const tDragLinkChainElement wrist = element(point("GHAR"));
  const tDragLinkChainTarget target{at(where("GHAR")), {}, {}, {}};
  EXPECT_EQ(KVS_DragLinkChainCalc(id_, &target, 1), KVSERR_CHAIN_NOT_INIT);
  EXPECT_EQ(KVS_DragLinkChainDeInit(id_, 0), KVSERR_CHAIN_NOT_INIT);
  EXPECT_EQ(KVS_EndDragLinkChain(id_, AS_END), KVSERR_CHAIN_NOT_INIT);
  // Null arguments without a chain still give KVSERR_CHAIN_NOT_INIT, so the chain is looked for
  // before the pointers are checked.
  EXPECT_EQ(KVS_CalcDragLinkChain(id_, nullptr, nullptr, nullptr), KVSERR_CHAIN_NOT_INIT);

  struct Case {
    const char* what;
    long manikin, joint;
    const tDragLinkChainElement* elements;
    long count, result;
  };
  const tDragLinkChainElement nothing = element(9999);
  for (const Case& c :
       {Case{"null elements", id_, 0, nullptr, 1, KVSERR_NULL_POINTER},
        Case{"negative count", id_, 0, &wrist, -1, KVSERR_INVALID_PARAMETER},
        Case{"unknown manikin", id_ + 100, 0, &wrist, 1, KVSERR_NO_ACTIVE_MANIKIN},
        Case{"unknown point", id_, 0, &nothing, 1, KVSERR_INVALID_BODYPOINT},
        Case{"other arm", id_, point("GSL"), &wrist, 1, KVSERR_UNSPECIFIED_ERROR}}) {
    EXPECT_EQ(KVS_DragLinkChainInit(id_ == c.manikin ? id_ : c.manikin, c.joint, c.elements,
                                    c.count, 1, 1),
              c.result)
        << c.what;
    // A refused Init must leave no chain behind; otherwise the next case would get
    // KVSERR_CHAIN_ALREADY_INIT instead of its own error.
    EXPECT_EQ(kvsDragLinkChain(id_), nullptr) << c.what;
  }
  // After the refusals a chain can be made; a second is refused before any
  // other check, and the first stays usable.
  ASSERT_EQ(KVS_DragLinkChainInit(id_, point("GSR"), &wrist, 1, 1, 1), KVSERR_OK);
  EXPECT_EQ(KVS_DragLinkChainInit(id_, 0, nullptr, 5, 0, 0), KVSERR_CHAIN_ALREADY_INIT);
  EXPECT_EQ(KVS_InitDragLinkChain(id_, 0, point("GHAR"), 0), KVSERR_CHAIN_ALREADY_INIT);
  EXPECT_EQ(KVS_DragLinkChainCalc(id_, nullptr, 1), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DragLinkChainCalc(id_, &target, -3), KVSERR_INVALID_PARAMETER);
  // With a count of 0 no target is read, so null is allowed and the elements keep the targets they
  // have.
  EXPECT_EQ(KVS_DragLinkChainCalc(id_, nullptr, 0), KVSERR_OK);
  EXPECT_EQ(KVS_DragLinkChainCalc(id_, &target, 1), KVSERR_OK);
}

TEST_F(KvsDragChainTest, ChainEndsWithItsManikinAndTheSession) {
  const tDragLinkChainElement wrist = element(point("GHAR"));
  // Worked out before the manikin is deleted, because where() reads through man_, which must not
  // be used after that.
  const tDragLinkChainTarget target{at(where("GHAR") + Vector3d(0, 0, 50)), {}, {}, {}};
  ASSERT_EQ(KVS_DragLinkChainInit(id_, point("GSR"), &wrist, 1, 1, 1), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(id_), KVSERR_OK);
  // Nothing of the deleted manikin is reached (ASan).
  EXPECT_EQ(KVS_DragLinkChainCalc(id_, &target, 1), KVSERR_CHAIN_NOT_INIT);
  EXPECT_EQ(KVS_DragLinkChainDeInit(id_, 0), KVSERR_CHAIN_NOT_INIT);

  const long other = Create("b");
  ASSERT_GT(other, 0);
  Manikin b = KvsInterf::getInstance().getKvsManikin(other).getManikin();
  // Written out in full because point() would look in the deleted manikin "a"; the identifier has
  // to come from "b".
  const tDragLinkChainElement b_wrist{
      KvsId::getId(b.getInnerModel().findBodyPoint("GHAR")), 1, 0, 1, 90, 1};
  ASSERT_EQ(KVS_DragLinkChainInit(other, 0, &b_wrist, 1, 1, 1), KVSERR_OK);
  // Ends the session with the chain still open, so KVS_End itself has to drop it.
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_DragLinkChainCalc(other, &target, 1), KVSERR_CHAIN_NOT_INIT);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

TEST_F(KvsDragChainTest, TimingLinesOnlyWhenAsked) {
  // Gives back what one whole chain, with two solves, prints to stdout. The checks are EXPECT_
  // because ASSERT_ cannot be used in a function returning a value, and an early exit would leave
  // the capture running. The given id must be that of man_, as point() and where() use it.
  auto run = [&](long id) {
    const tDragLinkChainElement wrist = element(point("GHAR"));
    const tDragLinkChainTarget target{at(where("GHAR") + Vector3d(0, 0, 50)), {}, {}, {}};
    testing::internal::CaptureStdout();
    EXPECT_EQ(KVS_DragLinkChainInit(id, 0, &wrist, 1, 0, 0), KVSERR_OK);
    EXPECT_EQ(KVS_DragLinkChainCalc(id, &target, 1), KVSERR_OK);
    EXPECT_EQ(KVS_DragLinkChainCalc(id, &target, 1), KVSERR_OK);
    EXPECT_EQ(KVS_DragLinkChainDeInit(id, 0), KVSERR_OK);
    return testing::internal::GetCapturedStdout();
  };
  EXPECT_EQ(run(id_).find("KVS_DragLinkChain"), std::string::npos);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  // Must be set before KVS_Init. It is removed again before the chain runs and the lines still
  // appear, so the choice is made by then; removing it also keeps it from later tests in the
  // process.
  setenv("KORVEL_PERFORM_MEASURE_DLC", "", 1);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
  unsetenv("KORVEL_PERFORM_MEASURE_DLC");
  // The old manikin ended with its session, so identifier and handle are both renewed before run()
  // uses them.
  id_ = Create("timed");
  ASSERT_GT(id_, 0);
  man_ = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
  const std::string timed = run(id_);
  auto count = [&](const std::string& text) {
    int n = 0;
    // Each search resumes one character after the last match, so the loop always advances and
    // stops when find returns npos.
    for (std::size_t at = timed.find(text); at != std::string::npos; at = timed.find(text, at + 1))
      ++n;
    return n;
  };
  // "KVS_DragLinkChainInit" is not contained in "KVS_DragLinkChainDeInit", so the two counts do
  // not mix.
  EXPECT_EQ(count("KVS_DragLinkChainInit"), 1) << timed;
  EXPECT_EQ(count("KVS_DragLinkChainCalc"), 3) << timed;  // two calls and their average
  EXPECT_EQ(count("total average time for    2 calls"), 1) << timed;
  EXPECT_EQ(count("KVS_DragLinkChainDeInit"), 1) << timed;
}

}  // namespace KORVEL_UNITY_ID
