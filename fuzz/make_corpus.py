#!/usr/bin/env python3
# Writes the seed corpus of the two fuzzers: python3 fuzz/make_corpus.py
# rewrites fuzz/corpus/convert/ and fuzz/corpus/options/ byte for byte (the
# layouts of the inputs are in convert_fuzzer.cc and option_fuzzer.cc).
import os

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, 'corpus')
conv = os.path.join(root, 'convert'); opts = os.path.join(root, 'options')
os.makedirs(conv, exist_ok=True); os.makedirs(opts, exist_ok=True)

# Byte 0 of a convert input: -P -d -k -a -n -p -, -.; byte 1 bit 0: -t.
P, D, K, A, N, NOFIRST, AND, NODOT = 1, 2, 4, 8, 16, 32, 64, 128
NOTITLE = 1

def line(tag, value=''):
    return (' ' + tag.ljust(9) + ' ' + value).encode('latin-1')

def cont(value):
    return (' ' * 11 + value).encode('latin-1')

def rec(*lines):
    return b''.join(l + b'\r\n' for l in lines) + b'\r\n'

def put(name, flags, more, body, param=0):
    with open(os.path.join(conv, name), 'wb') as f:
        f.write(bytes([flags, more, param]) + body)
FILE = 4
def at(boundary):
    return (boundary % 32) << 3 | FILE, boundary // 32

good = [line('Author', 'KL Moran, P Ostrova,'), cont('D Falk'),
        line('Title', 'Diffuse scattering from rough'), cont('multilayer surfaces'),
        line('Source', 'J EXAMPLE PHYS 52:1234 (1995)'), line('Page(s)', '1234-1240'),
        line('Document', 'Article'), line('KeyWords+', 'REFLECTIVITY; INTERFACES'),
        line('Abstract', 'We report measurements of the specular'), cont('and diffuse signal.'),
        line('Address', 'UNIV EXAMPLE, DEPT PHYS')]
GOOD = rec(*good)

sample = open(os.path.join(here, '..', 'examples', 'sample.ccod'), 'rb').read()
put('sample-bibtex-kad.ccod', D | K | A, 0, sample)
put('sample-physrev-a.ccod', P | A, 0, sample)
more, param = at(1000)
put('sample-file-refill.ccod', K | A | D, more, sample, param)
put('worked-example.ccod', K | A | D, 0, GOOD)
put('worked-example-physrev.ccod', P | A | NOFIRST, 0, GOOD)
put('tiny-sink.ccod', K | A | D, 2, GOOD * 3, 100)
# -e and -u (byte 1, bits 3 and 4): TeX of every shape, braces that do not
# pair, letters of code page 850 and of UTF-8, bytes that are neither.
LATEX, UTF8 = 8, 16
tex = rec(line('Author', 'M M\x81ller, \xc3\x98B Hansen, {J} Roux'),
          line('Title', '90% & $x_1$ \\to $^{12}m C} \\frac{1}{2} \\emph{x}'),
          cont('$\\left( x$ \\{PUS} <a|b> \\alpha^ \xe6m \xf1 \xb3\xc3('),
          line('Source', 'J {X} & Y 5_a:1 (19%9)'), line('Page(s)', 'L#1-2'),
          line('Document', 'R\x90SUM\x90 {A}'), line('KeyWords+', 'X^2; \\\\'),
          line('Abstract', "$x'^2$ $x^2'$ $$ \\' e \\\"o \\, \\ "),
          cont('$a'), cont('\\approx b$ \\sqrt{s_{_{NN}}}'),
          line('Address', '\xe4\xb8\xad \xf0\x9f\x98\x80 \\x'))
put('latex-safe.ccod', K | A | D, LATEX, tex + GOOD)
put('latex-safe-utf8.ccod', K | A | D, LATEX | UTF8, tex)
put('latex-safe-physrev.ccod', P | A, LATEX, tex)
put('utf8.ccod', K | A | D, UTF8, tex)

