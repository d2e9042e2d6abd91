// Loading SAT files into the store: round trips, renaming, the products'
// repairs, support layers, curves without their surface, old attributes,
// refused files that leave the store as it was, and the entity check.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "geom/check_entities.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/modeller_services.h"
#include "geom/tests/surface_fixture.h"
#include "geom/triangle.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/savres.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SatLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    gm->ClearLayerNames();
    setAcisFileInfo();
    char tmpl[] = "/tmp/korvel-satload-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    delete map;
    gm->ClearLayerNames();
    GEOMETRY_MANAGER::Shutdown();
    korvel_test::RunTool({"/bin/rm", "-rf", dir});
  }
  // A file of loose entities, written under the given product.
  std::string Write(const std::string& file, const std::string& product,
                    const std::vector<ENTITY*>& entities) {
    FileInfo info;
    info.product_id = product;
    api_set_file_info(FileIdent | FileUnits, info);
    ENTITY_LIST list;
    for (ENTITY* e : entities) list.add(e);
    std::string text;
    EXPECT_TRUE(api_save_entity_list_text(text, list).ok());
    api_del_entity_list(list);
    setAcisFileInfo();
    const std::string path = dir + "/" + file;
    std::ofstream(path) << text;
    return path;
  }
  static APOINT* NamedPoint(const char* name, double x = 0) {
    auto* p = new APOINT(x, 0, 0);
    if (name != nullptr) api_add_generic_named_attribute(p, "Name", name);
    return p;
  }
  long Load(const std::string& path) {
    delete map;
    map = nullptr;
    objects.clear();
    groups.clear();
    return gm->LoadSAT(path.c_str(), objects, groups, map, bad);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const ID_ptr& p : objects) out.push_back(p->Name());
    return out;
  }
  GEOMETRY_MANAGER* gm = nullptr;
  std::string dir;
  ID_ptr_list objects, groups;
  ID_rename_map* map = nullptr;
  std::list<tBadEntityDescription> bad;
};

TEST_F(SatLoad, TheStoreComesBackWithEverySetting) {
  ID* p = gm->CreateObject(KORVEL_POINT, "P1", 2);
  ID* q = gm->CreateObject(KORVEL_POINT, "P2", 3);
  ID* g = gm->CreateObject(KORVEL_GROUP, "G", 0);
  gm->AddToGroup(g, q);
  gm->SetLayerName(2, "TWO");
  gm->SetShowFlag(p, false);
  gm->SetLabelText(p->Identifier(), "label");
  gm->SetIndividualName(q->Identifier(), "ind");
  gm->SetKorvelMaterial(p->Identifier(), tKorvelMaterial{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
  ID* surface = gm->CreateObject(new SPLINE(bs3_surface_of(korvel_test::WavySurface(0.5))),
                                 KORVEL_BSPLINE_SURFACE, true);
  ID *face, *bound[4], *free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, surface, face, bound, free));
  const std::string path = dir + "/all.sat";
  const std::string surface_name = surface->Name();
  ASSERT_EQ(gm->SaveSAT(path.c_str(), -1, -1), 0);
  const long before = static_cast<long>(gm->ListAll().size());

  GEOMETRY_MANAGER::Shutdown();
  gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ASSERT_EQ(Load(path), 0);
  EXPECT_TRUE(bad.empty());
  EXPECT_EQ(static_cast<long>(objects.size() + groups.size()), before);
  EXPECT_EQ(static_cast<long>(gm->ListAll().size()), before);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(map->empty());
  ID* p1 = gm->Id(std::string("P1"));
  ID* p2 = gm->Id(std::string("P2"));
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(gm->GetLayer(p1), 2);
  EXPECT_EQ(gm->GetLayer(p2), 3);
  EXPECT_EQ(gm->GetLayerName(2), "TWO");
  EXPECT_FALSE(gm->GetShowFlag(p1));
  EXPECT_EQ(gm->GetLabelText(p1->Identifier()), "label");
  std::string individual;
  EXPECT_TRUE(gm->GetIndividualName(p2->Identifier(), individual));
  EXPECT_EQ(individual, "ind");
  tKorvelMaterial m{};
  ASSERT_EQ(gm->GetKorvelMaterial(p1->Identifier(), m), 0);
  EXPECT_FLOAT_EQ(m.al, 0.7f);
  EXPECT_EQ(gm->GetGroupID(p2), gm->Id(std::string("G")));
  // The face keeps its surface and boundary; the free curves their surface.
  ID* f = gm->Id(std::string("F"));
  ASSERT_NE(f, nullptr);
  ID* s = gm->Id(surface_name);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gm->GetUnderlyingSurfaceOfConsOrFace(f), s);
  EXPECT_EQ(gm->GetAllConsOfSurface(s->Identifier()).size(), 2u);
}

TEST_F(SatLoad, NamesAreKeptUpperCasedOrGenerated) {
  const std::string path =
      Write("names.sat", "Korvel V3.9.17", {NamedPoint("a"), NamedPoint("PNT3"), NamedPoint("")});
  gm->CreateObject(KORVEL_POINT, "PNT3", 0);
  ASSERT_EQ(Load(path), 0);
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 3u) << Slurp(path) << names[0] << names[1];
  EXPECT_EQ(names[0], "A");
  EXPECT_NE(names[1], "PNT3");
  EXPECT_NE(names[2], "");
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at(names[1]), "PNT3");
  EXPECT_EQ(map->at(names[2]), "");
  for (const ID_ptr& o : objects) {
    std::string on_entity;
    ASSERT_TRUE(EntityName(o->Entity(), on_entity));
    EXPECT_EQ(on_entity, o->Name());
  }
}

