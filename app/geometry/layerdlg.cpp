// The layer window, the layer filter and the rename window.
#include "app/geometry/layerdlg.h"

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
#include "app/geometry/geoundo.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/proptools.h"

namespace {

// Drives three dialogs on layers: it lists the objects of the displayed layer and moves picked
// objects onto it, filters the layers for one connected chooser, and renames layers. Picks arrive
// as selection lists in the work functions, which reduce them to store ids; a move then brings
// store, display object, table row and undo step along together. Changed names travel through
// KV_UpdateAnalysis, whose masks match the refresh functions registered here once per window. The
// move and the filter each keep a flag that says whether their pick is running, and they end the
// selection only while it is set.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kInvalid = 2;
constexpr int kLookup = 23;
constexpr int kProtected = 41;
constexpr int kNoEnvironment = 104;
constexpr int kNotMoved = 162;
constexpr int kUnreadable = 305;
constexpr int kNameInUse = 375;
constexpr int kEmptyName = 894;
constexpr int kPropertyLayerChange = 5;
constexpr int kAllEnvironmentTypes = 0x3fff00;
constexpr int kPickStatus = 9;
constexpr int kWorkspacesAfterMove = 442;
constexpr int kAnalysisGeometry = 16;
constexpr int kSeverityInfo = 2;

const char* const kLayerWindow = "W_KV_GraphicLayer";
const char* const kFilterWindow = "W_KV_GeoLayerFilter";
const char* const kRenameWindow = "W_KV_RenameLayer";
const char* const kContents = "W_KV_GraphicLayer.GB_Layer.TF_LayerElements";
const char* const kChoosers[3] = {"W_KV_GraphicLayer.GB_DefaultLayer.GB_Layer_EnvGeometry",
                                  "W_KV_GraphicLayer.GB_DefaultLayer.GB_Layer_AnaGeometry",
                                  "W_KV_GraphicLayer.GB_Layer.GB_Layer_DisplayedLayer"};
const char* const kRenameChooser = "W_KV_RenameLayer.GB_Name.GB_RenameLayer";

bool g_layerRegistered = false;
bool g_filterRegistered = false;
bool g_renameRegistered = false;
bool g_moving = false;
// The chooser the filter serves, 0 for none; while it is 0, KV_LayerFilterUpdateCall passes
// nothing on.
DM_ID g_connected = 0;
bool g_filterPicking = false;
// While set, KV_LayerFilterDeInit leaves the window open, so a cancel that arrives during the
// opening cannot close it.
bool g_filterOpening = false;
int g_renamed = 0;

DM_ID Find(const char* path) { return KV_FindObject(path); }

// Copies the store's string and releases it here. A pointer still null after the query gives an
// empty name, which KV_GeoLayerFillContents treats as a failure.
std::string NameOf(unsigned long id) {
  char* name = nullptr;
  KGS_GetName(id, &name);
  std::string out = name ? name : "";
  StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

std::string TypeName(long type) {
  char* text = nullptr;
  const int rc = KV_MapGeoTypeToName(static_cast<int>(type), &text);
  std::string out = rc == 0 && text ? text : "???";
  StrFreeF2(&text, __FILE__, __LINE__);
  return out;
}

// The parent group's name, "----" at top level; false when the query fails.
bool ParentName(unsigned long id, std::string* parent) {
  unsigned long father = 0, root = 0;
  char* fatherName = nullptr;
  char* rootName = nullptr;
  // Starts as top level, so if the query leaves it untouched the parent reads as "----".
  long top = 1;
  const long rc = KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
  *parent = !top && fatherName ? fatherName : "----";
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  StrFreeF2(&rootName, __FILE__, __LINE__);
  return rc == 0;
}

void SetRow(DM_ID table, int row, const std::string& name, const std::string& type,
            const std::string& parent) {
  const std::string cells[3] = {name, type, parent};
  for (int c = 0; c < 3; ++c)
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(c + 1),
                    cells[c].c_str());
}

// The value is the state handed to the rule: 0 when a move's pick starts, 1 when it ends. The
// result is 0 when the rule could be run.
int CallMaskRule(const char* rule, int value) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = value;
  return DM_CallRule(KV_GetDialogID(), rule, 1, &arg, nullptr) ? 0 : 1;
}

// ---- Refresh functions of the update registry.

