/*
 * Splits XML-like text into a flat sequence of parts without validating it. Next returns text
 * runs, comments, CDATA sections, document type declarations, processing instructions and start,
 * empty and end tags one by one, advancing position_ past each. Unterminated markup runs to the
 * end of the text and is flagged as unclosed rather than rejected. Attributes are split out of tag
 * and instruction bodies as views into the text, and NormalizeAttributeValue decodes references to
 * UTF-8 or Windows-1252.
 */
#include "xml/XmlScanner.h"

#include "platform/CodePage.h"
#include "platform/Digits.h"

namespace xml {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// Any character but a blank, a quote or one of = / < > can belong to a name.
bool IsNameChar(char c) { return !IsBlank(c) && c != '=' && c != '/' && c != '>' && c != '<' && c != '"' && c != '\''; }

// End of a markup body: the first ">" outside quotes, and, for a document type
// declaration, outside its internal subset in brackets; npos when there is none.
size_t FindMarkupEnd(std::string_view text, size_t from, bool bracketsNest) {
    // The depth never goes below zero, so a stray ']' cannot hide a later '>'.
    int depth = 0;
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (bracketsNest && c == '[') {
            ++depth;
        } else if (bracketsNest && c == ']') {
            if (depth > 0) --depth;
        } else if (c == '>' && depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool Scanner::Next(Part& part) {
    if (position_ >= text_.size()) return false;
    if (text_[position_] == '<' && ScanMarkup(part)) return true;
    // Text runs to the next "<"; a "<" that opens no markup is text too.
    size_t next = text_.find('<', position_ + 1);
    size_t end = next == std::string_view::npos ? text_.size() : next;
    part = {PartKind::Text, {}, {}, text_.substr(position_, end - position_)};
    position_ = end;
    return true;
}

bool Scanner::ScanMarkup(Part& part) {
    const size_t start = position_;
    // The body is what lies between the opener and the terminator; without a terminator it runs to
    // the end and the part is marked unclosed. For '<!--a-->' the body is 'a' and the scan resumes
    // at 8.
    auto closeWith = [&](std::string_view terminator, size_t bodyStart, PartKind kind) {
        size_t end = text_.find(terminator, bodyStart);
        size_t bodyEnd = end == std::string_view::npos ? text_.size() : end;
        part = {kind, {}, {}, text_.substr(bodyStart, bodyEnd - bodyStart), end != std::string_view::npos};
        position_ = end == std::string_view::npos ? text_.size() : end + terminator.size();
        return true;
    };

    if (StartsWith(text_, start, "<!--")) return closeWith("-->", start + 4, PartKind::Comment);
    if (StartsWith(text_, start, "<![CDATA[")) return closeWith("]]>", start + 9, PartKind::CData);
    // This is checked after the comment and CDATA openers, which also begin with '<!'.
    if (StartsWith(text_, start, "<!")) {
        size_t end = FindMarkupEnd(text_, start + 2, true);
        size_t bodyEnd = end == std::string_view::npos ? text_.size() : end;
        part = {PartKind::DocType, {}, {}, text_.substr(start + 2, bodyEnd - start - 2), end != std::string_view::npos};
        position_ = end == std::string_view::npos ? text_.size() : end + 1;
        return true;
    }
    if (StartsWith(text_, start, "<?")) {
        size_t end = text_.find("?>", start + 2);
        size_t bodyEnd = end == std::string_view::npos ? text_.size() : end;
        std::string_view body = text_.substr(start + 2, bodyEnd - start - 2);
        size_t nameEnd = 0;
        while (nameEnd < body.size() && IsNameChar(body[nameEnd]) && body[nameEnd] != '?') ++nameEnd;
        part = {PartKind::ProcessingInstruction, body.substr(0, nameEnd), {}, body, end != std::string_view::npos};
        ScanAttributes(body.substr(nameEnd), part.attributes);
        position_ = end == std::string_view::npos ? text_.size() : end + 2;
        return true;
    }

    bool endTag = StartsWith(text_, start, "</");
    size_t nameStart = start + (endTag ? 2 : 1);
    size_t nameEnd = nameStart;
    while (nameEnd < text_.size() && IsNameChar(text_[nameEnd])) ++nameEnd;
    // A '<' or '</' followed by no name character is no tag, and Next then takes it as text.
    if (nameEnd == nameStart) return false;

    size_t end = FindMarkupEnd(text_, nameEnd, false);
    size_t bodyEnd = end == std::string_view::npos ? text_.size() : end;
    std::string_view body = text_.substr(nameEnd, bodyEnd - nameEnd);
    // A '/' at the very end of a start tag's body makes an empty tag and is dropped: '<br/>' gives
    // the name 'br' and an empty body.
    bool empty = !endTag && !body.empty() && body.back() == '/';
    if (empty) body.remove_suffix(1);
    part = {endTag ? PartKind::EndTag : empty ? PartKind::EmptyTag : PartKind::StartTag,
            text_.substr(nameStart, nameEnd - nameStart), {}, body, end != std::string_view::npos};
    if (!endTag) ScanAttributes(body, part.attributes);
    position_ = end == std::string_view::npos ? text_.size() : end + 1;
    return true;
}

void Scanner::ScanAttributes(std::string_view body, std::vector<Attribute>& attributes) {
    size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && !IsNameChar(body[i])) ++i;
        size_t nameStart = i;
        while (i < body.size() && IsNameChar(body[i])) ++i;
        if (i == nameStart) break;
        const std::string_view name = body.substr(nameStart, i - nameStart);
        while (i < body.size() && IsBlank(body[i])) ++i;
        // A name without '=' becomes an attribute with an empty value.
        if (i >= body.size() || body[i] != '=') {
            attributes.push_back({name, {}});
            continue;
        }
        ++i;
        while (i < body.size() && IsBlank(body[i])) ++i;
        std::string_view value;
        if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
            char quote = body[i++];
            size_t close = body.find(quote, i);
            size_t valueEnd = close == std::string_view::npos ? body.size() : close;
            value = body.substr(i, valueEnd - i);
            // An unclosed quote takes the rest of the body as the value.
            i = close == std::string_view::npos ? body.size() : close + 1;
        } else {
            size_t valueStart = i;
            while (i < body.size() && !IsBlank(body[i])) ++i;
            value = body.substr(valueStart, i - valueStart);
        }
        attributes.push_back({name, value});
    }
}

