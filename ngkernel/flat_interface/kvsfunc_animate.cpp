// Posture computation, its progress, posture models and equilibrium records.
#include <map>
#include <string>

#include "base/memory.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_animate.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/enum_mapping.h"
#include "ngkernel/interface/kernel_misc.h"
#include "ngkernel/interface/posture_models.h"

using namespace NSKorvel::NSInterface;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsInterf& registry() { return KvsInterf::getInstance(); }

// ---- the running computation

struct Running {
  bool running = false;
  IPosturePrediction* prediction = nullptr;
  int max_iter = 0;
  int num_iter = 0;
};
Running g_running;

// The caller's abort function as the kernel asks it: the function stored
// now, not the one stored at the start.
bool abortAdapter() { return registry().shouldAbort(); }

// One computation of KVS_Animate from the creation of its prediction on:
// whatever happens, the prediction is destroyed and the running state and
// the manikin's busy mark are cleared when it ends.
class Computation {
 public:
  Computation(long manikin_id, const Manikin& manikin)
      : prediction_(manikin.createPosturePrediction()) {
    registry().setBusyManikin(manikin_id);
  }
  ~Computation() {
    stop();
    registry().setBusyManikin(0);
    prediction_.destroy();
  }
  Computation(const Computation&) = delete;
  Computation& operator=(const Computation&) = delete;

  IPosturePrediction& prediction() { return prediction_; }
  void start() {
    g_running.running = true;
    g_running.prediction = &prediction_;
    g_running.max_iter = prediction_.getMaxIter();
    g_running.num_iter = 0;
  }
  void stop() {
    g_running.running = false;
    g_running.prediction = nullptr;
  }

 private:
  IPosturePrediction prediction_;
};

// ---- equilibrium records

void freeRecord(tEquilibrationInfo& record) {
  tListObject object{};
  object.equilibration = record;
  DestroyListObjectCont(&object, LT_EQUILIBRATION_INFO);
  record = object.equilibration;
}

// A record with arrays of its own for `count` couplings (null arrays for
// none); 90051 when they cannot be allocated, nothing left allocated.
tEquilibrationInfo newRecord(long count) {
  tEquilibrationInfo record{};
  if (count <= 0) return record;
  const std::size_t n = static_cast<std::size_t>(count);
  record.couplingIds = static_cast<long*>(MemAllocF2(n * sizeof(long), __FILE__, __LINE__));
  record.couplingForces =
      static_cast<t3DVector*>(MemAllocF2(n * sizeof(t3DVector), __FILE__, __LINE__));
  record.couplingMoments =
      static_cast<t3DVector*>(MemAllocF2(n * sizeof(t3DVector), __FILE__, __LINE__));
  record.numCouplings = count;
  if (!record.couplingIds || !record.couplingForces || !record.couplingMoments) {
    if (record.couplingIds) MemFreeF2(&record.couplingIds, __FILE__, __LINE__);
    if (record.couplingForces) MemFreeF2(&record.couplingForces, __FILE__, __LINE__);
    if (record.couplingMoments) MemFreeF2(&record.couplingMoments, __FILE__, __LINE__);
    RAISE(OUT_OF_MEM);
  }
  return record;
}

t3DVector vectorOf(const Vector3d& v) { return t3DVector{v.x(), v.y(), v.z()}; }

// The records by manikin.  The table owns their arrays: a replaced record
// is freed, and so are a deleted manikin's and, at KVS_End, all of them.
class EquilibriumTable {
 public:
  static EquilibriumTable& instance() {
    static EquilibriumTable table;
    return table;
  }
  void store(long id, const tEquilibrationInfo& record) {
    auto it = records_.find(id);
    if (it != records_.end()) {
      freeRecord(it->second);
      it->second = record;
    } else {
      records_.emplace(id, record);
    }
  }
  const tEquilibrationInfo* find(long id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
  }
  void remove(long id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    freeRecord(it->second);
    records_.erase(it);
  }
  void clear() {
    for (auto& entry : records_) freeRecord(entry.second);
    records_.clear();
  }

 private:
  EquilibriumTable() {
    registry().addCleanupHook([this](long id) {
      if (id == 0) {
        clear();
      } else {
        remove(id);
      }
    });
  }
  std::map<long, tEquilibrationInfo> records_;
};

// The record of a finished computation.
tEquilibrationInfo recordOf(const IPosturePrediction& prediction) {
  bool used = false;
  bool fulfilled = false;
  Vector3d force(0, 0, 0);
  Vector3d moment(0, 0, 0);
  IPosturePrediction::CouplingLoads couplings;
  prediction.getEquilibrationInfo(used, fulfilled, force, moment, couplings);
  tEquilibrationInfo record = newRecord(static_cast<long>(couplings.size()));
  record.equilibrationUsed = used ? 1 : 0;
  record.equilibrationFulfilled = fulfilled ? 1 : 0;
  record.resultingForce = vectorOf(force);
  record.resultingMoment = vectorOf(moment);
  for (std::size_t i = 0; i < couplings.size(); ++i) {
    record.couplingIds[i] = KvsId::getId(couplings[i].first);
    record.couplingForces[i] = vectorOf(couplings[i].second.first);
    record.couplingMoments[i] = vectorOf(couplings[i].second.second);
  }
  return record;
}

