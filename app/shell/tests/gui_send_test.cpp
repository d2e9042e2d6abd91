// Tk's send under an X server of the test's own: another client of the
// display cannot run Tcl in the program (its view has no send and no name
// in the display's registry), unless the program runs with the tests'
// setting KORVEL_TEST_TK_SEND=1, as the harness of the tests that talk to
// it through send starts it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/gui_walk_support.h"

namespace KORVEL_UNITY_ID {

using korvel_gui_walk::kSendSetting;
using korvel_gui_walk::Program;
using korvel_gui_walk::ProgramWords;
using korvel_gui_walk::TkClient;
using korvel_gui_walk::XServer;

// Waits (up to 90 s) until the program's main window is on the screen.
bool MainWindowShown(const std::string& display, Program& program) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < limit && program.Running()) {
    std::string info;
    korvel_test::RunToolWithOutput(
        {"xwininfo", "-display", display, "-name", "KORVEL 3.9.17 Automotive"}, &info);
    if (info.find("IsViewable") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

TEST(GuiSend, OtherClientsOfTheDisplayRunNoTclInTheProgram) {
  XServer x;
  if (x.display().empty()) GTEST_SKIP() << "no X server can be started";
  korvel_test::Installation inst;
  const std::string made = inst.dir().file("sent");
  const std::string touch = "exec /usr/bin/touch " + made;

  // As a user starts it: no send.
  {
    std::vector<std::string> words = ProgramWords(x.display(), inst, "");
    words.erase(std::remove(words.begin(), words.end(), std::string(kSendSetting)), words.end());
    Program program(words);
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(MainWindowShown(x.display(), program)) << program.HowEnded();
    TkClient tk(x.display());
    ASSERT_TRUE(tk.ok()) << tk.error();
    std::string names;
    ASSERT_TRUE(tk.Local("winfo interps", &names)) << names;
    std::vector<std::string> targets = tk.Split(names);
    targets.emplace_back("tk");
    targets.emplace_back("korvelgui");
    for (const std::string& name : targets) {
      if (name.rfind("korvel-test-probe", 0) == 0) continue;
      std::string result;
      EXPECT_FALSE(tk.Local("send -- " + name + " {" + touch + "}", &result))
          << name << ": " << result;
    }
    EXPECT_NE(access(made.c_str(), F_OK), 0) << "a client ran Tcl in the program";
    EXPECT_TRUE(program.Running()) << program.HowEnded();
  }

  // With the tests' setting the harness talks to the view.
  Program program(ProgramWords(x.display(), inst, ""));
  ASSERT_GT(program.pid(), 0);
  TkClient tk(x.display());
  ASSERT_TRUE(tk.ok()) << tk.error();
  ASSERT_TRUE(tk.Connect(program, 90)) << "the program's view did not answer";
  std::string pending;
  EXPECT_TRUE(tk.Send("::korvel::pending", &pending)) << pending;
  EXPECT_TRUE(tk.Send(touch, nullptr));
  EXPECT_EQ(access(made.c_str(), F_OK), 0);
}

}  // namespace KORVEL_UNITY_ID
