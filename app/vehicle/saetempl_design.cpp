// The seating reference design: completion by the J1517 relations, the
// compliance check with its error list, the design points, the H-point
// curves of seven percentiles and the accommodation-tool curve, and the
// male:female lists of the windows.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/kvpointselect.h"
#include "app/vehicle/saetempl_internal.h"
#include "base/cm_interface.h"
#include "graphic/bdm.h"
#include "misc/tools/sae_tools.h"

namespace sae {

namespace {

// The position in this table is the curve type handed to the SAE functions and written into the
// object names: 1975 is 0, 1500 is 3 and 1025 is 6. Reordering the entries would change both.
const int kCodes[7] = {1975, 1950, 1900, 1500, 1100, 1050, 1025};

int CurveType(int code) {
  for (int i = 0; i < 7; ++i)
    if (kCodes[i] == code) return i;
  return -1;
}

// Returns 0 for classes 0 and 1, where the relations are used without a ratio. RatioSensitivity
// applies the same class test, so the list can be operated exactly when it is read here.
int DesignRatio(double h30) {
  const int cls = VehicleClass(h30);
  if (cls != 2 && cls != 3) return 0;
  return ItemValue(Obj(kDesignWin, "MT_MaleFemaleRatio"), 1);
}

// Sets the text, picture and colour of one check result. Each control and resource is looked up
// separately, so a missing one is skipped without affecting the others.
void Line(const char* field, const char* image, bool failed, const char* bad, const char* good) {
  if (DM_ID f = Obj(kErrorsWin, (std::string("GB_SAEErrorList.") + field).c_str())) {
    const char* text = KV_GetStringFromISA(failed ? bad : good);
    SetText(f, text ? text : "");
  }
  if (DM_ID i = Obj(kErrorsWin, (std::string("GB_SAEErrorList.") + image).c_str())) {
    if (DM_ID picture = KV_FindObject(failed ? "TI_KV_SaeNOK" : "TI_KV_SaeOK"))
      BdmSetObject(i, DMA_picture, 0, picture);
    if (DM_ID colour = KV_FindObject(failed ? "KV_Error_Color" : "KV_Comfort_Color"))
      BdmSetColor(i, DMA_fgc, 0, colour);
  }
}

// Each line tests one bit; a result of 20, for example, marks the AHP to BoF distance (4) and the
// J1516 line (16). Bits without a line of their own still count in Summary, which is given bits !=
// 0.
void ShowErrors(int bits) {
  Line("ET_ErrorDistAHPBoF", "BI_ErrorDistAHPBoF", bits & 4, "TX_KV_SAEErrorDistAHPBoF",
       "TX_KV_SAENoErrorDistAHPBoF");
  Line("ET_ErrorFootAngle", "BI_ErrorFootAngle", bits & 8, "TX_KV_SAEErrorFootAngle",
       "TX_KV_SAENoErrorFootAngle");
  Line("ET_ErrorSAEHJ1516", "BI_ErrorSAEHJ1516", bits & 16, "TX_KV_SAEErrorSAEJ1516",
       "TX_KV_SAENoErrorSAEJ1516");
  Line("ET_ErrorXZPlane", "BI_ErrorXZPlane", bits & 32, "TX_KV_SAEErrorXYPlane",
       "TX_KV_SAENoErrorXYPlane");
}

void Summary(bool failed) {
  DM_ID f = Obj(kDesignWin, "GB_SAEExtent.ET_CheckSAE_J1516");
  if (!f) return;
  const char* text = KV_GetStringFromISA(failed ? "TX_KV_SAEMatchNot" : "TX_KV_SAEMatch");
  SetText(f, text ? text : "");
  if (DM_ID c = KV_FindObject(failed ? "KV_Ref_Comfort_Color" : "KV_ET_STATUS_Background"))
    BdmSetColor(f, DMA_bgc, 0, c);
}

// H30 or L40 of the design window: 43 keeps the old value, 367 the limit.
void ReadLimited(const char* field, double* value, double low, double high, double lowSet,
                 double highSet) {
  DM_ID f = Obj(kDesignWin, field);
  double v = 0;
  if (!f) return;
  if (!ParseNumber(GetText(f), &v)) {
    Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 43);
  } else {
    // The accepted range may be slightly wider than the value set at the limit. For H30 the bounds
    // are 126.999 and 530.001, but an entry outside them becomes exactly 127 or 530.
    if (v < low || v > high) {
      Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 367);
      v = v < low ? lowSet : highSet;
    }
    *value = v;
  }
  // The field is rewritten in every case, which restores the old value after an unreadable entry.
  // It shows one decimal, while the stored value keeps its full precision.
  SetText(f, Fixed(*value, 1));
}