TEST_F(SatLoad, RefusedFilesLeaveTheStoreAsItWas) {
  gm->CreateObject(KORVEL_POINT, "KEEP", 1);
  gm->SetLayerName(1, "MINE");
  const long before = static_cast<long>(gm->ListAll().size());
  EXPECT_EQ(Load(dir + "/missing.sat"), 1);
  const std::string broken = dir + "/broken.sat";
  std::ofstream(broken) << "1600 0 1 0\nnot a sat file";
  EXPECT_EQ(Load(broken), 3);
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(static_cast<long>(gm->ListAll().size()), before);
  EXPECT_EQ(gm->GetLayerName(1), "MINE");

  // A file whose named layers are restored before the refusal.
  if (korvel_test::RunTool({"/usr/bin/python3", "-c", "import ezdxf.acis.api"}) != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string body = dir + "/body.sat";
  const std::string script =
      "import sys\n"
      "from ezdxf.acis import api\n"
      "from ezdxf.render import forms\n"
      "b = api.body_from_mesh(forms.cube())\n"
      "open(sys.argv[1], 'w').write('\\n'.join(api.export_sat([b], version=700)))\n";
  ASSERT_EQ(korvel_test::RunTool({"/usr/bin/python3", "-c", script, body}), 0);
  EXPECT_EQ(Load(body), 10);
  EXPECT_TRUE(objects.empty());
  EXPECT_EQ(static_cast<long>(gm->ListAll().size()), before);
  EXPECT_EQ(gm->GetLayerName(1), "MINE");
  // The store's own identification is written afterwards.
  FileInfo info;
  api_get_file_info(info);
  EXPECT_EQ(info.product_id, "Korvel V3.9.17");
}

// A header whose top-level count runs past the entities that stand on their
// own takes in their attributes (or runs past the records): the file is
// refused as damaged, and the store keeps what it held.
TEST_F(SatLoad, ATopLevelCountBeyondTheTopLevelEntitiesIsRefused) {
  gm->CreateObject(KORVEL_POINT, "P1", 1);
  ID* q = gm->CreateObject(KORVEL_POINT, "P2", 2);
  ID* g = gm->CreateObject(KORVEL_GROUP, "G", 0);
  gm->AddToGroup(g, q);
  const std::string saved = dir + "/saved.sat";
  ASSERT_EQ(gm->SaveSAT(saved.c_str(), -1, -1), 0);
  const std::string text = Slurp(saved);
  std::istringstream head(text.substr(0, text.find('\n')));
  long version = 0, zero = 0, top = 0;
  ASSERT_TRUE(head >> version >> zero >> top);
  ASSERT_GT(top, 0);
  const std::string rest = text.substr(text.find('\n'));
  long records = 0;
  for (std::size_t at = rest.find(" #\n"); at != std::string::npos; at = rest.find(" #\n", at + 1))
    ++records;
  ASSERT_GT(records, top + 1);

  GEOMETRY_MANAGER::Shutdown();
  gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  gm->CreateObject(KORVEL_POINT, "KEEP", 1);
  const long before = static_cast<long>(gm->ListAll().size());
  for (long count : {top + 1, records, records + 1, 2147483647L}) {
    SCOPED_TRACE(count);
    const std::string path = dir + "/count" + std::to_string(count) + ".sat";
    std::ofstream(path) << version << " 0 " << count << " 0" << rest;
    EXPECT_EQ(Load(path), 3);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(static_cast<long>(gm->ListAll().size()), before);
    EXPECT_NE(gm->Id(std::string("KEEP")), nullptr);
  }
  // The true count still reads.
  ASSERT_EQ(Load(saved), 0);
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_EQ(groups.size(), 1u);

  // An edge, then its two vertices, its curve and the vertices' points: a
  // count that takes in the vertices reads (they become no objects), one
  // that takes in the curve or a point is refused.
  const std::string edge =
      " 0\n@14 Korvel V3.9.17 @11 ACIS 7.0 NT @24 Sat Dec 19 13:45:30 2026\n"
      "1 9.9999999999999995e-07 1e-10\n"
      "edge $-1 -1 $-1 $1 0 $2 1 $-1 $3 forward @7 unknown #\n"
      "vertex $-1 -1 $-1 $0 $4 #\nvertex $-1 -1 $-1 $0 $5 #\n"
      "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
      "point $-1 -1 $-1 0 0 0 #\npoint $-1 -1 $-1 1 0 0 #\nEnd-of-ACIS-data\n";
  for (const auto& [count, rc] : {std::pair{1, 0L}, {3, 0L}, {4, 3L}, {5, 3L}}) {
    SCOPED_TRACE(count);
    const std::string path = dir + "/edge" + std::to_string(count) + ".sat";
    std::ofstream(path) << "700 0 " << count << edge;
    const long known = static_cast<long>(gm->ListAll().size());
    ASSERT_EQ(Load(path), rc);
    EXPECT_EQ(static_cast<long>(gm->ListAll().size()), known + (rc == 0 ? 1 : 0));
    for (const ID_ptr& p : objects) gm->DeleteObject(p.get());
  }
}

// A face's boundary as names (upper case, as a load gives them) and
// parameter ranges, ring by ring, so that
// faces of different stores (or before and after a load) compare.
static std::vector<std::vector<std::string>> Boundary(GEOMETRY_MANAGER* gm,
                                                      const kvs_geometry_object& g) {
  std::vector<std::vector<std::string>> out;
  for (int i = 0; i < g.data.face.numOfBoundaries; ++i) {
    const tFaceBoundary& b = g.data.face.boundaries[i];
    out.emplace_back();
    for (int k = 0; k < b.numOfCurveOnSurface; ++k) {
      const tCurveOnSurfacePart& p = b.curveOnSurfaceParts[k];
      std::ostringstream s;
      std::string name = gm->Id(static_cast<unsigned long>(p.curveOnSurfaceId.objGlobalID))->Name();
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      s << name << ' ' << p.curveOnSurfaceLower << ' ' << p.curveOnSurfaceUpper;
      out.back().push_back(s.str());
    }
  }
  return out;
}

// Each coedge of the face's rings ends where its successor starts, on one
// shared vertex.
static void ExpectClosedRings(const FACE* f) {
  for (const LOOP* l = f->loop(); l != nullptr; l = l->next()) {
    const COEDGE* c = l->start();
    ASSERT_NE(c, nullptr);
    do {
      ASSERT_NE(c->edge(), nullptr);
      EXPECT_EQ(c->end(), c->next()->start());
      c = c->next();
    } while (c != l->start());
  }
}

// The arc correction and rebuild flags by product.
TEST_F(SatLoad, ProductsDecideTheRepairs) {
  struct Case {
    const char* product;
    bool arcs, surfaces, faces;
  } cases[] = {
      {"Korvel V3.9.17", false, false, false}, {"Korvel V3.8.1", false, false, true},
      {"Korvel V3.6", false, true, true},      {"Korvel V3.4", true, true, true},
      {"Unknown", true, true, true},           {"Quorvinx V1.2.3", false, true, true},
      {"Other CAD 12", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    gm->DeleteAll();
    const SPAposition centre(1, 2, 3);
    const SPAunit_vector normal(0, 0, 1);
    const SPAvector major(2, 0, 0);
    EDGE* arc = make_edge(bounded_arc(centre, normal, major, 0.5, 2.0, 0.5));
    api_add_generic_named_attribute(arc, "Name", "ARC");
    ID* surface = gm->CreateObject(new SPLINE(bs3_surface_of(korvel_test::WavySurface(0.2))),
                                   KORVEL_BSPLINE_SURFACE, true);
    ID *face, *bound[4], *free[2];
    ASSERT_TRUE(korvel_test::FaceWithCurves(gm, surface, face, bound, free));
    kvs_geometry_object saved{};
    ASSERT_EQ(KGS_GetData(GT_FACE, face->Identifier(), &saved), 0);
    const auto boundary = Boundary(gm, saved);
    DestroyGeoObjCont(&saved);
    // A rewritten face comes back double-sided: that shows the rebuild ran.
    dynamic_cast<FACE*>(face->Entity())->set_sides(false);
    FileInfo info;
    info.product_id = c.product;
    api_set_file_info(FileIdent | FileUnits, info);
    const std::string path = dir + "/p.sat";
    ASSERT_EQ(gm->SaveSAT(path.c_str(), -1, -1), 0);
    const std::string arc_path = Write("arc.sat", c.product, {arc});
    gm->DeleteAll();
    ASSERT_EQ(Load(path), 0);
    // The rebuilt (or kept) face still lies on its surface with its boundary.
    ID* f = gm->GetFirstIDofType(KORVEL_FACE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gm->GetUnderlyingSurfaceOfConsOrFace(f),
              gm->GetFirstIDofType(KORVEL_BSPLINE_SURFACE));
    kvs_geometry_object loaded{};
    ASSERT_EQ(KGS_GetData(GT_FACE, f->Identifier(), &loaded), 0);
    EXPECT_EQ(Boundary(gm, loaded), boundary);
    DestroyGeoObjCont(&loaded);
    ExpectClosedRings(dynamic_cast<FACE*>(f->Entity()));
    EXPECT_EQ(dynamic_cast<FACE*>(f->Entity())->double_sided(), c.faces);
    bool arcs = false, surfaces = false, faces = false;
    GEOMETRY_MANAGER::RepairsOfProduct(c.product, arcs, surfaces, faces);
    EXPECT_EQ(arcs, c.arcs);
    EXPECT_EQ(surfaces, c.surfaces);
    EXPECT_EQ(faces, c.faces);
    ASSERT_EQ(Load(arc_path), 0);
    ID* a = gm->Id(std::string("ARC"));
    ASSERT_NE(a, nullptr);
    const bounded_arc got(dynamic_cast<EDGE*>(a->Entity()));
    // The rule: the start angle is the old start point's angle about the
    // normal; the span is kept; the normal turns over.
    const bounded_arc old(centre, normal, major, 0.5, 2.0, 0.5);
    const SPAvector v = old.start_point() - centre;
    double start = std::atan2((major * v) % normal, major % v);
    if (start < 0) start += 2 * M_PI;
    if (c.arcs) {
      EXPECT_NEAR(got.start_angle(), start, 1e-12);
      EXPECT_NEAR(got.subtended_angle(), 1.5, 1e-12);
      EXPECT_NEAR(got.normal().z(), -1, 1e-12);
    } else {
      EXPECT_NEAR(got.start_angle(), 0.5, 1e-12);
      EXPECT_NEAR(got.normal().z(), 1, 1e-12);
    }
  }
}

// The arc repair of old products passes over the entries the check took off
// the list (it read the list's deleted marks as entities before).
TEST_F(SatLoad, TheArcRepairPassesOverEntitiesTheCheckRemoved) {
  auto* loose = new EDGE();  // no curve: the check removes it
  EDGE* arc = make_edge(bounded_arc(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1),
                                    SPAvector(2, 0, 0), 0.5, 2.0, 0.5));
  api_add_generic_named_attribute(arc, "Name", "ARC");
  ASSERT_EQ(Load(Write("arcs.sat", "Korvel V3.4", {loose, arc})), 0);
  ASSERT_EQ(bad.size(), 1u);
  ID* a = gm->Id(std::string("ARC"));
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(bounded_arc(dynamic_cast<EDGE*>(a->Entity())).normal().z(), -1, 1e-12);
}

TEST_F(SatLoad, SupportLayersAndCurvesWithoutTheirSurface) {
  ID* surface = gm->CreateObject(new SPLINE(bs3_surface_of(korvel_test::WavySurface(0.2))),
                                 KORVEL_BSPLINE_SURFACE, true);
  ID *face, *bound[4], *free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, surface, face, bound, free));
  const std::string all = dir + "/all.sat", curve = dir + "/curve.sat";
  ASSERT_EQ(gm->SaveSAT(all.c_str(), -1, -1), 0);
  ASSERT_EQ(gm->SaveObjectsToSAT(curve.c_str(), ID_ptr_list{ID_ptr(free[0])}, -1, -1), 0);
  gm->DeleteAll();
  {
    korvel_test::ScopedEnv ss("KORVEL_SS_LAYER", "50");
    korvel_test::ScopedEnv cons("KORVEL_CONS_LAYER", "7");
    ASSERT_EQ(Load(all), 0);
  }
  EXPECT_EQ(gm->GetLayer(gm->GetFirstIDofType(KORVEL_BSPLINE_SURFACE)), 50);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gm->GetLayer(gm->Id("B" + std::to_string(i))), 7);
  EXPECT_EQ(gm->GetLayer(gm->Id(std::string("FREE0"))), 0);
  // A free curve alone: rejected, deleted, and out of the map.
  const long before = static_cast<long>(gm->ListAll().size());
  ASSERT_EQ(Load(curve), 0);
  EXPECT_TRUE(objects.empty());
  EXPECT_TRUE(map->empty());
  EXPECT_EQ(static_cast<long>(gm->ListAll().size()), before);
}

