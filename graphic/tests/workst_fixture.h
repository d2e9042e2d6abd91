// Shared set-up of the tests that draw through workstations: the display
// started, windows of the offscreen layer, workstations with a parallel
// front view, and a red unit cube in a display list.
#ifndef KORVEL_GRAPHIC_TESTS_WORKST_FIXTURE_H
#define KORVEL_GRAPHIC_TESTS_WORKST_FIXTURE_H

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "graphic/kdsattr.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/kgl.h"
#include "platform/gl/testing/kgl_testing.h"

namespace korvel_test {

// A 3D view looking along -z at the origin, window [-half, half]² of the
// view plane, parallel projection.
inline KDS_ViewData3D FrontView(float half, int32_t width, int32_t height) {
  KDS_ViewData3D d{};
  d.viewPlaneNormal[2] = 1;
  d.viewUp[1] = 1;
  d.umin = -half;
  d.umax = half;
  d.vmin = -half * height / width;
  d.vmax = half * height / width;
  d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
  d.projType = KDS_PROJ_PARALLEL;
  d.projRefPoint[2] = 100;
  d.frontPlaneDist = 50;
  d.backPlaneDist = -50;
  d.width = width;
  d.height = height;
  return d;
}

// A 3D view from the front (+x) with z up, parallel projection, the
// window `height` mm high centred on (0, cy, cz): a standing manikin seen
// from ahead.  The depth range takes in 1.5 m either side.
inline KDS_ViewData3D ManikinFrontView(int32_t width, int32_t height, float window, float cy,
                                       float cz) {
  KDS_ViewData3D d{};
  d.viewRefPoint[1] = cy;
  d.viewRefPoint[2] = cz;
  d.viewPlaneNormal[0] = 1;
  d.viewUp[2] = 1;
  d.umin = -window / 2 * width / height;
  d.umax = window / 2 * width / height;
  d.vmin = -window / 2;
  d.vmax = window / 2;
  d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
  d.projType = KDS_PROJ_PARALLEL;
  d.projRefPoint[2] = 3000;
  d.frontPlaneDist = 1500;
  d.backPlaneDist = -1500;
  d.width = width;
  d.height = height;
  return d;
}

// Compiles a unit cube [-0.5, 0.5]³ in flat red, without lighting.
inline void CompileCube(GLuint list, float r = 1, float g = 0, float b = 0) {
  glNewList(list, GL_COMPILE);
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glColor3f(r, g, b);
  glBegin(GL_QUADS);
  const float s = 0.5f;
  const float faces[6][4][3] = {
      {{-s, -s, s}, {s, -s, s}, {s, s, s}, {-s, s, s}},
      {{-s, -s, -s}, {-s, s, -s}, {s, s, -s}, {s, -s, -s}},
      {{-s, -s, -s}, {-s, -s, s}, {-s, s, s}, {-s, s, -s}},
      {{s, -s, -s}, {s, s, -s}, {s, s, s}, {s, -s, s}},
      {{-s, s, -s}, {-s, s, s}, {s, s, s}, {s, s, -s}},
      {{-s, -s, -s}, {s, -s, -s}, {s, -s, s}, {-s, -s, s}},
  };
  for (const auto& f : faces) {
    for (const auto& v : f) glVertex3fv(v);
  }
  glEnd();
  glPopAttrib();
  glEndList();
}

// Pixels of exactly `colour` inside [x0, x1) × [y0, y1), the rest not.
inline ::testing::AssertionResult ExactSquare(const Picture& p, const Rgba& colour, int x0, int x1,
                                              int y0, int y1, const Rgba& rest) {
  int wrong = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
      if (p.at(x, y) != (inside ? colour : rest)) ++wrong;
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ";
}

class WorkstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSoftwareRendering();
    ASSERT_EQ(KDS_Init(0), 0);
  }
  void TearDown() override {
    EXPECT_EQ(KDS_End(), 0);
    for (KglWindow* w : windows_) kglDestroyWindow(w);
  }
  KglWindow* window(int w, int h) {
    KglWindow* win = kglCreateWindow(w, h);
    EXPECT_NE(win, nullptr);
    windows_.push_back(win);
    return win;
  }
  // Opens a workstation of the kind on a new window.
  KDS_Workst open(int32_t kind, int w, int h, KglWindow** win = nullptr) {
    KglWindow* wnd = window(w, h);
    if (win != nullptr) *win = wnd;
    KDS_WorkstOpenAttr attr{kind, nullptr};
    KDS_Workst ws = nullptr;
    EXPECT_EQ(KDS_Workst_Open(wnd, &attr, &ws), 0);
    return ws;
  }
  // A 3D workstation showing the front view of [-half, half].
  KDS_Workst open3D(int w, int h, float half, KglWindow** win = nullptr) {
    KDS_Workst ws = open(KDS_WORKST_3D, w, h, win);
    KDS_ViewData3D d = FrontView(half, w, h);
    KDS_View v = nullptr;
    EXPECT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), 0);
    EXPECT_EQ(KDS_Workst_View(ws, v), 0);
    return ws;
  }
  // A new display list holding the red cube, shown as a group of type 3.
  GLuint showCube(KDS_Workst ws) {
    uint32_t id = 0;
    EXPECT_EQ(KDS_IntUtil_Get_ObjectId(&id), 0);
    CompileCube(id);
    const KDS_Group g{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(id)};
    EXPECT_EQ(KDS_IntUtil_Workst_VisGroup(ws, &g), 0);
    return id;
  }
  Picture front(KglWindow* w) { return ReadPicture(w, KGL_FRONT); }

  std::vector<KglWindow*> windows_;
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kDarkBlue{0, 0, 51, 0};
const Rgba kWhite{255, 255, 255, 0};

}  // namespace korvel_test

#endif  // KORVEL_GRAPHIC_TESTS_WORKST_FIXTURE_H
