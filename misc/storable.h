// The base of every object that saves itself into a model node and restores
// itself from one: the kernel's class itself, so that a storable of this
// library is a storable of the kernel (one registry, one set of classes).
#ifndef KORVEL_MISC_STORABLE_H
#define KORVEL_MISC_STORABLE_H

#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NS_XMLInputOutput {

using Storable = NSModelFoundation::Storable;

}  // namespace NS_XMLInputOutput

#endif  // KORVEL_MISC_STORABLE_H
