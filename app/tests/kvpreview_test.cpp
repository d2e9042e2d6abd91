// Preview pictures of data sets, read back by ImageMagick's own programs
// (identify, convert), and the PDF manuals opened through a test reader
// that records the arguments it was started with.
#include "app/toolkit/kvpreview.h"

// Magick++ declares assert() inside its namespace unless <cassert> came first.
#include <cassert>

#include <Magick++.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/dumpws.h"
#include "app/posture/kvdelman.h"
#include "app/shell/datasetcmd.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/kvcommonfsb.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::RunToolWithOutput;

// True for a directory as well as a file, since stat answers for both. A relative path is looked
// up in the working directory, which the batch test at the end relies on.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Reads in binary so that signature bytes compare unchanged. A file that cannot be opened gives an
// empty string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh directory for one test, removed with its files afterwards.
class TempDir {
 public:
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer. On
  // failure path_ stays empty, and the destructor then removes nothing.
  TempDir() {
    std::string t = ::testing::TempDir() + "kvpreview_XXXXXX";
    path_ = mkdtemp(&t[0]) ? t : "";
  }
  // Removes recursively, because tests also make folders below the directory, such as
  // rt/manual/pdf.
  ~TempDir() {
    if (!path_.empty()) korvel_test::RunTool({"/bin/rm", "-rf", path_});
  }
  // Only joins the names and creates nothing. The name may itself hold folders, and these need not
  // exist: "none/pose.dat" serves as a path that cannot be written.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The cases fix where the extension starts: at the last dot after the last slash. So "a.b.pos"
// loses only ".pos", the dot in "/d.x/name" belongs to the folder and stays, and a path ending in
// a slash has no name to work on and gives 1.
TEST(PreviewName, BesideTheDataSetWithTheExtensionGIF) {
  struct Case {
    const char* path;
    int rc;
    const char* preview;
  } const cases[] = {
      {"/data/pose.dat", 0, "/data/pose.GIF"},
      {"/data/pose", 0, "/data/pose.GIF"},
      {"/data/a.b.SAT", 0, "/data/a.b.GIF"},
      {"pose.dat", 0, "pose.GIF"},
      {"/d.x/name", 0, "/d.x/name.GIF"},
      {"a.b.pos", 0, "a.b.GIF"},
      {"/data/", 1, ""},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    char out[200] = "";
    EXPECT_EQ(KV_PreviewName(c.path, out, sizeof out), c.rc) << c.path;
    if (c.rc == 0) {
      EXPECT_STREQ(out, c.preview) << c.path;
    }
  }
  char out[200];
  EXPECT_EQ(KV_PreviewName(nullptr, out, sizeof out), 1);
  // A name that does not fit the 200 characters is refused, not cut.
  const std::string longName = "/" + std::string(150, 'd') + "/" + std::string(60, 'n') + ".dat";
  // The path has 1 + 150 + 1 + 60 + 4 = 216 characters, and replacing ".dat" with ".GIF" keeps
  // that length, so the result cannot fit in out.
  EXPECT_EQ(KV_PreviewName(longName.c_str(), out, sizeof out), 1);
}

TEST(CheckGIF, OnlyFilesImageMagickReads) {
  TempDir dir;
  const std::string gif = dir / "p.GIF", text = dir / "t.GIF", empty = dir / "e.GIF";
  // The "GIF87:" prefix makes convert choose the format by name, not by the file's extension.
  ASSERT_EQ(korvel_test::RunTool({"convert", "-size", "4x3", "xc:red", "GIF87:" + gif}), 0);
  std::ofstream(text) << "not a picture\n";
  // The braces matter: with parentheses this statement would declare a variable named empty
  // instead of creating the file.
  std::ofstream{empty};
  EXPECT_EQ(KV_CheckGIF(gif.c_str()), 1);
  EXPECT_EQ(KV_CheckGIF(text.c_str()), 0);
  EXPECT_EQ(KV_CheckGIF(empty.c_str()), 0);
  EXPECT_EQ(KV_CheckGIF((dir / "missing.GIF").c_str()), 0);
  EXPECT_EQ(KV_CheckGIF(dir.path().c_str()), 0);  // a directory
  EXPECT_EQ(KV_CheckGIF(nullptr), 0);
}

TEST(DeletePreview, RemovesThePictureOnly) {
  TempDir dir;
  const std::string data = dir / "pose.dat", gif = dir / "pose.GIF";
  std::ofstream(data) << "x";
  std::ofstream(gif) << "x";
  // The argument is the data set's path, from which the picture's name is derived. The data set
  // itself must survive the call.
  EXPECT_EQ(KV_DeletePreview(data.c_str()), 0);
  EXPECT_FALSE(Exists(gif));
  EXPECT_TRUE(Exists(data));
  EXPECT_EQ(KV_DeletePreview(data.c_str()), 0);  // nothing left to delete
  EXPECT_EQ(KV_DeletePreview(nullptr), 1);
}

class PreviewTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the set-up would go on with a half-built scene.
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    window_ = T("W_TestPreview");
    area_ = T("W_TestPreview.C_WorkingArea");
    ASSERT_NE(area_, 0u);
    // Every message box is recorded and closed.
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      // Child numbers start at 1. The static texts are joined in child order with nothing between
      // them, so a message that the box broke into several lines can be searched as one string
      // again.
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(text);
    };
  }
  // The picture's pixels as ImageMagick's convert decodes them.
  struct Picture {
    int width = 0, height = 0;
    std::string rgb;
  };
  // Gives 0 x 0 and no pixels if identify cannot read the file, so callers check the size first.
  // At 8 bits a channel the data is three bytes a pixel, row by row from the top: 400 x 300 pixels
  // are 360000 bytes, and pixel (x, y) starts at (y * width + x) * 3.
  static Picture Decode(const std::string& path) {
    Picture p;
    std::string size;
    if (RunToolWithOutput({"identify", "-format", "%w %h", path}, &size) != 0) return p;
    std::istringstream(size) >> p.width >> p.height;
    RunToolWithOutput({"convert", path, "-depth", "8", "rgb:-"}, &p.rgb);
    return p;
  }
  DM_ID window_ = 0, area_ = 0;
  std::vector<std::string> boxes_;
};

