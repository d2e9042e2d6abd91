// The collision test against independent references: capsules (six equal
// radii) against FCL's capsule distance and collision, elliptic sections
// against their closed form at FCL's closest axis points, capsules against
// triangle meshes against FCL's BVH model, the tree against a brute-force
// sum over the pairs that the ignore rules (coded here on their own) leave,
// derivatives against central differences, and the tables of the tree's
// rules (ignore pairs, subdivision, touching boxes, determinism).
#include <gtest/gtest.h>

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/geometry/shape/capsule.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/distance.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/common_code/collision/tests/collision_test_support.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "testsupport/finite_diff.h"

namespace KORVEL_UNITY_ID {

using namespace collision_testing;
using NSCommonCode::CollisionTest;
using NSCommonCode::CommonCodeException;
using NSModelFoundation::TriangleMesh;
using Approx = CollisionDetectApproximation;
using ApproxPtr = std::unique_ptr<Approx>;

// ------------------------------------------------------------------ FCL side

Eigen::Vector3d E(const Point3d& p) { return Eigen::Vector3d(p.x(), p.y(), p.z()); }

// A capsule of radius r around the segment p0–p1 (FCL's capsules lie along
// their z axis, centred at the origin).
std::unique_ptr<fcl::CollisionObjectd> FclCapsule(const Point3d& p0, const Point3d& p1, double r) {
  const Eigen::Vector3d a = E(p0), b = E(p1);
  const double length = (b - a).norm();
  fcl::Transform3d pose = fcl::Transform3d::Identity();
  pose.translation() = 0.5 * (a + b);
  if (length > 0) {
    pose.linear() =
        Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d::UnitZ(), b - a).toRotationMatrix();
  }
  return std::make_unique<fcl::CollisionObjectd>(std::make_shared<fcl::Capsuled>(r, length), pose);
}

// Distance between the capsules' surfaces (axis distance − r1 − r2, negative
// when they penetrate) and the nearest points.  The plain request takes
// FCL's closed form for two capsules; its signed-distance request would take
// the iterative GJK/EPA path, good to about 1e-7 only.
double FclDistance(const fcl::CollisionObjectd& a, const fcl::CollisionObjectd& b,
                   Eigen::Vector3d* pa = nullptr, Eigen::Vector3d* pb = nullptr) {
  fcl::DistanceRequestd request(true, false);
  fcl::DistanceResultd result;
  fcl::distance(&a, &b, request, result);
  if (pa) *pa = result.nearest_points[0];
  if (pb) *pb = result.nearest_points[1];
  return result.min_distance;
}

bool FclCollide(const fcl::CollisionObjectd& a, const fcl::CollisionObjectd& b) {
  fcl::CollisionRequestd request;
  fcl::CollisionResultd result;
  return fcl::collide(&a, &b, request, result) > 0;
}

std::unique_ptr<fcl::CollisionObjectd> FclMesh(const TriangleMesh& mesh) {
  auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
  std::vector<Eigen::Vector3d> points;
  for (const Point3d& p : mesh.points) points.push_back(E(p));
  std::vector<fcl::Triangle> triangles;
  for (const auto& t : mesh.triangles) triangles.emplace_back(t.vertex1, t.vertex2, t.vertex3);
  model->beginModel();
  model->addSubModel(points, triangles);
  model->endModel();
  return std::make_unique<fcl::CollisionObjectd>(model, fcl::Transform3d::Identity());
}

// ------------------------------------------------------------- kernel side

ApproxPtr Capsule(const SimpleBodyPart& part, const Point3d& start, const Point3d& end, double r,
                  const std::string& name = "C") {
  return std::make_unique<Approx>(start, end, r, r, r, r, r, r, &part, name);
}

// The penetration of two approximations, each added as a group of its own.
double PairPenetration(const Approx& a, const Approx& b) {
  CollisionTest test;
  test.addCollisionObjects({&a}, true, true);
  test.addCollisionObjects({&b}, true, true);
  return test.getPenetration();
}

bool PairCollides(const Approx& a, const Approx& b) {
  CollisionTest test;
  test.addCollisionObjects({&a}, true, true);
  test.addCollisionObjects({&b}, true, true);
  return test.collidesAny();
}

class CollisionTestTest : public ::testing::Test {
 protected:
  CollisionTestTest() : manikin_(MakeManikin()) {}
  const SimpleBodyPart& part(const std::string& name) const {
    return manikin_->findRef<SimpleBodyPart>(name);
  }
  std::unique_ptr<BasicManikin> manikin_;
};

// A multiple of 1/8 in [-range, range]: sums and differences with the
// fixture's integer offsets stay exact.
double Dyadic(std::mt19937& random, double range) {
  std::uniform_int_distribution<int> steps(static_cast<int>(-8 * range),
                                           static_cast<int>(8 * range));
  return steps(random) / 8.0;
}

Point3d DyadicPoint(std::mt19937& random, double range) {
  return Point3d(Dyadic(random, range), Dyadic(random, range), Dyadic(random, range));
}

