// The line of sight and the vision circles through the flat interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;

// The joints' limits and values are in radians and the flat interface speaks degrees, so the tests
// multiply by 180 / kPi before comparing.
constexpr double kPi = 3.141592653589793;

// Each test gets its own manikin plus facade handles on its line of sight and the joint that line
// starts at. What the KVS_ calls report can thus be checked against the model itself, and a test
// can alter the joint beneath the interface. The base class opens the session before SetUp and
// closes it after TearDown.
class KvsSightTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    ASSERT_GT(id_, 0);
    man_ = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
    line_ = man_.getInnerModel().findBodyPart("SEH");
    ASSERT_TRUE(line_.isValid());
    eye_ = line_.getStartJoint();
    ASSERT_TRUE(eye_.isValid());
    // Degree of freedom 0 of the line must be its length: Failures narrows it by that index.
    ASSERT_EQ(line_.getDOFName(0), "LFIX");
  }
  // The circle angles outlive KVS_End, so without this reset one test's angles would reach the
  // next. The reset fails on a closed session, so a test that calls KVS_End must call KVS_Init
  // again before it returns.
  void TearDown() override { EXPECT_EQ(KVS_ResetVisCircleAngles(), KVSERR_OK); }

  // Reads the length back from the interface, so that checks see the stored value and not the one
  // passed in.
  double length() {
    long eye = 0;
    t3DAngle angles;
    double value = -1;
    EXPECT_EQ(KVS_GetSightInfo(id_, &eye, &angles, &value), KVSERR_OK);
    return value;
  }

  long id_ = -1;
  // The handles start around no object, since the manikin exists only once SetUp has created it.
  Manikin man_{nullptr, false};
  BodyPart line_{nullptr, false};
  IJoint eye_{nullptr, false};
};

TEST_F(KvsSightTest, VisionCirclesFollowTheFixationDistance) {
  const t3DAngle none = {0, 0, 0};
  for (double d : {1000.0, 350.0}) {
    // Absolute length with an incremental zero turn: only the distance changes, the direction
    // stays.
    ASSERT_EQ(KVS_MoveLineOfSight(id_, d, AM_ABSOLUTE, &none, AM_INCREMENTAL), KVSERR_OK);
    tEyeCoordInfo info{};
    ASSERT_EQ(KVS_GetCurEyeCoordInfo(id_, &info), KVSERR_OK);
    const double dx = info.fixation.x - info.eye.x, dy = info.fixation.y - info.eye.y,
                 dz = info.fixation.z - info.eye.z;
    // Measured between the two reported points, so the circles are checked against the geometry
    // and not against d.
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    long eye = 0;
    tVisCircles circles{};
    ASSERT_EQ(KVS_GetCurVisCircles(id_, &eye, &circles), KVSERR_OK);
    EXPECT_NEAR(circles.distance, distance, 1e-9);
    // A circle's radius is tan(angle) * distance, here with the default angles of 2.5, 15 and 50
    // degrees.
    EXPECT_NEAR(circles.radius[0], std::tan(2.5 * kPi / 180) * distance, 1e-9);
    EXPECT_NEAR(circles.radius[1], std::tan(15 * kPi / 180) * distance, 1e-9);
    EXPECT_NEAR(circles.radius[2], std::tan(50 * kPi / 180) * distance, 1e-9);
    // The normal is the unit vector from the eye to the fixation point, so scaling it by the
    // distance gives the difference back.
    EXPECT_NEAR(circles.normal.x * distance, dx, 1e-9);
    EXPECT_NEAR(circles.normal.z * distance, dz, 1e-9);
    EXPECT_EQ(circles.centre.y, info.fixation.y);
    if (d == 1000.0) {
      // tan(15 degrees) is 0.267949, hence 267.949 at 1000. This also ties the measured distance
      // to the requested one.
      EXPECT_NEAR(circles.radius[1], 267.949, 1e-3);
    }
  }
  ASSERT_EQ(KVS_SetVisCircleAngles(1, 20, 45), KVSERR_OK);
  long eye = 0;
  tVisCircles circles{};
  ASSERT_EQ(KVS_GetCurVisCircles(id_, &eye, &circles), KVSERR_OK);
  // tan(45 degrees) is 1, so the radius equals the distance.
  EXPECT_NEAR(circles.radius[2], circles.distance, 1e-9);
}

