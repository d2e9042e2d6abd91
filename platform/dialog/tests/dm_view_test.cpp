// What the model tells an installed view, and the loops waiting on it.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialog/dm.h"

namespace KORVEL_UNITY_ID {

// Tests the calls a model makes to an installed view and the way its event loops wait on that
// view. The four callbacks write into one shared recorder: changes, creations and destructions go
// to a text log, and wait timeouts go to a list. A test can script the answers to the waits, and
// so plays the user by queueing events from inside a wait. The fixture installs the view after
// loading the dialog and removes it before shutdown.
struct Recorder {
  std::vector<std::string> log;
  std::vector<DM_Int> waits;
  // Called on the n-th wait (from 1); returns the wait's answer.
  DM_Boolean (*onWait)(Recorder& r) = nullptr;
};
// Global because the hook is a plain function pointer: the tests' lambdas cannot capture, so they
// get the recorder as an argument.
Recorder g_rec;

void Changed(DM_ID id, DM_Attribute attr, void*) {
  g_rec.log.push_back("changed " + std::to_string(id) + " " + DM_AttributeName(attr));
}
void Created(DM_ID id, void*) { g_rec.log.push_back("created " + std::to_string(id)); }
void Destroyed(DM_ID id, void*) { g_rec.log.push_back("destroyed " + std::to_string(id)); }
// The timeout is stored before the hook runs, so inside the hook waits.size() already counts the
// current wait. Without a hook the answer is DM_FALSE: nothing more can come.
DM_Boolean Wait(DM_Int timeout, void*) {
  g_rec.waits.push_back(timeout);
  return g_rec.onWait ? g_rec.onWait(g_rec) : DM_FALSE;
}

const char kDialog[] = R"(<dialog name="VIEWTEST">
  <pushbutton name="PB_Model" model="true"/>
  <window name="W_A" title="A">
    <listbox name="LB_L"><item>one</item></listbox>
    <pushbutton name="PB_Stop"><on event="select">dm::stop</on></pushbutton>
  </window>
  <window name="W_M" visible="false">
    <pushbutton name="PB_Close"><on event="select">dm::close W_M</on></pushbutton>
  </window>
  <timer name="T_Tick" interval="40" active="false"/>
</dialog>
)";

