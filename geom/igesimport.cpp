// IGES files through the modeller's translator, the CATIA V4 entry points
// (no translator exists for them), the translators' option files and the
// progress callbacks the user interface registers.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fname.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/cad_import.h"
#include "geom/cad_services.h"
#include "geom/conversions.h"
#include "geom/import_insert.h"
#include "geom/modeller_services.h"
#include "platform/modeller/check.h"
#include "platform/modeller/interop.h"
#include "platform/modeller/savres.h"

namespace {

const char* const kModule = "igesimport.cxx";

tIgesImportProgress g_igesCallback = nullptr;
tCatiaV4ImportProgress g_catiaCallback = nullptr;
int g_igesCancel = 0;
bool g_dbtFileSet = false;

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The option file "iges_param_file" of the installation, set once per
// process as the IGES translator's default options.
void SetIgesDbtFile() {
  if (g_dbtFileSet) return;
  g_dbtFileSet = true;
  char dir[501];
  std::snprintf(
      dir, sizeof dir, "%s",
      std::getenv("SYSTEM") != nullptr ? "%KORVEL_RT%/%SYSTEM%/acis" : "%KORVEL_RT%/i386nt40/acis");
  if (FlnEvaluatePath(dir, sizeof dir) < 0) return;
  FlnComponents parts;
  std::memset(&parts, 0, sizeof parts);
  const std::string folder = std::string(dir) + "/";
  if (folder.size() >= sizeof parts.fnc_dir) return;
  std::memcpy(parts.fnc_dir, folder.c_str(), folder.size() + 1);
  std::snprintf(parts.fnc_name, sizeof parts.fnc_name, "%s", "iges_param_file");
  char path[501];
  if (FlnBuild(&parts, nullptr, path, sizeof path) < 0) return;
  const outcome r = api_set_str_option("iges_dbt_file", path);
  if (!r.ok()) printAcisErrorMessageDeb(r.error_number());
}

int prepareIgesImport(SPAIOptions& options) {
  SetIgesDbtFile();
  return readAcisOptions("acisOptionsConnect_IgesImport.txt", options) ? 0 : -1;
}

void importIgesProgress(double fraction, int* stop) {
  if (g_igesCallback == nullptr) return;
  g_igesCancel = 0;
  g_igesCallback(static_cast<int>(fraction * 96), &g_igesCancel, 1);
  if (g_igesCancel != 0 && stop != nullptr) *stop = 1;
}

void Report(int percent) {
  if (g_igesCallback != nullptr) g_igesCallback(percent, &g_igesCancel, 0);
}

}  // namespace

tIgesImportProgress KGS_RegisterIgesImportProgressCallback(tIgesImportProgress callback) {
  g_igesCallback = callback;
  return callback;
}
void KGS_DeregisterIgesImportProgressCallback() { g_igesCallback = nullptr; }
tCatiaV4ImportProgress KGS_RegisterCatiaV4ImportProgressCallback(tCatiaV4ImportProgress callback) {
  g_catiaCallback = callback;
  return callback;
}
void KGS_DeregisterCatiaV4ImportProgressCallback() { g_catiaCallback = nullptr; }

char* findAcisOptionsFile(const char* name) {
  if (name == nullptr) return nullptr;
  if (const char* local = std::getenv("LOCAL_DIR")) {
    const std::string path = std::string(local) + "/" + name;
    if (FileExists(path)) {
      std::fprintf(stderr, "Using local acis-options file\n\n%s\n\n", path.c_str());
      return StrNewF2(path.c_str(), kModule, __LINE__);
    }
  }
  const char* rt = std::getenv("KORVEL_RT");
  if (rt == nullptr) {
    std::fprintf(stderr, "Could not get environment variable 'KORVEL_RT!\n");
    return nullptr;
  }
  const std::string path = std::string(rt) + "/acis/" + name;
  return StrNewF2(path.c_str(), kModule, __LINE__);
}

