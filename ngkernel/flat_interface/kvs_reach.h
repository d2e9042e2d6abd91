// The geometry record of a reach surface, by what the reached positions
// form.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_REACH_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_REACH_H

#include <vector>

#include "base/baseutils.h"
#include "base/vector.h"

// `kind` 0 a point, 1 a curve along V, 2 a curve along U, 3 a surface;
// `rows` are the control-point rows along U, each a list along V.  False,
// with `result` untouched, for another kind or rows too few for it.  Out of
// memory raises 90051; the arrays allocated so far stay in `result`.
bool kvs_reach_record(int kind, int order_u, int order_v, const std::vector<double>& knots_u,
                      const std::vector<double>& knots_v,
                      const std::vector<std::vector<Point3d>>& rows, kvs_geometry_object& result);

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_REACH_H
