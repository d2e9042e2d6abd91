// The window "W_KV_ManInfo": the anthropometric description of the active
// manikin (body height, sitting height and waist with their classes, sex,
// age group or age, year, shoes, nation, posture model).  GUI thread only.
//
// The manikin information window "W_KV_ManInfo" (main window: Manikin).
#ifndef KORVEL_APP_GEOMETRY_MANINFO_H
#define KORVEL_APP_GEOMETRY_MANINFO_H

extern "C" {

// Fills the window; registers itself on its first call (mask 0x480022).  0.
int KV_UpdateManInfo();
// Writes the three class texts only.
int KV_UpdateManTypeInfo(long bodyHeight, long waist, long torso);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_MANINFO_H
