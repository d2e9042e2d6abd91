// The CAD import entry and the geometry macro commands, run as a batch
// job runs them (the built-in commands in a Tcl interpreter): ImportOBJ of
// a two-group file, ImportIGES and ImportVDAFS through plugged-in readers
// and their checks, DeletePoint and DeleteAllGeometry.
#include "app/geometry/importfile.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/undoredo.h"
#include "app/shell/macrocmd.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvprogress.h"
#include "base/cm_interface.h"
#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/vdafs_import.h"
#include "korvel_source_dir.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

class ImportFileTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
    KV_MacroSetState(MACRO_STATE_RUNNING);
  }
  void TearDown() override {
    KV_MacroSetState(MACRO_STATE_IDLE);
    KV_ImportFileSetReader(KV_IMPORT_IGES, nullptr, nullptr);
    KV_ImportFileSetReader(KV_IMPORT_VDAFS, nullptr, nullptr);
    if (interp_) Tcl_DeleteInterp(interp_);
    GeoEnvTest::TearDown();
  }
  // Runs one macro line: the command and, when given, its argument as one
  // quoted word.
  std::string Run(const char* command, const char* argument = nullptr) {
    Tcl_Obj* line = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(line);
    Tcl_ListObjAppendElement(nullptr, line, Tcl_NewStringObj(command, -1));
    if (argument) Tcl_ListObjAppendElement(nullptr, line, Tcl_NewStringObj(argument, -1));
    const int rc = Tcl_EvalObjEx(interp_, line, 0);
    Tcl_DecrRefCount(line);
    const std::string result = Tcl_GetStringResult(interp_);
    return rc == TCL_OK ? result : "error: " + result;
  }
  std::string Run(const char* command, const std::string& argument) {
    return Run(command, argument.c_str());
  }

  // The plugged-in reader: one point named after the check's mode.
  static int checks_;
  static int lastMode_;
  static std::string lastLog_;
  static int Check(const char* name, int mode) {
    ++checks_;
    lastMode_ = mode;
    return std::string(name).find("bad") == std::string::npos ? 0 : 1;
  }
  static int Reader(const char*, const char* log, tGeoIDList* objects, tIDList* groups) {
    lastLog_ = log ? log : "";
    // The reader writes its log as the library's readers do.
    if (FILE* f = log ? std::fopen(log, "w") : nullptr) {
      std::fputs("read\n", f);
      std::fclose(f);
    }
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    if (KGS_Create(GT_POINT, 0, lastMode_ == 1 ? "FROM_IGES" : "FROM_VDA", &changed, &local,
                   &global, &unique) != 0)
      return 1;
    StrFreeF2(&unique, __FILE__, __LINE__);
    set_point(global, 1, 2, 3);
    objects->count = 1;
    objects->types = static_cast<long*>(MemAlloc0F2(2 * sizeof(long), __FILE__, __LINE__));
    objects->localIDs = static_cast<long*>(MemAlloc0F2(2 * sizeof(long), __FILE__, __LINE__));
    objects->types[0] = GT_POINT;
    objects->localIDs[0] = static_cast<long>(local);
    groups->count = 0;
    return 0;
  }

  // The last box's text, its lines joined with single blanks.
  std::string Shown() const {
    std::string text;
    for (const std::string& l : shown_.lines) text += l + " ";
    return std::regex_replace(text, std::regex(" +"), " ");
  }

  Tcl_Interp* interp_ = nullptr;
  korvel_test::TempDir dir_;
};
int ImportFileTest::checks_ = 0;
int ImportFileTest::lastMode_ = -1;
std::string ImportFileTest::lastLog_;

