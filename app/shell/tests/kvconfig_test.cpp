// Configuration files at start-up: the load order of the system, site and
// user files and their results, the option functions of the full pass, and
// the WORKSPACES and COLOR_DEFINITIONS sections.
#include "app/core/kvconfig.h"
#include "korvel_source_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvworkspace.h"
#include "app/core/optsections.h"
#include "app/core/prefman.h"
#include "app/posture/h30model.h"
#include "app/posture/motionranges.h"
#include "app/posture/optangle.h"
#include "app/shell/prefenv.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/kvcolmat.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "graphic/kdsinit.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "misc/cfg_scanner.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

const std::string kPublic = "KORVEL_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\nPUBLIC = 1\n";
const std::string kPrivate = "KORVEL_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\nPUBLIC = 0\n";

// A section that records the word each file gives it.
std::vector<std::string> g_read;
int ProbeRead(int) {
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  while (int kind = CFG_GetToken(buffer)) {
    if (kind == CFG_TOKEN_WORD && std::strcmp(buffer, "ENDSECTION") == 0) return 0;
    if (kind == CFG_TOKEN_WORD) g_read.push_back(buffer);
  }
  return 2;
}
int ProbeWrite(std::FILE*) { return 0; }
std::string Probe(const std::string& word) {
  return "SECTION \"PROBE_88\"\n" + word + "\nENDSECTION\n";
}

int g_sysDefaults = 0, g_changed = 0;
void SysDefaults() { ++g_sysDefaults; }
int Changed(void*) {
  ++g_changed;
  return 0;
}

class ConfigLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      ASSERT_EQ(CFG_RegisterCfgHandler("PROBE_88", CFG_KIND_BOTH, ProbeWrite, ProbeRead), 0);
      registered = true;
    }
    dir_.write("runtime/.keep", "");
    g_read.clear();
    g_sysDefaults = g_changed = 0;
    KV_ConfigSetOptionHooks(SysDefaults, Changed);
    KV_ConfigSetSkipUserFile(0);
  }
  void TearDown() override {
    KV_ConfigSetOptionHooks(nullptr, nullptr);
    KV_ConfigSetSkipUserFile(0);
  }
  void Files(const char* system, const char* site, const char* user) {
    auto put = [this](const char* name, const char* word) {
      std::remove(dir_.file(name).c_str());
      if (!word) return;
      dir_.write(name, std::strcmp(word, "broken") == 0 ? kPublic + "SECTION \"PROBE_88\" "
                                                        : kPublic + Probe(word));
    };
    put("runtime/system_nt.korvelrc", system);
    put("runtime/site_nt.korvelrc", site);
    put("home/korvelng.rc", user);
  }
  TempDir dir_;
  ScopedEnv profile_{"KORVEL_RT_PROFILE", dir_.path()};
  ScopedEnv home_{"HOME", dir_.file("home")};
  ScopedEnv userProfile_{"USERPROFILE", std::nullopt};
};

TEST_F(ConfigLoadTest, OrderResultsAndOptions) {
  struct Case {
    const char *system, *site, *user;
    int skipUser, early;
    int result;
    std::vector<std::string> read;
    int sysDefaults, changed, systemMissing, siteMissing;
  };
  const Case cases[] = {
      {"sys", "site", "user", 0, 0, 0, {"sys", "site", "user"}, 1, 1, 0, 0},
      {"sys", "site", "user", 0, 1, 0, {"sys", "site", "user"}, 0, 0, 0, 0},  // early
      {"sys", "site", "user", 1, 0, 0, {"sys", "site"}, 1, 1, 0, 0},  // "-C": applied all the same
      {"broken", "site", "user", 0, 0, 295, {}, 0, 0, 0, 0},
      {"sys", "broken", "user", 0, 0, 244, {"sys"}, 0, 0, 0, 0},
      {"sys", "site", "broken", 0, 0, 244, {"sys", "site"}, 1, 1, 0, 0},
      {nullptr, "site", "user", 0, 0, 0, {"site", "user"}, 1, 1, 1, 0},
      {"sys", nullptr, nullptr, 0, 0, 0, {"sys"}, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system ? c.system : "-") + " " + (c.site ? c.site : "-") + " " +
                 (c.user ? c.user : "-") + " skip " + std::to_string(c.skipUser) + " early " +
                 std::to_string(c.early));
    Files(c.system, c.site, c.user);
    g_read.clear();
    g_sysDefaults = g_changed = 0;
    KV_ConfigSetSkipUserFile(c.skipUser);
    EXPECT_EQ(KV_LoadConfiguration(c.early), c.result);
    EXPECT_EQ(g_read, c.read);
    EXPECT_EQ(g_sysDefaults, c.sysDefaults);
    EXPECT_EQ(g_changed, c.changed);
    EXPECT_EQ(KV_ConfigSystemFileMissing(), c.systemMissing);
    EXPECT_EQ(KV_ConfigSiteFileMissing(), c.siteMissing);
  }
}

