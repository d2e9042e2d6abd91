/* Coordinate mapping of workstations between world coordinates, the view's
 * coordinates (its axes u, v, n and translation) and window coordinates
 * (pixels from the top left, depth as an unsigned 32-bit value, 0 at the
 * near and 4294967295 at the far plane), and the read-back of the picture at
 * any size, tile by tile.
 *
 * Results: 8 before the display and the workstation module are started, 25
 * for a workstation that is not open, 19 when GLU cannot project.  Every
 * mapping makes the workstation's context current and loads its view. */
#ifndef KORVEL_GRAPHIC_KDSWORKSTMAP_H
#define KORVEL_GRAPHIC_KDSWORKSTMAP_H

#include <stdint.h>

#include "graphic/kdsworkst.h"

#define KDS_Z_NEAR 0
#define KDS_Z_FAR 1
#define KDS_Z_VIEWPLANE 2

#ifdef __cplusplus
extern "C" {
#endif

int32_t KDS_Workst_Map_World_to_View(KDS_Workst workst, const float* world, float* x, float* y,
                                     float* z);
int32_t KDS_Workst_MapList_World_to_View(KDS_Workst workst, int32_t count, const float* world,
                                         float* xs, float* ys, float* zs);
int32_t KDS_Workst_Map_View_to_World(KDS_Workst workst, float x, float y, float z, float* world);
int32_t KDS_Workst_MapList_View_to_World(KDS_Workst workst, int32_t count, const float* xs,
                                         const float* ys, const float* zs, float* world);
int32_t KDS_Workst_Map_World_to_X(KDS_Workst workst, const float* world, uint32_t* x, uint32_t* y,
                                  uint32_t* z);
int32_t KDS_Workst_MapList_World_to_X(KDS_Workst workst, int32_t count, const float* world,
                                      uint32_t* xs, uint32_t* ys, uint32_t* zs);
int32_t KDS_Workst_Map_X_to_World(KDS_Workst workst, uint32_t x, uint32_t y, uint32_t z,
                                  float* world);
int32_t KDS_Workst_MapList_X_to_World(KDS_Workst workst, int32_t count, const uint32_t* xs,
                                      const uint32_t* ys, const uint32_t* zs, float* world);
/* which: 0 near, 1 far, 2 the view plane's depth; 39 otherwise; 44 for a
 * projection other than parallel and perspective. */
int32_t KDS_Workst_Get_Z_Value(KDS_Workst workst, int32_t which, uint32_t* depth);
/* fraction × 2^depth bits (8, 24; 16 for any other depth); 39 for 2D. */
int32_t KDS_Workst_Get_Z_Size(KDS_Workst workst, double fraction, double* size);
/* One pixel in view units; 47 for a 2D view. */
int32_t KDS_IntUtil_Workst_Inq_PixWinX_PixWinY(KDS_Workst workst, float* pixelWidth,
                                               float* pixelHeight);
/* Renders the picture at width × height (the window's proportion within 3
 * pixels, else 46; sizes below 1: 42) in tiles of the window's size into
 * `buffer` (width × height × 3 bytes, R, G, B, the bottom row first). */
int32_t KDS_Workst_GetPixelData(KDS_Workst workst, int32_t width, int32_t height,
                                double markerScale, int32_t whiteBackground, unsigned char* buffer);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSWORKSTMAP_H */
