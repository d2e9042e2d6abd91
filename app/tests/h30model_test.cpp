// The H30 entries: their configuration sections read and written through
// the configuration layer, the active entry handed to a kernel whose H30
// model has the limits 250.7 and 420.2 mm, the list the options window gets,
// and the editing window.
#include "app/posture/h30model.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/options.h"
#include "app/tests/shell_fixture.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "misc/tools/enum_texts.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The installed posture models, with the H30 model's limits replaced.
std::string FixtureIni(const korvel_test::TempDir& dir) {
  namespace fs = std::filesystem;
  const std::string runtime = korvel_test::SourceDir() + "/runtime";
  const std::string models = dir.path() + "/posture_models";
  fs::copy(runtime + "/data/posture_models", models, fs::copy_options::recursive);
  std::string h30 = Slurp(models + "/h30.pm");
  for (const auto& [key, value] :
       {std::pair<std::string, std::string>{"MinH30Value=\"127\"", "MinH30Value=\"250.7\""},
        {"MaxH30Value=\"405\"", "MaxH30Value=\"420.2\""}}) {
    const std::size_t at = h30.find(key);
    if (at == std::string::npos)
      ADD_FAILURE() << key;
    else
      h30.replace(at, key.size(), value);
  }
  std::ofstream(models + "/h30.pm", std::ios::binary) << h30;
  std::istringstream ini(Slurp(runtime + "/korvelng.ini"));
  std::string out, line;
  while (std::getline(ini, line))
    out +=
        (line.rfind("POSTURE_MODELS", 0) == 0 ? "POSTURE_MODELS \"" + models + "\"" : line) + "\n";
  return dir.write("korvelng.ini", out);
}

class H30ModelTest : public ShellTest {
 protected:
  H30ModelTest() : installation_(FixtureIni(dir_)) {}
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    cfg_detail::reset();
    KV_H30PostureModelClear();
    ASSERT_EQ(KV_H30PostureModelInit(), 0);
    KV_SetCurrentH30ModelNameStr(nullptr);
  }
  void TearDown() override {
    KV_H30PostureModelClear();
    KV_SetCurrentH30ModelNameStr(nullptr);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  // Loads a public configuration file with `sections`; its result.
  int Load(const std::string& sections) {
    const std::string path =
        dir_.write("in.korvelrc",
                   "KORVEL_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\nPUBLIC = 1\n" + sections);
    return CFG_LoadConfiguration(path.c_str(), 0);
  }
  static std::string Sections(const std::string& measures, const std::string& active) {
    return "SECTION \"H30MODEL\"\n" + measures +
           "ENDSECTION\nSECTION \"H30ENTRY\"\nACTIVE = " + active + "\nENDSECTION\n";
  }
  static constexpr const char* kThree =
      "MEASURE = \"Sedan\", 250.04\nMEASURE = \"Van\", 380.0\nMEASURE = \"Truck\", 300\n";
  DM_ID Obj(const char* name) { return Id((std::string("W_KV_H30Model.") + name).c_str()); }
  std::string Text(const char* name, DM_Attribute attr = DMA_content) {
    return BdmGetStringEx(Obj(name), attr, 0, 0);
  }
  int Bar(const char* label) {
    return BdmGetInteger(Obj("SB_Measure"), KV_GetUserAttribute(label), 0);
  }
  double KernelValue() {
    double value = 0;
    EXPECT_EQ(KVS_GetH30Value(&value), KVSERR_OK);
    return value;
  }
  struct Listed {
    int count = 0, active = 0;
    std::vector<std::string> names;
    std::vector<double> values;
  };
  Listed Entries() {
    tListObject list{};
    Listed got;
    EXPECT_EQ(KV_H30PostureModelGetEntries(&list.bodyMeasStrings, &got.active), 0);
    got.count = list.bodyMeasStrings.count;
    for (int k = 0; k < got.count; ++k) {
      got.names.emplace_back(list.bodyMeasStrings.names[k]);
      got.values.push_back(list.bodyMeasStrings.values[k]);
    }
    if (got.count > 0) DestroyListObjectCont(&list, LT_BODYMEAS_W_STRINGS);
    return got;
  }

  korvel_test::TempDir dir_;
  korvel_test::KernelInstallation installation_;
};

