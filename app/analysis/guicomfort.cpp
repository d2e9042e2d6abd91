#include "app/analysis/guicomfort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/posture/restrdef.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_comfort_values.h"
#include "ngkernel/flat_interface/kvs_func_discomfort.h"

namespace {

constexpr const char* kWindow = "W_KV_Comfort";
constexpr int kRows = 11;
const char* const kNames[kRows] = {"Fatigue", "ComfortFeeling", "Nect",        "Shoulders",
                                   "Back",    "Buttocks",       "LeftLeg",     "RightLeg",
                                   "LeftArm", "RightArm",       "SpinalColumn"};
// The groups: the record's summary values, its body regions, the further
// values the discomfort definitions rate (joint motions), the spine.
constexpr int kGroupCount = 4;
const char* const kGroups[kGroupCount] = {"GB_OverallComfort", "GB_BodyParts", "GB_JointMotions",
                                          "GB_Health"};
const char* const kTitles[kGroupCount] = {"ST_OverallComfort", "ST_BodyPartComfort",
                                          "ST_JointMotions", "ST_HealthIndexSpine"};
constexpr int kJointMotionGroup = 2;
// The rows the joint-motion group has (ST_Motion<k>, BI_Motion<k>, ...).
constexpr int kMotionSlots = 12;
// The sample the average character width is measured on (69 characters).
constexpr const char* kSample =
    "ABCDEFGHIJKALMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890.,;:!|";

// The kernel's bit of each row's value.
const long kKnownBit[kRows] = {
    KVS_COMFORT_KNOWN_FATIGUE,   KVS_COMFORT_KNOWN_COMFORT,   KVS_COMFORT_KNOWN_REGION(0),
    KVS_COMFORT_KNOWN_REGION(1), KVS_COMFORT_KNOWN_REGION(2), KVS_COMFORT_KNOWN_REGION(3),
    KVS_COMFORT_KNOWN_REGION(4), KVS_COMFORT_KNOWN_REGION(5), KVS_COMFORT_KNOWN_REGION(6),
    KVS_COMFORT_KNOWN_REGION(7), KVS_COMFORT_KNOWN_HEALTH};

// A further value of the discomfort definitions: its name, the current
// value, and the reference's where the reference holds it.
struct Motion {
  std::string name;
  double current = 0.0;
  bool referenceKnown = false;
  double reference = 0.0;
};

struct State {
  std::vector<Motion> motions;
  double current[kRows] = {};
  double reference[kRows] = {};
  // Which values the discomfort model computed; the others it has no
  // function for show as "no data".
  long currentKnown = 0;
  long referenceKnown = 0;
  bool registered = false;
  tComfortFontMeasure measure = nullptr;
};
State& S() {
  static State s;
  return s;
}

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

const char* GroupOf(int i) { return kGroups[i < 2 ? 0 : i < 10 ? 1 : 3]; }

DM_ID Obj(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}
DM_ID InGroup(int i, const std::string& name) { return Obj(std::string(GroupOf(i)) + "." + name); }

void Place(DM_ID o, int x, int y) {
  if (!o) return;
  BdmSetBoolean(o, DMA_posraster, 0, 0);
  if (x >= 0) BdmSetInteger(o, DMA_xleft, 0, x);
  if (y >= 0) BdmSetInteger(o, DMA_ytop, 0, y);
}
void Visible(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_visible, 0, on ? 1 : 0);
}
void Text(DM_ID o, const std::string& t) {
  if (o) BdmSetString(o, DMA_text, 0, t.c_str());
}
std::string OneDecimal(double v) {
  char t[30];
  StrFromDoubleDP(t, sizeof t, v, 1);
  return t;
}
std::string NoData() {
  const char* t = KV_GetStringFromISA("TX_KV_NoData");
  return t && *t ? t : "no data";
}
bool Known(long mask, int i) { return (mask & kKnownBit[i]) != 0; }

// A bar: x, width (0 hides it), the colour.
void Bar(DM_ID bar, int x, int y, int width, const char* colour) {
  if (!bar) return;
  Place(bar, x, y);
  BdmSetBoolean(bar, DMA_sizeraster, 0, 0);
  BdmSetInteger(bar, DMA_height, 0, 10);
  BdmSetInteger(bar, DMA_width, 0, width > 0 ? width : 1);
  Visible(bar, width > 0);
  if (DM_ID c = KV_FindObject(colour)) {
    BdmSetColor(bar, DMA_bgc, 0, c);
    BdmSetColor(bar, DMA_imagebgc, 0, c);
  }
}

// The window filled for the active manikin (an update: emptied quietly when
// there is none), its values computed, its charts laid out.
int ShowComfort(bool update);
int Compute(long man);
void Layout();

}  // namespace

