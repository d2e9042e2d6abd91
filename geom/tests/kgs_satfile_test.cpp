// The SAT file functions of the geometry interface and the geometry
// directories: a store round trip through KGS_SaveToFile, KGS_End, KGS_Init
// and KGS_LoadFromFile, versions, merging, and the mapped paths.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "geom/cad_services.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "platform/modeller/savres.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// Saves the geometry store to SAT files, loads them back and compares what returns, then checks
// how directory types and names become file paths. The fixture opens the interface and a temporary
// directory for each store test; teardown closes the interface before the directory is removed.
// Objects are created with a name, layer and group, then given coordinates, and are found again
// after a load through the returned identifier lists. The path test runs without the fixture,
// because it depends on environment variables and not on a store.
class KgsSat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    char tmpl[] = "/tmp/korvel-kgssat-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    KGS_End();
    korvel_test::RunTool({"/bin/rm", "-rf", dir});
  }
  // Names must be unused: the fifth argument 0 makes the call refuse a taken name instead of
  // altering it. `unique` starts null because an output string that already holds text is refused,
  // and it belongs to the caller afterwards.
  static unsigned long Make(long type, const char* name, unsigned long group = 0, long layer = 0) {
    long changed;
    unsigned long local, global;
    char* unique = nullptr;
    EXPECT_EQ(
        KGS_CreateGeoObjectEntry(type, name, layer, group, 0, &changed, &local, &global, &unique),
        0);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
  // One number fixes all three coordinates, so a loaded point can be recognised from z alone: x =
  // 2 gives (2, 4, 6).
  static void Point(unsigned long id, double x) {
    kvs_geometry_object g{};
    g.type = GT_POINT;
    g.data.point = t3DPoint{x, 2 * x, 3 * x};
    ASSERT_EQ(KGS_SetData(id, &g), 0);
  }
  std::string dir;
};

TEST_F(KgsSat, TheStoreRoundTripsThroughAFile) {
  const unsigned long g = Make(GT_GROUP, "grp");
  const unsigned long a = Make(GT_POINT, "pa", g, 2);
  const unsigned long b = Make(GT_POINT, "pb", g, 3);
  Point(a, 1);
  Point(b, 2);
  const std::string path = dir + "/s.sat";
  ASSERT_EQ(KGS_SaveToFile(path.c_str(), -1, -1), 0);
  // Closing and reopening between save and load means that whatever is found below came from the
  // file. The identifiers g, a and b are not used after this step; the lists filled by the load
  // replace them.
  KGS_End();
  ASSERT_EQ(KGS_Init(), 0);
  tGeoIDList objects{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
  // The count starts at 7, so the 0 expected after the load proves that the call wrote it.
  tIgnoredGeometries ignored{nullptr, 7};
  ASSERT_EQ(KGS_LoadFromFile(path.c_str(), &objects, &groups, &ignored), 0);
  EXPECT_EQ(ignored.count, 0);
  ASSERT_EQ(objects.count, 2);
  ASSERT_EQ(groups.count, 1);
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
  for (long i = 0; i < objects.count; ++i) {
    EXPECT_EQ(objects.types[i], GT_POINT);
    ID* r = gm->Id(static_cast<unsigned long>(objects.globalIDs[i]));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(gm->GetGroupID(r), gm->Id(static_cast<unsigned long>(groups.ids[0])));
    kvs_geometry_object back{};
    ASSERT_EQ(KGS_GetData(GT_POINT, r->Identifier(), &back), 0);
    // The names went in as "pa" and "pb" but are compared in upper case after the load. PA must
    // then have z = 3 and layer 2, the other point z = 6 and layer 3.
    const double x = r->Name() == "PA" ? 1 : 2;
    EXPECT_EQ(back.data.point.z, 3 * x) << r->Name();
    EXPECT_EQ(gm->GetLayer(r), r->Name() == "PA" ? 2 : 3);
    DestroyGeoObjCont(&back);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&groups), LT_IDS);
  // The three arrays of a tGeoIDList are released one by one, while its count stays at 2. The 0
  // expected after the failed load is therefore written by that load.
  MemFreeF2(&objects.types, nullptr, 0);
  MemFreeF2(&objects.localIDs, nullptr, 0);
  MemFreeF2(&objects.globalIDs, nullptr, 0);

  // A missing file: 2, the lists empty, `ignored` untouched.
  ignored = tIgnoredGeometries{nullptr, 7};
  EXPECT_EQ(KGS_LoadFromFile((dir + "/none.sat").c_str(), &objects, &groups, &ignored), 2);
  EXPECT_EQ(objects.count, 0);
  EXPECT_EQ(groups.count, 0);
  EXPECT_EQ(ignored.count, 7);
}

