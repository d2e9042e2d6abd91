// Test and benchmark helper: the study of examples/seated_reach.tcl done
// directly through the kernel's C interface, step for step as the macro
// commands of the job do it (the same kernel calls with the same values in
// the same order), so that its results can be held against the job's
// files.  Header only; the caller has the kernel initialised (KVS_Init) in
// the shipped installation.
#ifndef KORVEL_TESTSUPPORT_SEATED_REACH_STUDY_H
#define KORVEL_TESTSUPPORT_SEATED_REACH_STUDY_H

#include <array>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "base/memory.h"
#include "ngkernel/flat_interface/kvs.h"

namespace korvel_test {

// The study's values, as the job's lines give them.
struct SeatedReachTask {
  const char* posture = "runtime/data/posture_models/auto.pap";  // below the repository
  t3DPoint hpoint{0, 0, 0};
  const char* fixed[5] = {"PHPT", "FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"};
  const char* hand = "RG1R_0_6";
  t3DPoint reach{400.0, -250.0, 350.0};
  // The neck and head joints moved after the computation, in this order.
  struct JointMove {
    const char* joint;
    t3DAngle angles;
  };
  JointMove head[3] = {
      {"GHB", {-5.0, 5.0, 12.0}}, {"GHH", {-5.0, 5.0, 12.0}}, {"GKH", {-15.0, 5.0, 12.0}}};
};

struct SeatedReachResult {
  long manikin = 0;
  long diagnostic = 0;
  t3DPoint handAt{};  // the hand point after the posture computation
  // Every joint's angles after the neck and head moves, in the kernel's order.
  std::vector<long> joints;
  std::vector<std::string> jointNames;  // generic names
  std::vector<std::array<double, 3>> angles;
  std::vector<std::array<bool, 3>> movable;  // the degrees of freedom that move
  // Every body point's coordinates, by generic name.
  std::vector<std::string> pointNames;
  std::vector<t3DPoint> points;
  // Fatigue, discomfort feeling, spinal column, the regions, then the
  // further values the discomfort definitions rate (their names in
  // comfortFurther, in the kernel's order).
  std::vector<double> comfort;
  std::vector<std::string> comfortFurther;
  // Whether the discomfort model computed each of them.
  std::vector<bool> comfortKnown;
};

namespace seated_reach_detail {

inline std::string Fail(const char* step, long code) {
  return std::string(step) + " failed with " + std::to_string(code);
}

}  // namespace seated_reach_detail

// A manikin of the study's typology with the new-manikin options of the
// shipped dialog, placed at the H-point with the posture data set; the
// empty text, or what failed.
inline std::string CreateSeatedReachManikin(const std::string& repository,
                                            const SeatedReachTask& task, long* manikin,
                                            const char* name = "SeatedReach") {
  using seated_reach_detail::Fail;
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;  // "18-70"
  params.nation = NATION_USA;
  params.childAge = 0;
  params.accelerationYear = 2012;
  if (long rc = KVS_CreateManikin(name, &definition, &params, manikin); rc != KVSERR_OK)
    return Fail("KVS_CreateManikin", rc);
  const long id = *manikin;
  if (long rc = KVS_SetActiveManikin(id); rc != KVSERR_OK) return Fail("KVS_SetActiveManikin", rc);
  // The options for new manikins: average seat, 50th percentile
  // flexibility, the car driver's posture model, no pre-adjustment posture
  // or point.
  if (long rc = KVS_SetSeat(id, 20927); rc != KVSERR_OK) return Fail("KVS_SetSeat", rc);
  if (long rc = KVS_SetFlexibilityPercentile(id, 3); rc != KVSERR_OK)
    return Fail("KVS_SetFlexibilityPercentile", rc);
  if (long rc = KVS_SetPostureModel(id, PM_CAR); rc != KVSERR_OK)
    return Fail("KVS_SetPostureModel", rc);
  if (long rc = KVS_SetPreAdjustmentPosture(id, ""); rc != KVSERR_OK)
    return Fail("KVS_SetPreAdjustmentPosture", rc);
  if (long rc = KVS_SetPreAdjustmentPoint(id, ""); rc != KVSERR_OK)
    return Fail("KVS_SetPreAdjustmentPoint", rc);
  const std::string posture = repository + "/" + task.posture;
  if (long rc = KVS_LoadDataSet(id, posture.c_str(), DST_POSTURE); rc != KVSERR_OK)
    return Fail("KVS_LoadDataSet", rc);
  long hpoint = 0;
  if (long rc = KVS_MapName2Id(id, MPM_BODYPOINT, "PHPT", &hpoint); rc != KVSERR_OK)
    return Fail("KVS_MapName2Id PHPT", rc);
  if (long rc = KVS_TranslateManikin(id, AM_ABSOLUTE, &task.hpoint, hpoint); rc != KVSERR_OK)
    return Fail("KVS_TranslateManikin", rc);
  return "";
}

// Every joint's angles of the manikin, with the joints' generic names.
inline std::string ReadJointAngles(long manikin, std::vector<long>* joints,
                                   std::vector<std::string>* names,
                                   std::vector<std::array<double, 3>>* angles,
                                   std::vector<std::array<bool, 3>>* movable = nullptr) {
  using seated_reach_detail::Fail;
  tListObject list{};
  if (long rc = KVS_GetJointAngleList(manikin, &list.joints); rc != KVSERR_OK)
    return Fail("KVS_GetJointAngleList", rc);
  std::string error;
  for (int i = 0; i < list.joints.count && error.empty(); ++i) {
    const long joint = list.joints.ids[i];
    t3DAngle a{};
    t3DDof limits{};
    char* name = nullptr;
    if (long rc = KVS_GetJointAngles(manikin, joint, &a); rc != KVSERR_OK)
      error = Fail("KVS_GetJointAngles", rc);
    else if (long rc = KVS_GetJointAngleLimits(manikin, joint, &limits); rc != KVSERR_OK)
      error = Fail("KVS_GetJointAngleLimits", rc);
    else if (long rc = KVS_MapId2Name(manikin, MPM_BODYPOINT, joint, OF_GENERIC, &name);
             rc != KVSERR_OK)
      error = Fail("KVS_MapId2Name", rc);
    if (!error.empty()) break;
    joints->push_back(joint);
    names->push_back(name ? name : "");
    angles->push_back({a[0], a[1], a[2]});
    if (movable)
      movable->push_back(
          {limits.dofMovable[0] != 0, limits.dofMovable[1] != 0, limits.dofMovable[2] != 0});
    kvsFreeString(&name);
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  return error;
}

// The study on a new manikin; the empty text, or what failed.
inline std::string RunSeatedReachStudy(const std::string& repository, SeatedReachResult* out,
                                       const SeatedReachTask& task = SeatedReachTask()) {
  using seated_reach_detail::Fail;
  std::string error = CreateSeatedReachManikin(repository, task, &out->manikin);
  if (!error.empty()) return error;
  const long id = out->manikin;

  // The task: the hip point and the feet held where they are, the hand's
  // grasp point at the reach point.
  long restriction = 0;
  for (const char* name : task.fixed) {
    long point = 0;
    t3DPoint at{};
    if (long rc = KVS_MapName2Id(id, MPM_BODYPOINT, name, &point); rc != KVSERR_OK)
      return Fail(name, rc);
    if (long rc = KVS_GetBodyPointCoords(id, point, &at); rc != KVSERR_OK) return Fail(name, rc);
    if (long rc = KVS_DefineFixRestri(id, name, at.x, at.y, at.z, 0, "", 0, &restriction);
        rc != KVSERR_OK)
      return Fail(name, rc);
  }
  if (long rc = KVS_DefineFixRestri(id, task.hand, task.reach.x, task.reach.y, task.reach.z, 0, "",
                                    0, &restriction);
      rc != KVSERR_OK)
    return Fail(task.hand, rc);

  // The posture: comfort optimised, no forces, self-collisions or
  // pre-positioning.
  tAnimParam options{};
  options.forceMode = FB_DISABLED;
  options.selfPenetration = RESTR_INACTIVE;
  options.comfortOpt = COMFORT_OPT_ON;
  options.prepositionMode = PS_PREPOSITION_OFF;
  options.animType = AT_LINK_CHAIN;
  options.animState = AS_START;
  options.logMode = LOG_OFF;
  options.startPointMode = SPF_GRID_SEARCH;
  if (long rc = KVS_Animate(id, &options, &out->diagnostic); rc != KVSERR_OK)
    return Fail("KVS_Animate", rc);
  long scratch = 0;
  options.animState = AS_END;
  if (long rc = KVS_Animate(id, &options, &scratch); rc != KVSERR_OK)
    return Fail("KVS_Animate (end)", rc);
  long hand = 0;
  if (KVS_MapName2Id(id, MPM_BODYPOINT, task.hand, &hand) != KVSERR_OK ||
      KVS_GetBodyPointCoords(id, hand, &out->handAt) != KVSERR_OK)
    return "the hand point cannot be read";

  // The neck and head joints moved.
  for (const SeatedReachTask::JointMove& move : task.head) {
    long joint = 0;
    if (long rc = KVS_MapName2Id(id, MPM_JOINT, move.joint, &joint); rc != KVSERR_OK)
      return Fail(move.joint, rc);
    if (long rc = KVS_MoveJoint(id, joint, &move.angles, AM_ABSOLUTE); rc != KVSERR_OK)
      return Fail("KVS_MoveJoint", rc);
  }

  // The results the reports show.
  error = ReadJointAngles(id, &out->joints, &out->jointNames, &out->angles, &out->movable);
  if (!error.empty()) return error;
  tListObject points{};
  if (long rc = KVS_GetBodyPoints(id, &points.pointNames); rc != KVSERR_OK)
    return Fail("KVS_GetBodyPoints", rc);
  for (int i = 0; i < points.pointNames.count; ++i) {
    const char* name = points.pointNames.genericNames[i];
    long point = 0;
    t3DPoint at{};
    if (!name || KVS_MapName2Id(id, MPM_BODYPOINT, name, &point) != KVSERR_OK ||
        KVS_GetBodyPointCoords(id, point, &at) != KVSERR_OK)
      continue;
    out->pointNames.push_back(name);
    out->points.push_back(at);
  }
  DestroyListObjectCont(&points, LT_POINT_NAMES);
  tComfort comfort{};
  long known = 0;
  if (long rc = KVS_CalcComfortKnown(id, &comfort, &known); rc != KVSERR_OK)
    return Fail("KVS_CalcComfortKnown", rc);
  out->comfort = {comfort.fatigue, comfort.comfort, comfort.health};
  out->comfortKnown = {(known & KVS_COMFORT_KNOWN_FATIGUE) != 0,
                       (known & KVS_COMFORT_KNOWN_COMFORT) != 0,
                       (known & KVS_COMFORT_KNOWN_HEALTH) != 0};
  for (long i = 0; i < comfort.count && comfort.regions; ++i) {
    out->comfort.push_back(comfort.regions[i]);
    out->comfortKnown.push_back(i < 8 && (known & KVS_COMFORT_KNOWN_REGION(i)) != 0);
  }
  MemFreeF2(reinterpret_cast<void**>(&comfort.regions), __FILE__, __LINE__);
  long further = 0;
  if (long rc = KVS_GetComfortValueCount(id, &further); rc != KVSERR_OK)
    return Fail("KVS_GetComfortValueCount", rc);
  for (long k = 0; k < further; ++k) {
    char* name = nullptr;
    double value = 0;
    if (long rc = KVS_CalcComfortValue(id, k, &name, &value); rc != KVSERR_OK)
      return Fail("KVS_CalcComfortValue", rc);
    out->comfortFurther.push_back(name);
    kvsFreeString(&name);
    out->comfort.push_back(value);
    out->comfortKnown.push_back(true);
  }
  return "";
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_SEATED_REACH_STUDY_H
