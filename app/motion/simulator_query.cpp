// The trajectory query of the imports (which frames, the calibration
// transform), the import format dialog with its option button, and the
// main window's import command.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/motion/simulator.h"
#include "app/vehicle/eichtrans.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"

namespace {

const char* const kQuery = "W_KV_TrajQuery";
const char* const kFormat = "W_KV_TrajImportFormatQuery";
// The file selection the imports are started from.
const char* const kFileSelection = "W_KV_FileSelect";
const char* const kModule = "TRJ";

// Each answer links a modal loop to its button callback: RunModal sets it to 0, the callback
// stores 1 or -1 through EndModal, and the function that opened the dialog reads the sign once the
// loop is over.
int g_queryAnswer = 0;
int g_formatAnswer = 0;
// Stays 1 after a format change from the query dialog until TrajAdmin_ClearImportFormatOptionFlag
// is called. While it is set, KV_TrajQueryInit ignores the fields of an accepted query.
int g_optionFlag = 0;

// The window name and the path are joined by a dot, so W_KV_TrajQuery and ET_NoFrame give
// W_KV_TrajQuery.ET_NoFrame. An empty path means the window itself.
DM_ID Find(const std::string& window, const std::string& path) {
  return KV_FindObject(path.empty() ? window.c_str() : (window + "." + path).c_str());
}

void SetText(const std::string& window, const std::string& path, const std::string& text) {
  if (DM_ID o = Find(window, path)) BdmSetString(o, DMA_content, 0, text.c_str());
}

// A missing object or a null content reads as empty text, which WholeNumber refuses, so callers
// need no separate test for it.
std::string Text(const std::string& window, const std::string& path) {
  DM_ID o = Find(window, path);
  if (!o) return std::string();
  const char* s = BdmGetStringEx(o, DMA_content, 0, 0);
  return s ? s : "";
}

// A switch that is not found counts as off.
bool Active(const std::string& window, const std::string& path) {
  DM_ID o = Find(window, path);
  return o && BdmGetBoolean(o, DMA_active, 0) != 0;
}

void SetActive(const std::string& window, const std::string& path, bool on) {
  if (DM_ID o = Find(window, path)) BdmSetBoolean(o, DMA_active, 0, on ? 1 : 0);
}

void SetSensitive(const std::string& window, const std::string& path, bool on) {
  if (DM_ID o = Find(window, path)) BdmSetBoolean(o, DMA_sensitive, 0, on ? 1 : 0);
}

// Only for messages without parameters, as the parameter list ends at once. Texts with parameters
// go to KV_MessageModule directly.
void Message(const char* window, int severity, long number) {
  KV_MessageModule(window, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// A whole number of at most 30 characters (blanks around it allowed).
bool WholeNumber(const std::string& text, long* value) {
  // The value is written only on success, so a caller's preset survives a refused text. The casts
  // to unsigned char are needed because isspace is undefined for negative characters.
  std::string t = text;
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  size_t a = 0;
  while (a < t.size() && std::isspace(static_cast<unsigned char>(t[a]))) ++a;
  t = t.substr(a);
  if (t.empty() || t.size() > 30) return false;
  // strtol reports an overflow through errno but never resets it, so an older ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  // Text after the digits, as in "12a", leaves end before the terminator and is refused; so is
  // text without digits, where end stays at the start. The int limits allow the callers' casts to
  // int and int32_t.
  if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = v;
  return true;
}

// While a dialog of this module is open, its parent window takes no input.
class Parent {
 public:
  explicit Parent(const char* window) : window_(KV_FindObject(window)) {
    if (!window_) return;
    // The old values are read before they are overwritten, because the destructor puts back
    // exactly these. A parent that was already insensitive therefore stays so afterwards.
    dialogbox_ = BdmGetBoolean(window_, DMA_dialogbox, 0);
    sensitive_ = BdmGetBoolean(window_, DMA_sensitive, 0);
    BdmSetBoolean(window_, DMA_dialogbox, 0, 0);
    BdmSetBoolean(window_, DMA_sensitive, 0, 0);
  }
  ~Parent() {
    if (!window_) return;
    BdmSetBoolean(window_, DMA_dialogbox, 0, dialogbox_);
    BdmSetBoolean(window_, DMA_sensitive, 0, sensitive_);
  }
  // A copy would restore the window a second time, possibly while the dialog is still open.
  Parent(const Parent&) = delete;
  Parent& operator=(const Parent&) = delete;

 private:
  DM_ID window_;
  int dialogbox_ = 0, sensitive_ = 1;
};

// Shows the window modally until an answer is stored; a window closed
// without one, or a loop that runs dry, is a cancel.
int RunModal(const char* window, int* answer) {
  *answer = 0;
  DM_ID w = KV_FindObject(window);
  if (!w) return 23;
  if (KV_GUIWaitCursorDepth() > 0) KV_SetGUIWaitCursor(0);
  // The error codes are fetched and dropped. A failed loop shows no message and counts as a cancel
  // unless an answer was stored.
  if (!DM_RunModal(w)) {
    DM_ErrorCode codes[8];
    DM_QueryError(codes, 8, 0);
  }
  // Here 0 can only mean that no callback stored an answer. The return value 0 says merely that
  // the dialog was run; whether it was accepted is in the sign of the answer.
  if (*answer == 0) *answer = -1;
  return 0;
}

// Answers above 0 become 1, while 0 and below become -1, so a stored answer is never the 0 that
// RunModal takes for none. It is stored before the window closes, so it is in place when the loop
// returns.
void EndModal(const char* window, int* store, int answer) {
  *store = answer > 0 ? 1 : -1;
  if (DM_ID w = KV_FindObject(window)) DM_CloseWindow(w);
}

// ---- the import format dialog

const std::string kContents = "GB_Contents.", kFormatGroup = "GB_Format.";

// Fills the dialog from the description: 43 for a timestamps or decimal
// value other than 0 or 1.
int FillFormat(const tImportFormatDesc* d) {
  // Tested before any field is touched, so a refused description leaves the dialog as it was.
  if ((d->timestamps != 0 && d->timestamps != 1) ||
      (d->decimalDelimiter != 0 && d->decimalDelimiter != 1))
    return 43;
  const std::string w = kFormat, c = kContents, f = kFormatGroup;
  SetActive(w, c + "GB_Timestamps.RB_FirstColumn", d->timestamps == 1);
  SetActive(w, c + "GB_Timestamps.RB_NotAvailable", d->timestamps == 0);
  SetActive(w, c + "GB_Dropouts.RB_Label", d->dropoutLabel != nullptr);
  SetActive(w, c + "GB_Dropouts.RB_EmptyEntry", d->dropoutLabel == nullptr);
  // Without a label the field shows an insensitive "0". ReadFormat looks at the radio button
  // first, so this filler does not become a label.
  SetText(w, c + "GB_Dropouts.ET_Label", d->dropoutLabel ? d->dropoutLabel : "0");
  SetSensitive(w, c + "GB_Dropouts.ET_Label", d->dropoutLabel != nullptr);
  SetText(w, c + "GB_Headlines.ET_Lines", std::to_string(d->headlines));
  // The user data holds the last accepted number of headlines, which KV_TrajImportFormatModified
  // puts back when the dialog cannot be read.
  if (DM_ID lines = Find(w, c + "GB_Headlines.ET_Lines"))
    BdmSetInteger(lines, DMA_userdata, 0, d->headlines);
  // A negative line means switched off: 3 sets the switch and shows "3", -1 clears it and shows an
  // insensitive "0". ReadFormat gets the -1 back from the switch, not from the text.
  const struct {
    const char* group;
    int32_t line;
  } numbered[] = {{"GB_TrajectoryNames.", d->namesLine},
                  {"GB_TrajectoryFrameRate.", d->frameRateLine}};
  for (const auto& n : numbered) {
    SetActive(w, c + n.group + "CB_Active", n.line >= 0);
    SetText(w, c + n.group + "ET_LineNumber", n.line >= 0 ? std::to_string(n.line) : "0");
    SetSensitive(w, c + n.group + "ET_LineNumber", n.line >= 0);
  }
  SetActive(w, c + "CB_IgnorePrefix", d->ignorePrefix != 0);
  SetText(w, c + "ET_TrajectoryNameDelimiter",
          d->nameDelimiter ? std::string(1, d->nameDelimiter) : std::string());
  // Whatever is neither tabulator nor space falls to the character button; a delimiter of 0 does
  // too and is shown as a comma.
  const char D = d->columnDelimiter;
  SetActive(w, f + "GB_Delimiter.RB_Tabulator", D == '\t');
  SetActive(w, f + "GB_Delimiter.RB_Space", D == ' ');
  SetActive(w, f + "GB_Delimiter.RB_Character", D != '\t' && D != ' ');
  SetText(w, f + "GB_Delimiter.ET_Character",
          D != '\t' && D != ' ' && D ? std::string(1, D) : std::string(","));
  SetSensitive(w, f + "GB_Delimiter.ET_Character", D != '\t' && D != ' ');
  SetActive(w, f + "GB_DecimalDelimiter.RB_Point", d->decimalDelimiter == 0);
  SetActive(w, f + "GB_DecimalDelimiter.RB_Comma", d->decimalDelimiter == 1);
  SetSensitive(w, "PB_Ok", d->consistent == 1);
  return 0;
}

// Reads the dialog into `d` (label and all; consistent and predefined 0):
// 0, 43 for a field that is not a number or a line out of place, 6.
int ReadFormat(tImportFormatDesc* d) {
  const std::string w = kFormat, c = kContents, f = kFormatGroup;
  // The fields are gathered in a local record and copied to the caller's only at the end, so a
  // return with 43 leaves that one unchanged.
  tImportFormatDesc r{};
  r.timestamps = Active(w, c + "GB_Timestamps.RB_FirstColumn") ? 1 : 0;
  long headlines = 0;
  if (!WholeNumber(Text(w, c + "GB_Headlines.ET_Lines"), &headlines)) return 43;
  r.headlines = static_cast<int32_t>(headlines);
  long line = -1;
  r.namesLine = r.frameRateLine = -1;
  if (Active(w, c + "GB_TrajectoryNames.CB_Active")) {
    if (!WholeNumber(Text(w, c + "GB_TrajectoryNames.ET_LineNumber"), &line)) return 43;
    if (line > 0 && line > headlines) return 43;
    r.namesLine = static_cast<int32_t>(line);
  }
  if (Active(w, c + "GB_TrajectoryFrameRate.CB_Active")) {
    if (!WholeNumber(Text(w, c + "GB_TrajectoryFrameRate.ET_LineNumber"), &line)) return 43;
    // The frame rate may not share the line of the names. With the names switched off, namesLine
    // is -1 and cannot equal a line above 0.
    if (line > 0 && (line > headlines || line == r.namesLine)) return 43;
    r.frameRateLine = static_cast<int32_t>(line);
  }
  r.ignorePrefix = Active(w, c + "CB_IgnorePrefix") ? 1 : 0;
  const std::string nameDelimiter = Text(w, c + "ET_TrajectoryNameDelimiter");
  r.nameDelimiter = nameDelimiter.empty() ? '\0' : nameDelimiter[0];
  if (Active(w, f + "GB_Delimiter.RB_Tabulator")) {
    r.columnDelimiter = '\t';
  } else if (Active(w, f + "GB_Delimiter.RB_Space")) {
    r.columnDelimiter = ' ';
  } else {
    // Only the first character counts, so ";;" gives a semicolon.
    const std::string D = Text(w, f + "GB_Delimiter.ET_Character");
    if (D.empty()) return 43;
    r.columnDelimiter = D[0];
  }
  r.decimalDelimiter = Active(w, f + "GB_DecimalDelimiter.RB_Comma") ? 1 : 0;
  // The label is the only allocation and comes after the last field test, so the earlier returns
  // have nothing to release.
  if (Active(w, c + "GB_Dropouts.RB_Label")) {
    r.dropoutLabel = StrNewF2(Text(w, c + "GB_Dropouts.ET_Label").c_str(), __FILE__, __LINE__);
    if (!r.dropoutLabel) return 6;
  }
  const int rc = TrajAdmin_Copy_ImportFormatDesc(d, &r);
  // The label allocated above belongs to the local record and is released whether or not the copy
  // succeeded.
  StrFreeF2(&r.dropoutLabel, __FILE__, __LINE__);
  return rc;
}

// The consistency test with its message on the dialog.
int Consistent(tImportFormatDesc* d) {
  const int rc = TrajAdmin_ImportFormatDescIsConsistent(d);
  // The text of 586 takes two parameters, the name of the headlines field and "0", so it cannot go
  // through Message.
  if (rc == 586) {
    const char* what = KV_GetStringFromISA("TX_KV_NumberHeadlines");
    KV_MessageModule(kFormat, kModule, KV_SEV_ERROR, KV_MB_OK, 586, nullptr, MSG_PAR_STRING,
                     what ? what : "", MSG_PAR_STRING, "0", MSG_PAR_END);
  } else if (rc != 0) {
    Message(kFormat, KV_SEV_ERROR, rc);
  }
  return rc;
}

// The text fields' and switches' sensitivity follows the switches.
void FollowSwitches() {
  const std::string w = kFormat, c = kContents, f = kFormatGroup;
  SetSensitive(w, c + "GB_Dropouts.ET_Label", Active(w, c + "GB_Dropouts.RB_Label"));
  SetSensitive(w, c + "GB_TrajectoryNames.ET_LineNumber",
               Active(w, c + "GB_TrajectoryNames.CB_Active"));
  SetSensitive(w, c + "GB_TrajectoryFrameRate.ET_LineNumber",
               Active(w, c + "GB_TrajectoryFrameRate.CB_Active"));
  const bool character = Active(w, f + "GB_Delimiter.RB_Character");
  SetSensitive(w, f + "GB_Delimiter.ET_Character", character);
  // Leaving the character choice discards the typed delimiter; choosing it again starts from the
  // comma.
  if (!character) SetText(w, f + "GB_Delimiter.ET_Character", ",");
}

// The menu command's records, kept for the program run (never destroyed:
// the store refers to them until the end).
std::vector<tTrajectory*>& Imported() {
  static auto* records = new std::vector<tTrajectory*>();
  return *records;
}

char g_directory[1024] = "";

// Called by the file selection with the chosen path. It returns 0 in every case, since failures
// have been reported here by then.
int ImportChosenFile(const char* path) {
  int count = 0;
  tTrajectory** records = nullptr;
  const int rc = KV_TrajAdminImportTrajectories(path, &count, &records, 1, 0);
  if (rc == 19) return 0;  // cancelled by the user
  if (rc != 0) {
    KV_MessageModule("W_KV_Main", kModule, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_STRING,
                     path, MSG_PAR_END);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    tTrajectory* t = records[i];
    if (!t) continue;
    // The ID is generated before the insertion, and a failure of either frees just this record. If
    // the second of three fails, the first and third are still kept.
    if (KV_TrajAdminGenerateTrajectoryID(t) != 0 || KV_TrajAdminInsertTrajectory(t) != 0) {
      KV_TrajAdminFreeTrajectory(&t);
      continue;
    }
    Imported().push_back(t);
  }
  // Only the array is released; its records now belong to Imported() or have been freed in the
  // loop.
  MemFreeF2(&records, __FILE__, __LINE__);
  return 0;
}

}  // namespace

extern "C" {

int KV_TrajQueryInit(const char* path, int positions, int orientations, int frames6D, int frames,
                     int* step, int* first, int* last, int* calibrate) {
  // step, first and last work both ways: their values on entry are shown as presets, and the
  // results overwrite them only after an accepted query.
  if (!step || !first || !last || !calibrate) return 3;
  const std::string w = kQuery;
  SetText(w, "ET_TrajInfo", path ? path : "");
  SetText(w, "ET_NoTraj", std::to_string(static_cast<long>(positions) + orientations + frames6D));
  SetText(w, "ET_NoTraj3DPos", std::to_string(positions));
  SetText(w, "ET_NoTraj3DOri", std::to_string(orientations));
  SetText(w, "ET_NoTraj6D", std::to_string(frames6D));
  SetText(w, "ET_NoFrame", std::to_string(frames));
  SetText(w, "ET_FrameRate", std::to_string(*step));
  SetText(w, "ET_TrajStart", std::to_string(*first));
  SetText(w, "ET_TrajEnd", std::to_string(*last));
  {
    // The inner block ends the parent's lock as soon as the dialog is done, so the file selection
    // takes input again before the messages further down appear.
    Parent parent(kFileSelection);
    if (const int rc = RunModal(kQuery, &g_queryAnswer)) return rc;
  }
  if (g_queryAnswer < 0) return 118;
  // The import starts again with the changed format.
  if (g_optionFlag) return 0;
  // A field that is not a number falls back to step 1, frame 1 or the last frame, not to the
  // preset that was shown.
  long s = 1, a = 1, b = frames;
  if (!WholeNumber(Text(w, "ET_FrameRate"), &s)) s = 1;
  if (!WholeNumber(Text(w, "ET_TrajStart"), &a)) a = 1;
  if (!WholeNumber(Text(w, "ET_TrajEnd"), &b)) b = frames;
  if (s < 1) s = 1;
  if (a < 1) a = 1;
  if (b > frames) b = frames;
  if (b < a) std::swap(a, b);
  // The swap can bring a last frame below 1 to the front: 5 and -3 become -3 and 5, and then 1 and
  // 5.
  if (a < 1) a = 1;
  // A step that leaves the range with one frame only is no step.
  if (s != 1 && s >= b - a + 1) {
    s = 1;
    Message(kQuery, KV_SEV_ERROR, 563);
    SetText(w, "ET_FrameRate", "1");
  }
  // If the check of the calibration transform fails, the import is not stopped: a message appears
  // and it goes on without calibration.
  int flag = Active(w, "CB_EichTransform") ? 1 : 0;
  if (flag && KV_EichTransCheck() != 0) {
    Message(kQuery, KV_SEV_ERROR, 253);
    flag = 0;
  }
  *step = static_cast<int>(s);
  *first = static_cast<int>(a);
  *last = static_cast<int>(b);
  *calibrate = flag;
  return 0;
}

int KV_TrajectoryQuery(int answer) {
  EndModal(kQuery, &g_queryAnswer, answer);
  return 0;
}

int KV_TrajImportFormatQueryInit(tImportFormatDesc* desc, int parent) {
  if (!desc) return 3;
  if (const int rc = FillFormat(desc)) return rc;
  {
    // A parent of 1 means the dialog was opened from the trajectory query; with any other value it
    // lies over the file selection.
    Parent over(parent == 1 ? kQuery : kFileSelection);
    if (const int rc = RunModal(kFormat, &g_formatAnswer)) return rc;
  }
  if (g_formatAnswer < 0) return 118;
  // The dialog is read into a fresh description, and desc is overwritten only once reading and the
  // consistency test have both succeeded.
  tImportFormatDesc* read = TrajAdmin_New_ImportFormatDesc();
  if (!read) return 6;
  int rc = ReadFormat(read);
  if (rc == 0) rc = TrajAdmin_ImportFormatDescIsConsistent(read);
  if (rc == 0) rc = TrajAdmin_Copy_ImportFormatDesc(desc, read);
  TrajAdmin_Free_ImportFormatDesc(&read);
  return rc;
}

int KV_TrajImportFormatQuery(int answer) {
  EndModal(kFormat, &g_formatAnswer, answer);
  return 0;
}

int KV_TrajImportFormatModified(int field) {
  const std::string w = kFormat, c = kContents, f = kFormatGroup;
  // Comes before the reading because it can put the delimiter text back to a comma.
  FollowSwitches();
  DM_ID lines = Find(w, c + "GB_Headlines.ET_Lines");
  // Puts back the field that was just changed. readFailed is true when the dialog could not be
  // read and false when the description was read but is inconsistent. The two line numbers are
  // reset only in the first case. With 4 headlines accepted before, typing "x" brings back 4,
  // while an inconsistent number gives 0.
  const auto reset = [&](bool readFailed) {
    switch (field) {
      case 2:
        SetText(w, c + "GB_Dropouts.ET_Label", "0");
        break;
      case 3:
        SetText(w, c + "GB_Headlines.ET_Lines",
                readFailed && lines ? std::to_string(BdmGetInteger(lines, DMA_userdata, 0)) : "0");
        break;
      case 4:
        SetText(w, f + "GB_Delimiter.ET_Character", ",");
        break;
      case 7:
        if (readFailed) SetText(w, c + "GB_TrajectoryNames.ET_LineNumber", "0");
        break;
      case 9:
        if (readFailed) SetText(w, c + "GB_TrajectoryFrameRate.ET_LineNumber", "0");
        break;
      default:
        break;
    }
  };
  tImportFormatDesc* d = TrajAdmin_New_ImportFormatDesc();
  if (!d) return 6;
  int rc = ReadFormat(d);
  if (rc != 0) {
    Message(kFormat, KV_SEV_ERROR, rc);
    reset(true);
  } else {
    rc = Consistent(d);
    if (rc == 0) {
      // Only a count that passed the consistency test is remembered as the one to fall back to.
      if (lines) BdmSetInteger(lines, DMA_userdata, 0, d->headlines);
    } else {
      reset(false);
    }
  }
  // After a refusal the button is insensitive even though a field has been reset, because rc still
  // holds the error.
  SetSensitive(w, "PB_Ok", rc == 0 && d->consistent == 1);
  TrajAdmin_Free_ImportFormatDesc(&d);
  return rc;
}

int KV_TrajImportFormatOptionInit(void) {
  const tImportFormatDesc* selected = TrajAdmin_GetImportFormat(TrajAdmin_SelectedImportFormat());
  // The dialog works on a copy, so a cancel or an error in it leaves the selected format as it
  // was.
  tImportFormatDesc* copy = selected ? TrajAdmin_New_ImportFormatDesc() : nullptr;
  if (!copy || TrajAdmin_Copy_ImportFormatDesc(copy, selected) != 0) {
    TrajAdmin_Free_ImportFormatDesc(&copy);
    Message("W_KV_Main", KV_SEV_ERROR, 23);
    return 23;
  }
  int rc = KV_TrajImportFormatQueryInit(copy, 1);
  if (rc == 0) rc = TrajAdmin_ReplaceFirstImportFormat(copy);
  TrajAdmin_Free_ImportFormatDesc(&copy);
  if (rc != 0) {
    // 118 is the user's cancel and needs no message.
    if (rc != 118) Message("W_KV_Main", KV_SEV_ERROR, rc);
    return rc;
  }
  TrajAdmin_SelectImportFormat(1);
  // Set before the query is ended, because KV_TrajQueryInit looks at the flag once its modal loop
  // returns.
  g_optionFlag = 1;
  // The counts the query shows belong to the old format: it ends, and the
  // import starts again.
  KV_TrajectoryQuery(1);
  return 0;
}

int TrajAdmin_ImportFormatOptionFlag(void) { return g_optionFlag; }
void TrajAdmin_ClearImportFormatOptionFlag(void) { g_optionFlag = 0; }

int KV_TrajImportFromMenu(void) {
  // The profile directory is only the start value, fetched while the buffer is still empty.
  if (!g_directory[0]) KV_UserProfileDir(g_directory, sizeof g_directory);
  // The texts are copied: each look-up reuses the same buffer.
  const char* text = KV_GetStringFromISA("TX_KV_ImportTrajectoriesTitle");
  const std::string title = text ? text : "Import trajectories";
  text = KV_GetStringFromISA("TX_KV_Open");
  const std::string button = text ? text : "Open";
  KV_FileSelect(button.c_str(), title.c_str(), 0, 0, &ImportChosenFile, g_directory,
                sizeof g_directory, nullptr);
  return 0;
}

int TrajAdmin_ImportedCount(void) { return static_cast<int>(Imported().size()); }

void TrajAdmin_FreeImported(void) {
  for (tTrajectory*& t : Imported()) {
    // The record leaves the store before it is freed, so the store does not keep a pointer to
    // released memory, and its ID is read while it still exists.
    if (t) KV_TrajAdminRemoveTrajectory(t->trajectID);
    KV_TrajAdminFreeTrajectory(&t);
  }
  Imported().clear();
}

}  // extern "C"
