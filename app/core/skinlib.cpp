// The presentation skin library; see skinlib.h.
#include "app/core/skinlib.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "base/baseutils.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Installed by KV_SkinLibSetPreviewCheck (the header says by whom).
int (*g_checkGIF)(const char* path) = nullptr;
}  // namespace

// The pointer is kept as given, and PreviewLook asks it each time a library skin is about to be
// shown on a button.
extern "C" void KV_SkinLibSetPreviewCheck(int (*checkGIF)(const char* path)) {
  g_checkGIF = checkGIF;
}

namespace {

constexpr const char* kWindow = "W_KV_SkinLibrary";
constexpr const char* kContainer = "W_KV_SkinLibrary.GB_SkinBIs";
// Reserved name for a skin that came from an OBJ file. KV_SkinLibrarySetBI turns it into the poser
// picture without asking the kernel for its info, and KV_OptionsGetCurrentPresentationSkin turns
// that picture back into this name.
constexpr const char* kObjImport = "[OBJ-IMPORT-SKIN]";
// Sex codes as the kernel reports them in a manikin's state. None of them is 0, which leaves 0
// free for "could not be read" in SexOf and for "take the active manikin" in
// KV_SkinLibraryOpenWindow.
constexpr long kMan = 20561, kWoman = 20562, kChild = 20563, kUnknown = 20564, kUnisex = 20565;
constexpr int kGap = 5;

// Holds copies of the kernel's strings, so an entry stays valid after FreeInfo has released the
// info it was filled from.
struct Skin {
  std::string name;
  long gender = kUnknown;
  std::string geometry;
  std::string preview;
};
std::vector<Skin> g_skins;
// KV_SkinLibraryCurrentSkinForOptions returns pointers into these strings, so they must outlive
// the call. A returned text holds until the next call for the same sex.
std::string g_forOptions[2];  // the texts handed to the options (man, woman)

std::string Text(const char* name) {
  const char* s = KV_GetStringFromISA(name);
  return s ? s : "";
}

// The message takes a variable argument list closed by MSG_PAR_END. A null parameter therefore has
// to leave out the MSG_PAR_STRING pair altogether, which is why there are two calls.
void Error(const char* owner, int number, const char* parameter) {
  if (parameter)
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, parameter,
               MSG_PAR_END);
  else
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// What a button shows: a picture object, or a preview file.
struct Look {
  DM_ID picture = 0;
  std::string file;
  // Shown as the tool help. For a library skin it must be exactly the skin's name, because
  // KV_OptionsGetCurrentPresentationSkin reads the name back from there.
  std::string text;
  // Ends up in the button's user data and marks the standard skin, whose text is a translated
  // label and not a skin name.
  bool standard = false;
};

// Writes all four properties even when they are empty or 0, so a button that is reused keeps
// nothing of the skin it showed before. A null button is skipped, which lets callers pass on
// failed look-ups.
void Show(DM_ID button, const Look& look) {
  if (!button) return;
  if (DM_Attribute a = KV_GetUserAttribute(".toolhelp"))
    BdmSetString(button, a, 0, look.text.c_str());
  if (DM_Attribute a = KV_GetUserAttribute(".picturefile"))
    BdmSetString(button, a, 0, look.file.c_str());
  DM_Value pic{};
  pic.type = DT_object;
  pic.value.object = look.picture;
  DM_SetValue(button, DMA_picture, 0, &pic, 0);
  DM_Value ud{};
  ud.type = DT_boolean;
  ud.value.boolean = look.standard;
  DM_SetValue(button, DMA_userdata, 0, &ud, 0);
}

Look PreviewLook(const std::string& name, const std::string& preview) {
  Look look;
  look.text = name;
  // A preview is shown when it is a picture that can be read.
  if (!preview.empty() && KV_CallHook(g_checkGIF, preview.c_str()))
    look.file = preview;
  else
    look.picture = KV_FindObject("TI_KV_NoSkinPreview");
  return look;
}

// The sex of a manikin; 0 when its state cannot be read.
long SexOf(long manikin) {
  // The kernel hands over the shoe model as a string of its own, which has to be released here
  // although only the sex is wanted.
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) return 0;
  kvsFreeString(&state.shoeModel);
  return state.gender;
}

