// The cameras file through its save and load callbacks: the file name
// rules, the overwrite question, Replace / Append / Cancel, files that
// cannot be read or written, and the overview's hooks.
#include "app/toolkit/camfile.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "misc/sight/camera.h"

namespace KORVEL_UNITY_ID {

// Runs saving and loading of cameras against real files in a temporary directory that the fixture
// creates for each of its tests. Cameras from MakeCamera go into the list that KV_CamerasFileList
// returns; files come from a save, or from XML text built by CameraXml and FileXml and written by
// Spill. Slurp and Names read the outcome back. PressBox must come before the operation, because
// the question appears inside it, and modals_ counts the boxes shown. The list and the hooks
// outlive a test, so the fixture resets both before and after.
Camera MakeCamera(const std::string& name, const t3DPoint& centre = {0, 0, 1000}) {
  return Camera(name, centre, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 50, 70, "");
}

// A file that cannot be opened reads as an empty string, so a non-empty result also proves that
// the file exists.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the code under test opens it.
void Spill(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::vector<std::string> Names(const CameraList& list) {
  const auto names = list.getCameraNames();
  return {names.begin(), names.end()};
}

// A camera element; `dofs` false leaves its DOFs out, `current` is the
// current angle of rotation U (limits -10 … 10).
std::string CameraXml(const std::string& name, bool dofs = true, double current = 5) {
  // The name is inserted without escaping, so callers must pass one free of quotes, ampersands and
  // angle brackets.
  std::string s = "<Camera Name=\"" + name +
                  "\">\n"
                  "  <CoordinateSystem>\n"
                  "    <RotationCenter coords=\"1 2 3\"/>\n"
                  "    <ViewingDirection vector=\"1 0 0\"/>\n"
                  "    <UpVector vector=\"0 0 1\"/>\n"
                  "  </CoordinateSystem>\n"
                  "  <Geometry>\n"
                  "    <Offset vector=\"0 0 0\"/>\n"
                  "    <OpeningAngleVertical value=\"40\"/>\n"
                  "    <OpeningAngleHorizontal value=\"60\"/>\n"
                  "    <BaseFrame value=\"\"/>\n"
                  "  </Geometry>\n";
  // Without this block the element is still well-formed XML, so a load that fails on it fails on
  // the missing content and not on the syntax.
  if (dofs)
    s += "  <DOFs>\n"
         "    <RotationU minAngle=\"-10\" maxAngle=\"10\" currentAngle=\"" +
         std::to_string(current) +
         "\"/>\n"
         "    <RotationV minAngle=\"-90\" maxAngle=\"90\" currentAngle=\"0\"/>\n"
         "    <RotationW minAngle=\"-45\" maxAngle=\"45\" currentAngle=\"0\"/>\n"
         "  </DOFs>\n";
  return s + "</Camera>\n";
}

// Another root name gives a file that is valid in everything but its outermost element.
std::string FileXml(const std::string& cameras, const std::string& root = "CameraDefinition") {
  return "<" + root + " Version = \"1\" Revision = \"0\">\n" + cameras + "</" + root + ">\n";
}

class CamerasFileTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/camfile-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The hooks decide which list KV_CamerasFileList returns, so they are removed before Clear
    // empties the default one.
    KV_CamerasFileSetHooks(nullptr);
    Clear();
  }
  void TearDown() override {
    Clear();
    KV_CamerasFileSetHooks(nullptr);
    std::system(("rm -rf '" + dir_ + "'").c_str());
    ShellTest::TearDown();
  }
  static void Clear() {
    CameraList& list = KV_CamerasFileList();
    for (const std::string& n : list.getCameraNames()) list.removeCamera(n);
  }
  std::string dir_;
};

