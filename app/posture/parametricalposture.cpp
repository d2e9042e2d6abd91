/*
 * Computes a posture from targets for body points, element axes and the torso angle, which the
 * user enters in two dialog tables and an angle field. The tables are the storage of the targets:
 * reading, mirroring, comparing and drawing all start from their cells, while State holds the
 * reference frame, the display names, the torso angle and the handles of what is drawn. KV_PPStart
 * reads the tables and KV_PPComputePosture replaces the manikin's task by temporary restrictions,
 * moves it, puts the task back and colours the cells by what was reached. Analysis updates call
 * back into the window to refresh values that are not active.
 */
#include "app/posture/parametricalposture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvutil.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/kvpointselect.h"
#include "base/cm_interface.h"
#include "base/kgsconvutil.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "graphic/bdm.h"
#include "graphic/kdsarc.h"
#include "graphic/kdsdistl.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsmanikin.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/properties.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Installed by KV_ParamPostureSetStopAutoMove (the header says by whom).
int (*g_stopAutoMove)(void) = nullptr;
}  // namespace

// The function installed here is the one KV_PPStop calls to end a running movement.
extern "C" void KV_ParamPostureSetStopAutoMove(int (*stopAutoMove)(void)) {
  g_stopAutoMove = stopAutoMove;
}

namespace {

// Called with 2 after a symmetric computation; without an installed function the computed posture
// stays as it is.
int (*g_makeSymmetrical)(int side) = nullptr;

constexpr const char* kWindow = "W_KV_ParametricalPosture";
constexpr const char* kPointTable = "W_KV_ParametricalPosture.GB_Parameter.TF_BodyPoints";
constexpr const char* kElementTable = "W_KV_ParametricalPosture.GB_Parameter.TF_BodyElements";
constexpr const char* kUnknown = "[unknown]";
constexpr const char* kBackground = "KV_TF_Background";
constexpr const char* kGreen = "BaseGui_Color_Green";
constexpr const char* kRed = "BaseGui_Color_Red";
constexpr double kPi = 3.14159265358979323846;
// The first two are the greatest deviations at which a target counts as reached, the angle in
// degrees. The mirror tolerance is far smaller, as it compares numbers read from cell texts and
// has to absorb rounding alone.
constexpr double kPointTolerance = 0.1, kAngleTolerance = 0.1, kMirrorTolerance = 0.00001;

// The point marked as pre-adjustment point and the display text it had before. An empty former
// text means that the name had no entry, so removing the mark erases the entry.
struct DisplayedName {
  std::string name, former;
};

// Gender and shoe of the manikin seen last; KV_PPManikinChanged compares them to decide whether
// the tables must be built anew.
struct SavedState {
  long gender = GENDER_UNKNOWN;
  std::string shoe;
  bool hasShoe = false;
};

// initManikin is the manikin of the last opening, seenManikin that of the last update; both are -1
// for none. The torso angle here is the value used in the computation, the field shows it rounded.
// The display handles are owned here and must be released through the KV_PPShow functions before
// the State is replaced.
struct State {
  PPReferenceFrame frame;
  std::map<std::string, std::string> displayNames;
  std::map<std::string, std::string> pairs;  // left -> right
  DisplayedName marked;
  bool firstOpening = true;
  long initManikin = -1, seenManikin = -1;
  bool noStateSaved = true;
  SavedState saved;
  double torsoAngle = 0.0;
  // Display objects.
  std::map<std::string, long> planes;  // name -> store identifier
  std::vector<KDS_DistanceLineHandle> pointLines;
  std::vector<int> vectors;
  std::vector<KDS_DistanceLineHandle> vectorLabels;
  int arc = 0;
};
State& S() {
  static State s;
  return s;
}

DM_ID Obj(const char* path) { return KV_FindObject(path); }
DM_ID Sub(const char* sub) { return KV_FindObject((std::string(kWindow) + "." + sub).c_str()); }
DM_ID PointTable() { return Obj(kPointTable); }
DM_ID ElementTable() { return Obj(kElementTable); }

// Gives -1 for no manikin, a failed call and an id of 0 or less, so callers may test for either -1
// or <= 0.
long ActiveManikin() {
  long id = -1;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : -1;
}

// A check box that is missing in the dialog counts as switched off.
bool Switch(const char* name) {
  DM_ID box = Sub((std::string("GB_Parameter.") + name).c_str());
  return box && BdmGetBoolean(box, DMA_active, 0);
}

std::string Txt(const char* name) {
  const char* t = KV_GetStringFromISA(name);
  return t ? t : kUnknown;
}

void Show(long number, const char* parameter = nullptr) {
  if (parameter)
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, parameter,
               MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

std::string Cell(DM_ID table, int row, int column) {
  const char* s =
      BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column));
  return s ? s : "";
}
void SetCell(DM_ID table, int row, int column, const std::string& text) {
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                  text.c_str());
}
// Each row carries its kernel name in the user data of column 1. The visible text in column 1 is a
// translated display name and is no key for lookups.
std::string RowName(DM_ID table, int row) {
  const char* s = BdmGetStringIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 1);
  return s ? s : "";
}
void SetRowName(DM_ID table, int row, const std::string& name) {
  BdmSetStringIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 1, name.c_str());
  if (DM_Attribute a = KV_GetUserAttribute(".toolhelp"))
    BdmSetString(table, a, static_cast<DM_UInt>(row), name.c_str());
}
void SetFlag(DM_ID table, int row, int column, bool on) {
  BdmSetBooleanIdx(table, DMA_userdata, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                   on ? 1 : 0);
}
int RowCount(DM_ID table) { return table ? BdmGetInteger(table, DMA_rowcount, 0) : 0; }

// Gives "-" for a value that is not finite. With one digit the limit is 0.05: -0.04 is set to 0
// and gives "0.0", while -0.06 gives "-0.1".
std::string Fixed(double v, int digits) {
  if (!std::isfinite(v)) return "-";
  if (std::fabs(v) < 0.5 * std::pow(10.0, -digits)) v = 0.0;  // no "-0.0"
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// The value is written on success only, so a caller keeps its former number after a refused text.
bool ReadNumber(const std::string& text, double* value) {
  double v = 0;
  if (StrToDouble(text.c_str(), &v) != 0 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// A direction text "a e": both numbers, a in [-180, 180], e in [-90, 90].
bool ReadAngles(const std::string& text, double* a, double* e) {
  double x = 0, y = 0;
  // The extra character catches text after the second number: "10 20 x" makes three conversions
  // and is refused, while "10 20" with trailing blanks still makes two.
  char rest = 0;
  if (std::sscanf(text.c_str(), "%lf %lf %c", &x, &y, &rest) != 2) return false;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  if (x < -180.0 || x > 180.0 || y < -90.0 || y > 90.0) return false;
  *a = x;
  *e = y;
  return true;
}
std::string AnglesText(double a, double e) { return Fixed(a, 2) + " " + Fixed(e, 2); }
std::string DirectionText(const t3DVector& d) {
  double a = 0, e = 0;
  KV_PPDirectionToAngles(d, &a, &e);
  return AnglesText(a, e);
}
bool ReadDirection(const std::string& text, t3DVector* d) {
  double a = 0, e = 0;
  if (!ReadAngles(text, &a, &e)) return false;
  *d = KV_PPAnglesToDirection(a, e);
  return true;
}

bool BodyPoint(long manikin, const std::string& name, t3DPoint* world) {
  if (manikin <= 0) return false;
  long id = 0;
  return KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &id) == KVSERR_OK &&
         KVS_GetBodyPointCoords(manikin, id, world) == KVSERR_OK;
}
// The axes come in the order tangent, normal, binormal, which is the order of kAxisLetters and of
// table columns 2 to 4. The code relies on this shared index.
bool ElementAxes(long manikin, const std::string& name, t3DPoint* origin, t3DVector axes[3]) {
  if (manikin <= 0) return false;
  long id = 0;
  return KVS_MapName2Id(manikin, MPM_ELEMENT, name.c_str(), &id) == KVSERR_OK &&
         KVS_GetElementCoordSys(manikin, id, origin, &axes[0], &axes[1], &axes[2]) == KVSERR_OK;
}

std::string TakeKernelText(char* text) {
  std::string out = text ? text : "";
  if (text) kvsFreeString(&text);
  return out;
}
// False for a manikin without such a point and for an empty name as well; the kernel's text is
// freed in each case.
bool PreAdjustmentPoint(long manikin, std::string* name) {
  if (manikin <= 0) return false;
  char* text = nullptr;
  if (KVS_GetPreAdjustmentPoint(manikin, &text) != KVSERR_OK || !text) {
    if (text) kvsFreeString(&text);
    return false;
  }
  *name = TakeKernelText(text);
  return !name->empty();
}

// The activity text in column 5 lists the active coordinates or axes by these letters; letter i
// belongs to column 2 + i.
const char* const kPointLetters = "xyz";
const char* const kAxisLetters = "TNB";
bool IsPointTable(DM_ID table) { return table && table == PointTable(); }
const char* Letters(DM_ID table) { return IsPointTable(table) ? kPointLetters : kAxisLetters; }
// Only the presence of the letter counts, not its place: "x z" and "zx" both make x and z active.
bool Active(const std::string& activity, char letter) {
  return activity.find(letter) != std::string::npos;
}

// The fixed point rows (name, display text object); the heel points are
// the manikin's.
struct FixedRow {
  const char* name;
  const char* text;
};
// KV_PPFillPointTable relies on there being ten entries here to recognise an eleventh name as the
// pre-adjustment point. Changing the number of rows needs the same change there.
const FixedRow kPointRows[] = {
    {nullptr, "TX_KV_RightHeelPoint"}, {"GKNR", "TX_KV_RightKneeJoint"},
    {nullptr, "TX_KV_LeftHeelPoint"},  {"GKNL", "TX_KV_LeftKneeJoint"},
    {"GELR", "TX_KV_RightElbowJoint"}, {"RG1R_0_6", "TX_KV_RightGraspingPoint"},
    {"GELL", "TX_KV_LeftElbowJoint"},  {"RG1L_0_6", "TX_KV_LeftGraspingPoint"},
    {"GAUM", "TX_KV_EyePoint"},        {"PFIX", "TX_KV_FixationPoint2"}};
const FixedRow kElementRows[] = {{"FUR", "TX_KV_RightFoot"}, {"FUL", "TX_KV_LeftFoot"},
                                 {"HAR", "TX_KV_RightHand"}, {"HAL", "TX_KV_LeftHand"},
                                 {"KO", "TX_KV_Head"},       {"SEH", "TX_KV_VisionLine"}};

void FillDisplayNames() {
  State& s = S();
  s.displayNames.clear();
  for (const FixedRow& r : kPointRows)
    if (r.name) s.displayNames[r.name] = Txt(r.text);
  for (const FixedRow& r : kElementRows) s.displayNames[r.name] = Txt(r.text);
}
// Names of left and right partners that do not contain "Left" or "Right". Other names are paired
// by exchanging those words in KV_PPFindPartnerRow.
void FillPairs() {
  S().pairs = {{"FUL_3_5", "FUR_3_5"},   {"GKNL", "GKNR"}, {"GELL", "GELR"},
               {"RG1L_0_6", "RG1R_0_6"}, {"FUL", "FUR"},   {"HAL", "HAR"}};
}

// Fills the frame, the pairs and the display names; without it lookups give "[unknown]" and the
// named pairs are not mirrored.
void InitModule() {
  State& s = S();
  s.frame = PPReferenceFrame{};
  FillPairs();
  FillDisplayNames();
}

// Shows the wait cursor until the end of the scope, so that every return path of the callbacks
// resets it.
struct WaitCursor {
  WaitCursor() { KV_SetGUIWaitCursor(1); }
  ~WaitCursor() { KV_SetGUIWaitCursor(0); }
};

void UpdateManikinDisplay(long manikin) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
}

DM_ID Colour(const char* name) { return KV_FindObject(name); }
void SetCellColour(DM_ID table, int row, int column, const char* colour) {
  if (DM_ID c = Colour(colour))
    BdmSetColorIdx(table, DMA_bgc, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column), c);
}

