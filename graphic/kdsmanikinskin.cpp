// Manikin skin rendering: the display lists of the skin, the bones, the
// attached objects and the collision objects, compiled element by element
// with the materials of the triangle sets, the highlight colour, optional
// flat shading and edges, and the logo decal on the upper torso.
#include <GL/gl.h>

// Magick++ declares assert() inside its namespace unless <cassert> came first.
#include <cassert>

#include <Magick++.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/baseutils.h"
#include "graphic/kdserror.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmanikin_detail.h"
#include "graphic/kdsmaterial.h"
#include "graphic/kdstexture.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

using namespace kds_manikin;

namespace {

// Indexes the element arrays and the highlight flags, and is also compared with a triangle's
// partId when the decal is drawn.
constexpr int kLogoElement = 5;

// One logo serves all manikins. The active field follows the image pointer, but a failed
// preparation in compileSurface also clears it, which keeps the logo off until
// KDS_Manikin_SetLogoData is called again.
KDS_LogoData g_logo{0, 0, 0, 1.0, 1.0, 0.0, 0.0, nullptr};
GLuint g_logoTexture = 0;

// The Read fields record that the environment was looked up, so a variable changed later has no
// effect until endSkin resets the struct.
struct Switches {
  int flatRead = 0;
  int flat = 0;
  int edgesRead = 0;
  int edges = 0;
  ColorMaterial* edgeMaterial = nullptr;
};
Switches g_sw;

// Only the presence of the variable counts: setting it to 0 still switches flat shading on.
bool flatShading() {
  if (!g_sw.flatRead) {
    g_sw.flat = std::getenv("KORVEL_KDS_MANIKIN_FLAT_SHADING") != nullptr;
    g_sw.flatRead = 1;
  }
  return g_sw.flat != 0;
}

bool showEdges() {
  if (!g_sw.edgesRead) {
    g_sw.edges = std::getenv("KORVEL_KDS_MANIKIN_SHOW_EDGES") != nullptr;
    g_sw.edgesRead = 1;
  }
  return g_sw.edges != 0;
}

// The material state while a list is compiled.
struct DrawState {
  // Compared by address, not by content. Null matches no real material and so forces the next one
  // to be defined.
  const ColorMaterial* current = nullptr;
  int32_t textured = 0;
  int32_t enabled = 0;
};

// When the definition fails, the texture state stays as it was, but m still becomes current, so a
// run of triangles with that material does not retry it each time.
void makeCurrent(const ColorMaterial* m, bool withShininess, DrawState& st) {
  const float sh = shininess();
  const int32_t wrap[2] = {1, 1};
  int32_t textured = 0;
  if (KDS_IntUtil_Material_Define(KDS_TEXTURE_MANIKIN, m, withShininess ? &sh : nullptr, wrap,
                                  &textured, &st.enabled) == KDS_OK) {
    st.textured = textured;
  }
  st.current = m;
}

// The tolerance holds per axis, not for the distance: points 0.0009 apart on all three axes
// coincide, although they lie about 0.0016 apart.
bool coincide(const tShadingPointWithNormale* a, const tShadingPointWithNormale* b) {
  return std::fabs(a->x - b->x) < 0.001 && std::fabs(a->y - b->y) < 0.001 &&
         std::fabs(a->z - b->z) < 0.001;
}

// The null test must come first, because coincide reads through the pointers.
bool degenerate(const tSkinTriangle* t) {
  const tShadingPointWithNormale* const* v = t->vertices;
  if (v[0] == nullptr || v[1] == nullptr || v[2] == nullptr) return true;
  if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) return true;
  return coincide(v[0], v[1]) || coincide(v[1], v[2]) || coincide(v[0], v[2]);
}

// An index out of range or an empty slot falls back to the set's default material: with four
// materials, the indices -1 and 4 both do.
const ColorMaterial* materialOf(const TriangleSet* set, const tSkinTriangle* t) {
  const long i = t->materialIndex;
  if (set->materials != nullptr && i >= 0 && i < set->materialCount &&
      set->materials[i] != nullptr) {
    return set->materials[i];
  }
  return set->elementFlags->defaultMaterial;
}

