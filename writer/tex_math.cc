#include "writer/tex_math.h"

#include <cstring>

#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/tex_commands.h"

namespace refmill {

static void start_symbol(MathLevel& level) { level = MathLevel{}; }

static void take_argument(MathLevel& level) { --level.wanted; }

static void open_group(MathCheck& check) {
  if (check.depth + 1 == MATH_DEPTH) {
    check.good = false;
    return;
  }
  check.levels[++check.depth] = MathLevel{};
}

static void close_group(MathCheck& check) {
  if (check.depth == 0 || check.levels[check.depth].wanted > 0) {
    check.good = false;
    return;
  }
  MathLevel& level = check.levels[--check.depth];
  if (level.wanted > 0) {
    take_argument(level);
  } else {
    start_symbol(level);
  }
}

// A script operator: TeX refuses a second one of a kind on one symbol.
static void start_script(MathLevel& level, bool& used, MathCheck& check) {
  if (used) {
    check.good = false;
    return;
  }
  used = true;
  level.wanted = 1;
  level.wants_script = true;
  level.after_primes = false;
}

void feed_math(MathCheck& check, MathPart part, std::uint8_t args) {
  if (!check.good) return;
  MathLevel& level = check.levels[check.depth];
  // Primes gather the primes and the one superscript that follow them at
  // once; anything else, a space included, ends them as a superscript.
  bool primes_take_script = false;
  if (level.after_prime && part != MathPart::prime) {
    level.after_prime = false;
    primes_take_script = part == MathPart::superscript;
    if (!primes_take_script) level.superscript = true;
  }
  if (part == MathPart::skip) return;
  check.empty = false;
  if (level.wanted > 0) {
    if (part == MathPart::open) {
      open_group(check);
    } else if (part == MathPart::scripted_command && level.wants_script &&
               !level.after_primes) {
      // x_\mathrm{ee}: the script is the command, which wants its own.
      level.wanted = args;
      level.wants_script = false;
    } else if (part == MathPart::argument ||
               (part == MathPart::scripted && level.wants_script)) {
      take_argument(level);
    } else {
      check.good = false;
    }
    return;
  }
  switch (part) {
    case MathPart::open:
      open_group(check);
      return;
    case MathPart::close:
      close_group(check);
      return;
    case MathPart::superscript:
      start_script(level, level.superscript, check);
      level.after_primes = primes_take_script;
      return;
    case MathPart::subscript:
      start_script(level, level.subscript, check);
      return;
    case MathPart::prime:
      // Primes are a superscript: x'^2 and x'' are fine, x^2', x'_1' and
      // x' ' are double superscripts.
      if (level.superscript) {
        check.good = false;
        return;
      }
      level.after_prime = true;
      return;
    case MathPart::command:
    case MathPart::scripted_command:
      start_symbol(level);
      level.wanted = args;
      return;
    case MathPart::declaration:
      return;
    case MathPart::bad:
      check.good = false;
      return;
    default:
      start_symbol(level);
      return;
  }
}

bool is_whole_formula(const MathCheck& check) {
  return check.good && !check.empty && check.depth == 0 &&
         check.levels[0].wanted == 0;
}

// The math part of a command.
static MathPart command_part(const Command* command) {
  if (command == nullptr) return MathPart::bad;
  switch (command->math) {
    case InMath::symbol:
      return MathPart::argument;
    case InMath::atom:
    case InMath::space:
      return MathPart::atom;
    case InMath::declaration:
      return MathPart::declaration;
    case InMath::command:
      return MathPart::command;
    case InMath::scripted_command:
      return MathPart::scripted_command;
    default:
      return MathPart::bad;
  }
}

// The math part of a letter beyond ASCII: a math form written as one token
// or braced, "?" for one without a meaning; a text letter makes a formula
// text, since its form would not work in math.
static MathPart letter_part(const LatexLetter& letter) {
  if (letter.kind == LatexKind::none) return MathPart::scripted;
  if (letter.kind == LatexKind::text) return MathPart::bad;
  const char* form = letter.form;
  if (form[0] != '\\') return MathPart::argument;
  return command_part(find_command(form + 1, std::strlen(form) - 1));
}

// Bytes that may stand as a script alone: K^+, x_*, a^(.
static bool is_script_punctuation(char c) {
  return c != '\0' && std::strchr("+-*=<>()[].,/|!?:;@\"", c) != nullptr;
}

// The part a byte of ASCII other than a backslash is in math.
static MathPart ascii_part(char c) {
  switch (c) {
    case ' ':
    case '\t':
      return MathPart::skip;
    case '{':
      return MathPart::open;
    case '}':
      return MathPart::close;
    case '^':
      return MathPart::superscript;
    case '_':
      return MathPart::subscript;
    case '\'':
      return MathPart::prime;
    case '$':
      return MathPart::bad;
    default:
      break;
  }
  if (is_ascii_alnum(c)) return MathPart::argument;
  auto byte = static_cast<unsigned char>(c);
  // A control character is a "?".
  if (is_script_punctuation(c) || byte < ' ' || byte == 0x7F) {
    return MathPart::scripted;
  }
  return MathPart::atom;
}

std::size_t read_math_part(MathCheck& check, const char* text, std::size_t i,
                           std::size_t length) {
  if (text[i] == '\\') {
    ControlSequence control = read_control(text + i, length - i);
    if (control.command != nullptr) {
      feed_math(check, command_part(control.command), control.command->args);
    } else {
      char symbol = control.symbol;
      bool atom = is_math_symbol(symbol) || symbol == '{' || symbol == '}';
      feed_math(check, atom ? MathPart::atom : MathPart::bad);
    }
    return control.length;
  }
  if (static_cast<unsigned char>(text[i]) >= 0x80) {
    Letter letter = decode_letter(text + i, length - i);
    feed_math(check, letter_part(latex_letter(letter.code)));
    return letter.length;
  }
  feed_math(check, ascii_part(text[i]));
  return 1;
}

// Whether the formula read so far wants more: a group or an argument.
static bool wants_more(const MathCheck& check) {
  return check.good && (check.depth > 0 || check.levels[0].wanted > 0);
}

std::size_t math_command_end(const char* text, std::size_t i,
                             std::size_t length) {
  MathCheck check;
  std::size_t end = i + read_math_part(check, text, i, length);
  while (wants_more(check)) {
    if (end == length) return 0;
    bool at_argument = check.depth == 0 && text[end] != '{' &&
                       text[end] != ' ' && text[end] != '\t';
    if (at_argument) return 0;
    end += read_math_part(check, text, end, length);
  }
  if (!is_whole_formula(check)) return 0;
  while (end < length && (text[end] == '^' || text[end] == '_')) {
    MathCheck before = check;
    std::size_t script_end = end + read_math_part(check, text, end, length);
    while (wants_more(check) && script_end < length) {
      script_end += read_math_part(check, text, script_end, length);
    }
    if (!is_whole_formula(check)) {
      check = before;
      break;
    }
    end = script_end;
  }
  return end;
}

}  // namespace refmill
