// Corpulence adjustment of the seat H-point, per gender: the normal offset
// as a linear function of the body mass index between two reference
// values, and the flattening of the tangent between two waist
// circumferences W1 and W2.  Read from the model file "CorpulenceAdjParams"
// in the directory of "SEATS" on first use; a missing or unreadable file
// means no adjustment.
//
//   <object> Params Gender=...          one per gender, a later one wins
//              YParams BMILower= BMIUpper= OffsetLower= OffsetUpper=
//              XParams W1= W2=
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_CORPULENCE_ADJ_PARAMS_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_CORPULENCE_ADJ_PARAMS_H

#include <map>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"

namespace NSKorvel {

class CorpulenceAdjParams {
 public:
  struct tCorpulenceAdjParams {
    double BMILower = 0;
    double BMIUpper = 0;
    double OffsetLower = 0;
    double OffsetUpper = 0;
    double W1 = 0;
    double W2 = 0;
  };

  // The parameters of the gender, or null (no file, a file that cannot be
  // read, or no entry for the gender).  Reads the file when nothing is read
  // yet.
  const tCorpulenceAdjParams* getParams(const std::string& gender);

  // Empties the parameters and reads every "Params" member of `node`.
  void restore(const NSModelFoundation::IModelNode& node);

 private:
  void restoreParams(const NSModelFoundation::IModelNode& node);

  std::map<std::string, tCorpulenceAdjParams> params_;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_CORPULENCE_ADJ_PARAMS_H
