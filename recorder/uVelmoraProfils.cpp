#include "recorder/uVelmoraProfils.h"

#include <bitset>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/ProfilesFileForm.h"
#include "recorder/uVelmoraUtils.h"
#include "vcl/rtl/SysUtils.h"
#include "xml/XmlScanner.h"

const char* const TVMOListeProfils::DefaultSoutChain =
    "sout=#duplicate{dst=std{access=file,mux=PS,dst=\"%FICHIER%\"}}";

namespace {

// Attribute order of the written form ("zoom" and "st" come before "fps").
struct FieldBinding {
    const char* attribute;
    std::string TVMOProfil::*field;
};
constexpr FieldBinding kFields[] = {
    {"nom", &TVMOProfil::nom},       {"enc", &TVMOProfil::enc},     {"vcodec", &TVMOProfil::vcodec},
    {"acodec", &TVMOProfil::acodec}, {"adeb", &TVMOProfil::adeb},   {"vdeb", &TVMOProfil::vdeb},
    {"acan", &TVMOProfil::acan},     {"zoom", &TVMOProfil::zoom},   {"st", &TVMOProfil::st},
    {"fps", &TVMOProfil::fps},       {"exfic", &TVMOProfil::exfic}, {"expar", &TVMOProfil::expar},
};

bool IsFreeTextField(std::string TVMOProfil::*field) {
    return field == &TVMOProfil::exfic || field == &TVMOProfil::expar;
}

const FieldBinding* FindBinding(std::string_view attribute) {
    for (const FieldBinding& binding : kFields)
        if (attribute == binding.attribute) return &binding;
    return nullptr;
}

// Double quotes become "&quot;" so that a value never ends early. An "&" is
// written as "&amp;" only where the reader would otherwise take it for a
// reference, and tab, CR and LF as character references, since the reader
// turns them into blanks: every value reads back as it was written.
std::string EscapeValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            case '&': out += xml::StartsReference(value, i) ? "&amp;" : "&"; break;
            default: out += c;
        }
    }
    return out;
}

// The XML declaration asks for UTF-8 when it names UTF-8 or no encoding at all.
bool DeclaresUtf8(const std::string& text) {
    xml::Scanner scanner(text);
    xml::Part part;
    while (scanner.Next(part)) {
        if (part.kind != xml::PartKind::ProcessingInstruction || part.name != "xml") continue;
        for (const xml::Attribute& attribute : part.attributes)
            if (attribute.name == "encoding") return vcl::SameText(attribute.rawValue, "UTF-8");
        return true;
    }
    return false;
}

// The value as the reader keeps it, and whether it keeps every character: one
// that Windows-1252 lacks would come back as another on the write-back.
std::string ReadValue(std::string_view raw, bool utf8, bool& exact) {
    std::string value = xml::NormalizeAttributeValue(raw, utf8);
    // Windows-1252 bytes without a reference are each kept as they are.
    exact = !utf8 && raw.find('&') == std::string::npos;
    if (exact) return value;
    if (utf8) value = platform::Utf8ToWindows1252(value);
    const std::string meant = xml::NormalizeAttributeValue(utf8 ? raw : platform::Windows1252ToUtf8(raw), true);
    exact = platform::Windows1252ToUtf8(value) == meant;
    return value;
}

// A profile from the attributes of a "profil" tag; `exact` tells whether each
// attribute became a field as it was meant. Of repeated attributes the first
// counts; attributes of other names are passed over.
std::unique_ptr<TVMOProfil> ReadProfil(const xml::Part& tag, bool utf8, bool& exact) {
    auto profil = std::make_unique<TVMOProfil>();
    std::bitset<std::size(kFields)> taken;
    exact = true;
    for (const xml::Attribute& attribute : tag.attributes) {
        const FieldBinding* binding = FindBinding(attribute.name);
        if (!binding || taken.test(static_cast<size_t>(binding - kFields))) {
            exact = false;
            continue;
        }
        taken.set(static_cast<size_t>(binding - kFields));
        bool valueExact = false;
        std::string value = ReadValue(attribute.rawValue, utf8, valueExact);
        exact = exact && valueExact;
        if (IsFreeTextField(binding->field)) value = vcl::StringReplaceAll(value, "&quot;", "\"");
        profil.get()->*binding->field = std::move(value);
    }
    return profil;
}

}  // namespace

