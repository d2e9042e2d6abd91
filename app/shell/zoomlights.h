// The default lights of the display and the start scene that the graphics
// of every workspace share: the world coordinate system (in the graphic
// administration as a coordinate system with the owner key 1) and the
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
#ifndef KORVEL_APP_ZOOMLIGHTS_H
#define KORVEL_APP_ZOOMLIGHTS_H

#include "graphic/kdskorsys.h"

extern "C" {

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

}  // extern "C"

#endif  // KORVEL_APP_ZOOMLIGHTS_H
