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
/* Which values of a comfort record the discomfort model computed: bit k
 * (k = 0 ... 7) for regions[k], then the three summary values.  A value
 * without its bit keeps the 8.0 it was given: the installation's
 * discomfort model has no function for it, so nothing is known of it. */
#define KVS_COMFORT_KNOWN_REGION(k) (1L << (k))
#define KVS_COMFORT_KNOWN_HEALTH (1L << 8)
#define KVS_COMFORT_KNOWN_COMFORT (1L << 9)
#define KVS_COMFORT_KNOWN_FATIGUE (1L << 10)
#define KVS_COMFORT_KNOWN_ALL 0x7FFL
/* KVS_CalcComfort, with *known := the bits of the values computed (0 on
 * every failure).  KVSERR_NULL_POINTER for a null known. */
long KVS_CalcComfortKnown(long manikinId, tComfort* comfort, long* known);
/* Computes the comfort values as KVS_CalcComfort does and stores them as
 * the manikin's reference comfort, replacing an earlier one. */
long KVS_SetReferenceComfort(long manikinId);
/* *available := 1 and the stored reference comfort into the record (a new
 * regions array) when the manikin has one; otherwise *available 0 and the
 * record's summary values 0.0 with count 0 and no array. */
long KVS_GetReferenceComfort(long manikinId, long* available, tComfort* comfort);
/* KVS_GetReferenceComfort, with *known := the bits of the reference values
 * that were computed when it was stored (0 without reference). */
long KVS_GetReferenceComfortKnown(long manikinId, long* available, tComfort* comfort, long* known);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DISCOMFORT_H */
