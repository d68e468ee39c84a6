// Separators of the user's locale.
#pragma once

namespace platform {

struct LocaleSeparators {
    char Date = '/';
    char Time = ':';
    char Decimal = '.';
};

LocaleSeparators UserLocaleSeparators();

}  // namespace platform
