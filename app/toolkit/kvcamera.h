// The GUI's virtual cameras: the one camera list of the program, the per-
// camera record that ties a camera to its geometry in the scene (a wire
// body, two coordinate systems, the view pyramid) and to its view window,
// the checks of a camera definition, the rotation ranges, the pyramid
// depth, and the camera view (workspace kind 4) with its translucent mask.
//
// Results are message numbers: 0 success; 23 a store or property refusal;
// 213 collinear viewing direction and up vector; 306 a pyramid depth
// outside 10 .. 100000; 904 a depth that is no number; 1801 .. 1809 an
// unreadable definition entry (see KV_CameraCheckDefinition).
// GUI thread only.
//
// The GUI's cameras: the one camera list with a record per camera (public
// accessors for the cameras file: list, new record, build, clear all), the
// camera body of fourteen points and lines named from the upper-case name, its
// two coordinate systems, the view pyramid shown or created as geometry
// ("<UPPER>_n"), the pyramid depth (10 .. 100000), the definition checks in
// order with the angles moved into new limits, the rotation spin ranges, and
// the camera view of workspace kind 4 (view hook) with its translucent mask
// and the view settings restored after the vision is shown again.
#ifndef KORVEL_APP_TOOLKIT_KVCAMERA_H
#define KORVEL_APP_TOOLKIT_KVCAMERA_H

#include <list>
#include <map>
#include <string>
#include <vector>

#include "base/geomtypes.h"
#include "graphic/kdsview.h"
#include "misc/sight/camera.h"
#include "platform/dialog/dm.h"

struct tWspContext;
struct KDS_EnvironObjRec;

// One body or pyramid element: its store object and its display object.
struct tCameraElement {
  unsigned long geometry = 0;
  int graph = 0;
};

// The record of one camera (the list's user data).
struct CameraGuiData {
  int displayed = 0;
  long bodyGroup = -1;
  long pyramidGroup = -1;
  std::map<int, tCameraElement> bodyElements;     // 1 .. 14
  std::map<int, tCameraElement> pyramidElements;  // 1 .. 4
  int centreSystem = 0;                           // graph identifiers, 0 none
  int cameraSystem = 0;
  double pyramidDepth = 5000;
  double savedRotations[3] = {0, 0, 0};
  tWspContext* viewContext = nullptr;
  KDS_EnvironObjRec* viewMask = nullptr;
  int settingsSaved = 0;
  int savedGeometryShadeMode = 0;
  std::vector<bool> savedLayerVisibility;
  // The camera window, made from the model "M_W_KV_CameraAnalysis" (0 when
  // the dialog has no such model); its .title and .userdata are the name.
  DM_ID cameraWindow = 0;
  // The rotation window, made from the model "M_W_KV_CameraRotation" (0 when
  // the dialog has none); .userdata the name, .title the rotation title.
  DM_ID rotationWindow = 0;
};

// ---------------------------------------------------------------- the list
// The GUI's camera list (the user data of every entry is its CameraGuiData).
CameraList& KV_CameraGetList();
// The camera of that name in the list (valid until the list changes), or null.
Camera* KV_GetCameraDefinition(const char* name);
std::list<std::string> KV_GetCameraNames();
CameraGuiData* KV_CameraGetGuiData(const std::string& name);
// Puts a camera into the list with a new record and builds its body and
// systems; false when the name is taken (nothing changes then).  Used by
// the cameras file as well.
bool KV_CameraAddToList(const Camera& camera);
// For the cameras file, which adds cameras itself: a new record for a name
// (owned here, freed when the camera is deleted) and the body and systems of
// a listed camera.
void* KV_CameraNewRecord(const char* name);
void KV_CameraBuildCamera(const char* name);
// The rotation centre's label shows the camera's (new) name.
void KV_CameraRelabel(const std::string& name);
// A default camera with a generated name ("<TX_KV_CameraNo> n", the number
// counting on past names in use); its name.
std::string KV_CameraAddDefault();
// Deletes the camera's geometry, systems, view and record and removes it;
// false for an unknown name.
bool KV_CameraDelete(const std::string& name);
// Deletes every camera (the shell's clear-all).
void KV_CameraDeleteAll();
// The next number KV_CameraAddDefault tries.
long KV_CameraNumber();

