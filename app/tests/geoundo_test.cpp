// Geometry undo over the scene: each kind undone and redone with the store
// compared field by field, a face's change undone after its surface was
// deleted and created again, a group with sub-groups deleted and brought
// back in one step, and the modification files: their bytes, their replay
// onto a fresh store and the refusal of damaged files.
#include "app/geometry/geoundo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/geometry/deletegeo.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/geostat.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

class GeoUndoTest : public GeoEnvTest {
 protected:
  // The text of the newest item of the undo menu.
  std::string NewestUndoTitle() {
    DM_ID menu = Id("W_KV_Main.ME_Undo");
    const int n = menu ? static_cast<int>(BdmGetInteger(menu, DMA_childcount, 0)) : 0;
    if (n == 0) return "";
    DM_ID item = BdmGetObject(menu, DMA_child, static_cast<DM_UInt>(n));
    const char* t = BdmGetString(item, DMA_text, 0);
    return t ? t : "";
  }
};

TEST_F(GeoUndoTest, EdgeCases) {
  // Add without an open record changes nothing.
  EXPECT_EQ(KV_GeoUndoAddObjectByGlobInd(point_), 23);
  EXPECT_EQ(KV_GeoUndoSetUndo("TX_KV_DeleteGeo"), 23);
  EXPECT_EQ(KV_GeoUndoCancelUndo(), 23);
  EXPECT_EQ(KV_GeoUndoInit(3), 2);
  // An empty record registers no step.
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_MODIFIED), 0);
  EXPECT_EQ(KV_GeoUndoSetUndo("TX_KV_ChangeLayer"), 0);
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(KV_GeoUndoIsOpen(), 0);
  // An unknown object leaves the record with its error: it cannot close.
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_DELETED), 0);
  EXPECT_EQ(KV_GeoUndoAddObjectByGlobInd(987654321), 56);
  EXPECT_EQ(KV_GeoUndoAddObjectByGlobInd(point_), 0);
  EXPECT_EQ(KV_GeoUndoSetUndo("TX_KV_DeleteGeo"), 56);
  EXPECT_EQ(KV_GeoUndoIsOpen(), 1);
  // A group by the group function only.
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_DELETED), 0);
  EXPECT_EQ(KV_GeoUndoAddGroupByGlobInd(point_), 56);
  EXPECT_EQ(KV_GeoUndoCancelUndo(), 0);
  EXPECT_EQ(KV_UndoCount(), 0);
}

// Creation, change and deletion each undone and redone.
TEST_F(GeoUndoTest, EachKindUndoneAndRedone) {
  const auto before = Snapshot();
  // Creation: a point and a group holding a second point.
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_CREATED), 0);
  const unsigned long group = MakeGroup("G_NEW");
  const unsigned long a = MakePoint("A_NEW", 10);
  const unsigned long b = MakePoint("B_NEW", 20);
  ASSERT_EQ(KGS_AddToGroup(b, group), 0);
  for (unsigned long id : {group, a, b}) ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(id), 0);
  ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_CreatePercentileRanges"), 0);
  const auto created = Snapshot();
  ASSERT_EQ(created.size(), before.size() + 3);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(KV_RedoCount(), 1);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(Snapshot(), created);

  // Change: colour, layer, label and data of a point in a group.
  const unsigned long moved = IdOf("B_NEW");
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_MODIFIED), 0);
  ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(moved), 0);
  Dress(moved, 0.75f, 4, "LABEL");
  ASSERT_EQ(set_point(moved, -1, -2, -3), 0);
  ASSERT_EQ(KGS_MoveGeoObjectFromGroup(moved), 0);
  ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_ChangeLayer"), 0);
  const auto changed = Snapshot();
  ASSERT_NE(changed, created);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Snapshot(), created);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(Snapshot(), changed);

  // Deletion of the dressed point: back under its name with everything.
  ASSERT_EQ(KV_UtilDeleteGeoObjectWithUndo("B_NEW"), 0);
  EXPECT_EQ(IdOf("B_NEW"), 0u);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Snapshot(), changed);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(IdOf("B_NEW"), 0u);
}

