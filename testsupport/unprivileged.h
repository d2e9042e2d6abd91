// Test helper: runs a piece of a test as a user without privileges, so that
// tests of refused permissions also run where the tests run as the superuser
// (as they do in CI), who is refused nothing.
#ifndef KORVEL_TESTSUPPORT_UNPRIVILEGED_H
#define KORVEL_TESTSUPPORT_UNPRIVILEGED_H

#include <string>
#include <vector>

namespace korvel_test {

// Runs `body`.  In a process of an ordinary user it runs right here.  In a
// process of the superuser the files and directories under `paths` are
// handed to the user "nobody" (uid and gid 65534 when there is no such
// entry), and `body` runs in a forked child that has given up the
// superuser's ids for good (setgroups, setgid, setuid; it checks that
// setuid(0) then fails).  Expectations that fail in the child are printed
// there; the result is false when one failed or the child did not end
// normally.  `body` must not leave the child by an exception.
template <class Body>
bool RunUnprivileged(const std::vector<std::string>& paths, Body body);

// Implementation details, shared with the template below.
namespace detail {
// Hands `paths` (recursively, links themselves) to the unprivileged user and
// forks.  Returns the child's pid in the parent, 0 in the child (running as
// the unprivileged user), -1 after a failure (printed).
int ForkUnprivileged(const std::vector<std::string>& paths);
// In the parent: waits for the child; true when it ended with status 0.
bool WaitUnprivileged(int pid);
// In the child: ends it with 0 when no expectation failed, else 1.
[[noreturn]] void EndUnprivileged();
bool IsSuperuser();
}  // namespace detail

template <class Body>
bool RunUnprivileged(const std::vector<std::string>& paths, Body body) {
  if (!detail::IsSuperuser()) {
    body();
    return true;
  }
  const int pid = detail::ForkUnprivileged(paths);
  if (pid < 0) return false;
  if (pid == 0) {
    body();
    detail::EndUnprivileged();
  }
  return detail::WaitUnprivileged(pid);
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_UNPRIVILEGED_H
