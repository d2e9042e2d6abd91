/*
 * Moves layer visibility between a workspace's workstation and the rows of a table: connecting
 * reads it into the cell selection, applying writes the selection back. The connection is held in
 * two file-level pointers, the workspace and an optional right-eye partner, which are compared
 * with the living workspaces before use. The filter half remembers the table field it serves and
 * refills its list when that table changes. Update functions, registered on first use, refresh
 * names and the geometry column. A static object installs two hooks, through which a released
 * canvas ends the connection.
 */
#include "app/analysis/wsplayer.h"

#include <string>

#include "app/analysis/anageo.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/layerdlg.h"
#include "app/toolkit/imgimport.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdslayer.h"

namespace {

constexpr const char* kWindow = "W_KV_WorkspaceLayer";
constexpr const char* kFilter = "W_KV_WspLayerFilter";
// Not owned, and possibly stale once the workspace is gone; read it through Connected(), which
// clears it in that case.
tWspContext* g_connected = nullptr;
// Set only while the connected workspace is a KV_WSP_SIGHT_LEFT one; Apply then gives both the
// same visibilities.
tWspContext* g_rightEye = nullptr;
DM_ID g_table = 0;  // the table field the filter serves
int g_modal = 0;
bool g_registered = false;

DM_ID Layers() { return anageo::Obj(kWindow, "TF_GraphicLayers"); }
DM_ID FilterTable() { return anageo::Obj(kFilter, "TF_SelectedLayers"); }

// Compares addresses without dereferencing `w`, so a pointer to a destroyed workspace may be
// passed in. Null gives false.
bool Exists(const tWspContext* w) {
  struct Arg {
    const tWspContext* w;
    bool found;
  } arg{w, false};
  KV_CallFuncForAllWorkspaces(
      [](tWspContext* c, void* a) {
        auto* p = static_cast<Arg*>(a);
        if (c == p->w) p->found = true;
        return 0;
      },
      &arg);
  return w && arg.found;
}
// The workspace pointer is kept in the drawing area's user data. Null comes back for area 0, a
// failed read, a value that is no pointer, or a workspace no longer in the list.
tWspContext* ContextOf(DM_ID area) {
  DM_Value v{};
  v.type = DT_pointer;
  if (!area || !DM_GetValue(area, DMA_userdata, 0, &v, 0) || v.type != DT_pointer) return nullptr;
  auto* w = static_cast<tWspContext*>(v.value.pointer);
  return Exists(w) ? w : nullptr;
}
// Clears both stale pointers though it returns only one: code that uses g_rightEye must call this
// first.
tWspContext* Connected() {
  if (g_connected && !Exists(g_connected)) g_connected = nullptr;
  if (g_rightEye && !Exists(g_rightEye)) g_rightEye = nullptr;
  return g_connected;
}
bool Shown(const char* window) {
  DM_ID w = anageo::Obj(window, "");
  return w && BdmGetBoolean(w, DMA_visible, 0);
}
// The count includes row 1, which holds no layer, so loops start at 2: a count of 3 means layers
// in rows 2 and 3. Without a table the count is 0 and the loops do nothing.
int Rows(DM_ID t) { return t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 0; }
int LayerOfRow(DM_ID t, int r) { return static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, r, 1)); }

// Cells 1 and 2 (and 3) of each row selected as the layer is visible.
int ReadVisibilities(bool third) {
  tWspContext* w = Connected();
  DM_ID t = Layers();
  if (!w || !t) return 1;
  for (int r = 2; r <= Rows(t); ++r) {
    int32_t visible = 0;
    const int layer = LayerOfRow(t, r);
    // A failure ends the loop here; the rows above already show their new state.
    if (KDS_Layer_GetVisibility(w->workstation, layer, &visible) != 0) {
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 159, nullptr, MSG_PAR_INT, layer, MSG_PAR_END);
      return 159;
    }
    // With `third` false the selection of cell 3 is left as it was.
    for (int c = 1; c <= (third ? 3 : 2); ++c)
      BdmSetBooleanIdx(t, DMA_active, r, c, visible ? 1 : 0);
  }
  return 0;
}

void Register() {
  // Both windows' init functions come through here; the flag keeps the functions from being added
  // twice.
  if (g_registered) return;
  g_registered = true;
  KV_AddUpdateFunction(kWindow, KV_UPD_LAYER_RENAMED, [](int) { KV_UpdWspLayerLayerName(); });
  KV_AddUpdateFunction(kWindow, KV_UPD_LAYER_NAMES, [](int) { KV_UpdWspLayerAllLayerNames(); });
  KV_AddUpdateFunction(kWindow, 16, [](int) { KV_UpdWspLayerGeometryInfo(); });
  KV_AddUpdateFunction(kFilter, KV_UPD_LAYER_RENAMED, [](int) { KV_UpdWspLayerFilterLayerName(); });
  KV_AddUpdateFunction(kFilter, KV_UPD_LAYER_NAMES,
                       [](int) { KV_UpdWspLayerFilterAllLayerNames(); });
  KV_AddUpdateFunction(kFilter, 16, [](int) { KV_UpdWspLayerGeometryInfo(); });
}

