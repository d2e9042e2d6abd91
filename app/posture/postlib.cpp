// The posture library window: the tree of named postures, its file and the
// transfer of postures between the library and the active manikin.
#include "app/posture/postlib.h"

#include <sys/stat.h>

#include <cstring>
#include <set>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

using NSKorvelMisc::PostureLibrary;

namespace {

// Runs the posture library window around one process-wide library whose items are numbered from 1,
// item 1 being the root row and items from 2 on the entries. Outside edit mode, selecting a leaf
// that holds a posture applies it to the active manikin; in edit mode the accept callback captures
// the manikin's posture into the selected entry. Callbacks that change the library end by
// rewriting the tree from it, so the widget only mirrors the library. Opening and saving hand a
// load or save function to the file selection, which supplies the path.
constexpr const char* kWindow = "W_KV_PostureLibrary";
// The owner of the file messages: the file selection window.
constexpr const char* kFileOwner = "W_KV_FileSelect";
// Messages whose numbers the shell's texts use otherwise.
constexpr const char* kModule = "PL";
// The characters an entry name may hold besides ASCII letters and digits. Double quote, ampersand,
// angle brackets, backslash and backquote are absent, so KV_PLRenameEntryApply refuses them.
constexpr const char* kAllowed = " !#$%'()*+,-./:;=?@[]^_{|}~";

// Kept across closing and reopening the window; only KV_PLReset brings it back to its initial
// values.
struct State {
  PostureLibrary library;
  bool firstOpen = true;
  int noShow = 0;             // question 404 is no longer asked
  unsigned noShowAnswer = 1;  // the answer given when its box was ticked
  // Passed with its size to both file selections, so opening and saving share one folder. An empty
  // string means it is still to be filled from the user profile.
  char directory[256] = {0};
  char defaultPath[256] = {0};
};

State& S() {
  static auto* s = new State;  // lives to the end of the process
  return *s;
}

DM_ID Obj(const char* path) { return KV_FindObject(path); }
DM_ID Tree() { return Obj("W_KV_PostureLibrary.TV_PostureIdentifier"); }

// Gives 0 for a missing tree, no selection or a number beyond the library, so a result of 2 or
// more can index the entries directly. With 5 items, a leftover active item 7 gives 0.
int Selected() {
  const DM_ID tree = Tree();
  const int item = tree ? BdmGetInteger(tree, DMA_activeitem, 0) : 0;
  return item >= 1 && item <= S().library.items() ? item : 0;
}

// A missing radio button counts as not editing, the mode in which a selection changes the manikin.
bool EditMode() {
  const DM_ID rb = Obj("W_KV_PostureLibrary.RB_Edit");
  return rb && BdmGetBoolean(rb, DMA_active, 0);
}

std::string Text(const char* name, const char* fallback) {
  const char* t = KV_GetStringFromISA(name);
  return t && *t ? t : fallback;
}

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

void SetSensitive(const char* path, bool on) {
  if (const DM_ID o = Obj(path)) BdmSetBoolean(o, DMA_sensitive, 0, on ? 1 : 0);
}

// Removal is offered on the root too, as long as at least one entry exists, while renaming needs a
// real entry. Accepting and removing a posture are tied to leaves; testing `leaf` first also keeps
// `entries.at` from being called with item 0 or 1.
void UpdateButtons() {
  const PostureLibrary& lib = S().library;
  const int item = Selected();
  const bool entry = item >= 2;
  SetSensitive("W_KV_PostureLibrary.PB_RemoveEntry", lib.items() >= 2 && item >= 1);
  SetSensitive("W_KV_PostureLibrary.PB_RenameEntry", lib.items() >= 2 && entry);
  const bool leaf = entry && lib.isLeaf(item);
  SetSensitive("W_KV_PostureLibrary.GB_Posture.PB_Accept", leaf);
  SetSensitive("W_KV_PostureLibrary.GB_Posture.PB_Remove",
               leaf && !lib.entries.at(item).posture.empty());
}

// Every item's text (indented by its level) and the item count.
void Relabel() {
  const DM_ID tree = Tree();
  if (!tree) return;
  const PostureLibrary& lib = S().library;
  BdmSetInteger(tree, DMA_itemcount, 0, lib.items());
  for (int item = 1; item <= lib.items(); ++item) {
    // Two spaces per level: an item at level 2 starts with four.
    const std::string text =
        std::string(static_cast<size_t>(2 * lib.level(item)), ' ') + KV_PLItemLabel(item);
    BdmSetString(tree, DMA_content, static_cast<DM_UInt>(item), text.c_str());
    // The item's level, as a tree view keeps it.
    DM_Value v{};
    v.type = DT_integer;
    v.value.integer = lib.level(item);
    DM_SetValue(tree, DMA_userdata, static_cast<DM_UInt>(item), &v, 0);
  }
}

void Refresh() {
  Relabel();
  UpdateButtons();
}

void ShowTree(bool on) {
  if (const DM_ID tree = Tree()) BdmSetBoolean(tree, DMA_visible, 0, on ? 1 : 0);
}

// Chooses the message parameters from its arguments: a count of 0 or more sends name and number,
// -1 with a name sends the name, an empty name sends nothing. The default is -1 because 0 is a
// real count, that of an entry without descendants. The answer starts as yes and only an explicit
// no refuses.
bool AskYesNo(long number, const std::string& name, int count = -1) {
  int answer = KV_ANS_YES;
  if (count >= 0)
    KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_STRING, name.c_str(),
               MSG_PAR_INT, count, MSG_PAR_END);
  else if (!name.empty())
    KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_STRING, name.c_str(),
               MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_END);
  return answer != KV_ANS_NO;
}