// The window on the active entry: the limits, the slider on whole
// millimetres; typed values within, beyond and below the limits, and text
// that is no number; the slider moved; the edits applied to the entry.
TEST_F(H30ModelTest, TheWindowKeepsTheValueWithinTheKernelsLimits) {
  ASSERT_EQ(Load(Sections(kThree, "2")), 0);
  EXPECT_DOUBLE_EQ(KernelValue(), 380.0);
  EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), "Van");
  ASSERT_EQ(KV_H30PostureModelInitMask(), 0);
  EXPECT_EQ(Text("ST_Min", DMA_text), "250.7");
  EXPECT_EQ(Text("ST_Max", DMA_text), "420.2");
  EXPECT_EQ(Bar(".minvalue"), 2500);
  EXPECT_EQ(Bar(".maxvalue"), 4200);
  EXPECT_EQ(Bar(".curvalue"), 3800);
  EXPECT_EQ(Text("ET_CurrentValue"), "380.0");
  EXPECT_EQ(Text("ET_HPointName"), "Van");

  struct Case {
    const char* typed;
    int result;
    const char* shown;
    int bar;
  };
  for (const Case& c : {Case{"250.3", 0, "250.3", 2503}, Case{"1000", 367, "420.0", 4200},
                        Case{"100", 367, "250.0", 2500}, Case{"333.37", 0, "333.4", 3333},
                        Case{"abc", 43, "333.3", 3333}, Case{"", 43, "333.3", 3333}}) {
    BdmSetString(Obj("ET_CurrentValue"), DMA_content, 0, c.typed);
    const int boxes = modals_;
    EXPECT_EQ(KV_H30PostureModelETChanged(), c.result) << c.typed;
    EXPECT_EQ(modals_, boxes + (c.result ? 1 : 0)) << c.typed;
    EXPECT_EQ(Text("ET_CurrentValue"), c.shown) << c.typed;
    EXPECT_EQ(Bar(".curvalue"), c.bar) << c.typed;
  }
  BdmSetInteger(Obj("SB_Measure"), KV_GetUserAttribute(".curvalue"), 0, 3456);
  EXPECT_EQ(KV_H30PostureModelSBChanged(), 0);
  EXPECT_EQ(Text("ET_CurrentValue"), "345.6");
  BdmSetString(Obj("ET_HPointName"), DMA_content, 0, "Van \"high\"");
  EXPECT_EQ(KV_H30PostureModelETNameChanged(), 0);
  ASSERT_EQ(KV_H30PostureModelApply(), 0);
  Listed now = Entries();
  ASSERT_EQ(now.count, 3);
  EXPECT_EQ(now.names[1], "Van \"high\"");
  EXPECT_DOUBLE_EQ(now.values[1], 345.6);
  EXPECT_EQ(now.active, 2);
  EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), "Van \"high\"");
  // The kernel takes the value when the entry is made active again.
  EXPECT_DOUBLE_EQ(KernelValue(), 380.0);
  ASSERT_EQ(KV_H30PostureModelSetActEntry(2), 0);
  EXPECT_DOUBLE_EQ(KernelValue(), 345.6);
}

// Edits not applied are asked about before another entry becomes active:
// "Discard" leaves the entry, "Apply" stores the edits.
TEST_F(H30ModelTest, PendingEditsAreAskedAbout) {
  ASSERT_EQ(Load(Sections(kThree, "1")), 0);
  for (const auto& [button, stored] : {std::pair<int, double>{2, 250.04}, {1, 300.5}}) {
    ASSERT_EQ(KV_H30PostureModelSetActEntry(1), 0);
    ASSERT_EQ(KV_H30PostureModelInitMask(), 0);
    BdmSetString(Obj("ET_CurrentValue"), DMA_content, 0, "300.5");
    ASSERT_EQ(KV_H30PostureModelETChanged(), 0);
    PressBox(button);
    const int boxes = modals_;
    ASSERT_EQ(KV_H30PostureModelSetActEntry(3), 0);
    EXPECT_EQ(modals_, boxes + 1);
    EXPECT_DOUBLE_EQ(Entries().values[0], stored) << button;
    // Answered once: the next change asks nothing.
    ASSERT_EQ(KV_H30PostureModelSetActEntry(2), 0);
    EXPECT_EQ(modals_, boxes + 1);
  }
}

