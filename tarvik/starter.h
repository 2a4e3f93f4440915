// The starter files that `tarvik init` puts in a new \TARVIK, built into the
// program from tarvik/data.
#pragma once
#include <string>
#include <vector>

struct StarterFile {
  std::string name;   // in \TARVIK
  std::string bytes;  // as the suite reads them (CR LF line ends)
};
const std::vector<StarterFile>& starterFiles();
