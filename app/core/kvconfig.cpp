/*
 * Loads the system, site and user configuration files that are present, in that order, and gathers
 * in one string what went wrong with them. Two section readers pull tokens through a small wrapper
 * over the scanner and check each one before using it. What they read goes straight to the
 * workspace windows or the colour tables, so a section that fails halfway keeps what it has
 * already set. The option and colour hooks are file-level pointers that may stay null.
 */
#include "app/core/kvconfig.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvworkspace.h"
#include "base/cm_interface.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "graphic/bdm.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_scanner.h"
#include "misc/kv_config_color.h"

namespace {

// At most this many 3D workspaces come from a file (the printable
// workspaces are collected 40 at most): a number from outside never opens
// windows without end.
constexpr int kMaxWorkspaces = 40;

int g_systemMissing = 0;
int g_siteMissing = 0;
int g_skipUser = 0;
tCfgOptionsSysDefaults g_sysDefaults = nullptr;
tCfgOptionsChanged g_optionsChanged = nullptr;
tCfgGetCustomColor g_getCustom = nullptr;
tCfgSetCustomColor g_setCustom = nullptr;

// The expanded path in a 256-character buffer; false when it does not expand.
bool Expand(const char* pattern, char (&path)[256]) {
  // The pattern is copied first because the path is expanded in place; anything beyond 255
  // characters is cut off.
  std::snprintf(path, sizeof path, "%s", pattern);
  return FlnEvaluatePath(path, sizeof path) == 0;
}

// A file that is there, readable or not: one that cannot be read is
// reported, not passed over.
bool Present(const char* path) {
  // stat needs no read permission on the file itself and succeeds for a directory too, so both go
  // on to the loader instead of counting as missing.
  struct stat st {};
  return stat(path, &st) == 0;
}

std::string g_problems;

// What went wrong with a file, for the message the caller shows (a batch
// run writes it on standard error).  The early load reads the same files
// and stays silent.
void Report(const char* path, int early) {
  if (early) return;
  const std::string text = KV_ConfigDescribeLoad(path);
  // Texts of several files are joined by a space, while the notes of one file are separated by
  // line breaks.
  if (!text.empty()) g_problems += (g_problems.empty() ? "" : " ") + text;
}

void OptionsChanged() {
  if (g_optionsChanged) g_optionsChanged(nullptr);
}

// Token helpers over the configuration scanner.
struct Token {
  // Each Next overwrites both kind and buffer, so a word or number must be used before the
  // following token is fetched.
  int kind = 0;
  char buffer[CFG_TOKEN_BUFFER_SIZE] = {};
  int Next() { return kind = CFG_GetToken(buffer); }
  bool Word(const char* w) const { return kind == CFG_TOKEN_WORD && std::strcmp(buffer, w) == 0; }
  double Number() const {
    double d;
    // A number token holds the raw bytes of a double in the character buffer, and memcpy reads
    // them whatever the buffer's alignment. The result means something only when kind is
    // CFG_TOKEN_NUMBER, which ExpectNumber checks first.
    std::memcpy(&d, buffer, sizeof d);
    return d;
  }
};

// The Expect helpers consume a token even when it does not match, and nothing is pushed back, so a
// caller that gets false has to give up on the section.
bool ExpectWord(Token& t, const char* w) { return t.Next() == CFG_TOKEN_WORD && t.Word(w); }
bool ExpectKind(Token& t, int kind) { return t.Next() == kind; }
bool ExpectNumber(Token& t, double* value) {
  if (t.Next() != CFG_TOKEN_NUMBER) return false;
  *value = t.Number();
  return true;
}
bool NearestInt(double d, int* out) {
  // The range is checked before rounding, because converting an infinite, NaN or too large double
  // would give no usable int. Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0) return false;
  *out = static_cast<int>(std::lround(d));
  return true;
}

void UpdateScreen() { DM_Control(KV_GetDialogID(), 1, 0); }

}  // namespace

