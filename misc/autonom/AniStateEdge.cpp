#include "misc/autonom/AniStateEdge.h"

#include <cmath>
#include <cstdlib>

#include "misc/autonom/AniStateVertex.h"
#include "misc/autonom/KeywordValues.h"

ErrorData CAniStateEdge::readASG(FILE* file, const std::vector<CAniStateVertex*>& vertices) {
  transition_ = autonom_keyword::ReadTokenOrEnd(file);
  const std::string weight = autonom_keyword::ReadTokenOrEnd(file);
  weight_ = weight.empty() ? 0.0 : std::atof(weight.c_str());
  CAniStateVertexType source, target;
  source = autonom_keyword::ReadTokenOrEnd(file);
  target = autonom_keyword::ReadTokenOrEnd(file);
  for (CAniStateVertex* v : vertices) {
    if (from_ == nullptr && v->getVType() == source) from_ = v;
    if (to_ == nullptr && v->getVType() == target) to_ = v;
    if (from_ != nullptr && to_ != nullptr) break;
  }
  // A negative or infinite weight would break the cheapest paths: such an
  // edge is kept but never attached.
  if (from_ == nullptr || to_ == nullptr || !std::isfinite(weight_) || weight_ < 0.0)
    return ED_FALSE;
  attached_ = true;
  from_->addEdge(this);
  return ED_TRUE;
}

ErrorData CAniStateEdge::readOut(FILE* file) {
  if (file == nullptr) return ED_TRUE;
  const std::string from = from_ != nullptr ? from_->getVType().t2s() : "Undefined";
  const std::string to = to_ != nullptr ? to_->getVType().t2s() : "Undefined";
  std::fprintf(file, "%27s : %3.1f  -  (%16s) => (%16s)\n", transition_.t2s().c_str(), weight_,
               from.c_str(), to.c_str());
  return ED_TRUE;
}