# The stream's first refill inside a tag, a CR LF, a value.
for boundary in (3, 11, 31, 32, 33, 370):
    more, param = at(boundary)
    put('refill-at-%d.ccod' % boundary, K | A | D, more, GOOD + GOOD, param)

# Long lines: a read takes 510 characters, the rest is a line of its own.
for n in (510, 511, 600):
    title = line('Title', 'T' * (n - 11))
    assert len(title) == n
    put('line-%d.ccod' % n, 0, 0, rec(line('Author', 'A Bee'), title,
        line('Source', 'J X 1:2 (1999)')) + GOOD)
put('line-600-spaces.ccod', 0, 0, rec(line('Author', 'A Bee'),
    line('Title', 'x' * 499) + b' ' * 11 + b'y' * 80, line('Source', 'J X 1:2 (1999)')))

# CR and Ctrl-Z in odd places.
put('cr-odd.ccod', 0, 0,
    b' Auth\ror    KL Mo\rran\r\r\n\r\n' + b'\r Author    A B\r\n\r' +
    b' Title  \r   x\r\n\r\r\r\n' + GOOD)
put('ctrlz-value.ccod', 0, 0, rec(line('Author', 'A B'), line('Title', 'cut \x1a here')) + GOOD)
put('ctrlz-tag.ccod', 0, 0, GOOD + b' Aut\x1ahor    A B\r\n' + GOOD)
put('ctrlz-first.ccod', 0, 0, b'\x1a' + GOOD)
put('lone-cr-lines.ccod', 0, 0, b' Author    A B\r\n\r\r\n Title     T\r\n\r\n')

# A UTF-8 byte-order mark: skipped at the very start, text anywhere else;
# from memory and from the file, behind the padding that sets the refill.
MARK = b'\xef\xbb\xbf'
put('byte-order-mark.ccod', 0, 0, MARK + GOOD + MARK + GOOD)
more, param = at(40)
put('byte-order-mark-file.ccod', K | A | D, more, MARK + GOOD + GOOD, param)
put('byte-order-mark-part.ccod', 0, 0, MARK[:2] + GOOD)

# No final line feed: a continuation is taken, a new field is not.
put('no-final-lf-continuation.ccod', 0, 0,
    b' Author    A B\r\n Title     first\r\n           second')
put('no-final-lf-tagged.ccod', 0, 0,
    b' Author    A B\r\n Source    J X 1:2 (1999)\r\n Page(s)   12-13')
put('no-final-lf-author.ccod', 0, 0, b' Author    A B')
put('cut-in-tag.ccod', 0, 0, b' Author    A B\r\n Tit')

# Fields at and past capacity.
def field(tag, count, flags, name):
    lines = [line('Author', 'A B')]
    lines.append(line(tag, '%s line 1' % tag))
    lines += [cont('%s line %d' % (tag, i)) for i in range(2, count + 1)]
    lines.append(line('Source', 'J X 1:2 (1999)'))
    put(name, flags, 0, rec(*lines))
for count in (9, 10):
    lines = [line('Author', 'AB Author1')] + [cont('CD Author%d' % i) for i in range(2, count + 1)]
    put('authors-%d.ccod' % count, 0, 0, rec(*lines, line('Title', 'T')))
    field('Title', count, 0, 'title-%d.ccod' % count)
    field('KeyWords+', count, K, 'keywords-%d.ccod' % count)
    field('Address', count, D, 'address-%d.ccod' % count)
for count in (73, 74):
    field('Abstract', count, A, 'abstract-%d.ccod' % count)
    field('Abstract', count, A | P, 'abstract-%d-physrev.ccod' % count)

# Entries larger than the writers' gather buffer and the stream's buffer:
# 73 abstract lines of 499 characters each, several records of them.
big = [line('Author', 'A' * 499)] + [cont('B' * 499)] * 8
big += [line('Title', 'T' * 499)] + [cont('t' * 499)] * 8
big += [line('Abstract', 'X' * 499)] + [cont('x' * 499)] * 72
BIG = rec(*big)
put('entries-past-buffers.ccod', A | K | D, 0, BIG * 2)
more, param = at(4000)
put('entries-past-buffers-physrev.ccod', P | A, more, BIG * 2, param)

