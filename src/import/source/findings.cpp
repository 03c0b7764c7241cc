/*
 * Builds a finding's one-line message; the column is nested under the line, so {0, 5} prints
 * neither number and {12, 0} gives "FILE:12: error: message".
 */
#include "import/source/findings.hpp"

namespace memora::import {

std::string format_finding(const std::string& file, const Finding& finding,
                           std::string_view severity) {
  std::string text = file;
  if (finding.at.line > 0) {
    text.append(":").append(std::to_string(finding.at.line));
    if (finding.at.column > 0) text.append(":").append(std::to_string(finding.at.column));
  }
  return text.append(": ").append(severity).append(": ").append(finding.message);
}

}  // namespace memora::import
