/* Where a manikin's body points are, which ones are active or named, and
 * its reference points: created on an element or on a body point, moved,
 * listed and deleted.  Coordinates are world coordinates, millimetres.
 *
 * The reference-point functions write one of the RPS_ constants to their
 * `state`: RPS_ELEMENT_MISMATCH from the start (it stays when the call
 * fails), RPS_OK on success.  `forceMode` (FM_NO_FORCE, FM_FORCE) is
 * accepted and not used. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_POINTS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_POINTS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The world coordinates of any body point of the manikin (skeleton point,
 * joint, skin or reference point, H-point, point of an attached object).
 * KVSERR_INVALID_BODYPOINT for an identifier that names none,
 * KVSERR_NOT_THAT_MANIKIN for another manikin's point; `coords` is then
 * unchanged. */
long KVS_GetBodyPointCoords(long manikinId, long bodyPointId, t3DPoint* coords);
/* The skeleton points with their generic and first individual names
 * (LT_POINT_NAMES; "" for a point without individual name). */
long KVS_GetBodyPoints(long manikinId, tPointNameList* points);
/* The identifiers of the active body points (LT_IDS), empty from the
 * start. */
long KVS_GetActiveBodyPoints(long manikinId, tIDList* points);
/* The identifiers of the body points that answer to a user-defined name,
 * one per name in name order (LT_IDS), empty from the start. */
long KVS_GetNamedBodyPoints(long manikinId, tIDList* points);
/* How many body points of the skin elements are active, and how many have
 * a further name; both 0 from the start. */
long KVS_GetNumBodyPoints(long manikinId, long* numActive, long* numNamed);

/* A new reference point at `coords` on the element `elementId` (objType
 * MPM_ELEMENT): with `rigid` non-zero fixed on the element, otherwise on
 * the sliced skin near the position.  KVSERR_INVALID_MAN_PART for another
 * object type or an identifier that names no element of the manikin;
 * KVSERR_UNSPECIFIED_ERROR when the name is taken by a body or reference
 * point, or a skin point is asked of a manikin without sliced skin. */
long KVS_CreateRefPoint(long manikinId, long forceMode, long objType, long elementId,
                        t3DPoint* coords, char* name, long rigid, long* refPointId, long* state);
/* A new reference point standing on the body point `bodyPointName`.
 * KVSERR_INVALID_BODYPOINT when the manikin has no such point; names as
 * for KVS_CreateRefPoint. */
long KVS_CreateBPRefPoint(long manikinId, const char* bodyPointName, char* name, long* refPointId,
                          long* state);
/* Moves the reference point to `coords`: a rigid point takes new local
 * coordinates, a skin point is attached anew, a point on a body point
 * stays on it.  KVSERR_INVALID_MAN_PART for an object type other than
 * MPM_ELEMENT, KVSERR_INVALID_SKINPOINT for an identifier that names no
 * reference point, KVSERR_NOT_THAT_MANIKIN for another manikin's. */
long KVS_SetRefPointCoords(long manikinId, long forceMode, long objType, long refPointId,
                           t3DPoint* coords, long* state);
/* Deletes the reference point; its identifier is dead afterwards.  Codes
 * as for KVS_SetRefPointCoords. */
long KVS_DelRefPoint(long manikinId, long refPointId);
/* Deletes every reference point; a failed deletion does not stop the
 * others, and the last failure is returned. */
long KVS_DelAllRefPoints(long manikinId);
/* The identifiers of the reference points in the order they were made
 * (LT_IDS). */
long KVS_GetRefPoints(long manikinId, tIDList* points);
/* Their number; 0 from the start. */
long KVS_GetNumRefPoints(long manikinId, long* count);
/* The points of the Tamber point set with their element, name and world
 * coordinates (LT_TAMBER_REFPOINTS), empty from the start.
 * KVSERR_UNSPECIFIED_ERROR for a manikin without that set. */
long KVS_CalcTamberReferencePoints(long manikinId, tTamberRefPointList* points);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_POINTS_H */