void UpdateFn(int) { KV_PPManikinChanged(); }
void RebuildFn(int) { KV_PPRebuild(); }
void PostureModelFn(int) { KV_PPPostureModelChanged(); }

void CoordinatesChosen(const double* point, void*) { KV_PPCoordinatesSelected(point); }
void TangentChosen(const double* d, void*) { KV_PPDirectionSelected(d, "Tangent"); }
void NormalChosen(const double* d, void*) { KV_PPDirectionSelected(d, "Normal"); }
void BinormalChosen(const double* d, void*) { KV_PPDirectionSelected(d, "Binormal"); }
void ReferenceChosen(const double*, void*) { KV_PPReferenceSelected(); }
void ReferenceError(int, void*) { KV_PPReferenceRejected(); }

void CompareAll(long manikin) {
  KV_PPCompareTables(manikin);
  KV_PPCompareTorsoAngle(manikin);
}

}  // namespace

// ============================================================== conventions

PPReferenceFrame& KV_PPReferenceFrame() { return S().frame; }

// The columns of the transform are the frame's axes. With the origin at (100, 0, 0) and axes
// parallel to the world's, local (10, 0, 5) becomes world (110, 0, 5).
t3DPoint KV_PPToWorld(const t3DPoint& l) {
  const PPReferenceFrame& f = S().frame;
  return t3DPoint{f.origin.x + f.xAxis.x * l.x + f.yAxis.x * l.y + f.zAxis.x * l.z,
                  f.origin.y + f.xAxis.y * l.x + f.yAxis.y * l.y + f.zAxis.y * l.z,
                  f.origin.z + f.xAxis.z * l.x + f.yAxis.z * l.y + f.zAxis.z * l.z};
}

// The inverse of the rigid transform: the axes' transpose applied to the
// offset from the origin.
t3DPoint KV_PPToLocal(const t3DPoint& w) {
  // Using the transpose as the inverse needs unit axes at right angles to each other; with other
  // axes a value would not survive the way to the world and back.
  const PPReferenceFrame& f = S().frame;
  const double d[3] = {w.x - f.origin.x, w.y - f.origin.y, w.z - f.origin.z};
  auto dot = [&](const t3DVector& a) { return a.x * d[0] + a.y * d[1] + a.z * d[2]; };
  return t3DPoint{dot(f.xAxis), dot(f.yAxis), dot(f.zAxis)};
}

// Azimuth 0 and elevation 0 give (1, 0, 0), azimuth 90 gives (0, 1, 0) and elevation 90 gives (0,
// 0, 1). The final division takes out rounding, so the result has unit length.
t3DVector KV_PPAnglesToDirection(double a, double e) {
  const double ar = a * kPi / 180.0, er = e * kPi / 180.0;
  t3DVector d{std::cos(er) * std::cos(ar), std::cos(er) * std::sin(ar), std::sin(er)};
  const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (l > 0) d = t3DVector{d.x / l, d.y / l, d.z / l};
  return d;
}

// Expects a unit vector, as the elevation is taken from d.z alone.
void KV_PPDirectionToAngles(const t3DVector& d, double* azimuth, double* elevation) {
  // Rounding can make z slightly greater than 1, for which acos would give NaN.
  const double z = std::max(-1.0, std::min(1.0, d.z));
  double a = std::atan2(d.y, d.x) * 180.0 / kPi;
  const double e = 90.0 - std::acos(z) * 180.0 / kPi;
  // Straight up, the azimuth depends on rounding noise in x and y; 0 keeps the text in the cell
  // stable.
  if (std::fabs(e - 90.0) < 0.0001) a = 0.0;
  *azimuth = a;
  *elevation = e;
}

// ============================================================== computation

bool KV_PPIsCentralPoint(const char* name, long manikin) {
  if (!name) return false;
  for (const char* c : {"PHPT", "PTN", "POBE", "PKSP", "PFIX"})
    if (std::strcmp(name, c) == 0) return true;
  tListObject list{};
  if (KVS_CalcChainElements(manikin, ECT_2_ELEM_CHAIN, "ULW", "SEH", &list.names) != KVSERR_OK)
    return false;
  bool found = false;
  long point = 0;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &point) == KVSERR_OK) {
    for (int i = 0; i < list.names.count && !found; ++i) {
      long joint = 0, bodyPoint = 0;
      if (KVS_GetStartJoint(manikin, list.names.names[i], &joint) != KVSERR_OK) continue;
      if (KVS_MapManId(manikin, MPM_JOINT, joint, MPM_BODYPOINT, &bodyPoint) != KVSERR_OK) continue;
      found = bodyPoint == point;
    }
  }
  if (list.names.count > 0) DestroyListObjectCont(&list, LT_NAMES);
  return found;
}

// Turns each active coordinate into a plane through the target with its normal along axis i, and
// ties the body point to it. One active coordinate leaves the point free within the plane; three
// planes meet in a single point. For "GKNR" with z alone active, the plane is named
// "TMP_PP_TARGET_PLANE_GKNR_2".
void KV_PPDefinePointTargets(long manikin, const PPPointTargetMap& pointTargets,
                             std::set<std::string>& planeNames) {
  for (const auto& [name, target] : pointTargets) {
    const bool active[3] = {target.activeX, target.activeY, target.activeZ};
    const t3DPoint world = KV_PPToWorld(t3DPoint{target.x, target.y, target.z});
    for (int i = 0; i < 3; ++i) {
      if (!active[i]) continue;
      char planeName[300];
      std::snprintf(planeName, sizeof planeName, "TMP_PP_TARGET_PLANE_%s_%d", name.c_str(), i);
      CPlanePV pv{};
      pv.point = world;
      double n[3] = {0, 0, 0};
      n[i] = 1.0;
      double u[3], v[3];
      MAT_SpanningVectorsFromNormal(u, v, n);
      pv.normal = t3DVector{n[0], n[1], n[2]};
      pv.u = t3DVector{u[0], u[1], u[2]};
      pv.v = t3DVector{v[0], v[1], v[2]};
      kvs_geometry_object plane{};
      plane.type = GT_PLANE;
      plane.name = StrNewF2(planeName, __FILE__, __LINE__);
      CPlane coefficients{};
      if (CPlanePVToCPlane(&pv, &coefficients) != 0) {
        StrFreeF2(&plane.name, __FILE__, __LINE__);
        // A coordinate whose plane cannot be made gets no restriction, and the others are still
        // defined.
        continue;
      }
      plane.data.plane = coefficients;
      long object = -1;
      const long rc = KVS_DefineTargetRestriObject(manikin, &plane, &object);
      StrFreeF2(&plane.name, __FILE__, __LINE__);
      if (rc != KVSERR_OK) continue;
      // Noted as soon as the plane exists, before the restriction is defined, so that it is
      // deleted later even if the restriction is refused.
      planeNames.insert(planeName);
      long id = -1;
      KVS_DefineTargetRestri(manikin, name.c_str(), planeName, "", 0.0, &id);
    }
  }
}

// Each active axis becomes a restriction of its own with dispersion 0. Axes that are not active
// leave the element free in that respect.
void KV_PPDefineElementOrientations(long manikin, const PPElementDirectionMap& elementDirections) {
  for (const auto& [name, d] : elementDirections) {
    const struct {
      bool on;
      long axis;
      const t3DVector* dir;
    } axes[3] = {{d.activeTangent, EA_TANGENT, &d.tangent},
                 {d.activeNormal, EA_NORMAL, &d.normal},
                 {d.activeBinormal, EA_BINORMAL, &d.binormal}};
    for (const auto& a : axes) {
      if (!a.on) continue;
      tObjOrientRestri rec{};
      rec.elementName = StrNewF2(name.c_str(), __FILE__, __LINE__);
      rec.axis = a.axis;
      rec.direction = *a.dir;
      rec.dispersion = 0.0;
      rec.id = -1;
      KVS_DefineObjOrientRestri(manikin, &rec);
      StrFreeF2(&rec.elementName, __FILE__, __LINE__);
    }
  }
}

