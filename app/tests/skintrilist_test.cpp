// The skin as triangle meshes: pieces by body part and material, vertices
// merged by reference, the filter and undo; the small load services.
#include "app/geometry/skintrilist.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/core/kvgraphadmin.h"
#include "app/geometry/deletegeo.h"
#include "app/tests/geoenv_fixture.h"
#include "base/korvelpartnames.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace KORVEL_UNITY_ID {

// Reads the store back by mesh name, so that a test can compare all pieces at once with a map it
// has worked out itself.
class SkinTriListTest : public GeoEnvTest {
 protected:
  // Every triangle mesh of the store by name: its triangle count.
  std::map<std::string, int> Meshes() {
    // The name is the key: two meshes of the same name would leave one entry, with the count of
    // the later one.
    std::map<std::string, int> out;
    tGeoIDList all{0, nullptr, nullptr, nullptr};
    tIDList layers{0, nullptr};
    EXPECT_EQ(KGS_GetObjectsOfTypeAndLayer(GT_TRIANGLE_LIST, -1, &all, &layers), 0);
    for (long k = 0; k < all.count; ++k) {
      const auto id = static_cast<unsigned long>(all.globalIDs[k]);
      ScopedGeoObject d;
      EXPECT_EQ(KGS_GetData(GT_TRIANGLE_LIST, id, &d.r), 0);
      out[NameOf(id)] = d.r.data.triangleList.numOfTriangles;
    }
    MemFreeF2(&all.types, __FILE__, __LINE__);
    MemFreeF2(&all.localIDs, __FILE__, __LINE__);
    MemFreeF2(&all.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&layers.ids, __FILE__, __LINE__);
    return out;
  }
  // Gives an empty string if man_ is not in the list. The name is copied before
  // DestroyListObjectCont releases the list that holds it.
  std::string ManName() {
    tListObject all{};
    std::string name;
    EXPECT_EQ(KVS_GetAllManikins(&all.manikins), 0);
    for (int k = 0; k < all.manikins.count; ++k)
      if (all.manikins.ids[k] == man_) name = all.manikins.names[k];
    DestroyListObjectCont(&all, LT_MANIKINS);
    return name;
  }
};

TEST_F(SkinTriListTest, TheStandardManSkinSplitByPartAndMaterial) {
  tTriangleList* list = nullptr;
  ASSERT_EQ(KVS_InitTriangleList(man_, &list), 0);
  ASSERT_NE(list, nullptr);
  std::map<std::string, int> expected;
  // Piece names are manikin name, manikin id, part and material: a manikin "N" with id 1 gives
  // "N1_KO_0" for part KO and material 0.
  const std::string prefix = ManName() + std::to_string(man_) + "_";
  // The expected pieces are counted from the kernel's own list. A key starts at 0 when first met,
  // and a part without a generic name contributes an empty text between the underscores.
  for (long k = 0; k < list->numOfTriangles; ++k) {
    const tSkinTriangle& t = list->triangles[k];
    const char* part = getGenericPartNameByID(static_cast<int>(t.partId));
    ++expected[prefix + (part ? part : "") + "_" + std::to_string(t.materialIndex)];
  }
  // The group and the meshes are both created between KV_GeoUndoInit and KV_GeoUndoSetUndo, which
  // is why a single KV_Undo(1) further down takes the meshes back.
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_CREATED), 0);
  long group = 0;
  ASSERT_EQ(KV_CreateGeoGroup("SKIN", nullptr, &group), 0);
  ASSERT_EQ(
      KV_CreateGeoTriangleList(man_, list, nullptr, static_cast<unsigned long>(group), 0, 1, 1), 0);
  ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_CreateGeo"), 0);
  // Map equality checks both directions: no piece is missing, none is extra, and the triangle
  // counts agree.
  EXPECT_EQ(Meshes(), expected);
  for (const auto& m : expected) {
    const unsigned long id = IdOf(m.first);
    EXPECT_TRUE(GraphOf(GT_TRIANGLE_LIST, id)) << m.first;
    unsigned long father = 0, root = 0;
    char* fatherName = nullptr;
    char* rootName = nullptr;
    long top = 1;
    KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
    EXPECT_EQ(father, static_cast<unsigned long>(group));
    StrFreeF2(&fatherName, __FILE__, __LINE__);
    StrFreeF2(&rootName, __FILE__, __LINE__);
  }
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_TRUE(Meshes().empty());

  // A filter of one part takes its pieces only; one that names no part
  // creates nothing.
  char head[] = "KO";
  // The filter points at this array, so replacing names[0] later changes the filter without
  // building a new list.
  char* names[1] = {head};
  const tNameList one{1, names};
  ASSERT_EQ(KV_CreateGeoTriangleList(man_, list, &one, 0, 0, 0, 0), 0);
  for (const auto& m : Meshes()) EXPECT_EQ(m.first.rfind(prefix + "KO_", 0), 0u) << m.first;
  char none[] = "NO_PART";
  names[0] = none;
  // The KO pieces of the previous call are still in the store, so the comparison is with them and
  // not with an empty store.
  const auto before = Meshes();
  ASSERT_EQ(KV_CreateGeoTriangleList(man_, list, &one, 0, 0, 0, 0), 0);
  EXPECT_EQ(Meshes(), before);
  // The list is released only after the last call that reads its triangles.
  KVS_DeleteTriangleList(&list);
  EXPECT_NE(KV_CreateGeoTriangleList(man_ + 999, nullptr, nullptr, 0, 0, 0, 0), 0);
}

