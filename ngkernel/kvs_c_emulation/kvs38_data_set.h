// Entry points to the version-3.8 data sets: the files of a data set found
// by directory and name and handed to the format readers, the model code
// and directories of the old data trees, and the summary of a body-measure
// data set read without a manikin.  Directory and name are joined with "/".
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_DATA_SET_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_DATA_SET_H

#include <string>

#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"

namespace NSKorvel {
namespace NSInterface {
class Manikin;
}
}  // namespace NSKorvel

class Kvs38DataSet {
 public:
  using Manikin = NSKorvel::NSInterface::Manikin;

  // The loaders read <directory>/<name>.<extension> into the manikin.
  // InterfaceException 90058 when a file does not open, 90059 for a read
  // that fails, and the readers' codes.  The body-measure loader reads the
  // summary ("GES"), length ("LNG") and circumference ("UMF") files in this
  // order with one set of model flags; it stops at the first failure and
  // leaves restoring the earlier measures to its caller.
  static void load38BodyMeasDataSet(Manikin& manikin, const std::string& directory,
                                    const std::string& name);
  static void load38PostureDataSet(Manikin& manikin, const std::string& directory,
                                   const std::string& name);
  static void load38TaskDataSet(Manikin& manikin, const std::string& directory,
                                const std::string& name);
  // Reference-point and skin-point data sets of the old format are no
  // longer read: always 90056.
  static void load38RefPointDataSet(Manikin& manikin, const std::string& directory,
                                    const std::string& name);
  static void load38SkinPointDataSet(Manikin& manikin, const std::string& directory,
                                     const std::string& name);

  // Reads the summary file <directory>/<stem>.GES.  InterfaceException
  // 90058 when it does not open, 90059 for a read that fails, and the
  // reader's codes.
  static void readManState(const std::string& directory, const std::string& stem,
                           Kvs38ManState& state);

  // The model code of the manikin's gender and shoe model.
  static std::string getModelCode(Manikin& manikin);
  // "m0597", "m" / "f" / "k" by gender, "5", "g" with a shoe model or "u"
  // without.  90017 for another model type or gender.
  static std::string buildModelCode(long model, long gender, const std::string& shoe_model);
  // The directory of a data-set type in an old data tree (DT_GLOBAL,
  // DT_PRIVATE, DT_POSIT): body measures, postures and skin points in
  // $MSSPDAT/<code> (private $MSSPDATP), tasks in $RESTRI ($RESTRIP),
  // reference points in $RFDATEN ($RFDATENP); DT_POSIT
  // $MODKV/<code>/$MSPOSIT for every type.  90017 for another directory
  // type or data-set type, 90057 for an unset variable.
  static std::string mapDirType2Path(long type, long dir_type, const std::string& model_code);
  // The variable's value; 90057 when it is not set.
  static std::string getEnvironmentPath(const std::string& variable);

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
