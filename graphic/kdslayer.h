/* Layer visibility: one switch per geometry layer and workstation (1
 * visible, 0 hidden), grown with the environment display's layer table; the
 * environment display reads the switches while it draws. */
#ifndef KORVEL_GRAPHIC_KDSLAYER_H
#define KORVEL_GRAPHIC_KDSLAYER_H

#include <stdint.h>

#include "graphic/kdsworkst.h"

#ifdef __cplusplus
extern "C" {
#endif

/* visible = 0 first; 8 before the start; 46 for a layer outside the
 * workstation's switches (brought up to the current layer count first; an
 * unknown workstation has none). */
int32_t KDS_Layer_GetVisibility(KDS_Workst workst, int32_t layer, int32_t* visible);
/* Stores the switch of an open workstation's layer inside its switches;
 * ignores anything else.  0 (8 before the start).  Nothing is redrawn. */
int32_t KDS_Layer_SetVisibility(KDS_Workst workst, int32_t layer, int32_t visible);
int32_t KDS_IntUtil_Layer_Init(void);
int32_t KDS_IntUtil_Layer_End(void);
/* Sets n switches to 1.  0. */
int32_t KDS_IntUtil_Layer_InitVisibility(int32_t n, int32_t* switches);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSLAYER_H */
