#!/usr/bin/env perl
# Writes a CCoD export of COUNT records whose field text is random: printable
# ASCII (TeX's special characters among it, so TeX commands and "$" pairs of
# every shape turn up), bytes of code page 850 from 32 to 255, or UTF-8 of
# letters from Latin to Greek, punctuation, math symbols, box drawing, CJK and
# beyond. The layout is always good: tags in columns 2 to 10, values from
# column 12, continuation lines under them, CR LF line ends, an empty line
# after each record; only the text is random. The same SEED gives the same
# export.
#
# Usage: random_export.pl SEED COUNT > EXPORT
use strict;
use warnings;

@ARGV == 2 or die "usage: $0 SEED COUNT\n";
my ($seed, $count) = @ARGV;
srand($seed);
binmode STDOUT;

my @specials = split //, '\\{}$&%#_^<>|~\'`"';
my @commands = ('\\alpha', '\\to', '\\frac{1}{2}', '\\frac', '\\emph{x}',
  '\\emph', '\\it ', "\\'e", '\\"', '\\^', '\\sqrt', '\\mathrm{d}', '\\left(',
  '\\{', '\\}', '\\\\', '\\pm', '\\unknown', '\\ ', '\\,');
# Code points an editor might have left: Latin, Greek, punctuation, arrows
# and math, box drawing, CJK, and anything up to U+10FFFF.
my @ranges = ([0xA0, 0x17F], [0x391, 0x3C9], [0x2010, 0x2030],
  [0x2190, 0x22FF], [0x2500, 0x259F], [0x4E00, 0x4EFF], [0x80, 0x10FFFF]);

sub ascii_text {
  my ($length) = @_;
  my $text = '';
  while (length $text < $length) {
    my $pick = rand;
    $text .= $pick < 0.6 ? chr(32 + int rand 95)
      : $pick < 0.85 ? $specials[int rand @specials]
      : $commands[int rand @commands];
  }
  return $text;
}

sub code_page_text {
  my ($length) = @_;
  return join '', map { chr(32 + int rand 224) } 1 .. $length;
}

sub utf8_text {
  my ($length) = @_;
  my $text = '';
  for (1 .. $length) {
    if (rand() < 0.4) {
      $text .= chr(32 + int rand 95);
      next;
    }
    my ($low, $high) = @{$ranges[int rand @ranges]};
    my $code = $low + int rand($high - $low + 1);
    $code = 0x3B1 if $code >= 0xD800 && $code <= 0xDFFF;
    $text .= chr $code;
  }
  utf8::encode($text);
  return $text;
}

# One line of random text of one of the three kinds; it starts with a letter,
# so that a line is never white space alone, and keeps to 70 bytes.
sub random_line {
  my ($kind) = @_;
  my $length = 1 + int rand 50;
  my $text = $kind == 0 ? ascii_text($length)
    : $kind == 1 ? code_page_text($length)
    : utf8_text($length);
  $text = substr($text, 0, 70);
  $text =~ s/[\x00-\x1f]/ /g;
  return 'Q' . $text;
}

sub field {
  my ($tag, $lines) = @_;
  my $kind = int rand 3;
  my $out = sprintf " %-9s %s\r\n", $tag, random_line($kind);
  $out .= '           ' . random_line($kind) . "\r\n" for 2 .. $lines;
  return $out;
}

print "CCoD search export (ASCII, Full, Full + Abstract)\r\n";
print " Records   $count\r\n\r\n";
for (1 .. $count) {
  print field('Author', 1 + int rand 2);
  print field('Title', 1 + int rand 3);
  my $kind = int rand 3;
  my $journal = random_line($kind);
  $journal =~ s/[:()]/./g;
  my ($volume, $year) = (1 + int rand 99, 1950 + int rand 70);
  ($volume, $year) = (random_line($kind), random_line($kind)) if rand() < 0.3;
  $volume =~ s/[:()]/./g;
  $year =~ s/[:()]/./g;
  print " Source    $journal $volume:1 ($year)\r\n";
  my $pages = rand() < 0.5 ? (1 + int rand 999) : substr(random_line($kind), 0, 19);
  print " Page(s)   $pages\r\n";
  print " Document  Article\r\n";
  print field('KeyWords+', 1 + int rand 2);
  print field('Abstract', 1 + int rand 4);
  print field('Address', 1 + int rand 2);
  print "\r\n";
}
