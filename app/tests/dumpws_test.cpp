// Workspace pictures written by DumpWorkspaces, read back with libpng: the
// batch picture against the manikins' skins projected through the default
// view, one file per workspace, and the failure codes.
#include "app/core/dumpws.h"

#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/core/zoomlights.h"
#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"
#include "base/cm_interface.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/gl/testing/kgl_testing.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/png_file.h"
#include "testsupport/view_projection.h"

namespace KORVEL_UNITY_ID {

using korvel_test::PixelBox;
using korvel_test::ViewProjection;

const unsigned char kBackground[3] = {0, 0, 51};

using korvel_test::Png;
using korvel_test::ReadPng;

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class DumpWsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    korvel_test::UseSoftwareRendering();
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KDS_Init(0), 0);
    ASSERT_EQ(KV_GraphAdminInit(), 0);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp_);
    KV_WspSetDisplayHooks(nullptr);
    KV_EndStartScene();
    while (tWspContext* w = KV_GetAllExistingWspCntxts()) DM_Destroy(w->window, 0);
    for (const std::string& f : files_) std::remove(f.c_str());
    KV_GraphAdminFree();
    EXPECT_EQ(KDS_End(), 0);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  // A file in the test's temporary directory, removed afterwards.
  std::string File(const std::string& name) {
    const std::string path =
        ::testing::TempDir() + "dumpws_" + std::to_string(getpid()) + "_" + name;
    files_.push_back(path);
    return path;
  }
  std::string Dump(const std::string& name) {
    Tcl_Obj* words[2] = {Tcl_NewStringObj("DumpWorkspaces", -1),
                         Tcl_NewStringObj(name.c_str(), -1)};
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    const int rc = Tcl_EvalObjv(interp_, 2, words, 0);
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
    return rc == TCL_OK ? Tcl_GetStringResult(interp_) : "error";
  }

  long man_ = 0;
  Tcl_Interp* interp_ = nullptr;
  std::vector<std::string> files_;
};

// With no workspace the job's picture shows every manikin, seen in the
// default view's direction and framed: no drawn pixel on the border, the
// scene filling the picture, the proportions of the skins' points projected
// through the default view.  The second manikin stands beside the first
// along the picture's horizontal (x - y); the first stays active.
TEST_F(DumpWsTest, BatchPictureFramesEveryManikinInTheDefaultViewsDirection) {
  tWspContext context{};
  context.clientWidth = 1024;
  context.clientHeight = 768;
  KDS_ViewData3D view{};
  ASSERT_EQ(KV_InitDefaultView(&context, &view), 0);
  const ViewProjection projection = ViewProjection::Of(view);
  std::vector<t3DPoint> skins = korvel_test::ManikinSkinPoints(man_);
  ASSERT_FALSE(skins.empty());
  // The default view's window cuts the standing Man's upper body off (it
  // looks at the origin, the level of his feet).
  EXPECT_FALSE(korvel_test::InsidePicture(projection.box(skins), 1024, 768));
  auto framed = [&](const std::string& name) {
    const std::string png = File(name);
    ASSERT_EQ(Dump(png), "0");
    const Png picture = ReadPng(png);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 1024);
    EXPECT_EQ(picture.height, 768);
    const PixelBox drawn = korvel_test::ForegroundBox(picture.rgb, 1024, 768, kBackground);
    std::string why;
    EXPECT_TRUE(korvel_test::FramedInPicture(drawn, projection.box(skins), 1024, 768, 0.4, &why))
        << name << ": " << why;
  };
  framed("batch_man.png");

  long other = 0;
  ASSERT_EQ(korvel_test::CreateTypologyManikin("Woman", &other, GENDER_WOMAN), KVSERR_OK);
  long root = 0;
  ASSERT_EQ(KVS_MapName2Id(other, MPM_BODYPOINT, "GHZ", &root), KVSERR_OK);
  const t3DPoint shift{500, -500, 0};
  ASSERT_EQ(KVS_TranslateManikin(other, AM_INCREMENTAL, &shift, root), KVSERR_OK);
  ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  const std::vector<t3DPoint> second = korvel_test::ManikinSkinPoints(other);
  ASSERT_FALSE(second.empty());
  const PixelBox alone = projection.box(skins);
  skins.insert(skins.end(), second.begin(), second.end());
  ASSERT_GT((projection.box(skins).right - projection.box(skins).left) - (alone.right - alone.left),
            50)
      << "the second manikin widens the scene";
  framed("batch_both.png");

  long active = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_EQ(active, man_);
}

