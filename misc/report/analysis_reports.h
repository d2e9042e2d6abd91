/* Analysis reports in memory: the title of each report kind, the column
 * headings, and the tables of point coordinates, joint angles, distances,
 * geometry coordinates and angle-analysis results of the active manikin or
 * of the lists the caller hands in.  The finished report goes to
 * KV_ExportReport or KV_AppendReport.
 *
 * Every text shown comes from the dialog through KV_GetString.  Texts the
 * report holds are its own (freed by FreeReport).  One thread. */
#ifndef KORVEL_MISC_REPORT_ANALYSIS_REPORTS_H
#define KORVEL_MISC_REPORT_ANALYSIS_REPORTS_H

#include <stdint.h>

#include "base/baseutils.h"
#include "misc/anthro/adf_file.h"
#include "misc/report/report_text.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Report kinds. */
enum {
  RK_HEADER = 0,
  RK_WORKSPACE = 1,
  RK_BODYMEAS = 2,
  RK_BODYMASS = 3,
  RK_RESTRICTIONS = 4,
  RK_COORDS = 5,
  RK_JOINTANGLES = 6,
  RK_COMFORT = 7,
  RK_JOINTCAPACITY = 8,
  RK_DISTANCE = 9,
  RK_COMMENT = 10,
  RK_GEOMCOORDS = 11,
  RK_ANGLES = 12,
  RK_MERGED = 13
};

typedef struct tDistanceEntry {
  char* name;
  char* element1;
  char* element2;
  double distance; /* below 0: no result */
  double distanceX;
  double distanceY;
  double distanceZ;
} tDistanceEntry;

typedef struct tDistanceList {
  int32_t count;
  tDistanceEntry* entries;
} tDistanceList;

/* Angle entries: tAngleEntry / tAngleList (LT_ANGLES) of the base library. */

typedef struct tGeomCoordList {
  int32_t count;
  double (*coords)[3];
  char** names;
} tGeomCoordList;

/* Points for the coordinate report: short names and names (for reference
 * points only the names are read). */
typedef struct tReportPointList {
  int32_t count;
  char** shortNames;
  char** names;
} tReportPointList;

typedef struct tReportJointList {
  int32_t count;
  long* ids; /* kernel identifiers of joints */
} tReportJointList;

/* The title of a report kind ("TX_KV_Blank" for an unknown kind), with four
 * blanks and the number appended when the number is above 0.  A new text
 * (StrNewF2) the caller frees. */
char* KV_GetReportTitle(int kind, int number);

/* Fills the info's language, date (local clock, German or English form),
 * user and posture-model texts (the active manikin's; empty without one);
 * 0, or 3 for a null info. */
int KV_ReportHeaderInit(tReportInfo* info);
/* For the header (kind 0): appends the label column to *labels, each label
 * the dialog text followed by the suffix (the two separators are 56 minus
 * signs), and grows *length; 0, or 8 when memory runs out.  Other kinds
 * change nothing. */
int GetTextListLabel(int kind, tTextList** labels, const char* suffix, int32_t* length);

/* Title and column headings of a report kind; 0, or 8 when memory runs out
 * (the headings built so far are released).  The info is not read. */
int PrepareHeaderReport(const tReportInfo* info, tReport* report, int number);
int PrepareBodymeasReport(const tReportInfo* info, tReport* report, int number);
/* Step 1 before the creating call (title and headings), step 2 after it
 * (the texts of the total-mass and centre-of-gravity rows, field tags). */
int PrepareBodymassReport(int step, const tReportInfo* info, tReport* report, int number);
int PrepareComfortReport(const tReportInfo* info, tReport* report, int number);
int PrepareCoordsReport(const tReportInfo* info, tReport* report, int number);
int PrepareJointAnglesReport(const tReportInfo* info, tReport* report, int number);
int PrepareDistanceReport(const tReportInfo* info, tReport* report, int number);
int PrepareGeomCoordsReport(const tReportInfo* info, tReport* report, int number);
int PrepareAnglesReport(const tReportInfo* info, tReport* report, int number);
/* Joint capacity (kind 8): short name, name and the used share of the
 * joint's range in percent (the LaTeX heading for a report of format 4). */
int PrepareJointCapacityReport(const tReportInfo* info, tReport* report, int number);

/* Result codes of the creating functions: 0 done, 1 a kernel query failed,
 * 3 null report, 8 out of memory, 10 no active manikin. */
int KV_CreateCoordsReport(tReport* report, const tReportPointList* skeleton_points,
                          const tReportPointList* skin_points, const tReportPointList* ref_points);
int KV_CreateJointAnglesReport(tReport* report, const tReportJointList* joints);
/* Total mass and centre of gravity, then every element's mass and centre
 * (cells without value where the element has none). */
