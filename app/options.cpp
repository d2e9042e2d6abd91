/*
 * Takes option values from the window's lists through ActiveData and hands them to the kernel for
 * the active manikin. KV_OptionsSetForNewManikin drives this by mask and leaves the posture model
 * to KV_OptionsSetPostureModel, which also sets the edit button; workspaces and analyses are
 * updated after the kernel calls. The reference year is settled in the options list first and then
 * carried to the manikin-creation window. Separately, Children() holds the registry of opened
 * windows that the register, parent and close functions share, and NumberPart with CopyName builds
 * the message text names.
 */
#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/kvdlgutil.h"
#include "app/kvmessage.h"
#include "app/kvupdate.h"
#include "app/kvworkspace.h"
#include "app/optsections.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_Options";
constexpr long kSeatUserDefined = 20916;
// kPmUnknown is a request, not a model to apply: KV_OptionsSetPMEditSensitivity replaces it with
// the model named in the list.
constexpr long kPmH30 = 20939, kPmUserDef = 20937, kPmUnknown = 20938;
constexpr long kGenderMan = 20561, kGenderWoman = 20562;

KV_OptionsCurrentSkinFn g_currentSkin = nullptr;
// Set while an analysis update started here runs.
bool g_guard = false;

DM_ID Obj(const char* sub) { return KV_FindObject((std::string(kWindow) + "." + sub).c_str()); }

// List items count from 1, so 0 means that nothing is active or that the list does not exist.
int Active(DM_ID list) { return list ? BdmGetInteger(list, DMA_activeitem, 0) : 0; }

// The active item's `.userdata` of a list below the window.
bool ActiveData(const char* sub, long* number, std::string* text) {
  // The caller passes a pointer for the kind of value it expects and null for the other. A value
  // of the unwanted kind gives false, as do a missing list and no active item, and the outputs
  // then keep what they held.
  DM_ID list = Obj(sub);
  const int item = Active(list);
  if (!list || item < 1) return false;
  DM_Value v{};
  v.type = DT_void;
  if (!DM_GetValue(list, DMA_userdata, static_cast<DM_UInt>(item), &v, 0)) return false;
  if (v.type == DT_string) {
    if (!text) return false;
    *text = v.value.string ? v.value.string : "";
    return true;
  }
  if (!number) return false;
  *number = v.value.integer;
  return true;
}

void ErrorWithName(long number, const char* name) {
  int answer = 0;
  KV_Message(nullptr, KV_SEV_ERROR, KV_MB_OK, number, &answer, MSG_PAR_STRING, name, MSG_PAR_END);
}

void GuardedUpdate(int mask) {
  g_guard = true;
  KV_UpdateAnalysis(mask);
  g_guard = false;
}

// The list's year items as numbers (integer userdata), by item.
long YearOf(DM_ID list, int item) {
  // -1 stands for an item without an integer year, so callers must not take it for a real year.
  DM_Value v{};
  v.type = DT_void;
  if (!DM_GetValue(list, DMA_userdata, static_cast<DM_UInt>(item), &v, 0) || v.type != DT_integer)
    return -1;
  return v.value.integer;
}

// The rule name is an owned copy, so the caller's string need not outlive the registration.
struct ChildWindow {
  DM_ID window;
  std::string closeRule;
  DM_ID parent;
};
// In registration order; few windows, so a vector does.
std::vector<ChildWindow>& Children() {
  static std::vector<ChildWindow> children;
  return children;
}
// The pointer leads into the vector and is good just until the next registration or removal; use
// it at once and do not keep it.
ChildWindow* FindChild(DM_ID window) {
  for (ChildWindow& c : Children())
    if (c.window == window) return &c;
  return nullptr;
}

// The number part of a message text name: "12" or "_12" for -12.
std::string NumberPart(long number) {
  char text[32];
  // The magnitude is formed in unsigned arithmetic because negating the smallest long would
  // overflow.
  if (number < 0)
    std::snprintf(text, sizeof text, "_%lu", 0UL - static_cast<unsigned long>(number));
  else
    std::snprintf(text, sizeof text, "%ld", number);
  return text;
}

