/* Presentation skins: the catalogue of ready-made skins per gender, the skin
 * a manikin wears (a catalogue skin or one imported from an OBJ file), and
 * the materials of the objects a user attached.  Texts handed out are freed
 * with StrFreeF2. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINS_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The names of the catalogue skins of a gender (LT_NAMES), in catalogue
 * order; an empty list for a gender without skins.  KVSERR_NULL_POINTER for
 * a null list, KVSERR_UNSPECIFIED_ERROR for a value that is no GENDER_
 * constant. */
long KVS_GetSupportedPresentationSkins(long gender, tNameList* skins);
/* The catalogue entry of a skin.  KVSERR_UNKNOWN_PRESENTATION_SKIN for a
 * name the catalogue lacks. */
long KVS_GetPresentationSkinInfo(const char* skinName, tPresentationSkinInfo* info);
/* Puts a catalogue skin on the manikin in place of the presentation skin it
 * wore, which is removed only once the new one has loaded (a failed load
 * keeps it).  KVSERR_UNKNOWN_PRESENTATION_SKIN for an unknown skin,
 * KVSERR_INVALID_PRESENTATION_SKIN_GENDER for a skin of another gender
 * (nothing changes). */
long KVS_SetPresentationSkin(long manikinId, const char* skinName);
/* The name of the presentation skin the manikin wears: a catalogue name or
 * "[OBJ-IMPORT-SKIN]".  skinName may be null (a pure test).
 * KVSERR_NO_PRESENTATION_SKIN when it wears none. */
long KVS_GetPresentationSkin(long manikinId, char** skinName);
/* *attached = 1 when the manikin wears a presentation skin, else 0 (also
 * before KVS_Init and for an unknown manikin); 0, or KVSERR_NULL_POINTER
 * for a null pointer. */
long KVS_IsObjSkinAttached(long manikinId, long* attached);
/* Takes the presentation skin off.  KVSERR_UNSPECIFIED_ERROR when the
 * manikin has no presentation-skin object (its record is gone all the
 * same). */
long KVS_DeletePresentationSkin(long manikinId);
/* The same as KVS_DeletePresentationSkin. */
long KVS_DeleteObjSkin(long manikinId);
/* The material names of every object the user attached, object by object.
 * *names is an array of *count texts allocated from the C heap (calloc),
 * each text from StrNewF2: free each text with StrFreeF2 and the array with
 * free().  No names: *names = NULL and *count = 0. */
long KVS_GetExtObjectMaterialNames(long manikinId, char*** names, long* count);
/* Sets the material file (null: the empty text) of every object the user
 * attached so far. */
long KVS_SetExtObjectMaterialFilename(long manikinId, const char* fileName);
/* Replaces the manikin's presentation skin "<Gender>NiceSkin" by the skin of
 * an OBJ file (inches).  progress (may be null) is called with each new
 * percentage of the file read.  On success the skin's material file (the
 * OBJ file's directory and its "mtllib" name) is recorded and the manikin
 * wears "[OBJ-IMPORT-SKIN]"; a file that cannot be read keeps the skin it
 * wore. */
long KVS_ImportSkinFromObj(long manikinId, const char* objFile, void (*progress)(int));

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SKINS_H */