TEST_F(SatLoad, OldNamedAttributesAndTextures) {
  const std::string src = dir + "/m.sat";
  {
    std::ofstream out(src);
    out << "1600 0 1 0 \n@14 Korvel V3.9.17 @12 ACIS 16.0 NT @24 Fri Dec 18 10:00:00 2026 \n"
           "1 9.9999999999999995e-07 1e-10 \n"
           "point $1 -1 $-1 1 2 3 #\n"
           "named_string-named_attrib-attrib $-1 -1 $2 $-1 $0 @4 Name @3 old #\n"
           "named_int-named_attrib-attrib $-1 -1 $-1 $1 $0 @5 Layer 4 #\n"
           "End-of-ACIS-data ";
  }
  ASSERT_EQ(Load(src), 0) << Slurp(src);
  ASSERT_EQ(Names(), (std::vector<std::string>{"OLD"}));
  EXPECT_EQ(gm->GetLayer(objects.front()), 4);

  // A texture stored by its bare name is found beside the file.
  auto* m = new TRIANGLEMESH();
  m->set_num_of_vertices(3);
  for (int i = 0; i < 3; ++i) m->set_vertex(i, SPAposition(i, i * i, 0));
  m->set_num_of_triangles(1);
  auto* t = new TRIANGLE();
  t->set_vertex_indices(0, 1, 2);
  m->set_triangle(0, t);
  m->set_texture_filename("wood.png");
  ASSERT_EQ(Load(Write("mesh.sat", "Korvel V3.9.17", {m})), 0);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(dynamic_cast<TRIANGLEMESH*>(objects.front()->Entity())->get_texture_filename(),
            dir + "/wood.png");
}

