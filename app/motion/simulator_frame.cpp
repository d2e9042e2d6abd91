// Frame computation of the animation simulator (see simulator_frame.h).
#include "app/motion/simulator_frame.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/exchange/tripodadmin.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/motion/inbetween.h"
#include "app/motion/simulator.h"
#include "app/posture/restriction.h"
#include "base/memory.h"
#include "base/str.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Installed by KV_SimulatorSetManikinUpdate (the header says by whom).
int (*g_autoMoveUpdateManikin)(long manikin) = nullptr;
}  // namespace

extern "C" void KV_SimulatorSetManikinUpdate(int (*autoMoveUpdateManikin)(long manikin)) {
  g_autoMoveUpdateManikin = autoMoveUpdateManikin;
}

namespace {

struct Run {
  bool busy = false;
  tAnimRestrictList list{};
  tAnimResSet* sets = nullptr;
  int frames = 0;
  long manikin = 0;
  double t0 = 0, t1 = 0, dt = 0;
  std::vector<std::string> points;  // point objects of the current frame
};
Run g;

bool Active(const tAnimRestriction& r) { return r.state == RESTR_ACTIVE; }

tTrajectory* Find(const char* name) {
  tTrajectory* t = nullptr;
  if (!name || KV_TrajAdminSearchTrajectName(name, &t) != 0) return nullptr;
  return t;
}

void DeletePoints() {
  for (const std::string& name : g.points) KV_UtilDeleteGeoObject(name.c_str());
  g.points.clear();
}

// The element's display name for a restriction kind's name kind.
std::string DisplayName(const char* name, long nameKind) {
  long id = 0;
  char* shown = nullptr;
  if (KVS_MapName2Id(g.manikin, nameKind, name, &id) != KVSERR_OK ||
      KVS_MapId2Name(g.manikin, nameKind, id, OF_INDIVIDUAL, &shown) != KVSERR_OK || !shown) {
    if (shown) StrFreeF2(&shown, __FILE__, __LINE__);
    return name;
  }
  std::string out = shown;
  StrFreeF2(&shown, __FILE__, __LINE__);
  return out;
}

void FreeList(tRestrictionList* list) {
  tListObject object{};
  object.restrictions = *list;
  DestroyListObjectCont(&object, LT_RESTRICTIONS);
  *list = tRestrictionList{};
}

// The body element of the restriction a target line belongs to.
std::string LineName(const tTargetLine& line, tRestrictionList* fixes, tRestrictionList* targets,
                     tRestrictionList* limits) {
  const char* found = nullptr;
  long nameKind = MPM_BODYPOINT;
  switch (line.lineType) {
    case TLT_FIXATION: {
      const auto* e = static_cast<const tFixRestri*>(fixes->entries);
      for (int i = 0; i < fixes->count && !found; ++i)
        if (e[i].id == line.restrictionId) found = e[i].bodyPointName;
      break;
    }
    case TLT_TARGET_POINT: {
      const auto* e = static_cast<const tTargetRestri*>(targets->entries);
      for (int i = 0; i < targets->count && !found; ++i)
        if (e[i].id == line.restrictionId) found = e[i].bodyObjectName;
      break;
    }
    case TLT_LIMIT_SURF_POINT: {
      const auto* e = static_cast<const tOrDistRestri*>(limits->entries);
      for (int i = 0; i < limits->count && !found; ++i)
        if (e[i].id == line.restrictionId) found = e[i].bodyObjectName;
      break;
    }
    default:
      nameKind = MPM_SKIN_SURFACE;
      break;
  }
  if (!found) return "[unknown]";
  return DisplayName(found, nameKind);
}

void ComputeDeviations(tFrameComputationState* state) {
  KV_FreeFrameComputationState(state);
  tTargetLineList lines{};
  if (KVS_CalcTargetLines(g.manikin, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines) ==
          KVSERR_OK &&
      lines.count > 0) {
    tPelvisRestrictions pelvis{};
    tGripRestrictions grips{};
    tRestrictionList joints{}, fixes{}, targets{}, limits{};
    KVS_GetRestrictions(g.manikin, &pelvis, &joints, &grips, &fixes, &targets, &limits);
    for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                        &grips.right.condition, &grips.left.condition})
      if (*text) StrFreeF2(text, __FILE__, __LINE__);
    state->deviations = static_cast<tFrameDeviation*>(MemAlloc0F2(
        sizeof(tFrameDeviation) * static_cast<size_t>(lines.count), __FILE__, __LINE__));
    if (state->deviations) {
      const auto* line = static_cast<const tTargetLine*>(lines.lines);
      for (int i = 0; i < lines.count; ++i) {
        const std::string name = LineName(line[i], &fixes, &targets, &limits);
        state->deviations[i].name = StrNewF2(name.c_str(), __FILE__, __LINE__);
        state->deviations[i].distance = line[i].distance;
      }
      state->numDeviations = lines.count;
    }
    for (tRestrictionList* l : {&joints, &fixes, &targets, &limits}) FreeList(l);
  }
  tListObject object{};
  object.targetLines = lines;
  DestroyListObjectCont(&object, LT_TARGET_LINES);
  AnimSim_DeviationStatistics(state);
}

