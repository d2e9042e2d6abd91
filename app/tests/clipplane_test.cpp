/*
 * Checks the clip plane settings of the 3D workspaces from four sides: the getters and setters,
 * the options window, the pushing of planes into real views and the section of the options file.
 * The settings belong to the process, not to an object, so the base fixture puts them back to
 * 7500, 10 and 15000 before each test. Front and back are stored as distances, while a view gets
 * project distance minus plane. Views are reached only through a walk function the test installs;
 * without one a changed value is stored but pushed nowhere.
 */
#include "app/core/clipplane.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tests/options_fixture.h"
#include "graphic/kdsinit.h"
#include "misc/cfg_scanner.h"
#include "platform/gl/kgl.h"

namespace KORVEL_UNITY_ID {

constexpr const char* kFront = "W_KV_Options.GB_OptMisc.GB_Wsp3DFrontClip.ET_Value";
constexpr const char* kBack = "W_KV_Options.GB_OptMisc.GB_Wsp3DBackClip.ET_Value";
constexpr const char* kFrontLimit = "W_KV_Options.GB_OptMisc.GB_Wsp3DFrontClip.ST_Limit";
constexpr const char* kBackLimit = "W_KV_Options.GB_OptMisc.GB_Wsp3DBackClip.ST_Limit";

// Starting from -1, a value no plane can have, makes a getter that writes nothing show up in the
// comparison as well as in the result code.
double Front() {
  double d = -1;
  EXPECT_EQ(KV_ClipPlaneGetFrontPlane(1, &d), 0);
  return d;
}
double Back() {
  double d = -1;
  EXPECT_EQ(KV_ClipPlaneGetBackPlane(1, &d), 0);
  return d;
}

class ClipPlaneTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // The walk goes first, so that the resets below visit no workspace left from an earlier test.
    KV_ClipPlaneSetWorkspaceWalk(nullptr);
    // The values of a fresh start (front first: it can always go to 10).
    KV_ClipPlaneSetWsp3DProjectDistance(7500);
    // Needed although most tests change only the planes: StartValuesAndGetters ends with a project
    // distance of 2500.5, which would shift every view plane computed later in the same process.
    KV_ClipPlaneSetWsp3DPlanes(10, 15000);
  }
  void TearDown() override {
    KV_ClipPlaneSetWorkspaceWalk(nullptr);
    OptionsTest::TearDown();
  }
};

TEST_F(ClipPlaneTest, StartValuesAndGetters) {
  double d = 0;
  // The getters share one signature, with the set number first, so a table of function pointers
  // can try each with the valid set 1 and the refused sets 0 and 2.
  const struct {
    int (*get)(int, double*);
    double start;
  } getters[] = {{KV_ClipPlaneGetProjectDistance, 7500},
                 {KV_ClipPlaneGetMinFrontPlane, 10},
                 {KV_ClipPlaneGetFrontPlane, 10},
                 {KV_ClipPlaneGetBackPlane, 15000},
                 {KV_ClipPlaneGetMaxBackPlane, 100000}};
  for (const auto& g : getters) {
    EXPECT_EQ(g.get(1, &d), 0);
    EXPECT_EQ(d, g.start);
    // Only the 3D set is reachable.
    EXPECT_EQ(g.get(0, &d), 903);
    EXPECT_EQ(g.get(2, &d), 903);
  }
  float front = 0, back = 0;
  EXPECT_EQ(KV_ClipPlaneGetKDSPlanes(1, &front, &back), 0);
  // A view measures along its normal from the origin, so the planes are 7500 - 10 = 7490 for the
  // front and 7500 - 15000 = -7500 for the back.
  EXPECT_EQ(front, 7490.0f);
  EXPECT_EQ(back, -7500.0f);
  EXPECT_EQ(KV_ClipPlaneGetKDSPlanes(0, &front, &back), 903);
  EXPECT_EQ(KV_ClipPlaneGetWsp3DDefaultProjectDistance(&d), 0);
  EXPECT_EQ(d, 7500);
  EXPECT_EQ(KV_ClipPlaneGetWsp3DDefaultProjectDistance(nullptr), 3);

  // The project distance is clamped to 10 .. 100000.
  const struct {
    double in;
    int result;
    double stored;
  } distances[] = {{5, 508, 10}, {200000, 508, 100000}, {2500.5, 0, 2500.5}};
  // Result 508 reports a correction, not a refusal: 5 is stored as 10 and 200000 as 100000, while
  // 2500.5 is within the range and gives 0.
  for (const auto& c : distances) {
    EXPECT_EQ(KV_ClipPlaneSetWsp3DProjectDistance(c.in), c.result) << c.in;
    KV_ClipPlaneGetProjectDistance(1, &d);
    EXPECT_EQ(d, c.stored);
  }
}

