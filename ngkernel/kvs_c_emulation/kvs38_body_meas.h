// The summary file ("GES") of a version-3.8 body-measure data set, read
// without a manikin.
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BODY_MEAS_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BODY_MEAS_H

#include <istream>
#include <string>

#include "ngkernel/kvs_c_emulation/kvs38_base.h"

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
  // Reads the whole summary file.  InterfaceException 90060 for a line that
  // does not match the format (or content after its end), 90073 for a
  // gender line that names an impossible gender, 90059 when the file ends
  // before its last required line.
  void readManStateFromSummaryFile(std::istream& in, Kvs38ManState& state) const;

 private:
  std::string required(std::istream& in) const;
  bool readHeader(std::istream& in) const;
  void readModelFlags(std::istream& in, Kvs38ModFlag& flags, bool possible[3]) const;
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BODY_MEAS_H
