// Manikin display preferences; see prefman.h.
#include "app/core/prefman.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <set>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/options.h"
#include "app/core/skinlib.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmansel.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_scanner.h"
#include "misc/kv_config_color.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_render.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace {
// Installed by KV_PrefmanSetColourEditor (the header says by whom).
int (*g_colMatInit)(const ColorMaterial* material, DM_ID caller,
                    void (*callback)(const ColorMaterial* edited), ColorMaterial** slot) = nullptr;
}  // namespace

// Stores the function that opens the colour dialog. Both colour button handlers call it through
// KV_CallHook, and it stays null until this setter has run.
extern "C" void KV_PrefmanSetColourEditor(
    int (*colMatInit)(const ColorMaterial* material, DM_ID caller,
                      void (*callback)(const ColorMaterial* edited), ColorMaterial** slot)) {
  g_colMatInit = colMatInit;
}

// Wrapped in a struct so that callers hold a plain pointer. A null pointer stands for the empty
// set: the lookup and delete functions accept it, and KV_AddToPrefManSet creates the set on the
// first insertion.
struct tPrefManSet {
  std::set<int> values;
};

namespace {

constexpr const char* kWindow = "W_KV_PreferencesManikin";
// Returned by both section readers as soon as a token does not fit. Lines read before that point
// keep their effect, because each one is stored as it is read.
constexpr int kSyntax = 2;
// Size of Material::indices. Recount tests against it before it appends, so the two must stay tied
// together.
constexpr int kMaxIndices = 20;
constexpr long kGenderMan = 20561;
constexpr long kGenderWoman = 20562;
constexpr long kMapElement = 20072;  // MPM_ELEMENT
constexpr int kNoRecord = 25;        // the display's code for an unknown record

// ---- Tables ----------------------------------------------------------------

struct ElementRow {
  // Serves as the key in the configuration file and as part of the dialog object names: "Bones"
  // leads to GB_OptionsWire.CB_Bones, "Skeleton" also to GB_OptionsWire.PB_SkeletonColor. Renaming
  // a row therefore affects existing files and the dialog alike.
  const char* name;
  int part;
  // The two flags decide what a line of the section holds. A row with both is written as colour,
  // comma, switch word; CoordSys has just the switch word and ContourPlot just the colour.
  // Changing a flag changes the file syntax for that row.
  bool hasColour;
  bool hasSwitch;
  // Run-time state.
  bool configuredEnabled = false;
  // Colour read from the configuration file, owned by the row; null when the file gave none.
  ColorMaterial* configured = nullptr;
  // Colour the window shows and edits, owned by the row. KV_PrefmanOk hands it to the display and
  // the section writer saves it.
  ColorMaterial* current = nullptr;
};

// The table order is the order of the written lines. The reader looks rows up by name, so a file
// may list them in another order.
ElementRow g_rows[] = {
    {"Skeleton", KDS_MANIKIN_SKELETON, true, true},
    {"SkeletonPoints", KDS_MANIKIN_SKELETON_POINTS, true, true},
    {"JointPoints", KDS_MANIKIN_JOINT_POINTS, true, true},
    {"CoordSys", KDS_MANIKIN_COORDSYS, false, true},
    {"SkinPoints", KDS_MANIKIN_SKIN_POINTS, true, true},
    {"ActiveSkinPoints", KDS_MANIKIN_ACTIVE_SKIN_POINTS, true, true},
    {"SkinLines", KDS_MANIKIN_SKIN_LINES, true, true},
    {"RefPoints", KDS_MANIKIN_REF_POINTS, true, true},
    {"ContourPlot", KDS_MANIKIN_CONTOUR_PLOT, true, false},
    {"Bones", KDS_MANIKIN_BONES, false, true},
    {"CollObjects", KDS_MANIKIN_COLL_OBJECTS, true, true},
};

// Names left out when KV_PrefmanInitMask builds the material list. Recount does not consult this
// table, so a record read from the file under such a name can still receive indices.
const char* const kSkipped[] = {"STE",  "SEH",  "BRK",  "FG1R", "FG2R",
                                "FG3R", "FG1L", "FG2L", "FG3L"};

// One record for each list text, not for each display index: several indices can share a record.
// The records outlive a change of the active manikin, while count, indices and entry describe the
// state at the last Recount or window fill.
struct Material {
  std::string name;
  int count = 0;
  // Just the first count elements are valid; Recount resets the count and leaves the old numbers
  // behind it.
  int indices[kMaxIndices] = {};
  int entry = 0;  // list entry in LB_Material, 0 not listed
  ColorMaterial* configured = nullptr;
  ColorMaterial* user = nullptr;
  // The user's colour wins over the configured one. The result is borrowed from the record and is
  // null when neither exists.
  const ColorMaterial* colour() const { return user ? user : configured; }
};

// New records go to the front: the list order of the section writer.
std::deque<Material*> g_materials;
// Colour on the shade button, owned here. It is created as grey 140/140/140 on first need and then
// follows the selected material.
ColorMaterial* g_shade = nullptr;
// Holds graph identifiers, whereas g_matFileManikins below holds manikin identifiers; the two must
// not be mixed.
tPrefManSet* g_configured = nullptr;  // display records configured from the file
tPrefManSet* g_matFileManikins = nullptr;
// The manikin whose material files count at present, -1 for none. The set above remembers the
// manikins reported so far, so that a window fill can move this value to the active one.
long g_matFileManikin = -1;
char g_matStartPath[256] = "%USERPROFILE%/";
// Makes FirstWireWrite act once; KV_PrefmanEnd clears it again.
bool g_wireWritten = false;
const tPrefmanSkinHooks kSkinLibrary = {KV_SkinLibrarySetBI, KV_OptionsGetCurrentPresentationSkin,
                                        KV_SkinLibrarySetSkin};
tPrefmanSkinHooks g_skin = kSkinLibrary;

// Names that agree in their first 50 characters are one record, although the full name is stored.
Material* FindMaterial(const char* name) {
  for (Material* m : g_materials)
    if (std::strncmp(m->name.c_str(), name, 50) == 0) return m;
  return nullptr;
}
Material* FindOrCreate(const char* name) {
  if (Material* m = FindMaterial(name)) return m;
  auto* m = new (std::nothrow) Material;
  if (!m) return nullptr;
  m->name = name;
  // Reading materials A, B, C into an empty store gives the order C, B, A, and the writer then
  // emits them in that order.
  g_materials.push_front(m);
  return m;
}

// Replaces *slot by a copy of colour (null: destroys it).
int Assign(ColorMaterial** slot, const ColorMaterial* colour) {
  if (!colour) {
    if (*slot) CM_Destroy(slot);
    return 0;
  }
  // An existing object is overwritten in place, so its address stays the same for whoever else
  // holds it.
  if (*slot) return CM_Copy(colour, *slot);
  return CM_CreateFromCM(colour, slot);
}

// ---- Display access ----------------------------------------------------------

tPrefmanRecordLookup g_lookup = nullptr;
// Without an installed lookup there is no record, and the display functions below answer kNoRecord
// or a null name.
KDS_Manikin Rec(int graphID) { return g_lookup ? g_lookup(graphID) : nullptr; }

// The default display. Each call looks the record up anew from the graph identifier, so no record
// pointer is kept that could outlive its manikin. The part functions work with a hide flag, the
// reverse of the check boxes: 0 shows the part, 1 hides it.
const tPrefmanDisplay kRecordDisplay = {
    [](int g, int part, int hide) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_ShowPart(r, part, hide) : kNoRecord;
    },
    [](int g, int part, int* hidden) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_GetShowPart(r, part, hidden) : kNoRecord;
    },
    [](int g, int part, const ColorMaterial* c) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_ColourMaterial(r, part, c) : kNoRecord;
    },
    [](int g, int part, const ColorMaterial** c) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_GetColourMaterial(r, part, c) : kNoRecord;
    },
    [](int g, int index) -> const char* {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_GetMaterialName(r, index) : nullptr;
    },
    [](int g, int index, const ColorMaterial** c, int* isDefault) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_GetIndexColorMaterial(r, index, c, isDefault) : kNoRecord;
    },
    [](int g, int index, const ColorMaterial* c) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_SetIndexColorMaterial(r, index, c) : kNoRecord;
    },
    [](int g, int* flags) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_GetRenderables(r, flags) : kNoRecord;
    },
    [](int g, int flags) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_UpdateRenderables(r, flags) : kNoRecord;
    },
    [](int g) -> int {
      KDS_Manikin r = Rec(g);
      return r ? KDS_Manikin_Update(r) : kNoRecord;
    },
};
// Never null: KV_PrefmanSetDisplay puts the record display back when it is given null.
const tPrefmanDisplay* g_display = &kRecordDisplay;
const tPrefmanDisplay& D() { return *g_display; }

