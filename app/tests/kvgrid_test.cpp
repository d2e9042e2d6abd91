// Grids: their lines and rectangle, the grid window's edits, the options
// list and the visibility table, the section GRID, and a grid drawn in the
// workspace.
#include "app/toolkit/kvgrid.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/kvupdate.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/kvcolmat.h"
#include "base/cm_interface.h"
#include "misc/cfg_scanner.h"

namespace KORVEL_UNITY_ID {

// List items count from 1, and the table has one more row in front of the grids. The grid at index
// k is therefore list item k + 1 and table row k + 2: index 2 is item 3 and row 4.
constexpr const char* kList = "W_KV_Options.GB_OptVisGrid.GB_VisGrid.LB_Grid";
constexpr const char* kTable = "W_KV_GridVisibility.GB_All.TF_Grids";

// The fixture drives the grids the way their windows do. Edit writes a field and hands it to
// KV_GridModified, Select changes the options list, and Section with ReadSection takes the
// definitions out to text and back in through the scanner. The grids are module state shared by
// these calls, so tests read results either from KV_GridAt and KV_GridCurrent or from the window
// fields.
class GridTest : public WorkspaceSceneTest {
 protected:
  // The grids are displayed in the workspace that the base class takes down, so they end first,
  // then the update registry is cleared, and the base class comes last.
  void TearDown() override {
    KV_GridEnd();
    KV_ClearUpdateRegistry();
    WorkspaceSceneTest::TearDown();
  }
  std::string Text(const char* path) {
    const char* t = BdmGetStringEx(Id(path), DMA_content, 0, 0);
    return t ? t : "";
  }
  std::string Field(const std::string& path) { return Text(("W_KV_Grid." + path).c_str()); }
  DM_ID W(const std::string& path) { return Id(("W_KV_Grid." + path).c_str()); }
  // An edit of the grid window as its rule passes it; the messages shown
  // are counted and the last one's text kept.
  int Edit(int what, const std::string& path, const std::string& text) {
    const DM_ID field = W(path);
    BdmSetString(field, DMA_content, 0, text.c_str());
    // The answer to a message box has to be set beforehand, because a refused value raises the box
    // inside KV_GridModified.
    PressBox(1);
    return KV_GridModified(what, field, text.c_str());
  }
  void Select(int item, bool on) { BdmSetBoolean(Id(kList), DMA_active, item, on ? 1 : 0); }
  // A grid line is a polyline; k picks its end, 0 for the start and 1 for the other end.
  static void End(const KDS_EnvironObjRec* line, int k, double out[3]) {
    const t3DPoint& p = line->data->data.polyline.points[k];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
  }
  // Colours are compared by value, as two materials may be different objects with the same colour.
  // A null material or a failed read counts as different.
  static bool SameRgb(const ColorMaterial* a, const ColorMaterial* b) {
    float r1, g1, b1, r2, g2, b2;
    return a && b && CM_GetRGB(a, &r1, &g1, &b1) == 0 && CM_GetRGB(b, &r2, &g2, &b2) == 0 &&
           r1 == r2 && g1 == g2 && b1 == b2;
  }
  std::string Section() {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(KV_GridWriteGridOptions(f), 0);
    // A stream that was written must be repositioned before it is read, and the text is wanted
    // from its beginning.
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    std::fclose(f);
    return s;
  }
  int ReadSection(const std::string& body) {
    // One file per test: the tests run in parallel.
    const std::string path = ::testing::TempDir() + "grid_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".cfg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the scanner opens it.
    std::ofstream(path) << body;
    EXPECT_EQ(CFG_OpenFile(path.c_str()), 0);
    const int rc = KV_GridReadGridOptions(0);
    // The reader takes its input from the file the scanner has open, so the file is closed here
    // before a following call opens the next one.
    CFG_CloseFile();
    return rc;
  }
};

TEST_F(GridTest, NewGridsAreNumberedFromTheFirstFreeCounter) {
  ASSERT_EQ(KV_GridAdd(), 0);
  ASSERT_EQ(KV_GridAdd(), 0);
  EXPECT_EQ(KV_GridAt(0)->name, "Grid 0");
  EXPECT_EQ(KV_GridAt(1)->name, "Grid 1");
  // "Grid 2" taken by a rename: the counter passes over it.
  EXPECT_EQ(KV_GridModified(1, W("ET_GridName"), "Grid 2"), 0);
  ASSERT_EQ(KV_GridAdd(), 0);
  EXPECT_EQ(KV_GridAt(2)->name, "Grid 3");
  // Adding a grid also makes it the current one, which the rename above relied on: it changed the
  // second grid without selecting it.
  EXPECT_EQ(KV_GridCurrent(), KV_GridAt(2));
  // The options list and the visibility table show the names in order.
  EXPECT_EQ(BdmGetInteger(Id(kList), DMA_itemcount, 0), 3);
  EXPECT_STREQ(BdmGetString(Id(kList), DMA_content, 2), "Grid 2");
  EXPECT_EQ(BdmGetInteger(Id(kTable), DMA_rowcount, 0), 4);
  EXPECT_STREQ(BdmGetStringIdx(Id(kTable), DMA_content, 4, 2), "Grid 3");
  // A name another grid has: 520, the field shows the old name.
  KV_GridEdit(3);
  // A refused name still returns 0. The refusal shows only in the message box, the restored field
  // text and the unchanged definition.
  EXPECT_EQ(Edit(1, "ET_GridName", "Grid 0"), 0);
  EXPECT_EQ(modals_, 1);
  EXPECT_EQ(Field("ET_GridName"), "Grid 3");
  EXPECT_EQ(KV_GridAt(2)->name, "Grid 3");
}

TEST_F(GridTest, TheDefaultGridHasItsLineFamiliesAndCoarseLines) {
  ASSERT_EQ(KV_GridAdd(), 0);
  const GridDef& g = *KV_GridAt(0);
  // The default size is 4000 by 8000 with a coarse distance of 500 and 5 fine intervals, so fine
  // lines are 100 apart. That gives 4000 / 100 + 1 = 41 lines in the first family and 8000 / 100 +
  // 1 = 81 in the second, stored one family after the other.
  ASSERT_EQ(g.lineCount, 41 + 81);
  ASSERT_EQ(g.lines.size(), 122u);
  ASSERT_NE(g.rectangle, nullptr);
  for (int family = 0; family < 2; ++family) {
    const int first = family == 0 ? 0 : 41, count = family == 0 ? 41 : 81;
    // The lines of a family run across the direction in which they are spaced: the 41 lines spread
    // over 4000 are 8000 long, the 81 spread over 8000 are 4000 long.
    const double length = family == 0 ? 8000 : 4000;
    double a0[3], b0[3];
    End(g.lines[first], 0, a0);
    End(g.lines[first], 1, b0);
    const double dir0[3] = {b0[0] - a0[0], b0[1] - a0[1], b0[2] - a0[2]};
    for (int k = 0; k < count; ++k) {
      double a[3], b[3];
      End(g.lines[first + k], 0, a);
      End(g.lines[first + k], 1, b);
      EXPECT_NEAR(a[2], 0, 1e-9);
      EXPECT_NEAR(b[2], 0, 1e-9);
      const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), length, 1e-6);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(d[c], dir0[c], 1e-6) << "parallel";
      // Spacing 100 from the first line of the family.
      const double off[3] = {a[0] - a0[0], a[1] - a0[1], a[2] - a0[2]};
      EXPECT_NEAR(std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]), 100.0 * k, 1e-6);
      const ColorMaterial* colour = nullptr;
      ASSERT_EQ(KDS_EnvironObj_GetColorMaterial(g.lines[first + k], &colour), 0);
      // Coarse lines are not stored in addition to the fine ones; every fifth line of a family,
      // counted from its first, takes the coarse colour instead.
      EXPECT_TRUE(SameRgb(colour, k % 5 == 0 ? g.coarse.colour : g.fine.colour)) << family << k;
    }
  }
  EXPECT_EQ(g.coarse.intervals[0], 8);
  EXPECT_EQ(g.coarse.intervals[1], 16);
  float r, gr, b;
  ASSERT_EQ(CM_GetRGB(g.coarse.colour, &r, &gr, &b), 0);
  EXPECT_FLOAT_EQ(r, 0.9f);
  tFullMaterial m{};
  ASSERT_EQ(CM_GetFullMaterial(g.rectangleMaterial, &m), 0);
  EXPECT_FLOAT_EQ(m.diffuse[0], 0.4f);
  EXPECT_FLOAT_EQ(m.specular[3], 0.4f);
  // A square grid: the second family takes the first direction's spacing
  // and count although the sizes differ.
  GridDef& q = *KV_GridAt(0);
  q.quadratic = 1;
  q.size[1] = 9000;
  // Fields written directly into the definition do not touch the lines, so the rebuild is asked
  // for here. Two families of 41 lines give 82, although the second size is now 9000.
  ASSERT_EQ(KV_GridRebuild(&q), 0);
  EXPECT_EQ(q.lineCount, 82);
}

