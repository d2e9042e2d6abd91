#include "misc/env_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/env.h"
#include "base/host.h"

namespace {

// A value that still refers to a variable after this many expansions holds
// a cycle of references.
constexpr int kMaxExpansions = 100;
// Longest value a pair may expand to: references of references would
// otherwise multiply a small file into gigabytes.
constexpr std::size_t kMaxValueLength = 65536;

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads the next white-space separated word from text at *pos.  False when
// the end of the text is reached before or right after the word (a word
// must be followed by white space to count).
bool nextWord(const std::string& text, std::size_t* pos, std::string* word) {
  std::size_t i = *pos;
  while (i < text.size() && isBlank(text[i])) ++i;
  std::size_t start = i;
  while (i < text.size() && !isBlank(text[i])) ++i;
  *word = text.substr(start, i - start);
  *pos = i;
  return i < text.size();
}

// Replaces every "$NAME" of the value of `variable` by that variable's
// value; 0, or 10 with the message.
int expand(const std::string& file_name, const std::string& variable, std::string* value,
           std::string* message) {
  for (int expansions = 0;; ++expansions) {
    std::size_t dollar = value->find('$');
    if (dollar == std::string::npos) return 0;
    std::size_t end = value->find_first_of("\\/.\"", dollar + 1);
    if (end == std::string::npos) end = value->size();
    std::string name = value->substr(dollar + 1, end - dollar - 1);
    if (expansions >= kMaxExpansions) {
      *message = file_name + " contains a cyclic reference to " + name + ". Exiting...\n";
      return 10;
    }
    const char* replacement = name.empty() ? nullptr : std::getenv(name.c_str());
    if (!replacement) {
      *message =
          file_name + " contains a reference to an undefined variable " + name + ". Exiting...\n";
      return 10;
    }
    value->replace(dollar, end - dollar, replacement);
    if (value->size() > kMaxValueLength) {
      *message = file_name + " contains a value of " + variable + " that is too long. Exiting...\n";
      return 10;
    }
  }
}

}  // namespace

int EnvSetup_ApplyText(const std::string& file_name, const std::string& text,
                       std::string* message) {
  std::size_t pos = 0;
  for (;;) {
    std::string name, value;
    if (!nextWord(text, &pos, &name) || !nextWord(text, &pos, &value)) return 0;
    // The value's first and last characters are its quotes.
    value = value.size() > 2 ? value.substr(1, value.size() - 2) : std::string();
    if (int status = expand(file_name, name, &value, message)) return status;
    // A name the system refuses (empty, holding "=") changes nothing.
    if (!value.empty())
      setenv(name.c_str(), value.c_str(), 0);
    else
      unsetenv(name.c_str());
  }
}

int EnvSetup_Run(std::string* message) {
  setenv("KORVEL_PID", std::to_string(BaseGetProcessID()).c_str(), 1);
  setenv("SYSTEM", "i386nt40", 0);

  std::string file_name;
  if (const char* ini = std::getenv("KORVEL_INI_FILE")) {
    file_name = ini;
  } else {
    char root[500];
    if (EnvGet("KORVEL_ROOT", root, sizeof root) != 0) {
      *message = "KORVEL_INI_FILE is not set. Exiting...\n";
      return 10;
    }
    file_name = std::string(root) + "/runtime/korvel.ini";
  }

  // Only a regular file is read (opened without waiting, as a pipe would
  // make it wait): reading must not go on as if the file were empty.
  std::string text;
  bool readable = false;
  int fd = open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      char buffer[4096];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
      readable = n == 0;
    }
    close(fd);
  }
  if (!readable) {
    *message = file_name + " cannot be opened. Exiting...\n";
    return 10;
  }
  return EnvSetup_ApplyText(file_name, text, message);
}

EnvSetup::EnvSetup() {
  std::string message;
  if (EnvSetup_Run(&message) != 0) {
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(10);
  }
}

namespace {
const EnvSetup g_env_setup;
}
