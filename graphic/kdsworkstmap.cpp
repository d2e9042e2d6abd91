// Mapping between world, view and window coordinates, and the picture
// read-back.
#include "graphic/kdsworkstmap.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "graphic/kdserror.h"
#include "graphic/kdsworkst_detail.h"

namespace {

constexpr double kMaxDepth = 4294967295.0;

using kds_workst::check;

struct Matrices {
  GLdouble modelview[16];
  GLdouble projection[16];
  GLint viewport[4];
};

int32_t loadMatrices(KDS_Workst w, Matrices* m) {
  const int32_t r = kds_workst::activate(
      w, kds_workst::kMakeCurrent | kds_workst::kViewport | kds_workst::kLoadView);
  if (r != KDS_OK) return r;
  glGetDoublev(GL_MODELVIEW_MATRIX, m->modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, m->projection);
  glGetIntegerv(GL_VIEWPORT, m->viewport);
  return KDS_OK;
}

uint32_t toUnsigned(double v) {
  if (!(v > 0)) return 0;
  if (v >= kMaxDepth) return 4294967295u;
  return static_cast<uint32_t>(v);
}

int32_t korsys(KDS_Workst w, float* k) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (w->view == nullptr) return KDS_ERR_VIEW_NOT_EXIST;
  return KDS_IntUtil_View_InqKoordSys(w->view, k);
}

}  // namespace

