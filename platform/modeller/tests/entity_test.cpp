// The modeller's core: lists, identity by level, errors, copy and delete,
// use counts, owner actions and the memory counters.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/modeller/kinds.h"
#include "platform/modeller/tests/modeller_fixture.h"

namespace KORVEL_UNITY_ID {

TEST(EntityList, KeepsInsertionOrderAndMarksDeletedSlots) {
  APOINT* a = new APOINT(1, 0, 0);
  APOINT* b = new APOINT(2, 0, 0);
  APOINT* c = new APOINT(3, 0, 0);
  ENTITY_LIST list;
  EXPECT_EQ(list.add(c), 0);
  EXPECT_EQ(list.add(a), 1);
  EXPECT_EQ(list.add(b), 2);
  EXPECT_EQ(list.add(a), 1);  // no duplicates
  EXPECT_EQ(list.remove(a), 1);
  EXPECT_EQ(list[1], LIST_ENTRY_DELETED);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.iteration_count(), 2);
  EXPECT_EQ(list.first(), c);
  EXPECT_EQ(list.next(), b);
  EXPECT_EQ(list.next(), nullptr);
  EXPECT_EQ(list.lookup(a), -1);
  ENTITY_LIST empty;
  EXPECT_EQ(empty.first(), nullptr);
  for (ENTITY* e : {static_cast<ENTITY*>(a), static_cast<ENTITY*>(b), static_cast<ENTITY*>(c)})
    e->lose();
}

TEST(EntityClasses, IdentityByLevel) {
  ATTRIB_GEN_STRING* s = new ATTRIB_GEN_STRING(nullptr, "Name", std::string("x"));
  EXPECT_EQ(s->identity(0), ATTRIB_GEN_STRING::type_number());
  EXPECT_EQ(s->identity(4), ATTRIB_GEN_STRING::type_number());
  EXPECT_EQ(s->identity(3), ATTRIB_GEN_NAME::type_number());
  EXPECT_EQ(s->identity(2), ATTRIB_GENERIC::type_number());
  EXPECT_EQ(s->identity(1), ATTRIB::type_number());
  EXPECT_EQ(s->identity(-1), ATTRIB_GEN_NAME::type_number());
  EXPECT_EQ(s->identity(5), -1);
  EXPECT_STREQ(s->klass().chain.c_str(), "string_attrib-name_attrib-gen-attrib");
  EXPECT_EQ(find_entity_class("straight-curve"), &STRAIGHT::class_info());
  EXPECT_EQ(find_entity_class("no-such-thing"), nullptr);
  s->lose();
}