// Rewriting a face from its own data keeps its surface and boundary; the
// old edges' vertices that the ring neighbours still held are not freed
// twice (the sanitizer build sees any use of a freed one).
// Restored entities that become no object are freed on a successful load;
// what an object still holds stays.
TEST_F(SatLoad, EntitiesThatBecomeNoObjectAreFreed) {
  auto* v0 = new VERTEX(new APOINT(0, 0, 0));
  auto* v1 = new VERTEX(new APOINT(1, 0, 0));
  auto* v2 = new VERTEX(new APOINT(1, 1, 0));
  auto* line = new EDGE(v0, v1, new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0)), false,
                        0.0, 1.0);
  v0->set_edge(line);
  // An edge without a curve is no object; it shares v1 with the line, and
  // v1's back link names it.
  auto* bare = new EDGE(v1, v2, nullptr, false, 0.0, 1.0);
  v1->set_edge(bare);
  v2->set_edge(bare);
  // A kind the store keeps no objects of.
  auto* lone = new VERTEX(new APOINT(5, 5, 5));
  const std::string path = Write("unused.sat", "Korvel V3.9.17", {line, bare, lone});
  const std::size_t before = mmgr_live_entities();
  ASSERT_EQ(Load(path), 0);
  ASSERT_EQ(objects.size(), 1u);
  const ID* segment = objects.front().get();
  ASSERT_EQ(segment->Type(), KORVEL_LINE_SEGMENT);
  auto* kept = dynamic_cast<EDGE*>(segment->Entity());
  ASSERT_NE(kept->start(), nullptr);
  ASSERT_NE(kept->end(), nullptr);
  EXPECT_EQ(kept->end()->edge(), kept);
  EXPECT_EQ(kept->end()->geometry()->coords().x(), 1.0);
  kvs_geometry_object record{};
  ASSERT_EQ(KGS_GetData(GT_LINE_SEGMENT, segment->Identifier(), &record), 0);
  DestroyGeoObjCont(&record);
  gm->DeleteListedObjects(objects);
  objects.clear();
  EXPECT_EQ(mmgr_live_entities(), before);
}

// A face on a rolled-up square in parameter space: bottom, side, top and the
// other side.  As a seam, the two sides are one edge used by two partner
// coedges, as cylinders come in SAT files.
FACE* SquareFace(bool seam) {
  const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  VERTEX* v[4];
  for (int i = 0; i < 4; ++i) v[i] = new VERTEX(new APOINT(xyz[i][0], xyz[i][1], xyz[i][2]));
  if (seam) {
    v[1] = v[0];
    v[2] = v[3];
  }
  auto edge = [&](int a, int b) {
    const SPAposition p(xyz[a][0], xyz[a][1], xyz[a][2]), q(xyz[b][0], xyz[b][1], xyz[b][2]);
    return new EDGE(v[a], v[b], new STRAIGHT(p, normalise(q - p)), false, 0.0, 1.0);
  };
  EDGE* edges[4] = {edge(0, 1), edge(1, 2), edge(2, 3), seam ? nullptr : edge(3, 0)};
  if (seam) edges[3] = edges[1];  // the second side runs back along the first
  const bs3_surface surface = bs3_surface_of(korvel_test::WavySurface(0.2));
  COEDGE* ring[4];
  for (int i = 0; i < 4; ++i) {
    const bool reversed = seam && i == 3;
    ring[i] = new COEDGE(edges[i], reversed, i > 0 ? ring[i - 1] : nullptr, nullptr);
    const int a = i, b = (i + 1) % 4;
    ring[i]->set_geometry(
        new PCURVE(bs2_curve_of(korvel_test::Line2d(uv[a][0], uv[a][1], uv[b][0], uv[b][1])),
                   bs3_surface_copy(surface)));
  }
  ring[3]->set_next(ring[0]);
  ring[0]->set_previous(ring[3]);
  if (seam) {
    ring[1]->set_partner(ring[3]);
    ring[3]->set_partner(ring[1]);
  }
  return new FACE(new LOOP(ring[0], nullptr), nullptr, new SPLINE(surface));
}

