/* The body parts (elements) of a manikin, and what a name denotes.  Flags
 * are 0 or 1. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ELEMENTS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ELEMENTS_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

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

/* The identifiers of the joints the element carries (LT_IDS), in the
 * order of the manikin's joint list; empty from the start.
 * KVSERR_UNKNOWN_ELEMENT_NAME for an element the manikin lacks. */
long KVS_GetJointsOfElement(long manikinId, const char* element, tIDList* joints);
/* The name of the element that carries the joint (incoming) or that the
 * joint moves (outgoing), a new text.  KVSERR_INVALID_JOINT_ID for an
 * identifier that names no joint, KVSERR_NOT_THAT_MANIKIN for another
 * manikin's joint. */
long KVS_GetIncomingElement(long manikinId, long jointId, char** element);
long KVS_GetOutgoingElement(long manikinId, long jointId, char** element);
/* Whether moving the joint moves the body point: 1 when the joint lies on
 * the way from the point back to the root, 0 otherwise and for the joint
 * itself.  KVSERR_INVALID_JOINT_ID, KVSERR_INVALID_BODYPOINT,
 * KVSERR_NOT_THAT_MANIKIN as for the other identifier functions. */
long KVS_IsPointPartOfChain(long manikinId, long jointId, long bodyPointId, long* flag);
/* The elements of a chain (LT_NAMES), empty from the start:
 * ECT_LINKCHAIN the first element and all below it (the second is not
 * read and may be null); ECT_2_ELEM_CHAIN the path from the first element
 * to the second.  KVSERR_UNKNOWN_ELEMENT_NAME for an unknown element,
 * KVSERR_INVALID_ELEMENT_CHAIN_TYPE for another chain type. */
long KVS_CalcChainElements(long manikinId, long chainType, const char* firstElement,
                           const char* secondElement, tNameList* names);
/* The box around the points of the manikin's inner model, sliced skin,
 * shoes and further renderables.  Set to the empty box (minima 1e20,
 * maxima -1e20) first, so that it stays empty on failure and for a manikin
 * without points. */
long KVS_GetBoundingBox(long manikinId, tBoundingBox* box);
/* The range of one world coordinate (COORD_X, COORD_Y, COORD_Z) of the
 * body point that holds the share `fraction` (0 < fraction < 1) of the
 * population.  KVSERR_INVALID_PARAMETER for another selector or fraction,
 * KVSERR_UNKNOWN_NAME when the manikin has no range data for the point,
 * KVSERR_UNSPECIFIED_ERROR for an identifier that names no body point. */
long KVS_GetCoordRange(long manikinId, long bodyPointId, long coordinate, double fraction,
                       double* minimum, double* maximum);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ELEMENTS_H */