// Groups are contained in the first query's result, so the counts are compared: 3 objects with 2
// groups give "*", 2 objects that are both groups give a blank. A failed query also gives a blank.
void Marks(DM_ID t) {
  for (int r = 2; r <= Rows(t); ++r) {
    tGeoIDList all{}, groups{};
    tIDList layersAll{}, layersGroups{};
    const int layer = LayerOfRow(t, r);
    const bool ok = KGS_GetObjectsOfTypeAndLayer(0, layer, &all, &layersAll) == 0 &&
                    KGS_GetObjectsOfTypeAndLayer(GT_GROUP, layer, &groups, &layersGroups) == 0;
    const bool geometry = ok && all.count > groups.count;
    BdmSetStringIdx(t, DMA_content, r, 3, geometry ? "*" : " ");
    // Runs for failed queries too. If the first one fails the second is skipped, and the zero
    // initialisation leaves its lists empty for this clean-up.
    for (tGeoIDList* l : {&all, &groups}) {
      MemFreeF2(reinterpret_cast<void**>(&l->types), __FILE__, __LINE__);
      MemFreeF2(reinterpret_cast<void**>(&l->localIDs), __FILE__, __LINE__);
      MemFreeF2(reinterpret_cast<void**>(&l->globalIDs), __FILE__, __LINE__);
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&layersAll), LT_IDS);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&layersGroups), LT_IDS);
  }
}

}  // namespace

extern "C" {

int KV_WspLayerInit(DM_ID area) {
  tWspContext* w = ContextOf(area);
  if (!w) return 3;
  Register();
  // Stored before the table is filled, because ReadVisibilities gets the workspace from
  // Connected(). The old right eye is dropped so that Apply can't write to a former partner.
  g_connected = w;
  g_rightEye = nullptr;
  const char* title = w->window ? BdmGetStringEx(w->window, DMA_title, 0, 0) : nullptr;
  if (DM_ID st = anageo::Obj(kWindow, "ST_CurrentContext"))
    BdmSetString(st, DMA_text, 0, title ? title : "");
  if (Shown(kFilter)) return KV_WspLayerFilterDeInit();
  DM_ID t = Layers();
  // The rows must exist before the visibilities are read, since each row's user data names the
  // layer to ask for.
  if (const int rc = KV_BuildLayersIntoTF(t)) return rc;
  BdmSetBoolean(t, DMA_sensitive, 0, 1);
  if (const int rc = ReadVisibilities(true)) return rc;
  // Stays null when the right-eye area has no living workspace; Apply then serves the left one
  // alone.
  if (w->input.type == KV_WSP_SIGHT_LEFT)
    g_rightEye = ContextOf(KV_FindObject("W_KV_SightAnalysis.GB_CAs.CA_RightEye"));
  // Has to come before the geometry update, which passes over hidden windows.
  if (DM_ID win = anageo::Obj(kWindow, "")) BdmSetBoolean(win, DMA_visible, 0, 1);
  return KV_UpdWspLayerGeometryInfo();
}

int KV_WspLayerInitToFirstWsp() {
  tWspContext* w = KV_GetWspContextPointer(1);
  if (!w) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 507, nullptr, MSG_PAR_END);
    return 507;
  }
  // Hands over the canvas, not the context: the workspace is looked up again through the canvas's
  // user data, and 3 results if it isn't found there.
  return KV_WspLayerInit(w->input.canvas);
}

int KV_WspLayerIsConnToWsp(DM_ID area) {
  tWspContext* w = ContextOf(area);
  // The test of `w` keeps two null pointers from counting as a match.
  return w && w == Connected() ? 1 : 0;
}

// The window stays open with its table insensitive; a later Apply finds no workspace and returns
// 1.
int KV_WspLayerDeInit() {
  g_connected = g_rightEye = nullptr;
  if (DM_ID t = Layers()) BdmSetBoolean(t, DMA_sensitive, 0, 0);
  return 0;
}

int KV_WspLayerApply() {
  tWspContext* w = Connected();
  DM_ID t = Layers();
  if (!w || !t) return 1;
  for (int r = 2; r <= Rows(t); ++r) {
    const int layer = LayerOfRow(t, r);
    // Cell 1 alone decides. If row 4 carries layer 7 and its cell 1 is selected, layer 7 becomes
    // visible in the workspace and its right eye.
    const int32_t visible = BdmGetBooleanIdx(t, DMA_active, r, 1) ? 1 : 0;
    for (tWspContext* c : {w, g_rightEye}) {
      if (!c) continue;
      // On failure the function leaves without a redraw, and layers set in earlier rows keep their
      // new visibility.
      if (KDS_Layer_SetVisibility(c->workstation, layer, visible) != 0) {
        KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 160, nullptr, MSG_PAR_INT, layer, MSG_PAR_END);
        return 160;
      }
    }
  }
  // One redraw after all rows, not one per layer.
  UpdateWorkspace(w, 64);
  if (g_rightEye) UpdateWorkspace(g_rightEye, 64);
  return 0;
}

