// Movie generation: the movie settings and the AVI and MPEG-1 writers over
// the captured workspace images.
#include "app/motion/genmovie.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/analysis/wspimage.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/motion/inbetween.h"
#include "app/toolkit/kvprogress.h"
#include "base/env.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "graphic/avi.h"
#include "graphic/bdm.h"

namespace {

constexpr const char* kWindow = "W_KV_GenMovie";
constexpr const char* kModule = "MOV";
constexpr int kPathSize = 1024;

// What the dialog callbacks leave for the writers. The two numbers hold the last accepted input,
// so a refused entry can be put back into its field. The directories are filled by EnsureDirs on
// first use and drift apart later: movieDir follows the accepted movie names, fileSelDir the file
// selections. The remaining choices (format, codec, rates, workspaces) are not kept here but read
// from the dialog at the moment they are needed.
struct State {
  double magnification = 1.0;
  double duration = 1.0;
  std::string movieDir;
  std::string fileSelDir;
  int pathValid = 0;
  bool registered = false;
  bool dirsSet = false;
};
State g_state;

// Has to run before either directory is read. Directories are joined to names without adding a
// separator, so each must bring its own at the end.
void EnsureDirs() {
  if (g_state.dirsSet) return;
  char profile[kPathSize] = "";
  KV_UserProfileDir(profile, kPathSize);
  g_state.movieDir = profile;
  g_state.fileSelDir = profile;
  g_state.dirsSet = true;
}

// The path is relative to the window's settings group: "GB_WspBitmap.ET_Scale" looks up
// "W_KV_GenMovie.GB_Settings.GB_WspBitmap.ET_Scale".
DM_ID Obj(const char* path) {
  return KV_FindObject((std::string(kWindow) + ".GB_Settings." + path).c_str());
}

// A missing object and null content both give an empty string, so callers need not test for
// either.
std::string Text(DM_ID object) {
  if (!object) return std::string();
  const char* text = BdmGetStringEx(object, DMA_content, 0, 0);
  return text ? text : "";
}

// Menu items count from 1. A missing menu or one with no active item gives the fallback; the
// fallbacks used below agree with the values SetDefaults selects.
int Item(const char* path, int fallback) {
  const DM_ID menu = Obj(path);
  if (!menu) return fallback;
  const int item = BdmGetInteger(menu, DMA_activeitem, 0);
  return item > 0 ? item : fallback;
}

bool Checked(const char* path) {
  const DM_ID box = Obj(path);
  return box && BdmGetBoolean(box, DMA_active, 0) != 0;
}

void Error(long number) {
  KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}
void ErrorWith(long number, const char* parameter) {
  KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                   parameter, MSG_PAR_END);
}

// A few passes of the event loop, so that the status line is drawn and the
// progress window's abort button can be pressed.
void RunEvents() {
  // The limit of 20 keeps a steady stream of new events from holding up the movie.
  for (int k = 0; k < 20 && DM_PendingEvents() > 0; ++k) DM_EventLoop(1);
}
void Status(long number) {
  KV_StatuslineModule(kModule, number, MSG_PAR_END);
  RunEvents();
}
void StatusReset() {
  KV_Statusline(1, MSG_PAR_END);
  RunEvents();
}
// The status line's last word on a movie: the files written (130), that it
// was stopped (131), or that it could not be written (132, the message box
// said why).
void StatusOutcome(int written, int failed, bool stopped, const std::string& files) {
  if (stopped)
    KV_StatuslineModule(kModule, 131, MSG_PAR_END);
  else if (failed > 0 || written == 0)
    KV_StatuslineModule(kModule, 132, MSG_PAR_END);
  else
    KV_StatuslineModule(kModule, 130, MSG_PAR_STRING, files.c_str(), MSG_PAR_END);
  RunEvents();
}
// The movie files of the workspaces, as the status line names them.
std::string MovieFiles(const std::string& base, const std::vector<long>& workspaces,
                       const std::vector<bool>& written, const char* ext);

// The value "without decimals" written back into a field.
void WriteBack(DM_ID field, double value) {
  if (!field) return;
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  BdmSetString(field, DMA_content, 0, text);
}

