// Dialog callback binding: every function name the shipped dialog calls is
// bound, the adapters hand the dialog's arguments and results over, and a
// plug-in's dialog reaches the model and rule functions once it is bound.
#include "app/shell/kvbinding.h"
#include "korvel_source_dir.h"

#include "app/shell/kvservices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvcallbacks.h"
#include "app/core/kvutil.h"
#include "app/core/macroplay.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/ColorMaterialGui.h"
#include "app/toolkit/kvcolmat.h"
#include "base/cm_interface.h"
#include "testsupport/dialog_files.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

std::set<std::string> BoundNames() {
  std::set<std::string> names;
  for (auto table : {KV_BindingCallbackTable, KV_BindingModelTable, KV_BindingRuleTable}) {
    DM_UInt n = 0;
    const DM_FuncMap* rows = table(&n);
    for (DM_UInt k = 0; k < n; ++k) {
      EXPECT_TRUE(rows[k].func || rows[k].canvas) << rows[k].name;
      names.insert(rows[k].name);
    }
  }
  return names;
}

TEST(Binding, EveryNameTheShippedDialogCallsIsBound) {
  const std::string text = korvel_test::ShippedDialogText();
  ASSERT_FALSE(text.empty());
  std::set<std::string> bound = BoundNames();
  // Bound by the application context when it starts.
  bound.insert("KV_ExtEventCallback");
  const std::regex uses(
      R"re(dm::call\s+([A-Za-z_][A-Za-z0-9_]*)|<function name="([^"]+)"|(?:canvasfunc|callback)="([^"]+)")re");
  int found = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), uses); it != std::sregex_iterator();
       ++it) {
    std::string name = (*it)[1].matched ? (*it)[1] : (*it)[2].matched ? (*it)[2] : (*it)[3];
    ++found;
    EXPECT_TRUE(bound.count(name)) << name << " is called by the dialog but not bound";
  }
  EXPECT_GE(found, 6);
  EXPECT_TRUE(bound.count("KV_InitKorvel"));
  EXPECT_TRUE(bound.count("GetKorvelBranchSolution"));
}

// Every folder registers its own rows (app/<folder>/callbacks.cpp): each
// name a shipped dialog file calls is registered, no table holds a name
// twice, a name in two tables binds the same function in both (so the order
// of the bindings does not matter), and registering again adds nothing.
TEST(Binding, EveryCalledNameIsRegisteredAndNoneTwice) {
  const DM_FuncMap* (*tables[])(DM_UInt*) = {KV_BindingCallbackTable, KV_BindingModelTable,
                                             KV_BindingRuleTable};
  std::map<std::string, std::vector<const DM_FuncMap*>> registered;
  DM_UInt counts[3] = {};
  for (int t = 0; t < 3; ++t) {
    const DM_FuncMap* rows = tables[t](&counts[t]);
    std::set<std::string> inTable;
    for (DM_UInt k = 0; k < counts[t]; ++k) {
      ASSERT_NE(rows[k].name, nullptr);
      EXPECT_TRUE(inTable.insert(rows[k].name).second)
          << rows[k].name << " is registered twice in table " << t;
      registered[rows[k].name].push_back(&rows[k]);
    }
  }
  EXPECT_GT(counts[KV_CALLBACK_ROWS], 200u);
  EXPECT_GT(counts[KV_MODEL_ROWS], 700u);
  for (const auto& [name, rows] : registered)
    for (const DM_FuncMap* row : rows)
      EXPECT_TRUE(row->func == rows.front()->func && row->canvas == rows.front()->canvas)
          << name << " binds different functions in two tables";
  // Bound by the application context when it starts.
  registered["KV_ExtEventCallback"];
  namespace fs = std::filesystem;
  const std::regex call(R"(dm::call\s+([A-Za-z_][A-Za-z0-9_]*))");
  int files = 0, calls = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(korvel_test::ShippedDialogDir())) {
    if (e.path().extension() != ".dlg") continue;
    ++files;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), call); it != std::sregex_iterator();
         ++it, ++calls)
      EXPECT_TRUE(registered.count((*it)[1]))
          << e.path().filename() << " calls " << (*it)[1] << ", which no folder registers";
  }
  EXPECT_GE(files, 13);
  EXPECT_GT(calls, 2000);
  // The assembly's registration once more changes nothing.
  KV_JoinServices();
  for (int t = 0; t < 3; ++t) {
    DM_UInt again = 0;
    tables[t](&again);
    EXPECT_EQ(again, counts[t]) << "table " << t;
  }
}

class BindingTest : public ShellTest {};

TEST_F(BindingTest, AdaptersPassArgumentsAndResults) {
  ASSERT_TRUE(BindFunctions_KORVEL(korvel_, nullptr, 0));
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = MACRO_STATE_PAUSED;
  DM_Value ret{};
  ASSERT_TRUE(DM_CallFunction(korvel_, "KV_MacroSetState", 1, &arg, &ret));
  EXPECT_EQ(ret.type, DT_integer);
  EXPECT_EQ(KV_MacroGetState(), MACRO_STATE_PAUSED);
  ASSERT_TRUE(DM_CallFunction(korvel_, "KV_MacroGetState", 0, nullptr, &ret));
  EXPECT_EQ(ret.value.integer, MACRO_STATE_PAUSED);
  KV_MacroSetState(MACRO_STATE_IDLE);
  // From a rule's words.
  const char rule[] =
      "<dialog name=\"BINDRULE\"><rule name=\"R\">return [dm::call "
      "KV_MacroGetState]</rule></dialog>";
  DM_ID d = DM_LoadDialogText(rule, sizeof rule - 1, "bindrule");
  ASSERT_NE(d, 0u);
  ASSERT_TRUE(BindFunctions_KORVEL(d, nullptr, 0));
  ret = DM_Value{};
  ret.type = DT_integer;
  ASSERT_TRUE(DM_CallRule(d, "R", 0, nullptr, &ret));
  EXPECT_EQ(ret.value.integer, MACRO_STATE_IDLE);
}

