// Views of the workstations and their background pictures.
#include "graphic/kdsview.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <Magick++.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmemlist.h"

namespace {

// The parameter record, in its stored order.
struct Params {
  float window[4];    // umin, vmin, umax, vmax (u exchanged for a mirrored view)
  float viewport[6];  // xmin, ymin, zmin, xmax, ymax, zmax
  int32_t projType;
  // The eye's offset from vrp along u, v and n, not a world point; recompute turns it into one.
  float prp[3];
  // The three plane distances are subtracted from the eye distance in recompute, so a larger value
  // lies nearer to the eye.
  float viewPlane;
  float backPlane;
  float frontPlane;
  int32_t pixelValid;
  int32_t width;
  int32_t height;
  float vrp[3];
  float vpn[3];
  float vup[3];
  float clip[6];  // xmin, ymin, zmin, xmax, ymax, zmax
  int32_t clipIndicators[3];
};

// The index block is a separate allocation owned by this record, so both go through
// freeBackground. Colour table entries beyond the picture's own colours stay 0, because the record
// is allocated zeroed.
struct Background {
  int32_t width;
  int32_t height;
  unsigned char* indices;  // width × height, rows bottom-up
  uint16_t red[256];
  uint16_t green[256];
  uint16_t blue[256];
  float corners[4][3];  // top-left, bottom-left, top-right, bottom-right
};

// The window order here is the one glOrtho takes and differs from Params::window, which stores
// both minima before the maxima.
struct View2D {
  double window[4];  // xmin, xmax, ymin, ymax
  int32_t keepProportions;
  int32_t width;
  int32_t height;
};

// proj and korsys are derived from params by recompute and must not be edited on their own. korsys
// holds u at 0..2, v at 3..5, n at 6..8 and the offsets at 9..11, so the view coordinate x of a
// world point P is u·P + korsys[9].
struct View3D {
  KDS_ProjRecord proj;
  Params params;
  float korsys[12];
  Background* background;
};

}  // namespace

// A finished view owns exactly one of d2 and d3, chosen by type and fixed for its lifetime. The
// mirror flag is set by fill3D alone, so it stays 0 for a 2D view.
struct KDS_ViewRec {
  int32_t type;
  int32_t mirror;
  View2D* d2;
  View3D* d3;
};

namespace {

int32_t g_moduleFlag = 0;
// Holds the view records themselves, so a lookup here tells whether a handle is live. The parts,
// backgrounds and index blocks come from g_allocPool.
KDS_MemList g_identPool;
KDS_MemList g_allocPool;

// Hands out zeroed memory without running a constructor, so T must be a plain struct for which all
// bytes zero is a valid start. Null means the pool gave no block.
template <class T>
T* allocPart() {
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_allocPool, 1, sizeof(T), &block) != 0 || block == nullptr) {
    return nullptr;
  }
  std::memset(block, 0, sizeof(T));
  return static_cast<T*>(block);
}

// Clears the caller's pointer as well, so that a later null test sees the part as gone.
template <class T>
void freePart(T** part) {
  void* block = *part;
  KDS_IntUtil_MemList_Free(&g_allocPool, &block);
  *part = nullptr;
}

// The index block goes first, because its address is stored in the record freed after it.
void freeBackground(View3D* d3) {
  if (d3->background == nullptr) return;
  void* indices = d3->background->indices;
  KDS_IntUtil_MemList_Free(&g_allocPool, &indices);
  freePart(&d3->background);
}

