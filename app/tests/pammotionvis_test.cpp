// The motion solver's result: meshes and muscle results written by Python
// (struct, xml.etree) read into the model, the muscle table read back by
// Python's csv, the frames as objects of the geometry store, and the
// playback on the dialog's test clock.
#include "app/autonomy/pammotionvis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/tests/geoenv_fixture.h"
#include "base/cm_interface.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace pammotionvis_test {

const std::string kWriter = std::string(KORVEL_SOURCE_DIR) + "/app/tests/pam_result_writer.py";
const std::string kReader = std::string(KORVEL_SOURCE_DIR) + "/app/tests/pam_table_reader.py";

// A bone "upper arm" of a quadrilateral and a triangle, a second record of
// "pelvis" replacing the first, one muscle of two strands, four vertices
// moving along x by the frame number, and the given postures.
std::string Description(int frames, const std::string& postures, const std::string& extra = "") {
  std::string f;
  for (int k = 0; k < frames; ++k) {
    const std::string x = std::to_string(k);
    f += std::string(k ? "," : "") + "[[" + x + ",0,0],[" + x + ",1,0],[" + x + ",1,1],[" + x +
         ",0.5,1.5]]";
  }
  return R"({"bones": [["upper arm", [[0,1,2,3],[0,1,2,2]]], ["pelvis", [[0,0,0,0]]],
             ["pelvis", [[1,2,3,3]]]],
            "muscles": [["biceps", [[0,1,2],[3,2]]]],
            "vertices": 4, "frames": [)" +
         f + "]" + (postures.empty() ? "" : ", " + postures) + extra + "}";
}

const char* const kTwoPostures =
    R"("network": ["biceps", "triceps", "unused"],
       "postures": [[0.0, [["biceps", 10.5, 0.25], ["triceps", 3, 0.5]]],
                    [0.5, [["biceps", 12, 0.75], ["extra", 7, 0.125]]]])";

class PAMResultFiles : public ::testing::Test {
 protected:
  void TearDown() override { PAMMotion::instance().clear(); }
  // Writes the mesh (and the XML beside it) from the description.
  std::string Write(const std::string& description, bool xml = true,
                    const std::string& name = "result.msh") {
    const std::string json = dir_.write("d.json", description);
    const std::string mesh = dir_.file(name);
    std::vector<std::string> args{"/usr/bin/python3", kWriter, json, mesh};
    if (xml) args.push_back(PAMMotion::resultsPath(mesh));
    EXPECT_EQ(korvel_test::RunTool(args), 0) << description;
    return mesh;
  }
  std::vector<std::string> Rows(const std::string& csv) {
    std::string out;
    EXPECT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", kReader, csv}, &out), 0);
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < out.size()) {
      const std::size_t end = out.find('\n', at);
      rows.push_back(out.substr(at, end - at));
      at = end == std::string::npos ? out.size() : end + 1;
    }
    return rows;
  }
  PAMMotion& m_ = PAMMotion::instance();
  korvel_test::TempDir dir_;
};

TEST_F(PAMResultFiles, TheMeshAndResultsOfTwoFramesLoad) {
  ASSERT_EQ(m_.load(Write(Description(2, kTwoPostures))), 0);
  ASSERT_EQ(m_.frameCount(), 2);
  // Two records of one name leave the later one's faces.
  ASSERT_EQ(m_.bones.size(), 2u);
  ASSERT_EQ(m_.bones["pelvis"].size(), 1u);
  EXPECT_EQ(m_.bones["pelvis"][0].a, 1u);
  std::vector<std::uint32_t> t;
  for (const PAMMotion::Face& f : m_.bones["upper arm"]) PAMMotion::splitFace(f, &t);
  EXPECT_EQ(t, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0, 0, 1, 2}));
  ASSERT_EQ(m_.muscles["biceps"].size(), 2u);
  EXPECT_EQ(m_.muscles["biceps"][1], (PAMMotion::Strand{3, 2}));
  EXPECT_EQ(m_.frame(2)->at(3).x, 1.0);
  EXPECT_EQ(m_.frame(2)->at(3).y, 0.5);
  EXPECT_EQ(m_.frame(2)->at(3).z, 1.5);
  EXPECT_EQ(m_.frame(0), nullptr);
  EXPECT_EQ(m_.frame(3), nullptr);
  // Posture 1: its two muscles in document order, then the missing network
  // muscle; "unused" is in no posture and in no list.
  const std::vector<PAMMuscleResult>& first = *m_.postureResults(1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].name, "biceps");
  EXPECT_EQ(first[0].force, 10.5);
  EXPECT_EQ(first[1].name, "triceps");
  const std::vector<PAMMuscleResult>& second = *m_.postureResults(2);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[1].name, "extra");
  EXPECT_EQ(second[2].name, "triceps");
  EXPECT_FALSE(second[2].valid);
  EXPECT_EQ(second[2].force, 0);
  EXPECT_EQ(PAMMotion::objectName("upper arm"), "UPPER_ARM");
}

