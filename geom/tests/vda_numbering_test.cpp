// The VDA-FS element records numbered tree by tree with their callbacks, and
// the point routines of the distance computations against Open CASCADE.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "geom/kgsutilfunc.h"
#include "geom/vda/vfs_element.h"
#include "platform/modeller/occt_geometry.h"

namespace KORVEL_UNITY_ID {

// Element records of one kind, built as the readers do: numbered in input
// order, chained, and hung into a tree (here: each below the previous one
// on the right, which is what names in increasing order give before any
// rebalancing; the numbering must not depend on the tree's shape).
class Tree {
 public:
  VfsElement* Add(const char* name, bool valid = true) {
    elements_.emplace_back();
    VfsElement* e = &elements_.back();
    std::memset(e, 0, sizeof(*e));
    std::strncpy(e->name, name, sizeof(e->name) - 1);
    e->number = static_cast<int32_t>(elements_.size()) - 1;
    e->valid = valid ? 1 : 0;
    if (elements_.size() > 1) {
      VfsElement* prev = &elements_[elements_.size() - 2];
      prev->next = e;
      // Alternate sides, so that the element numbered 0 is not the root.
      if (elements_.size() % 2 == 0) {
        e->right = root_;
        root_ = e;
      } else {
        root_->left = e;
      }
    } else {
      root_ = e;
    }
    return e;
  }
  VfsElement* root() const { return root_; }
  VfsElement* at(int i) { return &elements_[static_cast<std::size_t>(i)]; }

