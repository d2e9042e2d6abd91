// The H30 entries, their configuration sections and their editing window.
#include "app/posture/h30model.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_scanner.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_H30Model";
constexpr int kUpdateH30Entries = 524288;

struct Entry {
  std::string name;
  double value = 0;
};

std::vector<Entry> g_entries;  // in file order
int g_active = -1;             // may be negative or beyond the list
int g_activeEntry = -1;        // the active entry's place, -1 for none
int g_edited = -1;
int g_modified = 0;

DM_ID Field(const char* name) { return KV_FindObject((std::string(kWindow) + "." + name).c_str()); }
DM_Attribute Slider(const char* label) { return KV_GetUserAttribute(label); }

// One decimal, "." as separator, at most six characters.
std::string OneDecimal(double value) {
  char text[7];
  StrFromDoubleDP(text, sizeof text, value, 1);
  return text;
}

// The place `steps` entries from the first (none for steps <= 0), -1 when
// the list is shorter.
int Walk(int steps) {
  const int place = steps > 0 ? steps : 0;
  return place < static_cast<int>(g_entries.size()) ? place : -1;
}

long SliderValue(const char* label) {
  DM_ID bar = Field("SB_Measure");
  const DM_Attribute attr = Slider(label);
  return bar && attr ? BdmGetInteger(bar, attr, 0) : 0;
}

void SetSlider(const char* label, long value, bool noRule) {
  DM_ID bar = Field("SB_Measure");
  const DM_Attribute attr = Slider(label);
  if (!bar || !attr) return;
  if (noRule)
    KV_SetIntegerNoRule(bar, attr, 0, static_cast<DM_Int>(value));
  else
    BdmSetInteger(bar, attr, 0, static_cast<DM_Int>(value));
}

void SetText(const char* name, DM_Attribute attr, const std::string& text, bool noRule) {
  DM_ID field = Field(name);
  if (!field) return;
  if (noRule)
    KV_SetStringNoRule(field, attr, 0, text.c_str());
  else
    BdmSetString(field, attr, 0, text.c_str());
}

std::string Content(const char* name) {
  DM_ID field = Field(name);
  if (!field) return std::string();
  const char* text = BdmGetStringEx(field, DMA_content, 0, 0);
  return text ? std::string(text).substr(0, 511) : std::string();
}

bool Number(const std::string& text, double* value) {
  return !text.empty() && StrToDouble(text.c_str(), value) == 0;
}

void Activate(int place) {
  g_activeEntry = place;
  if (place < 0) return;
  KVS_SetH30Value(g_entries[place].value);
  KV_SetCurrentH30ModelNameStr(g_entries[place].name.c_str());
}

double TokenNumber(const char* token) {
  double value = 0;
  std::memcpy(&value, token, sizeof value);
  return value;
}

bool IsWord(const char* token, const char* word) { return std::strncmp(token, word, 20) == 0; }

}  // namespace

