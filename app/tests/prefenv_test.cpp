/*
 * Runs the environment preferences against text configuration files and checks the colours and
 * counts that come out. A test writes sections to a file, loads it, compares the defaults, window
 * fields and buttons with the values given, then saves and searches the new text. The iso-line
 * tests reach their counts through an access table that points first at a map in the test and
 * later at the display. Default colours and iso-line counts are global to the process, so the
 * fixture saves or resets them around each test. Tests that need the display or the geometry store
 * start and end it themselves.
 */
#include "app/shell/prefenv.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "app/tests/options_fixture.h"
#include "base/cm_interface.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/DefaultColors.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsworkst.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

constexpr const char* kDefaults = "W_KV_PreferencesEnvironment.GB_Defaults.";

std::vector<int> Rgb(const ColorMaterial* c) {
  float r = -1, g = -1, b = -1;
  if (!c || CM_GetRGB(c, &r, &g, &b) != 0) return {};
  return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
          static_cast<int>(std::lround(b * 255))};
}

// The iso-line defaults of a display, kept in the test.
std::map<int, std::pair<int, int>> g_iso;
// The first function reads and the second writes. An unknown type returns -1 and leaves u and v
// untouched; a negative count returns 42 and stores nothing.
const tPrefenvIsoLineAccess kIso = {
    [](int type, int* u, int* v) {
      if (!g_iso.count(type)) return -1;
      *u = g_iso[type].first;
      *v = g_iso[type].second;
      return 0;
    },
    [](int type, int u, int v) {
      if (u < 0 || v < 0) return 42;
      g_iso[type] = {u, v};
      return 0;
    },
};

