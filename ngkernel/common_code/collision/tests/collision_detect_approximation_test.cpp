// Collision-detection approximations: the surface distance from the axis in
// any direction against the ellipse and ellipsoid closed forms, its
// derivatives against central differences, the missing parent, and the
// display mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ngkernel/common_code/collision/cd_approx_factory.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/tests/collision_test_support.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "testsupport/finite_diff.h"

namespace KORVEL_UNITY_ID {

using namespace collision_testing;
using NSCommonCode::CDApproxFactory;
using NSCommonCode::CommonCodeException;
using NSModelFoundation::TriangleMesh;

class ApproximationTest : public ::testing::Test {
 protected:
  ApproximationTest() : manikin_(MakeManikin()) {
    // A posture that turns every frame, so that world and local differ.
    std::mt19937 random(7);
    RandomPosture(*manikin_, random);
  }
  const SimpleBodyPart& part(const std::string& name) const {
    return manikin_->findRef<SimpleBodyPart>(name);
  }
  // World direction of the local direction `local` on `name`.
  Vector3d world(const std::string& name, const Vector3d& local) const {
    return part(name).getCoordSys() * local;
  }
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(ApproximationTest, RadiusFollowsTheSectionBetweenTheEndsAndTheCapsAtThem) {
  // Start radii (2, 6, 3), end radii (4, 10, 5): at t = 0.25 (2.5, 7, 3.5).
  const CollisionDetectApproximation a(Point3d(0, 1, 2), Point3d(30, 1, 2), 2, 6, 3, 4, 10, 5,
                                       &part("LThigh"), "A");
  EXPECT_EQ(a.getLargestRadius(), 10);
  const double kR = 1 / std::sqrt(2.0);
  struct Case {
    double t;
    Vector3d local;
    double expected;
  };
  const auto ellipse = [](double ry, double rz, double c, double s) {
    return ry * rz / std::sqrt(rz * rz * c * c + ry * ry * s * s);
  };
  const Case cases[] = {
      // Interior: the local x part is dropped; along x alone the x radius.
      {0.25, Vector3d(1, 0, 0), 2.5},
      {0.25, Vector3d(-3, 0, 0), 2.5},
      {0.25, Vector3d(5, 2, 0), 7},
      {0.25, Vector3d(0, 0, -1), 3.5},
      {0.25, Vector3d(0.7, kR, kR), ellipse(7, 3.5, kR, kR)},
      {0.5, Vector3d(0, 0.6, -0.8), ellipse(8, 4, 0.6, 0.8)},
      // Ends: the ellipsoid with semi-axes rx, ry, rz.
      {0, Vector3d(1, 0, 0), 2},
      {0, Vector3d(0, -1, 0), 6},
      {1, Vector3d(0, 0, 2), 5},
      {1, Vector3d(-1, 0, 0), 4},
      {0, Vector3d(kR, 0, kR), 1 / std::sqrt(0.5 / 4 + 0.5 / 9)},
      // A direction of length below 1e-3 gives the x radius at t.
      {0.5, Vector3d(0, 0, 0), 3},
      {0, Vector3d(0, 0.0009, 0), 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CollisionDetectApproximation::getRadius(a, c.t, world("LThigh", c.local)),
                c.expected, 1e-12)
        << "t " << c.t << " local " << c.local;
  }
  const CollisionDetectApproximation zero(Point3d(), Point3d(10, 0, 0), 0, 0, 0, 0, 0, 0,
                                          &part("Trunk"), "Z");
  EXPECT_EQ(CollisionDetectApproximation::getRadius(zero, 0.3, Vector3d(1, 2, 3)), 0);
  EXPECT_EQ(CollisionDetectApproximation::getRadius(zero, 0, Vector3d(1, 2, 3)), 0);
}

TEST_F(ApproximationTest, WithoutParentTheCoordinateSystemIsRefusedWithCode6) {
  const CollisionDetectApproximation a(Point3d(), Point3d(1, 0, 0), 1, 1, 1, 1, 1, 1, nullptr, "N");
  for (int i = 0; i < 3; ++i) {
    try {
      if (i == 0) a.getCoordSys();
      if (i == 1) a.getCoordSysDerivatives({});
      if (i == 2) CollisionDetectApproximation::getRadius(a, 0.5, Vector3d(0, 1, 0));
      ADD_FAILURE() << "no exception from call " << i;
    } catch (const CommonCodeException& e) {
      EXPECT_EQ(e.getErrorNum(), 30006);
    }
  }
  EXPECT_TRUE(a.isActive());
}

// d = (point on RShank) − (axis point of an approximation on LThigh): the
// derivative of the radius in direction d by every posture degree of
// freedom, including those that move only RShank (they turn d, not the
// approximation's frame).
TEST_F(ApproximationTest, RadiusDerivativesMatchCentralDifferences) {
  const CollisionDetectApproximation a(Point3d(0, 0, -5), Point3d(0, 0, -35), 3, 7, 4, 2.5, 6, 4.5,
                                       &part("LThigh"), "A");
  const SimpleBodyPart& other = part("RShank");
  const Point3d other_local(3, -2, -20);
  const std::vector<DegreeOfFreedom> dofs = PostureDOFs(*manikin_);
  const DOFSet dof_set(dofs.begin(), dofs.end());
  korvel_test::FiniteDiffOptions options;
  options.abs_floor = 1e-4;  // absolute 1e-10: rounding of zero derivatives
  for (double t : {0.0, 0.4, 1.0}) {
    const Point3d axis_local = a.getStart() + (a.getEnd() - a.getStart()) * t;
    const auto direction = [&]() {
      return World(other, other_local) - World(part("LThigh"), axis_local);
    };
    NSModelFoundation::DOFMap<Vector3d> dd = WorldDerivatives(other, other_local, dof_set);
    for (const auto& entry : WorldDerivatives(part("LThigh"), axis_local, dof_set)) {
      dd[entry.first] = dd[entry.first] - entry.second;
    }
    const auto analytic =
        CollisionDetectApproximation::getRadiusDerivatives(a, t, direction(), dd, dof_set);
    ASSERT_EQ(analytic.size(), dofs.size());
    for (const DegreeOfFreedom& dof : dofs) {
      const auto radius = [&](double x) {
        dof.setCurrentValue(x);
        return std::vector<double>{CollisionDetectApproximation::getRadius(a, t, direction())};
      };
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          {analytic.at(dof)}, radius, dof.getCurrentValue(),
          dof.getName() + " t " + std::to_string(t), options));
    }
  }
}