// Two capsules on LShank and RShank (never ignored) in 10^4 seeded poses:
// general poses in random postures, and in the neutral posture (frames are
// translations, coordinates dyadic, so directions stay exact) exactly
// parallel, collinear and point-like axes.
TEST_F(CollisionTestTest, CapsulesAgreeWithFclDistanceAndCollision) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> radius(0.5, 12);
  const SimpleBodyPart& left = part("LShank");
  const SimpleBodyPart& right = part("RShank");
  int penetrating = 0, compared = 0;
  for (int pose = 0; pose < 10000; ++pose) {
    const int kind = pose % 5;
    for (const DegreeOfFreedom& dof : PostureDOFs(*manikin_)) {
      if (dof.getName().find("Translation") == std::string::npos) dof.setCurrentValue(0);
    }
    if (kind == 0) RandomPosture(*manikin_, random, 1.2);
    const Point3d left_origin = World(left, Point3d()), right_origin = World(right, Point3d());
    // Local points near the other part, so that about half the poses meet.
    Point3d p0 = DyadicPoint(random, 12), p1 = DyadicPoint(random, 12);
    Point3d q0 = DyadicPoint(random, 12) + (left_origin - right_origin),
            q1 = DyadicPoint(random, 12) + (left_origin - right_origin);
    if (kind == 0) {
      q0 = DyadicPoint(random, 12) + Vector3d(0, 20, 0);
      q1 = DyadicPoint(random, 12) + Vector3d(0, 20, 0);
    } else if (kind == 1) {  // parallel
      const double factor = std::vector<double>{0.5, -1, 2, 1}[pose % 4];
      q1 = q0 + (p1 - p0) * factor;
    } else if (kind == 2) {  // collinear
      const Vector3d d = p1 - p0;
      q0 = p0 + d * Dyadic(random, 2) + (left_origin - right_origin);
      q1 = q0 + d * std::vector<double>{0.5, -1, 1.5, 1}[pose % 4];
    } else if (kind == 3) {  // point-like axes
      if (pose % 2) q1 = q0;
      if (pose % 3) p1 = p0;
    }
    const double r1 = radius(random), r2 = radius(random);
    const ApproxPtr a = Capsule(left, p0, p1, r1), b = Capsule(right, q0, q1, r2);
    const auto fa = FclCapsule(World(left, p0), World(left, p1), r1);
    const auto fb = FclCapsule(World(right, q0), World(right, q1), r2);
    const double signed_distance = FclDistance(*fa, *fb);
    const double expected = std::max(0.0, -signed_distance);
    ASSERT_NEAR(PairPenetration(*a, *b), expected, 1e-9) << "pose " << pose << " kind " << kind;
    if (expected > 0) ++penetrating;
    if (std::fabs(signed_distance) > 1e-6) {
      ++compared;
      ASSERT_EQ(PairCollides(*a, *b), FclCollide(*fa, *fb)) << "pose " << pose;
    }
  }
  EXPECT_GT(penetrating, 2000);
  EXPECT_GT(compared, 9000);
}

// The fault of the parallel branch: parallel axes 40 apart overlapping along
// 100, radius 30 each, penetrate by 20 (the end pairs alone miss it).
TEST_F(CollisionTestTest, OverlappingParallelCapsulesPenetrateByTheirOverlap) {
  const Vector3d offset = World(part("LShank"), Point3d()) - World(part("RShank"), Point3d());
  for (double shift : {0.0, 50.0, -50.0}) {
    const ApproxPtr a = Capsule(part("LShank"), Point3d(0, 0, 0), Point3d(200, 0, 0), 30);
    const ApproxPtr b = Capsule(part("RShank"), Point3d(100 + shift, 40, 0) + offset,
                                Point3d(200 + shift, 40, 0) + offset, 30);
    EXPECT_NEAR(PairPenetration(*a, *b), 20, 1e-12) << shift;
  }
  // Reversed direction and nearly parallel (k just below 1e-6).
  const ApproxPtr a = Capsule(part("LShank"), Point3d(0, 0, 0), Point3d(200, 0, 0), 30);
  const ApproxPtr b =
      Capsule(part("RShank"), Point3d(150, 40, 0) + offset, Point3d(50, 40.05, 0) + offset, 30);
  const auto fa =
      FclCapsule(World(part("LShank"), a->getStart()), World(part("LShank"), a->getEnd()), 30);
  const auto fb =
      FclCapsule(World(part("RShank"), b->getStart()), World(part("RShank"), b->getEnd()), 30);
  EXPECT_NEAR(PairPenetration(*a, *b), -FclDistance(*fa, *fb), 1e-9);
  EXPECT_GT(PairPenetration(*a, *b), 19.9);
}