TEST_F(KgsSat, VersionsPartialSavesAndTheIgnoredGeometries) {
  long v[2];
  EXPECT_EQ(GetSaveSATVersion(2, v), 0);
  // The two numbers are folded into one for the comparison: 7 and 0 give 700.
  EXPECT_EQ(v[0] * 100 + v[1], 700);
  EXPECT_EQ(GetSaveSATVersion(1, v), 0);
  EXPECT_EQ(v[0], 16);
  // An unknown selector answers 1 and marks the result with -1, whereas a null array answers 2.
  EXPECT_EQ(GetSaveSATVersion(5, v), 1);
  EXPECT_EQ(v[0], -1);
  EXPECT_EQ(GetSaveSATVersion(0, nullptr), 2);

  const unsigned long a = Make(GT_POINT, "A", 0, 1);
  const unsigned long b = Make(GT_POINT, "B", 0, 2);
  Point(a, 1);
  Point(b, 2);
  const std::string old = dir + "/old.sat";
  ASSERT_EQ(KGS_SaveToKorvel38File(old.c_str()), 0);
  // A SAT text file opens with its version number, so a leading 7 matches the 700 checked above.
  EXPECT_EQ(std::ifstream(old).get(), '7');
  EXPECT_EQ(KGS_SaveToFile((dir + "/no/such.sat").c_str(), -1, -1), 1);
  long one[] = {static_cast<long>(b)};
  // The list borrows a local array, so it must not go through the list destroy functions.
  tIDList ids{1, one};
  const std::string part = dir + "/b.sat";
  ASSERT_EQ(KGS_SaveObjectsToFile(part.c_str(), &ids, -1, -1), 0);
  long layer[] = {1};
  tIDList layers{1, layer};
  const std::string lay = dir + "/l.sat";
  // Layer 1 holds A alone, and the other file holds B alone, so neither file could supply both
  // points to the merge.
  ASSERT_EQ(KGS_SaveLayersToFile(lay.c_str(), &layers, -1, -1), 0);

  // A merge of both files holds both points; the main store is untouched.
  const char* files[] = {part.c_str(), lay.c_str(), "/nonexistent.sat"};
  const std::string merged = dir + "/m.sat";
  // The third name does not exist, yet the merge answers 0: a missing input is passed over.
  ASSERT_EQ(KGS_MergeFiles(3, files, merged.c_str(), -1, -1), 0);
  EXPECT_EQ(GEOMETRY_MANAGER::MainStore()->ListAll().size(), 2u);
  // With the points deleted, the names A and B are free again when the merged file is loaded.
  KGS_DeleteAllOfType(GT_POINT);
  tGeoIDList objects{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
  // Null is accepted for the ignored geometries when the caller does not want the report.
  ASSERT_EQ(KGS_LoadFromFile(merged.c_str(), &objects, &groups, nullptr), 0);
  EXPECT_EQ(objects.count, 2);
  MemFreeF2(&objects.types, nullptr, 0);
  MemFreeF2(&objects.localIDs, nullptr, 0);
  MemFreeF2(&objects.globalIDs, nullptr, 0);

  // A planar face is left out and reported.
  {
    auto* face =
        new FACE(nullptr, nullptr, new PLANE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1)));
    api_add_generic_named_attribute(face, "Name", "PF");
    ENTITY_LIST list;
    list.add(face);
    std::string text;
    ASSERT_TRUE(api_save_entity_list_text(text, list).ok());
    api_del_entity(face);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load opens the file.
    std::ofstream(dir + "/face.sat") << text;
  }
  tIgnoredGeometries ignored{nullptr, 0};
  // Leaving geometry out is no failure: the answer is 0 and the report alone tells of the loss.
  ASSERT_EQ(KGS_LoadFromFile((dir + "/face.sat").c_str(), &objects, &groups, &ignored), 0);
  ASSERT_EQ(ignored.count, 1);
  EXPECT_STREQ(ignored.entries[0].name, "PF");
  EXPECT_STREQ(ignored.entries[0].type, "face");
  EXPECT_STREQ(ignored.entries[0].reason, "*** geometry of face has wrong type (plane) ***");
  EXPECT_EQ(objects.count, 0);
  freeIgnoredGeometriesStruct(&ignored);
  EXPECT_EQ(ignored.count, 0);
  EXPECT_EQ(ignored.entries, nullptr);
  // A second release must be harmless, which works because the first one left count 0 and a null
  // pointer.
  freeIgnoredGeometriesStruct(&ignored);
}

