// The body-builder hand-over with the stand-in program of the build's bin/.
#include "misc/anthro/start_bb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/filestat.h"
#include "base/memory.h"
#include "misc/anthro/adf_file.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

bool Ends(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool Exists(const std::string& path) { return FileExists(path.c_str()) == 1; }

class Handover : public kvs_test::KvsSession {
 protected:
  Handover() : tmp_("TMP_DIR", dir_.path()), bin_("KORVEL_BIN", KORVEL_BIN_DIR) {
    startbb::setPollSeconds(0.02f);
  }
  ~Handover() override { startbb::setPollSeconds(3.0f); }

  std::string Name(int mode) {
    char buffer[256];
    EXPECT_EQ(KV_StartBBBuildExchangeFilename(mode, buffer, sizeof buffer), 0);
    return buffer;
  }
  double Measure(long man, const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYMEAS, name, &id), KVSERR_OK);
    tAnthroIDList all{};
    EXPECT_EQ(KVS_CalcBodyMeasures(man, BMD_ALL_MEASURES, &all), KVSERR_OK);
    double v = -1;
    for (int i = 0; i < all.count; ++i)
      if (all.ids[i] == id) v = all.values[i];
    tListObject o{};
    o.bodyMeasIds = all;
    DestroyListObjectCont(&o, LT_BODYMEAS_W_IDS);
    return v;
  }
  static int Count() {
    tListObject all{};
    EXPECT_EQ(KVS_GetAllManikins(&all.manikins), KVSERR_OK);
    const int n = all.manikins.count;
    DestroyListObjectCont(&all, LT_MANIKINS);
    return n;
  }

  TempDir dir_;
  ScopedEnv tmp_;
  ScopedEnv bin_;
};

