// Reference motions of the motion simulation on the standard Man.
//
//   record_motion     AC_LoadKorvelMotionRecorderFile of a 200-frame motion
//                     recorder file with recording: load, placement of the
//                     key frames, and every frame computed and recorded;
//   bare_frames       the peer: the bare TW_CalcPosture + KVS_GetJointAngleList
//                     per frame of the same motion already in the
//                     in-betweening (the loader's overhead is the difference);
//   compare_motions   AC_CompareMotions of two 200-frame motions of every
//                     joint of the manikin (three key frames).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/baseutils.h"
#include "dbbmotsim/LoadKMRFile.h"
#include "dbbmotsim/MotionAssessment.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct ReferenceMotion {
  korvel_test::StandardBodyInstallation installation;
  long id = 0;
  std::string dir;
  std::string file;

  ReferenceMotion() {
    const char* t = std::getenv("TMPDIR");
    std::string pattern = std::string(t ? t : "/tmp") + "/korvel-motion-bench-XXXXXX";
    dir = mkdtemp(&pattern[0]) ? pattern : std::string(".");
    file = dir + "/reference.xml";
    KVS_Init();
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams params{};
    params.mode = MDT_TYPOLOGY;
    params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    params.typologyCorpulence = TC_MEDIUM_WAIST;
    params.typologyProportion = TP_MEDIUM_TORSO;
    params.ageGroup = AGE_ALL;
    params.nation = NATION_USA;
    params.accelerationYear = 2012;
    KVS_CreateManikin("Reference", &definition, &params, &id);
    TW_InitInBetweening(id);
    // Key frames at frames 1, 100 and 200, elbows and knees moving.
    const char* joints[] = {"GELR", "GELL", "GKNR", "GKNL"};
    const long between[3] = {98, 99, 0};
    const char* names[3] = {"START", "GRASP", "END"};
    for (int k = 0; k < 3; ++k) {
      for (const char* name : joints) {
        long joint = -1;
        KVS_MapName2Id(id, MPM_JOINT, name, &joint);
        t3DAngle a{};
        KVS_GetJointAngles(id, joint, &a);
        a[0] += k == 1 ? 25.0 : -10.0;
        KVS_MoveJoint(id, joint, &a, AM_ABSOLUTE);
      }
      TW_DefineKeyFrame(id, -1, between[k]);
      TW_SetKeyFrameName(id, k + 1, names[k]);
    }
    TW_SaveKeyFrames(id, file.c_str(), 1);
    TW_DeleteAllKeyFrames(id);
    TW_DeInitInBetweening(id);
  }
  ~ReferenceMotion() {
    KVS_End();
    std::remove(file.c_str());
    rmdir(dir.c_str());
  }
};

ReferenceMotion& Shared() {
  static ReferenceMotion motion;
  return motion;
}

void BM_RecordMotion(benchmark::State& state) {
  ReferenceMotion& m = Shared();
  for (auto _ : state) {
    NSAnimCore::tMovementTrajectories result;
    if (AC_LoadKorvelMotionRecorderFile(m.id, m.file, 0.04, t3DVector{0, 0, 0}, result, true) != 0)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(result.duration);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_RecordMotion)->Unit(benchmark::kMillisecond);

void BM_BareFrames(benchmark::State& state) {
  ReferenceMotion& m = Shared();
  TW_InitInBetweening(m.id);
  TW_LoadKeyFramesModelCheck(m.id, m.file.c_str(), -2, 0);
  for (auto _ : state) {
    for (long i = 1; i <= 200; ++i) {
      TW_CalcPosture(m.id, i);
      tListObject list{};
      KVS_GetJointAngleList(m.id, &list.joints);
      benchmark::DoNotOptimize(list.joints.count);
      DestroyListObjectCont(&list, LT_JOINTS);
    }
  }
  TW_DeleteAllKeyFrames(m.id);
  TW_DeInitInBetweening(m.id);
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_BareFrames)->Unit(benchmark::kMillisecond);

void BM_CompareMotions(benchmark::State& state) {
  ReferenceMotion& m = Shared();
  TW_InitInBetweening(m.id);
  TW_LoadKeyFramesModelCheck(m.id, m.file.c_str(), -2, 0);
  TW_SetTimeInformation(m.id, 0, 25, 1);
  const tStoredMotion neutral = AC_ComputeMotionAssessmentData(m.id);
  tStoredMotion regular = neutral;
  for (size_t p = 0; p < regular.postures.size(); ++p)
    for (auto& joint : regular.postures[p]) joint[0] += 5 * std::sin(0.05 * p);
  TW_DeleteAllKeyFrames(m.id);
  TW_DeInitInBetweening(m.id);
  for (auto _ : state) {
    const tAssessmentData r = AC_CompareMotions(neutral, regular, {});
    benchmark::DoNotOptimize(r.totalRating);
  }
  state.counters["joints"] = static_cast<double>(neutral.jointNames.size());
  state.counters["frames"] = static_cast<double>(neutral.postures.size());
}
BENCHMARK(BM_CompareMotions)->Unit(benchmark::kMillisecond);

}  // namespace
