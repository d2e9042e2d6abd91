// Manikin structure: attached objects (registration, save flags, look-up,
// order of destruction), manikin-wide iteration, active body points,
// persistence, copies, change forwarding, and a first end-to-end kinematics
// check: driving the joints of a chain moves a body point onto a target.
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/numeric/ublas/lu.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/finite_diff.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::XmlDocument;
using manikin_testing::MakeManikin;
using manikin_testing::ManikinError;
using manikin_testing::PointBag;

// Takes the elements in iteration order, so comparing two results checks the order as well as the
// content. An empty range gives an empty vector.
template <class It>
std::vector<std::string> Names(It first, It last) {
  std::vector<std::string> result;
  for (; first != last; ++first) result.push_back(first->getName());
  return result;
}

// Keeps the address of each received change id, in order of arrival. Counting compares addresses
// too, so an id is recognised only as the same object, for instance the static
// BasicManikin::kNameChanged, and not by its value. One recorder can be registered for several
// changes at once.
struct Recorder : ChangeListener {
  void receiveMsg(const ChangeSender&, const Change& change) override {
    ids.push_back(&change.getId());
  }
  int count(const ChangeId& id) const {
    return static_cast<int>(std::count(ids.begin(), ids.end(), &id));
  }
  std::vector<const ChangeId*> ids;
};

// A bag whose destruction is written into a shared log.
class LoggedBag : public PointBag {
 public:
  LoggedBag(const std::string& name, BasicManikin& manikin, std::vector<std::string>& log)
      : PointBag(name, manikin), log_(log) {}
  // The name is still readable here, because the base class is destroyed only after this body has
  // run.
  ~LoggedBag() override { log_.push_back(getName()); }

 private:
  // Held by reference, so the log must outlive the bag. A test has to declare it before the
  // manikin that destroys the bag.
  std::vector<std::string>& log_;
};

TEST(BasicManikinTest, AttachedObjectsAreRegisteredFoundAndRemoved) {
  auto manikin = MakeManikin();
  Recorder recorder;
  manikin->addListener(&recorder, BasicManikin::kAttachedObjectChanged);
  manikin->addListener(&recorder, BasicManikin::kNameChanged);
  auto* first = new PointBag("First", *manikin);
  EXPECT_EQ(recorder.count(BasicManikin::kAttachedObjectChanged), 1);
  EXPECT_EQ(recorder.count(BasicManikin::kNameChanged), 1);
  auto* second = new PointBag("Second", *manikin);
  EXPECT_EQ(manikin->getAttachedObjects(), (BasicManikin::AttachedObjects{first, second}));
  EXPECT_EQ(&first->getManikin(), manikin.get());
  EXPECT_FALSE(manikin->isNotSaved(first));
  // The object is already attached, so this call changes its save flag from saved to not saved and
  // adds no second entry. The size check further down still finds two objects.
  manikin->registerAttachedObject(second, true);
  EXPECT_TRUE(manikin->isNotSaved(second));
  EXPECT_EQ(manikin->findAttachedObject("Second"), second);
  EXPECT_EQ(&manikin->findAttachedObjectRef("First"), first);
  EXPECT_EQ(manikin->findAttachedObject("Third"), nullptr);
  manikin->setOwnerAlias("Second", "Alias");
  // The alias is translated to the object's own name, and the object stays reachable under both.
  EXPECT_EQ(manikin->findAttachedObject("Alias"), second);

  // A second object of a name in use is refused; the first stays.
  EXPECT_EQ(ManikinError([&] { new PointBag("First", *manikin); }),
            std::make_pair(20010L, std::string("First")));
  // The exception leaves the constructor, so no second "First" exists and nothing of it may remain
  // in the list.
  EXPECT_EQ(manikin->getAttachedObjects().size(), 2u);

  // Deleting the object is all it takes to detach it. The manikin must drop the pointer by itself,
  // or its own destructor would delete the object again.
  delete first;
  EXPECT_EQ(manikin->getAttachedObjects(), (BasicManikin::AttachedObjects{second}));
  // Two attachments account for two of the three messages, which leaves one for the
  // re-registration, the refused duplicate and the removal together.
  EXPECT_EQ(recorder.count(BasicManikin::kAttachedObjectChanged), 3);
  manikin->removeListener(&recorder);

  // The cast brings the part to the base class that the method returns, so that both sides compare
  // addresses of the same type.
  EXPECT_EQ(&manikin->getRootModifiable(),
            static_cast<Modifiable*>(manikin->getInnerModel().find<SimpleBodyPart>("STE")));
  // This skeleton consists of the single part "BEC". Without a part "STE" there is no root to
  // return, and the call fails instead of giving a null reference.
  BasicManikin bodyless("NoStart", "Body", {new SimpleBodyPart("BEC", {}, nullptr)});
  EXPECT_EQ(ManikinError([&] { bodyless.getRootModifiable(); }).first, 20003);
}

