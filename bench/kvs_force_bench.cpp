// Joint loads through the flat interface beside the kernel's analysis.  The
// standard Man (KVS_CreateManikin: the shipped typology, medium classes,
// USA, 2012) with the right leg bent (hip 35, knee 50, ankle 80 degrees) and
// the shipped strength data (hips, knees, ankles).
//
//   KvsGetMaxForce          KVS_GetMaxForce from the right hip to the
//                           forefoot joint (hip, knee and ankle), direction
//                           (0.3, 0.2, -1): frame, identifier checks, a new
//                           analysis, the search and the entry array;
//   KernelComputeMaxForce   ForceAnalysis::computeMaxForce on the same chain
//                           with one analysis kept for the whole run (the
//                           search alone);
//   KvsGetJointMoments      KVS_GetJointMoments of the hip with a 10 x 10
//                           grid (the joint-moment display's kind of call);
//   AnalysisConstruction    a new analysis of the manikin, what each flat
//                           call pays first (the strength files' tokens
//                           come from the parse cache).
// Reported: time per call (the benchmark's own unit is microseconds).
#include <benchmark/benchmark.h>

#include <list>
#include <memory>

#include "base/matrix_NxM.h"
#include "base/memory.h"
#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/manikin.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Subject {
  korvel_test::StandardBodyInstallation installation{true};
  long id = 0;
  long hip = 0, knee = 0, ankle = 0, forefoot = 0;
  t3DVector direction{0.3, 0.2, -1.0};

  Subject() {
    KVS_Init();
    korvel_test::CreateTypologyManikin("Bench", &id);
    KVS_MapName2Id(id, MPM_JOINT, "GHUR", &hip);
    KVS_MapName2Id(id, MPM_JOINT, "GKNR", &knee);
    KVS_MapName2Id(id, MPM_JOINT, "GSPR", &ankle);
    KVS_MapName2Id(id, MPM_BODYPOINT, "GFBR", &forefoot);
    const t3DAngle hip_angles = {0, 0, 35}, knee_angles = {0, 50, 0}, ankle_angles = {5, 0, 80};
    KVS_MoveJoint(id, hip, &hip_angles, AM_ABSOLUTE);
    KVS_MoveJoint(id, knee, &knee_angles, AM_ABSOLUTE);
    KVS_MoveJoint(id, ankle, &ankle_angles, AM_ABSOLUTE);
  }
  ~Subject() { KVS_End(); }
  KvsMan& record() { return KvsInterf::getInstance().getKvsManikin(id); }
  NSKorvel::KorvelManikin& kernel() { return *record().getManikin().getObject(); }
};

Subject& The() {
  static Subject subject;
  return subject;
}

void BM_KvsGetMaxForce(benchmark::State& state) {
  Subject& s = The();
  for (auto _ : state) {
    double passive = 0, active = 0;
    t3DVector force{};
    long count = 0;
    tMaxForceJointMoment* entries = nullptr;
    if (KVS_GetMaxForce(s.id, s.hip, s.forefoot, &s.direction, &passive, &active, &force, &count,
                        &entries) != KVSERR_OK) {
      state.SkipWithError("KVS_GetMaxForce failed");
      break;
    }
    benchmark::DoNotOptimize(passive);
    MemFreeF2(&entries, __FILE__, __LINE__);
  }
}

void BM_KernelComputeMaxForce(benchmark::State& state) {
  Subject& s = The();
  NSKorvel::ForceAnalysis analysis(s.kernel(), 0);
  const NSModelFoundation::Joint& hip = *KvsId::getJoint(s.record(), s.hip).getObject();
  const NSModelFoundation::BodyPoint& point =
      *KvsId::getBodyPoint(s.record(), s.forefoot).getObject();
  const Vector3d u(s.direction.x, s.direction.y, s.direction.z);
  for (auto _ : state) {
    double passive = 0, active = 0;
    Vector3d difference;
    std::list<NSKorvel::ForceAnalysis::PerJointMoments> rows;
    analysis.computeMaxForce(hip, point, u, passive, active, difference, rows);
    benchmark::DoNotOptimize(passive);
  }
}

void BM_KvsGetJointMoments(benchmark::State& state) {
  Subject& s = The();
  tMatrixNxM* grid = MAT_AllocMatrixNxM(10, 10);
  for (auto _ : state) {
    t3DVector weight{}, receding{};
    double maximum = 0, largest = 0;
    if (KVS_GetJointMoments(s.id, s.hip, &weight, &receding, grid, &maximum, &largest) !=
        KVSERR_OK) {
      state.SkipWithError("KVS_GetJointMoments failed");
      break;
    }
    benchmark::DoNotOptimize(maximum);
  }
  MAT_FreeMatrixNxM(grid);
}

void BM_AnalysisConstruction(benchmark::State& state) {
  Subject& s = The();
  for (auto _ : state) {
    auto analysis = std::make_unique<NSKorvel::ForceAnalysis>(s.kernel(), 0);
    benchmark::DoNotOptimize(analysis.get());
  }
}

BENCHMARK(BM_KvsGetMaxForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelComputeMaxForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KvsGetJointMoments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalysisConstruction)->Unit(benchmark::kMicrosecond);

}  // namespace