// ---- Dialog objects ----------------------------------------------------------

DM_ID Obj(const std::string& sub) {
  // Sub-paths are relative to the window: "GB_OptionsShaded.LB_Material" is looked up as
  // "W_KV_PreferencesManikin.GB_OptionsShaded.LB_Material".
  return KV_FindObject((std::string(kWindow) + "." + sub).c_str());
}
DM_ID ColourButton(const ElementRow& r) {
  return Obj(std::string("GB_OptionsWire.PB_") + r.name + "Color");
}
DM_ID CheckBox(const ElementRow& r) { return Obj(std::string("GB_OptionsWire.CB_") + r.name); }
DM_ID MaterialList() { return Obj("GB_OptionsShaded.LB_Material"); }
DM_ID ShadeButton() { return Obj("GB_OptionsShaded.BI_Color"); }

void Error23(const char* what) {
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, what, MSG_PAR_END);
}

// An identifier of 0 or less counts as no active manikin even when the kernel call succeeds.
bool ActiveManikin(long* id) { return KVS_GetActiveManikin(id) == KVSERR_OK && *id > 0; }

// 0 and the graph identifier of the manikin, or 23 after the message.
int GraphOf(long manikin, int* graph) {
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), graph) != 0) {
    Error23("KV_GraphAdminGetManikinGraphID");
    return 23;
  }
  return 0;
}

// ---- Materials ---------------------------------------------------------------

// The list text of a display material: the other name of a part's name, the
// name itself for a generic name without individual one, else the dialog
// text TX_KV_<name>, else the name.
std::string EntryName(long manikin, const char* material) {
  long kind = 0;
  char* other = nullptr;
  const int rc = GenOrIndName(manikin, material, kMapElement, &kind, &other);
  std::string result;
  // The text is copied first because it is released on the next line, whatever the return code
  // was.
  if (rc == 0 && other && *other) result = other;
  if (other) StrFreeF2(&other, __FILE__, __LINE__);
  if (!result.empty()) return result;
  // Code 1 ends the search here, so the TX_KV_ dialog text is not tried for such a name.
  if (rc == 1) return material;
  const std::string text = std::string("TX_KV_") + material;
  if (DM_ID t = KV_FindObject(text.c_str())) {
    const char* s = BdmGetStringEx(t, DMA_text, 0, 0);
    if (s && *s) return s;
  }
  return material;
}

// Records each material's indices afresh from the display's names.  A record
// keeps at most 20 indices; further indices of the same name are not
// recorded.
void Recount(long manikin, int graph) {
  // All counts are cleared first, so a material the present manikin lacks ends with count 0
  // instead of the previous manikin's indices. If the display names at 0, 3 and 7 lead to the same
  // list text, that record ends with count 3 and indices 0, 3, 7. Names without a record are
  // passed over; none is created here.
  for (Material* m : g_materials) m->count = 0;
  for (int i = 0;; ++i) {
    const char* name = D().materialName(graph, i);
    if (!name) break;
    Material* m = FindMaterial(EntryName(manikin, name).c_str());
    if (m && m->count < kMaxIndices) m->indices[m->count++] = i;
  }
}

