// Bytes as a patch data set of each kind (chosen by the first byte) through
// ImportPatchDataSet on the standard Man, in a private directory with a
// body-dimension patch and a skin-point patch beside it.  The result is a
// code of the import's table, and a skin-point or reference-point import
// leaves the Man's posture and body measures as they were.  A
// body-dimension or task import is undone afterwards from the records of
// the Man's start (making him again costs ten times more).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/anthro/patch_data_set.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string State(long man, long content) {
  tDataRecord r{};
  if (KVS_SaveState2Memory(man, 1, content, &r) != KVSERR_OK) std::abort();
  std::string text(reinterpret_cast<const char*>(r.words), sizeof(double) * r.wordCount);
  DestroyDataRecordCont(&r);
  return text;
}

long Man(const std::string& dir) {
  if (KVS_Init() != KVSERR_OK) std::abort();
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.childAge = -1;
  params.accelerationYear = 2012;
  long id = -1;
  if (KVS_CreateManikin("Man", &definition, &params, &id) != KVSERR_OK) std::abort();
  Write(dir + "/dims.xml",
        "<Root><BBodyDimensions><BDOFBackup-double-><MDOFInfo Name=\"STL\" Value=\"950\"/>"
        "</BDOFBackup-double-></BBodyDimensions></Root>");
  Write(dir + "/skin.xml",
        "<Root><MSkinPoints><MBodyDimensionFile Name=\"dims.xml\"/><MBodyPoint GenericName=\"P\" "
        "IndividualName=\"Q\" Parent=\"KO\" x=\"0\" y=\"0\" z=\"1700\"/></MSkinPoints></Root>");
  return id;
}

// The Man's posture and body measures as made: their records and texts.
struct Start {
  explicit Start(long man) {
    for (int k = 0; k < 2; ++k) {
      if (KVS_SaveState2Memory(man, 1, kContents[k], &records[k]) != KVSERR_OK) std::abort();
      texts[k] = State(man, kContents[k]);
    }
  }
  ~Start() {
    for (tDataRecord& r : records) DestroyDataRecordCont(&r);
  }
  static constexpr long kContents[2] = {TAC_BODYMEASURES, TAC_POSTURE};
  tDataRecord records[2]{};
  std::string texts[2];
};

// Puts the Man back as made (no task, the start's body measures and
// posture), far cheaper than making him again.
void Restore(long man, const Start& start) {
  if (KVS_DelAllRestrictions(man) != KVSERR_OK) std::abort();
  for (int k = 0; k < 2; ++k)
    if (State(man, Start::kContents[k]) != start.texts[k] &&
        (KVS_LoadStateFromMemory(man, &start.records[k]) != KVSERR_OK ||
         State(man, Start::kContents[k]) != start.texts[k]))
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string& dir = fuzz_support::TempDir("patch_dataset");
  static const long man = Man(dir);
  static const Start start(man);
  static const long kinds[] = {DST_BODYMEAS, DST_SKINPOINTS, DST_REFPOINTS, DST_TASK};
  const long kind = kinds[data[0] % 4];
  const std::string file = dir + "/input.xml";
  Write(file, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::string posture = State(man, TAC_POSTURE), measures = State(man, TAC_BODYMEASURES);
  const long rc = ImportPatchDataSet(man, file.c_str(), kind);
  if (rc == 0) fuzz_floor::Reached();
  if (rc == KVSERR_FILE_NOT_FOUND || rc == KVSERR_INVALID_PARAMETER) std::abort();
  if ((kind == DST_SKINPOINTS || kind == DST_REFPOINTS) &&
      (State(man, TAC_POSTURE) != posture || State(man, TAC_BODYMEASURES) != measures))
    std::abort();
  // The next input starts from the same Man.
  if (kind == DST_BODYMEAS || kind == DST_TASK) Restore(man, start);
  return 0;
}
