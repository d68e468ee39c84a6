/*
 * Hashes and checks the page's password as libsodium's self-describing hash string, which carries
 * its own salt and cost limits. The library is started before each call, since either call may be
 * its first use.
 */
#include "scheduler/web/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace schedule::web {

namespace {

void StartSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

}  // namespace

std::string HashPassword(const std::string& password) {
    StartSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    return hash;
}

bool PasswordMatches(const std::string& hash, const std::string& password) {
    StartSodium();
    // An empty or overlong hash is refused before verifying, so an unset hash matches no password.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace schedule::web
