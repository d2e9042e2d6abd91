// Containers keyed by degree of freedom that the body model hands around:
// sets of degrees of freedom and the maps from a degree of freedom to a
// derivative (of a coordinate system, a Matrix4d, or of a point, a Point3d).
// The maps draw their nodes from Boost's fast pool allocator: they are
// rebuilt on every derivative evaluation.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_CONTAINERS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_CONTAINERS_H

#include <functional>
#include <map>
#include <set>
#include <utility>

#include <boost/pool/pool_alloc.hpp>

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"

namespace NSModelFoundation {

using DOFSet = std::set<DegreeOfFreedom>;

// The kernel runs in one thread: the pools need no lock.
template <class V>
using DOFMap = std::map<DegreeOfFreedom, V, std::less<DegreeOfFreedom>,
                        boost::fast_pool_allocator<std::pair<const DegreeOfFreedom, V>,
                                                   boost::default_user_allocator_new_delete,
                                                   boost::details::pool::null_mutex>>;

// Derivatives of a coordinate system: the upper three rows hold the
// derivative of the 3×4 matrix; the bottom row is (0, 0, 0, w), w 0 or 1.
using DOFMatrixMap = DOFMap<Matrix4d>;
// Derivatives of a point's world position.
using DOFPointMap = DOFMap<Point3d>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_CONTAINERS_H
