// A rule asked for a title and channel that a rule already records: refused, naming the
// rule there, so that each face can offer to change that one instead.
#pragma once

#include "scheduler/store/RuleLookup.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

struct RuleExists : Refusal {
    RuleExists(const ExistingRule& rule, Message said) : Refusal(RefusalKind::Invalid, std::move(said)), Rule(rule) {}
    ExistingRule Rule;
};

}  // namespace schedule
