/*
 * Turns an import's outcome, a variant holding channel-list counts or a guide import, into report
 * lines, each a rendered catalogue message ending in a newline. A channel import gives one line. A
 * guide import gives its stored counts, then a line for unreadable times and lines for moved,
 * cancelled and added recordings, each only when its count is above zero.
 */
#include "scheduler/texts/ImportText.h"

#include <sstream>

namespace schedule {

namespace {

std::string Count(size_t count) { return std::to_string(count); }

void ChannelsText(const ChannelImportCounts& counts, const std::string& shownLocation, const Catalogue& texts,
                  std::ostream& out) {
    out << texts.Render({"import.channels",
                         {{"added", Count(counts.added)},
                          {"updated", Count(counts.updated)},
                          {"location", shownLocation},
                          {"linked", Count(counts.linked)},
                          {"channels", Count(counts.channels)}}})
        << '\n';
}

void UnreadableTimesText(const GuideReadCounts& read, const Catalogue& texts, std::ostream& out) {
    // Starts and stops are summed for the header, e.g. 2 unreadable starts and 1 stop give 3;
    // nothing at all is written when the sum is 0.
    const size_t unreadable = read.unreadableStarts + read.unreadableStops;
    if (unreadable == 0) return;
    out << texts.Render({"import.unreadable-times",
                         {{"unreadable", Count(unreadable)},
                          {"starts", Count(read.unreadableStarts)},
                          {"stops", Count(read.unreadableStops)}}});
    // The examples follow on the same line, each after "; ", before the single newline.
    for (const UnreadableTime& time : read.firstUnreadable)
        out << "; " << texts.Render({"import.unreadable-time", {{"line", Count(time.Line)}, {"text", time.Text}}});
    out << '\n';
}

// A line of the report when `count` is not zero.
void CountLine(const char* code, size_t count, const Catalogue& texts, std::ostream& out) {
    if (count > 0) out << texts.Render({code, {{"count", Count(count)}}}) << '\n';
}

void GuideText(const GuideImport& outcome, const Catalogue& texts, std::ostream& out) {
    const GuideImportCounts& counts = outcome.Counts;
    Message stored{"import.guide",
                   {{"programmes", Count(counts.storedProgrammes)},
                    {"channels", Count(counts.storedChannels)},
                    {"linked", Count(counts.linkedChannels)}}};
    // Programmes skipped for want of a title become a further clause of the same message, not a
    // line of their own.
    if (counts.read.withoutTitle > 0)
        stored.More.push_back({"import.skipped-without-title", {{"skipped", Count(counts.read.withoutTitle)}}});
    out << texts.Render(stored) << '\n';
    UnreadableTimesText(counts.read, texts, out);
    CountLine("import.moved", outcome.Followed.moved, texts, out);
    CountLine("import.cancelled", outcome.Followed.cancelled, texts, out);
    CountLine("import.added-for-rules", outcome.RecordingsAdded, texts, out);
}

}  // namespace

std::string ImportText(const ImportOutcome& outcome, const std::string& shownLocation, const Catalogue& texts) {
    std::ostringstream out;
    // Any alternative other than ChannelImportCounts goes to std::get<GuideImport>, which throws
    // std::bad_variant_access if the variant holds something else.
    if (const auto* channels = std::get_if<ChannelImportCounts>(&outcome))
        ChannelsText(*channels, shownLocation, texts, out);
    else
        GuideText(std::get<GuideImport>(outcome), texts, out);
    return out.str();
}

}  // namespace schedule
