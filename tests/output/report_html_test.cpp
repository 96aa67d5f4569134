// The report page of the bundled examples as a reader takes it in: the run in
// its header, the verdict words at the bounds of each criterion, the
// intervals only where a confidence statement stands behind them, the reading
// sets, and nothing the page would fetch or run.
#include "report/report_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numerics/bessel.h"
#include "support/example_results.h"
#include "text/set_summary.h"

namespace {

// The page with the stacking marks of its tables (StackTables, tested on its
// own) taken out, so that the cells read as they are built.
std::string Page(const RunResults& results) {
  // The heading attributes and the added class would otherwise sit inside the literal cells that
  // the tests search for, such as <td>50.0 nm</td>.
  std::string page = ReportHtml(results);
  // A table without a class has the whole attribute deleted; one with a class of its own loses
  // only the added word, so class="stack figures" reads class="figures" again.
  for (const std::string mark : {" class=\"stack\"", "class=\"stack "}) {
    const std::string kept = mark.front() == ' ' ? "" : "class=\"";
    // The search resumes at the same position, because the text behind the mark has moved up to
    // it.
    for (std::size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at)) {
      page.replace(at, mark.size(), kept);
    }
  }
  const std::string label = " data-label=\"";
  for (std::size_t at = page.find(label); at != std::string::npos; at = page.find(label, at)) {
    // The count runs from the leading space through the closing quote. For a label of K the
    // opening part has 13 characters and the quote stands at offset 14, so 15 characters go.
    page.erase(at, page.find('"', at + label.size()) + 1 - at);
  }
  return page;
}

// Takes the name without its extension: "foucault-8inch" becomes examples/foucault-8inch.txt under
// ZONAL_SOURCE_DIR.
std::string ExamplePath(const std::string& name) {
  return std::string(ZONAL_SOURCE_DIR) + "/examples/" + name + ".txt";
}

