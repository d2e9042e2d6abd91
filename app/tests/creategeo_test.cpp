// The create-geometry tool on the headless dialog model: every mode by
// typed inputs and by picks, previews and Create/Undo/Redo/Cancel, results
// against closed forms, and the error numbers.
#include "app/geometry/creategeo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/macroplay.h"
#include "app/core/undoredo.h"
#include "app/geometry/creategeo_special.h"
#include "app/geometry/geoutil2.h"
#include "app/shell/macrorec.h"
#include "app/tests/geoenv_fixture.h"
#include "geom/evalbyid.h"
#include "geom/groupobjects.h"
#include "geomkvs/kvsutilfunc.h"
#include "graphic/kdsmanikin.h"
#include "miscgeom/properties.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs_func_render.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace KORVEL_UNITY_ID {

class CreateGeoTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_CancelCollectingGeomEl();
    GeoEnvTest::TearDown();
  }
  // Opens the mode's window as the tool's buttons do.
  DM_ID Open(int mode, const char* window) {
    DM_ID w = KV_FindObject(window);
    EXPECT_NE(w, 0u) << window;
    BdmSetBoolean(w, DMA_visible, 0, 1);
    EXPECT_EQ(KV_InitSelectGeoElement(mode), 0) << mode;
    window_ = window;
    return w;
  }
  DM_ID F(const std::string& path) {
    DM_ID o = KV_FindObject((window_ + "." + path).c_str());
    EXPECT_NE(o, 0u) << path;
    return o;
  }
  void Set(const std::string& path, const std::string& text) {
    KV_SetStringNoRule(F(path), DMA_content, 0, text.c_str());
  }
  std::string Get(const std::string& path) {
    const char* t = BdmGetString(F(path), DMA_content, 0);
    return t ? t : "";
  }
  // Types a point into a box and lets the tool evaluate.
  int TypePoint(const std::string& box, double x, double y, double z) {
    Set(box + ".ET_x", Num(x) + " " + Num(y) + " " + Num(z));
    return KV_CreateGeoInputETChanged();
  }
  static std::string Num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
  }
  bool CreateAllowed() { return BdmGetBoolean(F("PB_Create"), DMA_sensitive, 0) != 0; }
  // The object an output box names now.
  unsigned long Output(const std::string& box) { return IdOf(Get(box + ".ET_Name")); }
  // A selection of one store object.
  struct Pick {
    KDS_InputList list{};
    KDS_InputElem elem{};
    explicit Pick(unsigned long id, long type) {
      elem.kind = KDS_INPUT_ENVIRON;
      elem.payload.environ.payloadKind = 0;
      elem.payload.environ.storeId = static_cast<int32_t>(id);
      elem.payload.environ.storeType = static_cast<int32_t>(type);
      list.count = 1;
      list.first = &elem;
    }
  };
  int PickObject(unsigned long id) {
    Pick p(id, TypeOf(id));
    return KV_CreateGeoWorkFunc(&p.list);
  }
  unsigned long MakeAt(const char* name, double x, double y, double z) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    p.r.data.point = t3DPoint{x, y, z};
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, name, 0), 0);
    return static_cast<unsigned long>(global);
  }
  unsigned long MakeRecord(kvs_geometry_object* r, const char* name) {
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(r, 0, &global, &local, name, 0), 0);
    return static_cast<unsigned long>(global);
  }
  // A bilinear B-spline surface over the four corners of (u, v) in
  // {0, 1}².
  unsigned long MakeSurface(const char* name, double size, double z = 0) {
    ScopedGeoObject s;
    const t3DPoint c[4] = {{0, 0, z}, {0, size, z}, {size, size, z}, {size, 0, z}};
    s.r.type = GT_BSPLINE_SURFACE;
    s.r.data.bsplineSurface.bspType = BT_POLYNOMIAL;
    KVSU_ComputeSurfaceThroughPoints(c, &s.r);
    s.r.type = GT_BSPLINE_SURFACE;
    return MakeRecord(&s.r, name);
  }
  int Previews() { return KV_CreateGeoPreviewCount(); }
  // A picked position: a point object there, picked and removed again.
  int PickOnPoint(const t3DPoint& p) {
    const unsigned long id = MakeAt("PICKED_AT", p.x, p.y, p.z);
    Pick pick(id, GT_POINT);
    const int rc = KV_CreateGeoWorkFunc(&pick.list);
    KV_UtilDeleteGeoObject("PICKED_AT");
    return rc;
  }
  std::string window_;
};