TEST_F(PreviewTest, PostureGivesAGIF87aOfTheManikinBesideTheDataSet) {
  TempDir dir;
  const std::string data = dir / "pose.dat";
  KDS_Manikin record = KV_DisplayManikinRecord(manGraph_);
  ASSERT_NE(record, nullptr);
  // Body part 2 of the display hidden before: shown for the picture,
  // hidden again afterwards.
  ASSERT_EQ(KDS_Manikin_ShowPart(record, 2, 1), 0);
  // Compared again at the end to show that the preview gave back the workspace it drew on.
  const int before = KV_GetNumberOfPrintableWorkspaces();
  ASSERT_EQ(KV_SavePreviewOn(area_, window_, data.c_str(), DST_POSTURE), 0);
  const std::string gif = dir / "pose.GIF";
  ASSERT_TRUE(Exists(gif));
  // The first six bytes of a GIF name its version, so a GIF89a would fail here although identify
  // reports both as "GIF".
  EXPECT_EQ(Slurp(gif).substr(0, 6), "GIF87a");
  std::string info;
  // %m is the format and %k the number of different colours. More than one colour means that
  // something was drawn over the background, and 256 is the most a GIF palette holds.
  ASSERT_EQ(RunToolWithOutput({"identify", "-format", "%m %k", gif}, &info), 0);
  std::istringstream in(info);
  std::string format;
  int colours = 0;
  in >> format >> colours;
  EXPECT_EQ(format, "GIF");
  EXPECT_GT(colours, 1);
  EXPECT_LE(colours, 256);
  // The manikin fills the picture's height (standing, fitted with a margin)
  // and lies in its middle.
  const Picture p = Decode(gif);
  ASSERT_EQ(p.width, 400);
  ASSERT_EQ(p.height, 300);
  ASSERT_EQ(p.rgb.size(), 400u * 300u * 3u);
  // The top left pixel stands for the background, which holds as long as the fitted figure stays
  // clear of that corner.
  const std::string background = p.rgb.substr(0, 3);
  // The bounds start inside out, so the first drawn pixel sets all four. If there is none, bottom
  // stays -1, which the check after the loops reports as nothing drawn.
  int top = p.height, bottom = -1, left = p.width, right = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.rgb.compare(static_cast<std::size_t>((y * p.width + x) * 3), 3, background) != 0) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(bottom, 0) << "nothing drawn";
  // More than 240 of 300 rows, so the figure spans over four fifths of the height. The next check
  // lets its middle lie between columns 160 and 240.
  EXPECT_GT(bottom - top, 240);
  EXPECT_NEAR((left + right) / 2.0, 200, 40);
  // The 1 given to ShowPart before the picture must read back unchanged, so a preview may show the
  // part only for the time of drawing.
  int32_t hidden = 0;
  ASSERT_EQ(KDS_Manikin_GetShowPart(record, 2, &hidden), 0);
  EXPECT_EQ(hidden, 1);
  // The off-screen workspace is gone again, no temporary file is left.
  EXPECT_EQ(KV_GetNumberOfPrintableWorkspaces(), before);
  std::string listing;
  RunToolWithOutput({"ls", "-A", dir.path()}, &listing);
  // The -A option also lists names starting with a dot, so a hidden leftover would show. pose.dat
  // is missing from the list because the test never creates it: the preview needs only its path.
  EXPECT_EQ(listing, "pose.GIF\n");
}

