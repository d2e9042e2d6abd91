#include "app/analysis/guicomfort.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/posture/restrdef.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_discomfort.h"

namespace {

constexpr const char* kWindow = "W_KV_Comfort";
constexpr int kRows = 11;
const char* const kNames[kRows] = {"Fatigue", "ComfortFeeling", "Nect",        "Shoulders",
                                   "Back",    "Buttocks",       "LeftLeg",     "RightLeg",
                                   "LeftArm", "RightArm",       "SpinalColumn"};
const char* const kGroups[3] = {"GB_OverallComfort", "GB_BodyParts", "GB_Health"};
const char* const kTitles[3] = {"ST_OverallComfort", "ST_BodyPartComfort", "ST_HealthIndexSpine"};
// The sample the average character width is measured on (69 characters).
constexpr const char* kSample =
    "ABCDEFGHIJKALMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890.,;:!|";

// The kernel's bit of each row's value.
const long kKnownBit[kRows] = {
    KVS_COMFORT_KNOWN_FATIGUE,   KVS_COMFORT_KNOWN_COMFORT,   KVS_COMFORT_KNOWN_REGION(0),
    KVS_COMFORT_KNOWN_REGION(1), KVS_COMFORT_KNOWN_REGION(2), KVS_COMFORT_KNOWN_REGION(3),
    KVS_COMFORT_KNOWN_REGION(4), KVS_COMFORT_KNOWN_REGION(5), KVS_COMFORT_KNOWN_REGION(6),
    KVS_COMFORT_KNOWN_REGION(7), KVS_COMFORT_KNOWN_HEALTH};

struct State {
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

const char* GroupOf(int i) { return kGroups[i < 2 ? 0 : i < 10 ? 1 : 2]; }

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
    KV_AddUpdateFunction(kWindow, 0x48A021, [](int) { KV_InitComfort(); });
    s.registered = true;
  }
  DM_ID window = KV_FindObject(kWindow);
  const long man = ActiveManikin();
  if (!man) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    Visible(window, false);
    return 10;
  }
  tComfort c{};
  long known = 0;
  if (KVS_CalcComfortKnown(man, &c, &known) != KVSERR_OK || c.count < 8 || !c.regions) {
    if (c.regions) MemFreeF2(reinterpret_cast<void**>(&c.regions), __FILE__, __LINE__);
    Visible(window, false);
    return 1;
  }
  s.current[0] = c.fatigue;
  s.current[1] = c.comfort;
  for (int i = 0; i < 8; ++i) s.current[2 + i] = c.regions[i];
  s.current[10] = c.health;
  s.currentKnown = known;
  MemFreeF2(reinterpret_cast<void**>(&c.regions), __FILE__, __LINE__);

  DM_ID menu = Obj("MT_Activate");
  const int mode = menu && BdmGetInteger(menu, DMA_activeitem, 0) == 2 ? 2 : 1;
  DM_ID check = Obj("CB_Reference");
  const bool showReference = check && BdmGetBoolean(check, DMA_active, 0);

  int h = 16, w = 6;
  comfortFontMetrics(&h, &w);
  for (int g = 0; g < 3; ++g) {
    const std::string group = kGroups[g];
    for (int j = 0; j <= 8; ++j) {
      DM_ID label = Obj(group + ".ST_Scale" + std::to_string(j));
      Text(label, std::to_string(mode == 1 ? j : -8 + 2 * j));
      Place(label, 150 - w / 2 + 25 * j, h);
      DM_ID mark = Obj(group + ".RE_V_Sep" + std::to_string(j));
      Place(mark, 150 + 25 * j, 2 * h);
    }
    Place(Obj(group + "." + kTitles[g]), w, h);
  }
  DM_ID cur = Obj("ST_Current"), ref = Obj("ST_Reference"), diff = Obj("ST_Difference");
  Place(check, 510, h);
  for (DM_ID o : {cur, ref, diff}) Place(o, -1, h);
  if (mode == 1) {
    Place(cur, 380, -1), Place(ref, 440, -1);
    Visible(ref, showReference), Visible(diff, false);
  } else {
    Place(diff, 380, -1), Place(cur, 440, -1);
    Visible(diff, true), Visible(ref, false);
  }
  Visible(cur, true);
  Visible(check, mode == 1);

  const int step = 3 * h / 2;
  for (int i = 0; i < kRows; ++i) {
    const std::string name = kNames[i];
    DM_ID label = InGroup(i, "ST_" + name), bar = InGroup(i, "BI_" + name),
          refBar = InGroup(i, "BI_" + name + "Ref"), value = InGroup(i, "ST_" + name + "Val"),
          second = InGroup(i, "ST_" + name + "RefVal");
    Visible(refBar, mode == 1 && showReference);
    Visible(second, mode == 2 || showReference);
    const bool now = Known(s.currentKnown, i), then = Known(s.referenceKnown, i);
    if (mode == 1) {
      const int y = i == 0 || i == 10 ? 3 * h : i == 1 ? 3 * h + step : 3 * h + (i - 2) * step;
      Text(value, now ? OneDecimal(s.current[i]) : NoData());
      Text(second, then ? OneDecimal(s.reference[i]) : NoData());
      Place(label, -1, y);
      Place(value, 380, y);
      Place(second, 440, y);
      // A value nothing computed has no bar.
      Bar(bar, 150, y, now ? static_cast<int>(std::floor(25 * s.current[i] + 0.5)) : 0,
          "KV_Comfort_Neg_Color");
      if (showReference)
        Bar(refBar, 150, y + 5, then ? static_cast<int>(std::floor(25 * s.reference[i] + 0.5)) : 0,
            "KV_Comfort_Pos_Color");
    } else {
      const bool both = now && then;
      const double d = s.current[i] - s.reference[i];
      Text(value, both ? OneDecimal(d) : NoData());
      Text(second, now ? OneDecimal(s.current[i]) : NoData());
      const int width = both ? static_cast<int>(std::floor(12.5 * std::fabs(d) + 0.5)) : 0;
      const int y = bar ? static_cast<int>(BdmGetInteger(bar, DMA_ytop, 0)) : -1;
      Bar(bar, d >= 0 ? 250 : 250 - width, y, width,
          d >= 0 ? "KV_Comfort_Pos_Color" : "KV_Comfort_Neg_Color");
    }
  }
  Visible(window, true);
  return 0;
}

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