TEST_F(PAMResultFiles, BrokenMeshesAreUnreadableAndLeaveNoModel) {
  const struct {
    const char* what;
    std::string description;
  } cases[] = {
      {"wrong magic", Description(1, "", R"(, "magic": "TAVRIN-MSX")")},
      {"version 1", Description(1, "", R"(, "version": 1)")},
      {"short by one byte", Description(1, "", R"(, "cut": 1)")},
      {"only the magic", Description(1, "", R"(, "cut": 200)")},
      {"vertex index 4 of 4",
       Description(1, "", R"(, "vertex_count": 4, "muscles": [["m", [[4]]]])")},
      // Counts that ask for far more than the file holds are refused before
      // anything is allocated.
      {"four billion bones", Description(1, "", R"(, "bone_count": 4294967295)")},
      {"a face count of four billion",
       Description(1, "", R"(, "bones": [["b", [[0,1,2,3]], 4294967295]])")},
      {"a strand count of four billion",
       Description(1, "", R"(, "muscles": [["m", [[0]], 4294967295]])")},
      {"a frame count of four billion", Description(1, "", R"(, "frame_count": 4294967295)")},
      {"frames without vertices",
       R"({"bones": [], "vertices": 0, "frames": [], "frame_count": 1000000})"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(m_.load(Write(c.description)), 1) << c.what;
    EXPECT_TRUE(m_.bones.empty() && m_.muscles.empty() && m_.frames.empty()) << c.what;
  }
  EXPECT_EQ(m_.load(dir_.file("missing.msh")), 1);
  // A vertex count without frames asks for nothing.
  EXPECT_EQ(m_.load(Write(R"({"vertex_count": 4294967295, "frames": []})", false)), 2);
  EXPECT_EQ(m_.frameCount(), 0);
}

TEST_F(PAMResultFiles, ResultsThatCannotBeReadOrDoNotMatch) {
  // Without the XML, or without its network: the mesh stays, code 2.
  ASSERT_EQ(m_.load(Write(Description(2, kTwoPostures), false)), 2);
  EXPECT_EQ(m_.frameCount(), 2);
  ASSERT_EQ(m_.load(Write(Description(2, R"("postures": [[0, []], [1, []]])"))), 2);
  EXPECT_EQ(m_.frameCount(), 2);
  // Two postures at one time merge: two frames, one posture, code 3.
  ASSERT_EQ(
      m_.load(Write(Description(
          2, R"("network": ["a"], "postures": [[0.5, [["a", 1, 1]]], [0.5, [["a", 2, 1]]]])"))),
      3);
  EXPECT_EQ(m_.frameCount(), 2);
  EXPECT_TRUE(m_.results.empty());
  // A result whose top element is the system itself reads as well.
  EXPECT_EQ(m_.load(Write(Description(2, std::string(kTwoPostures) + R"(, "top": "System")"))), 0);
}

TEST_F(PAMResultFiles, TheResultsPathReplacesTheLastThreeCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b.msh", "/a/b.xml"}, {"/a/b.mshx", "/a/b.mxml"}, {"abc", "xml"}, {"ab", "xml"}};
  for (const auto& c : cases) EXPECT_EQ(PAMMotion::resultsPath(c.first), c.second) << c.first;
}

// Every value in its own posture's column: "extra" (outside the network)
// appears in posture 2 only, "triceps" misses from posture 2.
TEST_F(PAMResultFiles, TheMuscleTableHasEveryValueUnderItsPosture) {
  const std::string postures =
      R"("network": ["biceps", "triceps"],
         "postures": [[0.0, [["biceps", 10.5, 0.25], ["triceps", 3, 0.5]]],
                      [0.5, [["biceps", 12, 0.75], ["extra", 7, 0.125]]],
                      [1.0, [["biceps", 1e-7, 1], ["triceps", 123456789, 0]]]])";
  ASSERT_EQ(m_.load(Write(Description(3, postures))), 0);
  const std::string csv = dir_.file("table.csv");
  dir_.write("table.csv", "the previous table");
  ASSERT_TRUE(m_.writeMuscleResults(csv));
  const std::vector<std::string> rows = Rows(csv);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "muscle name|force 1|force 2|force 3|activation 1|activation 2|activation 3|");
  EXPECT_EQ(rows[1], "biceps|10.5|12|1e-07|0.25|0.75|1|");
  EXPECT_EQ(rows[2], "extra| |7| | |0.125| |");
  EXPECT_EQ(rows[3], "triceps|3| |1.23457e+08|0.5| |0|");
  EXPECT_FALSE(m_.writeMuscleResults(dir_.file("no/such/dir/table.csv")));
}

