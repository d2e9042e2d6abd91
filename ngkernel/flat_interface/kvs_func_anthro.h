/* Body measures and anthropometry of a manikin. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANTHRO_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANTHRO_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The measures of the group (BMD_ALL_MEASURES, BMD_TYPOLOGY, BMD_SYSTEM,
 * BMD_USERDEF) with their identifiers and current values (millimetres).
 * The list is emptied first; any other group gives an empty list and 0.
 * The caller frees the list with DestroyListObjectCont(LT_BODYMEAS_W_IDS).
 * KVSERR_UNSPECIFIED_ERROR for a manikin without body-measure
 * administration. */
long KVS_CalcBodyMeasures(long id, long group, tAnthroIDList* measures);
/* Three identifiers: of body height "KPH", waist "TU" and sitting height
 * "STL", in this order; -1 where the manikin lacks the measure.  The list is
 * emptied first; freed with DestroyListObjectCont(LT_IDS). */
long KVS_GetLeadMeasIds(long id, tIDList* ids);
/* Adjusts the manikin to the given measure values, its current body height,
 * waist and sitting height leading.  An identifier that names no measure
 * passes its value under the empty name; of two entries of one measure the
 * later one holds. */
long KVS_SetMeasures(long id, const tAnthroIDList* measures);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANTHRO_H */