double Dist(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST_F(CreateGeoTest, SurfaceFromFourPointsPreviewCreateUndoRedoCancel) {
  Open(13, "W_KV_CreateSurface4Points");
  // Corners in order around the outline.
  const t3DPoint p[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 30}, {0, 100, 10}};
  // Inputs in any order: Create stays off until all four are read.
  EXPECT_NE(TypePoint("GB_Point3", p[2].x, p[2].y, p[2].z), 0);
  EXPECT_FALSE(CreateAllowed());
  EXPECT_NE(TypePoint("GB_Point1", p[0].x, p[0].y, p[0].z), 0);
  EXPECT_NE(TypePoint("GB_Point4", p[3].x, p[3].y, p[3].z), 0);
  EXPECT_EQ(TypePoint("GB_Point2", p[1].x, p[1].y, p[1].z), 0);
  EXPECT_TRUE(CreateAllowed());
  EXPECT_EQ(Previews(), 1);
  const unsigned long s = Output("GB_Object");
  ASSERT_NE(s, 0u);
  int highlighted = -1;
  // The corners around the patch's border: (0,0) p1, (0,1) p2, (1,1) p3,
  // (1,0) p4.
  const double uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    t3DPoint q{};
    ASSERT_EQ(EvalBSplineSurfaceById(s, uv[k][0], uv[k][1], &q), 0);
    EXPECT_LT(Dist(q, p[k]), 1e-9) << k;
  }
  (void)highlighted;
  // Re-evaluation replaces the preview.
  EXPECT_EQ(TypePoint("GB_Point2", 120, 0, 0), 0);
  EXPECT_EQ(Previews(), 1);
  EXPECT_EQ(TypeOf(s), 0) << "the old preview is gone";
  const std::string made = Get("GB_Object.ET_Name");
  Set("GB_Object.ET_Name", "my_surface");
  ASSERT_EQ(KV_CreateGeoElement(), 0);
  EXPECT_EQ(Previews(), 0);
  EXPECT_NE(IdOf("MY_SURFACE"), 0u);
  EXPECT_EQ(Get("GB_Object.ET_Name"), "MY_SURFACE");
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(IdOf("MY_SURFACE"), 0u);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_NE(IdOf("MY_SURFACE"), 0u);
  // A new preview (undo reset the tool: open it again), then Cancel:
  // nothing of it stays in store or graph.
  Open(13, "W_KV_CreateSurface4Points");
  for (int k = 0; k < 3; ++k) TypePoint("GB_Point" + std::to_string(k + 1), p[k].x, p[k].y, p[k].z);
  EXPECT_EQ(TypePoint("GB_Point4", 5, 5, 5), 0);
  const unsigned long preview = Output("GB_Object");
  ASSERT_NE(preview, 0u);
  ASSERT_EQ(KV_CancelCollectingGeomEl(), 0);
  EXPECT_EQ(TypeOf(preview), 0);
  EXPECT_EQ(GraphOf(GT_BSPLINE_SURFACE, preview), 0);
  EXPECT_NE(IdOf("MY_SURFACE"), 0u);
}

// The corners of a rectangle given around its outline make the rectangle:
// every corner on the surface, and the normal (the cross product of the
// parameter derivatives, by differences) the same way up everywhere, which a
// twisted bow-tie is not: its normal turns over inside.
TEST_F(CreateGeoTest, SurfaceFromFourPointsTakesTheCornersAroundTheOutline) {
  Open(13, "W_KV_CreateSurface4Points");
  const t3DPoint p[4] = {{400, -200, 0}, {700, -200, 0}, {700, 200, 0}, {400, 200, 0}};
  for (int k = 0; k < 4; ++k) TypePoint("GB_Point" + std::to_string(k + 1), p[k].x, p[k].y, p[k].z);
  const unsigned long s = Output("GB_Object");
  ASSERT_NE(s, 0u);
  const auto at = [&](double u, double v) {
    t3DPoint q{};
    EXPECT_EQ(EvalBSplineSurfaceById(s, u, v, &q), 0);
    return q;
  };
  for (const t3DPoint& corner : p) {
    double nearest = 1e30;
    for (double u : {0.0, 1.0})
      for (double v : {0.0, 1.0}) nearest = std::min(nearest, Dist(at(u, v), corner));
    EXPECT_LT(nearest, 1e-9) << corner.x << "," << corner.y;
  }
  // The normal's z at the first corner: each other place agrees with it.
  const double h = 1e-3;
  double first = 0;
  for (double u = 0.05; u < 1; u += 0.1)
    for (double v = 0.05; v < 1; v += 0.1) {
      const t3DPoint a = at(u, v), du = at(u + h, v), dv = at(u, v + h);
      const double nz = (du.x - a.x) * (dv.y - a.y) - (du.y - a.y) * (dv.x - a.x);
      if (first == 0) first = nz;
      EXPECT_GT(nz * first, 0) << "turned over at " << u << "," << v;
      EXPECT_NEAR(a.z, 0, 1e-9);
      EXPECT_GE(a.x, 400 - 1e-9);
      EXPECT_LE(a.x, 700 + 1e-9);
    }
  KV_CancelCollectingGeomEl();
}

