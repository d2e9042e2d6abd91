// The SAE template module's shared state and dialog helpers (saetempl_*.cpp
// only).
#ifndef KORVEL_APP_VEHICLE_SAETEMPL_INTERNAL_H
#define KORVEL_APP_VEHICLE_SAETEMPL_INTERNAL_H

#include <string>
#include <vector>

#include "app/vehicle/saetempl.h"
#include "base/baseutils.h"
#include "platform/dialog/dm.h"

class ColorMaterial;

namespace sae {

constexpr double kPi = 3.141592653589793;
constexpr double kThigh = 456.0;
constexpr double kLowerLeg = 459.1;
constexpr double kHeelDistance = 135.0;
constexpr double kFootOffset = 1.025;
constexpr double kDefaultAngles[4] = {25.0, 96.8, 119.4, 87.0};  // torso, hip, knee, foot

constexpr const char* kTemplWin = "W_KV_SAETemplate";
constexpr const char* kDesignWin = "W_KV_SAEDesign";
constexpr const char* kErrorsWin = "W_KV_SAEDesignErrors";
constexpr const char* kDisplayWin = "W_KV_SAEDisplay";
constexpr const char* kJ941Win = "W_KV_SAE_J941_J1052";
constexpr const char* kModule = "SAE";

inline double Rad(double degrees) { return degrees * kPi / 180.0; }
inline double Deg(double radians) { return radians * 180.0 / kPi; }

// One row of the template object table.
struct TemplObject {
  const char* name;
  long kind;
  long found;
  unsigned long id;      // global identifier
  unsigned long second;  // local identifier
};

// The display and option switches.
struct Switches {
  int torso = 1, leg = 1, lowerLeg = 1, foot = 1;
  int headroom = 0, headroomItem = 3;
  int eye = 0, eyeItem = 3;
  int pivot = 0, eyePoints = 0;
  int allCurves = 0, atr = 0;
  int ratioItem = 1;
  int side = 1;
  int travelItem = 2;
};

// Contour families: 2 eye, 3 headroom, 4 H-point curves, 5 accommodation tool.
constexpr int kFamilyEye = 2, kFamilyHead = 3, kFamilyCurves = 4, kFamilyTool = 5;
constexpr int kFamilyCapacity = 100;

struct State {
  SAETemplData templ{};
  SAETemplPlacement placed{};
  SAEDesignData design{};
  SAEJ941Data j941{};
  Switches sw;
  TemplObject objects[10];
  std::vector<unsigned long> families[6];
  double holding[17] = {};  // the reader's holding values, by keyword
  char directory[256] = "";
  bool j941Started = false;
  bool templInit = false;
  bool clearRegistered = false;
  ColorMaterial* colours[14] = {};
  State();
};
State& G();

// ---- dialog helpers (a missing object is skipped)
DM_ID Obj(const char* window, const char* path);
void SetText(DM_ID object, const std::string& text);
std::string GetText(DM_ID object);
void Sensitive(DM_ID object, bool on);
void Visible(DM_ID object, bool on);
bool Checked(DM_ID object);
void SetChecked(DM_ID object, bool on);
// Option menus: the active item (1-based, 0 none) and its user value.
int ActiveItem(DM_ID menu);
void SetActiveItem(DM_ID menu, int item);
int ItemValue(DM_ID menu, int fallback);
std::string Fixed(double value, int decimals);
bool ParseNumber(const std::string& text, double* value);
int Message(const char* window, int severity, int buttons, long number, int* answer = nullptr);
int MessageText(const char* window, int severity, int buttons, long number, const char* text,
                int* answer = nullptr);
void ShowPoint(DM_ID group, const t3DPoint& p, int decimals = 2);

// ---- template (saetempl_templ.cpp)
int EnsureLoaded();
void DeleteTemplate();
int ComputeHeel();
int AnglesFromHeel(double* hip, double* knee);
int MoveGeometry();
int GetTemplPoint(const char* name, t3DPoint* p);
// An angle group of the template window: ET_InputValue with one decimal,
// or limited to the slider's range with two; the slider follows.
void ShowAngleGroup(const char* group, double value, bool limited);
// All four angles of the template values.
void ShowAngles(bool limited);
void ShowHeel();
void MenuState(bool on);
void EnableControls(bool on);
void RefreshTitles();
bool TemplateExists();
void ProtectionSetFor(unsigned long id, bool byName, const char* name);
void RegisterClearAll();

// ---- contours (saetempl_contours.cpp)
void DeleteFamily(int family);
int CreateContourObject(kvs_geometry_object* record, int family, const std::string& name,
                        int colour);
int DrawEyeContours(int which);
int DrawHeadroomContours(int which);
void ConfigureForClass(double h30);
void StartJ941();
std::string Digit(long value);
int VehicleClass(double h30);
ColorMaterial* Colour(int index);

// ---- design and curves (saetempl_design.cpp)
int DrawHPointCurve(int code);
int DrawToolCurve();
void RatioListCheck(int flag, int ratio);
int DisplayRatio();

// ---- windows (saetempl_win.cpp)
void ResetSwitches();
void ApplySwitches();
void ReadSwitches();
void SetInputMode(bool direct);
bool IndirectMode();
void Reset();

}  // namespace sae

#endif  // KORVEL_APP_VEHICLE_SAETEMPL_INTERNAL_H
