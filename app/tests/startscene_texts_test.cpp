// The messages of a start scene that cannot be set up (no world coordinate
// system, not entered into the graphic administration, lights refused) are
// texts of the shipped dialog that show the failing call's code.
#include <cstring>
#include <string>
#include "korvel_source_dir.h"

#include <gtest/gtest.h>

#include "app/core/kvdlgutil.h"
#include "misc/tools/enum_texts.h"
#include "platform/dialog/dm.h"

namespace KORVEL_UNITY_ID {

TEST(StartSceneTexts, EveryErrorOfTheStartSceneHasAShippedTextWithTheCode) {
  ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
  const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
  ASSERT_NE(DM_LoadDialog(path.c_str(), 0), 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
  KV_SetGetStringFunc(KV_GetStringFromISA);
  for (const char* name : {"TX_KV_ERR_28", "TX_KV_ERR_29", "TX_KV_ERR_75"}) {
    const char* text = KV_GetString(name);
    ASSERT_NE(text, nullptr) << name;
    EXPECT_NE(std::strstr(text, "%1%"), nullptr) << name << ": " << text;
  }
  KV_SetGetStringFunc(nullptr);
  DM_ShutDown();
}

}  // namespace KORVEL_UNITY_ID
