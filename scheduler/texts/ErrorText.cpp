/*
 * Picks how an error is shown: a Refusal or a ValueError is rendered in `texts` from the Message
 * it keeps, and any other exception falls back to its what(), the same in every language.
 */
#include "scheduler/texts/ErrorText.h"

#include "scheduler/store/ValueChecks.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

std::string ErrorText(const std::exception& error, const Catalogue& texts) {
    if (const auto* refusal = dynamic_cast<const Refusal*>(&error)) return texts.Render(refusal->Said);
    if (const auto* value = dynamic_cast<const ValueError*>(&error)) return texts.Render(value->Said);
    return error.what();
}

}  // namespace schedule
