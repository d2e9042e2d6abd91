// The name mapper of external objects.
#include "ngkernel/interface/name_mapper.h"

namespace NSKorvel {
namespace NSInterface {

std::string NameMapper::mapName(const std::string& name) const {
  const auto hit = map_.find(name);
  if (hit != map_.end()) return hit->second;
  return prefix_ + name;
}

}  // namespace NSInterface
}  // namespace NSKorvel
