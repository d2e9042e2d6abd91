#include "app/analysis/geoverify.h"

#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/geostat.h"
#include "base/baseutils.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/individual_name.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kVerify = "W_KV_GeometryVerification";
constexpr const char* kPoints = "W_KV_AnalysisBodyPoints";
constexpr const char* kJoints = "W_KV_JointAnalysis";
constexpr long kHiddenLayer = -99;

struct State {
  bool verifyRegistered = false, pointsRegistered = false, jointsRegistered = false;
  int detailType = 0;
  bool haveDetailType = false;
  unsigned long highlighted = 0;  // global index, 0 for none
};
State g;

DM_ID Obj(const char* window, const char* sub) {
  return KV_FindObject((std::string(window) + "." + sub).c_str());
}

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

std::string OneDecimal(double v) {
  char t[30];
  StrFromDoubleDP(t, sizeof t, v, 1);
  return t;
}

// A new kernel text into a string (freed); "" for none.
std::string Take(char* text) {
  std::string s = text ? text : "";
  if (text) StrFreeF2(&text, __FILE__, __LINE__);
  return s;
}

void Cell(DM_ID t, int row, int col, const std::string& text) {
  KV_SetStringIdxNoRule(t, DMA_content, row, col, text.c_str());
}

// The table reduced to its heading and one cleared row.
void Empty(DM_ID t) {
  if (!t) return;
  BdmSetInteger(t, DMA_rowcount, 0, 2);
  KV_ClearTFRow(t, 2);
}

// Ends a filling: `last` the last filled row (1 for none).
void Finish(DM_ID t, int last) {
  if (last < 2) {
    Empty(t);
  } else {
    BdmSetInteger(t, DMA_rowcount, 0, last);
  }
}

void FreeIds(tIDList* list) { DestroyListObjectCont(reinterpret_cast<tListObject*>(list), LT_IDS); }

void SkeletonChanged(int) { KV_ListSkeletonPoints(); }
void SkinChanged(int) { KV_ListSkinPoints(); }
void RefChanged(int) { KV_ListReferencePoints(); }
void JointsChanged(int) { KV_FillJointList(); }
void VerifyChanged(int) { KV_UpdateGOList(); }

void RegisterPoints() {
  if (g.pointsRegistered) return;
  g.pointsRegistered = true;
  KV_AddUpdateFunction(kPoints, 8483, SkeletonChanged);
  KV_AddUpdateFunction(kPoints, 9003, SkinChanged);
  KV_AddUpdateFunction(kPoints, 74019, RefChanged);
}

// A body point row: names in columns 1 and 2, the world coordinates in 3 to
// 5.  23 when the coordinates cannot be read.
int BodyPointRow(long man, DM_ID t, int row, long id, const std::string& first,
                 const std::string& second) {
  t3DPoint c{};
  if (KVS_GetBodyPointCoords(man, id, &c) != KVSERR_OK) return 23;
  Cell(t, row, 1, first);
  Cell(t, row, 2, second);
  Cell(t, row, 3, OneDecimal(c.x));
  Cell(t, row, 4, OneDecimal(c.y));
  Cell(t, row, 5, OneDecimal(c.z));
  return 0;
}

int ListFailed(DM_ID t, const char* call) {
  KV_MessageModule(kPoints, "MP", KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, call,
                   MSG_PAR_END);
  if (t) BdmSetInteger(t, DMA_rowcount, 0, 1);
  return 23;
}

int RowFailed(DM_ID t, int rc) {
  KV_MessageModule(kPoints, "MP", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
  if (t) BdmSetInteger(t, DMA_rowcount, 0, 1);
  return rc;
}

int DetailFailed(DM_ID t) {
  Empty(t);
  KV_MessageModule(kVerify, "MP", KV_SEV_ERROR, KV_MB_OK, 51, nullptr, MSG_PAR_END);
  return 51;
}

}  // namespace

extern "C" {

int KV_InitGOOverview() {
  if (!g.verifyRegistered) {
    g.verifyRegistered = true;
    KV_AddUpdateFunction(kVerify, 16, VerifyChanged);
  }
  DM_ID t = Obj(kVerify, "GB_Overview.TF_Overview");
  if (!t) return 1;
  const int rows = static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0));
  for (int r = 2; r <= rows; ++r) {
    const long type = BdmGetIntegerIdx(t, DMA_userdata, r, 1);
    long pair[2] = {0, 0}, hidden = 0;
    if (KGS_GetNumObjectsOfType(type, pair) != 0 ||
        KGS_GetNumObjectsOfTypeAndLayer(type, kHiddenLayer, &hidden) != 0) {
      Cell(t, r, 2, "?");
      continue;
    }
    Cell(t, r, 2, std::to_string(pair[1] - hidden));
  }
  return 0;
}

