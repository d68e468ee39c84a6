/*
 * Folds UTF-8 text with ICU for comparing and searching. FoldCase applies NFKC case folding.
 * FoldForSearch also removes accents first. SearchKey folds a programme's three texts as one.
 */
#include "scheduler/readers/TextFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace schedule {

namespace {

// Looks up a built-in normaliser and throws when ICU cannot provide it; callers keep the result in
// a static local, so the lookup is done once.
const icu::Normalizer2& Instance(const icu::Normalizer2* (*get)(UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = get(status);
    if (U_FAILURE(status) || normalizer == nullptr)
        throw std::runtime_error(std::string("ICU normalisation data is missing: ") + u_errorName(status));
    return *normalizer;
}

icu::UnicodeString Normalized(const icu::Normalizer2& normalizer, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = normalizer.normalize(text, status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU normalisation failed: ") + u_errorName(status));
    return result;
}

std::string Utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    static const icu::Normalizer2& casefold = Instance(&icu::Normalizer2::getNFKCCasefoldInstance);
    return Utf8(Normalized(casefold, icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()))));
}

std::string FoldForSearch(std::string_view utf8) {
    static const icu::Normalizer2& decompose = Instance(&icu::Normalizer2::getNFDInstance);
    static const icu::Normalizer2& casefold = Instance(&icu::Normalizer2::getNFKCCasefoldInstance);
    // NFD splits an accented letter into its base letter and a combining mark, so "É" becomes "E"
    // plus an acute accent.
    const icu::UnicodeString decomposed =
        Normalized(decompose, icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size())));
    icu::UnicodeString bare;
    for (int32_t index = 0; index < decomposed.length();) {
        const UChar32 character = decomposed.char32At(index);
        // Only non-spacing marks are dropped, so "Équipe" folds to "equipe" like "Equipe".
        if (u_charType(character) != U_NON_SPACING_MARK) bare.append(character);
        // Code points above U+FFFF take two UTF-16 units, so the index moves by 1 or 2.
        index += U16_LENGTH(character);
    }
    return Utf8(Normalized(casefold, bare));
}

std::string SearchKey(std::string_view title, std::string_view subTitle, std::string_view description) {
    // Newlines separate the fields, so the end of one field does not run into the start of the
    // next.
    return FoldForSearch(std::string(title) + '\n' + std::string(subTitle) + '\n' + std::string(description));
}

}  // namespace schedule
