/* Body measures and anthropometry of a manikin. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANTHRO_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANTHRO_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The measures of the group (BMD_ALL_MEASURES, BMD_TYPOLOGY, BMD_SYSTEM,
 * BMD_USERDEF) with their identifiers and current values (millimetres).
 * The list is emptied first; any other group gives an empty list and 0.
 * The caller frees the list with DestroyListObjectCont(LT_BODYMEAS_W_IDS).
 * KVSERR_UNSPECIFIED_ERROR for a manikin without body-measure
 * administration. */
long KVS_CalcBodyMeasures(long id, long group, tAnthroIDList* measures);
/* Three identifiers: of body height "KPH", waist "TU" and sitting height
 * "STL", in this order; -1 where the manikin lacks the measure.  The list is
 * emptied first; freed with DestroyListObjectCont(LT_IDS). */
long KVS_GetLeadMeasIds(long id, tIDList* ids);
/* Adjusts the manikin to the given measure values, its current body height,
 * waist and sitting height leading.  An identifier that names no measure
 * passes its value under the empty name; of two entries of one measure the
 * later one holds. */
long KVS_SetMeasures(long id, const tAnthroIDList* measures);
/* Sets the typology and body measures of the manikin from the lead
 * measures of the state (nation, age group, acceleration year, and per the
 * choice the classes or the values "KPH", "TU", "STL"); the state's gender,
 * model, shoes and child age are not read.
 * KVSERR_INVALID_ACCELERATION_YEAR for a year not valid for the nation;
 * KVSERR_UNSPECIFIED_ERROR for a class outside its family. */
long KVS_SetLeadMeas(long id, const tManState* state, const tTypologyChoice* choice);
/* 0 when the sitting-height/body-height ratio of those lead measures lies
 * within the nation's limits, 2205 when not; *ratio is written in both
 * cases.  The manikin is not changed. */
long KVS_CheckSTL2KPHProportion(long id, const tManState* state, const tTypologyChoice* choice,
                                double* ratio);
/* The state that a body-dimension data set describes (a file of the current
 * format, or the summary file of an old data set named with one of its
 * extensions): model MODEL_M0597; gender, nation, age group, year and the
 * three lead values; for a man or woman the classes and child age -1, for
 * a child the unknown classes and its age.  shoeModel is a new text
 * (kvsFreeString), "" for a file of the current format; it is set also
 * when the call then fails with KVSERR_UNSPECIFIED_ERROR for a gender
 * that is neither man, woman nor child. */
long KVS_GetManStateFromBodyDimDataSet(const char* path, tManState* state);
/* The record of VORDAX data set `number` in the directory (no
 * initialisation check).  The record is preset (MODEL_UNKNOWN,
 * GENDER_UNKNOWN, AGE_UNKNOWN, no shoe models, zeros); the shoe-model texts
 * it lists are the caller's (kvsFreeString).  KVSERR_UNSPECIFIED_ERROR when
 * the info file does not open, KVSERR_NOT_VORDAX_FORMAT for a wrong key or
 * a missing "END", KVSERR_READ_VORDAX_INFO_FILE_FAILED for a value that
 * cannot be read. */
long KVS_GetManStateFromVordaxAnthroData(long number, const char* directory,
                                         tVordaxAnthroInfo* info);
/* Creates a manikin from an anthropometric reference and makes it the
 * active one: a child of two or six years (selection 5), or the manikin of
 * the reference's body-dimension list file, then with the shoe model (null
 * or empty: none).  A selection the library does not hold gives
 * KVSERR_UNSPECIFIED_ERROR, KVSERR_ENVIRONMENT_NOT_FOUND without KORVEL_RT,
 * KVSERR_OPEN_FILE_FAILED for one whose file the installation lacks;
 * when the file cannot be read, or loading or the shoes fail, no manikin
 * remains and that code is returned.  *id is written when the manikin
 * exists. */
long KVS_CreateManikinFromAnthroReference(const char* name, const tAnthroRefSource* reference,
                                          const tAnthroRefSelection* selection,
                                          const char* shoeModel, long* id);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANTHRO_H */