TEST_F(KvsSightTest, VisionCircleAnglesAreCheckedAndOutliveTheSession) {
  struct Case {
    double a, b, c;
    long result;
  };
  // Each angle must lie within bounds that admit 0.01 and 89.99 but not 0.009 or 90, and the three
  // must rise by a small gap: 10 to 10.0005 is refused, 10 to 10.002 passes. NaN compares false
  // with everything, so a check that only looks for values outside the bounds would let it
  // through.
  for (const Case& c :
       {Case{0.01, 15, 89.99, KVSERR_OK}, Case{0.009, 15, 50, 2203}, Case{10, 10.0005, 50, 2204},
        Case{10, 10.002, 50, KVSERR_OK}, Case{30, 20, 50, 2204}, Case{10, 20, 90, 2203},
        Case{10, 50, 50, 2204}, Case{std::nan(""), 20, 50, 2203}}) {
    double before[3], after[3];
    ASSERT_EQ(KVS_GetVisCircleAngles(&before[0], &before[1], &before[2]), KVSERR_OK);
    EXPECT_EQ(KVS_SetVisCircleAngles(c.a, c.b, c.c), c.result) << c.a << " " << c.b;
    ASSERT_EQ(KVS_GetVisCircleAngles(&after[0], &after[1], &after[2]), KVSERR_OK);
    // Null stands for success, when the new values are expected. A refused call must keep the
    // whole earlier triple: after the first case, {0.009, 15, 50} still leaves 89.99 as the third
    // angle.
    const double* want = c.result == KVSERR_OK ? nullptr : before;
    EXPECT_EQ(after[0], want ? want[0] : c.a);
    EXPECT_EQ(after[2], want ? want[2] : c.c);
  }
  ASSERT_EQ(KVS_SetVisCircleAngles(3, 6, 9), KVSERR_OK);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  double a = 0, b = 0, c = 0;
  EXPECT_EQ(KVS_GetVisCircleAngles(&a, &b, &c), KVSERR_NOT_INITIALIZED);
  // The 4 must not be stored while the session is closed; the 3 read after KVS_Init shows that.
  EXPECT_EQ(KVS_SetVisCircleAngles(4, 6, 9), KVSERR_NOT_INITIALIZED);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
  ASSERT_EQ(KVS_GetVisCircleAngles(&a, &b, &c), KVSERR_OK);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(c, 9);
  ASSERT_EQ(KVS_ResetVisCircleAngles(), KVSERR_OK);
  ASSERT_EQ(KVS_GetVisCircleAngles(&a, &b, &c), KVSERR_OK);
  EXPECT_EQ(b, 15);
  EXPECT_EQ(KVS_GetVisCircleAngles(&a, nullptr, &c), KVSERR_NULL_POINTER);
}

