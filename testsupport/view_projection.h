// Test helper: where world points land in a picture drawn through a
// parallel 3D view, computed from the view's creation data alone (no
// display), and the box of a picture's pixels that differ from its
// background.  Used to check written pictures against the scene.
//
// Pictures here are RGB bytes, top row first (as image files store them);
// columns and rows are pixel indices from the top left.
#ifndef KORVEL_TESTSUPPORT_VIEW_PROJECTION_H
#define KORVEL_TESTSUPPORT_VIEW_PROJECTION_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphic/kdsview.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace korvel_test {

// A box of pixel columns and rows (inclusive); empty when left > right.
struct PixelBox {
  double left = 1e30, right = -1e30, top = 1e30, bottom = -1e30;
  bool empty() const { return left > right; }
  void add(double col, double row) {
    left = std::min(left, col);
    right = std::max(right, col);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
  }
};

// A parallel view: the view-plane axes u (right), v (up) from the view-up
// vector and the view-plane normal (pointing at the eye), the window on the
// view plane around the view reference point, and the picture's size.
struct ViewProjection {
  double origin[3] = {0, 0, 0};
  double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  double umin = -1, umax = 1, vmin = -1, vmax = 1;
  int width = 1, height = 1;

  static ViewProjection Of(const KDS_ViewData3D& d) {
    ViewProjection p;
    double n[3], up[3];
    for (int i = 0; i < 3; ++i) {
      p.origin[i] = d.viewRefPoint[i];
      n[i] = d.viewPlaneNormal[i];
      up[i] = d.viewUp[i];
    }
    Normalise(n);
    Cross(up, n, p.u);
    Normalise(p.u);
    Cross(n, p.u, p.v);
    p.umin = d.umin;
    p.umax = d.umax;
    p.vmin = d.vmin;
    p.vmax = d.vmax;
    p.width = d.width;
    p.height = d.height;
    return p;
  }

  // The pixel position (column, row from the top; pixel centres at .5).
  void at(double x, double y, double z, double* col, double* row) const {
    const double d[3] = {x - origin[0], y - origin[1], z - origin[2]};
    const double pu = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    const double pv = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
    *col = (pu - umin) / (umax - umin) * width;
    *row = (vmax - pv) / (vmax - vmin) * height;
  }

  // The box that holds the points' pixel positions.
  PixelBox box(const std::vector<t3DPoint>& points) const {
    PixelBox b;
    for (const t3DPoint& p : points) {
      double col = 0, row = 0;
      at(p.x, p.y, p.z, &col, &row);
      b.add(col, row);
    }
    return b;
  }

 private:
  static void Normalise(double* a) {
    const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (int i = 0; i < 3; ++i) a[i] /= l;
  }
  static void Cross(const double* a, const double* b, double* c) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
  }
};

// The box of the pixels whose colour differs from `background` in an RGB
// picture (top row first); pixel indices, so a single pixel at (c, r) gives
// [c, c] × [r, r].
inline PixelBox ForegroundBox(const std::vector<unsigned char>& rgb, int width, int height,
                              const unsigned char background[3]) {
  PixelBox b;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
      if (p[0] != background[0] || p[1] != background[1] || p[2] != background[2]) b.add(x, y);
    }
  return b;
}

// The manikin's skin as the display draws it: the points of the kernel's
// triangle list.  Empty when the kernel refuses.
inline std::vector<t3DPoint> ManikinSkinPoints(long manikin) {
  std::vector<t3DPoint> points;
  tTriangleList* list = nullptr;
  if (KVS_InitTriangleList(manikin, &list) != KVSERR_OK || !list) return points;
  for (long i = 0; i < list->numOfPoints; ++i)
    points.push_back(t3DPoint{list->points[i].x, list->points[i].y, list->points[i].z});
  KVS_DeleteTriangleList(&list);
  return points;
}

// Whether the projected box lies wholly in a picture of that size (only then
// is the drawn box all of it).
inline bool InsidePicture(const PixelBox& projected, int width, int height) {
  return !projected.empty() && projected.left >= 0 && projected.top >= 0 &&
         projected.right <= width && projected.bottom <= height;
}

// A pixel box [left, right] × [top, bottom] of pixel indices covers the
// continuous positions [left, right + 1) × [top, bottom + 1); the projected
// box matches within `tolerance` pixels when each edge lies that close.
inline bool BoxesMatch(const PixelBox& pixels, const PixelBox& projected, double tolerance) {
  return !pixels.empty() && !projected.empty() &&
         std::fabs(pixels.left - projected.left) <= tolerance &&
         std::fabs(pixels.right + 1 - projected.right) <= tolerance &&
         std::fabs(pixels.top - projected.top) <= tolerance &&
         std::fabs(pixels.bottom + 1 - projected.bottom) <= tolerance;
}

// Whether the drawn box frames the scene as the batch picture does: no drawn
// pixel on the picture's border, the box filling at least `fill` of the
// picture's width or height, and the proportions of `projected` (the scene
// projected in the same direction at any scale) kept within 2 %; what is
// wrong, in `why`.
inline bool FramedInPicture(const PixelBox& drawn, const PixelBox& projected, int width, int height,
                            double fill, std::string* why) {
  auto say = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (drawn.empty() || projected.empty()) return say("nothing drawn or projected");
  const std::string at = "drawn [" + std::to_string(drawn.left) + ", " +
                         std::to_string(drawn.right) + "] x [" + std::to_string(drawn.top) + ", " +
                         std::to_string(drawn.bottom) + "]";
  if (drawn.left <= 0 || drawn.top <= 0 || drawn.right >= width - 1 || drawn.bottom >= height - 1)
    return say(at + " touches the border");
  const double w = drawn.right + 1 - drawn.left, h = drawn.bottom + 1 - drawn.top;
  if (w < fill * width && h < fill * height) return say(at + " leaves the picture empty");
  const double expected = (projected.right - projected.left) / (projected.bottom - projected.top);
  if (std::fabs(w / h - expected) > 0.02 * expected)
    return say(at + ": proportions " + std::to_string(w / h) + ", projected " +
               std::to_string(expected));
  return true;
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_VIEW_PROJECTION_H
