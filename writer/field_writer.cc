#include "writer/field_writer.h"

namespace refmill {

void write_field_lines(const char (*)[SLOT_WIDTH], std::size_t, int) {}  // STUB

}  // namespace refmill