int KV_CreateBodymassReport(tReport* report);
int KV_CreateDistanceReport(tReport* report, const tDistanceList* list);
int KV_CreateGeomCoordsReport(tReport* report, const tGeomCoordList* list);
int KV_CreateAnglesReport(tReport* report, const tAngleList* list);
/* One row per joint of the active manikin's whole body: generic name,
 * individual name (both "---" when the joint has no name), the posture
 * value of the NASA assessment times 100 with 0 decimals right-aligned in
 * 14 characters.  A failing assessment gives an empty table and 0. */
int KV_CreateJointCapacityReport(tReport* report);

/* The header of the print run: the info's texts, then the active manikin's
 * data sets (their save states), body dimensions, typology, seat,
 * flexibility and the environment's save state, paired line by line with
 * the labels of GetTextListLabel.  A value that cannot be had is a line
 * without text.  0 (also without an active manikin: its lines have no
 * text), 3 for a null info or report, 8 when memory runs out (no lines are
 * left). */
int KV_CreateHeaderReport(const tReportInfo* info, tReport* report);
/* Two lines: one without text, then the comment (at most 256 characters)
 * of the host's comment provider, else of the body-dimension file of the
 * active manikin's saved body-dimension data set when the file matches it,
 * else empty.  1 when the save state or the file cannot be read, 10
 * without an active manikin (no lines), 3, 8 (no lines). */
int KV_CreateCommentReport(tReport* report);
/* One row per body dimension: name, value and percentile text from the
 * host's body-dimension provider or a matching body-dimension file (file
 * mode), or the kernel's system measures by their individual names without
 * percentiles (kernel mode).  1 when a read or kernel query fails, 10
 * without an active manikin in kernel mode. */
int KV_CreateBodymeasReport(tReport* report);
/* The discomfort of the active manikin: when its posture model has no
 * comfort values (or the kernel cannot say), one text line in the dialog's
 * language naming the model; otherwise one table of label, current and
 * reference value: fatigue, discomfort feeling, spinal column (the
 * record's health value), then one row per body region.  The current
 * values are `current`, else computed for the posture; the reference
 * values are `reference`, else the manikin's stored reference comfort, else
 * 0.  1 when a kernel query fails, 10 without an active manikin (a table
 * without rows), 3, 8. */
int KV_CreateComfortReport(tReport* report, const tComfort* current, const tComfort* reference);

/* Host callbacks; each, when set, replaces a kernel query of the header,
 * comment and body-dimension reports.  Each returns 0 for success.
 * - comment: fills the buffer of `size` characters with the comment;
 * - body dimensions: fills the zeroed record (measures in MemAlloc0F2
 *   arrays the report frees);
 * - anthropometry: completes the record pre-filled with the manikin's
 *   typology classes and creation type -1;
 * - save state: the body-dimension data set's save state (DSS_) and file
 *   name (a StrNewF2 text the report frees, or null). */
typedef int (*KV_PrintCommentProvider)(char* buffer, int size);
typedef int (*KV_PrintBodyDimProvider)(tADFFileData* data);
typedef int (*KV_PrintAnthroProvider)(tADFFileData* data);
typedef int (*KV_PrintSaveStateProvider)(long* state, char** fileName);
/* Stores the four callbacks (null removes one); 0. */
int KV_PrintRegisterCallbacks(KV_PrintCommentProvider comment, KV_PrintBodyDimProvider body_dims,
                              KV_PrintAnthroProvider anthropometry,
                              KV_PrintSaveStateProvider save_state);

/* In a report of tables only: blank, on and off cells become the texts
 * "TX_KV_Blank", "TX_KV_On", "TX_KV_Off".  Returns the report. */
tReport* ReplaceFieldTags(tReport* report);

/* Copies the list as the stored one (a null list releases it); 0 or 8. */
int KV_SetDistanceValues(const tDistanceList* list);
int KV_SetAnglesValues(const tAngleList* list);
/* Releases the stored list, then copies the given one; 3 for a null list. */
int KV_SetGeomCoords(const tGeomCoordList* list);

/* The application variant: 0 and 2 print the full header. */
int KV_PrintSetAppId(int variant);
/* The environment's save state (DSS_SAVED, DSS_UNSAVED, 20463 or -1). */
void KV_PrintSetGeometrySaveState(int state);
/* Data the restriction report reads; not owned. */
void KV_SetTLCData(void* data);
void KV_SetSeatDefinitionData(void* data);

/* Rows of the torso angle and lumbar curvature below the joint angles. */
void KV_SetAdditionalTorsoInfosForReport(int torso_angle, double torso_value, int torso_valid,
                                         int lumbar, double lumbar_value, int lumbar_valid);
void KV_ResetAdditionalTorsoInfosForReport(void);

/* The automatic analysis's decimal comma inside number texts. */
void KV_AutoAnaUseDecimalComma(int on);
/* What the setters above stored: the decimal-comma switch (1 on), the
 * lumbar data and the seat definition data (null when none). */
int KV_AutoAnaDecimalCommaOn(void);
void* KV_GetTLCData(void);
void* KV_GetSeatDefinitionData(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_REPORT_ANALYSIS_REPORTS_H */
