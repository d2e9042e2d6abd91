/*
 * Turns the kernel's enumeration values and a few computed values, such as ages and percentiles,
 * into display texts. The table-driven functions find a row by value or an entry by 1-based index
 * and pass the text name found there to KV_GetString, which asks the registered lookup function; a
 * few tables hold finished texts that skip this step. The lookup function must therefore be set
 * first, or the looked-up texts come back as "unknown". Results are either borrowed pointers, into
 * the tables, the module's static buffers or the lookup's own storage, or new copies for the
 * caller to release.
 */
#include "misc/tools/enum_texts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/str.h"
#include "misc/anthro/natinfo.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

const char kUnknown[] = "unknown";
// LookUpIndexed recognises this text by its address, not its characters, so helpers that report
// "no text" must return this very array and not another "----" literal.
const char kNoText[] = "----";

// Starts as null, which KV_GetString tests on each call, so texts can be asked for before a
// function is registered.
tKV_GetStringFunc g_lookup = nullptr;
// An empty string means that no model name is set; KV_GetCurrentH30Str chooses its format by that.
char g_h30_model_name[256] = "";
// Separate from the age group text, so that a call to KV_GetAgeStr leaves a pointer returned by
// KV_GetAgeGroupStr valid and the other way round.
std::string g_age_text;
std::string g_age_group_text;

// One table entry. In most tables name is the key for KV_GetString, but in kMoveDiagnostic it is
// the finished text, so the accessor has to know which kind it reads.
struct TextRow {
  int value;
  const char* name;  // null: the value has no text
};

// The row's text name, or null with *found false when the value has no row.
template <std::size_t N>
const TextRow* FindRow(const TextRow (&table)[N], int value) {
  // A linear search in which the first match wins, so rows need no sorting (kPostureModel has
  // none) but values should be unique within a table. Returning the row and not its name lets
  // callers tell a missing row from a row whose name is null.
  for (const TextRow& row : table)
    if (row.value == value) return &row;
  return nullptr;
}

// Looks up the row's text name; "----" for a missing row or a row without a
// text name.
template <std::size_t N>
const char* LookUpRow(const TextRow (&table)[N], int value) {
  const TextRow* row = FindRow(table, value);
  // A null name must stop here because KV_GetString hands its argument on unchecked. Waist value
  // 20404 has a row with a null name and 20405 has no row; both give "----" without a lookup.
  if (row == nullptr || row->name == nullptr) return kNoText;
  return KV_GetString(row->name);
}

// The fixed text at a 1-based index, "----" outside the list.
template <std::size_t N>
const char* ByIndex(const char* const (&list)[N], int index) {
  // The lower bound is tested first and N is cast to int, so a negative index is never compared as
  // unsigned. With the four entries of kRefYear, 1 gives "1984", 4 gives "2020", and 0 and 5 give
  // "----".
  if (index < 1 || index > static_cast<int>(N)) return kNoText;
  return list[index - 1];
}

// The file and line passed on are those of this function, so every copy made in this module
// carries the same source position, whichever caller asked for it.
char* NewCopy(const char* text) { return StrNewF2(text, __FILE__, __LINE__); }

constexpr TextRow kBodyHeight[] = {
    {20381, "TX_KV_VeryShort"}, {20382, "TX_KV_Short"},    {20383, "TX_KV_Medium"},
    {20384, "TX_KV_Tall"},      {20385, "TX_KV_VeryTall"}, {20386, nullptr},
};
constexpr TextRow kWaist[] = {
    {20401, "TX_KV_SlimWaist"},
    {20402, "TX_KV_MediumWaist"},
    {20403, "TX_KV_LargeWaist"},
    {20404, nullptr},
};
constexpr TextRow kTorso[] = {
    {20421, "TX_KV_ShortTorso"},
    {20422, "TX_KV_MediumTorso"},
    {20423, "TX_KV_LargeTorso"},
    {20424, nullptr},
};
constexpr TextRow kSex[] = {{20561, "TX_KV_Male"}, {20562, "TX_KV_Female"}, {20563, "TX_KV_Child"}};
constexpr TextRow kContour[] = {{21121, "TX_KV_ContourStanding"}, {21122, "TX_KV_ContourSitting"}};
// The values are not contiguous: 0 and -1 have no row and give "----", while -2 has one.
constexpr TextRow kFlexibility[] = {{1, "TX_KV_Default"},
                                    {2, "TX_KV_Perz95"},
                                    {3, "TX_KV_Perz50"},
                                    {4, "TX_KV_Perz5"},
                                    {-2, "TX_KV_PerzFree"}};
