/*
 * Keeps three text fields, one highlighted skin point and the dialog's mask state in step while
 * the user moves along a cross section. KV_InitSelectCrossSect installs the pick and cancel
 * callbacks; a pick or a step then reads the point's state from the kernel, moves the highlight
 * and fills the fields. The name in ET_Name is the current point: stepping, accepting and updating
 * all start from it. The static g holds what is needed to undo a highlight and whether the update
 * function has been added. Cancelling takes back the highlight, the callbacks and the mask state.
 */
#include "app/analysis/crosssect.h"

#include <string>

#include "app/analysis/skinpts.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "graphic/kdspick.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_CrossSection";
constexpr int kSkinPointPart = 4;

// highlighted is meaningful only while nothingHighlighted is false: Unhighlight flips the flag and
// leaves the old identifier in place.
struct State {
  int graph = 0;
  int highlighted = -1;
  bool nothingHighlighted = true;
  bool registered = false;
};
State g;

// A failed call and an identifier of 0 or less both give 0, so callers can test the result
// directly.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// Hands the number back so that a caller can show a message and return it in one statement, as in
// return Msg(421).
int Msg(long number, const char* step = nullptr) {
  if (step)
    KV_MessageModule(kWindow, "MP", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, step,
                     MSG_PAR_END);
  else
    KV_MessageModule(kWindow, "MP", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

DM_ID Field(const char* name) { return KV_FindObject((std::string(kWindow) + "." + name).c_str()); }

std::string FieldText(const char* name) {
  DM_ID f = Field(name);
  const char* t = f ? BdmGetString(f, DMA_content, 0) : nullptr;
  return t ? t : "";
}

void SetField(const char* name, const std::string& text) {
  if (DM_ID f = Field(name)) KV_SetStringNoRule(f, DMA_content, 0, text.c_str());
}

// Takes over a string from the kernel: copies it, frees the original and turns null into an empty
// string. Callers pass the pointer through here after a failed call too, so a string set in spite
// of the failure is freed.
std::string Take(char* text) {
  std::string s = text ? text : "";
  if (text) StrFreeF2(&text, __FILE__, __LINE__);
  return s;
}

void Rule(bool value) { KV_CallBooleanRule("CrossSectChangeMaskState", value ? 1 : 0); }

KDS_Manikin Record() { return g.graph ? KV_DisplayManikinRecord(g.graph) : nullptr; }

// The last highlighted point back to normal.
int Unhighlight() {
  if (g.nothingHighlighted) return 0;
  KDS_Manikin record = Record();
  // On failure the flag stays false, so the next call tries to reset the same point again.
  if (!record || KDS_Manikin_HighLight(record, kSkinPointPart, g.highlighted, 1) != 0) return 1;
  g.nothingHighlighted = true;
  return 0;
}

// The old point goes back to normal first, because g can remember just one. The name is turned
// into the display's own identifier, which differs from the kernel identifier used for stepping.
int Highlight(const std::string& name) {
  if (Unhighlight() != 0) return 1;
  KDS_Manikin record = Record();
  int32_t id = -1;
  if (!record || KDS_Manikin_GetDarstId(record, kSkinPointPart, name.c_str(), &id) != 0 || id < 0 ||
      KDS_Manikin_HighLight(record, kSkinPointPart, id, 0) != 0)
    return 1;
  g.highlighted = id;
  g.nothingHighlighted = false;
  UpdateExistingWorkspaces(4);
  return 0;
}

void Show(const std::string& name, long kind, const std::string& individual, long state) {
  SetField("ET_Name", name);
  // Emptied when there is no individual name, so that the previous point's name does not linger.
  SetField("ET_IndividualName", kind == SP_IND_NAME_EXISTS ? individual : "");
  const char* t = KV_GetStringFromISA(state == SPS_ACTIVE ? "TX_KV_Active" : "TX_KV_Inactive");
  SetField("ET_Status", t ? t : "");
}

// State, name kind and individual name of a point; false when unreadable.
bool ReadState(long man, const std::string& name, long* state, long* kind,
               std::string* individual) {
  char* text = nullptr;
  const bool ok = KVS_GetSkinPointState(man, name.c_str(), state, kind, &text) == KVSERR_OK;
  *individual = Take(text);
  return ok;
}

int CancelFunc(int) { return KV_CancelSelectCrossSect(); }
void Updated(int) { KV_UpdateCrossSect(); }

}  // namespace

extern "C" {

int KV_InitSelectCrossSect() {
  const long man = ActiveManikin();
  if (!man) {
    Msg(10);
    return 1;
  }
  KDS_InputObject entry{};
  KDS_InputObjectList filter{0, &entry};
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    if (void* record = KV_DisplayManikinRecord(graph)) {
      entry = KDS_InputObject{KV_SELECT_MANIKIN, record, 80};
      filter.count = 1;
      g.graph = graph;
    }
  KV_SelectInit();
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetWorkFunc(KV_CrossSectPicked);
  KV_SelectSetCancelFunc(CancelFunc);
  KV_SelectSetSelectFilter(&filter);
  // Repeated starts must not add the update function a second time.
  if (!g.registered) {
    g.registered = true;
    KV_AddUpdateFunction(kWindow, 520, Updated);
  }
  Rule(false);
  return 0;
}

int KV_CrossSectPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  if (!selected->first) return 0;
  const KDS_ManikinSelection& item = selected->first->payload.manikin;
  const std::string name = item.name ? item.name : "";
  long state = 0, kind = 0;
  std::string individual;
  // Read before the display is touched, so an unreadable point leaves the highlight and the fields
  // as they were.
  if (!ReadState(item.manId, name, &state, &kind, &individual)) return 1;
  const int rc = Highlight(name);
  // The fields are filled even when highlighting failed; rc still reports that failure.
  Show(name, kind, individual, state);
  return rc;
}

// Maps the shown name to its identifier, that to its cross section, and the cross section to its
// list of points. The new point is found by position in this list and shown under its generic
// name, so the next step can start from ET_Name again.
int KV_NextSkinPoint(int step) {
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  const std::string name = FieldText("ET_Name");
  if (name.empty()) return Msg(421);
  long id = -1;
  if (KVS_MapName2Id(man, MPM_SKINPOINT, name.c_str(), &id) != KVSERR_OK) return Msg(35);
  char* section = nullptr;
  if (KVS_MapSkinPoint2CrossSection(man, id, &section) != KVSERR_OK) {
    Take(section);
    return Msg(23, "KV_NextSkinPoint - KVS_MapSkinPoint2CrossSection");
  }
  const std::string crossSection = Take(section);
  tIDList list{};
  if (KVS_GetSkinPointsOnCrossSection(man, crossSection.c_str(), &list) != KVSERR_OK ||
      list.count < 1) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_IDS);
    return Msg(23, "KV_NextSkinPoint - KVS_GetSkinPointsOnCrossSection");
  }
  const long n = list.count;
  // n marks a point that is not in the list; as n % n is 0, the step then counts from the first
  // entry.
  long i = n;
  for (long k = 0; k < n; ++k)
    if (list.ids[k] == id) {
      i = k;
      break;
    }
  // Round the ring for steps of any size and sign.
  const long at = (((n + i + step) % n) + n) % n;
  // With n = 5, i = 4 and step 1, (5 + 4 + 1) % 5 gives 0, the first entry. With i = 1 and step
  // -12 the inner remainder is -6 % 5 = -1, and adding 5 makes it 4.
  const long next = list.ids[at];
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_IDS);
  char* text = nullptr;
  if (KVS_MapId2Name(man, MPM_SKINPOINT, next, OF_GENERIC, &text) != KVSERR_OK) {
    Take(text);
    return Msg(23, "KV_NextSkinPoint - KVS_MapId2Name");
  }
  const std::string nextName = Take(text);
  long state = 0, kind = 0;
  std::string individual;
  if (!ReadState(man, nextName, &state, &kind, &individual))
    return Msg(23, "KV_NextSkinPoint - KVS_GetSkinPointState");
  const int rc = Highlight(nextName);
  Show(nextName, kind, individual, state);
  return rc;
}

