// Shoes and shoe libraries on the fixture manikin: the library file read
// back with openssl and Python's zlib and xml.etree, merging and gender
// sets, how a model finds its files, and the manikin putting shoes on and
// taking them off.
#include "ngkernel/common_code/anthropometry/shoe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/process.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/anthropometry/shoe_library.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "testsupport/external_tools.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::ExternalObject;
using NSKorvel::KorvelManikin;
using NSKorvel::Shoe;
using NSKorvel::ShoeLibrary;
using NSModelFoundation::BaseException;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::ModelFile;
using TShoeModel = ShoeLibrary::TShoeModel;

// Runs shoes and shoe libraries through real files in a private shoe directory. Tests write
// definition, geometry and library files, make one source of shoe models current through
// Shoe::setShoeLibrary, and then create shoes or let the manikin put them on. The current source
// is static, so the fixture sets it anew for each test and a changed model list has to be
// announced by another call. Posture effects are measured by comparing the manikin's degrees of
// freedom before and after. Failures are carried as a number and a text, with number 0 for
// success.
struct Failure {
  long number = 0;
  std::string info;
};

// The KorvelException handler stands first because only it passes on the added text. A
// BaseException gives its number with an empty text, and anything else leaves the function and
// fails the test.
Failure Fails(const std::function<void()>& f) {
  try {
    f();
  } catch (const KorvelException& e) {
    return {e.getErrorNum(), e.getAddInfo()};
  } catch (const BaseException& e) {
    return {e.getErrorNum(), ""};
  }
  return {};
}

// KorvelException numbers are reported with this offset added, so error 53 is compared as kKorvel
// + 53.
const long kKorvel = KorvelException::kNumberOffset;

using korvel_test::FindTool;
using korvel_test::Hex;
using korvel_test::RunTool;

// Leaves the directory and all file names empty. Tests set just the ones they need.
TShoeModel Model(const std::string& name, const std::vector<std::string>& genders) {
  TShoeModel model;
  model.name = name;
  model.genders = genders;
  return model;
}

// The fixture manikin with a private shoe directory; shoe models come from
// the model list files again at the start of every test.
class ShoeTest : public ::testing::Test {
 protected:
  ShoeTest() : installation_({"SHOE_DEFINITION"}) {
    // The shared seat definitions may stem from another installation used earlier in the process,
    // so they are dropped before the manikin is built.
    NSKorvel::SeatDefinition::resetSeatDefinitions();
    manikin_ = std::make_unique<KorvelManikin>("M", "Fixture");
    // An empty name selects the model list files of the genders in place of a library file.
    Shoe::setShoeLibrary("");
  }
  ~ShoeTest() override {
    // The manikin is destroyed by hand so that it is gone before the shared seat definitions are
    // reset.
    manikin_.reset();
    NSKorvel::SeatDefinition::resetSeatDefinitions();
  }

  std::string ShoeDir() const { return installation_.privateDir("SHOE_DEFINITION"); }
  // A path in the installation's temporary directory, outside the shoe directory. Nothing is
  // created there yet.
  std::string Temp(const std::string& name) {
    return installation_.kernel().temp().path() + "/" + name;
  }

  // A sole of `triangles` triangles (one or two) named `object`.
  std::unique_ptr<ExternalObject> Sole(const std::string& object, int triangles = 2) {
    // Two triangles that form a rectangle of 100 by 40 at height -10.
    std::vector<std::vector<Point3d>> corners = {{{0, 0, -10}, {100, 0, -10}, {0, 40, -10}},
                                                 {{100, 0, -10}, {100, 40, -10}, {0, 40, -10}}};
    // Cuts the list down to the wanted count. More than two would append triangles without
    // corners. Each triangle brings three points, so tests tell the sources of a sole apart by 3
    // or 6 points.
    corners.resize(triangles);
    return std::make_unique<ExternalObject>(object, *manikin_, corners);
  }
  // A shoe definition file of the model at `path` with a sole of two
  // triangles named `object`.
  void WriteShoe(const std::string& path, const std::string& model, const std::string& object,
                 const Shoe::DOFAdjustments& adjustments) {
    // Some models live in subfolders that do not exist yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Shoe::writeDefinitionFile(path, model, *Sole(object), adjustments);
  }
  // A geometry file: a saved external object of one triangle.
  void WriteGeometry(const std::string& path, const std::string& object) {
    // One triangle, while definition files carry two. The number of points thus shows which file a
    // shoe's geometry came from.
    ModelFile(path).save(*Sole(object, 1), ModelFile::Plain);
  }
  // The model "Flat" of the model list: 12.5 mm up per shoe, the right one
  // also 3 mm along x.
  void InstallFlat() {
    installation_.write("SHOE_DEFINITION", "FixtureShoeModels", "Flat\n");
    // Without a library the file name is put together from gender, model and side: Fixture, Flat,
    // Left.
    WriteShoe(ShoeDir() + "/FixtureFlatLeft.def", "Flat", "FlatLeft", {{"Translation-z", 12.5}});
    WriteShoe(ShoeDir() + "/FixtureFlatRight.def", "Flat", "FlatRight",
              {{"Translation-z", 12.5}, {"Translation-x", 3}});
  }
  // The values in the manikin's own iteration order, so two snapshots of the same manikin can be
  // compared index by index.
  std::vector<double> DOFValues() const {
    std::vector<double> values;
    // The const reference selects the const iterators, since reading must not change the posture.
    const KorvelManikin& manikin = *manikin_;
    for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
      values.push_back(it->getCurrentValue());
    }
    return values;
  }
  double Value(const std::string& dof) const {
    return manikin_->findRef<DegreeOfFreedom>(dof).getCurrentValue();
  }
  // Counts the shoes alone, because other objects can be attached to the manikin as well.
  int Shoes() const {
    int n = 0;
    for (const auto* object : manikin_->getAttachedObjects()) {
      n += dynamic_cast<const Shoe*>(object) != nullptr;
    }
    return n;
  }

  // Declared before the manikin, so it is destroyed after it and the files outlive their user.
  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<KorvelManikin> manikin_;
};