// Deleting a loaded face and its curves frees every edge once: a seam's
// shared edge (freed twice before) and an ordinary face's own edges alike.
TEST_F(SatLoad, FacesWithAndWithoutASeamDeleteTheirEdgesOnce) {
  for (const bool seam : {true, false}) {
    SCOPED_TRACE(seam ? "seam" : "plain");
    // As the store writes them: the face and each of its curves.
    FACE* face = SquareFace(seam);
    std::vector<ENTITY*> entities{face->geometry(), face};
    COEDGE* c = face->loop()->start();
    for (int i = 0; i < 4; ++i, c = c->next()) entities.push_back(c);
    const std::string path = Write("face.sat", "Korvel V3.9.17", entities);
    const std::size_t before = mmgr_live_entities();
    ASSERT_EQ(Load(path), 0);
    std::size_t cons = 0;
    std::unordered_set<const EDGE*> edges;
    for (const ID_ptr& p : objects)
      if (p->Type() == KORVEL_CONS) {
        ++cons;
        edges.insert(dynamic_cast<const COEDGE*>(p->Entity())->edge());
      }
    ASSERT_EQ(cons, 4u);
    EXPECT_EQ(edges.size(), seam ? 3u : 4u);
    // The face first, then its curves one by one (the seam's shared edge
    // goes with the second), then the surface.
    std::vector<unsigned long> order;
    for (const int kind : {KORVEL_FACE, KORVEL_CONS, KORVEL_BSPLINE_SURFACE})
      for (const ID_ptr& p : objects)
        if (p->Type() == kind) order.push_back(p->Identifier());
    ASSERT_EQ(order.size(), objects.size());
    objects.clear();
    for (const unsigned long id : order) gm->DeleteObject(id);
    EXPECT_EQ(gm->Id(order.front()), nullptr);
    EXPECT_EQ(mmgr_live_entities(), before);
  }
}

TEST_F(SatLoad, AFaceRewrittenFromItsOwnData) {
  ID* surface = gm->CreateObject(new SPLINE(bs3_surface_of(korvel_test::WavySurface(0.2))),
                                 KORVEL_BSPLINE_SURFACE, true);
  ID *face, *bound[4], *free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, surface, face, bound, free));
  kvs_geometry_object data{};
  ASSERT_EQ(KGS_GetData(GT_FACE, face->Identifier(), &data), 0);
  const auto before = Boundary(gm, data);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(before[0].size(), 4u);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(KGS_SetData(face->Identifier(), &data), 0);
    kvs_geometry_object again{};
    ASSERT_EQ(KGS_GetData(GT_FACE, face->Identifier(), &again), 0);
    EXPECT_EQ(again.data.face.actualSurface.objGlobalID, static_cast<int>(surface->Identifier()));
    EXPECT_EQ(Boundary(gm, again), before);
    DestroyGeoObjCont(&again);
    auto* f = dynamic_cast<FACE*>(face->Entity());
    EXPECT_EQ(f->geometry(), surface->Entity());
    EXPECT_EQ(api_check_face_loops(f).error_number(), 0);
    ExpectClosedRings(f);
  }
  DestroyGeoObjCont(&data);
  // The free curves keep whole edges.
  for (ID* c : free) {
    const auto* co = dynamic_cast<const COEDGE*>(c->Entity());
    ASSERT_NE(co->edge(), nullptr);
    EXPECT_NE(co->edge()->start(), nullptr);
    EXPECT_NE(co->edge()->end(), nullptr);
  }
  gm->DeleteAll();
}

