// The OBJ export of the environment, read back by assimp: one mesh per
// exported object under its name with its material, a B-spline surface as
// the triangles of its facets, lines, circles, planes and groups left out,
// shared texture materials, and the writer's failures.
#include "app/geometry/objexport.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/tests/geoenv_fixture.h"
#include "geom/geofacet.h"
#include "testsupport/scoped_env.h"

namespace objexport_test {

class ObjExportTest : public GeoEnvTest {
 protected:
  // A triangle mesh of one triangle with the texture file.
  unsigned long Mesh(const char* name, const std::string& texture, double x) {
    ScopedGeoObject m;
    m.r.type = GT_TRIANGLE_LIST;
    tTriangleListData& t = m.r.data.triangleList;
    t.numOfPoints = 3;
    t.listOfPoints = static_cast<t3DPoint*>(MemAlloc0F2(3 * sizeof(t3DPoint), __FILE__, __LINE__));
    t.listOfPoints[0] = {x, 0, 0};
    t.listOfPoints[1] = {x + 10, 0, 0};
    t.listOfPoints[2] = {x, 10, 0};
    t.numOfTriangles = 1;
    t.listOfTriangles =
        static_cast<t3DTriangle*>(MemAlloc0F2(sizeof(t3DTriangle), __FILE__, __LINE__));
    for (int c = 0; c < 3; ++c) t.listOfTriangles[0].vertices[c] = &t.listOfPoints[c];
    t.textureFile = StrNewF2(texture.c_str(), __FILE__, __LINE__);
    long g = 0, l = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&m.r, 0, &g, &l, name, 0), 0);
    return static_cast<unsigned long>(g);
  }
  unsigned long Surface(const char* name, long layer) {
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(GT_BSPLINE_SURFACE, layer, name, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    const double knots[4] = {0, 0, 1, 1};
    t3DPoint rows[2][2] = {{{0, 0, 0}, {0, 100, 50}}, {{100, 0, 0}, {100, 100, 80}}};
    t3DPoint* ctrl[2] = {rows[0], rows[1]};
    EXPECT_EQ(set_BSplineSurface(global, 2, 2, 0, 0, 4, 4, knots, knots, ctrl, nullptr), 0);
    return global;
  }
  // Mesh name to (face count, material name) as assimp reads the file.
  static std::map<std::string, std::pair<unsigned, std::string>> Read(const std::string& obj) {
    std::map<std::string, std::pair<unsigned, std::string>> out;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(obj, 0);
    EXPECT_NE(scene, nullptr) << importer.GetErrorString();
    if (!scene) return out;
    for (unsigned c = 0; c < scene->mRootNode->mNumChildren; ++c) {
      const aiNode* node = scene->mRootNode->mChildren[c];
      for (unsigned m = 0; m < node->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        aiString material;
        scene->mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_NAME, material);
        auto& e = out[node->mName.C_Str()];
        e.first += mesh->mNumFaces;
        e.second = material.C_Str();
      }
    }
    return out;
  }
  korvel_test::TempDir dir_;
};

TEST_F(ObjExportTest, OneMeshPerExportedObjectWithItsMaterial) {
  const unsigned long surface = Surface("SURF", 0);
  const std::string texture = dir_.write("wood.png", "not a picture");
  Mesh("TEX_A", texture, 500);
  Mesh("TEX_B", texture, 600);
  const std::string obj = dir_.file("scene.obj");
  ASSERT_EQ(KV_SaveEnvironmentToObjFile(obj.c_str(), dir_.file("scene.mtl").c_str()), 0);
  const auto meshes = Read(obj);
  // The plane, the curve and the group are not exported.
  for (const char* left : {"E_Scene", "C_Scene", "G_Scene"})
    EXPECT_EQ(meshes.count(left), 0u) << left;
  for (const char* kept : {"P_Scene", "S_Scene", "P_SceneGroup", "SURF", "TEX_A", "TEX_B"})
    EXPECT_EQ(meshes.count(kept), 1u) << kept;
  // The surface as the triangles of its facets.
  GeoFacet_Init();
  tGeoTriangleList* facets = nullptr;
  ASSERT_EQ(GeoFacet_GetTriangles(surface, &facets), 0);
  const unsigned triangles = static_cast<unsigned>(facets->numOfTriangles);
  GeoFacet_DeleteTriangleList(&facets);
  GeoFacet_End();
  ASSERT_GT(triangles, 0u);
  EXPECT_EQ(meshes.at("SURF").first, triangles);
  // Plain colours are numbered by the exported objects; one texture gives
  // one material name.
  EXPECT_EQ(meshes.at("TEX_A").second, "Material_wood");
  EXPECT_EQ(meshes.at("TEX_B").second, "Material_wood");
  EXPECT_EQ(meshes.at("P_Scene").second.rfind("Material_", 0), 0u);
  EXPECT_NE(meshes.at("P_Scene").second, meshes.at("S_Scene").second);
}

TEST_F(ObjExportTest, LayersWithoutExportedKindsAndTheWritersFailures) {
  // A layer of a line, a circle and a group only exports nothing.
  unsigned long local = 0, line = 0, circle = 0, group = 0;
  long changed = 0;
  char* unique = nullptr;
  ASSERT_EQ(KGS_Create(GT_LINE, 5, "L5", &changed, &local, &line, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  ASSERT_EQ(KGS_Create(GT_CIRCLE, 5, "C5", &changed, &local, &circle, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  ASSERT_EQ(KGS_Create(GT_GROUP, 5, "G5", &changed, &local, &group, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  const long five[1] = {5};
  const std::string obj = dir_.file("layer5.obj");
  ASSERT_EQ(KV_SaveLayersToObjFile(obj.c_str(), nullptr, 1, five), 0);
  const std::string text = korvel_test::TempDir::read(obj);
  EXPECT_EQ(text.find("\ng "), std::string::npos) << text;
  EXPECT_EQ(text.find("\nv "), std::string::npos) << text;
  // An empty layer list exports nothing either.
  const std::string none = dir_.file("none.obj");
  ASSERT_EQ(KV_SaveLayersToObjFile(none.c_str(), nullptr, 0, five), 0);
  EXPECT_EQ(korvel_test::TempDir::read(none).find("\nv "), std::string::npos);
  // A directory that does not exist: 24.
  EXPECT_EQ(KV_SaveEnvironmentToObjFile(dir_.file("no/such/dir/x.obj").c_str(), nullptr), 24);
}

}  // namespace objexport_test
