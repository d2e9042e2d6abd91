// Text display windows: reports, protocols and logs in read-only windows
// made from "M_W_TextDisplay", and saving their text.
#include "app/autonomy/textdisplay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"

namespace {

// Shows a file or a given text in a window created from a model object, and saves a window's text
// to a chosen file. Both display functions fill the window through Fill, which can attach the
// caller's save-directory buffer to the save button. Saving runs in two stages: KV_SaveDisplayText
// notes the window in g_saving and opens the file selection, whose callback then writes that
// window's text. As the window is passed through this one variable, only one save can be under way
// at a time.
constexpr const char* kMain = "W_KV_Main";
constexpr int kPathSize = 256;

DM_ID g_saving = 0;               // the window whose save is under way
char g_startDir[kPathSize] = "";  // start directory of the save's file selection

// Reports the message and returns its number, so that callers can fail in a single return
// statement.
int Error(long number, const std::string& p1 = std::string(),
          const std::string& p2 = std::string()) {
  KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, p1.c_str(),
             MSG_PAR_STRING, p2.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}

// The title: the `.text` of the named object, at most 255 characters.
bool Title(const char* titleObject, std::string* title) {
  const DM_ID object = titleObject && *titleObject ? KV_FindObject(titleObject) : 0;
  if (!object) return false;
  const char* text = BdmGetStringEx(object, DMA_text, 0, 0);
  *title = text ? text : "";
  if (title->size() > kPathSize - 1) title->resize(kPathSize - 1);
  return true;
}

DM_ID NewWindow() {
  const DM_ID model = KV_FindObject("M_W_TextDisplay");
  const DM_ID dialog = KV_GetDialogID();
  return model && dialog ? DM_CreateObject(model, dialog, 0) : 0;
}

// The save-directory buffer kept in the `.userdata` of the window's
// "PB_SaveAs" (null when the window offers no saving).
char* SaveDirectory(DM_ID window) {
  // The type check matters: a button whose userdata holds no pointer yields null instead of a
  // misread value.
  const DM_ID button = window ? DM_PathToID(window, "PB_SaveAs") : 0;
  DM_Value v{};
  if (!button || !DM_GetValue(button, DMA_userdata, 0, &v, 0) || v.type != DT_pointer)
    return nullptr;
  return static_cast<char*>(v.value.pointer);
}

// Puts the title, font and text into the window. The save button is made visible only when a
// directory buffer is given.
void Fill(DM_ID window, const std::string& title, const char* text, char* saveDirectory,
          int monospaced) {
  BdmSetString(window, DMA_title, 0, title.c_str());
  const DM_ID field = DM_PathToID(window, "ET_Text");
  if (monospaced)
    if (const DM_ID font = KV_FindObject("FontMonospaced")) BdmSetFont(field, DMA_font, 0, font);
  KV_SetStringNoRule(field, DMA_content, 0, text ? text : "");
  BdmSetInteger(field, DMA_startsel, 0, 1);
  BdmSetInteger(field, DMA_endsel, 0, 1);
  const DM_ID button = DM_PathToID(window, "PB_SaveAs");
  if (button && saveDirectory) {
    BdmSetBoolean(button, DMA_visible, 0, 1);
    DM_Value v{};
    v.type = DT_pointer;
    // Stores the address and not a copy. The buffer must outlive the window's use and hold at
    // least kPathSize bytes, because a later save writes the new folder into it.
    v.value.pointer = saveDirectory;
    DM_SetValue(button, DMA_userdata, 0, &v, 0);
  }
}

// The save step reports its own failures; the selection closes in any case.
int SaveChosen(const char* path) {
  KV_SaveDisplayTextFile(path);
  return 0;
}

// Writes the text beside the file and renames it into place, so a failed
// write keeps the previous file.
bool WriteVerbatim(const std::string& path, const char* text) {
  // The temporary name lies in the target's own folder, so the rename stays within one file system
  // and replaces the file in one step.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) return false;
  const std::size_t size = text ? std::strlen(text) : 0;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    const ssize_t n = write(fd, text + done, size - done);
    // An interrupted write is repeated. A write of 0 bytes counts as failure, which keeps the loop
    // from running forever.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  struct stat st {};
  // mkstemp creates the file for its owner alone, so the replaced file's permissions are carried
  // over, or 0644 is set for a new one.
  if (stat(path.c_str(), &st) == 0)
    fchmod(fd, st.st_mode & 07777);
  else
    fchmod(fd, 0644);
  // close stands first so that it runs even after a failed write; its own failure also keeps the
  // old file.
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

}  // namespace

extern "C" {

// A nonzero *window is reused and refilled, a zero one receives the new window's id. With a null
// window pointer a new window is made and marked through its userdata. The file is read completely
// before any window is touched, so a missing or unreadable file leaves the current display alone.
int KV_DisplayFile(const char* titleObject, const char* path, char* saveDirectory, int monospaced,
                   DM_ID* window) {
  std::string title;
  if (!Title(titleObject, &title)) return Error(23, "KV_DisplayFile");
  char expanded[kPathSize];
  std::snprintf(expanded, sizeof expanded, "%s", path ? path : "");
  FlnEvaluatePath(expanded, sizeof expanded);
  struct stat st {};
  if (stat(expanded, &st) != 0) return Error(62, path ? path : "", title);
  std::FILE* in = std::fopen(expanded, "rb");
  if (!in) return Error(61, path ? path : "", title);
  std::string text;
  // Memory for the whole file is requested up front, so a file too large for it ends in message 8
  // with the stream closed.
  try {
    text.reserve(static_cast<std::size_t>(st.st_size) + 1);
  } catch (...) {
    std::fclose(in);
    return Error(8);
  }
  char buffer[8192];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  DM_ID shown = window ? *window : 0;
  if (!shown) shown = NewWindow();
  if (!shown) return Error(8);
  if (window)
    *window = shown;
  else
    BdmSetBoolean(shown, DMA_userdata, 0, 1);
  Fill(shown, title, text.c_str(), saveDirectory, monospaced);
  BdmSetBoolean(shown, DMA_visible, 0, 1);
  return 0;
}

// Creates a new window on every call, even when *window already holds one, and does not set its
// visibility, unlike KV_DisplayFile.
int KV_DisplayText(const char* titleObject, const char* text, char* saveDirectory, int monospaced,
                   DM_ID* window) {
  std::string title;
  if (!Title(titleObject, &title)) return Error(23, "KV_DisplayText");
  const DM_ID shown = NewWindow();
  if (!shown) return Error(8);
  Fill(shown, title, text, saveDirectory, monospaced);
  if (window) *window = shown;
  return 0;
}

int KV_SaveDisplayText(DM_ID window) {
  const char* title = KV_GetStringFromISA("TX_KV_Save");
  const char* label = KV_GetStringFromISA("TX_KV_SaveProtocol");
  const char* dir = SaveDirectory(window);
  std::snprintf(g_startDir, sizeof g_startDir, "%s", dir ? dir : "%USERPROFILE%/");
  FlnEvaluatePath(g_startDir, sizeof g_startDir);
  // Set before the selection opens, because the callback finds its window only through this
  // variable.
  g_saving = window;
  const int rc = KV_FileSelect(title ? title : "Save", label ? label : "Save", 0, 0, SaveChosen,
                               g_startDir, sizeof g_startDir, nullptr);
  if (rc == 3) {
    g_saving = 0;
    Error(24);
    return 1;
  }
  return 0;
}

// Tidies the chosen path, asks before overwriting, remembers the folder and writes the text. A
// failed write is reported, but the function still returns 0.
int KV_SaveDisplayTextFile(const char* path) {
  const DM_ID window = g_saving;
  if (!window) return 23;
  if (!path) return Error(3);
  std::string p = path;
  const char* blanks = " \t\r\n";
  // For a path of blanks alone the first erase removes everything; the second then starts at
  // position 0, since npos + 1 wraps to 0, and the empty result is refused with 14.
  p.erase(
      0, p.find_first_not_of(blanks) == std::string::npos ? p.size() : p.find_first_not_of(blanks));
  p.erase(p.find_last_not_of(blanks) + 1);
  if (p.empty()) return Error(14);
  // Needed for the folder search below, which looks for forward slashes only: "C:\logs\a.txt" is
  // remembered as "C:/logs/".
  for (char& c : p)
    if (c == '\\') c = '/';
  struct stat st {};
  if (stat(p.c_str(), &st) == 0) {
    int answer = 0;
    KV_Message(kMain, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, p.c_str(),
               MSG_PAR_END);
    if (answer != KV_ANS_YES) return 0;
    // A file without any write permission counts as write-protected, also
    // for a user whom the system would let write it.
    if (access(p.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) return Error(322, p);
  }
  KV_SetGUIWaitCursor(1);
  // The folder is stored before the write, so the next save starts there even if this one fails. A
  // name without a slash stores an empty text.
  if (char* dir = SaveDirectory(window)) {
    const std::size_t slash = p.rfind('/');
    const std::string d = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::snprintf(dir, kPathSize, "%s", d.c_str());
  }
  // The text comes from the window's field and not from the file it may have been read from, so
  // what is saved is the window's content.
  const char* text = BdmGetStringEx(DM_PathToID(window, "ET_Text"), DMA_content, 0, 0);
  if (!WriteVerbatim(p, text ? text : "")) Error(24, p);
  g_saving = 0;
  KV_SetGUIWaitCursor(0);
  return 0;
}

DM_ID KV_SaveDisplayTextWindow() { return g_saving; }

}  // extern "C"
