/* Body-dimension files (extension "ADF"): the body measures of a saved
 * measure data set with their values and percentiles, sex, age group,
 * acceleration year, how the anthropometry was made, typology and comment;
 * and the two process-wide facts of where the current anthropometry came
 * from and which file belongs to it.  Results: 0 for success.  One thread. */
#ifndef KORVEL_MISC_ANTHRO_ADF_FILE_H
#define KORVEL_MISC_ANTHRO_ADF_FILE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tADFMeasure {
  char name[84]; /* at most 80 characters */
  int32_t shown; /* 1: shown in lists and reports */
  int32_t kind;
  double value;      /* mm */
  double percentile; /* 0 ... 100; -1.0: not given */
} tADFMeasure;

typedef struct tADFFileData {
  int32_t version; /* 0: no version line; 1, 2: "MORPHACK_V1.1", "MORPHACK_V1.2" */
  int32_t sex;     /* 0 man, 1 woman, 2 child */
  int32_t ageGroup;
  int32_t accelerationYear;
  int32_t creationType;
  int32_t measureCount;
  tADFMeasure* measures; /* MemAlloc0F2; the caller frees it (MemFreeF2) */
  int32_t listCount;
  int32_t* list; /* MemAlloc0F2; the caller frees it */
  int32_t typologyHeight;
  int32_t typologyCorpulence;
  int32_t typologyProportion;
  char comment[256];
} tADFFileData;

/* The version the writer produces: 2. */
int KV_ADFFileActualVersion(void);
/* The data-set path (at most 255 characters) with the extension "ADF";
 * `output` holds 256 characters. */
int KV_ADFFileBuildName(const char* data_set_path, char* output);
/* Clears the record and reads the file; 1 for a missing or malformed file
 * (the record may then hold measures and a list the caller frees). */
int KV_ADFFileRead(const char* path, tADFFileData* data);
/* Sets data->version to 2 and writes the file beside and renames it into
 * place; 1 when it cannot be written (the previous file stays). */
int KV_ADFFileWrite(const char* path, tADFFileData* data);
/* 0 when the body-dimension file of the data set exists and its
 * modification time is within 5 seconds of the data set's; 3 null path, 221
 * a file is missing, 411 the times differ more. */
int KV_ADFFileCheckTimeStamp(const char* data_set_path);
/* A measure name of file version 0, 1 or 2 in the current naming (`output`
 * of 81 characters, may be `name`); 23 for another version. */
int KV_ADFFileGenMeasNameToCurrentVersion(int version, const char* name, char* output);
/* The name to show for a measure of a file of the version: its current
 * name, replaced by the active manikin's other name of that body measure
 * (at most 80 characters; `output` of 81, may be `name`).  1 when no
 * manikin is active or it does not know the measure (output unchanged). */
int KV_ADFFileMeasNameStr(int version, const char* name, char* output);
/* Writes the body-dimension file of the active manikin (its state and
 * system body measures) beside the data-set path, with the extension
 * "ADF".  0, or 1 when there is no active manikin, its measures or their
 * names cannot be read, its gender has no file value, or the file cannot be
 * written. */
int KV_ADFFileSave(const char* data_set_path);

/* Mode 0 sets the anthropometry context (1 made here, 2 from the body
 * builder) from *context, mode 1 stores it into *context. */
void KV_AnthroFileContext(int mode, int* context);
/* Mode 0 stores *save_state and a copy of *name (at most 255 characters);
 * mode 1 gives them back, the name as a new text (StrNewF2) the caller
 * frees with StrFreeF2. */
void KV_AnthroFileInfo(int mode, int* save_state, char** name);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_ADF_FILE_H */