// The environment's save state follows the steps taken back and made
// again: a step undone brings back the state before it (saved when that
// was saved), unless the environment was saved after the step.
TEST_F(GeoUndoTest, UndoAndRedoBringBackTheSaveStateOfTheirState) {
  auto status = [] {
    int s = 0;
    KV_GetGeoStat(&s);
    return s;
  };
  ASSERT_EQ(KV_SetGeoStat(KV_GEOSTAT_SAVED, "scene"), 0);
  auto create = [&](const char* name) {
    ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_CREATED), 0);
    const unsigned long id = MakePoint(name, 10);
    ASSERT_EQ(KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr), 0);
    ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(id), 0);
    ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_CreatePercentileRanges"), 0);
  };
  create("A_NEW");
  ASSERT_EQ(status(), KV_GEOSTAT_MODIFIED);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(status(), KV_GEOSTAT_SAVED) << "the point made is taken back";
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(status(), KV_GEOSTAT_MODIFIED);
  // Saved with the point: taking it back is a change, making it again is not.
  ASSERT_EQ(KV_SetGeoStat(KV_GEOSTAT_SAVED, "scene"), 0);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(status(), KV_GEOSTAT_MODIFIED);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(status(), KV_GEOSTAT_SAVED);
  // Two steps: the first taken back too is the state saved before both.
  ASSERT_EQ(KV_SetGeoStat(KV_GEOSTAT_SAVED, "scene"), 0);
  create("B_NEW");
  create("C_NEW");
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(status(), KV_GEOSTAT_MODIFIED) << "B_NEW is still there";
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(status(), KV_GEOSTAT_SAVED);
  KV_SetGeoStat(KV_GEOSTAT_EMPTY, nullptr);
}

// The face's change is undone after the face and its surface were deleted
// and created again under new identifiers: its references go by name.
TEST_F(GeoUndoTest, FaceChangeUndoneAfterItsSurfaceCameBack) {
  std::string face;
  const unsigned long id = MakeFace(&face);
  const auto before = Snapshot();
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_MODIFIED), 0);
  ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(id), 0);
  Dress(id, 0.9f, 6, "FACE");
  ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_ChangeLayer"), 0);
  const auto changed = Snapshot();
  ASSERT_NE(changed, before);
  // The face goes with its surface and boundary curves, and comes back.
  ASSERT_EQ(KV_UtilDeleteGeoObjectWithUndo(face.c_str()), 0);
  ASSERT_EQ(IdOf(face), 0u);
  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_NE(IdOf(face), 0u);
  EXPECT_NE(IdOf(face), id);
  EXPECT_EQ(Snapshot(), changed);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(KV_Redo(2), 0);
  EXPECT_EQ(IdOf(face), 0u);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Snapshot(), changed);
}

// A group with sub-groups: every member and display object goes in one
// step titled TX_KV_DeleteGeo, and one undo brings them back with their
// parents.
TEST_F(GeoUndoTest, GroupWithSubGroupsDeletedInOneStep) {
  const unsigned long top = MakeGroup("G_TOP");
  const unsigned long sub = MakeGroup("G_SUB", top);
  const unsigned long a = MakePoint("A_TOP", 1);
  const unsigned long b = MakePoint("B_SUB", 2);
  const unsigned long c = MakePoint("C_SUB", 3);
  ASSERT_EQ(KGS_AddToGroup(a, top), 0);
  ASSERT_EQ(KGS_AddToGroup(b, sub), 0);
  ASSERT_EQ(KGS_AddToGroup(c, sub), 0);
  Dress(c, 0.1f, 2, "C");
  const auto before = Snapshot();
  ASSERT_EQ(KV_UtilDeleteGeoObjectWithUndo("G_TOP"), 0);
  for (const char* name : {"G_TOP", "G_SUB", "A_TOP", "B_SUB", "C_SUB"})
    EXPECT_EQ(IdOf(name), 0u) << name;
  for (unsigned long id : {a, b, c}) EXPECT_EQ(GraphOf(GT_POINT, id), 0) << id;
  EXPECT_EQ(GraphOf(GT_GROUP, sub), 0);
  EXPECT_EQ(KV_UndoCount(), 1);
  EXPECT_EQ(NewestUndoTitle(), "Delete geometry");
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(IdOf("G_TOP"), 0u);
  EXPECT_EQ(IdOf("C_SUB"), 0u);
}

// ---------------------------------------------------------------- files

