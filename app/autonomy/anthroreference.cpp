// The anthropometric reference window.
#include "app/autonomy/anthroreference.h"

#include <climits>
#include <cstring>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/core/options.h"
#include "app/core/prefman.h"
#include "app/core/undoredo.h"
#include "app/geometry/niceskin.h"
#include "app/toolkit/select.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "misc/anthro/adf_file.h"
#include "misc/anthro/anthro_ref_generation.h"

namespace {

// Reads the window's menus and radio buttons into the kernel's reference and selection records,
// creates a manikin from them and brings it into the display, the graphic administration and the
// workspaces. KV_AnthroReferenceOk runs this path, and KV_CreateManikinFromAnthroReference takes
// back what it has built when the display or the graphic administration fails. A second path hands
// the control file picked in the file selector to generateAnthroRefFiles, which asks about
// overwriting through a callback. Both paths raise the wait cursor, which nests, so each raise
// needs a matching lowering on every way out.
const char* const kWindow = "W_KV_AnthroReference";

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

int ActiveItem(DM_ID menu) {
  return menu ? static_cast<int>(BdmGetInteger(menu, DMA_activeitem, 0)) : 0;
}

// An option menu's value: the user data of its active item.
long Value(const char* path) {
  const DM_ID menu = Obj(path);
  // Index 0 would read the menu's own user data, as Measure does on purpose, so a menu without an
  // active item gives 0 instead.
  const int item = ActiveItem(menu);
  return item > 0 ? static_cast<long>(BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item)))
                  : 0;
}

// A measure menu's value: plus 4 when the menu's own user data is 2.
long Measure(const char* path) {
  const DM_ID menu = Obj(path);
  // An active item with user data 3 gives 3, or 7 in a menu whose own user data is 2.
  const long v = Value(path);
  return menu && BdmGetInteger(menu, DMA_userdata, 0) == 2 ? v + 4 : v;
}

// The user data of the active one of two radio buttons, or `none`.
long Radio(const char* first, const char* second, long none) {
  // The first active button wins, and a button that cannot be found is skipped.
  for (const char* path : {first, second})
    if (const DM_ID b = Obj(path))
      if (BdmGetBoolean(b, DMA_active, 0))
        return static_cast<long>(BdmGetInteger(b, DMA_userdata, 0));
  return none;
}

// Lowers the wait cursor before the message appears, so the caller must have raised it once and
// must not lower it again. The message number comes back for the caller to return directly.
int Failed(long number, long code) {
  KV_SetGUIWaitCursor(0);
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_LONG, code, MSG_PAR_END);
  return static_cast<int>(number);
}

int ShowInWorkspace(tWspContext* workspace, void*) {
  KV_WspManikinSetDisplay(workspace, 1);
  return 0;
}

tOverWriteQuery Overwrite(const std::string& file) {
  return static_cast<tOverWriteQuery>(KV_AnthroReferenceOverwrite(file.c_str()));
}

// The buffer is filled on first use and kept; while it is still empty, each call asks for the
// profile directory again. KV_FileSelect receives this buffer with the length 256, so the two
// sizes must change together.
char* Directory() {
  static char directory[256] = "";
  if (!directory[0]) KV_UserProfileDir(directory, sizeof directory);
  return directory;
}

}  // namespace

void KV_AnthroReferenceChoices(tAnthroRefSource* reference, tAnthroRefSelection* selection,
                               std::string* shoeModel) {
  reference->family = Value("GB_Parameter.MT_Family");
  reference->region = Value("GB_Parameter.MT_Region");
  reference->year = Value("GB_Parameter.MT_ReferenceYear");
  *selection = tAnthroRefSelection{Value("GB_Type.MT_Type"), 0, 0};
  // The type decides which group of controls is read. Type 4 fills both values, types 1, 2, 3 and
  // 5 only value1, and what is not filled stays 0 from the reset above.
  switch (selection->typeSelection) {
    case 1:
      selection->value1 =
          Radio("GB_Type.GB_Medium.RB_Man", "GB_Type.GB_Medium.RB_Woman", GENDER_UNKNOWN);
      break;
    case 2:
      selection->value1 = Measure("GB_Type.GB_Absolute.MT_Measure");
      break;
    case 3:
      selection->value1 = Measure("GB_Type.GB_MaxCorpulence.MT_Measure");
      break;
    case 4:
      selection->value1 = Measure("GB_Type.GB_Length.MT_BodyHeight");
      selection->value2 = Measure("GB_Type.GB_Length.MT_SittingHeight");
      break;
    case 5:
      selection->value1 =
          Radio("GB_Type.GB_Child.RB_Age2Years", "GB_Type.GB_Child.RB_Age6Years", 0);
      break;
    default:
      break;
  }
  const DM_ID menu = Obj("GB_ShoeModel.MT_ShoeModel");
  const int item = ActiveItem(menu);
  // Here the item's user data is a text, not a number. A null result must become "", because a
  // std::string cannot be assigned from a null pointer.
  const char* shoe =
      item > 0 ? BdmGetStringEx(menu, DMA_userdata, static_cast<DM_UInt>(item), 0) : nullptr;
  *shoeModel = shoe ? shoe : "";
}

