// The current parameters and the last result of the NASA_ functions, one
// instance per process.
#ifndef KORVEL_MISC_PROCESS_NASADATADISCOMF_H
#define KORVEL_MISC_PROCESS_NASADATADISCOMF_H

#include "misc/process/NasaDisComfParam.h"
#include "misc/process/NasaDisComfResult.h"

class NasaDataDisComf {
 public:
  static NasaDataDisComf& getInstance();

  const NasaDisComfParam& getAnalysisParam() const { return param_; }
  void setAnalysisParam(const NasaDisComfParam& param) { param_ = param; }
  const NasaDisComfResult& getAnalysisResult() const { return result_; }
  void setAnalysisResult(const NasaDisComfResult& result) { result_ = result; }

 private:
  NasaDataDisComf() : result_(-1) {}

  NasaDisComfParam param_;
  NasaDisComfResult result_;
};

#endif  // KORVEL_MISC_PROCESS_NASADATADISCOMF_H
