// The page's password, kept only as a salted hash (Argon2id, by libsodium).
#pragma once

#include <string>

namespace schedule::web {

// A new salted hash of the password; raises std::runtime_error when memory is short.
std::string HashPassword(const std::string& password);

// Whether the password is the one the hash was made from.
bool PasswordMatches(const std::string& hash, const std::string& password);

}  // namespace schedule::web
