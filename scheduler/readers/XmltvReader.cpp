/*
 * Reads an XMLTV guide with expat's streaming callbacks. ReadXmltv feeds the bytes in 64 KiB
 * chunks, and expat calls OnStart, OnText and OnEnd, which pass each event to one GuideParser.
 * GuideParser follows the element depth: depth 1 must be <tv>, depth 2 opens a channel or
 * programme, and depth 3 selects the text field being gathered. Texts build up in text_ and are
 * stored when their element ends. Each item is handed to its callback when it closes, so nothing
 * outlives it, and reading stops early when the root is not <tv>.
 */
#include "scheduler/readers/XmltvReader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "scheduler/readers/XmltvTime.h"

namespace schedule {

namespace {

// Which depth-3 element's characters are being gathered; None means that text is thrown away.
enum class Field { None, DisplayName, Number, Category, Title, SubTitle, Description, EpisodeNs, EpisodeOnscreen };

// The parse's state: the element being read at each of the three levels that matter
// (tv, then channel or programme, then their texts).
class GuideParser {
public:
    GuideParser(const std::function<void(const GuideChannel&)>& onChannel,
                const std::function<void(const Programme&)>& onProgramme)
        : onChannel_(onChannel), onProgramme_(onProgramme) {}

    // Every element is counted in depth_, even ignored ones, so the children of unknown elements
    // never reach StartItem or StartField.
    void Start(XML_Parser parser, std::string_view element, const XML_Char** attributes) {
        ++depth_;
        if (depth_ == 1) {
            sawGuide_ = element == "tv";
            sawOtherRoot_ = !sawGuide_;
        } else if (depth_ == 2 && sawGuide_) {
            StartItem(parser, element, attributes);
        } else if (depth_ == 3 && item_ != Item::None) {
            StartField(element, attributes);
        }
    }

    // depth_ still holds the depth of the element that is closing, so a field ends before its
    // item, and the item before the depth drops.
    void End() {
        if (depth_ == 3) EndField();
        if (depth_ == 2) EndItem();
        --depth_;
    }

    // Expat can deliver one element's text in several pieces, so they are appended. The total is
    // capped at kLongestText: with 65530 bytes already held, a piece of 10 adds only 6. Text in
    // elements nested inside a field joins that field's text, because only field_ is checked.
    void Text(std::string_view text) {
        if (field_ == Field::None) return;
        const size_t room = kLongestText - std::min(kLongestText, text_.size());
        text_.append(text.substr(0, room));
    }

    bool SawGuide() const { return sawGuide_; }
    bool SawOtherRoot() const { return sawOtherRoot_; }
    GuideReadCounts& Counts() { return counts_; }

private:
    enum class Item { None, Channel, Programme };

    // Expat passes attributes as name, value pairs ending in a null. A missing attribute gives an
    // empty view, and the view points into expat's memory, so callers copy it into a string.
    static std::string_view Attribute(const XML_Char** attributes, std::string_view name) {
        for (size_t i = 0; attributes[i]; i += 2)
            if (name == attributes[i]) return attributes[i + 1];
        return {};
    }

    // Any other depth-2 element leaves item_ at None, so its children are skipped. programmeLine_
    // keeps the line of the start tag for NoteUnreadable. The times stay as text until the
    // programme closes.
    void StartItem(XML_Parser parser, std::string_view element, const XML_Char** attributes) {
        if (element == "channel") {
            item_ = Item::Channel;
            channel_ = GuideChannel{std::string(Attribute(attributes, "id")), {}, {}, {}};
        } else if (element == "programme") {
            item_ = Item::Programme;
            programme_ = Programme{};
            programme_.ChannelId = Attribute(attributes, "channel");
            programmeLine_ = XML_GetCurrentLineNumber(parser);
            start_ = Attribute(attributes, "start");
            stop_ = Attribute(attributes, "stop");
            sawNs_ = sawOnscreen_ = false;
        }
    }

