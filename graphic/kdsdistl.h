/* Distance lines: a measured distance between two points of the scene, as a
 * styled line with a label of its length in millimetres (optionally after a
 * name), end markers, or a dimension line offset from the points with
 * extension lines.  Drawn by the workstations as two group lists (group
 * type 9): group 1 holds the lines whose two end flags are set, group 0 the
 * others.  Not pickable.  GUI thread only, with a context current.
 *
 * Types: 0 measured line (dash-dot, magenta, label "name = 123.4mm", end
 * markers), 1 dimension line (solid, yellow, the same label), 2 label only
 * (solid, yellow, the name alone). */
#ifndef KORVEL_GRAPHIC_KDSDISTL_H
#define KORVEL_GRAPHIC_KDSDISTL_H

#include <stdint.h>

#include "base/cm_interface.h"
#include "graphic/kdsworkst.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KDS_DistanceLine* KDS_DistanceLineHandle;

/* Creates and builds a line; offset may be null; the label (null or a text,
 * copied) is printed with the length or alone.  8, 7, 55; 46 for a type
 * outside 0..2 (nothing is created, the handle stays null). */
int32_t KDS_DistanceLine_Create(int32_t type, int32_t startFlag, const float* a, int32_t endFlag,
                                const float* b, const float* offset, double labelShift,
                                const char* label, KDS_DistanceLineHandle* line);
/* New points and label (an empty text counts as none); nothing is rebuilt
 * when the points are equal and the label is unchanged.  8, 25. */
int32_t KDS_DistanceLine_Update(KDS_DistanceLineHandle line, const float* a, const float* b,
                                const char* label);
int32_t KDS_DistanceLine_Colour(KDS_DistanceLineHandle line, const ColorMaterial* colour);
/* The line's own colour handle (not a copy). */
int32_t KDS_DistanceLine_GetColour(KDS_DistanceLineHandle line, const ColorMaterial** colour);
int32_t KDS_DistanceLine_Delete(KDS_DistanceLineHandle* line);
/* Group 0 or 1 (others: no effect); the entry is added only once the group's
 * list exists.  8, 25 for a workstation that is not open. */
int32_t KDS_DistanceLine_Display(KDS_Workst workst, int32_t group);
int32_t KDS_DistanceLine_UnDisplay(KDS_Workst workst, int32_t group);
int32_t KDS_DistanceLine_Exist(KDS_DistanceLineHandle line);

/* What the last build printed: the label text (up to 50 bytes with the
 * terminator) and its position.  25 for an unknown line. */
int32_t KDS_IntUtil_DistanceLine_InqLabel(KDS_DistanceLineHandle line, char* text, float* position);
/* How many times the line's list was compiled. */
int32_t KDS_IntUtil_DistanceLine_BuildCount(KDS_DistanceLineHandle line);
/* The group list of group 0 or 1 (0 for others). */
uint32_t KDS_IntUtil_DistanceLine_GroupList(int32_t group);

int32_t KDS_IntUtil_DistanceLine_Init(void);
int32_t KDS_IntUtil_DistanceLine_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSDISTL_H */