// The fixture object is new for each test, so saved_ starts empty, while g_iso and the default
// colours outlive it and need the work done in SetUp and TearDown.
class PrefenvTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // Assigning the whole map drops counts left by an earlier test. SURFACES sets 20307 and 20309,
    // FACES sets 20311.
    g_iso = {{20307, {3, 3}}, {20309, {3, 3}}, {20311, {5, 5}}};
    KV_PrefenvSetIsoLineAccess(&kIso);
    for (int type : kTypes) {
      // The null slot is added first and then filled in place, which keeps saved_[k] the copy for
      // kTypes[k].
      saved_.push_back(nullptr);
      CM_CreateFromCM(DefCol_GetDefaultColorMaterial(type), &saved_.back());
    }
    // Assertions start only after the colours are copied: TearDown also runs when SetUp fails, and
    // it then still has every default to put back.
    ASSERT_EQ(KV_PrefenvInit(), 0);
    ASSERT_EQ(KV_BackgroundColorInit(), 0);
  }
  void TearDown() override {
    // Goes by the size of saved_, so it restores only what SetUp got round to copying.
    for (std::size_t k = 0; k < saved_.size(); ++k) {
      DefCol_SetDefaultColorMaterial(kTypes[k], saved_[k]);
      CM_Destroy(&saved_[k]);
    }
    EXPECT_EQ(KV_PrefenvEnd(), 0);
    EXPECT_EQ(KV_WspBackgndColorEnd(), 0);
    KV_PrefenvSetIsoLineAccess(nullptr);
    cfg_detail::reset();
    std::remove(path_.c_str());
    OptionsTest::TearDown();
  }
  // Replaces the file with the fixed header and the given sections. The stream is closed before
  // loading, otherwise buffered text might not be on disk yet. Returns the loader's result: 0 for
  // a good file, 2 for the bad sections tried here.
  int Load(const std::string& sections) {
    std::ofstream out(path_);
    out << "KORVEL_CONFIGURATION_FILE\nVERSION = 1 REVISION = 0 PUBLIC = 0\n" << sections;
    out.close();
    return CFG_LoadConfiguration(path_.c_str(), 0);
  }
  // Writes over the file that Load used. The check is an EXPECT because ASSERT cannot be used in a
  // function that returns a value; after a failed save the text may still be the last input.
  std::string Saved() {
    EXPECT_EQ(CFG_SaveConfiguration(path_.c_str(), 1), 0);
    std::ifstream in(path_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::vector<std::vector<int>> Defaults() {
    std::vector<std::vector<int>> all;
    for (int type : kTypes) all.push_back(Rgb(DefCol_GetDefaultColorMaterial(type)));
    return all;
  }
  // The order matters: saved_ and the result of Defaults() are matched to these types by index.
  static constexpr int kTypes[] = {20301, 20313, 20302, 20303, 20305, 20306, 20308, 20309, 20314};
  std::vector<ColorMaterial*> saved_;
  // The process id keeps test runs going on at the same time from overwriting each other's file.
  std::string path_ = ::testing::TempDir() + "prefenv_" + std::to_string(getpid()) + ".cfg";
};

// GEO_COLORS: keys, ENTITIES, the form of the first colour.
TEST_F(PrefenvTest, GeometryColours) {
  const std::vector<std::vector<int>> before = Defaults();
  // The fourth case fails at LINES, whose form differs from that of POINTS, yet expects 20301 to
  // be red: entries read before the bad one stay in effect. ENTITIES is accepted but changes none
  // of the nine defaults.
  const struct {
    const char* body;
    int result;
    int type;  // a type whose default the case sets (0: none changes)
    std::vector<int> rgb;
  } cases[] = {
      {"ENTITIES = 1, 0, 0", 0, 0, {}},
      {"POINTS = 1, 0, 0 LINES = 0, 1, 0", 0, 20302, {0, 255, 0}},
      {"CURVES = 0 0 1 1, 0 0 1 1, 0 0 0 1, 0 0 0 1", 0, 20308, {0, 0, 255}},
      {"POINTS = 1, 0, 0 LINES = 0 1 0 1, 0 1 0 1, 0 0 0 1, 0 0 0 1", 2, 20301, {255, 0, 0}},
      {"FACES = 1, 0, 0", 2, 0, {}},
      {"POINTS 1, 0, 0", 2, 0, {}},
  };
  for (const auto& c : cases) {
    // Undoes the previous case; without this a case with type 0 would compare the colours set
    // before it with the untouched ones.
    for (std::size_t k = 0; k < saved_.size(); ++k)
      DefCol_SetDefaultColorMaterial(kTypes[k], saved_[k]);
    EXPECT_EQ(Load(std::string("SECTION \"GEO_COLORS\" ") + c.body + " ENDSECTION"), c.result)
        << c.body;
    if (c.type == 0) {
      EXPECT_EQ(Defaults(), before) << c.body;
      continue;
    }
    EXPECT_EQ(Rgb(DefCol_GetDefaultColorMaterial(c.type)), c.rgb) << c.body;
  }
  // After a good section the rows and their buttons show the defaults, and
  // a save writes them.
  ASSERT_EQ(Load("SECTION \"GEO_COLORS\" POINTS = 1, 0, 0 ENDSECTION"), 0);
  EXPECT_EQ(Rgb(KV_PrefenvRowColour(20301)), (std::vector<int>{255, 0, 0}));
  int r = 0, g = 0, b = 0;
  ASSERT_EQ(
      KV_PrefmanShownColour(
          Id((std::string(kDefaults) + "GB_DefaultColors.BI_PointsColor").c_str()), &r, &g, &b),
      0);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 0}));
  const std::string text = Saved();
  // The colour was loaded as three numbers but is saved in the long form: a black group of four
  // first, then the red one.
  EXPECT_NE(text.find("POINTS = 0.000000 0.000000 0.000000 1.000000, 1.000000 0.000000 0.000000"),
            std::string::npos)
      << text;
}