 private:
  std::deque<VfsElement> elements_;  // stable addresses
  VfsElement* root_ = nullptr;
};

// Transformed copies of an element.
struct Copies {
  std::deque<TransformRef> refs;
  void Add(VfsElement* e, int n) {
    for (int i = 0; i < n; ++i) {
      refs.push_back(TransformRef{nullptr, 0, 0, nullptr});
      TransformRef** tail = &e->refs;
      while (*tail != nullptr) tail = &(*tail)->next;
      *tail = &refs.back();
    }
  }
};

TEST(VdaNumbering, CopiesTakeTheNumbersAfterTheirElement) {
  Tree curves;
  Copies copies;
  VfsElement* a = curves.Add("C1");
  VfsElement* b = curves.Add("C2");
  VfsElement* bad = curves.Add("C3", false);
  VfsElement* c = curves.Add("C4");
  // b is named by two transformation lists (or by one list and through a
  // group that holds it): two copies.
  copies.Add(b, 2);
  EXPECT_EQ(CountCopies(a), 0);
  EXPECT_EQ(CountCopies(b), 2);
  // The series continues at 5: a 5, b 6 (copies 7 and 8), the invalid
  // element hands its number on, c 9.  Five identifiers are used, so the
  // next kind starts at 10 and nothing is numbered twice.
  EXPECT_EQ(SetID(curves.root(), 5, CountCopies), 5);
  EXPECT_EQ(a->number, 5);
  EXPECT_EQ(b->number, 6);
  EXPECT_EQ(bad->number, 2);  // not numbered
  EXPECT_EQ(c->number, 9);
  // Without a callback the copies take nothing; an empty tree numbers
  // nothing.
  Tree plain;
  plain.Add("P1");
  plain.Add("P2", false);
  plain.Add("P3");
  EXPECT_EQ(SetID(plain.root(), 1, nullptr), 2);
  EXPECT_EQ(plain.at(2)->number, 3 - 1);  // 2 + 1 - 1
  EXPECT_EQ(SetID(nullptr, 1, CountCopies), 0);
  // A chain that loops is walked once.
  Tree looped;
  looped.Add("L1");
  looped.Add("L2")->next = looped.at(0);
  EXPECT_EQ(SetID(looped.root(), 10, CountCopies), 2);
  EXPECT_EQ(looped.at(1)->number, 11);
}

TEST(VdaNumbering, GroupsMarkTheirMembers) {
  Tree points, groups;
  Copies copies;
  for (const char* n : {"P1", "P2", "P3", "P4"}) points.Add(n);
  VfsElement* p[4] = {points.at(0), points.at(1), points.at(2), points.at(3)};
  std::vector<VfsElement*> g1m{p[0], p[1], p[2]}, g3m{p[2], p[3]}, g4m{p[0], p[1], nullptr};
  struct GroupCase {
    const char* name;
    std::vector<VfsElement*>* members;
    int32_t count, added, copies;
    bool valid;
  } const cases[] = {
      {"G1", &g1m, 3, 3, 0, true},     // three members, no copies
      {"G2", nullptr, 0, 0, 2, true},  // no members: touches none, two copies
      {"G3", &g3m, 2, 2, 1, true},     // P3 is also in G1: the later group wins
      {"GX", &g3m, 2, 2, 0, false},    // inactive: neither numbered nor marking
      // More counted than placed (no room): only the placed entries; fewer
      // counted than placed (an inactive entry): only the counted ones.
      {"G4", &g4m, 5, 2, 0, true},
  };
  for (const GroupCase& c : cases) {
    VfsElement* g = groups.Add(c.name, c.valid);
    g->data.group.memberCount = c.count;
    g->data.group.membersAdded = c.added;
    g->data.group.members = c.members != nullptr ? c.members->data() : nullptr;
    copies.Add(g, c.copies);
  }
  p[3]->groupId = 0;
  // G1 1, G2 2 (copies 3, 4), G3 5 (copy 6), GX passed over, G4 7: seven
  // identifiers.
  EXPECT_EQ(SetID(groups.root(), 1, GrpMarkMembers), 7);
  EXPECT_EQ(groups.at(0)->number, 1);
  EXPECT_EQ(groups.at(1)->number, 2);
  EXPECT_EQ(groups.at(2)->number, 5);
  EXPECT_EQ(groups.at(3)->number, 3);
  EXPECT_EQ(groups.at(4)->number, 7);
  EXPECT_EQ(p[0]->groupId, 7);  // G1, then G4
  EXPECT_EQ(p[1]->groupId, 7);
  EXPECT_EQ(p[2]->groupId, 5);  // G1, then G3
  EXPECT_EQ(p[3]->groupId, 5);
  // The answers themselves.
  EXPECT_EQ(GrpMarkMembers(groups.at(1)), 2);
  EXPECT_EQ(GrpMarkMembers(groups.at(2)), 1);
  groups.at(0)->data.group.memberCount = 1;  // fewer counted than placed
  groups.at(0)->number = 42;
  EXPECT_EQ(GrpMarkMembers(groups.at(0)), 0);
  EXPECT_EQ(p[0]->groupId, 42);
  EXPECT_EQ(p[1]->groupId, 7);
}

TEST(DistanceSteps, FeetOnCurvesAndPlanes) {
  TColgp_Array1OfPnt poles(1, 4);
  for (int i = 1; i <= 4; ++i) poles(i) = gp_Pnt(i, std::sin(i), 0.2 * i * i);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0.0;
  knots(2) = 1.0;
  mults(1) = mults(2) = 4;
  const Handle(Geom_BSplineCurve) occt = new Geom_BSplineCurve(poles, knots, mults, 3);
  auto* curve = new INTCURVE(bs3_curve_of(occt));
  SPAposition from, foot;
  std::vector<ENTITY*> made{curve};
  auto point_at = [&](const SPAposition& p) {
    auto* a = new APOINT(p);
    made.push_back(a);
    return a;
  };
  for (const gp_Pnt& q : {gp_Pnt(2.5, 2.0, 1.0), gp_Pnt(1.7, -1.0, 3.0), occt->Value(0.37)}) {
    pointFootOnCurve(point_at(SPAposition(q.X(), q.Y(), q.Z())), curve, from, foot);
    EXPECT_EQ(from.x(), q.X());
    EXPECT_EQ(from.z(), q.Z());
    GeomAPI_ProjectPointOnCurve want(q, occt);
    ASSERT_GT(want.NbPoints(), 0);
    EXPECT_LT(want.NearestPoint().Distance(gp_Pnt(foot.x(), foot.y(), foot.z())), 1e-9);
  }
  // A point on the curve: its own position twice.
  EXPECT_LT((foot - from) % (foot - from), 1e-18);
  // A line (unbounded) and a circle.
  auto* line = new STRAIGHT(SPAposition(0, 0, 1), SPAunit_vector(1, 1, 0));
  APOINT* off = point_at(SPAposition(3, 1, 5));
  pointFootOnCurve(off, line, from, foot);
  EXPECT_NEAR(foot.x(), 2, 1e-12);
  EXPECT_NEAR(foot.y(), 2, 1e-12);
  EXPECT_NEAR(foot.z(), 1, 1e-12);
  auto* circle =
      new ELLIPSE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0);
  pointFootOnCurve(off, circle, from, foot);
  EXPECT_NEAR(foot.x(), 3 * 2 / std::sqrt(10.0), 1e-9);
  EXPECT_NEAR(foot.z(), 0, 1e-12);

  // Planes: a point at distance d on the normal's side moves by d against
  // the normal; a point in the plane stays.
  auto* plane = new PLANE(SPAposition(1, 2, 3), SPAunit_vector(0, 3, 4));
  const SPAvector n(0, 0.6, 0.8);
  for (double d : {2.5, 0.0, -1.0}) {
    const SPAposition in_plane(7, 2 + 0.8, 3 - 0.6);
    const SPAposition p = in_plane + d * n;
    projectPointOnPlane(point_at(p), plane, from, foot);
    EXPECT_EQ(from.y(), p.y());
    EXPECT_NEAR(foot.x(), in_plane.x(), 1e-12);
    EXPECT_NEAR(foot.y(), in_plane.y(), 1e-12);
    EXPECT_NEAR(foot.z(), in_plane.z(), 1e-12);
  }

  // The temporary entities of a step: deleted, and the list emptied.
  ENTITY_LIST temporaries;
  deleteEntityList(temporaries);
  EXPECT_EQ(temporaries.count(), 0);
  for (ENTITY* e : std::vector<ENTITY*>{line, circle, plane}) made.push_back(e);
  for (ENTITY* e : made) temporaries.add(e);
  deleteEntityList(temporaries);
  EXPECT_EQ(temporaries.count(), 0);
}

}  // namespace KORVEL_UNITY_ID