// One triangle mesh per group and per object line, named as the file names
// it, in the store and shown: an object's faces stay its own whatever
// follows, and each mesh holds the input's corners.
TEST_F(ImportFileTest, ImportObjMakesOneMeshPerGroupAndObject) {
  const std::string path = dir_.write("two groups.obj",
                                      "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 10 10 0\n"
                                      "g box\nf 1 2 3\n"
                                      "g panel\nf 2 4 3\nf 1 2 4\n");
  EXPECT_EQ(Run("ImportOBJ", path), "0");
  for (const char* name : {"box", "panel"}) {
    const unsigned long id = IdOf(name);
    ASSERT_NE(id, 0u) << name;
    EXPECT_EQ(TypeOf(id), GT_TRIANGLE_LIST) << name;
    EXPECT_NE(GraphOf(GT_TRIANGLE_LIST, id), 0) << name;
  }
  ScopedGeoObject panel;
  ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, IdOf("panel"), &panel.r), 0);
  EXPECT_EQ(panel.r.data.triangleList.numOfTriangles, 2);
  int status = 0;
  KV_GetGeoStat(&status);
  EXPECT_EQ(status, KV_GEOSTAT_MODIFIED);
  EXPECT_EQ(Run("ImportOBJ", dir_.file("missing.obj")), "1");
  // A file that names its object only by an object line: the mesh takes
  // that name.
  EXPECT_EQ(
      Run("ImportOBJ", dir_.write("chair.obj", "o Chair\nv 0 0 0\nv 10 0 0\nv 0 10 0\nf 1 2 3\n")),
      "0");
  EXPECT_EQ(TypeOf(IdOf("Chair")), GT_TRIANGLE_LIST);
  // Two object lines: two meshes, each with its own face (the second one's
  // corners are the file's vertices 4 to 6), under the names as written.
  EXPECT_EQ(Run("ImportOBJ", dir_.write("two objects.obj",
                                        "o Alpha\nv 0 0 0\nv 10 0 0\nv 0 10 0\nf 1 2 3\n"
                                        "o Beta Two\nv 0 0 50\nv 10 0 50\nv 0 10 50\nf 4 5 6\n")),
            "0");
  for (const auto& [object, z] :
       {std::pair<const char*, double>{"Alpha", 0.0}, {"Beta_Two", 50.0}}) {
    SCOPED_TRACE(object);
    ScopedGeoObject mesh;
    ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, IdOf(object), &mesh.r), 0);
    const t3DTriangleList& t = mesh.r.data.triangleList;
    ASSERT_EQ(t.numOfTriangles, 1);
    ASSERT_EQ(t.numOfPoints, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.listOfPoints[k].z, z);
  }
  EXPECT_EQ(IdOf("ALPHA"), 0u);
}

// Each mesh takes the colour its MTL material gives (the diffuse "Kd" with
// the opacity "d"), in the store and on its display; a mesh without a
// material keeps the store's default colour (opaque).
TEST_F(ImportFileTest, ImportObjColoursEachMeshAsItsMaterial) {
  dir_.write("paints.mtl", "newmtl teal\nKa 0.1 0.3 0.4\nKd 0.2 0.6 0.8\nd 0.5\n");
  EXPECT_EQ(Run("ImportOBJ", dir_.write("painted.obj",
                                        "mtllib paints.mtl\nv 0 0 0\nv 10 0 0\nv 0 10 0\n"
                                        "g plain\nf 1 2 3\ng teal\nusemtl teal\nf 1 3 2\n")),
            "0");
  const ColorMaterial* stored = nullptr;
  ASSERT_EQ(KGS_GetColorMaterial(GT_TRIANGLE_LIST, IdOf("teal"), &stored), 0);
  ASSERT_NE(stored, nullptr);
  float r = 0, g = 0, b = 0, a = 0;
  ASSERT_EQ(CM_GetRGBA(stored, &r, &g, &b, &a), 0);
  EXPECT_NEAR(r, 0.2, 1e-6);
  EXPECT_NEAR(g, 0.6, 1e-6);
  EXPECT_NEAR(b, 0.8, 1e-6);
  EXPECT_NEAR(a, 0.5, 1e-6);
  const KDS_EnvironObjRec* shown =
      KV_DisplayEnvObjectRecord(GraphOf(GT_TRIANGLE_LIST, IdOf("teal")));
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(CM_GetRGBA(shown->ownColour, &r, &g, &b, &a), 0);
  EXPECT_NEAR(g, 0.6, 1e-6);
  EXPECT_NEAR(a, 0.5, 1e-6);
  stored = nullptr;
  ASSERT_EQ(KGS_GetColorMaterial(GT_TRIANGLE_LIST, IdOf("plain"), &stored), 0);
  if (stored) {
    ASSERT_EQ(CM_GetRGBA(stored, &r, &g, &b, &a), 0);
    EXPECT_NE(g, 0.6f);
    EXPECT_EQ(a, 1.0f);
  }
}

