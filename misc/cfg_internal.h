// Internals of the configuration module shared with its tests and fuzz
// target; not part of the library's interface.
#ifndef KORVEL_MISC_CFG_INTERNAL_H
#define KORVEL_MISC_CFG_INTERNAL_H

namespace cfg_detail {

// Forgets every handler, stored section and the cached user type, and
// closes the scanner's input, as at the start of the process.
void reset();

}  // namespace cfg_detail

#endif  // KORVEL_MISC_CFG_INTERNAL_H
