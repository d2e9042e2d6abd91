// Starting, testing and ending programs, and the running program's own name.
//
// Programs are started with an argument vector, never through a shell.
// Results: 0 when the code left counts as success, -1 otherwise.
#ifndef KORVEL_BASE_PROCESS_H
#define KORVEL_BASE_PROCESS_H

#include <string>
#include <vector>

#include "base/bsxresult.h"

constexpr BsxResult BASE_F_NOTFOUND = 0x08020044;  // program found nowhere
constexpr BsxResult PROC_E_SPAWN = 0x080E000A;     // the program could not be started
constexpr BsxResult PROC_E_KILL = 0x080E0012;      // the process could not be ended
constexpr BsxResult PROC_E_BADPID = 0x080E001A;    // process identifier not above 0

// Flag of PrcSpawn and PrcSpawnCmd: wait until the program ends.
constexpr int PRC_WAIT = 1;

// Starts argv[0] (searched on PATH when it holds no "/") with the argument
// vector argv (ending with a null entry), sharing this process's standard
// input, output and error.  *pid (may be null) receives the process
// identifier, -1 when the start fails.  With PRC_WAIT the call waits for the
// program and *pid receives its exit code instead (128 + the signal number
// when a signal ended it).  An argument list the system cannot pass is
// refused with PROC_E_SPAWN, never cut.
int PrcSpawn(const char* const* argv, int flags, int* pid);

// Splits a command line (at most 1999 characters, at most 19 words) into
// words at blanks and tabs; a word beginning with a double quote extends to
// the next double quote, and the quotes are removed.  The program word's
// %NAME% references are expanded.  Then PrcSpawn.  A longer line, more words
// or a program name that cannot be expanded give PROC_E_SPAWN.
int PrcSpawnCmd(const char* command_line, int flags, int* pid);

// The argument vector PrcSpawnCmd would start, without starting anything:
// 0 with the words in *argv, or -1 with PROC_E_SPAWN (*argv then empty).
int PrcSplitCommandLine(const char* command_line, std::vector<std::string>* argv);

// 1 when a process with that identifier is still running, else 0.
int PrcExists(int pid);

// Ends the process (SIGKILL).  0 when it was ended or does not exist; -1
// with PROC_E_KILL when ending it failed, with PROC_E_BADPID for an
// identifier not above 0.
int PrcKill(int pid);

// With a program path: records the program's file name and absolute
// directory (with a trailing "/"): the path's own directory, else the
// current directory when the file is there, else the first directory of
// PATH holding it (BASE_F_NOTFOUND when none).  A failed recording keeps the
// earlier one.  Then copies name and directory into the buffers given (each
// may be null): BASE_W_TRUNCATED when cut, BASE_F_NOTAVAIL when nothing is
// recorded.
int BaseGetMyName(const char* path, char* name, int name_size, char* directory, int directory_size);

#endif  // KORVEL_BASE_PROCESS_H
