#include "app/core/skinlib.h"
#include "korvel_source_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvgraphadmin.h"
#include "app/core/prefman.h"
#include "app/tests/options_fixture.h"
#include "base/str.h"
#include "misc/cfg_internal.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "testsupport/external_tools.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

constexpr const char* kContainer = "W_KV_SkinLibrary.GB_SkinBIs";
constexpr const char* kOptMan = "W_KV_Options.GB_OptManAdvanced.GB_PresentationSkin.BI_Man";
constexpr const char* kPrefShaded = "W_KV_PreferencesManikin.GB_OptionsShaded.BI_PresentationSkin";
constexpr const char* kPrefMaterial =
    "W_KV_PreferencesManikin.GB_OptionsMaterial.BI_PresentationSkin";

// A catalogue of its own: four skins of men (one without its geometry file,
// one with a GIF preview, one whose preview file holds no picture) and the
// woman's skin.
class SkinCatalogue {
 public:
  SkinCatalogue() {
    const std::string shipped = std::string(KORVEL_SOURCE_DIR) + "/runtime/data/skins/";
    for (const char* f : {"ManNiceSkin.xml", "WomanNiceSkin.xml"})
      std::filesystem::create_symlink(shipped + f, skins_.file(f));
    auto entry = [](const char* name, const char* gender, const char* object, const char* image) {
      return std::string("<MPresentationSkin Name=\"") + name + "\" Gender=\"" + gender +
             "\" FilenameAttachedObject=\"" + object + "\" FilenamePreviewImage=\"" + image +
             "\"/>\n";
    };
    skins_.write("presentationSkins.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode><VersionInfoNode "
                 "VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>\n<BPresentationSkins>\n" +
                     entry("ManNiceSkin", "Man", "ManNiceSkin.xml", "") +
                     entry("S1", "Man", "ManNiceSkin.xml", "s1.GIF") +
                     entry("S2", "Man", "ManNiceSkin.xml", "s2.png") +
                     entry("S3", "Man", "missing.xml", "") +
                     entry("WomanNiceSkin", "Woman", "WomanNiceSkin.xml", "") +
                     "</BPresentationSkins>\n</KORVELModelNode>\n");
    std::ifstream in(std::string(KORVEL_SOURCE_DIR) + "/runtime/korvelng.ini");
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
      out << (line.rfind("PRESENTATION_SKINS_PATH", 0) == 0
                  ? "PRESENTATION_SKINS_PATH \"" + skins_.path() + "\""
                  : line)
          << "\n";
    ini_ = skins_.write("korvelng.ini", out.str());
    // s1's preview is a picture; s2's is a file of that name holding none.
    korvel_test::RunTool(
        {"convert", "-size", "8x6", "xc:blue", "GIF87:" + skins_.path() + "/s1.GIF"});
    skins_.write("s2.png", "not a picture\n");
  }
  const std::string& ini() const { return ini_; }
  std::string dir() const { return skins_.path() + "/"; }

 private:
  korvel_test::TempDir skins_;
  std::string ini_;
};

class SkinLibraryTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    NSModelFoundation::PathMap::reset();  // read again with the catalogue's directory
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
  }
  void TearDown() override {
    KV_PrefmanEnd();
    KV_GraphAdminFree();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    NSModelFoundation::PathMap::reset();
    OptionsTest::TearDown();
  }
  std::string Toolhelp(DM_ID b) { return Attr(b, ".toolhelp"); }
  std::string PictureFile(DM_ID b) { return Attr(b, ".picturefile"); }
  std::string Attr(DM_ID b, const char* label) {
    std::string text = label;
    DM_Value index{}, out{};
    index.type = DT_string;
    index.value.string = text.data();
    if (!DM_GetValueIndex(dialog_, DMA_label, &index, &out, 0)) return "?";
    const char* s = BdmGetStringEx(b, out.value.attribute, 0, 0);
    return s ? s : "";
  }
  int Integer(DM_ID b, const char* label) {
    std::string text = label;
    DM_Value index{}, out{};
    index.type = DT_string;
    index.value.string = text.data();
    if (!DM_GetValueIndex(dialog_, DMA_label, &index, &out, 0)) return -1;
    return BdmGetInteger(b, out.value.attribute, 0);
  }
  DM_ID Picture(DM_ID b) { return BdmGetObject(b, DMA_picture, 0); }
  bool Standard(DM_ID b) {
    DM_Value v{};
    v.type = DT_boolean;
    return DM_GetValue(b, DMA_userdata, 0, &v, 0) && v.value.boolean;
  }
  std::vector<std::string> Buttons() {
    std::vector<std::string> names;
    DM_ID c = Id(kContainer);
    for (int k = 1; k <= BdmGetInteger(c, DMA_childcount, 0); ++k)
      names.push_back(Toolhelp(BdmGetObject(c, DMA_child, static_cast<DM_UInt>(k))));
    return names;
  }
  long CreateMan() {
    long id = -1;
    EXPECT_EQ(korvel_test::CreateTypologyManikin("skins", &id), KVSERR_OK);
    EXPECT_EQ(KVS_SetActiveManikin(id), KVSERR_OK);
    return id;
  }
  korvel_test::StandardBodyInstallation install_;
  SkinCatalogue catalogue_;
  korvel_test::ScopedEnv ini_{"KORVELNG_INI_FILE", catalogue_.ini()};
};

// Opening the library: the standard button first, then the skins of the sex
// whose geometry exists, in the reverse of the catalogue's order; a child
// has only the standard button, without picture.
TEST_F(SkinLibraryTest, OpeningTheLibrary) {
  const std::string standard = "Standard skin";
  const struct {
    long gender;
    std::vector<std::string> buttons;
    const char* picture;  // of the standard button
    const char* title;
  } cases[] = {
      {GENDER_MAN,
       {standard, "S2", "S1", "ManNiceSkin"},
       "TI_KV_NiceMan",
       "Presentation skins: man"},
      {GENDER_CHILD, {standard}, nullptr, "Presentation skins: child"},
      {GENDER_WOMAN, {standard, "WomanNiceSkin"}, "TI_KV_NiceWoman", "Presentation skins: woman"},
      {12345, {standard}, nullptr, "Presentation skins: [unknown]"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(KV_SkinLibraryOpenWindow(c.gender, 1), 0);
    EXPECT_EQ(Buttons(), c.buttons) << c.gender;
    DM_ID first = BdmGetObject(Id(kContainer), DMA_child, 1);
    EXPECT_EQ(Picture(first), c.picture ? Id(c.picture) : 0) << c.gender;
    EXPECT_TRUE(Standard(first));
    EXPECT_EQ(BdmGetStringEx(Id("W_KV_SkinLibrary"), DMA_title, 0, 0), std::string(c.title));
  }
  // The previews: a readable picture by name, anything else as "no preview".
  ASSERT_EQ(KV_SkinLibraryOpenWindow(GENDER_MAN, 0), 0);
  DM_ID c = Id(kContainer);
  DM_ID s2 = BdmGetObject(c, DMA_child, 2), s1 = BdmGetObject(c, DMA_child, 3);
  EXPECT_EQ(PictureFile(s1), catalogue_.dir() + "s1.GIF");
  EXPECT_EQ(Picture(s1), 0u);
  EXPECT_EQ(Picture(s2), Id("TI_KV_NoSkinPreview"));
  EXPECT_FALSE(Standard(s2));
  // Without an active manikin the sex is unknown.
  boxes_.clear();
  ASSERT_EQ(KV_SkinLibraryOpenWindow(0, 0), 0);
  EXPECT_EQ(Buttons(), std::vector<std::string>{standard});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "There is no active manikin.");
}

