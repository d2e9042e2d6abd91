// Annotation and graphic text over the glyph tables of kdsglutfont.
#include "graphic/kdstext.h"

#include <GL/gl.h>

#include <cstring>

#include "graphic/kdserror.h"
#include "graphic/kdsglutfont.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmemlist.h"
#include "platform/gl/kgl.h"

namespace {

constexpr int kFonts = 5;
constexpr int kCodes = 256;

struct Font {
  int32_t valid = 0;
  int32_t count = 0;
  int32_t offset = 0;
  uint32_t* ids = nullptr;  // from the pool; ids[i] = base + i
};

KDS_MemList g_pool;
Font g_fonts[kFonts];

bool fontIndex(int32_t font) { return font >= 0 && font < kFonts; }

void buildLists(int32_t font, uint32_t base) {
  for (int code = 0; code < kCodes; ++code) {
    glNewList(base + static_cast<uint32_t>(code), GL_COMPILE);
    kds_glutfont::bitmapDraw(font, static_cast<unsigned char>(code));
    glEndList();
  }
}

void callText(const char* text, size_t n, int32_t font) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glListBase(g_fonts[font].ids[0]);
  glCallLists(static_cast<GLsizei>(n), GL_UNSIGNED_BYTE, text);
  glPopAttrib();
}