void RefreshContents(int) { KV_GeoLayerFillContents(); }
// A chooser whose texts are not found ends the loop; one that merely shows another layer gives 0
// and lets it go on.
void RefreshRenamedChoosers(int) {
  for (const char* path : kChoosers)
    if (KV_UpdMGBLayerEntryForIndex(Find(path), KV_GetIndexOfRenamedLayer()) != 0) return;
}
void RefreshAllChoosers(int) {
  for (const char* path : kChoosers)
    if (KV_UpdMGBLayerEntry(Find(path)) != 0) return;
}
void RefreshRenameChooser(int) { KV_UpdMGBLayerEntry(Find(kRenameChooser)); }
void RefreshFilterRow(int) {
  DM_ID window = Find(kFilterWindow);
  KV_UpdTFFilterEntryForIndex(window, DM_PathToID(window, "TF_SelectedLayers"),
                              KV_GetIndexOfRenamedLayer());
}
void RefreshFilterTable(int) {
  DM_ID window = Find(kFilterWindow);
  KV_UpdTFFilterEntries(window, DM_PathToID(window, "TF_SelectedLayers"),
                        DM_PathToID(window, "ET_Filter"));
}

// Three init functions ask for these refreshes, whichever window opens first, so the flag keeps
// them from being entered twice.
void RegisterFilter() {
  if (g_filterRegistered) return;
  g_filterRegistered = true;
  KV_AddUpdateFunction(kFilterWindow, KV_UPD_LAYER_RENAMED, RefreshFilterRow);
  KV_AddUpdateFunction(kFilterWindow, KV_UPD_LAYER_NAMES, RefreshFilterTable);
}

// ---- Moving onto the displayed layer.

// The chosen group level of a single pick: the object, or a group with
// everything in it.
int ParentChosen(const char* name) {
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (!name || KGS_GetTypeAndIdsByName(name, &local, &type, &id, &notFound) != 0 || notFound)
    return kLookup;
  std::vector<unsigned long> ids;
  // A group is replaced by the objects found in it, each of which is then moved and entered for
  // undo by itself. A group that yields none is moved as a single object.
  if (type == GT_GROUP) {
    tIDList all{0, nullptr};
    if (KGSU_GetObjectsOfGroup(id, KGSU_MASK_ALL_TYPES, &all) == 0)
      for (int k = 0; k < all.count; ++k) ids.push_back(static_cast<unsigned long>(all.ids[k]));
    MemFreeF2(&all.ids, __FILE__, __LINE__);
    if (ids.empty()) ids.push_back(id);
  } else {
    ids.push_back(id);
  }
  KV_GeoLayerMoveObjects(ids.data(), static_cast<int>(ids.size()));
  return kOk;
}

int MoveWork(KDS_InputList* selected) {
  if (!selected || selected->count == 0) return kOk;
  std::vector<unsigned long> ids;
  for (const KDS_InputElem* e = selected->first; e; e = e->next)
    if (e->kind == KDS_INPUT_ENVIRON && e->payload.environ.storeId > 0)
      ids.push_back(static_cast<unsigned long>(e->payload.environ.storeId));
  // A single pick first goes through the choice of its group level, and ParentChosen does the
  // move; several objects are moved just as picked. An empty list is turned away by
  // KV_GeoLayerMoveObjects before it opens an undo step.
  if (ids.size() == 1) {
    const std::string name = NameOf(ids[0]);
    return KV_SelectGeoParent(name.c_str(), ParentChosen);
  }
  KV_GeoLayerMoveObjects(ids.data(), static_cast<int>(ids.size()));
  return kOk;
}

int MoveCancel(int) {
  KV_CancelAddGeoLayer();
  return 0;
}

// ---- The filter's pick.

int FilterWork(KDS_InputList* selected) {
  if (!selected) return kOk;
  for (const KDS_InputElem* e = selected->first; e; e = e->next) {
    if (e->kind != KDS_INPUT_ENVIRON) continue;
    // The first environment object whose layer could be read ends the loop; for an unreadable one
    // the message has been shown and the next entry is tried.
    if (KV_LayerFilterTakeObject(static_cast<unsigned long>(e->payload.environ.storeId)) == kOk)
      break;
  }
  return kOk;
}

int FilterCancel(int) {
  KV_LayerFilterDeInit();
  return 0;
}