int CopyName(char* buffer, std::size_t size, const std::string& name) {
  // The terminating zero needs room too: a name of 5 characters fits a size of 6, while a size of
  // 5 gives 2 and leaves the buffer untouched.
  if (!buffer || size == 0 || name.size() + 1 > size) return 2;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 0;
}

}  // namespace

extern "C" {

void KV_OptionsSetCurrentSkinHook(KV_OptionsCurrentSkinFn hook) { g_currentSkin = hook; }

int KV_OptionsSetPMEditSensitivity(long model) {
  // If the list yields no name the model stays unknown, which matches neither editable model, so
  // the button becomes insensitive.
  if (model == kPmUnknown) {
    std::string name;
    if (ActiveData("GB_OptManModel.GB_PostureModel.MT_PostureModel", nullptr, &name))
      model = KV_OptionsPostureModelByName(name.c_str());
  }
  if (DM_ID button = Obj("GB_OptManModel.GB_PostureModel.PB_Edit"))
    BdmSetBoolean(button, DMA_sensitive, 0,
                  KV_OptionsAmIExpertUser() && (model == kPmH30 || model == kPmUserDef));
  return 0;
}

// No active manikin, a null name or a name that maps to no model counts as nothing to do and
// returns 0 without a message.
int KV_OptionsSetPostureModel(const char* name) {
  long id = 0;
  if (!name || KVS_GetActiveManikin(&id) != KVSERR_OK) return 0;
  const long model = KV_OptionsPostureModelByName(name);
  if (!model) return 0;
  // Done before the return for the user-defined model, so that the edit button becomes available
  // for that choice as well.
  KV_OptionsSetPMEditSensitivity(model);
  // The user-defined model is the optimal-angle editor's to switch.
  if (model == kPmUserDef) return 0;
  if (KVS_SetPostureModel(id, model) != KVSERR_OK) {
    ErrorWithName(23, "KVS_SetPostureModel");
    return 23;
  }
  // Reached just when the kernel has accepted the model; a refused one leaves the analyses as they
  // are.
  GuardedUpdate(0x1000);
  GuardedUpdate(0x80000);
  return 0;
}

// The parts are independent: a refused one is reported and the next still runs. A mask of 5
// applies seat (1) and posture model (4). The return value therefore tells nothing about failures
// in the other parts.
int KV_OptionsSetForNewManikin(int update, int mask) {
  long id = 0;
  if (KVS_GetActiveManikin(&id) != KVSERR_OK) return 0;
  int result = 0;
  long number = 0;
  std::string text;
  if ((mask & KV_OPT_SEAT) && ActiveData("GB_OptManModel.GB_Seat.MT_Seat", &number, nullptr)) {
    // A user-defined seat is the H-point set-up's to switch.
    if (number != kSeatUserDefined && KVS_SetSeat(id, number) != KVSERR_OK)
      ErrorWithName(23, "KVS_SetSeat");
  }
  if ((mask & KV_OPT_FLEXIBILITY) &&
      ActiveData("GB_OptManModel.GB_Flexibility.MT_Flexibility", &number, nullptr)) {
    if (KVS_SetFlexibilityPercentile(id, number) != KVSERR_OK)
      ErrorWithName(23, "KVS_SetFlexibilityPercentile");
  }
  if ((mask & KV_OPT_POSTURE_MODEL) &&
      ActiveData("GB_OptManModel.GB_PostureModel.MT_PostureModel", nullptr, &text)) {
    result = KV_OptionsSetPostureModel(text.c_str());
    // Follows the message KV_OptionsSetPostureModel has already shown, so a refused model brings
    // up two messages, 23 and then 285.
    if (result != 0) KV_Message(nullptr, KV_SEV_ERROR, KV_MB_OK, 285, nullptr, MSG_PAR_END);
  }
  if ((mask & KV_OPT_PREADJ_POSTURE) &&
      ActiveData("GB_OptManModel.GB_PreadjustmentPosture.MT_Postures", nullptr, &text)) {
    if (KVS_SetPreAdjustmentPosture(id, text.c_str()) != KVSERR_OK)
      KV_Message(nullptr, KV_SEV_ERROR, KV_MB_OK, 1602, nullptr, MSG_PAR_END);
  }
  if (mask & KV_OPT_PREADJ_POINT) {
    DM_ID point = Obj("GB_OptManModel.GB_PreadjustementPoint.ET_SkeletonPoint");
    const char* name = point ? BdmGetStringEx(point, DMA_content, 0, 0) : nullptr;
    // A missing object or an empty field becomes an empty string, which is still passed to the
    // kernel; this step is not skipped.
    const std::string copy = name ? name : "";
    if (KVS_SetPreAdjustmentPoint(id, copy.c_str()) != KVSERR_OK)
      ErrorWithName(23, "KVS_SetPreAdjustmentPoint");
  }
  if (mask & KV_OPT_PRESENTATION_SKIN) {
    tManState state{};
    // Three things must hold before a skin is set: a hook, a readable manikin state and one of the
    // two known sexes. Otherwise the step is passed over silently.
    if (g_currentSkin && KVS_GetManState(id, &state) == KVSERR_OK &&
        (state.gender == kGenderMan || state.gender == kGenderWoman)) {
      const char* skin = g_currentSkin(state.gender);
      if (skin && *skin) {
        const std::string name = skin;
        const long r = KVS_SetPresentationSkin(id, name.c_str());
        if (r != KVSERR_OK) {
          // Result 3046 is reported as 8050, 3019 and 3047 share 1003, and everything else becomes
          // 8051, each with the skin's name.
          const long message = r == 3046 ? 8050 : (r == 3019 || r == 3047) ? 1003 : 8051;
          ErrorWithName(message, name.c_str());
        }
      }
    }
  }
  if (update) {
    UpdateExistingWorkspaces(2);
    GuardedUpdate(0x2002);
  }
  return result;
}

int KV_OptionsSetRefYearByNation(void) {
  DM_ID years = Obj("GB_OptManAntro.GB_DefYear.MT_Year");
  if (!years) return 0;
  // Must be read before KV_OptionsFillYears, since refilling replaces the items and with them the
  // user's choice.
  long y = YearOf(years, Active(years));
  long nation = 0;
  if (ActiveData("GB_OptManAntro.GB_DefNation.MT_Nation", &nation, nullptr))
    KV_OptionsFillYears(nation);
  // Counted after the refill but before the default item is added, so the searches below cover the
  // years filled in for the nation.
  const int n = BdmGetInteger(years, DMA_itemcount, 0);
  if (!KV_OptionsAmIInstUser() && n > 0) {
    const long def = KV_OptionsGetSysDefaultYear();
    bool present = false;
    for (int k = 1; k <= n && !present; ++k) present = YearOf(years, k) == def;
    // The default entry is offered just when the system default is set and is among this nation's
    // years.
    if (def != -1 && present) {
      char number[32];
      std::snprintf(number, sizeof number, "%ld", def);
      KV_OptionsAppendDefaultItem(years, number, def);
    }
    int found = 0;
    for (int k = 1; k <= n && !found; ++k)
      if (YearOf(years, k) == y) found = k;
    if (!found) {
      // Relies on the first item holding the lowest year. With items 1990, 2000 and 2010, a kept
      // year of 1985 moves to 1990, while 2015 moves to 2010. A year that falls in a gap, such as
      // 1995, also goes to the last item.
      found = y < YearOf(years, 1) ? 1 : n;
      // y takes over the moved year so that the creation window below gets the same one.
      y = YearOf(years, found);
    }
    BdmSetInteger(years, DMA_activeitem, 0, found);
  }
  // The manikin-creation window follows with the same year.
  DM_Value ids{};
  ids.type = DT_string;
  unsigned long cn = 0, ca = 0, cy = 0;
  // The rule answers three object numbers as text. For "41 42 43" the year list is 43, and it
  // follows just while object 41 is sensitive; the middle number must be present but is not used.
  if (DM_CallRule(KV_GetDialogID(), "GetManikinMTIDs", 0, nullptr, &ids) && ids.value.string &&
      std::sscanf(ids.value.string, "%lu %lu %lu", &cn, &ca, &cy) == 3 && cn && cy &&
      BdmGetBoolean(static_cast<DM_ID>(cn), DMA_sensitive, 0)) {
    const DM_ID creationYears = static_cast<DM_ID>(cy);
    const int count = BdmGetInteger(creationYears, DMA_itemcount, 0);
    for (int k = 1; k <= count; ++k)
      if (YearOf(creationYears, k) == y) BdmSetInteger(creationYears, DMA_activeitem, 0, k);
  }
  return 0;
}

int KV_OptionsRegisterChildWindow(DM_ID window, const char* closeRule) {
  // A second registration keeps the first close rule and parent, so each window has at most one
  // entry.
  if (FindChild(window)) return 0;
  try {
    Children().push_back(ChildWindow{window, closeRule ? closeRule : "", KV_FindObject(kWindow)});
  } catch (const std::bad_alloc&) {
    KV_Message(nullptr, KV_SEV_ERROR, KV_MB_OK, 8, nullptr, MSG_PAR_END);
    return 8;
  }
  return 0;
}

int KV_OptionsDeRegisterChildWindow(DM_ID window) {
  auto& c = Children();
  for (auto it = c.begin(); it != c.end(); ++it)
    if (it->window == window) {
      c.erase(it);
      // The erase invalidates the iterator, so the loop has to end here; one entry per window
      // makes that enough. An unknown window also gives 0.
      break;
    }
  return 0;
}

int KV_OptionsIsChildWndRegistered(DM_ID window) { return FindChild(window) ? 1 : 0; }

// An unregistered child gives 0, the same answer as a different parent.
int KV_OptionsIsWndParentOfChild(DM_ID parent, DM_ID child) {
  const ChildWindow* c = FindChild(child);
  return c && c->parent == parent ? 1 : 0;
}

int KV_OptionsSetParentOfChild(DM_ID parent, DM_ID child) {
  ChildWindow* c = FindChild(child);
  if (!c) return 1;
  c->parent = parent;
  return 0;
}

int KV_OptionsCloseAllChildWindows(void) {
  while (!Children().empty()) {
    // A copy, not a reference: the close rule normally deregisters its window, which erases this
    // entry while it is still needed below. Reading the front anew on each pass also copes with
    // rules that remove several windows.
    const ChildWindow first = Children().front();
    if (!first.closeRule.empty()) {
      DM_Value none{};
      none.type = DT_void;
      DM_CallRule(KV_GetDialogID(), first.closeRule.c_str(), 0, nullptr, &none);
    }
    // A close rule that left its window registered would loop for ever.
    if (FindChild(first.window)) KV_OptionsDeRegisterChildWindow(first.window);
  }
  return 0;
}

int KV_BuildMessageTextName(char* buffer, const char* prefix, std::size_t size, long number) {
  // A null prefix counts as empty. Prefix "TX" gives "TX12" for 12 and "TX_12" for -12.
  return CopyName(buffer, size, std::string(prefix ? prefix : "") + NumberPart(number));
}

int KV_BuildModuleMessageTextName(const char* module, char* buffer, const char* prefix,
                                  std::size_t size, long number) {
  // The underscore after the module is added in any case, so a negative number shows two: prefix
  // "TX_", module "FV" and -12 give "TX_FV__12".
  std::string name = std::string(prefix ? prefix : "") + (module ? module : "") + "_";
  name += NumberPart(number);
  return CopyName(buffer, size, name);
}

}  // extern "C"
