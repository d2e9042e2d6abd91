// Saving and restoring body parts, joints and body points through model
// nodes, building trees from nodes and copying whole trees.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/compound_body_part.h"
#include "ngkernel/model_foundation/inner_model/tests/body_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::XmlDocument;
using testing_support::Chain;

// Serves as the radian reference for the joint written in degrees further down.
constexpr double kPi = 3.14159265358979323846;

// The fixture chain handed over to a compound "BODY".
std::unique_ptr<CompoundBodyPart> ChainBody(Chain& c) {
  // Each release() empties the fixture's owning pointer, so from here on the compound holds the
  // parts and the fixture must not be asked for `ste`, `p1` or `p2` again. The child order STE,
  // P1, P2 matters to the restore test that moves one of the saved members.
  return std::make_unique<CompoundBodyPart>(
      "BODY", CompoundBodyPart::Children{c.ste.release(), c.p1.release(), c.p2.release()});
}

// Looks a name up among the body points first and the simple parts second. The two passes treat a
// wrong type differently: a point with the right name but another class makes the reference cast
// throw std::bad_cast, while such a part is skipped and the search goes on. A name found in
// neither pass ends in the runtime_error, which GoogleTest reports as a failure of the running
// test. The compound itself is not among the things searched.
template <class T>
T& Find(CompoundBodyPart& root, const std::string& name) {
  for (auto it = root.begin<BodyPoint>(); it != root.end<BodyPoint>(); ++it) {
    if (it->getName() == name) return dynamic_cast<T&>(*it);
  }
  for (auto it = root.begin<SimpleBodyPart>(); it != root.end<SimpleBodyPart>(); ++it) {
    if (it->getName() == name) {
      if (auto* found = dynamic_cast<T*>(&*it)) return *found;
    }
  }
  throw std::runtime_error("no " + name);
}

// Compares two sets of degrees of freedom index by index. ASSERT_EQ needs a void function and
// leaves just this helper, not the calling test, so on a count mismatch the loop is skipped and no
// index beyond the shorter side is read.
void ExpectSameModifiable(const Modifiable& a, const Modifiable& b) {
  ASSERT_EQ(a.getNumDOFs(), b.getNumDOFs());
  for (int i = 0; i < a.getNumDOFs(); ++i) {
    double la, ua, lb, ub;
    a.getLimits(i, la, ua);
    b.getLimits(i, lb, ub);
    EXPECT_EQ(a.getDOFName(i), b.getDOFName(i));
    EXPECT_EQ(a.getDOFType(i), b.getDOFType(i));
    // The tolerance grows with the limit: for a limit of 700 it is 7e-13, a few units in the last
    // place of a double. The added 1e-300 keeps it above zero when the limit itself is 0.
    EXPECT_NEAR(la, lb, 1e-15 * std::fabs(la) + 1e-300);
    EXPECT_NEAR(ua, ub, 1e-15 * std::fabs(ua) + 1e-300);
    EXPECT_NEAR(a.getCurrentValue(i), b.getCurrentValue(i), 1e-14);
  }
}

// Measures the distance between the points instead of comparing coordinates one by one, so the
// tolerance bounds the total offset. Both points are printed on failure.
void ExpectNear(const Point3d& a, const Point3d& b, double tol = 1e-9) {
  EXPECT_NEAR((a - b).length(), 0.0, tol) << a << " vs " << b;
}

