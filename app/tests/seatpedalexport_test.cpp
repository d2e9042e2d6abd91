// The seat and pedal data window on the program's dialog: export and load
// (every entry back in its place, the file's lines read by Python's csv),
// names and the overwrite question, invalid input that leaves an earlier
// file whole, the curve import and the curve cells' formats.
#include "app/autonomy/seatpedalexport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvutil.h"
#include "app/tests/shell_fixture.h"
#include "testsupport/scoped_env.h"

namespace seatpedalexport_test {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kPoints[] = {"GB_Seat.GB_HPoint",
                               "GB_Seat.GB_BLMarker",
                               "GB_Seat.GB_FLMarker",
                               "GB_Seat.GB_BRMarker",
                               "GB_Seat.GB_BUMarker",
                               "GB_Pedal.GB_PedalRotAxisLeftVertex",
                               "GB_Pedal.GB_PedalRotAxisRightVertex"};
const char* const kXYZ[] = {"ET_x", "ET_y", "ET_z"};

class SeatPedalExportTest : public ShellTest {
 public:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_ESPDInit(), 0);
    table_ = W("GB_Pedal.TF_PedalDisplForceCurve");
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_.push_back(text);
      for (int k = 1; k <= 5; ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (b && BdmGetBoolean(b, DMA_visible, 0) && BdmGetStringEx(b, DMA_text, 0, 0) == press_)
          DM_QueueEvent(b, DM_EV_select, 0);
      }
    };
  }
  DM_ID W(const std::string& path) { return Id(("W_KV_ExportSeatAndPedalData." + path).c_str()); }
  void Set(DM_ID o, const std::string& v) { BdmSetString(o, DMA_content, 0, v.c_str()); }
  std::string Get(DM_ID o) { return BdmGetStringEx(o, DMA_content, 0, 0); }
  std::string Cell(int r, int c) {
    return BdmGetStringIdxEx(table_, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c),
                             0);
  }
  void Curve(const std::vector<std::pair<std::string, std::string>>& rows) {
    BdmSetInteger(table_, DMA_rowcount, 0, static_cast<DM_Int>(rows.size() + 1));
    for (std::size_t k = 0; k < rows.size(); ++k) {
      BdmSetStringIdx(table_, DMA_content, static_cast<DM_UInt>(k + 2), 1, rows[k].first.c_str());
      BdmSetStringIdx(table_, DMA_content, static_cast<DM_UInt>(k + 2), 2, rows[k].second.c_str());
    }
  }
  // Distinct values in every entry: point p, coordinate k holds p*10+k+0.5.
  void FillWindow() {
    for (int p = 0; p < 7; ++p)
      for (int k = 0; k < 3; ++k)
        Set(DM_PathToID(W(kPoints[p]), kXYZ[k]), std::to_string(p * 10 + k) + ".5");
    Set(W("GB_Pedal.ET_PedalLeverArmLength"), "180.5");
    Set(W("GB_Pedal.GB_InitialPedalPosition.ET_Filename"), "/data/pedal up.obj");
    Set(W("GB_Pedal.GB_FinalPedalPosition.ET_Filename"), "/data/pedal down.obj");
    Curve({{"0.0", "0.0000"}, {"12.5", "0.0825"}, {"120.0", "0.1100"}});
  }
  void ClearWindow() {
    for (const char* p : kPoints)
      for (const char* c : kXYZ) Set(DM_PathToID(W(p), c), "");
    Set(W("GB_Pedal.ET_PedalLeverArmLength"), "");
    Set(W("GB_Pedal.GB_InitialPedalPosition.ET_Filename"), "");
    Set(W("GB_Pedal.GB_FinalPedalPosition.ET_Filename"), "");
    BdmSetInteger(table_, DMA_rowcount, 0, 1);
  }

  korvel_test::TempDir dir_;
  DM_ID table_ = 0;
  std::string press_ = "Yes";
  std::vector<std::string> messages_;
};

