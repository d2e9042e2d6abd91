// Configuration files made of named sections, each dispatched to the
// section handler a module registered under its name.
//
// File format (token language of cfg_scanner.h):
//   KORVEL_CONFIGURATION_FILE
//   VERSION = <number>   REVISION = <number>   PUBLIC = <number, 0: private>
//   SECTION "<name>" <body read by the section's reader> ENDSECTION  ...
// "VERSION", "REVISION", "PUBLIC" and "SECTION" are keywords in any case,
// "KORVEL_CONFIGURATION_FILE" and "ENDSECTION" in upper case only.
//
// Sections without a registered handler are kept as text (each token
// followed by one blank, line ends kept) and written back before the
// handlers' sections, so the settings of modules not loaded survive a save.
//
// Result codes: 0 success, 1 the file cannot be opened, 2 syntax error (or
// a failed read of the file), 3 out of memory (from CFG_ScanUntil: text
// buffer too small), 4 the file cannot be created, 5 a handler of that name
// is already registered, 6 no load in progress.  Readers and writers may
// return other codes, which are passed on.
//
// Single-threaded module state; nothing removes a registered handler.
#ifndef KORVEL_MISC_CFG_HANDLER_H
#define KORVEL_MISC_CFG_HANDLER_H

#include <cstdio>

#include "misc/cfg_scanner.h"

// Kinds of section handlers: which files hold the section.
enum CfgHandlerKind { CFG_KIND_PUBLIC = 0, CFG_KIND_PRIVATE = 1, CFG_KIND_BOTH = 2 };

// Writes the body of a section into the open file; 0 or an error code.
typedef int (*CfgWriter)(std::FILE* file);
// Reads the body of a section, up to and including "ENDSECTION", with
// CFG_GetToken; early is 1 during the early load at start-up.  0 or an error
// code.
typedef int (*CfgReader)(int early);

extern "C" {

// Loads one configuration file, handing every section to its handler.
int CFG_LoadConfiguration(const char* path, int early);
// Writes a configuration file: writeType 0 public, 1 private.  The file is
// written beside the target and renamed into place, so a failure leaves the
// previous file as it was.
int CFG_SaveConfiguration(const char* path, int writeType);
// Registers a section handler; a section stored as text under that name is
// dropped (the handler owns it from now on).
int CFG_RegisterCfgHandler(const char* name, int kind, CfgWriter writer, CfgReader reader);
// The version and revision of the file being loaded (for readers): 0, or 6
// outside a load (nothing stored).
int CFG_GetCfgFileVersion(int* version, int* revision);
// The write type of the save in progress or last run (0 public, 1 private).
int CFG_GetWriteType();
// The type of the file last read: 1 when its PUBLIC value was 0, else 0.
int CFG_GetWriteType4Reading();
// 1 when the logged-in user is the installing user named in
// %KORVEL_RT_PROFILE%/runtime/instuser.log (the first user to ask becomes
// it), else 0.  Computed once per process.
int CFG_GetUserType();

// Whether second / first lies strictly between the ratio limits of the
// model defaults.  *ratio is -1.0 first; 0 when inside; 8 when outside (a
// ratio equal to a limit counts as outside, *ratio then holds the ratio; a
// first value of 0 gives the ratio 0) or when a value is missing (*ratio
// stays -1.0).  A ratio that is not a number gives 0 (no comparison holds).
int Check_Ratio(double* ratio, const double* first, const double* second);

// Notes a problem a section reader found in the file being loaded (for
// example a value it does not know and left unapplied), with the line of
// the last token read.  Outside a load nothing is noted.
void CFG_NoteProblem(const char* text);

}  // extern "C"

#include <string>
#include <vector>

// What the last CFG_LoadConfiguration found: where it stopped and why, the
// sections applied before that, and the readers' notes.
struct CfgLoadReport {
  int code = 0;             // its result code
  int openErrno = 0;        // errno of a file that could not be opened (code 1)
  int line = 0;             // the line where reading stopped, 0 when it read to the end
  bool inHeader = false;    // it stopped in the file's first four settings
  std::string section;      // the section being read when it stopped
  int sectionLine = 0;      // the line of that section's SECTION
  bool endedInside = false;  // the file ended inside that section
  std::vector<std::string> applied;  // sections read whole before it stopped
  struct Note {
    int line;
    std::string text;
  };
  std::vector<Note> notes;
};
const CfgLoadReport& CFG_LastLoadReport();

#endif  // KORVEL_MISC_CFG_HANDLER_H
