#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/bsxresult.h"
#include "base/msgfile.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

void PutU32(std::string* bytes, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A file holding one index block at offset 8 whose single entry "m" is its
// own left and right child, so every other name loops back to it.  The
// entry's language table is at offset 0 and names the record at 41.
std::string LoopingIndex(std::uint32_t claimed_length) {
  std::string bytes;
  PutU32(&bytes, 41);  // language 0: the record
  PutU32(&bytes, 0);
  PutU32(&bytes, claimed_length);  // offset 8: the block length
  PutU32(&bytes, 12);              // offset 12: left child (itself)
  PutU32(&bytes, 12);              // right child (itself)
  PutU32(&bytes, 0);               // language table
  PutU32(&bytes, 1);               // name length
  bytes += "m";                    // offset 28
  bytes += std::string(41 - bytes.size(), '\0');
  PutU32(&bytes, 5);  // offset 41: the record, a length-prefixed string
  bytes += "value";
  return bytes;
}

// The walk through an index block ends after as many steps as the block can
// hold entries; a block claiming more than the file holds is refused before
// walking (it would allow hundreds of millions of steps).
TEST(MsgFileIndexWalk, LoopingTreesEndAndOversizedBlocksAreRefused) {
  TempDir dir;
  struct Case {
    std::uint32_t length;
    const char* name;
    BsxResult code;
  } cases[] = {
      {21, "m", BSX_NORMAL},            // found
      {21, "a", MSG_E_NOVAR},           // left loops back: absent
      {21, "z", MSG_E_NOVAR},           // right loops back: absent
      {42, "a", MSG_E_NOVAR},           // up to the end of the file (50 bytes)
      {43, "a", FILE_E_READ},           // one byte past the end of the file
      {0xFFFFFFF0u, "a", FILE_E_READ},  // far past it
  };
  for (const Case& c : cases) {
    const std::string file = dir.write("loop.msg", LoopingIndex(c.length));
    std::FILE* f = MsgFileOpen(file.c_str(), 1);
    ASSERT_NE(f, nullptr);
    MoveToVariable(f, 8, c.name, 0);
    EXPECT_EQ(GetBSXresult(), c.code) << c.length << " " << c.name;
    if (c.code == BSX_NORMAL) {
      char value[700];
      ASSERT_EQ(ReadVariable(f, value), 0);
      EXPECT_STREQ(value, "value");
    }
    MsgFileClose(f);
  }
}

}  // namespace KORVEL_UNITY_ID
