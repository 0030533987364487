// SPDX-License-Identifier: GPL-3.0-or-later
#include "predict/model_reading.hpp"

#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/spare_threads.hpp"
#include "predict/model_file.hpp"

namespace voxline {

// Does nothing when a model is loaded or a read is waiting to be taken in, so two reads never run
// for the same p at once.
void startReadingModel(Prediction& p, const std::filesystem::path& file) {
    if (p.modelLoaded || p.modelReading.valid()) return;
    // Holds its own copy of the path and nothing of p: the result reaches p only through the
    // future, in modelIn.
    const auto read = [file] {
        Prediction::ModelRead r;
        r.loaded = loadWordModel(file, r.model, r.problems);
        return r;
    };
    try {
        // A packaged_task cannot be copied, so the lambda shares it, which also keeps it alive
        // until it has run.
        auto task = std::make_shared<std::packaged_task<Prediction::ModelRead()>>(read);
        p.modelReading = task->get_future();
        runOnSpareThread([task] { (*task)(); });
    } catch (const std::system_error&) {
        p.modelReading = std::async(std::launch::deferred, read);
    }
}

bool modelIn(Prediction& p, bool wait) {
    if (!p.modelReading.valid()) return true;
    // A read deferred (no thread could be had) runs at its get().
    if (!wait && p.modelReading.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
        return false;
    // get() leaves the future invalid, so later calls return true at the top.
    Prediction::ModelRead r = p.modelReading.get();
    p.model = std::move(r.model);
    p.modelLoaded = r.loaded;
    // Must follow the replacing of p.model, which would wipe these lines.
    for (const std::string& line : p.learnedMeanwhile) p.model.learn(line);
    p.learnedMeanwhile.clear();
    p.readNotes.insert(p.readNotes.end(), r.problems.begin(), r.problems.end());
    return true;
}

void learnLine(Prediction& p, const std::string& line) {
    // With 256 lines waiting, the next one waits for the read; modelIn learns those first, so the
    // order holds.
    if (p.modelReading.valid() && p.learnedMeanwhile.size() >= maxLinesLearnedMeanwhile)
        modelIn(p, true);
    if (!modelIn(p)) {
        p.learnedMeanwhile.push_back(line);
        return;
    }
    p.model.learn(line);
}

}  // namespace voxline