// Fixes the start joints along the chain of the hand so that the prediction does not move them.
// The loop begins at 1: the start joint of the first element stays free.
void KV_PPFixHandChain(const char* handElement, long manikin) {
  tListObject list{};
  if (KVS_CalcChainElements(manikin, ECT_LINKCHAIN, handElement, nullptr, &list.names) != KVSERR_OK)
    return;
  for (int i = 1; i < list.names.count; ++i) {
    long joint = 0, id = -1;
    if (KVS_GetStartJoint(manikin, list.names.names[i], &joint) != KVSERR_OK) continue;
    KVS_DefineJointFixRestri(manikin, joint, RESTR_ACTIVE, "", &id);
  }
  if (list.names.count > 0) DestroyListObjectCont(&list, LT_NAMES);
}

// Returns 0, 1 for a refused pre-adjustment point, 23 when the task cannot be saved, 118 after an
// abort, or the result of the movement. The user's own task is out of force from its deletion
// until it is loaded again, so no return may be added between those two steps.
int KV_PPComputePosture(long manikin, const PPPointTargetMap& pointTargets,
                        const PPElementDirectionMap& elementDirections, bool symmetric,
                        const PPTorsoAngle& torsoAngle) {
  // 1. A lateral pre-adjustment point with an active coordinate cannot stay
  // where a symmetric posture puts it.
  std::string pre;
  if (PreAdjustmentPoint(manikin, &pre) && symmetric &&
      !KV_PPIsCentralPoint(pre.c_str(), manikin)) {
    auto it = pointTargets.find(pre);
    if (it != pointTargets.end() &&
        (it->second.activeX || it->second.activeY || it->second.activeZ)) {
      Show(1650, pre.c_str());
      // Leaves before the task is touched, so a refused start changes nothing on the manikin.
      return 1;
    }
  }
  // 2. Keep the task; without a record of it nothing may be deleted.
  tDataRecord task{};
  if (KVS_SaveState2Memory(manikin, 1, TAC_RESTRICTIONS, &task) != KVSERR_OK) {
    DestroyDataRecordCont(&task);
    Show(23, "KVS_SaveState2Memory");
    return 23;
  }
  KVS_DelAllRestrictions(manikin);
  // 3.-7. The temporary task.
  std::set<std::string> planeNames;
  KV_PPDefinePointTargets(manikin, pointTargets, planeNames);
  KV_PPDefineElementOrientations(manikin, elementDirections);
  if (symmetric) {
    t3DPoint origin{};
    t3DAngle angles{};
    if (KVS_GetStartElementCoordSys(manikin, &origin, &angles) == KVSERR_OK) {
      // The first two angles of the start element become 0, while its third angle and its origin
      // stay as they are.
      angles[0] = 0.0;
      angles[1] = 0.0;
      KVS_SetStartElementCoordSys(manikin, &origin, &angles);
    }
    tPelvisDOFs settings{{JF_FREE, JF_FIXED, JF_FIXED}, {JF_FREE, JF_FREE, JF_FREE}};
    long ids[2] = {-1, -1};
    KVS_SetPelvisDOFs(manikin, &settings, "", ids);
  }
  if (torsoAngle.active) {
    long id = -1;
    KVS_DefineTorsoAngleRestri(manikin, torsoAngle.angle, "", &id);
  }
  KV_PPFixHandChain("HAR", manikin);
  KV_PPFixHandChain("HAL", manikin);
  // 8. The temporary task on request, to the name as given.
  if (Switch("CB_SaveTask")) {
    const char* file = "ParamPostureRestrictions.tsk";
    if (KVS_SaveDataSet(manikin, file, DST_TASK) == KVSERR_OK) {
      std::printf("Restrictions of Parametric Posture Calculation saved to '%s'\n", file);
      std::fflush(stdout);
    }
  }
  // 9. The state for undo.
  auto* saved = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  // Without memory for the state the computation still runs, but then it has no undo step and no
  // way back after a failure.
  if (saved) {
    std::memset(saved, 0, sizeof *saved);
    KV_SaveManState(saved, 9);
  }
  // 10. "GHZ" on the reference origin, neutral posture.
  long root = 0;
  KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &root);
  const t3DPoint origin = S().frame.origin;
  // The prediction begins with "GHZ" at the reference origin, whatever place the manikin had
  // before.
  KVS_TranslateManikin(manikin, AM_ABSOLUTE, &origin, root);
  KV_CallHook(KV_GetPostureComputation()->setNeutralPosture, manikin);
  // 11. Predict.
  tAnimParam options{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON,     RESTR_INACTIVE,
                     FB_DISABLED,   LOG_OFF,  PS_PREPOSITION_OFF, SPF_GRID_SEARCH};
  KVS_SetAnimateCheckAbortFunc(nullptr);
  long diag = 0;
  int result = KV_CallHook(KV_GetPostureComputation()->autoMove, manikin, &options, &diag, 0, 0, 0);
  // 12., 13. The temporary planes go, the task comes back.
  for (const std::string& name : planeNames) KVS_DelTargetRestriObject(manikin, name.c_str());
  KVS_LoadStateFromMemory(manikin, &task);
  DestroyDataRecordCont(&task);
  bool compared = false, reached = true;
  // An abort can come with result 0, so the diagnosis is tested as well; such a run is treated as
  // failed and reported as 118.
  if (result != 0 || diag == MD_ABORTED) {
    // 14. Back to the state from before.
    if (saved) {
      KV_RestoreManState(saved, 9);
      KV_FreeManState(saved);
      MemFreeF2(reinterpret_cast<void**>(&saved), __FILE__, __LINE__);
    }
    if (diag == MD_ABORTED) result = 118;
    Show(result);
  } else {
    // 15.
    if (symmetric && g_makeSymmetrical) g_makeSymmetrical(2);
    // Both comparisons are called before their results are joined; written as one condition, an
    // unmet table would leave the torso angle field without its new colour.
    const bool tables = KV_PPCompareTables(manikin);
    const bool torso = KV_PPCompareTorsoAngle(manikin);
    compared = true;
    reached = tables && torso;
    // The saved state passes to the undo here and must not be freed any more; the failure branch
    // above restores and frees it itself.
    if (saved) KV_UseManStateForUndo(saved, "TX_KV_ParametricalPosture");
  }
  // 16.
  UpdateManikinDisplay(manikin);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(1);
  // Unreached targets are no failure: the user gets message 820 and the result stays 0.
  if (compared && !reached) KV_Message(kWindow, KV_SEV_INFO, KV_MB_OK, 820, nullptr, MSG_PAR_END);
  return result;
}

// Takes the targets from the tables at the time of the call and the torso angle from State, which
// holds the value last accepted from the field or the kernel.
extern "C" int KV_PPStart() {
  const long manikin = ActiveManikin();
  if (manikin <= 0) {
    Show(10);
    return 10;
  }
  const PPPointTargetMap points = KV_PPReadPointParameters();
  const PPElementDirectionMap elements = KV_PPReadElementParameters();
  const bool symmetric = Switch("CB_SymmetricalPosture");
  PPTorsoAngle torso;
  torso.active = Switch("CB_TorsoAngleActive");
  torso.angle = S().torsoAngle;
  KV_SetGUIWaitCursor(1);
  KV_Statusline(520, 0);
  const int rc = KV_PPComputePosture(manikin, points, elements, symmetric, torso);
  KV_SetGUIWaitCursor(0);
  KV_Statusline(1, 0);
  return rc;
}

extern "C" int KV_PPStop() { return KV_CallHook(g_stopAutoMove); }

// ============================================================== tables

std::string KV_PPDisplayName(const std::string& name) {
  auto it = S().displayNames.find(name);
  return it != S().displayNames.end() ? it->second : kUnknown;
}

// The heel points depend on shoe and gender. For a man with the shoe "Pelko" the right one is
// "ManRightShoePelko.SHOE_008", for a woman "WomanRightShoePelko.SHOE_004". Without a manikin, its
// state or that shoe the points of the feet are given.
void KV_PPHeelPointNames(long manikin, std::string* right, std::string* left) {
  *right = "FUR_3_5";
  *left = "FUL_3_5";
  if (manikin <= 0) return;
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) return;
  const std::string shoe = TakeKernelText(state.shoeModel);
  if (shoe != "Pelko") return;
  std::string word = kUnknown, model = kUnknown;
  if (state.gender == GENDER_MAN) {
    word = "Man";
    model = "SHOE_008";
  } else if (state.gender == GENDER_WOMAN) {
    word = "Woman";
    model = "SHOE_004";
  } else if (state.gender == GENDER_CHILD) {
    word = "Child";
    model = "SHOE_008";
  }
  *right = word + "RightShoePelko." + model;
  *left = word + "LeftShoePelko." + model;
}

// Keeps at most one mark: an earlier one is undone first, and an empty name does just that. With t
// as the mark's text, a point with a display name becomes "name (t)" and one without becomes "t
// (kernel name)". KV_PPFillPointTable tells ordinary and extra rows apart by these two forms.
void KV_PPMarkPreadjustmentPoint(const std::string& name) {
  State& s = S();
  if (!s.marked.name.empty() || name.empty()) {
    if (!s.marked.name.empty()) {
      if (s.marked.former.empty())
        s.displayNames.erase(s.marked.name);
      else
        s.displayNames[s.marked.name] = s.marked.former;
    }
    s.marked = DisplayedName{};
  }
  if (name.empty()) return;
  const std::string t = Txt("TX_KV_Preadjust");
  auto it = s.displayNames.find(name);
  s.marked.name = name;
  // Looked up before the entry changes, as the old text is needed to remove the mark again.
  s.marked.former = it != s.displayNames.end() ? it->second : "";
  if (it != s.displayNames.end())
    s.displayNames[name] = s.marked.former + " (" + t + ")";
  else
    s.displayNames[name] = t + " (" + name + ")";
}

