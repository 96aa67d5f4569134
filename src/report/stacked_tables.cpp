// Column labels on every cell, for tables that stack.
#include "report/stacked_tables.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

// The text of an element's content, its tags removed.
std::string TextOf(const std::string& content) {
  std::string text;
  bool inTag = false;
  for (const char c : content) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') inTag = false;
  }
  return text;
}

// The headings of the <th> cells in [begin, end) of `table`.
std::vector<std::string> Headings(const std::string& table, std::size_t begin, std::size_t end) {
  std::vector<std::string> headings;
  for (std::size_t at = table.find("<th", begin); at < end; at = table.find("<th", at + 3)) {
    // Not <thead> itself.
    if (table[at + 3] != '>' && table[at + 3] != ' ') continue;
    const std::size_t open = table.find('>', at);
    const std::size_t close = table.find("</th>", open);
    if (open == std::string::npos || close == std::string::npos || close > end) break;
    // Text already escaped for the page; a quote would end the attribute.
    std::string text;
    for (const char c : TextOf(table.substr(open + 1, close - open - 1))) {
      text += c == '"' ? std::string("&quot;") : std::string(1, c);
    }
    headings.push_back(text);
  }
  return headings;
}

// How many columns the cell whose opening tag is `tag` spans.
int SpanOf(const std::string& tag) {
  const std::size_t at = tag.find("colspan=\"");
  if (at == std::string::npos) return 1;
  const int span = std::atoi(tag.c_str() + at + 9);
  return span > 0 ? span : 1;
}

std::string Labelled(const std::string& table) {
  const std::size_t head = table.find("<thead>");
  const std::size_t headEnd = table.find("</thead>");
  if (head == std::string::npos || headEnd == std::string::npos) return table;
  const std::vector<std::string> headings = Headings(table, head, headEnd);
  std::string out = table.substr(0, headEnd);
  int column = 0;
  std::size_t at = headEnd;
  while (true) {
    const std::size_t row = table.find("<tr", at);
    const std::size_t cell = table.find("<td", at);
    if (cell == std::string::npos) break;
    if (row != std::string::npos && row < cell) {
      out += table.substr(at, row + 3 - at);
      at = row + 3;
      column = 0;
      continue;
    }
    const std::size_t tagEnd = table.find('>', cell);
    if (tagEnd == std::string::npos) break;
    out += table.substr(at, cell + 3 - at);
    if (std::size_t(column) < headings.size()) {
      out += " data-label=\"" + headings[std::size_t(column)] + "\"";
    }
    column += SpanOf(table.substr(cell, tagEnd - cell));
    at = cell + 3;
  }
  return out + table.substr(at);
}

// The opening tag `tag` (without its '>') with the class "stack".
std::string WithStackClass(const std::string& tag) {
  const std::size_t at = tag.find("class=\"");
  if (at == std::string::npos) return tag + " class=\"stack\"";
  return tag.substr(0, at + 7) + "stack " + tag.substr(at + 7);
}

}  // namespace

std::string StackTables(const std::string& html) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = html.find("<table", at);
    if (open == std::string::npos) break;
    const std::size_t tagEnd = html.find('>', open);
    const std::size_t close = html.find("</table>", open);
    if (tagEnd == std::string::npos || close == std::string::npos) break;
    out += html.substr(at, open - at);
    out += WithStackClass(html.substr(open, tagEnd - open));
    out += Labelled(html.substr(tagEnd, close - tagEnd));
    at = close;
  }
  return out + html.substr(at);
}
