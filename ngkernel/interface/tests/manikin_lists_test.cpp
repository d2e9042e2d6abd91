// The manikin facade's lookups and lists on the standard bodies, each list
// checked against an independent walk of the kernel manikin.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/ref_point/point_container.h"
#include "ngkernel/common_code/skin/skin.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/symmetry_info.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IManSurf;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::ITamberPoint;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::AttachedObject;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SimpleBodyPart;

// Reduces facades to the addresses of their kernel objects, with nullptr for an empty facade, so
// that lists of different facade types can be compared for content and order. Addresses compared
// as void pointers must come from the same subobject, or one object could appear as two.
template <class F>
std::vector<const void*> Objects(const std::vector<F>& facades) {
  std::vector<const void*> objects;
  for (const F& facade : facades) objects.push_back(facade.getObject());
  return objects;
}

// Adds to the standard man a helper for choosing attached objects. The tests build the expected
// list from the kernel manikin themselves and compare it with the facade's answer by object
// address, so order and duplicates count as well.
class ManikinListsTest : public interface_test::StandardManTest {
 protected:
  // The names of the attached objects that hold body points.
  std::vector<std::string> ObjectsWithPoints() const {
    std::vector<std::string> names;
    for (const AttachedObject* object : man_->getAttachedObjects()) {
      // An object whose range of body points is empty is left out. The names keep the order of the
      // attached objects, on which the expected lists below rely.
      if (object->begin<BodyPoint>() != object->end<BodyPoint>())
        names.push_back(object->getName());
    }
    return names;
  }
};

TEST_F(ManikinListsTest, SkeletonPointsAndJointsAgreeWithAWalkOfTheModel) {
  const std::vector<std::string> objects = ObjectsWithPoints();
  ASSERT_FALSE(objects.empty());
  std::vector<const void*> skeleton, joints, attached;
  auto& inner = man_->getInnerModel();
  for (auto it = inner.begin<BodyPoint>(); it != inner.end<BodyPoint>(); ++it) {
    // The two casts are independent, so a point that is both a skeleton point and a joint goes
    // into both lists.
    if (dynamic_cast<const NSModelFoundation::SkeletonPoint*>(&*it)) skeleton.push_back(&*it);
    if (dynamic_cast<const NSModelFoundation::Joint*>(&*it)) joints.push_back(&*it);
  }
  ASSERT_FALSE(joints.empty());
  // There must be skeleton points that are not joints, or the two lists could not be told apart.
  ASSERT_GT(skeleton.size(), joints.size());
  std::vector<const void*> attached_joints;
  for (const AttachedObject* object : man_->getAttachedObjects()) {
    for (auto it = object->begin<BodyPoint>(); it != object->end<BodyPoint>(); ++it) {
      // Of the attached objects every body point is kept, whatever its type, while joints are also
      // gathered separately for the joint list.
      attached.push_back(&*it);
      if (dynamic_cast<const NSModelFoundation::Joint*>(&*it)) attached_joints.push_back(&*it);
    }
  }

  // Two elements already there: the count includes them.
  std::vector<IBodyPoint> points(2, IBodyPoint(nullptr, false));
  // The function appends and returns the new length of the list, not the number added: with 40
  // skeleton points it would return 42.
  EXPECT_EQ(facade_.getListOfSkeletonPoints({}, points), long(2 + skeleton.size()));
  std::vector<const void*> expected = {nullptr, nullptr};
  expected.insert(expected.end(), skeleton.begin(), skeleton.end());
  EXPECT_EQ(Objects(points), expected);

  // With every attached object of points (and an unknown name, skipped):
  // all their body points, not only skeleton points.
  std::vector<std::string> named = objects;
  // The unknown name goes in second place, which exists because the list was checked not to be
  // empty. If more objects follow, skipping it must not end the search.
  named.insert(named.begin() + 1, "NoSuchObject");
  points.clear();
  EXPECT_EQ(facade_.getListOfSkeletonPoints(named, points),
            long(skeleton.size() + attached.size()));
  expected = skeleton;
  expected.insert(expected.end(), attached.begin(), attached.end());
  EXPECT_EQ(Objects(points), expected);

  std::vector<IJoint> joint_list;
  // Joints are filtered in the attached objects too, unlike the list of skeleton points, which
  // takes all their body points. In both lists the inner model comes first.
  EXPECT_EQ(facade_.getListOfJoints(named, joint_list),
            long(joints.size() + attached_joints.size()));
  expected = joints;
  expected.insert(expected.end(), attached_joints.begin(), attached_joints.end());
  EXPECT_EQ(Objects(joint_list), expected);
}