TEST(BodyPersistenceTest, TreeRoundTripKeepsNamesActivityLimitsValuesAndPositions) {
  Chain c;
  c.e->setActivity(BodyPoint::kActive);
  // Seventeen significant digits make a loss of precision in the text form visible. Written with
  // six digits the value would come back as 1.23457, off by about 2e-6, far outside the 1e-14
  // allowed for current values.
  c.j1->setCurrentValue(0, 1.2345678901234567);
  std::unique_ptr<CompoundBodyPart> body = ChainBody(c);

  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  body->save(out, OModelNode::Member, true);
  const IModelNode node = doc.root().getMemberNode("CompoundBodyPart");

  // Declared before `created`, so at the end of the test the restored tree is destroyed first and
  // the guard closes after it.
  SaveRestoreRegistry::CreationGuard scope(nullptr, false);
  std::unique_ptr<Storable> created(
      SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, ""));
  // Just a typed view; `created` keeps the ownership.
  auto* copy = dynamic_cast<CompoundBodyPart*>(created.get());
  ASSERT_NE(copy, nullptr);

  // Name and class are joined into one string per part and collected in iteration order, so the
  // single comparison below catches a missing part, a swapped order and a part restored as another
  // class.
  std::vector<std::string> names, copy_names;
  for (auto it = body->begin<AbstractBodyPart>(); it != body->end<AbstractBodyPart>(); ++it)
    names.push_back(it->getName() + ":" + it->getClassNameForObject());
  for (auto it = copy->begin<AbstractBodyPart>(); it != copy->end<AbstractBodyPart>(); ++it)
    copy_names.push_back(it->getName() + ":" + it->getClassNameForObject());
  EXPECT_EQ(copy_names, names);

  ExpectSameModifiable(Find<SimpleBodyPart>(*copy, "STE"), Find<SimpleBodyPart>(*body, "STE"));
  for (const char* joint : {"J1", "J2"}) {
    // J1 is a simple joint and J2 a reverse one, so comparing the class names as well makes sure
    // that J2 does not come back as its base class with equal values.
    ExpectSameModifiable(Find<Joint>(*copy, joint), Find<Joint>(*body, joint));
    EXPECT_EQ(Find<Joint>(*copy, joint).getClassNameForObject(),
              Find<Joint>(*body, joint).getClassNameForObject());
  }
  for (const char* part : {"P1", "P2"}) {
    ExpectSameModifiable(Find<SimpleBodyPart>(*copy, part), Find<SimpleBodyPart>(*body, part));
  }
  // E was made active and F left alone, so the pair shows that the activity is restored per point
  // and not set alike for the whole tree.
  EXPECT_EQ(Find<SkeletonPoint>(*copy, "E").getActivity(), BodyPoint::kActive);
  EXPECT_EQ(Find<SkeletonPoint>(*copy, "F").getActivity(), BodyPoint::kInactive);
  // The links are checked by address and in both directions: part to compound, point to part, part
  // to start joint and joint to successor. Equal names would not be enough, since a link that
  // still led into the source tree would carry the right name too.
  EXPECT_EQ(Find<SimpleBodyPart>(*copy, "P2").getParent(), copy);
  EXPECT_EQ(Find<SkeletonPoint>(*copy, "E").getParentPtr(), &Find<SimpleBodyPart>(*copy, "P2"));
  EXPECT_EQ(Find<SimpleBodyPart>(*copy, "P2").getStartJoint(), &Find<Joint>(*copy, "J2"));
  EXPECT_EQ(Find<Joint>(*copy, "J2").getSuccessorPtr(), &Find<SimpleBodyPart>(*copy, "P2"));
  // Same kinematics: the positions of every point agree.
  for (const char* point : {"J1", "J2", "E", "F"}) {
    ExpectNear(Find<BodyPoint>(*copy, point).getWorldCoordinates(),
               Find<BodyPoint>(*body, point).getWorldCoordinates());
  }
  // And the copy moves on its own.
  Find<Joint>(*copy, "J1").setCurrentValue(2, -1.0);
  // The positions agreed to within 1e-9 just before, and the source is not touched in between. A
  // gap above 1.0 can therefore come only from the copy's J1.
  EXPECT_GT((Find<BodyPoint>(*copy, "E").getWorldCoordinates() -
             Find<BodyPoint>(*body, "E").getWorldCoordinates())
                .length(),
            1.0);
}

TEST(BodyPersistenceTest, ModelFilesInEveryFormRebuildTheTree) {
  korvel_test::KernelInstallation installation;
  Chain c;
  c.j2->setCurrentValue(1, 0.1 + 0.2);  // a value that needs all 17 digits
  std::unique_ptr<CompoundBodyPart> body = ChainBody(c);
  for (ModelFile::StoreMethod method :
       {ModelFile::Plain, ModelFile::Zipped, ModelFile::Coded, ModelFile::CodedZipped}) {
    // A fresh string per round, so nothing written in one form is left over when the next is read.
    std::string content;
    // The writing ModelFile is a temporary that is gone at the end of this statement, before a
    // second one opens the same string for reading.
    ModelFile(content, ModelFile::StringIO).save(*body, method);
    ModelFile file(content, ModelFile::StringIO);
    // The reader is not told which method was used for storing, so it has to work that out from
    // the content.
    std::unique_ptr<Storable> created(file.create(nullptr));
    auto* copy = dynamic_cast<CompoundBodyPart*>(created.get());
    ASSERT_NE(copy, nullptr) << method;
    // Compared exactly, without tolerance. 0.1 + 0.2 is 0.30000000000000004 as a double; sixteen
    // digits would print 0.3, which reads back as a different number.
    EXPECT_EQ(Find<Joint>(*copy, "J2").getCurrentValue(1), 0.1 + 0.2);
    for (const char* point : {"J1", "J2", "E", "F"}) {
      // Exact as well, unlike the first test: when the stored values come back unchanged to the
      // last bit, the same arithmetic gives the same positions.
      EXPECT_EQ(Find<BodyPoint>(*copy, point).getWorldCoordinates(),
                Find<BodyPoint>(*body, point).getWorldCoordinates())
          << point;
    }
  }
}

