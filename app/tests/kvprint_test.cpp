// Printing the reports of the current state and workspace images: section
// files in every format and merged, existing files appended, overwritten or
// skipped, a section shown on screen, report images and movie frames read
// by ImageMagick's identify, an image handed to a program on its standard
// input, the scale factor.
#include "app/analysis/kvprint.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/analysis/wspimage.h"
#include "app/core/kvdlgutil.h"
#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"
#include "graphic/bdm.h"
#include "misc/report/analysis_reports.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace kvprint_test {

// A file that cannot be opened reads as an empty string, the same as an empty file, so the size
// checks below fail for both. Binary mode keeps the length equal to the bytes on disk, which the
// append test relies on when it compares sizes.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// identify's format and size of an image ("BMP 800 600"); empty when it
// cannot read it.
std::string Identify(const std::string& path) {
  std::string out;
  // The format string has no line break at its end, so the output can be compared whole with a
  // text such as "BMP 800 600". A failed run yields the empty string, which equals none of the
  // expected texts.
  if (korvel_test::RunToolWithOutput({"identify", "-format", "%m %w %h", path}, &out) != 0)
    return "";
  return out;
}

}  // namespace kvprint_test

namespace KORVEL_UNITY_ID {

using kvprint_test::Exists;
using kvprint_test::Identify;

class PrintTest : public WorkspaceSceneTest {
 protected:
  // Until a test installs its own answer_, each window reported to it is just recorded in shown_.
  // base_ has no extension: the report code adds a section tag and suffix to it, as in
  // "report_restri.txt".
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    answer_ = [this](DM_ID window) { shown_.push_back(window); };
    base_ = temp_.file("report");
    Set("W_KV_Print.GB_PrintDestination.ET_PrintToFile", base_);
  }
  void Set(const char* path, const std::string& text) {
    BdmSetString(Id(path), DMA_content, 0, text.c_str());
  }
  void Check(const char* path, bool on) { BdmSetBoolean(Id(path), DMA_active, 0, on); }
  void Item(const char* path, int item) { BdmSetInteger(Id(path), DMA_activeitem, 0, item); }
  // Only these sections, with the format item of each menu.
  void Sections(std::initializer_list<std::pair<const char*, int>> chosen) {
    // Every box is cleared first, so a section chosen by an earlier call in the same test does not
    // print again.
    for (const char* box :
         {"GB_Common.CB_PrintHeader", "GB_Common.CB_PrintWsp", "GB_Sample.CB_PrintBodymeas",
          "GB_Sample.CB_PrintComment", "GB_Sample.CB_PrintBodymass",
          "GB_Sample.CB_PrintRestrictions", "GB_Analysis.CB_PrintCoords",
          "GB_Analysis.CB_PrintJointangles", "GB_Analysis.CB_PrintComfort",
          "GB_Analysis.CB_PrintJointCapacity", "GB_Analysis.CB_PrintDistance",
          "GB_Analysis.CB_PrintGeomCoords", "GB_Analysis.CB_PrintAngles"})
      Check(("W_KV_PrintDialog." + std::string(box)).c_str(), false);
    for (const auto& c : chosen) {
      const std::string box = std::string("W_KV_PrintDialog.") + c.first;
      Check(box.c_str(), true);
      std::string menu = box;
      // The menu's path is derived from the box's: "GB_Sample.CB_PrintBodymeas" becomes
      // "GB_Sample.MT_PrintFileFormatBodymeas". The restrictions menu has a shorter ending than
      // its box, so "Restrictions" (12 characters) turns into "Restricts". A path without
      // "CB_Print" would make replace throw, because find then returns npos.
      menu.replace(menu.find("CB_Print"), 8, "MT_PrintFileFormat");
      if (menu.find("Restrictions") != std::string::npos)
        menu.replace(menu.find("Restrictions"), 12, "Restricts");
      Item(menu.c_str(), c.second);
    }
  }
  korvel_test::TempDir temp_;
  std::string base_;
  std::vector<DM_ID> shown_;
};