TEST(KgsPaths, MapPathAndGeometryFiles) {
  char* path = nullptr;
  {
    korvel_test::ScopedEnv env("ARCHIV", "/geo");
    EXPECT_EQ(KGSU_MapPath(DT_GLOBAL, "door", &path), 0);
    // The path is the variable's value, a slash, the name and the suffix ".SAT".
    EXPECT_STREQ(path, "/geo/door.SAT");
    char* kept = path;
    // A pointer that is still in use is refused and kept, since overwriting it would lose the
    // string.
    EXPECT_EQ(KGSU_MapPath(DT_GLOBAL, "door", &path), KVSERR_INVALID_PARAMETER);
    EXPECT_EQ(path, kept);
    StrFreeF2(&path, nullptr, 0);
    EXPECT_EQ(KGSU_MapPath(DT_GLOBAL, std::string(260, 'x').c_str(), &path),
              KVSERR_UNSPECIFIED_ERROR);
  }
  {
    korvel_test::ScopedEnv env("ARCHIV", std::nullopt);
    EXPECT_EQ(KGSU_MapPath(DT_GLOBAL, "door", &path), KVSERR_INVALID_PARAMETER);
  }
  EXPECT_EQ(KGSU_MapPath(DT_POSIT, "door", &path), KVSERR_UNKNOWN_DIR_TYPE);
  EXPECT_EQ(KGSU_MapPath(DT_GLOBAL, nullptr, &path), KVSERR_NULL_POINTER);
  // An absolute name is taken as it stands, with neither directory nor suffix added.
  EXPECT_EQ(KGSU_MapPath(DT_ABSOLUTE, "/a/b.sat", &path), 0);
  EXPECT_STREQ(path, "/a/b.sat");
  StrFreeF2(&path, nullptr, 0);

  char tmpl[] = "/tmp/korvel-archivp-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/seat.SAT") << "x";
  korvel_test::ScopedEnv env("ARCHIVP", dir.c_str());
  long exists = 5;
  EXPECT_EQ(KGSU_CheckIfGeomFileExists(DT_PRIVATE, "seat", &exists), 0);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(KGSU_CheckIfGeomFileExists(DT_PRIVATE, "desk", &exists), 0);
  EXPECT_EQ(exists, 0);
  // Set back to 5 to show that the flag is cleared even when the call fails.
  exists = 5;
  EXPECT_EQ(KGSU_CheckIfGeomFileExists(DT_POSIT, "seat", &exists), KVSERR_UNKNOWN_DIR_TYPE);
  EXPECT_EQ(exists, 0);
  korvel_test::RunTool({"/bin/rm", "-rf", dir});
}

}  // namespace KORVEL_UNITY_ID
