// Scene-file import: graphs built here with the scene layer's node classes,
// written as .osgt by OpenSceneGraph and imported; the representation
// conversions one by one; the parameter file and the face check; OBJ files
// read through OpenSceneGraph's plug-in.
#include <gtest/gtest.h>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/NodeVisitor>
#include <osg/PositionAttitudeTransform>
#include <osg/ProxyNode>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/scene_import.h"
#include "korvel_source_dir.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/check.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/insanity.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

// A bilinear NURBS patch over [x0, x0 + 1] x [0, 1] at height z.
osg::ref_ptr<pfNurbSurface> Patch(double x0, double z) {
  osg::ref_ptr<pfNurbSurface> s = new pfNurbSurface;
  // Order 2 is degree 1. Two control points plus order 2 make the four knots in each direction.
  s->uOrder_ = s->vOrder_ = 2;
  s->uKnots_ = s->vKnots_ = {0, 0, 1, 1};
  s->uCount_ = s->vCount_ = 2;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      // The v index runs fastest: (x0, 0), (x0, 1), (x0 + 1, 0), (x0 + 1, 1). Swapping the loops
      // would exchange u and v.
      s->hull_.emplace_back(x0 + i, j, z);
      s->weights_.push_back(1.0);
    }
  return s;
}

osg::ref_ptr<pfLine3d> Line(osg::Vec3d a, osg::Vec3d b) {
  osg::ref_ptr<pfLine3d> l = new pfLine3d;
  l->setPoint1(a);
  l->setPoint2(b);
  return l;
}

// Releases the arrays the import filled and zeroes the counts, so an import that fails cannot be
// judged by the previous result. It also runs on lists that are still null, before the first
// import of a test.
void FreeLists(tGeoIDList& g, tIDList& ids) {
  MemFreeF2(&g.types, nullptr, 0);
  MemFreeF2(&g.localIDs, nullptr, 0);
  MemFreeF2(&g.globalIDs, nullptr, 0);
  g.count = 0;
  MemFreeF2(&ids.ids, nullptr, 0);
  ids.count = 0;
}

class SceneImport : public ::testing::Test {
 protected:
  // The store is fetched once KGS_Init has succeeded, and the pointer is used until KGS_End in
  // TearDown. The tests import into this main store rather than one of their own.
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    gm = GEOMETRY_MANAGER::MainStore();
  }
  void TearDown() override {
    FreeLists(geo, groups);
    KGS_End();
  }
  // Takes a graph through a real file: written by OpenSceneGraph in the format the name's
  // extension selects, then read back by the import. The face check is off unless noCheck is
  // false.
  int Import(osg::Node* root, bool noCheck = true, const std::string& name = "scene.osgt") {
    const std::string path = dir.file(name);
    // Seventeen significant digits bring a double back unchanged from text. With fewer, the
    // rounding could exceed the 1e-9 tolerances of the tests.
    osg::ref_ptr<osgDB::Options> exact = new osgDB::Options("precision 17");
    EXPECT_TRUE(osgDB::writeNodeFile(*root, path, exact.get()));
    return ImportFile(path, noCheck);
  }
  // Drops the previous results first, then leaves the new ones in geo and groups and the text in
  // report.txt. Repeated imports in one test therefore compare just their own objects.
  int ImportFile(const std::string& path, bool noCheck = true) {
    FreeLists(geo, groups);
    return KGS_ImportPerformerFile(path.c_str(), dir.file("report.txt").c_str(), noCheck, &geo,
                                   &groups);
  }
  std::string Report() const { return TempDir::read(dir.file("report.txt")); }
  // Gives null both for an unknown name and for an object that is not an edge. Names have to be
  // passed in upper case, as the store holds them.
  EDGE* EdgeNamed(const std::string& name) const {
    ID* r = gm->Id(name);
    return r != nullptr ? dynamic_cast<EDGE*>(gm->GetEntity(r)) : nullptr;
  }

  GEOMETRY_MANAGER* gm = nullptr;
  // Declared before rt, whose initialiser takes its path; members are built in order of
  // declaration and destroyed in reverse.
  TempDir dir;
  // Points the import at the temporary folder, under which the parameter file test writes
  // cadsystems/performer/ParameterFile.txt.
  ScopedEnv rt{"KORVEL_RT", dir.path()};
  // This setting and the next are absent at the start of a test, so values from the caller's
  // environment do not change the outcome. Tests that need them put a narrower ScopedEnv on top.
  ScopedEnv direct{"KORVEL_IMPORT_CSB_DIRECT_TRANSFORMATION", std::nullopt};
  ScopedEnv geode{"KORVEL_IMPORT_CSB_CONVERT_GEODE", std::nullopt};
  tGeoIDList geo{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
};

SPAposition At(const VERTEX* v) { return v->geometry()->coords(); }

