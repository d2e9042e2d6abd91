// The default lights of the display, the start scene that the graphics of
// every workspace share, and the rubber band drawn over a workspace (below): the world coordinate
// system (in the graphic administration as a coordinate system with the owner key 1) and the
// default lights, set up once per run when the first workspace's graphics
// are set up (and by the batch picture, which opens no workspace).
//
// The default lights: a light model with a black global ambient, no local
// viewer and one-sided lighting, and eight lights:
//   1, 2, 4     white directional lights that move with the viewer, off;
//   8, 16       a red and a green positional light fixed in the scene, on;
//   32, 64, 128 dim white directional lights in the directions of 1, 2
//               and 4, on.
// The display's workstations switch between the two sets by their shadow
// mode.
//
// Results: 0, or the number of the message shown (error messages, without
// owner window, with %1% the failing display or administration code as a
// long, 0 for the lights): 28 the world coordinate system cannot be
// created, 29 it cannot be entered in the graphic administration, 75 the
// display refuses a light definition.  GUI thread only; the display and the
// graphic administration must be started.
//
// The default lights (light model and eight lights) and the start scene (world
// coordinate system in the graphic administration, the lights), set up once
// per run with the first workspace's graphics or the batch picture, ended
// before the display; the rubber band (`KV_DrawFrame`, `KV_DrawLine`): frames
// and lines inverted in a workspace's front buffer, so drawing them again
// restores the picture, and shown on the screen through the window layer's
// swap hook; the zoom of the 3D workspaces: steps in and out by 1.2, a
// rectangle dragged in the drawing area's proportions (frames below 6 pixels
// zoom nothing) with one undo record per zoom on the workspace's zoom stack,
// which the steps out walk back, fill workspace (the shown manikins, animation
// paths and environment fitted with 5 per cent margin, the 3D clip planes
// widened to the scene's depth with messages 250 to 253, the zoom stack
// emptied), the workspace keys "+", "-", "M", "W" and F3; every 3D workspace
// fitted to all it shows after a manikin is made or loaded, body dimensions
// are loaded or geometry is imported, unless the user has moved its view since
// the program last set it (`KV_FitWorkspacesToContents`).
#ifndef KORVEL_APP_ZOOMLIGHTS_H
#define KORVEL_APP_ZOOMLIGHTS_H

#include "graphic/kdskorsys.h"
#include "platform/dialog/dm.h"

struct tWspCntxt;

