// Views: the projection record, resizing, mirroring, the compiled view list
// against closed-form matrices, and background pictures by their pixels.
#include "graphic/kdsview.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "platform/gl/testing/kgl_testing.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Rgba;

// A view along -z with y up, so u is x and v is y. The eye stands at z = 1000 and the viewport is
// the full window of 400 × 300 pixels. Fields not set here stay zero, among them the reference
// point, the view plane distance and the mirror flag.
KDS_ViewData3D frontView(int32_t projType, float umin, float umax, float vmin, float vmax) {
  KDS_ViewData3D d{};
  d.viewPlaneNormal[2] = 1;
  d.viewUp[1] = 1;
  d.umin = umin;
  d.umax = umax;
  d.vmin = vmin;
  d.vmax = vmax;
  d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
  d.projType = projType;
  d.projRefPoint[2] = 1000;
  d.frontPlaneDist = 500;
  d.backPlaneDist = -500;
  d.width = 400;
  d.height = 300;
  return d;
}

// These views need no window, as the tests only read computed values. TearDown expects KDS_End to
// succeed, so a test that ends KDS itself has to start it again.
class KdsView : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(KDS_Init(0), 0); }
  void TearDown() override { EXPECT_EQ(KDS_End(), 0); }
  // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a method that
  // returns one.
  KDS_View make(const KDS_ViewData3D& d) {
    KDS_View v = nullptr;
    EXPECT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), 0);
    return v;
  }
  // Asking for the record is not a pure read: a size with other proportions than the last one
  // stretches the stored window. The defaults match frontView, so they change nothing there.
  KDS_ProjRecord record(KDS_View v, int w = 400, int h = 300) {
    KDS_ProjRecord r{};
    EXPECT_EQ(KDS_IntUtil_View_Abfrage_3D(v, w, h, &r), 0);
    return r;
  }
};

TEST_F(KdsView, EyeNearAndFrustum) {
  KDS_ViewData3D d = frontView(KDS_PROJ_PARALLEL, -100, 100, -75, 75);
  // The eye is at 1000, so this plane is only 5 in front of it; the near distance is raised to 10.
  // The far distance is 1000 + 500 = 1500.
  d.frontPlaneDist = 995;
  KDS_View v = make(d);
  KDS_ProjRecord r = record(v);
  EXPECT_DOUBLE_EQ(r.eye[2], 1000);
  EXPECT_DOUBLE_EQ(r.eye[0], 0);
  EXPECT_DOUBLE_EQ(r.nearDist, 10);  // not 5
  EXPECT_DOUBLE_EQ(r.farDist, 1500);
  EXPECT_DOUBLE_EQ(r.window[1], 100);

  d = frontView(KDS_PROJ_PERSPECTIVE, -100, 100, -100, 100);
  // The near distance is 1000 - 900 = 100. The perspective window is given on the view plane at
  // distance 1000 and scaled to the near plane: 100 × 100 / 1000 = 10.
  d.frontPlaneDist = 900;
  d.viewPlaneDist = 0;
  // The same size as asked for below, so that no stretching mixes into the expected values.
  d.width = d.height = 300;
  v = make(d);
  r = record(v, 300, 300);
  EXPECT_DOUBLE_EQ(r.nearDist, 100);
  EXPECT_DOUBLE_EQ(r.window[0], -10);
  EXPECT_DOUBLE_EQ(r.window[1], 10);
  EXPECT_DOUBLE_EQ(r.window[2], -10);
  EXPECT_DOUBLE_EQ(r.window[3], 10);
  // A new centre moves eye and centre; the view frame follows a new direction.
  const float centre[3] = {5, 6, 7};
  // The eye keeps its offset of 1000 from the centre, so its z becomes 7 + 1000.
  ASSERT_EQ(KDS_View_NewCenter(v, centre), 0);
  r = record(v, 300, 300);
  EXPECT_DOUBLE_EQ(r.eye[2], 1007);
  EXPECT_DOUBLE_EQ(r.centre[0], 5);
  // The first three values are the view normal, the last three the up vector. Without normalising,
  // the eye would end up at x = 2005 and not at 5 + 1000.
  const float side[6] = {2, 0, 0, 0, 0, 3};  // look along -x, z up (normalised when stored)
  ASSERT_EQ(KDS_View_NewDirection(v, side), 0);
  r = record(v, 300, 300);
  EXPECT_NEAR(r.eye[0], 1005, 1e-4);
  float korsys[12];
  ASSERT_EQ(KDS_IntUtil_View_InqKoordSys(v, korsys), 0);
  EXPECT_NEAR(korsys[1], 1, 1e-6);  // u = up × n = z × x = y
  // The up vector is good, but a normal of length 1e-7 is too short to give a direction.
  const float flat[6] = {0, 0, 1e-7f, 0, 1, 0};
  EXPECT_EQ(KDS_View_NewDirection(v, flat), KDS_ERR_VECTOR_INVALID);
}

