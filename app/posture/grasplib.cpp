// The grasp-library slot and the grip settings.
#include "app/posture/grasplib.h"

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "graphic/bdm.h"

namespace {

struct GraspSlot {
  void* identifier = nullptr;
  tGraspLibCallback callback = nullptr;
};
GraspSlot g_grasp;
std::string g_graspText;

}  // namespace

extern "C" {

int KV_ConnectToGraspLib(void* identifier, tGraspLibCallback callback) {
  if (!identifier) return 2;
  g_grasp.identifier = identifier;
  g_grasp.callback = callback;
  return 0;
}

int KV_DisconnectFromGraspLib() {
  g_grasp = GraspSlot();
  return 0;
}

int KV_GraspLibIsConnToID(void* identifier) {
  return identifier && identifier == g_grasp.identifier ? 1 : 0;
}

void* KV_InvokeGraspCallback(void* first, void* second) {
  return g_grasp.callback ? g_grasp.callback(first, second) : nullptr;
}

int KV_GraspLibApply() {
  const DM_ID menu = KV_FindObject("W_KV_GraspLibrary.MT_GraspModel");
  if (!menu) return 23;
  const int item = static_cast<int>(BdmGetInteger(menu, DMA_activeitem, 0));
  if (item < 1) return 23;
  // The source object of the choice: the menu, its user data the mode.
  BdmSetInteger(menu, DMA_userdata, 0,
                BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item)));
  if (!g_grasp.callback) return 1;
  KV_InvokeGraspCallback(g_grasp.identifier, KV_GraspLibObject(menu));
  return 0;
}

int KV_SelHandTypeFromHandType(int handType) {
  return KV_CallIntegerRule("SelHandTypeFromUserdata", handType);
}

int KV_SelGraspModelFromGripMode(int gripMode) {
  return KV_CallIntegerRule("SelGraspModelFromUserdata", gripMode);
}

int KV_GetGraspInfoForGripMode(int gripMode, DM_ID* object, const char** text) {
  if (!object || !text) return 3;
  DM_Value args[3]{};
  args[0].type = DT_integer;
  args[0].value.integer = gripMode;
  args[1].type = DT_object;
  args[1].value.object = 0;
  args[2].type = DT_string;
  args[2].value.string = const_cast<char*>("");
  // The rule answers "<code> <object> <text>" as a list: Tcl rules cannot
  // fill arguments in place.
  DM_Value result{};
  result.type = DT_string;
  if (!DM_CallRule(KV_GetDialogID(), "GetGraspInfoFromUserdata", 3, args, &result) ||
      result.type != DT_string || !result.value.string)
    return 23;
  const std::string answer = result.value.string;
  const auto a = answer.find(' ');
  if (a == std::string::npos || answer.substr(0, a) != "0") return 23;
  const auto b = answer.find(' ', a + 1);
  const std::string objectText = answer.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  *object = static_cast<DM_ID>(std::strtoul(objectText.c_str(), nullptr, 10));
  g_graspText = b == std::string::npos ? std::string() : answer.substr(b + 1);
  *text = g_graspText.c_str();
  return 0;
}

}  // extern "C"