TEST_F(CreateGeoTest, LinesPlanesCirclesAndMeshesAgainstClosedForms) {
  // Line through two points.
  Open(6, "W_KV_CreateLine2P");
  TypePoint("GB_Point1", 1, 2, 3);
  ASSERT_EQ(TypePoint("GB_Point2", 4, 6, 3), 0);
  {
    ScopedGeoObject l;
    ASSERT_EQ(KGS_GetData(GT_LINE, Output("GB_Object"), &l.r), 0);
    const double n = Dist(l.r.data.line.p2, t3DPoint{0, 0, 0});
    EXPECT_NEAR(std::fabs(l.r.data.line.p2.x / n), 0.6, 1e-9);
  }
  KV_CancelCollectingGeomEl();
  // Segment.
  Open(8, "W_KV_CreateLineSegment");
  TypePoint("GB_Point1", 1, 2, 3);
  ASSERT_EQ(TypePoint("GB_Point2", 4, 6, 3), 0);
  {
    ScopedGeoObject l;
    ASSERT_EQ(KGS_GetData(GT_LINE_SEGMENT, Output("GB_Object"), &l.r), 0);
    EXPECT_LT(Dist(l.r.data.line.p2, t3DPoint{4, 6, 3}), 1e-9);
  }
  KV_CancelCollectingGeomEl();
  // Circle through three points: centre and radius.
  Open(15, "W_KV_CreateCircle3P");
  TypePoint("GB_Point1", 10, 0, 5);
  TypePoint("GB_Point2", 0, 10, 5);
  ASSERT_EQ(TypePoint("GB_Point3", -10, 0, 5), 0);
  {
    ScopedGeoObject c;
    ASSERT_EQ(KGS_GetData(GT_CIRCLE, Output("GB_Circle"), &c.r), 0);
    EXPECT_NEAR(c.r.data.circle.radius, 10, 1e-9);
    EXPECT_LT(Dist(c.r.data.circle.center, t3DPoint{0, 0, 5}), 1e-9);
    EXPECT_NEAR(c.r.data.circle.endAngle - c.r.data.circle.startAngle, 6.283185307179586, 1e-9);
  }
  KV_CancelCollectingGeomEl();
  // Normal plane: n·x = n·p; a zero direction is 332.
  Open(12, "W_KV_CreateNormalPlane");
  TypePoint("GB_Point", 0, 0, 7);
  EXPECT_EQ(TypePoint("GB_Direction", 0, 0, 0.000001), 332);
  EXPECT_FALSE(CreateAllowed());
  ASSERT_EQ(TypePoint("GB_Direction", 0, 0, 2), 0);
  EXPECT_TRUE(CreateAllowed());
  {
    ScopedGeoObject pl;
    ASSERT_EQ(KGS_GetData(GT_PLANE, Output("GB_Plane"), &pl.r), 0);
    EXPECT_LT(Dist(pl.r.data.planePV.normal, t3DPoint{0, 0, 1}), 1e-9);
    EXPECT_NEAR(pl.r.data.planePV.point.z, 7, 1e-9);
    EXPECT_EQ(Get("GB_Plane.ET_d"), "7.0");
  }
  KV_CancelCollectingGeomEl();
  // Axis planes through the point; none checked gives 23.
  Open(10, "W_KV_CreateAxisPlane");
  const struct {
    const char* button;
    t3DPoint normal;
  } axes[] = {{"RB_xyPlane", {0, 0, 1}}, {"RB_yzPlane", {1, 0, 0}}, {"RB_xzPlane", {0, 1, 0}}};
  for (const auto& a : axes) {
    for (const auto& b : axes) BdmSetBoolean(F(b.button), DMA_active, 0, &a == &b);
    ASSERT_EQ(TypePoint("GB_Point", 3, 4, 5), 0) << a.button;
    ScopedGeoObject pl;
    ASSERT_EQ(KGS_GetData(GT_PLANE, Output("GB_Plane"), &pl.r), 0);
    EXPECT_LT(Dist(pl.r.data.planePV.normal, a.normal), 1e-9) << a.button;
    EXPECT_LT(Dist(pl.r.data.planePV.point, t3DPoint{3, 4, 5}), 1e-9) << a.button;
  }
  for (const auto& b : axes) BdmSetBoolean(F(b.button), DMA_active, 0, 0);
  EXPECT_EQ(TypePoint("GB_Point", 3, 4, 5), 23);
  KV_CancelCollectingGeomEl();
  // Parallel plane: 156 no name, 132 unknown, 47 a point; a plane's axes.
  MakeAt("PP", 1, 1, 1);
  Open(11, "W_KV_CreateParPlane");
  EXPECT_EQ(TypePoint("GB_Point", 0, 0, 50), 156);
  Set("GB_Object.ET_Name", "nothing");
  EXPECT_EQ(KV_CreateGeoInputETChanged(), 132);
  Set("GB_Object.ET_Name", "PP");
  EXPECT_EQ(KV_CreateGeoInputETChanged(), 47);
  ScopedGeoObject xy;
  xy.r.type = GT_PLANE;
  xy.r.data.planePV = CPlanePV{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  MakeRecord(&xy.r, "XY");
  Set("GB_Object.ET_Name", "xy");
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  {
    ScopedGeoObject pl;
    ASSERT_EQ(KGS_GetData(GT_PLANE, Output("GB_Plane"), &pl.r), 0);
    EXPECT_LT(Dist(pl.r.data.planePV.normal, t3DPoint{0, 0, 1}), 1e-9);
    EXPECT_NEAR(pl.r.data.planePV.point.z, 50, 1e-9);
  }
  // The plane edited in its texts is read back with conversion.
  Set("GB_Plane.ET_a", "0");
  Set("GB_Plane.ET_b", "2");
  Set("GB_Plane.ET_c", "0");
  Set("GB_Plane.ET_d", "8");
  ASSERT_EQ(KV_CreateGeoOutputETChanged(), 0);
  {
    ScopedGeoObject pl;
    ASSERT_EQ(KGS_GetData(GT_PLANE, Output("GB_Plane"), &pl.r), 0);
    EXPECT_NEAR(pl.r.data.planePV.point.y, 4, 1e-9);
  }
  KV_CancelCollectingGeomEl();
  // Circle on a plane: radius 43 when not positive.
  Open(16, "W_KV_CreateCircle");
  Set("GB_Plane.ET_Name", "XY");
  TypePoint("GB_Point", 1, 2, 0);
  Set("GB_Radius.ET_Radius", "-1");
  EXPECT_EQ(KV_CreateGeoInputETChanged(), 43);
  Set("GB_Radius.ET_Radius", "12.5");
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  {
    ScopedGeoObject c;
    ASSERT_EQ(KGS_GetData(GT_CIRCLE, Output("GB_Circle"), &c.r), 0);
    EXPECT_EQ(c.r.data.circle.radius, 12.5);
    EXPECT_LT(Dist(c.r.data.circle.minorAxis, t3DPoint{0, 1, 0}), 1e-9);
  }
  KV_CancelCollectingGeomEl();
  // One triangle in the order given.
  Open(18, "W_KV_CreateTMFrom3Points");
  TypePoint("GB_Point1", 0, 0, 0);
  TypePoint("GB_Point2", 1, 0, 0);
  ASSERT_EQ(TypePoint("GB_Point3", 0, 1, 0), 0);
  {
    ScopedGeoObject m;
    ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, Output("GB_Object"), &m.r), 0);
    ASSERT_EQ(m.r.data.triangleList.numOfTriangles, 1);
    EXPECT_EQ(m.r.data.triangleList.listOfTriangles[0].vertices[1]->x, 1);
  }
}

