// The shipped dialog (runtime/dialog/korvel.dlg) as a person reads it: every
// menu and menu item carries a text, and the menus side by side in one bar
// or cascade are told apart by their texts.
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include <gtest/gtest.h>

#include "platform/dialog/dm.h"

namespace KORVEL_UNITY_ID {

DM_Int DialogTextsInt(DM_ID id, DM_Attribute attr, DM_UInt index = 0) {
  DM_Value v{DT_integer, {}};
  return DM_GetValue(id, attr, index, &v, 0) ? v.value.integer : -1;
}
DM_ID DialogTextsChild(DM_ID id, DM_UInt index) {
  DM_Value v{DT_object, {}};
  return DM_GetValue(id, DMA_child, index, &v, 0) ? v.value.object : 0;
}
DM_Class DialogTextsClass(DM_ID id) {
  DM_Value v{DT_class, {}};
  return DM_GetValue(id, DMA_class, 0, &v, 0) ? v.value.classid : 0;
}
std::string DialogTextsString(DM_ID id, DM_Attribute attr) {
  DM_Value v{DT_string, {}};
  return DM_GetValue(id, attr, 0, &v, 0) && v.value.string ? v.value.string : "";
}

// Walks the tree below `id` (path `path`): the menus and items without a
// text, and the menus with the text of an earlier sibling menu.
void DialogTextsWalk(DM_ID id, const std::string& path, std::vector<std::string>* blank,
                     std::vector<std::string>* twice, int* menus) {
  std::map<std::string, std::string> siblingMenus;
  const DM_Int n = DialogTextsInt(id, DMA_childcount);
  for (DM_Int i = 1; i <= n; ++i) {
    const DM_ID child = DialogTextsChild(id, static_cast<DM_UInt>(i));
    const std::string name = path + (path.empty() ? "" : ".") + DialogTextsString(child, DMA_label);
    const DM_Class cls = DialogTextsClass(child);
    if (cls == DMC_menu || cls == DMC_menuitem) {
      ++*menus;
      const std::string text = DialogTextsString(child, DMA_text);
      if (text.find_first_not_of(" \t") == std::string::npos) blank->push_back(name);
      if (cls == DMC_menu && !text.empty()) {
        auto [at, fresh] = siblingMenus.emplace(text, name);
        if (!fresh) twice->push_back(name + " and " + at->second + ": " + text);
      }
    }
    DialogTextsWalk(child, name, blank, twice, menus);
  }
}

TEST(ShippedDialogTexts, EveryMenuAndMenuItemHasItsOwnText) {
  ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
  const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
  const DM_ID dialog = DM_LoadDialog(path.c_str(), 0);
  ASSERT_NE(dialog, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
  std::vector<std::string> blank, twice;
  int menus = 0;
  DialogTextsWalk(dialog, "", &blank, &twice, &menus);
  // The main window's menu bar is there to be checked.
  EXPECT_GE(menus, 4);
  EXPECT_NE(DM_DialogPathToID(dialog, 0, "W_KV_Main.M_Edit.MI_Undo"), 0u);
  EXPECT_EQ(::testing::PrintToString(blank), "{}") << "menus and items without a text";
  EXPECT_EQ(::testing::PrintToString(twice), "{}") << "sibling menus with one text";
  EXPECT_EQ(DialogTextsString(DM_DialogPathToID(dialog, 0, "W_KV_Main.M_Edit"), DMA_text), "Edit");
  DM_ShutDown();
}

// A user attribute of the dialog ("curvalue", "minvalue" ...) on an object;
// `found` says whether the dialog declares it.
DM_Int DialogTextsUserInt(DM_ID dialog, DM_ID id, const char* label, bool* found) {
  std::string text = std::string(".") + label;
  DM_Value index{}, out{};
  index.type = DT_string;
  index.value.string = text.data();
  *found = DM_GetValueIndex(dialog, DMA_label, &index, &out, 0) && out.type == DT_attribute;
  return *found ? DialogTextsInt(id, out.value.attribute) : 0;
}
bool DialogTextsIsSlider(DM_ID id) {
  return DialogTextsClass(id) == DMC_statictext &&
         DialogTextsString(id, DMA_label).compare(0, 3, "SB_") == 0;
}
// A static text that names the field beside it (not a slider's value).
bool DialogTextsNames(DM_ID id) {
  if (!id || DialogTextsClass(id) != DMC_statictext || DialogTextsIsSlider(id)) return false;
  if (DialogTextsString(id, DMA_label).compare(0, 6, "ST_SB_") == 0) return false;
  return DialogTextsString(id, DMA_text).find_first_not_of(" \t") != std::string::npos;
}
// The fields (entry fields, option menus, sliders) shown below `id` that
// nothing names: neither a static text just before or after it, nor the
// title of the group box it is the first field of.
void DialogTextsUnnamed(DM_ID id, const std::string& path, std::vector<std::string>* unnamed) {
  const DM_Int n = DialogTextsInt(id, DMA_childcount);
  std::vector<DM_ID> kids;
  for (DM_Int i = 1; i <= n; ++i) kids.push_back(DialogTextsChild(id, static_cast<DM_UInt>(i)));
  auto isField = [](DM_ID c) {
    const DM_Class cls = DialogTextsClass(c);
    return cls == DMC_edittext || cls == DMC_optionmenu || DialogTextsIsSlider(c);
  };
  const auto first = std::find_if(kids.begin(), kids.end(), isField);
  const bool titled = DialogTextsClass(id) == DMC_groupbox &&
                      DialogTextsString(id, DMA_text).find_first_not_of(" \t") != std::string::npos;
  for (std::size_t k = 0; k < kids.size(); ++k) {
    DM_Value shown{DT_boolean, {}};
    if (DM_GetValue(kids[k], DMA_visible, 0, &shown, 0) && !shown.value.boolean) continue;
    const std::string name = path + "." + DialogTextsString(kids[k], DMA_label);
    if (isField(kids[k])) {
      const bool named = (k > 0 && DialogTextsNames(kids[k - 1])) ||
                         (k + 1 < kids.size() && DialogTextsNames(kids[k + 1])) ||
                         (titled && kids.begin() + static_cast<long>(k) == first);
      if (!named) unnamed->push_back(name);
    }
    DialogTextsUnnamed(kids[k], name, unnamed);
  }
}

// The options window and the windows that create geometry from typed
// values: each field says what it holds, and each slider's range holds its
// value, so that it moves.
TEST(ShippedDialogTexts, TheFieldsOfTheOptionsAndTheGeometryWindowsAreNamed) {
  ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
  const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
  const DM_ID dialog = DM_LoadDialog(path.c_str(), 0);
  ASSERT_NE(dialog, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
  std::vector<std::string> windows = {"W_KV_Options"};
  const DM_Int n = DialogTextsInt(dialog, DMA_childcount);
  for (DM_Int i = 1; i <= n; ++i) {
    const DM_ID c = DialogTextsChild(dialog, static_cast<DM_UInt>(i));
    const std::string name = DialogTextsString(c, DMA_label);
    if (DialogTextsClass(c) == DMC_window &&
        (name.rfind("W_KV_Create", 0) == 0 || name == "W_KV_TrimLine"))
      windows.push_back(name);
  }
  ASSERT_GE(windows.size(), 4u);
  std::vector<std::string> unnamed, stuck;
  for (const std::string& w : windows) {
    const DM_ID window = DM_DialogPathToID(dialog, 0, w.c_str());
    ASSERT_NE(window, 0u) << w;
    DialogTextsUnnamed(window, w, &unnamed);
  }
  // The options' sliders.
  std::vector<std::pair<DM_ID, std::string>> todo = {
      {DM_DialogPathToID(dialog, 0, "W_KV_Options"), "W_KV_Options"}};
  int sliders = 0;
  while (!todo.empty()) {
    const auto [id, name] = todo.back();
    todo.pop_back();
    if (DialogTextsIsSlider(id)) {
      ++sliders;
      bool a = false, b = false, c = false;
      const DM_Int lo = DialogTextsUserInt(dialog, id, "minvalue", &a);
      const DM_Int hi = DialogTextsUserInt(dialog, id, "maxvalue", &b);
      const DM_Int cur = DialogTextsUserInt(dialog, id, "curvalue", &c);
      if (!a || !b || !c || !(lo < hi) || cur < lo || cur > hi)
        stuck.push_back(name + " " + std::to_string(lo) + ".." + std::to_string(hi) + " at " +
                        std::to_string(cur));
    }
    const DM_Int k = DialogTextsInt(id, DMA_childcount);
    for (DM_Int i = 1; i <= k; ++i) {
      const DM_ID c = DialogTextsChild(id, static_cast<DM_UInt>(i));
      todo.emplace_back(c, name + "." + DialogTextsString(c, DMA_label));
    }
  }
  EXPECT_GE(sliders, 3);
  for (const std::string& u : unnamed) ADD_FAILURE() << "nothing names the field " << u;
  EXPECT_EQ(::testing::PrintToString(stuck), "{}") << "sliders whose range does not hold them";
  DM_ShutDown();
}

}  // namespace KORVEL_UNITY_ID
