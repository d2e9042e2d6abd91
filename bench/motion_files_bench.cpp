// Key-frame motions on the standard Man.
//
//   calc_posture   TW_CalcPosture of one frame of a motion of 20 key frames
//                  (19 in-between frames each), frame after frame: blend of
//                  two key frames with the joint limits read, posture,
//                  placement and line of sight applied (playback speed);
//   recorder_save  TW_SaveKeyFramesXML of 1,000 key frames, plain;
//   recorder_load  TW_LoadKeyFramesXML of that document into the import list;
//   xerces_parse   the peer: a bare Xerces-C DOM parse of the same file.
#include <benchmark/benchmark.h>

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <string>

#include "misc/motion/inbetween.h"
#include "misc/motion/inbetween_store.h"
#include "misc/motion/motion_recorder.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Motion {
  korvel_test::StandardBodyInstallation installation;
  long id = 0;
  std::string file = installation_temp() + "/bench_motion.xml";

  static std::string installation_temp() {
    const char* t = std::getenv("TMPDIR");
    return t ? t : "/tmp";
  }

  Motion() {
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
    KVS_CreateManikin("Motion", &definition, &params, &id);
    TW_InitInBetweening(id);
    // 20 key frames, each with the elbows and the knees moved on.
    const char* joints[] = {"GELR", "GELL", "GKNR", "GKNL"};
    for (int k = 0; k < 20; ++k) {
      for (const char* name : joints) {
        long joint = -1;
        KVS_MapName2Id(id, MPM_JOINT, name, &joint);
        t3DAngle a{};
        KVS_GetJointAngles(id, joint, &a);
        a[0] += (k % 2 ? 15.0 : -15.0);
        KVS_MoveJoint(id, joint, &a, AM_ABSOLUTE);
      }
      TW_DefineKeyFrame(id, -1, 19);
    }
  }
  ~Motion() {
    std::remove(file.c_str());
    TW_DeInitInBetweening(id);
    TW_ClearMapContainer(id);
    KVS_End();
  }
  // 1,000 key frames (copies of the 20).
  void Grow() {
    NSKorvelMisc::TwStore* s = NSKorvelMisc::TwFindStore(id);
    while (s->keyFrames.size() < 1000)
      s->keyFrames.push_back(s->keyFrames[s->keyFrames.size() % 20]);
    s->initialized = false;
  }
};

Motion& Subject() {
  static Motion* motion = new Motion;
  return *motion;
}

void calc_posture(benchmark::State& state) {
  Motion& m = Subject();
  const long frames = TW_GetNumOfFrames(m.id);
  long f = 1;
  for (auto _ : state) {
    if (TW_CalcPosture(m.id, f) != 0) {
      state.SkipWithError("frame not applied");
      break;
    }
    f = f % frames + 1;
  }
}
BENCHMARK(calc_posture)->Unit(benchmark::kMicrosecond);

void recorder_save(benchmark::State& state) {
  Motion& m = Subject();
  m.Grow();
  NSKorvelMisc::TwStore* s = NSKorvelMisc::TwFindStore(m.id);
  for (auto _ : state)
    benchmark::DoNotOptimize(NSKorvelMisc::TW_SaveKeyFramesXML(m.file.c_str(), s, 0, 0));
}
BENCHMARK(recorder_save)->Unit(benchmark::kMillisecond);

void recorder_load(benchmark::State& state) {
  Motion& m = Subject();
  m.Grow();
  NSKorvelMisc::TwStore* s = NSKorvelMisc::TwFindStore(m.id);
  NSKorvelMisc::TW_SaveKeyFramesXML(m.file.c_str(), s, 0, 0);
  for (auto _ : state) {
    if (NSKorvelMisc::TW_LoadKeyFramesXML(m.file.c_str(), s, 15) != 0 ||
        s->importList.size() != 1000) {
      state.SkipWithError("document not read");
      break;
    }
  }
}
BENCHMARK(recorder_load)->Unit(benchmark::kMillisecond);

void xerces_parse(benchmark::State& state) {
  Motion& m = Subject();
  m.Grow();
  NSKorvelMisc::TW_SaveKeyFramesXML(m.file.c_str(), NSKorvelMisc::TwFindStore(m.id), 0, 0);
  xercesc::XMLPlatformUtils::Initialize();
  for (auto _ : state) {
    xercesc::XercesDOMParser parser;
    parser.parse(m.file.c_str());
    benchmark::DoNotOptimize(parser.getDocument());
  }
  xercesc::XMLPlatformUtils::Terminate();
}
BENCHMARK(xerces_parse)->Unit(benchmark::kMillisecond);

}  // namespace
