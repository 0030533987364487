// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prediction_switch.hpp"

#include <memory>

namespace voxline {

void turnPredictionOn(Session& s, std::vector<std::string>& problems) {
    Prediction& p = s.prediction;
    if (p.on) return;
    p.on = true;
    if (!p.modelLoaded) p.modelLoaded = loadWordModel(s.modelPath(), p.model, problems);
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
