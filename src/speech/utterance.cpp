#include "speech/utterance.hpp"

#include "core/row25_notice.hpp"

namespace voxline {

void sendUtterance(Session& s, const std::string& text) {
    if (!s.io.link.isOpen()) {
        s.io.speaker.beep();
        showRow25Notice(s, "No synthesizer port open - F1 then F2 to set one");
        return;
    }
    s.io.link.send(text + "\r");
}

}  // namespace voxline
