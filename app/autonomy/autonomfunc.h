// The autonomous manikin's dialog callbacks: plain C functions that the
// shell binds by name; each reaches the controller (AutonomGui, in
// app/toolkit/playclock.h) and catches every exception.  Results: 0
// success, 1 a caught exception; the functions marked "code" give the
// number of a caught GuiKorvelError (the message shown, or the entry
// check's code).  KV_AutonomDeInit is the shell's, at the program's end.
// The five topology functions at the end serve the geometry windows'
// topology object entry (installed as its provider table by
// KV_AutonomInit).  GUI thread only.
//
// The autonomous manikin's dialog callbacks (`KV_Autonom…`), the end call
// `KV_AutonomDeInit` and the topology provider of the topology object entry.
#ifndef KORVEL_APP_AUTONOMY_AUTONOMFUNC_H
#define KORVEL_APP_AUTONOMY_AUTONOMFUNC_H

#include "base/baseutils.h"
#include "platform/dialog/dm.h"

extern "C" {

int KV_AutonomInit(void);
// As KV_AutonomInit, without showing the autonomous manikin's window.
int KV_AutonomInitForTopologies(void);
int KV_AutonomDeInit(void);
int KV_AutonomReset(void);
int KV_AutonomClose(void);
int KV_AutonomTimerCallback(void);
// 1 Pause, 2 Stop, 3 Forward step, 4 Forward, 5 Fast forward.
int KV_AutonomControl(int control);
int KV_AutonomSpeedScroll(void);
int KV_AutonomSpeedModified(void);
int KV_AutonomUpdateBehaviourList(void);
int KV_AutonomLoadBehaviours(void);
int KV_AutonomSaveBehaviours(void);
int KV_AutonomDeleteSelBehaviours(void);
int KV_AutonomUpdateEditButtonSens(void);
int KV_AutonomCreateInit(void);
int KV_AutonomCreateReInit(void);
int KV_AutonomEditInit(int behaviour);
int KV_AutonomEditClose(int unused);
int KV_AutonomEditCreate(void);
int KV_AutonomEditApply(int behaviour);
int KV_AutonomStartTimeModified(void);
int KV_AutonomUpdateWalkButtonSens(void);
int KV_AutonomDeleteSelWalkPoints(void);
int KV_AutonomEditPointInit(int row);
int KV_AutonomEditPointClose(void);
// The first selected row, 0 when none or on failure.
int KV_AutonomGetFirstActiveRow(DM_ID table);
int KV_AutonomOnlyOneActiveRow(DM_ID table);
int KV_AutonomChangeRows(DM_ID table, int a, int b);
int KV_AutonomOpenTopologyEditor(void);
int KV_AutonomCloseTopologyEditor(void);
int KV_AutonomLoadTopologies(void);
int KV_AutonomSaveTopologies(void);
int KV_AutonomUpdateTopologies(void);
int KV_AutonomDeleteSelTopologies(void);
int KV_AutonomUpdateTopologyButtons(void);
int KV_AutonomClearTopologySpecCont(void);
int KV_AutonomTopologyCreateInit(void);
int KV_AutonomTopologyCreateReInit(void);
int KV_AutonomTopologyEditInit(const char* name);
int KV_AutonomTopologyEditClose(int unused);
int KV_AutonomTopologyEditCreate(void);            // code
int KV_AutonomTopologyEditApply(void);             // code
int KV_AutonomTopologyStepSizeModif(DM_ID entry);  // code: 630
int KV_AutonomTopologyOffsetFactMod(DM_ID entry);  // code: 632
int KV_AutonomTopologyNumberModif(DM_ID entry);    // code: 633 stairs, 634 ladder

// The kind of a named object; *notFound 1 when there is none.  0, or 1 for a
// missing argument.
int KV_AutonomGetTopologyType(const char* name, long* kind, int* notFound);
// Objects from picked geometry are not provided: 618 (1 for a missing
// argument), with a null name and kind 0.
int KV_AutonomGetTopologyName(const char* geometry, long kind, char** name, long* nameKind);
// New copies of the names of the kind's objects in the core's order (free
// with DestroyListObjectCont, LT_NAMES).  0, or 1 for a null list.
int KV_AutonomGetTopologyObjList(long kind, tNameList* list);
// Fills and shows "W_KV_AutonomTopologyObjSelect".  0, or 1.
int KV_AutonomShowTopologyObjList(const tNameList* list);
// The list's entry n (from 1), "" outside; valid until the next call.
const char* KV_AutonomGetTopologyObjListEntry(int entry);

}  // extern "C"

#endif  // KORVEL_APP_AUTONOMY_AUTONOMFUNC_H
