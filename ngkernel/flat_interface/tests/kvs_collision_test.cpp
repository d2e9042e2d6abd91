// Collision detection through the flat interface on the standard Man:
// manikins against each other and against a plate of triangles, checked
// against FCL (OBBRSS trees over the tessellated collision bodies and the
// same plate); the list's entries and order; the test cleared when a
// manikin it holds is deleted and at KVS_End.
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/collision/cd_approx_factory.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"

namespace KORVEL_UNITY_ID {

using kvs_test::KvsSession;
using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::Manikin;
using Model = fcl::BVHModel<fcl::OBBRSSd>;

Manikin Facade(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }

// Moves the whole manikin by `dy` along y.
void ShiftY(long id, double dy) {
  const auto& dof =
      Facade(id).getObject()->findRef<NSModelFoundation::DegreeOfFreedom>("Translation-y");
  dof.setCurrentValue(dof.getCurrentValue() + dy);
}

// The manikin's collision bodies, each tessellated in world coordinates as
// one FCL model.
std::vector<std::shared_ptr<Model>> Bodies(long id) {
  const auto& man = *Facade(id).getObject();
  std::vector<std::shared_ptr<Model>> models;
  for (NSCommonCode::CollisionDetectApproximation* raw :
       NSKorvel::KorvelCDApproxFactory().createApproximations(man, false)) {
    const std::unique_ptr<NSCommonCode::CollisionDetectApproximation> a(raw);
    const std::unique_ptr<NSModelFoundation::TriangleMesh> mesh(
        NSCommonCode::CDApproxFactory::createTriangleMesh(*a, 24));
    const Matrix3x4 frame = a->getCoordSys();
    auto model = std::make_shared<Model>();
    model->beginModel();
    for (const auto& t : mesh->triangles) {
      const Point3d p[3] = {frame * mesh->points[t.vertex1], frame * mesh->points[t.vertex2],
                            frame * mesh->points[t.vertex3]};
      model->addTriangle(Eigen::Vector3d(p[0].x(), p[0].y(), p[0].z()),
                         Eigen::Vector3d(p[1].x(), p[1].y(), p[1].z()),
                         Eigen::Vector3d(p[2].x(), p[2].y(), p[2].z()));
    }
    model->endModel();
    models.push_back(model);
  }
  return models;
}

bool FclCollide(const std::vector<std::shared_ptr<Model>>& a,
                const std::vector<std::shared_ptr<Model>>& b) {
  const fcl::Transform3d identity = fcl::Transform3d::Identity();
  for (const auto& x : a) {
    for (const auto& y : b) {
      fcl::CollisionRequestd request;
      fcl::CollisionResultd result;
      if (fcl::collide(x.get(), identity, y.get(), identity, request, result) > 0) return true;
    }
  }
  return false;
}

// A square plate of two triangles, 2 m wide, at height z about (x, y).
struct Plate {
  Plate(double x, double y, double z) {
    const double d = 1000;
    corners[0] = {x - d, y - d, z, 0, 0, 1};
    corners[1] = {x + d, y - d, z, 0, 0, 1};
    corners[2] = {x + d, y + d, z, 0, 0, 1};
    corners[3] = {x - d, y + d, z, 0, 0, 1};
    triangles[0].vertices[0] = &corners[0];
    triangles[0].vertices[1] = &corners[1];
    triangles[0].vertices[2] = &corners[2];
    triangles[1].vertices[0] = &corners[0];
    triangles[1].vertices[1] = &corners[2];
    triangles[1].vertices[2] = &corners[3];
    list.numOfTriangles = 2;
    list.triangles = triangles;
  }
  std::vector<std::shared_ptr<Model>> model() const {
    auto m = std::make_shared<Model>();
    m->beginModel();
    for (const auto& t : triangles) {
      m->addTriangle(Eigen::Vector3d(t.vertices[0]->x, t.vertices[0]->y, t.vertices[0]->z),
                     Eigen::Vector3d(t.vertices[1]->x, t.vertices[1]->y, t.vertices[1]->z),
                     Eigen::Vector3d(t.vertices[2]->x, t.vertices[2]->y, t.vertices[2]->z));
    }
    m->endModel();
    return {m};
  }
  tShadingPointWithNormale corners[4];
  tGeoTriangle triangles[2];
  tGeoTriangleList list;
};

struct Pair {
  long kind, m1, p1, m2, p2;
  std::string name;
  bool operator==(const Pair& o) const {
    return kind == o.kind && m1 == o.m1 && p1 == o.p1 && m2 == o.m2 && p2 == o.p2 && name == o.name;
  }
};

// The list of KVS_CollDetectCheck, copied and freed.
std::vector<Pair> Check() {
  tCollisionResultList list{-1, nullptr};
  EXPECT_EQ(KVS_CollDetectCheck(&list), KVSERR_OK);
  std::vector<Pair> pairs;
  for (int i = 0; i < list.count; ++i) {
    const tCollisionPair& p = list.pairs[i];
    if (p.kind == 0) {
      pairs.push_back(
          {0, p.firstManikin, p.firstBodyPart, p.third.secondManikin, p.secondBodyPart, ""});
    } else {
      pairs.push_back({1, p.firstManikin, p.firstBodyPart, 0, 0, p.third.objectName});
    }
  }
  if (list.count == 0) {
    EXPECT_EQ(list.pairs, nullptr);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_COLLISION_RESULTS);
  return pairs;
}

// The height of the pelvis's centre.
double PelvisHeight(long id) {
  const auto& man = *Facade(id).getObject();
  double z = 0;
  int n = 0;
  for (NSCommonCode::CollisionDetectApproximation* raw :
       NSKorvel::KorvelCDApproxFactory().createApproximations(man, false)) {
    const std::unique_ptr<NSCommonCode::CollisionDetectApproximation> a(raw);
    if (a->getParent() && a->getParent()->getName() == "BEC") {
      z += (a->getCoordSys() * a->getStart()).z();
      ++n;
    }
  }
  EXPECT_GT(n, 0);
  return z / n;
}

class KvsCollisionTest : public KvsSession {
 protected:
  ~KvsCollisionTest() override { KVS_CollDetectClearObjects(); }
};

// Two Men, the second shifted sideways: the flat interface and FCL agree
// on collide / no collide at every offset, and the pairs name one body part
// of each Man, the first Man first.
TEST_F(KvsCollisionTest, ManikinsAgainstEachOtherAgreeWithFcl) {
  EXPECT_TRUE(Check().empty());  // before anything was added
  const long a = Create("A");
  const long b = Create("B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_EQ(KVS_CollDetectAddManikin(b, 0), KVSERR_OK);  // the order added does not matter
  ASSERT_EQ(KVS_CollDetectAddManikin(a, 0), KVSERR_OK);
  // Only B moves: A's bodies are tessellated once.
  const std::vector<std::shared_ptr<Model>> bodies_a = Bodies(a);
  double last_offset = 0;
  for (double offset : {0.0, 250.0, 600.0}) {
    SCOPED_TRACE(offset);
    ShiftY(b, offset - last_offset);
    last_offset = offset;
    const bool fcl = FclCollide(bodies_a, Bodies(b));
    const std::vector<Pair> pairs = Check();
    EXPECT_EQ(!pairs.empty(), fcl);
    KvsMan& man_a = KvsInterf::getInstance().getKvsManikin(a);
    KvsMan& man_b = KvsInterf::getInstance().getKvsManikin(b);
    for (const Pair& p : pairs) {
      EXPECT_EQ(p.kind, 0);
      EXPECT_EQ(p.m1, a);
      EXPECT_EQ(p.m2, b);
      EXPECT_TRUE(KvsId::getBodyPart(man_a, p.p1).isValid());
      EXPECT_TRUE(KvsId::getBodyPart(man_b, p.p2).isValid());
    }
    EXPECT_EQ(Check(), pairs);  // the same answer again, in the same order
    if (offset == 0.0) {
      EXPECT_TRUE(fcl);
      // The identical Men meet body part against the same body part too.
      bool same = false;
      for (const Pair& p : pairs) {
        same = same || KvsId::getBodyPart(man_a, p.p1).getName() ==
                           KvsId::getBodyPart(man_b, p.p2).getName();
      }
      EXPECT_TRUE(same);
    }
    if (offset == 600.0) {
      EXPECT_FALSE(fcl);
    }
  }
}

// A plate through the pelvis gives kind-1 entries with a copy of the name;
// one above the head none.  FCL agrees.
TEST_F(KvsCollisionTest, ManikinAgainstTrianglesAgreesWithFcl) {
  const long a = Create("A");
  ASSERT_GT(a, 0);
  const double z = PelvisHeight(a);
  const std::vector<std::shared_ptr<Model>> bodies_a = Bodies(a);  // the Man stays where he is
  for (double height : {z, z + 3000}) {
    SCOPED_TRACE(height);
    ASSERT_EQ(KVS_CollDetectClearObjects(), KVSERR_OK);
    ASSERT_EQ(KVS_CollDetectAddManikin(a, 0), KVSERR_OK);
    std::string name = "Plate";
    {
      const Plate plate(0, 0, height);
      ASSERT_EQ(KVS_CollDetectAddTriangleList(name.c_str(), &plate.list), KVSERR_OK);
      const bool fcl = FclCollide(bodies_a, plate.model());
      EXPECT_EQ(fcl, height == z);
    }  // the caller's triangles go; the test keeps its own
    name = "Other";
    const std::vector<Pair> pairs = Check();
    EXPECT_EQ(!pairs.empty(), height == z);
    KvsMan& man = KvsInterf::getInstance().getKvsManikin(a);
    for (const Pair& p : pairs) {
      EXPECT_EQ(p.kind, 1);
      EXPECT_EQ(p.m1, a);
      EXPECT_EQ(p.name, "Plate");
      EXPECT_TRUE(KvsId::getBodyPart(man, p.p1).isValid());
    }
  }
}

// Deleting a manikin that the test holds, and KVS_End, clear the test:
// the next check is empty and touches nothing of the deleted manikin.
TEST_F(KvsCollisionTest, DeletingAHeldManikinOrEndingClearsTheTest) {
  const long a = Create("A");
  const long b = Create("B");
  const Plate plate(0, 0, PelvisHeight(a));
  ASSERT_EQ(KVS_CollDetectAddManikin(a, 1), KVSERR_OK);
  ASSERT_EQ(KVS_CollDetectAddManikin(b, 0), KVSERR_OK);
  ASSERT_EQ(KVS_CollDetectAddTriangleList("Plate", &plate.list), KVSERR_OK);
  ASSERT_FALSE(Check().empty());
  // A manikin the test does not hold leaves it alone.
  const long c = Create("C");
  ASSERT_EQ(KVS_DeleteManikin(c), KVSERR_OK);
  EXPECT_FALSE(Check().empty());
  ASSERT_EQ(KVS_DeleteManikin(b), KVSERR_OK);
  EXPECT_TRUE(Check().empty());
  // Added again, it collides again.
  ASSERT_EQ(KVS_CollDetectAddManikin(a, 0), KVSERR_OK);
  ASSERT_EQ(KVS_CollDetectAddTriangleList("Plate", &plate.list), KVSERR_OK);
  EXPECT_FALSE(Check().empty());
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
  EXPECT_TRUE(Check().empty());
  ASSERT_EQ(KVS_CollDetectClearObjects(), KVSERR_OK);
  EXPECT_TRUE(Check().empty());
}

// Alone, the Man collides with nothing; added with self-collision, his
// hanging arms meet his trunk: pairs of his own body parts, listed in his
// body-part order.
TEST_F(KvsCollisionTest, SelfCollisionListsPairsOfOneManikinInBodyPartOrder) {
  const long a = Create("A");
  ASSERT_EQ(KVS_CollDetectAddManikin(a, 0), KVSERR_OK);
  EXPECT_TRUE(Check().empty());
  ASSERT_EQ(KVS_CollDetectClearObjects(), KVSERR_OK);
  ASSERT_EQ(KVS_CollDetectAddManikin(a, 1), KVSERR_OK);
  const std::vector<Pair> pairs = Check();
  ASSERT_FALSE(pairs.empty());
  std::vector<BodyPart> parts;
  Facade(a).getListOfSimpleBodyParts(parts);
  KvsMan& man = KvsInterf::getInstance().getKvsManikin(a);
  auto index = [&](long id) {
    const BodyPart part = KvsId::getBodyPart(man, id);
    return std::find(parts.begin(), parts.end(), part) - parts.begin();
  };
  std::pair<long, long> last{-1, -1};
  for (const Pair& p : pairs) {
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.m1, a);
    EXPECT_EQ(p.m2, a);
    const std::pair<long, long> place{index(p.p1), index(p.p2)};
    EXPECT_LT(place.first, place.second);
    EXPECT_LT(place.second, static_cast<long>(parts.size()));
    EXPECT_LE(last, place);
    last = place;
  }
}

TEST_F(KvsCollisionTest, ArgumentsAndState) {
  const Plate plate(0, 0, 0);
  tCollisionResultList list{5, reinterpret_cast<tCollisionPair*>(&list)};
  EXPECT_EQ(KVS_CollDetectCheck(nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CollDetectAddTriangleList(nullptr, &plate.list), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CollDetectAddTriangleList("P", nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CollDetectAddManikin(99, 0), KVSERR_NO_ACTIVE_MANIKIN);
  tGeoTriangleList broken{3, nullptr};
  EXPECT_EQ(KVS_CollDetectAddTriangleList("P", &broken), KVSERR_NULL_POINTER);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_CollDetectAddManikin(1, 0), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_CollDetectAddTriangleList("P", &plate.list), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_CollDetectClearObjects(), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_CollDetectCheck(&list), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(list.count, 0);  // emptied before the init check
  EXPECT_EQ(list.pairs, nullptr);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace KORVEL_UNITY_ID