// An alias goes with its object: afterwards the name is free and finds an
// object of its own.
TEST(BasicManikinTest, OwnerAliasesGoWithTheirObject) {
  auto manikin = MakeManikin();
  auto* tool = new PointBag("Tool", *manikin);
  tool->add("Grip", "LShank");
  manikin->setOwnerAlias("Tool", "Wrench");
  EXPECT_EQ(manikin->findAttachedObject("Wrench"), tool);
  EXPECT_NE(manikin->find<BodyPoint>("Wrench.Grip"), nullptr);
  delete tool;
  EXPECT_EQ(manikin->findAttachedObject("Wrench"), nullptr);
  auto* wrench = new PointBag("Wrench", *manikin);
  BodyPoint& grip = wrench->add("Grip", "LShank");
  // An alias left behind would still lead from "Wrench" to the deleted "Tool" and hide the new
  // object of that name.
  EXPECT_EQ(manikin->findAttachedObject("Wrench"), wrench);
  EXPECT_EQ(manikin->find<BodyPoint>("Wrench.Grip"), &grip);
}

TEST(BasicManikinTest, DestroysAttachedObjectsLastFirst) {
  std::vector<std::string> log;
  {
    // The manikin lives in an inner block so that its destructor has filled the log before the
    // comparison. The bags are created without keeping a pointer, since the manikin owns them.
    auto manikin = MakeManikin();
    for (const char* name : {"A", "B", "C"}) new LoggedBag(name, *manikin, log);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
}

TEST(BasicManikinTest, IteratesOverInnerModelThenAttachedObjects) {
  auto manikin = MakeManikin();
  // Taken before anything is attached. The same list later serves as the expected beginning of the
  // longer iteration.
  const std::vector<std::string> inner =
      Names(manikin->begin<BodyPoint>(), manikin->end<BodyPoint>());
  EXPECT_EQ(inner, Names(manikin->getInnerModel().begin<BodyPoint>(),
                         manikin->getInnerModel().end<BodyPoint>()));
  const BasicManikin& cmanikin = *manikin;
  // No element of this type exists in the manikin, so the const begin has to run through to the
  // end at once.
  EXPECT_TRUE(cmanikin.begin<SurfDescr>() == cmanikin.end<SurfDescr>());

  auto* one = new PointBag("One", *manikin);
  new PointBag("Empty", *manikin);  // skipped, also between two others
  auto* two = new PointBag("Two", *manikin);
  // P1 and P2 belong to "One" and P3 to "Two", so the points come out grouped by object, in the
  // order in which the objects were attached.
  one->add("P1", "LShank");
  one->add("P2", "Trunk");
  two->add("P3", "BEC");
  std::vector<std::string> expected = inner;
  for (const char* name : {"P1", "P2", "P3"}) expected.push_back(name);
  EXPECT_EQ(Names(manikin->begin<BodyPoint>(), manikin->end<BodyPoint>()), expected);
  EXPECT_EQ(Names(cmanikin.begin<BodyPoint>(), cmanikin.end<BodyPoint>()), expected);
  // Filtered: the Tamber points only, and only joints.
  EXPECT_EQ(Names(manikin->begin<NSKorvel::TamberPoint>(), manikin->end<NSKorvel::TamberPoint>()),
            (std::vector<std::string>{"P1", "P2", "P3"}));
  EXPECT_EQ(Names(manikin->begin<Joint>(), manikin->end<Joint>()),
            (std::vector<std::string>{"GHZ", "HipL", "HipR", "LWS", "KneeL", "KneeR"}));
  // Attached objects hold no parts and no degrees of freedom here.
  EXPECT_EQ(Names(manikin->begin<SimpleBodyPart>(), manikin->end<SimpleBodyPart>()),
            Names(manikin->getInnerModel().begin<SimpleBodyPart>(),
                  manikin->getInnerModel().end<SimpleBodyPart>()));
  int dofs = 0;
  for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it)
    ++dofs;
  // The sum is 19. A change of the shared test skeleton that adds or removes a degree of freedom
  // has to be followed here.
  EXPECT_EQ(dofs, 3 + 3 + 9 + 2 * 2);

  // The end of an iteration that starts in the attached objects.
  BasicManikin lone("Lone", "Body", {new SimpleBodyPart("Only", {}, nullptr)});
  // The inner model of this manikin has one part and no body point. The begin iterator must
  // therefore move on to the attached objects before it is first read.
  auto* bag = new PointBag("Bag", lone);
  bag->add("Q", "Only");
  EXPECT_EQ(Names(lone.begin<BodyPoint>(), lone.end<BodyPoint>()), std::vector<std::string>{"Q"});
}

