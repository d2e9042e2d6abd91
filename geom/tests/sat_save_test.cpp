// Saving the store to SAT files: versions, partial saves with their group
// treatment, textures, the export list, and failed saves that keep the
// previous file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geom/geom_manager.h"
#include "geom/triangle.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/savres.h"
#include "platform/modeller/tests/ezdxf_check.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

// A path that cannot be opened yields an empty string, the same as an empty file. Binary mode
// keeps the bytes as they are on disk, so header prefixes and texture contents compare exactly.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sorted because readdir promises no order, so that callers can compare with a fixed list. A
// directory that cannot be opened gives an empty list.
std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

class SatSave : public ::testing::Test {
 protected:
  void SetUp() override {
    gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    // mkdtemp writes the generated name over the trailing XXXXXX, so the template has to be a
    // writable array and dir is taken from it afterwards.
    char tmpl[] = "/tmp/korvel-satsave-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // The export list is emptied while the store still exists, then the store is shut down.
    GEOMETRY_MANAGER::ClearEntityListForExport();
    GEOMETRY_MANAGER::Shutdown();
    korvel_test::RunTool({"/bin/rm", "-rf", dir});
  }
  ID* Point(const std::string& name, int layer = 0) {
    return gm->CreateObject(KORVEL_POINT, name, layer);
  }
  // Members are added in the order given, which is the order Members() is later compared with.
  ID* Group(const std::string& name, const std::vector<ID*>& members) {
    ID* g = gm->CreateObject(KORVEL_GROUP, name, 0);
    for (ID* m : members) gm->AddToGroup(g, m);
    return g;
  }
  // The names and kinds of the top-level records of a saved file, read
  // back by the modeller into a scratch list.
  static std::vector<std::string> Restored(const std::string& path) {
    ENTITY_LIST list;
    std::vector<std::string> out;
    // The marker keeps a file the modeller refuses apart from one that restores to an empty list,
    // and it shows up in the failure message.
    if (!api_restore_entity_list_text(Slurp(path), list).ok()) return {"<refused>"};
    for (ENTITY* e = list.first(); e != nullptr; e = list.next()) {
      ATTRIB_GEN_NAME* name = nullptr;
      api_find_named_attribute(e, "Name", name);
      // A record without a string attribute called Name is still listed, with nothing after the
      // colon. The list is walked in order, so the expected vectors check the sequence of records
      // too.
      auto* s = dynamic_cast<ATTRIB_GEN_STRING*>(name);
      out.push_back(std::string(e->type_name()) + ":" + (s != nullptr ? s->string_value() : ""));
    }
    api_del_entity_list(list);
    return out;
  }
  // Lists direct members: a nested group appears under its own name and its contents do not, as
  // with OUT giving A and IN.
  std::vector<std::string> Members(ID* group) const {
    std::vector<std::string> out;
    for (const ID_ptr& p : gm->ListObjectsOfGroup(group->Identifier())) out.push_back(p->Name());
    return out;
  }
  GEOMETRY_MANAGER* gm = nullptr;
  std::string dir;
};

TEST_F(SatSave, VersionsAndTheModellersVersionAfterwards) {
  Point("P");
  const std::string now = dir + "/now.sat", old = dir + "/old.sat";
  EXPECT_EQ(gm->SaveSAT(now.c_str(), -1, -1), 0);
  // The file opens with the version as major times 100 plus minor, so 7 and 0 give 700 below. The
  // blank in the prefix makes the whole number match, not just its first digits.
  EXPECT_EQ(Slurp(now).substr(0, 5), "1600 ");
  EXPECT_EQ(gm->SaveSAT(old.c_str(), 7, 0), 0);
  EXPECT_EQ(Slurp(old).substr(0, 4), "700 ");
  int tag = 0;
  // Asked right after the 7.0 save: writing an older version must not leave the modeller set to
  // it, or later saves with -1 would come out as 700.
  api_get_version_tag(tag);
  EXPECT_EQ(tag, 1600);
  // A version the modeller cannot write leaves the current one.
  EXPECT_EQ(gm->SaveSAT(now.c_str(), 5, 0), 0);
  EXPECT_EQ(Slurp(now).substr(0, 5), "1600 ");
  EXPECT_EQ(Restored(old), (std::vector<std::string>{"point:P"}));
  // The cross-check with an independent reader runs where Python can import ezdxf; elsewhere the
  // test passes without it.
  if (korvel_test::RunTool({"/usr/bin/python3", "-c", "import ezdxf.acis.sat"}) == 0) {
    const std::string script = dir + "/check.py";
    std::ofstream(script) << modeller_test::kEzdxfCheckScript;
    // The product written is the store's own identification.
    EXPECT_EQ(
        korvel_test::RunTool({"/usr/bin/python3", script, old, "700", "Korvel V3.9.17", "point"}),
        0);
  }
}