TEST_F(SeatPedalExportTest, ExportThenLoadRestoresEveryEntryAndPythonReadsTheLines) {
  FillWindow();
  const std::string path = dir_.path() + "/seat";
  ASSERT_EQ(KV_ESPDExportStep(path.c_str()), 0);
  const std::string file = path + ".csv";
  // Python's csv reader: four fields a line, "# " comments, "%g" numbers.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
      "for r in rows: print(len(r), r[3][:2]=='# ', '|'.join(r[:3]))\n";
  dir_.write("read.py", script);
  const std::string cmd =
      "/usr/bin/python3 " + dir_.path() + "/read.py " + file + " > " + dir_.path() + "/out.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<std::string> lines;
  std::stringstream s(Slurp(dir_.path() + "/out.txt"));
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 14u);
  for (const std::string& l : lines) EXPECT_EQ(l.substr(0, 7), "4 True ") << l;
  EXPECT_EQ(lines[0], "4 True 0.5|1.5|2.5");
  EXPECT_EQ(lines[4], "4 True 40.5|41.5|42.5");
  EXPECT_EQ(lines[5], "4 True 180.5||");
  EXPECT_EQ(lines[6], "4 True 50.5|51.5|52.5");
  EXPECT_EQ(lines[7], "4 True 60.5|61.5|62.5");
  EXPECT_EQ(lines[8], "4 True /data/pedal up.obj||");
  EXPECT_EQ(lines[10], "4 True 3||");
  EXPECT_EQ(lines[12], "4 True 12.5|0.0825|");
  EXPECT_NE(Slurp(file).find(",# Seat H-POINT coordinates [mm]\n"), std::string::npos);
  EXPECT_NE(Slurp(file).find("3,,,# Number of points of the displacement/force curve\n"),
            std::string::npos);

  ClearWindow();
  BdmSetBoolean(W("GB_Pedal.PB_DeleteCurvePoint"), DMA_sensitive, 0, 0);
  ASSERT_EQ(KV_ESPDLoadStep(file.c_str()), 0);
  for (int p = 0; p < 7; ++p)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(Get(DM_PathToID(W(kPoints[p]), kXYZ[k])), std::to_string(p * 10 + k) + ".5")
          << kPoints[p] << " " << kXYZ[k];
  EXPECT_EQ(Get(W("GB_Pedal.ET_PedalLeverArmLength")), "180.5");
  EXPECT_EQ(Get(W("GB_Pedal.GB_FinalPedalPosition.ET_Filename")), "/data/pedal down.obj");
  ASSERT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 4);
  EXPECT_EQ(Cell(3, 1), "12.5");
  EXPECT_EQ(Cell(4, 2), "0.1100");
  // The rule of the curve buttons ran.
  EXPECT_TRUE(BdmGetBoolean(W("GB_Pedal.PB_DeleteCurvePoint"), DMA_sensitive, 0));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SeatPedalExportTest, NamesHeaderOnlyCurveAndTheOverwriteQuestion) {
  FillWindow();
  Curve({});
  const std::string upper = dir_.path() + "/A.CSV";
  ASSERT_EQ(KV_ESPDExportStep(upper.c_str()), 0);
  const std::string text = Slurp(upper + ".csv");
  EXPECT_NE(text.find("\n0,,,# Number of points"), std::string::npos);
  EXPECT_EQ(text.find("X = displacement"), std::string::npos);
  // Loading a file whose count is 0: the header row only, the rule still runs.
  BdmSetBoolean(W("GB_Pedal.PB_DeleteCurvePoint"), DMA_sensitive, 0, 1);
  ASSERT_EQ(KV_ESPDLoadStep((upper + ".csv").c_str()), 0);
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 1);
  EXPECT_FALSE(BdmGetBoolean(W("GB_Pedal.PB_DeleteCurvePoint"), DMA_sensitive, 0));

  // An existing file: No writes nothing.
  dir_.write("old.csv", "OLD\n");
  press_ = "No";
  EXPECT_EQ(KV_ESPDExportStep((dir_.path() + "/old.csv").c_str()), 0);
  EXPECT_EQ(Slurp(dir_.path() + "/old.csv"), "OLD\n");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("old.csv"), std::string::npos);
  // A folder that cannot be written: 1, no message.
  messages_.clear();
  EXPECT_EQ(KV_ESPDExportStep("/nonexistent-dir/x.csv"), 1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SeatPedalExportTest, InvalidInputLeavesTheEarlierFileWhole) {
  struct Case {
    const char* what;
    std::function<void(SeatPedalExportTest*)> spoil;
  };
  const Case cases[] = {
      {"a marker",
       [](SeatPedalExportTest* t) {
         t->Set(DM_PathToID(t->W("GB_Seat.GB_BUMarker"), "ET_y"), "abc");
       }},
      {"the lever arm",
       [](SeatPedalExportTest* t) { t->Set(t->W("GB_Pedal.ET_PedalLeverArmLength"), ""); }},
      {"the right vertex",
       [](SeatPedalExportTest* t) {
         t->Set(DM_PathToID(t->W("GB_Pedal.GB_PedalRotAxisRightVertex"), "ET_z"), "1,2,3");
       }},
      {"a curve cell",
       [](SeatPedalExportTest* t) {
         t->Curve({{"1.0", "0.5"}, {"2.0", "x"}});
       }},
  };
  for (const Case& c : cases) {
    FillWindow();
    c.spoil(this);
    dir_.write("data.csv", "previous data\n");
    messages_.clear();
    press_ = "Yes";
    EXPECT_EQ(KV_ESPDExportStep((dir_.path() + "/data.csv").c_str()), 10121) << c.what;
    EXPECT_EQ(Slurp(dir_.path() + "/data.csv"), "previous data\n") << c.what;
    ASSERT_EQ(messages_.size(), 2u) << c.what;  // the overwrite question, then 10121
  }
}