// Target 0 yields the one options button of the sex, and any sex other than kMan gets the woman's
// button, so callers filter the sex first. Other targets yield both preferences buttons, whatever
// the sex. Entries can be null when a dialog object is not found.
std::vector<DM_ID> TargetButtons(int target, long gender) {
  if (target == 0) {
    const char* path = gender == kMan
                           ? "W_KV_Options.GB_OptManAdvanced.GB_PresentationSkin.BI_Man"
                           : "W_KV_Options.GB_OptManAdvanced.GB_PresentationSkin.BI_Woman";
    return {KV_FindObject(path)};
  }
  return {KV_FindObject("W_KV_PreferencesManikin.GB_OptionsShaded.BI_PresentationSkin"),
          KV_FindObject("W_KV_PreferencesManikin.GB_OptionsMaterial.BI_PresentationSkin")};
}

void SetDeletable(int on) {
  if (DM_ID item = KV_FindObject("W_KV_Main.M_Manikin.MI_DeletePresentationSkin"))
    BdmSetBoolean(item, DMA_sensitive, 0, on);
}

int GraphOf(long manikin, int* graph) {
  return KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), graph);
}

// Callers zero the info before the kernel fills it and come here after a failed call too, so
// strings from a partly filled info are released as well.
void FreeInfo(tPresentationSkinInfo& info) {
  StrFreeF2(&info.name, __FILE__, __LINE__);
  StrFreeF2(&info.attachedObjectFile, __FILE__, __LINE__);
  StrFreeF2(&info.previewImageFile, __FILE__, __LINE__);
}

// The old list goes first, so a failed kernel call leaves an empty list and not the skins of the
// previous sex. Skins whose info cannot be read are left out.
void RebuildList(long gender) {
  g_skins.clear();
  tNameList names{};
  if (KVS_GetSupportedPresentationSkins(gender, &names) == KVSERR_OK) {
    for (int k = 0; k < names.count; ++k) {
      tPresentationSkinInfo info{};
      if (names.names[k] && KVS_GetPresentationSkinInfo(names.names[k], &info) == KVSERR_OK) {
        g_skins.push_back({info.name ? info.name : "", info.gender,
                           info.attachedObjectFile ? info.attachedObjectFile : "",
                           info.previewImageFile ? info.previewImageFile : ""});
      }
      FreeInfo(info);
    }
  }
  // The name list is freed through the generic list destructor, which expects it wrapped in a
  // tListObject. The wrapper takes over the pointers, so `names` must not be used afterwards.
  tListObject object{};
  object.names = names;
  DestroyListObjectCont(&object, LT_NAMES);
}

// A missing object and a failed read both count as 0, the same as a stored false.
int BoolAttr(DM_ID object, DM_Attribute attr) {
  DM_Value v{};
  v.type = DT_boolean;
  return object && DM_GetValue(object, attr, 0, &v, 0) && v.value.boolean ? 1 : 0;
}
int IntUserdata(DM_ID object) {
  DM_Value v{};
  v.type = DT_integer;
  return object && DM_GetValue(object, DMA_userdata, 0, &v, 0) ? static_cast<int>(v.value.integer)
                                                               : 0;
}

}  // namespace

extern "C" {

// Works out the look first and touches the buttons last, so each early return leaves them as they
// were. A name selects a library skin, the reserved name the poser picture, and null or "" the
// standard skin. The result is 0 or the number of the message shown; target 0 with a sex other
// than man or woman does nothing and gives 0.
int KV_SkinLibrarySetBI(const char* name, int target, long gender) {
  if (target == 0 && gender != kMan && gender != kWoman) return 0;
  Look look;
  if (name && *name && std::strcmp(name, kObjImport) != 0) {
    tPresentationSkinInfo info{};
    if (KVS_GetPresentationSkinInfo(name, &info) != KVSERR_OK) {
      FreeInfo(info);
      Error(kWindow, 8050, name);
      return 8050;
    }
    look = PreviewLook(name, info.previewImageFile ? info.previewImageFile : "");
    FreeInfo(info);
  } else if (name && *name) {
    look.picture = KV_FindObject("TI_KV_PoserSkin");
    look.text = Text("TX_KV_PoserSkin");
  } else {
    // The standard picture depends on the sex, so an unknown one is taken from the active manikin.
    // Sexes without a standard picture, such as kChild, fall through to the return of 0 below.
    if (gender == kUnknown) {
      long manikin = 0;
      if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || (gender = SexOf(manikin)) == 0) {
        Error(kWindow, 23, "KVS_GetManState");
        return 23;
      }
    }
    if (gender == kMan)
      look.picture = KV_FindObject("TI_KV_NiceMan");
    else if (gender == kWoman)
      look.picture = KV_FindObject("TI_KV_NiceWoman");
    else
      return 0;
    look.text = Text("TX_KV_StandardPresentationSkin");
    look.standard = true;
  }
  for (DM_ID button : TargetButtons(target, gender)) Show(button, look);
  return 0;
}