// ------------------------------------------------------------ the library

TEST(ShoeLibraryModels, GenderSetsAndEditing) {
  // `a` and `b` are not interchangeable, as the cases with a repeated name show.
  struct Case {
    std::vector<std::string> a, b;
    bool same;
  };
  for (const Case& c :
       {Case{{"Man", "Woman"}, {"Woman", "Man"}, true}, Case{{"Man"}, {"Man", "Woman"}, false},
        Case{{"Man", "Man"}, {"Man", "Woman"}, true},  // counted, not matched
        Case{{"Man", "Woman"}, {"Man", "Man"}, false}, Case{{}, {}, true}}) {
    // The results fit a comparison of the lengths followed by a search for each name of `a` in
    // `b`. {Man, Man} against {Man, Woman} has equal lengths and finds Man twice, so it passes;
    // the other way round Woman is not found.
    EXPECT_EQ(ShoeLibrary::sameGenders(c.a, c.b), c.same) << c.a.size() << " " << c.b.size();
  }

  ShoeLibrary library;
  library.setShoeModel(Model("Flat", {"Man", "Woman"}));
  library.setShoeModel(Model("Boot", {"Woman"}));
  // The genders are in the other order on purpose: the order does not matter when an entry is
  // looked up for replacement.
  TShoeModel flat = Model("Flat", {"Woman", "Man"});
  flat.iconFile = "flat.png";
  library.setShoeModel(flat);                    // the same gender set: replaced in place
  library.setShoeModel(Model("Flat", {"Man"}));  // another set: appended
  ASSERT_EQ(library.getShoeModels().size(), 3u);
  EXPECT_EQ(library.getShoeModels()[0].iconFile, "flat.png");
  EXPECT_EQ(library.getShoeModelNamesForGender("Woman"),
            (std::vector<std::string>{"Flat", "Boot"}));
  // A name appears once for each matching entry, so the two "Flat" entries that cover Man both
  // show up.
  EXPECT_EQ(library.getShoeModelNamesForGender("Man"), (std::vector<std::string>{"Flat", "Flat"}));
  EXPECT_TRUE(library.getShoeModelsForGender("Child").empty());

  // The name alone does not pick an entry. The "Flat" for Man alone stays, although it has the
  // same name.
  library.removeShoeModel("Flat", {"Man", "Woman"});
  library.removeShoeModel("Boot", {"Man"});  // no such gender set: nothing
  ASSERT_EQ(library.getShoeModels().size(), 2u);
  // The remaining entries keep their order and move up: "Boot" from 1 to 0, the second "Flat" from
  // 2 to 1.
  EXPECT_EQ(library.getShoeModels()[0].name, "Boot");
  EXPECT_EQ(library.getShoeModels()[1].genders, (std::vector<std::string>{"Man"}));
}