TEST_F(ClipPlaneTest, InitShowsValuesAndLimits) {
  EXPECT_EQ(KV_ClipPlaneInit(), 0);
  EXPECT_EQ(Content(kFront), "10.0");
  EXPECT_EQ(Content(kBack), "15000.0");
  EXPECT_STREQ(BdmGetStringEx(Id(kFrontLimit), DMA_text, 0, 0), "Front clip plane  (min. 10.0 mm)");
  EXPECT_STREQ(BdmGetStringEx(Id(kBackLimit), DMA_text, 0, 0),
               "Back clip plane  (max. 100000.0 mm)");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ClipPlaneTest, EnteredDistances) {
  // The two planes limit each other with a gap of 0.1: a front of 20000 stops at 15000 - 0.1 =
  // 14999.9, and a back of 3 stops at 10 + 0.1 = 10.1. The outer limits are 10 and 100000. Text
  // that is no number leaves the stored value, and the field shows that value again.
  const struct {
    const char* field;
    const char* entered;
    double front, back;
    const char* box;  // the message shown, or null
    const char* shown;
  } cases[] = {
      // Rounding to one decimal is no correction.
      {kFront, "12.34", 12.3, 15000, nullptr, "12.3"},
      {kFront, "20000", 14999.9, 15000, "The value 20000 was corrected.", "14999.9"},
      {kFront, "5", 10, 15000, "The value 5 was corrected.", "10.0"},
      {kFront, "abc", 10, 15000, "not a number", "10.0"},
      {kBack, "20000.04", 10, 20000, nullptr, "20000.0"},
      {kBack, "250000", 10, 100000, "The value 250000 was corrected.", "100000.0"},
      {kBack, "3", 10, 10.1, "The value 3 was corrected.", "10.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entered);
    // Each row starts from the same planes, since the limit for one plane depends on the other.
    KV_ClipPlaneSetWsp3DPlanes(10, 15000);
    boxes_.clear();
    Enter(c.field, c.entered);
    EXPECT_EQ(KV_ClipPlaneModified(Id(c.field)), 0);
    EXPECT_DOUBLE_EQ(Front(), c.front);
    EXPECT_DOUBLE_EQ(Back(), c.back);
    EXPECT_EQ(Content(c.field), c.shown);
    if (c.box) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_NE(boxes_[0].find(c.box), std::string::npos) << boxes_[0];
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
  }
  // An object that is no field of a set changes nothing.
  EXPECT_EQ(KV_ClipPlaneModified(Id(kFrontLimit)), 0);
  EXPECT_EQ(Front(), 10);
}

// Workspaces of the test walk: real workstations with 3D views.
struct Wsp {
  KglWindow* window = nullptr;
  tKvClipWorkspace w{};
};

class ClipPlanePushTest : public ClipPlaneTest {
 protected:
  void SetUp() override {
    // Makes Mesa render in software, so the views need no graphics hardware. It has to be set
    // before the first window creates its GL context.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ClipPlaneTest::SetUp();
    ASSERT_EQ(KDS_Init(0), 0);
  }
  void TearDown() override {
    // The base class removes the walk first, so no setter can reach the views while KDS is ended
    // and the windows are destroyed.
    ClipPlaneTest::TearDown();
    EXPECT_EQ(KDS_End(), 0);
    for (Wsp& s : wsps_) kglDestroyWindow(s.window);
    wsps_.clear();
  }
  // A workspace of `kind` whose parallel view has its projection centre at
  // (x, 0, 7500) and the planes (viewPlane, -50, 50).
  tKvClipWorkspace* Add(int kind, float x, float viewPlane) {
    Wsp s;
    s.window = kglCreateWindow(40, 30);
    EXPECT_NE(s.window, nullptr);
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    EXPECT_EQ(KDS_Workst_Open(s.window, &attr, &s.w.workst), 0);
    KDS_ViewData3D d{};
    d.viewPlaneNormal[2] = 1;
    d.viewUp[1] = 1;
    d.umin = d.vmin = -100;
    d.umax = d.vmax = 100;
    d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
    d.projType = KDS_PROJ_PARALLEL;
    d.projRefPoint[0] = x;
    d.projRefPoint[2] = 7500;
    d.viewPlaneDist = viewPlane;
    d.backPlaneDist = -50;
    d.frontPlaneDist = 50;
    d.width = 40;
    d.height = 30;
    EXPECT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &s.w.view), 0);
    EXPECT_EQ(KDS_Workst_View(s.w.workst, s.w.view), 0);
    s.w.kind = kind;
    // The copy in the vector is what the walk hands out. The returned pointer holds only until the
    // vector grows, so the tests reserve room for 8 before adding.
    wsps_.push_back(s);
    return &wsps_.back().w;
  }
  // The three values come in the order view plane, back plane, front plane.
  std::vector<float> Planes(std::size_t k) {
    std::vector<float> p(3);
    EXPECT_EQ(KDS_View_InqPlanes(wsps_[k].w.view, p.data()), 0);
    return p;
  }
  // Ends at the first nonzero result and passes it on. The count goes up before the visit, so a
  // workspace whose visit fails is counted too.
  static int Walk(KV_ClipPlaneVisitFn visit, void* arg) {
    for (Wsp& s : wsps_) {
      ++visits_;
      if (int r = visit(&s.w, arg)) return r;
    }
    return 0;
  }
  // Static because the walk is a plain function pointer and has no fixture object to work on.
  static std::vector<Wsp> wsps_;
  static int visits_;
};
std::vector<Wsp> ClipPlanePushTest::wsps_;
int ClipPlanePushTest::visits_ = 0;

