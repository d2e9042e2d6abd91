// Walking the body-part tree: traversal orders of compound body parts,
// filtered iteration, degree-of-freedom iteration, handles, null iterators,
// change relaying and the structural queries of simple body parts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/inner_model/compound_body_part.h"
#include "ngkernel/model_foundation/inner_model/tests/body_test_support.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using testing_support::Posture;
using testing_support::Recorder;

SimpleBodyPart* Part(const std::string& name, std::vector<DOFDefinition> dofs = {}) {
  return new SimpleBodyPart(name, dofs, nullptr);
}

template <class T, class Part>
std::vector<std::string> Names(Part& part) {
  std::vector<std::string> names;
  for (auto it = part.template begin<T>(); it != part.template end<T>(); ++it) {
    names.push_back(it->getName());
  }
  return names;
}

// root(A, C1(B, C2(D)), E) with points on A (a joint and a skeleton point),
// D (a joint) and E (a skeleton point and a joint); none on B.
struct Tree {
  Tree() {
    a = Part("A", {Posture("A0", -1, 1, 0), Posture("A1", -1, 1, 0)});
    b = Part("B");
    d = Part("D", {Posture("D0", -1, 1, 0)});
    e = Part("E");
    new SimpleJoint(*a, "JA", {Posture("JA0", -1, 1, 0)}, 0, -1, -1);
    new SkeletonPoint(*a, "PA");
    new SimpleReverseJoint(*d, "JD", {}, -1, -1, -1);
    new SkeletonPoint(*e, "PE");
    new SimpleJoint(*e, "JE", {Posture("JE0", -1, 1, 0), Posture("JE1", -1, 1, 0)}, 0, 1, -1);
    c2 = new CompoundBodyPart("C2", {d});
    c1 = new CompoundBodyPart("C1", {b, c2});
    root = std::make_unique<CompoundBodyPart>("ROOT", CompoundBodyPart::Children{a, c1, e});
  }
  std::unique_ptr<CompoundBodyPart> root;
  SimpleBodyPart *a, *b, *d, *e;
  CompoundBodyPart *c1, *c2;
};

using Strings = std::vector<std::string>;

TEST(BodyTreeTest, TraversalOrders) {
  Tree t;
  const CompoundBodyPart& croot = *t.root;
  for (const Strings& simple : {Names<SimpleBodyPart>(*t.root), Names<SimpleBodyPart>(croot)}) {
    EXPECT_EQ(simple, (Strings{"A", "B", "D", "E"}));
  }
  for (const Strings& compound :
       {Names<CompoundBodyPart>(*t.root), Names<CompoundBodyPart>(croot)}) {
    EXPECT_EQ(compound, (Strings{"ROOT", "C1", "C2"}));
  }
  for (const Strings& all : {Names<AbstractBodyPart>(*t.root), Names<AbstractBodyPart>(croot)}) {
    EXPECT_EQ(all, (Strings{"ROOT", "A", "C1", "B", "C2", "D", "E"}));
  }
  for (const Strings& points : {Names<BodyPoint>(*t.root), Names<BodyPoint>(croot)}) {
    EXPECT_EQ(points, (Strings{"JA", "PA", "JD", "PE", "JE"}));
  }
  // Sub-trees walk only themselves.
  EXPECT_EQ(Names<AbstractBodyPart>(*t.c1), (Strings{"C1", "B", "C2", "D"}));
  EXPECT_EQ(Names<SimpleBodyPart>(*t.c2), (Strings{"D"}));
  EXPECT_EQ(Names<BodyPoint>(*t.c1), (Strings{"JD"}));
}

TEST(BodyTreeTest, FilteredIterationOverJointsAndSkeletonPoints) {
  Tree t;
  EXPECT_EQ(Names<Joint>(*t.root), (Strings{"JA", "JD", "JE"}));
  EXPECT_EQ(Names<SimpleReverseJoint>(*t.root), (Strings{"JD"}));
  EXPECT_EQ(Names<SkeletonPoint>(*t.root), (Strings{"JA", "PA", "JD", "PE", "JE"}));
  const SimpleBodyPart& e = *t.e;
  EXPECT_EQ(Names<Joint>(e), (Strings{"JE"}));
  // On a part whose first point is a joint, begin points at it; on a part
  // without joints, begin equals end.
  EXPECT_EQ(&*t.a->begin<Joint>(), t.a->getBodyPoints()[0]);
  EXPECT_TRUE(t.b->begin<Joint>() == t.b->end<Joint>());
  SimpleBodyPart only_points("P", {}, nullptr);
  new SkeletonPoint(only_points, "S1");
  EXPECT_TRUE(only_points.begin<Joint>() == only_points.end<Joint>());
}

