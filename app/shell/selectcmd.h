// The macro commands that pick an object in the workspaces (SelectObject)
// and create and delete point objects (CreatePoint, CreateTempPoint,
// DeletePoint).  Their result
// variables are set as values in the interpreter's current scope, never
// through evaluated text.  GUI thread only.
//
// Picking an object from a macro (`SelectObject`, over the pick the
// workspaces' selection registers with `KV_CmdSelectObjectSetStarter`) and
// point objects made and deleted by macros with their display objects in
// environment 1 (`CreatePoint`, `CreateTempPoint` on the temporary layer -2,
// `DeletePoint`).
#ifndef KORVEL_APP_SELECTCMD_H
#define KORVEL_APP_SELECTCMD_H

#include <string>

#include "app/toolkit/select.h"

struct Tcl_Interp;

extern "C" {

// What an interactive pick is asked for: tMacroSelection (app/toolkit/select.h).

// Starts an interactive pick; 0, or the code that kept it from starting.
typedef int (*tMacroSelectionStart)(const tMacroSelection* selection);
// The workspaces' selection registers its start here (null unregisters).
void KV_CmdSelectObjectSetStarter(tMacroSelectionStart start);

// A pick: the filter (selection filter bits) mapped to the masks; *name
// and *type receive what was picked ("" and 0 when nothing was).  1 at once
// for a filter that selects nothing; 23 while no selection is registered;
// the starter's code when it refuses; else 0 once the pick ended or the
// playback left its running states.
int KV_CmdSelectObject(long filter, std::string* name, long* type);
// Cancels the running pick: the empty name and type 0.
void KV_CmdCancelSelection(void);

// Creates a point object at (x, y, z) on `layer` (0 for CreatePoint, -2 the
// temporary layer for CreateTempPoint) named `name` (generated when empty
// or only blanks, made unique when taken); *finalName, *globalIndex and
// *localIndex receive the result.  The point gets its display object in
// environment 1 (app/geometry/kvgeoobj.h).  Workspaces and analyses follow;
// recorded while recording.  0, or the creation's code (54, 23).
int KV_CmdCreatePoint(double x, double y, double z, const char* name, long layer,
                      std::string* finalName, long* globalIndex, long* localIndex);
// Deletes the named object (a group with everything in it) with its
// display object (app/geometry/kvgeoobj.h); workspaces and analyses follow.
// 0, 132 for no object of that name, or the deletion's code.
int KV_CmdDeletePoint(const char* name);

}  // extern "C"

// SelectObject, CreatePoint and CreateTempPoint by name: false for another
// command; with rc, runs it on argv (the count already checked).
bool KV_SelectCommand(const std::string& name, Tcl_Interp* interp, int argc, const char* argv[],
                      int* rc);

#endif  // KORVEL_APP_SELECTCMD_H