// A number that is the whole text (blanks around it allowed), finite.
bool ParseNumber(const char* text, double* value) {
  // Leaves the value untouched on failure, so callers can keep what they had. "2.5 " is accepted
  // and "2.5x" is not.
  if (!text) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // strtod also reads "inf" and "nan" and reports overflow through errno, which is why errno is
  // cleared first and the result is tested for being finite.
  if (end == text || errno == ERANGE || !std::isfinite(v)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *value = v;
  return true;
}

// Also false for a path that does not exist, so a movie file must be tested with FileExists first;
// otherwise a new file would be refused.
bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

// Splits a movie name into its directory and its name without extension:
// 0, 280 (cannot be split), 14 (nothing but an extension).
int SplitName(const std::string& path, std::string* dir, std::string* name) {
  // This limit is far below the buffer's size, so the copy below cannot be cut off.
  if (path.size() >= 260) return 280;
  char buffer[kPathSize];
  std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
  if (FlnStandardize(buffer, kPathSize) != 0) return 280;
  FlnComponents parts{};
  if (FlnSplit(buffer, &parts) != 0) return 280;
  if (!parts.fnc_name[0]) return 14;
  *dir = parts.fnc_dir;
  *name = parts.fnc_name;
  return 0;
}

// Expands the path in place. On failure the string keeps its old content, and a path that does not
// fit the buffer with its terminator counts as a failure.
bool Expand(std::string* path) {
  std::vector<char> buffer(kPathSize);
  if (path->size() + 1 > buffer.size()) return false;
  std::memcpy(buffer.data(), path->c_str(), path->size() + 1);
  if (FlnEvaluatePath(buffer.data(), kPathSize) != 0) return false;
  *path = buffer.data();
  return true;
}

// The flag and the movie control of the in-between animation change together; KV_GenMovieFileSet
// sets both the other way when it accepts a directory.
void Refuse() {
  g_state.pathValid = 0;
  KV_InBetweenDisableMovie(1);
}

const char* Extension() { return KV_GenMovieGetMovieFormat() == 2 ? "mpg" : "avi"; }

// The movie's base (directory and name, no extension) from the file name
// field, a name without directory taken into the movie directory.
int FieldBase(std::string* base, std::string* name) {
  // With the movie directory "/m/", the field "run.avi" gives the base "/m/run" and the name
  // "run". The name is handed back separately because the frame images are found by it in the
  // temporary directory.
  std::string dir;
  if (const int rc = SplitName(Text(Obj("ET_PrintToFile")), &dir, name)) return rc;
  EnsureDirs();
  *base = (dir.empty() ? g_state.movieDir : dir) + *name;
  return Expand(base) ? 0 : 280;
}

// The frame images' base "<TMP_DIR>/<name>"; 0, 500 (TMP_DIR not set) or
// 115 (too long).
int TempBase(const std::string& name, std::string* out) {
  char dir[kPathSize] = "";
  if (EnvGet("TMP_DIR", dir, sizeof dir) != 0 || !dir[0]) return 500;
  std::string d = dir;
  if (d.back() != '/' && d.back() != '\\') d += '/';
  *out = d + name;
  // The output is already filled when 115 is returned. The limit covers the base alone, before the
  // frame number, workspace number and extension are added.
  return out->size() >= 260 ? 115 : 0;
}

// The single entry -1 stands for the one movie without a workspace number; otherwise the entries
// are 0 to n-1. The list is empty when all workspaces are asked for and none is printable.
std::vector<long> Workspaces(int all) {
  std::vector<long> out;
  if (!all) {
    out.push_back(-1);
    return out;
  }
  for (long n = 0; n < KV_GetNumberOfPrintableWorkspaces(); ++n) out.push_back(n);
  return out;
}

// The base "run" becomes "run.avi" for workspace -1 and "run_2.avi" for workspace 2. The extension
// is passed without its dot.
std::string Numbered(const std::string& base, long workspace, const char* ext) {
  return workspace < 0 ? base + "." + ext : base + "_" + std::to_string(workspace) + "." + ext;
}

// Deletes the frame images of a movie: "<temp>_wsp_<k>[_<w>].<ext>".
void DeleteFrames(const std::string& temp, int frames, const std::vector<long>& workspaces,
                  const char* ext) {
  // For the base "/t/run", frame 3 of workspace 1 is "/t/run_wsp_3_1.bmp", and without a workspace
  // number "/t/run_wsp_3.bmp". The result of the removal is ignored, so frames that do not exist
  // do no harm.
  for (long w : workspaces)
    for (int k = 0; k < frames; ++k) {
      std::string file = temp + "_wsp_" + std::to_string(k);
      if (w >= 0) file += "_" + std::to_string(w);
      file += std::string(".") + ext;
      std::remove(file.c_str());
    }
}

// Progress of the writers: the status line with the frame number, then the
// progress window, whose abort state becomes the writer's abort flag.
void MovieProgress(int32_t total, int32_t index, int32_t phase, int32_t* abort) {
  // Four digits, as the status line's field holds them; more show as stars.
  char frame[5];
  if (index >= 0 && index < 10000)
    std::snprintf(frame, sizeof frame, "%d", static_cast<int>(index));
  else
    std::snprintf(frame, sizeof frame, "****");
  // Indexed by the writer's phase, 0 to 3; a phase outside that range falls back to 102 instead of
  // reading past the table.
  static const long kLines[] = {121, 122, 100, 102};
  const long line = phase >= 0 && phase <= 3 ? kLines[phase] : 102;
  if (phase == MOVIE_PHASE_MPEG_ENCODE)
    KV_StatuslineModule(kModule, line, MSG_PAR_END);
  else
    KV_StatuslineModule(kModule, line, MSG_PAR_STRING, frame, MSG_PAR_END);
  // Events are handled before the abort state is asked for, so that a button press still waiting
  // in the queue can count for this frame.
  RunEvents();
  int aborted = 0;
  // The product is formed in 64 bits because 100 times a large frame index would overflow 32. A
  // total of 0 gives 0 percent instead of a division by zero.
  const int percent = total > 0 ? static_cast<int>(100LL * index / total) : 0;
  KV_UpdateProgress(percent, &aborted);
  if (abort) *abort = aborted ? 1 : 0;
}

// The writer's answer for a cancelled movie.
bool Aborted(int32_t rc) { return rc == 118 || rc == 501; }

// The flags run parallel to the workspaces and must have the same length. With workspaces 0, 1 and
// 2 and the middle one failed, the result is "run_0.avi, run_2.avi".
std::string MovieFiles(const std::string& base, const std::vector<long>& workspaces,
                       const std::vector<bool>& written, const char* ext) {
  std::string out;
  for (std::size_t k = 0; k < workspaces.size(); ++k) {
    if (!written[k]) continue;
    if (!out.empty()) out += ", ";
    out += Numbered(base, workspaces[k], ext);
  }
  return out;
}

// Each object is looked up on its own and skipped when missing, so an incomplete dialog still gets
// the rest of its defaults. The AVI group is shown and the MPEG group hidden to match format item
// 1.
void SetDefaults() {
  if (const DM_ID f = Obj("ET_PrintToFile")) BdmSetString(f, DMA_content, 0, "");
  if (const DM_ID f = Obj("MT_MovieFileFormat")) BdmSetInteger(f, DMA_activeitem, 0, 1);
  if (const DM_ID f = Obj("GB_WspBitmap.ET_Scale")) BdmSetString(f, DMA_content, 0, "1.0");
  if (const DM_ID f = Obj("GB_WspBitmap.CB_OptForPrinting")) BdmSetBoolean(f, DMA_active, 0, 0);
  if (const DM_ID f = Obj("GB_WspExport.RB_ExportAll")) BdmSetBoolean(f, DMA_active, 0, 0);
  if (const DM_ID f = Obj("GB_WspExport.RB_ExportFirst")) BdmSetBoolean(f, DMA_active, 0, 1);
  if (const DM_ID f = Obj("GB_AVISettings.MT_AVICodec")) BdmSetInteger(f, DMA_activeitem, 0, 2);
  if (const DM_ID f = Obj("GB_AVISettings.RB_FramesPerSecond")) BdmSetBoolean(f, DMA_active, 0, 1);
  if (const DM_ID f = Obj("GB_AVISettings.MT_FrameRate")) {
    BdmSetInteger(f, DMA_activeitem, 0, 2);
    BdmSetBoolean(f, DMA_sensitive, 0, 1);
  }
  if (const DM_ID f = Obj("GB_AVISettings.ET_MovieDuration"))
    BdmSetString(f, DMA_content, 0, "1.0");
  if (const DM_ID f = Obj("GB_MPEG1Settings.MT_FrameRate")) BdmSetInteger(f, DMA_activeitem, 0, 2);
  for (const char* path : {"GB_MPEG1Settings", "ST_MPEG1Settings"})
    if (const DM_ID f = Obj(path)) BdmSetBoolean(f, DMA_visible, 0, 0);
  for (const char* path : {"GB_AVISettings", "ST_AVISettings"})
    if (const DM_ID f = Obj(path)) BdmSetBoolean(f, DMA_visible, 0, 1);
}

// Called when everything is cleared, once KV_GenMovieRegisterForNew has registered it.
void OnNew(void*) {
  SetDefaults();
  if (const DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 0);
}

int FileSelected(const char* path) { return KV_GenMovieFileSet(path); }

}  // namespace