TEST_F(GridTest, EditedNumbersAreRoundedCheckedAndApplied) {
  ASSERT_EQ(KV_GridAdd(), 0);
  GridDef& g = *KV_GridCurrent();
  const std::string coarse = "GB_Gridlines.GB_CoarseGrid.";
  // The rows run in order on one grid, and each starts from what the row before it left. The
  // 1556.4 restored in the second row is the distance worked out in the first, and the 40000.00
  // restored in the fourth comes from the third, where 4000 / 0.1 gives 40000 intervals.
  // Reordering or removing a row changes the texts the later ones expect.
  struct Case {
    int what;
    std::string field, text;
    int result, messages;
    std::string shown;
  } cases[] = {
      // Shown with two decimals, 2 intervals, the distance from the shown value.
      {14, coarse + "ET_NrIntervalsX", "2.567", 0, 0, "2.57"},
      // 0.04 rounds to 0.0: refused, the old distance with one decimal.
      {16, coarse + "ET_DistanceX", "0.04", 0, 1, "1556.4"},
      // Accepted; its 200,000 fine lines are over the cap (message 8).
      {16, coarse + "ET_DistanceX", "0.05", 0, 1, "0.1"},
      {14, coarse + "ET_NrIntervalsX", "20000", 0, 1, "40000.00"},
      {12, "GB_Grid.GB_Size.ET_SizeX", "0", 0, 1, "4000.0"},
      {12, "GB_Grid.GB_Size.ET_SizeX", "abc", 0, 1, "4000.0"},
      {6, "GB_Plane.ET_zDistance", "2000000", 1, 1, "0.0"},
      {18, "GB_Gridlines.GB_FineGrid.ET_NrIntervalsX", "0", 0, 1, "5.00"},
  };
  for (const Case& c : cases) {
    modals_ = 0;
    EXPECT_EQ(Edit(c.what, c.field, c.text), c.result) << c.text;
    EXPECT_EQ(modals_, c.messages) << c.text;
    EXPECT_EQ(Field(c.field), c.shown) << c.text;
    if (c.text == "2.567") {
      EXPECT_EQ(g.coarse.intervals[0], 2);
      // The typed 2.567 is first rounded to the shown 2.57, and the distance is 4000 / 2.57 =
      // 1556.42. The stored interval count is cut to 2. The fine distance follows as a fifth of
      // the coarse one, 311.28, shown as 311.3.
      EXPECT_DOUBLE_EQ(g.coarse.distance[0], 4000 / 2.57);
      EXPECT_EQ(Field(coarse + "ET_DistanceX"), "1556.4");
      EXPECT_EQ(Field("GB_Gridlines.GB_FineGrid.ET_DistanceX"), "311.3");
    }
  }
  // The accepted 0.05 was stored as its rounded form 0.1, and the refused edits after it changed
  // nothing.
  EXPECT_DOUBLE_EQ(g.coarse.distance[0], 0.1);
  EXPECT_EQ(g.coarse.intervals[0], 40000);
  EXPECT_FLOAT_EQ(g.size[0], 4000);
  EXPECT_EQ(g.fine.intervals[0], 5);
  // The distance over the cap left the grid without lines, and none of the later refusals built
  // them again.
  EXPECT_EQ(g.lineCount, 0);
}

