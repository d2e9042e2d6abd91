// The compressor, the cipher and the input streams the model files read
// through.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/co_dec.h"
#include "ngkernel/model_foundation/base_mechanisms/io/coded_file_input_stream.h"
#include "ngkernel/model_foundation/base_mechanisms/io/coded_zip_file_input_stream.h"
#include "ngkernel/model_foundation/base_mechanisms/io/compressor.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/zip_file_input_stream.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using namespace NSModelFoundation;
using korvel_test::KernelInstallation;
using korvel_test::ScopedEnv;

// The three calls have to run in this order, and the pieces have to be joined in it. The middle
// result is stored first because the operands of "+" have no fixed order of evaluation: in a
// single expression the stream could be finished before the text went in.
std::string Compress(const std::string& text) {
  Compressor c;
  c.initCompression();
  std::string packed = c.compressString(text);
  return packed + c.finishCompression();
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated. One byte is kept
// from each 32-bit number drawn.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// Lines of model-file elements with counting values: a text that compresses
// well, as model files do.
std::string ElementLines(int n) {
  // For n = 2 the text is <Node VALUE="0"/> and <Node VALUE="1"/>, each followed by a line break.
  std::string text;
  for (int i = 0; i < n; ++i) text += "<Node VALUE=\"" + std::to_string(i) + "\"/>\n";
  return text;
}

// Everything a stream delivers with reads of at most `max` bytes.
std::string Drain(xercesc::BinInputStream& stream, std::size_t max, int* calls = nullptr) {
  std::string out;
  std::string buffer(max, '\0');
  int n = 0;
  for (;;) {
    // The buffer is reused for each read, so only the first `got` bytes belong to this read. A
    // return of 0 is the end of the stream, and that last call is counted in `n` too.
    XMLSize_t got = stream.readBytes(reinterpret_cast<XMLByte*>(buffer.data()), max);
    ++n;
    if (got == 0) break;
    EXPECT_LE(got, max);
    out.append(buffer.data(), got);
  }
  if (calls) *calls = n;
  // The position counts the bytes handed out, after deciphering and inflating, not the bytes taken
  // from the source.
  EXPECT_EQ(stream.curPos(), out.size());
  return out;
}

TEST(Compressor, RoundTripsAndWritesOneZlibStreamWithATrailingZero) {
  KernelInstallation installation;
  // A tiny text, a very repetitive one and one that hardly shrinks at all cover output that is far
  // smaller than the input as well as output of about the same size.
  const std::string texts[] = {"abc", std::string(100000, 'x'), RandomBytes(200000, 1)};
  for (const std::string& text : texts) {
    std::string packed = Compress(text);
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(packed.back(), '\0');
    // 0x78 is the first byte of a zlib header: the low digit 8 means deflate, the high digit 7 a
    // window of 32 KiB.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
    // zlib's one-call inflate as the independent reader.
    std::string back(text.size(), '\0');
    uLongf len = back.size();
    // The trailing zero is not part of the zlib stream, hence size() - 1. `len` goes in as the
    // room available and comes back as the length written, so a stream holding more than `text`
    // would not give Z_OK.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &len,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size() - 1),
              Z_OK);
    EXPECT_EQ(back, text);

    Compressor d;
    d.initDeCompression();
    // Here the trailing zero is passed along, so the decompressor has to accept it after the end
    // of the stream.
    std::string unpacked = d.decompressString(packed);
    unpacked += d.finishDeCompression();
    EXPECT_EQ(unpacked, text);
  }
}

TEST(Compressor, DamagedStreamsGiveError53) {
  KernelInstallation installation;
  std::string packed = Compress(std::string(5000, 'q') + "end");
  for (const std::string& bad :
       {std::string("<KORVELModelNode/>"), packed.substr(0, packed.size() / 2)}) {
    Compressor d;
    d.initDeCompression();
    // Both calls sit inside the check because the two inputs can fail at different points. The
    // first has no zlib header at all, while the second is correct as far as it goes and merely
    // stops halfway.
    EXPECT_EQ(ErrorOf([&] {
                d.decompressString(bad);
                d.finishDeCompression();
              }),
              53);
  }
}

