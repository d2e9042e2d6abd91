// Main-window services: saving and loading configuration files by user
// class, the camera calibration window without a calibration, and the
// calibration transform window (the fit, its messages, the point file).
#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/core/optsections.h"
#include "app/tests/shell_fixture.h"
#include "app/vehicle/camviews.h"
#include "app/vehicle/configfiles.h"
#include "app/vehicle/eichtrans.h"
#include "base/host.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

std::string Login() {
  char name[80] = "";
  BaseGetUserName(name, sizeof name);
  return name;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class VehicleTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(profile_.file("runtime"));
    cfg_detail::reset();
    KV_OptionsResetState();
  }
  void TearDown() override {
    KV_EichTransLegControl(3);
    cfg_detail::reset();
    KV_OptionsResetState();
    ShellTest::TearDown();
  }
  enum UserClass { kInstallation, kExpert, kNormal };
  void BeUser(UserClass c) {
    profile_.write("runtime/instuser.log", (c == kInstallation ? Login() : "someone-else") + "\n");
    cfg_detail::reset();
    KV_OptionsResetState();
    DM_ID users = Id("W_KV_SetExpertUser.LB_Users");
    BdmSetInteger(users, DMA_itemcount, 0, 0);
    if (c == kExpert) BdmAppLBEntry(users, Login().c_str());
  }
  std::string Shown() const {
    std::string text;
    for (const std::string& line : shown_.lines) text += line;
    return text;
  }

  TempDir profile_, home_, dir_;
  ScopedEnv profileEnv_{"KORVEL_RT_PROFILE", profile_.path()};
  ScopedEnv homeEnv_{"HOME", home_.path()};
  ScopedEnv userProfile_{"USERPROFILE", std::nullopt};
};

TEST_F(VehicleTest, DefaultConfigurationGoesWhereTheUserClassAndAnswerSay) {
  const struct {
    UserClass user;
    int button;  // pressed in question 48 (0: no question expected)
    bool site, userFile;
  } cases[] = {
      {kNormal, 0, false, true},       {kInstallation, 1, true, false},
      {kInstallation, 2, false, true}, {kInstallation, 3, false, false},
      {kExpert, 1, true, false},       {kExpert, 3, false, false},
  };
  const std::string site = profile_.file("runtime/site_nt.korvelrc");
  const std::string user = home_.file("korvelng.rc");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "user " << c.user << " button " << c.button);
    std::filesystem::remove(site);
    std::filesystem::remove(user);
    BeUser(c.user);
    modals_ = 0;
    shown_ = {};
    PressBox(c.button ? c.button : 1);
    EXPECT_EQ(KV_SaveDefaultConfigFile(), 0);
    EXPECT_EQ(modals_, c.button ? 1 : 0);
    if (c.button) {
      EXPECT_EQ(shown_.buttons, (std::vector<std::string>{"Public", "Private", "Cancel"}));
    }
    EXPECT_EQ(Exists(site), c.site);
    EXPECT_EQ(Exists(user), c.userFile);
  }
}

// A default configuration that cannot be written names the file and why:
// a home folder that is not there, and (for a user the permissions bind) one
// that may not be written in.
TEST_F(VehicleTest, DefaultConfigurationThatCannotBeWrittenSaysWhy) {
  BeUser(kNormal);
  struct Case {
    std::string home;
    std::string cause;
  };
  std::vector<Case> cases = {
      {home_.file("gone"), "the folder " + home_.file("gone") + " does not exist"}};
  const std::string locked = home_.file("locked");
  ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
  if (geteuid() != 0)
    cases.push_back({locked, "permission denied: you may not write in the folder " + locked});
  // A home on a read-only file system, where one can be mounted.
  const std::string readOnly = home_.file("readonly");
  ASSERT_EQ(mkdir(readOnly.c_str(), 0700), 0);
  const bool mounted = ::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
  if (mounted)
    cases.push_back({readOnly, "the folder " + readOnly + " is on a read-only file system"});
  struct Unmount {
    bool on;
    std::string at;
    ~Unmount() {
      if (on) ::umount2(at.c_str(), MNT_DETACH);
    }
  } unmount{mounted, readOnly};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    ScopedEnv home{"HOME", c.home};
    shown_ = {};
    PressBox(1);
    EXPECT_EQ(KV_SaveDefaultConfigFile(), 24);
    EXPECT_NE(Shown().find(c.home + "/korvelng.rc cannot be written: " + c.cause),
              std::string::npos)
        << Shown();
  }
}