TEST_F(GridTest, TheSquareSwitchCopiesOnAndOnlyUnlocksOff) {
  ASSERT_EQ(KV_GridAdd(), 0);
  GridDef& g = *KV_GridCurrent();
  const DM_ID box = W("GB_Grid.GB_Size.CB_QuadraticGrid");
  BdmSetBoolean(box, DMA_active, 0, 1);
  ASSERT_EQ(KV_GridModified(11, box, ""), 0);
  EXPECT_FLOAT_EQ(g.size[1], 4000);
  EXPECT_EQ(Field("GB_Grid.GB_Size.ET_SizeY"), "4000.0");
  EXPECT_FALSE(BdmGetBoolean(W("GB_Grid.GB_Size.ET_SizeY"), DMA_sensitive, 0));
  // The second size drops from 8000 to 4000 with the switch, so both families have 41 lines.
  EXPECT_EQ(g.lineCount, 82);
  // A first-direction edit carries the second along.
  Edit(12, "GB_Grid.GB_Size.ET_SizeX", "3000");
  EXPECT_FLOAT_EQ(g.size[1], 3000);
  EXPECT_EQ(Field("GB_Grid.GB_Size.ET_SizeY"), "3000.0");
  BdmSetBoolean(box, DMA_active, 0, 0);
  ASSERT_EQ(KV_GridModified(11, box, ""), 0);
  EXPECT_TRUE(BdmGetBoolean(W("GB_Grid.GB_Size.ET_SizeY"), DMA_sensitive, 0));
  EXPECT_FLOAT_EQ(g.size[1], 3000);
  // The 62 lines come from the edit to 3000: 3000 / 100 + 1 = 31 for each family. Switching the
  // square off keeps the copied size and only makes the second field editable again.
  EXPECT_EQ(g.lineCount, 62);  // not rebuilt yet
}