TEST(BodyPersistenceTest, ElementLayoutOfJointsAndParts) {
  Chain c;
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  // The three objects go under one root and are told apart by class name: J2 becomes
  // SimpleReverseJoint, STE becomes StartBodyPart and P1 becomes SimpleBodyPart. STE's own
  // SimpleBodyPart element is nested as a base part, so it does not get in the way of the member
  // lookup for P1.
  c.j2->save(out, OModelNode::Member, true);
  c.ste->save(out, OModelNode::Member, true);
  c.p1->save(out, OModelNode::Member, true);
  const IModelNode root = doc.root();

  // A reverse joint holds a complete simple joint as its base part.
  const IModelNode reverse = root.getMemberNode("SimpleReverseJoint");
  const IModelNode simple = reverse.getBaseClassNode("SimpleJoint");
  // Rad="1" marks the angles as radians. X, Y and Z hold the index of the degree of freedom that
  // turns about that axis, or -1 for none: J2 turns about x with index 0 and about z with index 1,
  // and has no rotation about y.
  EXPECT_EQ(simple.getIntAttribute("Rad"), 1);
  EXPECT_EQ(simple.getIntAttribute("X"), 0);
  EXPECT_EQ(simple.getIntAttribute("Y"), -1);
  EXPECT_EQ(simple.getIntAttribute("Z"), 1);
  EXPECT_EQ(simple.getStringAttribute("InTangent"), "+z");
  EXPECT_EQ(simple.getStringAttribute("InNormal"), "+x");
  EXPECT_EQ(simple.getStringAttribute("OutTangent"), "+x");
  EXPECT_EQ(simple.getStringAttribute("OutNormal"), "+y");
  // Base parts nest one level per class, so the local coordinates are found three levels below the
  // simple joint. Joint has a second base, Modifiable, which is where the degrees of freedom are
  // read further down.
  const IModelNode point = simple.getBaseClassNode("Joint")
                               .getBaseClassNode("SkeletonPoint")
                               .getBaseClassNode("BodyPoint");
  EXPECT_EQ(point.getDoubleAttribute("z"), 40.0);
  EXPECT_EQ(point.getStringAttribute("Parent"), "P1");
  // The attribute is left out here, and a point read without it comes back inactive.
  EXPECT_FALSE(point.attributeExists("Activity"));
  EXPECT_EQ(point.getBaseClassNode("BodyObject").getStringAttribute("Name"), "J2");
  EXPECT_EQ(simple.getBaseClassNode("Joint")
                .getBaseClassNode("Modifiable")
                .getMemberNodes("DOF")
                .front()
                .getDoubleAttribute("Current"),
            -0.25);

  const IModelNode ste = root.getMemberNode("StartBodyPart");
  EXPECT_EQ(ste.getStringAttribute("Tangent"), "-y");
  EXPECT_EQ(ste.getStringAttribute("Normal"), "+z");
  const IModelNode ste_part = ste.getBaseClassNode("SimpleBodyPart");
  // A part that hangs on no joint leaves the attribute out instead of writing an empty name. The
  // scale indices follow the same rule as the joint axes, with -1 for an axis that is not scaled.
  EXPECT_FALSE(ste_part.attributeExists("StartJoint"));
  EXPECT_EQ(ste_part.getIntAttribute("ScaleX2DOF"), -1);
  // Body points are members in point order; no parent, no "Parent".
  EXPECT_EQ(ste_part.getMemberNodes().front().getNodeName(), "SimpleJoint");
  EXPECT_FALSE(ste_part.getBaseClassNode("AbstractBodyPart").attributeExists("Parent"));

  const IModelNode p1 = root.getMemberNode("SimpleBodyPart");
  EXPECT_EQ(p1.getStringAttribute("StartJoint"), "J1");
  // The attribute holds an index, not a factor: P1's length along z is scaled by its degree of
  // freedom number 2, whose fixture value is 1.2.
  EXPECT_EQ(p1.getIntAttribute("ScaleZ2DOF"), 2);
}

// A simple body part holding one simple joint, in degrees (no "Rad").
const char* const kDegreesPart = R"(<root>
<MSimpleBodyPart ScaleX2DOF="-1" ScaleY2DOF="-1" ScaleZ2DOF="-1">
  <BAbstractBodyPart><BBodyObject Name="HOLDER"><MAttrList/></BBodyObject></BAbstractBodyPart>
  <BModifiable/>
  <MSimpleJoint X="0" Y="-1" Z="-1" InTangent="+y" InNormal="+z" OutTangent="+x" OutNormal="+y">
    <BJoint>
      <BSkeletonPoint>
        <BBodyPoint x="1" y="2" z="3" Parent="HOLDER" Activity="Active">
          <BBodyObject Name="KNEE"><MAttrList/></BBodyObject>
        </BBodyPoint>
      </BSkeletonPoint>
      <BModifiable>
        <MDOF Name="KNEE-x" Lower="-90" Upper="90" Current="30" Type="Posture"/>
      </BModifiable>
    </BJoint>
  </MSimpleJoint>
</MSimpleBodyPart>
</root>)";

