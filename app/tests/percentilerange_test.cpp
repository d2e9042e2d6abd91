/*
 * Checks the percentile range window against the kernel it takes its numbers from. The scene
 * fixture sets up a manikin, resolves two body points and opens the window's module; a test then
 * types a percentile, lets the module recalculate and compares the text fields with values read
 * directly from the kernel. Further tests read the unrounded values, draw the ranges as geometry
 * and undo that, and open the window from the menu. A second fixture runs the same module with no
 * manikin loaded. Field positions are shared by index between the path table, the expected lists
 * and the module's value array.
 */
#include "app/toolkit/percentilerange.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/tests/rangedata_fixture.h"
#include "geom/kgs.h"

namespace KORVEL_UNITY_ID {

// The order is a contract: 0 to 2 hold the current coordinates, 3 the percentile, and 4 to 9 three
// min/max pairs. Enter() writes index 3, CurrentOnly() blanks from 3 on, and Expected() builds its
// list in the same order, so a path moved here shifts those too.
constexpr const char* kFields[KV_PERCRANGE_FIELDS] = {
    "W_KV_PercentileRange.GB_HPoint.GB_X.ET_current",
    "W_KV_PercentileRange.GB_Eyes.GB_X.ET_current",
    "W_KV_PercentileRange.GB_Eyes.GB_Z.ET_current",
    "W_KV_PercentileRange.GB_Percentile.ET_Percentile",
    "W_KV_PercentileRange.GB_HPoint.GB_X.ET_min",
    "W_KV_PercentileRange.GB_HPoint.GB_X.ET_max",
    "W_KV_PercentileRange.GB_Eyes.GB_X.ET_min",
    "W_KV_PercentileRange.GB_Eyes.GB_X.ET_max",
    "W_KV_PercentileRange.GB_Eyes.GB_Z.ET_min",
    "W_KV_PercentileRange.GB_Eyes.GB_Z.ET_max",
};

// Fields are compared as text, so the expected number must be rounded as the window shows it:
// 812.34 gives "812.3".
std::string OneDecimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

class PercentileRangeWindowTest : public RangeDataSceneTest {
 protected:
  void SetUp() override {
    RangeDataSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // Every message box records the text it showed.
    answer_ = [this](DM_ID box) {
      // The texts of the box's static text children are joined in child order, counted from 1, so
      // a message split over several of them is recorded as one string.
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_.push_back(text);
    };
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_SKELETON, "PHPT", &hpoint_), KVSERR_OK);
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GAUM", &eye_), KVSERR_OK);
    // Undo has to exist before a test draws, because the geometry test counts the steps and takes
    // one back.
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    // As the window does when it opens.
    ASSERT_EQ(KV_PercentileRangeInit(), 0);
  }
  void TearDown() override {
    // The module is ended while the manikin and the dialog still exist; the base fixture takes
    // those down last.
    KV_PercentileRangeEnd();
    KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
    KV_SetRedo(nullptr, nullptr, nullptr, nullptr);
    KV_DeInitUndoRedo();
    RangeDataSceneTest::TearDown();
  }
  std::string Field(int f) { return BdmGetStringEx(Id(kFields[f]), DMA_content, 0, 0); }
  std::vector<std::string> Fields() {
    std::vector<std::string> all;
    for (int f = 0; f < KV_PERCRANGE_FIELDS; ++f) all.push_back(Field(f));
    return all;
  }
  int Enter(const char* percentile) {
    // The text is set without firing the field's rule, so the one calculation is the direct call
    // below and its result code reaches the test.
    KV_SetStringNoRule(Id(kFields[3]), DMA_content, 0, percentile);
    return KV_PercentileRangeInit();
  }
  bool CreateSensitive() {
    return BdmGetBoolean(Id("W_KV_PercentileRange.PB_Create"), DMA_sensitive, 0) != 0;
  }
  static std::string Text(long number) {
    return KV_GetStringFromISA(("TX_KV_ERR_" + std::to_string(number)).c_str());
  }
  // The fields as the kernel gives the values read directly.
  std::vector<std::string> Expected(double percentile) {
    // Current points come first, then the ranges, all straight from the kernel. The window works
    // in percent and the kernel in a fraction, so 90 is passed as 0.9 while the fourth text stays
    // "90.0".
    t3DPoint h{}, e{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, hpoint_, &h), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, eye_, &e), KVSERR_OK);
    double r[6] = {};
    const double p = percentile / 100;
    EXPECT_EQ(KVS_GetCoordRange(man_, hpoint_, COORD_X, p, &r[0], &r[1]), KVSERR_OK);
    EXPECT_EQ(KVS_GetCoordRange(man_, eye_, COORD_X, p, &r[2], &r[3]), KVSERR_OK);
    EXPECT_EQ(KVS_GetCoordRange(man_, eye_, COORD_Z, p, &r[4], &r[5]), KVSERR_OK);
    std::vector<std::string> all = {OneDecimal(h.x), OneDecimal(e.x), OneDecimal(e.z),
                                    OneDecimal(percentile)};
    for (double v : r) all.push_back(OneDecimal(v));
    return all;
  }
  std::vector<std::string> CurrentOnly() {
    // The 50 is just a valid argument: what depends on it sits at index 3 and above and is
    // cleared, leaving three current coordinates and seven empty strings.
    std::vector<std::string> all = Expected(50);
    for (int f = 3; f < KV_PERCRANGE_FIELDS; ++f) all[f].clear();
    return all;
  }
  // The store's objects of the group, in its order.
  std::vector<unsigned long> Children(unsigned long group) {
    tIDList children{};
    EXPECT_EQ(KGS_GetChildren(group, &children), 0);
    // The ids are copied before the list is destroyed, and a negative count is read as an empty
    // list.
    std::vector<unsigned long> ids(children.ids, children.ids + std::max(children.count, 0));
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&children), LT_IDS);
    return ids;
  }
  static unsigned long IdOf(const char* name) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    // notFound starts at 1, so a lookup that writes nothing also ends in 0, the value the tests
    // read as "no such object".
    KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound);
    return notFound ? 0 : global;
  }

  long hpoint_ = 0, eye_ = 0;
  std::vector<std::string> messages_;
};

