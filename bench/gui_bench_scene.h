// The program's GUI as the benchmarks start it, headless (offscreen software
// Mesa): the dialog system with the shipped dialog (and one more dialog file
// of the source tree when asked), the event handling, the workspace canvas
// bound, the kernel, the display, the graphics administration and the
// geometry store started, and the standard Man of the shipped typology made
// active and displayed.  Aborts on any failure.
#ifndef KORVEL_BENCH_GUI_BENCH_SCENE_H
#define KORVEL_BENCH_GUI_BENCH_SCENE_H

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"

namespace bench_support {

struct GuiBenchScene {
  DM_ID korvel = 0;  // the shipped dialog
  DM_ID extra = 0;   // the further dialog file, if one was asked for
  long man = 0;      // the Man
  int manGraph = 0;  // his display
};

// `isaTexts`: the dialog's texts come from the enumeration texts.
// `extraDialog`: a dialog file under the source tree to load as well.
inline GuiBenchScene StartGuiBenchScene(bool isaTexts, const char* extraDialog = nullptr) {
  GuiBenchScene s;
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
  const std::string root = KORVEL_SOURCE_DIR;
  s.korvel = DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0);
  if (extraDialog) s.extra = DM_LoadDialog((root + "/" + extraDialog).c_str(), 0);
  if (!s.korvel || (extraDialog && !s.extra) || KV_InitEventHandling() != 0) std::abort();
  if (isaTexts) KV_SetGetStringFunc(KV_GetStringFromISA);
  static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
  DM_BindFunctions(kCanvas, 1, 0, 0, 0);
  if (KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 || KGS_Init() != 0)
    std::abort();
  if (KV_DisplayInstall() != 0) std::abort();
  if (korvel_test::CreateTypologyManikin("Man", &s.man) != KVSERR_OK) std::abort();
  KVS_SetActiveManikin(s.man);
  if (KV_DisplayManikinCreate(s.man, &s.manGraph) != 0) std::abort();
  const tGAManikin record{static_cast<int>(s.man), s.manGraph};
  KV_GraphAdminInsertManikin(&record);
  return s;
}

}  // namespace bench_support

#endif  // KORVEL_BENCH_GUI_BENCH_SCENE_H
