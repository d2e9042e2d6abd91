/* 2D diagrams: plots drawn into workstations whose view shows a 2D window
 * (group type 4).  A diagram holds five kinds of elements, each named by a
 * caller-chosen integer key: axes, lines, markers, areas (filled polygons,
 * also built from a circle, diamond or rectangle) and arrows (filled
 * triangles).  Elements are added, changed and removed one at a time; a null
 * definition removes the element of the key (1 when there is none).
 *
 * Lines, markers and arrows are drawn at every redraw; each area has its own
 * display list; the axes share one list, rebuilt at the next draw after an
 * axis changed or the view window or the window size changed.  A list that
 * could not be compiled because no context was current is compiled at the
 * next draw of its diagram.
 *
 * Picking: the pick flags below select the parts that DrawInput draws and
 * InterpPick reports.  Results are display codes: 8 before the display runs,
 * 25 for a handle that is no diagram, 46 for a point count outside 1..2000 or
 * an area of fewer than 3 distinct points, 39 for an arrow direction outside
 * 0..3, 44 for an unknown special-area shape, 19 when an area cannot be
 * tessellated, 55 when a colour cannot be copied, 7 when memory is short.  A
 * failing change keeps the fields it already replaced.  GUI thread only. */
#ifndef KORVEL_GRAPHIC_KDSDIAGR2D_H
#define KORVEL_GRAPHIC_KDSDIAGR2D_H

#include <stdint.h>

#include "base/cm_interface.h"
#include "graphic/kdsdiagr2daxis.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pick flags of the parts. */
#define KDS_PICK_DIAGR2D_LINES 0x100000
#define KDS_PICK_DIAGR2D_AXES 0x200000
#define KDS_PICK_DIAGR2D_AREAS 0x400000
#define KDS_PICK_DIAGR2D_MARKERS 0x800000
#define KDS_PICK_DIAGR2D_ARROWS 0x1000000

/* Element classes of a pick result. */
#define KDS_DIAGR2D_ARROW 0
#define KDS_DIAGR2D_MARKER 1
#define KDS_DIAGR2D_LINE 2
#define KDS_DIAGR2D_AXIS 3
#define KDS_DIAGR2D_AREA 4
#define KDS_DIAGR2D_NONE 5

typedef struct KDS_Diagr2D* KDS_Diagr2DHandle;

typedef struct KDS_Diagr2DLineDef {
  const ColorMaterial* colour;
  int32_t lineType;
  float lineWidth;
  int32_t count;       /* 1..2000 */
  const float* points; /* x, y pairs */
} KDS_Diagr2DLineDef;

typedef struct KDS_Diagr2DMarkerDef {
  const ColorMaterial* colour;
  int32_t markerType;
  float markerSize;
  float x, y;
} KDS_Diagr2DMarkerDef;

typedef struct KDS_Diagr2DAreaDef {
  const ColorMaterial* colour;
  int32_t count;       /* 1..2000 */
  const float* points; /* x, y pairs */
} KDS_Diagr2DAreaDef;

/* Shapes 0 circle (size the diameter), 1 diamond (size the diagonal),
 * 2 rectangle (the four extents from the centre). */
typedef struct KDS_Diagr2DSpecAreaDef {
  const ColorMaterial* colour;
  int32_t shape;
  float cx, cy;
  float size;
  float left, right, bottom, top;
} KDS_Diagr2DSpecAreaDef;

/* Directions 0 pointing down, 1 up, 2 right, 3 left. */
typedef struct KDS_Diagr2DArrowDef {
  const ColorMaterial* colour;
  int32_t direction;
  float x, y; /* the tip */
  float size;
} KDS_Diagr2DArrowDef;

int32_t KDS_Diagr2D_Create(KDS_Diagr2DHandle* diagram);
/* Frees the diagram; workstations that still list it draw nothing for it. */
int32_t KDS_Diagr2D_Delete(KDS_Diagr2DHandle* diagram);
int32_t KDS_Diagr2D_Display(KDS_Diagr2DHandle diagram, KDS_Workst workst);
int32_t KDS_Diagr2D_UnDisplay(KDS_Diagr2DHandle diagram, KDS_Workst workst);
int32_t KDS_Diagr2D_Exist(KDS_Diagr2DHandle diagram);
int32_t KDS_Diagr2D_IsDisplayed(KDS_Diagr2DHandle diagram, KDS_Workst workst);
/* xmin, xmax, ymin, ymax of the lines, areas, markers and arrows (not the
 * axes); 44 with an empty box when there are none. */
int32_t KDS_Diagr2D_GetMinMaxBox(KDS_Diagr2DHandle diagram, float* box);
int32_t KDS_Diagr2D_DrawLine(KDS_Diagr2DHandle diagram, int32_t key, const KDS_Diagr2DLineDef* def);
int32_t KDS_Diagr2D_DrawMarker(KDS_Diagr2DHandle diagram, int32_t key,
                               const KDS_Diagr2DMarkerDef* def);
int32_t KDS_Diagr2D_DrawAxis(KDS_Diagr2DHandle diagram, int32_t key, const KDS_Diagr2DAxisDef* def);
int32_t KDS_Diagr2D_DrawArea(KDS_Diagr2DHandle diagram, int32_t key, const KDS_Diagr2DAreaDef* def);
int32_t KDS_Diagr2D_DrawSpecArea(KDS_Diagr2DHandle diagram, int32_t key,
                                 const KDS_Diagr2DSpecAreaDef* def);
int32_t KDS_Diagr2D_DrawArrow(KDS_Diagr2DHandle diagram, int32_t key,
                              const KDS_Diagr2DArrowDef* def);

/* The render loop's draw: rebuilds the axes list when the view's window for
 * the size or the size changed, then draws every part.  The view query's
 * error passes through. */
int32_t KDS_IntUtil_Diagr2D_Draw(KDS_Diagr2DHandle diagram, KDS_View view, int32_t width,
                                 int32_t height);
/* Picking: draws the parts the flags select, under the diagram's names. */
int32_t KDS_IntUtil_Diagr2D_DrawInput(KDS_Diagr2DHandle diagram, int32_t flags);
/* For the names of one hit: the first candidate diagram whose selected part
 * was hit, as {diagram, class, key} ({diagram, 5, -1} for a slot that holds
 * nothing); 1 then, 0 when none matched, 25 for a candidate that is no
 * diagram. */
int32_t KDS_IntUtil_Diagr2D_InterpPick(int32_t count, void* const* candidates, const int32_t* flags,
                                       int32_t nameCount, const uint32_t* names,
                                       KDS_Diagr2DSelection* result);

/* Inspection: the number of points an area of the key keeps (-1 when there is
 * none) and whether its list is still to be compiled; how often the axes list
 * was compiled; the diagram's selection names (diagram, lines, markers, axes,
 * areas, arrows). */
int32_t KDS_IntUtil_Diagr2D_AreaPoints(KDS_Diagr2DHandle diagram, int32_t key, float* points,
                                       int32_t capacity, int32_t* pending);
int32_t KDS_IntUtil_Diagr2D_AxesBuildCount(KDS_Diagr2DHandle diagram);
int32_t KDS_IntUtil_Diagr2D_SelectNames(KDS_Diagr2DHandle diagram, uint32_t* names);
/* The number of points of a line of the key, -1 when there is none. */
int32_t KDS_IntUtil_Diagr2D_LinePoints(KDS_Diagr2DHandle diagram, int32_t key);

int32_t KDS_IntUtil_Diagr2D_Init(void);
int32_t KDS_IntUtil_Diagr2D_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSDIAGR2D_H */
