/*
 * Checks how a triangle list becomes a mesh of shared vertices snapped to a grid, and what is then
 * derived from the hits recorded on those vertices. The first tests build small meshes and look at
 * merging, boundary flags and index errors. The MarkedRaster tests start from a raster whose
 * vertices SetUp has already marked, and add to or reset those marks where they need others. Marks
 * belong to vertices, while areas and exported triangles depend on all three corners, so the
 * expected numbers are counts of unit cells. Text output is captured, and the OBJ file is also
 * read by assimp.
 */
#include "misc/sight/mirror_triangle_mesh.h"

#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <assimp/Importer.hpp>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "misc/tests/misc_test_support.h"
#include "misc/tests/sight_test_util.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using sight_test::P;
using sight_test::Raster;
using sight_test::TriangleSoup;

// Reads the whole file in text mode. A file that can't be opened gives an empty string, so the
// searches for expected text then fail.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MirrorTriangleMesh, CornersSnapToTheGrid) {
  // The grid step is 0.0001 and halves are rounded away from zero: 0.00025 goes to 0.0003 and
  // -0.00025 to -0.0003, while 0.00024 falls back to 0.0002.
  struct Case {
    double in, out;
  } cases[] = {{-0.00026, -0.0003}, {0.00024, 0.0002}, {0.00025, 0.0003},
               {-0.00025, -0.0003}, {0.0, 0.0},        {12.34564, 12.3456}};
  for (const Case& c : cases) {
    TriangleSoup soup;
    soup.add(P(c.in, 0), P(1, 0), P(0, 1));
    const tGeoTriangleList list = soup.list();
    const MirrorTriangleMesh mesh(list);
    t3DPoint p;
    t3DVector n;
    // Index 0 is the first corner of the first triangle, which is the one that carries the test
    // value.
    mesh.getMirrorVertex(0, p, n);
    EXPECT_NEAR(p.x, c.out, 1e-12) << c.in;
    EXPECT_DOUBLE_EQ(n.z, 1.0);  // the corner's normal (0, 0, 2) made a unit vector
  }
}

TEST(MirrorTriangleMesh, MergedCornersAndBoundaryEdges) {
  TriangleSoup two;
  two.add(P(0, 0), P(1, 0), P(1, 1));
  two.add(P(0.00001, -0.00001), P(1.00001, 1), P(0, 1));  // corners below the grid apart
  tGeoTriangleList list = two.list();
  MirrorTriangleMesh mesh(list);
  // On the grid 0.00001 becomes 0 and 1.00001 becomes 1, so two of the second triangle's corners
  // fall on corners of the first, and six corners leave four vertices.
  EXPECT_EQ(mesh.vertices().size(), 4u);
  EXPECT_EQ(mesh.triangles().size(), 2u);
  // The call writes its flags into the map it is given, so it works on a copy and the mesh keeps
  // the flags set when it was built.
  MirrorTriangleMesh::MirrorVertices copy = mesh.vertices();
  // The result 5 equals the number of different edges: the four sides of the square and the
  // diagonal shared by both triangles.
  EXPECT_EQ(mesh.determineBoundaryVertices(mesh.triangles(), copy), 5);
  // Only the diagonal belongs to two triangles. Each of the four vertices also ends a side used
  // once, so all of them are boundary.
  for (const auto& v : mesh.vertices()) EXPECT_TRUE(v.second.boundary) << v.first;

  TriangleSoup one;
  one.add(P(0, 0), P(1, 0), P(0, 1));
  list = one.list();
  MirrorTriangleMesh single(list);
  EXPECT_EQ(single.vertices().size(), 3u);
  for (const auto& v : single.vertices()) EXPECT_TRUE(v.second.boundary);
}