// Elliptic sections: crossing axes (closest points inside both) and an end
// meeting the other's side.  L from FCL's nearest points of thin capsules on
// the same axes; the radii from the ellipse and ellipsoid closed forms.
TEST_F(CollisionTestTest, EllipticSectionsMatchTheirClosedFormAtTheClosestAxisPoints) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> unit(0, 1), radius(2, 7);
  RandomPosture(*manikin_, random, 0.6);
  const SimpleBodyPart& pa = part("Trunk");
  const SimpleBodyPart& pb = part("RThigh");
  const Matrix3x4 ta = pa.getCoordSys(), tb = pb.getCoordSys();
  const Matrix3x4 ia = ta.inverse(), ib = tb.inverse();
  int checked = 0;
  for (int i = 0; i < 400; ++i) {
    const bool crossing = i % 2 == 0;
    // A along its local x from -30 to 30; B along its local x, placed in
    // world so that its axis (crossing) or its start (end case) comes close
    // to A's axis point at local x = u.
    const double rya = radius(random), rza = radius(random), rxa = radius(random);
    const double ryb = radius(random), rzb = radius(random), rxb = radius(random);
    const ApproxPtr a = std::make_unique<Approx>(Point3d(-30, 0, 0), Point3d(30, 0, 0), rxa, rya,
                                                 rza, rxa, rya, rza, &pa, "A");
    const Point3d target = ta * Point3d(-15 + 30 * unit(random), 0, 0);
    const Vector3d x_a = ta.getCol(0), x_b = tb.getCol(0);
    // The gap direction: perpendicular to both axes (crossing) or B's axis
    // leaving A sideways (end case).
    Vector3d gap = crossing ? x_a ^ x_b : (x_a ^ x_b) ^ x_a;
    gap.normalize();
    const double distance = 0.2 + (rya + ryb) * 1.2 * unit(random);
    const Point3d centre = target + gap * distance;
    ApproxPtr b;
    if (crossing) {
      const Point3d b_start = ib * (centre - x_b * 30), b_end = ib * (centre + x_b * 30);
      b = std::make_unique<Approx>(b_start, b_end, rxb, ryb, rzb, rxb, ryb, rzb, &pb, "B");
    } else {
      // B starts at `centre` and runs along its own x axis away from A's
      // axis; nearly parallel to A the closest pair is not unique.
      if (std::fabs(x_b * gap) < 0.3) continue;
      const Point3d start = ib * centre;
      b = std::make_unique<Approx>(start, start + Vector3d(60, 0, 0), rxb, ryb, rzb, rxb, ryb, rzb,
                                   &pb, "B");
    }
    const Point3d a0 = ta * a->getStart(), a1 = ta * a->getEnd();
    const Point3d b0 = tb * b->getStart(), b1 = tb * b->getEnd();
    Eigen::Vector3d na, nb;
    const double thin = 1e-9;
    FclDistance(*FclCapsule(a0, a1, thin), *FclCapsule(b0, b1, thin), &na, &nb);
    const Point3d p(na.x(), na.y(), na.z()), q(nb.x(), nb.y(), nb.z());
    const Vector3d v = q - p;
    const double length = v.length();
    // Axis parameters of the nearest points.
    auto param = [](const Point3d& x, const Point3d& s0, const Point3d& s1) {
      const Vector3d d = s1 - s0;
      return std::clamp(((x - s0) * d) / (d * d), 0.0, 1.0);
    };
    const double s = param(p, a0, a1), t = param(q, b0, b1);
    // Closed forms: the ellipse r = 1/sqrt(c²/ry² + s²/rz²) over the
    // direction's local y-z part strictly between the ends; the ellipsoid
    // r = 1/sqrt(ux²/rx² + uy²/ry² + uz²/rz²) at an end.
    auto closed = [](const Matrix3x4& inverse, const Vector3d& d, double u, double rx, double ry,
                     double rz) {
      Vector3d l = inverse * d;
      const bool end = u < 1e-9 || u > 1 - 1e-9;
      if (!end) l = Vector3d(0, l.y(), l.z());
      l.normalize();
      return 1 / std::sqrt(l.x() * l.x() / (rx * rx) + l.y() * l.y() / (ry * ry) +
                           l.z() * l.z() / (rz * rz));
    };
    if (!crossing) {
      ASSERT_LT(t, 1e-9) << i;
    }
    if (crossing && (s <= 0.01 || s >= 0.99 || t <= 0.01 || t >= 0.99)) continue;
    const double measure =
        length - closed(ia, v, s, rxa, rya, rza) - closed(ib, v, crossing ? t : 0, rxb, ryb, rzb);
    ++checked;
    EXPECT_NEAR(PairPenetration(*a, *b), std::max(0.0, -measure), 1e-6)
        << "case " << i << (crossing ? " crossing" : " end") << " s " << s << " t " << t;
  }
  EXPECT_GT(checked, 300);
}

// ------------------------------------------------------- triangle meshes

TriangleMesh* Mesh(const std::vector<Point3d>& points,
                   const std::vector<std::array<int, 3>>& tris) {
  auto* mesh = new TriangleMesh;
  mesh->points = points;
  for (const auto& t : tris) {
    TriangleMesh::TriangleInfo info;
    info.vertex1 = t[0];
    info.vertex2 = t[1];
    info.vertex3 = t[2];
    mesh->triangles.push_back(info);
  }
  return mesh;
}

// A bumpy grid of 2·n² triangles over [x0, x0 + n·step] × [y0, …] at height z.
TriangleMesh* Terrain(std::mt19937& random, int n, double step, const Point3d& corner,
                      double bump) {
  std::uniform_real_distribution<double> height(-bump, bump);
  std::vector<Point3d> points;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      points.emplace_back(corner.x() + i * step, corner.y() + j * step,
                          corner.z() + height(random));
    }
  }
  std::vector<std::array<int, 3>> tris;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
      tris.push_back({a, c, d});
      tris.push_back({a, d, b});
    }
  }
  return Mesh(points, tris);
}

// Capsules in random poses around a bumpy mesh: collidesAny agrees with FCL
// outside a band (the capsule 1e-6 thinner and thicker give the same FCL
// answer).
TEST_F(CollisionTestTest, CapsulesAgainstMeshesAgreeWithFclBvhModels) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> radius(0.5, 6);
  const SimpleBodyPart& shank = part("LShank");
  int hits = 0, compared = 0;
  for (int pose = 0; pose < 60; ++pose) {
    RandomPosture(*manikin_, random, 1.0);
    const Point3d centre = World(shank, Point3d(0, 0, -20));
    std::unique_ptr<TriangleMesh> mesh(
        Terrain(random, 6, 6, centre - Vector3d(18, 18, 0), pose % 3 == 0 ? 0 : 4));
    const auto fcl_mesh = FclMesh(*mesh);
    for (int k = 0; k < 40; ++k) {
      const Point3d p0 = Point3d(0, 0, -20) + AsVector(DyadicPoint(random, 14));
      const Point3d p1 = k % 7 == 0 ? p0 : Point3d(0, 0, -20) + AsVector(DyadicPoint(random, 14));
      const double r = radius(random);
      const ApproxPtr a = Capsule(shank, p0, p1, r);
      CollisionTest test;
      test.addCollisionObjects({a.get()}, false, true);
      test.addCollisionMesh("Floor", new TriangleMesh(*mesh));
      const Point3d w0 = World(shank, p0), w1 = World(shank, p1);
      const bool thin = FclCollide(*FclCapsule(w0, w1, r - 1e-6), *fcl_mesh);
      const bool thick = FclCollide(*FclCapsule(w0, w1, r + 1e-6), *fcl_mesh);
      if (thin != thick) continue;
      ++compared;
      ASSERT_EQ(test.collidesAny(), thin) << "pose " << pose << " capsule " << k;
      if (thin) ++hits;
    }
  }
  EXPECT_GT(hits, 300);
  EXPECT_GT(compared, 2300);
}

