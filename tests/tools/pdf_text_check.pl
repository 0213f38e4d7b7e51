#!/usr/bin/env perl
# Finds the text of refmill's Phys. Rev. items in the text that pdftotext took
# out of the PDF that LaTeX made of them, in order.
#
# Usage: pdf_text_check.pl EXPECTED PDF_TEXT
#   EXPECTED  tab-separated lines "item  part  text", the text in code page
#             850 as refmill wrote it; part is authors, title, citation or
#             abstract
#   PDF_TEXT  pdftotext's output, UTF-8
# Both sides are compared by their letters and digits alone: LaTeX breaks
# lines and hyphenates, sets ligatures, puts accents over letters (pdftotext
# gives a dotless i under an acute) and turns some punctuation into other
# glyphs. Prints every part not found; exits 1 when one is missing or when no
# author name with an accented letter was found.
use strict;
use warnings;
use Encode qw(decode);
use Unicode::Normalize qw(NFKC);

sub letters_and_digits {
  my ($text) = @_;
  $text =~ s/\x{131}/i/g;
  $text = NFKC($text);
  $text =~ s/[^\p{L}\p{N}]//g;
  return $text;
}

@ARGV == 2 or die "usage: $0 EXPECTED PDF_TEXT\n";
my ($expected_file, $pdf_text_file) = @ARGV;

open my $pdf_in, '<:encoding(UTF-8)', $pdf_text_file
  or die "$pdf_text_file: $!\n";
my $pdf = letters_and_digits(do { local $/; <$pdf_in> });
close $pdf_in;

open my $expected_in, '<:raw', $expected_file or die "$expected_file: $!\n";
binmode STDOUT, ':encoding(UTF-8)';
my ($position, $found, $missing, $accented) = (0, 0, 0, 0);
my %parts;
while (my $line = <$expected_in>) {
  chomp $line;
  my ($item, $part, $text) = split /\t/, $line, 3;
  $text = decode('cp850', $text // '');
  my $want = letters_and_digits($text);
  next if $want eq '';
  my $at = index($pdf, $want, $position);
  if ($at < 0) {
    $missing++;
    my $where = index($pdf, $want) >= 0 ? 'only earlier' : 'nowhere';
    print "FAIL: item $item, $part found $where in the PDF: $text\n"
      if $missing <= 30;
    next;
  }
  $position = $at + length $want;
  $found++;
  $parts{$part}++;
  $accented++ if $part eq 'authors' && $text =~ /[^\x00-\x7f]/;
}
close $expected_in;

printf "found in the PDF, in order: %s\n",
  join(', ', map { "$parts{$_} $_" } sort keys %parts);
print "author lists with accented letters found: $accented\n";
print "FAIL: $missing parts missing in all\n" if $missing > 30;
print "FAIL: no author name with an accented letter reached the PDF\n"
  unless $accented;
exit($missing || !$accented ? 1 : 0);