std::string g_target;
int Target(char* path, int size) {
  std::snprintf(path, static_cast<std::size_t>(size), "%s", g_target.c_str());
  return 1;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
int32_t I32(const std::string& s, std::size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s.at(at + k));
  return static_cast<int32_t>(v);
}
double F64(const std::string& s, std::size_t at) {
  uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s.at(at + k));
  double d = 0;
  std::memcpy(&d, &v, 8);
  return d;
}

class GeoModFileTest : public GeoUndoTest {
 protected:
  void SetUp() override {
    GeoUndoTest::SetUp();
    if (HasFatalFailure()) return;
    KV_GeoUndoSetModFileTarget(Target);
  }
  std::string File(const char* name) { return dir_.file(name); }
  // Empties the store and the environment, as a crash leaves a fresh
  // program.
  void Fresh() { ASSERT_EQ(KV_ClearEnvironment(env_), 0); }
  korvel_test::TempDir dir_;
};

TEST_F(GeoModFileTest, FileNames) {
  char path[64];
  ASSERT_EQ(KV_GeoUndoModFileName("/tmp/auto", 7, path, sizeof path), 0);
  EXPECT_STREQ(path, "/tmp/auto/geomod.007");
  EXPECT_EQ(KV_GeoUndoModFileName("/tmp/auto", 7, path, 8), 3);
}

// A creation writes the record that creates again: kind 2 with the
// objects' state.  Replayed onto a fresh store it gives the same objects.
TEST_F(GeoModFileTest, CreationWrittenAndReplayed) {
  g_target = File("create.mod");
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_CREATED), 0);
  const unsigned long group = MakeGroup("G_FILE");
  const unsigned long p = MakePoint("P_FILE", 7.5, 3);
  ASSERT_EQ(KGS_AddToGroup(p, group), 0);
  Dress(p, 0.5f, 3, "TAG");
  ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(group), 0);
  ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(p), 0);
  ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_CreatePercentileRanges"), 0);
  const std::string bytes = Read(g_target);
  // Kind 2, two entries, the last one first: the point.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(I32(bytes, 0), KV_GEOUNDO_DELETED);
  EXPECT_EQ(I32(bytes, 4), 2);
  std::size_t at = 8;
  EXPECT_EQ(I32(bytes, at), 7);  // "P_FILE" and its zero byte
  EXPECT_EQ(bytes.substr(at + 4, 7), std::string("P_FILE\0", 7));
  at += 4 + 7;
  EXPECT_EQ(I32(bytes, at), GT_POINT);
  EXPECT_EQ(F64(bytes, at + 4), 7.5);
  at += 4 + 24;
  EXPECT_EQ(I32(bytes, at), 1);  // a colour material follows
  at += 4 + 16 * 4 + 4 + 4;      // the floats, no texture, visible
  EXPECT_EQ(I32(bytes, at), 3);  // the layer
  EXPECT_EQ(I32(bytes, at + 4), 7);
  EXPECT_EQ(bytes.substr(at + 8, 7), std::string("G_FILE\0", 7));
  at += 8 + 7;
  // The 40-byte label: 8 bytes without meaning, position, visibility, size.
  EXPECT_EQ(F64(bytes, at + 8), 1.0);
  EXPECT_EQ(F64(bytes, at + 16), 2.0);
  EXPECT_EQ(F64(bytes, at + 24), 3.0);
  EXPECT_EQ(I32(bytes, at + 32), 1);
  EXPECT_EQ(I32(bytes, at + 36), 12);
  at += 40;
  EXPECT_EQ(I32(bytes, at), 4);
  EXPECT_EQ(bytes.substr(at + 4, 4), std::string("TAG\0", 4));
  at += 8;
  // Then the group: name, type, no body.
  EXPECT_EQ(I32(bytes, at), 7);
  EXPECT_EQ(I32(bytes, at + 11), GT_GROUP);

  const auto state = Snapshot();
  Fresh();
  ASSERT_EQ(IdOf("P_FILE"), 0u);
  KV_GeoUndoSetModFileTarget(nullptr);
  ASSERT_EQ(KV_AutosaveRestoreMod(g_target.c_str()), 0);
  const auto replayed = Snapshot();
  ASSERT_EQ(replayed.count("P_FILE"), 1u);
  EXPECT_EQ(replayed.at("P_FILE"), state.at("P_FILE"));
  EXPECT_EQ(replayed.at("G_FILE"), state.at("G_FILE"));
  EXPECT_EQ(KV_UndoCount(), 0) << "a replay registers no step";
}