TEST_F(SceneImport, GroupNamesNameTheirUnnamedSurfaces) {
  osg::ref_ptr<osg::Group> root = new osg::Group;
  osg::ref_ptr<osg::Group> wing = new osg::Group;
  // The blanks around the name matter: the group is found as WING, trimmed, while the names
  // derived for its surfaces keep traces of the blanks.
  wing->setName("  wing ");
  wing->addChild(Patch(0, 0));
  wing->addChild(Patch(2, 0));
  osg::ref_ptr<pfNurbSurface> named = Patch(4, 0);
  named->setName("flap");
  wing->addChild(named);
  root->addChild(wing);
  ASSERT_EQ(Import(root.get()), 0);
  ID* group = gm->Id(std::string("WING"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Type(), KORVEL_GROUP);
  EXPECT_EQ(gm->SizeOfGroup(group), 3);
  // The parent's name untrimmed (blanks become the store's own).
  std::vector<std::string> surfaces;
  // types and globalIDs run in parallel, one index per object. Filtering by type leaves the three
  // patches in the order they were added as children.
  for (long i = 0; i < geo.count; ++i)
    if (geo.types[i] == GT_BSPLINE_SURFACE)
      surfaces.push_back(gm->Name(static_cast<unsigned long>(geo.globalIDs[i])));
  ASSERT_EQ(surfaces.size(), 3u);
  // The blanks' replacement is not spelled out here, so the name is searched for its parts. The
  // next test, without blanks, checks whole names.
  EXPECT_NE(surfaces[0].find("WING"), std::string::npos);
  EXPECT_NE(surfaces[0].find("_001"), std::string::npos);
  EXPECT_NE(surfaces[1].find("_002"), std::string::npos);
  // A surface with a name of its own keeps it, in upper case and without a number.
  EXPECT_EQ(surfaces[2], "FLAP");
  EXPECT_EQ(groups.count, 2);  // the root and WING
}

TEST_F(SceneImport, TrimmedNamesWithoutBlanks) {
  // The named group is itself the root here, so its name must reach the children without a group
  // above it.
  osg::ref_ptr<osg::Group> wing = new osg::Group;
  wing->setName("wing");
  wing->addChild(Patch(0, 0));
  wing->addChild(Patch(2, 0));
  ASSERT_EQ(Import(wing.get()), 0);
  EXPECT_NE(gm->Id(std::string("WING")), nullptr);
  EXPECT_NE(gm->Id(std::string("WING_001")), nullptr);
  EXPECT_NE(gm->Id(std::string("WING_002")), nullptr);
}

TEST_F(SceneImport, NestedCoordinateSystemsApplyTheInnerOneFirst) {
  // The same scene goes through both matrix conversions, which have to place the line identically.
  for (const bool directly : {false, true}) {
    SCOPED_TRACE(directly);
    ScopedEnv env("KORVEL_IMPORT_CSB_DIRECT_TRANSFORMATION",
                  directly ? std::optional<std::string>("1") : std::nullopt);
    osg::ref_ptr<osg::MatrixTransform> outer =
        new osg::MatrixTransform(osg::Matrixd::translate(10, 0, 0));
    osg::ref_ptr<osg::PositionAttitudeTransform> inner = new osg::PositionAttitudeTransform;
    inner->setAttitude(osg::Quat(M_PI / 2, osg::Vec3d(0, 0, 1)));
    osg::ref_ptr<pfLine3d> line = Line({1, 0, 0}, {2, 0, 0});
    // Both passes import into the same store, so the name differs to make sure the lookup finds
    // the edge of this pass.
    line->setName(directly ? "direct" : "parts");
    inner->addChild(line);
    outer->addChild(inner);
    ASSERT_EQ(Import(outer.get()), 0);
    EDGE* e = EdgeNamed(directly ? "DIRECT" : "PARTS");
    ASSERT_NE(e, nullptr);
    // Rotated about z first, (0, 1, 0) to (0, 2, 0), then moved by 10 in x.
    EXPECT_NEAR(At(e->start()).x(), 10.0, 1e-9);
    // In the wrong order (1, 0, 0) would first move to (11, 0, 0) and then turn to (0, 11, 0),
    // which fails in x as well as in y.
    EXPECT_NEAR(At(e->start()).y(), 1.0, 1e-9);
    EXPECT_NEAR(At(e->end()).y(), 2.0, 1e-9);
    const std::string report = Report();
    // The two transform nodes are of different kinds and are counted on separate lines, one each.
    EXPECT_NE(report.find("1 SCS\n1 DCS\n"), std::string::npos) << report;
  }
}

TEST(SceneTransforms, DecomposingAndDirectAgreeOnRigidMatrices) {
  // The half turn about x is the awkward case: its matrix is symmetric, so the axis cannot be read
  // from the differences of opposite elements as for other angles.
  const osg::Matrixd cases[] = {
      osg::Matrixd::identity(),
      osg::Matrixd::translate(1, -2, 3),
      osg::Matrixd::rotate(0.7, osg::Vec3d(1, 2, 3)),
      osg::Matrixd::rotate(2.5, osg::Vec3d(0, 1, 0)) * osg::Matrixd::translate(4, 5, -6),
      osg::Matrixd::rotate(M_PI, osg::Vec3d(1, 0, 0)),
  };
  const SPAposition probes[] = {SPAposition(0, 0, 0), SPAposition(1, 2, 3),
                                SPAposition(-4, 0.5, 2)};
  for (const osg::Matrixd& m : cases) {
    const SPAtransf a = decomposingMatrixToTransf(m);
    const SPAtransf b = directMatrixToTransf(m);
    for (const SPAposition& p : probes) {
      // OpenSceneGraph multiplies a row vector from the left, and so does the modeller with p * t.
      // A conversion that transposed the rotation would agree for the identity but not for the
      // turn by 0.7.
      const osg::Vec3d ref = osg::Vec3d(p.x(), p.y(), p.z()) * m;  // the scene's own product
      for (const SPAtransf* t : {&a, &b}) {
        const SPAposition q = p * *t;
        EXPECT_NEAR(q.x(), ref.x(), 1e-9);
        EXPECT_NEAR(q.y(), ref.y(), 1e-9);
        EXPECT_NEAR(q.z(), ref.z(), 1e-9);
      }
    }
  }
  // The identity has no flag set; the other results are bits that can be combined.
  EXPECT_EQ(pfGetMatType(osg::Matrixd::identity()), 0);
  EXPECT_EQ(pfGetMatType(osg::Matrixd::translate(1, 0, 0)), PFMAT_TRANS);
  EXPECT_EQ(pfGetMatType(osg::Matrixd::scale(2, 3, 4)), PFMAT_SCALE);
  // A half turn about x is the diagonal matrix (1, -1, -1). It must be told from a scaling even
  // though it has no elements off the diagonal.
  EXPECT_EQ(pfGetMatType(osg::Matrixd::rotate(M_PI, osg::Vec3d(1, 0, 0))), PFMAT_ROT);
  // Factors of length 1 with a negative determinant count as a rotation with a mirror, not as a
  // scaling.
  EXPECT_EQ(pfGetMatType(osg::Matrixd::scale(-1, 1, 1)), PFMAT_ROT | PFMAT_MIRROR);
}

// Vertices of three geometry sets.
osg::ref_ptr<osg::Geode> Polygons() {
  osg::ref_ptr<osg::Geode> g = new osg::Geode;
  for (int i = 0; i < 3; ++i) {
    osg::ref_ptr<osg::Geometry> geom = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    // Set i gets i + 1 vertices, so the three sets hold 1, 2 and 3, six together. They lie at z =
    // 1, which the translation by 4 in the test brings to 5.
    for (int j = 0; j <= i; ++j) v->push_back(osg::Vec3(i, j, 1));
    geom->setVertexArray(v);
    g->addDrawable(geom);
  }
  return g;
}

TEST_F(SceneImport, GeodePointsOnLayerTen) {
  osg::ref_ptr<osg::MatrixTransform> t = new osg::MatrixTransform(osg::Matrixd::translate(0, 0, 4));
  t->addChild(Polygons());
  {
    // Without the setting, polygon geometry is counted and passed over.
    ASSERT_EQ(Import(t.get()), 0);
    EXPECT_EQ(geo.count, 0);
    EXPECT_NE(Report().find("1 Geode\n"), std::string::npos);
  }
  // Lives until the end of the test and lies over the fixture's own entry for the same variable.
  ScopedEnv on("KORVEL_IMPORT_CSB_CONVERT_GEODE", "1");
  ASSERT_EQ(Import(t.get()), 0);
  ASSERT_EQ(geo.count, 6);
  int first = 0;
  for (long i = 0; i < geo.count; ++i) {
    ID* r = gm->Id(static_cast<unsigned long>(geo.globalIDs[i]));
    EXPECT_EQ(geo.types[i], GT_POINT);
    EXPECT_EQ(gm->GetLayer(r), 10);
    auto* p = dynamic_cast<APOINT*>(gm->GetEntity(r));
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->coords().z(), 5.0, 1e-12);
    if (i == 0) {
      const std::string name = r->Name();
      // The running number is read from the first name instead of being assumed, since earlier
      // imports in the process may have advanced it. The %d skips the blank that pads a one-digit
      // number.
      ASSERT_EQ(std::sscanf(name.c_str(), "geode%d", &first), 1) << name;
      char expect[64];
      // The name holds the running number, the geometry set and the vertex within the set, padded
      // with blanks to widths 2, 2 and 3. A running number of 7 gives "geode 7_ 0_  0".
      std::snprintf(expect, sizeof expect, "geode%2d_ 0_  0", first);
      EXPECT_EQ(name, expect);
    }
  }
  // The counter runs on.
  ID* last = gm->Id(static_cast<unsigned long>(geo.globalIDs[5]));
  char expect[64];
  // The sixth point is vertex 2 of set 2, five numbers after the first. The number goes up with
  // each vertex and does not restart with a new set; starting at 7, the last name is "geode12_ 2_
  // 2".
  std::snprintf(expect, sizeof expect, "geode%2d_ 2_  2", first + 5);
  EXPECT_EQ(last->Name(), expect);
}