TEST_F(KdsView, MirroredViewsAnswerTheirWindowUnmirrored) {
  KDS_ViewData3D d = frontView(KDS_PROJ_PARALLEL, -40, 60, -30, 30);
  d.mirror = 1;
  KDS_View v = make(d);
  // The mirroring shows only in the projection record, where left and right change places. InqZoom
  // answers with the window as the caller gave it.
  EXPECT_EQ(KDS_IntUtil_View_IsMirror(v), 1);
  float window[4];
  ASSERT_EQ(KDS_View_InqZoom(v, window), 0);
  EXPECT_EQ(window[0], -40);
  EXPECT_EQ(window[1], 60);
  KDS_ProjRecord r = record(v);
  EXPECT_DOUBLE_EQ(r.window[0], 60);  // from the larger u to the smaller
  EXPECT_DOUBLE_EQ(r.window[1], -40);
  // A change without the mirror flag keeps the view mirrored.
  d.mirror = 0;
  ASSERT_EQ(KDS_View_Change(v, KDS_VIEW_3D, &d), 0);
  // The flag passed to Change is not taken over, so the later zoom is mirrored too: its record
  // starts at 20.
  EXPECT_EQ(KDS_IntUtil_View_IsMirror(v), 1);
  const float zoom[4] = {-10, 20, -5, 5};
  ASSERT_EQ(KDS_View_Zoom(v, zoom), 0);
  ASSERT_EQ(KDS_View_InqZoom(v, window), 0);
  EXPECT_EQ(window[0], -10);
  EXPECT_EQ(window[1], 20);
  EXPECT_DOUBLE_EQ(record(v).window[0], 20);
}

TEST_F(KdsView, ResizingWidensTheAxisThatGained) {
  KDS_View v = make(frontView(KDS_PROJ_PARALLEL, -200, 200, -150, 150));
  float w[4];
  // The width doubles and the height stays, so u doubles about its middle from 200 to 400. The
  // window is never cut, so whatever was visible stays visible.
  record(v, 800, 300);
  KDS_View_InqZoom(v, w);
  EXPECT_FLOAT_EQ(w[0], -400);
  EXPECT_FLOAT_EQ(w[1], 400);
  EXPECT_FLOAT_EQ(w[2], -150);
  // Going back to the first size does not bring back the first window. Compared with 800 × 300 the
  // height has gained by a factor of 2, so v doubles and u keeps its 400.
  record(v, 400, 300);
  KDS_View_InqZoom(v, w);
  EXPECT_FLOAT_EQ(w[0], -400);
  EXPECT_FLOAT_EQ(w[1], 400);
  EXPECT_FLOAT_EQ(w[2], -300);
  EXPECT_FLOAT_EQ(w[3], 300);
  // Both grew alike: nothing stretched.  Out of range: 10.
  record(v, 800, 600);
  KDS_View_InqZoom(v, w);
  EXPECT_FLOAT_EQ(w[1], 400);
  EXPECT_FLOAT_EQ(w[3], 300);
  KDS_ProjRecord r{};
  EXPECT_EQ(KDS_IntUtil_View_Abfrage_3D(v, 2001, 600, &r), KDS_ERR_INVALID_INIT_DATA);

  // The stretch table, case by case: (w0, h0) -> (w1, h1), u and v factors.
  struct Case {
    int w0, h0, w1, h1;
    double ku, kv;
  };
  const Case cases[] = {
      {400, 300, 800, 200, 3, 1},   {400, 300, 800, 450, 4.0 / 3, 1}, {400, 300, 500, 600, 1, 1.6},
      {400, 300, 200, 100, 1.5, 1}, {400, 300, 100, 150, 1, 2},       {400, 300, 200, 300, 1, 2},
      {400, 300, 400, 150, 2, 1},   {400, 300, 400, 600, 1, 2},       {400, 300, 200, 150, 1, 1},
  };
  for (const Case& c : cases) {
    // The u range is off centre on purpose: its middle is 10, so the ends must still add up to 20
    // after stretching. A window scaled about zero would fail this.
    KDS_ViewData3D d = frontView(KDS_PROJ_PARALLEL, -10, 30, -20, 20);
    d.width = c.w0;
    d.height = c.h0;
    KDS_View view = make(d);
    // Called for its effect on the stored window; the record itself is not used.
    record(view, c.w1, c.h1);
    KDS_View_InqZoom(view, w);
    EXPECT_NEAR(w[1] - w[0], 40 * c.ku, 1e-4) << c.w1 << "x" << c.h1;
    EXPECT_NEAR(w[3] - w[2], 40 * c.kv, 1e-4) << c.w1 << "x" << c.h1;
    EXPECT_NEAR(w[0] + w[1], 20, 1e-4);  // about the middle
  }

  KDS_ViewData3D wide = frontView(KDS_PROJ_PARALLEL, -1, 1, -1, 1);
  // Creation applies the same size limit as the query above, and the output handle stays null.
  wide.width = 2001;
  KDS_View none = nullptr;
  EXPECT_EQ(KDS_View_Create(KDS_VIEW_3D, &wide, &none), KDS_ERR_INVALID_INIT_DATA);
  EXPECT_EQ(none, nullptr);
}