TEST_F(ShoeTest, LibraryLoadsSavesAndMergesReadBackWithPython) {
  const std::string python = FindTool("python3"), openssl = FindTool("openssl");
  // The check needs readers that are independent of the kernel. Without them it is skipped, not
  // failed.
  if (python.empty() || openssl.empty()) GTEST_SKIP() << "python3 or openssl not installed";
  // Genders directly below a model are replaced by a later "GenderList";
  // missing attributes read as empty; other children are ignored.
  const std::string first = installation_.kernel().temp().write(
      "first.lib",
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BShoeLibrary>"
      "<MShoeModel name=\"Flat\"><MGender name=\"Man\"/><MLeftShoe filename=\"fl.def\"/>"
      "<MRightShoe filename=\"fr.def\" geomfilename=\"fr.geo\" nicegeomfilename=\"fr.nice\"/>"
      "<MOther/></MShoeModel>"
      "<MShoeModel name=\"Boot\" directory=\"boots\"><MGender name=\"X\"/>"
      "<MGenderList><MGender name=\"Woman\"/><MGender name=\"Man\"/></MGenderList>"
      "<MIconFile filename=\"boot.png\"/><MLeftShoe/></MShoeModel>"
      "<MOther name=\"Ignored\"/>"
      "</BShoeLibrary></KORVELModelNode>");
  ShoeLibrary library;
  library.load(first);
  EXPECT_EQ(library.getFileName(), first);
  ASSERT_EQ(library.getShoeModels().size(), 2u);
  // Read only before the merge below, which changes the list.
  const TShoeModel& boot = library.getShoeModels()[1];
  // The gender "X", given directly below the model, is gone: the list that follows replaces it and
  // does not add to it.
  EXPECT_EQ(boot.genders, (std::vector<std::string>{"Woman", "Man"}));
  EXPECT_EQ(boot.directory, "boots");
  EXPECT_EQ(boot.iconFile, "boot.png");
  // The left shoe element is there but names no file, which reads as an empty name and not as an
  // error.
  EXPECT_EQ(boot.leftFileName, "");
  EXPECT_EQ(library.getShoeModels()[0].rightGeomFileName, "fr.geo");

  // Merging: the same name and gender set replaces, another set appends.
  const std::string second = installation_.kernel().temp().write(
      "second.lib",
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BShoeLibrary>"
      "<MShoeModel name=\"Boot\"><MGenderList><MGender name=\"Man\"/><MGender name=\"Woman\"/>"
      "</MGenderList><MLeftShoe filename=\"bl.def\"/></MShoeModel>"
      "<MShoeModel name=\"Flat\"><MGenderList><MGender name=\"Woman\"/></MGenderList>"
      "</MShoeModel>"
      "</BShoeLibrary></KORVELModelNode>");
  library.merge(second);
  // "Flat" for Man stays at 0, "Boot" is replaced at 1 because its gender set is the same in
  // another order, and "Flat" for Woman is appended at 2.
  ASSERT_EQ(library.getShoeModels().size(), 3u);
  EXPECT_EQ(library.getShoeModels()[1].leftFileName, "bl.def");
  // A replacement takes over the whole entry. The folder "boots" is not kept from the earlier one,
  // since the second file names none.
  EXPECT_EQ(library.getShoeModels()[1].directory, "");
  EXPECT_EQ(library.getShoeModels()[2].genders, (std::vector<std::string>{"Woman"}));
  // Merging leaves the file name alone; it stays that of the file loaded before.
  EXPECT_EQ(library.getFileName(), first);

  // Saved enciphered and compressed like every kernel file: deciphered with
  // openssl, inflated and parsed by Python.
  const std::string saved = Temp("saved.lib");
  library.save(saved);
  EXPECT_EQ(library.getFileName(), saved);
  std::string key = korvel_test::TestModelKey();
  // AES-128 takes a key of 16 bytes, so the test key is brought to that length with NUL bytes, as
  // a full key has to be passed to openssl in hexadecimal form.
  key.resize(16, '\0');
  const std::string deciphered = Temp("saved.zz");
  // The mode works byte by byte without padding, so the output has the length of the input and can
  // go straight to the decompressor.
  ASSERT_EQ(RunTool({openssl, "enc", "-d", "-aes-128-cfb8", "-K", Hex(key), "-iv",
                     Hex(korvel_test::TestModelIv()), "-in", saved, "-out", deciphered}),
            0);
  const std::string summary = Temp("summary.txt");
  // Writes one line for each model. Attributes are sorted by name so that the comparison does not
  // depend on their order in the file. Trailing NUL bytes are cut off first because the XML parser
  // would reject them.
  const char* script =
      "import sys, zlib, xml.etree.ElementTree as E\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "d = zlib.decompressobj()\n"
      "root = E.fromstring((d.decompress(data) + d.flush()).rstrip(b'\\0'))\n"
      "lib = [e for e in root if e.tag != 'VersionInfoNode'][0]\n"
      "out = [lib.tag]\n"
      "for m in lib:\n"
      "    parts = [m.tag + ' ' + ';'.join(k + '=' + v for k, v in sorted(m.attrib.items()))]\n"
      "    for c in m:\n"
      "        if c.tag == 'MGenderList':\n"
      "            parts.append('genders=' + ','.join(g.get('name') for g in c))\n"
      "        else:\n"
      "            parts.append(c.tag + ':' + ';'.join(k + '=' + v for k, v in "
      "sorted(c.attrib.items())))\n"
      "    out.append(' '.join(parts))\n"
      "open(sys.argv[2], 'w').write('\\n'.join(out) + '\\n')\n";
  ASSERT_EQ(RunTool({python, "-c", script, deciphered, summary}), 0);
  // A shoe without files is still written, with an empty file name, while empty geometry names are
  // left out. "Boot" has lost its icon and folder through the merge, and its genders stand in the
  // order of the second file.
  EXPECT_EQ(korvel_test::TempDir::read(summary),
            "BShoeLibrary\n"
            "MShoeModel name=Flat genders=Man MLeftShoe:filename=fl.def "
            "MRightShoe:filename=fr.def;geomfilename=fr.geo;nicegeomfilename=fr.nice\n"
            "MShoeModel name=Boot genders=Man,Woman MLeftShoe:filename=bl.def "
            "MRightShoe:filename=\n"
            "MShoeModel name=Flat genders=Woman MLeftShoe:filename= MRightShoe:filename=\n");

  // A failed "save as" keeps the name of the file last written.
  const std::string nowhere = Temp("no-such-directory") + "/other.lib";
  // The folder does not exist, so the file cannot be opened for writing.
  EXPECT_ANY_THROW(library.save(nowhere));
  EXPECT_EQ(library.getFileName(), saved);

  // And read back by the library itself.
  ShoeLibrary again;
  // A library that has not seen the data before, so everything checked here comes from the file.
  again.load(saved);
  ASSERT_EQ(again.getShoeModels().size(), 3u);
  EXPECT_EQ(again.getShoeModels()[0].rightNiceGeomFileName, "fr.nice");
  EXPECT_EQ(again.getShoeModels()[1].genders, (std::vector<std::string>{"Man", "Woman"}));

  // An unreadable file: error 53 with its name; merging passes it on.
  const std::string missing = Temp("missing.lib");
  const Failure failure = Fails([&] { again.load(missing); });
  EXPECT_EQ(failure.number, kKorvel + 53);
  EXPECT_EQ(failure.info, missing);
  // The three models loaded before are gone: a failed load empties the library.
  EXPECT_TRUE(again.getShoeModels().empty());
  EXPECT_EQ(Fails([&] { library.merge(missing); }).number, kKorvel + 53);
  // A failed merge, unlike a failed load, leaves the models as they were.
  EXPECT_EQ(library.getShoeModels().size(), 3u);
}