TEST(BodyPersistenceTest, JointsWithoutRadHoldDegrees) {
  XmlDocument doc(kDegreesPart);
  SaveRestoreRegistry::CreationGuard scope(nullptr, false);
  // Built directly from the node, not through the registry. In the hand-written text an element
  // name starts with M for a member and B for a base part, so asking for the member
  // "SimpleBodyPart" finds MSimpleBodyPart.
  SimpleBodyPart holder(doc.root().getMemberNode("SimpleBodyPart"), "");
  ASSERT_EQ(holder.getBodyPoints().size(), 1u);
  // Owned by `holder`, so the test must not delete it.
  auto* knee = dynamic_cast<SimpleJoint*>(holder.getBodyPoints()[0]);
  ASSERT_NE(knee, nullptr);
  double lower, upper;
  knee->getLimits(0, lower, upper);
  // Without Rad, limits and current value are all converted by pi/180: -90 and 90 become -pi/2 and
  // pi/2, and the current 30 becomes pi/6, about 0.5236.
  EXPECT_NEAR(lower, -kPi / 2, 1e-15);
  EXPECT_NEAR(upper, kPi / 2, 1e-15);
  EXPECT_NEAR(knee->getCurrentValue(0), kPi / 6, 1e-15);
  // "Active" is not "active": the point is inactive.
  EXPECT_EQ(knee->getActivity(), BodyPoint::kInactive);
  EXPECT_EQ(&knee->getParent(), &holder);
  // The first row is the entry tangent as a unit vector, so InTangent="+y" gives (0, 1, 0).
  EXPECT_EQ(knee->getEntryPermutation().getRow(0), Vector3d(0, 1, 0));

  XmlDocument saved("<root/>");
  OModelNode out(saved.element());
  knee->save(out, OModelNode::Member, false);
  const IModelNode node = saved.root().getMemberNode("SimpleJoint");
  // Saving writes radians together with the mark, whatever unit the joint was read from. The two
  // must go together, because the mark alone decides whether the reader converts.
  EXPECT_EQ(node.getIntAttribute("Rad"), 1);
  const IModelNode dof =
      node.getBaseClassNode("Joint").getBaseClassNode("Modifiable").getMemberNode("DOF");
  EXPECT_NEAR(dof.getDoubleAttribute("Current"), kPi / 6, 1e-15);
  EXPECT_NEAR(dof.getDoubleAttribute("Upper"), kPi / 2, 1e-15);
  // Restoring from the saved form keeps radians (no second conversion).
  knee->setCurrentValue(0, 0.0);
  // The value was set to 0 first, so pi/6 can only come from the node. A second conversion would
  // turn 0.5236 into about 0.0091.
  knee->restore(node);
  EXPECT_NEAR(knee->getCurrentValue(0), kPi / 6, 1e-15);
}

TEST(BodyPersistenceTest, RestoreBringsValuesBackAndMovesTheTree) {
  Chain c;
  // Taken before any change, as the reference for the position after the restore.
  const Point3d e = c.e->getWorldCoordinates();
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  // J2 is not saved by itself. It lies on P1, so its local coordinates travel inside P1's element
  // and come back with P1's restore.
  c.p1->save(out, OModelNode::Member, true);
  c.j1->save(out, OModelNode::Member, true);
  c.ste->save(out, OModelNode::Member, true);

  c.p1->setCurrentValue(2, 1.9);
  c.j1->setCurrentValue(1, 1.1);
  c.ste->setCurrentValue(2, -300);
  c.j2->setLocalCoordinates(Point3d(7, 7, 7));
  // Needed although the result is dropped: with the changed posture computed once, a restore that
  // forgot to invalidate it would show up in the last comparison.
  c.e->getWorldCoordinates();  // caches the changed posture

  const IModelNode root = doc.root();
  c.ste->restore(root.getMemberNode("StartBodyPart"));
  c.p1->restore(root.getMemberNode("SimpleBodyPart"));
  c.j1->restore(root.getMemberNode("SimpleJoint"));
  // These are the fixture's values, and they are compared exactly. Each of the three objects was
  // given another value after saving, so a restore that did nothing would fail here.
  EXPECT_EQ(c.p1->getCurrentValue(2), 1.2);
  EXPECT_EQ(c.j1->getCurrentValue(1), -0.4);
  EXPECT_EQ(c.ste->getCurrentValue(2), 700);
  EXPECT_EQ(c.j2->getLocalCoordinates(), Point3d(0, 0, 40));
  // Nothing computed before the restore is used after it.
  ExpectNear(c.e->getWorldCoordinates(), e);
}

TEST(BodyPersistenceTest, RestoreMatchesMembersByNameAndSkipsTheRest) {
  // P2's element written with only E, and F edited away: F keeps its state.
  Chain c;
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  // E gets coordinates before the save and different ones after it, while F is changed only after
  // the save. If F were restored from anywhere it would lose (4, 4, 4).
  c.e->setLocalCoordinates(Point3d(1, 2, 3));
  c.p2->save(out, OModelNode::Member, true);
  IModelNode saved = doc.root().getMemberNode("SimpleBodyPart");
  // Model nodes hand out the DOM element as const. The cast lets the test edit the saved document
  // in place.
  xercesc::DOMElement& element = const_cast<xercesc::DOMElement&>(saved.getElement());
  // Remove the member of F (the last child element).
  element.removeChild(element.getLastElementChild());
  c.e->setLocalCoordinates(Point3d(9, 9, 9));
  c.f->setLocalCoordinates(Point3d(4, 4, 4));
  c.p2->restore(saved);
  EXPECT_EQ(c.e->getLocalCoordinates(), Point3d(1, 2, 3));
  EXPECT_EQ(c.f->getLocalCoordinates(), Point3d(4, 4, 4));
  // A point without a matching member stays in the part; restoring does not remove it.
  EXPECT_EQ(c.p2->getBodyPoints().size(), 2u);

  // A compound restores its children from the members carrying their
  // names, whatever their order.
  Chain d;
  std::unique_ptr<CompoundBodyPart> body = ChainBody(d);
  XmlDocument tree(R"(<root/>)");
  OModelNode tree_out(tree.element());
  body->save(tree_out, OModelNode::Member, true);
  // The first child element of the compound is its base part, so the next sibling is the first
  // saved child. Appending it again puts it behind the others, and a restore that went by position
  // would then hand the parts each other's elements.
  xercesc::DOMElement& compound =
      const_cast<xercesc::DOMElement&>(tree.root().getMemberNode("CompoundBodyPart").getElement());
  compound.appendChild(
      compound.removeChild(compound.getFirstElementChild()->getNextElementSibling()));
  // Two parts at opposite ends of the child list are changed, so a mix-up through the new order
  // cannot go unnoticed.
  Find<SimpleBodyPart>(*body, "P2").setCurrentValue(1, 0.6);
  Find<SimpleBodyPart>(*body, "STE").setCurrentValue(0, 5);
  body->restore(tree.root().getMemberNode("CompoundBodyPart"));
  EXPECT_EQ(Find<SimpleBodyPart>(*body, "P2").getCurrentValue(1), 1.3);
  EXPECT_EQ(Find<SimpleBodyPart>(*body, "STE").getCurrentValue(0), 100);
}

