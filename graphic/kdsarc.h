/* Arcs in the scene: animated arcs and joint-angle arcs.
 *
 * An animated arc shows the movement range of a joint: the arc between its
 * limit angles, two legs from the apex (the joint) to the arc's ends and a
 * red leg towards the current angle.  All animated arcs are drawn by one
 * group list (group type 6) shown or hidden per workstation, and they can be
 * picked: only the arc curve carries the record's number as a selection name,
 * so a hit on a leg alone selects nothing.
 *
 * A joint-angle arc shows a measured angle with a numeric label; it belongs
 * to one of five categories (0..4), each with its own group list (group type
 * 10) shown per workstation.  Categories 3 and 4 draw the legs 6.6 % beyond
 * the arc and label "name = 90.0" with the degree sign (byte 0xB0 of the
 * annotation fonts); category 4 also labels the limit angles.  Joint-angle
 * arcs are not pickable.
 *
 * Results are display codes (kdserror.h): 8 before the display runs, 25 for
 * a handle that is no live arc or a workstation that is not open, 29 for a
 * circle whose axes are shorter than 1e-6, 46 for a category outside 0..4,
 * 55 when a colour cannot be copied.  GUI thread only, with a context
 * current. */
#ifndef KORVEL_GRAPHIC_KDSARC_H
#define KORVEL_GRAPHIC_KDSARC_H

#include <stdint.h>

#include "base/cm_interface.h"
#include "graphic/kdsarcinit.h"
#include "graphic/kdsmath.h"
#include "graphic/kdsworkst.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The pick flag that selects animated arcs. */
#define KDS_PICK_ANIMARC 0x2000000

typedef struct KDS_AnimArc* KDS_AnimArcHandle;
typedef struct KDS_Arc3D* KDS_Arc3DHandle;

/* ---- Animated arcs ---- */

/* Creates and builds an arc (apex: three doubles; angle in radians) and
 * recompiles the group list; the handle is set only on success. */
int32_t KDS_AnimArc_Create(const ColorMaterial* colour, const KDS_CircleDef* circle,
                           const double* apex, double current, KDS_AnimArcHandle* arc);
/* Rebuilds the arc from new geometry; the colour stays.  After a refused
 * circle (29) the old drawing stays while the box is empty. */
int32_t KDS_AnimArc_Update(KDS_AnimArcHandle arc, const KDS_CircleDef* circle, const double* apex,
                           double current);
int32_t KDS_AnimArc_Delete(KDS_AnimArcHandle* arc);
/* Shows / hides all animated arcs on the workstation (one entry). */
int32_t KDS_AnimArc_Display(KDS_Workst workst);
int32_t KDS_AnimArc_UnDisplay(KDS_Workst workst);
int32_t KDS_AnimArc_Exist(KDS_AnimArcHandle arc);
int32_t KDS_AnimArc_IsDisplayed(KDS_AnimArcHandle arc, KDS_Workst workst);
/* empty = 1 and an empty box, unless the workstation shows the kind and there
 * is an arc: then the union of the arcs' boxes and empty = 0.  0 (8). */
int32_t KDS_AnimArc_GetMinMaxBox(KDS_Workst workst, int32_t* empty, KDS_MinMaxBox* box);

/* Picking.  DrawInput draws the arc under the kind's selection name when the
 * flags hold KDS_PICK_ANIMARC.  InterpPick looks at the names of one hit for
 * the first candidate (a live animated arc whose flags hold KDS_PICK_ANIMARC)
 * whose curve was hit: 1 with *result = that arc, else 0. */
int32_t KDS_IntUtil_AnimArc_DrawInput(KDS_AnimArcHandle arc, int32_t flags);
int32_t KDS_IntUtil_AnimArc_InterpPick(int32_t count, void* const* candidates, const int32_t* flags,
                                       int32_t nameCount, const uint32_t* names, void** result);
/* The group list, the arc's own list, its box and its number (inspection). */
uint32_t KDS_IntUtil_AnimArc_GroupList(void);
uint32_t KDS_IntUtil_AnimArc_List(KDS_AnimArcHandle arc);
int32_t KDS_IntUtil_AnimArc_InqBox(KDS_AnimArcHandle arc, KDS_MinMaxBox* box);
int32_t KDS_IntUtil_AnimArc_Number(KDS_AnimArcHandle arc);
/* The kind's selection name. */
uint32_t KDS_IntUtil_AnimArc_SelectName(void);

/* ---- Joint-angle arcs ---- */

/* direction 1: the angle shown is start - end, else end - start.  Label
 * position 1 first arc point, 2 last, 3 at the current angle (radians), else
 * the middle point.  The name (null or a text) is copied. */
int32_t KDS_Arc3D_Create(const ColorMaterial* colour, const KDS_CircleDef* circle, int32_t category,
                         int32_t direction, int32_t labelPosition, const char* name, double current,
                         KDS_Arc3DHandle* arc);
/* New circle, everything else kept. */
int32_t KDS_Arc3D_Update(KDS_Arc3DHandle arc, const KDS_CircleDef* circle);
int32_t KDS_Arc3D_Delete(KDS_Arc3DHandle* arc);
/* Shows / hides one category on the workstation. */
int32_t KDS_Arc3D_Display(KDS_Workst workst, int32_t category);
int32_t KDS_Arc3D_UnDisplay(KDS_Workst workst, int32_t category);
int32_t KDS_Arc3D_Exist(KDS_Arc3DHandle arc);
int32_t KDS_Arc3D_IsDisplayed(KDS_Arc3DHandle arc, KDS_Workst workst);
/* As KDS_AnimArc_GetMinMaxBox, over the categories the workstation shows. */
int32_t KDS_Arc3D_GetMinMaxBox(KDS_Workst workst, int32_t* empty, KDS_MinMaxBox* box);

/* What the last build printed: up to three labels (the value, then the
 * minimum and maximum of category 4), each up to 50 bytes with the
 * terminator, and their positions (three floats each).  25 for an unknown
 * arc. */
int32_t KDS_IntUtil_Arc3D_InqLabels(KDS_Arc3DHandle arc, int32_t* count, char texts[3][50],
                                    float positions[3][3]);
int32_t KDS_IntUtil_Arc3D_InqBox(KDS_Arc3DHandle arc, KDS_MinMaxBox* box);
/* The group list of a category (0 for others). */
uint32_t KDS_IntUtil_Arc3D_GroupList(int32_t category);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSARC_H */