extern "C" {

int KV_LoadConfiguration(int early) {
  // Both passes clear the text, but only the full pass fills it, so after an early pass it is
  // empty.
  g_problems.clear();
  char system[256], site[256], user[256];
  const bool haveSystem = Expand("%KORVEL_RT_PROFILE%/runtime/system_nt.korvelrc", system);
  const bool haveSite = Expand("%KORVEL_RT_PROFILE%/runtime/site_nt.korvelrc", site);
  g_systemMissing = !(haveSystem && Present(system));
  g_siteMissing = !(haveSite && Present(site));
  if (!g_systemMissing) {
    const int rc = CFG_LoadConfiguration(system, early);
    Report(system, early);
    // A system file that fails ends the load before either option hook runs. One that is merely
    // missing only sets the flag, and the load goes on.
    if (rc != 0) return 295;
  }
  int result = 0;
  if (!g_siteMissing) {
    const int rc = CFG_LoadConfiguration(site, early);
    Report(site, early);
    if (rc != 0) return 244;
    // Notes do not stop the sequence: the user file is still loaded and 244 is returned at the
    // end. The report describes the last load only, so it has to be read before the next file is
    // loaded.
    if (!CFG_LastLoadReport().notes.empty()) result = 244;
  }
  // The defaults are recorded between the site and the user file, so that the user's own settings
  // do not become part of them.
  if (!early && g_sysDefaults) g_sysDefaults();
  if (!g_skipUser && Expand("%USERPROFILE%/korvelng.rc", user) && Present(user)) {
    const int rc = CFG_LoadConfiguration(user, early);
    Report(user, early);
    if (rc != 0) {
      // Settings read before the failure are in force already, so the options are applied even
      // though the load reports 244.
      if (!early) OptionsChanged();
      return 244;
    }
    if (!CFG_LastLoadReport().notes.empty()) result = 244;
  }
  if (!early) OptionsChanged();
  return result;
}

// The pointer leads into the shared string, so the next KV_LoadConfiguration makes it invalid.
const char* KV_ConfigLoadProblems() { return g_problems.c_str(); }

int KV_ConfigSystemFileMissing() { return g_systemMissing; }
int KV_ConfigSiteFileMissing() { return g_siteMissing; }
void KV_ConfigSetSkipUserFile(int skip) { g_skipUser = skip != 0; }
int KV_ConfigGetSkipUserFile() { return g_skipUser; }

void KV_ConfigSetOptionHooks(tCfgOptionsSysDefaults sysDefaults, tCfgOptionsChanged changed) {
  g_sysDefaults = sysDefaults;
  g_optionsChanged = changed;
}

void KV_ConfigSetCustomColorHooks(tCfgGetCustomColor get, tCfgSetCustomColor set) {
  g_getCustom = get;
  g_setCustom = set;
}

int KV_InitWinCfg() {
  return CFG_RegisterCfgHandler("WORKSPACES", CFG_KIND_PRIVATE, KV_WinCfgWrite, KV_WinCfgRead) == 0
             ? 0
             : 23;
}

int KV_OldColorsInit() {
  return CFG_RegisterCfgHandler("COLOR_DEFINITIONS", CFG_KIND_BOTH, KV_OldColorsWrite,
                                KV_OldColorsRead) == 0
             ? 0
             : 23;
}

int KV_WinCfgWrite(std::FILE* file) {
  std::fprintf(file, "NUM = %d\n", KV_GetNumberOfWorkspaces());
  // The contexts form a ring, so the walk ends when the next one is the first again.
  for (tWspContext* c = KV_GetAllExistingWspCntxts(); c;
       c = c->next == KV_GetAllExistingWspCntxts() ? nullptr : c->next)
    if (c->input.type == KV_WSP_3D)
      std::fprintf(file, "WSP = %d, %d, %d, %d\n", BdmGetInteger(c->window, DMA_xleft, 0),
                   BdmGetInteger(c->window, DMA_ytop, 0), BdmGetInteger(c->window, DMA_width, 0),
                   BdmGetInteger(c->window, DMA_height, 0));
  return 0;
}

// Returns 2 for a bad NUM line or a missing ENDSECTION and 6 for a malformed WSP line. Windows
// placed before the bad line keep their new size and position.
int KV_WinCfgRead(int) {
  Token t;
  double d;
  int n;
  if (!ExpectWord(t, "NUM") || !ExpectKind(t, CFG_TOKEN_EQUALS) || !ExpectNumber(t, &d) ||
      !NearestInt(d, &n) || n < 1 || n > kMaxWorkspaces)
    return 2;
  // Without the break, a workspace that cannot be created would keep this loop running for ever.
  while (KV_GetNumberOfWorkspaces() < n)
    if (KV_WorkspaceCreate(KV_GetDialogID(), 10, 10, nullptr) != 0) break;
  UpdateScreen();
  // Surplus windows are made invisible here. With 5 workspaces and NUM = 3, hide starts at 2, and
  // the first two 3D contexts from the head of the ring are hidden.
  if (KV_GetNumberOfWorkspaces() > n) {
    int hide = KV_GetNumberOfWorkspaces() - n;
    tWspContext* head = KV_GetAllExistingWspCntxts();
    for (tWspContext* c = head; c && hide > 0; c = c->next == head ? nullptr : c->next) {
      if (c->input.type != KV_WSP_3D) continue;
      KV_WorkspaceDisableClose();
      BdmSetBoolean(c->window, DMA_visible, 0, 0);
      --hide;
    }
    UpdateScreen();
  }
  tWspContext* head = KV_GetAllExistingWspCntxts();
  bool atEnd = false;
  for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next) {
    // This token is either WSP or the closing ENDSECTION. In the second case the word is used up,
    // and atEnd keeps the end of the function from expecting it again.
    t.Next();
    if (t.Word("ENDSECTION")) {  // fewer lines than workspaces: the rest stay
      atEnd = true;
      break;
    }
    int v[4];
    bool ok = t.Word("WSP") && ExpectKind(t, CFG_TOKEN_EQUALS);
    // The numbers come as left, top, width and height, with a comma after the first three only:
    // "WSP = 10, 20, 800, 600" gives v = {10, 20, 800, 600}.
    for (int k = 0; ok && k < 4; ++k) {
      ok =
          ExpectNumber(t, &d) && NearestInt(d, &v[k]) && (k == 3 || ExpectKind(t, CFG_TOKEN_COMMA));
    }
    if (!ok) return 6;
    BdmSetInteger(c->window, DMA_width, 0, v[2]);
    BdmSetInteger(c->window, DMA_height, 0, v[3]);
    UpdateScreen();
    void* data = nullptr;
    // The client size is taken from the canvas's toolkit window after the resize, since v[2] and
    // v[3] are the sizes set on the outer window.
    if (c->input.canvas && DM_GetToolkitData(c->input.canvas, DMA_WinHandle, &data) && data) {
      c->clientWidth = static_cast<DM_ToolkitWindow*>(data)->width;
      c->clientHeight = static_cast<DM_ToolkitWindow*>(data)->height;
    }
    BdmSetInteger(c->window, DMA_xleft, 0, v[0]);
    BdmSetInteger(c->window, DMA_ytop, 0, v[1]);
    UpdateScreen();
  }
  UpdateScreen();
  DM_EventLoop(1);
  if (atEnd) return 0;
  return ExpectWord(t, "ENDSECTION") ? 0 : 2;
}