// The sections: what "ACTIVE" selects, the entry numbers the options get,
// a broken "MEASURE" line, and the files written and read back.
TEST_F(H30ModelTest, SectionsChooseTheActiveEntryAndRoundTrip) {
  struct Case {
    const char* active;
    int result;
    int index;         // the active index afterwards
    const char* name;  // the active entry's name, null for none
    int listed;        // the number the options get
  };
  for (const Case& c :
       {Case{"2.4", 0, 1, "Van", 2}, Case{"2.5", 0, 2, "Truck", 3}, Case{"0", 0, -1, "Sedan", 1},
        Case{"1", 0, 0, "Sedan", 1}, Case{"4", 2, 3, nullptr, 3}}) {
    KV_SetCurrentH30ModelNameStr(nullptr);
    EXPECT_EQ(Load(Sections(kThree, c.active)), c.result) << c.active;
    EXPECT_EQ(KV_H30PostureModelActiveIndex(), c.index) << c.active;
    EXPECT_EQ(Entries().active, c.listed) << c.active;
    if (c.name) {
      EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), c.name) << c.active;
      EXPECT_EQ(KV_H30PostureModelInitMask(), 0) << c.active;
    } else {
      const int boxes = modals_;
      EXPECT_EQ(KV_H30PostureModelInitMask(), 23) << c.active;
      EXPECT_EQ(modals_, boxes + 1);
    }
  }
  EXPECT_EQ(KV_H30PostureModelSetActEntry(7), 23);
  EXPECT_EQ(Entries().active, 3);

  // A line without its value ends the section; the entries before it stay.
  EXPECT_EQ(Load("SECTION \"H30MODEL\"\nMEASURE = \"A\", 260\nMEASURE = \"B\"\n"
                 "MEASURE = \"C\", 270\nENDSECTION\n"),
            2);
  Listed broken = Entries();
  ASSERT_EQ(broken.count, 1);
  EXPECT_EQ(broken.names[0], "A");
  // A bare number is passed over.
  ASSERT_EQ(Load(Sections("MEASURE = 255\n" + std::string(kThree), "0")), 0);
  EXPECT_EQ(Entries().count, 3);

  // Written with one decimal and the active index + 1, read back the same.
  const std::string saved = dir_.path() + "/saved.korvelrc";
  ASSERT_EQ(CFG_SaveConfiguration(saved.c_str(), 0), 0);
  const std::string text = Slurp(saved);
  EXPECT_NE(text.find("MEASURE = \"Sedan\", 250.0\nMEASURE = \"Van\", 380.0\n"
                      "MEASURE = \"Truck\", 300.0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ACTIVE = 0\n"), std::string::npos) << text;
  KV_H30PostureModelClear();
  ASSERT_EQ(CFG_LoadConfiguration(saved.c_str(), 0), 0);
  const Listed back = Entries();
  ASSERT_EQ(back.count, 3);
  EXPECT_EQ(back.names, (std::vector<std::string>{"Sedan", "Van", "Truck"}));
  EXPECT_EQ(back.values, (std::vector<double>{250.0, 380.0, 300.0}));
  EXPECT_EQ(KV_H30PostureModelActiveIndex(), -1);

  // The private file holds the active entry only.
  ASSERT_EQ(CFG_SaveConfiguration(saved.c_str(), 1), 0);
  EXPECT_EQ(Slurp(saved).find("MEASURE"), std::string::npos);
  EXPECT_NE(Slurp(saved).find("ACTIVE = 0"), std::string::npos);
}

