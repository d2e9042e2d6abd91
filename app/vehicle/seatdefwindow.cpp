// The seat definition window.
#include "app/vehicle/seatdefwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/rotategeo.h"
#include "app/geometry/translategeo.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/kvpointselect.h"
#include "base/CSVFileReader.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/privatedir.h"
#include "base/str.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "geom/layers.h"
#include "geomkvs/DefaultColors.h"
#include "graphic/bdm.h"

namespace {

const char* kWindow = "W_KV_SeatDefinition";
const char* kModule = "SD";
constexpr int kLoadSeatDefinitionRow = 129;  // the macro command table's row

// The dialog the window was set up in (once per loaded dialog).
DM_ID g_initialised = 0;
// The colours of the four preference rows (kinematics, back, cushion, travel
// field), which the colour buttons stand for.
tFullMaterial g_colors[4];
// Declared ahead because KV_SeatDefWriteWindow repaints the colour buttons before the definition
// further down.
void PaintColor(int row);

// Resolves a path below the seat window in the dialog that is current now. The identifier is
// looked up on each call and not kept, so the callers need no refresh when another dialog is
// loaded.
DM_ID Obj(const std::string& path) {
  return DM_DialogPathToID(KV_GetDialogID(), 0, (std::string(kWindow) + "." + path).c_str());
}

// Text and the small accessors below accept a null identifier: reading gives an empty text or
// false, writing does nothing. An object without content also reads as empty, which Number reports
// as "not set".
std::string Text(DM_ID id) {
  if (!id) return std::string();
  const char* t = BdmGetString(id, DMA_content, 0);
  return t ? t : "";
}
void SetText(DM_ID id, const std::string& text) {
  if (id) BdmSetString(id, DMA_content, 0, text.c_str());
}
bool Active(DM_ID id) { return id && BdmGetBoolean(id, DMA_active, 0); }
void SetActive(DM_ID id, bool on) {
  if (id) BdmSetBoolean(id, DMA_active, 0, on);
}
bool Visible(DM_ID id) { return id && BdmGetBoolean(id, DMA_visible, 0); }
void SetVisible(DM_ID id, bool on) {
  if (id) BdmSetBoolean(id, DMA_visible, 0, on);
}
// Sensitivity is more than looks in this window: SliderValue treats a disabled slider group as an
// undefined value, and ButtonStates derives its buttons from it.
bool Sensitive(DM_ID id) { return id && BdmGetBoolean(id, DMA_sensitive, 0); }
void SetSensitive(DM_ID id, bool on) {
  if (id) BdmSetBoolean(id, DMA_sensitive, 0, on);
}

// One decimal is the resolution of the window. The numbers pass through this text and are read
// back with Number, so 123.46 is shown as "123.5" and is applied and stored as 123.5.
std::string One(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// A number text: 1 when it converts entirely, 0 when empty, -1 otherwise.
int Number(const std::string& text, double* value) {
  // For an empty or malformed text `value` stays as it was, so callers that start from a zeroed
  // record keep 0 beside a cleared flag.
  if (text.empty()) return 0;
  char* end = nullptr;
  // The conversion stops at the first character it cannot use: "12.5 " gives 12.5, "12mm" leaves
  // "mm" over and gives -1, and "-" converts nothing and gives -1 too. The last case is how an
  // undefined cell of the adjustment list is recognised.
  const double v = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || end == text.c_str() || *end) return -1;
  *value = v;
  return 1;
}

// For numbers of the general message list; numbers that belong to the "SD" module go through
// ShowModule. The caller has to pick the right one: 1030 is shown here, 110 to 113 there.
void Show(int severity, long number, const char* parameter = nullptr) {
  if (parameter)
    KV_Message(kWindow, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING, parameter,
               MSG_PAR_END);
  else
    KV_Message(kWindow, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
}
void ShowModule(int severity, long number) {
  KV_MessageModule(kWindow, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// The position in this table is also the user data handed to PointPicked and the index used when
// reading and writing the window: 0 to 5 are s1, s2, w1, w2, k and l, 6 is the back and 7 the
// front track point, 8 the design H-point. Reordering it breaks the pick chain and the record
// mapping.
const char* kPointGroups[9] = {
    "GB_Definition.GB_SeatKinematic.GB_PS_S1",
    "GB_Definition.GB_SeatKinematic.GB_PS_S2",
    "GB_Definition.GB_SeatKinematic.GB_PS_W1",
    "GB_Definition.GB_SeatKinematic.GB_PS_W2",
    "GB_Definition.GB_SeatKinematic.GB_PS_K",
    "GB_Definition.GB_SeatKinematic.GB_PS_L",
    "GB_Definition.GB_AdjustmentParameter.GB_LongitudinalAdjustment.GB_Absolute.GB_PS_Back",
    "GB_Definition.GB_AdjustmentParameter.GB_LongitudinalAdjustment.GB_Absolute.GB_PS_Front",
    "GB_Definition.GB_SeatTravelField.GB_DesignHPoint"};
const char* kParam = "GB_Definition.GB_AdjustmentParameter.";
const char* kCurrent = "GB_Position.GB_CurrentAdjParameter.";
const char* kStiff = "GB_Definition.GB_SeatStiffness.";
// These names exist below both kParam (the range fields) and kCurrent (the sliders), so one index
// serves both. The order matches the `ranges` arrays: height in mm, height in degrees, back angle,
// cushion angle.
const char* kRangeGroups[4] = {"GB_HeightAdjustmentMM", "GB_HeightAdjustmentDegree", "GB_BackAngle",
                               "GB_SeatCushionAngle"};
// Same order as SeatDefPreferences and g_colors: kinematics, back, cushion, travel field. The
// functions that read and write the preferences and dress the groups rely on it.
const char* kPrefGroups[4] = {"GB_Preferences.GB_SeatKinematic", "GB_Preferences.GB_SeatBack",
                              "GB_Preferences.GB_SeatCushion", "GB_Preferences.GB_SeatTravelField"};

// Returns false for a missing object, an empty point selection or a failing read, and leaves *p
// untouched in these cases. The result goes straight into the "defined" flags of the records.
bool GetPoint(const char* group, t3DPoint* p) {
  DM_ID id = Obj(group);
  if (!id || KV_PointSelectIsEmpty(id)) return false;
  double v[3];
  if (KV_PointSelectGetPoint(id, v) != 0) return false;
  *p = {v[0], v[1], v[2]};
  return true;
}
// An undefined point is cleared in the window instead of written as 0, 0, 0, so that GetPoint
// reports it as undefined again.
void SetPoint(const char* group, t3DPoint p, int defined) {
  DM_ID id = Obj(group);
  if (!id) return;
  if (defined) {
    const double v[3] = {p.x, p.y, p.z};
    KV_PointSelectSetPoint(id, v);
  } else {
    KV_PointSelectClearPoint(id);
  }
}

// An empty field and a malformed one both leave their flag at 0, but just the malformed one clears
// allValid. That lets a caller tell "not given" from "given but unreadable".
SeatDefAdjustmentRange ReadRange(DM_ID group) {
  SeatDefAdjustmentRange r{};
  r.allValid = 1;
  const char* fields[3] = {"ET_Initial", "ET_Minimum", "ET_Maximum"};
  double* values[3] = {&r.initial, &r.minimum, &r.maximum};
  int* flags[3] = {&r.initialSet, &r.minimumSet, &r.maximumSet};
  for (int i = 0; i < 3; ++i) {
    const int n = Number(Text(DM_PathToID(group, fields[i])), values[i]);
    *flags[i] = n == 1;
    if (n < 0) r.allValid = 0;
  }
  return r;
}
// Fields that are not set are written empty, so reading the group again with ReadRange gives the
// same flags.
void WriteRange(DM_ID group, const SeatDefAdjustmentRange& r) {
  SetText(DM_PathToID(group, "ET_Initial"), r.initialSet ? One(r.initial) : "");
  SetText(DM_PathToID(group, "ET_Minimum"), r.minimumSet ? One(r.minimum) : "");
  SetText(DM_PathToID(group, "ET_Maximum"), r.maximumSet ? One(r.maximum) : "");
}

// The attribute is looked up by its label at run time; when the lookup finds none, the scroll bar
// is left alone.
void SetSlider(DM_ID sb, const char* label, long value) {
  if (!sb) return;
  if (DM_Attribute a = KV_GetUserAttribute(label))
    KV_SetIntegerNoRule(sb, a, 0, static_cast<DM_Int>(value));
}

// A slider group of the current set: its range [lo, hi] and whether it is
// enabled.  Scroll positions are value · factor (the scroll bar's user data).
void SetSliderRange(DM_ID group, double lo, double hi, bool enable) {
  if (!group) return;
  DM_ID sb = DM_PathToID(group, "SB_InputValue");
  int f = sb ? static_cast<int>(BdmGetInteger(sb, DMA_userdata, 0)) : 1;
  // Without a usable factor the scroll bar gets 10, stored back in its user data so that
  // SetSliderValue later scales the same way. The range -12.5 to 30 then becomes the positions
  // -125 to 300.
  if (f <= 0) {
    f = 10;  // tenths
    if (sb) BdmSetInteger(sb, DMA_userdata, 0, f);
  }
  if (sb) {
    SetSlider(sb, ".minvalue", std::lround(f * lo));
    SetSlider(sb, ".maxvalue", std::lround(f * hi));
    // The scroll bar jumps to the lower end while the text field keeps its value. A caller that
    // wants the current value shown must write it after setting the range, as
    // KV_SeatDefWriteWindow does by calling WriteCurrent last.
    SetSlider(sb, ".curvalue", static_cast<long>(f * lo));
  }
  SetText(DM_PathToID(group, "ST_Min"), "");
  if (DM_ID t = DM_PathToID(group, "ST_Min")) BdmSetString(t, DMA_text, 0, One(lo).c_str());
  if (DM_ID t = DM_PathToID(group, "ST_Max")) BdmSetString(t, DMA_text, 0, One(hi).c_str());
  // This also decides whether SliderValue reports a value at all, so a range passed with `enable`
  // false makes the adjustment undefined.
  SetSensitive(group, enable);
}

// The text field holds the value, not the scroll bar. A disabled group gives false even when its
// field still shows a number, and *v then stays unchanged.
bool SliderValue(const char* name, double* v) {
  DM_ID g = Obj(std::string(kCurrent) + name);
  if (!Sensitive(g)) return false;
  return Number(Text(DM_PathToID(g, "ET_InputValue")), v) == 1;
}
// Writes the text and moves the scroll bar to value times factor, 12.3 with the factor 10 giving
// 123. An undefined value empties the text and leaves the scroll bar where it is.
void SetSliderValue(const char* name, double v, int defined) {
  DM_ID g = Obj(std::string(kCurrent) + name);
  SetText(DM_PathToID(g, "ET_InputValue"), defined ? One(v) : "");
  DM_ID sb = DM_PathToID(g, "SB_InputValue");
  if (sb && defined) {
    int f = static_cast<int>(BdmGetInteger(sb, DMA_userdata, 0));
    if (f <= 0) f = 1;
    SetSlider(sb, ".curvalue", std::lround(v * f));
  }
}

// The height unit has no field of its own: whichever of the two height groups is visible decides.
// The visibility must therefore be right before the current set is read or written, or the height
// lands in the hidden group.
const char* HeightSlider() {
  return Visible(Obj(std::string(kCurrent) + "GB_HeightAdjustmentDegree"))
             ? "GB_HeightAdjustmentDegree"
             : "GB_HeightAdjustmentMM";
}

// Collects the slider values with their defined flags. The identifier is cut to the 50 characters
// its array holds besides the terminator.
SeatDefAdjustmentSet ReadCurrent() {
  SeatDefAdjustmentSet s{};
  s.longitudinalDefined = SliderValue("GB_LongitudinalAdjustment", &s.longitudinal);
  s.heightDefined = SliderValue(HeightSlider(), &s.height);
  s.backAngleDefined = SliderValue("GB_BackAngle", &s.backAngle);
  s.cushionAngleDefined = SliderValue("GB_SeatCushionAngle", &s.cushionAngle);
  std::string id = Text(Obj(std::string(kCurrent) + "ET_Identifier"));
  std::snprintf(s.identifier, sizeof s.identifier, "%s", id.c_str());
  return s;
}
// The counterpart of ReadCurrent. It writes the fields of disabled groups too, but such a value
// reads back as undefined until the group is enabled.
void WriteCurrent(const SeatDefAdjustmentSet& s) {
  SetSliderValue("GB_LongitudinalAdjustment", s.longitudinal, s.longitudinalDefined);
  SetSliderValue(HeightSlider(), s.height, s.heightDefined);
  SetSliderValue("GB_BackAngle", s.backAngle, s.backAngleDefined);
  SetSliderValue("GB_SeatCushionAngle", s.cushionAngle, s.cushionAngleDefined);
  SetText(Obj(std::string(kCurrent) + "ET_Identifier"), s.identifier);
}

DM_ID List() { return Obj("GB_Position.GB_ListAdjParameter.TF_List"); }

// `row` counts the heading as row 1, so the first stored set is row 2. Column 1 holds the
// identifier, and columns 2 to 5 hold longitudinal, height, back angle and cushion angle.
SeatDefAdjustmentSet ReadListRow(int row) {
  SeatDefAdjustmentSet s{};
  DM_ID t = List();
  const char* id = BdmGetStringIdx(t, DMA_content, row, 1);
  std::snprintf(s.identifier, sizeof s.identifier, "%s", id ? id : "");
  double* v[4] = {&s.longitudinal, &s.height, &s.backAngle, &s.cushionAngle};
  int* f[4] = {&s.longitudinalDefined, &s.heightDefined, &s.backAngleDefined,
               &s.cushionAngleDefined};
  for (int c = 0; c < 4; ++c) {
    // An empty cell and the "-" written for an undefined value both fail to give 1 here, so the
    // flag survives the way through the table.
    const char* cell = BdmGetStringIdx(t, DMA_content, row, c + 2);
    *f[c] = Number(cell ? cell : "", v[c]) == 1;
  }
  return s;
}

// The option menu keys: "undefined", the library entries, "user defined".
std::vector<std::string> MenuKeys(int cushion) {
  // Menu item i stands for keys[i - 1], since menu items count from 1. FillStiffnessMenu builds
  // the visible names in this same order; the two lists must be changed together, or a chosen item
  // resolves to the wrong model.
  std::vector<std::string> keys{"undefined"};
  for (const SeatStiffnessEntry& e : KV_SeatStiffnessLibrary(cushion)) keys.push_back(e.key);
  keys.push_back("user defined");
  return keys;
}

void FillStiffnessMenu(int cushion) {
  DM_ID m = Obj(std::string(kStiff) + (cushion ? "MT_SeatCushion" : "MT_SeatBack"));
  if (!m) return;
  const char* undefined = KV_GetStringFromISA("TX_KV_Undefined2");
  const char* user = KV_GetStringFromISA("TX_KV_UserDefined");
  // The shown texts are translated, while MenuKeys keeps fixed English keys. The records store the
  // key, so a saved choice does not depend on the language.
  std::vector<std::string> names{undefined ? undefined : "undefined"};
  for (const SeatStiffnessEntry& e : KV_SeatStiffnessLibrary(cushion)) names.push_back(e.name);
  names.push_back(user ? user : "user defined");
  BdmSetInteger(m, DMA_itemcount, 0, static_cast<DM_Int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i)
    BdmSetString(m, DMA_content, static_cast<DM_UInt>(i + 1), names[i].c_str());
  BdmSetInteger(m, DMA_activeitem, 0, 1);
}

void PointPicked(const double*, void* user) {
  // The user data is the index into kPointGroups that KV_SeatDefInit registered for this point
  // selection, not a real pointer.
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(user));
  // The pick chain: S1 … L, then back point → front point.
  int next = -1;
  if (index < 5) next = index + 1;
  if (index == 6) next = 7;
  if (next >= 0) {
    KV_PointSelectInitSel(Obj(kPointGroups[next]));
  } else {
    KV_PointSelectCancel(Obj(kPointGroups[index]));
  }
  // The design H-point (8) enters neither the height nor the track range. After the other points,
  // the initial height and the longitudinal slider range are derived again.
  if (index != 8) {
    KV_SeatDefHeightAdjChanged();
    KV_SeatDefLongAdjChanged();
  }
}

// Storing and initialising a set need all the adjustments to be available, which is read off the
// enabled slider groups. Functions that enable or disable a slider therefore end with this call.
void ButtonStates() {
  const bool lon = Sensitive(Obj(std::string(kCurrent) + "GB_LongitudinalAdjustment"));
  const int kind =
      static_cast<int>(BdmGetInteger(Obj("GB_Definition.GB_SeatKinematic.MT_HeightAdjustment"),
                                     DMA_activeitem, 0)) -
      1;
  // With no height mechanism (menu item 1, kind 0) a disabled height slider does not block the
  // buttons.
  const bool height = kind == 0 || Sensitive(Obj(std::string(kCurrent) + HeightSlider()));
  const bool on = lon && height && Sensitive(Obj(std::string(kCurrent) + "GB_BackAngle")) &&
                  Sensitive(Obj(std::string(kCurrent) + "GB_SeatCushionAngle"));
  SetSensitive(Obj(std::string(kCurrent) + "PB_ToList"), on);
  SetSensitive(Obj(std::string(kCurrent) + "PB_Init"), on);
  // The row count includes the heading, so "more than 1" means at least one stored set.
  SetSensitive(Obj("GB_Position.GB_ListAdjParameter.PB_SelectAll"),
               BdmGetInteger(List(), DMA_rowcount, 0) > 1);
}

// The macro command: the window set up once, then the file loaded.
bool SeatCommand(const std::string& name, Tcl_Interp*, int argc, const char* argv[], int* rc) {
  // Returning false leaves the command to others. Without `rc` the call just answers that the name
  // is known and loads nothing.
  if (name != "LoadSeatDefinition") return false;
  if (rc) {
    // A macro can run before the window has been opened, and the loading reads and writes its
    // fields, so the set-up has to come first. It does nothing when the dialog is set up already.
    KV_SeatDefInit();
    *rc = argc > 1 && argv[1] ? KV_SeatDefLoadKSD(argv[1]) : 293;
  }
  return true;
}

struct InstallCommands {
  // The constructor of this static object registers the command during program start, without a
  // call from elsewhere.
  InstallCommands() { KV_MacroAddCommandHook(SeatCommand); }
} g_installCommands;

// The six seat groups with their members and display objects.
void DeleteSeatGroups() {
  for (const char* g :
       {"SEAT_BACK_DEFAULT_PROTECTED", "SEAT_CUSHION_DEFAULT_PROTECTED", "SEAT_KINEMATIC_PROTECTED",
        "SEAT_TRAVEL_FIELD_PROTECTED", "SEAT_BACK_PROTECTED", "SEAT_CUSHION_PROTECTED"})
    KV_SeatDefDeleteGroup(g);
}

}  // namespace

namespace {

// True when one of the groups the geometry save takes exists.
bool HasSeatGeometry() {
  // Looks for the default groups, the unpositioned geometry, and not for the moved copies. One of
  // the two is enough, matching what KV_SeatDefSaveGeometry accepts.
  for (const char* g : {"SEAT_CUSHION_DEFAULT_PROTECTED", "SEAT_BACK_DEFAULT_PROTECTED"}) {
    unsigned long local = 0, id = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(g, &local, &type, &id, &notFound);
    if (!notFound) return true;
  }
  return false;
}

}  // namespace

// Saves whichever of the two default groups exist; just the lack of both is an error. The
// positioned copies are left out because KV_SeatDefPositionGeometry makes them again from the
// default groups.
int KV_SeatDefSaveGeometry(const char* path) {
  std::vector<long> ids;
  for (const char* g : {"SEAT_CUSHION_DEFAULT_PROTECTED", "SEAT_BACK_DEFAULT_PROTECTED"}) {
    unsigned long local = 0, id = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(g, &local, &type, &id, &notFound);
    if (!notFound) ids.push_back(static_cast<long>(id));
  }
  if (ids.empty()) return 1;
  // The list borrows the vector's storage, so `ids` must outlive the save call and must not grow
  // after this line.
  const tIDList list{static_cast<int>(ids.size()), ids.data()};
  return KGS_SaveObjectsToFile(path, &list, -1, -1) == 0 ? 0 : 1;
}

int KV_SeatDefLoadGeometry(const char* path) {
  // A file that cannot be read leaves the seat groups in place.
  std::FILE* probe = path ? std::fopen(path, "rb") : nullptr;
  if (!probe) return 1035;
  std::fclose(probe);
  // The old groups go before the load because the new ones arrive under the same names, and the
  // functions here find the seat by name. The positioned copies, the mechanism and the travel
  // field go too, since they belong to the old geometry.
  DeleteSeatGroups();
  tGeoIDList objects{};
  tIDList groups{};
  const long rc = KGS_LoadFromFile(path, &objects, &groups, nullptr);
  if (rc == 0) KV_AddObjectsToEnvironment(&objects, &groups);
  // The lists are released whether the load succeeded or not, which is why the result is checked
  // after them.
  MemFreeF2(&objects.types, __FILE__, __LINE__);
  MemFreeF2(&objects.localIDs, __FILE__, __LINE__);
  MemFreeF2(&objects.globalIDs, __FILE__, __LINE__);
  MemFreeF2(&groups.ids, __FILE__, __LINE__);
  if (rc != 0) return 1035;
  KV_SeatDefProtect("SEAT_BACK_DEFAULT_PROTECTED", false);
  KV_SeatDefProtect("SEAT_CUSHION_DEFAULT_PROTECTED", false);
  return 0;
}

namespace {

// The confirmed directory becomes the start of the next file selection.
void RememberDirectory(const char* dir) {
  std::string d(dir);
  // The 250 character limit leaves room in the 256 character buffer for an added slash and the
  // terminator: at most 252 are written. An empty or longer directory leaves the remembered one
  // unchanged.
  if (d.empty() || d.size() > 250) return;
  if (d.back() != '/') d += '/';
  std::memcpy(KV_SeatDefGetGlobalPath(), d.c_str(), d.size() + 1);
}

}  // namespace

namespace {

// One named point or polyline in the group; replaced by name when asked.
int CreateInGroup(kvs_geometry_object* record, const std::string& name, long layer, long group,
                  bool replace, bool undo) {
  // The shared end of the point, segment and polyline helpers: create the object, put it in the
  // group, and register it for undo when asked. The first failing step ends it with its code.
  long global = 0, local = 0;
  const int rc = KV_UtilCreateGeoObjectWithNameOnAnyLayer(record, layer, &global, &local,
                                                          name.c_str(), replace ? 1 : 0);
  // A taken name is no failure here: the object still goes on to the group step under the name the
  // record carries.
  if (rc != 0 && rc != KV_GEO_NAME_TAKEN) return rc;
  // Membership is added by the name in the record and not by the requested one, because the two
  // can differ after a name clash.
  if (record->name && KV_AddElementToGeoGroup(record->name, group) != 0) return 23;
  if (undo) KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(global));
  return 0;
}

// With `replace` the object of that name is renewed, which suits the fixed names of the live seat.
// The numbered travel fields pass false and `undo` true instead.
int PointObject(t3DPoint p, const std::string& name, long layer, long group, bool replace,
                bool undo) {
  ScopedGeoObject o;
  o.r.type = GT_POINT;
  o.r.data.point = p;
  return CreateInGroup(&o.r, name, layer, group, replace, undo);
}

// The points are taken by value, so the record can point into this local copy while the object is
// created, and a caller may pass a temporary list.
int PolylineObject(std::vector<t3DPoint> points, const std::string& name, long layer, long group,
                   bool replace, bool undo) {
  ScopedGeoObject o;
  o.r.type = GT_POLYLINE;
  o.r.data.polyline.numOfPoints = static_cast<long>(points.size());
  o.r.data.polyline.points = points.data();
  const int rc = CreateInGroup(&o.r, name, layer, group, replace, undo);
  // Both fields must be cleared before `o` goes out of scope. Otherwise the record would still
  // refer to memory that the vector owns and frees itself.
  o.r.data.polyline.numOfPoints = 0;  // the points are ours
  o.r.data.polyline.points = nullptr;
  return rc;
}

}  // namespace

namespace {

// Used for the mechanism drawing, where the segments have fixed names: an existing one is replaced
// and nothing is recorded for undo.
int SegmentObject(t3DPoint a, t3DPoint b, const std::string& name, long layer, long group) {
  ScopedGeoObject o;
  o.r.type = GT_LINE_SEGMENT;
  o.r.data.line.p1 = a;
  o.r.data.line.p2 = b;
  return CreateInGroup(&o.r, name, layer, group, true, false);
}

t3DPoint Mid(t3DPoint a, t3DPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

}  // namespace

// Draws the adjusted mechanism as six points, the two coupling lines and the height linkage. The
// names are fixed per language, so a second call replaces the earlier drawing. After the first
// failure the remaining creation steps are skipped and its code is returned.
int KV_SeatDefDrawMechanism(const SeatDefKinematics& k, long layer, bool german) {
  const char* group = "SEAT_KINEMATIC_PROTECTED";
  unsigned long local = 0, gid = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(group, &local, &type, &gid, &notFound);
  long g = static_cast<long>(gid);
  // An object of that name which is not a group cannot take members, so a group is created in that
  // case as well.
  if (notFound || type != GT_GROUP) {
    if (const int rc = KV_CreateGeoGroup(group, nullptr, &g)) return rc;
  }
  const char* names[6][2] = {{"SEATTRACK_REAR", "SITZSCHIENE_HINTEN"},
                             {"SEATTRACK_FRONT", "SITZSCHIENE_VORNE"},
                             {"SEATCUSHION_REAR", "SITZWANNE_HINTEN"},
                             {"SEATCUSHION_FRONT", "SITZWANNE_VORNE"},
                             {"SEATCUSHION_ROTATION", "SITZKISSEN_ROTATION"},
                             {"SEATBACK_ROTATION", "SITZLEHNEN_ROTATION"}};
  const t3DPoint pts[6] = {k.s1, k.s2, k.w1, k.w2, k.k, k.l};
  const int lang = german ? 1 : 0;
  int rc = 0;
  for (int i = 0; i < 6 && rc == 0; ++i)
    rc = PointObject(pts[i], names[i][lang], layer, g, true, false);
  if (rc == 0)
    rc =
        SegmentObject(k.w1, k.k, german ? "SITZKISSEN_KOPPLUNG" : "SEATCUSHION_COUPLING", layer, g);
  // The back line starts at w1 when the back is coupled to the pan and at s1 when it is coupled to
  // the track, so the drawing shows which part carries the back.
  if (rc == 0)
    rc = SegmentObject(k.backCoupling == 1 ? k.w1 : k.s1, k.l,
                       german ? "SITZLEHNE_KOPPLUNG" : "SEATBACK_COUPLING", layer, g);
  const std::string height = german ? "HOEHEN_VERSTELLUNG" : "HEIGHT_ADJUSTMENT";
  std::vector<t3DPoint> line;
  // The point order gives the shape: kind 1 is a closed four-sided outline, kind 2 the same
  // without the side from w1 back to s1, and kind 3 a crossed outline whose long links run from s2
  // to w1 and from w2 to s1. Other kinds leave the list empty and get three segments below.
  switch (k.heightAdjustmentKind) {
    case 1:
      line = {k.s1, k.s2, k.w2, k.w1, k.s1};
      break;
    case 2:
      line = {k.s1, k.s2, k.w2, k.w1};
      break;
    case 3:
      line = {k.s1, k.s2, k.w1, k.w2, k.s1};
      break;
    default:
      break;
  }
  if (rc == 0 && !line.empty()) {
    rc = PolylineObject(line, height, layer, g, true, false);
    // A drawing without height adjustment consists of the segments "_0" to "_2". They go here, or
    // they would stay beside the polyline after the kind was changed; the branch below removes the
    // polyline for the same reason.
    for (int i = 0; i < 3; ++i) KV_UtilDeleteGeoObject((height + "_" + std::to_string(i)).c_str());
  } else if (rc == 0) {
    KV_UtilDeleteGeoObject(height.c_str());
    rc = SegmentObject(k.s1, k.s2, height + "_0", layer, g);
    if (rc == 0) rc = SegmentObject(k.w1, k.w2, height + "_1", layer, g);
    // The third segment joins the middles of the track and the pan, so that the two lines read as
    // one seat.
    if (rc == 0) rc = SegmentObject(Mid(k.s1, k.s2), Mid(k.w1, k.w2), height + "_2", layer, g);
  }
  return rc;
}

namespace {

// The single curve (B-spline or polynomial) of a group gets the name; none
// or more than one: nothing happens.
void RenameSingleCurve(long group, const char* name) {
  tIDList children{0, nullptr};
  if (KGS_GetChildren(static_cast<unsigned long>(group), &children) != 0) return;
  unsigned long curve = 0;
  int count = 0;
  for (long i = 0; i < children.count; ++i) {
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(static_cast<unsigned long>(children.ids[i]), &type, &layer);
    if (type == GT_BSPLINE_CURVE || type == GT_POLYNOMIAL_CURVE) {
      curve = static_cast<unsigned long>(children.ids[i]);
      ++count;
    }
  }
  MemFreeF2(&children.ids, __FILE__, __LINE__);
  // With several curves nobody can say which one is the middle line, so the name is given just
  // when there is exactly one.
  if (count == 1) KGS_SetName(curve, name);
}

// The objects of the source group copied as "SD_" and their names into a new
// target group (an existing one is deleted first).  0, 132 or 23.
int CopyIntoGroup(const char* source, const char* target, long layer, long* group) {
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(source, &local, &type, &id, &notFound);
  // A missing source group ends the copy before the target is touched, so the earlier positioned
  // copy stays.
  if (notFound) return 132;
  tIDList members{0, nullptr};
  if (KGSU_GetObjectsOfGroup(id, KGSU_MASK_ALL_TYPES, &members) != 0) return 23;
  std::vector<std::string> names;
  for (long i = 0; i < members.count; ++i) {
    char* name = nullptr;
    KGS_GetName(static_cast<unsigned long>(members.ids[i]), &name);
    // The copying below works by name, so members without one are not carried over. The names are
    // copied into strings because the list and each name buffer are released before the target is
    // changed.
    if (name && *name) names.push_back(name);
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  MemFreeF2(&members.ids, __FILE__, __LINE__);
  // Starting from an empty target matters: the positioning shifts and turns fresh copies of the
  // default geometry, and leftovers from the last adjustment would be moved a second time.
  KV_UtilDeleteGeoObject(target);
  if (const int rc = KV_CreateGeoGroup(target, nullptr, group)) return rc;
  for (const std::string& name : names) {
    char* made = nullptr;
    long copy = 0;
    // A member that cannot be copied is skipped and the others still go into the group. An object
    // called "PAD" arrives as "SD_PAD".
    if (KV_CopyGeometry(name.c_str(), ("SD_" + name).c_str(), layer, nullptr, &made, &copy) == 0 &&
        made)
      KV_AddElementToGeoGroup(made, *group);
    StrFreeF2(&made, __FILE__, __LINE__);
  }
  return 0;
}

}  // namespace

// Makes fresh copies of cushion and back and moves those, so the default groups keep the defined
// position. Each adjustment thus starts from the same place and no movement adds up over repeated
// calls.
int KV_SeatDefPositionGeometry(const SeatDefRecords& r, const SeatDefTransform& t) {
  const char* copies[2][3] = {
      {"SEAT_CUSHION_DEFAULT_PROTECTED", "SEAT_CUSHION_PROTECTED",
       "SEAT_CUSHION_MIDDLE_LINE_PROTECTED"},
      {"SEAT_BACK_DEFAULT_PROTECTED", "SEAT_BACK_PROTECTED", "SEAT_BACK_MIDDLE_LINE_PROTECTED"}};
  // Index 0 is the cushion and 1 the back in these local arrays, while the preferences count the
  // back as 1 and the cushion as 2.
  const long layers[2] = {r.preferences.layer[2], r.preferences.layer[1]};
  long groups[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (const int rc = CopyIntoGroup(copies[i][0], copies[i][1], layers[i], &groups[i])) return rc;
    RenameSingleCurve(groups[i], copies[i][2]);
  }
  const unsigned long cushion = static_cast<unsigned long>(groups[0]);
  const unsigned long back = static_cast<unsigned long>(groups[1]);
  // The copies carry the seat's protection against moving by hand: the
  // positioning itself passes it.
  KV_TranslateSwitchBypassFlag(1);
  KV_RotateSwitchBypassFlag(1);
  // The order is part of the result: first the shifts, then the tilt of the pan, then each part's
  // own angle about its joint. Turning before shifting would use centres that do not fit the
  // geometry's place at that moment.
  int rc = KV_TranslateObject(cushion, t.cushionShift.x, t.cushionShift.y, t.cushionShift.z);
  if (rc == 0) rc = KV_TranslateObject(back, t.backShift.x, t.backShift.y, t.backShift.z);
  if (rc == 0 && t.panAngle != 0) {
    rc = KV_RotateObjectRotCenter("Y", cushion, t.panAngle, t.panPivot.x, t.panPivot.y,
                                  t.panPivot.z);
    // A back coupled to the track does not follow the tilt of the pan; one coupled to the pan
    // turns with it about the same pivot.
    if (rc == 0 && t.backCoupling == 1)
      rc =
          KV_RotateObjectRotCenter("Y", back, t.panAngle, t.panPivot.x, t.panPivot.y, t.panPivot.z);
  }
  if (rc == 0 && t.backAngleDelta != 0)
    rc = KV_RotateObjectRotCenter("Y", back, t.backAngleDelta, t.backJoint.x, t.backJoint.y,
                                  t.backJoint.z);
  if (rc == 0 && t.cushionAngleDelta != 0)
    rc = KV_RotateObjectRotCenter("Y", cushion, t.cushionAngleDelta, t.cushionJoint.x,
                                  t.cushionJoint.y, t.cushionJoint.z);
  // The failures above set rc and fall through instead of returning, so the bypass is switched off
  // on each path from where it was switched on. A new early return in between would leave the
  // protection bypassed.
  KV_TranslateSwitchBypassFlag(0);
  KV_RotateSwitchBypassFlag(0);
  return rc;
}

// With `number` above 0 this makes a separate, undoable field with numbered names; with 0 it
// renews the live one that belongs to the applied seat. The number decides the group name, the
// replacing of objects and the undo handling together.
int KV_SeatDefBuildTravelField(const SeatDefRecords& r, int number, long layer, bool german) {
  if (!r.travelField.designHPointDefined) return 1055;
  const t3DPoint h = r.travelField.designHPoint;
  t3DPoint f[11], n[11], rear[11];
  KV_SeatDefTravelFieldPoints(h, &r.current, &r.kinematics, &r.parameters, f, n, rear);
  const std::string base = german ? "SITZVERSTELLFELD" : "SEAT_TRAVEL_FIELD";
  const std::string designName = german ? "DESIGN_H_PUNKT" : "DESIGN_H_POINT";
  const bool numbered = number > 0;
  char buffer[160];
  std::string group = "SEAT_TRAVEL_FIELD_PROTECTED";
  if (numbered) {
    // Number 3 gives the group "SEAT_TRAVEL_FIELD_03", whose name also starts the names of its
    // polylines, such as "SEAT_TRAVEL_FIELD_03_1_L".
    std::snprintf(buffer, sizeof buffer, "%s_%02d", base.c_str(), number);
    group = buffer;
    KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  }
  unsigned long local = 0, gid = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(group.c_str(), &local, &type, &gid, &notFound);
  long groupIndex = static_cast<long>(gid);
  // A numbered field gets a new group each time; the live one reuses its group when that exists.
  if (numbered || notFound || type != GT_GROUP) {
    if (const int rc = KV_CreateGeoGroup(group.c_str(), nullptr, &groupIndex)) {
      if (numbered) KV_GeoUndoCancelUndo();
      return rc;
    }
    if (numbered) KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(groupIndex));
  }
  const std::string prefix = numbered ? group : std::string("SEAT_TRAVEL_FIELD_PROTECTED");
  const bool replace = !numbered;
  int rc = 0;
  std::string design = designName;
  if (numbered) {
    std::snprintf(buffer, sizeof buffer, "%s_%02d", designName.c_str(), number);
    design = buffer;
  }
  // Element 10 is the initial height, and the neutral row is the middle track position, so this
  // point is the design H-point of the unadjusted seat.
  rc = PointObject(n[10], design, layer, groupIndex, replace, numbered);
  // The live field also marks where the H-point lies at the current adjustment. A numbered field
  // leaves that out.
  if (rc == 0 && !numbered) {
    SeatDefTransform t;
    KV_SeatDefComputeTransform(&r.kinematics, &r.parameters, &r.current, &t, nullptr);
    rc = PointObject(KV_SeatDefTransformPoint(&t, h), german ? "H_PUNKT" : "H_POINT", layer,
                     groupIndex, replace, false);
  }
  const t3DPoint* rows[3] = {f, n, rear};
  for (int i = 0; i < 3 && rc == 0; ++i) {
    std::snprintf(buffer, sizeof buffer, "%s_%d_H", prefix.c_str(), i);
    // Takes the elements 0 to 9, the evenly counted heights. Element 10 repeats the initial height
    // out of order and would make the line run back on itself.
    rc = PolylineObject(std::vector<t3DPoint>(rows[i], rows[i] + 10), buffer, layer, groupIndex,
                        replace, numbered);
  }
  // The cross lines join front, neutral and rear at three heights: 0 is the first height of the
  // range, 10 its initial value and 9 the last.
  const int heights[3] = {0, 10, 9};
  for (int i = 0; i < 3 && rc == 0; ++i) {
    std::snprintf(buffer, sizeof buffer, "%s_%d_L", prefix.c_str(), i);
    rc = PolylineObject({f[heights[i]], n[heights[i]], rear[heights[i]]}, buffer, layer, groupIndex,
                        replace, numbered);
  }
  if (numbered) {
    if (rc == 0)
      KV_GeoUndoSetUndo("TX_KV_CreateSeatTravelField");
    else
      KV_GeoUndoCancelUndo();
  }
  return rc;
}

// `which` names the field that was edited: 0 initial, 1 minimum, 2 maximum. That field gives way
// to the others that are set, and the others stay as they are. Returns whether something changed,
// so that the caller rewrites the fields just then.
bool KV_SeatDefLimitRange(SeatDefAdjustmentRange* r, int which, bool angle, bool heightDegree) {
  // The bounds apply to angles alone: a back angle of -200 becomes -180, while a height angle of
  // -200 becomes 0. A height in millimetres is not bounded here.
  const double lo = heightDegree ? 0.0 : -180.0, hi = 180.0;
  auto limit = [&](double v) { return angle ? std::max(lo, std::min(hi, v)) : v; };
  const SeatDefAdjustmentRange before = *r;
  if (which == 1 && r->minimumSet) {
    r->minimum = limit(r->minimum);
    // The minimum ends at or below both other values: typing 50 beside an initial value of 30 and
    // a maximum of 40 gives 30.
    if (r->initialSet && r->initial < r->minimum) r->minimum = r->initial;
    if (r->maximumSet && r->maximum < r->minimum) r->minimum = r->maximum;
  } else if (which == 2 && r->maximumSet) {
    r->maximum = limit(r->maximum);
    if (r->initialSet && r->initial > r->maximum) r->maximum = r->initial;
    if (r->minimumSet && r->minimum > r->maximum) r->maximum = r->minimum;
  } else if (which == 0 && r->initialSet) {
    r->initial = limit(r->initial);
    if (r->minimumSet && r->minimum > r->initial) r->initial = r->minimum;
    if (r->maximumSet && r->maximum < r->initial) r->initial = r->maximum;
  }
  return before.initial != r->initial || before.minimum != r->minimum ||
         before.maximum != r->maximum;
}

// Fills the records from the window, which is where the definition lives between calls. It reports
// 1030 with the label of the first undefined point, but by then the records are complete, so
// callers interested in other parts ignore the result.
int KV_SeatDefReadWindow(SeatDefRecords* r, const char** label) {
  if (label) *label = nullptr;
  SeatDefKinematics& k = r->kinematics;
  t3DPoint* pts[6] = {&k.s1, &k.s2, &k.w1, &k.w2, &k.k, &k.l};
  int* flags[6] = {&k.s1Defined, &k.s2Defined, &k.w1Defined,
                   &k.w2Defined, &k.kDefined,  &k.lDefined};
  for (int i = 0; i < 6; ++i) *flags[i] = GetPoint(kPointGroups[i], pts[i]);
  k.backCoupling = Active(Obj("GB_Definition.GB_SeatKinematic.RB_BackCouplingTrack")) ? 0 : 1;
  k.heightAdjustmentKind =
      static_cast<int>(BdmGetInteger(Obj("GB_Definition.GB_SeatKinematic.MT_HeightAdjustment"),
                                     DMA_activeitem, 0)) -
      1;
  // The subtraction above turns menu item 1 into kind 0. A menu with no usable selection would
  // give a value outside 0 to 3 and counts as no height adjustment.
  if (k.heightAdjustmentKind < 0 || k.heightAdjustmentKind > 3) k.heightAdjustmentKind = 0;

  SeatDefAdjustmentParameters& a = r->parameters;
  const std::string lon = std::string(kParam) + "GB_LongitudinalAdjustment.";
  a.longitudinalMode = Active(Obj(lon + "RB_Relative")) ? 1 : 0;
  a.backPointDefined = GetPoint(kPointGroups[6], &a.backPoint);
  a.frontPointDefined = GetPoint(kPointGroups[7], &a.frontPoint);
  a.frontTrackLengthValid =
      Number(Text(Obj(lon + "GB_Relative.ET_FrontTrackLength")), &a.frontTrackLength) == 1;
  a.backTrackLengthValid =
      Number(Text(Obj(lon + "GB_Relative.ET_BackTrackLength")), &a.backTrackLength) == 1;
  SeatDefAdjustmentRange* ranges[4] = {&a.heightMM, &a.heightDegree, &a.backAngle, &a.cushionAngle};
  for (int i = 0; i < 4; ++i) *ranges[i] = ReadRange(Obj(std::string(kParam) + kRangeGroups[i]));
  // The unit is read from the visibility of the degree group, by the same rule as HeightSlider.
  a.heightUnit = Visible(Obj(std::string(kParam) + "GB_HeightAdjustmentDegree")) ? 1 : 0;

  const std::string cushion =
      Text(Obj("GB_Definition.GB_Geometry.GB_SeatCushionGeometry.GB_GeometryNameSelect.ET_Name"));
  const std::string back =
      Text(Obj("GB_Definition.GB_Geometry.GB_BackGeometry.GB_GeometryNameSelect.ET_Name"));
  std::snprintf(r->names.cushionName, sizeof r->names.cushionName, "%s", cushion.c_str());
  std::snprintf(r->names.backName, sizeof r->names.backName, "%s", back.c_str());

  r->travelField.useDesignHPoint =
      Active(Obj("GB_Definition.GB_SeatTravelField.CB_UseHPointCreateSTF"));
  r->travelField.designHPointDefined = GetPoint(kPointGroups[8], &r->travelField.designHPoint);

  r->current = ReadCurrent();
  r->list.clear();
  const int rows = static_cast<int>(BdmGetInteger(List(), DMA_rowcount, 0));
  // Row 1 is the heading, so table row n becomes list element n - 2.
  // KV_SeatDefDeleteSelectedEntries depends on this offset.
  for (int row = 2; row <= rows; ++row) r->list.push_back(ReadListRow(row));

  for (int i = 0; i < 4; ++i) {
    double layer = 0;
    // A layer field that is empty or not a number falls back to the row's own index, the default
    // KV_SeatDefInit writes.
    r->preferences.layer[i] =
        Number(Text(Obj(std::string(kPrefGroups[i]) + ".GB_Layer.ET_Layer")), &layer) == 1
            ? static_cast<long>(layer)
            : i;
    r->preferences.color[i] = g_colors[i];
  }

  SeatDefStiffnessChoice& s = r->stiffness;
  s.springModel = Active(Obj(std::string(kStiff) + "CB_SeatCushionSpringModel"));
  for (int cushionPart = 0; cushionPart < 2; ++cushionPart) {
    DM_ID m = Obj(std::string(kStiff) + (cushionPart ? "MT_SeatCushion" : "MT_SeatBack"));
    const std::vector<std::string> keys = MenuKeys(cushionPart);
    int index = static_cast<int>(BdmGetInteger(m, DMA_activeitem, 0));
    // No usable selection counts as item 1, "undefined", which also keeps the index into `keys`
    // within bounds.
    if (index < 1 || index > static_cast<int>(keys.size())) index = 1;
    const std::string& key = keys[index - 1];
    const std::string id = Text(Obj(std::string(kStiff) + (cushionPart ? "ET_SeatCushionIdentifier"
                                                                       : "ET_SeatBackIdentifier")));
    if (cushionPart) {
      s.cushionKeyKind = KV_SeatStiffnessNameKind(key.c_str());
      std::snprintf(s.cushionKey, sizeof s.cushionKey, "%s", key.c_str());
      std::snprintf(s.cushionIdentifier, sizeof s.cushionIdentifier, "%s", id.c_str());
    } else {
      s.backKeyKind = KV_SeatStiffnessNameKind(key.c_str());
      std::snprintf(s.backKey, sizeof s.backKey, "%s", key.c_str());
      std::snprintf(s.backIdentifier, sizeof s.backIdentifier, "%s", id.c_str());
    }
  }
  // The models are not shown as window fields, so they are copied from the running stiffness
  // state. A definition saved from these records therefore carries the present calibration.
  const SeatStiffnessState& st = KV_SeatStiffnessState();
  r->backModel = st.back;
  r->cushionModel = st.cushion;
  r->cushionOriginModel = st.cushionOrigin;

  // Checked last on purpose: the range and slider functions call this while the user is still
  // picking points and need the rest of the records.
  const char* missing = KV_SeatDefFirstUndefinedPoint(&k);
  if (missing) {
    if (label) *label = missing;
    return 1030;
  }
  return 0;
}

// Fills the window from the records. The stiffness state must already hold the models of the same
// definition, because the "calibrated" fields are taken from that state and not from `r`.
void KV_SeatDefWriteWindow(const SeatDefRecords& r) {
  const SeatDefKinematics& k = r.kinematics;
  const t3DPoint pts[6] = {k.s1, k.s2, k.w1, k.w2, k.k, k.l};
  const int flags[6] = {k.s1Defined, k.s2Defined, k.w1Defined, k.w2Defined, k.kDefined, k.lDefined};
  for (int i = 0; i < 6; ++i) SetPoint(kPointGroups[i], pts[i], flags[i]);
  SetActive(Obj("GB_Definition.GB_SeatKinematic.RB_BackCouplingTrack"), k.backCoupling != 1);
  SetActive(Obj("GB_Definition.GB_SeatKinematic.RB_BackCouplingPan"), k.backCoupling == 1);
  DM_ID menu = Obj("GB_Definition.GB_SeatKinematic.MT_HeightAdjustment");
  BdmSetInteger(menu, DMA_activeitem, 0, k.heightAdjustmentKind + 1);
  DM_Value arg{};
  arg.type = DT_object;
  arg.value.object = menu;
  // The menu was set from code, so the dialog's own rule for a changed height mechanism is called
  // by hand with the menu as its argument. The unit groups are shown or hidden after it, so the
  // stored unit has the last word.
  DM_CallRule(KV_GetDialogID(), "HeightAdjustmentChanged", 1, &arg, nullptr);

  const SeatDefAdjustmentParameters& a = r.parameters;
  const std::string lon = std::string(kParam) + "GB_LongitudinalAdjustment.";
  SetActive(Obj(lon + "RB_Absolute"), a.longitudinalMode == 0);
  SetActive(Obj(lon + "RB_Relative"), a.longitudinalMode == 1);
  SetVisible(Obj(lon + "GB_Absolute"), a.longitudinalMode == 0);
  SetVisible(Obj(lon + "GB_Relative"), a.longitudinalMode == 1);
  SetPoint(kPointGroups[6], a.backPoint, a.backPointDefined);
  SetPoint(kPointGroups[7], a.frontPoint, a.frontPointDefined);
  SetText(Obj(lon + "GB_Relative.ET_FrontTrackLength"),
          a.frontTrackLengthValid ? One(a.frontTrackLength) : "");
  SetText(Obj(lon + "GB_Relative.ET_BackTrackLength"),
          a.backTrackLengthValid ? One(a.backTrackLength) : "");
  const SeatDefAdjustmentRange* ranges[4] = {&a.heightMM, &a.heightDegree, &a.backAngle,
                                             &a.cushionAngle};
  for (int i = 0; i < 4; ++i) {
    SeatDefAdjustmentRange g = *ranges[i];
    // After a file: every range through the minimum, maximum and initial rules.
    const bool angle = i > 0;
    // Later steps work on the results of earlier ones. A stored range of minimum 10, maximum 5 and
    // initial 7 becomes minimum 5, then maximum 7, and the initial value 7 stays. The work is done
    // on a copy, so `r` keeps the values of the file.
    for (int w : {1, 2, 0}) KV_SeatDefLimitRange(&g, w, angle, i == 1);
    WriteRange(Obj(std::string(kParam) + kRangeGroups[i]), g);
    // The slider works just when both limits are set; otherwise its adjustment counts as
    // undefined.
    SetSliderRange(Obj(std::string(kCurrent) + kRangeGroups[i]), g.minimum, g.maximum,
                   g.minimumSet && g.maximumSet);
  }
  // These four lines store the height unit. They have to precede KV_SeatDefLongAdjChanged and
  // WriteCurrent below, which find the height slider by its visibility.
  SetVisible(Obj(std::string(kParam) + "GB_HeightAdjustmentDegree"), a.heightUnit == 1);
  SetVisible(Obj(std::string(kParam) + "GB_HeightAdjustmentMM"), a.heightUnit == 0);
  SetVisible(Obj(std::string(kCurrent) + "GB_HeightAdjustmentDegree"), a.heightUnit == 1);
  SetVisible(Obj(std::string(kCurrent) + "GB_HeightAdjustmentMM"), a.heightUnit == 0);

  SetText(Obj("GB_Definition.GB_Geometry.GB_SeatCushionGeometry.GB_GeometryNameSelect.ET_Name"),
          r.names.cushionName);
  SetText(Obj("GB_Definition.GB_Geometry.GB_BackGeometry.GB_GeometryNameSelect.ET_Name"),
          r.names.backName);

  SetActive(Obj("GB_Definition.GB_SeatTravelField.CB_UseHPointCreateSTF"),
            r.travelField.useDesignHPoint);
  SetPoint(kPointGroups[8], r.travelField.designHPoint, r.travelField.designHPointDefined);
  SetSensitive(Obj(kPointGroups[8]), r.travelField.useDesignHPoint);
  SetSensitive(Obj("GB_Definition.GB_SeatTravelField.PB_CreateGeometry"),
               r.travelField.useDesignHPoint);

  for (int i = 0; i < 4; ++i) {
    SetText(Obj(std::string(kPrefGroups[i]) + ".GB_Layer.ET_Layer"),
            std::to_string(r.preferences.layer[i]));
    // The records' colour becomes the window's colour, from which KV_SeatDefReadWindow and Dress
    // take it later; the button is then repainted to match.
    g_colors[i] = r.preferences.color[i];
    PaintColor(i);
  }

  // The stiffness choice: the back, then the cushion.
  const SeatDefStiffnessChoice& s = r.stiffness;
  SetActive(Obj(std::string(kStiff) + "CB_SeatCushionSpringModel"), s.springModel);
  for (int cushionPart = 0; cushionPart < 2; ++cushionPart) {
    DM_ID m = Obj(std::string(kStiff) + (cushionPart ? "MT_SeatCushion" : "MT_SeatBack"));
    const std::vector<std::string> keys = MenuKeys(cushionPart);
    const char* key = cushionPart ? s.cushionKey : s.backKey;
    // A key that is no longer in the library leaves the menu at item 1, "undefined".
    int index = 1;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) index = static_cast<int>(i + 1);  // the last match stays
    BdmSetInteger(m, DMA_activeitem, 0, index);
    SetText(Obj(std::string(kStiff) +
                (cushionPart ? "ET_SeatCushionIdentifier" : "ET_SeatBackIdentifier")),
            cushionPart ? s.cushionIdentifier : s.backIdentifier);
    const int kindKey = cushionPart ? s.cushionKeyKind : s.backKeyKind;
    // The status call has its own numbering: 1 is the back, 0 the cushion and 2 the cushion with
    // the spring model. A result of 0 is shown as calibrated, and an undefined model shows dashes
    // whatever the status.
    const int status = KV_SeatStiffnessStatus(cushionPart ? (s.springModel ? 2 : 0) : 1);
    const char* no = KV_GetStringFromISA("TX_KV_no");
    const char* yes = KV_GetStringFromISA("TX_KV_yes");
    SetText(Obj(std::string(kStiff) +
                (cushionPart ? "ET_SeatCushionCalibrated" : "ET_SeatBackCalibrated")),
            kindKey == 1  ? "---"
            : status == 0 ? (yes ? yes : "yes")
                          : (no ? no : "no"));
  }