TEST_F(VehicleTest, ChosenConfigurationFileIsConfirmedAndChecked) {
  BeUser(kNormal);
  const std::string path = dir_.write("mine.rc", "old");
  PressBox(2);  // No to "exists already"
  EXPECT_EQ(KV_SaveAConfigFileTo(path.c_str()), 0);
  EXPECT_EQ(TempDir::read(path), "old");
  PressBox(1);  // Yes
  EXPECT_EQ(KV_SaveAConfigFileTo(path.c_str()), 0);
  EXPECT_NE(TempDir::read(path), "old");

  const std::string fresh = dir_.file("fresh.rc");
  EXPECT_EQ(KV_SaveAConfigFileTo(fresh.c_str()), 0);
  EXPECT_TRUE(Exists(fresh));
  EXPECT_EQ(KV_SaveAConfigFileTo((dir_.path() + "/missing/dir/x.rc").c_str()), 322);

  // The installation user's cancel writes nothing.
  BeUser(kInstallation);
  PressBox(3);
  const std::string other = dir_.file("other.rc");
  EXPECT_EQ(KV_SaveAConfigFileTo(other.c_str()), 0);
  EXPECT_FALSE(Exists(other));

  // Loading what was saved shows the load message; a missing file is 244.
  std::string texts;
  answer_ = [&](DM_ID box) {
    const int count = BdmGetInteger(box, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_statictext) texts += BdmGetStringEx(c, DMA_text, 0, 0);
    }
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  };
  EXPECT_EQ(KV_LoadAConfigFileFrom(fresh.c_str()), 0);
  EXPECT_NE(texts.find("was loaded"), std::string::npos) << texts;
  EXPECT_EQ(KV_LoadAConfigFileFrom(dir_.file("none.rc").c_str()), 244);
}

TEST_F(VehicleTest, CameraCalibrationWithoutCalibrationEmptiesTheFields) {
  const char* fields[] = {"GB_Position.ET_x",  "GB_Position.ET_y",       "GB_Position.ET_z",
                          "GB_Center.ET_x",    "GB_Center.ET_y",         "GB_Center.ET_z",
                          "GB_Upvector.ET_x",  "GB_Upvector.ET_y",       "GB_Upvector.ET_z",
                          "GB_Angles.ET_x",    "GB_Angles.ET_y",         "GB_Dimension.ET_x",
                          "GB_Dimension.ET_y", "GB_Filename.ET_Filename"};
  for (const char* f : fields)
    BdmSetString(Id((std::string("W_KV_CameraCalibration.GB_Border.") + f).c_str()), DMA_content, 0,
                 "x");
  EXPECT_EQ(KV_CameraCalInit(), 0);
  for (const char* f : fields)
    EXPECT_STREQ(BdmGetStringEx(Id((std::string("W_KV_CameraCalibration.GB_Border.") + f).c_str()),
                                DMA_content, 0, 0),
                 "")
        << f;
  // Row 1 is the header.
  KV_CameraViewsRemoveEntry(1);
  EXPECT_EQ(BdmGetInteger(Id("W_KV_CameraViews.TF_Images"), DMA_rowcount, 0), 1);
}

// ---------------------------------------------------------------- calibration

using Points = std::vector<std::array<double, 3>>;

class EichTransTest : public VehicleTest {
 protected:
  DM_ID Table(int set) {
    return Id(set == 0 ? "W_KV_EichTransform.GB_WorldCoord.TF_Coord"
                       : "W_KV_EichTransform.GB_MeasCoord.TF_Coord");
  }
  void Fill(int set, const Points& points) {
    DM_ID t = Table(set);
    BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(points.size() + 1));
    for (std::size_t k = 0; k < points.size(); ++k) {
      BdmSetStringIdx(t, DMA_content, k + 2, 1, "p");
      for (int i = 0; i < 3; ++i)
        BdmSetStringIdx(t, DMA_content, k + 2, i + 2, std::to_string(points[k][i]).c_str());
    }
  }
  Points Read(int set) {
    DM_ID t = Table(set);
    Points points;
    for (int row = 2; row <= BdmGetInteger(t, DMA_rowcount, 0); ++row) {
      std::array<double, 3> p{};
      for (int i = 0; i < 3; ++i) p[i] = std::stod(BdmGetStringIdx(t, DMA_content, row, i + 2));
      points.push_back(p);
    }
    return points;
  }
  int Compute() {
    shown_ = {};
    PressBox(1);
    return KV_EichTransCompute();
  }
};