TEST_F(GridTest, APickedPointPlacesThePlaneAndStaysInTheWindow) {
  ASSERT_EQ(KV_GridAdd(), 0);
  ASSERT_EQ(KV_GridSelect(0), 0);
  // The mode holds the plane that waits for a click, 0 for the one set by its z distance, and the
  // stop button is visible during that time only.
  EXPECT_EQ(KV_GridSelectionMode(), 0);
  EXPECT_TRUE(BdmGetBoolean(W("GB_Plane.PB_StopZ"), DMA_visible, 0));
  const float at[3] = {static_cast<float>(kPoint.x), static_cast<float>(kPoint.y),
                       static_cast<float>(kPoint.z)};
  ClickAt(workspace_, at);
  EXPECT_EQ(KV_GridSelectionMode(), KV_GRID_NO_SELECTION);
  EXPECT_FALSE(BdmGetBoolean(W("GB_Plane.PB_StopZ"), DMA_visible, 0));
  const GridDef& g = *KV_GridCurrent();
  EXPECT_DOUBLE_EQ(g.xy.point[2], kPoint.z);
  EXPECT_EQ(g.planeType, KV_GRID_XY);
  double a[3];
  End(g.lines[0], 0, a);
  EXPECT_NEAR(a[2], kPoint.z, 1e-9);
  KV_GridAdd();
  KV_GridEdit(1);
  // Adding a grid moved the window to the new one, so this text is filled in again from the first
  // grid's definition, not left over from the click.
  EXPECT_EQ(Field("GB_Plane.ET_zDistance"), "300.0");
  // A typed distance moves the plane the same way.
  EXPECT_EQ(Edit(7, "GB_Plane.ET_yDistance", "-250"), 0);
  EXPECT_EQ(KV_GridCurrent()->planeType, KV_GRID_XZ);
  EXPECT_TRUE(BdmGetBoolean(W("GB_Plane.RB_xzPlane"), DMA_active, 0));
  tGridData data{};
  ASSERT_EQ(KV_GridGetData(1, &data), 0);
  // The plane is handed over as a flat array: entry 1 is the y coordinate of its point and entry
  // 10 the y component of its normal.
  EXPECT_DOUBLE_EQ(data.plane[1], -250);
  EXPECT_DOUBLE_EQ(data.plane[10], 1);  // the xz plane's normal
  EXPECT_EQ(KV_GridGetData(1, nullptr), 3);
}

TEST_F(GridTest, DeletingRenumbersTheListsAndClosesTheWindowOfItsGrid) {
  for (int k = 0; k < 4; ++k) ASSERT_EQ(KV_GridAdd(), 0);
  KV_GridEdit(3);  // "Grid 2"
  BdmSetBoolean(Id("W_KV_Grid"), DMA_visible, 0, 1);
  Select(1, true);
  // The answer is set before the delete, because KV_GridDelete asks its question while it runs.
  PressBoxButton("Yes");
  ASSERT_EQ(KV_GridDelete(), 0);
  EXPECT_EQ(KV_GridCount(), 3);
  EXPECT_EQ(KV_GridCurrent()->name, "Grid 2");
  // Deleting the first of four moves the others up by one, so "Grid 2" goes from item 3 to item 2
  // and stays current with its window open.
  EXPECT_EQ(KV_GridCurrent()->listIndex, 2);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Grid"), DMA_visible, 0));
  EXPECT_STREQ(BdmGetStringIdx(Id(kTable), DMA_content, 2, 1), "1");
  EXPECT_STREQ(BdmGetStringIdx(Id(kTable), DMA_content, 2, 2), "Grid 1");
  EXPECT_STREQ(BdmGetStringIdx(Id(kTable), DMA_content, 4, 1), "3");
  // Two at once, the current one among them; No first changes nothing.
  Select(2, true);
  Select(3, true);
  PressBoxButton("No");
  KV_GridDelete();
  EXPECT_EQ(KV_GridCount(), 3);
  // The selection survives a No, so the second attempt needs no new Select calls. Items 2 and 3
  // are "Grid 2" and "Grid 3"; the first of them is the current grid, which is why the window
  // closes.
  PressBoxButton("Yes");
  KV_GridDelete();
  EXPECT_EQ(KV_GridCount(), 1);
  EXPECT_EQ(KV_GridCurrent(), nullptr);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_Grid"), DMA_visible, 0));
  EXPECT_EQ(BdmGetInteger(Id(kTable), DMA_rowcount, 0), 2);
  EXPECT_EQ(BdmGetInteger(Id(kList), DMA_itemcount, 0), 1);
  // Nothing selected: no question.
  modals_ = 0;
  // One grid is still there, but the delete has left nothing selected.
  KV_GridDelete();
  EXPECT_EQ(modals_, 0);
}

