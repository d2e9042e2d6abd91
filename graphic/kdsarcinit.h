/* Start and end of the two arc kinds (called by the display's start-up).
 * Apart from kdsarc.h so that the start-up, which also sees the manikin
 * display's box type, need not include the display math. */
#ifndef KORVEL_GRAPHIC_KDSARCINIT_H
#define KORVEL_GRAPHIC_KDSARCINIT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t KDS_IntUtil_AnimArc_Init(void);
int32_t KDS_IntUtil_AnimArc_End(void);
int32_t KDS_IntUtil_Arc3D_Init(void);
int32_t KDS_IntUtil_Arc3D_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSARCINIT_H */
