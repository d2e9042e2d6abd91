// The shipped dialog (runtime/dialog/korvel.dlg) as a person reads it: every
// menu and menu item carries a text, and the menus side by side in one bar
// or cascade are told apart by their texts.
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

}  // namespace KORVEL_UNITY_ID
