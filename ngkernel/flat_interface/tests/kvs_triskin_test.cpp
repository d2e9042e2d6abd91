// Skin triangle lists and collision meshes on the standard Man: counts,
// shared vertices and materials as the renderables have them, updates that
// follow the posture bitwise, stale lists refused without a write, and the
// collision meshes in the standard posture with the posture kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/korvelpartnames.h"
#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/geometry_values.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::ITriangle3d;
using NSKorvel::NSInterface::ITriangleMesh;
using NSKorvel::NSInterface::Manikin;

// Compares the triangle lists handed out by the KVS calls with the meshes and loose triangles of
// the renderables. Expected walks the renderables by the names stored in a list and rebuilds the
// vertex array in the list's own order, and SameBytes compares the two. The tests move a joint,
// attach shoes or tamper with the point count between building a list and updating it. Lists are
// deleted through a pointer to the caller's pointer, which is null afterwards. The collision test
// builds meshes of its own and changes KORVEL_RT while it runs.
class KvsTriskinTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    ASSERT_GT(id_, 0);
  }
  Manikin Facade() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }
  // The vertices the renderables have now, as the list lays them out.
  std::vector<tShadingPointWithNormale> Expected(const tTriangleList& list) {
    std::vector<tShadingPointWithNormale> points;
    for (int i = 0; i < list.renderableNames.count; ++i) {
      const IRenderable r = Facade().findRenderable(list.renderableNames.names[i]);
      // Names without a renderable add no vertices, though they keep their place in the list.
      if (!r.isValid()) continue;
      std::vector<ITriangleMesh> meshes;
      r.getTriangleMeshes(meshes);
      for (const ITriangleMesh& m : meshes) {
        for (std::size_t k = 0; k < m.getPoints().size(); ++k) {
          const Point3d& p = m.getPoints()[k];
          const Vector3d& n = m.getNormals()[k];
          points.push_back({p.x(), p.y(), p.z(), n.x(), n.y(), n.z()});
        }
      }
      // Loose triangles count only for a renderable that has no mesh; one with meshes is finished
      // here.
      if (!meshes.empty()) continue;
      std::vector<ITriangle3d> triangles;
      r.getTriangles(triangles);
      for (const ITriangle3d& t : triangles) {
        // Cross product of two edges, not scaled to length 1, and shared by the three corners. The
        // triangle (0,0,0), (2,0,0), (0,2,0) gives (0,0,4).
        const Vector3d n = (t.getPoint2() - t.getPoint1()) ^ (t.getPoint3() - t.getPoint1());
        for (const Point3d* p : {&t.getPoint1(), &t.getPoint2(), &t.getPoint3()}) {
          points.push_back({p->x(), p->y(), p->z(), n.x(), n.y(), n.z()});
        }
      }
    }
    return points;
  }
  static bool SameBytes(const std::vector<tShadingPointWithNormale>& a, const tTriangleList& l) {
    // The length is compared first, as memcmp reads the size of a from both arrays. Empty input
    // skips memcmp, because data() may then be null.
    return static_cast<long>(a.size()) == l.numOfPoints &&
           (a.empty() || std::memcmp(a.data(), l.points, a.size() * sizeof(a[0])) == 0);
  }
  long id_ = -1;
};

