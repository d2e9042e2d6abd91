// Hand postures and the semi-automatic grasp through the flat interface;
// the prepared grasps end with their manikin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;

// A small closed box (12 triangles) about a centre, in world coordinates.
class Box {
 public:
  Box(const Point3d& c, double half) {
    for (int i = 0; i < 8; ++i) {
      corners_[i] = {c.x() + (i & 1 ? half : -half),
                     c.y() + (i & 2 ? half : -half),
                     c.z() + (i & 4 ? half : -half),
                     0,
                     0,
                     0};
    }
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
      triangles_.push_back({{&corners_[f[0]], &corners_[f[1]], &corners_[f[2]]}});
      triangles_.push_back({{&corners_[f[0]], &corners_[f[2]], &corners_[f[3]]}});
    }
    list_.numOfTriangles = static_cast<int>(triangles_.size());
    list_.triangles = triangles_.data();
  }
  const tGeoTriangleList* list() const { return &list_; }

 private:
  tShadingPointWithNormale corners_[8];
  std::vector<tGeoTriangle> triangles_;
  tGeoTriangleList list_{};
};

class KvsGraspTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    ASSERT_GT(id_, 0);
    man_ = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
    hand_ = man_.getInnerModel().findJoint("GHAR").getWorldCoordinates();
  }

  // Every joint value of the manikin by joint and degree of freedom.
  std::map<std::string, std::vector<double>> posture() {
    std::vector<IJoint> joints;
    man_.getListOfJoints({}, joints);
    std::map<std::string, std::vector<double>> values;
    for (const IJoint& joint : joints) {
      for (int i = 0; i < joint.getNumDOFs(); ++i) {
        values[joint.getName()].push_back(joint.getCurrentValue(i));
      }
    }
    return values;
  }
  static std::set<std::string> changed(const std::map<std::string, std::vector<double>>& a,
                                       const std::map<std::string, std::vector<double>>& b) {
    std::set<std::string> names;
    for (const auto& entry : a) {
      if (b.at(entry.first) != entry.second) names.insert(entry.first);
    }
    return names;
  }

  long id_ = -1;
  Manikin man_{nullptr, false};
  Point3d hand_;
};

