// The shell-core tests' fixture: the dialog manager with the program's
// dialog (runtime/dialog/korvel.dlg) and the tests' own objects
// (shell_fixture.dlg), a scripted answerer for modal windows, and the
// user's hands: mouse clicks, drags, holds and keys at window pixels or at
// the pixels of world points projected by a workspace, typing into entries
// and table cells, and a test clock for the dialog's timers.
#ifndef KORVEL_APP_TESTS_SHELL_FIXTURE_H
#define KORVEL_APP_TESTS_SHELL_FIXTURE_H

#include "korvel_source_dir.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/appcntxt.h"
#include "app/shell/kvdlgutil.h"
#include "app/shell/kvworkspace.h"
#include "app/shell/macroplay.h"
#include "graphic/bdm.h"
#include "graphic/kdsworkstmap.h"

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
    const std::string root = KORVEL_SOURCE_DIR;
    korvel_ = DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0);
    ASSERT_NE(korvel_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    test_ = DM_LoadDialog((root + "/app/tests/shell_fixture.dlg").c_str(), 0);
    ASSERT_NE(test_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    ASSERT_EQ(KV_InitEventHandling(), 0);
    ASSERT_EQ(KV_GetDialogID(), korvel_);
    DM_SetAnswerer(&ShellTest::Answer, this);
    KV_MacroSetState(MACRO_STATE_IDLE);
  }
  void TearDown() override {
    DM_SetAnswerer(nullptr, nullptr);
    DM_SetClock(nullptr, nullptr);
    DM_ShutDown();
  }
  DM_ID Id(const char* path) { return DM_DialogPathToID(korvel_, 0, path); }
  DM_ID T(const char* path) { return DM_DialogPathToID(test_, 0, path); }

  // Every modal window calls `answer_` (when set) with the window; the
  // default presses nothing, so the window runs dry and closes.
  static void Answer(DM_ID window, void* self) {
    auto* t = static_cast<ShellTest*>(self);
    ++t->modals_;
    if (t->answer_) t->answer_(window);
  }
  // Presses button n of the message box and records what the box showed.
  void PressBox(int n) {
    answer_ = [this, n](DM_ID box) {
      shown_.title = BdmGetStringEx(box, DMA_title, 0, 0);
      shown_.defaultButton = BdmGetInteger(box, DMA_userdata, 0);
      shown_.height = BdmGetInteger(box, DMA_height, 0);
      shown_.buttons.clear();
      for (int k = 1; k <= 5; ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (BdmGetBoolean(b, DMA_visible, 0))
          shown_.buttons.push_back(BdmGetStringEx(b, DMA_text, 0, 0));
      }
      shown_.lines.clear();
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext)
          shown_.lines.push_back(BdmGetStringEx(c, DMA_text, 0, 0));
      }
      DM_QueueEvent(DM_PathToID(box, ("PB_Button" + std::to_string(n)).c_str()), DM_EV_select, 0);
    };
  }
  struct Shown {
    std::string title;
    int defaultButton = 0;
    int height = 0;
    std::vector<std::string> buttons;
    std::vector<std::string> lines;
  };

  // Presses the button of the message box whose text is `text` (a test
  // failure, and the box left to run dry, when it has none).
  void PressBoxButton(const std::string& text) {
    answer_ = [text](DM_ID box) {
      for (int k = 1; k <= 5; ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (b && BdmGetBoolean(b, DMA_visible, 0) && BdmGetStringEx(b, DMA_text, 0, 0) == text) {
          DM_QueueEvent(b, DM_EV_select, 0);
          return;
        }
      }
      ADD_FAILURE() << "no button \"" << text << "\" in the box";
    };
  }

  // ---- The test clock of the dialog's timers (milliseconds).
  void UseTestClock(std::uint64_t start = 1000) {
    clock_ = start;
    DM_SetClock(&ShellTest::TestClock, this);
  }
  // Moves the test clock on and runs what became due.
  void Advance(std::uint64_t ms) {
    clock_ += ms;
    Pump();
  }
  static std::uint64_t TestClock(void* self) { return static_cast<ShellTest*>(self)->clock_; }

  // Runs passes of the event loop until nothing is queued (the events that
  // handling queues, such as the workspaces' input event, included) and the
  // timers due have fired; at most `passes` passes.
  void Pump(int passes = 100) {
    for (int k = 0; k < passes; ++k) {
      DM_EventLoop(1);
      if (DM_PendingEvents() == 0) break;
    }
  }

  // ---- Mouse and keys at window pixels of a canvas (y from the top).
  // `flags` are the mouse-key flags held (DM_MK_SHIFT, DM_MK_CONTROL).
  static DM_Int Position(int x, int y) {
    return static_cast<DM_Int>((static_cast<std::uint32_t>(y) << 16) |
                               (static_cast<std::uint32_t>(x) & 0xFFFFu));
  }
  void Mouse(DM_ID canvas, DM_UInt message, int x, int y, DM_UInt flags = 0) {
    ASSERT_TRUE(DM_QueueCanvasMessage(canvas, message, flags, Position(x, y), 0));
    Pump();
  }
  void Press(DM_ID canvas, int x, int y, DM_UInt flags = 0) {
    Mouse(canvas, DM_MSG_LBUTTONDOWN, x, y, flags);
  }
  void Release(DM_ID canvas, int x, int y, DM_UInt flags = 0) {
    Mouse(canvas, DM_MSG_LBUTTONUP, x, y, flags);
  }
  void MoveTo(DM_ID canvas, int x, int y, DM_UInt flags = DM_MK_LBUTTON) {
    Mouse(canvas, DM_MSG_MOUSEMOVE, x, y, flags);
  }
  void Click(DM_ID canvas, int x, int y, DM_UInt flags = 0) {
    Press(canvas, x, y, flags);
    Release(canvas, x, y, flags);
  }
  // Press at the start, `steps` motions along the straight line, release at
  // the end.
  void Drag(DM_ID canvas, int x0, int y0, int x1, int y1, DM_UInt flags = 0, int steps = 4) {
    Press(canvas, x0, y0, flags);
    for (int k = 1; k <= steps; ++k)
      MoveTo(canvas, x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps,
             flags | DM_MK_LBUTTON);
    Release(canvas, x1, y1, flags);
  }
  // Press and keep the button down for `ms` of the test clock (UseTestClock
  // first); the release is the caller's.
  void Hold(DM_ID canvas, int x, int y, std::uint64_t ms, DM_UInt flags = 0) {
    Press(canvas, x, y, flags);
    Advance(ms);
  }
  // A key: a character ('+', 'm', 27 for Escape) or, with `virtualKey`, a
  // key-down of that virtual-key code (114 F3, 38 up, 40 down).
  void Key(DM_ID canvas, DM_UInt key, bool virtualKey = false) {
    ASSERT_TRUE(
        DM_QueueCanvasMessage(canvas, virtualKey ? DM_MSG_KEYDOWN : DM_MSG_CHAR, key, 0, 0));
    Pump();
  }

  // ---- The same at world points as the workspace's workstation projects them.
  static bool Pixel(const tWspContext* w, const float world[3], int* x, int* y) {
    std::uint32_t px = 0, py = 0, pz = 0;
    if (!w || !w->workstation ||
        KDS_Workst_Map_World_to_X(w->workstation, world, &px, &py, &pz) != 0)
      return false;
    *x = static_cast<int>(px);
    *y = static_cast<int>(py);
    return true;
  }
  void ClickAt(const tWspContext* w, const float world[3], DM_UInt flags = 0) {
    int x = 0, y = 0;
    ASSERT_TRUE(Pixel(w, world, &x, &y));
    Click(w->input.canvas, x, y, flags);
  }
  void DragAt(const tWspContext* w, const float from[3], const float to[3], DM_UInt flags = 0) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(Pixel(w, from, &x0, &y0));
    ASSERT_TRUE(Pixel(w, to, &x1, &y1));
    Drag(w->input.canvas, x0, y0, x1, y1, flags);
  }
  void HoldAt(const tWspContext* w, const float world[3], std::uint64_t ms, DM_UInt flags = 0) {
    int x = 0, y = 0;
    ASSERT_TRUE(Pixel(w, world, &x, &y));
    Hold(w->input.canvas, x, y, ms, flags);
  }
  void KeyIn(const tWspContext* w, DM_UInt key, bool virtualKey = false) {
    Key(w->input.canvas, key, virtualKey);
  }

  // ---- Typing.
  // Replaces the entry's text by typing `text` into it, then leaves it (the
  // edit text's "modified" event), as the user does.
  void Type(DM_ID entry, const std::string& text, bool leave = true) {
    BdmSetString(entry, DMA_content, 0, "");
    for (unsigned char c : text) ASSERT_TRUE(DM_QueueCharInput(entry, c));
    if (leave) {
      ASSERT_TRUE(DM_QueueEvent(entry, DM_EV_modified, 0));
    }
    Pump();
  }
  // Edits a table cell: the cell becomes the active item, takes the text
  // and the table reports it modified.
  void TypeCell(DM_ID table, int row, int col, const std::string& text) {
    BdmSetTFActiveitem(table, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                    text.c_str());
    ASSERT_TRUE(DM_QueueEvent(table, DM_EV_modified, 0));
    Pump();
  }

  DM_ID korvel_ = 0, test_ = 0;
  std::uint64_t clock_ = 0;
  int modals_ = 0;
  Shown shown_;
  std::function<void(DM_ID)> answer_;
};

#endif  // KORVEL_APP_TESTS_SHELL_FIXTURE_H