// An OBJ file with elements the dialect passes over imports its faces and
// says what it passed over, with how many of each kind: in a warning box
// before the user, on standard error in a job; a file with nothing passed
// over says nothing.
TEST_F(ImportFileTest, AnObjImportNamesWhatItPassedOver) {
  const std::string path = dir_.write("passed.obj",
                                      "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 10 10 0\nv 5 5 5\n"
                                      "g panel\nf 1 2 3 4 5\nf 1 2\nf 1 2 99\ng marks\np 1 9\n"
                                      "l 1 0 -3\n");
  KV_MacroSetState(MACRO_STATE_IDLE);
  modals_ = 0;
  PressBox(1);
  EXPECT_EQ(KV_ImportFile(path.c_str(), KV_IMPORT_OBJ), 0);
  ASSERT_EQ(modals_, 1) << "nothing said";
  const std::string text = Shown();
  for (const std::string& part :
       {path + " was imported without", std::string("1 point index that names no vertex"),
        std::string("1 face whose corner names no vertex of the file (the first in line 9)"),
        std::string("2 line indices that name no vertex"),
        std::string("1 face line without three corners in one form"),
        std::string("1 face corner after a face's fourth")})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  ScopedGeoObject panel;
  ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, IdOf("panel"), &panel.r), 0);
  EXPECT_EQ(panel.r.data.triangleList.numOfTriangles, 2) << "the face's first four corners";
  // The face that names vertex 99 is left out: the mesh's corners are the
  // first face's, vertices 1 to 4 of the file.
  for (int k = 0; k < panel.r.data.triangleList.numOfPoints; ++k)
    EXPECT_EQ(panel.r.data.triangleList.listOfPoints[k].z, 0.0) << k;

  // In a job the same goes to standard error; a clean file says nothing.
  KV_MacroSetState(MACRO_STATE_RUNNING);
  const std::string job = dir_.write("job.obj",
                                     "v 0 0 0\nv 10 0 0\nv 0 10 0\n"
                                     "g job\nf 1 2 3\np 4\n");
  const std::string clean = dir_.write("clean.obj",
                                       "v 0 0 0\nv 10 0 0\nv 0 10 0\n"
                                       "g clean\nf 1 2 3\np 3\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run("ImportOBJ", job), "0");
  EXPECT_EQ(Run("ImportOBJ", clean), "0");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(job + " was imported without the entities its reader could not take: 1 "
                            "point index that names no vertex"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find(clean), std::string::npos) << said;
  EXPECT_NE(IdOf("job"), 0u);
  EXPECT_NE(IdOf("clean"), 0u);
}

// IGES and VDA-FS: the check first (mode 1 before IGES, 0 before VDA-FS),
// then the reader, its objects put into the environment; a file failing its
// check is not read.
TEST_F(ImportFileTest, CadFormatsGoThroughTheirReaders) {
  // The geometry library's own: a file that does not exist fails its check.
  EXPECT_EQ(Run("ImportIGES", dir_.file("part.igs")), "1");
  EXPECT_EQ(Run("ImportVDAFS", dir_.file("part.vda")), "1");
  ASSERT_EQ(KV_ImportFileSetReader(KV_IMPORT_IGES, Check, nullptr), 0);
  EXPECT_EQ(Run("ImportIGES", dir_.file("part.igs")), "2") << "no reader plugged in";
  ASSERT_EQ(KV_ImportFileSetReader(KV_IMPORT_IGES, Check, Reader), 0);
  ASSERT_EQ(KV_ImportFileSetReader(KV_IMPORT_VDAFS, Check, Reader), 0);
  EXPECT_EQ(KV_ImportFileSetReader(KV_IMPORT_OBJ, Check, Reader), 2);
  checks_ = 0;
  EXPECT_EQ(Run("ImportIGES", dir_.file("part.igs")), "0");
  EXPECT_EQ(lastMode_, 1);
  EXPECT_NE(lastLog_.find("korvel_iges_"), std::string::npos) << lastLog_;
  EXPECT_EQ(lastLog_.find('%'), std::string::npos) << lastLog_;
  // The reader's log is a temporary file, gone once the import has ended.
  EXPECT_NE(access(lastLog_.c_str(), F_OK), 0) << lastLog_ << " left behind";
  EXPECT_NE(GraphOf(GT_POINT, IdOf("FROM_IGES")), 0);
  EXPECT_EQ(Run("ImportVDAFS", dir_.file("part.vda")), "0");
  EXPECT_EQ(lastMode_, 0);
  EXPECT_NE(lastLog_.find("korvel_vdafs_"), std::string::npos) << lastLog_;
  EXPECT_NE(access(lastLog_.c_str(), F_OK), 0) << lastLog_ << " left behind";
  EXPECT_NE(GraphOf(GT_POINT, IdOf("FROM_VDA")), 0);
  EXPECT_EQ(checks_, 2);
  lastMode_ = -1;
  EXPECT_EQ(Run("ImportVDAFS", dir_.file("bad.vda")), "1");
  EXPECT_EQ(IdOf("FROM_VDA1"), 0u);
  EXPECT_EQ(KV_ImportFile(nullptr, KV_IMPORT_OBJ), 3);
  EXPECT_EQ(KV_ImportFile("x", 4), 2);
}