TEST_F(GridTest, VisibilityFollowsTheTableInTheConnectedWorkspace) {
  ASSERT_EQ(KV_GridAdd(), 0);
  ASSERT_EQ(KV_GridAdd(), 0);
  GridDef* a = KV_GridAt(0);
  GridDef* b = KV_GridAt(1);
  KDS_Workst ws = workspace_->workstation;
  EXPECT_EQ(KV_GridIsDisplayed(a, ws), 1);
  // The rectangle only while the geometry is shaded.
  EXPECT_FALSE(KDS_Environ_IsDisplayed(a->rectangleEnvironment, ws));
  ASSERT_EQ(KV_GridVisibilityInit(workspace_->input.canvas), 0);
  EXPECT_EQ(KV_GridVisibilityIsConnToWsp(workspace_->input.canvas), 1);
  // Row 3 is the second grid. Its second switch reads as on although the geometry is wire-framed
  // and no rectangle is displayed, so it tells what is wanted and not what is drawn at the moment.
  EXPECT_TRUE(BdmGetBooleanIdx(Id(kTable), DMA_active, 3, 2));
  BdmSetBooleanIdx(Id(kTable), DMA_active, 3, 1, 0);
  BdmSetBooleanIdx(Id(kTable), DMA_active, 3, 2, 0);
  ASSERT_EQ(KV_GridVisibilityUpdate(), 0);
  EXPECT_EQ(KV_GridIsDisplayed(a, ws), 1);
  EXPECT_EQ(KV_GridIsDisplayed(b, ws), 0);
  // Mode 0 means shaded geometry. Now the first grid's rectangle appears, while the second one's
  // stays away because its switches were turned off above.
  ASSERT_EQ(KV_GridVisibilityUpdateRectangle(workspace_, 0), 0);
  EXPECT_TRUE(KDS_Environ_IsDisplayed(a->rectangleEnvironment, ws));
  EXPECT_FALSE(KDS_Environ_IsDisplayed(b->rectangleEnvironment, ws));
  // Opening the window again reads the states back from the display.
  BdmSetBooleanIdx(Id(kTable), DMA_active, 3, 2, 1);
  ASSERT_EQ(KV_GridVisibilityInit(workspace_->input.canvas), 0);
  // The switch set by hand two lines earlier was never applied, so the initialisation overwrites
  // it with the state of the display.
  EXPECT_FALSE(BdmGetBooleanIdx(Id(kTable), DMA_active, 3, 2));
  EXPECT_TRUE(BdmGetBooleanIdx(Id(kTable), DMA_active, 2, 1));
  // Closing the connected workspace takes the grids out of its display and drops the connection;
  // an update without a connection then does nothing and returns 0.
  ASSERT_EQ(KV_GridVisibilityWspClosed(workspace_->input.canvas), 0);
  EXPECT_EQ(KV_GridIsDisplayed(a, ws), 0);
  EXPECT_EQ(KV_GridVisibilityConnected(), nullptr);
  EXPECT_EQ(KV_GridVisibilityUpdate(), 0);
  const ColorMaterial* c = nullptr;
  EXPECT_EQ(KV_GridGetColor(a, 3, &c), 0);
  EXPECT_EQ(c, a->rectangleMaterial);
  EXPECT_EQ(KV_GridGetColor(a, 4, &c), 1);
  EXPECT_EQ(KV_GridGetColor(nullptr, 1, &c), 1);
  EXPECT_EQ(KV_GridGetColor(a, 1, nullptr), 3);
}

TEST_F(GridTest, SelectedGridsAreHighlightedOnlyWhileTheGridPageShows) {
  ASSERT_EQ(KV_GridAdd(), 0);
  ASSERT_EQ(KV_GridAdd(), 0);
  // Mode 0 means highlighted. Both values start at 1, so a failed read counts as not highlighted,
  // and the lines and the rectangle must agree, since a grid is highlighted as a whole.
  auto highlighted = [](const GridDef* g) {
    int32_t mode = 1, rect = 1;
    KDS_EnvironObj_GetHighLightMode(g->lines.front(), &mode);
    KDS_EnvironObj_GetHighLightMode(g->rectangle, &rect);
    EXPECT_EQ(mode, rect);
    return mode == 0;
  };
  Select(2, true);
  BdmSetBoolean(Id("W_KV_Options.GB_OptVisGrid.GB_VisGrid.CB_HighlightSelectedGrids"), DMA_active,
                0, 1);
  ASSERT_EQ(KV_GridListSelected(), 0);
  EXPECT_FALSE(highlighted(KV_GridAt(1))) << "the options window is hidden";
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Options.GB_OptVisGrid.GB_VisGrid.PB_Edit"), DMA_sensitive, 0));
  BdmSetBoolean(Id("W_KV_Options"), DMA_visible, 0, 1);
  BdmSetBoolean(Id("W_KV_Options.GB_OptVisGrid"), DMA_visible, 0, 1);
  // Making the window and the page visible through their attributes does not refresh anything by
  // itself, so the highlight is updated explicitly.
  ASSERT_EQ(KV_GridUpdateHighlight(), 0);
  EXPECT_FALSE(highlighted(KV_GridAt(0)));
  EXPECT_TRUE(highlighted(KV_GridAt(1)));
  EXPECT_EQ(KV_GridEditSelected(), 0);
  EXPECT_EQ(KV_GridCurrent(), KV_GridAt(1));
  // This adds to the selection, so two grids are selected. Editing needs exactly one: the button
  // is disabled and the call returns 1.
  Select(1, true);
  ASSERT_EQ(KV_GridListSelected(), 0);
  EXPECT_FALSE(
      BdmGetBoolean(Id("W_KV_Options.GB_OptVisGrid.GB_VisGrid.PB_Edit"), DMA_sensitive, 0));
  EXPECT_EQ(KV_GridEditSelected(), 1);
  BdmSetBoolean(Id("W_KV_Options.GB_OptVisGrid.GB_VisGrid.CB_HighlightSelectedGrids"), DMA_active,
                0, 0);
  ASSERT_EQ(KV_GridListSelected(), 0);
  EXPECT_FALSE(highlighted(KV_GridAt(1)));
}