int KV_WspLayerFilterInit(DM_ID table, int modal) {
  DM_ID win = anageo::Obj(kFilter, "");
  if (!win) return 3;
  Register();
  if (BdmGetBoolean(win, DMA_visible, 0)) BdmSetBoolean(win, DMA_visible, 0, 0);
  // The same table keeps its list and pattern. Another one starts with row 1 alone, the wildcard
  // mode and the pattern in the field, "*" if that is empty.
  if (table != g_table) {
    BdmSetInteger(FilterTable(), DMA_rowcount, 0, 1);
    DM_ID rb = anageo::Obj(kFilter, "RB_Wildcards");
    if (rb) BdmSetBoolean(rb, DMA_active, 0, 1);
    DM_ID filter = anageo::Obj(kFilter, "ET_Filter");
    if (anageo::Text(filter).empty()) anageo::SetText(filter, "*");
    KV_LayerCheckFilterUpdTF(win, anageo::Text(filter).c_str());
    DM_CallRule(KV_GetDialogID(), "UpdateWspLayerFilterButtons", 0, nullptr, nullptr);
    g_table = table;
  }
  if (table) {
    std::string title =
        KV_GetStringFromISA("TX_KV_LayerFilter") ? KV_GetStringFromISA("TX_KV_LayerFilter") : "";
    // Climbs the parents to the window holding the table; the title then names that window's
    // context.
    DM_ID owner = table;
    while (owner && BdmGetClass(owner) != DMC_window) owner = BdmGetObject(owner, DMA_parent, 0);
    std::string context;
    if (owner) {
      if (DM_ID st = DM_PathToID(owner, "ST_CurrentContext")) {
        const char* t = BdmGetString(st, DMA_text, 0);
        context = t ? t : "";
      }
      // The window's own title stands in when the context text is missing or empty.
      if (context.empty()) {
        const char* t = BdmGetString(owner, DMA_title, 0);
        context = t ? t : "";
      }
    }
    title += " " + context;
    if (title.size() > 255) title.resize(255);
    BdmSetString(win, DMA_title, 0, title.c_str());
  }
  g_modal = modal;
  BdmSetBoolean(win, DMA_visible, 0, 1);
  return KV_UpdWspLayerGeometryInfo();
}

int KV_WspLayerFilterDeInit() {
  if (DM_ID win = anageo::Obj(kFilter, "")) BdmSetBoolean(win, DMA_visible, 0, 0);
  g_modal = 0;
  // Forgetting the table makes the next init with a table refill the list, even for the same
  // table.
  g_table = 0;
  return 0;
}

int KV_WspLayerFilterIsConnToTF(DM_ID table) { return table && table == g_table ? 1 : 0; }

// The filter doesn't touch the served table itself; the dialog rule does. Returns 1 when no table
// is served.
int KV_WspLayerFilterUpdateCallTF() {
  if (!g_table) return 1;
  anageo::CallRuleObject("WspLFUpdateInTF", g_table);
  return 0;
}

int KV_UpdWspLayerLayerName() {
  return KV_UpdTFMatrixEntryForIndex(Layers(), KV_GetIndexOfRenamedLayer());
}

int KV_UpdWspLayerFilterLayerName() {
  return KV_UpdTFFilterEntryForIndex(anageo::Obj(kFilter, ""), FilterTable(),
                                     KV_GetIndexOfRenamedLayer());
}

// Names are refreshed even without a connected workspace, although the result is then 1.
// Visibilities are read afterwards, for the refreshed rows.
int KV_UpdWspLayerAllLayerNames() {
  KV_UpdTFMatrixEntries(Layers());
  if (!Connected()) return 1;
  if (const int rc = ReadVisibilities(false)) return rc;
  return KV_UpdWspLayerGeometryInfo();
}

int KV_UpdWspLayerFilterAllLayerNames() {
  KV_UpdTFFilterEntries(anageo::Obj(kFilter, ""), FilterTable(), anageo::Obj(kFilter, "ET_Filter"));
  return KV_UpdWspLayerGeometryInfo();
}

int KV_UpdWspLayerGeometryInfo() {
  if (Shown(kWindow)) Marks(Layers());
  if (Shown(kFilter)) Marks(FilterTable());
  return 0;
}

}  // extern "C"

namespace {
// An image workspace that goes is let go by the layer window; the layer
// tables' refills reach the geometry column.
void ReleaseCanvas(DM_ID canvas) {
  // Must run while the workspace is still listed; later the canvas yields no context and the table
  // would stay sensitive.
  if (KV_WspLayerIsConnToWsp(canvas)) KV_WspLayerDeInit();
}
// Its constructor runs during static initialisation, so no init call is needed to install the
// hooks.
struct InstallHooks {
  InstallHooks() {
    KV_ImportImgSetReleaseCanvas(ReleaseCanvas);
    KV_LayerSetGeometryInfoChanged(KV_UpdWspLayerGeometryInfo);
  }
} g_installHooks;
}  // namespace
