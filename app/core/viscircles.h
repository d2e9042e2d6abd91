// The three cone angles of the manikins' vision circles (sharp, optimum and
// maximum sight, degrees), which the kernel keeps: shown and edited on the
// options page "W_KV_Options.GB_OptManVisCircles" and stored in the
// configuration section VIS_CIRCLES.  Entered angles are rounded to two
// decimals; the kernel refuses angles outside 0.01 .. 89.99 (message 470)
// and angles that do not increase (message 471), and the field then shows
// the angle in force again.
//
// The sight analysis is set up again after a change of the optimum angle
// through the hook it installs (KV_VisCirclesSetReInitHook).  GUI thread
// only.
//
// The three vision-circle angles the kernel keeps, their options page, section
// `VIS_CIRCLES`.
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
#ifndef KORVEL_APP_VISCIRCLES_H
#define KORVEL_APP_VISCIRCLES_H

#include <cstdio>

#include "platform/dialog/dm.h"

extern "C" {

typedef void (*KV_VisCirclesReInitFn)(void);
void KV_VisCirclesSetReInitHook(KV_VisCirclesReInitFn hook);

// Shows the three angles; 0.
int KV_VisCirclesInit(void);
// The angle of the field `object` takes the field's value; 8 when the text
// cannot be read, 23 when the kernel's angles cannot be read, else 0.
int KV_VisCirclesModified(DM_ID object);
// The kernel's start angles (2.5, 15, 50), shown; the sight analysis set up
// again; 0.
int KV_VisCirclesReset(void);
// Section VIS_CIRCLES: the writer gives 6 when the kernel's angles cannot be
// read; the reader (`early` unused) applies the three keys only when all
// three were read before "ENDSECTION" (0; 6 when the kernel refuses them)
// and gives 2 on a broken pattern, changing nothing.
int KV_VisCirclesWriteOptions(std::FILE* file);
int KV_VisCirclesReadOptions(int early);

}  // extern "C"

#endif  // KORVEL_APP_VISCIRCLES_H
