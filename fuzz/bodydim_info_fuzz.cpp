// Arbitrary bytes as a body-dimension file through the reading of its
// typology information: the first byte chooses the storage form (even:
// plain, odd: the rest compressed as the zipped form), the rest is the
// file.  Each input gives a result or an InterfaceException; any other
// exception, a crash or a leak is a finding.  When the first byte is 4
// modulo 5 the rest becomes the type text of a typology information in a
// file saved from the standard Man (adult, or child when its high bit is
// set), so that the type-text rules are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/model_foundation/base_mechanisms/io/compressor.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"

namespace {

using NSKorvel::NSInterface::IfUtil;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

std::string g_file;

// The body dimensions of the standard Man saved with typology information
// of gender "Man" and then "Child" whose type is kPlaceholder; made once.
const char kPlaceholder[] = "@TYPE@";
std::string g_template[2];

std::string Template(const char* gender) {
  NSKorvel::KorvelManikin man("Fuzz", "Man");
  auto* info = new NSKorvel::Typology::TypologyInfo;
  info->setGender(gender);
  info->setNation("Germany");
  info->setAgeGroup("18-70");
  info->setType(kPlaceholder, 1750, 900, 910);
  man.getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
  const NSModelFoundation::BodyDimensions dims(man, false);
  std::string content;
  NSModelFoundation::ModelFile(content, NSModelFoundation::ModelFile::StringIO)
      .save(dims, NSModelFoundation::ModelFile::Plain);
  if (content.find(kPlaceholder) == std::string::npos) std::abort();
  return content;
}

// The template of that gender with the printable characters of `type`
// (escaped) as the type text.
std::string WithTypology(int child, const std::string& type) {
  std::string escaped;
  for (char c : type) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) {
      escaped += c;
    }
  }
  std::string text = g_template[child];
  text.replace(text.find(kPlaceholder), sizeof kPlaceholder - 1, escaped);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("bodydim-info");
  g_file = fuzz_support::TempDir("bodydim-info") + "/input.bdm";
  g_template[0] = Template("Man");
  g_template[1] = Template("Child");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 5 == 4) text = WithTypology(data[0] & 0x80 ? 1 : 0, text);
  if (data[0] % 2 == 1) {
    NSModelFoundation::Compressor compressor;
    compressor.initCompression();
    // Two statements: the operands of + are evaluated in no fixed order.
    std::string zipped = compressor.compressString(text);
    zipped += compressor.finishCompression();
    text = zipped;
  }
  fuzz_support::WriteFile(g_file, text);
  std::string gender, nation, age_group;
  // Preset classes, which a child's file leaves as they are.
  auto height = Manikin::MEDIUM_BODY_HEIGHT;
  auto corpulence = Manikin::MEDIUM_WAIST;
  auto proportion = Manikin::SHORT_TORSO;
  int months = -1, year = 0;
  double body_height = 0, waist = 0, sitting = 0;
  try {
    IfUtil::getInfoFromBodyDimFile(g_file, gender, nation, age_group, height, corpulence,
                                   proportion, months, year, body_height, waist, sitting);
  } catch (const InterfaceException&) {
    return 0;
  }
  fuzz_floor::Reached();
  // A result: an adult's height class lies in its range and the child age
  // is untouched; a child's classes are untouched.
  if (gender != "Child") {
    if (height > Manikin::NO_TYPE_BODY_HEIGHT || months != -1) std::abort();
  } else if (height != Manikin::MEDIUM_BODY_HEIGHT || corpulence != Manikin::MEDIUM_WAIST ||
             proportion != Manikin::SHORT_TORSO) {
    std::abort();
  }
  return 0;
}