// Reloads the saved task: 17 the restrictions cannot be deleted, 18 the
// task cannot be loaded.
int RestoreTask(tDataRecord* saved) {
  DeletePoints();
  if (KVS_DelAllRestrictions(g.manikin) != KVSERR_OK) return 17;
  if (KVS_LoadStateFromMemory(g.manikin, saved) != KVSERR_OK) return 18;
  DestroyDataRecordCont(saved);
  KV_InitRestrict();
  return 0;
}

bool Normalisable(const double v[3]) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) > 0.01;
}

int DefineOrientation(const char* element, long axis, const double direction[3]) {
  tObjOrientRestri r{};
  r.condition = const_cast<char*>("");
  r.elementName = const_cast<char*>(element);
  r.axis = axis;
  r.direction = t3DVector{direction[0], direction[1], direction[2]};
  r.state = RESTR_ACTIVE;
  const long rc = KVS_DefineObjOrientRestri(g.manikin, &r);
  if (rc == KVSERR_OK) return 0;
  return rc == 1315 ? 20 : 18;
}

// The restrictions of the frame at time t.
int SetUpRestrictions(double t) {
  const tAnimResSet* set = nullptr;
  for (const tAnimResSet* s = g.sets; s; s = s->next)
    if (s->time <= t) set = s;
  if (set) {
    KVS_DelAllRestrictions(g.manikin);
    if (KVS_LoadStateFromMemory(g.manikin, &set->data) != KVSERR_OK) return 1;
  }
  g.points.clear();
  for (long i = 0; i < g.list.count; ++i) {
    const tAnimRestriction& r = g.list.restrictions[i];
    if (!Active(r)) continue;
    const tTrajectory* trajectory = Find(r.trajectoryName);
    if (!trajectory || !r.pointName) continue;
    // The tripod correction (the identity while no tripod list exists).
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const tTripod* tripod = nullptr;
    if (TripodAdmin_ListIsInit() && TripodAdmin_SearchTripodName(r.pointName, &tripod) == 0 &&
        tripod && tripod->kind == 3)
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) rotation[a][b] = tripod->rotation[a][b];
    if (r.orientationMode >= 1 && r.orientationMode <= 4) {
      double frame[3][3];  // tangent, normal, binormal
      char* element = nullptr;
      long type = 0;
      if (TrajAdmin_InterpolateDirections(trajectory, t, frame[0], frame[1], frame[2]) == 0 &&
          KVS_MapElement2Type(g.manikin, r.pointName, &element, &type) == KVSERR_OK) {
        // Columns of F times the transpose of R.
        double axes[3][3];
        for (int c = 0; c < 3; ++c)
          for (int row = 0; row < 3; ++row) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += frame[k][row] * rotation[c][k];
            axes[c][row] = sum;
          }
        const char* name = element ? element : r.pointName;
        int rc = 0;
        if ((r.orientationMode == 1 || r.orientationMode == 4) && Normalisable(axes[0]))
          rc = DefineOrientation(name, EA_TANGENT, axes[0]);
        if (!rc && (r.orientationMode == 2 || r.orientationMode == 4) && Normalisable(axes[1]))
          rc = DefineOrientation(name, EA_NORMAL, axes[1]);
        if (!rc && r.orientationMode == 3 && Normalisable(axes[2]))
          rc = DefineOrientation(name, EA_BINORMAL, axes[2]);
        if (element) StrFreeF2(&element, __FILE__, __LINE__);
        if (rc) return rc;
      } else if (element) {
        StrFreeF2(&element, __FILE__, __LINE__);
      }
    }
    if (r.positionMode == 1 && KV_TrajAdminTrajectoryIsDrawable(trajectory)) {
      double p[3];
      if (const int rc = KV_TrajAdminEvalAtTime(trajectory, t, p)) return rc;
      kvs_geometry_object point{};
      point.type = GT_POINT;
      point.data.point = t3DPoint{p[0], p[1], p[2]};
      long global = 0, local = 0;
      const int made = KV_UtilCreateGeoObject(&point, KV_LAYER_KIND_HIDDEN, &global, &local);
      const std::string name = point.name ? point.name : "";
      DestroyGeoObjCont(&point);
      if (made != 0 || name.empty()) return 6;
      g.points.push_back(name);
      const double tolerance = AnimSim_FrameTolerance(&g.list, i);
      long id = 0;
      long rc =
          KVS_DefineFixRestri(g.manikin, r.pointName, p[0], p[1], p[2], 1, "", tolerance, &id);
      if (rc == 1401) {
        rc = KVS_DefineTargetRestri(g.manikin, r.pointName, name.c_str(), "", tolerance, &id);
        if (rc == 1304) return 20;
      }
      if (rc != KVSERR_OK) return 18;
    }
  }
  return 0;
}