// Files the readers cannot take whole, through the library's readers: an
// IGES file whose reals kill the translator (it runs in a child process:
// this one lives on), IGES and VDA-FS files cut short, an IGES file whose
// subfigures would place more than an import takes (refused by the reader
// before it translates), an OBJ file with numbers beyond the range of doubles.  Each answers 1,
// adds nothing, and its message names the file and the cause.
TEST_F(ImportFileTest, FilesTheReadersCannotTakeWholeAreRefusedWithTheirCause) {
  korvel_test::ScopedEnv bin("KORVEL_BIN", std::string(KORVEL_BIN_DIR));
  korvel_test::ScopedEnv vdaMessages("HEADER", std::string(KORVEL_SOURCE_DIR) + "/runtime/vda");
  korvel_test::ScopedEnv vdaTemp("TMP_DIR", dir_.path());
  const korvel_test::TempDir temp;
  korvel_test::ScopedEnv igesTemp("TEMP", temp.path());
  const std::string cockpit =
      korvel_test::TempDir::read(std::string(KORVEL_SOURCE_DIR) + "/examples/data/cockpit.igs");
  std::string huge;
  for (std::size_t at = 0; at < cockpit.size();) {
    std::size_t end = cockpit.find('\n', at);
    if (end == std::string::npos) end = cockpit.size();
    std::string line = cockpit.substr(at, end - at);
    at = end + 1;
    if (line.size() >= 73 && line[72] == 'P') {
      std::string head =
          std::regex_replace(line.substr(0, 64), std::regex("-?[0-9]+\\.[0-9]*"), "9.9D307");
      head.resize(64, ' ');
      line = head + line.substr(64);
    }
    huge += line + "\n";
  }
  // (The numbering check reads ten records.)
  std::vector<std::string> lines{"H = HEADER / 0"};
  for (int k = 1; k <= 12; ++k)
    lines.push_back("P" + std::to_string(k) + " = POINT / " + std::to_string(k) + "., 2., 3.");
  lines.push_back("H = END");
  auto numbered = [](const std::vector<std::string>& statements) {
    std::string text;
    int n = 0;
    for (std::string line : statements) {
      char id[16];
      std::snprintf(id, sizeof id, "%08d", n += 10);
      line.resize(72, ' ');
      text += line + id + "\n";
    }
    return text;
  };
  const std::string vda = numbered(lines);
  const struct {
    const char* what;
    std::string file;
    int format;
    const char* cause;
  } kCases[] = {
      {"huge reals", dir_.write("huge.igs", huge), KV_IMPORT_IGES, "the IGES reader failed on it"},
      // Some entities before the cut are whole, the rest is lost: cut after
      // the whole line at the file's middle.
      {"IGES cut in half",
       dir_.write("half.igs", cockpit.substr(0, cockpit.find('\n', cockpit.size() / 2) + 1)),
       KV_IMPORT_IGES,
       "the IGES reader could read only part of it, so nothing was imported (its reader says: "
       "There is no Terminate Section"},
      {"IGES subfigures nested 40 deep, each placing the next twice",
       std::string(KORVEL_SOURCE_DIR) + "/fuzz/corpus/iges_import_fuzz/subfigures_nested_40_deep",
       KV_IMPORT_IGES,
       "places 1099511627776 entities where the file holds 1, more than the 5000 beyond what "
       "it holds that an import takes; nothing was imported"},
      {"VDA-FS without its END", dir_.write("half.vda", vda.substr(0, 11 * 81)), KV_IMPORT_VDAFS,
       "could read only part of it (it ends before its END, or an ENDSET or END closes what it "
       "does not open), so nothing was imported (its reader says: The input ends without END; "
       "HEADER H (line 00000110))"},
      {"OBJ of 1e999",
       dir_.write("huge.obj", "v 1e999 1e999 1e999\nv -1e999 0 0\nv 0 1 0\nf 1 2 3\n"),
       KV_IMPORT_OBJ, "beyond the range"},
      {"OBJ with an indented vertex line first",
       dir_.write("indented.obj", "  v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 2 3 4\n"), KV_IMPORT_OBJ,
       "its line 1 lacks the numbers of a vertex"},
      {"OBJ whose only face has a corner past the int range",
       dir_.write("corner.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 -2147483649\n"), KV_IMPORT_OBJ,
       "its only faces name corners that are no vertex of the file (an index below 1 or past the "
       "last vertex; the first in line 4), so nothing was imported"},
  };
  KV_MacroSetState(MACRO_STATE_IDLE);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    tGeoIDList all{0, nullptr, nullptr, nullptr};
    tIDList layers{0, nullptr};
    auto count = [&] {
      EXPECT_EQ(KGS_GetObjectsOfTypeAndLayer(GT_ALL, -1, &all, &layers), 0);
      const long k = all.count;
      MemFreeF2(&all.types, __FILE__, __LINE__);
      MemFreeF2(&all.localIDs, __FILE__, __LINE__);
      MemFreeF2(&all.globalIDs, __FILE__, __LINE__);
      MemFreeF2(&layers.ids, __FILE__, __LINE__);
      return k;
    };
    const long before = count();
    modals_ = 0;
    PressBox(1);
    EXPECT_EQ(KV_ImportFile(c.file.c_str(), c.format), 1);
    EXPECT_EQ(count(), before) << "nothing imported";
    EXPECT_EQ(modals_, 1);
    const std::string text = Shown();
    EXPECT_NE(text.find(c.file), std::string::npos) << text;
    EXPECT_NE(text.find(c.cause), std::string::npos) << text;
    // Whatever the outcome, the reader's log or report does not stay
    // behind, and the message names none.
    EXPECT_EQ(text.find("korvel_iges_"), std::string::npos) << text;
    EXPECT_EQ(text.find("korvel_vdafs_"), std::string::npos) << text;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
      if (entry.path().filename().string().rfind("korvel_iges_", 0) == 0 ||
          entry.path().filename().string().rfind("korvel_vdafs_", 0) == 0)
        ADD_FAILURE() << entry.path() << " left in TEMP";
  }
  // The whole VDA-FS file is read, and one of fewer than ten records, all
  // numbered, as well.
  answer_ = nullptr;
  EXPECT_EQ(KV_ImportFile(dir_.write("whole.vda", vda).c_str(), KV_IMPORT_VDAFS), 0);
  EXPECT_NE(IdOf("P12"), 0u);
  EXPECT_EQ(
      KV_ImportFile(dir_.write("short.vda", numbered({"H = HEADER / 0", "S1 = POINT / 1., 2., 3.",
                                                      "S2 = POINT / 4., 5., 6.", "H = END"}))
                        .c_str(),
                    KV_IMPORT_VDAFS),
      0);
  EXPECT_NE(IdOf("S2"), 0u);
  // A statement in error is skipped: the rest comes in, and the note names
  // the statement and why.
  lines[5] = "Q5 = POINT / 5., X, 3.";
  lines[6] = "Q6 = POINT / 6., 2., 3.";
  const std::string skipped = dir_.write("skipped.vda", numbered(lines));
  PressBox(1);
  modals_ = 0;
  EXPECT_EQ(KV_ImportFile(skipped.c_str(), KV_IMPORT_VDAFS), 0);
  EXPECT_NE(IdOf("Q6"), 0u);
  EXPECT_EQ(IdOf("Q5"), 0u);
  EXPECT_EQ(modals_, 1);
  const std::string text = Shown();
  EXPECT_NE(text.find(skipped + " was imported without the entities its reader could not take: "
                                "Q5, line 00000060: Real number expected"),
            std::string::npos)
      << text;
}

