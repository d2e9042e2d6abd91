// Entry points to the version-3.8 data sets: file names of a data set and
// the reading of a body-measure summary without a manikin.
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_DATA_SET_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_DATA_SET_H

#include <string>

#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"

class Kvs38DataSet {
 public:
  // Reads the summary file <directory>/<stem>.GES.  InterfaceException
  // 90058 when it does not open, 90059 for a read that fails, and the
  // reader's codes.
  static void readManState(const std::string& directory, const std::string& stem,
                           Kvs38ManState& state);
  // Whether the text after the last "." is an old-format extension of the
  // data-set type (DST_BODYMEAS "ADF", "GES", "LNG", "UMF"; DST_POSTURE
  // "MAN"; DST_TASK "RES"; DST_SKINPOINTS "GSH", "HPA", "HPN";
  // DST_REFPOINTS "HPU"), compared exactly.
  static bool hasDataSetExtension(const std::string& file_name, long type);
  // Directory: the text before the last "/" or "\" (empty when there is
  // none or it is the first character); stem: the text after it without
  // its last extension.
  static void splitFileName(const std::string& path, std::string& directory, std::string& stem);
  // Every interface error may come from a file of the old format.
  static bool is38ErrorCode(long code);
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_DATA_SET_H