namespace {

// Writes the three values of a point row (force, or only the inactive
// coordinates).
void WritePointValues(DM_ID table, int row, long manikin, const std::string& name, bool force) {
  const std::string activity = Cell(table, row, 5);
  t3DPoint world{};
  const bool known = BodyPoint(manikin, name, &world);
  const t3DPoint local = known ? KV_PPToLocal(world) : t3DPoint{};
  const double values[3] = {local.x, local.y, local.z};
  for (int i = 0; i < 3; ++i) {
    // An active coordinate is a target entered by the user; the manikin's present value replaces
    // it only when forced.
    if (!force && Active(activity, kPointLetters[i])) continue;
    SetCell(table, row, 2 + i, known ? Fixed(values[i], 1) : "-");
  }
}

}  // namespace

// Settles the names and the mark, builds the fixed rows if needed, then goes through the rows to
// correct marks and refresh values, and last adds or removes the extra row. The extra row stands
// for a pre-adjustment point that is not among the fixed points.
void KV_PPFillPointTable(long manikin, bool force, bool rebuild) {
  DM_ID table = PointTable();
  if (!table) return;
  State& s = S();
  std::string right, left;
  KV_PPHeelPointNames(manikin, &right, &left);
  // A marked heel point keeps its mark through the renaming.
  const std::string marked = s.marked.name;
  if (!marked.empty()) KV_PPMarkPreadjustmentPoint("");
  s.displayNames[right] = Txt("TX_KV_RightHeelPoint");
  s.displayNames[left] = Txt("TX_KV_LeftHeelPoint");
  std::vector<std::string> names;
  for (const FixedRow& r : kPointRows)
    names.push_back(r.name ? r.name
                           : (std::strcmp(r.text, "TX_KV_RightHeelPoint") == 0 ? right : left));
  std::string p;
  if (manikin > 0 && PreAdjustmentPoint(manikin, &p)) {
    KV_PPMarkPreadjustmentPoint(p);
    // Makes the list eleven names long; the count of fixed rows below depends on that.
    if (std::find(names.begin(), names.end(), p) == names.end()) names.push_back(p);
  } else {
    KV_PPMarkPreadjustmentPoint("");
    p.clear();
  }
  if (RowCount(table) < 2 || rebuild) {
    // Row 1 is the heading; the pre-adjustment point outside the list gets
    // its extra row below.
    const size_t fixedRows = names.size() - (names.size() > 10 ? 1 : 0);
    // Ten or eleven names both give ten fixed rows, thus a row count of 11 with the heading.
    BdmSetInteger(table, DMA_rowcount, 0, static_cast<DM_Int>(fixedRows + 1));
    for (size_t k = 0; k < fixedRows; ++k) {
      const int r = static_cast<int>(k) + 2;
      SetCell(table, r, 1, KV_PPDisplayName(names[k]));
      SetRowName(table, r, names[k]);
      for (int c = 2; c <= 4; ++c) SetFlag(table, r, c, true);
      SetCell(table, r, 5, "xyz");
    }
    // New rows have all coordinates active, and without force active cells are not written, so
    // they would stay empty.
    force = true;
  }
  const std::string t = Txt("TX_KV_Preadjust");
  bool ordinary = false;
  int extra = 0;
  for (int r = 2; r <= RowCount(table); ++r) {
    const std::string g = RowName(table, r);
    const std::string f = Cell(table, r, 1);
    // The extra row is known by its text starting with the mark, an ordinary marked row by the
    // mark standing in parentheses.
    const bool extraRow = f.compare(0, t.size(), t) == 0;
    bool mark = false;
    const size_t open = f.find('('), close = f.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
      mark = f.substr(open + 1, close - open - 1) == t;
    std::string name = g;
    // The row carries a mark but is no longer the pre-adjustment point; the display names no
    // longer have the mark for it, so the plain text returns.
    if ((mark || extraRow) && g != p) SetCell(table, r, 1, KV_PPDisplayName(g));
    if (!extraRow && g == p && !p.empty()) {
      ordinary = true;
      if (!mark) SetCell(table, r, 1, KV_PPDisplayName(g));
    }
    // An extra row left from another pre-adjustment point is taken over for the new one instead of
    // adding a second.
    if (extraRow && !p.empty()) {
      SetRowName(table, r, p);
      SetCell(table, r, 1, t + " (" + p + ")");
      extra = r;
      name = p;
    }
    if (manikin <= 0) {
      for (int c = 2; c <= 4; ++c) SetCell(table, r, c, "-");
    } else {
      WritePointValues(table, r, manikin, name, force);
    }
  }
  // The point already has an ordinary row, so the extra one goes; otherwise a point found in no
  // row gets one at the end with all coordinates active.
  if (ordinary && extra) {
    KV_DeleteTFRow(table, extra);
  } else if (!p.empty() && !ordinary && !extra && manikin > 0) {
    const int r = RowCount(table) + 1;
    BdmSetInteger(table, DMA_rowcount, 0, r);
    SetCell(table, r, 1, t + " (" + p + ")");
    SetRowName(table, r, p);
    SetCell(table, r, 5, "xyz");
    for (int c = 2; c <= 4; ++c) SetFlag(table, r, c, true);
    WritePointValues(table, r, manikin, p, true);
  }
}

// Works like the point table but with a fixed set of six elements in rows 2 to 7. If the kernel
// does not know the element, even active cells get "-"; otherwise active directions are kept
// unless forced.
void KV_PPFillElementTable(long manikin, bool force, bool rebuild) {
  DM_ID table = ElementTable();
  if (!table) return;
  if (RowCount(table) < 2 || rebuild) {
    const int rows = static_cast<int>(sizeof kElementRows / sizeof kElementRows[0]) + 1;
    if (RowCount(table) < rows) BdmSetInteger(table, DMA_rowcount, 0, rows);
    int r = 2;
    for (const FixedRow& e : kElementRows) {
      SetCell(table, r, 1, KV_PPDisplayName(e.name));
      SetCell(table, r, 5, "TNB");
      SetRowName(table, r, e.name);
      for (int c = 2; c <= 4; ++c) SetFlag(table, r, c, true);
      ++r;
    }
    force = true;
  }
  for (int r = 2; r <= RowCount(table); ++r) {
    const std::string name = RowName(table, r);
    const std::string activity = Cell(table, r, 5);
    t3DPoint origin{};
    t3DVector axes[3];
    const bool known = ElementAxes(manikin, name, &origin, axes);
    for (int i = 0; i < 3; ++i) {
      if (!known) {
        SetCell(table, r, 2 + i, "-");
        continue;
      }
      if (!force && Active(activity, kAxisLetters[i])) continue;
      SetCell(table, r, 2 + i, DirectionText(axes[i]));
    }
  }
}

// An active cell that holds no number (a name the kernel does not know)
// gives no restriction for that coordinate or axis.
PPPointTargetMap KV_PPReadPointParameters() {
  PPPointTargetMap out;
  DM_ID table = PointTable();
  for (int r = 2; r <= RowCount(table); ++r) {
    PPPointTarget t;
    const std::string activity = Cell(table, r, 5);
    double* values[3] = {&t.x, &t.y, &t.z};
    bool* flags[3] = {&t.activeX, &t.activeY, &t.activeZ};
    for (int i = 0; i < 3; ++i) {
      const bool number = ReadNumber(Cell(table, r, 2 + i), values[i]);
      if (!number) *values[i] = 0.0;
      *flags[i] = Active(activity, kPointLetters[i]) && number;
    }
    out[RowName(table, r)] = t;
  }
  return out;
}

// Reads the directions under the same rule as the points: an axis is active if its letter is set
// and its cell holds two valid angles.
PPElementDirectionMap KV_PPReadElementParameters() {
  PPElementDirectionMap out;
  DM_ID table = ElementTable();
  for (int r = 2; r <= RowCount(table); ++r) {
    PPElementDirections d;
    const std::string activity = Cell(table, r, 5);
    t3DVector* dirs[3] = {&d.tangent, &d.normal, &d.binormal};
    bool* flags[3] = {&d.activeTangent, &d.activeNormal, &d.activeBinormal};
    for (int i = 0; i < 3; ++i) {
      const bool valid = ReadDirection(Cell(table, r, 2 + i), dirs[i]);
      *flags[i] = Active(activity, kAxisLetters[i]) && valid;
    }
    out[RowName(table, r)] = d;
  }
  return out;
}

// Turns the other two axes by the rotation that takes the old direction to the new one, so that
// the three keep their angles to each other. The changed cell must already hold the new text.
// Tangent "0 0" changed to "90 0" turns a normal of "90 0" to 180 0 and leaves a binormal of "0
// 90".
void KV_PPRotateOtherAxes(DM_ID table, int row, int column, const t3DVector& oldDirection) {
  if (column < 2 || column > 4) return;
  t3DVector n{};
  if (!ReadDirection(Cell(table, row, column), &n)) return;
  const double o[3] = {oldDirection.x, oldDirection.y, oldDirection.z};
  const double nn[3] = {n.x, n.y, n.z};
  double k[3];
  MAT_CrossProduct(k, o, nn);
  // Equal or opposite directions (up to the rounding of their texts) give
  // no axis: the other two stay.
  const double length = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
  if (length < 1e-12) return;
  for (double& c : k) c /= length;
  const double phi = MAT_Angle(o, nn);
  double rot[16];
  MAT_MakeRot(rot, k, phi);
  for (int c = 2; c <= 4; ++c) {
    if (c == column) continue;
    t3DVector d{};
    if (!ReadDirection(Cell(table, row, c), &d)) continue;
    const double v[3] = {d.x, d.y, d.z};
    double w[3];
    for (int i = 0; i < 3; ++i)
      w[i] = rot[4 * i] * v[0] + rot[4 * i + 1] * v[1] + rot[4 * i + 2] * v[2];
    SetCell(table, row, c, DirectionText(t3DVector{w[0], w[1], w[2]}));
  }
}