TEST(MirrorTriangleMesh, RasterRimIsBoundary) {
  TriangleSoup soup = Raster(20, 20, 0.5);
  const tGeoTriangleList list = soup.list();
  const MirrorTriangleMesh mesh(list);
  // 20 cells in a row have 21 points, and corners shared by neighbouring cells are stored once.
  ASSERT_EQ(mesh.vertices().size(), 21u * 21u);
  int rim = 0;
  for (const auto& v : mesh.vertices()) {
    const t3DPoint& p = v.second.point;
    // The raster spans 20 * 0.5 = 10 in both directions, so the rim lies at 0 and 10.
    const bool on_rim = p.x == 0 || p.y == 0 || p.x == 10 || p.y == 10;
    EXPECT_EQ(v.second.boundary, on_rim) << p.x << " " << p.y;
    rim += on_rim;
  }
  // Four sides of 21 points, less the four corners counted twice, make 80.
  EXPECT_EQ(rim, 80);
  // Index order is order of first appearance.
  EXPECT_EQ(mesh.vertices()[0].point.x, 0);
  EXPECT_EQ(mesh.vertices()[1].point.x, 0.5);
}

TEST(MirrorTriangleMesh, UnknownIndexThrows) {
  TriangleSoup soup;
  soup.add(P(0, 0), P(1, 0), P(0, 1));
  const tGeoTriangleList list = soup.list();
  MirrorTriangleMesh mesh(list);
  t3DPoint p;
  try {
    mesh.getNrHitsOfVertex(3);
    // This is reached only if the call returns without throwing.
    FAIL();
  } catch (const char* text) {
    // The mesh throws a plain string literal, so the handler has to name const char*; one for
    // std::exception would not catch it.
    EXPECT_STREQ(text, "invalid index in MirrorVertices[]");
  }
  EXPECT_THROW(mesh.getMirrorVertex(-1, p, p), const char*);
  // The writable access creates the vertex instead.
  mesh.setMirrorVertexInformation(7, 0, P(0, 0));
  // Object index 0 means that the ray struck nothing, and it is this kind of call that raises the
  // hit count.
  EXPECT_EQ(mesh.getNrHitsOfVertex(7), 1);
  tGeoTriangleList empty{0, nullptr};
  const MirrorTriangleMesh none(empty);
  EXPECT_TRUE(none.vertices().empty());
  // A mesh without vertices still returns a box test. It accepts a point 0.0005 from the origin
  // and rejects one at 0.01, so the box lies at the origin with a small margin.
  EXPECT_TRUE(none.getBoundingBoxTest()->pointInBoundingBox(P(0.0005, 0, 0)));
  EXPECT_FALSE(none.getBoundingBoxTest()->pointInBoundingBox(P(0.01, 0, 0)));
}

// A 10 x 10 raster of unit cells; vertices with x <= 4 struck object 1,
// those with x >= 5 object 2, intersection points 5 above the vertex.
class MarkedRaster : public ::testing::Test {
 protected:
  void SetUp() override {
    // The soup and the list are members, so they last as long as the mesh built from them.
    soup_ = Raster(10, 10, 1);
    list_ = soup_.list();
    mesh_ = std::make_unique<MirrorTriangleMesh>(list_);
    for (const auto& v : mesh_->vertices()) {
      const t3DPoint& p = v.second.point;
      // A non-zero index stores the struck object and its point but leaves the hit count at 0.
      // After SetUp every vertex is therefore obstructed, and a test has to pass index 0 to create
      // a free ray.
      mesh_->setMirrorVertexInformation(v.first, p.x <= 4 ? 1 : 2, P(p.x, p.y, 5));
    }
  }
  TriangleSoup soup_;
  tGeoTriangleList list_;
  std::unique_ptr<MirrorTriangleMesh> mesh_;
};