// GEO_ISOLINES: surfaces set polynomial and B-spline surfaces alike,
// numbers are truncated; the fields follow; bad lines fail.
TEST_F(PrefenvTest, IsoLines) {
  ASSERT_EQ(Load("SECTION \"GEO_ISOLINES\" SURFACES = 4.9, 6 FACES = 2, 3 ENDSECTION"), 0);
  // 4.9 becomes 4, where rounding would give 5. The one SURFACES line must show up under both
  // surface types.
  EXPECT_EQ(g_iso[20307], std::make_pair(4, 6));
  EXPECT_EQ(g_iso[20309], std::make_pair(4, 6));
  EXPECT_EQ(g_iso[20311], std::make_pair(2, 3));
  EXPECT_EQ(
      Content("W_KV_PreferencesEnvironment.GB_Defaults.GB_DefaultValues.GB_SurfIsolines.ET_U"),
      "4");
  EXPECT_EQ(Content("W_KV_PreferencesEnvironment.GB_Individual.GB_IndIsolines.ET_V"), "6");
  EXPECT_EQ(
      Content("W_KV_PreferencesEnvironment.GB_Defaults.GB_DefaultValues.GB_FaceIsolines.ET_V"),
      "3");
  const std::string text = Saved();
  EXPECT_NE(text.find("SURFACES = 4, 6\nFACES = 2, 3\n"), std::string::npos) << text;
  // In turn: an unknown key after a good entry, a missing comma, a negative count and a quoted
  // number. Only the result is checked, not what a good first entry has set.
  for (const char* body :
       {"SURFACES = 1, 2 EDGES = 1, 2", "SURFACES = 1 2", "FACES = -1, 2", "SURFACES = 1, \"2\""})
    EXPECT_EQ(Load(std::string("SECTION \"GEO_ISOLINES\" ") + body + " ENDSECTION"), 2) << body;
  // A field that is no number is not accepted.
  Enter("W_KV_PreferencesEnvironment.GB_Defaults.GB_DefaultValues.GB_FaceIsolines.ET_U", "x");
  // The refusal shows as 110, and the same field is accepted once it holds a number.
  EXPECT_EQ(KV_PrefenvAcceptDefaults(), 110);
  Enter("W_KV_PreferencesEnvironment.GB_Defaults.GB_DefaultValues.GB_FaceIsolines.ET_U", "7");
  EXPECT_EQ(KV_PrefenvAcceptDefaults(), 0);
  EXPECT_EQ(g_iso[20311].first, 7);
}

// With the display started, the section and the fields reach the display's
// own defaults, which new environment objects take.
TEST_F(PrefenvTest, IsoLinesInTheDisplay) {
  korvel_test::UseSoftwareRendering();
  ASSERT_EQ(KDS_Init(0), 0);
  // Called once the display runs; from here the counts are checked in the display's defaults and
  // g_iso plays no part.
  KV_PrefenvUseDisplayIsoLines();
  ASSERT_EQ(Load("SECTION \"GEO_ISOLINES\" SURFACES = 4.9, 6 FACES = 2, 3 ENDSECTION"), 0);
  const struct { int type, u, v; } expected[] = {{20307, 4, 6}, {20309, 4, 6}, {20311, 2, 3}};
  for (const auto& e : expected) {
    int32_t u = -1, v = -1;
    ASSERT_EQ(KDS_Environ_GetDefNumOfIsoLines(e.type, &u, &v), 0);
    EXPECT_EQ(std::make_pair(u, v), std::make_pair(e.u, e.v)) << e.type;
  }
  EXPECT_EQ(
      Content("W_KV_PreferencesEnvironment.GB_Defaults.GB_DefaultValues.GB_FaceIsolines.ET_U"),
      "2");
  Enter("W_KV_PreferencesEnvironment.GB_Defaults.GB_DefaultValues.GB_FaceIsolines.ET_U", "7");
  EXPECT_EQ(KV_PrefenvAcceptDefaults(), 0);
  int32_t u = -1, v = -1;
  ASSERT_EQ(KDS_Environ_GetDefNumOfIsoLines(20311, &u, &v), 0);
  EXPECT_EQ(u, 7);
  const std::string text = Saved();
  // The 7 comes from the field and the 3 still from the loaded file, so accepting one changed
  // field keeps the other count.
  EXPECT_NE(text.find("SURFACES = 4, 6\nFACES = 7, 3\n"), std::string::npos) << text;
  // Detaches the display's defaults before the display ends.
  KV_PrefenvSetIsoLineAccess(nullptr);
  EXPECT_EQ(KDS_End(), 0);
}

