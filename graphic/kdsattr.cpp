// Drawing attributes and the HLS colour conversion.
#include "graphic/kdsattr.h"

#include <GL/gl.h>

#include "graphic/kdserror.h"

namespace {

ColorMaterial* g_shared = nullptr;

// glColor3f of the material's colour; 46 (colour left as it was) when the
// base library refuses the handle.
int32_t setColour(const ColorMaterial* colour) {
  float r = 0, g = 0, b = 0;
  if (CM_GetRGB(colour, &r, &g, &b) != 0) return KDS_ERR_INVALID_DATA;
  glColor3f(r, g, b);
  return KDS_OK;
}

void setLineType(int32_t type) {
  GLushort pattern = 0;
  switch (type) {
    case KDS_LINE_DASHED:
      pattern = 0x00FF;
      break;
    case KDS_LINE_DOTTED:
      pattern = 0x0101;
      break;
    case KDS_LINE_DASHDOT:
      pattern = 0x087F;
      break;
    default:
      glDisable(GL_LINE_STIPPLE);
      return;
  }
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, pattern);
}

int32_t colourOnly(const ColorMaterial* colour) {
  if (colour == nullptr) return 1;
  setColour(colour);
  return 0;
}

float hlsValue(float m1, float m2, float h) {
  if (h > 360) h -= 360;
  if (h < 0) h += 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Attr_SetPolyline(const KDS_PolylineAttr* attr) {
  if (attr == nullptr || attr->colour == nullptr) return 1;
  setColour(attr->colour);
  return KDS_IntUtil_Attr_SetPolylineNoCol(attr);
}

int32_t KDS_IntUtil_Attr_SetPolylineNoCol(const KDS_PolylineAttr* attr) {
  if (attr == nullptr) return 0;
  setLineType(attr->lineType);
  if (attr->lineWidth > 0) glLineWidth(attr->lineWidth);
  return 0;
}

int32_t KDS_IntUtil_Attr_SetPolymarker(const KDS_PolymarkerAttr* attr) {
  if (attr == nullptr || attr->colour == nullptr) return 1;
  setColour(attr->colour);
  return KDS_IntUtil_Attr_SetPolymarkerNoCol(attr);
}

int32_t KDS_IntUtil_Attr_SetPolymarkerNoCol(const KDS_PolymarkerAttr* /*attr*/) {
  glDisable(GL_LINE_STIPPLE);
  glLineWidth(1.0f);
  return 0;
}

int32_t KDS_IntUtil_Attr_SetFillArea(const KDS_FillAreaAttr* attr) {
  return attr == nullptr ? 1 : colourOnly(attr->colour);
}
int32_t KDS_IntUtil_Attr_SetGraphText(const KDS_GraphTextAttr* attr) {
  return KDS_IntUtil_Attr_SetFillArea(attr);
}
int32_t KDS_IntUtil_Attr_SetFillAreaCol(const ColorMaterial* colour) { return colourOnly(colour); }
int32_t KDS_IntUtil_Attr_SetGraphTextCol(const ColorMaterial* colour) { return colourOnly(colour); }
int32_t KDS_IntUtil_Attr_SetPolylineCol(const ColorMaterial* colour) { return colourOnly(colour); }
int32_t KDS_IntUtil_Attr_SetPolymarkCol(const ColorMaterial* colour) { return colourOnly(colour); }

int32_t KDS_IntUtil_Attr_SetAnnoText(const KDS_AnnoTextAttr* attr) {
  return attr == nullptr || attr->colour == nullptr ? 1 : 0;
}
int32_t KDS_IntUtil_Attr_SetAnnoTextCol(const ColorMaterial* colour) {
  return colour == nullptr ? 1 : 0;
}
int32_t KDS_IntUtil_Attr_SetAnnoTextNoCol(const void* /*attr*/) { return 0; }
int32_t KDS_IntUtil_Attr_SetFillAreaNoCol(const void* /*attr*/) { return 0; }
int32_t KDS_IntUtil_Attr_SetGraphTextNoCol(const void* /*attr*/) { return 0; }

int32_t KDS_IntUtil_Attr_HLS_To_RGB(float hue, float lightness, float saturation, float* red,
                                    float* green, float* blue) {
  float r = lightness, g = lightness, b = lightness;
  if (saturation != 0) {
    const float m2 = lightness <= 0.5f ? lightness * (1 + saturation)
                                       : lightness + saturation - lightness * saturation;
    const float m1 = 2 * lightness - m2;
    r = hlsValue(m1, m2, hue + 120);
    g = hlsValue(m1, m2, hue);
    b = hlsValue(m1, m2, hue - 120);
  }
  if (red != nullptr) *red = r;
  if (green != nullptr) *green = g;
  if (blue != nullptr) *blue = b;
  return 0;
}

const ColorMaterial* KDS_IntUtil_Attr_SharedColour(void) { return g_shared; }

int32_t KDS_IntUtil_Attr_Init(void) {
  if (g_shared != nullptr) CM_Destroy(&g_shared);
  return CM_CreateFromRGB(0.8f, 0.2f, 0.2f, &g_shared) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
}

int32_t KDS_IntUtil_Attr_End(void) {
  if (g_shared != nullptr && CM_Destroy(&g_shared) != 0) return KDS_ERR_COLORMATERIAL;
  g_shared = nullptr;
  return KDS_OK;
}

}  // extern "C"