TEST_F(KdsView, TwoDimensionalViews) {
  KDS_ViewData2D d{0, 100, 0, 50, 0, 200, 200};
  KDS_View v = nullptr;
  ASSERT_EQ(KDS_View_Create(KDS_VIEW_2D, &d, &v), 0);
  double window[4];
  // The size differs from the 200 × 200 of the data, yet the window must come back as given.
  ASSERT_EQ(KDS_IntUtil_View_Abfrage_2D(v, 400, 100, window), 0);
  EXPECT_EQ(window[1], 100);  // keep-proportions 0: unchanged
  EXPECT_EQ(window[3], 50);
  float s[3];
  ASSERT_EQ(KDS_IntUtil_View_InqScale(v, &s[0], &s[1], &s[2]), 0);
  EXPECT_FLOAT_EQ(s[1], 0.5f);
  float c[3], z[4];
  KDS_View_InqCenter(v, c);
  EXPECT_EQ(c[0], 50);
  EXPECT_EQ(c[1], 25);
  // The zoom window is measured from the centre (50, 25), so umin 0 becomes -50 and vmax 50
  // becomes 25.
  KDS_View_InqZoom(v, z);
  EXPECT_EQ(z[0], -50);
  EXPECT_EQ(z[3], 25);
  // With keep-proportions the window follows the pixels.
  d.keepProportions = 1;
  ASSERT_EQ(KDS_View_Change(v, KDS_VIEW_2D, &d), 0);
  // Change set the size back to 200 × 200, so 400 × 200 doubles the width: 100 becomes 200 about
  // the middle 50, which is -50 to 150.
  ASSERT_EQ(KDS_IntUtil_View_Abfrage_2D(v, 400, 200, window), 0);
  EXPECT_EQ(window[0], -50);
  EXPECT_EQ(window[1], 150);
  // Type and handle checks.
  const float point[3] = {0, 0, 0};
  // A view keeps the kind it was created with. Calls for 3D views refuse a 2D one, and 2 is no
  // kind at all.
  EXPECT_EQ(KDS_View_NewCenter(v, point), KDS_ERR_INVALID_VIEWTYPE);
  EXPECT_EQ(KDS_View_Change(v, KDS_VIEW_3D, &d), KDS_ERR_INVALID_VIEWTYPE);
  EXPECT_EQ(KDS_View_Create(2, &d, &v), KDS_ERR_INVALID_VIEWTYPE);
  int stackValue = 0;
  EXPECT_EQ(KDS_View_InqCenter(reinterpret_cast<KDS_View>(&stackValue), c), KDS_ERR_INVALID_ID);
  // A view without a background picture answers with the same code as a KDS that was not started.
  EXPECT_EQ(KDS_View_DeleteBgnd(make(frontView(0, -1, 1, -1, 1))), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_End(), 0);
  EXPECT_EQ(KDS_View_InqCenter(v, c), KDS_ERR_NOT_INITIALIZED);
  // Started again so that the KDS_End in TearDown has something to end and returns 0.
  ASSERT_EQ(KDS_Init(0), 0);
}