TEST_F(SatSave, FilesThatCannotBeWrittenKeepThePreviousOne) {
  // Enough records to push the file well past the 4096 bytes allowed below, and a count to
  // recognise in the final save.
  for (int i = 0; i < 200; ++i) Point("P" + std::to_string(i));
  // No such directory.
  EXPECT_EQ(gm->SaveSAT((dir + "/none/x.sat").c_str(), -1, -1), 1);
  // A null path is answered like a missing directory, with 1. The cases below, where writing or
  // replacing goes wrong, give 2.
  EXPECT_EQ(gm->SaveSAT(nullptr, -1, -1), 1);

  const std::string path = dir + "/keep.sat";
  std::ofstream(path) << "previous contents";
  // A write that runs out of room (the file-size limit stands in for a
  // full disk) fails with 2 and leaves nothing behind.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
  // SaveSAT can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // The hard limit is untouched, so the soft one can be raised again without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const long full = gm->SaveSAT(path.c_str(), -1, -1);
  // Put back before the expectations, so that neither their output nor the later saves run under
  // the small limit.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(full, 2);
  EXPECT_EQ(Slurp(path), "previous contents");
  // The listing would also show a temporary file left over from the failed write.
  EXPECT_EQ(DirEntries(dir), (std::vector<std::string>{"keep.sat"}));

  // A directory in the file's place cannot be replaced.
  const std::string taken = dir + "/taken.sat";
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  EXPECT_EQ(gm->SaveSAT(taken.c_str(), -1, -1), 2);
  EXPECT_EQ(DirEntries(dir), (std::vector<std::string>{"keep.sat", "taken.sat"}));

  // A complete save replaces the file, with the permissions of a plain create.
  EXPECT_EQ(gm->SaveSAT(path.c_str(), -1, -1), 0);
  EXPECT_EQ(Restored(path).size(), 200u);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask can be read only by setting it, hence the second call to restore it. With a mask of
  // 022 the expected mode is 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST_F(SatSave, AMemberWithoutItsGroupIsWrittenFree) {
  ID* p = Point("P");
  ID* g = Group("G", {p});
  // Remembered to show that the save does not replace the group's entity by a new one.
  ENTITY* group_entity = g->Entity();
  const long points = gm->SizeOfType(KORVEL_POINT);
  const std::string path = dir + "/p.sat";
  EXPECT_EQ(gm->SaveObjectsToSAT(path.c_str(), ID_ptr_list{ID_ptr(p)}, -1, -1), 0);
  EXPECT_EQ(Restored(path), (std::vector<std::string>{"point:P"}));
  // The store is as before: the point is back, no placeholder stays, and the
  // group kept its entity.
  EXPECT_EQ(Members(g), (std::vector<std::string>{"P"}));
  EXPECT_EQ(g->Entity(), group_entity);
  EXPECT_EQ(gm->SizeOfGroup(g), 1);
  EXPECT_EQ(gm->SizeOfType(KORVEL_POINT), points);
  EXPECT_EQ(gm->GetGroupID(p), g);

  // The middle member of three: the group keeps its order.
  ID* a = Point("A");
  ID* c = Point("C");
  // P sits in the middle because putting it back at the end would give A, C, P and go unnoticed
  // with a single member.
  ID* h = Group("H", {a, p, c});
  EXPECT_EQ(gm->SaveObjectsToSAT(path.c_str(), ID_ptr_list{ID_ptr(p)}, -1, -1), 0);
  EXPECT_EQ(Restored(path), (std::vector<std::string>{"point:P"}));
  EXPECT_EQ(Members(h), (std::vector<std::string>{"A", "P", "C"}));
}