// A number beyond the list, kept from a refused section or chosen beyond
// it, is saved as the entry the options window shows for it (the last), so
// that the file written reads back, with that entry active.
TEST_F(H30ModelTest, ANumberBeyondTheListIsSavedAsTheEntryShown) {
  const std::string saved = dir_.path() + "/beyond.korvelrc";
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "chosen beyond the list" : "read beyond the list");
    if (chosen) {
      ASSERT_EQ(Load(Sections(kThree, "1")), 0);
      EXPECT_EQ(KV_H30PostureModelSetActEntry(7), 23);
    } else {
      EXPECT_EQ(Load(Sections(kThree, "5")), 2);
    }
    ASSERT_GE(KV_H30PostureModelActiveIndex(), 3);
    EXPECT_EQ(Entries().active, 3);
    ASSERT_EQ(CFG_SaveConfiguration(saved.c_str(), 1), 0);
    EXPECT_NE(Slurp(saved).find("ACTIVE = 3\n"), std::string::npos) << Slurp(saved);
    ASSERT_EQ(CFG_SaveConfiguration(saved.c_str(), 0), 0);
    EXPECT_NE(Slurp(saved).find("ACTIVE = 3\n"), std::string::npos) << Slurp(saved);
    KV_H30PostureModelClear();
    ASSERT_EQ(CFG_LoadConfiguration(saved.c_str(), 0), 0);
    EXPECT_EQ(KV_H30PostureModelActiveIndex(), 2);
    EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), "Truck");
  }
}

// The shipped system file's entries are the installed model's supporting
// values, the first one active.
TEST_F(H30ModelTest, TheSystemFileShipsTheSupportingValues) {
  const std::string path = korvel_test::SourceDir() + "/runtime/system_nt.korvelrc";
  ASSERT_EQ(CFG_LoadConfiguration(path.c_str(), 0), 0);
  const Listed shipped = Entries();
  EXPECT_EQ(shipped.names, (std::vector<std::string>{"H30 250", "H30 350"}));
  EXPECT_EQ(shipped.values, (std::vector<double>{250.0, 350.0}));
  EXPECT_EQ(shipped.active, 1);
  EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), "H30 250");
}

// A quotation mark in a name is written as an apostrophe, so the section
// keeps reading back.
TEST_F(H30ModelTest, AQuotationMarkInANameKeepsTheFileReadable) {
  ASSERT_EQ(Load(Sections("MEASURE = \"A\", 260\nMEASURE = \"B\", 270\n", "2")), 0);
  ASSERT_EQ(KV_H30PostureModelInitMask(), 0);
  BdmSetString(Obj("ET_HPointName"), DMA_content, 0, "B \"x\"");
  ASSERT_EQ(KV_H30PostureModelApply(), 0);
  const std::string saved = dir_.path() + "/quoted.korvelrc";
  ASSERT_EQ(CFG_SaveConfiguration(saved.c_str(), 0), 0);
  KV_H30PostureModelClear();
  ASSERT_EQ(CFG_LoadConfiguration(saved.c_str(), 0), 0);
  EXPECT_EQ(Entries().names, (std::vector<std::string>{"A", "B 'x'"}));
}

// The options window lists the entries with their values and the active one
// chosen; choosing another makes it active and hands its value to the
// kernel.
TEST_F(H30ModelTest, TheOptionsListAndChooseTheEntries) {
  ASSERT_EQ(Load(Sections(kThree, "3")), 0);
  EXPECT_DOUBLE_EQ(KernelValue(), 300.0);
  ASSERT_EQ(KV_OptionsUpdateSettings(), 0);
  const DM_ID menu = Id("W_KV_Options.GB_OptManModel.GB_H30.MT_H30_Setting");
  ASSERT_NE(menu, 0u);
  ASSERT_EQ(BdmGetInteger(menu, DMA_itemcount, 0), 3);
  EXPECT_STREQ(BdmGetStringEx(menu, DMA_text, 1, 0), "Sedan      : 250.0 mm");
  EXPECT_STREQ(BdmGetStringEx(menu, DMA_text, 3, 0), "Truck      : 300.0 mm");
  EXPECT_EQ(BdmGetInteger(menu, DMA_activeitem, 0), 3);
  BdmSetInteger(menu, DMA_activeitem, 0, 2);
  EXPECT_EQ(KV_OptionsH30EntryChanged(), 0);
  EXPECT_EQ(KV_H30PostureModelActiveIndex(), 1);
  EXPECT_DOUBLE_EQ(KernelValue(), 380.0);
  EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), "Van");
}

}  // namespace KORVEL_UNITY_ID