// The window over the geometry store, with the program's callbacks of the
// timer and the scroll bar bound.
class PAMWindow : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    static const DM_FuncMap kFunctions[] = {
        {"KV_PAMPlayNextFrame", None<KV_PAMPlayNextFrame>, nullptr},
        {"KV_PAMFrameChanged", OneInt<KV_PAMFrameChanged>, nullptr},
    };
    DM_BindFunctions(kFunctions, 2, 0, 0, 0);
    KV_PAMMotionVisInit();
  }
  void TearDown() override {
    KV_PAMControl(5);
    PAMMotion::instance().clear();
    GeoEnvTest::TearDown();
  }
  template <int (*F)()>
  static DM_Boolean None(DM_UInt, const DM_Value*, DM_Value* retval) {
    const int rc = F();
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = rc;
    }
    return DM_TRUE;
  }
  std::string Mesh(int frames, const std::string& postures) {
    const std::string json = dir_.write("d.json", Description(frames, postures));
    const std::string mesh = dir_.file("r.msh");
    EXPECT_EQ(korvel_test::RunTool({"/usr/bin/python3", kWriter, json, mesh, dir_.file("r.xml")}),
              0);
    return mesh;
  }
  DM_ID W(const std::string& path) { return Id(("W_KV_PAMMotionVisualization." + path).c_str()); }
  int Current() {
    return BdmGetInteger(W("GB_Control.SB_CurrentFrame"), KV_GetUserAttribute(".curvalue"), 0);
  }
  std::string Cell(int row, int column) {
    const char* t = BdmGetStringIdx(W("GB_MuscleResults.TF_MuscleResults"), DMA_content,
                                    static_cast<DM_UInt>(row), static_cast<DM_UInt>(column));
    return t ? t : "";
  }
  std::string Parent(const std::string& name) {
    unsigned long father = 0, root = 0;
    char* fatherName = nullptr;
    char* rootName = nullptr;
    long top = 1;
    KGS_GetFatherAndRoot(IdOf(name), &father, &fatherName, &root, &rootName, &top);
    const std::string out = !top && fatherName ? fatherName : "-";
    StrFreeF2(&fatherName, __FILE__, __LINE__);
    StrFreeF2(&rootName, __FILE__, __LINE__);
    return out;
  }
  // The x coordinates of an object's points.
  std::vector<double> Xs(const std::string& name) {
    ScopedGeoObject d;
    const unsigned long id = IdOf(name);
    EXPECT_EQ(KGS_GetData(TypeOf(id), id, &d.r), 0) << name;
    std::vector<double> xs;
    if (d.r.type == GT_POLYLINE)
      for (int i = 0; i < d.r.data.polyline.numOfPoints; ++i)
        xs.push_back(d.r.data.polyline.points[i].x);
    if (d.r.type == GT_TRIANGLE_LIST)
      for (int i = 0; i < d.r.data.triangleList.numOfTriangles; ++i)
        for (int k = 0; k < 3; ++k)
          xs.push_back(d.r.data.triangleList.listOfTriangles[i].vertices[k]->x);
    return xs;
  }
  korvel_test::TempDir dir_;
};

