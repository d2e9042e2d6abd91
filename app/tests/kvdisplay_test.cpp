// The display behind the workspaces: the scene fixture's Man and geometry
// drawn in the headless workspace (pixels), the records behind the graph
// identifiers, the shade hooks, and hooks after the display has ended.
#include "app/shell/kvdisplay.h"

#include <gtest/gtest.h>

#include "app/tests/shell_fixture.h"

namespace {

using DisplayScene = WorkspaceSceneTest;

// The Man's chest and every object stand drawn in the picture; hiding the
// Man clears his pixels and keeps the geometry's, taking environment 1 off
// the workstation clears the geometry's.
TEST_F(DisplayScene, ManikinAndGeometryAreDrawnAndTakenOff) {
  const t3DPoint chest{0, 0, 900};
  const t3DPoint objects[] = {kPoint, kSegment[0], kSegment[1], kCurve[0], kCurve[3], kGroupPoint};
  auto drawn = [&](const t3DPoint& p) {
    int x = 0, y = 0;
    EXPECT_TRUE(Pixel(p, &x, &y));
    EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << " " << y;
    return DrawnNear(Picture(), x, y, 2) > 0;
  };
  EXPECT_TRUE(drawn(chest));
  for (const t3DPoint& p : objects) EXPECT_TRUE(drawn(p)) << p.x << " " << p.y << " " << p.z;
  // The tool bar shows the button that hides him.
  EXPECT_TRUE(BdmGetBoolean(DM_DialogPathToID(test_, workspace_->window, "GB_Tools.I_ManikinInvisible"),
                            DMA_visible, 0));
  KV_WspManikinSetDisplay(workspace_, 0);
  EXPECT_FALSE(drawn(chest));
  for (const t3DPoint& p : objects) EXPECT_TRUE(drawn(p));
  EXPECT_TRUE(BdmGetBoolean(DM_DialogPathToID(test_, workspace_->window, "GB_Tools.I_ManikinVisible"),
                            DMA_visible, 0));
  ASSERT_EQ(KV_WspGetDisplayHooks()->displayEnvironment(workspace_->workstation, env_, 0), 0);
  for (const t3DPoint& p : objects) EXPECT_FALSE(drawn(p));
}

}  // namespace
