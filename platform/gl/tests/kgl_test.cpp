// The offscreen window layer: pixel format, shared display lists across
// contexts, resize, buffer swap, read-back and handle checks, tested by the
// pixels read back.
#include "platform/gl/kgl.h"

#include "platform/gl/testing/kgl_testing.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace KORVEL_UNITY_ID {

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

// The display returns its lists at its end, once its windows and contexts are
// gone: the layer deletes them with no context current as well.
TEST_F(KglTest, ListsAreDeletedAlsoWithNoContextCurrent) {
  KglWindow* w = window(16, 16);
  ASSERT_EQ(kglMakeCurrent(w, context()), KGL_OK);
  const GLuint first = 5200;
  for (GLuint id = first; id < first + 4; ++id) {
    glNewList(id, GL_COMPILE);
    halfSquare();
    glEndList();
  }
  kglDeleteContext(contexts_.back());
  contexts_.pop_back();
  ASSERT_EQ(kglGetCurrentContext(), nullptr);
  EXPECT_EQ(kglDeleteLists(first, 3), KGL_OK);  // 5203 stays
  EXPECT_EQ(kglDeleteLists(first, -1), KGL_ERR_ARGUMENT);
  EXPECT_EQ(kglDeleteLists(first, 0), KGL_OK);
  EXPECT_EQ(kglGetCurrentContext(), nullptr);  // nothing made current on the way
  ASSERT_EQ(kglMakeCurrent(w, context()), KGL_OK);
  for (GLuint id = first; id < first + 3; ++id) EXPECT_EQ(glIsList(id), GL_FALSE) << id;
  EXPECT_EQ(glIsList(first + 3), GL_TRUE);
  glDeleteLists(first + 3, 1);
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

// ---------------------------------------------------------------------------
// Drawing into the front buffer.

// A picture in which neighbouring pixels differ in every channel, alpha too.
std::vector<unsigned char> pattern(int width, int height) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<unsigned char>(x * 7 + 3);
      p[1] = static_cast<unsigned char>(y * 11 + 5);
      p[2] = static_cast<unsigned char>(x * 5 + y * 3);
      p[3] = static_cast<unsigned char>(128 + (x + y) % 100);
    }
  }
  return rgba;
}

// Which pixels (column x, row y from the top) `after` shows inverted against
// `before`; every other pixel must be unchanged, and alpha everywhere.
// Returns the inverted pixels; a pixel that is neither is a failure.
std::vector<std::pair<int, int>> invertedPixels(const Picture& before, const Picture& after) {
  std::vector<std::pair<int, int>> inverted;
  if (before.width != after.width || before.height != after.height) {
    ADD_FAILURE() << "pictures of different sizes";
    return inverted;
  }
  int odd = 0;
  for (int row = 0; row < before.height; ++row) {
    for (int x = 0; x < before.width; ++x) {
      const Rgba a = before.at(x, row), b = after.at(x, row);
      const int y = before.height - 1 - row;
      if (a == b) continue;
      if (b[0] == 255 - a[0] && b[1] == 255 - a[1] && b[2] == 255 - a[2] && b[3] == a[3]) {
        inverted.emplace_back(x, y);
      } else if (++odd <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " neither kept nor inverted";
      }
    }
  }
  std::sort(inverted.begin(), inverted.end());
  return inverted;
}

class KglFrontTest : public KglTest {
 protected:
  void SetUp() override {
    KglTest::SetUp();
    w_ = window(kWidth, kHeight);
    ASSERT_EQ(kglMakeCurrent(w_, context()), KGL_OK);
    const std::vector<unsigned char> rgba = pattern(kWidth, kHeight);
    glRasterPos2f(-1, -1);  // the identity matrices of a fresh context: the bottom-left pixel
    glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ASSERT_EQ(kglSwapBuffers(w_), KGL_OK);
    clearTo(0, 0, 1);  // the back buffer
    front_ = read(w_, KGL_FRONT);
  }
  void TearDown() override {
    kglSetSwapHook(nullptr, nullptr);
    KglTest::TearDown();
  }
  static constexpr int kWidth = 40, kHeight = 30;
  KglWindow* w_ = nullptr;
  Picture front_;
};

