// The H-point set-up on the standard Man: the kernel definition it applies,
// its data text, file and configuration section, the field checks and the
// support line followed when the body measures change.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/tests/shell_fixture.h"
#include "app/vehicle/hpointset.h"
#include "graphic/kdsworkstmap.h"
#include "misc/cfg_handler.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// Fixture for the set-up module, whose set-up and measure table are not members but shared objects
// reached through KV_HPointGetSetup and KV_HPointGetMeasureTable. They outlast a single test, so
// SetUp resets them before KV_HPointInit, and a pointer taken from the getter stays usable across
// later calls of Depending.
class HPointSetTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so this one has to stop by
    // itself before it uses a scene that was not built.
    if (HasFatalFailure()) return;
    // Presets the button that answers message boxes; SavingOverAFileAsksFirst shows 1 as Yes and 2
    // as No.
    PressBox(1);
    KV_HPointResetSetup(KV_HPointGetSetup());
    KV_HPointGetMeasureTable()->valid = 0;
    ASSERT_EQ(KV_HPointInit(), 0);
  }
  void TearDown() override {
    // The window reference and the update registry are shared state too, so both are dropped
    // before the base class takes down the scene.
    KV_HPointForgetWindow();
    KV_ClearUpdateRegistry();
    WorkspaceSceneTest::TearDown();
  }
  // A depending set-up on the waist measure "TU".
  void Depending(double t1, double n1, double m1, double t2, double n2, double m2) {
    HPointSetup* s = KV_HPointGetSetup();
    // The reset also supplies the measure name "TU", which is not set below. The current H-point
    // is not computed here either: a test has to call KV_HPointSetUserDefined or
    // KV_HPointInitSetup before it reads tangent or normal.
    KV_HPointResetSetup(s);
    s->valid = 1;
    s->isConstant = 0;
    s->tangent1 = t1, s->normal1 = n1, s->measure1 = m1;
    s->tangent2 = t2, s->normal2 = n2, s->measure2 = m2;
  }
  std::string WriteText(const HPointSetup& s) {
    const std::string path = dir_.file("text.txt");
    std::FILE* f = std::fopen(path.c_str(), "w");
    EXPECT_EQ(KV_HPointWriteText(f, &s), 0);
    // Closing flushes the buffered text; read any earlier, the file could still be empty.
    std::fclose(f);
    return TempDir::read(path);
  }
  // Reads a data text through the scanner.
  int ReadText(const std::string& text, HPointSetup* s) {
    const std::string path = dir_.write("in.txt", text);
    // KV_HPointReadText gets no file argument: it reads from the file that the configuration
    // scanner has open. The result is kept in rc so that the file is closed after a refused text
    // as well, and the next call can open its own.
    EXPECT_EQ(CFG_OpenFile(path.c_str()), 0);
    const int rc = KV_HPointReadText(s);
    CFG_CloseFile();
    return rc;
  }
  // Looks a measure up by its generic name in the table as it stands, so the table must have been
  // built before and, after a change to the body, updated. A missing name fails the test and
  // yields 0.
  double Measure(const char* generic) {
    const HPointMeasureTable* t = KV_HPointGetMeasureTable();
    for (int i = 0; i < t->count; ++i)
      if (std::strcmp(t->entries[i].generic, generic) == 0) return t->entries[i].value;
    ADD_FAILURE() << generic;
    return 0;
  }
  TempDir dir_;
};

