/* Environment display: the records of displayed geometry.  So far the
 * module keeps its layer table: one global visibility flag per display
 * layer, 512 at start, that only grows; the workstations size their layer
 * switches by its length. */
#ifndef KORVEL_GRAPHIC_KDSUMGEB_H
#define KORVEL_GRAPHIC_KDSUMGEB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 8 before the module is started; 1 for a null count; else the length of
 * the layer table. */
int32_t KDS_Environ_GetNumOfLayers(int32_t* count);
/* Makes the table long enough for `layer` (in steps of at least 128, the new
 * entries visible).  7 when memory is short. */
int32_t KDS_IntUtil_Environ_GrowLayers(int32_t layer);
int32_t KDS_IntUtil_Environ_Init(void);
int32_t KDS_IntUtil_Environ_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSUMGEB_H */
