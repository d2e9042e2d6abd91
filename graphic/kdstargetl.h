/* Target lines: a line from a point of the manikin to the target it is to
 * reach, dash-dot in magenta with a yellow marker at its start and a white
 * one at its end.  All target lines are drawn by the workstations as one
 * group list (group type 3).  Not pickable.  GUI thread only, with a context
 * current.
 *
 * Kinds from (category, subtype): (0, 0) 1, (0, 1) 2, (0, 2) 3, (1, 0) 1,
 * (1, 3) 5, (2, 3) 5. */
#ifndef KORVEL_GRAPHIC_KDSTARGETL_H
#define KORVEL_GRAPHIC_KDSTARGETL_H

#include <stdint.h>

#include "graphic/kdsworkst.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KDS_TargetLine* KDS_TargetLineHandle;

/* 8, 7; 46 for a pair outside the table (nothing is created, the handle
 * stays null). */
int32_t KDS_TargetLine_Create(int32_t category, int32_t subtype, const float* start,
                              const float* end, KDS_TargetLineHandle* line);
/* Nothing is rebuilt when all six coordinates are unchanged.  8, 25. */
int32_t KDS_TargetLine_Update(KDS_TargetLineHandle line, const float* start, const float* end);
int32_t KDS_TargetLine_Delete(KDS_TargetLineHandle* line);
/* Adds the group entry once the group list exists.  8, 25. */
int32_t KDS_TargetLine_Display(KDS_Workst workst);
int32_t KDS_TargetLine_UnDisplay(KDS_Workst workst);
int32_t KDS_TargetLine_Exist(KDS_TargetLineHandle line);

/* The line's kind; 0 for an unknown line. */
int32_t KDS_IntUtil_TargetLine_Kind(KDS_TargetLineHandle line);
/* How many times the line's list was compiled. */
int32_t KDS_IntUtil_TargetLine_BuildCount(KDS_TargetLineHandle line);
uint32_t KDS_IntUtil_TargetLine_GroupList(void);

int32_t KDS_IntUtil_TargetLine_Init(void);
int32_t KDS_IntUtil_TargetLine_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSTARGETL_H */