// A reader whose log or report holds three short findings, then one longer
// than a kilobyte: the message lists the three and counts the long one once.
int LongLogReader(const char*, const char* log, tGeoIDList*, tIDList*) {
  const bool iges = std::string(log).find("korvel_iges_") != std::string::npos;
  if (FILE* f = std::fopen(log, "w")) {
    const std::string names = std::string(1100, 'N');
    for (const std::string& finding :
         {std::string("First"), std::string("Second"), std::string("Third"),
          "The entity names " + names + " unknown"})
      std::fputs(((iges ? "" : "-- Error, line 00000010\n") + ("  " + finding + "\n")).c_str(), f);
    std::fclose(f);
  }
  if (iges) return KGS_IGES_UNREADABLE;
  return KGS_VDAFS_UNREADABLE;
}

TEST_F(ImportFileTest, AReaderFindingLongerThanAKilobyteCountsOnce) {
  KV_MacroSetState(MACRO_STATE_IDLE);
  for (int format : {KV_IMPORT_IGES, KV_IMPORT_VDAFS}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(KV_ImportFileSetReader(format, Check, LongLogReader), 0);
    const std::string file = dir_.write("long.cad", "x\n");
    modals_ = 0;
    PressBox(1);
    EXPECT_EQ(KV_ImportFile(file.c_str(), format), 1);
    EXPECT_EQ(modals_, 1);
    const std::string text = Shown();
    const std::string line = format == KV_IMPORT_IGES ? "" : " (line 00000010)";
    EXPECT_NE(text.find("(its reader says: First" + line + "; Second" + line + "; Third" + line +
                        "; and 1 more)"),
              std::string::npos)
        << text;
  }
}