TEST(BasicManikinTest, ActiveBodyPointsFollowActivityAndDestruction) {
  auto manikin = MakeManikin();
  InnerModel& model = manikin->getInnerModel();
  EXPECT_TRUE(manikin->getActiveBodyPoints().empty());
  auto* bag = new PointBag("Bag", *manikin);
  NSKorvel::TamberPoint& tip = bag->add("Tip", "Trunk");
  // The points are activated in the order Tip, LAnkle, Head, the reverse of the list expected
  // below. A list kept in order of activation would fail.
  tip.setActivity(BodyPoint::kActive);
  model.find<BodyPoint>("LAnkle")->setActivity(BodyPoint::kActive);
  model.find<BodyPoint>("Head")->setActivity(BodyPoint::kActive);
  // Inner model first (in its order), then the attached objects.
  const std::vector<BodyPoint*> active = manikin->getActiveBodyPoints();
  EXPECT_EQ(active, (std::vector<BodyPoint*>{model.find<BodyPoint>("Head"),
                                             model.find<BodyPoint>("LAnkle"), &tip}));
  model.find<BodyPoint>("Head")->setActivity(BodyPoint::kInactive);
  EXPECT_EQ(manikin->getActiveBodyPoints(),
            (std::vector<BodyPoint*>{model.find<BodyPoint>("LAnkle"), &tip}));
  // A destroyed active point leaves the list.
  delete model.find<BodyPoint>("LAnkle");
  const BasicManikin& cmanikin = *manikin;
  EXPECT_EQ(cmanikin.getActiveBodyPoints(), (std::vector<const BodyPoint*>{&tip}));
  // The tip is still active when its bag goes. Destruction alone must take it off the list, or the
  // manikin would hand out a dangling pointer.
  delete bag;
  EXPECT_TRUE(manikin->getActiveBodyPoints().empty());
}

// What caches of the manikin's elements go by (the whole-body centre of
// gravity keeps its list of body-part centres): every change of what the
// manikin holds moves the count on, a posture leaves it.
TEST(BasicManikinTest, TheStructureCountMovesWithWhatTheManikinHoldsNotWithItsPosture) {
  auto manikin = MakeManikin();
  InnerModel& model = manikin->getInnerModel();
  unsigned long seen = manikin->getStructureGeneration();
  // Reports whether the count differs from the one seen at the previous call and then remembers
  // the new one. Each check thus covers just the steps since the last check. Only a difference is
  // asked for, not an increase by a certain amount.
  auto moved = [&] {
    const unsigned long now = manikin->getStructureGeneration();
    const bool changed = now != seen;
    seen = now;
    return changed;
  };
  // Both changes are made before a single check, so neither of them may move the count.
  model.find<Joint>("KneeL")->setCurrentValue(0, -0.8);
  model.find<BodyPoint>("Head")->setActivity(BodyPoint::kActive);
  EXPECT_FALSE(moved()) << "a posture or an activity";
  auto* bag = new PointBag("Bag", *manikin);
  EXPECT_TRUE(moved()) << "an object attached";
  bag->add("Tip", "Trunk");
  EXPECT_TRUE(moved()) << "a point added to a part";
  delete model.find<BodyPoint>("LAnkle");
  EXPECT_TRUE(moved()) << "a point destroyed";
  delete bag;
  EXPECT_TRUE(moved()) << "an object taken off";
}

