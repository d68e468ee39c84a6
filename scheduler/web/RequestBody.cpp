/*
 * Reads a request's text as JSON and refuses with 400 both malformed text and any value other than
 * an object.
 */
#include "scheduler/web/RequestBody.h"

namespace schedule::web {

nlohmann::json BodyOf(const std::string& text) {
    nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) throw RequestError(400, "the body is not a JSON object");
    return body;
}

}  // namespace schedule::web
