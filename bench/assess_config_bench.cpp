// The motion assessment analysis over 50 pairs of recorded motions (three
// named key frames each; the regular motions turn one joint each, the
// neutral ones another) through the window's analysis, beside the engine's
// work alone: loading both motions of each pair, storing them and assessing
// them.  The difference is the window's share: lists, key-frame names,
// progress, the temporary manikin and the statistics.  Run with KORVEL_ROOT
// set to the repository (the support library reads korvel.ini at load).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/autonomy/dbbmotionassessmentconfig.h"
#include "app/core/appcntxt.h"
#include "graphic/bdm.h"
#include "korvel_source_dir.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kPairs = 50;

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir temp;
  long man = 0;

  // Three key frames START, GRASP, END turning joint `joint` by up to 40
  // degrees about x.
  void WriteMotion(const std::string& path, int joint) {
    TW_InitInBetweening(man);
    TW_DeleteAllKeyFrames(man);
    tJointAngleList list{};
    if (KVS_GetJointAngleList(man, &list) != KVSERR_OK || list.count <= joint) std::abort();
    const long id = list.ids[joint];
    const t3DAngle start = {list.angles[joint][0], list.angles[joint][1], list.angles[joint][2]};
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    const char* names[3] = {"START", "GRASP", "END"};
    for (int k = 0; k < 3; ++k) {
      t3DAngle a = {start[0] + 20.0 * k, start[1], start[2]};
      KVS_MoveJoint(man, id, &a, AM_ABSOLUTE);
      if (TW_DefineKeyFrame(man, -1, k < 2 ? 4 : 0) != 0) std::abort();
      TW_SetKeyFrameName(man, k + 1, names[k]);
    }
    if (TW_SaveKeyFrames(man, path.c_str(), 1) != 0) std::abort();
    KVS_MoveJoint(man, id, &start, AM_ABSOLUTE);
    TW_DeleteAllKeyFrames(man);
  }

  Scene() {
    if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
    const std::string dialog = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(dialog.c_str(), 0) || KV_InitEventHandling() != 0) std::abort();
    if (KVS_Init() != KVSERR_OK) std::abort();
    man = createTemporaryManikin();
    if (man <= 0) std::abort();
    KVS_SetActiveManikin(man);
    std::string regular = "motion;keys\n", neutral = "motion;keys\n";
    temp.write("kf.csv", "name;pos\nSTART;1\nGRASP;2\nEND;3\n");
    for (int i = 0; i < kPairs; ++i) {
      const std::string r = "r" + std::to_string(i) + ".kfr", n = "n" + std::to_string(i) + ".kfr";
      WriteMotion(temp.file(r), 3 + i % 20);
      WriteMotion(temp.file(n), 5);
      regular += r + ";kf.csv\n";
      neutral += n + ";kf.csv\n";
    }
    temp.write("regular.csv", regular);
    temp.write("neutral.csv", neutral);
    auto def = [](const std::string& path) {
      return KV_DBBMSAssessConfigObject(("GB_Definition." + path).c_str());
    };
    BdmSetString(def("GB_RegularMotions.ET_Filename"), DMA_content, 0,
                 temp.file("regular.csv").c_str());
    BdmSetString(def("GB_NeutralMotions.ET_Filename"), DMA_content, 0,
                 temp.file("neutral.csv").c_str());
    for (const char* menu : {"MT_MotionFileColumn", "MT_KeyFrameFileColumn"}) {
      BdmSetInteger(def(menu), DMA_itemcount, 0, 2);
      BdmSetString(def(menu), DMA_content, 1, "motion");
      BdmSetString(def(menu), DMA_content, 2, "keys");
    }
    BdmSetInteger(def("MT_KeyFrameFileColumn"), DMA_activeitem, 0, 2);
    KV_DBBMSAssessConfigInit();
  }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_AnalyseFiftyPairs(benchmark::State& state) {
  S();
  for (auto _ : state)
    if (KV_DBBMSAssessConfigAnalyse() != 0 || KV_DBBMSAssessConfigLastStatistics().empty())
      state.SkipWithError("the analysis failed");
}
BENCHMARK(BM_AnalyseFiftyPairs)->Unit(benchmark::kMillisecond);

void BM_EngineAssessmentsAlone(benchmark::State& state) {
  Scene& s = S();
  tNameList dofs{};
  KV_DBBMSAssessGetDofsToConsider(&dofs);
  const tMSC_NameList considered{dofs.count, dofs.names};
  TW_InitInBetweening(s.man);
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      for (int slot = 0; slot < 2; ++slot) {
        const std::string file = (slot ? "n" : "r") + std::to_string(i) + ".kfr";
        if (TW_LoadKeyFrames(s.man, s.temp.file(file).c_str(), -2) != 0 ||
            MSC_StoreMotionForAssessement(s.man, slot) != 1)
          state.SkipWithError("a motion could not be stored");
        TW_DeleteAllKeyFrames(s.man);
      }
      tMSC_AssessmentResult r = MSC_GetAssessmentResult(&considered);
      benchmark::DoNotOptimize(r.totalRating);
      MSC_FreeAssessmentResult(&r);
    }
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&dofs), LT_NAMES);
}
BENCHMARK(BM_EngineAssessmentsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
