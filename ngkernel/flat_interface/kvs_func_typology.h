/* Typology, nations and anthropometric degrees of freedom. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TYPOLOGY_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TYPOLOGY_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets nation, age group and acceleration year of the manikin's typology
 * information; the body measures are not recomputed.
 * KVSERR_INVALID_ACCELERATION_YEAR for a year that is neither the nation's
 * reference year nor within its acceleration range; KVSERR_NO_TYPOLOGY_INFO
 * for a manikin without typology information. */
long KVS_SetTypologyInfo(long id, long nation, long ageGroup, long accelerationYear);
/* Gives a child manikin a new age in months, keeping its nation, age group
 * and acceleration year (the stored body-dimension data set of that age).
 * KVSERR_INVALID_GENDER for a manikin that is not a child. */
long KVS_SetChildAge(long id, long ageInMonths);
/* The years of the nation's secular acceleration data (the male data).
 * KVSERR_INVALID_NATION for an unknown nation. */
long KVS_GetAccelerationRangeForNation(long nation, long* startYear, long* endYear,
                                       long* referenceYear);
/* The limits of the ratio sitting height / body height of the nation. */
long KVS_GetSTL2KPHProportionForNation(long nation, double* lower, double* upper);
/* The nation constant of an internal nation identifier; KVSERR_INVALID_NATION
 * (output unchanged) for an identifier the table does not use.  Works
 * without KVS_Init. */
long KVS_GetNationById(long nationId, long* nation);
/* The internal identifier of a nation; KVSERR_INVALID_NATION for a value
 * the table does not hold.  Works without KVS_Init. */
long KVS_GetIdForNation(long nation, long* nationId);
/* The nation's AGE_ values for the sex, in the nation table's order.  The
 * array belongs to the library: the caller must neither free it nor use it
 * after the next successful call of this function, which replaces it.  A
 * failing call (KVSERR_INVALID_NATION, a null pointer) leaves the previous
 * array valid.  Works without KVS_Init. */
long KVS_GetNationAgeGroups(long nation, long sex, long* count, long** ageGroups);
/* Every nation of the table with its typology name, in the table's order.
 * The arrays and texts belong to the library and stay unchanged for the
 * life of the process: every call returns the same three values.  Works
 * without KVS_Init. */
long KVS_GetAllNationTypologyStrings(long* count, long** nations, char*** names);
/* Sets the current value of an anthropometric degree of freedom.
 * KVSERR_NULL_POINTER for a null name; an unknown degree of freedom gives
 * KVSERR_UNSPECIFIED_ERROR. */
long KVS_AdjustAnthroDOF(long id, const char* dofName, double value);
/* Current value and limits of an anthropometric degree of freedom; each
 * output may be null and is then not written. */
long KVS_GetAnthroDOFData(long id, const char* dofName, double* current, double* lower,
                          double* upper);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TYPOLOGY_H */