TEST(BodyTreeTest, DegreeOfFreedomIteration) {
  Tree t;
  EXPECT_EQ(Names<DegreeOfFreedom>(*t.root), (Strings{"A0", "A1", "JA0", "D0", "JE0", "JE1"}));
  // A part without own degrees of freedom starts at its joints' ones.
  EXPECT_EQ(Names<DegreeOfFreedom>(*t.e), (Strings{"JE0", "JE1"}));
  EXPECT_TRUE(t.b->begin<DegreeOfFreedom>() == t.b->end<DegreeOfFreedom>());
  // The handles name the owners.
  auto it = t.e->begin<DegreeOfFreedom>();
  EXPECT_EQ(it->getOwner(), dynamic_cast<Modifiable*>(t.e->getBodyPoints()[1]));
  // A compound without any degree of freedom below it.
  CompoundBodyPart bare("BARE", {Part("X")});
  EXPECT_TRUE(bare.begin<DegreeOfFreedom>() == bare.end<DegreeOfFreedom>());
  EXPECT_TRUE(bare.begin<BodyPoint>() == bare.end<BodyPoint>());
}

TEST(BodyTreeTest, LastChildCompoundEndsTheSimplePartWalk) {
  SimpleBodyPart* a = Part("A");
  SimpleBodyPart* b = Part("B");
  CompoundBodyPart root("ROOT", {a, new CompoundBodyPart("C", {b})});
  auto it = root.begin<SimpleBodyPart>();
  EXPECT_EQ(&*it, a);
  ++it;
  EXPECT_EQ(&*it, b);
  ++it;
  EXPECT_TRUE(it == root.end<SimpleBodyPart>());
}

TEST(BodyTreeTest, HandlesCompareCopyAndIndependentlyAdvance) {
  Tree t;
  EXPECT_TRUE(t.root->begin<SimpleBodyPart>() == t.root->begin<SimpleBodyPart>());
  EXPECT_TRUE(t.root->end<AbstractBodyPart>() == t.root->end<AbstractBodyPart>());
  EXPECT_FALSE(t.root->begin<CompoundBodyPart>() == t.root->end<CompoundBodyPart>());
  // Implementations of different nested types never compare equal.
  std::unique_ptr<AbstractBodyPart::IteratorImp<BodyPoint>> points(t.root->beginBodyPoint());
  std::unique_ptr<AbstractBodyPart::IteratorImp<BodyPoint>> part_points(t.a->beginBodyPoint());
  EXPECT_FALSE(*points == *part_points);

  auto first = t.root->begin<AbstractBodyPart>();
  auto copy = first;
  ++copy;
  ++copy;
  EXPECT_EQ(first->getName(), "ROOT");
  EXPECT_EQ(copy->getName(), "C1");
  copy = first;
  EXPECT_EQ(copy->getName(), "ROOT");
  auto joints = t.root->begin<Joint>();
  auto joints_copy = joints;
  ++joints_copy;
  EXPECT_EQ(joints->getName(), "JA");
  EXPECT_EQ(joints_copy->getName(), "JD");
}

TEST(BodyTreeTest, NullIteratorsAreEmptyAndRefuseDereferencing) {
  Tree t;
  // A simple part holds no body parts.
  for (auto* part : {t.a, t.b}) {
    EXPECT_TRUE(part->begin<SimpleBodyPart>() == part->end<SimpleBodyPart>());
    EXPECT_TRUE(part->begin<AbstractBodyPart>() == part->end<AbstractBodyPart>());
    EXPECT_TRUE(part->begin<CompoundBodyPart>() == part->end<CompoundBodyPart>());
  }
  // A null iterator equals any implementation of its family.
  std::unique_ptr<AbstractBodyPart::IteratorImp<SimpleBodyPart>> null(t.a->beginSimpleBodyPart());
  std::unique_ptr<AbstractBodyPart::IteratorImp<SimpleBodyPart>> real(
      t.root->beginSimpleBodyPart());
  EXPECT_TRUE(*null == *real);
  try {
    *t.a->begin<CompoundBodyPart>();
    ADD_FAILURE();
  } catch (const InnerModelException& e) {
    EXPECT_EQ(e.getErrorNum(), 10004);
    EXPECT_EQ(e.getFile(), "VirtualIterator");
    EXPECT_TRUE(e.getAddInfo().empty());
  }
}

TEST(BodyTreeTest, ChangesOfPartsBelowAreRelayedOnceWithTheRootAsSender) {
  Tree t;
  Recorder listener;
  t.root->addListener(&listener, AbstractBodyPart::kBodyPointAdded);
  // Every compound listens to its children, so every part has a listener.
  EXPECT_TRUE(t.d->hasListeners());
  EXPECT_TRUE(t.c2->hasListeners());
  new SkeletonPoint(*t.d, "NEW");
  ASSERT_EQ(listener.entries.size(), 1u);
  EXPECT_EQ(listener.entries[0].sender, t.root.get());
  EXPECT_EQ(listener.entries[0].id, &AbstractBodyPart::kBodyPointAdded);
  // Other kinds are not passed on.
  t.d->setCurrentValue(0, 0.5);
  EXPECT_EQ(listener.entries.size(), 1u);

  t.root->removeListener(&listener);
  EXPECT_FALSE(t.d->hasListeners());
  EXPECT_FALSE(t.c1->hasListeners());
  new SkeletonPoint(*t.d, "NEWER");
  EXPECT_EQ(listener.entries.size(), 1u);
}

