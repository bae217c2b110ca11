// Comparing the check's verdict with the run's end.
#include "support/check_against_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvanir::testing {
namespace {

// Begins with a comma and has no full stop, so that it can be added directly to the sentence
// naming a report.
const std::string kUnless = ", unless what cannot be known before a run ends it first";

// A line end at the very end of the text adds no empty line, but blank lines within the text are
// kept.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string lastLineOf(const std::string& text) {
  const std::vector<std::string> lines = linesOf(text);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!line->empty()) return *line;
  }
  return {};
}

// Searches backwards for the report's fixed words, so the last matching line wins over anything
// similar printed earlier.
std::string fatalReportOf(const std::string& standardOutput) {
  const std::vector<std::string> lines = linesOf(standardOutput);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->find(" in module KLV ") != std::string::npos) return *line;
  }
  return {};
}

// The run's own report picks the branch: none means a normal end, and only otherwise does the
// foresight matter.
void expectCheckForesees(const ProgramRun& check, const ProgramRun& run, Foresight foresight) {
  const std::string report = fatalReportOf(run.standardOutput);
  const std::string verdict = lastLineOf(check.standardOutput);
  const std::string context = "the check said:\n" + check.standardOutput + "\nthe run wrote:\n" +
                              run.standardOutput + run.standardError;
  if (report.empty()) {
    EXPECT_NE(check.exitStatus, 2) << context;
    // rfind with position 0 tests the beginning only; the rest of the sentence is left open.
    EXPECT_EQ(verdict.rfind("A run writes ", 0), 0u) << context;
    return;
  }
  const std::string named = "A run ends with the report: " + report;
  if (foresight == Foresight::onlyTheRunKnows) {
    // Either the exact report is named or the verdict ends in the reservation, whatever comes
    // before it. The check's exit status is not tested here.
    EXPECT_TRUE(verdict == named || verdict.ends_with(kUnless + ".") || verdict.ends_with(kUnless))
        << context;
    return;
  }
  EXPECT_EQ(check.exitStatus, 2) << context;
  EXPECT_TRUE(verdict == named || verdict == named + kUnless) << context;
  const std::vector<std::string> checkLines = linesOf(check.standardOutput);
  for (const std::string& line : linesOf(run.standardError)) {
    // Other lines on standard error, such as messages of outside commands, need not be foreseen.
    if (line.rfind("kelvanir: ", 0) != 0) continue;
    bool found = false;
    for (const std::string& checkLine : checkLines) {
      // A substring match lets the check put words around the cause.
      if (checkLine.find(line) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << "the check does not name the run's cause: " << line << "\n" << context;
  }
}

}  // namespace kelvanir::testing