  DM_ID t = List();
  // One row more than the list has sets, for the heading. Undefined values are written as "-",
  // which ReadListRow turns back into a cleared flag.
  BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(r.list.size() + 1));
  for (size_t i = 0; i < r.list.size(); ++i) {
    const SeatDefAdjustmentSet& e = r.list[i];
    const DM_UInt row = static_cast<DM_UInt>(i + 2);
    BdmSetStringIdx(t, DMA_content, row, 1, e.identifier);
    const double v[4] = {e.longitudinal, e.height, e.backAngle, e.cushionAngle};
    const int f[4] = {e.longitudinalDefined, e.heightDefined, e.backAngleDefined,
                      e.cushionAngleDefined};
    for (int c = 0; c < 4; ++c)
      BdmSetStringIdx(t, DMA_content, row, static_cast<DM_UInt>(c + 2),
                      f[c] ? One(v[c]).c_str() : "-");
  }
  // The longitudinal range must be set before the current values: it enables the slider but also
  // moves it to its lower end, and WriteCurrent then puts it on the stored value.
  KV_SeatDefLongAdjChanged();
  WriteCurrent(r.current);
  ButtonStates();
}

namespace {

// Shows a preference colour on its button.
void PaintColor(int row) {
  DM_ID b = Obj(std::string(kPrefGroups[row]) + ".BI_Color");
  if (!b) return;
  const ColorMaterial m(g_colors[row], false);
  KV_ColMat_UpdateRGBBackgrColor(b, &m);
}

// The group's layer and colour, and the seat's protection by group index.
void Dress(const char* group, int row, long layer) {
  // A missing group is skipped without an error, so ApplyRecords can call this for the cushion and
  // back after a positioning that failed.
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(group, &local, &type, &id, &notFound);
  if (notFound) return;
  const ColorMaterial m(g_colors[row], false);
  KV_SetColorLayer(static_cast<long>(id), layer, &m);
  KV_SeatDefProtect(group, false);
}

// Positions the seat of validated records: the travel field (or none), the
// mechanism, the moved copies of cushion and back.
int ApplyRecords(const SeatDefRecords& r) {
  // A field that is switched off, or has no design H-point, must not remain from an earlier
  // adjustment, so the live group is deleted in the other branch.
  if (r.travelField.useDesignHPoint && r.travelField.designHPointDefined) {
    if (KV_SeatDefBuildTravelField(r, 0, r.preferences.layer[3], false) == 0)
      Dress("SEAT_TRAVEL_FIELD_PROTECTED", 3, r.preferences.layer[3]);
  } else {
    KV_SeatDefDeleteGroup("SEAT_TRAVEL_FIELD_PROTECTED");
  }
  SeatDefTransform t;
  SeatDefKinematics adjusted;
  // Gives both forms of the same adjustment: the adjusted points for the drawing and the transform
  // for moving the geometry. Using one call keeps the drawn mechanism and the moved seat in step.
  KV_SeatDefComputeTransform(&r.kinematics, &r.parameters, &r.current, &t, &adjusted);
  if (KV_SeatDefDrawMechanism(adjusted, r.preferences.layer[0], false) == 0)
    Dress("SEAT_KINEMATIC_PROTECTED", 0, r.preferences.layer[0]);
  // This result alone is returned; the travel field and the mechanism are dressed when they were
  // built and do not change the code.
  const int rc = KV_SeatDefPositionGeometry(r, t);
  Dress("SEAT_CUSHION_PROTECTED", 2, r.preferences.layer[2]);
  Dress("SEAT_BACK_PROTECTED", 1, r.preferences.layer[1]);
  return rc;
}

int g_colorRow = -1;  // the preference row the colour dialog edits

// Called by the colour window with the edited material. The row comes from g_colorRow, set when
// the window was opened; the new colour shows on the button at once and reaches the seat with the
// next apply.
void ColorEdited(const ColorMaterial* edited) {
  if (!edited || g_colorRow < 0 || g_colorRow > 3) return;
  edited->getValues(g_colors[g_colorRow]);
  PaintColor(g_colorRow);
}

}  // namespace

