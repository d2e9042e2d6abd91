// Front and back clipping distances of the workspaces' 3D views.
//
// Four groups of workspaces each keep a project distance, a front and a
// back distance and their limits: the ordinary 3D workspaces (set id 1,
// kind 0), the mirror views (kind 3), the internal views (kinds 1 and 2)
// and the camera views (kind 4).  Only the 3D group is edited on the
// options page "W_KV_Options.GB_OptMisc", stored in the configuration
// section CLIP_PLANE and read through the getters (which know only id 1).
//
// The front rule rounds a value to one decimal, keeps it at least 10 (and
// at least the set's minimum front) and below the back; the back rule keeps
// it at most 100000 (and the maximum back) and above the front.  Result 508
// when a value had to be corrected, else 0 (rounding alone is no
// correction).  A changed set is pushed into the views of its workspaces:
// a view whose projection centre lies on its axis at z gets the plane
// values (view plane clamped to [z - back, z - front], z - back, z - front).
//
// The workspaces are visited through the walk the workspace module
// installs (KV_ClipPlaneSetWorkspaceWalk); without one a push visits
// nothing.  GUI thread only.
//
// Front and back clipping distances of the four workspace groups (3D, mirror,
// internal and camera views), their options page, pushes into the workspaces'
// views, section `CLIP_PLANE`.
//
// The clip-plane module reaches the workspaces through the walk the workspace
// module installs (`KV_ClipPlaneSetWorkspaceWalk`) and the vision-circle
// module the sight analysis through `KV_VisCirclesSetReInitHook`, so neither
// depends on those modules.  Their section readers and writers have the shapes
// `CFG_RegisterCfgHandler` takes.  The options window "W_KV_Options" is in the
// shipped dialog; some texts these modules show (TX_KV_FrontClipPlane,
// TX_KV_FrontClipLimit, TX_KV_BackClipPlane, TX_KV_BackClipLimit, messages
// 450, 451, 452, 470, 471, 508) are not yet; without them a message names its
// number.
#ifndef KORVEL_APP_CLIPPLANE_H
#define KORVEL_APP_CLIPPLANE_H

#include <cstdio>

#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "platform/dialog/dm.h"

extern "C" {

// What a push needs to know of one workspace.
typedef struct tKvClipWorkspace {
  int kind;  // the workspace kind (0 ordinary 3D)
  KDS_Workst workst;
  KDS_View view;
} tKvClipWorkspace;
// Visits one workspace; a non-zero result ends the walk.
typedef int (*KV_ClipPlaneVisitFn)(const tKvClipWorkspace* workspace, void* arg);
// Calls `visit` for every workspace in order and returns the first non-zero
// result (0 when every visit gave 0).
typedef int (*KV_ClipPlaneWalkFn)(KV_ClipPlaneVisitFn visit, void* arg);
void KV_ClipPlaneSetWorkspaceWalk(KV_ClipPlaneWalkFn walk);

// Shows every set on the options page and pushes the changed ones; 0.
int KV_ClipPlaneInit(void);
// The set whose front or back field `object` is takes the field's value
// (messages 508, 452, 450, 451 in "W_KV_Options"); 8 when the text cannot
// be read, else 0.
int KV_ClipPlaneModified(DM_ID object);

// Getters of set id 1; 903 for any other id, 3 without an output.
int KV_ClipPlaneGetProjectDistance(int setId, double* distance);
int KV_ClipPlaneGetFrontPlane(int setId, double* distance);
int KV_ClipPlaneGetBackPlane(int setId, double* distance);
int KV_ClipPlaneGetMinFrontPlane(int setId, double* distance);
int KV_ClipPlaneGetMaxBackPlane(int setId, double* distance);
// The view plane values of the set: project distance - front, project
// distance - back.
int KV_ClipPlaneGetKDSPlanes(int setId, float* front, float* back);
// 7500; 3 without an output.
int KV_ClipPlaneGetWsp3DDefaultProjectDistance(double* distance);

// The 3D set's project distance, clamped to 10 .. 100000 (508 when
// clamped); nothing is pushed.
int KV_ClipPlaneSetWsp3DProjectDistance(double distance);
// The front / back rule on the 3D set, then show and push when changed; 0.
int KV_ClipPlaneSetWsp3DFrontPlane(double distance);
int KV_ClipPlaneSetWsp3DBackPlane(double distance);
int KV_ClipPlaneSetWsp3DPlanes(double front, double back);

// Section CLIP_PLANE: the writer writes the 3D set's front and back; the
// reader (a configuration section reader, `early` unused) applies
// "WSP3D_FRONT = x" and "WSP3D_BACK = x" up to "ENDSECTION" and gives 0, or
// 2 on a broken pattern, with the 3D set as before the reading.
int KV_ClipPlaneWriteOptions(std::FILE* file);
int KV_ClipPlaneReadOptions(int early);

}  // extern "C"

#endif  // KORVEL_APP_CLIPPLANE_H