// ---- the two kinds of computation

bool computes(long state) {
  switch (state) {
    case AS_START:
    case AS_CONTINUE:
      return true;
    case AS_STEP_BACK:
    case AS_ABORT:
    case AS_END:
      return false;
    default:
      RAISE(ANIMATION_FAILED);
  }
}

long animateTask(long manikin_id, KvsMan& record, const tAnimParam& param, long& diag) {
  Manikin manikin = record.getManikin();
  Computation computation(manikin_id, manikin);
  IPosturePrediction& prediction = computation.prediction();
  prediction.enablePostureModelOptimization(param.comfortOpt == COMFORT_OPT_ON);
  prediction.enablePreadjustment(param.prepositionMode == PS_PREPOSITION_ON);
  prediction.enableSelfPenetrationTest(param.selfPenetration == RESTR_ACTIVE);
  if (registry().hasAbortFunction()) prediction.setAbortFunc(abortAdapter);
  Task task = manikin.getTask();
  for (const ITargetRestriction& r : task.getListOfTargetRestriction(Task::ALL)) {
    if (r.getStatus(&manikin) == IRestriction::ACTIVE) prediction.initTargetRestriction(r);
  }
  for (const IForceCouplingRestriction& r : task.getListOfForceCouplingRestriction(Task::ALL)) {
    if (r.getStatus(&manikin) == IRestriction::ACTIVE) prediction.initForceCouplingRestriction(r);
  }
  computation.start();
  IPosturePrediction::Result result = IPosturePrediction::POSTURE_COMPUTED;
  try {
    result = prediction.computeCompletePosture();
  } catch (const InterfaceException& e) {
    computation.stop();
    switch (e.getErrorcode()) {
      case InterfaceException::PP_PREPOSITION_IMPOSSIBLE:
        diag = MD_PREPOSITION_IMPOSSIBLE;
        throw;
      case InterfaceException::PP_CALCULATION_ABORTED:
        diag = MD_ABORTED;
        return KVSERR_OK;
      case InterfaceException::PP_LIMIT_SURFACE_FAILED:
        RAISE(UNDEF_RESTRICTION_FOUND);
      default:
        throw InterfaceException(e.getErrorcode(),
                                 KvsError::buildAddInfo(kModule, __LINE__, e.getErrorcode()));
    }
  }
  computation.stop();
  const tMoveDiagnostic mapped = KvsEnum::getInstance().mapMoveDiagnostic(result);
  EquilibriumTable::instance().store(manikin_id, recordOf(prediction));
  diag = mapped;
  return KVSERR_OK;
}

long animateChain(KvsMan& record, long& diag) {
  if (record.getLinkChainJointId() == -1) RAISE(LUMBAR_CURVATURE_FAILED);
  IJoint joint = KvsId::getJoint(record, record.getLinkChainJointId());
  if (!joint.isValid()) RAISE(INVALID_JOINT_ID);
  IBodyPoint point = KvsId::getBodyPoint(record, record.getLinkChainBodyPointId());
  if (!point.isValid()) RAISE(INVALID_BODYPOINT);
  Manikin manikin = record.getManikin();
  const IPosturePrediction::Result result =
      IPosturePrediction::computePartialPosture(manikin, joint, point, record.getLinkChainName());
  diag = KvsEnum::getInstance().mapMoveDiagnostic(result);
  return KVSERR_OK;
}

long modelConstant(const std::string& name) {
  return name.empty() ? long{PM_UNKNOWN} : long{EnumMapping::instance().mapPostureModel(name)};
}

}  // namespace

extern "C" long KVS_Animate(long manikinId, const tAnimParam* param, long* diag) {
  return kvsFrame("KVS_Animate", [&]() -> long {
    kvsCheckPointers(param, diag);
    registry().checkInitFlag(true);
    KvsMan& record = registry().getKvsManikin(manikinId);
    // One computation at a time: a nested call would replace what the
    // running one uses, its numerical parameters included.
    registry().checkNotComputing();
    NSKorvel::NSInterface::rereadNumericalParams();
    long out = *diag;
    long result = KVSERR_OK;
    if (param->animType == AT_LINK_CHAIN) {
      if (!computes(param->animState)) {
        out = MD_UNKNOWN;
      } else {
        try {
          result = animateTask(manikinId, record, *param, out);
        } catch (...) {
          *diag = out;
          throw;
        }
      }
    } else if (param->animType == AT_STD_CHAIN) {
      if (!computes(param->animState)) {
        out = MD_UNKNOWN;
      } else {
        result = animateChain(record, out);
      }
    } else {
      RAISE(INVALID_ANIMATION_TYPE);
    }
    *diag = out;
    return result;
  });
}