namespace {

// An imported measurement of the back (1) or cushion (2): its old markers go,
// it is shown (with new markers when its window is open), its grid is
// projected onto the seat when the seat can be positioned, and the
// stiffness group tells whether the model is calibrated.
void ShowImported(int kind, bool library) {
  // `kind` is 1 for the back and 2 for the cushion, 0 being the cushion origin. The markers of the
  // previous measurement go first, since they would otherwise stay among the new ones.
  KV_SeatStiffnessDeleteMarkers(kind);
  KV_SeatStiffnessShowMeasurement(kind, library);
  DM_ID window = DM_DialogPathToID(
      KV_GetDialogID(), 0, kind == 1 ? "W_KV_SeatBackStiffness" : "W_KV_SeatCushionStiffness");
  if (window && BdmGetBoolean(window, DMA_visible, 0)) KV_SeatStiffnessCreateRefPoints(kind, 0);
  // The projection counts differently from the stiffness functions: 0 for the back and 1 for the
  // cushion.
  KV_ProjectMeasurementToSeat(kind == 1 ? 0 : 1);
  KV_SeatStiffnessEmptyDistances(kind);
  const SeatStiffnessState& s = KV_SeatStiffnessState();
  const int calibrated = (kind == 1 ? s.back : s.cushion).calibrated;
  const char* text = KV_GetStringFromISA(calibrated ? "TX_KV_yes" : "TX_KV_no");
  SetText(
      Obj(std::string(kStiff) + (kind == 1 ? "ET_SeatBackCalibrated" : "ET_SeatCushionCalibrated")),
      text ? text : (calibrated ? "yes" : "no"));
}

}  // namespace