// Vertices count as the same when the triangles point to the same element, not when their
// coordinates agree. The corners are met in the order v[0], v[1], v[2], v[4], v[3], which gives
// five points; merging by position would give four, since v[4] lies on v[1].
TEST_F(SkinTriListTest, VerticesMergeByReferenceAndNormalsTurn) {
  tShadingPointWithNormale v[5] = {{0, 0, 0, 0, 0, 1},
                                   {1, 0, 0, 0, 0, 1},
                                   {0, 1, 0, 0, 0, 1},
                                   {1, 1, 0, 0, 0, 1},
                                   {1, 0, 0, 0, 0, 1}};  // at v[1]'s place
  // Zero initialisation leaves the material index at 0, and both triangles get the same part, so
  // they end up in the one piece named "_KO_0".
  tSkinTriangle t[2] = {};
  t[0].vertices[0] = &v[0];
  t[0].vertices[1] = &v[1];
  t[0].vertices[2] = &v[2];
  t[1].vertices[0] = &v[4];
  t[1].vertices[1] = &v[3];
  t[1].vertices[2] = &v[2];
  t[0].partId = t[1].partId = getIDByGenericPartName("KO");
  tTriangleList list{};
  list.numOfTriangles = 2;
  list.triangles = t;
  ASSERT_EQ(KV_CreateGeoTriangleList(man_, &list, nullptr, 0, 0, 0, 0), 0);
  const std::string name = ManName() + std::to_string(man_) + "_KO_0";
  ScopedGeoObject d;
  ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, IdOf(name), &d.r), 0) << name;
  const tTriangleListData& m = d.r.data.triangleList;
  ASSERT_EQ(m.numOfTriangles, 2);
  EXPECT_EQ(m.numOfPoints, 5) << "v[4] has its own reference";
  ASSERT_NE(m.listOfNormals, nullptr);
  // The source normals have z = 1; the stored ones point the other way.
  EXPECT_EQ(m.listOfNormals[0].z, -1);
  // The second triangle shares v[2], the third vertex met first.
  EXPECT_EQ(m.listOfTriangles[1].vertices[2], &m.listOfPoints[2]);
  EXPECT_EQ(m.listOfTriangles[1].vertices[0]->x, 1);
}

TEST_F(SkinTriListTest, LoadServices) {
  // Starts at a value other than 0 or 1, so that a getter which writes nothing is noticed.
  long flag = 5;
  EXPECT_EQ(KV_GetKDFManikinCurrentlyLoaded(&flag), 0);
  EXPECT_EQ(flag, 0);
  KV_SetKDFManikinCurrentlyLoaded(1);
  KV_GetKDFManikinCurrentlyLoaded(&flag);
  EXPECT_EQ(flag, 1);
  // Puts back the 0 that the start of this test expects to find.
  KV_SetKDFManikinCurrentlyLoaded(0);

  // An empty environment asks nothing.
  int env = 0;
  ASSERT_EQ(KV_GraphAdminGetEnvironmentGraphID(1, &env), 0);
  ASSERT_EQ(KV_ClearEnvironment(env), 0);
  int asked = 0;
  answer_ = [&asked](DM_ID) { ++asked; };
  EXPECT_EQ(KV_HandleOldGeometry(), 0);
  EXPECT_EQ(asked, 0);
  MakePoint("OLD", 1);
  // The three answers run on the same point, so the order matters: Cancel returns 118 and keeps
  // it, Merge returns 0 and keeps it, Replace returns 0 and removes it. Replace has to come last.
  PressBoxButton("Cancel");
  EXPECT_EQ(KV_HandleOldGeometry(), 118);
  EXPECT_NE(IdOf("OLD"), 0u);
  PressBoxButton("Merge");
  EXPECT_EQ(KV_HandleOldGeometry(), 0);
  EXPECT_NE(IdOf("OLD"), 0u);
  PressBoxButton("Replace");
  EXPECT_EQ(KV_HandleOldGeometry(), 0);
  EXPECT_EQ(IdOf("OLD"), 0u);

  DM_ID table = KV_FindObject("W_KV_InvalidSkinPoints.TF_InvalidSkinPoints");
  ASSERT_NE(table, 0u);
  const tInvalidSkinPoints empty{0, nullptr, nullptr};
  EXPECT_EQ(KV_ListInvalidSkinPoints(&empty), 0);
  // An empty list still shows one blank row below row 1. With entries that blank row is not kept:
  // entry k stands in row k + 1, so two entries give three rows and "P2" is in row 3.
  EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 2);
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 2, 1), "");
  char a0[] = "P1", a1[] = "P2", b0[] = "no element", b1[] = "outside";
  char* first[2] = {a0, a1};
  char* second[2] = {b0, b1};
  const tInvalidSkinPoints two{2, first, second};
  EXPECT_EQ(KV_ListInvalidSkinPoints(&two), 0);
  EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 3);
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 3, 1), "P2");
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 3, 2), "outside");
  EXPECT_EQ(KV_ShowInvalidSkinPoints(), 0);
  EXPECT_TRUE(BdmGetBoolean(KV_FindObject("W_KV_InvalidSkinPoints"), DMA_visible, 0));
}

}  // namespace KORVEL_UNITY_ID
