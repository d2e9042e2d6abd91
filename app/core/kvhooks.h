#ifndef KORVEL_APP_KVHOOKS_H
#define KORVEL_APP_KVHOOKS_H

// The calls up the layers of the program: from the services into the
// windows and the macro machinery, and from the windows into the operations
// of the program's assembly (app/shell).  Neither includes what it calls:
// each call is a function pointer in this table, which the assembly fills in
// when the program's library loads (before any service or window runs).  An
// empty entry does nothing and gives 0, so the services also run alone.

#include <cstdarg>
#include <cstdio>

#include "app/core/appcntxt.h"
#include "base/ColorMaterial.h"
#include "base/baseutils.h"
#include "graphic/kdsinput.h"
#include "graphic/kdspick.h"
#include "ngkernel/flat_interface/kvs_records.h"
#include "platform/dialog/dm.h"

struct AutoAnaResultRecord;
struct Tcl_Interp;
struct tWspContext;

struct tKvServiceHooks {
  // The selection (the workspaces' default mode): its start when the event
  // handling starts (with the Escape key and the macros' pick), the return
  // to it, the picked objects, its timer, and a pick of its own.
  int (*selectionStart)();
  int (*selectInit)();
  int (*selectTimerExpired)();
  int (*selectedObjects)(KDS_InputList** list);
  int (*selectSetFilter)(const KDS_InputObjectList* filter);
  int (*selectSetWorkFunc)(int (*work)(KDS_InputList* selected));
  int (*selectSetCancelFunc)(int (*cancel)(int reason));
  // The view: a window position on the view plane, the new view centre key
  // (F3), the eye lights that follow the active manikin.
  int (*worldCoordinatesOnViewPlane)(tWspContext* workspace, int x, int y, float* point);
  int (*trackViewCentreKey)(tWspCntxt* workspace, int key);
  void (*updateManikinLights)(int mask);
  // The grid: its rectangle, highlight and configuration section.
  int (*gridVisibilityUpdateRectangle)(tWspContext* workspace, int flag);
  int (*gridUpdateHighlight)();
  int (*gridReadOptions)(int early);
  int (*gridWriteOptions)(std::FILE* file);
  // Macros: the built-in commands of a new interpreter, the end of a
  // recorded external event, the recorder, and the macro editor.
  int (*macroInstallBuiltins)(Tcl_Interp* interp);
  int (*macroRecordEnd)();
  int (*macroRecordCommand)(int number, va_list args);
  int (*macroGetModifiedFlag)();
  int (*macroFileSave)();
  int (*macroGoToBegin)();
  int (*macroUpdateControlBar)();
  int (*macroUpdateMenu)(int which);
  int (*macroUpdateTitleBar)();
  // The manikin: its presentation mode, the car entry's pick.
  int (*setPresModeFromManikin)();
  int (*carEntryStopAdding)();
  // The windows the options follow.
  int (*optimalAnglesSetUserDefined)();
  int (*hpointSetUserDefined)();
  int (*motionRangeSetUserDefined)();
  int (*motionRangesButtonPressed)(int code);
  int (*moveJointSelectInit)(int mode);
  int (*preadjustmentPointUpdate)();
  int (*autosaveReInit)();
  int (*motionDatabaseChanged)(const char* path);
  int (*h30PostureModelGetEntries)(tBodyMeasStringList* list, int* active);
  int (*h30PostureModelSetActEntry)(int number);
  // The colour editor and the skin previews.
  int (*colMatInit)(const ColorMaterial* material, DM_ID caller,
                    void (*callback)(const ColorMaterial* edited), ColorMaterial** slot);
  int (*checkGIF)(const char* path);
  // Operations of the program that windows start: the posture computation
  // and its restrictions, data sets, manikin creation, autosave, the
  // wizards, the automatic analysis's records.
  int (*autoMove)(long manikin, tAnimParam* options, long* diag, int seatInteraction, int update,
                  int undo);
  int (*autoMoveEvaluateDiagFlag)(long diag);
  int (*autoMoveUpdateManikin)(long manikin);
  int (*isStandingPostureModel)(long model);
  int (*setAutoMoveState)(int state);
  int (*setNeutralPosture)(long manikin);
  int (*stopAutoMove)();
  int (*updateAutmovRestrictions)();
  int (*updateRestrictionStates)();
  int (*loadDataSet)(long type, const char* name);
  int (*dataSetDirectory)(long type, long dirType, char* directory, int size);
  int (*exportActiveManikinParameter)(const char* name);
  int (*createManikin)(const char* name, const tManDefinition* state,
                       const tManCreationParams* typology, const char* shoeModel, long* manikinOut);
  long (*createTemporaryManikin)(const char* name);
  int (*getModelBase)(long* code);
  int (*autosaveActivate)();
  int (*autosaveDeactivate)();
  int (*autosaveInfoClear)();
  int (*autosaveIsActive)();
  int (*wizardIsRunning)();
  int (*wizardCancel)();
  int (*autoAnalysisRecordCount)();
  const AutoAnaResultRecord* (*autoAnalysisRecord)(int index);
};

// The one table.
tKvServiceHooks& KV_ServiceHooks();

// Calls an entry of the table; an empty one gives the result type's zero.
template <typename R, typename... P, typename... A>
R KV_CallHook(R (*hook)(P...), A... args) {
  if (!hook) return R();
  return hook(args...);
}

#endif  // KORVEL_APP_KVHOOKS_H
