/* Skin points: the named points on a manikin's sliced skin (and shoes),
 * grouped by the skin's cross sections.  A skin point's name is its cross
 * section's name, "_" and a suffix.  Lists are freed with
 * DestroyListObjectCont, texts with StrFreeF2 (kvsFreeString). */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINPOINTS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINPOINTS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Identifiers and world coordinates of every skin point (LT_POINTS_AND_IDS),
 * element by element; the list is emptied after the initialisation check. */
long KVS_GetSkinPoints(long manikinId, tIDPointList* points);
/* The numbers of active and of named skin points; both 0 from the start. */
long KVS_GetNumSkinPoints(long manikinId, long* numActive, long* numNamed);
/* SPS_ACTIVE or SPS_INACTIVE, and SP_IND_NAME_EXISTS with the first
 * individual name or SP_NO_IND_NAME with an empty text (never null).
 * KVSERR_NO_SUCH_SKINPOINT for a name of no body point. */
long KVS_GetSkinPointState(long manikinId, const char* name, long* state, long* nameState,
                           char** individualName);
/* SPAM_SPECIFIED: the named point (name required) becomes SPS_ACTIVE or
 * SPS_INACTIVE.  SPAM_ALL with SPS_INACTIVE: every active point of the skin
 * elements, reference points included; SPAM_ALL with SPS_ACTIVE:
 * KVSERR_NOT_YET_IMPLEMENTED.  KVSERR_INVALID_PARAMETER for another mode or
 * state.  A failing call changes nothing. */
long KVS_SetSkinPointState(long manikinId, long mode, const char* name, long state);
/* SPAM_SPECIFIED with SPO_SET: the point (by generic or individual name)
 * gets newName as its only individual name (an empty newName removes its
 * names); KVSERR_UNSPECIFIED_ERROR when newName already names a body point.
 * SPO_DELETE removes its individual names.  SPAM_ALL with SPO_DELETE: of
 * every skin point; SPAM_ALL with SPO_SET: KVSERR_NOT_YET_IMPLEMENTED.
 * KVSERR_UNKNOWN_NAME for an unqualified name the manikin does not know. */
long KVS_ChgSkinPointNames(long manikinId, long mode, long operation, char* name, char* newName);
/* Identifiers of the skin points of a cross section (LT_IDS), in its order.
 * The list is emptied first (also before KVSERR_NOT_INITIALIZED).
 * KVSERR_INVALID_PARAMETER for an empty name, KVSERR_INVALID_SKIN_SLICE for
 * an unknown one. */
long KVS_GetSkinPointsOnCrossSection(long manikinId, const char* crossSection, tIDList* points);
/* As KVS_GetSkinPointsOnCrossSection with world coordinates
 * (LT_POINTS_AND_IDS); the list is emptied after the initialisation check. */
long KVS_MapCrossSection2SkinPoints(long manikinId, const char* crossSection, tIDPointList* points);
/* The cross section of a skin point: its name up to the last "_".
 * KVSERR_INVALID_SKINPOINT for an identifier of no skin point,
 * KVSERR_NOT_THAT_MANIKIN for another manikin's point,
 * KVSERR_NAME_NOT_INTERPRETED when the name has no "_" or names no cross
 * section. */
long KVS_MapSkinPoint2CrossSection(long manikinId, long skinPointId, char** crossSection);
/* The name of the skin point nearest to position (the first of equally near
 * ones), among those of the element when element names one (null or an
 * unknown name: all); an empty text when the skin has no points.
 * KVSERR_UNSPECIFIED_ERROR for a manikin without sliced skin. */
long KVS_FindBestMatchingSkinPoint(long manikinId, t3DPoint* position, const char* element,
                                   char** name);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINPOINTS_H */