// The configured shading for every recorded index.
int ShadingFromConfig(long manikin, int graph, int force) {
  // The indices stored in the records may belong to another manikin, so they are rebuilt before
  // use.
  Recount(manikin, graph);
  bool refused = false;
  for (Material* m : g_materials) {
    for (int k = 0; k < m->count; ++k) {
      const int index = m->indices[k];
      const ColorMaterial* shown = nullptr;
      int isDefault = 1;
      if (D().getIndexColour(graph, index, &shown, &isDefault) != 0) continue;
      const ColorMaterial* give = nullptr;
      // An index still in its default colour takes the configured colour. One with a colour of its
      // own is touched under force alone: it gets the user colour if that differs from the shown
      // one, or the configured colour when the record has no user colour. With force 0 it stays as
      // it is.
      if (isDefault) {
        give = m->configured;
      } else if (force) {
        if (m->user) {
          if (!shown || !CM_IsEqual(m->user, shown)) give = m->user;
        } else {
          give = m->configured;
        }
      }
      // A refusal does not end the loop; the remaining indices are still set and one message
      // follows at the end. A null colour means there is nothing to set.
      if (give && D().setIndexColour(graph, index, give) != 0) refused = true;
    }
  }
  if (refused) {
    Error23("PrefmanShadingUpdateFromConfig: KDS_Manikin_SetColorIndexMaterial");
    return 23;
  }
  return 0;
}

// ---- Painting ----------------------------------------------------------------

DM_ID BackgroundOf(DM_ID object) {
  DM_Value v{};
  v.type = DT_color;
  // Yields 0 when the object has no colour object as background, which callers treat as not
  // painted yet.
  return DM_GetValue(object, DMA_bgc, 0, &v, 0) ? v.value.object : 0;
}

int To255(float v) {
  // Clamps before scaling, so values outside 0 to 1 cannot leave the byte range: 1.2 gives 255,
  // -0.1 gives 0, and 0.5 gives 127.5, rounded to 128.
  return static_cast<int>(std::lround(std::fmin(1.f, std::fmax(0.f, v)) * 255));
}

// ---- Section tokens ----------------------------------------------------------

struct Token {
  char buffer[CFG_TOKEN_BUFFER_SIZE] = {};
  int kind = 0;
  int pending = 0;  // a token handed back by the colour reader
  int next() {
    // A token handed back is delivered before a new one is read. Its text is still in the buffer,
    // so only the kind has to be kept; nothing may write to the buffer in between.
    if (pending) {
      kind = pending;
      pending = 0;
      return kind;
    }
    kind = CFG_GetToken(buffer);
    return kind;
  }
  bool isEnd() const {
    return kind == CFG_TOKEN_WORD && std::strncmp(buffer, "ENDSECTION", 20) == 0;
  }
};

// Reads a colour: the first of the section may take any of `firstMask`'s
// forms, later ones that of the first.  0 or 2.
int ReadColour(Token& t, unsigned firstMask, unsigned* form, ColorMaterial** colour) {
  // Once a colour has been read, its form becomes the sole one accepted, so a section cannot mix
  // colour notations. The caller keeps the form variable for the whole section.
  const unsigned mask = *form ? *form : firstMask;
  unsigned found = 0;
  int kind = 0;
  const int rc = KV_ReadConfigColorMaterial(mask, colour, &found, &kind, t.buffer);
  if (rc != 0) return kSyntax;
  if (!*form) *form = found;
  // The colour reader has already taken the token behind the colour, for example the comma before
  // ENABLED or the key of the next line. Without handing it back the section loop would lose it.
  t.pending = kind;
  return 0;
}

void WriteColour(std::FILE* file, const ColorMaterial* c) { KV_WriteConfigColorMaterial(file, c); }

// The shown state of every row with switch and the colour of every row with
// colour into the window.
void PaintRow(ElementRow& r) {
  if (DM_ID b = ColourButton(r)) KV_PaintColourOnObject(b, r.current);
}

void FirstWireWrite() {
  // Carries the configured switches and colours into the window before the first write. The writer
  // takes its values from the check boxes and current colours, so without this step it would save
  // whatever the boxes started with. Colours are filled in just where none is current; white
  // stands in when the file gave none.
  if (g_wireWritten) return;
  g_wireWritten = true;
  for (ElementRow& r : g_rows) {
    if (r.hasSwitch)
      if (DM_ID cb = CheckBox(r)) BdmSetBoolean(cb, DMA_active, 0, r.configuredEnabled);
    if (r.hasColour && !r.current) {
      Assign(&r.current, r.configured ? r.configured : CM_GetConstColor(CE_WHITE));
      PaintRow(r);
    }
  }
}

// A missing check box counts as off, so the writer puts DISABLED and KV_PrefmanOk hides the part.
bool Checked(const ElementRow& r) {
  DM_ID cb = CheckBox(r);
  return cb && BdmGetBoolean(cb, DMA_active, 0);
}

long SexOf(long manikin) {
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) return 0;
  // The state query fills a string that is not needed here; it is released at once because only
  // the gender is returned. 0 means the state could not be read.
  kvsFreeString(&state.shoeModel);
  return state.gender;
}

void FreeNames(tNameList& names) {
  // The release function expects a list object, so the names are wrapped in one. The caller's list
  // is emptied afterwards and keeps no pointers to released memory.
  tListObject object{};
  object.names = names;
  DestroyListObjectCont(&object, LT_NAMES);
  names = tNameList{};
}

