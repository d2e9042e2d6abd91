// The options window "W_KV_Options" (its program side): opening it on its
// page tree, the pages offered by display mode and user class, path
// selection, reset and checks, the refresh from the active manikin, applying
// the options for new manikins to the active manikin, the display settings,
// closing notices, undo, the reference year by nation, the registry of the
// windows opened from the options, and the names of message text objects.
// The option values live in the window's objects (app/optsections.h).
//
// The page tree "TV_Options" is a list box of the shown tree rows: each
// item's `.content` is the row's text, its `.userdata` 2 x level, plus 1 when
// the row starts open.  GUI thread only.
//
// The options window's program side: opening it on its page tree
// (`KV_OptionsTreeOpen`, `KV_OptionsEdit`, `KV_OptionsTreeInit`,
// `KV_OptionsTreeSelected`; mode 2 offers the reduced set of pages), pages
// sensitive by user class, path selection, reset and checks with the model
// sub-directories of manikin data, the refresh from the active manikin, the
// options applied to the active manikin, the reference year by nation, entry
// bookkeeping and the closing notices, display settings and render quality
// applied, undo, the windows opened from the options, message text names.
//
// The general options have no store of their own: they are the objects of
// "W_KV_Options".  Option lists carry each item's value in the item's
// `userdata` (an integer or a text); a slider is a static text carrying the
// user attribute `curvalue`.  Who writes what: the installation user (named in
// `instuser.log`), expert users (EXPERT_USER, "*" for everyone) and normal
// users; a normal user's untouched "Default (…)" entries are not written, so
// later changes of the system and site files reach that user.  The page tree
// `TV_Options` is a list box of the shown pages (item `userdata` 2 × level, +1
// when open).  The dialog file cannot give objects a `userdata`, so its rule
// `OptionsMarkEntries` marks the option boxes and path fields (user classes,
// notices at closing, file or directory, write access) the first time the
// window needs them.  The CAD environment's surfaces and faces are re-facetted
// after a quality change through `KV_OptionsSetEnvObjUpdateHook`, which the
// GUI's geometry display installs (it maps graph identifiers to the display's
// environment records).
#ifndef KORVEL_APP_OPTIONS_H
#define KORVEL_APP_OPTIONS_H

#include <cstddef>

#include "platform/dialog/dm.h"

struct tBodyMeasStringList;