// Each text format writes its section files; the HTML parses with Python's
// parser and the LaTeX compiles with pdflatex.
TEST_F(PrintTest, SectionsAreWrittenInEveryFormat) {
  Check("W_KV_Print.GB_PrintDestination.CB_FileAlwaysAsk", false);
  struct Case {
    int item;
    const char* suffix;
  } cases[] = {{1, "txt"}, {2, "html"}, {3, "tex"}, {4, "csv"}};
  for (const Case& c : cases) {
    // Both sections get the same format item, so one pass leaves two files with one suffix; item
    // 3, for example, gives "_restri.tex" and "_meas.tex". The files of the html and tex passes
    // are read again after the loop.
    Sections({{"GB_Sample.CB_PrintRestrictions", c.item}, {"GB_Sample.CB_PrintBodymeas", c.item}});
    KV_PrintReport();
    for (const char* tag : {"restri", "meas"}) {
      const std::string file = base_ + "_" + tag + "." + c.suffix;
      EXPECT_TRUE(Exists(file)) << file;
      EXPECT_GT(kvprint_test::Read(file).size(), 10u) << file;
    }
  }
  EXPECT_EQ(KV_GetTLCData(), nullptr) << "the lumbar curvature only while restrictions are written";
  std::string out;
  // The script counts start tags and asserts more than three, so a file of plain text fails even
  // though the parser accepts it. A Python exception ends the process with a non-zero status, and
  // the captured output then becomes the failure message.
  EXPECT_EQ(korvel_test::RunToolWithOutput(
                {"/usr/bin/python3", "-c",
                 "import html.parser,sys\nclass P(html.parser.HTMLParser):\n  n=0\n"
                 "  def handle_starttag(s,t,a): P.n+=1\np=P()\np.feed(open(sys.argv[1]).read())\n"
                 "p.close()\nassert P.n>3, P.n\n",
                 base_ + "_restri.html"},
                &out),
            0)
      << out;
  // The report's preamble asks for isolatin1.sty, which not every TeX
  // installation carries.
  std::string sty;
  // kpsewhich runs only when pdflatex was found, and it ends with a non-zero status when the style
  // file is not installed. In either case the LaTeX check is left out and the test does not fail.
  if (!korvel_test::FindTool("pdflatex").empty() &&
      korvel_test::RunToolWithOutput({"kpsewhich", "isolatin1.sty"}, &sty) == 0) {
    // With -halt-on-error the first LaTeX error gives a non-zero status instead of a prompt that
    // would wait for input. The PDF goes to the temporary directory, next to its source. On
    // failure the last 2000 characters of the log are shown, since the error stands near its end.
    EXPECT_EQ(
        korvel_test::RunToolWithOutput({"pdflatex", "-interaction=nonstopmode", "-halt-on-error",
                                        "-output-directory", temp_.path(), base_ + "_restri.tex"},
                                       &out),
        0)
        << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_TRUE(Exists(base_ + "_restri.pdf"));
  }
}

TEST_F(PrintTest, MergedSectionsGoIntoOneFile) {
  Check("W_KV_Print.GB_PrintDestination.CB_MergeReports", true);
  // Item 4 of the merge menu decides the format of the common file, here csv. The sections' own
  // items, 1 for txt, have no effect while merging is on, as the missing "_restri.txt" and
  // "_meas.txt" show.
  Item("W_KV_Print.GB_PrintDestination.MT_PrintMergeReports", 4);
  Sections({{"GB_Sample.CB_PrintRestrictions", 1}, {"GB_Sample.CB_PrintBodymeas", 1}});
  KV_PrintReport();
  EXPECT_TRUE(Exists(base_ + "_merged.csv"));
  EXPECT_FALSE(Exists(base_ + "_restri.txt")) << "no section file";
  EXPECT_FALSE(Exists(base_ + "_meas.txt"));
  // Both sections' tables are in it (a merge that kept only the titles
  // wrote an almost empty file).
  const std::string merged = kvprint_test::Read(base_ + "_merged.csv");
  std::size_t lines = 0;
  for (char c : merged) lines += c == '\n';
  EXPECT_GT(lines, 20u) << merged;
}