// Sets the material file of the manikin's presentation-skin surfaces; 0, 23
// or 3.
int SetMaterialFiles(long manikin, const char* file) {
  // Works as read, change and write back: it fetches the triangle lists of the selected surfaces,
  // exchanges their material file names and returns the whole list to the kernel. The name list is
  // needed just for the fetch and is released on both outcomes.
  tNameList names{};
  if (KVS_GetListOfRenderableObjects(manikin, 4, &names) != KVSERR_OK) {
    FreeNames(names);
    Error23("KVS_GetListOfRenderableObjects");
    return 23;
  }
  tTriangleList* list = nullptr;
  const long rc = KVS_InitTriangleListSpecific(manikin, &names, &list);
  FreeNames(names);
  if (rc != KVSERR_OK || !list) {
    if (list) KVS_DeleteTriangleList(&list);
    if (!list && rc == KVSERR_OK) return 3;
    Error23("KVS_InitTriangleListSpecific");
    return list ? 23 : 3;
  }
  for (int k = 0; k < list->materialFiles.count; ++k) {
    char*& entry = list->materialFiles.names[k];
    // Surfaces without a material file keep none; just existing entries are replaced.
    if (!entry) continue;
    StrFreeF2(&entry, __FILE__, __LINE__);
    entry = StrNewF2(file, __FILE__, __LINE__);
  }
  const long set = KVS_SetTriangleMaterialFiles(manikin, list);
  KVS_DeleteTriangleList(&list);
  if (set != KVSERR_OK) {
    Error23("KVS_SetTriangleMaterialFiles");
    return 23;
  }
  return 0;
}

// Compares picture objects by identity, so the button must use the named picture object itself.
int ShowsPicture(DM_ID button, const char* picture) {
  DM_ID p = KV_FindObject(picture);
  return button && p && BdmGetObject(button, DMA_picture, 0) == p;
}

// Adapts the signature to the update list. Being a named function, it gives KV_PrefmanInit and
// KV_PrefmanEnd the same pointer to add and remove.
void FillOnUpdate(int) { KV_PrefmanInitMask(); }

}  // namespace

