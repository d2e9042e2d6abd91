// The application context: input dispatch by workspace type and button, the
// key table, clearing, the cursor, and events of destroyed workspaces.
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/tests/shell_fixture.h"

namespace KORVEL_UNITY_ID {

// Checks how input events reach the handlers held in the application context, by letting stub
// handlers write their names into g_calls and comparing that list. The fixture installs a context
// record pointing at its own workspace, and Input() sends an event through the dialog queue, so
// the real dispatch code picks the handler. The context, key table and cursor notification are
// shared by the process, so SetUp() installs them and TearDown() takes them out again. Later tests
// cover clearing, the cursor and the deferred update events.
std::vector<std::string> g_calls;
// Each use defines a function that records its own name through the stringizing operator, so the
// expected lists below must spell the handler names exactly.
#define HANDLER(name)         \
  int name(tAppCntxt*) {      \
    g_calls.push_back(#name); \
    return 1;                 \
  }
HANDLER(pressL)
HANDLER(pressM)
HANDLER(pressR)
HANDLER(releaseL)
HANDLER(releaseM)
HANDLER(releaseR)
HANDLER(motion)
HANDLER(exitMode)
HANDLER(ownPress)
HANDLER(ownEscape)
#undef HANDLER

int keyAction(tWspCntxt*, int key) {
  // Records the key code that was passed in, not the action index, so a test sees which key
  // arrived but not which table entry was called.
  g_calls.push_back("key " + std::to_string(key));
  return 1;
}

class AppCntxtTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Emptied before the old mode's exit handler runs, so that handler may still add a name;
    // Input() empties the list again before each event.
    g_calls.clear();
    // The mode the event handling installed ends first, as every mode does
    // when the next one comes.
    tAppCntxt* current = nullptr;
    ASSERT_EQ(KV_AppCntxtGet(&current), 0);
    if (current->exitMode) current->exitMode(current);
    tAppCntxt record{};
    record.workspace = &wsp_;
    // The stubs go in by field, so two handlers swapped here would make the dispatch table below
    // fail.
    record.pressLeft = pressL;
    record.pressMiddle = pressM;
    record.pressRight = pressR;
    record.releaseLeft = releaseL;
    record.releaseMiddle = releaseM;
    record.releaseRight = releaseR;
    record.motion = motion;
    record.exitMode = exitMode;
    ASSERT_EQ(KV_AppCntxtSet(&record), 0);
    // The tests work on the pointer fetched here and not on the local record, so that they see
    // changes the library makes to its context.
    ASSERT_EQ(KV_AppCntxtGet(&cx_), 0);
    // One stub serves the whole key table, which makes a key that maps to no action show up as an
    // empty call list.
    for (int a = 0; a < KV_KEYACTION_COUNT; ++a) KV_AppCntxtSetKeyAction(a, keyAction);
  }
  void TearDown() override {
    for (int a = 0; a < KV_KEYACTION_COUNT; ++a) KV_AppCntxtSetKeyAction(a, nullptr);
    KV_AppCntxtSetCursorNotify(nullptr);
    // The context outlives the test: it must not keep this test's workspace.
    AppCntxtClear(cx_);
    // AppCntxtClear() leaves motion and modeData as they are, as ClearAndCursor shows, so both are
    // reset by hand. Otherwise the next test would start with a pointer into this one.
    cx_->motion = nullptr;
    cx_->modeData = nullptr;
    ShellTest::TearDown();
  }
  // Delivers one input event through the dialog, as the canvas queues it.
  std::vector<std::string> Input(int type, int kind, int button, int key = 0) {
    g_calls.clear();
    wsp_.type = type;
    // A fresh event leaves no button or key over from the previous call in the same test.
    wsp_.event = tWspInputEvent{};
    wsp_.event.kind = kind;
    wsp_.event.button = button;
    wsp_.event.state = key;
    DM_Value arg{};
    arg.type = DT_pointer;
    // The event carries the context, not the workspace. The workspace is found through the
    // context's workspace field, which SetUp() pointed at wsp_.
    arg.value.pointer = cx_;
    EXPECT_TRUE(DM_QueueExtEvent(T("W_Test.CV_Work"), 1, KV_EXTEVENT_WSPINPUT, &arg, 2048));
    // Queueing alone calls no handler; the event loop has to run before g_calls holds the result.
    DM_EventLoop(1);
    return g_calls;
  }
  using V = std::vector<std::string>;
  tWspCntxt wsp_{};
  tAppCntxt* cx_ = nullptr;
};

