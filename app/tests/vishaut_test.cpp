// Skin visualisation objects over the scene with the standard Man: one
// object per surface name however many clients show it, the clients' own
// marks, the table's growth and order, the environment's life, and the
// display objects in the skin colour.
#include "app/geometry/vishaut.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/geometry/objexport.h"
#include "app/tests/shell_fixture.h"
#include "base/cm_interface.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs_func_skinsurf.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

class VisHautTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // The first surfaces of the kernel's walk over the skin.
    long more = 1;
    for (long k = 0; more && names_.size() < 21; ++k) {
      ScopedGeoObject s;
      const long rc = KVS_CalcSurfaces(man_, k, &s.r, &more);
      if (rc == KVSERR_OK && s.r.name) names_.push_back(s.r.name);
      if (rc != KVSERR_OK && rc != KVSERR_INVALID_SKIN_SURF_NAME) break;
    }
    KVS_CalcSurfaces(man_, -1, nullptr, &more);
    // and the surfaces of a few body parts.
    for (const char* part : {"BEC", "UBW", "OBW", "OSR", "USR"}) {
      tListObject list{};
      ASSERT_EQ(KVS_GetSkinSurfaces(man_, part, &list.names), KVSERR_OK) << part;
      for (int k = 0; k < list.names.count; ++k)
        if (std::find(names_.begin(), names_.end(), list.names.names[k]) == names_.end())
          names_.push_back(list.names.names[k]);
      DestroyListObjectCont(&list, LT_NAMES);
    }
    ASSERT_GE(names_.size(), 21u);
  }
  void TearDown() override {
    for (int c = 0; c < 3; ++c)
      if (VisHaut_IsInit(c)) VisHaut_End(c);
    WorkspaceSceneTest::TearDown();
  }
  static unsigned long StoreIdOf(const std::string& name) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
    return notFound ? 0 : global;
  }
  // The display object of the store object in the skin environment.
  static KDS_EnvironObjRec* Shown(unsigned long id) {
    int graph = 0;
    if (KV_GraphAdminGetEnvObjGraphID(VisHaut_EnvironmentGraph(), GT_BSPLINE_SURFACE,
                                      static_cast<int>(id), &graph) != 0)
      return nullptr;
    return KV_DisplayEnvObjectRecord(graph);
  }
  std::vector<std::string> names_;
};