// ----------------------------------------------------------- shoe models

TEST_F(ShoeTest, ModelListsAndLibraryFilesGiveTheModels) {
  // Names are split at any white space: the line break and the double space both separate, and the
  // last name needs no line end.
  installation_.write("SHOE_DEFINITION", "FixtureShoeModels", "Flat\nHeel  Sandal");
  // The fixture has already read the lists once, before this file was written, so they have to be
  // read again.
  Shoe::setShoeLibrary("");
  EXPECT_EQ(Shoe::getListOfShoeModels("Fixture"),
            (std::vector<std::string>{"Flat", "Heel", "Sandal"}));
  // A gender whose list names no model gives an empty result, not an error.
  EXPECT_TRUE(Shoe::getListOfShoeModels("Man").empty());

  ShoeLibrary library;
  // A model for two genders, used below to show that the list over all genders names it once.
  library.setShoeModel(Model("Boot", {"Fixture", "Man"}));
  library.setShoeModel(Model("Pump", {"Woman"}));
  const std::string file = Temp("lib/shoes.lib");
  // The folder has to exist before the library can be saved into it.
  std::filesystem::create_directories(Temp("lib"));
  library.save(file);
  Shoe::setShoeLibrary(file);
  EXPECT_EQ(Shoe::getListOfShoeModels("Man"), (std::vector<std::string>{"Boot"}));
  // The form without a gender returns a set, so "Boot" appears once although it belongs to two
  // genders.
  EXPECT_EQ(Shoe::getListOfShoeModels(), (std::set<std::string>{"Boot", "Pump"}));

  // An unreadable library leaves the previous one in force.
  const Failure failure = Fails([] { Shoe::setShoeLibrary("/nonexistent/shoes.lib"); });
  EXPECT_EQ(failure.number, kKorvel + 53);
  // The name and the models both stay those of the last library that could be read, so callers
  // never see a half switched state.
  EXPECT_EQ(Shoe::getShoeLibrary(), file);
  EXPECT_EQ(Shoe::getListOfShoeModels("Woman"), (std::vector<std::string>{"Pump"}));

  // Without a library, a gender without its model list fails with the path.
  std::filesystem::remove(ShoeDir() + "/FixtureShoeModels");
  // The change back to the model lists can fail too, here because the list of the manikin's gender
  // was just deleted.
  const Failure missing = Fails([] { Shoe::setShoeLibrary(""); });
  EXPECT_EQ(missing.number, kKorvel + 53);
  EXPECT_EQ(missing.info, ShoeDir() + "/FixtureShoeModels");
  EXPECT_EQ(Shoe::getShoeLibrary(), file);
}