TEST_F(CreateGeoTest, PointsFromObjectsAndPicks) {
  // End points of a circle at its angles.
  ScopedGeoObject c;
  c.r.type = GT_CIRCLE;
  c.r.data.circle = tCircle{10, 0, M_PI / 2, {1, 1, 1}, {2, 0, 0}, {0, 3, 0}};
  MakeRecord(&c.r, "ARC");
  Open(3, "W_KV_CreateEndPointsFromCurve");
  Set("GB_Object.ET_Name", "ARC");
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  EXPECT_EQ(Get("GB_Point1.ET_x") + " " + Get("GB_Point1.ET_y"), "11.0 1.0");
  EXPECT_EQ(Get("GB_Point2.ET_x") + " " + Get("GB_Point2.ET_y"), "1.0 11.0");
  EXPECT_EQ(Previews(), 2);
  // An output whose check box is off is neither previewed nor created.
  BdmSetBoolean(F("GB_Point2.CB_Create"), DMA_active, 0, 0);
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  EXPECT_EQ(Previews(), 1);
  Set("GB_Point1.ET_Name", "BAD\xE4NAME");
  EXPECT_EQ(KV_CreateGeoElement(), 156);
  Set("GB_Point1.ET_Name", "ARC_START");
  ASSERT_EQ(KV_CreateGeoElement(), 0);
  EXPECT_NE(IdOf("ARC_START"), 0u);
  KV_CancelCollectingGeomEl();

  // The vertex points of a B-spline surface.
  MakeSurface("SURF", 40, 2);
  Open(4, "W_KV_CreateVertexPoints");
  Set("GB_Object.ET_Name", "surf");
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  EXPECT_EQ(Get("GB_Point2.ET_y"), "40.0");
  EXPECT_EQ(Get("GB_Point3.ET_x"), "40.0");
  EXPECT_EQ(Get("GB_Point4.ET_z"), "2.0");
  Set("GB_Object.ET_Name", "ARC");
  EXPECT_EQ(KV_CreateGeoInputETChanged(), 47);
  KV_CancelCollectingGeomEl();

  // The projected point equals the archive's nearest point.
  Open(5, "W_KV_CreatePointProjected");
  Set("GB_Object.ET_Name", "SURF");
  ASSERT_EQ(TypePoint("GB_InputPoint", 10, 20, 30), 0);
  const unsigned long probe = MakeAt("PROBE", 10, 20, 30);
  t3DPoint onA{}, onB{};
  ASSERT_EQ(KV_CalcDistance(probe, IdOf("SURF"), &onA, &onB, nullptr), 0);
  EXPECT_EQ(Get("GB_Point.ET_z"), "2.0000");
  EXPECT_NEAR(std::atof(Get("GB_Point.ET_x").c_str()), onB.x, 1e-4);
  KV_CancelCollectingGeomEl();

  // Picked points go into the boxes in turn; a picked line fills the
  // direction of a parallel line.
  const unsigned long a = MakeAt("PA", 1, 2, 3);
  ScopedGeoObject seg;
  seg.r.type = GT_LINE_SEGMENT;
  seg.r.data.line = CLine{{0, 0, 0}, {0, 0, 5}};
  const unsigned long s = MakeRecord(&seg.r, "SEG");
  Open(7, "W_KV_CreateParLine");
  EXPECT_NE(PickObject(a), 0);
  EXPECT_EQ(Get("GB_Point.ET_Name"), "PA");
  ASSERT_EQ(PickObject(s), 0);
  EXPECT_EQ(Get("GB_Direction.ET_z"), "5.000");
  ScopedGeoObject l;
  ASSERT_EQ(KGS_GetData(GT_LINE, Output("GB_Object"), &l.r), 0);
  EXPECT_LT(Dist(l.r.data.line.p1, t3DPoint{1, 2, 3}), 1e-9);
  KV_CancelCollectingGeomEl();

  // A typed name of a point fills the box; of another type 47, unknown 132.
  Open(1, "W_KV_CreatePointFromCoords");
  Set("GB_Point.ET_Name", "pa");
  EXPECT_EQ(KV_CreateGeoInputNameChanged(F("GB_Point")), 0);
  EXPECT_EQ(Get("GB_Point.ET_y"), "2.0");
  Set("GB_Point.ET_Name", "SURF");
  EXPECT_EQ(KV_CreateGeoInputNameChanged(F("GB_Point")), 47);
  EXPECT_EQ(Get("GB_Point.ET_y"), "");
  Set("GB_Point.ET_Name", "NONE");
  EXPECT_EQ(KV_CreateGeoInputNameChanged(F("GB_Point")), 132);
}

