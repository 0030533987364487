#pragma once
// Rows 16 to 23: the separator with the title, and the phrases of the keys F2 to F8.
#include "app/session.hpp"

namespace voxline {

void drawInstantTalkList(Session& s);

}  // namespace voxline
