/*
 * Puts the run's shared options back to their defaults.
 */
#include "cli/settings.h"

namespace refmill {

constinit Settings settings;

// Empties the bibliography list too.
void reset_settings() { settings = Settings(); }

}  // namespace refmill
