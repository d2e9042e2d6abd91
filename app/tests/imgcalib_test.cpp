// The calibration file reader and the image workspace's size and view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/toolkit/imgcalib.h"
#include "app/toolkit/imgimport.h"
#include "base/str.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsview.h"

namespace KORVEL_UNITY_ID {

// Each test writes its text with Read and looks at record_ afterwards. The record lives as long as
// the test, so a second Read starts from what the first one left unless the test resets it.
class CalibFile : public ::testing::Test {
 protected:
  // The name in the record is an owned string, so it is released here. The file is removed too,
  // since its path is the same for each test in the process.
  void TearDown() override {
    StrFree(&record_.fileName);
    std::remove(path_.c_str());
  }
  // The stream is a temporary that dies at the end of its statement, so the text is flushed and
  // the file closed before the reader opens it. Truncating drops the text of the previous case.
  int Read(const std::string& text) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    return KV_ReadImageCalibration(path_.c_str(), &record_);
  }
  // One file per process: ctest runs the tests side by side.
  std::string path_ = ::testing::TempDir() + "imgcalib_test_" + std::to_string(getpid()) + ".cal";
  // Starts zeroed, so a field that still reads 0 after Read shows that no value was stored in it.
  ImageCalibration record_{};
};

const char kVersion2[] =
    "CAMERACAL_2_0\n"
    "CAMERA_POS = 0, -3000, 1200\n"
    "CAMERA_CENTER = 0, 0, 900\n"
    "CAMERA_UP = 0, 0, 1\n"
    "CAMERA_ANGLE = 40, 60\n"
    "# a comment\n"
    "WIDTH = 800\n";

TEST_F(CalibFile, ReadsVersion2Example) {
  ASSERT_EQ(Read(kVersion2), 0);
  EXPECT_EQ(record_.cameraPos[0], 0);
  EXPECT_EQ(record_.cameraPos[1], -3000);
  EXPECT_EQ(record_.cameraPos[2], 1200);
  EXPECT_EQ(record_.target[2], 900);
  EXPECT_EQ(record_.up[2], 1);
  // CAMERA_ANGLE gives the vertical angle first, then the horizontal one.
  EXPECT_EQ(record_.verticalAngle, 40);
  EXPECT_EQ(record_.horizontalAngle, 60);
  EXPECT_EQ(record_.width, 800);
  ASSERT_NE(record_.fileName, nullptr);
  EXPECT_EQ(std::string(record_.fileName), path_);
  EXPECT_EQ(KV_ImageCalibrationCheck(&record_), 0);
}

// Without the CAMERACAL_2_0 header the position is read differently: 2.5 is a distance and 1.1 a
// height, both times 1000. The target becomes 0, 0, 1100, and the camera stands 2500 back from it
// against the direction 0, 1, 0, hence y = -2500. The CAMERA_CENTER statement does not move the
// target.
TEST_F(CalibFile, Version1PlacesTheCameraFromTarget) {
  ASSERT_EQ(Read("CAMERA_POS = 2.5, 0, 1.1\nCAMERA_DIR = 0, 1, 0\n"
                 "CAMERA_CENTER = 9, 9, 9\n"),
            0);
  EXPECT_DOUBLE_EQ(record_.target[0], 0);
  EXPECT_DOUBLE_EQ(record_.target[2], 1100);
  EXPECT_DOUBLE_EQ(record_.cameraPos[0], 0);
  EXPECT_DOUBLE_EQ(record_.cameraPos[1], -2500);
  EXPECT_DOUBLE_EQ(record_.cameraPos[2], 1100);
}