TEST_F(ShoeTest, FileNamesResolveAgainstTheLibraryFolder) {
  std::filesystem::create_directories(Temp("lib"));
  const std::string folder = Temp("lib/");
  // An empty library is enough here, since only the folder of its file matters for the names.
  ShoeLibrary().save(folder + "shoes.lib");
  // The fixture has selected the model lists, so there is no library folder to put in front and
  // the name comes back unchanged.
  EXPECT_EQ(Shoe::resolveShoeFileName("a.def"), "a.def");  // no library yet
  Shoe::setShoeLibrary(folder + "shoes.lib");
  // Both separators are read; a leading one makes a name absolute.  There
  // are no drive letters.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.def", folder + "a.def"},
      {"sub\\a.def", folder + "sub/a.def"},
      {"/x.def", "/x.def"},
      {"\\x.def", "/x.def"},
      {"\\\\server\\x.def", "//server/x.def"},
      {"D:\\x.def", folder + "D:/x.def"},
      {"", ""},
  };
  // An empty name stays empty and does not turn into the bare folder, so it can still mean that no
  // file is given. "D:\x.def" does not start with a separator and is therefore taken as relative,
  // with the colon as an ordinary character.
  for (const auto& c : cases) EXPECT_EQ(Shoe::resolveShoeFileName(c.first), c.second) << c.first;
}

TEST_F(ShoeTest, LibraryModelsFindTheirFiles) {
  const std::string folder = Temp("lib/");
  std::filesystem::create_directories(folder);
  ShoeLibrary library;
  // Only the left file named, in the folder "sub": the right one is the
  // default name there.
  TShoeModel only_left = Model("OnlyLeft", {"Fixture"});
  only_left.directory = "sub";
  only_left.leftFileName = "a.def";
  library.setShoeModel(only_left);
  // A copy that keeps a.def as its left file. Only the name and the trailing slash of the folder
  // differ, and the slash must not change which files are found.
  TShoeModel trailing = only_left;
  trailing.name = "Trailing";
  trailing.directory = "sub/";
  library.setShoeModel(trailing);
  WriteShoe(folder + "sub/a.def", "OnlyLeft", "Left", {});
  // The default name is made of gender, model and side, here Fixture, OnlyLeft and Right. It is
  // looked for in the model's own folder, not beside the library file.
  WriteShoe(folder + "sub/FixtureOnlyLeftRight.def", "OnlyLeft", "Right", {});
  WriteShoe(folder + "sub/FixtureTrailingRight.def", "Trailing", "Right", {});
  // A geometry file without presentation file, and the other way round: the
  // external object of one triangle comes from the geometry file.
  TShoeModel geometry = Model("Geo", {"Fixture"});
  geometry.leftFileName = "geo.def";
  geometry.leftGeomFileName = "geo.xml";
  geometry.rightFileName = "geo.def";
  geometry.rightNiceGeomFileName = "nice.xml";
  library.setShoeModel(geometry);
  // Both sides share this definition. Its sole has six points, so a shoe with three points must
  // have taken its geometry from another file.
  WriteShoe(folder + "geo.def", "Geo", "GeoShoe", {{"Translation-z", 4}});
  WriteGeometry(folder + "geo.xml", "GeoLeft");
  WriteGeometry(folder + "nice.xml", "GeoRight");
  library.setShoeModel(Model("ManOnly", {"Man"}));
  library.save(folder + "shoes.lib");
  // Makes the library the current one, which is what the calls with a null library further down
  // rely on.
  Shoe::setShoeLibrary(folder + "shoes.lib");

  // The model is the definition file's: both left shoes come from a.def.
  for (const char* model : {"OnlyLeft", "Trailing"}) {
    for (Shoe::Side side : {Shoe::Left, Shoe::Right}) {
      // createShoe hands over a shoe the caller has to delete, so it goes straight into a
      // unique_ptr.
      std::unique_ptr<Shoe> shoe(Shoe::createShoe(*manikin_, side, model, &library));
      // The right shoes have a definition file of their own that carries the requested name. The
      // left shoe of "Trailing" reports "OnlyLeft", because that is what a.def says.
      EXPECT_EQ(shoe->getModel(), side == Shoe::Left ? "OnlyLeft" : model);
      // Two triangles of three points each: without a geometry file the sole of the definition
      // file is used.
      EXPECT_EQ(shoe->getPoints().size(), 6u);
      EXPECT_EQ(shoe->getNiceGeomFileName(), "");
    }
  }
  // Null in place of a library means the one set through setShoeLibrary.
  std::unique_ptr<Shoe> left(Shoe::createShoe(*manikin_, Shoe::Left, "Geo", nullptr));
  EXPECT_EQ(left->getName(), "GeoLeft");
  // Three points, so the geometry file has taken the place of the six-point sole in geo.def. The
  // name comes from that file as well.
  EXPECT_EQ(left->getPoints().size(), 3u);
  // No presentation file is named for the left shoe, so the geometry file stands in, with its full
  // path.
  EXPECT_EQ(left->getNiceGeomFileName(), folder + "geo.xml");
  // The adjustments still come from the definition file; a geometry file replaces the shape and
  // the name only.
  EXPECT_EQ(left->getDOFAdjustments(), (Shoe::DOFAdjustments{{"Translation-z", 4}}));
  std::unique_ptr<Shoe> right(Shoe::createShoe(*manikin_, Shoe::Right, "Geo", nullptr));
  EXPECT_EQ(right->getName(), "GeoRight");
  // The right shoe is the reverse case: only a presentation file is named, and it supplies the
  // geometry too.
  EXPECT_EQ(right->getNiceGeomFileName(), folder + "nice.xml");

  // A model of another gender is not found.
  const Failure other = Fails([&] { Shoe::createShoe(*manikin_, Shoe::Left, "ManOnly", nullptr); });
  // The manikin's gender is "Fixture", so a model listed for Man alone gives the same error as a
  // name that does not exist.
  EXPECT_EQ(other.number, kKorvel + 132);
  EXPECT_EQ(other.info, "ManOnly");
  EXPECT_EQ(Fails([&] { Shoe::createShoe(*manikin_, Shoe::Left, "None", &library); }).number,
            kKorvel + 132);
}

