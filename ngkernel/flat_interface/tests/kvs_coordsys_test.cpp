// Coordinate systems and the placement of the manikin through the flat
// interface; Eigen is the independent oracle of the transformations.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;

class KvsCoordSysTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    ASSERT_GT(id_, 0);
    man_ = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
    man_.getListOfJoints({}, joints_);
    ASSERT_GT(joints_.size(), 10u);
  }

  // The element's frame through the flat interface, as Eigen matrix.
  Eigen::Matrix4d frameOf(long element) {
    t3DPoint o{};
    t3DVector x{}, y{}, z{};
    EXPECT_EQ(KVS_GetElementCoordSys(id_, element, &o, &x, &y, &z), KVSERR_OK);
    Eigen::Matrix4d h = Eigen::Matrix4d::Identity();
    h.block<3, 1>(0, 0) << x.x, x.y, x.z;
    h.block<3, 1>(0, 1) << y.x, y.y, y.z;
    h.block<3, 1>(0, 2) << z.x, z.y, z.z;
    h.block<3, 1>(0, 3) << o.x, o.y, o.z;
    return h;
  }

  long id_ = -1;
  Manikin man_{nullptr, false};
  std::vector<IJoint> joints_;
};

TEST_F(KvsCoordSysTest, ChainTransformationEqualsTheFramesOfBothElements) {
  // A posture away from zero, so that no frame is axis-aligned by chance.
  for (std::size_t j = 0; j < joints_.size(); ++j) {
    for (int i = 0; i < joints_[j].getNumDOFs(); ++i) {
      double lo = 0, hi = 0;
      joints_[j].getLimits(i, lo, hi);
      joints_[j].setCurrentValue(i, lo + (hi - lo) * (0.3 + 0.05 * (j % 7)));
    }
  }
  int checked = 0;
  for (std::size_t a = 0; a < joints_.size(); a += 3) {
    for (std::size_t b = 0; b < joints_.size(); b += 5) {
      double m[16];
      t3DVector t{};
      ASSERT_EQ(KVS_GetChainTransformation(id_, KvsId::getId(joints_[a]), KvsId::getId(joints_[b]),
                                           m, &t),
                KVSERR_OK)
          << joints_[a].getName() << " " << joints_[b].getName();
      const Eigen::Matrix4d ha = frameOf(KvsId::getId(joints_[a].getParent()));
      const Eigen::Matrix4d hb = frameOf(KvsId::getId(joints_[b].getParent()));
      const Eigen::Matrix4d expected = ha.inverse() * hb;
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          const double want = c == 3 ? (r == 3 ? 1.0 : 0.0) : expected(r, c);
          EXPECT_NEAR(m[4 * r + c], want, 1e-9) << r << "," << c;
        }
      }
      EXPECT_NEAR(t.x, expected(0, 3), 1e-9);
      EXPECT_NEAR(t.y, expected(1, 3), 1e-9);
      EXPECT_NEAR(t.z, expected(2, 3), 1e-9);
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST_F(KvsCoordSysTest, SameElementGivesIdentityAndHPointUsesItsBodyPart) {
  IJoint joint = joints_[joints_.size() / 2];
  double m[16];
  t3DVector t{1, 1, 1};
  ASSERT_EQ(KVS_GetChainTransformation(id_, KvsId::getId(joint), KvsId::getId(joint), m, &t),
            KVSERR_OK);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], i % 5 == 0 ? 1 : 0, 1e-12) << i;
  EXPECT_NEAR(std::hypot(t.x, t.y, t.z), 0, 1e-9);

  IBodyPoint hpoint = man_.findBodyPoint("PHPT");
  ASSERT_TRUE(hpoint.isValid());
  ASSERT_EQ(KVS_GetChainTransformation(id_, KvsId::getId(joint), KvsId::getId(hpoint), m, &t),
            KVSERR_OK);
  const Eigen::Matrix4d expected = frameOf(KvsId::getId(joint.getParent())).inverse() *
                                   frameOf(KvsId::getId(hpoint.getParent()));
  EXPECT_NEAR(m[1], expected(0, 1), 1e-9);
  EXPECT_NEAR(t.y, expected(1, 3), 1e-9);
}

