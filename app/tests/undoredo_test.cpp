// Undo and redo: bounded stacks, the menu items, the buttons' sensitivity,
// registrations during undo and redo, blocking and groups.
#include <string>
#include <vector>

#include "app/core/undoredo.h"
#include "app/tests/shell_fixture.h"
#include "base/memory.h"

namespace KORVEL_UNITY_ID {

std::vector<std::string> g_log;
int g_undoSensitive = -1, g_redoSensitive = -1;
int g_freed = 0;

// An action's data: its name; undoing it registers the inverse.
struct Action {
  std::string name;
  bool inverse;
};
void FreeAction(void** p) {
  ++g_freed;
  delete static_cast<Action*>(*p);
  *p = nullptr;
}
int Reverse(void* data) {
  auto* a = static_cast<Action*>(data);
  g_log.push_back(a->name);
  if (a->inverse) {
    // An undo registers the redo and the other way round.
    auto* inv = new Action{a->name + "'", true};
    KV_SetUndo(Reverse, inv, FreeAction, nullptr);
  }
  return 0;
}
int Failing(void*) { return 77; }

class UndoTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_log.clear();
    g_freed = 0;
    ASSERT_EQ(KV_InitUndoRedo(
                  20, [](int s) { g_undoSensitive = s; }, [](int s) { g_redoSensitive = s; }),
              0);
  }
  void TearDown() override {
    KV_DeInitUndoRedo();
    ShellTest::TearDown();
  }
  void Do(const std::string& name, bool inverse = true) {
    ASSERT_EQ(KV_SetUndo(Reverse, new Action{name, inverse}, FreeAction, "TX_Yes"), 0);
  }
  int Items(const char* menu) { return BdmGetInteger(Id(menu), DMA_childcount, 0); }
};

TEST_F(UndoTest, TwentyOneActionsKeepTwenty) {
  EXPECT_EQ(g_undoSensitive, 0);
  for (int k = 1; k <= 21; ++k) Do("a" + std::to_string(k));
  EXPECT_EQ(g_undoSensitive, 1);
  EXPECT_EQ(KV_UndoCount(), 20);
  // The dropped entry's data and menu item are freed once.
  EXPECT_EQ(g_freed, 1);
  EXPECT_EQ(Items("W_KV_Main.ME_Undo"), 20);
  EXPECT_STREQ(BdmGetStringEx(BdmGetObject(Id("W_KV_Main.ME_Undo"), DMA_child, 1), DMA_text, 0, 0),
               "Yes");
  EXPECT_EQ(KV_Undo(20), 0);
  EXPECT_EQ(g_log.front(), "a21");
  EXPECT_EQ(g_log.back(), "a2");
  EXPECT_EQ(KV_Undo(1), 23);  // empty
  EXPECT_EQ(g_undoSensitive, 0);
  EXPECT_EQ(g_redoSensitive, 1);
  EXPECT_EQ(KV_RedoCount(), 20);
  EXPECT_EQ(Items("W_KV_Main.ME_Undo"), 0);
  EXPECT_EQ(Items("W_KV_Main.ME_Redo"), 20);
}

TEST_F(UndoTest, UndoThenANewActionEmptiesRedo) {
  Do("a");
  Do("b");
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(KV_RedoCount(), 1);
  EXPECT_EQ(g_redoSensitive, 1);
  Do("c");
  EXPECT_EQ(KV_RedoCount(), 0);
  EXPECT_EQ(g_redoSensitive, 0);
  EXPECT_EQ(KV_UndoCount(), 2);
  EXPECT_EQ(Items("W_KV_Main.ME_Redo"), 0);
}

TEST_F(UndoTest, RegistrationDuringRedoKeepsTheRedoStack) {
  Do("a");
  Do("b");
  ASSERT_EQ(KV_Undo(2), 0);
  EXPECT_EQ(KV_RedoCount(), 2);
  ASSERT_EQ(KV_Redo(1), 0);  // a' runs and registers a'' on the undo stack
  EXPECT_EQ(g_log.back(), "a'");
  EXPECT_EQ(KV_RedoCount(), 1);
  EXPECT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(g_log.back(), "b'");
  EXPECT_EQ(KV_UndoCount(), 2);
  EXPECT_EQ(g_redoSensitive, 0);
}