// Rows of buttons: columns from the container's width less 24 pixels.
TEST_F(SkinLibraryTest, Layout) {
  ASSERT_EQ(KV_SkinLibraryOpenWindow(GENDER_MAN, 1), 0);  // four buttons of 96 x 128
  DM_ID c = Id(kContainer);
  const struct {
    int width;
    std::vector<std::pair<int, int>> positions;
    int vheight;
  } cases[] = {
      {24 + 101, {{3, 3}, {3, 136}, {3, 269}, {3, 402}}, 4 * 133 + 1},
      {24 + 202 - 1, {{3, 3}, {3, 136}, {3, 269}, {3, 402}}, 4 * 133 + 1},
      {24 + 202, {{3, 3}, {104, 3}, {3, 136}, {104, 136}}, 2 * 133 + 1},
      {10, {{3, 3}, {3, 136}, {3, 269}, {3, 402}}, 4 * 133 + 1},  // at least one column
  };
  for (const auto& k : cases) {
    BdmSetInteger(c, DMA_width, 0, k.width);
    BdmSetInteger(c, DMA_height, 0, 100);
    ASSERT_EQ(KV_SkinLibraryWindowResized(c), 0);
    for (int i = 0; i < 4; ++i) {
      DM_ID b = BdmGetObject(c, DMA_child, static_cast<DM_UInt>(i + 1));
      EXPECT_EQ(BdmGetInteger(b, DMA_xleft, 0), k.positions[i].first) << k.width << " " << i;
      EXPECT_EQ(BdmGetInteger(b, DMA_ytop, 0), k.positions[i].second) << k.width << " " << i;
      EXPECT_EQ(Integer(b, ".xauto"), 1);
    }
    EXPECT_EQ(Integer(c, ".vheight"), k.vheight) << k.width;
  }
  // A tall container keeps its own height less 8.
  BdmSetInteger(c, DMA_height, 0, 2000);
  ASSERT_EQ(KV_SkinLibraryWindowResized(c), 0);
  EXPECT_EQ(Integer(c, ".vheight"), 1992);
}

// Showing a skin on the buttons of a target.
TEST_F(SkinLibraryTest, ShowingASkin) {
  ASSERT_EQ(KV_SkinLibrarySetBI("S1", 0, GENDER_MAN), 0);
  EXPECT_EQ(Toolhelp(Id(kOptMan)), "S1");
  EXPECT_FALSE(Standard(Id(kOptMan)));
  char* name = KV_OptionsGetCurrentPresentationSkin(GENDER_MAN);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "S1");
  StrFreeF2(&name, __FILE__, __LINE__);
  EXPECT_STREQ(KV_SkinLibraryCurrentSkinForOptions(GENDER_MAN), "S1");
  EXPECT_EQ(KV_OptionsGetCurrentPresentationSkin(GENDER_CHILD), nullptr);
  // Unknown: message and nothing changed.
  EXPECT_EQ(KV_SkinLibrarySetBI("NoSuchSkin", 0, GENDER_MAN), 8050);
  EXPECT_EQ(Toolhelp(Id(kOptMan)), "S1");
  // Target 0 takes men and women only.
  EXPECT_EQ(KV_SkinLibrarySetBI("", 0, GENDER_CHILD), 0);
  // The standard skin.
  ASSERT_EQ(KV_SkinLibrarySetBI("", 0, GENDER_MAN), 0);
  EXPECT_EQ(Picture(Id(kOptMan)), Id("TI_KV_NiceMan"));
  EXPECT_TRUE(Standard(Id(kOptMan)));
  EXPECT_STREQ(KV_SkinLibraryCurrentSkinForOptions(GENDER_MAN), "");
  // The OBJ import skin on both buttons of the preferences.
  ASSERT_EQ(KV_SkinLibrarySetBI("[OBJ-IMPORT-SKIN]", 1, GENDER_MAN), 0);
  for (const char* path : {kPrefShaded, kPrefMaterial}) {
    EXPECT_EQ(Picture(Id(path)), Id("TI_KV_PoserSkin"));
    EXPECT_EQ(Toolhelp(Id(path)), "Imported skin");
    EXPECT_FALSE(Standard(Id(path)));
  }
  // On the options' button the pseudo skin keeps its name; new manikins get
  // the standard skin for it.
  ASSERT_EQ(KV_SkinLibrarySetBI("[OBJ-IMPORT-SKIN]", 0, GENDER_MAN), 0);
  name = KV_OptionsGetCurrentPresentationSkin(GENDER_MAN);
  EXPECT_STREQ(name, "[OBJ-IMPORT-SKIN]");
  StrFreeF2(&name, __FILE__, __LINE__);
  EXPECT_STREQ(KV_SkinLibraryCurrentSkinForOptions(GENDER_MAN), "");
  // The standard skin of an unknown sex needs the active manikin.
  EXPECT_EQ(KV_SkinLibrarySetBI("", 1, GENDER_UNKNOWN), 23);
  CreateMan();
  ASSERT_EQ(KV_SkinLibrarySetBI("", 1, GENDER_UNKNOWN), 0);
  EXPECT_EQ(Picture(Id(kPrefShaded)), Id("TI_KV_NiceMan"));
  // Applied from a library opened for the preferences: target 1.
  ASSERT_EQ(KV_SkinLibraryOpenWindow(GENDER_MAN, 0), 0);
  ASSERT_EQ(KV_SkinLibraryApply("S2"), 0);
  EXPECT_EQ(Toolhelp(Id(kPrefMaterial)), "S2");
  EXPECT_EQ(Picture(Id(kOptMan)), Id("TI_KV_PoserSkin"));  // the options' button untouched
}

