// The few kernel operations that the flat interface calls directly, each
// with the object interface's conversion of kernel exceptions: gender and
// shoe lists, putting shoes on, and a new manikin's typology or
// child age from the typology data.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_KERNEL_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_KERNEL_H

#include <string>
#include <vector>

#include "ngkernel/interface/manikin.h"

namespace kvs_kernel {

std::vector<std::string> listOfGenders();
// The shoe models of the gender, in the shoe cache's order.
std::vector<std::string> listOfShoeModels(const std::string& gender);
// Puts the model's shoes on (earlier shoes off first); with `offsets` the
// shoes' joint adjustments are applied.
void attachShoes(NSKorvel::NSInterface::Manikin& manikin, const std::string& model, bool offsets);
// An adult's body measures from its typology classes (each class given,
// none unknown), with the typology information stored on the manikin.
void setTypology(NSKorvel::NSInterface::Manikin& manikin,
                 NSKorvel::NSInterface::Manikin::TypologyHeight height,
                 NSKorvel::NSInterface::Manikin::TypologyCorpulence corpulence,
                 NSKorvel::NSInterface::Manikin::TypologyProportion proportion,
                 const std::string& nation, const std::string& age_group, int year);
// A child's body dimensions from the children's data set of its age in
// months.
void setChildAge(NSKorvel::NSInterface::Manikin& manikin, int months, const std::string& nation,
                 const std::string& age_group, int year);

}  // namespace kvs_kernel

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_KERNEL_H
