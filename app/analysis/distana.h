// The distance analysis window "W_KV_Distance": pairs of body points, skin
// surfaces and geometry objects with their shortest distance, kept in the
// table's cells, distance lines in the workspaces and the
// "DISTANCEANALYSISDESCRIPTION" file.  GUI thread only.
//
// The distance analysis "W_KV_Distance" (main window: Analysis): pairs of body
// points, skin surfaces and geometry kept in the table's cells, typed, picked
// or added by other modules, shortest distance and components from the
// temporary geometry archive, distance lines, the
// "DISTANCEANALYSISDESCRIPTION" file, the values list of the reports and the
// batch.
#ifndef KORVEL_APP_ANALYSIS_DISTANA_H
#define KORVEL_APP_ANALYSIS_DISTANA_H

#include "misc/report/analysis_reports.h"

extern "C" {

int KV_InitDistAnalysis();
int KV_CollectDistPair();
int KV_CancelCollectDistPair(int clearLines);
int KV_DeleteDistPair();
int KV_DistAnaModifiedEntry(int row, int column);
int KV_DistAnalysisFileSave();
int KV_DistAnalysisFileOpen();
int KV_DistAnaShowDistanceLines(int show);
int KV_DistAnaUpdateDistanceLines();
int KV_DistAnaInsertAnalysis(const char* bodyPoint, const char* geometry);
int KV_DistAnaInsert(const char* name, const char* from, const char* to);
int KV_DistAnaClearTable();
// A new list in *slot (the caller's; KV_ClearDistanceList frees it); 1 when
// the slot holds one already, 3 for a null slot.
int KV_DistanceGetValues(tDistanceList** slot);
void KV_ClearDistanceList(tDistanceList** slot);

// The description file's writer and reader (the file selection's
// callbacks): 0, 13, 23, 24, 38 or 83.
int KV_DistAnaWriteFile(const char* path);
int KV_DistAnaReadFile(const char* path);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_DISTANA_H
