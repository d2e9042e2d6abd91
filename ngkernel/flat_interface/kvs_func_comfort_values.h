/* The values of a manikin's discomfort evaluation that a comfort record
 * (tComfort) has no place for.  A record holds three summary values and
 * eight body regions; an installation's discomfort definitions may rate
 * other things as well: the shipped ones rate single joint motions
 * ("LUBA wrist flexion and extension, right"), none of the regions.  These
 * functions list those further values, in the byte-wise order of their
 * names, so that a window or a report can show them. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COMFORT_VALUES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COMFORT_VALUES_H

#ifdef __cplusplus
extern "C" {
#endif

/* *count := the number of further values of the manikin's posture model
 * (0 for the force-based model: its values are all regions).
 * KVSERR_INVALID_POSTURE_MODEL, as KVS_CalcComfort, for a manikin without
 * posture model or one without discomfort evaluation (*count 0). */
long KVS_GetComfortValueCount(long manikinId, long* count);
/* The further value at `index` (0 ... count - 1) for the current posture:
 * *name := its name, a new text (kvsFreeString), *value := its value.
 * KVSERR_INVALID_PARAMETER for an index outside that range; on every
 * failure *name is null and *value 0. */
long KVS_CalcComfortValue(long manikinId, long index, char** name, double* value);
/* The further value of that name in the manikin's reference comfort
 * (KVS_SetReferenceComfort stores them with the record): *available := 1
 * and *value := the value when the reference holds it, else 0 and 0. */
long KVS_GetReferenceComfortValue(long manikinId, const char* name, long* available, double* value);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COMFORT_VALUES_H */
