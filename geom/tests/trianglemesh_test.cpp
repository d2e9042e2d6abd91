// The store's own modeller classes: triangles, meshes, the material
// attribute, the family operations and the entity-list iterator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "geom/korvel_material_attrib.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/savres.h"
#include "platform/modeller/tests/ezdxf_check.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

// A mesh of two triangles over four vertices, with normals and texture
// coordinates.
TRIANGLEMESH* Quad(const char* texture = "/data/textures/wood.png") {
  auto* m = new TRIANGLEMESH();
  // The sizes come before the values, because changing a count afterwards can reset the entries to
  // zero, as the counts case below shows.
  m->set_num_of_triangles(2);
  m->set_num_of_vertices(4);
  m->set_num_of_normals(1);
  m->set_num_of_textures(4);
  const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    m->set_vertex(i, SPAposition(xy[i][0], xy[i][1], 0.25));
    m->set_texture(i, SPApar_pos(xy[i][0], xy[i][1]));
  }
  m->set_normal(0, SPAvector(0, 0, 1));
  for (int t = 0; t < 2; ++t) {
    auto* tri = new TRIANGLE();
    // A fan around vertex 0: the triangles are (0, 1, 2) and (0, 2, 3) and share the diagonal from
    // 0 to 2. Several checks below rely on triangle 1 ending in vertex 3.
    tri->set_vertex_indices(0, 1 + t, 2 + t);
    // The mesh is flat, so all corners share the single normal 0.
    tri->set_normal_indices(0, 0, 0);
    tri->set_texture_indices(0, 1 + t, 2 + t);
    // From here the triangle belongs to the mesh. The tests lose only the mesh and still expect
    // the count of live entities to return to its old value.
    m->set_triangle(t, tri);
  }
  m->set_texture_filename(texture);
  return m;
}

// Each @ number is the length of the string after it and must change with the text; @12, for
// example, precedes twelve characters. The record count in the first line is 0, meaning not
// stated, so the same header serves record lists of different lengths.
const char kHeader[] =
    "1600 0 1 0 \n@14 Korvel V3.9.17 @12 ACIS 16.0 NT @24 Fri Dec 18 10:00:00 2026 \n"
    "1 9.9999999999999995e-07 1e-10 \n";

// Wraps the records in header and end marker and returns the first entity, or null when the list
// is empty. The entities stay in the caller's list, and the caller deletes them from there. A
// failed restore is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value.
ENTITY* RestoreOne(const std::string& records, ENTITY_LIST& list) {
  const outcome r =
      api_restore_entity_list_text(std::string(kHeader) + records + "End-of-ACIS-data \n", list);
  EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
  return list.iteration_count() > 0 ? list[0] : nullptr;
}

// The list only refers to the entity, which the caller keeps and must still lose. The format
// follows whatever api_save_version was last set to, as RoundTripKeepsMeshAndMaterial uses.
std::string Save(ENTITY* e) {
  ENTITY_LIST list;
  list.add(e);
  std::string text;
  EXPECT_TRUE(api_save_entity_list_text(text, list).ok());
  return text;
}