TEST_F(SceneImport, LibraryFailuresAndTheReport) {
  // An extension no reader handles gives 2. A known format with unreadable content and a file that
  // does not exist both give 4.
  EXPECT_EQ(ImportFile(dir.write("x.nosuchformat", "1")), 2);
  EXPECT_EQ(ImportFile(dir.write("bad.osgt", "#Ascii Scene\nnonsense {")), 4);
  EXPECT_EQ(ImportFile(dir.file("missing.osgt")), 4);

  osg::ref_ptr<osg::Group> root = new osg::Group;
  root->addChild(Line({0, 0, 0}, {1, 0, 0}));
  osg::ref_ptr<pfCircle3d> circle = new pfCircle3d;
  circle->setRadius(2);
  root->addChild(circle);
  osg::ref_ptr<pfPlaneSurface> plane = new pfPlaneSurface;
  plane->setPoint1({0, 0, 5});
  plane->setPoint2({1, 0, 5});
  plane->setPoint3({0, 1, 5});
  root->addChild(plane);
  root->addChild(new osg::Node);  // of no kind the import knows
  // The path is kept in a variable because the report quotes it in its first line.
  const std::string path = dir.file("r.osgt");
  ASSERT_TRUE(osgDB::writeNodeFile(*root, path));
  ASSERT_EQ(ImportFile(path), 0);
  // Compared as a whole, so that the order of the lines, the zero counts and the separators are
  // fixed too. The three objects are the line, the circle and the plane; the group and the unknown
  // node have lines of their own but do not enter the total.
  const std::string expected =
      "The file '" + path +
      "' contains\n\n"
      "-----------------------\n"
      "0 PieceWisePolyCurve2d\n0 Line2d\n0 Circle2d\n0 NurbCurve2d\n"
      "-----------------------\n"
      "1 Line3d\n0 OrientedLine3d\n1 Circle3d\n0 PieceWisePolyCurve3d\n"
      "0 NurbCurve3d\n"
      "-----------------------\n"
      "0 PieceWisePolySurface\n1 PlaneSurface\n0 NurbSurface\n"
      "0 ParaSurface\n"
      "-----------------------\n"
      "1 Groups\n0 Geode\n0 SCS\n0 DCS\n"
      "-----------------------\n"
      "1 unknown Knots\n0 erroneous Knots\n"
      "-----------------------\n\n"
      "Totally, 3 objects (help geometry included) were created in Korvel.\n";
  EXPECT_EQ(Report(), expected);
}

