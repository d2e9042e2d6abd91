// Body-measure data sets of version 3.8: the summary file ("GES", text)
// with the legacy model, gender, age group, nation and typology values, the
// length file ("LNG", text) with every body part's length parameters and
// the circumference file ("UMF", binary records) with every skin slice's
// parameters.  The length and circumference values are tested against
// their limits for the whole file before any is set, so a file with one bad
// value changes nothing.
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BODY_MEAS_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BODY_MEAS_H

#include <istream>
#include <string>
#include <vector>

#include "ngkernel/kvs_c_emulation/kvs38_base.h"

namespace NSKorvel {
namespace NSInterface {
class Manikin;
class ISkinSlice;
}  // namespace NSInterface
}  // namespace NSKorvel

// What a summary file says of its manikin.
struct Kvs38ManState {
  std::string gender;     // "Man", "Woman" or "Child"
  std::string shoeModel;  // "", "Pelko" or "DIN"
  std::string nation;     // the typology name of the nation
  std::string ageGroup;   // the age group's name for nation and gender
  int childAgeInMonth = -1;
  int accelerationYear = 0;
  double bodyHeight = 0;
  double waistCircumference = 0;
  double sittingHeight = 0;
};

class Kvs38BodyMeas : public Kvs38Base {
 public:
  using Manikin = NSKorvel::NSInterface::Manikin;

  // Reads the whole summary file without a manikin.  InterfaceException
  // 90060 for a line that does not match the format (or content after its
  // end), 90073 for a gender line that names an impossible gender, 90059
  // when the file ends before its last required line.
  void readManStateFromSummaryFile(std::istream& in, Kvs38ManState& state) const;
  // Reads the summary file into the manikin: checks its gender against the
  // file's model flags (90073), then sets the typology (man, woman) or the
  // child age found in the child tables (a child whose values match no
  // table row keeps its age).  `flags` receives the file's legacy model.
  void readSummaryFile(Manikin& manikin, std::istream& in, Kvs38ModFlag& flags) const;
  // Reads and sets every length parameter (the legacy model of `flags`).
  // 90060 for a compound line that does not match, or fewer or more values
  // than the model has; 90035, 90084 for a body part the manikin lacks or
  // that has another parameter count; 90079 for a value outside its limits
  // by 0.001 or more (nothing set).
  void readLengthFile(Manikin& manikin, std::istream& in, const Kvs38ModFlag& flags) const;
  // Reads and sets every skin-slice parameter; the binary stream should
  // throw on failures (a short record).  90060 for a compound record out of
  // order or a record too many; 90084 for a missing slice; 90079 as above.
  void readCircumferenceFile(Manikin& manikin, std::istream& in, const Kvs38ModFlag& flags) const;
  // The single length parameter of "SEH".
  void setFixationLength(Manikin& manikin, double length, bool check_only) const;

  // The month of the child tables whose three values lie within 0.001 of
  // the given ones; 0 when none does.
  int findChildAgeInMonth(const Kvs38ModFlag& flags, double body_height, double waist,
                          double sitting_height) const;

  // The setters, shared with the VORDAX import.  The length list of one
  // body part must match its parameter count (90084); a body part the
  // manikin lacks gives 90035, a value outside its limits 90079.
  void setBodyPartLengthParameters(Manikin& manikin, const std::string& name,
                                   const std::vector<double>& values, bool check_only) const;
  // One row of four (planar) or six values per slice record, in the legacy
  // model's order; the records the kernel does not model are skipped.
  // 90060 when the rows do not match the model's count.
  void setCircumferenceParameters(Manikin& manikin, const std::vector<std::vector<double>>& records,
                                  const Kvs38ModFlag& flags, bool check_only) const;
  void setSliceCircumferenceParam(NSKorvel::NSInterface::ISkinSlice& slice, int index, double value,
                                  bool check_only) const;

 private:
  struct Summary;
  void setLengthParameters(Manikin& manikin, const std::vector<double>& values,
                           const Kvs38ModFlag& flags, bool check_only) const;
  void readSummary(std::istream& in, Kvs38ModFlag& flags, Manikin* manikin, Summary& out) const;
  std::string required(std::istream& in) const;
  bool readHeader(std::istream& in) const;
  void readModelFlags(std::istream& in, Kvs38ModFlag& flags, bool possible[3]) const;
  void expectEndOfFile(std::istream& in) const;
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BODY_MEAS_H
