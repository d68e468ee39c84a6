/*
 * Moves, shortens, lengthens or cancels recordings planned from the guide when the guide changes.
 * PlannedFromTheGuide lists the scheduled and running ones that have not ended. For each one,
 * GuideSlots finds what now airs at its guide start and, when that is not the same programme, the
 * nearest free airing of its title. FollowGuide applies the outcome in one transaction and counts
 * the moves and cancellations.
 */
#include "scheduler/planning/GuideFollow.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/messages/Message.h"
#include "scheduler/store/RecordingState.h"
#include "scheduler/readers/TextFolding.h"

namespace schedule {

namespace {

struct Planned {
    int64_t Id;
    std::string GuideChannel, Title;
    int64_t GuideStart, Start, Stop, Post;
    bool Running;
};

struct Slot {
    int64_t Start, Stop;
    std::string Title;
};

// A recording is listed until its stop plus its post padding has passed. Running ones are listed
// too, so that their end can follow the guide.
std::vector<Planned> PlannedFromTheGuide(SQLite::Database& database, TimePoint now) {
    SQLite::Statement query(database,
                            "SELECT id, guide_channel, guide_start, guide_title, start, stop, post, state FROM recordings "
                            "WHERE state IN (:scheduled, :running) AND guide_channel IS NOT NULL AND stop + post > :now");
    const std::string running(StateName(RecordingState::Running));
    query.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
    query.bind(":running", running);
    query.bind(":now", ToUnix(now));
    std::vector<Planned> planned;
    while (query.executeStep())
        planned.push_back({query.getColumn("id").getInt64(), query.getColumn("guide_channel").getString(),
                           query.getColumn("guide_title").getString(), query.getColumn("guide_start").getInt64(),
                           query.getColumn("start").getInt64(), query.getColumn("stop").getInt64(),
                           query.getColumn("post").getInt64(), query.getColumn("state").getString() == running});
    return planned;
}

class GuideSlots {
public:
    // Both statements are prepared once and then reset and rebound on each call, so one GuideSlots
    // serves the whole loop.
    explicit GuideSlots(SQLite::Database& database)
        : at_(database,
              "SELECT p.start, p.stop, p.title FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id "
              "WHERE g.xmltv_id = :channel AND p.start <= :at AND coalesce(p.stop, p.start) > :at "
              "ORDER BY p.start DESC LIMIT 1"),
          sameTitle_(database,
                     "SELECT p.start, p.stop, p.title FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id "
                     "WHERE g.xmltv_id = :channel AND p.title_key = :title_key AND p.stop > :now "
                     "AND NOT EXISTS (SELECT 1 FROM recordings r WHERE r.guide_channel = g.xmltv_id "
                     "AND r.guide_start = p.start AND r.state <> :cancelled) "
                     "ORDER BY abs(p.start - :start) LIMIT 1") {}

    // The programme on the air at `at` on the guide channel.
    std::optional<Slot> At(const std::string& channel, int64_t at) {
        at_.reset();
        at_.bind(":channel", channel);
        at_.bind(":at", at);
        // Gives the latest programme that starts by `at` and is still on after it. A programme
        // without a stop never matches, since its end then counts as its start.
        return First(at_);
    }

    // The airing of the title nearest `start` that no recording is planned from.
    std::optional<Slot> NearestFree(const std::string& channel, const std::string& title, int64_t start, TimePoint now) {
        sameTitle_.reset();
        sameTitle_.bind(":channel", channel);
        sameTitle_.bind(":title_key", FoldCase(title));
        sameTitle_.bind(":start", start);
        sameTitle_.bind(":now", ToUnix(now));
        sameTitle_.bind(":cancelled", std::string(StateName(RecordingState::Cancelled)));
        // Leaves out airings that a recording which is not cancelled already starts at, this
        // recording's own guide start included. Among airings not over by now, the one closest to
        // `start` wins.
        return First(sameTitle_);
    }

private:
    static std::optional<Slot> First(SQLite::Statement& query) {
        if (!query.executeStep()) return std::nullopt;
        const int64_t start = query.getColumn("start").getInt64();
        const SQLite::Column stop = query.getColumn("stop");
        // A missing stop is taken as the start.
        return Slot{start, stop.isNull() ? start : stop.getInt64(), query.getColumn("title").getString()};
    }

