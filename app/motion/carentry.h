// The car entry analysis ("W_KV_CarEntry"): recorded entry paths of body
// points ("%KORVEL_RT%/MotionInfo") fitted onto the active manikin by its
// start and end postures, turned into trajectories and animation
// restrictions, and pushed clear of the door elements the user picks; and
// the background image of a 3D workspace's view.  GUI thread only.
//
// The car entry analysis's end of a pick (`KV_CarEntryStopAdding`), shared as
// the cancel function of the choice of the active manikin.
#ifndef KORVEL_APP_MOTION_CARENTRY_H
#define KORVEL_APP_MOTION_CARENTRY_H

#include <string>
#include <vector>

#include "base/geomtypes.h"
#include "graphic/kdsinput.h"
#include "platform/dialog/dm.h"

extern "C" {

// Ends the running pick: its work and cancel functions go first (so that
// the plain selection installed next cancels nothing), then plain
// selection and the status line "Ready".  0.  Also the cancel function of
// the pick of the active manikin.
int KV_CarEntryStopAdding();

// Forgets both postures and calls the rule "CarEntryChangeMaskState" with 0.
int KV_CarEntryInitAnalysis();
// The active manikin's posture and position as the start (end) posture:
// 0; 10 without an active manikin (message 10); the save's code.
int KV_CarEntrySetStartPosture();
int KV_CarEntrySetEndPosture();
// Starts picking door elements in the environment: 0, or 104 (message 104
// in "W_KV_Main") without an environment.
int KV_CarEntryAddElements();
// The pick's work function: each picked environment object not in the
// door elements yet becomes a row (name, type, root group) and is
// highlighted; "PB_StopAddElements" and "PB_Ok" follow.  0.
int KV_CarEntryPickDoorElements(KDS_InputList* selected);
// Deletes the selected rows of the door elements (their highlight off).  0.
int KV_CarEntryRemoveElements();
// Reads the entry path, fits it, makes point objects, trajectories and
// restrictions and pushes the paths clear of the door elements.  0; 1
// without an active manikin or for a missing or malformed file (nothing
// made then).
int KV_CarEntryStart();
// Ends picking and releases the read path and both postures.  0.
int KV_CarEntryEnd();

// The background image of the workspace window: loaded from a GIF file the
// user chooses (13 when the selection fails), changed from the console
// (width and lower left corner), removed.
int KV_LoadBackground(DM_ID window);
int KV_ModifyBackground(DM_ID window);
int KV_RemBackground();

}  // extern "C"

// The entry path of the file: sample times and, per body point, its name
// and one position per sample.
struct tCarEntryPath {
  std::vector<int> times;
  std::vector<std::string> names;
  std::vector<std::vector<t3DPoint>> positions;
};

// Reads an entry path: "n m", m integer times, then per body point a name
// of 1 to 31 characters and m lines "x,y,z".  Every line is checked; n and
// m are at least 1 and no more than the text's lines can hold; `known`
// (may be null) must accept every name.  False for anything else (the path
// is then left empty).
bool KV_CarEntryReadPath(const std::string& text, bool (*known)(const char* name, void* user),
                         void* user, tCarEntryPath* path);
// The fit of the file's first and last samples onto the manikin's start and
// end positions: the 4x4 transformation (row j: the coefficients of output
// coordinate j) as the least-squares solution.  False with fewer than two
// body points or a degenerate system.
bool KV_CarEntryFit(const std::vector<t3DPoint>& first, const std::vector<t3DPoint>& last,
                    const std::vector<t3DPoint>& start, const std::vector<t3DPoint>& end,
                    double x[16]);
// The clearance move of the sample p against the curve point q with the
// unit direction d from the door box centre: when l = 500 (h + 50) - r^2 is
// above 0 (h = d·(p - q), r the distance of p from the line through q
// along d) p moves by (5 - sqrt(l) / 2) along d and the result is true.  A
// move shorter than 1e-9 does not count.
bool KV_CarEntryClearanceMove(t3DPoint* p, const t3DPoint& q, const t3DPoint& d);

#endif  // KORVEL_APP_MOTION_CARENTRY_H