TEST_F(PAMWindow, TheFramesBecomeGroupedObjectsOfTheStore) {
  ASSERT_EQ(KV_PAMOpenFile(Mesh(3, R"("network": ["biceps"],
      "postures": [[0, [["biceps", 1.23456, 0.25]]], [1, []], [2, [["biceps", 3, 1]]]])")
                               .c_str()),
            0);
  EXPECT_EQ(Parent("PAM_BONE_OBJECTS"), "PAM_MOTION");
  EXPECT_EQ(Parent("PAM_MUSCLE_OBJECTS"), "PAM_MOTION");
  EXPECT_EQ(Parent("UPPER_ARM"), "PAM_BONE_OBJECTS");
  EXPECT_EQ(Parent("BICEPS"), "PAM_MUSCLE_OBJECTS");
  EXPECT_EQ(Parent("BICEPS_2"), "BICEPS");
  EXPECT_EQ(TypeOf(IdOf("UPPER_ARM")), GT_TRIANGLE_LIST);
  EXPECT_EQ(TypeOf(IdOf("BICEPS_1")), GT_POLYLINE);
  // The store hands out one record, overwritten by the next call.
  float r = 0, g = 0, b = 0;
  const ColorMaterial* colour = nullptr;
  KGS_GetColorMaterial(GT_TRIANGLE_LIST, IdOf("UPPER_ARM"), &colour);
  CM_GetRGB(colour, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 0.75f);
  EXPECT_FLOAT_EQ(b, 0.75f);
  KGS_GetColorMaterial(GT_POLYLINE, IdOf("BICEPS_1"), &colour);
  CM_GetRGB(colour, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 0.0f);
  EXPECT_EQ(Xs("UPPER_ARM"), std::vector<double>(9, 0.0));
  EXPECT_EQ(BdmGetStringEx(W("GB_Control.ET_TotalFrames"), DMA_content, 0, 0), std::string("3"));
  EXPECT_TRUE(BdmGetBoolean(W("GB_Control.GB_Panel"), DMA_sensitive, 0));
  EXPECT_EQ(Cell(2, 1), "biceps");
  EXPECT_EQ(Cell(2, 2), "1.2346");
  EXPECT_EQ(Cell(2, 3), "0.2");
  // A step shows frame 2 in the same objects.
  const std::size_t objects = Snapshot().size();
  ASSERT_EQ(KV_PAMControl(1), 0);
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(Xs("BICEPS_1"), std::vector<double>(3, 1.0));
  EXPECT_EQ(Snapshot().size(), objects);
  // Posture 2 gives no values for the network muscle.
  EXPECT_EQ(BdmGetInteger(W("GB_MuscleResults.TF_MuscleResults"), DMA_rowcount, 0), 2);
  EXPECT_EQ(Cell(2, 2), "-");
  EXPECT_EQ(Cell(2, 3), "-");
  // Delete after Yes to question 334: the group goes with its objects.
  PressBoxButton("Yes");
  ASSERT_EQ(KV_PAMDelete(), 0);
  EXPECT_EQ(IdOf("PAM_MOTION"), 0u);
  EXPECT_EQ(IdOf("UPPER_ARM"), 0u);
  EXPECT_FALSE(BdmGetBoolean(W("GB_Control.GB_Panel"), DMA_sensitive, 0));
}