TEST(OwnClasses, EdgeCases) {
  // Every case must clean up after itself. The comparison comes once, after the last case, so a
  // leak shows there without naming the case that caused it.
  const std::size_t before = mmgr_live_entities();
  const struct {
    const char* what;
    // An ASSERT inside one of these functions returns only from that function, so the remaining
    // cases still run.
    std::function<void()> check;
  } cases[] = {
      {"is_TRIANGLE of null and of a mesh",
       [] {
         EXPECT_FALSE(is_TRIANGLE(nullptr));
         TRIANGLEMESH* m = Quad();
         EXPECT_FALSE(is_TRIANGLE(m));
         EXPECT_TRUE(is_TRIANGLE(m->get_triangle(0)));
         EXPECT_TRUE(is_TRIANGLEMESH(m));
         m->lose();
       }},
      {"identity by level of a triangle and of the material",
       [] {
         auto* t = new TRIANGLE();
         // Positive levels count down from the root, negative ones up from the class itself.
         // TRIANGLE is at level 2 below ENTITY_TM at 1, so -1 gives ENTITY_TM and -2 gives ENTITY.
         // Levels outside the chain, such as 5 and -3, give -1.
         EXPECT_EQ(t->identity(5), -1);
         EXPECT_EQ(t->identity(2), TRIANGLE::type_number());
         EXPECT_EQ(t->identity(1), ENTITY_TM::type_number());
         EXPECT_EQ(t->identity(-1), ENTITY_TM::type_number());
         EXPECT_EQ(t->identity(-2), ENTITY::type_number());
         EXPECT_EQ(t->identity(-3), -1);
         EXPECT_STREQ(t->type_name(), "triangle");
         t->lose();
         auto* a = new ATTRIB_KORVEL_MATERIAL(nullptr);
         // The material sits one level deeper than the triangle: ATTRIB is level 1, ATTRIB_TM
         // level 2, and the class itself comes below them.
         EXPECT_EQ(a->identity(2), ATTRIB_TM::type_number());
         EXPECT_EQ(a->identity(1), ATTRIB::type_number());
         EXPECT_TRUE(is_ATTRIB_KORVEL_MATERIAL(a));
         a->lose();
       }},
      {"iterator skips a deleted entry and sees appended ones",
       [] {
         ENTITY_LIST list;
         auto* a = new TRIANGLE();
         auto* b = new TRIANGLE();
         auto* c = new TRIANGLE();
         auto* d = new TRIANGLE();
         list.add(a);
         list.add(b);
         list.add(c);
         // Leaves a gap between a and c that the iterator has to step over.
         list.remove(b);
         EntityListIter it(list);
         EXPECT_EQ(it.first(), a);
         // Added after the iteration has begun. An iterator made from a reference still reaches
         // it, so it follows the list's current length.
         list.add(d);
         EXPECT_EQ(it.next(), c);
         EXPECT_EQ(it.next(), d);
         EXPECT_EQ(it.next(), nullptr);
         EntityListIter fixed(&list);  // count taken once
         // Puts b back after the count was taken. The iterator made from a pointer therefore ends
         // at d and does not return b.
         list.add(b);
         EXPECT_EQ(fixed.first(), a);
         EXPECT_EQ(fixed.next(), c);
         EXPECT_EQ(fixed.next(), d);
         EXPECT_EQ(fixed.next(), nullptr);
         ENTITY_LIST empty;
         EXPECT_EQ(EntityListIter(empty).first(), nullptr);
         // The lists do not own their entries, so each triangle is lost by hand, including the one
         // that was removed and added again.
         for (TRIANGLE* t : {a, b, c, d}) t->lose();
       }},
      {"a negative index is refused and the triangle keeps its values",
       [] {
         auto* t = new TRIANGLE();
         // One bad index refuses all three: 0 and 1 would be valid, yet the triangle keeps the -1
         // values it was created with.
         EXPECT_THROW(t->set_vertex_indices(0, 1, -2), modeller_error);
         long i, j, k;
         t->get_vertex_indices(i, j, k);
         EXPECT_EQ(i, -1);
         EXPECT_EQ(j, -1);
         EXPECT_EQ(k, -1);
         t->lose();
       }},
      {"counts: fewer vertices are zeros; negative counts and indices are refused",
       [] {
         TRIANGLEMESH* m = Quad();
         m->set_num_of_vertices(5);
         m->set_vertex(4, SPAposition(9, 9, 9));
         // Shrinking does not keep the first entries. Vertices 1 and 2 had x = 1 in Quad and must
         // now read 0.
         m->set_num_of_vertices(3);
         ASSERT_EQ(m->get_num_of_vertices(), 3);
         for (int i = 0; i < 3; ++i) EXPECT_EQ(m->get_vertex(i).x(), 0.0);
         EXPECT_THROW(m->set_num_of_normals(-1), modeller_error);
         // With three vertices the last valid index is 2, so 3 is the first one refused. The same
         // limit is checked for the two triangles below.
         EXPECT_THROW(m->get_vertex(3), modeller_error);
         EXPECT_THROW(m->get_triangle(2), modeller_error);
         m->lose();
       }},
      {"set_triangles refuses null and repeated triangles, keeping the old ones",
       [] {
         TRIANGLEMESH* m = Quad();
         TRIANGLE* kept = m->get_triangle(1);
         auto* t = new TRIANGLE();
         // A refused call takes nothing over: t stays with the test and goes into the valid call
         // further down.
         EXPECT_THROW(m->set_triangles({t, t}), modeller_error);
         EXPECT_THROW(m->set_triangles({t, nullptr}), modeller_error);
         EXPECT_EQ(m->get_triangle(1), kept);
         auto* u = new TRIANGLE();
         // Replaces both old triangles with three new ones. Nothing here loses the old ones, and
         // the live count at the end must still match, so their removal is up to the mesh; kept
         // must not be used after this line.
         m->set_triangles({u, t, new TRIANGLE()});
         ASSERT_EQ(m->get_num_of_triangles(), 3);
         EXPECT_EQ(m->get_triangle(1), t);
         m->lose();
       }},
      {"is_invalid: a vertex index -1, no vertices, an index past the list",
       [] {
         TRIANGLEMESH* m = Quad();
         EXPECT_FALSE(m->is_invalid());
         auto* t = new TRIANGLE();
         m->set_triangle(1, t);  // vertex indices -1
         EXPECT_TRUE(m->is_invalid());
         // The mesh holds t itself and not a copy, so changing t changes the mesh. The state is
         // worked out anew at each call: invalid with index 4, valid again with 3.
         t->set_vertex_indices(0, 1, 4);  // 4 is past the four vertices
         EXPECT_TRUE(m->is_invalid());
         t->set_vertex_indices(0, 1, 3);
         EXPECT_FALSE(m->is_invalid());
         // The triangles stay while their vertices go, so every vertex index now points past the
         // list.
         m->set_num_of_vertices(0);
         EXPECT_TRUE(m->is_invalid());
         m->lose();
       }},
      {"a uniform scale of 2 doubles the vertices and keeps unit normals",
       [] {
         TRIANGLEMESH* m = Quad();
         // Already of length 1, as 0.36 + 0.64 = 1, and not along an axis. Scaled like a vertex it
         // would come out with length 2.
         m->set_normal(0, SPAvector(0, 0.6, 0.8));
         ENTITY_LIST done;
         m->apply_transform(scale_transf(2.0), done);
         // Vertex 2 goes from (1, 1, 0.25) to (2, 2, 0.5). Texture coordinates are not positions
         // in space and stay as they are.
         EXPECT_EQ(m->get_vertex(2).x(), 2.0);
         EXPECT_EQ(m->get_vertex(2).z(), 0.5);
         EXPECT_NEAR(m->get_normal(0).len(), 1.0, 1e-15);
         EXPECT_EQ(m->get_texture(2).u, 1.0);
         // The list remembers what has been transformed, so that an entity reached twice is moved
         // once. With the same list this call changes nothing; a fresh list would double the mesh
         // again.
         m->apply_transform(scale_transf(2.0), done);  // already transformed
         EXPECT_EQ(m->get_vertex(2).x(), 2.0);
         m->lose();
       }},
      {"a copy of a mesh outlives its source",
       [] {
         TRIANGLEMESH* m = Quad();
         // The constructor attaches the attribute to its owner, which is why the pointer is not
         // kept. It goes when the mesh goes.
         new ATTRIB_KORVEL_MATERIAL(m, tKorvelMaterial{1, 0.5f, 0, 0.2f, 0.8f, 0.3f, 1});
         ENTITY* copy = nullptr;
         ASSERT_TRUE(api_copy_entity(m, copy).ok());
         auto* c = static_cast<TRIANGLEMESH*>(copy);
         // The copy has triangles of its own. Shared ones would be gone after the source is
         // deleted just below.
         EXPECT_NE(c->get_triangle(0), m->get_triangle(0));
         ASSERT_TRUE(api_del_entity(m).ok());
         SPAposition p1, p2, p3;
         c->get_triangle_vertices(1, p1, p2, p3);
         // Triangle 1 is (0, 2, 3), so its third corner is vertex 3 at (0, 1).
         EXPECT_EQ(p3.y(), 1.0);
         auto* mat = static_cast<ATTRIB_KORVEL_MATERIAL*>(
             find_leaf_attrib(c, ATTRIB_KORVEL_MATERIAL::get_material_type()));
         ASSERT_NE(mat, nullptr);
         EXPECT_EQ(mat->material().g, 0.5f);
         c->lose();
       }},
      {"the colour of a material",
       [] {
         auto* a = new ATTRIB_KORVEL_MATERIAL(nullptr, tKorvelMaterial{1, 0.5f, 0, 0, 0, 0, 1});
         const rgb_color c = a->color();
         // The values 1, 0.5 and 0 are exact both as float and as double, so they can be compared
         // without a tolerance.
         EXPECT_EQ(c.red, 1.0);
         EXPECT_EQ(c.green, 0.5);
         EXPECT_EQ(c.blue, 0.0);
         a->lose();
       }},
      {"merging keeps the material of the entity that stays",
       [] {
         auto* kept = new TRIANGLE();
         auto* lost = new TRIANGLE();
         new ATTRIB_KORVEL_MATERIAL(kept, tKorvelMaterial{0, 1, 0, 0, 0, 0, 1});
         new ATTRIB_KORVEL_MATERIAL(lost, tKorvelMaterial{1, 0, 0, 0, 0, 0, 1});
         // Both have a material, and the one on the first argument stays. The other remains on
         // lost, where the second merge below picks it up.
         merge_attrib(kept, lost);
         auto* m = static_cast<ATTRIB_KORVEL_MATERIAL*>(
             find_leaf_attrib(kept, ATTRIB_KORVEL_MATERIAL::get_material_type()));
         EXPECT_EQ(m->material().g, 1.0f);
         // Two materials on one entity would leave it open which one counts, so there must be no
         // second one.
         EXPECT_EQ(find_next_leaf_attrib(m), nullptr);
         // Without a material of its own, the other entity takes the lost one's.
         auto* bare = new TRIANGLE();
         merge_attrib(bare, lost);
         // The material was moved and not copied: lost has no attribute left, and losing bare
         // takes it away.
         EXPECT_EQ(lost->attrib(), nullptr);
         m = static_cast<ATTRIB_KORVEL_MATERIAL*>(
             find_leaf_attrib(bare, ATTRIB_KORVEL_MATERIAL::get_material_type()));
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->material().r, 1.0f);
         for (TRIANGLE* t : {kept, lost, bare}) t->lose();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
  // Compared after all the cases, so it covers triangles, meshes and attributes alike, whether
  // lost directly or through their owner.
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(OwnClasses, SatRecords) {
  const std::size_t before = mmgr_live_entities();
  // In the records $n refers to the record at position n counted from 0, and $-1 to none. A mesh
  // in first place thus names its triangle as $1. Adding a record in front shifts all these
  // numbers.
  const struct {
    const char* what;
    const char* records;
    std::function<void(ENTITY*)> check;
  } cases[] = {
      {"a mesh of V1.0 has no texture coordinates and no texture name",
       "trianglemesh-tm $-1 -1 @4 V1.0 3 0 0 0 1 0 0 0 1 0 1 0 0 1 1 $1 #\n"
       "triangle-tm $-1 -1 @4 V1.0 0 1 2 0 0 0 -1 -1 -1 #\n",
       [](ENTITY* e) {
         auto* m = static_cast<TRIANGLEMESH*>(e);
         EXPECT_EQ(m->get_num_of_textures(), 0);
         EXPECT_EQ(m->get_texture_filename(), "");
         // The triangle's texture indices are -1 here. Unlike a vertex index of -1, that does not
         // make the mesh invalid.
         EXPECT_FALSE(m->is_invalid());
       }},
      {"a material of V7.3 reads like V1.0",
       "point $1 -1 $-1 0 0 0 #\n"
       "korvel_material-tm-attrib $-1 -1 $-1 $-1 $0 @4 V7.3 1 0.5 0.25 0.2 0.8 0.3 1 #\n",
       [](ENTITY* e) {
         // The point in record 0 refers to the material as $1, and the material names its owner as
         // $0, so the attribute is looked up on the restored point.
         auto* m = static_cast<ATTRIB_KORVEL_MATERIAL*>(
             find_leaf_attrib(e, ATTRIB_KORVEL_MATERIAL::get_material_type()));
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->material().b, 0.25f);
         EXPECT_EQ(m->material().sp, 0.3f);
       }},
      {"a triangle with unreadable values has vertex indices -1",
       "triangle-tm $-1 -1 @4 V1.0 0 1 two 0 0 0 -1 -1 -1 #\n",
       [](ENTITY* e) {
         long i, j, k;
         static_cast<TRIANGLE*>(e)->get_vertex_indices(i, j, k);
         // The first index could be read as 0, but the word in third place discards all three.
         EXPECT_EQ(i, -1);
         EXPECT_EQ(k, -1);
       }},
      {"a triangle without a version number reads nothing",
       "triangle-tm $-1 -1 @4 none 0 1 2 0 0 0 0 0 0 #\n",
       [](ENTITY* e) {
         long i, j, k;
         static_cast<TRIANGLE*>(e)->get_normal_indices(i, j, k);
         // The record does hold 0 for this index. The value -1 shows that nothing was taken from
         // it without a version number.
         EXPECT_EQ(i, -1);
       }},
      {"indices past the lists: the mesh is invalid, normals and textures unset",
       "trianglemesh-tm $-1 -1 @4 V1.2 3 0 0 0 1 0 0 0 1 0 1 0 0 1 1 0 0 0 1 $1 @0  #\n"
       "triangle-tm $-1 -1 @4 V1.0 0 1 7 5 0 -3 0 9 0 #\n",
       [](ENTITY* e) {
         auto* m = static_cast<TRIANGLEMESH*>(e);
         // Vertex index 7 is past the three vertices. It makes the whole mesh invalid, and asking
         // for the corners throws.
         EXPECT_TRUE(m->is_invalid());
         SPAposition a, b, c;
         EXPECT_THROW(m->get_triangle_vertices(0, a, b, c), modeller_error);
         long i, j, k;
         m->get_triangle(0)->get_normal_indices(i, j, k);
         // Normal indices are judged one by one: with a single normal, 5 and -3 become -1 while 0
         // stays. Texture index 9 is treated the same way below, between two valid zeros.
         EXPECT_EQ(i, -1);
         EXPECT_EQ(j, 0);
         EXPECT_EQ(k, -1);
         m->get_triangle(0)->get_texture_indices(i, j, k);
         EXPECT_EQ(i, 0);
         EXPECT_EQ(j, -1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new list for each case, so that list[0] is the first record of this case and the deletion
    // below covers only its entities.
    ENTITY_LIST list;
    ENTITY* e = RestoreOne(c.records, list);
    ASSERT_NE(e, nullptr);
    c.check(e);
    api_del_entity_list(list);
  }
  // Refused: a count the record cannot hold, a point among the triangles,
  // one triangle in two meshes.
  const struct {
    // Each entry breaks one rule and expects its own error number, so a restore that fails for
    // some other reason does not pass.
    const char* records;
    err_mess_type error;
  } refused[] = {
      {"trianglemesh-tm $-1 -1 @4 V1.2 999999999 0 0 0 #\n", SAT_BAD_COUNT},
      {"trianglemesh-tm $-1 -1 @4 V1.2 0 0 0 1 $1 @0  #\npoint $-1 -1 $-1 0 0 0 #\n",
       SAT_WRONG_KIND},
      {"trianglemesh-tm $-1 -1 @4 V1.2 0 0 0 2 $1 $1 @0  #\n"
       "triangle-tm $-1 -1 @4 V1.0 0 1 2 0 0 0 0 0 0 #\n",
       SAT_SHARED_PART},
  };
  for (const auto& r : refused) {
    ENTITY_LIST list;
    // The list is not deleted afterwards. Whatever a refused restore had already built must be
    // gone by itself, or the live count below will differ.
    EXPECT_EQ(
        api_restore_entity_list_text(std::string(kHeader) + r.records + "End-of-ACIS-data\n", list)
            .error_number(),
        r.error)
        << r.records;
  }
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(OwnClasses, RoundTripKeepsMeshAndMaterial) {
  const std::size_t before = mmgr_live_entities();
  TRIANGLEMESH* m = Quad();
  // Seven different values, so that two fields swapped in writing or reading would show.
  new ATTRIB_KORVEL_MATERIAL(m, tKorvelMaterial{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
  api_add_generic_named_attribute(m, "Name", "MESH1");
  // Covers an old and a newer major version of the format. The mesh m is only read in the loop and
  // serves both rounds.
  for (int major : {7, 16}) {
    api_save_version(major, 0);
    const std::string text = Save(m);
    // The version setting outlasts the save, so it is put back at once, before the restored mesh
    // is saved further down.
    api_save_version(-1, -1);
    EXPECT_NE(text.find("trianglemesh-tm "), std::string::npos);
    EXPECT_NE(text.find("triangle-tm "), std::string::npos);
    EXPECT_NE(text.find("korvel_material-tm-attrib "), std::string::npos);
    ENTITY_LIST list;
    ASSERT_TRUE(api_restore_entity_list_text(text, list).ok());
    auto* r = dynamic_cast<TRIANGLEMESH*>(list[0]);
    ASSERT_NE(r, nullptr);
    // Quad set a whole path, but only the file name survives the round trip.
    EXPECT_EQ(r->get_texture_filename(), "wood.png");
    ASSERT_EQ(r->get_num_of_textures(), 4);
    EXPECT_EQ(r->get_texture(2).v, 1.0);
    long i, j, k;
    r->get_triangle(1)->get_texture_indices(i, j, k);
    // Triangle 1 uses the texture indices 0, 2 and 3, so the last one is 3.
    EXPECT_EQ(k, 3);
    auto* mat = static_cast<ATTRIB_KORVEL_MATERIAL*>(
        find_leaf_attrib(r, ATTRIB_KORVEL_MATERIAL::get_material_type()));
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->material().al, 0.7f);
    // Both texts are compared from the second line break on. The two lines before it hold the
    // version and the date, which may differ between the saves; the tolerances and all the records
    // must be the same.
    EXPECT_EQ(Save(r).substr(Save(r).find('\n', Save(r).find('\n') + 1)),
              text.substr(text.find('\n', text.find('\n') + 1)));
    // Deletes this round's restored mesh, its triangles and its attributes; m itself is lost after
    // the loop.
    api_del_entity_list(list);
  }
  m->lose();
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(OwnClasses, EzdxfReadsTheRecords) {
  // Tries the import itself and not just the interpreter, so the test is skipped where either of
  // them is absent.
  if (korvel_test::RunTool({"/usr/bin/python3", "-c", "import ezdxf.acis.sat"}) != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  char dir[] = "/tmp/korvel-geom-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/check.py";
  const std::string path = std::string(dir) + "/mesh.sat";
  // Script and mesh file are written through temporary streams, which are closed at the end of
  // their statements, so both are complete when the tool starts.
  std::ofstream(script) << modeller_test::kEzdxfCheckScript;
  FileInfo info;
  // Must be the same text as the product argument passed to the script below. The flags in the
  // next call say which fields of info are taken over.
  info.product_id = "Korvel V3.9.17";
  api_set_file_info(FileIdent | FileUnits, info);
  TRIANGLEMESH* m = Quad();
  new ATTRIB_KORVEL_MATERIAL(m, tKorvelMaterial{1, 1, 1, 1, 1, 1, 1});
  std::ofstream(path) << Save(m);
  // Besides the path, the script gets the version 1600, the product text and the three record
  // names of the mesh, its triangles and its material. The exit code 0 is the whole verdict.
  EXPECT_EQ(korvel_test::RunTool({"/usr/bin/python3", script, path, "1600", "Korvel V3.9.17",
                                  "trianglemesh-tm", "triangle-tm", "korvel_material-tm-attrib"}),
            0);
  m->lose();
  korvel_test::RunTool({"/bin/rm", "-rf", dir});
}

}  // namespace KORVEL_UNITY_ID