int StartFilterPick() {
  int envGraph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) != 0) {
    KV_Message("W_KV_SelectLayer", KV_SEV_ERROR, KV_MB_OK, kNoEnvironment, nullptr, MSG_PAR_END);
    return kNoEnvironment;
  }
  const int rc =
      KV_InitSelection(2, 0, 0, kAllEnvironmentTypes, FilterWork, FilterCancel, kPickStatus);
  // Set only once the selection has started, since KV_LayerFilterDeInit resets the selection on
  // the strength of this flag.
  if (rc == kOk) g_filterPicking = true;
  return rc;
}

}  // namespace

extern "C" {

int KV_GeoLayerInit(void) {
  // The refresh functions are entered once, while the contents are refilled at each call.
  if (!g_layerRegistered) {
    g_layerRegistered = true;
    KV_AddUpdateFunction(kLayerWindow, kAnalysisGeometry, RefreshContents);
    KV_AddUpdateFunction(kLayerWindow, KV_UPD_LAYER_RENAMED, RefreshRenamedChoosers);
    KV_AddUpdateFunction(kLayerWindow, KV_UPD_LAYER_NAMES, RefreshAllChoosers);
    RegisterFilter();
  }
  return KV_GeoLayerFillContents();
}

int KV_GeoLayerFillContents(void) {
  // Choosers that are not found are passed over; one that is found but lacks its texts ends the
  // call before the table is touched.
  for (const char* path : kChoosers)
    if (DM_ID chooser = Find(path))
      if (const int rc = KV_UpdMGBLayerEntry(chooser)) return rc;
  DM_ID table = Find(kContents);
  if (!table) return kOk;
  KV_SetGUIWaitCursor(1);
  // Back to the heading row alone, which drops the rows of the layer shown before.
  BdmSetInteger(table, DMA_rowcount, 0, 1);
  tGeoIDList objects{0, nullptr, nullptr, nullptr};
  tIDList layers{0, nullptr};
  int rc = KGS_GetObjectsOfTypeAndLayer(GT_ALL, KV_GetDisplayedLayer(), &objects, &layers) == 0
               ? kOk
               : kLookup;
  int row = 1;
  const char* failing = nullptr;
  for (long k = 0; rc == kOk && k < objects.count; ++k) {
    // Groups get no row, so the row counter advances only for objects that are really listed.
    if (objects.types[k] == GT_GROUP) continue;
    const auto id = static_cast<unsigned long>(objects.globalIDs[k]);
    const std::string name = NameOf(id);
    if (name.empty()) {
      rc = kFailed;
      failing = "KGS_GetName";
      break;
    }
    std::string parent;
    if (!ParentName(id, &parent)) {
      rc = kLookup;
      failing = "KGS_GetFatherAndRoot";
      break;
    }
    ++row;
    BdmSetInteger(table, DMA_rowcount, 0, row);
    SetRow(table, row, name, TypeName(objects.types[k]), parent);
  }
  // The lists are released before the outcome is looked at, so the success and failure paths both
  // pass here.
  MemFreeF2(&objects.types, __FILE__, __LINE__);
  MemFreeF2(&objects.localIDs, __FILE__, __LINE__);
  MemFreeF2(&objects.globalIDs, __FILE__, __LINE__);
  MemFreeF2(&layers.ids, __FILE__, __LINE__);
  // A failed name or parent query empties the table again, so no partial list is left standing.
  // When the object query itself failed, the table is empty as well but no message appears.
  if (failing) {
    KV_Message("W_KV_GeometryGroups", KV_SEV_ERROR, KV_MB_OK, kLookup, nullptr, MSG_PAR_STRING,
               failing, MSG_PAR_END);
    BdmSetInteger(table, DMA_rowcount, 0, 1);
    row = 1;
  }
  // One empty row ends the table, scrolled into view.
  BdmSetInteger(table, DMA_rowcount, 0, row + 1);
  SetRow(table, row + 1, "", "", "");
  BdmSetInteger(table, DMA_topitem, 0, row + 1);
  KV_SetGUIWaitCursor(0);
  return rc;
}

int KV_GeoLayerAddInit(void) {
  int envGraph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) != 0) {
    KV_Message(kLayerWindow, KV_SEV_ERROR, KV_MB_OK, kNoEnvironment, nullptr, MSG_PAR_END);
    return kNoEnvironment;
  }
  const int rc = KV_InitSelection(2, 0, 0, kAllEnvironmentTypes, MoveWork, MoveCancel, kPickStatus);
  if (rc != kOk) {
    KV_Message(kLayerWindow, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // Set after the selection has started; without it KV_CancelAddGeoLayer does nothing, so a failed
  // start leaves the window's state alone.
  g_moving = true;
  CallMaskRule("GeoLayerChangeMaskState", 0);
  KV_Statusline(kPickStatus, MSG_PAR_END);
  return kOk;
}

int KV_CancelAddGeoLayer(void) {
  if (!g_moving) return kOk;
  // Cleared before the selection is reset, so a call that came back through MoveCancel meanwhile
  // would end at the test above.
  g_moving = false;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  CallMaskRule("GeoLayerChangeMaskState", 1);
  KV_Statusline(1, MSG_PAR_END);
  return kOk;
}

int KV_GeoLayerMoveObjects(const unsigned long* ids, int count) {
  if (!ids || count <= 0) return 0;
  int envGraph = 0;
  KV_GraphAdminGetEnvironmentGraphID(1, &envGraph);
  const long target = KV_GetDisplayedLayer();
  DM_ID table = Find(kContents);
  KV_SetGUIWaitCursor(1);
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
  // The rows go where the empty last row stands.
  int row = table ? static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0)) : 0;
  // Without a table, or with the heading alone, writing starts at row 2, so the heading is not
  // overwritten.
  if (row < 2) row = 2;
  bool warned = false;
  int moved = 0;
  for (int k = 0; k < count; ++k) {
    const unsigned long id = ids[k];
    long type = 0, layer = 0;
    if (KGS_GetTypeAndLayer(id, &type, &layer) != 0 || type == 0) continue;
    // Objects already on the target layer are neither counted nor entered for undo, and
    // construction geometry stays on its own layer.
    if (layer == target || layer == KV_LAYER_CONSTRUCTION) continue;
    int isSet = 0;
    // The bypass switch is tested first, so the property is not queried while it is on. A failed
    // query counts as not protected.
    if (!KV_LayerGetBypassFlag() &&
        PM_ManagerIsPropertySetByIndex(id, kPropertyLayerChange, &isSet) == 0 && isSet) {
      // One message per call is enough, however many protected objects the list holds; the others
      // are still moved.
      if (!warned)
        KV_MessageModule("W_KV_DelEnvElement", "GEO", kSeverityInfo, KV_MB_OK, kProtected, nullptr,
                         MSG_PAR_END);
      warned = true;
      continue;
    }
    const std::string name = NameOf(id);
    // Entered before KGS_SetLayer, while the store still holds the object's old layer.
    KV_GeoUndoAddObjectByGlobInd(id);
    std::string parent;
    const bool ok = KGS_SetLayer(id, target) == 0 && ParentName(id, &parent);
    // A moved group is counted but gets no row and no display update, in keeping with the contents
    // table, which lists no groups.
    if (ok && type != GT_GROUP && table) {
      BdmSetInteger(table, DMA_rowcount, 0, row);
      SetRow(table, row, name, TypeName(type), parent);
    }
    int graph = 0;
    // The display call carries no layer number, so it comes after the store has taken the new
    // layer.
    if (ok && type != GT_GROUP &&
        KV_GraphAdminGetEnvObjGraphID(envGraph, static_cast<int>(type), static_cast<int>(id),
                                      &graph) == 0)
      if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(graph))
        KDS_EnvironObj_UpdateLayer(object);
    if (!ok) {
      KV_Message(kLayerWindow, KV_SEV_ERROR, KV_MB_OK, kNotMoved, nullptr, MSG_PAR_STRING,
                 name.c_str(), MSG_PAR_END);
      if (table) SetRow(table, row, "", "", "");
      continue;
    }
    // With the empty row at 4, two moved objects fill rows 4 and 5, and row 6 becomes the new
    // empty row.
    if (type != GT_GROUP) ++row;
    ++moved;
  }
  // If the step cannot be recorded it is dropped, while the moves themselves stand.
  if (KV_GeoUndoSetUndo("TX_KV_ChangeLayer") != kOk) KV_GeoUndoCancelUndo();
  if (table) {
    BdmSetInteger(table, DMA_rowcount, 0, row);
    SetRow(table, row, "", "", "");
    BdmSetInteger(table, DMA_topitem, 0, row);
  }
  KV_SetGUIWaitCursor(0);
  UpdateExistingWorkspaces(kWorkspacesAfterMove);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return moved;
}

