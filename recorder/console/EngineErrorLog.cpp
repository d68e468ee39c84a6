/*
 * Reports engine messages under one mutex: each distinct message is printed once, and the first
 * write-failure reason is kept for WriteFailure.
 */
#include "recorder/console/EngineErrorLog.h"

#include "recorder/console/ConsoleSummary.h"

void EngineErrorLog::Report(const std::string& message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Once a reason is kept, later failures leave it, even from new messages.
    if (!writeFailure_) writeFailure_ = WriteFailureReason(message);
    if (!shown_.insert(message).second) return;
    out_ << "Erreur du moteur VLC : " << message << std::endl;
}

std::optional<std::string> EngineErrorLog::WriteFailure() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return writeFailure_;
}
