#include "ngkernel/common_code/posture_models/posture_model_h30.h"

#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSCommonCode {

using NSModelFoundation::IModelNode;

namespace {

const char kSource[] = "PostureModelH30";

const NSModelFoundation::RegisterStorable kRegister(PostureModelH30::getClassName(),
                                                    &PostureModelH30::create,
                                                    typeid(PostureModelH30));

// The probability-based model of that name in the registry; code 5 when
// there is none (a name that is being read, i.e. a self reference or a
// cycle, included) or it is of another kind.
const ProbabilityBasedPostureModel& endModel(const std::string& name) {
  const auto* model = dynamic_cast<const ProbabilityBasedPostureModel*>(PostureModel::find(name));
  if (!model) throw PostureModelException(kSource, __LINE__, 5, "");
  return *model;
}

}  // namespace

PostureModelH30::PostureModelH30(const IModelNode& node, const std::string& context)
    : ProbabilityBasedPostureModel(node.getBaseClassNode("ProbabilityBasedPostureModel"), context),
      first_name_(node.getStringAttribute("FirstPostureModel")),
      first_h30_(node.getDoubleAttribute("FirstH30Value")),
      second_name_(node.getStringAttribute("SecondPostureModel")),
      second_h30_(node.getDoubleAttribute("SecondH30Value")),
      min_h30_(node.getDoubleAttribute("MinH30Value")),
      max_h30_(node.getDoubleAttribute("MaxH30Value")),
      h30_(node.getDoubleAttribute("DefH30Value")) {
  recompute(h30_);
}

NSModelFoundation::Storable* PostureModelH30::create(const IModelNode& node,
                                                     const std::string& context) {
  return new PostureModelH30(node, context);
}

void PostureModelH30::setH30Value(double value) {
  if (!(value >= min_h30_ && value <= max_h30_))
    throw PostureModelException(kSource, __LINE__, 6, "");
  recompute(value);
  h30_ = value;
}

void PostureModelH30::recompute(double h) {
  const ProbabilityBasedPostureModel& first = endModel(first_name_);
  const ProbabilityBasedPostureModel& second = endModel(second_name_);
  // Line leans are not blended: end models that price them do not fit.
  if (!first.getLineLeans().empty() || !second.getLineLeans().empty())
    throw PostureModelException(kSource, __LINE__, 5, "");
  const double h1 = first_h30_, h2 = second_h30_;
  // Equal (or non-finite) values give no blend: it would divide by zero.
  if (!(std::isfinite(h1) && std::isfinite(h2) && h1 != h2))
    throw PostureModelException(kSource, __LINE__, 5, "");
  const double w1 = (h2 - h) / (h2 - h1);
  const double w2 = (h - h1) / (h2 - h1);

  struct Blended {
    std::string name;
    Points points;
    double optimum;
  };
  std::vector<Blended> blend;
  for (const auto& [name, one] : first.getEntries()) {
    auto other = second.getEntries().find(name);
    if (other == second.getEntries().end()) throw PostureModelException(kSource, __LINE__, 7, "");
    const Points& p1 = one.points;
    const Points& p2 = other->second.points;
    if (p1.size() != p2.size()) throw PostureModelException(kSource, __LINE__, 5, "");
    Blended entry{name, Points(p1.size()), w1 * one.optAngle + w2 * other->second.optAngle};
    for (std::size_t k = 0; k < p1.size(); ++k) {
      entry.points[k].relDofVal = w1 * p1[k].relDofVal + w2 * p2[k].relDofVal;
      entry.points[k].funcVal = w1 * p1[k].funcVal + w2 * p2[k].funcVal;
    }
    checkPoints(entry.points, name);  // code 4 with the name
    if (!std::isfinite(entry.optimum)) throw PostureModelException(kSource, __LINE__, 4, name);
    blend.push_back(std::move(entry));
  }
  // Every function is valid: installing them cannot fail any more.
  for (const Blended& entry : blend) setProbFunction(entry.name, entry.points, entry.optimum);
}

}  // namespace NSCommonCode