// Support points (10, 20, 1000) and (30, −20, 2000) as (tangent, normal,
// measure): tangent 0.02·m − 10, normal −0.04·m + 60.
TEST_F(HPointSetTest, DependingSetupReachesTheKernel) {
  ASSERT_EQ(KV_HPointBuildMeasureTable(), 0);
  EXPECT_LE(KV_HPointGetMeasureTable()->count, HPOINT_MAX_MEASURES);
  Depending(10, 20, 1000, 30, -20, 2000);
  ASSERT_EQ(KV_HPointSetUserDefined(), 0);
  long type = 0;
  tSeatDefinition d{};
  ASSERT_EQ(KVS_GetSeatDefinition(man_, &type, &d), KVSERR_OK);
  EXPECT_EQ(type, ST_USERDEF);
  EXPECT_STREQ(d.measure, "TU");
  EXPECT_EQ(d.tangent.kind, RF_LINEAR);
  // The factor is the slope between the support points, (30 - 10) / (2000 - 1000) = 0.02, and the
  // value is the offset at measure 0, 10 - 0.02 * 1000 = -10. The normal works the same way: -40 /
  // 1000 = -0.04 and 20 + 40 = 60.
  EXPECT_NEAR(d.tangent.factor, 0.02, 1e-12);
  EXPECT_NEAR(d.tangent.value, -10, 1e-9);
  EXPECT_EQ(d.normal.kind, RF_LINEAR);
  EXPECT_NEAR(d.normal.factor, -0.04, 1e-12);
  EXPECT_NEAR(d.normal.value, 60, 1e-9);
  // The measure name in the definition belongs to the caller and is released with the kernel's own
  // function.
  kvsFreeString(&d.measure);
  // The current H-point lies on the support line at the Man's waist.
  const HPointSetup* s = KV_HPointGetSetup();
  const double m = Measure("TU");
  EXPECT_NEAR(s->tangent, 0.02 * m - 10, 1e-9);
  EXPECT_NEAR(s->normal, -0.04 * m + 60, 1e-9);
  // The same line with the measure eliminated: the slope is -20 / 40 = -0.5, and the tangent at
  // normal 0 is 30 - 10 = 20. Support point 1 confirms it: 20 + 20 * -0.5 = 10.
  EXPECT_NEAR(s->tangentPerNormal, (10.0 - 30) / (20 + 20.0), 1e-12);
  EXPECT_NEAR(s->tangentAtNormalZero, 30 - (-20) * -0.5, 1e-12);
}

TEST_F(HPointSetTest, DataTextRoundTrips) {
  HPointSetup c{};
  KV_HPointResetSetup(&c);
  c.valid = 1;
  c.isConstant = 1;
  c.tangent = 12.5;
  c.normal = -3;
  const std::string text = WriteText(c);
  // The text holds the normal first and with its sign flipped, then the tangent: normal -3 and
  // tangent 12.5 become 3.000000, 12.500000. Reading has to flip the sign back, which the check
  // for -3.0 below proves.
  EXPECT_EQ(text, "IsConstant = TRUE\nHPoint = 3.000000, 12.500000\n");
  HPointSetup r{};
  KV_HPointResetSetup(&r);
  ASSERT_EQ(ReadText(text, &r), 0);
  EXPECT_EQ(r.isConstant, 1);
  EXPECT_EQ(r.tangent, 12.5);
  EXPECT_EQ(r.normal, -3.0);
  // A constant set-up writes no measure, so the name left by the reset must survive the reading.
  EXPECT_STREQ(r.measureName, "TU");
  // Depending: measure and two support points.
  HPointSetup d = c;
  d.isConstant = 0;
  std::snprintf(d.measureName, sizeof d.measureName, "KPH");
  d.tangent1 = 10, d.normal1 = 20, d.measure1 = 1000;
  d.tangent2 = 30, d.normal2 = -20, d.measure2 = 2000;
  ASSERT_EQ(ReadText(WriteText(d), &r), 0);
  EXPECT_EQ(r.isConstant, 0);
  EXPECT_STREQ(r.measureName, "KPH");
  EXPECT_EQ(r.normal2, -20.0);
  EXPECT_EQ(r.measure2, 2000.0);
  EXPECT_EQ(r.tangent, 10.0) << "support point 1 is the current H-point";
  // An invalid set-up writes one line; reading it changes nothing.
  HPointSetup invalid{};
  KV_HPointResetSetup(&invalid);
  EXPECT_EQ(WriteText(invalid), "HPOINT_INVALID\n");
  HPointSetup kept = r;
  // The marker counts as a successful read with result 0, yet the depending set-up already in r
  // has to stay as it was.
  ASSERT_EQ(ReadText("HPOINT_INVALID\n", &r), 0);
  EXPECT_EQ(std::memcmp(&kept, &r, sizeof r), 0);
}

