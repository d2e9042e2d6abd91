// The motion phase editor's parameter and its curves: one manikin quantity
// (a skeleton point's coordinates, a joint's angles, a joint's force or
// torque), read in each key frame of the manikin's in-between animation,
// with its velocity and acceleration over the key frames; its texts, units
// and the description that the key-frame table shows; and the geometry of
// the diagram that draws a curve (its view window and the frame a pointer
// position picks).  GUI thread only.
//
// The motion phase editor "W_KV_MotionPhaseEditor": a manikin parameter's
// curve (value, velocity, acceleration) over the key frames of the in-between
// motion on the diagram canvas, with a marker per computed key frame and the
// red cursor at the current frame; key frames defined as a fraction between
// two others or as the first minimum or maximum of their parameter, kept
// sorted and recomputed; the key-frame table (name, factor and parameter
// typed, formula, start and end from the column's menu made from
// "M_MI_MotPhaseEdit"), taking the selected parameter or the current frame's
// factor into selected rows, removing after a question, ".mpd" files through
// the file selection (messages of the module "MPE"); the window follows the
// in-between motion (update bit 27) and the active manikin (32).
#ifndef KORVEL_APP_MOTION_MOTIONPHASEEDITOR_H
#define KORVEL_APP_MOTION_MOTIONPHASEEDITOR_H

#include <string>
#include <vector>

// Parameter kinds, degrees of freedom and dynamics.
enum {
  MPP_BODYPOINT = 1,
  MPP_JOINT = 2,
  MPP_JOINT_FORCE = 3,
  MPP_JOINT_TORQUE = 4,
};
enum { MPP_DOF_X = 1, MPP_DOF_Y = 2, MPP_DOF_Z = 3, MPP_DOF_MAGNITUDE = 4 };
enum { MPP_VALUE = 1, MPP_VELOCITY = 2, MPP_ACCELERATION = 3 };

struct MotionPhaseParameter {
  int type = MPP_BODYPOINT;
  std::string name;         // display name, as the parameter list shows it
  std::string genericName;  // the kernel's generic name; empty without one
  long objectId = 0;        // skeleton point or joint
  int dof = MPP_DOF_X;
  int dynamics = MPP_VALUE;
};

// The three curves, one element per key frame (element k-1 for key frame k).
struct MotionPhaseCurves {
  std::vector<double> value, velocity, acceleration;
};

// One entry of the parameter list: display name and kernel id.
struct MotionPhaseItem {
  std::string name;
  long id = 0;
};

// Texts of the fields; "[UNKNOWN]" outside the known values.
const char* MPP_TypeText(int type);
const char* MPP_DofText(int dof);
const char* MPP_DynamicsText(int dynamics);
// The field a text names, or `keep` when it names none.
int MPP_TypeFromText(const char* text, int keep);
int MPP_DofFromText(const char* text, int keep);
int MPP_DynamicsFromText(const char* text, int keep);
// The unit ("[mm/s]", "[°]" ... in UTF-8) and the axis label ("Velocity
// [mm/s]").
std::string MPP_UnitText(int type, int dynamics);
std::string MPP_AxisLabel(const MotionPhaseParameter& p);
// Decimals of value displays: 2 for a Joint parameter, 1 otherwise.
int MPP_Decimals(int type);

// The description "name (j-z-1)"; a field out of range is left out with its
// "-".
std::string MPP_Description(const MotionPhaseParameter& p);
// Reads a description back for the manikin: the name up to the first blank
// (at most MPP_NAME_MAX bytes), then " (", type letter, "-", dof letter,
// "-", dynamics digit.  false, and the parameter unchanged, unless all four
// items are found and the name fits.
enum { MPP_NAME_MAX = 255 };
bool MPP_ParseDescription(long manikin, const char* text, MotionPhaseParameter* p);

// The selectable objects of a type for the manikin: joints (types 2 to 4)
// outside the hands, or skeleton points outside the fingers (type 1).
// 0; 1 the joint list failed; 23 the skeleton points failed.
int MPP_ParameterList(long manikin, int type, std::vector<MotionPhaseItem>* items);
// The kernel's generic name of the parameter's object ("" without one).
std::string MPP_GenericName(long manikin, int type, long id);

// The value in the manikin's current posture (types 1 and 2) or at an
// animation frame's dynamic parameters (types 3 and 4); 0 when it cannot be
// read.
double MPP_ValueInPosture(long manikin, const MotionPhaseParameter& p);
double MPP_ValueAtFrame(long manikin, long frame, const MotionPhaseParameter& p);
// Velocity and acceleration of values sampled at the time step dt: central
// differences inside, one-sided at the ends; the acceleration's end elements
// repeat their neighbours.  Both empty for fewer than 3 values.
void MPP_Derivatives(const std::vector<double>& values, double dt, MotionPhaseCurves* curves);
// The curves of the parameter over the key frames of the manikin's
// in-between animation (all empty without a manikin, with 2 key frames or
// fewer, or for a joint without the chosen angle).  Leaves the manikin in
// the posture of the last key frame.
void MPP_ComputeCurves(long manikin, const MotionPhaseParameter& p, MotionPhaseCurves* curves);
// The curve of a dynamics (empty for another value).
const std::vector<double>& MPP_SelectCurve(const MotionPhaseCurves& curves, int dynamics);