class ReportPage : public testing::Test {
 protected:
  // GoogleTest calls this once, before the first test of the suite, so the tables are built a
  // single time and not for each page.
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

// The row of the figures table whose first cell starts with `name`.
std::string FigureRow(const std::string& page, const std::string& name) {
  // The search for the cell starts at the table, so the same name earlier in the page is not
  // taken. The name needs to be only the beginning of the cell's text.
  const std::size_t table = page.find("<table id=\"figures\"");
  const std::size_t cell = page.find("<td class=\"name\">" + name, table);
  // An empty row makes a test that expects some text in it fail, and it keeps the calls below from
  // working with npos.
  if (table == std::string::npos || cell == std::string::npos) return "";
  // Searching backwards from the name cell finds the start of its own row. The result leaves out
  // the closing tag.
  const std::size_t start = page.rfind("<tr>", cell);
  return page.substr(start, page.find("</tr>", cell) - start);
}

struct HeaderCase {
  const char* example;
  std::vector<std::string> texts;
};

TEST_F(ReportPage, HeaderNamesTheRunTheTestAndTheMirror) {
  const HeaderCase cases[] = {
      {"foucault-8inch",
       {"<h1>8 inch f/6, second test</h1>", "File test run", "reduced 2000-01-01 00:00:00 UTC",
        "zonal test", "Foucault (knife-edge), moving source", "203.2 mm, hole 50.0 mm",
        "4 zones, 1 reading set"}},
      {"foucault-fixed",
       {"Foucault (knife-edge), fixed source at 2000.0 mm", "200.0 mm, no hole",
        "9 zones, 1 reading set"}},
      {"caustic-moving", {"caustic, moving source"}},
      {"poorman-moving-hole", {"poor man's caustic, moving source", "200.0 mm, hole 50.0 mm"}},
  };
  for (const HeaderCase& c : cases) {
    const std::string page = Page(ResultsOfMeasurementFile(ExamplePath(c.example)));
    // Only the part above the Figures heading counts, so a text that also occurs further down
    // cannot satisfy the check.
    const std::string header = page.substr(0, page.find("<h2>Figures</h2>"));
    for (const std::string& text : c.texts) {
      EXPECT_NE(header.find(text), std::string::npos) << c.example << ": no \"" << text << "\"";
    }
  }
}

struct ConicCase {
  ExtReal conicConstant;
  const char* correction;
  const char* verdict;
  const char* cellClass;
};

TEST_F(ReportPage, ConicVerdictAtTheBoundsOfTheParaboloidBand) {
  // The percentage is -100 K, so K = -0.95 reads 95 %. Both bounds belong to the band and are
  // good; -0.9 and -1.1 lie outside it, on opposite sides.
  const ConicCase cases[] = {
      {-0.95L, "95 % of a paraboloid's correction", "within ±0.05 of a paraboloid", "good"},
      {-1.05L, "105 % of a paraboloid's correction", "within ±0.05 of a paraboloid", "good"},
      {-0.9L, "90 % of a paraboloid's correction", "under-corrected", "bad"},
      {-1.1L, "110 % of a paraboloid's correction", "over-corrected", "bad"},
  };
  // One result serves all cases, since each pass overwrites the same single field before the page
  // is built.
  RunResults r = ResultsOfMeasurementFile(ExamplePath("foucault-8inch"));
  for (const ConicCase& c : cases) {
    r.figures.conicConstant = c.conicConstant;
    const std::string row = FigureRow(Page(r), "Conic constant K");
    EXPECT_NE(row.find(c.correction), std::string::npos) << row;
    // Class and words are searched as one string, so the right words in a cell with the wrong
    // class still fail.
    EXPECT_NE(row.find(std::string("<td class=\"verdict ") + c.cellClass + "\">" + c.verdict),
              std::string::npos)
        << row;
  }
}

struct FigureCase {
  const char* row;
  // A pointer to member lets one table of cases set a different figure in each row.
  ExtReal Figures::*figure;
  ExtReal value;
  const char* detail;
  const char* verdict;
};

TEST_F(ReportPage, WavefrontAndStrehlVerdictsAtTheirCriteria) {
  // Each pair holds a value exactly at the criterion, which still passes, and one just beyond it.
  // The fraction is the reciprocal of the waves: 1 / 0.26 = 3.85 shows as 1/3.8, and 1 / 0.08 as
  // 1/12.5.
  const FigureCase cases[] = {
      {"P-V wavefront", &Figures::pvWaves, 0.25L, "1/4.0 wave (goal λ/4)",
       "\"verdict good\">meets λ/4"},
      {"P-V wavefront", &Figures::pvWaves, 0.26L, "1/3.8 wave (goal λ/4)",
       "\"verdict bad\">exceeds λ/4"},
      {"RMS wavefront", &Figures::rmsWaves, 1.0L / 13.4L, "1/13.4 wave (goal λ/13.4)",
       "\"verdict good\">meets λ/13.4"},
      {"RMS wavefront", &Figures::rmsWaves, 0.08L, "1/12.5 wave (goal λ/13.4)",
       "\"verdict bad\">exceeds λ/13.4"},
      {"Strehl ratio", &Figures::strehl, 0.8L, "0.800", "\"verdict good\">diffraction-limited"},
      {"Strehl ratio", &Figures::strehl, 0.799L, "0.799",
       "\"verdict bad\">below the diffraction limit"},
  };
  const RunResults base = ResultsOfMeasurementFile(ExamplePath("foucault-8inch"));
  for (const FigureCase& c : cases) {
    // A fresh copy per case keeps a figure changed by one case out of the next.
    RunResults r = base;
    r.figures.*c.figure = c.value;
    const std::string row = FigureRow(Page(r), c.row);
    EXPECT_NE(row.find(c.detail), std::string::npos) << row;
    EXPECT_NE(row.find(c.verdict), std::string::npos) << row;
  }
}

TEST_F(ReportPage, FiguresShowWavefrontErrorsInNanometresAndTheFocalRatio) {
  RunResults r = ResultsOfMeasurementFile(ExamplePath("foucault-8inch"));
  // Light reflected from the mirror meets a surface error twice, so the page shows double these
  // values: 25.0 becomes 50.0 nm and 4.5 becomes 9.0 nm.
  r.figures.pvNm = 25.0L;  // of the surface: 50 nm of wavefront
  r.figures.rmsNm = 4.5L;
  const std::string page = Page(r);
  EXPECT_NE(FigureRow(page, "P-V wavefront").find("<td>50.0 nm</td>"), std::string::npos);
  EXPECT_NE(FigureRow(page, "RMS wavefront").find("<td>9.0 nm</td>"), std::string::npos);
  // The ratio is focal length over diameter, here about 1219.2 / 203.2 = 6.00.
  EXPECT_NE(FigureRow(page, "Focal length").find("f/6.00"), std::string::npos);
}

TEST_F(ReportPage, IntervalsStandBesideTheFiguresOnlyWithAConfidenceStatement) {
  RunResults r = ResultsOfMeasurementFile(ExamplePath("foucault-8inch"));
  // The example as read carries no confidence figures, so neither interval column may appear.
  EXPECT_EQ(Page(r).find("% interval"), std::string::npos);
  ConfidenceFigures c;
  // In each list the third and fourth numbers are the bounds of the 80 % interval, the fifth and
  // sixth those of the 95 % interval. The first two are not checked here.
  c.focalLength = {1219.3L, 1219.3L, 1219.25L, 1219.35L, 1219.2L, 1219.4L};
  c.conicConstant = {-0.99L, -0.99L, -1.01L, -0.97L, -1.03L, -0.95L};
  c.pvNm = {5.0L, 5.0L, 4.0L, 6.0L, 3.5L, 6.5L};  // surface: twice as much wavefront
  c.strehl = {0.99L, 0.99L, 0.985L, 0.995L, 0.98L, 0.997L};
  r.confidence = c;
  const std::string page = Page(r);
  EXPECT_NE(page.find("<th>80 % interval</th><th>95 % interval</th>"), std::string::npos);
  const std::string focal = FigureRow(page, "Focal length");
  EXPECT_NE(focal.find("<td>1219.25 – 1219.35 mm</td><td>1219.20 – 1219.40 mm</td>"),
            std::string::npos)
      << focal;
  const std::string conic = FigureRow(page, "Conic constant K");
  EXPECT_NE(conic.find("<td>-1.010 – -0.970</td><td>-1.030 – -0.950</td>"), std::string::npos)
      << conic;
  const std::string pv = FigureRow(page, "P-V wavefront");
  // The bounds double like the figure itself: 4.0 to 6.0 nm of surface become 8.0 to 12.0 nm, and
  // 3.5 to 6.5 nm become 7.0 to 13.0 nm.
  EXPECT_NE(pv.find("<td>8.0 – 12.0 nm</td><td>7.0 – 13.0 nm</td>"), std::string::npos) << pv;
  const std::string strehl = FigureRow(page, "Strehl ratio");
  EXPECT_NE(strehl.find("<td>0.985 – 0.995</td><td>0.980 – 0.997</td>"), std::string::npos)
      << strehl;
}

TEST_F(ReportPage, ReadingSetsGetAColumnEachAndATableOfTheirOwn) {
  RunResults r = ResultsOfMeasurementFile(ExamplePath("foucault-8inch"));
  // With a single reading set there is nothing to compare, and the table of sets is absent.
  EXPECT_EQ(Page(r).find("id=\"sets\""), std::string::npos);
  ReadingSets sets;
  for (const char* label : {"pass 1", "pass 2"}) {
    ReadingSet set;
    set.label = label;
    // Each set gets one slot per zone in both lists, so the sizes match the zones of the result
    // they are attached to.
    set.capX.assign(int(r.zones.size()));
    set.capY.assign(int(r.zones.size()));
    sets.sets.push_back(set);
  }
  // Indices 1 and 2 address the two sets pushed above. The combined column shows the mean of the
  // two readings, 2438.4820.
  sets.sets[1].capX[1] = 2438.4811L;
  sets.sets[2].capX[1] = 2438.4829L;
  // The flag after the label tells whether the set reduces alone. When it is false the zeros
  // behind it are not shown; one cell spans the five figure columns instead.
  std::vector<SetFigures> figures = {
      {"pass 1", true, 1219.4L, -0.98L, 0.0000055L, 0.0000011L, 0.99L},
      {"pass 2", false, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L},
  };
  // The sets have to be attached before the page is built, as the page takes both tables and the
  // count in the header from the result.
  AttachSets(r, sets, figures);
  const std::string page = Page(r);
  EXPECT_NE(page.find("<th>pass 1 (mm)</th><th>pass 2 (mm)</th><th>combined (mm)</th>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>2438.4811</td><td>2438.4829</td><td>2438.4820</td>"), std::string::npos);
  EXPECT_NE(page.find("2 reading sets"), std::string::npos);
  // Surface errors of a set in waves of wavefront: 5.5 nm is 0.020 wave.
  EXPECT_NE(page.find("<td class=\"name\">pass 1</td><td>1219.4</td><td>-0.980</td>"
                      "<td>0.020</td><td>0.004</td><td>0.990</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"name\">pass 2</td><td colspan=\"5\" class=\"name\">does not "
                      "reduce alone</td>"),
            std::string::npos);
}

TEST_F(ReportPage, AFigureThatRoundsToZeroShowsNoSign) {
  RunResults r = ResultsOfMeasurementFile(ExamplePath("foucault-8inch"));
  // At two decimals plain formatting would print this as -0.00.
  r.zones[0].lambdaFOverRho = -0.004L;
  const std::string page = Page(r);
  const std::size_t zones = page.find("<table id=\"zones\"");
  // The row is found by its zone number in the first cell: the element at index 0 is shown as zone
  // 1.
  const std::size_t row = page.find("<tr><td>1</td>", zones);
  const std::string first = page.substr(row, page.find("</tr>", row) - row);
  EXPECT_NE(first.find("<td>0.00</td>"), std::string::npos) << first;
  EXPECT_EQ(first.find("-0.00"), std::string::npos) << first;
}

// The page must open anywhere, offline, with scripts off: it may point only
// into itself (SVG clip paths) and name only the XML namespaces.
TEST_F(ReportPage, NeedsNothingFromOutsideAndHasAPrintLayout) {
  // One example for each kind of test: Foucault, caustic and poor man's caustic.
  for (const char* example : {"foucault-8inch", "caustic-fixed", "poorman-moving-hole"}) {
    const std::string page = Page(ResultsOfMeasurementFile(ExamplePath(example)));
    EXPECT_EQ(page.find("<script"), std::string::npos) << example;
    EXPECT_EQ(page.find(" src="), std::string::npos) << example;
    EXPECT_EQ(page.find("href="), std::string::npos) << example;
    EXPECT_EQ(page.find("@import"), std::string::npos) << example;
    // Each reference has to begin with a # and so name an element of the page itself. Searching on
    // from at + 1 moves past the hit just checked.
    for (std::size_t at = page.find("url("); at != std::string::npos;
         at = page.find("url(", at + 1)) {
      EXPECT_EQ(page.compare(at, 5, "url(#"), 0) << example << ": " << page.substr(at, 40);
    }
    for (std::size_t at = page.find("://"); at != std::string::npos;
         at = page.find("://", at + 1)) {
      EXPECT_EQ(page.compare(at, 14, "://www.w3.org/"), 0)
          << example << ": " << page.substr(at - 5, 40);
    }
    EXPECT_NE(page.find("@media print"), std::string::npos) << example;
    EXPECT_NE(page.find("@page"), std::string::npos) << example;
    // The page holds characters such as λ and ±, which a browser could misread without a declared
    // encoding.
    EXPECT_NE(page.find("<meta charset=\"utf-8\"/>"), std::string::npos) << example;
    for (const char* id : {"chart-deviation", "chart-readings", "chart-aberration",
                           "chart-far-field", "chart-encircled-energy"}) {
      // The whole start of the tag is matched, so the order of its attributes matters as well as
      // the id.
      EXPECT_NE(
          page.find(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart-svg\" "
                                "id=\"") +
                    id + "\""),
          std::string::npos)
          << example << ": no " << id;
    }
  }
}

}  // namespace
