// The library of anthropometric reference files: which selections it holds
// and where their body-dimension list files (".bdl") lie.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ANTHRO_REF_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ANTHRO_REF_H

#include <string>

#include "ngkernel/flat_interface/kvs_records.h"

// Refuses a selection the library does not hold for the reference
// (InterfaceException 90128, module "kvsanthroref"):
// - Passenger: a child only for Europe, 1984;
// - Crew: no child, no region World, no Absolute waist (measures 4, 8), no
//   MaxCorp;
// - Service: Medium only for a man, no child, no region World;
// - any family: Medium only for a man or a woman; Length only with a body
//   height (1 or 5) first and a sitting height (2 or 6) second.
void kvs_check_anthro_reference_selection(const tAnthroRefSource& source,
                                          const tAnthroRefSelection& selection);

// The file of the selection: $KORVEL_RT/ngmodel/definition/
// anthropometric_reference/<family>/<region>/<year>/<selection>.bdl, the
// selection named as "Medium-Man", "Absolute-MinBodyHeight",
// "Length-MaxBodyHeight-MinSittingHeight", "Child-TwoYears" ...  A value
// without name contributes an empty text.  The selection is checked first;
// 90057 when KORVEL_RT is not set.  Whether the file exists is not checked.
std::string kvs_anthro_reference_file_name(const tAnthroRefSource& source,
                                           const tAnthroRefSelection& selection);

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ANTHRO_REF_H
