// What a series of crash trials found.
#pragma once

#include <string>
#include <vector>

namespace crash {

struct Tally {
  int kills = 0;
  int in_flight = 0;         // kills that met a request sent or about to be
  int in_flight_whole = 0;   // ... whose request was then found whole
  int in_flight_absent = 0;  // ... or not at all
  int acknowledged = 0;      // answered requests, every one found whole
  int unfinished_left = 0;   // unfinished project files that kills left behind
  std::vector<std::string> violations;
};

}  // namespace crash