extern "C" {

int KV_GenMovieFileselInit() {
  EnsureDirs();
  char dir[kPathSize];
  // The selection works on a copy, and the copy becomes the remembered directory only when the
  // selection returns 0. The chosen file arrives separately, through FileSelected.
  std::snprintf(dir, sizeof dir, "%s", g_state.fileSelDir.c_str());
  const DM_ID title = KV_FindObject("TX_KV_MovieFileTitle");
  const DM_ID ok = KV_FindObject("TX_OK");
  const std::string titleText = title ? BdmGetStringEx(title, DMA_text, 0, 0) : "";
  const std::string okText = ok ? BdmGetStringEx(ok, DMA_text, 0, 0) : "OK";
  const int rc =
      KV_FileSelect(okText.c_str(), titleText.c_str(), 0, 0, FileSelected, dir, kPathSize, nullptr);
  if (rc == 0) g_state.fileSelDir = dir;
  return rc;
}

// Checks and adopts a movie name typed or selected. The codes 407 and 359 have already been shown
// in a message box when they are returned; 510, 14 and 280 come back without one.
int KV_GenMovieFileSet(const char* path) {
  if (!path || !path[0]) return 510;
  std::string dir, name;
  if (const int rc = SplitName(path, &dir, &name)) return rc;
  EnsureDirs();
  if (!dir.empty()) {
    if (!Expand(&dir)) {
      Refuse();
      return 280;
    }
    if (!Writable(dir)) {
      const std::string quoted = "'" + dir + "'";
      ErrorWith(407, quoted.c_str());
      Refuse();
      return 407;
    }
    // Remembered only after the writability test, so that later names without a directory go to a
    // place that passed it.
    g_state.movieDir = dir;
  }
  // The directory is good at this point. The test of an existing movie file below can still
  // withdraw the approval through Refuse.
  g_state.pathValid = 1;
  KV_InBetweenDisableMovie(0);
  std::string base = g_state.movieDir + name;
  if (!Expand(&base)) return 280;
  const std::string movie = base + "." + Extension();
  // Only the name without a workspace number is tested here; KV_GenMovieCheckFileName covers the
  // numbered ones.
  if (FileExists(movie.c_str()) == 1 && !Writable(movie)) {
    ErrorWith(359, movie.c_str());
    Refuse();
    return 359;
  }
  // The field receives the expanded base without extension: "run.avi" turns into "/m/run". The
  // extension is added from the format menu whenever a file name is built, so a later change of
  // format needs no new name.
  if (const DM_ID field = Obj("ET_PrintToFile")) BdmSetString(field, DMA_content, 0, base.c_str());
  return 0;
}

// Accepts numbers from 1.0 upwards. Null resets the field to "1.0" and returns 3 without changing
// the kept number; other refused text, such as "0.5", brings the last accepted value back and
// returns 508.
int KV_GenMovieSetMagnification(const char* text) {
  const DM_ID field = Obj("GB_WspBitmap.ET_Scale");
  if (!text) {
    if (field) BdmSetString(field, DMA_content, 0, "1.0");
    return 3;
  }
  double v = 0;
  if (ParseNumber(text, &v) && v >= 1.0) {
    g_state.magnification = v;
    return 0;
  }
  if (g_state.magnification < 1.0) g_state.magnification = 1.0;
  WriteBack(field, g_state.magnification);
  Error(508);
  return 508;
}

// The duration must be greater than 0. Null, empty or unreadable text is refused with 508 and the
// field is refilled from the kept value.
int KV_GenMovieSetMovieDuration(const char* text) {
  double v = 0;
  if (text && text[0] && ParseNumber(text, &v) && v > 0) {
    g_state.duration = v;
    return 0;
  }
  WriteBack(Obj("GB_AVISettings.ET_MovieDuration"), g_state.duration);
  Error(508);
  return 508;
}

int KV_GenMovieIsFilePathValid() { return g_state.pathValid; }

int KV_GenMovieRegisterForNew() {
  // Keeps OnNew from being registered twice. The flag is set before the registration, so later
  // calls return 0 whatever the first one returned.
  if (g_state.registered) return 0;
  g_state.registered = true;
  return KV_RegisterClearAllCallback(OnNew, nullptr);
}

double KV_GenMovieGetMagnification() {
  if (g_state.magnification < 1.0) g_state.magnification = 1.0;
  return g_state.magnification;
}

int KV_GenMovieGetPrintAllWsps() { return Checked("GB_WspExport.RB_ExportAll") ? 1 : 0; }

int KV_GenMovieGetOptimizeForPrinting() {
  return Checked("GB_WspBitmap.CB_OptForPrinting") ? 1 : 0;
}

int KV_GenMovieGetMovieFormat() { return Item("MT_MovieFileFormat", 1); }

// Frame durations are in units of 1/timeScale, here millionths of a second. They come from the
// frame rate menu, or are worked out from the number of frames and the movie duration. Returns 1
// when neither gives a usable value; the codec has been filled in by then.
int KV_GenMovieGetAVISettings(int frames, tKvAviSettings* settings) {
  if (!settings) return 3;
  settings->codec = Item("GB_AVISettings.MT_AVICodec", 2);
  if (Checked("GB_AVISettings.RB_FramesPerSecond")) {
    // In menu order; 1000000 / 40000 makes the second entry 25 frames per second. An item outside
    // 1 to 4 is treated as the second.
    static const int32_t kDurations[] = {41666, 40000, 33366, 33333};
    const int item = Item("GB_AVISettings.MT_FrameRate", 2);
    settings->frameDuration = kDurations[item >= 1 && item <= 4 ? item - 1 : 1];
    settings->timeScale = 1000000;
    return 0;
  }
  if (frames > 0 && g_state.duration > 0) {
    // For example, 50 frames over a duration of 2 give a rate of 25 and a frame duration of 40000.
    const double rate = frames / g_state.duration;
    const double duration = 1000000.0 / rate;
    // Checked before the cast, since converting a double outside the int32_t range is undefined.
    // One frame over a duration of 3000 would need 3000000000 and is refused; the negated form
    // refuses NaN as well.
    if (!(duration >= 1.0 && duration < 2147483647.0)) return 1;
    settings->frameDuration = static_cast<int32_t>(duration);
    settings->timeScale = 1000000;
    return 0;
  }
  return 1;
}

int KV_GenMovieGetMPEG1Settings(int* code) {
  if (!code) return 3;
  *code = Item("GB_MPEG1Settings.MT_FrameRate", 2) + 1;
  return 0;
}

// Only advises: a workspace larger than 768x576 gets a message with a smaller size of about the
// same proportions, and the result is still 0. Null gives 507.
int KV_GenMovieCheckWspSizeForMpeg(tWspContext* workspace) {
  if (!workspace) return 507;
  const int type = workspace->input.type;
  const int width = workspace->clientWidth, height = workspace->clientHeight;
  if (type < 0 || type > 4 || (width <= 768 && height <= 576) || width <= 0 || height <= 0)
    return 0;
  // Odd sizes are raised to the next even number, and the suggested side is rounded the same way
  // below.
  const int w = width + (width % 2), h = height + (height % 2);
  int sw = 768, sh = 576;
  // The side that exceeds its limit by the larger factor is set to the limit and the other is
  // scaled by that factor. 1601x900 becomes 1602x900 with factors 2.086 and 1.5625, so the width
  // is 768, the height 431 and then, made even, 432.
  if (h / 576.0 < w / 768.0) {
    sh = static_cast<int>(h / (w / 768.0));
    sh += sh % 2;
    if (sh > 576) sh = 576;
  } else {
    sw = static_cast<int>(w / (h / 576.0));
    sw += sw % 2;
    if (sw > 768) sw = 768;
  }
  const DM_ID pixels = KV_FindObject("TX_KV_PIXELS");
  const std::string unit = pixels ? BdmGetStringEx(pixels, DMA_text, 0, 0) : "pixels";
  char current[64], suggested[128];
  std::snprintf(current, sizeof current, "%dx%d", width, height);
  std::snprintf(suggested, sizeof suggested, "%dx%d %s", sw, sh, unit.c_str());
  KV_MessageModule(kWindow, kModule, KV_SEV_INFO, KV_MB_OK, 500, nullptr, MSG_PAR_STRING, current,
                   MSG_PAR_STRING, suggested, MSG_PAR_END);
  return 0;
}

// Run before recording, through the hooks installed at the end. The name is adopted first, then
// the user is asked about each movie file that would be overwritten. The loop goes on after a
// refusal, so the result is the last refusal: 504 for a "no", 359 for a file that cannot be
// written.
int KV_GenMovieCheckFileName() {
  const std::string field = Text(Obj("ET_PrintToFile"));
  if (const int rc = KV_GenMovieFileSet(field.c_str())) return rc;
  // Read again because KV_GenMovieFileSet has replaced the text by the expanded base, which the
  // numbered names must be built on.
  const std::string base = Text(Obj("ET_PrintToFile"));
  const int all = KV_GenMovieGetPrintAllWsps();
  int result = 0;
  for (long w : Workspaces(all)) {
    const std::string movie = Numbered(base, w, Extension());
    if (FileExists(movie.c_str()) != 1) continue;
    int answer = 0;
    KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING,
                     movie.c_str(), MSG_PAR_END);
    if (answer != KV_ANS_YES) {
      Refuse();
      result = 504;
    } else if (!Writable(movie)) {
      ErrorWith(359, movie.c_str());
      Refuse();
      result = 359;
    }
  }
  return result;
}