TEST_F(PreviewTest, GeometryShowsTheEnvironmentWithoutTheManikin) {
  TempDir dir;
  const std::string posture = dir / "p.pos", geometry = dir / "g.SAT";
  ASSERT_EQ(KV_SavePreviewOn(area_, window_, posture.c_str(), DST_POSTURE), 0);
  ASSERT_EQ(KV_SavePreviewOn(area_, window_, geometry.c_str(), DST_GEOMETRY), 0);
  const Picture p = Decode(dir / "p.GIF"), g = Decode(dir / "g.GIF");
  ASSERT_EQ(g.rgb.size(), 400u * 300u * 3u);
  ASSERT_EQ(p.rgb.size(), g.rgb.size());
  // Counts the pixels that differ from the first one, which again stands for the background.
  auto drawn = [](const Picture& picture) {
    int n = 0;
    for (std::size_t k = 0; k < picture.rgb.size(); k += 3)
      if (picture.rgb.compare(k, 3, picture.rgb, 0, 3) != 0) ++n;
    return n;
  };
  // Both checks are needed: an empty geometry picture would also differ from the posture's, and a
  // geometry picture that still showed the manikin could have drawn pixels too.
  EXPECT_GT(drawn(g), 0);
  EXPECT_NE(g.rgb, p.rgb);
}

TEST_F(PreviewTest, FailuresGiveTheirResults) {
  TempDir dir;
  const std::string data = dir / "pose.dat";
  EXPECT_EQ(KV_SavePreviewOn(area_, window_, nullptr, DST_POSTURE), 3);
  // A data set type without previews gives 23. The batch function reports the same case as -23,
  // since its positive results are counts.
  EXPECT_EQ(KV_SavePreviewOn(area_, window_, data.c_str(), DST_TASK), 23);
  EXPECT_EQ(KV_SavePreviewOn(0, window_, data.c_str(), DST_POSTURE), 1);
  // The picture cannot be written (no such directory): 1, not success.
  EXPECT_EQ(KV_SavePreviewOn(area_, window_, (dir / "none/pose.dat").c_str(), DST_POSTURE), 1);
  // Nothing was written by the failures; the data-set selection's own
  // drawing area then makes the preview.
  EXPECT_FALSE(Exists(dir / "pose.GIF"));
  // This call names no area or window. It must succeed while the manikin still exists, so it comes
  // before the deletion below.
  EXPECT_EQ(KV_SavePreview(data.c_str(), DST_POSTURE), 0);
  EXPECT_TRUE(Exists(dir / "pose.GIF"));
  // Last on purpose: every call above needs the manikin, and without one the posture preview gives
  // 10.
  ASSERT_EQ(KV_DeleteManikin(man_), 0);
  EXPECT_EQ(KV_SavePreviewOn(area_, window_, data.c_str(), DST_POSTURE), 10);
}

