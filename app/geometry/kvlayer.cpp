// Layers of the environment: their number, names, default layers, the
// choosers and the layer tables.
#include "app/geometry/kvlayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/appcntxt.h"
#include "app/geometry/layerdlg.h"
#include "base/regexp.h"
#include "base/str.h"
#include "geom/layers.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"

namespace {
// Serves layer numbers and names to the dialogs: the store supplies the names, the environment
// display the count, and the user data of a text or table cell carries the layer number that the
// visible text only shows. A change in a chooser runs through KV_LayerSelectModify, which settles
// on one layer, keeps it as the selected layer, writes it back into the chooser and hands it to
// the dialog function the chooser names. Later refreshes find the layer of a chooser or table row
// through that user data. The default, displayed and selected layers are module state that starts
// at 0.
int (*g_geometryInfoChanged)() = nullptr;

constexpr int kOk = 0;
constexpr int kRuleFailed = 1;
constexpr int kInvalid = 2;
constexpr int kMissing = 3;
// Size of the shared name buffer with its terminator, so KV_GetLayerName hands out at most 255
// characters.
constexpr std::size_t kNameRoom = 256;
constexpr std::size_t kNumberRoom = 30;

// The default layers of new environment and analysis geometry, the layer
// the layer window lists and the last layer chosen.
long g_environmentLayer = 0;
long g_analysisLayer = 0;
int g_displayedLayer = 0;
// Written by a chooser change and by the layer filter; the filter passes its choice to
// KV_LayerSelectModify through it.
int g_selectedLayer = 0;
// Stays as set until it is switched again; KV_GeoLayerMoveObjects reads it per object and skips
// the protection test while it is not 0.
int g_bypass = 0;
char g_name[kNameRoom] = {};

// Gives 0 for a missing parent, so a chain of look-ups needs only one test at its end.
DM_ID Part(DM_ID object, const char* name) { return object ? DM_PathToID(object, name) : 0; }

// Copies the text at once, so callers do not depend on the dialog's own string; a missing object
// or text reads as empty.
std::string Text(DM_ID object) {
  const char* t = object ? BdmGetString(object, DMA_content, 0) : nullptr;
  return t ? t : "";
}

// The name of the layer, or an empty text when the store has none.
std::string NameOfLayer(int layer) {
  // The store is not asked about a negative layer, so the construction layer -99 has an empty name
  // here.
  const char* name = layer >= 0 ? GetLayerName(layer) : nullptr;
  return name ? name : "";
}

bool InRange(int layer, int count) { return layer >= 0 && layer < count; }

DM_Value Int(DM_Int v) {
  DM_Value value{};
  value.type = DT_integer;
  value.value.integer = v;
  return value;
}
DM_Value Obj(DM_ID id) {
  DM_Value value{};
  value.type = DT_object;
  value.value.object = id;
  return value;
}
// The value borrows the characters of the string, so the string must live until the call that
// takes the value has returned; the callers hold it in a local variable.
DM_Value Str(const std::string& s) {
  DM_Value value{};
  value.type = DT_string;
  value.value.string = const_cast<char*>(s.c_str());
  return value;
}

// Calls a rule of the program's dialog; its integer result, or -1 when it
// could not run.
int CallRule(const char* rule, DM_UInt argc, const DM_Value* argv) {
  DM_Value result{};
  result.type = DT_integer;
  if (!DM_CallRule(KV_GetDialogID(), rule, argc, argv, &result)) return -1;
  // A rule that ran but gave something other than an integer counts as 0, which the callers take
  // as success because they test only for a negative result.
  return result.type == DT_integer ? static_cast<int>(result.value.integer) : 0;
}

// Shows the chooser's layer and its name and keeps the layer.
void ShowChooser(DM_ID chooser, int layer) {
  DM_ID number = Part(chooser, "ET_Layer");
  // The user data is what later calls read as the layer in force; the content is only what the
  // user sees and types over.
  BdmSetInteger(number, DMA_userdata, 0, layer);
  BdmSetString(number, DMA_content, 0, std::to_string(layer).c_str());
  BdmSetString(Part(chooser, "ET_Name"), DMA_content, 0, NameOfLayer(layer).c_str());
}

void SetCell(DM_ID table, int row, int col, const std::string& text) {
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                  text.c_str());
}

}  // namespace

