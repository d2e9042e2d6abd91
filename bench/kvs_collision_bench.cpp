// One collision check of the flat interface: two standard Men (made by
// KVS_CreateManikin, the second 250 mm beside the first, so that their arms
// meet) and a fixed grid of 20,000 triangles at knee height through both,
// added once; each iteration is one KVS_CollDetectCheck with its list
// freed.
//
// Beside it FCL on the same geometry: each collision body of both Men
// tessellated (the kernel's display mesh of the body, resolution 24) into a
// BVHModel<OBBRSS> in world coordinates, the grid as one BVHModel<OBBRSS>,
// all in a DynamicAABBTreeCollisionManager, whose collide walk records
// every colliding pair of different Men or of a body and the grid.  The FCL
// models are built once outside the loop (the postures do not change),
// while the flat interface refreshes its moving boxes at every check.
// Reported: time per check; counter "pairs": colliding pairs found.
#include <benchmark/benchmark.h>

#include <fcl/broadphase/broadphase_dynamic_AABB_tree.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ngkernel/common_code/collision/cd_approx_factory.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

using Model = fcl::BVHModel<fcl::OBBRSSd>;

constexpr int kGrid = 100;  // cells per side, two triangles each
constexpr double kGridHeight = 500;

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long men[2] = {0, 0};
  std::vector<tShadingPointWithNormale> corners;
  std::vector<tGeoTriangle> triangles;
  // FCL's side: the bodies of each Man, then the grid.
  std::vector<std::unique_ptr<fcl::CollisionObjectd>> objects;
  std::vector<int> owner;  // 0, 1: the Man; 2: the grid

  Scene() {
    KVS_Init();
    korvel_test::CreateTypologyManikin("A", &men[0]);
    korvel_test::CreateTypologyManikin("B", &men[1]);
    const auto& dof = KvsInterf::getInstance()
                          .getKvsManikin(men[1])
                          .getManikin()
                          .getObject()
                          ->findRef<NSModelFoundation::DegreeOfFreedom>("Translation-y");
    dof.setCurrentValue(dof.getCurrentValue() + 250);
    // The grid: 2 m by 2 m about the Men, gently waved.
    corners.reserve((kGrid + 1) * (kGrid + 1));
    for (int i = 0; i <= kGrid; ++i) {
      for (int j = 0; j <= kGrid; ++j) {
        const double x = -1000 + 2000.0 * i / kGrid, y = -875 + 2000.0 * j / kGrid;
        corners.push_back({x, y, kGridHeight + 5 * ((i + j) % 3 - 1), 0, 0, 1});
      }
    }
    for (int i = 0; i < kGrid; ++i) {
      for (int j = 0; j < kGrid; ++j) {
        tShadingPointWithNormale* a = &corners[i * (kGrid + 1) + j];
        tShadingPointWithNormale* b = a + 1;
        tShadingPointWithNormale* c = a + kGrid + 1;
        tShadingPointWithNormale* d = c + 1;
        triangles.push_back(tGeoTriangle{{a, c, d}});
        triangles.push_back(tGeoTriangle{{a, d, b}});
      }
    }
    const tGeoTriangleList list{static_cast<int>(triangles.size()), triangles.data()};
    KVS_CollDetectAddManikin(men[0], 0);
    KVS_CollDetectAddManikin(men[1], 0);
    KVS_CollDetectAddTriangleList("Grid", &list);

    for (int m = 0; m < 2; ++m) {
      const auto& man = *KvsInterf::getInstance().getKvsManikin(men[m]).getManikin().getObject();
      for (NSCommonCode::CollisionDetectApproximation* raw :
           NSKorvel::KorvelCDApproxFactory().createApproximations(man, false)) {
        const std::unique_ptr<NSCommonCode::CollisionDetectApproximation> a(raw);
        const std::unique_ptr<NSModelFoundation::TriangleMesh> mesh(
            NSCommonCode::CDApproxFactory::createTriangleMesh(*a, 24));
        const Matrix3x4 frame = a->getCoordSys();
        auto model = std::make_shared<Model>();
        model->beginModel();
        for (const auto& t : mesh->triangles) {
          const Point3d p = frame * mesh->points[t.vertex1];
          const Point3d q = frame * mesh->points[t.vertex2];
          const Point3d r = frame * mesh->points[t.vertex3];
          model->addTriangle(Eigen::Vector3d(p.x(), p.y(), p.z()),
                             Eigen::Vector3d(q.x(), q.y(), q.z()),
                             Eigen::Vector3d(r.x(), r.y(), r.z()));
        }
        model->endModel();
        add(model, m);
      }
    }
    auto grid = std::make_shared<Model>();
    grid->beginModel();
    for (const tGeoTriangle& t : triangles) {
      const auto* v = t.vertices;
      grid->addTriangle(Eigen::Vector3d(v[0]->x, v[0]->y, v[0]->z),
                        Eigen::Vector3d(v[1]->x, v[1]->y, v[1]->z),
                        Eigen::Vector3d(v[2]->x, v[2]->y, v[2]->z));
    }
    grid->endModel();
    add(grid, 2);
  }
  ~Scene() { KVS_End(); }
  void add(const std::shared_ptr<Model>& model, int who) {
    objects.push_back(std::make_unique<fcl::CollisionObjectd>(model));
    objects.back()->setUserData(reinterpret_cast<void*>(static_cast<std::intptr_t>(who)));
    owner.push_back(who);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void KvsCollDetectCheck(benchmark::State& state) {
  TheScene();
  long pairs = 0, checks = 0;
  for (auto _ : state) {
    tCollisionResultList list{};
    KVS_CollDetectCheck(&list);
    pairs += list.count;
    ++checks;
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_COLLISION_RESULTS);
  }
  state.counters["pairs"] = benchmark::Counter(static_cast<double>(pairs) / checks);
}
BENCHMARK(KvsCollDetectCheck)->Unit(benchmark::kMicrosecond);

struct Found {
  long pairs = 0;
};

bool RecordPair(fcl::CollisionObjectd* o1, fcl::CollisionObjectd* o2, void* data) {
  const auto a = reinterpret_cast<std::intptr_t>(o1->getUserData());
  const auto b = reinterpret_cast<std::intptr_t>(o2->getUserData());
  if (a == b) return false;  // bodies of one Man are not tested together
  fcl::CollisionRequestd request;
  fcl::CollisionResultd result;
  if (fcl::collide(o1, o2, request, result) > 0) ++static_cast<Found*>(data)->pairs;
  return false;
}

void FclCheck(benchmark::State& state) {
  Scene& scene = TheScene();
  fcl::DynamicAABBTreeCollisionManagerd manager;
  std::vector<fcl::CollisionObjectd*> raw;
  for (auto& o : scene.objects) raw.push_back(o.get());
  manager.registerObjects(raw);
  manager.setup();
  long pairs = 0, checks = 0;
  for (auto _ : state) {
    Found found;
    manager.collide(&found, RecordPair);
    pairs += found.pairs;
    ++checks;
  }
  state.counters["pairs"] = benchmark::Counter(static_cast<double>(pairs) / checks);
}
BENCHMARK(FclCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