// The vendor presets carry the kernel's constant name after "TX_KV_".
constexpr TextRow kSeatType[] = {
    {20911, "TX_KV_ST_PRESET_20911"}, {20912, "TX_KV_ST_PRESET_20912"},
    {20913, "TX_KV_ST_PRESET_20913"}, {20914, "TX_KV_ST_PRESET_20914"},
    {20915, "TX_KV_ST_PRESET_20915"}, {20916, "TX_KV_UserDefined"},
    {20917, "TX_KV_ST_PRESET_20917"}, {20918, "TX_KV_ST_PRESET_20918"},
    {20919, "TX_KV_ST_PRESET_20919"}, {20920, "TX_KV_ST_PRESET_20920"},
    {20921, "TX_KV_ST_PRESET_20921"}, {20922, "TX_KV_ST_PRESET_20922"},
    {20923, "TX_KV_ST_PRESET_20923"}, {20924, "TX_KV_ST_PRESET_20924"},
    {20925, "TX_KV_ST_PRESET_20925"}, {20926, "TX_KV_ST_PRESET_20926"},
    {20927, "TX_KV_MediumSeat"},      {20928, "TX_KV_ST_PRESET_20928"},
};
constexpr TextRow kCreateType[] = {
    {-1, "TX_KV_TypologyEditor"}, {0, "TX_KAE_Typology"},      {1, "TX_KAE_Typology"},
    {2, "TX_KAE_FreieEingabe"},   {3, "TX_KAE_Statistik"},     {4, "TX_KAE_TypEingabe"},
    {5, "TX_KAE_WahrschEingabe"}, {6, "TX_KAE_ModelDesign"},   {7, "TX_KAE_TestSample"},
    {8, "TX_KV_QuenrapImport"},   {9, "TX_KAE_IndivMeasures"},
};
// Looked up by value, so the order is free. 20938 has no row and gives "----".
constexpr TextRow kPostureModel[] = {
    {20930, "TX_KV_HaltungAuto"},      {20943, "TX_KV_HaltungSteh"},
    {20931, "TX_KV_HaltungStehRe"},    {20942, "TX_KV_HaltungStehLi"},
    {20944, "TX_KV_HaltungStehSymm"},  {20932, "TX_KV_HaltungKrad"},
    {20933, "TX_KV_HaltungLkw"},       {20934, "TX_KV_HaltungKraft"},
    {20935, "TX_KV_HaltungBeifahrer"}, {20936, "TX_KV_HaltungFormel1"},
    {20937, "TX_KV_UserDefined"},      {20939, "TX_KV_HaltungH30"},
    {20940, "TX_KV_HaltungCC0"},       {20941, "TX_KV_HaltungPilot"},
    {20945, "TX_KV_HaltungScooter"},   {20946, "TX_KV_HaltungTourer"},
};
constexpr TextRow kRestrictionState[] = {{20441, "TX_KV_Active"},
                                         {20442, "TX_KV_Inactive"},
                                         {20443, "TX_KV_incenv"},
                                         {20444, "TX_KV_incman"},
                                         {20445, "TX_KV_incall"}};
constexpr TextRow kTargetLineState[] = {{0, "TX_KV_Ok"}, {1, "TX_KV_Undefined"}};
constexpr TextRow kElemAxis[] = {
    {21340, "TX_KV_Tangent"}, {21341, "TX_KV_Normal"}, {21342, "TX_KV_Binormal"}};
