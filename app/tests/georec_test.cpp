// Geometry object and colour records: the bytes of each record kind
// against the layout, the round trip, and the readers' refusal of short or
// inflated streams.
#include "app/geometry/georec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/cm_interface.h"
#include "base/memory.h"
#include "base/str.h"

namespace KORVEL_UNITY_ID {

// The bytes a writer puts into a stream.
template <typename Write>
std::string Bytes(Write write) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  EXPECT_EQ(write(f), 0);
  std::string out(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(&out[0], 1, out.size(), f), out.size());
  std::fclose(f);
  return out;
}

// A stream holding the bytes.
FILE* Stream(const std::string& bytes) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Little-endian fields of the expected bytes.
struct Layout {
  std::string s;
  Layout& I(int32_t v) {
    for (int k = 0; k < 4; ++k)
      s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff);
    return *this;
  }
  Layout& D(double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) s += static_cast<char>((u >> (8 * k)) & 0xff);
    return *this;
  }
  Layout& F(float v) {
    int32_t u = 0;
    std::memcpy(&u, &v, 4);
    return I(u);
  }
  Layout& B(const std::string& b) {
    s += b;
    return *this;
  }
};

char* Dup(const char* s) { return StrNewF2(s, __FILE__, __LINE__); }

TEST(GeoRec, HeadsAndBodiesFollowTheLayout) {
  // A point without a name, a one-letter name, a group as head only.
  ScopedGeoObject point;
  point.r.type = GT_POINT;
  point.r.data.point = {1.5, -2, 3};
  EXPECT_EQ(Bytes([&](FILE* f) { return KV_GeoObjWrite(&point.r, f); }),
            Layout().I(0).I(GT_POINT).D(1.5).D(-2).D(3).s);
  point.r.name = Dup("P");
  EXPECT_EQ(Bytes([&](FILE* f) { return KV_GeoObjWrite(&point.r, f); }),
            Layout().I(2).B(std::string("P\0", 2)).I(GT_POINT).D(1.5).D(-2).D(3).s);
  ScopedGeoObject group;
  group.r.type = GT_GROUP;
  group.r.name = Dup("G");
  EXPECT_EQ(Bytes([&](FILE* f) { return KV_GeoObjWrite(&group.r, f); }),
            Layout().I(2).B(std::string("G\0", 2)).I(GT_GROUP).s);

  // A curve on surface without weights: w = 0, the surface's name, the
  // 16-byte reference block and the range.
  double knots[4] = {0, 0, 1, 1};
  tParamPoint pts[2] = {{0.1, 0.2}, {0.3, 0.4}};
  kvs_geometry_object cons{};
  cons.type = GT_CONS;
  cons.data.cons.numKnots = 4;
  cons.data.cons.knots = knots;
  cons.data.cons.numCtrlPoints = 2;
  cons.data.cons.ctrlPoints = pts;
  cons.data.cons.order = 2;
  cons.data.cons.actualSurface.objName = const_cast<char*>("PATCH");
  cons.data.cons.sekCurveId = {GT_BSPLINE_CURVE, 7, 7, nullptr};
  cons.data.cons.sekCurveLower = 0.25;
  cons.data.cons.sekCurveUpper = 0.75;
  Layout want;
  want.I(0).I(GT_CONS).I(2).I(4).I(2).I(0);
  for (double k : knots) want.D(k);
  for (const tParamPoint& p : pts) want.D(p.u).D(p.v);
  want.I(5).B("PATCH").I(GT_BSPLINE_CURVE).I(7).I(7).I(0).D(0.25).D(0.75);
  EXPECT_EQ(Bytes([&](FILE* f) { return KV_GeoObjWrite(&cons, f); }), want.s);

  // A face: one boundary of one segment (32-byte block, then its name) and
  // the face's surface name, absent here (length 0).
  tCurveOnSurfacePart part{{GT_CONS, 9, 9, const_cast<char*>("C1")}, 0.0, 1.0};
  tFaceBoundary boundary{1, &part};
  kvs_geometry_object face{};
  face.type = GT_FACE;
  face.data.face.numOfBoundaries = 1;
  face.data.face.boundaries = &boundary;
  EXPECT_EQ(Bytes([&](FILE* f) { return KV_GeoObjWrite(&face, f); }), Layout()
                                                                          .I(0)
                                                                          .I(GT_FACE)
                                                                          .I(1)
                                                                          .I(1)
                                                                          .I(GT_CONS)
                                                                          .I(9)
                                                                          .I(9)
                                                                          .I(0)
                                                                          .D(0.0)
                                                                          .D(1.0)
                                                                          .I(2)
                                                                          .B("C1")
                                                                          .I(0)
                                                                          .s);
}

