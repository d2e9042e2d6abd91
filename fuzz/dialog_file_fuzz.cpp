// The dialog manager's reader and the dialog access on its model.  The first
// byte chooses:
//   even: the rest is a dialog file, written to a file and loaded with
//         DM_LoadDialog; it must load or be refused with DM_E_LOAD;
//   odd:  the rest drives typed gets and sets, content calls, list-box
//         deletions, object creation and column layout on the loaded fixture
//         dialog (platform/dialog/tests/fixture.dlg), four bytes an operation.
// Every input starts and ends the dialog manager, so nothing carries over.
#include "korvel_source_dir.h"
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "graphic/bdm.h"
#include "platform/dialog/dm.h"

namespace {

const char* const kPaths[] = {
    "W_Main",          "W_Main.LB_Single", "W_Main.LB_Multi",
    "W_Main.LB_Empty", "W_Main.OM_Choice", "W_Main.ET_Name",
    "W_Main.TF_Table", "W_Main.C_Area",    "W_Main.GB_Outer.GB_Inner",
    "GB_Columns",      "GB_Fixed",         "GB_Sync.LB_SyncA",
    "M_Row",           "TX_Padded",        "setup",
    "FIXTURE",
};
const DM_Attribute kAttrs[] = {
    DMA_visible,  DMA_active,     DMA_x,       DMA_width,    DMA_text,    DMA_activeitem,
    DMA_multisel, DMA_itemcount,  DMA_content, DMA_label,    DMA_topitem, DMA_rowcount,
    DMA_colcount, DMA_childcount, DMA_child,   DMA_userdata, DMA_bgc,     10000};

void Operations(const std::uint8_t* data, std::size_t size) {
  const std::string fixture = std::string(KORVEL_SOURCE_DIR) + "/platform/dialog/tests/fixture.dlg";
  DM_ID dialog = DM_LoadDialog(fixture.c_str(), 0);
  if (!dialog) abort();
  std::vector<DM_ID> objects;
  for (const char* p : kPaths) objects.push_back(DM_DialogPathToID(dialog, 0, p));
  for (std::size_t k = 0; k + 4 <= size; k += 4) {
    DM_ID o = objects[data[k + 1] % objects.size()];
    DM_Attribute a = kAttrs[data[k + 2] % (sizeof kAttrs / sizeof kAttrs[0])];
    DM_UInt i = data[k + 3] % 8;
    char text[] = "  fuzz  ";
    switch (data[k] % 14) {
      case 0:
        BdmGetInteger(o, a, i);
        break;
      case 1:
        BdmGetString(o, a, i);
        break;
      case 2:
        BdmGetStringIdx(o, a, i, data[k + 3] >> 4);
        break;
      case 3:
        BdmSetInteger(o, a, i, static_cast<DM_Int>(data[k + 3]) - 3);
        break;
      case 4:
        BdmSetString(o, a, i, text);
        break;
      case 5:
        BdmSetBoolean(o, a, i, data[k + 3] & 1);
        break;
      case 6:
        BdmDelLBEntry(o, static_cast<int>(i));
        break;
      case 7:
        BdmAppLBEntry(o, text);
        break;
      case 8: {
        DM_Content* array = nullptr;
        DM_UInt count = 0;
        if (DM_GetContent(o, nullptr, nullptr, &array, &count, 0)) {
          DM_SetContent(o, nullptr, nullptr, array, count / 2, 0);
          DM_FreeContent(array, 0);
        }
        break;
      }
      case 9:
        BdmGetLBIndex(o, "two");
        break;
      case 10:
        BdmSetLBActiveitem(o, static_cast<int>(i), data[k + 3] & 8);
        break;
      case 11: {
        DM_ID made = DM_CreateObject(objects[12], o, 0);
        if (made && (data[k + 3] & 1)) DM_Destroy(made, 0);
        break;
      }
      case 12:
        BdmResizeLB(o);
        break;
      case 13: {
        DM_Value args[2] = {{DT_integer, {}}, {DT_integer, {}}};
        args[0].value.integer = static_cast<DM_Int>(i);
        args[1].value.integer = data[k + 3] >> 5;
        DM_CallMethod(o, (data[k + 3] & 1) ? ":delete" : ":insert", 2, args, nullptr);
        break;
      }
    }
  }
  BdmGetDMErrorString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  DM_Initialize(nullptr, nullptr, 0);
  if (data[0] & 1) {
    Operations(data + 1, size - 1);
  } else {
    const std::string file = fuzz_support::TempDir("dialog-file-fuzz") + "/korvel.dlg";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) abort();
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    DM_ID d = DM_LoadDialog(file.c_str(), 0);
    if (d) fuzz_floor::Reached();
    DM_ErrorCode codes[64];
    DM_UInt n = DM_QueryError(codes, 64, 0);
    if (!d && (n == 0 || codes[n - 1] != DM_E_LOAD)) abort();
  }
  DM_ShutDown();
  return 0;
}
