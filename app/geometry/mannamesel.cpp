// The manikin element name entry.
#include "app/geometry/mannamesel.h"

#include <cctype>
#include <string>

#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Set together with g_object once KV_ManikinNameSelectInitSel has started a pick, and cleared
// together by Cancel. KV_ManikinNameSelectPicked gets no object, so it finds its record and field
// through these two; null means no pick runs.
tManNameSelectRecord* g_running = nullptr;
DM_ID g_object = 0;

tManNameSelectRecord* Rec(DM_ID object) {
  return static_cast<tManNameSelectRecord*>(KV_SelectUtilGetRecord(object));
}

DM_ID NameField(DM_ID object) { return object ? DM_PathToID(object, "ET_Name") : 0; }

// Copies the text, so it stays usable after SetField overwrites the field. A missing field or null
// content gives an empty string.
std::string FieldText(DM_ID object) {
  DM_ID et = NameField(object);
  const char* text = et ? BdmGetStringEx(et, DMA_content, 0, 0) : nullptr;
  return text ? text : "";
}

void SetField(DM_ID object, const std::string& text) {
  if (DM_ID et = NameField(object)) BdmSetString(et, DMA_content, 0, text.c_str());
}

// Folds a failed query and an id of 0 or less into 0, so callers test one value.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// Takes the highlight off the record's element (no redraw); true when one
// was shown.
bool Unhighlight(tManNameSelectRecord* r) {
  if (!r || !r->highlighted) return false;
  // The last argument 1 takes the highlight off, where KV_ManikinNameSelectPicked passes 0 to set
  // it. Manikin, type and index must still be those it was set with.
  KDS_Manikin_HighLight(static_cast<KDS_Manikin>(r->highlightManikin), r->highlightType,
                        r->highlightIndex, 1);
  r->highlighted = 0;
  return true;
}

// The element's id and preferred name; false when either mapping fails.
bool Preferred(long manikin, long kind, const std::string& name, long* id, std::string* shown) {
  char* preferred = nullptr;
  // Goes from name to id and from that id back to its preferred name. After a failure *id may
  // already be changed, so callers use it only when this returns true.
  if (KVS_MapName2Id(manikin, kind, name.c_str(), id) != KVSERR_OK ||
      KVS_MapId2Name(manikin, kind, *id, OF_INDIVIDUAL_PREFERED, &preferred) != KVSERR_OK) {
    kvsFreeString(&preferred);
    return false;
  }
  *shown = preferred ? preferred : name;
  kvsFreeString(&preferred);
  return true;
}

// Ends the pick; `byCall` also resets the selection framework (the
// framework itself calls with 0 when another interaction takes over).
int Cancel(int byCall) {
  tManNameSelectRecord* r = g_running;
  const DM_ID object = g_object;
  // Both globals are cleared before the framework is called, so a nested or second Cancel finds no
  // record and returns 0.
  g_running = nullptr;
  g_object = 0;
  if (!r || !r->running) return 0;
  r->running = 0;
  KV_SelectUtilSetVisible(object, "PB_Stop", 0);
  KV_SelectUtilSetVisible(object, "PB_Select", 1);
  if (byCall) {
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
  }
  if (Unhighlight(r)) UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

}  // namespace

