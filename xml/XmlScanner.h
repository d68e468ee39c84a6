// A lenient scanner for XML-like text: it walks the parts of a text (tags,
// text, comments, processing instructions, CDATA sections, document type
// declarations) one by one and never insists on a well-formed document.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xml {

enum class PartKind { StartTag, EmptyTag, EndTag, Text, Comment, ProcessingInstruction, CData, DocType };

struct Attribute {
    std::string name;
    std::string rawValue;  // as written between the quotes, references unresolved
};

struct Part {
    PartKind kind;
    std::string_view name;          // element or target name, for tags and instructions
    std::vector<Attribute> attributes;  // tags and instructions
    std::string_view content;       // text, comment, CDATA and declaration body
    bool closed = true;             // false when the text ends before the part's end
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}
    // The next part, or false at the end of the text.
    bool Next(Part& part);

private:
    bool ScanMarkup(Part& part);
    void ScanAttributes(std::string_view body, std::vector<Attribute>& attributes);

    std::string_view text_;
    size_t position_ = 0;
};

// Resolves the predefined entities and character references of an attribute
// value and turns every tab, CR and LF into one blank. Character references
// are written as UTF-8 when `utf8` is true, else as Windows-1252 bytes.
std::string NormalizeAttributeValue(std::string_view raw, bool utf8);

// Whether the "&" at `at` starts a reference that NormalizeAttributeValue resolves.
bool StartsReference(std::string_view raw, size_t at);

}  // namespace xml