int KV_InitGODetails(int geometryType) {
  g.detailType = geometryType;
  g.haveDetailType = true;
  DM_ID t = Obj(kVerify, "GB_Details.TF_Details");
  if (!t) return 1;
  tIDList ids{};
  const long rc = KGS_GetLocalIndicesOfType(geometryType, &ids);
  if (rc == 3003) {
    FreeIds(&ids);
    Empty(t);
    KV_MessageModule(kVerify, "MP", KV_SEV_INFO, KV_MB_OK, 11, nullptr, MSG_PAR_END);
    return 0;
  }
  if (rc != 0) {
    FreeIds(&ids);
    return DetailFailed(t);
  }
  int row = 1;
  for (int i = 0; i < ids.count; ++i) {
    unsigned long global = 0;
    long type = 0, layer = 0;
    if (KGS_GetGlobalIndex(geometryType, static_cast<unsigned long>(ids.ids[i]), &global) != 0 ||
        KGS_GetTypeAndLayer(global, &type, &layer) != 0) {
      FreeIds(&ids);
      return DetailFailed(t);
    }
    if (layer == kHiddenLayer) continue;
    char* name = nullptr;
    char* fatherName = nullptr;
    char* rootName = nullptr;
    char* individual = nullptr;
    unsigned long father = 0, root = 0;
    long top = 0;
    if (KGS_GetName(global, &name) != 0 ||
        KGS_GetFatherAndRoot(global, &father, &fatherName, &root, &rootName, &top) != 0) {
      Take(name);
      Take(fatherName);
      Take(rootName);
      FreeIds(&ids);
      return DetailFailed(t);
    }
    KGS_GetIndividualName(global, &individual);
    auto orDashes = [](std::string s) { return s.empty() ? std::string("----") : s; };
    ++row;
    if (row > BdmGetInteger(t, DMA_rowcount, 0)) BdmSetInteger(t, DMA_rowcount, 0, row);
    Cell(t, row, 1, Take(name));
    Cell(t, row, 2, orDashes(Take(fatherName)));
    Cell(t, row, 3, orDashes(Take(rootName)));
    Cell(t, row, 4, orDashes(Take(individual)));
  }
  FreeIds(&ids);
  Finish(t, row);
  return 0;
}

int KV_UpdateGOList() {
  DM_ID w = KV_FindObject(kVerify);
  if (!w || !BdmGetBoolean(w, DMA_visible, 0)) return 0;
  KV_InitGOOverview();
  DM_ID details = Obj(kVerify, "GB_Details");
  if (g.haveDetailType && details && BdmGetBoolean(details, DMA_visible, 0))
    KV_InitGODetails(g.detailType);
  return 0;
}

int KV_VerifyChangeDetailHighlight(const char* name) {
  if (g.highlighted) KV_SetHighlight_Element(g.highlighted, 1);
  g.highlighted = 0;
  int result = 0;
  if (name && *name) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    if (KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0) {
      KV_MessageModule(kVerify, "MP", KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
                       "KGS_GetTypeAndIdsByName", MSG_PAR_END);
      result = 23;
    } else if (!notFound && KV_SetHighlight_Element(global, 0) == 0) {
      g.highlighted = global;
    }
  }
  UpdateExistingWorkspaces(8);
  return result;
}

int KV_ListSkeletonPoints() {
  RegisterPoints();
  DM_ID t = Obj(kPoints, "TF_AnalysisBodyPoints");
  if (!t) return 1;
  const long man = ActiveManikin();
  if (!man) {
    Empty(t);
    return 1;
  }
  tPointNameList points{};
  if (KVS_GetBodyPoints(man, &points) != KVSERR_OK) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_POINT_NAMES);
    return ListFailed(t, "KVS_GetBodyPoints");
  }
  BdmSetInteger(t, DMA_rowcount, 0, points.count + 1);
  int rc = 0;
  for (int i = 0; i < points.count && rc == 0; ++i) {
    long id = -1;
    const char* generic = points.genericNames[i] ? points.genericNames[i] : "";
    const char* individual = points.individualNames[i] ? points.individualNames[i] : "";
    if (KVS_MapName2Id(man, MPM_BODYPOINT, generic, &id) != KVSERR_OK) {
      rc = 23;
      break;
    }
    rc = BodyPointRow(man, t, i + 2, id, generic, individual);
  }
  const int count = points.count;
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_POINT_NAMES);
  if (rc) return RowFailed(t, rc);
  if (count == 0) Empty(t);
  return 0;
}