// The matrices of glFrustum, glOrtho and gluLookAt written out.
Eigen::Matrix4d frustum(const double* w, double n, double f, bool perspective) {
  // The order left, right, bottom, top is that of the window in the projection record, so the
  // record can be passed as it is.
  const double l = w[0], r = w[1], b = w[2], t = w[3];
  Eigen::Matrix4d m = Eigen::Matrix4d::Zero();
  if (perspective) {
    // Eigen's comma form fills row by row, so the terms stand as in the usual notation although
    // the matrix is stored by columns.
    m << 2 * n / (r - l), 0, (r + l) / (r - l), 0, 0, 2 * n / (t - b), (t + b) / (t - b), 0, 0, 0,
        -(f + n) / (f - n), -2 * f * n / (f - n), 0, 0, -1, 0;
  } else {
    m << 2 / (r - l), 0, 0, -(r + l) / (r - l), 0, 2 / (t - b), 0, -(t + b) / (t - b), 0, 0,
        -2 / (f - n), -(f + n) / (f - n), 0, 0, 0, 1;
  }
  return m;
}

// The up vector need not be at right angles to the view direction, but must not be parallel to it,
// or the cross product for s vanishes. The third vector needs no normalising, being the product of
// two perpendicular unit vectors.
Eigen::Matrix4d lookAt(const Eigen::Vector3d& eye, const Eigen::Vector3d& centre,
                       const Eigen::Vector3d& up) {
  const Eigen::Vector3d f = (centre - eye).normalized();
  const Eigen::Vector3d s = f.cross(up).normalized();
  const Eigen::Vector3d u = s.cross(f);
  Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
  m.block<1, 3>(0, 0) = s.transpose();
  m.block<1, 3>(1, 0) = u.transpose();
  m.block<1, 3>(2, 0) = -f.transpose();
  // The last column is the rotation applied to the negated eye. The third entry is positive
  // because its row already holds -f.
  m(0, 3) = -s.dot(eye);
  m(1, 3) = -u.dot(eye);
  m(2, 3) = f.dot(eye);
  return m;
}

// OpenGL keeps its matrices in single precision: elements agree to 1e-6
// relative to their size (absolute below 1).
double mismatch(const Eigen::Matrix4d& got, const Eigen::Matrix4d& expected) {
  // An element of 900 may be off by 0.0009, one of 0.01 by 0.000001. The worst element decides.
  return ((got - expected).cwiseAbs().array() / expected.cwiseAbs().array().max(1.0)).maxCoeff();
}

// Reads from the current context. The return type is a full matrix, so the values are copied out
// of the local array before it goes away.
Eigen::Matrix4d glMatrix(GLenum which) {
  double m[16];
  glGetDoublev(which, m);
  return Eigen::Map<Eigen::Matrix4d>(m);  // column-major, as OpenGL stores it
}

// Adds a 200 × 200 window with its context around KDS. The window is set up first and taken down
// last, so KDS_End still runs while the window exists.
class KdsViewGl : public korvel_test::GlWindowTest {
 protected:
  KdsViewGl() : GlWindowTest(200, 200) {}
  void SetUp() override {
    GlWindowTest::SetUp();
    ASSERT_EQ(KDS_Init(0), 0);
  }
  void TearDown() override {
    EXPECT_EQ(KDS_End(), 0);
    GlWindowTest::TearDown();
  }
  // Both matrices start from the identity, since glFrustum, glOrtho and gluLookAt multiply onto
  // the current matrix. Without this, what an earlier list left behind would enter the comparison.
  void callList(uint32_t list) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glCallList(list);
  }
};

