// Image workspaces: the drawing-area size and the 3D view of a workspace
// that shows a calibrated photograph, so that the scene is seen as the real
// camera saw it.
//
// The image import windows "W_KV_ImportImage" (main window: Tools),
// "W_KV_ImportImageAdd" and the image windows of model "M_W_ImportImageWsp":
// each photograph (GIF) the background of a workspace of kind 6 whose drawing
// area and central view come from its own calibration (eye at the camera, the
// opening angles framing the picture); names Photo1, Photo2 … never reused;
// one image workspace synchronised; separate postures swapped in and out
// around drawing through the shell's kind-6 hook.
//
// Calls upwards: `vehicle/camviews`, `analysis/wsplayer` (a folder above)
// calls `KV_ImportImgSetHooks` and `KV_ImportImgSetReleaseCanvas` while the
// program loads.
#ifndef KORVEL_APP_TOOLKIT_IMGIMPORT_H
#define KORVEL_APP_TOOLKIT_IMGIMPORT_H

#include "app/toolkit/imgcalib.h"
#include "graphic/kdsview.h"
#include "platform/dialog/dm.h"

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

// The windows above the toolkit that follow the images install these while
// the program loads: the camera views list each image window (vehicle),
// and a window connected to the drawing area of an image that goes lets it
// go (the workspace layer window).  Unset ones are skipped.
extern "C" {
typedef struct KV_ImportImgHooks {
  int (*cameraCalInit)(void);
  int (*cameraViewsAddEntry)(DM_ID image, const char* name);
  int (*cameraViewsRemoveEntry)(int row);
} KV_ImportImgHooks;
void KV_ImportImgSetHooks(const KV_ImportImgHooks* hooks);
void KV_ImportImgSetReleaseCanvas(void (*release)(DM_ID canvas));
}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_IMGIMPORT_H

// ---------------------------------------------------------------- the windows
// "W_KV_ImportImage" (search path, table of images, separate postures),
// "W_KV_ImportImageAdd" (name, image file, calibration file) and the image
// windows made from "M_W_ImportImageWsp".  Results 0 unless said otherwise.
extern "C" {
int KV_ImportImgInit();
int KV_ImportImgGetImageSearchPath(int ask);
int KV_ImportImgAddImage();
int KV_ImportImgAddImgGetFilename(int ask);
// Reads the calibration of "ET_CalibFile" (ask 0, when it names a file) or
// of the file chosen in the selection box; a calibration that cannot be
// read or that defines no view gives message 243 and the reading's code.
int KV_ImportImgLoadCalibFile(int ask);
// A new image workspace from the current calibration and image file; 83 for
// a calibration that defines no drawing area, 1 without window model, 3
// when memory runs out.
int KV_ImportImgWorkspaceCreate(DM_ID parent);
int KV_ImportImgRemoveImage();
int KV_ImportImgRemAllEnt();
int KV_ImportImgGetNumberOfWsp();
// 1 when no image has the drawing area's workspace.
int KV_ImportImgViewReset(DM_ID drawingArea);
int KV_ImportImgInstallBackground(DM_ID drawingArea);
// The image's own photograph becomes the background of the workspace.
int KV_ImportImgLoadBackground(tWspContext* workspace);
int KV_ImportImgSepPosturesChanged();
int KV_ImportImgSaveMSBeforeSync();
int KV_ImportImgSyncWorkspaces(DM_ID drawingArea, int release);
int KV_ImportImgSetUpdateWorkspace(int value);
int KV_ImportImgGetSyncWorkspace(tWspContext** synchronised, int* update, int* all);
// Mode 1 switches the image's own posture in, 0 out again; 1 when the
// workspace is no image's.
int KV_ImportImgChangePosture(tWspContext* workspace, int mode);
int KV_ImportImgSetActivation(int row, int active);
// 3 for a null record or before a calibration was read.
int KV_ImportImgGetCamCalib(ImageCalibration* calibration);
// 3 for a null point, 1 while the calibration is not valid.
int KV_ImportImgGetPRP(double* point);
// The workspace context of an image window's drawing area, or null.
tWspContext* KV_ImportImgWorkspaceOf(DM_ID drawingArea);
}