// The pixels of the outline of [l, r) x [t, b) inside the window, found by
// looking at every pixel of the window.
std::vector<std::pair<int, int>> outline(long long l, long long t, long long r, long long b,
                                         int width, int height) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  std::vector<std::pair<int, int>> pixels;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const bool inside = x >= l && x < r && y >= t && y < b;
      if (inside && (x == l || x == r - 1 || y == t || y == b - 1)) pixels.emplace_back(x, y);
    }
  }
  return pixels;
}

TEST_F(KglFrontTest, FramesInvertTheirOutlineOnceAndTheSecondDrawingRestoresIt) {
  struct Case {
    const char* what;
    int l, t, r, b;
  };
  const Case cases[] = {
      {"inside", 5, 4, 15, 10},
      {"corners the other way round", 15, 10, 5, 4},
      {"one column wide", 7, 3, 8, 20},
      {"one row high", 2, 9, 30, 10},
      {"one pixel", 6, 6, 7, 7},
      {"two by two", 6, 6, 8, 8},
      {"no width", 6, 2, 6, 20},
      {"no height", 2, 6, 20, 6},
      {"over the left and bottom edges", -5, 20, 12, 45},
      {"the whole window's border", 0, 0, kWidth, kHeight},
      {"far beyond every edge", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {"a side on the last column", 30, 5, 41, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(kglInvertFrontFrame(w_, c.l, c.t, c.r, c.b), KGL_OK);
    EXPECT_EQ(invertedPixels(front_, read(w_, KGL_FRONT)),
              outline(c.l, c.t, c.r, c.b, kWidth, kHeight));
    ASSERT_EQ(kglInvertFrontFrame(w_, c.l, c.t, c.r, c.b), KGL_OK);
    EXPECT_EQ(read(w_, KGL_FRONT).data, front_.data);
  }
  EXPECT_EQ(read(w_, KGL_BACK).count(kBlue), kWidth * kHeight);
}

TEST_F(KglFrontTest, LinesInvertOnePixelPerStepWithoutTheEndPoint) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {3, 4, 30, 4},  {30, 4, 3, 4},  {5, 2, 5, 25},  {2, 2, 22, 22},   {22, 2, 2, 22},
      {1, 3, 38, 17}, {38, 17, 1, 3}, {4, 1, 11, 28}, {10, 10, 10, 10}, {10, 10, 11, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) +
                 "," + std::to_string(c.y2));
    ASSERT_EQ(kglInvertFrontLine(w_, c.x1, c.y1, c.x2, c.y2), KGL_OK);
    const auto pixels = invertedPixels(front_, read(w_, KGL_FRONT));
    const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    const bool flat = std::abs(dx) >= std::abs(dy);
    const int steps = std::max(std::abs(dx), std::abs(dy));
    ASSERT_EQ(static_cast<int>(pixels.size()), steps);
    std::vector<int> along;
    for (const auto& p : pixels) {
      const int major = flat ? p.first : p.second, minor = flat ? p.second : p.first;
      along.push_back(major);
      // On the ideal line to the nearest pixel (halves may go either way).
      const double t = static_cast<double>(major - (flat ? c.x1 : c.y1)) / (flat ? dx : dy);
      const double ideal = (flat ? c.y1 : c.x1) + t * (flat ? dy : dx);
      EXPECT_LE(std::abs(minor - ideal), 0.5) << p.first << "," << p.second;
    }
    // One pixel for each step from the start up to the end, the end left out.
    const int first = flat ? c.x1 : c.y1, step = (flat ? dx : dy) < 0 ? -1 : 1;
    std::vector<int> expected;
    for (int k = 0; k < steps; ++k) expected.push_back(first + step * k);
    std::sort(along.begin(), along.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(along, expected);
    if (steps > 0) {
      EXPECT_TRUE(std::binary_search(pixels.begin(), pixels.end(), std::make_pair(c.x1, c.y1)));
    }
    ASSERT_EQ(kglInvertFrontLine(w_, c.x1, c.y1, c.x2, c.y2), KGL_OK);
    EXPECT_EQ(read(w_, KGL_FRONT).data, front_.data);
  }
  // A line from far outside inverts only what crosses the window, at once.
  ASSERT_EQ(kglInvertFrontLine(w_, INT_MIN, 15, INT_MAX, 15), KGL_OK);
  EXPECT_EQ(invertedPixels(front_, read(w_, KGL_FRONT)).size(), static_cast<std::size_t>(kWidth));
  ASSERT_EQ(kglInvertFrontLine(w_, INT_MIN, 15, INT_MAX, 15), KGL_OK);
  ASSERT_EQ(kglInvertFrontLine(w_, -1000000, -1000000, 1000000, 1000000), KGL_OK);
  EXPECT_EQ(invertedPixels(front_, read(w_, KGL_FRONT)).size(), static_cast<std::size_t>(kHeight));
}

