// The SAE template windows: switches and their defaults, the input mode,
// the point picks of the template window and the reset of the program's
// clear-all.
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/toolkit/kvpointselect.h"
#include "app/vehicle/saetempl_internal.h"
#include "graphic/bdm.h"

namespace sae {

namespace {

// Resolves a check box inside the defaults group of kDisplayWin; the argument is the box's name
// alone, without its group.
DM_ID Defaults(const char* box) {
  return Obj(kDisplayWin, (std::string("GB_SAEDetailsDefaults.") + box).c_str());
}

// The pick callbacks only forward the point to the KV_SAETempl setters. They do not write to the
// dialog or use the user pointer.
void HPointPicked(const double* point, void*) { KV_SAETemplSetHPoint(point); }

void HeelPicked(const double* point, void*) { KV_SAETemplSetHeelPoint(point); }

// Reports the refusal under its message number, then shows the stored point again, so the fields
// go back to the value the module still holds instead of the refused input.
void HPointRefused(int number, void*) {
  Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, number);
  ShowPoint(Obj(kTemplWin, "GB_Always.GB_HPoint"), G().templ.hpoint);
}

void HeelRefused(int number, void*) {
  Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, number);
  ShowPoint(Obj(kTemplWin, "GB_Indirect.GB_HeelPoint"), G().templ.heel);
}

void ClearAll(void*) { Reset(); }

}  // namespace

// Changes only the switches in memory; the dialog keeps its old picture until ApplySwitches runs.
void ResetSwitches() { G().sw = Switches(); }

// Writes the stored switches into the dialog and mirrors ReadSwitches object by object. A new
// switch needs a line in both, or it is shown but not read back, or the reverse.
void ApplySwitches() {
  const Switches& s = G().sw;
  SetChecked(Defaults("CB_ShowTorso"), s.torso);
  SetChecked(Defaults("CB_ShowLowerLeg"), s.lowerLeg);
  SetChecked(Defaults("CB_ShowFoot"), s.foot);
  SetChecked(Defaults("CB_ShowLeg"), s.leg);
  SetChecked(Obj(kJ941Win, "CB_ShowHeadroom"), s.headroom);
  SetActiveItem(Obj(kJ941Win, "GB_SAEDetailsHeadroom.MT_HeadroomPercentil"), s.headroomItem);
  SetChecked(Obj(kJ941Win, "CB_ShowEyeEllipse"), s.eye);
  SetChecked(Obj(kJ941Win, "GB_SAEDetailsEye.CB_ShowPivotPoints"), s.pivot);
  SetChecked(Obj(kJ941Win, "GB_SAEDetailsEye.CB_ShowEyePoints"), s.eyePoints);
  SetActiveItem(Obj(kJ941Win, "GB_SAEDetailsEye.MT_EyePercentil"), s.eyeItem);
  SetChecked(Obj(kDisplayWin, "GB_SAE_ATRCurves.CB_ATR"), s.atr);
  SetChecked(Obj(kDisplayWin, "GB_SAE_HCurves.CB_ShowPercentiles_All"), s.allCurves);
  SetActiveItem(Obj(kJ941Win, "GB_Misc.MT_SeatTrackTravel"), s.travelItem);
  SetActiveItem(Obj(kDisplayWin, "MT_MaleFemaleRatio"), s.ratioItem);
  // The side is stored as -1 or 1 but listed as item 2 or 1: -1 selects item 2, and ReadSwitches
  // turns item 2 back into -1. Other stored values show item 1 and are read back as 1.
  SetActiveItem(Obj(kJ941Win, "GB_Misc.MT_LeftRightDrive"), s.side == -1 ? 2 : 1);
}

// The dialog's switches into the module's (where the objects exist).
void ReadSwitches() {
  Switches& s = G().sw;
  // A missing object leaves the stored switch as it was, so reading without the window does not
  // clear the settings.
  auto box = [](DM_ID object, int* value) {
    if (object) *value = Checked(object) ? 1 : 0;
  };
  auto item = [](DM_ID object, int* value) {
    if (object) *value = ItemValue(object, *value);
  };
  box(Defaults("CB_ShowTorso"), &s.torso);
  box(Defaults("CB_ShowLeg"), &s.leg);
  box(Defaults("CB_ShowLowerLeg"), &s.lowerLeg);
  box(Defaults("CB_ShowFoot"), &s.foot);
  box(Obj(kJ941Win, "CB_ShowHeadroom"), &s.headroom);
  box(Obj(kJ941Win, "CB_ShowEyeEllipse"), &s.eye);
  box(Obj(kJ941Win, "GB_SAEDetailsEye.CB_ShowPivotPoints"), &s.pivot);
  box(Obj(kJ941Win, "GB_SAEDetailsEye.CB_ShowEyePoints"), &s.eyePoints);
  box(Obj(kDisplayWin, "GB_SAE_ATRCurves.CB_ATR"), &s.atr);
  box(Obj(kDisplayWin, "GB_SAE_HCurves.CB_ShowPercentiles_All"), &s.allCurves);
  item(Obj(kJ941Win, "GB_SAEDetailsHeadroom.MT_HeadroomPercentil"), &s.headroomItem);
  item(Obj(kJ941Win, "GB_SAEDetailsEye.MT_EyePercentil"), &s.eyeItem);
  item(Obj(kJ941Win, "GB_Misc.MT_SeatTrackTravel"), &s.travelItem);
  item(Obj(kDisplayWin, "MT_MaleFemaleRatio"), &s.ratioItem);
  if (DM_ID side = Obj(kJ941Win, "GB_Misc.MT_LeftRightDrive"))
    s.side = ActiveItem(side) == 2 ? -1 : 1;
}