class DmViewTest : public ::testing::Test {
 protected:
  // The recorder is reset first, so no hook or log entry of an earlier test carries over.
  void SetUp() override {
    g_rec = Recorder();
    ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
    // The length leaves out the literal's terminating null.
    dialog_ = DM_LoadDialogText(kDialog, sizeof kDialog - 1, "view.dlg");
    ASSERT_NE(dialog_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    const DM_View view{Changed, Created, Destroyed, Wait, nullptr};
    DM_SetView(&view);
  }
  void TearDown() override {
    DM_SetView(nullptr);
    DM_ShutDown();
  }
  DM_ID Id(const char* path) { return DM_DialogPathToID(dialog_, 0, path); }
  std::string N(const char* path) { return std::to_string(Id(path)); }
  DM_ID dialog_ = 0;
};

TEST_F(DmViewTest, ModelTellsTheViewWhatChanged) {
  DM_Value text{};
  text.type = DT_string;
  text.value.string = const_cast<char*>("B");
  ASSERT_TRUE(DM_SetValue(Id("W_A"), DMA_title, 0, &text, 0));
  // A refused write tells nothing.
  DM_Value number{};
  number.type = DT_integer;
  EXPECT_FALSE(DM_SetValue(Id("W_A"), DMA_title, 0, &number, 0));
  DM_ErrorCode codes[8];
  // Takes the refused write's error off the queue.
  DM_QueryError(codes, 8, 0);
  DM_Content item{const_cast<char*>("two"), 0, nullptr};
  ASSERT_TRUE(DM_SetContent(Id("W_A.LB_L"), nullptr, nullptr, &item, 1, 0));
  ASSERT_TRUE(DM_CallMethod(Id("W_A.LB_L"), ":clear", 0, nullptr, nullptr));
  ASSERT_TRUE(DM_OpenWindow(Id("W_M")));
  // The ID is kept because it is still needed for the expected log after the object is gone.
  const DM_ID made = DM_CreateObject(Id("PB_Model"), Id("W_A"), 0);
  ASSERT_NE(made, 0u);
  ASSERT_TRUE(DM_Destroy(made, 0));
  // The list box appears twice: once for the new content, once for the clear.
  const std::vector<std::string> expected = {
      "changed " + N("W_A") + " title",        "changed " + N("W_A.LB_L") + " content",
      "changed " + N("W_A.LB_L") + " content", "changed " + N("W_M") + " visible",
      "created " + std::to_string(made),       "destroyed " + std::to_string(made)};
  EXPECT_EQ(g_rec.log, expected);
  g_rec.log.clear();
  DM_ShutDown();
  // Shutdown is reported as a single destruction with ID 0, not object by object.
  EXPECT_EQ(g_rec.log, std::vector<std::string>{"destroyed 0"});
  // TearDown shuts the manager down again, so it has to be running here.
  ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
}

TEST_F(DmViewTest, MainLoopWaitsOnTheViewUntilTheDialogEnds) {
  EXPECT_TRUE(DM_HasView());
  ASSERT_TRUE(DM_StartDialog(dialog_, 0));
  // The third wait brings the user's press of the stop button.
  g_rec.onWait = [](Recorder& r) -> DM_Boolean {
    // Waits 1 and 2 bring nothing; the press queued in wait 3 runs dm::stop, so no fourth wait
    // follows.
    if (r.waits.size() == 3) DM_QueueEvent(DM_PathToID(0, "VIEWTEST.W_A.PB_Stop"), DM_EV_select, 0);
    return DM_TRUE;
  };
  ASSERT_TRUE(DM_EventLoop(0));
  EXPECT_EQ(g_rec.waits, (std::vector<DM_Int>{-1, -1, -1}));  // no timer: wait for ever
  // A view that can bring nothing more ends the loop.
  ASSERT_TRUE(DM_StartDialog(dialog_, 0));
  g_rec.waits.clear();
  g_rec.onWait = nullptr;
  ASSERT_TRUE(DM_EventLoop(0));
  EXPECT_EQ(g_rec.waits.size(), 1u);
}

// A one-pass loop (a long computation's report) takes in the view's
// pending events without waiting, and runs what they bring in that pass.
TEST_F(DmViewTest, OnePassTakesInTheViewsEventsWithoutWaiting) {
  ASSERT_TRUE(DM_StartDialog(dialog_, 0));
  // The polls are at least 20 ms apart.
  ASSERT_TRUE(DM_EventLoop(1));
  // 25 ms exceeds the 20 ms spacing, so the next pass polls again.
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  g_rec.waits.clear();
  g_rec.onWait = [](Recorder&) -> DM_Boolean {
    DM_QueueEvent(DM_PathToID(0, "VIEWTEST.W_A.PB_Stop"), DM_EV_select, 0);
    return DM_TRUE;
  };
  ASSERT_TRUE(DM_EventLoop(1));
  // Timeout 0 asks the view to poll without blocking.
  EXPECT_EQ(g_rec.waits, std::vector<DM_Int>{0});
  EXPECT_EQ(DM_PendingEvents(), 0u) << "the press ran in the same pass";
  // The press stopped the dialog: the main loop returns at once.
  g_rec.onWait = nullptr;
  g_rec.waits.clear();
  ASSERT_TRUE(DM_EventLoop(0));
  EXPECT_TRUE(g_rec.waits.empty());
}

TEST_F(DmViewTest, ModalLoopWaitsOnTheViewAndUntilTheNextTimer) {
  DM_Value on{};
  on.type = DT_boolean;
  on.value.boolean = DM_TRUE;
  ASSERT_TRUE(DM_SetValue(Id("T_Tick"), DMA_active, 0, &on, 0));
  g_rec.onWait = [](Recorder& r) -> DM_Boolean {
    // The press in the second wait closes W_M, which ends the modal loop.
    if (r.waits.size() == 2)
      DM_QueueEvent(DM_PathToID(0, "VIEWTEST.W_M.PB_Close"), DM_EV_select, 0);
    return DM_TRUE;
  };
  EXPECT_TRUE(DM_RunModal(Id("W_M")));
  ASSERT_EQ(g_rec.waits.size(), 2u);
  for (DM_Int t : g_rec.waits) {
    // The lower bound rules out -1, the endless wait used without a timer; the upper one is the
    // timer's interval.
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 40);
  }
  DM_ErrorCode codes[8];
  EXPECT_EQ(DM_QueryError(codes, 8, 0), 0u);
}

}  // namespace KORVEL_UNITY_ID
