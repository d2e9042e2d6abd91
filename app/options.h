// The options window "W_KV_Options" (its program side): applying the options
// for new manikins to the active manikin, the reference year by nation, the
// registry of the windows opened from the options, and the names of
// message text objects.  The option values live in the window's objects
// (app/optsections.h).  GUI thread only.
#ifndef KORVEL_APP_OPTIONS_H
#define KORVEL_APP_OPTIONS_H

#include <cstddef>

#include "platform/dialog/dm.h"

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
// ("user" is left to the optimal-angle editor).  0, or 23.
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
// 1 when options changed since the window was opened.
int KV_OptionsWereChanged(void);

}  // extern "C"

#endif  // KORVEL_APP_OPTIONS_H