TEST(BasicManikinTest, ForwardsDegreeOfFreedomChangesWhileSomeoneListens) {
  auto manikin = MakeManikin();
  Joint& knee = *manikin->getInnerModel().find<Joint>("KneeL");
  SimpleBodyPart& thigh = *manikin->getInnerModel().find<SimpleBodyPart>("LThigh");
  Recorder recorder;
  manikin->addListener(&recorder, BasicManikin::kPostureChanged);
  knee.setCurrentValue(0, 0.5);
  EXPECT_EQ(recorder.count(BasicManikin::kPostureChanged), 1);
  thigh.setCurrentValue(0, 1.2);  // anthropometry: nobody listens to it
  // The size covers messages of every kind, so this also rules out that the change arrived under a
  // different id.
  EXPECT_EQ(recorder.ids.size(), 1u);
  // From here on the recorder has three registrations. The next change of the thigh, from 1.2 to
  // 1.3, is delivered where the one before was not.
  manikin->addListener(&recorder, BasicManikin::kAnthropometryChanged);
  manikin->addListener(&recorder, BasicManikin::kPostureLimitsChanged);
  thigh.setCurrentValue(0, 1.3);
  knee.setLimits(0, -1, 1);
  EXPECT_EQ(recorder.count(BasicManikin::kAnthropometryChanged), 1);
  EXPECT_EQ(recorder.count(BasicManikin::kPostureLimitsChanged), 1);
  // One call without a change id ends all three registrations. The knee is then moved once more,
  // and the count of posture messages has to stay at 1.
  manikin->removeListener(&recorder);
  knee.setCurrentValue(0, 0.1);
  EXPECT_EQ(recorder.count(BasicManikin::kPostureChanged), 1);

  manikin->addListener(&recorder, BasicManikin::kBodyPointActivityChanged);
  manikin->getInnerModel().find<BodyPoint>("Head")->setActivity(BodyPoint::kActive);
  EXPECT_EQ(recorder.count(BasicManikin::kBodyPointActivityChanged), 1);
  manikin->addListener(&recorder, BasicManikin::kPostureModelChanged);
  // Two attributes are announced but one message is expected: a name other than "PostureModel"
  // must not pass for a change of the posture model.
  manikin->notifyAttributeChanged("Gender");
  manikin->notifyAttributeChanged("PostureModel");
  EXPECT_EQ(recorder.count(BasicManikin::kPostureModelChanged), 1);
  manikin->removeListener(&recorder);
}

TEST(BasicManikinTest, RemovedReferencePointsTakeTheirUserNamesAlong) {
  auto manikin = MakeManikin();
  // The name marks this container as the one whose removals start the clean-up of user names. The
  // bag "Other" sends the same change below and is ignored.
  auto* refs = new PointBag(BasicManikin::kRefPointContainerName, *manikin);
  NSKorvel::TamberPoint& tip = refs->add("Tip", "Trunk");
  NSKorvel::TamberPoint& grip = refs->add("Grip", "LShank");
  grip.setActivity(BodyPoint::kActive);
  auto* other = new PointBag("Other", *manikin);
  NSKorvel::TamberPoint& spare = other->add("Spare", "Trunk");
  manikin->setUserDefName("RefPointContainer.Tip", "Pen");
  manikin->setUserDefName("Other.Spare", "Extra");
  manikin->setUserDefName("InnerModel.KneeL", "Knee");
  // The manikin is registered by hand as listener of both bags, so that the difference in its
  // reaction can come only from the sender.
  refs->addListener(manikin.get(), PointBag::kPointsChanged);
  other->addListener(manikin.get(), PointBag::kPointsChanged);
  Recorder recorder;
  manikin->addListener(&recorder, BasicManikin::kUserDefNameChanged);

  // Another container's change of the same description is not meant.
  other->removeAndAnnounce(&spare);
  // The point behind "Extra" has been removed, but the name stays until a clean-up runs.
  EXPECT_EQ(manikin->getUserDefNames().count("Extra"), 1u);
  EXPECT_TRUE(recorder.ids.empty());

  // This removal makes the manikin go through all its user names and drop those that no longer
  // resolve. "Pen" has just lost its point and "Extra" lost it earlier, so both go, with one
  // message each; "Knee" still resolves and stays.
  refs->removeAndAnnounce(&tip);
  EXPECT_EQ(manikin->getUserDefNames(), (BasicManikin::NameMap{{"Knee", "InnerModel.KneeL"}}));
  EXPECT_EQ(recorder.count(BasicManikin::kUserDefNameChanged), 2);  // Extra and Pen
  EXPECT_EQ(manikin->getActiveBodyPoints(), std::vector<BodyPoint*>{&grip});

  // A user name whose owner is gone stops the clean-up with error 1.
  manikin->setUserDefName("Gone.Point", "Lost");
  // "Lost" sorts before "Zero", so the error about its owner ends the clean-up before "Zero" is
  // reached. That name survives although it leads to no point.
  manikin->setUserDefName("RefPointContainer.Nothing", "Zero");
  EXPECT_EQ(ManikinError([&] { refs->removeAndAnnounce(&grip); }),
            std::make_pair(20001L, std::string("Gone")));
  EXPECT_EQ(manikin->getUserDefNames().count("Zero"), 1u);
  manikin->removeListener(&recorder);
  // The manikin was registered with the bags by hand and is taken off again by hand, before it
  // destroys them.
  refs->removeListener(manikin.get());
  other->removeListener(manikin.get());
}

