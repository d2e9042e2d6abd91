// Groups and named attributes.
#include <gtest/gtest.h>

#include "platform/modeller/kinds.h"

namespace KORVEL_UNITY_ID {

// Puts points into groups and hangs named attributes on them, then checks what is left on both
// sides after entities are removed or lost. Membership is held twice: the group lists its members,
// and a member carries an ATTRIB_SPACOLLECTION that points back to the group. The group tests
// therefore look at both after a change, and compare mmgr_live_entities() at their start and end
// to catch leaks.
TEST(ModellerGroups, MembersKeepOrderAndLeaveCleanly) {
  const std::size_t before = mmgr_live_entities();
  auto* g = new SPAGROUP();
  auto* a = new APOINT(1, 0, 0);
  auto* b = new APOINT(2, 0, 0);
  auto* c = new APOINT(3, 0, 0);
  // Added as b, a, c and not in order of creation, so the index checks below prove insertion
  // order.
  for (ENTITY* e : {static_cast<ENTITY*>(b), static_cast<ENTITY*>(a), static_cast<ENTITY*>(c)})
    ASSERT_TRUE(api_ct_add_to_group(e, g).ok());
  EXPECT_TRUE(api_ct_add_to_group(a, g).ok());  // once only
  ENTITY_LIST m;
  g->get_members(m);
  ASSERT_EQ(m.iteration_count(), 3);
  EXPECT_EQ(m[0], b);
  EXPECT_EQ(m[1], a);
  auto* coll =
      static_cast<ATTRIB_SPACOLLECTION*>(find_leaf_attrib(a, ATTRIB_SPACOLLECTION::type_number()));
  ASSERT_NE(coll, nullptr);
  EXPECT_EQ(coll->get_group(), g);

  ASSERT_TRUE(api_ct_remove_from_group(a, g).ok());
  EXPECT_EQ(find_leaf_attrib(a, ATTRIB_SPACOLLECTION::type_number()), nullptr);
  EXPECT_EQ(api_ct_remove_from_group(a, g).error_number(), NOT_IN_GROUP);
  // A member that is lost leaves the group; a lost group frees its members' attributes.
  b->lose();
  // Of b, a and c, a was removed and b lost, which leaves c.
  EXPECT_EQ(g->member_count(), 1);
  g->lose();
  EXPECT_EQ(c->attrib(), nullptr);
  a->lose();
  c->lose();
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(ModellerGroups, ALostGroupLeavesItsMembers) {
  const std::size_t before = mmgr_live_entities();
  auto* outer = new SPAGROUP();
  auto* inner = new SPAGROUP();
  auto* a = new APOINT(1, 0, 0);
  ASSERT_TRUE(api_ct_add_to_group(a, inner).ok());
  ASSERT_TRUE(api_ct_add_to_group(inner, outer).ok());
  // The point is now in both groups and inner is itself a member of outer, so losing outer must
  // undo outer's memberships and leave inner's.
  ASSERT_TRUE(api_ct_add_to_group(a, outer).ok());
  ASSERT_TRUE(api_ct_lose_group(outer).ok());
  EXPECT_EQ(inner->member_count(), 1);
  EXPECT_EQ(inner->attrib(), nullptr);
  ENTITY_LIST m;
  inner->get_members(m);
  EXPECT_EQ(m[0], a);
  ASSERT_TRUE(api_ct_lose_group(inner).ok());
  EXPECT_EQ(a->attrib(), nullptr);
  EXPECT_EQ(api_ct_lose_group(nullptr).error_number(), NULL_ENTITY);
  a->lose();
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(NamedAttributes, AddFindReplaceRemove) {
  auto* p = new APOINT(0, 0, 0);
  ASSERT_TRUE(api_add_generic_named_attribute(p, "Layer", 2).ok());
  ASSERT_TRUE(api_add_generic_named_attribute(p, "Name", "PNT1").ok());
  ASSERT_TRUE(api_add_generic_named_attribute(p, "Layer", 5).ok());  // replaces
  ATTRIB_GEN_NAME* found = nullptr;
  ASSERT_TRUE(api_find_named_attribute(p, "Layer", found).ok());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(found)->value(), 5);
  EXPECT_EQ(find_next_leaf_attrib(found), nullptr);
  api_find_named_attribute(p, "Name", found);
  EXPECT_EQ(static_cast<ATTRIB_GEN_STRING*>(found)->string_value(), "PNT1");
  // Two string attributes in a row are found leaf by leaf.
  new ATTRIB_GEN_STRING(p, "IndividualName", std::string("x"));
  ATTRIB* first = find_leaf_attrib(p, ATTRIB_GEN_STRING::type_number());
  // Here found still holds the "Name" attribute, so the leaf search returns the older of the two
  // strings.
  ASSERT_EQ(first, found);
  ATTRIB* second = find_next_leaf_attrib(first);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(static_cast<ATTRIB_GEN_NAME*>(second)->name(), "IndividualName");
  EXPECT_EQ(find_attrib(p, ATTRIB_GEN_NAME::type_number(), 3), p->attrib());
  ASSERT_TRUE(api_remove_generic_named_attribute(p, "Layer").ok());
  // found is not null before this call, so the null below shows that a failed search clears it.
  api_find_named_attribute(p, "Layer", found);
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(api_add_generic_named_attribute(nullptr, "x", 1).ok());
  p->lose();
}

}  // namespace KORVEL_UNITY_ID