// The cases of the approximation–triangle test: one approximation (radius 3
// across, on BEC in the neutral posture, where the frame is a translation)
// against the triangle (0,0,0), (0,40,0), (0,0,40) in world: edges first,
// an interior crossing gives minus the x radius, then the end caps.  Each
// value is found from both sides, so the penetration is twice the measure.
TEST_F(CollisionTestTest, ApproximationAgainstTriangleFollowsEdgesCrossingAndCaps) {
  const SimpleBodyPart& bec = part("BEC");
  const Vector3d o = World(bec, Point3d()) - Point3d();
  struct Case {
    const char* what;
    Point3d start, end;  // world, along x (the parts' local x)
    double rx;
    double expected;  // the measure
  };
  const Case cases[] = {
      // The axis passes 1 beside edge y = 0: distance minus the y radius.
      {"edge", Point3d(-20, -1, 10), Point3d(20, -1, 10), 2, 1 - 3},
      // Through the interior, far from the edges: minus the x radius at
      // the crossing.
      {"interior crossing", Point3d(-20, 10, 10), Point3d(20, 10, 10), 2, -2},
      // An end over the interior, the axis not crossing: |h| minus the cap
      // radius along the normal (the x radius).
      {"start cap", Point3d(1, 10, 10), Point3d(30, 10, 10), 2.5, 1 - 2.5},
      {"end cap", Point3d(-30, 10, 10), Point3d(-2, 10, 10), 2.5, 2 - 2.5},
      {"apart", Point3d(4, 10, 10), Point3d(30, 10, 10), 2.5, 0},
      {"beside", Point3d(-5, 60, 10), Point3d(5, 60, 10), 2.5, 0},
  };
  for (const Case& c : cases) {
    // In the neutral posture BEC's frame is a translation by o.
    const ApproxPtr a =
        std::make_unique<Approx>(c.start - o, c.end - o, c.rx, 3, 3, c.rx, 3, 3, &bec, c.what);
    CollisionTest test;
    test.addCollisionObjects({a.get()}, true, true);
    test.addCollisionMesh(
        "Tri", Mesh({Point3d(0, 0, 0), Point3d(0, 40, 0), Point3d(0, 0, 40)}, {{0, 1, 2}}));
    EXPECT_NEAR(test.getPenetration(), -2 * c.expected, 1e-12) << c.what;
    CollisionTest::BodyPairs bodies;
    CollisionTest::ObjectPairs objects;
    EXPECT_EQ(test.collides(bodies, objects), c.expected < 0) << c.what;
    if (c.expected < 0) {
      ASSERT_EQ(objects.size(), 1u);
      EXPECT_EQ(objects[0], CollisionTest::ObjectPair(&bec, "Tri"));
      EXPECT_TRUE(bodies.empty());
      EXPECT_THROW(test.getPenetrationDerivatives({}), CommonCodeException) << c.what;
    }
  }
}

// ----------------------------------------------------- tree vs brute force

// The pairs of simple body parts of the fixture that are compared: not the
// same part, not a part and its predecessor or its predecessor's
// predecessor, not two parts of one compound below the inner model.
bool Compared(const std::string& a, const std::string& b) {
  static const std::set<std::pair<std::string, std::string>> kCompared = {
      {"Trunk", "LThigh"},  {"Trunk", "LShank"},  {"Trunk", "RThigh"},  {"Trunk", "RShank"},
      {"LThigh", "RThigh"}, {"LThigh", "RShank"}, {"LShank", "RThigh"}, {"LShank", "RShank"}};
  return kCompared.count({a, b}) || kCompared.count({b, a});
}

struct RandomScene {
  std::vector<ApproxPtr> approximations;
  std::unique_ptr<TriangleMesh> mesh;
};

// 30 to 60 approximations along the local x axes of random parts, elliptic
// (tapered or not) or capsules, and a bumpy mesh of 288 triangles under the
// pelvis.
RandomScene MakeScene(BasicManikin& manikin, std::mt19937& random, bool tapered,
                      bool capsules = false) {
  RandomScene scene;
  std::uniform_int_distribution<int> count(30, 60), which(0, 5);
  std::uniform_real_distribution<double> coordinate(-12, 12), along(-45, 5), radius(2, 9);
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    const std::string& name = PartNames()[static_cast<std::size_t>(which(random))];
    const auto& part = manikin.findRef<SimpleBodyPart>(name);
    // Along the part's local x, off the axis by a little.
    const double y = coordinate(random) * 0.3, z = coordinate(random) * 0.3 + along(random) * 0.5;
    const Point3d start(coordinate(random), y, z);
    const Point3d end(start.x() + 5 + coordinate(random) + 12, y, z);
    const double rx = radius(random);
    const double ry = capsules ? rx : radius(random), rz = capsules ? rx : radius(random);
    const double f = tapered ? 0.7 + 0.6 * (radius(random) - 2) / 7 : 1;
    scene.approximations.push_back(std::make_unique<Approx>(
        start, end, rx, ry, rz, rx * f, ry * f, rz * f, &part, name + "#" + std::to_string(i)));
  }
  const SimpleBodyPart& bec = manikin.findRef<SimpleBodyPart>("BEC");
  scene.mesh.reset(Terrain(random, 12, 8, World(bec, Point3d(-48, -48, -60)), 10));
  return scene;
}

