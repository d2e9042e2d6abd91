// Percentile ranges of body-point coordinates: for a share of a population,
// the symmetric interval of a normal distribution around the point's
// current world coordinate with a spread from "PercentileRange.def" (path
// key "MODEL_DEFINITION"; children "PercentileRange" with "PointName",
// "CoordType" ("-x", "-y", "-z") and "Variance", the standard deviation).
//
// The table is one per process, keyed by point name + coordinate type (the
// first child of a key counts), and read again whenever a manikin of
// another gender than the last one asks.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_PERCENTILE_RANGE_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_PERCENTILE_RANGE_H

#include <map>
#include <string>

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSKorvel {

class PercRangeInitData {
 public:
  PercRangeInitData(std::string pointName, std::string coordType, double variance)
      : pointName(std::move(pointName)), coordType(std::move(coordType)), variance(variance) {}
  PercRangeInitData(const PercRangeInitData&) = default;

  std::string pointName;
  std::string coordType;
  double variance;
};

using PercRangeTable = std::map<std::string, PercRangeInitData>;

// The table for the manikin's gender (its attribute "Gender").
const PercRangeTable& PercentileRangeGetInfo(const NSModelFoundation::BasicManikin& manikin);

// The range of the keyed coordinate for the share.  KorvelException 35 for
// an unknown key or point, 89 for an unknown coordinate type, and those of
// PercentileRangeCalcLimits.
void PercentileRangeCalcCoordRange(const NSModelFoundation::BasicManikin& manikin,
                                   const std::string& key, double share, double& minimum,
                                   double& maximum);

// The symmetric interval that holds `share` of N(mean, deviation²): both
// results 0 first; KorvelException 87 for a share not strictly between 0
// and 1, 88 when the quantile cannot be computed.
void PercentileRangeCalcLimits(double& minimum, double& maximum, double share, double mean,
                               double deviation);

// For tests: forgets the table and its gender.
void PercentileRangeReset();

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_PERCENTILE_RANGE_H
