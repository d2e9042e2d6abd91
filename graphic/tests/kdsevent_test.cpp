// Window message translation.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "graphic/kdsevent.h"

namespace KORVEL_UNITY_ID {

// Feeds window messages to MessageToEvent and compares the input events that come out. The first
// test calls it directly from a table and also checks the pointer grab after each row. The second
// sends messages through the queue and event loop to a handler, which collects the results in a
// shared vector. Both load a small dialog first, because the canvas IDs are looked up in it.
TEST(MessageToEventTest, TranslatesTheMessageTable) {
  ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
  const char text[] =
      "<dialog name=\"D\"><window name=\"W\"><canvas name=\"C\"/></window></dialog>";
  ASSERT_NE(DM_LoadDialogText(text, sizeof text - 1, "d.dlg"), 0u);
  DM_ID canvas = DM_PathToID(0, "W.C");
  // Read as a signed 16-bit value, the low half would give x -1 instead of 65535.
  const DM_Int pos = (300 << 16) | 65535;  // x 65535 (unsigned), y 300
  struct Case {
    const char* what;
    // For keys the translated code lands in the state field: 27 becomes 0xFF1B and 97 stays 97,
    // while 13 and the left arrow still return 1 but with state 0.
    DM_UInt message, wparam;
    std::int32_t result;
    // The button that changed is missing from state on a press and added on a release, so
    // LBUTTON|CONTROL gives just CONTROL.
    KDS_InputEvent want;  // fields the message does not write stay -7
    DM_ID grab;
  } cases[] = {
      {"left press with control",
       DM_MSG_LBUTTONDOWN,
       DM_MK_LBUTTON | DM_MK_CONTROL,
       1,
       {1, DM_MK_CONTROL, 65535, 300, 0, 1, 1, 0},
       canvas},
      {"right release", DM_MSG_RBUTTONUP, 0, 1, {2, DM_MK_RBUTTON, 65535, 300, 0, 3, 0, 0}, 0},
      {"middle double-click",
       DM_MSG_MBUTTONDBLCLK,
       DM_MK_MBUTTON | DM_MK_SHIFT,
       1,
       {1, DM_MK_SHIFT, 65535, 300, 0, 2, 0, 1},
       canvas},
      {"left release with right held",
       DM_MSG_LBUTTONUP,
       DM_MK_RBUTTON,
       1,
       {2, DM_MK_RBUTTON | DM_MK_LBUTTON, 65535, 300, 0, 1, 0, 0},
       0},
      {"move",
       DM_MSG_MOUSEMOVE,
       DM_MK_LBUTTON,
       1,
       {3, DM_MK_LBUTTON, 65535, 300, 0, -7, -7, -7},
       0},
      {"character a", DM_MSG_CHAR, 97, 1, {6, 97, -7, -7, -7, -7, -7, -7}, 0},
      {"character return", DM_MSG_CHAR, 13, 1, {6, 0, -7, -7, -7, -7, -7, -7}, 0},
      {"character escape", DM_MSG_CHAR, 27, 1, {6, 0xFF1B, -7, -7, -7, -7, -7, -7}, 0},
      {"left arrow", DM_MSG_KEYDOWN, 37, 1, {6, 0, -7, -7, -7, -7, -7, -7}, 0},
      {"up arrow", DM_MSG_KEYDOWN, 38, 1, {6, 0xFF52, -7, -7, -7, -7, -7, -7}, 0},
      {"down arrow", DM_MSG_KEYDOWN, 40, 1, {6, 0xFF54, -7, -7, -7, -7, -7, -7}, 0},
      {"F3", DM_MSG_KEYDOWN, 114, 1, {6, 0xFFC0, -7, -7, -7, -7, -7, -7}, 0},
      {"paint", DM_MSG_PAINT, 0, 0, {-7, -7, -7, -7, -7, -7, -7, -7}, 0},
  };
  for (const Case& c : cases) {
    // A grab left by an earlier press row would otherwise show up in the rows that expect 0.
    DM_ReleasePointer();
    KDS_InputEvent e;
    std::memset(&e, 0, sizeof e);
    // No row expects -7 from a written field, so an untouched field differs from one set to 0.
    e = KDS_InputEvent{-7, -7, -7, -7, -7, -7, -7, -7};
    EXPECT_EQ(MessageToEvent(canvas, c.message, c.wparam, pos, &e), c.result) << c.what;
    EXPECT_EQ(std::memcmp(&e, &c.want, sizeof e), 0)
        << c.what << ": " << e.type << " " << e.state << " " << e.x << " " << e.y << " " << e.time
        << " " << e.button << " " << e.control << " " << e.shift;
    EXPECT_EQ(DM_GetPointerGrab(), c.grab) << c.what;
  }
  DM_ShutDown();
}

std::vector<KDS_InputEvent> g_events;
// Messages that translate to 0, such as paint, are dropped and do not disturb the count of three.
DM_Int Handler(DM_CanvasArgs* a) {
  KDS_InputEvent e{};
  if (a->message &&
      MessageToEvent(a->canvas, a->message->message, a->message->wparam, a->message->lparam, &e))
    g_events.push_back(e);
  return 0;
}

TEST(MessageToEventTest, TimeIsTheMessageTimeAndTheGrabHoldsTheDrag) {
  ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
  const char text[] =
      "<dialog name=\"D\"><function name=\"F\"/><window name=\"W\"><canvas name=\"C\" "
      "canvasfunc=\"F\"/>"
      "<canvas name=\"O\" canvasfunc=\"F\"/></window></dialog>";
  DM_ID d = DM_LoadDialogText(text, sizeof text - 1, "d.dlg");
  ASSERT_NE(d, 0u);
  const DM_FuncMap map[] = {{"F", nullptr, Handler}};
  DM_BindFunctions(map, 1, d, 0, 0);
  DM_ID c = DM_PathToID(0, "W.C"), o = DM_PathToID(0, "W.O");
  // The vector outlives the test, so a repeated run in one process would start with old events.
  g_events.clear();
  DM_QueueCanvasMessage(c, DM_MSG_LBUTTONDOWN, DM_MK_LBUTTON, 0, 5000);
  DM_QueueCanvasMessage(o, DM_MSG_MOUSEMOVE, DM_MK_LBUTTON, 5,
                        5010);  // dragged over the other canvas
  DM_QueueCanvasMessage(o, DM_MSG_LBUTTONUP, 0, 5, 5020);
  DM_EventLoop(1);
  ASSERT_EQ(g_events.size(), 3u);
  EXPECT_EQ(g_events[0].time, 5000);
  EXPECT_EQ(g_events[1].time, 5010);
  EXPECT_EQ(g_events[2].time, 5020);
  // The press on the first canvas took the grab; the release ends it although it was queued for
  // the other one.
  EXPECT_EQ(DM_GetPointerGrab(), 0u);
  DM_ShutDown();
}

}  // namespace KORVEL_UNITY_ID
