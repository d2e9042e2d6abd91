// The motion solver interface window: set-up, linked path entries, the
// gathered record, the export command and the solver input from a template.
#include "app/autonomy/motsiminterface.h"

#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvutil.h"
#include "app/motion/dbbmotionsimulation.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/kvpointselect.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "dbbmotsim/c_wrapper.h"
#include "geom/evalbyid.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Installed by KV_MotSimSetManikinParameterExport (the header says by whom).
int (*g_exportActiveManikinParameter)(const char* name) = nullptr;
}  // namespace

// Keeps one pointer, so a later call replaces the earlier hook. MotSimPrepareKorvelManikin hands
// it to KV_CallHook with the parameter file's path, and a nonzero result from there is shown to
// the user as a message number.
extern "C" void KV_MotSimSetManikinParameterExport(
    int (*exportActiveManikinParameter)(const char* name)) {
  g_exportActiveManikinParameter = exportActiveManikinParameter;
}

namespace {

constexpr const char* kWindow = "W_KV_ESPDMotionSimulation";
constexpr const char* kSelectBox = "W_KV_FileSelect";

// ---- The record's fields as the window holds them --------------------------

enum Kind { kFile, kName, kNumber, kPoint, kSurface };
// Bit flags, so kBoth is kPAM | kKorvel (1 | 2 = 3) and MotSimGather tests a field with a bitwise
// and. These values differ from MotSimInterfaceData::mode, where 1 is PAM and 0 is Korvel;
// MotSimGather converts between the two.
enum Modes { kPAM = 1, kKorvel = 2, kBoth = 3 };

using D = MotSimInterfaceData;
// One row ties a window entry to a member of the record. Just one of text, point and number is
// non-null, and kind says which: kFile, kName and kSurface use text, kPoint uses point, kNumber
// uses number. MotSimGather dereferences the member by kind without a null check, so a row whose
// kind and member disagree would be undefined behaviour.
struct Field {
  const char* entry;  // below the window
  Kind kind;
  int modes;
  // Name of the text shown to the user when the field is empty. KV_ESPDMotSimExport looks it up
  // and falls back to the name itself if there is no text.
  const char* textObject;
  std::string D::*text;
  MotSimPoint D::*point;
  MotSimNumber D::*number;
};

// The prefixes join with the entry names by literal concatenation, so each has to end in a dot:
// KV_F "GB_VehicleFloorFile" becomes "GB_Environment.GB_VehicleFloor.GB_VehicleFloorFile". The
// window name is left out because Entry puts it in front.
#define KV_E "GB_Environment."
#define KV_F "GB_Environment.GB_VehicleFloor."
#define KV_S "GB_Environment.GB_Seat."
#define KV_C "GB_Environment.GB_ClutchPedal."
#define KV_A "GB_Environment.GB_Additional."
#define KV_I "GB_SimulationInput."
#define KV_O "GB_SimulationOutput."
// The three row macros fill the member pointers that do not apply with nullptr, which keeps kind
// and member in step. KV_POINT and KV_NUMBER fix the kind themselves; KV_TEXT takes it as an
// argument because three kinds share a string member.
#define KV_TEXT(path, kind, modes, tx, member) \
  { path, kind, modes, tx, &D::member, nullptr, nullptr }
#define KV_POINT(path, modes, tx, member) \
  { path, kPoint, modes, tx, nullptr, &D::member, nullptr }
#define KV_NUMBER(path, tx, member) \
  { path, kNumber, kBoth, tx, nullptr, nullptr, &D::member }

// The order matters twice. MotSimGather reports missing fields in this order, and
// GB_MidPointUndepClutchPedal has to stand before GB_UndepClutchPedalSurface, because the surface
// normal is computed at that point as soon as the surface row is read.
const Field kFields[] = {
    KV_TEXT(KV_E "GB_EnvironmentName", kName, kBoth, "TX_KV_EnvironmentName", environmentName),
    KV_TEXT(KV_E "GB_GraphicsFilePath", kFile, kBoth, "TX_KV_GraphicsFilePath", graphicsFilePath),
    KV_TEXT(KV_F "GB_VehicleFloorFile", kFile, kBoth, "TX_KV_VehicleFloorFile", vehicleFloorFile),
    KV_POINT(KV_F "GB_StartLeftHeelPointOnFloor", kPAM, "TX_KV_StartLeftHeelPointOnFloor",
             startLeftHeelPoint),
    KV_POINT(KV_F "GB_RightHeelPointOnFloor", kPAM, "TX_KV_RightHeelPointOnFloor", rightHeelPoint),
    KV_POINT(KV_F "GB_StartLeftContactPoint", kPAM, "TX_KV_StartLeftContactPoint",
             startLeftContactPoint),
    KV_TEXT(KV_S "GB_SeatCushionFile", kFile, kBoth, "TX_KV_SeatCushionFile", seatCushionFile),
    KV_TEXT(KV_S "GB_SeatBackFile", kFile, kBoth, "TX_KV_SeatBackFile", seatBackFile),
    KV_TEXT(KV_S "GB_SeatHeadFile", kFile, kBoth, "TX_KV_SeatHeadFile", seatHeadFile),
    KV_POINT(KV_S "GB_SeatHPoint", kBoth, "TX_KV_SeatHPoint", seatHPoint),
    KV_NUMBER(KV_C "GB_PedalTravelLength", "TX_KV_PedalTravelLength", pedalTravelLength),
    KV_NUMBER(KV_C "GB_PedalTravelAngle", "TX_KV_PedalTravelAngle", pedalTravelAngle),
    KV_NUMBER(KV_C "GB_PedalLeverArm", "TX_KV_PedalLeverArm", pedalLeverArm),
    KV_TEXT(KV_C "GB_InitialClutchPedalFile", kFile, kBoth, "TX_KV_InitialClutchPedalFile",
            initialClutchPedalFile),
    KV_TEXT(KV_C "GB_EndClutchPedalFile", kFile, kBoth, "TX_KV_EndClutchPedalFile",
            endClutchPedalFile),
    KV_POINT(KV_C "GB_MidPointUndepClutchPedal", kBoth, "TX_KV_MidPointUndepClutchPedal",
             midPointUndepClutchPedal),
    KV_TEXT(KV_C "GB_UndepClutchPedalSurface", kSurface, kBoth, "TX_KV_UndepClutchPedalSurface",
            undepClutchPedalSurface),
    KV_POINT(KV_C "GB_LeftVertexPedalRotAxis", kBoth, "TX_KV_LeftVertexPedalRotAxis",
             leftVertexPedalRotAxis),
    KV_POINT(KV_C "GB_RightVertexPedalRotAxis", kBoth, "TX_KV_RightVertexPedalRotAxis",
             rightVertexPedalRotAxis),
    KV_TEXT(KV_C "GB_StiffnessFilePath", kFile, kBoth, "TX_KV_StiffnessFilePath",
            stiffnessFilePath),
    KV_TEXT(KV_C "GB_StiffnessFile", kFile, kBoth, "TX_KV_StiffnessFile", stiffnessFile),
    KV_TEXT(KV_A "GB_RoadFile", kFile, kBoth, "TX_KV_RoadFile", roadFile),
    KV_TEXT(KV_A "GB_InitBrakePedalFile", kFile, kBoth, "TX_KV_InitBrakePedalFile",
            initBrakePedalFile),
    KV_TEXT(KV_A "GB_InitHandBrakeFile", kFile, kBoth, "TX_KV_InitHandBrakeFile",
            initHandBrakeFile),
    KV_TEXT(KV_A "GB_SteeringWheelFile", kFile, kBoth, "TX_KV_SteeringWheelFile",
            steeringWheelFile),
    KV_POINT(KV_A "GB_LeftGraspingPoint", kPAM, "TX_KV_LeftGraspingPoint", leftGraspingPoint),
    KV_POINT(KV_A "GB_RightGraspingPoint", kPAM, "TX_KV_RightGraspingPoint", rightGraspingPoint),
    KV_TEXT(KV_I "GB_RefSimSubjectFilePath", kFile, kPAM, "TX_KV_RefSimSubjectFilePath",
            refSimSubjectFilePath),
    KV_TEXT(KV_I "GB_RefSimSubjectFile", kFile, kPAM, "TX_KV_RefSimSubjectFile", refSimSubjectFile),
    KV_TEXT(KV_I "GB_ReferenceMotionLabel", kName, kPAM, "TX_KV_ReferenceMotionLabel",
            referenceMotionLabel),
    KV_TEXT(KV_I "GB_RefMotKeyFrameFilePath", kFile, kPAM, "TX_KV_RefMotKeyFrameFilePath",
            refMotKeyFrameFilePath),
    KV_TEXT(KV_I "GB_KeyFrameRefFile", kFile, kPAM, "TX_KV_KeyFrameRefFile", keyFrameRefFile),
    KV_TEXT(KV_I "GB_ReferenceEnvName", kName, kPAM, "TX_KV_ReferenceEnvName", referenceEnvName),
    KV_TEXT(KV_O "GB_TemporaryFolder", kFile, kKorvel, "TX_KV_TemporaryFolder", temporaryFolder),
    KV_TEXT(KV_O "GB_MotionFilePath", kFile, kBoth, "TX_KV_MotionFilePath", motionFilePath),
    KV_TEXT(KV_O "GB_MotionFile", kFile, kPAM, "TX_KV_MotionFile", motionFile),
    KV_TEXT(KV_O "GB_MotionLabel", kName, kKorvel, "TX_KV_MotionLabel", motionLabel),
};

// The point entries of the set-up.
const char* const kPointEntries[] = {
    KV_F "GB_StartLeftHeelPointOnFloor", KV_F "GB_RightHeelPointOnFloor",
    KV_F "GB_StartLeftContactPoint",     KV_S "GB_SeatHPoint",
    KV_C "GB_MidPointUndepClutchPedal",  KV_C "GB_LeftVertexPedalRotAxis",
    KV_C "GB_RightVertexPedalRotAxis",   KV_A "GB_LeftGraspingPoint",
    KV_A "GB_RightGraspingPoint",
};

// Key entries and the entries whose selections start in their folder.
struct Link {
  // Paths in both members are written as in kFields, below the window. A key can itself be a
  // dependent of another key: GB_StiffnessFilePath follows GB_GraphicsFilePath and in turn leads
  // GB_StiffnessFile.
  const char* key;
  std::vector<const char*> dependents;
};
// GB_GraphicsFilePath lists the file entries under the other path entries directly as well, so
// choosing the graphics folder reaches GB_StiffnessFile without going through
// GB_StiffnessFilePath. A new file entry has to be added here to follow a folder, since nothing
// derives these lists from kFields.
const Link kLinks[] = {
    {KV_E "GB_GraphicsFilePath",
     {KV_F "GB_VehicleFloorFile", KV_S "GB_SeatCushionFile", KV_S "GB_SeatBackFile",
      KV_S "GB_SeatHeadFile", KV_C "GB_InitialClutchPedalFile", KV_C "GB_EndClutchPedalFile",
      KV_C "GB_StiffnessFilePath", KV_C "GB_StiffnessFile", KV_A "GB_RoadFile",
      KV_A "GB_InitBrakePedalFile", KV_A "GB_InitHandBrakeFile", KV_A "GB_SteeringWheelFile",
      KV_I "GB_RefSimSubjectFilePath", KV_I "GB_RefSimSubjectFile",
      KV_I "GB_RefMotKeyFrameFilePath", KV_I "GB_KeyFrameRefFile", KV_O "GB_TemporaryFolder",
      KV_O "GB_MotionFilePath", KV_O "GB_MotionFile"}},
    {KV_C "GB_StiffnessFilePath", {KV_C "GB_StiffnessFile"}},
    {KV_I "GB_RefSimSubjectFilePath", {KV_I "GB_RefSimSubjectFile"}},
    {KV_I "GB_RefMotKeyFrameFilePath", {KV_I "GB_KeyFrameRefFile"}},
    {KV_O "GB_MotionFilePath", {KV_O "GB_MotionFile"}},
};

#undef KV_E
#undef KV_F
#undef KV_S
#undef KV_C
#undef KV_A
#undef KV_I
#undef KV_O
#undef KV_TEXT
#undef KV_POINT
#undef KV_NUMBER

// ---- Module state ----------------------------------------------------------

bool g_initialised = false;
// Filled and evaluated by SetPaths. The export appends "MotSim/Models/" straight to this string,
// so it relies on the trailing slash written there.
char g_root[256];
char g_pamTemplate[256];
char g_korvelTemplate[256];
// Start directory of the export file selection, taken from the user profile on the first export.
// The buffer itself is handed to KV_FileSelect with its size, and later exports pass on whatever
// it then holds.
char g_exportDirectory[256];
bool g_pathsSet = false;
bool g_exportDirectorySet = false;

// Evaluates the install paths in place, once until g_pathsSet is cleared. Both KV_ESPDMotSimInit
// and KV_ESPDMotSimExportStep call it, so the export has its paths even after a reset without a
// new set-up.
void SetPaths() {
  if (g_pathsSet) return;
  // The path goes in as an argument of "%s" and not as the format, because its percent signs would
  // otherwise be read as conversions.
  std::snprintf(g_root, sizeof g_root, "%s", "%KORVEL_RT%/");
  std::snprintf(g_pamTemplate, sizeof g_pamTemplate, "%s",
                "%KORVEL_RT%/seatpedalexport/MotSimInterface_PAM_Template.xml");
  std::snprintf(g_korvelTemplate, sizeof g_korvelTemplate, "%s",
                "%KORVEL_RT%/seatpedalexport/MotSimInterface_Korvel_Template.xml");
  FlnEvaluatePath(g_root, sizeof g_root);
  FlnEvaluatePath(g_pamTemplate, sizeof g_pamTemplate);
  FlnEvaluatePath(g_korvelTemplate, sizeof g_korvelTemplate);
  g_pathsSet = true;
}

// Looks the object up by its full dotted name on each call and keeps no handle. Callers such as
// ReadPoint and MotSimGather treat a zero result as an absent entry.
DM_ID Entry(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

// Turns both a zero object and a null string into an empty string, so that callers can parse or
// test the result without a null check.
std::string Content(DM_ID object) {
  const char* s = object ? BdmGetStringEx(object, DMA_content, 0, 0) : nullptr;
  return s ? s : "";
}

// An empty string is blank too, since the search then finds nothing. Spaces and tabs are the
// characters skipped; a string of them counts as a missing value in MotSimGather.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// All three coordinates or none: the values are collected in v and copied once the last one has
// parsed. With x and y filled but z empty, the default point is returned and the field is reported
// as missing.
MotSimPoint ReadPoint(DM_ID group) {
  MotSimPoint p;
  static const char* const kCoordinates[] = {"ET_x", "ET_y", "ET_z"};
  double v[3];
  for (int k = 0; k < 3; ++k)
    if (!group || StrToDouble(Content(DM_PathToID(group, kCoordinates[k])).c_str(), &v[k]) != 0)
      return p;
  p.x = v[0];
  p.y = v[1];
  p.z = v[2];
  p.valid = true;
  return p;
}

// The normal of the named B-spline surface at the point nearest to `at`.
MotSimPoint SurfaceNormal(const std::string& surface, const MotSimPoint& at) {
  // Each early return hands back this default point, which callers recognise by its valid flag.
  // The template's normal key is then left without a value.
  MotSimPoint n;
  if (!at.valid || surface.empty()) return n;
  unsigned long local = 0, global = 0;
  // notFound starts at 1, so a lookup that leaves it untouched counts as a failure.
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(surface.c_str(), &local, &type, &global, &notFound);
  if (notFound) return n;
  double u = 0, v = 0;
  t3DVector normal{};
  // Two steps, in this order: the surface parameters u and v are estimated from the world point,
  // then the normal is evaluated at those parameters. The short-circuit keeps the second call from
  // running on parameters that were not found.
  if (EstimateBSplineSurfaceParameterById(global, at.x, at.y, at.z, &u, &v) != 0 ||
      GetBSplineSurfaceNormalById(global, u, v, &normal) != 0)
    return n;
  double d[3] = {normal.x, normal.y, normal.z};
  // The sign of a surface normal depends on how the surface was parametrised, so it is brought to
  // a fixed side before it goes into the record.
  MotSimOrientNormal(d);
  n.x = d[0];
  n.y = d[1];
  n.z = d[2];
  n.valid = true;
  return n;
}

// The parameter list of KV_Message is variable and closed by MSG_PAR_END, so a null parameter
// needs a call of its own without the MSG_PAR_STRING pair. answer may be null for messages that
// ask nothing.
void Message(const char* owner, int severity, int kind, long number, int* answer,
             const char* parameter) {
  if (parameter)
    KV_Message(owner, severity, kind, number, answer, MSG_PAR_STRING, parameter, MSG_PAR_END);
  else
    KV_Message(owner, severity, kind, number, answer, MSG_PAR_END);
}

// An invalid point makes no entry, so its key stays in the output as the template has it and no
// zero coordinates are written. SetNumber and SetText follow the same rule for invalid numbers and
// empty texts.
void SetPoint(MotSimTemplate* t, const char* key, const MotSimPoint& p) {
  if (p.valid) t->point(key) = {p.x, p.y, p.z};
}
void SetNumber(MotSimTemplate* t, const char* key, const MotSimNumber& n) {
  if (n.valid) t->number(key) = n.value;
}
// Both templates are XML: a text goes in with its markup characters
// escaped, so that no typed value changes the document's structure.
std::string XmlEscaped(const std::string& s) {
  // One pass over the source characters, so the ampersands of the inserted entities are not
  // escaped again: "A&B <1>" becomes "A&amp;B &lt;1&gt;".
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
void SetText(MotSimTemplate* t, const char* key, const std::string& s) {
  if (!s.empty()) t->text(key) = XmlEscaped(s);
}

// The keys both modes fill from the record.
void EnterCommonValues(const MotSimInterfaceData& d, const std::string& modelPath,
                       MotSimTemplate* t) {
  // Keys are matched letter for letter, brackets included, so a key changed here has to change in
  // both templates too.
  SetText(t, "[ENVIRONMENT_NAME]", d.environmentName);
  SetText(t, "[GRAPHICS_PATH]", d.graphicsFilePath);
  SetText(t, "[VEHICLE_FLOOR_FILE]", d.vehicleFloorFile);
  SetText(t, "[SEAT_CUSHION_FILENAME]", d.seatCushionFile);
  SetText(t, "[SEAT_BACK_FILENAME]", d.seatBackFile);
  SetText(t, "[SEAT_HEAD_FILENAME]", d.seatHeadFile);
  SetPoint(t, "[H_POINT_COORDS]", d.seatHPoint);
  SetNumber(t, "[CLUTCH_PEDAL_TRAVEL_LENGTH]", d.pedalTravelLength);
  SetNumber(t, "[CLUTCH_PEDAL_TRAVEL_ANGLE]", d.pedalTravelAngle);
  SetNumber(t, "[CLUTCH_PEDAL_LEVERL_ARM]", d.pedalLeverArm);
  SetText(t, "[INITIAL_CLUTCH_PEDAL_FILE]", d.initialClutchPedalFile);
  SetText(t, "[END_CLUTCH_PEDAL_FILE]", d.endClutchPedalFile);
  SetPoint(t, "[UNPRESSED_POSE_COORDS]", d.midPointUndepClutchPedal);
  // The normal goes into the vector table and not the point table, though fillLine prints both in
  // the same form.
  if (d.undepClutchPedalNormal.valid)
    t->vector("[UNPRESSED_POSE_NORMAL]") = {d.undepClutchPedalNormal.x, d.undepClutchPedalNormal.y,
                                            d.undepClutchPedalNormal.z};
  SetPoint(t, "[LEFT_VERTEX_PEDAL_ROTATION_AXIS]", d.leftVertexPedalRotAxis);
  SetPoint(t, "[RIGHT_VERTEX_PEDAL_ROTATION_AXIS]", d.rightVertexPedalRotAxis);
  SetText(t, "[STIFFNESS_FILE_PATH]", d.stiffnessFilePath);
  SetText(t, "[STIFFNESS_FILENAME]", d.stiffnessFile);
  SetText(t, "[ROAD_FILENAME]", d.roadFile);
  SetText(t, "[INIT_BRAKE_PEDAL_FILENAME]", d.initBrakePedalFile);
  SetText(t, "[INIT_HAND_BRAKE_FILENAME]", d.initHandBrakeFile);
  SetText(t, "[STEERING_WHEEL_FILENAME]", d.steeringWheelFile);
  SetText(t, "[ACTIVE_MODEL_PATH]", modelPath);
  SetText(t, "[COMPLEMENTARY_POSTURE_PATH]", modelPath);
}

}  // namespace

// ---- Template ----------------------------------------------------------------

std::string MotSimFormatNumber(double value) {
  // "%g" gives six significant digits and drops trailing zeros: 12.50 becomes "12.5", 1234.567
  // becomes "1234.57" and 1234567 becomes "1.23457e+06". Even a negative number with a three-digit
  // exponent fits easily in 32 characters.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Used for points and vectors alike; 1, 2.5 and -3 give "[1; 2.5; -3]".
std::string MotSimFormatPoint(const MotSimTemplate::Triple& p) {
  return "[" + MotSimFormatNumber(p[0]) + "; " + MotSimFormatNumber(p[1]) + "; " +
         MotSimFormatNumber(p[2]) + "]";
}

namespace {

void ReplaceAll(std::string* line, const std::string& key, const std::string& value) {
  // An empty key would match at every position and the loop would not end.
  if (key.empty()) return;
  // The search resumes behind the inserted value, so a value that contains its own key is not
  // expanded again and the loop terminates.
  for (std::size_t at = line->find(key); at != std::string::npos;
       at = line->find(key, at + value.size()))
    line->replace(at, key.size(), value);
}

}  // namespace

// Works on its own copy of the line and runs through the four tables in turn, texts first. A key
// without an entry in any of them stays in the line unchanged.
std::string MotSimTemplate::fillLine(std::string line) const {
  for (const auto& e : texts_) ReplaceAll(&line, e.first, e.second);
  for (const auto& e : numbers_) ReplaceAll(&line, e.first, MotSimFormatNumber(e.second));
  for (const auto& e : points_) ReplaceAll(&line, e.first, MotSimFormatPoint(e.second));
  for (const auto& e : vectors_) ReplaceAll(&line, e.first, MotSimFormatPoint(e.second));
  return line;
}

// Splits at line feeds, drops one carriage return at each line's end and closes each line with a
// line feed, the last one included: "a\r\nb" comes out as "a\nb\n". Since lines are filled one at
// a time, a key broken over two lines would not be found. An empty template gives an empty text.
std::string MotSimTemplate::fillText(const std::string& templateText) const {
  std::string out;
  std::size_t start = 0;
  while (start < templateText.size()) {
    std::size_t end = templateText.find('\n', start);
    if (end == std::string::npos) end = templateText.size();
    std::string line = templateText.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += fillLine(std::move(line));
    out += '\n';
    start = end + 1;
  }
  return out;
}

// The template is read and filled completely before anything is created on disk, so an unreadable
// template ends the call without touching the output. The text is then written to a temporary
// file, and CommitBeside is told whether the writing succeeded.
bool MotSimTemplate::fill(const std::string& templatePath, const std::string& output) const {
  std::ifstream in(templatePath, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  const std::string text = fillText(s.str());
  std::string temporary;
  const int fd = file_detail::CreateBeside(output, &temporary);
  if (fd < 0) return false;
  std::FILE* f = fdopen(fd, "w");
  if (!f) {
    // Without a stream nothing else owns the descriptor, so it is closed by hand; on the normal
    // path fclose closes it.
    close(fd);
    return file_detail::CommitBeside(temporary, output, false);
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data may reach the disk only at the close, so a failed fclose counts as a failed
  // write even if fwrite reported every byte.
  if (std::fclose(f) != 0) ok = false;
  return file_detail::CommitBeside(temporary, output, ok);
}

// Flips the vector so that x is positive, or z if x is within 0.00001 of zero. (-0.6, 0.64, 0.48)
// becomes (0.6, -0.64, -0.48). The threshold keeps rounding noise in x from deciding the sign.
void MotSimOrientNormal(double* n) {
  const double decide = std::abs(n[0]) >= 0.00001 ? n[0] : n[2];
  if (decide < 0)
    for (int k = 0; k < 3; ++k) n[k] = -n[k];
}

// ---- Gathering -------------------------------------------------------------

std::vector<std::string> MotSimGather(MotSimInterfaceData* data) {
  *data = MotSimInterfaceData();
  std::vector<std::string> missing;
  const DM_ID korvel = KV_FindObject((std::string(kWindow) + ".RB_Korvel").c_str());
  // The Korvel button alone decides: if it is missing or inactive, the mode is 1, PAM.
  data->mode = korvel && BdmGetBoolean(korvel, DMA_active, 0) ? 0 : 1;
  const int mode = data->mode == 1 ? kPAM : kKorvel;
  for (const Field& f : kFields) {
    // Fields of the other mode are neither read nor reported as missing; they keep the defaults of
    // the fresh record.
    if (!(f.modes & mode)) continue;
    const DM_ID group = Entry(f.entry);
    bool present = false;
    switch (f.kind) {
      case kFile:
      case kName: {
        std::string s =
            Content(group ? DM_PathToID(group, f.kind == kFile ? "ET_Filename" : "ET_Value") : 0);
        // A text of blanks is stored as empty and so counts as missing. Other texts are stored as
        // typed, with any blanks around them.
        if (Blank(s)) s.clear();
        present = !s.empty();
        data->*f.text = s;
        break;
      }
      case kSurface: {
        const char* name = nullptr;
        if (group && KV_GeometryNameSelectGetGeoName(group, &name) == 0 && name)
          data->*f.text = name;
        present = !(data->*f.text).empty();
        break;
      }
      case kNumber: {
        MotSimNumber& n = data->*f.number;
        n.valid =
            group && StrToDouble(Content(DM_PathToID(group, "ET_Value")).c_str(), &n.value) == 0;
        present = n.valid;
        break;
      }
      case kPoint:
        data->*f.point = ReadPoint(group);
        present = (data->*f.point).valid;
        break;
    }
    if (!present) missing.push_back(f.textObject);
    // Runs once the surface name is stored and uses the mid point gathered from an earlier row. A
    // normal that cannot be found is not listed as missing, because it is no entry of the window.
    if (f.kind == kSurface)
      data->undepClutchPedalNormal =
          SurfaceNormal(data->undepClutchPedalSurface, data->midPointUndepClutchPedal);
  }
  return missing;
}

// Takes the points and files from the window's record, whereas the Korvel counterpart reads most
// of them from the manikin and the simulation run.
void MotSimEnterPAMValues(const MotSimInterfaceData& d, const std::string& modelPath,
                          MotSimTemplate* t) {
  EnterCommonValues(d, modelPath, t);
  SetPoint(t, "[START_LEFT_HEEL_POINT_COORDS]", d.startLeftHeelPoint);
  SetPoint(t, "[RIGHT_HEEL_POINT_COORDS]", d.rightHeelPoint);
  SetPoint(t, "[START_LEFT_CONTACT_POINT_COORDS]", d.startLeftContactPoint);
  SetPoint(t, "[LEFT_GRASPING_POINT_COORDS]", d.leftGraspingPoint);
  SetPoint(t, "[RIGHT_GRASPING_POINT_COORDS]", d.rightGraspingPoint);
  SetText(t, "[SIM_SUBJECT_FILE_PATH]", d.refSimSubjectFilePath);
  SetText(t, "[SIM_SUBJECT_FILE]", d.refSimSubjectFile);
  // One entry pair serves both roles: the subject file named in the window is entered as the
  // simulated and as the reference subject.
  SetText(t, "[REF_SUBJECT_FILE_PATH]", d.refSimSubjectFilePath);
  SetText(t, "[REF_SUBJECT_FILE]", d.refSimSubjectFile);
  SetText(t, "[REF_MOTION_LABEL]", d.referenceMotionLabel);
  SetText(t, "[REF_MOTION_KEY_FRAME_FILE_PATH]", d.refMotKeyFrameFilePath);
  SetText(t, "[REF_MOTION_KEY_FRAME_FILE]", d.keyFrameRefFile);
  SetText(t, "[REF_ENV_NAME]", d.referenceEnvName);
  SetText(t, "[KS_MOTION_FILE]", d.motionFile);
  SetText(t, "[KS_MOTION_FILE_PATH]", d.motionFilePath);
}

// ---- Korvel mode -------------------------------------------------------------

std::string MotSimReferenceEnvironment(const std::string& motionFile) {
  static const char* const kCodes[] = {"REF1", "REF2", "REF3", "REF4", "REF5", "REF6"};
  std::string found;
  for (const char* code : kCodes)
    if (motionFile.find(code) != std::string::npos) found = code;
  return found;
}

// Gives the body point in world coordinates. An unknown name or a failed query returns the default
// point, which SetPoint passes over.
MotSimPoint MotSimBodyPoint(long manikin, const char* name) {
  MotSimPoint p;
  long id = -1;
  t3DPoint world{};
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) != KVSERR_OK ||
      KVS_GetBodyPointCoords(manikin, id, &world) != KVSERR_OK)
    return p;
  p.x = world.x;
  p.y = world.y;
  p.z = world.z;
  p.valid = true;
  return p;
}

// Expresses a body point in the coordinate system of one of the manikin's elements. The element's
// axes and origin form the matrix from local to world, and its inverse takes the world point back:
// with the origin at (10, 0, 0) and unrotated axes, world (12, 3, 4) becomes (2, 3, 4).
MotSimPoint MotSimBodyPointIn(long manikin, const char* name, const char* element) {
  MotSimPoint p;
  const MotSimPoint world = MotSimBodyPoint(manikin, name);
  long id = -1;
  t3DPoint origin{};
  t3DVector x{}, y{}, z{};
  if (!world.valid || KVS_MapName2Id(manikin, MPM_ELEMENT, element, &id) != KVSERR_OK ||
      KVS_GetElementCoordSys(manikin, id, &origin, &x, &y, &z) != KVSERR_OK)
    return p;
  const double c0[3] = {x.x, x.y, x.z}, c1[3] = {y.x, y.y, y.z}, c2[3] = {z.x, z.y, z.z};
  const double c3[3] = {origin.x, origin.y, origin.z};
  double frame[16], inverse[16];
  MAT_FillMatrixByColumns(frame, c0, c1, c2, c3);
  if (!MAT_InvertTransRotMatrix(inverse, frame)) return p;
  const double w[3] = {world.x, world.y, world.z};
  double local[3];
  MAT_MulMV(local, inverse, w);
  p.x = local[0];
  p.y = local[1];
  p.z = local[2];
  p.valid = true;
  return p;
}

// Reads the manikin as it stands at the call, so MotSimPrepareKorvelManikin has to run before it:
// that sets the posture and writes the two files named below.
void MotSimEnterKorvelValues(const MotSimInterfaceData& d, long manikin, const MotSimRunResult& run,
                             const std::string& modelPath, MotSimTemplate* t) {
  EnterCommonValues(d, modelPath, t);
  SetPoint(t, "[START_LEFT_HEEL_POINT_COORDS]", MotSimBodyPoint(manikin, "LEFTHEEL"));
  SetPoint(t, "[RIGHT_HEEL_POINT_COORDS]", MotSimBodyPoint(manikin, "RIGHTHEEL"));
  SetPoint(t, "[START_LEFT_CONTACT_POINT_COORDS]", MotSimBodyPoint(manikin, "LEFTPEDAL"));
  SetPoint(t, "[LEFT_GRASPING_POINT_COORDS]", MotSimBodyPoint(manikin, "LCENTERGRASPING"));
  SetPoint(t, "[RIGHT_GRASPING_POINT_COORDS]", MotSimBodyPoint(manikin, "RCENTERGRASPING"));
  SetPoint(t, "[CONSTRAINTS_SEG_POINT_COORDS_LEFT_HEEL]",
           MotSimBodyPointIn(manikin, "LEFTHEEL", "FUL"));
  SetPoint(t, "[CONSTRAINTS_SEG_POINT_COORDS_RIGHT_HEEL]",
           MotSimBodyPointIn(manikin, "RIGHTHEEL", "FUR"));
  // Computed once and entered twice, so the constraint and the objective refer to the same contact
  // point.
  const MotSimPoint contact = MotSimBodyPointIn(manikin, "LEFTPEDAL", "FUL");
  SetPoint(t, "[CONSTRAINTS_SEG_POINT_COORDS_CP_CONTACT_POINT]", contact);
  SetPoint(t, "[OBJECTIVE_SEG_POINT_COORDS_CP_CONTACT_POINT]", contact);
  SetText(t, "[SIM_SUBJECT_FILE_PATH]", d.temporaryFolder);
  // This name and "KinematicMotion.kfr" below must match the ones MotSimPrepareKorvelManikin
  // writes into the temporary folder.
  SetText(t, "[SIM_SUBJECT_FILE]", "SimulatedManikin.exp");
  SetText(t, "[REF_SUBJECT_FILE_PATH]", run.path);
  // The reference motion's label: the motion file without its extension.
  FlnComponents c{};
  if (!run.motionFile.empty() && FlnSplit(run.motionFile.c_str(), &c) == 0) {
    // With the extension emptied, FlnBuild puts the name together without it: "Walk_REF3.kfr"
    // gives "Walk_REF3". If splitting or building fails, the label key is left unfilled.
    c.fnc_ext[0] = '\0';
    char label[1024];
    if (FlnBuild(&c, nullptr, label, sizeof label) == 0) SetText(t, "[REF_MOTION_LABEL]", label);
  }
  SetText(t, "[REF_MOTION_KEY_FRAME_FILE_PATH]", run.path);
  SetText(t, "[REF_MOTION_KEY_FRAME_FILE]", run.commandFile);
  SetText(t, "[REF_MOTION_PATH]", run.path);
  SetText(t, "[REF_ENV_NAME]", MotSimReferenceEnvironment(run.motionFile));
  SetText(t, "[KS_MOTION_FILE]", "KinematicMotion.kfr");
  SetText(t, "[KS_MOTION_FILE_PATH]", d.temporaryFolder);
  SetText(t, "[DS_MOTION_FILE_PATH]", d.motionFilePath);
  SetText(t, "[DS_MOTION_LABEL]", d.motionLabel);
}

namespace {

// A file of the temporary folder: the folder entry split, its name and
// extension replaced.  A folder given without its trailing separator that
// names an existing directory is that directory.
bool InTemporaryFolder(const std::string& folder, const char* file, std::string* path) {
  // The directory check is needed because a split takes the part behind the last separator as a
  // file name: "/tmp/run" would otherwise lead to "/tmp/" and not to "/tmp/run/". An empty folder
  // is refused.
  std::string f = folder;
  struct stat st {};
  if (!f.empty() && f.back() != '/' && stat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) f += '/';
  FlnComponents c{};
  if (f.empty() || FlnSplit(f.c_str(), &c) != 0) return false;
  *path = std::string(c.fnc_drive) + c.fnc_dir + file;
  return true;
}

}  // namespace

// Writes the manikin's key frames and parameters to the temporary folder, loads matching skin
// points and recomputes the posture. Failures of the two exports are shown as messages but not
// returned, so the caller goes on to fill the template.
void MotSimPrepareKorvelManikin(const MotSimInterfaceData& d, long manikin) {
  std::string frames, parameters;
  if (!InTemporaryFolder(d.temporaryFolder, "KinematicMotion.kfr", &frames) ||
      !InTemporaryFolder(d.temporaryFolder, "SimulatedManikin.exp", &parameters)) {
    Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10146, nullptr, nullptr);
  } else {
    long rc = TW_SaveKeyFramesV15(manikin, frames.c_str(), 1);
    // The parameter export runs only after the key frames were saved; rc holds the first failure,
    // so at most one message appears.
    if (rc == 0) rc = KV_CallHook(g_exportActiveManikinParameter, parameters.c_str());
    if (rc != 0) Message(kWindow, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, nullptr);
  }
  // The reference skin points of the Pelko shoe, by sex.
  tManState state{};
  if (KVS_GetManState(manikin, &state) == KVSERR_OK) {
    const char* file = state.gender == GENDER_MAN     ? "ManPelko.bpt"
                       : state.gender == GENDER_WOMAN ? "WomanPelko.bpt"
                                                      : nullptr;
    // The comparison copies the string, so it has to come before kvsFreeString releases shoeModel.
    const bool pelko = state.shoeModel && std::string(state.shoeModel) == "Pelko";
    kvsFreeString(&state.shoeModel);
    char path[256];
    // Here the path is the format itself, hence the doubled percent signs, which leave
    // "%KORVEL_RT%" for FlnEvaluatePath. With no file for the sex the path ends at the folder, and
    // the test below keeps it from being loaded.
    std::snprintf(path, sizeof path, "%%KORVEL_RT%%/dbbmotsim/manikin_data/skin_points/%s",
                  file ? file : "");
    if (file && pelko && FlnEvaluatePath(path, sizeof path) == 0)
      KVS_LoadDataSet(manikin, path, DST_SKINPOINTS);
  }
  // Comes last so that the posture is computed with the new skin points in place, and runs whether
  // or not the steps above succeeded.
  TW_CalcPosture(manikin, 1);
}

// ---- Callbacks -------------------------------------------------------------

extern "C" {

// Runs once until KV_ESPDMotSimReset clears the flag; further calls return 0 at once, so the
// callbacks are not installed twice.
int KV_ESPDMotSimInit() {
  if (g_initialised) return 0;
  g_initialised = true;
  for (const char* p : kPointEntries)
    KV_PointSelectInit(Entry(p), nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  KV_GeometryNameSelectInit(Entry("GB_Environment.GB_ClutchPedal.GB_UndepClutchPedalSurface"),
                            nullptr, nullptr, nullptr, 0xA8000);
  // The path and folder entries select directories.
  for (const Field& f : kFields) {
    const std::string entry = f.entry;
    // The decision rests on the end of the entry's name: GB_StiffnessFilePath is marked for
    // directories, GB_StiffnessFile is not. Renaming an entry can therefore change what its
    // selection offers.
    if (f.kind == kFile &&
        (entry.size() > 4 && (entry.compare(entry.size() - 4, 4, "Path") == 0 ||
                              entry.compare(entry.size() - 6, 6, "Folder") == 0)))
      BdmSetInteger(DM_PathToID(Entry(f.entry), "ET_Filename"), DMA_userdata, 0, 1);
  }
  for (const Link& l : kLinks) KV_SetETFilenameCallback(Entry(l.key), KV_ESPDMotSimPathChanged);
  const DM_ID pam = KV_FindObject((std::string(kWindow) + ".RB_PAM").c_str());
  // Passes on the PAM button's state at set-up, so the rule starts from the mode the window
  // actually shows.
  KV_CallBooleanRule("ESPDMotionSimulationModeChd", pam && BdmGetBoolean(pam, DMA_active, 0));
  // Clearing the flag forces a fresh evaluation, even if an export has already set the paths.
  g_pathsSet = false;
  SetPaths();
  return 0;
}

// Installed by KV_ESPDMotSimInit on the key entries. Reduces the chosen path to its folder and
// sets that as the start folder of the dependents; their own contents are not written here. A null
// path or one that cannot be split changes nothing.
int KV_ESPDMotSimPathChanged(DM_ID entry, const char* path) {
  FlnComponents c{};
  if (!path || FlnSplit(path, &c) != 0) return 0;
  const std::string folder = std::string(c.fnc_drive) + c.fnc_dir;
  for (const Link& l : kLinks) {
    if (Entry(l.key) != entry) continue;
    for (const char* d : l.dependents) KV_SetETFilenamePath(Entry(d), folder.c_str());
  }
  return 0;
}

// First half of the export: checks the entries and opens the file selection, which calls
// KV_ESPDMotSimExportStep with the chosen file. The record gathered here serves the checks alone
// and is not passed on.
int KV_ESPDMotSimExport() {
  MotSimInterfaceData data;
  const std::vector<std::string> missing = MotSimGather(&data);
  // Tested before the general question because Korvel mode cannot do without this folder: the user
  // may accept other gaps, but not this one.
  if (data.mode == 0 && data.temporaryFolder.empty()) {
    Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10145, nullptr, nullptr);
    return 10145;
  }
  if (!missing.empty()) {
    std::string list;
    for (const std::string& m : missing) {
      // A name without a text is listed as it is, so a missing translation does not hide a missing
      // field.
      const char* text = KV_GetStringFromISA(m.c_str());
      list += "  " + std::string(text ? text : m) + "\n";
    }
    int answer = 0;
    Message(kWindow, KV_SEV_QUERY, KV_MB_OKCANCEL, 346, &answer, list.c_str());
    if (answer == KV_ANS_CANCEL) return 118;
  }
  if (!g_exportDirectorySet) {
    KV_UserProfileDir(g_exportDirectory, sizeof g_exportDirectory);
    g_exportDirectorySet = true;
  }
  const char* title = KV_GetStringFromISA("TX_KV_ExportWord");
  const char* label = KV_GetStringFromISA("TX_KV_FileSelExportData");
  return KV_FileSelect(title ? title : "", label ? label : "", 0, 0, KV_ESPDMotSimExportStep,
                       g_exportDirectory, sizeof g_exportDirectory, "*.xml");
}

int KV_ESPDMotSimImport() {
  KV_Message(kWindow, KV_SEV_INFO, KV_MB_OK, 1, nullptr, MSG_PAR_STRING, "Import", MSG_PAR_END);
  return 1;
}

// Second half of the export, called with the chosen file. The order is fixed: confirm the file,
// gather, run the simulation in Korvel mode, prepare the manikin, then fill and write the
// template.
int KV_ESPDMotSimExportStep(const char* chosen) {
  std::string path = chosen ? chosen : "";
  FlnComponents c{};
  // The extension is compared without regard to case and appended, not replaced: "run.XML" stays
  // as it is, while "run.txt" becomes "run.txt.xml". This precedes the existence test, so the
  // question concerns the file that will really be written.
  if (FlnSplit(path.c_str(), &c) != 0 || strcasecmp(c.fnc_ext, ".xml") != 0) path += ".xml";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    int answer = 0;
    Message(kSelectBox, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, path.c_str());
    if (answer == KV_ANS_NO) return 0;
  }
  SetPaths();
  MotSimInterfaceData data;
  // Gathers again from the window. The list of missing fields is dropped here, since
  // KV_ESPDMotSimExport has already asked about it.
  MotSimGather(&data);
  // Korvel mode: the database-based motion simulation gives the reference
  // motion; its failure ends the export (it showed its own message).
  MotSimRunResult run;
  if (data.mode == 0) {
    if (const int rc = KV_DBBMSInit()) return rc;
    tMSC_MotionSimulationResult result{};
    if (const int rc = KV_DBBMSStart(0, &result, 0)) {
      // The result is freed on failure as well, because the run may have filled part of it before
      // it stopped.
      MSC_FreeMotionSimulationResult(&result);
      return rc;
    }
    // The strings are copied before the result is freed, and null members become empty, which
    // SetText later passes over.
    run.path = result.path ? result.path : "";
    run.motionFile = result.motionFile ? result.motionFile : "";
    run.commandFile = result.commandFile ? result.commandFile : "";
    MSC_FreeMotionSimulationResult(&result);
  }
  // From here on each way out has to switch the wait cursor off again, as the early return below
  // does.
  KV_SetGUIWaitCursor(1);
  // Stays -1 in PAM mode, where no manikin is needed and the value is not used.
  long manikin = -1;
  if (data.mode == 0) {
    if (KVS_GetActiveManikin(&manikin) != KVSERR_OK) {
      Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, nullptr);
      KV_SetGUIWaitCursor(0);
      return 10;
    }
    MotSimPrepareKorvelManikin(data, manikin);
  }
  MotSimTemplate t;
  const std::string modelPath =
      std::string(g_root) + "MotSim/Models/" + (data.mode == 1 ? "PAM" : "Korvel") + "/";
  if (data.mode == 1)
    MotSimEnterPAMValues(data, modelPath, &t);
  else
    MotSimEnterKorvelValues(data, manikin, run, modelPath, &t);
  const bool ok = t.fill(data.mode == 1 ? g_pamTemplate : g_korvelTemplate, path);
  KV_SetGUIWaitCursor(0);
  if (!ok) {
    KV_MessageModule(kWindow, "ESPD", KV_SEV_ERROR, KV_MB_OK, 24, nullptr, MSG_PAR_STRING,
                     path.c_str(), MSG_PAR_END);
    return 24;
  }
  return 0;
}

// Clears the flags and leaves the buffers as they are. The next set-up installs the callbacks
// again, and the next export asks for the user profile directory again.
void KV_ESPDMotSimReset() {
  g_initialised = false;
  g_pathsSet = false;
  g_exportDirectorySet = false;
}

}  // extern "C"
