/* Comfort values of a manikin's posture and its stored reference comfort.
 * The values come from the discomfort model of the manikin's posture
 * model: the force-based one for "kraft", else that model's discomfort
 * evaluation.  Values the model does not compute stay at 8.0. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DISCOMFORT_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DISCOMFORT_H

#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Allocates comfort->regions (8 values; whatever the record held is
 * overwritten, not freed) and sets every value to 8.0, then fills the
 * record for the current posture.  KVSERR_INVALID_POSTURE_MODEL for a
 * manikin without posture model or one without discomfort evaluation; the
 * record then keeps its array of 8.0 values.  The caller frees the array
 * (MemFreeF2) on every result but KVSERR_NULL_POINTER. */
long KVS_CalcComfort(long manikinId, tComfort* comfort);
/* Computes the comfort values as KVS_CalcComfort does and stores them as
 * the manikin's reference comfort, replacing an earlier one. */
long KVS_SetReferenceComfort(long manikinId);
/* *available := 1 and the stored reference comfort into the record (a new
 * regions array) when the manikin has one; otherwise *available 0 and the
 * record's summary values 0.0 with count 0 and no array. */
long KVS_GetReferenceComfort(long manikinId, long* available, tComfort* comfort);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DISCOMFORT_H */