# Sources the parser cannot take apart the usual way.
sources = ['J X 52 (1995)', 'J X 52:1234 1995', 'J X 52:1234 (1995', 'J X 52 1234 1995',
           '(1995)', '(19)', ')', '1995:12 (1995)', '52:1 (1995)', ':1 (1995)',
           'J X 1234567890123456789012345:1 (1995)', 'J X 52:1234 (95)',
           'J X 52:1234 (DEC 1995) (X)', 'J X.52:L1 (1995)', '', '   ', 'J: X 5:6 (7)']
lines = []
for s in sources:
    lines.append(rec(line('Author', 'A B'), line('Source', s), line('Page(s)', '1-2')))
put('sources-odd.ccod', 0, 0, b''.join(lines))
put('sources-odd-physrev.ccod', P, 0, b''.join(lines))
long_source = [line('Source', 'J EXAMPLE PHYS 52:1234')] + [cont('x' * 499)] * 3 + [cont(' (1995)')]
put('source-past-511.ccod', 0, 0, rec(line('Author', 'A B'), *long_source))
put('source-511.ccod', 0, 0, rec(line('Author', 'A B'),
    line('Source', 'J X 5:1 ' + 'x' * 491), cont('y' * 6 + ' (1999)')))

# Author lines that outgrow their slot once rewritten.
put('author-dotted-past-511.ccod', 0, 0, rec(line('Author', 'A' * 499)))
put('author-commas-past-511.ccod', AND, 0, rec(line('Author', 'A,' * 249 + 'A')))
put('author-commas-nodot.ccod', AND | NODOT, 0, rec(line('Author', ',' * 499)))
put('author-initials-256.ccod', 0, 0, rec(line('Author', 'I' * 256 + ' Surname')))
put('author-commas-in-initials.ccod', AND, 0, rec(line('Author', 'K,P Ostrova, J-P Roux,P')))

# Bytes 128 to 255, NUL bytes, white space of every kind.
high = bytes(range(128, 256)).decode('latin-1')
put('bytes-high.ccod', K | A | D, 0, rec(line('Author', high[:60]), cont(high[60:]),
    line('Title', high), line('Source', high + ' 5:6 (1999)'), line('Page(s)', high[:19]),
    line('Document', 'Revue ' + high[:20]), line('KeyWords+', high), line('Abstract', high),
    line('Address', high)))
put('bytes-high-physrev.ccod', P | A, 0, rec(line('Author', '\x90mile Zo\x82'),
    line('Title', high), line('Source', 'J \x99 5:6 (1999)')))
put('nul-bytes.ccod', 0, 0,
    b' Author    KL\x00 Moran\r\n Ti\x00le     T\r\n\x00Source    J X 1:2 (1999)\r\n'
    b' Page(s)  \x001-2\r\n\x00\x00\x00\r\n\r\n' + b'\x00' * 600 + b'\r\n' + GOOD)
put('white-space.ccod', 0, 0, rec(b' Au\tthor\x0b   A\tB, C\x0cD', b'\tTitle     T',
    b' Title    \tT', line('Document', ' \t '), line('Page(s)', ' 12 ')))

# Malformed lines, fields before the author, repeated fields.
put('malformed.ccod', 0, 0, rec(line('Author', 'A B'), b'Title      col 1') +
    rec(line('Author', 'C D'), b' Title') + rec(line('Author', 'E F'), b'   ') + GOOD)
put('fields-before-author.ccod', K, 0, rec(line('Title', 'lost'), line('Source', 'J L 1:1 (1)'),
    line('Author', 'A B'), line('Title', 'kept'), line('Author', 'C D'), cont('E F'),
    line('Title', 'again'), line('KeyWords+', 'k1'), line('KeyWords+', 'k2')))
