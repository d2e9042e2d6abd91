// Target lines through the flat interface beside the object interface, and
// the kernel half of a batch job end to end.
//
//   kvs_lines     KVS_CalcTargetLines over a task of 20 restrictions on the
//                 standard Man (4 fixed feet, 8 targets, 8 limit surfaces):
//                 frame, task lists, one posture prediction, the distance
//                 points of each restriction, the result list;
//   direct_lines  the same distance points and fulfilment read through the
//                 object interface (one prediction, getDistPoints and
//                 isFulfilled per restriction), no list;
//   batch_path    KVS_Init, a typology Man placed by its H-point, a reach
//                 task predicted, target lines, joint angles and body-point
//                 coordinates read back, KVS_DeleteManikin, KVS_End (the
//                 kernel half of the batch job, whose goal is under 2 s).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/posture_models.h"
#include "ngkernel/interface/task.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

using namespace NSKorvel::NSInterface;

const char* const kFeet[] = {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"};

long CreateMan(const char* name) {
  long id = 0;
  korvel_test::CreateTypologyManikin(name, &id);
  return id;
}

void MakeObject(const char* name, long type, kvs_geometry_object object) {
  object.name = const_cast<char*>(name);
  object.type = type;
  bool healed = false;
  KvsGeoObjects::getInstance().createObject(&object, healed);
}

Manikin Facade(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }

struct Subject {
  korvel_test::StandardBodyInstallation installation;
  long id = 0;

  Subject() {
    KVS_Init();
    id = CreateMan("Lines");
    Manikin m = Facade(id);
    for (const char* foot : kFeet) {
      m.createFixedPointRestriction(foot, m.getWorldCoordinates(foot), "", 0);
    }
    kvs_geometry_object goal{};
    const Point3d g = m.getWorldCoordinates("GSR") + Vector3d(300, -50, -250);
    goal.data.point = {g.x(), g.y(), g.z()};
    MakeObject("Goal", GT_POINT, goal);
    kvs_geometry_object floor{};
    floor.data.plane = {0, 0, 1, 0};
    MakeObject("Floor", GT_PLANE, floor);
    std::vector<IJoint> joints;
    m.getListOfJoints({}, joints);
    for (int i = 0; i < 16; ++i) {
      const std::string name = joints[(i * joints.size()) / 16].getName();
      if (i < 8) {
        m.createTargetRestriction(name, "Goal", "", 0);
      } else {
        m.createLimitSurfaceRestriction(name, "Floor", Vector3d(0, 0, 1), 0, "");
      }
    }
  }
  ~Subject() { KVS_End(); }
};

Subject& The() {
  static Subject subject;
  return subject;
}

void BM_KvsLines(benchmark::State& state) {
  Subject& s = The();
  for (auto _ : state) {
    tTargetLineList lines{};
    benchmark::DoNotOptimize(
        KVS_CalcTargetLines(s.id, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines));
    state.counters["lines"] = lines.count;
    tListObject object{};
    object.targetLines = lines;
    DestroyListObjectCont(&object, LT_TARGET_LINES);
  }
}

void BM_DirectLines(benchmark::State& state) {
  Subject& s = The();
  Manikin m = Facade(s.id);
  Task task = m.getTask();
  for (auto _ : state) {
    IPosturePrediction prediction = m.createPosturePrediction();
    prediction.enablePostureModelOptimization(false);
    prediction.enablePreadjustment(false);
    prediction.enableSelfPenetrationTest(false);
    for (const auto& r : task.getListOfTargetRestriction(Task::CONSISTENT_BODY_POINTS)) {
      benchmark::DoNotOptimize(prediction.getDistPoints(r));
      benchmark::DoNotOptimize(r.isFulfilled());
    }
    for (const auto& r : task.getListOfFixedPointRestriction(Task::CONSISTENT_BODY_POINTS)) {
      benchmark::DoNotOptimize(prediction.getDistPoints(r));
      benchmark::DoNotOptimize(r.isFulfilled());
    }
    for (const auto& r : task.getListOfLimitSurfaceRestriction(Task::CONSISTENT_BODY_POINTS)) {
      benchmark::DoNotOptimize(prediction.getDistPoints(r));
      benchmark::DoNotOptimize(r.isFulfilled());
    }
    prediction.destroy();
  }
}

void BM_BatchPath(benchmark::State& state) {
  korvel_test::StandardBodyInstallation installation;
  KVS_End();  // the lines subject's session, when it ran first
  for (auto _ : state) {
    KVS_Init();
    const long id = CreateMan("Batch");
    long hpoint = -1;
    KVS_MapName2Id(id, MPM_BODYPOINT, "PHPT", &hpoint);
    const t3DPoint seat{800, -150, 950};
    KVS_TranslateManikin(id, AM_ABSOLUTE, &seat, hpoint);
    KVS_SetPostureModel(id, PM_STANDING);
    KVS_SetPreAdjustmentPoint(id, "FUR_3_6");
    Manikin m = Facade(id);
    IPostureModel::find("steh").setNeutralPosture(m);
    for (const char* foot : kFeet) {
      m.createFixedPointRestriction(foot, m.getWorldCoordinates(foot), "", 0);
    }
    kvs_geometry_object goal{};
    const Point3d g = m.getWorldCoordinates("GSR") + Vector3d(450, -50, -300);
    goal.data.point = {g.x(), g.y(), g.z()};
    MakeObject("Goal", GT_POINT, goal);
    m.createTargetRestriction("RG1R_0_6", "Goal", "", 0);
    const tAnimParam param{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON,    RESTR_INACTIVE,
                           FB_DISABLED,   LOG_OFF,  PS_PREPOSITION_ON, SPF_GRID_SEARCH};
    long diag = 0;
    KVS_Animate(id, &param, &diag);
    tTargetLineList lines{};
    KVS_CalcTargetLines(id, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines);
    tJointAngleList angles{};
    KVS_GetJointAngleList(id, &angles);
    t3DPoint p{};
    for (int i = 0; i < angles.count; ++i) KVS_GetBodyPointCoords(id, angles.ids[i], &p);
    benchmark::DoNotOptimize(p);
    tListObject object{};
    object.targetLines = lines;
    DestroyListObjectCont(&object, LT_TARGET_LINES);
    object = tListObject{};
    object.joints = angles;
    DestroyListObjectCont(&object, LT_JOINTS);
    KVS_DeleteManikin(id);
    KVS_End();
    state.counters["diag"] = diag;
  }
}

BENCHMARK(BM_KvsLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchPath)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