// ---------------------------------------------------------------- persistence

TEST(BasicManikinTest, SavesWhatItsFlagsSayAndReadsItBack) {
  auto manikin = MakeManikin("Saved");
  auto* kept = new PointBag("Kept", *manikin);
  kept->add("K1", "LShank", Point3d(1, 2, 3));
  auto* skipped = new PointBag("Skipped", *manikin);
  // The flag true means not saved: "Skipped" must be absent from the file, while "Kept" is
  // written.
  manikin->registerAttachedObject(skipped, true);
  // "Zeta" is entered before "Alpha", but the entries are expected in the file sorted by user
  // name.
  manikin->setUserDefName("InnerModel.KneeR", "Zeta");
  manikin->setUserDefName("Kept.K1", "Alpha");
  manikin->getInnerModel().find<Joint>("KneeL")->setCurrentValue(0, -0.8);

  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  manikin->save(out, OModelNode::Member, true);
  const IModelNode node = doc.root().getMemberNode("BasicManikin");
  EXPECT_EQ(node.getStringAttribute("Name"), "Saved");
  std::vector<std::string> user_names;
  for (const IModelNode& entry : node.getMemberNodes("UserDefName"))
    user_names.push_back(entry.getStringAttribute("UserName") + "=" +
                         entry.getStringAttribute("GenName"));
  EXPECT_EQ(user_names, (std::vector<std::string>{"Alpha=Kept.K1", "Zeta=InnerModel.KneeR"}));
  std::vector<std::string> objects;
  for (const IModelNode& child : node.getMemberNode("AttachedObjects").getMemberNodes())
    objects.push_back(child.getNodeName() + ":" + child.getEntityName());
  EXPECT_EQ(objects, std::vector<std::string>{"PointBag:Kept"});

  std::unique_ptr<BasicManikin> read;
  {
    // The guard has to be alive while the registry creates the manikin. It ends with the block,
    // before the result is used.
    SaveRestoreRegistry::CreationGuard scope(nullptr, false);
    read.reset(dynamic_cast<BasicManikin*>(
        SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, "")));
  }
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->getName(), "Saved");
  // The number is not taken from the file. A manikin that is read gets a new one, later than that
  // of its source.
  EXPECT_GT(read->getManikinId(), manikin->getManikinId());
  ASSERT_EQ(read->getAttachedObjects().size(), 1u);
  EXPECT_EQ(read->getAttachedObjects().front()->getName(), "Kept");
  EXPECT_EQ(read->getUserDefNames(), manikin->getUserDefNames());
  const BodyPoint* k1 = read->find<BodyPoint>("Alpha");
  ASSERT_NE(k1, nullptr);
  // Comparing addresses shows that the point hangs on the shank of the manikin just read and not
  // on that of the source, which still exists.
  EXPECT_EQ(k1->getParentPtr(), read->getInnerModel().find<SimpleBodyPart>("LShank"));
  EXPECT_DOUBLE_EQ(read->find<DegreeOfFreedom>("KneeL-y")->getCurrentValue(), -0.8);
  EXPECT_EQ(read->getInnerModel().getSymmetricCompounds(),
            manikin->getInnerModel().getSymmetricCompounds());

  // Restoring brings values and names back and keeps the attached objects.
  read->getInnerModel().find<Joint>("KneeL")->setCurrentValue(0, 0.3);
  // This name is not in the file. Restoring replaces the user names as a whole, so it has to
  // vanish instead of being merged with the stored ones.
  read->setUserDefName("InnerModel.LAnkle", "Extra");
  // The address is kept to prove that restoring leaves the same object in place and does not put a
  // new one of the same name there.
  AttachedObject* object = read->getAttachedObjects().front();
  read->restore(node);
  EXPECT_DOUBLE_EQ(read->find<DegreeOfFreedom>("KneeL-y")->getCurrentValue(), -0.8);
  EXPECT_EQ(read->getUserDefNames(), manikin->getUserDefNames());
  EXPECT_EQ(read->getAttachedObjects(), BasicManikin::AttachedObjects{object});
}