int KV_LayerFilterInit(DM_ID object, int withPicking) {
  DM_ID window = Find(kFilterWindow);
  if (!window) return kInvalid;
  RegisterFilter();
  g_filterOpening = true;
  if (withPicking) {
    const int rc = StartFilterPick();
    // Without an environment the filter still opens, only without picking. For other failures the
    // opening flag is reset before leaving, or later calls of KV_LayerFilterDeInit would not close
    // the window.
    if (rc != kOk && rc != kNoEnvironment) {
      g_filterOpening = false;
      return rc;
    }
  }
  // For the chooser already connected, the list, pattern and title are kept and the window is just
  // opened.
  if (object != g_connected) {
    DM_ID table = DM_PathToID(window, "TF_SelectedLayers");
    BdmSetInteger(table, DMA_rowcount, 0, 1);
    KV_ActivateRB(DM_PathToID(window, "RB_Wildcards"), 1);
    BdmSetBoolean(DM_PathToID(window, "RB_Wildcards"), DMA_active, 0, 1);
    DM_ID filter = DM_PathToID(window, "ET_Filter");
    const char* typed = BdmGetString(filter, DMA_content, 0);
    // An empty pattern becomes * so that the list starts with all layers; a pattern the user typed
    // earlier is kept.
    if (!typed || !*typed) BdmSetString(filter, DMA_content, 0, "*");
    KV_UpdTFFilterEntries(window, table, filter);
    DM_CallRule(KV_GetDialogID(), "UpdateGeoLayerFilterButtons", 0, nullptr, nullptr);
    g_connected = object;
    // The title names the chooser the filter serves.
    std::string title = KV_GetString("TX_KV_LayerFilter") ? KV_GetString("TX_KV_LayerFilter") : "";
    DM_Value arg{};
    arg.type = DT_object;
    arg.value.object = object;
    DM_Value label{};
    label.type = DT_object;
    // The rule hands back the text object whose text is added to the title; if it gives none, the
    // plain title stays.
    if (DM_CallRule(KV_GetDialogID(), "GetMGBLayerSTString", 1, &arg, &label) &&
        label.type == DT_object && label.value.object) {
      const char* text = BdmGetString(label.value.object, DMA_text, 0);
      if (text && *text) title += std::string(" ") + text;
    }
    BdmSetString(window, DMA_title, 0, title.c_str());
  }
  DM_OpenWindow(window);
  g_filterOpening = false;
  return kOk;
}