std::string TVMOProfil::BuildSoutChain() const {
    std::string output =
        vcl::StringReplaceAll("duplicate{dst=std{access=file,mux=#MUX#,dst=\"%FICHIER%\"}}", "#MUX#", vcl::LowerCase(enc));
    std::string items;
    auto append = [&items](const std::string& item) {
        if (!items.empty()) items += ",";
        items += item;
    };
    if (!vcodec.empty()) {
        items = "vcodec=" + vcodec + ",vb=" + vdeb;
        if (fps != "-1" && !fps.empty()) items += ",fps=" + fps;
    }
    if (zoom != "1") append("scale=" + zoom);
    if (!acodec.empty()) append("acodec=" + acodec + ",ab=" + adeb + ",channels=" + acan);
    if (!st.empty()) append(st == "dvbs" ? "scodec=dvbs" : "soverlay");
    return items.empty() ? "sout=#" + output : "sout=#transcode{" + items + "}:" + output;
}

std::string TVMOProfil::ToXmlLine() const {
    std::string line = "<profil";
    for (const FieldBinding& binding : kFields)
        line += std::string(" ") + binding.attribute + "=\"" + EscapeValue(this->*binding.field) + "\"";
    return line + "></profil>";
}

void TVMOListeProfils::Clear() {
    while (!Profils.empty()) Delete(0);
}

void TVMOListeProfils::Delete(size_t index) { Profils.erase(Profils.begin() + static_cast<std::ptrdiff_t>(index)); }

TVMOProfil* TVMOListeProfils::FindProfil(const std::string& name) const {
    for (const auto& profil : Profils)
        if (profil->nom == name) return profil.get();
    return nullptr;
}

std::string TVMOListeProfils::GetSoutChain(const std::string& name) const {
    const TVMOProfil* profil = FindProfil(name);
    return profil ? profil->BuildSoutChain() : DefaultSoutChain;
}

void TVMOListeProfils::LoadFromText(const std::string& text) {
    Clear();
    const std::optional<std::string> fromUtf16 = platform::Utf16ToUtf8(text);
    const std::string& markup = fromUtf16 ? *fromUtf16 : text;
    const bool utf8 = fromUtf16 || DeclaresUtf8(markup);
    ProfilesFileForm form;
    xml::Scanner scanner(markup);
    xml::Part part;
    while (scanner.Next(part)) {
        const bool profileTag =
            (part.kind == xml::PartKind::StartTag || part.kind == xml::PartKind::EmptyTag) && part.name == "profil";
        bool exact = false;
        if (profileTag) Profils.push_back(ReadProfil(part, utf8, exact));
        form.Meet(part, exact);
    }
    // Written back, a UTF-16 file would change its encoding under the programs that wrote it.
    fullyUnderstood_ = !fromUtf16 && form.FullyUnderstood();
}

void TVMOListeProfils::LoadFromFile(const std::string& path) {
    Clear();
    FileName = path;
    loadedContent_ = platform::ReadSharedFile(path);
    LoadFromText(loadedContent_.value_or(std::string()));
}

std::string TVMOListeProfils::WrittenForm() const {
    std::string text;
    for (const auto& profil : Profils) text += profil->ToXmlLine() + "\r\n";
    return text;
}

void TVMOListeProfils::SaveToFile(const std::string& path) const {
    if (!platform::ReplaceFileAtomically(path, WrittenForm()))
        RaiseCannotCreate(path);
}

bool TVMOListeProfils::Save() const {
    if (FileName.empty() || !loadedContent_ || !fullyUnderstood_) return false;
    const std::string written = WrittenForm();
    // The same bytes again: no new file, owner, permissions or time stamp.
    if (written == *loadedContent_) return false;
    switch (platform::ReplaceFileIfUnchanged(FileName, *loadedContent_, written)) {
        case platform::ReplaceOutcome::Replaced: return true;
        case platform::ReplaceOutcome::FileChanged: return false;
        case platform::ReplaceOutcome::Failed:
        case platform::ReplaceOutcome::Refused: break;
    }
    RaiseCannotCreate(FileName);
}
