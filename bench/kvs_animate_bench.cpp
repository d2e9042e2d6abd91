// The posture computation through the flat interface beside the same
// computation through the object interface directly.
//
// Task: the posture benchmark's seated Man (testsupport/standard_man_task.h:
// hips, heels and balls of the feet held, model "auto", pre-adjustment
// posture "Sitzen", self-penetration off), here on a manikin made by
// KVS_CreateManikin (the shipped typology, medium classes, USA, 2012); the
// right grasping point on the benchmark's seeded reach targets (the right
// arm and the lumbar curvature seeded inside the middle 80 % of their
// ranges, the grasping point's position in that posture being the target).
// The manikin is reset to its neutral posture before each computation.
//
// Per target, in alternating order:
//   kvs     KVS_Animate (link chain, comfort optimisation and
//           pre-positioning on): parameter file reread, prediction made,
//           switched, restrictions prepared, computed, equilibrium record
//           stored, prediction destroyed;
//   direct  the same calls on IPosturePrediction without the flat
//           interface (no parameter reread, no record).
// Reported: median and p95 ms of both, the MD_OK rate (result 0 for the
// direct path), the flat interface's share as (mean kvs - mean direct) /
// mean direct (noisy: it is the difference of two noisy means), and its
// fixed cost alone: the median of KVS_Animate with AS_END (frame, lookup,
// parameter reread, no computation) against the median computation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/posture_models.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/standard_man_task.h"

namespace {

namespace pp = NSCommonCode::NSPosturePrediction;
using NSKorvel::NSInterface::IFixedPointRestriction;
using NSKorvel::NSInterface::IPosturePrediction;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::DegreeOfFreedom;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * (v.size() - 1) + 0.5)];
}

double Mean(const std::vector<double>& v) {
  return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size();
}

struct SeatedTask {
  long id = 0;
  IFixedPointRestriction hand{nullptr, false};
  std::vector<DegreeOfFreedom> dofs;
  std::vector<double> neutral;
  std::vector<Point3d> targets;
};

DegreeOfFreedom Dof(NSKorvel::KorvelManikin& man, const std::string& name) {
  return man.getInnerModel().findRef<DegreeOfFreedom>(name);
}

void SetSeat(NSKorvel::KorvelManikin& man, double hip, double knee) {
  for (const char* side : {"R", "L"}) {
    Dof(man, std::string("GHU") + side + "-z").setCurrentValue(hip * korvel_test::kManDeg);
    Dof(man, std::string("GKN") + side + "-y").setCurrentValue(knee * korvel_test::kManDeg);
  }
}

// The seated task of standard_man_task.h, built through the interfaces.
SeatedTask MakeTask(int targets) {
  SeatedTask t;
  korvel_test::CreateTypologyManikin("Seated", &t.id);
  Manikin m = KvsInterf::getInstance().getKvsManikin(t.id).getManikin();
  NSKorvel::KorvelManikin& man = *m.getObject();
  KVS_SetPostureModel(t.id, PM_CAR);
  NSCommonCode::PostureModel& model = *NSCommonCode::PostureModel::find("auto");
  model.setNeutralPosture(man);
  SetSeat(man, 90, 90);
  auto& postures = NSCommonCode::PostureModel::getPreAdjustmentPostureList();
  if (!postures.contains("Sitzen")) {
    postures.add("Sitzen", new NSModelFoundation::Posture(man, false));
  }
  SetSeat(man, 80, 100);
  KVS_SetPreAdjustmentPosture(t.id, "Sitzen");
  KVS_SetPreAdjustmentPoint(t.id, "GHUR");
  for (const char* p : {"GHUR", "GHUL", "FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"}) {
    m.createFixedPointRestriction(p, m.getWorldCoordinates(p), "", 0);
  }
  const Point3d shoulder = m.getWorldCoordinates("GSR");
  t.hand = m.createFixedPointRestriction("RG1R_0_6", shoulder + Vector3d(350, -200, 150), "", 0);
  for (pp::Restriction& r : *m.getTask().getObject()) r.setTolerance(korvel_test::kManTolerance);
  model.setNeutralPosture(man);
  for (auto it = man.begin<DegreeOfFreedom>(); it != man.end<DegreeOfFreedom>(); ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    t.dofs.push_back(*it);
    t.neutral.push_back(it->getCurrentValue());
  }
  SetSeat(man, 80, 100);
  std::mt19937 random(20261217);
  for (int k = 0; k < targets; ++k) {
    korvel_test::SetSeededReachPosture(random, [&](const char* name) { return Dof(man, name); });
    t.targets.push_back(m.getWorldCoordinates("RG1R_0_6"));
  }
  return t;
}

void Neutral(SeatedTask& t) {
  for (std::size_t i = 0; i < t.dofs.size(); ++i) t.dofs[i].setCurrentValue(t.neutral[i]);
}

