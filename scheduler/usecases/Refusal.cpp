/*
 * Renders the message once through a default Catalogue for what(), and keeps the message itself
 * for each face.
 */
#include "scheduler/usecases/Refusal.h"

#include "scheduler/messages/Catalogue.h"

namespace schedule {

Refusal::Refusal(RefusalKind kind, Message said)
    : std::runtime_error(Catalogue().Render(said)), Kind(kind), Said(std::move(said)) {}

}  // namespace schedule
