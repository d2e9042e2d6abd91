// A private temporary directory (mode 0700, made by mkdtemp in the directory
// TEMP names, else TMPDIR, else /tmp), removed with everything in it when
// the object goes.  Files inside are made by mkstemp, so no name is ever
// guessed or shared.
#ifndef KORVEL_BASE_PRIVATEDIR_H
#define KORVEL_BASE_PRIVATEDIR_H

#include <string>

class PrivateTempDir {
 public:
  // `stem` names the directory ("korvel-<stem>-XXXXXX").
  explicit PrivateTempDir(const char* stem);
  ~PrivateTempDir();
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;
  // Empty when the directory could not be made.
  const std::string& path() const { return path_; }
  // A new empty file inside ("<stem>XXXXXX"); empty on failure.
  std::string newFile(const char* stem) const;

 private:
  std::string path_;
};

#endif  // KORVEL_BASE_PRIVATEDIR_H
