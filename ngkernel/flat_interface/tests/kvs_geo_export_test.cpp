// The target geometry exchange file: every record type written in export
// mode equals Python's %-rendering of the same values, line for line;
// missing arrays and negative counts cut the record with a message and
// "-1"; nothing is written unless exactly the export variable is set.
#include "ngkernel/flat_interface/kvs_geo_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;

// The lines a record should have, as Python expressions.
class Expected {
 public:
  Expected& s(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
      if (c == '\'' || c == '\\') quoted += '\\';
      quoted += c;
    }
    lines_.push_back(quoted + "'");
    return *this;
  }
  Expected& d(long n) {
    lines_.push_back("'%d' % " + std::to_string(n));
    return *this;
  }
  Expected& f(double x) {
    lines_.push_back("'%5.19f' % " + Hex(x));
    return *this;
  }
  Expected& p(double x, double y, double z) {
    lines_.push_back("'%5.19f %5.19f %5.19f' % (" + Hex(x) + ", " + Hex(y) + ", " + Hex(z) + ")");
    return *this;
  }
  Expected& p(const t3DPoint& q) { return p(q.x, q.y, q.z); }
  Expected& pair(double u, double v) {
    lines_.push_back("'%5.19f %5.19f' % (" + Hex(u) + ", " + Hex(v) + ")");
    return *this;
  }
  Expected& head(const char* name, int type) { return s("+++++").s(name).d(type); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static std::string Hex(double x) {
    std::ostringstream out;
    out << "float.fromhex('" << std::hexfloat << x << "')";
    return out.str();
  }
  std::vector<std::string> lines_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class KvsGeoExportTest : public kvs_test::KvsSession {
 protected:
  KvsGeoExportTest() {
    char buffer[4096];
    old_ = getcwd(buffer, sizeof buffer) ? buffer : "";
    EXPECT_EQ(chdir(dir_.path().c_str()), 0);
  }
  ~KvsGeoExportTest() override { EXPECT_EQ(chdir(old_.c_str()), 0); }

  std::string File() { return korvel_test::TempDir::read(dir_.file("KorvelTargetGeometry.dat")); }

  // Python's rendering of the expected lines.
  std::vector<std::string> Render(const std::vector<Expected>& records) {
    std::string script = "import sys\nlines = [\n";
    for (const Expected& e : records) {
      for (const std::string& l : e.lines()) script += "  " + l + ",\n";
    }
    script += "]\nopen(sys.argv[1], 'w').write(''.join(l + '\\n' for l in lines))\n";
    const std::string program = dir_.write("render.py", script);
    const std::string out = dir_.file("rendered.txt");
    EXPECT_EQ(korvel_test::RunTool({"/usr/bin/python3", program, out}), 0);
    return Lines(korvel_test::TempDir::read(out));
  }

  long Define(kvs_geometry_object& o) {
    long id = 0;
    return KVS_DefineTargetRestriObject(0, &o, &id);
  }

  korvel_test::TempDir dir_;
  std::string old_;
  ScopedEnv export_{"EXPORT_KV_TARGET_GEOM", std::string("")};
  ScopedEnv import_{"IMPORT_KV_TARGET_GEOM", std::nullopt};
};

TEST_F(KvsGeoExportTest, EveryTypeIsWrittenAsPythonRendersIt) {
  std::vector<Expected> expected;
  kvs_geometry_object o{};
  o.name = const_cast<char*>("Pt one");
  o.type = GT_POINT;
  o.data.point = {1.0 / 3, -2e-7, 123456.789};
  EXPECT_EQ(Define(o), KVSERR_OK);
  expected.push_back(Expected().head("Pt one", GT_POINT).p(o.data.point));

  for (int type : {GT_LINE, GT_LINE_SEGMENT}) {
    o = {};
    o.name = const_cast<char*>("Line");
    o.type = type;
    o.data.line = {{1, 2, 3}, {0.1, 0.2, 0.7}};
    EXPECT_EQ(Define(o), KVSERR_OK);
    expected.push_back(Expected().head("Line", type).p(1, 2, 3).p(0.1, 0.2, 0.7));
  }

  t3DPoint poly[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}};
  o = {};
  o.name = const_cast<char*>("Poly");
  o.type = GT_POLYLINE;
  o.data.polyline = {3, poly};
  EXPECT_EQ(Define(o), KVSERR_OK);
  expected.push_back(Expected().head("Poly", GT_POLYLINE).d(3).p(poly[0]).p(poly[1]).p(poly[2]));

  // Refused by the kernel, written all the same.
  tCoefficient coefficients[2] = {{1, 2, 3}, {4, 5, 6}};
  double denominators[2] = {1, 0.5};
  tPolyCurveSegment segment{2, coefficients, denominators};
  double limits[2] = {0, 1};
  o = {};
  o.name = const_cast<char*>("PolyCurve");
  o.type = GT_POLYNOMIAL_CURVE;
  o.data.polyCurve = {1, &segment, limits, BT_POLYNOMIAL};
  EXPECT_EQ(Define(o), KVSERR_UNKNOWN_OBJECT_TYPE);
  expected.push_back(Expected()
                         .head("PolyCurve", GT_POLYNOMIAL_CURVE)
                         .d(1)
                         .d(2)
                         .p(1, 2, 3)
                         .f(1)
                         .p(4, 5, 6)
                         .f(0.5)
                         .f(0)
                         .f(1)
                         .d(BT_POLYNOMIAL));

  o = {};
  o.name = const_cast<char*>("Arc");
  o.type = GT_CIRCLE;
  o.data.circle = {50, 10, 100, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(Define(o), KVSERR_OK);
  expected.push_back(
      Expected().head("Arc", GT_CIRCLE).f(50).f(10).f(100).p(1, 2, 3).p(1, 0, 0).p(0, 1, 0));

  o = {};
  o.name = const_cast<char*>("Plane");
  o.type = GT_PLANE;
  o.data.plane = {0, 0.6, 0.8, -12.5};
  EXPECT_EQ(Define(o), KVSERR_OK);
  expected.push_back(Expected().head("Plane", GT_PLANE).f(0).f(0.6).f(0.8).f(-12.5));

  tCoefficient row0[2] = {{1, 0, 0}, {0, 1, 0}}, row1[2] = {{0, 0, 1}, {1, 1, 1}};
  tCoefficient* patch_weights[2] = {row0, row1};
  double d0[2] = {1, 2}, d1[2] = {3, 4};
  double* patch_denominators[2] = {d0, d1};
  tPolySurfacePatch patch{2, 2, patch_weights, patch_denominators};
  tPolySurfacePatch* patch_row = &patch;
  double s_limits[2] = {0, 1}, t_limits[2] = {0, 2};
  o = {};
  o.name = const_cast<char*>("PolySurf");
  o.type = GT_POLYNOMIAL_SURFACE;
  o.data.polySurface = {1, 1, s_limits, t_limits, &patch_row, BT_RATIONAL};
  EXPECT_EQ(Define(o), KVSERR_UNKNOWN_OBJECT_TYPE);
  expected.push_back(Expected()
                         .head("PolySurf", GT_POLYNOMIAL_SURFACE)
                         .d(1)
                         .d(1)
                         .f(0)
                         .f(0)
                         .d(2)
                         .d(2)
                         .p(1, 0, 0)
                         .f(1)
                         .p(0, 1, 0)
                         .f(2)
                         .p(0, 0, 1)
                         .f(3)
                         .p(1, 1, 1)
                         .f(4)
                         .d(BT_RATIONAL));

  double knots[4] = {0, 0, 1, 1};
  t3DPoint control[2] = {{0, 0, 0}, {10, 0, 0}};
  double weights[2] = {1, 1};
  o = {};
  o.name = const_cast<char*>("Curve");
  o.type = GT_BSPLINE_CURVE;
  o.data.bsplineCurve = {BT_POLYNOMIAL, 2, 4, knots, 2, control, weights, 0, 1};
  EXPECT_EQ(Define(o), KVSERR_OK);
  expected.push_back(Expected()
                         .head("Curve", GT_BSPLINE_CURVE)
                         .d(BT_POLYNOMIAL)
                         .d(2)
                         .d(4)
                         .f(0)
                         .f(0)
                         .f(1)
                         .f(1)
                         .d(2)
                         .p(0, 0, 0)
                         .f(1)
                         .p(10, 0, 0)
                         .f(1)
                         .f(0)
                         .f(1));

  t3DPoint net0[2] = {{0, 0, 0}, {0, 10, 0}}, net1[2] = {{10, 0, 1}, {10, 10, 2}};
  t3DPoint* net[2] = {net0, net1};
  double w0[2] = {1, 1}, w1[2] = {1, 0.5};
  double* net_weights[2] = {w0, w1};
  o = {};
  o.name = const_cast<char*>("Surface");
  o.type = GT_BSPLINE_SURFACE;
  o.data.bsplineSurface = {BT_RATIONAL, 2,   2,           4, knots, 4, knots, 2,
                           2,           net, net_weights, 0, 1,     0, 1};
  long surface = 0;
  ASSERT_EQ(KVS_DefineTargetRestriObject(0, &o, &surface), KVSERR_OK);
  Expected se;
  se.head("Surface", GT_BSPLINE_SURFACE).d(BT_RATIONAL).d(2).d(2).d(4);
  for (double k : knots) se.f(k);
  se.d(4);
  for (double k : knots) se.f(k);
  se.d(2).d(2);
  se.p(net0[0]).f(1).p(net0[1]).f(1).p(net1[0]).f(1).p(net1[1]).f(0.5);
  se.f(0).f(1).f(0).f(1);
  expected.push_back(se);

  tParamPoint params[2] = {{0, 0}, {1, 0.5}};
  double cons_weights[2] = {1, 2};
  for (double* w : {cons_weights, static_cast<double*>(nullptr)}) {
    o = {};
    o.name = const_cast<char*>("Cons");
    o.type = GT_CONS;
    o.data.cons.numKnots = 4;
    o.data.cons.knots = knots;
    o.data.cons.numCtrlPoints = 2;
    o.data.cons.ctrlPoints = params;
    o.data.cons.weights = w;
    o.data.cons.order = 2;
    o.data.cons.actualSurface.objGlobalID = surface;
    o.data.cons.sekCurveLower = 0.25;
    o.data.cons.sekCurveUpper = 0.75;
    EXPECT_EQ(Define(o), KVSERR_OK);
    Expected c;
    c.head("Cons", GT_CONS).d(4).f(0).f(0).f(1).f(1).d(2).pair(0, 0).pair(1, 0.5);
    if (w) {
      c.d(2).f(1).f(2);
    } else {
      c.d(0);
    }
    c.d(2).f(0.25).f(0.75);
    expected.push_back(c);
  }

  tCurveOnSurfacePart parts[2] = {};
  tFaceBoundary boundaries[2] = {{2, parts}, {1, parts}};
  o = {};
  o.name = const_cast<char*>("Face");
  o.type = GT_FACE;
  o.data.face = {2, boundaries, {}};
  Define(o);  // refused (no such curves), written all the same
  expected.push_back(Expected().head("Face", GT_FACE).d(2).d(2).d(1));

  o = {};
  o.name = const_cast<char*>("Group");
  o.type = GT_GROUP;
  Define(o);
  expected.push_back(Expected().head("Group", GT_GROUP));

  t3DPoint vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  t3DTriangle triangle{{&vertices[0], &vertices[2], &vertices[1]}, {}, {}};
  o = {};
  o.name = const_cast<char*>("Mesh");
  o.type = GT_TRIANGLE_LIST;
  o.data.triangleList.numOfTriangles = 1;
  o.data.triangleList.listOfTriangles = &triangle;
  o.data.triangleList.numOfPoints = 3;
  o.data.triangleList.listOfPoints = vertices;
  EXPECT_EQ(Define(o), KVSERR_UNKNOWN_OBJECT_TYPE);
  expected.push_back(Expected()
                         .head("Mesh", GT_TRIANGLE_LIST)
                         .d(1)
                         .d(3)
                         .p(vertices[0])
                         .p(vertices[2])
                         .p(vertices[1])
                         .p(vertices[0])
                         .p(vertices[1])
                         .p(vertices[2]));

  const std::vector<std::string> rendered = Render(expected);
  ASSERT_EQ(rendered.size(), 166u);
  EXPECT_EQ(Lines(File()), rendered);
}

TEST_F(KvsGeoExportTest, APointAppendsOneRecordAndRecordsAccumulate) {
  kvs_geometry_object o{};
  o.name = const_cast<char*>("P");
  o.type = GT_POINT;
  o.data.point = {1, 2, 3};
  ASSERT_EQ(Define(o), KVSERR_OK);
  const std::vector<std::string> one = Lines(File());
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[0], "+++++");
  EXPECT_EQ(one[1], "P");
  EXPECT_EQ(one[2], "20301");
  EXPECT_EQ(one[3], "1.0000000000000000000 2.0000000000000000000 3.0000000000000000000");
  ASSERT_EQ(Define(o), KVSERR_OK);
  EXPECT_EQ(Lines(File()).size(), 8u);
  // A missing name: an empty name line, then the definition fails.
  o.name = nullptr;
  EXPECT_EQ(Define(o), KVSERR_DEFINE_TARGET_OBJECT);
  const std::vector<std::string> all = Lines(File());
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[9], "");
}

