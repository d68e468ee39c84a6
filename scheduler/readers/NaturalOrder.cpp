#include "scheduler/readers/NaturalOrder.h"

#include <cctype>
#include <string>

#include "scheduler/readers/TextFolding.h"

namespace schedule {

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The run of digits at `at`, without its leading zeros; `at` moves past the run.
std::string_view DigitRun(std::string_view text, size_t& at) {
    const size_t begin = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    std::string_view run = text.substr(begin, at - begin);
    while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
    return run;
}

// Negative, zero or positive as `a` comes before, beside or after `b`.
int Compare(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::string_view left = DigitRun(a, i), right = DigitRun(b, j);
            if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
            if (const int order = left.compare(right); order != 0) return order;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i, ++j;
    }
    return (i < a.size()) - (j < b.size());
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    if (const int order = Compare(FoldForSearch(a), FoldForSearch(b)); order != 0) return order < 0;
    return a < b;
}

}  // namespace schedule
