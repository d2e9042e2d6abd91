// Wizards: Tcl macros that lead the user page by page through a task in the
// window W_KV_Wizard.  Each page shows a description, optional choices, an
// optional object or direction to pick, and Previous, Next (or Preview or
// Finish) and Cancel; between pages the script runs macro commands on the
// active manikin.  The manikin's state is saved page by page, so that
// Previous and Cancel restore it, and WizCommit keeps all changes as one
// undo step.
//
// The wizard menu (W_KV_Main.ME_Toolkit.M_Wizards) lists the system
// wizards of "%KORVEL_RT%/wizards/SystemWizards" whose files match their
// checksums (zlib's crc32 over the file's bytes, hexadecimal in the list)
// and the user's own "*.wiz" files with a title in the interface language.
// A wizard file and the wizard library are evaluated by name, each as one
// Tcl word, so no character of a path is read as Tcl.  GUI thread only.
//
// Wizards: the menu "Wizards" of the Tools menu from
// `runtime/wizards/SystemWizards` (zlib's crc32 checksums,
// `scripts/wizard_checksums` writes them) and the user's titled "*.wiz" files;
// the page window "W_KV_Wizard" and the `Wiz` commands with the manikin's
// state saved page by page; the wizard file and the library are evaluated each
// as one Tcl word.
#ifndef KORVEL_APP_SHELL_WIZARD_H
#define KORVEL_APP_SHELL_WIZARD_H

#include <string>

#include "platform/dialog/dm.h"

extern "C" {

// 1 while a wizard script runs.
int KV_WizardIsRunning(void);

// Builds the wizard menu.  0; 23 without the system list or when the
// library's checksum differs (what was added before stays); 1 when the user
// wizard directory cannot be listed.
int KV_WizardSetupMenu(void);
// The menu entry's callback: runs the wizard of the entry (its userdata is
// the file).  0, 10 without an active manikin, 414 when the script failed.
int KV_WizardInvoke(DM_ID entry);
// Runs the wizard file under the title (what KV_WizardInvoke does).
int KV_WizardRun(const char* file, const char* title);

// The page buttons and the object field.
int KV_WizardNext(void);
int KV_WizardPrevious(void);
int KV_WizardCancel(void);
int KV_WizardStartSelection(void);
int KV_WizardCancelSelection(void);
int KV_WizardSelectETModified(void);

// The macro commands (0, 413 outside a wizard, 8 no memory).
int KV_WizardStart(void);
int KV_WizardSetSelect(long filter, const char* objectVar, const char* typeVar);
int KV_WizardSetDescr(const char* text);
// `count` options (more than four: a warning on stdout, four kept).
int KV_WizardSetChoice(int count, const char* const* options, const char* choiceVar);
int KV_WizardSetDirSelect(const char* directionVar);
// nextKind 0 Next, 1 Preview, 2 Finish.  The page result after it:
// KV_WizardPageResult (1 Next, 2 Previous, 3 Cancel).
int KV_WizardShowPage(int hasNext, int hasPrev, int nextKind);
int KV_WizardPageResult(void);
int KV_WizardCommit(void);

// The number of saved page states (tests).
int KV_WizardStateCount(void);
// Forgets every wizard state and the menu's library (tests).
void KV_WizardReset(void);

}  // extern "C"

// The checksum of a wizard file: crc32 over its bytes, 0 when it cannot be
// read whole.
unsigned long KV_WizardChecksum(const std::string& path);
// One line of the system list: 0 none of the three forms, 1 the library
// (file, checksum), 2 an English wizard, 3 a German wizard (file, title,
// checksum).
int KV_WizardParseListLine(const char* line, std::string* file, std::string* title,
                           unsigned long* checksum);
// The title of a user wizard file in the language (the last matching line
// wins); empty when it has none.
std::string KV_WizardUserTitle(const std::string& content, bool german);

#endif  // KORVEL_APP_SHELL_WIZARD_H
