// The ISO 5006 function interface of the library: the process's active
// configuration (the one the user edits, reads and writes) and its
// simulation configuration (the snapshot a run uses), both starting from
// the installation's defaults: the template defaults
// <KORVEL_RT>/standards/iso5006/ISO5006_Template_Defaults.cfg_iso5006,
// overwritten by the global file <KORVEL_RT>/<application>.cfg_iso5006.
//
// The int functions return 0 on success, the code of an Iso5006Error
// (300 open, 304 write, 305 syntax, 307 sector mismatch …), or 1 for any
// other failure (KORVEL_RT not set, a null argument).  Nothing is thrown.
// One thread: the functions share process-wide state and the tokenizer.
#ifndef KORVEL_MISC_ISO5006_ISO5006_H
#define KORVEL_MISC_ISO5006_ISO5006_H

extern "C" {

// Builds the defaults into both configurations, once per process; every
// call returns the first call's result (a failure is not retried, and
// leaves both configurations empty).
int ISO5006_Init(void);
// Rebuilds the defaults into the active configuration; on failure it is
// left as it was.  The simulation configuration is not changed.
int ISO5006_SetDefaultValues(void);
// Reads the file and merges its set values into the active configuration
// (types it does not already have are not added).  A file that cannot be
// read changes nothing.
int ISO5006_ReadConfigParameter(const char* fileName);
// Writes the active configuration to the file (beside it, then renamed).
int ISO5006_WriteConfigParameter(const char* fileName);
// The active configuration becomes the simulation configuration.
int ISO5006_UseConfigParameterForSimulation(void);
// The path of the global configuration file, kept for the process's life.
// KORVEL_RT must be set (a ProcessError leaves the function otherwise).
const char* ISO5006_GetGlobConfigParamFilename(void);

}  // extern "C"

class Iso5006ConfigParam;

const Iso5006ConfigParam& ISO5006_GetActiveConfigParameter();
Iso5006ConfigParam& ISO5006_GetActiveConfigParameterForModify();
const Iso5006ConfigParam& ISO5006_GetSimulationConfigParameter();

#endif  // KORVEL_MISC_ISO5006_ISO5006_H
