// The glyph tables as the display reads them, beside freeglut's own
// measuring functions (which need an X display: run under xvfb-run).
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphic/kdsglutfont.h"

// This program itself is built without the sanitizers while the library
// build links their run-time into every program, so whether leak checking
// runs is known only at run time: the switches are weak references that
// resolve when the run-time is there.
extern "C" {
void __lsan_disable() __attribute__((weak));
void __lsan_enable() __attribute__((weak));
}
#define KORVEL_LSAN_DISABLE()             \
  do {                                    \
    if (__lsan_disable) __lsan_disable(); \
  } while (0)
#define KORVEL_LSAN_ENABLE()            \
  do {                                  \
    if (__lsan_enable) __lsan_enable(); \
  } while (0)

namespace {

void* const kBitmapFonts[kds_glutfont::kBitmapFonts] = {
    GLUT_BITMAP_HELVETICA_10, GLUT_BITMAP_HELVETICA_12, GLUT_BITMAP_8_BY_13, GLUT_BITMAP_9_BY_15,
    GLUT_BITMAP_HELVETICA_18};
void* const kStrokeFonts[kds_glutfont::kStrokeFonts] = {GLUT_STROKE_ROMAN, GLUT_STROKE_MONO_ROMAN};

std::string allCodes() {
  std::string s;
  for (int c = 1; c < 256; ++c) {
    if (c != '\n') s += static_cast<char>(c);
  }
  return s;
}

TEST(GlutFontTables, BitmapWidthsAndHeightsMatchFreeglut) {
  const std::string texts[] = {"Ag", "Hip = 500.0mm", "W", allCodes()};
  for (int f = 0; f < kds_glutfont::kBitmapFonts; ++f) {
    EXPECT_EQ(kds_glutfont::bitmapHeight(f), glutBitmapHeight(kBitmapFonts[f])) << f;
    for (const std::string& t : texts) {
      EXPECT_EQ(
          kds_glutfont::bitmapWidth(f, t.c_str(), t.size()),
          glutBitmapLength(kBitmapFonts[f], reinterpret_cast<const unsigned char*>(t.c_str())))
          << f << " " << t.size();
    }
  }
}

TEST(GlutFontTables, StrokeWidthsMatchFreeglut) {
  std::string ascii;
  for (int c = 32; c < 127; ++c) ascii += static_cast<char>(c);
  const std::string texts[] = {"Ag", "X axis", ascii};
  for (int f = 0; f < kds_glutfont::kStrokeFonts; ++f) {
    EXPECT_NEAR(glutStrokeHeight(kStrokeFonts[f]), 119.05f + 33.33f, 0.01f) << f;
    for (const std::string& t : texts) {
      EXPECT_FLOAT_EQ(
          kds_glutfont::strokeWidth(f, t.c_str(), t.size()),
          glutStrokeLengthf(kStrokeFonts[f], reinterpret_cast<const unsigned char*>(t.c_str())))
          << f << " " << t;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The X libraries that glutInit loads keep a block of their own after the
  // display is closed; it is not ours to free.
  KORVEL_LSAN_DISABLE();
  glutInit(&argc, argv);
  KORVEL_LSAN_ENABLE();
  const int result = RUN_ALL_TESTS();
  KORVEL_LSAN_DISABLE();
  glutExit();
  KORVEL_LSAN_ENABLE();
  return result;
}