// A manikin's skin set and removed; kernel refusals by their messages.
TEST_F(SkinLibraryTest, SettingAndRemovingASkin) {
  const long man = CreateMan();
  tGAManikin m{static_cast<int>(man), 7};
  ASSERT_EQ(KV_GraphAdminInsertManikin(&m), 0);
  EXPECT_EQ(KV_SkinLibrarySetSkin(man, "WomanNiceSkin", 0), 1003);
  EXPECT_EQ(KV_SkinLibrarySetSkin(man, "NoSuchSkin", 0), 23);
  EXPECT_EQ(KV_SkinLibrarySetSkin(man, "S3", 0), 13);  // no geometry file
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[0], "The presentation skin WomanNiceSkin is not made for this manikin's sex.");
  EXPECT_EQ(boxes_[2], "The skin geometry " + catalogue_.dir() + "missing.xml cannot be used.");
  ASSERT_EQ(KV_SkinLibrarySetSkin(man, "ManNiceSkin", 0), 0);
  char* worn = nullptr;
  ASSERT_EQ(KVS_GetPresentationSkin(man, &worn), KVSERR_OK);
  EXPECT_STREQ(worn, "ManNiceSkin");
  kvsFreeString(&worn);
  // The preferences' buttons show the skin; applying them unchanged keeps it.
  ASSERT_EQ(KV_SkinLibrarySetBI("ManNiceSkin", 1, GENDER_MAN), 0);
  ASSERT_EQ(KV_PrefmanOk(), 0);
  EXPECT_EQ(KVS_GetPresentationSkin(man, nullptr), KVSERR_OK);
  // The standard skin chosen: applying removes it.
  ASSERT_EQ(KV_SkinLibrarySetBI("", 1, GENDER_MAN), 0);
  ASSERT_EQ(KV_PrefmanOk(), 0);
  EXPECT_EQ(KVS_GetPresentationSkin(man, nullptr), KVSERR_NO_PRESENTATION_SKIN);
  EXPECT_TRUE(Standard(Id(kPrefMaterial)));
  // Removing again fails in the kernel.
  EXPECT_EQ(KV_DeletePresentationSkin(0), 1106);
}

}  // namespace KORVEL_UNITY_ID