// Seeded similarity transforms (measured = inverse of world): the fit must
// carry every measured point onto its world point and give the scale.
TEST_F(EichTransTest, FitRecoversSeededSimilarityTransforms) {
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> unit(-1, 1), scaleOf(0.5, 2), coord(-500, 500);
  // Scales within the 3 % tolerance of 1 are taken as 1 by design.
  auto drawScale = [&] {
    double s = 1;
    while (std::fabs(s - 1) < 0.05) s = scaleOf(random);
    return s;
  };
  std::uniform_int_distribution<int> pairs(3, 10);
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    // A random rotation from a unit quaternion.
    double q[4] = {unit(random), unit(random), unit(random), unit(random)};
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& v : q) v /= norm;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double R[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    const double s = drawScale();
    const double t[3] = {coord(random), coord(random), coord(random)};
    const int n = pairs(random);
    Points measured, world;
    for (int k = 0; k < n; ++k) {
      std::array<double, 3> m{coord(random), coord(random), coord(random)}, p{};
      for (int i = 0; i < 3; ++i)
        p[i] = s * (R[i][0] * m[0] + R[i][1] * m[1] + R[i][2] * m[2]) + t[i];
      measured.push_back(m);
      world.push_back(p);
    }
    Fill(0, world);
    Fill(1, measured);
    // The tables hold two decimals: the fit is checked on what they hold.
    world = Read(0);
    measured = Read(1);
    const int rc = Compute();
    ASSERT_TRUE(rc == 43 || rc == 46) << rc;
    ASSERT_EQ(KV_EichTransCheck(), 0);
    double scale = 0;
    ASSERT_EQ(KV_EichTransGetMatrix(nullptr, &scale), 0);
    EXPECT_NEAR(scale, s, 1e-4 * s);
    for (int k = 0; k < n; ++k) {
      double p[3] = {measured[k][0], measured[k][1], measured[k][2]};
      KV_EichTransform(&p[0], &p[1], &p[2]);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], world[k][i], 0.05) << k;
    }
  }
}

TEST_F(EichTransTest, ScaleMessagesAndFailureMap) {
  const Points triangle = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
  Fill(0, triangle);
  Fill(1, triangle);
  EXPECT_EQ(Compute(), 43);
  Fill(1, {{0, 0, 0}, {50, 0, 0}, {0, 50, 0}});
  EXPECT_EQ(Compute(), 46);
  EXPECT_NE(Shown().find("2.00"), std::string::npos) << Shown();
  EXPECT_EQ(KV_EichTransCheck(), 0);

  const struct {
    Points world, measured;
    int message;
  } failures[] = {
      {{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, 255},
      {{{0, 0, 0}, {0, 0, 0}, {0, 100, 0}}, triangle, 257},
      {{{0, 0, 0}, {100, 0, 0}}, {{0, 0, 0}, {100, 0, 0}}, 258},
      {triangle, {{0, 0, 0}, {100, 0, 0}, {0, 300, 0}}, 259},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.message);
    Fill(0, f.world);
    Fill(1, f.measured);
    EXPECT_EQ(Compute(), f.message);
    EXPECT_EQ(KV_EichTransCheck(), 1);
  }
  // A cell without a number stops the computation silently.
  Fill(0, triangle);
  BdmSetStringIdx(Table(0), DMA_content, 3, 2, "abc");
  modals_ = 0;
  EXPECT_EQ(KV_EichTransCompute(), 1);
  EXPECT_EQ(modals_, 0);
}

