// The instance count of IGES files: subfigures, arrays and rings built
// here entity by entity, whose counts follow from how they were built, and
// the forty-deep nesting of the fuzz corpus.
#include "geom/iges_expansion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvel_source_dir.h"

namespace KORVEL_UNITY_ID {

// One entity: its type and its parameters after the type number (without
// the closing ';').
struct Entry {
  int type;
  std::string parameters;
};

// The entities as an IGES file in fixed form: each entity's directory
// entry is two lines (sequence numbers 2k-1 and 2k), its parameters one
// line per 64 columns naming the entry.
std::string Iges(const std::vector<Entry>& entries, const std::string& global = ",,;",
                 char delimiter = ',') {
  auto line = [](std::string text, char section, int number) {
    text.resize(72, ' ');
    char tail[16];
    std::snprintf(tail, sizeof tail, "%c%7d\n", section, number);
    return text + tail;
  };
  std::string d, p;
  int pLine = 1;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const int sequence = static_cast<int>(2 * k + 1);
    const std::string text =
        std::to_string(entries[k].type) + delimiter + entries[k].parameters + ";";
    const int first = pLine;
    for (std::size_t at = 0; at < text.size(); at += 64) {
      char owner[16];
      std::snprintf(owner, sizeof owner, "%8d", sequence);
      std::string chunk = text.substr(at, 64);
      chunk.resize(64, ' ');
      p += line(chunk + owner, 'P', pLine++);
    }
    char fields[80];
    std::snprintf(fields, sizeof fields, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", entries[k].type, first, 0,
                  0, 0, 0, 0, 0, "00000000");
    d += line(fields, 'D', sequence);
    std::snprintf(fields, sizeof fields, "%8d%8d%8d%8d%8d", entries[k].type, 0, 0, pLine - first,
                  0);
    d += line(fields, 'D', sequence + 1);
  }
  return line("built by the test", 'S', 1) + line(global, 'G', 1) + d + p +
         line("S      1G      1", 'T', 1);
}

IgesExpansion Scan(const std::string& text) {
  std::istringstream in(text);
  return ScanIgesExpansion(in);
}

// Definitions nested `depth` deep, each placing the next twice, the
// innermost holding one line, and one instance of the outermost.
std::vector<Entry> Nested(int depth) {
  std::vector<Entry> e;
  for (int level = 0; level < depth; ++level) {
    const int self = static_cast<int>(2 * e.size() + 1);
    e.push_back({308, "0,2HS" + std::to_string(level) + ",2," + std::to_string(self + 2) + "," +
                          std::to_string(self + 2)});
    e.push_back({408, std::to_string(self + 4) + ",0.,0.,0.,1."});
  }
  e.back() = {110, "0.,0.,0.,10.,0.,0."};
  e.push_back({408, "1,0.,0.,0.,1."});
  return e;
}

TEST(IgesExpansionTest, CountsWhatTheInstancesPlace) {
  const std::string line = "0.,0.,0.,1.,0.,0.";
  const struct {
    const char* what;
    std::vector<Entry> entries;
    std::uint64_t entities;
  } kCases[] = {
      {"two lines, no instances", {{110, line}, {110, line}}, 2},
      // Definition S1 holds three lines and is placed twice.
      {"a definition placed twice",
       {{308, "0,2HS1,3,7,9,11"},
        {408, "1,1.,0.,0.,1."},
        {408, "1,2.,0.,0.,1."},
        {110, line},
        {110, line},
        {110, line}},
       6},
      // The name holds the delimiters: a Hollerith string is one parameter.
      {"a name with commas and a semicolon",
       {{308, "0,5HA,B;C,1,5"}, {408, "1,0.,0.,0.,1."}, {110, line}},
       1},
      {"a 3 x 4 array of a line", {{412, "3,1.,0.,0.,0.,3,4,1.,1.,0.,0,0"}, {110, line}}, 12},
      {"a circular array of five of a two-line definition",
       {{414, "3,5,0.,0.,0.,1.,0.,1.,0,0"}, {308, "0,1HC,2,5,7"}, {110, line}, {110, line}},
       10},
      {"an instance of no entity", {{408, "99,0.,0.,0.,1."}, {110, line}}, 1},
      {"twenty levels of two", Nested(20), std::uint64_t{1} << 20},
      {"forty levels of two", Nested(40), std::uint64_t{1} << 40},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const IgesExpansion e = Scan(Iges(c.entries));
    EXPECT_EQ(e.entities, c.entities);
    EXPECT_EQ(e.ring, 0);
  }
  // Another parameter delimiter, named in the global section.
  const IgesExpansion slash = Scan(
      Iges({{412, "3/1./0./0./0./2/2/1./1./0./0/0"}, {110, "0./0./0./1./0./0."}}, "1H//1H;;", '/'));
  EXPECT_EQ(slash.entities, 4u) << "a 412 with its fields read at '/'";
}

// A definition that places itself, directly or through another, is a
// ring whose expansion never ends: the scan names an entity of it.
TEST(IgesExpansionTest, FindsDefinitionsThatPlaceThemselves) {
  const std::string line = "0.,0.,0.,1.,0.,0.";
  const IgesExpansion direct = Scan(
      Iges({{308, "0,1HR,2,3,5"}, {408, "1,0.,0.,0.,1."}, {110, line}, {408, "1,0.,0.,0.,1."}}));
  EXPECT_TRUE(direct.ring == 1 || direct.ring == 3) << direct.ring;
  const IgesExpansion through = Scan(Iges(
      {{408, "3,0.,0.,0.,1."}, {308, "0,1HA,1,5"}, {408, "7,0.,0.,0.,1."}, {308, "0,1HB,1,3"}}));
  EXPECT_NE(through.ring, 0);
  std::istringstream none("");
  EXPECT_EQ(ScanIgesExpansion(none).entities, 0u);
}

// The file of the fuzz corpus: forty levels of two placements, 2^40 lines.
TEST(IgesExpansionTest, TheFortyDeepFileIsRefusedWithItsCount) {
  const std::string path =
      std::string(KORVEL_SOURCE_DIR) + "/fuzz/corpus/iges_import_fuzz/subfigures_nested_40_deep";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  EXPECT_EQ(ScanIgesExpansion(in).entities, std::uint64_t{1} << 40);
  const std::string why = IgesExpansionProblem(path.c_str());
  EXPECT_NE(why.find("1099511627776 entities"), std::string::npos) << why;
  EXPECT_NE(why.find("4294967295 objects the store can hold"), std::string::npos) << why;
  EXPECT_EQ(
      IgesExpansionProblem((std::string(KORVEL_SOURCE_DIR) + "/examples/data/cockpit.igs").c_str()),
      "");
}

}  // namespace KORVEL_UNITY_ID
