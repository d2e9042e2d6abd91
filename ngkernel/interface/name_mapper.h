// Translation of the names that an external object's data use for body
// parts and points into names of the manikin it is attached to: names the
// caller lists are replaced by the listed manikin names, every other name is
// qualified with a prefix (usually the object's name and ".").  The lookups
// of the base class try the mapped name first and then the name as given.
#ifndef KORVEL_NGKERNEL_INTERFACE_NAME_MAPPER_H
#define KORVEL_NGKERNEL_INTERFACE_NAME_MAPPER_H

#include <map>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/object_name_mapper.h"

namespace NSKorvel {
namespace NSInterface {

class NameMapper : public NSModelFoundation::ObjectNameMapper {
 public:
  // Keeps the manikin; copies the prefix and the map.
  NameMapper(NSModelFoundation::BasicManikin& manikin, const std::string& prefix,
             const std::map<std::string, std::string>& names)
      : NSModelFoundation::ObjectNameMapper(manikin), prefix_(prefix), map_(names) {}

  // The mapped value of a listed name (an empty value stays empty), else
  // the prefix directly followed by the name.
  std::string mapName(const std::string& name) const override;
  NameMapper* clone() const override { return new NameMapper(*this); }

  const std::string& getPrefix() const { return prefix_; }

 private:
  std::string prefix_;
  std::map<std::string, std::string> map_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_NAME_MAPPER_H
