// Replaces a user's file safely: the content goes into a new file beside it
// (file_detail::WriteBeside) that is then renamed over the name, so a
// failure leaves the previous file as it was and no temporary file behind.
#ifndef KORVEL_MISC_TOOLS_WRITE_BESIDE_H
#define KORVEL_MISC_TOOLS_WRITE_BESIDE_H

#include <string>

namespace NSKorvelMisc {

// True when the whole content is in place under `name`; else errno says
// why.  The new file gets the permissions of the one it replaces, a new one
// 0666 less the umask.
bool WriteFileBeside(const std::string& name, const std::string& content);

}  // namespace NSKorvelMisc

#endif  // KORVEL_MISC_TOOLS_WRITE_BESIDE_H