// Writes one movie per workspace, then deletes the frame images. A failure of the writer shows in
// the message box and the status line, not in the result, which is still 0; other results mean a
// bad name, unusable settings or no temporary base.
int KV_GenerateAviFile(int frames, int allWorkspaces) {
  if (frames < 1) return 0;
  Movie_SetMovieCallback(MovieProgress);
  std::string base, name;
  if (const int rc = FieldBase(&base, &name)) return rc;
  tKvAviSettings settings{};
  if (KV_GenMovieGetAVISettings(frames, &settings) != 0) {
    ErrorWith(23, "KV_GenMovieGetAVISettings");
    return 23;
  }
  // The checks that can return early come before this line; every return after it must have
  // switched the wait cursor off.
  KV_SetGUIWaitCursor(1);
  Status(120);
  const std::vector<long> workspaces = Workspaces(allWorkspaces);
  std::vector<bool> written(workspaces.size(), false);
  int failed = 0;
  bool stopped = false;
  for (std::size_t k = 0; k < workspaces.size(); ++k) {
    const long w = workspaces[k];
    KV_UpdateProgressSetTitleID("TX_KV_GeneratingAVITitle");
    KV_UpdateProgressShow();
    const int32_t rc = Movie_WriteAVIImage(base.c_str(), w, frames, settings.codec,
                                           settings.frameDuration, settings.timeScale);
    KV_UpdateProgressHide();
    // Resets the abort state after each movie, so that cancelling one workspace does not carry
    // over to the next.
    KV_UpdateProgressAbort(0);
    if (rc == 0) {
      written[k] = true;
      continue;
    }
    if (Aborted(rc))
      stopped = true;
    else
      ++failed;
    // With numbered workspaces a failed or cancelled movie does not end the loop; the next
    // workspace is still tried. The special cases below concern the single movie.
    if (w >= 0) {
      if (!Aborted(rc)) Error(rc);
      continue;
    }
    if (rc == 62) {
      const std::string movie = base + ".avi";
      ErrorWith(323, movie.c_str());
    } else if (Aborted(rc)) {
      // The images stay for another try.
      StatusOutcome(0, failed, true, "");
      KV_SetGUIWaitCursor(0);
      return 0;
    } else {
      Error(rc);
    }
  }
  StatusReset();
  KV_SetGUIWaitCursor(0);
  const std::string files = MovieFiles(base, workspaces, written, "avi");
  const int count = static_cast<int>(std::count(written.begin(), written.end(), true));
  std::string temp;
  // The movies are already written here. Without the temporary base the frame images cannot be
  // located, so they stay and the error is returned.
  if (const int rc = TempBase(name, &temp)) {
    Error(rc);
    StatusOutcome(count, failed, stopped, files);
    return rc;
  }
  Status(103);
  DeleteFrames(temp, frames, workspaces, "bmp");
  StatusOutcome(count, failed, stopped, files);
  return 0;
}

