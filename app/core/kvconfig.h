// The program's configuration files at start-up: the system, site and user
// files loaded in their fixed order (an early pass before the dialog exists
// and a full pass after every module registered its sections), and the two
// sections of the shell, WORKSPACES (the 3D workspace windows) and
// COLOR_DEFINITIONS (the numbered colours of the older colour scheme).
//
//   1 %KORVEL_RT_PROFILE%/runtime/system_nt.korvelrc   (missing: flag, message 1104)
//   2 %KORVEL_RT_PROFILE%/runtime/site_nt.korvelrc     (missing: flag, message 750)
//   3 %USERPROFILE%/korvelng.rc                        (not read after "-C")
//
// GUI thread only.
//
// A configuration file that is refused (no header, a malformed section) is
// named on standard error with the form it must have, besides message 244
// or 295.
#ifndef KORVEL_APP_CORE_KVCONFIG_H
#define KORVEL_APP_CORE_KVCONFIG_H

#include <cstdio>

class ColorMaterial;

extern "C" {

// Loads the three files (early 1: the early pass).  0; 295 when the system
// file does not load (the others are then not read), 244 when the site or
// the user file does not.  Rewrites the two missing flags.
int KV_LoadConfiguration(int early);
// Whether the last load found no system file, respectively no site file.
int KV_ConfigSystemFileMissing();
int KV_ConfigSiteFileMissing();
// "-C": the user file is not read.
void KV_ConfigSetSkipUserFile(int skip);
int KV_ConfigGetSkipUserFile();

// The option functions the full pass calls: the defaults recorded after the
// system and site files, and the options applied (null argument).  Set by
// the options module; unset ones are skipped.
using tCfgOptionsSysDefaults = void (*)();
using tCfgOptionsChanged = int (*)(void* unused);
void KV_ConfigSetOptionHooks(tCfgOptionsSysDefaults sysDefaults, tCfgOptionsChanged changed);

// The custom colours of the colour and material dialog (slots 0..63): the
// getter gives the slot's colour or null, the setter stores one.  Set by the
// colour dialog; unset, no slot is defined.
using tCfgGetCustomColor = const ColorMaterial* (*)(int slot);
using tCfgSetCustomColor = void (*)(int slot, const ColorMaterial* colour);
void KV_ConfigSetCustomColorHooks(tCfgGetCustomColor get, tCfgSetCustomColor set);

// Register WORKSPACES (private files only) and COLOR_DEFINITIONS (public and
// private files).  0, or 23 when the registration fails.
int KV_InitWinCfg();
int KV_OldColorsInit();

// The section bodies, for the registrations above and for tests.
int KV_WinCfgWrite(std::FILE* file);
int KV_WinCfgRead(int early);
int KV_OldColorsWrite(std::FILE* file);
int KV_OldColorsRead(int early);

// What the full load of the last KV_LoadConfiguration found wrong, one
// sentence a file: the file, the line and what was applied; empty when all
// applied.
const char* KV_ConfigLoadProblems();

}  // extern "C"

#include <string>

// The last configuration load of CFG_LoadConfiguration on `path` told as a
// user reads it: the file, the line where it stopped and why, what was
// applied and what not, and the readers' notes.  Empty when the file was
// applied whole.
std::string KV_ConfigDescribeLoad(const char* path);

#endif  // KORVEL_APP_CORE_KVCONFIG_H
