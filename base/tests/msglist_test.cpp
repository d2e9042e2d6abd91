#include "base/msglist.h"

#include <gtest/gtest.h>

#include <string>

#include "base/avl_tree.h"
#include "base/msgfile.h"
#include "base/msgtree.h"

namespace KORVEL_UNITY_ID {

// The two families of records share their sorted-list behaviour.
struct FileFamily {
  using Item = MsgFileList;
  static int Add(Item** l, const char* n) { return MsgFileListAddItem(l, n); }
  static int Del(Item** l, const char* n) { return MsgFileListDelItem(l, n); }
  static Item* Get(Item* l, const char* n) { return MsgFileListGetItem(l, n); }
  static Item* Next(const Item* i) { return MsgFileListGetNextItem(i); }
  static int IsLast(const Item* i) { return MsgFileListIsLast(i); }
  static int Free(Item** l) { return MsgFileListFree(l); }
};
struct FacilityFamily {
  using Item = FacilityList;
  static int Add(Item** l, const char* n) { return FacilityListAddItem(l, n, n[0], "\"d\""); }
  static int Del(Item** l, const char* n) { return FacilityListDelItem(l, n); }
  static Item* Get(Item* l, const char* n) { return FacilityListGetItem(l, n, 0); }
  static Item* Next(const Item* i) { return FacilityListGetNextItem(i); }
  static int IsLast(const Item* i) { return FacilityListIsLast(i); }
  static int Free(Item** l) { return FacilityListFree(l); }
};

template <class F>
class MsgRecordLists : public ::testing::Test {};
using Families = ::testing::Types<FileFamily, FacilityFamily>;
TYPED_TEST_SUITE(MsgRecordLists, Families);

TYPED_TEST(MsgRecordLists, SortedInsertRemoveAndFind) {
  using F = TypeParam;
  typename F::Item* list = nullptr;
  for (const char* n : {"m", "b", "x", "B"}) ASSERT_EQ(F::Add(&list, n), 0) << n;
  EXPECT_EQ(F::Add(&list, "m"), -1);
  EXPECT_EQ(GetBSXresult(), MSG_W_INLIST);
  auto order = [&] {
    std::string s;
    for (const auto* i = list; i; i = F::Next(i)) s += i->name;
    return s;
  };
  EXPECT_EQ(order(), "Bbmx");  // with case: capitals first
  EXPECT_NE(F::Get(list, "x"), nullptr);
  EXPECT_EQ(F::Get(list, "X"), nullptr);
  EXPECT_FALSE(F::IsLast(list));
  EXPECT_TRUE(F::IsLast(F::Get(list, "x")));

  struct Removal {
    const char* name;
    int status;
    const char* left;
  } removals[] = {{"b", 0, "Bmx"}, {"b", -1, "Bmx"}, {"B", 0, "mx"}, {"x", 0, "m"}};
  for (const Removal& r : removals) {
    EXPECT_EQ(F::Del(&list, r.name), r.status) << r.name;
    if (r.status != 0) {
      EXPECT_EQ(GetBSXresult(), MSG_E_NOTINLIST);
    }
    EXPECT_EQ(order(), r.left);
  }
  EXPECT_EQ(F::Free(&list), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(F::Add(nullptr, "a"), -1);
}

TEST(MsgRecordLists, FacilityRecords) {
  FacilityList* list = nullptr;
  EXPECT_TRUE(FacilityListIsEmpty(list));
  ASSERT_EQ(FacilityListAddItem(&list, "BSXMEM", 11, "\"Memory\""), 0);
  ASSERT_EQ(FacilityListAddItem(&list, "BSXCFG", 3, ""), 0);
  ASSERT_EQ(FacilityListAddItem(&list, "BSXSTR", 11, nullptr), 0);
  EXPECT_FALSE(FacilityListIsEmpty(list));

  // By name, or by number (the first of the list) when the name is null.
  struct Case {
    const char* name;
    int number;
    const char* found;
  } cases[] = {{"BSXCFG", 0, "BSXCFG"},
               {nullptr, 3, "BSXCFG"},
               {nullptr, 11, "BSXMEM"},
               {nullptr, 12, nullptr},
               {"bsxcfg", 3, nullptr}};
  for (const Case& c : cases) {
    const FacilityList* f = FacilityListGetItem(list, c.name, c.number);
    if (c.found) {
      ASSERT_NE(f, nullptr) << c.number;
      EXPECT_STREQ(f->name, c.found);
    } else {
      EXPECT_EQ(f, nullptr) << c.number;
    }
  }
  FacilityList* mem = FacilityListGetItem(list, "BSXMEM", 0);
  EXPECT_STREQ(mem->description, "\"Memory\"");
  EXPECT_EQ(FacilityListGetItem(list, "BSXCFG", 0)->description, nullptr);
  EXPECT_EQ(mem->use_count, -1);
  EXPECT_EQ(mem->files, nullptr);

  // A facility's files hold the name twice; freeing releases files and trees.
  ASSERT_EQ(MsgFileListAddItem(&mem->files, "/x/b.msg"), 0);
  ASSERT_EQ(MsgFileListAddItem(&mem->files, "/x/a.msg"), 0);
  EXPECT_STREQ(mem->files->file, "/x/a.msg");
  EXPECT_NE(mem->files->file, mem->files->name);
  EXPECT_EQ(mem->files->languages, nullptr);
  EXPECT_EQ(mem->files->language_index, 0u);
  mem->runtime = MsgCreateRuntimeTree();
  mem->messages = MsgCreateIndexTree();
  ASSERT_NE(mem->messages, nullptr);
  EXPECT_EQ(FacilityListDelItem(&list, "BSXMEM"), 0);
  EXPECT_EQ(FacilityListGetItem(list, nullptr, 11)->name, std::string("BSXSTR"));
  FacilityListFree(&list);
  EXPECT_TRUE(FacilityListIsEmpty(list));
}

}  // namespace KORVEL_UNITY_ID
