/* A nation's anthropometry files (the nation index "NATIONSCOD" in
 * %ANTHROKFG%), the base-measure files per nation and sex, and the one
 * process-wide record of the model defaults.  Results: 0 for success.  One
 * thread. */
#ifndef KORVEL_MISC_ANTHRO_NATION_INFO_H
#define KORVEL_MISC_ANTHRO_NATION_INFO_H

#include "misc/anthro/mass_info.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The files and growth data of one nation.  The caller provides it
 * zero-filled and frees it with KAE_NationInfo_Free (the reader allocates
 * only correlationIndices).  Paths are expanded, at most 255 characters. */
typedef struct tNationInfo {
  int nationId;
  int accelerationType; /* 1 growth rates, 2 two surveys */
  int baseYear;
  char menBaseMeasureFile[256];
  char womenBaseMeasureFile[256];
  int hasCorrelationFiles;
  int correlationCount;
  int* correlationIndices;     /* one age index 0..3 per table (MemAlloc0F2) */
  char correlationPrefix[256]; /* the file of index i: prefix + decimal i */
  char menDistributionFile[256];
  char womenDistributionFile[256];
  double ratioLow; /* bounds of measure 2 / measure 0 */
  double ratioHigh;
  double rateMen; /* type 1: mm per year of measure 0 */
  double rateWomen;
  int secondYear; /* type 2 */
  char menSecondDistributionFile[256];
  char womenSecondDistributionFile[256];
  char menClassFile[256];
  char womenClassFile[256];
} tNationInfo;

/* One measure of a base-measure file. */
typedef struct tBaseMeasure {
  char name[81];
  int number; /* from the measure list, -1 unknown */
  int id;     /* the kernel's identifier on the active manikin, -1 unknown */
  char postureName[81];
  int postureNumber;
  int kind;  /* first group 1 "B", 0 "L"; second group 2 "U"; -1 otherwise */
  int extra; /* the third value of the second line for kind 0 */
  double value;
  char references[4][81];
  int further[3]; /* preset 0, 1, 1; kept for the record's users */
} tBaseMeasure;

/* The process-wide model defaults. */
typedef struct tModelDefaults {
  int firstValue;
  int surveyYear;
  int thirdValue;
  double d0;
  double lowPercentile;
  double highPercentile;
  int ageGroup;
  int lastValue;
  int modelBase;
  double ratioLow; /* copied from the nation record by its users */
  double ratioHigh;
  int accelerationType;
  int baseYear;
  double rateMen;
  double rateWomen;
  int secondYear;
} tModelDefaults;

/* 0 with the nation's record; 1 when the index cannot be opened, the
 * nation is not in it or a record is malformed (a name or path too long
 * included); 8 when memory runs out. */
int KAE_NationInfo_Read(int nation, tNationInfo* info);
/* Frees the correlation indices. */
void KAE_NationInfo_Free(tNationInfo* info);

/* Reads a base-measure file and maps its names on the active manikin.  0;
 * 3 the file cannot be opened, its first line, a first line of a measure or
 * a second-group measure is missing or malformed; 8 a second line of a
 * first-group measure is malformed, no active manikin, a mapping call fails
 * or every identifier is -1; 5 memory.  *records (MemAlloc0F2) belongs to
 * the caller (MemFreeF2), also after a failure. */
int read_measure_data(const char* path, int* firstCount, int* secondCount, int* total,
                      tBaseMeasure** records);
/* 0 "SeSt" ... 8 "E"; -1 otherwise. */
int Posture_Name_to_Nr(const char* name);

int KAE_GetModellDataAdress(tModelDefaults** out);
int KAE_ModellDataInit(tModelDefaults** out);
/* 0; 3 cannot open, a malformed line or unknown model base; 8 a missing
 * line.  Logged under "read_defaults". */
int read_defaults(const char* path, tModelDefaults* defaults);
const char* modbase_nummer_to_name(int model);
void GetAccelInfoFromNationInfo(tAccelerationInfo* out, const tNationInfo* info);
void GetAccelInfoFromModelData(tAccelerationInfo* out, const tModelDefaults* defaults);
/* 0 with the percentile range of the defaults; 3 null argument; 5036 when
 * low < 0.1 or high > 99.9 (values handed out as well). */
int KAE_GetAbsoluteVariationRange(double* low, double* high);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_NATION_INFO_H */
