#include "misc/anthro/natinfo.h"

namespace {

struct NationRow {
  int nation;
  const char* name;
  const char* directory;
  const char* key;
};

// One row per nation constant, 21401 onwards without gaps.
constexpr NationRow kNations[] = {
    {21401, "NATION_GERMANY", "typgerman", "TX_KV_Germany"},
    {21402, "NATION_JAPAN", "typjapan", "TX_KV_Japan"},
    {21403, "NATION_KOREA", "typkorea", "TX_KV_Korea"},
    {21404, "NATION_USA", "typusa", "TX_KV_Nordamerika"},
    {21405, "NATION_USA_TARVO", "typusq", "TX_KV_USA_Q"},
    {21406, "NATION_MEXICO", "typmex", "TX_KV_MexBras"},
    {21407, "NATION_SOUTH_AMERICA", "typsam", "TX_KV_SuedAmerika"},
    {21408, "NATION_FRANCE", "typfra", "TX_KV_Frankreich"},
    {21409, "NATION_CHINA", "typchina", "TX_KV_China"},
    {21410, "NATION_USA_NHANES_III", "typnhanes3", "TX_KV_USA_Nhanes_III"},
    {21411, "NATION_GERMANY_2004", "typgerman-2004", "TX_KV_Germany_2004"},
    {21412, "NATION_SWEDEN", "typsweden", "TX_KV_Sweden"},
    {21413, "NATION_INDIA", "typindia", "TX_KV_India"},
    {21414, "NATION_KOREA_2004", "typkorea-2004", "TX_KV_Korea_2004"},
    {21415, "NATION_EUROPA_CAESAR", "typeurcaesar", "TX_KV_Europa_Caesar"},
    {21416, "NATION_USA_CAESAR", "typuscaesar", "TX_KV_USA_Caesar"},
    {21417, "NATION_SIZE_GERMANY", "typsizegermany", "TX_KV_SizeGERMANY"},
    {21418, "NATION_TRUCKER_USA", "typustrucker", "TX_KV_USA_Trucker"},
};

const NationRow* FindNation(int nation) {
  for (const NationRow& row : kNations)
    if (row.nation == nation) return &row;
  return nullptr;
}

}  // namespace

extern "C" int NATINFO_GetString(int nation, const char** key) {
  const NationRow* row = FindNation(nation);
  if (row == nullptr || key == nullptr) return 1;
  *key = row->key;
  return 0;
}

extern "C" int NATINFO_GetK38TypologyString(int nation, const char** directory) {
  const NationRow* row = FindNation(nation);
  if (row == nullptr || directory == nullptr) return 1;
  *directory = row->directory;
  return 0;
}