// Only a name ending in exactly ".cdf" is left as it is. Upper case ".CDF" and the partial ".cd"
// both get the extension appended, and an empty name becomes the bare extension.
TEST(CamerasFileName, ExtensionRules) {
  // A 256-byte buffer holds 255 characters and the terminator. After 253 characters two of the
  // extension still fit, giving ".c"; after 255 none do; and 300 characters are themselves cut to
  // 255.
  const std::string n253(253, 'n'), n255(255, 'n'), n300(300, 'n');
  const struct {
    std::string chosen, written;
  } cases[] = {
      {"/tmp/views", "/tmp/views.cdf"},
      {"/tmp/views.cdf", "/tmp/views.cdf"},
      {"/tmp/views.CDF", "/tmp/views.CDF.cdf"},
      {"/tmp/views.cd", "/tmp/views.cd.cdf"},
      {".cdf", ".cdf"},
      {"", ".cdf"},
      // Cut to the 256-byte buffer: the name first, then the extension.
      {n253, n253 + ".c"},
      {n255, n255},
      {n300, n255},
  };
  for (const auto& c : cases) {
    char name[256];
    KV_CamerasFileName(c.chosen.c_str(), name, sizeof name);
    EXPECT_EQ(std::string(name), c.written) << c.chosen;
  }
}

TEST_F(CamerasFileTest, SaveAppendsTheExtensionAndLoadsBack) {
  CameraList& list = KV_CamerasFileList();
  ASSERT_TRUE(list.addCamera(MakeCamera("front \"A\" & <B>"), nullptr));
  // The coordinates have more digits than the file keeps. With six significant digits 1234.5678 is
  // written as 1234.57 and -0.000012345678 as -1.23457e-05, so the load below returns the rounded
  // values.
  ASSERT_TRUE(list.addCamera(MakeCamera("side", {1234.5678, 0, -0.000012345678}), nullptr));
  EXPECT_EQ(KV_CamerasSaveFile((dir_ + "/set").c_str()), 0);
  EXPECT_EQ(modals_, 0) << "a new file is written without a question";
  const std::string text = Slurp(dir_ + "/set.cdf");
  EXPECT_NE(text.find("<Camera Name=\"front &quot;A&quot; &amp; &lt;B&gt;\">"), std::string::npos)
      << text;
  EXPECT_NE(text.find("coords=\"1234.57 0 -1.23457e-05\""), std::string::npos) << text;

  // Emptying the list makes sure that the names and the centre checked below come from the file.
  Clear();
  EXPECT_EQ(KV_CamerasLoadFile((dir_ + "/set.cdf").c_str()), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"front \"A\" & <B>", "side"}));
  const t3DPoint centre = list.getCameraDefinition(std::string("side"))->getRotationCenter();
  EXPECT_DOUBLE_EQ(centre.x, 1234.57);
  EXPECT_DOUBLE_EQ(centre.z, -1.23457e-05);
}

// A file with the root element and no cameras is valid and loads with 0, unlike the zero-byte file
// further down, which gives 13.
TEST_F(CamerasFileTest, EmptyListSavesAndLoadsToNoCameras) {
  EXPECT_EQ(KV_CamerasSaveFile((dir_ + "/none.cdf").c_str()), 0);
  EXPECT_NE(Slurp(dir_ + "/none.cdf").find("</CameraDefinition>"), std::string::npos);
  EXPECT_EQ(KV_CamerasLoadFile((dir_ + "/none.cdf").c_str()), 0);
  EXPECT_EQ(KV_CamerasFileList().getNumberCameras(), 0);
}