// Outside a macro the IGES import runs under the progress window: the
// translation's reports reach its gauge while the window is shown, and its
// abort button cancels the import (1, nothing imported, no message).
TEST_F(ImportFileTest, TheIgesImportShowsItsProgressAndItsAbortCancelsIt) {
  korvel_test::ScopedEnv bin("KORVEL_BIN", std::string(KORVEL_BIN_DIR));
  const std::string cockpit = std::string(KORVEL_SOURCE_DIR) + "/examples/data/cockpit.igs";
  struct Seen {
    DM_ID window = 0, stop = 0;
    int reports = 0, shown = 0;
    bool press = false;
  } seen;
  seen.window = Id("W_KV_UpdateProgress");
  seen.stop = Id("W_KV_UpdateProgress.PB_Abort");
  ASSERT_NE(seen.stop, 0u);
  static const DM_FuncMap kAbort[] = {
      {"KV_UpdateProgressAbort",
       [](DM_UInt argc, const DM_Value* argv, DM_Value* retval) -> DM_Boolean {
         const int flag = argc > 0 && argv[0].type == DT_integer ? 1 : 0;
         if (retval) {
           retval->type = DT_integer;
           retval->value.integer = KV_UpdateProgressAbort(flag);
         }
         return DM_TRUE;
       },
       nullptr}};
  DM_BindFunctions(kAbort, 1, 0, 0, 0);
  KV_UpdateProgressSetHook(
      [](int, void* user) {
        Seen& s = *static_cast<Seen*>(user);
        ++s.reports;
        if (!BdmGetBoolean(s.window, DMA_visible, 0)) return;
        ++s.shown;
        if (s.press) DM_QueueEvent(s.stop, DM_EV_select, 0);
      },
      &seen);
  struct Reset {
    ~Reset() { KV_UpdateProgressSetHook(nullptr, nullptr); }
  } reset;
  KV_MacroSetState(MACRO_STATE_IDLE);
  answer_ = nullptr;
  modals_ = 0;
  auto count = [] {
    tGeoIDList all{0, nullptr, nullptr, nullptr};
    tIDList layers{0, nullptr};
    EXPECT_EQ(KGS_GetObjectsOfTypeAndLayer(GT_ALL, -1, &all, &layers), 0);
    const long k = all.count;
    MemFreeF2(&all.types, __FILE__, __LINE__);
    MemFreeF2(&all.localIDs, __FILE__, __LINE__);
    MemFreeF2(&all.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&layers.ids, __FILE__, __LINE__);
    return k;
  };
  const long empty = count();
  ASSERT_EQ(KV_ImportFile(cockpit.c_str(), KV_IMPORT_IGES), 0);
  EXPECT_GT(seen.shown, 0) << "reports while the window was shown";
  EXPECT_FALSE(BdmGetBoolean(seen.window, DMA_visible, 0));
  const long imported = count();
  EXPECT_GT(imported, empty);
  // The user presses Abort in the window.
  seen = Seen{seen.window, seen.stop, 0, 0, true};
  EXPECT_EQ(KV_ImportFile(cockpit.c_str(), KV_IMPORT_IGES), 1);
  EXPECT_GT(seen.shown, 0);
  EXPECT_EQ(modals_, 0) << "a cancel needs no message";
  EXPECT_FALSE(BdmGetBoolean(seen.window, DMA_visible, 0));
  EXPECT_EQ(KV_UpdateProgressGetAbortedFlag(), 0);
  EXPECT_EQ(count(), imported) << "nothing more imported";
}