// Checks an edited cell, brings its text into the standard form and redraws. A column of 0 or less
// means the active cell, and a null `previous` means the text the dialog saved for that cell. Bad
// input shows 904 and restores the old text; edits of the heading are ignored.
extern "C" int KV_PPTableFieldModified(DM_ID table, int row, int column, const char* previous) {
  if (!table || row < 2) return 0;
  if (column <= 0) {
    DM_UInt r = 0, c = 0;
    if (BdmGetTFActiveitem(table, &r, &c) != 0) return 0;
    column = static_cast<int>(c);
  }
  if (column == 5) return KV_PPActivityChanged(table, row);
  if (column < 2 || column > 4) return 0;
  const std::string text = Cell(table, row, column);
  const char* before = previous;
  if (!before && KV_GetTfSaveCont(table, row, column, &before) != 0) before = nullptr;
  // Copied before a cell is written, so the old text no longer depends on the buffer it came from.
  const std::string old = before ? before : "";
  if (IsPointTable(table)) {
    double v = 0;
    if (!ReadNumber(text, &v)) {
      Show(904);
      SetCell(table, row, column, old);
      return 0;
    }
    SetCell(table, row, column, Fixed(v, 1));
  } else {
    double a = 0, e = 0;
    if (!ReadAngles(text, &a, &e)) {
      Show(904);
      SetCell(table, row, column, old);
      return 0;
    }
    SetCell(table, row, column, AnglesText(a, e));
    t3DVector oldDirection{};
    // After the new text is in the cell and before the mirroring below, so that the partner row
    // receives the turned axes too.
    if (ReadDirection(old, &oldDirection)) KV_PPRotateOtherAxes(table, row, column, oldDirection);
  }
  if (Switch("CB_SymmetricalPosture")) KV_PPMirrorRow(table, row);
  WaitCursor wait;
  const long m = ActiveManikin();
  KV_PPShowParameters(m);
  KV_PPCompareTables(m);
  return 0;
}

// A row below 2 stands for a change of the whole table, which is how KV_PPActivateAll calls it;
// the symmetry question is then asked instead of mirroring one row.
extern "C" int KV_PPActivityChanged(DM_ID table, int row) {
  WaitCursor wait;
  if (Switch("CB_SymmetricalPosture")) {
    if (row < 2)
      KV_PPSymmetricalPosture();
    else
      KV_PPMirrorRow(table, row);
  }
  const long m = ActiveManikin();
  // Not forced: coordinates just switched off return to the manikin's present values, and active
  // ones keep their targets.
  KV_PPFillPointTable(m, false, false);
  KV_PPFillElementTable(m, false, false);
  KV_PPFillTorsoAngle(m, false);
  KV_PPShowParameters(m);
  CompareAll(m);
  KV_PPUpdateActivationButtons();
  return 0;
}

// Puts a picked point into the active row of the point table, as coordinates of the reference
// frame, and makes all three active. Returns 1 without a point, a table or an active row below the
// heading.
extern "C" int KV_PPCoordinatesSelected(const double* point) {
  DM_ID table = PointTable();
  DM_UInt row = 0, column = 0;
  if (!point || !table || BdmGetTFActiveitem(table, &row, &column) != 0 || row < 2) return 1;
  WaitCursor wait;
  const int r = static_cast<int>(row);
  const t3DPoint local = KV_PPToLocal(t3DPoint{point[0], point[1], point[2]});
  SetCell(table, r, 2, Fixed(local.x, 1));
  SetCell(table, r, 3, Fixed(local.y, 1));
  SetCell(table, r, 4, Fixed(local.z, 1));
  SetCell(table, r, 5, "xyz");
  for (int c = 2; c <= 4; ++c) SetFlag(table, r, c, true);
  if (Switch("CB_SymmetricalPosture")) KV_PPMirrorRow(table, r);
  const long m = ActiveManikin();
  KV_PPShowParameters(m);
  KV_PPCompareTables(m);
  KV_PPUpdateActivationButtons();
  return 0;
}

// A row whose activity text is shorter than three characters is padded
// with blanks before the selected axis' letter goes in.
extern "C" int KV_PPDirectionSelected(const double* direction, const char* axisText) {
  DM_ID table = ElementTable();
  DM_UInt row = 0, column = 0;
  if (!direction || !axisText || !table || BdmGetTFActiveitem(table, &row, &column) != 0 || row < 2)
    return 1;
  int c = 0;
  if (std::strcmp(axisText, "Tangent") == 0) c = 2;
  if (std::strcmp(axisText, "Normal") == 0) c = 3;
  if (std::strcmp(axisText, "Binormal") == 0) c = 4;
  if (!c) return 1;
  WaitCursor wait;
  const int r = static_cast<int>(row);
  // The letter goes to the place of its axis: choosing "Normal" in a row with empty activity gives
  // a blank, "N" and a blank.
  std::string activity = Cell(table, r, 5).substr(0, 3);
  activity.resize(3, ' ');
  activity[static_cast<size_t>(c - 2)] = kAxisLetters[c - 2];
  t3DVector old{};
  // The old direction must be read before its cell is overwritten; if it was unreadable, the other
  // axes stay as they are.
  const bool hadOld = ReadDirection(Cell(table, r, c), &old);
  SetCell(table, r, c, DirectionText(t3DVector{direction[0], direction[1], direction[2]}));
  SetFlag(table, r, c, true);
  SetCell(table, r, 5, activity);
  if (hadOld) KV_PPRotateOtherAxes(table, r, c, old);
  if (Switch("CB_SymmetricalPosture")) KV_PPMirrorRow(table, r);
  const long m = ActiveManikin();
  KV_PPShowParameters(m);
  KV_PPCompareTables(m);
  KV_PPUpdateActivationButtons();
  return 0;
}

// "Deactivate all" needs at least one active cell and "activate all" at least one inactive cell,
// so a mixed table offers both. A table without rows below the heading offers neither.
extern "C" int KV_PPUpdateActivationButtons() {
  struct {
    DM_ID table;
    const char* letters;
    const char* off;
    const char* on;
  } groups[2] = {
      {PointTable(), kPointLetters, "PB_DeactivateAllBodyPoints", "PB_ActivateAllBodyPoints"},
      {ElementTable(), kAxisLetters, "PB_DeactivateAllBodyElements", "PB_ActivateAllBodyElements"}};
  for (const auto& g : groups) {
    const int rows = RowCount(g.table);
    bool none = true, all = true;
    for (int r = 2; r <= rows; ++r) {
      const std::string a = Cell(g.table, r, 5);
      for (int i = 0; i < 3; ++i) {
        if (Active(a, g.letters[i]))
          none = false;
        else
          all = false;
      }
    }
    const bool empty = rows < 2;
    if (DM_ID b = Sub((std::string("GB_Parameter.") + g.off).c_str()))
      BdmSetBoolean(b, DMA_sensitive, 0, !empty && !none);
    if (DM_ID b = Sub((std::string("GB_Parameter.") + g.on).c_str()))
      BdmSetBoolean(b, DMA_sensitive, 0, !empty && !all);
  }
  return 0;
}

// Sets the activity of one table as a whole, then lets KV_PPActivityChanged handle symmetry,
// values and drawing once for all rows.
extern "C" int KV_PPActivateAll(int elements, int on) {
  DM_ID table = elements ? ElementTable() : PointTable();
  if (!table) return 1;
  const char* text = on ? Letters(table) : "";
  for (int r = 2; r <= RowCount(table); ++r) {
    SetCell(table, r, 5, text);
    for (int c = 2; c <= 4; ++c) SetFlag(table, r, c, on != 0);
  }
  return KV_PPActivityChanged(table, 0);
}

// ============================================================== symmetry

bool KV_PPIsLeftName(const std::string& name) {
  return S().pairs.count(name) > 0 || name.find("Left") != std::string::npos;
}
bool KV_PPIsRightName(const std::string& name) {
  for (const auto& [l, r] : S().pairs)
    if (r == name) return true;
  return name.find("Right") != std::string::npos;
}

// Returns 0 when the name has no side or the partner has no row; as row 1 is the heading, callers
// treat a result below 2 as none. The pairs are tried first, then the words are exchanged:
// "ManLeftShoePelko.SHOE_008" looks for "ManRightShoePelko.SHOE_008".
int KV_PPFindPartnerRow(const std::string& name, DM_ID table) {
  std::string partner;
  for (const auto& [l, r] : S().pairs) {
    if (l == name) partner = r;
    if (r == name) partner = l;
  }
  if (partner.empty()) {
    size_t at = name.find("Left");
    if (at != std::string::npos) {
      partner = name;
      partner.replace(at, 4, "Right");
    } else if ((at = name.find("Right")) != std::string::npos) {
      partner = name;
      partner.replace(at, 5, "Left");
    } else {
      return 0;
    }
  }
  for (int r = 2; r <= RowCount(table); ++r)
    if (RowName(table, r) == partner) return r;
  return 0;
}

namespace {

// 180 - a, brought into (-180, 180].
double MirroredAzimuth(double a) {
  double m = 180.0 - a;
  if (m > 180.0) m -= 360.0;
  if (m <= -180.0) m += 360.0;
  return m;
}

}  // namespace

// Points mirror at y = 0, so column 3 must add up to zero while x and z are equal. A cell that
// cannot be read counts as no difference, so it does not make a table asymmetric by itself.
bool KV_PPPartnerCellDiffers(DM_ID table, int row, int partnerRow, int column) {
  if (column < 2 || column > 4) return false;
  const std::string a = Cell(table, row, column), b = Cell(table, partnerRow, column);
  if (IsPointTable(table)) {
    double v = 0, w = 0;
    if (!ReadNumber(a, &v) || !ReadNumber(b, &w)) return false;
    return column == 3 ? std::fabs(v + w) > kMirrorTolerance : std::fabs(v - w) > kMirrorTolerance;
  }
  if (table != ElementTable()) return false;
  double a1 = 0, e1 = 0, a2 = 0, e2 = 0;
  if (!ReadAngles(a, &a1, &e1) || !ReadAngles(b, &a2, &e2)) return false;
  // Tangent and normal mirror by a reversed azimuth. The binormal is mirrored and reversed, since
  // a plain mirror image would turn the right-handed axes into left-handed ones: "30 10" matches
  // "150 -10".
  if (column < 4)
    return std::fabs(a1 + a2) > kMirrorTolerance || std::fabs(e1 - e2) > kMirrorTolerance;
  double d = std::fabs(MirroredAzimuth(a1) - a2);
  d = std::min(d, 360.0 - d);  // -180 and 180 are the same azimuth
  return d > kMirrorTolerance || std::fabs(e1 + e2) > kMirrorTolerance;
}

