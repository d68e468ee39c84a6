/*
 * Checks that rows written at schema 3 get their name keys when OpenScheduleDatabase upgrades the
 * file. A channel is found by a name written differently from the stored one, the guide channel
 * links to it, and the programme is found by both the store's airing search and the web search.
 */
#include <gtest/gtest.h>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Schema.h"
#include "scheduler/web/WebQueries.h"
#include "tests/unit/scheduler/TestTimes.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

// Rows kept before names were compared by case folding get their keys in the upgrade:
// they are found, linked and searched as new ones are.
TEST(NameKeysUpgrade, RowsOfAnOlderDatabaseAreFoundByFoldedNames) {
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    {
        SQLite::Database older(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        UpgradeSchema(older, 3);
        older.exec("INSERT INTO channels(name, address) VALUES('\xD0\x93\xD1\x8D\xD1\x80 \xD0\xB1\xD2\xAF\xD0\xBB', 'http://127.0.0.1/g.ts');"
                   "INSERT INTO guide_channels(xmltv_id, display_name) VALUES('ger', 'X\n\xD0\x93\xD0\xAD\xD0\xA0 \xD0\x91\xD2\xAE\xD0\x9B');"
                   "INSERT INTO programmes(guide_channel_id, start, stop, title) VALUES(1, 1798228800, 1798232400, 'M\xC3\x89T\xC3\x89O')");
    }
    SQLite::Database database = OpenScheduleDatabase(path);
    EXPECT_EQ(FindChannel(database, "\xD0\x93\xD0\xAD\xD0\xA0 \xD0\x91\xD2\xAE\xD0\x9B")->Id, 1);
    LinkGuideChannels(database);
    EXPECT_EQ(ListChannels(database).at(0).GuideId, "ger");
    // Both searches use a query written differently from the stored title, and the web search
    // takes a query in plain letters.
    EXPECT_EQ(FindAirings(database, "m\xC3\xA9t\xC3\xA9o", std::nullopt, Utc(2026, 12, 25, 0, 0)).size(), 1u);
    EXPECT_EQ(web::SearchProgrammes(database, "meteo", Utc(2026, 12, 25, 0, 0)).size(), 1u);
}

}  // namespace