// A sex of 0 means that of the active manikin. If it cannot be found, a message appears and the
// window still opens, listing what the kernel offers for kUnknown. The result is 0 in either case.
int KV_SkinLibraryOpenWindow(long gender, int forOptions) {
  if (gender == 0) {
    long manikin = 0;
    if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
      Error(kWindow, 10, nullptr);
      gender = kUnknown;
    } else if ((gender = SexOf(manikin)) == 0) {
      Error(kWindow, 23, "KVS_GetManState");
      gender = kUnknown;
    }
  }
  KV_SetGUIWaitCursor(1);
  RebuildList(gender);
  DM_ID window = KV_FindObject(kWindow);
  DM_ID container = KV_FindObject(kContainer);
  if (container) {
    // All children but the standard button go.
    while (BdmGetInteger(container, DMA_childcount, 0) > 1)
      DM_Destroy(BdmGetObject(container, DMA_child,
                              static_cast<DM_UInt>(BdmGetInteger(container, DMA_childcount, 0))),
                 0);
    // The standard button is kept and only given a new look. For a sex other than man or woman it
    // has no picture but keeps its text.
    if (DM_ID first = BdmGetObject(container, DMA_child, 1)) {
      Look look;
      look.picture = gender == kMan     ? KV_FindObject("TI_KV_NiceMan")
                     : gender == kWoman ? KV_FindObject("TI_KV_NiceWoman")
                                        : 0;
      look.text = Text("TX_KV_StandardPresentationSkin");
      look.standard = true;
      Show(first, look);
    }
    // Each new button goes in second place: the list ends up reversed.
    DM_ID model = KV_FindObject("M_BI_PresSkin");
    for (auto it = g_skins.rbegin(); model && it != g_skins.rend(); ++it) {
      // A skin whose geometry file does not exist, or that names none, gets no button, though it
      // stays in g_skins.
      if (access(it->geometry.c_str(), F_OK) != 0) continue;
      DM_ID button = DM_CreateObject(model, container, 0);
      Show(button, PreviewLook(it->name, it->preview));
    }
  }
  // The title.
  const char* sexText = gender == kMan      ? "TX_KV_Man"
                        : gender == kWoman  ? "TX_KV_Woman"
                        : gender == kChild  ? "TX_KV_Child"
                        : gender == kUnisex ? "TX_KV_Unisex"
                                            : nullptr;
  std::string title = Text("TX_KV_SkinLibraryTitle");
  const std::string sex = sexText ? Text(sexText) : "[unknown]";
  // The 3 is the length of the marker "%1%". A title text without the marker is used unchanged.
  if (const std::size_t at = title.find("%1%"); at != std::string::npos) title.replace(at, 3, sex);
  if (title.size() > 699) title.resize(699);
  if (window) {
    BdmSetString(window, DMA_title, 0, title.c_str());
    DM_OpenWindow(window);
    // The window remembers whom it was opened for and the container remembers the sex.
    // KV_SkinLibraryApply gets only a skin name and reads both back from here.
    DM_Value ud{};
    ud.type = DT_boolean;
    ud.value.boolean = forOptions != 0;
    DM_SetValue(window, DMA_userdata, 0, &ud, 0);
  }
  if (container) {
    DM_Value ud{};
    ud.type = DT_integer;
    ud.value.integer = static_cast<DM_Int>(gender);
    DM_SetValue(container, DMA_userdata, 0, &ud, 0);
    // The layout counts the container's children, so it has to run after the buttons have been
    // created.
    KV_SkinLibraryWindowResized(container);
  }
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Lays the buttons out row by row in cells the size of the first button plus the gap. With 60 by
// 60 buttons and a real width of 300 there are (300 - 24) / 65 = 4 columns, and the ninth button
// (i = 8) lands in column 0, row 2, at x = 3, y = 133.
int KV_SkinLibraryWindowResized(DM_ID container) {
  if (!container) return 0;
  const int n = BdmGetInteger(container, DMA_childcount, 0);
  if (n <= 0) return 0;
  DM_ID first = BdmGetObject(container, DMA_child, 1);
  const int w = BdmGetInteger(first, DMA_width, 0), h = BdmGetInteger(first, DMA_height, 0);
  const int realWidth = BdmGetInteger(container, DMA_real_width, 0);
  const int realHeight = BdmGetInteger(container, DMA_real_height, 0);
  // At least one column, since the count is a divisor below and a narrow container would otherwise
  // give 0.
  const int columns = std::max(1, (realWidth - 24) / (w + kGap));
  for (int i = 0; i < n; ++i) {
    DM_ID child = BdmGetObject(container, DMA_child, static_cast<DM_UInt>(i + 1));
    BdmSetInteger(child, DMA_xleft, 0, (i % columns) * (w + kGap) + 3);
    BdmSetInteger(child, DMA_ytop, 0, (i / columns) * (h + kGap) + 3);
    if (DM_Attribute a = KV_GetUserAttribute(".xauto")) BdmSetInteger(child, a, 0, 1);
    if (DM_Attribute a = KV_GetUserAttribute(".yauto")) BdmSetInteger(child, a, 0, 1);
  }
  // (n - 1) / columns + 1 is the number of rows rounded up: nine buttons in 4 columns take 3 rows,
  // so 65 * 3 + 1 = 196. The virtual height does not fall below the visible height less 8, while
  // the virtual width below can only grow.
  const int height = std::max((h + kGap) * ((n - 1) / columns + 1) + 1, realHeight - 8);
  if (DM_Attribute a = KV_GetUserAttribute(".vheight")) BdmSetInteger(container, a, 0, height);
  if (DM_Attribute a = KV_GetUserAttribute(".vwidth"))
    BdmSetInteger(container, a, 0, std::max(BdmGetInteger(container, a, 0), realWidth));
  return 0;
}

