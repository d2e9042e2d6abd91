// The mirror items of skin points and scale degrees of freedom: explicit
// pairs, side letters, "posZ"/"negZ", mirrored body parts and the ring
// numbering of slices that are their own mirror.
#include <string>

#include <gtest/gtest.h>

#include "ngkernel/common_code/skin/tests/skin_test_support.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using korvel_test::FixtureSkinOptions;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::SymmetryInfo;
using namespace skin_testing;

const SymmetryInfo<BodyPoint>& PointInfo(const BasicManikin& manikin) {
  return *manikin.findSymmetryInfo<BodyPoint>("Skin.BEC_1_1");
}

// The name of the mirror point of `name`, or "" for none.
std::string Mirror(const BasicManikin& manikin, const SlicedSkin& skin, const std::string& name) {
  const BodyPoint* mirror = PointInfo(manikin).findSymmetricItem(
      static_cast<const BodyPoint&>(*skin.findSkinPoint(name)));
  return mirror ? mirror->getName() : "";
}

TEST(SkinSymmetryTest, RingsThatAreTheirOwnMirror) {
  for (int n : {8, 7}) {
    FixtureSkinOptions options;
    options.parts = {"BEC", "Trunk"};
    options.stations = 1;
    options.points = n;
    SkinFixture f(options);
    ASSERT_NE(f.manikin->findSymmetryInfo<BodyPoint>("Skin.BEC_1_1"), nullptr);
    for (int k = 1; k <= n; ++k) {
      const std::string name = "BEC_1_" + std::to_string(k);
      const bool on_plane = k == 1 || (n % 2 == 0 && k == n / 2 + 1);
      const std::string expected = on_plane ? "" : "BEC_1_" + std::to_string(n - k + 2);
      EXPECT_EQ(Mirror(*f.manikin, *f.skin, name), expected) << n << " points, " << name;
      // The mirror points of the fixture are mirror images across y = 0.
      if (!on_plane) {
        const Point3d p = f.skin->findSkinPoint(name)->getLocalCoordinates();
        const Point3d q = f.skin->findSkinPoint(expected)->getLocalCoordinates();
        EXPECT_NEAR(p.y(), -q.y(), 1e-12);
        EXPECT_NEAR(p.z(), q.z(), 1e-12);
      }
    }
    // Explicit pairs: with itself, no mirror.
    EXPECT_EQ(Mirror(*f.manikin, *f.skin, "Trunk_1_3"), "");
    EXPECT_EQ(Mirror(*f.manikin, *f.skin, "Trunk_1_2"), "Trunk_1_" + std::to_string(n));
  }
}

TEST(SkinSymmetryTest, MirroredBodyPartsAndExplicitSlicePairs) {
  FixtureSkinOptions options;
  options.parts = {"LThigh", "RThigh", "BEC"};
  options.stations = 2;
  options.symmetry = {{"BEC_1", "BEC_2"}, {"BEC_2_3", "BEC_1_5"}};
  SkinFixture f(options);
  // Left and right thighs mirror each other point by point.
  EXPECT_EQ(Mirror(*f.manikin, *f.skin, "LThigh_2_3"), "RThigh_2_3");
  EXPECT_EQ(Mirror(*f.manikin, *f.skin, "RThigh_1_1"), "LThigh_1_1");
  // A slice with an explicit partner maps its points to the partner's.
  EXPECT_EQ(Mirror(*f.manikin, *f.skin, "BEC_1_4"), "BEC_2_4");
  EXPECT_EQ(Mirror(*f.manikin, *f.skin, "BEC_2_3"), "BEC_1_5");  // an explicit point pair first
}

TEST(SkinSymmetryTest, DegreesOfFreedomByNamingRules) {
  FixtureSkinOptions options;
  options.parts = {"LThigh", "RThigh", "Trunk"};
  options.stations = 1;
  SkinFixture f(options);
  const auto* info = f.manikin->findSymmetryInfo<DegreeOfFreedom>("Skin.ThighL_1-posX");
  ASSERT_NE(info, nullptr);
  auto* sym = dynamic_cast<const SlicedSkin::SkinSymInfo*>(info);
  ASSERT_NE(sym, nullptr);
  struct Case {
    const char* name;
    const char* mirror;
  } cases[] = {
      {"ThighL_1-posX", "ThighR_1-posX"},
      {"ThighL_1-posZ", "ThighR_1-negZ"},
      {"ThighR_1-negZ", "ThighL_1-posZ"},
      {"Trunk_1-posZ", "Trunk_1-negZ"},
      {"Trunk_1-posX", ""},
      {"Trunk_1-posY", "Trunk_1-negY"},  // explicit
      {"NoUnderscore-posZ", ""},
      {"_L-posZ", "_L-negZ"},
      {"ThighL_1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sym->symmetricDOFName(c.name), c.mirror) << c.name;
  const DegreeOfFreedom& left = f.skin->findSlice("LThigh_1")->getDOF(4);
  const DegreeOfFreedom* right = info->findSymmetricItem(left);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(*right, f.skin->findSlice("RThigh_1")->getDOF(5));
  EXPECT_FALSE(info->isRangeInvertedForSymmetricItem(left));
  EXPECT_EQ(info->findSymmetricItem(f.skin->findSlice("Trunk_1")->getDOF(0)), nullptr);
  EXPECT_EQ(sym->clone(), nullptr);  // not provided
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
