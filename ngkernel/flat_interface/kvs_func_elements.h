/* The body parts (elements) of a manikin, and what a name denotes.  Flags
 * are 0 or 1. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ELEMENTS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ELEMENTS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The names of all simple body parts of the manikin (LT_NAMES), empty
 * from the start. */
long KVS_GetElementNames(long manikinId, tNameList* names);
/* The identifier of the element's start joint; -1 from the start.
 * KVSERR_UNKNOWN_ELEMENT_NAME for an element the manikin lacks. */
long KVS_GetStartJoint(long manikinId, const char* element, long* jointId);
/* Whether the manikin has a joint, reference point or skin point of the
 * name; an unknown name gives 0, not a failure. */
long KVS_IsJoint(long manikinId, const char* name, long* flag);
long KVS_IsReferencePoint(long manikinId, const char* name, long* flag);
long KVS_IsSkinPoint(long manikinId, const char* name, long* flag);
/* Whether the inner model's point of the name lies on the start element
 * "STE"; 0 for a name the inner model lacks. */
long KVS_IsModelStart(long manikinId, const char* name, long* flag);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ELEMENTS_H */