extern "C" {

// ---------------------------------------------------------------- hooks
void KV_PrefmanSetDisplay(const tPrefmanDisplay* display) {
  // The pointer is kept, not the contents, so the caller's table must live as long as it is
  // installed. The skin hooks below are copied instead.
  g_display = display ? display : &kRecordDisplay;
}
const tPrefmanDisplay* KV_PrefmanGetDisplay() { return g_display; }
void KV_PrefmanSetRecordLookup(tPrefmanRecordLookup lookup) { g_lookup = lookup; }
void KV_PrefmanSetSkinHooks(const tPrefmanSkinHooks* hooks) {
  g_skin = hooks ? *hooks : kSkinLibrary;
}

// ---------------------------------------------------------------- painting
int KV_PaintColourOnObject(DM_ID object, const ColorMaterial* colour) {
  if (!object) return 1;
  float r = 0, g = 0, b = 0;
  if (!colour || CM_GetRGB(colour, &r, &g, &b) != 0) return 1;
  // The object's own colour object is a child of it, made on first use.
  DM_ID own = BackgroundOf(object);
  // A background object whose parent is another object may be shared, and changing its red, green
  // and blue would recolour its other users as well. Such an object is left alone and a child copy
  // of "BgcObject" is made.
  if (!own || BdmGetObject(own, DMA_parent, 0) != object) {
    DM_ID model = KV_FindObject("BgcObject");
    own = model ? DM_CreateObject(model, object, 0) : 0;
    if (!own) return 1;
  }
  BdmSetInteger(own, DMA_red, 0, To255(r));
  BdmSetInteger(own, DMA_green, 0, To255(g));
  BdmSetInteger(own, DMA_blue, 0, To255(b));
  return BdmSetColor(object, DMA_bgc, 0, own) == 0 ? 0 : 1;
}

int KV_PrefmanShownColour(DM_ID object, int* red, int* green, int* blue) {
  DM_ID own = object ? BackgroundOf(object) : 0;
  // Reports 1 and leaves the outputs untouched when the object has no colour object of its own,
  // that is, when KV_PaintColourOnObject has not painted it.
  if (!own || BdmGetObject(own, DMA_parent, 0) != object) return 1;
  *red = BdmGetInteger(own, DMA_red, 0);
  *green = BdmGetInteger(own, DMA_green, 0);
  *blue = BdmGetInteger(own, DMA_blue, 0);
  return 0;
}

// ---------------------------------------------------------------- sets
int KV_AddToPrefManSet(tPrefManSet** set, int value) {
  if (!set) return 0;
  if (!*set) *set = new (std::nothrow) tPrefManSet;
  if (!*set) return 0;
  // 1 means the value is new. A value already present gives 0, as do a null argument and a failed
  // allocation.
  return (*set)->values.insert(value).second ? 1 : 0;
}
int KV_IsInPrefManSet(const tPrefManSet* set, int value) {
  return set && set->values.count(value) ? 1 : 0;
}
int KV_DeleteFromPrefManSet(tPrefManSet* set, int value) {
  return set && set->values.erase(value) ? 1 : 0;
}
int KV_DeletePrefManSet(tPrefManSet** set) {
  if (set) {
    // Resetting the caller's pointer lets a later KV_AddToPrefManSet start a new set.
    delete *set;
    *set = nullptr;
  }
  return 1;
}
int KV_IsPrefManSkippedMaterial(const char* name) {
  if (!name) return 0;
  for (const char* s : kSkipped)
    if (std::strcmp(s, name) == 0) return 1;
  return 0;
}

// ---------------------------------------------------------------- sections
int KV_PrefmanWriteWire(std::FILE* file) {
  // Must come before the loop, which reads the check boxes and current colours.
  FirstWireWrite();
  for (ElementRow& r : g_rows) {
    std::fprintf(file, "%s = ", r.name);
    if (r.hasColour) WriteColour(file, r.current);
    if (r.hasColour && r.hasSwitch) std::fprintf(file, ", ");
    if (r.hasSwitch) std::fprintf(file, "%s", Checked(r) ? "ENABLED" : "DISABLED");
    std::fprintf(file, "\n");
  }
  return 0;
}

int KV_PrefmanReadWire(int) {
  Token t;
  // Shared by all lines of the section: the first colour fixes the notation for the rest.
  unsigned form = 0;
  for (;;) {
    t.next();
    if (t.isEnd()) return 0;
    if (t.kind != CFG_TOKEN_WORD) return kSyntax;
    ElementRow* row = nullptr;
    for (ElementRow& r : g_rows)
      if (strncasecmp(r.name, t.buffer, 50) == 0) row = &r;
    // JointNormal has no row. Its colour and switch are parsed and dropped, so that a file
    // containing the line can still be read to its end.
    const bool jointNormal = !row && std::strncmp(t.buffer, "JointNormal", 20) == 0;
    if (!row && !jointNormal) return kSyntax;
    if (t.next() != CFG_TOKEN_EQUALS) return kSyntax;
    if (jointNormal || row->hasColour) {
      ColorMaterial* colour = nullptr;
      const int rc = ReadColour(t, KV_CCM_FULL_GROUPED | KV_CCM_RGB, &form, &colour);
      // The row gets a copy, so the object made by the reader is destroyed below in every case.
      if (rc == 0 && row) Assign(&row->configured, colour);
      if (colour) CM_Destroy(&colour);
      if (rc) return rc;
    }
    if (jointNormal || row->hasSwitch) {
      // After a colour the first token is the comma handed back by ReadColour; a row without
      // colour delivers its switch word directly. The comma is therefore optional here.
      if (t.next() == CFG_TOKEN_COMMA) t.next();
      if (t.kind != CFG_TOKEN_WORD) return kSyntax;
      // Any word other than ENABLED, compared without regard to case, switches the part off.
      if (row) row->configuredEnabled = strncasecmp(t.buffer, "ENABLED", 10) == 0;
    }
  }
}

int KV_PrefmanWriteShade(std::FILE* file) {
  for (Material* m : g_materials) {
    // A name without a colour is left out, since the reader requires a colour after each name.
    if (!m->colour()) continue;
    std::fprintf(file, "MATERIAL = \"%s\", ", m->name.c_str());
    WriteColour(file, m->colour());
    std::fprintf(file, "\n");
  }
  const struct {
    const char* key;
    long gender;
  } skins[] = {{"PRESENTATION_SKIN_WOMAN", kGenderWoman}, {"PRESENTATION_SKIN_MAN", kGenderMan}};
  for (const auto& s : skins) {
    // The hook returns a text that this function must release. Without a hook or a skin the key is
    // still written, with an empty string.
    char* name = g_skin.currentSkin ? g_skin.currentSkin(s.gender) : nullptr;
    std::fprintf(file, "%s = \"%s\"\n", s.key, name ? name : "");
    if (name) StrFreeF2(&name, __FILE__, __LINE__);
  }
  return 0;
}

int KV_PrefmanReadShade(int) {
  Token t;
  // The first material key decides the notation. MATERIAL selects lines of the form MATERIAL =
  // "name", colour; another word selects name = colour, where the key itself is the name. After
  // that, a different key in the MATERIAL form is a syntax error.
  enum { kUndecided, kMaterialForm, kOldForm } mode = kUndecided;
  unsigned form = 0;
  for (;;) {
    t.next();
    if (t.isEnd()) return 0;
    if (t.kind != CFG_TOKEN_WORD) return kSyntax;
    const std::string key = t.buffer;
    // The skin keys are handled before the notation is decided, so they may stand anywhere in the
    // section without influencing it.
    if (key == "PRESENTATION_SKIN_WOMAN" || key == "PRESENTATION_SKIN_MAN") {
      if (t.next() != CFG_TOKEN_EQUALS || t.next() != CFG_TOKEN_STRING) return kSyntax;
      if (g_skin.setButtons)
        g_skin.setButtons(t.buffer, 0, key == "PRESENTATION_SKIN_MAN" ? kGenderMan : kGenderWoman);
      continue;
    }
    if (mode == kUndecided) mode = key == "MATERIAL" ? kMaterialForm : kOldForm;
    std::string name = key;
    if (mode == kMaterialForm) {
      if (key != "MATERIAL" || t.next() != CFG_TOKEN_EQUALS) return kSyntax;
      t.next();
      if (t.kind == CFG_TOKEN_NUMBER) {
        // Three numbers in place of a name: read over; the next key decides
        // the form anew.
        if (t.next() != CFG_TOKEN_COMMA || t.next() != CFG_TOKEN_NUMBER ||
            t.next() != CFG_TOKEN_COMMA || t.next() != CFG_TOKEN_NUMBER)
          return kSyntax;
        mode = kUndecided;
        continue;
      }
      if (t.kind != CFG_TOKEN_STRING) return kSyntax;
      name = t.buffer;
      if (t.next() != CFG_TOKEN_COMMA) return kSyntax;
    } else if (t.next() != CFG_TOKEN_EQUALS) {
      return kSyntax;
    }
    ColorMaterial* colour = nullptr;
    const int rc =
        ReadColour(t, KV_CCM_FULL_GROUPED | KV_CCM_RGB_OLD_GUI | KV_CCM_FULL_FLAT, &form, &colour);
    if (rc) {
      if (colour) CM_Destroy(&colour);
      return rc;
    }
    Material* m = FindOrCreate(name.c_str());
    if (!m) {
      CM_Destroy(&colour);
      return 3;
    }
    // A later line for the same name replaces the earlier colour. The record takes over the new
    // object, so it is not destroyed here.
    if (m->configured) CM_Destroy(&m->configured);
    m->configured = colour;
  }
}

// ---------------------------------------------------------------- module
int KV_PrefmanInit() {
  if (CFG_RegisterCfgHandler("MAN_WIRE_PREFS", CFG_KIND_BOTH, KV_PrefmanWriteWire,
                             KV_PrefmanReadWire) != 0 ||
      CFG_RegisterCfgHandler("MAN_SHADE_PREFS", CFG_KIND_BOTH, KV_PrefmanWriteShade,
                             KV_PrefmanReadShade) != 0)
    return 23;
  if (KV_AddUpdateFunction(kWindow, 1056, FillOnUpdate) != 0) return 23;
  // New manikins get the skins the options' buttons show.
  KV_OptionsSetCurrentSkinHook(KV_SkinLibraryCurrentSkinForOptions);
  return 0;
}

int KV_PrefmanEnd() {
  // Unregistered first, so that no window update can refill the records while they are being
  // released. The display, the lookup and the hooks installed by others stay as they are.
  KV_RemUpdateFunction(kWindow, 1056, FillOnUpdate);
  KV_DeletePrefManSet(&g_configured);
  KV_DeletePrefManSet(&g_matFileManikins);
  for (Material* m : g_materials) {
    if (m->configured) CM_Destroy(&m->configured);
    if (m->user) CM_Destroy(&m->user);
    delete m;
  }
  g_materials.clear();
  for (ElementRow& r : g_rows) {
    if (r.configured) CM_Destroy(&r.configured);
    if (r.current) CM_Destroy(&r.current);
    // The rows are static and survive this call, so they are put back to their starting state by
    // hand for a later KV_PrefmanInit.
    r.configuredEnabled = false;
  }
  if (g_shade) CM_Destroy(&g_shade);
  g_matFileManikin = -1;
  g_wireWritten = false;
  std::snprintf(g_matStartPath, sizeof g_matStartPath, "%s", "%USERPROFILE%/");
  return 0;
}

int KV_PrefmanInitMask() {
  long manikin = 0;
  // Without an active manikin the window keeps its contents and the call counts as successful.
  // Otherwise the values flow from the display into the window, the opposite direction to
  // KV_PrefmanOk.
  if (!ActiveManikin(&manikin)) return 0;
  int graph = 0;
  if (int rc = GraphOf(manikin, &graph)) return rc;
  // 1. Elements.
  bool failed = false;
  for (ElementRow& r : g_rows) {
    if (r.hasSwitch) {
      int hidden = 1;
      if (D().getShowPart(graph, r.part, &hidden) != 0)
        failed = true;
      else if (DM_ID cb = CheckBox(r))
        BdmSetBoolean(cb, DMA_active, 0, hidden ? 0 : 1);
    }
    if (r.hasColour) {
      const ColorMaterial* shown = nullptr;
      if (D().getPartColour(graph, r.part, &shown) != 0) {
        failed = true;
      } else if (shown) {
        Assign(&r.current, shown);
        PaintRow(r);
      }
    }
  }
  if (failed) Error23("Setting Preferences for Manikin elements");
  // 2. Materials.
  DM_ID list = MaterialList();
  // Entry numbers are assigned anew for each manikin. A record that stays at 0 is not in the list,
  // and KV_PrefmanOk uses that to detect materials the window did not offer.
  for (Material* m : g_materials) m->entry = 0;
  int entries = 0;
  std::string texts;
  if (list) DM_CallMethod(list, ":clear", 0, nullptr, nullptr);
  for (int i = 0;; ++i) {
    const char* name = D().materialName(graph, i);
    if (!name) break;
    if (KV_IsPrefManSkippedMaterial(name)) continue;
    const std::string entry = EntryName(manikin, name);
    Material* m = FindMaterial(entry.c_str());
    if (m) {
      const ColorMaterial* shown = nullptr;
      int isDefault = 0;
      // The colour shown by this manikin replaces the record's user colour, so edits that were not
      // applied do not carry over to it.
      if (D().getIndexColour(graph, i, &shown, &isDefault) == 0 && shown) Assign(&m->user, shown);
    } else if (!(m = FindOrCreate(entry.c_str()))) {
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 8, nullptr, MSG_PAR_END);
      return 8;
    } else {
      const ColorMaterial* shown = nullptr;
      int isDefault = 0;
      if (D().getIndexColour(graph, i, &shown, &isDefault) == 0 && shown) Assign(&m->user, shown);
    }
    // Indices with the same list text share one line. Entries count from 1, so 0 remains free for
    // "not listed".
    if (m->entry == 0) {
      m->entry = ++entries;
      if (list) BdmSetString(list, DMA_content, static_cast<DM_UInt>(entries), entry.c_str());
    }
  }
  if (list) {
    BdmSetInteger(list, DMA_itemcount, 0, entries);
    int selected = 0, last = 0;
    for (int k = 1; k <= entries; ++k)
      if (BdmGetBoolean(list, DMA_active, static_cast<DM_UInt>(k))) {
        ++selected;
        last = k;
      }
    // The shade button follows the list when exactly one line is selected; with none or several it
    // keeps its colour.
    if (selected == 1) KV_PrefmanSetShadeMaterial(last);
  }
  // 3. The manikin with material files; the shade colour.
  if (g_matFileManikin != -1 && g_matFileManikin != manikin &&
      KV_IsInPrefManSet(g_matFileManikins, static_cast<int>(manikin)))
    g_matFileManikin = manikin;
  if (!g_shade) CM_CreateFromRGB(140 / 255.f, 140 / 255.f, 140 / 255.f, &g_shade);
  // 4.
  DM_CallRule(KV_GetDialogID(), "UpdateVisiblePrefs", 0, nullptr, nullptr);
  return 0;
}