TEST_F(KdsViewGl, CompiledViewListLoadsTheClosedFormMatrices) {
  for (int32_t type : {KDS_PROJ_PARALLEL, KDS_PROJ_PERSPECTIVE}) {
    KDS_ViewData3D d = frontView(type, -30, 50, -20, 40);
    // A tilted view away from the origin, so that a swapped axis or a wrong sign changes the
    // matrices. The normal has length 3 and is passed without normalising.
    const float vrp[3] = {10, -20, 5}, vpn[3] = {1, 2, 2}, vup[3] = {0, 0, 1},
                prp[3] = {3, -4, 900};
    std::copy(vrp, vrp + 3, d.viewRefPoint);
    std::copy(vpn, vpn + 3, d.viewPlaneNormal);
    std::copy(vup, vup + 3, d.viewUp);
    std::copy(prp, prp + 3, d.projRefPoint);
    d.viewPlaneDist = 100;
    d.width = 200;
    d.height = 200;
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), 0);
    uint32_t list = 0;
    ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&list), 0);
    ASSERT_EQ(KDS_IntUtil_View_GenObject(v, 1, 200, 200, list, nullptr), 0);
    callList(list);
    KDS_ProjRecord r{};
    // Asked for the size the list was compiled for, because another size could stretch the window
    // and change the expected projection.
    ASSERT_EQ(KDS_IntUtil_View_Abfrage_3D(v, 200, 200, &r), 0);
    const Eigen::Matrix4d P = frustum(r.window, r.nearDist, r.farDist, type == 1);
    const Eigen::Matrix4d M =
        lookAt(Eigen::Vector3d(r.eye), Eigen::Vector3d(r.centre), Eigen::Vector3d(r.up));
    EXPECT_LT(mismatch(glMatrix(GL_PROJECTION_MATRIX), P), 1e-6) << type;
    EXPECT_LT(mismatch(glMatrix(GL_MODELVIEW_MATRIX), M), 1e-6) << type;
    // The eye is where the view frame puts the projection reference point.
    const Eigen::Vector3d n = Eigen::Vector3d(1, 2, 2).normalized();
    const Eigen::Vector3d u = Eigen::Vector3d(0, 0, 1).cross(n).normalized();
    const Eigen::Vector3d vv = n.cross(u);
    const Eigen::Vector3d eye = Eigen::Vector3d(10, -20, 5) + 3 * u - 4 * vv + 900 * n;
    // This ties the record to the input: comparing only the list with the record would miss an eye
    // that is wrong in both.
    EXPECT_LT((Eigen::Vector3d(r.eye) - eye).norm(), 1e-3);
    // The distance is measured along the line from the eye to the reference point and not along
    // the normal, so it is about 900.014 and not 900. The near distance is then about 400.014.
    const double dist = std::sqrt(9.0 + 16.0 + 900.0 * 900.0);
    EXPECT_NEAR(r.nearDist, dist - 500, 1e-3);
    if (type == 1) {
      // The window is scaled from the view plane, 100 in front of the reference point, to the near
      // plane: 50 × 400.014 / 800.014, about 25.
      EXPECT_NEAR(r.window[1], 50 * r.nearDist / (dist - 100), 1e-4);
    }
  }
  // A 2D view list: an orthographic box from -1 to 1 in depth and the identity.
  KDS_ViewData2D d2{-10, 30, 0, 20, 1, 200, 100};
  KDS_View v2 = nullptr;
  ASSERT_EQ(KDS_View_Create(KDS_VIEW_2D, &d2, &v2), 0);
  uint32_t list = 0;
  ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&list), 0);
  // The second argument names the kind of view, 1 for 3D and 0 for 2D, and must match the view.
  EXPECT_EQ(KDS_IntUtil_View_GenObject(v2, 1, 200, 100, list, nullptr), KDS_ERR_INVALID_VIEWTYPE);
  ASSERT_EQ(KDS_IntUtil_View_GenObject(v2, 0, 200, 100, list, nullptr), 0);
  callList(list);
  const double window[4] = {-10, 30, 0, 20};
  // With near -1 and far 1 the depth row is just -1 and 0, so z is only negated.
  EXPECT_LT(mismatch(glMatrix(GL_PROJECTION_MATRIX), frustum(window, -1, 1, false)), 1e-6);
  EXPECT_TRUE(glMatrix(GL_MODELVIEW_MATRIX).isIdentity(1e-12));
}

