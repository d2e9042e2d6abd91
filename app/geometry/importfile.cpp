// CAD import of IGES, VDA-FS and OBJ files into the environment.
#include "app/geometry/importfile.h"

#include <cstdio>
#include <string>

#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/zoomlights.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/baseutils.h"
#include "base/fname.h"
#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/vdafs_import.h"
#include "geomkvs/objfile.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kNoReader = 2;
constexpr int kMissing = 3;
constexpr int kAnalysisGeometry = 16;

// The geometry library's line-numbering check: 0 when the file may be read.
int CheckNumbering(const char* name, int mode) {
  int result = 1;
  if (CheckVdaFile(mode, name, &result) != 0) return 1;
  return result == 0 ? 0 : 1;
}

int ReadIges(const char* name, const char* log, tGeoIDList* objects, tIDList* groups) {
  return KGS_ImportIGESFile(name, log, nullptr, nullptr, objects, groups);
}

int ReadVdaFs(const char* name, const char* report, tGeoIDList* objects, tIDList* groups) {
  int reserved = 0;
  return KGS_ImportVDAFSFile(name, report, objects, groups, &reserved);
}

struct Plug {
  tImportFileCheck check = nullptr;
  tImportFileReader reader = nullptr;
};
// The geometry library's readers, unless a test plugs in others.
Plug g_plugs[2] = {{CheckNumbering, ReadIges}, {CheckNumbering, ReadVdaFs}};

// The reader's log (IGES) or report (VDA-FS) in the temporary directory,
// named with the process so that parallel programs keep theirs apart.
std::string LogFile(int format) {
  char path[256];
  std::snprintf(path, sizeof path, "%s",
                format == KV_IMPORT_IGES ? "%TEMP%/korvel_iges_%KORVEL_PID%.log"
                                         : "%TEMP%/korvel_vdafs_%KORVEL_PID%.rep");
  return FlnEvaluatePath(path, sizeof path) == 0 ? path : "";
}

void FreeLists(tGeoIDList* objects, tIDList* groups) {
  MemFreeF2(&objects->types, __FILE__, __LINE__);
  MemFreeF2(&objects->localIDs, __FILE__, __LINE__);
  MemFreeF2(&objects->globalIDs, __FILE__, __LINE__);
  MemFreeF2(&groups->ids, __FILE__, __LINE__);
}

int ImportCad(const char* name, int format) {
  const Plug& plug = g_plugs[format];
  if (!plug.reader) return kNoReader;
  // The VDA-FS check serves both: mode 1 before IGES, mode 0 before VDA-FS.
  if (plug.check && plug.check(name, format == KV_IMPORT_IGES ? 1 : 0) != 0) return kFailed;
  tGeoIDList objects{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
  const std::string log = LogFile(format);
  int rc = plug.reader(name, log.c_str(), &objects, &groups) == 0 ? kOk : kFailed;
  if (rc == kOk) rc = KV_AddObjectsToEnvironment(&objects, &groups);
  FreeLists(&objects, &groups);
  return rc;
}

// One triangle mesh per group of the OBJ file, named after the group.
int ImportObj(const char* name) {
  tObjObjects list{0, nullptr, nullptr};
  tObjReadOptions options{};
  options.useNormals = 1;
  options.useMaterialLibrary = 1;
  options.vertexScaling = 1.0;  // the file's units are the store's millimetres
  if (ReadObjFile(name, &list, &options, nullptr, 1) != OBJ_OK) return kFailed;
  int rc = kOk;
  for (int32_t k = 0; k < list.numObjects; ++k) {
    kvs_geometry_object& object = list.objects[k];
    const std::string group = object.name ? object.name : "";
    long global = 0, local = 0;
    const int made = KV_UtilCreateGeoObjectWithName(&object, KV_LAYER_KIND_ENVIRONMENT, &global,
                                                    &local, group.c_str(), 0);
    if (made != kOk && made != KV_GEO_NAME_TAKEN) rc = kFailed;
  }
  DeInitObjObjects(&list);
  return rc;
}

bool ImportCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  int format = 0;
  if (name == "ImportIGES")
    format = KV_IMPORT_IGES;
  else if (name == "ImportVDAFS")
    format = KV_IMPORT_VDAFS;
  else if (name == "ImportOBJ")
    format = KV_IMPORT_OBJ;
  else
    return false;
  if (rc) *rc = KV_ImportFile(argv[1], format);
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(ImportCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_ImportFileSetReader(int format, tImportFileCheck check, tImportFileReader reader) {
  if (format != KV_IMPORT_IGES && format != KV_IMPORT_VDAFS) return kNoReader;
  // Neither given: the geometry library's own check and reader again.
  if (!check && !reader)
    g_plugs[format] =
        format == KV_IMPORT_IGES ? Plug{CheckNumbering, ReadIges} : Plug{CheckNumbering, ReadVdaFs};
  else
    g_plugs[format] = Plug{check, reader};
  return kOk;
}

int KV_ImportFile(const char* name, int format) {
  if (!name || !*name) return kMissing;
  int rc = kNoReader;
  if (format == KV_IMPORT_IGES || format == KV_IMPORT_VDAFS)
    rc = ImportCad(name, format);
  else if (format == KV_IMPORT_OBJ)
    rc = ImportObj(name);
  if (rc != kOk) return rc;
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  KV_UpdateAnalysis(kAnalysisGeometry);
  // The imported geometry in view, unless the user has moved the view.
  KV_FitWorkspacesToContents();
  return kOk;
}

}  // extern "C"
