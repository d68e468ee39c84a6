/*
 * Converts Messages to and from the JSON kept in the database, with the empty string meaning no
 * message. Reading checks the whole shape with IsMessage before FromJson converts it, so any
 * stored text that is not such an object comes back as a verbatim message.
 */
#include "scheduler/messages/Message.h"

#include <nlohmann/json.hpp>

namespace schedule {

Message Verbatim(std::string text) { return {kVerbatimCode, {{"text", std::move(text)}}, {}}; }

namespace {

nlohmann::ordered_json AsJson(const Message& message) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // ordered_json keeps the values in their order. A repeated name keeps its first position and
    // its last value.
    for (const auto& [name, value] : message.Values) values[name] = value;
    nlohmann::ordered_json json{{"code", message.Code}, {"values", values}};
    // "more" is written only when there are clauses; push_back turns the missing key into an
    // array.
    for (const Message& clause : message.More) json["more"].push_back(AsJson(clause));
    return json;
}

bool IsMessage(const nlohmann::ordered_json& json) {
    if (!json.is_object() || !json.contains("code") || !json["code"].is_string() || !json.contains("values") ||
        !json["values"].is_object())
        return false;
    for (const auto& [name, value] : json["values"].items())
        if (!value.is_string()) return false;
    if (!json.contains("more")) return true;
    if (!json["more"].is_array()) return false;
    for (const auto& clause : json["more"])
        if (!IsMessage(clause)) return false;
    return true;
}

Message FromJson(const nlohmann::ordered_json& json) {
    Message message{json["code"].get<std::string>(), {}, {}};
    for (const auto& [name, value] : json["values"].items()) message.Values.emplace_back(name, value.get<std::string>());
    if (json.contains("more"))
        for (const auto& clause : json["more"]) message.More.push_back(FromJson(clause));
    return message;
}

}  // namespace

std::string StoredForm(const Message& message) { return message.Empty() ? std::string() : AsJson(message).dump(); }

Message FromStoredForm(const std::string& stored) {
    if (stored.empty()) return {};
    // With exceptions turned off, text that does not parse yields a discarded value, which
    // IsMessage rejects.
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(stored, nullptr, false);
    return IsMessage(parsed) ? FromJson(parsed) : Verbatim(stored);
}

}  // namespace schedule