TEST_F(ShoeTest, CopiesAndSavedShoes) {
  InstallFlat();
  std::unique_ptr<Shoe> shoe(Shoe::createShoe(*manikin_, Shoe::Right, "Flat", nullptr));
  // The right shoe is used because it has two adjustments, so losing one of them would be noticed.
  EXPECT_EQ(shoe->getDOFAdjustments(),
            (Shoe::DOFAdjustments{{"Translation-x", 3}, {"Translation-z", 12.5}}));

  // A clone keeps model and adjustments, not the presentation file.
  {
    // The braces end the guard and the clone together, before the original is saved below.
    NSModelFoundation::SaveRestoreRegistry::CreationGuard scope(manikin_.get(), false);
    std::unique_ptr<NSModelFoundation::AttachedObject> copy(shoe->clone());
    auto* clone = dynamic_cast<Shoe*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getModel(), "Flat");
    EXPECT_EQ(clone->getDOFAdjustments(), shoe->getDOFAdjustments());
    EXPECT_EQ(clone->getPoints().size(), 6u);
  }

  // Saved as "Shoe" and read back through the registry: the model and the
  // geometry, but no adjustments.
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(*shoe, ModelFile::Plain);
  // The adjustments are written to the text. That the restored shoe has none is therefore a matter
  // of reading, not of saving.
  EXPECT_NE(text.find("<MDOFAdjust Name=\"Translation-x\" Value=\"3\"/>"), std::string::npos);
  // The original goes first, so that the manikin does not hold two shoes named "FlatRight" when
  // the text is read.
  shoe.reset();
  ModelFile file(text, ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> read(file.create(manikin_.get()));
  auto* restored = dynamic_cast<Shoe*>(read.get());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->getModel(), "Flat");
  EXPECT_EQ(restored->getName(), "FlatRight");
  EXPECT_EQ(restored->getPoints().size(), 6u);
  // Code that needs the offsets of a restored shoe cannot take them from the shoe itself.
  EXPECT_TRUE(restored->getDOFAdjustments().empty());
}

// --------------------------------------------------- the manikin's shoes

TEST_F(ShoeTest, AttachingTwiceEqualsOnceAndRemovingTakesTheOffsetsOff) {
  InstallFlat();
  EXPECT_EQ(manikin_->getShoeModel(), "");
  // The bare posture, against which both ways of taking the shoes off are measured at the end.
  const std::vector<double> bare = DOFValues();
  const double z = Value("Translation-z"), x = Value("Translation-x");

  manikin_->attachShoes("Flat", true, nullptr);
  EXPECT_EQ(manikin_->getShoeModel(), "Flat");
  EXPECT_EQ(Shoes(), 2);
  // Each shoe of the pair adds its own 12.5, so the manikin rises by 25. Only the right one has an
  // x adjustment, so x moves by 3 once.
  EXPECT_NEAR(Value("Translation-z"), z + 25, 1e-9);  // both shoes' adjustments
  EXPECT_NEAR(Value("Translation-x"), x + 3, 1e-9);
  const std::vector<double> once = DOFValues();

  // The offsets of the pair already on must come off before the new ones go on. Simply adding them
  // again would give z + 50 and x + 6.
  manikin_->attachShoes("Flat", true, nullptr);
  EXPECT_EQ(Shoes(), 2);
  const std::vector<double> twice = DOFValues();
  // Guards the loop, which runs over `once` and indexes `twice` with the same counter.
  ASSERT_EQ(twice.size(), once.size());
  for (std::size_t i = 0; i < once.size(); ++i) EXPECT_NEAR(twice[i], once[i], 1e-9) << i;

  manikin_->removeShoes(true);
  EXPECT_EQ(manikin_->getShoeModel(), "");
  EXPECT_EQ(Shoes(), 0);
  // All degrees of freedom are compared, not just the two adjusted ones, so a side effect on any
  // other would show up.
  const std::vector<double> after = DOFValues();
  for (std::size_t i = 0; i < bare.size(); ++i) EXPECT_NEAR(after[i], bare[i], 1e-9) << i;

  // Without the flag the posture stays as it is, on and off.
  manikin_->attachShoes("Flat", false, nullptr);
  EXPECT_EQ(manikin_->getShoeModel(), "Flat");
  // The flag matches the one used for attaching. No offsets were added to the posture, so none may
  // be taken off.
  manikin_->removeShoes(false);
  const std::vector<double> untouched = DOFValues();
  for (std::size_t i = 0; i < bare.size(); ++i) EXPECT_NEAR(untouched[i], bare[i], 1e-9) << i;
}

