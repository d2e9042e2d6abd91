// Vehicle packages: the points, lengths, angles and distance definitions of
// an installation's package definition file ("package.def" under
// "%KORVEL_RT%/packages"), edited in W_KV_PackageDefine, saved and read as
// value files, the distances shown in W_KV_PackageAnalysis, and look-ups by
// code for the package geometry and other modules.  GUI thread only;
// messages TX_KV_ERR_PKG_<n>.
//
// Vehicle packages (main window: Package): the tables of
// `runtime/packages/package.def` (counts 0 to 10,000, texts of at most 254
// characters, else 83 with nothing changed) in "W_KV_PackageDefine", value
// files (written beside and renamed; a short file restores every value, 417),
// the distances of "W_KV_PackageAnalysis", look-ups by code (a body point of
// the active manikin where no package point has the code) and the package
// line's provider table.
#ifndef KORVEL_APP_VEHICLE_PACKAGEDEF_H
#define KORVEL_APP_VEHICLE_PACKAGEDEF_H

#include "platform/dialog/dm.h"

extern "C" {

// 0 found, 1 otherwise (a point first set to 0, 0, 0; a body point of the
// active manikin when no package point has the code).
int KV_PackageGetPoint(const char* code, double* point);
int KV_PackageGetLength(const char* code, double* value);
int KV_PackageGetAngle(const char* code, double* value);
int KV_PackageGetDistance(const char* code, double* value);
int KV_PackageDefined(void);
// For the menu entries that show a package: 0 when a package is defined,
// else 1 after a message saying that Package definition defines one.
int KV_PackageReady(void);

int KV_PackageDefCallback(int action);
int KV_PackageDefCallbackET(int table, int row, int column);

// Reads a definition file: 0, 221 missing (message), 83 malformed or a
// count outside 0 to 10000 or a text over 254 characters (nothing
// changed).
int KV_PackageReadDefinition(const char* path);
// Reads a value file into the tables: 0, 221 missing, 417 malformed (every
// value restored, message 417).
int KV_PackageReadValues(const char* path);
// Writes the values beside the file and renames it: 0, 24 (message).
int KV_PackageWriteValues(const char* path);
// The analysis table's axes text of the factors ("  Z", " XZ", "XYZ" ...).
void KV_PackageAxesText(double fx, double fy, double fz, char* text);
// Forgets every table (tests).
void KV_PackageClear(void);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_PACKAGEDEF_H
