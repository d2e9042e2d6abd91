// Workstations on Mesa's software rasteriser: a redraw of a 1024 × 768
// workstation whose draw list holds one 200,000-triangle list, the tiled
// read-back of a 4096 × 3072 picture (16 tiles) and a redraw with 1,000
// annotation labels.  The peers are the bare OpenGL work on the same layer
// (the list called in a plain context and window; one 4096 × 3072 window
// drawn and read at once), so the figures show what the workstation adds.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "graphic/kdsattr.h"
#include "graphic/kdsinit.h"
#include "graphic/kdstext.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"
#include "platform/gl/kgl.h"

namespace {

constexpr int kW = 1024, kH = 768;

// 200,000 small triangles in a grid over [-1, 1]².
void compileTriangles(GLuint list) {
  glNewList(list, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glColor3f(0.8f, 0.5f, 0.2f);
  glBegin(GL_TRIANGLES);
  const int n = 317;  // 2 × 316 × 316 ≈ 200,000
  for (int j = 0; j < n - 1; ++j) {
    for (int i = 0; i < n - 1; ++i) {
      const float x0 = -1 + 2.0f * i / (n - 1), x1 = -1 + 2.0f * (i + 1) / (n - 1);
      const float y0 = -1 + 2.0f * j / (n - 1), y1 = -1 + 2.0f * (j + 1) / (n - 1);
      const float z = 0.1f * std::sin(3 * x0) * std::cos(3 * y0);
      glVertex3f(x0, y0, z);
      glVertex3f(x1, y0, z);
      glVertex3f(x1, y1, z);
      glVertex3f(x0, y0, z);
      glVertex3f(x1, y1, z);
      glVertex3f(x0, y1, z);
    }
  }
  glEnd();
  glEndList();
}

void compileLabels(GLuint list) {
  glNewList(list, GL_COMPILE);
  glColor3f(1, 1, 0);
  char text[32];
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(text, sizeof text, "%d.0mm", i);
    KDS_IntUtil_Text_Print_Anno3D(-0.9f + 1.8f * (i % 40) / 40, -0.9f + 1.8f * (i / 40) / 25, 0,
                                  text, 0, 1);
  }
  glEndList();
}

struct Scene {
  KglWindow* window = nullptr;
  KDS_Workst ws = nullptr;
  uint32_t list = 0;
  bool ok = false;

  explicit Scene(bool labels) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (KDS_Init(0) != 0) return;
    window = kglCreateWindow(kW, kH);
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    if (KDS_Workst_Open(window, &attr, &ws) != 0) return;
    KDS_ViewData3D d{};
    d.viewPlaneNormal[2] = 1;
    d.viewUp[1] = 1;
    d.umin = -1.2f;
    d.umax = 1.2f;
    d.vmin = -0.9f;
    d.vmax = 0.9f;
    d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
    d.projRefPoint[2] = 100;
    d.frontPlaneDist = 50;
    d.backPlaneDist = -50;
    d.width = kW;
    d.height = kH;
    KDS_View v = nullptr;
    if (KDS_View_Create(KDS_VIEW_3D, &d, &v) != 0 || KDS_Workst_View(ws, v) != 0) return;
    KDS_IntUtil_Get_ObjectId(&list);
    if (labels) {
      compileLabels(list);
    } else {
      compileTriangles(list);
    }
    const KDS_Group g{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(list)};
    ok = KDS_IntUtil_Workst_VisGroup(ws, &g) == 0;
  }
  ~Scene() {
    KDS_End();
    kglDestroyWindow(window);
  }
};

void BM_WorkstRedraw(benchmark::State& state) {
  Scene s(false);
  if (!s.ok) return state.SkipWithError("no workstation");
  for (auto _ : state) {
    if (KDS_Workst_Update(s.ws) != 0) return state.SkipWithError("redraw failed");
  }
}
BENCHMARK(BM_WorkstRedraw)->Unit(benchmark::kMillisecond);

void BM_PlainListRedraw(benchmark::State& state) {
  Scene s(false);  // the same list, drawn in a bare context and window
  KglWindow* window = kglCreateWindow(kW, kH);
  KglContext* context = kglCreateContext();
  kglMakeCurrent(window, context);
  glViewport(0, 0, kW, kH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.2, 1.2, -0.9, 0.9, -50, 50);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(s.list);
    kglSwapBuffers(window);
    glFinish();
  }
  kglMakeCurrent(nullptr, nullptr);
  kglDeleteContext(context);
  kglDestroyWindow(window);
}
BENCHMARK(BM_PlainListRedraw)->Unit(benchmark::kMillisecond);

void BM_GetPixelData16Tiles(benchmark::State& state) {
  Scene s(false);
  if (!s.ok) return state.SkipWithError("no workstation");
  std::vector<unsigned char> buffer(4096u * 3072u * 3u);
  for (auto _ : state) {
    if (KDS_Workst_GetPixelData(s.ws, 4096, 3072, 1, 0, buffer.data()) != 0) {
      return state.SkipWithError("read-back failed");
    }
  }
}
BENCHMARK(BM_GetPixelData16Tiles)->Unit(benchmark::kMillisecond);

void BM_PlainBigWindowRead(benchmark::State& state) {
  Scene s(false);
  KglWindow* window = kglCreateWindow(4096, 3072);
  KglContext* context = kglCreateContext();
  kglMakeCurrent(window, context);
  glViewport(0, 0, 4096, 3072);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.2, 1.2, -0.9, 0.9, -50, 50);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  std::vector<unsigned char> buffer(4096u * 3072u * 3u);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(s.list);
    glReadPixels(0, 0, 4096, 3072, GL_RGB, GL_UNSIGNED_BYTE, buffer.data());
  }
  kglMakeCurrent(nullptr, nullptr);
  kglDeleteContext(context);
  kglDestroyWindow(window);
}
BENCHMARK(BM_PlainBigWindowRead)->Unit(benchmark::kMillisecond);

void BM_Workst1000Labels(benchmark::State& state) {
  Scene s(true);
  if (!s.ok) return state.SkipWithError("no workstation");
  for (auto _ : state) {
    if (KDS_Workst_Update(s.ws) != 0) return state.SkipWithError("redraw failed");
  }
}
BENCHMARK(BM_Workst1000Labels)->Unit(benchmark::kMillisecond);

}  // namespace
