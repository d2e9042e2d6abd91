#include "app/vehicle/configfiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/kvconfig.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/options.h"
#include "app/core/optsections.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "misc/cfg_handler.h"

namespace {

constexpr const char* kMain = "W_KV_Main";
constexpr int kPathSize = 256;
char g_directory[kPathSize];

int Error(long number, const char* path) {
  if (path)
    KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, path, MSG_PAR_END);
  else
    KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// Question 48: 1 public, 2 private, anything else cancel.
unsigned AskPublicPrivate() {
  unsigned pressed = 0;
  int info = 0;
  KV_ExtMessage(kMain, KV_SEV_QUERY, "TX_Public", "TX_Private", "TX_Cancel", nullptr, nullptr,
                nullptr, 48, 3, &pressed, &info, MSG_PAR_END);
  return pressed;
}

// A configuration that was not written: the message names the file and
// why ("%1% cannot be written: %2%."); the result is 24.
int Save(const char* path, int kind) {
  if (CFG_SaveConfiguration(path, kind) == 0) return 0;
  std::string noted;
  std::string why = file_detail::TakeWriteFailure(&noted);
  if (why.empty()) why = KV_FolderWriteProblem(path);
  if (why.empty()) return Error(24, path);
  KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, 4104, nullptr, MSG_PAR_STRING, path, MSG_PAR_STRING,
             why.c_str(), MSG_PAR_END);
  return 24;
}

// The default configuration saved: what the options window shows is saved
// now, so that closing it asks nothing.
int SaveDefault(const char* path, int kind) {
  const int rc = Save(path, kind);
  if (rc == 0) KV_OptionsSetSaveFlags();
  return rc;
}

std::string Text(const char* name, const char* fallback) {
  const char* text = KV_GetStringFromISA(name);
  return std::string(text ? text : fallback).substr(0, 79);
}

// Writable when it exists, creatable (its directory writable) when not.
bool Writable(const char* path) {
  if (access(path, F_OK) == 0) return access(path, W_OK) == 0;
  std::string dir = path;
  const std::size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
  return access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

extern "C" {

int KV_ConfigSiteFile(char* buffer, int size) {
  if (!buffer || size < 1) return 3;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s",
                "%KORVEL_RT_PROFILE%/runtime/site_nt.korvelrc");
  return FlnEvaluatePath(buffer, size) == 0 ? 0 : 23;
}

int KV_ConfigUserFile(char* buffer, int size) {
  if (!buffer || size < 1) return 3;
  char home[kPathSize];
  KV_UserProfileDir(home, sizeof home);
  std::string path = home;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "korvelng.rc";
  if (path.size() >= static_cast<std::size_t>(size)) return 23;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 0;
}

int KV_SaveDefaultConfigFile(void) {
  char path[kPathSize];
  if (CFG_GetUserType() == 1 || KV_OptionsAmIExpertUser()) {
    switch (AskPublicPrivate()) {
      case 1:
        if (KV_ConfigSiteFile(path, sizeof path)) return Error(24, path);
        return SaveDefault(path, 0);
      case 2:
        break;
      default:
        return 0;
    }
  }
  if (KV_ConfigUserFile(path, sizeof path)) return Error(24, path);
  return SaveDefault(path, 1);
}

int KV_SaveAConfigFileTo(const char* path) {
  if (!path || !*path) return 0;
  int kind = 1;
  if (CFG_GetUserType() == 1) {
    const unsigned answer = AskPublicPrivate();
    if (answer != 1 && answer != 2) return 0;
    kind = answer == 1 ? 0 : 1;
  }
  if (access(path, F_OK) == 0) {
    int answer = 0;
    KV_Message(kMain, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path, MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  if (!Writable(path)) return Error(322, path);
  return Save(path, kind);
}

int KV_SaveAConfigFile(void) {
  if (!g_directory[0]) KV_UserProfileDir(g_directory, sizeof g_directory);
  const std::string title = Text("TX_KV_SaveConfiguration", "Save configuration");
  const std::string button = Text("TX_KV_Save", "Save");
  if (KV_FileSelect(
          button.c_str(), title.c_str(), 0, 0,
          [](const char* p) {
            KV_SaveAConfigFileTo(p);
            return 0;
          },
          g_directory, sizeof g_directory, nullptr) == 3)
    return Error(15, nullptr);
  return 0;
}

int KV_LoadAConfigFileFrom(const char* path) {
  if (!path || !*path) return 0;
  const int rc = CFG_LoadConfiguration(path, 0);
  const std::string problems = KV_ConfigDescribeLoad(path);
  if (rc == 0 && problems.empty()) KV_OptionsShowLoadMsg();
  // What was applied before a fault shows in the options too.
  if (rc == 0 || !CFG_LastLoadReport().applied.empty()) KV_OptionsChanged(0);
  if (rc != 0 || !problems.empty()) return Error(244, problems.c_str());
  return 0;
}

int KV_LoadAConfigFile(void) {
  if (!g_directory[0]) KV_UserProfileDir(g_directory, sizeof g_directory);
  const std::string title = Text("TX_KV_LoadConfiguration", "Load configuration");
  const std::string button = Text("TX_KV_Open", "Open");
  if (KV_FileSelect(
          button.c_str(), title.c_str(), 0, 0,
          [](const char* p) {
            KV_LoadAConfigFileFrom(p);
            return 0;
          },
          g_directory, sizeof g_directory, nullptr) == 3)
    return Error(15, nullptr);
  return 0;
}

}  // extern "C"