// The colour dialog opened from this window becomes its child when the
// window is itself a child of the options, so that closing the options
// closes it too.
static void AdoptColourDialog() {
  const DM_ID self = KV_FindObject(kWindow);
  const DM_ID colour = KV_FindObject("W_KV_ColorMaterial");
  if (!self || !colour || !KV_OptionsIsChildWndRegistered(self)) return;
  KV_OptionsDeRegisterChildWindow(colour);
  KV_OptionsRegisterChildWindow(colour, "ColorMaterialCloseWindow");
  KV_OptionsSetParentOfChild(self, colour);
}

// The colour dialog's result for the shade colour: every material whose
// list entry is selected gets it as its user colour, in entry order.
static void ShadeColourEdited(const ColorMaterial* colour) {
  // Changes the records alone; the manikin gets the colours when KV_PrefmanOk runs.
  const DM_ID list = MaterialList();
  const int count = list ? BdmGetInteger(list, DMA_itemcount, 0) : 0;
  for (int k = 1; k <= count; ++k) {
    if (!BdmGetBoolean(list, DMA_active, static_cast<DM_UInt>(k))) continue;
    for (Material* m : g_materials)
      if (m->entry == k && Assign(&m->user, colour) != 0) return;
  }
}

int KV_PrefmanChangeColorCallback(DM_ID button) {
  for (ElementRow& r : g_rows) {
    if (!r.hasColour || !button || ColourButton(r) != button) continue;
    // The dialog needs a colour to start from: the configured one, or white when there is none.
    if (!r.current &&
        Assign(&r.current, r.configured ? r.configured : CM_GetConstColor(CE_WHITE)) != 0)
      return 8;
    // The row's own pointer is passed as the slot, with no callback. The table is static, so that
    // address stays valid while the dialog is open.
    const int rc = KV_CallHook(g_colMatInit, r.current, button, nullptr, &r.current);
    if (rc == 0) AdoptColourDialog();
    return rc;
  }
  return 1;
}