TEST_F(CreateGeoTest, DirectionFromTwoPickedOrNamedPoints) {
  const unsigned long base = MakeAt("BASE", 0, 0, 7);
  const unsigned long a = MakeAt("DA", 1, 2, 3);
  const unsigned long b = MakeAt("DB", 4, 6, 3);
  MakeAt("DC", 1, 1, 1);
  MakeAt("DD", 1, 1, 4);
  Open(12, "W_KV_CreateNormalPlane");
  // The base point, then the focus is on the direction box: two picks
  // there give second minus first, without a name.
  ASSERT_NE(PickObject(base), 0);
  EXPECT_EQ(Get("GB_Point.ET_Name"), "BASE");
  EXPECT_NE(PickObject(a), 0);
  EXPECT_EQ(Get("GB_Point.ET_Name"), "BASE");
  EXPECT_FALSE(CreateAllowed());
  ASSERT_EQ(PickObject(b), 0);
  EXPECT_EQ(Get("GB_Direction.ET_x"), "3.000");
  EXPECT_EQ(Get("GB_Direction.ET_y"), "4.000");
  EXPECT_EQ(Get("GB_Direction.ET_z"), "0.000");
  EXPECT_EQ(Get("GB_Direction.ET_Name"), "");
  EXPECT_TRUE(CreateAllowed());
  {
    ScopedGeoObject pl;
    ASSERT_EQ(KGS_GetData(GT_PLANE, Output("GB_Plane"), &pl.r), 0);
    EXPECT_LT(Dist(pl.r.data.planePV.normal, t3DPoint{0.6, 0.8, 0}), 1e-9);
    EXPECT_LT(Dist(pl.r.data.planePV.point, t3DPoint{0, 0, 7}), 1e-9);
  }
  // The focus went back to the point box: the next pick is a base point.
  ASSERT_EQ(PickObject(a), 0);
  EXPECT_EQ(Get("GB_Point.ET_Name"), "DA");
  EXPECT_EQ(Get("GB_Direction.ET_x"), "3.000");

  // Leaving the direction box after one point drops that point.
  KV_CreateGeoSetFocus(F("GB_Direction"));
  PickObject(b);
  KV_CreateGeoSetFocus(F("GB_Point"));
  KV_CreateGeoSetFocus(F("GB_Direction"));
  PickObject(base);
  PickObject(a);
  EXPECT_EQ(Get("GB_Direction.ET_x"), "1.000");
  EXPECT_EQ(Get("GB_Direction.ET_y"), "2.000");
  EXPECT_EQ(Get("GB_Direction.ET_z"), "-4.000");

  // Point names typed into the direction box: the same two-point input.
  Set("GB_Direction.ET_Name", "dc");
  KV_CreateGeoInputNameChanged(F("GB_Direction"));
  EXPECT_EQ(Get("GB_Direction.ET_Name"), "DC");
  Set("GB_Direction.ET_Name", "dd");
  ASSERT_EQ(KV_CreateGeoInputNameChanged(F("GB_Direction")), 0);
  EXPECT_EQ(Get("GB_Direction.ET_z"), "3.000");
  EXPECT_EQ(Get("GB_Direction.ET_x"), "0.000");
  EXPECT_EQ(Get("GB_Direction.ET_Name"), "");
  {
    ScopedGeoObject pl;
    ASSERT_EQ(KGS_GetData(GT_PLANE, Output("GB_Plane"), &pl.r), 0);
    EXPECT_LT(Dist(pl.r.data.planePV.normal, t3DPoint{0, 0, 1}), 1e-9);
  }
  // A line picked into the direction box still gives its own direction,
  // and a new window starts with the first of two points again.
  KV_CancelCollectingGeomEl();
  ScopedGeoObject seg;
  seg.r.type = GT_LINE_SEGMENT;
  seg.r.data.line = CLine{{0, 0, 0}, {0, 2, 0}};
  const unsigned long s = MakeRecord(&seg.r, "DSEG");
  Open(7, "W_KV_CreateParLine");
  KV_CreateGeoSetFocus(F("GB_Direction"));
  PickObject(a);
  ASSERT_NE(PickObject(s), 0);
  EXPECT_EQ(Get("GB_Direction.ET_y"), "2.000");
  EXPECT_EQ(Get("GB_Direction.ET_Name"), "DSEG");
  Open(7, "W_KV_CreateParLine");
  KV_CreateGeoSetFocus(F("GB_Direction"));
  PickObject(a);
  PickObject(b);
  EXPECT_EQ(Get("GB_Direction.ET_x"), "3.000");
}

