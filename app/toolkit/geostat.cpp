// Geometry status, highlighting and the parent choice.
#include "app/toolkit/geostat.h"

#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"

namespace {

int g_status = KV_GEOSTAT_EMPTY;
std::string g_dataSet;
bool g_hasDataSet = false;
// Each state the environment takes has a number of its own: the present
// one, the one its file (or the empty study) holds, with that status, and
// the last one given.  An undo that brings back an earlier state brings
// back its number, and with it whether it is saved.
long g_version = 0, g_savedVersion = 0, g_lastVersion = 0;
int g_savedStatus = KV_GEOSTAT_EMPTY;
tGeoParentCallback g_parentCallback = nullptr;

std::string TakeString(char** s) {
  std::string out = *s ? *s : "";
  if (*s) StrFreeF2(s, __FILE__, __LINE__);
  return out;
}

// The display object of a store object in environment 1: 0, or 23.
int DisplayObject(long type, unsigned long id, KDS_EnvironObjRec** object) {
  int env = 0, graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return 23;
  if (KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(id), &graph) != 0)
    return 23;
  *object = KV_DisplayEnvObjectRecord(graph);
  return *object ? 0 : 23;
}

DM_ID ParentList() { return KV_GetObjectIDFromMainDialog("W_KV_GeoParentSel.LB_Parents"); }

}  // namespace

extern "C" {

int KV_SetGeoStat(int status, const char* dataSet) {
  g_status = status;
  g_version = ++g_lastVersion;
  if (status != KV_GEOSTAT_MODIFIED) {
    g_savedVersion = g_version;
    g_savedStatus = status;
  }
  // An empty environment (a new study) has no file of its own any more.
  if (status == KV_GEOSTAT_SAVED || status == KV_GEOSTAT_EMPTY) {
    g_hasDataSet = status == KV_GEOSTAT_SAVED && dataSet != nullptr;
    g_dataSet = g_hasDataSet ? dataSet : "";
  }
  return 0;
}

long KV_GeoStatVersion(void) { return g_version; }

int KV_RestoreGeoStatVersion(long version) {
  if (version < 0 || version > g_lastVersion) return 3;
  g_version = version;
  g_status = version == g_savedVersion ? g_savedStatus : KV_GEOSTAT_MODIFIED;
  return 0;
}

int KV_GetGeoStat(int* status) {
  if (!status) return 3;
  *status = g_status;
  return 0;
}

int KV_GetGeoDataSetName(char** name) {
  if (!name) return 3;
  *name = g_hasDataSet ? StrNewF2(g_dataSet.c_str(), __FILE__, __LINE__) : nullptr;
  return 0;
}

int KV_SetHighlight_Element(unsigned long globalIndex, int mode) {
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(globalIndex, &type, &local) != 0) return 132;
  if (type == 0) return 1;
  if (type != GT_GROUP) {
    KDS_EnvironObjRec* object = nullptr;
    if (int rc = DisplayObject(type, local, &object)) return rc;
    return KDS_EnvironObj_HighLight(object, mode) == 0 ? 0 : 23;
  }
  tListObject list{};
  tIDList& members = list.ids;
  if (KGS_GetObjListOfGroup(globalIndex, KGS_SELECT_ALL, KGS_MATCH_EQUAL, 0, KGS_MATCH_EQUAL, 0,
                            KGS_MEMBERS_ALL_LEVELS, &members) != 0) {
    DestroyListObjectCont(&list, LT_IDS);
    return 1;
  }
  for (int k = 0; k < members.count; ++k) {
    long t = 0;
    unsigned long l = 0;
    const auto id = static_cast<unsigned long>(members.ids[k]);
    if (KGS_GetLocalIndex(id, &t, &l) != 0 || t == 0 || t == GT_GROUP) continue;
    KDS_EnvironObjRec* object = nullptr;
    if (DisplayObject(t, l, &object) == 0) KDS_EnvironObj_HighLight(object, mode);
  }
  DestroyListObjectCont(&list, LT_IDS);
  return 0;
}

int KV_GetHighlight_Element(unsigned long globalIndex, int* mode) {
  if (!mode) return 3;
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(globalIndex, &type, &local) != 0) return 132;
  if (type == 0 || type == GT_GROUP) return 1;
  KDS_EnvironObjRec* object = nullptr;
  if (int rc = DisplayObject(type, local, &object)) return rc;
  int32_t m = 0;
  if (KDS_EnvironObj_GetHighLightMode(object, &m) != 0) return 23;
  *mode = m;
  return 0;
}

int KV_SelectGeoParent(const char* name, tGeoParentCallback callback) {
  DM_ID list = ParentList();
  if (list) DM_CallMethod(list, ":clear", 0, nullptr, nullptr);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (!name || KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0 || notFound)
    return 1;
  std::vector<std::string> names{name};
  unsigned long id = global;
  // Up the hierarchy one group at a time; a store with a cycle is cut off.
  for (int depth = 0; depth < 10000; ++depth) {
    unsigned long father = 0, root = 0;
    char *fatherName = nullptr, *rootName = nullptr;
    long top = 1;
    const long rc = KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
    std::string f = TakeString(&fatherName);
    TakeString(&rootName);
    if (rc != 0) return 1;
    if (top) break;
    names.push_back(f);
    id = father;
  }
  if (names.size() == 1) return callback ? callback(name) : 0;
  g_parentCallback = callback;
  if (list)
    for (const std::string& n : names) BdmAppLBEntry(list, n.c_str());
  if (DM_ID window = KV_GetObjectIDFromMainDialog("W_KV_GeoParentSel"))
    BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

int KV_GeoParentSelected(int index) {
  DM_ID list = ParentList();
  if (DM_ID window = KV_GetObjectIDFromMainDialog("W_KV_GeoParentSel"))
    BdmSetBoolean(window, DMA_visible, 0, 0);
  tGeoParentCallback callback = g_parentCallback;
  g_parentCallback = nullptr;
  if (!list || index < 1 || index > BdmGetInteger(list, DMA_itemcount, 0) || !callback) return 0;
  const std::string chosen = BdmGetStringEx(list, DMA_content, static_cast<DM_UInt>(index), 0);
  callback(chosen.c_str());
  return 0;
}

int KV_GeoParentWithdraw(tGeoParentCallback callback) {
  if (!callback || g_parentCallback != callback) return 0;
  g_parentCallback = nullptr;
  if (DM_ID window = KV_GetObjectIDFromMainDialog("W_KV_GeoParentSel"))
    BdmSetBoolean(window, DMA_visible, 0, 0);
  if (DM_ID list = ParentList()) DM_CallMethod(list, ":clear", 0, nullptr, nullptr);
  return 0;
}

}  // extern "C"
