// The scan-line raster and its outline tracing: cell fitting, triangle
// filling against an independent walk and a point-in-triangle oracle,
// queries, meshes and files read back by Python, stl and assimp, and the
// traced outlines measured with shapely.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/process.h"
#include "base/sanitizer.h"
#include "misc/iso5006/ScanLineAlg.h"
#include "misc/iso5006/ScanLineAlgPoly.h"
#include "misc/tests/misc_test_support.h"
#include "ngkernel/flat_interface/kvs_types.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// A raster whose cells can be set one by one.
class TestRaster : public ScanLineAlgPoly {
 public:
  explicit TestRaster(double resolution) : ScanLineAlgPoly(resolution) {}
  void set(int ix, int iy, int bit = 0) { setInternal(ix, iy, true, 1u << bit); }
  void unset(int ix, int iy, int bit = 0) { setInternal(ix, iy, false, 1u << bit); }
  int sizeX() const { return sizeX_; }
  int sizeY() const { return sizeY_; }
};

std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "";
}

// The filling as written out step by step (every step of every edge), the
// reference for the raster's faster walk.
std::vector<std::vector<bool>> ReferenceFill(const ScanLineAlg& r, int sx, int sy,
                                             std::vector<t2DPoint> p) {
  std::vector<std::vector<bool>> cells(sx, std::vector<bool>(sy, false));
  auto index = [&](const t2DPoint& q) {
    return std::make_pair(
        static_cast<long long>(std::trunc((q.x - r.getMinX()) / r.getRealResolutionX() + 0.5)),
        static_cast<long long>(std::trunc((q.y - r.getMinY()) / r.getRealResolutionY() + 0.5)));
  };
  std::map<long long, std::pair<long long, long long>> rows;
  auto add = [&](long long ix, long long iy) {
    auto it = rows.find(iy);
    if (it == rows.end())
      rows[iy] = {ix, ix};
    else
      it->second = {std::min(it->second.first, ix), std::max(it->second.second, ix)};
  };
  auto line = [&](std::pair<long long, long long> a, std::pair<long long, long long> b) {
    long long ix1 = a.first, iy1 = a.second, ix2 = b.first, iy2 = b.second;
    if (ix1 == ix2) {
      for (long long iy = std::min(iy1, iy2); iy <= std::max(iy1, iy2); ++iy) add(ix1, iy);
    } else if (iy1 == iy2) {
      for (long long ix = std::min(ix1, ix2); ix <= std::max(ix1, ix2); ++ix) add(ix, iy1);
    } else {
      long long dx = ix2 - ix1, dy = iy2 - iy1;
      if (std::llabs(dx) > std::llabs(dy)) {
        for (long long k = 0; k <= std::llabs(dx); ++k)
          add(ix1 + k * (dx > 0 ? 1 : -1),
              iy1 + static_cast<long long>(std::trunc(double(k) * dy / std::llabs(dx) + 0.5)));
      } else {
        for (long long k = 0; k <= std::llabs(dy); ++k)
          add(ix1 + static_cast<long long>(std::trunc(double(k) * dx / std::llabs(dy) + 0.5)),
              iy1 + k * (dy > 0 ? 1 : -1));
      }
    }
  };
  line(index(p[0]), index(p[1]));
  line(index(p[0]), index(p[2]));
  line(index(p[1]), index(p[2]));
  for (const auto& row : rows) {
    if (row.first < 0 || row.first >= sy) continue;
    if (row.second.second < 0 || row.second.first >= sx) continue;
    for (long long ix = std::max(0LL, row.second.first);
         ix <= std::min<long long>(sx - 1, row.second.second); ++ix)
      cells[ix][row.first] = true;
  }
  return cells;
}

// Signed distance of q from the triangle's border (positive inside).
double InsideDistance(const std::vector<t2DPoint>& p, t2DPoint q) {
  double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
  double d = 1e300;
  for (int i = 0; i < 3; ++i) {
    const t2DPoint a = p[i], b = p[(i + 1) % 3];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    double s = ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / len;
    if (area < 0) s = -s;
    d = std::min(d, s);
  }
  return d;
}