TEST(BodyPersistenceTest, BodyPointNamesActivityAndParentLink) {
  SimpleBodyPart part("InnerModel.ARM", {}, nullptr);
  // Created for `part` and left to it. `loose` further down ends up without a part, which is why
  // the test deletes that one itself.
  SkeletonPoint* point = new SkeletonPoint(part, "InnerModel.ELBOW");
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  // The body-point part writes the local name unless asked for the full one.
  point->BodyPoint::save(out, OModelNode::Member, false);
  // The qualified call runs BodyPoint's own save and bypasses the override in SkeletonPoint, which
  // ignores the flag for the name.
  point->BodyPoint::save(out, OModelNode::Member, true);
  // Both elements have the same class name and are told apart by order: the front was written with
  // false, the back with true.
  const std::list<IModelNode> saved = doc.root().getMemberNodes("BodyPoint");
  auto name = [](const IModelNode& n) {
    return n.getBaseClassNode("BodyObject").getStringAttribute("Name");
  };
  EXPECT_EQ(name(saved.front()), "ELBOW");
  EXPECT_EQ(name(saved.back()), "InnerModel.ELBOW");
  // The flag affects only the point's own name. The parent is written in full in the first element
  // too, where the point itself is just "ELBOW".
  EXPECT_EQ(saved.front().getStringAttribute("Parent"), "InnerModel.ARM");
  // Skeleton points and parts always write qualified names.
  point->save(out, OModelNode::Member, false);
  part.save(out, OModelNode::Member, false);
  EXPECT_EQ(doc.root().getMemberNode("SkeletonPoint").getEntityName(), "InnerModel.ELBOW");
  EXPECT_EQ(doc.root().getMemberNode("SimpleBodyPart").getEntityName(), "InnerModel.ARM");

  // A point restored from a node without "Activity" is inactive; a parent
  // name that names no part leaves it without parent.
  point->setActivity(BodyPoint::kActive);
  XmlDocument edited(R"(<root><MSkeletonPoint><BBodyPoint x="1" y="0" z="0" Parent="NOWHERE">
      <BBodyObject Name="InnerModel.ELBOW"><MAttrList/></BBodyObject></BBodyPoint></MSkeletonPoint></root>)");
  SkeletonPoint* loose = new SkeletonPoint(edited.root().getMemberNode("SkeletonPoint"), "");
  EXPECT_EQ(loose->getActivity(), BodyPoint::kInactive);
  EXPECT_EQ(loose->getParentPtr(), nullptr);
  delete loose;
  // Restores into the existing point, which was made active above. Ending up inactive shows that a
  // missing attribute resets the state instead of leaving it as it was.
  point->restore(edited.root().getMemberNode("SkeletonPoint"));
  EXPECT_EQ(point->getActivity(), BodyPoint::kInactive);
  EXPECT_EQ(point->getLocalCoordinates(), Point3d(1, 0, 0));
}

TEST(BodyPersistenceTest, ParentLinkIsWrittenOnlyWhenSetAndResetOnRestore) {
  SimpleBodyPart* inner = new SimpleBodyPart("INNER", {}, nullptr);
  // The compound takes over `inner` and sets itself as its parent, so the element saved next
  // already names ROOT.
  CompoundBodyPart root("ROOT", {inner});
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  inner->save(out, OModelNode::Member, true);
  root.save(out, OModelNode::Member, true);
  EXPECT_EQ(doc.root()
                .getMemberNode("SimpleBodyPart")
                .getBaseClassNode("AbstractBodyPart")
                .getStringAttribute("Parent"),
            "ROOT");
  EXPECT_FALSE(doc.root()
                   .getMemberNode("CompoundBodyPart")
                   .getBaseClassNode("AbstractBodyPart")
                   .attributeExists("Parent"));
  XmlDocument orphan(R"(<root><MSimpleBodyPart ScaleX2DOF="-1" ScaleY2DOF="-1" ScaleZ2DOF="-1">
      <BAbstractBodyPart><BBodyObject Name="INNER"><MAttrList/></BBodyObject></BAbstractBodyPart>
      <BModifiable/></MSimpleBodyPart></root>)");
  // The element has no Parent attribute, and that counts as "no parent": the existing link is
  // cleared, not kept.
  inner->restore(orphan.root().getMemberNode("SimpleBodyPart"));
  EXPECT_EQ(inner->getParent(), nullptr);
}

