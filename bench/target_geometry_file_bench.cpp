// The target geometry exchange file: 10,000 records of every kind (625
// blocks of a point, a line, a line segment, a polyline of 16 points, a
// polynomial curve of two segments, an arc, a plane, a polynomial surface of
// 2 x 2 patches, a B-spline curve of 10 control points, a triangle list of 8
// triangles, and a face: its bicubic 4 x 4 B-spline surface, four curves on
// it and the face itself), for the standard Man:
//
//   write        the peer: the kernel's exporter appends every record to a
//                new file, as it does in export mode for each target object;
//   read_parse   the reader over that file, every record built and handed
//                over to a definition that does nothing (the faces' parts
//                found as the kernel's targets of their names, made by one
//                full read beforehand), store copies of the faces made and
//                removed again;
//   read_define  the reader as the program runs it: each record defined as
//                a target object of the kernel (replacing the one of the
//                same name from the previous pass).
//
// Reported per file of 10,000 records; records_per_s.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/posture/kvexim.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_geo_export.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kBlocks = 625;
constexpr int kRecordsPerBlock = 16;

void Quiet(const char*) {}
long DefineNothing(long, kvs_geometry_object*, long* id) {
  *id = -1;
  return 0;
}

// The records of one block, with the arrays they point to.
struct Block {
  t3DPoint polyline[16];
  tCoefficient coefficients[5] = {{1, 2, 3}, {4, 5, 6}, {0.5, 0, 0}, {0, 0.25, 0}, {1, 1, 1}};
  double denominators[5] = {1, 0.5, 1, 1, 2};
  tPolyCurveSegment curveSegments[2];
  double curveLimits[3] = {0, 0.5, 1};
  tCoefficient patchRows[2][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 1}}};
  tCoefficient* patchWeights[2];
  double patchDenominatorRows[2][2] = {{1, 2}, {3, 4}};
  double* patchDenominators[2];
  tPolySurfacePatch patches[2][2];
  tPolySurfacePatch* patchGrid[2];
  double sLimits[3] = {0, 0.5, 1}, tLimits[3] = {0, 0.5, 1};
  double curveKnots[14];
  t3DPoint curvePoints[10];
  double curveWeights[10];
  t3DPoint meshPoints[9];
  t3DTriangle triangles[8];
  double surfaceKnots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  t3DPoint netRows[4][4];
  t3DPoint* net[4];
  double weightRows[4][4];
  double* netWeights[4];
  double consKnots[4] = {0, 0, 1, 1};
  tParamPoint consPoints[4][2] = {{{0.25, 0.25}, {0.75, 0.25}},
                                  {{0.75, 0.25}, {0.75, 0.75}},
                                  {{0.75, 0.75}, {0.25, 0.75}},
                                  {{0.25, 0.75}, {0.25, 0.25}}};
  tCurveOnSurfacePart parts[4] = {};
  tFaceBoundary boundary{4, parts};
  std::vector<std::string> names;
  std::vector<kvs_geometry_object> records;

  explicit Block(int b) {
    for (int i = 0; i < 16; ++i) polyline[i] = {i * 10.0, (i % 4) * 5.0, b * 0.5};
    curveSegments[0] = {2, coefficients, denominators};
    curveSegments[1] = {3, coefficients + 2, denominators + 2};
    for (int i = 0; i < 2; ++i) {
      patchWeights[i] = patchRows[i];
      patchDenominators[i] = patchDenominatorRows[i];
    }
    for (auto& row : patches)
      for (auto& p : row) p = {2, 2, patchWeights, patchDenominators};
    for (int i = 0; i < 2; ++i) patchGrid[i] = patches[i];
    for (int i = 0; i < 14; ++i) curveKnots[i] = i < 4 ? 0 : i >= 10 ? 1 : (i - 3) / 7.0;
    for (int i = 0; i < 10; ++i) {
      curvePoints[i] = {i * 100.0, (i % 3) * 50.0, b * 1.0};
      curveWeights[i] = 1;
    }
    for (int i = 0; i < 9; ++i) meshPoints[i] = {(i % 3) * 10.0, (i / 3) * 10.0, b * 1.0};
    for (int t = 0; t < 8; ++t) {
      const int cell = t / 2, x = cell % 2, y = cell / 2, k = y * 3 + x;
      const int corners[2][3] = {{k, k + 1, k + 4}, {k, k + 4, k + 3}};
      for (int c = 0; c < 3; ++c) triangles[t].vertices[c] = &meshPoints[corners[t % 2][c]];
    }
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        netRows[i][j] = {i * 300.0, j * 250.0, (i * j % 3) * 40.0 + b};
        weightRows[i][j] = 1;
      }
      net[i] = netRows[i];
      netWeights[i] = weightRows[i];
    }
    const std::string tag = "_" + std::to_string(b);
    for (const char* n : {"P", "L", "S", "PL", "PC", "ARC", "PLANE", "PS", "BC", "MESH", "SURF",
                          "C0", "C1", "C2", "C3", "FACE"})
      names.push_back(n + tag);
    records.resize(kRecordsPerBlock);
    for (int i = 0; i < kRecordsPerBlock; ++i) {
      records[i] = {};
      records[i].name = &names[i][0];
    }
    auto& r = records;
    r[0].type = GT_POINT;
    r[0].data.point = {1, 2, 3.0 + b};
    r[1].type = GT_LINE;
    r[1].data.line = {{0, 0, 0}, {0.25, 0.5, 1}};
    r[2].type = GT_LINE_SEGMENT;
    r[2].data.line = {{0, 0, 0}, {100, 200, 300.0 + b}};
    r[3].type = GT_POLYLINE;
    r[3].data.polyline = {16, polyline};
    r[4].type = GT_POLYNOMIAL_CURVE;
    r[4].data.polyCurve = {2, curveSegments, curveLimits, BT_RATIONAL};
    r[5].type = GT_CIRCLE;
    r[5].data.circle = {50, 0, 90, {10, 20, 30.0 + b}, {1, 0, 0}, {0, 1, 0}};
    r[6].type = GT_PLANE;
    r[6].data.plane = {0, 0.6, 0.8, -12.5 - b};
    r[7].type = GT_POLYNOMIAL_SURFACE;
    r[7].data.polySurface = {2, 2, sLimits, tLimits, patchGrid, BT_POLYNOMIAL};
    r[8].type = GT_BSPLINE_CURVE;
    r[8].data.bsplineCurve = {BT_RATIONAL, 4, 14, curveKnots, 10, curvePoints, curveWeights, 0, 1};
    r[9].type = GT_TRIANGLE_LIST;
    r[9].data.triangleList.numOfTriangles = 8;
    r[9].data.triangleList.listOfTriangles = triangles;
    r[9].data.triangleList.numOfPoints = 9;
    r[9].data.triangleList.listOfPoints = meshPoints;
    r[10].type = GT_BSPLINE_SURFACE;
    r[10].data.bsplineSurface = {
        BT_RATIONAL, 4, 4, 8, surfaceKnots, 8, surfaceKnots, 4, 4, net, netWeights, 0, 1, 0, 1};
    for (int c = 0; c < 4; ++c) {
      kvs_geometry_object& o = r[11 + c];
      o.type = GT_CONS;
      o.data.cons.numKnots = 4;
      o.data.cons.knots = consKnots;
      o.data.cons.numCtrlPoints = 2;
      o.data.cons.ctrlPoints = consPoints[c];
      o.data.cons.order = 2;
    }
    r[15].type = GT_FACE;
    r[15].data.face = {1, &boundary, {}};
  }
};