// The format has no quoting: a text written as it stands that the reader
// would split or trim is refused with 10122 and a message naming it, and
// the earlier file stays whole; a name with blanks inside is written and
// loads back (the export-then-load test).
TEST_F(SeatPedalExportTest, TextsTheReaderWouldNotTakeBackWholeAreRefused) {
  const struct {
    const char* entry;  // below the window; empty for the curve's force cell
    std::string text;
  } cases[] = {
      {"GB_Pedal.GB_InitialPedalPosition.ET_Filename", "/data/pedal,up.obj"},
      {"GB_Pedal.GB_FinalPedalPosition.ET_Filename", "/data/pedal;down.obj"},
      {"GB_Pedal.GB_FinalPedalPosition.ET_Filename", "/data/pedal\ndown.obj"},
      {"GB_Pedal.GB_InitialPedalPosition.ET_Filename", "/data/pedal.obj "},
      {"GB_Pedal.GB_InitialPedalPosition.ET_Filename", "\t/data/pedal.obj"},
      {"GB_Pedal.ET_PedalLeverArmLength", "180,5"},
      {"", "0,0825"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FillWindow();
    if (*c.entry)
      Set(W(c.entry), c.text);
    else
      Curve({{"1.0", "0.5"}, {"2.0", c.text}});
    dir_.write("data.csv", "previous data\n");
    messages_.clear();
    press_ = "Yes";
    EXPECT_EQ(KV_ESPDExportStep((dir_.path() + "/data.csv").c_str()), 10122);
    EXPECT_EQ(Slurp(dir_.path() + "/data.csv"), "previous data\n");
    ASSERT_EQ(messages_.size(), 2u);  // the overwrite question, then 10122
    // A box shows a text's lines apart.
    EXPECT_NE(messages_[1].find(c.text.substr(0, c.text.find('\n'))), std::string::npos)
        << messages_[1];
  }
}

TEST_F(SeatPedalExportTest, LoadAndImportFailuresAndCellFormats) {
  // A lever arm that is no number: the points before it are filled, 10120.
  FillWindow();
  ASSERT_EQ(KV_ESPDExportStep((dir_.path() + "/good.csv").c_str()), 0);
  std::string text = Slurp(dir_.path() + "/good.csv");
  const std::size_t at = text.find("180.5,");
  text.replace(at, 5, "lever");
  dir_.write("bad.csv", text);
  ClearWindow();
  EXPECT_EQ(KV_ESPDLoadStep((dir_.path() + "/bad.csv").c_str()), 10120);
  EXPECT_EQ(Get(DM_PathToID(W("GB_Seat.GB_BUMarker"), "ET_z")), "42.5");
  EXPECT_EQ(Get(DM_PathToID(W("GB_Pedal.GB_PedalRotAxisLeftVertex"), "ET_x")), "");
  EXPECT_EQ(KV_GUIWaitCursorDepth(), 0);
  // A number the export would refuse (a form feed after it, a zero byte
  // cutting it short) is refused by the load as well.
  for (const std::string& z : {std::string("22.\f"), std::string("22.5\0x", 6)}) {
    std::string odd = Slurp(dir_.path() + "/good.csv");
    odd.replace(odd.find("22.5,"), 4, z);
    dir_.write("odd.csv", odd);
    EXPECT_EQ(KV_ESPDLoadStep((dir_.path() + "/odd.csv").c_str()), 10120);
  }
  // A file that cannot be read fails at its first point.
  EXPECT_EQ(KV_ESPDLoadStep((dir_.path() + "/missing.csv").c_str()), 10120);

  // Curve import: numbers reformatted, a header-only file, a bad cell.
  dir_.write("curve.csv", "displacement;force\n12;3\n 7,5 ;0,25\n");
  ASSERT_EQ(KV_ESPDImportStep((dir_.path() + "/curve.csv").c_str()), 0);
  ASSERT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 3);
  EXPECT_EQ(Cell(2, 1), "12.0");
  EXPECT_EQ(Cell(2, 2), "3.0000");
  EXPECT_EQ(Cell(3, 1), "7.5");
  EXPECT_EQ(Cell(3, 2), "0.2500");
  dir_.write("header.csv", "displacement,force\n");
  ASSERT_EQ(KV_ESPDImportStep((dir_.path() + "/header.csv").c_str()), 0);
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 1);
  EXPECT_EQ(KV_ESPDImportStep((dir_.path() + "/none.csv").c_str()), 0);
  dir_.write("badcurve.csv", "d,f\n1,2\n3,x\n");
  messages_.clear();
  EXPECT_EQ(KV_ESPDImportStep((dir_.path() + "/badcurve.csv").c_str()), 10120);
  EXPECT_EQ(messages_.size(), 1u);

  // Cell edits: 12 with 4 decimals in the force column, 1 in the other;
  // text is refused and the saved content comes back.
  Curve({{"1.0", "0.5000"}});
  KV_SaveTf(table_);
  BdmSetStringIdx(table_, DMA_content, 2, 2, "12");
  EXPECT_EQ(KV_ESPDTableFieldModified(table_, 2, 2), 0);
  EXPECT_EQ(Cell(2, 2), "12.0000");
  BdmSetStringIdx(table_, DMA_content, 2, 1, "12");
  KV_ESPDTableFieldModified(table_, 2, 1);
  EXPECT_EQ(Cell(2, 1), "12.0");
  messages_.clear();
  BdmSetStringIdx(table_, DMA_content, 2, 2, "heavy");
  KV_ESPDTableFieldModified(table_, 2, 2);
  EXPECT_EQ(Cell(2, 2), "12.0000");  // the accepted edit was saved
  EXPECT_EQ(messages_.size(), 1u);
  // A load saves the table too.
  dir_.write("one.csv", "d,f\n1,2\n");
  ASSERT_EQ(KV_ESPDImportStep((dir_.path() + "/one.csv").c_str()), 0);
  BdmSetStringIdx(table_, DMA_content, 2, 1, "x");
  KV_ESPDTableFieldModified(table_, 2, 1);
  EXPECT_EQ(Cell(2, 1), "1.0");
}

