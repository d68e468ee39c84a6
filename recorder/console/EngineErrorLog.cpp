#include "recorder/console/EngineErrorLog.h"

void EngineErrorLog::Report(const std::string& message) {
    if (!shown_.insert(message).second) return;
    out_ << "Erreur du moteur VLC : " << message << std::endl;
}