int KV_AnthroReferenceGenerate(const char* controlFile) {
  if (!controlFile) return 0;
  KV_SetGUIWaitCursor(1);
  generateAnthroRefFiles(controlFile, Overwrite);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_AnthroReferenceOverwrite(const char* file) {
  // The depth is read once, before the loop changes it, so that the second loop can restore the
  // same nesting. Called from KV_AnthroReferenceGenerate at depth 1, it lowers once and raises
  // once.
  const int depth = KV_GUIWaitCursorDepth();
  for (int i = 0; i < depth; ++i) KV_SetGUIWaitCursor(0);
  unsigned pressed = 0;
  KV_ExtMessage(kWindow, KV_SEV_QUERY, "TX_Yes", "TX_KV_YesToAll", "TX_No", "TX_Abort", nullptr,
                nullptr, 310, 1, &pressed, nullptr, MSG_PAR_STRING, file ? file : "", MSG_PAR_END);
  for (int i = 0; i < depth; ++i) KV_SetGUIWaitCursor(1);
  // The number is the button's position in the call above, so the order of the texts and these
  // cases belong together.
  switch (pressed) {
    case 1:
      return OWQ_OVERWRITE;
    case 2:
      return OWQ_OVERWRITE_ALL;
    case 3:
      return OWQ_SKIP;
    case 4:
      return OWQ_ABORT;
    default:
      return OWQ_OVERWRITE_ALL;
  }
}

extern "C" {

int KV_CreateManikinFromAnthroReference(const char* name, const tAnthroRefSource* reference,
                                        const tAnthroRefSelection* selection, const char* shoeModel,
                                        long* manikin) {
  if (manikin) *manikin = 0;
  KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
  KV_SetRedo(nullptr, nullptr, nullptr, nullptr);
  KV_SetGUIWaitCursor(1);
  long id = -1;
  if (const long rc =
          KVS_CreateManikinFromAnthroReference(name, reference, selection, shoeModel, &id);
      rc != KVSERR_OK)
    return Failed(16, rc);
  // The display record; a display that has not started (batch runs) shows
  // nothing.
  int graph = 0;
  if (const int rc = KV_DisplayManikinCreate(id, &graph); rc != 0 && rc != 8) {
    KVS_DeleteManikin(id);
    return Failed(16, rc);
  }
  // Without a display record graph is 0, and both this entry and the presentation mode further
  // down are left out.
  if (graph) {
    const tGAManikin entry{static_cast<int>(id), graph};
    // The entry holds an int, so an identifier that does not survive the narrowing is refused
    // before the insertion: with a 64-bit long, 4294967297 would otherwise be entered as 1.
    if (id != static_cast<int>(id) || KV_GraphAdminInsertManikin(&entry) != 0) {
      KV_DisplayManikinDelete(graph);
      KVS_DeleteManikin(id);
      return Failed(29, 0);
    }
  }
  // From here on the manikin stays: if making it active fails, the caller gets the error together
  // with a valid identifier.
  if (manikin) *manikin = id;
  int context = 1;
  KV_AnthroFileContext(0, &context);
  if (const int rc = KV_SetActiveManikin(id, 0); rc != 0) {
    // This exit does not go through Failed, so it lowers the wait cursor itself.
    KV_SetGUIWaitCursor(0);
    return rc;  // KV_SetActiveManikin showed its message
  }
  KV_PrefmanUpdateFromConfig(0);
  if (graph) KV_SetPresModeFromManikin();
  KV_OptionsSetForNewManikin(1, 255);
  KV_CallFuncForAllWorkspaces(ShowInWorkspace, nullptr);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(0x7FFFFFFF);
  KV_SelectInit();
  KV_SetGUIWaitCursor(0);
  // Reached only on success; after an error the window stays open with its choices.
  if (const DM_ID w = KV_FindObject(kWindow)) DM_CloseWindow(w);
  return 0;
}

int KV_AnthroReferenceOk() {
  tAnthroRefSource reference{};
  tAnthroRefSelection selection{};
  std::string shoe;
  KV_AnthroReferenceChoices(&reference, &selection, &shoe);
  long id = 0;
  return KV_CreateManikinFromAnthroReference("AnthroRefManikin", &reference, &selection,
                                             shoe.c_str(), &id);
}

int KV_AnthroReferenceFileGen() {
  const char* title = KV_GetStringFromISA("TX_KV_ExportWord");
  const char* label = KV_GetStringFromISA("TX_KV_ExportBDControlFile");
  return KV_FileSelect(title && *title ? title : "Export",
                       label && *label ? label : "Reference files", 0, 0,
                       KV_AnthroReferenceGenerate, Directory(), 256, nullptr);
}

}  // extern "C"
