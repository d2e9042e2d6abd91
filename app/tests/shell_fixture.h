// The shell-core tests' fixture: the dialog manager with the program's
// dialog (runtime/dialog/korvel.dlg) and the tests' own objects
// (shell_fixture.dlg), and a scripted answerer for modal windows.
#ifndef KORVEL_APP_TESTS_SHELL_FIXTURE_H
#define KORVEL_APP_TESTS_SHELL_FIXTURE_H

#include "korvel_source_dir.h"
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/appcntxt.h"
#include "app/shell/kvdlgutil.h"
#include "app/shell/macroplay.h"
#include "graphic/bdm.h"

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

  DM_ID korvel_ = 0, test_ = 0;
  int modals_ = 0;
  Shown shown_;
  std::function<void(DM_ID)> answer_;
};

#endif  // KORVEL_APP_TESTS_SHELL_FIXTURE_H
