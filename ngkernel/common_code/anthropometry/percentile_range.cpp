#include "ngkernel/common_code/anthropometry/percentile_range.h"

#include <boost/math/distributions/normal.hpp>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSKorvel {

namespace {

const char kSource[] = "PercentileRange";

struct State {
  PercRangeTable table;
  std::string gender;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void PercentileRangeReset() {
  state().table.clear();
  state().gender.clear();
}

const PercRangeTable& PercentileRangeGetInfo(const NSModelFoundation::BasicManikin& manikin) {
  const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrGender));
  const std::string gender = attribute ? attribute->get() : std::string();
  State& s = state();
  if (gender != s.gender) {
    s.table.clear();
    NSModelFoundation::ModelFile file(
        NSModelFoundation::PathMap::getFile("MODEL_DEFINITION", "PercentileRange.def"));
    PercRangeTable read;
    for (const NSModelFoundation::IModelNode& node :
         file.getTopNode().getMemberNodes("PercentileRange")) {
      PercRangeInitData entry(node.getStringAttribute("PointName"),
                              node.getStringAttribute("CoordType"),
                              node.getDoubleAttribute("Variance"));
      read.emplace(entry.pointName + entry.coordType, entry);
    }
    s.table.swap(read);
    s.gender = gender;
  }
  return s.table;
}

void PercentileRangeCalcCoordRange(const NSModelFoundation::BasicManikin& manikin,
                                   const std::string& key, double share, double& minimum,
                                   double& maximum) {
  const PercRangeTable& table = PercentileRangeGetInfo(manikin);
  auto it = table.find(key);
  if (it == table.end()) throw KorvelException(kSource, __LINE__, 35, key);
  const PercRangeInitData& entry = it->second;
  const NSModelFoundation::BodyPoint* point =
      manikin.find<NSModelFoundation::BodyPoint>(entry.pointName);
  if (!point) throw KorvelException(kSource, __LINE__, 35, entry.pointName);
  const Point3d world = point->getWorldCoordinates();
  double mean = 0;
  if (entry.coordType == "-x") {
    mean = world.x();
  } else if (entry.coordType == "-y") {
    mean = world.y();
  } else if (entry.coordType == "-z") {
    mean = world.z();
  } else {
    throw KorvelException(kSource, __LINE__, 89, entry.coordType);
  }
  PercentileRangeCalcLimits(minimum, maximum, share, mean, entry.variance);
}

void PercentileRangeCalcLimits(double& minimum, double& maximum, double share, double mean,
                               double deviation) {
  minimum = 0;
  maximum = 0;
  if (!(share > 0 && share < 1)) throw KorvelException(kSource, __LINE__, 87, "");
  const double e = (1 - share) * 0.5;
  // Boost's quantile is exact to the last bits; the base library's
  // polynomial distribution function is good to about 1e-9 in the
  // probability only, which is up to 1e-7 standard deviations in the tails.
  double low = 0, high = 0;
  try {
    const boost::math::normal normal(mean, deviation);
    low = boost::math::quantile(normal, e);
    high = boost::math::quantile(normal, 1 - e);
  } catch (const std::exception&) {
    // A deviation that is not positive or not finite, a mean not finite.
    throw KorvelException(kSource, __LINE__, 88, "");
  }
  minimum = low;
  maximum = high;
}

}  // namespace NSKorvel