// Hands out the colour itself and not a copy, so a change through the pointer counts in the next
// apply. The caller has to repaint the button. An unknown row gives null.
tFullMaterial* KV_SeatDefColor(int row) { return row >= 0 && row < 4 ? &g_colors[row] : nullptr; }

extern "C" {

int KV_SeatDefInit() {
  // Keeps the identifier of the dialog that was set up, not a plain flag: after another dialog is
  // loaded its objects are new and need their point selections, colours and menus again.
  if (g_initialised == KV_GetDialogID()) return 0;
  g_initialised = KV_GetDialogID();
  for (int i = 0; i < 9; ++i)
    KV_PointSelectInit(Obj(kPointGroups[i]), PointPicked, nullptr, nullptr, nullptr,
                       reinterpret_cast<void*>(static_cast<intptr_t>(i)), 0);
  // Kinematics and travel field in the colour of polylines, back and
  // cushion in that of B-spline surfaces.
  const long defaultTypes[4] = {GT_POLYLINE, GT_BSPLINE_SURFACE, GT_BSPLINE_SURFACE, GT_POLYLINE};
  for (int i = 0; i < 4; ++i) {
    g_colors[i] = tFullMaterial{};
    if (const ColorMaterial* c = DefCol_GetDefaultColorMaterial(static_cast<int>(defaultTypes[i])))
      c->getValues(g_colors[i]);
    SetText(Obj(std::string(kPrefGroups[i]) + ".GB_Layer.ET_Layer"), std::to_string(i));
    PaintColor(i);
  }
  KV_SeatDefGeometryInit();
  // The library must be read before the menus are filled, because FillStiffnessMenu takes its
  // entries from it.
  KV_InitSeatStiffnessLibrary();
  FillStiffnessMenu(0);
  FillStiffnessMenu(1);
  return 0;
}

// Takes the seat from the window to the geometry: read, validate, check that the geometry exists,
// position. Nothing in the scene changes before all checks have passed. `interactive` governs the
// wait cursor, status line and view updates; the error messages appear either way.
int KV_SeatDefApply(int interactive) {
  SeatDefRecords r;
  const char* label = nullptr;
  if (KV_SeatDefReadWindow(&r, &label) == 1030) {
    Show(KV_SEV_ERROR, 1030, label);
    return 1030;
  }
  int projected = 0;
  const int rc = KV_SeatDefValidateRecords(&r, &label, &projected);
  // Shown before the result is looked at, because points can have been projected onto the
  // mechanism plane whether or not a later check fails. The projection changes the records and not
  // the window.
  if (projected) ShowModule(KV_SEV_INFO, 110);
  // The result 1 stands for the module's message 111 and is returned as 1; the other codes are
  // general message numbers and are shown as they are.
  if (rc == 1) {
    ShowModule(KV_SEV_ERROR, 111);
    return 1;
  }
  if (rc != 0) {
    Show(KV_SEV_ERROR, rc);
    return rc;
  }
  // Both default groups of the picked geometry must exist.
  for (const char* name : {"SEAT_BACK_DEFAULT_PROTECTED", "SEAT_CUSHION_DEFAULT_PROTECTED"}) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound);
    if (notFound) {
      Show(KV_SEV_ERROR, 1034);
      return 1034;
    }
  }
  if (interactive) {
    KV_SetGUIWaitCursor(1);
    KV_Statusline(170, MSG_PAR_END);
  }
  const int placed = ApplyRecords(r);
  if (interactive) {
    UpdateExistingWorkspaces(8);
    KV_UpdateAnalysis(16);
    KV_Statusline(1, MSG_PAR_END);
    KV_SetGUIWaitCursor(0);
  }
  return placed;
}

