/* Correlation tables between body measures: one square table per age
 * group, men's coefficients below the diagonal and women's above it, kept
 * in a process-wide store addressed by age index (0 AGE_ALL, 1 AGE_YOUNG,
 * 2 AGE_MEDIUM, 3 AGE_OLD); sub-matrices between two measure lists; single
 * tables read and written outside the store.  Files may be coded (every
 * coefficient through codtrans).  Results: 0 for success.  One thread. */
#ifndef KORVEL_MISC_ANTHRO_KORREL_INFO_H
#define KORVEL_MISC_ANTHRO_KORREL_INFO_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tCorrelationTable {
  int ageKey;          /* AGE_ constant */
  int measureCount;    /* n */
  int* measureNumbers; /* n */
  double** rows;       /* n rows of n */
} tCorrelationTable;

/* Frees an existing store and creates count empty tables.  0, 5 memory. */
int Init_Korrel_Info(int count);
/* Reads a file into the store at the age index.  0; 5 no store, an index
 * outside it, or memory; 3 the file cannot be opened; 8 format error (a
 * line over 1022 characters and a value that is not finite after decoding
 * included).  A memory or format failure frees the whole store. */
int Read_Korrel(int coded, const char* path, int ageIndex);
void Free_Korrel_Info(void);
/* 1 when the store holds a table of the age key, else 0. */
int Get_Korrel_Age_Info(int ageKey);
/* The sub-matrix of the type (0 X x X, 1 X x Y, 2 Y x X, 3 Y x Y) for the
 * sex (0 men: the lower triangle, 1 women: the upper, other: as stored);
 * a measure -1 or not in the table gives a row or column of 0.0.  A new
 * matrix (FreeDoubleMatrix with its row count), or null for an age key
 * without table, a type outside 0..3 or no memory. */
double** Get_Korrel_Info(int type, int sex, int ageKey, int nX, const int* X, int nY, const int* Y);
/* A table outside the store.  0; 3 cannot open; 8 format; 5 memory.  The
 * caller frees it with Free_Korrel_Table. */
int Read_Korrel_Info(int coded, const char* path, tCorrelationTable** out);
void Free_Korrel_Table(tCorrelationTable** table);
/* Writes the table beside the path and renames it into place.  0; 5 no
 * table or a missing row; 3 the file cannot be created; 8 writing fails (a
 * row line longer than 1023 characters included). */
int Write_Korrel_Info(int coded, const char* path, const tCorrelationTable* table);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_KORREL_INFO_H */
