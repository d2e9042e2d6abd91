// The parametric scene window "W_KV_ParametricalScene": the table of the
// scene's objects, the measure definitions and the current values of the
// measures the objects follow, labels on or off, apply, open and save.
// The window's tables hold the definitions and the current values while the
// program runs; the program's current measures are kept equal to the
// current-measures table.  Callbacks return 0 or a message number.
//
// A text that a scene operation throws beneath a callback (an unknown
// measure during a refresh, a relation failure) is shown as error 23 with
// the text, and the callback returns 23.  GUI thread only.
//
// The scene window "W_KV_ParametricalScene" (main window: Tools, "Parametric
// scene..."): the objects table (default names "ParaObject_NN", a taken name
// skipped), the measure definitions (their checks: duplicate names, limits
// that are numbers and in order, a current value moved by a changed limit; a
// definition still in use is kept), the current values of the measures the
// objects follow (within their limits; they move the placed systems at once,
// the geometry at the next apply), apply with the progress window, open and
// save.
#ifndef KORVEL_APP_SCENE_PARAMSCENEWINDOW_H
#define KORVEL_APP_SCENE_PARAMSCENEWINDOW_H

#include <string>

#include "app/scene/ParameterValue.h"
#include "platform/dialog/dm.h"

// The window's tables read into a map and a list.
CurrentMeasures PSW_ReadCurrentMeasures();
MeasureDefinitions PSW_ReadDefinitions();
// "\nname" for each name, at most ten, then "...\n".
std::string PSW_NameList(const std::vector<std::string>& names);

extern "C" {

int KV_ParamSceneInit();
int KV_ParamSceneAddParaObject(DM_ID table);
int KV_ParamSceneDelParaObject(DM_ID table);
int KV_ParamSceneParaObjectState(DM_ID table, int row);
int KV_ParamSceneAddMeasureDef(DM_ID table);
int KV_ParamSceneDelMeasureDef(DM_ID table);
// `previous`: the cell's text before the edit (null: the table's save
// container).
int KV_ParamSceneMeasureDefChgd(DM_ID table, int row, int column, const char* previous);
int KV_ParamSceneCurMeasureChgd(DM_ID table, int row, int column, const char* previous);
int KV_ParamSceneApply();
int KV_ParamSceneSaveAs();
int KV_ParamSceneOpen();
// Rebuilds the current-measures table from the objects' measures.
int KV_ParamSceneRefreshCurrentMeasures();
// Forgets the default-name counters and the first-call flags of this
// window and the object window (tests).
void KV_ParamSceneReset();

}  // extern "C"

#endif  // KORVEL_APP_SCENE_PARAMSCENEWINDOW_H