TEST_F(EichTransTest, FileRoundTripAndRefusedFilesLeaveTheTables) {
  const Points world = {{1.5, 2, 3}, {100, 0, 0}, {0, 100, -7.25}, {10, 20, 30}};
  const Points measured = {{0, 0, 0}, {50, 0, 0}, {0, 50, 0}, {5, 10, 15}};
  Fill(0, world);
  Fill(1, measured);
  const std::string path = dir_.file("trans.txt");
  ASSERT_EQ(KV_EichTransSaveFile(path.c_str()), 0);
  const std::string text = TempDir::read(path);
  EXPECT_EQ(
      text.rfind("EICHTRANS_VER_1_2\nNUMCOORD = 4\nWORLD = 0, 1.500000, 2.000000, 3.000000\n", 0),
      0u)
      << text;
  EXPECT_FALSE(Exists(path + ".tmp"));
  Fill(0, {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}});
  Fill(1, {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}});
  ASSERT_EQ(KV_EichTransLoadFile(path.c_str()), 0);
  EXPECT_EQ(Read(0), world);
  EXPECT_EQ(Read(1), measured);
  EXPECT_STREQ(BdmGetStringIdx(Table(0), DMA_content, 2, 1), "---");
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_EichTransform.PB_Compute"), DMA_sensitive, 0));
  EXPECT_EQ(KV_EichTransCheck(), 1);  // loading does not compute

  // An existing file answered No stays.
  PressBox(2);
  Fill(0, {{1, 1, 1}, {2, 2, 2}, {3, 3, 4}});
  EXPECT_EQ(KV_EichTransSaveFile(path.c_str()), 0);
  EXPECT_EQ(TempDir::read(path), text);
  Fill(0, world);

  const std::string body =
      "NUMCOORD = 3\nWORLD = 0, 1, 2, 3\nWORLD = 1, 4, 5, 6\n"
      "WORLD = 2, 7, 8, 9\nMEAS = 0, 1, 2, 3\nMEAS = 1, 4, 5, 6\n"
      "MEAS = 2, 7, 8, 9\n";
  const struct {
    std::string text;
    int message;
  } refused[] = {
      {"EICHTRANS_VER_1_1\n" + body, 399},
      {"EICHTRANS_VER_1_0\n" + body, 399},
      {"EICHTRANS_VER_2_0\n" + body, 83},
      {"12 " + body, 83},
      {"EICHTRANS_VER_1_2\nNUMCOORD = 2\n", 1},
      {"EICHTRANS_VER_1_2\nNUMCOORD = 11\n", 1},
      {"EICHTRANS_VER_1_2\n" + body.substr(body.find("WORLD")), 83},  // no NUMCOORD
      {"EICHTRANS_VER_1_2\nNUMCOORD = 4\n" + body.substr(body.find("WORLD")), 83},
      {"EICHTRANS_VER_1_2\n" + body + "WORLD = 10, 1, 2, 3\n", 83},
      {"EICHTRANS_VER_1_2\n" + body + "MEAS 0, 1, 2, 3\n", 83},
      {"EICHTRANS_VER_1_2\n" + body + "MEAS = 0, 1, 2\n", 83},
      {"EICHTRANS_VER_1_2\n" + body + "COLOUR = 1\n", 83},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.text);
    const std::string file = dir_.write("bad.txt", r.text);
    PressBox(1);
    EXPECT_EQ(KV_EichTransLoadFile(file.c_str()), r.message);
    EXPECT_EQ(Read(0), world);
    EXPECT_EQ(Read(1), measured);
  }
  EXPECT_EQ(KV_EichTransLoadFile(dir_.file("none.txt").c_str()), 13);
  // Unwritable place.
  EXPECT_EQ(KV_EichTransSaveFile((dir_.path() + "/no/such/dir.txt").c_str()), 24);
}