int KV_SeatDefCreateTravelField() {
  // Static, so each field of a program run gets its own number and the earlier ones stay in place.
  static int counter = 1;  // per program run
  SeatDefRecords r;
  const char* label = nullptr;
  if (KV_SeatDefReadWindow(&r, &label) == 1030) {
    Show(KV_SEV_ERROR, 1030, label);
    return 1030;
  }
  int projected = 0;
  const int rc = KV_SeatDefValidateRecords(&r, &label, &projected);
  if (projected) ShowModule(KV_SEV_INFO, 110);
  if (rc != 0) {
    if (rc == 1)
      ShowModule(KV_SEV_ERROR, 111);
    else
      Show(KV_SEV_ERROR, rc);
    return rc;
  }
  KV_SetGUIWaitCursor(1);
  KV_Statusline(170, MSG_PAR_END);
  // Taken after the validation, so a rejected definition uses up no number.
  const int number = counter++;
  const long layer = KV_GetDefaultLayer(1);
  const int built = KV_SeatDefBuildTravelField(r, number, layer, false);
  if (built == 0) {
    // The numbered copy in the travel field's colour.
    char name[64];
    // Must match the name KV_SeatDefBuildTravelField builds for the English texts, as `false` for
    // German is passed above.
    std::snprintf(name, sizeof name, "SEAT_TRAVEL_FIELD_%02d", number);
    unsigned long local = 0, id = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name, &local, &type, &id, &notFound);
    const ColorMaterial m(g_colors[3], false);
    if (!notFound) KV_SetColorLayer(static_cast<long>(id), layer, &m);
  }
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  KV_Statusline(1, MSG_PAR_END);
  KV_SetGUIWaitCursor(0);
  if (built == 1055) Show(KV_SEV_ERROR, 1055);
  return built;
}