extern "C" {

int KV_H30PostureModelInit() {
  if (CFG_RegisterCfgHandler("H30MODEL", CFG_KIND_PUBLIC, KV_H30ModelCfgWrite,
                             KV_H30ModelCfgRead) != 0)
    return 23;
  if (CFG_RegisterCfgHandler("H30ENTRY", CFG_KIND_BOTH, KV_H30EntryCfgWrite, KV_H30EntryCfgRead) !=
      0)
    return 23;
  return 0;
}

int KV_H30PostureModelGetEntries(tBodyMeasStringList* list, int* active) {
  if (!list) return 3;
  const int count = static_cast<int>(g_entries.size());
  *list = tBodyMeasStringList{};
  if (active) *active = g_active < 0 ? 1 : (g_active >= count ? count : g_active + 1);
  if (count == 0) return 0;
  auto* values = static_cast<double*>(MemAllocF2(sizeof(double) * count, __FILE__, __LINE__));
  auto* names = static_cast<char**>(MemAllocF2(sizeof(char*) * count, __FILE__, __LINE__));
  if (!values || !names) {
    MemFreeF2(&values, __FILE__, __LINE__);
    MemFreeF2(&names, __FILE__, __LINE__);
    return 8;
  }
  for (int k = 0; k < count; ++k) {
    values[k] = g_entries[k].value;
    names[k] = StrNewF2(g_entries[k].name.c_str(), __FILE__, __LINE__);
    if (!names[k]) {
      for (int j = 0; j < k; ++j) StrFreeF2(&names[j], __FILE__, __LINE__);
      MemFreeF2(&values, __FILE__, __LINE__);
      MemFreeF2(&names, __FILE__, __LINE__);
      return 8;
    }
  }
  list->count = count;
  list->values = values;
  list->names = names;
  return 0;
}

int KV_H30PostureModelSetActEntry(int number) {
  KV_H30PostureModelModifyCheck();
  g_active = number - 1;
  const int place = Walk(number - 1);
  if (place < 0) {
    g_activeEntry = -1;
    return 23;
  }
  Activate(place);
  g_modified = 0;
  return 0;
}

int KV_H30PostureModelInitMask() {
  if (g_activeEntry < 0 || g_activeEntry >= static_cast<int>(g_entries.size())) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "No H30 entries available", MSG_PAR_END);
    return 23;
  }
  KV_H30PostureModelModifyCheck();
  double lower = 0, upper = 0;
  if (KVS_GetH30Limits(&lower, &upper) != KVSERR_OK) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, "KVS_GetH30Limits",
               MSG_PAR_END);
    return 23;
  }
  const Entry& entry = g_entries[g_activeEntry];
  SetText("ST_Min", DMA_text, OneDecimal(lower), false);
  SetText("ST_Max", DMA_text, OneDecimal(upper), false);
  // Whole millimetres: the parts are cut toward zero before the tenths.
  SetSlider(".minvalue", 10 * static_cast<long>(std::trunc(lower)), false);
  SetSlider(".maxvalue", 10 * static_cast<long>(std::trunc(upper)), false);
  SetSlider(".curvalue", 10 * static_cast<long>(std::trunc(entry.value)), true);
  SetText("ET_CurrentValue", DMA_content, OneDecimal(entry.value), true);
  SetText("ET_HPointName", DMA_content, entry.name, true);
  KV_SetCurrentH30ModelNameStr(entry.name.c_str());
  g_modified = 0;
  g_edited = g_active;
  return 0;
}

int KV_H30PostureModelETNameChanged() {
  g_modified = 1;
  return 0;
}

int KV_H30PostureModelETChanged() {
  const std::string text = Content("ET_CurrentValue");
  const long current = SliderValue(".curvalue");
  double value = 0;
  if (!Number(text, &value)) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 43, nullptr, MSG_PAR_END);
    SetText("ET_CurrentValue", DMA_content, OneDecimal(current / 10.0), true);
    return 43;
  }
  const double lower = SliderValue(".minvalue") / 10.0, upper = SliderValue(".maxvalue") / 10.0;
  int rc = 0;
  if (value < lower || value > upper) {
    value = value < lower ? lower : upper;
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 367, nullptr, MSG_PAR_END);
    rc = 367;
  }
  SetText("ET_CurrentValue", DMA_content, OneDecimal(value), true);
  SetSlider(".curvalue", static_cast<long>(std::trunc(value * 10)), true);
  g_modified = 1;
  return rc;
}

int KV_H30PostureModelSBChanged() {
  SetText("ET_CurrentValue", DMA_content, OneDecimal(SliderValue(".curvalue") / 10.0), true);
  g_modified = 1;
  return 0;
}

int KV_H30PostureModelApply() {
  const int place = Walk(g_edited);
  if (place < 0) return 23;
  double value = 0;
  if (!Number(Content("ET_CurrentValue"), &value)) {
    // The slider's tenths, rounded to one decimal as the field shows them.
    StrToDouble(OneDecimal(SliderValue(".curvalue") / 10.0).c_str(), &value);
  }
  Entry& entry = g_entries[place];
  entry.value = value;
  entry.name = Content("ET_HPointName");
  if (g_edited == g_active) KV_SetCurrentH30ModelNameStr(entry.name.c_str());
  g_modified = 0;
  KV_UpdateAnalysis(kUpdateH30Entries);
  return 0;
}

