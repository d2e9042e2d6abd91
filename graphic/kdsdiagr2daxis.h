/* Axes of the 2D diagrams: the axis definition, the drawing of one axis
 * (line, boundaries, ticks, tick labels, title, grid) with text placed in
 * pixels, and the proposal of tick start, end and step for a value range.
 *
 * Axis types: 0 horizontal with ticks and labels below, 1 horizontal with
 * them above, 2 vertical on the left, 3 vertical on the right.  Along the
 * axis runs u (x of a horizontal axis, y of a vertical one), across it w.
 * GUI thread only; drawing needs a current context. */
#ifndef KORVEL_GRAPHIC_KDSDIAGR2DAXIS_H
#define KORVEL_GRAPHIC_KDSDIAGR2DAXIS_H

#include <stdint.h>

#include "base/cm_interface.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KDS_Diagr2DAxisDef {
  const ColorMaterial* colour;
  int32_t type;
  float position;   /* the axis line's cross coordinate */
  float start, end; /* first and last coordinate along the axis */
  float firstTick, lastTick, tickStep;
  int32_t decimals;
  int32_t hideZero;         /* nonzero: no label for the tick whose value is exactly 0 */
  const char* label;        /* title; null or empty: none */
  float crossFrom, crossTo; /* cross extent of the boundary and grid lines */
  float tickLength;         /* > 0: ticks, tick labels and the title are drawn */
  int32_t centredTicks;
  int32_t startBoundary, endBoundary, grid;
} KDS_Diagr2DAxisDef;

/* Tick start, end and step for [min, max].  46 when min > max; 44 when the
 * range's decade is not handled (an empty range, one of 1e5 or more, below
 * about 1e-3) or a bound is not a finite number.  Nothing is written on an
 * error. */
int32_t KDS_Diagr2D_ComputeAxisValues(float min, float max, float* start, float* end, float* step);

/* Draws one axis (the colour and every field of the definition; the label
 * as given) under the selection name `slot`, with sx, sy world units per
 * pixel.  A type outside 0..3 draws nothing: 48.  Otherwise 0. */
int32_t KDS_IntUtil_Diagr2D_DrawOneAxis(const KDS_Diagr2DAxisDef* axis, uint32_t slot, float sx,
                                        float sy);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSDIAGR2DAXIS_H */
