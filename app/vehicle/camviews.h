// The camera views table of the main window (one row per imported image
// with a check mark that switches the image's window on and off) and the
// camera calibration window that shows the calibration of the current
// image.  GUI thread only.
//
// The camera views table "W_KV_CameraViews" (one row per imported image, the
// image window as the row's user data, the first cell's check mark switching
// the window) and the camera calibration window "W_KV_CameraCalibration" (the
// fourteen fields of the current image's calibration, emptied without one).
#ifndef KORVEL_APP_VEHICLE_CAMVIEWS_H
#define KORVEL_APP_VEHICLE_CAMVIEWS_H

#include "platform/dialog/dm.h"

extern "C" {

// Appends a row: the name, the image's object as the row's user data,
// checked and sensitive.  0; 3 for a null name or no table.
int KV_CameraViewsAddEntry(DM_ID image, const char* name);
// Removes a row above the header (row 1 and rows outside the table: 0,
// nothing happens).
int KV_CameraViewsRemoveEntry(int row);
// Switches every image on or off by its row's check mark.
int KV_CameraViewsApply(void);
// Sets the check mark of the row whose user data is `object`'s; 1 when no
// row holds it.
int KV_CameraViewsSetActivation(DM_ID object, int active);
// The number of image rows.
int KV_CameraViewsCount(void);
// The window as the menu opens it: the line saying there are no camera
// images shown only while the table lists none.  0.
int KV_CameraViewsInit(void);

// Fills the fields of "W_KV_CameraCalibration" from the current image's
// calibration, or empties all of them when there is none.
int KV_CameraCalInit(void);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_CAMVIEWS_H