TEST(ScanLineRaster, FittingTheCells) {
  ScanLineAlg a(100);
  a.init(0, 1000, 0, 1050);
  int sx, sy;
  a.getInternalSize(sx, sy);
  EXPECT_EQ(sx, 11);
  EXPECT_DOUBLE_EQ(a.getRealResolutionX(), 100.0);
  EXPECT_EQ(sy, 12);
  EXPECT_NEAR(a.getRealResolutionY(), 1050.0 / 11, 1e-12);
  EXPECT_DOUBLE_EQ(a.getExternalCoords(11, 11).second, 1050.0);

  // An extent far shorter than a cell is one cell.
  ScanLineAlg thin(100);
  thin.init(0, 0.001, 0, 500);
  thin.getInternalSize(sx, sy);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 6);
  EXPECT_TRUE(thin.addTriangle({-1, -1}, {1, -1}, {0, 600}, 0, false));
  for (int iy = 0; iy < 6; ++iy) EXPECT_TRUE(thin.isSet(0, iy, 0)) << iy;

  struct Case {
    double resolution, x0, x1;
  } bad[] = {{0, 0, 1000},     {-5, 0, 1000}, {NAN, 0, 1000},   {INFINITY, 0, 1000},
             {1e-6, 0, 24000}, {1, 0, NAN},   {1, -INFINITY, 0}};
  for (const Case& c : bad) {
    ScanLineAlg r(c.resolution);
    EXPECT_EQ(Thrown([&] { r.init(c.x0, c.x1, 0, 24000); }), "Invalid Raster Size")
        << c.resolution << " " << c.x0 << " " << c.x1;
    r.getInternalSize(sx, sy);
    EXPECT_EQ(sx * sy, 0);
    EXPECT_FALSE(r.isSet(0, 0, 0));
  }
}

