/*
 * Reads a window's pixels back through the layer for tests to inspect, and gives each test a
 * window with a context current on it. SetUp builds these in dependency order and stops at the
 * first failed assertion; TearDown releases them in reverse.
 */
#include "platform/gl/testing/kgl_testing.h"

#include <cstdlib>

// Mesa's software driver keeps blocks of its selection and feedback stages
// after their context is destroyed; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace korvel_test {

// Row 0 is the bottom one, as kglReadBuffer delivers it. With width 10, (3, 2) starts at byte (2 *
// 10 + 3) * 4 = 92.
Rgba Picture::at(int x, int y) const {
  const unsigned char* p = &data[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

int Picture::count(const Rgba& colour) const {
  int n = 0;
  for (std::size_t i = 0; i + 3 < data.size(); i += 4) {
    n += data[i] == colour[0] && data[i + 1] == colour[1] && data[i + 2] == colour[2] &&
                 data[i + 3] == colour[3]
             ? 1
             : 0;
  }
  return n;
}

// A failure is recorded without ending the test; the caller goes on with an empty picture, in
// which count finds 0.
Picture ReadPicture(KglWindow* window, KglBuffer buffer) {
  Picture p;
  if (kglGetClientSize(window, &p.width, &p.height) != KGL_OK) {
    ADD_FAILURE() << "not a window of the layer";
    return Picture{};
  }
  p.data.assign(static_cast<std::size_t>(p.width) * p.height * 4, 0);
  const int result = kglReadBuffer(window, buffer, p.data.data(), p.data.size());
  if (result != KGL_OK) {
    ADD_FAILURE() << "read-back refused: " << result;
    return Picture{};
  }
  return p;
}

void UseSoftwareRendering() {
  // An existing value is kept, even "0".
  if (std::getenv("LIBGL_ALWAYS_SOFTWARE") == nullptr) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

GlWindowTest::GlWindowTest(int width, int height) : width_(width), height_(height) {}

void GlWindowTest::SetUp() {
  // Must precede kglInitialize, since Mesa reads the variable while the display opens.
  UseSoftwareRendering();
  ASSERT_EQ(kglInitialize(), KGL_OK) << kglLastError();
  window_ = kglCreateWindow(width_, height_);
  ASSERT_NE(window_, nullptr);
  context_ = kglCreateContext();
  ASSERT_NE(context_, nullptr) << kglLastError();
  ASSERT_EQ(kglMakeCurrent(window_, context_), KGL_OK);
}

// GoogleTest calls this even after a fatal failure in SetUp, hence the null checks.
void GlWindowTest::TearDown() {
  kglMakeCurrent(nullptr, nullptr);
  if (context_ != nullptr) kglDeleteContext(context_);
  if (window_ != nullptr) kglDestroyWindow(window_);
}

}  // namespace korvel_test