TEST_F(CamerasFileTest, ExistingFileIsOverwrittenOnlyOnYes) {
  const struct {
    int button;  // 1 Yes, 2 No
    bool overwritten;
  } cases[] = {{1, true}, {2, false}};
  for (const auto& c : cases) {
    const std::string path = dir_ + "/old" + std::to_string(c.button) + ".cdf";
    Spill(path, "old contents\n");
    Clear();
    KV_CamerasFileList().addCamera(MakeCamera("cam"), nullptr);
    modals_ = 0;
    PressBox(c.button);
    // Answering No also returns 0: declining the overwrite does not count as a failure.
    EXPECT_EQ(KV_CamerasSaveFile(path.c_str()), 0);
    EXPECT_EQ(modals_, 1) << "query 2";
    EXPECT_EQ(shown_.buttons.size(), 2u);
    EXPECT_NE(shown_.lines.empty() ? std::string::npos : shown_.lines[0].find(path),
              std::string::npos);
    // Compares two truth values: the old text must still be there exactly when the case is not an
    // overwrite.
    EXPECT_EQ(Slurp(path) == "old contents\n", !c.overwritten) << c.button;
  }
}

TEST_F(CamerasFileTest, UnwritableFileGives24) {
  KV_CamerasFileList().addCamera(MakeCamera("cam"), nullptr);
  const std::string path = dir_ + "/no/such/dir/set";
  EXPECT_EQ(KV_CamerasSaveFile(path.c_str()), 24);
  EXPECT_EQ(modals_, 1) << "error 24";
  EXPECT_EQ(KV_CamerasFileList().getNumberCameras(), 1);
  // The cast gives both elements the type const char*; a bare nullptr beside "" would leave the
  // list without a single element type. Each of the two calls adds one error box, which takes
  // modals_ from 1 to 3.
  for (const char* none : {static_cast<const char*>(nullptr), ""})
    EXPECT_EQ(KV_CamerasSaveFile(none), 24) << "no name, no \".cdf\" in the working directory";
  EXPECT_EQ(modals_, 3);
}

TEST_F(CamerasFileTest, ReplaceAppendAndCancel) {
  const std::string path = dir_ + "/two.cdf";
  Spill(path, FileXml(CameraXml("front") + CameraXml("top")));
  const struct {
    int button;  // 1 Replace, 2 Append, 3 Cancel
    std::vector<std::string> names;
  } cases[] = {
      {1, {"front", "top"}},
      {2, {"front", "side", "front (1)", "top"}},
      {3, {"front", "side"}},
  };
  // Each pass starts from "front" and "side" while the file holds "front" and "top". Append keeps
  // the present cameras first and renames the newcomer that clashes, hence "front (1)" before
  // "top"; Replace leaves the file's two, and Cancel the original two.
  for (const auto& c : cases) {
    Clear();
    CameraList& list = KV_CamerasFileList();
    list.addCamera(MakeCamera("front"), nullptr);
    list.addCamera(MakeCamera("side"), nullptr);
    modals_ = 0;
    PressBox(c.button);
    EXPECT_EQ(KV_CamerasLoadFile(path.c_str()), 0) << c.button;
    EXPECT_EQ(modals_, 1) << "query 501 only";
    EXPECT_EQ(shown_.buttons, (std::vector<std::string>{"Replace", "Append", "Cancel"}));
    // The third button is Cancel, so the default answer leaves the list alone.
    EXPECT_EQ(shown_.defaultButton, 3);
    EXPECT_EQ(Names(list), c.names) << c.button;
  }
}

TEST_F(CamerasFileTest, CancelReadsNothing) {
  // A broken file answered with Cancel: no error, nothing changed.
  const std::string path = dir_ + "/broken.cdf";
  // A wrong root gives error 13 once the file is read, so the 0 returned here shows that the
  // question is settled before any parsing.
  Spill(path, "<Other/>\n");
  KV_CamerasFileList().addCamera(MakeCamera("front"), nullptr);
  PressBox(3);
  EXPECT_EQ(KV_CamerasLoadFile(path.c_str()), 0);
  EXPECT_EQ(modals_, 1);
  EXPECT_EQ(Names(KV_CamerasFileList()), std::vector<std::string>{"front"});
}

