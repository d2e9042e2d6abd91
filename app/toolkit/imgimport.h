// Image workspaces: the drawing-area size and the 3D view of a workspace
// that shows a calibrated photograph, so that the scene is seen as the real
// camera saw it.
#ifndef KORVEL_APP_TOOLKIT_IMGIMPORT_H
#define KORVEL_APP_TOOLKIT_IMGIMPORT_H

#include "app/toolkit/imgcalib.h"
#include "graphic/kdsview.h"

struct tWspContext;

// The drawing area of a calibration: width = the image width, height = width
// x tan(vertical / 2) / tan(horizontal / 2), cut.  0; 83 for a calibration
// that KV_ImageCalibrationCheck refuses or a height outside 1 ... 65535.
int KV_ImportImgAreaSize(const ImageCalibration* calibration, int* width, int* height);
// The window around the drawing area: 99 wider, 97 higher.
void KV_ImportImgWindowSize(int areaWidth, int areaHeight, int* width, int* height);

// Sets the view of `view` (a default view on entry) to the camera of the
// calibration for a drawing area of width x height: reference point the
// target, normal from the target towards the camera, central projection
// with the eye at the camera, window the opening angles at the target's
// distance.  prp (optional) receives the projection point: reference point
// + normal x the camera position's third coordinate.  0, 83 as above, 3 for
// a null view.
int KV_ImportImgComputeView(const ImageCalibration* calibration, int width, int height,
                            KDS_ViewData3D* view, double* prp);

#endif  // KORVEL_APP_TOOLKIT_IMGIMPORT_H