// The manikin that the display shows, with a skin material that emits no
// light of its own, for the hook of the batch picture.  The record is made
// when the picture's workstation is current.
long g_shownId = 0;
KDS_Manikin g_shown = nullptr;
int DisplayShown(KDS_Workst ws, int, int show) {
  if (!show) return KDS_Manikin_UnDisplay(g_shown, ws);
  if (!g_shown) {
    if (int32_t rc = KDS_Manikin_Create(g_shownId, &g_shown)) return rc;
    const tFullMaterial matte{
        {0.2f, 0.2f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    ColorMaterial* material = nullptr;
    if (CM_CreateFromFullMaterial(&matte, &material) != 0) return 1;
    const int32_t rc = KDS_Manikin_SetDefaultColorMaterial(g_shown, material);
    CM_Destroy(&material);
    if (rc) return rc;
  }
  return KDS_Manikin_Display(g_shown, ws);
}

// The batch picture is lit: a manikin whose skin only reflects light shows
// its shape in many shades (unlit, it is one flat colour), bright where its
// surface faces the viewer's lights and dark where it turns away.
TEST_F(DumpWsTest, BatchPictureIsLit) {
  g_shownId = man_;
  const tGAManikin record{static_cast<int>(man_), 7};
  ASSERT_EQ(KV_GraphAdminInsertManikin(&record), 0);
  tWspDisplayHooks hooks{};
  hooks.displayManikin = DisplayShown;
  KV_WspSetDisplayHooks(&hooks);

  const std::string png = File("lit.png");
  const std::string result = Dump(png);
  KV_WspSetDisplayHooks(nullptr);
  KDS_Manikin_Delete(&g_shown);
  ASSERT_EQ(result, "0");
  const Png picture = ReadPng(png);
  ASSERT_TRUE(picture.ok);
  std::vector<int> greys;
  for (std::size_t k = 0; k + 2 < picture.rgb.size(); k += 3) {
    const unsigned char* p = &picture.rgb[k];
    if (p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2]) continue;
    EXPECT_EQ(p[0], p[1]);  // white lights on a white skin: greys
    EXPECT_EQ(p[1], p[2]);
    if (p[0] != p[1] || p[1] != p[2]) break;
    greys.push_back(p[0]);
  }
  ASSERT_GT(greys.size(), 10000u) << "the manikin is drawn";
  std::sort(greys.begin(), greys.end());
  const std::size_t levels = std::unique(greys.begin(), greys.end()) - greys.begin();
  EXPECT_GT(levels, 50u);
  EXPECT_GT(greys.back(), 200);
  EXPECT_LT(greys.front(), 100);
}

// Open workspaces are written each at its own size: one to the name given,
// several to <stem>_1, <stem>_2 in the order they were opened.
TEST_F(DumpWsTest, EveryWorkspaceToItsOwnFile) {
  tWspContext* first = nullptr;
  ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, &first), 0);
  ASSERT_NE(first->workstation, nullptr);
  const std::string single = File("one.png");
  ASSERT_EQ(Dump(single), "0");
  Png one = ReadPng(single);
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.width, first->clientWidth);
  EXPECT_EQ(one.height, first->clientHeight);

  tWspContext* second = nullptr;
  ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, &second), 0);
  const std::string name = File("two.png");
  const std::string n1 = File("two_1.png"), n2 = File("two_2.png");
  ASSERT_EQ(Dump(name), "0");
  EXPECT_FALSE(Exists(name));
  const Png p1 = ReadPng(n1), p2 = ReadPng(n2);
  ASSERT_TRUE(p1.ok);
  ASSERT_TRUE(p2.ok);
  EXPECT_EQ(p1.width, first->clientWidth);
  EXPECT_EQ(p2.width, second->clientWidth);
  // The workspaces show no manikin yet (their display hooks are not
  // registered here): the default background only.
  EXPECT_TRUE(korvel_test::ForegroundBox(p2.rgb, p2.width, p2.height, kBackground).empty());
}

// The format comes from the extension; the name is never read as
// ImageMagick syntax (format prefixes, pipes, scene ranges).
TEST_F(DumpWsTest, NamesFormatsAndFailures) {
  const std::string jpeg = File("png:x[1].jpg");
  ASSERT_EQ(Dump(jpeg), "0");
  std::ifstream in(jpeg, std::ios::binary);
  unsigned char magic[2] = {0, 0};
  in.read(reinterpret_cast<char*>(magic), 2);
  EXPECT_EQ(magic[0], 0xff);
  EXPECT_EQ(magic[1], 0xd8);

  struct Case {
    std::string name;
    std::string result;
  };
  const std::string dir = ::testing::TempDir();
  const Case cases[] = {
      {"", "2"},
      {File("noextension"), "2"},
      {File("picture.nosuchformat"), "2"},
      {dir + "dumpws_" + std::to_string(getpid()) + "_dir/.png", "2"},
      {dir + "no_such_dir_" + std::to_string(getpid()) + "/x.png", "196"},
      {dir, "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dump(c.name), c.result) << c.name;
    if (!c.name.empty() && c.name != dir) {
      EXPECT_FALSE(Exists(c.name)) << c.name;
    }
  }
  EXPECT_EQ(Dump(File("written.png") + "/"), "2");

  // A display that is not started says so.
  ASSERT_EQ(KDS_End(), 0);
  const std::string late = File("late.png");
  EXPECT_EQ(Dump(late), "8");
  EXPECT_FALSE(Exists(late));
  ASSERT_EQ(KDS_Init(0), 0);
}

}  // namespace KORVEL_UNITY_ID
