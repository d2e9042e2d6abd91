/* Drawing attributes: the colour, line type, line width and marker state
 * that every display kind sets before it issues geometry, and the HLS colour
 * conversion.
 *
 * Colours are colour-material handles of the base library; setting a colour
 * issues glColor3f with the material's diffuse red, green and blue.  The
 * functions act on the current OpenGL context (or compile into the list that
 * is open).  GUI thread only. */
#ifndef KORVEL_GRAPHIC_KDSATTR_H
#define KORVEL_GRAPHIC_KDSATTR_H

#include <stdint.h>

#include "base/cm_interface.h"

/* Line types: 1 dashed, 2 dotted, 3 dash-dot, anything else solid. */
#define KDS_LINE_SOLID 0
#define KDS_LINE_DASHED 1
#define KDS_LINE_DOTTED 2
#define KDS_LINE_DASHDOT 3

typedef struct KDS_PolylineAttr {
  const ColorMaterial* colour;
  int32_t lineType;
  float lineWidth; /* pixels; applied only when greater than 0 */
} KDS_PolylineAttr;

typedef struct KDS_PolymarkerAttr {
  const ColorMaterial* colour;
  int32_t markerType; /* a marker shape 0..4 */
  float markerSize;
} KDS_PolymarkerAttr;

typedef struct KDS_FillAreaAttr {
  const ColorMaterial* colour;
} KDS_FillAreaAttr;

typedef KDS_FillAreaAttr KDS_AnnoTextAttr;
typedef KDS_FillAreaAttr KDS_GraphTextAttr;

/* Group types of the workstations' draw lists. */
#define KDS_GROUP_MANIKIN 0
#define KDS_GROUP_ENVIRON 1
#define KDS_GROUP_KORSYS 2
#define KDS_GROUP_TARGETLINE 3
#define KDS_GROUP_DIAGR2D 4
#define KDS_GROUP_DIAGR3D 5
#define KDS_GROUP_ANIMARC 6
#define KDS_GROUP_VECT3D 7
#define KDS_GROUP_CONTOUR 8
#define KDS_GROUP_DISTANCELINE 9
#define KDS_GROUP_JOINTARC 10
#define KDS_GROUP_COUNT 11

/* Render passes: 0 single, 1 transparent, 2 opaque. */
#define KDS_PASS_SINGLE 0
#define KDS_PASS_TRANSPARENT 1
#define KDS_PASS_OPAQUE 2

#ifdef __cplusplus
extern "C" {
#endif

/* Colour, line type and (when > 0) width; 1 with nothing set for a null
 * colour, else 0. */
int32_t KDS_IntUtil_Attr_SetPolyline(const KDS_PolylineAttr* attr);
/* Line type and width only; 0. */
int32_t KDS_IntUtil_Attr_SetPolylineNoCol(const KDS_PolylineAttr* attr);
/* Colour, stipple off, line width 1; 1 for a null colour (nothing set). */
int32_t KDS_IntUtil_Attr_SetPolymarker(const KDS_PolymarkerAttr* attr);
/* Stipple off, line width 1; 0. */
int32_t KDS_IntUtil_Attr_SetPolymarkerNoCol(const KDS_PolymarkerAttr* attr);
/* Set the colour of the record (first field) or the handle; 1 when null. */
int32_t KDS_IntUtil_Attr_SetFillArea(const KDS_FillAreaAttr* attr);
int32_t KDS_IntUtil_Attr_SetGraphText(const KDS_GraphTextAttr* attr);
int32_t KDS_IntUtil_Attr_SetFillAreaCol(const ColorMaterial* colour);
int32_t KDS_IntUtil_Attr_SetGraphTextCol(const ColorMaterial* colour);
int32_t KDS_IntUtil_Attr_SetPolylineCol(const ColorMaterial* colour);
int32_t KDS_IntUtil_Attr_SetPolymarkCol(const ColorMaterial* colour);
/* Annotation text takes its colour elsewhere: these set nothing; 1 when the
 * colour is null. */
int32_t KDS_IntUtil_Attr_SetAnnoText(const KDS_AnnoTextAttr* attr);
int32_t KDS_IntUtil_Attr_SetAnnoTextCol(const ColorMaterial* colour);
/* Nothing; 0. */
int32_t KDS_IntUtil_Attr_SetAnnoTextNoCol(const void* attr);
int32_t KDS_IntUtil_Attr_SetFillAreaNoCol(const void* attr);
int32_t KDS_IntUtil_Attr_SetGraphTextNoCol(const void* attr);

/* HLS (hue in degrees, lightness and saturation 0..1) to RGB; 0. */
int32_t KDS_IntUtil_Attr_HLS_To_RGB(float hue, float lightness, float saturation, float* red,
                                    float* green, float* blue);

/* The shared default colour (0.8, 0.2, 0.2) of the manikin, environment and
 * vector kinds; null outside Init .. End. */
const ColorMaterial* KDS_IntUtil_Attr_SharedColour(void);

/* Create and destroy the shared colour; 0 (55 when it cannot be made). */
int32_t KDS_IntUtil_Attr_Init(void);
int32_t KDS_IntUtil_Attr_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSATTR_H */