// The normalised (v2 - v0) x (v1 - v0).
void flatNormal(const tSkinTriangle* t) {
  const tShadingPointWithNormale *a = t->vertices[0], *b = t->vertices[1], *c = t->vertices[2];
  // For v0 (0,0,0), v1 (1,0,0) and v2 (0,1,0) the result is (0,0,-1): the normal points to the
  // side from which the vertices run clockwise.
  const double e1[3] = {c->x - a->x, c->y - a->y, c->z - a->z};
  const double e2[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
  double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                 e1[0] * e2[1] - e1[1] * e2[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Three distinct points on one line pass the degenerate test but give length zero; dividing
  // would then send NaN to GL.
  if (len > 0) {
    for (double& x : n) x /= len;
  }
  glNormal3dv(n);
}

// With perTriangle false the caller must have made the material current already, and it is used
// for the whole element, invisible triangle materials included.
void drawElement(const TriangleSet* set, int32_t n, int32_t e, bool perTriangle, DrawState& st) {
  const ElementIndex& ix = *set->index;
  const bool flat = flatShading();
  // The surface number fills the top byte and the element the rest: surface 2, element 5 gives
  // 0x02000005.
  glPushName((static_cast<GLuint>(n) << 24) + static_cast<GLuint>(e));
  // A negative first index ends the loop at once, so sorted is not read with it.
  for (int32_t p = ix.first[e]; p <= ix.last[e] && p >= 0; ++p) {
    const tSkinTriangle* t = ix.sorted[static_cast<std::size_t>(p)];
    if (degenerate(t)) continue;
    if (perTriangle) {
      const ColorMaterial* m = materialOf(set, t);
      if (m != st.current) {
        // An invisible material is noted as current without being defined in GL. The next visible
        // one differs from it and is therefore defined.
        if (CM_IsInvisible(m) == 1) {
          st.current = m;
        } else {
          makeCurrent(m, true, st);
        }
      }
      // Tested again outside the change check, since later triangles with the same invisible
      // material skip that block.
      if (CM_IsInvisible(m) == 1) continue;
    }
    // Each triangle has its own begin and end, because material and texture changes are not
    // allowed between the two.
    glBegin(GL_TRIANGLES);
    if (flat) flatNormal(t);
    for (int v = 0; v < 3; ++v) {
      const tShadingPointWithNormale* p3 = t->vertices[v];
      if (st.textured && t->texCoordRefs[v] != nullptr) glTexCoord2dv(t->texCoordRefs[v]);
      if (!flat) glNormal3d(p3->nx, p3->ny, p3->nz);
      glVertex3d(p3->x, p3->y, p3->z);
    }
    glEnd();
  }
  glPopName();
}

// The frame of the logo: origin, and the three axes across, up and along
// the viewing direction; the width and height units from the body measures.
struct LogoFrame {
  double o[3];
  double across[3];
  double up[3];
  double along[3];
  double b;
  double c;
};

void normalise(double* v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0) {
    for (int i = 0; i < 3; ++i) v[i] /= l;
  }
}

// The output must not be one of the inputs, as it is written while they are still being read.
void cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Sizes come from two body measures, the axes from three body points. A failure can leave the
// frame partly filled, so it may be used only after KDS_OK.
int32_t logoFrame(long manikin, LogoFrame* f) {
  tListObject o{};
  if (KVS_CalcBodyMeasures(manikin, BMD_SYSTEM, &o.bodyMeasIds) != KVSERR_OK) {
    return KDS_ERR_KVSCALL;
  }
  double values[2] = {0, 0};
  bool found[2] = {false, false};
  const char* measures[2] = {"STL", "LBKB"};
  int32_t r = KDS_OK;
  for (int m = 0; m < 2 && r == KDS_OK; ++m) {
    long id = 0;
    if (KVS_MapName2Id(manikin, MPM_BODYMEAS, measures[m], &id) != KVSERR_OK) {
      r = KDS_ERR_KVSCALL;
      // Leaves the loop instead of returning, so that the measure list is still released below.
      break;
    }
    for (int i = 0; i < o.bodyMeasIds.count; ++i) {
      if (o.bodyMeasIds.ids[i] == id) {
        values[m] = o.bodyMeasIds.values[i];
        found[m] = true;
      }
    }
    if (!found[m]) r = KDS_ERR_INVALID_DATA;
  }
  DestroyListObjectCont(&o, LT_BODYMEAS_W_IDS);
  if (r != KDS_OK) return r;
  // The order follows the names above: values[0] is STL and values[1] is LBKB.
  f->b = values[1] / 2;
  f->c = values[0] / 5;
  const char* points[3] = {"GBRK", "POBE", "GSBL"};
  t3DPoint p[3]{};
  for (int i = 0; i < 3; ++i) {
    long id = 0;
    if (KVS_MapName2Id(manikin, MPM_BODYPOINT, points[i], &id) != KVSERR_OK ||
        KVS_GetBodyPointCoords(manikin, id, &p[i]) != KVSERR_OK) {
      return KDS_ERR_KVSCALL;
    }
  }
  f->o[0] = p[1].x;
  f->o[1] = p[1].y;
  f->o[2] = p[1].z;
  // Points from POBE towards GBRK; drawLogoTriangles measures depth along this axis.
  double d[3] = {p[0].x - p[1].x, p[0].y - p[1].y, p[0].z - p[1].z};
  normalise(d);
  const double s[3] = {p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z};
  double u[3];
  // The cross product is perpendicular to both directions, so GSBL need not lie at a right angle
  // to the first axis. The third axis then has unit length without being normalised.
  cross(s, d, u);
  normalise(u);
  double x[3];
  cross(d, u, x);
  for (int i = 0; i < 3; ++i) {
    f->along[i] = d[i];
    f->up[i] = u[i];
    f->across[i] = x[i];
  }
  return KDS_OK;
}

// Gives 64 for 10 and for 64, and 128 for 65.
int32_t powerOfTwoAtLeast64(int32_t n) {
  int32_t s = 64;
  while (s < n) s *= 2;
  return s;
}

void drawLogoTriangles(const TriangleSet* set, int32_t n, const LogoTexture& tex,
                       const LogoFrame& f, DrawState& st) {
  if (g_logoTexture != 0) glDeleteTextures(1, &g_logoTexture);
  // Texture names are generated at once even while a list is being compiled. The bind, the image
  // and the parameters go into the list, and GL copies the pixels at compile time, so tex need not
  // outlive the call.
  glGenTextures(1, &g_logoTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, g_logoTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex.width, tex.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               tex.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // Decal mode blends by the texel's alpha: where it is 0, the lit material shows through.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glEnable(GL_TEXTURE_2D);
  // The decal lies on the triangles just drawn: equal depths must pass.
  glDepthFunc(GL_LEQUAL);
  const ElementIndex& ix = *set->index;
  const double half = f.c / 2;
  for (int32_t p = ix.first[kLogoElement]; p <= ix.last[kLogoElement] && p >= 0; ++p) {
    const tSkinTriangle* t = ix.sorted[static_cast<std::size_t>(p)];
    if (t->partId != kLogoElement || degenerate(t)) continue;
    float s[3], tt[3];
    bool behind = true;
    for (int v = 0; v < 3; ++v) {
      const tShadingPointWithNormale* q = t->vertices[v];
      const double r[3] = {q->x - f.o[0], q->y - f.o[1], q->z - f.o[2]};
      const double px = r[0] * f.across[0] + r[1] * f.across[1] + r[2] * f.across[2];
      const double py = r[0] * f.up[0] + r[1] * f.up[1] + r[2] * f.up[2];
      const double pz = r[0] * f.along[0] + r[1] * f.along[1] + r[2] * f.along[2];
      // The logo is scaleX * b wide and centred on the origin: without an offset, px = 0 gives
      // 0.5. The factor sx then limits it to the part of the texture the picture fills.
      s[v] = static_cast<float>((px / (g_logo.scaleX * f.b) + 0.5 - g_logo.offsetX) * tex.sx);
      // With c = 10, scaleY = 1 and no offset, the logo spans py from -7.5 to -2.5, so its centre
      // lies half of c below the origin.
      tt[v] = static_cast<float>(((py + half) / (half * g_logo.scaleY) + 0.5 - g_logo.offsetY) *
                                 tex.sy);
      // One vertex at a depth of 0.5 or less is enough for the triangle to keep its logo
      // coordinates.
      if (!(pz > 0.5)) behind = false;
    }
    if (behind) {
      // The corner texel at (1, 1) has alpha 0, being either padding or the whitened picture
      // border, so the decal leaves these triangles unchanged.
      for (int v = 0; v < 3; ++v) s[v] = tt[v] = 1.0f;
    }
    const ColorMaterial* m = materialOf(set, t);
    if (m != st.current) {
      int32_t keep = 0;  // the decal keeps texturing on
      const float sh = shininess();
      KDS_IntUtil_Material_Define(KDS_TEXTURE_MANIKIN, m, &sh, nullptr, nullptr, &keep);
      st.current = m;
    }
    glPushName((static_cast<GLuint>(n) << 24) + static_cast<GLuint>(p));
    glBegin(GL_TRIANGLES);
    for (int v = 0; v < 3; ++v) {
      const tShadingPointWithNormale* q = t->vertices[v];
      glTexCoord2f(s[v], tt[v]);
      glNormal3d(q->nx, q->ny, q->nz);
      glVertex3d(q->x, q->y, q->z);
    }
    glEnd();
    glPopName();
  }
  glDepthFunc(GL_LESS);
  glDisable(GL_TEXTURE_2D);
}

}  // namespace

namespace kds_manikin {

int32_t compileSurface(KDS_Manikin rec, TriangleSet* set, int32_t n, uint32_t list, uint32_t name,
                       bool logoAllowed) {
  // The logo is prepared before glNewList, so a failure returns with no list open and the previous
  // list intact. Clearing active lets the next compile go through without the logo.
  const bool logo = logoAllowed && g_logo.active && g_logo.on;
  LogoTexture tex{};
  LogoFrame frame{};
  if (logo) {
    int32_t r = prepareLogoTexture(g_logo.image, &tex);
    if (r == KDS_OK) r = logoFrame(rec->manikin, &frame);
    if (r != KDS_OK) {
      g_logo.active = 0;
      return r;
    }
  }
  const bool edges = showEdges();
  DrawState st;
  glNewList(list, GL_COMPILE);
  glPushName(name);
  glPolygonMode(GL_FRONT_AND_BACK, polygonMode());
  int32_t result = KDS_OK;
  if (set->index != nullptr) {
    ElementIndex& ix = *set->index;
    const int32_t* flags = set->elementFlags->flags;
    const bool five = logo && ix.present[kLogoElement];
    // Hides the logo element from both loops below, so it gets no edges and is drawn last,
    // directly under its decal. The flag is put back at the end; a return in between would lose
    // the element for later compiles.
    if (logo) ix.present[kLogoElement] = 0;
    for (int32_t e = 0; e < kElements; ++e) {
      if (!ix.present[e]) continue;
      if (flags[e]) {
        // Neighbouring highlighted elements share one definition of the highlight material.
        if (st.current != highlightColour()) makeCurrent(highlightColour(), true, st);
        drawElement(set, n, e, false, st);
      } else {
        st.current = nullptr;
        drawElement(set, n, e, true, st);
      }
    }
    if (edges) {
      // Created on first use and kept until endSkin. If that fails, the list is still completed
      // without edges and the error is returned at the end.
      if (g_sw.edgeMaterial == nullptr) {
        const tFullMaterial zero{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        if (CM_CreateFromFullMaterial(&zero, &g_sw.edgeMaterial) != 0) {
          g_sw.edgeMaterial = nullptr;
          result = KDS_ERR_COLORMATERIAL;
        }
      }
      if (g_sw.edgeMaterial != nullptr) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        makeCurrent(g_sw.edgeMaterial, false, st);
        glLineWidth(2.0f);
        bool perTriangle = true;
        for (int32_t e = 0; e < kElements; ++e) {
          if (!ix.present[e]) continue;
          if (e >= 1 && perTriangle) {
            // From element 1 on the edges take the edge material.
            perTriangle = false;
            // Defined again because element 0 was drawn with its triangles' own materials.
            makeCurrent(g_sw.edgeMaterial, false, st);
          }
          drawElement(set, n, e, perTriangle, st);
        }
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode());
      }
    }
    if (five) {
      if (flags[kLogoElement]) {
        if (st.current != highlightColour()) makeCurrent(highlightColour(), true, st);
        drawElement(set, n, kLogoElement, false, st);
      } else {
        drawElement(set, n, kLogoElement, true, st);
      }
      drawLogoTriangles(set, n, tex, frame, st);
      ix.present[kLogoElement] = 1;
    }
  }
  glPopName();
  glDisable(GL_TEXTURE_2D);
  glEndList();
  return result;
}

}  // namespace kds_manikin

