// The parametric scene file: the archive and its members, the document's
// layout read back by Python's XML reader, numbers and character
// references, opening into an empty program scene (objects, parameters,
// measures, the copy found by name, the same geometry when applied), plain
// documents, missing and unusable files, and a damaged file that leaves the
// scene, the measures and the store as they were.
#include "app/scene/ParamSceneFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/geoenv_fixture.h"
#include "base/filearchive.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// Reads in binary mode so that the bytes compared are those in the file. A file that cannot be
// opened gives an empty string, so the failure shows up in the caller's next comparison.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// getline drops the line ends, and a final newline adds no empty entry: "a\n\nb\n" gives "a", "",
// "b". That is why the test can expect the closing root tag in lines.back().
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

// The scene, its measure definitions and the current measures are reached through global accessors
// and outlive a single test. The fixture empties all three before and after each test, so none
// inherits another's objects.
class ParamSceneFileTest : public GeoEnvTest {
 protected:
  // A fatal assertion in the base SetUp only returns from that function, so the result has to be
  // asked for here before the scene is touched.
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    PS_Scene().clear();
    PS_Scene().measureDefinitions().clear();
    PV_CurrentMeasures().clear();
    // Stands in for the user at message boxes: it joins the box's static texts into one string,
    // records it, then queues a select event for the first button. Children are indexed from 1, so
    // the loop runs up to and including count.
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_.push_back(text);
      DM_ID b = DM_PathToID(box, "PB_Button1");
      if (b) DM_QueueEvent(b, DM_EV_select, 0);
    };
  }
  void TearDown() override {
    PS_Scene().clear();
    PS_Scene().measureDefinitions().clear();
    PV_CurrentMeasures().clear();
    GeoEnvTest::TearDown();
  }
  // The index operator creates the parameter if the object does not have it yet. Only name, type
  // and value are set; the measure, reference object and component stay as they were.
  static void Fix(TemplateGeometry* o, const char* name, double value) {
    ParameterValue& p = o->objectParameter().parameters[name];
    p.Name = name;
    p.Type = ParameterValue::kFixed;
    p.FixedValue = value;
  }
  // One object of each kind, a copy of a parallelogram's surface, three
  // measures with units 1, 2, 3, texts with the reserved characters.
  void BuildScene() {
    // The finished scene holds ten objects: eight numbered kinds, the inactive quoted point and
    // the copy. The tests count on this: nine are built when applied, and nine remain once the
    // copy is removed.
    ParametricScene& scene = PS_Scene();
    for (int kind = 0; kind <= 7; ++kind) {
      auto o = TG_Create(ObjectParameter("Obj" + std::to_string(kind), kind));
      Fix(o.get(), "Rel-Origin-x", 10.0 * kind);
      // Has more than six significant digits on purpose: the document holds 1234.57, which shows
      // how numbers are rounded on writing.
      Fix(o.get(), "Rel-Angle-z", 1234.5678);
      scene.addObject(std::move(o));
    }
    auto quoted = TG_Create(ObjectParameter("He said \"a & b < c\"", TG_POINT));
    ParameterValue& v = quoted->objectParameter().parameters["Rel-Origin-y"];
    v.Type = ParameterValue::kVariable;
    v.MeasureName = "Reach";
    v.ReferenceObject = "Obj1";
    v.Component = 2;
    quoted->objectParameter().Active = false;
    scene.addObject(std::move(quoted));
    // The plate goes into the geometry store but is not added to the scene. It has to be placed
    // first, because the copy below looks up its source there under the upper-case name PLATE.
    auto plate = TG_Create(ObjectParameter("plate", TG_PARALLELOGRAM));
    ASSERT_NE(plate->placeGeometry().id, 0);
    ParaCoordSys frame;
    // The same x is set as Rel-Origin-x further down, so updateRelations at the end leaves the
    // copy at 5, the value the document test looks for.
    frame.Origin[0] = 5;
    auto copy = TG_CreateUserDefined(ObjectParameter("Copy", TG_USER_DEFINED), "", frame);
    auto* u = static_cast<TG_UserDefined*>(copy.get());
    u->setSourceGeometry("PLATE");
    ASSERT_NE(u->copyId, 0);
    Fix(copy.get(), "Rel-Origin-x", 5);  // where the relations place it
    scene.addObject(std::move(copy));
    MeasureDefinition reach("Reach");
    reach.Remark = "arm's \"reach\" & <more>";
    reach.LowerLimit = 300;
    reach.UpperLimit = 900;
    MeasureDefinition angle("Angle");
    angle.Unit = MeasureDefinition::kDegrees;
    MeasureDefinition factor("Factor");
    factor.Unit = MeasureDefinition::kNoUnit;
    // Handed over out of name order on purpose. After saving and opening they stand as Angle,
    // Factor, Reach, which is why the tests expect degrees at index 0 and the remark of Reach at
    // index 2.
    scene.measureDefinitions() = {reach, angle, factor};
    // 650.125 needs just six digits and is exact in binary, so it survives the way through text
    // unchanged and can be compared with EXPECT_EQ.
    PV_CurrentMeasures() = {{"Reach", 650.125}};
    scene.updateRelations();
  }
  // The caller owns the returned info and must release it with FreeArchiveInfo, after the last use
  // of its filenames. The check is an EXPECT because gtest's fatal assertions cannot be used in a
  // function that returns a value.
  static ArchiveInfo Unpack(const std::string& archive, const std::string& dir) {
    ArchiveInfo info{};
    EXPECT_EQ(UnpackArchiveFile(archive.c_str(), dir.c_str(), nullptr, &info), 0);
    return info;
  }
  korvel_test::TempDir dir_;
  std::vector<std::string> messages_;
};