// A face on a sphere, in a group, comes back on the sphere's exact B-spline
// form with its boundary on it; the sphere stays an object of its own.
TEST_F(SatLoad, AFaceOnASphereComesBackInItsGroup) {
  const SPAposition centre(1, 2, 3);
  const double radius = 4.0, cap = M_PI / 6;  // the rim's angle from the cap's axis
  ID* ball = gm->CreateObject(new SPHERE(centre, radius), KORVEL_SPHERE, true);
  ASSERT_TRUE(gm->SetName(ball, "BALL"));
  // A cap around -x, clear of the sphere's seam and poles, bounded by one
  // circle.
  const SPAposition rim_centre(centre.x() - radius * std::cos(cap), centre.y(), centre.z());
  const double rim_radius = radius * std::sin(cap);
  auto* vertex =
      new VERTEX(new APOINT(rim_centre.x(), rim_centre.y() + rim_radius, rim_centre.z()));
  auto* edge =
      new EDGE(vertex, vertex,
               new ELLIPSE(rim_centre, SPAunit_vector(-1, 0, 0), SPAvector(0, rim_radius, 0), 1.0),
               false, 0.0, 2 * M_PI);
  vertex->set_edge(edge);
  ID* rim = gm->CreateObject(KORVEL_CONS, "RIM", 0);
  auto* coedge = dynamic_cast<COEDGE*>(rim->Entity());
  coedge->set_edge(edge);
  edge->set_coedge(coedge);
  coedge->set_next(coedge);
  coedge->set_previous(coedge);
  auto* loop = new LOOP(coedge, nullptr);
  coedge->set_owner(loop);
  ID* face = gm->CreateObject(KORVEL_FACE, "CAP", 0);
  auto* f = dynamic_cast<FACE*>(face->Entity());
  loop->set_face(f);
  f->set_loop(loop);
  f->set_geometry(dynamic_cast<SURFACE*>(ball->Entity()));
  ID* group = gm->CreateObject(KORVEL_GROUP, "G", 0);
  gm->AddToGroup(group, face);
  const std::string path = dir + "/sphere.sat";
  ASSERT_EQ(gm->SaveSAT(path.c_str(), -1, -1), 0);
  // The store deletes its spheres before its faces: the face lets go of the
  // sphere first, which stays with its object.
  ball->Entity()->add();
  f->set_geometry(nullptr);
  GEOMETRY_MANAGER::Shutdown();

  gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  const std::size_t live = mmgr_live_entities();
  ASSERT_EQ(Load(path), 0);
  EXPECT_TRUE(bad.empty()) << bad.front().message;
  ID* loaded = gm->Id(std::string("CAP"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(gm->GetGroupID(loaded), gm->Id(std::string("G")));
  ID* kept = gm->Id(std::string("BALL"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Type(), KORVEL_SPHERE);
  ID* surface = gm->GetUnderlyingSurfaceOfConsOrFace(loaded);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->Type(), KORVEL_BSPLINE_SURFACE);
  const Handle(Geom_BSplineSurface)& spline =
      dynamic_cast<SPLINE*>(surface->Entity())->def()->surface;
  auto on_sphere = [&](const gp_Pnt& p) {
    return std::fabs(p.Distance(gp_Pnt(centre.x(), centre.y(), centre.z())) - radius);
  };
  double u0, u1, v0, v1;
  spline->Bounds(u0, u1, v0, v1);
  for (int i = 0; i <= 10; ++i)
    for (int k = 0; k <= 10; ++k)
      EXPECT_LT(on_sphere(spline->Value(u0 + (u1 - u0) * i / 10, v0 + (v1 - v0) * k / 10)), 1e-9);
  // Its record is a clamped B-spline: the knots count the poles and the order.
  kvs_geometry_object record{};
  ASSERT_EQ(KGS_GetData(GT_BSPLINE_SURFACE, surface->Identifier(), &record), 0);
  const tBSplineSurface& b = record.data.bsplineSurface;
  EXPECT_EQ(b.numOfControlPtsU, spline->NbUPoles());
  EXPECT_EQ(b.numOfControlPtsV, spline->NbVPoles());
  EXPECT_EQ(b.numOfKnotsU - b.ordU, b.numOfControlPtsU);
  EXPECT_EQ(b.numOfKnotsV - b.ordV, b.numOfControlPtsV);
  DestroyGeoObjCont(&record);
  // The rim's curve on the surface runs on the rim.
  ID* loaded_rim = gm->Id(std::string("RIM"));
  ASSERT_NE(loaded_rim, nullptr);
  const auto* c = dynamic_cast<const COEDGE*>(loaded_rim->Entity());
  ASSERT_NE(c->geometry(), nullptr);
  ASSERT_NE(c->geometry()->def(), nullptr);
  const Handle(Geom2d_BSplineCurve)& uv = c->geometry()->def()->curve;
  for (int i = 0; i <= 16; ++i) {
    const gp_Pnt2d q =
        uv->Value(uv->FirstParameter() + (uv->LastParameter() - uv->FirstParameter()) * i / 16);
    const gp_Pnt p = spline->Value(q.X(), q.Y());
    EXPECT_LT(std::fabs(p.X() - rim_centre.x()), 1e-4);
    EXPECT_LT(
        std::fabs(p.Distance(gp_Pnt(rim_centre.x(), rim_centre.y(), rim_centre.z())) - rim_radius),
        1e-4);
  }
  gm->DeleteAll();
  objects.clear();
  groups.clear();
  EXPECT_EQ(mmgr_live_entities(), live);
}

// The same cap, its rim's edge on a curve of a kind no reader knows: the
// check refuses the face, while the rim and the spline made for the sphere
// become objects.  The refused face is freed and leaves the spline to its
// object, so that nothing of the load outlives the store's objects.
TEST_F(SatLoad, AFaceTheCheckRefusesLeavesTheSphereSplineToItsObject) {
  const std::string path = dir + "/refused_cap.sat";
  std::ofstream(path) << R"(1600 0 4 0
@14 Korvel V3.9.17 @12 ACIS 16.0 NT @24 Thu Dec 31 20:59:08 2026
1 9.9999999999999995e-07 1e-10
coedge $4 -1 $-1 $0 $0 $-1 $5 forward $6 $-1 #
face $7 -1 $-1 $-1 $6 $-1 $-1 $2 forward single #
sphere-surface $8 -1 $-1 1 2 3 4 1 0 0 0 0 1 forward_v I I I I #
spagroup $9 -1 1 $1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $10 $-1 $0 keep keep_kept ignore copy @4 Name @3 RIM #
edge $-1 -1 $-1 $11 0 $11 6.2831853071795862 $0 $12 forward @7 unknown #
loop $-1 -1 $-1 $-1 $0 $1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $13 $-1 $1 keep keep_kept ignore copy @4 Name @3 CAP #
integer_attrib-name_attrib-gen-attrib $-1 -1 $14 $-1 $2 keep keep_kept ignore copy @5 Layer 0 #
string_attrib-name_attrib-gen-attrib $-1 -1 $15 $-1 $3 keep keep_kept ignore copy @4 Name @1 G #
integer_attrib-name_attrib-gen-attrib $-1 -1 $16 $4 $0 keep keep_kept ignore copy @5 Layer 0 #
vertex $-1 -1 $-1 $5 $17 #
unknown-curve $-1 -1 $-1 -2.4641016151377548 2 3 -1 0 0 0 1.9999999999999998 0 1 I I #
integer_attrib-name_attrib-gen-attrib $-1 -1 $18 $7 $1 keep keep_kept ignore copy @5 Layer 0 #
korvel_material-tm-attrib $-1 -1 $19 $8 $2 @4 V1.0 1 1 1 0 1 0 1 #
integer_attrib-name_attrib-gen-attrib $-1 -1 $20 $9 $3 keep keep_kept ignore copy @5 Layer 0 #
korvel_material-tm-attrib $-1 -1 $-1 $10 $0 @4 V1.0 1 1 0 0 1 0 1 #
point $-1 -1 $-1 -2.4641016151377548 4 3 #
korvel_material-tm-attrib $-1 -1 $21 $13 $1 @4 V1.0 1 1 1 0 1 0 1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $-1 $14 $2 keep keep_kept ignore copy @4 Name @4 BALL #
korvel_material-tm-attrib $-1 -1 $-1 $15 $3 @4 V1.0 1 1 1 0 1 0 1 #
spacollection-attrib $-1 -1 $-1 $18 $1 $3 #
End-of-ACIS-data
)";
  const std::size_t live = mmgr_live_entities();
  ASSERT_EQ(Load(path), 0);
  EXPECT_EQ(bad.size(), 1u);
  EXPECT_EQ(gm->Id(std::string("CAP")), nullptr);
  ASSERT_NE(gm->Id(std::string("RIM")), nullptr);
  ASSERT_NE(gm->Id(std::string("BALL")), nullptr);
  int splines = 0;
  for (const ID_ptr& p : objects) splines += p->Type() == KORVEL_BSPLINE_SURFACE ? 1 : 0;
  EXPECT_EQ(splines, 1);
  gm->DeleteAll();
  objects.clear();
  groups.clear();
  EXPECT_EQ(mmgr_live_entities(), live);
}

// The same cap on a surface of a kind no reader knows: the check refuses the
// face and no object holds its surface, so the rim's curve, whose support
// that surface was, goes with the face instead of being left on a surface
// the face's end frees; the loop goes with it and the face no longer names it.
TEST_F(SatLoad, ACurveOfARefusedFaceOnASurfaceNoObjectHoldsGoesWithTheFace) {
  const std::string path = dir + "/refused_cap_unknown_surface.sat";
  std::ofstream(path) << R"(1600 0 4 0
@14 Korvel V3.9.17 @12 ACIS 16.0 NT @24 Thu Dec 31 20:59:08 2026
1 9.9999999999999995e-07 1e-10
coedge $4 -1 $-1 $0 $0 $-1 $5 forward $6 $-1 #
face $7 -1 $-1 $-1 $6 $-1 $-1 $2 forward single #
unknown-surface $8 -1 $-1 1 2 3 4 1 0 0 0 0 1 forward_v I I I I #
spagroup $9 -1 1 $1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $10 $-1 $0 keep keep_kept ignore copy @4 Name @3 RIM #
edge $-1 -1 $-1 $11 0 $11 6.2831853071795862 $0 $12 forward @7 unknown #
loop $-1 -1 $-1 $-1 $0 $1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $13 $-1 $1 keep keep_kept ignore copy @4 Name @3 CAP #
integer_attrib-name_attrib-gen-attrib $-1 -1 $14 $-1 $2 keep keep_kept ignore copy @5 Layer 0 #
string_attrib-name_attrib-gen-attrib $-1 -1 $15 $-1 $3 keep keep_kept ignore copy @4 Name @1 G #
integer_attrib-name_attrib-gen-attrib $-1 -1 $16 $4 $0 keep keep_kept ignore copy @5 Layer 0 #
vertex $-1 -1 $-1 $5 $17 #
unknown-curve $-1 -1 $-1 -2.4641016151377548 2 3 -1 0 0 0 1.9999999999999998 0 1 I I #
integer_attrib-name_attrib-gen-attrib $-1 -1 $18 $7 $1 keep keep_kept ignore copy @5 Layer 0 #
korvel_material-tm-attrib $-1 -1 $19 $8 $2 @4 V1.0 1 1 1 0 1 0 1 #
integer_attrib-name_attrib-gen-attrib $-1 -1 $20 $9 $3 keep keep_kept ignore copy @5 Layer 0 #
korvel_material-tm-attrib $-1 -1 $-1 $10 $0 @4 V1.0 1 1 0 0 1 0 1 #
point $-1 -1 $-1 -2.4641016151377548 4 3 #
korvel_material-tm-attrib $-1 -1 $21 $13 $1 @4 V1.0 1 1 1 0 1 0 1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $-1 $14 $2 keep keep_kept ignore copy @4 Name @4 BALL #
korvel_material-tm-attrib $-1 -1 $-1 $15 $3 @4 V1.0 1 1 1 0 1 0 1 #
spacollection-attrib $-1 -1 $-1 $18 $1 $3 #
End-of-ACIS-data
)";
  const std::size_t live = mmgr_live_entities();
  ASSERT_EQ(Load(path), 0);
  EXPECT_EQ(gm->Id(std::string("CAP")), nullptr);
  EXPECT_EQ(gm->Id(std::string("RIM")), nullptr);
  for (const ID_ptr& p : objects) EXPECT_NE(p->Type(), KORVEL_CONS) << p->Name();
  ASSERT_EQ(gm->SaveSAT((dir + "/saved.sat").c_str(), -1, -1), 0);
  gm->DeleteAll();
  objects.clear();
  groups.clear();
  EXPECT_EQ(mmgr_live_entities(), live);
}

