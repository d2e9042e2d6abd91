// The least form of the CAD export of the program: KV_ExportFile, which
// the macro commands ExportIGES and ExportVDAFS call.  Every store object
// is saved as a SAT file in a private directory of TEMP, and the
// conversion tool ($KORVEL_BIN/igeswriter or $KORVEL_BIN/vdawriter, with
// the templates of $KORVEL_RT/vdawriter) is started and waited for; the
// tool's protocol or translator log goes to TEMP with KORVEL_PID in its
// name.
//
// Results: 0 when the tool ended with status 0; 23 (error message 23 with
// the tool's name and status, also when the SAT file cannot be written or
// the tool cannot be started); 2 another format; 3 a missing name.  GUI
// thread only.
#ifndef KORVEL_APP_GEOMETRY_EXPORTFILE_H
#define KORVEL_APP_GEOMETRY_EXPORTFILE_H

extern "C" {

enum { KV_EXPORT_IGES = 0, KV_EXPORT_VDAFS = 1 };

int KV_ExportFile(const char* name, int format);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_EXPORTFILE_H