// Existing files: asked about in "W_KV_PrintFiles" (append, overwrite, skip
// by each entry's user value); without asking they are appended to.
TEST_F(PrintTest, ExistingFilesAreAppendedOverwrittenOrSkipped) {
  Sections({{"GB_Sample.CB_PrintRestrictions", 1}});
  const std::string file = base_ + "_restri.txt";
  Check("W_KV_Print.GB_PrintDestination.CB_FileAlwaysAsk", false);
  KV_PrintReport();
  const std::size_t once = kvprint_test::Read(file).size();
  // An empty first report would let the next size check pass with 0 == 2 * 0, so the test stops
  // here in that case.
  ASSERT_GT(once, 0u);
  KV_PrintReport();
  EXPECT_EQ(kvprint_test::Read(file).size(), 2 * once) << "appended";
  Check("W_KV_Print.GB_PrintDestination.CB_FileAlwaysAsk", true);
  // The cases run in order on one file, which starts at twice the single size. Answer 2 overwrites
  // it (once), 1 appends (2 * once), 3 skips (still 2 * once), and the last case answers 2 but
  // cancels the window, so the size stays at 2 * once. Reordering the cases changes the expected
  // sizes.
  struct Case {
    int answer;
    bool ok;
    std::size_t size;
  } cases[] = {{2, true, once}, {1, true, 2 * once}, {3, true, 2 * once}, {2, false, 2 * once}};
  for (const Case& c : cases) {
    int entries = 0;
    // This replaces the recorder of SetUp. It captures entries and c by reference, so it serves
    // only the KV_PrintReport call of its own iteration, during which the window is shown and
    // answered.
    answer_ = [&](DM_ID window) {
      if (window != Id("W_KV_PrintFiles")) return;
      const DM_ID group = Id("W_KV_PrintFiles.GB_1");
      entries = static_cast<int>(BdmGetInteger(group, DMA_childcount, 0));
      // Children are numbered from 1, so the loop includes entries itself. Every entry gets the
      // same answer.
      for (int k = 1; k <= entries; ++k)
        BdmSetInteger(BdmGetObject(group, DMA_child, static_cast<DM_UInt>(k)), DMA_userdata, 0,
                      c.answer);
      // 1 confirms the window and 2 cancels it. The answers are stored before this call because it
      // is what makes the report go on with them.
      KV_PrintFilesOk(c.ok ? 1 : 2);
    };
    KV_PrintReport();
    // One entry per existing file: a single section is chosen, and its file was written above. The
    // count would stay 0 if the window had never been shown.
    EXPECT_EQ(entries, 1) << c.answer;
    EXPECT_EQ(kvprint_test::Read(file).size(), c.size) << c.answer << " " << c.ok;
  }
  EXPECT_EQ(BdmGetInteger(Id("W_KV_PrintFiles.GB_1"), DMA_childcount, 0), 0) << "entries destroyed";
}

TEST_F(PrintTest, AScreenSectionOpensItsWindowAndWritesNoFile) {
  // Item 5 sends the section to the screen instead of to a file. The check that follows makes sure
  // the window was not already open, otherwise its visibility after the report would prove
  // nothing.
  Sections({{"GB_Sample.CB_PrintBodymass", 5}});
  ASSERT_FALSE(BdmGetBoolean(Id("W_KV_BodyMassAnalysis"), DMA_visible, 0));
  KV_PrintReport();
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_BodyMassAnalysis"), DMA_visible, 0));
  EXPECT_FALSE(Exists(base_ + "_mass.txt"));
}

TEST_F(PrintTest, TheMacroCommandsSetTheFileAndPrint) {
  Sections({{"GB_Sample.CB_PrintRestrictions", 1}});
  Check("W_KV_Print.GB_PrintDestination.CB_FileAlwaysAsk", false);
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  const std::string other = temp_.file("macro");
  // The braces keep Tcl from substituting anything in the path. The script's result is that of its
  // last command, so the "0" checked below comes from PrintDoc. SetDocFilename is proved by the
  // file appearing under the new base name and not under base_.
  const std::string script = "SetDocFilename {" + other + "}; PrintDoc";
  ASSERT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  Tcl_DeleteInterp(interp);
  EXPECT_TRUE(Exists(other + "_restri.txt"));
}