// A file that cannot be applied whole is told with its name, the line
// where reading stopped and why, and what was applied before it; the early
// load tells nothing, and a file that loads leaves nothing to tell.
TEST_F(ConfigLoadTest, AFaultIsToldWithTheFileTheLineAndWhatWasApplied) {
  Files("sys", "site", nullptr);
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> read;  // of the user file
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"no header", Probe("user"), {},
       {", line 1: the file must begin with the lines KORVEL_CONFIGURATION_FILE",
        "none of its settings were applied."}},
      {"a section left open", kPrivate + Probe("user") + "SECTION \"PROBE_88\"\nmore\n",
       {"user", "more"},
       {": the file ends inside section \"PROBE_88\", which begins on line 8 and has no "
        "ENDSECTION; its settings and those before it were applied."}},
      {"a stray word in a section", kPrivate + "SECTION \"STRAY\"\nENDSECTION\n" + Probe("user") +
       "SECTION \"NO_HANDLER\"\nx = 1\nENDSECTION\n" + "SECTION \"PROBE_88\"\nlast ENDSECTIONS\n",
       {"user", "last", "ENDSECTIONS"},
       {": the file ends inside section \"PROBE_88\", which begins on line 13"}},
      {"no section", kPrivate + Probe("user") + "\nstray\n", {"user"},
       {", line 9: a SECTION \"NAME\" was expected here. The settings before line 9 were applied"}},
      {"an unknown section",
       kPrivate + Probe("user") + "SECTION \"STARTUP_OPTION\"\nPOSTURE_MODEL = \"steh\"\nENDSECTION\n",
       {"user"},
       {", line 8: the section \"STARTUP_OPTION\" is not one this program reads; its settings "
        "were skipped."}},
      {"whole", kPrivate + Probe("user"), {"user"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string user = dir_.write("home/korvelng.rc", c.text);
    EXPECT_EQ(KV_LoadConfiguration(1), c.said.empty() ? 0 : 244);
    EXPECT_STREQ(KV_ConfigLoadProblems(), "") << "the early load tells nothing";
    g_read.clear();
    EXPECT_EQ(KV_LoadConfiguration(0), c.said.empty() ? 0 : 244);
    std::vector<std::string> expected = {"sys", "site"};
    expected.insert(expected.end(), c.read.begin(), c.read.end());
    EXPECT_EQ(g_read, expected);
    const std::string said = KV_ConfigLoadProblems();
    if (c.said.empty()) EXPECT_EQ(said, "");
    for (const std::string& part : c.said)
      EXPECT_NE(said.find(part), std::string::npos) << said;
    if (!c.said.empty()) EXPECT_EQ(said.rfind("Configuration file " + user, 0), 0u) << said;
  }
  // A file that is there and cannot be read is told, not passed over (root
  // reads every file: the check needs another user).
  if (geteuid() != 0) {
    const std::string user = dir_.write("home/korvelng.rc", kPrivate + Probe("user"));
    ASSERT_EQ(chmod(user.c_str(), 0), 0);
    EXPECT_EQ(KV_LoadConfiguration(0), 244);
    EXPECT_NE(std::string(KV_ConfigLoadProblems()).find(user + " cannot be read (Permission denied)"),
              std::string::npos)
        << KV_ConfigLoadProblems();
  }
}