// A deletion writes the record that deletes by name (kind 0: type and
// name); a change the new state (kind 1).
TEST_F(GeoModFileTest, DeletionAndChangeWrittenAndReplayed) {
  g_target = File("delete.mod");
  ASSERT_EQ(KV_UtilDeleteGeoObjectWithUndo("P_Scene"), 0);
  const std::string deleted = Read(g_target);
  ASSERT_EQ(deleted.size(), 8u + 4 + 4 + 8);
  EXPECT_EQ(I32(deleted, 0), KV_GEOUNDO_CREATED);
  EXPECT_EQ(I32(deleted, 4), 1);
  EXPECT_EQ(I32(deleted, 8), GT_POINT);
  EXPECT_EQ(I32(deleted, 12), 8);
  EXPECT_EQ(deleted.substr(16), std::string("P_Scene\0", 8));

  g_target = File("change.mod");
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_MODIFIED), 0);
  ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(segment_), 0);
  Dress(segment_, 0.3f, 5, "SEG");
  ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_ChangeLayer"), 0);
  const std::string change = Read(g_target);
  EXPECT_EQ(I32(change, 0), KV_GEOUNDO_MODIFIED);
  EXPECT_EQ(I32(change, 4), 1);
  const auto after = Snapshot();

  // Onto the scene as it was: the deletion file deletes P_Scene, the change
  // file gives the segment its new state.
  KV_GeoUndoSetModFileTarget(nullptr);
  ASSERT_EQ(KV_Undo(2), 0);
  ASSERT_NE(IdOf("P_Scene"), 0u);
  ASSERT_NE(Snapshot(), after);
  ASSERT_EQ(KV_AutosaveRestoreMod(File("delete.mod").c_str()), 0);
  EXPECT_EQ(IdOf("P_Scene"), 0u);
  ASSERT_EQ(KV_AutosaveRestoreMod(File("change.mod").c_str()), 0);
  EXPECT_EQ(Snapshot(), after);
}

// Damaged files: every truncation, an inflated count, trailing bytes and
// an unknown kind give 1 and leave the store as it was.
TEST_F(GeoModFileTest, DamagedFilesChangeNothing) {
  g_target = File("good.mod");
  ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_CREATED), 0);
  const unsigned long p = MakePoint("P_GOOD", 1);
  Dress(p, 0.2f, 1, "GOOD");
  ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(p), 0);
  ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_CreatePercentileRanges"), 0);
  KV_GeoUndoSetModFileTarget(nullptr);
  const std::string good = Read(g_target);
  ASSERT_EQ(KV_UtilDeleteGeoObject("P_GOOD"), 0);
  const auto before = Snapshot();
  const std::string bad = File("bad.mod");
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    Write(bad, good.substr(0, cut));
    EXPECT_EQ(KV_AutosaveRestoreMod(bad.c_str()), 1) << cut;
  }
  std::string inflated = good;
  inflated[4] = 2;
  std::string trailing = good + std::string(1, '\0');
  std::string kind = good;
  kind[0] = 3;
  std::string huge = good;
  huge[4] = huge[5] = huge[6] = static_cast<char>(0xff);
  huge[7] = 0x7f;
  // The point's layer (after its name, type, coordinates and colour) far
  // above any the display shows.
  std::string layer = good;
  const std::size_t at = 8 + 4 + 7 + 4 + 24 + 4 + 16 * 4 + 4 + 4;
  ASSERT_EQ(I32(good, at), 1);
  layer[at + 3] = 0x57;  // 1.46e9
  for (const std::string& b : {inflated, trailing, kind, huge, layer}) {
    Write(bad, b);
    EXPECT_EQ(KV_AutosaveRestoreMod(bad.c_str()), 1);
  }
  EXPECT_EQ(KV_AutosaveRestoreMod(File("missing.mod").c_str()), 1);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(KV_GeoUndoIsOpen(), 0);
  Write(bad, good);
  ASSERT_EQ(KV_AutosaveRestoreMod(bad.c_str()), 0);
  EXPECT_NE(IdOf("P_GOOD"), 0u);
}

}  // namespace KORVEL_UNITY_ID