TEST(ZipStream, DeliversEverythingOverManySmallReads) {
  KernelInstallation installation;
  korvel_test::TempDir dir;
  // A text that compresses well (many calls with pending bytes) and one that
  // does not compress at all.
  for (const std::string& text : {ElementLines(15000), RandomBytes(70000, 2)}) {
    std::string packed = Compress(text);
    for (bool in_memory : {true, false}) {
      // The same argument is either the compressed bytes or the path of a file holding them; the
      // flag decides which.
      std::string source = in_memory ? packed : dir.write("z.bin", packed);
      for (std::size_t max : {8u, 1000u, 65536u}) {
        ZipFileInputStream stream(source, in_memory);
        int calls = 0;
        EXPECT_EQ(Drain(stream, max, &calls), text) << max;
        // No read delivers more than `max` bytes, so the number of calls has a lower limit: 70000
        // bytes in reads of 8 need at least 8750 calls.
        EXPECT_GE(calls, static_cast<int>(text.size() / max));
      }
    }
  }
}

TEST(ZipStream, BadSourcesGiveTheirErrors) {
  KernelInstallation installation;
  korvel_test::TempDir dir;
  std::string text;
  EXPECT_EQ(ErrorOf([&] { ZipFileInputStream s(dir.write("empty", ""), false); }, &text), 2);
  EXPECT_EQ(text, dir.file("empty"));
  EXPECT_EQ(ErrorOf([&] { ZipFileInputStream s(dir.file("missing"), false); }), 2);
  EXPECT_EQ(ErrorOf([&] { ZipFileInputStream s("", true); }), 2);
  // The constructor accepts this file because it exists and is not empty. That it is not
  // compressed shows only at the first read, as error 53 instead of 2.
  ZipFileInputStream plain(dir.write("plain.xml", "<KORVELModelNode/>"), false);
  XMLByte buffer[100];
  EXPECT_EQ(ErrorOf([&] { plain.readBytes(buffer, sizeof buffer); }), 53);
}

// A few kilobytes that inflate a thousandfold are refused with error 53 long
// before the whole text is held: the bound is 400 times the compressed size,
// and the installation setting KORVEL_MODEL_MAX_INFLATED (default 1 GiB).
TEST(ZipStream, InflatingStopsAtItsBound) {
  KernelInstallation installation;
  korvel_test::TempDir dir;
  // With the setting removed, the default of 1 GiB is far above this text, so only the ratio can
  // stop the stream.
  ScopedEnv unset("KORVEL_MODEL_MAX_INFLATED", std::nullopt);
  const std::string bomb = Compress(std::string(std::size_t{4} << 20, '<'));
  // This makes sure the ratio bites: fewer than 5000 compressed bytes allow fewer than 2,000,000
  // inflated ones, while the text has 4,194,304.
  ASSERT_LT(bomb.size(), 5000u);
  const std::size_t bound = bomb.size() * ZipFileInputStream::kMaxInflateRatio;
  // The count is kept by the caller and updated after each read, so it still tells how much came
  // through when a read throws.
  auto readAll = [](xercesc::BinInputStream& stream, std::size_t* delivered) {
    std::string buffer(65536, '\0');
    *delivered = 0;
    while (XMLSize_t got = stream.readBytes(reinterpret_cast<XMLByte*>(buffer.data()), 65536))
      *delivered += got;
  };
  const std::string bomb_file = dir.write("bomb.xml", bomb);
  for (bool in_memory : {true, false}) {
    ZipFileInputStream stream(in_memory ? bomb : bomb_file, in_memory);
    std::size_t delivered = 0;
    std::string text;
    EXPECT_EQ(ErrorOf([&] { readAll(stream, &delivered); }, &text), 53);
    EXPECT_NE(text.find("KORVEL_MODEL_MAX_INFLATED"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(bound)), std::string::npos) << text;
    EXPECT_LE(delivered, bound);
  }
  // The bound holds as well when the compressed bytes are enciphered on top.
  CodedZipFileInputStream coded(CoDec().codeString(bomb), true);
  std::size_t delivered = 0;
  EXPECT_EQ(ErrorOf([&] { readAll(coded, &delivered); }), 53);
  // A model file says why it was refused instead of "no storage form fits".
  std::string text;
  EXPECT_EQ(ErrorOf([&] { ModelFile(bomb_file).getTopNode(); }, &text), 53);
  EXPECT_NE(text.find("KORVEL_MODEL_MAX_INFLATED"), std::string::npos) << text;

  // An ordinary text within the ratio, bounded by the setting alone.
  const std::string lines = ElementLines(20000);
  const std::string packed = Compress(lines);
  // The text has to lie within the ratio, so that a refusal below can come only from the setting.
  ASSERT_LT(lines.size(), packed.size() * ZipFileInputStream::kMaxInflateRatio);
  struct Setting {
    const char* value;
    bool reads;
  };
  // The text is 428,890 bytes long. "100K" and "102400" are the same limit and lie below it, "1M"
  // is 1,048,576 and lies above it. A value that is no size does not make the stream refuse the
  // text.
  for (const Setting& s : {Setting{"100K", false}, Setting{"102400", false}, Setting{"1M", true},
                           Setting{"1G", true}, Setting{"nonsense", true}, Setting{"", true}}) {
    ScopedEnv limit("KORVEL_MODEL_MAX_INFLATED", std::string(s.value));
    ZipFileInputStream stream(packed, true);
    if (s.reads) {
      EXPECT_EQ(Drain(stream, 65536), lines) << s.value;
    } else {
      EXPECT_EQ(ErrorOf([&] { readAll(stream, &delivered); }), 53) << s.value;
      EXPECT_LE(delivered, 102400u) << s.value;
    }
  }
  ScopedEnv limit("KORVEL_MODEL_MAX_INFLATED", std::string("3M"));
  // The smaller of the two limits counts. 1000 bytes times 400 is 400,000, below 3 MiB; a million
  // bytes times 400 is 400 million, so the setting wins; without a setting, 1 GiB caps even a
  // source of 2^40 bytes.
  EXPECT_EQ(ZipFileInputStream::maxInflatedSize(1000), 400000u);
  EXPECT_EQ(ZipFileInputStream::maxInflatedSize(1000000), std::size_t{3} << 20);
  ScopedEnv no_limit("KORVEL_MODEL_MAX_INFLATED", std::nullopt);
  EXPECT_EQ(ZipFileInputStream::maxInflatedSize(std::size_t{1} << 40), std::size_t{1} << 30);
}