extern "C" {

int KV_GetNumOfLayers() {
  int32_t count = 0;
  // A failed query and a negative count both become 0, which makes every layer fail the range test
  // and the table builder refuse.
  if (KDS_Environ_GetNumOfLayers(&count) != 0 || count < 0) return 0;
  return count;
}

long KV_GetDefaultLayer(int kind) {
  switch (kind) {
    case KV_LAYER_KIND_ENVIRONMENT:
      return g_environmentLayer;
    case KV_LAYER_KIND_ANALYSIS:
      return g_analysisLayer;
    // The construction and hidden layers are negative, so they lie outside the range from 0 to N -
    // 1 that the tables list.
    case KV_LAYER_KIND_CONSTRUCTION:
      return KV_LAYER_CONSTRUCTION;
    case KV_LAYER_KIND_HIDDEN:
      return KV_LAYER_HIDDEN;
    default:
      return 0;
  }
}

int KV_GetIndexOfLayer(const char* name) {
  if (!name || !*name) return -1;
  return GetLayerNumber(name);
}

char* KV_GetLayerString(int layer) {
  // The null result is decided before the store is asked; a layer from 0 up without a name is
  // copied as an empty text.
  if (layer < 0) return nullptr;
  return StrNewF2(NameOfLayer(layer).c_str(), __FILE__, __LINE__);
}

void KV_GetLayerName(int layer, const char** name) {
  if (!name) return;
  // All callers share this one buffer, so the next call overwrites the text that an earlier
  // pointer shows.
  std::snprintf(g_name, sizeof g_name, "%s", NameOfLayer(layer).c_str());
  *name = g_name;
}

int KV_SetLayerString(int layer, const char* name) {
  if (layer < 0) return kInvalid;
  if (!name) return kMissing;
  // The name is stored as given; KV_RenameLayer does the trimming and the test for a name in use
  // before it comes here.
  SetLayerName(layer, name);
  return kOk;
}

int KV_ClearLayerNames() {
  ClearLayerNames();
  return kOk;
}

int KV_GetIndexOfLastUsedLayer() { return GetLastLayer(); }

int KV_LayerSelectWorkFuncEnv(int layer) {
  g_environmentLayer = layer;
  return kOk;
}

int KV_LayerSelectWorkFuncAna(int layer) {
  g_analysisLayer = layer;
  return kOk;
}

int KV_LayerSelectWorkFuncDis(int layer) {
  // Stored first, because the refill reads the layer back through KV_GetDisplayedLayer.
  g_displayedLayer = layer;
  KV_GeoLayerFillContents();
  return kOk;
}

int KV_GetDisplayedLayer() { return g_displayedLayer; }
int KV_GetSelectedLayer() { return g_selectedLayer; }
void KV_SetSelectedLayer(int layer) { g_selectedLayer = layer; }

int KV_LayerSwitchBypassFlag(int flag) {
  g_bypass = flag;
  return kOk;
}
int KV_LayerGetBypassFlag() { return g_bypass; }

int KV_LayerSelectModify(DM_ID chooser, int source, int allowAny) {
  if (source < KV_LAYER_SOURCE_NUMBER || source > KV_LAYER_SOURCE_NAME) return kInvalid;
  if (!chooser) return kMissing;
  const int count = KV_GetNumOfLayers();
  DM_ID number = Part(chooser, "ET_Layer");
  // The layer in force comes from the user data and not from the text, since the text may already
  // hold what the user has just typed.
  const int held = static_cast<int>(BdmGetInteger(number, DMA_userdata, 0));
  // A layer in force that the chooser accepts, else 0.
  const int fallback = allowAny ? (held >= 0 ? held : 0) : (InRange(held, count) ? held : 0);
  int layer = 0;
  if (source == KV_LAYER_SOURCE_NUMBER) {
    const std::string typed = Text(number).substr(0, kNumberRoom - 1);
    const int n = std::atoi(typed.c_str());
    // With 50 layers, 12 is taken while 50 and -3 fall back; with allowAny, 50 is taken too and
    // only -3 falls back.
    layer = (allowAny ? n >= 0 : InRange(n, count)) ? n : fallback;
  } else if (source == KV_LAYER_SOURCE_FILTER) {
    // KV_LayerFilterUpdateCall stores its layer here just before it calls with the filter source.
    layer = g_selectedLayer;
  } else {
    std::string name = Text(Part(chooser, "ET_Name"));
    // StrTrim works on the characters in place and cannot change the length of the string, so the
    // resize has to follow. Without it a name of blanks only would not count as empty below.
    StrTrim(&name[0], STR_TRIM_LEADING | STR_TRIM_TRAILING);
    name.resize(std::strlen(name.c_str()));
    if (name.empty()) {
      layer = fallback;
    } else {
      // An unknown name gives -1, which fails either test and leads to layer 0, whereas an empty
      // name keeps the layer in force.
      const int found = KV_GetIndexOfLayer(name.c_str());
      layer = (allowAny ? found >= 0 : InRange(found, count)) ? found : 0;
    }
  }
  g_selectedLayer = layer;
  ShowChooser(chooser, layer);
  // The selected layer and the chooser are already up to date at this point, so the work function
  // can read both. Its own result is not passed on.
  const std::string work = Text(Part(chooser, "ET_WorkFunc"));
  if (!work.empty()) {
    const DM_Value arg = Int(layer);
    DM_Value result{};
    DM_CallFunction(KV_GetDialogID(), work.c_str(), 1, &arg, &result);
  }
  return kOk;
}

int KV_UpdMGBLayerEntry(DM_ID chooser) {
  DM_ID number = Part(chooser, "ET_Layer");
  DM_ID name = Part(chooser, "ET_Name");
  if (!number || !name) return kMissing;
  const int layer = static_cast<int>(BdmGetInteger(number, DMA_userdata, 0));
  BdmSetString(name, DMA_content, 0, NameOfLayer(layer).c_str());
  return kOk;
}

int KV_UpdMGBLayerEntryForIndex(DM_ID chooser, int layer) {
  DM_ID number = Part(chooser, "ET_Layer");
  if (!number || !Part(chooser, "ET_Name")) return kMissing;
  // A chooser that shows another layer is no error; the 0 lets a loop over several choosers go on
  // to the next one.
  if (BdmGetInteger(number, DMA_userdata, 0) != layer) return kOk;
  return KV_UpdMGBLayerEntry(chooser);
}

int KV_BuildLayersIntoTF(DM_ID table) {
  const int count = KV_GetNumOfLayers();
  if (!table || count < 1) return kInvalid;
  // The table is hidden while its rows are filled and gets its former visibility back afterwards,
  // also when a layer without a name stops the filling.
  const int visible = BdmGetBoolean(table, DMA_visible, 0);
  BdmSetBoolean(table, DMA_visible, 0, 0);
  BdmSetInteger(table, DMA_rowcount, 0, count + 1);
  int rc = kOk;
  // Row 1 is the heading, so with 3 layers, layer 0 stands in row 2 and layer 2 in row 4, the
  // last.
  for (int row = 2; row <= count + 1 && rc == kOk; ++row) {
    const int layer = row - 2;
    const char* name = GetLayerName(layer);
    if (!name) {
      rc = kMissing;
      break;
    }
    SetCell(table, row, 1, std::to_string(layer));
    BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 1, layer);
    SetCell(table, row, 2, name);
  }
  BdmSetBoolean(table, DMA_visible, 0, visible);
  BdmUpdateScreen(KV_GetDialogID());
  return rc;
}

