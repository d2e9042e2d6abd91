/*
 * Checks how a skin surface is picked from a candidate list and which name reaches the caller's
 * callback. A test hands names and a callback to KV_SelectSkinSurface: one candidate goes straight
 * to the callback, several fill the window's list and wait for KV_SkinSurfaceSelected or a double
 * click. The callback is a plain function, so it reports through g_chosen and takes its return
 * value from g_result. Both are reset in SetUp, and TearDown ends the choice so that none is still
 * under way when the next test starts.
 */
#include "app/toolkit/skinsurfsel.h"

#include <string>
#include <vector>

#include "app/tests/rangedata_fixture.h"

namespace KORVEL_UNITY_ID {

std::vector<std::string> g_chosen;
int g_result = 0;
// A null surface is recorded as "(null)", because building a std::string from a null pointer is
// undefined; it then shows up as a mismatch in g_chosen.
int Chosen(const char* surface) {
  g_chosen.emplace_back(surface ? surface : "(null)");
  return g_result;
}

class SkinSurfSelTest : public RangeDataSceneTest {
 protected:
  void SetUp() override {
    RangeDataSceneTest::SetUp();
    g_chosen.clear();
    g_result = 0;
  }
  // The choice is ended while the scene still exists, before the base class takes it down.
  void TearDown() override {
    KV_SkinSurfaceSelectEnd();
    RangeDataSceneTest::TearDown();
  }
  // List items count from 1, so the loop runs up to and including the item count.
  std::vector<std::string> Items() {
    const DM_ID list = Id("W_KV_SkinSurfSel.LB_SkinSurface");
    std::vector<std::string> items;
    for (int k = 1; k <= BdmGetInteger(list, DMA_itemcount, 0); ++k)
      items.emplace_back(BdmGetStringEx(list, DMA_content, static_cast<DM_UInt>(k), 0));
    return items;
  }
  bool WindowShown() { return BdmGetBoolean(Id("W_KV_SkinSurfSel"), DMA_visible, 0) != 0; }
};

TEST_F(SkinSurfSelTest, CandidateListsAsOneTable) {
  char one[] = "KOSurface";
  char* single[] = {one};
  struct Case {
    const char* what;
    const tNameList* list;
    tKVSkinSurfCallback callback;
    int result;
    std::vector<std::string> called;
  };
  const tNameList singleList{1, single};
  const tNameList empty{0, nullptr};
  const tNameList missingNames{2, nullptr};
  // A missing list, callback or name array gives 3, a count of 0 gives 2. The null name array is
  // an error just for a count above 0: {0, nullptr} gives 2, {2, nullptr} gives 3.
  const Case cases[] = {
      {"no list", nullptr, Chosen, 3, {}},
      {"no callback", &singleList, nullptr, 3, {}},
      {"empty list", &empty, Chosen, 2, {}},
      {"names missing", &missingNames, Chosen, 3, {}},
      {"one candidate", &singleList, Chosen, 0, {"KOSurface"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_chosen.clear();
    EXPECT_EQ(KV_SelectSkinSurface(man_, c.list, c.callback), c.result);
    EXPECT_EQ(g_chosen, c.called);
    EXPECT_FALSE(WindowShown()) << "the window stays closed";
  }
  // With one candidate the callback's own result is the result.
  g_result = 416;
  EXPECT_EQ(KV_SelectSkinSurface(man_, &singleList, Chosen), 416);
}

// The list shows a surface by its individual name where it has one; that
// entry hands the generic name on, the others their own text.
TEST_F(SkinSurfSelTest, ChoiceFromTheListPassesGenericNames) {
  char bec[] = "BECSurface", ko[] = "KOSurface", kopf[] = "KOPF";
  char* names[] = {bec, ko, kopf};
  const tNameList list{3, names};
  ASSERT_EQ(KV_SelectSkinSurface(man_, &list, Chosen), 0);
  EXPECT_TRUE(g_chosen.empty());
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(Items(), (std::vector<std::string>{kSurfaceName, "KOSurface", "KOPF"}));
  // A choice does not end the selection: item 3 is still accepted after item 1, and both reach the
  // callback in that order.
  EXPECT_EQ(KV_SkinSurfaceSelected(1), 0);
  EXPECT_EQ(KV_SkinSurfaceSelected(3), 0);
  EXPECT_EQ(g_chosen, (std::vector<std::string>{"BECSurface", "KOPF"}));
  // A second choice replaces the first list.
  char* two[] = {ko, kopf};
  const tNameList second{2, two};
  ASSERT_EQ(KV_SelectSkinSurface(man_, &second, Chosen), 0);
  EXPECT_EQ(Items(), (std::vector<std::string>{"KOSurface", "KOPF"}));
}

// Item numbers outside the list reach no callback: also one past its end,
// which names no surface.
TEST_F(SkinSurfSelTest, ItemsOutsideTheListAreRefused) {
  EXPECT_EQ(KV_SkinSurfaceSelected(1), 1) << "no choice under way";
  char ko[] = "KOSurface", kopf[] = "KOPF";
  char* names[] = {ko, kopf};
  const tNameList list{2, names};
  ASSERT_EQ(KV_SelectSkinSurface(man_, &list, Chosen), 0);
  // With two names the valid items are 1 and 2; 0 and -1 lie below the range, 3 is the first
  // number past it.
  for (int item : {0, -1, 3, 1000}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(KV_SkinSurfaceSelected(item), 1);
  }
  EXPECT_TRUE(g_chosen.empty());
  EXPECT_EQ(KV_SkinSurfaceSelected(2), 0);
  EXPECT_EQ(g_chosen, std::vector<std::string>{"KOPF"});
}

// A double click in the list chooses and closes the window; the main
// window's menu opens it.
TEST_F(SkinSurfSelTest, DoubleClickChoosesAndCloses) {
  static const DM_FuncMap kRows[] = {
      {"KV_SkinSurfaceSelected",
       [](DM_UInt argc, const DM_Value* argv, DM_Value* retval) -> DM_Boolean {
         // A missing or non-integer argument becomes item 0, which KV_SkinSurfaceSelected refuses.
         const int item = argc > 0 && argv[0].type == DT_integer ? argv[0].value.integer : 0;
         const int rc = KV_SkinSurfaceSelected(item);
         if (retval) {
           retval->type = DT_integer;
           retval->value.integer = rc;
         }
         return DM_TRUE;
       },
       nullptr},
      {"KV_SkinSurfaceChoiceOpen",
       [](DM_UInt, const DM_Value*, DM_Value* retval) -> DM_Boolean {
         const int rc = KV_SkinSurfaceChoiceOpen();
         if (retval) {
           retval->type = DT_integer;
           retval->value.integer = rc;
         }
         return DM_TRUE;
       },
       nullptr},
  };
  ASSERT_TRUE(DM_BindFunctions(kRows, 2, 0, 0, 0));
  char bec[] = "BECSurface", ko[] = "KOSurface";
  char* names[] = {bec, ko};
  const tNameList list{2, names};
  ASSERT_EQ(KV_SelectSkinSurface(man_, &list, Chosen), 0);
  ASSERT_TRUE(WindowShown());
  // The event is only queued here and takes effect in DM_EventLoop. Its index 1 is the list item,
  // whose generic name the callback must get.
  DM_QueueEvent(Id("W_KV_SkinSurfSel.LB_SkinSurface"), DM_EV_dbselect, 1);
  DM_EventLoop(1);
  EXPECT_EQ(g_chosen, std::vector<std::string>{"BECSurface"});
  EXPECT_FALSE(WindowShown());
  // The menu reopens the window without a new KV_SelectSkinSurface call.
  DM_QueueEvent(Id("W_KV_Main.ME_Toolkit.MI_SkinSurfSel"), DM_EV_select, 0);
  DM_EventLoop(1);
  EXPECT_TRUE(WindowShown());
}

}  // namespace KORVEL_UNITY_ID