// Changes only what the buttons show; no manikin is given the skin here. The result is 0 even if
// KV_SkinLibrarySetBI reported an error.
int KV_SkinLibraryApply(const char* name) {
  const int forOptions = BoolAttr(KV_FindObject(kWindow), DMA_userdata);
  const long gender = IntUserdata(KV_FindObject(kContainer));
  KV_SkinLibrarySetBI(name, forOptions ? 0 : 1, gender);
  return 0;
}

// The button itself is the store of the current choice, so the answer is decoded from what Show
// wrote on it. The standard skin, or a missing button, gives "". The caller owns the returned
// string and frees it with StrFreeF2.
char* KV_OptionsGetCurrentPresentationSkin(long gender) {
  if (gender != kMan && gender != kWoman) return nullptr;
  DM_ID button = TargetButtons(0, gender)[0];
  std::string name;
  DM_ID poser = KV_FindObject("TI_KV_PoserSkin");
  // The test on `poser` matters: a button showing a preview file has picture 0, which would equal
  // a poser picture that was not found.
  if (button && poser && BdmGetObject(button, DMA_picture, 0) == poser) {
    // The button shows the pseudo skin's text; its name is the pseudo name.
    name = kObjImport;
  } else if (button && !BoolAttr(button, DMA_userdata)) {
    if (DM_Attribute a = KV_GetUserAttribute(".toolhelp")) {
      const char* s = BdmGetStringEx(button, a, 0, 0);
      name = s ? s : "";
    }
  }
  return StrNewF2(name.c_str(), __FILE__, __LINE__);
}

const char* KV_SkinLibraryCurrentSkinForOptions(long gender) {
  char* name = KV_OptionsGetCurrentPresentationSkin(gender);
  if (!name) return nullptr;
  // Sexes other than man and woman have already returned null above, so index 1 can only mean
  // woman.
  std::string& slot = g_forOptions[gender == kMan ? 0 : 1];
  // A skin imported from an OBJ file belongs to its manikin: new manikins
  // get the standard skin instead.
  slot = std::strcmp(name, kObjImport) == 0 ? "" : name;
  StrFreeF2(&name, __FILE__, __LINE__);
  return slot.c_str();
}