int KV_UpdTFMatrixEntries(DM_ID table) {
  if (!table) return kMissing;
  const int count = KV_GetNumOfLayers();
  // A table fits when it has one row more than there are layers, 51 rows for 50 layers; otherwise
  // renaming rows is not enough and it is built anew.
  if (BdmGetInteger(table, DMA_rowcount, 0) != count + 1) {
    const int rc = KV_BuildLayersIntoTF(table);
    // The table was tested above, so the builder's code 2 can only mean that there are no layers;
    // it is reported as 3.
    return rc == kInvalid ? kMissing : rc;
  }
  for (int row = 2; row <= count + 1; ++row) {
    const int layer = static_cast<int>(BdmGetIntegerIdx(table, DMA_userdata, row, 1));
    const char* name = GetLayerName(layer);
    if (!name) return kMissing;
    SetCell(table, row, 2, name);
  }
  return kOk;
}

int KV_UpdTFMatrixEntryForIndex(DM_ID table, int layer) {
  if (!table || layer < 0) return kInvalid;
  const std::string name = NameOfLayer(layer);
  const DM_Value args[3] = {Obj(table), Int(layer), Str(name)};
  return CallRule("TFUpdateContentForEntry", 3, args) < 0 ? kRuleFailed : kOk;
}

int KV_UpdTFFilterEntryForIndex(DM_ID window, DM_ID table, int layer) {
  if (!window || !table || layer < 0) return kInvalid;
  const std::string name = NameOfLayer(layer);
  const DM_Value args[3] = {Obj(table), Int(layer), Str(name)};
  if (CallRule("TFUpdateFilterContentForEntry", 3, args) < 0) return kRuleFailed;
  DM_ID select = Part(window, "ET_Select");
  const std::string shown = Text(select);
  // Rewritten only when the selection shows this very layer. The text has to be tested too,
  // because user data of 0 could mean layer 0 as well as nothing chosen.
  if (!shown.empty() && BdmGetInteger(select, DMA_userdata, 0) == layer)
    BdmSetString(select, DMA_content, 0, (name + " (" + std::to_string(layer) + ")").c_str());
  return kOk;
}

