/*
 * Checks the text dump of geometry objects line by line. The tests fill a kvs_geometry_object, set
 * its type and the matching member of data, and pass it to Print, which lets GEOAUSG_KVSGeoObject
 * write to a temporary file and reads the text back. Lines cuts that text at its line breaks, and
 * HasLine looks for a whole line with its leading blanks, so a shift by one column fails a test.
 * The objects only point to their arrays, which therefore have to outlive the Print call.
 */
#include "base/geoausg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace KORVEL_UNITY_ID {

// Prints into a private temporary file and returns what was written.
std::string Print(const char* title, const kvs_geometry_object& obj, int* rc = nullptr) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  const int result = GEOAUSG_KVSGeoObject(f, title, &obj);
  if (rc) *rc = result;
  // The stream was just written, so it has to be repositioned before it is read; the dump begins
  // at offset 0.
  std::rewind(f);
  std::string text;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the line break. A text ending in two breaks leaves one empty last element:
  // "a\n\n" gives "a" and "".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Ignores where the line stands. A test that cares about the order has to index the vector
// instead.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Gives the expected indentation. A closing brace stands under its opening brace and members stand
// four columns further right. "   Daten  : struct {" has its brace at column 12 + 7 = 19, so its
// members begin at 23. For "segments[1] = struct {" at column 12 the brace is at 12 + 14 + 7 = 33
// and the members are at 37.
std::string Blanks(int n) { return std::string(n, ' '); }

TEST(GeoPrint, TypesWithoutPayloadDump) {
  kvs_geometry_object obj{};
  obj.type = GT_POINT;
  // The coordinates do not show up in the expected text: a point has a type name but no dump of
  // its data.
  obj.data.point = {1, 2, 3};
  int rc = 0;
  EXPECT_EQ(Print("Punkt", obj, &rc),
            "\nPunkt\n   Name   : <null pointer>\n   Type   : GT_POINT\n"
            "   Daten  : fuer diesen Typ noch nicht implementiert !\n\n");
  // The result is positive after a complete dump and negative after a failed write, as the
  // read-only stream below shows.
  EXPECT_GT(rc, 0);

  char name[] = "tri";
  obj.name = name;
  // Types without a name of their own must still give a complete dump, with the fallback text in
  // the type line.
  const struct {
    int type;
    const char* text;
  } names[] = {{GT_ALL, "GT_ALL"},
               {GT_LINE_SEGMENT, "GT_LINE_SEGMENT"},
               {GT_GROUP, "GT_GROUP"},
               {GT_TRIANGLE_LIST, "unbekannter geometrischer Typ"},
               {GT_SPHERE, "unbekannter geometrischer Typ"}};
  for (const auto& c : names) {
    obj.type = c.type;
    std::vector<std::string> lines = Lines(Print("T", obj));
    // Stops before the indexing below could run past the vector. The text opens with a line break,
    // so lines[0] is empty, lines[1] is the title, lines[2] the name and lines[3] the type.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], "   Name   : tri");
    EXPECT_EQ(lines[3], std::string("   Type   : ") + c.text);
  }

  // A stream that cannot be written: the last line break fails.
  FILE* ro = std::fopen("/dev/null", "r");
  ASSERT_NE(ro, nullptr);
  EXPECT_LT(GEOAUSG_KVSGeoObject(ro, "x", &obj), 0);
  std::fclose(ro);
}