TEST(BodyTreeTest, CompoundsForwardToTheirFirstChildAndKnowTheirParts) {
  Tree t;
  EXPECT_EQ(&t.root->getCoordSys(), &t.a->getCoordSys());
  EXPECT_EQ(&t.c1->getInfluencingDOFs(DegreeOfFreedom::kPosture),
            &t.b->getInfluencingDOFs(DegreeOfFreedom::kPosture));
  EXPECT_EQ(t.root->getStartJoint(), nullptr);
  EXPECT_EQ(t.d->getParent(), t.c2);

  EXPECT_TRUE(t.root->isPartOf(*t.root));
  EXPECT_TRUE(t.root->isPartOf(*t.d));
  EXPECT_TRUE(t.c1->isPartOf(*t.d));
  EXPECT_FALSE(t.d->isPartOf(*t.c2));
  EXPECT_FALSE(t.c1->isPartOf(*t.a));
  EXPECT_TRUE(t.c1->isPartOf(*t.d->getBodyPoints()[0]));
  EXPECT_FALSE(t.c1->isPartOf(*t.e->getBodyPoints()[0]));
}

TEST(BodyTreeTest, CompoundNeedsAChild) {
  try {
    CompoundBodyPart empty("EMPTY", {});
    ADD_FAILURE();
  } catch (const InnerModelException& e) {
    EXPECT_EQ(e.getErrorNum(), 10003);
  }
}

TEST(BodyTreeTest, SuccessorsAndPredecessor) {
  testing_support::Chain c;
  EXPECT_EQ(c.ste->getSuccessors(), (std::set<SimpleBodyPart*>{c.p1.get(), c.p2.get()}));
  EXPECT_EQ(c.p1->getSuccessors(), (std::set<SimpleBodyPart*>{c.p2.get()}));
  EXPECT_TRUE(c.p2->getSuccessors().empty());
  EXPECT_EQ(c.p2->getPredecessor(), c.p1.get());
  EXPECT_EQ(c.ste->getPredecessor(), nullptr);
}

TEST(BodyTreeTest, EndPoints) {
  struct Case {
    const char* part;
    std::vector<const char*> points;
    const char* expected;  // null: no end point
  } cases[] = {
      {"XYZ", {}, nullptr},         {"XYZ", {"P"}, "P"},
      {"STE", {"P"}, nullptr},      {"XYZ", {"P", "Q"}, nullptr},
      {"OBW", {"P", "GHB"}, "GHB"}, {"OBW", {"P", "Q"}, nullptr},
      {"UHW", {"GHH", "Q"}, "GHH"}, {"UHW", {"GHB", "Q"}, nullptr},
  };
  for (const Case& c : cases) {
    SimpleBodyPart part(c.part, {}, nullptr);
    for (const char* p : c.points) new SkeletonPoint(part, p);
    const BodyPoint* end = part.getEndPoint();
    if (c.expected) {
      ASSERT_NE(end, nullptr) << c.part;
      EXPECT_EQ(end->getName(), c.expected);
    } else {
      EXPECT_EQ(end, nullptr) << c.part << " " << c.points.size();
    }
  }
}

TEST(BodyTreeTest, PointsComeAndGo) {
  SimpleBodyPart part("P", {}, nullptr);
  Recorder added;
  added.listenTo(part, {&AbstractBodyPart::kBodyPointAdded});
  SkeletonPoint* s = new SkeletonPoint(part, "S");
  SkeletonPoint* t = new SkeletonPoint(part, "T");
  EXPECT_EQ(added.count(AbstractBodyPart::kBodyPointAdded), 2);
  SimpleBodyPart other("O", {}, nullptr);
  BodyPoint* stranger = new SkeletonPoint(other, "X");
  part.remove(stranger);
  EXPECT_EQ(part.getBodyPoints().size(), 2u);
  // Deleting a point takes it out of its part; an active one says so.
  Recorder activity;
  activity.listenTo(*s, {&BodyPoint::kActivationChanged});
  s->setActivity(BodyPoint::kActive);
  s->setActivity(BodyPoint::kActive);
  EXPECT_EQ(activity.count(BodyPoint::kActivationChanged), 1);
  delete s;
  EXPECT_EQ(activity.count(BodyPoint::kActivationChanged), 2);
  EXPECT_EQ(part.getBodyPoints(), (std::vector<BodyPoint*>{t}));
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