// Stores the mode and makes the dialog follow it. With direct true, the H point, foot, hip and
// knee angle groups accept input and GB_Indirect does not; with false it is the other way round.
void SetInputMode(bool direct) {
  G().templ.indirect = direct ? 0 : 1;
  SetChecked(Obj(kTemplWin, "RB_Direct"), direct);
  SetChecked(Obj(kTemplWin, "RB_Indirect"), !direct);
  // Picks are cancelled in both point groups, since one started in the former mode could otherwise
  // still deliver its point after the switch.
  KV_PointSelectCancel(Obj(kTemplWin, "GB_Always.GB_HPoint"));
  Sensitive(Obj(kTemplWin, "GB_Always.GB_HPoint"), direct);
  Sensitive(Obj(kTemplWin, "GB_Indirect"), !direct);
  KV_PointSelectCancel(Obj(kTemplWin, "GB_Indirect.GB_HeelPoint"));
  Sensitive(Obj(kTemplWin, "GB_Always.GB_FootAngle"), direct);
  Sensitive(Obj(kTemplWin, "GB_Direct.GB_HipAngle"), direct);
  Sensitive(Obj(kTemplWin, "GB_Direct.GB_KneeAngle"), direct);
}

// The radio button decides while it exists; the stored flag answers when there is no such object.
bool IndirectMode() {
  DM_ID rb = Obj(kTemplWin, "RB_Indirect");
  return rb ? Checked(rb) : G().templ.indirect != 0;
}

// The flag in the shared state keeps the callback from being registered twice, which would risk
// running Reset more than once per clear-all.
void RegisterClearAll() {
  State& g = G();
  if (g.clearRegistered) return;
  g.clearRegistered = true;
  KV_RegisterClearAllCallback(ClearAll, nullptr);
}

// Puts the design data and switches back to their defaults, then brings the dialog into line and
// hides the windows. It works on the shared state through references, so each assignment takes
// effect at once.
void Reset() {
  State& g = G();
  MenuState(false);
  KV_SAETemplCopy(3);
  SAEDesignData& d = g.design;
  d.sgrp = d.ahp = d.bof = {0, 0, 0};
  d.h30 = 266;
  d.l40 = 25;
  d.tolerance = 0.005;
  d.reference = 0;
  SetText(Obj(kDesignWin, "GB_SAEExtent.ET_H30"), Fixed(d.h30, 1));
  SetText(Obj(kDesignWin, "GB_SAEExtent.ET_L40"), Fixed(d.l40, 1));
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_SGRP"), d.sgrp);
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_AHP"), d.ahp);
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_BOF"), d.bof);
  SetText(Obj(kDesignWin, "ET_Tolerance"), "0.5");
  ResetSwitches();
  d.showPoints = 0;
  SetChecked(Obj(kDesignWin, "CB_ShowCalcPoints"), d.showPoints);
  // The three radio buttons must agree with d.reference, set to 0 above, which goes with
  // RB_RefSgRP.
  SetChecked(Obj(kDesignWin, "GB_SAECalc.RB_RefAHP"), false);
  SetChecked(Obj(kDesignWin, "GB_SAECalc.RB_RefBoF"), false);
  SetChecked(Obj(kDesignWin, "GB_SAECalc.RB_RefSgRP"), true);
  Sensitive(Obj(kDesignWin, "PB_CopyTemplate"), false);
  // Has to come after ResetSwitches, as it shows whatever the shared state holds at this moment.
  ApplySwitches();
  for (const char* w : {kTemplWin, kDesignWin, kDisplayWin, kErrorsWin}) Visible(Obj(w, ""), false);
}

}  // namespace sae

using namespace sae;

extern "C" {

// The pick setup runs once per program run, while StartJ941 runs on every call. The flag is set
// before the groups are looked up, so a group missing at the first call is not tried again later.
int KV_SAETemplInit(void) {
  State& g = G();
  if (!g.templInit) {
    g.templInit = true;
    if (DM_ID h = Obj(kTemplWin, "GB_Always.GB_HPoint"))
      KV_PointSelectInit(h, HPointPicked, nullptr, HPointRefused, nullptr, nullptr, 0);
    if (DM_ID heel = Obj(kTemplWin, "GB_Indirect.GB_HeelPoint"))
      KV_PointSelectInit(heel, HeelPicked, nullptr, HeelRefused, nullptr, nullptr, 0);
    RegisterClearAll();
  }
  StartJ941();
  return 0;
}

}  // extern "C"
