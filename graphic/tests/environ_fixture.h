// Shared set-up of the environment display's tests: the display and the
// geometry store started, and store scenes built with KGS_ calls (points,
// lines, polylines, circles, planes, spheres, B-spline curves and planar
// patches, triangle lists, groups, labels, layers).
#ifndef KORVEL_GRAPHIC_TESTS_ENVIRON_FIXTURE_H
#define KORVEL_GRAPHIC_TESTS_ENVIRON_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/baseutils.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/kgl.h"
#include "platform/gl/testing/kgl_testing.h"

namespace korvel_test {

// The display started (objects and names from ascending generators) and the
// store started; both ended again.
class EnvironFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSoftwareRendering();
    ASSERT_EQ(KGS_Init(), 0);
    ASSERT_EQ(KDS_Init(0), 0);
  }
  void TearDown() override {
    EXPECT_EQ(KDS_End(), 0);
    for (KglWindow* w : windows_) kglDestroyWindow(w);
    EXPECT_EQ(KGS_End(), 0);
  }

  // A 3D workstation on a new offscreen window (closed by KDS_End).
  KDS_Workst OpenWorkst(int width = 64, int height = 64) {
    KglWindow* win = kglCreateWindow(width, height);
    EXPECT_NE(win, nullptr);
    windows_.push_back(win);
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    KDS_Workst ws = nullptr;
    EXPECT_EQ(KDS_Workst_Open(win, &attr, &ws), 0);
    return ws;
  }

  // A new store object of the type on the layer (in the group when given);
  // its identifier.
  static unsigned long Make(long type, long layer = 0, unsigned long group = 0,
                            const char* name = nullptr) {
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(
        KGS_CreateGeoObjectEntry(type, name, layer, group, 1, &changed, &local, &global, &unique),
        0);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
  static unsigned long Point(double x, double y, double z, long layer = 0,
                             unsigned long group = 0) {
    const unsigned long id = Make(GT_POINT, layer, group);
    EXPECT_EQ(set_point(id, x, y, z), 0);
    return id;
  }
  static unsigned long Line(t3DPoint p, t3DVector d, long layer = 0) {
    const unsigned long id = Make(GT_LINE, layer);
    EXPECT_EQ(set_Line(id, &p, &d), 0);
    return id;
  }
  static unsigned long Polyline(const std::vector<t3DPoint>& pts, long layer = 0) {
    const unsigned long id = Make(GT_POLYLINE, layer);
    EXPECT_EQ(set_Polygon(id, static_cast<int>(pts.size()), pts.data()), 0);
    return id;
  }
  // A full circle of the radius around the centre in the plane z = cz.
  static unsigned long Circle(double cx, double cy, double cz, double r, long layer = 0) {
    const unsigned long id = Make(GT_CIRCLE, layer);
    EXPECT_EQ(set_Arc(id, cx, cy, cz, r, 1, 0, 0, 0, 0, 1, 0, 6.283185307179586), 0);
    return id;
  }
  // The plane with the normal through the point.
  static unsigned long Plane(double nx, double ny, double nz, double px, double py, double pz,
                             long layer = 0) {
    const unsigned long id = Make(GT_PLANE, layer);
    EXPECT_EQ(set_Plane(id, nx, ny, nz, px, py, pz), 0);
    return id;
  }
  static unsigned long Sphere(double cx, double cy, double cz, double r, long layer = 0) {
    const unsigned long id = Make(GT_SPHERE, layer);
    EXPECT_EQ(set_Sphere(id, cx, cy, cz, r), 0);
    return id;
  }
  // A non-rational B-spline curve of the order through its control points
  // with the knots given.
  static unsigned long BSplineCurve(int order, const std::vector<double>& knots,
                                    const std::vector<t3DPoint>& ctrl, long layer = 0) {
    const unsigned long id = Make(GT_BSPLINE_CURVE, layer);
    EXPECT_EQ(set_BSplineCurve(id, order, 0, static_cast<int>(knots.size()), knots.data(),
                               ctrl.data(), nullptr),
              0);
    return id;
  }
  // The planar bilinear patch origin + s·u + t·v, s and t in [0, 1] (knots
  // 0, 0, 1, 1 in both directions).
  static unsigned long PlanarPatch(t3DPoint origin, t3DVector u, t3DVector v, long layer = 0) {
    const unsigned long id = Make(GT_BSPLINE_SURFACE, layer);
    const double knots[4] = {0, 0, 1, 1};
    t3DPoint rows[2][2];
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        rows[i][j] = {origin.x + i * u.x + j * v.x, origin.y + i * u.y + j * v.y,
                      origin.z + i * u.z + j * v.z};
    t3DPoint* ctrl[2] = {rows[0], rows[1]};
    EXPECT_EQ(set_BSplineSurface(id, 2, 2, 0, 0, 4, 4, knots, knots, ctrl, nullptr), 0);
    return id;
  }
  // A triangle list of the vertices and the index triples (no normals, no
  // texture).
  static unsigned long Triangles(std::vector<t3DPoint> pts, const std::vector<int>& idx,
                                 long layer = 0) {
    const unsigned long id = Make(GT_TRIANGLE_LIST, layer);
    std::vector<t3DTriangle> tri(idx.size() / 3);
    for (std::size_t k = 0; k < tri.size(); ++k)
      for (int c = 0; c < 3; ++c) tri[k].vertices[c] = &pts[idx[3 * k + c]];
    tTriangleListData d{};
    d.numOfTriangles = static_cast<int>(tri.size());
    d.listOfTriangles = tri.data();
    d.numOfPoints = static_cast<int>(pts.size());
    d.listOfPoints = pts.data();
    EXPECT_EQ(set_TriangleMesh(id, &d), 0);
    return id;
  }
  static unsigned long Group(unsigned long father = 0, long layer = 0) {
    return Make(GT_GROUP, layer, father);
  }
  static void SetLabel(unsigned long id, const std::string& text, int32_t visible = 1,
                       uint32_t fontSize = 14, t3DPoint at = {0, 0, 0}) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    ::SetLabel(id, tGeoLabel{buf.data(), {at.x, at.y, at.z}, visible, fontSize});
  }

  // The display object of a store object; null on failure (the code in
  // *result when given).
  static KDS_EnvironObjRec* Obj(long type, unsigned long id, int32_t* result = nullptr) {
    const int32_t key[2] = {static_cast<int32_t>(type), static_cast<int32_t>(id)};
    KDS_EnvironObjRec* o = nullptr;
    const int32_t r = KDS_EnvironObj_Create(key, &o);
    if (result != nullptr) *result = r;
    return o;
  }

  std::vector<KglWindow*> windows_;
};

}  // namespace korvel_test

#endif  // KORVEL_GRAPHIC_TESTS_ENVIRON_FIXTURE_H
