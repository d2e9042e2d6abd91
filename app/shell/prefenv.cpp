// Environment display preferences and background colours; see prefenv.h.
#include "app/shell/prefenv.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/options.h"
#include "app/core/prefman.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/DefaultColors.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsworkst.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_scanner.h"
#include "misc/kv_config_color.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/proptools.h"

namespace {

constexpr const char* kWindow = "W_KV_PreferencesEnvironment";
constexpr int kSyntax = 2;
constexpr int kPolynomialSurface = 20307;
constexpr int kBSplineSurface = 20309;
constexpr int kFace = 20311;

struct ColourRow {
  const char* key;
  int type;
  const char* button;
  DM_ID object = 0;
  ColorMaterial* colour = nullptr;
};

ColourRow g_rows[] = {
    {"POINTS", 20301, "BI_PointsColor"},       {"LINE_SEGMENTS", 20313, "BI_LineSegmentsColour"},
    {"LINES", 20302, "BI_LinesColor"},         {"POLYGONS", 20303, "BI_PolygonesColor"},
    {"CIRCLES", 20305, "BI_CirclesColor"},     {"PLANES", 20306, "BI_PlanesColor"},
    {"CURVES", 20308, "BI_CurvesColor"},       {"SURFACES", 20309, "BI_SurfacesColor"},
    {"TRIANGLES", 20314, "BI_TrianglesColor"},
};

ColorMaterial* g_individual = nullptr;
int g_bypass = 0;
long g_objectCount = -1;  // none seen yet
bool g_maskRegistered = false;
ColorMaterial* g_background[2] = {nullptr, nullptr};  // 2D, 3D

// ---- The iso-line defaults ---------------------------------------------------

std::map<int, std::pair<int, int>>& OwnIsoLines() {
  static std::map<int, std::pair<int, int>> table = {
      {kPolynomialSurface, {3, 3}}, {kBSplineSurface, {3, 3}}, {kFace, {3, 3}}};
  return table;
}
const tPrefenvIsoLineAccess kOwnIsoLines = {
    [](int type, int* u, int* v) {
      auto it = OwnIsoLines().find(type);
      if (it == OwnIsoLines().end()) return -1;
      *u = it->second.first;
      *v = it->second.second;
      return 0;
    },
    [](int type, int u, int v) {
      if (u < 0 || v < 0) return 42;
      OwnIsoLines()[type] = {u, v};
      return 0;
    },
};
const tPrefenvIsoLineAccess* g_iso = &kOwnIsoLines;

// The environment display's defaults (negative numbers refused with 42, as
// the module's own).
const tPrefenvIsoLineAccess kDisplayIsoLines = {
    [](int type, int* u, int* v) {
      int32_t n1 = 0, n2 = 0;
      if (KDS_Environ_GetDefNumOfIsoLines(type, &n1, &n2) != KDS_OK || n1 < 0) return -1;
      *u = n1;
      *v = n2;
      return 0;
    },
    [](int type, int u, int v) {
      if (u < 0 || v < 0) return 42;
      return KDS_Environ_DefaultNumOfIsoLines(type, u, v) == KDS_OK ? 0 : -1;
    },
};

// ---- Dialog ------------------------------------------------------------------

DM_ID Obj(const std::string& sub) {
  return KV_FindObject((std::string(kWindow) + "." + sub).c_str());
}
void Message(int number) {
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

void FindButtons() {
  for (ColourRow& r : g_rows)
    if (!r.object) r.object = Obj(std::string("GB_Defaults.GB_DefaultColors.") + r.button);
}

// The rows from the default colours, painted on their buttons; 0 or 1.
int LoadRows() {
  FindButtons();
  int rc = 0;
  for (ColourRow& r : g_rows) {
    const ColorMaterial* def = DefCol_GetDefaultColorMaterial(r.type);
    if (!def || (r.colour ? CM_Copy(def, r.colour) : CM_CreateFromCM(def, &r.colour)) != 0) {
      rc = 1;
      continue;
    }
    if (r.object) KV_PaintColourOnObject(r.object, r.colour);
  }
  return rc;
}

int SetDefaultColours() {
  for (ColourRow& r : g_rows)
    if (!r.colour || DefCol_SetDefaultColorMaterial(r.type, r.colour) != 0) return 1;
  return 0;
}

constexpr const char* kSurfFields[] = {"GB_Defaults.GB_DefaultValues.GB_SurfIsolines",
                                       "GB_Individual.GB_IndIsolines"};
constexpr const char* kFaceFields = "GB_Defaults.GB_DefaultValues.GB_FaceIsolines";

void SetField(const std::string& group, const char* field, int value) {
  if (DM_ID f = Obj(group + "." + field))
    BdmSetString(f, DMA_content, 0, std::to_string(value).c_str());
}

// The fields from the display's defaults; 0, 109 when the display cannot
// give them.
int LoadIsoFields() {
  int su = 0, sv = 0, fu = 0, fv = 0;
  if (g_iso->get(kBSplineSurface, &su, &sv) != 0 || g_iso->get(kFace, &fu, &fv) != 0) return 109;
  for (const char* group : kSurfFields) {
    SetField(group, "ET_U", su);
    SetField(group, "ET_V", sv);
  }
  SetField(kFaceFields, "ET_U", fu);
  SetField(kFaceFields, "ET_V", fv);
  return 0;
}

// The integer in a field; false when the text is none.
bool FieldValue(const std::string& group, const char* field, int* value) {
  DM_ID f = Obj(group + "." + field);
  const char* text = f ? BdmGetStringEx(f, DMA_content, 0, 0) : nullptr;
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (errno || !end || *end || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

// The defaults from the fields: 0, 23 for a field that is no integer, 110
// when the display refuses them.
int SetIsoFromFields() {
  int su, sv, fu, fv;
  if (!FieldValue(kSurfFields[0], "ET_U", &su) || !FieldValue(kSurfFields[0], "ET_V", &sv) ||
      !FieldValue(kFaceFields, "ET_U", &fu) || !FieldValue(kFaceFields, "ET_V", &fv))
    return 23;
  if (g_iso->set(kPolynomialSurface, su, sv) != 0 || g_iso->set(kBSplineSurface, su, sv) != 0 ||
      g_iso->set(kFace, fu, fv) != 0)
    return 110;
  return 0;
}

// The window's mode follows whether the store holds geometry objects.
void RefreshIndividualMode() {
  long count = 0;
  if (KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &count) != 0) return;
  if (count == g_objectCount) return;
  g_objectCount = count;
  DM_ID dialog = KV_GetDialogID();
  DM_CallRule(dialog, count > 0 ? "SetPrefenvIndividualMode" : "SetPrefenvDefaultMode", 0, nullptr,
              nullptr);
  DM_Value on{};
  on.type = DT_boolean;
  on.value.boolean = count > 0;
  DM_CallRule(dialog, "PrefEnvEnableInidivualMode", 1, &on, nullptr);
}

void RefreshOnUpdate(int) { RefreshIndividualMode(); }

// ---- Tokens ------------------------------------------------------------------

struct Token {
  char buffer[CFG_TOKEN_BUFFER_SIZE] = {};
  int kind = 0;
  int pending = 0;
  int next() {
    if (pending) {
      kind = pending;
      pending = 0;
    } else {
      kind = CFG_GetToken(buffer);
    }
    return kind;
  }
  bool isEnd() const {
    return kind == CFG_TOKEN_WORD && std::strncmp(buffer, "ENDSECTION", 20) == 0;
  }
  double number() const {
    double d;
    std::memcpy(&d, buffer, sizeof d);
    return d;
  }
};

int ReadColour(Token& t, unsigned* form, ColorMaterial** colour) {
  const unsigned mask = *form ? *form : (KV_CCM_FULL_GROUPED | KV_CCM_RGB);
  unsigned found = 0;
  int kind = 0;
  if (KV_ReadConfigColorMaterial(mask, colour, &found, &kind, t.buffer) != 0) return kSyntax;
  if (!*form) *form = found;
  t.pending = kind;
  return 0;
}

// ---- Backgrounds ---------------------------------------------------------------

DM_ID BackgroundObject() { return KV_FindObject("CurrentWspBackgroundColor"); }

// Paints the colour object that the options' background button shows.
void ShowBackground() {
  DM_ID object = BackgroundObject();
  float r = 0, g = 0, b = 0;
  if (!object || !g_background[1] || CM_GetRGB(g_background[1], &r, &g, &b) != 0) return;
  if (BdmGetClass(object) == DMC_color) {
    BdmSetInteger(object, DMA_red, 0, static_cast<int>(std::lround(r * 255)));
    BdmSetInteger(object, DMA_green, 0, static_cast<int>(std::lround(g * 255)));
    BdmSetInteger(object, DMA_blue, 0, static_cast<int>(std::lround(b * 255)));
  } else {
    KV_PaintColourOnObject(object, g_background[1]);
  }
}

int Store(ColorMaterial** slot, const ColorMaterial* colour) {
  return *slot ? CM_Copy(colour, *slot) : CM_CreateFromCM(colour, slot);
}

// Every workspace but the diagram views gets the 3D colour; the first
// failure.
int ApplyToWorkspaces() {
  return KV_CallFuncForAllWorkspaces(
      [](tWspContext* w, void*) -> int {
        if (w->input.type == KV_WSP_DIAGRAM) return 0;
        if (w->workstation && KDS_Workst_BackgroundColour(w->workstation, g_background[1]) != 0)
          return 8;
        UpdateWorkspace(w, KV_UPD_VIEW);
        return 0;
      },
      nullptr);
}

// The colour dialog's result for the 3D background (already in the slot).
void BackgroundEdited(const ColorMaterial*) {
  ShowBackground();
  KV_WspBackgndColorApply();
}

// ---- Individual colours and iso-lines ---------------------------------------

enum { kSelColour = 0, kSelIsoLines = 1, kSelIdle = 2 };
int g_selection = kSelIdle;
constexpr int kKeepColour = 6;  // property: the object keeps its own colour
constexpr long kGroup = 20312;
constexpr int kSphere = 20315;

std::string IndividualBox() {
  return g_selection == kSelIsoLines ? "GB_Individual.GB_IndIsolines."
                                     : "GB_Individual.GB_IndColors.";
}

void ShowPicked(const char* name, const char* structure, const char* type) {
  const std::string box = IndividualBox();
  if (DM_ID et = Obj(box + "ET_GeoName")) BdmSetString(et, DMA_content, 0, name);
  if (DM_ID et = Obj(box + "ET_GeoStructName")) BdmSetString(et, DMA_content, 0, structure);
  if (DM_ID et = Obj(box + "ET_GeoType")) BdmSetString(et, DMA_content, 0, type);
}

// The individual iso-line numbers; false (message 106 shown) when a field
// holds no integer.
bool IndividualIsoLines(int* u, int* v) {
  const char* tu = BdmGetString(Obj("GB_Individual.GB_IndIsolines.ET_U"), DMA_content, 0);
  const std::string keep = tu ? tu : "";
  const char* tv = BdmGetString(Obj("GB_Individual.GB_IndIsolines.ET_V"), DMA_content, 0);
  if (StrToInt(keep.c_str(), u) != 0 || !tv || StrToInt(tv, v) != 0 || *u < 0 || *v < 0) {
    Message(106);
    return false;
  }
  return true;
}

// The individual setting on each target: 0, or the message number shown.
int ApplyIndividual(const std::vector<KDS_EnvironObjRec*>& targets) {
  int u = 0, v = 0;
  if (g_selection == kSelIsoLines && !IndividualIsoLines(&u, &v)) return 106;
  bool skipNoted = false;
  KV_SetGUIWaitCursor(1);
  int rc = 0;
  for (KDS_EnvironObjRec* object : targets) {
    if (!object) continue;
    const bool stored = object->kind == KDS_ENV_STORE_OBJECT;
    if (g_selection == kSelIsoLines) {
      const int type = object->key[0];
      if (!stored || (type != kBSplineSurface && type != kFace && type != kSphere)) continue;
      if (KDS_EnvironObj_SetNumOfIsoLines(object, u, v) != 0) {
        rc = 106;
        break;
      }
      continue;
    }
    if (stored) {
      const auto id = static_cast<unsigned long>(object->key[1]);
      int keep = 0;
      if (g_bypass != 1 && PM_ManagerIsPropertySetByIndex(id, kKeepColour, &keep) == 0 && keep) {
        if (!skipNoted) KV_Message(kWindow, KV_SEV_INFO, KV_MB_OK, 41, nullptr, MSG_PAR_END);
        skipNoted = true;
        continue;
      }
      if (KGS_SetColorMaterial(object->key[0], id, g_individual) != 0) {
        rc = 105;
        break;
      }
    }
    if (KDS_EnvironObj_SetColorMaterial(object, g_individual) != 0) {
      rc = 105;
      break;
    }
    KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  }
  KV_SetGUIWaitCursor(0);
  if (rc) Message(rc);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  return rc;
}

// The display object of a store object in environment 1, or null.
KDS_EnvironObjRec* DisplayObjectOf(long type, unsigned long id) {
  int env = 0, graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0 ||
      KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(id), &graph) != 0)
    return nullptr;
  return KV_DisplayEnvObjectRecord(graph);
}

// A group's members at every level that are no groups and not
// construction geometry, as the geometry utilities list them; false when
// the list could not be made.
bool CollectMembers(unsigned long group, std::vector<KDS_EnvironObjRec*>& out) {
  KDS_InputList list{0, nullptr};
  const bool ok = KV_HandleGroupList(static_cast<long>(group), &list) == 0;
  if (ok) {
    for (const KDS_InputElem* e = list.first; e; e = e->next)
      out.push_back(static_cast<KDS_EnvironObjRec*>(e->payload.environ.object));
    std::reverse(out.begin(), out.end());  // the list holds them newest first
  }
  KDS_Input_DeleteList(&list);
  return ok;
}

// The structure level the user chose for the one picked object.
int IndividualChosen(const char* name) {
  if (g_selection == kSelIdle) return 0;
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (!name || KGS_GetTypeAndIdsByName(name, &local, &type, &id, &notFound) != 0 || notFound) {
    Message(105);
    return 105;
  }
  unsigned long father = 0, root = 0;
  char *fatherName = nullptr, *rootName = nullptr;
  long top = 1;
  KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
  const std::string structure = !top && rootName ? rootName : "";
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  StrFreeF2(&rootName, __FILE__, __LINE__);
  char* typeName = nullptr;
  KV_MapGeoTypeToName(static_cast<int>(type), &typeName);
  const std::string typeText = typeName ? typeName : "";
  StrFreeF2(&typeName, __FILE__, __LINE__);
  ShowPicked(name, structure.c_str(), typeText.c_str());
  std::vector<KDS_EnvironObjRec*> targets;
  if (type == kGroup) {
    if (!CollectMembers(id, targets)) {
      Message(105);
      return 105;
    }
  } else
    targets.push_back(DisplayObjectOf(type, id));
  return ApplyIndividual(targets);
}

// The selection's work function: one object asks for its structure level
// first, several get the setting at once.
int IndividualWork(KDS_InputList* selected) {
  if (!selected || selected->count == 0 || g_selection == kSelIdle) return 0;
  if (selected->count == 1) {
    const KDS_InputElem* e = selected->first;
    if (!e || e->kind != KDS_INPUT_ENVIRON) return 0;
    char* name = nullptr;
    if (e->payload.environ.payloadKind == 0)
      KGS_GetName(static_cast<unsigned long>(e->payload.environ.storeId), &name);
    const std::string picked = name ? name : "";
    StrFreeF2(&name, __FILE__, __LINE__);
    if (picked.empty() || KV_SelectGeoParent(picked.c_str(), IndividualChosen) == 1) {
      Message(105);
      return 105;
    }
    return 0;
  }
  ShowPicked("...", "...", "");
  std::vector<KDS_EnvironObjRec*> targets;
  for (const KDS_InputElem* e = selected->first; e; e = e->next)
    if (e->kind == KDS_INPUT_ENVIRON)
      targets.push_back(static_cast<KDS_EnvironObjRec*>(e->payload.environ.object));
  return ApplyIndividual(targets);
}

// The end of a selection mode: the defaults offered again, the status line
// reset.
void FinishIndividual() {
  if (g_selection == kSelIdle) return;
  DM_Value state{};
  state.type = DT_integer;
  state.value.integer = g_selection == kSelIsoLines ? 1 : 3;
  g_selection = kSelIdle;
  DM_CallRule(KV_GetDialogID(), "PrefEnvChangeMaskState", 1, &state, nullptr);
  KV_Statusline(1, MSG_PAR_END);
}

int IndividualCancel(int) {
  FinishIndividual();
  return 0;
}

int StartIndividual(int mode) {
  if (!g_individual) {
    const ColorMaterial* four = CM_GetOldGuiColor(4);
    if (!four || CM_CreateFromCM(four, &g_individual) != 0) {
      Message(107);
      return 107;
    }
  }
  // The environment's objects: colours for every kind, iso-lines for
  // surfaces and faces.
  const int mask = mode == kSelColour ? 0x3fff00 : 0x2a8000;
  const int rc = KV_InitSelection(7, 2, 0, mask, IndividualWork, IndividualCancel,
                                  mode == kSelColour ? 9 : 17);
  if (rc == 104) {
    Message(104);
    return 104;
  }
  if (rc) return rc;
  DM_Value state{};
  state.type = DT_integer;
  state.value.integer = mode == kSelColour ? 2 : 0;
  DM_CallRule(KV_GetDialogID(), "PrefEnvChangeMaskState", 1, &state, nullptr);
  g_selection = mode;
  return 0;
}

}  // namespace

