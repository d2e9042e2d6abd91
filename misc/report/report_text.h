/* Reports in memory: text lines with optional labels and a chain of tables of
 * typed cells, their release, merging and file names, and the language test.
 *
 * Every text a report or a report info holds is a tracked allocation
 * (StrNewF2) owned by the record; FreeReport and FreeReportInfo release
 * them.  One thread. */
#ifndef KORVEL_MISC_REPORT_REPORT_TEXT_H
#define KORVEL_MISC_REPORT_REPORT_TEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tTextList {
  char* text; /* null: a line without text */
  struct tTextList* next;
} tTextList;

/* Cell types. */
enum {
  RCT_BLANK = 0,
  RCT_TEXT = 1,
  RCT_NUMBER = 2, /* 2 decimals */
  RCT_NONE = 3,
  RCT_ON = 4,
  RCT_OFF = 5,
  RCT_NUMBER_1 = 6,
  RCT_NUMBER_2 = 7,
  RCT_NUMBER_3 = 8,
  RCT_NUMBER_5 = 9,
  RCT_INTEGER = 10
};

typedef struct tReportCell {
  int32_t type;
  char* text;
  double value;
  int32_t integer;
} tReportCell;

typedef struct tReportTable {
  int32_t rows;
  int32_t columns;
  char* title;
  tTextList* rowLabels;
  tTextList* headings; /* with row labels: one more, for the label column */
  tReportCell* cells;  /* rows x columns, row by row (MemAlloc0F2) */
  struct tReportTable* next;
  int32_t noTitle; /* 1: continues the previous table */
} tReportTable;

/* Content flags. */
enum { RCF_TEXT = 1, RCF_TABLES = 2, RCF_MERGED = 15 };
/* Export formats written by KV_ExportReport. */
enum { RF_TEXT = 2, RF_LATEX = 4, RF_HTML = 5, RF_CSV = 6 };

typedef struct tReport {
  int32_t content;
  tTextList* lines;
  tReportTable table; /* first table of the chain */
  char* title;
  int32_t format;
  char* fileName;
  int32_t newFile;      /* 1: create afresh; 0: append */
  int32_t decimalPoint; /* non-zero: "."; 0: "," */
} tReport;

#define KV_REPORT_KINDS 14

typedef struct tReportInfo {
  char* user;
  char* date;
  char* task;
  char* comment;
  char* version;
  char* postureModel;
  char* language;
  char* project;
  char* geometryFile;
  int32_t reportSelections[KV_REPORT_KINDS];
  int32_t merge;
  char* outputFile;
  int32_t newFile;
  int32_t decimalPoint;
} tReportInfo;

/* Zeroes the info; decimal point 1. */
void InitReportInfo(tReportInfo* info);
/* Frees the output file name and the nine header texts. */
void FreeReportInfo(tReportInfo* info);
/* Zeroes the report and copies the info's output file name (when not empty),
 * new-file and decimal-point switches; a null info leaves it zeroed. */
void InitReport(tReport* report, const tReportInfo* info);
/* Releases what the report owns by its content flags; the first table is
 * left zeroed.  The title and file name are always released. */
void FreeReport(tReport* report);
/* Frees every node and its text and sets *list to null. */
void FreeTextList(tTextList** list);
/* Every text to standard output without separator; a node without text
 * writes a line end. */
void PrintTextList(const tTextList* list);
/* Node count, and the sum of text lengths plus 2 per node. */
void GetTextListLength(const tTextList* list, int32_t* count, int32_t* length);
/* Appends to the buffer, for every value node: its label (when both exist),
 * its text and a line end, cut at the buffer size. */
void CopyTextListsToString(const tTextList* labels, const tTextList* values, char* buffer,
                           int32_t size);
/* Moves *labels (length *length) to the end of *merged; 3 for a null merged
 * address, else 0. */
int KV_AppendTextLabels(tTextList** merged, int32_t* merged_length, tTextList** labels,
                        int32_t* length);
/* Moves the report's labels, lines and tables into the merged report; 0, 3
 * (null merged report, report or label address) or 8 (out of memory). */
int KV_AppendReport(tReport* merged, tReport* report, tTextList** merged_labels,
                    int32_t* merged_length, tTextList** labels, int32_t* length, int title_switch);
/* Replaces *name by name_part.suffix for a report kind and returns whether
 * that file exists; 0 and nothing changed for a null or empty name. */
int KV_CreateReportFileName(char** name, int kind, int format);
int KV_CreateFrameFileName(char** name, int frame, int format);
/* Stores a copy of the name at names[kind] and the value at values[kind]. */
void AddMergeFilename(char** names, int32_t* values, const char* name, int kind, int value);
/* The file suffix of an export format 0 ... 31 ("" outside and for 0, 1,
 * 23 and 25). */
const char* getFileSuffixFromExportFormat(int format);

/* The value of KMSLANG (at most 39 characters, in a module buffer), or null
 * when it is unset or empty.  The arguments are not used. */
const char* KV_GetLanguageValue(const char* source_file, int line);
/* 1 when KMSLANG is exactly "deutsch" ("englisch"), else 0. */
int KV_IsLanguageGerman(void);
int KV_IsLanguageEnglish(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_REPORT_REPORT_TEXT_H */