// Report images: BMP and TIFF at the workspace's size; with every workspace
// one numbered file per workspace.
TEST_F(PrintTest, ReportImagesAreWrittenInTheirFormat) {
  struct Case {
    int item;
    const char* suffix;
    const char* format;
  } cases[] = {{1, "bmp", "BMP"}, {2, "tif", "TIFF"}};
  std::string previous;
  for (const Case& c : cases) {
    Item("W_KV_PrintSelectWsp.GB_WspBitmap.MT_PrintWspBitmap", c.item);
    std::string file;
    ASSERT_EQ(KV_PrintWspImage(base_, 200, &file), 0);
    // The compared length is that of the base name plus the five characters of "_wsp_"; the
    // running number and the suffix follow it.
    EXPECT_EQ(file.compare(0, base_.size() + 5, base_ + "_wsp_"), 0) << file;
    EXPECT_EQ(file.substr(file.size() - 4), std::string(".") + c.suffix);
    EXPECT_NE(file, previous) << "a running number";
    previous = file;
    EXPECT_EQ(Identify(file), std::string(c.format) + " 800 600") << file;
  }
  // Two workspaces, all of them: numbered per workspace.
  tWspContext* second = nullptr;
  // With a second workspace present, exporting all of them has to give two files, numbered from 0.
  ASSERT_EQ(KV_WorkspaceCreate(test_, 0, 0, &second), 0);
  Check("W_KV_PrintSelectWsp.GB_WspExport.RB_ExportAll", true);
  Item("W_KV_PrintSelectWsp.GB_WspBitmap.MT_PrintWspBitmap", 1);
  std::string file;
  ASSERT_EQ(KV_PrintWspImage(temp_.file("all"), 200, &file), 0);
  ASSERT_GT(file.size(), 4u);
  EXPECT_FALSE(Exists(file)) << "every workspace's file is numbered";
  for (const char* n : {"_0", "_1"}) {
    // The returned name carries no workspace number. The number goes in front of the
    // four-character extension, so a name ending in "_wsp_1.bmp" stands for files ending in
    // "_wsp_1_0.bmp" and "_wsp_1_1.bmp".
    const std::string numbered = file.substr(0, file.size() - 4) + n + ".bmp";
    EXPECT_EQ(Identify(numbered), "BMP 800 600") << numbered;
  }
  Check("W_KV_PrintSelectWsp.GB_WspExport.RB_ExportAll", false);
}

// A piped image: the program (tee, started without a shell) receives the
// image on its standard input; a program that cannot be started gives
// message 374 and no image.
TEST_F(PrintTest, APipedImageReachesTheProgramsStandardInput) {
  const std::string copy = temp_.file("received.bmp");
  Check("W_KV_PrintSelectWsp.GB_WspPipe.CB_PipeGraphic", true);
  // tee copies its standard input to the file named by its argument, so the received bytes can be
  // compared with the image file. The field holds the program and its argument in one string.
  Set("W_KV_PrintSelectWsp.GB_WspPipe.ET_PipeGraphic", "tee " + copy);
  Item("W_KV_PrintSelectWsp.GB_WspBitmap.MT_PrintWspBitmap", 1);
  std::string file;
  ASSERT_EQ(KV_PrintWspImage(base_, 201, &file), 0);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(kvprint_test::Read(copy), kvprint_test::Read(file));
  // Two unreadable files would both read as empty and compare equal above; identify proves that
  // real image data arrived.
  EXPECT_EQ(Identify(copy), "BMP 800 600");
  // Windows recorded so far are dropped, so the count of one below belongs to the failed start
  // alone.
  shown_.clear();
  Set("W_KV_PrintSelectWsp.GB_WspPipe.ET_PipeGraphic", temp_.file("no-such-program") + " x");
  // The call returns 0 even though the program cannot start. The failure shows in the message and
  // in the emptied file name, which still held the previous image's path before the call.
  EXPECT_EQ(KV_PrintWspImage(temp_.file("other"), 201, &file), 0);
  EXPECT_TRUE(file.empty());
  EXPECT_EQ(shown_.size(), 1u) << "message 374";
  EXPECT_FALSE(Exists(temp_.file("other_wsp_1.bmp")));
  Set("W_KV_PrintSelectWsp.GB_WspPipe.ET_PipeGraphic", "");
  EXPECT_EQ(KV_PrintWspImage(temp_.file("other"), 201, &file), 0) << "message 372";
  EXPECT_TRUE(file.empty());
  Check("W_KV_PrintSelectWsp.GB_WspPipe.CB_PipeGraphic", false);
}