TEST_F(ApproximationTest, DisplayMeshHasItsPointsOnTheSurfaceAndFacesOutwards) {
  for (double sigma : {1.0, -1.0}) {
    const CollisionDetectApproximation a(Point3d(2, 1, -1), Point3d(2 + sigma * 25, 1, -1), 3, 8, 5,
                                         2, 6, 4, &part("Trunk"), "A");
    std::unique_ptr<TriangleMesh> mesh(CDApproxFactory::createTriangleMesh(a, 8));
    ASSERT_EQ(mesh->points.size(), 48u);
    ASSERT_EQ(mesh->normals.size(), 48u);
    ASSERT_EQ(mesh->triangles.size(), 80u);
    EXPECT_TRUE(mesh->textureCoordinates.empty());
    const Matrix3x4 frame = part("Trunk").getCoordSys();
    for (int i = 0; i < 48; ++i) {
      // Points 0..2 of a meridian lie on the start cap, 3..5 on the end cap.
      const bool at_start = i % 6 < 3;
      const Point3d& centre = at_start ? a.getStart() : a.getEnd();
      const Vector3d offset = mesh->points[i] - centre;
      EXPECT_NEAR(offset.length(),
                  CollisionDetectApproximation::getRadius(a, at_start ? 0 : 1, frame * offset),
                  1e-9)
          << "point " << i;
      EXPECT_NEAR((mesh->normals[i] - offset).length(), 0, 1e-12);
    }
    // Every triangle of non-zero area has its normal pointing away from the
    // axis point nearest its centroid.
    int counted = 0;
    for (const TriangleMesh::TriangleInfo& tri : mesh->triangles) {
      for (int v : {tri.vertex1, tri.vertex2, tri.vertex3}) ASSERT_LT(v, 48);
      const Point3d& p1 = mesh->points[tri.vertex1];
      const Point3d& p2 = mesh->points[tri.vertex2];
      const Point3d& p3 = mesh->points[tri.vertex3];
      EXPECT_EQ(tri.texture1, -1);
      const Vector3d n = (p2 - p1) ^ (p3 - p1);
      if (n.length() < 1e-9) continue;
      const Point3d centroid = (p1 + p2 + p3) / 3;
      const Vector3d axis = a.getEnd() - a.getStart();
      double u = (axis * (centroid - a.getStart())) / (axis * axis);
      u = u < 0 ? 0 : u > 1 ? 1 : u;
      EXPECT_GT(n * (centroid - (a.getStart() + axis * u)), 0) << "sigma " << sigma;
      ++counted;
    }
    EXPECT_EQ(counted, 64);  // the 16 triangles at the two poles have no area
  }
  for (int resolution : {-4, 0, 3}) {
    std::unique_ptr<TriangleMesh> empty(CDApproxFactory::createTriangleMesh(
        CollisionDetectApproximation(Point3d(), Point3d(1, 0, 0), 1, 1, 1, 1, 1, 1, nullptr, ""),
        resolution));
    EXPECT_TRUE(empty->points.empty() && empty->triangles.empty());
  }
  std::unique_ptr<TriangleMesh> fine(CDApproxFactory::createTriangleMesh(
      CollisionDetectApproximation(Point3d(), Point3d(1, 0, 0), 1, 1, 1, 1, 1, 1, nullptr, ""),
      13));
  EXPECT_EQ(fine->points.size(), 12u * 8);
  EXPECT_EQ(fine->triangles.size(), 12u * 2 * 7);
}

}  // namespace KORVEL_UNITY_ID