// One computation through the flat interface; true for MD_OK.
bool ThroughKvs(const SeatedTask& t) {
  const tAnimParam param{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON,    RESTR_INACTIVE,
                         FB_DISABLED,   LOG_OFF,  PS_PREPOSITION_ON, SPF_GRID_SEARCH};
  long diag = 0;
  return KVS_Animate(t.id, &param, &diag) == KVSERR_OK && diag == MD_OK;
}

// The same calls on the object interface; true for a found posture.
bool Direct(const SeatedTask& t) {
  Manikin m = KvsInterf::getInstance().getKvsManikin(t.id).getManikin();
  IPosturePrediction prediction = m.createPosturePrediction();
  prediction.enablePostureModelOptimization(true);
  prediction.enablePreadjustment(true);
  prediction.enableSelfPenetrationTest(false);
  NSKorvel::NSInterface::Task task = m.getTask();
  for (const auto& r : task.getListOfTargetRestriction(NSKorvel::NSInterface::Task::ALL)) {
    if (r.getStatus(&m) == NSKorvel::NSInterface::IRestriction::ACTIVE) {
      prediction.initTargetRestriction(r);
    }
  }
  prediction.getMaxIter();
  IPosturePrediction::Result result = IPosturePrediction::INTERNAL_ERROR;
  try {
    result = prediction.computeCompletePosture();
  } catch (...) {
  }
  bool used = false, fulfilled = false;
  Vector3d force(0, 0, 0), moment(0, 0, 0);
  IPosturePrediction::CouplingLoads couplings;
  prediction.getEquilibrationInfo(used, fulfilled, force, moment, couplings);
  prediction.destroy();
  return result == IPosturePrediction::POSTURE_COMPUTED;
}

void BM_KvsAnimate(benchmark::State& state) {
  korvel_test::StandardBodyInstallation installation(true);
  NSModelFoundation::NumericalParamFile::resetCache();
  NSCommonCode::PostureModel::resetRegistry();
  KVS_Init();
  const int count = static_cast<int>(state.range(0));
  SeatedTask task = MakeTask(count);
  std::vector<double> kvs_ms, direct_ms;
  int kvs_ok = 0, direct_ok = 0;
  for (auto _ : state) {
    for (int k = 0; k < count; ++k) {
      task.hand.updateSpacePoint(task.targets[k]);
      for (int pass = 0; pass < 2; ++pass) {
        const bool kvs_first = (k % 2 == 0) == (pass == 0);
        Neutral(task);
        const Clock::time_point start = Clock::now();
        const bool ok = kvs_first ? ThroughKvs(task) : Direct(task);
        const double ms = Ms(Clock::now() - start);
        (kvs_first ? kvs_ms : direct_ms).push_back(ms);
        (kvs_first ? kvs_ok : direct_ok) += ok ? 1 : 0;
      }
    }
  }
  state.counters["kvs_median_ms"] = Quantile(kvs_ms, 0.5);
  state.counters["kvs_p95_ms"] = Quantile(kvs_ms, 0.95);
  state.counters["kvs_md_ok_pct"] = 100.0 * kvs_ok / count;
  state.counters["direct_median_ms"] = Quantile(direct_ms, 0.5);
  state.counters["direct_p95_ms"] = Quantile(direct_ms, 0.95);
  state.counters["direct_ok_pct"] = 100.0 * direct_ok / count;
  state.counters["kvs_share_pct"] =
      100.0 * (Mean(kvs_ms) - Mean(direct_ms)) / std::max(Mean(direct_ms), 1e-12);
  // The interface's own work without a computation (frame, identifier
  // lookup, parameter reread): KVS_Animate with AS_END, which computes
  // nothing, against the median computation.
  std::vector<double> fixed_ms;
  const tAnimParam end{AT_LINK_CHAIN, AS_END,  COMFORT_OPT_ON,    RESTR_INACTIVE,
                       FB_DISABLED,   LOG_OFF, PS_PREPOSITION_ON, SPF_GRID_SEARCH};
  for (int k = 0; k < 200; ++k) {
    long diag = 0;
    const Clock::time_point start = Clock::now();
    KVS_Animate(task.id, &end, &diag);
    fixed_ms.push_back(Ms(Clock::now() - start));
  }
  state.counters["kvs_fixed_ms"] = Quantile(fixed_ms, 0.5);
  state.counters["kvs_fixed_share_pct"] =
      100.0 * Quantile(fixed_ms, 0.5) / std::max(Quantile(direct_ms, 0.5), 1e-12);
  KVS_End();
  NSCommonCode::PostureModel::resetRegistry();
}
// Argument: the number of targets.
BENCHMARK(BM_KvsAnimate)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