// The background section: its order is enforced and a wrong one keeps the
// old colours; a new 3D colour reaches every workspace but the diagram
// views.
TEST_F(PrefenvTest, Backgrounds) {
  korvel_test::UseSoftwareRendering();
  ASSERT_EQ(KDS_Init(0), 0);
  // Bound before the workspaces are created, and static so that the table outlives the call.
  static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
  DM_BindFunctions(kCanvas, 1, 0, 0, 0);
  tWspContext* plain = nullptr;
  tWspContext* diagram = nullptr;
  ASSERT_EQ(KV_WorkspaceCreate(dialog_, 10, 10, &plain), 0);
  ASSERT_EQ(KV_WorkspaceCreate(dialog_, 10, 10, &diagram), 0);
  ASSERT_NE(plain->workstation, nullptr);
  // This type alone sets the two workspaces apart, and it is what later keeps the new colour from
  // this one.
  diagram->input.type = KV_WSP_DIAGRAM;
  const ColorMaterial* c = nullptr;
  ASSERT_EQ(KDS_Workst_Get_BackgroundColour(diagram->workstation, &c), 0);
  // Keeps the numbers, not the pointer, because c is reused for every later query.
  const std::vector<int> diagramBefore = Rgb(c);

  ASSERT_EQ(KV_WspBackgndColorInit(), 0);
  const std::vector<int> old3D = Rgb(KV_WspBackgndColor(1));
  // Two unreadable colours would compare equal as empty vectors, so the checks against old3D mean
  // something only if it holds a colour.
  ASSERT_FALSE(old3D.empty());
  const char* swapped =
      "SECTION \"BACKGROUND_COLOR_DEFINITIONS\" DEFAULT_BACKGROUND_COLOR_2D_WSP = 1, 0, 0 "
      "DEFAULT_BACKGROUND_COLOR_3D_WSP = 0, 1, 0 ENDSECTION";
  EXPECT_EQ(Load(swapped), 2);
  EXPECT_EQ(Rgb(KV_WspBackgndColor(1)), old3D);
  EXPECT_EQ(Load("SECTION \"BACKGROUND_COLOR_DEFINITIONS\" DEFAULT_BACKGROUND_COLOR_3D_WSP = 1, "
                 "0, 0 DEFAULT_BACKGROUND_COLOR_2D_WSP = 0 1 0 1, 0 1 0 1, 0 0 0 1, 0 0 0 1 "
                 "ENDSECTION"),
            2);  // the second colour in another form
  // The 3D colour was well formed and came first, yet it is not taken: this section applies as a
  // whole or not at all, unlike GEO_COLORS.
  EXPECT_EQ(Rgb(KV_WspBackgndColor(1)), old3D);

  ASSERT_EQ(Load("SECTION \"BACKGROUND_COLOR_DEFINITIONS\" DEFAULT_BACKGROUND_COLOR_3D_WSP = 1, "
                 "0, 0 DEFAULT_BACKGROUND_COLOR_2D_WSP = 0, 1, 0 ENDSECTION"),
            0);
  // Index 1 is the 3D colour and 0 the 2D one, here and in the display's defaults.
  EXPECT_EQ(Rgb(KV_WspBackgndColor(1)), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(Rgb(KV_WspBackgndColor(0)), (std::vector<int>{0, 255, 0}));
  ASSERT_EQ(KDS_Workst_Get_DefaultBackgr(1, &c), 0);
  EXPECT_EQ(Rgb(c), (std::vector<int>{255, 0, 0}));
  ASSERT_EQ(KDS_Workst_Get_DefaultBackgr(0, &c), 0);
  EXPECT_EQ(Rgb(c), (std::vector<int>{0, 255, 0}));
  ASSERT_EQ(KDS_Workst_Get_BackgroundColour(plain->workstation, &c), 0);
  EXPECT_EQ(Rgb(c), (std::vector<int>{255, 0, 0}));
  ASSERT_EQ(KDS_Workst_Get_BackgroundColour(diagram->workstation, &c), 0);
  EXPECT_EQ(Rgb(c), diagramBefore);
  DM_ID shown = Id("CurrentWspBackgroundColor");
  // Red 255 with green 0 tells the 3D colour from the 2D one, which would give 0 and 255.
  EXPECT_EQ(BdmGetInteger(shown, DMA_red, 0), 255);
  EXPECT_EQ(BdmGetInteger(shown, DMA_green, 0), 0);

  // The colour dialog's result.
  CMU_CopyFromRGB(0, 0, 1, KV_WspBackgndColor(1));
  // The new blue was written straight into the module's own 3D colour; this call carries it to the
  // open workspaces and the display's default.
  ASSERT_EQ(KV_WspBackgndColorApply(), 0);
  ASSERT_EQ(KDS_Workst_Get_BackgroundColour(plain->workstation, &c), 0);
  EXPECT_EQ(Rgb(c), (std::vector<int>{0, 0, 255}));
  ASSERT_EQ(KDS_Workst_Get_BackgroundColour(diagram->workstation, &c), 0);
  EXPECT_EQ(Rgb(c), diagramBefore);
  ASSERT_EQ(KDS_Workst_Get_DefaultBackgr(1, &c), 0);
  EXPECT_EQ(Rgb(c), (std::vector<int>{0, 0, 255}));
  const std::string text = Saved();
  EXPECT_NE(text.find("DEFAULT_BACKGROUND_COLOR_3D_WSP = 0.000000 0.000000 0.000000 1.000000, "
                      "0.000000 0.000000 1.000000 1.000000"),
            std::string::npos)
      << text;

  diagram->input.type = KV_WSP_3D;
  // The windows go before the display, since their workstations belong to it.
  DM_Destroy(diagram->window, 0);
  DM_Destroy(plain->window, 0);
  EXPECT_EQ(KDS_End(), 0);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The window offers the individual settings exactly while the store holds
// geometry objects; the mode follows a change at the next refresh.
TEST_F(PrefenvTest, IndividualModeFollowsTheStore) {
  ASSERT_EQ(KGS_Init(), 0);
  DM_ID individual = Id("W_KV_PreferencesEnvironment.GB_Individual");
  ASSERT_EQ(KV_PrefenvInitMask(), 0);
  // The store is still empty at this first filling, so the group is hidden and disabled.
  EXPECT_FALSE(BdmGetBoolean(individual, DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(individual, DMA_sensitive, 0));
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  ASSERT_EQ(KGS_Create(GT_POINT, 0, "P1", &changed, &local, &global, &unique), 0);
  // The name handed back by KGS_Create is the caller's to free.
  StrFreeF2(&unique, __FILE__, __LINE__);
  // Opened before the update, because the refresh acts only while the window is shown.
  DM_OpenWindow(Id("W_KV_PreferencesEnvironment"));
  KV_UpdateAnalysis(16);  // the refresh registered by the first filling, while shown
  EXPECT_TRUE(BdmGetBoolean(individual, DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(individual, DMA_sensitive, 0));
  // The individual colour: old palette colour 4 on its button.
  int r = 0, g = 0, b = 0;
  ASSERT_EQ(
      KV_PrefmanShownColour(
          Id("W_KV_PreferencesEnvironment.GB_Individual.GB_IndColors.BI_IndColor"), &r, &g, &b),
      0);
  EXPECT_EQ((std::vector<int>{r, g, b}), Rgb(CM_GetOldGuiColor(4)));
  EXPECT_EQ(KGS_End(), 0);
}

}  // namespace KORVEL_UNITY_ID