// The percentile field's cases: result, message, fields and the button.
TEST_F(PercentileRangeWindowTest, PercentileEntriesAsOneTable) {
  enum Shown { kCurrent, kAll, kNone };
  // The limits themselves are refused: 0 and 100 give message 272, while 0.5 and 99.5 are
  // accepted. An empty entry is no error and shows the current coordinates. Text that is no number
  // fails without a message and empties the current coordinates as well.
  struct Case {
    const char* text;
    int result;
    long message;  // 0: none
    Shown shown;
    bool sensitive;
  } const cases[] = {
      {"", 0, 0, kCurrent, false},      {"0", 1, 272, kCurrent, false},
      {"100", 1, 272, kCurrent, false}, {"-5", 1, 272, kCurrent, false},
      {"150", 1, 272, kCurrent, false}, {"0.5", 0, 0, kAll, true},
      {"abc", 1, 0, kNone, false},      {"99.5", 0, 0, kAll, true},
      {"90", 0, 0, kAll, true},
  };
  // The rows run in one window, so their order matters: "abc" follows the accepted "0.5" and has
  // to clear the fields and disable the button that row left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("percentile \"") + c.text + "\"");
    messages_.clear();
    EXPECT_EQ(Enter(c.text), c.result);
    if (c.message)
      EXPECT_EQ(messages_, std::vector<std::string>{Text(c.message)});
    else
      EXPECT_TRUE(messages_.empty());
    if (c.shown == kAll) {
      double percentile = 0;
      ASSERT_EQ(StrToDouble(c.text, &percentile), 0);
      EXPECT_EQ(Fields(), Expected(percentile));
    } else if (c.shown == kCurrent) {
      EXPECT_EQ(Fields(), CurrentOnly());
    } else {
      EXPECT_EQ(Fields(), std::vector<std::string>(KV_PERCRANGE_FIELDS));
    }
    EXPECT_EQ(CreateSensitive(), c.sensitive);
  }
}

