/* The statistical part of a test sample: measured subjects with the values
 * of some body measures, a grid of intervals over those measures and the
 * share of the population in each cell of the grid (a cluster).  Cluster c
 * lies, for measure k, in interval ((c / a_k) mod (boundCount_k - 1)) + 1,
 * a_0 = 1 and a_(k+1) = a_k (boundCount_k - 1): the first measure varies
 * fastest.  Every array the record owns is a tracked allocation
 * (MemAlloc0F2, names StrNewF2). */
#ifndef KORVEL_MISC_ANTHRO_EXT_TEST_SAMPLE_H
#define KORVEL_MISC_ANTHRO_EXT_TEST_SAMPLE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tTestSampleInterval {
  int boundCount;
  double* bounds; /* ascending; boundCount - 1 intervals */
} tTestSampleInterval;

typedef struct tExtendedTestSampleInfo {
  int nation;   /* NATION_UNKNOWN (21400) when not given */
  int ageGroup; /* AGE_UNKNOWN (21045) when not given */
  int year;
  int measureCount;
  char** measureNames;
  int dataSetCount;
  double* dataSetValues; /* one number per subject */
  double** values;       /* per subject measureCount values (mm) */
  double** secondValues; /* per subject measureCount second numbers */
  int intervalCount;     /* measures with an interval list */
  int clusterCount;      /* product of (boundCount - 1) */
  tTestSampleInterval* intervals;
  double* clusterPercentages; /* clusterCount, percent */
} tExtendedTestSampleInfo;

/* A freshly initialised record (nation 21400, age group 21045, the rest 0
 * or null); also returned. */
tExtendedTestSampleInfo* initExtendedTestSampleInfo(tExtendedTestSampleInfo* info);
/* Frees everything the record owns and initialises it again. */
void freeExtendedTestSampleInfo(tExtendedTestSampleInfo* info);
/* The report of the record on the standard output. */
void printExtendedTestSampleInfo(const tExtendedTestSampleInfo* info);
/* The product of (boundCount - 1) over the interval lists (0 without). */
int ExtendedTestSampleClusterCount(const tExtendedTestSampleInfo* info);
/* The interval (from 1) of cluster c (from 0) for measure k; 0 outside. */
int ExtendedTestSampleClusterInterval(const tExtendedTestSampleInfo* info, int cluster,
                                      int measure);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_EXT_TEST_SAMPLE_H */