int KV_PrefmanChangeColor(DM_ID button) {
  if (!g_shade && CM_CreateFromRGB(140 / 255.f, 140 / 255.f, 140 / 255.f, &g_shade) != 0) return 8;
  const int rc = KV_CallHook(g_colMatInit, g_shade, button, ShadeColourEdited, &g_shade);
  if (rc == 0) AdoptColourDialog();
  return rc;
}

int KV_PrefmanSetShadeMaterial(int entry) {
  DM_ID list = MaterialList();
  const int count = list ? BdmGetInteger(list, DMA_itemcount, 0) : 0;
  // Entry 0 is accepted and merely repaints the button with the present shade colour; negative
  // numbers and numbers beyond the list give 1.
  if (entry < 0 || entry > count) return 1;
  for (Material* m : g_materials) {
    if (m->entry != entry || entry == 0) continue;
    // A listed record without a user colour has nothing to show, so the shade colour stays
    // unchanged.
    if (!m->user) return 1;
    if (Assign(&g_shade, m->user) != 0) return 1;
    break;
  }
  if (g_shade) KV_PaintColourOnObject(ShadeButton(), g_shade);
  return 0;
}

int KV_PrefmanOk() {
  long manikin = 0;
  if (!ActiveManikin(&manikin)) return 10;
  int graph = 0;
  if (int rc = GraphOf(manikin, &graph)) return rc;
  // 1. Elements.
  bool failed = false;
  for (ElementRow& r : g_rows) {
    if (r.hasSwitch && D().showPart(graph, r.part, Checked(r) ? 0 : 1) != 0) failed = true;
    if (r.hasColour && r.current && D().setPartColour(graph, r.part, r.current) != 0) failed = true;
  }
  if (failed) Error23("Setting Preferences for Manikin elements");
  // 2. Material indices.
  Recount(manikin, graph);
  bool incomplete = false, refused = false;
  for (Material* m : g_materials) {
    if (m->count == 0) continue;
    // The manikin uses this material but the window has not listed it, so the configuration has to
    // supply its colour further down.
    if (m->entry == 0) incomplete = true;
    if (!m->user) continue;
    for (int k = 0; k < m->count; ++k)
      if (D().setIndexColour(graph, m->indices[k], m->user) != 0) refused = true;
  }
  if (refused) Error23("KV_PrefmanOk: KDS_Manikin_SetIndexColorMaterial");
  // Runs after the user colours are set and with force 0, so indices that already report a colour
  // of their own are left alone.
  if (incomplete) ShadingFromConfig(manikin, graph, 0);
  // 3. Presentation skin.
  DM_ID skinButton = Obj("GB_OptionsMaterial.BI_PresentationSkin");
  if (skinButton && g_skin.setSkin) {
    const DM_Attribute toolhelp = KV_GetUserAttribute(".toolhelp");
    const char* chosen = toolhelp ? BdmGetStringEx(skinButton, toolhelp, 0, 0) : nullptr;
    DM_Value ud{};
    ud.type = DT_boolean;
    // The button carries the chosen skin in two places: a true boolean in its user data means the
    // standard skin, otherwise the tool help text is the skin's name.
    const bool standard = DM_GetValue(skinButton, DMA_userdata, 0, &ud, 0) && ud.value.boolean;
    char* current = nullptr;
    const bool hasSkin = KVS_GetPresentationSkin(manikin, &current) == KVSERR_OK;
    const std::string currentName = hasSkin && current ? current : "";
    if (current) StrFreeF2(&current, __FILE__, __LINE__);
    const bool poser = ShowsPicture(skinButton, "TI_KV_PoserSkin");
    int rc = 0;
    // The skin is changed only on a real difference. Standard chosen while a skin is set removes
    // it with an empty name; a named choice is set when it differs from the current name. With the
    // Poser picture on the button this branch is passed over, and the next one still removes a
    // skin if standard is chosen.
    if (!poser && (standard ? hasSkin : currentName != (chosen ? chosen : ""))) {
      if (standard)
        rc = g_skin.setSkin(manikin, "", 0);
      else
        rc = g_skin.setSkin(manikin, chosen ? chosen : "", 0);
    } else if (standard && hasSkin) {
      rc = g_skin.setSkin(manikin, "", 0);
    }
    // When the change fails, the button goes back to the skin the manikin still has: with "A"
    // current and "B" refused, it shows "A" again.
    if (rc != 0 && g_skin.setButtons) g_skin.setButtons(currentName.c_str(), 1, SexOf(manikin));
  }
  // 4. Material file.
  DM_ID field = Obj("GB_OptionsMaterial.ET_MaterialFilename");
  const char* file = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  if (file && *file) {
    const std::string name = file;
    if (int rc = SetMaterialFiles(manikin, name.c_str())) return rc;
    // Emptied after success, so the next OK does not apply the same file again.
    BdmSetString(field, DMA_content, 0, "");
    if (manikin == g_matFileManikin) {
      int flags = 0;
      // Adds the bit that KV_PrefmanIsColorMaterials tests and keeps the others: flags 3 become 7.
      if (D().getRenderables(graph, &flags) == 0) D().updateRenderables(graph, flags | 4);
    }
  }
  // 5.
  D().update(graph);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1024);
  return 0;
}

