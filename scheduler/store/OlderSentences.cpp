/*
 * Turns an English sentence stored by older databases back into a Message. The coverage sentence
 * is tried first, through kCoverage. Then each SentenceForm in turn must match the whole sentence,
 * and its groups become the message's values, named by Names in order. A sentence that nothing
 * matches is kept with Verbatim.
 */
#include "scheduler/store/OlderSentences.h"

#include <regex>
#include <vector>

namespace schedule {

namespace {

// A sentence's form: its pattern, the code it was written from, and the names of the
// values its groups hold, in order.
struct SentenceForm {
    std::regex Pattern;
    const char* Code;
    // Must name as many values as Pattern has groups, in the order the groups open.
    std::vector<const char*> Names;
};

const std::vector<SentenceForm>& SentenceForms() {
    // Built once, on the first call, as a function-local static. regex_match needs the whole
    // sentence to match, so "removed" does not match a longer sentence that contains it, and the
    // two profiles sentences can never both match.
    static const std::vector<SentenceForm> forms = {
        {std::regex("its end moved with the guide"), "note.end-moved-with-guide", {}},
        {std::regex("moved with the guide from (.+)"), "note.moved-with-guide", {"from"}},
        {std::regex("its time passed while no scheduler ran"), "note.missed", {}},
        {std::regex(R"(the (\d+) recording\(s\) that can run at once \(max-parallel\) went to others, by priority, )"
                    "then those running, then those added first"),
         "note.conflict",
         {"count"}},
        {std::regex(R"re(the newer guide no longer lists it: "(.*)" airs at that time)re"),
         "reason.guide-no-longer-lists",
         {"title"}},
        {std::regex("the disk is full"), "reason.disk-full", {}},
        {std::regex("nothing came from the channel's address"), "reason.nothing-came", {}},
        {std::regex("another recorder already writes this file"), "reason.file-taken", {}},
        {std::regex("the file could not be written"), "reason.write-failed", {}},
        {std::regex("a text holds a character the recorder cannot keep"), "reason.character-not-kept", {}},
        {std::regex("the recorder did not understand its order"), "reason.order-not-understood", {}},
        {std::regex("the profiles could not be written back"), "reason.profiles-not-written", {}},
        {std::regex("recorded, but the profiles could not be written back"), "reason.recorded-profiles-not-written", {}},
        {std::regex(R"(the recorder was ended by signal (\d+) \((.*)\))"), "reason.ended-by-signal", {"signal", "name"}},
        {std::regex("the recorder refused its order"), "reason.recorder-refused", {}},
        {std::regex(R"(the recorder failed \(see its log\))"), "reason.recorder-failed", {}},
        {std::regex(R"(the recorder ended with exit status (-?\d+) \(see its log\))"), "reason.exit-status", {"status"}},
        {std::regex("the recorder could not be started: (.*)"), "reason.not-started", {"error"}},
        {std::regex("stopped by you"), "reason.stopped-by-you", {}},
        {std::regex("removed"), "reason.removed", {}},
        {std::regex(R"(gave way to #(\d+) (.*?) - (.*) \(priority (-?\d+)\))"),
         "reason.gave-way",
         {"id", "channel", "title", "priority"}},
        {std::regex(R"((.+) is no longer the file this recording wrote \(it was replaced since\): not appended to)"),
         "reason.file-replaced",
         {"file"}},
        {std::regex(R"(only (.+) free in (.+) at the start, less than the (.+) kept \(config min-free-space\))"),
         "warning.low-space",
         {"free", "folder", "minimum"}},
        {std::regex("a repeat, as the guide says"), "skipped.repeat", {}},
        {std::regex(R"(already recorded \(#(\d+)\))"), "skipped.already-recorded", {"id"}},
        {std::regex(R"(already planned \(#(\d+)\))"), "skipped.already-planned", {"id"}},
    };
    return forms;
}

// "1m30s recorded of 2m, 30s missing, the input stalled 2 time(s) for 25s or more, the
// recorder was started again 1 time(s)": the outcome's note, each clause after the first optional.
const std::regex kCoverage(R"((\S+) recorded of (\S+)(?:, (\S+) missing)?)"
                           R"((?:, the input stalled (\d+) time\(s\) for 25s or more)?)"
                           R"((?:, the recorder was started again (\d+) time\(s\))?)");

// Groups 1 and 2 are always present in a match, and each optional clause that matched adds one
// message to More. For example, "1m30s recorded of 2m, 30s missing" gives recorded 1m30s, window
// 2m, and one note.missing with 30s.
Message CoverageOf(const std::smatch& match) {
    Message coverage{"note.coverage", {{"recorded", match[1]}, {"window", match[2]}}, {}};
    if (match[3].matched) coverage.More.push_back(Message{"note.missing", {{"missing", match[3]}}, {}});
    if (match[4].matched) coverage.More.push_back(Message{"note.stalled", {{"count", match[4]}}, {}});
    if (match[5].matched) coverage.More.push_back(Message{"note.started-again", {{"count", match[5]}}, {}});
    return coverage;
}

}  // namespace

Message MessageOfOlderSentence(const std::string& sentence) {
    // The empty sentence answers a default-constructed Message.
    if (sentence.empty()) return {};
    std::smatch match;
    // Coverage is matched before the forms. Its optional clauses must appear in the pattern's
    // order, or the sentence falls through to Verbatim.
    if (std::regex_match(sentence, match, kCoverage)) return CoverageOf(match);
    for (const SentenceForm& form : SentenceForms()) {
        if (!std::regex_match(sentence, match, form.Pattern)) continue;
        // Every value is kept as the matched text. For example, "gave way to #12 Channel A - News
        // (priority 3)" gives id 12, channel "Channel A", title "News" and priority 3, because the
        // lazy channel group stops at the first " - ".
        Message message{form.Code, {}, {}};
        for (size_t group = 0; group < form.Names.size(); ++group)
            message.Values.emplace_back(form.Names[group], match[group + 1].str());
        return message;
    }
    return Verbatim(sentence);
}

}  // namespace schedule