TEST_F(PrintTest, MovieFramesAreNamedInTheTemporaryDirectory) {
  // The movie's extension does not reach the frames: "film.avi" with frame 7 gives
  // "film_wsp_7.bmp", and the suffix follows the format menu.
  Set("W_KV_GenMovie.GB_Settings.ET_PrintToFile", "film.avi");
  {
    korvel_test::ScopedEnv unset("TMP_DIR", std::nullopt);
    EXPECT_EQ(KV_PrintMovieFrame(7, 0, 0, 1.0), 500);
  }
  korvel_test::ScopedEnv tmp("TMP_DIR", temp_.path());
  Item("W_KV_GenMovie.GB_Settings.MT_MovieFileFormat", 1);
  EXPECT_EQ(KV_PrintMovieFrame(7, 0, 0, 1.0), 0);
  EXPECT_EQ(Identify(temp_.file("film_wsp_7.bmp")), "BMP 800 600");
  Item("W_KV_GenMovie.GB_Settings.MT_MovieFileFormat", 2);
  EXPECT_EQ(KV_PrintMovieFrame(8, 0, 0, 1.0), 0);
  EXPECT_EQ(Identify(temp_.file("film_wsp_8.ppm")), "PPM 800 600");
  // An empty movie name is refused with 510, while a name in a directory that does not exist gives
  // 280.
  Set("W_KV_GenMovie.GB_Settings.ET_PrintToFile", "");
  EXPECT_EQ(KV_PrintMovieFrame(9, 0, 0, 1.0), 510);
  Set("W_KV_GenMovie.GB_Settings.ET_PrintToFile", temp_.file("missing/film.avi"));
  EXPECT_EQ(KV_PrintMovieFrame(9, 0, 0, 1.0), 280);
}

TEST_F(PrintTest, TheScaleFactorIsAtLeastOne) {
  const char* field = "W_KV_PrintSelectWsp.GB_WspBitmap.ET_Scale";
  // The cases build on each other. 2.5 is accepted, then "0.5" and "two" are refused with 508, and
  // both the factor and the field's text go back to 2.5. An accepted text stays as typed: "1" is
  // not rewritten as "1.0".
  struct Case {
    const char* text;
    int code;
    double factor;
    const char* shown;
  } cases[] = {{"1.0", 0, 1.0, "1.0"},
               {"2.5", 0, 2.5, "2.5"},
               {"0.5", 508, 2.5, "2.5"},
               {"two", 508, 2.5, "2.5"},
               {"1", 0, 1.0, "1"}};
  for (const Case& c : cases) {
    Set(field, c.text);
    EXPECT_EQ(KV_PrintWspScaleFactorChanged(), c.code) << c.text;
    EXPECT_EQ(KV_PrintWspScaleFactor(), c.factor) << c.text;
    EXPECT_STREQ(BdmGetStringEx(Id(field), DMA_content, 0, 0), c.shown) << c.text;
  }
}

TEST(WorkspaceImageFormats, TheReportAndMovieTables) {
  // The two tables differ for some formats: 21 gives 9 for a report but 10 for a movie, and 23
  // gives 0 for a report but 13 for a movie. The number 99 gives 0 in both, as does 12.
  struct Case {
    int exportFormat, report, movie;
  } cases[] = {{12, 0, 0},  {11, 12, 12}, {21, 9, 10},  {3, 9, 9}, {23, 0, 13},
               {24, 0, 15}, {20, 8, 8},   {31, 22, 22}, {99, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(KV_WspReportImageFormat(c.exportFormat), c.report) << c.exportFormat;
    EXPECT_EQ(KV_WspMovieImageFormat(c.exportFormat), c.movie) << c.exportFormat;
  }
}

}  // namespace KORVEL_UNITY_ID
