// Message file access: opening, positioning, exact reads and writes, and
// 32-bit little-endian integers.
#include <cstdio>

#include "base/msgfile.h"

std::FILE* MsgFileOpen(const char* name, int mode) {
  static const char* const kModes[] = {nullptr, "rb", "wb+", "ab", "wb+"};
  if (!name || mode < 1 || mode > 4) {
    SetBSXresult(FILE_E_PARAM);
    return nullptr;
  }
  std::FILE* f = std::fopen(name, kModes[mode]);
  SetBSXresult(f ? BSX_NORMAL : FILE_E_OPEN);
  return f;
}

int MsgFileSetPos(std::FILE* file, const long* offset, int origin) {
  int whence;
  switch (origin) {
    case 1:
      whence = SEEK_SET;
      break;
    case 2:
      whence = SEEK_CUR;
      break;
    case 4:
      whence = SEEK_END;
      break;
    default:
      return BsxReturn(FILE_E_PARAM);
  }
  if (!file || !offset || std::fseek(file, *offset, whence) != 0) return BsxReturn(FILE_E_READ);
  return BsxReturn(BSX_NORMAL);
}

int MsgFileRead(std::FILE* file, void* buffer, const std::size_t* length) {
  if (!file || !buffer || !length || std::fread(buffer, 1, *length, file) != *length)
    return BsxReturn(FILE_E_READ);
  return BsxReturn(BSX_NORMAL);
}

int MsgFileWrite(std::FILE* file, const void* buffer, const std::size_t* length) {
  if (!file || !buffer || !length || std::fwrite(buffer, 1, *length, file) != *length)
    return BsxReturn(FILE_E_WRITE);
  return BsxReturn(BSX_NORMAL);
}

int MsgFileAtEOF(std::FILE* file) { return file && std::feof(file) ? 1 : 0; }

int MsgFileClose(std::FILE* file) {
  if (!file || std::fclose(file) != 0) return BsxReturn(FILE_E_CLOSE);
  return BsxReturn(BSX_NORMAL);
}

std::uint32_t UlongFromBytes(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void UlongToBytes(std::uint32_t value, unsigned char* b) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
}

int ReadUlong(std::FILE* file, std::uint32_t* value) {
  unsigned char b[4];
  const std::size_t n = sizeof b;
  if (!value || MsgFileRead(file, b, &n) != 0) return -1;
  *value = UlongFromBytes(b);
  return 0;
}

int WriteUlong(std::FILE* file, std::uint32_t value) {
  unsigned char b[4];
  UlongToBytes(value, b);
  const std::size_t n = sizeof b;
  return MsgFileWrite(file, b, &n);
}

long* MsgGetMsgInFilePosPtr() {
  static long position = 0;
  return &position;
}

long* MsgGetMsgOutFilePosPtr() {
  static long position = 0;
  return &position;
}