// A group that is its own child or grandchild (a child block naming an
// enclosing group's identifier), and groups nested deeper than any scene:
// the offending children are dropped as erroneous, the rest is imported.
TEST_F(SceneImport, CyclesAndTooDeepNestingAreDropped) {
  // These files are put together as text because the tests need exact control over the
  // identifiers. A UniqueID that has occurred before stands for the object read earlier.
  const std::string head = "#Ascii Scene\n#Version 161\n#Generator OpenSceneGraph 3.6.5\n\n";
  // Two back references: loop names itself as its first child, and inner names loop again. The
  // second is written as a pfLine3d but carries identifier 1. Both are dropped, which leaves the
  // groups loop and inner and two erroneous nodes.
  const std::string cycles = head +
                             "osg::Group {\n UniqueID 1\n Name \"loop\"\n Children 2 {\n"
                             "  osg::Group {\n   UniqueID 1\n  }\n"
                             "  osg::Group {\n   UniqueID 2\n   Name \"inner\"\n   Children 1 {\n"
                             "    korvel::pfLine3d {\n     UniqueID 1\n    }\n   }\n  }\n }\n}\n";
  std::string deep = head, tail;
  // The opening and closing halves grow side by side and are joined around the innermost node. The
  // closing pieces are identical, so their order does not matter.
  for (int level = 1; level <= 300; ++level) {
    deep += "osg::Group {\n UniqueID " + std::to_string(level) + "\n Children 1 {\n";
    tail += " }\n}\n";
  }
  deep += "osg::Node {\n UniqueID 301\n}\n" + tail;
  // Of the 300 nested groups 256 are imported. The next one is dropped together with its contents,
  // so it counts as a single erroneous node and not as one per level. The text members are
  // references to the strings above, which outlive the table.
  const struct {
    const char* name;
    const std::string& text;
    int groups;
    const char* erroneous;
  } cases[] = {{"cycles.osgt", cycles, 2, "\n2 erroneous Knots\n"},
               {"deep.osgt", deep, 256, "\n1 erroneous Knots\n"}};
  for (const auto& c : cases) {
    ASSERT_EQ(ImportFile(dir.write(c.name, c.text)), 0) << c.name;
    EXPECT_EQ(groups.count, c.groups) << c.name;
    EXPECT_NE(Report().find(c.erroneous), std::string::npos) << Report();
  }
}

TEST_F(SceneImport, TheThreeNativeFormatsCarryTheRepresentations) {
  // The text, binary and XML forms have separate readers and writers, so the scene classes have to
  // pass through each of them.
  for (const char* ext : {"osgt", "osgb", "osgx"}) {
    SCOPED_TRACE(ext);
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<pfNurbSurface> s = Patch(0, 2);
    std::vector<pfEdge> loop;
    osg::ref_ptr<pfCircle2d> c = new pfCircle2d;
    c->setOrigin({0.5, 0.5});
    // Centre and radius keep the circle between 0.25 and 0.75 in both directions, inside the
    // patch's unit parameter square.
    c->setRadius(0.25);
    // This is about 5e-6 more than two pi. It must be taken as one full turn, or the single edge
    // would not close the loop.
    c->setEndT(6.28319);  // as six digits give a full turn
    pfEdge e;
    e.setContCurve(c.get());
    // One loop made of one edge: a full circle closes on itself and needs no second curve.
    s->loops_ = {{e}};
    s->setName(std::string("disc_") + ext);
    root->addChild(s);
    const std::string path = dir.file(std::string("scene.") + ext);
    ASSERT_TRUE(osgDB::writeNodeFile(*root, path));
    // Here the face check is on, so the trimmed face also has to pass it to be found below.
    ASSERT_EQ(ImportFile(path, false), 0);
    std::string name = std::string("DISC_") + ext;
    // The store's names are in upper case. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ID* face = gm->Id(name);
    ASSERT_NE(face, nullptr) << Report();
    // The trimming loop makes the object a face; a patch without loops arrives as a plain B-spline
    // surface.
    EXPECT_EQ(face->Type(), KORVEL_FACE);
    EXPECT_NE(Report().find("1 Circle2d\n"), std::string::npos) << Report();
  }
}

