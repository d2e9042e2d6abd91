// The body parts of a manikin and the name tests through the flat
// interface, checked against the manikin facade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::Manikin;

class KvsElementsTest : public kvs_test::KvsSession {};

TEST_F(KvsElementsTest, ElementsAndTheirStartJoints) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin man = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  std::vector<BodyPart> parts;
  man.getListOfSimpleBodyParts(parts);
  ASSERT_FALSE(parts.empty());
  tNameList names{};
  ASSERT_EQ(KVS_GetElementNames(id, &names), KVSERR_OK);
  ASSERT_EQ(names.count, static_cast<long>(parts.size()));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(names.names[i], parts[i].getName());
    long joint = 0;
    ASSERT_EQ(KVS_GetStartJoint(id, names.names[i], &joint), KVSERR_OK);
    EXPECT_EQ(joint, KvsId::getId(parts[i].getStartJoint())) << names.names[i];
  }
  tListObject object{};
  object.names = names;
  DestroyListObjectCont(&object, LT_NAMES);

  long joint = 5;
  EXPECT_EQ(KVS_GetStartJoint(id, "NoSuchPart", &joint), KVSERR_UNKNOWN_ELEMENT_NAME);
  EXPECT_EQ(joint, -1);
  EXPECT_EQ(KVS_GetStartJoint(id, nullptr, &joint), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetElementNames(id, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetElementNames(id + 100, &names), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(names.count, 0);
}

TEST_F(KvsElementsTest, NameTestsAnswerForEveryKind) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin man = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  auto flag = [&](long (*test)(long, const char*, long*), const std::string& name) {
    long value = 7;
    EXPECT_EQ(test(id, name.c_str(), &value), KVSERR_OK) << name;
    return value;
  };
  std::vector<IJoint> joints;
  man.getListOfJoints({}, joints);
  ASSERT_FALSE(joints.empty());
  EXPECT_EQ(flag(KVS_IsJoint, joints.front().getName()), 1);
  EXPECT_EQ(flag(KVS_IsSkinPoint, joints.front().getName()), 0);

  std::vector<std::string> objects;
  std::vector<IRenderable> renderables;
  man.getListOfRenderables(renderables);
  for (const IRenderable& r : renderables) {
    if (r.getName() != "InnerModel") objects.push_back(r.getName());
  }
  std::vector<ISkinPoint> skin;
  man.getListOfSkinPoints(objects, skin, Manikin::ALL_POINTS);
  ASSERT_FALSE(skin.empty());
  const std::string skin_name = man.getGenName(skin.front());
  EXPECT_EQ(flag(KVS_IsSkinPoint, skin_name), 1);
  EXPECT_EQ(flag(KVS_IsJoint, skin_name), 0);
  EXPECT_EQ(flag(KVS_IsReferencePoint, skin_name), 0);

  for (auto test : {KVS_IsJoint, KVS_IsSkinPoint, KVS_IsReferencePoint, KVS_IsModelStart}) {
    EXPECT_EQ(flag(test, "NoSuchName"), 0);
    long value = 0;
    EXPECT_EQ(test(id, nullptr, &value), KVSERR_NULL_POINTER);
    EXPECT_EQ(test(id, "x", nullptr), KVSERR_NULL_POINTER);
  }

  // Points of the start element, and one elsewhere.
  std::vector<IBodyPoint> points;
  man.getListOfSkeletonPoints({}, points);
  int on_start = 0, elsewhere = 0;
  for (IBodyPoint& point : points) {
    const bool start = point.getParent().getName() == "STE";
    EXPECT_EQ(flag(KVS_IsModelStart, point.getName()), start ? 1 : 0) << point.getName();
    (start ? on_start : elsewhere)++;
  }
  EXPECT_GT(on_start, 0);
  EXPECT_GT(elsewhere, 0);
}

}  // namespace