TEST_F(KdsViewGl, BackgroundPictureFitsAndLandsWhereItsCornersSay) {
  const std::string convert = korvel_test::FindTool("convert");
  if (convert.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvel_test::TempDir dir;
  const std::string file = dir.file("quadrants.png");
  // 200 × 100: red top-left, lime top-right, blue bottom-left, yellow bottom-right.
  ASSERT_EQ(korvel_test::RunTool({convert, "-size", "100x50", "xc:red", "xc:lime", "+append", "(",
                                  "-size", "100x50", "xc:blue", "xc:yellow", "+append", ")",
                                  "-append", file}),
            0);
  // 200 units on 200 pixels: world (x, y) is pixel (100 + x, 100 + y).
  KDS_ViewData3D d = frontView(KDS_PROJ_PARALLEL, -100, 100, -100, 100);
  d.width = d.height = 200;
  KDS_View v = nullptr;
  ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), 0);
  // A file that cannot be opened gives a warning code. The view stays usable, as the next good
  // file is accepted.
  EXPECT_EQ(KDS_View_CreateBgnd(v, dir.file("missing.png").c_str()),
            KDS_WARN_FAILURE_OPEN_LOGOFILE);
  EXPECT_EQ(KDS_View_CreateBgnd(v, nullptr), KDS_NULL_POINTER_ASSIGNED);
  ASSERT_EQ(KDS_View_CreateBgnd(v, file.c_str()), 0);
  int32_t w = 0, h = 0;
  float corners[12];
  // Four corners of three coordinates each; the first is the top left, and the fourth, from index
  // 9, the bottom right.
  ASSERT_EQ(KDS_IntUtil_View_InqBgnd(v, &w, &h, corners), 0);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  // Full width, half the height, centred: top-left (-100, 50), bottom-right (100, -50).
  EXPECT_FLOAT_EQ(corners[0], -100);
  EXPECT_FLOAT_EQ(corners[1], 50);
  EXPECT_FLOAT_EQ(corners[9], 100);
  EXPECT_FLOAT_EQ(corners[10], -50);

  uint32_t list = 0;
  ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&list), 0);
  ASSERT_EQ(KDS_IntUtil_View_GenObject(v, 1, 200, 200, list, nullptr), 0);
  callList(list);
  const korvel_test::Picture p = korvel_test::ReadPicture(window_, KGL_BACK);
  // Rows count from the bottom, so y = 125 is in the upper half, where red and lime are.
  EXPECT_EQ(p.at(50, 125), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(p.at(150, 125), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(p.at(50, 75), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(p.at(150, 75), (Rgba{255, 255, 0, 255}));
  // Above and below the picture: the first colormap entry, alpha 0.
  uint16_t red[256], green[256], blue[256];
  ASSERT_EQ(KDS_View_GetBgndColormap(v, red, green, blue, 256), 0);
  // The colormap has 16 bits per channel and the picture 8, so the high byte is compared.
  const Rgba clear{static_cast<unsigned char>(red[0] >> 8),
                   static_cast<unsigned char>(green[0] >> 8),
                   static_cast<unsigned char>(blue[0] >> 8), 0};
  EXPECT_EQ(p.at(100, 20), clear);
  EXPECT_EQ(p.at(100, 180), clear);
  // Alpha marks exactly where the picture lies: world y from -50 to 50 is rows 50 to 149, and the
  // rows next to them must already be clear.
  for (int y = 0; y < 200; ++y) {
    const bool inside = y >= 50 && y < 150;
    EXPECT_EQ(p.at(0, y)[3] == 255, inside) << y;
  }

  // A new colormap recolours the picture; moving it re-places the corners.
  for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = 65535;
  ASSERT_EQ(KDS_View_SetBgndColormap(v, red, green, blue, 256), 0);
  const float corner[2] = {0, 0};
  // The 50 is the new width and the point is the lower left corner. The height follows the
  // picture's proportions of 2 to 1 and becomes 25.
  ASSERT_EQ(KDS_View_ModifyBgnd(v, 50, corner), 0);
  ASSERT_EQ(KDS_IntUtil_View_InqBgnd(v, &w, &h, corners), 0);
  EXPECT_FLOAT_EQ(corners[1], 25);  // top-left (0, 25)
  EXPECT_FLOAT_EQ(corners[9], 50);  // bottom-right (50, 0)
  // A display list keeps what was recorded when it was compiled, so it has to be built again to
  // show the new colours and place.
  ASSERT_EQ(KDS_IntUtil_View_GenObject(v, 1, 200, 200, list, nullptr), 0);
  callList(list);
  const korvel_test::Picture q = korvel_test::ReadPicture(window_, KGL_BACK);
  // The picture now covers pixels 100 to 149 in x and 100 to 124 in y; the second point lies just
  // to the right of it.
  EXPECT_EQ(q.at(110, 110), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(q.at(160, 110)[3], 0);
  EXPECT_EQ(KDS_View_DeleteBgnd(v), 0);
  // Without a picture, deleting and moving answer with different error codes.
  EXPECT_EQ(KDS_View_DeleteBgnd(v), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_View_ModifyBgnd(v, 50, corner), KDS_ERR_INVALID_VIEWTYPE);
}

}  // namespace KORVEL_UNITY_ID
