/* Seats, shoe sizes and contour of a manikin. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SEATS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SEATS_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The seat type of the manikin's seat (ST_UNKNOWN_SEATTYPE for a name
 * without type); the output is not written when the manikin has no seat. */
long KVS_GetSeat(long id, long* seatType);
/* Gives the manikin the seat of that type.  KVSERR_SEAT_ERROR for
 * ST_USERDEF (before the manikin is looked up: KVS_SetSeatDefinition makes
 * that seat); KVSERR_UNSPECIFIED_ERROR for a type without seat definition. */
long KVS_SetSeat(long id, long seatType);
/* Seat type and the seat point of the manikin's seat for its gender.  The
 * measure is a new text (kvsFreeString), empty when the tangent coordinate
 * is fixed.  KVSERR_SEAT_ERROR when the manikin's seat has no definition. */
long KVS_GetSeatDefinition(long id, long* seatType, tSeatDefinition* definition);
/* Seats the manikin on the user-defined seat with these coordinates for its
 * gender (the third coordinate 0).  The user-defined seat is made from the
 * seat "MITTEL" the first time.  A null measure stands for an empty name
 * unless an axis is RF_LINEAR (KVSERR_NULL_POINTER). */
long KVS_SetSeatDefinition(long id, const tSeatDefinition* definition);
/* Switches the corpulence adjustment of the seat point for every manikin
 * (non-zero: on).  Works without KVS_Init. */
long KVS_DoCorpulenceAdjustmentForHPoint(long on);
/* 1 when the corpulence adjustment is on, else 0.  Works without KVS_Init. */
long KVS_GetCorpulenceAdjustmentForHPoint(long* on);
/* The size in the named shoe-size table of the manikin's foot length plus
 * the addition (mm).  No initialisation check. */
long KVS_GetShoeSize(long id, const char* tableName, double addition, double* size);
/* The names of all shoe-size tables (LT_NAMES).  No initialisation check. */
long KVS_GetShoeSizeTableNames(tNameList* names);
/* Always CONT_STANDING. */
long KVS_GetContour(long id, long* contour);
/* No effect; only checks the initialisation. */
long KVS_SetContour(long id, long contour);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SEATS_H */
