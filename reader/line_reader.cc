#include "reader/line_reader.h"

#include "cli/settings.h"

namespace refmill {

char line_buffer[LINE_BUFFER_SIZE];
const char* line_value = line_buffer;
char tag_char = 0;
bool blank_line = false;
bool bad_line = false;

void read_line() {  // STUB
  read_text_line(input_stream, line_buffer, LINE_READ_LENGTH);
  blank_line = true;
}

void strip_spaces(char*) {}
void reset_line_reader() {}

}  // namespace refmill