// A colour applied from the colour window reaches its own lines only: the
// fine colour every line whose place in its family is no multiple of the
// fine intervals, the coarse colour the others.
TEST_F(GridTest, TheColourButtonsRecolourTheirLines) {
  ASSERT_EQ(KV_GridAdd(), 0);
  GridDef& g = *KV_GridCurrent();
  const ColorMaterial* shown = nullptr;
  // The fine colour has to be applied first. In that pass the coarse lines are checked for their
  // default red of 0.9, which would already be 1 if the coarse colour had been changed before.
  for (int which : {2, 1}) {
    // The reference stands for the grid's own pointer, so destroying and creating through it
    // replaces the colour in the definition itself.
    ColorMaterial*& slot = which == 1 ? g.coarse.colour : g.fine.colour;
    CM_Destroy(&slot);
    CM_CreateFromRGB(which == 1 ? 1.0f : 0.0f, 0, which == 2 ? 1.0f : 0.0f, &slot);
    const char* button =
        which == 1 ? "GB_Gridlines.GB_CoarseGrid.BI_Color" : "GB_Gridlines.GB_FineGrid.BI_Color";
    ASSERT_EQ(KV_GridSelectCMCallback(W(button)), 0);
    ASSERT_EQ(KV_ColMat_Apply(), 0);
    KV_ColMat_Close();
    for (int k = 0; k < g.lineCount; ++k) {
      const bool coarse = k < 41 ? k % 5 == 0 : (k - 41) % 5 == 0;
      ASSERT_EQ(KDS_EnvironObj_GetColorMaterial(g.lines[k], &shown), 0);
      float r, gr, b;
      CM_GetRGB(shown, &r, &gr, &b);
      if (coarse == (which == 1)) {
        EXPECT_FLOAT_EQ(which == 1 ? r : b, 1) << which << " " << k;
      } else if (which == 2) {
        EXPECT_FLOAT_EQ(r, 0.9f) << "coarse lines keep theirs " << k;
      }
    }
  }
  // Any other object opens nothing.
  EXPECT_EQ(KV_GridSelectCMCallback(W("ET_GridName")), 0);
  EXPECT_EQ(KV_ColMat_IsVisible(W("ET_GridName")), 0);
}

TEST_F(GridTest, TheHipCentreOfTheActiveManikinPlacesTheUserPlane) {
  ASSERT_EQ(KV_GridAdd(), 0);
  EXPECT_TRUE(BdmGetBoolean(W("GB_Plane.GB_PointOnPlane.PB_HipCenter"), DMA_sensitive, 0));
  // The button does the work of a click on the body point: it copies the coordinates into the user
  // plane and makes that plane the active one.
  ASSERT_EQ(KV_GridSelectHipCenter(), 0);
  long hip = 0;
  t3DPoint at{};
  ASSERT_EQ(KVS_MapHipCenter2Id(man_, &hip), KVSERR_OK);
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, hip, &at), KVSERR_OK);
  const GridDef& g = *KV_GridCurrent();
  EXPECT_EQ(g.planeType, KV_GRID_USER);
  EXPECT_TRUE(BdmGetBoolean(W("GB_Plane.RB_UserDefined"), DMA_active, 0));
  EXPECT_DOUBLE_EQ(g.user.point[0], at.x);
  EXPECT_DOUBLE_EQ(g.user.point[2], at.z);
  double a[3], b[3];
  End(g.lines[0], 0, a);
  // The last line belongs to the second family, so one end from each family goes into the mean
  // height.
  End(g.lines.back(), 1, b);
  EXPECT_NEAR((a[2] + b[2]) / 2, at.z, 1e-6) << "the lines lie in the plane through it";
}

TEST_F(GridTest, TheSectionReadsBackWhatItWrote) {
  ASSERT_EQ(KV_GridAdd(), 0);
  ASSERT_EQ(KV_GridAdd(), 0);
  GridDef& g = *KV_GridAt(1);
  // The edit applies to the current grid, which is the second one since it was added last. The
  // values below are written straight into the definition, and the section is written from there
  // without a rebuild.
  Edit(5, "GB_Plane.RB_UserDefined", "");
  g.user.point[0] = 12.5;
  g.user.normal[0] = 1, g.user.normal[2] = 0;
  g.orientation = 30;
  g.size[0] = 1000;
  g.coarse.distance[0] = 300;  // does not divide the size: floor(1000 / 300)
  g.fine.intervals[1] = 4;
  BdmSetBoolean(Id("W_KV_Options.GB_OptVisGrid.GB_VisGrid.CB_HighlightSelectedGrids"), DMA_active,
                0, 1);
  const std::string written = Section();
  // The writer does not end the section, so the end mark is added here. Reading replaces the
  // existing grids: the count stays 2, and g must not be used afterwards, so the grid is fetched
  // again as r.
  ASSERT_EQ(ReadSection(written + "ENDSECTION\n"), 0);
  ASSERT_EQ(KV_GridCount(), 2);
  const GridDef& r = *KV_GridAt(1);
  EXPECT_EQ(r.name, "Grid 1");
  EXPECT_EQ(r.planeType, KV_GRID_USER);
  // The active plane is a pointer into the grid itself, so a grid that was read must point to its
  // own user plane.
  EXPECT_EQ(r.current, &r.user);
  EXPECT_DOUBLE_EQ(r.user.point[0], 12.5);
  EXPECT_DOUBLE_EQ(r.user.normal[0], 1);
  EXPECT_FLOAT_EQ(r.orientation, 30);
  EXPECT_FLOAT_EQ(r.size[0], 1000);
  // 1000 / 300 is 3.33, which is cut to 3 intervals; the distance of 300 itself is kept.
  EXPECT_EQ(r.coarse.intervals[0], 3);
  EXPECT_EQ(r.fine.intervals[1], 4);
  EXPECT_DOUBLE_EQ(r.fine.distance[1], 500.0 / 4);
  tFullMaterial m{};
  ASSERT_EQ(CM_GetFullMaterial(r.rectangleMaterial, &m), 0);
  EXPECT_FLOAT_EQ(m.ambient[3], 0.4f);
  EXPECT_FLOAT_EQ(m.specular[0], 0.2f);
  EXPECT_FLOAT_EQ(m.emission[0], 0);
  EXPECT_TRUE(SameRgb(r.fine.colour, KV_GridAt(0)->fine.colour));
  // In the first direction 300 / 5 = 60, and 1000 / 60 is cut to 16, which makes 17 lines. In the
  // second 500 / 4 = 125, and 8000 / 125 = 64 makes 65.
  EXPECT_EQ(r.lineCount, 17 + 65);                                // fine spacing 60 and 125
  EXPECT_EQ(KV_GridIsDisplayed(&r, workspace_->workstation), 1);  // shown after the start
  EXPECT_EQ(Section(), written);
}