TEST_F(MarkedRaster, AreasAgainstHandSums) {
  // A box test built without arguments excludes nothing here, so the total is the whole raster of
  // 100.
  const BoundingBoxTest all;
  // A column of cells has area 10. Columns 0 to 3 have all corners on object 1, which gives 40,
  // and columns 5 to 9 all on object 2, which gives 50. Column 4 joins x = 4 to x = 5 and so has
  // corners on both objects.
  struct Case {
    std::set<long> objects;
    double shadow, area;
  } cases[] = {
      {{}, 100, 0},       // every obstructed triangle; calculateArea needs a set
      {{1}, 40, 40},      // cells 0..3
      {{2}, 50, 50},      // cells 5..9
      {{1, 2}, 90, 100},  // the mixed cells count for the intersection area only
      {{3}, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1, which no area can be, shows that both results are really written.
    double shadow = -1, total = -1;
    mesh_->calculateAreas(shadow, total, all, c.objects);
    EXPECT_NEAR(total, 100, 1e-12);
    EXPECT_NEAR(shadow, c.shadow, 1e-12);
    EXPECT_NEAR(mesh_->calculateArea(all, c.objects), c.area, 1e-12);
    // The proportion is a percentage. It has the same number as the shadow area only because the
    // total is 100.
    EXPECT_NEAR(mesh_->calculateShadowProportion(all, c.objects), c.shadow, 1e-12);
  }
  // A box over x in [0, 5]: the total and the shadow within it.
  const BoundingBoxTest left(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 5, 10, 0);
  double shadow, total;
  mesh_->calculateAreas(shadow, total, left, {1});
  // Five columns of the raster lie in the box, 5 * 10 = 50. Column 4 counts in this total but not
  // in the shadow of object 1, which stays at 40.
  EXPECT_NEAR(total, 50, 1e-12);
  EXPECT_NEAR(shadow, 40, 1e-12);
  // The intersection points lie at z = 5: outside this box, inside a raised one.
  EXPECT_EQ(mesh_->calculateArea(left, {1}), 0);
  const BoundingBoxTest raised(P(0, 0, 5), P(1, 0, 0), P(0, 1, 0), 2, 10, 0);
  // calculateArea tests the intersection points against the box and not the mesh vertices. The
  // raised box at z = 5 takes in two columns, 2 * 10 = 20.
  EXPECT_NEAR(mesh_->calculateArea(raised, {1}), 20, 1e-12);
  const BoundingBoxTest away(P(50, 50, 0), P(1, 0, 0), P(0, 1, 0), 1, 1, 0);
  // No triangle lies in this box, so there is no total to divide by, and -1 stands for no result.
  EXPECT_EQ(mesh_->calculateShadowProportion(away, {}), -1);
}

TEST_F(MarkedRaster, IntersectionPointsAndInversion) {
  const auto points = mesh_->getAllIntersectionPoints(MirrorTriangleMesh::INTERSECTION_POINT, {1});
  // Object 1 was struck from the vertices with x from 0 to 4, five columns of 11 points each.
  EXPECT_EQ(points.size(), 5u * 11u);
  EXPECT_EQ(points.front().first.z, 5);
  EXPECT_EQ(points.front().second, 1);
  // Here an empty set selects every vertex, unlike in calculateArea, where it gives 0.
  EXPECT_EQ(mesh_->getAllIntersectionPoints(MirrorTriangleMesh::VERTEX_POINT, {}).size(), 121u);
  EXPECT_EQ(mesh_->getAllIntersectionPoints(MirrorTriangleMesh::VERTEX_POINT, {}).front().first.z,
            0);

  // Hit counts 0, 1 and 3 on three vertices; everything else keeps 0.
  mesh_->resetVerticesInformations();
  mesh_->setMirrorVertexInformation(1, 0, P(0, 0));
  // Repeated calls with index 0 add up, so vertex 2 ends with a count of 3.
  for (int i = 0; i < 3; ++i) mesh_->setMirrorVertexInformation(2, 0, P(0, 0));
  mesh_->invertIntersectionInformations();
  // Inversion turns a count of 0 into 1 with object 0, and the count of 3 into 0 with object 1.
  // How many hits there were is lost, which is why the second inversion can only bring back 1.
  EXPECT_EQ(mesh_->getNrHitsOfVertex(0), 1);
  EXPECT_EQ(mesh_->vertices()[0].objectIndex, 0);
  EXPECT_EQ(mesh_->getNrHitsOfVertex(2), 0);
  EXPECT_EQ(mesh_->vertices()[2].objectIndex, 1);
  mesh_->invertIntersectionInformations();
  EXPECT_EQ(mesh_->getNrHitsOfVertex(2), 1);  // 3 is not restored
  EXPECT_EQ(mesh_->getNrHitsOfVertex(0), 0);
}

TEST_F(MarkedRaster, GeometryObjects) {
  // Only the triangles whose three corners struck one object.
  auto objects = mesh_->getViewObjects({});
  // The map is keyed by object index. The triangles of the mixed column belong to neither object
  // and are left out.
  ASSERT_EQ(objects.size(), 2u);
  const tTriangleListData& one = objects[1]->data.triangleList;
  EXPECT_STREQ(objects[1]->name, "ViewObjectsMirrorTriangeMesh_1");
  EXPECT_EQ(objects[1]->type, GT_TRIANGLE_LIST);
  EXPECT_EQ(one.numOfTriangles, 80);
  // Each triangle has three points of its own here, 80 * 3 = 240, even where neighbours share a
  // corner.
  EXPECT_EQ(one.numOfPoints, 240);
  EXPECT_EQ(one.listOfNormals, nullptr);
  // With points stored triangle by triangle, corner 2 of triangle 1 is point 1 * 3 + 2 = 5. The
  // corners are pointers into the object's own point list.
  EXPECT_EQ(one.listOfTriangles[1].vertices[2], &one.listOfPoints[5]);
  // The points are the places where the rays struck, at z = 5, and not the mesh vertices at z = 0.
  EXPECT_EQ(one.listOfPoints[0].z, 5);
  EXPECT_EQ(objects[2]->data.triangleList.numOfTriangles, 100);
  // The caller owns the returned objects and has to destroy each one.
  for (auto& entry : objects) EXPECT_EQ(DestroyGeoObj(&entry.second), 0);

  // Three vertices of the left column keep a free ray: the cells touching
  // them are no longer wholly obstructed.
  for (long i : {0L, 11L, 22L}) mesh_->setMirrorVertexInformation(i, 0, P(0, 0));
  // With false all triangles are exported, whatever their marks.
  kvs_geometry_object* all = mesh_->getMirrorGeometry(BoundingBoxTest(), false);
  ASSERT_NE(all, nullptr);
  const tTriangleListData& data = all->data.triangleList;
  EXPECT_STREQ(all->name, "MirrorTriangeMesh");
  // Unlike the view objects, this geometry shares its points: one point and one normal for each
  // mesh vertex.
  EXPECT_EQ(data.numOfPoints, 121);
  EXPECT_EQ(data.numOfNormals, 121);
  EXPECT_EQ(data.numOfTriangles, 200);
  EXPECT_EQ(data.listOfTriangles[0].normals[1], &data.listOfNormals[1]);
  EXPECT_EQ(data.listOfNormals[0].z, 1);
  DestroyGeoObj(&all);
  // With true a triangle is kept only if none of its corners has a free ray.
  kvs_geometry_object* obstructed = mesh_->getMirrorGeometry(BoundingBoxTest(), true);
  // The triangles to be left out are counted from the mesh itself, so the expected number doesn't
  // depend on how the raster splits its cells.
  int free_triangles = 0;
  for (const tMirrorTriangle& t : mesh_->triangles())
    for (long v : t.vertex)
      if (mesh_->getNrHitsOfVertex(v) > 0) {
        ++free_triangles;
        // One free corner is enough, and leaving the loop keeps a triangle from being counted
        // twice.
        break;
      }
  // If no triangle were affected, the next check would hold even without any filtering.
  EXPECT_GT(free_triangles, 0);
  EXPECT_EQ(obstructed->data.triangleList.numOfTriangles, 200 - free_triangles);
  DestroyGeoObj(&obstructed);
}

TEST_F(MarkedRaster, ContentsOfABox) {
  // The box is 2 wide, 1 deep and has no height. Points on its border count as inside, which gives
  // 3 * 2 = 6 vertices.
  const BoundingBoxTest corner(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 2, 1, 0);
  std::vector<tMirrorVertex> vertices;
  mesh_->getMirrorVerticesInBB(corner, vertices);
  ASSERT_EQ(vertices.size(), 6u);  // x 0..2, y 0..1
  EXPECT_EQ(vertices[1].point.x, 1);
  EXPECT_EQ(vertices[1].objectIndex, 1);
  std::vector<tMirrorTriangle> triangles;
  // A maximum of -1 turns the hit limit off, so both triangles of the two cells are returned.
  mesh_->getMirrorTrianglesInBB(corner, -1, triangles);
  EXPECT_EQ(triangles.size(), 4u);
  // Hit counts above the maximum leave a triangle out.
  mesh_->setMirrorVertexInformation(0, 0, P(0, 0));
  // The vector is emptied so that its size tells the result of the second query alone.
  triangles.clear();
  mesh_->getMirrorTrianglesInBB(corner, 0, triangles);
  // Vertex 0 now has a hit count of 1, above the maximum of 0. It is a corner of both triangles of
  // its cell, so only the two of the other cell remain.
  EXPECT_EQ(triangles.size(), 2u);
}

TEST_F(MarkedRaster, DebugAids) {
  MirrorTriangleMesh::MirrorVertices two;
  two[0].point = P(1, 2, 3);
  two[1].point = P(1.00005, 2, 3);
  two[2].point = P(9, 9, 9);
  korvel_test::CapturedOutput identical;
  // The first two points are 0.00005 apart, within the tolerance of 0.0001. The pair is printed
  // twice, once from each side, and both times with a positive difference.
  mesh_->testIdenticalVertices(two, 0.0001);
  EXPECT_EQ(identical.Out(),
            "*** identical points found: 1 2 3  -  1 2 3  -  0.000050 0.000000 0.000000\n"
            "*** identical points found: 1 2 3  -  1 2 3  -  0.000050 0.000000 0.000000\n");
  korvel_test::CapturedOutput neighbours;
  mesh_->printVertexNeighbours({{1, {0, 4}}});
  EXPECT_EQ(neighbours.Out(), "Vertex Neighbours:\nvertex[1]= 1 0 0: [ 0 (1)  4 (1)  ]\n");
}

TEST_F(MarkedRaster, StreamOutput) {
  for (long i : {0L, 1L, 2L}) mesh_->setMirrorVertexInformation(i, 0, P(0, 0));
  // Vertex 0 gets its second hit here, so the counts are 2 for vertex 0 and 1 for vertices 1 and
  // 2. The other 118 keep 0.
  mesh_->setMirrorVertexInformation(0, 0, P(0, 0));
  std::ostringstream out;
  out << *mesh_;
  std::ostringstream expected;
  // The percentages go through a stream with the same default precision as the output under test,
  // so the texts can be compared character by character.
  expected << "MirrorTriangleMesh contains 200 triangles and 121 vertices.\nhitsMap:\n"
           << " 0 hits: 118 (" << 118 * 100 / 121.0 << " %)\n"
           << " 1 hits: 2 (" << 200 / 121.0 << " %)\n"
           << " 2 hits: 1 (" << 100 / 121.0 << " %)\n";
  EXPECT_EQ(out.str(), expected.str());
  tGeoTriangleList empty{0, nullptr};
  std::ostringstream none;
  // Without vertices there is nothing to take a percentage of, so a fixed word replaces the table.
  none << MirrorTriangleMesh(empty);
  EXPECT_EQ(none.str(),
            "MirrorTriangleMesh contains 0 triangles and 0 vertices.\nhitsMap:\n [empty]\n");
}

TEST_F(MarkedRaster, VerticesAsObjReadByAssimp) {
  korvel_test::TempDir dir;
  const std::string path = dir.file("vertices.obj");
  {
    korvel_test::CapturedOutput captured;
    // Object 2 was struck from x = 5 to 10, that is 6 columns of 11 vertices, hence the last point
    // statement is 66.
    mesh_->writeVerticesAsOBJ(path, std::vector<long>{2});
    EXPECT_EQ(captured.Out(),
              "MirrorTriangleMeshVertices successfully written to '" + path + "'.\n");
  }
  const std::string text = Read(path);
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // beginning of the file.
  EXPECT_EQ(text.rfind("#\n# Korvel V3.9.17 OBJ-vertices of MirrorTriangleMesh\n", 0), 0u);
  EXPECT_NE(text.find("g intersectionObjectIndex_2\nv 5 0 0\n"), std::string::npos);
  EXPECT_NE(text.find("\np 66\n"), std::string::npos);
  EXPECT_EQ(text.find("\np 67\n"), std::string::npos);

  // All vertices in two groups; the point statements number the whole file.
  mesh_->writeVerticesAsOBJ(path, std::set<long>{});
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  unsigned vertices = 0, points = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    vertices += mesh->mNumVertices;
    // A point statement arrives in assimp as a face with a single index, so this counts the
    // statements and not the vertices.
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) points += mesh->mFaces[f].mNumIndices == 1;
    EXPECT_EQ(mesh->mPrimitiveTypes, static_cast<unsigned>(aiPrimitiveType_POINT));
  }
  EXPECT_EQ(vertices, 121u);
  // Numbers that began again at 1 in the second group would refer to the wrong vertices; OBJ
  // indices run through the whole file.
  EXPECT_EQ(points, 121u);
  EXPECT_EQ(dir.read(path).find("g intersectionObjectIndex_1\n") <
                dir.read(path).find("g intersectionObjectIndex_2\n"),
            true);
}

