// The rotation window of a camera.
#include "app/toolkit/camrotwin.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/kvcamera.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"

namespace {

// Drives a camera's rotation window, where each of three axes has a scroll value in whole units
// and a text entry in degrees. KV_CameraRotate saves the current angles, fills the window from the
// camera and shows it. Scroll and entry events both end in the scroll value, which is the single
// source for the angle passed to Turned. KV_CameraRotationReset puts the saved angles back, so it
// relies on an earlier KV_CameraRotate. The window's user data holds the camera name that links an
// event to its camera.
constexpr int kUnknown = 23;
constexpr int kNotNumber = 43;
constexpr int kOutside = 367;
// The order must match the U, V, W array in KV_CameraRotationSetUp; the axis numbers 1 to 3 are
// these indexes plus one.
const char* const kGroups[3] = {"GB_Rotation.GB_RotX", "GB_Rotation.GB_RotY",
                                "GB_Rotation.GB_RotZ"};

DM_ID Below(DM_ID parent, const char* path) {
  DM_ID dialog = KV_GetDialogID();
  // A zero parent gives zero, so lookups can be chained and only the last result needs a test.
  return dialog && parent ? DM_DialogPathToID(dialog, parent, path) : 0;
}

DM_Attribute Attr(const char* name) { return KV_GetUserAttribute(name); }

std::string WindowName(DM_ID window) {
  if (!window) return "";
  DM_Value v{};
  v.type = DT_string;
  // The type is checked before the string is read, because user data can hold other kinds of
  // value.
  if (!DM_GetValue(window, DMA_userdata, 0, &v, 0) || v.type != DT_string || !v.value.string)
    return "";
  return v.value.string;
}

// The scroll value's units per degree: its .userdata, 10 (a tenth of a
// degree) while none is set.
int Scale(DM_ID sb) {
  const DM_Int s = sb ? BdmGetInteger(sb, DMA_userdata, 0) : 0;
  // Zero and negative values also fall back to 10, which keeps the divisions and the logarithm in
  // Decimals valid.
  return s > 0 ? static_cast<int>(s) : 10;
}

// Scale 1 gives 0 decimals, 10 gives 1 and 100 gives 2, just enough to show one scroll unit.
int Decimals(int scale) { return static_cast<int>(std::lround(std::log10(scale))); }

std::string Format(double value, int decimals) {
  char text[64];
  StrFromDoubleDP(text, sizeof text, value, decimals);
  return text;
}

DM_Int Get(DM_ID sb, const char* attr) {
  const DM_Attribute a = Attr(attr);
  return sb && a ? BdmGetInteger(sb, a, 0) : 0;
}

void SetCurrent(DM_ID sb, DM_Int value) {
  if (const DM_Attribute a = Attr(".curvalue"))
    if (sb) KV_SetIntegerNoRule(sb, a, 0, value);
}

// The entry shows the scroll value in degrees.
void ShowValue(DM_ID group) {
  DM_ID sb = Below(group, "SB_InputValue");
  DM_ID entry = Below(group, "ET_InputValue");
  if (!sb || !entry) return;
  const int scale = Scale(sb);
  // With scale 10, a scroll value of 125 is shown as 12.5.
  KV_SetStringNoRule(
      entry, DMA_content, 0,
      Format(static_cast<double>(Get(sb, ".curvalue")) / scale, Decimals(scale)).c_str());
}

// The scroll value set to an angle (rounded, kept in its range).
void SetValue(DM_ID group, double degrees) {
  DM_ID sb = Below(group, "SB_InputValue");
  if (!sb) return;
  // With scale 10, 12.34 degrees becomes 123 units, and ShowValue then displays 12.3. The limits
  // read next must already be those of this camera.
  DM_Int value = static_cast<DM_Int>(std::lround(degrees * Scale(sb)));
  const DM_Int low = Get(sb, ".minvalue"), high = Get(sb, ".maxvalue");
  if (value < low) value = low;
  if (value > high) value = high;
  SetCurrent(sb, value);
  ShowValue(group);
}

double ValueOf(DM_ID group) {
  DM_ID sb = Below(group, "SB_InputValue");
  return sb ? static_cast<double>(Get(sb, ".curvalue")) / Scale(sb) : 0;
}

// Takes the typed number into the scroll value: 0, 43 no number (the entry
// shows the scroll value again), 367 outside the range (the limit taken).
int CheckTyped(DM_ID group) {
  DM_ID sb = Below(group, "SB_InputValue");
  DM_ID entry = Below(group, "ET_InputValue");
  if (!sb || !entry) return kUnknown;
  const int scale = Scale(sb);
  const int decimals = Decimals(scale);
  const char* typed = BdmGetStringEx(entry, DMA_content, 0, 0);
  double value = 0;
  // The finite test also refuses text that parses to infinity or not-a-number, which could not be
  // converted to an integer below.
  if (!typed || StrToDouble(typed, &value) != 0 || !std::isfinite(value)) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kNotNumber, nullptr, MSG_PAR_END);
    ShowValue(group);
    return kNotNumber;
  }
  const double tolerance = decimals / 1e6;
  const double low = static_cast<double>(Get(sb, ".minvalue")) / scale;
  const double high = static_cast<double>(Get(sb, ".maxvalue")) / scale;
  int rc = 0;
  // The small tolerance keeps a typed limit from being refused over floating-point noise; the
  // rounding below brings such a value back to a whole unit.
  if (value < low - tolerance || value > high + tolerance) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kOutside, nullptr, MSG_PAR_END);
    // The limit replaces the typed value here, so the common store below keeps the scroll value
    // inside its range.
    value = value < low ? low : high;
    KV_SetStringNoRule(entry, DMA_content, 0, Format(value, decimals).c_str());
    rc = kOutside;
  }
  // Rounds to the nearest unit. The entry is not rewritten, so with scale 10 a typed 12.34 stays
  // visible while 123 is stored.
  SetCurrent(sb, static_cast<DM_Int>(std::floor(value * scale + 0.5)));
  return rc;
}