TEST_F(BindingTest, APluginDialogReachesModelAndRuleFunctions) {
  ASSERT_TRUE(BindFunctions_KORVEL(korvel_, nullptr, 0));
  const char text[] =
      "<dialog name=\"PLUGIN\"><window name=\"W_P\"><tablefield name=\"TF\" rowcount=\"2\" "
      "colcount=\"2\"/></window></dialog>";
  DM_ID plugin = DM_LoadDialogText(text, sizeof text - 1, "plugin");
  ASSERT_NE(plugin, 0u);
  DM_Value ret{};
  // Not bound into the plug-in's dialog yet.
  EXPECT_FALSE(DM_CallFunction(plugin, "KV_DelAllTfSaveConts", 0, nullptr, &ret));
  ASSERT_TRUE(KV_BindModuleCallbacks(plugin, 0));
  DM_UInt n = 0;
  for (auto table : {KV_BindingModelTable, KV_BindingRuleTable}) {
    const DM_FuncMap* rows = table(&n);
    for (DM_UInt k = 0; k < n; ++k) {
      if (!rows[k].func) continue;  // the canvas function is reached through canvases
      if (std::string(rows[k].name) == "KV_TableElementNotModifiable") continue;  // shows a box
      ret = DM_Value{};
      EXPECT_TRUE(DM_CallFunction(plugin, rows[k].name, 0, nullptr, &ret)) << rows[k].name;
    }
  }
  // The saved content of a table field as the rule function's text.
  DM_ID tf = DM_DialogPathToID(plugin, 0, "W_P.TF");
  BdmSetStringIdx(tf, DMA_content, 1, 2, "kept");
  ASSERT_EQ(KV_SaveTf(tf), 0);
  DM_Value args[3]{};
  args[0].type = DT_object;
  args[0].value.object = tf;
  args[1].type = args[2].type = DT_integer;
  args[1].value.integer = 1;
  args[2].value.integer = 2;
  ret = DM_Value{};
  ASSERT_TRUE(DM_CallFunction(plugin, "KV_GetTfSaveCont", 3, args, &ret));
  ASSERT_EQ(ret.type, DT_string);
  EXPECT_STREQ(ret.value.string, "kept");
  KV_DelAllTfSaveConts();
  // The callback table stays the main dialog's.
  EXPECT_FALSE(DM_CallFunction(plugin, "KV_MacroGetState", 0, nullptr, &ret));
  EXPECT_TRUE(DM_CallFunction(korvel_, "KV_MacroGetState", 0, nullptr, &ret));
}

// The colour window's custom colour buttons through the program's bindings:
// a select makes the colour the edited one, the replace check box's mode
// stores the edited colour into the next button chosen and ends itself.
TEST_F(BindingTest, CustomColourButtonsReachTheColourWindow) {
  ASSERT_TRUE(BindFunctions_KORVEL(korvel_, nullptr, 0));
  ColorMaterial* grey = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0.5f, 0.5f, 0.5f, &grey), 0);
  ASSERT_EQ(KV_ColMat_Init(grey, 0, nullptr, &grey), 0);
  auto button = [this](int k) {
    return DM_DialogPathToID(
        korvel_, 0, ("W_KV_ColorMaterial.GB_CustomColMat.BI_ColMat" + std::to_string(k)).c_str());
  };
  auto rgb = [](const ColorMaterial* c) {
    float r = -1, g = -1, b = -1;
    c->getRGBAValues().getValues(r, g, b);
    return std::vector<float>{r, g, b};
  };
  ASSERT_TRUE(DM_QueueEvent(button(3), DM_EV_select, 0));
  DM_EventLoop(1);
  const ColorMaterial& edited = ColorMaterialGui::getInstance().getMaterial();
  EXPECT_EQ(rgb(&edited), rgb(KV_ColMat_GetCustomColorMaterial(2)));
  // A double select hands it back into the slot.
  ASSERT_TRUE(DM_QueueEvent(button(4), DM_EV_dbselect, 0));
  DM_EventLoop(1);
  EXPECT_EQ(rgb(grey), rgb(KV_ColMat_GetCustomColorMaterial(3)));
  // Replace mode from the check box.
  DM_ID box =
      DM_DialogPathToID(korvel_, 0, "W_KV_ColorMaterial.GB_CustomColMat.CB_ReplaceCustomColor");
  ColorMaterial* before = nullptr;
  ASSERT_EQ(CM_CreateFromCM(KV_ColMat_GetCustomColorMaterial(19), &before), 0);
  ASSERT_TRUE(DM_QueueEvent(box, DM_EV_activate, 0));
  DM_EventLoop(1);
  EXPECT_EQ(ColorMaterialGui::getInstance().getCustomColorMode(), ColorMaterialGui::REPLACE);
  ASSERT_TRUE(DM_QueueEvent(button(20), DM_EV_select, 0));
  DM_EventLoop(1);
  EXPECT_EQ(rgb(KV_ColMat_GetCustomColorMaterial(19)), rgb(&edited));
  EXPECT_EQ(ColorMaterialGui::getInstance().getCustomColorMode(), ColorMaterialGui::CHOOSE);
  EXPECT_FALSE(BdmGetBoolean(box, DMA_active, 0));
  KV_ColMat_SetCustomColorMaterial(19, before);
  KV_ColMat_Close();
  CM_Destroy(&before);
  CM_Destroy(&grey);
}

}  // namespace KORVEL_UNITY_ID
