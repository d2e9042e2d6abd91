// What the drag-link chain functions keep, for the functions built on them
// and for tests.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DRAGCHAIN_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DRAGCHAIN_H

#include <map>
#include <string>

#include "ngkernel/interface/inverse_kinematics.h"

// The manikin's chain; null without one.
NSKorvel::NSInterface::IInverseKinematics* kvsDragLinkChain(long manikinId);
// The manikin's dispersions (type 0) or weights (type 1) by degree of
// freedom; null when it has none.
const std::map<std::string, double>* kvsDragLinkChainParameters(long type, long manikinId);

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DRAGCHAIN_H