// Through a compressed and enciphered model file, the way manikins are
// stored.
TEST(BasicManikinTest, RoundTripThroughAModelFile) {
  // Declared first and therefore destroyed last, after everything in the test that works with
  // files in its temporary directory.
  korvel_test::KernelInstallation installation;
  const std::string path = installation.temp().file("manikin.mdl");
  {
    // The source manikin is gone before the file is read, so whatever is found afterwards can come
    // only from the file.
    auto manikin = MakeManikin("Stored");
    auto* bag = new PointBag("Bag", *manikin);
    bag->add("Grip", "LShank", Point3d(0, 3, -20));
    manikin->setUserDefName("Bag.Grip", "Handle");
    manikin->getInnerModel().find<Joint>("HipL")->setCurrentValue(1, 0.4);
    ModelFile(path).save(*manikin, ModelFile::CodedZipped);
  }
  ModelFile file(path);
  // The unique pointer owns what was created; the manikin pointer below only borrows it and is
  // null if the file held something else.
  std::unique_ptr<Storable> created(file.create(nullptr));
  auto* manikin = dynamic_cast<BasicManikin*>(created.get());
  ASSERT_NE(manikin, nullptr);
  const BodyPoint& grip = manikin->findRef<BodyPoint>("Handle");
  EXPECT_EQ(grip.getParentPtr(), manikin->getInnerModel().find<SimpleBodyPart>("LShank"));
  EXPECT_EQ(manikin->findSymmetricItem<BodyPoint>("LAnkle"),
            manikin->getInnerModel().find<BodyPoint>("RAnkle"));
  // The tree read from the file hears points added to it.
  new SkeletonPoint(*manikin->getInnerModel().find<SimpleBodyPart>("RShank"), "RToe");
  EXPECT_NE(manikin->find<BodyPoint>("RToe"), nullptr);
  EXPECT_NE(manikin->getInnerModel().find<BodyPoint>("RToe"), nullptr);
  // The point moves with the hip it hangs below.
  const Point3d before = grip.getWorldCoordinates();
  // The file stores 0.4 for this hip, so setting it to 0 swings the leg. If the value had been
  // lost on the way, the point would not move and the check would fail.
  manikin->find<DegreeOfFreedom>("HipL-y")->setCurrentValue(0.0);
  EXPECT_GT((grip.getWorldCoordinates() - before).length(), 1.0);
}

TEST(BasicManikinTest, RestoreNeitherCreatesNorDeletesAttachedObjects) {
  // The file holds "Shared" and "Extra"; the manikin has "Shared" and "Own".
  auto writer = MakeManikin("M");
  auto* written = new PointBag("Shared", *writer);
  written->getAttrList().addAttribute(new StringAttr("Colour", "blue"), true);
  new PointBag("Extra", *writer);
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  writer->save(out, OModelNode::Member, true);
  // Everything needed is in the document by now. The writer goes before a second manikin of the
  // same name is made.
  writer.reset();

  auto manikin = MakeManikin("M");
  auto* shared = new PointBag("Shared", *manikin);
  auto* own = new PointBag("Own", *manikin);
  own->getAttrList().addAttribute(new StringAttr("Colour", "green"), true);
  manikin->restore(doc.root().getMemberNode("BasicManikin"));
  // "Extra" exists only in the file and is not created; "Own" exists only in the manikin and is
  // not deleted. "Shared" exists in both and takes its colour from the file.
  EXPECT_EQ(manikin->getAttachedObjects(), (BasicManikin::AttachedObjects{shared, own}));
  // Gives null when the attribute is missing or is no string, which is why the shared object's
  // result is checked before use.
  auto colour = [](AttachedObject* object) {
    return dynamic_cast<StringAttr*>(object->getAttrList().findAttribute("Colour"));
  };
  ASSERT_NE(colour(shared), nullptr);
  EXPECT_EQ(colour(shared)->get(), "blue");
  EXPECT_EQ(colour(own)->get(), "green");
}