// A square face on a plane spline, as the scene import makes them, with
// optional faults: a second vertex at one corner, and a reversed edge.
FACE* SquareFace(bool duplicate, bool reversed) {
  SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0),
                        SPAposition(0, 1, 0)};
  std::vector<VERTEX*> v;
  for (const SPAposition& p : pts) v.push_back(new VERTEX(new APOINT(p)));
  // The duplicate has the same coordinates as v[1] but is a separate vertex. Edge 0 then ends at
  // one and edge 1 starts at the other, so the corner meets in space but not in topology.
  VERTEX* second = duplicate ? new VERTEX(new APOINT(pts[1])) : v[1];
  EDGE* edges[4];
  api_mk_ed_line(pts[0], pts[1], edges[0]);
  api_mk_ed_line(pts[1], pts[2], edges[1]);
  // The reversed edge runs from corner 3 to corner 2, while its coedge still claims to follow the
  // loop from 2 to 3.
  api_mk_ed_line(reversed ? pts[3] : pts[2], reversed ? pts[2] : pts[3], edges[2]);
  api_mk_ed_line(pts[3], pts[0], edges[3]);
  // api_mk_ed_line gives each edge two vertices of its own. They are deleted and replaced by the
  // shared ones, since without shared vertices even the sound face would have unconnected corners.
  auto link = [](EDGE* e, VERTEX* a, VERTEX* b) {
    api_del_entity(e->start());
    api_del_entity(e->end());
    e->set_start(a);
    e->set_end(b);
  };
  link(edges[0], v[0], v[1]);
  link(edges[1], second, v[2]);
  link(edges[2], reversed ? v[3] : v[2], reversed ? v[2] : v[3]);
  link(edges[3], v[3], v[0]);
  COEDGE* last = nullptr;
  COEDGE* first = nullptr;
  for (EDGE* e : edges) {
    // The previous coedge is handed to the constructor, which chains the four in the order of the
    // edges.
    last = new COEDGE(e, false, last, nullptr);
    if (first == nullptr) first = last;
  }
  // The ring is closed by hand in both directions; the first coedge was built before the last one
  // existed.
  last->set_next(first);
  first->set_previous(last);
  const double knots[4] = {0, 0, 1, 1};
  // The v index runs fastest, and each point's parameters equal its x and y. The square thus
  // covers the whole surface, with its boundary on the edges of the parameter range.
  SPAposition grid[4] = {SPAposition(0, 0, 0), SPAposition(0, 1, 0), SPAposition(1, 0, 0),
                         SPAposition(1, 1, 0)};
  auto* surface = new SPLINE(bs3_surface_from_ctrlpts(1, false, 0, 2, 1, false, 0, 2, grid, nullptr,
                                                      1e-6, 4, knots, 4, knots, 1e-10));
  // The face is put in no shell, so the checker reports a missing back pointer even for the sound
  // one.
  return new FACE(new LOOP(first, nullptr), nullptr, surface);
}

std::vector<int> Messages(const FACE* f) {
  insanity_list list;
  api_check_entity(f, list);
  std::vector<int> out;
  for (const insanity_data& d : list.data()) {
    EXPECT_EQ(d.get_type(), INSANITY);
    // The checker's identifiers include the base of their message module. Subtracting message code
    // 0 leaves the small numbers that the _MSG constants stand for.
    out.push_back(d.get_insanity_id() - spaacis_insanity_errmod.message_code(0));
  }
  return out;
}