TEST_F(EichTransTest, PointInputAddsUpToTenPointsAndChecksFields) {
  DM_ID x = Id("W_KV_EichTransPointInput.GB_Coord.ET_x");
  DM_ID y = Id("W_KV_EichTransPointInput.GB_Coord.ET_y");
  DM_ID z = Id("W_KV_EichTransPointInput.GB_Coord.ET_z");
  DM_ID name = Id("W_KV_EichTransPointInput.GB_Name.ET_GenName");
  PressBox(1);
  EXPECT_EQ(KV_EichTransAdd(0, 0), 2);  // no point in the fields
  BdmSetString(x, DMA_content, 0, "abc");
  EXPECT_EQ(KV_EichTransETChanged(x, 1), 43);
  EXPECT_STREQ(BdmGetStringEx(x, DMA_content, 0, 0), "");
  BdmSetString(name, DMA_content, 0, "");
  BdmSetString(x, DMA_content, 0, "1.234");
  EXPECT_EQ(KV_EichTransETChanged(x, 1), 0);
  EXPECT_STREQ(BdmGetStringEx(name, DMA_content, 0, 0), "---");
  BdmSetString(y, DMA_content, 0, "2");
  BdmSetString(z, DMA_content, 0, "-3");
  for (int k = 0; k < 10; ++k) ASSERT_EQ(KV_EichTransAdd(0, 0), 0) << k;
  EXPECT_EQ(BdmGetInteger(Table(0), DMA_rowcount, 0), 11);
  EXPECT_STREQ(BdmGetStringIdx(Table(0), DMA_content, 2, 2), "1.23");
  EXPECT_STREQ(BdmGetStringIdx(Table(0), DMA_content, 11, 4), "-3.00");
  EXPECT_EQ(KV_EichTransAdd(0, 0), 254);
  EXPECT_EQ(BdmGetInteger(Table(0), DMA_rowcount, 0), 11);
  // A name that names nothing.
  BdmSetString(name, DMA_content, 0, "NO_SUCH_POINT");
  EXPECT_EQ(KV_EichTransETChanged(name, 4), 1);
}

}  // namespace KORVEL_UNITY_ID

// ---------------------------------------------------------------- the logo

#include <cassert>

#include <Magick++.h>

#include "app/vehicle/manlogo.h"
#include "graphic/kdsmanikin.h"

namespace KORVEL_UNITY_ID {

class LogoTest : public WorkspaceSceneTest {
 protected:
  void TearDown() override {
    KDS_Manikin_FreeLogoImage();
    KDS_LogoData none{};
    none.scaleX = none.scaleY = 1;
    KDS_Manikin_SetLogoData(&none);
    WorkspaceSceneTest::TearDown();
  }
  // A red-and-blue PNG of 64 × 32 pixels.
  std::string Png(const std::string& name) {
    Magick::Image image(Magick::Geometry(64, 32), Magick::Color("red"));
    image.draw(Magick::DrawableRectangle(32, 0, 63, 31));
    image.magick("PNG");
    const std::string path = home_.file(name);
    image.write(path);
    return path;
  }
  void Enter(const char* field, const std::string& text) {
    BdmSetString(Id((std::string("W_KV_ManikinLogo.GB_LogoDef.") + field).c_str()), DMA_content, 0,
                 text.c_str());
  }
  std::string Text(const char* field) {
    return BdmGetStringEx(Id((std::string("W_KV_ManikinLogo.GB_LogoDef.") + field).c_str()),
                          DMA_content, 0, 0);
  }
  void On(bool on) {
    BdmSetBoolean(Id("W_KV_ManikinLogo.RB_LogoOn"), DMA_active, 0, on);
    BdmSetBoolean(Id("W_KV_ManikinLogo.RB_LogoOff"), DMA_active, 0, !on);
  }
  TempDir home_;
  ScopedEnv homeEnv_{"HOME", home_.path()};
  ScopedEnv userProfile_{"USERPROFILE", std::nullopt};
};

TEST_F(LogoTest, PictureScaleAndOffsetReachTheDisplay) {
  PressBox(1);
  Png("logo.png");
  Enter("ET_Logo", "logo.png");  // a bare name: the home directory
  Enter("ET_ScalX", "2");
  Enter("ET_ScalY", "0.5");
  Enter("ET_OffsetX", "10");
  Enter("ET_OffsetY", "-5");
  On(true);
  ASSERT_EQ(KV_SetLogoParameter(), 0);
  EXPECT_EQ(Text("ET_Logo"), home_.file("logo.png"));
  KDS_LogoData data{};
  ASSERT_EQ(KDS_Manikin_GetLogoData(&data), 0);
  EXPECT_EQ(data.on, 1);
  EXPECT_EQ(data.scaleX, 2);
  EXPECT_EQ(data.scaleY, 0.5);
  EXPECT_EQ(data.offsetX, 10);
  EXPECT_EQ(data.offsetY, -5);
  ASSERT_NE(data.image, nullptr);
  EXPECT_EQ(static_cast<Magick::Image*>(data.image)->columns(), 64u);
  // The manikin was recompiled with the picture (a picture the display
  // cannot use is dropped while compiling).
  KDS_Workst_Update(workspace_->workstation);
  KDS_LogoData after{};
  KDS_Manikin_GetLogoData(&after);
  EXPECT_EQ(after.active, 1);

  // The window shows the record; the off switch with an empty field frees
  // the picture.
  Enter("ET_ScalX", "");
  ASSERT_EQ(KV_GetLogoParameter(), 0);
  EXPECT_EQ(Text("ET_ScalX"), "2.00");
  EXPECT_EQ(Text("ET_OffsetY"), "-5.00");
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_ManikinLogo.RB_LogoOn"), DMA_active, 0));
  Enter("ET_Logo", "");
  On(false);
  ASSERT_EQ(KV_SetLogoParameter(), 0);
  ASSERT_EQ(KDS_Manikin_GetLogoData(&data), 0);
  EXPECT_EQ(data.on, 0);
  EXPECT_EQ(data.image, nullptr);
}

TEST_F(LogoTest, RefusedInputKeepsTheLogo) {
  PressBox(1);
  const std::string png = Png("logo.png");
  const std::string text = home_.write("text.png", "not a picture at all\n");
  const std::string svg = home_.write(
      "logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>\n");
  On(true);
  const struct {
    std::string file;
    int result;
  } cases[] = {{"", 14}, {text, 573}, {svg, 573}, {home_.file("none.png"), 221}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Enter("ET_Logo", c.file);
    EXPECT_EQ(KV_SetLogoParameter(), c.result);
    KDS_LogoData data{};
    KDS_Manikin_GetLogoData(&data);
    EXPECT_EQ(data.image, nullptr);
  }
  // A scale field that is no number falls back to 1; a scale of 0 is
  // refused by the display, which keeps 1.
  Enter("ET_Logo", png);
  Enter("ET_ScalX", "abc");
  Enter("ET_ScalY", "0");
  EXPECT_EQ(KV_SetLogoParameter(), 215);
  EXPECT_EQ(Text("ET_ScalX"), "1.0");
  KDS_LogoData data{};
  KDS_Manikin_GetLogoData(&data);
  EXPECT_EQ(data.scaleX, 1);
  EXPECT_EQ(data.scaleY, 1);
}

}  // namespace KORVEL_UNITY_ID

