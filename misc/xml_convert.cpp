#include "misc/xml_convert.h"

#include <cstdio>

XMLConvert::Table XMLConvert::entities_;
XMLConvert::Table XMLConvert::numeric_;
XMLConvert::Table XMLConvert::hash_;

void XMLConvert::initMaps() {
  if (!hash_.empty()) return;
  entities_ = {{"&", "&amp;"}, {"'", "&apos;"},  {"<", "&lt;"},
               {">", "&gt;"},  {"\"", "&quot;"}, {"\n", "<br>"}};
  // Ordered by the byte read as a signed character: 128 to 254, 1 to 31, 127.
  for (int signed_value = -128; signed_value <= 127; ++signed_value) {
    const int v = static_cast<unsigned char>(static_cast<char>(signed_value));
    if (v < 1 || v > 254 || (signed_value >= 32 && v != 127)) continue;
    char text[16];
    const std::string byte(1, static_cast<char>(v));
    std::snprintf(text, sizeof text, "&#%d;", v);
    numeric_.emplace_back(byte, text);
    std::snprintf(text, sizeof text, "##%d;", v);
    hash_.emplace_back(byte, text);
  }
}

void XMLConvert::replaceAll(std::string& text, const std::string& pattern,
                            const std::string& replacement) {
  if (pattern.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(pattern, pos)) != std::string::npos) {
    text.replace(pos, pattern.size(), replacement);
    pos += replacement.size();
  }
}

std::string XMLConvert::convertToXML(const std::string& text, bool flag) {
  initMaps();
  std::string result = text;
  for (const auto& [character, entity] : entities_) replaceAll(result, character, entity);
  for (const auto& [byte, code] : flag ? hash_ : numeric_) replaceAll(result, byte, code);
  return result;
}

std::string XMLConvert::convertFromXML(const std::string& text, bool flag) {
  initMaps();
  std::string result = text;
  for (auto it = entities_.rbegin(); it != entities_.rend(); ++it)
    replaceAll(result, it->second, it->first);
  for (const auto& [byte, code] : flag ? hash_ : numeric_) replaceAll(result, code, byte);
  return result;
}