TEST_F(PreviewTest, BatchReportsTheUnreadableDataSetAndWritesTheOthers) {
  TempDir dir;
  const std::string a = dir / "FIRST.pos", b = dir / "SECOND.pos", bad = dir / "BROKEN.pos";
  // Postures of a manikin of the kernel's own, loaded into the Man.
  korvel_test::ScopedEnv key("KORVEL_MODEL_KEY", std::string(korvel_test::TestModelKey()));
  korvel_test::ScopedEnv iv("KORVEL_MODEL_IV", std::string(korvel_test::TestModelIv()));
  long saver = 0;
  ASSERT_EQ(korvel_test::CreateTypologyManikin("Saver", &saver), KVSERR_OK);
  ASSERT_EQ(KVS_SaveDataSet(saver, a.c_str(), DST_POSTURE), KVSERR_OK);
  ASSERT_EQ(KVS_SaveDataSet(saver, b.c_str(), DST_POSTURE), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(saver), KVSERR_OK);
  // Makes the scene's manikin the active one again, as SetUp left it, after the helper manikin was
  // created and deleted.
  ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  std::ofstream(bad) << "no posture here\n";
  // The unreadable file stands between two good ones, so a batch that stopped at the first failure
  // would write one picture and not two.
  const int written =
      KV_GeneratePreviewPaths(DST_POSTURE, {a, bad, b}, area_, window_, "W_KV_Main");
  EXPECT_EQ(written, 2) << ::testing::PrintToString(boxes_);
  EXPECT_EQ(KV_CheckGIF((dir / "FIRST.GIF").c_str()), 1);
  EXPECT_EQ(KV_CheckGIF((dir / "SECOND.GIF").c_str()), 1);
  EXPECT_FALSE(Exists(dir / "BROKEN.GIF"));
  // The second picture, drawn on the canvas the first one made, shows the
  // manikin as well.
  std::string colours;
  ASSERT_EQ(RunToolWithOutput({"identify", "-format", "%k", dir / "SECOND.GIF"}, &colours), 0);
  EXPECT_GT(std::stoi(colours), 1);
  // The loader's own message, then message 13 with the path.
  const std::string text13 = KV_GetStringFromISA("TX_KV_ERR_13");
  // The message's fixed words up to its first parameter. The path fills that parameter, so head
  // and path together must stand in one box's joined text, and exactly once.
  const std::string head13 = text13.substr(0, text13.find("%1%"));
  int thirteen = 0;
  for (const std::string& box : boxes_)
    if (box.find(head13 + bad) != std::string::npos) ++thirteen;
  EXPECT_EQ(thirteen, 1) << ::testing::PrintToString(boxes_);
  // A type that has no preview stops before anything.
  EXPECT_EQ(KV_GeneratePreviewPaths(DST_TASK, {a}, area_, window_, "W_KV_Main"), -23);
}

TEST_F(PreviewTest, CaptureScalesTheWorkspaceWindow) {
  auto full = GetWspWindowImage(workspace_, 1.0, 1.0, 0);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->columns(), static_cast<std::size_t>(kWidth));
  EXPECT_EQ(full->rows(), static_cast<std::size_t>(kHeight));
  // The first factor scales both sides, as the halved rows below show; the second is 1.0 in each
  // call of this test.
  auto half = GetWspWindowImage(workspace_, 0.5, 1.0, 0);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->columns(), static_cast<std::size_t>(kWidth / 2));
  EXPECT_EQ(half->rows(), static_cast<std::size_t>(kHeight / 2));
  // Without a workspace the result is empty, so a caller has to test it before use.
  EXPECT_FALSE(GetWspWindowImage(nullptr, 1.0, 1.0, 0));
}

// ---- PDF documents.

class PdfTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    // The value is copied because setenv may invalidate the pointer from getenv. hadRt_ is kept
    // apart from it, since a variable that is set but empty must not come back as unset.
    const char* rt = std::getenv("KORVEL_RT");
    oldRt_ = rt ? rt : "";
    hadRt_ = rt != nullptr;
    setenv("KORVEL_RT", (dir_ / "rt").c_str(), 1);
    // The reader writes its arguments, each ended by a line end, to
    // <its own path>.args.
    reader_ = dir_ / "reader";
    // The quoted "$@" keeps each argument whole, blanks included, and $0 is the script's own path,
    // so the record lands beside it in the test's directory.
    std::ofstream(reader_)
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n";
    chmod(reader_.c_str(), 0755);
    SetReader(reader_);
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(text);
    };
  }
  // Runs before the members are destroyed, so the environment no longer points into dir_ when that
  // directory is removed.
  void TearDown() override {
    if (hadRt_)
      setenv("KORVEL_RT", oldRt_.c_str(), 1);
    else
      unsetenv("KORVEL_RT");
    ShellTest::TearDown();
  }
  // The reader's path is taken from this field of the options window, so changing the text is
  // enough to switch readers between two calls.
  void SetReader(const std::string& path) {
    BdmSetString(Id("W_KV_Options.GB_OptMiscPath.GB_PDFReaderPath.ET_Path"), DMA_content, 0,
                 path.c_str());
  }
  // The arguments the reader recorded (waits up to five seconds for them).
  std::vector<std::string> Recorded() {
    // The reader runs as its own process, so its file may appear after the call has returned: 500
    // rounds of 10 ms make the five seconds. If it never appears, the result is an empty list.
    const std::string file = reader_ + ".args";
    for (int k = 0; k < 500 && !Exists(file); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The shell creates the file before the loop writes into it, so its existence alone does not
    // mean that the arguments are complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> args;
    std::istringstream in(Slurp(file));
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
  }
  // Counts the boxes that show the given message, recognised by its words before the first
  // parameter. A text without a parameter is used whole, as find then gives npos.
  int Count(long number) const {
    const std::string text = KV_GetStringFromISA(("TX_KV_ERR_" + std::to_string(number)).c_str());
    const std::string head = text.substr(0, text.find("%1%"));
    int n = 0;
    for (const std::string& box : boxes_)
      if (box.find(head) != std::string::npos) ++n;
    return n;
  }
  // Built with the fixture, so the directory already exists when SetUp writes the reader into it.
  TempDir dir_;
  std::string reader_, oldRt_;
  bool hadRt_ = false;
  std::vector<std::string> boxes_;
};

TEST_F(PdfTest, DocumentNameFollowsTheLanguage) {
  char out[256];
  const char* lang = std::getenv("KMSLANG");
  const std::string old = lang ? lang : "";
  setenv("KMSLANG", "english", 1);
  KV_BuildPDFDocumentName("Manual", 1, out);
  // With 1 the manual folder is put in front and %KORVEL_RT% stays unexpanded; with 0, below, only
  // the file name is built.
  EXPECT_STREQ(out, "%KORVEL_RT%/manual/pdf/Manual-english.pdf");
  setenv("KMSLANG", "deutsch", 1);
  KV_BuildPDFDocumentName("Manual", 0, out);
  EXPECT_STREQ(out, "Manual-deutsch.pdf");
  // Puts the variable back as it was found, and removes it if it was not set before.
  if (lang)
    setenv("KMSLANG", old.c_str(), 1);
  else
    unsetenv("KMSLANG");
}

TEST_F(PdfTest, ABlankAndAQuoteStayInOneArgument) {
  const std::string document = dir_ / "my \"odd\" manual.pdf";
  std::ofstream(document) << "%PDF-1.4\n";
  ASSERT_EQ(KV_ShowPDFDocument(document.c_str()), 0);
  // One entry equal to the whole path shows that neither the blanks nor the quotes split it or
  // were lost.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{document}));
  EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
}

TEST_F(PdfTest, MissingManualFallsBackOnce) {
  // No "MissingDocument" either: two messages 425, the reader never starts.
  EXPECT_EQ(KV_ShowPDFDocument((dir_ / "Nothing-english.pdf").c_str()), 425);
  // One message is for the manual asked for and one for "MissingDocument". The fallback is not
  // tried for itself, or the messages would never end.
  EXPECT_EQ(Count(425), 2) << ::testing::PrintToString(boxes_);
  EXPECT_FALSE(Exists(reader_ + ".args"));
  // With it: one message, then the reader shows "MissingDocument".
  boxes_.clear();
  // The -p option is needed because SetUp only names the rt folder and does not create it.
  ASSERT_EQ(korvel_test::RunTool({"/bin/mkdir", "-p", dir_ / "rt/manual/pdf"}), 0);
  const std::string missing = dir_ / "rt/manual/pdf/MissingDocument-english.pdf";
  std::ofstream(missing) << "%PDF-1.4\n";
  setenv("KMSLANG", "english", 1);
  // The result remains 425 although the reader now opens a document: it tells about the manual
  // that was asked for.
  EXPECT_EQ(KV_ShowPDFDocument((dir_ / "Nothing-english.pdf").c_str()), 425);
  EXPECT_EQ(Count(425), 1);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{missing}));
}