constexpr TextRow kGeoType[] = {
    {20301, "TX_KV_Point"},          {20302, "TX_KV_Line"},
    {20303, "TX_KV_Polygone"},       {20304, "TX_KV_Curve"},
    {20305, "TX_KV_Circle"},         {20306, "TX_KV_Plane"},
    {20307, "TX_KV_Surface"},        {20308, "TX_KV_BSplineCurve"},
    {20309, "TX_KV_BSplineSurface"}, {20310, "TX_KV_CurvesOnSurface"},
    {20311, "TX_KV_Face"},           {20312, "TX_KV_Structure"},
    {20313, "TX_KV_LineSegment"},    {20314, "TX_KV_TriangleMesh"},
    {20315, "TX_KV_Sphere"},
};
// Several modes share a text, for example 21318 to 21320, so a text can't be mapped back to one
// mode. Values in the gaps, such as 21306 to 21310 and 21330, count as unknown.
constexpr TextRow kGripMode[] = {
    {21300, "TX_KV_GripFree"},     {21301, "TX_KV_StretchHand"},  {21302, "TX_KV_GrabStrongly"},
    {21303, "TX_KV_GrabSoftly"},   {21304, "TX_KV_Press"},        {21305, "TX_KV_Pull"},
    {21311, "TX_KV_TouchIndex"},   {21312, "TX_KV_TouchIndex"},   {21313, "TX_KV_Touch2Finger"},
    {21314, "TX_KV_Touch2Finger"}, {21315, "TX_KV_Touch3Finger"}, {21316, "TX_KV_Touch3Finger"},
    {21317, "TX_KV_TouchThumb"},   {21318, "TX_KV_TouchHand"},    {21319, "TX_KV_TouchHand"},
    {21320, "TX_KV_TouchHand"},    {21321, "TX_KV_Grip2Finger"},  {21322, "TX_KV_Grip2Finger"},
    {21323, "TX_KV_Grip3Finger"},  {21324, "TX_KV_Grip3Finger"},  {21325, "TX_KV_Grip4Finger"},
    {21326, "TX_KV_Grip4Finger"},  {21327, "TX_KV_Grip5Finger"},  {21328, "TX_KV_Grip5Finger"},
    {21329, "TX_KV_GripHand"},     {21331, "TX_KV_Sur2Finger"},   {21332, "TX_KV_Sur3Finger"},
    {21333, "TX_KV_Sur4Finger"},   {21334, "TX_KV_Sur5Finger"},   {21335, "TX_KV_SurHand"},
};
constexpr TextRow kExtGrip[] = {
    {25001, "TX_KV_Haltegriff"},
    {25002, "TX_KV_Wipptaster"},
    {25003, "TX_KV_Kipphebel"},
    {25004, "TX_KV_StellhebelKugel"},
    {25005, "TX_KV_StellhebelBallen"},
    {25006, "TX_KV_Rueckspiegel"},
    {25007, "TX_KV_Sonnenblende"},
    {25008, "TX_KV_Drehknopf"},
    {25009, "TX_KV_Daumenrad"},
    {25010, "TX_KV_Drehknebel"},
    {25011, "TX_KV_Schluessel"},
    {25012, "TX_KV_Handkurbel"},
    {25013, "TX_KV_LenkradFlaeche"},
    {25014, "TX_KV_LenkradPunkt"},
    {25015, "TX_KV_Blinkhebel"},
    {25016, "TX_KV_Druckknopf_rund"},
    {25017, "TX_KV_Druckknopf_quadratisch"},
    {25018, "TX_KV_Druckknopf_eckig"},
    {25019, "TX_KV_Tastatur"},
    {25020, "TX_KV_Schieberegler"},
    {25021, "TX_KV_Zugknopf"},
    {25022, "TX_KV_Griffschieber"},
};
// Fixed texts, kept exactly as the logs and reports have always shown them.
constexpr TextRow kMoveDiagnostic[] = {
    {21141, "OK"},
    {21142, "Finished"},
    {21143, "User Abort"},
    {21144, "Maximum Iteration Reached"},
    {21145, "Internal Error"},
    {21146, "Task Not Fulfilled"},
    {21147, "Comfort Not Optimized"},
    {21148, "Self Penetration"},
    {21149, "Task Too Compled"},
    {21150, "Unknown Error"},
    {21151, "Not Enough Supportpoints"},
    {21152, "No Improvement"},
    {21153, "Preposition Impossible"},
};

