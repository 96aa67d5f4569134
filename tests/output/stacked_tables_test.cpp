// Tables that stack on a phone: every body cell labelled with its column's
// heading, a spanning cell counted for every column it spans, the class added
// to one the table has, and a table without headings only marked.
#include "report/stacked_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StackTables, LabelsEveryCellWithItsColumnsHeading) {
  const std::string page =
      "<p>before</p><table id=\"t\"><thead><tr><th class=\"name\">set</th><th>f <i>(mm)</i></th>"
      "<th>K</th></tr></thead><tbody><tr><td class=\"name\">a</td><td>1</td><td>2</td></tr>"
      "<tr><td>b</td><td colspan=\"2\">none</td></tr><tr><td>c</td><td>3</td><td>4</td></tr>"
      "</tbody></table><p>after</p>";
  EXPECT_EQ(StackTables(page),
            "<p>before</p><table id=\"t\" class=\"stack\"><thead><tr><th class=\"name\">set</th>"
            "<th>f <i>(mm)</i></th><th>K</th></tr></thead><tbody><tr><td data-label=\"set\" "
            "class=\"name\">a</td><td data-label=\"f (mm)\">1</td><td data-label=\"K\">2</td></tr>"
            "<tr><td data-label=\"set\">b</td><td data-label=\"f (mm)\" colspan=\"2\">none</td>"
            "</tr><tr><td data-label=\"set\">c</td><td data-label=\"f (mm)\">3</td>"
            "<td data-label=\"K\">4</td></tr></tbody></table><p>after</p>");
}

TEST(StackTables, MarksATableWithoutHeadingsAndKeepsItsClass) {
  EXPECT_EQ(StackTables("<table class=\"figures\"><tbody><tr><td>x</td></tr></tbody></table>"
                        "<table><tbody></tbody></table>"),
            "<table class=\"stack figures\"><tbody><tr><td>x</td></tr></tbody></table>"
            "<table class=\"stack\"><tbody></tbody></table>");
  EXPECT_EQ(StackTables("no table"), "no table");
  // An unclosed table is left as it is.
  EXPECT_EQ(StackTables("<table><tr><td>x"), "<table><tr><td>x");
}

}  // namespace
