// The connection control window W_KV_Control: moves the geometry of one
// translational or rotational connection along its degrees of freedom,
// optionally drags a chain of the manikin after a target point, and on OK
// computes a posture in which every active connection's body point reaches
// its target object.  Cancel puts geometry, posture and DOF values back.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoconn.h"
#include "app/geometry/geoundo.h"

#include "app/toolkit/select.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "miscgeom/geoobjconv.h"
#include "ngkernel/flat_interface/kvs_func_dragchain.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_func_geoobj.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_restr.h"

namespace {

// The task editor's set-up and release of the restriction tables.
struct {
  int (*init)() = nullptr;
  int (*deInit)() = nullptr;
} g_taskEditor;

constexpr const char* kWindow = "W_KV_Control";

// The controlled connection and what Cancel goes back to.
GeoConnection* gCtrl = nullptr;
tKvManState* gSaved = nullptr;
tTransDofBlock gTransAtOpen{};
tRotDofBlock gRotAtOpen{};

// The controlled connection while it is still listed (a disconnect frees it).
GeoConnection* Live() {
  for (GeoConnection* c = GeoConnFirst(); c; c = c->next)
    if (c == gCtrl) return c;
  return gCtrl = nullptr;
}

int Show(int number, const char* p1 = nullptr, const char* p2 = nullptr) {
  if (p1 && p2)
    KV_MessageModule(kWindow, "GC", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, p1,
                     MSG_PAR_STRING, p2, MSG_PAR_END);
  else if (p1)
    KV_MessageModule(kWindow, "GC", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, p1,
                     MSG_PAR_END);
  else
    KV_MessageModule(kWindow, "GC", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}

long ActiveManikin() {
  long m = 0;
  return KVS_GetActiveManikin(&m) == 0 && m > 0 ? m : 0;
}

DM_ID Find(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}
std::string Group(int n) { return "GB_DOF" + std::to_string(n); }
std::string Content(const std::string& path) {
  DM_ID o = Find(path);
  const char* s = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return s ? s : "";
}
void SetContent(const std::string& path, const std::string& text) {
  if (DM_ID o = Find(path)) KV_SetStringNoRule(o, DMA_content, 0, text.c_str());
}
void SetLabel(const std::string& path, const std::string& text) {
  if (DM_ID o = Find(path)) KV_SetStringNoRule(o, DMA_text, 0, text.c_str());
}
bool Checked(const char* path) {
  DM_ID o = Find(path);
  return o && BdmGetBoolean(o, DMA_active, 0);
}
std::string OneDecimal(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}
void SetSlider(DM_ID sb, const char* label, long value) {
  if (!sb) return;
  if (DM_Attribute a = KV_GetUserAttribute(label))
    KV_SetIntegerNoRule(sb, a, 0, static_cast<DM_Int>(value));
}

bool Used(const GeoConnection* c, int k) {
  return c->kind == KV_CONN_TRANS ? c->trans && c->trans->dof[k].used
                                  : c->rot && c->rot->dof[k].used;
}

void SetDofGroupsSensitive(const GeoConnection* c, bool on) {
  for (int k = 0; k < 3; ++k)
    if (DM_ID g = Find(Group(k + 1)))
      BdmSetBoolean(g, DMA_sensitive, 0, on && c && Used(c, k) ? DM_TRUE : DM_FALSE);
}

// Reads the value of DOF k clamped into 0 .. range (the field corrected).
double ReadValue(int k, double range, double old) {
  const std::string field = Group(k + 1) + ".ET_InputValue";
  const std::string text = Content(field);
  double v = old;
  if (StrToDouble(text.c_str(), &v) != 0 || !std::isfinite(v)) v = old;
  if (v < 0) {
    v = 0;
    SetContent(field, "0.0");
  } else if (v > range) {
    v = range;
    SetContent(field, OneDecimal(range));
  }
  return v;
}

void UpdateManikinDisplay(long manikin) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
    if (KDS_Manikin m = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(m);
}

// Drags the open chain to the point of the target field's object.
int DragToTarget(long manikin) {
  DM_ID target = Find("GB_Visualization.GB_FastVis.ET_Target");
  const unsigned long id =
      target ? static_cast<unsigned long>(BdmGetInteger(target, DMA_userdata, 0)) : 0;
  kvs_geometry_object p{};
  if (!id || KGS_GetData(GT_POINT, id, &p) != 0) {
    DestroyGeoObjCont(&p);
    return 56;
  }
  const t3DPoint at = p.data.point;
  DestroyGeoObjCont(&p);
  if (KVS_CalcDragLinkChain(manikin, &at, nullptr, nullptr) != 0) return 1;
  UpdateManikinDisplay(manikin);
  return 0;
}

void RestoreBlockValues() {
  if (!Live()) return;
  if (gCtrl->trans) {
    const int count = gCtrl->trans->refCount, index = gCtrl->trans->fileIndex;
    *gCtrl->trans = gTransAtOpen;
    gCtrl->trans->refCount = count;
    gCtrl->trans->fileIndex = index;
  }
  if (gCtrl->rot) {
    const int count = gCtrl->rot->refCount, index = gCtrl->rot->fileIndex;
    *gCtrl->rot = gRotAtOpen;
    gCtrl->rot->refCount = count;
    gCtrl->rot->fileIndex = index;
  }
}

void FreeSaved() {
  if (!gSaved) return;
  KV_FreeManState(gSaved);
  MemFreeF2(&gSaved, __FILE__, __LINE__);
}

int ControlPicked(KDS_InputList* selection) {
  if (!selection) return 0;
  for (KDS_InputElem* e = selection->first; e; e = e->next) {
    if (e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.name)
      SetContent("GB_Visualization.GB_FastVis.ET_Joint", e->payload.manikin.name);
    else if (e->kind == KDS_INPUT_ENVIRON && e->payload.environ.name)
      SetContent("GB_Visualization.GB_FastVis.ET_Target", e->payload.environ.name);
  }
  KV_SetGUIWaitCursor(1);
  const int rc = KV_GeoConnectCtrlFastVisMod();
  KV_SetGUIWaitCursor(0);
  return rc;
}
int ControlCancelled(int) { return KV_GeoConnectCtrlSelCancel(); }

// The kernel's target restrictions and objects defined by OK.
struct Targets {
  long manikin;
  std::vector<long> restrictions;
  std::vector<std::string> objects;
  void Delete() {
    if (!restrictions.empty()) {
      tIDList list{static_cast<int>(restrictions.size()), restrictions.data()};
      KVS_DelTargetRestri(manikin, TEM_DEL_SPECIFIED, &list);
    }
    for (const std::string& name : objects) KVS_DelTargetRestriObject(manikin, name.c_str());
    restrictions.clear();
    objects.clear();
  }
};

int DefineTargets(Targets* t) {
  for (GeoConnection* c = GeoConnFirst(); c; c = c->next) {
    if (c->state != RESTR_ACTIVE || c->kind == KV_CONN_FIXED) continue;
    if (c->kind != KV_CONN_TRANS && c->kind != KV_CONN_ROT) return 1;
    kvs_geometry_object data{};
    if (KGS_GetData(c->targetType, c->targetLocalIndex, &data) != 0 ||
        ConvertGeoBaseObjectToTempArchObject(&data) != 0) {
      DestroyGeoObjCont(&data);
      return Show(56);
    }
    if (!data.name) data.name = StrNewF2(c->targetName.c_str(), __FILE__, __LINE__);
    long object = 0, restriction = 0;
    if (KVS_DefineTargetRestriObject(t->manikin, &data, &object) != 0) {
      DestroyGeoObjCont(&data);
      return Show(46);
    }
    t->objects.push_back(c->targetName);
    DestroyGeoObjCont(&data);
    if (KVS_DefineTargetRestri(t->manikin, c->bodyPointName.c_str(), c->targetName.c_str(), "", 0.0,
                               &restriction) != 0)
      return Show(46);
    t->restrictions.push_back(restriction);
  }
  return 0;
}

}  // namespace

extern "C" {

int KV_GeoConnectCtrlInit(void) {
  GeoConnection* c = GeoConnSelected();
  if (!c) return 0;
  if (c->kind != KV_CONN_TRANS && c->kind != KV_CONN_ROT) return 1;
  gCtrl = c;
  if (DM_ID w = KV_FindObject(kWindow))
    BdmSetInteger(w, DMA_userdata, 0, static_cast<DM_Int>(GeoConnCount()));
  for (int k = 0; k < 3; ++k) {
    const std::string g = Group(k + 1);
    DM_ID group = Find(g);
    if (!Used(c, k)) {
      if (group) BdmSetBoolean(group, DMA_sensitive, 0, DM_FALSE);
      SetLabel(g + ".ST_Max", "");
      SetContent(g + ".ET_InputValue", "");
      continue;
    }
    const double range = c->kind == KV_CONN_TRANS ? c->trans->dof[k].range : c->rot->dof[k].range;
    const double value = c->kind == KV_CONN_TRANS ? c->trans->dof[k].value : c->rot->dof[k].angle;
    int factor = 1;
    GeoConnScrollFactor(range, &factor);
    if (group) BdmSetBoolean(group, DMA_sensitive, 0, DM_TRUE);
    SetLabel(g + ".ST_Max", OneDecimal(range));
    DM_ID sb = Find(g + ".SB_InputValue");
    if (sb) BdmSetInteger(sb, DMA_userdata, 0, factor);
    SetSlider(sb, ".maxvalue", static_cast<long>(range * factor));
    SetSlider(sb, ".curvalue", static_cast<long>(value * factor));
    SetContent(g + ".ET_InputValue", OneDecimal(value));
  }
  if (DM_ID w = KV_FindObject(kWindow)) {
    const char* title = KV_GetStringFromISA(c->kind == KV_CONN_TRANS ? "TX_KV_TranslateGeoTitle"
                                                                     : "TX_KV_RotateGeometry");
    if (title) BdmSetString(w, DMA_title, 0, title);
  }
  if (c->trans) gTransAtOpen = *c->trans;
  if (c->rot) gRotAtOpen = *c->rot;
  FreeSaved();
  gSaved = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
  if (gSaved) KV_SaveManState(gSaved, 9);
  KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
  unsigned long* ids = nullptr;
  int count = 0;
  if (GeoConnMovedObjects(c, &ids, &count) == 0)
    for (int k = 0; k < count; ++k) KV_GeoUndoAddObjectByGlobInd(ids[k]);
  MemFreeF2(&ids, __FILE__, __LINE__);
  return 0;
}

int KV_GeoConnectCtrlModified(void) {
  GeoConnection* c = Live();
  if (!c) return 0;
  const long manikin = ActiveManikin();
  int rc = 0;
  if (c->kind == KV_CONN_TRANS && c->trans) {
    double s[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      tTransDof& d = c->trans->dof[k];
      if (!d.used) continue;
      const double old = d.value;
      d.value = ReadValue(k, d.range, old);
      for (int j = 0; j < 3; ++j) s[j] += (d.value - old) * d.direction[j];
    }
    double t[16];
    MAT_MakeTranslation(t, s);
    GeoConnMoveGeometry(c, t);
  } else if (c->kind == KV_CONN_ROT && c->rot) {
    for (int k = 0; k < 3; ++k) {
      tRotDof& d = c->rot->dof[k];
      if (d.used) d.angle = ReadValue(k, d.range, d.angle);
    }
    double now[16], t[16];
    GeoConnComposeRotation(c->rot, now);
    std::memcpy(t, now, sizeof t);
    MAT_MulMat(t, c->rot->inverse);
    GeoConnMoveGeometry(c, t);
    MAT_InvertTransRotMatrix(c->rot->inverse, now);
  } else {
    rc = 1;
  }
  if (rc) return Show(rc);
  if (manikin && c->state == RESTR_ACTIVE && Checked("GB_Visualization.CB_FastVisualization")) {
    rc = DragToTarget(manikin);
    if (rc) Show(rc);
  }
  UpdateExistingWorkspaces(12);
  KV_UpdateAnalysis(17);
  return rc;
}

int KV_GeoConnectCtrlFastVisMod(void) {
  GeoConnection* c = Live();
  if (!c || !Checked("GB_Visualization.CB_FastVisualization")) return 0;
  SetDofGroupsSensitive(c, false);
  const std::string joint = Content("GB_Visualization.GB_FastVis.ET_Joint");
  if (joint.empty()) return 0;
  const long manikin = ActiveManikin();
  if (!manikin) return Show(10);
  long isJoint = 0, jointId = 0;
  if (KVS_IsJoint(manikin, joint.c_str(), &isJoint) != 0) return Show(23, "KVS_IsJoint");
  if (!isJoint) return Show(99, joint.c_str());
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, joint.c_str(), &jointId) != 0)
    return Show(23, "KVS_MapName2Id");
  KVS_EndDragLinkChain(manikin, AS_END);
  if (KVS_InitDragLinkChain(manikin, jointId, c->bodyPointId, 0) != 0) {
    Show(139);
    return 23;
  }
  const std::string target = Content("GB_Visualization.GB_FastVis.ET_Target");
  if (target.empty()) return 0;
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(target.c_str(), &local, &type, &global, &notFound) != 0)
    return Show(23, "KGS_GetTypeAndIdsByName");
  if (notFound) return Show(99, target.c_str());
  if (!GeoConnIsInside(global, c->geoIndex)) return Show(165, target.c_str(), c->geoName.c_str());
  if (DM_ID t = Find("GB_Visualization.GB_FastVis.ET_Target"))
    BdmSetInteger(t, DMA_userdata, 0, static_cast<DM_Int>(local));
  if (const int rc = DragToTarget(manikin)) return rc == 56 ? 1 : rc;
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  SetDofGroupsSensitive(c, true);
  return 0;
}