int KV_LayerCheckFilterUpdTF(DM_ID window, const char* pattern) {
  DM_ID table = Part(window, "TF_SelectedLayers");
  if (!table || !pattern) return kMissing;
  // Shrinking to the heading drops the former matches; the table then grows by one row per match.
  BdmSetInteger(table, DMA_rowcount, 0, 1);
  const DM_ID wildcards = Part(window, "RB_Wildcards");
  // Without the radio button the pattern is read as wildcards.
  const bool simple = !wildcards || BdmGetBoolean(wildcards, DMA_active, 0);
  auto matches = [&](const std::string& s) {
    return simple ? StrSimpleMatch(s.c_str(), pattern, STR_MATCH_PERCENT) == 1
                  : StrMatchRE(s.c_str(), pattern) == 1;
  };
  const int count = KV_GetNumOfLayers();
  int row = 1;
  int rc = kOk;
  for (int layer = 0; layer < count; ++layer) {
    const char* held = GetLayerName(layer);
    if (!held) {
      rc = kMissing;
      break;
    }
    const std::string name = held;
    const std::string number = std::to_string(layer);
    // The number is matched as text, so among 20 layers the wildcard pattern 1* finds 1 and 10 to
    // 19 whatever their names are.
    if (!matches(name) && !matches(number)) continue;
    ++row;
    BdmSetInteger(table, DMA_rowcount, 0, row);
    SetCell(table, row, 1, number);
    BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 1, layer);
    SetCell(table, row, 2, name);
    for (DM_UInt col = 1; col <= 3; ++col)
      BdmSetBooleanIdx(table, DMA_sensitive, static_cast<DM_UInt>(row), col, 1);
  }
  // The workspaces' layer information follows when its module is there.
  BdmUpdateScreen(KV_GetDialogID());
  return rc;
}

int KV_UpdTFFilterEntries(DM_ID window, DM_ID table, DM_ID filterText) {
  if (!window || !table || !filterText) return kMissing;
  const std::string pattern = Text(filterText);
  // A failed filling ends the call here, before the selection is rewritten and the geometry
  // windows are told.
  if (const int rc = KV_LayerCheckFilterUpdTF(window, pattern.c_str())) return rc;
  DM_ID select = Part(window, "ET_Select");
  if (select && !Text(select).empty()) {
    const int layer = static_cast<int>(BdmGetInteger(select, DMA_userdata, 0));
    BdmSetString(select, DMA_content, 0,
                 (NameOfLayer(layer) + " (" + std::to_string(layer) + ")").c_str());
  }
  // The workspace layer windows mark the layers that hold geometry.
  if (g_geometryInfoChanged) g_geometryInfoChanged();
  return kOk;
}

}  // extern "C"

// Holds one function: a later call replaces the earlier one, and null switches the notice off.
void KV_LayerSetGeometryInfoChanged(int (*changed)()) { g_geometryInfoChanged = changed; }