TEST_F(HPointSetTest, RefusedDataTexts) {
  // The texts fail in turn on a bad truth value, a leading number, a missing equals sign, a
  // Measure in a constant set-up, a coordinate above 100, a lone coordinate, a missing second
  // support point, a coordinate of 101, an overlong measure name, an unknown key and a stray
  // comma.
  const char* refused[] = {
      "IsConstant = MAYBE\n",
      "12 IsConstant = TRUE\n",
      "IsConstant TRUE\n",
      "IsConstant = TRUE\nMeasure = \"TU\"\nHPoint = 1, 2\n",  // two counted keys
      "IsConstant = TRUE\nHPoint = 1, 200\n",
      "IsConstant = TRUE\nHPoint = 1\n",
      "IsConstant = FALSE\nMeasure = \"TU\"\nSupportPoint1 = 1, 2, 3\n",
      "IsConstant = FALSE\nMeasure = \"TU\"\nSupportPoint1 = 1, 2, 3\nSupportPoint2 = 1, 101, 3\n",
      ("IsConstant = FALSE\nMeasure = \"A_MEASURE_NAME_OF_25_CHAR\"\nSupportPoint1 = 1, 2, "
       "3\nSupportPoint2 = 1, 1, 3\n"),
      "IsConstant = TRUE\nColour = 1\n",
      "IsConstant = TRUE\nHPoint = 1, 2\n,\n",
  };
  for (const char* text : refused) {
    HPointSetup s{};
    KV_HPointResetSetup(&s);
    const HPointSetup before = s;
    EXPECT_EQ(ReadText(text, &s), 83) << text;
    // Several texts break only after a valid IsConstant, so the reader may hand over its values
    // only once the whole text is accepted; otherwise a refused file would leave a half-changed
    // set-up.
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0) << text;
  }
  HPointSetup s{};
  // Line breaks do not matter between keys, an HPointName is accepted, and ENDSECTION ends the
  // text, as it does inside a configuration file.
  EXPECT_EQ(ReadText("HPointName = \"seat\" IsConstant = TRUE HPoint = 1, 2 ENDSECTION", &s), 0);
  EXPECT_EQ(s.tangent, 2.0);
}