namespace {

// Rows without a partner are passed over. For the others the activity must agree in all three
// letters, and values are compared just where they are active.
bool IsTableSymmetric(DM_ID table) {
  const char* letters = Letters(table);
  const int rows = RowCount(table);
  for (int r = 2; r <= rows; ++r) {
    const int p = KV_PPFindPartnerRow(RowName(table, r), table);
    if (p < 2) continue;
    const std::string ar = Cell(table, r, 5), ap = Cell(table, p, 5);
    for (int i = 0; i < 3; ++i)
      if (Active(ar, letters[i]) != Active(ap, letters[i])) return false;
    for (int i = 0; i < 3; ++i)
      if (Active(ar, letters[i]) && KV_PPPartnerCellDiffers(table, r, p, 2 + i)) return false;
  }
  return true;
}

}  // namespace

bool KV_PPIsPointTableSymmetric() { return IsTableSymmetric(PointTable()); }
bool KV_PPIsElementTableSymmetric() { return IsTableSymmetric(ElementTable()); }

// Writes the mirror image of one cell into the partner row: y 85.0 becomes -85.0, a tangent "20 5"
// becomes -20 5. Column 5 is copied unchanged and sets the partner's flags. An unreadable cell
// leaves the partner's value as it was.
void KV_PPCopyCellToPartner(int column, DM_ID table, int row, int partnerRow) {
  if (column == 5) {
    const std::string activity = Cell(table, row, 5);
    SetCell(table, partnerRow, 5, activity);
    for (int i = 0; i < 3; ++i)
      SetFlag(table, partnerRow, 2 + i, Active(activity, Letters(table)[i]));
    return;
  }
  if (column < 2 || column > 4) return;
  const std::string text = Cell(table, row, column);
  if (IsPointTable(table)) {
    double v = 0;
    if (!ReadNumber(text, &v)) return;
    if (column == 3) v = -v;
    SetCell(table, partnerRow, column, Fixed(v, 1));
  } else {
    double a = 0, e = 0;
    if (!ReadAngles(text, &a, &e)) return;
    if (column < 4)
      a = -a;
    else {
      a = MirroredAzimuth(a);
      e = -e;
    }
    SetCell(table, partnerRow, column, AnglesText(a, e));
  }
  const bool flag = BdmGetBooleanIdx(table, DMA_userdata, static_cast<DM_UInt>(row),
                                     static_cast<DM_UInt>(column)) != 0;
  SetFlag(table, partnerRow, column, flag);
}

// Copies the active values and the activity; values of inactive cells stay in the partner row. A
// row without a partner is left alone.
void KV_PPMirrorRow(DM_ID table, int row) {
  const std::string activity = Cell(table, row, 5);
  std::vector<int> columns;
  for (int i = 0; i < 3; ++i)
    if (Active(activity, Letters(table)[i])) columns.push_back(2 + i);
  columns.push_back(5);
  const int p = KV_PPFindPartnerRow(RowName(table, row), table);
  if (p < 2) return;
  for (int c : columns) KV_PPCopyCellToPartner(c, table, row, p);
}

// Mirrors from one side to the other. A body point that belongs to neither side gets y = 0, active
// or not, because it must lie in the symmetry plane; elements without a side are not changed.
void KV_PPMirrorTable(DM_ID table, bool fromRight) {
  const int rows = RowCount(table);
  const bool points = IsPointTable(table);
  for (int r = 2; r <= rows; ++r) {
    const std::string name = RowName(table, r);
    const bool left = KV_PPIsLeftName(name), right = KV_PPIsRightName(name);
    if (points && !left && !right) {
      SetCell(table, r, 3, "0.0");
      continue;
    }
    if (!(fromRight ? right : left)) continue;
    const int p = KV_PPFindPartnerRow(name, table);
    if (p < 2) continue;
    KV_PPCopyCellToPartner(5, table, r, p);
    const std::string activity = Cell(table, r, 5);
    for (int i = 0; i < 3; ++i)
      if (Active(activity, Letters(table)[i])) KV_PPCopyCellToPartner(2 + i, table, r, p);
  }
}

// Asks which side to keep when the tables do not match: yes copies left to right, no copies right
// to left, and any other answer switches the symmetry off. Only a table that is not symmetric is
// mirrored, so matching entries are not rewritten.
extern "C" int KV_PPSymmetricalPosture() {
  if (!Switch("CB_SymmetricalPosture")) return 0;
  const bool points = KV_PPIsPointTableSymmetric();
  const bool elements = KV_PPIsElementTableSymmetric();
  if (points && elements) return 0;
  int answer = 0;
  KV_Message("W_KV_AutoAnalysis", KV_SEV_QUERY, KV_MB_YESNOCANCEL, 409, &answer, MSG_PAR_END);
  if (answer == KV_ANS_YES || answer == KV_ANS_NO) {
    const bool fromRight = answer == KV_ANS_NO;
    if (!points) KV_PPMirrorTable(PointTable(), fromRight);
    if (!elements) KV_PPMirrorTable(ElementTable(), fromRight);
  } else if (DM_ID box = Sub("GB_Parameter.CB_SymmetricalPosture")) {
    BdmSetBoolean(box, DMA_active, 0, 0);
  }
  const long m = ActiveManikin();
  KV_PPShowParameters(m);
  KV_PPCompareTables(m);
  return 0;
}

// ============================================================== comparison

bool KV_PPCompareTables(long manikin) {
  bool met = true;
  DM_ID points = PointTable();
  for (int r = 2; r <= RowCount(points); ++r) {
    const std::string activity = Cell(points, r, 5);
    t3DPoint world{};
    if (!BodyPoint(manikin, RowName(points, r), &world)) {
      for (int c = 2; c <= 4; ++c) SetCellColour(points, r, c, kBackground);
      continue;
    }
    const t3DPoint local = KV_PPToLocal(world);
    const double have[3] = {local.x, local.y, local.z};
    for (int i = 0; i < 3; ++i) {
      if (!Active(activity, kPointLetters[i])) {
        SetCellColour(points, r, 2 + i, kBackground);
        continue;
      }
      double want = 0;
      const bool ok = ReadNumber(Cell(points, r, 2 + i), &want) &&
                      std::fabs(want - have[i]) <= kPointTolerance + 1e-9;
      SetCellColour(points, r, 2 + i, ok ? kGreen : kRed);
      // Joined after colouring, so one missed target does not stop the other cells from being
      // coloured.
      met = met && ok;
    }
  }
  DM_ID elements = ElementTable();
  for (int r = 2; r <= RowCount(elements); ++r) {
    const std::string activity = Cell(elements, r, 5);
    t3DPoint origin{};
    t3DVector axes[3];
    if (!ElementAxes(manikin, RowName(elements, r), &origin, axes)) {
      for (int c = 2; c <= 4; ++c) SetCellColour(elements, r, c, kBackground);
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      if (!Active(activity, kAxisLetters[i])) {
        SetCellColour(elements, r, 2 + i, kBackground);
        continue;
      }
      t3DVector want{};
      bool ok = ReadDirection(Cell(elements, r, 2 + i), &want);
      if (ok) {
        const double a[3] = {want.x, want.y, want.z}, b[3] = {axes[i].x, axes[i].y, axes[i].z};
        // The angle between the wanted and the present axis is compared, not the two texts, so
        // azimuths of 180 and -180 count as the same direction.
        const double angle = MAT_Angle(a, b) * 180.0 / kPi;
        ok = std::isfinite(angle) && angle <= kAngleTolerance;
      }
      SetCellColour(elements, r, 2 + i, ok ? kGreen : kRed);
      met = met && ok;
    }
  }
  return met;
}

// An angle that is switched off counts as met and its field keeps its colour. Without data from
// the kernel it also counts as met, with the background colour.
bool KV_PPCompareTorsoAngle(long manikin) {
  if (!Switch("CB_TorsoAngleActive")) return true;
  const char* colour = kBackground;
  bool result = true;
  double mn = 0, mx = 0, value = 0;
  long state = 0;
  if (manikin > 0 && KVS_GetTorsoAngleData(manikin, &mn, &mx, &value, &state) == KVSERR_OK) {
    result = std::fabs(S().torsoAngle - value) <= kAngleTolerance + 1e-9;
    colour = result ? kGreen : kRed;
  }
  if (DM_ID field = Sub("GB_Parameter.ET_TorsoAngle"))
    if (DM_ID c = Colour(colour)) BdmSetColor(field, DMA_bgc, 0, c);
  return result;
}

extern "C" int KV_PPUpdateComparison() {
  CompareAll(ActiveManikin());
  return 0;
}

// ============================================================== display

