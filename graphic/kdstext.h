/* Text of the display: annotation text (bitmap characters that face the
 * viewer at a raster position and keep their pixel size) and graphic text
 * (stroke characters lying in the scene in a local frame), and the measuring
 * of both.
 *
 * Annotation fonts 0..4 (8, 10, 12, 14 and 16 points) hold one display list
 * per character code 0..255, built by the first workstation that opens and
 * shared by all.  Stroke fonts: 0 proportional Roman, 1 mono-spaced Roman,
 * 119.05 units above the base line and 33.33 below.  GUI thread only. */
#ifndef KORVEL_GRAPHIC_KDSTEXT_H
#define KORVEL_GRAPHIC_KDSTEXT_H

#include <stdint.h>

#define KDS_TEXT_STROKE_HEIGHT 119.05f
#define KDS_TEXT_STROKE_DEPTH 33.33f

#ifdef __cplusplus
extern "C" {
#endif

int32_t KDS_IntUtil_Text_Init(void);
/* Makes sure the five fonts' lists exist in the current share group
 * (`window` is the workstation's window; unused by the drawing).  The
 * identifier source's code (12, 13) or 7 on shortage. */
int32_t KDS_IntUtil_Text_InitFont(void* window);
int32_t KDS_IntUtil_Text_End(void);

/* The list base of a valid font, else 0. */
uint32_t KDS_IntUtil_Text_FontBase(int32_t font);

/* Draws at the 2D / 3D raster position; alignment 0 left, 1 centred,
 * 2 right.  A font that is not built or an empty text draws nothing.  0. */
int32_t KDS_IntUtil_Text_Print_Anno2D(float x, float y, const char* text, int32_t font);
int32_t KDS_IntUtil_Text_Print_Anno3D(float x, float y, float z, const char* text, int32_t font,
                                      int32_t alignment);
/* height = scale × the pixel height of "Ag"; 49 without a current context. */
int32_t KDS_IntUtil_Text_InqExtent_AnnoY(float scale, int32_t font, float* height);
/* Places an annotation box of the text at (x, y) in units of sx, sy per
 * pixel: origin and box (xmin, ymin, xmax, ymax); 49 without a current
 * context. */
int32_t KDS_IntUtil_Text_InqExtent_Anno2D(float x, float y, const char* text, int32_t halign,
                                          int32_t valign, float sx, float sy, int32_t font,
                                          float* ox, float* oy, float* xmin, float* ymin,
                                          float* xmax, float* ymax);
/* Stroke text in the frame (position, axis1 × scale1, axis2 × scale2,
 * axis3 × scale3); 44 for a font other than 0 and 1. */
int32_t KDS_IntUtil_Text_Print_Graph3D(const float* position, const float* axis1,
                                       const float* axis2, const float* axis3, float scale1,
                                       float scale2, float scale3, const char* text, int32_t font);
/* Width in font units (0 for ""), height 119.05, depth 33.33; 44 for another
 * font. */
int32_t KDS_IntUtil_Text_InqExtent_Graph3D(const char* text, int32_t font, float* width,
                                           float* height, float* depth);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSTEXT_H */