TEST(BasicManikinTest, AChildThatIsNoAttachedObjectIsRefused) {
  auto manikin = MakeManikin("Broken");
  // An inner model where an attached object belongs.
  XmlDocument broken("<root/>");
  OModelNode broken_out(broken.element());
  manikin->save(broken_out, OModelNode::Member, true);
  // The node gives read access only. The cast is allowed because the document behind it is a
  // local, modifiable object.
  OModelNode objects(*const_cast<xercesc::DOMElement*>(
      &broken.root().getMemberNode("BasicManikin").getMemberNode("AttachedObjects").getElement()));
  // The inner model is a storable object that the registry can create, so the reading fails over
  // its type and not over an unknown node.
  manikin->getInnerModel().save(objects, OModelNode::Member, true);
  const IModelNode node = broken.root().getMemberNode("BasicManikin");
  SaveRestoreRegistry::CreationGuard scope(nullptr, false);
  EXPECT_EQ(ManikinError([&] {
              // Takes ownership in case the creation succeeds against expectation, so that a
              // failing test does not leak the manikin.
              std::unique_ptr<Storable> created(
                  SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, ""));
            }).first,
            20002);
}

TEST(BasicManikinTest, CopiesAreIndependentManikins) {
  auto manikin = MakeManikin();
  auto* kept = new PointBag("Kept", *manikin);
  kept->add("K1", "LShank");
  auto* skipped = new PointBag("Skipped", *manikin);
  manikin->registerAttachedObject(skipped, true);
  manikin->setUserDefName("InnerModel.KneeR", "Knee");
  manikin->setOwnerAlias("Kept", "Alias");
  korvel_test::KernelInstallation installation;
  manikin->loadNameMapping(
      installation.temp().write(
          "map",
          "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
          "PATCHLVL=\"0\"/><BNameMapping><MEntry GenName=\"InnerModel.LAnkle\" "
          "NewName=\"Foot\"/></BNameMapping></KORVELModelNode>"),
      false);
  // Makes sure that the mapping was loaded. Otherwise the null result for the copy further down
  // would prove nothing.
  ASSERT_NE(manikin->find<BodyPoint>("Foot"), nullptr);

  std::unique_ptr<BasicManikin> copy(manikin->clone());
  // The clone takes the next number, which holds only as long as no other manikin is created
  // between the two.
  EXPECT_EQ(copy->getManikinId(), manikin->getManikinId() + 1);
  // Unlike saving, copying takes the objects flagged as not saved along, together with their flag
  // and in the order of attachment.
  ASSERT_EQ(copy->getAttachedObjects().size(), 2u);
  AttachedObject* kept_copy = copy->getAttachedObjects()[0];
  EXPECT_NE(kept_copy, kept);
  EXPECT_EQ(&kept_copy->getManikin(), copy.get());
  EXPECT_FALSE(copy->isNotSaved(kept_copy));
  EXPECT_TRUE(copy->isNotSaved(copy->getAttachedObjects()[1]));
  // Names resolve to the copy's own elements.
  const BodyPoint* knee = copy->find<BodyPoint>("Knee");
  EXPECT_EQ(knee, copy->getInnerModel().find<BodyPoint>("KneeR"));
  EXPECT_NE(knee, manikin->find<BodyPoint>("Knee"));
  const BodyPoint* k1 = copy->find<BodyPoint>("Alias.K1");
  ASSERT_NE(k1, nullptr);
  EXPECT_EQ(k1->getParentPtr(), copy->getInnerModel().find<SimpleBodyPart>("LShank"));
  EXPECT_EQ(copy->find<BodyPoint>("Foot"), nullptr);  // mapped names are not copied
  // Moving the copy leaves the source where it is.
  const Point3d before = manikin->getWorldCoordinates("LAnkle");
  copy->getInnerModel().translate(Vector3d(0, 0, 100));
  EXPECT_DOUBLE_EQ(manikin->getWorldCoordinates("LAnkle").z(), before.z());
  EXPECT_DOUBLE_EQ(copy->getWorldCoordinates("LAnkle").z(), before.z() + 100);
}

// -------------------------------------------------------------- kinematics

