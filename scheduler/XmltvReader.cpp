/*
 * Loads the whole XMLTV file into a pugixml document, then walks the root's channel elements and
 * afterwards its programme elements. Each one becomes a GuideChannel or Programme and goes
 * straight to the caller's callback. The returned counts are the only state the walk keeps.
 */
#include "scheduler/XmltvReader.h"

#include <pugixml.hpp>

#include "scheduler/XmltvTime.h"

namespace schedule {

namespace {

// XMLTV may give an element once per language: the first one is taken.
std::string FirstText(const pugi::xml_node& node, const char* name) { return node.child(name).text().as_string(); }

// The episode as shown on screen when the guide has it, else the first form given.
std::string Episode(const pugi::xml_node& programme) {
    // The first episode-num whose system attribute is exactly "onscreen" wins, even when other
    // forms come before it.
    for (const pugi::xml_node& number : programme.children("episode-num"))
        if (std::string_view(number.attribute("system").as_string()) == "onscreen") return number.text().as_string();
    // Otherwise the first episode-num of any system is used; with none at all, pugixml yields an
    // empty string.
    return FirstText(programme, "episode-num");
}

}  // namespace

GuideReadCounts ReadXmltvFile(const std::string& path, const std::function<void(const GuideChannel&)>& onChannel,
                              const std::function<void(const Programme&)>& onProgramme) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto);
    // pugixml's offset is the byte where parsing stopped, so the message points into the file.
    if (!parsed) throw GuideReadError(path + ": " + parsed.description() + " at byte " + std::to_string(parsed.offset));
    const pugi::xml_node tv = document.child("tv");
    // A well-formed file whose root element is not tv ends up here.
    if (!tv) throw GuideReadError(path + ": not an XMLTV guide (no <tv> element)");

    GuideReadCounts counts;
    // Every channel is handed over before the first programme, whatever order the file uses.
    for (const pugi::xml_node& node : tv.children("channel")) {
        GuideChannel channel{node.attribute("id").as_string(), {}};
        for (const pugi::xml_node& name : node.children("display-name")) channel.DisplayNames.emplace_back(name.text().as_string());
        // A channel without an id is dropped without being counted, unlike a skipped programme.
        if (channel.Id.empty()) continue;
        onChannel(channel);
        ++counts.channels;
    }
    for (const pugi::xml_node& node : tv.children("programme")) {
        Programme programme;
        programme.ChannelId = node.attribute("channel").as_string();
        const auto start = ParseXmltvTime(node.attribute("start").as_string());
        programme.Title = FirstText(node, "title");
        // All three needed fields are read before this check. Any one that is missing or
        // unreadable counts the programme as skipped.
        if (!start || programme.ChannelId.empty() || programme.Title.empty()) {
            ++counts.skipped;
            continue;
        }
        programme.Start = *start;
        programme.Stop = ParseXmltvTime(node.attribute("stop").as_string());
        // A stop at or before the start is discarded, leaving the programme without an end: a
        // start of 20:00 with a stop of 20:00 gives no Stop.
        if (programme.Stop && *programme.Stop <= programme.Start) programme.Stop.reset();
        programme.SubTitle = FirstText(node, "sub-title");
        programme.Description = FirstText(node, "desc");
        programme.Episode = Episode(node);
        onProgramme(programme);
        ++counts.programmes;
    }
    return counts;
}

}  // namespace schedule