    // field_ starts at None for each child, so unknown children are ignored. The emptiness and
    // size checks keep only the first title, number and icon, and a bounded number of names and
    // categories.
    void StartField(std::string_view element, const XML_Char** attributes) {
        text_.clear();
        field_ = Field::None;
        if (item_ == Item::Channel) {
            if (element == "display-name") field_ = Field::DisplayName;
            if (element == "lcn" && channel_.Number.empty()) field_ = Field::Number;
            if (element == "icon" && channel_.Logo.empty()) channel_.Logo = Attribute(attributes, "src");
            return;
        }
        if (element == "category" && programme_.Categories.size() < kMostCategories) field_ = Field::Category;
        // XMLTV may give a text once per language: the first one is taken.
        if (element == "title" && programme_.Title.empty()) field_ = Field::Title;
        if (element == "sub-title" && programme_.SubTitle.empty()) field_ = Field::SubTitle;
        if (element == "desc" && programme_.Description.empty()) field_ = Field::Description;
        if (element == "new") programme_.New = true;
        if (element == "previously-shown") programme_.PreviouslyShown = true;
        // Only the first number of each system is read; a number in another system is ignored.
        if (element == "episode-num") {
            const std::string_view system = Attribute(attributes, "system");
            if (system == "xmltv_ns" && !sawNs_) field_ = Field::EpisodeNs;
            if (system == "onscreen" && !sawOnscreen_) field_ = Field::EpisodeOnscreen;
        }
    }

    // Stores the gathered text in the field it belongs to, then clears field_ so text between
    // fields is dropped.
    void EndField() {
        switch (field_) {
        case Field::DisplayName:
            if (!text_.empty() && channel_.DisplayNames.size() < kMostDisplayNames) channel_.DisplayNames.push_back(text_);
            break;
        case Field::Number: channel_.Number = text_; break;
        case Field::Category:
            // Categories are compared byte for byte, so an exact repeat is kept once and a
            // different spelling counts as a new one.
            if (!text_.empty() && std::find(programme_.Categories.begin(), programme_.Categories.end(), text_) ==
                                      programme_.Categories.end())
                programme_.Categories.push_back(text_);
            break;
        case Field::Title: programme_.Title = text_; break;
        case Field::SubTitle: programme_.SubTitle = text_; break;
        case Field::Description: programme_.Description = text_; break;
        // Only the season, episode and part come from xmltv_ns; the on-screen text is left to its
        // own element.
        case Field::EpisodeNs: {
            sawNs_ = true;
            const EpisodeNumber number = ParseXmltvNs(text_);
            programme_.Episode.Season = number.Season;
            programme_.Episode.Episode = number.Episode;
            programme_.Episode.Part = number.Part;
            break;
        }
        // The on-screen text is stored now. Its numbers wait in onscreen_ until EndProgramme knows
        // whether xmltv_ns gave any.
        case Field::EpisodeOnscreen: {
            sawOnscreen_ = true;
            EpisodeNumber number = ParseOnscreen(text_);
            programme_.Episode.Onscreen = std::move(number.Onscreen);
            onscreen_ = number;
            break;
        }
        case Field::None: break;
        }
        field_ = Field::None;
    }

    // A channel without an id is dropped without being counted.
    void EndItem() {
        if (item_ == Item::Channel && !channel_.Id.empty()) {
            onChannel_(channel_);
            ++counts_.channels;
        }
        if (item_ == Item::Programme) EndProgramme();
        item_ = Item::None;
    }

    // Keeps where the first kUnreadableNamed bad times were found, with the text cut to 40 bytes
    // for the report.
    void NoteUnreadable(std::string_view text) {
        if (counts_.firstUnreadable.size() < GuideReadCounts::kUnreadableNamed)
            counts_.firstUnreadable.push_back({programmeLine_, std::string(text.substr(0, 40))});
    }