// Types 0 and 9 have a handler for each of the three buttons. In the other listed types the left
// and right buttons and motion still work, except for type 10, where even a left press gives an
// empty list.
TEST_F(AppCntxtTest, DispatchByWorkspaceTypeAndButton) {
  struct Case {
    int type, kind, button;
    V calls;
  } cases[] = {
      {0, KV_INPUT_PRESS, 1, {"pressL"}},
      {0, KV_INPUT_PRESS, 2, {"pressM"}},
      {9, KV_INPUT_PRESS, 3, {"pressR"}},
      {0, KV_INPUT_RELEASE, 1, {"releaseL"}},
      {9, KV_INPUT_RELEASE, 2, {"releaseM"}},
      {0, KV_INPUT_RELEASE, 3, {"releaseR"}},
      {0, KV_INPUT_MOTION, 0, {"motion"}},
      {0, KV_INPUT_LEAVE, 0, {}},
      {0, 4, 0, {}},
      // Mirror, camera and image views: no middle button, no keys.
      {1, KV_INPUT_PRESS, 1, {"pressL"}},
      {4, KV_INPUT_PRESS, 2, {}},
      {3, KV_INPUT_RELEASE, 2, {}},
      {8, KV_INPUT_RELEASE, 3, {"releaseR"}},
      {6, KV_INPUT_MOTION, 0, {"motion"}},
      {2, KV_INPUT_KEY, 0, {}},
      {10, KV_INPUT_PRESS, 1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Input(c.type, c.kind, c.button), c.calls)
        << "type " << c.type << " kind " << c.kind << " button " << c.button;
  // A null handler means the event is ignored.
  cx_->pressLeft = nullptr;
  EXPECT_EQ(Input(0, KV_INPUT_PRESS, 1), V{});
}

// Checks the mapping from key to action directly first, then the delivery of a key through the
// event queue. The same key can depend on the type: 'x' gives GLOBE in types 0 and 9 but -1 in
// type 1.
TEST_F(AppCntxtTest, KeyTable) {
  struct Case {
    int type, key, action;
  } cases[] = {
      {0, '+', KV_KEYACTION_ZOOMIN},
      {0, KV_KEY_UP, KV_KEYACTION_ZOOMIN},
      {0, '-', KV_KEYACTION_ZOOMOUT},
      {9, KV_KEY_DOWN, KV_KEYACTION_ZOOMOUT},
      {0, 'm', KV_KEYACTION_FITSCENE},
      {0, 'M', KV_KEYACTION_FITSCENE},
      {0, 'w', KV_KEYACTION_FITWIDE},
      {0, 'W', KV_KEYACTION_FITWIDE},
      {0, KV_KEY_ESCAPE, KV_KEYACTION_ESCAPE},
      {0, KV_KEY_F3, KV_KEYACTION_CENTRE},
      {0, 'x', KV_KEYACTION_GLOBE},
      {9, 'x', KV_KEYACTION_GLOBE},
      {1, 'x', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(KV_AppCntxtKeyAction(c.type, c.key), c.action) << c.key;
  // The handler receives the character code, so '+' is recorded as 43.
  EXPECT_EQ(Input(0, KV_INPUT_KEY, 0, '+'), V{"key 43"});
  EXPECT_EQ(Input(9, KV_INPUT_KEY, 0, KV_KEY_F3), V{"key 65472"});
  KV_AppCntxtSetKeyAction(KV_KEYACTION_GLOBE, nullptr);
  // With the GLOBE entry empty, 'q' must call nothing. The other entries still hold keyAction, so
  // a 'q' mapped to one of them would be recorded as "key 113".
  EXPECT_EQ(Input(0, KV_INPUT_KEY, 0, 'q'), V{});
}

TEST_F(AppCntxtTest, WorkspaceHandlersReplaceTheContexts) {
  wsp_.ownHandlers = 1;
  // The press array counts from zero while buttons count from one: index 1 serves button 2.
  wsp_.handlers.press[1] = ownPress;
  wsp_.handlers.escape = ownEscape;
  EXPECT_EQ(Input(0, KV_INPUT_PRESS, 2), V{"ownPress"});
  EXPECT_EQ(Input(2, KV_INPUT_PRESS, 2), V{"ownPress"});
  // The context's pressL is still set, yet it must not run. A workspace with its own handlers does
  // not fall back to the context for a missing one.
  EXPECT_EQ(Input(0, KV_INPUT_PRESS, 1), V{});
  EXPECT_EQ(Input(0, KV_INPUT_KEY, 0, KV_KEY_ESCAPE), V{"ownEscape"});
  EXPECT_EQ(Input(0, KV_INPUT_KEY, 0, '+'), V{});
}

TEST_F(AppCntxtTest, EventsOfADestroyedWorkspaceAreDropped) {
  wsp_.type = 0;
  wsp_.event.kind = KV_INPUT_PRESS;
  wsp_.event.button = 1;
  DM_Value arg{};
  arg.type = DT_pointer;
  arg.value.pointer = cx_;
  ASSERT_TRUE(DM_QueueExtEvent(T("W_Test.CV_Work"), 1, KV_EXTEVENT_WSPINPUT, &arg, 2048));
  g_calls.clear();
  // The event is already in the queue when the workspace goes. The call sets the context's
  // workspace to null, and the event must then run into nothing instead of using the old pointer.
  KV_AppCntxtWorkspaceDestroyed(&wsp_);
  DM_EventLoop(1);
  EXPECT_EQ(g_calls, V{});
  EXPECT_EQ(cx_->workspace, nullptr);
}

// A counter at namespace scope, because the notification is a lambda without captures and cannot
// reach a local variable.
int g_cursorShown = 0;
TEST_F(AppCntxtTest, ClearAndCursor) {
  int modeData = 5;
  cx_->modeData = &modeData;
  ASSERT_EQ(AppCntxtClear(cx_), 0);
  EXPECT_EQ(cx_->workspace, nullptr);
  EXPECT_EQ(cx_->pressLeft, nullptr);
  EXPECT_EQ(cx_->releaseMiddle, nullptr);
  EXPECT_EQ(cx_->exitMode, nullptr);
  EXPECT_EQ(cx_->motion, motion);
  EXPECT_EQ(cx_->modeData, &modeData);
  EXPECT_EQ(cx_->cursor, Id("KVCursorUnknown"));
  EXPECT_EQ(AppCntxtClear(nullptr), 2);
  EXPECT_EQ(KV_AppCntxtSet(nullptr), 3);
  EXPECT_EQ(KV_AppCntxtGet(nullptr), 3);
  KV_AppCntxtSetCursorNotify([](DM_ID) { ++g_cursorShown; });
  g_cursorShown = 0;
  EXPECT_EQ(KV_AppCntxtSetCursorID(Id("Lupe")), 0);
  EXPECT_EQ(KV_AppCntxtSetCursorID(Id("Lupe")), 0);
  // Setting the same cursor twice notifies once: the second call finds no change.
  EXPECT_EQ(g_cursorShown, 1);
  tAppCntxt copy = *cx_;
  ASSERT_EQ(KV_AppCntxtSet(&copy), 0);  // same cursor: the workspaces untouched
  EXPECT_EQ(g_cursorShown, 1);
  copy.cursor = Id("KVCursorBusy");
  ASSERT_EQ(KV_AppCntxtSet(&copy), 0);
  EXPECT_EQ(g_cursorShown, 2);
  DM_ID cursor = 0;
  ASSERT_EQ(KV_AppCntxtGetCursorID(&cursor), 0);
  EXPECT_EQ(cursor, Id("KVCursorBusy"));
}

int g_updates = 0;
TEST_F(AppCntxtTest, UpdateEventsRunAfterTheCallback) {
  KV_ClearUpdateRegistry();
  g_updates = 0;
  KV_AddUpdateFunction(nullptr, 0x10, [](int) { ++g_updates; });
  ASSERT_EQ(KV_SendUpdateAnalysisEvent(0x10), 0);
  // Sending only queues the event, so the count stays 0 until the loop runs.
  EXPECT_EQ(g_updates, 0);
  DM_EventLoop(1);
  EXPECT_EQ(g_updates, 1);
  // 0x1 shares no bit with the registered 0x10, so the function is not called and the count stays
  // 1.
  KV_SendUpdateAnalysisEvent(0x1);
  DM_EventLoop(1);
  EXPECT_EQ(g_updates, 1);
  KV_ClearUpdateRegistry();
  EXPECT_EQ(KV_GetMainWindowID(), Id("W_KV_Main"));
  EXPECT_EQ(KV_GetObjectIDFromMainDialog("W_KV_Main.ET_Status"), Id("W_KV_Main.ET_Status"));
}

}  // namespace KORVEL_UNITY_ID
