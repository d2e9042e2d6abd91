/*
 * Carries the name of a skeleton point between a picking window, the options dialog and the
 * kernel. A pick arrives in KV_PreadjustementPointPicked and fills the window's field; applying
 * copies that text into the options' field and announces the change; the update function brings
 * the kernel's point back into both fields and the tool tips. Whether a selection is running is
 * read from the visibility of the select button, not from a flag, so the two buttons must be
 * switched together.
 */
#include "app/posture/preadjpoint.h"

#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/options.h"
#include "app/core/optsections.h"
#include "app/toolkit/kvmancheck.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_PreadjustementPoint";
constexpr const char* kNone = "-----------";
constexpr std::size_t kMaxToolTip = 63000;

bool g_registered = false;

long ActiveManikin() {
  long id = 0;
  // A failed call and identifiers of 0 or less both become -1, so callers need only test for a
  // positive number.
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : -1;
}
DM_ID WindowField() { return KV_FindObject("W_KV_PreadjustementPoint.ET_SkeletonPoint"); }
DM_ID OptionsField() {
  DM_ID group = GetIDPreadjustmentPoint();
  return group ? DM_PathToID(group, "ET_SkeletonPoint") : 0;
}
std::string Content(DM_ID field) {
  const char* s = field ? BdmGetString(field, DMA_content, 0) : nullptr;
  return s ? s : "";
}
void Show(long number) {
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

void UpdateFn(int) { KV_PreadjustementPointUpdate(); }

int Stop(int) {
  DM_ID select = KV_FindObject("W_KV_PreadjustementPoint.PB_Select");
  DM_ID stop = KV_FindObject("W_KV_PreadjustementPoint.PB_Stop");
  // A visible select button means that no selection is running. This makes Stop harmless to
  // repeat, and applying and cancelling can call it unconditionally.
  if (select && BdmGetBoolean(select, DMA_visible, 0)) return 0;
  // The buttons change before the selection is reset: Stop is also the selection's cancel
  // function, and a nested call then ends at the test above.
  if (select) BdmSetBoolean(select, DMA_visible, 0, 1);
  if (stop) BdmSetBoolean(stop, DMA_visible, 0, 0);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

}  // namespace

extern "C" {

int KV_PreadjustementPointInit() {
  if (DM_ID w = WindowField()) BdmSetString(w, DMA_content, 0, Content(OptionsField()).c_str());
  return 0;
}

int KV_PreadjustementPointPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  const long m = ActiveManikin();
  if (m <= 0) {
    Show(10);
    return 1;
  }
  // An empty pick is no error; the field keeps its text.
  if (!selected->first) return 0;
  const KDS_InputElem* e = selected->first;
  if (e->kind != KDS_INPUT_MANIKIN || !e->payload.manikin.name) return 0;
  KDS_ManikinSelection data{};
  if (KV_MapManikinPartToSelectData(m, e->payload.manikin.name, &data) == 0 && data.name &&
      *data.name)
    if (DM_ID w = WindowField()) BdmSetString(w, DMA_content, 0, data.name);
  // Released outside the condition, since a name may be there even when it was not used.
  if (data.name) StrFreeF2(&data.name, __FILE__, __LINE__);
  return 0;
}

int KV_PreadjustementPointSelect() {
  if (ActiveManikin() <= 0) {
    Show(10);
    return 10;
  }
  const int rc = KV_InitSelection(0, 0, 2, 0, KV_PreadjustementPointPicked, Stop, 47);
  // The buttons swap only after the selection has started; otherwise Stop would take a failed
  // start for a running one.
  if (rc == 0) {
    if (DM_ID b = KV_FindObject("W_KV_PreadjustementPoint.PB_Select"))
      BdmSetBoolean(b, DMA_visible, 0, 0);
    if (DM_ID b = KV_FindObject("W_KV_PreadjustementPoint.PB_Stop"))
      BdmSetBoolean(b, DMA_visible, 0, 1);
  }
  return rc;
}

int KV_PreadjustementStopSelect() { return Stop(0); }

int KV_PreadjustementPointApply() {
  DM_ID options = OptionsField();
  if (!options) return 8;
  const std::string name = Content(WindowField());
  if (BdmSetString(options, DMA_content, 0, name.c_str()) != 0) return 8;
  // Announced only once the field holds the new name, since the options' handling reads it from
  // there.
  KV_OptionsChanged(0);
  Stop(0);
  return 0;
}

int KV_PreadjustementPointCancel() {
  Stop(0);
  if (DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 0);
  return 0;
}

int KV_PreadjustementPointSetToolTips(const char* name) {
  if (!name) return 3;
  const char* lead = KV_GetStringFromISA("TX_KV_ActPrePositionPointDP");
  std::string tip = std::string(lead ? lead : "") + " " + name;
  if (tip.size() > kMaxToolTip) tip.resize(kMaxToolTip);
  const DM_Attribute a = KV_GetUserAttribute(".toolhelp");
  if (!a) return 0;
  for (const char* box : {"W_KV_AutomaticMovement.GB_Options.CB_PrePosition",
                          "W_KV_AnimationSimulator.GB_Options.CB_PrePosition"})
    if (DM_ID b = KV_FindObject(box))
      if (BdmSetString(b, a, 0, tip.c_str()) != 0) return 8;
  return 0;
}

int KV_PreadjustementPointUpdate() {
  if (GetApplicationName() == 2) return 0;
  const long m = ActiveManikin();
  if (m > 0) {
    char* name = nullptr;
    const long rc = KVS_GetPreAdjustmentPoint(m, &name);
    // A failed call, a null name and an empty name are treated alike: placeholder and message 410.
    if (rc != KVSERR_OK || !name || !*name) {
      for (DM_ID f : {WindowField(), OptionsField()})
        if (f) BdmSetString(f, DMA_content, 0, kNone);
      Show(410);
    } else {
      for (DM_ID f : {WindowField(), OptionsField()})
        if (f) BdmSetString(f, DMA_content, 0, name);
      KV_PreadjustementPointSetToolTips(name);
    }
    if (name) kvsFreeString(&name);
  } else if (DM_ID w = KV_FindObject(kWindow); w && BdmGetBoolean(w, DMA_visible, 0)) {
    KV_PreadjustementPointCancel();
  }
  if (!g_registered) {
    // Set before registering, so an update running during the registration cannot register a
    // second time.
    g_registered = true;
    KV_AddUpdateFunction("", 164, UpdateFn);
  }
  return 0;
}

}  // extern "C"

void KV_PreadjustementPointResetState() {
  // The arguments must match those of the registration.
  if (g_registered) KV_RemUpdateFunction("", 164, UpdateFn);
  g_registered = false;
}
