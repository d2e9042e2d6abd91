/* 3D diagrams: labelled filled shapes placed in the scene, an optional
 * background quadrilateral, stroke-font texts with their own frame and
 * scale, and filled planar polygons (areas).  Texts and areas are elements
 * named by caller-chosen integer keys, added, changed and removed one at a
 * time.  A diagram is drawn by the render loop in the current render pass
 * (group type 5): a transparent background is blended in the transparent
 * pass.  Not pickable.
 *
 * An area defined while no drawing context is current is marked pending and
 * compiled at the next draw of its diagram.  GUI thread only. */
#ifndef KORVEL_GRAPHIC_KDSDIAGR3D_H
#define KORVEL_GRAPHIC_KDSDIAGR3D_H

#include <stdint.h>

#include "base/cm_interface.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsworkst.h"

typedef struct KDS_Diagr3D* KDS_Diagr3DHandle;

/* A text: colour; position; first (writing), second (up) and third
 * directions; a scale along each; font 0 proportional or 1 mono-spaced
 * stroke font; the text. */
typedef struct KDS_Diagr3DTextDef {
  const ColorMaterial* colour;
  float position[3];
  float dir1[3];
  float dir2[3];
  float dir3[3];
  float scale[3];
  int32_t font;
  const char* text;
} KDS_Diagr3DTextDef;

/* A filled planar polygon of 1 to 2000 points (x, y, z). */
typedef struct KDS_Diagr3DAreaDef {
  const ColorMaterial* colour;
  int32_t count;
  const float* points;
} KDS_Diagr3DAreaDef;

/* A quadrilateral, corners in order around it. */
typedef struct KDS_Diagr3DBackgroundDef {
  const ColorMaterial* colour;
  float corners[4][3];
} KDS_Diagr3DBackgroundDef;

#ifdef __cplusplus
extern "C" {
#endif

int32_t KDS_Diagr3D_Create(KDS_Diagr3DHandle* diagram);
/* Draw-list entries that name a deleted diagram draw nothing. */
int32_t KDS_Diagr3D_Delete(KDS_Diagr3DHandle* diagram);
int32_t KDS_Diagr3D_Display(KDS_Diagr3DHandle diagram, KDS_Workst workst);
int32_t KDS_Diagr3D_UnDisplay(KDS_Diagr3DHandle diagram, KDS_Workst workst);
int32_t KDS_Diagr3D_Exist(KDS_Diagr3DHandle diagram);
int32_t KDS_Diagr3D_IsDisplayed(KDS_Diagr3DHandle diagram, KDS_Workst workst);
/* Null: no background.  0 also before the display is started; 25. */
int32_t KDS_Diagr3D_DrawBackground(KDS_Diagr3DHandle diagram, const KDS_Diagr3DBackgroundDef* def);
/* Null removes the element with the key (1 when there is none); an existing
 * one is changed, a new one takes the first empty slot.  8, 25, 55, 7; for
 * areas also 46 (count outside 1..2000 or fewer than 3 distinct points) and
 * 19 (tessellation error). */
int32_t KDS_Diagr3D_DrawText(KDS_Diagr3DHandle diagram, int32_t key, const KDS_Diagr3DTextDef* def);
int32_t KDS_Diagr3D_DrawArea(KDS_Diagr3DHandle diagram, int32_t key, const KDS_Diagr3DAreaDef* def);
/* The box of the text as it would lie unrotated in its plane; 6 (box filled
 * all the same) when the text is not axis-aligned, 44 for a font other than
 * 0 and 1 (box empty), 1 for null arguments. */
int32_t KDS_Diagr3D_GetTextExtent(const KDS_Diagr3DTextDef* def, KDS_MinMaxBox* box);
/* Merges the background corners and the area points into the box (texts are
 * not included); 44 when there is neither. */
int32_t KDS_Diagr3D_GetMinMaxBox(KDS_Diagr3DHandle diagram, KDS_MinMaxBox* box);

/* The render loop's draw of the diagram in a pass (0 all, 1 transparent,
 * 2 opaque). */
int32_t KDS_IntUtil_Diagr3D_Draw(KDS_Diagr3DHandle diagram, int32_t pass);
/* For inspection: the points an area kept (count and, when `points` is not
 * null, up to `capacity` points), its display list and whether its list is
 * still to be compiled.  1 when there is no such area. */
int32_t KDS_IntUtil_Diagr3D_AreaInfo(KDS_Diagr3DHandle diagram, int32_t key, int32_t* count,
                                     float* points, int32_t capacity, uint32_t* list,
                                     int32_t* pending);

int32_t KDS_IntUtil_Diagr3D_Init(void);
int32_t KDS_IntUtil_Diagr3D_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSDIAGR3D_H */
