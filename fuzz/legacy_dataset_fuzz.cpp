// Bytes as a data set of the 3.8 release or a VORDAX file, loaded into the
// standard Man.  The first byte selects the file: 0 the summary, 1 the
// length, 2 the circumference file of a body-measure data set (the other
// files valid), 3 a posture, 4 a task, 5 a VORDAX length file, 6 a VORDAX
// circumference file, 7 a hand reference file (the rest of the data set
// valid); the rest is the file.  Every result is a code of the error
// tables; after a failure the body measures and the posture are what they
// were; no crash, no leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"
#include "ngkernel/kvs_c_emulation/kvs38_model.h"

namespace {

std::string g_dir;
long g_id = 0;

const char* const kSummary =
    "KMASZGES 2.2        \nm0597 \n 1 1 1 1 1 1 1 1 1 1 1 1 1\n 00 00 00    \n"
    " 30 00 00 0 M\n 30 00 00 0 M\n 29 00 00 0 N\n 30 00 00 0 M\n 31 00 01 0 N\n"
    " 30 00 00 0 M\n 31 00 01 0 N\n 30 01 00 1 N\n 30 00 00 0 M\n 30 00 00 0 N\n"
    " 30 00 00 0 M\n 30 00 00 0 N\n  1\n  4\n Mann  \n1755.0\n940.2\n917.8\n2012\n"
    "frei\nfrei\n Sitz 1\n";

// A VORDAX data set 1 for a barefoot man: every file valid, the hands'
// reference files in <dir>/rt/vordax.
void WriteVordax(const std::string& dir) {
  Kvs38ModFlag flags;
  flags.man = flags.detailedHands = flags.noShoes = true;
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& parts = model.getBodyParts(flags);
  const auto& counts = model.getCompoundBodyPartNumBodyParts(flags);
  const char* const codes[12] = {"be", "wi", "br", "ra", "rh", "la",
                                 "lh", "ko", "rb", "rf", "lb", "lf"};
  std::filesystem::create_directories(dir + "/rt/vordax");
  fuzz_support::WriteFile(dir + "/info001.ant",
                          "KPH\n1755\nTU\n940\nSTL\n917\nBZJ\n2012\nBSH\n0\nGSL\nMann\nAG\n1870\n"
                          "GEW\n75\nHPKT\n0\nEND\n");
  std::size_t index = 0;
  for (int c = 0; c < 12; ++c) {
    const std::string compound = model.getCompoundBodyParts()[c];
    std::ostringstream lengths, circumferences;
    if (c == 4 || c == 6)
      lengths << "0\n0\n100\n0\n0\n100\n"
              << "200\n";
    for (int b = 0; b < counts.at(compound); ++b, ++index) {
      const std::string& part = parts[index];
      lengths << part << "\n";
      for (int i = 0; i < model.getBodyPartNumLengthParams(flags).at(part); ++i) {
        lengths << "L\n1.0\n";
      }
      circumferences << part << "\n";
      const bool special = model.getBodyPartFirstSkinSlice(flags).at(part) == 0 &&
                           model.getBodyPartSkinSlice1AtJoint(flags).at(part);
      for (int s = 1; s <= model.getBodyPartNumSkinSlices(flags).at(part); ++s) {
        const bool planar = model.isPlanarSkinSlice(part, s, flags);
        circumferences << (planar ? "1\n1 1 1 1\n" : "0\n1 1 1 1 1 1\n");
        if (s == 1 && special) ++s;
      }
    }
    lengths << "END\n";
    circumferences << "END\n";
    if (c == 4 || c == 6) {
      const std::string hand = c == 4 ? "RightHand" : "LeftHand";
      std::string text = lengths.str();
      const std::size_t data_end = text.find("200\n");
      fuzz_support::WriteFile(dir + "/i" + codes[c] + "001.ant",
                              text.substr(0, data_end) + "END\n");
      fuzz_support::WriteFile(dir + "/rt/vordax/" + hand + "_Length.refer", text.substr(data_end));
      fuzz_support::WriteFile(dir + "/rt/vordax/" + hand + "_Circumference.refer",
                              circumferences.str());
    } else {
      fuzz_support::WriteFile(dir + "/i" + codes[c] + "001.ant", lengths.str());
      fuzz_support::WriteFile(dir + "/h" + codes[c] + "001.ant", circumferences.str());
    }
  }
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Image(bool measures) {
  NSKorvel::NSInterface::Manikin manikin =
      KvsInterf::getInstance().getKvsManikin(g_id).getManikin();
  std::string image;
  if (measures) {
    manikin.saveMemoryBodyMeasure(image);
  } else {
    manikin.saveMemoryPosture(image);
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("legacy-dataset");
  g_dir = fuzz_support::TempDir("legacy-dataset");
  if (KVS_Init() != KVSERR_OK) std::abort();
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.accelerationYear = 2012;
  if (KVS_CreateManikin("Man", &definition, &params, &g_id) != KVSERR_OK) std::abort();
  WriteVordax(g_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int kind = data[0] % 8;
  const std::string measures = Image(true);
  const std::string posture = Image(false);
  long code = KVSERR_OK;
  std::ostringstream silent;
  std::streambuf* const out = std::cout.rdbuf(silent.rdbuf());
  if (kind <= 1) {
    fuzz_support::WriteFile(g_dir + "/SET.GES", kind == 0 ? file : kSummary);
    fuzz_support::WriteFile(g_dir + "/SET.LNG", kind == 1 ? file : "");
    code = KVS_LoadDataSet(g_id, (g_dir + "/SET.UMF").c_str(), DST_BODYMEAS);
  } else if (kind == 2) {
    // The standard Man refuses every legacy length file, so the
    // circumference reader is run on its own, guarded as the data-set
    // functions guard it.
    code = kvsFrame("legacy_dataset_fuzz", [&] {
      NSKorvel::NSInterface::Manikin manikin =
          KvsInterf::getInstance().getKvsManikin(g_id).getManikin();
      NSKorvel::NSInterface::IBodyDimensions backup(manikin);
      Kvs38ModFlag flags;
      flags.man = flags.detailedHands = flags.noShoes = true;
      std::istringstream in(file);
      in.exceptions(std::ios::badbit | std::ios::failbit | std::ios::eofbit);
      try {
        Kvs38BodyMeas().readCircumferenceFile(manikin, in, flags);
      } catch (const std::ios_base::failure&) {
        KVS_RAISE("legacy_dataset_fuzz", 90059);
      }
      backup.resetOnDestroy(false);
    });
  } else if (kind == 3) {
    fuzz_support::WriteFile(g_dir + "/SET.MAN", file);
    code = KVS_LoadDataSet(g_id, (g_dir + "/SET.MAN").c_str(), DST_POSTURE);
  } else if (kind == 4) {
    fuzz_support::WriteFile(g_dir + "/SET.RES", file);
    code = KVS_LoadDataSet(g_id, (g_dir + "/SET.RES").c_str(), DST_TASK);
    // A task kept would have every later body-measure input predict the
    // posture again (seconds each) and make inputs depend on their order.
    if (KVS_DelAllRestrictions(g_id) != KVSERR_OK) std::abort();
  } else {
    const std::string target = kind == 5   ? g_dir + "/ibe001.ant"
                               : kind == 6 ? g_dir + "/hbe001.ant"
                                           : g_dir + "/rt/vordax/RightHand_Length.refer";
    const std::string saved = ReadFile(target);
    fuzz_support::WriteFile(target, file);
    setenv("KORVEL_RT", (g_dir + "/rt").c_str(), 1);
    code = KVS_LoadVordaxAnthroData(g_id, 1, g_dir.c_str());
    unsetenv("KORVEL_RT");
    fuzz_support::WriteFile(target, saved);
  }
  std::cout.rdbuf(out);
  fuzz_floor::Reached();
  if (KvsError::errorNameMap().count(code) == 0) std::abort();
  if (code != KVSERR_OK && (Image(true) != measures || Image(false) != posture)) {
    std::abort();
  }
  return 0;
}