TEST_F(SceneImport, ParameterFileIgnoresNamedInsanitiesAndTheLevelIsRestored) {
  FACE* sound = SquareFace(false, false);
  FACE* faulty = SquareFace(true, true);
  EXPECT_EQ(Messages(sound), std::vector<int>{FACE_NO_BACKPTR_MSG});
  // Both faults are reported on top of the missing back pointer, in this order. The cases below
  // depend on the face having just these two beside it.
  EXPECT_EQ(Messages(faulty), (std::vector<int>{FACE_NO_BACKPTR_MSG, DUP_VTX_MSG, INCONS_DIR_MSG}));

  const std::string folder = dir.path() + "/cadsystems/performer";
  ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
  // kept tells whether the faulty face survives, level what g_sceneCheckLevel reads afterwards.
  // The first case names both faults and keeps the face; the second leaves INCONS_DIR unnamed, the
  // third DUP_VTX, and each drops it. The last case depends on running after the third, whose
  // level 50 it must leave in place.
  struct Case {
    const char* file;
    bool kept;
    int level;
  } cases[] = {
      {"check_level = 30\ninsanities_to_ignore = DUP_VTX\n  INCONS_DIR\n", true, 30},
      {"check_level = 40\ninsanities_to_ignore = DUP_VTX\n", false, 40},
      // A word too long for any name matches nothing.
      {"check_level = 50\ninsanities_to_ignore = INCONS_DIR "
       "DUP_VTXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n",
       false, 50},
      {"check_level = oops\n", false, 50},  // the level stays, the list is emptied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read in the next one.
    std::ofstream(folder + "/ParameterFile.txt") << c.file;
    readPerformerParameterFile();
    EXPECT_EQ(g_sceneCheckLevel, c.level);
    ENTITY* copy = nullptr;
    // Works on a copy because dropInsaneEntity may delete what it is given, and the faulty face is
    // needed again in the next case.
    ASSERT_TRUE(api_copy_entity(faulty, copy).ok());
    // The counters are global and carry over from earlier cases, so the step is compared and not
    // the value.
    const int erroneous = g_sceneCounters.erroneous;
    dropInsaneEntity(copy);
    // The pointer is passed by reference and comes back null when the entity was dropped. In the
    // first case it is kept although its missing back pointer is not named in the file.
    EXPECT_EQ(copy != nullptr, c.kept);
    EXPECT_EQ(g_sceneCounters.erroneous, erroneous + (c.kept ? 0 : 1));
    if (copy != nullptr) api_del_entity(copy);
    ENTITY* fine = nullptr;
    ASSERT_TRUE(api_copy_entity(sound, fine).ok());
    // The sound face has to survive under every setting, also with the emptied list, although the
    // checker reports its missing back pointer.
    dropInsaneEntity(fine);
    EXPECT_NE(fine, nullptr);
    api_del_entity(fine);
  }
  api_del_entity(sound);
  api_del_entity(faulty);

  // The import sets the file's level while it runs and gives the old one
  // back, also when the file cannot be read.
  std::ofstream(folder + "/ParameterFile.txt")
      << "check_level = 30\ninsanities_to_ignore = DUP_VTX\n";
  // A value other than the file's 30, so an import that forgot to restore the level would be
  // noticed.
  ASSERT_TRUE(api_set_int_option("check_level", 60).ok());
  EXPECT_EQ(ImportFile(dir.file("missing.osgt")), 4);
  EXPECT_EQ(get_int_option("check_level"), 60);
  osg::ref_ptr<osg::Group> root = new osg::Group;
  ASSERT_EQ(Import(root.get()), 0);
  EXPECT_EQ(get_int_option("check_level"), 60);
  // The option holds for the whole process, so the tests that follow are left with 20 instead of
  // 60.
  api_set_int_option("check_level", 20);
}

// ------------------------------------------------------------ representations