// The refused cap again, written by an older product whose surfaces are
// rebuilt from their data: the spline made for the sphere is replaced, and
// the rim, whose edge's curve is of a kind no reader knows and which
// therefore has no curve in the surface's parameters, cannot be rebuilt on
// the new spline.  It goes to the new spline all the same, so that the old
// one goes with the refused face and the store saves and frees without
// reaching it.
TEST_F(SatLoad, ACurveTheRebuiltSurfaceCannotTakeStillGoesToIt) {
  const std::string path = dir + "/refused_cap_rebuilt.sat";
  std::ofstream(path) << R"(1600 0 4 0
@14 Korvel V1.9.17 @12 ACIS 16.0 NT @24 Thu Dec 31 20:59:08 2026
1 9.9999999999999995e-07 1e-10
coedge $4 -1 $-1 $0 $0 $-1 $5 forward $6 $-1 #
face $7 -1 $-1 $-1 $6 $-1 $-1 $2 forward single #
sphere-surface $8 -1 $-1 1 2 3 4 1 0 0 0 0 1 forward_v I I I I #
spagroup $9 -1 1 $1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $10 $-1 $0 keep keep_kept ignore copy @4 Name @3 RIM #
edge $-1 -1 $-1 $11 0 $11 6.2831853071795862 $0 $12 forward @7 unknown #
loop $-1 -1 $-1 $-1 $0 $1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $13 $-1 $1 keep keep_kept ignore copy @4 Name @3 CAP #
integer_attrib-name_attrib-gen-attrib $-1 -1 $14 $-1 $2 keep keep_kept ignore copy @5 Layer 0 #
string_attrib-name_attrib-gen-attrib $-1 -1 $15 $-1 $3 keep keep_kept ignore copy @4 Name @1 G #
integer_attrib-name_attrib-gen-attrib $-1 -1 $16 $4 $0 keep keep_kept ignore copy @5 Layer 0 #
vertex $-1 -1 $-1 $5 $17 #
unknown-curve $-1 -1 $-1 -2.4641016151377548 2 3 -1 0 0 0 1.9999999999999998 0 1 I I #
integer_attrib-name_attrib-gen-attrib $-1 -1 $18 $7 $1 keep keep_kept ignore copy @5 Layer 0 #
korvel_material-tm-attrib $-1 -1 $19 $8 $2 @4 V1.0 1 1 1 0 1 0 1 #
integer_attrib-name_attrib-gen-attrib $-1 -1 $20 $9 $3 keep keep_kept ignore copy @5 Layer 0 #
korvel_material-tm-attrib $-1 -1 $-1 $10 $0 @4 V1.0 1 1 0 0 1 0 1 #
point $-1 -1 $-1 -2.4641016151377548 4 3 #
korvel_material-tm-attrib $-1 -1 $21 $13 $1 @4 V1.0 1 1 1 0 1 0 1 #
string_attrib-name_attrib-gen-attrib $-1 -1 $-1 $14 $2 keep keep_kept ignore copy @4 Name @4 BALL #
korvel_material-tm-attrib $-1 -1 $-1 $15 $3 @4 V1.0 1 1 1 0 1 0 1 #
spacollection-attrib $-1 -1 $-1 $18 $1 $3 #
End-of-ACIS-data
)";
  const std::size_t live = mmgr_live_entities();
  ASSERT_EQ(Load(path), 0);
  EXPECT_EQ(gm->Id(std::string("CAP")), nullptr);
  const ID* rim = gm->Id(std::string("RIM"));
  ASSERT_NE(rim, nullptr);
  const ID* surface = gm->GetUnderlyingSurfaceOfConsOrFace(rim);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->Type(), KORVEL_BSPLINE_SURFACE);
  EXPECT_EQ(dynamic_cast<COEDGE*>(rim->Entity())->owner(), surface->Entity());
  ASSERT_EQ(gm->SaveSAT((dir + "/saved.sat").c_str(), -1, -1), 0);
  gm->DeleteAll();
  objects.clear();
  groups.clear();
  EXPECT_EQ(mmgr_live_entities(), live);
}