int KV_OldColorsWrite(std::FILE* file) {
  std::fprintf(file, "%s = %d\n", "NUMBER_OF_COLORS", 64);
  for (int i = 0; i < 64; ++i) {
    // A custom colour takes precedence over the old colour of the same slot.
    const ColorMaterial* c = g_getCustom ? g_getCustom(i) : nullptr;
    if (!c) c = CM_GetOldGuiColor(i);
    if (!c) continue;
    std::fprintf(file, "%s = %d, ", "COLOR", i);
    KV_WriteConfigColorMaterial(file, CMU_GetConstCM(c));
    std::fprintf(file, "\n");
  }
  return 0;
}

int KV_OldColorsRead(int) {
  Token t;
  double d;
  int n;
  if (!ExpectWord(t, "NUMBER_OF_COLORS") || !ExpectKind(t, CFG_TOKEN_EQUALS) ||
      !ExpectNumber(t, &d) || !NearestInt(d, &n) || n < 1 || n > 64)
    return 2;
  // One colour object is passed to the reader for every line and destroyed once after the loop.
  // That is why a bad line breaks out instead of returning.
  ColorMaterial* colour = nullptr;
  int rc = 0;
  for (int k = 0; k < n && rc == 0; ++k) {
    int index;
    if (!ExpectWord(t, "COLOR") || !ExpectKind(t, CFG_TOKEN_EQUALS) || !ExpectNumber(t, &d) ||
        !NearestInt(d, &index) || index < 0 || index > 63 || !ExpectKind(t, CFG_TOKEN_COMMA) ||
        KV_ReadConfigColorMaterial(KV_CCM_FULL_GROUPED, &colour, nullptr, nullptr, nullptr) != 0) {
      rc = 2;
      break;
    }
    CM_SetOldGuiColor(index, CMU_GetConstCM(colour));
    // A custom slot is overwritten only if it is defined already; otherwise the file's colour goes
    // to the old colour table alone.
    if (g_getCustom && g_setCustom && g_getCustom(index))
      g_setCustom(index, CMU_GetConstCM(colour));
  }
  if (colour) CM_Destroy(&colour);
  if (rc) return rc;
  return ExpectWord(t, "ENDSECTION") ? 0 : 2;
}

}  // extern "C"

