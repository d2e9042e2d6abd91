// smc_probe: a small program that the external-program actions start in
// tests and in the shipped action file.  It writes to standard output, one
// per line, each argument it was given ("arg=<word>"), its working
// directory ("cwd=<path>") and each environment variable named by an
// option "--env NAME" ("env:NAME=<value>", or "env:NAME unset"), and exits
// with the code of an option "--exit N" (0 without).  Its own options are
// not echoed as arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  int code = 0;
  std::vector<std::string> names;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--env") == 0 && k + 1 < argc) {
      names.push_back(argv[++k]);
    } else if (std::strcmp(argv[k], "--exit") == 0 && k + 1 < argc) {
      code = std::atoi(argv[++k]);
    } else {
      std::printf("arg=%s\n", argv[k]);
    }
  }
  std::vector<char> dir(4096);
  std::printf("cwd=%s\n", getcwd(dir.data(), dir.size()) ? dir.data() : "");
  for (const std::string& name : names) {
    const char* value = std::getenv(name.c_str());
    if (value)
      std::printf("env:%s=%s\n", name.c_str(), value);
    else
      std::printf("env:%s unset\n", name.c_str());
  }
  return std::fflush(stdout) == 0 ? code : 1;
}
