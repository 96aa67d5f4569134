// The report's panel of what the mirror maker sees: the MTF chart and the
// knife-edge, Ronchi and star-test pictures, embedded in the page.
#pragma once

#include <string>

#include "report/svg_chart.h"
#include "results/run_results.h"

// The MTF of the mirror against the best-fit parabola, of the perfect mirror
// with the same obstruction and of the perfect unobstructed one, against
// s = nu / nu_c, the Dawes limit marked (detail of 116 / D arcsec, D in mm,
// at s = 206265 lambda / 116 mm).
Chart MtfChart(const RunResults& results);

// The same curves against the period of the detail in arcsec (cutoff / s,
// the cut-off's period 206265 lambda / D), from 0 to about eight cut-off
// periods, with the Dawes limit 116 / D arcsec marked: how fine a planetary
// detail keeps how much contrast.
Chart MtfDetailChart(const RunResults& results);

// The section, shown on the screen and left out of print: a heading, the MTF chart with the
// contrast lost at s = 0.2 and 0.5 and the chart against the detail's size, and each picture as an
// <img> whose source is a data: URI of its PNG (the page still fetches nothing), with its caption.
// Empty when the results hold neither an MTF nor a picture. With a target
// conic, the same again against it (`targetView`, the results' TargetView:
// its MTF, and its pictures with the target beside the mirror), under a
// heading after the parabola's; the page has that view already.
std::string ImagesSection(const RunResults& results, const RunResults& targetView);

// The bytes in base64 (RFC 4648, with padding), as a data: URI carries them.
std::string Base64(const std::vector<unsigned char>& bytes);