put('empty-values.ccod', K | A | D, 0, rec(line('Author'), cont('A B'), line('Title'),
    cont('T'), line('Source'), line('Page(s)'), line('Document'), line('KeyWords+'),
    cont('K'), line('Abstract'), cont('X'), line('Address'), cont('Y')))
put('empty-continuation.ccod', 0, 0, rec(line('Author', 'A B'), line('Title', 'one'),
    cont(''), cont('passed over'), line('Source', 'J X 1:2 (3)')))
put('pages.ccod', NOFIRST, 0, rec(line('Author', 'A B'), line('Page(s)', '1' * 30)) +
    rec(line('Author', 'A B'), line('Page(s)', '-' * 30)) +
    rec(line('Author', 'A B'), line('Page(s)', 'L12-L99')))
put('pages-first.ccod', 0, 0, rec(line('Author', 'A B'), line('Page(s)', '1' * 25 + '-2')) +
    rec(line('Author', 'A B'), line('Page(s)', '-12')))
put('blank-only.ccod', 0, 0, b'\r\n' * 200)
put('author-then-blank.ccod', P, NOTITLE, rec(line('Author', 'A B')) * 3)
put('empty.ccod', 0, 0, b'')
put('one-byte.ccod', 0, 0, b' ')

# Options: byte 0 bit 0 = the program's option string; elements NUL-separated.
def opt(name, flags, *elements):
    with open(os.path.join(opts, name), 'wb') as f:
        f.write(bytes([flags]) + b'\x00'.join(e.encode('latin-1') for e in elements))
PROG = 1
QUIET = 2
opt('none', PROG, 'refmill')
opt('one-file', PROG, 'refmill', 'in.txt')
opt('grouped', PROG, 'refmill', '-pk', '-kad', 'in.txt', 'out.bib')
opt('illegal-in-group', PROG, 'refmill', '-pxk', 'in.txt')
opt('switch-in-group', PROG, 'refmill', '-pka/d', 'in.txt')
opt('markers', PROG, 'refmill', '-:', '-;', '-!', 'in.txt')
opt('switch-alone', PROG, 'refmill', '-', 'in.txt')
opt('slash', PROG, 'refmill', '/p', '/', 'in.txt')
opt('double-dash', PROG, 'refmill', '--', '-p', 'in.txt')
opt('dash-slash', PROG, 'refmill', '-/', '//', '--name', 'in.txt')
opt('operands-first', PROG, 'refmill', 'in.txt', '-p')
opt('argument-attached', PROG, 'refmill', '-fname', '-pfname', 'in.txt')
opt('argument-next', PROG, 'refmill', '-f', 'name', '-pf', '-p', 'in.txt')
opt('argument-missing', PROG, 'refmill', '-p', '-f')
opt('argument-missing-quiet', PROG | QUIET, 'refmill', '-x', '-o')
opt('usage', PROG, 'refmill', '-?', '-,.', '-n', '-t', '-BP')
opt('empty-element', PROG, 'refmill', '-p', '', '-k')
opt('high-letters', PROG, '\x90prog', '-\xff\x80\x90', 'in')
opt('line-feed-letter', PROG, 'ref\nmill', '-\n', 'in')
opt('two-three', 0, 'x;y!z:q', 'refmill', '-x', 'red', 'green', 'last')
opt('two-attached', 0, 'x;y!z:q', 'refmill', '-xred', 'green', 'last')
opt('two-missing', 0, 'x;y!z:q', 'refmill', '-x', 'red')
opt('three', 0, 'x;y!z:q', 'refmill', '-y', 'red', 'green', 'blue', 'last')
opt('three-attached-missing', 0, 'x;y!z:q', 'refmill', '-yred', 'green')
opt('one-then-none', 0, 'x;y!z:q', 'refmill', '-qz', '-q', '-zq', '-q')
opt('two-takes-options', 0, 'x;y!z:q', 'refmill', '-x', '-q', '-q', '-q')
opt('marker-first', 0, ':a;b!', 'refmill', '-ab', 'x', 'y', '-:')
opt('empty-option-string', 0, '', 'refmill', '-a', '--')