// The field holds percent and the state a fraction, so 0.5 becomes 0.005, which is also the
// minimum. An unreadable entry leaves the tolerance unchanged.
void ReadTolerance() {
  SAEDesignData& d = G().design;
  DM_ID f = Obj(kDesignWin, "ET_Tolerance");
  double v = 0;
  if (!f) return;
  if (!ParseNumber(GetText(f), &v)) {
    Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 43);
    return;
  }
  if (v * 0.01 < 0.005) {
    Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, 367);
    // The sign is dropped before the minimum is applied: -2 becomes 2 percent, whereas 0.2 and
    // -0.2 both become 0.5 percent.
    if (v < 0) v = -v;
    if (v < 0.5) v = 0.5;
    SetText(f, Fixed(v, 1));
  }
  d.tolerance = v * 0.01;
}

void RatioSensitivity(double h30) {
  const int cls = VehicleClass(h30);
  Sensitive(Obj(kDesignWin, "MT_MaleFemaleRatio"), cls == 2 || cls == 3);
}

// The state set here also matters to RatioListCheck, which unlocks the ratio list only while the
// H-point curve group is sensitive.
void CurveGroups(bool on) {
  Sensitive(Obj(kDisplayWin, "GB_SAE_ATRCurves"), on);
  Sensitive(Obj(kDisplayWin, "GB_SAE_HCurves"), on);
}

// These points are created with family 0, so DeleteFamily does not know them and they have to be
// removed by their fixed names.
void DeleteDesignPoints() {
  for (const char* name : {"SAE_AHP", "SAE_BoF", "SAE_SgRP", "SAE_Reference"})
    KV_UtilDeleteGeoObject(name);
}

void ShowClass(double h30) {
  const int cls = VehicleClass(h30);
  static const char* const kTexts[4] = {"TX_KV_SAEVehicleNoClassA", "TX_KV_SAEVehicleClassA",
                                        "TX_KV_SAEVehicleClassB", "TX_KV_SAEVehicleNoClassB"};
  if (DM_ID f = Obj(kDesignWin, "GB_SAEExtent.ET_SeatHeightVehicleType")) {
    const char* text = KV_GetStringFromISA(kTexts[cls]);
    SetText(f, text ? text : "");
    BdmSetInteger(f, DMA_userdata, 0, cls);
  }
}

// The numbering 1 for AHP, 2 for BoF and anything else for SgRP must agree with DesignGroupOf and
// with the user values registered on initialisation.
t3DPoint* DesignPointOf(void* user) {
  SAEDesignData& d = G().design;
  switch (reinterpret_cast<std::uintptr_t>(user)) {
    case 1:
      return &d.ahp;
    case 2:
      return &d.bof;
    default:
      return &d.sgrp;
  }
}

const char* DesignGroupOf(void* user) {
  switch (reinterpret_cast<std::uintptr_t>(user)) {
    case 1:
      return "GB_SAEExtent.GB_AHP";
    case 2:
      return "GB_SAEExtent.GB_BOF";
    default:
      return "GB_SAEExtent.GB_SGRP";
  }
}

// The picked coordinates are not used here. Code 99 matches none of the special cases, so the
// general path reads all point fields again and checks them without completing the design. Copying
// stays locked until that check passes.
void DesignPointSelect(const double*, void*) {
  Sensitive(Obj(kDesignWin, "PB_CopyDesign"), false);
  KV_SAETemplDesignModified(99);
}

void DesignPointError(int number, void* user) {
  Message(kTemplWin, KV_SEV_ERROR, KV_MB_OK, number);
  ShowPoint(Obj(kDesignWin, DesignGroupOf(user)), *DesignPointOf(user));
}

