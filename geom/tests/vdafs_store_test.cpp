// The VDA-FS element store: the trees against std::multimap, the chains in
// input order, the numbering of all kinds, transformed copies through groups
// and lists, and members entered into groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geom/tests/vdafs_fixture.h"
#include "geom/vda/vfs_store.h"

namespace KORVEL_UNITY_ID {

std::string Padded(const std::string& name) {
  std::string n = name;
  if (n.size() < 8) n.resize(8, ' ');
  return n;
}

// Height of a subtree; checks the balance factors on the way.
int Height(const VfsElement* e, bool& balanced) {
  if (e == nullptr) return 0;
  const int l = Height(e->left, balanced), r = Height(e->right, balanced);
  if (r - l != e->balance || r - l < -1 || r - l > 1) balanced = false;
  return 1 + std::max(l, r);
}

void InOrder(const VfsElement* e, std::vector<const VfsElement*>& out) {
  if (e == nullptr) return;
  InOrder(e->left, out);
  out.push_back(e);
  InOrder(e->right, out);
}

class VfsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetVfsStore(); }
  void TearDown() override {
    ResetVfsStore();
    VfsSetLinearChainSearch(false);
  }
};

TEST_F(VfsStoreTest, TreeMatchesMultimapAfterRandomInsertions) {
  for (bool linear : {true, false}) {
    ResetVfsStore();
    VfsSetLinearChainSearch(linear);
    std::mt19937 random(linear ? 7u : 11u);
    std::multimap<std::string, int> peer;  // equal keys keep insertion order
    for (int i = 0; i < 600; ++i) {
      // Few distinct names, so that equal names are common.
      const std::string name = "P" + std::to_string(random() % 150);
      ASSERT_EQ(einpun(i, 0, 0, name.c_str(), 1), 0);
      peer.emplace(Padded(name), i);
    }
    std::vector<const VfsElement*> nodes;
    InOrder(PTree, nodes);
    ASSERT_EQ(nodes.size(), peer.size());
    auto it = peer.begin();
    for (const VfsElement* e : nodes) {
      EXPECT_EQ(std::string(e->name), it->first);
      EXPECT_EQ(e->number, it->second);  // equal names in input order
      ++it;
    }
    bool balanced = true;
    const int height = Height(PTree, balanced);
    EXPECT_TRUE(balanced);
    EXPECT_LE(height, 14);  // 1.44 log2(601)
    // The chain runs in input order, from number 0.
    const VfsElement* e = Get_Elemid(0, PTree);
    for (int i = 0; i < 600; ++i, e = e->next) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->number, i);
      EXPECT_EQ(e->data.point.x, i);
    }
    EXPECT_EQ(e, nullptr);
    // A lookup finds the equal name nearest the root.
    const VfsElement* found = Get_Elem(PTree, Padded("P3").c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, Padded("P3").c_str());
    EXPECT_EQ(Get_Elem(PTree, "NOPE    "), nullptr);
  }
}

