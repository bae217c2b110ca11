#!/usr/bin/perl
# Runs the commands that the documents show, so that none can drift from what the program does,
# each document's in the order a reader meets them.
#
#   doc_examples.pl BUILD_DIR DOCUMENT...
#
# The build is installed with `cmake --install` into a staging folder, as a package would lay it
# out below /usr. Every block marked as an example then runs as a bash script (stopping at the
# first failing command) in an empty folder, with the staged program first on the PATH, no
# COMSPEC and a UTF-8 locale; the blocks of one document share a home and the folders below
# /srv, /etc and /var, and a recursive cp onto a folder that is there already fails. Absolute
# paths in a block are moved into the staging folder (/usr/...) or into the block's folder
# (/srv/..., /etc/..., /var/...), and moved back in what the block prints.
#
# A block opened with "```text config" is an annotated KELVAN.CFG: its values, the first 30
# columns of each line, must pass the check on the sample board's files, laid out as it says.
#
# In Markdown an example is a fence opened with "```sh example", and every other shell fence
# must be opened with "```sh not-run" (the build and test commands, which the test command itself
# runs, and the package's, which its package stage runs); in a manual page an example is an
# .EX block after the comment line `.\" example`. "board=PATH" after the mark puts a copy of the
# sample board at PATH before the block runs. A block marked "```text output" (or an .EX block
# after `.\" output`) that follows an example, with only blank lines between them, is what the
# example prints on standard output, exactly; a line "..." in it stands for any lines, and
# "YYYY-MM-DD HH:MM:SS" for the date and time of the moment.
#
# Lines that only a package manager or a running systemd can carry out (apt, apt-get, dpkg,
# systemctl, journalctl) are shown but not run here; the package stage installs the package for
# real. A block that needs a tool that is missing (systemd-escape, say) is skipped with a line
# naming it, and the script then ends with status 77 unless a block failed.
use strict;
use warnings;
$| = 1;
use Cwd qw(realpath);
use File::Path qw(make_path);
use File::Temp qw(tempdir);

my ($build, @documents) = @ARGV;
die "usage: doc_examples.pl BUILD_DIR DOCUMENT...\n" unless $build && @documents;

my $root = realpath(tempdir('kelvanir-docs-XXXXXX', TMPDIR => 1, CLEANUP => 1));
my $stage = "$root/stage";
my $status = system("DESTDIR='$stage' cmake --install '$build' --prefix /usr >'$root/install.log' 2>&1");
if ($status != 0) {
  system("cat '$root/install.log'");
  die "cmake --install into the staging folder failed\n";
}

my @notRun = qw(apt apt-get dpkg systemctl journalctl);
my @optionalTools = qw(systemd-escape python3);
my ($ran, $failed, $skipped, $linesNotRun) = (0, 0, 0, 0);

# A line that only a package manager or a running systemd can carry out.
sub isNotRun {
  my ($line) = @_;
  my ($first) = $line =~ /^\s*(\S+)/;
  return defined $first && grep { $_ eq $first } @notRun;
}

sub readText {
  my ($path) = @_;
  open(my $in, '<', $path) or die "cannot read $path: $!\n";
  local $/;
  return <$in>;
}