// Follows the same course as KV_GenerateAviFile, with additional cleanup of the ".par" files. A
// missing temporary base is reported here too, but the result remains 0.
int KV_GenerateMpegFile(int frames, int allWorkspaces) {
  if (frames < 1) return 0;
  Movie_SetMovieCallback(MovieProgress);
  std::string base, name;
  if (const int rc = FieldBase(&base, &name)) return rc;
  int code = 3;
  KV_GenMovieGetMPEG1Settings(&code);
  KV_SetGUIWaitCursor(1);
  Status(102);
  const std::vector<long> workspaces = Workspaces(allWorkspaces);
  std::vector<bool> written(workspaces.size(), false);
  int failed = 0;
  bool stopped = false;
  // Declared outside the loop because the cleanup after it depends on the writer's final answer:
  // 502 keeps the ".par" files, and 506 removes the ".mpg" files.
  int32_t last = 0;
  for (std::size_t k = 0; k < workspaces.size(); ++k) {
    const long w = workspaces[k];
    KV_UpdateProgressSetTitleID("TX_KV_GeneratingMPEGTitle");
    KV_UpdateProgressShow();
    last = Movie_WriteMPEGImage(base.c_str(), w, frames, code);
    KV_UpdateProgressHide();
    KV_UpdateProgressAbort(0);
    if (last == 0) {
      written[k] = true;
      continue;
    }
    if (Aborted(last))
      stopped = true;
    else
      ++failed;
    if (w >= 0) {
      if (!Aborted(last)) Error(last);
      continue;
    }
    if (last == 502) {
      const std::string movie = base + ".mpg";
      ErrorWith(323, movie.c_str());
    } else if (Aborted(last)) {
      // Cancelling the single movie returns before any cleanup, so the frame images and the ".par"
      // file are kept.
      StatusOutcome(0, failed, true, "");
      KV_SetGUIWaitCursor(0);
      return 0;
    } else {
      Error(last);
    }
  }
  StatusReset();
  Status(103);
  if (last != 502)
    for (long w : workspaces) std::remove(Numbered(base, w, "par").c_str());
  std::string temp;
  if (const int rc = TempBase(name, &temp)) {
    Error(rc);
  } else {
    DeleteFrames(temp, frames, workspaces, "ppm");
  }
  if (last == 506)
    for (long w : workspaces) std::remove(Numbered(base, w, "mpg").c_str());
  KV_SetGUIWaitCursor(0);
  StatusOutcome(static_cast<int>(std::count(written.begin(), written.end(), true)), failed, stopped,
                MovieFiles(base, workspaces, written, "mpg"));
  return 0;
}

double KV_GenMovieGetMovieDuration() { return g_state.duration; }

// The pointer belongs to the module and is good only until the directory changes, through
// KV_GenMovieFileSet or KV_GenMovieResetState; copy the text to keep it longer.
const char* KV_GenMovieGetMovieDir() {
  EnsureDirs();
  return g_state.movieDir.c_str();
}

// The directories are filled again on their next use. The registration flag is cleared as well, so
// the next KV_GenMovieRegisterForNew registers OnNew anew.
void KV_GenMovieResetState() { g_state = State(); }

}  // extern "C"

namespace {
// Recording workspace pictures checks the movie settings through these.
struct InstallWspImageHooks {
  // Runs while the program's static objects are constructed, so no start-up code has to call it.
  // It passes on function addresses and reads no module state, which keeps it independent of the
  // order of construction.
  InstallWspImageHooks() {
    KV_WspImageMovieHooks hooks{};
    hooks.checkFileName = KV_GenMovieCheckFileName;
    hooks.checkWspSizeForMpeg = KV_GenMovieCheckWspSizeForMpeg;
    KV_WspImageSetMovieHooks(&hooks);
  }
} g_installWspImageHooks;
}  // namespace