TEST_F(VfsStoreTest, KindsCodesAndUnknownKind) {
  EXPECT_EQ(CreateNode(10, 0, "X"), nullptr);
  EXPECT_EQ(CreateNode(12, 0, "X"), nullptr);
  EXPECT_EQ(CreateNode(-1, 0, "X"), nullptr);
  const double twelve[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  einpun(0, 0, 0, "P1", 1);
  einpse(3, "PS1", 1);
  einmdi(2, "MD1", 1);
  eincur(4, "C1", 1);
  eincir(twelve, "CI1", 1);
  einsur("S1", 2, 3, 1);
  eintma(twelve, "TM1", 1);
  eingro("G1", 2);
  eintli("TL1", "TM1", 1);
  eincon("CO1", "S1", "C1", 1);
  einfac("F1", "S1", 1, 1);
  const std::vector<std::pair<const char*, int>> codes = {
      {"P1", 1},   {"PS1", 2}, {"MD1", 3},  {"C1", 6},    {"CI1", 7},   {"S1", 13},
      {"CO1", 18}, {"F1", 19}, {"G1", 100}, {"TM1", 101}, {"TL1", 102}, {"NONE", -1}};
  for (const auto& [name, code] : codes) {
    int kind = 5, got = 5;
    VfsElement* e = Get_VfsElem(name, &kind, &got);
    EXPECT_EQ(got, code) << name;
    EXPECT_EQ(e == nullptr, code == -1) << name;
    if (e != nullptr) {
      EXPECT_EQ(VfsKindCode(kind), code);
    }
  }
  EXPECT_EQ(Get_VfsElem("P1", nullptr, nullptr), Get_Elem(PTree, "P1      "));
  // The CONS took its parts.
  VfsElement* cons = Get_Elem(ConsTree, "CO1     ");
  VfsElement* curve = Get_Elem(CurveTree, "C1      ");
  EXPECT_EQ(cons->data.cons.curve, curve);
  EXPECT_EQ(curve->owner, cons);
  EXPECT_EQ(curve->data.curve.used, 1);
}

TEST_F(VfsStoreTest, ConsWithoutSurfaceIsInvalidButTakesItsCurve) {
  vdafs_test::Translation t;  // the report for the store's messages
  int status = 0;
  const std::string name = t.input(vdafs_test::Numbered({"H = HEADER / 0", "E = END"}));
  vftopen(name.c_str(), static_cast<int>(name.size()), &status);
  ASSERT_EQ(status, 0);
  eincur(1, "C1", 1);
  ASSERT_EQ(eincon("CO1", "S9", "C1", 1), 0);
  VfsElement* cons = Get_Elem(ConsTree, "CO1     ");
  EXPECT_EQ(cons->valid, 0);
  EXPECT_EQ(Get_Elem(CurveTree, "C1      ")->owner, cons);
  vftclose(&status);
  EXPECT_EQ(t.messages(), std::vector<int>({75}));
}

TEST_F(VfsStoreTest, NumberingWithInvalidElementsAndCopies) {
  // With nothing stored every kind starts at 1.
  SetAllIDs();
  for (int k : {VFS_POINT, VFS_PSET, VFS_MDI, VFS_CURVE, VFS_CIRCLE, VFS_SURF, VFS_CONS, VFS_FACE,
                VFS_GROUP, VFS_TMAT, VFS_TLIST})
    EXPECT_EQ(VfsRunningNumber(k), 1) << k;
  EXPECT_EQ(VfsIdTotal(), 1);

  ResetVfsStore();
  const double unit[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  einpun(0, 0, 0, "P1", 1);
  einpun(0, 0, 0, "P2", 0);  // invalid: P3 takes its identifier
  einpun(0, 0, 0, "P3", 1);
  einpse(1, "PS1", 1);
  eintma(unit, "TM1", 1);
  // P1 twice in a list: two copies, two identifiers after its own.
  eintli("TL1", "TM1", 1);
  EXPECT_EQ(tlsadd("TL1", "P1"), 1);
  eintlf("TL1", 1, 1);
  eintli("TL2", "TM1", 1);
  EXPECT_EQ(tlsadd("TL2", "P1"), 1);
  eintlf("TL2", 1, 1);
  SetAllIDs();
  EXPECT_EQ(Get_Elem(PTree, "P1      ")->number, 1);
  EXPECT_EQ(Get_Elem(PTree, "P3      ")->number, 4);  // after P1's two copies
  EXPECT_EQ(VfsRunningNumber(VFS_POINT), 1);
  EXPECT_EQ(VfsRunningNumber(VFS_PSET), 5);
  EXPECT_EQ(Get_Elem(PSTree, "PS1     ")->number, 5);
  EXPECT_EQ(VfsRunningNumber(VFS_TMAT), 6);
  EXPECT_EQ(VfsRunningNumber(VFS_TLIST), 7);
  EXPECT_EQ(VfsIdTotal(), 9);
  // The references of a simple element: copy numbers 0, 0; offsets 0, 0.
  const TransformRef* r = Get_Elem(PTree, "P1      ")->refs;
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->next, nullptr);
  EXPECT_EQ(r->copyNumber, 0);
  EXPECT_EQ(r->next->copyNumber, 0);
  EXPECT_EQ(r->idOffset + r->next->idOffset, 0);
  EXPECT_EQ(Matrizen, nullptr);
}

TEST_F(VfsStoreTest, GroupSolutionDescendsIntoNestedGroups) {
  const double unit[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  einpun(0, 0, 0, "P1", 1);
  einsur("S1", 1, 1, 1);
  eincur(1, "C1", 1);
  eincon("CO1", "S1", "C1", 1);
  eingro("INNER", 2);
  EXPECT_EQ(grpadd("INNER", "P1"), 1);
  EXPECT_EQ(grpadd("INNER", "CO1"), 18);
  eingrf("INNER", 2, 1);
  eingro("OUTER", 1);
  EXPECT_EQ(grpadd("OUTER", "INNER"), 100);
  eingrf("OUTER", 1, 1);
  eintma(unit, "TM1", 1);
  eintli("TL1", "TM1", 1);
  EXPECT_EQ(tlsadd("TL1", "OUTER"), 100);
  eintlf("TL1", 1, 1);
  VfsElement* p1 = Get_Elem(PTree, "P1      ");
  ASSERT_NE(p1->refs, nullptr);
  EXPECT_EQ(p1->refs->copyNumber, 1);
  EXPECT_EQ(p1->refs->idOffset, 1);
  EXPECT_EQ(p1->refs->next, nullptr);
  EXPECT_NE(Get_Elem(ConsTree, "CO1     ")->refs, nullptr);
  const TransformRef* s = Get_Elem(SurfTree, "S1      ")->refs;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->copyNumber, 0);
  EXPECT_NE(Get_Elem(CurveTree, "C1      ")->refs, nullptr);
  // The listed group itself: copy number 1.
  EXPECT_EQ(Get_Elem(GroupTree, "OUTER   ")->refs->copyNumber, 1);
  // Groups are numbered on their own and mark their members.
  SetAllIDs();
  EXPECT_EQ(VfsRunningNumber(VFS_GROUP), 1);
  EXPECT_EQ(p1->groupId, Get_Elem(GroupTree, "INNER   ")->number);
}

TEST_F(VfsStoreTest, SharedNestedGroupsAreCopiedOnce) {
  // G(k) holds G(k-1) and G(k-2): the flattening reaches P1 along
  // exponentially many paths, yet P1 is copied once per list.
  einpun(0, 0, 0, "P1", 1);
  eingro("G0", 1);
  grpadd("G0", "P1");
  eingrf("G0", 1, 1);
  eingro("G1", 1);
  grpadd("G1", "G0");
  eingrf("G1", 1, 1);
  for (int k = 2; k < 60; ++k) {
    const std::string g = "G" + std::to_string(k);
    eingro(g.c_str(), 2);
    grpadd(g.c_str(), ("G" + std::to_string(k - 1)).c_str());
    grpadd(g.c_str(), ("G" + std::to_string(k - 2)).c_str());
    eingrf(g.c_str(), 2, 1);
  }
  const double unit[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  eintma(unit, "TM1", 1);
  eintli("TL1", "TM1", 1);
  EXPECT_EQ(tlsadd("TL1", "G59"), 100);
  const TransformRef* r = Get_Elem(PTree, "P1      ")->refs;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->next, nullptr);
  const TransformRef* g0 = Get_Elem(GroupTree, "G0      ")->refs;
  ASSERT_NE(g0, nullptr);
  EXPECT_EQ(g0->next, nullptr);
}

TEST_F(VfsStoreTest, ListMembersOfConsAndOwnedParts) {
  const double unit[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  einsur("S1", 1, 1, 1);
  eincur(1, "C1", 1);
  eincon("C1X", "S1", "C1", 1);
  eintma(unit, "TM1", 1);
  eintli("TL1", "TM1", 2);
  EXPECT_EQ(tlsadd("TL1", "S1"), -3);  // owned by the CONS
  EXPECT_EQ(tlsadd("TL1", "C1X"), 18);
  EXPECT_EQ(tlsadd("TL1", "TM1"), -4);
  EXPECT_EQ(tlsadd("TL1", "NOPE"), -1);
  EXPECT_EQ(tlsadd("NOLIST", "C1X"), -2);
  eintli("TL2", "TM1", 1);
  EXPECT_EQ(tlsadd("TL2", "C1X"), 18);
  const TransformRef* c = Get_Elem(ConsTree, "C1X     ")->refs;
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->next, nullptr);
  EXPECT_EQ(c->copyNumber, 1);
  EXPECT_EQ(c->next->copyNumber, 2);
  EXPECT_EQ(c->next->idOffset, 0);
  const TransformRef* s = Get_Elem(SurfTree, "S1      ")->refs;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->copyNumber, 0);
  // A list without a matrix lists its member without copies.
  einpun(0, 0, 0, "P1", 1);
  eintli("TL3", "TM9", 1);
  EXPECT_EQ(tlsadd("TL3", "P1"), 1);
  EXPECT_EQ(Get_Elem(PTree, "P1      ")->refs, nullptr);
  EXPECT_EQ(Get_Elem(TTree, "TL3     ")->data.group.membersAdded, 1);
}

