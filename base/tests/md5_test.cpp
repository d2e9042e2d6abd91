/*
 * Checks the MD5 class by feeding it the same bytes in different ways: through update() and
 * finalize(), from an input stream and from a C file. The two stream constructors read and
 * finalize by themselves, so their digest can be fetched at once. Hex wraps that fetch for the
 * tests, and the last test covers calls in the wrong order.
 */
#include "base/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace KORVEL_UNITY_ID {

std::string Hex(MD5& md5) {
  // hex_digest() hands over a new array that the caller must release with delete[], or null while
  // the digest is not finalized; building a std::string from null would be undefined, hence the
  // marker text.
  std::unique_ptr<char[]> hex(md5.hex_digest());
  return hex ? std::string(hex.get()) : std::string("<null>");
}

TEST(MD5, Rfc1321TestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The 80-digit input exceeds MD5's 64-byte block, so it exercises one full block plus a
  // remainder.
  for (const auto& c : cases) {
    MD5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(c.input),
               static_cast<unsigned int>(std::strlen(c.input)));
    md5.finalize();
    EXPECT_EQ(Hex(md5), c.digest) << c.input;
    std::istringstream in(c.input);
    MD5 from_stream(in);
    EXPECT_EQ(Hex(from_stream), c.digest);
  }
}

TEST(MD5, FileStreamInBlocksFromCurrentPosition) {
  FILE* f = std::tmpfile();
  std::string data(5000, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::fwrite(data.data(), 1, data.size(), f);
  // The seek sets the start of the hashed range and is also required by C between writing and
  // reading the same stream. The constructor then hashes the remaining 5000 - 1000 = 4000 bytes.
  std::fseek(f, 1000, SEEK_SET);
  MD5 from_file(f);
  MD5 direct;
  direct.update(reinterpret_cast<const unsigned char*>(data.data()) + 1000, 4000);
  direct.finalize();
  EXPECT_EQ(Hex(from_file), Hex(direct));
  // The test closes f itself, so the constructor must leave it open.
  std::fclose(f);
}

TEST(MD5, MisuseIsReportedAndChangesNothing) {
  MD5 md5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(md5.hex_digest(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n");
  md5.update(reinterpret_cast<const unsigned char*>("abc"), 3);
  md5.finalize();
  testing::internal::CaptureStderr();
  md5.update(reinterpret_cast<const unsigned char*>("more"), 4);
  md5.finalize();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MD5::update:  Can't update a finalized digest!\n"
            "MD5::finalize:  Already finalized this digest!\n");
  // The digest is still that of "abc": the refused update() added nothing.
  EXPECT_EQ(Hex(md5), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace KORVEL_UNITY_ID
