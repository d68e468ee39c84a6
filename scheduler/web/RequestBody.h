// The JSON body of an API request and its fields, each of the type the API takes, or a
// refusal (400) that says which one is wrong.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace schedule::web {

// A request the API refuses, with the HTTP status and the reason in words.
struct RequestError : std::runtime_error {
    RequestError(int status, const std::string& message) : std::runtime_error(message), Status(status) {}
    int Status;
};

// The body as a JSON object; raises RequestError otherwise.
nlohmann::json BodyOf(const std::string& text);

// The field `name`, nothing when absent or null; raises RequestError when of another type.
template <typename T>
std::optional<T> Field(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    if (found == body.end() || found->is_null()) return std::nullopt;
    // A number of another kind would be cut to fit, silently: 1.5 or 2^64 is no count.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        if (!found->is_number_integer())
            throw RequestError(400, std::string("\"") + name + "\" is a whole number");
    try {
        return found->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw RequestError(400, std::string("\"") + name + "\" has the wrong type");
    }
}

}  // namespace schedule::web
