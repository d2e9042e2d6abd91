// What the generator's kernel programs share: a private temporary folder,
// whole-file text reading and writing, pointing the kernel at an
// installation folder, and saving data sets as plain model files.
#ifndef KORVEL_TOOLS_INSTALLATION_H
#define KORVEL_TOOLS_INSTALLATION_H

#include <filesystem>
#include <functional>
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

// The main program of a generator program called "<program> --runtime DIR":
// checks the arguments and that DIR holds korvelng.ini, points the kernel at
// DIR with a private temporary folder, and runs `work` with DIR.  Returns
// the exit status: 0 on success, 2 on a usage error, 1 when `work` throws
// (the reason on standard error).
int RunOnInstallation(int argc, char** argv, const std::string& program,
                      const std::function<void(const std::filesystem::path& runtime)>& work);

// The flat interface writes enciphered model files; the installation's are
// plain.  Makes up cipher settings for this run (forgotten with it).
void UseRunCipher();

// The data set of the kind `type` of the manikin `man` as a plain model file
// at `path`, through an enciphered copy in `temp`.  std::runtime_error when
// the kernel cannot save it.
void SaveDataSetPlain(long man, const std::filesystem::path& temp,
                      const std::filesystem::path& path, long type);

}  // namespace korvel_tools

#endif  // KORVEL_TOOLS_INSTALLATION_H
