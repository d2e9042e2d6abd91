/* Names and identifiers of a manikin's objects: body parts (elements),
 * skeleton points and joints, body points, skin and reference points, skin
 * surfaces and body measures.  Identifiers stay valid while the object
 * lives; -1 means none.  Texts handed out are freed with kvsFreeString. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MAPPING_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MAPPING_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The identifier of the named object of the kind `mapType` (MPM_SKELETON,
 * MPM_JOINT, MPM_BODYPOINT, MPM_SKINPOINT, MPM_ACTIVE_SKINPOINT,
 * MPM_ELEMENT, MPM_SKIN_SURFACE, MPM_BODYMEAS).  *id is -1 from the start
 * (once both pointers are checked) and stays so on failure.
 * KVSERR_UNKNOWN_OBJECTNAME for an empty or unknown name,
 * KVSERR_INVALID_SKIN_SURF_NAME for an unknown skin surface,
 * KVSERR_UNKNOWN_OBJECT_TYPE for any other kind. */
long KVS_MapName2Id(long manikinId, long mapType, const char* name, long* id);
/* KVS_MapName2Id with MPM_BODYPOINT. */
long KVS_MapPointName2Id(long manikinId, const char* name, long* id);
/* The name of the object of identifier `id` in the form `nameForm`
 * (OF_INDIVIDUAL_PREFERED, OF_GENERIC, OF_INDIVIDUAL).  The kinds are those
 * of KVS_MapName2Id.  KVSERR_INVALID_NAME_TYPE for another form (before the
 * kind is looked at), KVSERR_NOT_THAT_MANIKIN for an object of another
 * manikin, KVSERR_INDIVIDUAL_NAME_NOT_FOUND when OF_INDIVIDUAL finds none
 * (a body measure then gives the empty text). */
long KVS_MapId2Name(long manikinId, long mapType, long id, long nameForm, char** name);
/* For a picked or shown name (a render line, a skeleton point or joint, a
 * skin or reference point, "PHPT"): the body part it belongs to, and its
 * kind (MPM_SKELETON or MPM_SURFACE for render lines of the inner model or
 * of a skin; MPM_JOINT for a joint, with the body part it starts;
 * MPM_BODYPOINT; MPM_SKINPOINT).  KVSERR_NAME_NOT_INTERPRETED otherwise. */
long KVS_MapElement2Type(long manikinId, const char* name, char** element, long* mapType);
/* The names of the element's skin cross sections (element "_" 0, 1, 2 ...,
 * up to the first missing index from 1 on; a missing 0 is passed over), in
 * index order.  The list is empty from the start (after the pointer and
 * initialisation checks).  KVSERR_UNKNOWN_ELEMENT_NAME for an element the
 * manikin lacks. */
long KVS_MapElement2CrossSections(long manikinId, const char* element, tNameList* crossSections);
/* The element a skin cross section belongs to.  *element must be null on
 * entry (KVSERR_INVALID_PARAMETER otherwise, and for an empty name);
 * KVSERR_INVALID_SKIN_SLICE for an unknown cross section. */
long KVS_MapCrossSection2Element(long manikinId, const char* crossSection, char** element);
/* The identifier of the hip-centre skeleton point; -1 on failure. */
long KVS_MapHipCenter2Id(long manikinId, long* id);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MAPPING_H */