namespace {

// The character a reference stands for, or false when the text at `at` is no reference.
bool ReadReference(std::string_view raw, size_t at, char32_t& codePoint, size_t& length) {
    size_t semicolon = raw.find(';', at);
    // A ';' more than 12 characters after the '&' means there is no reference.
    if (semicolon == std::string_view::npos || semicolon - at > 12) return false;
    std::string_view name = raw.substr(at + 1, semicolon - at - 1);
    length = semicolon - at + 1;
    static const struct {
        std::string_view name;
        char32_t value;
    } kPredefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& entity : kPredefined)
        if (name == entity.name) {
            codePoint = entity.value;
            return true;
        }
    if (name.size() < 2 || name[0] != '#') return false;
    // Only a lowercase 'x' marks hexadecimal, and '&#x;', which has no digits, is refused.
    bool hexadecimal = name[1] == 'x';
    std::string_view digits = name.substr(hexadecimal ? 2 : 1);
    if (digits.empty()) return false;
    uint32_t value = 0;
    for (char c : digits) {
        const int digit = platform::DigitValue(c, hexadecimal);
        if (digit < 0) return false;
        value = value * (hexadecimal ? 16 : 10) + static_cast<uint32_t>(digit);
        // The value is checked after each digit, so it never exceeds 0x10FFFF and cannot overflow;
        // '&#x1F;' gives 1*16 + 15 = 31.
        if (value > 0x10FFFF) return false;
    }
    codePoint = value;
    return true;
}

}  // namespace

bool StartsReference(std::string_view raw, size_t at) {
    char32_t codePoint;
    size_t length;
    return at < raw.size() && raw[at] == '&' && ReadReference(raw, at, codePoint, length);
}

std::string NormalizeAttributeValue(std::string_view raw, bool utf8) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        char32_t codePoint;
        size_t length;
        if (c == '&' && ReadReference(raw, i, codePoint, length)) {
            if (utf8) platform::AppendUtf8(out, codePoint);
            else out += platform::CodePointToWindows1252(codePoint);
            // Skips the rest of the reference: '&amp;' has length 5, so i moves 4 and the loop's
            // increment passes the ';'.
            i += length - 1;
        } else {
            // Each blank becomes one space, without collapsing runs; a '&' that starts no
            // reference is copied as it is.
            out += IsBlank(c) ? ' ' : c;
        }
    }
    return out;
}

}  // namespace xml