void Turned(const std::string& name, int axis, double angle) {
  // The camera is turned first so that the workspace update works with the new angle.
  KV_CameraSetRotation(name, axis, angle);
  UpdateExistingWorkspaces(25);
}

}  // namespace

void KV_CameraRotationSetUp(const char* name) {
  const Camera* camera = KV_GetCameraDefinition(name);
  CameraGuiData* r = name ? KV_CameraGetGuiData(name) : nullptr;
  // Without a window there is nothing to fill, so callers need not check for one.
  if (!camera || !r || !r->rotationWindow) return;
  const Camera::Rotation rotations[3] = {camera->getRotationU(), camera->getRotationV(),
                                         camera->getRotationW()};
  for (int k = 0; k < 3; ++k) {
    DM_ID group = Below(r->rotationWindow, kGroups[k]);
    DM_ID sb = Below(group, "SB_InputValue");
    if (!sb) continue;
    int low = 0, high = 0;
    // The limits are converted to scroll units, the same measure that .curvalue uses.
    KV_CameraSpinRange(Scale(sb), rotations[k].minAngle, rotations[k].maxAngle, &low, &high);
    if (const DM_Attribute a = Attr(".minvalue")) KV_SetIntegerNoRule(sb, a, 0, low);
    if (const DM_Attribute a = Attr(".maxvalue")) KV_SetIntegerNoRule(sb, a, 0, high);
    if (DM_ID t = Below(group, "ST_Min"))
      BdmSetString(t, DMA_text, 0, Format(rotations[k].minAngle, 1).c_str());
    if (DM_ID t = Below(group, "ST_Max"))
      BdmSetString(t, DMA_text, 0, Format(rotations[k].maxAngle, 1).c_str());
    // Must follow the two limit settings, because SetValue clamps to .minvalue and .maxvalue;
    // earlier, it would clamp to the previous range.
    SetValue(group, rotations[k].currentAngle);
  }
}

extern "C" {

int KV_CameraRotate(const char* name) {
  const Camera* camera = KV_GetCameraDefinition(name);
  CameraGuiData* r = name ? KV_CameraGetGuiData(name) : nullptr;
  if (!camera || !r) return kUnknown;
  // Each call overwrites the saved angles, so a reset returns to the latest opening, not the
  // first.
  r->savedRotations[0] = camera->getRotationU().currentAngle;
  r->savedRotations[1] = camera->getRotationV().currentAngle;
  r->savedRotations[2] = camera->getRotationW().currentAngle;
  KV_CameraRotationSetUp(name);
  if (r->rotationWindow) BdmSetBoolean(r->rotationWindow, DMA_visible, 0, 1);
  return 0;
}

int KV_CameraRotateSB(DM_ID window, DM_ID group, int axis) {
  const std::string name = WindowName(window);
  if (!KV_GetCameraDefinition(name.c_str()) || axis < 1 || axis > 3) return kUnknown;
  // The scroll value has already changed when this runs; only the entry has to catch up before the
  // camera turns.
  ShowValue(group);
  Turned(name, axis, ValueOf(group));
  return 0;
}

int KV_CameraRotateET(DM_ID window, DM_ID group, int axis) {
  const std::string name = WindowName(window);
  if (!KV_GetCameraDefinition(name.c_str()) || axis < 1 || axis > 3) return kUnknown;
  const int rc = CheckTyped(group);
  // An unreadable number leaves the camera as it was. Out of range goes on, since CheckTyped has
  // stored the limit, and 367 is still returned after the turn.
  if (rc != 0 && rc != kOutside) return rc;
  // The angle comes from the rounded scroll value, not the text: a typed 12.34 at scale 10 turns
  // the camera to 12.3.
  Turned(name, axis, ValueOf(group));
  return rc;
}

int KV_CameraRotationReset(const char* name) {
  CameraGuiData* r = name ? KV_CameraGetGuiData(name) : nullptr;
  if (!r || !KV_GetCameraDefinition(name)) return kUnknown;
  for (int axis = 1; axis <= 3; ++axis)
    KV_CameraSetRotation(name, axis, r->savedRotations[axis - 1]);
  // Reads the restored angles back from the camera, so it has to come after the loop.
  KV_CameraRotationSetUp(name);
  UpdateExistingWorkspaces(25);
  return 0;
}

}  // extern "C"