void KV_PPShowReferencePlanes(bool show) {
  State& s = S();
  for (const auto& [name, id] : s.planes) {
    PM_ManagerDeregisterPropByIndex(static_cast<unsigned long>(id));
    KV_UtilDeleteGeoObject(name.c_str());
  }
  s.planes.clear();
  if (!show) return;
  const char* letters[3] = {"X", "Y", "Z"};
  const t3DVector* axes[3] = {&s.frame.xAxis, &s.frame.yAxis, &s.frame.zAxis};
  const float labels[3][3] = {{60, 5, 5}, {5, 60, 5}, {5, 5, 60}};
  for (int i = 0; i < 3; ++i) {
    const std::string name = std::string("PP_COORD_PLANE_") + letters[i];
    kvs_geometry_object plane{};
    plane.type = GT_PLANE;
    CPlanePV& pv = plane.data.planePV;
    pv.point = s.frame.origin;
    pv.normal = *axes[i];
    const double n[3] = {axes[i]->x, axes[i]->y, axes[i]->z};
    double u[3], v[3];
    MAT_SpanningVectorsFromNormal(u, v, n);
    pv.u = t3DVector{u[0], u[1], u[2]};
    pv.v = t3DVector{v[0], v[1], v[2]};
    long global = 0, local = 0;
    const int rc = KV_UtilCreateGeoObjectWithName(&plane, 2, &global, &local, name.c_str(), 1);
    DestroyGeoObjCont(&plane);
    // A plane that could not be created is not entered in the map, so the next call does not try
    // to delete it.
    if (rc != 0 || global == 0) continue;
    KV_SetColorLayer(global, KV_GetDefaultLayer(2),
                     CM_GetConstColor(static_cast<tColorEnum>(2 + i)));
    std::string text = std::string("Ref-") + letters[i];
    tGeoLabel label{&text[0], {labels[i][0], labels[i][1], labels[i][2]}, 1, 12};
    SetLabel(static_cast<unsigned long>(global), label);
    int env = 0, graph = 0;
    if (KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0 &&
        KV_GraphAdminGetEnvObjGraphID(env, GT_PLANE, static_cast<int>(local), &graph) == 0)
      if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(graph))
        KDS_EnvironObj_Update(object);
    PM_Property* set = nullptr;
    if (PM_PropertyNew(&set) == 0 && set) {
      for (int key : {1, 2, 3, 4}) PM_PropertyAdd(set, key);
      PM_ManagerRegisterPropByIndex(static_cast<unsigned long>(global), set);
      PM_PropertyFree(&set);
    }
    s.planes[name] = global;
  }
}

namespace {

void ToFloat(const t3DPoint& p, float* f) {
  f[0] = static_cast<float>(p.x);
  f[1] = static_cast<float>(p.y);
  f[2] = static_cast<float>(p.z);
}

// A distance line whose two ends are the same point, so that it serves as a text at that place.
// Null when it cannot be created.
KDS_DistanceLineHandle Marker(const t3DPoint& at, const std::string& text) {
  float p[3];
  ToFloat(at, p);
  const float offset[3] = {1, 0, 0};
  KDS_DistanceLineHandle marker = nullptr;
  if (KDS_DistanceLine_Create(2, 0, p, 0, p, offset, 10.0, text.c_str(), &marker) != 0)
    return nullptr;
  return marker;
}

}  // namespace

// Draws the targets from the table, not the present body points. The list holds lines and text
// markers together, and each call deletes them before drawing.
void KV_PPShowPointTargets(long manikin, bool show) {
  State& s = S();
  for (KDS_DistanceLineHandle& h : s.pointLines)
    if (h) KDS_DistanceLine_Delete(&h);
  s.pointLines.clear();
  if (manikin <= 0 || !show) return;
  const char* letters[3] = {"X", "Y", "Z"};
  for (const auto& [name, target] : KV_PPReadPointParameters()) {
    const bool active[3] = {target.activeX, target.activeY, target.activeZ};
    const t3DPoint t = KV_PPToWorld(t3DPoint{target.x, target.y, target.z});
    const t3DPoint& o = s.frame.origin;
    for (int i = 0; i < 3; ++i) {
      if (!active[i]) continue;
      // The line ends where coordinate i equals the origin's: with the origin at zero and a target
      // of (100, 50, 450), the z line runs to (100, 50, 0).
      t3DPoint e = t;
      if (i == 0) e.x = o.x;
      if (i == 1) e.y = o.y;
      if (i == 2) e.z = o.z;
      float a[3], b[3];
      ToFloat(t, a);
      ToFloat(e, b);
      const float zero[3] = {0, 0, 0};
      KDS_DistanceLineHandle line = nullptr;
      if (KDS_DistanceLine_Create(0, 0, a, 0, b, zero, 0.0, letters[i], &line) != 0 || !line)
        continue;
      s.pointLines.push_back(line);
      const ColorMaterial* colour = nullptr;
      if (KDS_DistanceLine_GetColour(line, &colour) == 0 && colour) {
        KDS_DistanceLine_Colour(line, CM_GetConstColor(static_cast<tColorEnum>(2 + i)));
        if (KDS_DistanceLineHandle m = Marker(t, KV_PPDisplayName(name))) s.pointLines.push_back(m);
      }
    }
  }
}

// Draws the wanted directions as arrows of length 200 from the element's present origin. An arrow
// is registered in the graph administration as well as in the display, so it has to be removed
// from both.
void KV_PPShowElementDirections(long manikin, bool show) {
  State& s = S();
  for (int id : s.vectors) {
    KV_GraphAdminDeleteVector(id);
    KV_DisplayVectorDelete(id);
  }
  for (KDS_DistanceLineHandle& h : s.vectorLabels)
    if (h) KDS_DistanceLine_Delete(&h);
  s.vectors.clear();
  s.vectorLabels.clear();
  if (manikin <= 0 || !show) return;
  const char* texts[3] = {"T", "N", "B"};
  for (const auto& [name, d] : KV_PPReadElementParameters()) {
    t3DPoint origin{};
    t3DVector axes[3];
    if (!ElementAxes(manikin, name, &origin, axes)) continue;
    const bool active[3] = {d.activeTangent, d.activeNormal, d.activeBinormal};
    const t3DVector* dirs[3] = {&d.tangent, &d.normal, &d.binormal};
    for (int i = 0; i < 3; ++i) {
      if (!active[i]) continue;
      float start[3], dir[3];
      ToFloat(origin, start);
      dir[0] = static_cast<float>(dirs[i]->x);
      dir[1] = static_cast<float>(dirs[i]->y);
      dir[2] = static_cast<float>(dirs[i]->z);
      int graph = 0;
      if (KV_DisplayVectorCreate(3 + i, start, dir, 200.0, texts[i], &graph) != 0) continue;
      const tGAVector entry{static_cast<int>(manikin), 0, graph};
      KV_GraphAdminInsertVector(&entry);
      s.vectors.push_back(graph);
      if (KDS_DistanceLineHandle m = Marker(origin, KV_PPDisplayName(name)))
        s.vectorLabels.push_back(m);
    }
  }
  UpdateExistingWorkspaces(256);
}