int KV_SeatDefLoadKSD(const char* path) {
  if (!path || !*path) return 293;
  // A file that cannot be read (a folder, a pipe that would wait for a
  // writer for ever, a device) is refused before it is read.
  if (file_detail::NoRegularFile(path)) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 4105, nullptr, MSG_PAR_STRING, path, MSG_PAR_STRING,
               file_detail::ReadProblem(path).c_str(), MSG_PAR_END);
    return 1032;
  }
  // Recorded once the path is known to be a regular file and before it is read, so the macro
  // repeats the load whatever the file turns out to hold.
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kLoadSeatDefinitionRow, path);
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);  // the window's preferences stay where a file has none
  // The geometry member is taken out beside the definition and loaded only
  // when the definition read.
  const PrivateTempDir temp("seat-geo");
  const std::string satCopy = temp.newFile("geo");
  int members = 0;
  const int rc =
      KV_SeatDefReadArchive(path, &r, &members, satCopy.empty() ? nullptr : satCopy.c_str());
  // Two members mean that the archive brought geometry beside the definition. Trouble with the
  // geometry is reported, but the definition itself is still taken over.
  if (rc == 0 && members == 2 && (satCopy.empty() || KV_SeatDefLoadGeometry(satCopy.c_str()) != 0))
    Show(KV_SEV_ERROR, 1035, path);
  if (rc != 0) {
    // The file and why: what keeps it from being read, else that it holds
    // no seat definition ("%1% cannot be opened: %2%.").
    std::string why = file_detail::ReadProblem(path);
    if (why.empty()) why = "it is not a readable seat definition";
    KV_Message(rc == 293 ? "W_KV_ImportExport" : kWindow, KV_SEV_ERROR, KV_MB_OK, 4105, nullptr,
               MSG_PAR_STRING, path, MSG_PAR_STRING, why.c_str(), MSG_PAR_END);
    // The code 293 for a file that could not be opened is passed on; the other failures come back
    // as 1032.
    return rc == 293 ? rc : 1032;
  }
  // A plain definition file brings its geometry in the ".sat" file of the
  // same directory and name, loaded only now that the definition read.
  if (members == 0) {
    std::string sat(path);
    const size_t slash = sat.find_last_of("/\\");
    const size_t dot = sat.find_last_of('.');
    // The dot counts just when it lies behind the last slash. "/data/seat.v2.ksd" gives
    // "/data/seat.v2.sat", and "/data.old/seat" gives "/data.old/seat.sat" with the directory left
    // whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) sat.erase(dot);
    sat += ".sat";
    if (KV_SeatDefLoadGeometry(sat.c_str()) != 0) Show(KV_SEV_ERROR, 1035, sat.c_str());
  }
  // Only a file that read whole replaces the stiffness data and the window.
  KV_SeatStiffnessNew();
  SeatStiffnessState& s = KV_SeatStiffnessState();
  s.back = r.backModel;
  s.cushion = r.cushionModel;
  s.cushionOrigin = r.cushionOriginModel;
  s.backMeasurement.identifier = r.stiffness.backIdentifier;
  s.cushionMeasurement.identifier = r.stiffness.cushionIdentifier;
  KV_SeatDefWriteWindow(r);
  // The seat is applied at once when it has its geometry (without it the
  // positioning could only report the missing geometry).
  unsigned long local = 0, back = 0, cushion = 0;
  long type = 0, noBack = 1, noCushion = 1;
  KGS_GetTypeAndIdsByName("SEAT_BACK_DEFAULT_PROTECTED", &local, &type, &back, &noBack);
  KGS_GetTypeAndIdsByName("SEAT_CUSHION_DEFAULT_PROTECTED", &local, &type, &cushion, &noCushion);
  if (!noBack && !noCushion) KV_SeatDefApply(1);
  return 0;
}

// Writes what the window shows, including an incomplete definition: the result of reading the
// window is not checked, so a seat with missing points can be stored and finished later.
int KV_SeatDefSaveKSD(const char* path) {
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  // The geometry goes into the archive through a file of the process's
  // temporary directory; a seat whose geometry cannot be saved is not
  // written without it.
  const PrivateTempDir temp("seat-geo");
  const std::string sat = temp.newFile("geo");
  if (sat.empty()) {
    Show(KV_SEV_ERROR, 23, "mkdtemp");
    return 23;
  }
  // A seat without geometry is still saved, as an archive with the definition text alone. The null
  // pointer below tells the writer so.
  const bool geometry = HasSeatGeometry();
  if (geometry && KV_SeatDefSaveGeometry(sat.c_str()) != 0) {
    Show(KV_SEV_ERROR, 1031, sat.c_str());
    return 1031;
  }
  std::string written;
  const int code = KV_SeatDefWriteArchive(path, r, geometry ? sat.c_str() : nullptr, &written);
  // For 23 the message names the temporary directory call, since no target file was reached;
  // otherwise it names the path the writer reports, which can have ".ksd" added to the one given.
  if (code) Show(KV_SEV_ERROR, code, code == 23 ? "mkdtemp" : written.c_str());
  return code;
}

int KV_SeatDefOpen() {
  char dir[256];
  std::snprintf(dir, sizeof dir, "%s", KV_SeatDefGetGlobalPath());
  FlnEvaluatePath(dir, sizeof dir);
  const char* title = KV_GetStringFromISA("TX_KV_OpenSeatDefinition");
  const char* button = KV_GetStringFromISA("TX_KV_Open");
  const int rc = KV_FileSelect(
      button ? button : "Open", title ? title : "", 0, 0,
      [](const char* p) { return KV_SeatDefLoadKSD(p); }, dir, sizeof dir, "*.ksd");
  // The directory is remembered just after a confirmed selection, so a cancelled dialog leaves the
  // start directory alone.
  if (rc == 0) RememberDirectory(dir);
  // Of the selection's results just 3 is reported to the caller, as 1.
  return rc == 3 ? 1 : 0;
}

int KV_SeatDefSaveAs() {
  char dir[256];
  std::snprintf(dir, sizeof dir, "%s", KV_SeatDefGetGlobalPath());
  FlnEvaluatePath(dir, sizeof dir);
  const char* title = KV_GetStringFromISA("TX_KV_SaveSeatDefinition");
  const char* button = KV_GetStringFromISA("TX_KV_Save");
  const int rc = KV_FileSelect(
      button ? button : "Save", title ? title : "", 0, 0,
      [](const char* p) { return KV_SeatDefSaveKSD(p); }, dir, sizeof dir, "*.ksd");
  if (rc == 0) RememberDirectory(dir);
  return rc == 3 ? 1 : 0;
}

