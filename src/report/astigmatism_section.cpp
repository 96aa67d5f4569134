/*
 * Turns the astigmatism text lines into an HTML section, one escaped paragraph per line, or into
 * an empty string when there are none.
 */
#include "report/astigmatism_section.h"

#include <vector>

#include "report/svg_chart.h"
#include "text/astigmatism_lines.h"

std::string AstigmatismSection(const DiameterAstigmatism& astigmatism) {
  const std::vector<std::string> lines = AstigmatismLines(astigmatism);
  if (lines.empty()) return "";
  std::string html = "<section id=\"astigmatism\"><h2>Astigmatism</h2>";
  for (const std::string& line : lines) {
    const std::size_t text = line.find_first_not_of(' ');
    // A blank line gives no paragraph; leading spaces are dropped.
    if (text == std::string::npos) continue;
    html += "<p>" + XmlEscape(line.substr(text)) + "</p>";
  }
  return html + "</section>";
}
