// Workspace images of reports and movie frames.
#include "app/analysis/wspimage.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "app/analysis/kvprint.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "base/baseutils.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/report/report_text.h"
#include "ngkernel/flat_interface/kvs.h"

extern char** environ;

namespace {

KV_WspImageMovieHooks g_movie{};

double g_scale = 1.0;

DM_ID Obj(const char* path) { return KV_FindObject(path); }

bool Checked(const char* path) {
  const DM_ID box = Obj(path);
  return box && BdmGetBoolean(box, DMA_active, 0);
}

std::string Content(const char* path) {
  const DM_ID field = Obj(path);
  const char* text = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  return text ? text : "";
}

int ActiveData(const char* path, int fallback) {
  const DM_ID menu = Obj(path);
  const int item = menu ? static_cast<int>(BdmGetInteger(menu, DMA_activeitem, 0)) : 0;
  return item > 0 ? static_cast<int>(BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item)))
                  : fallback;
}

int Msg(const char* window, int severity, long number, const char* text = nullptr) {
  if (text)
    KV_Message(window, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING, text, MSG_PAR_END);
  else
    KV_Message(window, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Whether the command's program can be started: a path that is an
// executable file, or a name found on PATH.
bool Executable(const std::string& command) {
  const std::vector<std::string> words = Words(command);
  if (words.empty()) return false;
  const std::string& program = words[0];
  auto runnable = [](const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return runnable(program);
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && runnable(dir + "/" + program)) return true;
  return false;
}

int ExportOne(tWspContext* w, void* request) {
  return static_cast<int>(KV_PrintExportWspImage(w, static_cast<const tKvExportParams*>(request)));
}

}  // namespace

int KV_WspReportImageFormat(int f) {
  static const int table[][2] = {{3, 9},   {8, 14},  {11, 12}, {12, 0},  {13, 1},
                                 {14, 2},  {15, 3},  {16, 4},  {17, 5},  {18, 6},
                                 {19, 7},  {20, 8},  {21, 9},  {22, 11}, {26, 17},
                                 {27, 18}, {28, 19}, {29, 20}, {30, 21}, {31, 22}};
  for (const auto& e : table)
    if (e[0] == f) return e[1];
  return 0;
}

int KV_WspMovieImageFormat(int f) {
  static const int table[][2] = {{3, 9},   {8, 14},  {11, 12}, {13, 1},  {14, 2},  {15, 3},
                                 {16, 4},  {17, 5},  {18, 6},  {19, 7},  {20, 8},  {21, 10},
                                 {22, 11}, {23, 13}, {24, 15}, {26, 17}, {27, 18}, {28, 19},
                                 {29, 20}, {30, 21}, {31, 22}};
  for (const auto& e : table)
    if (e[0] == f) return e[1];
  return 0;
}

int KV_WspImageExport(const tKvExportParams* request, bool all) {
  int rc = 0;
  if (all) {
    KV_ExportSetWspCounter(0);
    rc = KV_CallFuncForAllWorkspaces(ExportOne, const_cast<tKvExportParams*>(request)) ? 8 : 0;
  } else {
    KV_ExportSetWspCounter(-1);
    tWspContext* w = KV_GetWspContextPointer(1);
    if (!w) {
      rc = 507;
    } else {
      const long r = KV_PrintExportWspImage(w, request);
      rc = r == 0 ? 0 : r == 54 ? 505 : (r == 7 || r == 46) ? 8 : 1;
    }
  }
  KV_ExportSetWspCounter(-1);
  return rc;
}

int KV_WspPipeImage(const std::string& command, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 1;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words = Words(command);
  if (words.empty()) return 374;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return 374;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (spawned != 0) {
    close(fds[1]);
    return 374;
  }
  // A reader that stops early must not end this process.
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t w = write(fds[1], data.data() + done, data.size() - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  close(fds[1]);
  std::signal(SIGPIPE, previous);
  int status = 0;
  waitpid(pid, &status, 0);
  return 0;
}

double KV_PrintWspScaleFactor() { return g_scale; }

int KV_PrintWspImage(const std::string& outputBase, int wspFormat, std::string* written) {
  written->clear();
  const bool all = Checked("W_KV_PrintSelectWsp.GB_WspExport.RB_ExportAll");
  const bool pipeGraphic = Checked("W_KV_PrintSelectWsp.GB_WspPipe.CB_PipeGraphic");
  const std::string pipeCommand = Content("W_KV_PrintSelectWsp.GB_WspPipe.ET_PipeGraphic");
  const bool pipe3d = Checked("W_KV_PrintSelectWsp.GB_Wsp3d.CB_Pipe3d");
  const std::string command3d = Content("W_KV_PrintSelectWsp.GB_Wsp3d.ET_Pipe3d");
  const bool optimise = Checked("W_KV_PrintSelectWsp.GB_WspBitmap.CB_OptForPrinting");
  if (pipeGraphic && Words(pipeCommand).empty()) return Msg("W_KV_Print", KV_SEV_ERROR, 372), 0;
  if (pipeGraphic && !Executable(pipeCommand))
    return Msg("W_KV_Print", KV_SEV_ERROR, 374, pipeCommand.c_str()), 0;
  int exportFormat = 0, imageFormat = 0;
  std::string command;
  if (wspFormat == 200 || wspFormat == 201) {
    if (wspFormat == 201 && !pipeGraphic) {
      KV_MessageBox("W_KV_Print", KV_GetStringFromISA("TX_KV_PrintMsgTitle"), KV_SEV_ERROR,
                    KV_MB_OK, nullptr, KV_GetStringFromISA("TX_KV_PrintMsgPipeImageFormat"));
      return 0;
    }
    exportFormat = ActiveData("W_KV_PrintSelectWsp.GB_WspBitmap.MT_PrintWspBitmap", 12);
    imageFormat = KV_WspReportImageFormat(exportFormat);
    if (wspFormat == 201) command = pipeCommand;
  } else if (wspFormat == 202) {
    exportFormat = 24;
    imageFormat = 15;
    if (pipe3d) {
      if (Words(command3d).empty()) return Msg("W_KV_Print", KV_SEV_ERROR, 373), 0;
      if (!Executable(command3d)) return Msg("W_KV_Print", KV_SEV_ERROR, 374, command3d.c_str()), 0;
      command = command3d;
    }
  } else {
    return 0;
  }
  char* name = StrNewF2(outputBase.c_str(), __FILE__, __LINE__);
  const int exists = KV_CreateReportFileName(&name, 1, exportFormat);
  const std::string file = name ? name : "";
  StrFreeF2(&name, __FILE__, __LINE__);
  if (exists) {
    int answer = 0;
    KV_Message("W_KV_Print", KV_SEV_QUERY, KV_MB_YESNOCANCEL, 26, &answer, MSG_PAR_STRING,
               file.c_str(), MSG_PAR_END);
    if (answer != KV_ANS_YES && answer != KV_ANS_NO) return 0;
  }
  tKvExportParams request{};
  request.fileName = file.c_str();
  // A piped image is written as its bitmap and then handed to the command.
  request.format = imageFormat == 13 ? 0 : imageFormat;
  request.viewer = imageFormat == 15 ? nullptr : nullptr;
  request.printOptimize = optimise;
  request.scale = g_scale;
  request.pixelFactor = g_scale;
  const int rc = KV_WspImageExport(&request, all);
  if (const DM_ID w = Obj("W_KV_Print")) BdmSetBoolean(w, DMA_visible, 0, 1);
  if (rc != 0) return rc;
  *written = file;
  if (!command.empty() && imageFormat != 15) return KV_WspPipeImage(command, file);
  return 0;
}

extern "C" {

int KV_PrintWspScaleFactorChanged() {
  const DM_ID field = Obj("W_KV_PrintSelectWsp.GB_WspBitmap.ET_Scale");
  const std::string text = Content("W_KV_PrintSelectWsp.GB_WspBitmap.ET_Scale");
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!text.empty() && end && *end == '\0' && v >= 1.0) {
    g_scale = v;
    return 0;
  }
  Msg("W_KV_PrintSelectWsp", KV_SEV_ERROR, 508);
  char shown[64];
  std::snprintf(shown, sizeof shown, "%g", g_scale);
  if (field) BdmSetString(field, DMA_content, 0, shown);
  return 508;
}

int KV_SetIvManikinMaterials(const char* window) {
  int count = 0;
  const ColorMaterial** list = nullptr;
  if (KV_GetManikinMaterials(&count, &list) != 0) {
    if (window) Msg(window, KV_SEV_ERROR, 23, "KV_GetManikinMaterials");
    return 23;
  }
  const long rc = KV_SetIvMaterials(count, list);
  MemFreeF2(reinterpret_cast<void**>(&list), __FILE__, __LINE__);
  if (rc != 0) {
    if (window) Msg(window, KV_SEV_ERROR, 23, "KV_SetIvMaterials");
    return 23;
  }
  return 0;
}

int KV_PrintMovieFrame(int frame, int all, int optimise, double magnification) {
  KV_SetGUIWaitCursor(1);
  auto done = [](int rc) {
    KV_SetGUIWaitCursor(0);
    return rc;
  };
  // Before the first frame: the movie file name (and the questions for the
  // movie files it would overwrite).
  if (frame < 1)
    if (int rc = g_movie.checkFileName ? g_movie.checkFileName() : 0) return done(rc);
  // The movie name: its extension cut off; a directory it names must exist.
  std::string movie = Content("W_KV_GenMovie.GB_Settings.ET_PrintToFile");
  if (movie.empty()) return done(510);
  FlnComponents c{};
  if (FlnSplit(movie.c_str(), &c) != 0) return done(280);
  if (!*c.fnc_name) return done(14);
  if (*c.fnc_dir) {
    struct stat st {};
    if (stat(c.fnc_dir, &st) != 0 || !S_ISDIR(st.st_mode)) return done(280);
  }
  const char* tmp = std::getenv("TMP_DIR");
  struct stat st {};
  if (!tmp || !*tmp || stat(tmp, &st) != 0 || !S_ISDIR(st.st_mode)) return done(500);
  std::string base = std::string(tmp);
  if (base.back() != '/') base += '/';
  base += c.fnc_name;
  const DM_ID formats = Obj("W_KV_GenMovie.GB_Settings.MT_MovieFileFormat");
  const int entry = formats ? static_cast<int>(BdmGetInteger(formats, DMA_activeitem, 0)) : 0;
  int exportFormat = 0;
  if (entry == 1)
    exportFormat = 12;
  else if (entry == 2)
    exportFormat = 20;
  else
    return done(1);
  // MPEG-1 takes at most 768 x 576: a larger recorded workspace gets its
  // note before the first frame (the capture goes on unchanged).
  if (exportFormat == 20 && frame < 1) {
    if (all) {
      tWspContext* recorded[41] = {};
      KV_CallFuncForAllWorkspaces(KV_CollectWspsWspCntxt, recorded);
      for (int k = 0; k < 40 && recorded[k]; ++k) {
        if (g_movie.checkWspSizeForMpeg) g_movie.checkWspSizeForMpeg(recorded[k]);
      }
    } else if (tWspContext* w = KV_GetWspContextPointer(1)) {
      if (g_movie.checkWspSizeForMpeg) g_movie.checkWspSizeForMpeg(w);
    }
  }
  char* name = StrNewF2(base.c_str(), __FILE__, __LINE__);
  KV_CreateFrameFileName(&name, frame, exportFormat);
  const std::string file = name ? name : "";
  StrFreeF2(&name, __FILE__, __LINE__);
  tKvExportParams request{};
  request.fileName = file.c_str();
  request.format = KV_WspMovieImageFormat(exportFormat);
  request.printOptimize = optimise;
  request.scale = magnification;
  request.pixelFactor = magnification;
  const int rc = KV_WspImageExport(&request, all != 0);
  KV_SetGUIWaitCursor(0);
  if (rc == 0 || rc == 3 || rc == 8 || rc == 505 || rc == 507) return rc;
  KV_PrintFileNameMessage(rc, file.c_str());
  return rc;
}

}  // extern "C"

void KV_WspImageSetMovieHooks(const KV_WspImageMovieHooks* hooks) {
  g_movie = hooks ? *hooks : KV_WspImageMovieHooks{};
}