// Removes the geometry, then clears the window through the dialog's own rule, then the stiffness
// data and markers of the back and the cushion. With `ask` set, answering no leaves everything as
// it was and also returns 0.
int KV_SeatDefDelete(int ask) {
  if (ask) {
    int answer = 0;
    KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, 264, &answer, MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  KV_SetGUIWaitCursor(1);
  KV_SeatDefDeleteGeo(0);
  DM_CallRule(KV_GetDialogID(), "SeatDefinitionDeleteMask", 0, nullptr, nullptr);
  KV_SeatStiffnessNew();
  KV_SeatStiffnessReset(0);
  KV_SeatStiffnessReset(1);
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Called after a range field was edited; `which` is the field in the numbering of
// KV_SeatDefLimitRange. A group that is none of the four range groups is ignored.
int KV_SeatDefAdjDefParaMod(int which, DM_ID group) {
  if (!group) return 0;
  std::string n;
  for (const char* g : kRangeGroups)
    if (Obj(std::string(kParam) + g) == group) n = g;
  if (n.empty()) return 0;
  SeatDefAdjustmentRange r = ReadRange(group);
  const bool angle = n != "GB_HeightAdjustmentMM";
  if (KV_SeatDefLimitRange(&r, which, angle, n == "GB_HeightAdjustmentDegree"))
    WriteRange(group, r);
  // The initial value does not affect the slider. A changed limit does, and while one of the two
  // is missing the slider gets 0 to 0 and is disabled.
  if (which == 1 || which == 2) {
    const bool both = r.minimumSet && r.maximumSet;
    SetSliderRange(Obj(std::string(kCurrent) + n), both ? r.minimum : 0, both ? r.maximum : 0,
                   both);
  }
  ButtonStates();
  return 0;
}

// Derives the initial height from the picked points, in millimetres for kind 3 and in degrees for
// the others. Kind 0 has no height, so its fields stay as they are.
int KV_SeatDefHeightAdjChanged() {
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  const int kind = r.kinematics.heightAdjustmentKind;
  if (kind != 0) {
    DM_ID g = Obj(std::string(kParam) +
                  (kind == 3 ? "GB_HeightAdjustmentMM" : "GB_HeightAdjustmentDegree"));
    SeatDefAdjustmentRange range = ReadRange(g);
    // Until s1, s2 and w1 are known there is no height to show, and a number from earlier points
    // would be misleading, so the field is emptied.
    if (!r.kinematics.s1Defined || !r.kinematics.s2Defined || !r.kinematics.w1Defined) {
      SetText(DM_PathToID(g, "ET_Initial"), "");
    } else {
      range.initial = KV_SeatDefCurrentHeight(&r.kinematics);
      range.initialSet = 1;
      // Here the limits give way and the initial value stays, the reverse of KV_SeatDefLimitRange,
      // because the initial height follows from the geometry. With a height of 32.4 a minimum of
      // 35 becomes 32.4.
      if (range.minimumSet && range.minimum > range.initial) range.minimum = range.initial;
      if (range.maximumSet && range.maximum < range.initial) range.maximum = range.initial;
      WriteRange(g, range);
    }
  }
  ButtonStates();
  return 0;
}

// Sets the range of the longitudinal slider from the track data and moves the slider to its lower
// end, leaving the text field alone.
int KV_SeatDefLongAdjChanged() {
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  const SeatDefAdjustmentParameters& a = r.parameters;
  DM_ID g = Obj(std::string(kCurrent) + "GB_LongitudinalAdjustment");
  // Relative mode counts from the neutral position: front length 100 and back length 150 give -100
  // to 150. Absolute mode counts from one end over the distance of the two points: 240 in x and 70
  // in z give 0 to 250. With incomplete data the slider is disabled.
  if (a.longitudinalMode == 1 && a.frontTrackLengthValid && a.backTrackLengthValid)
    SetSliderRange(g, -a.frontTrackLength, a.backTrackLength, true);
  else if (a.longitudinalMode == 0 && a.frontPointDefined && a.backPointDefined)
    SetSliderRange(g, 0,
                   std::sqrt(std::pow(a.frontPoint.x - a.backPoint.x, 2) +
                             std::pow(a.frontPoint.y - a.backPoint.y, 2) +
                             std::pow(a.frontPoint.z - a.backPoint.z, 2)),
                   true);
  else
    SetSliderRange(g, 0, 0, false);
  ButtonStates();
  return 0;
}

// Resets the current set to the initial values of the ranges and keeps its identifier. An initial
// value that is not set leaves that adjustment undefined.
int KV_SeatDefInitAdjPar() {
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  const SeatDefAdjustmentParameters& a = r.parameters;
  SeatDefAdjustmentSet s = r.current;
  // 0 lies in both slider ranges: the neutral position in relative mode and the start of the range
  // in absolute mode.
  s.longitudinal = 0;
  s.longitudinalDefined = 1;
  const SeatDefAdjustmentRange& h = a.heightUnit == 0 ? a.heightMM : a.heightDegree;
  s.height = h.initial;
  s.heightDefined = h.initialSet;
  s.backAngle = a.backAngle.initial;
  s.backAngleDefined = a.backAngle.initialSet;
  s.cushionAngle = a.cushionAngle.initial;
  s.cushionAngleDefined = a.cushionAngle.initialSet;
  WriteCurrent(s);
  // With direct apply switched on the seat follows at once; otherwise the values wait in the
  // window for the next apply.
  if (Active(Obj(std::string(kCurrent) + "CB_DirectApply"))) KV_SeatDefApply(1);
  return 0;
}

// Copies a stored set to the current fields without applying it. Row 1 is the heading, and rows
// outside the table are ignored.
int KV_SeatDefListToCurAdjPar(int row) {
  if (row < 2 || row > BdmGetInteger(List(), DMA_rowcount, 0)) return 0;
  WriteCurrent(ReadListRow(row));
  return 0;
}

int KV_SeatDefDeleteSelectedEntries() {
  DM_ID t = List();
  const int n = static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0));
  std::vector<int> selected;
  for (int row = 2; row <= n; ++row)
    if (BdmGetBooleanIdx(t, DMA_active, row, 1)) selected.push_back(row);
  int answer = 0;
  // Three questions: 262 when the whole list goes, 260 for one entry and 261 with the count for
  // several. The whole list is tested first, so a single entry that is the only one asks 262.
  if (n > 1 && static_cast<int>(selected.size()) == n - 1) {
    KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, 262, &answer, MSG_PAR_END);
  } else if (selected.size() < 2) {
    if (selected.empty()) return 0;
    KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, 260, &answer, MSG_PAR_END);
  } else {
    KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, 261, &answer, MSG_PAR_INT,
                     static_cast<int>(selected.size()), MSG_PAR_END);
  }
  if (answer == KV_ANS_NO) return 0;
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  // The kept sets are gathered before the table is rewritten, because the rows move up and
  // overwrite one another. Table row n is list element n - 2.
  std::vector<SeatDefAdjustmentSet> kept;
  for (int row = 2; row <= n; ++row)
    if (std::find(selected.begin(), selected.end(), row) == selected.end())
      kept.push_back(r.list[row - 2]);
  BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(kept.size() + 1));
  for (size_t i = 0; i < kept.size(); ++i) {
    const DM_UInt row = static_cast<DM_UInt>(i + 2);
    const SeatDefAdjustmentSet& e = kept[i];
    BdmSetStringIdx(t, DMA_content, row, 1, e.identifier);
    const double v[4] = {e.longitudinal, e.height, e.backAngle, e.cushionAngle};
    const int f[4] = {e.longitudinalDefined, e.heightDefined, e.backAngleDefined,
                      e.cushionAngleDefined};
    for (int c = 0; c < 4; ++c)
      BdmSetStringIdx(t, DMA_content, row, static_cast<DM_UInt>(c + 2),
                      f[c] ? One(v[c]).c_str() : "-");
  }
  // These buttons act on selected rows, and after the deletion nothing is meant to be selected.
  for (const char* b : {"PB_Delete", "PB_DeselectAll", "PB_ToCurrent"})
    SetSensitive(Obj(std::string("GB_Position.GB_ListAdjParameter.") + b), false);
  ButtonStates();
  return 0;
}

// Drops the model and the measurement of one part. The cushion has more to clear: its origin
// model, the origin measurement and the rule that empties their fields.
int KV_SeatStiffnessReset(int cushion) {
  SeatStiffnessState& s = KV_SeatStiffnessState();
  if (cushion) {
    KV_FreeSeatPartStiffness(&s.cushion);
    s.cushionOrigin = SeatCushionOriginStiffness();
    KV_FreeSeatStiffnessMeasurement(&s.cushionMeasurement);
    KV_FreeCushionOriginMeasurement(&s.originMeasurement);
    DM_CallRule(KV_GetDialogID(), "SeatCushionStiffOrigDeleteMask", 0, nullptr, nullptr);
  } else {
    KV_FreeSeatPartStiffness(&s.back);
    KV_FreeSeatStiffnessMeasurement(&s.backMeasurement);
  }
  DM_CallRule(KV_GetDialogID(), "SeatStiffnessDeleteMask", 0, nullptr, nullptr);
  KV_SeatStiffnessDeleteMarkers(cushion ? 2 : 1);
  // The markers are numbered 1 for the back, 2 for the cushion and 0 for the cushion origin, so
  // the cushion needs both calls.
  if (cushion) KV_SeatStiffnessDeleteMarkers(0);
  UpdateExistingWorkspaces(8);
  return 0;
}

// Reacts to the stiffness menu. "undefined" and "user defined" have nothing to load and just clear
// the part when `reset` is set; a library entry is read, fitted and shown.
int KV_SeatStiffnessSelected(int cushion, int reset) {
  DM_ID m = Obj(std::string(kStiff) + (cushion ? "MT_SeatCushion" : "MT_SeatBack"));
  const std::vector<std::string> keys = MenuKeys(cushion);
  int index = static_cast<int>(BdmGetInteger(m, DMA_activeitem, 0));
  if (index < 1 || index > static_cast<int>(keys.size())) index = 1;
  const std::string key = keys[index - 1];
  const int kind = KV_SeatStiffnessNameKind(key.c_str());
  DM_ID id =
      Obj(std::string(kStiff) + (cushion ? "ET_SeatCushionIdentifier" : "ET_SeatBackIdentifier"));
  // The part's window opens from its define button unless the entry is
  // "undefined".
  SetSensitive(Obj(std::string(kStiff) + (cushion ? "PB_DefineSeatCushion" : "PB_DefineSeatBack")),
               kind != 1);
  if (kind != 2) {
    if (reset) {
      KV_SeatStiffnessReset(cushion);
      SetText(id, "---");
    }
    return 0;
  }
  // A library entry: its measurement table is imported and fitted.
  const SeatStiffnessEntry& e = KV_SeatStiffnessLibrary(cushion)[index - 2];
  char path[512];
  std::snprintf(path, sizeof path, "%%KORVEL_RT%%/korvel_sitzt/WP3/StiffnessLibrary/%s",
                e.file.c_str());
  if (FlnEvaluatePath(path, sizeof path) != 0 || !CSVFileReader_load(path)) {
    Show(KV_SEV_ERROR, 1040, path);
    return 1040;
  }
  SeatStiffnessState& s = KV_SeatStiffnessState();
  SeatStiffnessMeasurement measurement;
  const int rc = KV_ReadSeatStiffnessMeasurement(&measurement, cushion ? 2 : 1);
  // The reader holds one loaded table, so it is released before the result is checked and both
  // outcomes leave it empty.
  CSVFileReader_unload();
  if (rc != 0) {
    Show(KV_SEV_ERROR, rc);
    return rc;
  }
  // The fit runs on local objects, and the running state is replaced after the read has succeeded.
  // A bad table thus leaves the previous model in use.
  SeatPartStiffness model;
  KV_FitSeatPartStiffness(&model, &measurement);
  (cushion ? s.cushionMeasurement : s.backMeasurement) = measurement;
  (cushion ? s.cushion : s.back) = model;
  SetText(id, e.identifier);
  ShowImported(cushion ? 2 : 1, true);
  return 0;
}