TEST_F(ShoeTest, PresentationGeometryEntersTheCatalogueAndLeavesWithTheShoes) {
  const std::string folder = Temp("lib/");
  std::filesystem::create_directories(folder);
  TShoeModel model = Model("Nice", {"Fixture"});
  model.leftFileName = "l.def";
  model.rightFileName = "r.def";
  // Presentation geometry of its own: an object read from the shoe's
  // geometry file would replace the shoe of the same name.
  model.leftGeomFileName = "lsole.xml";
  model.rightGeomFileName = "rsole.xml";
  model.leftNiceGeomFileName = "left.geom";
  model.rightNiceGeomFileName = "right.geom";
  ShoeLibrary library;
  library.setShoeModel(model);
  // Sole, geometry and presentation objects all have different names, so that none of them pushes
  // out another on the manikin.
  WriteShoe(folder + "l.def", "Nice", "NiceL", {{"Translation-z", 1}});
  WriteShoe(folder + "r.def", "Nice", "NiceR", {{"Translation-z", 1}});
  WriteGeometry(folder + "lsole.xml", "NiceLeftSole");
  WriteGeometry(folder + "rsole.xml", "NiceRightSole");
  // The names in these files are gender, model, side and "ShoeNice". They are the names under
  // which the objects are looked up in the catalogue below.
  WriteGeometry(folder + "left.geom", "FixtureNiceLeftShoeNice");
  WriteGeometry(folder + "right.geom", "FixtureNiceRightShoeNice");
  library.save(folder + "shoes.lib");
  Shoe::setShoeLibrary(folder + "shoes.lib");
  // Taken before any shoe is on, so the counts below do not depend on what the fixture manikin
  // already carries.
  const std::size_t attached = manikin_->getAttachedObjects().size();

  // The library itself can put a pair on. It takes no flag for the posture, unlike attachShoes of
  // the manikin.
  library.attachShoesToManikin(*manikin_, "Nice");
  // A reference, so the same catalogue can be checked again after the shoes are gone.
  auto& catalogue = manikin_->getExternalObjects();
  EXPECT_TRUE(catalogue.contains("FixtureNiceLeftShoeNice"));
  EXPECT_TRUE(catalogue.contains("FixtureNiceRightShoeNice"));
  for (const char* name : {"FixtureNiceLeftShoeNice", "FixtureNiceRightShoeNice"}) {
    ExternalObject* nice = manikin_->attachExternalObject(name);
    ASSERT_NE(nice, nullptr);
    // One triangle, as written by WriteGeometry, so the object was read from the presentation
    // file.
    EXPECT_EQ(nice->getPoints().size(), 3u);
  }
  // The two shoes and the two presentation objects just attached.
  EXPECT_EQ(manikin_->getAttachedObjects().size(), attached + 4);

  manikin_->removeShoes(true);
  EXPECT_FALSE(catalogue.contains("FixtureNiceLeftShoeNice"));
  EXPECT_FALSE(catalogue.contains("FixtureNiceRightShoeNice"));
  // Removing the shoes also takes off the presentation objects, including those attached by name
  // in the loop.
  EXPECT_EQ(manikin_->getAttachedObjects().size(), attached);
}

