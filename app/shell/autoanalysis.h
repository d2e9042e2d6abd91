// The automatic analysis as the batch macro drives it: thin entries over the
// report-collecting kernel, with the result record of every combination
// (manikin index, task index, error code, the two data-set names, the
// manikin's posture and position after the posture calculation and its
// task state).
// GUI thread only.
//
// The automatic analysis as its batch macro drives it: the `KV_AutoAnalysis…`
// entries over the report-collecting analysis of `misc/report`, with one
// record per combination (the manikin's posture and position after the
// calculation and its task state: not all restrictions fulfilled is reported
// as such).
#ifndef KORVEL_APP_AUTOANALYSIS_H
#define KORVEL_APP_AUTOANALYSIS_H

#include "app/analysis/kvautoresult.h"
#include "app/core/manstate.h"

extern "C" {

int KV_AutoAnalysisClear();
int KV_AutoAnalysisUseDecimalComma();
int KV_AutoAnalysisSetFilename(const char* name, long type);
int KV_AutoAnalysisSetTxtOutputFormat(const char* name);
int KV_AutoAnalysisSetGfxOutputFormat(const char* name);
int KV_AutoAnalysisUseHeader();
int KV_AutoAnalysisDumpWorkspace();
int KV_AutoAnalysisUseBodyDimensions();
int KV_AutoAnalysisUseRestrictions();
int KV_AutoAnalysisUseComfort();
int KV_AutoAnalysisUseJointCapacity();
int KV_AutoAnalysisUseAngles();
int KV_AutoAnalysisAddBP(const char* kind, const char* name);
int KV_AutoAnalysisUseAllBP(const char* kind);
int KV_AutoAnalysisDefineDistance(const char* first, const char* second);
// Evaluates the combination (manikin i, task j), both from 1.
int KV_AutoAnalysisRunAll(int i, int j);
// Appends an error record for the combination; 0.
int KV_AutoAnalysisSetErrorcode(int i, int j, int code);
int KV_AutoAnalysisGenResults();
// Hands the task editor's lumbar-curvature setting to the reports; 0.
int KV_AutoAnalysisSetTLCData();

}  // extern "C"

// One combination's record: AutoAnaResultRecord (app/analysis/kvautoresult.h).
int KV_AutoAnalysisRecordCount();
const AutoAnaResultRecord* KV_AutoAnalysisRecord(int index);

#endif  // KORVEL_APP_AUTOANALYSIS_H