TEST_F(KvsCoordSysTest, JointFramesAreOrthonormalAtTheJoint) {
  for (IJoint& joint : joints_) {
    double m[16];
    ASSERT_EQ(KVS_GetHomogeneJointTrafo(id_, KvsId::getId(joint), m), KVSERR_OK);
    Eigen::Matrix4d h;
    for (int i = 0; i < 16; ++i) h(i / 4, i % 4) = m[i];
    const Eigen::Matrix3d r = h.block<3, 3>(0, 0);
    EXPECT_TRUE((r.transpose() * r).isApprox(Eigen::Matrix3d::Identity(), 1e-9)) << joint.getName();
    const Point3d at = joint.getWorldCoordinates();
    EXPECT_NEAR(m[3], at.x(), 1e-9);
    EXPECT_NEAR(m[7], at.y(), 1e-9);
    EXPECT_NEAR(m[11], at.z(), 1e-9);
    EXPECT_EQ(h.row(3), Eigen::RowVector4d(0, 0, 0, 1));
  }
}

TEST_F(KvsCoordSysTest, StartElementPlacementRoundTripsInRadians) {
  IJoint hip = man_.getInnerModel().findJoint("GHZ");
  ASSERT_TRUE(hip.isValid());
  t3DAngle angles = {0, 0, 0};
  // Inside the limits: each angle a quarter of the way into its range.
  for (int i = 0; i < hip.getNumDOFs(); ++i) {
    double lo = 0, hi = 0;
    hip.getLimits(i, lo, hi);
    const int k = KvsJointAngle::getAngleIndex(hip, i);
    if (k != 0) angles[k - 1] = lo + 0.25 * (hi - lo);
  }
  const t3DPoint origin{120.5, -33.25, 940};
  ASSERT_EQ(KVS_SetStartElementCoordSys(id_, &origin, &angles), KVSERR_OK);
  t3DPoint got{};
  t3DAngle got_angles = {9, 9, 9};
  ASSERT_EQ(KVS_GetStartElementCoordSys(id_, &got, &got_angles), KVSERR_OK);
  EXPECT_NEAR(got.x, origin.x, 1e-9);
  EXPECT_NEAR(got.y, origin.y, 1e-9);
  EXPECT_NEAR(got.z, origin.z, 1e-9);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got_angles[k], angles[k], 1e-12) << k;

  // Beyond a limit: the angle comes back as that limit, no failure.
  for (int i = 0; i < hip.getNumDOFs(); ++i) {
    const int k = KvsJointAngle::getAngleIndex(hip, i);
    if (k == 0) continue;
    double lo = 0, hi = 0;
    hip.getLimits(i, lo, hi);
    t3DAngle beyond = {angles[0], angles[1], angles[2]};
    beyond[k - 1] = hi + 0.5;
    ASSERT_EQ(KVS_SetStartElementCoordSys(id_, &origin, &beyond), KVSERR_OK);
    ASSERT_EQ(KVS_GetStartElementCoordSys(id_, &got, &got_angles), KVSERR_OK);
    EXPECT_NEAR(got_angles[k - 1], hi, 1e-12);
    EXPECT_NEAR(got.z, origin.z, 1e-9);
  }
}

