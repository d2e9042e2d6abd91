// Bytes as one of the statistical anthropometry's files, read from a
// private configuration directory.  The first byte selects the file: 0 the
// measure list, 1 a distribution file, 2 a class file, 3 a correlation file
// (coded or not by the second byte), 4 the nation index, 5 a base-measure
// file, 6 the model defaults, 7 the message texts, 8 a token-reader script.
// Every reader answers with a code of its table and never more than it
// read; what a correlation reader accepts is written and read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/anthro/kaeutils.h"
#include "misc/anthro/korrel_info.h"
#include "misc/anthro/mass_info.h"
#include "misc/anthro/nation_info.h"
#include "misc/anthro/statistik.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

void LoadList(const std::string& dir) {
  std::ofstream(dir + "/MASSNR", std::ios::binary | std::ios::trunc) << "3\n0 KPH\n1 TU\n2 STL\n";
  Require(Read_Mass_Nr_Name() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string& dir = fuzz_support::TempDir("anthro_statistics");
  setenv("ANTHROKFG", dir.c_str(), 1);
  setenv("CADINFO", dir.c_str(), 1);
  unsetenv("FEHLER");
  const int kind = data[0] % 9;
  const int flag = data[1] & 1;
  data += 2;
  size -= 2;
  switch (kind) {
    case 0: {
      WriteFile(dir + "/MASSNR", data, size);
      const int r = Read_Mass_Nr_Name();
      Require(r == 0 || r == 3 || r == 5 || r == 8);
      if (r == 0) {
        fuzz_floor::Reached();
        Require(Mass_Count() > 0);
        for (int i = 0; i < Mass_Count(); ++i) Require(std::string(Mass_Name(i)).size() <= 79);
      }
      break;
    }
    case 1: {
      LoadList(dir);
      const std::string f = WriteFile(dir + "/d.dist", data, size);
      const int r = Read_Mass_Info(1, 2000, f.c_str(), f.c_str());
      Require(r == 0 || r == 1);
      int n = 0;
      tMeasureDistribution* t = Mass_Info_Table(0, &n);
      Require(n == 3 && t != nullptr);
      for (int i = 0; i < n; ++i)
        for (int a = 0; a < t[i].ageCount && t[i].ageEntries != nullptr; ++a) {
          Require(t[i].ageEntries[a].parameterCount >= 2);
          Require(std::isfinite(t[i].ageEntries[a].parameters[0]));
        }
      if (r == 0) {
        fuzz_floor::Reached();
        tMeasureInfo info{};
        info.ageKey = t[0].ageEntries != nullptr ? t[0].ageEntries[0].ageKey : 21041;
        info.year = 2010;
        tAccelerationInfo growth{1, 2000, 1.0, 1.0, 0};
        const int g = KAE_CalculateAndSetAcceleration(2010, info.ageKey, 5, 95, &growth);
        Require(g == 0 || g == 1);
        Require(Get_Mass_Info(&info, 5, 95) <= 1);
        Free_Mass_Info(&info);
      }
      Free_Full_Mass_Info();
      break;
    }
    case 2: {
      LoadList(dir);
      tMeasureDistribution table[3] = {};
      for (int i = 0; i < 3; ++i) table[i].number = i;
      tMeasureClassTable classes{};
      const std::string f = WriteFile(dir + "/c.class", data, size);
      const int r = mklfread_full_info(f.c_str(), 3, table, &classes);
      Require(r == 0 || r == 1 || r == -3 || r == -4 || r == -5);
      if (r == 0) {
        fuzz_floor::Reached();
        for (int set : classes.ageGroupSet) Require(set >= 0 && set <= 3);
        for (int c = 0; c <= 4; ++c) GetDifferFactor(c, 21041 + (c % 4), 10, &classes);
      }
      Free_Full_Mass_Info();
      break;
    }
    case 3: {
      const std::string f = WriteFile(dir + "/korrel", data, size);
      Require(Init_Korrel_Info(4) == 0);
      const int r = Read_Korrel(flag, f.c_str(), 1);
      Require(r == 0 || r == 3 || r == 5 || r == 8);
      if (r == 0) {
        fuzz_floor::Reached();
        const int x[] = {0, 1, -1, 7}, y[] = {2, 3};
        for (int type = 0; type < 4; ++type) {
          double** m = Get_Korrel_Info(type, type % 3, 21042, 4, x, 2, y);
          Require(m != nullptr);
          FreeDoubleMatrix(type < 2 ? 4 : 2, &m);
        }
      }
      Free_Korrel_Info();
      tCorrelationTable* table = nullptr;
      const int s = Read_Korrel_Info(flag, f.c_str(), &table);
      Require(s == 0 || s == 3 || s == 5 || s == 8);
      Require((s == 0) == (table != nullptr));
      if (s == 0) {
        const int w = Write_Korrel_Info(flag, (dir + "/copy").c_str(), table);
        Require(w == 0 || w == 8);
        Free_Korrel_Table(&table);
      }
      break;
    }
    case 4: {
      WriteFile(dir + "/NATIONSCOD", data, size);
      tNationInfo info{};
      const int r = KAE_NationInfo_Read(21401, &info);
      Require(r == 0 || r == 1 || r == 8);
      if (r == 0) {
        fuzz_floor::Reached();
        Require(info.correlationCount >= 0 && info.correlationCount <= 64);
      }
      KAE_NationInfo_Free(&info);
      break;
    }
    case 5: {
      // No manikin is active: a file that parses is refused with 8.
      const std::string f = WriteFile(dir + "/b.base", data, size);
      int first = 0, second = 0, total = 0;
      tBaseMeasure* records = nullptr;
      const int r = read_measure_data(f.c_str(), &first, &second, &total, &records);
      Require(r == 3 || r == 5 || r == 8);
      if (r == 8) fuzz_floor::Reached();
      MemFreeF2(reinterpret_cast<void**>(&records), __FILE__, __LINE__);
      break;
    }
    case 6: {
      const std::string f = WriteFile(dir + "/KFG", data, size);
      tModelDefaults d{};
      const int r = read_defaults(f.c_str(), &d);
      Require(r == 0 || r == 3 || r == 8);
      if (r == 0) fuzz_floor::Reached();
      break;
    }
    case 7: {
      WriteFile(dir + "/msgtxt.asc", data, size);
      KAEutils_FreeMessageTexts();
      const char* text = GetStringFromFile("K");
      if (text != nullptr) fuzz_floor::Reached();
      GetStringFromFile("");
      KAEutils_FreeMessageTexts();
      break;
    }
    default: {
      const std::string f = WriteFile(dir + "/script", data, size);
      FILE* file = std::fopen(f.c_str(), "rb");
      Require(file != nullptr);
      char token[KAE_TOKEN_MAX + 1];
      for (int i = 0; i < 10000; ++i) {
        char c = 0;
        double d = 0;
        int n = 0;
        bool b = false;
        switch (i % 6) {
          case 0:
            gReadSTRING(file, token);
            break;
          case 1:
            gReadParameterDOUBLE(file, "Height", &d);
            break;
          case 2:
            gReadINT(file, n);
            break;
          case 3:
            gReadParameterBOOL(file, "On", &b);
            break;
          case 4:
            gReadParameterSTRING(file, "Name", token);
            break;
          default:
            gReadCHAR(file, c);
            break;
        }
        Require(std::string(token).size() <= KAE_TOKEN_MAX || i % 6 > 0);
        if (std::feof(file)) break;
      }
      fuzz_floor::Reached();
      std::fclose(file);
      break;
    }
  }
  return 0;
}
