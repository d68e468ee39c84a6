/*
 * Returns the default separators without asking the system.
 */
#include "platform/Locale.h"

namespace platform {

LocaleSeparators UserLocaleSeparators() { return {}; }

}  // namespace platform