TEST_F(KvsTriskinTest, TheSkinListFollowsTheRenderables) {
  tTriangleList* list = nullptr;
  ASSERT_EQ(KVS_InitTriangleList(id_, &list), KVSERR_OK);
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->renderableNames.count, 0);
  ASSERT_GT(list->numOfTriangles, 0);

  // Counts, shared vertices, texture references and materials, mesh by mesh.
  long t = 0, point_base = 0, tex_base = 0, material_base = 0;
  // The four counters run on across renderables and are never reset, since the list stores
  // everything in common arrays.
  for (int i = 0; i < list->renderableNames.count; ++i) {
    const IRenderable r = Facade().findRenderable(list->renderableNames.names[i]);
    ASSERT_TRUE(r.isValid());
    std::vector<ITriangleMesh> meshes;
    std::vector<BodyPart> parts;
    std::vector<int> materials;
    r.getTriangleMeshes(meshes, &parts, &materials);
    for (std::size_t m = 0; m < meshes.size(); ++m) {
      const long part =
          parts[m].isValid() ? getIDByGenericPartName(parts[m].getName().c_str()) : -1;
      // A mesh's own material index wins; without one the part id takes its place. From a base of
      // 10, index 2 gives 12, while index -1 with part 5 gives 15.
      const long material = material_base + (materials[m] >= 0 ? materials[m] : part);
      for (const auto& info : meshes[m].getTriangles()) {
        ASSERT_LT(t, list->numOfTriangles);
        const tSkinTriangle& tri = list->triangles[t++];
        // Addresses are compared, not coordinates, which proves that triangles share vertices. If
        // the meshes before hold 100 points, vertex 4 of this mesh is points[104].
        EXPECT_EQ(tri.vertices[0], &list->points[point_base + info.vertex1]);
        EXPECT_EQ(tri.vertices[1], &list->points[point_base + info.vertex2]);
        EXPECT_EQ(tri.vertices[2], &list->points[point_base + info.vertex3]);
        if (meshes[m].getNumOfTextureCoords() > 0) {
          // Texture coordinates lie as pairs in a flat array, hence the factor 2: base 50 and
          // index 3 lead to element 106.
          EXPECT_EQ(tri.texCoordRefs[0], &list->texCoords[2 * (tex_base + info.texture1)]);
        } else {
          EXPECT_EQ(tri.texCoordRefs[0], nullptr);
        }
        EXPECT_EQ(tri.partId, part);
        EXPECT_EQ(tri.materialIndex, material);
      }
      point_base += meshes[m].getNumOfPoints();
      tex_base += meshes[m].getNumOfTextureCoords();
    }
    const long own = r.numMaterials();
    // A renderable with meshes but no materials of its own takes up one number per part name,
    // because its meshes are numbered by part id. One with loose triangles alone adds its own
    // count, even 0.
    material_base += own > 0 || meshes.empty() ? own : getNumPartNames();
    if (meshes.empty()) {
      std::vector<ITriangle3d> loose;
      r.getTriangles(loose);
      t += static_cast<long>(loose.size());
      point_base += 3 * static_cast<long>(loose.size());
    }
  }
  EXPECT_EQ(t, list->numOfTriangles);
  EXPECT_EQ(point_base, list->numOfPoints);
  EXPECT_EQ(tex_base, list->numOfTexCoords);
  EXPECT_TRUE(SameBytes(Expected(*list), *list));

  // The material numbering's end and its names.
  const long materials = KVS_GetNumTriangleMaterials(id_, list);
  EXPECT_EQ(materials, material_base);
  // Valid indices run from 0 to materials - 1, so the count itself is already out of range.
  EXPECT_EQ(KVS_GetTriangleMaterialDescr(id_, list, materials), nullptr);
  EXPECT_EQ(KVS_GetTriangleMaterialDescr(id_, list, -1), nullptr);
  if (materials > 0) {
    EXPECT_NE(KVS_GetTriangleMaterialDescr(id_, list, 0), nullptr);
  }
  EXPECT_EQ(KVS_GetNumTriangleMaterials(id_ + 1000, list), 0);

  // A joint move: the update gives the renderables' new vertices bitwise.
  const long joint = KvsId::getId(Facade().findJoint("GSR"));
  const t3DAngle far = {40, 20, 10};
  ASSERT_EQ(KVS_MoveJoint(id_, joint, &far, AM_ABSOLUTE), KVSERR_OK);
  // Taken before the update, so the list can first be shown to differ from the moved renderables;
  // without that difference the later match would prove nothing.
  const std::vector<tShadingPointWithNormale> moved = Expected(*list);
  EXPECT_FALSE(SameBytes(moved, *list));
  ASSERT_EQ(KVS_UpdateTrianglePoints(id_, list), KVSERR_OK);
  EXPECT_TRUE(SameBytes(moved, *list));

  // A list whose vertex count no longer fits is refused and left alone.
  const std::vector<unsigned char> before(
      reinterpret_cast<unsigned char*>(list->points),
      reinterpret_cast<unsigned char*>(list->points + list->numOfPoints));
  // The count is put back right after the call, as later calls and the deletion work with this
  // list.
  list->numOfPoints -= 1;
  EXPECT_EQ(KVS_UpdateTrianglePoints(id_, list), KVSERR_INVALID_PARAMETER);
  list->numOfPoints += 1;
  // Moving the joint back makes the renderables differ from the stored points again, so a write
  // during the next refused call would show in the byte comparison.
  const t3DAngle back = {0, 0, 0};
  ASSERT_EQ(KVS_MoveJoint(id_, joint, &back, AM_ABSOLUTE), KVSERR_OK);
  list->numOfPoints += 5;
  EXPECT_EQ(KVS_UpdateTrianglePoints(id_, list), KVSERR_INVALID_PARAMETER);
  list->numOfPoints -= 5;
  EXPECT_EQ(std::memcmp(before.data(), list->points, before.size()), 0);

  EXPECT_EQ(KVS_UpdateTrianglePoints(id_ + 1000, list), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_UpdateTrianglePoints(id_, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DeleteTriangleList(&list), KVSERR_OK);
  EXPECT_EQ(list, nullptr);
  // Deleting again through the null pointer left by the first call is accepted; a null address is
  // not.
  EXPECT_EQ(KVS_DeleteTriangleList(&list), KVSERR_OK);
  EXPECT_EQ(KVS_DeleteTriangleList(nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsTriskinTest, ShoesMakeAListStale) {
  tTriangleList* list = nullptr;
  ASSERT_EQ(KVS_InitTriangleList(id_, &list), KVSERR_OK);
  if (KVS_AttachShoes(id_, "Standard") != KVSERR_OK) {
    KVS_DeleteTriangleList(&list);
    GTEST_SKIP() << "no shoe model in the installation";
  }
  const std::vector<unsigned char> before(
      reinterpret_cast<unsigned char*>(list->points),
      reinterpret_cast<unsigned char*>(list->points + list->numOfPoints));
  const long renderable_points = static_cast<long>(Expected(*list).size());
  // Shoes need not change the number of vertices; the refusal is expected only when they do.
  if (renderable_points != list->numOfPoints) {
    EXPECT_EQ(KVS_UpdateTrianglePoints(id_, list), KVSERR_INVALID_PARAMETER);
    EXPECT_EQ(std::memcmp(before.data(), list->points, before.size()), 0);
  }
  // Built again, the list fits.
  ASSERT_EQ(KVS_DeleteTriangleList(&list), KVSERR_OK);
  ASSERT_EQ(KVS_InitTriangleList(id_, &list), KVSERR_OK);
  EXPECT_EQ(KVS_UpdateTrianglePoints(id_, list), KVSERR_OK);
  EXPECT_TRUE(SameBytes(Expected(*list), *list));
  KVS_DeleteTriangleList(&list);
}

TEST_F(KvsTriskinTest, NamesMaterialFilesAndLooseTriangles) {
  // Every renderable of the manikin, and a name that names none.
  tNameList all{};
  ASSERT_EQ(KVS_GetListOfRenderableObjects(id_, 63, &all), KVSERR_OK);
  std::vector<std::string> names;
  for (int i = 0; i < all.count; ++i) names.emplace_back(all.names[i]);
  // The names were copied into strings above, so the list's own storage can go.
  KvsList::freeNameListContent(all);
  // Placed at index 1, so names[0] stays a real renderable.
  names.insert(names.begin() + 1, "NoSuchRenderable");
  std::vector<char*> raw;
  // These pointers reach into the strings of names, and given in turn borrows raw; neither vector
  // may change while given is in use.
  for (std::string& n : names) raw.push_back(n.data());
  const tNameList given{static_cast<int>(raw.size()), raw.data()};

  IRenderable first = Facade().findRenderable(names[0]);
  ASSERT_TRUE(first.isValid());
  ASSERT_EQ(setenv("KVS_TRISKIN_TEST_DIR", "/opt/textures", 1), 0);
  first.setStringAttribute("KVS-MaterialFile", "$KVS_TRISKIN_TEST_DIR/skin/man.mtl");

  tTriangleList* list = nullptr;
  ASSERT_EQ(KVS_InitTriangleListSpecific(id_, &given, &list), KVSERR_OK);
  ASSERT_EQ(list->renderableNames.count, static_cast<int>(names.size()));
  EXPECT_STREQ(list->renderableNames.names[1], "NoSuchRenderable");
  // The unknown name keeps its slot with a null file, so both arrays share one index.
  EXPECT_EQ(list->materialFiles.names[1], nullptr);
  EXPECT_STREQ(list->materialFiles.names[0], "/opt/textures/skin/man.mtl");
  EXPECT_TRUE(SameBytes(Expected(*list), *list));

  // Loose triangles: three own vertices each, one unnormalised normal.
  long t = 0;
  int loose_seen = 0;
  for (const std::string& name : names) {
    const IRenderable r = Facade().findRenderable(name);
    if (!r.isValid()) continue;
    std::vector<ITriangleMesh> meshes;
    r.getTriangleMeshes(meshes);
    for (const ITriangleMesh& m : meshes) t += m.getNumOfTriangles();
    if (!meshes.empty()) continue;
    std::vector<ITriangle3d> loose;
    r.getTriangles(loose);
    for (std::size_t i = 0; i < loose.size(); ++i, ++t) {
      const tSkinTriangle& tri = list->triangles[t];
      EXPECT_EQ(tri.vertices[1], tri.vertices[0] + 1);
      EXPECT_EQ(tri.vertices[2], tri.vertices[0] + 2);
      const Vector3d n = (loose[i].getPoint2() - loose[i].getPoint1()) ^
                         (loose[i].getPoint3() - loose[i].getPoint1());
      for (int k = 0; k < 3; ++k) EXPECT_EQ(tri.vertices[k]->nx, n.x());
      ++loose_seen;
    }
  }
  EXPECT_EQ(t, list->numOfTriangles);

  // Material files written back: a null entry clears the attribute.
  StrFreeF2(&list->materialFiles.names[0], __FILE__, __LINE__);
  ASSERT_EQ(KVS_SetTriangleMaterialFiles(id_, list), KVSERR_OK);
  EXPECT_EQ(first.getStringAttribute("KVS-MaterialFile"), "");
  EXPECT_EQ(KVS_DeleteTriangleList(&list), KVSERR_OK);
  unsetenv("KVS_TRISKIN_TEST_DIR");

  EXPECT_EQ(KVS_InitTriangleListSpecific(id_, nullptr, &list), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_InitTriangleListSpecific(id_ + 1000, &given, &list), KVSERR_NO_ACTIVE_MANIKIN);
  // Still null from the deletion above: the refused calls left it alone.
  EXPECT_EQ(list, nullptr);
}

TEST_F(KvsTriskinTest, CollisionMeshesInTheStandardPostureKeepThePosture) {
  tJointAngleList before{};
  ASSERT_EQ(KVS_GetJointAngleList(id_, &before), KVSERR_OK);
  // Captures before by reference, so it compares with whatever snapshot is current when called.
  // The angles are compared before the fresh list is released.
  auto same_posture = [&] {
    tJointAngleList now{};
    EXPECT_EQ(KVS_GetJointAngleList(id_, &now), KVSERR_OK);
    const bool same = now.count == before.count &&
                      std::memcmp(now.angles, before.angles, sizeof(t3DAngle) * now.count) == 0;
    tListObject object{};
    object.joints = now;
    DestroyListObjectCont(&object, LT_JOINTS);
    return same;
  };
  const long joint = KvsId::getId(Facade().findJoint("GSR"));
  const t3DAngle far = {40, 20, 10};
  ASSERT_EQ(KVS_MoveJoint(id_, joint, &far, AM_ABSOLUTE), KVSERR_OK);
  // The first snapshot is replaced by one with the joint moved. Otherwise ending up in the
  // standard posture could pass unnoticed as a kept one.
  tListObject old{};
  old.joints = before;
  DestroyListObjectCont(&old, LT_JOINTS);
  before = {};
  ASSERT_EQ(KVS_GetJointAngleList(id_, &before), KVSERR_OK);

  // Without KORVEL_RT the standard posture cannot be found.
  const char* rt = std::getenv("KORVEL_RT");
  // Copied because the pointer from getenv may not survive the changes below; afterwards rt only
  // tells whether the variable was set.
  const std::string saved = rt ? rt : "";
  unsetenv("KORVEL_RT");
  tCollisionMeshList* meshes = nullptr;
  EXPECT_EQ(KVS_GetCollisionObjects(id_, 1, 10, &meshes), KVSERR_ENVIRONMENT_NOT_FOUND);
  EXPECT_EQ(meshes, nullptr);
  EXPECT_TRUE(same_posture());

  ASSERT_EQ(setenv("KORVEL_RT", (korvel_test::SourceDir() + "/runtime").c_str(), 1), 0);
  ASSERT_EQ(KVS_GetCollisionObjects(id_, 1, 10, &meshes), KVSERR_OK);
  ASSERT_NE(meshes, nullptr);
  EXPECT_GT(meshes->numOfMeshes, 0);
  EXPECT_TRUE(same_posture());
  for (long i = 0; i < meshes->numOfMeshes; ++i) {
    const tCollisionMesh& mesh = meshes->meshes[i];
    EXPECT_GT(mesh.numOfTriangles, 0);
    // Collision meshes must have a part, unlike skin triangles, whose partId may be -1.
    EXPECT_GE(mesh.partId, 0);
    for (long k = 0; k < mesh.numOfPoints; ++k) {
      const tShadingPointWithNormale& p = mesh.points[k];
      // These normals have length 1, in contrast to those of loose skin triangles.
      EXPECT_NEAR(std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz), 1.0, 1e-12);
    }
    for (long k = 0; k < mesh.numOfTriangles; ++k) {
      for (const tShadingPointWithNormale* v : mesh.triangles[k].vertices) {
        EXPECT_TRUE(v >= mesh.points && v < mesh.points + mesh.numOfPoints);
      }
    }
  }
  EXPECT_EQ(KVS_DeleteTriangleMesh(&meshes), KVSERR_OK);
  EXPECT_EQ(meshes, nullptr);
  EXPECT_EQ(KVS_DeleteTriangleMesh(&meshes), KVSERR_OK);
  EXPECT_EQ(KVS_DeleteTriangleMesh(nullptr), KVSERR_NULL_POINTER);
  // A variable that was unset before is removed again, not set to an empty string.
  if (rt) {
    setenv("KORVEL_RT", saved.c_str(), 1);
  } else {
    unsetenv("KORVEL_RT");
  }
  tListObject object{};
  object.joints = before;
  DestroyListObjectCont(&object, LT_JOINTS);
}

}  // namespace KORVEL_UNITY_ID
