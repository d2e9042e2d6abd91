// Collision queries on the fixture manikin (pelvis, trunk, two legs) with 60
// capsule approximations (ten per simple body part along its long axis) and
// a fixed bumpy floor of 49,928 triangles just under the feet, per posture
// step of a seeded walk through postures:
//   (a) getPenetration + getPenetrationDerivatives of the self-collision
//       group (all posture degrees of freedom);
//   (b) collidesAny of the group against the floor.
// Beside them FCL: (a) a DynamicAABBTreeCollisionManager over the same
// capsules, the same ignored pairs skipped, closed-form capsule distances of
// the pairs whose boxes overlap (the manager's collision walk) summed as the
// penetration; (b) the floor as
// BVHModel<OBBRSS> against each capsule until the first collision.
// Counters: pair tests per query (leaf pairs evaluated exactly).
#include <benchmark/benchmark.h>

#include <fcl/broadphase/broadphase_dynamic_AABB_tree.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/geometry/shape/capsule.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/distance.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using NSCommonCode::CollisionDetectApproximation;
using NSCommonCode::CollisionTest;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::TriangleMesh;

const char* const kParts[] = {"BEC", "Trunk", "LThigh", "LShank", "RThigh", "RShank"};

// Parts whose approximations are never compared (same part, predecessor,
// predecessor's predecessor, one compound below the inner model).
bool Ignored(int a, int b) {
  static const bool kCompared[6][6] = {{0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 1, 1}, {0, 1, 0, 0, 1, 1},
                                       {0, 1, 0, 0, 1, 1}, {0, 1, 1, 1, 0, 0}, {0, 1, 1, 1, 0, 0}};
  return !kCompared[a][b];
}

struct Scene {
  Scene() : manikin(NSModelFoundation::manikin_testing::MakeManikin()) {
    for (int p = 0; p < 6; ++p) {
      const auto& part = manikin->findRef<SimpleBodyPart>(kParts[p]);
      const double length = p == 0 ? 10 : p == 1 ? 50 : -40;
      const double radius = p == 0 ? 14 : p == 1 ? 12 : p % 2 == 0 ? 7 : 5;
      for (int k = 0; k < 10; ++k) {
        const double z0 = length * k / 10.0, z1 = length * (k + 1) / 10.0;
        const double y = (k % 3 - 1) * radius * 0.4;
        approximations.push_back(std::make_unique<CollisionDetectApproximation>(
            Point3d(0, y, z0), Point3d(0, y, z1), radius, radius, radius, radius, radius, radius,
            &part, std::string(kParts[p]) + std::to_string(k)));
        part_of.push_back(p);
      }
    }
    // The floor: a grid of 157 × 159 cells, two triangles each, just under
    // the feet of the neutral posture (ankles at z = -80 about the pelvis).
    std::mt19937 random(3);
    std::uniform_real_distribution<double> bump(-1.5, 1.5);
    const int nx = 157, ny = 159;
    const double step = 1.5;
    for (int i = 0; i <= nx; ++i) {
      for (int j = 0; j <= ny; ++j) {
        floor.points.emplace_back(-nx * step / 2 + i * step, -ny * step / 2 + j * step,
                                  -86 + bump(random));
      }
    }
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) {
        const int a = i * (ny + 1) + j, b = a + 1, c = a + ny + 1, d = c + 1;
        TriangleMesh::TriangleInfo t1, t2;
        t1.vertex1 = a, t1.vertex2 = c, t1.vertex3 = d;
        t2.vertex1 = a, t2.vertex2 = d, t2.vertex3 = b;
        floor.triangles.push_back(t1);
        floor.triangles.push_back(t2);
      }
    }
    for (const DegreeOfFreedom& dof : postureDOFs()) {
      if (dof.getName().find("Translation") == std::string::npos) dofs.insert(dof);
    }
  }
  std::vector<DegreeOfFreedom> postureDOFs() const {
    std::vector<DegreeOfFreedom> result;
    for (auto it = manikin->getInnerModel().begin<DegreeOfFreedom>(),
              end = manikin->getInnerModel().end<DegreeOfFreedom>();
         it != end; ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture) result.push_back(*it);
    }
    return result;
  }
  // Posture step k of a fixed seeded sequence of 64 postures.
  void setPosture(int k) {
    std::mt19937 random(static_cast<unsigned>(1000 + k % 64));
    std::uniform_real_distribution<double> angle(-0.6, 0.6);
    for (const DegreeOfFreedom& dof : dofs) dof.setCurrentValue(angle(random));
  }
  CollisionTest::ApproxList list() const {
    CollisionTest::ApproxList result;
    for (const auto& a : approximations) result.push_back(a.get());
    return result;
  }

  std::unique_ptr<BasicManikin> manikin;
  std::vector<std::unique_ptr<CollisionDetectApproximation>> approximations;
  std::vector<int> part_of;
  TriangleMesh floor;
  DOFSet dofs;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// (a) with the derivatives by every posture DOF (argument 1), and without
// them (argument 0): the same work as FCL's side.
void KorvelSelfPenetration(benchmark::State& state) {
  const bool with_derivatives = state.range(0) != 0;
  Scene& scene = TheScene();
  CollisionTest test;
  test.addCollisionObjects(scene.list(), true, true);
  int k = 0;
  double total = 0;
  const long before = test.getLeafTests();
  for (auto _ : state) {
    scene.setPosture(k++);
    total += test.getPenetration();
    if (with_derivatives) benchmark::DoNotOptimize(test.getPenetrationDerivatives(scene.dofs));
  }
  state.counters["pair_tests"] =
      benchmark::Counter(static_cast<double>(test.getLeafTests() - before) / k);
  state.counters["penetration"] = benchmark::Counter(total / k);
}
BENCHMARK(KorvelSelfPenetration)
    ->ArgName("derivatives")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