TEST_F(KvsCoordSysTest, FixedAxesAndPelvisAxesInCallerOrder) {
  t3DVector x{}, y{}, z{};
  ASSERT_EQ(KVS_GetStartCoordSys(id_, &x, &y, &z), KVSERR_OK);
  EXPECT_EQ(x.z, 1);
  EXPECT_EQ(y.x, -1);
  EXPECT_EQ(z.y, -1);
  EXPECT_EQ(
      std::abs(x.x) + std::abs(x.y) + std::abs(y.y) + std::abs(y.z) + std::abs(z.x) + std::abs(z.z),
      0);

  t3DPoint o{};
  t3DVector third{}, fourth{};
  ASSERT_EQ(KVS_GetRotationAxes(id_, &o, &x, &third, &fourth), KVSERR_OK);
  const long pelvis = KvsId::getId(man_.getInnerModel().findBodyPart("BEC"));
  t3DPoint eo{};
  t3DVector ex{}, ey{}, ez{};
  ASSERT_EQ(KVS_GetElementCoordSys(id_, pelvis, &eo, &ex, &ey, &ez), KVSERR_OK);
  EXPECT_EQ(third.x, ez.x);
  EXPECT_EQ(third.y, ez.y);
  EXPECT_EQ(third.z, ez.z);
  EXPECT_EQ(fourth.x, ey.x);
  EXPECT_EQ(fourth.z, ey.z);
  EXPECT_EQ(o.y, eo.y);
}

TEST_F(KvsCoordSysTest, FailuresAndWhatTheyLeave) {
  const long other = Create("b");
  ASSERT_GT(other, 0);
  Manikin man_b = KvsInterf::getInstance().getKvsManikin(other).getManikin();
  const long foreign_joint = KvsId::getId(man_b.getInnerModel().findJoint("GHZ"));
  const long joint = KvsId::getId(joints_.front());
  double m[16];
  t3DVector t{7, 7, 7};
  auto identity = [&] {
    for (int i = 0; i < 16; ++i) {
      if (m[i] != (i % 5 == 0 ? 1 : 0)) return false;
    }
    return true;
  };
  struct Case {
    const char* what;
    long joint, point, result;
  };
  for (const Case& c : {Case{"unknown joint", 12345, joint, KVSERR_INVALID_JOINT_ID},
                        Case{"foreign joint", foreign_joint, joint, KVSERR_NOT_THAT_MANIKIN},
                        Case{"foreign point", joint, foreign_joint, KVSERR_NOT_THAT_MANIKIN},
                        Case{"unknown point", joint, 999, KVSERR_UNSPECIFIED_ERROR}}) {
    for (int i = 0; i < 16; ++i) m[i] = 5;
    EXPECT_EQ(KVS_GetChainTransformation(id_, c.joint, c.point, m, &t), c.result) << c.what;
    EXPECT_TRUE(identity()) << c.what;
    EXPECT_EQ(t.x, 7) << c.what;
  }
  for (int i = 0; i < 16; ++i) m[i] = 5;
  EXPECT_EQ(KVS_GetChainTransformation(id_, joint, joint, m, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(m[0], 5);  // the translation is checked first
  EXPECT_EQ(KVS_GetHomogeneJointTrafo(id_, 4242, m), KVSERR_INVALID_JOINT_ID);
  EXPECT_TRUE(identity());
  EXPECT_EQ(KVS_GetHomogeneJointTrafo(id_, foreign_joint, m), KVSERR_NOT_THAT_MANIKIN);

  t3DPoint o{};
  t3DVector x{}, y{}, z{};
  EXPECT_EQ(KVS_GetElementCoordSys(id_, 77, &o, &x, &y, &z), KVSERR_INVALID_MAN_PART);
  EXPECT_EQ(KVS_GetElementCoordSys(id_, 77, &o, &x, nullptr, &z), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetStartCoordSys(id_ + 100, &x, &y, &z), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_GetRotationAxes(id_, &o, &x, &z, nullptr), KVSERR_NULL_POINTER);
  t3DAngle a = {1, 1, 1};
  o = {3, 3, 3};
  EXPECT_EQ(KVS_GetStartElementCoordSys(id_ + 100, &o, &a), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(KVS_SetStartElementCoordSys(id_, &o, nullptr), KVSERR_NULL_POINTER);

  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_GetStartCoordSys(id_, &x, &y, &z), KVSERR_NOT_INITIALIZED);
  for (int i = 0; i < 16; ++i) m[i] = 5;
  EXPECT_EQ(KVS_GetHomogeneJointTrafo(id_, joint, m), KVSERR_NOT_INITIALIZED);
  EXPECT_TRUE(identity());
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace KORVEL_UNITY_ID