TEST_F(ClipPlanePushTest, ChangedSetReachesTheViewsOfItsKind) {
  wsps_.reserve(8);
  Add(0, 0, 100);
  Add(0, 0, 9000);
  Add(0, 0, -9000);
  Add(4, 0, 100);                      // a camera view: not of the 3D set
  KV_ClipPlaneSetWsp3DFrontPlane(20);  // pushed to no workspace yet
  KV_ClipPlaneSetWorkspaceWalk(Walk);

  // Rounded to the value in force: nothing changed, nothing pushed.
  visits_ = 0;
  // 19.96 rounds to 20.0, the value already stored.
  KV_ClipPlaneSetWsp3DFrontPlane(19.96);
  EXPECT_EQ(visits_, 0);
  EXPECT_EQ(Planes(0), (std::vector<float>{100, -50, 50}));

  // The start values in a view centred at z 7500: the view plane is kept
  // within [-7500, 7490].
  KV_ClipPlaneSetWsp3DFrontPlane(10);
  // The camera view is visited as well; its kind is tested inside the visit, which leaves its
  // planes alone.
  EXPECT_EQ(visits_, 4);
  EXPECT_EQ(Planes(0), (std::vector<float>{100, -7500, 7490}));
  EXPECT_EQ(Planes(1), (std::vector<float>{7490, -7500, 7490}));
  EXPECT_EQ(Planes(2), (std::vector<float>{-7500, -7500, 7490}));
  EXPECT_EQ(Planes(3), (std::vector<float>{100, -50, 50}));

  // Both planes at once, the view plane kept behind the new back.
  KV_ClipPlaneSetWsp3DPlanes(100, 5000);
  // Front 7500 - 100 = 7400 and back 7500 - 5000 = 2500. The view plane at 100 would lie beyond
  // the new back plane, so it is raised to 2500.
  EXPECT_EQ(Planes(0), (std::vector<float>{2500, 2500, 7400}));
}

