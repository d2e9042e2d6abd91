// The further values of a manikin's discomfort evaluation (those a comfort
// record has no place for) and the reference copy of them that
// KVS_SetReferenceComfort keeps beside the record.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_COMFORT_VALUES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_COMFORT_VALUES_H

#include <string>
#include <utility>
#include <vector>

#include "ngkernel/interface/manikin.h"

// Name and value of every further value for the manikin's current posture,
// in byte-wise name order; empty for the force-based model.  90018 for a
// manikin without posture model or without discomfort evaluation.
std::vector<std::pair<std::string, double>> kvsFurtherComfortValues(
    const NSKorvel::NSInterface::Manikin& manikin);
// Stores the manikin's further values as its reference, replacing what was
// stored for that identifier.
void kvsStoreReferenceComfortValues(long manikinId,
                                    std::vector<std::pair<std::string, double>> values);

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_COMFORT_VALUES_H
