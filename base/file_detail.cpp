#include "base/file_detail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace file_detail {

int CreateBeside(const std::string& path, std::string* temp_name) {
  std::string name = path + ".XXXXXX";
  const int fd = mkostemp(&name[0], O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  mode_t mode;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(name.c_str());
    errno = error;
    return -1;
  }
  *temp_name = name;
  return fd;
}

bool CommitBeside(const std::string& temp_name, const std::string& path, bool ok) {
  if (ok && std::rename(temp_name.c_str(), path.c_str()) == 0) return true;
  const int error = errno;
  unlink(temp_name.c_str());
  errno = error;
  return false;
}

}  // namespace file_detail
