// Test helper for the message lookup tests.  Header only: used by tests that
// link the base library.
#ifndef KORVEL_TESTSUPPORT_MESSAGE_LOOKUP_H
#define KORVEL_TESTSUPPORT_MESSAGE_LOOKUP_H

#include "base/msgfile.h"

namespace korvel_test {

// Ends the message lookup and forgets its default language, so that the next
// lookup starts afresh from the configuration.
inline void RestartMessageLookup() {
  MsgEnd();
  MsgGetMsgDefaultLanguage()[0] = '\0';
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_MESSAGE_LOOKUP_H
