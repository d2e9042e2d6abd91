// Escaping of texts for XML attribute values: the XML entities ("&amp;",
// "&apos;", "&lt;", "&gt;", "&quot;" and "<br>" for a line feed), then the
// bytes 1 to 31, 127 and 128 to 254 as "&#<n>;" (numeric table) or
// "##<n>;" (hash table).
#ifndef KORVEL_MISC_XML_CONVERT_H
#define KORVEL_MISC_XML_CONVERT_H

#include <string>
#include <utility>
#include <vector>

class XMLConvert {
 public:
  // The text with every entity character and then every byte of the chosen
  // table (flag false: numeric, true: hash) replaced.
  static std::string convertToXML(const std::string& text, bool flag);
  // The reverse: the entities from last to first ("&amp;" last, so an
  // escaped entity is unescaped once), then the chosen table's texts.
  static std::string convertFromXML(const std::string& text, bool flag);
  // Replaces every occurrence of pattern, left to right, going on behind
  // each replacement (a replacement is never scanned again).
  static void replaceAll(std::string& text, const std::string& pattern,
                         const std::string& replacement);
  // Fills the three tables (once).
  static void initMaps();

 private:
  using Table = std::vector<std::pair<std::string, std::string>>;
  static Table entities_;
  static Table numeric_;
  static Table hash_;
};

#endif  // KORVEL_MISC_XML_CONVERT_H