TEST_F(CreateGeoTest, TrimLineYesNoCancelAndAProtectedLine) {
  ScopedGeoObject line;
  line.r.type = GT_LINE;
  line.r.data.line = CLine{{0, 0, 0}, {1, 0, 0}};
  for (const char* answer : {"Cancel", "No", "Yes", "protected"}) {
    SCOPED_TRACE(answer);
    const unsigned long id = MakeRecord(&line.r, "TRIMMED");
    Open(17, "W_KV_TrimLine");
    Set("GB_Line.ET_Name", "");
    int shown = 0;
    answer_ = [&shown](DM_ID) { ++shown; };
    EXPECT_EQ(KV_CreateGeoInputETChanged(), 1);
    EXPECT_EQ(shown, 1) << "message 548";
    answer_ = nullptr;
    Set("GB_Line.ET_Name", "TRIMMED");
    EXPECT_EQ(KV_CreateGeoInputETChanged(), 1);
    // Picks are projected onto the line; the third replaces the first.
    ASSERT_EQ(PickOnPoint(t3DPoint{99, 5, 0}), 0);
    EXPECT_FALSE(CreateAllowed());
    ASSERT_EQ(PickOnPoint(t3DPoint{10, 7, 0}), 0);
    ASSERT_EQ(PickOnPoint(t3DPoint{-20, 3, 3}), 0);
    EXPECT_TRUE(CreateAllowed());
    EXPECT_EQ(Get("GB_Point1.ET_x"), "-20.0");
    EXPECT_EQ(Get("GB_Point1.ET_y"), "0.0");
    const unsigned long segment = Output("GB_LineSegment");
    ScopedGeoObject s;
    ASSERT_EQ(KGS_GetData(GT_LINE_SEGMENT, segment, &s.r), 0);
    EXPECT_EQ(s.r.data.line.p1.x, -20);
    EXPECT_EQ(s.r.data.line.p2.x, 10);
    const std::string a(answer);
    if (a == "protected") {
      PM_Property* set = nullptr;
      ASSERT_EQ(PM_PropertyNew(&set), 0);
      ASSERT_EQ(PM_PropertyAdd(set, 4), 0);
      ASSERT_EQ(PM_ManagerRegisterPropByIndex(id, set), 0);
      PM_PropertyFree(&set);
    }
    // The protected line: Yes, then the notice (41) that it stays.
    if (a == "protected")
      PressBox(1);
    else
      PressBoxButton(a);
    ASSERT_EQ(KV_CreateGeoElement(), 0);
    if (a == "Cancel") {
      // Nothing was made permanent: the preview goes with the tool.
      EXPECT_GT(Previews(), 0);
      KV_CancelCollectingGeomEl();
      EXPECT_EQ(TypeOf(segment), 0);
    } else {
      EXPECT_EQ(TypeOf(segment), GT_LINE_SEGMENT);
      EXPECT_EQ(IdOf("TRIMMED") != 0, a != "Yes");
      if (a == "Yes") {
        // One step titled TX_KV_Trim undoes both.
        ASSERT_EQ(KV_Undo(1), 0);
        EXPECT_NE(IdOf("TRIMMED"), 0u);
        EXPECT_EQ(TypeOf(segment), 0);
      }
    }
    answer_ = nullptr;
    KV_CancelCollectingGeomEl();
    PM_ManagerClear();
    KV_UtilDeleteGeoObject("TRIMMED");
    tGeoIDList all{0, nullptr, nullptr, nullptr};
    tIDList layers{0, nullptr};
    KGS_GetObjectsOfTypeAndLayer(GT_LINE_SEGMENT, -1, &all, &layers);
    for (long k = 0; k < all.count; ++k)
      KV_UtilDeleteGeoObject(NameOf(static_cast<unsigned long>(all.globalIDs[k])).c_str());
    MemFreeF2(&all.types, __FILE__, __LINE__);
    MemFreeF2(&all.localIDs, __FILE__, __LINE__);
    MemFreeF2(&all.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&layers.ids, __FILE__, __LINE__);
  }
}