TEST_F(KvsSightTest, MovingTheLineOfSight) {
  // Absolute angles inside the limits come back in degrees; incremental
  // ones add.
  t3DAngle set = {0, 0, 0};
  for (int i = 0; i < eye_.getNumDOFs(); ++i) {
    // The index is 1, 2 or 3 for an x, y or z angle and 0 for a degree of freedom that is no
    // angle, hence the slot k - 1.
    const int k = KvsJointAngle::getAngleIndex(eye_, i);
    double lo = 0, hi = 0;
    eye_.getLimits(i, lo, hi);
    // Two fifths of the way up the range: limits of -0.5 and 0.5 radians give -0.1, or about -5.73
    // degrees.
    if (k != 0) set[k - 1] = (lo + 0.4 * (hi - lo)) * 180 / kPi;
  }
  ASSERT_EQ(KVS_MoveLineOfSight(id_, 800, AM_ABSOLUTE, &set, AM_ABSOLUTE), KVSERR_OK);
  const t3DAngle step = {0.5, 0.5, 0.5};
  ASSERT_EQ(KVS_MoveLineOfSight(id_, 25, AM_INCREMENTAL, &step, AM_INCREMENTAL), KVSERR_OK);
  long eye = 0;
  t3DAngle got = {9, 9, 9};
  double len = 0;
  ASSERT_EQ(KVS_GetSightInfo(id_, &eye, &got, &len), KVSERR_OK);
  EXPECT_EQ(eye, eye_.getName() == "GAUM"   ? EYE_MID
                 : eye_.getName() == "GAUR" ? EYE_RIGHT
                                            : EYE_LEFT);
  // 800 absolute plus 25 incremental.
  EXPECT_NEAR(len, 825, 1e-9);
  for (int i = 0; i < eye_.getNumDOFs(); ++i) {
    const int k = KvsJointAngle::getAngleIndex(eye_, i);
    if (k != 0) {
      EXPECT_NEAR(got[k - 1], set[k - 1] + 0.5, 1e-9) << k;
    }
  }
  // Incremental zero changes nothing; a third mode is refused.
  const t3DAngle zero = {0, 0, 0};
  ASSERT_EQ(KVS_MoveLineOfSight(id_, 0, AM_INCREMENTAL, &zero, AM_INCREMENTAL), KVSERR_OK);
  t3DAngle again;
  ASSERT_EQ(KVS_GetSightInfo(id_, &eye, &again, &len), KVSERR_OK);
  // Compared exactly: adding zero must not let the angle drift through the conversion between
  // degrees and radians.
  EXPECT_EQ(again[0], got[0]);
  EXPECT_EQ(len, 825);
  EXPECT_EQ(KVS_MoveLineOfSight(id_, 0, AM_SET, &zero, AM_ABSOLUTE), KVSERR_INVALID_APPL_MODE);
  EXPECT_EQ(KVS_MoveLineOfSight(id_, 0, AM_ABSOLUTE, &zero, AM_SET), KVSERR_INVALID_APPL_MODE);
  EXPECT_EQ(length(), 825);

  // The length's tolerance: just beyond the limit is pulled onto it; far
  // beyond leaves the length, without failure.
  tSightAngleLimits limits{};
  double lower = 0, upper = 0;
  ASSERT_EQ(KVS_GetSightAngleLimits(id_, &limits, &lower, &upper), KVSERR_OK);
  ASSERT_LT(lower, upper);
  EXPECT_EQ(KVS_MoveLineOfSight(id_, upper + 0.0005, AM_ABSOLUTE, &zero, AM_INCREMENTAL),
            KVSERR_OK);
  EXPECT_EQ(length(), upper);
  // Moves away from the limit first, so that a length left alone (600) can be told from one pulled
  // onto the limit.
  ASSERT_EQ(KVS_MoveLineOfSight(id_, 600, AM_ABSOLUTE, &zero, AM_INCREMENTAL), KVSERR_OK);
  EXPECT_EQ(KVS_MoveLineOfSight(id_, upper + 1, AM_ABSOLUTE, &zero, AM_INCREMENTAL), KVSERR_OK);
  EXPECT_EQ(length(), 600);
  EXPECT_EQ(KVS_MoveLineOfSight(id_, lower - 0.0005, AM_ABSOLUTE, &zero, AM_INCREMENTAL),
            KVSERR_OK);
  EXPECT_EQ(length(), lower);

  // KVS_SetLineOfVisionLength clamps, and refuses what is no length.
  EXPECT_EQ(KVS_SetLineOfVisionLength(id_, upper + 100), KVSERR_OK);
  EXPECT_EQ(length(), upper);
  EXPECT_EQ(KVS_SetLineOfVisionLength(id_, 0), KVSERR_BODYDIM_OUT_OF_RANGE);
  // The length is checked before the manikin: -1 gives the range error even for an unknown
  // identifier, while a valid 500 gets as far as the missing manikin.
  EXPECT_EQ(KVS_SetLineOfVisionLength(id_ + 100, -1), KVSERR_BODYDIM_OUT_OF_RANGE);
  EXPECT_EQ(KVS_SetLineOfVisionLength(id_ + 100, 500), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(length(), upper);
}

TEST_F(KvsSightTest, EyesFixationAndDirection) {
  tAllEyesCoordInfo all{};
  ASSERT_EQ(KVS_GetAllEyesCoordInfo(id_, &all), KVSERR_OK);
  const Point3d left = man_.getInnerModel().findBodyPoint("GAUL").getWorldCoordinates();
  const Point3d right = man_.getInnerModel().findBodyPoint("GAUR").getWorldCoordinates();
  EXPECT_EQ(all.leftEye.x, left.x());
  EXPECT_EQ(all.rightEye.z, right.z());
  // The summed axis differences show that the two entries do not come from one and the same eye.
  EXPECT_GT(std::abs(all.leftEye.x - all.rightEye.x) + std::abs(all.leftEye.y - all.rightEye.y) +
                std::abs(all.leftEye.z - all.rightEye.z),
            20);
  tEyeCoordInfo cur{};
  ASSERT_EQ(KVS_GetCurEyeCoordInfo(id_, &cur), KVSERR_OK);
  EXPECT_EQ(cur.fixation.x, all.fixation.x);
  // The direction of sight is the y axis of the line's own coordinate system.
  const Vector3d y = line_.getCoordSys().getYAxis();
  EXPECT_EQ(cur.direction.y, y.y());
  EXPECT_EQ(all.direction.z, y.z());
  long state = 5;
  ASSERT_EQ(KVS_GetSightState(id_, &state), KVSERR_OK);
  EXPECT_EQ(state, 0);
}

TEST_F(KvsSightTest, EyeWithOnlyAYAngle) {
  // The standard eye turns about x and z; renamed, its first degree of
  // freedom becomes its y angle and the others no angles at all.
  NSModelFoundation::Joint* joint = eye_.getObject();
  ASSERT_GE(eye_.getNumDOFs(), 2);
  const int y_dof = 0;
  // The angle index follows from the name, so renaming the model's joint changes what the
  // interface takes for an angle.
  joint->setDOFName(0, eye_.getName() + "-y");
  for (int i = 1; i < eye_.getNumDOFs(); ++i) joint->setDOFName(i, "q" + std::to_string(i));
  ASSERT_EQ(KvsJointAngle::getAngleIndex(eye_, 0), 2);
  double lo = 0, hi = 0;
  eye_.getLimits(y_dof, lo, hi);
  tSightAngleLimits limits;
  // Filled with 7 so that the zeros expected below must have been written by the call, also for
  // angles the eye lacks.
  for (long& v : limits.defined) v = 7;
  double lower = -5, upper = -5;
  ASSERT_EQ(KVS_GetSightAngleLimits(id_, &limits, &lower, &upper), KVSERR_OK);
  EXPECT_EQ(limits.defined[0], 0);
  EXPECT_EQ(limits.defined[1], 1);
  EXPECT_EQ(limits.defined[2], 0);
  EXPECT_EQ(limits.limited[1], hi > lo ? 1 : 0);
  EXPECT_EQ(limits.limits[0][0], 0);
  EXPECT_EQ(limits.limits[2][1], 0);
  EXPECT_NEAR(limits.limits[1][1], hi * 180 / kPi, 1e-12);

  const double others = eye_.getCurrentValue(1);
  // The 5s address x and z angles this eye does not have. They must be ignored without failure and
  // read back as 0.
  const t3DAngle move = {5, (lo + hi) / 2 * 180 / kPi, 5};
  ASSERT_EQ(KVS_MoveLineOfSight(id_, 0, AM_INCREMENTAL, &move, AM_ABSOLUTE), KVSERR_OK);
  long eye = 0;
  t3DAngle got = {9, 9, 9};
  double len = 0;
  ASSERT_EQ(KVS_GetSightInfo(id_, &eye, &got, &len), KVSERR_OK);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[2], 0);
  EXPECT_NEAR(got[1], move[1], 1e-9);
  EXPECT_EQ(eye_.getCurrentValue(1), others);
}

