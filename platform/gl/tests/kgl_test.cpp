// The offscreen window layer: pixel format, shared display lists across
// contexts, resize, buffer swap, read-back and handle checks, tested by the
// pixels read back.
#include "platform/gl/kgl.h"

#include "platform/gl/testing/kgl_testing.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using korvel_test::Picture;
using korvel_test::Rgba;

Picture read(KglWindow* window, KglBuffer buffer) {
  return korvel_test::ReadPicture(window, buffer);
}

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

void clearTo(float r, float g, float b) {
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// A square of half the extent of the identity view volume.
void halfSquare() {
  glBegin(GL_QUADS);
  glVertex2f(-0.5f, -0.5f);
  glVertex2f(0.5f, -0.5f);
  glVertex2f(0.5f, 0.5f);
  glVertex2f(-0.5f, 0.5f);
  glEnd();
}

class KglTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    ASSERT_EQ(kglInitialize(), KGL_OK) << kglLastError();
  }
  void TearDown() override {
    kglMakeCurrent(nullptr, nullptr);
    for (KglContext* c : contexts_) kglDeleteContext(c);
    for (KglWindow* w : windows_) kglDestroyWindow(w);
  }
  KglWindow* window(int w, int h) {
    KglWindow* win = kglCreateWindow(w, h);
    EXPECT_NE(win, nullptr);
    windows_.push_back(win);
    return win;
  }
  KglContext* context() {
    KglContext* c = kglCreateContext();
    EXPECT_NE(c, nullptr) << kglLastError();
    contexts_.push_back(c);
    return c;
  }
  std::vector<KglWindow*> windows_;
  std::vector<KglContext*> contexts_;
};