// TEMP naming no folder: the IGES import says so, with the folder and the
// system's cause, where it said that the reader failed (it never ran).
TEST_F(ImportFileTest, AnIgesImportWithoutItsTemporaryFolderNamesTemp) {
  korvel_test::ScopedEnv bin("KORVEL_BIN", std::string(KORVEL_BIN_DIR));
  const std::string cockpit = std::string(KORVEL_SOURCE_DIR) + "/examples/data/cockpit.igs";
  const std::string missing = dir_.file("no such folder");
  korvel_test::ScopedEnv temp("TEMP", missing);
  KV_MacroSetState(MACRO_STATE_IDLE);
  PressBox(1);
  modals_ = 0;
  EXPECT_EQ(KV_ImportFile(cockpit.c_str(), KV_IMPORT_IGES), 1);
  EXPECT_EQ(modals_, 1);
  const std::string text = Shown();
  EXPECT_NE(text.find(cockpit), std::string::npos) << text;
  EXPECT_NE(text.find("folder for temporary files TEMP (" + missing + ")"), std::string::npos)
      << text;
  EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
  EXPECT_EQ(text.find("exit status"), std::string::npos) << text;
}

// A reader that cannot write what it read in TEMP (its output runs onto
// /dev/full, as on a full disk): the IGES import says that the disk is full
// and names TEMP, where it gave only the reader's exit status.
TEST_F(ImportFileTest, AnIgesImportOnAFullDiskSaysSoAndNamesTemp) {
  korvel_test::TempDir bin;
  const std::string reader =
      bin.write("igesreader", "#!/bin/sh\nexec '" + std::string(KORVEL_BIN_DIR) +
                                  "/igesreader' \"$1\" /dev/full \"$3\"\n");
  ASSERT_EQ(::chmod(reader.c_str(), 0755), 0);
  korvel_test::ScopedEnv program("KORVEL_BIN", bin.path());
  korvel_test::ScopedEnv temp("TEMP", dir_.path());
  const std::string cockpit = std::string(KORVEL_SOURCE_DIR) + "/examples/data/cockpit.igs";
  KV_MacroSetState(MACRO_STATE_IDLE);
  PressBox(1);
  modals_ = 0;
  EXPECT_EQ(KV_ImportFile(cockpit.c_str(), KV_IMPORT_IGES), 1);
  EXPECT_EQ(modals_, 1);
  const std::string text = Shown();
  EXPECT_NE(text.find(cockpit), std::string::npos) << text;
  EXPECT_NE(text.find("could not write what it read in the folder for temporary files TEMP (" +
                      dir_.path() + "): the disk is full; nothing was imported"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("exit status"), std::string::npos) << text;
}

TEST_F(ImportFileTest, DeletePointAndDeleteAllGeometry) {
  EXPECT_EQ(Run("DeletePoint", "P_Scene"), "0");
  EXPECT_EQ(IdOf("P_Scene"), 0u);
  EXPECT_EQ(GraphOf(GT_POINT, point_), 0);
  EXPECT_EQ(Run("DeletePoint", "NO_SUCH_POINT"), "132");
  // While a macro plays, nothing is asked.
  const int boxes = modals_;
  EXPECT_EQ(Run("DeleteAllGeometry"), "0");
  EXPECT_EQ(modals_, boxes);
  long count = -1;
  KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &count);
  EXPECT_EQ(count, 0);
}

