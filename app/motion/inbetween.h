// The in-between animation window "W_KV_AnimationInBetween": the common
// player of key-frame motions.  GUI thread only.
#ifndef KORVEL_APP_MOTION_INBETWEEN_H
#define KORVEL_APP_MOTION_INBETWEEN_H

extern "C" {

// Checks the movie box "CB_GenerateMovieFile" for flag 0, unchecks it
// otherwise, and refreshes the screen.  0 (also without the window).
int KV_InBetweenDisableMovie(int flag);

}  // extern "C"

#endif  // KORVEL_APP_MOTION_INBETWEEN_H