TEST_F(CollisionTestTest, TreeEqualsBruteForceOverThePairsTheIgnoreRulesLeave) {
  std::mt19937 random(31);
  for (int scene_index = 0; scene_index < 4; ++scene_index) {
    RandomScene scene = MakeScene(*manikin_, random, scene_index % 2 == 1);
    CollisionTest::ApproxList list;
    for (const auto& a : scene.approximations) list.push_back(a.get());
    CollisionTest test;
    test.addCollisionObjects(list, true, true);
    test.addCollisionMesh("Ground", new TriangleMesh(*scene.mesh));
    for (int posture = 0; posture < 4; ++posture) {
      RandomPosture(*manikin_, random, 1.0);
      double expected = 0;
      std::set<std::pair<std::string, std::string>> body_pairs;
      std::set<std::string> object_parts;
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string pi = list[i]->getParent()->getName();
        for (std::size_t j = i + 1; j < list.size(); ++j) {
          const std::string pj = list[j]->getParent()->getName();
          if (!Compared(pi, pj)) continue;
          const double value = PairPenetration(*list[i], *list[j]);
          expected += value;
          if (value > 0) body_pairs.insert(std::minmax(pi, pj));
        }
        for (std::size_t k = 0; k < scene.mesh->triangles.size(); ++k) {
          // One triangle: a mesh holding only triangle k.
          TriangleMesh* one = new TriangleMesh;
          one->points = scene.mesh->points;
          one->triangles.push_back(scene.mesh->triangles[k]);
          CollisionTest pair;
          pair.addCollisionObjects({list[i]}, true, true);
          pair.addCollisionMesh("Ground", one);
          const double value = pair.getPenetration();
          expected += value;
          if (value > 0) object_parts.insert(pi);
        }
      }
      ASSERT_NEAR(test.getPenetration(), expected, 1e-9 * (1 + expected))
          << "scene " << scene_index << " posture " << posture;
      EXPECT_EQ(test.collidesAny(), expected > 0);
      CollisionTest::BodyPairs bodies{{nullptr, nullptr}};
      CollisionTest::ObjectPairs objects{{nullptr, "untouched"}};
      const bool any = test.collides(bodies, objects);
      EXPECT_EQ(any, !body_pairs.empty() || !object_parts.empty());
      if (!any) {
        EXPECT_EQ(bodies.size(), 1u);  // left as it was
        EXPECT_EQ(objects.size(), 1u);
        continue;
      }
      std::set<std::pair<std::string, std::string>> found;
      for (const auto& p : bodies) {
        // One fixed orientation: the part created first comes first.
        EXPECT_LT(p.first->getOwnerSerial(), p.second->getOwnerSerial());
        EXPECT_TRUE(found.insert(std::minmax(p.first->getName(), p.second->getName())).second)
            << "pair twice";
      }
      EXPECT_EQ(found, body_pairs);
      std::set<std::string> found_parts;
      for (const auto& p : objects) {
        EXPECT_EQ(p.second, "Ground");
        EXPECT_TRUE(found_parts.insert(p.first->getName()).second);
      }
      EXPECT_EQ(found_parts, object_parts);
    }
  }
}

// getPenetrationDerivatives against central differences of getPenetration,
// for postures where the set of colliding pairs and their closest
// parameters do not switch within the step: capsules, elliptic sections and
// tapered ones (there the closest parameters' motion counts).
TEST_F(CollisionTestTest, PenetrationDerivativesMatchCentralDifferences) {
  std::mt19937 random(77);
  const std::vector<DegreeOfFreedom> dofs = PostureDOFs(*manikin_);
  const DOFSet dof_set(dofs.begin(), dofs.end());
  korvel_test::FiniteDiffOptions options;
  options.abs_floor = 1e-3;  // absolute 1e-9 for derivatives that are zero
  options.rel_tol = 1e-5;
  int checked = 0;
  for (int scene_index = 0; scene_index < 9; ++scene_index) {
    RandomScene scene = MakeScene(*manikin_, random, scene_index % 3 == 2, scene_index % 3 == 0);
    CollisionTest::ApproxList list;
    for (const auto& a : scene.approximations) list.push_back(a.get());
    CollisionTest test;
    test.addCollisionObjects(list, true, true);
    for (int posture = 0; posture < 6; ++posture) {
      RandomPosture(*manikin_, random, 1.0);
      const double base = test.getPenetration();
      if (base <= 0) continue;
      const auto analytic = test.getPenetrationDerivatives(dof_set);
      ASSERT_EQ(analytic.size(), dofs.size());
      for (const DegreeOfFreedom& dof : dofs) {
        const double x = dof.getCurrentValue();
        const auto f = [&](double value) {
          dof.setCurrentValue(value);
          return std::vector<double>{test.getPenetration()};
        };
        // Skip switching points: the one-sided slopes at two step sizes
        // must agree.
        const double h = 1e-4;
        const double up = (f(x + h)[0] - f(x)[0]) / h, up2 = (f(x + 2 * h)[0] - f(x)[0]) / (2 * h);
        const double down = (f(x)[0] - f(x - h)[0]) / h;
        f(x);
        if (std::fabs(up - down) > 1e-2 * (1 + std::fabs(up)) ||
            std::fabs(up - up2) > 1e-2 * (1 + std::fabs(up))) {
          continue;
        }
        ++checked;
        EXPECT_TRUE(korvel_test::MatchesCentralDifference({analytic.at(dof)}, f, x, dof.getName(),
                                                          options));
      }
    }
  }
  EXPECT_GE(checked, 150);
}

// ------------------------------------------------------------- tree rules