TEST(GeoPrint, PolynomialCurve) {
  double limits[3] = {0, 0.5, 1};
  tCoefficient w0[2] = {{1, 2, 3}, {4, 5, 6}};
  tCoefficient w1[1] = {{7.25, 8, 9}};
  double den[2] = {1, 1};
  // The order of a segment is also the length of its weights and denominators: 2 for w0, 1 for w1.
  // The three limits enclose the two segments.
  tPolyCurveSegment segs[2] = {{2, w0, den}, {1, w1, den}};
  kvs_geometry_object obj{};
  obj.type = GT_POLYNOMIAL_CURVE;
  obj.data.polyCurve = {2, segs, limits, BT_POLYNOMIAL};
  int rc = 0;
  const std::vector<std::string> lines = Lines(Print("Kurve", obj, &rc));
  EXPECT_GT(rc, 0);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4], "   Daten  : struct {");
  EXPECT_EQ(lines[5], Blanks(23) + "numOfSegments = 2");
  // The address differs from run to run, so only the start of the line is compared; rfind with
  // position 0 matches nowhere else.
  EXPECT_EQ(lines[6].rfind(Blanks(23) + "segments = 0x", 0), 0u);
  EXPECT_TRUE(HasLine(lines, Blanks(19) + "}"));
  // Three limits, indices 0 to 2.
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "limits[0] = 0"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "limits[1] = 0.5"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "limits[2] = 1"));
  // Two segments have 2 + 1 limits. A fourth line would mean that the printer read past the array.
  EXPECT_FALSE(HasLine(lines, Blanks(12) + "limits[3] = 0"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "segments[1] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(37) + "order = 1"));
  EXPECT_TRUE(HasLine(lines, Blanks(33) + "}"));
  EXPECT_TRUE(HasLine(lines, Blanks(16) + "weights[1] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(40) + "u = 7.25"));
  // This is w0[1].w, from the first segment, while u = 7.25 above comes from w1[0] in the second.
  EXPECT_TRUE(HasLine(lines, Blanks(40) + "w = 6"));
  EXPECT_TRUE(HasLine(lines, Blanks(36) + "}"));
  EXPECT_EQ(lines.back(), "");  // the final line break
}

// The member column depends on the length of the index. "controlPts[9] = " has 16 characters, so
// the members stand at 12 + 16 + 7 + 4 = 39; "controlPts[12] = " has 17 and moves them to 40.
TEST(GeoPrint, TwoDigitIndicesShiftTheMembers) {
  std::vector<t3DPoint> pts(13);
  for (int i = 0; i < 13; ++i) pts[i] = {double(i), 0.5, -1};
  std::vector<double> weights(13, 1.0), knots(16, 0.0);
  kvs_geometry_object obj{};
  obj.type = GT_BSPLINE_CURVE;
  // The counts fit together: 13 control points and order 3 need 13 + 3 = 16 knots.
  obj.data.bsplineCurve = {BT_RATIONAL, 3, 16, knots.data(), 13, pts.data(), weights.data(), 0, 1};
  const std::vector<std::string> lines = Lines(Print("B", obj));
  EXPECT_TRUE(HasLine(lines, Blanks(23) + "bspType = BT_RATIONAL"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "controlPts[9] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(39) + "x = 9"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "controlPts[12] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(40) + "x = 12"));
  EXPECT_TRUE(HasLine(lines, Blanks(36) + "}"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "knots[15] = 0"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "weights[12] = 1"));

  // A value outside the known kinds must give the fallback text and leave the rest of the dump
  // intact.
  obj.data.bsplineCurve.bspType = 7;
  EXPECT_TRUE(HasLine(Lines(Print("B", obj)), Blanks(23) + "bspType = unbekannter B-Spline-Typ"));
}

TEST(GeoPrint, CurveOnSurfaceAndFace) {
  double knots[4] = {0, 0, 1, 1};
  tParamPoint ctrl[2] = {{0.1, 0.2}, {0.3, 0.4}};
  kvs_geometry_object obj{};
  obj.type = GT_CONS;
  tCurveOnSurface& c = obj.data.cons;
  c.numKnots = 4;
  c.knots = knots;
  c.numCtrlPoints = 2;
  c.ctrlPoints = ctrl;
  c.order = 2;
  c.actualSurface = {GT_BSPLINE_SURFACE, 3, 17, nullptr};
  c.sekCurveUpper = 1;
  std::vector<std::string> lines = Lines(Print("C", obj));
  EXPECT_TRUE(HasLine(lines, Blanks(23) + "weights = <null pointer>"));
  EXPECT_TRUE(HasLine(lines, Blanks(23) + "actualSurface = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(50) + "typeOfObj = GT_BSPLINE_SURFACE"));
  EXPECT_TRUE(HasLine(lines, Blanks(50) + "objGlobalID = 17"));
  EXPECT_TRUE(HasLine(lines, Blanks(46) + "}"));
  // Comes from a member that the test never sets: the zeros of obj{} print as GT_ALL.
  EXPECT_TRUE(HasLine(lines, Blanks(47) + "typeOfObj = GT_ALL"));
  EXPECT_TRUE(HasLine(lines, Blanks(39) + "v = 0.4"));
  // A null weights pointer gives the one line checked above and no element lines, even though
  // there are two control points.
  for (const std::string& l : lines) EXPECT_EQ(l.find("weights["), std::string::npos);

  // The parts differ in their global ID and limits, so the lines expected for index 1 cannot come
  // from index 0.
  tCurveOnSurfacePart parts[2] = {{{GT_CONS, 1, 2, nullptr}, 0, 0.5},
                                  {{GT_CONS, 1, 3, nullptr}, 0.5, 1}};
  tFaceBoundary boundary = {2, parts};
  kvs_geometry_object face{};
  face.type = GT_FACE;
  face.data.face = {1, &boundary, {GT_BSPLINE_SURFACE, 3, 17, nullptr}};
  lines = Lines(Print("F", face));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "boundaries[0] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(39) + "numOfCurveOnSurface = 2"));
  EXPECT_TRUE(HasLine(lines, Blanks(16) + "curveOnSurfaceParts[1] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(52) + "curveOnSurfaceId = struct {"));
  // Three nested structs add up: the part's members stand at 52, "curveOnSurfaceId = " has 19
  // characters, and 52 + 19 + 7 + 4 = 82.
  EXPECT_TRUE(HasLine(lines, Blanks(82) + "objGlobalID = 3"));
  EXPECT_TRUE(HasLine(lines, Blanks(78) + "}"));
  EXPECT_TRUE(HasLine(lines, Blanks(52) + "curveOnSurfaceUpper = 1"));
  EXPECT_TRUE(HasLine(lines, Blanks(48) + "}"));
}

TEST(GeoPrint, PolynomialSurfaceAndBSplineSurface) {
  // One segment in S has two limits and two segments in T have three, so a mix-up of the
  // directions would show.
  double ls[2] = {0, 1}, lt[3] = {0, 1, 2};
  tCoefficient r0[2] = {{1, 1, 1}, {2, 2, 2}};
  tCoefficient* w[1] = {r0};
  tPolySurfacePatch row[2] = {{1, 2, w, nullptr}, {1, 2, w, nullptr}};
  // Segments, weights and control points are arrays of row pointers, indexed [row][column], not
  // one flat block.
  tPolySurfacePatch* rows[1] = {row};
  kvs_geometry_object obj{};
  obj.type = GT_POLYNOMIAL_SURFACE;
  obj.data.polySurface = {1, 2, ls, lt, rows, BT_POLYNOMIAL};
  std::vector<std::string> lines = Lines(Print("S", obj));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "limitsT[2] = 2"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "segments[0][1] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(40) + "ordV = 2"));
  EXPECT_TRUE(HasLine(lines, Blanks(16) + "weights[0][1] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(43) + "v = 2"));
  EXPECT_TRUE(HasLine(lines, Blanks(39) + "}"));

  t3DPoint p0[2] = {{0, 0, 0}, {0, 1, 0}};
  t3DPoint* cp[1] = {p0};
  double wr[2] = {1, 0.5};
  double* wp[1] = {wr};
  double ku[2] = {0, 1}, kv[4] = {0, 0, 1, 1};
  kvs_geometry_object srf{};
  srf.type = GT_BSPLINE_SURFACE;
  // Order 1 with one point gives 2 knots in U, and order 2 with two points gives 4 in V.
  srf.data.bsplineSurface = {BT_POLYNOMIAL, 1, 2, 2, ku, 4, kv, 1, 2, cp, wp, 0, 1, 0, 1};
  lines = Lines(Print("S", srf));
  EXPECT_TRUE(HasLine(lines, Blanks(23) + "numOfControlPtsV = 2"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "knotsV[3] = 1"));
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "controlPts[0][1] = struct {"));
  EXPECT_TRUE(HasLine(lines, Blanks(42) + "y = 1"));
  EXPECT_TRUE(HasLine(lines, Blanks(38) + "}"));
  // The weights are printed because the pointer is set, although the type is BT_POLYNOMIAL.
  EXPECT_TRUE(HasLine(lines, Blanks(12) + "weights[0][1] = 0.5"));
}

}  // namespace KORVEL_UNITY_ID
