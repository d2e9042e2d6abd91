// The four OCRA posture scores of one task over 100 animation frames of
// the standard Man, beside the bare kernel calls they make (the frame put
// on the manikin, the joint angles and body points the checks read); and
// RULA's six detail scores with a warm identifier cache, beside the bare
// angle, point, frame and torso-angle calls.  Run with KORVEL_ROOT set to
// the repository (the library reads korvel.ini at load).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "misc/motion/inbetween.h"
#include "misc/process/mirth/MirthManName.h"
#include "misc/process/mirth/OcraCalc.h"
#include "misc/process/mirth/RulaCalc.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Setup {
  Setup() {
    if (KVS_Init() != KVSERR_OK) return;
    if (korvel_test::CreateTypologyManikin("Bench", &id) != KVSERR_OK) {
      id = 0;
      return;
    }
    KVS_SetActiveManikin(id);
    TW_InitInBetweening(id);
    // Two key frames 99 frames apart: frames 1 to 100.
    Move("GSR", {10, 20, 5});
    Move("GHAR", {0, -40, -10});
    TW_DefineKeyFrame(id, -1, 98);
    Move("GSR", {70, 70, 5});
    Move("GHAR", {0, 50, 10});
    TW_DefineKeyFrame(id, -1, 0);
    for (const char* p : {"GBRK", "POBE", "GHZ", "GSR", "GELR", "GHAR"})
      points.push_back(Map(p, MPM_BODYPOINT));
    joints.push_back(Map("GSR", MPM_JOINT));
    joints.push_back(Map("GELR", MPM_JOINT));
    joints.push_back(Map("GHAR", MPM_JOINT));
    for (const auto& f : MirthManName::getFingerJointNames(MIRTH_RIGHT_SIDE))
      joints.push_back(Map(f.c_str(), MPM_JOINT));
    for (const char* j : {"GSBR", "GKH", "GHH"}) rulaJoints.push_back(Map(j, MPM_JOINT));
    for (const char* e : {"UHW", "ULW"}) elements.push_back(Map(e, MPM_ELEMENT));
  }
  long Map(const char* name, long kind) const {
    long result = -1;
    KVS_MapName2Id(id, kind, name, &result);
    return result;
  }
  void Move(const char* joint, std::vector<double> a) const {
    const t3DAngle angles = {a[0], a[1], a[2]};
    KVS_MoveJoint(id, Map(joint, MPM_JOINT), &angles, AM_ABSOLUTE);
  }
  korvel_test::StandardBodyInstallation installation;
  long id = 0;
  std::vector<long> points, joints, rulaJoints, elements;
};

Setup& S() {
  static Setup* setup = new Setup;
  return *setup;
}

void OcraPostureScores(benchmark::State& state) {
  if (S().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  const OcraCalc calc{OcraParam()};
  const OcraParamTaskWithCycles task("T", "", 0.5, 20, 1, 2);
  for (auto _ : state) {
    int sum = calc.calcScoreUpperArm(task, MIRTH_RIGHT_SIDE);
    sum += calc.calcScoreLowerArm(task, MIRTH_RIGHT_SIDE);
    sum += calc.calcScoreHand(task, MIRTH_RIGHT_SIDE);
    sum += calc.calcScoreFingers(task, MIRTH_RIGHT_SIDE);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["frames"] = 4.0 * 100;
}

// What the four scores ask of the kernel per frame, once per score.
void BareFrameCalls(benchmark::State& state) {
  if (S().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  for (auto _ : state) {
    double sum = 0;
    for (int score = 0; score < 4; ++score) {
      for (long frame = 1; frame <= 100; ++frame) {
        TW_CalcPosture(S().id, frame);
        for (long p : S().points) {
          t3DPoint at{};
          KVS_GetBodyPointCoords(S().id, p, &at);
          sum += at.x;
        }
        for (long j : S().joints) {
          t3DAngle a = {0, 0, 0};
          KVS_GetJointAngles(S().id, j, &a);
          sum += a[0];
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["frames"] = 4.0 * 100;
}

void RulaDetailScores(benchmark::State& state) {
  if (S().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  TW_CalcPosture(S().id, 50);
  const RulaCalc rula(S().id, MIRTH_RIGHT_SIDE);
  rula.calcResultDetailTrunk(false);  // warm the identifier cache
  rula.calcResultDetailUpperArm(false);
  for (auto _ : state) {
    int sum = rula.calcResultDetailUpperArm(false) + rula.calcResultDetailLowerArm() +
              rula.calcResultDetailWrist() + rula.calcResultDetailWristTwist() +
              rula.calcResultDetailNeck() + rula.calcResultDetailTrunk(false);
    benchmark::DoNotOptimize(sum);
  }
}

// The kernel reads of the six detail scores with identifiers at hand.
void BareRulaCalls(benchmark::State& state) {
  if (S().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  TW_CalcPosture(S().id, 50);
  for (auto _ : state) {
    double sum = 0;
    for (int plane = 0; plane < 2; ++plane)
      for (long p : S().points) {
        t3DPoint at{};
        KVS_GetBodyPointCoords(S().id, p, &at);
        sum += at.x;
      }
    for (long j : S().rulaJoints) {
      t3DAngle a = {0, 0, 0};
      KVS_GetJointAngles(S().id, j, &a);
      sum += a[1];
    }
    for (int k = 0; k < 3; ++k) {
      t3DAngle a = {0, 0, 0};
      KVS_GetJointAngles(S().id, S().joints[k], &a);
      sum += a[1];
    }
    for (long e : S().elements) {
      t3DPoint o{};
      t3DVector x{}, y{}, z{};
      KVS_GetElementCoordSys(S().id, e, &o, &x, &y, &z);
      sum += y.x;
    }
    double lo = 0, hi = 0, torso = 0;
    long st = 0;
    KVS_GetTorsoAngleData(S().id, &lo, &hi, &torso, &st);
    benchmark::DoNotOptimize(sum + torso);
  }
}

BENCHMARK(OcraPostureScores)->Unit(benchmark::kMillisecond);
BENCHMARK(BareFrameCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(RulaDetailScores)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareRulaCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