TEST_F(VfsStoreTest, GroupMembersAndDroppedGroups) {
  einpun(0, 0, 0, "P1", 1);
  einpun(0, 0, 0, "P2", 0);
  const double unit[12] = {};
  eintma(unit, "TM1", 1);
  eingro("G0", 4);
  EXPECT_EQ(grpadd("G0", "P1"), 1);
  EXPECT_EQ(grpadd("G0", "P2"), -5);  // invalid, entered all the same
  EXPECT_EQ(grpadd("G0", "TM1"), -4);
  EXPECT_EQ(grpadd("G0", "P9"), -1);
  EXPECT_EQ(grpadd("G9", "P1"), -2);
  eingrf("G0", 1, 1);
  eingro("G1", 1);
  EXPECT_EQ(grpadd("G1", "P1"), -3);  // taken over from G0
  EXPECT_EQ(Get_Elem(PTree, "P1      ")->owner, Get_Elem(GroupTree, "G1      "));
  EXPECT_EQ(grpadd("G1", "P1"), 1);  // full: nothing entered
  eingrf("G1", 1, 1);
  // An empty group is dropped; the next takes its number.
  eingro("GE", 0);
  eingrf("GE", 0, 1);
  EXPECT_EQ(Get_Elem(GroupTree, "GE      ")->number, -1);
  EXPECT_EQ(VfsRunningNumber(VFS_GROUP), 2);
  eingro("G2", 1);
  EXPECT_EQ(Get_Elem(GroupTree, "G2      ")->number, 2);
  EXPECT_EQ(Get_Elem(GroupTree, "G1      ")->next, Get_Elem(GroupTree, "G2      "));
}

TEST_F(VfsStoreTest, BrokenChainFailsWithoutEndingTheProcess) {
  ASSERT_EQ(einpun(0, 0, 0, "P1", 1), 0);
  PTree->number = 7;  // no element numbered 0 any more
  EXPECT_EQ(einpun(0, 0, 0, "P2", 1), 1);
  EXPECT_TRUE(VfsStoreBroken());
  EXPECT_EQ(VfsRunningNumber(VFS_POINT), 1);
  ResetVfsStore();
  EXPECT_FALSE(VfsStoreBroken());
}

}  // namespace KORVEL_UNITY_ID