// The module's values are the kernel's to the last digit; the spread of the
// fixture data gives the width of the ranges.
TEST_F(PercentileRangeWindowTest, ValuesAreTheKernelsRanges) {
  ASSERT_EQ(Enter("90"), 0);
  double v[KV_PERCRANGE_FIELDS] = {};
  int valid = 0;
  ASSERT_EQ(KV_PercentileRangeGetValues(v, &valid), 0);
  EXPECT_EQ(valid, 1);
  t3DPoint h{}, e{};
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, hpoint_, &h), KVSERR_OK);
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, eye_, &e), KVSERR_OK);
  // Exact equality is intended: both sides come from the same kernel values without rounding. The
  // percentile is kept in percent, 90 and not 0.9.
  EXPECT_EQ(v[0], h.x);
  EXPECT_EQ(v[1], e.x);
  EXPECT_EQ(v[2], e.z);
  EXPECT_EQ(v[3], 90);
  // 90 % of the population lie within +-1.6449 standard deviations.
  const double z90 = 1.6448536269514722;
  // The range reaches z90 deviations to both sides, so its width is about 3.29 times the spread.
  EXPECT_NEAR(v[5] - v[4], 2 * z90 * kHPointXSpread, 1e-6);
  EXPECT_NEAR(v[7] - v[6], 2 * z90 * kEyeXSpread, 1e-6);
  EXPECT_NEAR(v[9] - v[8], 2 * z90 * kEyeZSpread, 1e-6);
  // The range is centred on the current coordinate, so the mean of min and max must give it back.
  EXPECT_NEAR((v[4] + v[5]) / 2, h.x, 1e-9);
  EXPECT_NEAR((v[8] + v[9]) / 2, e.z, 1e-9);
}

// Without a manikin the window says so and keeps nothing to create.
class PercentileRangeNoManikinTest : public ShellTest {
 protected:
  // The kernel is started here but no manikin is created, which is the state the module has to
  // report.
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    answer_ = [this](DM_ID) { ++boxes_; };
  }
  void TearDown() override {
    KV_PercentileRangeEnd();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  int boxes_ = 0;
};

TEST_F(PercentileRangeNoManikinTest, Message10AndNothingCreated) {
  const DM_ID button = Id("W_KV_PercentileRange.PB_Create");
  // The button is switched on first; otherwise the check for insensitive could pass without Init
  // having touched it.
  BdmSetBoolean(button, DMA_sensitive, 0, 1);
  EXPECT_EQ(KV_PercentileRangeInit(), 10);
  EXPECT_EQ(boxes_, 1);
  EXPECT_FALSE(BdmGetBoolean(button, DMA_sensitive, 0));
  EXPECT_EQ(KV_PercentileRangeCreateGeo(), 10);
  EXPECT_EQ(boxes_, 2);
  double v[KV_PERCRANGE_FIELDS] = {};
  // Starting at 1 makes the 0 below prove that the call wrote the flag.
  int valid = 1;
  ASSERT_EQ(KV_PercentileRangeGetValues(v, &valid), 0);
  EXPECT_EQ(valid, 0);
}

