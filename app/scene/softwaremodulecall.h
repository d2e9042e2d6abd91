// External program actions: configured outside programs ("software
// modules") started from the window "W_KV_SoftwareModuleCall".
//
// An action file (model-file format, element "Actions" in its content
// element) describes each program: its executable, fixed options, the
// arguments and environment variables the user fills in, and the exit code
// that means success.  The window lists the actions, shows the selected
// one's parameters as rows, shows its command line, and runs it in a chosen
// working directory with its variables set for the run only.
//
// A program is started with an argument vector, never through a shell: the
// executable (its path when it has a directory, else looked up on PATH),
// the general options split at blanks (a double-quoted group is one word,
// the quotes removed), then each non-empty argument value as one word,
// exactly as typed.  Its standard output goes to the protocol file when one
// is given.  The command-line text is for the window, the status line and
// the messages only.
//
// GUI thread only; a run blocks until the program ends.
//
// External programs "W_KV_SoftwareModuleCall" (main window: Tools, "External
// programs..."): the action file
// (`runtime/softwaremodulecall/DefaultConfig.xml` at the first opening,
// another one chosen by the user), one parameter row per argument and
// environment variable, the command line shown, and the run: in the chosen
// working directory, started with an argument vector (the executable, the
// general options split at blanks with double-quoted groups as one word, every
// non-empty value as one word as typed; no shell), its standard output in the
// protocol file, the action's variables and `PATH` set for the run only; exit
// code 127 when the program could not be started. `tools/smc_probe` is the
// program the tests and the shipped action start.
#ifndef KORVEL_APP_SCENE_SOFTWAREMODULECALL_H
#define KORVEL_APP_SCENE_SOFTWAREMODULECALL_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dialog/dm.h"

struct SoftwareModuleCallArgument {
  std::string name;
  std::string description;
  std::string value;
  int type = 0;  // 1 "FILE", 2 "DIRECTORY", else 0
};

struct SoftwareModuleCallEnvVariable {
  std::string name;
  std::string description;
  std::string value;
};

struct SoftwareModuleCallAction {
  std::string name;
  std::string description;
  std::string executable;           // as written in the file
  std::string executableName;       // its file name and extension
  std::string executableDirectory;  // its directory with the closing "/", or empty
  bool hasOkReturnCode = false;
  int okReturnCode = -1;
  std::string generalOptions;
  std::string workingDirectory;
  std::string protocolFile;
  std::vector<SoftwareModuleCallArgument> arguments;
  std::vector<SoftwareModuleCallEnvVariable> envVariables;
  std::map<std::string, std::string> savedValues;  // values the current run replaced
  std::set<std::string> unsetNames;                // variables the current run created

  // The text shown: the executable's name (quoted when it holds a blank),
  // the general options, the non-empty argument values, " > " and the
  // protocol file.
  std::string commandLine() const;
  // The words the program is started with (see the file comment).
  std::vector<std::string> argumentVector() const;
  // Sets the action's variables (and appends the executable's directory to
  // PATH), remembering what they replaced; restoreEnvironment undoes it.
  void setEnvironment();
  void restoreEnvironment();
};

// Reads an action file, appending its actions to *list in file order (the
// values empty).  0, or 10100 when the file cannot be read or lacks a
// required element or attribute; the actions read before the fault stay
// appended.  An empty path does nothing (0).
int SMC_LoadActions(const std::string& path, std::vector<SoftwareModuleCallAction>* list);

// Starts argv (argv[0] looked up on PATH when it holds no "/") in the
// current directory with its standard output in `protocolFile` (created or
// truncated; empty: this process's output) and waits for it.  The program's
// exit status; 128 + n when signal n ended it; 127 when it could not be
// started (also when the protocol file cannot be opened).
int SMC_RunProgram(const std::vector<std::string>& argv, const std::string& protocolFile);

// The process-wide action list.
std::vector<SoftwareModuleCallAction>& SMC_Actions();

extern "C" {

// The window's callbacks (0 success).
int KV_SoftwareModuleCallInit();
int KV_SoftwareModuleCallActionChgd(int row);
int KV_SoftwareModuleCallUpdate();
int KV_SoftwareModuleCallOpen(DM_ID row);
int KV_SoftwareModuleCallOpenConfig();
int KV_SoftwareModuleCallStart();

// Forgets the list, the rows and the first-call flag (tests, program end).
void KV_SoftwareModuleCallReset();

}  // extern "C"

#endif  // KORVEL_APP_SCENE_SOFTWAREMODULECALL_H
