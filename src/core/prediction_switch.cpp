// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prediction_switch.hpp"

#include <memory>
#include <optional>

#include "predict/model_reading.hpp"

namespace voxline {

void turnPredictionOn(Session& s) {
    Prediction& p = s.prediction;
    if (p.on) return;
    p.on = true;
    if (!p.modelLoaded && !p.modelReading.valid()) {
        // Read in the background; what is wrong with the file is told on row 25 once it is read.
        startReadingModel(p, s.modelPath());
        s.lateNotices.push_back([&s]() -> std::optional<std::string> {
            Prediction& p = s.prediction;
            if (!modelIn(p)) return std::nullopt;
            std::string note;
            for (const std::string& n : p.readNotes) note += (note.empty() ? "" : " ") + n;
            p.readNotes.clear();
            return note;
        });
    }
    if (!p.general) p.general = std::make_unique<GeneralModel>();
}

void turnPredictionOff(Session& s) {
    Prediction& p = s.prediction;
    p.on = false;
    p.shown.clear();
    p.shownFor.clear();
    p.forgetNext = false;
}

}  // namespace voxline
