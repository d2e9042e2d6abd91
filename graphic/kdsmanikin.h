/* The manikin display: one record per kernel manikin shown in the
 * workstations.  The record pulls every line, point, coordinate system and
 * triangle from the kernel when it draws; KDS_Manikin_Update only marks its
 * drawings stale, and the next redraw of a workstation that shows the
 * manikin rebuilds what is needed.
 *
 * Parts (numbers taken by ShowPart, GetShowPart and the other part calls):
 * 0 skeleton lines, 1 element normals, 2 skeleton points, 3 joints, 4 skin
 * points, 5 skin lines, 6 active skin points, 7 reference points, 8 skin,
 * 9 element coordinate systems, 10 contour plot, 11 bones, 12 attached
 * objects, 13 collision objects, 14 belt scales, 15 a whole element.  Parts
 * 0..7, 9, 11, 13 and 14 can be shown and hidden; a new record shows only
 * the skin.  Switches take 0 to show and 1 to hide.
 *
 * Renderable-object flags (what the record asks the kernel to draw): 1 the
 * default renderables, 2 the standard skin, 4 the textured skin (not with 2),
 * 8 the bones, 0x10 the attached objects, 0x20 the second textured-skin
 * variant (kept by the record from the nice-skin index).
 *
 * Every call returns a display result code (kdserror.h) unless said
 * otherwise: 8 before the display is started, 25 for a handle that is no
 * live record.  GUI thread only; the calls that compile or draw need a
 * workstation's context current. */
#ifndef KORVEL_GRAPHIC_KDSMANIKIN_H
#define KORVEL_GRAPHIC_KDSMANIKIN_H

#include <stdint.h>

#include "base/cm_interface.h"
#include "graphic/kdsmath.h"
#include "graphic/kdsworkst.h"

typedef struct KDS_ManikinRec* KDS_Manikin;

/* Part numbers. */
#define KDS_MANIKIN_SKELETON 0
#define KDS_MANIKIN_ELEMENT_NORMALS 1
#define KDS_MANIKIN_SKELETON_POINTS 2
#define KDS_MANIKIN_JOINT_POINTS 3
#define KDS_MANIKIN_SKIN_POINTS 4
#define KDS_MANIKIN_SKIN_LINES 5
#define KDS_MANIKIN_ACTIVE_SKIN_POINTS 6
#define KDS_MANIKIN_REF_POINTS 7
#define KDS_MANIKIN_SKIN 8
#define KDS_MANIKIN_COORDSYS 9
#define KDS_MANIKIN_CONTOUR_PLOT 10
#define KDS_MANIKIN_BONES 11
#define KDS_MANIKIN_ATTACHED_OBJECTS 12
#define KDS_MANIKIN_COLL_OBJECTS 13
#define KDS_MANIKIN_BELT_SCALES 14
#define KDS_MANIKIN_ELEMENT 15

/* Shade modes of a workstation's entry. */
#define KDS_MANIKIN_WIRE 0
#define KDS_MANIKIN_SHADED 1

/* The logo projected onto the upper torso of the skin.  The image is a
 * Magick::Image* (owned by the logo data from SetLogoData until
 * FreeLogoImage). */
typedef struct KDS_LogoData {
  int32_t active;
  int32_t on;
  int32_t reserved;
  double scaleX;
  double scaleY;
  double offsetX;
  double offsetY;
  void* image;
} KDS_LogoData;


/* The material-name index map of a triangle list. */
typedef struct KDS_ManMap_MatIndexMap KDS_ManMap_MatIndexMap;

