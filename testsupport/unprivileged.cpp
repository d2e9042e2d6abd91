/*
 * Splits a test in two processes: the parent hands over the paths, forks and waits, while the
 * child drops its ids and answers through its exit status. ForkUnprivileged returns in both, so
 * the child must go on to EndUnprivileged and the parent to WaitUnprivileged.
 */
#include "testsupport/unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace korvel_test {
namespace detail {

namespace {

void Unprivileged(uid_t* uid, gid_t* gid) {
  *uid = 65534;
  *gid = 65534;
  if (const struct passwd* pw = getpwnam("nobody")) {
    *uid = pw->pw_uid;
    *gid = pw->pw_gid;
  }
}

bool HandOver(const std::string& path, uid_t uid, gid_t gid) {
  namespace fs = std::filesystem;
  if (lchown(path.c_str(), uid, gid) != 0) return false;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to a directory ends here and its target is
  // not walked.
  if (!fs::is_directory(fs::symlink_status(path, ec))) return true;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (lchown(it->path().c_str(), uid, gid) != 0) return false;
  return !ec;
}

}  // namespace

bool IsSuperuser() { return geteuid() == 0; }

int ForkUnprivileged(const std::vector<std::string>& paths) {
  uid_t uid;
  gid_t gid;
  Unprivileged(&uid, &gid);
  for (const std::string& path : paths) {
    if (!HandOver(path, uid, gid)) {
      std::fprintf(stderr, "RunUnprivileged: cannot hand %s to uid %d\n", path.c_str(),
                   static_cast<int>(uid));
      return -1;
    }
  }
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("RunUnprivileged: fork");
    return -1;
  }
  if (pid > 0) return static_cast<int>(pid);
  // The groups go first: once setuid has dropped the superuser, setgroups and setgid would be
  // refused.
  if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || setuid(0) == 0 ||
      geteuid() == 0) {
    std::fprintf(stderr, "RunUnprivileged: cannot give up the superuser's ids\n");
    std::fflush(stderr);
    _exit(2);
  }
  return 0;
}

bool WaitUnprivileged(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child killed by a signal has no exit status and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void EndUnprivileged() {
  const bool failed = testing::Test::HasFailure();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(failed ? 1 : 0);
}

}  // namespace detail
}  // namespace korvel_test