TEST_F(UndoTest, AFailingStepStopsAndIsShown) {
  Do("a");
  ASSERT_EQ(KV_SetUndo(Failing, nullptr, nullptr, nullptr), 0);
  PressBox(1);
  EXPECT_EQ(KV_Undo(2), 77);
  EXPECT_EQ(modals_, 1);
  EXPECT_EQ(KV_UndoCount(), 1);  // the failed entry was consumed, "a" stays
  // A null function empties the stack.
  ASSERT_EQ(KV_SetUndo(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(g_undoSensitive, 0);
}

TEST_F(UndoTest, NestedBlocking) {
  Do("a");
  KV_AllowUndoRedo(0);
  EXPECT_EQ(g_undoSensitive, 0);
  KV_AllowUndoRedo(0);
  Do("b");  // blocked: no sensitivity change
  EXPECT_EQ(g_undoSensitive, 0);
  KV_AllowUndoRedo(1);
  EXPECT_EQ(g_undoSensitive, 0);
  KV_AllowUndoRedo(1);
  EXPECT_EQ(g_undoSensitive, 1);
  EXPECT_EQ(g_redoSensitive, 0);
  KV_AllowUndoRedo(1);  // surplus: the counter stays at 0
  KV_AllowUndoRedo(0);
  EXPECT_EQ(g_undoSensitive, 0);
  KV_AllowUndoRedo(1);
  EXPECT_EQ(g_undoSensitive, 1);
}

TEST_F(UndoTest, GroupsUndoAndRedoAsOneEntry) {
  Do("x");
  Do("a");
  Do("b");
  EXPECT_EQ(KV_GroupUndoActions(4, "TX_No"), 23);
  EXPECT_EQ(KV_UndoCount(), 3);  // nothing taken
  ASSERT_EQ(KV_GroupUndoActions(2, "TX_No"), 0);
  EXPECT_EQ(KV_UndoCount(), 2);
  EXPECT_EQ(Items("W_KV_Main.ME_Undo"), 2);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(KV_RedoCount(), 1);
  EXPECT_EQ(Items("W_KV_Main.ME_Redo"), 1);
  EXPECT_STREQ(BdmGetStringEx(BdmGetObject(Id("W_KV_Main.ME_Redo"), DMA_child, 1), DMA_text, 0, 0),
               "No");
  ASSERT_EQ(KV_Redo(1), 0);
  // The inverses ran newest first as well: a' was registered last.
  EXPECT_EQ(g_log, (std::vector<std::string>{"b", "a", "a'", "b'"}));
  EXPECT_EQ(KV_UndoCount(), 2);
  EXPECT_EQ(KV_RedoCount(), 0);
  ASSERT_EQ(KV_Undo(2), 0);
  EXPECT_EQ(g_log.back(), "x");
  EXPECT_EQ(KV_DeInitUndoRedo(), 0);
  EXPECT_EQ(Items("W_KV_Main.ME_Undo"), 0);
  EXPECT_EQ(Items("W_KV_Main.ME_Redo"), 0);
}

TEST_F(UndoTest, TrackedDataIsFreedWithTheEntry) {
  void* data = MemAllocF2(16, __FILE__, __LINE__);
  ASSERT_EQ(KV_SetUndo(Failing, data, KV_UNDO_MEMFREE, nullptr), 0);
  EXPECT_STREQ(BdmGetStringEx(BdmGetObject(Id("W_KV_Main.ME_Undo"), DMA_child, 1), DMA_text, 0, 0),
               "Unknown action");
  ASSERT_EQ(KV_SetUndo(nullptr, nullptr, nullptr, nullptr), 0);  // frees it (ASan checks)
}

// A second start (each fixture of a test program starts anew) frees what the
// first one held: the entries' data, their menu items and the stacks.
TEST_F(UndoTest, StartingAgainFreesTheHeldEntries) {
  Do("a");
  Do("b");
  ASSERT_EQ(KV_Undo(1), 0);  // b's inverse goes on the redo stack
  ASSERT_EQ(g_freed, 1);
  ASSERT_EQ(KV_InitUndoRedo(5, nullptr, nullptr), 0);
  EXPECT_EQ(g_freed, 3);
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(KV_RedoCount(), 0);
  EXPECT_EQ(Items("W_KV_Main.ME_Undo"), 0);
  EXPECT_EQ(Items("W_KV_Main.ME_Redo"), 0);
  // The new stacks hold the new number of levels.
  for (int k = 1; k <= 6; ++k) Do("c" + std::to_string(k));
  EXPECT_EQ(KV_UndoCount(), 5);
}

}  // namespace KORVEL_UNITY_ID
