// Print helpers of the report printing: the print-to-file path, a report
// section's file format, and a workspace picture captured for printing.
// GUI thread only.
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

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_KVPRINT_H
