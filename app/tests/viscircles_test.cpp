/*
 * Checks that the three sight angles agree between the kernel, the option fields and the section
 * text. The cases put angles in through the kernel call, a typed field or a section read from a
 * temporary file, then compare the kernel's angles, the field text and the number of re-init
 * calls. The fixture starts the kernel and installs the counting hook before each case, and takes
 * both away afterwards. Kernel angles and counter carry over from one table row to the next, so
 * the loops reset both first.
 */
#include "app/core/viscircles.h"

#include <cstdio>
#include <string>

#include "app/tests/options_fixture.h"
#include "misc/cfg_scanner.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

constexpr const char* kSharp = "W_KV_Options.GB_OptManVisCircles.GB_SharpSight.ET_Value";
constexpr const char* kOptimum = "W_KV_Options.GB_OptManVisCircles.GB_OptimumSight.ET_Value";
constexpr const char* kMaximum = "W_KV_Options.GB_OptManVisCircles.GB_MaximumSight.ET_Value";

// The hook takes no arguments, so its count has to live at namespace scope; it must be cleared
// before each measurement.
int g_reinits = 0;
void CountReInit() { ++g_reinits; }

struct Angles {
  double sharp, optimum, maximum;
};
Angles Kernel() {
  Angles a{};
  EXPECT_EQ(KVS_GetVisCircleAngles(&a.sharp, &a.optimum, &a.maximum), 0);
  return a;
}

class VisCirclesTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    KV_VisCirclesSetReInitHook(CountReInit);
    g_reinits = 0;
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the hook first, then the kernel, then the base fixture.
    KV_VisCirclesSetReInitHook(nullptr);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    OptionsTest::TearDown();
  }
  // Runs the section reader on the body and returns its result. The text starts at the first key,
  // because the reader is called straight after the file is opened.
  int Read(const std::string& body) {
    // One file per test process: ctest runs the cases side by side.
    const std::string path =
        ::testing::TempDir() + "viscircles_section_" + std::to_string(getpid()) + ".cfg";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(body.c_str(), f);
    std::fclose(f);
    EXPECT_EQ(CFG_OpenFile(path.c_str()), 0);
    const int r = KV_VisCirclesReadOptions(0);
    CFG_CloseFile();
    std::remove(path.c_str());
    return r;
  }
  korvel_test::KernelInstallation installation_;
};

TEST_F(VisCirclesTest, InitAndReset) {
  ASSERT_EQ(KVS_SetVisCircleAngles(3, 20, 60), 0);
  EXPECT_EQ(KV_VisCirclesInit(), 0);
  EXPECT_EQ(Content(kSharp), "3.00");
  EXPECT_EQ(Content(kOptimum), "20.00");
  EXPECT_EQ(Content(kMaximum), "60.00");
  EXPECT_EQ(KV_VisCirclesReset(), 0);
  EXPECT_EQ(Content(kSharp), "2.50");
  EXPECT_EQ(Content(kOptimum), "15.00");
  EXPECT_EQ(Content(kMaximum), "50.00");
  EXPECT_EQ(g_reinits, 1);
}

TEST_F(VisCirclesTest, EnteredAngles) {
  // Every row starts from 2.5, 15 and 50. The entry 20.006 is rounded before it reaches the
  // kernel, which then holds 20.01 as the field does. The optimum change calls the hook once, the
  // sharp change not at all.
  const struct {
    const char* field;
    const char* entered;
    Angles kernel;
    const char* box;
    const char* shown;
    int reinits;
  } cases[] = {
      {kOptimum, "20.006", {2.5, 20.01, 50}, nullptr, "20.01", 1},
      {kSharp, "1.5", {1.5, 15, 50}, nullptr, "1.50", 0},
      // Refused by the kernel: the field shows the angle in force again.
      {kOptimum, "1", {2.5, 15, 50}, "The angles must increase", "15.00", 0},
      {kMaximum, "95", {2.5, 15, 50}, "The angle 95 is outside", "50.00", 0},
      {kSharp, "sharp", {2.5, 15, 50}, "not a number", "2.50", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entered);
    ASSERT_EQ(KVS_ResetVisCircleAngles(), 0);
    boxes_.clear();
    g_reinits = 0;
    Enter(c.field, c.entered);
    // The result is 0 for a refused entry too; the refusal shows only in the box and the restored
    // field.
    EXPECT_EQ(KV_VisCirclesModified(Id(c.field)), 0);
    const Angles a = Kernel();
    EXPECT_DOUBLE_EQ(a.sharp, c.kernel.sharp);
    EXPECT_DOUBLE_EQ(a.optimum, c.kernel.optimum);
    EXPECT_DOUBLE_EQ(a.maximum, c.kernel.maximum);
    EXPECT_EQ(Content(c.field), c.shown);
    EXPECT_EQ(g_reinits, c.reinits);
    if (c.box) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_NE(boxes_[0].find(c.box), std::string::npos) << boxes_[0];
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
  }
}