extern "C" {

int32_t KDS_Workst_MapList_World_to_View(KDS_Workst w, int32_t count, const float* p, float* xs,
                                         float* ys, float* zs) {
  float k[12];
  const int32_t r = korsys(w, k);
  if (r != KDS_OK) return r;
  if (count > 0 && (p == nullptr || xs == nullptr || ys == nullptr || zs == nullptr)) {
    return KDS_NULL_POINTER_ASSIGNED;
  }
  for (int32_t i = 0; i < count; ++i) {
    const float* q = p + 3 * i;
    xs[i] = k[0] * q[0] + k[1] * q[1] + k[2] * q[2] + k[9];
    ys[i] = k[3] * q[0] + k[4] * q[1] + k[5] * q[2] + k[10];
    zs[i] = k[6] * q[0] + k[7] * q[1] + k[8] * q[2] + k[11];
  }
  return KDS_OK;
}

int32_t KDS_Workst_Map_World_to_View(KDS_Workst w, const float* p, float* x, float* y, float* z) {
  return KDS_Workst_MapList_World_to_View(w, 1, p, x, y, z);
}

int32_t KDS_Workst_MapList_View_to_World(KDS_Workst w, int32_t count, const float* xs,
                                         const float* ys, const float* zs, float* world) {
  float k[12];
  int32_t r = korsys(w, k);
  if (r != KDS_OK) return r;
  float c[3];
  r = KDS_View_InqCenter(w->view, c);
  if (r != KDS_OK) return r;
  if (count > 0 && (world == nullptr || xs == nullptr || ys == nullptr || zs == nullptr)) {
    return KDS_NULL_POINTER_ASSIGNED;
  }
  for (int32_t i = 0; i < count; ++i) {
    for (int j = 0; j < 3; ++j) {
      world[3 * i + j] = c[j] + xs[i] * k[j] + ys[i] * k[3 + j] + zs[i] * k[6 + j];
    }
  }
  return KDS_OK;
}

int32_t KDS_Workst_Map_View_to_World(KDS_Workst w, float x, float y, float z, float* world) {
  return KDS_Workst_MapList_View_to_World(w, 1, &x, &y, &z, world);
}

int32_t KDS_Workst_MapList_World_to_X(KDS_Workst w, int32_t count, const float* p, uint32_t* xs,
                                      uint32_t* ys, uint32_t* zs) {
  int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (count > 0 && (p == nullptr || xs == nullptr || ys == nullptr || zs == nullptr)) {
    return KDS_NULL_POINTER_ASSIGNED;
  }
  Matrices m;
  r = loadMatrices(w, &m);
  if (r != KDS_OK) return r;
  for (int32_t i = 0; i < count; ++i) {
    GLdouble wx, wy, wz;
    if (gluProject(p[3 * i], p[3 * i + 1], p[3 * i + 2], m.modelview, m.projection, m.viewport, &wx,
                   &wy, &wz) != GL_TRUE) {
      return KDS_ERR_GRAPHIC_EVALUATE;
    }
    xs[i] = toUnsigned(wx + 0.5);
    ys[i] = toUnsigned(m.viewport[3] - wy + 0.5);
    zs[i] = toUnsigned(wz * kMaxDepth + 0.5);
  }
  return KDS_OK;
}

int32_t KDS_Workst_Map_World_to_X(KDS_Workst w, const float* p, uint32_t* x, uint32_t* y,
                                  uint32_t* z) {
  return KDS_Workst_MapList_World_to_X(w, 1, p, x, y, z);
}

int32_t KDS_Workst_MapList_X_to_World(KDS_Workst w, int32_t count, const uint32_t* xs,
                                      const uint32_t* ys, const uint32_t* zs, float* world) {
  int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (count > 0 && (world == nullptr || xs == nullptr || ys == nullptr || zs == nullptr)) {
    return KDS_NULL_POINTER_ASSIGNED;
  }
  Matrices m;
  r = loadMatrices(w, &m);
  if (r != KDS_OK) return r;
  for (int32_t i = 0; i < count; ++i) {
    GLdouble ox, oy, oz;
    if (gluUnProject(xs[i], static_cast<double>(m.viewport[3]) - ys[i], zs[i] / kMaxDepth,
                     m.modelview, m.projection, m.viewport, &ox, &oy, &oz) != GL_TRUE) {
      return KDS_ERR_GRAPHIC_EVALUATE;
    }
    world[3 * i] = static_cast<float>(ox);
    world[3 * i + 1] = static_cast<float>(oy);
    world[3 * i + 2] = static_cast<float>(oz);
  }
  return KDS_OK;
}

int32_t KDS_Workst_Map_X_to_World(KDS_Workst w, uint32_t x, uint32_t y, uint32_t z, float* world) {
  return KDS_Workst_MapList_X_to_World(w, 1, &x, &y, &z, world);
}

int32_t KDS_Workst_Get_Z_Value(KDS_Workst w, int32_t which, uint32_t* depth) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (depth == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  switch (which) {
    case KDS_Z_NEAR:
      *depth = 0;
      return KDS_OK;
    case KDS_Z_FAR:
      *depth = 4294967295u;
      return KDS_OK;
    case KDS_Z_VIEWPLANE:
      break;
    default:
      return KDS_ERR_INVALID_ENUM;
  }
  int32_t type = 0;
  float front = 0, plane = 0, back = 0;
  const int32_t d = KDS_IntUtil_View_InqDistances(w->view, &type, &front, &plane, &back);
  if (d != KDS_OK) return d;
  double f = 0;
  if (type == KDS_PROJ_PARALLEL) {
    double e = (static_cast<double>(plane) - back) / (static_cast<double>(front) - back);
    e = std::fmin(1.0, std::fmax(0.0, e));
    f = 1 - e;
  } else if (type == KDS_PROJ_PERSPECTIVE) {
    double e = (static_cast<double>(front) - plane) / (static_cast<double>(front) - back);
    e = std::fmin(1.0, std::fmax(0.0, e));
    f = std::log(1 + 1.718281828459045 * e);
  } else {
    return KDS_ERR_INVALID_CASE;
  }
  *depth = toUnsigned(f * kMaxDepth + 0.5);
  return KDS_OK;
}

int32_t KDS_Workst_Get_Z_Size(KDS_Workst w, double fraction, double* size) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (size == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (w->kind != KDS_WORKST_3D) return KDS_ERR_INVALID_ENUM;
  KglPixelFormat format{};
  kglDescribePixelFormat(&format);
  const double scale = format.depthBits == 8    ? 256.0
                       : format.depthBits == 24 ? 16777216.0
                                                : 65536.0;
  *size = fraction * scale;
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_Inq_PixWinX_PixWinY(KDS_Workst w, float* pw, float* ph) {
  if (pw == nullptr || ph == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *pw = 1;
  *ph = 1;
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (w->kind != KDS_WORKST_3D || w->view == nullptr) return KDS_ERR_INVALID_VIEWTYPE;
  KDS_ProjRecord rec{};
  const int32_t a = KDS_IntUtil_View_Abfrage_3D(w->view, w->width, w->height, &rec);
  if (a != KDS_OK) return a;
  *pw = static_cast<float>(std::fabs(rec.window[1] - rec.window[0]) / w->width);
  *ph = static_cast<float>(std::fabs(rec.window[3] - rec.window[2]) / w->height);
  return KDS_OK;
}

int32_t KDS_Workst_GetPixelData(KDS_Workst w, int32_t width, int32_t height, double markerScale,
                                int32_t white, unsigned char* buffer) {
  int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (buffer == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t W = w->width, H = w->height;
  if (W < 1 || H < 1) return KDS_ERR_INVALID_DATA;
  if (width != W || height != H) {
    if (width < 1 || height < 1) return KDS_ERR_INVALID_NUMBER;
    const int32_t expected = static_cast<int32_t>(static_cast<double>(width) * H / W);
    if (std::abs(height - expected) > 3) return KDS_ERR_INVALID_DATA;
  }
  const int32_t rows = (height + H - 1) / H;
  const int32_t columns = (width + W - 1) / W;
  // The view's window for the workstation's size.
  KDS_ProjRecord base{};
  double window[4] = {0, 0, 0, 0};
  if (w->view != nullptr) {
    if (w->kind == KDS_WORKST_3D) {
      r = KDS_IntUtil_View_Abfrage_3D(w->view, W, H, &base);
      for (int i = 0; i < 4; ++i) window[i] = base.window[i];
    } else {
      r = KDS_IntUtil_View_Abfrage_2D(w->view, W, H, window);
    }
    if (r != KDS_OK) return r;
  }
  const double du = (window[1] - window[0]) * W / width;
  const double dv = (window[3] - window[2]) * H / height;
  GLint saved[4];
  for (int32_t i = 0; i < rows * columns; ++i) {
    const int32_t row = i / columns, column = i % columns;
    const int32_t th = row == rows - 1 ? height - (rows - 1) * H : H;
    const int32_t tw = column == columns - 1 ? width - (columns - 1) * W : W;
    KDS_ProjRecord tile = base;
    tile.window[0] = window[0] + column * du;
    tile.window[1] = tile.window[0] + du;
    tile.window[2] = window[2] + row * dv;
    tile.window[3] = tile.window[2] + dv;
    r = kds_workst::activate(w, kds_workst::kMakeCurrent);
    if (r != KDS_OK) return r;
    const void* tileArg = w->kind == KDS_WORKST_3D ? static_cast<const void*>(&tile)
                                                   : static_cast<const void*>(tile.window);
    r = kds_workst::compileView(w, tileArg);
    if (r != KDS_OK) return r;
    r = kds_workst::redraw(w, tileArg, white, markerScale);
    if (r != KDS_OK) return r;
    glGetIntegerv(GL_PACK_ALIGNMENT, &saved[0]);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &saved[1]);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &saved[2]);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &saved[3]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, width);
    glPixelStorei(GL_PACK_SKIP_ROWS, row * H);
    glPixelStorei(GL_PACK_SKIP_PIXELS, column * W);
    glReadPixels(0, 0, tw, th, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, saved[0]);
    glPixelStorei(GL_PACK_ROW_LENGTH, saved[1]);
    glPixelStorei(GL_PACK_SKIP_ROWS, saved[2]);
    glPixelStorei(GL_PACK_SKIP_PIXELS, saved[3]);
  }
  r = kds_workst::compileView(w, nullptr);
  if (r != KDS_OK) return r;
  if (!kds_workst::doubleBuffer()) return kds_workst::redraw(w, nullptr, 0, markerScale);
  return KDS_OK;
}

}  // extern "C"