TEST_F(VisHautTest, EdgeCases) {
  const std::string a = names_[0];
  const struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"two clients share one object; one letting go leaves it for the other",
       [&] {
         ASSERT_EQ(VisHaut_Init(0), 0);
         ASSERT_EQ(VisHaut_Init(2), 0);
         ASSERT_EQ(VisHaut_Create(0, a.c_str()), 0);
         ASSERT_EQ(VisHaut_Create(2, a.c_str()), 0);
         unsigned long id0 = 0, id2 = 0;
         ASSERT_EQ(VisHaut_GetGeoId(0, a.c_str(), &id0), 0);
         ASSERT_EQ(VisHaut_GetGeoId(2, a.c_str(), &id2), 0);
         EXPECT_EQ(id0, id2);
         EXPECT_EQ(StoreIdOf(a), id0);
         long count = 0;
         ASSERT_EQ(VisHaut_GetCount(0, &count), 0);
         EXPECT_EQ(count, 1);
         EXPECT_EQ(VisHaut_Delete(0, a.c_str()), 0);
         EXPECT_EQ(VisHaut_Exist(0, a.c_str()), 0);
         EXPECT_EQ(VisHaut_Exist(2, a.c_str()), 1);
         KDS_EnvironObjRec* record = Shown(id0);
         ASSERT_NE(record, nullptr);
         int32_t displayed = 0;
         ASSERT_EQ(KDS_EnvironObj_IsDisplayed(record, &displayed), 0);
         EXPECT_EQ(displayed, 1);
         EXPECT_EQ(StoreIdOf(a), id0);
         // The last mark takes the object, its display object and its store
         // object along.
         EXPECT_EQ(VisHaut_Delete(2, a.c_str()), 0);
         EXPECT_EQ(StoreIdOf(a), 0u);
         EXPECT_EQ(Shown(id0), nullptr);
         EXPECT_EQ(VisHaut_Delete(2, a.c_str()), 1);  // none of that name now
         EXPECT_EQ(VisHaut_End(0), 0);
         EXPECT_EQ(VisHaut_End(2), 0);
       }},
      {"creating what the client marks already gives 1 and changes nothing",
       [&] {
         ASSERT_EQ(VisHaut_Init(1), 0);
         ASSERT_EQ(VisHaut_Create(1, a.c_str()), 0);
         long before[2] = {0, 0}, after[2] = {0, 0};
         ASSERT_EQ(KGS_GetNumObjectsOfType(GT_BSPLINE_SURFACE, before), 0);
         EXPECT_EQ(VisHaut_Create(1, a.c_str()), 1);
         ASSERT_EQ(KGS_GetNumObjectsOfType(GT_BSPLINE_SURFACE, after), 0);
         EXPECT_EQ(after[1], before[1]);
         EXPECT_EQ(VisHaut_Exist(1, a.c_str()), 1);
         EXPECT_EQ(VisHaut_End(1), 0);
         EXPECT_EQ(StoreIdOf(a), 0u);
       }},
      {"the count of a client that is not initialised is 0 with result 1",
       [&] {
         long count = 5;
         EXPECT_EQ(VisHaut_GetCount(1, &count), 1);
         EXPECT_EQ(count, 0);
         count = 5;
         EXPECT_EQ(VisHaut_GetCount(3, &count), 1);
         EXPECT_EQ(count, 0);
       }},
      {"the 21st object grows the table from 20 to 40; all stay found by name",
       [&] {
         ASSERT_EQ(VisHaut_Init(0), 0);
         // Created in reverse order, so that only a sorted table finds them.
         for (std::size_t k = 21; k-- > 1;) ASSERT_EQ(VisHaut_Create(0, names_[k].c_str()), 0);
         EXPECT_EQ(VisHaut_TableCapacity(), 20);
         ASSERT_EQ(VisHaut_Create(0, names_[0].c_str()), 0);
         EXPECT_EQ(VisHaut_TableCapacity(), 40);
         for (std::size_t k = 0; k < 21; ++k) {
           unsigned long id = 0;
           ASSERT_EQ(VisHaut_GetGeoId(0, names_[k].c_str(), &id), 0) << names_[k];
           EXPECT_EQ(StoreIdOf(names_[k]), id) << names_[k];
         }
         long count = 0;
         ASSERT_EQ(VisHaut_GetCount(0, &count), 0);
         EXPECT_EQ(count, 21);
         EXPECT_EQ(VisHaut_End(0), 0);
         EXPECT_EQ(VisHaut_TableCapacity(), 0);
         for (const std::string& n : names_) EXPECT_EQ(StoreIdOf(n), 0u) << n;
       }},
      {"ending one of two clients keeps the environment and the other's objects",
       [&] {
         ASSERT_EQ(VisHaut_Init(0), 0);
         ASSERT_EQ(VisHaut_Init(1), 0);
         const int environment = VisHaut_EnvironmentGraph();
         ASSERT_EQ(VisHaut_Create(0, names_[1].c_str()), 0);
         ASSERT_EQ(VisHaut_Create(1, names_[2].c_str()), 0);
         ASSERT_EQ(VisHaut_Create(1, names_[1].c_str()), 0);
         EXPECT_EQ(VisHaut_End(0), 0);
         EXPECT_EQ(VisHaut_IsInit(0), 0);
         EXPECT_EQ(VisHaut_EnvironmentGraph(), environment);
         int graph = 0;
         EXPECT_EQ(KV_GraphAdminGetEnvironmentGraphID(2, &graph), 0);
         EXPECT_EQ(graph, environment);
         EXPECT_EQ(VisHaut_Exist(1, names_[1].c_str()), 1);
         EXPECT_EQ(VisHaut_Exist(1, names_[2].c_str()), 1);
         EXPECT_NE(StoreIdOf(names_[1]), 0u);
         EXPECT_EQ(VisHaut_End(1), 0);
         EXPECT_NE(KV_GraphAdminGetEnvironmentGraphID(2, &graph), 0);
         EXPECT_EQ(KV_DisplayEnvironmentRecord(environment), nullptr);
         EXPECT_EQ(VisHaut_EnvironmentGraph(), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

// The display object shows the surface in the skin colour with 9 by 9
// iso-lines in the skin environment; an update follows the kernel's
// surface after a posture change; refusals.
TEST_F(VisHautTest, DisplayUpdateAndRefusals) {
  EXPECT_EQ(VisHaut_Init(3), 1);
  EXPECT_EQ(VisHaut_IsInit(3), 0);
  EXPECT_EQ(VisHaut_Create(0, names_[0].c_str()), 1);  // not initialised
  EXPECT_EQ(VisHaut_Exist(0, names_[0].c_str()), 0);
  ASSERT_EQ(VisHaut_Init(0), 0);
  EXPECT_EQ(VisHaut_Init(0), 1);
  EXPECT_EQ(VisHaut_Create(0, "NO_SUCH_SURFACE"), 1);
  EXPECT_EQ(StoreIdOf("NO_SUCH_SURFACE"), 0u);
  ASSERT_EQ(VisHaut_Create(0, names_[0].c_str()), 0);
  unsigned long id = 0;
  ASSERT_EQ(VisHaut_GetGeoId(0, names_[0].c_str(), &id), 0);
  KDS_EnvironObjRec* record = Shown(id);
  ASSERT_NE(record, nullptr);
  int32_t u = 0, v = 0;
  ASSERT_EQ(KDS_EnvironObj_GetNumOfIsoLines(record, &u, &v), 0);
  EXPECT_EQ(u, 9);
  EXPECT_EQ(v, 9);
  const ColorMaterial* colour = nullptr;
  ASSERT_EQ(KDS_EnvironObj_GetColorMaterial(record, &colour), 0);
  ASSERT_NE(colour, nullptr);
  float r = 0, g = 0, b = 0;
  CM_GetRGB(colour, &r, &g, &b);
  EXPECT_NEAR(r, 0.9411765, 1e-6);
  EXPECT_NEAR(g, 0.56078434, 1e-6);
  EXPECT_NEAR(b, 0.41568628, 1e-6);
  KDS_EnvironRec* environment = KV_DisplayEnvironmentRecord(VisHaut_EnvironmentGraph());
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(environment->number, 2);

  // The stored surface equals the kernel's before and after the Man moves.
  auto sameAsKernel = [&] {
    ScopedGeoObject stored, kernel;
    ASSERT_EQ(KGSU_GetData(id, &stored.r), 0);
    ASSERT_EQ(KVS_CalcSkinSurf(man_, names_[0].c_str(), &kernel.r), KVSERR_OK);
    const tBSplineSurface& s = stored.r.data.bsplineSurface;
    const tBSplineSurface& k = kernel.r.data.bsplineSurface;
    ASSERT_EQ(s.numOfControlPtsU, k.numOfControlPtsU);
    ASSERT_EQ(s.numOfControlPtsV, k.numOfControlPtsV);
    EXPECT_NEAR(s.controlPts[0][0].x, k.controlPts[0][0].x, 1e-6);
    EXPECT_NEAR(s.controlPts[0][0].z, k.controlPts[0][0].z, 1e-6);
  };
  auto storedZ = [&] {
    ScopedGeoObject stored;
    EXPECT_EQ(KGSU_GetData(id, &stored.r), 0);
    return stored.r.data.bsplineSurface.controlPts ? stored.r.data.bsplineSurface.controlPts[0][0].z
                                                   : 0.0;
  };
  sameAsKernel();
  const double before = storedZ();
  const t3DPoint up{0, 0, 250};
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &up, 0), KVSERR_OK);
  EXPECT_EQ(storedZ(), before);  // not before the update
  EXPECT_EQ(VisHaut_Update(0, names_[0].c_str()), 0);
  sameAsKernel();
  EXPECT_NEAR(storedZ(), before + 250, 1e-6);
  EXPECT_EQ(VisHaut_UpdateAll(0), 0);
  EXPECT_EQ(VisHaut_Update(0, names_[1].c_str()), 1);  // not made
  ASSERT_EQ(VisHaut_Init(1), 0);
  EXPECT_EQ(VisHaut_Update(1, names_[0].c_str()), 1);  // not marked by 1
  EXPECT_EQ(VisHaut_Delete(1, names_[0].c_str()), 0);  // nothing to take away
  EXPECT_EQ(VisHaut_Exist(0, names_[0].c_str()), 1);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The workspace draws the skin environment: with the Man moved away from a
// surface (his left leg) made before the move, the surface's pixels are there while the
// object exists and gone once the last client ends.
// A skin object is a highlight, shown only: the OBJ export and the geometry
// archive write the scene's point but not the surface, which the store
// still holds and shows; once it is no longer shown it is gone.
TEST_F(VisHautTest, TheSkinObjectIsNeitherSavedNorExported) {
  ASSERT_EQ(VisHaut_Init(0), 0);
  const std::string& surface = names_.front();
  ASSERT_EQ(VisHaut_Create(0, surface.c_str()), 0);
  const unsigned long id = StoreIdOf(surface);
  ASSERT_NE(id, 0u) << "the store does not hold " << surface;
  EXPECT_NE(Shown(id), nullptr);
  korvel_test::TempDir dir;
  const std::string obj = dir.file("scene.obj"), sat = dir.file("scene.sat");
  ASSERT_EQ(KV_SaveEnvironmentToObjFile(obj.c_str(), dir.file("scene.mtl").c_str()), 0);
  ASSERT_EQ(KGS_SaveToFile(sat.c_str(), -1, -1), 0);
  for (const std::string& file : {obj, sat}) {
    const std::string text = korvel_test::TempDir::read(file);
    EXPECT_NE(text.find("P_Scene"), std::string::npos) << file << " lacks the scene's point";
    EXPECT_EQ(text.find(surface), std::string::npos) << file << " holds the highlight " << surface;
  }
  // Read back, the archive brings no copy of the surface.
  ASSERT_EQ(VisHaut_Delete(0, surface.c_str()), 0);
  EXPECT_EQ(StoreIdOf(surface), 0u);
  tGeoIDList objects{};
  tIDList groups{};
  ASSERT_EQ(KGS_LoadFromFile(sat.c_str(), &objects, &groups, nullptr), 0);
  EXPECT_EQ(StoreIdOf(surface), 0u) << "the archive brought the highlight back";
  EXPECT_GT(objects.count, 0);
  MemFreeF2(&objects.types, __FILE__, __LINE__);
  MemFreeF2(&objects.localIDs, __FILE__, __LINE__);
  MemFreeF2(&objects.globalIDs, __FILE__, __LINE__);
  MemFreeF2(&groups.ids, __FILE__, __LINE__);
}

TEST_F(VisHautTest, TheWorkspaceDrawsTheSkinObject) {
  ASSERT_EQ(VisHaut_Init(0), 0);
  const std::string trunk = "BEINL_TRIMMED";  // the left leg
  ASSERT_NE(std::find(names_.begin(), names_.end(), trunk), names_.end());
  ASSERT_EQ(VisHaut_Create(0, trunk.c_str()), 0);
  unsigned long id = 0;
  ASSERT_EQ(VisHaut_GetGeoId(0, trunk.c_str(), &id), 0);
  // The middle of the surface's control net.
  ScopedGeoObject stored;
  ASSERT_EQ(KGSU_GetData(id, &stored.r), 0);
  const tBSplineSurface& s = stored.r.data.bsplineSurface;
  t3DPoint lo = s.controlPts[0][0], hi = lo;
  for (int i = 0; i < s.numOfControlPtsU; ++i)
    for (int j = 0; j < s.numOfControlPtsV; ++j) {
      const t3DPoint& p = s.controlPts[i][j];
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  const t3DPoint middle{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  const t3DPoint away{0, 1500, 0};
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &away, 0), KVSERR_OK);
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(middle, &x, &y));
  ASSERT_TRUE(x >= 10 && x < kWidth - 10 && y >= 10 && y < kHeight - 10) << x << " " << y;
  const std::vector<unsigned char> with = Picture();
  ASSERT_EQ(VisHaut_End(0), 0);
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  const std::vector<unsigned char> without = Picture();
  int changed = 0;
  for (int j = y - 10; j <= y + 10; ++j)
    for (int i = x - 10; i <= x + 10; ++i)
      changed += std::equal(&with[(j * kWidth + i) * 3], &with[(j * kWidth + i) * 3 + 3],
                            &without[(j * kWidth + i) * 3])
                     ? 0
                     : 1;
  EXPECT_GT(changed, 0);
}

}  // namespace KORVEL_UNITY_ID