constexpr const char* kRefFamily[] = {"TX_KV_Passenger", "TX_KV_Crew", "TX_KV_Service"};
constexpr const char* kRefRegion[] = {"TX_KV_NorthAmerica", "TX_KV_Europe", "TX_KV_Asia",
                                      "TX_KV_World"};
// Finished texts, not names: KV_GetAnthroRefYearStr returns them without a lookup. A text name
// added here would be shown as it stands.
constexpr const char* kRefYear[] = {"1984", "2010", "2015", "2020"};
constexpr const char* kRefTypeSelection[] = {"TX_KV_Medium2", "TX_KV_Absolute2",
                                             "TX_KV_MaxCorpulence", "TX_KV_Length2"};
// Also finished texts that are returned without a lookup.
constexpr const char* kRefMeasure[] = {
    "min. body height", "min. sitting height", "min. leg length", "min. waist circumference",
    "max. body height", "max. sitting height", "max. leg length", "max. waist circumference"};
constexpr const char* kRefChildAge[] = {"TX_KV_Age2Years", "TX_KV_Age6Years"};

// Completes ByIndex for lists of text names. The pointer comparison keeps "----" from being sent
// to the lookup function as if it were a name.
const char* LookUpIndexed(const char* name) {
  return name == kNoText ? kNoText : KV_GetString(name);
}

// Copies the looked-up text of a row (the "unknown" text row when the value
// has none); null when the dialog lacks the text or memory runs out.
template <std::size_t N>
char* CopyRowOr(const TextRow (&table)[N], int value, const char* fallback) {
  const TextRow* row = FindRow(table, value);
  // The fallback is itself a text name and is looked up too. The row's name is passed on without a
  // null test, so tables used here must not hold rows with a null name, unlike those for
  // LookUpRow.
  const char* text = KV_GetString(row != nullptr ? row->name : fallback);
  return text != nullptr ? NewCopy(text) : nullptr;
}

}  // namespace