TEST_F(PAMWindow, PlaybackOnTheTestClock) {
  const struct {
    const char* rate;
    const char* interval;  // null: refused
  } rates[] = {{"4", "+00:00:00'250"}, {"0.5", "+00:00:02'000"}, {"3", "+00:00:00'333"},
               {"0", nullptr},         {"fast", nullptr},        {"-2", nullptr}};
  ASSERT_EQ(
      KV_PAMOpenFile(Mesh(3, R"("network": [], "postures": [[0, []], [1, []], [2, []]])").c_str()),
      0);
  const DM_ID timer = Id("T_PAMPlayNextFrame");
  for (const auto& r : rates) {
    BdmSetString(W("GB_Control.ET_FrameRateHz"), DMA_content, 0, r.rate);
    if (!r.interval) {
      EXPECT_EQ(KV_PAMControl(2), 904) << r.rate;
      EXPECT_EQ(KV_PAMPlayDirection(), 0);
      continue;
    }
    ASSERT_EQ(KV_PAMControl(2), 0) << r.rate;
    EXPECT_EQ(BdmGetStringEx(timer, KV_GetUserAttribute(".incrtime"), 0, 0),
              std::string(r.interval));
    EXPECT_TRUE(BdmGetBoolean(timer, DMA_active, 0));
    EXPECT_FALSE(BdmGetBoolean(W("GB_Control.GB_Panel.BI_Forward"), DMA_sensitive, 0));
    ASSERT_EQ(KV_PAMControl(5), 0);
    EXPECT_FALSE(BdmGetBoolean(timer, DMA_active, 0));
  }
  // Forwards at 4 Hz: each 250 ms the next frame, and off after the last.
  UseTestClock();
  BdmSetString(W("GB_Control.ET_FrameRateHz"), DMA_content, 0, "4");
  ASSERT_EQ(KV_PAMControl(2), 0);
  Advance(250);
  EXPECT_EQ(Current(), 2);
  Advance(250);
  EXPECT_EQ(Current(), 3);
  Advance(250);
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(KV_PAMPlayDirection(), 0);
  EXPECT_FALSE(BdmGetBoolean(timer, DMA_active, 0));
  // Steps beyond either end change nothing; stop goes back to frame 1.
  EXPECT_EQ(KV_PAMControl(1), 1);
  EXPECT_EQ(Current(), 3);
  ASSERT_EQ(KV_PAMControl(0), 0);
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(KV_PAMControl(-1), 1);
  EXPECT_EQ(KV_PAMControl(7), 23);
  // Backwards from frame 1 ends at the first expiry.
  ASSERT_EQ(KV_PAMControl(-2), 0);
  Advance(250);
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(KV_PAMPlayDirection(), 0);
}

TEST_F(PAMWindow, OpenAndExportFailuresAndTheCsvName) {
  const std::string broken = dir_.write("broken.msh", "TAVRIN-MSH");
  PressBox(1);
  EXPECT_EQ(KV_PAMOpenFile(broken.c_str()), 10111);
  ASSERT_FALSE(shown_.lines.empty());
  EXPECT_NE(shown_.lines[0].find("broken.msh"), std::string::npos);
  // A result without frames is refused the same way.
  ASSERT_EQ(KV_PAMOpenFile(Mesh(0, R"("network": [], "postures": [])").c_str()), 10111);
  EXPECT_TRUE(PAMMotion::instance().bones.empty());
  ASSERT_EQ(
      KV_PAMOpenFile(Mesh(1, R"("network": ["a"], "postures": [[0, [["a", 2, 1]]]])").c_str()), 0);
  // ".csv" is added; an existing file kept on No; a folder that is not
  // there is error 24.
  ASSERT_EQ(KV_PAMExportFile(dir_.file("table").c_str()), 0);
  EXPECT_EQ(korvel_test::TempDir::read(dir_.file("table.csv")).substr(0, 12), "muscle name,");
  dir_.write("table.csv", "kept");
  PressBoxButton("No");
  ASSERT_EQ(KV_PAMExportFile(dir_.file("table.csv").c_str()), 0);
  EXPECT_EQ(korvel_test::TempDir::read(dir_.file("table.csv")), "kept");
  PressBox(1);
  EXPECT_EQ(KV_PAMExportFile(dir_.file("none/table.csv").c_str()), 24);
}

}  // namespace pammotionvis_test
