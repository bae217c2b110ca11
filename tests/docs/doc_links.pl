#!/usr/bin/perl
# The documents as a newcomer reads them: the README a short guide (at most 300 lines, its table
# of contents first, the quick start two commands), every guide in doc/ linked from it, the
# packages named with the project's version, the changelog's releases each with one heading per
# kind of change and one of them the project's version, and every relative link of the Markdown
# documents leading to a file and heading that exist.
#
#   doc_links.pl SOURCE_DIR
use strict;
use warnings;

my ($source) = @ARGV;
die "usage: doc_links.pl SOURCE_DIR\n" unless $source;
my $problems = 0;
sub problem { print "FAIL: @_\n"; $problems++; }

sub readLines {
  my ($path) = @_;
  open(my $in, '<', $path) or die "cannot read $path: $!\n";
  my @lines = <$in>;
  close($in);
  chomp @lines;
  return @lines;
}

# The anchor a Markdown heading gets: small letters, punctuation dropped, blanks as hyphens.
sub anchorOf {
  my ($heading) = @_;
  my $anchor = lc $heading;
  $anchor =~ s/[^a-z0-9 _-]//g;
  $anchor =~ s/ /-/g;
  return $anchor;
}

sub headingsOf {
  my @headings;
  my $fenced = 0;
  for my $line (@_) {
    $fenced = !$fenced if $line =~ /^```/;
    push @headings, [length($1), $2] if !$fenced && $line =~ /^(#+) (.*)$/;
  }
  return @headings;
}

my @readme = readLines("$source/README.md");
problem("README.md has " . @readme . " lines, more than 300") if @readme > 300;

# The table of contents: a numbered list of links before the first section, one per section.
my @sections = map { $_->[1] } grep { $_->[0] == 2 } headingsOf(@readme);
my @contents;
for my $line (@readme) {
  last if $line =~ /^## /;
  push @contents, [$1, $2] if $line =~ /^\d+\. \[([^\]]+)\]\(#([^)]+)\)$/;
}
problem("README.md's table of contents has " . @contents . " entries for " . @sections
  . " sections") unless @contents == @sections;
for my $i (0 .. $#sections) {
  last if $i > $#contents;
  problem("README.md's table of contents names \"$contents[$i][0]\" for \"$sections[$i]\"")
    unless $contents[$i][1] eq anchorOf($sections[$i]);
}

# The quick start: exactly the two commands.
my $readmeText = join("\n", @readme);
if ($readmeText =~ /^## Quick start\n.*?^```sh[^\n]*\n(.*?)^```/ms) {
  my @commands = map { (split /\s+#/, $_)[0] } grep { /\S/ } split /\n/, $1;
  s/\s+$// for @commands;
  problem("the quick start shows @{[scalar @commands]} commands, not ./run-sample.sh and "
    . "./run-tests.sh") unless "@commands" eq './run-sample.sh ./run-tests.sh';
} else {
  problem("README.md has no quick start with its commands");
}

# Every guide is linked from the README.
for my $guide (glob("$source/doc/*.md")) {
  my ($name) = $guide =~ m{/([^/]+)$};
  problem("README.md does not link doc/$name") unless $readmeText =~ /\]\(doc\/\Q$name\E[#)]/;
}

# The packages' names carry the version the build gives them.
my ($version) = join("\n", readLines("$source/CMakeLists.txt")) =~
  /project\(kelvanir VERSION (\d+\.\d+\.\d+)/;
die "CMakeLists.txt names no version\n" unless $version;
for my $document ("README.md", map { s{^\Q$source\E/}{}r } glob("$source/doc/*.md")) {
  my @lines = readLines("$source/$document");
  for my $n (0 .. $#lines) {
    while ($lines[$n] =~ /kelvanir[_-](\d+\.\d+\.\d+)[_-]/g) {
      problem("$document:" . ($n + 1) . ": a package of version $1, not $version") if $1 ne $version;
    }
  }
}

# The changelog: the project's version is a release of it, with a date, and each kind of change
# has one heading per release.
my @changelog = readLines("$source/CHANGELOG.md");
problem("CHANGELOG.md has no heading \"## [$version] - YYYY-MM-DD\" for the project's version")
  unless grep { /^## \[\Q$version\E\] - \d{4}-\d\d-\d\d$/ } @changelog;
my ($release, %kinds);
for my $n (0 .. $#changelog) {
  if ($changelog[$n] =~ /^## \[([^\]]+)\]/) {
    ($release, %kinds) = ($1);
  } elsif ($changelog[$n] =~ /^### (.+)$/ && defined $release) {
    problem("CHANGELOG.md:" . ($n + 1) . ": a second \"### $1\" in [$release]") if $kinds{$1}++;
  }
}

# Every relative link leads somewhere.
for my $document ("README.md", "CONTRIBUTING.md", "CHANGELOG.md", map { s{^\Q$source\E/}{}r }
                  glob("$source/doc/*.md")) {
  my @lines = readLines("$source/$document");
  my ($folder) = $document =~ m{^(.*/)?} ? ($1 // '') : '';
  my $fenced = 0;
  for my $n (0 .. $#lines) {
    $fenced = !$fenced if $lines[$n] =~ /^```/;
    next if $fenced;
    while ($lines[$n] =~ /\]\(([^)\s]+)\)/g) {
      my $link = $1;
      next if $link =~ /^[a-z]+:/;
      my ($file, $anchor) = $link =~ /^([^#]*)(?:#(.*))?$/;
      my $target = $file eq '' ? $document : "$folder$file";
      $target =~ s{[^/]+/\.\./}{}g;
      if (!-e "$source/$target") {
        problem("$document:" . ($n + 1) . ": the link $link leads to no file");
        next;
      }
      next unless defined $anchor && $target =~ /\.md$/;
      my @anchors = map { anchorOf($_->[1]) } headingsOf(readLines("$source/$target"));
      problem("$document:" . ($n + 1) . ": the link $link names no heading of $target")
        unless grep { $_ eq $anchor } @anchors;
    }
  }
}

if ($problems) {
  print "$problems problem(s) in the documents\n";
  exit 1;
}
print "the README is a short guide, and every link of the documents leads somewhere\n";
