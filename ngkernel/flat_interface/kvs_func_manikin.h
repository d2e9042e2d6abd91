/* Opening and closing the kernel, and the life of manikins.  Manikins are
 * numbered 1, 2, 3 ... in order of creation; a number is never given twice
 * in one process, not even after KVS_End.  A new manikin is the active one. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MANIKIN_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MANIKIN_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the interface (no init check).  KMSLANG, when set, chooses the
 * language of the texts ("englisch" means "english"); each of
 * KORVEL_PERFORM_MEASURE_DLC, _COLLDETECT and _AUTOGRASP that is set
 * switches on its timing output.  Calling it again reopens. */
long KVS_Init(void);
/* Deletes every manikin and the target objects, then closes (no init
 * check).  0, except from inside a posture computation (an abort function),
 * where it is refused with KVSERR_UNSPECIFIED_ERROR and changes nothing. */
long KVS_End(void);
/* Creates a manikin named `name` and writes its identifier to *id (preset
 * -1).  KVSERR_NOT_YET_IMPLEMENTED for a model other than MODEL_M0597 or a
 * gender other than man, woman and child; KVSERR_INVALID_AGEGROUP when an
 * adult is asked with AGE_CHILD or a child without it;
 * KVSERR_INVALID_ACCELERATION_YEAR for a year outside the nation's range;
 * KVSERR_INVALID_PARAMETER for an unknown mode.  MDT_FILE loads the body
 * measures of params->height.bodyMeasFile; when that fails its code is
 * returned.  A failed creation leaves no manikin (*id stays -1), but the
 * identifier it took is not given again. */
long KVS_CreateManikin(const char* name, const tManDefinition* definition,
                       const tManCreationParams* params, long* id);
/* Deletes the manikin; KVSERR_NO_ACTIVE_MANIKIN for an unknown one,
 * KVSERR_UNSPECIFIED_ERROR while its posture is being computed.  When
 * it was active and exactly one manikin remains, that one becomes active,
 * otherwise none. */
long KVS_DeleteManikin(long id);
/* The active manikin; KVSERR_NO_ACTIVE_MANIKIN when none is. */
long KVS_GetActiveManikin(long* id);
/* KVSERR_INVALID_MANIKIN_ID for an unknown identifier. */
long KVS_SetActiveManikin(long id);
/* Identifiers and names of all manikins in ascending identifier order
 * (LT_MANIKINS); preset empty. */
long KVS_GetAllManikins(tManikinList* list);
/* Maps an object identifier between MPM_SKINPOINT and MPM_BODYPOINT (a
 * skin point and its body point share one identifier; *out preset to
 * objectId).  KVSERR_INVALID_SKINPOINT when a skin point is asked for and
 * the identifier names none, KVSERR_INVALID_BODYPOINT for a body point
 * that is no skin point, KVSERR_INVALID_MAP_MODE for any other pair. */
long KVS_MapManId(long id, long fromMode, long objectId, long toMode, long* out);
/* KVSERR_NULL_POINTER for a null name. */
long KVS_SetManikinName(long id, const char* name);
/* The manikin's attribute `name` as a new text (freed with kvsFreeString);
 * preset null. */
long KVS_GetStringAttribute(long id, const char* name, char** value);
long KVS_SetStringAttribute(long id, const char* name, const char* value);
/* Redirects the kernel's log to the file (no init check). */
long KVS_SetLogTarget(const char* fileName);
/* Switches a named log level on (nonzero) or off (no init check);
 * KVSERR_UNSPECIFIED_ERROR for an unknown level. */
long KVS_EnableLogLevel(const char* level, long enable);
/* Stores the function that long computations ask whether to stop (nonzero:
 * stop); null removes it.  It stays stored across KVS_End and KVS_Init. */
long KVS_SetAnimateCheckAbortFunc(int (*abortFunction)(void));
/* Evaluates a manikin filter condition for the manikin (no init check) and
 * writes 0 or 1 to *result when result is not null.
 * KVSERR_INVALID_PARAMETER when the text does not parse (*result
 * unchanged) or cannot be evaluated. */
long KVS_EvalConditionString(long id, const char* condition, long* result);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MANIKIN_H */
