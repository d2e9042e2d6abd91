/* Shoes: a manikin wears at most one shoe model. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SHOES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SHOES_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Puts the model's shoes on the manikin, taking the shoes it wears off
 * first (with their joint offsets).  The same model again changes nothing.
 * KVSERR_NULL_POINTER for a null name, KVSERR_INVALID_PARAMETER for an
 * empty one; a model the manikin's gender does not list is refused before
 * anything changes (KVSERR_UNSPECIFIED_ERROR).  When putting the new shoes
 * on fails, the earlier ones are put back. */
long KVS_AttachShoes(long id, const char* shoeModel);
/* Takes the manikin's shoes off; nothing when it wears none. */
long KVS_RemoveShoes(long id);
/* The shoe models of a gender (LT_NAMES), preset empty; 0 and an empty list
 * for a gender without models.  KVSERR_NULL_POINTER for a null list,
 * KVSERR_UNSPECIFIED_ERROR for a value that is no GENDER_ constant. */
long KVS_GetShoeModels(long gender, tNameList* models);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SHOES_H */
