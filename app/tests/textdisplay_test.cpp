// Text display windows: the title from a dialog text, the text and the
// monospaced font, a file's content (also empty), the save button only with
// a save directory, and saving through the file selection: verbatim, the
// second save starting where the first went, a write-protected file, an
// empty name, an unknown title.
#include "app/autonomy/textdisplay.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/shell_fixture.h"
#include "graphic/bdm.h"
#include "testsupport/scoped_env.h"

namespace textdisplay_test {

using korvel_test::TempDir;

class TextDisplayTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    answer_ = [this](DM_ID window) {
      if (window == Id("W_KV_FileSelect")) {
        start_.push_back(BdmGetStringEx(DM_PathToID(window, "ET_Path"), DMA_content, 0, 0));
        BdmSetString(DM_PathToID(window, "ET_Path"), DMA_content, 0, typed_.c_str());
        DM_QueueEvent(DM_PathToID(window, "PB_Ok"), DM_EV_select, 0);
        return;
      }
      std::string text;
      for (int k = 1, n = BdmGetInteger(window, DMA_childcount, 0); k <= n; ++k) {
        DM_ID c = BdmGetObject(window, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(text);
      DM_QueueEvent(DM_PathToID(window, "PB_Button1"), DM_EV_select, 0);  // Yes, OK
    };
  }
  static std::string Text(DM_ID window) {
    return BdmGetStringEx(DM_PathToID(window, "ET_Text"), DMA_content, 0, 0);
  }
  static DM_ID Font(DM_ID window) {
    DM_Value v{};
    v.type = DT_font;
    return DM_GetValue(DM_PathToID(window, "ET_Text"), DMA_font, 0, &v, 0) ? v.value.object : 0;
  }
  TempDir dir_;
  std::string typed_;
  std::vector<std::string> start_, boxes_;
};

TEST_F(TextDisplayTest, WindowsShowTextsAndFiles) {
  DM_ID window = 0;
  ASSERT_EQ(KV_DisplayText("TX_KV_SaveProtocol", "a\nb", nullptr, 1, &window), 0);
  EXPECT_EQ(BdmGetStringEx(window, DMA_title, 0, 0), std::string("Save the text"));
  EXPECT_EQ(Text(window), "a\nb");
  EXPECT_EQ(Font(window), Id("FontMonospaced"));
  EXPECT_FALSE(BdmGetBoolean(DM_PathToID(window, "PB_SaveAs"), DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(window, DMA_visible, 0)) << "the caller shows it";
  DM_ID plain = 0;
  ASSERT_EQ(KV_DisplayText("TX_KV_SaveProtocol", "x", nullptr, 0, &plain), 0);
  EXPECT_NE(plain, window);
  EXPECT_NE(Font(plain), Id("FontMonospaced"));

  // A file: shown, its window reused; an empty file is an empty text.
  const std::string file = dir_.write("log.txt", "100 % done\r\nline 2\n");
  DM_ID held = 0;
  ASSERT_EQ(KV_DisplayFile("TX_KV_SaveProtocol", file.c_str(), nullptr, 0, &held), 0);
  EXPECT_TRUE(BdmGetBoolean(held, DMA_visible, 0));
  EXPECT_EQ(Text(held), "100 % done\r\nline 2\n");
  const DM_ID first = held;
  ASSERT_EQ(
      KV_DisplayFile("TX_KV_SaveProtocol", dir_.write("empty.txt", "").c_str(), nullptr, 0, &held),
      0);
  EXPECT_EQ(held, first);
  EXPECT_EQ(Text(held), "");

  // Failures: an unknown title object, a missing file.
  DM_ID none = 0;
  EXPECT_EQ(KV_DisplayText("TX_NoSuchText", "x", nullptr, 0, &none), 23);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(
      KV_DisplayFile("TX_KV_SaveProtocol", dir_.file("missing.txt").c_str(), nullptr, 0, &none),
      62);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(TextDisplayTest, SavingWritesTheTextVerbatim) {
  char saveDir[256] = "";
  std::snprintf(saveDir, sizeof saveDir, "%s/", dir_.path().c_str());
  const std::string text = "50 %1% %s %% \\n\n\tend";
  DM_ID window = 0;
  ASSERT_EQ(KV_DisplayText("TX_KV_SaveProtocol", text.c_str(), saveDir, 1, &window), 0);
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(window, "PB_SaveAs"), DMA_visible, 0));

  ASSERT_EQ(mkdir(dir_.file("sub").c_str(), 0755), 0);
  typed_ = dir_.file("sub/report.txt");
  ASSERT_EQ(KV_SaveDisplayText(window), 0);
  EXPECT_EQ(TempDir::read(typed_), text);
  EXPECT_EQ(std::string(saveDir), dir_.file("sub/"));
  EXPECT_EQ(KV_SaveDisplayTextWindow(), 0u);
  // The second save starts there and asks before replacing.
  typed_ = dir_.file("sub/report.txt");
  ASSERT_EQ(KV_SaveDisplayText(window), 0);
  ASSERT_EQ(start_.size(), 2u);
  EXPECT_EQ(start_[1], dir_.file("sub/"));
  EXPECT_EQ(boxes_.size(), 1u) << "the overwrite question";

  // A write-protected file: 322, unchanged.
  const std::string locked = dir_.write("locked.txt", "old");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  typed_ = locked;
  boxes_.clear();
  ASSERT_EQ(KV_SaveDisplayText(window), 0);
  EXPECT_EQ(TempDir::read(locked), "old");
  EXPECT_EQ(boxes_.size(), 2u) << "the question, then message 322";
  // The save step itself: an empty name, no save under way.
  answer_ = nullptr;
  typed_.clear();
  KV_SaveDisplayText(window);
  ASSERT_EQ(KV_SaveDisplayTextWindow(), window) << "cancelled: still under way";
  EXPECT_EQ(KV_SaveDisplayTextFile("  \t"), 14);
  EXPECT_EQ(KV_SaveDisplayTextFile(dir_.file("x.txt").c_str()), 0);
  EXPECT_EQ(KV_SaveDisplayTextFile(dir_.file("x.txt").c_str()), 23);
}

}  // namespace textdisplay_test
