// The collision check of the in-between animation: the object list, its
// picking and the per-frame check with the collision table.
#include "app/geometry/colcheck.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"

#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/korvelpartnames.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "miscgeom/collisionsutil.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"

namespace {

constexpr const char* kWin = "W_KV_CheckCollisions";
constexpr int kManyObjects = 150;

struct Entry {
  std::string name;
  unsigned long id;
  long type;
};

struct State {
  std::vector<Entry> objects;
  bool haveList = false;
  int precision = 3;
  long checked = 1;
  bool picking = false;
  bool updateRegistered = false;
  bool clearRegistered = false;
} g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWin) + "." + path).c_str()); }
DM_ID ListBox() { return Obj("GB_Geometry.LB_UsedGeometry"); }
DM_ID Table() { return Obj("GB_Collisions.TF_Collisions"); }
DM_ID AnimSwitch() { return KV_FindObject("W_KV_AnimationInBetween.CB_CheckCollisions"); }
bool Checked(DM_ID o) { return o && BdmGetBoolean(o, DMA_active, 0) != 0; }
void SetChecked(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_active, 0, on ? 1 : 0);
}

// Calls a list-box rule with the list box and the name; its integer answer
// (0 when it gives none).
int ListRule(const char* rule, const char* name) {
  DM_Value args[2]{};
  args[0].type = DT_object;
  args[0].value.object = ListBox();
  args[1].type = DT_string;
  args[1].value.string = const_cast<char*>(name);
  DM_Value result{};
  result.type = DT_integer;
  if (!DM_CallRule(KV_GetDialogID(), rule, 2, args, &result)) {
    DM_ErrorCode codes[16];
    while (DM_QueryError(codes, 16, 0)) {
    }
    return 0;
  }
  if (result.type == DT_integer) return static_cast<int>(result.value.integer);
  if (result.type == DT_boolean) return result.value.boolean ? 1 : 0;
  if (result.type == DT_string && result.value.string) return std::atoi(result.value.string);
  return 0;
}

KDS_Manikin ManikinRecord(long man) {
  int graph = 0;
  if (man <= 0 || KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) != 0)
    return nullptr;
  return KV_DisplayManikinRecord(graph);
}

void ClearHighlight() {
  if (KDS_Manikin m = ManikinRecord(g.checked)) {
    KDS_Manikin_HighLightTotal(m, 1);
    KDS_Manikin_Update(m);
  }
  UpdateExistingWorkspaces(4);
}

int (*g_addAnimationCheck)() = nullptr;
int (*g_disableAnimationCheck)(int) = nullptr;

// The animation's check is switched off when nothing is left to check.
void ListEmptied() {
  if (g.objects.empty() && g_disableAnimationCheck) g_disableAnimationCheck(1);
}

int Remove(const char* name) {
  for (auto it = g.objects.begin(); it != g.objects.end(); ++it)
    if (std::strncmp(it->name.c_str(), name, 257) == 0) {
      g.objects.erase(it);
      ListEmptied();
      return 0;
    }
  return 155;
}

void HighlightListed(int mode) {
  for (const Entry& e : g.objects) KV_SetHighlight_Element(e.id, mode);
}

int ToggleList(KDS_InputList* list);

int ToggleOne(const char* name, unsigned long id, long type) {
  if (type == GT_GROUP) {
    KDS_InputList members{0, nullptr};
    KDS_Input_InitList(&members);
    int rc = KV_HandleGroupList(static_cast<long>(id), &members) == 0 ? 0 : 1;
    if (rc == 0) rc = ToggleList(&members);
    KDS_Input_DeleteList(&members);
    return rc;
  }
  g.haveList = true;
  if (ListRule("CheckDoubleNameInLB", name) == 0) {
    KV_SetHighlight_Element(id, 0);
    ListRule("InsertStringToLBSelect", name);
    g.objects.push_back(Entry{name, id, type});
  } else {
    KV_SetHighlight_Element(id, 1);
    ListRule("DeleteLBString", name);
    if (const int rc = Remove(name)) return rc;
  }
  UpdateExistingWorkspaces(0xffff);
  return 0;
}