// The kernel is changed first; the skin points window, the fields and the display follow only when
// that succeeded.
int KV_AcceptSkinPoint() {
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  const std::string name = FieldText("ET_Name");
  if (name.empty()) return Msg(421);
  long state = 0, kind = 0;
  std::string individual;
  if (!ReadState(man, name, &state, &kind, &individual))
    return Msg(23, "KV_AcceptSkinPoint - KVS_GetSkinPointState");
  if (state == SPS_ACTIVE) {
    Msg(36);
    return 0;
  }
  if (kind == SP_IND_NAME_EXISTS) return 0;
  if (KVS_SetSkinPointState(man, SPAM_SPECIFIED, name.c_str(), SPS_ACTIVE) != KVSERR_OK)
    return Msg(23, "KV_AcceptSkinPoint - kvsssh");
  KV_AddSkinPoint(man, name.c_str());
  // SPS_ACTIVE is passed because state still holds the value read before the change.
  Show(name, kind, individual, SPS_ACTIVE);
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(512);
  return 0;
}

// Shows no message of its own. An empty name field or a missing active manikin means there is
// nothing to refresh and gives 0; other failures give 1.
int KV_UpdateCrossSect() {
  const std::string name = FieldText("ET_Name");
  if (name.empty()) return 0;
  long man = 0;
  const long rc = KVS_GetActiveManikin(&man);
  if (rc != KVSERR_OK || man <= 0) return rc == KVSERR_NO_ACTIVE_MANIKIN ? 0 : 1;
  long state = 0, kind = 0;
  std::string individual;
  if (!ReadState(man, name, &state, &kind, &individual)) return 1;
  Show(name, kind, individual, state);
  return 0;
}

// The highlight is taken back before the workspaces are redrawn, so that the redraw shows the
// point as normal.
int KV_CancelSelectCrossSect() {
  Unhighlight();
  UpdateExistingWorkspaces(4);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  Rule(true);
  return 0;
}

int KV_CrossSectHighlighted() { return g.nothingHighlighted ? -1 : g.highlighted; }

// Forgets the state only; the display and the selection callbacks are not touched.
void KV_CrossSectReset() { g = State{}; }

}  // extern "C"
