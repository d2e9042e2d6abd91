#include "ngkernel/model_foundation/base_mechanisms/math/coord_sys.h"

#include <gtest/gtest.h>

#include <cmath>

using NSModelFoundation::CoordSys;

TEST(CoordSys, ColumnsAreAxesAndOrigin) {
  const CoordSys zero;
  EXPECT_EQ(zero.getOrigin(), Point3d(0, 0, 0));
  EXPECT_EQ(zero.getXAxis(), Vector3d(0, 0, 0));
  EXPECT_EQ(zero.getZAxis(), Vector3d(0, 0, 0));

  CoordSys cs(Point3d(1, 2, 3), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
  EXPECT_EQ(cs * Point3d(0, 0, 0), Point3d(1, 2, 3));
  EXPECT_EQ(cs.getOrigin(), Point3d(1, 2, 3));

  // A rotated frame: the axes are the images of the unit vectors.
  const double c = std::cos(0.3), s = std::sin(0.3);
  CoordSys rot(Point3d(4, 5, 6), Vector3d(c, s, 0), Vector3d(-s, c, 0), Vector3d(0, 0, 1));
  const Point3d p = rot * Point3d(1, 0, 0);
  EXPECT_NEAR(p.x(), 4 + c, 1e-15);
  EXPECT_NEAR(p.y(), 5 + s, 1e-15);
  EXPECT_EQ(rot.getYAxis(), Vector3d(-s, c, 0));

  rot.setOrigin(Point3d(-1, -2, -3));
  EXPECT_EQ(rot.getOrigin(), Point3d(-1, -2, -3));
  EXPECT_EQ(rot.getXAxis(), Vector3d(c, s, 0));
  EXPECT_EQ(rot.getZAxis(), Vector3d(0, 0, 1));

  // The inverse turned back into a coordinate system undoes the frame.
  const CoordSys inv(rot.inverse());
  const Point3d back = inv * (rot * Point3d(0.5, -0.25, 2));
  EXPECT_NEAR(back.x(), 0.5, 1e-14);
  EXPECT_NEAR(back.y(), -0.25, 1e-14);
  EXPECT_NEAR(back.z(), 2, 1e-14);
}