bool CurveShown() {
  return Checked(Obj(kDisplayWin, "GB_SAE_ATRCurves.CB_ATR")) ||
         Checked(Obj(kDisplayWin, "GB_SAE_HCurves.CB_ShowPercentiles_All")) || G().sw.atr ||
         G().sw.allCurves;
}

}  // namespace

// Values outside 1 to 4 become 0, so the result always fits the single digit used in the curve
// names.
int DisplayRatio() {
  const int r = ItemValue(Obj(kDisplayWin, "MT_MaleFemaleRatio"), G().sw.ratioItem);
  return r >= 1 && r <= 4 ? r : 0;
}

// Draws one percentile curve from the design's SgRP, H30 and L40. AHP and BoF are derived afresh
// with the display window's ratio, so the curve does not use the AHP and BoF stored in the design.
// An unknown code returns 1 and draws nothing.
int DrawHPointCurve(int code) {
  const int type = CurveType(code);
  if (type < 0) return 1;
  const SAEDesignData& d = G().design;
  const int ratio = DisplayRatio();
  // The digits are ratio, curve type and class. Ratio 1, code 1500 and class 2 give "SAE_H30_132".
  const std::string name = "SAE_H30_" + Digit(ratio) + Digit(type) + Digit(VehicleClass(d.h30));
  t3DPoint ahp{}, bof{};
  int found = 0;
  SAE_GetAHPandBOFwithSAEJ1517(d.sgrp.x, d.sgrp.y, d.sgrp.z, d.h30, d.l40, ratio, &ahp, &bof,
                               &found);
  double low = 0, high = 0;
  SAE_GetCurveH30MinMax(d.h30, &low, &high);
  t3DPoint ref{};
  SAE_GetTemplateReferencePoint(d.h30, ahp.x, ahp.y, ahp.z, bof.x, bof.y, bof.z, &ref);
  std::vector<t3DPoint> points(11);
  // Eleven points divide the H30 range into ten equal steps, both ends included. A range from 130
  // to 230 would be sampled at 130, 140 and so on up to 230.
  for (int i = 0; i <= 10; ++i)
    SAE_GetHPointCurvePoint(low + i * (high - low) / 10, ref.x, ref.y, ref.z, type, ratio,
                            &points[static_cast<std::size_t>(i)]);
  kvs_geometry_object r{};
  r.type = GT_POLYLINE;
  r.data.polyline.numOfPoints = 11;
  r.data.polyline.points = points.data();
  CreateContourObject(&r, kFamilyCurves, name, type == 3 || type == 1 ? -1 : 1);
  // The points belong to the vector, so the record has to let go of them before it is destroyed.
  r.data.polyline.numOfPoints = 0;
  r.data.polyline.points = nullptr;
  DestroyGeoObjCont(&r);
  RatioListCheck(0, 0);
  return 0;
}

// Draws the curve over the H30 range and a single point at the current H30, both from the same
// reference point. The window selects whether the placed template or the design supplies position,
// H30 and torso angle.
int DrawToolCurve() {
  const State& g = G();
  DeleteFamily(kFamilyTool);
  const bool templ = ItemValue(Obj(kDisplayWin, "MT_RefPoint"), 0) == 1;
  const t3DPoint base = templ ? g.placed.hpoint : g.design.sgrp;
  const double h30 = templ ? g.templ.h30 : g.design.h30;
  const double angle = templ ? g.placed.torso : g.design.l40;
  const int ratio = DisplayRatio();
  const std::string name = "SAE_ATR_" + Digit(ratio) + Digit(VehicleClass(h30));
  t3DPoint ahp{}, bof{};
  int found = 0;
  SAE_GetAHPandBOFwithSAEJ1517(base.x, base.y, base.z, h30, angle, ratio, &ahp, &bof, &found);
  double low = 0, high = 0;
  SAE_GetCurveH30MinMax(h30, &low, &high);
  t3DPoint ref{};
  SAE_GetTemplateReferencePoint(h30, ahp.x, ahp.y, ahp.z, bof.x, bof.y, bof.z, &ref);
  std::vector<t3DPoint> points(11);
  for (int i = 0; i <= 10; ++i)
    SAE_GetAccomodationToolRefPoint(low + i * (high - low) / 10, ref.x, ref.y, ref.z, ratio,
                                    &points[static_cast<std::size_t>(i)]);
  kvs_geometry_object r{};
  r.type = GT_POLYLINE;
  r.data.polyline.numOfPoints = 11;
  r.data.polyline.points = points.data();
  CreateContourObject(&r, kFamilyTool, name + "C", -4);
  r.data.polyline.numOfPoints = 0;
  r.data.polyline.points = nullptr;
  DestroyGeoObjCont(&r);
  kvs_geometry_object p{};
  p.type = GT_POINT;
  SAE_GetAccomodationToolRefPoint(h30, ref.x, ref.y, ref.z, ratio, &p.data.point);
  CreateContourObject(&p, kFamilyTool, name + "P", -4);
  DestroyGeoObjCont(&p);
  RatioListCheck(0, 0);
  return 0;
}

