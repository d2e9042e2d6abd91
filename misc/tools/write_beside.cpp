#include "misc/tools/write_beside.h"

#include "base/file_detail.h"

namespace NSKorvelMisc {

bool WriteFileBeside(const std::string& name, const std::string& content) {
  return file_detail::WriteBeside(name, content.data(), content.size()) == 0;
}

}  // namespace NSKorvelMisc
