/* Whether a manikin's posture model supports comfort values. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COMFORT_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COMFORT_H

#ifdef __cplusplus
extern "C" {
#endif

/* *valid := 1 for the models PM_CAR, PM_VAN, PM_FORCE, PM_PASSENGER,
 * PM_H30 and PM_CC0, and for the user-defined model when it is based on
 * one of them; for any other probability-based model (the standing model,
 * the seat-height variants of H30) when the installation has discomfort
 * definitions for it with at least one value; 0 for every other model and
 * for a manikin without one. */
long KVS_IsComfortValid(long manikinId, long* valid);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COMFORT_H */