TEST(SceneRepresentations, EdgeCases) {
  // The counts at the end are absolute, so whatever earlier tests left in the global counters has
  // to go.
  g_sceneCounters = SceneCounters();
  // A 3D circle ending at 7 is a full turn.
  osg::ref_ptr<pfCircle3d> circle = new pfCircle3d;
  circle->setRadius(3);
  circle->setEndT(7);
  auto* edge = dynamic_cast<EDGE*>(convertRep(circle.get(), true));
  ASSERT_NE(edge, nullptr);
  // The parameter range is cut to exactly two pi, not left at 7, which would make the edge overlap
  // itself.
  EXPECT_NEAR(edge->end_param() - edge->start_param(), 2 * M_PI, 1e-12);
  EXPECT_NEAR(distance_to_point(At(edge->start()), SPAposition(3, 0, 0)), 0.0, 1e-12);
  api_del_entity(edge);

  // Equal consecutive control points: the first is moved by the resolution.
  osg::ref_ptr<pfNurbCurve3d> nurb = new pfNurbCurve3d;
  nurb->order_ = 3;
  // Three control points and order 3 need six knots; three equal ones at either end make the curve
  // start and stop at its end points.
  nurb->knots_ = {0, 0, 0, 1, 1, 1};
  nurb->hull_ = {{0, 0, 0}, {0, 0, 0}, {2, 1, 0}};
  nurb->weights_ = {1, 1, 1};
  auto* curve = dynamic_cast<INTCURVE*>(convertRep(nurb.get(), true));
  ASSERT_NE(curve, nullptr);
  int degree = 0;
  bool rational = false;
  std::vector<SPAposition> pts;
  std::vector<double> w, k;
  // Control points are read back from the modeller's curve, since a move of this size would hardly
  // show in evaluated points.
  ASSERT_TRUE(bs3_curve_to_array(curve->def(), degree, rational, pts, w, k));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_DOUBLE_EQ(pts[0].x(), SPAresabs);
  EXPECT_DOUBLE_EQ(pts[0].z(), SPAresabs);
  // The second of the equal pair stays where it was; moving both would leave them coincident.
  EXPECT_DOUBLE_EQ(pts[1].x(), 0.0);
  curve->lose();

  // A surface whose first and last rows coincide is closed in u.
  osg::ref_ptr<pfNurbSurface> tube = new pfNurbSurface;
  tube->uOrder_ = tube->vOrder_ = 2;
  // Four rows plus order 2 make six knots, so u runs from 0 to 3 with one unit per side of the
  // ring.
  tube->uKnots_ = {0, 0, 1, 2, 3, 3};
  tube->vKnots_ = {0, 0, 1, 1};
  tube->uCount_ = 4;
  tube->vCount_ = 2;
  // The fourth row repeats the first: a triangular ring with three distinct corners.
  const double ring[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {1, 0}};
  for (const auto& p : ring)
    for (int j = 0; j < 2; ++j) {
      tube->hull_.emplace_back(p[0], p[1], j);
      tube->weights_.push_back(1);
    }
  auto* spline = dynamic_cast<SPLINE*>(convertRep(tube.get(), true));
  ASSERT_NE(spline, nullptr);
  // Both ends of the u range are evaluated at half height and must meet in (1, 0, 0.5).
  const SPAposition a = bs3_surface_eval(spline->def(), SPApar_pos(0, 0.5));
  const SPAposition b = bs3_surface_eval(spline->def(), SPApar_pos(3, 0.5));
  EXPECT_LT(distance_to_point(a, b), 1e-12);
  spline->lose();

  // The plane through three points at z = 5.
  osg::ref_ptr<pfPlaneSurface> plane = new pfPlaneSurface;
  plane->setPoint1({0, 0, 5});
  plane->setPoint2({1, 0, 5});
  plane->setPoint3({0, 1, 5});
  auto* p = dynamic_cast<PLANE*>(convertRep(plane.get(), true));
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->root_point().z(), 5.0);
  // The order of the points fixes the side: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1). Exchanging
  // points 2 and 3 would turn the normal round.
  EXPECT_DOUBLE_EQ(p->normal().z(), 1.0);
  p->lose();

  // A trim loop of lines gives a face; a loop with a 2D curve of no known
  // kind gives nothing.
  osg::ref_ptr<pfNurbSurface> trimmed = Patch(0, 0);
  std::vector<pfEdge> loop;
  // Corners are in the patch's parameters, counter-clockwise and 0.1 inside the unit square.
  const osg::Vec2d corners[4] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
  for (int i = 0; i < 4; ++i) {
    osg::ref_ptr<pfLine2d> l = new pfLine2d;
    l->setPoint1(corners[i]);
    // The index wraps, so the fourth line ends at corner 0 and the loop closes.
    l->setPoint2(corners[(i + 1) % 4]);
    pfEdge e;
    e.setContCurve(l.get());
    loop.push_back(e);
  }
  trimmed->loops_.push_back(loop);
  auto* face = dynamic_cast<FACE*>(convertRep(trimmed.get(), false));
  ASSERT_NE(face, nullptr);
  // The missing back pointer is expected, as for the faces built by hand; a gap or a wrong
  // direction in the loop would add to the list.
  EXPECT_EQ(Messages(face), std::vector<int>{FACE_NO_BACKPTR_MSG});
  ENTITY_LIST coedges;
  api_get_coedges(face, coedges);
  EXPECT_EQ(coedges.iteration_count(), 4);
  api_del_entity(face);
  pfEdge odd;
  odd.setContCurve(new pfCurve2d);
  // Replaces the third of the four edges, so two good lines are converted before the conversion
  // meets the odd one.
  trimmed->loops_.front()[2] = odd;
  EXPECT_EQ(convertRep(trimmed.get(), false), nullptr);

  EXPECT_EQ(g_sceneCounters.Circle3d, 1);
  EXPECT_EQ(g_sceneCounters.NurbCurve3d, 1);
  // The tube is converted once and the trimmed patch twice; the attempt that failed counts as
  // well.
  EXPECT_EQ(g_sceneCounters.NurbSurface, 3);
  // The NURBS surfaces are counted here a second time, while the plane is not.
  EXPECT_EQ(g_sceneCounters.ParaSurface, 3);
  // Four lines from the good loop and two from the broken one, whose fourth line is no longer
  // reached after the odd curve.
  EXPECT_EQ(g_sceneCounters.Line2d, 4 + 2);
  // Unknown representations are counted.
  osg::ref_ptr<pfRep> bare = new pfRep;
  EXPECT_EQ(convertRep(bare.get(), true), nullptr);
  // Just the bare representation counts as unknown; the odd trim curve above did not add to it.
  EXPECT_EQ(g_sceneCounters.unknown, 1);
}

TEST(SceneRepresentations, PiecewisePolynomialsGoThroughNurbsForm) {
  // A line from (1, 2, 0) to (3, 2, 0) as one linear patch.
  osg::ref_ptr<pfPieceWisePolyCurve3d> poly = new pfPieceWisePolyCurve3d;
  pfPolyPatch3d patch;
  // Coefficients come in rising powers: (1, 2, 0) + t (2, 0, 0), which gives (3, 2, 0) at t = 1.
  patch.coefficients = {{1, 2, 0}, {2, 0, 0}};
  poly->patches_ = {patch};
  auto* c = dynamic_cast<INTCURVE*>(convertRep(poly.get(), true));
  ASSERT_NE(c, nullptr);
  const SPAinterval r = bs3_curve_range(c->def());
  // Evaluated at the end of the curve's own range, so the test does not depend on how the
  // conversion sets the parameters.
  EXPECT_NEAR(bs3_curve_eval(c->def(), r.end_pt()).x(), 3.0, 1e-9);
  c->lose();
  // A bilinear patch z = u v.
  osg::ref_ptr<pfPieceWisePolySurface> surf = new pfPieceWisePolySurface;
  surf->uPatches_ = surf->vPatches_ = 1;
  pfPolyPatchSurface sp;
  sp.uOrder = sp.vOrder = 2;
  // The power of v runs fastest: constant, v, u, u v. The patch is therefore (u, v, u v), and its
  // corner at u = v = 1 is (1, 1, 1).
  sp.coefficients = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  surf->patches_ = {sp};
  auto* s = dynamic_cast<SPLINE*>(convertRep(surf.get(), true));
  ASSERT_NE(s, nullptr);
  const SPAposition q = bs3_surface_eval(s->def(), SPApar_pos(1, 1));  // breakpoints 0, 1
  EXPECT_NEAR(q.x(), 1.0, 1e-9);
  EXPECT_NEAR(q.y(), 1.0, 1e-9);
  EXPECT_NEAR(q.z(), 1.0, 1e-9);
  s->lose();
}

