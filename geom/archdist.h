// Distances between objects of the temporary archive: pairs by a method
// chosen from their kinds (closed forms for points, unbounded lines and
// planes, the modeller's distance for curves, surfaces and faces, the
// triangle scan for meshes), and groups by a box-bounded search over their
// members' pairs.
#ifndef KORVEL_GEOM_ARCHDIST_H
#define KORVEL_GEOM_ARCHDIST_H

#include <cstdint>
#include <set>

#include "geom/id.h"
#include "geom/kgs.h"  // KGS_GtmpArchCompDistance

constexpr long kArchDistanceFailed = -100;

// One pair: PA on a, PB on b; 0 or kArchDistanceFailed.
long computePairDistance(const ID_ptr& a, const ID_ptr& b, int stopAtContact, SPAposition& pa,
                         SPAposition& pb);
// Two sets (ordered by identifier): the closest pair's points; failed pairs
// are skipped, kArchDistanceFailed for an empty set or when every pair
// failed.
long computeSetDistance(const std::set<ID_ptr>& a, const std::set<ID_ptr>& b, int stopAtContact,
                        SPAposition& pa, SPAposition& pb);
// The members of a group record at every depth (groups replaced by their
// members), each once.
void collectGroupMembers(const ID_ptr& group, std::set<ID_ptr>& members);
// How many pairs were measured since the last reset (what the box bound
// saves shows here).
std::uint64_t archDistancePairsMeasured();
void resetArchDistancePairsMeasured();

#endif  // KORVEL_GEOM_ARCHDIST_H
