#include "recorder/ProfilesFileForm.h"

namespace {

const char kProfileElement[] = "profil";

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

void ProfilesFileForm::Meet(const xml::Part& part, bool exactProfile) {
    const bool declaration = declarationAllowed_ && part.kind == xml::PartKind::ProcessingInstruction &&
                             part.name == "xml";
    if (!(part.kind == xml::PartKind::Text && IsBlank(part.content))) declarationAllowed_ = false;
    if (!understood_) return;
    if (!part.closed) {
        understood_ = false;
        return;
    }
    switch (part.kind) {
        case xml::PartKind::Text: understood_ = IsBlank(part.content); break;
        // A comment is a person's note, which the written form has no place for.
        case xml::PartKind::Comment: understood_ = false; break;
        case xml::PartKind::ProcessingInstruction: understood_ = declaration; break;
        case xml::PartKind::StartTag:
        case xml::PartKind::EmptyTag:
        case xml::PartKind::EndTag:
            if (part.name != kProfileElement) {
                MeetOtherElement(part);
                break;
            }
            // Nothing may follow the root's end; an end tag of "profil" carries nothing.
            understood_ = !rootClosed_ && (part.kind == xml::PartKind::EndTag || exactProfile);
            elementSeen_ = true;
            break;
        default: understood_ = false;
    }
}

// The root: one element around all others, with no attribute, which the
// written form leaves out.
void ProfilesFileForm::MeetOtherElement(const xml::Part& part) {
    if (part.kind == xml::PartKind::StartTag && !elementSeen_ && part.attributes.empty()) {
        root_ = part.name;
        rootOpen_ = true;
    } else if (part.kind == xml::PartKind::EndTag && rootOpen_ && part.name == root_) {
        rootOpen_ = false;
        rootClosed_ = true;
    } else {
        understood_ = false;
    }
    elementSeen_ = true;
}