// The path only labels the text. The facts come from the loader's last report, so this must be
// called before another file is loaded.
std::string KV_ConfigDescribeLoad(const char* path) {
  const CfgLoadReport& r = CFG_LastLoadReport();
  const std::string file = std::string("Configuration file ") + (path ? path : "");
  std::string text;
  // A line number of 0 or less means the line is not known, and the text then leaves it out.
  auto line = [](int n) { return n > 0 ? ", line " + std::to_string(n) : std::string(); };
  if (r.code == 1) {
    text = file + " cannot be read (" +
           (r.openErrno ? std::strerror(r.openErrno) : "not a file") +
           "): none of its settings were applied.";
  } else if (r.code != 0) {
    if (r.inHeader) {
      text = file + line(r.line) +
             ": the file must begin with the lines KORVEL_CONFIGURATION_FILE, VERSION = 3, "
             "REVISION = 9 and PUBLIC = 0 or 1; none of its settings were applied.";
    } else {
      std::string what;
      if (r.endedInside) {
        text = file + ": the file ends inside section \"" + r.section + "\", which begins on line " +
               std::to_string(r.sectionLine) +
               " and has no ENDSECTION; its settings and those before it were applied.";
      }
      if (r.code == 3)
        what = "a section is too long";
      else if (!r.section.empty())
        what = "in section \"" + r.section +
               "\", this is not one of its settings, or the section does not end with ENDSECTION";
      else
        what = "a SECTION \"NAME\" was expected here";
      std::string applied;
      for (const std::string& name : r.applied)
        applied += std::string(applied.empty() ? "" : ", ") + "\"" + name + "\"";
      if (!r.endedInside)
        text = file + line(r.line) + ": " + what + ". The settings before line " +
               std::to_string(r.line) + " were applied" +
               (applied.empty() ? std::string() : " (sections " + applied + ")") +
               "; the rest of the file was not.";
    }
  }
  // Notes are added after a successful load too, so the text can be non-empty although the code is
  // 0.
  for (const CfgLoadReport::Note& note : r.notes)
    text += std::string(text.empty() ? "" : "\n") + file + line(note.line) + ": " + note.text + ".";
  return text;
}
