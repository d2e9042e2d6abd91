// Feeds arbitrary bytes as a camera calibration file to the reader, then an
// accepted calibration through the image workspace's size and view.  Every
// answer is 0, 13 or 83; an accepted calibration and the view made from it
// hold no NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/toolkit/imgcalib.h"
#include "app/toolkit/imgimport.h"
#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

void Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (std::isnan(v[i])) std::abort();
}

void Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("image_calibration");
  const std::string path = dir + "/photo.cal";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ImageCalibration c{};
  const int rc = KV_ReadImageCalibration(path.c_str(), &c);
  if (rc != 0 && rc != 13 && rc != 83) std::abort();
  if (c.fileName == nullptr) std::abort();
  StrFree(&c.fileName);
  fuzz_floor::Reached();
  if (rc != 0) return 0;
  Finite(c.cameraPos, 3);
  Finite(c.target, 3);
  Finite(c.up, 3);
  Finite(&c.verticalAngle, 1);
  Finite(&c.horizontalAngle, 1);
  Finite(&c.scale, 1);
  if (c.width < 0 || c.width > 65535 || c.height < 0 || c.height > 65535) std::abort();
  int w = 0, h = 0;
  const int size_rc = KV_ImportImgAreaSize(&c, &w, &h);
  if (size_rc == 83) return 0;
  if (size_rc != 0 || w != c.width || h < 1 || h > 65535) std::abort();
  KDS_ViewData3D view{};
  double prp[3];
  const int view_rc = KV_ImportImgComputeView(&c, w, h, &view, prp);
  if (view_rc == 83) return 0;  // beyond the display's float range
  if (view_rc != 0) std::abort();
  Finite(view.viewRefPoint, 3);
  Finite(view.viewPlaneNormal, 3);
  const float window[4] = {view.umin, view.umax, view.vmin, view.vmax};
  Finite(window, 4);
  Finite(view.viewport, 6);
  Finite(view.projRefPoint, 3);
  Finite(&view.frontPlaneDist, 1);
  Finite(prp, 3);
  return 0;
}
