// Print helpers of the report printing: the print-to-file path, a report
// section's file format, and a workspace picture captured for printing.
// GUI thread only.
//
// Printing (main window: Analysis, "Print reports..."; macro commands
// `PrintDoc`, `SetDocFilename`): the sections of "W_KV_PrintDialog" written
// one file each or merged, existing files appended, overwritten or skipped
// after "W_KV_PrintFiles", "Screen" showing the section's window.
#ifndef KORVEL_APP_ANALYSIS_KVPRINT_H
#define KORVEL_APP_ANALYSIS_KVPRINT_H

#include "app/geometry/ivexport.h"

struct tWspContext;

extern "C" {

// File selection (title "TX_KV_PrintFileTitle", button "TX_OK", no filter,
// the last directory); the chosen path goes into
// "W_KV_Print.GB_PrintDestination.ET_PrintToFile".  The selection's result.
int KV_PrintFileselInit();
// The path chosen in the print file selection (its callback).  0; 3.
int KV_PrintSetFileName(const char* path);
// *format := the user data of the active item of the format menu under
// `group` when the check box under it is on, else 0.  0; 3 for a missing
// path or output.
int KV_PrintGetSectionFormat(const char* checkBox, const char* group, const char* formatMenu,
                             int* format);
// The workspace's picture through KV_ExportWspImage.  A workspace shown in
// a real window (the Tk view) is raised and given a second to draw first,
// then put behind the main window; headless workspaces are captured at
// once.  The export's result; 1 without a workspace or parameters.
long KV_PrintExportWspImage(tWspContext* workspace, const tKvExportParams* params);

// The print button and the macro command "PrintDoc": every report section
// chosen in "W_KV_PrintDialog" of the current state, one file per section
// or merged into one, after "W_KV_Print.GB_PrintDestination".
void KV_PrintReport();
// Sets the print file name (the macro command "SetDocFilename").  0; 3.
int KV_PrintSetDocFilename(const char* name);
// Ends "W_KV_PrintFiles": 0 for button 1 (OK), else 1.
int KV_PrintFilesOk(int button);
// The message of a print or image code about `file` (the file-name
// routine); "W_KV_Print" is shown afterwards.
void KV_PrintFileNameMessage(int code, const char* file);
// The count of print runs since start.
int KV_PrintCounter();
// Fills a report header's information (KV_ReportHeaderInit) and, on the
// first call and whenever `flag` is set, writes its date, user, model and
// language into "W_KV_PrintHeader.GB_HeaderInfo".  KV_ReportHeaderInit's
// code.
int KV_PrintReportHeaderInit(int flag);
// "GB_WspBitmap.CB_OptForPrinting" of "W_KV_PrintSelectWsp": sensitive when
// the display can optimise images for printing, else insensitive and off.
// KV_PrintInit when the print window opens, KV_PrintWspInit when the
// workspace-image settings open.  0; 3 without the check box.
int KV_PrintInit();
int KV_PrintWspInit();
// Merging on (index >= 0): every section format list but the workspace
// image's shows entry `index` (from 0) and is made insensitive; their
// entries and sensitivity are saved first, once per merge.  Merging off
// (index < 0): the saved entries and sensitivity come back.  0.
int KV_PrintMergeReportsInit(int index);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_KVPRINT_H