// Keeps the display window's ratio list in step with the ratio used elsewhere. With flag 0 only
// its sensitivity is updated; with flag 1 a differing ratio above 0 is also taken over and the
// contours are redrawn.
void RatioListCheck(int flag, int ratio) {
  static bool busy = false;
  // The redraw below calls drawing functions that call this function again. The flag makes those
  // inner calls return at once; without it they would nest.
  if (busy) return;
  busy = true;
  State& g = G();
  DM_ID list = Obj(kDisplayWin, "MT_MaleFemaleRatio");
  const int shown = DisplayRatio();
  // The list is locked first and unlocked only if the design's class is 2 or 3, a curve is shown
  // and the curve group is not itself locked.
  Sensitive(list, false);
  bool redraw = false;
  const int cls = VehicleClass(g.design.h30);
  if (cls == 2 || cls == 3) {
    if (flag && ratio != shown && ratio > 0) {
      if (CurveShown()) Message(kDisplayWin, KV_SEV_INFO, KV_MB_OK, 115);
      // List and stored switch are set together, because DisplayRatio consults both. If the list
      // shows 1 and the caller passes 2, both become 2 before anything is redrawn.
      SetActiveItem(list, ratio);
      g.sw.ratioItem = ratio;
      redraw = true;
    }
    DM_ID groups = Obj(kDisplayWin, "GB_SAE_HCurves");
    if (CurveShown() && (!groups || BdmGetBoolean(groups, DMA_sensitive, 0))) Sensitive(list, true);
  }
  if (redraw) {
    KV_SAETemplUpdateParts(4000);
    // Part 1000 draws its curves unconditionally, so the switch is tested here. The other parts
    // test their own switches.
    if (Checked(Obj(kDisplayWin, "GB_SAE_HCurves.CB_ShowPercentiles_All")) || g.sw.allCurves)
      KV_SAETemplUpdateParts(1000);
    KV_SAETemplUpdateParts(2000);
    KV_SAETemplUpdateParts(3000);
    KV_SAETemplWorkspaceUpdate();
  }
  busy = false;
}

}  // namespace sae

using namespace sae;

