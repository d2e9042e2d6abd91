// The built-in macro commands: one dispatcher serves all 134 of them.  It
// checks the argument count against the command table, converts the
// arguments, runs the command's action and gives its result code as the
// command's result text ("0" success).  A failing command does not end the
// script; only a stop by the user does.  Only the rows whose action exists
// are installed in an interpreter; Tcl does not know the others.
// GUI thread only.
#ifndef KORVEL_APP_MACROCMD_H
#define KORVEL_APP_MACROCMD_H

#include <string>

#include "app/core/macroplay.h"

struct Tcl_Interp;

// The command hooks of the windows (KV_MacroAddCommandHook) are the
// interpreter's (app/core/macroplay.h).

extern "C" {

enum { MACRO_CMD_COUNT = 134 };

// One row: the counts include the command word (a minimum of 0: the count
// is not checked); the code is the row index plus 1.
struct MacroCmdDef {
  const char* name;
  int minArgs;
  int maxArgs;
  int code;
};

// The table in its fixed order (MACRO_CMD_COUNT rows).
const MacroCmdDef* KV_MacroCmdTable();
// The row of a command name; -1 when there is none.
int KV_MacroCmdFind(const char* name);
// 1 when the row has an action (and is installed in new interpreters).
int KV_MacroCmdHasAction(int row);
// Creates every row that has an action as a command of `interp`.  0.
int KV_MacroInstallBuiltins(Tcl_Interp* interp);

// The Tcl command procedure of every built-in command (client data: the row
// index).  TCL_OK with the result code as text; TCL_ERROR without result
// after a stop by the user (except for AutoAnalysisClear and WizStart).
int MacroDispatchCmd(void* clientData, Tcl_Interp* interp, int argc, const char* argv[]);

// 0 when argc fits the row, 1006 when it does not, 2 when `word` does not
// begin with the row's name (or the row does not exist).  With
// KORVEL_MACROPLAY_DEBUG set the check writes its line to standard output.
int KV_CmdCheckNumberOfParameters(int row, int argc, const char* word);

// The active manikin's identifier; 0, or 1 (and 0 written) without one.
int KV_CmdGetKorvelID(long* id);
// Identifiers by name on the manikin (joints, body points) and in the
// geometry store; 0, or 1 when unknown (the output then 0).
int KV_CmdGetJointID(long manikin, const char* name, long* id);
int KV_CmdGetBodyPointID(long manikin, const char* name, long* id);
int KV_CmdGetGeoObjectID(const char* name, long* id);
// Degrees; 0, or 1 (angles 0) when the kernel refuses.
int KV_CmdGetJointAngles(long manikin, long joint, double angles[3]);
// The ten count lines on standard output ("?" for a count that could not
// be read); 0, or 1 when a count failed.
int KV_CmdGetGeomOverview();
// Fix restrictions on a body point of the manikin at its current place, and
// their removal (the fix restriction of exactly that name).  0, or 1.
int KV_CmdFixHPoint(long manikin);
int KV_CmdUnfixHPoint(long manikin);
int KV_CmdFixManPoint(long manikin, const char* name);
int KV_CmdUnfixManPoint(long manikin, const char* name);
// Restrictions on the manikin: 10 without one (manikin 0), 46 for a
// malformed argument or a refusal of the kernel.
int KV_CmdDefineTargetRestr(long manikin, const char* body, const char* geometry,
                            const char* constraint);
int KV_CmdDefineLimitSurfRestr(long manikin, const char* body, const char* geometry,
                               const char* vector);
int KV_CmdDefineFixationRestr(long manikin, const char* body, const char* point);
int KV_CmdDefineOrientationRestr(long manikin, const char* element, const char* axis,
                                 const char* vector);
int KV_CmdDefinePelvisRestr(long manikin, const char* const flags[6]);
int KV_CmdDefineGripRestr(long manikin, const char* left, const char* right);

// Selection filters of macros and the display library's selection masks.
// The first sets both masks (to 0 first) and returns 0; the way back returns
// 0 for a value of the table and 1 otherwise, the output then unchanged.
int KV_MapTclFilter2KDSBitmask(long filter, long* geometryMask, long* manikinMask);
int KV_MapKDSManSelection2TclFilter(long kind, long* filter);
int KV_MapKDSGeomSelection2TclFilter(long type, long* filter);

}  // extern "C"

#endif  // KORVEL_APP_MACROCMD_H
