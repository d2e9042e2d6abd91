// Test helpers for code that draws through the offscreen window layer: the
// pixels of a window's buffer, and a fixture with one window and a current
// context.  Rendering is forced to Mesa's software rasteriser so that
// pictures compare exactly on every machine.
#ifndef KORVEL_PLATFORM_GL_TESTING_KGL_TESTING_H
#define KORVEL_PLATFORM_GL_TESTING_KGL_TESTING_H

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "platform/gl/kgl.h"

namespace korvel_test {

using Rgba = std::array<unsigned char, 4>;

// A window's buffer as read back: RGBA bytes, rows from the bottom up.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> data;

  // The pixel at column x, row y (row 0 at the bottom).
  Rgba at(int x, int y) const;
  // Number of pixels of exactly this colour.
  int count(const Rgba& colour) const;
};

// Reads the whole front or back buffer of the window (an empty picture, and a
// test failure, when the layer refuses).
Picture ReadPicture(KglWindow* window, KglBuffer buffer);

// Sets LIBGL_ALWAYS_SOFTWARE=1 unless the environment sets it already.
void UseSoftwareRendering();

// One window of the given size with a context current on it for each test.
class GlWindowTest : public ::testing::Test {
 protected:
  explicit GlWindowTest(int width = 200, int height = 200);
  void SetUp() override;
  void TearDown() override;

  int width_;
  int height_;
  KglWindow* window_ = nullptr;
  KglContext* context_ = nullptr;
};

}  // namespace korvel_test

#endif  // KORVEL_PLATFORM_GL_TESTING_KGL_TESTING_H