extern "C" {

// Handles every change in the design window. Codes 40, 2 and 5 stop early after tolerance, H30 or
// L40. Code 0 initialises on its first call. Codes 10, 20 and 30 complete the design from AHP,
// SgRP or BoF. All remaining calls reread the fields and check them.
int KV_SAETemplDesignModified(int what) {
  State& g = G();
  SAEDesignData& d = g.design;
  Colour(3);
  // The design counts as not matching until a check below proves otherwise, so a path that returns
  // early does not leave an outdated match on display.
  Summary(true);
  if (what == 40) {
    ReadTolerance();
    return 0;
  }
  auto disable = [] {
    Sensitive(Obj(kDesignWin, "PB_CopyDesign"), false);
    Sensitive(Obj(kDesignWin, "CB_ShowCalcPoints"), false);
  };
  // A new H30 is checked against the stored points, not against the point fields. Errors clear
  // valid, but a passed check does not set it, and copying stays locked until the general path has
  // run.
  if (what == 2) {
    ReadLimited("GB_SAEExtent.ET_H30", &d.h30, 126.999, 530.001, 127, 530);
    RatioSensitivity(d.h30);
    ReadLimited("GB_SAEExtent.ET_L40", &d.l40, 5, 40, 5, 40);
    ReadTolerance();
    disable();
    int bits = 0;
    SAE_CheckSAECompliance(d.sgrp.x, d.sgrp.y, d.sgrp.z, d.ahp.x, d.ahp.y, d.ahp.z, d.bof.x,
                           d.bof.y, d.bof.z, d.h30, d.l40, d.tolerance, DesignRatio(d.h30), &bits);
    d.errorBits = bits;
    ShowErrors(bits);
    Summary(bits != 0);
    if (bits) d.valid = 0;
    return 0;
  }
  if (what == 5) {
    ReadLimited("GB_SAEExtent.ET_L40", &d.l40, 5, 40, 5, 40);
    Summary(true);
    return 0;
  }
  if (what == 0 && !d.initialised) {
    d.tolerance = 0.005;
    static const char* const kGroups[3] = {"GB_SAEExtent.GB_AHP", "GB_SAEExtent.GB_BOF",
                                           "GB_SAEExtent.GB_SGRP"};
    // The loop index becomes the user value of each group: 0 gives 1 for AHP, 1 gives 2 for BoF
    // and 2 gives 0 for SgRP, which is the numbering DesignPointOf expects.
    for (std::uintptr_t i = 0; i < 3; ++i)
      if (DM_ID group = Obj(kDesignWin, kGroups[i]))
        KV_PointSelectInit(group, DesignPointSelect, nullptr, DesignPointError, nullptr,
                           reinterpret_cast<void*>(i + 1 == 3 ? 0 : i + 1), 0);
    RegisterClearAll();
    ResetSwitches();
    ApplySwitches();
    StartJ941();
    SetText(Obj(kDesignWin, "GB_SAEExtent.ET_H30"), Fixed(d.h30, 1));
    SetText(Obj(kDesignWin, "GB_SAEExtent.ET_L40"), Fixed(d.l40, 1));
    ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_AHP"), d.ahp);
    ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_BOF"), d.bof);
    ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_SGRP"), d.sgrp);
    SetText(Obj(kDesignWin, "ET_Tolerance"), Fixed(d.tolerance * 100, 1));
    d.initialised = 1;
    int bits = 0;
    // Checking an all-zero design fills the error list with a defined starting state before any
    // input exists.
    SAE_CheckSAECompliance(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.005, 0, &bits);
    d.errorBits = bits;
    d.valid = 0;
    ShowErrors(bits);
    Summary(true);
    ShowClass(d.h30);
    disable();
    CurveGroups(d.valid != 0);
    return 0;
  }
  ReadLimited("GB_SAEExtent.ET_H30", &d.h30, 126.999, 530.001, 127, 530);
  RatioSensitivity(d.h30);
  ReadLimited("GB_SAEExtent.ET_L40", &d.l40, 5, 40, 5, 40);
  // The fields are read into copies. If one point cannot be read, the function returns its code
  // with all three stored points unchanged; H30 and L40 have been stored by then.
  t3DPoint sgrp = d.sgrp, ahp = d.ahp, bof = d.bof;
  if (DM_ID group = Obj(kDesignWin, "GB_SAEExtent.GB_SGRP"))
    if (int rc = KV_GetPointFromETs(group, &sgrp)) return rc;
  if (DM_ID group = Obj(kDesignWin, "GB_SAEExtent.GB_AHP"))
    if (int rc = KV_GetPointFromETs(group, &ahp)) return rc;
  if (DM_ID group = Obj(kDesignWin, "GB_SAEExtent.GB_BOF"))
    if (int rc = KV_GetPointFromETs(group, &bof)) return rc;
  const int ratio = DesignRatio(d.h30);
  // One point is the anchor and the other two are computed from it: code 10 starts from AHP, 20
  // from SgRP and 30 from BoF. The computed points overwrite what was read from their fields.
  if (what == 10 || what == 20 || what == 30) {
    int found = 0;
    if (what == 10)
      SAE_GetSgRPandBoFwithSAEJ1517(ahp.x, ahp.y, ahp.z, d.h30, d.l40, ratio, &sgrp, &bof);
    else if (what == 20)
      SAE_GetAHPandBOFwithSAEJ1517(sgrp.x, sgrp.y, sgrp.z, d.h30, d.l40, ratio, &ahp, &bof, &found);
    else
      SAE_GetSgRPandAHPwithSAEJ1517(bof.x, bof.y, bof.z, d.h30, d.l40, ratio, &sgrp, &ahp);
    Sensitive(Obj(kDesignWin, "PB_CopyDesign"), true);
    Sensitive(Obj(kDesignWin, "CB_ShowCalcPoints"), true);
  }
  // The tolerance is read just before the check, so that an entry not yet taken over already
  // applies to it.
  ReadTolerance();
  int bits = 0;
  SAE_CheckSAECompliance(sgrp.x, sgrp.y, sgrp.z, ahp.x, ahp.y, ahp.z, bof.x, bof.y, bof.z, d.h30,
                         d.l40, d.tolerance, ratio, &bits);
  d.errorBits = bits;
  ShowErrors(bits);
  Summary(bits != 0);
  Sensitive(Obj(kDesignWin, "PB_CopyDesign"), bits == 0);
  Sensitive(Obj(kDesignWin, "CB_ShowCalcPoints"), bits == 0);
  d.sgrp = sgrp;
  d.ahp = ahp;
  d.bof = bof;
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_SGRP"), sgrp);
  SetText(Obj(kDesignWin, "GB_SAEExtent.ET_H30"), Fixed(d.h30, 1));
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_AHP"), ahp);
  ShowPoint(Obj(kDesignWin, "GB_SAEExtent.GB_BOF"), bof);
  ShowClass(d.h30);
  const int cls = VehicleClass(d.h30);
  CurveGroups(cls == 1 || cls == 2);
  RatioSensitivity(d.h30);
  // A design with errors locks the curve groups and removes the curves already drawn, since they
  // would belong to values that no longer hold.
  if (bits) {
    CurveGroups(false);
    DeleteFamily(kFamilyCurves);
    DeleteFamily(kFamilyTool);
    d.valid = 0;
  } else {
    // Curves are refreshed only when a template is loaded or exists. The design becomes valid in
    // either case.
    if (g.placed.loaded || TemplateExists()) {
      CurveGroups(true);
      if (Checked(Obj(kDisplayWin, "GB_SAE_HCurves.CB_ShowPercentiles_All")) || g.sw.allCurves)
        KV_SAETemplUpdateParts(1000);
      KV_SAETemplUpdateParts(2000);
    }
    d.valid = 1;
  }
  // This has to follow the CurveGroups calls, because RatioListCheck looks at the sensitivity they
  // set.
  RatioListCheck(1, ratio);
  d.showPoints = Checked(Obj(kDesignWin, "CB_ShowCalcPoints")) ? 1 : d.showPoints;
  if (!Checked(Obj(kDesignWin, "CB_ShowCalcPoints")) || bits) {
    DeleteDesignPoints();
  } else {
    t3DPoint ref{};
    SAE_GetTemplateReferencePoint(d.h30, ahp.x, ahp.y, ahp.z, bof.x, bof.y, bof.z, &ref);
    // The four names are fixed, so the previous points must be gone before new ones can be created
    // under the same names.
    DeleteDesignPoints();
    const struct {
      const char* name;
      t3DPoint p;
      int colour;
    } points[4] = {
        {"SAE_AHP", ahp, 3}, {"SAE_BoF", bof, 4}, {"SAE_SgRP", sgrp, 5}, {"SAE_Reference", ref, 6}};
    for (const auto& e : points) {
      kvs_geometry_object r{};
      r.type = GT_POINT;
      r.data.point = e.p;
      CreateContourObject(&r, 0, e.name, e.colour);
      DestroyGeoObjCont(&r);
    }
  }
  KV_SAETemplWorkspaceUpdate();
  return 0;
}

}  // extern "C"