// Each body read back equals what was written, field by field as the
// writer sees it (written again: the same bytes).
TEST(GeoRec, RoundTripsEveryBody) {
  std::vector<std::string> records;
  {
    ScopedGeoObject r;
    r.r.name = Dup("LINE");
    r.r.type = GT_LINE_SEGMENT;
    r.r.data.line = {{0, 0, 0}, {1, 2, 3}};
    records.push_back(Bytes([&](FILE* f) { return KV_GeoObjWrite(&r.r, f); }));
  }
  {
    t3DPoint p[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    kvs_geometry_object r{};
    r.type = GT_POLYLINE;
    r.data.polyline = {3, p};
    records.push_back(Bytes([&](FILE* f) { return KV_GeoObjWrite(&r, f); }));
  }
  {
    kvs_geometry_object r{};
    r.type = GT_CIRCLE;
    r.data.circle = {5, 0, 3.14, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}};
    records.push_back(Bytes([&](FILE* f) { return KV_GeoObjWrite(&r, f); }));
  }
  {
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    t3DPoint ctrl[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    double weights[4] = {1, 0.5, 0.5, 1};
    kvs_geometry_object r{};
    r.type = GT_BSPLINE_CURVE;
    r.data.bsplineCurve = {BT_RATIONAL, 4, 8, knots, 4, ctrl, weights, 0, 1};
    records.push_back(Bytes([&](FILE* f) { return KV_GeoObjWrite(&r, f); }));
  }
  {
    double knots[4] = {0, 0, 1, 1};
    t3DPoint row0[2] = {{0, 0, 0}, {0, 1, 0}}, row1[2] = {{1, 0, 0}, {1, 1, 1}};
    t3DPoint* ctrl[2] = {row0, row1};
    double w0[2] = {1, 1}, w1[2] = {1, 2};
    double* weights[2] = {w0, w1};
    kvs_geometry_object r{};
    r.type = GT_BSPLINE_SURFACE;
    r.data.bsplineSurface = {BT_RATIONAL, 2,    2,       4, knots, 4, knots, 2,
                             2,           ctrl, weights, 0, 1,     0, 1};
    records.push_back(Bytes([&](FILE* f) { return KV_GeoObjWrite(&r, f); }));
  }
  for (const std::string& bytes : records) {
    FILE* f = Stream(bytes);
    ScopedGeoObject back;
    ASSERT_EQ(KV_GeoObjRead(&back.r, f), 0);
    EXPECT_EQ(std::ftell(f), static_cast<long>(bytes.size()));
    std::fclose(f);
    EXPECT_EQ(Bytes([&](FILE* out) { return KV_GeoObjWrite(&back.r, out); }), bytes);
  }
  // Absent strings inside a body come back empty, not absent; a group has
  // no members; a curve on surface without weights keeps none.
  kvs_geometry_object cons{};
  cons.type = GT_CONS;
  ScopedGeoObject back;
  FILE* f = Stream(Bytes([&](FILE* out) { return KV_GeoObjWrite(&cons, out); }));
  ASSERT_EQ(KV_GeoObjRead(&back.r, f), 0);
  std::fclose(f);
  ASSERT_NE(back.r.data.cons.actualSurface.objName, nullptr);
  EXPECT_STREQ(back.r.data.cons.actualSurface.objName, "");
  EXPECT_EQ(back.r.data.cons.weights, nullptr);
  kvs_geometry_object group{};
  group.type = GT_GROUP;
  kvs_geometry_object groupBack{};
  groupBack.data.group.numOfObjects = 5;
  f = Stream(Bytes([&](FILE* out) { return KV_GeoObjWrite(&group, out); }));
  ASSERT_EQ(KV_GeoObjRead(&groupBack, f), 0);
  std::fclose(f);
  EXPECT_EQ(groupBack.name, nullptr);
  EXPECT_EQ(groupBack.data.group.numOfObjects, 0);
  EXPECT_EQ(groupBack.data.group.objects, nullptr);
}

TEST(GeoRec, ColourRecords) {
  ColorMaterial* m = nullptr;
  ASSERT_EQ(CM_CreateFromRGBA(0.25f, 0.5f, 0.75f, 1.0f, &m), 0);
  tFullMaterial full{};
  ASSERT_EQ(CM_GetFullMaterial(m, &full), 0);
  Layout want;
  want.I(1);
  for (const float* c : {full.ambient, full.diffuse, full.specular, full.emission})
    for (int k = 0; k < 4; ++k) want.F(c[k]);
  const std::string plain = Bytes([&](FILE* f) { return KV_GeoColWrite(m, f); });
  EXPECT_EQ(plain, Layout(want).I(0).I(0).s);
  // An eight-character texture name, and the invisible flag.
  ASSERT_EQ(CM_SetTextureFilename(m, "wood.png"), 0);
  ASSERT_EQ(CM_SetInvisibilityFlag(m, 1), 0);
  const std::string textured = Bytes([&](FILE* f) { return KV_GeoColWrite(m, f); });
  EXPECT_EQ(textured, Layout(want).I(8).B("wood.png").I(1).s);
  FILE* f = Stream(textured);
  ColorMaterial* back = nullptr;
  ASSERT_EQ(KV_GeoColRead(&back, f), 0);
  std::fclose(f);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(CM_GetTextureFilename(back), "wood.png");
  EXPECT_EQ(CM_IsInvisible(back), 1);
  EXPECT_EQ(CM_IsEqual(back, m), 1);
  CM_Destroy(&back);
  // No material: zeros; a presence flag of 0 gives none whatever follows.
  Layout none;
  none.I(0);
  for (int k = 0; k < 16; ++k) none.F(0);
  EXPECT_EQ(Bytes([&](FILE* f) { return KV_GeoColWrite(nullptr, f); }), Layout(none).I(0).I(0).s);
  std::string flagged = textured;
  flagged[0] = 0;
  f = Stream(flagged);
  back = reinterpret_cast<ColorMaterial*>(&f);
  ASSERT_EQ(KV_GeoColRead(&back, f), 0);
  std::fclose(f);
  EXPECT_EQ(back, nullptr);
  CM_Destroy(&m);
}

// A stream cut anywhere, or a count needing more bytes than follow, gives
// 1 and leaves the caller's record untouched (nothing allocated).
TEST(GeoRec, ShortOrInflatedStreamsAreRefused) {
  double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  t3DPoint ctrl[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  kvs_geometry_object curve{};
  curve.name = const_cast<char*>("CURVE");
  curve.type = GT_BSPLINE_CURVE;
  curve.data.bsplineCurve = {BT_POLYNOMIAL, 4, 8, knots, 4, ctrl, nullptr, 0, 1};
  const std::string bytes = Bytes([&](FILE* f) { return KV_GeoObjWrite(&curve, f); });
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    FILE* f = Stream(bytes.substr(0, cut));
    kvs_geometry_object r{};
    r.type = 4711;
    EXPECT_EQ(KV_GeoObjRead(&r, f), 1) << cut;
    std::fclose(f);
    EXPECT_EQ(r.type, 4711) << cut;
    EXPECT_EQ(r.name, nullptr) << cut;
  }
  // The knot count (after name length 6, the name, type, two fields) set
  // to a billion: refused before any allocation.
  std::string inflated = bytes;
  const std::size_t at = 4 + 6 + 4 + 4 + 4;
  const uint32_t huge = 1000000000u;
  for (int k = 0; k < 4; ++k) inflated[at + k] = static_cast<char>((huge >> (8 * k)) & 0xff);
  FILE* f = Stream(inflated);
  kvs_geometry_object r{};
  EXPECT_EQ(KV_GeoObjRead(&r, f), 1);
  std::fclose(f);
  // A B-spline curve or surface without knots or control points in a
  // direction is no curve or surface (and its record's release would keep
  // the arrays read before): refused.
  auto curveBody = [](int knots, int points) {
    Layout l;
    l.I(0).I(GT_BSPLINE_CURVE).I(BT_POLYNOMIAL).I(4).I(knots);
    for (int k = 0; k < knots; ++k) l.D(k);
    l.I(points);
    for (int k = 0; k < 4 * points; ++k) l.D(1);
    return l.D(0).D(1).s;
  };
  auto surfaceBody = [](int knotsU, int knotsV, int rows, int cols) {
    Layout l;
    l.I(0).I(GT_BSPLINE_SURFACE).I(BT_POLYNOMIAL).I(2).I(2).I(knotsU);
    for (int k = 0; k < knotsU; ++k) l.D(k);
    l.I(knotsV);
    for (int k = 0; k < knotsV; ++k) l.D(k);
    l.I(rows).I(cols);
    for (int k = 0; k < 4 * rows * cols; ++k) l.D(1);
    return l.D(0).D(1).D(0).D(1).s;
  };
  const struct {
    const char* what;
    std::string bytes;
    int expected;
  } kBodies[] = {
      {"curve of 4 knots and 2 points", curveBody(4, 2), 0},
      {"curve of 3 knots and no point", curveBody(3, 0), 1},
      {"curve of no knot and 2 points", curveBody(0, 2), 1},
      {"surface of 4 by 4 knots and 2 by 2 points", surfaceBody(4, 4, 2, 2), 0},
      {"surface of 3 by no knots", surfaceBody(3, 0, 2, 2), 1},
      {"surface of 4 by 4 knots and no row", surfaceBody(4, 4, 0, 2), 1},
  };
  for (const auto& c : kBodies) {
    SCOPED_TRACE(c.what);
    FILE* stream = Stream(c.bytes);
    kvs_geometry_object body{};
    EXPECT_EQ(KV_GeoObjRead(&body, stream), c.expected);
    std::fclose(stream);
    if (c.expected == 0) DestroyGeoObjCont(&body);
  }
  // A negative name length and a colour record cut short.
  f = Stream(Layout().I(-5).I(GT_POINT).s);
  EXPECT_EQ(KV_GeoObjRead(&r, f), 1);
  std::fclose(f);
  f = Stream(Layout().I(1).F(0.5f).s);
  ColorMaterial* m = nullptr;
  EXPECT_EQ(KV_GeoColRead(&m, f), 1);
  EXPECT_EQ(m, nullptr);
  std::fclose(f);
}

}  // namespace KORVEL_UNITY_ID
