// The workstation record and the steps that the mapping, read-back and
// shadow modules share with the workstation module.  Internal to the
// display library.
#ifndef KORVEL_GRAPHIC_KDSWORKST_DETAIL_H
#define KORVEL_GRAPHIC_KDSWORKST_DETAIL_H

#include <vector>

#include "graphic/kdsshadows.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/kgl.h"

struct KDS_WorkstRec {
  int32_t state;
  KglWindow* window;
  int32_t width;
  int32_t height;
  int32_t kind;
  KglContext* context;
  KDS_View view;
  uint32_t viewList;
  std::vector<KDS_Group>* drawList;
  int32_t parity;
  int32_t layerCount;
  int32_t* layers;
  ColorMaterial* background;
  int32_t contourSet;
  float contour[4];
  KDS_ShadowRec* shadow;
};

namespace kds_workst {

// Activation bits.
constexpr int kMakeCurrent = 1;
constexpr int kViewport = 2;
constexpr int kLoadView = 4;

// 0 when the module is started and the handle is an open workstation; else
// 8 or 25.
int32_t check(KDS_Workst workst);
// Makes current, sets the viewport and loads the view as the bits say.
int32_t activate(KDS_Workst workst, int flags);
// Takes over a client size that changed by 2 pixels or more.
int32_t resize(KDS_Workst workst);
// Recompiles the view list for the workstation's size, or for a tile's
// window when `tile` is given (a KDS_ProjRecord for 3D, four doubles for
// 2D).
int32_t compileView(KDS_Workst workst, const void* tile);
// Redraws: without a tile the trackball is drawn and the buffers are swapped.
int32_t redraw(KDS_Workst workst, const void* tile, int32_t whiteBackground, double markerScale);
// 1 while the module's double-buffer switch is on.
int32_t doubleBuffer();

}  // namespace kds_workst

#endif  // KORVEL_GRAPHIC_KDSWORKST_DETAIL_H