int KV_LayerFilterUpdateCall(void) {
  if (!g_connected) return kOk;
  DM_ID select = DM_PathToID(Find(kFilterWindow), "ET_Select");
  const int layer = static_cast<int>(BdmGetInteger(select, DMA_userdata, 0));
  const char* shown = BdmGetString(select, DMA_content, 0);
  // An empty text means that nothing has been chosen, which the user data cannot tell, because 0
  // is a layer too.
  if (layer >= 0 && shown && *shown) {
    // KV_LayerSelectModify takes the filter's layer from the selected layer, so it must be stored
    // before that call.
    KV_SetSelectedLayer(layer);
    KV_LayerSelectModify(g_connected, KV_LAYER_SOURCE_FILTER, 0);
  }
  return kOk;
}

int KV_LayerFilterDeInit(void) {
  if (g_filterPicking) {
    g_filterPicking = false;
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
  }
  if (!g_filterOpening)
    if (DM_ID window = Find(kFilterWindow)) DM_CloseWindow(window);
  // Forgetting the chooser makes the next opening refill the list and rebuild the title, even for
  // the same chooser.
  g_connected = 0;
  KV_Statusline(1, MSG_PAR_END);
  return kOk;
}

// A null object gives 0 even while nothing is connected, when the two would be equal.
int KV_LayerFilterIsConn(DM_ID object) { return object && object == g_connected ? 1 : 0; }