bool Retried(long diagnostic) {
  return diagnostic == MD_MAXIMUM_ITERATIONS_REACHED || diagnostic == MD_TASK_NOT_FULFILLED ||
         diagnostic == MD_SELF_PENETRATION || diagnostic == MD_NO_IMPROVEMENT;
}

}  // namespace

extern "C" {

int KV_InitAnimSim(const tAnimSimSetup* setup) {
  if (g.busy) return 3;
  if (!setup) return 5;
  if (setup->frames < 2) return 12;
  if (setup->restrictions.count <= 0 || !setup->restrictions.restrictions) return 1;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 9;
  double t0 = 100000, t1 = -100000;
  for (long i = 0; i < setup->restrictions.count; ++i) {
    const tAnimRestriction& r = setup->restrictions.restrictions[i];
    const tTrajectory* t = Active(r) ? Find(r.trajectoryName) : nullptr;
    if (!t || t->numSupportPoints <= 0 || !t->suppPtList) continue;
    t0 = std::fmin(t0, t->suppPtList[0].time);
    t1 = std::fmax(t1, t->suppPtList[t->numSupportPoints - 1].time);
  }
  if (setup->sets) t0 = std::fmin(t0, setup->sets->time);
  for (const tAnimResSet* s = setup->sets; s; s = s->next) t1 = std::fmax(t1, s->time);
  // Without a time span there is no frame rate: nothing is initialised.
  if (!(t1 > t0)) return 1;
  g.list = setup->restrictions;
  g.sets = setup->sets;
  g.frames = setup->frames;
  g.manikin = manikin;
  g.t0 = t0;
  g.t1 = t1;
  g.dt = (t1 - t0) / (setup->frames - 1);
  g.points.clear();
  KV_InBetweenSetTimeSettings(t0, (setup->frames - 1) / (t1 - t0), 0);
  g.busy = true;
  return 0;
}

double KV_GetSimulatorTime(int frame) { return std::fmin(g.t0 + (frame - 1) * g.dt, g.t1); }

int KV_EndAnimSim(void) {
  g.busy = false;
  return 0;
}

int KV_AnimSimIsBusy(void) { return g.busy ? 1 : 0; }

int KV_ComputeFrame(int frame, const tAnimSimOptions* options, tFrameComputationState* state) {
  if (!options || !state) return 5;
  const double t = KV_GetSimulatorTime(frame);
  tDataRecord saved{};
  if (KVS_SaveState2Memory(g.manikin, 1, TAC_RESTRICTIONS, &saved) != KVSERR_OK) {
    DestroyDataRecordCont(&saved);
    return 1;
  }
  if (const int rc = SetUpRestrictions(t)) {
    if (RestoreTask(&saved) != 0) DestroyDataRecordCont(&saved);
    return rc;
  }
  KV_InitRestrict();
  tAnimParam params{};
  params.animType = AT_LINK_CHAIN;
  params.comfortOpt = options->comfortOpt;
  params.selfPenetration = options->selfPenetration;
  params.forceMode = options->faceEdges;
  params.prepositionMode = options->prePosition;
  long diagnostic = MD_OK;
  int result =
      KV_CallHook(KV_GetPostureComputation()->autoMove, g.manikin, &params, &diagnostic, 0, 0, 1);
  state->result = result;
  ComputeDeviations(state);
  if (result == 0) {
    int evaluated = KV_CallHook(KV_GetPostureComputation()->evaluateDiagFlag, diagnostic);
    state->diagnostic = diagnostic;
    state->result = evaluated;
    if (evaluated != 0) {
      if (evaluated == 23) {
        state->warning = 1;
        state->result = 0;
      }
      KV_CallHook(g_autoMoveUpdateManikin, g.manikin);
    } else if (Retried(diagnostic)) {
      params.prepositionMode = PS_PREPOSITION_OFF;
      diagnostic = MD_OK;
      result = KV_CallHook(KV_GetPostureComputation()->autoMove, g.manikin, &params, &diagnostic, 0,
                           1, 1);
      ComputeDeviations(state);
      state->diagnostic = diagnostic;
      state->result = result;
      if ((result == 0 && Retried(diagnostic)) || result == 23) {
        state->warning = 1;
        if (result == 23) state->result = result = 0;
      }
    } else {
      KV_CallHook(g_autoMoveUpdateManikin, g.manikin);
    }
  }
  const int restored = RestoreTask(&saved);
  if (restored) {
    DestroyDataRecordCont(&saved);
    return restored;
  }
  if (result == 118) return 19;
  return result != 0 ? 1 : 0;
}

int KV_ComputeFrameWithMultiDragLinkChain(int frame, tFrameComputationState* state) {
  if (!state) return 5;
  const double t = KV_GetSimulatorTime(frame);
  state->diagnostic = MD_OK;
  state->warning = 0;
  state->result = 0;
  std::vector<tDragLinkChainTarget> targets;
  bool complete = true;
  for (long i = 0; i < g.list.count && complete; ++i) {
    const tAnimRestriction& r = g.list.restrictions[i];
    if (!Active(r)) continue;
    const tTrajectory* trajectory = Find(r.trajectoryName);
    if (!trajectory) {
      complete = false;
      break;
    }
    tDragLinkChainTarget target{};
    double p[3] = {0, 0, 0}, a[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    if (KV_TrajAdminEvalAtTime(trajectory, t, p) != 0) p[0] = p[1] = p[2] = 0;
    if (TrajAdmin_InterpolateDirections(trajectory, t, a[0], a[1], a[2]) != 0)
      for (auto& axis : a) axis[0] = axis[1] = axis[2] = 0;
    target.position = t3DPoint{p[0], p[1], p[2]};
    target.axis1 = t3DVector{a[0][0], a[0][1], a[0][2]};
    target.axis2 = t3DVector{a[1][0], a[1][1], a[1][2]};
    target.axis3 = t3DVector{a[2][0], a[2][1], a[2][2]};
    targets.push_back(target);
  }
  if (!complete || KVS_DragLinkChainCalc(g.manikin, targets.data(),
                                         static_cast<long>(targets.size())) != KVSERR_OK) {
    state->diagnostic = MD_ABORTED;
    state->warning = 1;
    state->result = 1;
  }
  state->maxDeviation = state->meanDeviation = state->stdDeviation = 0;
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(g.manikin), &graph) != 0) return 1;
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record || KDS_Manikin_Update(record) != 0) return 1;
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  return 0;
}