int readAcisOptions(const char* name, SPAIOptions& options) {
  char* path = findAcisOptionsFile(name);
  if (path == nullptr) return 0;
  const SPAIResult r = options.Load(SPAIFile(path));
  MemFreeF2(&path, kModule, __LINE__);
  if (r.IsCompleteSuccess()) return 1;
  std::printf("Load result : %d %d\n", r.GetReturnCode(), r.GetNumber());
  return 0;
}

int KGS_ImportIGESFile(const char* inputPath, const char* logPath, const char*,
                       const char* groupName, tGeoIDList* geoIds, tIDList* groupIds) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  import_insert::Clear(geoIds, groupIds);
  SPAIOptions options;
  if (prepareIgesImport(options) != 0) {
    gm->Lose();
    return -1;
  }
  g_igesCancel = 0;
  FILE* log = logPath != nullptr ? std::fopen(logPath, "w") : nullptr;
  SPAXSetProgressReport(importIgesProgress);
  ENTITY_LIST translated;
  {
    SPAIDocument source(inputPath, "iges");
    SPAIAcisDocument target;
    SPAIFile logFile(log, logPath);
    SPAIConverter converter;
    SPAIResult result = converter.SetOptions(options);
    result &= converter.SetProgressCallback(importIgesProgress);
    if (log != nullptr) result &= converter.StartLog(logFile);
    result &= converter.Convert(source, target);
    if (log != nullptr) result &= converter.StopLog();
    ENTITY_LIST* entities = nullptr;
    target.GetEntities(entities);
    if (entities != nullptr) translated = *entities;
    target.DetachEntities();
  }
  if (log != nullptr) std::fclose(log);
  if (g_igesCancel != 0) {
    api_del_entity_list(translated);
    gm->Lose();
    return -10;
  }
  Report(97);
  ENTITY_LIST flat;
  const int converted = convert2korvel(translated, flat, true);
  if (converted != 0) {
    api_del_entity_list(flat);
    gm->Lose();
    return converted;
  }
  Report(98);
  ID_ptr_list objects, groups;
  if (import_insert::Insert(gm, flat, objects, groups) != 0) {
    gm->Lose();
    return -1;
  }
  if (groupName != nullptr) {
    ID* group = gm->Id(std::string(groupName));
    if (group == nullptr || group->Type() != KORVEL_GROUP) {
      group = gm->CreateObject(KORVEL_GROUP, groupName, 0);
      if (group != nullptr) groups.push_back(ID_ptr(group));
    }
    if (group != nullptr)
      for (const ID_ptr& o : objects)
        if (gm->GetLayer(o) != -99) gm->AddToGroup(group, o.get());
  }
  if (groupIds != nullptr) convert_list(groups, groupIds);
  if (geoIds != nullptr) convert_geo_list(objects, geoIds);
  gm->Lose();
  Report(99);
  return 0;
}

bool saveEntitiesAsSat(const char* path, const ENTITY_LIST& entities) {
  if (path == nullptr || *path == '\0') return false;
  std::string temporary;
  FILE* fp = import_insert::OpenBeside(path, temporary);
  if (fp == nullptr) return false;
  std::fflush(stdout);
  const outcome r = api_save_entity_list(fp, true, entities);
  if (!r.ok()) {
    std::fclose(fp);
    std::remove(temporary.c_str());
    printAcisErrorMessage(r.error_number());
    return false;
  }
  return import_insert::CloseInto(fp, temporary, path);
}

int KGS_ImportCatiaV4File(const char*, const char*, tGeoIDList* geoIds, tIDList* groupIds) {
  import_insert::Clear(geoIds, groupIds);
  SPAIOptions options;
  if (!readAcisOptions("acisOptionsConnect_CatiaV4Import.txt", options)) return -1;
  // The files have no public format: nothing translates them.
  std::fprintf(stderr, "CATIA V4 files cannot be translated: no translator\n");
  return -1;
}
