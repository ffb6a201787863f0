// Finding and loading the practice log's library, which only --log and its kin need.
#pragma once

#include <QString>

namespace practice {
struct Module;
}

namespace app {

// The library's entry points, loaded on first use and kept for the rest of the run; null, with
// one sentence in `error`, when it cannot be loaded. Needs an application object.
const practice::Module *loadPracticeLog(QString *error);

} // namespace app