TEST_F(CollisionTestTest, IgnoreRulesFollowPartsPredecessorsAndCompounds) {
  // Two equal capsules at one place on two parts: compared exactly when
  // the rules leave the pair (the brute force's table holds the same).
  struct Case {
    const char* a;
    const char* b;
    bool compared;
  };
  const Case cases[] = {
      {"LThigh", "LThigh", false}, {"LThigh", "LShank", false}, {"BEC", "LShank", false},
      {"BEC", "Trunk", false},     {"BEC", "RThigh", false},    {"LThigh", "RThigh", true},
      {"LShank", "RShank", true},  {"Trunk", "LShank", true},   {"Trunk", "RThigh", true},
  };
  for (const Case& c : cases) {
    const SimpleBodyPart& pa = part(c.a);
    const SimpleBodyPart& pb = part(c.b);
    // Both at the same world place: local points from one world segment.
    const Point3d w0(0, 0, -10), w1(20, 0, -10);
    const Matrix3x4 ia = pa.getCoordSys().inverse(), ib = pb.getCoordSys().inverse();
    const ApproxPtr a = Capsule(pa, ia * w0, ia * w1, 5, "a");
    const ApproxPtr b = Capsule(pb, ib * w0, ib * w1, 5, "b");
    // One group and two groups alike.
    CollisionTest together;
    together.addCollisionObjects({a.get(), b.get()}, true, true);
    EXPECT_EQ(together.collidesAny(), c.compared) << c.a << " " << c.b;
    EXPECT_EQ(PairCollides(*a, *b), c.compared) << c.a << " " << c.b;
    if (c.compared) {
      EXPECT_NEAR(together.getPenetration(), 10, 1e-9);
    }
  }
}