std::string Slurp(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  if (!f) return text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// A save keeps the earlier file, comments and all, as "<name>.bak".
TEST_F(ConfigLoadTest, ASaveKeepsTheEarlierFileAsABackup) {
  const std::string earlier = kPrivate + "# my own note\n" + Probe("user");
  const std::string path = dir_.write("home/korvelng.rc", earlier);
  ASSERT_EQ(CFG_SaveConfiguration(path.c_str(), 1), 0);
  EXPECT_EQ(Slurp(path + ".bak"), earlier);
  EXPECT_EQ(Slurp(path).find("# my own note"), std::string::npos);
  const std::string second = Slurp(path);
  ASSERT_EQ(CFG_SaveConfiguration(path.c_str(), 1), 0);
  EXPECT_EQ(Slurp(path + ".bak"), second) << "the newest earlier file";
}

// ---------------------------------------------------------------- sections

class ConfigSectionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    static bool registered = false;
    if (!registered) {
      ASSERT_EQ(KV_InitWinCfg(), 0);
      ASSERT_EQ(KV_OldColorsInit(), 0);
      registered = true;
    }
    // A second registration fails.
    EXPECT_EQ(KV_InitWinCfg(), 23);
    EXPECT_EQ(KV_OldColorsInit(), 23);
  }
  void TearDown() override {
    while (tWspContext* w = KV_GetAllExistingWspCntxts()) {
      if (w->window && BdmGetClass(w->window) == DMC_window) {
        DM_Destroy(w->window, 0);
      } else {
        RemoveWspCntxt(w);
        DestroyWspCntxt(&w);
      }
    }
    ShellTest::TearDown();
  }
  int Load(const std::string& text) {
    return CFG_LoadConfiguration(dir_.write("c.rc", text).c_str(), 0);
  }
  std::vector<tWspContext*> Workspaces() {
    std::vector<tWspContext*> v;
    tWspContext* head = KV_GetAllExistingWspCntxts();
    for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next) v.push_back(c);
    return v;
  }
  TempDir dir_;
};

TEST_F(ConfigSectionTest, WorkspacesGrowAndShrink) {
  ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, nullptr), 0);
  // NUM = 3 on one workspace: two more, then sized by the lines.
  ASSERT_EQ(
      Load(kPrivate + "SECTION \"WORKSPACES\"\nNUM = 3\nWSP = 1, 2, 50, 21\nWSP = 3, 4, 51, 22\n"
                      "WSP = 5, 6, 52.4, 23\nENDSECTION\n"),
      0);
  std::vector<tWspContext*> w = Workspaces();
  ASSERT_EQ(w.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(BdmGetInteger(w[k]->window, DMA_xleft, 0), 1 + 2 * k);
    EXPECT_EQ(BdmGetInteger(w[k]->window, DMA_ytop, 0), 2 + 2 * k);
    EXPECT_EQ(BdmGetInteger(w[k]->window, DMA_width, 0), 50 + k);
    EXPECT_EQ(BdmGetInteger(w[k]->window, DMA_height, 0), 21 + k);
  }
  // NUM = 1 on three: the first two in list order are taken off the screen.
  ASSERT_EQ(Load(kPrivate + "SECTION \"WORKSPACES\"\nNUM = 1\nWSP = 9, 9, 60, 30\nENDSECTION\n"),
            0);
  w = Workspaces();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_FALSE(BdmGetBoolean(w[0]->window, DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(w[1]->window, DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(w[2]->window, DMA_visible, 0));
  EXPECT_EQ(BdmGetInteger(w[0]->window, DMA_width, 0), 60);  // lines go in list order
  // Malformed lines and sections.
  EXPECT_EQ(Load(kPrivate + "SECTION \"WORKSPACES\"\nNUM = 3\nWSP = 1, 2, 3\nENDSECTION\n"), 6);
  EXPECT_EQ(Load(kPrivate + "SECTION \"WORKSPACES\"\nNUM 3\nENDSECTION\n"), 2);
  EXPECT_EQ(Load(kPrivate + "SECTION \"WORKSPACES\"\nCOUNT = 3\nENDSECTION\n"), 2);
  // A number of workspaces outside 1 to 40 opens and hides nothing.
  for (const char* n : {"0", "-2", "41", "1e9"})
    EXPECT_EQ(Load(kPrivate + "SECTION \"WORKSPACES\"\nNUM = " + n + "\nENDSECTION\n"), 2) << n;
  EXPECT_EQ(Workspaces().size(), 3u);
  EXPECT_TRUE(BdmGetBoolean(w[2]->window, DMA_visible, 0));
}

TEST_F(ConfigSectionTest, OnlyThreeDimensionalWorkspacesAreWritten) {
  ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, nullptr), 0);
  tWspContext* camera = nullptr;
  ASSERT_EQ(CreateWspCntxt(&camera), 0);
  camera->input.type = KV_WSP_CAMERA;
  InsertWspCntxt(camera);
  tWspContext* second = nullptr;
  ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, &second), 0);
  BdmSetInteger(second->window, DMA_xleft, 0, 7);
  const std::string path = dir_.file("saved.rc");
  ASSERT_EQ(CFG_SaveConfiguration(path.c_str(), 1), 0);
  const std::string text = TempDir::read(path);
  const std::size_t at = text.find("SECTION \"WORKSPACES\"");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string body = text.substr(at, text.find("ENDSECTION", at) - at);
  EXPECT_NE(body.find("NUM = 2\n"), std::string::npos) << body;
  std::size_t lines = 0;
  for (std::size_t p = body.find("WSP = "); p != std::string::npos; p = body.find("WSP = ", p + 1))
    ++lines;
  EXPECT_EQ(lines, 2u);
  EXPECT_NE(body.find("WSP = 7, "), std::string::npos) << body;
  // A public file holds no workspaces.
  ASSERT_EQ(CFG_SaveConfiguration(path.c_str(), 0), 0);
  EXPECT_EQ(TempDir::read(path).find("WORKSPACES"), std::string::npos);
}