TEST_F(PdfTest, AReaderThatCannotStartGives424) {
  const std::string document = dir_ / "m.pdf";
  std::ofstream(document) << "%PDF-1.4\n";
  // Without the execute bit the system refuses to start the script. The document itself exists, so
  // the result cannot be the 425 of a missing manual.
  chmod(reader_.c_str(), 0644);
  EXPECT_EQ(KV_ShowPDFDocument(document.c_str()), 424);
  EXPECT_EQ(Count(424), 1);
  SetReader("");
  EXPECT_EQ(KV_ShowPDFDocument(document.c_str()), 424);
  EXPECT_EQ(Count(424), 2);
}

// The data-set selection wired to the previews: its list holds names, the
// directory comes from the selection.
DM_Boolean PreviewCall(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  // A missing argument or one that is not an integer becomes item 0, which KV_Preview refuses with
  // 1.
  const int item =
      argc > 0 && argv[0].type == DT_integer ? static_cast<int>(argv[0].value.integer) : 0;
  const int rc = KV_Preview(item);
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = rc;
  }
  // DM_TRUE says that the call was carried out; whether the preview worked is told only by the
  // integer in retval, which may be absent.
  return DM_TRUE;
}
// Links the name used by the dialog's rules to the function above. Without the binding, choosing
// an entry in the list would not reach KV_Preview.
const DM_FuncMap kPreviewCall[] = {{"KV_Preview", PreviewCall, nullptr}};

class SelectionPreviewTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    if (HasFatalFailure()) return;
    DM_BindFunctions(kPreviewCall, 1, 0, 0, 0);
  }
  DM_ID W(const char* path) { return DM_PathToID(Id("W_KV_NGCommonFSB"), path); }
  // The path of the picture on show, kept in a user attribute of the image object. Empty means
  // that no preview is shown.
  std::string PictureFile() {
    const char* s =
        BdmGetStringEx(W("GB_Preview.BI_Preview"), KV_GetUserAttribute(".picturefile"), 0, 0);
    return s ? s : "";
  }
  // Opens the selection over `dir`, chooses list item `item` (0: the first,
  // chosen on opening) and cancels: the window's state stays.
  void OpenAndChoose(const std::string& dir, int item) {
    // Replaces the recording handler of PreviewTest, so boxes_ gets nothing from here on. The
    // choice is queued before the cancel, because events are handled in order and the cancel ends
    // the selection.
    answer_ = [this, item](DM_ID) {
      if (item) DM_QueueEvent(W("LB_Files"), DM_EV_select, item);
      DM_QueueEvent(W("PB_Cancel"), DM_EV_select, 0);
    };
    char path[256];
    // Cancelling gives 1, so this result is the expected one and not a failure.
    EXPECT_EQ(KV_NGCommonFileSelect(DST_POSTURE, dir.c_str(), path, sizeof path), 1);
    answer_ = nullptr;
  }
};