#ifdef __cplusplus
extern "C" {
#endif

/* Module start and end (called by KDS_Init and KDS_End). */
int32_t KDS_IntUtil_Manikin_Init(void);
int32_t KDS_IntUtil_Manikin_End(void);

/* Creates a record for the kernel's active manikin (23 for any other
 * identifier).  The handle is null unless the result is 0; a failure
 * releases what was built. */
int32_t KDS_Manikin_Create(long manikinId, KDS_Manikin* handle);
/* Deletes the record and everything it owns; nulls the handle. */
int32_t KDS_Manikin_Delete(KDS_Manikin* handle);
/* 1 while the display runs and the handle is a record; else 0. */
int32_t KDS_Manikin_Exist(KDS_Manikin handle);
/* Marks every drawing of the record stale. */
int32_t KDS_Manikin_Update(KDS_Manikin handle);

/* Display in a workstation (shaded at first); a second display keeps the
 * entry as it is.  UnDisplay of a workstation that does not show it: 0. */
int32_t KDS_Manikin_Display(KDS_Manikin handle, KDS_Workst workst);
int32_t KDS_Manikin_UnDisplay(KDS_Manikin handle, KDS_Workst workst);
/* 1 when the record is displayed there, else 0. */
int32_t KDS_Manikin_IsDisplayed(KDS_Manikin handle, KDS_Workst workst);
/* Shade mode of the workstation's entry: 0 lines and points, 1 shaded,
 * anything else draws nothing.  25 when the workstation does not show the
 * record. */
int32_t KDS_Manikin_SetShadeMode(KDS_Manikin handle, KDS_Workst workst, int32_t mode);
int32_t KDS_Manikin_GetShadeMode(KDS_Manikin handle, KDS_Workst workst, int32_t* mode);

/* Show (0) or hide (1) a part; 39 for a part that cannot be switched. */
int32_t KDS_Manikin_ShowPart(KDS_Manikin handle, int32_t part, int32_t hide);
/* *hidden 1 when hidden, 0 when shown; 39 as above. */
int32_t KDS_Manikin_GetShowPart(KDS_Manikin handle, int32_t part, int32_t* hidden);

int32_t KDS_Manikin_GetRenderables(KDS_Manikin handle, int32_t* flags);
/* Requests other renderable objects: 44 for bits 2 and 4 together, 26 when
 * the kernel refuses; a skin, bones or attached set that cannot be filled
 * puts back only the bits that failed (1 for a skin without triangles). */
int32_t KDS_Manikin_UpdateRenderables(KDS_Manikin handle, int32_t flags);
/* The textured-skin variant, used from the next UpdateRenderables on. */
int32_t KDS_Manikin_SetNiceSkin(KDS_Manikin handle, int32_t index);
int32_t KDS_Manikin_GetNiceSkin(KDS_Manikin handle, int32_t* index);

/* Option 1: polygon mode of the surfaces (int: 1 lines, 2 points, else
 * filled); option 3: shininess (float in [0, 128], else 46).  A change marks
 * the surfaces of every record stale.  Other options are ignored. */
int32_t KDS_IntUtil_Manikin_SetAdvancedOption(uint32_t option, const void* value);
/* Option 1: 0 filled, 1 lines, 2 points (int); option 3: the shininess
 * (float); other options write nothing.  Always 0. */
int32_t KDS_IntUtil_Manikin_GetAdvancedOption(uint32_t option, void* value);

/* Drawing.  Pass 0 draws everything, 1 the textured or transparent
 * surfaces, 2 the opaque ones.  25 when the workstation does not show the
 * record; the first rebuild error (nothing drawn then). */
int32_t KDS_IntUtil_Manikin_Draw(KDS_Manikin handle, KDS_Workst workst, int32_t pass);
int32_t KDS_IntUtil_Manikin_DrawInput(KDS_Manikin handle, KDS_Workst workst);
/* Bounding box of what the workstation draws of the record: *empty 1 (and
 * the box at 1e20 / -1e20) when nothing; extents below 2 are widened to 2. */
int32_t KDS_Manikin_GetMinMaxBox(KDS_Manikin handle, KDS_Workst workst, int32_t* empty,
                                 KDS_MinMaxBox* box);

/* Skin materials.  Material indices are global over the current skin, the
 * bones and the attached objects (in this order, each with its triangle
 * list's count).  Set: a copy, or null to remove; an index outside changes
 * nothing (0).  Get: the index's material (*isDefault 0) or the default skin
 * material (*isDefault 1); 46 outside.  SetDefault: 46 for a textured
 * material (checked first). */
int32_t KDS_Manikin_SetIndexColorMaterial(KDS_Manikin handle, int32_t index,
                                          const ColorMaterial* material);
int32_t KDS_Manikin_GetIndexColorMaterial(KDS_Manikin handle, int32_t index,
                                          const ColorMaterial** material, int32_t* isDefault);
int32_t KDS_Manikin_SetDefaultColorMaterial(KDS_Manikin handle, const ColorMaterial* material);
/* The kernel's description of a global material index, or null. */
const char* KDS_Manikin_GetMaterialName(KDS_Manikin handle, int32_t index);

/* Description → lowest material index of a triangle list. */
KDS_ManMap_MatIndexMap* KDS_ManMap_MatIndexMap_Create(long manikinId, const void* triangleList);
int32_t KDS_ManMap_MatIndexMap_Find(const KDS_ManMap_MatIndexMap* map, const char* description);
void KDS_ManMap_MatIndexMap_Delete(KDS_ManMap_MatIndexMap** map);

/* The process-wide logo (no initialisation needed).  Set: a scale of 0
 * becomes 1 (reported with 4 while the logo is on); an image held before is
 * not freed. */
int32_t KDS_Manikin_SetLogoData(const KDS_LogoData* data);
int32_t KDS_Manikin_GetLogoData(KDS_LogoData* data);
int32_t KDS_Manikin_FreeLogoImage(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSMANIKIN_H */
