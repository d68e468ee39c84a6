#include "scheduler/store/Schema.h"

#include <stdexcept>
#include <string>

namespace schedule {

namespace {

// Step N brings a database of version N-1 to version N. Steps are never changed
// once released: a change of the tables is a new step.
constexpr const char* kSteps[] = {
    // 1: channels, the guide and the recordings.
    R"(
    CREATE TABLE channels(
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL UNIQUE,
        tvg_id TEXT NOT NULL DEFAULT '',
        tvg_name TEXT NOT NULL DEFAULT '',
        group_title TEXT NOT NULL DEFAULT '',
        address TEXT NOT NULL);
    CREATE TABLE guide_channels(
        id INTEGER PRIMARY KEY,
        xmltv_id TEXT NOT NULL UNIQUE,
        display_name TEXT NOT NULL DEFAULT '',
        channel_id INTEGER REFERENCES channels(id) ON DELETE SET NULL);
    CREATE TABLE programmes(
        id INTEGER PRIMARY KEY,
        guide_channel_id INTEGER NOT NULL REFERENCES guide_channels(id) ON DELETE CASCADE,
        start INTEGER NOT NULL,
        stop INTEGER,
        title TEXT NOT NULL,
        sub_title TEXT NOT NULL DEFAULT '',
        description TEXT NOT NULL DEFAULT '',
        episode TEXT NOT NULL DEFAULT '',
        generation INTEGER NOT NULL DEFAULT 0,
        UNIQUE(guide_channel_id, start));
    CREATE INDEX programmes_by_title ON programmes(title COLLATE NOCASE, start);
    CREATE TABLE recordings(
        id INTEGER PRIMARY KEY,
        channel_id INTEGER NOT NULL REFERENCES channels(id),
        title TEXT NOT NULL,
        start INTEGER NOT NULL,
        stop INTEGER NOT NULL,
        pre INTEGER NOT NULL DEFAULT 0,
        post INTEGER NOT NULL DEFAULT 0,
        profile TEXT NOT NULL DEFAULT '',
        profiles_file TEXT NOT NULL DEFAULT '',
        file TEXT NOT NULL,
        state TEXT NOT NULL DEFAULT 'scheduled'
            CHECK(state IN ('scheduled', 'running', 'done', 'failed', 'missed', 'cancelled')),
        pid INTEGER,
        pid_start_ticks INTEGER,
        launches INTEGER NOT NULL DEFAULT 0,
        launched_at INTEGER,
        ended_at INTEGER,
        exit_status INTEGER,
        size INTEGER,
        restarts INTEGER,
        log TEXT NOT NULL DEFAULT '',
        note TEXT NOT NULL DEFAULT '');
    CREATE INDEX recordings_by_state ON recordings(state, start);
    )",
    // 2: titles recorded at every airing, and the recordings made for them.
    R"(
    CREATE TABLE series(
        id INTEGER PRIMARY KEY,
        title TEXT NOT NULL,
        channel_id INTEGER REFERENCES channels(id),
        profile TEXT NOT NULL DEFAULT '',
        profiles_file TEXT NOT NULL DEFAULT '',
        pre INTEGER NOT NULL DEFAULT 0,
        post INTEGER NOT NULL DEFAULT 0,
        folder TEXT NOT NULL,
        name_pattern TEXT NOT NULL,
        extension TEXT NOT NULL);
    ALTER TABLE recordings ADD COLUMN series_id INTEGER REFERENCES series(id) ON DELETE SET NULL;
    CREATE UNIQUE INDEX recordings_of_series ON recordings(series_id, channel_id, start) WHERE series_id IS NOT NULL;
    )",
    // 3: settings a person keeps for every command, by name; an absent one has its default.
    R"(
    CREATE TABLE settings(
        name TEXT PRIMARY KEY,
        value TEXT NOT NULL) WITHOUT ROWID;
    )",
    // 4: the recordings again, to add what a changed CHECK and AUTOINCREMENT need a new
    // table for: ids never handed out twice, the states partial and conflict, a
    // priority, the guide's airing a recording was planned from, and the recorder's
    // reason for a failure; indexes for the file names, the runner and list.
    R"(
    CREATE TABLE recordings_new(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        channel_id INTEGER NOT NULL REFERENCES channels(id),
        title TEXT NOT NULL,
        start INTEGER NOT NULL,
        stop INTEGER NOT NULL,
        pre INTEGER NOT NULL DEFAULT 0,
        post INTEGER NOT NULL DEFAULT 0,
        profile TEXT NOT NULL DEFAULT '',
        profiles_file TEXT NOT NULL DEFAULT '',
        file TEXT NOT NULL,
        state TEXT NOT NULL DEFAULT 'scheduled'
            CHECK(state IN ('scheduled', 'running', 'done', 'partial', 'failed', 'missed', 'conflict', 'cancelled')),
        pid INTEGER,
        pid_start_ticks INTEGER,
        launches INTEGER NOT NULL DEFAULT 0,
        launched_at INTEGER,
        ended_at INTEGER,
        exit_status INTEGER,
        size INTEGER,
        restarts INTEGER,
        log TEXT NOT NULL DEFAULT '',
        note TEXT NOT NULL DEFAULT '',
        series_id INTEGER REFERENCES series(id) ON DELETE SET NULL,
        priority INTEGER NOT NULL DEFAULT 0,
        guide_channel TEXT,
        guide_start INTEGER,
        guide_title TEXT,
        reason TEXT NOT NULL DEFAULT '');
    INSERT INTO recordings_new(id, channel_id, title, start, stop, pre, post, profile, profiles_file, file, state, pid,
                               pid_start_ticks, launches, launched_at, ended_at, exit_status, size, restarts, log, note,
                               series_id)
        SELECT id, channel_id, title, start, stop, pre, post, profile, profiles_file, file, state, pid,
               pid_start_ticks, launches, launched_at, ended_at, exit_status, size, restarts, log, note, series_id
        FROM recordings;
    DROP TABLE recordings;
    ALTER TABLE recordings_new RENAME TO recordings;
    CREATE INDEX recordings_by_state ON recordings(state, start);
    CREATE UNIQUE INDEX recordings_of_series ON recordings(series_id, channel_id, start) WHERE series_id IS NOT NULL;
    CREATE INDEX recordings_by_file ON recordings(file);
    CREATE INDEX recordings_by_window ON recordings(start - pre);
    CREATE INDEX recordings_by_airing ON recordings(guide_channel, guide_start) WHERE guide_channel IS NOT NULL;
    )",
    // 5: names compared by their Unicode case folding (fold_case), every display name of a
    //    guide channel, numbered episodes, titles recorded for new episodes only, and the
    //    addresses of guides and channel lists imported again each day.
    R"(
    ALTER TABLE channels ADD COLUMN name_key TEXT NOT NULL DEFAULT '';
    ALTER TABLE channels ADD COLUMN tvg_name_key TEXT NOT NULL DEFAULT '';
    UPDATE channels SET name_key = fold_case(name), tvg_name_key = fold_case(tvg_name);
    CREATE INDEX channels_by_name_key ON channels(name_key);
    CREATE INDEX channels_by_tvg_id ON channels(tvg_id);
    ALTER TABLE guide_channels ADD COLUMN name_keys TEXT NOT NULL DEFAULT '';
    UPDATE guide_channels SET name_keys = fold_case(display_name);
    CREATE INDEX guide_channels_by_channel ON guide_channels(channel_id);
    ALTER TABLE programmes ADD COLUMN title_key TEXT NOT NULL DEFAULT '';
    ALTER TABLE programmes ADD COLUMN season INTEGER;
    ALTER TABLE programmes ADD COLUMN episode_number INTEGER;
    ALTER TABLE programmes ADD COLUMN part INTEGER;
    ALTER TABLE programmes ADD COLUMN is_new INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE programmes ADD COLUMN previously_shown INTEGER NOT NULL DEFAULT 0;
    UPDATE programmes SET title_key = fold_case(title);
    DROP INDEX programmes_by_title;
    CREATE INDEX programmes_by_title_key ON programmes(title_key, start);
    ALTER TABLE series ADD COLUMN new_only INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE recordings ADD COLUMN episode_key TEXT NOT NULL DEFAULT '';
    ALTER TABLE recordings ADD COLUMN episode_label TEXT NOT NULL DEFAULT '';
    CREATE INDEX recordings_by_episode ON recordings(episode_key) WHERE episode_key <> '';
    CREATE TABLE skipped_airings(
        series_id INTEGER NOT NULL REFERENCES series(id) ON DELETE CASCADE,
        channel_id INTEGER NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
        start INTEGER NOT NULL,
        stop INTEGER NOT NULL,
        title TEXT NOT NULL,
        episode_label TEXT NOT NULL DEFAULT '',
        reason TEXT NOT NULL,
        PRIMARY KEY(series_id, channel_id, start));
    CREATE TABLE sources(
        id INTEGER PRIMARY KEY,
        kind TEXT NOT NULL CHECK(kind IN ('channels', 'guide')),
        location TEXT NOT NULL,
        last_attempt INTEGER,
        last_success INTEGER,
        last_error TEXT NOT NULL DEFAULT '',
        UNIQUE(kind, location));
    )",
    // 6: what the runner keeps of each launch. The token ties a recorder to the one
    // recording it was started for; the time recorded adds up over the launches; the
    // files list those written beside the first; the stop is the one the running
    // recorder was given. The runner's next wake-up reads the pending windows in order.
    R"(
    ALTER TABLE recordings ADD COLUMN launch_token TEXT;
    ALTER TABLE recordings ADD COLUMN recorded_ms INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE recordings ADD COLUMN files TEXT NOT NULL DEFAULT '';
    ALTER TABLE recordings ADD COLUMN ordered_stop INTEGER;
    CREATE INDEX recordings_by_state_and_window ON recordings(state, start - pre);
    )",
    // 7: the warning of a launch begun with less free space than the setting keeps;
    // it stays with the outcome, which a full disk may explain. The page's password hash,
    // which `passwd` made on first use before.
    R"(
    ALTER TABLE recordings ADD COLUMN space_warning TEXT NOT NULL DEFAULT '';
    CREATE TABLE IF NOT EXISTS web_password(id INTEGER PRIMARY KEY CHECK(id = 1), hash TEXT NOT NULL);
    )",
    // 8: a person's request to stop a running recording now and keep it, carried out
    // by the runner, which alone ends its recorders.
    R"(
    ALTER TABLE recordings ADD COLUMN stop_requested INTEGER NOT NULL DEFAULT 0;
    )",
    // 9: what a guide day, a guide import and the pruning of the guide's past read, through
    // indexes rather than the whole guide: programmes by their end (one without a stop ends
    // a second after its start), by import, and those still without a stop; recordings by
    // their start, for the programmes of a day that are planned, and by the end of their
    // launch, for the page's refresh; channels in the page's order.
    // A programme's title, sub-title and description folded for searches, once at import.
    R"(
    ALTER TABLE programmes ADD COLUMN search_key TEXT NOT NULL DEFAULT '';
    UPDATE programmes SET search_key = search_key(title, sub_title, description);
    CREATE INDEX programmes_by_end ON programmes(COALESCE(stop, start + 1));
    CREATE INDEX programmes_by_generation ON programmes(generation);
    CREATE INDEX programmes_without_stop ON programmes(guide_channel_id, start) WHERE stop IS NULL;
    CREATE INDEX recordings_by_start ON recordings(start);
    CREATE INDEX recordings_by_end ON recordings(ended_at) WHERE ended_at IS NOT NULL;
    CREATE INDEX channels_by_name_nocase ON channels(name COLLATE NOCASE);
    )",
    // 10: the device and inode of a recording's file, kept when its recorder is launched:
    // a later launch appends to that file only, and a download serves that file only,
    // whatever was put at its name since. NULL for a recording made before.
    R"(
    ALTER TABLE recordings ADD COLUMN file_device INTEGER;
    ALTER TABLE recordings ADD COLUMN file_inode INTEGER;
    )",
    // 11: notes, reasons and warnings kept as messages (a code and its values, shown in the
    // reader's language) rather than English sentences, which are read back as their messages.
    R"(
    UPDATE recordings SET note = stored_message(note) WHERE note <> '';
    UPDATE recordings SET reason = stored_message(reason) WHERE reason <> '';
    UPDATE recordings SET space_warning = stored_message(space_warning) WHERE space_warning <> '';
    UPDATE skipped_airings SET reason = stored_message(reason) WHERE reason <> '';
    )",
    // 12: a running recording taken off the schedule stays until the runner has ended its
    // recorder, hidden from the lists, so that no recorder is left without its entry.
    R"(
    ALTER TABLE recordings ADD COLUMN removal_requested INTEGER NOT NULL DEFAULT 0;
    )",
    // 13: channel numbers and logos from the list (tvg-chno, tvg-logo) and the guide (<lcn>,
    // <icon>); a guide channel linked (or unlinked) by a person, which imports leave as it is;
    // a channel's first guide channel read by index; the programmes' categories, one a line;
    // the logos serve fetched, under names of its own.
    R"(
    ALTER TABLE channels ADD COLUMN number TEXT NOT NULL DEFAULT '';
    ALTER TABLE channels ADD COLUMN logo TEXT NOT NULL DEFAULT '';
    ALTER TABLE guide_channels ADD COLUMN number TEXT NOT NULL DEFAULT '';
    ALTER TABLE guide_channels ADD COLUMN logo TEXT NOT NULL DEFAULT '';
    ALTER TABLE guide_channels ADD COLUMN linked_by_hand INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE programmes ADD COLUMN categories TEXT NOT NULL DEFAULT '';
    CREATE INDEX guide_channels_by_channel_and_id ON guide_channels(channel_id, xmltv_id);
    CREATE TABLE logos(
        id INTEGER PRIMARY KEY,
        address TEXT NOT NULL UNIQUE,
        type TEXT NOT NULL DEFAULT '',
        fetched_at INTEGER,
        error TEXT NOT NULL DEFAULT '');
    )",
    // 14: the history of what was recorded, failed or deleted, kept after the recordings and
    // their files go: new-episodes-only rules read it, unless a person forgets an entry. How
    // long recordings are kept: a rule's count of episodes and days, a recording's own days
    // or keep-forever. Why a recording was planned, when it records a failed episode again.
    R"(
    CREATE TABLE history(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        recording_id INTEGER NOT NULL UNIQUE,
        series_id INTEGER,
        title TEXT NOT NULL,
        sub_title TEXT NOT NULL DEFAULT '',
        episode_label TEXT NOT NULL DEFAULT '',
        episode_key TEXT NOT NULL DEFAULT '',
        channel TEXT NOT NULL,
        start INTEGER NOT NULL,
        stop INTEGER NOT NULL,
        state TEXT NOT NULL,
        recorded_ms INTEGER NOT NULL DEFAULT 0,
        reason TEXT NOT NULL DEFAULT '',
        ended_at INTEGER,
        deleted_at INTEGER,
        deleted_why TEXT NOT NULL DEFAULT '',
        forgotten INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX history_by_episode ON history(episode_key) WHERE episode_key <> '';
    CREATE INDEX history_by_end ON history(ended_at, id);
    ALTER TABLE recordings ADD COLUMN sub_title TEXT NOT NULL DEFAULT '';
    ALTER TABLE recordings ADD COLUMN keep_days INTEGER;
    ALTER TABLE recordings ADD COLUMN keep_forever INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE recordings ADD COLUMN planned_why TEXT NOT NULL DEFAULT '';
    ALTER TABLE series ADD COLUMN keep_count INTEGER;
    ALTER TABLE series ADD COLUMN keep_days INTEGER;
    INSERT INTO history(recording_id, series_id, title, episode_label, episode_key, channel, start, stop, state,
                        recorded_ms, reason, ended_at)
        SELECT r.id, r.series_id, r.title, r.episode_label, r.episode_key, c.name, r.start, r.stop, r.state,
               r.recorded_ms, r.reason, r.ended_at
        FROM recordings r JOIN channels c ON c.id = r.channel_id
        WHERE r.state IN ('done', 'partial', 'failed', 'missed', 'conflict');
    )",
    // 15: what the owner's command run after a recording made of it: its exit status, and
    // how it ended as a message (ended, killed at its time limit, could not start).
    R"(
    ALTER TABLE recordings ADD COLUMN after_exit INTEGER;
    ALTER TABLE recordings ADD COLUMN after_outcome TEXT NOT NULL DEFAULT '';
    )",
};

}  // namespace

int LatestSchemaVersion() { return static_cast<int>(std::size(kSteps)); }

void RefuseNewerSchema(SQLite::Database& database) {
    const int version = database.execAndGet("PRAGMA user_version").getInt();
    if (version > LatestSchemaVersion())
        throw std::runtime_error(database.getFilename() + " was made by a newer velmora-schedule (schema version " +
                                 std::to_string(version) + "); this one knows up to " +
                                 std::to_string(LatestSchemaVersion()));
}

void UpgradeSchema(SQLite::Database& database, int target) {
    RefuseNewerSchema(database);
    const int version = database.execAndGet("PRAGMA user_version").getInt();
    for (int step = version + 1; step <= target; ++step) database.exec(kSteps[step - 1]);
    if (target > version) database.exec("PRAGMA user_version = " + std::to_string(target));
}

}  // namespace schedule