TEST_F(ParamSceneFileTest, SavedArchiveAndItsDocument) {
  BuildScene();
  // Must be set before saving, since the header takes its System text from this variable. The
  // ampersand checks that the value is written as a character reference.
  korvel_test::ScopedEnv system("SYSTEM", "lab & test");
  const std::string base = dir_.path() + "/scene.PSD";
  // The upper-case ending does not count as the extension, so scene.PSD is written as
  // scene.PSD.psd.
  ASSERT_EQ(ParamSceneSaveFile(base.c_str()), 0);
  const std::string path = base + ".psd";  // the extension test is case-sensitive
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string out = dir_.path() + "/out";
  ArchiveInfo info = Unpack(path, out);
  // The document comes first, followed by the member for the copies; without copies the archive
  // has the document alone, as the end of this test checks.
  ASSERT_EQ(info.nrFiles, 2);
  EXPECT_STREQ(info.archiveType, "Korvel Parametric Scene Definition Archive V1.0");
  const std::string doc = Slurp(info.filenames[0]);
  FreeArchiveInfo(&info);

  const std::vector<std::string> lines = Lines(doc);
  // Fatal, because the fixed indexes below would otherwise read past the end of a short document.
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "<KORVELModelNode>");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "<VersionInfoNode PATCHLVL=\"0\" REVISION=\"0\" VERSION=\"0\" />");
  EXPECT_EQ(lines[4], "<ParametricScene>");
  EXPECT_EQ(lines[6], "  <Header>");
  EXPECT_EQ(lines[7], "  <ParametricScene Version = \"1\" Revision = \"0\"/>");
  EXPECT_EQ(lines[8], "   <Korvel Version=\"3\" Revison=\"9\" PatchLevel=\"17\"/>");
  // rfind with position 0 is a starts-with test. The rest of the line is left open because the
  // author's name depends on where the test runs.
  EXPECT_EQ(lines[9].rfind("    <Author Name=\"", 0), 0u);
  EXPECT_EQ(lines[11], "    <System System=\"lab &amp; test\"/>");
  EXPECT_EQ(lines[12], "  </Header>");
  EXPECT_EQ(lines[14], "  <CurrentMeasures>");
  EXPECT_EQ(lines[15], "    <CurrentMeasure Name=\"Reach\" Value=\"650.125\"/>");
  EXPECT_EQ(lines.back(), "</KORVELModelNode>");
  EXPECT_NE(doc.find("Name=\"Rel-Angle-z\" Type=\"fixed\" MeasureName=\"\" FixedValue=\"1234.57\" "
                     "ReferenceObject=\"\" Component=\"0\"/>"),
            std::string::npos);
  EXPECT_NE(doc.find("      <CoordSys Element=\"Origin\" x=\"5\" y=\"0\" z=\"0\"/>"),
            std::string::npos);
  EXPECT_NE(doc.find("      <UserDefGeoObject Name=\"PLATE\"/>"), std::string::npos);
  EXPECT_NE(doc.find("\" />\n      <ParameterValue"), std::string::npos)
      << "the material line ends with a blank before />";

  // Python's reader: the texts come back unchanged, definitions in name
  // order with their unit texts.
  const std::string docPath = dir_.write("doc.xml", doc);
  // Prints one line per value in document order: the Korvel revision, ten object names and three
  // definitions, fourteen in all. The attribute names must match the document letter for letter,
  // Revison included.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "r = E.parse(sys.argv[1]).getroot()\n"
      "s = r.find('ParametricScene')\n"
      "print(s.find('Header/Korvel').get('Revison'))\n"
      "for o in s.findall('ParametricalObjects/TemplateGeometry'):\n"
      "    print(o.find('ObjectParameter').get('ObjectName'))\n"
      "for d in s.findall('MeasureDefinitions/MeasureDefinition'):\n"
      "    print(d.get('Name') + '|' + d.get('Unit') + '|' + d.get('Remark'))\n";
  const std::string scriptPath = dir_.write("read.py", script);
  std::string output;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", scriptPath, docPath}, &output), 0)
      << output;
  const std::vector<std::string> got = Lines(output);
  std::vector<std::string> expected = {"9"};
  for (int k = 0; k <= 7; ++k) expected.push_back("Obj" + std::to_string(k));
  expected.push_back("He said \"a & b < c\"");
  expected.push_back("Copy");
  expected.push_back("Angle|[deg]|-");
  expected.push_back("Factor|[]|-");
  expected.push_back("Reach|[mm]|arm's \"reach\" & <more>");
  EXPECT_EQ(got, expected);

  // Without copies: one member.
  PS_Scene().removeObject("Copy", false);
  const std::string single = dir_.path() + "/single.psd";
  ASSERT_EQ(ParamSceneSaveFile(single.c_str()), 0);
  ArchiveInfo one = Unpack(single, dir_.path() + "/one");
  EXPECT_EQ(one.nrFiles, 1);
  FreeArchiveInfo(&one);
}