TEST(ScanLineRaster, HugeRasterUnderAnAddressSpaceLimit) {
#if KORVEL_ASAN || defined(KORVEL_SANITIZER_RUNTIME)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#else
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct rlimit limit = {1ul << 30, 1ul << 30};
    setrlimit(RLIMIT_AS, &limit);
    ScanLineAlg r(1.0);
    int code = 1;
    try {
      r.init(0, 46000, 0, 46000);  // 2.1e9 cells: allowed, but not in 1 GiB
    } catch (const char* text) {
      code = std::string(text) == "Invalid Raster Size" ? 0 : 2;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(ScanLineRaster, TrianglesFillTheCellsOfTheWalkAndOfTheOracle) {
  std::mt19937 rng(5006);
  std::uniform_real_distribution<double> coord(-300, 1300);
  ScanLineAlg r(10);
  r.init(0, 1000, 0, 800);
  int sx, sy;
  r.getInternalSize(sx, sy);
  const double cellSize = r.getRealResolutionX();
  int filled = 0;
  for (int n = 0; n < 300; ++n) {
    std::vector<t2DPoint> p(3);
    for (auto& q : p) q = {coord(rng), coord(rng) * 0.8};
    if (n % 10 == 0) p[2] = {p[0].x + 5e5, p[0].y + 3};  // thin, reaching far out
    r.clearRaster(0xFF, false);
    const bool drawn = r.addTriangle(p[0], p[1], p[2], 3, false);
    const auto reference = ReferenceFill(r, sx, sy, p);
    for (int ix = 0; ix < sx; ++ix) {
      for (int iy = 0; iy < sy; ++iy) {
        const bool set = r.isSet(ix, iy, 3);
        ASSERT_EQ(set, drawn && reference[ix][iy]) << n << " at " << ix << "," << iy;
        EXPECT_FALSE(r.isSet(ix, iy, 2));
        const auto xy = r.getExternalCoords(ix, iy);
        const double d = InsideDistance(p, {xy.first, xy.second});
        if (d > cellSize * 1.5) {
          EXPECT_TRUE(set) << n << " inside at " << ix << "," << iy;
        }
        // Corners snap to cells (cut toward zero left of and below the
        // extents) and a falling edge's steps are cut toward zero: a set
        // cell can lie up to three cells outside (the exact cells are the
        // reference walk's, above).
        if (d < -cellSize * 3.0) {
          EXPECT_FALSE(set) << n << " outside at " << ix << "," << iy << " d " << d << " tri "
                            << p[0].x << "," << p[0].y << " " << p[1].x << "," << p[1].y << " "
                            << p[2].x << "," << p[2].y;
        }
        filled += set;
      }
    }
    // Erasing the same triangle restores the plane.
    if (drawn) r.addTriangle(p[0], p[1], p[2], 3, true);
    for (int ix = 0; ix < sx; ++ix)
      for (int iy = 0; iy < sy; ++iy) ASSERT_FALSE(r.isSet(ix, iy, 3));
  }
  EXPECT_GT(filled, 100000);
  // Wholly outside, or with a corner that is no number: nothing drawn.
  EXPECT_FALSE(r.addTriangle({-5, 0}, {-1, 100}, {-3, 50}, 0, false));
  EXPECT_FALSE(r.addTriangle({10, 10}, {NAN, 100}, {500, 50}, 0, false));
  EXPECT_FALSE(r.addTriangle({10, 10}, {INFINITY, 100}, {500, 50}, 0, false));
}

TEST(ScanLineRaster, QueriesAndBitOperations) {
  TestRaster r(100);
  r.init(0, 1000, 0, 500);
  r.set(10, 5, 0);
  EXPECT_TRUE(r.isSet(1000.0, 500.0, 0));
  EXPECT_FALSE(r.isSet(1000.0001, 500.0, 0));
  EXPECT_TRUE(r.isSet(13, 8, 0));  // clamped to the last cell
  r.set(0, 0, 1);
  EXPECT_TRUE(r.isSet(-5, -5, 1));

  r.clearRaster(0xFF, false);
  r.set(2, 2, 1);
  r.set(2, 2, 4);
  r.set(3, 3, 1);
  r.conjunct(6, 1, 4);
  EXPECT_TRUE(r.isSet(2, 2, 6));
  EXPECT_FALSE(r.isSet(3, 3, 6));
  r.disjunct(7, 4, 1);
  EXPECT_TRUE(r.isSet(3, 3, 7));
  r.copy(0, 7);
  EXPECT_TRUE(r.isSet(3, 3, 0));

  TestRaster other(100);
  other.init(0, 1000, 0, 500);
  other.set(3, 3, 0);
  TestRaster small(100);
  small.init(0, 900, 0, 500);
  EXPECT_FALSE(r.conjunct(small));
  EXPECT_TRUE(r.conjunct(other));  // (2, 2) had bit 0 set, the other not
  EXPECT_FALSE(r.isSet(2, 2, 0));
  EXPECT_FALSE(r.isSet(2, 2, 4));  // the whole byte becomes the other's bit 0
  EXPECT_TRUE(r.isSet(3, 3, 0));

  struct RightHalf : ScanLineAlg::IgnorePoint {
    bool ignorePoint(double x, double) const override { return x > 500; }
  };
  r.clearRaster(0x01, true);
  r.cropRaster(RightHalf(), 0);
  EXPECT_TRUE(r.isSet(5, 0, 0));
  EXPECT_FALSE(r.isSet(6, 0, 0));
}

TEST(ScanLineRaster, MeshesOfRuns) {
  TestRaster r(100);
  r.init(0, 1000, 0, 300);
  EXPECT_EQ(Thrown([&] { r.createTriangleList(COORD_X, COORD_X, 0, 0); }),
            "identical coords in ScanLineAlg::createTriangleList()");
  r.set(4, 1);                                    // a single cell: a quad of zero width
  for (int ix = 7; ix <= 10; ++ix) r.set(ix, 1);  // reaches the last column
  r.set(0, 3);                                    // the last row only closes the quads below it
  t3DTriangleList mesh = r.createTriangleList(COORD_Y, COORD_Z, 42.0, 0);
  ASSERT_EQ(mesh.numOfPoints, 8);
  ASSERT_EQ(mesh.numOfTriangles, 4);
  // Raster X on the global y axis, raster Y on z, 42 on x.
  EXPECT_EQ(mesh.listOfPoints[0].x, 42.0);
  EXPECT_EQ(mesh.listOfPoints[0].y, 400.0);
  EXPECT_EQ(mesh.listOfPoints[1].y, 400.0);
  EXPECT_EQ(mesh.listOfPoints[0].z, 100.0);
  EXPECT_EQ(mesh.listOfPoints[2].z, 200.0);
  EXPECT_EQ(mesh.listOfPoints[4].y, 700.0);
  EXPECT_EQ(mesh.listOfPoints[5].y, 1000.0);
  EXPECT_EQ(mesh.listOfTriangles[0].vertices[2], &mesh.listOfPoints[3]);
  EXPECT_EQ(mesh.listOfTriangles[1].vertices[2], &mesh.listOfPoints[2]);
  MemFreeF2(&mesh.listOfPoints, __FILE__, __LINE__);
  MemFreeF2(&mesh.listOfTriangles, __FILE__, __LINE__);

  TestRaster one(100);
  one.init(0, 1000, 0, 0.001);
  one.set(2, 0);
  mesh = one.createTriangleList(COORD_X, COORD_Y, 0, 0);
  EXPECT_EQ(mesh.numOfPoints, 0);
  EXPECT_EQ(mesh.listOfPoints, nullptr);
}

std::string RunPython(const std::string& script, const std::vector<std::string>& args) {
  TempDir dir;
  const std::string file = dir.write("s.py", script);
  std::vector<const char*> argv = {"/usr/bin/python3", file.c_str()};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  korvel_test::CapturedOutput capture;
  int code = -1;
  EXPECT_EQ(PrcSpawn(argv.data(), PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 0) << capture.Err();
  return capture.Out();
}

TEST(ScanLineRaster, FilesReadByOtherReaders) {
  TempDir dir;
  TestRaster r(100);
  r.init(0, 600, 0, 300);  // 7 x 4 cells
  for (auto c : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {5, 1}, {6, 1}, {2, 2}, {3, 3}})
    r.set(c.first, c.second, 2);
  {
    korvel_test::CapturedOutput quiet;
    ASSERT_TRUE(r.writeAsPGM(dir.file("a.pgm"), 0, 2));
    ASSERT_TRUE(r.writeAsPGM(dir.file("b.pgm"), 14, 2));
    ASSERT_TRUE(r.writeTrianglesAsSTL(dir.file("a.stl"), COORD_X, COORD_Y, 5.0, 2));
    ASSERT_TRUE(r.writeTrianglesAsOBJ(dir.file("a.obj"), COORD_X, COORD_Y, 5.0, 2));
    EXPECT_FALSE(r.writeAsPGM(dir.file("no/dir/x.pgm"), 0, 2));
    EXPECT_NE(quiet.Out().find("*** ERROR opening "), std::string::npos);
  }
  // Python reads the pixels: minimum Y first, X along the line.
  const std::string pixels = RunPython(
      "import sys\n"
      "for name in sys.argv[1:]:\n"
      "    t = open(name).read().split('\\n')\n"
      "    assert t[0] == 'P2' and t[1].startswith('#') and t[3] == '1'\n"
      "    w, h = map(int, t[2].split())\n"
      "    rows = [list(map(int, t[4 + r].split())) for r in range(h)]\n"
      "    assert all(len(x) == w for x in rows)\n"
      "    print(w, h, ';'.join(''.join(map(str, x)) for x in rows))\n",
      {dir.file("a.pgm"), dir.file("b.pgm")});
  // Twice as wide, pixel c shows the cell nearest to c / 2 (rounded half
  // up): the first cell once, the last three times.
  EXPECT_EQ(pixels,
            "7 4 1100000;0000011;0010000;0001000\n"
            "14 8 11100000000000;00000000011111;00000000011111;00011000000000;"
            "00011000000000;00000110000000;00000110000000;00000110000000\n");
  const char* pamArgv[] = {"/usr/bin/pamfile", nullptr, nullptr};
  const std::string pgm = dir.file("a.pgm");
  pamArgv[1] = pgm.c_str();
  {
    korvel_test::CapturedOutput capture;
    int code = -1;
    ASSERT_EQ(PrcSpawn(pamArgv, PRC_WAIT, &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_NE(capture.Out().find("7 by 4"), std::string::npos) << capture.Out();
  }
  // STL: two facets per run, the area the runs' widths times the row height
  // (rows 0 to 2 close quads; the single cell of row 2 has no width).
  const std::string stl = RunPython(
      "import sys\nfrom stl import mesh\n"
      "m = mesh.Mesh.from_file(sys.argv[1])\n"
      "print(len(m.vectors), round(float(m.areas.sum()), 6))\n",
      {dir.file("a.stl")});
  EXPECT_EQ(stl, "6 20000.0\n");  // runs: [0,1] width 100, [5,6] width 100, [2] width 0
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(dir.file("a.obj"), 0);
  ASSERT_NE(scene, nullptr);
  unsigned faces = 0;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) faces += scene->mMeshes[i]->mNumFaces;
  EXPECT_EQ(faces, 6u);
}

// ------------------------------------------------------------ outlines

// The polygons as text for shapely: one "x y;x y;…" line each.
std::string PolygonText(const ScanLineAlgPoly::PolygonList& polygons) {
  std::ostringstream out;
  for (const auto& p : polygons) {
    const char* sep = "";
    for (const t3DPoint& q : p) {
      out << sep << q.x << " " << q.y;
      sep = ";";
    }
    out << "\n";
  }
  return out.str();
}

TEST(ScanLineOutlines, RingsAroundRegions) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::array<int, 4>> boxes;  // ix0, ix1, iy0, iy1 (inclusive)
    std::vector<std::array<int, 4>> holes;
    int rings;
  } cases[] = {
      {"rectangle", {{{10, 30, 8, 20}}}, {}, 1},
      {"two rectangles", {{{5, 15, 5, 15}}, {{30, 45, 20, 35}}}, {}, 2},
      {"ring with a hole", {{{10, 40, 10, 40}}}, {{{20, 30, 20, 30}}}, 2},
      {"touching the edges", {{{0, 20, 0, 15}}}, {}, 1},
      {"touching the far edges", {{{30, 49, 25, 39}}}, {}, 1},
  };
  for (const Case& c : cases) {
    TestRaster r(10);
    r.init(0, 490, 0, 390);  // 50 x 40 cells of 10
    for (const auto& b : c.boxes)
      for (int ix = b[0]; ix <= b[1]; ++ix)
        for (int iy = b[2]; iy <= b[3]; ++iy) r.set(ix, iy, 1);
    for (const auto& h : c.holes)
      for (int ix = h[0]; ix <= h[1]; ++ix)
        for (int iy = h[2]; iy <= h[3]; ++iy) r.unset(ix, iy, 1);
    const auto polygons = r.calculatePolygons(COORD_X, COORD_Y, 0.0, 1);
    ASSERT_EQ(static_cast<int>(polygons.size()), c.rings) << c.name;
    // Each ring closes and lies within two cells of its region's border
    // (the thinning cuts the corners by a cell).
    std::string borders;
    // A region's border runs half a cell outside its outer cells (and a
    // hole's half a cell outside the hole's cells).
    for (const auto& b : c.boxes)
      borders += std::to_string(b[0] * 10 - 5) + " " + std::to_string(b[1] * 10 + 5) + " " +
                 std::to_string(b[2] * 10 - 5) + " " + std::to_string(b[3] * 10 + 5) + "\n";
    for (const auto& h : c.holes)
      borders += std::to_string(h[0] * 10 - 5) + " " + std::to_string(h[1] * 10 + 5) + " " +
                 std::to_string(h[2] * 10 - 5) + " " + std::to_string(h[3] * 10 + 5) + "\n";
    const std::string out = RunPython(
        "import sys\nfrom shapely.geometry import LineString, box\n"
        "rings = [[tuple(map(float, p.split())) for p in l.split(';')]\n"
        "         for l in open(sys.argv[1]).read().splitlines()]\n"
        "boxes = [list(map(float, l.split())) for l in open(sys.argv[2]).read().splitlines()]\n"
        "def hausdorff(a, b):\n"
        "    def one(p, q):\n"
        "        n = int(p.length) + 1\n"
        "        return max(q.distance(p.interpolate(p.length * i / n)) for i in range(n + 1))\n"
        "    return max(one(a, b), one(b, a))\n"
        "for ring in rings:\n"
        "    closed = ring[0] == ring[-1]\n"
        "    line = LineString(ring)\n"
        "    d = min(hausdorff(line, box(b[0], b[2], b[1], b[3]).exterior) for b in boxes)\n"
        "    print('closed' if closed else 'open', 'near' if d <= 20.0 else 'far %.1f' % d)\n",
        {dir.write("rings.txt", PolygonText(polygons)), dir.write("boxes.txt", borders)});
    std::string expected;
    for (int i = 0; i < c.rings; ++i) expected += "closed near\n";
    EXPECT_EQ(out, expected) << c.name << "\n" << PolygonText(polygons);
  }
}

TEST(ScanLineOutlines, EmptyAndSmallRastersAndTheCache) {
  TestRaster clear(10);
  clear.init(0, 490, 0, 390);
  EXPECT_TRUE(clear.calculatePolygons(COORD_X, COORD_Y, 0, 0).empty());
  TestRaster narrow(10);
  narrow.init(0, 30, 0, 990);  // 4 x 100
  for (int ix = 0; ix < 4; ++ix)
    for (int iy = 10; iy < 50; ++iy) narrow.set(ix, iy);
  EXPECT_TRUE(narrow.calculatePolygons(COORD_X, COORD_Y, 0, 0).empty());

  TestRaster r(10);
  r.init(0, 490, 0, 390);
  for (int ix = 10; ix <= 30; ++ix)
    for (int iy = 8; iy <= 20; ++iy) r.set(ix, iy);
  EXPECT_EQ(Thrown([&] { r.calculatePolygons(COORD_Z, COORD_Z, 0, 0); }),
            "identical coords in ScanLineAlgPoly::createTriangleList()");
  const auto first = r.calculatePolygons(COORD_X, COORD_Z, 7.0, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.front().front().y, 7.0);
  // Served from the cache: a cell changed behind its back stays unseen …
  r.set(40, 30);
  r.set(41, 30);
  r.set(40, 31);
  r.set(41, 31);
  EXPECT_EQ(r.calculatePolygons(COORD_X, COORD_Z, 7.0, 0).size(), 1u);
  // … until a drawing operation marks the outlines stale.
  EXPECT_TRUE(r.addTriangle({400, 0}, {480, 0}, {440, 60}, 0, false));
  EXPECT_EQ(r.calculatePolygons(COORD_X, COORD_Z, 7.0, 0).size(), 3u);
}

TEST(ScanLineOutlines, WithoutSimplificationEveryCornerCellStays) {
  auto corners = [](const char* factor) {
    korvel_test::ScopedEnv env("KORVEL_SCAN_LINE_TOLERANCE_FACTOR_FOR_SIMPLIFYING_POLYGONS",
                               factor ? std::optional<std::string>(factor) : std::nullopt);
    TestRaster r(10);
    r.init(0, 490, 0, 390);
    for (int ix = 10; ix <= 30; ++ix)
      for (int iy = 8; iy <= 20; ++iy) r.set(ix, iy);
    const auto polygons = r.calculatePolygons(COORD_X, COORD_Y, 0, 0);
    return std::make_pair(r.toleranceFactor(), polygons.empty() ? 0 : polygons.front().size());
  };
  const auto plain = corners(nullptr);
  const auto none = corners("none");
  EXPECT_EQ(plain.first, 1.0);
  EXPECT_EQ(none.first, 0.0);
  EXPECT_GT(none.second, plain.second);
  EXPECT_LE(plain.second, 10u);  // the rectangle's corners (the ring's cut corners)
}

TEST(ScanLineOutlines, IsolatedCellsAreRemovedInside) {
  TestRaster r(10);
  r.init(0, 90, 0, 90);
  r.set(5, 5, 3);
  r.set(0, 0, 3);  // border cells stay
  r.set(2, 2, 1);
  r.set(3, 2, 1);  // a pair is no isolated cell
  r.removeIsolatedPoints(0);
  EXPECT_FALSE(r.isSet(5, 5, 3));
  EXPECT_TRUE(r.isSet(0, 0, 3));
  EXPECT_TRUE(r.isSet(2, 2, 1));
  EXPECT_TRUE(r.isSet(3, 2, 1));
}

}  // namespace KORVEL_UNITY_ID
