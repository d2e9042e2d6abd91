// Checks of the faces the store takes over from imports: the outer boundary
// first, and the coedges of each loop following each other in the surface's
// parameter space with ranges that run in the loop's direction.  The
// coedge ranges are the "curveOnSurfaceLower" and "curveOnSurfaceUpper"
// attributes; a repair exchanges them or puts the largest loop first, it
// never relinks a loop.
#ifndef KORVEL_GEOM_CHECKFACE_H
#define KORVEL_GEOM_CHECKFACE_H

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

struct CoedgeRecord {
  COEDGE* coedge = nullptr;
  double lower = 0.0;
  double upper = 0.0;
  SPApar_pos start;  // in parameter space, at lower
  SPApar_pos end;    // at upper
  SPAposition start3d;
  SPAposition end3d;
  bool startLinked = false;
  bool endLinked = false;
};

// False for a null face, a face without loops, or (without repair) when a
// later loop is larger than the first; with repair the largest loop becomes
// the first.
bool checkKorvelFaceLoops(FACE* face, bool repair);
// The coedge check of every loop: without repair false at the first loop
// that fails; with repair every loop is checked and the result is true.
bool checkKorvelFaceCoedges(FACE* face, bool repair);
bool checkKorvelFace(FACE* face, bool repair);
bool checkLoopCoedges(LOOP* loop, bool repair);
// Exchanges the values of a coedge's two range attributes when it has both.
void swapCurveOnSurfaceRange(COEDGE* coedge);

#endif  // KORVEL_GEOM_CHECKFACE_H