// 8, 25 or 0 for a view handle.
int32_t check(KDS_View view) {
  // The module state is tested before the pool is searched, since the pool is set up by
  // KDS_IntUtil_View_Init.
  if (KDS_IntUtil_PruefeInit(1, g_moduleFlag) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (!KDS_IntUtil_MemList_ElemExist(&g_identPool, view)) return KDS_ERR_INVALID_ID;
  return KDS_OK;
}

// As check, and the view must be a 3D view with its data.
int32_t check3D(KDS_View view) {
  // The handle must pass check before its type may be read.
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if (view->type != KDS_VIEW_3D) return KDS_ERR_INVALID_VIEWTYPE;
  return view->d3 != nullptr ? KDS_OK : KDS_NULL_POINTER_ASSIGNED;
}

bool pixelSizeOk(int32_t w, int32_t h) { return w >= 1 && w <= 2000 && h >= 1 && h <= 2000; }

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// r must not be the same array as a or b: its components are written while the inputs are still
// being read.
void cross(const double* a, const double* b, double* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

// Leaves v unchanged when it fails; the limit keeps the division away from lengths near zero.
bool normalise(double* v) {
  const double length = std::sqrt(dot(v, v));
  if (length < 1e-6) return false;
  for (int i = 0; i < 3; ++i) v[i] /= length;
  return true;
}

// Copies a direction normalised; false (nothing stored) when it is shorter
// than 1e-6.
bool storeDirection(float* target, const float* source) {
  double v[3] = {source[0], source[1], source[2]};
  if (!normalise(v)) return false;
  for (int i = 0; i < 3; ++i) target[i] = static_cast<float>(v[i]);
  return true;
}

// The view frame: u, v, n as doubles.
bool frame(const Params& p, double* u, double* v, double* n) {
  // With up (0, 1, 0) and normal (0, 0, 1) this gives u = (1, 0, 0) and v = (0, 1, 0). The up
  // vector need not be perpendicular to n, since v is built anew from n and u. If it is parallel
  // to n, u has length 0 and the function returns false.
  const double up[3] = {p.vup[0], p.vup[1], p.vup[2]};
  for (int i = 0; i < 3; ++i) n[i] = p.vpn[i];
  cross(up, n, u);
  cross(n, u, v);
  return normalise(u) && normalise(v) && normalise(n);
}

// Projection record and view coordinate system from the parameters.
int32_t recompute(View3D* d) {
  const Params& p = d->params;
  KDS_ProjRecord& r = d->proj;
  double u[3], v[3], n[3];
  // Leaves before anything is written, so proj and korsys keep their last values when there is no
  // valid frame.
  if (!frame(p, u, v, n)) return KDS_ERR_VECTOR_INVALID;
  const double R[3] = {p.vrp[0], p.vrp[1], p.vrp[2]};
  for (int i = 0; i < 3; ++i) {
    r.centre[i] = R[i];
    r.up[i] = p.vup[i];
    d->korsys[i] = static_cast<float>(u[i]);
    d->korsys[3 + i] = static_cast<float>(v[i]);
    d->korsys[6 + i] = static_cast<float>(n[i]);
    // With prp (0, 0, 100) the eye stands 100 units from vrp along n. Because it is relative to
    // vrp, moving vrp moves the eye along with it.
    r.eye[i] = R[i] + p.prp[0] * u[i] + p.prp[1] * v[i] + p.prp[2] * n[i];
  }
  // These offsets make the reference point R the origin: u·R + korsys[9] is 0, and likewise for v
  // and n.
  d->korsys[9] = static_cast<float>(-dot(u, R));
  d->korsys[10] = static_cast<float>(-dot(v, R));
  d->korsys[11] = static_cast<float>(-dot(n, R));
  const double prp[3] = {p.prp[0], p.prp[1], p.prp[2]};
  // The full length of the eye offset, sideways parts included, not just its n component.
  const double dist = std::sqrt(dot(prp, prp));
  if (p.projType == KDS_PROJ_PERSPECTIVE || p.projType == KDS_PROJ_PARALLEL) {
    // With an eye distance of 100, front plane 30 and back plane -50 the clipping distances become
    // 70 and 150. The lower limit of 10 keeps the near distance positive, which glFrustum
    // requires; a front plane at 95 would give 10 instead of 5.
    r.nearDist = std::max(dist - p.frontPlane, 10.0);
    r.farDist = std::max(dist - p.backPlane, 20.0);
  }
  const double umin = p.window[0], vmin = p.window[1], umax = p.window[2], vmax = p.window[3];
  if (p.projType == KDS_PROJ_PERSPECTIVE) {
    // The window is given on the view plane, but glFrustum wants it on the near plane, so it is
    // scaled by similar triangles. With distance 100, view plane 0 and near distance 70, k is 0.7
    // and -50..50 becomes -35..35. A parallel projection has the same window at every depth and
    // needs no scaling.
    const double k = r.nearDist / (dist - p.viewPlane);
    r.window[0] = k * umin;
    r.window[1] = k * umax;
    r.window[2] = k * vmin;
    r.window[3] = k * vmax;
  } else if (p.projType == KDS_PROJ_PARALLEL) {
    r.window[0] = umin;
    r.window[1] = umax;
    r.window[2] = vmin;
    r.window[3] = vmax;
  }
  return KDS_OK;
}

// For a mirrored view, umin -10 and umax 30 are stored as window[0] = 30 and window[2] = -10. The
// projection then gets a left edge greater than its right edge, which flips the picture
// horizontally.
void storeWindow(KDS_View view, const float* w) {  // w: umin, umax, vmin, vmax
  float* window = view->d3->params.window;
  window[0] = view->mirror ? w[1] : w[0];
  window[2] = view->mirror ? w[0] : w[1];
  window[1] = w[2];
  window[3] = w[3];
}

// Shared by creation and change. The background is not touched, so a picture already loaded
// survives a change of the view data.
int32_t fill3D(KDS_View view, const KDS_ViewData3D& data) {
  // Must come before storeWindow, which reads the flag to decide the order of the u limits.
  if (data.mirror) view->mirror = 1;
  Params& p = view->d3->params;
  for (int i = 0; i < 3; ++i) p.vrp[i] = data.viewRefPoint[i];
  if (!storeDirection(p.vpn, data.viewPlaneNormal) || !storeDirection(p.vup, data.viewUp)) {
    return KDS_ERR_VECTOR_INVALID;
  }
  const float window[4] = {data.umin, data.umax, data.vmin, data.vmax};
  storeWindow(view, window);
  // The caller's boxes pair minimum and maximum per axis (xmin, xmax, ymin, ymax, zmin, zmax); for
  // example, ymin is read from index 2 and xmax from index 1.
  const int order[6] = {0, 2, 4, 1, 3, 5};  // xmin, ymin, zmin, xmax, ymax, zmax
  for (int i = 0; i < 6; ++i) {
    p.viewport[i] = data.viewport[order[i]];
    p.clip[i] = data.clip[order[i]];
  }
  p.projType = data.projType;
  for (int i = 0; i < 3; ++i) {
    p.prp[i] = data.projRefPoint[i];
    p.clipIndicators[i] = data.clipIndicators[i];
  }
  p.viewPlane = data.viewPlaneDist;
  p.backPlane = data.backPlaneDist;
  p.frontPlane = data.frontPlaneDist;
  if (!pixelSizeOk(data.width, data.height)) return KDS_ERR_INVALID_INIT_DATA;
  p.pixelValid = 1;
  p.width = data.width;
  p.height = data.height;
  return recompute(view->d3);
}

int32_t fill2D(KDS_View view, const KDS_ViewData2D& data) {
  View2D* d = view->d2;
  d->window[0] = data.xmin;
  d->window[1] = data.xmax;
  d->window[2] = data.ymin;
  d->window[3] = data.ymax;
  if (!pixelSizeOk(data.width, data.height)) return KDS_ERR_INVALID_INIT_DATA;
  d->keepProportions = data.keepProportions;
  d->width = data.width;
  d->height = data.height;
  return KDS_OK;
}

// Which axis a change of pixel size stretches: 'u', 'v' or 0 for none.
char stretchedAxis(double w0, double h0, double w1, double h1) {
  // The result is the axis whose window has to grow to keep the proportions: u when width over
  // height has risen, v when it has fallen. From 400×400 both 800×400 and 400×200 give 'u';
  // 800×800 gives 0.
  const double gw = w1 / w0, gh = h1 / h0;
  if (w1 > w0) {
    if (h1 <= h0) return 'u';
    return gw > gh ? 'u' : gh > gw ? 'v' : 0;
  }
  if (w1 < w0) {
    if (h1 < h0) {
      const double a = h0 / h1, b = w0 / w1;
      return a > b ? 'u' : a < b ? 'v' : 0;
    }
    return 'v';
  }
  if (h1 < h0) return 'u';
  if (h1 > h0) return 'v';
  return 0;
}

// Scales about the midpoint, so the centre of the picture stays put. It also works for exchanged
// limits: 30 and -10 with k = 2 become 50 and -30.
void stretch(double& lo, double& hi, double k) {
  const double mid = (lo + hi) / 2.0;
  lo = mid - k * (mid - lo);
  hi = mid + k * (hi - mid);
}

// Adapts the view to a new pixel size (3D always, 2D with keep-proportions).
int32_t adapt(KDS_View view, int32_t w1, int32_t h1) {
  if (!pixelSizeOk(w1, h1)) return KDS_ERR_INVALID_INIT_DATA;
  int32_t* width;
  int32_t* height;
  if (view->type == KDS_VIEW_3D) {
    width = &view->d3->params.width;
    height = &view->d3->params.height;
  } else {
    // Without keep-proportions neither the window nor the stored pixel size changes; the picture
    // is simply stretched to fit the new area.
    if (!view->d2->keepProportions) return KDS_OK;
    width = &view->d2->width;
    height = &view->d2->height;
  }
  // The old size is copied out because width and height point into the view and are overwritten
  // before the function ends.
  const int32_t w0 = *width, h0 = *height;
  if (w0 == w1 && h0 == h1) return KDS_OK;
  const char axis = stretchedAxis(w0, h0, w1, h1);
  const double gw = static_cast<double>(w1) / w0, gh = static_cast<double>(h1) / h0;
  *width = w1;
  *height = h1;
  // Both sides grew or shrank by the same factor, so the new size is all that has to be
  // remembered.
  if (axis == 0) return KDS_OK;
  // k is above 1 for either axis, because the axis is the one with the larger growth factor. What
  // was visible therefore stays in the window: 400×400 to 800×400 gives k = 2, and u -10..10
  // becomes -20..20.
  const double k = axis == 'u' ? gw / gh : gh / gw;
  if (view->type == KDS_VIEW_2D) {
    double* w = view->d2->window;
    if (axis == 'u') {
      stretch(w[0], w[1], k);
    } else {
      stretch(w[2], w[3], k);
    }
    return KDS_OK;
  }
  Params& p = view->d3->params;
  // u uses entries 0 and 2 of the window, v entries 1 and 3.
  double lo = axis == 'u' ? p.window[0] : p.window[1];
  double hi = axis == 'u' ? p.window[2] : p.window[3];
  stretch(lo, hi, k);
  (axis == 'u' ? p.window[0] : p.window[1]) = static_cast<float>(lo);
  (axis == 'u' ? p.window[2] : p.window[3]) = static_cast<float>(hi);
  // The longer side of the pixel area becomes 1 and the shorter one its fraction: 800×400 gives 1
  // and 0.5, 400×800 gives 0.5 and 1. The z limits of both boxes stay as they are.
  const double a = h1 < w1 ? 1.0 : static_cast<double>(w1) / h1;
  const double b = h1 < w1 ? static_cast<double>(h1) / w1 : 1.0;
  for (float* box : {p.viewport, p.clip}) {
    box[0] = 0.0f;  // xmin
    box[1] = 0.0f;  // ymin
    box[3] = static_cast<float>(a);
    box[4] = static_cast<float>(b);
  }
  // The projection record holds a window derived from params, so it has to be rebuilt after the
  // stretch.
  return recompute(view->d3);
}

// Multiplies onto the current matrix without loading the identity, so the caller must have
// selected and prepared the projection matrix. A type that is neither perspective nor parallel
// leaves the matrix alone.
void applyProjection(const KDS_ProjRecord& r, int32_t type) {
  const double* w = r.window;
  if (type == KDS_PROJ_PERSPECTIVE) {
    glFrustum(w[0], w[1], w[2], w[3], r.nearDist, r.farDist);
  } else if (type == KDS_PROJ_PARALLEL) {
    glOrtho(w[0], w[1], w[2], w[3], r.nearDist, r.farDist);
  }
}

// Called while a display list is being compiled, which captures the colours, pixels and corners of
// that moment. Later changes to the background show up once KDS_IntUtil_View_GenObject compiles
// the list again.
void drawBackground(const Background& bg) {
  // Colour 0 of the picture fills the area around it.
  glClearColor(bg.red[0] / 65536.0f, bg.green[0] / 65536.0f, bg.blue[0] / 65536.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The rows are packed without padding, so the default alignment of 4 would misread widths that
  // are not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
  // All 256 entries are passed, so any byte in the index block finds a colour.
  glPixelMapusv(GL_PIXEL_MAP_I_TO_R, 256, bg.red);
  glPixelMapusv(GL_PIXEL_MAP_I_TO_G, 256, bg.green);
  glPixelMapusv(GL_PIXEL_MAP_I_TO_B, 256, bg.blue);
  // GLU rescales the picture where needed, so its sides need not be powers of two.
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, bg.width, bg.height, GL_COLOR_INDEX, GL_UNSIGNED_BYTE,
                    bg.indices);
  // Switched off again, or later pixel transfers would run through colour maps too.
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  // With an RGB texture, decal mode replaces the polygon's colour, so the current colour and
  // lighting do not tint the picture.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glEnable(GL_TEXTURE_2D);
  // The picture lies on the plane through vrp, in the middle of the scene. Without depth writes it
  // cannot hide geometry drawn after it, even geometry further back.
  glDepthMask(GL_FALSE);
  // The corners are visited as 0, 2, 3, 1 to go round the rectangle; in their stored order the
  // outline would cross itself. Texture t = 0 is the bottom edge because the rows are stored
  // bottom-up.
  glBegin(GL_POLYGON);
  glTexCoord2f(0, 1);
  glVertex3fv(bg.corners[0]);
  glTexCoord2f(1, 1);
  glVertex3fv(bg.corners[2]);
  glTexCoord2f(1, 0);
  glVertex3fv(bg.corners[3]);
  glTexCoord2f(0, 0);
  glVertex3fv(bg.corners[1]);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
}

// World point of view coordinates (x, y) on the view plane through R.
void viewToWorld(const View3D* d, double x, double y, float* out) {
  // Relies on korsys matching params, so recompute must have succeeded since the last change of
  // direction.
  for (int i = 0; i < 3; ++i) {
    out[i] = static_cast<float>(d->params.vrp[i] + x * d->korsys[i] + y * d->korsys[3 + i]);
  }
}

// Corners of the rectangle [x0, x1] × [y0, y1] (view coordinates).
void placeBackground(View3D* d, double x0, double x1, double y0, double y1) {
  // The corners are fixed as world points here. Moving or turning the view later leaves the
  // picture where it is in the scene.
  Background* bg = d->background;
  viewToWorld(d, x0, y1, bg->corners[0]);
  viewToWorld(d, x0, y0, bg->corners[1]);
  viewToWorld(d, x1, y1, bg->corners[2]);
  viewToWorld(d, x1, y0, bg->corners[3]);
}

// A colour component as 16 bits (an 8-bit c becomes c × 257).
uint16_t toShort(Magick::Quantum q) {
  using MagickCore::Quantum;  // QuantumRange names it
  return static_cast<uint16_t>(
      std::lround(static_cast<double>(q) * 65535.0 / static_cast<double>(QuantumRange)));
}

// Reads a picture into a new background record; null when it cannot be read.
Background* readPicture(const char* filename) {
  try {
    Magick::Image image;
    // Keeps mere warnings about a picture from being thrown as exceptions, which would make it
    // count as unreadable.
    image.quiet(true);
    image.read(filename);
    const int32_t width = static_cast<int32_t>(image.columns());
    const int32_t height = static_cast<int32_t>(image.rows());
    if (width < 1 || height < 1) return nullptr;
    // The index block needs a palette picture with at most 256 colours, one byte per pixel;
    // true-colour pictures are reduced to that first.
    if (image.classType() != MagickCore::PseudoClass || image.colorMapSize() > 256) {
      image.quantizeColors(256);
      image.quantize();
    }
    image.modifyImage();
    // The pixels must be requested before the indexes, because getConstIndexes refers to the
    // region fetched last. The pixel values themselves are not used further.
    const MagickCore::PixelPacket* pixels = image.getConstPixels(0, 0, width, height);
    const MagickCore::IndexPacket* indexes = image.getConstIndexes();
    if (pixels == nullptr || indexes == nullptr) return nullptr;
    Background* bg = allocPart<Background>();
    if (bg == nullptr) return nullptr;
    void* block = nullptr;
    if (KDS_IntUtil_MemList_Alloc(&g_allocPool, width, height, &block) != 0 || block == nullptr) {
      freePart(&bg);
      return nullptr;
    }
    bg->width = width;
    bg->height = height;
    bg->indices = static_cast<unsigned char*>(block);
    for (int32_t row = 0; row < height; ++row) {
      unsigned char* target = bg->indices + static_cast<std::size_t>(height - 1 - row) * width;
      for (int32_t x = 0; x < width; ++x) {
        const auto index = indexes[static_cast<std::size_t>(row) * width + x];
        target[x] = static_cast<unsigned char>(std::min<std::size_t>(index, 255));
      }
    }
    const std::size_t colours = std::min<std::size_t>(image.colorMapSize(), 256);
    for (std::size_t i = 0; i < colours; ++i) {
      const Magick::Color c = image.colorMap(i);
      bg->red[i] = toShort(c.redQuantum());
      bg->green[i] = toShort(c.greenQuantum());
      bg->blue[i] = toShort(c.blueQuantum());
    }
    return bg;
  } catch (const Magick::Exception&) {
    // Exceptions end here, because the callers are C functions that report failures by code.
    return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

// The module flag is set only after both pools exist, since the entry points hand it to the
// initialisation check.
int32_t KDS_IntUtil_View_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_identPool, 0, 1, 8, 4) != 0 ||
      KDS_IntUtil_MemList_Init(&g_allocPool, 2, 1, 16, 16) != 0) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  g_moduleFlag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_View_End(void) {
  int32_t cursor = -20;
  while (void** location = KDS_IntUtil_MemList_NextElem(&g_identPool, &cursor)) {
    KDS_View view = static_cast<KDS_View>(*location);
    // The background is released before the 3D part that points to it, and the parts before the
    // view record that points to them.
    if (view->d3 != nullptr) freeBackground(view->d3);
    freePart(&view->d3);
    freePart(&view->d2);
    void* block = view;
    KDS_IntUtil_MemList_Free(&g_identPool, &block);
  }
  KDS_IntUtil_MemList_End(&g_identPool, 1, "KDS_VIEW_IDENT");
  KDS_IntUtil_MemList_End(&g_allocPool, 1, "KDS_VIEW_ALLOC");
  g_moduleFlag = 0;
  return KDS_OK;
}

// The caller's handle is written only on success. On failure the code of the fill function is
// passed on, for example KDS_ERR_INVALID_INIT_DATA for a pixel size of 0.
int32_t KDS_View_Create(int32_t type, const void* data, KDS_View* view) {
  if (KDS_IntUtil_PruefeInit(1, g_moduleFlag) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (type != KDS_VIEW_2D && type != KDS_VIEW_3D) return KDS_ERR_INVALID_VIEWTYPE;
  if (data == nullptr || view == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_identPool, 1, sizeof(KDS_ViewRec), &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  // Sets both part pointers to null, which the clean-up below relies on to tell what was
  // allocated.
  KDS_View v = static_cast<KDS_View>(block);
  *v = KDS_ViewRec{type, 0, nullptr, nullptr};
  int32_t r = KDS_OK;
  if (type == KDS_VIEW_3D) {
    v->d3 = allocPart<View3D>();
    r = v->d3 == nullptr ? KDS_ERR_MEMORY_ALLOC
                         : fill3D(v, *static_cast<const KDS_ViewData3D*>(data));
  } else {
    v->d2 = allocPart<View2D>();
    r = v->d2 == nullptr ? KDS_ERR_MEMORY_ALLOC
                         : fill2D(v, *static_cast<const KDS_ViewData2D*>(data));
  }
  if (r != KDS_OK) {  // no half-made view stays behind
    if (v->d3 != nullptr) freePart(&v->d3);
    if (v->d2 != nullptr) freePart(&v->d2);
    KDS_IntUtil_MemList_Free(&g_identPool, &block);
    return r;
  }
  *view = v;
  return KDS_OK;
}

int32_t KDS_View_Change(KDS_View view, int32_t type, const void* data) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  // A view cannot turn from 2D to 3D or back, since only the part for its own type exists.
  if (type != view->type) return KDS_ERR_INVALID_VIEWTYPE;
  if (data == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  return type == KDS_VIEW_3D ? fill3D(view, *static_cast<const KDS_ViewData3D*>(data))
                             : fill2D(view, *static_cast<const KDS_ViewData2D*>(data));
}

// The window comes as umin, umax, vmin, vmax, also for a mirrored view; storeWindow does the
// exchange.
int32_t KDS_View_Zoom(KDS_View view, const float* window) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (window == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  storeWindow(view, window);
  return recompute(view->d3);
}

int32_t KDS_View_NewCenter(KDS_View view, const float* point) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (point == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  std::copy(point, point + 3, view->d3->params.vrp);
  return recompute(view->d3);
}

// part holds seven floats: the window at 0..3 as for KDS_View_Zoom and the new centre at 4..6. The
// window is not changed when setting the centre fails.
int32_t KDS_View_DisplayPart(KDS_View view, const float* part) {
  // An invalid handle is reported in preference to the null pointer, as in the other functions.
  if (part == nullptr) return check3D(view) != KDS_OK ? check3D(view) : KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = KDS_View_NewCenter(view, part + 4);
  return r != KDS_OK ? r : KDS_View_Zoom(view, part);
}

int32_t KDS_View_NewDirection(KDS_View view, const float* direction) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (direction == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  Params& p = view->d3->params;
  // Both vectors, the normal at 0..2 and the up vector at 3..5, are normalised into local copies
  // first, so one that is too short leaves the view as it was.
  float normal[3], up[3];
  if (!storeDirection(normal, direction) || !storeDirection(up, direction + 3)) {
    return KDS_ERR_VECTOR_INVALID;
  }
  std::copy(normal, normal + 3, p.vpn);
  std::copy(up, up + 3, p.vup);
  return recompute(view->d3);
}

int32_t KDS_View_NewPlanes(KDS_View view, const float* planes) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (planes == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  Params& p = view->d3->params;
  p.viewPlane = planes[0];
  p.backPlane = planes[1];
  p.frontPlane = planes[2];
  recompute(view->d3);
  return KDS_OK;
}

// The point is an offset in u, v and n. Its length is the eye distance, so the clipping distances
// and the perspective scale change with it.
int32_t KDS_View_NewProjCenter(KDS_View view, const float* point) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (point == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  std::copy(point, point + 3, view->d3->params.prp);
  return recompute(view->d3);
}

int32_t KDS_View_InqCenter(KDS_View view, float* point) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if (point == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (view->type == KDS_VIEW_3D) {
    std::copy(view->d3->params.vrp, view->d3->params.vrp + 3, point);
  } else {
    const double* w = view->d2->window;
    point[0] = static_cast<float>((w[0] + w[1]) / 2);
    point[1] = static_cast<float>((w[2] + w[3]) / 2);
    point[2] = 0.0f;
  }
  return KDS_OK;
}

int32_t KDS_View_InqZoom(KDS_View view, float* window) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if (window == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (view->type == KDS_VIEW_3D) {
    const float* w = view->d3->params.window;
    // Undoes the exchange made by storeWindow, so the result can be passed straight back to
    // KDS_View_Zoom.
    window[0] = view->mirror ? w[2] : w[0];
    window[1] = view->mirror ? w[0] : w[2];
    window[2] = w[1];
    window[3] = w[3];
  } else {
    const double* w = view->d2->window;
    // A 2D window is reported relative to its centre: 10..30 gives -10..10, with the 20 coming
    // from KDS_View_InqCenter.
    const double cx = (w[0] + w[1]) / 2, cy = (w[2] + w[3]) / 2;
    window[0] = static_cast<float>(w[0] - cx);
    window[1] = static_cast<float>(w[1] - cx);
    window[2] = static_cast<float>(w[2] - cy);
    window[3] = static_cast<float>(w[3] - cy);
  }
  return KDS_OK;
}

int32_t KDS_View_InqDirection(KDS_View view, float* direction) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if (direction == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (view->type == KDS_VIEW_3D) {
    std::copy(view->d3->params.vpn, view->d3->params.vpn + 3, direction);
    std::copy(view->d3->params.vup, view->d3->params.vup + 3, direction + 3);
  } else {
    // A 2D view looks along the z axis with y up: normal (0, 0, 1), up (0, 1, 0).
    const float fixed[6] = {0, 0, 1, 0, 1, 0};
    std::copy(fixed, fixed + 6, direction);
  }
  return KDS_OK;
}

int32_t KDS_View_InqPlanes(KDS_View view, float* planes) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (planes == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const Params& p = view->d3->params;
  // Same order as KDS_View_NewPlanes expects, so values read here can be set again.
  planes[0] = p.viewPlane;
  planes[1] = p.backPlane;
  planes[2] = p.frontPlane;
  return KDS_OK;
}

int32_t KDS_View_InqProjCenter(KDS_View view, int32_t* type, float* point) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (type == nullptr || point == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *type = view->d3->params.projType;
  std::copy(view->d3->params.prp, view->d3->params.prp + 3, point);
  return KDS_OK;
}

int32_t KDS_IntUtil_View_InqKoordSys(KDS_View view, float* korsys) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if (korsys == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (view->type == KDS_VIEW_3D) {
    std::copy(view->d3->korsys, view->d3->korsys + 12, korsys);
  } else {
    const double* w = view->d2->window;
    // For a 2D view the axes are those of the world, and entries 9 and 10 hold the width and
    // height of the window, not offsets: 0..40 by 0..30 gives 40 and 30.
    const float fixed[12] = {
        1, 0, 0, 0, 1, 0, 0, 0, 1, static_cast<float>(w[1] - w[0]), static_cast<float>(w[3] - w[2]),
        0};
    std::copy(fixed, fixed + 12, korsys);
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_View_InqDistances(KDS_View view, int32_t* type, float* front, float* viewPlane,
                                      float* back) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (!type || !front || !viewPlane || !back) return KDS_NULL_POINTER_ASSIGNED;
  const Params& p = view->d3->params;
  *type = p.projType;
  *front = p.frontPlane;
  *viewPlane = p.viewPlane;
  *back = p.backPlane;
  return KDS_OK;
}

int32_t KDS_IntUtil_View_InqScale(KDS_View view, float* sx, float* sy, float* sz) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if (!sx || !sy || !sz) return KDS_NULL_POINTER_ASSIGNED;
  *sx = *sy = *sz = 1.0f;
  if (view->type == KDS_VIEW_3D) {
    return view->d3->params.pixelValid ? KDS_OK : KDS_ERR_INVALID_CASE;
  }
  const View2D* d = view->d2;
  if (!d->keepProportions) {
    // A free 2D window may have pixels of unequal world size, and sy makes up for it. A 100×100
    // window on 200×100 pixels has 0.5 units per pixel in x and 1 in y, so sy is 2.
    const double perPixelY = (d->window[3] - d->window[2]) / d->height;
    const double perPixelX = (d->window[1] - d->window[0]) / d->width;
    *sy = static_cast<float>(perPixelY / perPixelX);
  }
  return KDS_OK;
}

// Answers 0 for an unknown handle instead of an error code, so the result can be used directly as
// a flag.
int32_t KDS_IntUtil_View_IsMirror(KDS_View view) {
  if (!KDS_IntUtil_MemList_ElemExist(&g_identPool, view)) return 0;
  return view->mirror;
}

// More than a query: the view is first adapted to the given pixel size, which may change its
// stored window for good.
int32_t KDS_IntUtil_View_Abfrage_2D(KDS_View view, int32_t width, int32_t height, double* window) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if (view->type != KDS_VIEW_2D) return KDS_ERR_INVALID_VIEWTYPE;
  if (window == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t a = adapt(view, width, height);
  if (a != KDS_OK) return a;
  std::copy(view->d2->window, view->d2->window + 4, window);
  return KDS_OK;
}

int32_t KDS_IntUtil_View_Abfrage_3D(KDS_View view, int32_t width, int32_t height,
                                    KDS_ProjRecord* record) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (record == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t a = adapt(view, width, height);
  if (a != KDS_OK) return a;
  *record = view->d3->proj;
  return KDS_OK;
}

int32_t KDS_IntUtil_View_SetProj(KDS_View view, int32_t is3D, const void* record) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if ((is3D ? KDS_VIEW_3D : KDS_VIEW_2D) != view->type) return KDS_ERR_INVALID_VIEWTYPE;
  if (!is3D) {
    // record is four doubles for a 2D view and a KDS_ProjRecord for a 3D view; null selects the
    // view's own projection.
    const double* w = record ? static_cast<const double*>(record) : view->d2->window;
    glOrtho(w[0], w[1], w[2], w[3], -1.0, 1.0);
    return KDS_OK;
  }
  const KDS_ProjRecord& proj =
      record ? *static_cast<const KDS_ProjRecord*>(record) : view->d3->proj;
  // The kind of projection comes from the view even when the record is the caller's.
  applyProjection(proj, view->d3->params.projType);
  return KDS_OK;
}

int32_t KDS_IntUtil_View_GenObject(KDS_View view, int32_t is3D, int32_t width, int32_t height,
                                   uint32_t list, const KDS_ProjRecord* tile) {
  const int32_t r = check(view);
  if (r != KDS_OK) return r;
  if ((is3D ? KDS_VIEW_3D : KDS_VIEW_2D) != view->type) return KDS_ERR_INVALID_VIEWTYPE;
  // Adapted before glNewList, so an invalid size returns with the list's former contents intact
  // and no list left open.
  const int32_t a = adapt(view, width, height);
  if (a != KDS_OK) return a;
  glNewList(list, GL_COMPILE);
  glMatrixMode(GL_PROJECTION);
  if (is3D) {
    const View3D* d = view->d3;
    // A tile replaces only the projection; the eye, centre and up vector below still come from the
    // view. No identity is loaded in this branch, so both matrices must be prepared before the
    // list is called.
    applyProjection(tile ? *tile : d->proj, d->params.projType);
    glMatrixMode(GL_MODELVIEW);
    const KDS_ProjRecord& p = d->proj;
    gluLookAt(p.eye[0], p.eye[1], p.eye[2], p.centre[0], p.centre[1], p.centre[2], p.up[0], p.up[1],
              p.up[2]);
    // Drawn after gluLookAt, because its corners are world points.
    if (d->background != nullptr) drawBackground(*d->background);
  } else {
    const double* w = tile ? tile->window : view->d2->window;
    glOrtho(w[0], w[1], w[2], w[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  glEndList();
  return KDS_OK;
}

int32_t KDS_View_CreateBgnd(KDS_View view, const char* filename) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (filename == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // Read before the old background is released, so a file that cannot be read leaves the present
  // one in place.
  Background* bg = readPicture(filename);
  if (bg == nullptr) return KDS_WARN_FAILURE_OPEN_LOGOFILE;
  View3D* d = view->d3;
  freeBackground(d);
  d->background = bg;
  // Fit the picture into the window, centred.
  const float* w = d->params.window;
  double umin = w[0], vmin = w[1], umax = w[2], vmax = w[3];
  // Compares height over width of window and picture. A 100×100 window and a 200×100 picture give
  // q = 1 and ratio = 0.5, so 25 is cut from the top and bottom. A 200×100 window with a square
  // picture loses 50 on the left and right instead.
  const double q = (vmax - vmin) / (umax - umin);
  const double ratio = static_cast<double>(bg->height) / bg->width;
  if (q > ratio) {
    const double cut = (vmax - vmin) * (1.0 - ratio / q) / 2.0;
    vmin += cut;
    vmax -= cut;
  } else {
    const double cut = (umax - umin) * (1.0 - q / ratio) / 2.0;
    umin += cut;
    umax -= cut;
  }
  placeBackground(d, umin, umax, vmin, vmax);
  return KDS_OK;
}

// corner is the bottom-left corner in view coordinates. The height follows from the picture's
// proportions: width 60 for a 200×100 picture gives 30.
int32_t KDS_View_ModifyBgnd(KDS_View view, float width, const float* corner) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  View3D* d = view->d3;
  if (d->background == nullptr) return KDS_ERR_INVALID_VIEWTYPE;
  if (corner == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const double h = static_cast<double>(width) * d->background->height / d->background->width;
  placeBackground(d, corner[0], corner[0] + width, corner[1], corner[1] + h);
  return KDS_OK;
}

int32_t KDS_View_DeleteBgnd(KDS_View view) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  if (view->d3->background == nullptr) return KDS_ERR_NOT_INITIALIZED;
  freeBackground(view->d3);
  return KDS_OK;
}

int32_t KDS_View_GetBgndColormap(KDS_View view, uint16_t* red, uint16_t* green, uint16_t* blue,
                                 int32_t count) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  const Background* bg = view->d3->background;
  if (bg == nullptr || !red || !green || !blue) return KDS_NULL_POINTER_ASSIGNED;
  // A negative count copies nothing and a large one stops at the table size; each array must have
  // room for that many entries.
  const int32_t n = std::clamp(count, 0, 256);
  std::copy(bg->red, bg->red + n, red);
  std::copy(bg->green, bg->green + n, green);
  std::copy(bg->blue, bg->blue + n, blue);
  return KDS_OK;
}

int32_t KDS_View_SetBgndColormap(KDS_View view, const uint16_t* red, const uint16_t* green,
                                 const uint16_t* blue, int32_t count) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  Background* bg = view->d3->background;
  if (bg == nullptr || !red || !green || !blue) return KDS_NULL_POINTER_ASSIGNED;
  // Entries from n on keep their colours. Entry 0 is also the colour that the area around the
  // picture is cleared to.
  const int32_t n = std::clamp(count, 0, 256);
  std::copy(red, red + n, bg->red);
  std::copy(green, green + n, bg->green);
  std::copy(blue, blue + n, bg->blue);
  return KDS_OK;
}

int32_t KDS_IntUtil_View_InqBgnd(KDS_View view, int32_t* width, int32_t* height, float* corners) {
  const int32_t r = check3D(view);
  if (r != KDS_OK) return r;
  const Background* bg = view->d3->background;
  if (bg == nullptr || !width || !height || !corners) return KDS_NULL_POINTER_ASSIGNED;
  *width = bg->width;
  *height = bg->height;
  // Copies twelve floats, x, y and z for each corner in the order of Background::corners.
  std::memcpy(corners, bg->corners, sizeof bg->corners);
  return KDS_OK;
}

}  // extern "C"
