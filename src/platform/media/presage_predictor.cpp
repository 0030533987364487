// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/presage_predictor.hpp"

#include <dlfcn.h>
#include <presage.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace voxline::media {

namespace {

// The library reads every configuration file through its XML parser's file loader, and looks
// for files of its own (/etc/presage.xml, ~/.presage/presage.xml) before the one it is given.
// The loader is taken over here, by its own name, so that the library reads only the file this
// program gives it: any other answers as a file that is not there, which the library passes
// over. Its own defaults, built into it, still come first; ours override every one it uses.
constexpr const char* loaderName = "_ZN13TiXmlDocument8LoadFileEPKc13TiXmlEncoding";
// One opening at a time, with the name it may read. Never destroyed: an opening left running on
// its own thread at the end of a run may still read it after the exit handlers have run.
struct AllowedConfiguration {
    std::mutex lock;
    std::string name;
};
AllowedConfiguration& allowed() {
    static auto* const a = new AllowedConfiguration;
    return *a;
}

}  // namespace

}  // namespace voxline::media

// The parser's member function, called with the document as its first argument.
extern "C" bool voxlineXmlLoadFile(void* document, const char* filename, int encoding) __asm__(
    "_ZN13TiXmlDocument8LoadFileEPKc13TiXmlEncoding");
extern "C" bool voxlineXmlLoadFile(void* document, const char* filename, int encoding) {
    using Loader = bool (*)(void*, const char*, int);
    static const auto real =
        reinterpret_cast<Loader>(::dlsym(RTLD_NEXT, voxline::media::loaderName));
    if (real == nullptr || filename == nullptr || voxline::media::allowed().name.empty() ||
        voxline::media::allowed().name != filename)
        return false;
    return real(document, filename, encoding);
}

namespace voxline::media {

namespace {

// How many words the library is asked for: more than are shown, so that the words the user took
// out and the word already typed can be dropped. Its own log is limited to what can never
// happen, so nothing reaches stderr; it learns nothing and keeps no files of its own.
std::string configuration(const std::filesystem::path& database) {
    const std::string quiet = "<LOGGER>EMERG</LOGGER>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<Presage>"
           "<PredictorRegistry>" + quiet +
           "<PREDICTORS>GeneralNgram</PREDICTORS></PredictorRegistry>"
           "<ContextTracker>" + quiet +
           "<SLIDING_WINDOW_SIZE>80</SLIDING_WINDOW_SIZE><LOWERCASE_MODE>yes</LOWERCASE_MODE>"
           "<ONLINE_LEARNING>no</ONLINE_LEARNING></ContextTracker>"
           "<Selector>" + quiet +
           "<SUGGESTIONS>16</SUGGESTIONS><REPEAT_SUGGESTIONS>yes</REPEAT_SUGGESTIONS>"
           "<GREEDY_SUGGESTION_THRESHOLD>0</GREEDY_SUGGESTION_THRESHOLD></Selector>"
           "<PredictorActivator>" + quiet +
           "<PREDICT_TIME>100</PREDICT_TIME><MAX_PARTIAL_PREDICTION_SIZE>60"
           "</MAX_PARTIAL_PREDICTION_SIZE><COMBINATION_POLICY>Meritocracy</COMBINATION_POLICY>"
           "</PredictorActivator>"
           "<ProfileManager>" + quiet + "<AUTOPERSIST>false</AUTOPERSIST></ProfileManager>"
           "<Predictors><GeneralNgram><PREDICTOR>SmoothedNgramPredictor</PREDICTOR>" + quiet +
           "<DBFILENAME>" + database.string() +
           "</DBFILENAME><DELTAS>0.01 0.1 0.89</DELTAS><LEARN>false</LEARN>"
           "<DatabaseConnector>" + quiet + "</DatabaseConnector></GeneralNgram></Predictors>"
           "</Presage>\n";
}

struct PastText : PresageCallback {
    std::string past;
    std::string get_past_stream() const override { return past; }
    std::string get_future_stream() const override { return {}; }
};

class PresagePredictor : public NgramPredictor {
  public:
    std::vector<std::string> predict(const std::string& past) override {
        context_.past = past;
        return presage_->predict();
    }

    PastText context_;
    std::unique_ptr<Presage> presage_;
};

}  // namespace

// The library reads its configuration from a file only: one of this process's own, in the
// temporary folder, removed as soon as the library has read it.
std::unique_ptr<NgramPredictor> openPresagePredictor(const std::filesystem::path& database) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(database, ec)) return nullptr;
    std::string name =
        (std::filesystem::temp_directory_path(ec) / "voxline-presage-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return nullptr;
    ::close(fd);
    struct Remove {
        std::string n;
        ~Remove() { ::unlink(n.c_str()); }
    } removeAfter{name};
    {
        std::ofstream out(name, std::ios::trunc);
        out << configuration(database);
        if (!out.flush()) return nullptr;
    }
    auto p = std::make_unique<PresagePredictor>();
    {
        std::lock_guard<std::mutex> hold(allowed().lock);
        allowed().name = name;
        struct Forget {
            ~Forget() { allowed().name.clear(); }
        } forget;
        p->presage_ = std::make_unique<Presage>(&p->context_, name);
    }
    // The first prediction opens the database; done here, it costs the first key nothing.
    p->presage_->predict();
    return p;
}

}  // namespace voxline::media
