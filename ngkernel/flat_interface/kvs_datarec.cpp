#include "ngkernel/flat_interface/kvs_datarec.h"

#include <cstdint>
#include <cstring>

#include "base/memory.h"
#include "ngkernel/flat_interface/kvs_error.h"

using NSKorvel::NSInterface::InterfaceException;

namespace {

const char* const kModule = "KvsDataRec";
constexpr std::size_t kWord = 8;

}  // namespace

const KvsDataRec& KvsDataRec::getInstance() {
  static const KvsDataRec instance;
  return instance;
}

void KvsDataRec::clear(tDataRecord& out) const { out = tDataRecord{}; }

void KvsDataRec::fill(tDataRecord& out, bool allocate, long count, const long* items,
                      const std::string& text) const {
  int32_t* copy = nullptr;
  double* buffer = nullptr;
  const std::size_t units = text.size() / kWord + (text.size() % kWord != 0 ? 1 : 0);
  if (allocate) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    copy = static_cast<int32_t*>(MemAllocF2(n * sizeof(int32_t), __FILE__, __LINE__));
    if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
    buffer = static_cast<double*>(MemAllocF2(units * kWord, __FILE__, __LINE__));
    if (!buffer) {
      MemFreeF2(reinterpret_cast<void**>(&copy), __FILE__, __LINE__);
      KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
    }
    for (std::size_t i = 0; i < n; ++i) copy[i] = static_cast<int32_t>(items[i]);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer);
    std::memcpy(bytes, text.data(), text.size());
    std::memset(bytes + text.size(), 0, units * kWord - text.size());
  }
  clear(out);
  out.intCapacity = count;
  out.intCount = static_cast<int>(count);
  out.ints = copy;
  out.wordCapacity = static_cast<long>(units);
  out.wordCount = static_cast<int>(units);
  out.words = buffer;
  out.tailBytes = static_cast<long>(text.size() % kWord);
}

void KvsDataRec::check(const tDataRecord& r) const {
  const bool shape = r.intCount == 2 && r.ints && r.floatCount == 0 && !r.floats &&
                     r.doubleCount == 0 && !r.doubles && r.wordCount > 0 && r.words;
  if (!shape) KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
  // The stated length must lie within the last word given, so that the
  // text is read from the caller's words and from nothing beyond them.
  const long long length = r.ints[1];
  const long long words = r.wordCount;
  if (length <= static_cast<long long>(kWord) * (words - 1) ||
      length > static_cast<long long>(kWord) * words ||
      r.tailBytes != static_cast<long>(length % static_cast<long long>(kWord))) {
    KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
  }
}

std::string KvsDataRec::getText(const tDataRecord& record) const {
  return std::string(reinterpret_cast<const char*>(record.words),
                     static_cast<std::size_t>(record.ints[1]));
}
