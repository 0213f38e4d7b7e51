/*
 * Holds the run's shared state, constant-initialized before any dynamic initializer runs.
 */
#include "cli/settings.h"

namespace refmill {

constinit Settings settings;
constinit TextStream input_stream;
constinit TextStream output_stream;

// Leaves both streams as they are.
void reset_settings() { settings = Settings(); }

}  // namespace refmill