extern "C" long KVS_GetAnimateState(long* running, float* percent) {
  return kvsFrame("KVS_GetAnimateState", [&] {
    kvsCheckPointers(running, percent);
    *running = 0;
    *percent = 0;
    registry().checkInitFlag(true);
    if (!g_running.running) return;
    if (g_running.prediction) g_running.num_iter = g_running.prediction->getNumIter();
    *running = 1;
    double p = 0;
    if (g_running.max_iter != 0) p = g_running.num_iter * 100.0 / g_running.max_iter;
    if (!(p >= 0)) p = 0;
    if (p > 100) p = 100;
    *percent = static_cast<float>(p);
  });
}

extern "C" long KVS_GetPostureModel(long manikinId, long* model) {
  return kvsFrame("KVS_GetPostureModel", [&] {
    kvsCheckPointers(model);
    *model = PM_UNKNOWN;
    registry().checkInitFlag(true);
    *model = modelConstant(registry().getKvsManikin(manikinId).getManikin().getPostureModel());
  });
}

extern "C" long KVS_SetPostureModel(long manikinId, long model) {
  return kvsFrame("KVS_SetPostureModel", [&] {
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(manikinId).getManikin();
    const bool allowed =
        (model >= PM_CAR && model <= PM_FORMULA_1) || (model >= PM_H30 && model <= 20946);
    if (!allowed) RAISE(INVALID_POSTURE_MODEL);
    manikin.setPostureModel(KvsEnum::mapPostureModel(model));
  });
}

extern "C" long KVS_GetBasePostureModel(long manikinId, long* model) {
  return kvsFrame("KVS_GetBasePostureModel", [&] {
    kvsCheckPointers(model);
    *model = PM_UNKNOWN;
    registry().checkInitFlag(true);
    const std::string name = registry().getKvsManikin(manikinId).getManikin().getPostureModel();
    if (name.empty()) return;
    if (name != EnumMapping::instance().mapPostureModel(PM_USERDEF)) {
      *model = modelConstant(name);
      return;
    }
    const IUserDefinedPostureModel user(IPostureModel::find(name));
    if (user.isValid()) *model = modelConstant(user.getBaseModelName());
  });
}

extern "C" long KVS_EvalPostureProbabilityFunction(long manikinId, long jointId, long dof,
                                                   double* value) {
  return kvsFrame("KVS_EvalPostureProbabilityFunction", [&] {
    kvsCheckPointers(value);
    registry().checkInitFlag(true);
    KvsMan& record = registry().getKvsManikin(manikinId);
    Manikin manikin = record.getManikin();
    const IProbabilityBasedPostureModel model(IPostureModel::find(manikin.getPostureModel()));
    const IJoint joint = kvs_joint(record, jointId, true);
    const int k = KvsJointAngle::getAngleIndex(dof);
    if (k == 0) RAISE(POSTURE_EVALUATION_FAILED);
    int index = -1;
    for (int i = 0; i < joint.getNumDOFs() && index < 0; ++i) {
      if (KvsJointAngle::getAngleIndex(joint, i) == k) index = i;
    }
    if (index < 0) RAISE(POSTURE_EVALUATION_FAILED);
    if (!model.isValid()) RAISE(INVALID_POSTURE_MODEL);
    *value =
        guarded([&] { return model.evalProbabilityFunction(manikin, joint.getDOFName(index)); });
  });
}

extern "C" long KVS_GetEquilibrationInfo(long manikinId, tEquilibrationInfo* info) {
  return kvsFrame("KVS_GetEquilibrationInfo", [&] {
    kvsCheckPointers(info);
    registry().checkInitFlag(true);
    const tEquilibrationInfo* stored = EquilibriumTable::instance().find(manikinId);
    if (!stored) {
      info->equilibrationUsed = 0;
      return;
    }
    // A copy of its own for every fetch: the table keeps its arrays.
    tEquilibrationInfo copy = newRecord(stored->numCouplings);
    copy.equilibrationUsed = stored->equilibrationUsed;
    copy.equilibrationFulfilled = stored->equilibrationFulfilled;
    copy.resultingForce = stored->resultingForce;
    copy.resultingMoment = stored->resultingMoment;
    for (long i = 0; i < stored->numCouplings; ++i) {
      copy.couplingIds[i] = stored->couplingIds[i];
      copy.couplingForces[i] = stored->couplingForces[i];
      copy.couplingMoments[i] = stored->couplingMoments[i];
    }
    *info = copy;
  });
}
