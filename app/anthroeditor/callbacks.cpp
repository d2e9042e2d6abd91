// The anthropometry editor folder's dialog callbacks, grouped by window, and its calls
// upwards.
#include "app/anthroeditor/callbacks.h"

#include "app/anthroeditor/kvanthroeditor.h"
#include "app/core/kvcallbacks.h"

namespace {

const DM_FuncMap kModels[] = {
    // The anthropometry editor launch.
    KV_ROW(KV_LaunchAnthroEditor),
};

}  // namespace

void KV_RegisterAnthroEditor(void) { KV_AddCallbackRows(KV_MODEL_ROWS, kModels); }