// Errors while reading, with the numbers the callers see.
TEST(BodyPersistenceTest, ReadingErrorsCarryTheirNumbers) {
  // The number depends on the kind of error, not on the class being read. 10003 covers a member of
  // the wrong kind as well as a compound without children. 10008 covers indices that cannot be
  // used: ScaleY2DOF="0" on a part with no degrees of freedom, Y="1" on a joint whose single one
  // has index 0, and X and Y both claiming index 0. An axis code needs its sign, so a plain "y"
  // gives 27.
  const struct {
    const char* what;
    const char* xml;
    long number;
  } cases[] = {
      {"member that is no body point",
       R"(<MSimpleBodyPart ScaleX2DOF="-1" ScaleY2DOF="-1" ScaleZ2DOF="-1">
          <BAbstractBodyPart><BBodyObject Name="P"><MAttrList/></BBodyObject></BAbstractBodyPart>
          <BModifiable/><MAttrList/></MSimpleBodyPart>)",
       10003},
      {"member of an unknown class",
       R"(<MSimpleBodyPart ScaleX2DOF="-1" ScaleY2DOF="-1" ScaleZ2DOF="-1">
          <BAbstractBodyPart><BBodyObject Name="P"><MAttrList/></BBodyObject></BAbstractBodyPart>
          <BModifiable/><MNoSuchPoint/></MSimpleBodyPart>)",
       15},
      {"missing scale index",
       R"(<MSimpleBodyPart ScaleX2DOF="-1" ScaleY2DOF="-1">
          <BAbstractBodyPart><BBodyObject Name="P"><MAttrList/></BBodyObject></BAbstractBodyPart>
          <BModifiable/></MSimpleBodyPart>)",
       33},
      {"start part with an invalid axis code",
       R"(<MStartBodyPart Tangent="+x" Normal="y"><BSimpleBodyPart ScaleX2DOF="-1" ScaleY2DOF="-1" ScaleZ2DOF="-1">
          <BAbstractBodyPart><BBodyObject Name="STE"><MAttrList/></BBodyObject></BAbstractBodyPart>
          <BModifiable><MDOF Name="tx" Lower="0" Upper="0" Current="0" Type="Posture"/>
          <MDOF Name="ty" Lower="0" Upper="0" Current="0" Type="Posture"/>
          <MDOF Name="tz" Lower="0" Upper="0" Current="0" Type="Posture"/></BModifiable>
          </BSimpleBodyPart></MStartBodyPart>)",
       27},
      {"start part without its translation",
       R"(<MStartBodyPart Tangent="+x" Normal="+y"><BSimpleBodyPart ScaleX2DOF="-1" ScaleY2DOF="-1" ScaleZ2DOF="-1">
          <BAbstractBodyPart><BBodyObject Name="STE"><MAttrList/></BBodyObject></BAbstractBodyPart>
          <BModifiable><MDOF Name="tx" Lower="0" Upper="0" Current="0" Type="Posture"/></BModifiable>
          </BSimpleBodyPart></MStartBodyPart>)",
       10005},
      {"scale index that names no degree of freedom",
       R"(<MSimpleBodyPart ScaleX2DOF="-1" ScaleY2DOF="0" ScaleZ2DOF="-1">
          <BAbstractBodyPart><BBodyObject Name="P"><MAttrList/></BBodyObject></BAbstractBodyPart>
          <BModifiable/></MSimpleBodyPart>)",
       10008},
      {"joint axis that names no degree of freedom",
       R"(<MSimpleJoint X="0" Y="1" Z="-1" InTangent="+x" InNormal="+y" OutTangent="+x" OutNormal="+y">
          <BJoint><BSkeletonPoint><BBodyPoint x="0" y="0" z="0" Parent="">
          <BBodyObject Name="J"><MAttrList/></BBodyObject></BBodyPoint></BSkeletonPoint>
          <BModifiable><MDOF Name="a" Lower="-1" Upper="1" Current="0" Type="Posture"/></BModifiable>
          </BJoint></MSimpleJoint>)",
       10008},
      {"joint with two axes on one degree of freedom",
       R"(<MSimpleJoint Rad="1" X="0" Y="0" Z="-1" InTangent="+x" InNormal="+y" OutTangent="+x" OutNormal="+y">
          <BJoint><BSkeletonPoint><BBodyPoint x="0" y="0" z="0" Parent="">
          <BBodyObject Name="J"><MAttrList/></BBodyObject></BBodyPoint></BSkeletonPoint>
          <BModifiable><MDOF Name="a" Lower="-1" Upper="1" Current="0" Type="Posture"/></BModifiable>
          </BJoint></MSimpleJoint>)",
       10008},
      {"compound member that is no body part",
       R"(<MCompoundBodyPart><BAbstractBodyPart><BBodyObject Name="C"><MAttrList/></BBodyObject>
          </BAbstractBodyPart><MAttrList/></MCompoundBodyPart>)",
       10003},
      {"compound without children",
       R"(<MCompoundBodyPart><BAbstractBodyPart><BBodyObject Name="C"><MAttrList/></BBodyObject>
          </BAbstractBodyPart></MCompoundBodyPart>)",
       10003},
  };
  for (const auto& c : cases) {
    XmlDocument doc(std::string("<root>") + c.xml + "</root>");
    // Takes whichever member comes first, so the element's own name selects the class to create
    // and the loop needs no knowledge of the cases.
    const IModelNode node = doc.root().getMemberNodes().front();
    // Opened per case and outside the try block, so it closes only after the exception has been
    // handled and the next case begins with a new one.
    SaveRestoreRegistry::CreationGuard scope(nullptr, false);
    try {
      // Owning the result at once matters only if the expected exception does not come: the object
      // is then freed and the failure recorded, and the loop goes on with the remaining cases.
      std::unique_ptr<Storable> made(
          SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, ""));
      ADD_FAILURE() << c.what;
    } catch (const BaseException& e) {
      // Caught by the common base, because the numbers come from reading nodes and from the body
      // model alike.
      EXPECT_EQ(e.getErrorNum(), c.number) << c.what;
    }
  }
}

