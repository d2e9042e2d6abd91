// The motion library's services to other modules.
#ifndef KORVEL_APP_MOTION_MOTIONLIB_H
#define KORVEL_APP_MOTION_MOTIONLIB_H

extern "C" {

// The world coordinates of the manikin's body point `name` into
// position[0..2]: 0, or 23 when the name is no body point of the manikin or
// its coordinates cannot be read (position untouched).
int KV_MotionLibGetBodyPointCoords(const char* name, long manikin, double* position);

}  // extern "C"

#endif  // KORVEL_APP_MOTION_MOTIONLIB_H