TEST_F(VisCirclesTest, SectionReaderAndWriter) {
  // Sections apply completely or not at all. Of a repeated key the first value counts, so 3 then 4
  // gives 3. Result 6 goes with an optimum of 1 below a sharp angle of 3, result 2 with a missing
  // equals sign or ENDSECTION.
  const struct {
    const char* body;
    int result;
    Angles kernel;
    int reinits;
  } cases[] = {
      {"SHARP_ANGLE = 3.333 OPTIMUM_ANGLE = 18 MAXIMUM_ANGLE = 44 ENDSECTION",
       0,
       {3.33, 18, 44},
       1},
      // Two keys only: nothing applied.
      {"SHARP_ANGLE = 3 MAXIMUM_ANGLE = 44 ENDSECTION", 0, {2.5, 15, 50}, 0},
      // A repeated key and other words are passed over.
      {"SHARP_ANGLE = 3 SHARP_ANGLE = 4 COLOUR = 1 OPTIMUM_ANGLE = 10 MAXIMUM_ANGLE = 40 "
       "ENDSECTION",
       0,
       {3, 10, 40},
       1},
      {"SHARP_ANGLE = 3 OPTIMUM_ANGLE = 1 MAXIMUM_ANGLE = 40 ENDSECTION", 6, {2.5, 15, 50}, 0},
      {"SHARP_ANGLE = 3 OPTIMUM_ANGLE = 10 MAXIMUM_ANGLE 40 ENDSECTION", 2, {2.5, 15, 50}, 0},
      {"SHARP_ANGLE = 3 OPTIMUM_ANGLE = 10 MAXIMUM_ANGLE = 40", 2, {2.5, 15, 50}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_EQ(KVS_ResetVisCircleAngles(), 0);
    g_reinits = 0;
    EXPECT_EQ(Read(c.body), c.result);
    const Angles a = Kernel();
    EXPECT_DOUBLE_EQ(a.sharp, c.kernel.sharp);
    EXPECT_DOUBLE_EQ(a.optimum, c.kernel.optimum);
    EXPECT_DOUBLE_EQ(a.maximum, c.kernel.maximum);
    EXPECT_EQ(g_reinits, c.reinits);
  }

  ASSERT_EQ(KVS_SetVisCircleAngles(4.25, 21.5, 70), 0);
  std::FILE* f = std::tmpfile();
  ASSERT_EQ(KV_VisCirclesWriteOptions(f), 0);
  std::rewind(f);
  char text[200] = {};
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_STREQ(text,
               "SHARP_ANGLE = 4.250000\nOPTIMUM_ANGLE = 21.500000\nMAXIMUM_ANGLE = 70.000000\n");
  // Without this reset the angles set above would still be in force, and the read-back would pass
  // even if it applied nothing.
  ASSERT_EQ(KVS_ResetVisCircleAngles(), 0);
  // The writer leaves out the closing word, so it is added here; without it the reader gives 2.
  EXPECT_EQ(Read(std::string(text) + "ENDSECTION"), 0);
  EXPECT_EQ(Kernel().optimum, 21.5);
  EXPECT_EQ(Content(kMaximum), "70.00");
}

}  // namespace KORVEL_UNITY_ID