TEST_F(ConfigSectionTest, ColourDefinitions) {
  tFullMaterial before{};
  ASSERT_EQ(CM_GetFullMaterial(CM_GetOldGuiColor(5), &before), 0);
  const std::string colour = "0.1 0.2 0.3 1, 0.4 0.5 0.6 1, 0 0 0 1, 0 0 0 1";
  struct Case {
    std::string body;
    int result;
  };
  const Case cases[] = {
      {"NUMBER_OF_COLORS = 0\n", 2},
      {"NUMBER_OF_COLORS = 65\n", 2},
      {"NUMBER_OF_COLORS = 1\nCOLOR = 64, " + colour + "\n", 2},
      {"NUMBER_OF_COLORS = 1\nCOLOR = -1, " + colour + "\n", 2},
      {"NUMBER_OF_COLORS = 2\nCOLOR = 5, " + colour + "\n", 2},  // fewer entries than counted
      {"NUMBER_OF_COLORS = 1\nCOLOUR = 5, " + colour + "\n", 2},
      {"NUMBER_OF_COLORS = 1\nCOLOR = 5, " + colour + "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(Load(kPublic + "SECTION \"COLOR_DEFINITIONS\"\n" + c.body + "ENDSECTION\n"),
              c.result);
  }
  tFullMaterial after{};
  ASSERT_EQ(CM_GetFullMaterial(CM_GetOldGuiColor(5), &after), 0);
  EXPECT_FLOAT_EQ(after.diffuse[0], 0.4f);
  EXPECT_FLOAT_EQ(after.diffuse[2], 0.6f);
  EXPECT_FLOAT_EQ(after.ambient[1], 0.2f);
  // Written back: 64 colours, slot 5 with the colour read.
  const std::string path = dir_.file("colours.rc");
  ASSERT_EQ(CFG_SaveConfiguration(path.c_str(), 0), 0);
  const std::string text = TempDir::read(path);
  EXPECT_NE(text.find("NUMBER_OF_COLORS = 64\n"), std::string::npos);
  EXPECT_NE(text.find("COLOR = 5, 0.100000 0.200000 0.300000 1.000000, 0.400000"),
            std::string::npos);
  EXPECT_NE(text.find("COLOR = 63, "), std::string::npos);
  // The slot as it was.
  ColorMaterial* restore = nullptr;
  CMU_ColorFullMaterial(&before, &restore);
  CM_SetOldGuiColor(5, restore);
  CM_Destroy(&restore);
}

