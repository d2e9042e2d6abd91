#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

namespace {

[[noreturn]] void conversionFailed() { throw ModelBaseException(__FILE__, __LINE__, 51, ""); }

}  // namespace

std::basic_string<XMLCh> toXml(const std::string& text) {
  std::basic_string<XMLCh> out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p++;
    if (c < 0x80) {
      out.push_back(static_cast<XMLCh>(c));
      continue;
    }
    int extra;
    unsigned min;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, c &= 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, c &= 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, c &= 0x07, min = 0x10000;
    } else {
      conversionFailed();
    }
    if (end - p < extra) conversionFailed();
    for (int i = 0; i < extra; ++i) {
      unsigned next = *p++;
      if ((next & 0xC0) != 0x80) conversionFailed();
      c = (c << 6) | (next & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) conversionFailed();
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<XMLCh>(0xD800 + (c >> 10)));
      out.push_back(static_cast<XMLCh>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<XMLCh>(c));
    }
  }
  return out;
}

std::basic_string<XMLCh> toXmlName(const std::string& name) {
  std::basic_string<XMLCh> out = toXml(name);
  if (out.size() > 99) conversionFailed();
  return out;
}

std::string fromXml(const XMLCh* text) {
  std::string out;
  if (!text) return out;
  for (const XMLCh* p = text; *p; ++p) {
    unsigned c = *p;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      unsigned low = p[1];
      if (low < 0xDC00 || low > 0xDFFF) conversionFailed();
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++p;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      conversionFailed();
    }
    if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

}  // namespace NSModelFoundation