namespace {

// Fills a set that was never filled, refreshes its points and compiles it.
int32_t compileKernelSet(KDS_Manikin rec, TriangleSet* set, int32_t kind, int32_t n, int32_t list,
                         int32_t name, bool logo) {
  // fillSet can succeed and still leave the set unbuilt, hence the second test below.
  if (!set->built) {
    const int32_t r = fillSet(rec, set, kind);
    if (r != KDS_OK) return r;
  }
  if (!set->built) {
    // Nothing left to show (the last attached object detached): the list
    // drawn so far is emptied, not kept.
    if (glIsList(rec->lists[list])) {
      glNewList(rec->lists[list], GL_COMPILE);
      glEndList();
    }
    return KDS_OK;
  }
  // The points are fetched anew at each compile. On failure the old list stays, since glNewList
  // has not been reached.
  if (set->triangles != nullptr &&
      KVS_UpdateTrianglePoints(rec->manikin, set->triangles) != KVSERR_OK) {
    return KDS_ERR_KVSCALL;
  }
  return compileSurface(rec, set, n, rec->lists[list], rec->names[name], logo);
}

}  // namespace

namespace kds_manikin {

int32_t prepareLogoTexture(const void* image, LogoTexture* out) {
  if (image == nullptr) return KDS_ERR_INVALID_DATA;
  KDS_Picture* pic = KDS_IntUtil_Material_ReadImageMagick(nullptr, image);
  if (pic == nullptr) return KDS_WARN_INVALID_LOGOVALUES;
  const int32_t w = pic->width, h = pic->height;
  unsigned char* rgb = pic->rgb;
  auto white = [&](int32_t x, int32_t y) {
    unsigned char* px = rgb + 3 * (static_cast<std::size_t>(y) * w + x);
    px[0] = px[1] = px[2] = 255;
  };
  // Coordinates outside the logo are clamped to the picture's edge. A white border becomes
  // transparent below, so the edge colours are not smeared over the rest of the element.
  for (int32_t x = 0; x < w; ++x) {
    white(x, 0);
    white(x, h - 1);
  }
  for (int32_t y = 0; y < h; ++y) {
    white(0, y);
    white(w - 1, y);
  }
  out->width = powerOfTwoAtLeast64(w);
  out->height = powerOfTwoAtLeast64(h);
  // A 100 x 40 picture goes into a 128 x 64 texture, with sx = 0.78125 and sy = 0.625.
  out->sx = static_cast<double>(w) / out->width;
  out->sy = static_cast<double>(h) / out->height;
  // Starting from white keeps dark colour out of the linear filtering where the picture meets the
  // padding.
  out->rgba.assign(4 * static_cast<std::size_t>(out->width) * out->height, 255);
  for (int32_t y = 0; y < out->height; ++y) {
    for (int32_t x = 0; x < out->width; ++x) {
      unsigned char* t = &out->rgba[4 * (static_cast<std::size_t>(y) * out->width + x)];
      if (x < w && y < h) {
        const unsigned char* s = rgb + 3 * (static_cast<std::size_t>(y) * w + x);
        t[0] = s[0];
        t[1] = s[1];
        t[2] = s[2];
        // Only pure white becomes transparent; 254, 255, 255 stays opaque.
        t[3] = s[0] == 255 && s[1] == 255 && s[2] == 255 ? 0 : 255;
      } else {
        t[3] = 0;
      }
    }
  }
  KDS_IntUtil_Material_FreePicture(&pic);
  return KDS_OK;
}

int32_t compileSkin(KDS_Manikin rec) {
  return compileKernelSet(rec, rec->currentSkin, 1, 0, kSkinList, kSkinName, true);
}

int32_t compileBones(KDS_Manikin rec) {
  return compileKernelSet(rec, &rec->bones, 2, 1, kBonesList, kBonesName, false);
}

int32_t compileAttached(KDS_Manikin rec) {
  return compileKernelSet(rec, &rec->attached, 3, 2, kAttachedList, kAttachedName, false);
}

// The collision set is built once and updated afterwards. Its material is set at each compile, so
// a changed collision attribute takes effect.
int32_t compileCollision(KDS_Manikin rec) {
  TriangleSet* set = &rec->collision;
  int32_t r = set->built ? updateCollision(rec) : buildCollision(rec);
  if (r != KDS_OK) return r;
  r = setMaterial(set, 0, rec->attributes->collision);
  if (r != KDS_OK) return r;
  return compileSurface(rec, set, 3, rec->lists[kCollisionList], rec->names[kCollisionName], false);
}

// Resets the switches too, so the environment is read again on the next compile. The logo data is
// left alone.
void endSkin() {
  if (g_logoTexture != 0 && glIsTexture(g_logoTexture)) glDeleteTextures(1, &g_logoTexture);
  g_logoTexture = 0;
  if (g_sw.edgeMaterial != nullptr) CM_Destroy(&g_sw.edgeMaterial);
  g_sw = Switches{};
}

}  // namespace kds_manikin