TEST_F(CalibFile, StatementsAndTheirResults) {
  struct Case {
    const char* text;
    int result;
    int width;
  };
  // Widths are rounded to the nearest whole number and must fit 0 to 65535. Reading stops at the
  // first bad statement: the HEIGHT of 1e12 fails before WIDTH = 5 is reached, so the width stays
  // 0, while a width ahead of the failure is kept. The header is accepted only at the start,
  // keywords are case-sensitive, and CAMERA_DIR ahead of CAMERA_POS is refused. 1e306 is itself a
  // valid double but overflows once multiplied by 1000.
  const Case cases[] = {
      {"WIDTH = 799.5", 0, 800},
      {"WIDTH = 799.4", 0, 799},
      {"WIDTH = 65535", 0, 65535},
      {"WIDTH = 65536", 83, 0},
      {"WIDTH = -1", 83, 0},
      {"WIDTH = 1e300", 83, 0},
      {"HEIGHT = 1e12 WIDTH = 5", 83, 0},
      {"WIDTH = 5 CAMERACAL_2_0", 83, 5},
      {"CAMERACAL_2_0 CAMERACAL_2_0", 83, 0},
      {"POINT = 1, 2, 3, 4 WIDTH = 7", 0, 7},
      {"POINT = 1, 2", 83, 0},
      {"NUM_ROWS = 4 MID_INDEX = 2 SCALE = 0.5 WIDTH = 3", 0, 3},
      {"NUM_ROWS = \"x\"", 83, 0},
      {"WIDTH 800", 83, 0},
      {"width = 800", 83, 0},
      {"WIDTH = 8 CAMERA_UP = 0 0 1", 83, 8},
      {"CAMERA_ANGLE = 40", 83, 0},
      {"\"quoted\"", 83, 0},
      {"800", 83, 0},
      {"CAMERA_DIR = 0, 1, 0 CAMERA_POS = 1, 0, 1", 83, 0},
      {"CAMERA_POS = 1e306, 0, 1", 83, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    // The name must go before the reset, which would overwrite the pointer and leak the string.
    // The reset keeps one case's width from passing for the next one's.
    StrFree(&record_.fileName);
    record_ = ImageCalibration{};
    EXPECT_EQ(Read(c.text), c.result) << c.text;
    EXPECT_EQ(record_.width, c.width) << c.text;
    // Once the file could be opened the name is set, even when a statement is then refused.
    EXPECT_NE(record_.fileName, nullptr) << c.text;
  }
}

// The missing comma fails CAMERA_UP before its third number is stored, so up[2] keeps its zero.
// With the header present the position is taken as written: 3 stays 3.
TEST_F(CalibFile, ValuesBeforeAFailureStay) {
  EXPECT_EQ(Read("CAMERACAL_2_0 CAMERA_POS = 1, 2, 3 CAMERA_UP = 0 0 1"), 83);
  EXPECT_EQ(record_.cameraPos[2], 3);
  EXPECT_EQ(record_.up[2], 0);
}

TEST(CalibFileOpen, MissingFileIsThirteenAndKeepsTheName) {
  ImageCalibration record{};
  record.fileName = StrNew("old");
  const std::string missing = ::testing::TempDir() + "no_such_calibration.cal";
  EXPECT_EQ(KV_ReadImageCalibration(missing.c_str(), &record), 13);
  EXPECT_EQ(std::string(record.fileName), "old");
  // A path that is a directory gives the same result as a missing file.
  EXPECT_EQ(KV_ReadImageCalibration(::testing::TempDir().c_str(), &record), 13);
  StrFree(&record.fileName);
  EXPECT_EQ(KV_ReadImageCalibration(nullptr, &record), 3);
}

// The same camera as in kVersion2, built without the reader: 3000 from the target along y and 300
// above it. The file name stays null, so callers have nothing to free.
ImageCalibration Example() {
  ImageCalibration c{};
  c.cameraPos[1] = -3000;
  c.cameraPos[2] = 1200;
  c.target[2] = 900;
  c.up[2] = 1;
  c.verticalAngle = 40;
  c.horizontalAngle = 60;
  c.width = 800;
  return c;
}

TEST(CalibCheck, RefusesWhatDefinesNoView) {
  struct Case {
    const char* what;
    void (*change)(ImageCalibration&);
    bool noView;  // the calibration itself is refused, not only its area
  };
  // NaN needs its own case because every ordered comparison with it is false, so a test for "too
  // small or too large" would let it through. In the last two cases both angles lie between 0 and
  // 180 and a view exists, but the height, width x tan(vertical / 2) / tan(horizontal / 2), comes
  // to about 1e13, too large for an int, or to far less than one pixel.
  const Case cases[] = {
      {"width 0", [](ImageCalibration& c) { c.width = 0; }, true},
      {"vertical 0", [](ImageCalibration& c) { c.verticalAngle = 0; }, true},
      {"horizontal 180", [](ImageCalibration& c) { c.horizontalAngle = 180; }, true},
      {"vertical negative", [](ImageCalibration& c) { c.verticalAngle = -10; }, true},
      {"vertical NaN", [](ImageCalibration& c) { c.verticalAngle = std::nan(""); }, true},
      {"on the target", [](ImageCalibration& c) { c.cameraPos[1] = 0, c.cameraPos[2] = 900; },
       true},
      {"height overflow",
       [](ImageCalibration& c) { c.verticalAngle = 179.999, c.horizontalAngle = 0.001; }, false},
      {"height under a pixel", [](ImageCalibration& c) { c.verticalAngle = 0.001, c.width = 1; },
       false},
  };
  for (const Case& k : cases) {
    ImageCalibration c = Example();
    k.change(c);
    int w = -1, h = -1;
    EXPECT_EQ(KV_ImportImgAreaSize(&c, &w, &h), 83) << k.what;
    KDS_ViewData3D v{};
    // The view gets a fixed 800 x 504, because the size call above has failed and w and h hold no
    // usable size.
    EXPECT_EQ(KV_ImportImgComputeView(&c, 800, 504, &v, nullptr), k.noView ? 83 : 0) << k.what;
    EXPECT_EQ(KV_ImageCalibrationCheck(&c), k.noView ? 83 : 0) << k.what;
  }
}

TEST(ImageWorkspaceSize, SixtyByFortyAtEightHundred) {
  const ImageCalibration c = Example();
  int w = 0, h = 0;
  ASSERT_EQ(KV_ImportImgAreaSize(&c, &w, &h), 0);
  EXPECT_EQ(w, 800);
  // 800 x tan(20°) / tan(30°) = 504.3, rounded to 504.
  EXPECT_EQ(h, 504);
  int ww = 0, wh = 0;
  KV_ImportImgWindowSize(w, h, &ww, &wh);
  EXPECT_EQ(ww, 899);
  EXPECT_EQ(wh, 601);
  KDS_ViewData3D v{};
  ASSERT_EQ(KV_ImportImgComputeView(&c, w, h, &v, nullptr), 0);
  // The sign bit is tested because -0 == 0 holds, so an equality check would miss a negative zero.
  EXPECT_FALSE(std::signbit(v.viewPlaneNormal[0]));  // a zero component is +0
  EXPECT_FLOAT_EQ(v.viewport[3], 504.0f / 800.0f);
  EXPECT_FLOAT_EQ(v.frontPlaneDist, std::hypot(3000.0f, 300.0f) - 10.0f);
}

// Pixel of a world point through the display's own projection (look-at
// camera and frustum window of the view), rows from the top.
void DisplayPixel(const KDS_ProjRecord& r, int width, int height, const double* x, double* px) {
  // f looks forward, s = f x up points right and u = s x f completes the frame, so r.up need not
  // be perpendicular to f. It must not be parallel to it, or s has length 0 and the division
  // fails.
  double f[3], s[3], u[3], e[3];
  double len = 0;
  for (int i = 0; i < 3; ++i) f[i] = r.centre[i] - r.eye[i], len += f[i] * f[i];
  for (double& v : f) v /= std::sqrt(len);
  s[0] = f[1] * r.up[2] - f[2] * r.up[1];
  s[1] = f[2] * r.up[0] - f[0] * r.up[2];
  s[2] = f[0] * r.up[1] - f[1] * r.up[0];
  len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  for (double& v : s) v /= len;
  u[0] = s[1] * f[2] - s[2] * f[1];
  u[1] = s[2] * f[0] - s[0] * f[2];
  u[2] = s[0] * f[1] - s[1] * f[0];
  for (int i = 0; i < 3; ++i) e[i] = x[i] - r.eye[i];
  const double xe = e[0] * s[0] + e[1] * s[1] + e[2] * s[2];
  const double ye = e[0] * u[0] + e[1] * u[1] + e[2] * u[2];
  const double ze = e[0] * f[0] + e[1] * f[1] + e[2] * f[2];
  // Similar triangles bring the point onto the near plane, which requires ze to be non-zero.
  const double xn = r.nearDist * xe / ze, yn = r.nearDist * ye / ze;
  px[0] = (xn - r.window[0]) / (r.window[1] - r.window[0]) * width;
  // window[3] is the top edge, so a point on it gets row 0.
  px[1] = (r.window[3] - yn) / (r.window[3] - r.window[2]) * height;
}

TEST(ImageWorkspaceView, ProjectsLikeAPinholeCamera) {
  ImageCalibration c = Example();
  c.cameraPos[0] = 700;  // oblique, so that every axis takes part
  int w = 0, h = 0;
  ASSERT_EQ(KV_ImportImgAreaSize(&c, &w, &h), 0);
  KDS_ViewData3D data{};
  double prp[3];
  ASSERT_EQ(KV_ImportImgComputeView(&c, w, h, &data, prp), 0);
  EXPECT_EQ(data.projType, KDS_PROJ_PERSPECTIVE);
  // The projection point: target + normal x the position's z.
  const double d = std::hypot(700.0, 3000.0, 300.0);
  // d is about 3095.2, so the x value is about 271.4 and z about 1016.3. This is not the camera
  // position; the eye is compared with that further down.
  EXPECT_NEAR(prp[0], 700 / d * 1200, 1e-9);
  EXPECT_NEAR(prp[2], 900 + 300 / d * 1200, 1e-9);

  ASSERT_EQ(KDS_Init(0), 0);
  KDS_View view = nullptr;
  ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &data, &view), 0);
  KDS_ProjRecord rec{};
  ASSERT_EQ(KDS_IntUtil_View_Abfrage_3D(view, w, h, &rec), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rec.eye[i], c.cameraPos[i], 1e-2);

  // The pinhole camera: forward to the target, right = forward x up, the
  // vertical opening over the drawing area's height.
  double fw[3], rt[3], up[3];
  // d is the distance from camera to target, so fw has unit length. It is written out from 700,
  // 3000 and 300 and has to follow any change of the camera.
  for (int i = 0; i < 3; ++i) fw[i] = (c.target[i] - c.cameraPos[i]) / d;
  rt[0] = fw[1] * c.up[2] - fw[2] * c.up[1];
  rt[1] = fw[2] * c.up[0] - fw[0] * c.up[2];
  rt[2] = fw[0] * c.up[1] - fw[1] * c.up[0];
  const double rl = std::hypot(rt[0], rt[1], rt[2]);
  for (double& v : rt) v /= rl;
  up[0] = rt[1] * fw[2] - rt[2] * fw[1];
  up[1] = rt[2] * fw[0] - rt[0] * fw[2];
  up[2] = rt[0] * fw[1] - rt[1] * fw[0];
  // The focal length in pixels, 252 / tan(20°) = 692.4, with 20 being half the vertical angle.
  // Columns use it as well, which assumes square pixels.
  const double focal = h / 2.0 / std::tan(20.0 * M_PI / 180.0);
  // The first point is the target itself and must land in the centre, at column 400 and row 252.
  // The others lie to both sides, above and below, and nearer and farther than the target.
  const double points[][3] = {{0, 0, 900}, {150, -200, 1500}, {-300, 400, 300}, {50, 800, 1000}};
  for (const auto& x : points) {
    double e[3];
    for (int i = 0; i < 3; ++i) e[i] = x[i] - c.cameraPos[i];
    const double xc = e[0] * rt[0] + e[1] * rt[1] + e[2] * rt[2];
    const double yc = e[0] * up[0] + e[1] * up[1] + e[2] * up[2];
    const double zc = e[0] * fw[0] + e[1] * fw[1] + e[2] * fw[2];
    const double col = w / 2.0 + focal * xc / zc, row = h / 2.0 - focal * yc / zc;
    double px[2];
    DisplayPixel(rec, w, h, x, px);
    EXPECT_NEAR(px[0], col, 0.5) << x[0] << " " << x[1] << " " << x[2];
    EXPECT_NEAR(px[1], row, 0.5) << x[0] << " " << x[1] << " " << x[2];
  }
  EXPECT_EQ(KDS_End(), 0);
}

}  // namespace KORVEL_UNITY_ID