TEST_F(ManikinListsTest, PointFiltersPassWhatTheirModeSays) {
  const std::vector<std::string> objects = ObjectsWithPoints();
  // Make both activities and a further name occur.
  std::vector<BodyPoint*> all;
  // Collects the points object by object in the order of the names, which is the order the
  // facade's lists are expected to have.
  for (const std::string& name : objects) {
    AttachedObject* object = man_->findAttachedObject(name);
    for (auto it = object->begin<BodyPoint>(); it != object->end<BodyPoint>(); ++it) {
      all.push_back(&*it);
    }
  }
  // The next lines change the points 0, 1 and 2, so at least three are needed.
  ASSERT_GE(all.size(), 3u);
  all[0]->setActivity(IBodyPoint::ACTIVE);
  all[1]->setActivity(IBodyPoint::INACTIVE);
  // The name is set under the point's generic name, which getGenName supplies. It gives mode 3 a
  // point that has a further name.
  man_->setUserDefName(man_->getGenName(*all[2]), "MyFavouritePoint");

  // Pairs each mode with an independent rule for the points it passes. The lambdas capture
  // nothing, which lets them convert to plain function pointers.
  const struct {
    int mode;
    bool (*keep)(const KorvelManikin&, const BodyPoint&);
  } cases[] = {
      {0, [](const KorvelManikin&, const BodyPoint&) { return true; }},
      {1, [](const KorvelManikin&, const BodyPoint& p) { return p.getActivity() == 0; }},
      {2, [](const KorvelManikin&, const BodyPoint& p) { return p.getActivity() == 1; }},
      {3, [](const KorvelManikin& m,
             const BodyPoint& p) { return !m.getAllNames(p.getName()).empty(); }},
      {7, [](const KorvelManikin&, const BodyPoint&) { return false; }},
  };
  std::set<std::size_t> sizes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The cast lets the table hold plain numbers, including 7, for which no point is to pass.
    const auto mode = static_cast<Manikin::SkinPointMode>(c.mode);
    // The leading null stands for the element already in the list passed to the facade, so the
    // expected list covers both keeping old elements and appending new ones.
    std::vector<const void*> expected = {nullptr};
    std::vector<const void*> expected_skin = {nullptr};
    for (BodyPoint* point : all) {
      if (!c.keep(*man_, *point)) continue;
      expected.push_back(point);
      // The skin point list uses the same mode and order but takes only those points that are skin
      // points.
      if (dynamic_cast<NSCommonCode::NSSkin::SkinPoint*>(point)) expected_skin.push_back(point);
    }
    std::vector<IBodyPoint> points = {IBodyPoint(nullptr, false)};
    EXPECT_EQ(facade_.getListOfBodyPoints(objects, points, mode), long(expected.size()));
    EXPECT_EQ(Objects(points), expected);
    // The counting functions take no list and give just the number of matches, hence one less: if
    // 5 points pass, the list function returns 6 and this one 5.
    EXPECT_EQ(facade_.getNumOfBodyPoints(objects, mode), long(expected.size() - 1));
    std::vector<ISkinPoint> skin = {ISkinPoint(nullptr, false)};
    EXPECT_EQ(facade_.getListOfSkinPoints(objects, skin, mode), long(expected_skin.size()));
    EXPECT_EQ(Objects(skin), expected_skin);
    EXPECT_EQ(facade_.getNumOfSkinPoints(objects, mode), long(expected_skin.size() - 1));
    // Keeps each distinct length once. Mode 7 gives length 1, the null alone, and mode 0 the
    // longest list; at least four different lengths among the five modes are asked for.
    sizes.insert(expected.size());
  }
  EXPECT_GE(sizes.size(), 4u);  // the modes really differ on this manikin
}