TEST_F(MarkedRaster, ObjFileThatCannotBeCreated) {
  korvel_test::TempDir dir;
  // The folder doesn't exist, so the file can't be created. The failure shows in the printed
  // message, and the call returns normally.
  const std::string path = dir.file("missing/vertices.obj");
  korvel_test::CapturedOutput captured;
  mesh_->writeVerticesAsOBJ(path, std::set<long>{});
  EXPECT_EQ(captured.Out(), "*** MirrorTriangleMesh::writeVerticesAsObj(): error opening '" + path +
                                "' for writing!\n");
  EXPECT_FALSE(std::ifstream(path).good());
}

// A write that fails part-way (here: past the file-size limit) keeps the
// file that was there and reports the file as not written.
TEST_F(MarkedRaster, FailedWriteKeepsThePreviousFile) {
  korvel_test::TempDir dir;
  const std::string path = dir.write("vertices.obj", "previous contents\n");
  // 41 * 41 = 1681 vertices need at least 8 bytes a line, more than 13000 bytes in all, which is
  // well over the limit of 8192 set below.
  TriangleSoup big = Raster(40, 40, 1);
  const tGeoTriangleList list = big.list();
  const MirrorTriangleMesh mesh(list);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process. When it is ignored, the write itself fails and the
  // code under test has to deal with that.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  std::string out;
  {
    korvel_test::CapturedOutput captured;
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    mesh.writeVerticesAsOBJ(path, std::set<long>{});
    // The limit holds for the whole process, so it is lifted straight after the call, before the
    // captured text is fetched.
    setrlimit(RLIMIT_FSIZE, &saved);
    out = captured.Out();
  }
  std::signal(SIGXFSZ, old_handler);
  // A failed write is reported with the same message as a file that can't be opened.
  EXPECT_EQ(out, "*** MirrorTriangleMesh::writeVerticesAsObj(): error opening '" + path +
                     "' for writing!\n");
  EXPECT_EQ(korvel_test::TempDir::read(path), "previous contents\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
  // Without the limit the file is replaced.
  mesh.writeVerticesAsOBJ(path, std::set<long>{});
  // The last point statement carries the number of all 1681 vertices, so the file is complete this
  // time.
  EXPECT_NE(korvel_test::TempDir::read(path).find("\np 1681\n"), std::string::npos);
}

TEST(MirrorTriangleMesh, StopWatchOnRequest) {
  // The variable has to be set before the mesh is built, because it is the constructor that prints
  // the timing.
  korvel_test::ScopedEnv env("KORVEL_PERFORM_MEASURE_MIRROR_VIEW_ANALYSIS", "1");
  TriangleSoup soup = Raster(2, 2, 1);
  const tGeoTriangleList list = soup.list();
  korvel_test::CapturedOutput captured;
  const MirrorTriangleMesh mesh(list);
  // Both the C and the C++ stream are flushed, so the message is complete whichever of them it was
  // written to.
  std::fflush(stdout);
  std::cout.flush();
  EXPECT_NE(captured.Out().find("MirrorTriangleMesh::MirrorTriangleMesh(): init triangle list"),
            std::string::npos);
}

}  // namespace KORVEL_UNITY_ID
