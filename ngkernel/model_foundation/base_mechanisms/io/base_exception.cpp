#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

namespace NSModelFoundation {

BaseException::BaseException(const std::string& file, int line) : file_(file), line_(line) {}

BaseException::~BaseException() = default;

std::string BaseException::convertInteger(int value) const {
  try {
    return std::to_string(value);
  } catch (...) {
    return " (create string from integer -> MEMORY ERROR, new failed !!) ";
  }
}

std::string BaseException::getErrorMessage(const std::string& message_file_name, int error) const {
  std::string path;
  if (!PathMap::findFile("ERR_MSG", message_file_name, &path))
    return "NO ERROR MESSAGE AVAILABLE, BECAUSE PATH TO MESSAGE FILE IS INVALID!!!";
  std::ifstream in(path);
  if (!in) return "NO ERROR MESSAGE AVAILABLE, BECAUSE MESSAGE FILE WAS NOT FOUND!!!";
  const std::string key = convertInteger(error) + ":";
  // Words are runs of non-white-space, at most 127 characters; a longer run
  // reads as several words.
  auto next_word = [&in](std::string* word) -> bool {
    in >> std::ws;
    word->clear();
    int c;
    while (word->size() < 127 && (c = in.peek()) != EOF && !std::isspace(c)) {
      word->push_back(static_cast<char>(c));
      in.get();
    }
    return !word->empty();
  };
  std::string word;
  bool found = false;
  while (next_word(&word)) {
    if (word == key) {
      found = true;
      break;
    }
  }
  if (!found) return "NO ERROR MESSAGE AVAILABLE, BECAUSE ERROR NUMBER WAS NOT FOUND";
  if (!next_word(&word) || word[0] != '"') return "";
  std::string message = word;
  if (word.find('"', 1) != std::string::npos) return message;
  while (next_word(&word)) {
    message += " " + word;
    if (word.find('"') != std::string::npos) break;
  }
  return message;
}

void BaseException::announce(const std::string& message_text, bool developer_mode) const noexcept {
  try {
    const std::string place = "Exception in file " + file_ + ", line ";
    if (developer_mode) {
      std::cout << place << line_ << std::endl;
      std::cout << message_text << std::endl;
    }
    if (Log* log = Log::tryInstance()) {
      if (log->isEnabled(log->getLogLevelId("Errors")))
        log->getStream() << place << line_ << ". " << message_text << std::endl;
    } else if (!Log::isClosed()) {
      std::cerr << place << line_ << ". " << message_text << std::endl;
    }
  } catch (...) {
    // Reporting must never turn one error into another.
  }
}

}  // namespace NSModelFoundation