// Unlike the other point lists, this one returns how many elements were added and not the new
// length. With 3 elements there before and 4 points in the container, the list has 7 elements and
// the result is 4.
TEST_F(ManikinListsTest, TamberPointsReturnTheNumberAppended) {
  AttachedObject* container = man_->findAttachedObject("TamberPointContainer");
  ASSERT_NE(container, nullptr);  // the model definition brings one
  std::vector<const void*> expected(3, nullptr);
  for (auto it = container->begin<NSKorvel::TamberPoint>();
       it != container->end<NSKorvel::TamberPoint>(); ++it) {
    expected.push_back(&*it);
  }
  // More than the three nulls are required, so that an empty container cannot make the test
  // succeed trivially.
  ASSERT_GT(expected.size(), 3u);
  std::vector<ITamberPoint> points(3, ITamberPoint(nullptr, false));
  EXPECT_EQ(facade_.getListOfTamberPoints(points), long(expected.size() - 3));
  EXPECT_EQ(Objects(points), expected);
  // The kernel object is deleted directly, after which the manikin no longer finds it by name. The
  // pointer must not be used from here on.
  delete container;  // leaves the manikin
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.getListOfTamberPoints(points); }, &text), 90070);
  EXPECT_EQ(text, "TamberPointContainer not found");
}

TEST_F(ManikinListsTest, BodyPartsSurfacesAndRenderablesInManikinOrder) {
  std::vector<BodyPart> parts;
  const long n = facade_.getListOfSimpleBodyParts(parts);
  // Also serves below as the set of parents for which surfaces are counted.
  std::vector<const void*> expected;
  for (auto it = man_->begin<SimpleBodyPart>(); it != man_->end<SimpleBodyPart>(); ++it) {
    expected.push_back(&*it);
  }
  EXPECT_EQ(n, long(expected.size()));
  EXPECT_EQ(Objects(parts), expected);

  // Every surface description whose parent is one of the parts turns up
  // once, under that parent.
  std::size_t surfaces = 0, listed = 0;
  for (auto it = man_->begin<NSModelFoundation::SurfDescr>();
       it != man_->end<NSModelFoundation::SurfDescr>(); ++it) {
    // Surface descriptions with another parent are not counted, as asking part by part cannot
    // reach them.
    if (std::find(expected.begin(), expected.end(), it->getParent()) != expected.end()) ++surfaces;
  }
  for (const BodyPart& part : parts) {
    for (const IManSurf& surface : facade_.getManSurfs(part)) {
      // Each surface must come under its own parent, and the total must match the count from the
      // walk, so a surface missing from the lists shows up in the comparison after the loops.
      EXPECT_EQ(surface.getObject()->getParent(), part.getObject());
      ++listed;
    }
  }
  EXPECT_EQ(listed, surfaces);

  std::vector<IRenderable> renderables;
  // The inner model is always the first renderable and the attached objects follow, so two
  // attached objects would give 3.
  EXPECT_EQ(facade_.getListOfRenderables(renderables), long(1 + man_->getAttachedObjects().size()));
  // The cast picks the base subobject that the facade refers to; the address of the whole inner
  // model may be a different one.
  EXPECT_EQ(renderables[0].getObject(),
            static_cast<NSModelFoundation::RenderInfoContainer*>(&man_->getInnerModel()));
  EXPECT_EQ(facade_.findRenderable("InnerModel").getObject(), renderables[0].getObject());
  EXPECT_EQ(man_->getAttachedObjects().size() + 1, renderables.size());  // nothing attached
  // An unknown name is no error here: the result is a facade without an object.
  EXPECT_FALSE(facade_.findRenderable("NoSuchRenderable").isValid());
}