TEST(Errors, NumbersHaveIdentifiersMessagesAndModules) {
  const struct {
    err_mess_type number;
    const char* ident;
    const char* module;
  } cases[] = {{SAT_OPEN_CHAIN, "SAT_OPEN_CHAIN", "savres"},
               {NULL_ENTITY, "NULL_ENTITY", "kernel"},
               {123456, "UNKNOWN", "unknown"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(find_err_ident(c.number), c.ident);
    EXPECT_STREQ(find_err_module(c.number), c.module);
    EXPECT_GT(std::strlen(find_err_mess(c.number)), 0u);
  }
  EXPECT_FALSE(api_del_entity(nullptr).ok());
  EXPECT_THROW(check_outcome(outcome(NULL_ENTITY)), modeller_error);
  EXPECT_EQ(SPAresabs, 1e-6);
  EXPECT_EQ(SPAresnor, 1e-10);
}

TEST(Copy, FaceCopyIsIndependentOfItsSource) {
  const std::size_t before = mmgr_live_entities();
  ENTITY_LIST top;
  modeller_test::BuildEveryKind(top);
  auto* body = static_cast<BODY*>(top[0]);
  FACE* face = body->lump()->shell()->face();
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(face, copy).ok());
  auto* fc = dynamic_cast<FACE*>(copy);
  ASSERT_NE(fc, nullptr);
  EXPECT_NE(fc, face);
  EXPECT_EQ(fc->shell(), nullptr);  // owners are not copied
  ASSERT_NE(fc->loop(), nullptr);
  EXPECT_NE(fc->loop(), face->loop());
  EXPECT_EQ(fc->loop()->face(), fc);
  EXPECT_NE(fc->geometry(), face->geometry());
  EXPECT_EQ(fc->geometry()->use_count(), 1);
  // The copied attributes follow their copy actions: "LabelColor" (copy lose) stays behind.
  ATTRIB_GEN_NAME* found = nullptr;
  api_find_named_attribute(fc, "HighLightSize", found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->entity(), fc);
  api_find_named_attribute(fc, "LabelColor", found);
  EXPECT_EQ(found, nullptr);
  // Delete the source; the copy keeps a whole ring of three coedges.
  ASSERT_TRUE(api_del_entity_list(top).ok());
  int n = 0;
  COEDGE* start = fc->loop()->start();
  COEDGE* c = start;
  do {
    ASSERT_NE(c->edge(), nullptr);
    ASSERT_NE(c->edge()->geometry(), nullptr);
    EXPECT_EQ(c->loop(), fc->loop());
    c = c->next();
    ++n;
  } while (c != start && n < 10);
  EXPECT_EQ(n, 3);
  api_del_entity(fc);
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(UseCounts, SharedGeometryLivesWhileUsed) {
  const std::size_t before = mmgr_live_entities();
  auto* p = new APOINT(1, 1, 1);
  auto* v1 = new VERTEX(p);
  auto* v2 = new VERTEX(p);
  EXPECT_EQ(p->use_count(), 2);
  v1->lose();
  EXPECT_EQ(p->use_count(), 1);
  EXPECT_EQ(mmgr_live_entities(), before + 2);
  v2->lose();
  EXPECT_EQ(mmgr_live_entities(), before);
  // A store's extra use: losing the holder drops it without freeing.
  auto* s = new SPLINE(bs3_surface_of(modeller_test::Surface3()));
  s->add();
  auto* f = new FACE(nullptr, nullptr, s);
  EXPECT_EQ(s->use_count(), 2);
  s->lose();
  EXPECT_EQ(s->use_count(), 1);
  f->lose();
  EXPECT_EQ(mmgr_live_entities(), before);
  // A point listed beside the vertex that uses it, either way round: each
  // goes once.
  for (bool point_first : {true, false}) {
    auto* q = new APOINT(2, 2, 2);
    auto* v = new VERTEX(q);
    ENTITY_LIST both;
    both.add(point_first ? static_cast<ENTITY*>(q) : v);
    both.add(point_first ? static_cast<ENTITY*>(v) : q);
    ASSERT_TRUE(api_del_entity_list(both).ok());
    EXPECT_EQ(mmgr_live_entities(), before);
  }
}

TEST(OwnerActions, SplitMergeTransformAndCopy) {
  const std::size_t before = mmgr_live_entities();
  auto* a = new APOINT(0, 0, 0);
  auto* b = new APOINT(1, 0, 0);
  api_add_generic_named_attribute(a, "Pos", SPAposition(1, 0, 0), SplitCopy, MergeKeepKept,
                                  TransApply, CopyCopy);
  api_add_generic_named_attribute(a, "Gone", 1, SplitLose, MergeLose, TransLose, CopyLose);
  split_attrib(a, b);
  ATTRIB_GEN_NAME* found = nullptr;
  api_find_named_attribute(b, "Pos", found);
  ASSERT_NE(found, nullptr);
  api_find_named_attribute(a, "Gone", found);
  EXPECT_EQ(found, nullptr);  // split lose

  ENTITY_LIST done;
  a->apply_transform(translate_transf(SPAvector(0, 0, 2)), done);
  api_find_named_attribute(a, "Pos", found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<ATTRIB_GEN_POSITION*>(found)->value().z(), 2.0);
  EXPECT_EQ(a->coords().z(), 2.0);

  // Merging b into a: b's attribute keeps the kept entity's one only.
  merge_attrib(a, b);
  api_find_named_attribute(b, "Pos", found);
  EXPECT_EQ(found, nullptr);
  api_find_named_attribute(a, "Pos", found);
  EXPECT_NE(found, nullptr);
  a->lose();
  b->lose();
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(EntityMemory, CountersFollowAllocations) {
  mmgr_statistics s0, s1;
  mmgr_debug_stats(s0);
  auto* p = new APOINT(0, 0, 0);
  p->lose();
  mmgr_debug_stats(s1);
  EXPECT_EQ(s1.allocation_calls - s0.allocation_calls, 1u);
  EXPECT_EQ(s1.free_calls - s0.free_calls, 1u);
  EXPECT_EQ(s1.total_bytes_allocated - s0.total_bytes_allocated,
            s1.total_bytes_freed - s0.total_bytes_freed);
  EXPECT_GE(s1.high_water_mark, sizeof(APOINT));
}

TEST(StartStop, ComponentsNeedARunningModeller) {
  EXPECT_FALSE(api_initialize_kernel().ok() && !modeller_started());
  ASSERT_TRUE(initialize_base().ok());
  ASSERT_TRUE(api_start_modeller(0).ok());
  EXPECT_TRUE(api_initialize_kernel().ok());
  EXPECT_TRUE(api_terminate_kernel().ok());
  EXPECT_TRUE(api_stop_modeller().ok());
  EXPECT_EQ(api_stop_modeller().error_number(), NOT_STARTED);
  EXPECT_EQ(api_initialize_spline().error_number(), NOT_STARTED);
  EXPECT_TRUE(terminate_base().ok());
}

}  // namespace KORVEL_UNITY_ID
