#include "scheduler/store/DatabaseTrouble.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "scheduler/platform/PrivateFiles.h"

namespace schedule {

namespace {

// Beside the database and named after it, as its logs are.
std::filesystem::path TroubleFile(const std::string& databasePath) {
    return std::filesystem::path(databasePath + ".trouble");
}

}  // namespace

void KeepDatabaseTrouble(const std::string& databasePath, const DatabaseTrouble& trouble) {
    // Written whole then renamed, for the owner alone: a reader never sees half of it.
    WritePrivateFile(TroubleFile(databasePath).string(), std::to_string(ToUnix(trouble.At)) + '\n' + trouble.Error + '\n');
}

void ClearDatabaseTrouble(const std::string& databasePath) {
    std::error_code error;
    std::filesystem::remove(TroubleFile(databasePath), error);
    if (error) throw std::runtime_error("cannot remove " + TroubleFile(databasePath).string() + ": " + error.message());
}

std::optional<DatabaseTrouble> ReadDatabaseTrouble(const std::string& databasePath) {
    std::ifstream in(TroubleFile(databasePath));
    int64_t at = 0;
    std::string error;
    if (!(in >> at) || !std::getline(in >> std::ws, error)) return std::nullopt;
    return DatabaseTrouble{FromUnix(at), error};
}

std::string DatabaseTroubleText(const DatabaseTrouble& trouble) {
    return "! the runner could not use the database at " + FormatLocalMinutes(trouble.At) + " (" + trouble.Error +
           "); it tries again";
}

}  // namespace schedule