// ---------------------------------------------------------- maximum forces

#include "app/core/kvupdate.h"
#include "app/vehicle/maxforce.h"
#include "base/memory.h"

namespace KORVEL_UNITY_ID {

class MaxForceWindowTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    PressBox(1);
    DM_OpenWindow(Id("W_KV_MaxForces"));
    ASSERT_EQ(KV_MaxForceInit(), 0);
  }
  void TearDown() override {
    KV_MaxForceClose();
    WorkspaceSceneTest::TearDown();
  }
  void Type(const char* field, const char* text) {
    BdmSetString(Id((std::string("W_KV_MaxForces.GB_Task.") + field).c_str()), DMA_content, 0,
                 text);
  }
  std::string Result(const char* field) {
    return BdmGetStringEx(Id((std::string("W_KV_MaxForces.GB_Result.") + field).c_str()),
                          DMA_content, 0, 0);
  }
  long Point(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  std::string OneDecimal(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
  }
  DM_ID Entry(int k) {  // the detail entries after the group's two head lines
    return BdmGetObject(Id("W_KV_MaxForces.GB_Details"), DMA_child, static_cast<DM_UInt>(k + 2));
  }
};

TEST_F(MaxForceWindowTest, ForcesAreThePercentageOfTheKernelsAndFollowThePosture) {
  const double down[3] = {0, 0, -1};
  const t3DVector up{0, 0, 1};
  Type("ET_Joint", "GHUR");
  EXPECT_EQ(KV_MaxForceJointModified(), 43);  // no body point and direction yet
  Type("ET_BodyPoint", "GSPR");
  EXPECT_EQ(KV_MaxForceBPModified(), 43);
  ASSERT_EQ(KV_MaxForceSetDirection(down), 0);
  double passive = 0, active = 0;
  t3DVector support{};
  long count = 0;
  tMaxForceJointMoment* records = nullptr;
  ASSERT_EQ(KVS_GetMaxForce(man_, Point("GHUR"), Point("GSPR"), &up, &passive, &active, &support,
                            &count, &records),
            KVSERR_OK);
  ASSERT_GT(count, 0);
  EXPECT_EQ(Result("ET_MaxPassiveForce"), OneDecimal(passive));
  EXPECT_EQ(Result("ET_MaxActiveForce"), OneDecimal(active));
  DM_ID first = Entry(1);
  ASSERT_NE(first, 0u);
  const std::string moment100 = BdmGetStringEx(DM_PathToID(first, "ST_CurMoment"), DMA_text, 0, 0);
  const int bar100 = BdmGetInteger(DM_PathToID(first, "GB_RelativeMoment"), DMA_userdata, 0);
  const double m = std::sqrt(records[0].moment.x * records[0].moment.x +
                             records[0].moment.y * records[0].moment.y +
                             records[0].moment.z * records[0].moment.z);
  EXPECT_EQ(moment100, OneDecimal(m));
  EXPECT_EQ(bar100, KV_MaxForceRelativeMoment(m, records[0].maxMoment));
  MemFreeF2(&records, __FILE__, __LINE__);

  // 50 %: forces and moments halved, the bars stay.
  DM_ID menu = Id("W_KV_MaxForces.GB_Task.MT_ForceExertion");
  ASSERT_EQ(KV_SetMTItem(menu, 50), 0);
  ASSERT_EQ(KV_MaxForceTypeModified(), 0);
  EXPECT_EQ(Result("ET_MaxPassiveForce"), OneDecimal(passive / 2));
  EXPECT_EQ(Result("ET_MaxActiveForce"), OneDecimal(active / 2));
  EXPECT_EQ(Entry(1), first) << "the entries are reused";
  EXPECT_EQ(BdmGetString(DM_PathToID(first, "ST_CurMoment"), DMA_text, 0), OneDecimal(m / 2));
  EXPECT_EQ(BdmGetInteger(DM_PathToID(first, "GB_RelativeMoment"), DMA_userdata, 0), bar100);

  // A posture change recomputes while the window is shown, reusing the
  // entries; a new body point rebuilds them.
  t3DAngle bent{0, 40, 0};
  ASSERT_EQ(KVS_MoveJoint(man_, Point("GKNR"), &bent, AM_ABSOLUTE), KVSERR_OK);
  const std::string before = Result("ET_MaxPassiveForce");
  KV_UpdateAnalysis(1);
  EXPECT_NE(Result("ET_MaxPassiveForce"), before);
  EXPECT_EQ(Entry(1), first);
  Type("ET_BodyPoint", "GFBR");
  ASSERT_EQ(KV_MaxForceBPModified(), 0);
  EXPECT_NE(Entry(1), first) << "rebuilt for the new body point";

  // A zero direction: 332, the field red, the results gone.
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(KV_MaxForceSetDirection(zero), 43);
  EXPECT_EQ(Result("ET_MaxPassiveForce"), "");
  EXPECT_EQ(BdmGetColorIdx(Id("W_KV_MaxForces.GB_Task.GB_Direction.ET_Direction"), DMA_bgc, 0, 0),
            Id("BaseGui_Color_Red"));
}

