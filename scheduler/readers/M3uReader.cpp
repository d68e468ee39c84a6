#include "scheduler/readers/M3uReader.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "scheduler/readers/TextEncoding.h"

namespace schedule {

namespace {

constexpr std::string_view kInfo = "#EXTINF:";
constexpr std::string_view kOption = "#EXTVLCOPT:";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of `key="..."` among the attributes of an "#EXTINF:" line.
std::string Attribute(std::string_view attributes, std::string_view key) {
    size_t at = 0;
    while ((at = attributes.find(key, at)) != std::string_view::npos) {
        const bool wordStart = at == 0 || attributes[at - 1] == ' ' || attributes[at - 1] == '\t';
        const size_t quote = at + key.size() + 1;
        if (wordStart && quote < attributes.size() && attributes[at + key.size()] == '=' && attributes[quote] == '"') {
            const size_t end = attributes.find('"', quote + 1);
            if (end == std::string_view::npos) return {};
            return std::string(attributes.substr(quote + 1, end - quote - 1));
        }
        at += key.size();
    }
    return {};
}

// The comma that ends the attributes: the first one outside double quotes.
size_t NameComma(std::string_view info) {
    bool quoted = false;
    for (size_t i = 0; i < info.size(); ++i) {
        if (info[i] == '"') quoted = !quoted;
        if (info[i] == ',' && !quoted) return i;
    }
    return std::string_view::npos;
}

// Where the `key="value"` pairs that open `text` end; 0 when it opens with none.
size_t AttributesEnd(std::string_view text) {
    size_t at = 0, end = 0;
    while (true) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        size_t key = at;
        while (key < text.size() && (std::isalnum(static_cast<unsigned char>(text[key])) || text[key] == '-' || text[key] == '_'))
            ++key;
        if (key == at || key + 1 >= text.size() || text[key] != '=' || text[key + 1] != '"') return end;
        const size_t close = text.find('"', key + 2);
        if (close == std::string_view::npos) return end;
        end = at = close + 1;
    }
}

// A name is shown on one line: a control character inside it (a lone CR) becomes a space.
std::string OneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }, ' ');
    return text;
}

struct PendingEntry {
    std::string info;  // the text after "#EXTINF:"
    std::vector<std::string> options;
};

ChannelEntry Complete(const PendingEntry& pending, std::string_view address) {
    ChannelEntry entry;
    // Kellomar writes its preset's name as it is after "#EXTINF:" ("0,000 - France 2"),
    // closed by a DirectShow address; everyone else writes "DURATION ATTRIBUTES,NAME".
    if (StartsWith(address, "dshow://")) {
        entry.Name = OneLine(std::string(Trimmed(pending.info)));
    } else {
        const std::string_view info = pending.info;
        const size_t comma = NameComma(info);
        std::string attributes(comma == std::string_view::npos ? info : info.substr(0, comma));
        std::string_view name = comma == std::string_view::npos ? std::string_view() : info.substr(comma + 1);
        // Lists in the wild put the attributes after the comma too, as players accept:
        // the name is then what follows the last attribute and its comma.
        if (const size_t end = AttributesEnd(name); end > 0) {
            attributes.append(" ").append(name.substr(0, end));
            name = Trimmed(name.substr(end));
            if (!name.empty() && name.front() == ',') name.remove_prefix(1);
        }
        entry.Name = OneLine(std::string(Trimmed(name)));
        entry.TvgId = Attribute(attributes, "tvg-id");
        entry.TvgName = Attribute(attributes, "tvg-name");
        entry.Group = Attribute(attributes, "group-title");
        entry.Number = Attribute(attributes, "tvg-chno");
        entry.Logo = Attribute(attributes, "tvg-logo");
        if (entry.Name.empty()) entry.Name = OneLine(entry.TvgName);
    }
    entry.Address = std::string(address);
    for (const std::string& option : pending.options) entry.Address += "\r\n" + option;
    return entry;
}

}  // namespace

std::vector<ChannelEntry> ReadM3u(std::string_view content) {
    const std::string text = ToUtf8(content);
    std::vector<ChannelEntry> entries;
    std::optional<PendingEntry> pending;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = Trimmed(std::string_view(text).substr(position, end - position));
        position = end + 1;
        if (StartsWith(line, kInfo)) {
            pending = PendingEntry{std::string(line.substr(kInfo.size())), {}};
        } else if (StartsWith(line, kOption)) {
            if (pending) pending->options.emplace_back(line);
        } else if (!line.empty() && line.front() != '#') {
            if (pending) {
                ChannelEntry entry = Complete(*pending, line);
                if (!entry.Name.empty()) entries.push_back(std::move(entry));
            }
            pending.reset();
        }
    }
    return entries;
}

}  // namespace schedule
