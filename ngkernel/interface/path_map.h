// The object-interface face of the installation's logical directories.
#ifndef KORVEL_NGKERNEL_INTERFACE_PATH_MAP_H
#define KORVEL_NGKERNEL_INTERFACE_PATH_MAP_H

#include <string>

namespace NSKorvel {
namespace NSInterface {

// Kernel errors pass as they are (an unknown key: the model foundation's
// error 42).
class IPathMap {
 public:
  // The directory configured for the key.
  static std::string getDir(const std::string& key);
  // That directory, "/" and the file name (this port keeps "/" as the
  // separator, so the path opens as it is).
  static std::string getFile(const std::string& key, const std::string& file_name);
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_PATH_MAP_H