TEST_F(KglTest, PixelFormatAndContextAreWhatTheDisplayNeeds) {
  KglPixelFormat f{};
  ASSERT_EQ(kglDescribePixelFormat(&f), KGL_OK);
  EXPECT_EQ(f.redBits + f.greenBits + f.blueBits + f.alphaBits, 32);
  EXPECT_EQ(f.depthBits, 24);
  EXPECT_EQ(f.stencilBits, 8);
  EXPECT_EQ(f.doubleBuffer, 1);
  EXPECT_EQ(f.accumBits, 0);
  EXPECT_EQ(kglDescribePixelFormat(nullptr), KGL_ERR_ARGUMENT);

  KglWindow* w = window(64, 48);
  KglContext* c = context();
  ASSERT_EQ(kglMakeCurrent(w, c), KGL_OK);
  EXPECT_EQ(kglGetCurrentContext(), c);
  EXPECT_EQ(kglGetCurrentWindow(), w);
  // The framebuffer the context draws into has the described bits.
  GLint bits[6] = {};
  const GLenum names[6] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                           GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
  for (int i = 0; i < 6; ++i) glGetIntegerv(names[i], &bits[i]);
  EXPECT_EQ(bits[0], 8);
  EXPECT_EQ(bits[3], 8);
  EXPECT_EQ(bits[4], 24);
  EXPECT_EQ(bits[5], 8);
  GLint profile = 0, major = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0) << kglVersion();
  EXPECT_GE(major, 3);
  // The first make-current sets the viewport to the window.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 48);
  // No accumulation buffer, and clearing it is harmless.
  GLint accum = -1;
  glGetIntegerv(GL_ACCUM_RED_BITS, &accum);
  EXPECT_EQ(accum, 0);
  glClearAccum(0, 0, 0, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(KglTest, RedSquareCoversExactlyItsPixels) {
  KglWindow* w = window(200, 200);
  ASSERT_EQ(kglMakeCurrent(w, context()), KGL_OK);
  clearTo(0, 0, 0);
  glColor3f(1, 0, 0);
  halfSquare();
  const Picture p = read(w, KGL_BACK);
  EXPECT_EQ(p.count(kRed), 100 * 100);
  EXPECT_EQ(p.count(kBlack), 200 * 200 - 100 * 100);
  EXPECT_EQ(p.at(50, 50), kRed);
  EXPECT_EQ(p.at(149, 149), kRed);
  EXPECT_EQ(p.at(49, 50), kBlack);
  EXPECT_EQ(p.at(150, 149), kBlack);
}

TEST_F(KglTest, ListCompiledInOneContextIsDrawnInAnother) {
  KglWindow* first = window(40, 40);
  KglWindow* second = window(60, 30);
  KglContext* a = context();
  ASSERT_EQ(kglMakeCurrent(first, a), KGL_OK);
  const GLuint list = 4711;  // the display names its lists itself
  glNewList(list, GL_COMPILE);
  glColor3f(0, 0, 1);
  halfSquare();
  glEndList();
  // Made while `a` is current, so it shares a's lists.
  KglContext* b = context();
  ASSERT_EQ(kglMakeCurrent(second, b), KGL_OK);
  EXPECT_EQ(glIsList(list), GL_TRUE);
  clearTo(0, 0, 0);
  glCallList(list);
  const Picture p = read(second, KGL_BACK);
  EXPECT_EQ(p.count(kBlue), 30 * 15);
  EXPECT_EQ(p.at(30, 15), kBlue);
  // A context made with nothing current joins the same group.
  kglMakeCurrent(nullptr, nullptr);
  KglContext* c = context();
  ASSERT_EQ(kglMakeCurrent(first, c), KGL_OK);
  EXPECT_EQ(glIsList(list), GL_TRUE);
  glDeleteLists(list, 1);
  ASSERT_EQ(kglMakeCurrent(second, a), KGL_OK);
  EXPECT_EQ(glIsList(list), GL_FALSE);
}

TEST_F(KglTest, ResizeKeepsTheWindowUsable) {
  KglWindow* w = window(100, 100);
  KglContext* a = context();
  KglContext* b = context();
  ASSERT_EQ(kglMakeCurrent(w, b), KGL_OK);  // b has a framebuffer for the old size
  ASSERT_EQ(kglMakeCurrent(w, a), KGL_OK);
  ASSERT_EQ(kglResizeWindow(w, 300, 120), KGL_OK);
  int width = 0, height = 0;
  ASSERT_EQ(kglGetClientSize(w, &width, &height), KGL_OK);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 120);
  glViewport(0, 0, 300, 120);
  clearTo(0, 1, 0);
  Picture p = read(w, KGL_BACK);
  EXPECT_EQ(p.count(kGreen), 300 * 120);
  // The other context draws at the new size too.
  ASSERT_EQ(kglMakeCurrent(w, b), KGL_OK);
  glViewport(0, 0, 300, 120);
  glDisable(GL_SCISSOR_TEST);
  clearTo(0, 0, 0);
  glColor3f(1, 0, 0);
  halfSquare();
  p = read(w, KGL_BACK);
  EXPECT_EQ(p.count(kRed), 150 * 60);
  // Resizing a window that is not current, and back to a small size.
  kglMakeCurrent(nullptr, nullptr);
  ASSERT_EQ(kglResizeWindow(w, 7, 5), KGL_OK);
  ASSERT_EQ(kglMakeCurrent(w, a), KGL_OK);
  glViewport(0, 0, 7, 5);
  clearTo(0, 0, 1);
  p = read(w, KGL_BACK);
  EXPECT_EQ(p.count(kBlue), 35);
  EXPECT_EQ(kglResizeWindow(w, 0, 5), KGL_ERR_SIZE);
  EXPECT_EQ(kglResizeWindow(w, 5, kglMaxWindowSize() + 1), KGL_ERR_SIZE);
}

TEST_F(KglTest, SwapExchangesFrontAndBack) {
  KglWindow* w = window(16, 16);
  ASSERT_EQ(kglMakeCurrent(w, context()), KGL_OK);
  clearTo(1, 0, 0);
  ASSERT_EQ(kglSwapBuffers(w), KGL_OK);
  EXPECT_EQ(read(w, KGL_FRONT).count(kRed), 256);
  clearTo(0, 1, 0);  // goes to the new back buffer
  EXPECT_EQ(read(w, KGL_FRONT).count(kRed), 256);
  EXPECT_EQ(read(w, KGL_BACK).count(kGreen), 256);
  ASSERT_EQ(kglSwapBuffers(w), KGL_OK);
  EXPECT_EQ(read(w, KGL_FRONT).count(kGreen), 256);
  EXPECT_EQ(read(w, KGL_BACK).count(kRed), 256);
  // glReadPixels of the context reads the back buffer, as a window system's does.
  unsigned char pixel[4] = {};
  glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  // Read-back with nothing current uses the layer's own context.
  kglMakeCurrent(nullptr, nullptr);
  EXPECT_EQ(read(w, KGL_FRONT).count(kGreen), 256);
  EXPECT_EQ(kglGetCurrentContext(), nullptr);
}