// Fifteen two-point polylines in one group, end points as the ranges and
// the current points give them: each range a line with a cross of two
// 20 mm ticks at either end.
TEST_F(PercentileRangeWindowTest, RangeGeometryIsFifteenSegmentsInOneGroup) {
  // Before a calculation has succeeded nothing is drawn.
  EXPECT_EQ(KV_PercentileRangeCreateGeo(), 1);
  EXPECT_EQ(IdOf("PERCENTILE"), 0u);
  ASSERT_EQ(Enter("95"), 0);
  double r[6] = {};
  ASSERT_EQ(KVS_GetCoordRange(man_, hpoint_, COORD_X, 0.95, &r[0], &r[1]), KVSERR_OK);
  ASSERT_EQ(KVS_GetCoordRange(man_, eye_, COORD_X, 0.95, &r[2], &r[3]), KVSERR_OK);
  ASSERT_EQ(KVS_GetCoordRange(man_, eye_, COORD_Z, 0.95, &r[4], &r[5]), KVSERR_OK);
  t3DPoint H{}, E{};
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, hpoint_, &H), KVSERR_OK);
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, eye_, &E), KVSERR_OK);
  const double hMin = r[0], hMax = r[1], eMin = r[2], eMax = r[3], zMin = r[4], zMax = r[5];
  // Rows follow the order of the group's children: three ranges, then the ticks of one end after
  // the other, 3 + 3 * 2 * 2 = 15. Ticks lie across their range, so x ranges have them along y and
  // z, the z range along x and y. Each reaches 10 mm to both sides, from plus to minus.
  const t3DPoint table[15][2] = {
      {{hMin, H.y, H.z}, {hMax, H.y, H.z}},
      {{eMin, E.y, E.z}, {eMax, E.y, E.z}},
      {{E.x, E.y, zMin}, {E.x, E.y, zMax}},
      {{hMin, H.y + 10, H.z}, {hMin, H.y - 10, H.z}},
      {{hMin, H.y, H.z + 10}, {hMin, H.y, H.z - 10}},
      {{hMax, H.y + 10, H.z}, {hMax, H.y - 10, H.z}},
      {{hMax, H.y, H.z + 10}, {hMax, H.y, H.z - 10}},
      {{eMin, E.y + 10, E.z}, {eMin, E.y - 10, E.z}},
      {{eMin, E.y, E.z + 10}, {eMin, E.y, E.z - 10}},
      {{eMax, E.y + 10, E.z}, {eMax, E.y - 10, E.z}},
      {{eMax, E.y, E.z + 10}, {eMax, E.y, E.z - 10}},
      {{E.x + 10, E.y, zMin}, {E.x - 10, E.y, zMin}},
      {{E.x, E.y + 10, zMin}, {E.x, E.y - 10, zMin}},
      {{E.x + 10, E.y, zMax}, {E.x - 10, E.y, zMax}},
      {{E.x, E.y + 10, zMax}, {E.x, E.y - 10, zMax}},
  };
  ASSERT_EQ(KV_PercentileRangeCreateGeo(), 0);
  const unsigned long group = IdOf("PERCENTILE");
  ASSERT_NE(group, 0u);
  const std::vector<unsigned long> children = Children(group);
  ASSERT_EQ(children.size(), 15u);
  for (std::size_t k = 0; k < children.size(); ++k) {
    SCOPED_TRACE("segment " + std::to_string(k + 1));
    long type = 0, layer = 0;
    ASSERT_EQ(KGS_GetTypeAndLayer(children[k], &type, &layer), 0);
    ASSERT_EQ(type, GT_POLYLINE);
    unsigned long local = 0;
    // The group lists global ids, but the geometry and its graphic are fetched by type and local
    // index, hence this conversion.
    ASSERT_EQ(KGS_GetLocalIndex(children[k], &type, &local), 0);
    ScopedGeoObject line;
    ASSERT_EQ(KGS_GetData(GT_POLYLINE, local, &line.r), 0);
    ASSERT_EQ(line.r.data.polyline.numOfPoints, 2);
    for (int end = 0; end < 2; ++end) {
      EXPECT_NEAR(line.r.data.polyline.points[end].x, table[k][end].x, 1e-9);
      EXPECT_NEAR(line.r.data.polyline.points[end].y, table[k][end].y, 1e-9);
      EXPECT_NEAR(line.r.data.polyline.points[end].z, table[k][end].z, 1e-9);
    }
    EXPECT_NE(GraphOf(GT_POLYLINE, local), 0) << "shown in the environment";
  }
  // The drawing is one undo step: undone, the group and its segments go.
  EXPECT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(IdOf("PERCENTILE"), 0u);
  for (unsigned long child : children) EXPECT_EQ(GraphOf(GT_POLYLINE, child), 0);
}

// Opened from the main window's menu the window fills itself, and it follows
// the model through its update function while it is open.
TEST_F(PercentileRangeWindowTest, MenuOpensTheWindowThatFollowsUpdates) {
  // The menu's rule reaches the program by function name, so the name is bound to the real
  // function here. The window's result code travels back through retval, which may be null.
  static const DM_FuncMap kRows[] = {
      {"KV_PercentileRangeInit",
       [](DM_UInt, const DM_Value*, DM_Value* retval) -> DM_Boolean {
         const int rc = KV_PercentileRangeInit();
         if (retval) {
           retval->type = DT_integer;
           retval->value.integer = rc;
         }
         return DM_TRUE;
       },
       nullptr},
  };
  ASSERT_TRUE(DM_BindFunctions(kRows, 1, 0, 0, 0));
  const DM_ID window = Id("W_KV_PercentileRange");
  ASSERT_FALSE(BdmGetBoolean(window, DMA_visible, 0));
  DM_QueueEvent(Id("W_KV_Main.ME_Toolkit.MI_PercentileRange"), DM_EV_select, 0);
  // Queuing does not run the rule; the event loop has to process the event before the window can
  // be visible.
  DM_EventLoop(1);
  EXPECT_TRUE(BdmGetBoolean(window, DMA_visible, 0));
  EXPECT_EQ(Fields(), CurrentOnly());
  // A percentile typed without its rule firing is taken at the next update.
  KV_SetStringNoRule(Id(kFields[3]), DMA_content, 0, "80");
  // Init is not called again here, so fields that now show 80 % prove that the opened window takes
  // part in the model update.
  EXPECT_EQ(KV_UpdateAnalysis(KV_UPD_POSTURE), 0);
  EXPECT_EQ(Fields(), Expected(80));
}

}  // namespace KORVEL_UNITY_ID