sub unroff {
  my ($text) = @_;
  $text =~ s/\\\(dq/"/g;
  $text =~ s/\\-/-/g;
  $text =~ s/\\e/\\/g;
  $text =~ s/\\&//g;
  return $text;
}

# The blocks of one document: [line number, mark, text] for examples and outputs.
sub blocksOf {
  my ($path) = @_;
  open(my $in, '<', $path) or die "cannot read $path: $!\n";
  my @lines = <$in>;
  close($in);
  my @blocks;
  my $roff = $path =~ /\.(1|1\.in)$/;
  for (my $i = 0; $i < @lines; $i++) {
    my ($kind, $attributes);
    if (!$roff && $lines[$i] =~ /^```sh example(.*)$/) {
      ($kind, $attributes) = ('example', $1);
    } elsif (!$roff && $lines[$i] =~ /^```text output\s*$/) {
      ($kind, $attributes) = ('output', '');
    } elsif (!$roff && $lines[$i] =~ /^```text config\s*$/) {
      ($kind, $attributes) = ('config', '');
    } elsif (!$roff && $lines[$i] =~ /^```(sh|bash|shell|console)\b(.*)$/ && $2 !~ /^ not-run\b/) {
      # Every shell block is run here, or says that it is not (the commands of the package
      # stage and of the test command itself).
      die "$path:" . ($i + 1) . ": a shell block is marked neither \"example\" nor \"not-run\"\n";
    } elsif ($roff && $lines[$i] =~ /^\.\\" (example|output)(.*)$/) {
      ($kind, $attributes) = ($1, $2);
      $i++ while $i + 1 < @lines && $lines[$i + 1] !~ /^\.EX/;
      $i++;
    } else {
      push @blocks, ['blank', $i + 1] if $lines[$i] =~ /^\s*$/;
      push @blocks, ['text', $i + 1] unless $lines[$i] =~ /^\s*$/;
      next;
    }
    my $start = $i + 1;
    my $text = '';
    for ($i++; $i < @lines; $i++) {
      last if (!$roff && $lines[$i] =~ /^```\s*$/) || ($roff && $lines[$i] =~ /^\.EE/);
      $text .= $roff ? unroff($lines[$i]) : $lines[$i];
    }
    die "$path:$start: the block has no end\n" if $i >= @lines;
    push @blocks, [$kind, $start, $text, $attributes];
  }
  # Pair each example with the output block that follows it.
  my @examples;
  for (my $b = 0; $b < @blocks; $b++) {
    next unless $blocks[$b][0] eq 'example';
    my $expected;
    my $n = $b + 1;
    $n++ while $n < @blocks && $blocks[$n][0] eq 'blank';
    $expected = $blocks[$n][2] if $n < @blocks && $blocks[$n][0] eq 'output';
    push @examples, {line => $blocks[$b][1], script => $blocks[$b][2],
                     attributes => $blocks[$b][3], expected => $expected};
  }
  for my $b (grep { $_->[0] eq 'config' } @blocks) {
    push @examples, {line => $b->[1], config => $b->[2]};
  }
  for my $b (@blocks) {
    next unless $b->[0] eq 'output';
    my $paired = grep { defined $_->{expected} && $_->{expected} eq $b->[2] } @examples;
    die "$path:$b->[1]: an output block that follows no example\n" unless $paired;
  }
  return @examples;
}

# Absolute paths of the documents, and where they are for a block that runs in $dir.
sub moveIn {
  my ($text, $dir) = @_;
  $text =~ s{(^|[\s='"(:])/usr/}{$1$stage/usr/}gm;
  $text =~ s{(^|[\s='"(:])/(srv|etc|var)/}{$1$dir/$2/}gm;
  return $text;
}

sub moveOut {
  my ($text, $dir) = @_;
  $text =~ s{\Q$dir\E/(srv|etc|var)/}{/$1/}g;
  $text =~ s{\Q$stage\E/usr/}{/usr/}g;
  return $text;
}

# One expected line against one line printed.
sub lineMatches {
  my ($want, $got) = @_;
  my $pattern = quotemeta($want);
  $pattern =~ s/YYYY\\-MM\\-DD\\ HH\\:MM\\:SS/\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d/g;
  return $got =~ /\A$pattern\z/;
}

# Expected text against actual text, "..." standing for any lines.
sub matches {
  my ($expected, $actual) = @_;
  my @want = split /\n/, $expected, -1;
  my @got = split /\n/, $actual, -1;
  pop @want if @want && $want[-1] eq '';
  pop @got if @got && $got[-1] eq '';
  my $match;
  $match = sub {
    my ($w, $g) = @_;
    return $g == @got if $w == @want;
    if ($want[$w] eq '...') {
      for (my $k = $g; $k <= @got; $k++) { return 1 if $match->($w + 1, $k); }
      return 0;
    }
    return $g < @got && lineMatches($want[$w], $got[$g]) && $match->($w + 1, $g + 1);
  };
  return $match->(0, 0);
}

# An annotated KELVAN.CFG: each line's value is its first 30 columns, without the blanks at their
# end; the notes stand to the right of them. The sample board's host files are put where lines 3
# to 6 say, and the check of the configuration must find no problem.
sub checkConfiguration {
  my ($where, $text, $dir) = @_;
  my @values = map { my $v = substr($_, 0, 30); $v =~ s/\s+$//; moveIn($v, $dir) }
    split /\n/, $text;
  my $sample = "$stage/usr/share/doc/kelvanir/examples/board/BBS";
  my %files = (2 => ['USERS.DAT'], 3 => ['DATA/MCONF.DAT', 'DATA/FAREA.DAT', 'DATA/USERS.SUP'],
               4 => ['CALLERS.LOG'], 5 => []);
  for my $line (sort keys %files) {
    my $folder = $values[$line] // '';
    return "line " . ($line + 1) . " is no absolute directory" unless $folder =~ m{^/.*/$};
    make_path($folder);
    system("cp", "$sample/$_", $folder) == 0 or die "$where: cannot copy $_\n" for @{$files{$line}};
  }
  make_path("$dir/node");
  open(my $out, '>', "$dir/node/KELVAN.CFG") or die;
  binmode $out;
  print $out map { "$_\r\n" } @values;
  close($out);
  my $status = system("cd '$dir/node' && env -u COMSPEC LC_ALL=C.UTF-8 timeout 60 "
    . "'$stage/usr/bin/kelvanir' --check </dev/null >'$dir/check' 2>&1") >> 8;
  return undef if $status == 0;
  my $report = moveOut(readText("$dir/check"), $dir);
  return "its check ended with status $status:\n$report";
}

my $count = 0;
my %documentDirs;
for my $document (@documents) {
  my $name = $document;
  $name =~ s{.*/(doc/|examples/)?}{$1 // ''}e;
  for my $example (blocksOf($document)) {
    my $where = "$name:$example->{line}";
    if (defined $example->{config}) {
      my $dir = "$root/block-" . ++$count;
      my $problem = checkConfiguration($where, $example->{config}, $dir);
      $ran++;
      if ($problem) {
        $failed++;
        print "FAIL $where: the configuration shown is not one a run takes: $problem\n";
      }
      next;
    }
    my @lines = split /\n/, $example->{script};
    my @run = grep { !isNotRun($_) } @lines;
    my @missing = grep { my $tool = $_; grep { /(^|[\s(])\Q$tool\E\b/ } @run } @optionalTools;
    @missing = grep { system("command -v $_ >/dev/null 2>&1") != 0 } @missing;
    if (@missing) {
      print "SKIPPED $where: needs @missing, which is not installed\n";
      $skipped++;
      next;
    }
    # The blocks of one document share a machine, as a reader who follows them in order has one:
    # the home and the folders below /srv, /etc and /var; each starts in an empty folder.
    my $dir = "$root/" . ($documentDirs{$document} //= "document-" . ++$count);
    my $work = "$dir/work-" . ++$count;
    # A machine with systemd has this folder, where the units are copied.
    make_path("$dir/home", $work, "$dir/etc/systemd/system");
    # A copy of a folder onto one that is there already goes into it, which no document means.
    my $script = 'cp() { local target=${!#}; case " $* " in *" -r "*|*" -R "*) '
      . 'if [ $# -ge 3 ] && [ -d "$target" ] && [ "${target%/}" = "$target" ]; then '
      . 'echo "cp: $target is a folder already, so the copy would go into it" >&2; return 1; '
      . 'fi ;; esac; command cp "$@"; }' . "\n";
    for my $line (@lines) {
      if (isNotRun($line)) {
        $script .= "# not run here: $line\n";
        $linesNotRun++;
      } else {
        $script .= moveIn($line, $dir) . "\n";
      }
    }
    if ($example->{attributes} =~ /\bboard=(\S+)/) {
      my $board = moveIn($1, $dir);
      make_path($board);
      system("cp", "-R", "$stage/usr/share/doc/kelvanir/examples/board/.", $board) == 0
        or die "$where: cannot copy the sample board to $board\n";
    }
    open(my $out, '>', "$work/script.sh") or die;
    print $out $script;
    close($out);
    my $run = "cd '$work' && env -u COMSPEC HOME='$dir/home' LC_ALL=C.UTF-8 "
      . "PATH='$stage/usr/bin:/usr/bin:/bin' timeout 60 bash -e script.sh </dev/null "
      . ">'$dir/stdout' 2>'$dir/stderr'";
    my $result = system($run) >> 8;
    unlink("$work/script.sh");
    my $stdout = moveOut(readText("$dir/stdout"), $dir);
    my $stderr = moveOut(readText("$dir/stderr"), $dir);
    $ran++;
    my $problem;
    # A run redirected into its log, as the documents' batch lines run it, must not have left a
    # fatal error report there.
    my @logs = grep { `cat '$_'` =~ / in module KLV +at address / } split /\n/,
      `find '$dir' -iname kelvanir.log`;
    if ($result != 0) {
      $problem = "ended with status $result";
    } elsif (@logs) {
      $problem = "left a report in " . moveOut($logs[0], $dir) . ": "
        . `tr -d '\\r' <'$logs[0]'`;
    } elsif (defined $example->{expected} && !matches($example->{expected}, $stdout)) {
      $problem = "printed other than the document shows";
    }
    if ($problem) {
      $failed++;
      print "FAIL $where: the example $problem\n";
      print "---- the example as run:\n$script";
      print "---- the document shows:\n$example->{expected}" if defined $example->{expected};
      print "---- standard output:\n$stdout";
      print "---- standard error:\n$stderr" if $stderr ne '';
      print "----\n";
    }
  }
}

print "$ran examples run, $failed failed, $skipped skipped; $linesNotRun lines of package "
  . "managers and systemd shown but not run\n";
exit 1 if $failed;
exit 77 if $skipped;
exit 0;