// The three commands open the file selection over "*.csv" files; the
// chosen name goes to the step.
TEST_F(SeatPedalExportTest, TheCommandsHandTheChosenFileToTheirSteps) {
  std::vector<std::string> chosen;
  const auto previous = answer_;
  answer_ = [&, previous](DM_ID box) {
    if (box != Id("W_KV_FileSelect")) return previous(box);
    if (chosen.empty()) {
      DM_QueueEvent(Id("W_KV_FileSelect.PB_Cancel"), DM_EV_select, 0);
      return;
    }
    BdmSetString(Id("W_KV_FileSelect.ET_Path"), DMA_content, 0, chosen.back().c_str());
    chosen.pop_back();
    DM_QueueEvent(Id("W_KV_FileSelect.PB_Ok"), DM_EV_select, 0);
  };
  FillWindow();
  chosen = {dir_.path() + "/via"};
  EXPECT_EQ(KV_ESPDExport(), 0);
  EXPECT_FALSE(Slurp(dir_.path() + "/via.csv").empty());
  ClearWindow();
  chosen = {dir_.path() + "/via.csv"};
  EXPECT_EQ(KV_ESPDLoad(), 0);
  EXPECT_EQ(Get(W("GB_Pedal.ET_PedalLeverArmLength")), "180.5");
  dir_.write("c.csv", "d,f\n1,2\n");
  chosen = {dir_.path() + "/c.csv"};
  EXPECT_EQ(KV_ESPDImportDisplForce(), 0);
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 2);
  EXPECT_EQ(KV_ESPDExport(), 1);  // cancelled
}

}  // namespace seatpedalexport_test