int KV_SkinLibrarySetSkin(long manikin, const char* name, int switchFlag) {
  if (!name || !*name) return KV_DeletePresentationSkin(0);
  tPresentationSkinInfo info{};
  if (KVS_GetPresentationSkinInfo(name, &info) != KVSERR_OK) {
    FreeInfo(info);
    Error(kWindow, 23, "KVS_GetPresentationSkinInfo()");
    return 23;
  }
  // Copied because the info is freed before the skin is set, while the error message may still
  // need the file name.
  const std::string geometry = info.attachedObjectFile ? info.attachedObjectFile : "";
  FreeInfo(info);
  const long rc = KVS_SetPresentationSkin(manikin, name);
  if (rc != KVSERR_OK) {
    // Errors not singled out below are reported as message 13 with the geometry file; the others
    // name the skin. The caller gets the message number, not the kernel's code.
    int message = 13;
    const char* parameter = geometry.c_str();
    if (rc == KVSERR_UNKNOWN_PRESENTATION_SKIN) {
      message = 8050;
      parameter = name;
    } else if (rc == KVSERR_INVALID_PRESENTATION_SKIN_GENDER || rc == KVSERR_GENDER_IS_DIFFERENT) {
      message = 1003;
      parameter = name;
    }
    Error(kWindow, message, parameter);
    return message;
  }
  SetDeletable(1);
  KV_PrefmanMatFilesExist(1);
  int graph = 0, flags = 0;
  const tPrefmanDisplay* d = KV_PrefmanGetDisplay();
  // Bit 0x10 is added to the flags already set, so flags of 2 become 0x12. Without a graph
  // identifier or readable flags this step is skipped and the call still succeeds.
  if (GraphOf(manikin, &graph) == 0 && d->getRenderables(graph, &flags) == 0)
    d->updateRenderables(graph, flags | 0x10);
  KV_PrefmanUpdateFromConfig(0);
  KV_UpdateAnalysis(8);
  (void)switchFlag;  // the switch of the manikin's drawing comes with the display menu
  return 0;
}

// Works on the active manikin. A nonzero `ask` puts a yes/no question first, and declining returns
// 0 with nothing changed, the same result as a completed deletion. Once the wait cursor is on,
// each way out has to switch it off.
int KV_DeletePresentationSkin(int ask) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
    Error("W_KV_Main", 10, nullptr);
    return 10;
  }
  if (ask) {
    int answer = 0;
    KV_Message("W_KV_Main", KV_SEV_QUERY, KV_MB_YESNO, 79, &answer, MSG_PAR_END);
    if (answer != KV_ANS_YES) return 0;
  }
  KV_SetGUIWaitCursor(1);
  if (KVS_DeletePresentationSkin(manikin) != KVSERR_OK) {
    KV_SetGUIWaitCursor(0);
    Error("W_KV_Main", 1106, nullptr);
    return 1106;
  }
  int graph = 0;
  // The kernel has already dropped the skin at this point. The look-up's error code serves both as
  // message number and as result.
  if (int rc = GraphOf(manikin, &graph)) {
    KV_SetGUIWaitCursor(0);
    Error("W_KV_Main", rc, nullptr);
    return rc;
  }
  const tPrefmanDisplay* d = KV_PrefmanGetDisplay();
  int flags = 0;
  d->getRenderables(graph, &flags);
  DM_ID nice = KV_FindObject("W_KV_Main.M_Manikin.MI_Nice");
  // Bits 2 and 4 are alternatives: both are cleared and one is set again, depending on whether
  // MI_Nice is active. Flags of 7 become 5 when it is, otherwise 3.
  const int rest = flags & ~6;
  const int renderables = nice && BdmGetBoolean(nice, DMA_active, 0) ? rest | 4 : rest | 2;
  KV_PrefmanMatFilesExist(0);
  d->updateRenderables(graph, renderables);
  KV_PrefmanUpdateFromConfig(1);
  d->update(graph);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1024);
  // Puts the preferences buttons back to the standard skin of the manikin's sex. If the sex cannot
  // be read, a message appears but the deletion still counts as done and gives 0.
  const long gender = SexOf(manikin);
  if (gender == 0)
    Error(kWindow, 23, "KVS_GetManState");
  else
    KV_SkinLibrarySetBI("", 1, gender);
  DM_CallRule(KV_GetDialogID(), "UpdateVisiblePrefs", 0, nullptr, nullptr);
  SetDeletable(0);
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Does not test anything: it enables the delete menu item and returns 0. KV_DeletePresentationSkin
// disables the item again after a deletion.
int KV_PresentationSkinIsDeletable() {
  SetDeletable(1);
  return 0;
}

}  // extern "C"
