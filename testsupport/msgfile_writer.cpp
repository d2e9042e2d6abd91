#include "testsupport/msgfile_writer.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace korvel_test {
namespace {

class Buffer {
 public:
  explicit Buffer(std::uint32_t base) : base_(base) {}
  std::uint32_t here() const { return base_ + static_cast<std::uint32_t>(bytes_.size()); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void Patch(std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at - base_ + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void Raw(const std::string& s) { bytes_ += s; }
  // Length (with the zero) and the bytes with their zero.
  void Str(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size() + 1));
    bytes_ += s;
    bytes_ += '\0';
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::uint32_t base_;
  std::string bytes_;
};

std::uint32_t StrSize(const std::string& s) { return 4 + static_cast<std::uint32_t>(s.size()) + 1; }

// Writes an index block of `names` (with their language table offsets) as a
// balanced tree in preorder; returns the block's offset.
std::uint32_t WriteIndex(Buffer* b, std::vector<std::pair<std::string, std::uint32_t>> names) {
  std::sort(names.begin(), names.end());
  const std::uint32_t start = b->here();
  std::uint32_t length = 4;
  for (const auto& n : names) length += 16 + static_cast<std::uint32_t>(n.first.size()) + 1;
  const std::uint32_t none = start + length;  // at the end of the block: no child
  b->U32(length);
  // Offsets follow from the preorder sizes.
  std::function<std::uint32_t(std::size_t, std::size_t, std::uint32_t)> emit =
      [&](std::size_t lo, std::size_t hi, std::uint32_t at) -> std::uint32_t {
    if (lo >= hi) return none;
    const std::size_t mid = (lo + hi) / 2;
    std::uint32_t size_left = 0;
    for (std::size_t i = lo; i < mid; ++i) size_left += 16 + names[i].first.size() + 1;
    const std::uint32_t own = 16 + static_cast<std::uint32_t>(names[mid].first.size()) + 1;
    const std::uint32_t left_at = at + own;
    const std::uint32_t right_at = left_at + size_left;
    b->U32(lo < mid ? left_at : none);
    b->U32(mid + 1 < hi ? right_at : none);
    b->U32(names[mid].second);
    b->U32(static_cast<std::uint32_t>(names[mid].first.size() + 1));
    b->Raw(names[mid].first);
    b->Raw(std::string(1, '\0'));
    emit(lo, mid, left_at);
    emit(mid + 1, hi, right_at);
    return at;
  };
  emit(0, names.size(), start + 4);
  return start;
}

}  // namespace

std::string MsgQuote(const std::string& text) {
  std::string r = "\"";
  for (char c : text) {
    if (c == '"') r += '"';
    if (c == '%') r += '%';
    r += c;
  }
  return r + "\"";
}

std::string BuildMessageFile(const MsgSpec& spec) {
  const auto n = static_cast<std::uint32_t>(spec.languages.size());
  std::uint32_t dir_len = 4;
  for (const auto& f : spec.facilities)
    dir_len += 32 + static_cast<std::uint32_t>(
                        (f.description.empty() ? 0 : f.description.size() + 1) + f.name.size() + 1);
  std::uint32_t lang_len = 4;
  for (const auto& l : spec.languages) lang_len += StrSize(l);
  const std::uint32_t tail_base = 16 + dir_len + lang_len;

  // Records, language tables and index blocks behind the language block.
  Buffer tail(tail_base);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> offsets;  // variables, messages
  for (const auto& f : spec.facilities) {
    std::vector<std::pair<std::string, std::uint32_t>> vars, msgs;
    auto table = [&](const std::map<int, std::uint32_t>& records) {
      const std::uint32_t at = tail.here();
      for (std::uint32_t i = 0; i < n; ++i) {
        auto it = records.find(static_cast<int>(i));
        tail.U32(it == records.end() ? 0 : it->second);
      }
      return at;
    };
    for (const auto& v : f.variables) {
      std::map<int, std::uint32_t> records;
      for (const auto& [lang, value] : v.values) {
        records[lang] = tail.here();
        tail.Str(value);
      }
      vars.emplace_back(v.name, table(records));
    }
    for (const auto& m : f.messages) {
      std::map<int, std::uint32_t> records;
      for (const auto& [lang, rec] : m.records) {
        records[lang] = tail.here();
        for (const auto& s : rec) tail.Str(s);
      }
      msgs.emplace_back(m.name, table(records));
    }
    const std::uint32_t var_index = vars.empty() ? 0 : WriteIndex(&tail, vars);
    const std::uint32_t msg_index = WriteIndex(&tail, msgs);
    offsets.emplace_back(var_index, msg_index);
  }

  Buffer head(0);
  head.Raw("KVSMSG01");
  head.U32(static_cast<std::uint32_t>(spec.facilities.size()));
  head.U32(n);
  head.U32(dir_len);
  for (std::size_t i = 0; i < spec.facilities.size(); ++i) {
    const auto& f = spec.facilities[i];
    head.Raw(std::string(12, '\0'));
    head.U32(f.number);
    head.U32(offsets[i].first);
    head.U32(offsets[i].second);
    if (f.description.empty())
      head.U32(0);  // no description
    else
      head.Str(f.description);
    head.Str(f.name);
  }
  head.U32(lang_len);
  for (const auto& l : spec.languages) head.Str(l);
  return head.bytes() + tail.bytes();
}

}  // namespace korvel_test