int ToggleList(KDS_InputList* list) {
  int count = 0;
  for (KDS_InputElem* e = list ? list->first : nullptr; e; e = e->next) ++count;
  if (count > kManyObjects) {
    if (DM_ID main = KV_FindObject("W_KV_Main")) BdmSetBoolean(main, DMA_visible, 0, 1);
    KV_Statusline(1);
    UpdateExistingWorkspaces(0xffff);
    KV_Statusline(48);
    UpdateExistingWorkspaces(0xffff);
  }
  DM_ID box = ListBox();
  if (box) BdmSetBoolean(box, DMA_visible, 0, 0);
  KV_SetGUIWaitCursor(1);
  int rc = 0;
  for (KDS_InputElem* e = list ? list->first : nullptr; e && rc == 0; e = e->next) {
    if (e->kind != KDS_INPUT_ENVIRON || e->payload.environ.payloadKind != 0) continue;
    const long type = e->payload.environ.storeType;
    unsigned long global = 0;
    if (KGS_GetGlobalIndex(type, static_cast<unsigned long>(e->payload.environ.storeId), &global) !=
        0) {
      rc = 1;
      break;
    }
    char* name = nullptr;
    if (KGS_GetName(global, &name) != 0 || !name) {
      StrFreeF2(&name, __FILE__, __LINE__);
      rc = 1;
      break;
    }
    rc = ToggleOne(name, global, type);
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  KV_SetGUIWaitCursor(0);
  if (box) BdmSetBoolean(box, DMA_visible, 0, 1);
  KV_Statusline(9);
  UpdateExistingWorkspaces(0xffff);
  return rc;
}

int ToggleName(const char* name) {
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound);
  if (notFound) return 23;
  return ToggleOne(name, global, type);
}

int Picked(KDS_InputList* selected) {
  int count = 0;
  for (KDS_InputElem* e = selected ? selected->first : nullptr; e; e = e->next) ++count;
  if (count == 0) return 0;
  KV_SetGUIWaitCursor(1);
  int rc = 0;
  if (count == 1) {
    const KDS_InputElem* e = selected->first;
    unsigned long global = 0;
    char* name = nullptr;
    if (e->kind == KDS_INPUT_ENVIRON && e->payload.environ.payloadKind == 0 &&
        KGS_GetGlobalIndex(e->payload.environ.storeType,
                           static_cast<unsigned long>(e->payload.environ.storeId), &global) == 0 &&
        KGS_GetName(global, &name) == 0 && name)
      rc = KV_SelectGeoParent(name, ToggleName);
    StrFreeF2(&name, __FILE__, __LINE__);
  } else {
    rc = ToggleList(selected);
  }
  if (rc)
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
  else if (g_addAnimationCheck)
    g_addAnimationCheck();  // the animation's frame against the changed list
  KV_SetGUIWaitCursor(0);
  return 0;
}

int PickCancelled(int) { return KV_CheckCollisionsSelectCancel(); }

void AddRows(int frame, const tCollisionRecordList& found) {
  DM_ID table = Table();
  if (!table) return;
  for (int r = 0; r < found.count; ++r) {
    const tCollisionRecord& c = found.records[r];
    const char* generic = getGenericPartNameByID(c.partId);
    long element = -1;
    char* individual = nullptr;
    if (!generic || KVS_MapName2Id(g.checked, MPM_ELEMENT, generic, &element) != 0 ||
        KVS_MapId2Name(g.checked, MPM_ELEMENT, element, OF_INDIVIDUAL, &individual) != 0 ||
        !individual) {
      StrFreeF2(&individual, __FILE__, __LINE__);
      continue;
    }
    std::string object;
    for (const Entry& e : g.objects)
      if (e.id == static_cast<unsigned long>(c.objectId)) object = e.name;
    char cols[6][50];
    std::snprintf(cols[0], sizeof cols[0], "%d", frame);
    std::snprintf(cols[1], sizeof cols[1], "%s", individual);
    std::snprintf(cols[2], sizeof cols[2], "%s", object.c_str());
    std::snprintf(cols[3], sizeof cols[3], "%.1f", c.distance);
    std::snprintf(cols[4], sizeof cols[4], "%.1f", c.tolerance);
    std::snprintf(cols[5], sizeof cols[5], "%.1f", c.tolerance - c.distance);
    StrFreeF2(&individual, __FILE__, __LINE__);
    const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
    bool known = false;
    for (int row = 2; row <= rows && !known; ++row) {
      auto cell = [&](int col) {
        const char* t = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row),
                                        static_cast<DM_UInt>(col));
        return std::string(t ? t : "");
      };
      known = cell(1) == cols[0] && cell(4) == cols[3] && cell(3) == cols[2] && cell(2) == cols[1];
    }
    if (known) continue;
    BdmSetInteger(table, DMA_rowcount, 0, rows + 1);
    for (int col = 1; col <= 6; ++col)
      KV_SetStringIdxNoRule(table, DMA_content, static_cast<DM_UInt>(rows + 1),
                            static_cast<DM_UInt>(col), cols[col - 1]);
  }
}