TEST(BodyPersistenceTest, RestoringAStartJointBelowThePartIsRefused) {
  Chain c;
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  c.p1->save(out, OModelNode::Member, true);
  xercesc::DOMElement& p1 =
      const_cast<xercesc::DOMElement&>(doc.root().getMemberNode("SimpleBodyPart").getElement());
  // P1 hanging on J2, which lies on P1 itself.
  p1.setAttribute(u"StartJoint", u"J2");
  try {
    // Accepting the link would close a circle: P1's position would depend on J2, and J2's position
    // depends on P1.
    c.p1->restore(doc.root().getMemberNode("SimpleBodyPart"));
    ADD_FAILURE();
  } catch (const InnerModelException& e) {
    EXPECT_EQ(e.getErrorNum(), 10004);
    // The extra information names the offending joint, so a caller can tell which link was
    // refused.
    EXPECT_EQ(e.getAddInfo(), "J2");
  }
}

// A joint element whose axis names a degree of freedom the joint does not
// have is refused, and the joint keeps the axes it had.
TEST(BodyPersistenceTest, RefusedAxesLeaveTheJointAsItWas) {
  Chain c;
  const Point3d e = c.e->getWorldCoordinates();
  // The three indices are recorded to compare them one by one after the refused restore. Reading
  // back only Y would miss a restore that had already replaced X before it failed.
  const int axes[3] = {c.j1->getXIndex(), c.j1->getYIndex(), c.j1->getZIndex()};
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  c.j1->save(out, OModelNode::Member, true);
  xercesc::DOMElement& j1 =
      const_cast<xercesc::DOMElement&>(doc.root().getMemberNode("SimpleJoint").getElement());
  // Xerces strings are UTF-16, hence the u literals. The index 9 lies beyond the degrees of
  // freedom J1 has.
  j1.setAttribute(u"Y", u"9");
  try {
    c.j1->restore(doc.root().getMemberNode("SimpleJoint"));
    ADD_FAILURE();
  } catch (const InnerModelException& e) {
    // Inside this handler `e` is the exception and hides the point of the same name; after the
    // block `e` is the saved position again.
    EXPECT_EQ(e.getAddInfo(), "Y=9");
  }
  EXPECT_EQ(c.j1->getXIndex(), axes[0]);
  EXPECT_EQ(c.j1->getYIndex(), axes[1]);
  EXPECT_EQ(c.j1->getZIndex(), axes[2]);
  // Changing the value and setting it back forces the rotation to be computed anew while leaving
  // the posture the same, so the final position has to match the one taken at the start.
  const double value = c.j1->getCurrentValue(0);
  c.j1->setCurrentValue(0, value + 0.25);  // the next rotation reads the axes
  c.j1->setCurrentValue(0, value);
  ExpectNear(c.e->getWorldCoordinates(), e);
}

TEST(BodyPersistenceTest, APointReadOnItsOwnOutlivesThePartItNames) {
  // Held by pointer so that it can be destroyed in the middle of the test, while the point lives
  // on.
  auto part = std::make_unique<SimpleBodyPart>("HOLDER", std::vector<DOFDefinition>{}, nullptr);
  XmlDocument doc(R"(<root><MSkeletonPoint><BBodyPoint x="1" y="2" z="3" Parent="HOLDER">
      <BBodyObject Name="LOOSE"><MAttrList/></BBodyObject></BBodyPoint></MSkeletonPoint></root>)");
  std::unique_ptr<SkeletonPoint> loose(
      new SkeletonPoint(doc.root().getMemberNode("SkeletonPoint"), ""));
  // The parent is found by name among the existing parts, although no creation has been opened
  // here.
  EXPECT_EQ(loose->getParentPtr(), part.get());
  // The link is one-sided: the point knows the part, but the part does not list the point and so
  // will not delete it. That leaves `loose` as the single owner.
  EXPECT_TRUE(part->getBodyPoints().empty());
  part.reset();
  // Destroying the part has to clear the link, otherwise the point would keep a dangling pointer
  // and the calls below would follow it.
  EXPECT_EQ(loose->getParentPtr(), nullptr);
  // With no parent the local coordinates are the world coordinates, and no degree of freedom has
  // an influence on them.
  EXPECT_EQ(loose->getWorldCoordinates(), Point3d(1, 2, 3));
  EXPECT_TRUE(loose->getInfluencingDOFs(DegreeOfFreedom::kPosture).empty());
}

