/*
 * Takes the first non-empty of CORVANE_TAXCARD_DB, XDG_DATA_HOME and HOME, an empty value counting
 * as unset, and falls back to a relative name.
 */
#include "BookLocation.h"

#include <cstdlib>

namespace taxcard {

std::string DefaultBookPath() {
    const char* named = std::getenv("CORVANE_TAXCARD_DB");
    if (named != nullptr && *named != '\0') return named;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data != '\0') return std::string(data) + "/corvane/taxcard.db";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + "/.local/share/corvane/taxcard.db";
    return "taxcard.db";
}

}  // namespace taxcard
