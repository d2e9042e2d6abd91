// What the generator's kernel programs share: a private temporary folder,
// whole-file text reading and writing, and pointing the kernel at an
// installation folder.
#ifndef KORVEL_TOOLS_INSTALLATION_H
#define KORVEL_TOOLS_INSTALLATION_H

#include <filesystem>
#include <string>

namespace korvel_tools {

// A private temporary folder, removed with everything in it at the end.
class PrivateDir {
 public:
  // `prefix` begins the folder's name below the system's temporary folder.
  explicit PrivateDir(const std::string& prefix);
  ~PrivateDir();
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// std::runtime_error when the file cannot be read or written.
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

// Points the kernel at `runtime`: its master file korvelng.ini with RUNTIME
// replaced by the folder, written into `temp`, which also becomes the
// kernel's $TEMP.  Error logging is switched off.
void UseInstallation(const std::filesystem::path& runtime, const std::filesystem::path& temp);

}  // namespace korvel_tools

#endif  // KORVEL_TOOLS_INSTALLATION_H