extern "C" {

// The parts of KV_OptionsSetForNewManikin's mask.
enum {
  KV_OPT_SEAT = 1,
  KV_OPT_FLEXIBILITY = 2,
  KV_OPT_POSTURE_MODEL = 4,
  KV_OPT_PREADJ_POSTURE = 8,
  KV_OPT_PREADJ_POINT = 16,
  KV_OPT_PRESENTATION_SKIN = 32,
};

// Applies the options for new manikins to the active manikin by mask (seat,
// flexibility, posture model, pre-adjustment posture and point,
// presentation skin); with `update` set the workspaces (flag 2) and the
// analyses (0x2002) follow.  Nothing without an active manikin (0).  The
// result is the posture-model step's (0 when it did not run).
int KV_OptionsSetForNewManikin(int update, int mask);
// The posture model named in the list applied to the active manikin
// ("user" is left to the optimal-angle editor).  The balance follows it: a
// manikin that comes to stand gets the balance over both feet unless his
// task holds one; one that stops standing loses it.  0, or 23.
int KV_OptionsSetPostureModel(const char* name);
// The posture model's edit button: sensitive for an expert user and the
// models H30 and user-defined (PM_UNKNOWN: the model named in the list).
int KV_OptionsSetPMEditSensitivity(long model);
// The year list refilled for the selected nation, with the system default
// entry for a user other than the installation user, the year kept or
// moved into the nation's range.  0.
int KV_OptionsSetRefYearByNation(void);

// The presentation skin of a sex (GENDER_MAN, GENDER_WOMAN) that new
// manikins get; set by the skin library.  Unset, or answering null or "",
// no skin is applied.
typedef const char* (*KV_OptionsCurrentSkinFn)(long gender);
void KV_OptionsSetCurrentSkinHook(KV_OptionsCurrentSkinFn hook);

// The windows opened from the options, each with its close rule and its
// parent (initially W_KV_Options).
// The close rule is named (a rule of the dialog, run without arguments).
int KV_OptionsRegisterChildWindow(DM_ID window, const char* closeRule);
int KV_OptionsDeRegisterChildWindow(DM_ID window);
int KV_OptionsIsChildWndRegistered(DM_ID window);
int KV_OptionsIsWndParentOfChild(DM_ID parent, DM_ID child);
int KV_OptionsSetParentOfChild(DM_ID parent, DM_ID child);
// Runs the close rule of the first registered window until none is left;
// a close rule deregisters its window (one that does not is dropped).
int KV_OptionsCloseAllChildWindows(void);

// "<prefix><number>", or "<prefix>_<|number|>" for a negative number;
// 0, or 2 when the buffer is missing, size is 0 or the name does not fit.
int KV_BuildMessageTextName(char* buffer, const char* prefix, std::size_t size, long number);
// "<prefix><module>_<number>" with the number formed the same way.
int KV_BuildModuleMessageTextName(const char* module, char* buffer, const char* prefix,
                                  std::size_t size, long number);

// Entry bookkeeping: the entry of the object (a group box of a page) is
// unsaved; bits 8 and 16 of its `.userdata` put its page into notice A or B
// at closing.  A null object does nothing.
int KV_OptionsEntryChanged(DM_ID object);
// Every entry saved (after the options were saved, and at the first opening).
int KV_OptionsSetSaveFlags(void);
// The display mode of the window (1, or 2 for the reduced set of entries).
void KV_OptionsSetDisplayMode(int mode);
// Applies a display setting of the window now (0 environment polygon mode,
// 1 manikin polygon mode, 2 environment shininess, 3 manikin shininess):
// information 6000 when it is in effect already; 1 when it cannot be read
// or set; 2 for another option.
int KV_OptionsSetAdvancedOption(int option);
// Closing: pending display settings (question 8004), then the notice of the
// unsaved pages (U, Yes/No), and of the pages noted A and B.  1 when the
// window must stay open.
int KV_OptionsClose(int force);

// Applies the options after a change of `object` (null: all, after the
// configuration load): bookkeeping, the path variables, the reference year
// and age groups, the kernel's log levels and corpulence adjustment, seat
// (113 when refused), flexibility, the options for new manikins, the
// pre-adjustment point, and for the posture boxes their postures.  An
// object whose `.userdata` is -1 is only booked.
int KV_OptionsChanged(DM_ID object);
// At the opening of the window: the options-changed flag cleared and, when
// none is pending, a snapshot of the options taken (8 without memory).
int KV_OptionsTakeUndoSnapshot(void);
// The pending snapshot becomes the undo step "TX_KV_Options" when options
// changed since the opening (its restore registers the redo step), else it
// is dropped.  0, or 8.
int KV_OptionsSetUndo(void);
// The window's commands and its close box: `how` 0 closes (the notices of
// KV_OptionsClose, then the undo step of the changes), 1 cancels (every
// option set back to the opening's, no undo step).  0 when the window
// closes, 1 when it stays open (the user keeps it to save).
int KV_OptionsCloseWindow(int how);
// 1 when options changed since the window was opened.
int KV_OptionsWereChanged(void);

// ---- Opening, page tree and pages ----
// Opens the window in mode 1 on the page of that path (e.g. "GB_OptSave"):
// prepared, tree filled, the page's item selected and shown, the window
// made visible.  1 when no tree row shown in mode 1 has that page, else the
// opening's result.
int KV_OptionsTreeOpen(const char* page);
// Prepares the window for display in mode 1 or 2 (mode 2 offers only the
// entries whose mode flags include bit 2): saved flags at the first
// opening, an undo snapshot, every offered page hidden with its children
// sensitive by their `.userdata` (bit 1 for users other than the
// installation user, bit 2 for the installation user; the display boxes
// and the pre-adjustment point's edit button only for expert users), the
// last page shown, the refresh from the active manikin and the display's
// current settings.  0, or 8 when the snapshot cannot be taken.
int KV_OptionsEdit(int mode);
// Fills "TV_Options" with the tree rows shown in the mode and writes the
// user class into the general page.  The item of the last selected row (or
// the first) is made active.  0, or 1 without the tree view.
int KV_OptionsTreeInit(int mode);
// Shows the page of the active tree item (items count the shown rows
// only), with the children offered in the current mode.  0, or 1 when no
// item is active.
int KV_OptionsTreeSelected(void);

// ---- Paths ----
// Opens the file selection for an `ET_Path` field (`.userdata` bit 1: a
// file, else a directory; bit 2: write access needed).  A chosen path is
// checked (refused paths keep the selection open), put into the field, and
// for the manikin-data boxes the model sub-directories are offered; then
// KV_OptionsChanged runs for the field's box.  0 when a path was taken, 1
// cancelled, 3 without a field.
int KV_OptionsEditPath(DM_ID field);
// Puts the current value of the box's environment variable (public and
// private data paths, the log file) into its `ET_Path`.  0; a box of no
// row, or an unset variable, changes nothing.
int KV_OptionsResetPath(DM_ID box);
// Checks a path (%NAME% expanded) by mode: bit 1 a file (clear: a
// directory), bit 2 write access.  0, or the number of the error message
// shown with the path: 309 no such directory, 407 directory not writable,
// 293 no such file, 359 file not writable.
int KV_OptionsCheckPath(const char* path, int mode);
// The six model sub-directories of a manikin-data directory (m0597 with
// m/f/k, 5, g/u): when some are missing and the user agrees (question 59),
// creates them (information 45).  0, 309 when the path is no directory,
// 406 when a creation failed.
int KV_OptionsCheckAndCreateSubDirs(const char* path);

// ---- Refresh and display settings ----
// Refreshes the model page from the active manikin: posture model (and its
// edit button), flexibility, seat (and the user-defined seat's button),
// corpulence adjustment.  Skipped while an analysis update started by the
// options runs.  0, or 23 when the kernel cannot be read.
int KV_OptionsUpdateSettings(void);
// The H30 entry chosen in the options made active; the analyses of the H30
// entries follow.  0, 23 for an entry that does not exist, 1 without the menu.
int KV_OptionsH30EntryChanged(void);
// KV_OptionsUpdateSettings as an update function (void (int)).
void KV_OptionsUpdateFunction(int unused);
// Applies the quality slider as the facetting quality: information 6000
// when it is in effect; else the B-spline surfaces and faces of the CAD
// environment are redrawn (through the hook below) and the workspaces
// updated (flag 72).  0, or 1 when the slider cannot be read.
int KV_OptionsUpdateRenderQuality(void);
// Marks one environment display object (by graph identifier) for
// re-facetting; installed by the environment display of the workspaces.
typedef int (*KV_OptionsEnvObjUpdateFn)(int graphID);
void KV_OptionsSetEnvObjUpdateHook(KV_OptionsEnvObjUpdateFn hook);

// Forgets the window's run-time state (first opening, mode, last page,
// pending snapshot), as at the start of the program; for tests.
void KV_OptionsWindowReset(void);

// Calls upwards: the windows that follow the options, installed while the
// program loads by their folders: the optimal angles, the ranges of motion,
// the move-joint window, the pre-adjustment point and the H30 entries
// (app/posture), the H-point (app/vehicle), the motion database
// (app/motion), the autosave and whether a posture model stands
// (app/shell).  An entry not installed does nothing and gives 0.
typedef struct KV_OptionsWindowOps {
  int (*optimalAnglesSetUserDefined)(void);
  int (*hpointSetUserDefined)(void);
  int (*motionRangeSetUserDefined)(void);
  int (*motionRangesButtonPressed)(int code);
  int (*moveJointSelectInit)(int mode);
  int (*preadjustmentPointUpdate)(void);
  int (*autosaveReInit)(void);
  int (*motionDatabaseChanged)(const char* path);
  int (*h30PostureModelGetEntries)(tBodyMeasStringList* list, int* active);
  int (*h30PostureModelSetActEntry)(int number);
  int (*isStandingPostureModel)(long model);
} KV_OptionsWindowOps;
// The entries in force (never null).
const KV_OptionsWindowOps* KV_GetOptionsWindowOps(void);
// Sets the entries of `ops` that are not null.
void KV_SetOptionsWindowOps(const KV_OptionsWindowOps* ops);

}  // extern "C"

#endif  // KORVEL_APP_OPTIONS_H