bool drawable(const char* text, int32_t font) {
  return text != nullptr && text[0] != '\0' && fontIndex(font) && g_fonts[font].valid == 1;
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Text_Init(void) {
  for (Font& f : g_fonts) f = Font{};
  return KDS_IntUtil_MemList_Init(&g_pool, 2, 1, 0, 0) == 0 ? KDS_OK : KDS_ERR_MEMORY_ALLOC;
}

int32_t KDS_IntUtil_Text_InitFont(void* /*window*/) {
  for (int32_t i = 0; i < kFonts; ++i) {
    Font& f = g_fonts[i];
    if (f.valid == 1 && glIsList(f.ids[0])) continue;
    if (f.valid != 1) {
      uint32_t base = 0;
      const int32_t r = KDS_IntUtil_Get_ContObjectIds(kCodes, &base);
      if (r != KDS_OK) return r;
      void* block = nullptr;
      if (KDS_IntUtil_MemList_Alloc(&g_pool, kCodes, sizeof(uint32_t), &block) != 0 ||
          block == nullptr) {
        return KDS_ERR_MEMORY_ALLOC;
      }
      f.ids = static_cast<uint32_t*>(block);
      for (int c = 0; c < kCodes; ++c) f.ids[c] = base + static_cast<uint32_t>(c);
      f.count = kCodes;
      f.offset = 0;
      f.valid = 1;
    }
    buildLists(i, f.ids[0]);
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Text_End(void) {
  for (Font& f : g_fonts) {
    if (f.valid == 1) {
      KDS_IntUtil_GetBack_ObjectIds(f.count, f.ids);
      void* block = f.ids;
      KDS_IntUtil_MemList_Free(&g_pool, &block);
    }
    f = Font{};
  }
  KDS_IntUtil_MemList_End(&g_pool, 1, "KDS_TEXT_ALLOC");
  return KDS_OK;
}

uint32_t KDS_IntUtil_Text_FontBase(int32_t font) {
  return fontIndex(font) && g_fonts[font].valid == 1 ? g_fonts[font].ids[0] : 0;
}

int32_t KDS_IntUtil_Text_Print_Anno2D(float x, float y, const char* text, int32_t font) {
  if (!drawable(text, font)) return KDS_OK;
  glRasterPos2f(x, y);
  callText(text, std::strlen(text), font);
  return KDS_OK;
}

int32_t KDS_IntUtil_Text_Print_Anno3D(float x, float y, float z, const char* text, int32_t font,
                                      int32_t alignment) {
  if (!drawable(text, font)) return KDS_OK;
  const size_t n = std::strlen(text);
  glRasterPos3f(x, y, z);
  if (alignment == 1 || alignment == 2) {
    const float w = static_cast<float>(kds_glutfont::bitmapWidth(font, text, n));
    glBitmap(0, 0, 0, 0, alignment == 1 ? -w / 2 : -w, 0, nullptr);
  }
  callText(text, n, font);
  return KDS_OK;
}

int32_t KDS_IntUtil_Text_InqExtent_AnnoY(float scale, int32_t font, float* height) {
  if (height == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *height = 1;
  if (kglGetCurrentContext() == nullptr || !kds_glutfont::bitmapFontExists(font)) {
    return KDS_ERR_NOT_AVAILABLE;
  }
  *height = scale * static_cast<float>(kds_glutfont::bitmapHeight(font));
  return KDS_OK;
}

int32_t KDS_IntUtil_Text_InqExtent_Anno2D(float x, float y, const char* text, int32_t halign,
                                          int32_t valign, float sx, float sy, int32_t font,
                                          float* ox, float* oy, float* xmin, float* ymin,
                                          float* xmax, float* ymax) {
  if (ox == nullptr || oy == nullptr || xmin == nullptr || ymin == nullptr || xmax == nullptr ||
      ymax == nullptr) {
    return KDS_NULL_POINTER_ASSIGNED;
  }
  if (kglGetCurrentContext() == nullptr || !kds_glutfont::bitmapFontExists(font)) {
    return KDS_ERR_NOT_AVAILABLE;
  }
  const char* t = text != nullptr ? text : "";
  const float w = static_cast<float>(kds_glutfont::bitmapWidth(font, t, std::strlen(t)));
  const float h = static_cast<float>(kds_glutfont::bitmapHeight(font));
  float px = x, py = y;
  switch (halign) {
    case 0:
      px = x + 2 * sx;
      break;
    case 1:
      px = x - sx * w / 2;
      break;
    case 2:
      px = x - sx * (w + 2);
      break;
    default:
      break;
  }
  switch (valign) {
    case 0:
      py = y - sy * (h + 2);
      break;
    case 1:
      py = y - sy * h / 2;
      break;
    case 2:
      py = y + 2 * sy;
      break;
    default:
      break;
  }
  *ox = px;
  *oy = py;
  *xmin = px;
  *ymin = py;
  *xmax = px + sx * w;
  *ymax = py + sy * h;
  return KDS_OK;
}

int32_t KDS_IntUtil_Text_Print_Graph3D(const float* position, const float* axis1,
                                       const float* axis2, const float* axis3, float scale1,
                                       float scale2, float scale3, const char* text, int32_t font) {
  if (!kds_glutfont::strokeFontExists(font)) return KDS_ERR_INVALID_CASE;
  if (text == nullptr || text[0] == '\0') return KDS_OK;
  if (position == nullptr || axis1 == nullptr || axis2 == nullptr || axis3 == nullptr) {
    return KDS_NULL_POINTER_ASSIGNED;
  }
  const GLfloat m[16] = {axis1[0] * scale1, axis1[1] * scale1, axis1[2] * scale1, 0,
                         axis2[0] * scale2, axis2[1] * scale2, axis2[2] * scale2, 0,
                         axis3[0] * scale3, axis3[1] * scale3, axis3[2] * scale3, 0,
                         position[0],       position[1],       position[2],       1};
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(m);
  for (const char* c = text; *c != '\0'; ++c) {
    kds_glutfont::strokeDraw(font, static_cast<unsigned char>(*c));
  }
  glPopMatrix();
  return KDS_OK;
}

int32_t KDS_IntUtil_Text_InqExtent_Graph3D(const char* text, int32_t font, float* width,
                                           float* height, float* depth) {
  if (!kds_glutfont::strokeFontExists(font)) return KDS_ERR_INVALID_CASE;
  if (width == nullptr || height == nullptr || depth == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const char* t = text != nullptr ? text : "";
  *width = kds_glutfont::strokeWidth(font, t, std::strlen(t));
  *height = KDS_TEXT_STROKE_HEIGHT;
  *depth = KDS_TEXT_STROKE_DEPTH;
  return KDS_OK;
}

}  // extern "C"
