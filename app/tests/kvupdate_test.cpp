// The update and clear-all registries.
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/tests/shell_fixture.h"

namespace KORVEL_UNITY_ID {

std::vector<std::string> g_calls;
int g_nestedMask = 0;
void F1(int) { g_calls.push_back("F1"); }
void F2(int) { g_calls.push_back("F2"); }
void F3(int) { g_calls.push_back("F3"); }
// Updates again while it runs: matching itself and F1.
void Nesting(int) {
  g_calls.push_back("Nesting");
  if (g_nestedMask) {
    const int m = g_nestedMask;
    g_nestedMask = 0;
    KV_UpdateAnalysis(m);
    g_calls.push_back("Nesting returns");
  }
}

class UpdateTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    KV_ClearUpdateRegistry();
    g_calls.clear();
  }
  void TearDown() override {
    KV_ClearUpdateRegistry();
    ShellTest::TearDown();
  }
  using V = std::vector<std::string>;
};

TEST_F(UpdateTest, OrderAndOneCallPerFunction) {
  KV_AddUpdateFunction(nullptr, 0x1, F1);
  KV_AddUpdateFunction("", 0x21, F2);
  ASSERT_TRUE(DM_OpenWindow(Id("W_KV_Main")));
  ASSERT_TRUE(DM_OpenWindow(Id("W_KV_AutomaticMovement")));
  KV_AddUpdateFunction("W_KV_Main", 0x3, F3);
  // The same function with another window: still one call.
  KV_AddUpdateFunction("W_KV_AutomaticMovement", 0x1, F1);
  ASSERT_EQ(KV_UpdateAnalysis(0x1), 0);
  EXPECT_EQ(g_calls, (V{"F1", "F2", "F3"}));
  g_calls.clear();
  // With 0x20 the matching functions go to the front: reverse order.
  KV_UpdateAnalysis(0x21);
  EXPECT_EQ(g_calls, (V{"F3", "F2", "F1"}));
  g_calls.clear();
  KV_UpdateAnalysis(0x100);
  EXPECT_EQ(g_calls, V{});
  KV_RemUpdateFunction(nullptr, 0x1, F1);
  KV_RemUpdateFunction("W_KV_Main", 0x1, F3);  // mask differs: nothing removed
  KV_UpdateAnalysis(0x1);
  EXPECT_EQ(g_calls, (V{"F2", "F3", "F1"}));
}

TEST_F(UpdateTest, HiddenWindowsAreSkippedAndResolvedOnce) {
  KV_AddUpdateFunction("W_KV_Macro", 0x1, F1);
  KV_AddUpdateFunction("W_KV_NoSuchWindow", 0x1, F2);
  KV_UpdateAnalysis(0x1);
  EXPECT_EQ(g_calls, V{});  // hidden, and absent
  ASSERT_TRUE(DM_OpenWindow(Id("W_KV_Macro")));
  KV_UpdateAnalysis(0x1);
  EXPECT_EQ(g_calls, V{"F1"});
  // Resolved once: the cached object is asked, so a destroyed window keeps
  // its functions silent.
  g_calls.clear();
  ASSERT_TRUE(DM_Destroy(Id("W_KV_Macro"), 0));
  KV_UpdateAnalysis(0x1);
  EXPECT_EQ(g_calls, V{});
}

TEST_F(UpdateTest, NestedUpdatesAddToThePendingList) {
  KV_AddUpdateFunction(nullptr, 0x1, Nesting);
  KV_AddUpdateFunction(nullptr, 0x1, F1);
  KV_AddUpdateFunction(nullptr, 0x2, F2);
  // Nesting runs first and updates with 0x3: F1 is still pending (not added
  // twice), Nesting has run and comes again, F2 joins; they run after the
  // nested call returned.
  g_nestedMask = 0x3;
  KV_UpdateAnalysis(0x1);
  EXPECT_EQ(g_calls, (V{"Nesting", "Nesting returns", "F1", "Nesting", "F2"}));
}

int g_order = 0;
int g_first = 0, g_second = 0;
TEST_F(UpdateTest, NewClearsNewestFirstAndAsksOutsideMacros) {
  g_order = 0;
  KV_RegisterClearAllCallback([](void* p) { *static_cast<int*>(p) = ++g_order; }, &g_first);
  KV_RegisterClearAllCallback([](void* p) { *static_cast<int*>(p) = ++g_order; }, &g_second);
  KV_AddUpdateFunction(nullptr, 0x40000000, F1);
  PressBox(2);  // No
  EXPECT_EQ(KV_New(), 0);
  EXPECT_EQ(g_order, 0);
  EXPECT_EQ(modals_, 1);
  PressBox(1);  // Yes
  EXPECT_EQ(KV_New(), 0);
  EXPECT_EQ(g_second, 1);
  EXPECT_EQ(g_first, 2);
  EXPECT_EQ(g_calls, V{"F1"});
  // While a macro plays nothing is asked.
  KV_MacroSetState(MACRO_STATE_EVAL);
  EXPECT_EQ(KV_New(), 0);
  EXPECT_EQ(modals_, 2);
  EXPECT_EQ(g_order, 4);
  KV_MacroSetState(MACRO_STATE_IDLE);
}

}  // namespace KORVEL_UNITY_ID