TEST_F(KvsSightTest, Failures) {
  long eye = 3;
  t3DAngle angles = {4, 4, 4};
  double len = 4;
  EXPECT_EQ(KVS_GetSightInfo(id_, &eye, nullptr, &len), KVSERR_NULL_POINTER);
  // An unknown manikin still clears the outputs: the 4s become 0.
  EXPECT_EQ(KVS_GetSightInfo(id_ + 100, &eye, &angles, &len), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(angles[1], 0);
  EXPECT_EQ(len, 0);
  tSightAngleLimits limits;
  limits.limits[2][1] = 5;
  double lo = 0;
  EXPECT_EQ(KVS_GetSightAngleLimits(id_ + 100, &limits, &lo, &lo), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(limits.limits[2][1], 0);
  EXPECT_EQ(KVS_MoveLineOfSight(id_, 0, AM_ABSOLUTE, nullptr, AM_ABSOLUTE), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetCurVisCircles(id_, &eye, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetCurEyeCoordInfo(id_, nullptr), KVSERR_NULL_POINTER);
  // The null pointer is reported before the unknown manikin.
  EXPECT_EQ(KVS_GetAllEyesCoordInfo(id_ + 100, nullptr), KVSERR_NULL_POINTER);

  // Eye and fixation point at one place: the length's range narrowed to 0.
  line_.getObject()->setLimits(0, 0, 0);
  // The 1 is clamped into the range 0 to 0. With no distance between eye and fixation point there
  // is no direction for the circles' normal.
  ASSERT_EQ(KVS_SetLineOfVisionLength(id_, 1), KVSERR_OK);
  ASSERT_EQ(length(), 0);
  tVisCircles circles{};
  EXPECT_EQ(KVS_GetCurVisCircles(id_, &eye, &circles), KVSERR_SIGHT_PARAMETER);

  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_GetSightState(id_, &eye), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_ResetVisCircleAngles(), KVSERR_NOT_INITIALIZED);
  // TearDown and the base destructor both need an open session.
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace KORVEL_UNITY_ID
