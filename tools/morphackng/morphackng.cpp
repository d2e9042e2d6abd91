// The body-builder program, a non-interactive stand-in.
//
// Usage: morphackng <mode> <exchange path>
// Loads the body-measure data set of the exchange path into a manikin of
// the kernel (a medium man when the file does not exist), applies the
// body-measure edits of the file named by KORVEL_MORPHACK_EDITS (lines
// "name value", generic measure names, millimetres; without the variable
// the data set goes back unchanged), writes the data set and its
// body-dimension file back to the exchange path and its result code to the
// log beside it: 0 done, 1 the data set could not be loaded or written, 2 a
// usage error, 3 an edit file that cannot be read or names an unknown
// measure.  The exit code is the result code.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/filestat.h"
#include "misc/anthro/adf_file.h"
#include "misc/anthro/start_bb.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

long CreateManikin(const std::string& path) {
  tManState state{};
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_GERMANY;
  params.childAge = -1;
  params.accelerationYear = 2012;
  const bool given = FileExists(path.c_str()) == 1;
  if (given) {
    if (KVS_GetManStateFromBodyDimDataSet(path.c_str(), &state) != KVSERR_OK) {
      kvsFreeString(&state.shoeModel);
      return -1;
    }
    kvsFreeString(&state.shoeModel);
    definition = {state.gender, state.model};
    params.ageGroup = state.ageGroup;
    params.nation = state.nation;
    params.childAge = state.childAgeMonths;
    params.accelerationYear = state.accelerationYear;
  }
  long id = -1;
  if (KVS_CreateManikin("morphack", &definition, &params, &id) != KVSERR_OK) return -1;
  if (given && KVS_LoadDataSet(id, path.c_str(), DST_BODYMEAS) != KVSERR_OK) return -1;
  return id;
}

int ApplyEdits(long id) {
  const char* file = std::getenv("KORVEL_MORPHACK_EDITS");
  if (!file || !*file) return 0;
  std::ifstream in(file);
  if (!in) return 3;
  std::vector<long> ids;
  std::vector<double> values;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    double value = 0.0;
    if (!(words >> name)) continue;
    long measure = -1;
    if (!(words >> value) || KVS_MapName2Id(id, MPM_BODYMEAS, name.c_str(), &measure) != KVSERR_OK)
      return 3;
    ids.push_back(measure);
    values.push_back(value);
  }
  if (ids.empty()) return 0;
  tAnthroIDList list{static_cast<int>(ids.size()), ids.data(), values.data()};
  return KVS_SetMeasures(id, &list) == KVSERR_OK ? 0 : 1;
}

int Run(const std::string& path) {
  if (KVS_Init() != KVSERR_OK) return 1;
  int code = 1;
  const long id = CreateManikin(path);
  if (id > 0) {
    code = ApplyEdits(id);
    if (code == 0 && (KV_ADFFileSave(path.c_str()) != 0 ||
                      KVS_SaveDataSet(id, path.c_str(), DST_BODYMEAS) != KVSERR_OK))
      code = 1;
  }
  KVS_End();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !*argv[2]) {
    std::fprintf(stderr, "usage: morphackng <mode> <exchange path>\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int code = mode == "0" || mode == "1" ? Run(argv[2]) : 2;
  if (KV_StartBBLogFileWrite(argv[2], code) != 0) return 1;
  return code;
}