// A straight edge whose end vertex links back to a second edge that does not
// end there, and that second edge has no curve: the first becomes an object,
// the second does not.  The object's vertex is linked to the object's edge,
// the second edge goes with its vertices, and the store saves and frees
// without reaching a freed entity.
TEST_F(SatLoad, AVertexLinkedToAnEdgeThatIsNoObjectIsLinkedToItsObjectsEdge) {
  const std::string path = dir + "/stray_vertex_link.sat";
  std::ofstream(path) << R"(1600 0 3 0
@14 Korvel V3.9.17 @12 ACIS 16.0 NT @24 Sat Dec 19 15:34:01 2026
1 9.9999999999999995e-07 1e-10
edge $-1 -1 $-1 $3 0 $4 1 $-1 $5 forward @7 unknown #
edge $-1 -1 $-1 $2 0 $6 1 $-1 $-1 forward @7 unknown #
vertex $-1 -1 $-1 $-1 $7 #
vertex $-1 -1 $-1 $0 $8 #
vertex $-1 -1 $-1 $1 $9 #
straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #
vertex $-1 -1 $-1 $1 $10 #
point $-1 -1 $-1 5 5 5 #
point $-1 -1 $-1 0 0 0 #
point $-1 -1 $-1 1 0 0 #
point $-1 -1 $-1 1 1 0 #
End-of-ACIS-data
)";
  const std::size_t live = mmgr_live_entities();
  ASSERT_EQ(Load(path), 0);
  ASSERT_EQ(objects.size(), 1u);
  auto* edge = dynamic_cast<EDGE*>(objects.front()->Entity());
  ASSERT_NE(edge, nullptr);
  ASSERT_NE(edge->start(), nullptr);
  ASSERT_NE(edge->end(), nullptr);
  EXPECT_EQ(edge->start()->edge(), edge);
  EXPECT_EQ(edge->end()->edge(), edge);
  ASSERT_EQ(gm->SaveSAT((dir + "/saved.sat").c_str(), -1, -1), 0);
  gm->DeleteAll();
  objects.clear();
  EXPECT_EQ(mmgr_live_entities(), live);
}

TEST(CheckEntities, MessagesRemovalAndReport) {
  GEOMETRY_MANAGER::Exemplar("korvel.jou");
  {
    ENTITY_LIST list;
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    EXPECT_TRUE(CheckEntities(list, true, out, 1, "").empty());
    std::fclose(out);
    const std::string report(text, size);
    std::free(text);
    EXPECT_NE(report.find("entity list totally contains 0 entities"), std::string::npos);
    EXPECT_NE(
        report.find("=                    checking entity-list " + std::string(26, ' ') + "="),
        std::string::npos);
  }
  auto* plane_face =
      new FACE(nullptr, nullptr, new PLANE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1)));
  api_add_generic_named_attribute(plane_face, "Name", "PF");
  api_add_generic_named_attribute(plane_face, "Layer", 3);
  auto* loose = new EDGE();
  auto* point = new APOINT(1, 1, 1);
  ENTITY_LIST list;
  list.add(plane_face);
  list.add(loose);
  list.add(point);
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  const auto bad = CheckEntities(list, true, out, 2, "t");
  std::fclose(out);
  const std::string report(text, size);
  std::free(text);
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad.front().name, "PF");
  EXPECT_EQ(bad.front().layer, 3);
  EXPECT_EQ(bad.front().message, "*** geometry of face has wrong type (plane) ***");
  EXPECT_EQ(bad.back().name, "[unknown name]");
  EXPECT_EQ(bad.back().message, "*** edge without a geometry! ***");
  EXPECT_EQ(list.iteration_count(), 1);
  EXPECT_NE(report.find("1. \"PF\"                 (face,         layer   3) - *** geometry"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("3. \"[unknown name]\"     (point,        layer   0) - nothing to check"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("therefrom 2 bad entities"), std::string::npos);
  // An invalid level with a stream checks nothing.
  out = open_memstream(&text, &size);
  ENTITY_LIST again;
  again.add(loose);
  EXPECT_TRUE(CheckEntities(again, true, out, 3, "").empty());
  std::fclose(out);
  EXPECT_EQ(std::string(text, size), "*** Error in CheckEntities: invalid printLevel (3)\n");
  std::free(text);
  EXPECT_EQ(again.iteration_count(), 1);
  api_del_entity(plane_face);
  api_del_entity(loose);
  api_del_entity(point);
  GEOMETRY_MANAGER::Shutdown();
}

}  // namespace KORVEL_UNITY_ID