TEST_F(GridTest, TheSectionReaderKeepsSoundValuesAndReportsBrokenInput) {
  const DM_ID show = Id("W_KV_Options.GB_OptVisGrid.GB_VisGrid.CB_ShowAfterStart");
  // The last six fields hold the return value, the number of grids left, and then the size, coarse
  // distance, fine intervals and line count of the first grid. With result 2 a grid that was
  // already ended by ENDOFGRID stays, whereas one broken off in the middle is dropped. In the cap
  // row the fine spacing is 100 / 1000 = 0.1, so a size of 1000000 would need some ten million
  // lines per family.
  struct Case {
    const char* name;
    std::string body;
    int result, grids;
    float sizeX;
    double distanceX;
    int fineX, lines;
  } cases[] = {
      {"complete", "GRIDNAME = \"A\"\nSIZE = 1000 2000\nENDOFGRID\nENDSECTION\n", 0, 1, 1000, 500,
       5, 11 + 21},
      {"keys before the first name are passed over",
       "SIZE = 10 10\nGRIDNAME = \"A\"\nENDOFGRID\nENDSECTION\n", 0, 1, 4000, 500, 5, 41 + 81},
      {"zero and negative values keep the defaults",
       "GRIDNAME = \"A\"\nSIZE = 0 -5\nCOARSEGRID\n DISTANCE = 0 -1\n RGB_VALUES = 1 0 0\n"
       "FINEGRID\n NUMBER_INTERVALS = 0 -3\n RGB_VALUES = 0 1 0\nENDOFGRID\nENDSECTION\n",
       0, 1, 4000, 500, 5, 41 + 81},
      {"a size beyond the range keeps the default",
       "GRIDNAME = \"A\"\nSIZE = 1e12 8000\nENDOFGRID\nENDSECTION\n", 0, 1, 4000, 500, 5, 122},
      {"more lines than the cap build none",
       "GRIDNAME = \"A\"\nSIZE = 1000000 1000000\nCOARSEGRID\n DISTANCE = 100 100\n"
       " RGB_VALUES = 1 0 0\nFINEGRID\n NUMBER_INTERVALS = 1000 1000\n RGB_VALUES = 0 1 0\n"
       "ENDOFGRID\nENDSECTION\n",
       0, 1, 1000000, 100, 1000, 0},
      {"unknown settings are passed over",
       "OTHER = 1, 2\nGRIDNAME = \"A\"\nFUTURE_KEY = \"x\"\nENDOFGRID\nENDSECTION\n", 0, 1, 4000,
       500, 5, 122},
      {"a zero normal keeps the plane",
       "GRIDNAME = \"A\"\nPLANETYPE = 3\nUSER_DEFINED\n POINTONPLANE = 1, 2, 3\n"
       " FIRSTSPAWNINGVECTOR = 0, 0, 0\n SECONDSPAWNINGVECTOR = 0, 0, 0\n"
       " NORMALEVECTOR = 0, 0, 0\nENDOFGRID\nENDSECTION\n",
       0, 1, 4000, 500, 5, 122},
      {"no end of section", "GRIDNAME = \"A\"\nENDOFGRID\n", 2, 1, 4000, 500, 5, 122},
      {"a value of the wrong kind", "GRIDNAME = \"A\"\nSIZE = \"big\" 1\nENDSECTION\n", 2, 0, 0, 0,
       0, 0},
      {"a block key without its values", "GRIDNAME = \"A\"\nCOARSEGRID\nENDOFGRID\nENDSECTION\n", 2,
       0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    modals_ = 0;
    // The switch is turned off before every row, because it decides whether the grids are
    // displayed after reading, which the last check of the loop relies on.
    BdmSetBoolean(show, DMA_active, 0, 0);
    EXPECT_EQ(ReadSection(c.body), c.result) << c.name;
    ASSERT_EQ(KV_GridCount(), c.grids) << c.name;
    // A section without the switch leaves it as it was.
    EXPECT_FALSE(BdmGetBoolean(show, DMA_active, 0)) << c.name;
    // Without a grid there is nothing to fetch, and KV_GridAt(0) must not be dereferenced.
    if (!c.grids) continue;
    const GridDef& g = *KV_GridAt(0);
    EXPECT_FLOAT_EQ(g.size[0], c.sizeX) << c.name;
    EXPECT_DOUBLE_EQ(g.coarse.distance[0], c.distanceX) << c.name;
    EXPECT_EQ(g.fine.intervals[0], c.fineX) << c.name;
    EXPECT_EQ(g.lineCount, c.lines) << c.name;
    EXPECT_EQ(modals_, c.lines == 0 ? 1 : 0) << c.name;  // message 8 at the cap
    // Scaling a zero vector to unit length divides by zero and would give values that are not
    // finite, so each plane's normal is checked, not only the user plane's.
    for (const GridPlane* p : {&g.xy, &g.xz, &g.yz, &g.user})
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(p->normal[k])) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(KV_GridIsDisplayed(&g, workspace_->workstation), 0) << c.name;
    }
  }
}

