// The motion phase editor's parameter curves beside the bare work under
// them: the value, velocity and acceleration curves of a body point over a
// 200-key-frame motion of the standard Man (the manikin posed 200 times)
// against the loop of TW_CalcPosture and KVS_GetBodyPointCoords alone; and
// the recomputation of 20 Min and Max key-frame definitions (one curve each
// per pass).  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/motion/motionphaseeditor.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

long g_point = 0;

// The standard Man with 200 key frames of a raised and lowered shoulder.
long Man() {
  static const long man = [] {
    static korvel_test::StandardBodyInstallation installation;
    long id = 0;
    if (KVS_Init() != KVSERR_OK || korvel_test::CreateTypologyManikin("bench", &id) != KVSERR_OK)
      return 0L;
    TW_InitInBetweening(id);
    tListObject list{};
    KVS_GetJointAngleList(id, &list.joints);
    const long shoulder = list.joints.ids[5];
    DestroyListObjectCont(&list, LT_JOINTS);
    for (int k = 0; k < 200; ++k) {
      t3DAngle step = {k % 20 < 10 ? 2.0 : -2.0, 0, 0};
      KVS_MoveJoint(id, shoulder, &step, AM_INCREMENTAL);
      TW_DefineKeyFrame(id, -1, 1);
    }
    TW_SetTimeInformation(id, 0, 25, 1);
    std::vector<MotionPhaseItem> points;
    MPP_ParameterList(id, MPP_BODYPOINT, &points);
    if (!points.empty()) g_point = points.back().id;
    return id;
  }();
  return man;
}

void BM_ParameterCurves(benchmark::State& state) {
  const long man = Man();
  if (!man) return state.SkipWithError("no manikin");
  MotionPhaseParameter p;
  p.objectId = g_point;
  p.dof = MPP_DOF_MAGNITUDE;
  MotionPhaseCurves c;
  for (auto _ : state) {
    MPP_ComputeCurves(man, p, &c);
    benchmark::DoNotOptimize(c.acceleration.data());
  }
}
BENCHMARK(BM_ParameterCurves)->Unit(benchmark::kMillisecond);

void BM_BarePosingLoop(benchmark::State& state) {
  const long man = Man();
  if (!man) return state.SkipWithError("no manikin");
  const long n = TW_GetNumOfKeyFrames(man);
  for (auto _ : state) {
    double sum = 0;
    for (long k = 1; k <= n; ++k) {
      TW_CalcPosture(man, TW_MapKeyFrameNumToFrameNum(man, k));
      t3DPoint at{};
      KVS_GetBodyPointCoords(man, g_point, &at);
      sum += at.x;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BarePosingLoop)->Unit(benchmark::kMillisecond);

void BM_RecomputeTwentyMinMax(benchmark::State& state) {
  const long man = Man();
  if (!man) return state.SkipWithError("no manikin");
  MPK_Reset();
  MPK_SetManikin(man);
  MotionPhaseParameter p;
  p.objectId = g_point;
  p.dof = MPP_DOF_Z;
  for (int k = 0; k < 20; ++k) {
    MotionPhaseKeyFrame d = MPK_NewDefinition(1, p);
    d.formula = k % 2 ? MPK_MAX : MPK_MIN;
    d.factor = -1;
    MPK_Insert(d);
  }
  for (auto _ : state) benchmark::DoNotOptimize(MPK_RecomputeAll());
  MPK_Reset();
}
BENCHMARK(BM_RecomputeTwentyMinMax)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