TEST_F(SelectionPreviewTest, ChoosingADataSetShowsThePreviewSavedBesideIt) {
  TempDir dir;
  std::ofstream(dir / "a.pos") << "";
  std::ofstream(dir / "b.pos") << "";
  std::ofstream(dir / "c.pos") << "";
  std::ofstream(dir / "c.GIF") << "not a picture";
  // Only b.pos gets a real picture: a.pos has none and c.pos has a text file under its picture's
  // name. The data sets may be empty, as the posture comes from the scene's manikin.
  ASSERT_EQ(KV_SavePreview((dir / "b.pos").c_str(), DST_POSTURE), 0);

  OpenAndChoose(dir.path(), 2);
  EXPECT_EQ(BdmGetStringEx(W("ET_FileToOpen"), DMA_content, 0, 0), std::string("b.pos"));
  EXPECT_EQ(PictureFile(), dir / "b.GIF");
  const Picture shown = Decode(PictureFile());
  ASSERT_GT(shown.width, 0);
  // The manikin is drawn: more than the background's colour.
  bool varied = false;
  // Starts at the second pixel, as the first is the one compared with, and stops at the first
  // difference.
  for (std::size_t k = 3; k + 2 < shown.rgb.size() && !varied; k += 3)
    varied = shown.rgb.compare(k, 3, shown.rgb, 0, 3) != 0;
  EXPECT_TRUE(varied);

  // No preview, or a file that is no picture: the no-preview picture.
  for (int item : {1, 3}) {
    // A missing or unreadable picture still gives 0, as the item exists; only an item number
    // outside the list gives 1. Two calls must also clear a picture path left from an earlier
    // choice.
    EXPECT_EQ(KV_Preview(item), 0) << item;
    EXPECT_EQ(PictureFile(), "") << item;
    EXPECT_EQ(BdmGetObject(W("GB_Preview.BI_Preview"), DMA_picture, 0), Id("TI_KV_NoPreview"));
  }
  // Going back to the second item must bring its picture back after the no-preview picture was
  // shown.
  EXPECT_EQ(KV_Preview(2), 0);
  EXPECT_EQ(PictureFile(), dir / "b.GIF");
  // The folder holds five files by now, but the list has three entries: the two GIF files are not
  // data sets.
  EXPECT_EQ(KV_Preview(4), 1);  // no such item
  EXPECT_EQ(KV_Preview(0), 1);
}

TEST_F(SelectionPreviewTest, BatchOverTheSelectionWritesBesideTheDataSets) {
  TempDir dir;
  korvel_test::ScopedEnv key("KORVEL_MODEL_KEY", std::string(korvel_test::TestModelKey()));
  korvel_test::ScopedEnv iv("KORVEL_MODEL_IV", std::string(korvel_test::TestModelIv()));
  long saver = 0;
  ASSERT_EQ(korvel_test::CreateTypologyManikin("Saver", &saver), KVSERR_OK);
  for (const char* name : {"FIRST.pos", "SECOND.pos", "THIRD.pos"})
    ASSERT_EQ(KVS_SaveDataSet(saver, (dir / name).c_str(), DST_POSTURE), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(saver), KVSERR_OK);
  ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);

  OpenAndChoose(dir.path(), 0);
  const DM_ID list = W("LB_Files");
  ASSERT_EQ(BdmGetInteger(list, DMA_itemcount, 0), 3);
  // Marks entries 1 and 3 and leaves out 2, so SECOND.pos shows that the batch follows the
  // selection and not the whole list.
  for (int k = 1; k <= 3; ++k) BdmSetBoolean(list, DMA_active, static_cast<DM_UInt>(k), k != 2);
  // A bare name in the list must not put its preview in the working
  // directory.
  const std::string cwdFirst = "FIRST.GIF";
  // A leftover of this name would make the later check on the working directory fail for the wrong
  // reason.
  ASSERT_FALSE(Exists(cwdFirst));
  // "No" writes nothing; "Yes" writes the selected entries' previews.
  PressBoxButton("No");
  // Declining is no error: the result is 0, the same as after "Yes", so only the files tell the
  // two apart.
  EXPECT_EQ(KV_GeneratePreview(), 0);
  EXPECT_FALSE(Exists(dir / "FIRST.GIF"));
  PressBoxButton("Yes");
  EXPECT_EQ(KV_GeneratePreview(), 0);
  EXPECT_EQ(KV_CheckGIF((dir / "FIRST.GIF").c_str()), 1);
  EXPECT_EQ(KV_CheckGIF((dir / "THIRD.GIF").c_str()), 1);
  EXPECT_FALSE(Exists(dir / "SECOND.GIF"));
  EXPECT_FALSE(Exists(cwdFirst));
  EXPECT_FALSE(Exists("THIRD.GIF"));
  // The name field names the last data set, as the list does.
  EXPECT_EQ(BdmGetStringEx(W("ET_FileToOpen"), DMA_content, 0, 0), std::string("THIRD.pos"));
}

}  // namespace KORVEL_UNITY_ID