void ClearAll(void*) {
  while (!g.objects.empty()) {
    const std::string name = g.objects.back().name;
    KV_CheckCollisionsDelGeomFromLB(name.c_str());
  }
  ClearHighlight();
  if (DM_ID table = Table()) BdmSetInteger(table, DMA_rowcount, 0, 1);
  g.precision = 3;
  if (DM_ID sb = Obj("GB_Options.SB_Precision"))
    if (const DM_Attribute a = KV_GetUserAttribute(".curvalue")) KV_SetIntegerNoRule(sb, a, 0, 3);
  SetChecked(Obj("CB_DisplayError"), true);
  SetChecked(Obj("GB_Options.CB_StopOnCollision"), false);
  if (DM_ID w = KV_FindObject(kWin)) BdmSetBoolean(w, DMA_visible, 0, 0);
}

void UpdateFromBroadcast(int) { KV_CheckCollisionsUpdate(); }

}  // namespace

extern "C" {

int KV_CheckCollisionsInit() {
  if (!g.updateRegistered) {
    KV_AddUpdateFunction("", 1048592, UpdateFromBroadcast);
    g.updateRegistered = true;
  }
  KV_CheckCollisionsRegisterForNew();
  DM_ID sb = Obj("GB_Options.SB_Precision");
  const DM_Attribute a = KV_GetUserAttribute(".curvalue");
  return KV_CheckCollisionsSetPrecision(sb && a ? static_cast<int>(BdmGetInteger(sb, a, 0)) : 3);
}

int KV_CheckCollisionsSetPrecision(int precision) {
  g.precision = precision >= 1 && precision <= 3 ? precision : 3;
  return 0;
}

int KV_CheckCollisionsRegisterForNew() {
  if (!g.clearRegistered) {
    KV_RegisterClearAllCallback(ClearAll, nullptr);
    g.clearRegistered = true;
  }
  return 0;
}

int KV_CheckCollisionsGeomSelect() {
  for (const Entry& e : g.objects) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(e.name.c_str(), &local, &type, &global, &notFound);
    if (notFound) {
      KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_END);
      return 23;
    }
    KV_SetHighlight_Element(global, 0);
  }
  KV_SelectInit();
  g.picking = true;
  if (const int rc = KV_InitSelection(2, 0, 0, 4194048, Picked, PickCancelled, 9)) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    KV_CheckCollisionsSelectCancel();
    return rc;
  }
  return 0;
}

int KV_CheckCollisionsSelectCancel() {
  if (!g.picking) return 0;
  g.picking = false;
  HighlightListed(1);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1);
  if (DM_ID b = Obj("GB_Geometry.PB_Select")) BdmSetBoolean(b, DMA_visible, 0, 1);
  UpdateExistingWorkspaces(0xffff);
  return 0;
}

int KV_CheckCollisionsDelGeomFromLB(const char* name) {
  if (!name) return 23;
  ListRule("DeleteLBString", name);
  if (const int rc = Remove(name)) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return 23;
  }
  return 0;
}

int KV_CheckCollisionsReset() {
  ClearHighlight();
  return 0;
}

int KV_CheckCollisionsErrorText(const unsigned long* ids, int count, char* text) {
  text[0] = '\0';
  for (int k = 0; k < count; ++k) {
    char* name = nullptr;
    KGS_GetName(ids[k], &name);
    const std::string n = name ? name : "";
    StrFreeF2(&name, __FILE__, __LINE__);
    if (n.size() + std::strlen(text) + 2 > 64) {
      if (std::strlen(text) + 3 < 64) std::strcat(text, "...");
      break;
    }
    std::strcat(text, n.c_str());
    std::strcat(text, k + 1 < count ? ",\n" : "\n");
  }
  return 0;
}