void KorvelAgainstFloor(benchmark::State& state) {
  Scene& scene = TheScene();
  CollisionTest test;
  test.addCollisionObjects(scene.list(), false, true);  // the floor only
  test.addCollisionMesh("Floor", new TriangleMesh(scene.floor));
  test.collidesAny();  // set-up outside the loop
  int k = 0, hits = 0;
  const long before = test.getLeafTests();
  for (auto _ : state) {
    scene.setPosture(k++);
    hits += test.collidesAny();
  }
  state.counters["pair_tests"] =
      benchmark::Counter(static_cast<double>(test.getLeafTests() - before) / k);
  state.counters["hit_rate"] = benchmark::Counter(static_cast<double>(hits) / k);
}
BENCHMARK(KorvelAgainstFloor)->Unit(benchmark::kMicrosecond);

void KorvelFloorSetup(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    CollisionTest test;
    test.addCollisionObjects(scene.list(), true, true);
    test.addCollisionMesh("Floor", new TriangleMesh(scene.floor));
    benchmark::DoNotOptimize(test.collidesAny());
  }
}
BENCHMARK(KorvelFloorSetup)->Unit(benchmark::kMillisecond);

// ----------------------------------------------------------------- FCL peer

struct FclCapsules {
  explicit FclCapsules(const Scene& scene) {
    for (std::size_t i = 0; i < scene.approximations.size(); ++i) {
      const auto& a = *scene.approximations[i];
      const double length = (a.getEnd() - a.getStart()).length();
      objects.push_back(std::make_unique<fcl::CollisionObjectd>(
          std::make_shared<fcl::Capsuled>(a.getStartRadius(0), length)));
      objects.back()->setUserData(reinterpret_cast<void*>(i));
    }
  }
  // Places every capsule as its approximation lies now.
  void update(const Scene& scene) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const auto& a = *scene.approximations[i];
      const Matrix3x4 frame = a.getCoordSys();
      const Point3d p0 = frame * a.getStart(), p1 = frame * a.getEnd();
      const Eigen::Vector3d e0(p0.x(), p0.y(), p0.z()), e1(p1.x(), p1.y(), p1.z());
      fcl::Transform3d pose = fcl::Transform3d::Identity();
      pose.translation() = 0.5 * (e0 + e1);
      pose.linear() =
          Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d::UnitZ(), e1 - e0).toRotationMatrix();
      objects[i]->setTransform(pose);
      objects[i]->computeAABB();
    }
  }
  std::vector<std::unique_ptr<fcl::CollisionObjectd>> objects;
};

struct PenetrationData {
  const Scene* scene;
  double penetration = 0;
  long tests = 0;
};

// Called by the manager for every pair whose boxes overlap.
bool SumPenetration(fcl::CollisionObjectd* o1, fcl::CollisionObjectd* o2, void* data) {
  auto* d = static_cast<PenetrationData*>(data);
  const auto i = reinterpret_cast<std::size_t>(o1->getUserData());
  const auto j = reinterpret_cast<std::size_t>(o2->getUserData());
  if (Ignored(d->scene->part_of[i], d->scene->part_of[j])) return false;
  ++d->tests;
  fcl::DistanceRequestd request;
  fcl::DistanceResultd result;
  fcl::distance(o1, o2, request, result);
  if (result.min_distance < 0) d->penetration -= result.min_distance;
  return false;
}

void FclSelfPenetration(benchmark::State& state) {
  Scene& scene = TheScene();
  FclCapsules capsules(scene);
  fcl::DynamicAABBTreeCollisionManagerd manager;
  std::vector<fcl::CollisionObjectd*> raw;
  for (auto& o : capsules.objects) raw.push_back(o.get());
  scene.setPosture(0);
  capsules.update(scene);
  manager.registerObjects(raw);
  manager.setup();
  int k = 0;
  long tests = 0;
  double total = 0;
  for (auto _ : state) {
    scene.setPosture(k++);
    capsules.update(scene);
    manager.update();
    PenetrationData data{&scene};
    manager.collide(&data, SumPenetration);
    tests += data.tests;
    total += data.penetration;
  }
  state.counters["pair_tests"] = benchmark::Counter(static_cast<double>(tests) / k);
  state.counters["penetration"] = benchmark::Counter(total / k);
}
BENCHMARK(FclSelfPenetration)->Unit(benchmark::kMicrosecond);

void FclAgainstFloor(benchmark::State& state) {
  Scene& scene = TheScene();
  FclCapsules capsules(scene);
  auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
  std::vector<Eigen::Vector3d> points;
  for (const Point3d& p : scene.floor.points) points.emplace_back(p.x(), p.y(), p.z());
  std::vector<fcl::Triangle> triangles;
  for (const auto& t : scene.floor.triangles) {
    triangles.emplace_back(t.vertex1, t.vertex2, t.vertex3);
  }
  model->beginModel();
  model->addSubModel(points, triangles);
  model->endModel();
  fcl::CollisionObjectd floor(model);
  int k = 0, hits = 0;
  long tests = 0;
  for (auto _ : state) {
    scene.setPosture(k++);
    capsules.update(scene);
    bool hit = false;
    for (auto& o : capsules.objects) {
      fcl::CollisionRequestd request;
      fcl::CollisionResultd result;
      ++tests;
      if (fcl::collide(o.get(), &floor, request, result) > 0) {
        hit = true;
        break;
      }
    }
    hits += hit;
  }
  state.counters["capsule_tests"] = benchmark::Counter(static_cast<double>(tests) / k);
  state.counters["hit_rate"] = benchmark::Counter(static_cast<double>(hits) / k);
}
BENCHMARK(FclAgainstFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
