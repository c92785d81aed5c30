// Where the tax-card book lies when nobody names it: the environment variable
// CORVANE_TAXCARD_DB, else $XDG_DATA_HOME/corvane/taxcard.db, else
// $HOME/.local/share/corvane/taxcard.db, else taxcard.db in the current
// directory.
#pragma once

#include <string>

namespace taxcard {

std::string DefaultBookPath();

}  // namespace taxcard