TEST_F(GridTest, TheWorkspaceDrawsTheLinesAndTheRectangleOnlyShaded) {
  ASSERT_EQ(KV_GridAdd(), 0);
  GridDef& g = *KV_GridCurrent();
  // Pure colours, a small grid in front of the Man's feet.
  CM_Destroy(&g.coarse.colour);
  CM_CreateFromRGB(1, 0, 0, &g.coarse.colour);
  CM_Destroy(&g.fine.colour);
  CM_CreateFromRGB(0, 1, 0, &g.fine.colour);
  CM_Destroy(&g.rectangleMaterial);
  const tFullMaterial blue{{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}};
  CM_CreateFromFullMaterial(&blue, &g.rectangleMaterial);
  // The new colours were put into the definition only. These two edits change the size and also
  // rebuild the lines, which is how the colours reach them.
  Edit(12, "GB_Grid.GB_Size.ET_SizeX", "800");
  Edit(13, "GB_Grid.GB_Size.ET_SizeY", "800");
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  // Only exact matches count, so the grid uses pure colours; a pixel that is mixed or shaded with
  // anything else is left out.
  auto count = [](const std::vector<unsigned char>& rgb, unsigned char r, unsigned char gr,
                  unsigned char b) {
    int n = 0;
    for (std::size_t k = 0; k + 2 < rgb.size(); k += 3)
      if (rgb[k] == r && rgb[k + 1] == gr && rgb[k + 2] == b) ++n;
    return n;
  };
  const std::vector<unsigned char> wire = Picture();
  EXPECT_GT(count(wire, 255, 0, 0), 50);
  EXPECT_GT(count(wire, 0, 255, 0), 50);
  // The middles of the fine cells that show the background while the
  // geometry is wire-framed turn blue when it is shaded.
  auto at = [](int x, int y) { return (static_cast<std::size_t>(y) * kWidth + x) * 3; };
  std::vector<std::size_t> empty;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      int x = 0, y = 0;
      const t3DPoint middle{-350.0 + 100 * i, -350.0 + 100 * j, 0};
      if (!Pixel(middle, &x, &y) || x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      const std::size_t k = at(x, y);
      // The first pixel of the picture serves as the background colour. Cells whose middle is
      // covered by a figure or a line are not collected, since the rectangle could not be told
      // apart there.
      if (std::equal(&wire[k], &wire[k] + 3, wire.data())) empty.push_back(k);
    }
  // With too few cells the comparisons below would pass without showing anything.
  ASSERT_GT(empty.size(), 10u);
  // Mode 0 shades the geometry and 1 draws it as wire frame; the picture changes only after the
  // workspaces are updated.
  ASSERT_EQ(KV_WspSetGeometryShadeMode(workspace_->input.canvas, 0), 0);
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  const std::vector<unsigned char> shaded = Picture();
  std::size_t bluish = 0;
  // The rectangle is translucent and lit, so its pixels are not pure blue; it is enough that blue
  // exceeds red and green by more than 40.
  for (std::size_t k : empty)
    if (shaded[k + 2] > shaded[k] + 40 && shaded[k + 2] > shaded[k + 1] + 40) ++bluish;
  // Nine tenths are required, written with integers: of 20 cells at least 18 must be bluish, as 18
  // * 10 = 20 * 9.
  EXPECT_GE(bluish * 10, empty.size() * 9) << bluish << " of " << empty.size();
  // Wire-framed again: the rectangle goes.
  ASSERT_EQ(KV_WspSetGeometryShadeMode(workspace_->input.canvas, 1), 0);
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  const std::vector<unsigned char> again = Picture();
  // Each pixel is compared with the first pixel of the new picture, so a rectangle that stayed on
  // would show at these places.
  for (std::size_t k : empty) EXPECT_TRUE(std::equal(&again[k], &again[k] + 3, again.data()));
}

}  // namespace KORVEL_UNITY_ID