int KV_ListSkinPoints() {
  RegisterPoints();
  DM_ID t = Obj(kPoints, "TF_AnalysisSkinPoints");
  if (!t) return 1;
  const long man = ActiveManikin();
  if (!man) {
    Empty(t);
    return 10;
  }
  tIDList active{}, named{};
  if (KVS_GetActiveBodyPoints(man, &active) != KVSERR_OK) {
    FreeIds(&active);
    return ListFailed(t, "KVS_GetActiveBodyPoints");
  }
  if (KVS_GetNamedBodyPoints(man, &named) != KVSERR_OK) {
    FreeIds(&active);
    FreeIds(&named);
    return ListFailed(t, "KVS_GetNamedBodyPoints");
  }
  int row = 1, rc = 0;
  auto put = [&](long id, bool activeList) {
    char* generic = nullptr;
    if (KVS_MapId2Name(man, MPM_BODYPOINT, id, OF_GENERIC, &generic) != KVSERR_OK) {
      Take(generic);
      return 0;
    }
    const std::string name = Take(generic);
    long state = 0, nameState = 0;
    char* individual = nullptr;
    if (KVS_GetSkinPointState(man, name.c_str(), &state, &nameState, &individual) != KVSERR_OK) {
      Take(individual);
      return 0;
    }
    const std::string second = Take(individual);
    if (!activeList && state != SPS_INACTIVE) return 0;
    ++row;
    if (row > BdmGetInteger(t, DMA_rowcount, 0)) BdmSetInteger(t, DMA_rowcount, 0, row);
    return BodyPointRow(man, t, row, id, name, nameState == SP_IND_NAME_EXISTS ? second : "");
  };
  for (int i = 0; i < active.count && rc == 0; ++i) rc = put(active.ids[i], true);
  for (int i = 0; i < named.count && rc == 0; ++i) rc = put(named.ids[i], false);
  FreeIds(&active);
  FreeIds(&named);
  if (rc) return RowFailed(t, rc);
  Finish(t, row);
  return 0;
}

int KV_ListReferencePoints() {
  RegisterPoints();
  DM_ID t = Obj(kPoints, "TF_AnalysisReferencePoints");
  if (!t) return 1;
  const long man = ActiveManikin();
  if (!man) {
    Empty(t);
    return 1;
  }
  tIDList refs{};
  const long got = KVS_GetRefPoints(man, &refs);
  if (got == 3034 || (got == KVSERR_OK && refs.count == 0)) {
    FreeIds(&refs);
    BdmSetInteger(t, DMA_rowcount, 0, 1);
    return 0;
  }
  if (got != KVSERR_OK) {
    FreeIds(&refs);
    return ListFailed(t, "KVS_GetRefPoints");
  }
  int row = 1, rc = 0;
  for (int i = 0; i < refs.count && rc == 0; ++i) {
    char* text = nullptr;
    if (KVS_MapId2Name(man, MPM_SKINPOINT, refs.ids[i], OF_INDIVIDUAL_PREFERED, &text) !=
        KVSERR_OK) {
      Take(text);
      continue;
    }
    const std::string name = Take(text);
    long id = -1;
    if (KVS_MapName2Id(man, MPM_BODYPOINT, name.c_str(), &id) != KVSERR_OK) continue;
    ++row;
    if (row > BdmGetInteger(t, DMA_rowcount, 0)) BdmSetInteger(t, DMA_rowcount, 0, row);
    rc = BodyPointRow(man, t, row, id, std::to_string(i + 1), name);
  }
  FreeIds(&refs);
  if (rc) return RowFailed(t, rc);
  Finish(t, row);
  return 0;
}

int KV_FillJointList() {
  if (!g.jointsRegistered) {
    g.jointsRegistered = true;
    KV_AddUpdateFunction(kJoints, 8225, JointsChanged);
  }
  DM_ID t = Obj(kJoints, "TF_JointAnalysis");
  if (!t) return 1;
  const long man = ActiveManikin();
  if (!man) {
    Empty(t);
    return 1;
  }
  auto fail = [](const char* call) {
    KV_MessageModule("W_KV_Main", "MP", KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, call,
                     MSG_PAR_END);
    return 1;
  };
  tJointAngleList list{};
  if (KVS_GetJointAngleList(man, &list) != KVSERR_OK) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    return fail("KVS_GetJointAngleList");
  }
  const char* blankText = KV_GetStringFromISA("TX_KV_Blank");
  const std::string blank = blankText ? blankText : "";
  BdmSetInteger(t, DMA_rowcount, 0, list.count + 1);
  int result = 0;
  for (int i = 0; i < list.count; ++i) {
    char* text = nullptr;
    if (KVS_MapId2Name(man, MPM_BODYPOINT, list.ids[i], OF_GENERIC, &text) != KVSERR_OK) {
      Take(text);
      result = fail("KVS_MapId2Name");
      break;
    }
    Cell(t, i + 2, 1, Take(text));
    text = nullptr;
    const bool named =
        KVS_MapId2Name(man, MPM_BODYPOINT, list.ids[i], OF_INDIVIDUAL, &text) == KVSERR_OK;
    const std::string individual = Take(text);
    Cell(t, i + 2, 2, named ? individual : "");
    t3DDof dof{};
    if (KVS_GetJointAngleLimits(man, list.ids[i], &dof) != KVSERR_OK) {
      result = fail("KVS_GetJointAngleLimits");
      break;
    }
    for (int k = 0; k < 3; ++k)
      Cell(t, i + 2, 3 + k, dof.dofExists[k] ? OneDecimal(list.angles[i][k]) : blank);
  }
  const int count = list.count;
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
  if (count == 0 && result == 0) Empty(t);
  return result;
}

void KV_GeoVerifyReset() { g = State{}; }

}  // extern "C"
