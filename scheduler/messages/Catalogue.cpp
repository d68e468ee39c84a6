/*
 * Reads a compiled gettext .mo file into a map from code to text, and renders Messages with it.
 * MoFile checks the byte order and bounds-checks every read before Load copies each entry that is
 * not the header. Render looks up the code, fills the {name} placeholders through Substituted, and
 * appends the rendered clauses.
 */
#include "scheduler/messages/Catalogue.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace schedule {

namespace {

constexpr uint32_t kMagic = 0x950412de;

// A .mo file: a header of 32-bit words, then two tables of (length, offset) pairs, the
// ids' and the texts', in the byte order the magic number shows.
class MoFile {
public:
    MoFile(std::string bytes, const std::filesystem::path& path) : bytes_(std::move(bytes)), path_(path) {
        if (bytes_.size() < 28) Refuse();
        // The magic word as stored decides the byte order. If it does not match, the file is read
        // in the other order, where it must then match or the file is refused.
        swapped_ = RawWord(0) != kMagic;
        if (Word(0) != kMagic) Refuse();
    }
    uint32_t Count() const { return Word(8); }
    std::string_view Id(uint32_t index) const { return Entry(Word(12), index); }
    std::string_view Text(uint32_t index) const { return Entry(Word(16), index); }

private:
    uint32_t RawWord(size_t at) const {
        if (at + 4 > bytes_.size()) Refuse();
        uint32_t word;
        std::memcpy(&word, bytes_.data() + at, 4);
        return word;
    }
    uint32_t Word(size_t at) const {
        const uint32_t word = RawWord(at);
        return swapped_ ? __builtin_bswap32(word) : word;
    }
    std::string_view Entry(uint32_t table, uint32_t index) const {
        // Each table entry is 8 bytes, a length and then an offset. The sums are computed in
        // size_t, so a large offset or length cannot wrap past the bounds check.
        const size_t at = table + size_t{index} * 8;
        const uint32_t length = Word(at);
        const uint32_t offset = Word(at + 4);
        if (size_t{offset} + length > bytes_.size()) Refuse();
        return std::string_view(bytes_).substr(offset, length);
    }
    [[noreturn]] void Refuse() const { throw std::runtime_error(path_.string() + " is not a message catalogue"); }

    std::string bytes_;
    std::filesystem::path path_;
    bool swapped_ = false;
};

// Replaces each {name} with the first value of that name. An unknown name keeps its braces, and a
// '{' with no '}' after it copies the rest unchanged. For example, "{title} at {time}" with only
// title=News gives "News at {time}". Inserted values are not scanned again.
std::string Substituted(std::string_view text, const Message& message) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find('{', at);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        bool found = false;
        for (const auto& [valueName, value] : message.Values)
            if (valueName == name) {
                out.append(value);
                found = true;
                break;
            }
        if (!found) out.append(text.substr(open, close - open + 1));
        at = close + 1;
    }
    return out;
}

}  // namespace

Catalogue Catalogue::Load(const std::filesystem::path& moFile) {
    std::ifstream in(moFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the message catalogue " + moFile.string());
    const MoFile mo(std::string(std::istreambuf_iterator<char>(in), {}), moFile);
    Catalogue catalogue;
    for (uint32_t index = 0; index < mo.Count(); ++index)
        if (!mo.Id(index).empty()) catalogue.texts_.emplace(mo.Id(index), mo.Text(index));  // "" is the header
    return catalogue;
}

std::string Catalogue::Render(const Message& message) const {
    if (message.Empty()) return {};
    std::string shown;
    // A catalogue entry wins even for the verbatim code. Without one, a verbatim message shows its
    // last "text" value.
    if (const auto text = texts_.find(message.Code); text != texts_.end()) {
        shown = Substituted(text->second, message);
    } else if (message.Code == kVerbatimCode) {
        // A text kept word for word reads the same without a catalogue, as in a log.
        for (const auto& [name, value] : message.Values)
            if (name == "text") shown = value;
    } else {
        // A code missing from the catalogue shows with its values: code "x" with a=1 gives "x
        // a=1".
        shown = message.Code;
        for (const auto& [name, value] : message.Values) shown += " " + name + "=" + value;
    }
    // Each clause is rendered the same way, recursively, and joined after a comma.
    for (const Message& clause : message.More) shown += ", " + Render(clause);
    return shown;
}

}  // namespace schedule
