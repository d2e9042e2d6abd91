/*
 * Looks up body-part codes in one constant table, by number, by leading letters or by pattern.
 * Each lookup is a linear scan in table order, which is not number order, so moving an entry can
 * change results. The number and prefix lookups stop at their first hit, while the pattern search
 * visits the whole table and hands out copies that the caller owns.
 */
#include "base/korvelpartnames.h"

#include <cstring>

#include "base/str.h"

namespace {

struct PartName {
  int id;
  const char* name;
};

// Table order decides which entry a search meets first.
constexpr PartName kPartNames[] = {
    {0, "STE"},   {1, "BEC"},   {2, "ULW"},   {3, "OLW"},   {4, "UBW"},   {5, "OBW"},
    {6, "UHW"},   {7, "OHW"},   {8, "BRK"},   {9, "SBR"},   {10, "OAR"},  {11, "UAR"},
    {12, "HAR"},  {13, "DG1R"}, {14, "DG2R"}, {15, "DG3R"}, {16, "FG1R"}, {17, "FG2R"},
    {18, "FG3R"}, {39, "ZG1R"}, {40, "ZG2R"}, {41, "ZG3R"}, {42, "MG1R"}, {43, "MG2R"},
    {44, "MG3R"}, {45, "RG1R"}, {46, "RG2R"}, {47, "RG3R"}, {48, "KG1R"}, {49, "KG2R"},
    {50, "KG3R"}, {19, "SBL"},  {20, "OAL"},  {21, "UAL"},  {22, "HAL"},  {23, "DG1L"},
    {24, "DG2L"}, {25, "DG3L"}, {26, "FG1L"}, {27, "FG2L"}, {28, "FG3L"}, {51, "ZG1L"},
    {52, "ZG2L"}, {53, "ZG3L"}, {54, "MG1L"}, {55, "MG2L"}, {56, "MG3L"}, {57, "RG1L"},
    {58, "RG2L"}, {59, "RG3L"}, {60, "KG1L"}, {61, "KG2L"}, {62, "KG3L"}, {29, "KO"},
    {30, "SEH"},  {31, "OSR"},  {32, "USR"},  {33, "FUR"},  {34, "FBR"},  {35, "OSL"},
    {36, "USL"},  {37, "FUL"},  {38, "FBL"},
};
constexpr int kNumPartNames = sizeof(kPartNames) / sizeof(kPartNames[0]);
// Callers of getAllMatchingNames size their array for 63 names, so a new entry also changes what
// they must provide.
static_assert(kNumPartNames == 63, "the generic part-name table has 63 entries");

}  // namespace

extern "C" {

// The number is not the table index: entry 19 holds number 39, hence the scan.
const char* getGenericPartNameByID(int id) {
  for (const PartName& p : kPartNames)
    if (p.id == id) return p.name;
  return nullptr;
}

int getIDByGenericPartName(const char* name) {
  // A length of 0 means whole strings to StrCompare, so an empty name finds
  // nothing.
  if (!name) return -1;
  const std::size_t n = std::strlen(name);
  // Comparing just the n given characters lets a prefix match: "DG1" gives 13 (DG1R) before 23
  // (DG1L) is reached.
  for (const PartName& p : kPartNames)
    if (StrCompare(name, p.name, n) == 0) return p.id;
  return -1;
}

int getNumPartNames(void) { return kNumPartNames; }

int getAllMatchingNames(const char* pattern, char** names, int* count) {
  if (!pattern || !names || !count) return -1;
  int found = 0;
  for (const PartName& p : kPartNames) {
    if (StrMatch(p.name, pattern) != 1) continue;
    names[found] = StrNewF2(p.name, __FILE__, __LINE__);
    // found counts the copies already stored, so the loop frees exactly those, last one first.
    if (!names[found]) {
      while (found > 0) StrFreeF2(&names[--found], __FILE__, __LINE__);
      *count = 0;
      return -1;
    }
    ++found;
  }
  *count = found;
  return 0;
}

}  // extern "C"
