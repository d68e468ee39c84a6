/*
 * Adapts three C++ text functions to SQLite's C calling convention and registers them on one
 * connection. Each adapter reads its arguments as UTF-8 with their byte lengths, calls the C++
 * function and hands back the result for SQLite to copy. A C++ exception is turned into an SQL
 * error carrying its message, so it never unwinds through SQLite's C code. The functions exist
 * only on connections passed to RegisterTextFunctions.
 */
#include "scheduler/store/SqlTextFunctions.h"

#include <sqlite3.h>

#include <exception>
#include <string>

#include "scheduler/readers/TextFolding.h"
#include "scheduler/store/OlderSentences.h"

namespace schedule {

namespace {

void FoldCaseFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    // Of the three, only fold_case keeps NULL as NULL.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // The byte count is taken after sqlite3_value_text, so it measures the UTF-8 text just
    // produced.
    const int size = sqlite3_value_bytes(arguments[0]);
    try {
        const std::string folded = FoldCase(std::string_view(text, static_cast<size_t>(size)));
        sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void SearchKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto text = [arguments](int index) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[index]));
        // A NULL argument gives a null pointer, read here as empty text, so a programme without
        // sub-title or description still gets a key.
        return bytes ? std::string_view(bytes, static_cast<size_t>(sqlite3_value_bytes(arguments[index]))) : std::string_view();
    };
    try {
        const std::string key = SearchKey(text(0), text(1), text(2));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `key` is destroyed
        // when the function returns.
        sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void StoredMessageFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // A NULL sentence is read as the empty string.
    const std::string sentence = bytes ? std::string(bytes, static_cast<size_t>(sqlite3_value_bytes(arguments[0]))) : "";
    try {
        const std::string stored = StoredForm(MessageOfOlderSentence(sentence));
        sqlite3_result_text(context, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

}  // namespace

void RegisterTextFunctions(SQLite::Database& database) {
    // The third argument marks each function deterministic: the same arguments always give the
    // same result.
    database.createFunction("fold_case", 1, true, nullptr, FoldCaseFunction);
    database.createFunction("search_key", 3, true, nullptr, SearchKeyFunction);
    database.createFunction("stored_message", 1, true, nullptr, StoredMessageFunction);
}

}  // namespace schedule
