// The manikin facade's reference points and sliced-skin operations on the
// standard Man: creation of the three kinds and the name rule, listing and
// deleting, files and images with their record, what a refused or partly
// refused load leaves, and the skin point nearest to a location.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ngkernel/common_code/ref_point/body_part_ref_point.h"
#include "ngkernel/common_code/ref_point/body_point_ref_point.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_ref_point.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSCommonCode::NSSkin::SlicedSkin;
using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IRefPoint;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::SaveRestoreRegistry;

class ManikinRefPointsTest : public interface_test::StandardManTest {
 protected:
  SlicedSkin* Skin() {
    for (auto* object : man_->getAttachedObjects()) {
      if (auto* skin = dynamic_cast<SlicedSkin*>(object)) return skin;
    }
    return nullptr;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const IRefPoint& point : facade_.getRefPoints()) names.push_back(point.getName());
    return names;
  }
  // No creation is open: closing one more fails.
  static bool NoCreationOpen() {
    try {
      SaveRestoreRegistry::getInstance().endCreation();
    } catch (const NSModelFoundation::BaseException&) {
      return true;
    }
    return false;
  }
  // A rigid point, a skin point and a point on a joint.
  void MakeThree() {
    BodyPart part = facade_.findBodyPart("BEC");
    ASSERT_TRUE(part.isValid());
    IBodyPoint joint = facade_.findBodyPoint("GHUL");
    ASSERT_TRUE(joint.isValid());
    facade_.createRefPoint(part, joint.getWorldCoordinates(), "Rigid", true);
    // On the skin where one of its slice points stands.
    const auto* skin_point = Skin()->getSkinPoints().front();
    BodyPart skin_part(skin_point->getParentPtr(), false);
    facade_.createRefPoint(skin_part, skin_point->getWorldCoordinates(), "OnSkin", false);
    facade_.createRefPoint(joint, "OnJoint");
  }

  korvel_test::TempDir dir_;
};

TEST_F(ManikinRefPointsTest, ThreeKindsStandWhereTheyWereMade) {
  MakeThree();
  ASSERT_EQ(Names(), (std::vector<std::string>{"Rigid", "OnSkin", "OnJoint"}));
  const std::vector<IRefPoint> points = facade_.getRefPoints();
  EXPECT_NE(dynamic_cast<NSCommonCode::NSRefPoint::BodyPartRefPoint*>(points[0].getObject()),
            nullptr);
  EXPECT_NE(dynamic_cast<NSCommonCode::NSSkin::SlicedSkinRefPoint*>(points[1].getObject()),
            nullptr);
  EXPECT_NE(dynamic_cast<NSCommonCode::NSRefPoint::BodyPointRefPoint*>(points[2].getObject()),
            nullptr);
  const Point3d joint = facade_.findBodyPoint("GHUL").getWorldCoordinates();
  for (int i : {0, 2}) {
    IRefPoint p = points[i];
    EXPECT_LT((p.getWorldCoordinates() - joint).length(), 1e-9) << p.getName();
  }
  // Found by name, and on the manikin's body.
  EXPECT_EQ(facade_.findRefPoint("OnSkin").getObject(), points[1].getObject());
  EXPECT_TRUE(facade_.belongsToManikin(points[1]));

  // Moving: the rigid point goes, the body-point one stays on its joint.
  const Point3d target = joint + Vector3d(10, -20, 5);
  IRefPoint rigid = points[0];
  IRefPoint on_joint = points[2];
  facade_.setRefPointsCoords(rigid, target);
  facade_.setRefPointsCoords(on_joint, target);
  EXPECT_LT((rigid.getWorldCoordinates() - target).length(), 1e-9);
  EXPECT_LT((on_joint.getWorldCoordinates() - joint).length(), 1e-9);
}

TEST_F(ManikinRefPointsTest, NamesAreUniqueCaseSensitively) {
  BodyPart part = facade_.findBodyPart("BEC");
  const Point3d at = facade_.findBodyPoint("GHUL").getWorldCoordinates();
  facade_.createRefPoint(part, at, "Mark", true);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.createRefPoint(part, at, "Mark", false); }, &text), 60016);
  EXPECT_EQ(text, "RefPointName already exists");
  IBodyPoint joint = facade_.findBodyPoint("GHUL");
  EXPECT_EQ(ErrorOf([&] { facade_.createRefPoint(joint, "Mark"); }), 60016);
  facade_.createRefPoint(part, at, "mark", true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mark", "mark"}));
}

TEST_F(ManikinRefPointsTest, DeletingKeepsTheOrderOfTheOthers) {
  MakeThree();
  std::vector<IRefPoint> points = facade_.getRefPoints();
  facade_.delRefPoint(points[1]);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Rigid", "OnJoint"}));
  EXPECT_FALSE(facade_.findRefPoint("OnSkin").isValid());
}

TEST_F(ManikinRefPointsTest, WithoutSlicedSkin) {
  delete Skin();
  ASSERT_EQ(Skin(), nullptr);
  BodyPart part = facade_.findBodyPart("BEC");
  const Point3d at(0, 0, 0);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.createRefPoint(part, at, "Soft", false); }, &text), 60016);
  EXPECT_EQ(text, "SlicedSkin not found");
  EXPECT_TRUE(Names().empty());
  facade_.createRefPoint(part, at, "Hard", true);
  EXPECT_EQ(Names(), std::vector<std::string>{"Hard"});

  EXPECT_FALSE(facade_.findSkinSlice("anything").isValid());
  EXPECT_EQ(ErrorOf([&] { facade_.findBestMatchingSkinPoint(at, nullptr); }, &text), 90070);
  EXPECT_EQ(text, "SlicedSkin not found");
  std::map<std::string, Point2d> mesh;
  EXPECT_EQ(ErrorOf([&] { facade_.adaptSlicesToMesh({}, mesh); }), 90070);
}

