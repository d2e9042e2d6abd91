// Lights at the active manikin's eyes (a red point light at the left eye, a
// green one at the right eye, and the two shadow lights there along the
// line of vision) and the highlight of the link chain that hangs at one of
// a manikin's joints.  GUI thread only.
//
// The eye lights of the active manikin (lights 8 and 16 at "GAUL" and "GAUR",
// the shadow lights along the line of vision; `KV_UpdateManikinLights`,
// registered by the default lights with mask 305) and the highlight of the
// link chain below a joint (`KV_HighLightManikinChain`,
// `KV_DeleteLastHighLightedManikinChain`).
#ifndef KORVEL_APP_GEOMETRY_MANLIGHTS_H
#define KORVEL_APP_GEOMETRY_MANLIGHTS_H

extern "C" {

// The display's light numbers (mask bits) of the two eye lights.
enum { KV_EYE_LIGHT_LEFT = 8, KV_EYE_LIGHT_RIGHT = 16 };

// Places the eye lights and the shadow lights at the active manikin and
// redraws the workspaces that draw shadows.  0; 10 without an active
// manikin; 1 when one of "GAUM", "PFIX", "GAUL", "GAUR" is missing; 23 when
// the fixation point lies at the eye centre (no light is defined); 75 when
// the display refuses a light.
long KV_UpdateManikinLights();
// The menu entry: places the eye lights as KV_UpdateManikinLights does and
// says why when it cannot (no manikin, no eye points), or, when no
// workspace draws shadows, where the lights show.  Its code.
long KV_EyeLightsChosen();
// The update function registered by the default light set-up (mask 305).
void KV_UpdateManikinLightsFunc(int unused);

// Highlights the link chain below the joint (remove 0) or removes the
// highlight of that joint (remove 1).  One chain is highlighted at a time:
// highlighting another joint moves the mark; highlighting the same joint
// again, or removing a joint that is not highlighted, changes nothing.  0,
// or 1 when the chain cannot be computed or highlighted.
int KV_HighLightManikinChain(long manikin, long joint, int remove);
// Removes the last chain highlight, if any.  0.
int KV_DeleteLastHighLightedManikinChain();
// The joint highlighted (-1 when none) and the number of its elements.
long KV_HighLightedManikinChainJoint(int* elements);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_MANLIGHTS_H
