// The binding of the program's functions to the names its dialog calls them
// by: the callback table (the functions the dialog's rules, timers and
// windows call), the model-function table (the reusable models of the
// dialog: selection windows, table fields, workspace windows) and the
// rule-function table.  Every row is {name, adapter}: the adapter turns the
// dialog's typed arguments into the function's own and its result into the
// dialog's.  Each folder registers its own rows (app/<folder>/callbacks.cpp,
// into the registry of app/core/kvcallbacks.h); the shell's own rows join
// them here before the first binding.
//
// Not bound and never built (those user interfaces are not part of this
// system): the 187 callback names of the import, export and anthropometry user
// interface and of the sight and mirror analysis user interface, the chain row
// `KV_MirrorInit` and the end function `KV_MirrorEnd`.  Workspace type 3
// (mirror views) never occurs.
#ifndef KORVEL_APP_SHELL_KVBINDING_H
#define KORVEL_APP_SHELL_KVBINDING_H

#include "platform/dialog/dm.h"

extern "C" {

// Bind the callback table, the model functions and the rule functions into
// a dialog (0: every dialog).  The second argument is ignored.  Results are
// the dialog manager's.
DM_Boolean BindFunctions_KORVEL(DM_ID dialog, void* unused, DM_Options flags);
DM_Boolean BindFunctions_Models(DM_ID dialog, void* unused, DM_Options flags);
DM_Boolean BindFunctions_Rules(DM_ID dialog, void* unused, DM_Options flags);
// Rule functions, then model functions, into a dialog a plug-in module
// loaded; the result of the model binding.
DM_Boolean KV_BindModuleCallbacks(DM_ID dialog, DM_Options flags);

// The tables (for checks).
const DM_FuncMap* KV_BindingCallbackTable(DM_UInt* count);
const DM_FuncMap* KV_BindingModelTable(DM_UInt* count);
const DM_FuncMap* KV_BindingRuleTable(DM_UInt* count);

}  // extern "C"

#endif  // KORVEL_APP_SHELL_KVBINDING_H