extern "C" {

void KV_ComfortSetFontMeasure(tComfortFontMeasure measure) { S().measure = measure; }

void comfortFontMetrics(int* height, int* width) {
  int h = 16, w = 6, extent = 0, mh = 0;
  if (S().measure && S().measure(kWindow, kSample, &mh, &extent) == 0 && mh > 0 && extent > 0) {
    h = mh;
    w = extent / static_cast<int>(std::strlen(kSample));
  }
  if (height) *height = h;
  if (width) *width = w;
}

int KV_InitComfort() {
  State& s = S();
  if (!s.registered) {
    KV_AddUpdateFunction(kWindow, 0x48A021, [](int) { ShowComfort(true); });
    s.registered = true;
  }
  return ShowComfort(false);
}

}  // extern "C"

namespace {

int ShowComfort(bool update) {
  State& s = S();
  DM_ID window = KV_FindObject(kWindow);
  const long man = ActiveManikin();
  if (!man && update) {
    // The manikin went (File > New, deleted): the window shows no values
    // and says nothing.
    s.currentKnown = 0;
    s.referenceKnown = 0;
    s.motions.clear();
  } else if (!man) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    Visible(window, false);
    return 10;
  } else if (int rc = Compute(man)) {
    Visible(window, false);
    return rc;
  }
  Layout();
  Visible(window, true);
  return 0;
}

// The comfort values of the manikin and the joint motions his definitions
// rate; 1 when the kernel computes none.
int Compute(long man) {
  State& s = S();
  tComfort c{};
  long known = 0;
  if (KVS_CalcComfortKnown(man, &c, &known) != KVSERR_OK || c.count < 8 || !c.regions) {
    if (c.regions) MemFreeF2(reinterpret_cast<void**>(&c.regions), __FILE__, __LINE__);
    return 1;
  }
  s.current[0] = c.fatigue;
  s.current[1] = c.comfort;
  for (int i = 0; i < 8; ++i) s.current[2 + i] = c.regions[i];
  s.current[10] = c.health;
  s.currentKnown = known;
  MemFreeF2(reinterpret_cast<void**>(&c.regions), __FILE__, __LINE__);

  // What else the definitions rate, by name, with the reference's value.
  s.motions.clear();
  long further = 0;
  if (KVS_GetComfortValueCount(man, &further) != KVSERR_OK) further = 0;
  for (long k = 0; k < further && k < kMotionSlots; ++k) {
    char* name = nullptr;
    Motion m;
    if (KVS_CalcComfortValue(man, k, &name, &m.current) == KVSERR_OK && name != nullptr) {
      m.name = name;
      long held = 0;
      if (KVS_GetReferenceComfortValue(man, name, &held, &m.reference) == KVSERR_OK)
        m.referenceKnown = held == 1;
      s.motions.push_back(m);
    }
    kvsFreeString(&name);
  }
  return 0;
}

