// Numbered file units for the numeric routines.
//
// The numeric routines write their traces on numbered units rather than on
// streams.  This layer keeps the table of open units: opening a file on a
// unit (status, form, access, record length, action), closing a unit (keep or
// delete), asking whether a unit or a file is open, rewinding, and writing
// lines.  Units 5 and 6 are preconnected: 5 to standard input, 6 to the file
// named by the environment variable FORT6 (standard output when it is not
// set) on its first use.  The default console output of the routines goes to
// the file named by FOR_PRINT, or to standard output.
//
// Share modes of the original platform have no meaning here: files are
// opened without locks.  The table is process-wide and unlocked.
#ifndef KORVEL_BASE_FTNUNITS_H
#define KORVEL_BASE_FTNUNITS_H

#include <cstdio>
#include <string>

// The length word that follows a text argument of a numeric routine.
using ftnlen = long;

// How FtnOpen opens a file.
struct FtnOpenSpec {
  enum Status { kUnknown, kOld, kNew };
  enum Action { kReadWrite, kRead, kWrite };
  Status status = kUnknown;  // kOld: must exist; kNew: must not exist
  Action action = kReadWrite;
  bool formatted = true;
  bool direct = false;  // direct access with record length recl
  int recl = 0;
};

// Opens `name` on `unit` (a unit already open is closed first).  Returns 0,
// or the system error number of the failed open (never 0 on failure).
int FtnOpen(int unit, const std::string& name, const FtnOpenSpec& spec);

// Closes `unit`: disposition 0 default, 1 keep, 2 delete the file.  Closing a
// unit that is not open succeeds.  Returns 0, or the system error number.
int FtnClose(int unit, int disposition);

// True when `unit` is open (units 5 and 6 always are).
bool FtnIsOpen(int unit);

// True when the file `name` is open on some unit; stores the unit and whether
// it was opened for sequential access (either output may be null).
bool FtnInquireFile(const std::string& name, int* unit, bool* sequential);

// Positions an open unit at its start.  Returns 0, or a system error number.
int FtnRewind(int unit);

// The stream of an open unit, null when the unit is not open.  Unit 6 is
// connected on first use (FORT6 or standard output).
FILE* FtnStream(int unit);

// The default console output of the numeric routines (FOR_PRINT or standard
// output), opened on first use.
FILE* FtnConsole();

// Writes `line` and a line feed on `unit`.  Returns 0, or 1 when the unit is
// not open or the write failed.
int FtnWriteLine(int unit, const std::string& line);

// Closes every unit opened with FtnOpen and the preconnected log files, so a
// later use connects them anew (for tests and program shutdown).
void FtnCloseAll();

#endif  // KORVEL_BASE_FTNUNITS_H
