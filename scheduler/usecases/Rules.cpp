/*
 * Turns the rule use cases into calls on the series store, checking the asked values first and
 * answering a missing rule with NoRule. EditRule checks every padding and keeping count before the
 * rule is read, so a bad value is refused whatever the id. A changed profile is looked up in the
 * profiles file the recorder would find, and the store call comes last. ListRules pairs each rule
 * with its next airings, cut to nextCount.
 */
#include "scheduler/usecases/Rules.h"

#include "scheduler/planning/ProfileContainer.h"
#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/store/ValueChecks.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

namespace {

Refusal NoRule(int64_t id) { return Refusal(RefusalKind::NotFound, {"refusal.no-rule", {{"id", std::to_string(id)}}}); }

std::optional<std::chrono::seconds> PaddingAsked(const char* what, std::optional<int64_t> minutes) {
    if (!minutes) return std::nullopt;
    return RequirePadding(what, *minutes);
}

// A rule's count of episodes or days kept: 0 takes the limit away.
std::optional<int> KeepingAsked(const char* what, std::optional<int64_t> asked) {
    if (!asked) return std::nullopt;
    // The upper bound keeps the cast to int exact: 100000 passes, while 100001 and -1 are refused.
    if (*asked < 0 || *asked > 100000)
        throw Refusal(RefusalKind::Invalid, {"refusal.keeping-zero-or-more", {{"what", what}}});
    return static_cast<int>(*asked);
}

}  // namespace

std::vector<RuleOverview> ListRules(SQLite::Database& database, TimePoint now, size_t nextCount) {
    std::vector<RuleOverview> rules;
    for (ListedRule& listed : RulesByTitle(database)) {
        std::vector<Airing> next = FindAirings(database, listed.Rule.Title, listed.Rule.ChannelId, now);
        if (next.size() > nextCount) next.resize(nextCount);
        rules.push_back({std::move(listed), std::move(next)});
    }
    return rules;
}

RuleEdited EditRule(SQLite::Database& database, int64_t id, const RuleEdit& edit, const std::string& recorder,
                    const EnvironmentLookup& environment, TimePoint now) {
    SeriesChange change;
    change.Pre = PaddingAsked("pre", edit.PreMinutes);
    change.Post = PaddingAsked("post", edit.PostMinutes);
    change.NewOnly = edit.NewOnly;
    change.KeepCount = KeepingAsked("keep", edit.KeepCount);
    change.KeepDays = KeepingAsked("keepDays", edit.KeepDays);
    const std::optional<SeriesRule> rule = FindSeries(database, id);
    if (!rule) throw NoRule(id);
    RuleEdited edited;
    // Only a profile that differs is looked up; asking for the one the rule already has leaves
    // change.Profile empty and ProfileKnown true.
    if (edit.Profile && *edit.Profile != rule->Profile) {
        const ProfileChoice profile = ChooseProfile(
            FindProfilesFile(rule->ProfilesFile, RecorderFolder(recorder, environment), environment), *edit.Profile);
        // An empty name always counts as known, whatever the lookup answers.
        edited.ProfileKnown = edit.Profile->empty() || profile.Known;
        change.Profile = RuleProfile{*edit.Profile, profile.Extension};
    }
    // The rule can be gone between FindSeries and here; the store's false then gives the same
    // NotFound.
    if (!ChangeSeries(database, id, change, now)) throw NoRule(id);
    return edited;
}

void DeleteRule(SQLite::Database& database, int64_t id) {
    if (!RemoveSeries(database, id)) throw NoRule(id);
}

}  // namespace schedule