// Freshly imported geometry through the store's deletion by name, in the
// order the import made it and with the curves on surface first (those that
// bound the cockpit's faces go while their faces are still there, and then
// the faces), and Delete all geometry of a fresh import: all of it goes, the
// scene's objects stay.
TEST_F(ImportFileTest, FreshlyImportedFacesAndMeshesCanBeDeletedInAnyOrder) {
  korvel_test::ScopedEnv bin("KORVEL_BIN", std::string(KORVEL_BIN_DIR));
  const std::string cockpit = std::string(KORVEL_SOURCE_DIR) + "/examples/data/cockpit.igs";
  const std::string obj = dir_.write("two.obj",
                                     "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 10 10 0\n"
                                     "g box\nf 1 2 3\ng panel\nf 2 4 3\n");
  const std::map<std::string, std::string> scene = Snapshot();
  const struct {
    int format;
    std::string path;
    bool curvesFirst;
    long kind;  // the kind the import must have made
  } cases[] = {{KV_IMPORT_IGES, cockpit, false, GT_FACE},
               {KV_IMPORT_IGES, cockpit, true, GT_FACE},
               {KV_IMPORT_OBJ, obj, false, GT_TRIANGLE_LIST}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + (c.curvesFirst ? ", curves first" : ", in creation order"));
    ASSERT_EQ(KV_ImportFile(c.path.c_str(), c.format), 0);
    std::vector<std::string> made;
    for (const auto& [name, what] : Snapshot())
      if (scene.count(name) == 0) made.push_back(name);
    auto rank = [&](const std::string& name) {
      return std::pair{c.curvesFirst && TypeOf(IdOf(name)) != GT_CONS, IdOf(name)};
    };
    std::sort(made.begin(), made.end(),
              [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    EXPECT_TRUE(std::any_of(made.begin(), made.end(),
                            [&](const std::string& n) { return TypeOf(IdOf(n)) == c.kind; }));
    for (const std::string& name : made) KGS_DeleteByName(name.c_str());
    EXPECT_EQ(Snapshot(), scene);
  }
  ASSERT_EQ(KV_ImportFile(cockpit.c_str(), KV_IMPORT_IGES), 0);
  EXPECT_EQ(Run("DeleteAllGeometry"), "0");
  long count = -1;
  KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &count);
  EXPECT_EQ(count, 0);
}

// An import through the file menu's mark is one step: Undo leaves the store
// as it was (every object, its data and whether it is shown) and gives the
// environment its saved state and file back, Redo brings the import back as
// it was imported, and Undo takes it back again; an import that fails
// registers nothing.
TEST_F(ImportFileTest, AnImportIsOneStepThatUndoTakesBackAndRedoBringsBack) {
  korvel_test::ScopedEnv bin("KORVEL_BIN", std::string(KORVEL_BIN_DIR));
  KV_ImportFileSetReader(KV_IMPORT_VDAFS, Check, Reader);
  lastMode_ = 0;
  const struct {
    int format;
    std::string path;
  } cases[] = {
      {KV_IMPORT_IGES, std::string(KORVEL_SOURCE_DIR) + "/examples/data/cockpit.igs"},
      {KV_IMPORT_OBJ, dir_.write("two.obj",
                                 "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 10 10 0\n"
                                 "g box\nf 1 2 3\ng panel\nf 2 4 3\n")},
      {KV_IMPORT_VDAFS, dir_.write("one.vda", "points")},
  };
  auto status = [] {
    int s = 0;
    KV_GetGeoStat(&s);
    char* name = nullptr;
    KV_GetGeoDataSetName(&name);
    const std::string out = std::to_string(s) + " " + (name ? name : "");
    StrFreeF2(&name, __FILE__, __LINE__);
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
    KV_SetGeoStat(KV_GEOSTAT_SAVED, "/studies/cabin.sat");
    const std::string saved = status();
    const std::map<std::string, std::string> before = Snapshot();
    KV_ImportUndoMark* mark = KV_ImportUndoBegin();
    ASSERT_EQ(KV_ImportFile(c.path.c_str(), c.format), 0);
    ASSERT_EQ(KV_ImportUndoEnd(mark, 1, "TX_KV_UndoImport", c.path.c_str()), 0);
    const std::map<std::string, std::string> imported = Snapshot();
    const std::string modified = status();
    ASSERT_GT(imported.size(), before.size());
    EXPECT_EQ(modified, std::to_string(KV_GEOSTAT_MODIFIED) + " /studies/cabin.sat");
    EXPECT_EQ(KV_UndoCount(), 1) << "one step";
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(KV_Undo(1), 0);
      EXPECT_EQ(Snapshot(), before);
      EXPECT_EQ(status(), saved);
      EXPECT_EQ(KV_UndoCount(), 0);
      ASSERT_EQ(KV_RedoCount(), 1);
      if (round == 1) break;
      ASSERT_EQ(KV_Redo(1), 0);
      EXPECT_EQ(Snapshot(), imported);
      EXPECT_EQ(status(), modified);
      ASSERT_EQ(KV_UndoCount(), 1);
    }
  }
  // A refused file: no step, and what was undoable stays so.
  KV_ImportUndoMark* mark = KV_ImportUndoBegin();
  PressBox(1);
  EXPECT_EQ(KV_ImportFile(dir_.write("bad.vda", "x").c_str(), KV_IMPORT_VDAFS), 1);
  EXPECT_EQ(KV_ImportUndoEnd(mark, 0, "TX_KV_UndoImport", "bad.vda"), 0);
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(KV_RedoCount(), 1);
}

}  // namespace KORVEL_UNITY_ID