TEST_F(Handover, ExchangeNamesLieInAPrivateDirectory) {
  {
    ScopedEnv pid("KORVEL_PID", "4711");
    const std::string b0 = Name(0), b1 = Name(1);
    EXPECT_TRUE(Ends(b0, "/B04711.bodydims")) << b0;
    EXPECT_TRUE(Ends(b1, "/B14711.bodydims")) << b1;
    EXPECT_EQ(b0.rfind(dir_.path() + "/korvelbb_", 0), 0u) << b0;
    EXPECT_TRUE(FileIsDirectory(b0.substr(0, b0.rfind('/')).c_str()));
  }
  {
    ScopedEnv pid("KORVEL_PID", std::nullopt);
    const std::string b0 = Name(0);
    EXPECT_TRUE(Ends(b0, "/B0" + std::to_string(getpid()) + ".bodydims")) << b0;
    ASSERT_NE(std::getenv("KORVEL_PID"), nullptr);
    EXPECT_EQ(std::string(std::getenv("KORVEL_PID")), std::to_string(getpid()));
  }
  char buffer[256] = "x";
  EXPECT_EQ(KV_StartBBBuildExchangeFilename(3, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(KV_StartBBBuildExchangeFilename(0, nullptr, 10), 0);
}

TEST_F(Handover, ExchangeFilesCopyASavedBodyDimensionFileOrWriteOne) {
  const long man = Create("Man");
  const std::string b1 = Name(1);
  char adf[256];
  KV_ADFFileBuildName(b1.c_str(), adf);
  EXPECT_EQ(KV_StartBBCreateExchangeFile(0, b1.c_str()), 10);
  EXPECT_EQ(KV_StartBBCreateExchangeFile(man, ""), 14);
  ASSERT_EQ(KV_StartBBCreateExchangeFile(man, b1.c_str()), 0);
  EXPECT_TRUE(Exists(b1));
  tADFFileData data{};
  EXPECT_EQ(KV_ADFFileRead(adf, &data), 0);
  MemFreeF2(&data.measures, __FILE__, __LINE__);
  MemFreeF2(&data.list, __FILE__, __LINE__);
  // A saved data set hands its own body-dimension file over.
  const std::string saved = dir_.file("saved.bodydims");
  ASSERT_EQ(KVS_SaveDataSet(man, saved.c_str(), DST_BODYMEAS), KVSERR_OK);
  char savedAdf[256];
  KV_ADFFileBuildName(saved.c_str(), savedAdf);
  dir_.write("saved.ADF", "the saved body-dimension file\n");
  ASSERT_EQ(KV_StartBBCreateExchangeFile(man, b1.c_str()), 0);
  EXPECT_EQ(TempDir::read(adf), "the saved body-dimension file\n");
  // Mode 1 keeps the data set and its body-dimension file, mode 0 not.
  ASSERT_EQ(KV_StartBBLogFileWrite(b1.c_str(), 5000), 0);
  EXPECT_EQ(KV_StartBBLogFileRead(b1.c_str()), 5000);
  KV_StartBBDeleteTmpFiles(1, b1.c_str());
  EXPECT_EQ(KV_StartBBLogFileRead(b1.c_str()), 202);
  EXPECT_TRUE(Exists(b1));
  EXPECT_TRUE(Exists(adf));
  KV_StartBBDeleteTmpFiles(0, b1.c_str());
  EXPECT_FALSE(Exists(b1));
  EXPECT_FALSE(Exists(adf));
}

TEST_F(Handover, LogFiles) {
  const std::string b0 = Name(0);
  EXPECT_EQ(KV_StartBBLogFileRead(""), 14);
  EXPECT_EQ(KV_StartBBLogFileWrite("", 0), 14);
  EXPECT_EQ(KV_StartBBLogFileRead(b0.c_str()), 202);
  char log[256];
  KV_StartBBLogFileBuildName(b0.c_str(), log);
  EXPECT_TRUE(Ends(log, ".LOG")) << log;
  dir_.write(std::string(log).substr(dir_.path().size() + 1), "no number\n");
  EXPECT_EQ(KV_StartBBLogFileRead(b0.c_str()), 202);
  ASSERT_EQ(KV_StartBBLogFileWrite(b0.c_str(), 10), 0);
  EXPECT_EQ(TempDir::read(log), "10\n");
  EXPECT_EQ(KV_StartBBLogFileWrite(dir_.file("no/such/dir/B0.bodydims").c_str(), 0), 293);
}

int g_updates = 0;
void Update() { ++g_updates; }

TEST_F(Handover, TheStandInEditsTheManikinAndTheEnvironmentComesBack) {
  const long man = Create("Man");
  const std::string b1 = Name(1);
  ASSERT_EQ(KV_StartBBCreateExchangeFile(man, b1.c_str()), 0);
  const double stl = Measure(man, "STL");
  const std::string edits = dir_.write("edits", "STL " + std::to_string(stl + 30.0) + "\n");
  ScopedEnv edit("KORVEL_MORPHACK_EDITS", edits);
  ScopedEnv fort6("FORT6", "before");
  ScopedEnv print("FOR_PRINT", std::nullopt);
  g_updates = 0;
  ASSERT_EQ(KV_StartBB(1, b1.c_str(), Update), 0);
  EXPECT_GE(g_updates, 1);
  EXPECT_STREQ(std::getenv("FORT6"), "before");
  EXPECT_STREQ(std::getenv("FOR_PRINT"), "");
  EXPECT_NE(startbb::lastCommandLine().find("morphackng\" 1 \"" + b1 + "\""), std::string::npos)
      << startbb::lastCommandLine();
  ASSERT_EQ(KV_StartBBLogFileRead(b1.c_str()), 0);
  int created = -1;
  ASSERT_EQ(KV_StartBBResultInterpretation(b1.c_str(), &created, nullptr, nullptr), 0);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(Count(), 1);
  EXPECT_NEAR(Measure(man, "STL"), stl + 30.0, 0.5);
}

TEST_F(Handover, AnotherGenderBackMakesANewManni) {
  const long woman = Create("Woman", GENDER_WOMAN);
  const std::string b1 = Name(1);
  ASSERT_EQ(KVS_SaveDataSet(woman, b1.c_str(), DST_BODYMEAS), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(woman), KVSERR_OK);
  const long man = Create("Man");
  int created = 0;
  ASSERT_EQ(KV_StartBBResultInterpretation(b1.c_str(), &created, nullptr, nullptr), 0);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(Count(), 1);
  long active = -1;
  ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_NE(active, man);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(active, &state), KVSERR_OK);
  EXPECT_EQ(state.gender, GENDER_WOMAN);
  kvsFreeString(&state.shoeModel);
  long phpt = -1;
  t3DPoint p{1, 1, 1};
  ASSERT_EQ(KVS_MapName2Id(active, MPM_BODYPOINT, "PHPT", &phpt), KVSERR_OK);
  ASSERT_EQ(KVS_GetBodyPointCoords(active, phpt, &p), KVSERR_OK);
  EXPECT_NEAR(std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z), 0.0, 1e-6);
  // The caller's delete function decides.
  Create("Man");
  auto refuse = [](long) -> long { return 77; };
  EXPECT_EQ(KV_StartBBResultInterpretation(b1.c_str(), &created, refuse, nullptr), 77);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(KV_StartBBResultInterpretation(dir_.file("none").c_str(), &created, nullptr, nullptr),
            13);
}

TEST_F(Handover, APathWithShellWordsStartsNothingButTheProgram) {
  const std::string strange = dir_.path() + "/a\"; touch x #";
  ASSERT_EQ(mkdir(strange.c_str(), 0700), 0);
  const std::string path = strange + "/B0.bodydims";
  TempDir cwd;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(cwd.path().c_str()), 0);
  const int code = KV_StartBB(0, path.c_str(), nullptr);
  ASSERT_EQ(chdir(old), 0);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(KV_StartBBLogFileRead(path.c_str()), 0);
  EXPECT_TRUE(Exists(path));
  EXPECT_FALSE(Exists(cwd.file("x")));
  EXPECT_FALSE(Exists(dir_.file("x")));
}

TEST_F(Handover, AMissingProgramIsReported) {
  TempDir empty;
  ScopedEnv bin("KORVEL_BIN", empty.path());
  ScopedEnv fort6("FORT6", "kept");
  EXPECT_EQ(KV_StartBB(1, Name(1).c_str(), nullptr), 202);
  EXPECT_STREQ(std::getenv("FORT6"), "kept");
  EXPECT_EQ(KV_StartBB(1, "", nullptr), 14);
}

}  // namespace KORVEL_UNITY_ID
