#include "app/analysis/compskin.h"

#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/konvGOD.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_Main";
constexpr const char* kUndo = "TX_KV_ComputeSkin";
constexpr int kRecComputeSkin = 70;

long g_counter = 0;
tSkinSurfaceSource g_source = nullptr;

long Surfaces(long man, long index, kvs_geometry_object* surface, long* more) {
  return g_source ? g_source(man, index, surface, more)
                  : KVS_CalcSurfaces(man, index, surface, more);
}

int Message(long number, const char* function = nullptr) {
  if (function)
    KV_MessageModule(kWindow, "MP", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     function, MSG_PAR_END);
  else
    KV_MessageModule(kWindow, "MP", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// One surface into the store, the environment and the group.  0, 54 (its
// message shown) or the group step's code.
int Store(const kvs_geometry_object& surface, long layer, long group, bool* made) {
  unsigned long local = 0, global = 0;
  long changed = 0;
  char* unique = nullptr;
  if (KGS_Create(surface.type, layer, surface.name ? surface.name : "", &changed, &local, &global,
                 &unique) != 0) {
    if (unique) StrFreeF2(&unique, __FILE__, __LINE__);
    return Message(54, "KGS_Create");
  }
  const std::string name = unique ? unique : "";
  if (unique) StrFreeF2(&unique, __FILE__, __LINE__);
  // The object exists from here on: it goes into the undo step whatever
  // follows.
  KV_GeoUndoAddObjectByLocInd(surface.type, local);
  *made = true;
  if (KGS_SetData(local, &surface) != 0) return Message(54, "KGS_SetData");
  long type = surface.type, localId = static_cast<long>(local),
       globalId = static_cast<long>(global);
  const tGeoIDList one{1, &type, &localId, &globalId};
  const tIDList none{0, nullptr};
  if (KV_AddObjectsToEnvironment(&one, &none) != 0)
    return Message(54, "KV_AddObjectsToEnvironment");
  return KV_AddElementToGeoGroup(name.c_str(), group);
}

// The macro command ComputeSkin (no arguments).
bool SkinCommand(const std::string& name, Tcl_Interp*, int, const char*[], int* rc) {
  if (name != "ComputeSkin") return false;
  if (rc) *rc = KV_ComputeSkin();
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(SkinCommand); }
} g_installCommands;

}  // namespace

extern "C" {

void KV_ComputeSkinSetSource(tSkinSurfaceSource source) { g_source = source; }

int KV_ComputeSkin() {
  long man = 0;
  if (KVS_GetActiveManikin(&man) != KVSERR_OK || man <= 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  KV_SetGUIWaitCursor(1);
  KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  long counter = ++g_counter, group = 0;
  if (const int rc = KV_CreateGeoGroup("SKIN", &counter, &group)) {
    KV_GeoUndoCancelUndo();
    KV_SetGUIWaitCursor(0);
    return rc;
  }
  if (counter > g_counter) g_counter = counter;
  KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
  char* groupText = nullptr;
  KGS_GetName(static_cast<unsigned long>(group), &groupText);
  const std::string groupName = groupText ? groupText : "";
  if (groupText) StrFreeF2(&groupText, __FILE__, __LINE__);

  const long layer = KV_GetDefaultLayer(2);
  int result = 0;
  bool made = false;
  long more = 1;
  for (long i = 0; more && result == 0; ++i) {
    kvs_geometry_object surface{};
    more = 0;
    const long rc = Surfaces(man, i, &surface, &more);
    if (rc == KVSERR_INVALID_SKIN_SURF_NAME) {
      // An entry this manikin has no surface for (shoes he does not wear
      // ...): the kernel's sequence goes on with the next one.
      DestroyGeoObjCont(&surface);
      continue;
    }
    if (rc != KVSERR_OK) {
      DestroyGeoObjCont(&surface);
      result = Message(63);
      break;
    }
    if (surface.type == GT_POLYNOMIAL_SURFACE) {
      kvs_geometry_object converted{};
      if (konvGeoObjDataC(&surface, GT_BSPLINE_SURFACE, &converted) != 0) {
        DestroyGeoObjCont(&converted);
        DestroyGeoObjCont(&surface);
        result = Message(63);
        break;
      }
      // The converted record carries the surface's name.
      converted.name = surface.name;
      surface.name = nullptr;
      DestroyGeoObjCont(&surface);
      surface = converted;
    }
    result = Store(surface, layer, group, &made);
    DestroyGeoObjCont(&surface);
  }
  Surfaces(man, -1, nullptr, nullptr);
  KV_SetGUIWaitCursor(0);
  if (!made) {
    // Nothing to keep: no undo step, no empty group.
    KV_GeoUndoCancelUndo();
    if (!groupName.empty()) KV_UtilDeleteGeoObject(groupName.c_str());
    return result;
  }
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  if (result == 0 && KV_MacroRecordMode()) KV_MacroRecordCommand(kRecComputeSkin);
  // The step is closed also after a failure, so that the next geometry step
  // of any window stands on its own.
  if (const int rc = KV_GeoUndoSetUndo(kUndo)) Message(rc);
  return result;
}

}  // extern "C"
