#include "writer/tex_math.h"

#include <array>
#include <string_view>

#include "platform/code_page.h"
#include "reader/text.h"
#include "writer/tex_commands.h"

namespace refmill {

// What the check knows of one group of the formula.
struct MathLevel {
  std::uint8_t wanted = 0;    // Arguments the last operator still wants.
  bool wants_script = false;  // That operator is "^" or "_".
  bool after_primes = false;  // A "^" the primes took: a macro reads its
                              // argument, one token or a group.
  bool superscript = false;   // The symbol before has one already,
  bool subscript = false;     // and a subscript;
  bool after_prime = false;   // a prime came just now.
};

constexpr std::size_t MATH_DEPTH = 32;  // Deeper groups make a formula text.

struct MathCheck {
  MathLevel levels[MATH_DEPTH];
  std::size_t depth = 0;
  bool good = true;
  bool empty = true;
};

// Gives check the next part of the formula, with the arguments a command
// wants.
static void feed(MathCheck& check, MathPart part, std::uint8_t args = 0) {
  if (!check.good) return;
  MathLevel& level = check.levels[check.depth];
  // Primes gather the primes and the one superscript that follow them at
  // once; anything else, a space included, ends them as a superscript.
  bool primes_take_script = false;
  if (level.after_prime && part != MathPart::prime) {
    level.after_prime = false;
    primes_take_script = part == MathPart::superscript;
    level.superscript = !primes_take_script;
  }
  if (part == MathPart::skip) return;
  check.empty = false;
  if (part == MathPart::open) {
    check.good = check.depth + 1 < MATH_DEPTH;
    if (check.good) check.levels[++check.depth] = MathLevel{};
  } else if (level.wanted > 0) {
    if (part == MathPart::scripted_command && level.wants_script &&
        !level.after_primes) {
      // x_\mathrm{ee}: the script is the command, which wants its own.
      level.wanted = args;
      level.wants_script = false;
    } else if (part == MathPart::argument ||
               (part == MathPart::scripted && level.wants_script)) {
      --level.wanted;
    } else {
      check.good = false;
    }
  } else if (part == MathPart::close) {
    // The group is the argument its operator wanted, or a symbol.
    check.good = check.depth > 0;
    if (!check.good) return;
    MathLevel& outer = check.levels[--check.depth];
    if (outer.wanted > 0) {
      --outer.wanted;
    } else {
      outer = MathLevel{};
    }
  } else if (part == MathPart::superscript || part == MathPart::subscript) {
    // TeX refuses a second script of a kind on one symbol.
    bool& used =
        part == MathPart::superscript ? level.superscript : level.subscript;
    check.good = !used;
    used = true;
    level.wanted = 1;
    level.wants_script = true;
    level.after_primes = primes_take_script;
  } else if (part == MathPart::prime) {
    // Primes are a superscript: x'^2 and x'' are fine, x^2', x'_1' and
    // x' ' are double superscripts.
    check.good = !level.superscript;
    level.after_prime = true;
  } else if (part == MathPart::command || part == MathPart::scripted_command) {
    level = MathLevel{args};
  } else if (part == MathPart::bad) {
    check.good = false;
  } else if (part != MathPart::declaration) {
    level = MathLevel{};
  }
}

static bool is_whole_formula(const MathCheck& check) {
  return check.good && !check.empty && check.depth == 0 &&
         check.levels[0].wanted == 0;
}

// A letter beyond ASCII: its math form, or "?" for one without a meaning;
// a text letter makes the formula text, since its form fails in math.
static MathPart letter_part(const LatexLetter& letter) {
  if (letter.kind == LatexKind::none) return MathPart::scripted;
  if (letter.kind == LatexKind::text) return MathPart::bad;
  if (letter.form[0] != '\\') return MathPart::argument;
  const Command* command = find_command(letter.form + 1);
  return command != nullptr ? command->math : MathPart::bad;
}

// The part each byte of ASCII but the backslash is.
static constexpr auto ASCII_PARTS = [] {
  std::array<MathPart, 128> parts{};
  for (int byte = 0; byte < 128; ++byte) {
    // Bytes that may stand alone as a script ("K^+", "x_*", "a^("), and the
    // control characters, which are written as "?".
    auto c = static_cast<char>(byte);
    bool scripted =
        c < ' ' || c == 0x7F || is_one_of(c, "+-*=<>()[].,/|!?:;@\"");
    parts[byte] = is_ascii_alnum(c) ? MathPart::argument
                  : scripted        ? MathPart::scripted
                                    : MathPart::atom;
  }
  parts[' '] = parts['\t'] = MathPart::skip;
  parts['{'] = MathPart::open;
  parts['}'] = MathPart::close;
  parts['^'] = MathPart::superscript;
  parts['_'] = MathPart::subscript;
  parts['\''] = MathPart::prime;
  parts['$'] = MathPart::bad;
  return parts;
}();

// Gives check the formula part at text[i], before text[end], and returns
// the bytes it took.
static std::size_t read_math_part(MathCheck& check, const char* text,
                                  std::size_t i, std::size_t end) {
  if (text[i] == '\\') {
    ControlSequence control = read_control(text + i, end - i);
    if (control.command != nullptr) {
      feed(check, control.command->math, control.command->args);
    } else {
      feed(check, is_one_of(control.symbol, MATH_SYMBOLS) ? MathPart::atom
                                                          : MathPart::bad);
    }
    return control.length;
  }
  if (static_cast<unsigned char>(text[i]) >= 0x80) {
    Letter letter = decode_letter(text + i, end - i);
    feed(check, letter_part(latex_letter(letter.code)));
    return letter.length;
  }
  feed(check, ASCII_PARTS[static_cast<unsigned char>(text[i])]);
  return 1;
}

bool is_good_math(std::span<const std::string_view> lines, std::size_t begin) {
  MathCheck check;
  for (std::size_t line = 0; line < lines.size() && check.good; ++line) {
    const char* text = lines[line].data();
    std::size_t length = lines[line].size();
    feed(check, MathPart::skip);
    for (std::size_t i = line == 0 ? begin : 0; i < length && check.good;) {
      if (text[i] == '$') return is_whole_formula(check);
      i += read_math_part(check, text, i, length);
    }
  }
  return false;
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
    // The arguments must be groups: "\sqrt 2" stays text.
    if (end == length || (check.depth == 0 && text[end] != '{' &&
                          text[end] != ' ' && text[end] != '\t')) {
      return 0;
    }
    end += read_math_part(check, text, end, length);
  }
  if (!is_whole_formula(check)) return 0;
  while (end < length && (text[end] == '^' || text[end] == '_')) {
    std::size_t script_end = end + read_math_part(check, text, end, length);
    while (wants_more(check) && script_end < length) {
      script_end += read_math_part(check, text, script_end, length);
    }
    if (!is_whole_formula(check)) break;
    end = script_end;
  }
  return end;
}

}  // namespace refmill