void KernelFailure(const char* call) {
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
             call ? call : "KVS_SetJointAngles", MSG_PAR_END);
}

// The manikin's drawing after its posture changed: 0, the graphic
// administration's code, or 23.
int RedrawManikin(long manikin) {
  int graph = 0;
  const int rc = KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph);
  if (rc != 0) return rc;
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  // Without a record or a successful update the function stops here, and workspaces and analysis
  // are left as they were. The record has to be updated before the workspaces are refreshed from
  // it.
  if (!record || KDS_Manikin_Update(record) != 0) return 23;
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  return 0;
}

}  // namespace

// Hands out the live library, not a copy. After changing it, call KV_PLRefresh, or labels and
// buttons keep showing the old content.
NSKorvelMisc::PostureLibrary& KV_PLLibrary() { return S().library; }

void KV_PLRefresh() { Refresh(); }

// Touches the state only, not the widgets. The next KV_PLInit then loads the default library
// again.
void KV_PLReset() {
  State& s = S();
  s.library = PostureLibrary{};
  s.firstOpen = true;
  s.noShow = 0;
  s.noShowAnswer = 1;
  s.directory[0] = s.defaultPath[0] = '\0';
}

// The root and entries with descendants show the two numbers from `lib.counts`: 3 and 5 give
// "Postures (3/5)". A leaf shows " (*)" when it holds a posture, else its bare name. An item out
// of range gives an empty text.
std::string KV_PLItemLabel(int item) {
  const PostureLibrary& lib = S().library;
  if (item < 1 || item > lib.items()) return "";
  std::string name = item == 1 ? Text("TX_KV_Postures", "Postures") : lib.entries.at(item).name;
  if (item == 1 || lib.descendants(item) > 0) {
    int p = 0, l = 0;
    lib.counts(item, &p, &l);
    return name + " (" + std::to_string(p) + "/" + std::to_string(l) + ")";
  }
  return lib.entries.at(item).posture.empty() ? name : name + " (*)";
}

