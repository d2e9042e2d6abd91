// Checks GUI modules make before acting on the active manikin (is there
// one, is it an adult) or discarding data (which of the manikin's data sets
// are unsaved, asked in one message box), the nation-dependent lists
// (acceleration years, age groups), and picked manikin parts turned into
// selection data (the selection type and the name to show).  The model
// base of the environment is KV_GetModelBase (app/shell/manikincreate).
//
// Results: 0 success, else the message shown or the code each function
// names.  GUI thread only.
//
// Checks before acting on the active manikin (`KV_CheckActiveManikin`, adults
// only with 908), the unsaved data sets of the active manikin in one message
// box (`KV_CheckForUnsavedDatasets`, also the quit request's first step), the
// acceleration years and age groups of a nation, picked manikin parts as
// selection data (type and display name).
#ifndef KORVEL_APP_TOOLKIT_KVMANCHECK_H
#define KORVEL_APP_TOOLKIT_KVMANCHECK_H

#include "graphic/kdsinput.h"
#include "platform/dialog/dm.h"

extern "C" {

// 10 (message over "W_KV_Main") without an active manikin.
int KV_CheckActiveManikin();
// 908 (with the text of the named text object, or "TX_KV_ThisFunction")
// for an active manikin that is no man or woman; 10 without one.
int KV_CheckAdultActiveManikin(const char* functionTextName);
// Situation 1 error box with OK, 2 query, 3 warning, other information
// (Yes and No), 4 a query with Cancel as well (its default), listing what
// KV_ListUnsavedDatasets names.  *answer 1 for Yes or OK, -1 for Cancel
// (also Escape and the box's close box in situation 4), else 0 (also when
// everything is saved).  1 when the kernel cannot report a data set's state.
int KV_CheckForUnsavedDatasets(int situation, int count, const long* kinds, int* answer);
// The kinds of `kinds` (count of them) whose data are unsaved, in that
// order, into `unsaved` (room for `count`; null: counted only) and their
// number into *unsavedCount.  The environment (DST_GEOMETRY) counts with or
// without an active manikin, the manikin's kinds only with one; an empty
// environment and data a manikin was made with need no saving.  0, 3 for a
// null count, 1 when the kernel cannot report a data set's state.
int KV_ListUnsavedDatasets(int count, const long* kinds, long* unsaved, int* unsavedCount);
// The kind of the study's trajectories among the kinds above (no data set
// of a manikin): unsaved while the query set here says so (the trajectory
// store, installed by the program's assembly; without one never).
enum { KV_DS_TRAJECTORIES = 20099 };
void KV_ManCheckSetTrajectoriesUnsaved(int (*unsaved)(void));
// The kind of the active manikin's in-between animation (its key frames,
// kept in a motion file of their own): unsaved while the query set here
// says so (the in-between animation, installed by the program's assembly;
// without one never).
enum { KV_DS_KEYFRAMES = 20098 };
void KV_ManCheckSetKeyFramesUnsaved(int (*unsaved)(void));
// The nation list's active item's .userdata chooses the nation; 1 when the
// kernel has no range for it.
int KV_UpdateAccelerationRange(DM_ID nationList, DM_ID yearList);
// 1 when the age groups cannot be listed.
int KV_UpdateAgeGroups(int nation, int selector, DM_ID list);
// 10 for a manikin <= 0, 3 null argument, 2 empty name, 23 kernel failure.
int KV_BodyPointIsReferencePoint(long manikin, const char* name, int* flag);
// 3 for a null output.
int KV_MapManPartToSelectionType(long manikinPart, int* selectionType);
// The text the rule "SelectionManikinName" gives for the type ("" when
// none); valid until the next call.
const char* KV_MapSelectionType2Name(int selectionType);
// Fills the selection data's manikin, type and name (a tracked string the
// record owns; its former one is freed).  10, 3, 2, 38 (neither a manikin
// part nor an element), 1 (no display name).
int KV_MapManikinPartToSelectData(long manikin, const char* name, KDS_ManikinSelection* data);

// The world coordinates of the manikin's body point `name` into
// position[0..2]: 0, or 23 when the name is no body point of the manikin or
// its coordinates cannot be read (position untouched).
int KV_MotionLibGetBodyPointCoords(const char* name, long manikin, double* position);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_KVMANCHECK_H