// Drives the joints between a body point and the root with damped
// Gauss-Newton steps on the point's analytic derivatives (checked against
// central differences first) until the point sits on the target.
TEST(BasicManikinTest, DrivingTheJointsOfAChainMovesAPointOntoATarget) {
  auto manikin = MakeManikin();
  BodyPoint& ankle = manikin->findRef<BodyPoint>("LAnkle");
  InnerModel::PartChain chain;
  manikin->getInnerModel().getBodyPartChainToStart(ankle, chain);
  // The elements are copies, but they act as handles: setting a value through one of them moves
  // the real joint, and the position of the ankle follows.
  std::vector<DegreeOfFreedom> dofs;
  for (const SimpleBodyPart* part : chain) {
    // A part need not have a start joint; such a part adds no degree of freedom.
    if (const Joint* joint = part->getStartJoint()) {
      for (const DegreeOfFreedom& dof : joint->getDOFs()) dofs.push_back(dof);
    }
  }
  ASSERT_EQ(dofs.size(), 1u + 3u + 3u);  // knee, hip, pelvis orientation

  // The derivatives are those of the world position.
  const DOFSet set(dofs.begin(), dofs.end());
  auto world = [&]() {
    const Point3d p = ankle.getWorldCoordinates();
    return std::vector<double>{p.x(), p.y(), p.z()};
  };
  // Moves the hip away from its initial pose, so that the derivatives are also checked with a
  // joint turned.
  manikin->getInnerModel().find<Joint>("HipL")->setCurrentValue(0, 0.2);
  const DOFPointMap derivatives = ankle.getDerivatives(set);
  for (const DegreeOfFreedom& dof : dofs) {
    const Point3d d = derivatives.at(dof);
    EXPECT_TRUE(korvel_test::MatchesCentralDifference(
        {d.x(), d.y(), d.z()},
        [&](double v) {
          dof.setCurrentValue(v);
          return world();
        },
        dof.getCurrentValue(), dof.getName()));
  }

  // The 1 is the root's Translation-x, which is not among the driven degrees of freedom. The
  // target therefore lies 30 from the root in x.
  const Point3d target(1 + 30, 25, -55);
  namespace ublas = boost::numeric::ublas;
  const size_t n = dofs.size();
  double error = 0;
  // The error is measured before each step, so on leaving through the break it belongs to the
  // final pose. If the steps run out, the last error stays above the limit and the check after the
  // loop fails.
  for (int step = 0; step < 100; ++step) {
    const Vector3d e = target - ankle.getWorldCoordinates();
    error = e.length();
    if (error < 1e-9) break;
    // Taken anew in each step, because the derivatives hold only for the current pose.
    const DOFPointMap d = ankle.getDerivatives(set);
    ublas::matrix<double> a(n, n);
    ublas::vector<double> b(n);
    for (size_t i = 0; i < n; ++i) {
      const Point3d di = d.at(dofs[i]);
      // The right-hand side projects the remaining distance onto each derivative. It becomes zero
      // on the target, so the damping slows the approach but does not shift the solution.
      b(i) = di.x() * e.x() + di.y() * e.y() + di.z() * e.z();
      for (size_t j = 0; j < n; ++j) {
        const Point3d dj = d.at(dofs[j]);
        // Three coordinates against seven unknowns give a product matrix of rank 3 at most, which
        // cannot be solved alone. The 1e-3 on the diagonal makes it regular. With one unknown,
        // derivative 2 and distance 1, the step is 2 / 4.001 = 0.499875; it covers 0.99975 and
        // leaves 0.00025 for the next one.
        a(i, j) = di.x() * dj.x() + di.y() * dj.y() + di.z() * dj.z() + (i == j ? 1e-3 : 0.0);
      }
    }
    ublas::permutation_matrix<size_t> pm(n);
    // Zero means that no pivot vanished. The matrix is overwritten by its factors, which the
    // substitution needs together with the row exchanges in pm.
    ASSERT_EQ(ublas::lu_factorize(a, pm), 0u);
    // Replaces the right-hand side by the solution, so b holds the change of each degree of
    // freedom from here on.
    ublas::lu_substitute(a, pm, b);
    for (size_t i = 0; i < n; ++i) dofs[i].setCurrentValue(dofs[i].getCurrentValue() + b(i));
  }
  EXPECT_LT(error, 1e-9);
  // Looks the point up by name, which confirms the result without the reference used in the loop.
  const Point3d reached = manikin->getWorldCoordinates("LAnkle");
  EXPECT_NEAR(reached.x(), target.x(), 1e-8);
  EXPECT_NEAR(reached.y(), target.y(), 1e-8);
  EXPECT_NEAR(reached.z(), target.z(), 1e-8);
  // Only the chain moved: the other leg's knee and the root stayed.
  EXPECT_DOUBLE_EQ(manikin->find<DegreeOfFreedom>("KneeR-y")->getCurrentValue(), 0.0);
  EXPECT_DOUBLE_EQ(manikin->find<DegreeOfFreedom>("Translation-x")->getCurrentValue(), 1.0);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
