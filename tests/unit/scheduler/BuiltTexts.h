// The catalogues this build compiled, for tests that read what the scheduler shows.
#pragma once

#include "scheduler/messages/Language.h"

namespace schedule {

inline const Catalogue& BuiltTexts(Language language) {
    static const Catalogues catalogues{VELMORA_LOCALE_BUILD_DIR};
    return catalogues.Of(language);
}

inline const Catalogue& EnglishTexts() { return BuiltTexts(Language::English); }

}  // namespace schedule
