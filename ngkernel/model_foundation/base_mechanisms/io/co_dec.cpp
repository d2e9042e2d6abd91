#include "ngkernel/model_foundation/base_mechanisms/io/co_dec.h"

#include <mcrypt.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

namespace {

constexpr std::size_t kIvSize = 16;
constexpr std::size_t kMaxKeySize = 32;

bool readSettings(std::string* key, std::string* iv) {
  const char* k = std::getenv("KORVEL_MODEL_KEY");
  const char* v = std::getenv("KORVEL_MODEL_IV");
  if (!k || !v) return false;
  *key = k;
  *iv = v;
  return !key->empty() && key->size() <= kMaxKeySize && iv->size() == kIvSize;
}

MCRYPT handle(void* module) { return static_cast<MCRYPT>(module); }

}  // namespace

bool CoDec::settingsAvailable() {
  std::string key, iv;
  return readSettings(&key, &iv);
}

const char* CoDec::missingSettingsText() {
  return "cipher settings missing: set the environment variables KORVEL_MODEL_KEY (1 to 32 "
         "characters) and KORVEL_MODEL_IV (16 characters)";
}

CoDec::CoDec() {
  std::string key, iv;
  if (!readSettings(&key, &iv))
    throw ModelBaseException(__FILE__, __LINE__, 4, missingSettingsText());
  MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-128"), nullptr,
                                 const_cast<char*>("cfb"), nullptr);
  if (td == MCRYPT_FAILED) throw ModelBaseException(__FILE__, __LINE__, 4, "");
  if (mcrypt_generic_init(td, key.data(), static_cast<int>(key.size()), iv.data()) < 0) {
    mcrypt_module_close(td);
    throw ModelBaseException(__FILE__, __LINE__, 4, "");
  }
  module_ = td;
}

CoDec::~CoDec() {
  if (!module_) return;
  mcrypt_generic_deinit(handle(module_));
  mcrypt_module_close(handle(module_));
}

// libmcrypt takes int lengths: longer data goes in pieces (the feedback
// state runs on, so pieces do not change the result).
constexpr std::size_t kPiece = std::size_t{1} << 30;

void CoDec::code(char* data, std::size_t size) {
  for (std::size_t done = 0; done < size; done += kPiece) {
    int n = static_cast<int>(std::min(kPiece, size - done));
    if (mcrypt_generic(handle(module_), data + done, n) != 0)
      throw ModelBaseException(__FILE__, __LINE__, 4, "");
  }
}

void CoDec::decode(char* data, std::size_t size) {
  for (std::size_t done = 0; done < size; done += kPiece) {
    int n = static_cast<int>(std::min(kPiece, size - done));
    if (mdecrypt_generic(handle(module_), data + done, n) != 0)
      throw ModelBaseException(__FILE__, __LINE__, 4, "");
  }
}

std::string CoDec::codeString(const std::string& text) {
  std::string out = text;
  code(out.data(), out.size());
  return out;
}

std::string CoDec::decodeString(const std::string& bytes) {
  std::string out = bytes;
  decode(out.data(), out.size());
  return out;
}

}  // namespace NSModelFoundation