TEST_F(ManikinListsTest, FindRenderableAttachesAListedExternalObject) {
  korvel_test::TempDir dir;
  const std::string file = dir.path() + "/Tray.geom";
  {
    // The tray needs a manikin to be constructed with. Both are gone at the end of the block, so
    // the test goes on with nothing but the file.
    KorvelManikin scratch("Scratch", "Man");
    NSCommonCode::ExternalObject tray(
        "Tray", scratch, std::vector<std::vector<Point3d>>{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
    NSModelFoundation::ModelFile(file).save(tray, NSModelFoundation::ModelFile::Plain);
  }
  man_->getExternalObjects().addDefinition("Tray", file);
  // Adding the definition records just a name and a file. This makes sure the object is not
  // attached yet, so that finding it is what attaches it.
  ASSERT_EQ(man_->findAttachedObject("Tray"), nullptr);
  const IRenderable found = facade_.findRenderable("Tray");
  ASSERT_TRUE(found.isValid());
  std::vector<IRenderable> renderables;
  facade_.getListOfRenderables(renderables);
  // A newly attached object goes to the end of the list.
  EXPECT_EQ(renderables.back().getObject(), found.getObject());
  // A second search must give the object already attached instead of loading another from the
  // file.
  EXPECT_EQ(facade_.findRenderable("Tray").getObject(), found.getObject());
}

TEST_F(ManikinListsTest, LookupsGiveTheKernelObjectOrAnInvalidFacade) {
  EXPECT_EQ(facade_.findJoint("GHUL").getObject(), man_->find<NSModelFoundation::Joint>("GHUL"));
  EXPECT_TRUE(facade_.findJoint("GHUL").isValid());
  EXPECT_TRUE(facade_.findBodyPart("Pelvis").isValid());
  EXPECT_TRUE(facade_.findBodyPoint("GHUL").isValid());
  EXPECT_TRUE(facade_.belongsToManikin(facade_.findBodyPart("Pelvis")));
  EXPECT_TRUE(facade_.belongsToManikin(facade_.findBodyPoint("GHUL")));
  // Tries a bare name and one qualified with an existing owner, as a name may fail at either part.
  // None of these lookups raises an error.
  for (const char* unknown : {"NoSuchThing", "InnerModel.NoSuchThing"}) {
    EXPECT_FALSE(facade_.findBodyPoint(unknown).isValid());
    EXPECT_FALSE(facade_.findBodyPart(unknown).isValid());
    EXPECT_FALSE(facade_.findJoint(unknown).isValid());
    EXPECT_FALSE(facade_.findSkinPoint(unknown).isValid());
    EXPECT_FALSE(facade_.findRefPoint(unknown).isValid());
  }
  // Surfaces differ from the other lookups: a known owner without such a surface gives an invalid
  // facade, but an unknown owner raises an error.
  EXPECT_FALSE(facade_.findManSurf("InnerModel.Anything").isValid());
  EXPECT_NE(ErrorOf([&] { facade_.findManSurf("NoSuchOwner.Anything"); }), 0);

  Manikin other = KorvelFactory::getInstance()->createManikin("Eve", "Woman");
  // Both manikins have a part of this name, so membership has to be decided by the object and not
  // by its name.
  EXPECT_FALSE(facade_.belongsToManikin(other.findBodyPart("Pelvis")));
  other.destroy();
  other.destroy();  // the second does nothing
  EXPECT_FALSE(other.isValid());
}

TEST_F(ManikinListsTest, SymmetryIsAnInvolutionOverEveryPairedObject) {
  int pairs = 0;
  auto check = [&](const std::string& name) {
    // An empty answer means that the object has no counterpart. Such objects are neither counted
    // nor checked.
    const std::string mirror = facade_.findSymmetricalObject(name);
    if (mirror.empty()) return;
    ++pairs;
    // Mirroring twice must lead back to the start: GHUL gives GHUR, and GHUR gives GHUL.
    EXPECT_EQ(facade_.findSymmetricalObject(mirror), name) << name << " -> " << mirror;
  };
  auto& inner = man_->getInnerModel();
  for (auto it = inner.begin<BodyPoint>(); it != inner.end<BodyPoint>(); ++it) check(it->getName());
  for (auto it = inner.begin<NSModelFoundation::AbstractBodyPart>();
       it != inner.end<NSModelFoundation::AbstractBodyPart>(); ++it) {
    check(it->getName());
  }
  for (auto it = inner.begin<DegreeOfFreedom>(); it != inner.end<DegreeOfFreedom>(); ++it) {
    check(it->getName());
  }
  // Each side is counted when the walk reaches it, so GHUL and GHUR together add 2. The bound
  // keeps the test from succeeding when hardly any object has a counterpart.
  EXPECT_GT(pairs, 50);
  EXPECT_EQ(facade_.findSymmetricalObject("GHUL"), "GHUR");
  EXPECT_EQ(facade_.findSymmetricalObject("GHUL-x"), "GHUR-x");
  EXPECT_EQ(facade_.findSymmetricalObject("NoSuchThing"), "");
  // The inverted flag answers as the kernel's information does.
  const auto* info = man_->findSymmetryInfo<DegreeOfFreedom>("GHUL-x");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(facade_.isSymDOFInverted("GHUL-z"),
            info->isRangeInvertedForSymmetricItem(*man_->find<DegreeOfFreedom>("GHUL-z")));
}

TEST_F(ManikinListsTest, CallerAttributesTaskAndNames) {
  std::string text;
  // Reading an attribute that was never set raises 33, and the error text is the attribute's name.
  EXPECT_EQ(ErrorOf([&] { facade_.getStringAttribute("Colour"); }, &text), 33);
  EXPECT_EQ(text, "Colour");
  facade_.setStringAttribute("Colour", "red");
  // Setting the same name again replaces the value, so "blue" is read back.
  facade_.setStringAttribute("Colour", "blue");
  EXPECT_EQ(facade_.getStringAttribute("Colour"), "blue");
  // The kernel keeps the attribute under the caller's name with "OOIf-" in front. The cast gives
  // null both for a missing attribute and for one of another type, so the ASSERT covers both.
  const auto* stored = dynamic_cast<const NSModelFoundation::StringAttr*>(
      man_->getAttrList().findAttribute("OOIf-Colour"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->get(), "blue");

  EXPECT_TRUE(facade_.getTask().isValid());
  EXPECT_EQ(facade_.getPostureModel(), "");
  facade_.setUserdefName("InnerModel.GHUL", "LeftShoulder");
  // The entry put in beforehand must be gone afterwards: the map is replaced, whereas the list
  // functions append. The result leads from the user's name to the generic one.
  std::map<std::string, std::string> names = {{"stale", "entry"}};
  facade_.getUserDefNames(names);
  EXPECT_EQ(names, (std::map<std::string, std::string>{{"LeftShoulder", "InnerModel.GHUL"}}));
  const std::vector<std::string> all = facade_.getAllNames("InnerModel.GHUL");
  EXPECT_NE(std::find(all.begin(), all.end(), "LeftShoulder"), all.end());

  // A manikin without task: 33 for the task and for a prediction.
  KorvelManikin bare("Bare", "Man");
  Manikin facade(&bare, false);
  EXPECT_EQ(ErrorOf([&] { facade.getTask(); }, &text), 33);
  EXPECT_EQ(text, "Manikin is missing its restriction set");
  // A prediction needs the task as well, so it fails with the same code.
  EXPECT_EQ(ErrorOf([&] { facade.createPosturePrediction(); }), 33);

  // The prediction belongs to the caller.
  const auto prediction = facade_.createPosturePrediction();
  ASSERT_TRUE(prediction.isValid());
  // The facade does not free the prediction, so the caller deletes the kernel object, and the
  // facade must not be used after that.
  delete prediction.getObject();
}

}  // namespace KORVEL_UNITY_ID
