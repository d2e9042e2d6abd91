// Axis-aligned boxes of topology: loops and faces, from the curves of their
// edges over the edges' ranges.  Boxes need not be tight.
//
// The functions (boxes): `SPAbox`; `get_loop_box`, `get_face_box` (from the
// edges' curves over their ranges, `BndLib_Add3dCurve`; not tight).
#ifndef KORVEL_PLATFORM_MODELLER_BOXES_H
#define KORVEL_PLATFORM_MODELLER_BOXES_H

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

class SPAbox {
 public:
  SPAbox() = default;  // empty
  SPAbox(const SPAinterval& x, const SPAinterval& y, const SPAinterval& z)
      : x_(x), y_(y), z_(z), empty_(false) {}
  bool empty() const { return empty_; }
  const SPAinterval& x_range() const { return x_; }
  const SPAinterval& y_range() const { return y_; }
  const SPAinterval& z_range() const { return z_; }
  // Grows the box to hold the other one.
  SPAbox& operator|=(const SPAbox& other);

 private:
  SPAinterval x_{0.0, 0.0};
  SPAinterval y_{0.0, 0.0};
  SPAinterval z_{0.0, 0.0};
  bool empty_ = true;
};

// The box of a loop's edges (empty when no coedge has an edge); a curve
// that cannot be bounded gives an unbounded range.
SPAbox get_loop_box(const LOOP* loop);
// The box of a face's loops.
SPAbox get_face_box(const FACE* face);

#endif  // KORVEL_PLATFORM_MODELLER_BOXES_H
