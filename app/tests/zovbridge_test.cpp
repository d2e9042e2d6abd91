// The companion-module bridge without the module: its requests do nothing;
// workspace titles are told from other windows' titles.
#include "app/core/zovbridge.h"

#include <gtest/gtest.h>

#include "app/tests/shell_fixture.h"

namespace KORVEL_UNITY_ID {

class ZovBridgeTest : public ShellTest {};

TEST_F(ZovBridgeTest, WithoutTheModuleNothingHappens) {
  // The braces deduce one list of function pointers, so a request with another signature cannot
  // join this loop.
  for (auto f : {KV_ZovExitVestraMenu, KV_ZovOpenCreateHMDialog, KV_ZovOpenAnthropometryDialog,
                 KV_ZovTranslateInit, KV_ZovCreatePM, KV_ZovAnalysisPhysicalModel})
    EXPECT_EQ(f(), 0);
  EXPECT_EQ(modals_, 0) << "no message";
  // The answer has to be chosen before the call, because the question is put while the call runs.
  PressBoxButton("No");
  EXPECT_EQ(KV_ZovDeleteActiveHM(), 0);
  EXPECT_EQ(modals_, 1) << "the question only";
  EXPECT_EQ(KV_ZovIsVestraModuleRunning(), 0);
}

TEST_F(ZovBridgeTest, WorkspaceTitles) {
  // The comparison is case-sensitive: "Workspace 1" gives 0, "workspace 1" gives 1. Empty and null
  // titles count as not being a workspace.
  const struct {
    const char* title;
    int notWorkspace;
  } kCases[] = {{"Workspace 1", 0},  {"Workspace 12 (front)", 0}, {"", 1},
                {"Macro editor", 1}, {"workspace 1", 1},          {nullptr, 1}};
  for (const auto& c : kCases)
    EXPECT_EQ(KV_ZovWindowNotWorkspace(c.title), c.notWorkspace) << (c.title ? c.title : "null");
}

}  // namespace KORVEL_UNITY_ID