TEST_F(KvsGeoExportTest, OnlyTheExportVariableAloneWrites) {
  kvs_geometry_object o{};
  o.name = const_cast<char*>("P");
  o.type = GT_POINT;
  {
    ScopedEnv both("IMPORT_KV_TARGET_GEOM", std::string("1"));
    EXPECT_FALSE(kvs_target_geometry_export_mode());
    ASSERT_EQ(Define(o), KVSERR_OK);
  }
  {
    ScopedEnv none("EXPORT_KV_TARGET_GEOM", std::nullopt);
    EXPECT_FALSE(kvs_target_geometry_export_mode());
    ASSERT_EQ(Define(o), KVSERR_OK);
  }
  EXPECT_EQ(File(), "");
  EXPECT_TRUE(kvs_target_geometry_export_mode());
}

// Missing arrays and negative counts: the message, then "-1" as the last
// line of the record.
TEST_F(KvsGeoExportTest, MissingArraysCutTheRecord) {
  double knots[4] = {0, 0, 1, 1};
  t3DPoint row[2] = {{0, 0, 0}, {1, 0, 0}};
  t3DPoint* rows[2] = {row, nullptr};
  double wrow[2] = {1, 1};
  double* wrows[2] = {wrow, wrow};
  tPolyCurveSegment no_coefficients{2, nullptr, nullptr};
  tFaceBoundary boundaries[2] = {{1, nullptr}, {1, nullptr}};
  tCurveOnSurfacePart part{};
  boundaries[0].curveOnSurfaceParts = &part;
  struct Case {
    const char* what;
    kvs_geometry_object record;
    const char* message;
    std::vector<std::string> tail;  // the lines after the type code
  };
  std::vector<Case> cases;
  auto record = [](int type) {
    kvs_geometry_object o{};
    o.name = const_cast<char*>("X");
    o.type = type;
    return o;
  };
  {
    Case c{"polyline", record(GT_POLYLINE), "PolyLine export: Error array points is NULL", {"-1"}};
    c.record.data.polyline.numOfPoints = 2;
    cases.push_back(c);
    Case n{"negative",
           record(GT_POLYLINE),
           "PolyLine export: Error count numOfPoints is negative",
           {"-1"}};
    n.record.data.polyline.numOfPoints = -3;
    cases.push_back(n);
  }
  {
    Case c{"segments",
           record(GT_POLYNOMIAL_CURVE),
           "PolyLine export: Error array segments is NULL",
           {"-1"}};
    c.record.data.polyCurve.numOfSegments = 1;
    cases.push_back(c);
    Case s{"coefficients",
           record(GT_POLYNOMIAL_CURVE),
           "PolyLine export: Error array weights or denominator is NULL",
           {"1", "-1"}};
    s.record.data.polyCurve = {1, &no_coefficients, knots, 0};
    cases.push_back(s);
  }
  {
    Case c{"knots",
           record(GT_BSPLINE_CURVE),
           "BSplineCurve export: Error array knots is NULL",
           {"0", "2", "-1"}};
    c.record.data.bsplineCurve.order = 2;
    c.record.data.bsplineCurve.numOfKnots = 4;
    cases.push_back(c);
    Case w{"weights",
           record(GT_BSPLINE_CURVE),
           "BSplineCurve export: Error array controlPts or weights is NULL",
           {"0", "0", "0", "-1"}};
    w.record.data.bsplineCurve.numOfControlPts = 2;
    w.record.data.bsplineCurve.controlPts = row;
    cases.push_back(w);
  }
  {
    // A later missing row is caught before the net is written.
    Case c{"row",
           record(GT_BSPLINE_SURFACE),
           "PSplineSurface export: Error array controlPts or weights is NULL",
           {"1", "2", "2", "0", "0", "-1"}};
    c.record.data.bsplineSurface = {1, 2, 2, 0, knots, 0, knots, 2, 2, rows, wrows, 0, 1, 0, 1};
    cases.push_back(c);
    Case k{"knotsV",
           record(GT_BSPLINE_SURFACE),
           "PSplineSurface export: Error array knotsV is NULL",
           {"1", "2", "2", "0", "-1"}};
    k.record.data.bsplineSurface = {1, 2,       2,       0, nullptr, 4, nullptr, 0,
                                    0, nullptr, nullptr, 0, 1,       0, 1};
    cases.push_back(k);
  }
  {
    Case c{"cons",
           record(GT_CONS),
           "Cons export: Error array ctrlPoints or weights is NULL",
           {"0", "-1"}};
    c.record.data.cons.numCtrlPoints = 2;
    cases.push_back(c);
  }
  {
    Case c{"face",
           record(GT_FACE),
           "Face export: array curveOnSurfaceParts is NULL",
           {"2", "1", "-1"}};
    c.record.data.face = {2, boundaries, {}};
    cases.push_back(c);
  }
  {
    Case c{"points",
           record(GT_TRIANGLE_LIST),
           "TriangleList export: array listOfPoints is NULL",
           {"0", "-1"}};
    c.record.data.triangleList.numOfPoints = 3;
    cases.push_back(c);
    Case s{"surface",
           record(GT_POLYNOMIAL_SURFACE),
           "PolySurface export: Error array limitsS or segments is NULL",
           {"-1"}};
    s.record.data.polySurface.numOfSegmentsU = 1;
    cases.push_back(s);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    const std::string text = kvs_target_geometry_record(c.record);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("#KVExIm# -> ") + c.message + "\n");
    std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), c.tail);
  }
}

}  // namespace KORVEL_UNITY_ID