extern "C" {

tKV_GetStringFunc KV_SetGetStringFunc(tKV_GetStringFunc func) {
  g_lookup = func;
  // This is the function just stored, not the previous one; a caller that wants to restore the
  // earlier function has to keep it itself.
  return g_lookup;
}

const char* KV_GetString(const char* name) {
  if (g_lookup == nullptr) return kUnknown;
  // A null from the lookup is passed through, so code that copies or builds on the result has to
  // test it first.
  return g_lookup(name);
}

const char* KV_GetBodyHeightTypeStr(int value) { return LookUpRow(kBodyHeight, value); }
const char* KV_GetWaistTypeStr(int value) { return LookUpRow(kWaist, value); }
const char* KV_GetSittingHeightTypeStr(int value) { return LookUpRow(kTorso, value); }
const char* KV_GetSexStr(int sex) { return LookUpRow(kSex, sex); }

const char* KV_GetNationStr(int nation) {
  const char* key = nullptr;
  // The nation table supplies only the text name; the text itself still comes from the dialog.
  if (NATINFO_GetString(nation, &key) != 0) return kNoText;
  return KV_GetString(key);
}

const char* KV_GetAgeStr(int months) {
  if (months <= 0) {
    g_age_text = kNoText;
    return g_age_text.c_str();
  }
  std::string text;
  // 30 months give 2 years and a rest of 6, and both parts appear. 24 give a rest of 0, so the
  // months part is left out; 5 give 0 years, so the text starts with the months and has no leading
  // blank.
  const int years = months / 12;
  const int rest = months % 12;
  auto word = [](const char* name) {
    const char* t = KV_GetString(name);
    // A std::string must not be built from null, so a word the dialog lacks becomes empty and only
    // the number remains.
    return std::string(t != nullptr ? t : "");
  };
  if (years == 1)
    text = "1 " + word("TX_KV_Year");
  else if (years > 1)
    text = std::to_string(years) + " " + word("TX_KV_Years");
  if (rest != 0) {
    if (years > 0) text += " ";
    if (rest == 1)
      text += "1 " + word("TX_KV_Month");
    else
      text += std::to_string(rest) + " " + word("TX_KV_Months");
  }
  // The text has always been built in a 25-character buffer.
  if (text.size() > 24) text.resize(24);
  // Replacing the string can move or overwrite its buffer, which is why a pointer from an earlier
  // call is no longer valid.
  g_age_text = text;
  return g_age_text.c_str();
}

const char* KV_GetAgeGroupStr(int age_group, int nation, int sex, int as_is) {
  // Happens before any return, so even a call that ends in "----" or returns the looked-up text
  // ends the validity of an earlier trimmed result.
  g_age_group_text.clear();
  const char* text = nullptr;
  if (age_group == AGE_CHILD) {
    // The nation plays no part for the child group; any other sex gives "----".
    if (sex != GENDER_CHILD) return kNoText;
    text = KV_GetString("TX_KV_AgeGroup_Child");
  } else {
    int count = 0;
    const tNatInfoAgeGroup* groups = nullptr;
    // An error result and an empty list are treated alike, so the loop below has at least one
    // entry to read.
    if (NATINFO_GetAgeGroups(nation, sex, &count, &groups) != 0 || count <= 0) return kNoText;
    const char* key = nullptr;
    for (int i = 0; i < count; ++i)
      if (groups[i].ageKey == age_group) key = groups[i].textKey;  // the last match wins
    if (key == nullptr) return kNoText;
    text = KV_GetString(key);
  }
  // This comes before the null test, so the caller may receive null when the dialog lacks the
  // text.
  if (as_is != 0) return text;
  if (text == nullptr) return nullptr;
  // StrTrim edits its argument in place, so it works on a private copy and leaves the looked-up
  // text unchanged.
  std::string copy(text);
  StrTrim(copy.data(), STR_TRIM_INNER | STR_TRIM_KEEP_ONE);
  StrTrim(copy.data(), STR_TRIM_LEADING | STR_TRIM_TRAILING);
  // Assigning through c_str() takes the text only up to the terminator that trimming left; copy
  // itself still has its old length and would bring the leftover characters along.
  g_age_group_text = copy.c_str();
  return g_age_group_text.c_str();
}

const char* KV_GetSeatTypeStr(int seat_type) { return LookUpRow(kSeatType, seat_type); }
const char* KV_GetContourStr(int contour) { return LookUpRow(kContour, contour); }
const char* KV_GetFlexibilityStr(int percentile) { return LookUpRow(kFlexibility, percentile); }
const char* KV_ADFFileCreateTypeStr(int create_type) { return LookUpRow(kCreateType, create_type); }
const char* KV_MapPostureModel(int posture_model) {
  return LookUpRow(kPostureModel, posture_model);
}
const char* KV_GetExtGripModeStr(int type) { return LookUpRow(kExtGrip, type); }

const char* KV_GetMoveDiagnosticStr(int diagnostic) {
  // The row's name is already the text here, so it is returned directly and needs no registered
  // lookup function.
  const TextRow* row = FindRow(kMoveDiagnostic, diagnostic);
  return row != nullptr ? row->name : "[Unknown Errorcode]";
}

const char* KV_GetAnthroRefFamilyStr(int index) {
  return LookUpIndexed(ByIndex(kRefFamily, index));
}
const char* KV_GetAnthroRefRegionStr(int index) {
  return LookUpIndexed(ByIndex(kRefRegion, index));
}
const char* KV_GetAnthroRefYearStr(int index) { return ByIndex(kRefYear, index); }
const char* KV_GetAnthroRefTypeSelectionStr(int index) {
  return LookUpIndexed(ByIndex(kRefTypeSelection, index));
}
const char* KV_GetAnthroRefMeasureStr(int index) { return ByIndex(kRefMeasure, index); }
const char* KV_GetAnthroRefChildAgeStr(int index) {
  return LookUpIndexed(ByIndex(kRefChildAge, index));
}

const char* KV_GetLanguageStr(const char* value) {
  if (value != nullptr) {
    // Only the first seven characters are compared, so longer values that begin with "deutsch"
    // match as well. The comparison is case-sensitive: "Deutsch" falls through to the last return.
    if (std::strncmp(value, "deutsch", 7) == 0) return "deutsch";
    if (std::strncmp(value, "englisch", 8) == 0) return "english";
  }
  return "KMSLANG not set";
}

const char* KV_GetCurrentH30ModelNameStr(void) { return g_h30_model_name; }

int KV_SetCurrentH30ModelNameStr(const char* name) {
  // Emptying first makes null and "" both mean "no name". A longer name is cut by snprintf, which
  // always terminates the text, and the result is 0 in that case too.
  g_h30_model_name[0] = '\0';
  if (name != nullptr && name[0] != '\0')
    std::snprintf(g_h30_model_name, sizeof g_h30_model_name, "%s", name);
  return 0;
}

const char* KV_GetCurrentH30Str(void) {
  // The fixed parts and a name of 255 characters take 267 of the 320 bytes, leaving 52 for the
  // number besides the terminator. With the name "A" and the value 12.34 the text is "H30 (A :
  // 12.3 mm)".
  static char text[320];
  // Preset because the call's result is not looked at; if it leaves the variable alone, 0.0 is
  // shown.
  double value = 0.0;
  KVS_GetH30Value(&value);
  if (g_h30_model_name[0] == '\0')
    std::snprintf(text, sizeof text, "%s (%.1lf mm)", KV_MapPostureModel(PM_H30), value);
  else
    std::snprintf(text, sizeof text, "H30 (%s : %.1lf mm)", g_h30_model_name, value);
  return text;
}

char* KV_StrFromPercentile(double percentile) {
  // Must come before the "< 0.1" test, which -1 would also meet. The comparison is exact, so only
  // -1.0 itself gives the blanks.
  if (percentile == -1.0) return NewCopy("    ");
  if (percentile > 99.9) return NewCopy("> 99.9");
  if (percentile < 0.1) return NewCopy("< 0.1");
  char text[32];
  // Both limits themselves arrive here and print as "0.1" and "99.9"; 99.95 has already become ">
  // 99.9".
  std::snprintf(text, sizeof text, "%.1f", percentile);
  return NewCopy(text);
}

int KV_RestrictionStateText(int state, char** text) {
  // A null address is quietly accepted with 0, whereas the mapping functions further down return 3
  // for it.
  if (text == nullptr) return 0;
  *text = CopyRowOr(kRestrictionState, state, "TX_KV_unknown");
  return 0;
}

int KV_TargetLineStateText(int state, char** text) {
  if (text == nullptr) return 0;
  *text = CopyRowOr(kTargetLineState, state, "TX_KV_unknown");
  return 0;
}

int KV_MapElemAxisTypeToName(int axis, char** text) {
  if (text == nullptr) return 3;
  *text = nullptr;
  const TextRow* row = FindRow(kElemAxis, axis);
  if (row == nullptr) return 197;
  const char* looked_up = KV_GetString(row->name);
  // A text the dialog lacks still counts as success here, so callers need to test *text as well as
  // the result.
  if (looked_up != nullptr) *text = NewCopy(looked_up);
  return 0;
}

int KV_MapGeoTypeToName(int geo_type, char** text) {
  if (text == nullptr) return 3;
  *text = nullptr;
  const TextRow* row = FindRow(kGeoType, geo_type);
  if (row == nullptr) return 47;
  const char* looked_up = KV_GetString(row->name);
  // Unlike the axis function, this one reports a missing dialog text with the same code as an
  // unknown type.
  if (looked_up == nullptr) return 47;
  *text = NewCopy(looked_up);
  return 0;
}

int KV_GetGripModeStr(int grip_mode, const char** text) {
  if (text == nullptr) return 3;
  const TextRow* row = FindRow(kGripMode, grip_mode);
  if (row == nullptr) {
    *text = kNoText;
    return 1;
  }
  *text = KV_GetString(row->name);
  // The result 0 only says that the mode has a row; *text is whatever the lookup gave, which may
  // be null, and must not be released by the caller.
  return 0;
}

}  // extern "C"