// Counts geodes and vertices as OpenSceneGraph itself reads them.
struct Counter : osg::NodeVisitor {
  // The default mode of a visitor does not descend, so without this argument it would stop at the
  // root.
  Counter() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
  // Reads the drawables directly and does not traverse further. Drawables that are not geometry,
  // and geometry without vertices, are passed over.
  void apply(osg::Geode& g) override {
    ++geodes;
    for (unsigned i = 0; i < g.getNumDrawables(); ++i)
      if (const osg::Geometry* geom = g.getDrawable(i)->asGeometry())
        if (geom->getVertexArray() != nullptr) vertices += geom->getVertexArray()->getNumElements();
  }
  int geodes = 0;
  unsigned vertices = 0;
};

TEST_F(SceneImport, ObjFilesBringGeodes) {
  const std::string obj = "/usr/share/assimp/models/OBJ/box.obj";
  // The model comes from an installed package, so its absence skips the test instead of failing
  // it.
  if (!std::ifstream(obj)) GTEST_SKIP() << "assimp-testmodels is not installed";
  osg::ref_ptr<osg::Node> peer = osgDB::readRefNodeFile(obj);
  ASSERT_TRUE(peer);
  Counter count;
  peer->accept(count);
  // Without at least one geode the comparisons below could match on zero and prove nothing.
  ASSERT_GT(count.geodes, 0);
  ASSERT_EQ(ImportFile(obj), 0);
  EXPECT_NE(Report().find(std::to_string(count.geodes) + " Geode\n"), std::string::npos)
      << Report();
  ScopedEnv on("KORVEL_IMPORT_CSB_CONVERT_GEODE", "1");
  ASSERT_EQ(ImportFile(obj), 0);
  // One point per element of the vertex arrays; coinciding vertices are not merged.
  EXPECT_EQ(static_cast<unsigned>(geo.count), count.vertices);
}

// A ProxyNode brings the geometry of a scene file beside the imported one;
// a file named by an absolute path or by a name leading out of the scene's
// folder is not read, and the rest of the scene is imported all the same.
TEST_F(SceneImport, ProxiedFilesOnlyFromTheScenesFolder) {
  osg::ref_ptr<osg::Group> lines = new osg::Group;
  lines->addChild(Line({0, 0, 0}, {1, 0, 0}));
  lines->addChild(Line({0, 1, 0}, {1, 1, 0}));
  TempDir elsewhere;
  // The same content is written to both folders, so the place of the file alone decides whether
  // its lines arrive.
  ASSERT_TRUE(osgDB::writeNodeFile(*lines, elsewhere.file("other.osgt")));
  ASSERT_TRUE(osgDB::writeNodeFile(*lines, dir.file("other.osgt")));
  // Builds a scene with one line of its own and, unless the name is empty, a proxy for the given
  // file.
  auto scene = [](const std::string& proxied) {
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(Line({0, 0, 5}, {1, 0, 5}));
    if (!proxied.empty()) {
      osg::ref_ptr<osg::ProxyNode> proxy = new osg::ProxyNode;
      proxy->setFileName(0, proxied);
      root->addChild(proxy);
    }
    return root;
  };
  ASSERT_EQ(Import(scene("").get()), 0);
  // Measured instead of assumed, because one line may bring more than one object. A proxied file
  // adds two more lines, hence three times this number below.
  const long own = geo.count;
  ASSERT_GT(own, 0);
  // With temporary folders /tmp/a and /tmp/b this gives "../b/other.osgt". Both folders share a
  // parent, so the name leads to an existing file, and a missing file cannot be the reason that
  // nothing arrives.
  const std::string up =
      "../" + elsewhere.path().substr(elsewhere.path().rfind('/') + 1) + "/other.osgt";
  const struct {
    std::string name;
    bool brought;
  } cases[] = {{"other.osgt", true}, {elsewhere.file("other.osgt"), false}, {up, false}};
  for (const auto& c : cases) {
    // A proxy that is not followed does not make the import fail: the result is still 0 and the
    // scene's own line is there.
    ASSERT_EQ(Import(scene(c.name).get()), 0) << c.name;
    if (c.brought)
      EXPECT_EQ(geo.count, 3 * own) << c.name;
    else
      EXPECT_EQ(geo.count, own) << c.name;
  }
}

}  // namespace KORVEL_UNITY_ID