    SQLite::Statement at_, sameTitle_;
};

}  // namespace

GuideFollowCounts FollowGuide(SQLite::Database& database, TimePoint now) {
    GuideFollowCounts counts;
    // IMMEDIATE takes the write lock at once, so the reads and updates see one state. An exception
    // before the commit leaves the database unchanged.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    GuideSlots slots(database);
    SQLite::Statement move(database,
                           "UPDATE recordings SET start = :start, stop = :stop, guide_start = :start, note = :note "
                           "WHERE id = :id");
    SQLite::Statement cancel(database, "UPDATE recordings SET state = :cancelled, reason = :reason WHERE id = :id");
    SQLite::Statement newEnd(database, "UPDATE recordings SET stop = :stop, note = :note WHERE id = :id");
    for (const Planned& planned : PlannedFromTheGuide(database, now)) {
        const std::optional<Slot> there = slots.At(planned.GuideChannel, planned.GuideStart);
        // The same programme means a slot that starts exactly at the guide start and has the same
        // title, ignoring case.
        const bool stillThere = there && there->Start == planned.GuideStart && FoldCase(there->Title) == FoldCase(planned.Title);
        // A recording under way has begun: it follows its programme's new end, later or
        // earlier but never into the past (the runner tells its recorder), and nothing else.
        if (planned.Running) {
            // A running recording whose programme is gone, or whose end is unchanged, is left as
            // it is.
            if (!stillThere || there->Stop == planned.Stop) continue;
            // Keeps the stop no earlier than now minus post, so stop plus post is never in the
            // past. With now 1000, post 120 and a guide end of 800, the stop becomes 880.
            const int64_t stop = std::max(there->Stop, ToUnix(now) - planned.Post);
            if (stop == planned.Stop) continue;
            newEnd.reset();
            newEnd.bind(":stop", stop);
            newEnd.bind(":note", StoredForm(Message{"note.end-moved-with-guide", {}, {}}));
            newEnd.bind(":id", planned.Id);
            newEnd.exec();
            ++counts.moved;
            continue;
        }
        // A scheduled recording keeps its own slot if that is still there, and otherwise moves to
        // the nearest free airing of its title.
        std::optional<Slot> target = stillThere ? there : std::nullopt;
        if (!target) target = slots.NearestFree(planned.GuideChannel, planned.Title, planned.GuideStart, now);
        if (target) {
            // Already at that slot, so there is nothing to write.
            if (target->Start == planned.Start && target->Stop == planned.Stop) continue;
            move.reset();
            move.bind(":start", target->Start);
            move.bind(":stop", target->Stop);
            // A slot at the same guide start means only the end moved; otherwise the note gives
            // the old guide start in local minutes. guide_start is updated too, so the next pass
            // looks up the new slot.
            move.bind(":note", StoredForm(target->Start == planned.GuideStart
                                              ? Message{"note.end-moved-with-guide", {}, {}}
                                              : Message{"note.moved-with-guide",
                                                        {{"from", FormatLocalMinutes(FromUnix(planned.GuideStart))}},
                                                        {}}));
            move.bind(":id", planned.Id);
            move.exec();
            ++counts.moved;
        } else if (there) {
            cancel.reset();
            cancel.bind(":cancelled", std::string(StateName(RecordingState::Cancelled)));
            cancel.bind(":reason", StoredForm(Message{"reason.guide-no-longer-lists", {{"title", there->Title}}, {}}));
            cancel.bind(":id", planned.Id);
            cancel.exec();
            ++counts.cancelled;
        }
    }
    // Commits only after every listed recording has been handled.
    transaction.commit();
    return counts;
}

}  // namespace schedule