    // Checks run in order: a missing channel or title skips the programme, an unreadable start
    // skips it too, and an unreadable stop only loses the stop.
    void EndProgramme() {
        if (programme_.ChannelId.empty() || programme_.Title.empty()) {
            ++counts_.withoutTitle;
            return;
        }
        const std::optional<TimePoint> start = ParseXmltvTime(start_);
        if (!start) {
            ++counts_.unreadableStarts;
            NoteUnreadable(start_);
            return;
        }
        programme_.Start = *start;
        if (!stop_.empty()) {
            programme_.Stop = ParseXmltvTime(stop_);
            if (!programme_.Stop) {
                ++counts_.unreadableStops;
                NoteUnreadable(stop_);
            }
        }
        // A stop that is not after the start is dropped without counting: a start and stop both at
        // 20:00 leave no stop.
        if (programme_.Stop && *programme_.Stop <= programme_.Start) programme_.Stop.reset();
        // xmltv_ns first; the on-screen numbers when it gave none.
        if (!programme_.Episode.Known() && sawOnscreen_) {
            programme_.Episode.Season = onscreen_.Season;
            programme_.Episode.Episode = onscreen_.Episode;
        }
        onProgramme_(programme_);
        ++counts_.programmes;
    }

    // Held by reference: the GuideParser lives only inside ReadXmltv, whose own arguments these
    // are.
    const std::function<void(const GuideChannel&)>& onChannel_;
    const std::function<void(const Programme&)>& onProgramme_;
    int depth_ = 0;
    bool sawGuide_ = false, sawOtherRoot_ = false;
    Item item_ = Item::None;
    Field field_ = Field::None;
    std::string text_;
    GuideChannel channel_;
    Programme programme_;
    size_t programmeLine_ = 0;
    std::string start_, stop_;
    bool sawNs_ = false, sawOnscreen_ = false;
    EpisodeNumber onscreen_;
    GuideReadCounts counts_;
};

// The user data is the pair of GuideParser and parser handle; the handle is needed to read the
// line number of a programme's tag.
void XMLCALL OnStart(void* state, const XML_Char* element, const XML_Char** attributes) {
    auto* parser = static_cast<std::pair<GuideParser*, XML_Parser>*>(state);
    parser->first->Start(parser->second, element, attributes);
}

void XMLCALL OnEnd(void* state, const XML_Char*) { static_cast<std::pair<GuideParser*, XML_Parser>*>(state)->first->End(); }

void XMLCALL OnText(void* state, const XML_Char* text, int length) {
    static_cast<std::pair<GuideParser*, XML_Parser>*>(state)->first->Text(std::string_view(text, static_cast<size_t>(length)));
}

// Lets unique_ptr free the expat parser on every way out of ReadXmltv, throws included.
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

// Creates the parser, hands it the GuideParser through user data, and feeds it until the reader
// gives 0 bytes.
GuideReadCounts ReadXmltv(const ByteReader& read, const std::string& name,
                          const std::function<void(const GuideChannel&)>& onChannel,
                          const std::function<void(const Programme&)>& onProgramme) {
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
    GuideParser guide(onChannel, onProgramme);
    std::pair<GuideParser*, XML_Parser> state{&guide, parser.get()};
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);

    constexpr int kChunk = 64 * 1024;
    bool last = false;
    while (!last) {
        // XML_GetBuffer lends expat's own buffer, so the bytes are read straight into it without a
        // copy.
        void* buffer = XML_GetBuffer(parser.get(), kChunk);
        if (!buffer) throw std::bad_alloc();
        const size_t got = read(static_cast<char*>(buffer), kChunk);
        // A read of 0 marks the last call, which lets expat report a document cut short, such as
        // an unclosed tag.
        last = got == 0;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(got), last) != XML_STATUS_OK) {
            const XML_Error error = XML_GetErrorCode(parser.get());
            // Expat counts columns from 0, hence the +1; lines already count from 1.
            throw GuideReadError(name + ": " + XML_ErrorString(error) + " at line " +
                                 std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                                 std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1));
        }
        // Known at the first element: a file of another kind is refused before it is read through.
        if (guide.SawOtherRoot()) break;
    }
    // Reached without <tv> only after the early break for another root, since input with no
    // element at all already fails in XML_ParseBuffer.
    if (!guide.SawGuide()) throw GuideReadError(name + ": not an XMLTV guide (no <tv> element)");
    return guide.Counts();
}

}  // namespace schedule