// Without a creation opened by the caller, a copy still hangs on its own
// joints, whether made by clone or by the copy constructor.
TEST(BodyPersistenceTest, CopyWithoutOpenCreationIsIndependentOfItsSource) {
  Chain c;
  std::unique_ptr<CompoundBodyPart> body = ChainBody(c);
  // Both ways of copying return a raw pointer from a common signature, so one loop body can check
  // them under the same conditions.
  const std::function<CompoundBodyPart*()> copiers[] = {
      [&] { return body->clone(); }, [&] { return new CompoundBodyPart(*body); }};
  for (const auto& copier : copiers) {
    std::unique_ptr<CompoundBodyPart> copy(copier());
    SimpleBodyPart& p2 = Find<SimpleBodyPart>(*copy, "P2");
    Joint& j2 = Find<Joint>(*copy, "J2");
    EXPECT_EQ(p2.getStartJoint(), &j2);
    EXPECT_EQ(j2.getSuccessorPtr(), &p2);
    // The source's parts still hang on the source's joints.
    EXPECT_EQ(Find<SimpleBodyPart>(*body, "P2").getStartJoint(), &Find<Joint>(*body, "J2"));
    // Checked after the copy exists: a copy that attached itself to the source's joint would have
    // replaced the successor there.
    EXPECT_EQ(Find<Joint>(*body, "J2").getSuccessorPtr(), &Find<SimpleBodyPart>(*body, "P2"));
    // Moving the copy leaves the source where it was, and the reverse.
    const Point3d source_e = Find<BodyPoint>(*body, "E").getWorldCoordinates();
    const Point3d copy_e = Find<BodyPoint>(*copy, "E").getWorldCoordinates();
    // Half a radian at J2 swings E by more than 1.0, because E lies well away from the joint.
    j2.setCurrentValue(0, j2.getCurrentValue(0) + 0.5);
    EXPECT_GT((Find<BodyPoint>(*copy, "E").getWorldCoordinates() - copy_e).length(), 1.0);
    ExpectNear(Find<BodyPoint>(*body, "E").getWorldCoordinates(), source_e);
    Joint& source_j2 = Find<Joint>(*body, "J2");
    // The source is turned the other way, so the two trees do not meet again in the same posture.
    source_j2.setCurrentValue(0, source_j2.getCurrentValue(0) - 0.5);
    EXPECT_GT((Find<BodyPoint>(*body, "E").getWorldCoordinates() - source_e).length(), 1.0);
    // Position checks alone could miss a shared dependency. The copied part must not count the
    // source's degree of freedom among those that influence it.
    EXPECT_EQ(p2.getInfluencingDOFs(DegreeOfFreedom::kPosture).count(source_j2.getDOF(0)), 0u);
    // Puts the source back for the second copier. From -0.25 the value goes to -0.75 and back to
    // -0.25, which doubles represent exactly.
    source_j2.setCurrentValue(0, source_j2.getCurrentValue(0) + 0.5);
  }
}

TEST(BodyPersistenceTest, CopiedTreeIsLinkedToItself) {
  Chain c;
  std::unique_ptr<CompoundBodyPart> body = ChainBody(c);
  std::unique_ptr<CompoundBodyPart> copy;
  {
    // Here the caller opens the creation. The inner block closes it before anything is checked, so
    // the links must be complete by then; `copy` is declared outside because it has to outlive the
    // guard.
    SaveRestoreRegistry::CreationGuard scope(nullptr, false);
    copy.reset(body->clone());
  }
  SimpleBodyPart& p2 = Find<SimpleBodyPart>(*copy, "P2");
  Joint& j2 = Find<Joint>(*copy, "J2");
  EXPECT_NE(&p2, &Find<SimpleBodyPart>(*body, "P2"));
  EXPECT_EQ(p2.getStartJoint(), &j2);
  EXPECT_EQ(j2.getSuccessorPtr(), &p2);
  EXPECT_EQ(&j2.getParent(), &Find<SimpleBodyPart>(*copy, "P1"));
  EXPECT_EQ(Find<BodyPoint>(*copy, "E").getParentPtr(), &p2);
  EXPECT_EQ(p2.getParent(), copy.get());
  // Its influencing sets name its own degrees of freedom.
  EXPECT_EQ(p2.getInfluencingDOFs(DegreeOfFreedom::kPosture).count(j2.getDOF(0)), 1u);
  // J1 sits further up the chain and reaches J2 through P1, so finding it shows that dependencies
  // are rebuilt along the whole chain and not just for the nearest joint.
  EXPECT_EQ(j2.getOutgoingCoordSysInfluencingDOFs(DegreeOfFreedom::kPosture)
                .count(Find<Joint>(*copy, "J1").getDOF(0)),
            1u);
  ExpectNear(Find<BodyPoint>(*copy, "E").getWorldCoordinates(),
             Find<BodyPoint>(*body, "E").getWorldCoordinates());
  Find<Joint>(*copy, "J1").setCurrentValue(0, -1.0);
  // F lies where J2 lies, in whatever posture. After the copy's J1 has moved, the two coincide
  // only if the copied P2 follows the copied J2.
  ExpectNear(Find<BodyPoint>(*copy, "F").getWorldCoordinates(),
             Find<BodyPoint>(*copy, "J2").getWorldCoordinates());
  EXPECT_GT((Find<BodyPoint>(*copy, "E").getWorldCoordinates() -
             Find<BodyPoint>(*body, "E").getWorldCoordinates())
                .length(),
            1.0);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