int KV_GeoConnectCtrlSelInit(void) {
  GeoConnection* c = Live();
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (const int rc = KV_InitSelection(4, 0, 0x7fff, 0x7fff, ControlPicked, ControlCancelled, 49)) {
    KV_MessageModule(kWindow, "GC", KV_SEV_WARNING, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  SetDofGroupsSensitive(c, false);
  if (!c) return 0;
  if (c->targetType == GT_POINT) SetContent("GB_Visualization.GB_FastVis.ET_Target", c->targetName);
  const int shared = c->trans ? c->trans->refCount : c->rot ? c->rot->refCount : 0;
  if (shared > 1)
    KV_MessageModule(kWindow, "GC", KV_SEV_WARNING, KV_MB_OK, 14, nullptr, MSG_PAR_END);
  return 0;
}

int KV_GeoConnectCtrlSelCancel(void) {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, MSG_PAR_END);
  SetDofGroupsSensitive(Live(), true);
  return 0;
}

int KV_GeoConnectCtrlOk(void) {
  const long manikin = ActiveManikin();
  if (!manikin) return Show(10);
  KV_GeoUndoSetUndo(nullptr);
  if (gSaved) {
    KV_UseManStateForUndo(gSaved, "TX_KV_ManipulateConnected");
    gSaved = nullptr;
  }
  const long end = KVS_EndDragLinkChain(manikin, AS_END);
  if (end != 0 && end != KVSERR_CHAIN_NOT_INIT) return Show(70);
  if (g_taskEditor.init) g_taskEditor.init();
  Targets targets{manikin, {}, {}};
  if (const int rc = DefineTargets(&targets)) {
    // Nothing of a failed definition stays in the user's task.
    targets.Delete();
    if (g_taskEditor.deInit) g_taskEditor.deInit();
    return rc;
  }
  tAnimParam options{};
  options.forceMode = Checked("GB_Options.CB_CheckFaceEdges") ? FB_ENABLED : FB_DISABLED;
  options.selfPenetration =
      Checked("GB_Options.CB_CheckSelfPenetration") ? RESTR_ACTIVE : RESTR_INACTIVE;
  options.comfortOpt = Checked("GB_Options.CB_OptComfort") ? COMFORT_OPT_ON : COMFORT_OPT_OFF;
  options.prepositionMode =
      Checked("GB_Options.CB_PrePosition") ? PS_PREPOSITION_ON : PS_PREPOSITION_OFF;
  long diag = 0;
  const int moved =
      KV_CallHook(KV_GetPostureComputation()->autoMove, manikin, &options, &diag, 0, 1, 1);
  targets.Delete();
  const bool keep = (KV_FindObject("W_KV_AutomaticMovement") &&
                     BdmGetBoolean(KV_FindObject("W_KV_AutomaticMovement"), DMA_visible, 0)) ||
                    (KV_FindObject("W_KV_Restriction") &&
                     BdmGetBoolean(KV_FindObject("W_KV_Restriction"), DMA_visible, 0));
  if (!keep && g_taskEditor.deInit) g_taskEditor.deInit();
  if (moved) return Show(moved);
  KV_GroupUndoActions(3, "TX_KV_ManipulateConnected");
  if (Checked("GB_Visualization.CB_FastVisualization") && Live()) {
    long joint = 0;
    const std::string name = Content("GB_Visualization.GB_FastVis.ET_Joint");
    if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &joint) != 0) return Show(261);
    if (KVS_InitDragLinkChain(manikin, joint, gCtrl->bodyPointId, 0) != 0) return Show(69);
  }
  // The values stand as the geometry now does: the next Cancel goes back
  // to here.
  if (gCtrl && gCtrl->trans) gTransAtOpen = *gCtrl->trans;
  if (gCtrl && gCtrl->rot) gRotAtOpen = *gCtrl->rot;
  return 0;
}

int KV_GeoConnectCtrlCancel(void) {
  const long manikin = ActiveManikin();
  if (!manikin) return 0;
  KVS_EndDragLinkChain(manikin, AS_END);
  if (gSaved) {
    KV_RestoreManState(gSaved, 127);
    FreeSaved();
  }
  UpdateManikinDisplay(manikin);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  KV_GeoUndoUndoNow();
  RestoreBlockValues();
  gCtrl = nullptr;
  return 0;
}

}  // extern "C"

void KV_GeoConnectCtrlSetTaskEditorHooks(int (*initRestrict)(), int (*deInitRestrict)()) {
  g_taskEditor.init = initRestrict;
  g_taskEditor.deInit = deInitRestrict;
}
