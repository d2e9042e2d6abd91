// The parameters of a NASA discomfort assessment: the analysis, the body
// regions rated, the body parts that rest on a support and the additional
// loads the manikin carries.  A copyable value.
#ifndef KORVEL_MISC_PROCESS_NASADISCOMFPARAM_H
#define KORVEL_MISC_PROCESS_NASADISCOMFPARAM_H

#include <string>
#include <vector>

#include "misc/process/nasakernel.h"

class NasaDisComfParam {
 public:
  NasaDisComfParam();
  // From a plain record: NasaError 302 for a load below 0 or above its
  // part's maximum, ProcessError 5 for an unknown load part, ProcessError 2
  // for a count above 0 with a null array.  Loads of 0 are skipped, a later
  // load of a part replaces an earlier one; the regions are sorted, without
  // duplicates, and the whole body alone replaces any others.
  explicit NasaDisComfParam(const tNasaDiscomfParam& param);

  // A record whose arrays are new tracked allocations the caller owns
  // (null for empty lists); ProcessError 3 when an allocation fails.
  tNasaDiscomfParam getParam() const;
  // Releases both arrays and zeroes every field.
  static void clearParam(tNasaDiscomfParam& param);

  // "[%]", "[Nm]" or "[N]"; ProcessError 5 for another analysis.
  static std::string getUnitStr(tNasaDiscomfAnalysis analysis);
  // The permitted maximum of a load part in kg; ProcessError 5 for another.
  static double getMaxAddLoad(tNasaDiscomfAddLoadPart part);
  static double getMinAddLoad() { return 0.0; }

  const std::vector<tNasaDiscomfAddLoad>& getAddLoads() const { return addLoads_; }
  double getSumAddLoads() const;
  // The load of the part's entry; false and 0 when it has none.
  bool getAddLoad(tNasaDiscomfAddLoadPart part, double& load) const;
  // NasaError 302 outside 0..maximum; 0 does nothing; an entry of the part
  // takes the new load, otherwise one is appended.
  void addAddLoad(tNasaDiscomfAddLoadPart part, double load);

  const std::vector<tNasaDiscomfBodyRegion>& getBodyRegions() const { return bodyRegions_; }
  // The region at the index, 0 outside the list.
  tNasaDiscomfBodyRegion getBodyRegion(int index) const;
  // Appends the region unless it is listed.
  void addBodyRegion(tNasaDiscomfBodyRegion region);

  // ProcessError 5 for a part outside 0..5.
  bool getSuppPartFlag(tNasaDiscomfSuppPart part) const;
  void setSuppPartFlag(tNasaDiscomfSuppPart part, bool flag);

  tNasaDiscomfAnalysis getAnalysisType() const { return analysis_; }
  void setAnalysisType(tNasaDiscomfAnalysis analysis) { analysis_ = analysis; }

 private:
  bool suppPart_[6] = {false, false, false, false, false, false};
  std::vector<tNasaDiscomfAddLoad> addLoads_;
  tNasaDiscomfAnalysis analysis_ = NDA_DISCOMFORT;
  std::vector<tNasaDiscomfBodyRegion> bodyRegions_;
};

#endif  // KORVEL_MISC_PROCESS_NASADISCOMFPARAM_H