// The caller's context keeps drawing where and how it did; the swap hook
// sees the front buffer with the drawing; unknown windows are refused.
TEST_F(KglFrontTest, CallerStateStaysAndTheSwapHookSeesTheDrawing) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 10, 10);
  glViewport(1, 2, 3, 4);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -1, 1);
  glMatrixMode(GL_MODELVIEW);

  struct Seen {
    int calls = 0;
    KglWindow* window = nullptr;
    std::size_t inverted = 0;
    const Picture* front = nullptr;
  } seen;
  seen.front = &front_;
  kglSetSwapHook(
      [](KglWindow* window, void* data) {
        auto* s = static_cast<Seen*>(data);
        ++s->calls;
        s->window = window;
        s->inverted = invertedPixels(*s->front, read(window, KGL_FRONT)).size();
      },
      &seen);
  ASSERT_EQ(kglInvertFrontFrame(w_, 0, 0, 4, 3), KGL_OK);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.window, w_);
  EXPECT_EQ(seen.inverted, 10u);
  ASSERT_EQ(kglInvertFrontLine(w_, 0, 0, 4, 0), KGL_OK);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.inverted, 6u);  // the top row's four pixels are back

  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_LOGIC_OP));
  GLint box[4] = {}, viewport[4] = {}, mode = 0;
  GLboolean mask[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 0, 10, 10}));
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4}));
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(mask[3]);
  GLdouble projection[16] = {};
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  EXPECT_DOUBLE_EQ(projection[0], 0.5);
  // Its drawing still goes to the back buffer.
  glDisable(GL_SCISSOR_TEST);
  clearTo(0, 1, 0);
  EXPECT_EQ(read(w_, KGL_BACK).count(kGreen), kWidth * kHeight);
  EXPECT_EQ(invertedPixels(front_, read(w_, KGL_FRONT)).size(), 6u);

  // Nothing current: the layer draws with its own context.
  kglMakeCurrent(nullptr, nullptr);
  ASSERT_EQ(kglInvertFrontLine(w_, 0, 0, 4, 0), KGL_OK);
  ASSERT_EQ(kglInvertFrontFrame(w_, 0, 0, 4, 3), KGL_OK);
  EXPECT_EQ(read(w_, KGL_FRONT).data, front_.data);
  EXPECT_EQ(kglGetCurrentContext(), nullptr);

  const int calls = seen.calls;
  KglWindow* unknown = reinterpret_cast<KglWindow*>(&seen);
  EXPECT_EQ(kglInvertFrontFrame(unknown, 0, 0, 4, 3), KGL_ERR_HANDLE);
  EXPECT_EQ(kglInvertFrontLine(nullptr, 0, 0, 4, 0), KGL_ERR_HANDLE);
  EXPECT_EQ(seen.calls, calls);
}

}  // namespace KORVEL_UNITY_ID