// ---------------------------------------------------------------- geometry
// The name with every letter upper case and every blank or character of
// code 128 or more replaced by "_".
std::string KV_CameraUpperName(const std::string& name);
// The name of body element 1 .. 14.
std::string KV_CameraBodyElementName(const std::string& upper, int element);
// The body's geometry: points[0] the rotation centre, points[1] the camera
// centre; lines[k] element 3 + k.
struct tCameraBodyGeometry {
  t3DPoint points[2];
  CLine lines[12];
};
tCameraBodyGeometry KV_CameraBodyGeometry(const Camera& camera);
// Rebuilds the body (result 0, 23, or the group creation's error) and the
// two coordinate systems of the camera; when the pyramid is shown it is
// rebuilt too.
int KV_CameraRefresh(const std::string& name);
// Builds or rebuilds the shown view pyramid at the record's depth; 0 or 23.
int KV_CameraBuildShownPyramid(const std::string& name);
void KV_CameraDeleteShownPyramid(const std::string& name);
// Creates the pyramid as ordinary geometry in a new group "<UPPER>_n" (n the
// pyramid counter); 0, 23 or the group creation's error.  *group receives
// the group's name when given.
int KV_CameraCreatePyramidAsGeo(const std::string& name, std::string* group = nullptr);
// Takes a pyramid depth typed as text: 0, 904 not a number, 306 outside
// 10 .. 100000 (the record keeps its depth then); the shown pyramid is
// rebuilt on success.
int KV_CameraSetPyramidDepth(const std::string& name, const char* text);
// Sets the highlight of the camera's body and pyramid groups (mode 0 on,
// 1 off).
int KV_CameraHighlight(const char* name, int mode);
int KV_CameraHighlightNone();

// ---------------------------------------------------------------- definition
// The definition window's values: the point and direction entries (with
// whether they could be read), the texts of the angle and limit entries
// and the base frame.
struct tCameraDefinitionInput {
  bool centerRead = true, viewRead = true, upRead = true, offsetRead = true;
  t3DPoint center{0, 0, 0};
  t3DVector view{-1, 0, 0}, up{0, 0, 1}, offset{0, 0, 0};
  std::string horizontal = "70", vertical = "50";
  std::string baseFrame;
  std::string minU = "-90", maxU = "90", minV = "-90", maxV = "90", minW = "-45", maxW = "45";
};
// The checks of an apply, in order: centre 1801, view direction 1802, up
// vector 1803, collinear 213, offset 1804, horizontal opening 1805,
// vertical opening 1806, U limits 1807, V 1808, W 1809; then the camera
// classes' refusals (short vectors 1802 / 1803, openings 1806 / 1805,
// collinear 213, anything else 23).  On 0 *camera is the new camera with
// its limits set (current angles 0).
int KV_CameraCheckDefinition(const tCameraDefinitionInput& input, const std::string& name,
                             Camera* camera);
// The apply: checks, clamps the camera's current angles into the new
// limits, replaces the camera in the list and refreshes its geometry.  The
// checks' result, or 0; the list is unchanged on failure.
int KV_CameraApplyDefinition(const std::string& name, const tCameraDefinitionInput& input);

// ---------------------------------------------------------------- rotation
// The spin box range of a limit pair for a scale (units per degree):
// scale × limit rounded to the nearest integer, halves away from zero.
void KV_CameraSpinRange(int scale, double minimum, double maximum, int* low, int* high);
// Sets one angle (axis 1 U, 2 V, 3 W) and refreshes the camera and its view;
// false when the camera ignores it (outside the limits) or is unknown.
bool KV_CameraSetRotation(const std::string& name, int axis, double angle);

// ---------------------------------------------------------------- the view
// The camera view of a drawing area of w × h pixels with the back plane
// given: reference point 1000 ahead of the camera centre, the window
// framing the field of view with a quarter's margin, widened to the area.
void KV_CameraComputeView(const Camera& camera, int w, int h, float backPlane,
                          KDS_ViewData3D* view);
// The view mask: p0..p3 the rectangle at 100, q0..q3 it enlarged three
// times about its centre, and the eight triangles of the frame between.
struct tCameraMask {
  t3DPoint points[8];
  int triangles[8][3];
};
tCameraMask KV_CameraMaskGeometry(const Camera& camera);
// Binds a workspace to a camera as its view (kind 4); the view hook then
// defines its view from the camera.
void KV_CameraAttachView(const std::string& name, tWspContext* workspace);
// Re-defines the view of a camera workspace: 0, 1 when the display refuses
// the view; 0 for a null context or one that shows no camera.
int KV_UpdateCameraView(tWspContext* workspace);
// The view settings of a camera workspace: saved when its vision is hidden
// (geometry shade mode 0 wire / 1 shaded, the layer visibilities on its
// workstation), restored at the next view update after it is shown again.
void KV_CameraSaveViewSettings(const std::string& name, int geometryShadeMode);
// The camera's vision is hidden: its settings saved (as above), the
// workspace no longer shows the camera, the mask deleted.
void KV_CameraDetachView(const std::string& name, int geometryShadeMode);

#endif  // KORVEL_APP_TOOLKIT_KVCAMERA_H
