// The manikin information window.
#include "app/geometry/maninfo.h"

#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvupdate.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Fills the manikin information window from the active manikin's state, or with placeholders when
// there is none. KV_UpdateManInfo does the whole job: it registers UpdateFunc once, reads the
// state from the kernel, writes the texts through Set and switches fields through Show. UpdateFunc
// leads back to the same function, so a refresh rewrites the full window. The only state kept
// between calls is the registration flag; the manikin data is fetched anew each time.
constexpr const char* kWindow = "W_KV_ManInfo";
constexpr int kUpdateMask = 0x480022;
constexpr const char* kNone = "----";

bool g_registered = false;

// Builds the full object path, for example "W_KV_ManInfo.ST_Sex". When no such object is found the
// call does nothing, so a field absent from the dialog raises no error.
void Set(const char* field, const std::string& text) {
  if (DM_ID o = KV_FindObject((std::string(kWindow) + "." + field).c_str()))
    BdmSetString(o, DMA_text, 0, text.c_str());
}
void Show(const char* field, bool visible) {
  if (DM_ID o = KV_FindObject((std::string(kWindow) + "." + field).c_str()))
    BdmSetBoolean(o, DMA_visible, 0, visible ? 1 : 0);
}

// A null text gives "()", since std::string must not be built from a null pointer.
std::string Bracketed(const char* text) { return std::string("(") + (text ? text : "") + ")"; }

// Only formats and appends the unit: the value must already be in millimetres, as no conversion
// takes place.
std::string Millimetres(double value) {
  char number[64];
  StrFromDoubleDP(number, sizeof number, value, 1);
  return std::string(number) + " mm";
}

void UpdateFunc(int) { KV_UpdateManInfo(); }

// The texts overwritten with "----" when no manikin can be read. A new value field must be listed
// here too, or it would go on showing the previous manikin's text.
const char* const kValueFields[] = {"ST_BodyHeight",
                                    "ST_BodyHeightType",
                                    "ST_SittingHeight",
                                    "ST_SittingHeightType",
                                    "ST_WaistCircumference",
                                    "ST_WaistCircumferenceType",
                                    "ST_Sex",
                                    "ST_AgeGroup",
                                    "ST_Age",
                                    "ST_Year",
                                    "ST_ShoeModel",
                                    "ST_Nation",
                                    "ST_PostureModel"};

}  // namespace

extern "C" {

// The third argument, the torso class, goes to the sitting height field. The order is height,
// waist, torso, which matches the lead measures and not the order of the fields in the window.
int KV_UpdateManTypeInfo(long bodyHeight, long waist, long torso) {
  Set("ST_BodyHeightType", Bracketed(KV_GetBodyHeightTypeStr(static_cast<int>(bodyHeight))));
  Set("ST_WaistCircumferenceType", Bracketed(KV_GetWaistTypeStr(static_cast<int>(waist))));
  Set("ST_SittingHeightType", Bracketed(KV_GetSittingHeightTypeStr(static_cast<int>(torso))));
  return 0;
}

int KV_UpdateManInfo() {
  if (!g_registered) {
    // Set before the application check, so application 2 is tested once and gets no update
    // function, yet its window is still filled by direct calls.
    g_registered = true;
    if (GetApplicationName() != 2) KV_AddUpdateFunction(kWindow, kUpdateMask, UpdateFunc);
  }
  tManState state{};
  state.model = MODEL_UNKNOWN;
  state.gender = GENDER_UNKNOWN;
  state.typologyHeight = TH_UNKNOWN_BODY_HEIGHT;
  state.typologyCorpulence = TC_UNKNOWN_WAIST;
  state.typologyProportion = TP_UNKNOWN_TORSO;
  state.ageGroup = AGE_UNKNOWN;
  state.nation = NATION_UNKNOWN;
  state.childAgeMonths = -1;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0 ||
      KVS_GetManState(manikin, &state) != KVSERR_OK) {
    // Without a readable manikin the age group pair is shown and the age pair hidden, the same
    // layout as for an adult.
    for (const char* field : kValueFields) Set(field, kNone);
    Show("ST_AgeGroup_Desc", true);
    Show("ST_AgeGroup", true);
    Show("ST_Age_Desc", false);
    Show("ST_Age", false);
    kvsFreeString(&state.shoeModel);
    return 0;
  }
  // The lead measures: body height, waist circumference, sitting height.
  Set("ST_BodyHeight", Millimetres(state.leadMeasures[0]));
  Set("ST_WaistCircumference", Millimetres(state.leadMeasures[1]));
  Set("ST_SittingHeight", Millimetres(state.leadMeasures[2]));
  KV_UpdateManTypeInfo(state.typologyHeight, state.typologyCorpulence, state.typologyProportion);
  Set("ST_Sex", KV_GetSexStr(static_cast<int>(state.gender)));
  Set("ST_Year", std::to_string(state.accelerationYear));
  // Age group and age are both written whatever the manikin is; the Show calls below decide which
  // of the two pairs is visible.
  Set("ST_AgeGroup",
      KV_GetAgeGroupStr(static_cast<int>(state.ageGroup), static_cast<int>(state.nation),
                        static_cast<int>(state.gender), 0));
  Set("ST_Age", KV_GetAgeStr(static_cast<int>(state.childAgeMonths)));
  Set("ST_Nation", KV_GetNationStr(static_cast<int>(state.nation)));
  const bool child = state.ageGroup == AGE_CHILD;
  Show("ST_Age_Desc", child);
  Show("ST_Age", child);
  Show("ST_AgeGroup_Desc", !child);
  Show("ST_AgeGroup", !child);
  Set("ST_ShoeModel", state.shoeModel && *state.shoeModel ? state.shoeModel : kNone);
  long model = 0;
  std::string posture = kNone;
  if (KV_GetMainWindowID() && KVS_GetPostureModel(manikin, &model) == KVSERR_OK) {
    const char* name = KV_MapPostureModel(static_cast<int>(model));
    posture = name ? name : kNone;
    if (model == PM_H30)
      if (const char* h30 = KV_GetCurrentH30Str()) posture += std::string(" ") + h30;
  }
  // Stays "----" when there is no main window or the model cannot be read. For PM_H30 the current
  // H30 text follows the name after a space.
  Set("ST_PostureModel", posture);
  DM_Value result{};
  // Runs after all texts and visibilities are set; its result is not used.
  DM_CallRule(KV_GetDialogID(), "ManInfoMSW32ISABug", 0, nullptr, &result);
  // The state's shoe model string has to be released on both ways out, and only after its text has
  // been handed to the dialog.
  kvsFreeString(&state.shoeModel);
  return 0;
}

}  // extern "C"