TEST_F(ClipPlanePushTest, OffAxisViewEndsTheWalk) {
  wsps_.reserve(8);
  Add(0, 0.5f, 100);
  Add(0, 0, 100);
  KV_ClipPlaneSetWorkspaceWalk(Walk);
  visits_ = 0;
  KV_ClipPlaneSetWsp3DBackPlane(1000);
  // A projection centre at x = 0.5 is off the axis, so the visit of the first view fails and the
  // walk stops there. The second view keeps its planes although it is on the axis.
  EXPECT_EQ(visits_, 1);
  EXPECT_EQ(Planes(0), (std::vector<float>{100, -50, 50}));
  EXPECT_EQ(Planes(1), (std::vector<float>{100, -50, 50}));
  // The set is no longer marked changed: the same value pushes nothing.
  KV_ClipPlaneSetWsp3DBackPlane(1000);
  EXPECT_EQ(visits_, 1);
}

class ClipPlaneSectionTest : public ClipPlaneTest {
 protected:
  // The body starts directly with the settings, without a section heading, because the reader is
  // called with the scanner already open at that point.
  int Read(const std::string& body) {
    // One file per test process: ctest runs the cases side by side.
    const std::string path =
        ::testing::TempDir() + "clipplane_section_" + std::to_string(getpid()) + ".cfg";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(body.c_str(), f);
    std::fclose(f);
    EXPECT_EQ(CFG_OpenFile(path.c_str()), 0);
    const int r = KV_ClipPlaneReadOptions(0);
    CFG_CloseFile();
    std::remove(path.c_str());
    return r;
  }
};

TEST_F(ClipPlaneSectionTest, Reader) {
  // The values count only once ENDSECTION is reached. In the fourth row both settings read well,
  // yet the missing end word gives 2 and leaves 10 and 15000 in force.
  const struct {
    const char* body;
    int result;
    double front, back;
  } cases[] = {
      {"WSP3D_BACK = 20000\nENDSECTION\n", 0, 10, 20000},
      // Words of other settings are passed over, with their values.
      {"ZOOM WIDTH = 3 WSP3D_FRONT = 12.34 NAME = \"x\" ENDSECTION", 0, 12.3, 15000},
      // Corrected without a message.
      {"WSP3D_FRONT = 50000 ENDSECTION", 0, 14999.9, 15000},
      // A broken pattern keeps the set as before the reading.
      {"WSP3D_FRONT = 20 WSP3D_BACK = 800", 2, 10, 15000},
      {"WSP3D_FRONT 20 ENDSECTION", 2, 10, 15000},
      {"WSP3D_BACK = 800 WSP3D_FRONT = LOW ENDSECTION", 2, 10, 15000},
      {"WSP3D_BACK = 800 , ENDSECTION", 2, 10, 15000},
      {"", 2, 10, 15000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    KV_ClipPlaneSetWsp3DPlanes(10, 15000);
    EXPECT_EQ(Read(c.body), c.result);
    EXPECT_DOUBLE_EQ(Front(), c.front);
    EXPECT_DOUBLE_EQ(Back(), c.back);
  }
  // Unlike an entered distance, a corrected value from the file shows no message; neither does a
  // broken section.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ClipPlaneSectionTest, WriterRoundTrip) {
  KV_ClipPlaneSetWsp3DPlanes(250.5, 32000);
  std::FILE* f = std::tmpfile();
  ASSERT_EQ(KV_ClipPlaneWriteOptions(f), 0);
  std::rewind(f);
  char text[200] = {};
  // Reading one byte less than the buffer holds keeps the last zero, so the text stays terminated.
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_STREQ(text, "WSP3D_FRONT = 250.500000\nWSP3D_BACK = 32000.000000\n");
  // Back to the start values, so that 250.5 and 32000 can only come from the text read next.
  KV_ClipPlaneSetWsp3DPlanes(10, 15000);
  // The writer leaves out the closing word, and the reader refuses a section without it, so the
  // test adds it.
  EXPECT_EQ(Read(std::string(text) + "ENDSECTION\n"), 0);
  EXPECT_EQ(Front(), 250.5);
  EXPECT_EQ(Back(), 32000);
}

}  // namespace KORVEL_UNITY_ID