extern "C" {

// Reads into a local library and replaces the current one only on success, so an unreadable file
// leaves library, tree and selection as they were.
int KV_PLLoadLibraryFile(const char* path) {
  if (!path) return 13;
  KV_SetGUIWaitCursor(1);
  PostureLibrary read;
  if (!NSKorvelMisc::ReadPostureLibrary(path, &read)) {
    KV_SetGUIWaitCursor(0);
    KV_MessageModule(kFileOwner, kModule, KV_SEV_ERROR, KV_MB_OK, 13, nullptr, MSG_PAR_STRING, path,
                     MSG_PAR_END);
    return 13;
  }
  S().library = std::move(read);
  ShowTree(false);
  // The old item number would point at an unrelated entry of the new library, so the selection is
  // cleared before the buttons are set.
  if (const DM_ID tree = Tree()) BdmSetInteger(tree, DMA_activeitem, 0, 0);
  Refresh();
  KV_SetGUIWaitCursor(0);
  ShowTree(true);
  return 0;
}

int KV_PLSaveLibraryFile(const char* chosen) {
  if (!chosen) return 24;
  std::string path = chosen;
  // The ending is compared case-sensitively: "walk" becomes "walk.plb", and "walk.PLB" becomes
  // "walk.PLB.plb". The length test comes first because `size() - 4` would wrap around for shorter
  // names. Adding the ending before `stat` makes the overwrite question concern the file that is
  // really written.
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".plb") != 0) path += ".plb";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    int answer = KV_ANS_YES;
    KV_Message(kFileOwner, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path.c_str(),
               MSG_PAR_END);
    // Declining to overwrite writes nothing and returns 0, as a successful save does.
    if (answer == KV_ANS_NO) return 0;
  }
  KV_SetGUIWaitCursor(1);
  const bool ok = NSKorvelMisc::WritePostureLibrary(path, S().library,
                                                    NSKorvelMisc::CurrentPostureLibraryHeader());
  KV_SetGUIWaitCursor(0);
  if (!ok) {
    KV_MessageModule(kFileOwner, kModule, KV_SEV_ERROR, KV_MB_OK, 24, nullptr, MSG_PAR_STRING,
                     path.c_str(), MSG_PAR_END);
    return 24;
  }
  return 0;
}