int KV_LayerFilterTakeObject(unsigned long id) {
  long type = 0, layer = 0;
  if (KGS_GetTypeAndLayer(id, &type, &layer) != 0 || type == 0) {
    KV_Message("W_KV_SelectLayer", KV_SEV_ERROR, KV_MB_OK, kUnreadable, nullptr, MSG_PAR_STRING,
               NameOf(id).c_str(), MSG_PAR_END);
    return kUnreadable;
  }
  // A layer outside the listed range, such as construction layer -99, leaves the selection as it
  // was and still gives 0, which ends the loop in FilterWork.
  if (layer < 0 || layer >= KV_GetNumOfLayers()) return kOk;
  DM_ID window = Find(kFilterWindow);
  DM_ID select = DM_PathToID(window, "ET_Select");
  const char* name = nullptr;
  KV_GetLayerName(static_cast<int>(layer), &name);
  // Built at once into a string of its own, because the name points into the buffer that
  // KV_GetLayerName reuses. Layer 7 named Seats reads "Seats (7)".
  const std::string shown = std::string(name ? name : "") + " (" + std::to_string(layer) + ")";
  BdmSetString(select, DMA_content, 0, shown.c_str());
  BdmSetInteger(select, DMA_userdata, 0, static_cast<DM_Int>(layer));
  DM_ID table = DM_PathToID(window, "TF_SelectedLayers");
  const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
  // The choice now comes from the pick, so the marks in the table are taken back; otherwise a
  // marked row could name another layer than ET_Select.
  for (int r = 2; r <= rows; ++r)
    for (DM_UInt c = 1; c <= 3; ++c)
      BdmSetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), c, 0);
  return kOk;
}

int KV_RenameLayerInit(void) {
  if (!g_renameRegistered) {
    g_renameRegistered = true;
    KV_AddUpdateFunction(kRenameWindow, KV_UPD_LAYER_NAMES, RefreshRenameChooser);
    RegisterFilter();
  }
  return kOk;
}

int KV_RenameLayerWorkFunc(int layer) {
  g_renamed = layer;
  return kOk;
}

// A negative value reads as layer 0, so the refresh functions are not handed a negative layer.
int KV_GetIndexOfRenamedLayer(void) { return g_renamed < 0 ? 0 : g_renamed; }

int KV_RenameLayer(int layer, const char* name) {
  DM_ID chooser = Find(kRenameChooser);
  // Writes the stored number and name into the chooser, which also removes a refused entry from
  // view. It does nothing when the rename window is not there.
  auto show = [&](int shown) {
    if (!chooser) return;
    const char* old = nullptr;
    KV_GetLayerName(shown, &old);
    BdmSetString(DM_PathToID(chooser, "ET_Layer"), DMA_content, 0, std::to_string(shown).c_str());
    BdmSetInteger(DM_PathToID(chooser, "ET_Layer"), DMA_userdata, 0, shown);
    BdmSetString(DM_PathToID(chooser, "ET_Name"), DMA_content, 0, old ? old : "");
  };
  std::string trimmed = name ? name : "";
  if (name) {
    StrTrim(&trimmed[0], STR_TRIM_LEADING | STR_TRIM_TRAILING);
    trimmed.resize(std::strlen(trimmed.c_str()));
  }
  // A blank name is tested ahead of the range and gets a message; a null name or a layer out of
  // range puts the chooser on layer 0 without one.
  if (name && trimmed.empty()) {
    show(layer);
    KV_Message(kLayerWindow, KV_SEV_ERROR, KV_MB_OK, kEmptyName, nullptr, MSG_PAR_END);
    return kInvalid;
  }
  if (!name || layer < 0 || layer >= KV_GetNumOfLayers()) {
    show(0);
    return kInvalid;
  }
  const int holder = KV_GetIndexOfLayer(trimmed.c_str());
  // A layer may be given the name it already has: for layer 4 its own name passes, while the name
  // held by layer 7 is refused.
  if (holder >= 0 && holder != layer) {
    KV_Message(kLayerWindow, KV_SEV_ERROR, KV_MB_OK, kNameInUse, nullptr, MSG_PAR_STRING,
               trimmed.c_str(), MSG_PAR_END);
    show(layer);
    return kFailed;
  }
  if (const int rc = KV_SetLayerString(layer, trimmed.c_str())) return rc;
  // Must be set before KV_UpdateAnalysis, because the refresh functions ask
  // KV_GetIndexOfRenamedLayer which layer to redraw.
  g_renamed = layer;
  show(layer);
  KV_UpdateAnalysis(KV_UPD_LAYER_RENAMED);
  return kOk;
}

int KV_RenameLayerDefault(void) {
  KV_ClearLayerNames();
  // Any name may have changed, so the mask for all names goes out as well; the one for a single
  // layer would refresh only what shows the layer renamed last.
  KV_UpdateAnalysis(KV_UPD_LAYER_RENAMED | KV_UPD_LAYER_NAMES);
  return kOk;
}

}  // extern "C"