TEST_F(CreateGeoTest, OffsetVertexPointsSurfaceMeshesAndTheManikinMesh) {
  // Offset: preview named ..._OFFSET_..., replaced when the distance
  // changes, confirmed under the output name.
  MakeSurface("BASE", 50);
  Open(14, "W_KV_CreateSurfaceOffset");
  Set("GB_Surface.ET_Name", "BASE");
  Set("GB_OffsetDistance.ET_OffsetDistance", "x");
  EXPECT_EQ(KV_CreateGeoInputETChanged(), 43);
  Set("GB_OffsetDistance.ET_OffsetDistance", "5");
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  const std::string first = Get("GB_OffsetSurface.ET_Name");
  EXPECT_NE(first.find("_OFFSET_"), std::string::npos) << first;
  Set("GB_OffsetDistance.ET_OffsetDistance", "8");
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  const std::string second = Get("GB_OffsetSurface.ET_Name");
  EXPECT_EQ(IdOf(first), 0u);
  EXPECT_NE(IdOf(second), 0u);
  ASSERT_EQ(KV_CreateGeoElement(), 0);
  KV_CancelCollectingGeomEl();
  EXPECT_NE(IdOf(second), 0u) << "confirmed: cancel keeps it";

  // Vertex points of one mesh and of a group of two.
  ScopedGeoObject tri;
  tri.r.type = GT_TRIANGLE_LIST;
  tTriangleListData& t = tri.r.data.triangleList;
  t.numOfPoints = 4;
  t.listOfPoints = static_cast<t3DPoint*>(MemAlloc0F2(4 * sizeof(t3DPoint), __FILE__, __LINE__));
  t.numOfTriangles = 2;
  t.listOfTriangles =
      static_cast<t3DTriangle*>(MemAlloc0F2(2 * sizeof(t3DTriangle), __FILE__, __LINE__));
  for (int k = 0; k < 4; ++k) t.listOfPoints[k] = t3DPoint{double(k), 0, double(k % 2)};
  const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) t.listOfTriangles[i].vertices[j] = &t.listOfPoints[corners[i][j]];
  MakeRecord(&tri.r, "M");
  const unsigned long g = MakeGroup("G");
  ASSERT_EQ(
      KV_AddElementToGeoGroup(NameOf(MakeRecord(&tri.r, "G_A")).c_str(), static_cast<long>(g)), 0);
  ASSERT_EQ(
      KV_AddElementToGeoGroup(NameOf(MakeRecord(&tri.r, "G_B")).c_str(), static_cast<long>(g)), 0);
  Open(19, "W_KV_CreateTriangleMeshPoints");
  Set("GB_Object.ET_Name", "M");
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  ASSERT_EQ(KV_CreateGeoElement(), 0);
  for (const char* n : {"M_001", "M_002", "M_003", "M_004", "M_Vertices"})
    EXPECT_NE(IdOf(n), 0u) << n;
  EXPECT_EQ(IdOf("M_005"), 0u);
  const std::string groupName = NameOf(g);
  Set("GB_Object.ET_Name", groupName);
  ASSERT_EQ(KV_CreateGeoInputETChanged(), 0);
  ASSERT_EQ(KV_CreateGeoElement(), 0);
  for (const char* n : {"_001_001", "_001_004", "_002_001", "_002_004"})
    EXPECT_NE(IdOf(groupName + n), 0u) << n;
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(IdOf(groupName + "_002_004"), 0u);
  KV_CancelCollectingGeomEl();

  // Meshes of a group of two faces and a surface: three meshes, one step.
  std::string f1, f2;
  MakeFace(&f1);
  MakeFace(&f2);
  const unsigned long faces = MakeGroup("FACES");
  KV_AddElementToGeoGroup(f1.c_str(), static_cast<long>(faces));
  KV_AddElementToGeoGroup(f2.c_str(), static_cast<long>(faces));
  KV_AddElementToGeoGroup("BASE", static_cast<long>(faces));
  auto meshes = [] {
    tIDList l{0, nullptr};
    KGSU_GetObjectsOfGroup(0, 0, &l);
    tGeoIDList all{0, nullptr, nullptr, nullptr};
    tIDList layers{0, nullptr};
    KGS_GetObjectsOfTypeAndLayer(GT_TRIANGLE_LIST, -1, &all, &layers);
    const long n = all.count;
    MemFreeF2(&all.types, __FILE__, __LINE__);
    MemFreeF2(&all.localIDs, __FILE__, __LINE__);
    MemFreeF2(&all.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&layers.ids, __FILE__, __LINE__);
    return n;
  };
  const long before = meshes();
  Open(20, "W_KV_CreateTMFromSurface");
  Set("GB_Object.ET_Name", NameOf(faces));
  ASSERT_EQ(KV_CreateGeoElement(), 0);
  EXPECT_EQ(meshes(), before + 3);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(meshes(), before);
  KV_CancelCollectingGeomEl();

  // The standard Man's mesh: as many triangles as the kernel's list of his
  // rendered parts, in groups KORVEL_TRM_1 and then KORVEL_TRM_2.
  ASSERT_EQ(KV_CreateTMFromManikin(), 0);
  const unsigned long trm = IdOf("KORVEL_TRM_1");
  ASSERT_NE(trm, 0u);
  tIDList members{0, nullptr};
  ASSERT_EQ(KGSU_GetObjectsOfGroup(trm, 0x2000, &members), 0);
  long triangles = 0;
  for (int k = 0; k < members.count; ++k) {
    ScopedGeoObject m;
    ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, static_cast<unsigned long>(members.ids[k]), &m.r), 0);
    triangles += m.r.data.triangleList.numOfTriangles;
  }
  MemFreeF2(&members.ids, __FILE__, __LINE__);
  int32_t flags = 0;
  ASSERT_EQ(KDS_Manikin_GetRenderables(KV_DisplayManikinRecord(manGraph_), &flags), 0);
  tNameList names{0, nullptr};
  ASSERT_EQ(KVS_GetListOfRenderableObjects(man_, flags, &names), 0);
  tTriangleList* list = nullptr;
  ASSERT_EQ(KVS_InitTriangleListSpecific(man_, &names, &list), 0);
  EXPECT_EQ(triangles, list->numOfTriangles);
  EXPECT_GT(triangles, 0);
  KVS_DeleteTriangleList(&list);
  tListObject n{};
  n.names = names;
  DestroyListObjectCont(&n, LT_NAMES);
  ASSERT_EQ(KV_CreateTMFromManikin(), 0);
  EXPECT_NE(IdOf("KORVEL_TRM_2"), 0u);
}

// While a macro records, a created point is recorded as CreatePoint with
// its coordinates and name.
TEST_F(CreateGeoTest, CreatePointIsRecordedWhileAMacroRecords) {
  Open(1, "W_KV_CreatePointFromCoords");
  ASSERT_EQ(TypePoint("GB_Point", 1.5, 2, 3), 0);
  Set("GB_Point.ET_Name", "REC_POINT");
  KV_MacroSetState(MACRO_STATE_RECORDING);
  ASSERT_EQ(KV_CreateGeoElement(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  const char* pending = KV_MacroRecordPending();
  ASSERT_NE(pending, nullptr);
  const std::string text = pending;
  KV_MacroRecordDiscard();
  EXPECT_NE(text.find("CreatePoint"), std::string::npos) << text;
  EXPECT_NE(text.find("REC_POINT"), std::string::npos) << text;
  EXPECT_NE(text.find("1.5"), std::string::npos) << text;
  // Not recording: nothing is written.
  ASSERT_EQ(TypePoint("GB_Point", 4, 5, 6), 0);
  ASSERT_EQ(KV_CreateGeoElement(), 0);
  EXPECT_EQ(KV_MacroRecordPending(), nullptr);
}

}  // namespace KORVEL_UNITY_ID