// Takes the forward travel from the rearmost position and converts it to the window's longitudinal
// value, which depends on the track mode.
int KV_SeatDefSetLongAdj(double x, int interactive) {
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  int limited = 0;
  const double v = KV_SeatDefLongAdjValue(&r.parameters, x, &limited);
  if (limited) ShowModule(KV_SEV_INFO, 112);
  SetSliderValue("GB_LongitudinalAdjustment", v, 1);
  // The apply reads the window again, so the value has to be in the field first and takes effect
  // rounded to one decimal.
  return KV_SeatDefApply(interactive);
}

int KV_SeatDefSetHeightAdj(double h, int interactive) {
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  const SeatDefAdjustmentRange& g =
      r.parameters.heightUnit == 0 ? r.parameters.heightMM : r.parameters.heightDegree;
  // The height is an absolute value and is brought into the range without a message, unlike the
  // travel and the back angle.
  h = std::max(g.minimum, std::min(g.maximum, h));
  SetSliderValue(HeightSlider(), h, 1);
  return KV_SeatDefApply(interactive);
}

int KV_SeatDefSetBackAngle(double dx, int interactive) {
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  const SeatDefAdjustmentRange& g = r.parameters.backAngle;
  // `dx` is a change and not a target. With the current angle 20 and a maximum of 25, a change of
  // 8 gives 28, is limited to 25 and raises message 113.
  const double v = r.current.backAngle + dx;
  const double c = std::max(g.minimum, std::min(g.maximum, v));
  if (c != v) ShowModule(KV_SEV_INFO, 113);
  SetSliderValue("GB_BackAngle", c, 1);
  return KV_SeatDefApply(interactive);
}

// Imports a back (1) or cushion (2) measurement table chosen by the user and
// fits its point model; the window of the part shows it.
int KV_SeatDefImportTable(int kind, const char* path) {
  // Kind 0, the cushion origin, has its own table format and import; other numbers than 0, 1 and 2
  // are refused with 903.
  if (kind == 0) return KV_SeatDefImportOriginTable(path);
  if (kind != 1 && kind != 2) return 903;
  if (!path || !CSVFileReader_load(path)) {
    Show(KV_SEV_ERROR, 1040, path ? path : "");
    return 1040;
  }
  SeatStiffnessMeasurement m;
  const int rc = KV_ReadSeatStiffnessMeasurement(&m, kind);
  CSVFileReader_unload();
  if (rc != 0) {
    Show(KV_SEV_ERROR, rc);
    return rc;  // the previous model stays
  }
  SeatPartStiffness model;
  KV_FitSeatPartStiffness(&model, &m);
  SeatStiffnessState& s = KV_SeatStiffnessState();
  const char* window = kind == 1 ? "W_KV_SeatBackStiffness" : "W_KV_SeatCushionStiffness";
  // The grid text and the identifier are taken from `m` here, before the measurement is moved into
  // the state below and its contents are gone.
  const std::string grid = std::to_string(m.rows) + " x " + std::to_string(m.cols);
  if (DM_ID id =
          DM_DialogPathToID(KV_GetDialogID(), 0, (std::string(window) + ".ET_Identifier").c_str()))
    BdmSetString(id, DMA_content, 0, m.identifier.c_str());
  if (DM_ID id =
          DM_DialogPathToID(KV_GetDialogID(), 0, (std::string(window) + ".ET_Points").c_str()))
    BdmSetString(id, DMA_content, 0, grid.c_str());
  (kind == 1 ? s.backMeasurement : s.cushionMeasurement) = std::move(m);
  (kind == 1 ? s.back : s.cushion) = std::move(model);
  SetText(
      Obj(std::string(kStiff) + (kind == 1 ? "ET_SeatBackIdentifier" : "ET_SeatCushionIdentifier")),
      (kind == 1 ? s.back : s.cushion).identifier);
  // Must follow the assignment to the state, since it shows, projects and judges the stored model
  // and not a parameter.
  ShowImported(kind, false);
  // Positioning and calibration while the model awaits its angle.
  const bool open = !(kind == 1 ? s.back : s.cushion).calibrated;
  for (const char* b : {"PB_Accept", "PB_PositionSeat", "PB_RestoreSeat", "PB_Calibrate"})
    if (DM_ID id = DM_DialogPathToID(KV_GetDialogID(), 0, (std::string(window) + "." + b).c_str()))
      BdmSetBoolean(id, DMA_sensitive, 0, open);
  return 0;
}

int KV_SeatDefImportUSS(int kind) {
  // The selection callback captures nothing and reaches the kind through this static variable,
  // which is therefore set anew on each call.
  static int chosenKind = 1;
  chosenKind = kind;
  char dir[256];
  std::snprintf(dir, sizeof dir, "%s", KV_SeatDefGetGlobalPath());
  FlnEvaluatePath(dir, sizeof dir);
  const char* button = KV_GetStringFromISA("TX_KV_Open");
  const char* title = KV_GetStringFromISA("TX_KV_ImportStiffnessFile");
  const int rc = KV_FileSelect(
      button ? button : "Open", title ? title : "", 0, 0,
      [](const char* p) { return KV_SeatDefImportTable(chosenKind, p); }, dir, sizeof dir, "*.csv");
  if (rc == 0) RememberDirectory(dir);
  return rc == 3 ? 1 : 0;
}

// Gives the calibration the track data and the current values, and refuses with 3, 1056 or 1033
// when the definition is not complete enough. *p is written at the very end, so a refusal leaves
// it untouched.
int KV_SeatDefGetPosForCalib(SeatDefCalibrationPosition* p) {
  if (!p) return 3;
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  const SeatDefAdjustmentParameters& a = r.parameters;
  if (a.longitudinalMode == 1) {
    // Negative lengths are reported before missing ones: a front length of -5 with an empty back
    // length gives 1056, not 1033.
    if ((a.frontTrackLengthValid && a.frontTrackLength < 0) ||
        (a.backTrackLengthValid && a.backTrackLength < 0))
      return 1056;
    if (!a.frontTrackLengthValid || !a.backTrackLengthValid) return 1033;
  } else if (!a.frontPointDefined || !a.backPointDefined) {
    return 1033;
  }
  const SeatDefAdjustmentRange* ranges[3] = {a.heightUnit == 0 ? &a.heightMM : &a.heightDegree,
                                             &a.backAngle, &a.cushionAngle};
  for (int i = 0; i < 3; ++i) {
    // Without a height mechanism the height range may stay empty; the back and cushion ranges are
    // required in each case.
    if (i == 0 && r.kinematics.heightAdjustmentKind == 0) continue;
    if (!ranges[i]->allValid || !ranges[i]->initialSet || !ranges[i]->minimumSet ||
        !ranges[i]->maximumSet)
      return 1033;
  }
  SeatDefCalibrationPosition c{};
  c.longitudinalMode = a.longitudinalMode;
  c.frontPoint = a.frontPoint;
  c.backPoint = a.backPoint;
  c.frontPointDefined = a.frontPointDefined;
  c.backPointDefined = a.backPointDefined;
  c.frontTrackLength = a.frontTrackLength;
  c.backTrackLength = a.backTrackLength;
  c.frontTrackLengthValid = a.frontTrackLengthValid;
  c.backTrackLengthValid = a.backTrackLengthValid;
  const SeatDefAdjustmentSet& s = r.current;
  c.longitudinal = s.longitudinal;
  c.height = s.height;
  c.backAngle = s.backAngle;
  c.cushionAngle = s.cushionAngle;
  c.longitudinalDefined = s.longitudinalDefined;
  c.heightDefined = s.heightDefined;
  c.backAngleDefined = s.backAngleDefined;
  c.cushionAngleDefined = s.cushionAngleDefined;
  *p = c;
  return 0;
}

// Puts a position back into the window without applying it. The ranges of height and angles are
// not part of it and stay as the window has them.
int KV_SeatDefSetPosForCalib(const SeatDefCalibrationPosition* p) {
  if (!p) return 3;
  const std::string lon = std::string(kParam) + "GB_LongitudinalAdjustment.";
  SetActive(Obj(lon + "RB_Absolute"), p->longitudinalMode == 0);
  SetActive(Obj(lon + "RB_Relative"), p->longitudinalMode == 1);
  SetVisible(Obj(lon + "GB_Absolute"), p->longitudinalMode == 0);
  SetVisible(Obj(lon + "GB_Relative"), p->longitudinalMode == 1);
  SetPoint(kPointGroups[6], p->backPoint, p->backPointDefined);
  SetPoint(kPointGroups[7], p->frontPoint, p->frontPointDefined);
  SetText(Obj(lon + "GB_Relative.ET_FrontTrackLength"),
          p->frontTrackLengthValid ? One(p->frontTrackLength) : "");
  SetText(Obj(lon + "GB_Relative.ET_BackTrackLength"),
          p->backTrackLengthValid ? One(p->backTrackLength) : "");
  // The track fields are complete now, so the slider range can follow. It has to happen before
  // WriteCurrent, since setting the range moves the slider to its lower end.
  KV_SeatDefLongAdjChanged();
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  // Starts from the window's current set so that its identifier survives; the calibration position
  // has none.
  SeatDefAdjustmentSet s = r.current;
  s.longitudinal = p->longitudinal;
  s.height = p->height;
  s.backAngle = p->backAngle;
  s.cushionAngle = p->cushionAngle;
  s.longitudinalDefined = p->longitudinalDefined;
  s.heightDefined = p->heightDefined;
  s.backAngleDefined = p->backAngleDefined;
  s.cushionAngleDefined = p->cushionAngleDefined;
  // The height within the range of the window's unit ([0, 0] when the
  // range is not set).
  const SeatDefAdjustmentRange& h =
      r.parameters.heightUnit == 0 ? r.parameters.heightMM : r.parameters.heightDegree;
  const double lo = h.minimumSet ? h.minimum : 0, hi = h.maximumSet ? h.maximum : 0;
  // The unit can have changed since the position was taken, so the height is fitted to the present
  // range: 40 in a range from 0 to 35 becomes 35.
  s.height = std::max(lo, std::min(hi, s.height));
  WriteCurrent(s);
  return 0;
}

int KV_SeatDefSetDefaultLayer() {
  int layers = KV_GetNumOfLayers();
  // Without a usable layer count 256 is assumed, which makes 255 the last layer to search.
  if (layers <= 0) layers = 256;
  const int first = getFirstEmptyLayerExtended(0, 4, layers - 1);
  if (first < 0) return 1;
  // The four rows get consecutive layers: with 12 as the first one, kinematics 12, back 13,
  // cushion 14 and travel field 15. When none was found the fields stay unchanged and 1 is
  // returned.
  for (int i = 0; i < 4; ++i)
    SetText(Obj(std::string(kPrefGroups[i]) + ".GB_Layer.ET_Layer"), std::to_string(first + i));
  return 0;
}

int KV_SeatDefCMCallback(DM_ID button) {
  // The material the colour window edits, a handle the base library knows.
  static ColorMaterial* editing = nullptr;
  for (int i = 0; i < 4; ++i) {
    if (button && button == Obj(std::string(kPrefGroups[i]) + ".BI_Color")) {
      // Remembers the row before the colour window opens, because ColorEdited receives the
      // material alone and looks up the row here.
      g_colorRow = i;
      // The handle is kept from the last call, since the colour window goes on working with it
      // after this function returns. It is released when the next colour button is pressed.
      if (editing) CM_Destroy(&editing);
      if (CM_CreateFromFullMaterial(&g_colors[i], &editing) == 0 && editing)
        KV_ColMat_Init(editing, button, ColorEdited, nullptr);
    }
  }
  return 0;
}

}  // extern "C"