extern "C" {

void KV_PrefenvSetIsoLineAccess(const tPrefenvIsoLineAccess* access) {
  g_iso = access ? access : &kOwnIsoLines;
}

void KV_PrefenvUseDisplayIsoLines() { g_iso = &kDisplayIsoLines; }

const ColorMaterial* KV_PrefenvRowColour(int type) {
  for (const ColourRow& r : g_rows)
    if (r.type == type) return r.colour;
  return nullptr;
}

int KV_PrefenvInit() {
  LoadRows();
  if (LoadIsoFields() != 0) {
    Message(109);
    return 109;
  }
  if (CFG_RegisterCfgHandler("GEO_COLORS", CFG_KIND_BOTH, KV_PrefenvWriteColours,
                             KV_PrefenvReadColours) != 0 ||
      CFG_RegisterCfgHandler("GEO_ISOLINES", CFG_KIND_BOTH, KV_PrefenvWriteIsoLines,
                             KV_PrefenvReadIsoLines) != 0)
    return 23;
  return 0;
}

int KV_PrefenvEnd() {
  for (ColourRow& r : g_rows) {
    if (r.colour) CM_Destroy(&r.colour);
    r.object = 0;
  }
  if (g_individual) CM_Destroy(&g_individual);
  g_selection = kSelIdle;  // a selection still installed then colours nothing
  g_objectCount = -1;
  if (g_maskRegistered) KV_RemUpdateFunction(kWindow, 16, RefreshOnUpdate);
  g_maskRegistered = false;
  g_bypass = 0;
  return 0;
}

int KV_PrefenvInitMask() {
  if (!g_maskRegistered) {
    g_maskRegistered = true;
    KV_AddUpdateFunction(kWindow, 16, RefreshOnUpdate);
  }
  if (!g_individual) {
    const ColorMaterial* four = CM_GetOldGuiColor(4);
    if (!four || CM_CreateFromCM(four, &g_individual) != 0) {
      Message(107);
      return 107;
    }
  }
  KV_PaintColourOnObject(Obj("GB_Individual.GB_IndColors.BI_IndColor"), g_individual);
  if (LoadRows() != 0) {
    Message(107);
    return 107;
  }
  if (LoadIsoFields() != 0) {
    Message(109);
    return 109;
  }
  RefreshIndividualMode();
  return 0;
}

int KV_PrefenvAcceptDefaults() {
  if (SetDefaultColours() != 0) {
    Message(108);
    return 108;
  }
  if (SetIsoFromFields() != 0) {
    Message(110);
    return 110;
  }
  return 0;
}

int KV_PrefenvCancel() {
  if (g_selection == kSelIdle) return 0;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  FinishIndividual();
  return 0;
}

int KV_SetIndColorInit() { return StartIndividual(kSelColour); }
int KV_SetIndIsolinesInit() { return StartIndividual(kSelIsoLines); }

int KV_PrefenvChangeColorCallback(DM_ID object) {
  if (!object) return 1;
  FindButtons();
  ColorMaterial** slot = nullptr;
  for (ColourRow& r : g_rows)
    if (r.object == object) slot = &r.colour;
  if (!slot && object == Obj("GB_Individual.GB_IndColors.BI_IndColor")) {
    const ColorMaterial* four = CM_GetOldGuiColor(4);
    if (!g_individual && (!four || CM_CreateFromCM(four, &g_individual) != 0)) return 8;
    slot = &g_individual;
  }
  if (!slot) return 1;
  const int rc = KV_ColMat_Init(*slot, object, nullptr, slot);
  if (rc != 0) return rc;
  // A child of this window while it is itself a child of the options.
  const DM_ID self = KV_FindObject(kWindow);
  const DM_ID colour = KV_FindObject("W_KV_ColorMaterial");
  if (self && colour && KV_OptionsIsChildWndRegistered(self)) {
    KV_OptionsDeRegisterChildWindow(colour);
    KV_OptionsRegisterChildWindow(colour, "ColorMaterialCloseWindow");
    KV_OptionsSetParentOfChild(self, colour);
  }
  return 0;
}

int KV_ColourSwitchBypassFlag(int flag) {
  g_bypass = flag;
  return 0;
}

int KV_PrefenvWriteColours(std::FILE* file) {
  for (const ColourRow& r : g_rows) {
    std::fprintf(file, "%s = ", r.key);
    KV_WriteConfigColorMaterial(file, r.colour ? r.colour : DefCol_GetDefaultColorMaterial(r.type));
    std::fprintf(file, "\n");
  }
  return 0;
}

int KV_PrefenvReadColours(int) {
  Token t;
  unsigned form = 0;
  for (;;) {
    t.next();
    if (t.isEnd()) break;
    if (t.kind != CFG_TOKEN_WORD) return kSyntax;
    ColourRow* row = nullptr;
    for (ColourRow& r : g_rows)
      if (std::strncmp(r.key, t.buffer, 20) == 0) row = &r;
    if (!row && std::strncmp(t.buffer, "ENTITIES", 20) != 0) return kSyntax;
    if (t.next() != CFG_TOKEN_EQUALS) return kSyntax;
    ColorMaterial* colour = nullptr;
    if (ReadColour(t, &form, &colour) != 0) {
      if (colour) CM_Destroy(&colour);
      return kSyntax;
    }
    if (row) {
      if (row->colour) CM_Destroy(&row->colour);
      row->colour = colour;
      DefCol_SetDefaultColorMaterial(row->type, row->colour);
    } else {
      CM_Destroy(&colour);
    }
  }
  KV_PrefenvInitMask();
  if (SetDefaultColours() != 0) Message(108);
  if (SetIsoFromFields() != 0) Message(110);
  return 0;
}

int KV_PrefenvWriteIsoLines(std::FILE* file) {
  int su = 0, sv = 0, fu = 0, fv = 0;
  if (g_iso->get(kBSplineSurface, &su, &sv) != 0 || g_iso->get(kFace, &fu, &fv) != 0) return 6;
  std::fprintf(file, "SURFACES = %d, %d\n", su, sv);
  std::fprintf(file, "FACES = %d, %d\n", fu, fv);
  return 0;
}

int KV_PrefenvReadIsoLines(int) {
  Token t;
  for (;;) {
    t.next();
    if (t.isEnd()) break;
    if (t.kind != CFG_TOKEN_WORD) return kSyntax;
    const bool surfaces = std::strncmp(t.buffer, "SURFACES", 20) == 0;
    if (!surfaces && std::strncmp(t.buffer, "FACES", 20) != 0) return kSyntax;
    if (t.next() != CFG_TOKEN_EQUALS || t.next() != CFG_TOKEN_NUMBER) return kSyntax;
    const double u = t.number();
    if (t.next() != CFG_TOKEN_COMMA || t.next() != CFG_TOKEN_NUMBER) return kSyntax;
    const double v = t.number();
    // Truncated to integers, within the range of one.
    if (!(std::fabs(u) < 2e9) || !(std::fabs(v) < 2e9)) return kSyntax;
    const int iu = static_cast<int>(u), iv = static_cast<int>(v);
    if (surfaces) {
      if (g_iso->set(kPolynomialSurface, iu, iv) != 0 || g_iso->set(kBSplineSurface, iu, iv) != 0)
        return kSyntax;
    } else if (g_iso->set(kFace, iu, iv) != 0) {
      return kSyntax;
    }
  }
  KV_PrefenvInitMask();
  KV_PrefenvAcceptDefaults();
  return 0;
}

// ---------------------------------------------------------------- backgrounds
int KV_BackgroundColorInit() {
  return CFG_RegisterCfgHandler("BACKGROUND_COLOR_DEFINITIONS", CFG_KIND_BOTH, KV_BackgroundWrite,
                                KV_BackgroundRead) == 0
             ? 0
             : 23;
}

int KV_WspBackgndColorInit() {
  for (int kind : {0, 1}) {
    if (g_background[kind]) continue;
    const ColorMaterial* def = nullptr;
    if (KDS_Workst_Get_DefaultBackgr(kind, &def) != 0 || !def ||
        CM_CreateFromCM(def, &g_background[kind]) != 0)
      return 23;
  }
  ShowBackground();
  return 0;
}

int KV_WspBackgndColorEnd() {
  int rc = 0;
  for (ColorMaterial*& c : g_background)
    if (c && CM_Destroy(&c) != 0) rc = 23;
  return rc;
}

ColorMaterial* KV_WspBackgndColor(int kind) {
  return kind == 0 || kind == 1 ? g_background[kind] : nullptr;
}

int KV_WspBackgndColorApply() {
  if (!g_background[1]) return 0;
  if (int rc = ApplyToWorkspaces()) return rc;
  if (KDS_Workst_DefaultBackground(1, g_background[1]) != 0) return 23;
  return 0;
}

int KV_BackgroundCMCallback(DM_ID object) {
  if (!g_background[1] && KV_WspBackgndColorInit() != 0) return 23;
  return KV_ColMat_Init(g_background[1], object, BackgroundEdited, &g_background[1]);
}

int KV_BackgroundWrite(std::FILE* file) {
  // Colours not yet made are taken from the display (or, without one, the
  // constant default colour) so that the section reads back.
  const char* keys[2] = {"DEFAULT_BACKGROUND_COLOR_2D_WSP", "DEFAULT_BACKGROUND_COLOR_3D_WSP"};
  for (int kind : {1, 0}) {
    const ColorMaterial* c = g_background[kind];
    if (!c && KDS_Workst_Get_DefaultBackgr(kind, &c) != 0) c = nullptr;
    if (!c) c = CM_GetConstColor(CE_WHITE);
    std::fprintf(file, "%s = ", keys[kind]);
    KV_WriteConfigColorMaterial(file, c);
    std::fprintf(file, "\n");
  }
  return 0;
}

int KV_BackgroundRead(int) {
  Token t;
  unsigned form = 0;
  ColorMaterial* read[2] = {nullptr, nullptr};  // 2D, 3D
  auto fail = [&read]() {
    for (ColorMaterial*& c : read)
      if (c) CM_Destroy(&c);
    return kSyntax;
  };
  if (t.next() != CFG_TOKEN_WORD ||
      std::strncmp(t.buffer, "DEFAULT_BACKGROUND_COLOR_3D_WSP", 23) != 0 ||
      t.next() != CFG_TOKEN_EQUALS || ReadColour(t, &form, &read[1]) != 0)
    return fail();
  if (t.next() != CFG_TOKEN_WORD ||
      std::strncmp(t.buffer, "DEFAULT_BACKGROUND_COLOR_2D_WSP", 31) != 0 ||
      t.next() != CFG_TOKEN_EQUALS || ReadColour(t, &form, &read[0]) != 0)
    return fail();
  t.next();
  if (!t.isEnd()) return fail();
  // 1.
  int rc = 0;
  for (int kind : {0, 1})
    if (Store(&g_background[kind], read[kind]) != 0) rc = 8;
  for (ColorMaterial*& c : read) CM_Destroy(&c);
  if (rc) return rc;
  // 2.-4.
  ShowBackground();
  if (KDS_Workst_DefaultBackground(1, g_background[1]) != 0 ||
      KDS_Workst_DefaultBackground(0, g_background[0]) != 0)
    return 8;
  return ApplyToWorkspaces();
}

}  // extern "C"