struct Fixture {
  korvel_test::StandardBodyInstallation installation;
  std::string dir;
  std::string file;
  long manikin = 0;
  std::vector<Block*> blocks;

  Fixture() {
    char pattern[] = "/tmp/korvel-exim-bench-XXXXXX";
    dir = mkdtemp(pattern);
    if (chdir(dir.c_str()) != 0) std::abort();
    file = dir + "/KorvelTargetGeometry.dat";
    if (KVS_Init() != KVSERR_OK || KGS_Init() != 0 ||
        korvel_test::CreateTypologyManikin("Man", &manikin) != KVSERR_OK ||
        KVS_SetActiveManikin(manikin) != KVSERR_OK)
      std::abort();
    for (int b = 0; b < kBlocks; ++b) blocks.push_back(new Block(b));
    KV_ExImSetLineFunc(Quiet);
  }
  ~Fixture() {
    for (Block* b : blocks) delete b;
    std::remove(file.c_str());
    rmdir(dir.c_str());
  }
  void write() {
    std::remove(file.c_str());
    setenv("EXPORT_KV_TARGET_GEOM", "1", 1);
    unsetenv("IMPORT_KV_TARGET_GEOM");
    for (Block* b : blocks)
      for (const kvs_geometry_object& o : b->records) kvs_write_target_geometry(o);
    unsetenv("EXPORT_KV_TARGET_GEOM");
  }
};

Fixture& Get() {
  static Fixture* f = new Fixture;
  return *f;
}

void Report(benchmark::State& state) {
  state.counters["records_per_s"] =
      benchmark::Counter(kBlocks * kRecordsPerBlock, benchmark::Counter::kIsIterationInvariantRate);
}

void write(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) f.write();
  Report(state);
}
BENCHMARK(write)->Unit(benchmark::kMillisecond);

void read_parse(benchmark::State& state) {
  Fixture& f = Get();
  f.write();
  KV_ExImSetDefineFunc(nullptr);
  KV_ExImRead(f.manikin);  // the faces' parts become targets
  KV_ExImSetDefineFunc(DefineNothing);
  long handed = 0;
  for (auto _ : state) handed = KV_ExImRead(f.manikin).handedOver;
  KV_ExImSetDefineFunc(nullptr);
  if (handed != kBlocks * kRecordsPerBlock) state.SkipWithError("records refused");
  Report(state);
}
BENCHMARK(read_parse)->Unit(benchmark::kMillisecond);

void read_define(benchmark::State& state) {
  Fixture& f = Get();
  f.write();
  KV_ExImSetDefineFunc(nullptr);
  long handed = 0;
  for (auto _ : state) handed = KV_ExImRead(f.manikin).handedOver;
  if (handed != kBlocks * kRecordsPerBlock) state.SkipWithError("records refused");
  Report(state);
}
BENCHMARK(read_define)->Unit(benchmark::kMillisecond);

}  // namespace
