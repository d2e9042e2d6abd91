// Memory state records built from bytes, read by KVS_LoadStateFromMemory
// into a standard Man and, for a complete state, by
// KVS_CreateManikinFromMemory.  The record's words are exactly as many as it
// states, in an allocation of their own, so that a read past them is seen;
// every answer must be 0 or a code of the interface's tables.
//
// Input: byte 0 the content type (0-5 TAC_ALL, TAC_POSTURE,
// TAC_RESTRICTIONS, TAC_SKINPOINTS, TAC_BODYMEASURES, TAC_REFPOINTS; 6 the
// next four bytes; 7 none); byte 1 the text: even the manikin's own saved
// text of that content type with the edits below, odd the rest of the input;
// byte 2 the shape (bit 0 one integer only, bit 1 a float array, bit 2 a
// double count, bit 3 no word array, bit 4 TDM_IGNORE); bytes 3-4 a signed
// change of the stated length, byte 5 of the word count, byte 6 of the tail
// bytes.  The edits: pairs of a 16-bit offset into the text and a byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_interf.h"

namespace {

const long kTypes[] = {TAC_ALL,        TAC_POSTURE,      TAC_RESTRICTIONS,
                       TAC_SKINPOINTS, TAC_BODYMEASURES, TAC_REFPOINTS};

long g_manikin = 0;
std::map<long, std::string> g_saved;  // content type -> the manikin's text

const std::set<long>& AllowedResults() {
  static const std::set<long> allowed = [] {
    std::set<long> codes{0};
    for (const auto& row : KvsError::exceptionMap()) codes.insert(row.second);
    for (const auto& row : KvsError::errorNameMap()) codes.insert(row.first);
    return codes;
  }();
  return allowed;
}

void Check(long result) {
  if (!AllowedResults().count(result)) std::abort();
}

// A record over its own integer and word arrays.
struct Record {
  tDataRecord r{};
  int32_t ints[2] = {0, 0};
  float floats[1] = {0};
  std::unique_ptr<double[]> words;
};

// The manikin's state of that type as it was at the start (after a load
// that changed it).
void Restore(long type) {
  const std::string& text = g_saved[type];
  Record back;
  back.ints[0] = static_cast<int32_t>(type);
  back.ints[1] = static_cast<int32_t>(text.size());
  const int n = static_cast<int>((text.size() + 7) / 8);
  back.words.reset(new double[n]());
  std::memcpy(back.words.get(), text.data(), text.size());
  back.r.intCount = 2;
  back.r.ints = back.ints;
  back.r.wordCount = n;
  back.r.words = back.words.get();
  back.r.tailBytes = static_cast<long>(text.size() % 8);
  if (KVS_LoadStateFromMemory(g_manikin, &back.r) != KVSERR_OK) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("state_record");
  if (KVS_Init() != KVSERR_OK) std::abort();
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.childAge = 72;
  params.accelerationYear = 2012;
  if (KVS_CreateManikin("fuzz", &definition, &params, &g_manikin) != KVSERR_OK) std::abort();
  NSKorvel::NSInterface::Manikin m = KvsInterf::getInstance().getKvsManikin(g_manikin).getManikin();
  m.createFixedPointRestriction("FUR_3_6", m.getWorldCoordinates("FUR_3_6"), "", 0);
  NSKorvel::NSInterface::IBodyPoint hand = m.findBodyPoint("RG1R_0_6");
  m.createRefPoint(hand, "Mark");
  for (long type : kTypes) {
    tDataRecord saved{};
    if (KVS_SaveState2Memory(g_manikin, 1, type, &saved) != KVSERR_OK) std::abort();
    g_saved[type] = std::string(reinterpret_cast<const char*>(saved.words), saved.ints[1]);
    DestroyDataRecordCont(&saved);
  }
  // The manikin goes before the kernel's own statics do.
  std::atexit([] { KVS_End(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  long type = 0;
  std::size_t at = 7;
  const int pick = data[0] % 8;
  if (pick < 6) {
    type = kTypes[pick];
  } else if (pick == 6 && size >= at + 4) {
    int32_t raw = 0;
    std::memcpy(&raw, data + at, 4);
    type = raw;
    at += 4;
  }
  std::string text;
  if (data[1] % 2 == 0 && g_saved.count(type)) {
    text = g_saved[type];
    for (; at + 3 <= size; at += 3) {
      const std::size_t offset = static_cast<std::size_t>(data[at] | data[at + 1] << 8);
      if (offset < text.size()) text[offset] = static_cast<char>(data[at + 2]);
    }
  } else {
    text.assign(reinterpret_cast<const char*>(data + at), size - at);
  }
  const uint8_t shape = data[2];
  const int16_t length_change = static_cast<int16_t>(data[3] | data[4] << 8);
  const int8_t word_change = static_cast<int8_t>(data[5]);
  const int8_t tail_change = static_cast<int8_t>(data[6]);

  Record record;
  tDataRecord& r = record.r;
  const long length = static_cast<long>(text.size()) + length_change;
  const int words = static_cast<int>((text.size() + 7) / 8) + word_change;
  record.ints[0] = static_cast<int32_t>(type);
  record.ints[1] = static_cast<int32_t>(length);
  r.intCapacity = r.intCount = shape & 1 ? 1 : 2;
  r.ints = record.ints;
  if (shape & 2) {
    r.floatCount = 1;
    r.floats = record.floats;
  }
  if (shape & 4) r.doubleCount = 1;
  r.wordCapacity = r.wordCount = words;
  if (!(shape & 8) && words > 0) {
    // Exactly the stated words: the text, cut or padded with zero bytes.
    record.words.reset(new double[words]());
    std::memcpy(record.words.get(), text.data(),
                std::min(text.size(), static_cast<std::size_t>(words) * 8));
    r.words = record.words.get();
  }
  r.tailBytes = static_cast<long>(text.size() % 8) + tail_change;

  const long loaded = KVS_LoadStateFromMemory(g_manikin, &r);
  Check(loaded);
  if (loaded == KVSERR_OK) {
    fuzz_floor::Reached();
    Restore(type);
  }
  long made = 0;
  const long created =
      KVS_CreateManikinFromMemory(shape & 16 ? TDM_IGNORE : TDM_DEFINE_ADDITIONAL, &r, &made);
  Check(created);
  if (created == KVSERR_OK) {
    fuzz_floor::Reached();
    if (KVS_DeleteManikin(made) != KVSERR_OK) std::abort();
  }
  return 0;
}