int KV_FreeFrameComputationState(tFrameComputationState* state) {
  if (!state) return 5;
  for (int i = 0; i < state->numDeviations && state->deviations; ++i)
    if (state->deviations[i].name) StrFreeF2(&state->deviations[i].name, __FILE__, __LINE__);
  if (state->deviations) MemFreeF2(&state->deviations, __FILE__, __LINE__);
  state->deviations = nullptr;
  state->numDeviations = 0;
  state->maxDeviation = state->meanDeviation = state->stdDeviation = 0;
  return 0;
}

double AnimSim_FrameTolerance(const tAnimRestrictList* list, long entry) {
  if (!list || entry < 0 || entry >= list->count) return 0;
  const double own = list->restrictions[entry].value;
  if (own > 0) return own;
  double smallest = 0;
  for (long i = 0; i < list->count; ++i) {
    const double v = list->restrictions[i].value;
    if (v > 0 && (smallest == 0 || v < smallest)) smallest = v;
  }
  return 0.1 * smallest;
}

int AnimSim_DefineFrameRestrictions(int frame) {
  if (!g.busy) return 1;
  return SetUpRestrictions(KV_GetSimulatorTime(frame));
}

int AnimSim_ClearFrameRestrictions(void) {
  DeletePoints();
  return KVS_DelAllRestrictions(g.manikin) == KVSERR_OK ? 0 : 17;
}

void AnimSim_DeviationStatistics(tFrameComputationState* state) {
  const int n = state->deviations ? state->numDeviations : 0;
  state->maxDeviation = state->meanDeviation = state->stdDeviation = 0;
  if (n <= 0) return;
  double sum = 0, largest = state->deviations[0].distance;
  for (int i = 0; i < n; ++i) {
    sum += state->deviations[i].distance;
    largest = std::fmax(largest, state->deviations[i].distance);
  }
  const double mean = sum / n;
  double squares = 0;
  for (int i = 0; i < n; ++i) {
    const double d = state->deviations[i].distance - mean;
    squares += d * d;
  }
  state->maxDeviation = largest;
  state->meanDeviation = mean;
  state->stdDeviation = n > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
}

}  // extern "C"
