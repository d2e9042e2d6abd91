// Posture data sets of version 3.8 ("MAN", binary records): the position
// of the body point "GHZ", the joint values of every legacy body part and
// the fixation length of the line of sight.  Every value is checked before
// any is set, so a file with one bad value leaves the manikin as it was.
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_POSTURE_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_POSTURE_H

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "ngkernel/kvs_c_emulation/kvs38_base.h"

namespace NSKorvel {
namespace NSInterface {
class Manikin;
}
}  // namespace NSKorvel

class Kvs38Posture : public Kvs38Base {
 public:
  using Manikin = NSKorvel::NSInterface::Manikin;

  // The whole file; the stream should throw on failures (a short record).
  // InterfaceException 90060 for a header, record length, exist flag,
  // model code, value count or data after the end that do not match; 90073
  // for a model code of another gender; 90035 for a body point or body
  // part the manikin lacks; 90084 for a joint with another number of
  // degrees of freedom; 90062 for a joint value outside its limits.
  void readFile(Manikin& manikin, std::istream& in) const;

  void readHeader(std::istream& in) const;
  void skipTextRecord(std::istream& in) const;
  void readBodyPartExistFlags(std::istream& in) const;
  void readModelCode(std::istream& in, Manikin& manikin, Kvs38ModFlag& flags) const;
  void readDegreesOfFreedom(std::istream& in, Manikin& manikin, const Kvs38ModFlag& flags) const;
  void setParameters(Manikin& manikin, const std::vector<double>& values, const Kvs38ModFlag& flags,
                     bool check_only) const;
  void setJointParameters(Manikin& manikin, const std::string& name,
                          const std::vector<double>& values, std::size_t& index, int count,
                          bool check_only) const;
  void setTranslationParameters(Manikin& manikin, const std::vector<double>& values,
                                std::size_t& index, int count, bool check_only) const;
  void setFixationLength(Manikin& manikin, const std::vector<double>& values, std::size_t& index,
                         int count, bool check_only) const;
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_POSTURE_H