extern "C" {

struct tWspContext;

// The graph identifier of the world coordinate system in the graphic
// administration.
enum { KV_WORLD_COORSYS_GRAPHID = 1 };

// Defines the light model and the eight default lights, each with its
// switching, in the order 1, 2, 4 … 128; 0, or 75 at the first definition
// the display refuses (no message).
int KV_SetDefaultLights();

// Sets up the start scene unless it was set up already: 0, 28, 29 or 75
// with its message.  A failed attempt is repeated from the failed step at
// the next call (a world coordinate system already created is kept).
int KV_InitStartSceneOnce();

// The world coordinate system of the start scene; null before it is set up.
KDS_KorSys KV_GetWorldCoorSys();

// Ends the start scene before the display ends: deletes the world
// coordinate system, removes its record from the graphic administration,
// and lets the next KV_InitStartSceneOnce set the scene up again; 0.
int KV_EndStartScene();

// The rubber band: outlines drawn over a workspace's picture by inverting
// its pixels, so that drawing the same outline again restores the picture
// exactly.  The selection and zoom rectangles and the rubber lines of the
// geometry modules are drawn with it: draw at the first position, and at
// each move draw the old outline again (erasing it) before the new one.
//
// Both first let the display finish the picture in the front buffer
// (KDS_SyncDoubleBuffer), then invert the outline there and let the screen
// view show it.  Coordinates are pixels of the workspace's drawing area,
// (0, 0) its top-left corner, y growing downwards (as mouse positions);
// whatever lies outside the drawing area is left out.  0, or 1 when drawing
// is not possible (no workspace, no window, the display or the window layer
// refuses).

// The outline of the rectangle from (x, y) with the given width and height,
// either of which may be negative (the rectangle then extends to the left
// of x or above y): the pixels of its border, columns left .. left + |width|
// - 1 and rows top .. top + |height| - 1 with left = x + width for a
// negative width (else x) and top = y + height for a negative height (else
// y).  A rectangle of width or height 0 inverts nothing.
int KV_DrawFrame(tWspContext* workspace, int x, int y, int width, int height);

// The line from (x1, y1) to (x2, y2), one pixel for each column of a flat
// line or each row of a steep one, (x2, y2) itself left out.
int KV_DrawLine(tWspContext* workspace, int x1, int y1, int x2, int y2);

// Prepares the workspace for the rubber band when its graphics are set up:
// the drawing needs no prepared context, so its XOR context is cleared; 0,
// or 3 for a null workspace.
int KV_FrameCreateXorGraphicContext(tWspContext* workspace);

// ---------------------------------------------------------------- zoom
// The zoom of the 3D workspaces: fixed steps in and out, a rectangle
// dragged with the mouse (one step of undo per zoom on the workspace's zoom
// stack), and fill workspace, which fits what is shown into the workspace
// and adjusts the depth clipping.  The callbacks take the workspace's
// drawing area (whose `.userdata` holds its context).  Results: 0, 3 when
// the drawing area has no workspace context (no message), 8 out of memory.
// A workspace whose drawing area has no extent is left unchanged.

// What a rectangle zoom keeps to undo it: the values the view had.  The
// first seven floats are the layout KDS_View_DisplayPart takes.
struct tZoomUndoData {
  float window[4];  // left, right, bottom, top
  float centre[3];
  float direction[6];  // viewing direction, up vector
  float projCentre[3];
  int projType;  // 0 parallel, 1 central
};

// Starts dragging a zoom rectangle with the left button (the current mode
// ends first): the frame keeps the drawing area's proportions; a frame
// less than 6 pixels wide or high zooms nothing.  The mode ends with the
// release.
int KV_ZoomInit(DM_ID drawingArea);
// Zooms in: the zoom window divided by 1.2.
int KV_ZoomUpFix(DM_ID drawingArea);
// Undoes the last rectangle zoom, or, with none left, zooms out by 1.2.
int KV_ZoomDownFix(DM_ID drawingArea);
// Fits the contents (bit 1 manikins and animation paths, bit 2 the
// environment) into the workspace with a margin of 5 per cent; `resetRule`
// 1 calls the dialog rule "ResetWspClipping" with the workspace window,
// `adjustPlanes` 1 sets the clip planes of the 3D workspaces so that the
// contents' depth fits and tells the user (messages 250 to 253).  The zoom
// stack is emptied.  A scene without extent in one axis changes nothing.
int KV_ZoomFillWsp(DM_ID drawingArea, int contents, int resetRule, int adjustPlanes);
// Fits every 3D workspace to all it shows (as the key "W" does): the menu's
// and tool bar's Fit all.  The first non-zero result, else 0.
int KV_ZoomFitAll();
// Remembers the workspace's view as the program set it
// (tWspContext::programView).
void KV_ZoomNoteProgramView(tWspContext* workspace);
// Fits every 3D workspace whose view the user has not moved since the
// program last set it to all it shows (manikins and environment, as
// KV_ZoomFillWspContext with contents 3 and no clip-plane messages): after
// a manikin is made or loaded and after geometry is imported.
void KV_FitWorkspacesToContents();
// Frees the undo record *data (null afterwards); 1 when freeing fails.
int KV_ZoomFreeUndoData(void** data);
// 1 while the workspace is in the rectangle zoom mode.
int KV_ZoomModeActive(const tWspContext* workspace);
// The same on a workspace context (the workspace keys).
int KV_ZoomUpFixWsp(tWspContext* workspace);
int KV_ZoomDownFixWsp(tWspContext* workspace);
// Zooms in by `steps` fixed steps (out when negative) about the pixel (x, y)
// of the drawing area: what lies under it stays there (the wheel).
int KV_ZoomAtPointWsp(tWspContext* workspace, int x, int y, int steps);
int KV_ZoomFillWspContext(tWspContext* workspace, int contents, int resetRule, int adjustPlanes);
// Installs the workspace keys "+" (and up), "-" (and down), "M" and "W"
// (fill with the contents 1 and 3) and F3 (the new view centre).
void KV_ZoomInstallKeyActions();

// Calls upwards: the view, installed while the program loads: a window
// position on the view plane (app/toolkit/coordentry), the new view centre
// key F3 (app/toolkit/trackview), the eye lights that follow the active
// manikin (app/geometry/manlights).  An entry not installed does nothing and
// gives 0.
typedef struct KV_ViewOps {
  int (*worldCoordinatesOnViewPlane)(tWspContext* workspace, int x, int y, float* point);
  int (*trackViewCentreKey)(tWspCntxt* workspace, int key);
  void (*updateManikinLights)(int mask);
} KV_ViewOps;
// The entries in force (never null).
const KV_ViewOps* KV_GetViewOps(void);
// Sets the entries of `ops` that are not null.
void KV_SetViewOps(const KV_ViewOps* ops);

}  // extern "C"

#endif  // KORVEL_APP_ZOOMLIGHTS_H
