/*
 * Finds the programme by the XMLTV id of the guide channel and the planned start in Unix seconds.
 * A recording without an origin, or with no matching programme, gives an empty string.
 */
#include "scheduler/store/AiringSubTitle.h"

#include <SQLiteCpp/Statement.h>

namespace schedule {

std::string AiringSubTitle(SQLite::Database& database, const Recording& recording) {
    if (!recording.Origin) return "";
    SQLite::Statement query(database, "SELECT p.sub_title FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id "
                                      "WHERE g.xmltv_id = :channel AND p.start = :start");
    query.bind(":channel", recording.Origin->GuideChannel);
    query.bind(":start", ToUnix(recording.Origin->Start));
    return query.executeStep() ? query.getColumn("sub_title").getString() : "";
}

}  // namespace schedule