extern "C" {

int32_t KDS_Manikin_SetLogoData(const KDS_LogoData* data) {
  if (data == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  g_logo.on = data->on;
  g_logo.reserved = data->reserved;
  g_logo.scaleX = data->scaleX;
  g_logo.scaleY = data->scaleY;
  g_logo.offsetX = data->offsetX;
  g_logo.offsetY = data->offsetY;
  // Only the pointer is kept, so the image must stay alive as long as a compile may read it.
  g_logo.image = data->image;
  g_logo.active = data->image != nullptr ? 1 : 0;
  bool replaced = false;
  // The scales are divisors in the texture coordinates, so zero is replaced by 1. The other values
  // still apply, and the warning is given only if the logo is on.
  if (g_logo.scaleX == 0) {
    g_logo.scaleX = 1.0;
    replaced = true;
  }
  if (g_logo.scaleY == 0) {
    g_logo.scaleY = 1.0;
    replaced = true;
  }
  return replaced && g_logo.on ? KDS_WARN_INVALID_LOGOVALUES : KDS_OK;
}

int32_t KDS_Manikin_GetLogoData(KDS_LogoData* data) {
  if (data == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *data = g_logo;
  return KDS_OK;
}

// The image must have been allocated with new as a Magick::Image. A second call does no harm,
// since the pointer is cleared and deleting null does nothing.
int32_t KDS_Manikin_FreeLogoImage(void) {
  delete static_cast<Magick::Image*>(g_logo.image);
  g_logo.image = nullptr;
  g_logo.active = 0;
  return KDS_OK;
}

}  // extern "C"