TEST_F(ParamSceneFileTest, OpenedSceneEqualsTheSavedOne) {
  BuildScene();
  std::set<std::string> failed;
  int created = 0;
  ASSERT_EQ(PS_Scene().apply(false, &created, nullptr, &failed), 0);
  ASSERT_EQ(created, 9);  // the inactive point is not built
  const std::string copyName = "PARA_SCENE_COPY_COPY_PLATE";
  // Fetched while the first copy is still in the store; the objects are deleted below, and this
  // surface is the reference for the one built after opening.
  ScopedGeoObject before;
  ASSERT_EQ(KGSU_GetData(IdOf("COPY"), &before.r), 0);
  const std::string path = dir_.path() + "/s.psd";
  ASSERT_EQ(ParamSceneSaveFile(path.c_str()), 0);

  // A fresh run: no scene, no measures, no store objects of the scene.
  struct Saved {
    std::string name;
    int type;
    bool active;
    ParameterSet parameters;
  };
  // Values are copied out because clear() removes the objects they come from.
  std::vector<Saved> saved;
  for (const auto& o : PS_Scene().objects())
    saved.push_back({o->objectParameter().ObjectName, o->objectParameter().GeoType,
                     o->objectParameter().Active, o->objectParameter().parameters});
  PS_Scene().clear();
  PS_Scene().measureDefinitions().clear();
  PV_CurrentMeasures().clear();
  KV_UtilDeleteGeoObject("PARAMETRICAL_SCENE");
  // With the source gone as well, the copy can only come back from the archive. The check that
  // follows makes sure that no old copy is left to be found by name.
  KV_UtilDeleteGeoObject("PLATE");
  ASSERT_EQ(IdOf(copyName), 0u);

  ASSERT_EQ(ParamSceneOpenFile(path.c_str()), 0);
  ASSERT_EQ(PS_Scene().objects().size(), saved.size());
  for (std::size_t k = 0; k < saved.size(); ++k) {
    const ObjectParameter& p = PS_Scene().objects()[k]->objectParameter();
    EXPECT_EQ(p.ObjectName, saved[k].name);
    EXPECT_EQ(p.GeoType, saved[k].type);
    EXPECT_EQ(p.Active, saved[k].active);
    // Equal sizes, together with at() finding each saved name, mean that both sets hold the same
    // parameters with none added.
    ASSERT_EQ(p.parameters.size(), saved[k].parameters.size()) << saved[k].name;
    for (const auto& [name, v] : saved[k].parameters) {
      const ParameterValue& r = p.parameters.at(name);
      EXPECT_EQ(r.Type, v.Type) << name;
      EXPECT_EQ(r.MeasureName, v.MeasureName) << name;
      EXPECT_EQ(r.ReferenceObject, v.ReferenceObject) << name;
      EXPECT_EQ(r.Component, v.Component) << name;
      // The tolerance is relative: 1234.57 differs from 1234.5678 by about 0.002, and 0.012 is
      // allowed. A saved 0 allows nothing and must come back exactly.
      EXPECT_NEAR(r.FixedValue, v.FixedValue, std::fabs(v.FixedValue) * 1e-5) << name;
    }
  }
  EXPECT_EQ(PV_CurrentMeasures().at("Reach"), 650.125);
  ASSERT_EQ(PS_Scene().measureDefinitions().size(), 3u);
  EXPECT_EQ(PS_Scene().measureDefinitions()[2].Remark, "arm's \"reach\" & <more>");
  EXPECT_EQ(PS_Scene().measureDefinitions()[0].Unit, MeasureDefinition::kDegrees);
  // The copy is back in the store and found by its name.
  auto* copy = dynamic_cast<TG_UserDefined*>(PS_Scene().findObject("Copy"));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->copyId, 0);
  EXPECT_EQ(copy->copyName, copyName);
  EXPECT_EQ(copy->sourceName, "PLATE");
  // Applied again: the same geometry.
  ASSERT_EQ(PS_Scene().apply(false, &created, nullptr, nullptr), 0);
  EXPECT_EQ(created, 9);
  ScopedGeoObject after;
  ASSERT_EQ(KGSU_GetData(IdOf("COPY"), &after.r), 0);
  const tBSplineSurface& a = before.r.data.bsplineSurface;
  const tBSplineSurface& b = after.r.data.bsplineSurface;
  // The grid sizes must agree before the loops, which index both surfaces with the bounds of the
  // first.
  ASSERT_EQ(a.numOfControlPtsU, b.numOfControlPtsU);
  ASSERT_EQ(a.numOfControlPtsV, b.numOfControlPtsV);
  for (int i = 0; i < a.numOfControlPtsU; ++i)
    for (int j = 0; j < a.numOfControlPtsV; ++j) {
      EXPECT_NEAR(a.controlPts[i][j].x, b.controlPts[i][j].x, 1e-6);
      EXPECT_NEAR(a.controlPts[i][j].y, b.controlPts[i][j].y, 1e-6);
      EXPECT_NEAR(a.controlPts[i][j].z, b.controlPts[i][j].z, 1e-6);
    }
}