extern "C" {

long KV_ManikinNameSelectKindBits(long kind) {
  switch (kind) {
    case MPM_SKELETON:
      return 4;
    case MPM_JOINT:
      return 1;
    case MPM_BODYPOINT:
      return 2;
    case MPM_ELEMENT_NORMAL:
      return 8;
    case MPM_SURFACE:
      return 32;
    case MPM_SKINPOINT:
      return 16;
    // The sum of skeleton, joint, body point and element normal: 4 + 1 + 2 + 8.
    case MPM_INNER_MODEL:
      return 15;
    case MPM_OUTER_MODEL:
      return 240;
    // Includes the 2304 of the skin surface but not the 4096 of MPM_ELEMENT.
    case MPM_COMPLETE_MODEL:
      return 11775;
    case MPM_ACTIVE_SKINPOINT:
      return 64;
    case MPM_ELEMENT:
      return 4096;
    case MPM_SKIN_SURFACE:
      return 2304;
    default:
      return 0;
  }
}

int KV_ManikinNameSelectInit(DM_ID object, tManNameSelectOk ok, tManNameSelectError error,
                             long user, long mask) {
  // A second call on the same object reuses its record and replaces the callbacks, user value and
  // mask.
  tManNameSelectRecord* r = Rec(object);
  if (!r) {
    r = static_cast<tManNameSelectRecord*>(MemAlloc0F2(sizeof *r, __FILE__, __LINE__));
    if (!r) return 8;
    KV_SelectUtilKeep(r);
    if (KV_SelectUtilSetRecord(object, r) != 0) return 8;
  }
  r->ok = ok;
  r->error = error;
  r->user = user;
  r->mask = mask;
  r->selected = -1;
  r->running = 0;
  return 0;
}

int KV_ManikinNameSelectGetManNameAndId(DM_ID object, const char** name, long* id) {
  if (!name) return 3;
  DM_ID et = NameField(object);
  *name = et ? BdmGetStringEx(et, DMA_content, 0, 0) : nullptr;
  if (!*name) *name = "";
  // The id is 0 unless the running pick belongs to this very object; during that pick it can also
  // be -1, when nothing is selected.
  if (id) *id = g_running && g_object == object ? g_running->selected : 0;
  return 0;
}

int KV_ManikinNameSelectSetManName(DM_ID object, const char* name) {
  SetField(object, name ? name : "");
  return 0;
}

int KV_AutonomTopologySelectSetName(DM_ID object, const char* name) {
  return KV_ManikinNameSelectSetManName(object, name);
}

int KV_ManikinNameSelectClearManName(DM_ID object) {
  SetField(object, "");
  if (g_running && g_object == object && Unhighlight(g_running)) {
    g_running->selected = -1;
    UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  }
  return 0;
}

int KV_ManikinNameSelectETModified(DM_ID object) {
  tManNameSelectRecord* r = Rec(object);
  std::string name = FieldText(object);
  // Body point abbreviations are upper case.
  if (name.size() <= 4) {
    // toupper needs a value in the unsigned char range, hence the inner cast. "abc" becomes "ABC",
    // while five or more characters stay as typed.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetField(object, name);
  }
  int rc = 0;
  long id = 0;
  const long manikin = ActiveManikin();
  if (!manikin) {
    rc = 10;
  } else {
    char* element = nullptr;
    long kind = 0;
    // One common bit is enough: a body point (2) passes mask 66, a joint (1) does not and gives
    // 262. Without a record the mask counts as 0 and each kind is refused.
    if (KVS_MapElement2Type(manikin, name.c_str(), &element, &kind) != KVSERR_OK ||
        !(KV_ManikinNameSelectKindBits(kind) & (r ? r->mask : 0))) {
      rc = 262;
    } else {
      std::string shown;
      if (Preferred(manikin, kind, name, &id, &shown)) {
        SetField(object, shown);
        if (r) r->selected = id;
      } else {
        rc = 23;
      }
    }
    kvsFreeString(&element);
  }
  if (g_running && Unhighlight(g_running)) {
    g_running->selected = -1;
    UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  }
  // The callbacks run last, when field and highlight are settled. `ok` gets the checked text, not
  // the preferred form now in the field.
  if (r) {
    if (rc) {
      if (r->error) r->error(rc, r->user);
    } else if (r->ok) {
      r->ok(name.c_str(), id, r->user);
    }
  }
  return rc;
}

int KV_ManikinNameSelectInitSel(DM_ID object) {
  tManNameSelectRecord* r = Rec(object);
  if (!r) return 1;
  long status = 29;
  // Compares the whole mask, not single bits: 66 (64 + 2) gets 5, but 3 matches no case and keeps
  // 29.
  switch (r->mask) {
    case 1:
    case 66:
      status = 5;
      break;
    case 2:
    case 4096:
      status = 25;
      break;
    case 4:
      status = 47;
      break;
    case 128:
      status = 37;
      break;
    case 512:
      status = 28;
      break;
    case 4162:
      status = 15;
      break;
    default:
      break;
  }
  const int rc = KV_InitSelection(0, 0, static_cast<int>(r->mask), 0, KV_ManikinNameSelectPicked,
                                  Cancel, status);
  if (rc) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // Reached only after the framework accepted the pick, so a failed start leaves the globals and
  // both buttons as they were.
  g_running = r;
  g_object = object;
  r->running = 1;
  KV_SelectUtilSetVisible(object, "PB_Select", 0);
  KV_SelectUtilSetVisible(object, "PB_Stop", 1);
  return 0;
}

int KV_ManikinNameSelectCancel() { return Cancel(1); }

int KV_ManikinNameSelectPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  tManNameSelectRecord* r = g_running;
  const KDS_InputElem* first = selected->first;
  // Only the first element of the list counts. Without a running pick, with an empty list or with
  // a hit of another kind nothing changes.
  if (!r || !first || first->kind != KDS_INPUT_MANIKIN) return 1;
  const KDS_ManikinSelection& hit = first->payload.manikin;
  const long kind = KDS_Manikin_SelectToManPartMode(hit.selType);
  const int type = KDS_Manikin_SelectToAuswType(hit.selType);
  const std::string picked = hit.name ? hit.name : "";
  long id = 0;
  std::string shown;
  if (!Preferred(hit.manId, kind, picked, &id, &shown)) {
    if (r->error) r->error(23, r->user);
    return 23;
  }
  SetField(g_object, shown);
  // Must come before the highlight fields are overwritten, since it needs the old values. It does
  // not redraw; the one update below shows both changes.
  Unhighlight(r);
  r->selected = id;
  r->highlightManikin = hit.manikin;
  r->highlightType = type;
  r->highlightIndex = hit.pickIndex;
  // Stays 0 when the highlight call fails, so Unhighlight later has nothing to take off.
  r->highlighted =
      KDS_Manikin_HighLight(static_cast<KDS_Manikin>(hit.manikin), type, hit.pickIndex, 0) == 0;
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  if (r->ok) r->ok(picked.c_str(), id, r->user);
  return 0;
}

}  // extern "C"
