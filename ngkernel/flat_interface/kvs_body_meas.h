// The flat interface's numbering of a manikin's body measures: built for
// one call from the manikin's body-measure administration, so that its
// identifiers follow the measures the administration holds now.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_BODY_MEAS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_BODY_MEAS_H

#include <map>
#include <string>
#include <vector>

#include "ngkernel/interface/anthropometry.h"

// Measures of the typology table keep identifiers 101 to 120, those of the
// further system table 201 to 203 (each only when the administration holds
// it); every other measure is user-defined and numbered from 301 in the
// ascending byte order of the names.
class KvsBodyMeas {
 public:
  explicit KvsBodyMeas(const NSKorvel::NSInterface::IBodyMeasureAdmin& admin);
  // The same table over the measure names of an administration, in its order.
  explicit KvsBodyMeas(const std::vector<std::string>& admin_names);

  // -1 for an unknown name.
  long getBodyMeasId(const std::string& name) const;
  // Empty for an unknown identifier.
  std::string getBodyMeasName(long id) const;
  // BMD_ALL_MEASURES, BMD_TYPOLOGY, BMD_SYSTEM or BMD_USERDEF; any other
  // group is an empty list.
  std::vector<std::string> getListOfBodyMeas(long group) const;
  // "KPH", "TU", "STL", whatever the administration holds.
  const std::vector<std::string>& getListOfLeadBodyMeas() const { return lead_; }

 private:
  std::vector<std::string> all_;
  std::vector<std::string> lead_;
  std::vector<std::string> typology_;
  std::vector<std::string> system_;
  std::vector<std::string> user_;
  std::map<std::string, long> ids_;
  std::map<long, std::string> names_;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_BODY_MEAS_H