TEST_F(HPointSetTest, DataFilesAndTheSection) {
  HPointSetup c{};
  KV_HPointResetSetup(&c);
  c.valid = 1;
  c.isConstant = 1;
  c.tangent = 12.5;
  c.normal = -3;
  const std::string path = dir_.file("seat.hpd");
  ASSERT_EQ(KV_HPointWriteFile(path.c_str(), &c), 0);
  EXPECT_EQ(TempDir::read(path),
            "HPOINTDATA_VER_1_0\nIsConstant = TRUE\nHPoint = 3.000000, 12.500000\n");
  HPointSetup r{};
  KV_HPointResetSetup(&r);
  ASSERT_EQ(KV_HPointReadFile(path.c_str(), &r), 0);
  EXPECT_EQ(r.tangent, 12.5);
  // A wrong first line gives the same result as a refused text, 83, while a file that cannot be
  // opened has its own codes: 13 for reading and 318 for writing.
  EXPECT_EQ(
      KV_HPointReadFile(dir_.write("x.hpd", "SAE_TEMPL_1_0\nIsConstant = TRUE\n").c_str(), &r), 83);
  EXPECT_EQ(KV_HPointReadFile((dir_.path() + "/none.hpd").c_str(), &r), 13);
  EXPECT_EQ(KV_HPointWriteFile((dir_.path() + "/no/dir/x.hpd").c_str(), &c), 318);
  // The section: written into a private configuration file and read back.
  *KV_HPointGetSetup() = c;
  const std::string cfg = dir_.file("private.cfg");
  ASSERT_EQ(CFG_SaveConfiguration(cfg.c_str(), 1), 0);
  const std::string saved = TempDir::read(cfg);
  EXPECT_NE(saved.find("SECTION \"USER_HPOINT_DATA\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("HPoint = 3.000000, 12.500000"), std::string::npos) << saved;
  // Cleared so that the values checked after loading can only come from the file.
  KV_HPointResetSetup(KV_HPointGetSetup());
  ASSERT_EQ(CFG_LoadConfiguration(cfg.c_str(), 0), 0);
  EXPECT_EQ(KV_HPointGetSetup()->valid, 1);
  EXPECT_EQ(KV_HPointGetSetup()->tangent, 12.5);
  EXPECT_EQ(KV_HPointGetSetup()->normal, -3.0);
  // The status after loading names the configuration, in the German
  // dialog (language 0) with "K".
  const DM_ID status = Id("W_KV_HPointSetup.ST_Status");
  EXPECT_EQ(std::string(BdmGetStringEx(status, DMA_text, 0, 0)),
            "H-point set-up loaded from Configuration");
  // Only the inserted name follows the language; the sentence around it stays the same. The
  // language is set back at the end because it is kept in the dialog's own object, not in the
  // fixture.
  BdmSetInteger(Id("setup"), DMA_language, 0, 0);
  ASSERT_EQ(KV_HPointSetStatus(2, "Configuration"), 0);
  EXPECT_EQ(std::string(BdmGetStringEx(status, DMA_text, 0, 0)),
            "H-point set-up loaded from Konfiguration");
  BdmSetInteger(Id("setup"), DMA_language, 0, 1);
}

// An existing file is overwritten only after the user says Yes.
TEST_F(HPointSetTest, SavingOverAFileAsksFirst) {
  HPointSetup* s = KV_HPointGetSetup();
  s->valid = 1;
  s->isConstant = 1;
  s->tangent = 7;
  const std::string path = dir_.write("old.hpd", "old contents\n");
  PressBox(2);  // No
  // The second argument chooses the direction, 1 for saving and 0 for loading. Answering No gives
  // 292 and leaves the file untouched.
  EXPECT_EQ(KV_HPointFileSelected(path.c_str(), 1), 292);
  EXPECT_EQ(TempDir::read(path), "old contents\n");
  EXPECT_NE(shown_.lines.at(0).find(path), std::string::npos);
  PressBox(1);  // Yes
  EXPECT_EQ(KV_HPointFileSelected(path.c_str(), 1), 0);
  // The normal is zero here and is stored with its sign flipped. A plain negation of 0.0 would
  // print as -0.000000, so the writer has to produce a zero without a sign.
  EXPECT_EQ(TempDir::read(path),
            "HPOINTDATA_VER_1_0\nIsConstant = TRUE\nHPoint = 0.000000, 7.000000\n");
  s->tangent = 0;
  EXPECT_EQ(KV_HPointFileSelected(path.c_str(), 0), 0);
  EXPECT_EQ(s->tangent, 7.0);
  EXPECT_EQ(KV_HPointFileSelected(dir_.write("bad.hpd", "NOT_HPOINT\n").c_str(), 0), 83);
  EXPECT_EQ(shown_.lines.at(0), BdmGetStringEx(Id("TX_KV_ERR_HP_317"), DMA_text, 0, 0));
}

TEST_F(HPointSetTest, DiagramRanges) {
  const struct {
    double h;
    double range, coarse, fine;
  } cases[] = {{0, 10, 2, 1},   {10, 10, 2, 1},      {10.01, 20, 5, 2}, {20, 20, 5, 2},
               {39, 40, 10, 5}, {40.5, 100, 25, 10}, {100, 100, 25, 10}};
  // The range is the smallest of 10, 20, 40 and 100 that is not below h, so a bound belongs to the
  // smaller range: 10 stays at 10, and 10.01 goes to 20. Even h = 0 gets 10, which keeps the
  // diagram from having no extent.
  for (const auto& c : cases) {
    double range = 0, step = 0;
    KV_HPointDiagramRange(c.h, 0, &range, &step);
    EXPECT_EQ(range, c.range) << c.h;
    EXPECT_EQ(step, c.coarse) << c.h;
    KV_HPointDiagramRange(c.h, 1, &range, &step);
    EXPECT_EQ(step, c.fine) << c.h;
  }
}

// The diagram's pixels: the white background, the grey axes, the blue
// support line with its two green points and the red current H-point of a
// depending set-up; a fixed H-point shows the red point alone.  The red
// point sits where the workstation maps (normal, tangent).
TEST_F(HPointSetTest, TheDiagramShowsTheSupportLineAndTheHPoint) {
  Depending(10, 20, 1000, 30, -20, 2000);
  ASSERT_EQ(KV_HPointInitSetup(), 0);
  tWspContext* w = KV_HPointDiagramWorkspace();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->workstation, nullptr) << "the canvas has no workstation";
  struct Colours {
    long white = 0, grey = 0, blue = 0, green = 0, red = 0, nearCurrent = 0;
  };
  auto count = [&] {
    Colours c;
    const int width = w->clientWidth, height = w->clientHeight;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    EXPECT_EQ(KDS_Workst_GetPixelData(w->workstation, width, height, 1.0, 0, rgb.data()), 0);
    const HPointSetup* s = KV_HPointGetSetup();
    // The normal runs along the horizontal axis and the tangent along the vertical one.
    const float world[3] = {static_cast<float>(s->normal), static_cast<float>(s->tangent), 0};
    uint32_t cx = 0, cy = 0, cz = 0;
    EXPECT_EQ(KDS_Workst_Map_World_to_X(w->workstation, world, &cx, &cy, &cz), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        const int r = p[0], g = p[1], b = p[2];
        if (r == 255 && g == 255 && b == 255) ++c.white;
        // The colours are matched by bands, not exact values, so shades near the nominal colour
        // count too. The upper bound keeps the white background out of the grey.
        if (r == g && g == b && r > 40 && r < 160) ++c.grey;
        if (b > 150 && r < 80 && g < 80) ++c.blue;
        if (g > 120 && r < 60 && b < 60) ++c.green;
        if (r > 200 && g < 80 && b < 80) {
          ++c.red;
          // The pixel rows of the read-back run from the top.
          if (std::abs(x - static_cast<int>(cx)) <= 4 &&
              std::abs((height - 1 - y) - static_cast<int>(cy)) <= 4)
            ++c.nearCurrent;
        }
      }
    return c;
  };
  ASSERT_GT(w->clientWidth, 50);
  Colours c = count();
  EXPECT_GT(c.white, w->clientWidth * w->clientHeight / 2) << "the background";
  EXPECT_GT(c.grey, 2 * std::min(w->clientWidth, w->clientHeight)) << "both axes";
  EXPECT_GT(c.blue, std::min(w->clientWidth, w->clientHeight) / 2) << "the support line";
  EXPECT_GT(c.green, 4) << "the support points";
  EXPECT_GT(c.red, 4) << "the current H-point and its line";
  EXPECT_GT(c.nearCurrent, 0) << "the red point at the current H-point";
  // The window's own event: more than twice its least height gives the
  // fine ticks (more tick marks on the grey axes).
  const DM_ID window = Id("W_KV_HPointSetup");
  // Twice 21 is 42, which 41 does not exceed, so the ticks are coarse; twice 20 is 40, so they
  // become fine. The extra grey pixels are the only trace of this that the test can see.
  BdmSetInteger(window, DMA_height, 0, 41);
  BdmSetInteger(window, DMA_minheight, 0, 21);
  ASSERT_EQ(KV_HPointMaskDataChanged(window, window), 0);
  const long coarse = count().grey;
  BdmSetInteger(window, DMA_minheight, 0, 20);
  ASSERT_EQ(KV_HPointMaskDataChanged(window, window), 0);
  EXPECT_GT(count().grey, coarse) << "fine ticks at 41 of least 20, not of 21";
  // A fixed H-point: no support line or points.
  HPointSetup* s = KV_HPointGetSetup();
  // The support points of the depending set-up are still stored, so isConstant alone has to
  // suppress them. The coordinates are entered by hand, hence currentValid is set by hand as well.
  s->isConstant = 1;
  s->tangent = 5;
  s->normal = -7;
  s->currentValid = 1;
  ASSERT_EQ(KV_HPointInitSetup(), 0);
  c = count();
  EXPECT_EQ(c.blue, 0);
  EXPECT_EQ(c.green, 0);
  EXPECT_GT(c.red, 4);
  EXPECT_GT(c.nearCurrent, 0);
}

TEST_F(HPointSetTest, WindowChecksItsFields) {
  Depending(10, 20, 1000, 30, -20, 2000);
  ASSERT_EQ(KV_HPointInitSetup(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_HPointSetup"), DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_HPointSetup.GB_SPoints"), DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_HPointSetup.GB_ConstHPoint"), DMA_visible, 0));
  const DM_ID window = Id("W_KV_HPointSetup");
  const DM_ID tan1 = Id("W_KV_HPointSetup.GB_SPoints.ET_STan1");
  EXPECT_EQ(BdmGetInteger(tan1, DMA_userdata, 0), 1);
  EXPECT_EQ(BdmGetInteger(Id("W_KV_HPointSetup.PB_Save"), DMA_userdata, 0), 18);
  EXPECT_EQ(std::string(BdmGetStringEx(tan1, DMA_content, 0, 0)), "   10.0");
  const struct {
    const char* field;
    const char* text;
    const char* letter;
    const char* lo;
    const char* hi;
  } refused[] = {{"GB_SPoints.ET_STan1", "150", "X", "-100", "100"},
                 {"GB_SPoints.ET_SNor2", "-100.5", "Z", "-100", "100"},
                 {"GB_SPoints.ET_SM1", "10000", "M", "0", "9999"},
                 {"GB_SPoints.ET_SM2", "abc", "M", "0", "9999"}};
  // A refused entry gives 316 and puts the old text back, whether it is out of range or no number
  // at all. The message names the field's letter, X for a tangent, Z for a normal and M for a
  // measure, with both limits.
  for (const auto& c : refused) {
    const DM_ID f = Id((std::string("W_KV_HPointSetup.") + c.field).c_str());
    const std::string old = BdmGetStringEx(f, DMA_content, 0, 0);
    BdmSetString(f, DMA_content, 0, c.text);
    EXPECT_EQ(KV_HPointMaskDataChanged(window, f), 316) << c.field;
    EXPECT_EQ(std::string(BdmGetStringEx(f, DMA_content, 0, 0)), old) << c.field;
    ASSERT_FALSE(shown_.lines.empty());
    const std::string& line = shown_.lines[0];
    EXPECT_NE(line.find(std::string("for ") + c.letter + " "), std::string::npos) << line;
    EXPECT_NE(line.find(c.lo), std::string::npos) << line;
    EXPECT_NE(line.find(c.hi), std::string::npos) << line;
  }
  // Equal support measures: 312.
  const DM_ID m2 = Id("W_KV_HPointSetup.GB_SPoints.ET_SM2");
  BdmSetString(m2, DMA_content, 0, "1000");
  // 1000 lies within the field's own range, so the field check accepts it. Only the computation
  // refuses it, because equal measures would make the slope's divisor zero.
  EXPECT_EQ(KV_HPointMaskDataChanged(window, m2), 0);
  HPointSetup* s = KV_HPointGetSetup();
  EXPECT_EQ(KV_HPointComputeCurrent(s), 312);
  s->measure1 = 400, s->measure2 = 400;
  EXPECT_EQ(KV_HPointComputeCurrent(s), 312);
  // Neither coordinate varies: 312 as well.
  Depending(10, 20, 1000, 10, 20, 2000);
  EXPECT_EQ(KV_HPointComputeCurrent(s), 312);
  tSeatDefinition d{};
  EXPECT_EQ(KV_HPointSetupToKernel(s, &d), 312);
}

// A body measure's change moves a depending set-up's H-point along its
// support line; a constant one stays.
TEST_F(HPointSetTest, BodyMeasuresMoveTheHPointAlongTheLine) {
  Depending(10, 20, 1000, 30, -20, 2000);
  ASSERT_EQ(KV_HPointInitSetup(), 0);
  HPointSetup* s = KV_HPointGetSetup();
  const double m0 = Measure("TU");
  EXPECT_NEAR(s->tangent, 0.02 * m0 - 10, 1e-9);
  tListObject all{};
  ASSERT_EQ(KVS_CalcBodyMeasures(man_, BMD_ALL_MEASURES, &all.bodyMeasIds), KVSERR_OK);
  long tu = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYMEAS, "TU", &tu), KVSERR_OK);
  // The list is keyed by ids, hence the mapping of the name first. The whole list goes back to the
  // kernel with only the waist raised by 50.
  for (int i = 0; i < all.bodyMeasIds.count; ++i)
    if (all.bodyMeasIds.ids[i] == tu) all.bodyMeasIds.values[i] += 50;
  ASSERT_EQ(KVS_SetMeasures(man_, &all.bodyMeasIds), KVSERR_OK);
  DestroyListObjectCont(&all, LT_BODYMEAS_W_IDS);
  // The module does not learn of the kernel's change until this call refreshes its table and
  // set-up. A waist larger by 50 moves the tangent by 0.02 * 50 = 1 and the normal by -2.
  KV_HPointUpdateMeasures(0);
  const double m1 = Measure("TU");
  // The new waist is read back instead of assumed to be m0 + 50. Without a real change the checks
  // below would pass even if nothing had been updated.
  ASSERT_GT(std::fabs(m1 - m0), 1) << "the waist changed";
  EXPECT_NEAR(s->measureValue, m1, 1e-9);
  EXPECT_NEAR(s->tangent, 0.02 * m1 - 10, 1e-9);
  EXPECT_NEAR(s->normal, -0.04 * m1 + 60, 1e-9);
  s->isConstant = 1;
  s->tangent = 5;
  KV_HPointUpdateMeasures(0);
  EXPECT_EQ(s->tangent, 5.0);
}

}  // namespace KORVEL_UNITY_ID