TEST_F(MaxForceWindowTest, RefusedNamesAndTheRelativeMomentClamp) {
  Type("ET_Joint", "GHZ");
  EXPECT_EQ(KV_MaxForceJointModified(), 8010);
  EXPECT_EQ(BdmGetColorIdx(Id("W_KV_MaxForces.GB_Task.ET_Joint"), DMA_bgc, 0, 0),
            Id("BaseGui_Color_Red"));
  Type("ET_Joint", "NOSUCH");
  EXPECT_EQ(KV_MaxForceJointModified(), 99);
  Type("ET_Joint", "ghur");  // upper-cased on the second try
  EXPECT_EQ(KV_MaxForceJointModified(), 43);
  EXPECT_EQ(BdmGetColorIdx(Id("W_KV_MaxForces.GB_Task.ET_Joint"), DMA_bgc, 0, 0),
            Id("KV_ET_Background"));
  // No result shown: another force exertion type computes nothing.
  EXPECT_EQ(KV_MaxForceTypeModified(), 0);

  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double m, max;
    int share;
  } cases[] = {{5, 10, 50}, {10, 10, 100}, {30, 10, 100}, {5, 0, 0},
               {5, inf, 0}, {5, nan, 0},   {nan, 10, 0},  {0.004, 1, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(KV_MaxForceRelativeMoment(c.m, c.max), c.share) << c.m << " / " << c.max;
}

}  // namespace KORVEL_UNITY_ID