TEST_F(ParamSceneFileTest, PlainDocumentsMissingAndUnusableFiles) {
  BuildScene();
  // A plain document has no second member to carry a copy's geometry, so the scene is reduced to
  // the nine objects that need none.
  PS_Scene().removeObject("Copy", false);
  // The document alone under a ".psd" name opens like an archive.
  const std::string plain = dir_.path() + "/plain.psd";
  ASSERT_EQ(
      PSF_WriteDocument(plain, PS_Scene(), PV_CurrentMeasures(), PS_Scene().measureDefinitions()),
      0);
  PS_Scene().clear();
  ASSERT_EQ(ParamSceneOpenFile(plain.c_str()), 0);
  EXPECT_EQ(PS_Scene().objects().size(), 9u);
  EXPECT_TRUE(messages_.empty());
  // Missing: 13.
  EXPECT_EQ(ParamSceneOpenFile((dir_.path() + "/none.psd").c_str()), 13);
  // An archive of the type without a usable first member: 10075.
  std::filesystem::create_directories(dir_.path() + "/src");
  const std::string empty = dir_.path() + "/empty.psd";
  // Zero members and no name list: the archive type is right, so the opening gets as far as
  // looking for the document and fails there.
  ASSERT_EQ(WriteArchiveFile(empty.c_str(), (dir_.path() + "/src").c_str(), 0, nullptr,
                             kParamSceneArchiveType),
            0);
  EXPECT_EQ(ParamSceneOpenFile(empty.c_str()), 10075);
  EXPECT_EQ(PS_Scene().objects().size(), 9u) << "the scene stays";
  // An unknown kind: 10075.
  std::string doc = Slurp(plain);
  const std::size_t at = doc.find("GeoType=\"3\"");
  ASSERT_NE(at, std::string::npos);
  // Both texts are 11 characters long, so only the digit changes. BuildScene's numbered objects
  // cover kinds 0 to 7, and 9 lies outside them.
  doc.replace(at, 11, "GeoType=\"9\"");
  EXPECT_EQ(ParamSceneOpenFile(dir_.write("kind.psd", doc).c_str()), 10075);
  EXPECT_EQ(PS_Scene().objects().size(), 9u);
}

