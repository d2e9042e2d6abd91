// The inner model's drawing of its skeleton: one point per body point and a
// line from every point of a part to the joint the part hangs on, at the
// points' current world positions.
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using Names = std::set<std::pair<std::string, std::string>>;

// The skeleton lines as (point, joint) names.
Names LineNames(const InnerModel& model) {
  Names names;
  for (const RenderId<Line3d>* id : model.findRenderInfo<Line3d>()->getRenderIds()) {
    const auto& line = dynamic_cast<const BPBasedLineRenderId&>(*id);
    names.emplace(line.getBodyPoint1().getName(), line.getBodyPoint2().getName());
  }
  return names;
}

// Every render id draws at the world positions of its body points.
void ExpectDrawnAtThePoints(const InnerModel& model) {
  for (const RenderId<Point3d>* id : model.findRenderInfo<Point3d>()->getRenderIds()) {
    const auto& point = dynamic_cast<const BPBasedPointRenderId&>(*id);
    EXPECT_EQ(point.get(), point.getBodyPoint().getWorldCoordinates());
    EXPECT_EQ(&point.getBodyPart(), &point.getBodyPoint().getParent());
  }
  for (const RenderId<Line3d>* id : model.findRenderInfo<Line3d>()->getRenderIds()) {
    const auto& line = dynamic_cast<const BPBasedLineRenderId&>(*id);
    EXPECT_EQ(line.get().p1, line.getBodyPoint1().getWorldCoordinates());
    EXPECT_EQ(line.get().p2, line.getBodyPoint2().getWorldCoordinates());
    // Drawn with the part of the point, which hangs on the joint.
    EXPECT_EQ(line.getBodyPart().getStartJoint(), &line.getBodyPoint2());
  }
}

TEST(InnerModelRenderTest, SkeletonPointsAndLinesFollowThePosture) {
  InnerModel model("Body", manikin_testing::MakeSkeleton());
  ASSERT_EQ(model.getRenderInfos().size(), 2u);
  EXPECT_EQ(model.findRenderInfo<Triangle3d>(), nullptr);

  // Every body point once, in traversal order, without material.
  const auto& points = model.findRenderInfo<Point3d>()->getRenderIds();
  std::vector<const BodyPoint*> expected;
  for (auto it = model.begin<BodyPoint>(), end = model.end<BodyPoint>(); it != end; ++it) {
    expected.push_back(&*it);
  }
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(&dynamic_cast<const BPBasedPointRenderId&>(*points[i]).getBodyPoint(), expected[i]);
    EXPECT_EQ(points[i]->getMaterialIndex(), -1);
  }
  // The start part hangs on no joint and draws no line.
  EXPECT_EQ(LineNames(model), Names({{"HipL", "GHZ"},
                                     {"HipR", "GHZ"},
                                     {"LWS", "GHZ"},
                                     {"Head", "LWS"},
                                     {"KneeL", "HipL"},
                                     {"LAnkle", "KneeL"},
                                     {"KneeR", "HipR"},
                                     {"RAnkle", "KneeR"}}));
  EXPECT_EQ(model.findRenderInfo<Line3d>()->getRenderIds().size(), 8u);

  ExpectDrawnAtThePoints(model);
  const Point3d ankle = model.find<BodyPoint>("LAnkle")->getWorldCoordinates();
  model.find<Joint>("HipL")->setCurrentValue(1, 0.8);
  model.translate(Vector3d(0, 0, 25));
  EXPECT_GT((model.find<BodyPoint>("LAnkle")->getWorldCoordinates() - ankle).length(), 10.0);
  ExpectDrawnAtThePoints(model);
}

TEST(InnerModelRenderTest, CopyDrawsItsOwnSkeleton) {
  InnerModel model("Body", manikin_testing::MakeSkeleton());
  std::unique_ptr<InnerModel> copy(model.clone());
  EXPECT_EQ(LineNames(*copy), LineNames(model));
  for (const RenderId<Line3d>* id : copy->findRenderInfo<Line3d>()->getRenderIds()) {
    const auto& line = dynamic_cast<const BPBasedLineRenderId&>(*id);
    EXPECT_EQ(&line.getBodyPoint1(), copy->find<BodyPoint>(line.getBodyPoint1().getName()));
    EXPECT_EQ(&line.getBodyPoint2(), copy->find<BodyPoint>(line.getBodyPoint2().getName()));
  }
  copy->find<Joint>("KneeL")->setCurrentValue(0, 1.2);
  ExpectDrawnAtThePoints(*copy);
  ExpectDrawnAtThePoints(model);
}

// The drawing is built once: a point added later is not drawn, and a point
// destroyed later is no longer drawn (nothing refers to it then).
TEST(InnerModelRenderTest, PointsAddedOrDestroyedLater) {
  InnerModel model("Body", manikin_testing::MakeSkeleton());
  const std::size_t before = model.findRenderInfo<Point3d>()->getRenderIds().size();
  new SkeletonPoint(*model.find<SimpleBodyPart>("Trunk"), "Late");
  EXPECT_NE(model.find<BodyPoint>("Late"), nullptr);
  EXPECT_EQ(model.findRenderInfo<Point3d>()->getRenderIds().size(), before);

  delete model.find<BodyPoint>("Head");
  delete model.find<BodyPoint>("Late");
  EXPECT_EQ(model.findRenderInfo<Point3d>()->getRenderIds().size(), before - 1);
  Names lines = LineNames(model);
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.count({"Head", "LWS"}), 0u);
  EXPECT_EQ(model.getRenderInfos().size(), 2u);
  model.find<Joint>("LWS")->setCurrentValue(1, 0.3);
  ExpectDrawnAtThePoints(model);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