int KV_CheckCollisionsAtMove(int frame, int* stop) {
  int collided = 0;
  if (Checked(AnimSwitch())) {
    long man = 0;
    if (KVS_GetActiveManikin(&man) != 0 || man <= 0) {
      KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
      return 0;
    }
    g.checked = man;
    if (g.objects.empty()) {
      ClearHighlight();
      return 0;
    }
    KV_SetGUIWaitCursor(1);
    std::vector<unsigned long> ids;
    ids.reserve(g.objects.size());
    for (const Entry& e : g.objects) ids.push_back(e.id);
    tCollisionRecordList found{0, nullptr};
    tCollisionFailedList failed{0, nullptr};
    const int rc =
        CD_CheckCollision(ids.data(), static_cast<int>(ids.size()), g.precision, &found, &failed);
    KV_SetGUIWaitCursor(0);
    if (rc != 0) {
      DM_ID display = Obj("CB_DisplayError");
      // An unchecked option stays unchecked until the user changes it.
      if (Checked(display)) {
        char text[64];
        KV_CheckCollisionsErrorText(failed.ids, failed.count, text);
        unsigned pressed = 0;
        int noShow = 0;
        KV_ExtMessage(kWin, KV_SEV_ERROR, "TX_Continue", "TX_Abort", nullptr, nullptr, nullptr,
                      "TX_KV_NoShowMessage", rc, 1, &pressed, &noShow, MSG_PAR_STRING, text,
                      MSG_PAR_END);
        if (noShow) {
          SetChecked(display, false);
          BdmSetBoolean(display, DMA_sensitive, 0, 1);
        }
        if (pressed == 2) {
          MemFreeF2(&found.records, __FILE__, __LINE__);
          MemFreeF2(&failed.ids, __FILE__, __LINE__);
          ClearHighlight();
          SetChecked(AnimSwitch(), false);
          return rc;
        }
      }
    }
    MemFreeF2(&failed.ids, __FILE__, __LINE__);
    // The colliding parts, each once.
    tNameList names{0, nullptr};
    std::vector<std::string> parts;
    for (int r = 0; r < found.count; ++r)
      if (const char* n = getGenericPartNameByID(found.records[r].partId)) {
        bool seen = false;
        for (const std::string& p : parts) seen = seen || p == n;
        if (!seen) parts.emplace_back(n);
      }
    std::vector<char*> pointers;
    for (std::string& p : parts) pointers.push_back(&p[0]);
    names.count = static_cast<int>(pointers.size());
    names.names = pointers.empty() ? nullptr : pointers.data();
    if (KDS_Manikin m = ManikinRecord(man)) {
      KDS_Manikin_HighLightTotal(m, 1);
      if (names.count > 0) KDS_Manikin_HighLightElements(m, &names, 0);
      KDS_Manikin_Update(m);
    }
    UpdateExistingWorkspaces(4);
    if (found.count > 0) AddRows(frame, found);
    collided = found.count;
    MemFreeF2(&found.records, __FILE__, __LINE__);
  }
  if (stop) *stop = Checked(Obj("GB_Options.CB_StopOnCollision")) && collided > 0 ? 1 : 0;
  return 0;
}

int KV_CheckCollisionsUpdate() {
  if (!g.haveList) return 0;
  DM_ID box = ListBox();
  if (box) BdmSetBoolean(box, DMA_visible, 0, 0);
  for (std::size_t k = 0; k < g.objects.size();) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    if (KGS_GetTypeAndIdsByName(g.objects[k].name.c_str(), &local, &type, &global, &notFound) !=
        0) {
      if (box) BdmSetBoolean(box, DMA_visible, 0, 1);
      KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_END);
      return 23;
    }
    if (notFound || global != g.objects[k].id || type != g.objects[k].type) {
      ListRule("DeleteLBString", g.objects[k].name.c_str());
      g.objects.erase(g.objects.begin() + static_cast<long>(k));
      ListEmptied();
      continue;
    }
    ++k;
  }
  if (box) BdmSetBoolean(box, DMA_visible, 0, 1);
  return 0;
}

int KV_CheckCollisionsToggleName(const char* name) { return name ? ToggleName(name) : 23; }
int KV_CheckCollisionsToggleList(KDS_InputList* list) { return ToggleList(list); }
int KV_CheckCollisionsCount() { return static_cast<int>(g.objects.size()); }
int KV_CheckCollisionsPrecision() { return g.precision; }

}  // extern "C"

void KV_ColCheckSetAnimationHooks(int (*addCheck)(), int (*disableCheck)(int flag)) {
  g_addAnimationCheck = addCheck;
  g_disableAnimationCheck = disableCheck;
}
