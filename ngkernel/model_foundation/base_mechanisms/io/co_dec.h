// The cipher of enciphered model files: AES-128 (Rijndael, 128-bit blocks)
// in 8-bit cipher feedback mode, through libmcrypt ("rijndael-128", "cfb").
// One CoDec enciphers or deciphers one continuous byte stream; chunk
// boundaries do not matter.
//
// The key and the initialisation vector are settings of the installation:
// the environment variables KORVEL_MODEL_KEY (1 to 32 characters, filled with
// zero bytes up to the cipher's key size) and KORVEL_MODEL_IV (16
// characters).  Without them, or when the cipher fails, ModelBaseException 4.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CO_DEC_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CO_DEC_H

#include <string>

namespace NSModelFoundation {

class CoDec {
 public:
  CoDec();
  ~CoDec();
  CoDec(const CoDec&) = delete;
  CoDec& operator=(const CoDec&) = delete;

  std::string codeString(const std::string& text);
  std::string decodeString(const std::string& bytes);
  // In place, for the streams.
  void code(char* data, std::size_t size);
  void decode(char* data, std::size_t size);

  // True when the installation provides a usable key and vector.
  static bool settingsAvailable();
  // The additional text of the error when they are missing.
  static const char* missingSettingsText();

 private:
  void* module_ = nullptr;  // MCRYPT
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CO_DEC_H
