// Creating a manikin.
#include "app/shell/manikincreate.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/geometry/niceskin.h"
#include "app/shell/kvdisplay.h"
#include "app/shell/kvgraphadmin.h"
#include "app/shell/kvmessage.h"
#include "app/shell/kvupdate.h"
#include "app/shell/kvworkspace.h"
#include "app/shell/options.h"
#include "app/shell/prefman.h"
#include "app/shell/undoredo.h"
#include "app/toolkit/select.h"
#include "base/msgfile.h"

namespace {

int Refused(long code) {
  KV_Message("W_KV_CreateManikin", KV_SEV_ERROR, KV_MB_OK, 16, nullptr, MSG_PAR_LONG, code,
             MSG_PAR_END);
  return 16;
}

int ShowInWorkspace(tWspContext* workspace, void*) {
  KV_WspManikinSetDisplay(workspace, 1);
  return 0;
}

}  // namespace

extern "C" {

int KV_CreateManikin(const char* name, const tManDefinition* state,
                     const tManCreationParams* typology, const char* shoeModel, long* manikinOut) {
  if (manikinOut) *manikinOut = 0;
  KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
  KV_SetRedo(nullptr, nullptr, nullptr, nullptr);
  long id = -1;
  if (const long rc = KVS_CreateManikin(name, state, typology, &id); rc != KVSERR_OK)
    return Refused(rc);
  if (shoeModel && *shoeModel) {
    if (const long rc = KVS_AttachShoes(id, shoeModel); rc != KVSERR_OK) {
      KVS_DeleteManikin(id);
      return Refused(rc);
    }
  }
  // The display record is made for the active manikin.
  if (const long rc = KVS_SetActiveManikin(id); rc != KVSERR_OK) return static_cast<int>(rc);
  if (manikinOut) *manikinOut = id;
  // Its display record, entered in the graphic administration.  A display
  // that has not started (the core's tests without one) shows nothing.
  int graph = 0;
  if (const int rc = KV_DisplayManikinCreate(id, &graph); rc != 0 && rc != 8) {
    KVS_DeleteManikin(id);
    if (manikinOut) *manikinOut = 0;
    KV_Message("W_KV_CreateManikin", KV_SEV_ERROR, KV_MB_OK, 16, nullptr, MSG_PAR_LONG,
               static_cast<long>(rc), MSG_PAR_END);
    return 16;
  }
  if (graph) {
    const tGAManikin entry{static_cast<int>(id), graph};
    if (id != static_cast<int>(id) || KV_GraphAdminInsertManikin(&entry) != 0) {
      KV_DisplayManikinDelete(graph);
      KVS_DeleteManikin(id);
      if (manikinOut) *manikinOut = 0;
      KV_Message("W_KV_CreateManikin", KV_SEV_ERROR, KV_MB_OK, 29, nullptr, MSG_PAR_LONG, 0L,
                 MSG_PAR_END);
      return 29;
    }
  }
  // The display preferences of the configuration, for a manikin the display
  // shows (a picture drawn with no workspace open applies them to the record
  // it makes for itself).
  if (graph) KV_PrefmanUpdateFromConfig(0);
  // The options for new manikins: seat, flexibility, posture model,
  // pre-adjustment posture and point, presentation skins.
  KV_OptionsSetForNewManikin(1, 255);
  // Every workspace shows it.
  KV_CallFuncForAllWorkspaces(ShowInWorkspace, nullptr);
  UpdateExistingWorkspaces(442);
  // The record learns its skin materials when it is first drawn: once the
  // workspaces have drawn it, the preferences reach those materials too.
  if (graph && KV_GetAllExistingWspCntxts()) KV_PrefmanUpdateFromConfig(0);
  KV_UpdateAnalysis(INT_MAX);
  // The skin menus follow the new manikin.
  if (graph) KV_SetPresModeFromManikin();
  // A selection that was running ends.
  KV_SelectInit();
  return 0;
}

int KV_GetModelBase(long* code) {
  long base = MODEL_M0597;
  if (const char* value = std::getenv("KV_MODELBASE")) {
    if (std::strcmp(value, "m1292") == 0)
      base = MODEL_M1292;
    else if (std::strcmp(value, "m0297") == 0)
      base = MODEL_M0297;
  }
  if (code) *code = base;
  return 0;
}

}  // extern "C"