// The charts placed and filled from the state.
void Layout() {
  State& s = S();
  DM_ID menu = Obj("MT_Activate");
  const int mode = menu && BdmGetInteger(menu, DMA_activeitem, 0) == 2 ? 2 : 1;
  DM_ID check = Obj("CB_Reference");
  const bool showReference = check && BdmGetBoolean(check, DMA_active, 0);

  // Each group is a chart the view shows as placed here, in pixels: its
  // title, the scale below it, then one row per value (a joint motion's
  // long name on a line of its own above its bar).
  int h = 16, w = 6;
  comfortFontMetrics(&h, &w);
  // The bars start after the labels' column (150 pixels for the headless
  // font), 25 pixels per unit; the values stand after the scale's end.
  const int left = std::max(150, 25 * w), first = left + 230, second = first + 11 * w;
  for (int g = 0; g < kGroupCount; ++g) {
    const std::string group = kGroups[g];
    for (int j = 0; j <= 8; ++j) {
      DM_ID label = Obj(group + ".ST_Scale" + std::to_string(j));
      Text(label, std::to_string(mode == 1 ? j : -8 + 2 * j));
      Place(label, left - w / 2 + 25 * j, h + 6);
      DM_ID mark = Obj(group + ".RE_V_Sep" + std::to_string(j));
      Place(mark, left + 25 * j, 2 * h + 8);
    }
    Place(Obj(group + "." + kTitles[g]), w, 2);
  }
  Visible(Obj(kGroups[kJointMotionGroup]), !s.motions.empty());
  const std::string headings = std::string(kGroups[0]) + ".";
  DM_ID cur = Obj(headings + "ST_Current"), ref = Obj(headings + "ST_Reference"),
        diff = Obj(headings + "ST_Difference");
  if (mode == 1) {
    Place(cur, first, h + 6), Place(ref, second, h + 6);
    Visible(ref, showReference), Visible(diff, false);
  } else {
    Place(diff, first, h + 6), Place(cur, second, h + 6);
    Visible(diff, true), Visible(ref, false);
  }
  Visible(cur, true);
  Visible(check, mode == 1);

  // One row: its label at (w, y), its bars, value and second value at
  // `barY`; `now`/`then` whether the current and the reference value are
  // known.
  auto row = [&](DM_ID label, DM_ID bar, DM_ID refBar, DM_ID value, DM_ID secondValue, int y,
                 int barY, bool now, double current, bool then, double reference) {
    Visible(refBar, mode == 1 && showReference);
    Visible(secondValue, mode == 2 || showReference);
    Place(label, w, y);
    Place(value, first, barY);
    Place(secondValue, second, barY);
    if (mode == 1) {
      Text(value, now ? OneDecimal(current) : NoData());
      Text(secondValue, then ? OneDecimal(reference) : NoData());
      // A value nothing computed has no bar; the scale ends at 8.
      auto width = [](double v) {
        return static_cast<int>(std::floor(25 * std::min(v, 8.0) + 0.5));
      };
      Bar(bar, left, barY, now ? width(current) : 0, "KV_Comfort_Neg_Color");
      if (showReference)
        Bar(refBar, left, barY + 5, then ? width(reference) : 0, "KV_Comfort_Pos_Color");
    } else {
      const bool both = now && then;
      const double d = current - reference;
      Text(value, both ? OneDecimal(d) : NoData());
      Text(secondValue, now ? OneDecimal(current) : NoData());
      const int width =
          both ? static_cast<int>(std::floor(12.5 * std::min(std::fabs(d), 8.0) + 0.5)) : 0;
      Bar(bar, d >= 0 ? left + 100 : left + 100 - width, barY, width,
          d >= 0 ? "KV_Comfort_Pos_Color" : "KV_Comfort_Neg_Color");
    }
  };

  const int step = 3 * h / 2;
  for (int i = 0; i < kRows; ++i) {
    const std::string name = kNames[i];
    const int y = i == 0 || i == 10 ? 3 * h : i == 1 ? 3 * h + step : 3 * h + (i - 2) * step;
    row(InGroup(i, "ST_" + name), InGroup(i, "BI_" + name), InGroup(i, "BI_" + name + "Ref"),
        InGroup(i, "ST_" + name + "Val"), InGroup(i, "ST_" + name + "RefVal"), y, y,
        Known(s.currentKnown, i), s.current[i], Known(s.referenceKnown, i), s.reference[i]);
  }
  const std::string motions = std::string(kGroups[kJointMotionGroup]) + ".";
  for (int k = 0; k < kMotionSlots; ++k) {
    const std::string slot = motions + "ST_Motion" + std::to_string(k);
    DM_ID label = Obj(slot), bar = Obj(motions + "BI_Motion" + std::to_string(k)),
          refBar = Obj(motions + "BI_Motion" + std::to_string(k) + "Ref"),
          value = Obj(slot + "Val"), secondValue = Obj(slot + "RefVal");
    const bool used = k < static_cast<int>(s.motions.size());
    if (!used) {
      for (DM_ID o : {label, bar, refBar, value, secondValue}) Visible(o, false);
      continue;
    }
    const Motion& m = s.motions[static_cast<std::size_t>(k)];
    Text(label, m.name);
    Visible(label, true), Visible(value, true);
    const int y = 3 * h + k * (2 * h + 6);
    row(label, bar, refBar, value, secondValue, y, y + h + 2, true, m.current, m.referenceKnown,
        m.reference);
  }
}

}  // namespace

extern "C" {

int KV_ComfortSetReference() {
  const long man = ActiveManikin();
  if (!man) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  if (KVS_SetReferenceComfort(man) != KVSERR_OK) return 23;
  State& s = S();
  std::memcpy(s.reference, s.current, sizeof s.reference);
  s.referenceKnown = s.currentKnown;
  return KV_InitComfort();
}

}  // extern "C"

double KV_ComfortCurrent(int i) { return i >= 0 && i < kRows ? S().current[i] : 0; }
bool KV_ComfortCurrentKnown(int i) { return i >= 0 && i < kRows && Known(S().currentKnown, i); }
double KV_ComfortReference(int i) { return i >= 0 && i < kRows ? S().reference[i] : 0; }
void KV_ComfortReset() {
  const tComfortFontMeasure m = S().measure;
  S() = State();
  S().measure = m;
}

namespace {
// The force couplings refresh the shown comfort values through this.
struct InstallComfortRefresh {
  InstallComfortRefresh() { KV_RestrDefSetComfortRefresh(KV_InitComfort); }
} g_installComfortRefresh;
}  // namespace