TEST(CoDec, FeedbackMakesChunkingIrrelevant) {
  KernelInstallation installation;
  std::string text =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\"/></KORVELModelNode>" + RandomBytes(3000, 3);
  std::string coded = CoDec().codeString(text);
  // The cipher adds no padding, so coded and plain text have equal length.
  ASSERT_EQ(coded.size(), text.size());
  EXPECT_NE(coded, text);
  for (std::size_t chunk : {1u, 7u, 100u}) {
    // One decoder serves all pieces of a pass, since each piece continues from the state the
    // previous one left. A new decoder per piece would lose that state. The last piece may be
    // shorter, as substr() stops at the end.
    CoDec decoder;
    std::string back;
    for (std::size_t i = 0; i < coded.size(); i += chunk)
      back += decoder.decodeString(coded.substr(i, chunk));
    EXPECT_EQ(back, text) << chunk;
  }
}

TEST(CoDec, StreamsDecipherAndTheCodedZipFormStartsWithAZlibHeader) {
  KernelInstallation installation;
  korvel_test::TempDir dir;
  std::string text = ElementLines(1500);
  std::string coded = CoDec().codeString(text);
  CodedFileInputStream stream(dir.write("c.bin", coded), false);
  EXPECT_EQ(Drain(stream, 777), text);

  std::string coded_zipped = CoDec().codeString(Compress(text));
  // Compression comes first and the cipher second. The first 16 bytes can be deciphered without
  // the rest, which is enough to see the zlib header underneath.
  EXPECT_EQ(static_cast<unsigned char>(CoDec().decodeString(coded_zipped.substr(0, 16))[0]), 0x78);
  CodedZipFileInputStream zipped(coded_zipped, true);
  EXPECT_EQ(Drain(zipped, 64), text);
  EXPECT_EQ(ErrorOf([&] { CodedFileInputStream s(dir.write("empty", ""), false); }), 2);
}

TEST(CoDec, MissingSettingsFailClearly) {
  KernelInstallation installation;
  for (const char* iv : {static_cast<const char*>(nullptr), "short"}) {
    // A null pointer stands for a variable that is not set at all, the other case for one that is
    // set but too short. Both must give the same error.
    ScopedEnv unset("KORVEL_MODEL_IV", iv ? std::optional<std::string>(iv) : std::nullopt);
    std::string text;
    EXPECT_EQ(ErrorOf([&] { CoDec c; }, &text), 4);
    EXPECT_NE(text.find("KORVEL_MODEL_KEY"), std::string::npos);
    // This asks the same question without throwing, so code can find out beforehand whether a
    // CoDec can be constructed.
    EXPECT_FALSE(CoDec::settingsAvailable());
  }
}

}  // namespace KORVEL_UNITY_ID
