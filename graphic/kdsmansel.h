/* Manikin colours, highlighting and the manikin's side of picking.
 *
 * Part colours, the module's highlight colour, the highlight of single
 * elements, whole body elements and the whole manikin (kept by the display
 * manager and the record's element flags; the affected lists are marked
 * stale and rebuilt at the next draw), the body-element names, the
 * conversion between selection types and parts, and the calls with which
 * picking interprets, names, checks and widens a manikin hit.
 *
 * Selection types and parts: 5 skeleton lines (0), 6 element normals (1),
 * 7 skin lines (5), 2 joints (3), 3 skeleton points (2), 4 skin points (4),
 * 1 active skin points (6), 0 reference points (7), 11 skin (8), 10 attached
 * objects (12), 9 bones (11), 8 coordinate systems (9), 14 collision objects
 * (13), 12 a whole element (15); 15 no manikin selection.
 *
 * Pick index: render-object number in bits 24-31, element index in bits
 * 0-23.  Results are display codes (kdserror.h): 8 before the display runs,
 * 25 for a handle that is no record.  GUI thread only. */
#ifndef KORVEL_GRAPHIC_KDSMANSEL_H
#define KORVEL_GRAPHIC_KDSMANSEL_H

#include <stdint.h>

#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Selection types. */
#define KDS_MANSEL_REF_POINT 0
#define KDS_MANSEL_ACTIVE_SKIN_POINT 1
#define KDS_MANSEL_JOINT 2
#define KDS_MANSEL_SKELETON_POINT 3
#define KDS_MANSEL_SKIN_POINT 4
#define KDS_MANSEL_SKELETON_LINE 5
#define KDS_MANSEL_ELEMENT_NORMAL 6
#define KDS_MANSEL_SKIN_LINE 7
#define KDS_MANSEL_COORDSYS 8
#define KDS_MANSEL_BONES 9
#define KDS_MANSEL_ATTACHED 10
#define KDS_MANSEL_SKIN 11
#define KDS_MANSEL_ELEMENT 12
#define KDS_MANSEL_COLL_OBJECTS 14
#define KDS_MANSEL_NONE 15

/* Selection-mask bits (as picking passes them). */
#define KDS_MANSEL_MASK_JOINTS 0x1
#define KDS_MANSEL_MASK_SKELETON_POINTS 0x2
#define KDS_MANSEL_MASK_SKELETON 0x4
#define KDS_MANSEL_MASK_NORMALS 0x8
#define KDS_MANSEL_MASK_SKIN_POINTS 0x10
#define KDS_MANSEL_MASK_SKIN_LINES 0x20
#define KDS_MANSEL_MASK_ACTIVE_POINTS 0x40
#define KDS_MANSEL_MASK_REF_POINTS 0x80
#define KDS_MANSEL_MASK_SKIN 0x100
#define KDS_MANSEL_MASK_COORDSYS 0x200
#define KDS_MANSEL_MASK_BONES 0x400
#define KDS_MANSEL_MASK_ATTACHED 0x800
#define KDS_MANSEL_MASK_COLL_OBJECTS 0x2000

/* The colour of a part: parts 0..7, 10 (contour plot) and 13 (collision
 * objects); 39 for any other.  A null material returns the part to its
 * default colour.  The lists are not marked stale: call KDS_Manikin_Update.
 * 55 when the colour cannot be stored. */
int32_t KDS_Manikin_ColourMaterial(KDS_Manikin handle, int32_t part, const ColorMaterial* material);
/* The part's colour (null while it has its default); 39 as above. */
int32_t KDS_Manikin_GetColourMaterial(KDS_Manikin handle, int32_t part,
                                      const ColorMaterial** material);

/* The highlight colour of every manikin (a copy is kept); 1 for null, 55. */
int32_t KDS_Manikin_HighLightColourMaterial(const ColorMaterial* material);
int32_t KDS_Manikin_GetHighLightColourMaterial(const ColorMaterial** material);

/* Highlights (off 0) or resets one element of a part; 50 for the skin (8);
 * the display manager's code for an index that names no element. */
int32_t KDS_Manikin_HighLight(KDS_Manikin handle, int32_t part, int32_t pickIndex, int32_t off);
/* Highlights (off 0) or resets the whole manikin; single highlights are
 * forgotten. */
int32_t KDS_Manikin_HighLightTotal(KDS_Manikin handle, int32_t off);
/* Highlights (off 0) or resets whole body elements by name (a name matches
 * an element whose name it begins with: "KOPF" is "KO").  44 at the first
 * unknown name, the names before it having taken effect. */
int32_t KDS_Manikin_HighLightElements(KDS_Manikin handle, const tNameList* names, int32_t off);
/* *mode 0 when the element is drawn in the highlight colour, else 1; 50 for
 * the skin. */
int32_t KDS_Manikin_GetHighLightMode(KDS_Manikin handle, int32_t part, int32_t pickIndex,
                                     int32_t* mode);

/* The kernel name-map kind and the part of a selection type (MPM_NO_MAN_PART
 * and 15 for a type without one); the selection type of a part (15 for a
 * part without one). */
int32_t KDS_Manikin_SelectToManPartMode(int32_t selType);
int32_t KDS_Manikin_SelectToAuswType(int32_t selType);
int32_t KDS_IntUtil_Manikin_PartToSelect(int32_t part);
/* The part bits (the record's part-bit values) of a selection mask; 0 for a
 * mask with no bit of 0x2DFF. */
int32_t KDS_IntUtil_Manikin_MaskToPartBits(int32_t mask);
/* The body-element number of a name (-1 when none). */
int32_t KDS_IntUtil_Manikin_ElementNumber(const char* name);

/* The pick index of a named element of a part, -1 when not found (the
 * result is 0 then too). */
int32_t KDS_Manikin_GetDarstId(KDS_Manikin handle, int32_t part, const char* name,
                               int32_t* pickIndex);

/* Picking: 1 with the payload filled when the hit (m names) is a selectable
 * element of one of the n records under its mask, else 0; 25 for a handle
 * that is no record. */
int32_t KDS_IntUtil_Manikin_InterpPick(int32_t n, const KDS_Manikin* handles, const int32_t* masks,
                                       int32_t m, const uint32_t* names,
                                       KDS_ManikinSelection* payload);
/* Gives a payload without a name its element's name (an empty text when the
 * kernel has none). */
int32_t KDS_IntUtil_Manikin_SelectName(KDS_ManikinSelection* payload);
/* 1 when the payload's part is among the mask's parts, else 0. */
int32_t KDS_IntUtil_Manikin_SelectValid(int32_t mask, const KDS_ManikinSelection* payload);
/* Widens the payload to its whole body element (type 12, pick index -1, the
 * element's name); 44 for a selection type that has no element. */
int32_t KDS_IntUtil_Manikin_ElemSelect(KDS_ManikinSelection* payload);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSMANSEL_H */