TEST_F(ManikinRefPointsTest, FilesAndImagesGiveThePointsBack) {
  MakeThree();
  std::vector<Point3d> where;
  for (IRefPoint p : facade_.getRefPoints()) where.push_back(p.getWorldCoordinates());
  const std::string file = dir_.file("points.ref");
  std::string image;
  facade_.saveRefPoint(file);
  facade_.saveMemoryRefPoint(image);
  std::string name;
  Manikin::SaveState state = Manikin::UNSAVED;
  facade_.getRefPointFileName(name, state);
  EXPECT_EQ(state, Manikin::SAVED);
  EXPECT_EQ(name, file);

  auto check = [&] {
    ASSERT_EQ(Names(), (std::vector<std::string>{"Rigid", "OnSkin", "OnJoint"}));
    const std::vector<IRefPoint> points = facade_.getRefPoints();
    for (std::size_t i = 0; i < points.size(); ++i) {
      IRefPoint p = points[i];
      EXPECT_LT((p.getWorldCoordinates() - where[i]).length(), 1e-6) << p.getName();
    }
    EXPECT_TRUE(NoCreationOpen());
  };
  std::vector<IRefPoint> points = facade_.getRefPoints();
  facade_.delRefPoint(points[0]);
  EXPECT_TRUE(facade_.loadRefPoint(file));
  check();
  points = facade_.getRefPoints();
  facade_.delRefPoint(points[2]);
  facade_.loadMemoryRefPoint(image);
  check();

  // Moving a skin point clears the record.
  facade_.saveRefPoint(file);
  IRefPoint skin_point = facade_.findRefPoint("OnSkin");
  facade_.setRefPointsCoords(skin_point, where[1] + Vector3d(0, 0, 1));
  facade_.getRefPointFileName(name, state);
  EXPECT_EQ(state, Manikin::UNSAVED);
  facade_.setRefPointFileName("-");
  facade_.getRefPointFileName(name, state);
  EXPECT_EQ(state, Manikin::NO_FILE);
}

TEST_F(ManikinRefPointsTest, RefusedAndPartlyRefusedLoads) {
  MakeThree();
  const std::string posture = dir_.file("posture.pos");
  facade_.savePosture(posture);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.loadRefPoint(posture); }, &text), 90107);
  EXPECT_EQ(text, "Invalid RefPoint File");
  EXPECT_TRUE(NoCreationOpen());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Rigid", "OnSkin", "OnJoint"}));
  std::string image;
  facade_.saveMemoryPosture(image);
  EXPECT_EQ(ErrorOf([&] { facade_.loadMemoryRefPoint(image); }), 90107);
  EXPECT_TRUE(NoCreationOpen());
  EXPECT_NE(ErrorOf([&] { facade_.loadRefPoint(dir_.file("missing")); }), 0);
  EXPECT_TRUE(NoCreationOpen());

  // A stored point named like a body point of the manikin is skipped, the
  // others come back.
  BodyPart part = facade_.findBodyPart("BEC");
  facade_.createRefPoint(part, Point3d(0, 0, 0), "GHZ", true);
  const std::string file = dir_.file("clash.ref");
  facade_.saveRefPoint(file);
  EXPECT_FALSE(facade_.loadRefPoint(file));
  EXPECT_TRUE(NoCreationOpen());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Rigid", "OnSkin", "OnJoint"}));
  // A following valid file loads whole.
  facade_.saveRefPoint(file);
  EXPECT_TRUE(facade_.loadRefPoint(file));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Rigid", "OnSkin", "OnJoint"}));
}

TEST_F(ManikinRefPointsTest, NearestSkinPointAndSlices) {
  SlicedSkin* skin = Skin();
  ASSERT_NE(skin, nullptr);
  ASSERT_GT(skin->getSkinPoints().size(), 10u);
  // A point's own position finds it (or a point at the very same place).
  for (std::size_t i = 0; i < skin->getSkinPoints().size(); i += 97) {
    const auto* point = skin->getSkinPoints()[i];
    const Point3d at = point->getWorldCoordinates();
    const std::string found = facade_.findBestMatchingSkinPoint(at, nullptr);
    ASSERT_FALSE(found.empty());
    EXPECT_LT((skin->findSkinPoint(found)->getWorldCoordinates() - at).length(), 1e-12);
  }
  // Restricted to another body part: the nearest point of that part.
  const auto* first = skin->getSkinPoints().front();
  const Point3d at = first->getWorldCoordinates();
  const auto* other = skin->getSkinPoints().back();
  BodyPart part(other->getParentPtr(), false);
  ASSERT_NE(part.getName(), first->getParentPtr()->getName());
  double best = 1e300;
  std::string expected;
  for (const auto* p : skin->getSkinPoints()) {
    if (p->getParentPtr()->getName() != part.getName()) continue;
    const double d = (p->getWorldCoordinates() - at).length();
    if (d < best) best = d, expected = p->getName();
  }
  EXPECT_EQ(facade_.findBestMatchingSkinPoint(at, &part), expected);

  const std::string slice = skin->getSlices().front()->getName();
  EXPECT_EQ(facade_.findSkinSlice(slice).getName(), slice);
  EXPECT_FALSE(facade_.findSkinSlice("NoSuchSlice").isValid());
}

}  // namespace KORVEL_UNITY_ID
