#include "app/toolkit/imgimport.h"

#include <cmath>

namespace {
constexpr double kDegree = M_PI / 180.0;
}

int KV_ImportImgAreaSize(const ImageCalibration* c, int* width, int* height) {
  if (KV_ImageCalibrationCheck(c) != 0) return 83;
  const double k =
      std::tan(c->verticalAngle * kDegree / 2.0) / std::tan(c->horizontalAngle * kDegree / 2.0);
  const double h = c->width * k;
  if (!(h >= 1.0 && h < 65536.0)) return 83;
  if (width) *width = c->width;
  if (height) *height = static_cast<int>(h);
  return 0;
}

void KV_ImportImgWindowSize(int areaWidth, int areaHeight, int* width, int* height) {
  if (width) *width = areaWidth + 99;
  if (height) *height = areaHeight + 97;
}

int KV_ImportImgComputeView(const ImageCalibration* c, int width, int height,
                            KDS_ViewData3D* view, double* prp) {
  if (view == nullptr) return 3;
  if (KV_ImageCalibrationCheck(c) != 0 || width <= 0 || height <= 0) return 83;
  double dir[3];
  for (int i = 0; i < 3; ++i) dir[i] = c->target[i] - c->cameraPos[i];
  const double d = std::hypot(dir[0], dir[1], dir[2]);
  double n[3];
  // A zero component stays +0.
  for (int i = 0; i < 3; ++i) n[i] = -dir[i] / d + 0.0;
  const double hu = d * std::tan(c->horizontalAngle * kDegree / 2.0);
  const double hv = d * std::tan(c->verticalAngle * kDegree / 2.0);
  if (!std::isfinite(hu) || !std::isfinite(hv)) return 83;
  for (int i = 0; i < 3; ++i) {
    view->viewRefPoint[i] = static_cast<float>(c->target[i]);
    view->viewPlaneNormal[i] = static_cast<float>(n[i]);
    view->viewUp[i] = static_cast<float>(c->up[i]);
  }
  view->projType = 1;
  view->projRefPoint[0] = 0.0f;
  view->projRefPoint[1] = 0.0f;
  view->projRefPoint[2] = static_cast<float>(d);
  view->viewPlaneDist = 0.0f;
  view->backPlaneDist = -1000.0f;
  view->frontPlaneDist = static_cast<float>(d - 10.0);
  view->umin = static_cast<float>(-hu);
  view->umax = static_cast<float>(hu);
  view->vmin = static_cast<float>(-hv);
  view->vmax = static_cast<float>(hv);
  const double a = static_cast<double>(height) / width;
  const float vp[6] = {0.0f, a < 1.0 ? 1.0f : static_cast<float>(1.0 / a),
                       0.0f, a < 1.0 ? static_cast<float>(a) : 1.0f,
                       0.0f, 1.0f};
  for (int i = 0; i < 6; ++i) view->viewport[i] = view->clip[i] = vp[i];
  view->clipIndicators[0] = 1;
  view->clipIndicators[1] = 0;
  view->clipIndicators[2] = 1;
  view->width = width;
  view->height = height;
  if (prp)
    for (int i = 0; i < 3; ++i) prp[i] = c->target[i] + n[i] * c->cameraPos[2];
  return 0;
}