// The diagram's value range of a curve: smallest and largest value, widened
// by 1 on each side when they differ by less than 0.001.
void MPP_ValueRange(const std::vector<double>& values, double* minimum, double* maximum);
// The 2D view window of a curve of n values in a canvas of width x height
// pixels, room left for the axes' labels.
struct MPP_Window {
  double left, right, bottom, top;
};
MPP_Window MPP_DiagramWindow(int n, double minimum, double maximum, int width, int height);
// The key frame a world x picks: x rounded, at least 1.
int MPP_FrameAtX(double x);

// ---- key-frame definitions
// A named key frame whose number is computed: a fraction of the way between
// two other key frames (Explicit), or where a parameter's curve takes its
// first smallest (Min) or largest (Max) value between them.
enum { MPK_EXPLICIT = 1, MPK_MIN = 2, MPK_MAX = 3 };
// The resolved number of the end name: the last key frame.
enum { MPK_END_MARKER = 2147483647 };
enum { MPK_MAX_PASSES = 19 };

struct MotionPhaseKeyFrame {
  int id = 0;
  int rank = -1;  // 1-based position in the sorted list; -1 outside it
  std::string name;
  int formula = MPK_EXPLICIT;
  double factor = -1;  // Explicit: 0 to 1; -1 not set
  std::string startFrame, endFrame;
  MotionPhaseParameter parameter;
  int keyFrameNumber = -1;
};

// The program's definition list, sorted by key-frame number (stable, -1
// first), and the manikin the editor works on (-1 none).
std::vector<MotionPhaseKeyFrame>& MPK_List();
void MPK_SetManikin(long manikin);
long MPK_Manikin();
// The module back to its start: empty list, counter 0, no manikin (tests).
void MPK_Reset();

// The reserved names (the dialog texts "TX_KV_START", "TX_KV_END") and the
// formula texts ("TX_KV_Explicit", "Min", "Max"; "[UNKNOWN]" otherwise).
std::string MPK_StartName();
std::string MPK_EndName();
std::string MPK_FormulaText(int formula);
// 1 for "Explicit" or "Explizit", 2 "Min", 3 "Max", 0 for any other text.
int MPK_FormulaFromText(const char* text);

// A name's key-frame number: 1 for "START", the end marker for "END" and
// "ENDE", a definition's current number, -1 otherwise.
int MPK_Resolve(const std::string& name);
// The number of one definition from the list's current numbers (-1 for a
// cycle, a missing or reversed range, a factor outside [0, 1], a curve
// without values).
int MPK_ComputeNumber(const MotionPhaseKeyFrame& definition);
// Passes over the list until no number changes (at most MPK_MAX_PASSES),
// then sorted; the passes made.
int MPK_RecomputeAll();
// Sorts the list and renumbers the ranks.
void MPK_Sort();
// (f - s) / (e - s) limited to [0, 1]; -1 when s or e is not above 0 or
// they are equal.
double MPK_DefaultFactor(int frame, const std::string& start, const std::string& end);
// A new definition: the next free "KeyFrame %d" and its counter value as
// id, Explicit, START to END, the factor of the frame, the parameter; its
// number computed.
MotionPhaseKeyFrame MPK_NewDefinition(int frame, const MotionPhaseParameter& parameter);
// Inserts (the list sorted again); the definition's rank.
int MPK_Insert(const MotionPhaseKeyFrame& definition);
// Removes by id; false when there is none.
bool MPK_Remove(int id);
// The first definition with the id or the name (null when none).
MotionPhaseKeyFrame* MPK_FindId(int id);
MotionPhaseKeyFrame* MPK_FindName(const std::string& name);
// Whether a name is taken by another definition than `id` or reserved.
bool MPK_NameTaken(const std::string& name, int id);
// Replaces the definition of the same id, renaming references to an old
// name; its new rank (-1 when the id is unknown).
int MPK_Replace(const MotionPhaseKeyFrame& definition);
// The frame after a frame-control step from c among n key frames: 0 with
// c 0 gives 1; -1/+1 move inside 1..n; -2/+2 jump to the previous/next
// defined key frame; a result past n is n.
int MPK_FrameStep(int c, int step, int n);

// ".mpd" appended unless the path ends with it (case-sensitive).
std::string MPK_FileName(const std::string& path);
// Writes the title, start, definition and end lines (n key frames); 0, 1
// when the file cannot be written.
int MPK_Save(const std::string& path, int n);
// Reads a file into the list (replacing it): 0, 13 when it cannot be read
// (the list unchanged).  Lines whose parameter, formula or texts are
// unknown are left out.  New definitions are numbered above the largest id
// read.
int MPK_Load(const std::string& path);

#endif  // KORVEL_APP_MOTION_MOTIONPHASEEDITOR_H