int KV_H30PostureModelModifyCheck() {
  if (g_modified) {
    unsigned pressed = 0;
    KV_ExtMessage(kWindow, KV_SEV_QUERY, "TX_Apply", "TX_KV_Discard", nullptr, nullptr, nullptr,
                  nullptr, 502, 1, &pressed, nullptr, MSG_PAR_END);
    // The answer can apply, which clears the flag itself.
    if (pressed == 1) KV_H30PostureModelApply();
  }
  g_modified = 0;
  return 0;
}

int KV_H30ModelCfgRead(int) {
  g_entries.clear();
  g_activeEntry = -1;
  char token[CFG_TOKEN_BUFFER_SIZE];
  for (;;) {
    if (CFG_GetToken(token) != CFG_TOKEN_WORD) return 2;
    if (IsWord(token, "ENDSECTION")) return 0;
    if (std::strcmp(token, "MEASURE") != 0) return 2;
    if (CFG_GetToken(token) != CFG_TOKEN_EQUALS) return 2;
    const int kind = CFG_GetToken(token);
    if (kind == CFG_TOKEN_NUMBER) continue;  // a value without a name: passed over
    if (kind != CFG_TOKEN_STRING) return 2;
    Entry entry;
    try {
      entry.name = token;
    } catch (const std::bad_alloc&) {
      return 3;
    }
    if (CFG_GetToken(token) != CFG_TOKEN_COMMA) return 2;
    if (CFG_GetToken(token) != CFG_TOKEN_NUMBER) return 2;
    entry.value = TokenNumber(token);
    try {
      g_entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      return 3;
    }
  }
}

int KV_H30ModelCfgWrite(std::FILE* file) {
  if (!file) return 0;
  for (const Entry& entry : g_entries) {
    // The section has no escape for a double quotation mark: a name keeps
    // reading back when its quotation marks are written as apostrophes.
    std::string name = entry.name;
    for (char& c : name)
      if (c == '"') c = '\'';
    std::fprintf(file, "MEASURE = \"%s\", %.1lf\n", name.c_str(), entry.value);
  }
  return 0;
}

int KV_H30EntryCfgRead(int) {
  char token[CFG_TOKEN_BUFFER_SIZE];
  if (CFG_GetToken(token) != CFG_TOKEN_WORD || !IsWord(token, "ACTIVE")) return 2;
  if (CFG_GetToken(token) != CFG_TOKEN_EQUALS) return 2;
  if (CFG_GetToken(token) != CFG_TOKEN_NUMBER) return 2;
  const double number = TokenNumber(token);
  const bool any = !g_entries.empty();
  if (any) {
    // Numbers out of the int range give the nearest end.
    const double whole = std::trunc(number + 0.5);
    g_active = whole > 1e9 ? 1000000000 : (whole < -1e9 ? -1000000000 : static_cast<int>(whole));
    g_active -= 1;
    const int place = Walk(g_active);
    if (place < 0) {
      g_activeEntry = -1;
      return 2;
    }
    g_activeEntry = place;
  }
  if (CFG_GetToken(token) != CFG_TOKEN_WORD || !IsWord(token, "ENDSECTION")) return 2;
  if (any) Activate(g_activeEntry);
  return 0;
}

int KV_H30EntryCfgWrite(std::FILE* file) {
  // A number beyond the list (kept from a refused section, or chosen
  // beyond it) would make the file refused again: the entry the options
  // window shows for it, the last, is written instead.
  const int count = static_cast<int>(g_entries.size());
  const int number = count > 0 && g_active >= count ? count : g_active + 1;
  if (file) std::fprintf(file, "ACTIVE = %d\n", number);
  return 0;
}

int KV_H30PostureModelCount() { return static_cast<int>(g_entries.size()); }
int KV_H30PostureModelActiveIndex() { return g_active; }
void KV_H30PostureModelClear() {
  g_entries.clear();
  g_activeEntry = -1;
  g_modified = 0;
}

}  // extern "C"