TEST_F(ParamSceneFileTest, ADamagedFileLeavesSceneMeasuresAndStoreAsTheyWere) {
  BuildScene();
  const std::string path = dir_.path() + "/good.psd";
  ASSERT_EQ(ParamSceneSaveFile(path.c_str()), 0);
  // The same archive with its document cut short (the copies still inside).
  const std::string out = dir_.path() + "/parts";
  ArchiveInfo info = Unpack(path, out);
  ASSERT_EQ(info.nrFiles, 2);
  const std::string doc = Slurp(info.filenames[0]);
  {
    // The inner block closes the stream, so the shortened document is on disk before the archive
    // is written from it.
    std::ofstream cut(info.filenames[0], std::ios::binary | std::ios::trunc);
    // The opening tag has 21 characters, so the text ends 9 characters after it, with the scene
    // and root elements still open. The header and current measures before it remain readable.
    cut << doc.substr(0, doc.find("<ParametricalObjects>") + 30);
  }
  // Copied before the info is released, and reduced to bare file names because WriteArchiveFile
  // gets the directory separately. The list below points into these strings, so they must outlive
  // the call.
  const std::string names[2] = {std::filesystem::path(info.filenames[0]).filename().string(),
                                std::filesystem::path(info.filenames[1]).filename().string()};
  FreeArchiveInfo(&info);
  const char* list[2] = {names[0].c_str(), names[1].c_str()};
  const std::string damaged = dir_.path() + "/damaged.psd";
  ASSERT_EQ(WriteArchiveFile(damaged.c_str(), out.c_str(), 2, list, kParamSceneArchiveType), 0);

  // A different scene is open: one point, its own measure.
  PS_Scene().clear();
  PS_Scene().addObject(TG_Create(ObjectParameter("Kept", TG_POINT)));
  PV_CurrentMeasures() = {{"Mine", 1.5}};
  // Removes what BuildScene left in the store, so that a copy found at the end could only have
  // come from the damaged archive.
  KV_UtilDeleteGeoObject("PARA_SCENE_COPY_COPY_PLATE");
  EXPECT_EQ(ParamSceneOpenFile(damaged.c_str()), 10075);
  ASSERT_EQ(PS_Scene().objects().size(), 1u);
  EXPECT_EQ(PS_Scene().objects()[0]->objectParameter().ObjectName, "Kept");
  // Compares the whole map: Reach can still be read from the damaged document, and it must not
  // appear beside or replace Mine.
  EXPECT_EQ(PV_CurrentMeasures(), (CurrentMeasures{{"Mine", 1.5}}));
  EXPECT_EQ(IdOf("PARA_SCENE_COPY_COPY_PLATE"), 0u) << "no copy of the damaged file stays";
}

}  // namespace KORVEL_UNITY_ID
