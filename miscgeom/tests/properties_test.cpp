// Property sets, the container and the manager over store geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "miscgeom/propcontainer.h"
#include "miscgeom/properties.h"
#include "miscgeom/proptools.h"
#include "miscgeom/tests/store_fixture.h"

namespace KORVEL_UNITY_ID {

using Items = std::vector<std::pair<int, int>>;

Items ItemsOf(const PM_Property& set) {
  Items v;
  for (int i = 0; i < set.count; ++i) v.emplace_back(set.items[i].key, set.items[i].state);
  return v;
}

// A set made by PM_PropertyNew, released at the end of the scope.
struct Set {
  PM_Property* p = nullptr;
  explicit Set(std::initializer_list<int> keys = {}) {
    EXPECT_EQ(PM_PropertyNew(&p), 0);
    for (int k : keys) EXPECT_EQ(PM_PropertyAdd(p, k), 0);
  }
  ~Set() { PM_PropertyFree(&p); }
};

TEST(PropertySet, AddAndDeleteSequences) {
  // '+' adds, '-' deletes; the items afterwards.
  struct Case {
    const char* what;
    std::vector<std::pair<char, int>> ops;
    Items items;
  } cases[] = {
      {"a key added twice is one item", {{'+', 7}, {'+', 7}}, {{7, 1}}},
      {"delete then add appends", {{'+', 7}, {'-', 7}, {'+', 7}}, {{0, 2}, {7, 1}}},
      {"the first item deleted",
       {{'+', 1}, {'+', 2}, {'+', 3}, {'-', 1}},
       {{0, 2}, {2, 1}, {3, 1}}},
      {"a middle item deleted", {{'+', 1}, {'+', 2}, {'+', 3}, {'-', 2}}, {{1, 1}, {0, 2}, {3, 1}}},
      {"deleting a missing key", {{'+', 1}, {'-', 9}}, {{1, 1}}},
      {"deleting twice", {{'+', 4}, {'-', 4}, {'-', 4}}, {{0, 2}}},
      // Key 0 is a key like any other: a deleted item is not it.
      {"key 0 beside a deleted item", {{'+', 5}, {'-', 5}, {'+', 0}, {'-', 0}}, {{0, 2}, {0, 2}}},
      {"key 0 kept beside a deleted item", {{'+', 5}, {'-', 5}, {'+', 0}}, {{0, 2}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set s;
    for (const auto& op : c.ops)
      EXPECT_EQ(
          op.first == '+' ? PM_PropertyAdd(s.p, op.second) : PM_PropertyDelete(s.p, op.second), 0);
    EXPECT_EQ(ItemsOf(*s.p), c.items);
  }
}

TEST(PropertySet, GrowsInStepsOfFiveAndKeepsItsItems) {
  // Across the steps at 5, 10 and 15 items every earlier item survives (a
  // growth that fell short is caught by the sanitizer build).
  Set s;
  for (int k = 1; k <= 16; ++k) {
    ASSERT_EQ(PM_PropertyAdd(s.p, 100 + k), 0);
    ASSERT_EQ(s.p->count, k);
    for (int j = 1; j <= k; ++j) {
      int set = 0;
      ASSERT_EQ(PM_PropertyIsSet(s.p, 100 + j, &set), 0);
      ASSERT_EQ(set, 1) << "after " << k << " keys";
    }
  }
  int set = 1;
  EXPECT_EQ(PM_PropertyIsSet(s.p, 99, &set), 0);
  EXPECT_EQ(set, 0);
}

TEST(PropertySet, CopyKeepsTheSetKeysInOrderAndMissingArgumentsGive3) {
  Set s{3, 1, 4, 5};
  PM_PropertyDelete(s.p, 1);
  PM_Property* copy = nullptr;
  ASSERT_EQ(PM_PropertyCopyContent(&copy, s.p), 0);
  EXPECT_EQ(ItemsOf(*copy), (Items{{3, 1}, {4, 1}, {5, 1}}));
  PM_PropertyFree(&copy);
  EXPECT_EQ(copy, nullptr);

  int flag = 0;
  EXPECT_EQ(PM_PropertyCopyContent(&copy, nullptr), PM_ERR_ARGUMENT);
  EXPECT_EQ(PM_PropertyCopyContent(nullptr, s.p), PM_ERR_ARGUMENT);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(PM_PropertyInit(nullptr), PM_ERR_ARGUMENT);
  EXPECT_EQ(PM_PropertyNew(nullptr), PM_ERR_ARGUMENT);
  EXPECT_EQ(PM_PropertyAdd(nullptr, 1), PM_ERR_ARGUMENT);
  EXPECT_EQ(PM_PropertyDelete(nullptr, 1), PM_ERR_ARGUMENT);
  EXPECT_EQ(PM_PropertyIsSet(nullptr, 1, &flag), PM_ERR_ARGUMENT);
  EXPECT_EQ(PM_PropertyIsSet(s.p, 1, nullptr), PM_ERR_ARGUMENT);
  EXPECT_EQ(PM_PropertyShowAll(0), PM_ERR_ARGUMENT);
  EXPECT_EQ(PM_PropertyShowAll(1), 0);
}

TEST(PropertyContainer, OneRecordPerNameOverItsFirst100Characters) {
  ASSERT_EQ(ClearPropertyContainer(), 0);
  Set first{1}, second{2};
  // The container keeps copies: changing the caller's set afterwards
  // changes nothing stored.
  ASSERT_EQ(InsertPropertyRecord("mirror", first.p), 0);
  PM_PropertyAdd(first.p, 9);
  ASSERT_EQ(InsertPropertyRecord("mirror", second.p), 0);  // ignored
  PM_Property* found = nullptr;
  ASSERT_EQ(FindPropertyRecord("mirror", &found), 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(ItemsOf(*found), (Items{{1, 1}}));

  const std::string longName(100, 'x');
  ASSERT_EQ(InsertPropertyRecord((longName + "A").c_str(), first.p), 0);
  ASSERT_EQ(InsertPropertyRecord((longName + "B").c_str(), second.p), 0);
  EXPECT_EQ(PM_GlobalPropContainer().Size(), 2u);
  found = nullptr;
  FindPropertyRecord(longName.c_str(), &found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(ItemsOf(*found), (Items{{1, 1}, {9, 1}}));
  EXPECT_EQ(PM_NameHash((longName + "A").c_str()), PM_NameHash(longName.c_str()));
  // The 32-bit FNV-1a of "a" (published test vector).
  EXPECT_EQ(PM_NameHash("a"), 0xe40c292cu);

  // No record: the output is left alone.
  PM_Property sentinel{};
  found = &sentinel;
  EXPECT_EQ(FindPropertyRecord("other", &found), 0);
  EXPECT_EQ(found, &sentinel);
  EXPECT_EQ(FindPropertyRecord("other", nullptr), PM_ERR_ARGUMENT);

  ASSERT_EQ(DeletePropertyRecord("mirror"), 0);
  found = nullptr;
  FindPropertyRecord("mirror", &found);
  EXPECT_EQ(found, nullptr);
  // A released container is made again on the next use.
  ASSERT_EQ(DestructPropertyContainer(), 0);
  EXPECT_EQ(PM_GlobalPropContainer().Size(), 0u);
  ASSERT_EQ(InsertPropertyRecord("again", second.p), 0);
  EXPECT_EQ(PM_GlobalPropContainer().Size(), 1u);
  ClearPropertyContainer();
}

class PropertyManager : public korvel_test::StoreWithFace {
 protected:
  void SetUp() override {
    StoreWithFace::SetUp();
    PM_ManagerClear();
  }
  void TearDown() override {
    PM_ManagerClear();
    StoreWithFace::TearDown();
  }
  static bool Registered(const char* name) {
    int flag = -1;
    EXPECT_EQ(PM_ManagerIsNameRegistered(name, &flag), 0);
    return flag == 1;
  }
  static int KeySet(unsigned long id, int key) {
    int flag = -1;
    EXPECT_EQ(PM_ManagerIsPropertySetByIndex(id, key, &flag), 0);
    return flag;
  }
  std::vector<std::string> RegisteredNames() {
    std::vector<std::string> names;
    for (const char* n : {"S", "F", "c0", "G", "P"})
      if (Registered(n)) names.emplace_back(n);
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(PropertyManager, AFaceRegistersItsSurface) {
  Set mirror{1, 2, 3, 4, 8, 12}, other{5};
  ASSERT_EQ(PM_ManagerRegisterPropByIndex(face, mirror.p), 0);
  EXPECT_EQ(RegisteredNames(), (Names{"S", "F"}));
  EXPECT_EQ(KeySet(surface, 8), 1);
  EXPECT_EQ(KeySet(surface, 5), 0);
  // A second set under a registered name is ignored, for the surface too.
  ASSERT_EQ(PM_ManagerRegisterPropByName("F", other.p), 0);
  EXPECT_EQ(KeySet(face, 5), 0);
  EXPECT_EQ(KeySet(surface, 5), 0);
  // A curve on the surface does the same; deregistering it takes the
  // surface's record along.
  ASSERT_EQ(PM_ManagerRegisterPropByName("c0", other.p), 0);
  EXPECT_EQ(KeySet(cons[0], 5), 1);
  ASSERT_EQ(PM_ManagerDeregisterPropByName("c0"), 0);
  EXPECT_EQ(RegisteredNames(), (Names{"F"}));
  ASSERT_EQ(PM_ManagerDeregisterPropByIndex(face), 0);
  EXPECT_EQ(RegisteredNames(), Names{});
  // A name the store does not know is registered as it stands.
  ASSERT_EQ(PM_ManagerRegisterPropByName("elsewhere", other.p), 0);
  EXPECT_TRUE(Registered("elsewhere"));
}

TEST_F(PropertyManager, MissingAndEmptyNames) {
  Set s{1};
  int flag = 0;
  const unsigned long unknown = 987654;
  struct Case {
    const char* what;
    int result, expected;
  } cases[] = {
      {"deregister by name, empty", PM_ManagerDeregisterPropByName(""), PM_ERR_EMPTY_NAME},
      {"deregister by name, none", PM_ManagerDeregisterPropByName(nullptr), PM_ERR_ARGUMENT},
      {"internal, empty", PM_ManagerDeregisterPropByName_internal(""), PM_ERR_EMPTY_NAME},
      {"internal, none", PM_ManagerDeregisterPropByName_internal(nullptr), PM_ERR_ARGUMENT},
      {"register by name, empty", PM_ManagerRegisterPropByName("", s.p), PM_ERR_EMPTY_NAME},
      {"register by name, no set", PM_ManagerRegisterPropByName("F", nullptr), PM_ERR_ARGUMENT},
      {"register by index, no set", PM_ManagerRegisterPropByIndex(face, nullptr), PM_ERR_ARGUMENT},
      // An identifier without an object has no name: nothing is registered
      // under the empty name (it would answer for every unknown object).
      {"register by index, unknown", PM_ManagerRegisterPropByIndex(unknown, s.p),
       PM_ERR_EMPTY_NAME},
      {"deregister by index, unknown", PM_ManagerDeregisterPropByIndex(unknown), PM_ERR_EMPTY_NAME},
      {"is registered, no flag", PM_ManagerIsIndexRegistered(face, nullptr), PM_ERR_ARGUMENT},
      {"is set, no flag", PM_ManagerIsPropertySetByIndex(face, 1, nullptr), PM_ERR_ARGUMENT},
      {"is registered, unknown", PM_ManagerIsIndexRegistered(unknown, &flag), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(Registered(""));
  EXPECT_EQ(PM_GlobalPropContainer().Size(), 0u);
}

TEST_F(PropertyManager, GroupsAndTheirMembers) {
  Set s{12};
  // The group, its face (with the surface under it) and its point; the
  // curves bounding the face are no members.
  ASSERT_EQ(PM_ManagerRegisterPropByGroupIndex(group, s.p), 0);
  EXPECT_EQ(RegisteredNames(), (Names{"S", "F", "G", "P"}));
  EXPECT_EQ(KeySet(surface, 12), 1);
  ASSERT_EQ(PM_ManagerDeregisterPropByGroupIndex(group), 0);
  EXPECT_EQ(RegisteredNames(), Names{});

  ASSERT_EQ(PM_ManagerRegisterPropByGroupIndexExtented(group, s.p, 1), 0);
  EXPECT_EQ(RegisteredNames(), (Names{"S", "F", "P"}));
  ASSERT_EQ(PM_ManagerRegisterPropByGroupIndexExtented(group, s.p, 0), 0);
  EXPECT_EQ(RegisteredNames(), (Names{"S", "F", "G", "P"}));
  PM_ManagerClear();

  // An object that is no group has no members: only itself.
  ASSERT_EQ(PM_ManagerRegisterPropByGroupIndex(point, s.p), 0);
  EXPECT_EQ(RegisteredNames(), (Names{"P"}));
  // A group whose own deregistration fails ends there: an empty group is
  // deregistered alone.
  const unsigned long empty = Make(GT_GROUP, "E", 0);
  ASSERT_EQ(PM_ManagerRegisterPropByGroupIndex(empty, s.p), 0);
  EXPECT_TRUE(Registered("E"));
  ASSERT_EQ(PM_ManagerDeregisterPropByGroupIndex(empty), 0);
  EXPECT_FALSE(Registered("E"));
  EXPECT_TRUE(Registered("P"));
  // A member that fails (a face on no surface) makes the group's result 23;
  // the other members are registered all the same, and the group's
  // deregistration stops at that member.
  PM_ManagerClear();
  const unsigned long bare = Make(GT_FACE, "bare", group);
  long type = 0;
  unsigned long local = 0;
  ASSERT_EQ(KGS_GetLocalIndex(bare, &type, &local), 0);
  ASSERT_EQ(type, GT_FACE);
  EXPECT_EQ(PM_ManagerRegisterPropByGroupIndex(group, s.p), PM_ERR_STORE);
  EXPECT_EQ(RegisteredNames(), (Names{"S", "F", "G", "P"}));
  EXPECT_FALSE(Registered("bare"));
  // The extended form answers its last registration: the bare face, made
  // last.
  EXPECT_EQ(PM_ManagerRegisterPropByGroupIndexExtented(group, s.p, 1), PM_ERR_STORE);
  EXPECT_EQ(PM_ManagerDeregisterPropByGroupIndex(group), PM_ERR_STORE);
  EXPECT_EQ(RegisteredNames(), Names{});
  PM_ManagerClear();
  // An unknown group: its own registration fails with the empty name.
  EXPECT_EQ(PM_ManagerRegisterPropByGroupIndex(987654, s.p), PM_ERR_EMPTY_NAME);
  EXPECT_EQ(PM_ManagerDeregisterPropByGroupIndex(987654), PM_ERR_EMPTY_NAME);
}

}  // namespace KORVEL_UNITY_ID