TEST_F(CamerasFileTest, BrokenFileChangesNothingEvenOnReplace) {
  // Most cases break the file's structure, but the refused camera is well-formed: its vertical
  // opening angle is changed from 40 to 0, where the 10 is the length of the text value="40". The
  // case without DOFs puts a good camera ahead of the bad one, to show that the good one is not
  // taken in either.
  const struct {
    const char* what;
    std::string text;
    bool exists;
  } cases[] = {
      {"other root", FileXml(CameraXml("new"), "Cameras"), true},
      {"camera without DOFs", FileXml(CameraXml("new") + CameraXml("bad", false)), true},
      {"not XML", "<CameraDefinition><Camera Name=\"x\"", true},
      {"empty", "", true},
      {"refused camera",
       FileXml(CameraXml("new"))
           .replace(FileXml(CameraXml("new")).find("value=\"40\""), 10, "value=\"0\""),
       true},
      {"missing", "", false},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ + "/broken.cdf";
    // The cases share one path, so the file of the previous pass has to go or the "missing" case
    // would find it.
    std::remove(path.c_str());
    if (c.exists) Spill(path, c.text);
    Clear();
    KV_CamerasFileList().addCamera(MakeCamera("front"), nullptr);
    modals_ = 0;
    PressBox(1);  // Replace to the query; OK to the error
    EXPECT_EQ(KV_CamerasLoadFile(path.c_str()), 13) << c.what;
    EXPECT_EQ(modals_, c.exists ? 2 : 1) << c.what << ": the query (for a file) and error 13";
    EXPECT_EQ(Names(KV_CamerasFileList()), std::vector<std::string>{"front"}) << c.what;
  }
}

// The limits are -10 to 10. A current angle of 5 is kept, while 25 becomes 0 and is not clamped to
// 10; the limits themselves come in unchanged.
TEST_F(CamerasFileTest, CurrentAngleOutsideItsLimitsComesInAsZero) {
  const std::string path = dir_ + "/angles.cdf";
  Spill(path, FileXml(CameraXml("in", true, 5) + CameraXml("out", true, 25)));
  ASSERT_EQ(KV_CamerasLoadFile(path.c_str()), 0);
  CameraList& list = KV_CamerasFileList();
  EXPECT_DOUBLE_EQ(list.getCameraDefinition(std::string("in"))->getRotationU().currentAngle, 5);
  EXPECT_DOUBLE_EQ(list.getCameraDefinition(std::string("out"))->getRotationU().currentAngle, 0);
  EXPECT_DOUBLE_EQ(list.getCameraDefinition(std::string("out"))->getRotationU().maxAngle, 10);
}

// The overview's hooks: its list, Clear all on Replace, a record and a body
// for each camera that comes in without user data, one table refill.
struct Recorder {
  CameraList list;
  std::vector<std::string> calls;
  int records = 0;
};
// The hook lambdas capture nothing and reach the recorder through this pointer, so it must be set
// before the hooks are installed and stay valid until they are removed.
Recorder* g_rec = nullptr;

