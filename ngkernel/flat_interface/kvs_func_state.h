/* A manikin's state in memory records, and the manikin moved or turned as
 * a whole.  A memory record (tDataRecord) holds two integers, the content
 * type (TAC_) and the length of the saved text, and the text in 8-byte
 * words; the caller releases it with DestroyDataRecordCont. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_STATE_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_STATE_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new, active manikin from a record of TAC_ALL; its identifier in *id.
 * Unless mode is TDM_DEFINE_ADDITIONAL the restrictions saved with it are
 * dropped.  KVSERR_INVALID_PARAMETER for a record of another content type
 * or shape, or whose stated length its words do not hold. */
long KVS_CreateManikinFromMemory(long mode, const tDataRecord* record, long* id);
/* Saves one part of the state (TAC_ALL, TAC_POSTURE, TAC_RESTRICTIONS,
 * TAC_SKINPOINTS, TAC_BODYMEASURES, TAC_REFPOINTS;
 * KVSERR_INVALID_TEMPARCHIVE_CONTENT otherwise) into an empty record
 * (KVSERR_INVALID_PARAMETER when it holds arrays).  With withData 0 only
 * the counts and tail bytes are set, so that a caller learns the size. */
long KVS_SaveState2Memory(long manikinId, long withData, long contentType, tDataRecord* record);
/* Restores the part saved in the record; a TAC_ALL record can only become
 * a new manikin (KVSERR_INVALID_TEMPARCHIVE_CONTENT). */
long KVS_LoadStateFromMemory(long manikinId, const tDataRecord* record);
/* Gender, shoes, typology, nation, age and lead measures of the manikin. */
long KVS_GetManState(long manikinId, tManState* state);
/* Turns the manikin by angle degrees about a global axis or one of its own
 * (AOR_). */
long KVS_RotateManikin(long manikinId, double angle, long axis);
/* AM_INCREMENTAL moves the manikin by the vector; AM_ABSOLUTE moves it so
 * that its body point bodyPointId lands on the vector's point
 * (KVSERR_INVALID_BODYPOINT for no body point, KVSERR_NOT_THAT_MANIKIN for
 * another manikin's).  KVSERR_INVALID_APPL_MODE for any other mode. */
long KVS_TranslateManikin(long manikinId, long mode, const t3DPoint* vector, long bodyPointId);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_STATE_H */