int KV_PLInit() {
  State& s = S();
  if (const DM_ID w = Obj(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 1);
  // Later openings keep the library as it was left, with its unsaved changes. A default file that
  // cannot be read gives an empty library, and it is not tried again on the next opening.
  if (s.firstOpen) {
    std::snprintf(s.defaultPath, sizeof s.defaultPath, "%s",
                  "%KORVEL_RT%/posture_library/DefaultPostureLibrary.plb");
    FlnEvaluatePath(s.defaultPath, sizeof s.defaultPath);
    KV_UserProfileDir(s.directory, sizeof s.directory);
    if (KV_PLLoadLibraryFile(s.defaultPath) != 0) s.library = PostureLibrary{};
    s.firstOpen = false;
  }
  Refresh();
  return 0;
}

int KV_PLOpenPostureLibrary() {
  State& s = S();
  if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
  return KV_FileSelect(Text("TX_KV_Open", "Open").c_str(),
                       Text("TX_KV_LoadPostureLibrary", "Load a posture library").c_str(), 0, 0,
                       KV_PLLoadLibraryFile, s.directory, sizeof s.directory, "*.plb");
}

int KV_PLSavePostureLibrary() {
  State& s = S();
  if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
  return KV_FileSelect(Text("TX_KV_Save", "Save").c_str(),
                       Text("TX_KV_SavePostureLibrary", "Save the posture library").c_str(), 0, 0,
                       KV_PLSaveLibraryFile, s.directory, sizeof s.directory, "*.plb");
}

int KV_PLPostureSelected(int item) {
  const PostureLibrary& lib = S().library;
  UpdateButtons();
  const long manikin = ActiveManikin();
  if (!manikin) return 0;
  if (!EditMode() && item >= 2 && item <= lib.items() && lib.isLeaf(item) &&
      !lib.entries.at(item).posture.empty()) {
    // The posture and position before, for the undo step (and put back
    // when the kernel refuses part of the posture).
    auto* before = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
    // The snapshot is optional: if allocating or saving it fails, the posture is still applied,
    // but with neither an undo step nor a way back. The tests of `before` further down depend on
    // MemFreeF2 clearing the pointer whose address it gets.
    if (before) {
      *before = tKvManState{};
      if (KV_SaveManState(before, KV_MS_POSTURE | KV_MS_POSITION) != 0) {
        KV_FreeManState(before);
        MemFreeF2(reinterpret_cast<void**>(&before), __FILE__, __LINE__);
      }
    }
    const char* failed = nullptr;
    if (NSKorvelMisc::ApplyPosture(manikin, lib.entries.at(item).posture, &failed) != 0) {
      if (before) {
        KV_RestoreManState(before, KV_MS_POSTURE | KV_MS_POSITION);
        KV_FreeManState(before);
        MemFreeF2(reinterpret_cast<void**>(&before), __FILE__, __LINE__);
      }
      KernelFailure(failed);
      return 23;
    }
    // From here the snapshot belongs to the undo step and is no longer freed here. It is
    // registered before the redraw, so the change can be undone even if redrawing returns an
    // error.
    if (before) KV_UseManStateForUndo(before, "TX_KV_ApplyLibraryPosture");
    if (const int rc = RedrawManikin(manikin)) return rc;
  }
  UpdateButtons();
  return 0;
}

int KV_PLInsertEntry() {
  State& s = S();
  PostureLibrary& lib = s.library;
  // Without a selection the new entry goes under the root.
  const int a = std::max(1, Selected());
  unsigned answer = 2;  // No: the parent keeps no posture
  // A parent with a posture is about to stop being a leaf, so its posture must go: answer 1 moves
  // it to the new child, 2 drops it. Cancelling leaves the library untouched.
  if (a >= 2 && !lib.entries.at(a).posture.empty()) {
    if (s.noShow) {
      answer = s.noShowAnswer;
    } else {
      int tick = 0;
      answer = 0;
      KV_ExtMessage(kWindow, KV_SEV_QUERY, "TX_Yes", "TX_No", "TX_Cancel", nullptr, nullptr,
                    "TX_KV_NoShowMessage", 404, 1, &answer, &tick, MSG_PAR_STRING,
                    lib.entries.at(a).name.c_str(), MSG_PAR_END);
      if (answer != 1 && answer != 2) return 0;  // Cancel, or the box closed
      // Reached only with yes or no, so a cancelled question is never remembered as the standing
      // answer.
      if (tick) {
        s.noShow = 1;
        s.noShowAnswer = answer;
      }
    }
  }
  KV_SetGUIWaitCursor(1);
  const std::string parent = a == 1 ? Text("TX_KV_Posture", "Posture") : lib.entries.at(a).name;
  // The number is the parent's current child count plus one: "Sitting" with two children gets
  // "Sitting - 3".
  const int c = lib.insert(a, parent + " - " + std::to_string(lib.children(a) + 1));
  if (a >= 2) {
    if (answer == 1) lib.entries[c].posture = std::move(lib.entries[a].posture);
    // Needed for both answers, since a moved-from posture is not guaranteed to be empty.
    lib.entries[a].posture.clear();
  }
  Refresh();
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_PLRemoveEntry() {
  PostureLibrary& lib = S().library;
  const int item = Selected();
  if (item == 0) return 0;
  if (item >= 2) {
    // The name and descendant count must be read before `remove`, after which the item number no
    // longer stands for this entry.
    if (!AskYesNo(400, lib.entries.at(item).name, lib.descendants(item))) return 0;
    ShowTree(false);
    KV_SetGUIWaitCursor(1);
    lib.remove(item);
    if (const DM_ID tree = Tree())
      BdmSetInteger(tree, DMA_activeitem, 0, std::min(item, lib.items()));
    Refresh();
    KV_SetGUIWaitCursor(0);
    // The root cannot go itself; question 401 precedes `remove(1)`, and a library without entries
    // is left without asking.
    ShowTree(true);
  } else if (lib.size() > 0) {
    if (!AskYesNo(401, "")) return 0;
    lib.remove(1);
    Refresh();
  }
  return 0;
}

// Only fills and shows the rename window; KV_PLRenameEntryApply changes the name.
int KV_PLRenameEntry() {
  const int item = Selected();
  if (item < 2) return 0;
  const DM_ID lib = Obj(kWindow), ren = Obj("W_KV_Rename");
  if (!ren) return 0;
  if (lib) {
    const int lx = BdmGetInteger(lib, DMA_xleft, 0), ly = BdmGetInteger(lib, DMA_ytop, 0);
    const int lw = BdmGetInteger(lib, DMA_width, 0), lh = BdmGetInteger(lib, DMA_height, 0);
    const int rw = BdmGetInteger(ren, DMA_width, 0), rh = BdmGetInteger(ren, DMA_height, 0);
    // Centred horizontally, but with its top half its own height below the library window's
    // middle. For a library window at top 100 with height 600 and a rename window of height 100,
    // the top is 100 + 300 + 50 = 450.
    BdmSetInteger(ren, DMA_xleft, 0, lx + lw / 2 - rw / 2);
    BdmSetInteger(ren, DMA_ytop, 0, ly + lh / 2 + rh / 2);
  }
  if (const DM_ID et = Obj("W_KV_Rename.ET_Name"))
    BdmSetString(et, DMA_content, 0, S().library.entries.at(item).name.c_str());
  BdmSetBoolean(ren, DMA_visible, 0, 1);
  return 0;
}

// Returns 1 when the name is refused, silently if null or empty and with message 1651 for
// forbidden characters. Otherwise 0, even when no entry is selected.
int KV_PLRenameEntryApply(const char* name) {
  if (!name || !*name) return 1;
  // A set lists each forbidden character once, in code order. For "A&B<&" the message gets "&&<",
  // the ampersand being doubled.
  std::set<unsigned char> bad;
  for (const char* p = name; *p; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || std::strchr(kAllowed, ch) != nullptr;
    if (!ok) bad.insert(ch);
  }
  if (!bad.empty()) {
    std::string list;
    for (unsigned char ch : bad) list += ch == '&' ? std::string("&&") : std::string(1, ch);
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 1651, nullptr, MSG_PAR_STRING, list.c_str(),
               MSG_PAR_END);
    return 1;
  }
  // The selection is read again here, so the name goes to the entry selected now, not the one
  // selected when the rename window opened.
  const int item = Selected();
  if (item < 2) return 0;
  S().library.entries[item].name = name;
  Relabel();
  return 0;
}

int KV_PLAcceptPosture() {
  if (!EditMode()) return 0;
  const long manikin = ActiveManikin();
  if (!manikin) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  const int item = Selected();
  if (item < 2) return 0;
  NSKorvelMisc::PostureLibraryEntry& entry = S().library.entries.at(item);
  // Only replacing an existing posture needs consent; an empty entry is filled at once.
  if (!entry.posture.empty() && !AskYesNo(402, entry.name)) return 0;
  const char* failed = nullptr;
  if (NSKorvelMisc::CapturePosture(manikin, &entry.posture, &failed) != 0) {
    KernelFailure(failed);
    return 23;
  }
  Refresh();
  return 0;
}

int KV_PLRemovePosture() {
  const int item = Selected();
  if (item < 2) return 0;
  NSKorvelMisc::PostureLibraryEntry& entry = S().library.entries.at(item);
  // No message accompanies this 23; UpdateButtons keeps the button insensitive for an entry
  // without a posture.
  if (entry.posture.empty()) return 23;
  if (!AskYesNo(403, entry.name)) return 0;
  entry.posture.clear();
  Refresh();
  return 0;
}

}  // extern "C"