TEST_F(CamerasFileTest, OverviewHooksSeeEachNewCamera) {
  Recorder rec;
  g_rec = &rec;
  // Only the address matters: it serves as the user data that marks a camera as already having its
  // record.
  static int token = 0;
  tKvCamerasFileHooks hooks{};
  hooks.list = [] { return &g_rec->list; };
  hooks.clearAll = [] {
    g_rec->calls.push_back("clear");
    for (const std::string& n : g_rec->list.getCameraNames()) g_rec->list.removeCamera(n);
  };
  hooks.newRecord = [](const char* name) -> void* {
    g_rec->calls.push_back(std::string("record ") + name);
    return &token;
  };
  hooks.buildCamera = [](const char* name) { g_rec->calls.push_back(std::string("body ") + name); };
  hooks.refillTable = [] { g_rec->calls.push_back("refill"); };
  KV_CamerasFileSetHooks(&hooks);
  // Comparing addresses shows that the load works on the hooks' own list and not on a copy or the
  // default one.
  ASSERT_EQ(&KV_CamerasFileList(), &rec.list);

  const std::string path = dir_ + "/one.cdf";
  Spill(path, FileXml(CameraXml("top")));
  // This camera already carries user data, so the append below must make neither a record nor a
  // body for it; only "top" appears in the calls.
  rec.list.addCamera(MakeCamera("kept"), &token);
  PressBox(2);  // Append
  ASSERT_EQ(KV_CamerasLoadFile(path.c_str()), 0);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"record top", "body top", "refill"}));
  // What newRecord returned has been stored as the new camera's user data.
  EXPECT_EQ(rec.list.getUserData("top"), &token);

  rec.calls.clear();
  PressBox(1);  // Replace
  ASSERT_EQ(KV_CamerasLoadFile(path.c_str()), 0);
  // The clearing comes before the new camera is added, so the "top" left by the append is gone and
  // the incoming one keeps its name instead of becoming "top (1)".
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"clear", "record top", "body top", "refill"}));
  EXPECT_EQ(Names(rec.list), std::vector<std::string>{"top"});
  // The hooks must be removed while rec still exists: TearDown runs after this body and would
  // otherwise clear a list that has been destroyed.
  KV_CamerasFileSetHooks(nullptr);
  g_rec = nullptr;
}

// The save and load entries through the file selection: the titles, the
// "*.cdf" filter, and the start directory the two share.
TEST_F(CamerasFileTest, EntriesOpenTheFileSelectionInTheSharedDirectory) {
  // A file with another extension is put there so that the listing has something to leave out.
  Spill(dir_ + "/notes.txt", "x");
  // The directory is a writable buffer shared by save and load, so setting it once here steers
  // both selections.
  std::snprintf(KV_CamerasFileDirectory(), 256, "%s/", dir_.c_str());
  std::vector<std::string> titles, listed, started;
  std::string choose = dir_ + "/set";
  // Answers the file selection when it opens: it records what the window shows, enters the path
  // and queues OK. The variable choose is captured by reference, so assigning it before the load
  // changes the second answer. The list is cleared on each call and holds only the latest window's
  // entries.
  answer_ = [&](DM_ID window) {
    if (window != Id("W_KV_FileSelect")) return;
    titles.push_back(BdmGetStringEx(window, DMA_title, 0, 0));
    started.push_back(BdmGetStringEx(Id("W_KV_FileSelect.ET_Path"), DMA_content, 0, 0));
    listed.clear();
    const DM_ID lb = Id("W_KV_FileSelect.LB_Entries");
    for (int k = 1; k <= BdmGetInteger(lb, DMA_itemcount, 0); ++k)
      listed.push_back(BdmGetStringEx(lb, DMA_content, static_cast<DM_UInt>(k), 0));
    BdmSetString(Id("W_KV_FileSelect.ET_Path"), DMA_content, 0, choose.c_str());
    DM_QueueEvent(Id("W_KV_FileSelect.PB_Ok"), DM_EV_select, 0);
  };
  KV_CamerasFileList().addCamera(MakeCamera("front"), nullptr);
  ASSERT_EQ(KV_CamerasSave(), 0);
  EXPECT_EQ(listed, std::vector<std::string>{"../"}) << "only cameras files are listed";
  EXPECT_EQ(Slurp(dir_ + "/set.cdf").empty(), false);

  Clear();
  choose = dir_ + "/set.cdf";
  ASSERT_EQ(KV_CamerasLoad(), 0);
  EXPECT_EQ(titles, (std::vector<std::string>{"Save the cameras", "Load cameras"}));
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], started[0]) << "one start directory for save and load";
  // The second listing gains the file just saved, while notes.txt is still left out.
  EXPECT_EQ(listed, (std::vector<std::string>{"../", "set.cdf"}));
  EXPECT_EQ(Names(KV_CamerasFileList()), std::vector<std::string>{"front"});
}

}  // namespace KORVEL_UNITY_ID
