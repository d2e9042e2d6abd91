/*
 * Loads the adjustment parameters into a map by gender on the first request and answers later
 * requests from that map.
 */
#include "ngkernel/common_code/anthropometry/corpulence_adj_params.h"

#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

namespace NSKorvel {

using NSModelFoundation::IModelNode;

const CorpulenceAdjParams::tCorpulenceAdjParams* CorpulenceAdjParams::getParams(
    const std::string& gender) {
  // An empty map is the only sign that nothing has been read, so after a failure the next call
  // tries the file again.
  if (params_.empty()) {
    try {
      std::string path;
      if (!NSModelFoundation::PathMap::findFile("SEATS", "CorpulenceAdjParams", &path)) {
        return nullptr;
      }
      NSModelFoundation::ModelFile file(path);
      // If this throws halfway, the handler empties the map, so a partly read table is never used.
      restore(file.getTopNode());
    } catch (...) {
      // No adjustment, no report.
      params_.clear();
      return nullptr;
    }
  }
  auto it = params_.find(gender);
  // The pointer leads into the map and becomes invalid when restore clears it.
  return it == params_.end() ? nullptr : &it->second;
}

void CorpulenceAdjParams::restore(const IModelNode& node) {
  params_.clear();
  for (const IModelNode& member : node.getMemberNodes("Params")) restoreParams(member);
}

void CorpulenceAdjParams::restoreParams(const IModelNode& node) {
  tCorpulenceAdjParams params;
  const std::string gender = node.getStringAttribute("Gender");
  const IModelNode y = node.getMemberNode("YParams");
  params.BMILower = y.getDoubleAttribute("BMILower");
  params.BMIUpper = y.getDoubleAttribute("BMIUpper");
  params.OffsetLower = y.getDoubleAttribute("OffsetLower");
  params.OffsetUpper = y.getDoubleAttribute("OffsetUpper");
  const IModelNode x = node.getMemberNode("XParams");
  params.W1 = x.getDoubleAttribute("W1");
  params.W2 = x.getDoubleAttribute("W2");
  params_[gender] = params;
}

}  // namespace NSKorvel
