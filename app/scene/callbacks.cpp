// The scene folder's dialog callbacks, grouped by window, and its calls
// upwards.
#include "app/scene/callbacks.h"

#include "app/core/kvcallbacks.h"
#include "app/scene/ParaObjectWindow.h"
#include "app/scene/ParamSceneWindow.h"
#include "app/scene/softwaremodulecall.h"

namespace {

const DM_FuncMap kModels[] = {
    // External programs.
    KV_ROW(KV_SoftwareModuleCallInit),
    KV_ROW(KV_SoftwareModuleCallActionChgd),
    KV_ROW(KV_SoftwareModuleCallUpdate),
    KV_ROW(KV_SoftwareModuleCallOpen),
    KV_ROW(KV_SoftwareModuleCallOpenConfig),
    KV_ROW(KV_SoftwareModuleCallStart),
    // The parametric scene.
    KV_ROW(KV_ParamSceneInit),
    KV_ROW(KV_ParamSceneAddParaObject),
    KV_ROW(KV_ParamSceneDelParaObject),
    KV_ROW(KV_ParamSceneParaObjectState),
    KV_ROW(KV_ParamSceneAddMeasureDef),
    KV_ROW(KV_ParamSceneDelMeasureDef),
    KV_ROW(KV_ParamSceneMeasureDefChgd),
    KV_ROW(KV_ParamSceneCurMeasureChgd),
    KV_ROW(KV_ParamSceneApply),
    KV_ROW(KV_ParamSceneSaveAs),
    KV_ROW(KV_ParamSceneOpen),
    KV_ROW(KV_ParamSceneParaObjectEdit),
    KV_ROW(KV_ParamSceneParaObjectTypeChgd),
    KV_ROW(KV_ParamSceneParaObjectUpdateCS),
    KV_ROW(KV_ParamSceneParaObjectOk),
    KV_ROW(KV_ParamSceneParaObjectClose),
    KV_ROW(KV_ParamSceneTempLibEdit),
    KV_ROW(KV_ParamSceneTempLibOk),
    KV_ROW(KV_ParamSceneCMCallback),
};

}  // namespace

void KV_RegisterScene(void) { KV_AddCallbackRows(KV_MODEL_ROWS, kModels); }