// A chain named as one (ignoreWithin) is not tested within itself at any
// depth, siblings and their children included, while its parts still meet
// the parts outside it and fixed objects.  Equal capsules at one place on
// every part; the pairs found are those of the plain rules less the named
// chains' own.  The rule takes effect on a test already set up.
TEST_F(CollisionTestTest, AChainNamedAsOneIsNotTestedWithinItself) {
  std::vector<ApproxPtr> owned;
  CollisionTest::ApproxList list;
  const Point3d w0(0, 0, -10), w1(20, 0, -10);
  for (const std::string& name : PartNames()) {
    const SimpleBodyPart& p = part(name);
    const Matrix3x4 inverse = p.getCoordSys().inverse();
    owned.push_back(Capsule(p, inverse * w0, inverse * w1, 5, name));
    list.push_back(owned.back().get());
  }
  using Names = std::set<std::pair<std::string, std::string>>;
  const auto found = [](CollisionTest& test) {
    CollisionTest::BodyPairs bodies;
    CollisionTest::ObjectPairs objects;
    test.collides(bodies, objects);
    Names names;
    for (const auto& [a, b] : bodies) names.insert(std::minmax(a->getName(), b->getName()));
    for (const auto& [a, mesh] : objects) names.insert({a->getName(), mesh});
    return names;
  };
  TriangleMesh plate;
  plate.points = {Point3d(10, -50, -60), Point3d(10, 50, -60), Point3d(10, 0, 60)};
  plate.triangles.resize(1);
  plate.triangles[0].vertex2 = 1;
  plate.triangles[0].vertex3 = 2;
  CollisionTest plain;
  plain.addCollisionObjects(list, true, true);
  plain.addCollisionMesh("Plate", new TriangleMesh(plate));
  const Names all = found(plain);
  ASSERT_EQ(all.count({"LThigh", "RThigh"}), 1u);
  ASSERT_EQ(all.count({"LShank", "Plate"}), 1u);
  struct Case {
    std::vector<std::string> chains;
    Names gone;  // the pairs within the named chains
  };
  const Case cases[] = {
      {{"LThigh"}, {}},  // its one pair is a part and its predecessor
      {{"BEC"},
       {{"LShank", "RShank"},
        {"LShank", "RThigh"},
        {"LShank", "Trunk"},
        {"LThigh", "RShank"},
        {"LThigh", "RThigh"},
        {"LThigh", "Trunk"},
        {"RShank", "Trunk"},
        {"RThigh", "Trunk"}}},
      {{"LThigh", "RThigh", "LThigh"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chains.front() + " and " + std::to_string(c.chains.size() - 1) + " more");
    CollisionTest test;
    test.addCollisionObjects(list, true, true);
    test.addCollisionMesh("Plate", new TriangleMesh(plate));
    EXPECT_EQ(found(test), all);
    for (const std::string& chain : c.chains) test.ignoreWithin(part(chain));
    Names expected;
    for (const auto& pair : all) {
      if (!c.gone.count(pair)) expected.insert(pair);
    }
    EXPECT_EQ(found(test), expected);
    EXPECT_EQ(test.collidesAny(), !expected.empty());
  }
}

// Pairs that penetrate when ignorePairsPenetratingNow is called stay out in
// every later posture, while other pairs of the same two parts count: the
// thighs' capsules at the hips 8 apart (radius 5), their capsules at the
// knees 20 apart (radius 3); then the left hip turned until its knee
// capsule lies in the right one.  The depths from FCL's capsule distance.
TEST_F(CollisionTestTest, PairsPenetratingWhenIgnoredStayOutWhileOtherPairsOfThePartsCount) {
  const SimpleBodyPart& left = part("LThigh");
  const SimpleBodyPart& right = part("RThigh");
  struct Placed {
    const SimpleBodyPart* part;
    Point3d w0, w1;
    double r;
  };
  const Placed placed[] = {
      {&left, Point3d(1, 4, -2), Point3d(1, 4, -12), 5},
      {&right, Point3d(1, -4, -2), Point3d(1, -4, -12), 5},
      {&left, Point3d(1, 10, -30), Point3d(1, 10, -38), 3},
      {&right, Point3d(1, -10, -30), Point3d(1, -10, -38), 3},
  };
  std::vector<ApproxPtr> owned;
  CollisionTest::ApproxList list;
  for (const Placed& p : placed) {
    const Matrix3x4 inverse = p.part->getCoordSys().inverse();
    owned.push_back(Capsule(*p.part, inverse * p.w0, inverse * p.w1, p.r));
    list.push_back(owned.back().get());
  }
  // The depth of a pair from FCL at the current posture (0 apart).
  const auto depth = [&](std::size_t a, std::size_t b) {
    const auto capsule = [&](std::size_t k) {
      const SimpleBodyPart& p = *placed[k].part;
      return FclCapsule(World(p, owned[k]->getStart()), World(p, owned[k]->getEnd()), placed[k].r);
    };
    return std::max(0.0, -FclDistance(*capsule(a), *capsule(b)));
  };
  ASSERT_NEAR(depth(0, 1), 2.0, 1e-9);
  ASSERT_EQ(depth(2, 3), 0.0);

  CollisionTest test;
  test.addCollisionObjects(list, true, true);
  EXPECT_TRUE(test.collidesAny());
  EXPECT_EQ(test.ignorePairsPenetratingNow(), 1);
  EXPECT_FALSE(test.collidesAny());
  EXPECT_EQ(test.getPenetration(), 0.0);

  DegreeOfFreedom hip;
  for (const DegreeOfFreedom& dof : PostureDOFs(*manikin_))
    if (dof.getName() == "HipL-x") hip = dof;
  double turned = 0.0;
  for (int step = 1; step <= 150 && turned == 0.0; ++step) {
    for (double sign : {1.0, -1.0}) {
      hip.setCurrentValue(sign * step * 0.01);
      if (depth(2, 3) > 1.0) {
        turned = hip.getCurrentValue();
        break;
      }
    }
  }
  ASSERT_NE(turned, 0.0);
  EXPECT_TRUE(test.collidesAny());
  CollisionTest::BodyPairs bodies;
  CollisionTest::ObjectPairs objects;
  ASSERT_TRUE(test.collides(bodies, objects));
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(std::minmax(bodies[0].first->getName(), bodies[0].second->getName()),
            std::minmax(std::string("LThigh"), std::string("RThigh")));
  // The knees' pair counts; the hips' pair, in whatever depth, does not.
  EXPECT_NEAR(test.getPenetration(), depth(2, 3) + depth(0, 3) + depth(1, 2), 1e-9)
      << "turned " << turned << ", hips " << depth(0, 1);
  CollisionTest plain;
  plain.addCollisionObjects(list, true, true);
  EXPECT_NEAR(plain.getPenetration(), test.getPenetration() + depth(0, 1), 1e-9);
}

TEST_F(CollisionTestTest, GroupsMeshesAndEmptyListsBuildTheExpectedTrees) {
  const ApproxPtr a = Capsule(part("LShank"), Point3d(0, 0, 0), Point3d(10, 0, 0), 3, "a");
  const ApproxPtr b = Capsule(part("RShank"), Point3d(0, 0, 0), Point3d(10, 0, 0), 3, "b");
  CollisionTest test;
  test.addCollisionObjects({}, true, true);
  EXPECT_TRUE(test.getRoots().empty());
  EXPECT_FALSE(test.collidesAny());
  EXPECT_EQ(test.getPenetration(), 0);
  // One approximation: its own CDA node is the root; without self-collision
  // it ignores itself.
  test.addCollisionObjects({a.get()}, false, true);
  ASSERT_EQ(test.getRoots().size(), 1u);
  const auto* leaf = dynamic_cast<const CollisionTest::CDANode*>(test.getRoots()[0].get());
  ASSERT_NE(leaf, nullptr);
  EXPECT_TRUE(leaf->ignores(leaf->getNodeId()));
  EXPECT_EQ(leaf->getDescription(), "CDA: a[LShank](1)");
  // Two approximations of two legs: LeftLeg and RightLeg collapse away, the
  // inner model's node holds both leaves.
  test.addCollisionObjects({a.get(), b.get()}, true, true);
  const CollisionTest::TreeNode& group = *test.getRoots()[1];
  EXPECT_EQ(group.getBodyPart(), &manikin_->getInnerModel());
  ASSERT_EQ(group.getChildren().size(), 2u);
  EXPECT_EQ(group.getChildren()[0]->getDescription(), "CDA: a[LShank](3)");
  EXPECT_TRUE(group.isMoveable());
  // Approximations without parent hang below a node without body part;
  // mixed with parented ones the inner model's node hangs there too.
  const Approx loose(Point3d(), Point3d(1, 0, 0), 1, 1, 1, 1, 1, 1, nullptr, "loose");
  CollisionTest mixed;
  mixed.addCollisionObjects({a.get(), &loose}, true, false);
  ASSERT_EQ(mixed.getRoots().size(), 1u);
  EXPECT_EQ(mixed.getRoots()[0]->getBodyPart(), nullptr);
  EXPECT_EQ(mixed.getRoots()[0]->getChildren().size(), 2u);
  // A mesh of no triangles is an empty node; two fixed trees never meet.
  CollisionTest meshes;
  meshes.addCollisionMesh("none", new TriangleMesh);
  meshes.addCollisionMesh("one",
                          Mesh({Point3d(), Point3d(1, 0, 0), Point3d(0, 1, 0)}, {{0, 1, 2}}));
  meshes.addCollisionMesh("two",
                          Mesh({Point3d(), Point3d(1, 0, 0), Point3d(0, 1, 0)}, {{0, 1, 2}}));
  EXPECT_FALSE(meshes.collidesAny());
}

// Eleven children are split, ten are not; eleven equal boxes have no
// candidate position and stay as they are.
TEST_F(CollisionTestTest, SubdivisionSplitsElevenChildrenButNotTenOrEqualBoxes) {
  auto row = [](int n, bool equal) {
    std::vector<Point3d> points;
    std::vector<std::array<int, 3>> tris;
    for (int i = 0; i < n; ++i) {
      const double x = equal ? 0 : 3 * i;
      const int base = static_cast<int>(points.size());
      points.insert(points.end(), {Point3d(x, 0, 0), Point3d(x + 1, 0, 0), Point3d(x, 1, 0)});
      tris.push_back({base, base + 1, base + 2});
    }
    return Mesh(points, tris);
  };
  struct Case {
    int n;
    bool equal;
    std::size_t children;
  };
  for (const Case& c :
       {Case{10, false, 10}, Case{11, false, 2}, Case{11, true, 11}, Case{40, false, 2}}) {
    CollisionTest test;
    test.addCollisionMesh("row", row(c.n, c.equal));
    EXPECT_FALSE(test.collidesAny());  // runs the set-up
    const CollisionTest::TreeNode& root = *test.getRoots()[0];
    EXPECT_EQ(root.getChildren().size(), c.children) << c.n << (c.equal ? " equal" : "");
    // Every triangle is still there once, and no node holds more than ten
    // children unless they cannot be split.
    std::function<int(const CollisionTest::TreeNode&)> leaves =
        [&](const CollisionTest::TreeNode& node) {
          if (node.getChildren().empty()) return 1;
          if (!c.equal) {
            EXPECT_LE(node.getChildren().size(), 10u);
          }
          int sum = 0;
          for (const auto& child : node.getChildren()) sum += leaves(*child);
          return sum;
        };
    EXPECT_EQ(leaves(root), c.n);
  }
  // The split itself: ids continue the test's counter, low node first.
  CollisionTest test;
  test.addCollisionMesh("row", row(11, false));
  test.collidesAny();
  const auto& root = *test.getRoots()[0];
  EXPECT_EQ(root.getNodeId(), 1);
  EXPECT_EQ(root.getChildren()[0]->getNodeId(), 13);
  EXPECT_EQ(root.getChildren()[1]->getNodeId(), 14);
  EXPECT_LT(root.getChildren()[0]->getBoundingBox()[0], root.getChildren()[1]->getBoundingBox()[0]);
}

TEST_F(CollisionTestTest, TouchingBoxesDoNotOverlap) {
  // In the neutral posture: capsule boxes x in [0 - 2, 10 + 2]; a triangle
  // whose box starts exactly at x = 12 is not compared, at 11.9 it is.
  const Vector3d o = World(part("BEC"), Point3d()) - Point3d();
  const ApproxPtr a = Capsule(part("BEC"), Point3d(0, 0, 0) - o, Point3d(10, 0, 0) - o, 2, "a");
  for (double x : {12.0, 11.9}) {
    CollisionTest test;
    test.addCollisionObjects({a.get()}, true, true);
    test.addCollisionMesh(
        "wall", Mesh({Point3d(x, -5, -5), Point3d(x, 5, -5), Point3d(x + 1, 0, 5)}, {{0, 1, 2}}));
    test.collidesAny();
    const CollisionTest::TreeNode& capsule = *test.getRoots()[0];
    const CollisionTest::TreeNode& wall = *test.getRoots()[1];
    EXPECT_EQ(capsule.getBoundingBox()[1], 12);
    EXPECT_EQ(capsule.mayCollideWith(wall), x < 12) << x;
    EXPECT_EQ(wall.mayCollideWith(capsule), x < 12) << x;
  }
}

TEST_F(CollisionTestTest, TriangleAgainstTriangleIsRefusedWithCode7) {
  CollisionTest test;
  TriangleMesh mesh;
  mesh.points = {Point3d(), Point3d(1, 0, 0), Point3d(0, 1, 1)};
  mesh.triangles.resize(1);
  mesh.triangles[0].vertex2 = 1;
  mesh.triangles[0].vertex3 = 2;
  CollisionTest::TriangleNode t1(test, mesh, 0, 1), t2(test, mesh, 0, 2);
  t1.updateBoundingBox(true);
  t2.updateBoundingBox(true);
  CollisionTest::Derivatives unused;
  try {
    t1.collide(t2, true, false, {}, unused, false);
    ADD_FAILURE() << "no exception";
  } catch (const CommonCodeException& e) {
    EXPECT_EQ(e.getErrorNum(), 30007);
  }
  t2.addIgnoreNode(t1);
  t2.addIgnoreNode(t2);
  EXPECT_EQ(t2.collide(t1, true, false, {}, unused, false), 0);
}

// The same approximations and posture give the same tree (node ids,
// children, boxes) and the same pair lists in the same order on every
// build.
TEST_F(CollisionTestTest, SamePostureGivesTheSameTreeAndPairLists) {
  std::mt19937 random(8);
  RandomScene scene = MakeScene(*manikin_, random, true);
  RandomPosture(*manikin_, random, 1.0);
  CollisionTest::ApproxList list;
  for (const auto& a : scene.approximations) list.push_back(a.get());
  std::string first_print;
  CollisionTest::BodyPairs first_bodies;
  CollisionTest::ObjectPairs first_objects;
  for (int run = 0; run < 3; ++run) {
    // Build the manikin's heap differently on each run.
    std::vector<std::unique_ptr<char[]>> clutter;
    for (int k = 0; k < run * 37; ++k) clutter.emplace_back(new char[64 + k]);
    CollisionTest test;
    test.addCollisionObjects(list, true, true);
    test.addCollisionMesh("Ground", new TriangleMesh(*scene.mesh));
    CollisionTest::BodyPairs bodies;
    CollisionTest::ObjectPairs objects;
    ASSERT_TRUE(test.collides(bodies, objects));
    ::testing::internal::CaptureStdout();
    for (const auto& root : test.getRoots()) root->print(0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    if (run == 0) {
      first_print = printed;
      first_bodies = bodies;
      first_objects = objects;
      EXPECT_NE(printed.find("Node for parent Body\n"), std::string::npos);
      EXPECT_NE(printed.find("Triangle index = 0\n"), std::string::npos);
      EXPECT_NE(printed.find("Moveable. NodeId = "), std::string::npos);
      EXPECT_NE(printed.find("Node for parent NULL\n"), std::string::npos);
      continue;
    }
    EXPECT_EQ(printed, first_print);
    EXPECT_EQ(bodies, first_bodies);
    EXPECT_EQ(objects, first_objects);
  }
  EXPECT_GT(first_bodies.size(), 1u);
}

}  // namespace KORVEL_UNITY_ID
