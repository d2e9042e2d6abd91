// The kernel half of a batch job through KVS_ calls alone, from opening the
// interface to closing it: a typology Man placed by its H-point, a reach
// task predicted, and what a report prints read back (the target lines,
// the joint angles, the body-point coordinates), each checked against the
// geometry it must agree with.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/interface/posture_models.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvel::NSInterface;

Point3d P(const t3DPoint& p) { return Point3d(p.x, p.y, p.z); }

long PointId(long manikin, const char* name) {
  long id = -1;
  EXPECT_EQ(KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
  return id;
}

Point3d Coords(long manikin, long point) {
  t3DPoint p{};
  EXPECT_EQ(KVS_GetBodyPointCoords(manikin, point, &p), KVSERR_OK);
  return P(p);
}

TEST(KvsBatchPath, CreatePlacePredictReadBack) {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir temp;
  ASSERT_EQ(KVS_Init(), KVSERR_OK);

  long id = -1;
  ASSERT_EQ(korvel_test::CreateTypologyManikin("Batch", &id), KVSERR_OK);

  // Placed by its H-point.
  const long hpoint = PointId(id, "PHPT");
  const t3DPoint seat{800, -150, 950};
  ASSERT_EQ(KVS_TranslateManikin(id, AM_ABSOLUTE, &seat, hpoint), KVSERR_OK);
  EXPECT_LT((Coords(id, hpoint) - P(seat)).length(), 1e-9);

  // The task: feet held where they stand, the right hand to a point made
  // as a target object.
  ASSERT_EQ(KVS_SetPostureModel(id, PM_STANDING), KVSERR_OK);
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(id, "FUR_3_6"), KVSERR_OK);
  Manikin m = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  IPostureModel::find("steh").setNeutralPosture(m);
  const char* const feet[] = {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"};
  for (const char* foot : feet) {
    m.createFixedPointRestriction(foot, Coords(id, PointId(id, foot)), "", 0);
  }
  const Point3d goal = Coords(id, PointId(id, "GSR")) + Vector3d(450, -50, -300);
  kvs_geometry_object point{};
  point.name = const_cast<char*>("Goal");
  point.type = GT_POINT;
  point.data.point = {goal.x(), goal.y(), goal.z()};
  bool healed = false;
  KvsGeoObjects::getInstance().createObject(&point, healed);
  const ITargetRestriction reach = m.createTargetRestriction("RG1R_0_6", "Goal", "", 0);

  const tAnimParam param{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON,    RESTR_INACTIVE,
                         FB_DISABLED,   LOG_OFF,  PS_PREPOSITION_ON, SPF_GRID_SEARCH};
  long diag = -1;
  ASSERT_EQ(KVS_Animate(id, &param, &diag), KVSERR_OK);
  EXPECT_EQ(diag, MD_OK);

  // Target lines: the reach first, then the four feet, all fulfilled; each
  // distance is that of the body point read through the interface from the
  // target geometry.
  tTargetLineList lines{};
  ASSERT_EQ(KVS_CalcTargetLines(id, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines), KVSERR_OK);
  ASSERT_EQ(lines.count, 5);
  const auto* line = static_cast<const tTargetLine*>(lines.lines);
  const Point3d hand = Coords(id, PointId(id, "RG1R_0_6"));
  EXPECT_EQ(line[0].restrictionId, KvsId::getId(reach));
  EXPECT_LT((P(line[0].bodyPoint) - hand).length(), 1e-9);
  EXPECT_NEAR(line[0].distance, (hand - goal).length(), 1e-9);
  EXPECT_LE(line[0].distance, reach.getTolerance() + 1e-9);
  for (int i = 1; i < 5; ++i) {
    const Point3d foot = Coords(id, PointId(id, feet[i - 1]));
    EXPECT_LT((P(line[i].bodyPoint) - foot).length(), 1e-9) << feet[i - 1];
    EXPECT_NEAR(line[i].distance, (foot - P(line[i].targetPoint)).length(), 1e-9);
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(line[i].fulfilled, 1) << i;
  tListObject object{};
  object.targetLines = lines;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_TARGET_LINES), 0);

  // Joint angles: one row per joint, degrees of the kernel's radians.
  tJointAngleList angles{};
  ASSERT_EQ(KVS_GetJointAngleList(id, &angles), KVSERR_OK);
  std::vector<IJoint> joints;
  m.getListOfJoints({}, joints);
  ASSERT_GT(angles.count, 20);
  std::map<long, const IJoint*> by_id;
  for (const IJoint& j : joints) by_id[KvsId::getId(j)] = &j;
  int checked = 0;
  for (int i = 0; i < angles.count; ++i) {
    const auto it = by_id.find(angles.ids[i]);
    ASSERT_NE(it, by_id.end());
    const IJoint& joint = *it->second;
    for (int d = 0; d < joint.getNumDOFs(); ++d) {
      const int k = KvsJointAngle::getAngleIndex(joint, d);
      if (k == 0) continue;
      EXPECT_NEAR(angles.angles[i][k - 1], joint.getCurrentValue(d) * 180 / M_PI, 1e-9);
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
  object = tListObject{};
  object.joints = angles;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_JOINTS), 0);

  ASSERT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
  EXPECT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_GetBodyPointCoords(id, hpoint, nullptr), KVSERR_NULL_POINTER);
}

}  // namespace KORVEL_UNITY_ID
