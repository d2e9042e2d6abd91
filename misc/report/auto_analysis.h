/* The automatic analysis: a batch of postures, every manikin (body-dimension
 * data set) with every task, whose analyses are recorded run by run and then
 * merged into one report per analysis kind, one table row per manikin and
 * one group of columns per task, each written to its own file.
 *
 * A batch: KV_AutoAnaClear; the settings; per run the two data-set names
 * (KV_AutoAnaSetFilename), the posture, the distance and angle values
 * (KV_SetDistanceValues, KV_SetAnglesValues) and KV_AutoAnaRunAll; then
 * KV_AutoAnaGenResults once.  The next clear releases everything of the
 * batch.  The decimal comma is switched with KV_AutoAnaUseDecimalComma
 * (analysis_reports.h).
 *
 * Results: 0; 1 general failure; 2 unknown name kind; 3 null argument; 8 out
 * of memory; 10 no active manikin; 14 a required name is missing.  The
 * module state is process-wide: one batch at a time, one thread. */
#ifndef KORVEL_MISC_REPORT_AUTO_ANALYSIS_H
#define KORVEL_MISC_REPORT_AUTO_ANALYSIS_H

#include "misc/report/report_text.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Name kinds of KV_AutoAnaSetFilename besides DST_BODYMEAS (20002) and
 * DST_TASK (20004). */
#define KV_AUTOANA_OUTPUT_FILE (-2)

int KV_AutoAnaClear(void);
int KV_AutoAnaUseHeader(void);
int KV_AutoAnaDumpWorkspace(void);
int KV_AutoAnaUseBodyDimensions(void);
int KV_AutoAnaUseRestrictions(void);
int KV_AutoAnaUseComfort(void);
int KV_AutoAnaUseJointCapacity(void);
int KV_AutoAnaUseAngles(void);
/* Switches the distance report on; the texts are only checked. */
int KV_AutoAnaDefineDistance(const char* first, const char* second);
/* "COORDINATES_SKELETONPOINT", "COORDINATES_SKINPOINT",
 * "COORDINATES_REFERENCEPOINT" or "JOINTANGLES": adds the name to that list
 * and switches its report on.  An empty list reports every point (joint). */
int KV_AutoAnaAddBP(const char* kind, const char* name);
int KV_AutoAnaUseAllBP(const char* kind);
/* "Text" 2, "LaTex" 4, "HTML" 5, "Excel" 6; an unknown name gives 1 and a
 * null one 3, both setting 2. */
int KV_AutoAnaSetTxtOutputFormat(const char* name);
/* The image formats by name; an unknown name gives 1 and a null one 3, both
 * setting 11 (TIFF). */
int KV_AutoAnaSetGfxOutputFormat(const char* name);
int KV_AutoAnaSetFilename(const char* name, int kind);
/* The writer of a run's workspace images: the file <output>_wsp.<ext> (its
 * extension names the image format), which the writer numbers by the
 * workspace, <output>_wsp_1.<ext> for the first; 0 when written.  The program installs its own;
 * without one a run with the workspace image switched on fails (1). */
typedef int (*tAutoAnaImageWriter)(const char* file);
void KV_AutoAnaSetImageWriter(tAutoAnaImageWriter writer);
/* Records the switched-on analyses of the active manikin's posture for run
 * (manikin number, task number), both counted from 1; outcome 0
 * accomplished, 1 not accomplished, 2 pre-positioning failed. */
int KV_AutoAnaRunAll(int manikin, int task, int outcome);
/* As KV_AutoAnaRunAll; a posture not accomplished (outcome 1 or 2) whose
 * task names geometry missing from the environment says so in the header
 * with those names (`missingGeometry`, comma separated; null or empty: no
 * cause), in place of the pre-positioning failure the missing geometry
 * brought about. */
int KV_AutoAnaRunAllWithCause(int manikin, int task, int outcome, const char* missingGeometry);
/* As KV_AutoAnaRunAllWithCause; the environment the posture touches
 * (`contacts`: "part - face" pairs, comma separated; null or empty: none)
 * follows the verdict in the header, whatever the outcome. */
int KV_AutoAnaRunAllWithFindings(int manikin, int task, int outcome, const char* missingGeometry,
                                 const char* contacts);
/* Merges and writes the results. */
int KV_AutoAnaGenResults(void);

/* For tests: the current formats, and the merged result of a report kind
 * (null when there is none, and after the results of a single run were
 * written). */
int KV_AutoAnaGetTxtOutputFormat(void);
int KV_AutoAnaGetGfxOutputFormat(void);
const tReport* KV_AutoAnaGetResult(int kind);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_REPORT_AUTO_ANALYSIS_H */