TEST_F(SatSave, AGroupWithoutItsMembersTakesThemAll) {
  ID* a = Point("A");
  ID* b = Point("B");
  ID* inner = Group("IN", {b});
  ID* outer = Group("OUT", {a, inner});
  Point("LOOSE");
  const std::string path = dir + "/g.sat";
  // Only OUT is named, yet IN and the points of both levels must follow it. LOOSE belongs to no
  // group and has to stay out.
  EXPECT_EQ(gm->SaveObjectsToSAT(path.c_str(), ID_ptr_list{ID_ptr(outer)}, -1, -1), 0);
  EXPECT_EQ(Restored(path),
            (std::vector<std::string>{"spagroup:OUT", "spagroup:IN", "point:A", "point:B"}));
  EXPECT_EQ(Members(outer), (std::vector<std::string>{"A", "IN"}));
}

TEST_F(SatSave, LayersInTheGivenOrder) {
  Point("ONE", 1);
  Point("TWO", 2);
  Point("TWO_B", 2);
  Point("THREE", 3);
  const std::string path = dir + "/l.sat";
  // Descending on purpose: the records follow this array, not the layer numbers, and keep creation
  // order within layer 2.
  const int layers[] = {2, 1};
  EXPECT_EQ(gm->SaveGivenLayersToSAT(layers, 2, path.c_str(), -1, -1), 0);
  EXPECT_EQ(Restored(path), (std::vector<std::string>{"point:TWO", "point:TWO_B", "point:ONE"}));
  EXPECT_EQ(gm->SaveLayerToSAT(3, path.c_str(), -1, -1), 0);
  EXPECT_EQ(Restored(path), (std::vector<std::string>{"point:THREE"}));
}

TEST_F(SatSave, TexturesAreCopiedBesideTheFileOnce) {
  const std::string src = dir + "/src";
  const std::string out = dir + "/out";
  ASSERT_EQ(mkdir(src.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  // The texture lives in a folder of its own, so a wood.png in out can only come from the save.
  const std::string texture = src + "/wood.png";
  std::ofstream(texture) << "pixels";
  for (const char* name : {"M1", "M2"}) {
    auto* m = new TRIANGLEMESH();
    m->set_num_of_vertices(3);
    // The points (0,0), (1,1) and (2,4) do not lie on one line, so the triangle has an area.
    for (int i = 0; i < 3; ++i) m->set_vertex(i, SPAposition(i, i * i, 0));
    m->set_num_of_triangles(1);
    auto* t = new TRIANGLE();
    t->set_vertex_indices(0, 1, 2);
    m->set_triangle(0, t);
    m->set_texture_filename(texture);
    ID* r = gm->CreateObject(m, KORVEL_TRIANGLE_MESH, true);
    ASSERT_NE(r, nullptr);
    gm->SetName(r, name);
  }
  const std::string path = out + "/m.sat";
  EXPECT_EQ(gm->SaveSAT(path.c_str(), -1, -1), 0);
  // Two meshes share the texture, and a single copy under its own name is expected.
  EXPECT_EQ(DirEntries(out), (std::vector<std::string>{"m.sat", "wood.png"}));
  EXPECT_EQ(Slurp(out + "/wood.png"), "pixels");
  // The meshes still name their own texture.
  for (const ID_ptr& p : gm->ListObjects(KORVEL_TRIANGLE_MESH))
    EXPECT_EQ(dynamic_cast<TRIANGLEMESH*>(p->Entity())->get_texture_filename(), texture);
}

TEST_F(SatSave, TheExportList) {
  ID* a = Point("A");
  ID* b = Point("B");
  gm->SetLayerName(1, "ONE");
  const ENTITY_LIST& all = gm->GetEntityListForExport();
  EXPECT_EQ(all.iteration_count(), 3);  // the two points and the named layers
  const ENTITY_LIST& some = gm->GetEntityListForExport(ID_ptr_list{ID_ptr(b)});
  ASSERT_EQ(some.iteration_count(), 1);
  EXPECT_EQ(some[0], b->Entity());
  // lookup gives a negative index for an entity that is not in the list.
  EXPECT_LT(some.lookup(a->Entity()), 0);
  GEOMETRY_MANAGER::ClearEntityListForExport();
  // An empty ID list exports nothing, unlike the call without an argument, which takes the whole
  // store.
  EXPECT_EQ(gm->GetEntityListForExport(ID_ptr_list{}).iteration_count(), 0);
}

}  // namespace KORVEL_UNITY_ID
