// Logical directory names of the installation.  The path master file
// (korvelng.ini) assigns a directory to every logical name; it is read once
// per process, on first use.
//
// The master file is named by KORVELNG_INI_FILE, else it is
// $KORVEL_ROOT/runtime/korvelng.ini; without KORVEL_ROOT the root becomes
// the working directory followed by "/korvel" and KORVEL_ROOT is set to it.
// Not finding the installation ends the process with exit code 42 and a
// "FATAL ERROR: ..." line on standard error.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_PATH_MAP_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_PATH_MAP_H

#include <istream>
#include <map>
#include <string>

namespace NSModelFoundation {

class PathMap {
 public:
  // The directory of a logical name; ModelBaseException 42 (the name) when
  // the master file does not define it, 35 when the master file has a pair
  // that cannot be handled (an unknown or endless reference, or a value
  // expanding beyond 64 KiB).
  static std::string getDir(const std::string& logical_name);
  // The directory, "/" and the file name.
  static std::string getFile(const std::string& logical_name, const std::string& file_name);

  // The same lookup for the exceptions and the log: never ends the process
  // and never throws; false when the installation or the name is missing.
  static bool findFile(const std::string& logical_name, const std::string& file_name,
                       std::string* path) noexcept;

  // Forgets the map; the next use reads the master file again (for programs
  // and tests that change the installation's environment).
  static void reset();

 private:
  PathMap();
  static const PathMap& load();
  static const PathMap& getMap();
  void readMasterFile(std::istream& in);
  std::string expand(const std::string& value) const;

  std::map<std::string, std::string> map_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_PATH_MAP_H