int KV_PrefmanUpdateFromConfig(int force) {
  long manikin = 0;
  if (!ActiveManikin(&manikin)) return 10;
  int graph = 0;
  if (int rc = GraphOf(manikin, &graph)) return rc;
  // The elements are configured once per graph identifier. Later calls refresh the shading alone,
  // so element settings applied since then are not overwritten.
  if (!KV_IsInPrefManSet(g_configured, graph)) {
    for (ElementRow& r : g_rows) {
      if (r.hasSwitch) D().showPart(graph, r.part, r.configuredEnabled ? 0 : 1);
      if (r.hasColour && r.configured) {
        Assign(&r.current, r.configured);
        D().setPartColour(graph, r.part, r.current);
      }
    }
    KV_AddToPrefManSet(&g_configured, graph);
  }
  // The display and workspaces are refreshed even when some colours were refused; the code is
  // returned at the end.
  const int rc = ShadingFromConfig(manikin, graph, force);
  D().update(graph);
  UpdateExistingWorkspaces(4);
  return rc;
}

int KV_PrefmanChooseMatFilename() {
  const char* title = KV_GetStringFromISA("TX_KV_MatFilenameSelTitle");
  const char* button = KV_GetStringFromISA("TX_OK");
  KV_FileSelect(
      button ? button : "OK", title ? title : "", 0, 0,
      [](const char* path) { return KV_PrefmanMatFilenameChanged(path); }, g_matStartPath,
      sizeof g_matStartPath, nullptr);
  return 0;
}

int KV_PrefmanMatFilenameChanged(const char* path) {
  if (!path) return 3;
  if (!*path) return 0;
  char expanded[256];
  // Paths longer than 255 characters are cut to fit the buffer before variables are expanded in
  // it.
  std::snprintf(expanded, sizeof expanded, "%s", path);
  FlnEvaluatePath(expanded, sizeof expanded);
  // The field gets the expanded path before the checks, so it also shows a name that is then
  // rejected with 62 (not found) or 359 (not readable).
  if (DM_ID field = Obj("GB_OptionsMaterial.ET_MaterialFilename"))
    BdmSetString(field, DMA_content, 0, expanded);
  struct stat st {};
  if (stat(expanded, &st) != 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 704, nullptr, MSG_PAR_STRING, expanded,
               MSG_PAR_END);
    return 62;
  }
  if (access(expanded, R_OK) != 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 359, nullptr, MSG_PAR_STRING, expanded,
               MSG_PAR_END);
    return 359;
  }
  return 0;
}

int KV_PrefmanMatFilesExist(int flag) {
  if (flag == 0) {
    // The set of reported manikins is kept. While the value is -1 a window fill does not pick one
    // of them up; that takes another call with flag 1.
    g_matFileManikin = -1;
  } else if (flag == 1) {
    long manikin = 0;
    if (ActiveManikin(&manikin)) {
      g_matFileManikin = manikin;
      KV_AddToPrefManSet(&g_matFileManikins, static_cast<int>(manikin));
    }
  }
  return 0;
}

int KV_PrefmanIsColorMaterials() {
  long manikin = 0;
  if (!ActiveManikin(&manikin) || manikin != g_matFileManikin) return 1;
  int graph = 0, flags = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return 1;
  if (D().getRenderables(graph, &flags) != 0) return 1;
  // The answer is inverted: 0 means yes, 1 means no or not determinable. Flags 6 contain bit 4 and
  // give 0, flags 3 give 1.
  return flags & 4 ? 0 : 1;
}

int KV_PrefmanNewMaterialCreated(const char* name, const ColorMaterial* colour) {
  // A known name keeps its colours; the call then succeeds without using the one passed in.
  if (!name || FindMaterial(name)) return 0;
  Material* m = FindOrCreate(name);
  if (!m || (colour && Assign(&m->user, colour) != 0)) return 8;
  return 0;
}

int KV_GetDefaultManikinMaterial(const char* name, const ColorMaterial** colour) {
  if (!name) return 1;
  for (Material* m : g_materials)
    if (m->name == name) {
      if (colour) *colour = m->colour();
      return 0;
    }
  return 1;
}

int KV_GetManikinMaterials(int* count, const ColorMaterial*** array) {
  *count = 0;
  *array = nullptr;
  long manikin = 0;
  if (!ActiveManikin(&manikin)) return 0;
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return 1;
  auto largest = [] {
    int top = -1;
    for (Material* m : g_materials)
      for (int k = 0; k < m->count; ++k) top = std::max(top, m->indices[k]);
    return top;
  };
  Recount(manikin, graph);
  int top = largest();
  // With no index recorded, the records may not exist yet, so the window fill is run to create
  // them from the display's names, at most twice. If that yields nothing, the call succeeds with
  // count 0 and a null array.
  for (int run = 0; top < 0 && run < 2; ++run) {
    if (KV_PrefmanInitMask() != 0) return 1;
    Recount(manikin, graph);
    top = largest();
  }
  if (top < 0) return 0;
  // The array is addressed by material index, not by record. Indices 0 and 3 in one record and 5
  // in another give six elements, and 1, 2 and 4 stay null because the memory is zeroed. The
  // caller owns the array, but the colours in it still belong to the records.
  auto** out = static_cast<const ColorMaterial**>(
      MemAlloc0F2(sizeof(ColorMaterial*) * static_cast<std::size_t>(top + 1), __FILE__, __LINE__));
  if (!out) return 8;
  for (Material* m : g_materials)
    for (int k = 0; k < m->count; ++k) out[m->indices[k]] = m->colour();
  *count = top + 1;
  *array = out;
  return 0;
}

int KV_PrefmanDeleteKDSManikin(int graphID) {
  // Without this, a new display record given the same graph identifier would count as configured
  // already and would miss its element settings.
  KV_DeleteFromPrefManSet(g_configured, graphID);
  return 0;
}

int KV_PrefmanMaterialIndices(const char* name, int* count, const int** indices) {
  // The indices handed out point into the record itself: the next Recount rewrites them, and
  // KV_PrefmanEnd releases them.
  Material* m = name ? FindMaterial(name) : nullptr;
  if (!m) return 1;
  *count = m->count;
  *indices = m->indices;
  return 0;
}

}  // extern "C"