// The colour dialog's custom colours as the section's first twenty slots,
// through the hooks the program installs at start-up.
TEST_F(ConfigSectionTest, ColourDefinitionsWithTheCustomColours) {
  KV_ConfigSetCustomColorHooks(
      [](int slot) { return KV_ColMat_GetCustomColorMaterial(slot); },
      [](int slot, const ColorMaterial* c) { KV_ColMat_SetCustomColorMaterial(slot, c); });
  ColorMaterial* green = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0, 1, 0, &green), 0);
  ColorMaterial* keep3 = nullptr;
  ColorMaterial* keep7 = nullptr;
  ColorMaterial* keep30 = nullptr;
  CM_CreateFromCM(KV_ColMat_GetCustomColorMaterial(3), &keep3);
  CM_CreateFromCM(CM_GetOldGuiColor(7), &keep7);
  CM_CreateFromCM(CM_GetOldGuiColor(30), &keep30);
  ASSERT_EQ(KV_ColMat_SetCustomColorMaterial(3, green), 0);
  // Written: slot 3 is the custom colour, slot 4 the old colour.
  const std::string path = dir_.file("custom.rc");
  ASSERT_EQ(CFG_SaveConfiguration(path.c_str(), 0), 0);
  const std::string text = TempDir::read(path);
  EXPECT_NE(text.find("COLOR = 3, 0.000000 0.000000 0.000000 1.000000, 0.000000 1.000000 "
                      "0.000000 1.000000"),
            std::string::npos)
      << text;
  // Read: slot 7 reaches custom colour number 7, slot 30 (no custom colour)
  // only the old colours.
  const std::string colour = "0.1 0.2 0.3 1, 0.4 0.5 0.6 1, 0 0 0 1, 0 0 0 1";
  ASSERT_EQ(Load(kPublic + "SECTION \"COLOR_DEFINITIONS\"\nNUMBER_OF_COLORS = 2\nCOLOR = 7, " +
                 colour + "\nCOLOR = 30, " + colour + "\nENDSECTION\n"),
            0);
  tFullMaterial full{};
  ASSERT_EQ(CM_GetFullMaterial(KV_ColMat_GetCustomColorMaterial(7), &full), 0);
  EXPECT_FLOAT_EQ(full.diffuse[0], 0.4f);
  EXPECT_EQ(KV_ColMat_GetCustomColorMaterial(30), nullptr);
  ASSERT_EQ(CM_GetFullMaterial(CM_GetOldGuiColor(30), &full), 0);
  EXPECT_FLOAT_EQ(full.diffuse[2], 0.6f);
  // As it was.
  KV_ColMat_SetCustomColorMaterial(3, keep3);
  KV_ColMat_SetCustomColorMaterial(7, keep7);
  CM_SetOldGuiColor(7, keep7);
  CM_SetOldGuiColor(30, keep30);
  for (ColorMaterial** c : {&green, &keep3, &keep7, &keep30}) CM_Destroy(c);
  KV_ConfigSetCustomColorHooks(nullptr, nullptr);
}

// The shipped system file holds the built-in colours as they are.
TEST(ConfigShipped, SystemFileColoursAreTheBuiltInOnes) {
  const std::string text =
      TempDir::read(std::string(KORVEL_SOURCE_DIR) + "/runtime/system_nt.korvelrc");
  ASSERT_NE(text.find("SECTION \"COLOR_DEFINITIONS\""), std::string::npos);
  for (int i : {0, 17, 63}) {
    const std::size_t at = text.find("COLOR = " + std::to_string(i) + ", ");
    ASSERT_NE(at, std::string::npos) << i;
    float v[16];
    const char* p = text.c_str() + at + std::strlen("COLOR = ") + std::to_string(i).size() + 2;
    for (float& x : v) {
      char* end = nullptr;
      x = std::strtof(p, &end);
      p = end;
      while (*p == ',' || *p == ' ') ++p;
    }
    tFullMaterial m{};
    ASSERT_EQ(CM_GetFullMaterial(CM_GetOldGuiColor(i), &m), 0);
    EXPECT_NEAR(v[4], m.diffuse[0], 1e-6) << i;
    EXPECT_NEAR(v[5], m.diffuse[1], 1e-6) << i;
    EXPECT_NEAR(v[6], m.diffuse[2], 1e-6) << i;
  }
}