// Draws the torso angle as an arc about "GHZ" in the plane of the x and z axes, between the
// vertical and the entered angle.
void KV_PPDrawTorsoAngleArc(long manikin, bool show) {
  State& s = S();
  if (s.arc) {
    KV_GraphAdminDeleteArc3D(s.arc);
    KV_DisplayArc3DDelete(s.arc);
    s.arc = 0;
  }
  if (!show || manikin <= 0) return;
  t3DPoint p{}, q{};
  if (!BodyPoint(manikin, "GHZ", &p) || !BodyPoint(manikin, "PTN", &q)) return;
  KDS_CircleDef circle{};
  circle.radius = std::sqrt((q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
  const double d = s.torsoAngle;
  // Angles on the circle count from x towards z, so the vertical is 90 degrees. A torso angle of
  // 30 gives an arc from 60 to 90, one of -20 an arc from 90 to 110; the two branches keep the
  // start at or below the end.
  const double theta = (90.0 - d) * kPi / 180.0;
  if (d >= 0) {
    circle.start = theta;
    circle.end = kPi / 2;
  } else {
    circle.start = kPi / 2;
    circle.end = theta;
  }
  circle.centre[0] = p.x;
  circle.centre[1] = p.y;
  circle.centre[2] = p.z;
  circle.axis1[0] = 1;
  circle.axis2[2] = 1;
  int graph = 0;
  if (KV_DisplayArc3DCreate(CM_GetConstColor(static_cast<tColorEnum>(3)), &circle, 2, &graph) != 0)
    return;
  const tGAArc3D entry{2, graph};
  KV_GraphAdminInsertArc3D(&entry);
  s.arc = graph;
}

// Draws everything anew or removes it when the switch is off or the window is hidden. The
// callbacks therefore call it without testing either condition.
void KV_PPShowParameters(long manikin) {
  DM_ID window = Obj(kWindow);
  const bool show =
      Switch("CB_VisualizeParameter") && window && BdmGetBoolean(window, DMA_visible, 0);
  KV_PPShowReferencePlanes(show);
  KV_PPShowPointTargets(manikin, show);
  KV_PPShowElementDirections(manikin, show);
  KV_PPDrawTorsoAngleArc(manikin, show && Switch("CB_TorsoAngleActive"));
  UpdateExistingWorkspaces(1466);
  // The value 16 shares no bit with the masks that KV_PPInit registers, unlike the 1 reported
  // after a computation, which is in the mask of UpdateFn.
  KV_UpdateAnalysis(16);
}

PPDisplayCounts KV_PPDisplayCounts() {
  const State& s = S();
  PPDisplayCounts c;
  c.planes = static_cast<int>(s.planes.size());
  c.pointObjects = static_cast<int>(s.pointLines.size());
  c.vectors = static_cast<int>(s.vectors.size());
  c.vectorLabels = static_cast<int>(s.vectorLabels.size());
  c.arcs = s.arc ? 1 : 0;
  return c;
}

// The callback of the visualisation switch: KV_PPShowParameters reads the switch itself, so the
// same call shows and hides.
extern "C" int KV_PPVisualizeParameter() {
  WaitCursor wait;
  KV_PPShowParameters(ActiveManikin());
  return 0;
}

// ============================================================== window

void KV_PPEnableWindow(bool disable) {
  for (const char* child :
       {"GB_Reference", "GB_Parameter", "PB_Update", "PB_NeutralPosture", "PB_Start"})
    if (DM_ID o = Sub(child)) BdmSetBoolean(o, DMA_sensitive, 0, !disable);
  if (disable)
    if (DM_ID box = Sub("GB_Parameter.CB_VisualizeParameter")) BdmSetBoolean(box, DMA_active, 0, 0);
}

void KV_PPShowPostureModel() {
  DM_ID field = Sub("GB_PostureModel.ET_PostureModel");
  if (!field) return;
  std::string text = "-";
  const long m = ActiveManikin();
  long model = 0;
  if (m > 0 && KVS_GetPostureModel(m, &model) == KVSERR_OK) {
    const char* name = KV_MapPostureModel(static_cast<int>(model));
    if (name && *name) text = name;
  }
  BdmSetString(field, DMA_content, 0, text.c_str());
}

// Without a torso angle from the kernel the field shows "-" and the value
// stays.
void KV_PPFillTorsoAngle(long manikin, bool force) {
  if (Switch("CB_TorsoAngleActive") && !force) return;
  DM_ID field = Sub("GB_Parameter.ET_TorsoAngle");
  double mn = 0, mx = 0, value = 0;
  long state = 0;
  std::string text = "-";
  if (manikin > 0 && KVS_GetTorsoAngleData(manikin, &mn, &mx, &value, &state) == KVSERR_OK) {
    text = Fixed(value, 2);
    S().torsoAngle = value;
  }
  if (field) BdmSetString(field, DMA_content, 0, text.c_str());
}

double KV_PPTorsoAngleValue() { return S().torsoAngle; }

// Accepts -60 to 60 including both limits, so "60" is taken and "60.5" refused. The result is
// written for an accepted text only.
bool KV_PPReadTorsoAngle(const char* text, double* angle) {
  double v = 0;
  if (!text || !angle || !ReadNumber(text, &v) || v < -60.0 || v > 60.0) return false;
  *angle = v;
  return true;
}

// With the switch on, the typed angle is checked and taken over; with it off, the field returns to
// the manikin's own angle.
extern "C" int KV_PPTorsoAngleModified(DM_ID field) {
  const long m = ActiveManikin();
  if (!field) field = Sub("GB_Parameter.ET_TorsoAngle");
  const bool on = Switch("CB_TorsoAngleActive");
  if (m > 0 && on) {
    const char* t = field ? BdmGetString(field, DMA_content, 0) : nullptr;
    double v = 0;
    if (!KV_PPReadTorsoAngle(t, &v))
      Show(904);
    else
      S().torsoAngle = v;
    // Written back in each case: an accepted angle appears with two decimals, and after a refused
    // one the last valid angle returns.
    if (field) BdmSetString(field, DMA_content, 0, Fixed(S().torsoAngle, 2).c_str());
    KV_PPCompareTorsoAngle(m);
  } else if (!on) {
    KV_PPFillTorsoAngle(m, true);
  }
  DM_ID window = Obj(kWindow);
  KV_PPDrawTorsoAngleArc(
      m, Switch("CB_VisualizeParameter") && window && BdmGetBoolean(window, DMA_visible, 0) && on);
  UpdateExistingWorkspaces(2048);
  return 0;
}

extern "C" int KV_PPRebuild() {
  WaitCursor wait;
  const long m = ActiveManikin();
  // Rebuilding implies force inside the fill functions, so all targets are lost here: rows become
  // fully active with the manikin's present values.
  KV_PPFillPointTable(m, false, true);
  KV_PPFillElementTable(m, false, true);
  KV_PPFillTorsoAngle(m, true);
  KV_PPUpdateActivationButtons();
  KV_PPShowParameters(m);
  CompareAll(m);
  return 0;
}

// Overwrites active targets too with the present values, but keeps the activity, unlike
// KV_PPRebuild. The symmetry question comes after that and before drawing, because the fresh
// values may not be symmetric.
extern "C" int KV_PPUpdateParameter() {
  WaitCursor wait;
  const long m = ActiveManikin();
  KV_PPFillPointTable(m, true, false);
  KV_PPFillElementTable(m, true, false);
  KV_PPFillTorsoAngle(m, true);
  KV_PPSymmetricalPosture();
  KV_PPShowParameters(m);
  CompareAll(m);
  return 0;
}

// Runs on analysis updates. The tables are rebuilt only if gender or shoe differ from those noted
// at the last update; a change to another manikin with the same gender and shoe keeps the activity
// and the active targets.
extern "C" int KV_PPManikinChanged() {
  WaitCursor wait;
  State& s = S();
  const long m = ActiveManikin();
  bool changed = false;
  // Sensitivity changes only when the active manikin has changed; compared with seenManikin before
  // that is updated below.
  if (m != s.seenManikin) KV_PPEnableWindow(m == -1);
  tManState state{};
  bool haveState = false;
  if (m != -1 && KVS_GetManState(m, &state) == KVSERR_OK) haveState = true;
  const std::string shoe = haveState ? TakeKernelText(state.shoeModel) : "";
  // The comparison needs a state noted earlier and a manikin at the last update; the first call
  // therefore never rebuilds because of a change.
  if (m != -1 && !s.noStateSaved && haveState && s.seenManikin != -1)
    changed = state.gender != s.saved.gender || shoe != s.saved.shoe;
  KV_PPFillPointTable(m, false, changed);
  KV_PPFillElementTable(m, false, changed);
  KV_PPFillTorsoAngle(m, changed);
  if (changed) KV_PPUpdateActivationButtons();
  KV_PPShowParameters(m);
  CompareAll(m);
  s.seenManikin = m;
  // The noted gender and shoe stay unchanged while there is no manikin or its state cannot be
  // read.
  if (s.noStateSaved) s.saved = SavedState{};
  if (m != -1 && haveState) {
    s.saved.gender = state.gender;
    s.saved.shoe = shoe;
    s.saved.hasShoe = true;
  }
  s.noStateSaved = false;
  return 0;
}

extern "C" int KV_PPPostureModelChanged() {
  KV_PPShowPostureModel();
  return 0;
}

// Takes the picked origin over. The local values in the tables stay, so the active targets move
// with the origin in the world and must be drawn and compared again.
extern "C" int KV_PPReferenceSelected() {
  WaitCursor wait;
  double p[3] = {0, 0, 0};
  if (DM_ID sel = Sub("GB_Reference.GB_Origin"))
    if (KV_PointSelectGetPoint(sel, p) == 0) S().frame.origin = t3DPoint{p[0], p[1], p[2]};
  const long m = ActiveManikin();
  KV_PPShowParameters(m);
  KV_PPCompareTables(m);
  return 0;
}

// Puts the origin still in force back into the entries, so that the window does not show a refused
// point.
extern "C" int KV_PPReferenceRejected() {
  Show(904);
  const t3DPoint& o = S().frame.origin;
  const double p[3] = {o.x, o.y, o.z};
  if (DM_ID sel = Sub("GB_Reference.GB_Origin")) KV_PointSelectSetPoint(sel, p);
  return 904;
}

extern "C" int KV_PPNeutralPosture() {
  const long m = ActiveManikin();
  if (m <= 0) {
    Show(10);
    return 10;
  }
  // The state must be saved before the posture changes; without memory for it the posture is set
  // all the same, but has no undo step.
  auto* saved = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (saved) {
    std::memset(saved, 0, sizeof *saved);
    KV_SaveManState(saved, 9);
  }
  KV_CallHook(KV_GetPostureComputation()->setNeutralPosture, m);
  if (saved) KV_UseManStateForUndo(saved, "TX_KV_ParametricalPosture");
  UpdateManikinDisplay(m);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(1);
  return 0;
}

// Sets up the callbacks and the tables, then opens the window for the active manikin. Without one
// it shows 10, leaves firstOpening set and forgets the last manikin, so the next opening builds
// the tables.
extern "C" int KV_PPInit() {
  State& s = S();
  if (s.firstOpening) {
    // The masks overlap: 0x40080121 contains 0x20 and 0x80000, which are also registered singly
    // for the rebuild and for the posture model field.
    KV_AddUpdateFunction(kWindow, 0x40080121, UpdateFn);
    KV_AddUpdateFunction(kWindow, 0x20, RebuildFn);
    KV_AddUpdateFunction(kWindow, 0x80000, PostureModelFn);
    if (DM_ID o = Sub("GB_Reference.GB_Origin"))
      KV_PointSelectInit(o, ReferenceChosen, nullptr, ReferenceError, nullptr, nullptr, 0);
    if (DM_ID o = Sub("GB_Parameter.GB_SelectCoordinates"))
      KV_PointSelectInit(o, CoordinatesChosen, nullptr, nullptr, nullptr, nullptr, 0);
    const struct {
      const char* path;
      tDirSelectVectorFunc fn;
    } dirs[3] = {{"GB_Parameter.GB_SelectTangent", TangentChosen},
                 {"GB_Parameter.GB_SelectNormal", NormalChosen},
                 {"GB_Parameter.GB_SelectBinormal", BinormalChosen}};
    for (const auto& d : dirs)
      if (DM_ID o = Sub(d.path)) {
        KV_DirSelectInit(o, 1, d.fn, nullptr, nullptr, nullptr);
        KV_DirSelectHideVector(o);
      }
    // Must precede KV_PPRebuild below, which needs the display names for the rows it builds.
    InitModule();
  }
  const long m = ActiveManikin();
  if (m != -1) {
    // Opening again for the same manikin keeps the tables with the targets entered so far.
    if (m != s.initManikin) {
      KV_PPEnableWindow(false);
      KV_PPRebuild();
      KV_PPShowPostureModel();
    }
    s.initManikin = m;
    if (s.firstOpening) {
      KV_PPUpdateActivationButtons();
      s.firstOpening = false;
    }
    // The window has to be visible before the parameters are shown, since KV_PPShowParameters
    // draws nothing for a hidden one.
    if (DM_ID w = Obj(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 1);
    KV_PPShowParameters(m);
    return 0;
  }
  Show(10);
  s.initManikin = -1;
  return 10;
}

// The display objects go first: replacing State drops their handles, and nothing could delete them
// afterwards. The update functions are removed with the same masks they were added with.
void KV_PPResetState() {
  KV_PPShowReferencePlanes(false);
  KV_PPShowPointTargets(-1, false);
  KV_PPShowElementDirections(-1, false);
  KV_PPDrawTorsoAngleArc(-1, false);
  KV_RemUpdateFunction(kWindow, 0x40080121, UpdateFn);
  KV_RemUpdateFunction(kWindow, 0x20, RebuildFn);
  KV_RemUpdateFunction(kWindow, 0x80000, PostureModelFn);
  S() = State{};
  InitModule();
}

void KV_ParamPostureSetMakeSymmetrical(int (*makeSymmetrical)(int side)) {
  g_makeSymmetrical = makeSymmetrical;
}