// -------------------------------------------- picking the maximum force task

#include "geom/individual_name.h"

namespace KORVEL_UNITY_ID {

class MaxForcePickTest : public MaxForceWindowTest {
 protected:
  int Pick(int (*work)(KDS_InputList*), const char* name) {
    KDS_InputList list{};
    KDS_InputElem e{};
    e.kind = KDS_INPUT_MANIKIN;
    e.payload.manikin.manId = static_cast<int32_t>(man_);
    std::string copy = name;
    e.payload.manikin.name = &copy[0];
    list.count = 1;
    list.first = &e;
    return work(&list);
  }
  bool Shown(const char* button) {
    return BdmGetBoolean(Id((std::string("W_KV_MaxForces.GB_Task.") + button).c_str()), DMA_visible,
                         0);
  }
  std::string Field(const char* field) {
    return BdmGetStringEx(Id((std::string("W_KV_MaxForces.GB_Task.") + field).c_str()), DMA_content,
                          0, 0);
  }
};

// The joint is picked first, then the body point at once; "GHZ" and parts
// that name no body point leave the picking running.
TEST_F(MaxForcePickTest, JointThenBodyPointArePicked) {
  ASSERT_EQ(KV_MaxForceSelectJointInit(), 0);
  EXPECT_TRUE(Shown("PB_StopJoint"));
  EXPECT_FALSE(Shown("PB_SelectJoint"));
  EXPECT_EQ(Pick(KV_MaxForceJointPicked, "GHZ"), 0);
  EXPECT_EQ(Pick(KV_MaxForceJointPicked, "NOT_A_PART"), 0);
  EXPECT_EQ(Field("ET_Joint"), "");
  EXPECT_TRUE(Shown("PB_StopJoint"));

  EXPECT_EQ(Pick(KV_MaxForceJointPicked, "GHUR"), 0);
  EXPECT_NE(Field("ET_Joint"), "");
  EXPECT_FALSE(Shown("PB_StopJoint"));
  EXPECT_TRUE(Shown("PB_SelectJoint"));
  EXPECT_TRUE(Shown("PB_StopBP")) << "the body point is picked next";
  EXPECT_EQ(Pick(KV_MaxForceBPPicked, "GSPR"), 43) << "no direction yet";
  EXPECT_NE(Field("ET_BodyPoint"), "");
  EXPECT_FALSE(Shown("PB_StopBP"));
  EXPECT_TRUE(Shown("PB_SelectBP"));
  const double down[3] = {0, 0, -1};
  EXPECT_EQ(KV_MaxForceSetDirection(down), 0) << "the picked joint and body point are used";
  EXPECT_NE(Result("ET_MaxPassiveForce"), "");

  // Stop ends a running picking and changes no field.
  ASSERT_EQ(KV_MaxForceSelectBPInit(), 0);
  EXPECT_TRUE(Shown("PB_StopBP"));
  EXPECT_EQ(KV_MaxForceSelectCancel(), 0);
  EXPECT_FALSE(Shown("PB_StopBP"));
  EXPECT_NE(Result("ET_MaxPassiveForce"), "");
  EXPECT_EQ(KV_MaxForceJointPicked(nullptr), 3);
}

// The calibration point input refuses a name that several store objects
// answer to (one's name, another's individual name).
TEST_F(MaxForcePickTest, CalibrationPointNameSharedBySeveralObjects) {
  DM_ID name = Id("W_KV_EichTransPointInput.GB_Name.ET_GenName");
  BdmSetString(name, DMA_content, 0, "P_Scene");
  EXPECT_EQ(KV_EichTransETChanged(name, 4), 0);
  EXPECT_EQ(
      std::stod(BdmGetStringEx(Id("W_KV_EichTransPointInput.GB_Coord.ET_y"), DMA_content, 0, 0)),
      kPoint.y);
  ASSERT_EQ(KGS_SetIndividualName(segment_, "P_Scene"), 0);
  shown_ = {};
  EXPECT_EQ(KV_EichTransETChanged(name, 4), 132);
  EXPECT_EQ(modals_ > 0, true);
  ASSERT_EQ(KGS_SetIndividualName(segment_, ""), 0);
  EXPECT_EQ(KV_EichTransETChanged(name, 4), 0);
}

}  // namespace KORVEL_UNITY_ID
