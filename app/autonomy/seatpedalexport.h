// The seat and pedal data window "W_KV_ExportSeatAndPedalData": the seat's
// H-point and markers and the clutch pedal's lever arm, rotation axis, mesh
// files and displacement/force curve, written to and read from a seat and
// pedal data file (lines of four comma-separated fields, the fourth a "# "
// comment), and the curve imported alone from a separated table.
//
// Callbacks of the dialog; GUI thread only.
//
// The seat and pedal data window: the seat's H-point and markers and the
// clutch pedal's axis, meshes and displacement/force curve to and from a seat
// and pedal data file.
#ifndef KORVEL_APP_AUTONOMY_SEATPEDALEXPORT_H
#define KORVEL_APP_AUTONOMY_SEATPEDALEXPORT_H

#include "platform/dialog/dm.h"

extern "C" {

// Makes the seven point entries point-selection entries (on every call).  0.
int KV_ESPDInit();
// The three commands open the file selection ("*.csv", one start folder
// shared by the three) and hand the chosen name to their step; the
// selection's result.
int KV_ESPDExport();
int KV_ESPDLoad();
int KV_ESPDImportDisplForce();
// A curve cell was edited: a number is written back with 4 decimals in the
// force column and 1 in the other, anything else is refused with 904 and
// the saved content put back.  0.
int KV_ESPDTableFieldModified(DM_ID table, int row, int column);

// The steps behind the selections.  Export: ".csv" appended unless the
// name ends in it; every entry is checked before the file is touched, so
// invalid input (10121) leaves an existing file as it was; the file is
// written beside and renamed into place.  0 written or declined at the
// overwrite question, 1 the file cannot be written, 10121 invalid input,
// 10122 a text written as it stands that would not read back whole (the
// format has no quoting: a comma, a semicolon or a line end in the lever
// arm, a curve cell or a mesh file name, a blank or tab at either end of a
// name; the message names the text).
// Load and import: 0, or 10120 when a cell that must be a number is none
// (the entries filled before it keep their new content).
int KV_ESPDExportStep(const char* path);
int KV_ESPDLoadStep(const char* path);
int KV_ESPDImportStep(const char* path);

}  // extern "C"

#endif  // KORVEL_APP_AUTONOMY_SEATPEDALEXPORT_H