TEST_F(KglTest, SelectionAndFeedbackModesWork) {
  KglWindow* w = window(200, 200);
  ASSERT_EQ(kglMakeCurrent(w, context()), KGL_OK);
  GLuint hits[64] = {};
  glSelectBuffer(64, hits);
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  GLint viewport[4] = {0, 0, 200, 200};
  gluPickMatrix(100, 100, 5, 5, viewport);  // the window's middle
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glLoadName(7);
  halfSquare();
  glLoadName(8);
  glBegin(GL_QUADS);  // a square in the lower-left corner only
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(-0.8f, -1.0f);
  glVertex2f(-0.8f, -0.8f);
  glVertex2f(-1.0f, -0.8f);
  glEnd();
  ASSERT_EQ(glRenderMode(GL_RENDER), 1);
  EXPECT_EQ(hits[0], 1u);  // one name on the stack
  EXPECT_EQ(hits[3], 7u);

  GLfloat feedback[64] = {};
  glFeedbackBuffer(64, GL_2D, feedback);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glRenderMode(GL_FEEDBACK);
  glBegin(GL_POINTS);
  glVertex2f(0.5f, -0.5f);
  glEnd();
  ASSERT_EQ(glRenderMode(GL_RENDER), 3);
  EXPECT_EQ(feedback[0], static_cast<GLfloat>(GL_POINT_TOKEN));
  EXPECT_FLOAT_EQ(feedback[1], 150.0f);
  EXPECT_FLOAT_EQ(feedback[2], 50.0f);
}

TEST_F(KglTest, HandlesAndArgumentsAreChecked) {
  EXPECT_EQ(kglCreateWindow(0, 10), nullptr);
  EXPECT_EQ(kglCreateWindow(10, -1), nullptr);
  EXPECT_EQ(kglCreateWindow(kglMaxWindowSize() + 1, 10), nullptr);
  EXPECT_GE(kglMaxWindowSize(), 2000);

  KglWindow* w = window(10, 10);
  KglContext* c = context();
  std::vector<unsigned char> small(10 * 10 * 4 - 1);
  EXPECT_EQ(kglReadBuffer(w, KGL_BACK, small.data(), small.size()), KGL_ERR_ARGUMENT);
  EXPECT_EQ(kglReadBuffer(w, static_cast<KglBuffer>(2), small.data(), 400), KGL_ERR_ARGUMENT);
  EXPECT_EQ(kglGetClientSize(w, nullptr, nullptr), KGL_ERR_ARGUMENT);
  EXPECT_EQ(kglMakeCurrent(w, nullptr), KGL_ERR_HANDLE);

  // A destroyed window: every call refuses it, the context stays current
  // without a window.
  ASSERT_EQ(kglMakeCurrent(w, c), KGL_OK);
  KglWindow* gone = w;
  windows_.clear();
  ASSERT_EQ(kglDestroyWindow(gone), KGL_OK);
  EXPECT_EQ(kglWindowExists(gone), 0);
  EXPECT_EQ(kglGetCurrentWindow(), nullptr);
  EXPECT_EQ(kglGetCurrentContext(), c);
  int width = 0, height = 0;
  EXPECT_EQ(kglGetClientSize(gone, &width, &height), KGL_ERR_HANDLE);
  EXPECT_EQ(kglSwapBuffers(gone), KGL_ERR_HANDLE);
  EXPECT_EQ(kglResizeWindow(gone, 5, 5), KGL_ERR_HANDLE);
  EXPECT_EQ(kglMakeCurrent(gone, c), KGL_ERR_HANDLE);
  EXPECT_EQ(kglDestroyWindow(gone), KGL_ERR_HANDLE);

  // A deleted context that was current leaves nothing current.
  KglWindow* other = window(8, 8);
  ASSERT_EQ(kglMakeCurrent(other, c), KGL_OK);
  contexts_.clear();
  ASSERT_EQ(kglDeleteContext(c), KGL_OK);
  EXPECT_EQ(kglGetCurrentContext(), nullptr);
  EXPECT_EQ(kglGetCurrentWindow(), nullptr);
  EXPECT_EQ(kglDeleteContext(c), KGL_ERR_HANDLE);
  EXPECT_EQ(kglMakeCurrent(other, c), KGL_ERR_HANDLE);
  // The window still works with a new context.
  ASSERT_EQ(kglMakeCurrent(other, context()), KGL_OK);
  clearTo(1, 0, 0);
  EXPECT_EQ(read(other, KGL_BACK).count(kRed), 64);
}

}  // namespace