// Loads `files` in order as the program does at start-up (the early pass
// with the start-up sections, then the dialog, every section of the
// initialisation chain and the full pass) and saves the settings into `out`
// as a file of the type the last file has.  0, or the step that failed.
int RoundTripLoadAndSave(const std::vector<std::string>& files, const std::string& out) {
  cfg_detail::reset();
  SetApplicationName(1);
  if (KVS_Init() != KVSERR_OK) return 90;
  if (KDS_Init(0) != 0) return 91;
  if (!DM_Initialize(nullptr, nullptr, 0) || KV_OptionsEarlyInit() != 0) return 92;
  for (const std::string& file : files)
    if (int rc = CFG_LoadConfiguration(file.c_str(), 1)) return 100 + rc;
  const std::string dialog = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
  if (!DM_LoadDialog(dialog.c_str(), 0)) return 93;
  static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
  DM_BindFunctions(kCanvas, 1, 0, 0, 0);
  if (KV_InitEventHandling() != 0) return 94;
  for (int (*init)() : {KV_InitWinCfg, KV_OptionsInit, KV_OldColorsInit, KV_PrefmanInit,
                        KV_PrefenvInit, KV_BackgroundColorInit, KV_MotionRangesSetupInit,
                        KV_OptimalAnglesInit, KV_H30PostureModelInit})
    if (init() != 0) return 95;
  for (const std::string& file : files)
    if (int rc = CFG_LoadConfiguration(file.c_str(), 0)) return 110 + rc;
  if (int rc = CFG_SaveConfiguration(out.c_str(), CFG_GetWriteType4Reading())) return 130 + rc;
  return 0;
}

// RoundTripLoadAndSave in a forked copy of the test process, so that each
// load starts from the program's defaults; its exit code.
int RoundTripInChild(const std::vector<std::string>& files, const std::string& out,
                     const std::string& profile) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The installing user's file goes into the test's own directory.
    setenv("KORVEL_RT_PROFILE", profile.c_str(), 1);
    _exit(RoundTripLoadAndSave(files, out));
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The settings a saved file holds: per section (in file order) its entry
// lines, sorted.  A setting is a key and its value, not the place of its
// line: the manikin materials, for one, are kept newest first and so come
// out in reverse order on every save.
std::vector<std::pair<std::string, std::vector<std::string>>> RoundTripSettings(
    const std::string& text) {
  std::vector<std::pair<std::string, std::vector<std::string>>> sections;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("SECTION \"", 0) == 0)
      sections.push_back({line, {}});
    else if (!sections.empty() && line != "ENDSECTION")
      sections.back().second.push_back(line);
  }
  for (auto& section : sections) std::sort(section.second.begin(), section.second.end());
  return sections;
}

// Every shipped configuration file survives load, save and load, read as at
// start-up (the site file after the system file): the file saved after the
// load loads again and gives the same settings, and no section is lost.
TEST(ConfigShipped, LoadSaveLoadKeepsTheSettings) {
  const std::string runtime = std::string(KORVEL_SOURCE_DIR) + "/runtime/";
  const std::string system = runtime + "system_nt.korvelrc";
  const struct {
    const char* name;
    std::vector<std::string> before;  // the files read before it
  } shipped[] = {{"system_nt.korvelrc", {}}, {"site_nt.korvelrc", {system}}};
  for (const auto& file : shipped) {
    SCOPED_TRACE(file.name);
    TempDir dir;
    dir.write("runtime/.keep", "");
    const std::string once = dir.file("once.rc"), twice = dir.file("twice.rc");
    std::vector<std::string> first = file.before, second = file.before;
    first.push_back(runtime + file.name);
    second.push_back(once);
    ASSERT_EQ(RoundTripInChild(first, once, dir.path()), 0);
    ASSERT_EQ(RoundTripInChild(second, twice, dir.path()), 0);
    const std::string saved = TempDir::read(once);
    EXPECT_EQ(RoundTripSettings(TempDir::read(twice)), RoundTripSettings(saved));
    const std::string text = TempDir::read(runtime + file.name);
    for (std::size_t at = text.find("\nSECTION \""); at != std::string::npos;
         at = text.find("\nSECTION \"", at + 1)) {
      const std::string head = text.substr(at + 1, text.find('"', at + 10) - at);
      EXPECT_NE(saved.find(head + "\n"), std::string::npos) << head;
    }
  }
}

}  // namespace KORVEL_UNITY_ID
