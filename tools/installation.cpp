/*
 * Runs a tool's work against an installation folder without changing that folder's master file.
 * RunOnInstallation checks the arguments, makes a PrivateDir, lets UseInstallation write an
 * adapted master file there, and then calls the work. Settings reach the kernel through
 * environment variables, so they hold for the whole process and must be set before the kernel is
 * opened. Failures travel as exceptions up to RunOnInstallation, which turns them into an exit
 * status.
 */
#include "tools/installation.h"

#include <stdlib.h>

#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"

namespace korvel_tools {

namespace fs = std::filesystem;

PrivateDir::PrivateDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
  // and holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

PrivateDir::~PrivateDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing brings out buffered write errors; a failed open also ends up here, since the stream
  // is then already in a failed state.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void UseInstallation(const fs::path& runtime, const fs::path& temp) {
  std::istringstream in(ReadText(runtime / "korvelng.ini"));
  std::ostringstream master;
  std::string line;
  while (std::getline(in, line)) {
    // RUNTIME must be the whole first word: "RUNTIME x" is replaced, while "RUNTIMES x" has 'S' at
    // index 7 and is copied unchanged.
    if (line.rfind("RUNTIME", 0) == 0 && (line.size() == 7 || line[7] == ' ' || line[7] == '\t')) {
      master << "RUNTIME \"" << runtime.string() << "\"\n";
    } else {
      master << line << "\n";
    }
  }
  WriteText(temp / "korvelng.ini", master.str());
  WriteText(temp / "LogLevels", "Errors NO\n");
  setenv("KORVELNG_INI_FILE", (temp / "korvelng.ini").c_str(), 1);
  setenv("TEMP", temp.c_str(), 1);
}

int RunOnInstallation(int argc, char** argv, const std::string& program,
                      const std::function<void(const fs::path& runtime)>& work) {
  if (argc != 3 || std::string(argv[1]) != "--runtime") {
    std::cerr << "usage: " << program << " --runtime DIR\n";
    return 2;
  }
  try {
    const fs::path runtime = fs::absolute(argv[2]).lexically_normal();
    if (!fs::is_regular_file(runtime / "korvelng.ini")) {
      std::cerr << program << ": no korvelng.ini in " << runtime.string() << "\n";
      return 2;
    }
    PrivateDir temp(program);
    UseInstallation(runtime, temp.path());
    work(runtime);
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

void UseRunCipher() {
  std::random_device device;
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  auto text = [&](int n) {
    std::string t;
    // sizeof counts the closing null, so 63 - 1 gives indexes 0 to 61.
    for (int i = 0; i < n; ++i) t += alphabet[device() % (sizeof alphabet - 1)];
    return t;
  };
  setenv("KORVEL_MODEL_KEY", text(32).c_str(), 1);
  setenv("KORVEL_MODEL_IV", text(16).c_str(), 1);
}

void SaveDataSetPlain(long man, const fs::path& temp, const fs::path& path, long type) {
  // Each call reuses this one name, so calls sharing a folder must not overlap.
  const fs::path coded = temp / "coded";
  const long result = KVS_SaveDataSet(man, coded.c_str(), type);
  if (result != KVSERR_OK) {
    throw std::runtime_error("saving " + path.filename().string() +
                             " failed: " + std::to_string(result));
  }
  NSModelFoundation::ModelFile file(coded.string());
  file.getRootNode();
  file.saveDocument(path.string(), NSModelFoundation::ModelFile::Plain, true);
}

}  // namespace korvel_tools
