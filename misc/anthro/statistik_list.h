/* Statistical completion of a body-measure list: the known measures of a
 * person are kept, every other base measure of the nation and sex is
 * predicted by the conditional statistics, and the result is a list with
 * the kernel's identifiers.  A plausibility test of the ratio of trunk
 * length (measure 2) to body height (measure 0) guards the input.  One
 * thread. */
#ifndef KORVEL_MISC_ANTHRO_STATISTIK_LIST_H
#define KORVEL_MISC_ANTHRO_STATISTIK_LIST_H

#include "base/baseutils.h"
#include "misc/anthro/nation_info.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Most base measures of one nation and sex. */
enum { KAE_MAX_BASE_MEASURES = 40 };

/* The base measures of the nation's men's file (GENDER_MAN) or women's
 * file (any other gender), mapped on the active manikin.  0; the code of
 * KAE_NationInfo_Read; 1 when the file cannot be read or holds more than
 * 40 measures.  *records (MemAlloc0F2) belongs to the caller (MemFreeF2). */
int GetBaseMeasuresForNationAndSex(int nation, int gender, int* total, tBaseMeasure** records);

/* Predicts the unknown measures from the given ones for the sex (0 men, 1
 * women), age key and year from the loaded tables and fills the result
 * list (emptied first): the given identifiers and values, then the unknown
 * identifiers with the predicted values.  0; 1 no measures; 3 an array
 * missing; 10 no active manikin; 5018 no correlation table of the age key;
 * 5000 ratio implausible (*ratio handed out); 5036 percentile range of the
 * model defaults unusable; 5115 the known measures' correlation matrix
 * singular; 5009 another failure of the prediction; 8 no memory.  The list
 * is the caller's (DestroyListObjectCont, LT_BODYMEAS_W_IDS). */
int Get_Statistik_MeasureList(int nation, int sex, int ageKey, int year, int nGiven,
                              const int* givenNumbers, const long* givenIds,
                              const double* givenValues, int nUnknown, const int* unknownNumbers,
                              const long* unknownIds, double* unknownValues, double* ratio,
                              tAnthroIDList* list);

/* The input list completed to every base measure of the nation and gender:
 * the result holds the given base measures, the predicted ones and the
 * input measures that are no base measures, with the input's values.  0 or
 * a code of the two functions above. */
int BuildStatistikMeasureListFromData(int nation, int ageKey, int year, int gender,
                                      const tAnthroIDList* input, double* ratio,
                                      tAnthroIDList* result);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_STATISTIK_LIST_H */
