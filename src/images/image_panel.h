// One picture of a run as the report and the image files show it.
#pragma once

#include <string>
#include <vector>

struct ImagePanel {
  std::string fileName;            // its name in the images directory, "knife-01.png"
  std::string caption;             // what it shows, for the report
  int width = 0;                   // pixels
  int height = 0;                  // pixels
  std::vector<unsigned char> png;  // the PNG file's bytes
};