TEST_F(ShoeTest, AFailedPairLeavesNoShoeAndSavedManikinsKeepTheirShoes) {
  InstallFlat();
  installation_.write("SHOE_DEFINITION", "FixtureShoeModels", "Flat Broken\n");
  // Only the left shoe gets a definition file. The left one can be made while the right one fails,
  // which is the case where a single shoe could be left behind.
  WriteShoe(ShoeDir() + "/FixtureBrokenLeft.def", "Broken", "BrokenLeft", {});
  // Reads the list again, now with "Broken". Otherwise the model would be unknown and fail before
  // any shoe is made.
  Shoe::setShoeLibrary("");
  const std::size_t attached = manikin_->getAttachedObjects().size();
  EXPECT_NE(Fails([&] { manikin_->attachShoes("Broken", true, nullptr); }).number, 0);
  // Neither shoe of the failed pair stays attached, and the model name stays empty too.
  EXPECT_EQ(manikin_->getAttachedObjects().size(), attached);
  EXPECT_EQ(manikin_->getShoeModel(), "");

  // A manikin saved with shoes reads them back as shoes of the model.
  manikin_->attachShoes("Flat", true, nullptr);
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(*manikin_, ModelFile::Plain);
  ModelFile file(text, ModelFile::StringIO);
  // The second manikin is built from the top node of the saved text, so its shoes come from there
  // and not from a call to attachShoes.
  KorvelManikin restored(file.getTopNode());
  EXPECT_EQ(restored.getShoeModel(), "Flat");
  int shoes = 0;
  for (const auto* object : restored.getAttachedObjects()) {
    shoes += dynamic_cast<const Shoe*>(object) != nullptr;
  }
  // Counting by type shows that the objects came back as shoes and not as plain external objects.
  EXPECT_EQ(shoes, 2);
}

// The installation's shoes: every gender has "Standard", men and women also
// the motion simulation's reference shoe "Pelko"; a pair of either raises
// the manikin by the shoe allowance, and the soles stand where the feet
// stood.
TEST(StandardShoes, EveryGenderStandsOnItsSoles) {
  korvel_test::KernelInstallation installation;
  // Seat definitions and shoe models are shared by the process, so both are brought over to the
  // real installation before a manikin is built.
  NSKorvel::SeatDefinition::resetSeatDefinitions();
  Shoe::setShoeLibrary("");
  // The lift of a whole pair in Translation-z, for each gender.
  const std::map<std::string, double> allowance = {{"Man", 25}, {"Woman", 45}, {"Child", 25}};
  ASSERT_EQ(KorvelManikin::getListOfGenders(), (std::vector<std::string>{"Man", "Woman", "Child"}));
  for (const auto& entry : allowance) {
    SCOPED_TRACE(entry.first);
    const std::vector<std::string> models = Shoe::getListOfShoeModels(entry.first);
    // The order matters in this comparison: "Standard" stands before "Pelko" in the model list.
    const std::vector<std::string> expected = entry.first == "Child"
                                                  ? std::vector<std::string>{"Standard"}
                                                  : std::vector<std::string>{"Standard", "Pelko"};
    EXPECT_EQ(models, expected);
    for (const std::string& model : models) {
      SCOPED_TRACE(model);
      // A new manikin for every model, so nothing carries over from the shoes tried before.
      KorvelManikin manikin("M", entry.first);
      // Held as a reference, so each later getCurrentValue gives the value after the step just
      // done.
      const auto& lift = manikin.findRef<DegreeOfFreedom>("Translation-z");
      const double z = lift.getCurrentValue();
      // The lower of two points of the foot, taken while the manikin is still barefoot. It has to
      // be read before attachShoes, which lifts the feet away from this height.
      const double floor = std::min(
          manikin.findRef<NSModelFoundation::BodyPoint>("FUL_3_6").getWorldCoordinates().z(),
          manikin.findRef<NSModelFoundation::BodyPoint>("FBL_0_5").getWorldCoordinates().z());
      manikin.attachShoes(model, true, nullptr);
      EXPECT_EQ(manikin.getShoeModel(), model);
      // For a man z rises by 25 in total, to which both shoes of the pair contribute through their
      // adjustments.
      EXPECT_NEAR(lift.getCurrentValue(), z + entry.second, 1e-9);
      const Shoe* left = nullptr;
      for (const auto* object : manikin.getAttachedObjects()) {
        // Keeps the first shoe found and passes over the second.
        if (!left) left = dynamic_cast<const Shoe*>(object);
      }
      ASSERT_NE(left, nullptr);
      // Makes sure that the corner indices used below exist.
      ASSERT_EQ(left->getPoints().size(), 8u);
      // Corners 0 to 3 are the bottom of the sole.
      for (int i = 0; i < 4; ++i) {
        // The tolerance is wider than for the lift, which is compared to 1e-9, since this height
        // comes from points on the body and not from an adjustment.
        EXPECT_NEAR(left->getPoints()[i]->getWorldCoordinates().z(), floor, 0.5) << i;
      }
      manikin.removeShoes(true);
      EXPECT_EQ(manikin.getShoeModel(), "");
      // Taking the pair off gives back the full lift, so the manikin stands at its barefoot height
      // again.
      EXPECT_NEAR(lift.getCurrentValue(), z, 1e-9);
    }
  }
  // Keeps the definitions of the real installation out of the tests that follow in the same
  // process.
  NSKorvel::SeatDefinition::resetSeatDefinitions();
}

}  // namespace KORVEL_UNITY_ID
