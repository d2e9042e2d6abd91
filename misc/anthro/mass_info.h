/* Measure distributions of a nation's statistical anthropometry: the
 * numbered measure list, one process-wide table per sex of normal
 * distributions (mean, standard deviation) per measure and age group, the
 * measure classes of secular growth, percentile <-> value conversion and the
 * growth (acceleration) correction from the survey year to a requested
 * year.  Results: 0 for success.  One thread. */
#ifndef KORVEL_MISC_ANTHRO_MASS_INFO_H
#define KORVEL_MISC_ANTHRO_MASS_INFO_H

#ifdef __cplusplus
extern "C" {
#endif

/* The distribution of one measure for one age group of a survey. */
typedef struct tAgeDistribution {
  int ageKey;           /* AGE_ constant */
  int distributionType; /* 0 = normal */
  int parameterCount;   /* at least 2 */
  double* parameters;   /* mean, standard deviation, ... */
} tAgeDistribution;

/* One measure of a sex's table, in the order of the measure list. */
typedef struct tMeasureDistribution {
  int number;
  int baseYear;
  int secondYear;
  int growthType;   /* 1 scaling by factor, 2 interpolation of two surveys */
  int measureClass; /* 1..3, 0 none */
  double factor;    /* growth type 1 */
  double weight;    /* growth type 2 */
  int ageCount;
  tAgeDistribution* ageEntries;       /* first survey */
  tAgeDistribution* secondAgeEntries; /* second survey, same order */
} tMeasureDistribution;

/* Growth coefficients of one sex: the set per age group (AGE_ALL ...
 * AGE_OLD) and per set and measure class the polynomial a0 + a1 t + a2 t^2
 * + a3 t^3. */
typedef struct tMeasureClassTable {
  int ageGroupSet[4];
  double coefficients[4][3][4];
} tMeasureClassTable;

/* Request and answer: number, sex (0 men, 1 women), ageKey and year in;
 * the rest out.  parameters is owned by the record (Free_Mass_Info). */
typedef struct tMeasureInfo {
  int number;
  int sex;
  int ageKey;
  int year;
  int distributionType;
  int parameterCount;
  double* parameters;
  double valueAtLow;
  double valueAtHigh;
} tMeasureInfo;

/* type -1 none, 1 growth rates (rateMen, rateWomen in mm per year of the
 * reference measure 0), 2 two surveys (secondYear). */
typedef struct tAccelerationInfo {
  int type;
  int baseYear;
  double rateMen;
  double rateWomen;
  int secondYear;
} tAccelerationInfo;

/* Loads "%ANTHROKFG%/MASSNR": the count, then per line number and name (at
 * most 79 characters).  0; 3 when the file cannot be opened; 8 when its name
 * cannot be built, a line is missing or malformed, a name is too long or
 * the count is not positive; 5 when memory runs out. */
int Read_Mass_Nr_Name(void);
/* The number of the first listed measure of that name; -1 for an empty
 * name or no match. */
int Mass_Name_To_Nr(const char* name);
/* Number of listed measures and the name of entry i (null outside). */
int Mass_Count(void);
const char* Mass_Name(int index);
int Mass_Number(int index);

/* Type 1 rebuilds both tables from the measure list (baseYear = year) and
 * reads the files as first survey; type 2 reads them as second survey of
 * the existing tables (secondYear = year).  0 or 1 (logged). */
int Read_Mass_Info(int type, int year, const char* men_file, const char* women_file);
/* Reads a distribution file into the entries of the table with n entries
 * (type 1 first survey, type 2 second).  0; 1 the file cannot be opened; -3
 * format error (also a decoded value that is not finite and a distribution
 * of fewer than two parameters); 5 memory.  Entries read before a format
 * error stay. */
int vffread_full_info(int type, int coded, const char* path, int n, tMeasureDistribution* table);
/* Reads both class files.  0 or 1 (logged). */
int Read_Mass_Class(const char* men_file, const char* women_file);
/* 0; 1 cannot open; -3 class lines or set count; -4 coefficients; -5
 * age-group lines. */
int mklfread_full_info(const char* path, int n, tMeasureDistribution* table,
                       tMeasureClassTable* classes);

/* Fills mean, standard deviation and the values at the two percentiles.
 * 0 or 1. */
int Get_Mass_Info(tMeasureInfo* info, double low_percentile, double high_percentile);
void Free_Mass_Info(tMeasureInfo* info);
/* 0; 8 for a null argument; 5 when memory runs out. */
int Copy_Mass_Info(tMeasureInfo* destination, const tMeasureInfo* source);
/* The value at the percentile (0 ... 100); 0.0 without a record, with fewer
 * than two parameters or for a percentile outside (0, 100). */
double Perzentil_to_Wert(double percentile, const tMeasureInfo* info);
/* The percentile of the value, limited to 0 ... 100; 0.0 without a record
 * or with fewer than two parameters. */
double Wert_to_Perzentil(double value, const tMeasureInfo* info);
/* 0 when the sex's table has the age key for measure number 0; 1 else. */
int Check_Age_Group(int sex, int ageKey);
/* Moves the distributions to the year.  0 or 1 (logged). */
int KAE_CalculateAndSetAcceleration(int year, int ageKey, double low_percentile,
                                    double high_percentile, const tAccelerationInfo* info);
double GetDifferFactor(int measureClass, int ageKey, int years, const tMeasureClassTable* classes);
/* Frees the list and both tables. */
void Free_Full_Mass_Info(void);

/* The table of a sex (0 men, 1 women) with its entry count, or null. */
tMeasureDistribution* Mass_Info_Table(int sex, int* count);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_MASS_INFO_H */
