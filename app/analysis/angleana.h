// The angle analysis window "W_KV_AngleAna": named data sets of two
// elements (body points, geometry points, lines, segments, planes or typed
// vectors, each with an optional companion), their angle kept current by
// the update registry, arcs in the workspaces and the "AngleAna_V1_0"
// file.  GUI thread only.
//
// The angle analysis "W_KV_AngleAna" (main window: Analysis): data sets of two
// elements (body points, geometry points, lines, segments, planes, typed
// vectors "[x; y; z]", each with an optional companion after ";") typed or
// picked, their status and angle in four display modes, arcs of radius 250 in
// the workspaces (manikin arcs only where the manikin is shown), the
// "AngleAna_V1_0" file, the result list of the reports and the batch.
#ifndef KORVEL_APP_ANALYSIS_ANGLEANA_H
#define KORVEL_APP_ANALYSIS_ANGLEANA_H

#include "base/baseutils.h"
#include "graphic/kdsmath.h"
#include "platform/dialog/dm.h"

extern "C" {

int KV_AngleAnaInit();
// 0 new, 1 stop, 2 select all, 3 deselect all, 4 open, 5 save, 6 close,
// 7 delete selected, 8 stop picking, 9 cycle the display mode; else 1.
int KV_AngleAnaButtonPressed(int button);
int KV_AngleAnaTFChanged(int row, int column);
int KV_AngleAnaShowAngles(int show);
int KV_AngleAnaUpdate();
int KV_AngleAnaSilentUpdate();
// One entry per data set (LT_ANGLES); 3 for a null list, 8 memory.
int KV_GetAngleAnaResultList(tAngleList* list);

// The file's writer and reader (the file selection's callbacks).
int KV_AngleAnaWriteFile(const char* path);
int KV_AngleAnaReadFile(const char* path);

// The column of a table field's active cell (0 when none): the analysis
// tables' edit rules pass it with the row.
int KV_AnalysisTFActiveColumn(DM_ID table);

}  // extern "C"

// For the tests and the benchmark: the number of data sets, one data set's
// status, angle and arc (its circle and display group; false without arc),
// and dropping every data set.
int KV_AngleAnaCount();
int KV_AngleAnaStatus(int n);
double KV_AngleAnaAngle(int n);
bool KV_AngleAnaArc(int n, KDS_CircleDef* circle, int* group);
// The graph identifier of data set n's arc display object (0: none).
int KV_AngleAnaArcGraph(int n);
// A data set appended as typed into the table (columns 1 to 3); 0 or the
// cell's result.
int KV_AngleAnaAppend(const char* name, const char* elements1, const char* elements2);
void KV_AngleAnaReset();

#endif  // KORVEL_APP_ANALYSIS_ANGLEANA_H