TEST_F(KvsGraspTest, HandPostureMovesTheChosenHandOnly) {
  const auto start = posture();
  ASSERT_EQ(KVS_SetGraspingMode2(id_, HT_RIGHT, GRIP_FREE), KVSERR_OK);
  EXPECT_EQ(posture(), start);

  ASSERT_EQ(KVS_SetGraspingMode2(id_, HT_RIGHT, GRIP_5F_GRASP_W_HAND), KVSERR_OK);
  const std::set<std::string> right = changed(start, posture());
  ASSERT_FALSE(right.empty());
  const auto before_left = posture();
  ASSERT_EQ(KVS_SetGraspingMode2(id_, HT_LEFT, GRIP_5F_GRASP_W_HAND), KVSERR_OK);
  const std::set<std::string> left = changed(before_left, posture());
  ASSERT_EQ(left.size(), right.size());
  for (const std::string& name : right) {
    EXPECT_EQ(name.back(), 'R') << name;
    EXPECT_EQ(left.count(name), 0u) << name;
  }
  // The stretched hand differs from the closed one on the same joints.
  ASSERT_EQ(KVS_SetGraspingMode2(id_, HT_RIGHT, GRIP_MITTEN_LIKE_LONG), KVSERR_OK);
  for (const std::string& name : changed(before_left, posture())) {
    EXPECT_TRUE(right.count(name) || left.count(name)) << name;
  }

  t3DPoint centre{};
  ASSERT_EQ(KVS_GetGraspCenter(id_, HT_RIGHT, GRIP_5F_GRASP_W_HAND, &centre), KVSERR_OK);
  EXPECT_GT(std::abs(centre.x) + std::abs(centre.y) + std::abs(centre.z), 1);
  const auto now = posture();
  t3DPoint left_centre{};
  ASSERT_EQ(KVS_GetGraspCenter(id_, HT_LEFT, GRIP_5F_GRASP_W_HAND, &left_centre), KVSERR_OK);
  EXPECT_EQ(posture(), now);  // reading the centre moves nothing

  // The free grip and unknown hands or grips have no grasp type.
  struct Case {
    long hand, grip;
  };
  for (const Case& c :
       {Case{HT_RIGHT, GRIP_FREE}, Case{HT_RIGHT, 12345}, Case{0, GRIP_5F_GRASP_W_HAND}}) {
    EXPECT_EQ(KVS_GetGraspCenter(id_, c.hand, c.grip, &centre), KVSERR_UNSPECIFIED_ERROR);
    long result = 9;
    const Box box(hand_, 20);
    EXPECT_EQ(KVS_CloseHand(id_, c.hand, c.grip, box.list(), &result), KVSERR_UNSPECIFIED_ERROR);
  }
  EXPECT_EQ(KVS_SetGraspingMode2(id_, 7, GRIP_5F_GRASP_W_HAND), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_SetGraspingMode2(id_, HT_RIGHT, 99), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_SetGraspingMode2(id_ + 100, HT_RIGHT, GRIP_FREE), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_GetGraspCenter(id_, HT_RIGHT, GRIP_FREE, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsGraspTest, PreparedGraspLifecycle) {
  const Box box(hand_, 25);
  const t3DPoint target{hand_.x(), hand_.y(), hand_.z()};
  long result = 9;
  // Calc and DeInit before Init, even with a null point.
  EXPECT_EQ(
      KVS_AutoGraspCalc(id_, GRIP_5F_GRASP_W_HAND, nullptr, nullptr, nullptr, nullptr, &result),
      KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(
      KVS_AutoGraspCalc(id_, GRIP_5F_GRASP_W_HAND, &target, nullptr, nullptr, nullptr, &result),
      KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(result, 9);
  EXPECT_EQ(KVS_AutoGraspDeInit(id_), KVSERR_UNSPECIFIED_ERROR);

  const long shoulder = KvsId::getId(man_.getInnerModel().findJoint("GSR"));
  EXPECT_EQ(KVS_AutoGraspInit(id_, HT_RIGHT, shoulder, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_AutoGraspInit(id_, 3, shoulder, box.list()), KVSERR_UNSPECIFIED_ERROR);
  ASSERT_EQ(KVS_AutoGraspInit(id_, HT_RIGHT, shoulder, box.list()), KVSERR_OK);
  ASSERT_EQ(KVS_AutoGraspDeInit(id_), KVSERR_OK);
  // Without a joint the kernel chooses where the arm moves from.
  ASSERT_EQ(KVS_AutoGraspInit(id_, HT_RIGHT, 0, box.list()), KVSERR_OK);
  // Init twice: refused, before the pointer check; the first stays usable.
  EXPECT_EQ(KVS_AutoGraspInit(id_, HT_RIGHT, shoulder, nullptr), KVSERR_UNSPECIFIED_ERROR);

  ASSERT_EQ(
      KVS_AutoGraspCalc(id_, GRIP_5F_GRASP_W_HAND, &target, nullptr, nullptr, nullptr, &result),
      KVSERR_OK);
  EXPECT_GE(result, 0);
  EXPECT_LE(result, 2);
  EXPECT_EQ(KVS_AutoGraspCalc(id_, GRIP_FREE, &target, nullptr, nullptr, nullptr, &result),
            KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(
      KVS_AutoGraspCalc(id_, GRIP_5F_GRASP_W_HAND, nullptr, nullptr, nullptr, nullptr, &result),
      KVSERR_NULL_POINTER);
  // Closing the hand leaves the prepared grasp alone: it is still there to end.
  long closed = 9;
  ASSERT_EQ(KVS_CloseHand(id_, HT_RIGHT, GRIP_5F_GRASP_W_HAND, box.list(), &closed), KVSERR_OK);
  EXPECT_TRUE(closed == 0 || closed == 2) << closed;
  EXPECT_EQ(KVS_CloseHand(id_, HT_RIGHT, GRIP_5F_GRASP_W_HAND, box.list(), nullptr),
            KVSERR_NULL_POINTER);

  ASSERT_EQ(KVS_AutoGraspDeInit(id_), KVSERR_OK);
  EXPECT_EQ(KVS_AutoGraspDeInit(id_), KVSERR_UNSPECIFIED_ERROR);
  // So does an identifier that names no joint.
  ASSERT_EQ(KVS_AutoGraspInit(id_, HT_LEFT, 42, box.list()), KVSERR_OK);
  ASSERT_EQ(KVS_AutoGraspDeInit(id_), KVSERR_OK);
}

TEST_F(KvsGraspTest, GraspEndsWithItsManikinAndTheSession) {
  const Box box(hand_, 25);
  const t3DPoint target{hand_.x(), hand_.y(), hand_.z()};
  long result = 9;
  ASSERT_EQ(KVS_AutoGraspInit(id_, HT_RIGHT, 0, box.list()), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(id_), KVSERR_OK);
  // The grasp went with the manikin: nothing of it is reached (ASan).
  EXPECT_EQ(
      KVS_AutoGraspCalc(id_, GRIP_5F_GRASP_W_HAND, &target, nullptr, nullptr, nullptr, &result),
      KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_AutoGraspDeInit(id_), KVSERR_UNSPECIFIED_ERROR);

  const long other = Create("b");
  ASSERT_GT(other, 0);
  ASSERT_EQ(KVS_AutoGraspInit(other, HT_RIGHT, 0, box.list()), KVSERR_OK);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
  EXPECT_EQ(KVS_AutoGraspDeInit(other), KVSERR_UNSPECIFIED_ERROR);
}

TEST_F(KvsGraspTest, TimingLinesOnlyWhenAsked) {
  const Box box(hand_, 25);
  const t3DPoint target{hand_.x(), hand_.y(), hand_.z()};
  long result = 0;
  auto run = [&](long id) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(KVS_AutoGraspInit(id, HT_RIGHT, 0, box.list()), KVSERR_OK);
    EXPECT_EQ(
        KVS_AutoGraspCalc(id, GRIP_5F_GRASP_W_HAND, &target, nullptr, nullptr, nullptr, &result),
        KVSERR_OK);
    EXPECT_EQ(KVS_AutoGraspDeInit(id), KVSERR_OK);
    return testing::internal::GetCapturedStdout();
  };
  const std::string quiet = run(id_);
  EXPECT_EQ(quiet.find("KVS_AutoGrasp"), std::string::npos) << quiet;

  ASSERT_EQ(KVS_End(), KVSERR_OK);
  setenv("KORVEL_PERFORM_MEASURE_AUTOGRASP", "1", 1);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
  unsetenv("KORVEL_PERFORM_MEASURE_AUTOGRASP");
  const long id = Create("timed");
  ASSERT_GT(id, 0);
  const std::string timed = run(id);
  for (const char* label : {"KVS_AutoGraspInit", "KVS_AutoGraspCalc", "KVS_AutoGraspDeInit"}) {
    const std::size_t at = timed.find(label);
    ASSERT_NE(at, std::string::npos) << label << "\n" << timed;
    EXPECT_EQ(timed.find(label, at + 1), std::string::npos) << label;  // one line per call
  }
  // A refused call prints nothing.
  testing::internal::CaptureStdout();
  EXPECT_EQ(KVS_AutoGraspDeInit(id), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("KVS_AutoGraspDeInit"), std::string::npos);
}

}  // namespace KORVEL_UNITY_ID
